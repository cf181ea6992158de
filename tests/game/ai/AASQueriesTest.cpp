// Area and reachability state, obstacles, wall edges and the goal search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/ai/NavigationFixture.h"

namespace {

using AASQueries = NavigationTest;

// Builds cells 1 to count along x, neighbours joined both ways. All cells get the same contents,
// while a flags list that is too short leaves the remaining cells at WALK_AREA.
zkAASWriter Row(int count, int contents = 0, std::vector<int> flags = {}) {
    zkAASWriter writer;
    for (int i = 0; i < count; i++) {
        writer.AddArea(zkVec3(i * 64.0f, 0, 0), zkVec3((i + 1) * 64.0f, 64, 128),
                       i < static_cast<int>(flags.size()) ? flags[i] : zkAASWriter::WALK_AREA, contents);
    }
    for (int i = 1; i < count; i++) {
        writer.Connect(i, i + 1, 10);
    }
    return writer;
}

// The incoming reachability of `to` from `from`.
const aasReachLink_t* Link(const zkAASFile& file, int from, int to) {
    // Walks the list hanging off the `from` area and takes the first link that leads to `to`.
    // Returns null when the two are not joined, so callers that dereference the result at once
    // must name joined areas.
    for (const aasReachLink_t* r = file.areas[from].reach; r != nullptr; r = r->next) {
        if (r->toAreaNum == to) {
            return r;
        }
    }
    return nullptr;
}

// A box of 8 units around the middle of cell i.
zkBounds InCell(int i) { return zkBounds(zkVec3(i * 64 + 28.0f, 28, 0), zkVec3(i * 64 + 36.0f, 36, 8)); }

TEST_F(AASQueries, TwoObstaclesOnAReachabilityNeedTwoRemovals) {
    zkAASLocal& aas = Load(Row(3));
    // Fetched once and read again after each change: obstacles alter the link in place, in the
    // file's own data.
    const aasReachLink_t* into2 = Link(File(), 1, 2);
    // InCell counts from 0 and areas from 1, so this box stands in area 2, the middle of the row.
    const int first = aas.AddObstacle(InCell(1));
    const int second = aas.AddObstacle(InCell(1));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The link counts the obstacles on it instead of keeping a mere on/off mark; otherwise the
    // first removal would open it under the second obstacle.
    EXPECT_EQ(into2->disableCount, 2);
    // A travel time of 0 means no route. Area 2 is the one way from 1 to 3, so blocking it cuts
    // the row.
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
    aas.RemoveObstacle(first);
    // 0x3 is the walk type 0x2 with the low bit set, which marks the link unusable. The bit stays
    // while the count is above 0.
    EXPECT_EQ(into2->travelType, 0x3);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
    // Not `second`: removing handle 0 moved the other obstacle down from 1 to 0.
    aas.RemoveObstacle(0);
    EXPECT_EQ(into2->travelType, 0x2);
    EXPECT_EQ(into2->disableCount, 0);
    EXPECT_GT(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
}

TEST_F(AASQueries, RemovingAnObstacleRenumbersTheLaterOnes) {
    zkAASLocal& aas = Load(Row(3));
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(aas.AddObstacle(InCell(i)), i);
    }
    aas.RemoveObstacle(0);
    EXPECT_EQ(aas.NumObstacles(), 2);
    // The obstacles in cells 1 and 2 now have handles 0 and 1. The link into area 1 is free again
    // because the obstacle that left was the one in cell 0.
    EXPECT_EQ(Link(File(), 2, 1)->disableCount, 0);
    aas.RemoveObstacle(2);  // no such handle any more
    EXPECT_EQ(aas.NumObstacles(), 2);
    aas.RemoveObstacle(1);  // formerly 2: the obstacle in cell 2 (area 3)
    EXPECT_EQ(Link(File(), 2, 3)->disableCount, 0);
    // The obstacle in cell 1 has kept its hold on area 2 through both removals, which shows that
    // renumbering did not release the wrong one.
    EXPECT_EQ(Link(File(), 1, 2)->disableCount, 1);
    aas.RemoveAllObstacles();
    EXPECT_EQ(aas.NumObstacles(), 0);
    EXPECT_EQ(Link(File(), 1, 2)->travelType, 0x2);
}

TEST_F(AASQueries, ReachabilitiesUnusableForAnotherReasonAreLeftAlone) {
    zkAASWriter writer = Row(2);
    writer.AddArea(zkVec3(128, 0, 0), zkVec3(192, 64, 128));
    // Written into the file with the low bit already set and without an obstacle. It is the only
    // link between areas 2 and 3, since Row did not join the added cell.
    writer.AddReach(2, 3, 10, 0x3);
    zkAASLocal& aas = Load(writer);
    const aasReachLink_t* off = Link(File(), 2, 3);
    const int handle = aas.AddObstacle(InCell(2));
    // The obstacle must not count itself on a link that was unusable before it. Otherwise its
    // removal would bring the count back to 0 and clear a bit it never set.
    EXPECT_EQ(off->disableCount, 0);
    aas.RemoveObstacle(handle);
    EXPECT_EQ(off->travelType, 0x3);
    EXPECT_EQ(off->disableCount, 0);
}

TEST_F(AASQueries, SwitchingAreasOffDropsCachesOnlyWhenTheirStateChanges) {
    zkAASLocal& aas = Load(Row(3, AAS_AREACONTENTS_OBSTACLE));
    const zkVec3 origin(32, 32, 0);
    // Fills one area cache, so that the counts below can tell a kept cache from a dropped one.
    ASSERT_GT(aas.TravelTimeToGoalArea(1, origin, 3, AAS_TRAVEL_WALKER), 0);
    // No area of the row has these contents, so nothing matches: the answer is false and the cache
    // stays.
    EXPECT_FALSE(aas.SetAreasInBounds(InCell(1), AAS_AREACONTENTS_CLUSTERPORTAL, true));
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    EXPECT_TRUE(aas.SetAreasInBounds(InCell(1), AAS_AREACONTENTS_OBSTACLE, true));
    EXPECT_EQ(aas.AreaTravelFlags(2) & AAS_TFL_INVALID, AAS_TFL_INVALID);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 0);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, origin, 3, AAS_TRAVEL_WALKER), 0);
    // The failed search leaves a cache behind as well, so the next check again has one to keep or
    // lose.
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    // The answer is true because an area matched, although it was off already. With its state
    // unchanged the caches stay valid and are kept.
    EXPECT_TRUE(aas.SetAreasInBounds(InCell(1), AAS_AREACONTENTS_OBSTACLE, true));
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    EXPECT_TRUE(aas.SetAreasInBounds(InCell(1), AAS_AREACONTENTS_OBSTACLE, false));
    EXPECT_GT(aas.TravelTimeToGoalArea(1, origin, 3, AAS_TRAVEL_WALKER), 0);
}

