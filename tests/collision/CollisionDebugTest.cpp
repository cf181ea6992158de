// The collision timing batch: its printed lines, the walking test origin,
// the batch label and the random sequence that repeats every batch.

#include "collision/CollisionDebug.h"
#include "framework/CVar.h"
#include "tests/collision/CollisionFixture.h"

// Drives the timing batch through its console variables and reads the developer output it prints.
// DebugOutput needs a loaded map and cm_testCollision switched on; the other variables choose the
// batch size, the model and whether the origin follows the caller. The label and random helpers
// are tested on their own, without a map.
extern zkCVar cm_testCollision;
extern zkCVar cm_testModel;
extern zkCVar cm_testOrigin;
extern zkCVar cm_testTimes;
extern zkCVar cm_testWalk;

namespace {

class CollisionDebug : public CollisionTest {
protected:
    // The console variables are global and outlive the fixture, so they are set back here;
    // otherwise a small batch or a missing model number would leak into later tests.
    void TearDown() override {
        cm_testCollision.SetBool(false);
        cm_testTimes.SetInteger(1000);
        cm_testModel.SetInteger(0);
        cm_testWalk.SetBool(true);
        cm_testOrigin.SetString("0 0 0");
        CollisionTest::TearDown();
    }
    void LoadRoom() {
        StartDecls();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap());
        manager.LoadMap(map.get(), false);
    }
    std::unique_ptr<zkMapFile> map;
};

TEST_F(CollisionDebug, ABatchPrintsTranslationAndRotationTimes) {
    LoadRoom();
    manager.DebugOutput(zkVec3(0, 0, 64));
    EXPECT_FALSE(DeveloperPrinted("translations:"));
    cm_testCollision.SetBool(true);
    cm_testTimes.SetInteger(20);
    cm_testWalk.SetBool(true);
    ClearOutput();
    manager.DebugOutput(zkVec3(10, 20, 64));
    EXPECT_TRUE(DeveloperPrinted("  20 translations: ")) << Output();
    EXPECT_TRUE(DeveloperPrinted("  20 rotation: ")) << Output();
    EXPECT_TRUE(DeveloperPrinted(" milliseconds, (min = "));
    // With walking on, the position passed in is written back to the variable with two decimals.
    EXPECT_STREQ(cm_testOrigin.GetString(), "10.00 20.00 64.00");
    // A model number without a model does nothing.
    cm_testModel.SetInteger(5);
    ClearOutput();
    manager.DebugOutput(zkVec3(0, 0, 64));
    EXPECT_FALSE(DeveloperPrinted("translations:"));
}

TEST(CollisionDebugLabel, LargeBatchesCountInThousands) {
    EXPECT_EQ(TestCountLabel(20), "  20");
    EXPECT_EQ(TestCountLabel(9999), "9999");
    // Labels stay four characters wide: 9999 still fits as it is, while 10000 is divided by 1000
    // and padded.
    EXPECT_EQ(TestCountLabel(10000), " 10K");
    EXPECT_EQ(TestCountLabel(20000), " 20K");
}

TEST(CollisionDebugRandom, EveryBatchDrawsTheSameSequence) {
    cmTestRandom a;
    EXPECT_FLOAT_EQ(a.Draw(), 1.0f / 32768.0f);
    EXPECT_FLOAT_EQ(a.Draw(), 3534.0f / 32768.0f);
    cmTestRandom b;
    cmTestRandom c;
    // Drawing from b and c in turn shows that each object holds its own state; shared state would
    // make the pairs differ.
    for (int i = 0; i < 100; i++) {
        const float v = b.Signed();
        EXPECT_EQ(v, c.Signed());
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
    }
}

}  // namespace
