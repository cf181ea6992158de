// The rotater stand-in: still until activated, then spinning about the
// chosen axis at "speed" degrees a second; each activation toggles it and
// the spin continues from the angle reached.

#include <gtest/gtest.h>

#include <string>

#include "baselib/math/Angles.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/standins/Rotater.h"
#include "tests/game/GameWorldFixture.h"

namespace {

class RotaterTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // The definition ties the classname used by the helper below to the class under test. It
        // has to be there before the first spawn, which looks the classname up.
        decls.AddDefinitions("entityDef func_rotating { \"spawnclass\" \"zkRotater\" }");
        StartTinyMap();
    }

    // Spawns a rotater with fixed basic keys. The caller's keys are set last, so they replace a
    // basic key of the same name.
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
        // Time moves in whole frames and may pass the requested end, so the tests work out their
        // expected angles from gameLocal.time and not from ms.
        for (int end = gameLocal.time + ms; gameLocal.time < end;) {
            Frame();
        }
    }

    static zkAngles Angles(const zkEntity* ent) { return ent->GetPhysics()->GetAxis().ToAngles(); }
};

TEST_F(RotaterTest, StandsStillUntilActivatedThenSpinsAboutTheChosenAxis) {
    struct AxisCase {
        const char* axisKey;
        // A pointer to member names the one angle that must change, so a single check serves all
        // three axes.
        float zkAngles::*turned;
    };
    const AxisCase cases[] = {{nullptr, &zkAngles::yaw}, {"x_axis", &zkAngles::roll}, {"y_axis", &zkAngles::pitch}};
    for (const AxisCase& test : cases) {
        zkEntity* ent = test.axisKey != nullptr ? Rotater({{"speed", "45"}, {test.axisKey, "1"}})
                                                 : Rotater({{"speed", "45"}});
        RunFor(160);
        EXPECT_EQ(Angles(ent).yaw + Angles(ent).pitch + Angles(ent).roll, 0.0f) << "still before activation";
        const int start = gameLocal.time;
        // The cast gives the null activator the type of an entity pointer, which a bare nullptr
        // does not have.
        ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        RunFor(960);
        // If exactly 960 ms have passed, this is 45 * 0.96 = 43.2 degrees, small enough for the
        // angles to be read back from the axis without wrapping.
        const float expected = 45.0f * static_cast<float>(gameLocal.time - start) / 1000.0f;
        EXPECT_NEAR(Angles(ent).*test.turned, expected, 0.01f) << (test.axisKey ? test.axisKey : "yaw");
        delete ent;
    }
}

TEST_F(RotaterTest, ActivatingAgainStopsItWhereItIsAndOnceMoreSpinsOnFromThere) {
    zkEntity* ent = Rotater({{"speed", "100"}, {"start_on", "1"}});
    RunFor(496);
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    const float stopped = Angles(ent).yaw;
    // About 496 ms at 100 degrees a second gives close to 50 degrees. The bound is loose because
    // the moment the spin began is not measured.
    EXPECT_GT(stopped, 40.0f);
    RunFor(320);
    EXPECT_FLOAT_EQ(Angles(ent).yaw, stopped);
    const int restart = gameLocal.time;
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(160);
    // Another 160 ms adds about 16 degrees to the angle at which it stopped; a spin that began
    // again from zero would fail.
    EXPECT_NEAR(Angles(ent).yaw, stopped + 100.0f * static_cast<float>(gameLocal.time - restart) / 1000.0f, 0.01f);
}

}  // namespace
