// The GUI batch written into a render demo: vertices, indexes and surfaces
// read back field by field.

#include <gtest/gtest.h>

#include <vector>

#include "framework/files/DemoFile.h"
#include "engine/session/Session.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "tests/renderer/gui2d/Gui2DFixture.h"

namespace {

class GuiBatchDemo : public Gui2DTest {};

TEST_F(GuiBatchDemo, TheRecordHoldsEveryVertexIndexAndSurfaceInOrder) {
    batch.SetColor(1, 0.5f, 0.25f, 1);
    batch.DrawStretchPic(10, 20, 30, 40, 0, 0, 1, 1, plain);
    batch.DrawStretchTri(zkVec2(1, 2), zkVec2(3, 4), zkVec2(5, 6), zkVec2(0, 0), zkVec2(1, 0), zkVec2(1, 1), other);
    {
        // The inner scope ends the writer's life before the same path is opened for reading.
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/gui.demo"));
        batch.WriteDemoRecord(&demo);
    }
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForReading("demos/gui.demo"));
    int count = 0;
    demo.ReadInt(count);
    // Four corners of the picture and three of the triangle.
    ASSERT_EQ(count, 7);
    std::vector<zkVec3> positions;
    for (int v = 0; v < count; v++) {
        // The reads must follow the order of writing: position, texture coordinates, normal and
        // two tangents, 14 floats in all, then four colour bytes.
        zkVec3 xyz, normal, tangent0, tangent1;
        zkVec2 st;
        demo.ReadVec3(xyz);
        demo.ReadVec2(st);
        demo.ReadVec3(normal);
        demo.ReadVec3(tangent0);
        demo.ReadVec3(tangent1);
        for (int c = 0; c < 4; c++) {
            unsigned char byte;
            // The value is not checked, but the byte has to be consumed or the next vertex would
            // be read from the wrong place.
            demo.ReadUnsignedChar(byte);
        }
        positions.push_back(xyz);
        EXPECT_EQ(normal, zkVec3(0, 0, 1));
        EXPECT_EQ(tangent1, zkVec3(0, 1, 0));
        if (v == 2) {
            EXPECT_EQ(st, zkVec2(1, 1));
        }
    }
    // Vertex 2 is the picture's bottom right corner: 10 + 30 across and 20 + 40 down.
    EXPECT_EQ(positions[2], zkVec3(40, 60, 0));
    EXPECT_EQ(positions[6], zkVec3(5, 6, 0));
    demo.ReadInt(count);
    ASSERT_EQ(count, 9);
    std::vector<int> indexes(count);
    for (int& index : indexes) {
        demo.ReadInt(index);
    }
    // Indexes count from the first vertex of their own surface, so the triangle starts again at 0.
    // Its first two corners are swapped to 1, 0, 2.
    EXPECT_EQ(indexes, (std::vector<int>{3, 0, 2, 2, 0, 1, 1, 0, 2}));
    demo.ReadInt(count);
    ASSERT_EQ(count, 2);
    const zkMaterial* materials[2] = {plain, other};
    // First vertex, vertex count, first index, index count. The triangle's surface begins after
    // the picture's 4 vertices and 6 indexes.
    const std::vector<int> ranges[2] = {{0, 4, 0, 6}, {4, 3, 6, 3}};
    for (int s = 0; s < count; s++) {
        // Only tells whether a material is set; which one it is follows as a name at the end of
        // the surface.
        int materialPresence = 0;
        demo.ReadInt(materialPresence);
        EXPECT_NE(materialPresence, 0) << "the surface's material is set";
        float colour[4];
        for (float& channel : colour) {
            demo.ReadFloat(channel);
        }
        EXPECT_EQ(colour[1], 0.5f) << "a material change keeps the colour";
        std::vector<int> range(4);
        for (int& value : range) {
            demo.ReadInt(value);
        }
        EXPECT_EQ(range, ranges[s]);
        EXPECT_STREQ(demo.ReadHashString(), materials[s]->GetName());
    }
}

