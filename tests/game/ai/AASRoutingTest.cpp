// Routing between areas: times against a Dijkstra oracle, the choice
// between same-cluster and portal routes, the cache pool and its limits.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/ai/RouteOracle.h"

namespace {

// Builds small maps in memory with zkAASWriter, loads them, mostly through the fixture, and
// compares the router's times and first steps with an oracle or with sums worked out by hand.
// Those sums share one pattern: the walk inside the start area, the link times, the crossing of
// each area between, and 1 for the goal. Distance becomes time at a third of its length, rounded
// down and at least 1, so a cell of this side costs 21 to cross and 10 from its middle to a side.
// Later tests edit the map text before loading it, to reach states the writer does not produce by
// itself.
constexpr float CELL = 64.0f;

// The middle of the area's floor: x and y are averaged, z stays at the bottom. The const_cast is
// there because Area() is not const; nothing is changed through it.
zkVec3 Centre(const zkAASWriter& writer, int area) {
    const aasWriterArea_t& a = const_cast<zkAASWriter&>(writer).Area(area);
    return zkVec3((a.min.x + a.max.x) * 0.5f, (a.min.y + a.max.y) * 0.5f, a.min.z);
}

// Reachabilities from centre to centre: every in-area time is the minimum of 1.
void JoinCentres(zkAASWriter& writer, int a, int b, int time) {
    writer.AddReachAt(a, b, Centre(writer, a), Centre(writer, b), time, 2);
}

// A W x H grid (cells absent where `present` says so) with random travel times between 4-neighbours.
zkAASWriter CentreGrid(int width, int height, unsigned seed, int portalColumn = -1,
                       const std::vector<int>& doorRows = {}) {
    zkAASWriter writer;
    // 0 marks an absent cell, which works because real areas are numbered from 1.
    std::vector<int> number(width * height, 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const zkVec3 min(x * CELL, y * CELL, 0.0f);
            const zkVec3 max((x + 1) * CELL, (y + 1) * CELL, 128.0f);
            if (x == portalColumn) {
                if (std::find(doorRows.begin(), doorRows.end(), y) != doorRows.end()) {
                    number[x + y * width] = writer.AddPortalArea(min, max, 1, 2);
                }
                // Also taken for rows without a door: their number stays 0, so the linking pass
                // leaves a wall there.
                continue;
            }
            // The test for portalColumn >= 0 is needed: with the default of -1, x > portalColumn
            // holds for every cell and the whole grid would land in cluster 2.
            number[x + y * width] = writer.AddArea(min, max, zkAASWriter::WALK_AREA, 0,
                                                   portalColumn >= 0 && x > portalColumn ? 2 : 1);
        }
    }
    // The standard fixes the engine's output but not the distribution's, so the same seed may give
    // other times with another standard library. That does no harm here, since the expected times
    // are computed from the loaded file and not recorded.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> time(1, 40);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const int a = number[x + y * width];
            const int right = x + 1 < width ? number[x + 1 + y * width] : 0;
            const int up = y + 1 < height ? number[x + (y + 1) * width] : 0;
            // Looking right and up visits each neighbouring pair once; the two links below then
            // cover both directions.
            for (int b : {right, up}) {
                if (a != 0 && b != 0) {
                    // The two directions draw separate times, so a route and its reverse usually
                    // differ in cost, and mixing up the direction of a link shows in the results.
                    JoinCentres(writer, a, b, time(random));
                    JoinCentres(writer, b, a, time(random));
                }
            }
        }
    }
    return writer;
}

using AASRouting = NavigationTest;

// Every pair: the time is the oracle's, and the reachability returned starts a route of that time.
void ExpectOracleTimes(zkAASLocal& aas, const zkAASWriter& writer, bool skipPortalGoals) {
    const zkAASFile& file = *aas.GetFile();
    for (int a = 1; a <= writer.NumAreas(); a++) {
        for (int b = 1; b <= writer.NumAreas(); b++) {
            // A negative cluster marks a portal. A portal goal is answered as part of the start's
            // cluster, which need not be the shortest way over the whole map, so the test with two
            // clusters leaves such goals out.
            if (a == b || (skipPortalGoals && file.areas[b].cluster < 0)) {
                continue;
            }
            int time = 0;
            const aasReachLink_t* reach = nullptr;
            const bool routed = aas.RouteToGoalArea(a, Centre(writer, a), b, AAS_TRAVEL_WALKER, time, &reach);
            const int expected = OracleRouteTime(file, a, Centre(writer, a), b);
            // 0 can stand for "no route" because start and goal differ here, and a route between
            // two areas costs at least 1.
            ASSERT_EQ(routed, expected != 0) << a << " -> " << b;
            if (!routed) {
                continue;
            }
            ASSERT_EQ(time, expected) << a << " -> " << b;
            ASSERT_NE(reach, nullptr);
            EXPECT_EQ(reach->fromAreaNum, a);
            // Asks the oracle again with the first step fixed. Several first steps can be equally
            // short, so comparing the step itself would reject valid answers; this accepts any
            // that still leads to the best time.
            EXPECT_EQ(OracleRouteTime(file, a, Centre(writer, a), b, reach), expected) << a << " -> " << b;
        }
    }
}

