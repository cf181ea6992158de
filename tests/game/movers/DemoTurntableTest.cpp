// The demo data set's hall turntable: the demo map's func_rotating stands
// still until the main script's thread triggers it, then turns at its
// speed, on the engine's collision model of the map.

#include <gtest/gtest.h>

#include <string>

#include "baselib/math/Angles.h"
#include "game/GameLocal.h"
#include "game/movers/PeriodicMovers.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/DataSetText.h"

namespace {

class DemoTurntable : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        // Definitions, map and scripts are all put in place before a test starts the game and
        // loads the map that uses them.
        for (const char* def : {"world", "player", "aas", "maps"}) {
            decls.AddDefinitions(WithoutEscapedQuotes(ReadTestData(std::string("../../data/base/def/") + def + ".def")));
        }
        TestHost().fileSystem.AddFile("maps/demo.map", ReadTestData("../../data/base/maps/demo.map"));
        for (const char* script : {zkGameLocal::MAIN_SCRIPT, "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, ReadTestData(std::string("../../data/base/") + script));
        }
    }

    static float Yaw(const zkEntity* ent) { return ent->GetPhysics()->GetAxis().ToAngles().yaw; }
};

TEST_F(DemoTurntable, TheMainScriptStartsTheHallTurntable) {
    StartGame();
    StartMap("maps/demo");
    zkEntity* turntable = gameLocal.FindEntity("turntable");
    ASSERT_NE(turntable, nullptr) << Output();
    ASSERT_TRUE(turntable->IsType(zkRotater::Type));
    ASSERT_NE(turntable->GetPhysics()->GetClipModel(), nullptr) << "the map's brushes are its clip model";
    EXPECT_EQ(turntable->GetPhysics()->GetOrigin(), zkVec3(96, 96, 0));
    EXPECT_EQ(Yaw(turntable), 0.0f) << "still until the script's thread runs";
    Frame();
    Frame();
    // Two frames have run, enough for the script's thread to have triggered the turntable; the
    // turning is timed from the earlier of the two.
    const int started = gameLocal.previousTime;
    const float early = Yaw(turntable);
    for (int i = 0; i < 60; i++) {
        Frame();
    }
    const float later = Yaw(turntable);
    EXPECT_GT(later, early);
    // With 16 ms frames the 60 frames and the one before them make 976 ms, or about 43.9 degrees.
    // The tolerance of 2 degrees equals some 44 ms, less than three frames, and the angle stays
    // far below 180, so the yaw cannot wrap.
    EXPECT_NEAR(later, 45.0f * static_cast<float>(gameLocal.time - started) / 1000.0f, 2.0f)
        << "45 degrees a second from the trigger on";
}

}  // namespace
