// Emitters, the death wraith's energy and the wall-walkable surface: an
// emitter's switch and restart, the energy's spiral and spline and its
// arrival, a save that claims more path points than it holds, and the
// wall-walkable glow with its overshoot and its fades from where they stand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/file/File_Memory.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/monsters/Emitters.h"
#include "game/specific/monsters/WallWalkable.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Spawns single entities into a started spirit map and compares what they show, hold or write with
// values worked out by hand. Time moves in two ways: adding to gameLocal.time changes the clock
// without running anything, so a following call is seen alone, while Frame and RunFor let the
// entities think. Most results are read from the render entity's material parameters through Parm.
// The energy declared here flies for one second and turns 90 degrees, and the spiral test's
// numbers rest on both.
constexpr const char* EMITTER_DEFS = R"(
entityDef test_emitter { "spawnclass" "wqFuncEmitter" }
entityDef test_energy { "spawnclass" "wqDeathWraithEnergy" "duration" "1" "endTheta" "90" "healthEnergy" "1" }
entityDef test_wallwalk { "spawnclass" "wqWallWalkable" "skinOn" "skins/wall_on" "skinOff" "skins/wall_off" }
)";

// Starts the map for every test, so the player that the tests activate with, heal or save is there
// before the body runs.
class Emitters : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(EMITTER_DEFS);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // player.
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // T must be the class that the declaration's spawnclass names; the type is checked before the
    // pointer is cast and returned.
    template <class T>
    T* Spawn(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("origin", at.ToString());
        // The extra keys are set last, so a test can also override the class name or origin given
        // above.
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type)) << classname;
        return static_cast<T*>(ent);
    }

    static float Parm(const zkEntity* ent, int index) { return ent->renderEntity.materialParms[index]; }
};

TEST_F(Emitters, ActivationSwitchesAnEmitterOrRestartsItWithCycleTrigger) {
    auto* emitter = Spawn<wqFuncEmitter>("test_emitter", zkVec3(0, 0, 50));
    EXPECT_FALSE(emitter->IsHidden());
    EXPECT_EQ(emitter->ParticleStartTime(), gameLocal.time);
    EXPECT_EQ(emitter->Particle(), nullptr) << "no smoke named: it still shows and hides";

    // The clock jumps without a frame, so the switch is due to the activation and not to the
    // emitter's own thinking.
    gameLocal.time += 500;
    emitter->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_TRUE(emitter->IsHidden());
    // A start time of -1 stands for an emitter that is not running; the stop parameter takes the
    // current time in seconds instead.
    EXPECT_EQ(emitter->ParticleStartTime(), -1);
    EXPECT_FLOAT_EQ(Parm(emitter, wqFuncEmitter::SHADER_PARTICLE_STOP), gameLocal.time / 1000.0f);
    gameLocal.time += 500;
    emitter->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_FALSE(emitter->IsHidden());
    EXPECT_EQ(emitter->ParticleStartTime(), gameLocal.time);
    EXPECT_FLOAT_EQ(Parm(emitter, wqFuncEmitter::SHADER_PARTICLE_STOP), 0.0f);
    // The offset is the negated time of the restart, so time plus offset begins again at zero.
    EXPECT_FLOAT_EQ(Parm(emitter, MATERIALPARM_TIMEOFFSET), -gameLocal.time / 1000.0f);

    auto* cycling = Spawn<wqFuncEmitter>("test_emitter", zkVec3(0, 0, 50), {{"cycleTrigger", "1"}});
    gameLocal.time += 500;
    cycling->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // The emitter was visible and running, the state in which the one above was switched off by
    // the same event.
    EXPECT_FALSE(cycling->IsHidden()) << "a cycling emitter restarts instead of stopping";
    EXPECT_EQ(cycling->ParticleStartTime(), gameLocal.time);

    auto* off = Spawn<wqFuncEmitter>("test_emitter", zkVec3(0, 0, 50), {{"start_off", "1"}});
    EXPECT_TRUE(off->IsHidden());
    EXPECT_EQ(off->ParticleStartTime(), -1);
}