TEST_F(AASRouting, TimesEqualTheOracleOnGridsOfOneCluster) {
    for (unsigned seed : {1u, 7u}) {
        const zkAASWriter writer = CentreGrid(7, 6, seed);
        ExpectOracleTimes(Load(writer), writer, false);
    }
}

// The doors sit in rows 1 and 4, so the two portals are not neighbours and no link runs from
// portal to portal. The third portal in the file is the unused number 0.
TEST_F(AASRouting, TimesEqualTheOracleAcrossTwoClustersJoinedByPortalDoors) {
    const zkAASWriter writer = CentreGrid(9, 6, 3, 4, {1, 4});
    zkAASLocal& aas = Load(writer);
    ASSERT_EQ(File().portals.Num(), 3);
    ExpectOracleTimes(aas, writer, true);
}

TEST_F(AASRouting, InAreaTimesFollowTheDistanceBetweenEntryAndExit) {
    // Five 64-unit cells in a row, reachabilities at the middle of each shared side, 10 each:
    // 32 units to the first side (10), three crossings of 64 units (21 each), 4 x 10, and the goal's 1.
    zkAASWriter writer;
    for (int i = 0; i < 5; i++) {
        writer.AddArea(zkVec3(i * CELL, 0, 0), zkVec3((i + 1) * CELL, CELL, 128));
    }
    for (int i = 1; i < 5; i++) {
        writer.Connect(i, i + 1, 10);
    }
    zkAASLocal& aas = Load(writer);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 5, AAS_TRAVEL_WALKER), 10 + 40 + 63 + 1);
    EXPECT_EQ(aas.TravelTimeToGoalArea(5, zkVec3(288, 32, 0), 1, AAS_TRAVEL_WALKER), 10 + 40 + 63 + 1);
    EXPECT_EQ(aas.TravelTimeToGoalArea(3, zkVec3(160, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
    int time = -1;
    // Starts as a real link, and time as -1, so the checks below prove that the call overwrites
    // both.
    const aasReachLink_t* reach = &File().areas[1].reach[0];
    EXPECT_TRUE(aas.RouteToGoalArea(3, zkVec3(160, 32, 0), 3, AAS_TRAVEL_WALKER, time, &reach));
    EXPECT_EQ(time, 0);
    EXPECT_EQ(reach, nullptr);
}

TEST_F(AASRouting, CrossingAWaterAreaTakesTwiceTheTimeOfCrossingDryGround) {
    // The row of five again, the middle cell under water: plain walkers never enter it, and for those that
    // may its 64 units cost 42 instead of 21.
    zkAASWriter writer;
    for (int i = 0; i < 5; i++) {
        // i == 2 is area 3, as areas are numbered from 1.
        writer.AddArea(zkVec3(i * CELL, 0, 0), zkVec3((i + 1) * CELL, CELL, 128), zkAASWriter::WALK_AREA,
                       i == 2 ? AAS_AREACONTENTS_WATER : 0);
    }
    for (int i = 1; i < 5; i++) {
        writer.Connect(i, i + 1, 10);
    }
    zkAASLocal& aas = Load(writer);
    ASSERT_NE(File().areas[3].travelFlags & AAS_TFL_WATER_AREA, 0);
    // The two points are the middles of the cell's left and right sides, 64 units apart: 21
    // doubled for water, against 21 for the dry cell next to it.
    EXPECT_EQ(aas.TimeThroughArea(3, zkVec3(128, 32, 0), zkVec3(192, 32, 0)), 42);
    EXPECT_EQ(aas.TimeThroughArea(2, zkVec3(64, 32, 0), zkVec3(128, 32, 0)), 21);
    // The water cell cuts the row in two, so without its flag there is no way round and the answer
    // is 0.
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 5, AAS_TRAVEL_WALKER), 0);
    // The same row takes 114 when dry; the water adds 21, giving 135.
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 5, AAS_TRAVEL_WALKER | AAS_TFL_WATER_AREA),
              10 + 40 + 21 + 42 + 21 + 1);
}

