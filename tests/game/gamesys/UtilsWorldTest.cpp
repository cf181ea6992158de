// The game's shared helpers that reach the world: entities touching a clip
// model, the contents of a box and whether a definition fits, local gravity
// zones, launching projectiles and spawning debris, and the spread of
// random directions in and out of multiplayer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "game/gamesys/Utils.h"
#include "game/physics/Physics_StaticMulti.h"
#include "game/world/Trigger.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "game/specific/projectiles/Projectile.h"

namespace {

// Static physics moving at a set velocity, as a moving source of debris.
class MovingPhysics : public zkPhysics_Static {
public:
    const zkVec3& GetLinearVelocity(int) const override { return velocity; }
    zkVec3 velocity = vec3Zero;
};

// Gives a test a started room and a small set of definitions. Tests place box-shaped entities
// through Solid and compare what the helpers report with overlaps worked out from the box sizes.
class UtilsWorld : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
        gameLocal.nextFreeEntitySlot = MAX_CLIENTS;
        gameLocal.entitySlotsUsed = MAX_CLIENTS;
        decls.AddDefinitions(R"(
            entityDef projectile_rocket { "spawnclass" "wqProjectile" "mass" "1" "velocity" "50 0 0" }
            entityDef plain_thing { "spawnclass" "zkEntity" }
            entityDef debris_glass { "spawnclass" "wqDebrisSpawner" "duration" "2.5" }
            entityDef monster_box { "mins" "-8 -8 0" "maxs" "8 8 32" }
            entityDef monster_sized { "size" "16 16 32" }
        )");
    }
    void TearDown() override {
        gameLocal.MapClear(true);
        CollisionWorldTest::TearDown();
    }

    // An entity of the class with a cube of the half-size around its origin.
    zkEntity* Solid(const char* classname, const zkVec3& origin, float half, int contents) {
        // half counts from the centre, so 4 gives a cube 8 units wide. Two such cubes at x 0 and x
        // 6 cover -4 to 4 and 2 to 10 and overlap by 2 units; several tests here rest on that.
        zkDict args;
        args.Set("classname", classname);
        args.Set("origin", origin.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        GiveBox(ent, zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)), contents);
        return ent;
    }
};

TEST_F(UtilsWorld, EntitiesTouchingAClipModelComeOnceAndOnlyWithACachedShape) {
    // self covers -4 to 4 on each axis. Of the others, touching overlaps it along x, shapeless
    // would overlap along y, the cube at height 30 starts at 26 and stays clear, and the last
    // overlaps but carries contents 8, which shares no bit with the mask 1.
    zkEntity* self = Solid("plain_thing", zkVec3(0, 0, 0), 4.0f, 1);
    zkEntity* touching = Solid("plain_thing", zkVec3(6, 0, 0), 4.0f, 1);
    zkEntity* shapeless = Solid("plain_thing", zkVec3(0, 6, 0), 4.0f, 1);
    shapeless->GetPhysics()->GetClipModel()->LoadModel(-1);  // neither a trace model nor a collision model
    Solid("plain_thing", zkVec3(0, 0, 30), 4.0f, 1);
    Solid("plain_thing", zkVec3(-6, 0, 0), 4.0f, 8);  // outside the mask
    zkEntity* list[4] = {};
    // The 4 is the capacity of list and the 1 the contents mask. The searching model's own entity
    // is left out of the count.
    const int count = wqUtils::EntitiesTouchingClipmodel(self->GetPhysics()->GetClipModel(), list, 4, 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], touching);

    // Now two entities qualify, the new one covering y from -10 to -2, but the call below has room
    // for one. The count stops at that capacity and a message goes to the output.
    zkEntity* second = Solid("plain_thing", zkVec3(0, -6, 0), 4.0f, 1);
    EXPECT_EQ(wqUtils::EntitiesTouchingClipmodel(self->GetPhysics()->GetClipModel(), list, 1, 1), 1);
    // The first of the two in the grid's order (newest link first), and no more.
    EXPECT_TRUE(list[0] == touching || list[0] == second);
    EXPECT_NE(Output().find("wqUtils::EntitiesTouchingClipmodel: max count"), std::string::npos);
}