// The particle stop time and time offset a server sends are checked as every snapshot time is: one that is no
// number, infinite or absurd fails the read with the game error of a bad snapshot; sound ones, late in a long map
// among them, are taken and the emitter plays a frame on them.
TEST_F(Emitters, ASnapshotTimeThatIsNoUsableNumberFailsTheRead) {
    auto* emitter = Spawn<wqFuncEmitter>("test_emitter", zkVec3(0, 0, 50));
    for (const particleTimes_t& c : PARTICLE_TIME_CASES) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            // Written as two raw 32-bit patterns, stop time first and then offset, in the order
            // they are read. Sending bits lets a case carry infinity or something that is no
            // number at all.
            ReadRawSnapshot(*emitter, [&](zkBitMsgDelta& msg) {
                msg.WriteBits(FloatBits(c.stop), 32);
                msg.WriteBits(FloatBits(c.offset), 32);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // A refused case ends here, as there are no accepted values to compare.
            continue;
        }
        EXPECT_EQ(error, "");
        // Exact equality is right here: the value is carried over as bits and must not be rounded
        // on the way.
        EXPECT_EQ(Parm(emitter, wqFuncEmitter::SHADER_PARTICLE_STOP), c.stop);
        EXPECT_EQ(Parm(emitter, MATERIALPARM_TIMEOFFSET), c.offset);
        Frame();
        EXPECT_EQ(Parm(emitter, wqFuncEmitter::SHADER_PARTICLE_STOP), c.stop) << "kept through the frame";
    }
}

TEST_F(Emitters, EnergySpiralsInFromWhereItStarts) {
    auto* energy = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(100, 0, 50));
    EXPECT_EQ(energy->Player(), player) << "the local player until told otherwise";
    const zkVec3 goal(0, 0, 10);
    energy->StartFlight(goal);
    // From (100, 0, 50) to (0, 0, 10) the offset is 100 along x and 40 up, hence radius 100, angle
    // 0 and height 40.
    EXPECT_FLOAT_EQ(energy->StartRadius(), 100.0f) << "the spawn key gives way to the measured offset";
    EXPECT_FLOAT_EQ(energy->StartAngle(), 0.0f);
    EXPECT_FLOAT_EQ(energy->StartHeight(), 40.0f);
    EXPECT_NEAR(energy->EndAngle(), 90.0f * 0.017453292f, 1e-5f) << "the end angle is relative to the start";
    ASSERT_EQ(energy->PathPoints().Num(), 2) << "no success yet: no floating-body marker";

    // Half of the one second has passed, so radius, angle and height are each half way: 50 units,
    // 45 degrees and 20 up. That puts x and y both at about 35.4.
    gameLocal.time += 500;
    energy->Ticker();
    const zkVec3 half = energy->GetPhysics()->GetOrigin() - goal;
    const float angle = 45.0f * 0.017453292f;
    EXPECT_NEAR(half.x, 50.0f * std::cos(angle), 0.05f);
    EXPECT_NEAR(half.y, 50.0f * std::sin(angle), 0.05f);
    EXPECT_NEAR(half.z, 20.0f, 0.05f);
}

TEST_F(Emitters, TwoPathPointsMakeOneHermiteSegmentWithClampedNeighbours) {
    auto* energy = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(0, 0, 0));
    energy->StartFlight(zkVec3(64, 0, 0));
    struct Case {
        float t;
        float x;
    };
    // With both tangents half the segment, the curve eases in and out around the midpoint.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 13.0f}, Case{0.5f, 32.0f}, Case{0.75f, 51.0f},
                          Case{1.0f, 64.0f}, Case{2.0f, 64.0f}}) {
        const zkVec3 at = energy->SplinePosition(c.t);
        EXPECT_NEAR(at.x, c.x, 1e-3f) << c.t;
        EXPECT_NEAR(at.y, 0.0f, 1e-4f) << c.t;
    }
}

TEST_F(Emitters, ArrivingEnergyGivesItselfOnceAndGoes) {
    player->spawnArgs.Set("deathWraithHealthAmount", "7");
    player->health = 50;
    auto* energy = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(100, 0, 50));
    // The handle is kept because the entity is deleted later on; a handle can still be looked up
    // then, while the pointer may not be used.
    const int handle = gameLocal.HandleOf(energy);
    const int powerBefore = player->deathWalkPower;
    // Just past the flight time of one second. StartFlight is not called here, so the energy must
    // set off by itself.
    RunFor(1100);
    EXPECT_TRUE(energy->IsHidden());
    EXPECT_EQ(player->health, 57);
    EXPECT_EQ(player->deathWalkPower, powerBefore + 100);
    RunFor(1000);
    EXPECT_EQ(player->health, 57) << "given once";
    // Hidden energy stays around for a while after its arrival; 6200 ms after the spawn it must be
    // gone.
    RunFor(4100);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);

    auto* orphan = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(100, 0, 50));
    orphan->SetPlayer(nullptr);
    // Without a player there is nowhere to fly, so it must stay exactly at its spawn point even
    // after the flight time has run out.
    const zkVec3 still = orphan->GetPhysics()->GetOrigin();
    RunFor(1500);
    EXPECT_FALSE(orphan->IsHidden()) << "without its player it never arrives";
    EXPECT_EQ(orphan->GetPhysics()->GetOrigin(), still);
}