// Cluster 1: S, W, G along y = 0; portals P1 and P2 above S and G lead into cluster 2's X between them.
struct portalDetour_t {
    zkAASWriter writer;
    int S, W, G, P1, X, P2;
    // walkTime sets the price of the way through W alone; the links of the detour stay at 1.
    // Raising it moves the balance from the same-cluster route to the portals.
    explicit portalDetour_t(int walkTime) {
        S = writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
        W = writer.AddArea(zkVec3(64, 0, 0), zkVec3(128, 64, 128));
        G = writer.AddArea(zkVec3(128, 0, 0), zkVec3(192, 64, 128));
        P1 = writer.AddPortalArea(zkVec3(0, 64, 0), zkVec3(64, 128, 128), 1, 2);
        X = writer.AddArea(zkVec3(64, 64, 0), zkVec3(128, 128, 128), zkAASWriter::WALK_AREA, 0, 2);
        P2 = writer.AddPortalArea(zkVec3(128, 64, 0), zkVec3(192, 128, 128), 1, 2);
        JoinCentres(writer, S, W, walkTime);
        JoinCentres(writer, W, G, walkTime);
        JoinCentres(writer, S, P1, 1);
        JoinCentres(writer, P1, X, 1);
        JoinCentres(writer, X, P2, 1);
        JoinCentres(writer, P2, G, 1);
    }
};

TEST_F(AASRouting, TiesKeepTheSameClusterAnswerAndOnlyAStrictlyCheaperPortalRouteWins) {
    // The three cases lie around the tie. A walk of 3 gives 1 + 6 + 1 + 1 = 9 and wins by itself;
    // 4 gives 11, equal to the portal route, and W is kept; 5 would give 13, so the portal route's
    // 11 wins.
    struct Case {
        int walkTime;
        bool throughPortal;
        int time;
    };
    // Same cluster: 1 + 2 x walk + 1 + the start's 1; through the portals: 2 + 8 + 1.
    for (const Case& c : {Case{3, false, 9}, Case{4, false, 11}, Case{5, true, 11}}) {
        portalDetour_t fixture(c.walkTime);
        zkAASLocal& aas = Load(fixture.writer);
        int time = 0;
        const aasReachLink_t* reach = nullptr;
        ASSERT_TRUE(aas.RouteToGoalArea(fixture.S, Centre(fixture.writer, fixture.S), fixture.G, AAS_TRAVEL_WALKER,
                                        time, &reach));
        // For a walk of 4 the time is 11 by either route, so the first step is what tells them
        // apart.
        EXPECT_EQ(reach->toAreaNum, c.throughPortal ? fixture.P1 : fixture.W) << c.walkTime;
        EXPECT_EQ(time, c.time) << c.walkTime;
    }
}

TEST_F(AASRouting, PortalRoutesSteppingBackIntoTheStartClusterOrAnotherPortalAreSkipped) {
    // A long start area: the same-cluster answer pays the walk to the portal; the portal formula would not.
    for (bool intoPortal : {false, true}) {
        zkAASWriter writer;
        // 640 units long, so that leaving out the walk to the portal would change the time by far
        // more than the links cost.
        const int S = writer.AddArea(zkVec3(0, 0, 0), zkVec3(640, 64, 128));
        const int P = writer.AddPortalArea(zkVec3(640, 0, 0), zkVec3(704, 64, 128), 1, 2);
        // Either kind of area borders cluster 1, so G can be reached without leaving the start's
        // cluster, and the same-cluster answer exists in both cases.
        const int next = intoPortal ? writer.AddPortalArea(zkVec3(704, 0, 0), zkVec3(768, 64, 128), 1, 2)
                                    : writer.AddArea(zkVec3(704, 0, 0), zkVec3(768, 64, 128));
        const int G = writer.AddArea(zkVec3(768, 0, 0), zkVec3(832, 64, 128));
        // Leaves S at its far end and not at its centre, which makes the walk inside S count: from
        // x = 10 to x = 640.
        writer.AddReachAt(S, P, zkVec3(640, 32, 0), zkVec3(672, 32, 0), 1, 2);
        JoinCentres(writer, P, next, 1);
        JoinCentres(writer, next, G, 1);
        zkAASLocal& aas = Load(writer);
        int time = 0;
        const aasReachLink_t* reach = nullptr;
        ASSERT_TRUE(aas.RouteToGoalArea(S, zkVec3(10, 32, 0), G, AAS_TRAVEL_WALKER, time, &reach)) << intoPortal;
        // This is the one link out of S, so it holds whichever formula was used; the time below is
        // what decides.
        EXPECT_EQ(reach->toAreaNum, P);
        // 630 units to the reachability (210), then 1 + 1 + 1 + 1 + 1 + the goal's 1.
        EXPECT_EQ(time, 210 + 6) << intoPortal;
    }
}