TEST_F(UtilsWorld, AnEntityTouchesOnlyWhenItsFirstShapeIsCached) {
    zkEntity* self = Solid("plain_thing", zkVec3(0, 0, 0), 4.0f, 1);
    zkEntity* pieces = Solid("plain_thing", zkVec3(200, 0, 0), 4.0f, 1);
    zkPhysics_StaticMulti multi;
    multi.SetSelf(pieces);
    multi.SetClipModel(new zkClipModel(Box(4.0f)), 1.0f, 0);
    // Piece 0 stands far away at x 200 and piece 1 at x 6, so the search can reach the entity
    // through piece 1 alone.
    multi.SetOrigin(zkVec3(200, 0, 0), 0);
    multi.SetClipModel(new zkClipModel(Box(4.0f)), 1.0f, 1);
    multi.SetOrigin(zkVec3(6, 0, 0), 1);
    multi.SetContents(1, -1);
    pieces->SetPhysics(&multi);
    zkEntity* list[4] = {};
    ASSERT_EQ(wqUtils::EntitiesTouchingClipmodel(self->GetPhysics()->GetClipModel(), list, 4, 1), 1)
        << "the touching second piece finds its entity";
    EXPECT_EQ(list[0], pieces);

    // Piece 1 is unchanged and still overlaps, yet the count drops to 0: the check for a cached
    // shape looks at the entity's first clip model, not at the one that was touched.
    multi.GetClipModel(0)->LoadModel(-1);  // the first piece keeps no cached shape
    EXPECT_EQ(wqUtils::EntitiesTouchingClipmodel(self->GetPhysics()->GetClipModel(), list, 4, 1), 0);
    // multi is a local of this test and is destroyed before TearDown clears the map, so the entity
    // has to let go of it here.
    pieces->SetPhysics(nullptr);
}

// An entity several of whose pieces touch is listed once, where the search
// meets its first piece, on every call.
TEST_F(UtilsWorld, AnEntityOfSeveralTouchingPiecesComesOnceWhereItsFirstPieceComes) {
    zkEntity* self = Solid("plain_thing", zkVec3(0, 0, 0), 4.0f, 1);
    zkEntity* east = Solid("plain_thing", zkVec3(6, 0, 0), 4.0f, 1);
    zkEntity* pieces = Solid("plain_thing", zkVec3(0, 6, 0), 4.0f, 1);
    zkPhysics_StaticMulti multi;
    multi.SetSelf(pieces);
    // These places overlap self from three sides: y 2 to 10, x -10 to -2 and y -10 to -2. Without
    // merging, the entity would be listed three times.
    const zkVec3 places[] = {zkVec3(0, 6, 0), zkVec3(-6, 0, 0), zkVec3(0, -6, 0)};
    for (int i = 0; i < 3; i++) {
        multi.SetClipModel(new zkClipModel(Box(4.0f)), 1.0f, i);
        multi.SetOrigin(places[i], i);
    }
    multi.SetContents(1, -1);
    pieces->SetPhysics(&multi);
    zkEntity* west = Solid("plain_thing", zkVec3(-6, 0, 2), 4.0f, 1);

    zkClipModel* models[16];
    const zkClipModel* own = self->GetPhysics()->GetClipModel();
    // The expected order is taken from the clip query itself rather than written out. Dropping
    // self's own model and keeping the first sight of each entity turns east, west and the three
    // pieces into three entries.
    const int numModels = gameLocal.clip.ClipModelsTouchingBounds(own->GetAbsBounds(), 1, models, 16);
    std::vector<zkEntity*> expected;
    for (int i = 0; i < numModels; i++) {
        zkEntity* ent = models[i]->GetEntity();
        if (models[i] != own && std::find(expected.begin(), expected.end(), ent) == expected.end()) {
            expected.push_back(ent);
        }
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NE(std::find(expected.begin(), expected.end(), east), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), west), expected.end());
    // The second round would give another list if the first search left marks behind on entities
    // or models.
    for (int round = 0; round < 2; round++) {
        zkEntity* list[4] = {};
        const int count = wqUtils::EntitiesTouchingClipmodel(self->GetPhysics()->GetClipModel(), list, 4, 1);
        EXPECT_EQ(std::vector<zkEntity*>(list, list + count), expected) << "round " << round;
    }
    pieces->SetPhysics(nullptr);
}

