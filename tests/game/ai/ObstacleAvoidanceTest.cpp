// The 2D search around obstacles: push-out, the path tree and its choice.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/ai/ObstacleAvoidance.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/GameFakes.h"

namespace {

// Stands for an entity: the search only compares entity pointers.
zkEntity* Tag(int i) {
    static int tags[8];
    return reinterpret_cast<zkEntity*>(&tags[i]);
}

// A box from (x0, y0) to (x1, y1), wound so that edge 0 is its -x side.
avoidanceObstacle_t Box(float x0, float y0, float x1, float y1, zkEntity* entity) {
    avoidanceObstacle_t obstacle;
    obstacle.winding.AddPoint(zkVec2(x0, y0));
    obstacle.winding.AddPoint(zkVec2(x0, y1));
    obstacle.winding.AddPoint(zkVec2(x1, y1));
    obstacle.winding.AddPoint(zkVec2(x1, y0));
    obstacle.winding.GetBounds(obstacle.bounds);
    obstacle.entity = entity;
    return obstacle;
}

class ObstacleAvoidance : public GameTest {
protected:
    void TearDown() override {
        EXPECT_EQ(PathNodesInUse(), 0);
        GameTest::TearDown();
    }
    bool Search(const std::vector<avoidanceObstacle_t>& obstacles, const zkVec2& start, const zkVec2& seek,
                const zkVec3& velocity, zkVec3& steer, zkEntity** first) {
        const zkVec2 bounds[2] = {zkVec2(-300, -300), zkVec2(300, 300)};
        return FindPathAmongObstacles(obstacles.data(), static_cast<int>(obstacles.size()), bounds, start, seek, 5.0f,
                                      velocity, steer, first);
    }
};

TEST_F(ObstacleAvoidance, AFreeStraightMoveSteersAtTheSeekPosition) {
    zkVec3 steer;
    zkEntity* first = nullptr;
    EXPECT_TRUE(Search({}, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 0, 0), steer, &first));
    EXPECT_EQ(steer, zkVec3(50, 0, 5));
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(Search({Box(-10, 40, 10, 60, Tag(0))}, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 0, 0), steer, &first));
    EXPECT_EQ(steer, zkVec3(50, 0, 5));
    EXPECT_GT(PathNodeBlocks(), 0);
}

TEST_F(ObstacleAvoidance, ABlockedMoveSteersAroundTheCornerAndABackwardFirstStepPays100) {
    const std::vector<avoidanceObstacle_t> obstacles = {Box(-10, -10, 10, 10, Tag(1))};
    for (float vy : {1.0f, -1.0f}) {
        zkVec3 steer;
        zkEntity* first = nullptr;
        ASSERT_TRUE(Search(obstacles, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 100 * vy, 0), steer, &first));
        EXPECT_EQ(first, Tag(1));
        // The mirrored paths are equally long: the one not starting against the velocity wins.
        EXPECT_GT(steer.y * vy, 9.0f) << vy;
        EXPECT_NEAR(std::fabs(steer.x), 10.0f, 0.01f);
    }
}

// The shortcut through the chosen path only skips corners it can see: the steering point is the near corner
// of the way round, never a far corner that the straight line reaches only through the obstacle.
TEST_F(ObstacleAvoidance, TheSteeringPointIsInSightOfTheStartNotBehindTheObstacle) {
    struct Case {
        const char* what;
        avoidanceObstacle_t obstacle;
        zkVec3 velocity;  // settles the square's two equal ways round
        zkVec2 nearCorner;
    };
    const Case cases[] = {
        {"a square across the way", Box(-10, -10, 10, 10, Tag(1)), zkVec3(0, 100, 0), zkVec2(-10, 10)},
        {"a slab reaching farther down than up", Box(-5, -40, 5, 20, Tag(1)), zkVec3(100, 0, 0), zkVec2(-5, 20)},
        {"a slab reaching farther up than down", Box(-5, -20, 5, 40, Tag(1)), zkVec3(100, 0, 0), zkVec2(-5, -20)},
    };
    const zkVec2 start(-50, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkVec3 steer;
        zkEntity* first = nullptr;
        ASSERT_TRUE(Search({c.obstacle}, start, zkVec2(50, 0), c.velocity, steer, &first));
        EXPECT_NEAR(steer.x, c.nearCorner.x, 0.01f);
        EXPECT_NEAR(steer.y, c.nearCorner.y, 0.01f);
        float s1 = 0.0f;
        float s2 = 0.0f;
        const zkVec2 toSteer = zkVec2(steer.x, steer.y) - start;
        const bool crosses = c.obstacle.winding.RayIntersection(start, toSteer, s1, s2) &&
                             std::fmin(s1, s2) < 0.99f && std::fmax(s1, s2) > 0.01f;
        EXPECT_FALSE(crosses) << "the line to the steering point runs through the obstacle from " << s1 << " to "
                              << s2;
    }
}