// The order of the queries matters: the second one must fail after a success, so that its outputs
// have old values to clear.
TEST_F(AASRouting, AStartInAPortalUsesTheGoalsPortalCacheAndAGoalPortalCountsAsSameCluster) {
    portalDetour_t fixture(4);
    zkAASLocal& aas = Load(fixture.writer);
    int time = 0;
    const aasReachLink_t* reach = nullptr;
    ASSERT_TRUE(aas.RouteToGoalArea(fixture.P1, Centre(fixture.writer, fixture.P1), fixture.G, AAS_TRAVEL_WALKER,
                                    time, &reach));
    EXPECT_EQ(reach->toAreaNum, fixture.X);
    EXPECT_EQ(time, 8 + 1);
    // Nothing leads from cluster 1 back to S.
    EXPECT_FALSE(aas.RouteToGoalArea(fixture.P2, Centre(fixture.writer, fixture.P2), fixture.S, AAS_TRAVEL_WALKER,
                                     time, &reach));
    // The query before left a link and a time of 9 in these variables; a failed route must reset
    // both, or callers would follow a stale step.
    EXPECT_EQ(reach, nullptr);
    EXPECT_EQ(time, 0);
    // P2 borders cluster 1: the same-cluster flood to it answers (S -> W -> G -> ... is not needed).
    ASSERT_TRUE(aas.RouteToGoalArea(fixture.S, Centre(fixture.writer, fixture.S), fixture.P1, AAS_TRAVEL_WALKER,
                                    time, &reach));
    EXPECT_EQ(reach->toAreaNum, fixture.P1);
    // 1 inside S, 1 for the link and 1 for the goal.
    EXPECT_EQ(time, 3);
}

// Valid numbers here are 1 and 2. The cases cover one below, one above and a negative goal, and
// the exact output shows that one message is printed for each.
TEST_F(AASRouting, OutOfRangeAreasAndNoFile) {
    zkAASLocal& aas = Load(zkAASWriter::Grid(2, 1));
    int time = 5;
    const aasReachLink_t* reach = nullptr;
    struct Case {
        int from, to;
        const char* printed;
    };
    for (const Case& c : {Case{0, 1, "RouteToGoalArea: areaNum 0 out of range\n"},
                          Case{3, 1, "RouteToGoalArea: areaNum 3 out of range\n"},
                          Case{1, -2, "RouteToGoalArea: goalAreaNum -2 out of range\n"}}) {
        TestHost().common.Clear();
        EXPECT_FALSE(aas.RouteToGoalArea(c.from, zkVec3(0, 0, 0), c.to, AAS_TRAVEL_WALKER, time, &reach));
        EXPECT_EQ(TestHost().common.Output(), c.printed);
        EXPECT_EQ(time, 0);
    }
    // An area is its own route: no step, no time, no cache.
    time = 5;
    ASSERT_TRUE(aas.RouteToGoalArea(2, zkVec3(96, 32, 0), 2, AAS_TRAVEL_WALKER, time, &reach));
    EXPECT_EQ(reach, nullptr);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(aas.TravelTimeToGoalArea(2, zkVec3(96, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
    // Neither the failed queries nor the route from an area to itself may have built a cache.
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 0);
    // Never given a file. Queries must answer "no route" and the statistics must stay silent.
    zkAASLocal empty;
    EXPECT_FALSE(empty.RouteToGoalArea(1, zkVec3(0, 0, 0), 2, AAS_TRAVEL_WALKER, time, &reach));
    EXPECT_EQ(empty.TravelTimeToGoalArea(1, zkVec3(0, 0, 0), 2, AAS_TRAVEL_WALKER), 0);
    TestHost().common.Clear();
    empty.PrintStats();
    EXPECT_EQ(TestHost().common.Output(), "");
    aasPathResult_t path;
    // Without a file the path still succeeds and its next point is the goal itself, so a caller is
    // sent straight there and not left without a destination.
    EXPECT_TRUE(empty.WalkPathToGoal(path, 1, zkVec3(1, 2, 3), 2, zkVec3(4, 5, 6), AAS_TRAVEL_WALKER));
    EXPECT_EQ(path.moveGoal, zkVec3(4, 5, 6));
    EXPECT_EQ(path.type, 0);
}

TEST_F(AASRouting, EachTravelFlagSetGetsItsOwnCaches) {
    zkAASLocal& aas = Load(zkAASWriter::Grid(4, 4));
    aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 16, AAS_TRAVEL_WALKER);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_PORTAL), 1);
    // Another start with the same goal and flags adds nothing: a cache belongs to the goal and
    // serves all starts in its cluster.
    aas.TravelTimeToGoalArea(2, zkVec3(96, 32, 0), 16, AAS_TRAVEL_WALKER);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    // Same start and goal as the first query; the flags alone make it build a second pair of
    // caches.
    aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 16, AAS_TRAVEL_FLIER);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 2);
    EXPECT_EQ(aas.NumCaches(CACHETYPE_PORTAL), 2);
    // 80 + 3 bytes per entry: 16 entries per area cache, one per portal cache (the file's unused portal 0).
    ASSERT_EQ(File().portals.Num(), 1);
    // Two area caches of 128 bytes and two portal caches of 83: 422 in all.
    EXPECT_EQ(aas.TotalCacheMemory(), 2 * (80 + 48) + 2 * 83);
}

