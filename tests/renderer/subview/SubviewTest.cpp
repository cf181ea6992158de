// Subviews through the whole front end on the two-room world: mirrors,
// direct and skybox portals, render-map stages, the surface chain that stops
// a surface from showing itself again, and the exact surface cull.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/RenderCVars.h"
#include "renderer/subview/Subviews.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

// Five additive one-stage materials, differing in how they ask for a subview. The first three mark
// the whole surface as a mirror, a direct portal or a skybox portal. The last two put the request
// in the stage, which makes it a render map. The portal takes its distance from parm5, and the
// last material asks for a 0 x 0 map on purpose.
const char* const MATERIALS =
    "textures/mirror {\n mirror\n { blend add\n map _white }\n}\n"
    "textures/portal {\n directportal parm5\n { blend add\n map _white }\n}\n"
    "textures/sky {\n skyboxportal\n { blend add\n map _white }\n}\n"
    "textures/screen {\n { blend add\n map _white\n remoteRenderMap 256 128 }\n}\n"
    "textures/unsized {\n { blend add\n map _white\n mirrorRenderMap 0 0 }\n}\n";

// Fixture that loads the two-room world, places flat quads with subview materials in it and
// returns the views a render queues. Quads placed with AddQuad point at the one shared camera,
// `remote`, which sits at (200, 64, 64) with identity axes, so it looks along +x.
class SubviewTest : public FrontEndTest {
protected:
    // The materials are parsed before a test builds a quad, because QuadModel looks its material
    // up by name. If the world fails to load, the fatal assertion leaves here early and googletest
    // skips the test body, so a half-filled `remote` is not used.
    void SetUp() override {
        FrontEndTest::SetUp();
        Materials(MATERIALS);
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        glCaps.windowWidth = 640;
        glCaps.windowHeight = 480;
        // Clears the fields that are not set below, so that views built from this camera start
        // from known values.
        std::memset(static_cast<void*>(&remote), 0, sizeof(remote));
        remote.width = 640;
        remote.height = 480;
        remote.fov_horizontal = remote.fov_y = 90.0f;
        remote.viewOrigin = zkVec3(200, 64, 64);
        remote.viewAxis.Identity();
    }
    // The cvars are global and outlive a test. Resetting them here also covers a test that a
    // failed ASSERT ended early, which would otherwise change the tests after it.
    void TearDown() override {
        r_skipSubviews.SetInteger(0);
        r_subviewOnly.SetBool(false);
        FrontEndTest::TearDown();
    }

