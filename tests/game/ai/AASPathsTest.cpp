// Move goals along routes and straight-walk validity.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/ai/NavigationFixture.h"

namespace {

using AASPaths = NavigationTest;

// Adds the 0x4 bit to the 0x40 the plain cells carry. The ledge test below differs from a passable
// corridor in this one bit, so the bit alone accounts for the early stop.
constexpr int LEDGE_AREA = 0x4 | 0x40;

// Cells of 64 along x from x = 0, floors at the given heights, joined one way by walking.
zkAASWriter Corridor(const std::vector<float>& floors, const std::vector<int>& flags = {}) {
    zkAASWriter writer;
    for (size_t i = 0; i < floors.size(); i++) {
        // Area numbers start at 1, so cell i becomes area i + 1 and spans x from 64 * i to 64 * i
        // + 64: area 3 covers 128 to 192. The goals and move areas expected below rest on this.
        const float x = 64.0f * static_cast<float>(i);
        writer.AddArea(zkVec3(x, 0, floors[i]), zkVec3(x + 64, 64, floors[i] + 128),
                       i < flags.size() ? flags[i] : zkAASWriter::WALK_AREA);
    }
    // Starts at 1 to match the area numbers. Three floors give 1 -> 2 and 2 -> 3 and no way back,
    // which keeps a route from having a second choice.
    for (size_t i = 1; i < floors.size(); i++) {
        writer.AddReach(static_cast<int>(i), static_cast<int>(i) + 1, 10);
    }
    return writer;
}

TEST_F(AASPaths, StartInTheGoalAreaSteersAtTheGoal) {
    zkAASLocal& aas = Load(Corridor({0, 0}));
    aasPathResult_t path;
    ASSERT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(10, 10, 0), 1, zkVec3(50, 50, 0), AAS_TRAVEL_WALKER));
    EXPECT_EQ(path.type, 0);
    EXPECT_EQ(path.moveGoal, zkVec3(50, 50, 0));
    ASSERT_TRUE(aas.FlyPathToGoal(path, 1, zkVec3(10, 10, 0), 1, zkVec3(50, 50, 0), AAS_TRAVEL_FLIER));
    EXPECT_EQ(path.moveGoal, zkVec3(50, 50, 0));
}

TEST_F(AASPaths, AStraightCorridorLeadsToTheGoalOrigin) {
    zkAASLocal& aas = Load(Corridor({0, 0, 0}));
    aasPathResult_t path;
    // The route passes through area 2, but the line from x = 32 to x = 170 stays inside the cells,
    // so the move goal is the goal itself and not the crossing at x = 64.
    ASSERT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(170, 32, 0), AAS_TRAVEL_WALKER));
    EXPECT_EQ(path.moveGoal, zkVec3(170, 32, 0));
    EXPECT_EQ(path.moveAreaNum, 3);
    EXPECT_EQ(path.type, 0);
    EXPECT_EQ(path.reachability, nullptr);
    zkVec3 end;
    // Starts at a number that is no area, so the 3 expected below has to be written by the call.
    int endArea = -1;
    EXPECT_TRUE(aas.WalkPathValid(1, zkVec3(32, 32, 0), 0, zkVec3(170, 32, 0), AAS_TRAVEL_WALKER, end, endArea));
    EXPECT_EQ(endArea, 3);
}

TEST_F(AASPaths, SpecialMovesEndThePathWithTheirPathType) {
    struct Case {
        int travelType;
        int pathType;
    };
    // Three travel types end the path with a path type of their own. The fourth, 0x40, also ends
    // it at its start but keeps type 0, which is why the secondary goal and the reachability are
    // checked separately below.
    for (const Case& c : {Case{0x8, 1}, Case{0x10, 2}, Case{0x20, 3}, Case{0x40, 0}}) {
        zkAASWriter writer = Corridor({0, 0});
        // Added after Corridor has done its joining, so the reachability of the case's type is the
        // one way from area 2 into area 3 and the route cannot avoid it.
        writer.AddArea(zkVec3(128, 0, 0), zkVec3(192, 64, 128));
        // The returned number indexes Reaches(), which gives the expected start and end points
        // without repeating the writer's placement rules here.
        const int jump = writer.AddReach(2, 3, 10, c.travelType);
        zkAASLocal& aas = Load(writer);
        aasPathResult_t path;
        // The tested type has to be among the allowed travel flags, next to 0x2 for the walk from
        // area 1 to 2, or no route to area 3 would exist.
        ASSERT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(170, 32, 0), 0x400000 | 0x2 | c.travelType));
        EXPECT_EQ(path.type, c.pathType) << c.travelType;
        EXPECT_EQ(path.moveGoal, writer.Reaches()[jump].start);
        EXPECT_EQ(path.moveAreaNum, 2);
        if (c.pathType != 0) {
            EXPECT_EQ(path.secondaryGoal, writer.Reaches()[jump].end);
            ASSERT_NE(path.reachability, nullptr);
            EXPECT_EQ(path.reachability->travelType, c.travelType);
        } else {
            // With type 0 the secondary goal stays at the start origin.
            EXPECT_EQ(path.secondaryGoal, zkVec3(32, 32, 0));
            EXPECT_EQ(path.reachability, nullptr);
        }
    }
}