// A 2 x 2 block of cells joined both ways: its outline is 8 edges.
TEST_F(AASQueries, WallEdgesSkipCrossedEdgesAndSortIntoOneClosedChain) {
    zkAASLocal& aas = Load(zkAASWriter::Grid(2, 2));
    const zkBounds everywhere(zkVec3(-1000, -1000, -1000), zkVec3(1000, 1000, 1000));
    int edges[64];
    const int count = aas.CollectWallEdges(1, everywhere, AAS_TFL_WALK, edges, 64);
    // Four cells have 16 sides. The 4 shared edges account for 8 of them and can be crossed by
    // walking, which leaves 8 on the outline.
    ASSERT_EQ(count, 8);
    for (int i = 0; i < count; i++) {
        zkVec3 a;
        zkVec3 b;
        aas.EdgeEndpoints(edges[i], a, b);
        const bool outline = (a.x == b.x && (a.x == 0 || a.x == 128)) || (a.y == b.y && (a.y == 0 || a.y == 128));
        EXPECT_TRUE(outline) << edges[i];
    }
    // Scrambles the order, so that a chain found afterwards is the work of the sort and not of the
    // order of collection.
    std::reverse(edges, edges + count);
    std::swap(edges[1], edges[5]);
    aas.SortWallEdges(edges, count);
    std::set<int> seen;
    for (int i = 0; i < count; i++) {
        int current[2];
        int next[2];
        aas.EdgeVertexNums(edges[i], current);
        aas.EdgeVertexNums(edges[(i + 1) % count], next);
        // Each edge has to end at the vertex where the next begins. The index wraps, so edge 7 is
        // compared with edge 0 and the chain is closed.
        EXPECT_EQ(current[1], next[0]) << i;
        seen.insert(edges[i]);
    }
    // The chain check alone would also pass if the sort had repeated some edges and lost others;
    // eight different numbers rule that out.
    EXPECT_EQ(seen.size(), 8u);
    // The caller's maximum stops the collection.
    EXPECT_EQ(aas.CollectWallEdges(1, everywhere, AAS_TFL_WALK, edges, 3), 3);
    // With no usable reachability only the first area is walked, and its shared edges count as walls.
    EXPECT_EQ(aas.CollectWallEdges(1, everywhere, AAS_TFL_FLY, edges, 64), 4);
}