    // A 32 x 32 quad in the model's x = 0 plane, facing -x (or +x).
    zkRenderModel* QuadModel(const char* name, const char* material, bool facesPlusX) {
        // Builds the model by hand: four vertices and two triangles in one surface. The material
        // must already be declared. The corners are the same for both facings, and the index order
        // alone decides which side is the front.
        zkRenderModel* model = renderModelManager->AllocModel();
        model->InitEmpty(name);
        triSurface_t* tri = R_AllocStaticTriSurf();
        R_AllocStaticTriSurfVerts(tri, 4);
        R_AllocStaticTriSurfIndexes(tri, 6);
        tri->numVerts = 4;
        tri->numIndexes = 6;
        const zkVec3 corners[4] = {zkVec3(0, -16, -16), zkVec3(0, 16, -16), zkVec3(0, 16, 16), zkVec3(0, -16, 16)};
        for (int i = 0; i < 4; i++) {
            std::memset(static_cast<void*>(&tri->verts[i]), 0, sizeof(zkDrawVert));
            tri->verts[i].xyz = corners[i];
        }
        // Front faces wind clockwise as seen by the viewer. Looking along +x, +y is to the left,
        // so corners 0, 1, 2 run bottom right, bottom left, top left. Swapping the last two
        // indexes of each triangle turns the front to +x.
        const int facingMinusX[6] = {0, 1, 2, 0, 2, 3};
        const int facingPlusX[6] = {0, 2, 1, 0, 3, 2};
        const int* indexes = facesPlusX ? facingPlusX : facingMinusX;
        std::memcpy(tri->indexes, indexes, sizeof(int) * 6);
        renderModelSurface_t surface;
        surface.surfaceId = 0;
        surface.material = declManagerLocal.FindMaterial(material);
        surface.geometry = tri;
        model->AddSurface(surface);
        model->FinishSurfaces();
        renderModelManager->AddModel(model);
        boxModels.push_back(model);
        return model;
    }
    // A quad entity at `origin` with the world's axes; its remote camera is `remote`.
    int AddQuad(const char* name, const char* material, const zkVec3& origin, bool facesPlusX = false) {
        // The quad is flat, so its bounds get one unit of depth on each side in x instead of
        // having no thickness.
        renderEntity_t ent = Entity(QuadModel(name, material, facesPlusX), origin,
                                    zkBounds(zkVec3(-1, -16, -16), zkVec3(1, 16, 16)));
        // This is a pointer, so the camera has to outlive the renders that use the entity. A
        // fixture member does.
        ent.remoteCameraView = &remote;
        return world->AddEntityDef(&ent);
    }
    // The front end over a view from `origin` looking along +x (or -x); the queued views in order.
    std::vector<const frameView_t*> RenderFrom(const zkVec3& origin, bool lookBack = false) {
        // The capture has to exist before RenderScene runs, and the returned vector is built
        // before the capture is destroyed. A subview comes before the view that shows it, so the
        // main view, when it is queued, is the last element.
        renderViewParms_t parms = View(origin);
        // A half turn about the up axis. Forward and left are both negated, which keeps the axes
        // right-handed. Negating forward alone would give a mirrored view.
        if (lookBack) {
            parms.viewAxis[0] = zkVec3(-1, 0, 0);
            parms.viewAxis[1] = zkVec3(0, -1, 0);
        }
        RenderViewCapture capture;
        world->RenderScene(&parms);
        return RenderViewCapture::Views();
    }
    // Returns the first surface in the view whose material has exactly this name, or null if there
    // is none, so callers assert on the result before using it. With two quads of one material it
    // cannot tell them apart.
    static const viewSurface_t* SurfaceOf(const frameView_t* view, const char* material) {
        for (int i = 0; i < view->numSurfaces; i++) {
            if (std::strcmp(view->surfaces[i]->material->GetName(), material) == 0) {
                return view->surfaces[i];
            }
        }
        return nullptr;
    }
    // Compares by distance, because reflected and rotated positions carry rounding error. A
    // failure is not fatal, so one run can report several wrong vectors.
    static void ExpectNear(const zkVec3& actual, const zkVec3& expected, const char* what) {
        EXPECT_LT((actual - expected).Length(), 0.01f) << what << ": " << actual.x << " " << actual.y << " "
                                                       << actual.z;
    }

    renderViewParms_t remote;
};

// The viewer at x = 16 is 84 units in front of the glass at x = 100, so the reflected origin is
// 100 + 84 = 184. Forward flips while left and up stay, which makes the axes left-handed, and that
// is what isMirror records.
TEST_F(SubviewTest, AMirrorRendersTheReflectedViewBeforeItsParent) {
    AddQuad("mirror", "textures/mirror", zkVec3(100, 64, 64));
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* mirror = views[0];
    const frameView_t* main = views[1];
    EXPECT_FALSE(main->isSubview);
    EXPECT_TRUE(mirror->isSubview);
    EXPECT_TRUE(mirror->isMirror);
    EXPECT_EQ(mirror->renderView.viewNumber, 0);
    EXPECT_EQ(mirror->parentView, main);
    ASSERT_NE(mirror->parentSurface, nullptr);
    EXPECT_STREQ(mirror->parentSurface->material->GetName(), "textures/mirror");
    // Reflected through the plane x = 100: behind the glass, looking back, left unchanged.
    ExpectNear(mirror->renderView.viewOrigin, zkVec3(184, 64, 64), "origin");
    ExpectNear(mirror->renderView.viewAxis[0], zkVec3(-1, 0, 0), "forward");
    ExpectNear(mirror->renderView.viewAxis[1], zkVec3(0, 1, 0), "left");
    ExpectNear(mirror->renderView.viewAxis[2], zkVec3(0, 0, 1), "up");
    // The search for the starting area does not use the reflected origin at x = 184, which is
    // behind the glass. It starts at x = 84, 16 units in front of the glass on the viewer's side.
    // That this equals the viewing distance of 84 is a coincidence of the numbers.
    ExpectNear(mirror->areaSearchOrigin, zkVec3(84, 64, 64), "area search");
    EXPECT_EQ(mirror->numClipPlanes, 0);
    // The scissor is the mirror's 32 units at distance 84 (x 259..380 of
    // 640 and y 194..285 of 480), one pixel wider on every side.
    EXPECT_EQ(mirror->scissor.x1, 258);
    EXPECT_EQ(mirror->scissor.x2, 381);
    EXPECT_EQ(mirror->scissor.y1, 193);
    EXPECT_EQ(mirror->scissor.y2, 286);
}