TEST_F(UtilsWorld, BoxContentsAndDefinitionsThatFit) {
    // The wall covers heights 36 to 44. The box is 32 high, so at the origin it ends below the
    // wall, and raised by 10 it covers 10 to 42 and reaches in. The second cube covers -44 to -36
    // and is met by the box lowered to -50, which covers -50 to -18.
    zkEntity* wall = Solid("plain_thing", zkVec3(0, 0, 40), 4.0f, 1);
    Solid("plain_thing", zkVec3(0, 0, -40), 4.0f, 0x1000);
    const zkBounds box(zkVec3(-8, -8, 0), zkVec3(8, 8, 32));
    EXPECT_EQ(wqUtils::BoundsContents(box, zkVec3(0, 0, 0), mat3Identity, nullptr), 0);
    EXPECT_EQ(wqUtils::BoundsContents(box, zkVec3(0, 0, 10), mat3Identity, nullptr), 1);
    EXPECT_EQ(wqUtils::BoundsContents(box, zkVec3(0, 0, 10), mat3Identity, wall), 0) << "the pass entity";
    EXPECT_EQ(wqUtils::BoundsContents(box, zkVec3(0, 0, -50), mat3Identity, nullptr), 0x1000);

    struct Case {
        const char* def;
        zkVec3 origin;
        bool fits;
    };
    // Raised by 10, monster_sized covers 10 to 42 and meets the wall at 36; were its height
    // centred on the origin, it would end at 26 and fit. Height 38 puts the point of the unknown
    // definition inside the wall, while 0 leaves it clear.
    const Case cases[] = {
        {"monster_box", zkVec3(0, 0, 0), true},
        {"monster_box", zkVec3(0, 0, 10), false},
        {"monster_sized", zkVec3(0, 0, 10), false},   // 0 .. 32 high from its origin
        {"monster_sized", zkVec3(0, 0, -40), true},  // only the trigger, outside the mask
        {"no_such_def", zkVec3(0, 0, 38), false},    // a point box
        {"no_such_def", zkVec3(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wqUtils::DefFitsAt(c.def, c.origin, mat3Identity, 1, nullptr), c.fits)
            << c.def << " at " << c.origin.ToString();
    }
}

TEST_F(UtilsWorld, LocalGravityComesFromTheFirstSwitchedOnZone) {
    const zkVec3 standard(0, 0, -1066);
    // The feet box is 2 high, so at height 5 it covers 5 to 7, inside the zone that ends at 10,
    // while at 50 it is far above.
    const zkBounds feet(zkVec3(-1, -1, 0), zkVec3(1, 1, 2));
    zkVec3 out;
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), standard);

    zkDict args;
    args.Set("classname", "plain_thing");
    args.Set("gravity", "0 500 0");
    args.Set("isSimpleBox", "0");
    auto* zone = static_cast<wqGravityZone*>(gameLocal.SpawnEntityType(wqGravityZone::Type, &args));
    ASSERT_NE(zone, nullptr);
    // Events that spawning has posted run now, before the test sets the zone's box and state, so
    // they cannot change either later.
    zkEvent::ServiceEvents();
    GiveBox(zone, zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 10)), 0x1000);
    zone->ProcessEvent(&EV_WqDeactivatezone);
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), standard) << "enabled, not triggered";
    zone->Event_Touch(nullptr, nullptr);
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), zkVec3(0, 500, 0));
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 5), feet, standard), zkVec3(0, 500, 0));
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 50), feet, standard), standard);
    zone->ProcessEvent(&EV_Disable);
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), standard) << "switched off";
}