// The search keeps its per-area marks from one call to the next: every
// answer must still be the one a freshly loaded file gives, whatever was
// asked before and whichever file of the same size was loaded in between.
TEST_F(AASQueries, WallEdgeSearchesAnswerAlikeWhateverWasSearchedBefore) {
    struct search_t {
        int areaNum;
        zkBounds bounds;
        int travelFlags;
    };
    const zkBounds everywhere(zkVec3(-1000, -1000, -1000), zkVec3(1000, 1000, 1000));
    const zkBounds corner(zkVec3(1, 1, -8), zkVec3(127, 127, 64));
    const search_t searches[] = {{1, everywhere, AAS_TFL_WALK}, {5, corner, AAS_TFL_WALK},
                                 {9, everywhere, AAS_TFL_WALK}, {1, corner, AAS_TFL_FLY},
                                 {5, everywhere, AAS_TFL_WALK}, {1, corner, AAS_TFL_WALK}};
    std::vector<std::vector<int>> fresh;
    for (const search_t& search : searches) {
        // A fresh load before each search, so these answers cannot depend on marks left by an
        // earlier one. They are what the reused instance is measured against.
        zkAASLocal& aas = Load(zkAASWriter::Grid(3, 3));
        int edges[64];
        // The call fills the array while the arguments are evaluated, before the vector copies the
        // range. Both arguments are mere addresses, so their order does not matter.
        fresh.emplace_back(edges, edges + aas.CollectWallEdges(search.areaNum, search.bounds, search.travelFlags,
                                                               edges, 64));
    }
    EXPECT_EQ(fresh[0].size(), 12u);
    EXPECT_EQ(fresh[1].size(), 4u);
    EXPECT_EQ(fresh[5].size(), 4u);

    // Loaded once here. The six searches of a round run on the same instance and differ in start
    // area, bounds and travel flags, so stale marks would change an answer.
    zkAASLocal& aas = Load(zkAASWriter::Grid(3, 3));
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; i < std::size(searches); i++) {
            const search_t& search = searches[i];
            int edges[64];
            const int count = aas.CollectWallEdges(search.areaNum, search.bounds, search.travelFlags, edges, 64);
            EXPECT_EQ(std::vector<int>(edges, edges + count), fresh[i]) << "round " << round << ", search " << i;
        }
        // Another file of nine areas, its cells in one row: the marks of the grid's areas must not carry over.
        TestHost().fileSystem.AddFile("maps/row.aas48", zkAASWriter::Grid(9, 1).Text(0));
        // Init on the instance already in use, without making a new one: this is the path on which
        // old marks could survive, as the number of areas is the same.
        ASSERT_TRUE(aas.Init("maps/row.aas48", 0));
        int edges[64];
        // Nine cells in a row have 9 edges on each long side and one at each end: 2 * 9 + 2 = 20.
        EXPECT_EQ(aas.CollectWallEdges(1, everywhere, AAS_TFL_WALK, edges, 64), 20);
        // Back to the grid, so the second round searches the first file again after another one
        // was loaded in between.
        ASSERT_TRUE(aas.Init("maps/test.aas48", 0));
    }
}

// Accepts a fixed set of area numbers and nothing else. Any accepted area that a search passes
// over was therefore refused by FindNearestGoal itself.
class AcceptAreas : public zkAASCallback {
public:
    explicit AcceptAreas(std::set<int> areas) : areas(std::move(areas)) {}
    bool IsGoalArea(const zkAAS*, int areaNum) override { return areas.count(areaNum) != 0; }

private:
    std::set<int> areas;
};

