// The render world's debug shapes, read back from the debug queues.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/geometry/Box.h"
#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Sphere.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"

namespace {

const zkVec4 RED(1, 0, 0, 1);

// Lets the world queue its shapes and then reads the global debug queues directly, so nothing has
// to be rendered. Set-up empties the queues, because every test counts from zero.
class WorldDebugDraw : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        world = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
        world->DebugClearAll(0, 0);
        // Needed besides DebugClearAll, which leaves polygons in the queue.
        world->DebugClearPolygons(0);
    }
    void TearDown() override {
        renderSystemLocal.FreeRenderWorld(world);
        // Tests change the arrow step, and the variable is a global.
        r_debugArrowStep.SetInteger(120);
        RendererTest::TearDown();
    }
    static int Lines() { return rb_debugLines.count; }
    static const queuedLine_t& LineAt(int i) { return rb_debugLines.entries[i]; }
    static bool Near(const zkVec3& a, const zkVec3& b) { return (a - b).Length() < 1e-4f; }
    // Accepts a line in either direction, so a test pins the edge without its orientation.
    static bool Joins(const queuedLine_t& line, const zkVec3& a, const zkVec3& b) {
        return (Near(line.start, a) && Near(line.end, b)) || (Near(line.start, b) && Near(line.end, a));
    }
    // Every queued line starts and ends at distance r from centre.
    static void ExpectAllOnSphere(const zkVec3& centre, float r) {
        // Loops over what is queued, so an empty queue would pass; callers check the number of
        // lines as well.
        for (int i = 0; i < Lines(); i++) {
            EXPECT_NEAR((LineAt(i).start - centre).Length(), r, 1e-3f) << i;
            EXPECT_NEAR((LineAt(i).end - centre).Length(), r, 1e-3f) << i;
        }
    }
    zkRenderWorldLocal* world = nullptr;
};

// The step is the angle in degrees between the points of the head's ring. At 120 there are 360 /
// 120 = 3 points with two lines each, 7 with the shaft; at 90 there are 4 points and 9 lines. At
// 10 just the shaft is drawn, which other tests use to get one line per arrow.
TEST_F(WorldDebugDraw, ArrowHeadFollowsTheStep) {
    const zkVec3 start(0, 0, 0);
    const zkVec3 end(100, 0, 0);
    r_debugArrowStep.SetInteger(10);
    world->DebugArrow(RED, start, end, 8, 0);
    ASSERT_EQ(Lines(), 1);
    EXPECT_TRUE(Joins(LineAt(0), start, end));

    world->DebugClearLines(0);
    r_debugArrowStep.SetInteger(120);
    world->DebugArrow(RED, start, end, 8, 0);
    // Shaft, then per ring point a spoke to the tip and a rim segment.
    ASSERT_EQ(Lines(), 1 + 3 * 2);
    for (int i = 1; i < Lines(); i += 2) {
        // Odd entries are the spokes, which end at the tip; the even ones after the shaft are rim
        // segments.
        EXPECT_TRUE(Near(LineAt(i).end, end));
        // The ring sits size behind the tip with radius size / 2.
        EXPECT_NEAR(LineAt(i).start.x, 92.0f, 1e-4f);
        EXPECT_NEAR(zkVec3(0, LineAt(i).start.y, LineAt(i).start.z).Length(), 4.0f, 1e-4f);
    }
    // The rim closes: the last segment ends where the first spoke starts.
    EXPECT_TRUE(Near(LineAt(6).end, LineAt(1).start));
    for (int i = 0; i < Lines(); i++) {
        EXPECT_FALSE(LineAt(i).depthTest);
    }

    // A changed step rebuilds the ring: 90 degrees give four spokes.
    world->DebugClearLines(0);
    r_debugArrowStep.SetInteger(90);
    world->DebugArrow(RED, start, end, 8, 0);
    EXPECT_EQ(Lines(), 1 + 4 * 2);
}