// A monsters' wall-walk zone keeps no gravity of its own ("gravity" unset is zero): it never answers for a place,
// so the world's gravity, or that of an ordinary zone it overlaps, holds there.
TEST_F(UtilsWorld, AMonstersWallwalkZoneGivesNoLocalGravity) {
    const zkVec3 standard(0, 0, -1066);
    const zkBounds feet(zkVec3(-1, -1, 0), zkVec3(1, 1, 2));
    const zkBounds box(zkVec3(-10, -10, -10), zkVec3(10, 10, 10));
    zkDict args;
    args.Set("classname", "plain_thing");
    args.Set("isSimpleBox", "1");
    auto* wallwalk = static_cast<wqAIWallwalkZone*>(gameLocal.SpawnEntityType(wqAIWallwalkZone::Type, &args));
    ASSERT_NE(wallwalk, nullptr);
    zkEvent::ServiceEvents();
    GiveBox(wallwalk, box, 0x1000);
    // Pins the premise: the zone's own gravity is zero. If it answered for the place, the next
    // result would be zero instead of the standard -1066.
    ASSERT_EQ(wallwalk->GetGravityAt(vec3Zero), vec3Zero);
    zkVec3 out;
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), standard);

    // The same arguments are used again with a gravity added. The first zone stays where it is, so
    // two zones with equal boxes now cover the origin.
    args.Set("gravity", "0 500 0");
    auto* zone = static_cast<wqGravityZone*>(gameLocal.SpawnEntityType(wqGravityZone::Type, &args));
    ASSERT_NE(zone, nullptr);
    zkEvent::ServiceEvents();
    GiveBox(zone, box, 0x1000);
    EXPECT_EQ(wqUtils::GetLocalGravity(out, zkVec3(0, 0, 0), feet, standard), zkVec3(0, 500, 0))
        << "the ordinary zone decides, whichever of the two the clip lists first";
}

TEST_F(UtilsWorld, OnlyAGameProjectileIsLaunchedButAnythingSpawnedStays) {
    zkEntity* owner = Solid("plain_thing", zkVec3(0, 0, 0), 4.0f, 1);
    wqProjectile* rocket =
        wqUtils::LaunchProjectile(owner, "projectile_rocket", zkVec3(1, 0, 0), zkVec3(1.234f, 5.0f, -2.0f));
    ASSERT_NE(rocket, nullptr);
    // The origin travels as text with at most two decimals and no trailing zeros: 1.234 becomes
    // 1.23 and 5.0 becomes 5.
    EXPECT_STREQ(rocket->spawnArgs.GetString("origin"), "1.23 5 -2");
    EXPECT_EQ(rocket->GetOwner(), owner);
    EXPECT_EQ(rocket->GetState(), zkProjectile::LAUNCHED);
    EXPECT_EQ(rocket->GetLaunchTime(), gameLocal.time);
    EXPECT_NEAR((rocket->GetLaunchAxis()[0] - zkVec3(1, 0, 0)).Length(), 0.0f, 1e-4f);
    // The definition's velocity of 50 0 0 is relative to the launch direction. That direction is
    // the x axis here, so the numbers come out unchanged.
    EXPECT_NEAR((rocket->GetRigidBody().GetLinearVelocity() - zkVec3(50, 0, 0)).Length(), 0.0f, 1e-3f)
        << "launched along the direction";

    // plain_thing spawns as a zkEntity, so the caller gets null, but the entity is not removed
    // again and the list grows by one.
    const int before = gameLocal.spawnedList.Num();
    EXPECT_EQ(wqUtils::LaunchProjectile(owner, "plain_thing", zkVec3(1, 0, 0), zkVec3(0, 0, 0)), nullptr);
    EXPECT_EQ(gameLocal.spawnedList.Num(), before + 1);
}