// The grown tree as drawn before it is trimmed: the root's straight step up to the box in yellow, then the
// two ways round it, red along the lower point numbers and blue along the higher.
TEST_F(ObstacleAvoidance, TheDebugSettingDrawsTheGrownTreeByDirection) {
    FakeRenderWorld drawing;
    zkRenderWorld* const saved = gameRenderWorld;
    gameRenderWorld = &drawing;
    const std::vector<avoidanceObstacle_t> obstacles = {Box(-10, -10, 10, 10, Tag(1))};
    zkVec3 steer;
    zkEntity* first = nullptr;
    {
        ScopedCVarValue off(ai_showObstacleAvoidance, 0);
        Search(obstacles, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 0, 0), steer, &first);
        EXPECT_TRUE(drawing.drawn.empty());
    }
    ScopedCVarValue show(ai_showObstacleAvoidance, 1);
    Search(obstacles, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 0, 0), steer, &first);
    gameRenderWorld = saved;
    int yellow = 0;
    int red = 0;
    int blue = 0;
    bool rootStep = false;
    for (const std::string& item : drawing.drawn) {
        FakeRenderWorld::drawnArrow_t arrow;
        ASSERT_TRUE(FakeRenderWorld::ReadArrow(item, arrow)) << item;
        const float r = arrow.colour.x;
        const float g = arrow.colour.y;
        const float b = arrow.colour.z;
        const zkVec3& from = arrow.from;
        const zkVec3& to = arrow.to;
        if (r == 0 && g == 1 && b == 1) {
            continue;  // the chosen path, 4 units higher
        }
        EXPECT_EQ(from.z, 5.0f) << item;
        EXPECT_EQ(to.z, 5.0f) << item;
        yellow += r == 1 && g == 1 && b == 0 ? 1 : 0;
        red += r == 1 && g == 0 && b == 0 ? 1 : 0;
        blue += r == 0 && g == 0 && b == 1 ? 1 : 0;
        rootStep = rootStep || (r == 1 && g == 1 && b == 0 && from == zkVec3(-50, 0, 5) &&
                                std::fabs(to.x + 10.0f) < 0.01f && std::fabs(to.y) < 0.01f);
    }
    EXPECT_TRUE(rootStep) << "from the start to where the box stops it";
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_GE(yellow, 2) << "the root and the corners from which the seek position is in sight";
}

TEST_F(ObstacleAvoidance, AStartInsideIsPushedHalfAUnitOutThroughTheNearestEdge) {
    const std::vector<avoidanceObstacle_t> obstacles = {Box(0, 0, 10, 10, Tag(2))};
    zkVec2 point(2, 5);
    int obstacle = -2;
    int edge = -2;
    ASSERT_TRUE(GetPointOutsideObstacles(obstacles.data(), 1, point, &obstacle, &edge));
    EXPECT_NEAR(point.x, -0.5f, 0.001f);
    EXPECT_NEAR(point.y, 5.0f, 0.001f);
    EXPECT_EQ(obstacle, 0);
    EXPECT_EQ(edge, 0);
    // A wall is left through its edge 0 only, however deep the point lies.
    const std::vector<avoidanceObstacle_t> wall = {Box(0, 0, 10, 10, nullptr)};
    point = zkVec2(9, 5);
    ASSERT_TRUE(GetPointOutsideObstacles(wall.data(), 1, point, &obstacle, &edge));
    EXPECT_NEAR(point.x, -0.5f, 0.001f);
    // Outside everything: nothing changes.
    point = zkVec2(20, 20);
    ASSERT_TRUE(GetPointOutsideObstacles(obstacles.data(), 1, point, &obstacle, &edge));
    EXPECT_EQ(point, zkVec2(20, 20));
    EXPECT_EQ(obstacle, -1);
}