// Whether each 8-unit sample the result could have been is where validity ends.
void ExpectLastGoodSample(zkAASLocal& aas, const zkVec3& origin, const zkVec3& from, const zkVec3& to,
                          const zkVec3& moveGoal) {
    const zkVec3 delta = to - from;
    // The segment is cut into n equal parts no longer than 8 units. For the corner below, (96, 64)
    // to (100, 120) is about 56.1 long, so n = 1 + 7 = 8 and the samples lie about 7 units apart.
    const int n = 1 + static_cast<int>(delta.Length() / 8.0f);
    int index = 0;
    // Finds which sample the move goal is. Neither end point counts as a sample: i = 0 is the
    // segment's start and i = n its end. An index left at 0 means that no sample matched, and then
    // the move goal has to be the start itself.
    for (int i = 1; i < n; i++) {
        if ((from + delta * (static_cast<float>(i) / n) - moveGoal).Length() < 0.001f) {
            index = i;
        }
    }
    if (index == 0) {
        ASSERT_EQ(moveGoal, from);
    }
    zkVec3 end;
    int endArea = 0;
    if (index > 0) {
        EXPECT_TRUE(aas.WalkPathValid(1, origin, 0, moveGoal, AAS_TRAVEL_WALKER, end, endArea));
    }
    // Validity must end right after the chosen sample, or a farther one should have been taken.
    // After the last sample, n - 1, there is no next one to try.
    if (index + 1 < n) {
        const zkVec3 next = from + delta * (static_cast<float>(index + 1) / n);
        EXPECT_FALSE(aas.WalkPathValid(1, origin, 0, next, AAS_TRAVEL_WALKER, end, endArea));
    }
}

TEST_F(AASPaths, ACornerStopsAtTheLastGood8UnitSample) {
    zkAASWriter writer;
    // Three cells in an L. The quadrant x < 64, y > 64 is empty, so a line from area 1 to area 3
    // has to cross y = 64 at x >= 64 to stay on the floor.
    writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
    writer.AddArea(zkVec3(64, 0, 0), zkVec3(128, 64, 128));
    writer.AddArea(zkVec3(64, 64, 0), zkVec3(128, 128, 128));
    writer.AddReach(1, 2, 10);
    writer.AddReach(2, 3, 10);
    zkAASLocal& aas = Load(writer);
    const zkVec3 origin(32, 32, 0);
    const zkVec3 goal(100, 120, 0);
    aasPathResult_t path;
    ASSERT_TRUE(aas.WalkPathToGoal(path, 1, origin, 3, goal, AAS_TRAVEL_WALKER));
    EXPECT_NE(path.moveGoal, goal);
    EXPECT_GT(path.moveGoal.y, 64.0f);
    // (96, 64) is the middle of the edge shared by areas 2 and 3. From (32, 32), the line to
    // sample 4 at (98, 92) crosses y = 64 at x = 67.2, inside area 2; the line to sample 5 at
    // (98.5, 99) crosses at about 63.8 and cuts the empty quadrant.
    ExpectLastGoodSample(aas, origin, zkVec3(96, 64, 0), goal, path.moveGoal);
}

TEST_F(AASPaths, ALedgeAreaStopsTheStraightWalkBeforeIt) {
    zkAASLocal& aas = Load(Corridor({0, 0, 0}, {0x40, LEDGE_AREA, 0x40}));
    aasPathResult_t path;
    ASSERT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(170, 32, 0), AAS_TRAVEL_WALKER));
    // The route still leads through the ledge area; only the shortcut is cut off. The move goal
    // falls back to the crossing from area 1 to 2, on the edge at x = 64.
    EXPECT_EQ(path.moveGoal, zkVec3(64, 32, 0));
    zkVec3 end;
    int endArea = 0;
    // x = 96 is the middle of the ledge area. The floor is level there, so the refusal comes from
    // the area's flag and not from a step.
    EXPECT_FALSE(aas.WalkPathValid(1, zkVec3(32, 32, 0), 0, zkVec3(96, 32, 0), AAS_TRAVEL_WALKER, end, endArea));
}