TEST_F(WorldDebugDraw, WindingOutlinesNeedTwoPoints) {
    zkWinding w;
    w.Reallocate(3, false);
    // The array holds three points but one is in use: the count decides, not the storage.
    w.numPoints = 1;
    w.p[0] = zkVec5(1, 0, 0, 0, 0);
    w.p[1] = zkVec5(0, 1, 0, 0, 0);
    w.p[2] = zkVec5(0, 0, 1, 0, 0);
    zkMat3 axis;
    axis.Identity();
    world->DebugWinding(RED, w, zkVec3(10, 0, 0), axis, 0, true);
    EXPECT_EQ(Lines(), 0);
    w.numPoints = 3;
    // Swap x and y through the axis.
    axis[0].Set(0, 1, 0);
    axis[1].Set(1, 0, 0);
    world->DebugWinding(RED, w, zkVec3(10, 0, 0), axis, 0, true);
    ASSERT_EQ(Lines(), 3);
    // The outline starts with its closing edge, from the last point to the first, and then follows
    // the winding.
    EXPECT_TRUE(Joins(LineAt(0), zkVec3(10, 0, 1), zkVec3(10, 1, 0)));
    EXPECT_TRUE(Joins(LineAt(1), zkVec3(10, 1, 0), zkVec3(11, 0, 0)));
    EXPECT_TRUE(Joins(LineAt(2), zkVec3(11, 0, 0), zkVec3(10, 0, 1)));
    EXPECT_TRUE(LineAt(0).depthTest);
}

TEST_F(WorldDebugDraw, BoxesAndBoundsGiveTwelveEdges) {
    zkBounds bounds(zkVec3(-1, -2, -3), zkVec3(1, 2, 3));
    world->DebugBounds(RED, bounds, zkVec3(10, 0, 0), 0);
    ASSERT_EQ(Lines(), 12);
    for (int i = 0; i < 12; i++) {
        const zkVec3 d = LineAt(i).end - LineAt(i).start;
        // Every edge runs along one axis and has the box's size there.
        const float len = d.Length();
        // The box measures 2 by 4 by 6, so a diagonal drawn by mistake would have another length,
        // such as 4.47 across the two shorter sides.
        EXPECT_TRUE(std::fabs(len - 2) < 1e-4f || std::fabs(len - 4) < 1e-4f || std::fabs(len - 6) < 1e-4f);
        EXPECT_GE(LineAt(i).start.x, 9.0f - 1e-4f);
    }
    world->DebugClearLines(0);
    world->DebugAxisAlignedBounds(RED, bounds, zkVec3(0, 0, 5), 0);
    ASSERT_EQ(Lines(), 12);
    // The origin lifts the lower face from z = -3 to 2.
    EXPECT_TRUE(Joins(LineAt(0), zkVec3(-1, -2, 2), zkVec3(1, -2, 2)));

    world->DebugClearLines(0);
    zkBounds cleared;
    cleared.Clear();
    // Cleared bounds have no corners to join, so nothing is queued.
    world->DebugAxisAlignedBounds(RED, cleared, zkVec3(0, 0, 0), 0);
    EXPECT_EQ(Lines(), 0);
}

TEST_F(WorldDebugDraw, ClearAllKeepsPolygonsAndClearsTexts) {
    zkWinding w;
    w.Reallocate(3, false);
    w.numPoints = 3;
    world->DebugPolygon(RED, w, 0, false);
    world->DebugLine(RED, zkVec3(0, 0, 0), zkVec3(1, 0, 0), 500, true);
    zkMat3 axis;
    axis.Identity();
    world->DebugText("hello", zkVec3(0, 0, 0), 1.0f, RED, axis, 1, 500, false);
    ASSERT_EQ(Lines(), 1);
    EXPECT_TRUE(LineAt(0).depthTest);
    // By time 1000 the line and the text, which live for 500, have run out. The polygon stays,
    // although its life time is 0.
    world->DebugClearAll(1000, 0);
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(rb_debugText.count, 0);
    EXPECT_EQ(rb_debugPolygons.count, 1);
    // Lines and texts expire together through the line clearing.
    world->DebugLine(RED, zkVec3(0, 0, 0), zkVec3(1, 0, 0), 100, false);
    world->DebugText("t", zkVec3(0, 0, 0), 1.0f, RED, axis, 1, 100, false);
    // Both were queued to last until 100: clearing at 99 keeps them, clearing at 100 drops them.
    world->DebugClearLines(99);
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(rb_debugText.count, 1);
    world->DebugClearLines(100);
    EXPECT_EQ(Lines(), 0);
    EXPECT_EQ(rb_debugText.count, 0);
    world->DebugClearPolygons(0);
    EXPECT_EQ(rb_debugPolygons.count, 0);
}

