// The GUI batch: clipping of stretched pictures, surfaces split by material
// and colour, triangles and vertex lists, and the views and surfaces it
// emits.

#include <gtest/gtest.h>

#include <vector>

#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"
#include "tests/renderer/gui2d/Gui2DFixture.h"

namespace {

// Clipped coordinates come from divisions such as 160 / 960, which floats do not hold exactly.
constexpr float EPSILON = 1e-5f;

// One picture to draw and what should be left of it. Every case starts from texture coordinates 0
// to 1, so the expected ones are also the fractions of the picture that remain.
struct picCase_t {
    const char* name;
    float x, y, w, h;
    float x1, y1, x2, y2;     // drawn rectangle
    float s1, t1, s2, t2;     // texture rectangle left
};

class GuiBatchPics : public Gui2DTest {};

TEST_F(GuiBatchPics, PicturesAreClippedToTheScreenWithTextureCoordinatesKeptInProportion) {
    // Cutting a share off the picture cuts the same share off its texture. "left" loses 10 of its
    // 20 units, so s starts at 0.5; "right" would reach 670 and keeps 10 of 40, so s ends at 0.25.
    // "both sides" runs from -160 to 800: 160 / 960 is 1/6 and 800 / 960 is 5/6.
    const picCase_t cases[] = {
        {"inside", 100, 50, 20, 10, 100, 50, 120, 60, 0, 0, 1, 1},
        {"left", -10, 0, 20, 20, 0, 0, 10, 20, 0.5f, 0, 1, 1},
        {"top", 0, -5, 20, 20, 0, 0, 20, 15, 0, 0.25f, 1, 1},
        {"right", 630, 0, 40, 20, 630, 0, 640, 20, 0, 0, 0.25f, 1},
        {"bottom", 0, 470, 20, 40, 0, 470, 20, 480, 0, 0, 1, 0.25f},
        {"both sides", -160, 0, 960, 20, 0, 0, 640, 20, 1.0f / 6, 0, 5.0f / 6, 1},
    };
    for (const picCase_t& c : cases) {
        // The batch only grows, so it is emptied for each case to keep the corners at 0 to 3.
        batch.Clear();
        batch.DrawStretchPic(c.x, c.y, c.w, c.h, 0, 0, 1, 1, plain);
        ASSERT_EQ(batch.Verts().size(), 4u) << c.name;
        const auto& v = batch.Verts();
        // Corner 0 is the top left and corner 2 the bottom right, so these two fix the whole
        // rectangle.
        EXPECT_NEAR(v[0].xyz.x, c.x1, EPSILON) << c.name;
        EXPECT_NEAR(v[0].xyz.y, c.y1, EPSILON) << c.name;
        EXPECT_NEAR(v[2].xyz.x, c.x2, EPSILON) << c.name;
        EXPECT_NEAR(v[2].xyz.y, c.y2, EPSILON) << c.name;
        EXPECT_NEAR(v[0].st.x, c.s1, EPSILON) << c.name;
        EXPECT_NEAR(v[0].st.y, c.t1, EPSILON) << c.name;
        EXPECT_NEAR(v[2].st.x, c.s2, EPSILON) << c.name;
        EXPECT_NEAR(v[2].st.y, c.t2, EPSILON) << c.name;
        EXPECT_NEAR(v[1].xyz.x, c.x2, EPSILON) << c.name << ": corner 1 is the top right";
        EXPECT_NEAR(v[3].xyz.y, c.y2, EPSILON) << c.name << ": corner 3 is the bottom left";
        EXPECT_EQ(v[1].normal, zkVec3(0, 0, 1));
        EXPECT_EQ(v[1].tangents[1], zkVec3(0, 1, 0));
    }
}

TEST_F(GuiBatchPics, NothingIsAddedOffScreenWithoutAMaterialOrWithoutGL) {
    // Ends at x = -10, wholly left of the screen.
    batch.DrawStretchPic(-30, 0, 20, 20, 0, 0, 1, 1, plain);
    // Starts at y = 480, where the screen ends, so no part of it is visible.
    batch.DrawStretchPic(0, 480, 20, 20, 0, 0, 1, 1, plain);
    batch.DrawStretchPic(0, 0, 0, 20, 0, 0, 1, 1, plain);
    batch.DrawStretchPic(0, 0, 20, 20, 0, 0, 1, 1, nullptr);
    // From here until it is switched on again, both drawing and setting a colour must be ignored.
    glCaps.glRunning = false;
    batch.DrawStretchPic(0, 0, 20, 20, 0, 0, 1, 1, plain);
    batch.SetColor(1, 0, 0, 1);
    glCaps.glRunning = true;
    EXPECT_TRUE(batch.Verts().empty());
    // A cleared batch already holds one empty surface. Its green starts at 1, and the ignored call
    // would have made it 0.
    ASSERT_EQ(batch.Surfaces().size(), 1u);
    EXPECT_EQ(batch.Surfaces()[0].color[1], 1.0f) << "a colour set without GL is ignored";
}

TEST_F(GuiBatchPics, ConsecutivePicturesShareASurfaceAndIndexFromItsFirstVertex) {
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    batch.DrawStretchPic(20, 0, 10, 10, 0, 0, 1, 1, plain);
    ASSERT_EQ(batch.Surfaces().size(), 1u);
    // Each picture is two triangles, 3 0 2 and 2 0 1. The second one adds the 4 vertices already
    // in the surface, giving 7 4 6 and 6 4 5.
    EXPECT_EQ(batch.Indexes(), (std::vector<int>{3, 0, 2, 2, 0, 1, 7, 4, 6, 6, 4, 5}));
    batch.DrawStretchPic(40, 0, 10, 10, 0, 0, 1, 1, other);
    ASSERT_EQ(batch.Surfaces().size(), 2u);
    const guiBatchSurface_t& second = batch.Surfaces()[1];
    EXPECT_EQ(second.material, other);
    // The new surface starts after the 8 vertices and 12 indexes of the first two pictures.
    EXPECT_EQ((std::vector<int>{second.firstVert, second.numVerts, second.firstIndex, second.numIndexes}),
              (std::vector<int>{8, 4, 12, 6}));
    EXPECT_EQ(std::vector<int>(batch.Indexes().begin() + 12, batch.Indexes().end()),
              (std::vector<int>{3, 0, 2, 2, 0, 1}))
        << "indexes are relative to their own surface";
}

TEST_F(GuiBatchPics, ColoursSplitOnlySurfacesThatHoldGeometry) {
    // The surface that exists after Clear carries the fallback material until the first picture
    // names another.
    const guiBatchSurface_t& first = batch.Surfaces()[0];
    EXPECT_EQ(first.material, renderSystemLocal.fallbackMaterial);
    batch.SetColor(1, 1, 1, 1);
    batch.SetColor(0, 1, 0, 1);
    EXPECT_EQ(batch.Surfaces().size(), 1u) << "an empty surface only changes its colour";
    EXPECT_EQ(batch.Surfaces()[0].color[0], 0.0f);

    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    // Setting the colour already in use must not split the surface, even though it now holds
    // geometry.
    batch.SetColor(0, 1, 0, 1);
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    EXPECT_EQ(batch.Surfaces().size(), 1u) << "the unchanged colour keeps the surface";

    // The colour differs from the previous one on every pass: red goes 0, 1, 0, 1, and the first
    // pass also drops the green set above. That opens four surfaces on top of the existing one.
    for (int i = 0; i < 4; i++) {
        batch.SetColor(i % 2, 0, 0, 1);
        batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    }
    ASSERT_EQ(batch.Surfaces().size(), 5u);
    for (int i = 1; i < 5; i++) {
        // Surface 0 was there before the loop, so surface i comes from pass i - 1.
        EXPECT_EQ(batch.Surfaces()[i].color[0], static_cast<float>((i - 1) % 2));
        EXPECT_EQ(batch.Surfaces()[i].material, plain) << "a new surface inherits the material";
        EXPECT_EQ(batch.Surfaces()[i].numVerts, 4);
    }
}

TEST_F(GuiBatchPics, TrianglesAndVertexListsAppendRelativeToTheSurface) {
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    batch.DrawStretchTri(zkVec2(1, 2), zkVec2(3, 4), zkVec2(5, 6), zkVec2(0, 0), zkVec2(1, 0), zkVec2(1, 1), plain);
    // The triangle's corners are stored as vertices 4 to 6 and indexed 1, 0, 2 from there, which
    // gives 5, 4, 6.
    EXPECT_EQ(std::vector<int>(batch.Indexes().begin() + 6, batch.Indexes().end()), (std::vector<int>{5, 4, 6}));
    EXPECT_EQ(batch.Verts()[6].xyz, zkVec3(5, 6, 0));
    EXPECT_EQ(batch.Verts()[5].st, zkVec2(1, 0));

    zkDrawVert list[4]{};
    for (int i = 0; i < 4; i++) {
        list[i].xyz.Set(static_cast<float>(i), 10.0f * i, 0.5f);
        list[i].st.Set(0.25f * i, 0.0f);
        // A normal that the batch itself never writes, so it shows whether vertices were copied or
        // rebuilt.
        list[i].normal.Set(1, 0, 0);
    }
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    // The last argument turns clipping off. The four vertices go in at 7 to 10, and each index of
    // the list is raised by 7.
    batch.DrawVertexList(list, quad, 4, 6, plain, false);
    EXPECT_EQ(std::vector<int>(batch.Indexes().begin() + 9, batch.Indexes().end()),
              (std::vector<int>{7, 8, 9, 7, 9, 10}));
    EXPECT_EQ(batch.Verts()[8].normal, zkVec3(1, 0, 0)) << "unclipped vertices pass unchanged";

    // With clipping on, the shared corners are not reused: the two triangles add 2 x 3 vertices,
    // taking 11 to 17, and as many indexes, taking 15 to 21.
    batch.DrawVertexList(list, quad, 4, 6, plain, true);
    const guiBatchSurface_t& surface = batch.Surfaces()[0];
    EXPECT_EQ(surface.numVerts, 17) << "each clipped triangle becomes three new points";
    EXPECT_EQ(surface.numIndexes, 21);
    EXPECT_EQ(std::vector<int>(batch.Indexes().begin() + 15, batch.Indexes().end()),
              (std::vector<int>{11, 12, 13, 14, 15, 16}));
    // Vertex 16 is the last corner of triangle 0, 2, 3, so it comes from list[3]. It lies inside
    // the screen, so its position and texture coordinates stay as they were, while the normal is
    // replaced by the batch's own.
    EXPECT_EQ(batch.Verts()[16].xyz, zkVec3(3, 30, 0.5f));
    EXPECT_EQ(batch.Verts()[16].st, zkVec2(0.75f, 0));
    EXPECT_EQ(batch.Verts()[16].normal, zkVec3(0, 0, 1));

    // A count of zero is enough to skip the call, even with valid pointers and indexes.
    batch.DrawVertexList(list, quad, 0, 6, plain, false);
    batch.DrawVertexList(nullptr, quad, 4, 6, plain, false);
    batch.DrawVertexList(list, nullptr, 4, 6, plain, false);
    EXPECT_EQ(batch.Surfaces()[0].numVerts, 17) << "empty or missing lists add nothing";
}

class GuiBatchEmit : public Gui2DTest {
protected:
    void SetUp() override {
        Gui2DTest::SetUp();
        // Gives the window the size the viewport tests count on, 1280 by 720. After this the queue
        // holds RCMD_NOP and RCMD_SET_BUFFER before a test draws anything.
        renderSystemLocal.BeginFrame(1280, 720);
        gl.Clear();
    }
    void TearDown() override {
        // A test may point this at a local texture, which must not stay referenced after the test
        // returns.
        renderSystemLocal.currentRenderTexture = nullptr;
        Gui2DTest::TearDown();
    }
    // Walks the linked command list from its head, so the ids come out in the order they were
    // queued.
    std::vector<int> QueuedIds() const {
        std::vector<int> ids;
        for (const renderCommandHeader_t* c = R_RenderCommandList(); c != nullptr; c = c->next) {
            ids.push_back(c->commandId);
        }
        return ids;
    }
    // Corners as a vector, to compare and print in one go. The second corner is inclusive: a width
    // of 1280 ends at 1279.
    static std::vector<int> Rect(const zkPixelRect& r) { return {r.x1, r.y1, r.x2, r.y2}; }
};

TEST_F(GuiBatchEmit, AnEmptyBatchQueuesNothing) {
    // A colour alone leaves the one surface empty, so there is nothing to emit.
    batch.SetColor(1, 0, 0, 1);
    batch.EmitFullScreenView();
    EXPECT_TRUE(Views().empty());
    EXPECT_EQ(QueuedIds(), (std::vector<int>{RCMD_NOP, RCMD_SET_BUFFER}));
}

TEST_F(GuiBatchEmit, TheViewIsOrthographicOverTheVirtualScreenWithOneSurfacePerBatchSurface) {
    // The GUI time, not a game time, must reach the view.
    renderSystemLocal.guiShaderTime = 2.5f;
    batch.SetColor(1, 0, 0, 0.5f);
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    batch.SetColor(0, 0, 1, 1);
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, other);
    // Opens a third surface that never gets geometry. It still counts towards maxSurfaces but is
    // not handed to the sink.
    batch.SetColor(0, 1, 0, 1);
    batch.EmitFullScreenView();
    ASSERT_EQ(Views().size(), 1u);
    const frameView_t* view = Views()[0];
    EXPECT_EQ(view->renderView.width, 640);
    EXPECT_EQ(view->renderView.height, 480);
    EXPECT_EQ(view->timeSeconds, 2.5f);
    EXPECT_EQ(view->maxSurfaces, 3);
    // Column by column, it maps x from 0..640 to -1..1 and y from 0..480 to 1..-1, so y grows
    // downwards: x = 640 gives 640 x 2 / 640 - 1 = 1, and y = 480 gives -2 + 1 = -1.
    const float expected[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, -2, 0, -1, 1, -1, 1};
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(view->projectionMatrix[i], expected[i]) << i;
        // Every fifth element lies on the diagonal, so this expects the identity. The model matrix
        // is left all zero.
        EXPECT_EQ(view->worldEntity.modelViewMatrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(view->worldEntity.modelMatrix[i], 0.0f) << i;
    }
    ASSERT_EQ(sink.surfaces.size(), 2u) << "the empty last surface adds nothing";
    EXPECT_EQ(sink.surfaces[0].material, plain);
    EXPECT_EQ(std::vector<float>(sink.surfaces[0].color, sink.surfaces[0].color + 4),
              (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(sink.surfaces[1].material, other);
    const triSurface_t* tri = sink.surfaces[1].geometry;
    ASSERT_EQ(tri->numVerts, 4);
    EXPECT_EQ(tri->numIndexes, 6);
    // The second surface starts at batch vertex 4. The queued view needs data of its own because
    // the batch may be cleared before the view is drawn.
    EXPECT_NE(tri->verts, &batch.Verts()[4]) << "the geometry is a frame copy";
    // Vertex 2 of the copy is vertex 4 + 2 of the batch.
    EXPECT_EQ(tri->verts[2].xyz, batch.Verts()[6].xyz);
    // The vertices were also placed in the vertex cache during the emit.
    EXPECT_NE(tri->ambientCache, nullptr);
    EXPECT_EQ(renderSystemLocal.currentView, nullptr) << "the current view is put back";
    EXPECT_EQ(QueuedIds().back(), RCMD_DRAW_VIEW);
}

TEST_F(GuiBatchEmit, TheViewportFollowsCropAspectRegionOrRenderTexture) {
    glCaps.aspectRegion = {160, 0, 960, 720};
    // Emitting does not empty this batch, so one picture serves the first three views.
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);

    batch.EmitFullScreenView();
    renderSystemLocal.use2DAspectCorrection = false;
    batch.EmitFullScreenView();
    // Correction is on again for the next view, which shows that a render texture takes precedence
    // over the aspect region.
    renderSystemLocal.use2DAspectCorrection = true;
    zkImage image("_gui2dTarget");
    image.opts.width = 256;
    image.opts.height = 128;
    zkRenderTexture texture(&image, nullptr);
    renderSystemLocal.currentRenderTexture = &texture;
    batch.EmitFullScreenView();
    // The texture is still set here, so the crop takes precedence over it. 320 by 240 is half the
    // virtual screen each way, which makes 640 by 360 of the window.
    renderSystemLocal.CropRenderSize(320, 240, false, false);
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    batch.EmitFullScreenView();
    renderSystemLocal.currentRenderTexture = nullptr;

    ASSERT_EQ(Views().size(), 4u);
    // The region is given as x, y, width and height: 160 + 960 - 1 = 1119.
    EXPECT_EQ(Rect(Views()[0]->viewport), (std::vector<int>{160, 0, 1119, 719})) << "aspect region";
    EXPECT_EQ(Rect(Views()[1]->viewport), (std::vector<int>{0, 0, 1279, 719})) << "whole window";
    EXPECT_EQ(Rect(Views()[2]->viewport), (std::vector<int>{0, 0, 255, 127})) << "render texture";
    EXPECT_EQ(Rect(Views()[3]->viewport), (std::vector<int>{0, 0, 639, 359})) << "crop";
    // The scissor is relative to the viewport, so it starts at 0 even though the region starts at
    // 160.
    EXPECT_EQ(Rect(Views()[0]->scissor), (std::vector<int>{0, 0, 959, 719}));
    EXPECT_EQ(Rect(Views()[3]->scissor), (std::vector<int>{0, 0, 639, 359}));
}

TEST_F(GuiBatchEmit, TheRenderSystemEmitsTheBatchBeforeCropsCapturesTargetsAndAspectChanges) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    // Puts one picture into the render system's batch, runs a step and returns how many views that
    // step added. The pending picture must go out under the old state, so each step below has to
    // give exactly one.
    const auto drawAndCount = [&](auto step) {
        rs.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
        // Taken after the draw, so only views added by the step itself are counted.
        const size_t before = Views().size();
        step();
        EXPECT_TRUE(rs.guiBatch.Verts().empty()) << "the batch is cleared after it is emitted";
        return Views().size() - before;
    };
    EXPECT_EQ(drawAndCount([&] { rs.CropRenderSize(320, 240, false, false); }), 1u);
    EXPECT_EQ(drawAndCount([&] { rs.CaptureRenderToImage("_gui2dCapture"); }), 1u);
    EXPECT_EQ(drawAndCount([&] { rs.UnCrop(); }), 1u);
    EXPECT_EQ(drawAndCount([&] { rs.Set2DAspectCorrection(false); }), 1u);
    EXPECT_EQ(drawAndCount([&] { rs.SetRenderTexture(nullptr, 0); }), 1u);
    rs.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    // The flag is already false from the step above, so the picture stays pending and adds no
    // command to the list below.
    rs.Set2DAspectCorrection(false);
    EXPECT_FALSE(rs.guiBatch.Verts().empty()) << "setting the flag it already has emits nothing";