// Two mirrors facing each other: the one behind the viewer is seen in the
// one ahead, and reflecting twice turns the picture the right way round again.
TEST_F(SubviewTest, AMirrorSeenInAMirrorIsNotMirrored) {
    AddQuad("ahead", "textures/mirror", zkVec3(100, 64, 64));
    AddQuad("behind", "textures/mirror", zkVec3(8, 64, 64), true);
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    // There is no fourth view. From the inner view the mirror ahead is visible again, but it
    // already made the outer view, so the surface chain stops there.
    ASSERT_EQ(views.size(), 3u);
    const frameView_t* inner = views[0];
    const frameView_t* outer = views[1];
    EXPECT_FALSE(views[2]->isSubview);
    EXPECT_EQ(inner->parentView, outer);
    EXPECT_TRUE(outer->isMirror);
    EXPECT_TRUE(inner->isSubview);
    EXPECT_FALSE(inner->isMirror);
    // Reflected through x = 100 and then through x = 8: looking along +x again.
    ExpectNear(inner->renderView.viewOrigin, zkVec3(-168, 64, 64), "origin");
    ExpectNear(inner->renderView.viewAxis[0], zkVec3(1, 0, 0), "forward");
}

// A count of 2 is the mirror view plus the main view, and 1 is the main view alone. The mirror
// faces -x, so the viewer at x = 120 looking back has it in view but sees its rear side.
TEST_F(SubviewTest, NoSubviewIsRenderedWhenTheSurfaceCannotShowOne) {
    struct viewerCase_t {
        const char* what;
        zkVec3 origin;
        bool lookBack;
        int skipSubviews;
        size_t views;
    };
    const viewerCase_t cases[] = {
        {"in front", zkVec3(16, 64, 64), false, 0, 2},
        {"behind the glass", zkVec3(120, 64, 64), true, 0, 1},
        {"looking away", zkVec3(16, 64, 64), true, 0, 1},
        {"subviews skipped", zkVec3(16, 64, 64), false, 1, 1},
    };
    AddQuad("mirror", "textures/mirror", zkVec3(100, 64, 64));
    for (const viewerCase_t& c : cases) {
        // Set on every pass, so a case does not inherit the value of the one before it.
        r_skipSubviews.SetInteger(c.skipSubviews);
        const std::vector<const frameView_t*> views = RenderFrom(c.origin, c.lookBack);
        ASSERT_EQ(views.size(), c.views) << c.what;
        EXPECT_FALSE(views.back()->isSubview) << c.what;
    }
}

// The main view still goes through the front end, since that is how the mirror is found, but it is
// left out of the queue. The current view must be cleared on this path too.
TEST_F(SubviewTest, WithSubviewOnlyTheMainViewIsNotQueued) {
    AddQuad("mirror", "textures/mirror", zkVec3(100, 64, 64));
    r_subviewOnly.SetBool(true);
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0]->isSubview);
    EXPECT_EQ(renderSystemLocal.currentView, nullptr);
}