TEST_F(WorldDebugDraw, CirclesAndSpheresLieOnTheirRadius) {
    const zkVec3 centre(5, 6, 7);
    // The slanted direction has length 1 as well: 0.36 + 0.64.
    for (const zkVec3& dir : {zkVec3(0, 0, 1), zkVec3(1, 0, 0), zkVec3(0.6f, 0.0f, 0.8f)}) {
        world->DebugClearLines(0);
        world->DebugCircle(RED, centre, dir, 10.0f, 12, 0, true);
        ASSERT_EQ(Lines(), 12);
        ExpectAllOnSphere(centre, 10.0f);
        for (int i = 0; i < Lines(); i++) {
            // The product of two vectors is their dot product; zero means that the circle lies in
            // the plane square to dir.
            EXPECT_NEAR((LineAt(i).start - centre) * dir, 0.0f, 1e-4f);
        }
        // Closed: the last point is the first.
        EXPECT_TRUE(Near(LineAt(11).end, LineAt(0).start));
    }
    world->DebugClearLines(0);
    world->DebugSphere(RED, zkSphere(centre, 3.0f), 0, false);
    // 24 by 24 steps with two lines each, 1152 in all.
    EXPECT_EQ(Lines(), 24 * 24 * 2);
    ExpectAllOnSphere(centre, 3.0f);
}

TEST_F(WorldDebugDraw, ConesWithAndWithoutAnApexRing) {
    const zkVec3 apex(0, 0, 10);
    const zkVec3 dir(0, 0, -10);
    // With an apex radius of 0 each of the 18 steps gives a spoke to the apex and a rim segment,
    // 36 lines. A second radius adds a ring at the top and makes it 54.
    world->DebugCone(RED, apex, dir, 0.0f, 4.0f, 0);
    ASSERT_EQ(Lines(), 18 * 2);
    int toApex = 0;
    for (int i = 0; i < Lines(); i++) {
        // Counts line ends alone, so a spoke has to run from the base to the apex.
        toApex += Near(LineAt(i).end, apex) ? 1 : 0;
    }
    EXPECT_EQ(toApex, 18);
    world->DebugClearLines(0);
    world->DebugCone(RED, apex, dir, 2.0f, 4.0f, 0);
    EXPECT_EQ(Lines(), 18 * 3);
}

TEST_F(WorldDebugDraw, FrustumEdgesAndAxisArrows) {
    zkMat3 axis;
    axis.Identity();
    zkFrustum frustum{};
    frustum.origin.Set(0, 0, 0);
    frustum.axis = axis;
    frustum.nearDist = 0.0f;
    frustum.farDist = 100.0f;
    // Set by hand, so it must stay the inverse of farDist.
    frustum.invFarDist = 0.01f;
    frustum.farLeft = 50.0f;
    frustum.farUp = 50.0f;
    world->DebugFrustum(RED, frustum, true, 0);
    // With the near plane at 0 the shape is a pyramid: four edges from the origin and four around
    // the far plane.
    EXPECT_EQ(Lines(), 8);
    world->DebugClearLines(0);
    frustum.nearDist = 10.0f;
    world->DebugFrustum(RED, frustum, false, 0);
    // A near plane at 10 makes 4 near, 4 far and 4 side edges. Asking for the origin adds the four
    // lines from there to the near corners, 16 in all.
    EXPECT_EQ(Lines(), 12);
    world->DebugClearLines(0);
    world->DebugFrustum(RED, frustum, true, 0);
    EXPECT_EQ(Lines(), 16);

    world->DebugClearLines(0);
    // At this step an arrow is a single line, so the six lines are the two directions of each
    // axis, 20 units long.
    r_debugArrowStep.SetInteger(10);
    world->DebugAxis(zkVec3(1, 1, 1), axis);
    ASSERT_EQ(Lines(), 6);
    EXPECT_TRUE(Joins(LineAt(0), zkVec3(1, 1, 1), zkVec3(21, 1, 1)));
    EXPECT_EQ(LineAt(0).rgba[1], 1.0f);    // white, not red
    EXPECT_EQ(LineAt(2).rgba[0], 0.0f);    // green
    EXPECT_EQ(LineAt(4).rgba[2], 1.0f);    // blue
    EXPECT_TRUE(Joins(LineAt(5), zkVec3(1, 1, 1), zkVec3(1, 1, -19)));
}

