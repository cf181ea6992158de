// Periodic movers. The rotater: still until activated, then spinning about
// the chosen axis at "speed" degrees a second; each activation toggles it
// and the spin continues from the angle reached. Bobbers and pendulums run
// against the game clock, risers climb once per activation, and none of
// them moves while dormant.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/math/Angles.h"
#include "baselib/core/Exception.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/movers/PeriodicMovers.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// Spawns periodic movers into a tiny map, steps game frames and compares their angles, positions
// or extrapolation state with values worked out from the spawn keys. Two fixtures share this
// pattern: the rotater one spawns through an entityDef, while the other spawns by C++ type. Spawn
// keys are read when the entity is made, so cvars and keys must be in place first, and activation
// events are sent directly between runs of frames. Time comes from gameLocal.time, which the frame
// loops advance.
class RotaterTest : public GameWorldTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        GameWorldTest::TearDown();
    }

    // The definition must exist before any spawn: it ties the classname "func_rotating" used by
    // Rotater() to the zkRotater class.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions("entityDef func_rotating { \"spawnclass\" \"zkRotater\" }");
        StartTinyMap();
    }

    // The caller's keys are set after the defaults, so a repeated key wins. "neverDormant" keeps
    // the mover running although no player is near to see it. The check is an EXPECT because
    // gtest's ASSERT macros can't be used in a function that returns a value.
    static zkEntity* Rotater(std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict args;
        args.Set("classname", "func_rotating");
        args.Set("name", "spinner");
        args.Set("size", "32 32 8");
        args.Set("neverDormant", "1");
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // Runs game frames for the milliseconds.
    void RunFor(int ms) {
        // The end is fixed once, before the first frame. The loop stops at the first frame that
        // reaches or passes it, so a run can last longer than asked; tests that need exact angles
        // measure the elapsed time themselves.
        for (int end = gameLocal.time + ms; gameLocal.time < end;) {
            Frame();
        }
    }

    // The angles are recovered from the rotation matrix, so whole turns are lost. The tests keep
    // each spin well under 90 degrees, where the reading equals the angle turned.
    static zkAngles Angles(const zkEntity* ent) { return ent->GetPhysics()->GetAxis().ToAngles(); }
};

TEST_F(RotaterTest, StandsStillUntilActivatedThenSpinsAboutTheChosenAxis) {
    struct AxisCase {
        const char* axisKey;
        // A pointer to member lets one loop check a different angle for each axis key.
        float zkAngles::*turned;
    };
    const AxisCase cases[] = {{nullptr, &zkAngles::yaw}, {"x_axis", &zkAngles::roll}, {"y_axis", &zkAngles::pitch}};
    for (const AxisCase& test : cases) {
        // Without an axis key the pair is left out altogether, which tests the default axis, yaw.
        zkEntity* ent = test.axisKey != nullptr ? Rotater({{"speed", "45"}, {test.axisKey, "1"}})
                                                 : Rotater({{"speed", "45"}});
        RunFor(160);
        EXPECT_EQ(Angles(ent).yaw + Angles(ent).pitch + Angles(ent).roll, 0.0f) << "still before activation";
        const int start = gameLocal.time;
        ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        RunFor(960);
        // For 960 ms at 45 degrees a second this gives 43.2 degrees.
        const float expected = 45.0f * static_cast<float>(gameLocal.time - start) / 1000.0f;
        EXPECT_NEAR(Angles(ent).*test.turned, expected, 0.01f) << (test.axisKey ? test.axisKey : "yaw");
        // Each case spawns another "spinner", so the old one goes first.
        delete ent;
    }
}

// With "start_on" the rotater spins from its spawn, so here the first activation stops it and the
// second starts it again.
TEST_F(RotaterTest, ActivatingAgainStopsItWhereItIsAndOnceMoreSpinsOnFromThere) {
    zkEntity* ent = Rotater({{"speed", "100"}, {"start_on", "1"}});
    RunFor(496);
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    const float stopped = Angles(ent).yaw;
    // About 49.6 degrees are due after 496 ms; a lower bound is enough to show that it turned
    // without being activated.
    EXPECT_GT(stopped, 40.0f);
    RunFor(320);
    EXPECT_FLOAT_EQ(Angles(ent).yaw, stopped);
    const int restart = gameLocal.time;
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(160);
    // Roughly 49.6 + 16 = 65.6 degrees. A restart from zero would read 16, and counting the 320 ms
    // pause would read about 97.6.
    EXPECT_NEAR(Angles(ent).yaw, stopped + 100.0f * static_cast<float>(gameLocal.time - restart) / 1000.0f, 0.01f);
}

