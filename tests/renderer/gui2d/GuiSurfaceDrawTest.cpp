// GUIs drawn on world surfaces: the GUI's screen laid over the surface's
// texture mapping, the redraw bracket, nesting, r_skipGuiShaders, and the
// two GUI console commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "ui/UserInterfaceLocal.h"
#include "renderer/gui2d/GuiSurface.h"
#include "tests/renderer/gui2d/Gui2DFixture.h"

namespace {

constexpr float SURFACE_DRAW_EPSILON = 1e-3f;

// Fills the whole virtual screen, and can draw itself again on the same
// surface to show how deep GUIs nest.
class ScreenGui : public zkUserInterfaceLocal {
public:
    void Redraw(int time) override {
        times.push_back(time);
        drawingCounts.push_back(zkUserInterfaceLocal::WorldGuiDrawingDepth());
        renderSystem->DrawStretchPic(0, 0, 640, 480, 0, 0, 1, 1, material);
        if (nestedSurface != nullptr) {
            R_DrawSurfaceGui(this, nestedSurface);
        }
        if (raise) {
            throw zkException("a script's deferred work failed");
        }
    }
    bool raise = false;
    const zkMaterial* material = nullptr;
    viewSurface_t* nestedSurface = nullptr;
    std::vector<int> times;
    std::vector<int> drawingCounts;
};

class GuiSurfaceDraw : public Gui2DTest {
protected:
    void SetUp() override {
        Gui2DTest::SetUp();
        renderSystemLocal.guiBatch.Clear();
        view.renderView.viewTimeMs = 1234;
        for (int i = 0; i < 16; i += 5) {
            view.worldEntity.modelViewMatrix[i] = 1.0f;
            entity.modelMatrix[i] = 1.0f;
        }
        entity.modelMatrix[14] = 1.0f;   // the entity sits one unit up
        renderSystemLocal.currentView = &view;
        // A 64 x 48 screen on y = 5, s along x, t down z, texture 0..1.
        surface.geometry = Surface({{100, 5, 50, 0, 0}, {164, 5, 50, 1, 0}, {164, 5, 2, 1, 1}, {100, 5, 2, 0, 1}},
                                   {0, 1, 2, 0, 2, 3});
        surface.entity = &entity;
        gui.material = plain;
    }
    void TearDown() override {
        cvars->SetInteger("r_skipGuiShaders", 0);
        Gui2DTest::TearDown();
    }
    static zkVec3 Transform(const float m[16], float x, float y) {
        return zkVec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], x * m[2] + y * m[6] + m[14]);
    }

    frameView_t view{};
    visibleEntity_t entity{};
    viewSurface_t surface{};
    ScreenGui gui;
};

TEST_F(GuiSurfaceDraw, TheGuiScreenCoversOneUnitOfTheSurfaceTextureMapping) {
    R_DrawSurfaceGui(&gui, &surface);
    EXPECT_EQ(gui.times, (std::vector<int>{1234}));
    EXPECT_EQ(gui.drawingCounts, (std::vector<int>{1})) << "the redraw runs inside the world-surface bracket";
    EXPECT_EQ(zkUserInterfaceLocal::WorldGuiDrawingDepth(), 0);
    EXPECT_EQ(renderSystemLocal.guiNestingDepth, 0);
    EXPECT_EQ(renderSystemLocal.frameCounters.guiSurfs, 1);
    EXPECT_TRUE(renderSystemLocal.guiBatch.Verts().empty()) << "the batch is empty again afterwards";

    ASSERT_EQ(sink.surfaces.size(), 1u);
    const float* model = sink.surfaces[0].entity.modelMatrix;
    EXPECT_TRUE(Transform(model, 0, 0).Compare(zkVec3(100, 5, 51), SURFACE_DRAW_EPSILON));
    EXPECT_TRUE(Transform(model, 640, 480).Compare(zkVec3(164, 5, 3), SURFACE_DRAW_EPSILON));
    EXPECT_TRUE(Transform(sink.surfaces[0].entity.modelViewMatrix, 640, 0)
                    .Compare(zkVec3(164, 5, 51), SURFACE_DRAW_EPSILON));
}

TEST_F(GuiSurfaceDraw, NothingIsDrawnWhileSkippedOrTooDeep) {
    cvars->SetInteger("r_skipGuiShaders", 1);
    R_DrawSurfaceGui(&gui, &surface);
    cvars->SetInteger("r_skipGuiShaders", 2);
    renderSystemLocal.guiNestingDepth = MAX_GUI_NESTING;
    R_DrawSurfaceGui(&gui, &surface);
    EXPECT_TRUE(gui.times.empty());
    EXPECT_TRUE(sink.surfaces.empty());
    EXPECT_EQ(renderSystemLocal.frameCounters.guiSurfs, 0);
}

TEST_F(GuiSurfaceDraw, GuisInsideGuisStopAtTheNestingLimit) {
    gui.nestedSurface = &surface;
    R_DrawSurfaceGui(&gui, &surface);
    EXPECT_EQ(gui.times.size(), static_cast<size_t>(MAX_GUI_NESTING));
    EXPECT_EQ(gui.drawingCounts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(renderSystemLocal.guiNestingDepth, 0);
    EXPECT_EQ(zkUserInterfaceLocal::WorldGuiDrawingDepth(), 0);
}

// An error raised inside the redraw unwinds to the frame; the 2D GUIs drawn
// after it are not taken for world surfaces and the nesting starts afresh.
TEST_F(GuiSurfaceDraw, AnErrorInsideTheRedrawClosesTheWorldSurfaceBracket) {
    gui.nestedSurface = &surface;
    gui.raise = true;
    EXPECT_THROW(R_DrawSurfaceGui(&gui, &surface), zkException);
    EXPECT_EQ(zkUserInterfaceLocal::WorldGuiDrawingDepth(), 0);
    EXPECT_EQ(renderSystemLocal.guiNestingDepth, 0);
    // An end without a begin leaves the count at zero.
    SetWorldGuiDrawing(false);
    SetWorldGuiDrawing(true);
    EXPECT_EQ(zkUserInterfaceLocal::WorldGuiDrawingDepth(), 1);
    SetWorldGuiDrawing(false);
    EXPECT_EQ(zkUserInterfaceLocal::WorldGuiDrawingDepth(), 0);
}

}  // namespace