// 69 goals take 69 x 30163 = 2081247 bytes and fit under 2097152; a 70th passes the limit. The
// loop routes to 79 goals, so the oldest must be dropped on the way.
TEST_F(AASRouting, ThePoolDropsLeastRecentlyUsedCachesAboveTwoMebibytesBeforeEachRoute) {
    // 100 x 100 areas: each goal costs an area cache of 80 + 30000 bytes and a portal cache of 83.
    zkAASLocal& aas = Load(zkAASWriter::Grid(100, 100));
    constexpr int AREA_CACHE = 80 + 3 * 10000;
    constexpr int PER_GOAL = AREA_CACHE + 83;
    const zkVec3 origin(32, 32, 0);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, origin, 2, AAS_TRAVEL_WALKER), 10 + 10 + 1);
    EXPECT_EQ(aas.TotalCacheMemory(), PER_GOAL);
    for (int goal = 3; goal <= 80; goal++) {
        aas.TravelTimeToGoalArea(1, origin, goal, AAS_TRAVEL_WALKER);
        // Done long before the limit is reached, so goal 3 is still cached and this changes its
        // place in the order of use without building anything.
        if (goal == 40) {
            aas.TravelTimeToGoalArea(1, origin, 3, AAS_TRAVEL_WALKER);  // goal 3 becomes recent again
        }
        // Drops happen before a route is answered, so what that route builds may stand above the
        // limit until the next query: hence the allowance of one goal.
        EXPECT_LE(aas.TotalCacheMemory(), AAS_CACHE_MEMORY_LIMIT + PER_GOAL) << goal;
    }
    const int areaCaches = aas.NumCaches(CACHETYPE_AREA);
    EXPECT_EQ(aas.TotalCacheMemory(), areaCaches * AREA_CACHE + aas.NumCaches(CACHETYPE_PORTAL) * 83);
    // The lower bound: the pool gives up what it must to get under the limit and does not empty
    // itself.
    EXPECT_GT(aas.TotalCacheMemory(), AAS_CACHE_MEMORY_LIMIT - PER_GOAL);
    // 79 goals were routed, so fewer area caches than that proves that some were dropped.
    EXPECT_LT(areaCaches, 79);
    TestHost().common.Clear();
    aas.PrintCacheStats();
    const std::string stats = TestHost().common.Output();
    EXPECT_NE(stats.find(FormatTemp("%6d area cache (%d KB)\n", areaCaches, areaCaches * AREA_CACHE / 1024)),
              std::string::npos)
        << stats;
    // 80000 bytes, printed as 78 KB after the division rounds down.
    EXPECT_NE(stats.find(FormatTemp("%6d area cache entries (%d KB)\n", 10000, 10000 * 8 / 1024)), std::string::npos);
    // Goal 3 was used after goals 2 and 4 to 40: they went first, it is still there (routing to it adds
    // nothing after the drops), while goal 4's caches are built again and push the total over the limit.
    aas.TravelTimeToGoalArea(1, origin, 3, AAS_TRAVEL_WALKER);
    EXPECT_LE(aas.TotalCacheMemory(), AAS_CACHE_MEMORY_LIMIT);
    aas.TravelTimeToGoalArea(1, origin, 4, AAS_TRAVEL_WALKER);
    EXPECT_GT(aas.TotalCacheMemory(), AAS_CACHE_MEMORY_LIMIT);
}

// Three links of 40000 add up to 120000, past the 65535 a 16-bit time can hold. Wrapped, that
// would read as 54464 and pass for a real, shorter route; the answer must stop at 0xFFFF instead.
TEST_F(AASRouting, LongRoutesSaturateInsteadOfWrapping) {
    zkAASWriter writer;
    for (int i = 0; i < 4; i++) {
        writer.AddArea(zkVec3(i * CELL, 0, 0), zkVec3((i + 1) * CELL, CELL, 128));
    }
    for (int i = 1; i < 4; i++) {
        writer.AddReach(i, i + 1, 40000);
    }
    zkAASLocal& aas = Load(writer);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 4, AAS_TRAVEL_WALKER), 0xFFFF);
    // A single link still fits, so 40011 comes back exact: long times are not cut off early.
    EXPECT_EQ(aas.TravelTimeToGoalArea(2, zkVec3(96, 32, 0), 3, AAS_TRAVEL_WALKER), 10 + 40000 + 1);
}