TEST_F(WorldDebugDraw, ScreenRectangleSitsJustBeyondTheNearPlane) {
    frameView_t view{};
    view.renderView.fov_horizontal = 90.0f;
    view.renderView.fov_y = 90.0f;
    view.renderView.viewOrigin.Set(0, 0, 0);
    view.renderView.viewAxis.Identity();
    view.viewport.x1 = 0;
    view.viewport.y1 = 0;
    view.viewport.x2 = 100;
    view.viewport.y2 = 100;
    zkPixelRect rect;
    rect.x1 = 0;
    rect.y1 = 50;
    rect.x2 = 100;
    rect.y2 = 100;
    world->DebugScreenRect(RED, rect, &view, 5000);
    ASSERT_EQ(Lines(), 4);
    // The rectangle is placed one unit beyond the near plane. With a field of view of 90 degrees
    // the half width there is d * tan(45) = d, so x = 0 is at +d, x = 100 at -d, y = 50 at height
    // 0 and y = 100 at height d.
    const float d = r_znear.GetFloat() + 1.0f;
    // Screen x 0 is on the left (+left), y 100 at the top.
    EXPECT_TRUE(Near(LineAt(0).start, zkVec3(d, d, 0)));
    EXPECT_TRUE(Near(LineAt(1).start, zkVec3(d, -d, 0)));
    EXPECT_TRUE(Near(LineAt(2).start, zkVec3(d, -d, d)));
    EXPECT_EQ(LineAt(0).lifeTime, 0);
}

// Models draw their debug shapes (skeletons) through the front end's sink:
// into the world of the view being built, for this frame, over everything.
TEST_F(WorldDebugDraw, TheModelSinkDrawsIntoTheWorldOfTheCurrentView) {
    zkModelOutputSink* sink = R_FrontEndModelSink();
    // Kept and put back at the end, because the view used below is a local of this test.
    frameView_t* savedView = renderSystemLocal.currentView;
    renderSystemLocal.currentView = nullptr;
    sink->DebugLine(RED, zkVec3(0, 0, 0), zkVec3(1, 0, 0));
    EXPECT_EQ(Lines(), 0) << "without a view there is nothing to draw into";

    frameView_t view{};
    view.renderWorld = world;
    renderSystemLocal.currentView = &view;
    sink->DebugLine(RED, zkVec3(0, 0, 0), zkVec3(1, 0, 0));
    ASSERT_EQ(Lines(), 1);
    EXPECT_TRUE(Joins(LineAt(0), zkVec3(0, 0, 0), zkVec3(1, 0, 0)));
    EXPECT_EQ(LineAt(0).lifeTime, 0);
    EXPECT_FALSE(LineAt(0).depthTest);
    zkMat3 axis;
    axis.Identity();
    sink->DebugBox(RED, zkVec3(10, 0, 0), zkVec3(1, 2, 3), axis);
    // The line from before plus the 12 edges of the box.
    ASSERT_EQ(Lines(), 13);
    for (int i = 1; i < Lines(); i++) {
        for (const zkVec3& corner : {LineAt(i).start, LineAt(i).end}) {
            // The second vector holds half sizes: corners lie 1, 2 and 3 units from the centre at
            // x = 10, on either side.
            EXPECT_NEAR(std::fabs(corner.x - 10.0f), 1.0f, 1e-4f) << i;
            EXPECT_NEAR(std::fabs(corner.y), 2.0f, 1e-4f) << i;
            EXPECT_NEAR(std::fabs(corner.z), 3.0f, 1e-4f) << i;
        }
    }
    sink->DebugText("joint", zkVec3(0, 0, 5), 0.02f, RED, axis, 1);
    ASSERT_EQ(rb_debugText.count, 1);
    EXPECT_STREQ(rb_debugText.entries[0].text.c_str(), "joint");
    EXPECT_EQ(rb_debugText.entries[0].align, 1);
    renderSystemLocal.currentView = savedView;
}

}  // namespace