TEST_F(RotaterTest, ASavedRotaterKeepsTurningFromWhereItWas) {
    Rotater({{"speed", "90"}, {"start_on", "1"}});
    RunFor(496);
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    // Loading rebuilds the entities, so the rotater is found again by name instead of through a
    // pointer kept from before.
    zkEntity* restored = gameLocal.FindEntity("spinner");
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->IsType(zkRotater::Type));
    const float before = Angles(restored).yaw;
    // 90 degrees a second for 496 ms is about 44.6, so passing 40 shows that the angle came
    // through the save and not just the spin.
    EXPECT_GT(before, 40.0f);
    RunFor(160);
    EXPECT_GT(Angles(restored).yaw, before);
}

class PeriodicMovers : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
    }

    // The cast relies on SpawnEntityType making an object of the very type it is given. No name is
    // set here, so a test that needs one passes it as a key.
    template <class T>
    static T* Spawn(std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict args;
        args.Set("neverDormant", "1");
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        zkEntity* ent = gameLocal.SpawnEntityType(T::Type, &args);
        EXPECT_NE(ent, nullptr);
        return static_cast<T*>(ent);
    }

    void RunFor(int ms) {
        for (int end = gameLocal.time + ms; gameLocal.time < end;) {
            Frame();
        }
    }
};

TEST_F(PeriodicMovers, APendulumsHalfSwingFollowsItsLengthAndGravity) {
    // Gravity must be set before the spawn, which is when the pendulum works out its period.
    const ScopedCVarValue gravity(g_gravity, 1066);
    // The length is how far the box hangs below the origin, and the formula divides gravity by
    // three times that: 3 * 64 = 192. The second box hangs only 2 units yet expects 24 = 3 * 8,
    // because lengths under 8 count as 8. Half a period in milliseconds is 500 divided by the
    // frequency.
    const struct {
        const char* mins;
        int halfSwing;
    } cases[] = {
        {"-8 -8 -64", static_cast<int>(500.0f / (std::sqrt(1066.0f / 192.0f) / (2.0f * zkMath::PI)))},
        {"-8 -8 -2", static_cast<int>(500.0f / (std::sqrt(1066.0f / 24.0f) / (2.0f * zkMath::PI)))},
    };
    // Pins the formula itself to a worked number: sqrt(1066 / 192) / (2 * pi) is about 0.375
    // swings a second, and 500 / 0.375 is about 1333.
    EXPECT_EQ(cases[0].halfSwing, 1333);
    for (const auto& c : cases) {
        auto* pendulum = Spawn<zkPendulum>({{"mins", c.mins}, {"maxs", "8 8 0"}, {"speed", "30"}});
        const auto& swing = pendulum->GetParametricPhysics().GetState().angularExtrapolation;
        EXPECT_EQ(static_cast<int>(swing.GetDuration()), c.halfSwing) << c.mins;
        EXPECT_EQ(swing.GetExtrapolationType(), EXTRAP_DECEL_SINE | EXTRAP_NO_STOP);
        delete pendulum;
    }
}

TEST_F(PeriodicMovers, APendulumSwingsAboutItsRollAxisAndStandsStillWithoutGravity) {
    const ScopedCVarValue weightless(g_gravity, 0);
    auto* still = Spawn<zkPendulum>({{"mins", "-8 -8 -64"}, {"maxs", "8 8 0"}, {"speed", "30"}});
    EXPECT_EQ(still->GetParametricPhysics().GetAngularExtrapolationType(), EXTRAP_NONE);
    // The first pendulum already exists, so restoring gravity doesn't set it moving; the last
    // check of the test depends on that.
    const ScopedCVarValue gravity(g_gravity, 1066);
    auto* pendulum = Spawn<zkPendulum>({{"mins", "-8 -8 -64"}, {"maxs", "8 8 0"}, {"speed", "30"}});
    RunFor(640);
    const zkAngles angles = pendulum->GetPhysics()->GetAxis().ToAngles();
    EXPECT_GT(std::fabs(angles.roll), 10.0f);
    EXPECT_NEAR(angles.pitch, 0.0f, 1e-3f);
    EXPECT_NEAR(angles.yaw, 0.0f, 1e-3f);
    EXPECT_EQ(still->GetPhysics()->GetAxis().ToAngles().roll, 0.0f);
}

