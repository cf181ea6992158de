// What the move commands' goal searches accept: areas out of a target's
// range yet in its view, in the room with the pillar between some of them
// and the target. (Cover is shown through the debug drawing's cover search.)

#include <gtest/gtest.h>

#include <string>

#include "game/ai/AASSearchCallbacks.h"
#include "tests/game/ai/NavigationWorldFixture.h"

namespace {

// The room's pillar and low wall in a material that blocks sight: the fixture's plain solid material has no
// stage, so it is see-through.
class AASSearchCallbacks : public NavigationWorldTest {
protected:
    void SetUp() override {
        TestHost().fileSystem.AddFile("materials/sight.mtr", "textures/sight_wall { forceOpaque }\n");
        NavigationWorldTest::SetUp();
    }

    static std::string OpaquePillarAndWallBrushes() {
        return BoxBrush(-80, -8, -128, -64, 8, 128, "textures/sight_wall") +
               BoxBrush(-64, 64, -128, 64, 72, -64, "textures/sight_wall");
    }
};

TEST_F(AASSearchCallbacks, OutOfRangeAreasAreFartherThanTheRangeAndInTheTargetsView) {
    StartRoomWith(OpaquePillarAndWallBrushes());
    zkAASWriter writer;
    const int behindPillar = FloorArea(writer, -40, -20, 0, 20);
    const int inView = FloorArea(writer, -40, -100, 0, -60);
    Load(writer);
    // West of the pillar (x -80..-64, y -8..8): the area behind it is hidden, the other one 128 units away.
    const zkVec3 target(-120, 0, -100);
    struct Case {
        int areaNum;
        float range;
        bool goal;
    };
    const Case cases[] = {
        {inView, 0, true},    {inView, 50, true},    {inView, 127, true},  {inView, 129, false},
        {inView, 200, false}, {behindPillar, 0, false}, {behindPillar, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.areaNum << " range " << c.range);
        zkAASFindAreaOutOfRange outOfRange(target, c.range);
        EXPECT_EQ(outOfRange.IsGoalArea(aas.get(), c.areaNum), c.goal);
    }
}

TEST_F(AASSearchCallbacks, OnlyWhatBlocksSightHidesAnAreaFromTheTarget) {
    StartRoomWith("");
    zkAASWriter writer;
    const int areaNum = FloorArea(writer, 60, -20, 100, 20);
    Load(writer);
    // The box stands on the line from the target to the area's raised centre (80, 0, -127).
    const zkVec3 target(-80, 0, -100);
    struct Case {
        const char* what;
        int contents;
        bool goal;
    };
    const Case cases[] = {
        {"opaque but not solid", 0x2, false},
        {"solid but see-through", 0x1, true},
        {"solid and opaque", 0x3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkEntity* owner = SpawnNamed(c.what);
        LinkedBox box(owner, zkVec3(0, 0, -112), 16.0f, c.contents);
        zkAASFindAreaOutOfRange outOfRange(target, 0);
        EXPECT_EQ(outOfRange.IsGoalArea(aas.get(), areaNum), c.goal);
        box.MoveTo(zkVec3(0, 100, -112));
        EXPECT_TRUE(outOfRange.IsGoalArea(aas.get(), areaNum)) << "with the box aside the area is in view";
    }
}

TEST_F(AASSearchCallbacks, TheGoalSearchWithOutOfRangeFindsTheNearestVisibleAreaFarEnough) {
    StartRoomWith(OpaquePillarAndWallBrushes());
    // A row of cells south of the pillar, x -120..120 in steps of 40, y -60..-20.
    zkAASWriter writer;
    for (int i = 0; i < 6; i++) {
        FloorArea(writer, -120.0f + 40.0f * i, -60, -80.0f + 40.0f * i, -20);
    }
    for (int i = 1; i < 6; i++) {
        writer.Connect(i, i + 1);
    }
    zkAASLocal& nav = Load(writer);
    const zkVec3 target(-100, -40, -100);
    zkAASFindAreaOutOfRange outOfRange(target, 150);
    aasGoalResult_t goal;
    ASSERT_TRUE(nav.FindNearestGoal(goal, 1, zkVec3(-100, -40, FLOOR), target, AAS_TRAVEL_WALKER, nullptr, 0, outOfRange));
    // Cell centres lie at x -100 + 40 i: the nearest more than 150 away is the fifth (x 60).
    EXPECT_EQ(goal.areaNum, 5);
    EXPECT_EQ(goal.origin, nav.AreaCenter(5));
}

}  // namespace