    const std::vector<int> ids = QueuedIds();
    // The capture and the texture change queue a command of their own, and it must come after the
    // view that flushes the batch. Crops and the aspect flag only change how later views are set
    // up and queue nothing more.
    const std::vector<int> expected{RCMD_NOP,       RCMD_SET_BUFFER, RCMD_DRAW_VIEW, RCMD_DRAW_VIEW,
                                    RCMD_COPY_RENDER, RCMD_DRAW_VIEW, RCMD_DRAW_VIEW, RCMD_DRAW_VIEW,
                                    RCMD_SET_RENDER_TEXTURE};
    EXPECT_EQ(ids, expected);
}

TEST_F(GuiBatchEmit, AScreenOfGlyphsInOneColourBeyondOneFrameBlockStillDraws) {
    constexpr int GLYPHS = 4200;   // 16800 vertices: more than one frame block of vertices
    for (int i = 0; i < GLYPHS; i++) {
        // 80 columns of 8 and 30 rows of 16 fill the screen exactly. Rows wrap after 2400 glyphs,
        // so no glyph is clipped or dropped and the vertex count stays at four each.
        batch.DrawStretchPic(static_cast<float>(i % 80) * 8, static_cast<float>(i / 80 % 30) * 16, 8, 16, 0, 0,
                             1.0f / 16, 1.0f / 16, plain);
    }
    ASSERT_EQ(batch.Surfaces().size(), 1u);
    batch.EmitFullScreenView();
    ASSERT_EQ(sink.surfaces.size(), 1u);
    const triSurface_t* tri = sink.surfaces[0].geometry;
    ASSERT_EQ(tri->numVerts, GLYPHS * 4);
    ASSERT_EQ(tri->numIndexes, GLYPHS * 6);
    EXPECT_EQ(tri->verts[GLYPHS * 4 - 1].xyz, batch.Verts().back().xyz);
    // The last glyph starts at vertex 16796 and its indexes end with corner 1, which is 16797, or
    // 16800 - 3.
    EXPECT_EQ(tri->indexes[GLYPHS * 6 - 1], GLYPHS * 4 - 3);
    EXPECT_NE(frameData->oversized, nullptr) << "the copy took a block of its own";
}