TEST_F(AASRouting, MoreThan256ReachabilitiesWarnOnceEachAndTheGoalTableIsNotOverrun) {
    zkAASWriter writer;
    const int a = writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
    const int b = writer.AddArea(zkVec3(64, 0, 0), zkVec3(128, 64, 128));
    for (int i = 0; i < 257; i++) {
        // Times rise from 5 to 261, so the first link is the cheapest and the expected 10 + 5 + 1
        // holds only if it is the one chosen.
        writer.AddReach(a, b, 5 + i);
    }
    for (int i = 0; i < 300; i++) {
        writer.AddReach(b, a, 5);
    }
    TestHost().fileSystem.AddFile("maps/many.aas48", writer.Text(0));
    aas = std::make_unique<zkAASLocal>();
    ASSERT_TRUE(aas->Init("maps/many.aas48", 0));
    // One warning for each link past the 256th: 257 - 256 = 1 from area a and 300 - 256 = 44 from
    // area b. Each link is counted once, though it leaves one area and enters the other.
    EXPECT_EQ(std::count(TestHost().common.warnings.begin(), TestHost().common.warnings.end(),
                         "i >= MAX_REACH_PER_AREA"),
              1 + 44);
    // Area 2 is a goal with 257 incoming reachabilities and area 1 one with 300: the floods read past 256.
    EXPECT_EQ(aas->TravelTimeToGoalArea(a, zkVec3(32, 32, 0), b, AAS_TRAVEL_WALKER), 10 + 5 + 1);
    EXPECT_EQ(aas->TravelTimeToGoalArea(b, zkVec3(96, 32, 0), a, AAS_TRAVEL_WALKER), 10 + 5 + 1);
}

TEST_F(AASRouting, InitKeepsTheSameFileAndReloadsAnotherChecksum) {
    const zkAASWriter writer = zkAASWriter::Grid(2, 2);
    TestHost().fileSystem.AddFile("maps/keep.aas48", writer.Text(77));
    zkAASLocal aas;
    ASSERT_TRUE(aas.Init("maps/keep.aas48", 77));
    const zkAASFile* first = aas.GetFile();
    aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 4, AAS_TRAVEL_WALKER);
    TestHost().common.Clear();
    // The name differs in case and still matches. The message shows the name stored at the first
    // load, not the one passed here.
    EXPECT_TRUE(aas.Init("MAPS/Keep.aas48", 77));
    EXPECT_EQ(TestHost().common.Output(), "Keeping maps/keep.aas48\n");
    EXPECT_EQ(aas.GetFile(), first);
    // Keeping the file keeps the caches too, so the query made before still has its area cache.
    EXPECT_EQ(aas.NumCaches(CACHETYPE_AREA), 1);
    aas.AddObstacle(zkBounds(zkVec3(0, 0, 0), zkVec3(10, 10, 10)));
    EXPECT_TRUE(aas.Init("maps/keep.aas48", 77));
    // Obstacles do not survive, even when the file does.
    EXPECT_EQ(aas.NumObstacles(), 0);
    TestHost().common.developer = true;
    // The file on disk carries checksum 77, so asking for 78 finds the loaded file unfit and the
    // reload fails too. The old file is gone by then: after a failed Init nothing is loaded.
    EXPECT_FALSE(aas.Init("maps/keep.aas48", 78));
    EXPECT_EQ(aas.GetFile(), nullptr);
    EXPECT_NE(TestHost().common.Output().find("Couldn't load AAS file: 'maps/keep.aas48'"), std::string::npos);
    TestHost().common.developer = false;
    // The failure is not lasting; the right checksum loads again into the same object.
    EXPECT_TRUE(aas.Init("maps/keep.aas48", 77));
}

TEST_F(AASRouting, ClusterCountsThatDoNotFitTheAreasFailTheLoad) {
    std::string text = zkAASWriter::Grid(2, 1).Text(0);
    // Finds cluster 1's record by its exact text. The assert below matters: if the writer's format
    // changed, the edit must not silently miss and leave a valid file.
    const size_t at = text.find(" 1 ( 2 2 0 0 )");
    ASSERT_NE(at, std::string::npos) << text;
    // Just the second count grows, to 9000, in a map of two areas.
    text.replace(at, 14, " 1 ( 2 9000 0 0 )");
    TestHost().fileSystem.AddFile("maps/bad.aas48", text);
    zkAASLocal aas;
    EXPECT_FALSE(aas.Init("maps/bad.aas48", 0));
    EXPECT_EQ(aas.GetFile(), nullptr);
    EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
}