TEST_F(ObstacleAvoidance, TwoTouchingObstaclesPushOutToTheNearestCrossingOutsideBoth) {
    const std::vector<avoidanceObstacle_t> obstacles = {Box(0, 0, 10, 10, Tag(3)), Box(-10, 0, 0, 10, Tag(4))};
    zkVec2 point(1, 4);
    int obstacle = -2;
    ASSERT_TRUE(GetPointOutsideObstacles(obstacles.data(), 2, point, &obstacle, nullptr));
    EXPECT_EQ(ObstacleAtPoint(obstacles.data(), 2, point), -1);
    EXPECT_NEAR(point.y, -0.5f, 0.3f);
    EXPECT_EQ(obstacle, 1);
}

TEST_F(ObstacleAvoidance, NoPointOutsideReportsBoxedInInsteadOfEndingTheMap) {
    // The push-out through the nearest edge lands in a second obstacle that does not touch the first's bounds,
    // so the outward search has nowhere to go.
    const std::vector<avoidanceObstacle_t> obstacles = {Box(0, 0, 10, 10, Tag(5)), Box(-3, 0, -0.3f, 10, Tag(6))};
    zkVec2 point(2, 5);
    EXPECT_FALSE(GetPointOutsideObstacles(obstacles.data(), 2, point, nullptr, nullptr));
    EXPECT_EQ(point, zkVec2(2, 5));
}

TEST_F(ObstacleAvoidance, TracesReportTheFirstObstacleAndItsEntryEdge) {
    const std::vector<avoidanceObstacle_t> obstacles = {Box(20, -5, 30, 5, Tag(0)), Box(40, -5, 50, 5, Tag(1))};
    float scale = 0.0f;
    int obstacle = -1;
    int edge = -1;
    ASSERT_TRUE(TraceAmongObstacles(obstacles.data(), 2, -1, zkVec2(0, 0), zkVec2(100, 0), scale, obstacle, edge));
    EXPECT_EQ(obstacle, 0);
    EXPECT_NEAR(scale, 0.2f, 0.001f);
    EXPECT_EQ(edge, 0);
    ASSERT_TRUE(TraceAmongObstacles(obstacles.data(), 2, 0, zkVec2(0, 0), zkVec2(100, 0), scale, obstacle, edge));
    EXPECT_EQ(obstacle, 1);
    EXPECT_FALSE(TraceAmongObstacles(obstacles.data(), 2, -1, zkVec2(0, 10), zkVec2(100, 0), scale, obstacle, edge));
    EXPECT_EQ(ObstacleAtPoint(obstacles.data(), 2, zkVec2(45, 0)), 1);
    EXPECT_EQ(ObstacleAtPoint(obstacles.data(), 2, zkVec2(35, 0)), -1);
}

TEST_F(ObstacleAvoidance, ASeekPositionWalledInEndsWithoutAPathAndFreesItsTree) {
    // The seek position sits inside a closed ring of walls: no path reaches it.
    const std::vector<avoidanceObstacle_t> ring = {Box(30, -30, 40, 30, Tag(0)), Box(60, -30, 70, 30, Tag(1)),
                                                   Box(30, 20, 70, 30, Tag(2)), Box(30, -30, 70, -20, Tag(3))};
    zkVec3 steer;
    zkEntity* first = nullptr;
    EXPECT_FALSE(Search(ring, zkVec2(-50, 0), zkVec2(50, 0), zkVec3(0, 0, 0), steer, &first));
    EXPECT_EQ(first, Tag(0));
}

}  // namespace