TEST_F(GuiBatchDemo, DemoPicturesWriteTheFramesBatchAfterTheRecordHeader) {
    renderSystemLocal.guiBatch.Clear();
    renderSystemLocal.guiBatch.SetColor(1, 1, 1, 1);
    renderSystemLocal.guiBatch.DrawStretchPic(0, 0, 640, 480, 0, 0, 1, 1, plain);
    // Nothing is written, and nothing fails, while no demo is recorded.
    renderSystemLocal.WriteDemoPics();
    {
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/pics.demo"));
        session->demoWriter = &demo;
        renderSystemLocal.WriteDemoPics();
        // Must be reset before the scope closes, or the session would keep a pointer to a
        // destroyed file.
        session->demoWriter = nullptr;
    }
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForReading("demos/pics.demo"));
    int token = 0;
    int command = 0;
    int vertexCount = 0;
    // Two integers identify the record, and the batch's own data follow at once, starting with the
    // vertex count: 4 for one picture.
    demo.ReadInt(token);
    demo.ReadInt(command);
    demo.ReadInt(vertexCount);
    EXPECT_EQ(token, DEMO_RENDER_TOKEN);
    EXPECT_EQ(command, DC_GUI_BATCH);
    EXPECT_EQ(vertexCount, 4);
}

TEST_F(GuiBatchDemo, DrawingDemoPicturesEmitsTheDemoBatchAsAFullScreenView) {
    renderSystemLocal.demoGuiBatch.Clear();
    renderSystemLocal.demoGuiBatch.SetColor(1, 1, 1, 1);
    renderSystemLocal.demoGuiBatch.DrawStretchPic(0, 0, 320, 240, 0, 0, 1, 1, plain);
    // Empties the ordinary batch so that the single view counted below can come only from the demo
    // batch.
    renderSystemLocal.guiBatch.Clear();
    renderSystemLocal.DrawDemoPics();
    ASSERT_EQ(Views().size(), 1u);
    // The view spans the virtual screen although the picture covers just a quarter of it.
    EXPECT_EQ(Views()[0]->renderView.width, 640);
    ASSERT_EQ(sink.surfaces.size(), 1u);
    EXPECT_EQ(sink.surfaces[0].material, plain);
    // The fixture frees the frame's batch but not this one, so each test that fills it has to free
    // it.
    renderSystemLocal.demoGuiBatch.Free();
}

// A demo played by a program without a renderer still loads its 2D records;
// showing them draws nothing, as all 2D drawing does while GL is down.
TEST_F(GuiBatchDemo, DemoPicturesDrawNothingWhileGLIsDown) {
    demoGuiBatch_t record;
    // Three vertices of 14 floats, the same layout the writer uses, with the colour bytes kept in
    // an array of their own.
    record.verts.assign(3 * 14, 0.0f);
    record.colours.assign(3 * 4, 255);
    record.indexes = {0, 1, 2};
    // The leading flag says that a material is named. After the colour come the vertex range and
    // the index range, both 0 to 3 here.
    record.surfaces = {demoGuiSurface_t{true, {1, 1, 1, 1}, 0, 3, 0, 3, "textures/plain"}};
    renderSystemLocal.demoGuiBatch.LoadDemoRecord(record);
    // Switched off only after loading, so the record itself is complete and just the drawing is
    // held back.
    glCaps.glRunning = false;
    renderSystemLocal.DrawDemoPics();
    glCaps.glRunning = true;
    EXPECT_TRUE(Views().empty());
    EXPECT_TRUE(sink.surfaces.empty());
    // The skipped call left the loaded batch as it was, so no second load is needed.
    renderSystemLocal.DrawDemoPics();
    EXPECT_EQ(Views().size(), 1u) << "the same record draws once GL runs";
    renderSystemLocal.demoGuiBatch.Free();
}

// A replayed surface whose record names no material reaches the front end
// only with one: the named surface is drawn, the unnamed one is not.
TEST_F(GuiBatchDemo, ReplayedSurfacesWithoutAMaterialAreNotDrawn) {
    demoGuiBatch_t record;
    record.verts.assign(3 * 14, 0.0f);
    record.colours.assign(3 * 4, 255);
    record.indexes = {0, 1, 2};
    const demoGuiSurface_t unnamed{false, {1, 1, 1, 1}, 0, 3, 0, 3, ""};
    const demoGuiSurface_t named{true, {1, 1, 1, 1}, 0, 3, 0, 3, "textures/plain"};
    // The unnamed surface comes first, so the emitter has to step over it and carry on; stopping
    // there would lose the named one.
    record.surfaces = {unnamed, named};
    renderSystemLocal.demoGuiBatch.LoadDemoRecord(record);
    // Loading keeps both surfaces. The one without a material is dropped only when the batch is
    // emitted.
    ASSERT_EQ(renderSystemLocal.demoGuiBatch.Surfaces().size(), 2u);
    renderSystemLocal.guiBatch.Clear();
    renderSystemLocal.DrawDemoPics();
    ASSERT_EQ(Views().size(), 1u);
    ASSERT_EQ(sink.surfaces.size(), 1u);
    EXPECT_EQ(sink.surfaces[0].material, plain);
    renderSystemLocal.demoGuiBatch.Free();
}

}  // namespace