TEST_F(AASPaths, AStepHigherThanTheMaximumIsNotJoined) {
    struct Case {
        float step;
        bool valid;
    };
    // The cases place the largest joined step at 14 or more and below 20.
    for (const Case& c : {Case{10, true}, Case{14, true}, Case{20, false}}) {
        zkAASLocal& aas = Load(Corridor({0, c.step}));
        zkVec3 end;
        int endArea = 0;
        EXPECT_EQ(aas.WalkPathValid(1, zkVec3(32, 32, 0), 0, zkVec3(100, 32, c.step), AAS_TRAVEL_WALKER, end,
                                    endArea),
                  c.valid)
            << c.step;
        // A refused walk must not report area 2 as reached: the end area is 0 then.
        EXPECT_EQ(endArea, c.valid ? 2 : 0) << c.step;
    }
}

TEST_F(AASPaths, AReachabilityBeyond500UnitsStopsAtTheFarthestValidSample) {
    zkAASWriter writer;
    writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
    // 640 units long, so the way from its entry at x = 64 to its exit at x = 704 is over the 500
    // limit while every cell stays flat and walkable.
    writer.AddArea(zkVec3(64, 0, 0), zkVec3(704, 64, 128));
    writer.AddArea(zkVec3(704, 0, 0), zkVec3(768, 64, 128));
    writer.AddReach(1, 2, 10);
    writer.AddReach(2, 3, 10);
    zkAASLocal& aas = Load(writer);
    aasPathResult_t path;
    ASSERT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(736, 32, 0), AAS_TRAVEL_WALKER));
    // 640 units from (64, 32) to (704, 32): 81 samples, the last valid one before the reachability.
    EXPECT_NEAR(path.moveGoal.x, 64.0f + 640.0f * 80.0f / 81.0f, 0.001f);
    EXPECT_EQ(path.moveAreaNum, 2);
    // Flying keeps the previous move goal.
    ASSERT_TRUE(aas.FlyPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(736, 32, 0), AAS_TRAVEL_FLIER));
    EXPECT_EQ(path.moveGoal, zkVec3(64, 32, 0));
}

TEST_F(AASPaths, ARouteGoingBackWarnsOncePerCallAndStillSucceeds) {
    // Area 2 has 257 reachabilities: the one to the goal is the 257th, whose one-byte number wraps to 0,
    // so routing from area 2 points back into area 1.
    zkAASWriter writer;
    writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
    writer.AddArea(zkVec3(64, 0, 0), zkVec3(128, 64, 128));
    writer.AddArea(zkVec3(128, 0, 0), zkVec3(192, 64, 128));
    writer.AddArea(zkVec3(64, 64, 0), zkVec3(128, 128, 128));
    writer.AddReach(1, 2, 10);
    // Has to be the first reachability added from area 2: it gets number 0, the one that the
    // wrapped number of the link to the goal lands on.
    writer.AddReach(2, 1, 10);
    // With the link back to area 1 before them and the link to the goal after them, these 255 make
    // 257. The goal's link is then number 256 counted from 0, and 256 stored in one byte is 0.
    for (int i = 0; i < 255; i++) {
        writer.AddReach(2, 4, 10);
    }
    writer.AddReach(2, 3, 10);
    zkAASLocal& aas = Load(writer);
    for (int call = 0; call < 2; call++) {
        // Clears the warnings of the previous call, so the count of 1 below holds for each call by
        // itself.
        TestHost().common.Clear();
        aasPathResult_t path;
        EXPECT_TRUE(aas.WalkPathToGoal(path, 1, zkVec3(32, 32, 0), 3, zkVec3(160, 32, 0), AAS_TRAVEL_WALKER));
        const auto& warnings = TestHost().common.warnings;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                             "zkAASLocal::WalkPathToGoal: local routing minimum going from area 1 to area 3"),
                  1);
        EXPECT_EQ(path.type, 0);
    }
}

TEST_F(AASPaths, FlyPathsFollowTheNavigationTrace) {
    zkAASLocal& aas = Load(Corridor({0, 0, 0}));
    aasPathResult_t path;
    // The links were written as walking ones and the flier uses them too. At z = 40 the straight
    // line stays inside the cells, which reach from 0 to 128.
    ASSERT_TRUE(aas.FlyPathToGoal(path, 1, zkVec3(32, 32, 40), 3, zkVec3(160, 32, 40), AAS_TRAVEL_FLIER));
    EXPECT_EQ(path.moveGoal, zkVec3(160, 32, 40));
    EXPECT_EQ(path.moveAreaNum, 3);
    zkVec3 end;
    int endArea = 0;
    EXPECT_TRUE(aas.FlyPathValid(1, zkVec3(32, 32, 40), 3, zkVec3(160, 32, 40), 0, end, endArea));
    EXPECT_EQ(endArea, 3);
    // Out through the ceiling: the trace stops in area 1.
    EXPECT_FALSE(aas.FlyPathValid(1, zkVec3(32, 32, 40), 3, zkVec3(32, 32, 400), 0, end, endArea));
    EXPECT_EQ(endArea, 1);
    EXPECT_NEAR(end.z, 128.0f, 0.5f);
}

}  // namespace