TEST_F(GuiBatchEmit, SurfacesJoinTheCurrentViewThroughTheModelMatrix) {
    frameView_t view{};
    // The view scales by 2 along the whole diagonal and, set below, shifts x by 7, so the order of
    // multiplication shows in the result.
    for (int i = 0; i < 16; i++) {
        view.worldEntity.modelViewMatrix[i] = i % 5 == 0 ? 2.0f : 0.0f;
    }
    view.worldEntity.modelViewMatrix[12] = 7.0f;
    renderSystemLocal.currentView = &view;
    // Moves the surface by 3 along x and does nothing else.
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    batch.DrawStretchPic(0, 0, 10, 10, 0, 0, 1, 1, plain);
    // The flag becomes the entity's weaponDepthRange.
    batch.EmitIntoCurrentView(model, true);
    ASSERT_EQ(sink.surfaces.size(), 1u);
    const visibleEntity_t& entity = sink.surfaces[0].entity;
    EXPECT_TRUE(entity.weaponDepthRange);
    EXPECT_EQ(entity.modelMatrix[12], 3.0f);
    EXPECT_EQ(entity.modelViewMatrix[0], 2.0f);
    EXPECT_EQ(entity.modelViewMatrix[12], 13.0f) << "3 x 2 + 7: the model's offset through the view";
    EXPECT_EQ(entity.modelViewMatrix[15], 2.0f);
    // The surfaces went into the view already being built, so no view of their own is queued.
    EXPECT_TRUE(Views().empty());
}

