// The GL debug views through the recording GL table: which surfaces and
// edges they draw, in which colours, the stencil-level painting, the test
// image placement, the order of the debug pass and the overdraw set-up.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/decl/DeclManagerLocal.h"
#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/debug/DebugToolsPass.h"
#include "renderer/debug/DebugViews.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "tests/renderer/ShippedData.h"
#include "tests/renderer/world/WorldFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// One surface of bare triangles: vertexes with positions and texture
// coordinates, and the index list.
struct testSurface_t {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
    triSurface_t tri{};
    viewSurface_t surf{};

    // Points the geometry at the vectors' own storage, so call it after the vectors are filled,
    // and again whenever one is assigned anew, since size and address may change. surf points into
    // this same object, so a copy would still refer to the original's tri.
    void Finish(const visibleEntity_t* entity) {
        tri.verts = verts.data();
        tri.numVerts = static_cast<int>(verts.size());
        tri.indexes = indexes.data();
        tri.numIndexes = static_cast<int>(indexes.size());
        surf.geometry = &tri;
        surf.entity = entity;
    }
};

// Starts from a zeroed vertex, so the normal stays zero until a test sets it. All vertexes lie in
// the plane z = 0.
zkDrawVert Vert(float x, float y, float s, float t) {
    zkDrawVert v{};
    v.xyz.Set(x, y, 0);
    v.st.x = s;
    v.st.y = t;
    return v;
}