TEST_F(SubviewTest, ASurfaceNeverShowsItselfAgainInItsOwnSubviewChain) {
    AddQuad("mirror", "textures/mirror", zkVec3(100, 64, 64));
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* main = views[1];
    viewSurface_t* mirror = const_cast<viewSurface_t*>(SurfaceOf(main, "textures/mirror"));
    ASSERT_NE(mirror, nullptr);
    // Shares the mirror's geometry but belongs to a different entity record. It shows that a
    // surface is recognised by geometry and entity together: the same geometry under another
    // entity may still open a subview.
    viewSurface_t sameGeometryOtherEntity = *mirror;
    visibleEntity_t otherSpace = *mirror->entity;
    otherSpace.entity = nullptr;
    sameGeometryOtherEntity.entity = &otherSpace;

    struct chainCase_t {
        const char* what;
        const viewSurface_t* maker;        // made the current view
        const viewSurface_t* grandMaker;   // made the view above it
        size_t newViews;
    };
    // The second case puts the mirror two levels up, behind a different direct maker, so looking
    // at the immediate parent alone would miss it.
    const chainCase_t cases[] = {
        {"made by the surface", mirror, nullptr, 0},
        {"made higher up by the surface", &sameGeometryOtherEntity, mirror, 0},
        {"made by the same geometry of another entity", &sameGeometryOtherEntity, nullptr, 1},
    };
    for (const chainCase_t& c : cases) {
        // Both levels are stack copies of the real main view with only the chain links replaced,
        // so the surface is tested under otherwise realistic view state.
        frameView_t above = *main;
        above.parentSurface = const_cast<viewSurface_t*>(c.grandMaker);
        above.parentView = nullptr;
        frameView_t current = *main;
        current.parentSurface = const_cast<viewSurface_t*>(c.maker);
        current.parentView = &above;
        // The front end reads the current view from this global. It points at a local of the loop,
        // so it is cleared before the pass ends. The checks in between are EXPECTs because a
        // failing ASSERT would return and leave the pointer dangling.
        renderSystemLocal.currentView = &current;
        RenderViewCapture capture;
        EXPECT_EQ(R_CreateSurfaceSubview(mirror), c.newViews == 1) << c.what;
        EXPECT_EQ(RenderViewCapture::Views().size(), c.newViews) << c.what;
        renderSystemLocal.currentView = nullptr;
    }
}

// A direct portal faces along its entity's first axis (+x here); the viewer
// stands in front of it at x = 184, looking back along -x.
TEST_F(SubviewTest, ADirectPortalLooksOutOfTheRemoteCamera) {
    AddQuad("portal", "textures/portal", zkVec3(100, 64, 64), true);
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(184, 64, 64), true);
    ASSERT_EQ(views.size(), 2u);
    // The view is turned rather than reflected, so isMirror stays false.
    const frameView_t* portal = views[0];
    EXPECT_TRUE(portal->isSubview);
    EXPECT_FALSE(portal->isMirror);
    ASSERT_EQ(portal->numClipPlanes, 1);
    // The plane x = 200 passes through the remote camera and faces along its view. The view origin
    // lies behind it at 200 - 84 = 116, so without the plane, anything between 116 and 200 would
    // block the picture. The area search starts at the camera for the same reason.
    EXPECT_EQ(portal->clipPlanes[0], zkPlane(1, 0, 0, -200));
    ExpectNear(portal->areaSearchOrigin, zkVec3(200, 64, 64), "area search");
    // 84 units in front of the portal comes out 84 units behind the remote
    // camera, looking along it.
    ExpectNear(portal->renderView.viewOrigin, zkVec3(116, 64, 64), "origin");
    ExpectNear(portal->renderView.viewAxis[0], zkVec3(1, 0, 0), "forward");
    ExpectNear(portal->renderView.viewAxis[1], zkVec3(0, 1, 0), "left");
}