TEST_F(GuiBatchEmit, ColourEscapesInTextStartNewSurfacesWithTheGivenAlpha) {
    zkRenderSystemLocal& rs = renderSystemLocal;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    // Four characters are drawn: a, b, c and the last caret. "^1" and "^^" only switch the colour,
    // and the caret at the end has no code after it, so it counts as text.
    rs.DrawSmallStringExt(0, 0, "a^1b^^c^", grey, false, plain);
    const auto& surfaces = rs.guiBatch.Surfaces();
    ASSERT_EQ(surfaces.size(), 4u) << "grey a, red b, then c and the trailing caret, then white";
    EXPECT_EQ(surfaces[0].numVerts, 4);
    EXPECT_EQ(surfaces[1].color[0], 1.0f);
    // An escape replaces red, green and blue but keeps the alpha passed in.
    EXPECT_EQ(surfaces[1].color[3], 0.25f);
    EXPECT_EQ(surfaces[2].numVerts, 8) << "'^^' is an escape, so c and the final '^' are drawn";
    const float* caret = zkStr::ColorForCode('^');
    EXPECT_EQ(surfaces[2].color[2], caret[2]);
    // Vertex 12 opens the fourth glyph. At 8 units per glyph it sits at 24, so escapes take up no
    // width.
    EXPECT_NEAR(rs.guiBatch.Verts()[12].xyz.x, 24.0f, EPSILON);
    // The low four bits of the character choose the column in a 16 by 16 glyph sheet: 94 & 15 is
    // 14, so s is 0.875.
    EXPECT_NEAR(rs.guiBatch.Verts()[12].st.x, ('^' & 15) / 16.0f, EPSILON);
    EXPECT_EQ(surfaces[3].color[0], 1.0f);
    // The colour is put back to white after the string, which opens a surface that stays empty
    // until the next draw.
    EXPECT_EQ(surfaces[3].numVerts, 0);
}

}  // namespace
