// The liquid surface: a script's "disturb" box, movers wading through it
// (and resting ones that do not), hits that disturb it where their
// inflictor is with the damage definition's own displacement and growth,
// a hit without an inflictor at the liquid's origin, and a restore that
// puts the surface back at rest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/entity/EntityEventDefs.h"
#include "game/props/Moveable.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/world/LiquidSurface.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"

namespace {

using namespace worldpieces;

// A height grid that notes each displacement (bounds in its own space) and each reset.
class RecordingLiquidModel : public animtest::SkeletonModel {
public:
    // The resets counter that the tests read is inherited, not declared here.
    RecordingLiquidModel() : SkeletonModel("models/pool", {}) {}

    struct displacement_t {
        zkBounds bounds;
        float amount;
    };
    // Only notes the call; no surface is moved. A displacement of 0 is noted as well.
    void DisplaceSurfaceUnderBounds(const zkBounds& bounds, float displacement) override {
        displaced.push_back({bounds, displacement});
    }
    std::vector<displacement_t> displaced;
};

class LiquidSurfaces : public WorldPiecesTest {
protected:
    // The model has to be registered before Begin, so that a liquid naming "models/pool" finds
    // this recorder.
    void SetUp() override {
        WorldPiecesTest::SetUp();
        auto model = std::make_unique<RecordingLiquidModel>();
        // The raw pointer is taken before the move hands ownership to models; afterwards the local
        // pointer is empty.
        pool = model.get();
        models.models["models/pool"] = std::move(model);
        Begin();
    }