TEST_F(Emitters, AnEnergySaveClaimingMorePointsThanItHoldsFailsTheLoad) {
    auto* energy = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(100, 0, 50));
    auto* copy = Spawn<wqDeathWraithEnergy>("test_energy", zkVec3(0, 0, 0));
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        energy->wqDeathWraithEnergy::Save(&savefile);
        savefile.Close();
    }
    {
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        copy->wqDeathWraithEnergy::Restore(&restoring);
        // Nothing left over means that Save and Restore agree on the number of fields.
        EXPECT_EQ(restoring.BytesLeft(), 0);
        ASSERT_EQ(copy->PathPoints().Num(), 2);
        EXPECT_EQ(copy->PathPoints()[0], energy->PathPoints()[0]);
        EXPECT_EQ(copy->Player(), player);
    }
    // The count follows eight floats, a vector, a handle and three floats.
    std::string bytes(file.GetDataPtr(), file.Length());
    const int hostile = 0x10000000;
    // Overwrites the count in place: 15 values of 4 bytes come before it, so it starts at byte 60.
    // A field saved ahead of the count moves this offset.
    bytes.replace(4 * (8 + 3 + 1 + 3), 4, reinterpret_cast<const char*>(&hostile), 4);
    zkFile_Memory bad("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restoring(&bad);
    EXPECT_THROW(copy->wqDeathWraithEnergy::Restore(&restoring), zkException);
}

TEST_F(Emitters, AWallWalkableOvershootsWhenPoweredAndFadesFromWhereItStands) {
    auto* wall = Spawn<wqWallWalkable>("test_wallwalk", zkVec3(0, 0, 50));
    EXPECT_FALSE(wall->IsPowered());
    EXPECT_FLOAT_EQ(Parm(wall, wqWallWalkable::SHADER_GLOW), 0.0f);
    const int start = gameLocal.time;
    wall->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_TRUE(wall->IsPowered());
    struct Case {
        float s;
        float glow;
    };
    // Powering up follows -3s^3 + 3s^2 + s: above 1 near the end before settling.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.5f, 0.875f}, Case{0.8f, 1.184f}, Case{1.0f, 1.0f}}) {
        // GlowAt takes the time as an argument, so the whole curve can be read without running a
        // frame. At 0.8 it is -1.536 + 1.92 + 0.8 = 1.184; the tolerance covers the cut to whole
        // milliseconds.
        EXPECT_NEAR(wall->GlowAt(start + static_cast<int>(c.s * wqPowerFade::FADE_MS)), c.glow, 2e-3f) << c.s;
    }
    // Switched off half way up: the straight fade starts from the 0.875 reached.
    gameLocal.time = start + wqPowerFade::FADE_MS / 2;
    wall->SetActive(false);
    EXPECT_NEAR(wall->GlowAt(gameLocal.time), 0.875f, 2e-3f);
    // Half a fade later half of the starting value is left: 0.875 / 2 = 0.4375. A fade that began
    // at 1 would give 0.5 and fail.
    EXPECT_NEAR(wall->GlowAt(gameLocal.time + wqPowerFade::FADE_MS / 2), 0.4375f, 5e-3f);
    RunFor(wqPowerFade::FADE_MS + 100);
    EXPECT_NEAR(Parm(wall, wqWallWalkable::SHADER_GLOW), 0.0f, 1e-4f);
    EXPECT_EQ(wall->thinkFlags & THINK_GENERAL, 0) << "it stops thinking when the fade ends";
}

TEST_F(Emitters, AWallWalkableKeepsItsFadeAcrossALoad) {
    // The name is what finds the entity again after the load, when the old pointer is no longer of
    // use.
    auto* wall = Spawn<wqWallWalkable>("test_wallwalk", zkVec3(0, 0, 50), {{"name", "wall"}, {"active", "1"}});
    EXPECT_FLOAT_EQ(Parm(wall, wqWallWalkable::SHADER_GLOW), 1.0f);
    wall->SetActive(false);
    RunFor(1000);
    SaveAndLoad();
    zkEntity* ent = gameLocal.FindEntity("wall");
    ASSERT_TRUE(ent != nullptr && ent->IsType(wqWallWalkable::Type));
    auto* loaded = static_cast<wqWallWalkable*>(ent);
    EXPECT_FALSE(loaded->IsPowered());
    // Part of the fade had run before the save, so one more full fade time is enough to finish the
    // rest; a fade lost in the load would leave the glow standing.
    RunFor(wqPowerFade::FADE_MS);
    EXPECT_NEAR(Parm(loaded, wqWallWalkable::SHADER_GLOW), 0.0f, 1e-4f);
}

}  // namespace
