// The trace through the area tree alone, on a small tree built in code.

#include <gtest/gtest.h>

#include "renderer/FrameMemory.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"

namespace {

// Runs segments through a hand-made tree of two nodes and checks where they first meet solid
// space. The fixture lends the tree to a world only when a test calls UseTree, so the case with no
// tree can be tested as well.
constexpr float WORLD_TRACE_EPSILON = 1e-5f;

// x > 0: area 0; -10 < x < 0: area 1; x < -10: solid.
class FastWorldTrace : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A child of 1 is the index of the next node, while a negative child n is a leaf for area
        // -1 - n, so -1 is area 0 and -2 is area 1. The first child lies on the positive side of
        // the plane.
        nodes[0] = {zkPlane(1, 0, 0, 0), {-1, 1}, AREANODE_MANY_AREAS};
        nodes[1] = {zkPlane(1, 0, 0, 10), {-2, AREANODE_SOLID}, AREANODE_NO_AREA};
    }
    void TearDown() override {
        // The array is a member of the fixture, so the world must let go of it before either is
        // destroyed.
        world.areaTree = nullptr;
        world.numAreaNodes = 0;
        RendererTest::TearDown();
    }
    void UseTree() {
        world.areaTree = nodes;
        world.numAreaNodes = 2;
    }
    zkRenderWorldLocal world;
    areaTreeNode_t nodes[2];
    modelTraceResult_t trace{};
};

TEST_F(FastWorldTrace, WithoutATreeNothingIsHitAndTheResultIsCleared) {
    // A stale value, to show that even a trace with no tree clears the result.
    trace.joint = 7;
    EXPECT_FALSE(world.FastWorldTrace(trace, zkVec3(5, 0, 0), zkVec3(-20, 0, 0)));
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_EQ(trace.joint, 0);
}

TEST_F(FastWorldTrace, TheHitIsWhereTheSegmentFirstLeavesOpenSpace) {
    UseTree();
    // The segment is 25 long and reaches x = -10 after 15, which gives 15 / 25 = 0.6.
    ASSERT_TRUE(world.FastWorldTrace(trace, zkVec3(5, 0, 0), zkVec3(-20, 0, 0)));
    EXPECT_NEAR(trace.fraction, 0.6f, WORLD_TRACE_EPSILON);
    EXPECT_TRUE(trace.point.Compare(zkVec3(-10, 0, 0), WORLD_TRACE_EPSILON));
    EXPECT_TRUE(trace.normal.Compare(zkVec3(1, 0, 0), WORLD_TRACE_EPSILON))
        << "the plane of the node above the solid leaf";

    EXPECT_FALSE(world.FastWorldTrace(trace, zkVec3(5, 0, 0), zkVec3(-5, 3, 0))) << "two areas, no solid";
    EXPECT_EQ(trace.fraction, 1.0f);

    // The segment later comes out into open space, but the solid start decides the result.
    ASSERT_TRUE(world.FastWorldTrace(trace, zkVec3(-15, 0, 0), zkVec3(5, 0, 0)));
    EXPECT_EQ(trace.fraction, 0.0f) << "a start in solid space is hit at once";
    EXPECT_TRUE(trace.point.Compare(zkVec3(-15, 0, 0), WORLD_TRACE_EPSILON));
}

}  // namespace