TEST_F(AASQueries, TheGoalSearchFindsTheNearestAcceptedAreaButNeverALedgeOrAPathThroughAnObstacle) {
    // 0x44 is the plain 0x40 with the ledge bit 0x4, which makes area 3, in the middle of the row,
    // the ledge.
    zkAASLocal& aas = Load(Row(5, 0, {0x40, 0x40, 0x44, 0x40, 0x40}));
    const zkVec3 origin(32, 32, 0);
    const zkVec3 target(32, 32, 0);
    aasGoalResult_t goal;
    AcceptAreas nearOrFar({2, 5});
    ASSERT_TRUE(aas.FindNearestGoal(goal, 1, origin, target, AAS_TRAVEL_WALKER, nullptr, 0, nearOrFar));
    EXPECT_EQ(goal.areaNum, 2);
    EXPECT_EQ(goal.origin, aas.AreaCenter(2));
    AcceptAreas start({1});
    ASSERT_TRUE(aas.FindNearestGoal(goal, 1, origin, target, AAS_TRAVEL_WALKER, nullptr, 0, start));
    EXPECT_EQ(goal.areaNum, 1);
    // When the start area itself is accepted, the goal is the caller's origin and not the area's
    // centre, so a searcher already there need not move.
    EXPECT_EQ(goal.origin, origin);
    AcceptAreas ledgeOrFar({3, 5});
    ASSERT_TRUE(aas.FindNearestGoal(goal, 1, origin, target, AAS_TRAVEL_WALKER, nullptr, 0, ledgeOrFar));
    // Area 3 is accepted by the callback and nearer, but is refused as a goal. The search still
    // goes on through it, as the row has no other way to area 5.
    EXPECT_EQ(goal.areaNum, 5);
    aasObstacleShape_t shape;
    shape.absBounds = InCell(3);
    // The box stands in area 4, the last cell before area 5, so the path to the one goal left is
    // blocked and the search fails.
    ASSERT_FALSE(aas.FindNearestGoal(goal, 1, origin, target, AAS_TRAVEL_WALKER, &shape, 1, ledgeOrFar));
    // The search writes the expanded bounds into the caller's shape. The box of x 220 to 228 grows
    // by 16 on each horizontal side, to 204 and 244; downwards it grows by 72, while its top stays
    // at 8.
    EXPECT_EQ(shape.expAASBounds.min, zkVec3(220 - 16, 28 - 16, -72));
    EXPECT_EQ(shape.expAASBounds.max, zkVec3(228 + 16, 36 + 16, 8));
}

TEST_F(AASQueries, TheGoalSearchCountsStepsTowardsTheTargetAsDearer) {
    // From the middle of a row of five, the two neighbours are equally near; the one on the target's side
    // brings the searcher closer to it and loses, whichever side that is.
    zkAASLocal& aas = Load(Row(5));
    // x = 160 is the middle of area 3, which spans 128 to 192, so distance alone cannot decide
    // between areas 2 and 4.
    const zkVec3 origin(160, 32, 0);
    struct Case {
        float targetX;
        int expected;
    };
    for (const Case& c : {Case{1000.0f, 2}, Case{-1000.0f, 4}}) {
        AcceptAreas neighbours({2, 4});
        aasGoalResult_t goal;
        ASSERT_TRUE(aas.FindNearestGoal(goal, 3, origin, zkVec3(c.targetX, 32, 0), AAS_TRAVEL_WALKER, nullptr, 0,
                                        neighbours))
            << c.targetX;
        EXPECT_EQ(goal.areaNum, c.expected) << c.targetX;
    }
}