TEST_F(SubviewTest, ThePortalDistanceAndPlaneDecideWhetherAPortalViewExists) {
    struct portalCase_t {
        const char* what;
        float parm5;
        float viewerX;  // the portal stands at x = 100 facing +x
        bool inSubview;
        bool expected;
    };
    // Zero means no distance limit, a negative value turns the portal off, and a positive value is
    // the greatest viewing distance: the viewer at x = 184 is 84 units away, inside 500 but
    // outside 50. In a subview the rule is stricter, with the cutoff somewhere between 3 and 5
    // units in front of the plane.
    const portalCase_t cases[] = {
        {"no distance", 0.0f, 184.0f, false, true},
        {"negative distance", -1.0f, 184.0f, false, false},
        {"within the distance", 500.0f, 184.0f, false, true},
        {"beyond the distance", 50.0f, 184.0f, false, false},
        // A primary view keeps the portal until 16 units behind its plane.
        {"15 units behind the plane in a primary view", 0.0f, 85.0f, false, true},
        {"17 units behind the plane in a primary view", 0.0f, 83.0f, false, false},
        {"3 units in front in a subview", 0.0f, 103.0f, true, false},
        {"5 units in front in a subview", 0.0f, 105.0f, true, true},
    };
    AddQuad("portal", "textures/portal", zkVec3(100, 64, 64), true);
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(184, 64, 64), true);
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* main = views[1];
    const viewSurface_t* portal = SurfaceOf(main, "textures/portal");
    ASSERT_NE(portal, nullptr);
    for (const portalCase_t& c : cases) {
        float registers[64];
        // The portal register is overwritten after the copy, so the evaluated value does not
        // replace the case's value. The material must use no more than 64 registers. Working on a
        // copy leaves the entity and the queued surface unchanged.
        std::memcpy(registers, portal->registers, sizeof(float) * portal->material->numRegisters);
        registers[portal->material->portalRegister] = c.parm5;
        viewSurface_t surface = *portal;
        surface.registers = registers;
        frameView_t current = *main;
        current.renderView.viewOrigin = zkVec3(c.viewerX, 64, 64);
        current.isSubview = c.inSubview;
        // Points at a local, so it is cleared at the end of the pass, and the check between must
        // stay non-fatal.
        renderSystemLocal.currentView = &current;
        EXPECT_EQ(R_PortalView(&surface) != nullptr, c.expected) << c.what;
        renderSystemLocal.currentView = nullptr;
    }
}

// Only the origin comes from the remote camera. The scissor is the parent's, where the mirror at
// the same place narrows it to the quad.
TEST_F(SubviewTest, ASkyboxPortalKeepsTheViewAxisAndTheParentScissor) {
    AddQuad("sky", "textures/sky", zkVec3(100, 64, 64));
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* sky = views[0];
    ExpectNear(sky->renderView.viewOrigin, zkVec3(200, 64, 64), "origin");
    ExpectNear(sky->renderView.viewAxis[0], zkVec3(1, 0, 0), "forward");
    EXPECT_EQ(sky->scissor.x1, views[1]->scissor.x1);
    EXPECT_EQ(sky->scissor.x2, views[1]->scissor.x2);
    EXPECT_FALSE(sky->isMirror);
}