TEST_F(AASRouting, PortalNumbersOutsideTheirClustersRouteNowhereInsteadOfReadingPastTheCaches) {
    // The loader checks that a portal's clusters exist, not that its numbers inside them fit: such a portal is
    // never reached, and every route through it fails cleanly.
    portalDetour_t fixture(4);
    std::string text = fixture.writer.Text(0);
    // Matched up to the two cluster numbers, so that the replacement below touches just the
    // portal's numbers inside those clusters.
    const std::string portal1 = FormatTemp(" 1 ( %d 1 2 ", fixture.P1);
    const size_t at = text.find(portal1);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t end = text.find(')', at);
    text.replace(at, end - at, portal1 + "30000 -7 ");
    TestHost().fileSystem.AddFile("maps/odd.aas48", text);
    zkAASLocal aas;
    ASSERT_TRUE(aas.Init("maps/odd.aas48", 0));
    int time = 0;
    const aasReachLink_t* reach = nullptr;
    // The answers are not checked. The loop makes all 36 pairs, with the odd portal as start, as
    // goal and on the way, run through the caches.
    for (int from = 1; from <= fixture.writer.NumAreas(); from++) {
        for (int to = 1; to <= fixture.writer.NumAreas(); to++) {
            aas.RouteToGoalArea(from, Centre(fixture.writer, from), to, AAS_TRAVEL_WALKER, time, &reach);
        }
    }
    // S has a link straight to P1, yet the route fails, because the portal's number has no place
    // in the cluster's cache.
    EXPECT_FALSE(aas.RouteToGoalArea(fixture.S, Centre(fixture.writer, fixture.S), fixture.P1, AAS_TRAVEL_WALKER,
                                     time, &reach));
    ASSERT_TRUE(aas.RouteToGoalArea(fixture.S, Centre(fixture.writer, fixture.S), fixture.G, AAS_TRAVEL_WALKER, time,
                                    &reach));
    // The way through W uses no portal, so the bad record does not spoil it.
    EXPECT_EQ(reach->toAreaNum, fixture.W);
}

TEST_F(AASRouting, ReleasingTheFileWithObstaclesInPlaceFreesThemFirst) {
    for (bool destroy : {false, true}) {
        zkAASLocal& aas = Load(zkAASWriter::Grid(3, 1));
        // Shows that the route exists first, so the 0 after the obstacle is the obstacle's doing.
        EXPECT_GT(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
        // The box lies around (64, 32), the middle of the side shared by areas 1 and 2, and so
        // blocks the one way along the row.
        aas.AddObstacle(zkBounds(zkVec3(60, 28, 0), zkVec3(68, 36, 8)));
        ASSERT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
        if (destroy) {
            // The local reference hides the fixture's member, hence this->. After the reset that
            // reference refers to a destroyed object, so the loop must go on without touching it.
            this->aas.reset();
            continue;
        }
        aas.ReleaseFile();
        EXPECT_EQ(aas.GetFile(), nullptr);
        EXPECT_EQ(aas.NumObstacles(), 0);
        EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 3, AAS_TRAVEL_WALKER), 0);
    }
}

TEST_F(AASRouting, AFileWithoutClustersLoadsAndRoutesNowhere) {
    // Every area in cluster 0, no portal and no cluster records: the loader accepts it, and nothing can be routed.
    std::string text = zkAASWriter::Grid(2, 1).Text(0);
    // Both records are matched in full, and offset 14 is the fifth number after the bracket; it is
    // a single digit, so one character is swapped.
    for (const char* area : {" 1 ( 64 0 0 1 1 0 0 0 )", " 2 ( 64 0 1 1 1 1 0 0 )"}) {
        const size_t at = text.find(area);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at + 14, 1, "0");
    }
    const size_t portals = text.find("portals ");
    ASSERT_NE(portals, std::string::npos);
    // Replaces everything to the end of the text, which works because portals, portal index and
    // clusters are its last sections.
    text.replace(portals, std::string::npos, "portals 0 {\n}\nportalIndex 0 {\n}\nclusters 0 {\n}\n");
    for (int load = 0; load < 3; load++) {
        TestHost().fileSystem.AddFile("maps/flat.aas48", text);
        zkAASLocal aas;
        ASSERT_TRUE(aas.Init("maps/flat.aas48", 0)) << TestHost().common.Output();
        EXPECT_EQ(aas.GetFile()->clusters.Num(), 0);
        EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
        // The box that blocks a link in the test before: adding it here must cope with areas that
        // have no cluster, and returns 0.
        EXPECT_EQ(aas.AddObstacle(zkBounds(zkVec3(60, 28, 0), zkVec3(68, 36, 8))), 0);
    }
}