class DebugViews : public WorldTest {
protected:
    // Builds a view of 64 by 48 pixels by hand, its corners running from 0, 0 to 63, 47 to match
    // the window size, and hooks it into the back end, where the debug views look for it.
    void SetUp() override {
        WorldTest::SetUp();
        imageManager->Init();
        view = frameView_t{};
        view.viewport = {0, 0, 63, 47, 0.0f, 1.0f};
        view.scissor = view.viewport;
        // The world entity heads the list of visible entities; a test adds another by hanging it
        // on worldEntity.next.
        view.visibleEntities = &view.worldEntity;
        view.renderWorld = world;
        backEndContext.view = &view;
        glCaps.windowWidth = 64;
        glCaps.windowHeight = 48;
        // The debug queues are globals shared by the tests of the program, so what an earlier test
        // queued is expired before this one draws.
        RB_ExpireDebugLines(0);
        RB_ExpireDebugText(0);
        RB_ExpireDebugPolygons(0);
        // Comes last, so that the counts and first positions a test looks up cover just the calls
        // made after set-up.
        gl.Clear();
    }
    // Console variables are globals and would switch a debug view on in the next test. One that is
    // not in this list has to be set back by the test that changes it, as the light count and
    // normals tests do.
    void TearDown() override {
        for (zkCVar* cvar : {&r_showShadowCount, &r_showTris, &r_showEdges, &r_showIntensity, &r_showOverDraw,
                             &r_showViewEntitys, &r_showTexturePolarity, &r_showSilhouette}) {
            cvar->SetInteger(0);
        }
        // The view is a member of the fixture and goes away with it, so the back end must not keep
        // its address.
        backEndContext.view = nullptr;
        WorldTest::TearDown();
    }
    // Position of the first call starting with `prefix` at or after `from`; -1 when none.
    int Find(const std::string& prefix, int from = 0) const {
        // A start of -1 turns into the largest size_t, the loop ends at once and the result is -1
        // again: a search chained onto a miss is a miss too.
        for (size_t i = static_cast<size_t>(from); i < gl.calls.size(); i++) {
            // rfind with position 0 can match at the very start only, which makes it a "starts
            // with" test.
            if (gl.calls[i].rfind(prefix, 0) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A shadow volume of count indexes, count - capIndexes of them without
    // caps; as the front end builds one, it has shadow vertexes and no
    // ordinary ones.
    void AddShadowVolume(testSurface_t& volume, int count, int capIndexes) {
        // The index values are all zero, as just their number matters: it shows up in the recorded
        // glDrawElements call and tells the volumes apart.
        volume.indexes.assign(static_cast<size_t>(count), 0);
        volume.Finish(&view.worldEntity);
        // Has to follow Finish, which has just set the vertex pointer and count from the empty
        // vector.
        volume.tri.verts = nullptr;
        volume.tri.numVerts = 8;
        volume.tri.shadowVertexes = shadowVertexes;
        // For 12 indexes of which 6 are caps this gives 6; with no caps it equals numIndexes,
        // which marks a volume that was built without them.
        volume.tri.shadowIndexesWithoutCaps = count - capIndexes;
        volume.tri.shadowVertexCache = &shadowCache;
        // Pushes the volume on the front of the light's list, so the one added last is walked
        // first.
        volume.surf.nextLightSurface = light.globalShadowSurfaces;
        light.globalShadowSurfaces = &volume.surf;
    }

    GLRecorder gl;
    frameView_t view{};
    visibleLight_t light{};
    shadowVertex_t shadowVertexes[8] = {};
    // One cache block over the eight shadow vertexes serves every test surface that needs one; the
    // light count test hands it out as the ambient cache as well.
    vertCache_t shadowCache{0, reinterpret_cast<unsigned char*>(shadowVertexes), false, 0, 0, CACHE_USED,
                            nullptr, nullptr, nullptr, 0};
};

// The two volumes have 6 and 12 indexes, so each recorded draw call names its volume. Modes 1 and
// 2 draw both, mode 3 the one without caps and mode 4 the one with caps.
TEST_F(DebugViews, ShadowCountModesChooseVolumesByTheirCaps) {
    testSurface_t capless;
    testSurface_t capped;
    AddShadowVolume(capless, 6, 0);
    AddShadowVolume(capped, 12, 6);
    view.visibleLights = &light;
    struct modeCase_t {
        int mode;
        bool drawsCapless, drawsCapped;
        const char* label;
    };
    const modeCase_t cases[] = {
        {1, true, true, ""}, {2, true, true, "all shadows "}, {3, true, false, "turboShadows "},
        {4, false, true, "static shadows "}};
    for (const modeCase_t& c : cases) {
        SCOPED_TRACE(c.mode);
        r_showShadowCount.SetInteger(c.mode);
        // Calls and console text are emptied for each mode; otherwise a draw or a label from the
        // mode before would satisfy the checks.
        gl.Clear();
        TestHost().common.Clear();
        RB_DebugShadowCount();
        EXPECT_EQ(gl.Made("glDrawElements(0x4, 6)"), c.drawsCapless);
        EXPECT_EQ(gl.Made("glDrawElements(0x4, 12)"), c.drawsCapped);
        const std::string printed = TestHost().common.Output();
        EXPECT_EQ(printed.find("overdraw: ") != std::string::npos, c.mode > 1) << printed;
        if (*c.label != '\0') {
            // Finding the label at position 0 means that the printed line opens with it, ahead of
            // the overdraw figure.
            EXPECT_EQ(printed.rfind(c.label, 0), 0u) << printed;
        }
        EXPECT_TRUE(gl.Made("glStencilOp(0x1e00, 0x1e02, 0x1e02)")) << "depth fail and pass both count";
    }
}

// The global surface has 3 indexes and the local one 6, so the order of the two draws can be read
// from the log although both use the same vertexes.
TEST_F(DebugViews, LightCountCountsEveryLitSurfaceGlobalListFirst) {
    testSurface_t global;
    testSurface_t local;
    for (testSurface_t* s : {&global, &local}) {
        s->verts.assign(3, zkDrawVert{});
        s->indexes.assign(s == &global ? 3 : 6, 0);
        s->Finish(&view.worldEntity);
        // Lit surfaces are drawn from their ambient cache, unlike the shadow volumes above, which
        // carry a shadow cache.
        s->tri.ambientCache = &shadowCache;
    }
    light.globalLitSurfaces = &global.surf;
    light.localLitSurfaces = &local.surf;
    view.visibleLights = &light;
    struct modeCase_t {
        int mode;
        const char* stencilOp;
        bool printsAverage;
    };
    // The three arguments are the stencil actions for stencil fail, depth fail and depth pass.
    // Mode 1 keeps the value on a depth fail (0x1e00) and so counts visible surfaces; the other
    // two increment there as well (0x1e02).
    const modeCase_t cases[] = {{1, "glStencilOp(0x1e00, 0x1e00, 0x1e02)", false},
                                {2, "glStencilOp(0x1e00, 0x1e02, 0x1e02)", false},
                                {3, "glStencilOp(0x1e00, 0x1e02, 0x1e02)", true}};
    for (const modeCase_t& c : cases) {
        SCOPED_TRACE(c.mode);
        r_showLightCount.SetInteger(c.mode);
        gl.Clear();
        TestHost().common.Clear();
        RB_DebugLightCount();
        EXPECT_TRUE(gl.Made(c.stencilOp)) << "hidden surfaces count from mode 2 on";
        // Asserted, because a miss gives -1 and any later position would then pass as "after the
        // first draw".
        const int first = Find("glDrawElements(0x4, 3)");
        ASSERT_GE(first, 0);
        EXPECT_GT(Find("glDrawElements(0x4, 6)"), first);
        EXPECT_TRUE(gl.Made("glVertexPointer(3, 64)"));
        EXPECT_GT(Find("glStencilFunc(0x202, 5, 255)"), first) << "then the levels are painted";
        EXPECT_EQ(TestHost().common.Output().find("overdraw: ") != std::string::npos, c.printsAverage);
    }
    // TearDown does not reset this variable.
    r_showLightCount.SetInteger(0);
}

TEST_F(DebugViews, StencilLevelsPaintSixColoursAndLeaveTheRestWhite) {
    RB_PaintStencilLevels();
    const int clear = Find("glClearColor(1, 1, 1, 1)");
    ASSERT_GE(clear, 0);
    EXPECT_GT(Find("glClear(0x4000)", clear), clear) << "white first, for levels above 5";
    const char* const colours[] = {"glColor3f(0, 0, 0)", "glColor3f(1, 0, 0)", "glColor3f(0, 1, 0)",
                                   "glColor3f(0, 0, 1)", "glColor3f(0, 1, 1)", "glColor3f(1, 0, 1)"};
    // Each search goes on from the previous hit, so the colours must appear in rising level order,
    // all of them after the clear.
    int at = clear;
    for (int level = 0; level < 6; level++) {
        at = Find(colours[level], at);
        ASSERT_GE(at, 0) << level;
        // The stencil test must come directly after its colour. Level 2, for instance, is
        // glColor3f(0, 1, 0) followed by an equality test (0x202) against 2.
        EXPECT_EQ(gl.calls[static_cast<size_t>(at) + 1], "glStencilFunc(0x202, " + std::to_string(level) + ", 255)");
    }
    // One polygon for each of the six levels.
    EXPECT_EQ(gl.Count("glBegin(0x9)"), 6);
    EXPECT_EQ(gl.Count("glPushAttrib"), gl.Count("glPopAttrib()"));
    // The painting ends with a stencil test that always passes, so that later drawing is not
    // limited to the last level.
    EXPECT_EQ(gl.calls.back(), "glStencilFunc(0x207, 0, 255)");
}

TEST_F(DebugViews, OpenEdgesAreTheEdgesNoOtherTriangleWalksBack) {
    testSurface_t quad;
    quad.verts = {Vert(0, 0, 0, 0), Vert(1, 0, 1, 0), Vert(1, 1, 1, 1), Vert(0, 1, 0, 1)};
    // The triangles walk 0-1, 1-2, 2-0 and 0-2, 2-3, 3-0. The pair 2-0 and 0-2 cancels and leaves
    // four edges of two vertexes each.
    quad.indexes = {0, 1, 2, 0, 2, 3};
    quad.Finish(&view.worldEntity);
    viewSurface_t* surfaces[] = {&quad.surf};
    RB_DebugOpenEdges(surfaces, 1);
    // Four outer edges; the shared diagonal is walked both ways.
    EXPECT_EQ(gl.Count("glVertex3fv"), 8);
    EXPECT_TRUE(gl.Made("glColor3f(1, 1, 0)"));

    gl.Clear();
    // Now the second triangle walks 0-3, 3-2, 2-0, so both take the diagonal from 2 to 0. Neither
    // finds a partner, and all six edges are drawn with 12 vertexes.
    quad.indexes = {0, 1, 2, 0, 3, 2};  // the second triangle wound the other way
    // Refreshes pointer and count after the assignment to the index vector.
    quad.Finish(&view.worldEntity);
    RB_DebugOpenEdges(surfaces, 1);
    EXPECT_EQ(gl.Count("glVertex3fv"), 12) << "no edge is shared in reverse";
}

// The three triangles share their positions and differ in texture coordinates alone. The signed
// areas, as cross products of the texture edges, are 1 * 1 - 0 * 0 = 1, then 0 * 0 - 1 * 1 = -1,
// then 1 * 2 - 1 * 2 = 0, which come out green, red and blue in index order.
TEST_F(DebugViews, TexturePolarityColoursByTheSignOfTheTextureArea) {
    testSurface_t surface;
    surface.verts = {Vert(0, 0, 0, 0), Vert(1, 0, 1, 0), Vert(0, 1, 0, 1),    // positive
                     Vert(0, 0, 0, 0), Vert(1, 0, 0, 1), Vert(0, 1, 1, 0),    // mirrored
                     Vert(0, 0, 0, 0), Vert(1, 0, 1, 1), Vert(0, 1, 2, 2)};   // no area
    surface.indexes = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    surface.Finish(&view.worldEntity);
    viewSurface_t* surfaces[] = {&surface.surf};
    RB_DebugTexturePolarity(surfaces, 1);
    const int green = Find("glColor4f(0, 1, 0, 0.5)");
    const int red = Find("glColor4f(1, 0, 0, 0.5)");
    const int blue = Find("glColor4f(0, 0, 1, 0.5)");
    ASSERT_GE(green, 0);
    EXPECT_GT(red, green);
    EXPECT_GT(blue, red);
    EXPECT_EQ(gl.Count("glVertex3fv"), 9);
}

// The parity of a vertex index tells the two ends of a shadow volume apart. The "edge 0-1" noted
// for the second triangle means its corners 0 and 1, which hold vertexes 0 and 2; hence the pair
// 0, 2 is expected twice. The third has two even vertexes as well, but draws nothing because its
// odd one comes first.
TEST_F(DebugViews, SilhouettesTakeTheEdgeBetweenTheTwoEvenCorners) {
    testSurface_t volume;
    volume.verts.assign(8, zkDrawVert{});
    volume.indexes = {0, 1, 2,    // second odd: edge 0-2
                      0, 2, 3,    // third odd: edge 0-1
                      1, 2, 4,    // first odd: nothing
                      1, 3, 4};   // two odd: nothing
    volume.Finish(&view.worldEntity);
    volume.tri.shadowVertexCache = &shadowCache;
    light.globalShadowSurfaces = &volume.surf;
    view.visibleLights = &light;
    // The surface list can be empty: the volumes are reached through the view's lights.
    RB_DebugSilhouettes(nullptr, 0);
    std::vector<std::string> elements;
    // Keeps the vertex calls alone, so state changes in between do not affect the comparison.
    for (const std::string& call : gl.calls) {
        if (call.rfind("glArrayElement", 0) == 0) {
            elements.push_back(call);
        }
    }
    EXPECT_EQ(elements, (std::vector<std::string>{"glArrayElement(0)", "glArrayElement(2)", "glArrayElement(0)",
                                                  "glArrayElement(2)"}));
}

TEST_F(DebugViews, TriangleOutlineModesChooseDepthTestAndCulling) {
    testSurface_t surface;
    surface.verts = {Vert(0, 0, 0, 0), Vert(1, 0, 1, 0), Vert(0, 1, 0, 1)};
    surface.indexes = {0, 1, 2};
    surface.Finish(&view.worldEntity);
    viewSurface_t* surfaces[] = {&surface.surf};
    struct modeCase_t {
        int mode;
        bool lineOffset;
        bool depthOff;
    };
    // Mode 1 keeps the depth test and pulls the lines forward with an offset, so that they win
    // against the surface they lie on. Modes 2 and 3 turn the depth test off and need no offset.
    for (const modeCase_t c : {modeCase_t{1, true, false}, modeCase_t{2, false, true}, modeCase_t{3, false, true}}) {
        SCOPED_TRACE(c.mode);
        r_showTris.SetInteger(c.mode);
        // Overwrites the remembered culling state before each mode, so that the disable expected
        // in mode 3 cannot be skipped as already done.
        backEndContext.glStateCache.faceCulling = -1;
        gl.Clear();
        RB_DebugTriangleOutlines(surfaces, 1);
        EXPECT_EQ(gl.Made("glPolygonOffset(-1, -2)"), c.lineOffset);
        EXPECT_EQ(gl.Made("glDisable(0xb71)"), c.depthOff);
        EXPECT_EQ(gl.Made("glDisable(0xb44)"), c.mode == 3) << "mode 3 shows back faces";
        EXPECT_EQ(gl.Count("glVertex3fv"), 3);
    }
}

TEST_F(DebugViews, NegativeNormalLengthsAlsoNumberVertexesAndTriangles) {
    testSurface_t surface;
    surface.verts = {Vert(0, 0, 0, 0), Vert(1, 0, 1, 0), Vert(0, 1, 0, 1)};
    for (zkDrawVert& v : surface.verts) {
        // Vert leaves the normal at zero, which would give lines without length.
        v.normal.Set(0, 0, 1);
    }
    surface.indexes = {0, 1, 2};
    surface.Finish(&view.worldEntity);
    viewSurface_t* surfaces[] = {&surface.surf};
    for (const float length : {2.0f, -2.0f}) {
        SCOPED_TRACE(length);
        r_showNormals.SetFloat(length);
        gl.Clear();
        RB_DebugNormals(surfaces, 1);
        // Vertex 1 is at (1, 0, 0); two units along its normal (0, 0, 1) is (1, 0, 2) for either
        // sign of the length.
        EXPECT_TRUE(gl.Made("glVertex3fv(1, 0, 2)")) << "normals are |r_showNormals| long";
        // Three vertex numbers in white, one triangle number in cyan.
        EXPECT_EQ(gl.Count("glColor3f(1, 1, 1)"), length < 0 ? 3 : 0);
        EXPECT_EQ(gl.Count("glColor3f(0, 1, 1)"), length < 0 ? 1 : 0);
    }
    // TearDown does not reset this variable either.
    r_showNormals.SetFloat(0);
}

TEST_F(DebugViews, ViewEntitiesPrintTheirIndexesOrDrawTheirBoxes) {
    // The reference bounds the world linked it with, not the game's (an area model's are the model's own and
    // the game gives it none).
    zkRenderEntityLocal def;
    def.index = 5;
    // The stored bounds are empty and the linked ones are not, so the corners drawn below show
    // which of the two was used.
    def.stored.bounds = zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    def.linkedBounds = zkBounds(zkVec3(-1, -2, -3), zkVec3(4, 5, 6));
    visibleEntity_t entity{};
    entity.entity = &def;
    // The chain is now the world entity, which has no definition, followed by this one.
    view.worldEntity.next = &entity;
    r_showViewEntitys.SetInteger(2);
    TestHost().common.Clear();
    RB_DebugViewEntities(view.visibleEntities);
    EXPECT_EQ(TestHost().common.Output(), "view entities: 5 \n") << "the world entity has no definition";
    EXPECT_EQ(gl.Count("glBegin"), 0);

    r_showViewEntitys.SetInteger(1);
    gl.Clear();
    RB_DebugViewEntities(view.visibleEntities);
    // The matrix is loaded for the world entity too, although it gets no box.
    EXPECT_EQ(gl.Count("glLoadMatrixf"), 2) << "each entity in its own space";
    EXPECT_TRUE(gl.Made("glColor3f(1, 1, 0)"));
    EXPECT_EQ(gl.Count("glBegin"), 3) << "one box: two loops and the uprights";
    EXPECT_TRUE(gl.Made("glVertex3fv(-1, -2, -3)"));
    EXPECT_TRUE(gl.Made("glVertex3fv(4, 5, 6)"));
    EXPECT_TRUE(gl.Made("glDisable(0xc11)")) << "no scissor";
    // entity is a local, so it is unhooked before it goes out of scope.
    view.worldEntity.next = nullptr;
}

// The quad is placed in a 0 to 1 space over the window. Half its width is 0.25 * 0.75 = 0.1875, so
// x runs from 0.3125 to 0.6875. That is 240 of 640 pixels by 120 of 480, the 2:1 shape of the 256
// by 128 image.
TEST_F(DebugViews, TheTestImageIsCentredAtTheBottomKeepingItsAspect) {
    zkImage image("test");
    image.opts.width = 256;
    image.opts.height = 128;
    image.opts.textureType = IT_2D;
    image.texnum = 7;
    renderSystemLocal.testImageShown = &image;
    glCaps.windowWidth = 640;
    glCaps.windowHeight = 480;
    RB_DrawTestImage();
    // Cleared before the first check that can leave the test, because the image is a local and the
    // global pointer would outlive it.
    renderSystemLocal.testImageShown = nullptr;
    // Half width 0.25 * (480 / 640) for the wider side, height 2 * 0.25 * 128 / 256.
    const int quad = Find("glBegin(0x7)");
    ASSERT_GE(quad, 0);
    // Texture coordinate t is 1 at the bottom corners and 0 at the top ones, which puts the
    // image's first row at the top.
    const std::vector<std::string> expected = {
        "glTexCoord2f(0, 1)", "glVertex2f(0.3125, 0)", "glTexCoord2f(0, 0)", "glVertex2f(0.3125, 0.25)",
        "glTexCoord2f(1, 0)", "glVertex2f(0.6875, 0.25)", "glTexCoord2f(1, 1)", "glVertex2f(0.6875, 0)"};
    // Takes the eight calls right after glBegin, so an extra call between the corners would fail
    // as well.
    EXPECT_EQ(std::vector<std::string>(gl.calls.begin() + quad + 1, gl.calls.begin() + quad + 9), expected);
    EXPECT_GE(Find("glOrtho(0, 1, 0, 1, -1, 1)"), 0);
    EXPECT_GT(Find("glPopMatrix()", quad), quad) << "the view's projection comes back";
}

// The intensity picture is made from the pixels already in the frame buffer, so it has to run
// after the views whose output it should include. The open edges view is switched on to have one
// that comes before it.
TEST_F(DebugViews, TheIntensityViewReadsAndDrawsTheWholeWindowLast) {
    r_showIntensity.SetBool(true);
    r_showEdges.SetBool(true);
    RB_RenderDebugTools(nullptr, 0);
    const int read = Find("glReadPixels(0, 0, 64, 48)");
    ASSERT_GE(read, 0);
    EXPECT_GT(Find("glRasterPos2f(0, 0)", read), read);
    EXPECT_GT(Find("glDrawPixels(64, 48, 0x1908, 0x1401)", read), read);
    EXPECT_LT(Find("glDisable(0xb71)"), read) << "open edges run before the intensity picture";
}

TEST_F(DebugViews, OverdrawChoosesGeometryInteractionsOrBoth) {
    TestHost().fileSystem.AddFile("materials/debug.mtr", ReadShippedData("materials/debug.mtr"));
    // The file was added after the fixture's set-up, so the declarations are started again to pick
    // it up.
    declManagerLocal.Shutdown();
    declManagerLocal.Init();
    // Asks for no default, so a missing material comes back as null and the assertion below can
    // notice it.
    const zkMaterial* overdraw = declManagerLocal.FindMaterial("textures/common/overdrawtest", false);
    ASSERT_NE(overdraw, nullptr) << "the shipped overdraw material";
    const zkMaterial* wall = declManagerLocal.FindMaterial("_default", true);
    // Mode 3 turns a list of two surfaces into one of four, and each gets registers; the memory of
    // the frame has to be there to hold them.
    R_InitFrameData();
    for (int mode = 1; mode <= 3; mode++) {
        SCOPED_TRACE(mode);
        // Made anew for each mode, since the set-up changes the materials and empties the light's
        // lists.
        viewSurface_t geometry[2] = {};
        viewSurface_t lit[2] = {};
        viewSurface_t* list[2] = {&geometry[0], &geometry[1]};
        // geometry[1] is left without a material on purpose; the checks below expect it to stay
        // that way.
        geometry[0].material = wall;
        visibleLight_t vLight{};
        vLight.localLitSurfaces = &lit[0];
        vLight.globalLitSurfaces = &lit[1];
        view.surfaces = list;
        view.numSurfaces = 2;
        view.visibleLights = &vLight;
        r_showOverDraw.SetInteger(mode);
        RB_SetupOverdrawDisplay();
        // Indexed by mode: two geometry surfaces, two interactions, then both together. Entry 0 is
        // just a filler, as the loop starts at 1.
        const int expected[] = {0, 2, 2, 4};
        ASSERT_EQ(view.numSurfaces, expected[mode]);
        // In mode 3 the geometry comes before the interactions, so geometry[0] leads there as it
        // does in mode 1.
        const viewSurface_t* first = mode == 2 ? &lit[0] : &geometry[0];
        EXPECT_EQ(view.surfaces[0], first);
        for (int i = 0; i < view.numSurfaces; i++) {
            if (view.surfaces[i] != &geometry[1]) {
                EXPECT_EQ(view.surfaces[i]->material, overdraw) << i;
                EXPECT_NE(view.surfaces[i]->registers, nullptr) << "registers of the overdraw material";
            }
        }
        EXPECT_EQ(geometry[1].material, nullptr) << "a surface without material keeps none";
        // The light's lists are emptied in mode 1 too, where its surfaces are not added to the
        // view, so nothing is lit on top of the overdraw picture.
        EXPECT_EQ(vLight.localLitSurfaces, nullptr);
        EXPECT_EQ(vLight.globalLitSurfaces, nullptr);
    }
}

// An area counts as reached when its lastViewSerial equals the current viewSerial. With 7 and 6
// against 7 just area 0 draws its portal, in red because the area behind it was not reached.
TEST_F(DebugViews, PortalsOfReachedAreasAreGreenWhenTheOtherSideWasReachedToo) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderSystemLocal.viewSerial = 7;
    world->worldAreas[0].lastViewSerial = 7;
    world->worldAreas[1].lastViewSerial = 6;
    RB_DrawPortalOutlines(world);
    EXPECT_EQ(gl.Count("glBegin(0x2)"), 1) << "only the reached area's side";
    EXPECT_TRUE(gl.Made("glColor3f(1, 0, 0)"));
    EXPECT_EQ(gl.Count("glVertex3fv"), 4);

    gl.Clear();
    world->worldAreas[1].lastViewSerial = 7;
    RB_DrawPortalOutlines(world);
    // The same portal is now outlined twice, once from each of its areas, and green both times.
    EXPECT_EQ(gl.Count("glBegin(0x2)"), 2) << "both sides";
    EXPECT_EQ(gl.Count("glColor3f(0, 1, 0)"), 2);
    EXPECT_EQ(gl.Count("glColor3f(1, 0, 0)"), 0);
}

// Here debug.mtr is not added to the file system, so the material cannot be found. The set-up must
// then leave the very same list in place, even in mode 2, which would otherwise replace it.
TEST_F(DebugViews, OverdrawWithoutItsMaterialLeavesTheViewAlone) {
    viewSurface_t geometry{};
    viewSurface_t* list[] = {&geometry};
    view.surfaces = list;
    view.numSurfaces = 1;
    r_showOverDraw.SetInteger(2);
    RB_SetupOverdrawDisplay();
    EXPECT_EQ(view.surfaces, list);
    EXPECT_EQ(view.numSurfaces, 1);
}

}  // namespace