TEST_F(AASQueries, WithoutAFileEveryQueryIsNeutral) {
    zkAASLocal aas;
    EXPECT_EQ(aas.GetSettings(), nullptr);
    EXPECT_EQ(aas.AreaAtPoint(zkVec3(1, 2, 3)), 0);
    EXPECT_EQ(aas.ReachableAreaNearPoint(zkVec3(1, 2, 3), zkBounds(), 0xC0, 1), 0);
    EXPECT_EQ(aas.AreaCenter(3), zkVec3(0, 0, 0));
    EXPECT_EQ(aas.AreaFlags(3), 0);
    EXPECT_EQ(aas.GetPlane(3), zkPlane(0, 0, 0, 0));
    aasTraceResult_t trace = {};
    // Set to a value other than the expected one, so the 0 has to come from Trace. The vertex
    // numbers below are preset to 5 for the same reason.
    trace.fraction = 0.5f;
    EXPECT_TRUE(aas.Trace(trace, zkVec3(0, 0, 0), zkVec3(1, 1, 1)));
    EXPECT_EQ(trace.fraction, 0.0f);
    int verts[2] = {5, 5};
    aas.EdgeVertexNums(-3, verts);
    EXPECT_EQ(verts[0] + verts[1], 0);
    // -1 and not 0, since 0 is the handle of the first obstacle.
    EXPECT_EQ(aas.AddObstacle(InCell(0)), -1);
    EXPECT_FALSE(aas.SetAreasInBounds(InCell(0), 0xFF, true));
    int edges[4];
    EXPECT_EQ(aas.CollectWallEdges(1, InCell(0), 2, edges, 4), 0);
    AcceptAreas any({1, 2});
    aasGoalResult_t goal;
    EXPECT_FALSE(aas.FindNearestGoal(goal, 2, zkVec3(1, 2, 3), zkVec3(0, 0, 0), AAS_TRAVEL_WALKER, nullptr, 0, any));
    // A failed search still fills the goal, with the start area and origin it was given.
    EXPECT_EQ(goal.areaNum, 2);
    EXPECT_EQ(goal.origin, zkVec3(1, 2, 3));
}

TEST_F(AASQueries, PassThroughQueriesAnswerFromTheFile) {
    zkAASLocal& aas = Load(Row(3));
    // x = 100 lies in area 2, which spans 64 to 128. The same point below the floor belongs to no
    // area, and that is answered with 0.
    EXPECT_EQ(aas.AreaAtPoint(zkVec3(100, 32, 10)), 2);
    EXPECT_EQ(aas.AreaAtPoint(zkVec3(100, 32, -10)), 0);
    EXPECT_EQ(aas.ReachableAreaNearPoint(zkVec3(160, 32, 20), aas.GetSettings()->boundingBoxes[0], 0xC0, 1), 3);
    // Five units under the floor of area 2: the push lifts the point to z = 0 and leaves x and y
    // alone.
    zkVec3 point(100, 32, -5);
    aas.PushPointIntoArea(2, point);
    EXPECT_EQ(point, zkVec3(100, 32, 0));
    EXPECT_EQ(aas.AreaFlags(2), 0x40);
    EXPECT_NEAR(aas.AreaCenter(2).x, 96.0f, 0.001f);
}

TEST_F(AASQueries, AreaNumbersOutsideTheFileAnswerLikeNoFile) {
    zkAASLocal& aas = Load(Row(2, 0x8, {zkAASWriter::WALK_AREA | AAS_AREA_LEDGE, zkAASWriter::WALK_AREA}));
    // The valid areas are asked first and give answers other than 0, so the zeros further down are
    // refusals and not the sign of a file without data.
    EXPECT_EQ(aas.AreaFlags(1), zkAASWriter::WALK_AREA | AAS_AREA_LEDGE);
    EXPECT_NE(aas.AreaTravelFlags(1), 0);
    EXPECT_EQ(aas.AreaCenter(2), File().areas[2].center);
    const zkBounds everywhere(zkVec3(-1000, -1000, -1000), zkVec3(1000, 1000, 1000));
    int edges[16];
    ASSERT_GT(aas.CollectWallEdges(1, everywhere, AAS_TFL_WALK, edges, 16), 0);
    AcceptAreas any({1, 2});
    aasGoalResult_t goal;
    // Two areas make 1 and 2 the valid numbers. -1 and 3 lie close outside the range and the other
    // two far outside, on both sides.
    for (int areaNum : {-1, -100000, 3, 100000}) {
        EXPECT_EQ(aas.AreaFlags(areaNum), 0) << areaNum;
        EXPECT_EQ(aas.AreaTravelFlags(areaNum), 0) << areaNum;
        EXPECT_EQ(aas.AreaCenter(areaNum), zkVec3(0, 0, 0)) << areaNum;
        EXPECT_EQ(aas.CollectWallEdges(areaNum, everywhere, AAS_TFL_WALK, edges, 16), 0) << areaNum;
        EXPECT_FALSE(aas.FindNearestGoal(goal, areaNum, zkVec3(1, 2, 3), zkVec3(32, 32, 0), AAS_TRAVEL_WALKER, nullptr,
                                         0, any))
            << areaNum;
        // The goal repeats even a number that is no area, so after a failed search its area number
        // must not be used as an index.
        EXPECT_EQ(goal.areaNum, areaNum);
        EXPECT_EQ(goal.origin, zkVec3(1, 2, 3));
    }
}