TEST_F(PeriodicMovers, AFrequencyOfZeroOrLessStopsTheMap) {
    try {
        Spawn<zkPendulum>({{"name", "clock"}, {"freq", "0"}});
        ADD_FAILURE() << "no error";
    } catch (const zkException& e) {
        // The message quotes the entity's name, which is why this spawn sets one.
        EXPECT_NE(std::string(e.error).find("Invalid frequency on entity 'clock'"), std::string::npos) << e.error;
    }
    // A given frequency replaces the one derived from length and gravity: 500 / 0.5 = 1000 ms.
    auto* given = Spawn<zkPendulum>({{"freq", "0.5"}});
    EXPECT_EQ(static_cast<int>(given->GetParametricPhysics().GetState().angularExtrapolation.GetDuration()), 1000);
}

TEST_F(PeriodicMovers, ABobberMovesAlongItsAxisAndBobbersInPhaseMoveInStep) {
    auto* up = Spawn<zkBobber>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    auto* sideways = Spawn<zkBobber>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}, {"x_axis", "1"}, {"origin", "100 0 0"}});
    const auto& bob = up->GetParametricPhysics().GetState().linearExtrapolation;
    EXPECT_EQ(static_cast<int>(bob.GetDuration()), 2000);
    EXPECT_EQ(bob.GetSpeed(), zkVec3(0, 0, 64));
    RunFor(500);
    // Shows that the bobbers have left their start; otherwise the comparison below would also hold
    // for two that never moved.
    EXPECT_GT(up->GetPhysics()->GetOrigin().z, 1.0f);
    EXPECT_NEAR(sideways->GetPhysics()->GetOrigin().x - 100.0f, up->GetPhysics()->GetOrigin().z, 1e-3f);
    EXPECT_EQ(sideways->GetPhysics()->GetOrigin().z, 0.0f);
}

// "height" acts as a speed here: 32 units a second for 2 seconds ends 64 units up. The run of 2100
// ms outlasts the climb, so the final position is checked and not a point on the way.
TEST_F(PeriodicMovers, ARiserClimbsHeightTimesTimeOnceActivatedAndCanHide) {
    auto* riser = Spawn<zkRiser>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}, {"time", "2"}, {"height", "32"}});
    RunFor(500);
    EXPECT_EQ(riser->GetPhysics()->GetOrigin().z, 0.0f) << "still until activated";
    riser->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(2100);
    EXPECT_NEAR(riser->GetPhysics()->GetOrigin().z, 64.0f, 1e-3f);
    auto* hider = Spawn<zkRiser>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}, {"hide", "1"}});
    ASSERT_TRUE(hider->IsHidden()) << "\"hide\" hides it from the start";
    hider->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(hider->IsHidden()) << "it shows itself and rises";
    EXPECT_EQ(hider->GetParametricPhysics().GetLinearExtrapolationType(), EXTRAP_LINEAR);
    // No frame has run since the last activation, so the riser hides even though its climb isn't
    // over.
    hider->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(hider->IsHidden()) << "and hides on the next activation";
}

TEST_F(PeriodicMovers, ADormantMoverDoesNotRun) {
    // Built by hand because Spawn() would set "neverDormant".
    zkDict args;
    args.Set("mins", "-8 -8 -8");
    args.Set("maxs", "8 8 8");
    auto* bobber = static_cast<zkBobber*>(gameLocal.SpawnEntityType(zkBobber::Type, &args));
    ASSERT_NE(bobber, nullptr);
    EXPECT_FALSE(bobber->entityFlags.neverDormant);
    RunFor(4000);
    ASSERT_TRUE(bobber->entityFlags.isDormant) << "no player sees it";
    // The bobber may move before it falls dormant, so its position is taken only once the flag is
    // set.
    const zkVec3 still = bobber->GetPhysics()->GetOrigin();
    RunFor(300);
    EXPECT_EQ(bobber->GetPhysics()->GetOrigin(), still);
}

TEST_F(PeriodicMovers, ABlockedPeriodicMoverCrushesOnlyWithDamage) {
    auto* harmless = Spawn<zkBobber>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    auto* crushing = Spawn<zkBobber>({{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}, {"damage", "5"}});
    // Any entity can play the blocked one; the event is sent straight to each mover, so nothing
    // has to collide.
    zkEntity* crate = Spawn<zkBobber>({{"name", "crate"}});
    harmless->ProcessEvent(&EV_PartBlocked, crate);
    // The harmless mover goes first, while the crate has no damage recorded that could hide a
    // wrong hit.
    EXPECT_EQ(crate->lastDamageDef, "");
    EXPECT_EQ(crate->blockedBy, harmless);
    crushing->ProcessEvent(&EV_PartBlocked, crate);
    EXPECT_EQ(crate->lastDamageDef, "damage_moverCrush");
    EXPECT_EQ(crate->lastDamageScale, 5.0f);
}

}  // namespace