TEST_F(AASRouting, AFileWithoutAreasIsRefusedAndEveryQueryStaysNeutral) {
    // Not even the area of a traveller outside every area: a walk from it would read a record that is not there.
    std::string text = zkAASWriter::Grid(2, 1).Text(0);
    const size_t faces = text.find("faces ");
    ASSERT_NE(faces, std::string::npos);
    // Cuts the text from the faces on and writes the remaining sections back empty, apart from two
    // nodes whose children are all 0, so that the file still parses and is refused for its missing
    // areas.
    text.replace(faces, std::string::npos,
                 "faces 0 {\n}\nfaceIndex 0 {\n}\nareas 0 {\n}\nnodes 2 {\n 0 ( 0 0 0 )\n 1 ( 0 0 0 )\n}\n"
                 "portals 0 {\n}\nportalIndex 0 {\n}\nclusters 0 {\n}\n");
    TestHost().fileSystem.AddFile("maps/empty.aas48", text);
    zkAASLocal aas;
    ASSERT_FALSE(aas.Init("maps/empty.aas48", 0));
    EXPECT_EQ(aas.GetFile(), nullptr);
    EXPECT_NE(TestHost().common.Output().find("AAS file 'maps/empty.aas48' has no areas"), std::string::npos);
    zkVec3 end;
    // Starts at a value no answer would give, so the 0 below must have been written by the call.
    int endArea = 7;
    EXPECT_TRUE(aas.WalkPathValid(0, zkVec3(0, 0, 0), 0, zkVec3(40, 0, 0), AAS_TRAVEL_WALKER, end, endArea));
    EXPECT_EQ(endArea, 0);
    // Nothing to compare: the call just has to return without a file loaded.
    aas.ShowDebugInfo(zkVec3(0, 0, 0));
}

// Files whose routing tables would outgrow the limit: the load is refused with one warning, before the tables
// or the per-reachability warnings exist.
TEST_F(AASRouting, FilesWhoseRoutingTablesPassTheLimitAreRefusedWithOneWarning) {
    struct Case {
        const char* what;
        std::string text;
    };
    std::vector<Case> cases;
    {
        // 4300 clusters each claiming all 2001 areas: an index of 8.6 million chain heads.
        std::string text = zkAASWriter::Grid(50, 40).Text(0);
        const size_t clusters = text.find("clusters ");
        ASSERT_NE(clusters, std::string::npos);
        // Cluster 0 claims nothing; the 4299 after it claim 2001 each, which counts area 0 along
        // with the grid's 2000.
        std::string many = "clusters 4300 {\n 0 ( 0 0 0 0 )\n";
        for (int i = 1; i < 4300; i++) {
            many += " " + std::to_string(i) + " ( 2001 2001 0 0 )\n";
        }
        text.replace(clusters, std::string::npos, many + "}\n");
        cases.push_back({"cluster index", text});
    }
    {
        // Two areas with 4200 reachabilities each way: 2 x 4200 x 4200 in-area times.
        zkAASWriter writer;
        const int a = writer.AddArea(zkVec3(0, 0, 0), zkVec3(64, 64, 128));
        const int b = writer.AddArea(zkVec3(64, 0, 0), zkVec3(128, 64, 128));
        // Connect links both ways, so each area gets 4200 links in and 4200 out, and a time for
        // every pair of entry and exit makes 4200 x 4200 per area, about 35 million for the two.
        for (int i = 0; i < 4200; i++) {
            writer.Connect(a, b, 5);
        }
        cases.push_back({"in-area times", writer.Text(0)});
    }
    for (const Case& c : cases) {
        TestHost().fileSystem.AddFile("maps/huge.aas48", c.text);
        TestHost().common.Clear();
        zkAASLocal aas;
        EXPECT_FALSE(aas.Init("maps/huge.aas48", 0)) << c.what;
        EXPECT_EQ(aas.GetFile(), nullptr) << c.what;
        // In the second case each area has 4200 - 256 = 3944 links over the per-area limit, so a
        // size check made after the per-link warnings would leave thousands here and not one.
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.what;
        EXPECT_NE(TestHost().common.warnings[0].find("KB of routing tables, more than the 65536 KB allowed"),
                  std::string::npos)
            << TestHost().common.warnings[0];
        EXPECT_EQ(aas.TravelTimeToGoalArea(1, zkVec3(32, 32, 0), 2, AAS_TRAVEL_WALKER), 0);
    }
}

}  // namespace