TEST_F(AASQueries, AreaNumbersReadBackFromASaveAreCheckedAgainstTheFile) {
    zkAASLocal& aas = Load(Row(3));
    // 0 stands for no area and is accepted; 3 is the last area of the row and 4 the first number
    // past it.
    for (int areaNum : {0, 1, 3}) {
        EXPECT_TRUE(IsAreaOrNone(aas, areaNum)) << areaNum;
    }
    for (int areaNum : {-1, 4, 100000}) {
        EXPECT_FALSE(IsAreaOrNone(aas, areaNum)) << areaNum;
    }
    zkAASLocal empty;
    EXPECT_TRUE(IsAreaOrNone(empty, 0));
    // Without a file there are no areas, which leaves 0 as the one number that passes.
    EXPECT_FALSE(IsAreaOrNone(empty, 1));
}

// The row's file with its tree replaced by one long chain of nodes on the plane x = 64 between the two cells:
// the next node behind each one, area 1 in front, and area 2 behind the last.
std::string ChainedRowText(int numNodes) {
    std::string text = Row(2, 0x8).Text(0);
    // The chain's nodes name their plane by number, here 2. The check makes sure that number 2 is
    // still the plane x = 64 in the text the writer produces.
    const std::string plane = " 2 ( 1 0 0 64 )";
    EXPECT_NE(text.find(plane), std::string::npos) << text;
    std::string nodes = "nodes " + std::to_string(numNodes) + " {\n 0 ( 0 0 0 )\n";
    // Negative children are areas and positive ones are nodes. With numNodes = 4 the lines are 1 (
    // 2 -1 2 ), 2 ( 2 -1 3 ) and, from the line after the loop, 3 ( 2 -1 -2 ), where the chain
    // ends in area 2. Node 0 is a filler and no part of the chain.
    for (int i = 1; i < numNodes - 1; i++) {
        nodes += " " + std::to_string(i) + " ( 2 -1 " + std::to_string(i + 1) + " )\n";
    }
    nodes += " " + std::to_string(numNodes - 1) + " ( 2 -1 -2 )\n}\n";
    // Swaps the whole nodes section for the new one. This relies on the portals section coming
    // right after it; anything in between would be lost.
    const size_t from = text.find("nodes ");
    const size_t to = text.find("portals ");
    text.replace(from, to - from, nodes);
    return text;
}

TEST_F(AASQueries, ObstaclesAndSwitchedAreasWalkATreeThatIsOneLongChain) {
    // Deep enough that a walk taking a call per level would need about 200000 nested calls, so the
    // walk must not use the call stack for its depth.
    constexpr int NODES = 200000;
    TestHost().fileSystem.AddFile("maps/chain.aas48", ChainedRowText(NODES));
    // Replaces the fixture's instance by hand, since Load takes a writer and this file exists only
    // as text.
    aas = std::make_unique<zkAASLocal>();
    ASSERT_TRUE(aas->Init("maps/chain.aas48", 0));
    // Across x = 64, so every node of the chain is crossed.
    const zkBounds across(zkVec3(60, 28, 0), zkVec3(68, 36, 8));
    EXPECT_TRUE(aas->SetAreasInBounds(across, 0x8, true));
    EXPECT_NE(aas->AreaTravelFlags(1) & AAS_TFL_INVALID, 0);
    EXPECT_NE(aas->AreaTravelFlags(2) & AAS_TFL_INVALID, 0);
    // Switched on again before the obstacle is added, so that the missing route below is the
    // obstacle's doing alone.
    EXPECT_TRUE(aas->SetAreasInBounds(across, 0x8, false));
    EXPECT_EQ(aas->AddObstacle(across), 0);
    EXPECT_EQ(Link(File(), 1, 2)->disableCount, 1);
    // Area 1 is a child of all 199999 nodes in the chain, yet one obstacle may count once on a
    // link. A larger count would not return to 0 when the obstacle is removed.
    EXPECT_EQ(Link(File(), 2, 1)->disableCount, 1);
    EXPECT_EQ(aas->TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
    aas->RemoveAllObstacles();
    EXPECT_GT(aas->TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
}

}  // namespace