    // The origin 100 30 8 is what the tests subtract to reach the model's own space. Extra keys
    // come last and replace a default of the same name.
    wqLiquid* SpawnLiquid(const Keys& extra = {}) {
        Keys keys = {{"name", "pool"}, {"model", "models/pool"}, {"origin", "100 30 8"},
                     {"mins", "-64 -64 -16"}, {"maxs", "64 64 0"}, {"factor_movement", "2.5"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<wqLiquid>(keys);
    }
    // A box of the half size at the origin.
    zkEntity* Box(const char* name, const char* origin, const char* half) {
        // Puts a minus before the text, so half "2" gives "-2 -2 -2" to "2 2 2". The text must be
        // a number without a sign.
        const std::string mins = std::string("-") + half + " -" + half + " -" + half;
        const std::string maxs = std::string(half) + " " + half + " " + half;
        return Spawn<RecordingTarget>({{"name", name}, {"origin", origin}, {"mins", mins.c_str()}, {"maxs", maxs.c_str()}});
    }
    // "disturb" (point, size, displacement), as a script sends it.
    static void SendDisturb(wqLiquid* liquid, const zkVec3& point, float size, float displacement) {
        // The vector goes in by address, so the point must live until the event has been handled.
        // The count of 3 has to match the array.
        const zkEventArg args[] = {zkEventArg(&point), zkEventArg(size), zkEventArg(displacement)};
        liquid->ProcessEventArgs(&EV_WqDisturb, 3, args);
    }
    // Looks at the newest displacement only. The assertion on an empty list leaves this helper
    // before back() is called, but the test that called it goes on.
    void ExpectLast(const zkBounds& bounds, float amount) {
        ASSERT_FALSE(pool->displaced.empty());
        const auto& last = pool->displaced.back();
        EXPECT_TRUE(last.bounds.min.Compare(bounds.min, 1e-4f)) << last.bounds.min.ToString(3);
        EXPECT_TRUE(last.bounds.max.Compare(bounds.max, 1e-4f)) << last.bounds.max.ToString(3);
        EXPECT_FLOAT_EQ(last.amount, amount);
    }

    // Not owned: models keeps the recorder alive.
    RecordingLiquidModel* pool = nullptr;
};

TEST_F(LiquidSurfaces, SpawningResetsTheSurfaceAndMakesItAWaterTrigger) {
    // Counted beforehand, so the check does not depend on resets made while setting up.
    const int before = pool->resets;
    wqLiquid* liquid = SpawnLiquid();
    EXPECT_GT(pool->resets, before);
    EXPECT_EQ(liquid->GetPhysics()->GetContents(), 0x1804);
    // The liquid must accept damage for hits to disturb it, though its health does not fall.
    EXPECT_TRUE(liquid->entityFlags.takedamage);
    EXPECT_FLOAT_EQ(liquid->GetFactorMovement(), 2.5f);
}

TEST_F(LiquidSurfaces, DisturbOfSizeEightLowersASeventeenUnitBoxAroundThePoint) {
    wqLiquid* liquid = SpawnLiquid();
    const zkVec3 point(110, 25, 8);
    SendDisturb(liquid, point, 8.0f, -4.0f);
    ASSERT_EQ(pool->displaced.size(), 1u);
    // The point less the liquid's origin is (10, -5, 0), and size 8 reaches 8.5 to each side: x
    // runs from 10 - 8.5 = 1.5 to 18.5, y from -13.5 to 3.5.
    ExpectLast(zkBounds(zkVec3(1.5f, -13.5f, -8.5f), zkVec3(18.5f, 3.5f, 8.5f)), -4.0f);
    const zkBounds& box = pool->displaced[0].bounds;
    EXPECT_FLOAT_EQ(box.max.x - box.min.x, 17.0f);
}

TEST_F(LiquidSurfaces, AWaderDisturbsOnEveryTouchAndAResterNever) {
    wqLiquid* liquid = SpawnLiquid();
    auto* crate = Spawn<zkMoveable>({{"name", "crate"}, {"clipmodel", "models/test_box4"}, {"nodrop", "1"},
                                     {"origin", "90 40 20"}});
    // The speed must be above 1, whatever its direction. Exactly 1 does not disturb, nor does
    // (0.6, 0.6, 0.5), whose length is about 0.98 although its parts add up to 1.7; 1.01 does.
    const struct {
        zkVec3 velocity;
        bool disturbs;
    } touches[] = {
        {zkVec3(0, 0, 0), false},
        {zkVec3(1, 0, 0), false},
        {zkVec3(0.6f, 0.6f, 0.5f), false},
        {zkVec3(0, 0, -30), true},
        {zkVec3(1.01f, 0, 0), true},
    };
    size_t expected = 0;
    for (const auto& touch : touches) {
        crate->GetPhysics()->SetLinearVelocity(touch.velocity, 0);
        // The touch is sent by hand with no frame in between, so the crate still has the velocity
        // just set.
        liquid->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(crate), static_cast<traceResult_t*>(nullptr));
        expected += touch.disturbs ? 1 : 0;
        ASSERT_EQ(pool->displaced.size(), expected) << touch.velocity.ToString(2);
    }
    const zkVec3 origin = crate->GetPhysics()->GetOrigin();
    // The point lies halfway in height between the crate and the liquid's origin: with the crate
    // at z 20 it is (20 + 8) / 2 = 14, or 6 above the liquid.
    const zkVec3 point(origin.x, origin.y, (origin.z + 8.0f) * 0.5f);
    const zkVec3 offset = point - zkVec3(100, 30, 8);
    // The box is the crate's own size, and the amount is the liquid's factor_movement.
    ExpectLast(zkBounds(zkVec3(-4, -4, -4) + offset, zkVec3(4, 4, 4) + offset), 2.5f);
}

TEST_F(LiquidSurfaces, AHitDisturbsAtItsInflictorByItsDefinitionAndWithoutOneAtTheLiquid) {
    wqLiquid* liquid = SpawnLiquid({{"health", "20"}});
    zkEntity* shot = Box("shot", "120 30 4", "2");
    // The shot's origin less the liquid's: (120 - 100, 30 - 30, 4 - 8).
    const zkVec3 offset(20, 0, -4);
    liquid->Damage(shot, shot, zkVec3(0, 0, -1), "damage_splash", 1.0f, -1);
    // The shot's half size of 2 grown by 4 makes 6, with the displacement of damage_splash.
    ExpectLast(zkBounds(zkVec3(-6, -6, -6) + offset, zkVec3(6, 6, 6) + offset), 10.0f);
    liquid->Damage(shot, shot, zkVec3(0, 0, -1), "damage_light", 1.0f, -1);
    // This definition adds no growth and no displacement, yet the hit is still passed to the model
    // with amount 0.
    ExpectLast(zkBounds(zkVec3(-2, -2, -2) + offset, zkVec3(2, 2, 2) + offset), 0.0f);
    liquid->Damage(nullptr, nullptr, zkVec3(0, 0, -1), "damage_splash", 1.0f, -1);
    // With no inflictor there is no box to grow, so a small one of 5 to each side is centred on
    // the liquid.
    ExpectLast(zkBounds(zkVec3(-5, -5, -5), zkVec3(5, 5, 5)), 10.0f);
    const size_t disturbed = pool->displaced.size();
    // An unknown damage definition must leave the surface alone.
    liquid->Damage(shot, shot, zkVec3(0, 0, -1), "no_such_damage", 1.0f, -1);
    EXPECT_EQ(pool->displaced.size(), disturbed);
    EXPECT_EQ(liquid->health, 20) << "the liquid itself is never hurt";
}

TEST_F(LiquidSurfaces, RestoringPutsTheSurfaceBackAtRestAndKeepsTheFactor) {
    wqLiquid* liquid = SpawnLiquid({{"factor_movement", "7"}});
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        liquid->Save(&savefile);
        savefile.Close();
    }
    // Starts with factor 1, so the 7 found later must have come from the save.
    wqLiquid* other = SpawnLiquid({{"name", "other"}, {"factor_movement", "1"}});
    // Both liquids share one model, so the count is taken after the second spawn, leaving
    // Restore's own reset as the only difference.
    const int resets = pool->resets;
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    other->Restore(&restoring);
    EXPECT_EQ(restoring.BytesLeft(), 0);
    EXPECT_EQ(pool->resets, resets + 1);
    EXPECT_FLOAT_EQ(other->GetFactorMovement(), 7.0f);

    // The second half goes through a whole saved game, after which the liquid has to be looked up
    // again.
    ASSERT_EQ(SaveAndLoad(), "");
    auto* back = static_cast<wqLiquid*>(gameLocal.FindEntity("pool"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqLiquid::Type));
    EXPECT_FLOAT_EQ(back->GetFactorMovement(), 7.0f);
    const zkVec3 point(100, 30, 8);
    SendDisturb(back, point, 1.0f, 3.0f);
    // The point is the liquid's own origin, so the box is centred on zero; size 1 reaches 1.5 to
    // each side. The loaded liquid still drives the same model.
    ExpectLast(zkBounds(zkVec3(-1.5f, -1.5f, -1.5f), zkVec3(1.5f, 1.5f, 1.5f)), 3.0f);
}

}  // namespace
