// The debug pass of a view through the recording GL table: batches of
// queued lines and texts split by depth test, polygons with their offset,
// the surface and world set-ups, and nothing for a view without entities.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugToolsPass.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// Queues debug shapes, runs the pass over a hand-built view and checks the GL calls that the
// recorder kept as text. Order is checked by chaining Find, where each search starts at the
// position the last one returned; Count and Made check the rest. The queues, the r_ settings and
// backEndContext are globals shared with the pass, so the fixture sets them up and puts them back
// around each test.
const float RED[4] = {1, 0, 0, 0.5f};
const float GREEN[4] = {0, 1, 0, 0.25f};

class DebugToolsPass : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ClearQueues();
        view = frameView_t{};
        view.viewport = Rect(10, 20, 109, 119);
        view.scissor = Rect(0, 0, 99, 99);
        // A marker value: a load of the world matrix shows up in the record as a matrix starting
        // with 7.
        view.worldEntity.modelViewMatrix[0] = 7.0f;
        view.visibleEntities = &view.worldEntity;
        backEndContext.view = &view;
        // Cleared last, so that a test sees only the calls it causes itself.
        gl.Clear();
    }
    void TearDown() override {
        ClearQueues();
        // Tests change these settings without restoring them; doing it here also covers a test
        // that an ASSERT ended early.
        r_debugLineDepthTest.SetBool(false);
        r_debugPolygonFilled.SetBool(true);
        r_useScissor.SetBool(true);
        r_debugLineWidth.SetInteger(1);
        // The context must not keep pointing at view, which goes away with the fixture.
        backEndContext.view = nullptr;
        RendererTest::TearDown();
    }
    static void ClearQueues() {
        RB_ExpireDebugLines(0);
        RB_ExpireDebugPolygons(0);
        RB_ExpireDebugText(0);
    }
    static zkPixelRect Rect(int x1, int y1, int x2, int y2) {
        zkPixelRect r;
        r.x1 = static_cast<short>(x1);
        r.y1 = static_cast<short>(y1);
        r.x2 = static_cast<short>(x2);
        r.y2 = static_cast<short>(y2);
        return r;
    }
    // Position of the first call starting with `prefix` at or after `from`; -1 when none.
    int Find(const std::string& prefix, int from = 0) const {
        // A `from` of -1 turns into the largest size_t, so the loop is skipped and -1 comes back:
        // once one call of a chain is missing, the later searches fail too.
        for (size_t i = static_cast<size_t>(from); i < gl.calls.size(); i++) {
            // rfind with position 0 can match only at the start of the string, which makes this a
            // prefix test.
            if (gl.calls[i].rfind(prefix, 0) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Run() { RB_RenderDebugTools(view.surfaces, view.numSurfaces); }

    GLRecorder gl;
    frameView_t view;
};

TEST_F(DebugToolsPass, LinesShownThroughWallsComeFirstThenDepthTestedOnes) {
    // The depth-tested line is queued first, so the order expected below cannot come from the
    // queue order.
    RB_QueueDebugLine(GREEN, zkVec3(4, 5, 6), zkVec3(7, 8, 9), 0, true);
    RB_QueueDebugLine(RED, zkVec3(1, 2, 3), zkVec3(3, 2, 1), 0, false);
    r_debugLineWidth.SetInteger(3);
    Run();
    const int width = Find("glLineWidth(3)");
    const int depthOff = Find("glDisable(0xb71)", width);
    // RED has alpha 0.5, yet a line shown through walls is expected with three colour components
    // only.
    const int throughWalls = Find("glColor3f(1, 0, 0)", depthOff);
    const int depthOn = Find("glEnable(0xb71)", throughWalls);
    const int tested = Find("glColor4f(0, 1, 0, 0.25)", depthOn);
    const int reset = Find("glLineWidth(1)", tested);
    ASSERT_GE(width, 0) << "width set first";
    EXPECT_GT(depthOff, width);
    EXPECT_GT(throughWalls, depthOff);
    EXPECT_GT(depthOn, throughWalls);
    EXPECT_GT(tested, depthOn) << "the depth-tested line keeps its alpha";
    EXPECT_GT(reset, tested);
    // One batch for each depth test state, and two vertices for each of the two lines.
    EXPECT_EQ(gl.Count("glBegin(0x1)"), 2);
    EXPECT_EQ(gl.Count("glVertex3fv"), 4);
    EXPECT_TRUE(gl.Made("glVertex3fv(1, 2, 3)"));
    EXPECT_TRUE(gl.Made("glLoadMatrixf(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)")) << "world space";
    // Rectangle corners are inclusive and the scissor is relative to the viewport: 0..99 moved by
    // (10, 20) starts at 10, 20 and is 99 - 0 + 1 = 100 wide and high.
    EXPECT_TRUE(gl.Made("glScissor(10, 20, 100, 100)"));
}

TEST_F(DebugToolsPass, DepthTestingEveryLineLeavesTheDepthTestAlone) {
    RB_QueueDebugLine(RED, zkVec3(1, 2, 3), zkVec3(3, 2, 1), 0, false);
    r_debugLineDepthTest.SetBool(true);
    Run();
    EXPECT_EQ(gl.Count("glDisable(0xb71)"), 0);
    EXPECT_EQ(gl.Count("glEnable(0xb71)"), 0);
    EXPECT_EQ(gl.Count("glVertex3fv"), 2);
}

TEST_F(DebugToolsPass, PolygonsUseTheOffsetOfTheirDrawingMode) {
    struct modeCase_t {
        bool filled;
        const char* offsetCap;
    };
    const modeCase_t cases[] = {{true, "0x8037"}, {false, "0x2a02"}};
    for (const modeCase_t& c : cases) {
        SCOPED_TRACE(c.filled);
        // The pass runs twice in this test. Without emptying both the queue and the record, the
        // second round would count the first polygon's vertices and find its calls.
        ClearQueues();
        zkWinding triangle;
        triangle.Reallocate(3, false);
        triangle.numPoints = 3;
        triangle.p[0] = zkVec5(0, 0, 0, 0, 0);
        triangle.p[1] = zkVec5(0, 64, 0, 0, 0);
        triangle.p[2] = zkVec5(64, 0, 0, 0, 0);
        // Queued with its depth test flag false, so the checks at the end show that the flag does
        // not switch the test off for polygons.
        RB_QueueDebugPolygon(GREEN, triangle, 0, false);
        r_debugPolygonFilled.SetBool(c.filled);
        gl.Clear();
        Run();
        const int enable = Find(std::string("glEnable(") + c.offsetCap + ")");
        const int offset = Find("glPolygonOffset(-1, -2)", enable);
        const int polygon = Find("glBegin(0x9)", offset);
        const int disable = Find(std::string("glDisable(") + c.offsetCap + ")", polygon);
        ASSERT_GE(enable, 0);
        EXPECT_GT(offset, enable);
        EXPECT_GT(polygon, offset);
        EXPECT_GT(disable, polygon);
        EXPECT_GE(Find("glDepthRange(0, 1)", disable), 0);
        EXPECT_EQ(gl.Count("glVertex3fv"), 3);
        EXPECT_GE(Find("glEnable(0xb71)"), 0) << "polygons are always depth tested";
        EXPECT_EQ(gl.Count("glDisable(0xb71)"), 0);
    }
}

TEST_F(DebugToolsPass, TextsAreSplitByDepthTestLikeLines) {
    const zkMat3 axis(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
    RB_QueueDebugText("I", zkVec3(0, 0, 0), 1.0f, GREEN, axis, 0, 0, true);
    RB_QueueDebugText("I", zkVec3(0, 0, 0), 1.0f, RED, axis, 0, 0, false);
    Run();
    const int first = Find("glColor3f(1, 0, 0)");
    const int depthOn = Find("glEnable(0xb71)");
    // Depth-tested text is expected without its alpha, unlike a depth-tested line.
    const int second = Find("glColor3f(0, 1, 0)");
    ASSERT_GE(first, 0);
    EXPECT_LT(first, depthOn) << "the text shown through walls is drawn first";
    EXPECT_GT(second, depthOn);
    // "I" is one stroke: one line per text.
    EXPECT_EQ(gl.Count("glVertex3fv"), 4);
}

TEST_F(DebugToolsPass, AViewWithoutVisibleEntitiesDrawsNothing) {
    // With a line waiting in the queue, an empty record can only come from the missing entity
    // list.
    RB_QueueDebugLine(RED, zkVec3(1, 2, 3), zkVec3(3, 2, 1), 0, false);
    view.visibleEntities = nullptr;
    Run();
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(DebugToolsPass, SurfaceSetupChangesOnlyWhatDiffers) {
    visibleEntity_t entity{};
    entity.modelViewMatrix[0] = 2.0f;
    viewSurface_t surf{};
    surf.entity = &entity;
    surf.scissor = Rect(5, 6, 14, 26);
    // Neither the active entity nor the active scissor matches the surface, so the first call has
    // to set both.
    backEndContext.activeEntity = nullptr;
    backEndContext.activeScissor = view.scissor;
    RB_DebugSurfaceSetup(&surf);
    EXPECT_EQ(gl.Count("glLoadMatrixf(2"), 1);
    // Viewport corner plus scissor corner gives 10 + 5 = 15 and 20 + 6 = 26; the inclusive size is
    // 14 - 5 + 1 = 10 by 26 - 6 + 1 = 21.
    EXPECT_TRUE(gl.Made("glScissor(15, 26, 10, 21)"));
    gl.Clear();
    // The first call left this entity and scissor as the active ones in backEndContext, so nothing
    // differs now.
    RB_DebugSurfaceSetup(&surf);
    EXPECT_TRUE(gl.calls.empty()) << "same space and scissor";

    r_useScissor.SetBool(false);
    // The rectangle changes again, so that only the setting can be what holds the scissor call
    // back.
    surf.scissor = Rect(0, 0, 1, 1);
    RB_DebugSurfaceSetup(&surf);
    EXPECT_EQ(gl.Count("glScissor"), 0);
}

}  // namespace