TEST_F(SubviewTest, ARenderMapIsCroppedRenderedCapturedAndUncroppedOncePerFrame) {
    // Both screens are in view and use the same stage of the same material. Two views in total
    // therefore mean one shared render map plus the main view.
    AddQuad("screen1", "textures/screen", zkVec3(100, 64, 64));
    AddQuad("screen2", "textures/screen", zkVec3(100, 40, 64));
    // Empties the command list, so the walk further down finds only what this render adds.
    R_ResetRenderCommands();
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* screen = views[0];
    // Rendered inside the crop: the stage's 256 x 128 at the window's corner.
    EXPECT_EQ(screen->viewport.x1, 0);
    EXPECT_EQ(screen->viewport.y1, 0);
    EXPECT_EQ(screen->viewport.x2, 255);
    EXPECT_EQ(screen->viewport.y2, 127);
    EXPECT_EQ(screen->scissor.x2, 255);
    EXPECT_EQ(screen->scissor.y2, 127);
    ExpectNear(screen->renderView.viewOrigin, zkVec3(200, 64, 64), "origin");
    ExpectNear(screen->areaSearchOrigin, zkVec3(200, 64, 64), "area search");
    // The crop limits the viewport, while the view keeps the remote camera's own 640 x 480 size.
    EXPECT_EQ(screen->renderView.width, 640);
    EXPECT_EQ(renderSystemLocal.currentRenderCrop, 0);

    std::vector<int> order;
    const copyRenderCmd_t* copy = nullptr;
    // Collects only draws and copies, in list order. The map must be drawn, then captured, and
    // only then may the main view draw with it. A single copy shows that the second screen did not
    // render the map again.
    for (const renderCommandHeader_t* c = R_RenderCommandList(); c != nullptr; c = c->next) {
        if (c->commandId == RCMD_DRAW_VIEW || c->commandId == RCMD_COPY_RENDER) {
            order.push_back(c->commandId);
        }
        if (c->commandId == RCMD_COPY_RENDER) {
            copy = reinterpret_cast<const copyRenderCmd_t*>(c);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{RCMD_DRAW_VIEW, RCMD_COPY_RENDER, RCMD_DRAW_VIEW}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 256);
    EXPECT_EQ(copy->height, 128);
    // The stage keeps the image it names and is captured into it.
    const zkMaterial* material = declManagerLocal.FindMaterial("textures/screen");
    ASSERT_NE(material->GetStage(0)->texture.image, nullptr);
    EXPECT_EQ(copy->image, material->GetStage(0)->texture.image);
    // The stage remembers the frame in which it was captured. While that equals the frame serial,
    // another surface with this stage reuses the image. Raising the serial below makes it stale,
    // so the same view queues two views again.
    EXPECT_EQ(material->GetStage(0)->texture.dynamicFrameCount, renderSystemLocal.frameSerial);

    // The next frame renders it again.
    renderSystemLocal.frameSerial++;
    EXPECT_EQ(RenderFrom(zkVec3(16, 64, 64)).size(), 2u);
}

// A crop of 0 x 0 cannot be rendered. The stage is dropped without an exception, and both the crop
// level and the current view must be back at their resting values for the main view to go on.
TEST_F(SubviewTest, ARenderMapWithoutASizeRendersNothingAndKeepsTheFrame) {
    AddQuad("unsized", "textures/unsized", zkVec3(100, 64, 64));
    std::vector<const frameView_t*> views;
    EXPECT_NO_THROW(views = RenderFrom(zkVec3(16, 64, 64)));
    ASSERT_EQ(views.size(), 1u);
    EXPECT_FALSE(views[0]->isSubview);
    EXPECT_EQ(renderSystemLocal.currentView, nullptr);
    EXPECT_EQ(renderSystemLocal.currentRenderCrop, 0);
}

// Screens whose cameras each look at the next screen nest a render map in
// every view: past the deepest crop the render system has, the next screen
// renders nothing, and the frame goes on.
TEST_F(SubviewTest, RenderMapsNestedPastTheDeepestCropRenderNothingMore) {
    // With this many different screens, the crop limit is reached before the chain comes back to a
    // surface already in it, so it is the crop limit that ends the nesting.
    constexpr int SCREENS = MAX_RENDER_CROPS;
    // Far enough apart that a view shows one screen at a time. The main view is 84 units from the
    // first screen, and the near edge of the next one is 200 - 16 = 184 units to the side.
    constexpr float SPACING = 200.0f;
    renderViewParms_t cameras[SCREENS];
    for (int i = 0; i < SCREENS; i++) {
        // Just in front of the next screen (the last one's camera sees the first).
        cameras[i] = remote;
        // Ten units in front of the screen at x = 100. With a 90 degree field of view the camera
        // sees 10 units to each side there, so the 32-unit screen fills the picture.
        cameras[i].viewOrigin = zkVec3(90, ((i + 1) % SCREENS) * SPACING, 64);
        const std::string name = "screen" + std::to_string(i);
        renderEntity_t ent = Entity(QuadModel(name.c_str(), "textures/screen", false), zkVec3(100, i * SPACING, 64),
                                    zkBounds(zkVec3(-1, -16, -16), zkVec3(1, 16, 16)));
        ent.remoteCameraView = &cameras[i];
        world->AddEntityDef(&ent);
    }
    std::vector<const frameView_t*> views;
    ASSERT_NO_THROW(views = RenderFrom(zkVec3(16, 0, 64)));
    // The main view and one render map for each crop below the window's.
    EXPECT_EQ(views.size(), static_cast<size_t>(MAX_RENDER_CROPS));
    EXPECT_EQ(renderSystemLocal.currentRenderCrop, 0);
    EXPECT_EQ(renderSystemLocal.currentView, nullptr);
}

TEST_F(SubviewTest, TheExactCullRejectsSurfacesOutsideOrFacingAway) {
    AddQuad("mirror", "textures/mirror", zkVec3(100, 64, 64));
    const std::vector<const frameView_t*> views = RenderFrom(zkVec3(16, 64, 64));
    ASSERT_EQ(views.size(), 2u);
    const frameView_t* main = views[1];
    const viewSurface_t* mirror = SurfaceOf(main, "textures/mirror");
    ASSERT_NE(mirror, nullptr);

    struct cullCase_t {
        const char* what;
        zkVec3 viewer;
        float yaw;  // degrees, 0 looks along +x
        int guiNesting;
        bool culled;
    };
    // The quad spans y 48 to 80 and faces -x. For the viewer at y = 200 it lies 120 to 152 units
    // to the right at a depth of 84. The last two cases differ only in GUI nesting, which turns
    // off the rejection of surfaces facing away.
    const cullCase_t cases[] = {
        {"in front", zkVec3(16, 64, 64), 0.0f, 0, false},
        // Every vertex right of the view: clip x >= w for all four.
        {"all right of the view", zkVec3(16, 200, 64), 0.0f, 0, true},
        {"from behind", zkVec3(150, 64, 64), 180.0f, 0, true},
        {"from behind while drawing a GUI", zkVec3(150, 64, 64), 180.0f, 1, false},
    };
    for (const cullCase_t& c : cases) {
        renderViewParms_t parms = View(c.viewer);
        const float yaw = c.yaw * zkMath::DEG2RAD;
        parms.viewAxis[0] = zkVec3(std::cos(yaw), std::sin(yaw), 0);
        parms.viewAxis[1] = zkVec3(-std::sin(yaw), std::cos(yaw), 0);
        frameView_t* view = ViewRecord(parms);
        R_BuildViewMatrix(view);
        // The current view has to be set before the frustum is built, because R_BuildViewFrustum
        // takes no argument. The steps rebuild by hand the view state that the cull reads.
        renderSystemLocal.currentView = view;
        R_BuildViewFrustum();
        R_BuildProjectionMatrix(view);
        visibleEntity_t space = *mirror->entity;
        // The copied entity still holds the model-view matrix of the original view, so it is
        // computed again for this viewer. Without this, all cases would test the first viewpoint.
        R_MultiplyMatrix4(space.modelMatrix, view->worldEntity.modelViewMatrix, space.modelViewMatrix);
        viewSurface_t surface = *mirror;
        surface.entity = &space;
        renderSystemLocal.guiNestingDepth = c.guiNesting;
        zkBounds device;
        EXPECT_EQ(R_CullSurfaceExact(&surface, device), c.culled) << c.what;
        // The bounds are checked only for a surface that is kept. They are in device coordinates,
        // from -1 to 1 across the view, with a little slack for rounding, and must have some
        // width.
        if (!c.culled) {
            EXPECT_GE(device.min.x, -1.001f) << c.what;
            EXPECT_LE(device.max.x, 1.001f) << c.what;
            EXPECT_LT(device.min.x, device.max.x) << c.what;
        }
        // Both globals go back to their resting values before the locals they depend on end and
        // before the next case builds its view.
        renderSystemLocal.guiNestingDepth = 0;
        renderSystemLocal.currentView = nullptr;
    }
}

}  // namespace