TEST_F(UtilsWorld, DebrisCarriesItsKeysAndReportsItsDuration) {
    zkEntity* activator = Solid("plain_thing", zkVec3(0, 0, 0), 4.0f, 1);
    const zkVec3 orientation(0, 0, 1);
    const zkVec3 velocity(10, 0, 0);
    float duration = -1.0f;
    wqUtils::SpawnDebris("debris_glass", zkVec3(1, 2, 3), &orientation, &velocity, 4, true, &duration, activator);
    EXPECT_EQ(duration, 2.5f);
    // Prev on the head of the list reaches its tail, where the entity spawned last stands.
    const zkEntity* spawned = gameLocal.spawnedList.Prev();
    ASSERT_NE(spawned, nullptr);
    ASSERT_TRUE(spawned->IsType(wqDebrisSpawner::Type));
    EXPECT_EQ(static_cast<const wqDebrisSpawner*>(spawned)->GetSourceEntity(), activator);
    const zkDict& args = spawned->spawnArgs;
    EXPECT_STREQ(args.GetString("origin"), "1 2 3");
    EXPECT_STREQ(args.GetString("orientation"), "0 0 1");
    // The single power 4 is written once for each axis here, while SpawnDebrisMass in the next
    // test writes a plain 3.
    EXPECT_STREQ(args.GetString("power"), "4 4 4");
    EXPECT_STREQ(args.GetString("nonsolid"), "1");
    EXPECT_STREQ(args.GetString("velocity"), "10 0 0");
    EXPECT_STREQ(args.GetString("spawnUsingEntity"), "1");
    EXPECT_STREQ(args.GetString("useAFBounds"), "1");

    wqUtils::SpawnDebris("", zkVec3(0, 0, 0), nullptr, nullptr, -1, false, &duration, nullptr);
    EXPECT_NE(Output().find("Invalid Debris Entity called ("), std::string::npos);
}

TEST_F(UtilsWorld, DebrisMassFollowsItsSource) {
    zkEntity* source = Solid("plain_thing", zkVec3(5, 6, 7), 4.0f, 1);
    MovingPhysics moving;
    moving.velocity = zkVec3(0, 0, -20);
    // The origin is copied over before the swap, because the debris takes its place from the
    // physics the source has when SpawnDebrisMass is called.
    moving.SetOrigin(source->GetPhysics()->GetOrigin());
    source->SetPhysics(&moving);
    wqUtils::SpawnDebrisMass("debris_glass", source, 3);
    const zkEntity* spawned = gameLocal.spawnedList.Prev();
    ASSERT_TRUE(spawned->IsType(wqDebrisSpawner::Type));
    EXPECT_EQ(static_cast<const wqDebrisSpawner*>(spawned)->GetSourceEntity(), source);
    EXPECT_STREQ(spawned->spawnArgs.GetString("origin"), "5 6 7");
    EXPECT_STREQ(spawned->spawnArgs.GetString("orientation"), "1 0 0");
    EXPECT_STREQ(spawned->spawnArgs.GetString("velocity"), "0 0 -20");
    EXPECT_STREQ(spawned->spawnArgs.GetString("power"), "3");

    wqUtils::SpawnDebrisMass(nullptr, source, 3);
    EXPECT_NE(Output().find("Invalid Debris Entity called ("), std::string::npos);
}

TEST_F(UtilsWorld, SpreadDirectionsStayInTheConeInAndOutOfMultiplayer) {
    // The spread is an angle in radians. For a unit vector, x is the cosine of the angle to the
    // forward axis, so with 0.2 no draw may fall below cos 0.2, about 0.980, less a small rounding
    // margin.
    const float spread = 0.2f;
    for (bool multiplayer : {false, true}) {
        gameLocal.isMultiplayer = multiplayer;
        gameLocal.multiplayerRandomSeed = 77;
        gameLocal.random = 77u;
        for (int i = 0; i < 50; i++) {
            const zkVec3 dir = wqUtils::RandomSpreadDir(mat3Identity, spread);
            EXPECT_NEAR(dir.Length(), 1.0f, 1e-5f);
            EXPECT_GE(dir.x, std::cos(spread) - 1e-5f) << "draw " << i << (multiplayer ? " in multiplayer" : "");
        }
    }
    // The multiplayer fraction is the signed seed over -2^31: it lies in [-1, 1].
    gameLocal.multiplayerRandomSeed = 0;
    // The loop left multiplayer on, so this draw moves the multiplayer seed from 0 to 12345 before
    // dividing. 12345 over -2147483648 is about -0.00000575: a positive seed gives a negative
    // fraction.
    const float first = gameLocal.RandomFloat();
    EXPECT_EQ(gameLocal.multiplayerRandomSeed, 12345);
    EXPECT_FLOAT_EQ(first, static_cast<float>(12345.0 / -2147483648.0));
    // gameLocal outlives the test, so the mode is put back for the tests that follow.
    gameLocal.isMultiplayer = false;
}

}  // namespace
