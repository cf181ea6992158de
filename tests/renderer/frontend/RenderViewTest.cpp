// Whole views of the two-room world: what the flood adds, the surfaces and
// their order, light removal, the frustum's far plane and the effect counts.

#include <algorithm>
#include <cmath>

#include "framework/common/KFXManager.h"
#include "renderer/RenderCVars.h"
#include "renderer/geometry/VertexCache.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

// Renders views of small built maps and checks the records that the front end leaves behind.
// Typically a test builds its map with Load, adds definitions through world, calls Render, then
// reads the returned frameView_t along with state kept on the definitions, such as viewEntity,
// viewLight and viewCount. A few tests call one front-end function directly on a record from
// ViewRecord instead. Console variables select the behaviour under test; they outlive a test, so a
// changed one has to be put back before the next test runs.
class RenderView : public FrontEndTest {
protected:
    // Runs after the test body even when an ASSERT has returned from it early, so the variables
    // listed here are restored on that path too. A test that changes another variable must restore
    // it itself or add it here.
    void TearDown() override {
        r_usePortals.SetBool(true);
        r_useFrustumFarDistance.SetFloat(0.0f);
        kfx_frameCounters.SetInteger(0);
        r_singleArea.SetBool(false);
        r_lightSourceRadius.SetFloat(0.0f);
        FrontEndTest::TearDown();
    }
    // The two rooms with a box entity in the middle of room 1 (x 128..256).
    int LoadWithBox() {
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // int; EXPECT records the failure and lets the helper go on to return a handle.
        EXPECT_TRUE(Load(ProcBuilder::TwoRooms()));
        renderEntity_t box = Entity(BoxModel("box", 8), zkVec3(192, 64, 64), Box(8));
        return world->AddEntityDef(&box);
    }
    // Counts draw surfaces, not entities: an entity with two surfaces in the view, or one surface
    // queued twice, counts twice. The handle returned by AddEntityDef is compared with the
    // definition's index.
    static int CountEntitySurfaces(const frameView_t* view, int handle) {
        int count = 0;
        for (int i = 0; i < view->numSurfaces; i++) {
            const visibleEntity_t* e = view->surfaces[i]->entity;
            // The null test has to come first, since a surface can belong to a view entity without
            // a definition, as effect models do. The bool result adds 0 or 1.
            count += e->entity != nullptr && e->entity->index == handle;
        }
        return count;
    }
};

TEST_F(RenderView, EmptyViewQueuesNothing) {
    LoadWithBox();
    renderViewParms_t parms = View(zkVec3(64, 64, 64));
    // A width of zero makes the view empty. Processing it must neither record a view in the
    // capture nor advance viewSerial, which is why the serial is read before the call.
    parms.width = 0;
    const int serial = renderSystemLocal.viewSerial;
    frameView_t* record = ViewRecord(parms);
    RenderViewCapture capture;
    R_ProcessView(record);
    EXPECT_TRUE(RenderViewCapture::Views().empty());
    EXPECT_EQ(renderSystemLocal.viewSerial, serial);
}

// Renders the same viewpoint three times, changing one setting between renders, so a difference in
// the result comes from that setting. The order matters: the last step runs while the portal is
// still closed.
TEST_F(RenderView, PortalStateDecidesWhatTheViewReaches) {
    const int box = LoadWithBox();
    const renderViewParms_t parms = View(zkVec3(32, 64, 64));

    const frameView_t* open = Render(parms);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->areaNum, 0);
    EXPECT_TRUE(open->areaConnected[1]);
    EXPECT_TRUE(HasEntity(open, box));
    EXPECT_EQ(CountEntitySurfaces(open, box), 1);
    // The entity reached through the portal is scissored to the portal's rectangle.
    const visibleEntity_t* seen = world->entityDefs[box]->viewEntity;
    // The screen is 640 columns wide, with 0 and 639 as its inclusive edges. Strict comparisons on
    // both sides prove that the rectangle was narrowed left and right; an unclipped one would be
    // 0..639.
    EXPECT_GT(seen->scissor.x1, 0);
    EXPECT_LT(seen->scissor.x2, 639);

    // A nonzero blocking state closes portal 1. The box definition stays in the world, so its
    // absence below comes from the flood stopping at the portal.
    world->SetPortalState(1, 1);
    const frameView_t* closed = Render(parms);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->areaConnected[1]);
    EXPECT_FALSE(HasEntity(closed, box));
    EXPECT_EQ(CountEntitySurfaces(closed, box), 0);

    // The portal is left closed on purpose. The box coming back therefore shows that the portal
    // state is ignored with this setting off, not that the way was opened again.
    r_usePortals.SetBool(false);
    const frameView_t* everything = Render(parms);
    ASSERT_NE(everything, nullptr);
    // An area number of -1 means the view was given no area, unlike the first render, where the
    // viewer at x 32 was placed in area 0.
    EXPECT_EQ(everything->areaNum, -1);
    EXPECT_TRUE(HasEntity(everything, box));
    EXPECT_EQ(CountEntitySurfaces(everything, box), 1);
}

// A view without an area has every area connected: the shadow-casting
// lights of every room stay in it, as the view's own room's light does with
// the portals in use.
TEST_F(RenderView, WithoutAViewAreaTheLightsOfEveryRoomAreConsidered) {
    Materials("lights/white { { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    int handles[2];
    // With a radius of 32 the lights span x 32..96 and x 160..224, so neither crosses the boundary
    // between the rooms at x 128 and each belongs to one room.
    const zkVec3 origins[2] = {zkVec3(64, 64, 64), zkVec3(192, 64, 64)};
    for (int i = 0; i < 2; i++) {
        renderLightParms_t light = PointLight(origins[i], zkVec3(32, 32, 32));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        handles[i] = world->AddLightDef(&light);
    }
    const renderViewParms_t parms = View(zkVec3(32, 64, 64));
    for (bool portals : {true, false}) {
        r_usePortals.SetBool(portals);
        const frameView_t* view = Render(parms);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->areaNum, portals ? 0 : -1);
        EXPECT_TRUE(HasLight(view, handles[0])) << "portals " << portals;
        // The second light is checked just for the render without portals. With portals in use the
        // test makes no statement about it, since whether it stays then depends on what the flood
        // reaches.
        if (!portals) {
            EXPECT_TRUE(HasLight(view, handles[1])) << "the other room's light";
        }
    }
}

// A view down a row of rooms deeper than a recursion of the flood could
// go reaches room after room, each area model joining the view. (Far down a
// straight tube each portal is clipped by the nearly equal planes of the one
// before, so float precision ends the flood some 1600 rooms in.)
TEST_F(RenderView, TheViewFloodsALongTubeRoomAfterRoom) {
    constexpr int tubeAreas = 5000;
    // A lower bound set below the depth where precision ends the flood, so small numeric
    // differences between builds do not fail the test. The exact number of rooms reached is not
    // checked.
    constexpr int deepEnough = 1500;
    ASSERT_TRUE(Load(ProcBuilder::Tube(tubeAreas), "tube"));
    const frameView_t* view = Render(View(zkVec3(64, 64, 64)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->areaNum, 0);
    int reached = 0;
    // Counts the unbroken run of rooms with a view rectangle, starting at the viewer's room. The
    // bound is tested first so that the index cannot run past the last area. The loop that follows
    // proves there is no gap: beyond the first empty room no rectangle may be set.
    while (reached < tubeAreas && !world->areaViewRects[reached].IsEmpty()) {
        reached++;
    }
    EXPECT_GE(reached, deepEnough);
    for (int area = reached; area < tubeAreas; area++) {
        ASSERT_TRUE(world->areaViewRects[area].IsEmpty()) << area;
    }
    int areaModels = 0;
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        // Area models hold the definition indices below the number of areas, so the index alone
        // identifies them. Their number must equal the rooms reached: one model for each room,
        // with none missing and none added twice.
        areaModels += e->entity != nullptr && e->entity->index < tubeAreas ? 1 : 0;
    }
    EXPECT_EQ(areaModels, reached);
    // Equal counts could still hide a wrong set, so the deepest room is looked up by itself. If
    // 1600 rooms were reached, this is the model with index 1599.
    EXPECT_TRUE(HasEntity(view, reached - 1));
}

TEST_F(RenderView, EntityBehindTheViewIsNotAdded) {
    const int box = LoadWithBox();
    renderViewParms_t parms = View(zkVec3(120, 64, 64));
    // A half turn about the vertical axis. Forward and left are both negated, which keeps the axes
    // right-handed; negating forward alone would mirror the view. From x 120 the box at x 192 is
    // now 72 units behind the viewer, although its room is just beyond the portal.
    parms.viewAxis = zkMat3(zkVec3(-1, 0, 0), zkVec3(0, -1, 0), zkVec3(0, 0, 1));
    const frameView_t* view = Render(parms);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(HasEntity(view, box));
}

TEST_F(RenderView, SurfacesAreSortedAndEqualSortsKeepTheirOrder) {
    Materials("textures/early { sort 2 { map _white } }\ntextures/late { sort 5 { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    std::vector<int> handles;
    // Late and early materials alternate, so the order in which the boxes are added differs from
    // the sorted order and the sort has real work to do.
    const char* materials[] = {"textures/late", "textures/early", "textures/late", "textures/early"};
    for (int i = 0; i < 4; i++) {
        const std::string name = "box" + std::to_string(i);
        // The boxes stand side by side at y 20, 50, 80 and 110, at the same distance along the
        // view direction, so none of them is told apart by its depth.
        renderEntity_t ent = Entity(BoxModel(name.c_str(), 4, materials[i]), zkVec3(40, 20 + 30 * i, 64), Box(4));
        handles.push_back(world->AddEntityDef(&ent));
    }
    const frameView_t* view = Render(View(zkVec3(0, 64, 64)));
    ASSERT_NE(view, nullptr);
    std::vector<float> sorts;
    for (int i = 0; i < view->numSurfaces; i++) {
        sorts.push_back(view->surfaces[i]->material->sort);
        if (i > 0) {
            // Strictly rising keys mean that no two surfaces tie, not even two with the same
            // material sort. The key must therefore hold more than the sort value, and the result
            // does not depend on whether the sorting algorithm is stable.
            EXPECT_LT(view->surfaces[i - 1]->sortKey, view->surfaces[i]->sortKey);
        }
    }
    // The floors (default sort) and the boxes, lower sorts first.
    EXPECT_TRUE(std::is_sorted(sorts.begin(), sorts.end()));
    // Comparing floats for equality is sound here, since 2 and 5 are exactly representable. Two of
    // each shows that sorting neither lost nor doubled a box.
    EXPECT_EQ(std::count(sorts.begin(), sorts.end(), 2.0f), 2);
    EXPECT_EQ(std::count(sorts.begin(), sorts.end(), 5.0f), 2);
}

TEST_F(RenderView, SurfaceArrayGrowsPastEveryBlockKeepingOrder) {
    Materials("textures/flat { { map _white } }\n");
    zkRenderModel* model = BoxModel("one", 1, "textures/flat");
    frameView_t* view = ViewRecord(View(zkVec3(0, 0, 0)));
    // R_AddDrawSurface takes no view argument and adds to the current view, so this must be set
    // before the first call. It is cleared after the loop so that later code does not find this
    // record.
    renderSystemLocal.currentView = view;
    const zkMaterial* material = model->Surface(0)->material;
    zkPixelRect scissor = view->scissor;
    // Past the first capacity, then past the size of one frame block of pointers.
    constexpr int count = 65537;
    for (int i = 0; i < count; i++) {
        ASSERT_NE(R_AddDrawSurface(model->Surface(0)->geometry, &view->worldEntity, nullptr, material, scissor),
                  nullptr);
        // The surface with this index is the first that does not fit the initial capacity, since
        // indices start at 0. The array must have doubled once by now.
        if (i == INITIAL_VIEW_SURFACES) {
            EXPECT_EQ(view->maxSurfaces, 2 * INITIAL_VIEW_SURFACES);
        }
    }
    renderSystemLocal.currentView = nullptr;
    EXPECT_EQ(view->numSurfaces, count);
    // Capacity doubles from 1 to 2, 4 and then 8 times the initial size. The check holds while
    // 65537 is more than 4 and at most 8 times INITIAL_VIEW_SURFACES, so a change to that constant
    // or to count may need a new factor.
    EXPECT_EQ(view->maxSurfaces, 8 * INITIAL_VIEW_SURFACES);
    for (int i = 1; i < count; i++) {
        // All surfaces share one geometry and one material, so rising keys can come only from the
        // order of adding. A pointer lost or misplaced while the array was copied would break the
        // chain.
        ASSERT_LT(view->surfaces[i - 1]->sortKey, view->surfaces[i]->sortKey) << i;
    }
}

// Two lights at the same place differ only in their material. The dark one has a single stage
// whose condition is 0 and must leave the view. The dim one has a stage too faint to matter and a
// second with full red, which keeps the light in the view.
TEST_F(RenderView, LightsThatDrawNothingLeaveTheView) {
    Materials("lights/dark { { if 0 map _white } }\n"
              "lights/dim { { map _white rgb 0.0005 } { map _white red 1 } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderLightParms_t dark = PointLight(zkVec3(64, 64, 64), zkVec3(32, 32, 32));
    dark.lightMaterial = declManagerLocal.FindMaterial("lights/dark");
    const int darkHandle = world->AddLightDef(&dark);
    renderLightParms_t dim = PointLight(zkVec3(64, 64, 64), zkVec3(32, 32, 32));
    dim.lightMaterial = declManagerLocal.FindMaterial("lights/dim");
    const int dimHandle = world->AddLightDef(&dim);

    const frameView_t* view = Render(View(zkVec3(0, 64, 64)));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(HasLight(view, darkHandle));
    // A viewCount of -1 is the value of a light that no view has taken in, so the dark light was
    // dropped without being marked as seen.
    EXPECT_EQ(world->lightDefs[darkHandle]->viewCount, -1);
    ASSERT_TRUE(HasLight(view, dimHandle));
    const visibleLight_t* lit = world->lightDefs[dimHandle]->viewLight;
    const materialStage_t* faint = lit->lightShader->GetStage(0);
    for (int c = 0; c < 3; c++) {
        // The stage's color entries are indices into the light's registers, not colours. The faint
        // value 0.0005 must have been rounded down to exactly 0 in red, green and blue; alpha is
        // not checked.
        EXPECT_EQ(lit->registers[faint->color[c]], 0.0f) << c;
    }
    EXPECT_EQ(lit->registers[lit->lightShader->GetStage(1)->color[0]], 1.0f);
    // Parameter 12 holds the distance to the viewer.
    EXPECT_NEAR(world->lightDefs[dimHandle]->stored.materialParms[12], 64.0f, 0.2f);
    // Lighting no surface, the trim leaves it no rectangle.
    EXPECT_TRUE(lit->scissor.IsEmpty());

    // Untrimmed, its rectangle is the projection of its box: x 32..96 seen
    // from x = 0 with a 90 degree view covers the whole screen.
    r_useShadowSurfaceScissor.SetBool(false);
    // The near face is 32 ahead and reaches 32 to each side. A 90 degree view is also 32 wide to
    // each side at that distance, so the face just fills the screen.
    Render(View(zkVec3(0, 64, 64)));
    r_useShadowSurfaceScissor.SetBool(true);
    // Taken from the light again, so that the checks read the record of the view just rendered and
    // not that of the earlier one.
    lit = world->lightDefs[dimHandle]->viewLight;
    EXPECT_EQ(lit->scissor.x1, 0);
    EXPECT_EQ(lit->scissor.x2, 639);
    EXPECT_EQ(lit->scissor.y2, 479);
    // From x = -64 its near face (96 away, 32 to each side) covers the middle third.
    r_useShadowSurfaceScissor.SetBool(false);
    Render(View(zkVec3(-64, 64, 64)));
    r_useShadowSurfaceScissor.SetBool(true);
    lit = world->lightDefs[dimHandle]->viewLight;
    // 32 to the side at a distance of 96 is a third of the half width, which gives columns 213 to
    // 426 on a 640 wide screen. One pixel of tolerance absorbs the rounding of the edges.
    EXPECT_NEAR(lit->scissor.x1, 639 / 3, 1);
    EXPECT_NEAR(lit->scissor.x2, 639 * 2 / 3, 1);
}

// A viewer inside a projected light's volume: clipping the light's faces
// against the view gives an exact rectangle; with that turned off the light
// takes the viewport short of its last column and row.
TEST_F(RenderView, AViewInsideAProjectedLightGetsTheScissorItsSettingAsks) {
    Materials("lights/white { { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    // The volume opens downwards from z 110 to z 10, where it reaches 200 to each side. The viewer
    // at z 64 is 46 below the light, where the volume is 92 wide to each side, so the eye is well
    // inside it.
    renderLightParms_t spot = PointLight(zkVec3(64, 64, 110), zkVec3(0, 0, 0));
    spot.pointShape = false;
    spot.projTarget = zkVec3(0, 0, -100);
    spot.projRight = zkVec3(0, -200, 0);
    spot.projUp = zkVec3(200, 0, 0);
    spot.projEnd = zkVec3(0, 0, -100);
    spot.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    const int handle = world->AddLightDef(&spot);
    // The expected right and bottom edges are inclusive. Setting 0 stops one short at 638 and 478;
    // settings 1 and 2 both reach the last column and row, 639 and 479.
    const struct {
        int setting;
        short x2, y2;
    } cases[] = {{0, 638, 478}, {1, 639, 479}, {2, 639, 479}};
    // Trimming to lit surfaces is off so that it cannot shrink the rectangle further and hide the
    // difference between the settings.
    r_useShadowSurfaceScissor.SetBool(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        r_useClippedLightScissors.SetInteger(c.setting);
        ASSERT_NE(Render(View(zkVec3(64, 64, 64))), nullptr);
        const visibleLight_t* lit = world->lightDefs[handle]->viewLight;
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->scissor.x1, 0);
        EXPECT_EQ(lit->scissor.y1, 0);
        EXPECT_EQ(lit->scissor.x2, c.x2);
        EXPECT_EQ(lit->scissor.y2, c.y2);
    }
    r_useClippedLightScissors.SetInteger(1);
    r_useShadowSurfaceScissor.SetBool(true);
}

// Soft-shadow sampling moves a seen light's shadow origin every view, but
// always to a point within the radius of where the light is.
TEST_F(RenderView, ASampledLightOriginStaysWithinTheSourceRadius) {
    Materials("lights/white { { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderLightParms_t parms = PointLight(zkVec3(64, 64, 64), zkVec3(32, 32, 32));
    parms.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    const zkRenderLightLocal* light = world->lightDefs[world->AddLightDef(&parms)];
    // Copied before the radius is set and before a view is rendered, so it is the unmoved origin.
    // Measuring all 200 views from this fixed point also catches drift: if a view moved the origin
    // on from its last sampled place, the offsets would add up past the radius.
    const zkVec3 centre = light->globalLightOrigin;
    constexpr float RADIUS = 4.0f;
    r_lightSourceRadius.SetFloat(RADIUS);
    int moved = 0;
    for (int view = 0; view < 200; view++) {
        ASSERT_NE(Render(View(zkVec3(0, 64, 64))), nullptr);
        const zkVec3 offset = light->globalLightOrigin - centre;
        moved += offset.LengthSqr() > 0.0f;
        for (int i = 0; i < 3; i++) {
            ASSERT_LE(std::fabs(offset[i]), RADIUS) << "view " << view << " axis " << i;
        }
    }
    // A single sample may happen to land on the centre, so the test asks just that some view moved
    // the origin.
    EXPECT_GT(moved, 0);
}

TEST_F(RenderView, FarPlaneFollowsWhatIsVisibleOrTheForcedDistance) {
    LoadWithBox();
    const frameView_t* view = Render(View(zkVec3(32, 64, 64)));
    ASSERT_NE(view, nullptr);
    // The second room's floor reaches x = 256: 224 ahead of the viewer.
    EXPECT_NEAR(view->frustumVolume.farDist, 224.0f, 0.01f);

    // The forced distance replaces the measured one, although nothing lies beyond 224 units. The
    // derived values have to follow: the inverse is 1 / 1000, and at 90 degrees the half width at
    // the far plane equals the distance.
    r_useFrustumFarDistance.SetFloat(1000.0f);
    view = Render(View(zkVec3(32, 64, 64)));
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->frustumVolume.farDist, 1000.0f);
    EXPECT_FLOAT_EQ(view->frustumVolume.invFarDist, 0.001f);
    EXPECT_NEAR(view->frustumVolume.farLeft, 1000.0f, 0.01f);
}

TEST_F(RenderView, SingleAreaShowsOnlyTheViewersRoomAndSaysSoOnce) {
    const int box = LoadWithBox();
    r_singleArea.SetBool(true);
    // Drops the output of loading so that the count below covers just the two renders. The second
    // viewer, at x 40, is still in area 0, so the message must not be printed again.
    TestHost().common.Clear();
    const frameView_t* view = Render(View(zkVec3(32, 64, 64)));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(HasEntity(view, box));
    Render(View(zkVec3(40, 64, 64)));
    const std::string out = TestHost().common.Output();
    EXPECT_EQ(std::count(TestHost().common.lines.begin(), TestHost().common.lines.end(),
                         std::string("entering portal area 0")),
              1)
        << out;
}

TEST_F(RenderView, EffectCountsPrintFiveLinesAndNoModelUnderTheDisabledManager) {
    LoadWithBox();
    kfx_frameCounters.SetInteger(1);
    TestHost().common.Clear();
    ASSERT_NE(Render(View(zkVec3(32, 64, 64))), nullptr);
    const auto& lines = TestHost().common.lines;
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // lines that begin with the prefix and ignores those that merely contain it.
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("KFX ", 0) == 0; }),
              5);
    EXPECT_NE(TestHost().common.Output().find("lagMin=0 lagMax=0"), std::string::npos);

    xjKFXManager* saved = effectsManager;
    effectsManager = &effectsManagerDisabled;
    renderEffect_t effect{};
    // The effect needs a non-null reference here, and the address of any object will do, as the
    // disabled manager draws nothing from it. It is static so that the address stays valid while
    // the world keeps the definition after the test body ends.
    static const int decl = 1;
    effect.effectRef = &decl;
    effect.axis.Identity();
    world->AddEffectDef(&effect, 100);
    TestHost().common.Clear();
    ASSERT_NE(Render(View(zkVec3(32, 64, 64))), nullptr);
    effectsManager = saved;
    EXPECT_NE(TestHost().common.Output().find("noModel=1"), std::string::npos) << TestHost().common.Output();
    // An effect without a model is not an expired one: the definition still counts as alive and
    // simply adds no surface.
    EXPECT_NE(TestHost().common.Output().find("defs=1 alive=1 expired=0 surfaces=0"), std::string::npos);
}

// An effects manager that draws one model until it is told the effect is over.
class OneModelEffects : public xjKFXManagerDisabled {
public:
    bool PlayEffect(renderEffect_t*, float) override { return true; }
    // A return of true reports the effect as over. The test flips the flag between two renders to
    // choose the view in which that happens.
    bool ServiceEffect(renderEffect_t*, float) override { return finished; }
    // Hands out the same model for each call and keeps no ownership, so the pointer must not be
    // used once the effect has ended.
    zkRenderModel* RenderEffect(renderEffect_t*, const renderViewParms_t*) override { return model; }
    zkRenderModel* model = nullptr;
    bool finished = false;
};

// The effect's model is drawn through a view entity of its own, outside the
// view's entity list, so no light makes an interaction with it; once the
// manager reports the effect over, its model is deleted and nothing is drawn.
TEST_F(RenderView, AnEffectDrawsOutsideTheEntityListUntilItsManagerEndsIt) {
    Materials("lights/white { { map _white } }\n"
              "textures/spark { { blend diffusemap map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(60, 60, 60));
    light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    const int lightHandle = world->AddLightDef(&light);
    // The renderer deletes the model when the effect ends: no manager lists it.
    OneModelEffects effects;
    effects.model =
        MakeClosedBoxModel(*renderModelManager, "spark", 4, declManagerLocal.FindMaterial("textures/spark"));
    // Copied by value because the model is deleted when the effect ends. Afterwards the material
    // pointer in the copy is still good for comparing, whereas the geometry pointer refers to
    // freed memory.
    const renderModelSurface_t surface = *effects.model->Surface(0);
    xjKFXManager* const saved = effectsManager;
    effectsManager = &effects;
    renderEffect_t effect{};
    static const int decl = 1;
    effect.effectRef = &decl;
    effect.axis.Identity();
    // The effect sits at the centre of the light, whose radius is 60, so the light's volume does
    // not exclude it. Its missing interaction can then be put down to its place outside the entity
    // list.
    effect.origin = zkVec3(64, 64, 64);
    const int handle = world->AddEffectDef(&effect, 100);

    const frameView_t* view = Render(View(zkVec3(16, 64, 64)));
    ASSERT_NE(view, nullptr);
    const viewSurface_t* spark = nullptr;
    for (int i = 0; i < view->numSurfaces; i++) {
        if (view->surfaces[i]->geometry == surface.geometry) {
            spark = view->surfaces[i];
        }
    }
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->entity->entity, nullptr);
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        EXPECT_NE(e, spark->entity);
    }
    // Makes sure the light is in the view before its list is walked; a light that had been dropped
    // would have no viewLight to read.
    ASSERT_TRUE(HasLight(view, lightHandle));
    for (const viewSurface_t* s = world->lightDefs[lightHandle]->viewLight->globalLitSurfaces; s != nullptr;
         s = s->nextLightSurface) {
        EXPECT_NE(s->entity, spark->entity);
    }

    effects.finished = true;
    view = Render(View(zkVec3(16, 64, 64)));
    effectsManager = saved;
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < view->numSurfaces; i++) {
        // Compared by material, not by geometry: the geometry was freed with the model, and a new
        // surface could reuse its address.
        EXPECT_NE(view->surfaces[i]->material, surface.material);
    }
    const auto* def = static_cast<const xjRenderEffectLocal*>(world->GetEffectDef(handle));
    ASSERT_NE(def, nullptr);
    // The definition itself outlives its model and can still be fetched by handle, so its pointer
    // must have been cleared along with the deletion.
    EXPECT_EQ(def->frameModel, nullptr);
    EXPECT_EQ(def->frameModelFrame, 0);
}

}  // namespace

namespace {

// Checks that a deforming material makes the view draw generated geometry while the shared model
// stays as it was. SurfaceOf finds what the view draws for an entity, and DrawnPositions reads the
// vertices back for comparison with the model's own.
class Deforms : public FrontEndTest {
protected:
    void TearDown() override {
        r_skipDeforms.SetBool(false);
        FrontEndTest::TearDown();
    }
    // The draw surface of the entity in the view, or null.
    static const viewSurface_t* SurfaceOf(const frameView_t* view, int handle) {
        for (int i = 0; i < view->numSurfaces; i++) {
            const visibleEntity_t* e = view->surfaces[i]->entity;
            if (e->entity != nullptr && e->entity->index == handle) {
                return view->surfaces[i];
            }
        }
        return nullptr;
    }
    // The positions the surface draws with (from its vertex-cache copy).
    static std::vector<zkVec3> DrawnPositions(const triSurface_t* tri) {
        // The positions are copied out of the cache, so the returned vector stays usable whatever
        // happens to the cache block later.
        const auto* verts = static_cast<const zkDrawVert*>(vertexCache.Position(tri->ambientCache));
        std::vector<zkVec3> positions;
        for (int v = 0; v < tri->numVerts; v++) {
            positions.push_back(verts[v].xyz);
        }
        return positions;
    }
};

TEST_F(Deforms, DeformedGeometryReplacesTheSurfacesForTheViewOnly) {
    Materials("textures/slide { deform move ( 2 + 2 ) { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    zkRenderModel* model = BoxModel("sliding", 4, "textures/slide");
    renderEntity_t ent = Entity(model, zkVec3(64, 64, 64), Box(4));
    const int handle = world->AddEntityDef(&ent);
    const triSurface_t* own = model->Surface(0)->geometry;
    // Saved before rendering, since a deform that wrote into the model itself would change the
    // very values the result is compared with.
    std::vector<zkVec3> before;
    for (int v = 0; v < own->numVerts; v++) {
        before.push_back(own->verts[v].xyz);
    }

    const frameView_t* view = Render(View(zkVec3(0, 64, 64)));
    ASSERT_NE(view, nullptr);
    const viewSurface_t* surface = SurfaceOf(view, handle);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->geometry, own);
    const std::vector<zkVec3> moved = DrawnPositions(surface->geometry);
    ASSERT_EQ(moved.size(), before.size());
    for (size_t v = 0; v < moved.size(); v++) {
        // The expression 2 + 2 evaluates to 4, and this deform shifts vertices along x by that
        // amount; y must stay untouched.
        EXPECT_FLOAT_EQ(moved[v].x, before[v].x + 4.0f) << v;
        EXPECT_FLOAT_EQ(moved[v].y, before[v].y) << v;
    }
    // The model keeps its own positions.
    EXPECT_FLOAT_EQ(own->verts[0].xyz.x, before[0].x);

    r_skipDeforms.SetBool(true);
    view = Render(View(zkVec3(0, 64, 64)));
    ASSERT_NE(view, nullptr);
    // With deforms skipped the view must use the model's geometry itself, hence the comparison of
    // pointers and not of positions.
    EXPECT_EQ(SurfaceOf(view, handle)->geometry, own);
}

}  // namespace

namespace {

// Checks the text of the per-frame reports, whose variables are switched off again after the test.
class FrameReports : public FrontEndTest {
protected:
    void TearDown() override {
        r_showDefs.SetBool(false);
        r_showCull.SetBool(false);
        FrontEndTest::TearDown();
    }
};

TEST_F(FrameReports, DefinitionAndCullCountsOfTheViewArePrinted) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderEntity_t seen = Entity(BoxModel("seen", 4), zkVec3(64, 64, 64), Box(4));
    world->AddEntityDef(&seen);
    // Cleared after loading, so the printed numbers come from the one view rendered next. The
    // reports are switched on after that render, and R_PrintFrameCounters is then called by hand.
    renderSystemLocal.frameCounters = frameCounters_t{};
    ASSERT_NE(Render(View(zkVec3(0, 64, 64))), nullptr);
    r_showDefs.SetBool(true);
    r_showCull.SetBool(true);
    TestHost().common.Clear();
    R_PrintFrameCounters();
    const std::string out = TestHost().common.Output();
    // Both floors and the box are drawn; no light is in the map.
    EXPECT_NE(out.find("viewEntities:3  shadowEntities:0  viewLights:0"), std::string::npos) << out;
    // The spaces around the 0 matter: a count such as 10 ends in 0 but does not match. The test
    // asks just that this count is not zero, as the exact number depends on how culling is done.
    EXPECT_EQ(out.find(" 0 bin "), std::string::npos) << out;
}

}  // namespace

namespace {

// Checks the rules that hide entities and lights from particular views, with and without
// r_skipSuppress.
class Suppression : public FrontEndTest {
protected:
    void TearDown() override {
        r_skipSuppress.SetBool(false);
        FrontEndTest::TearDown();
    }
};

TEST_F(Suppression, ViewIdsAndSpiritFlagsHideEntitiesAndLights) {
    Materials("lights/white { { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    zkRenderModel* model = BoxModel("shown", 4);
    // One row is one entity rendered twice by a view numbered 7. An ID of 7 names this view, 8
    // names another one, and 0 sets no restriction. The last two columns are the expected
    // visibility without and with r_skipSuppress.
    struct entityCase_t {
        const char* name;
        int suppressIn, onlyIn;
        bool onlyVisibleInSpirit, onlyInvisibleInSpirit;
        bool spiritView;
        bool shown;
        bool shownWithSkip;
    };
    const entityCase_t cases[] = {
        {"plain", 0, 0, false, false, false, true, true},
        {"suppressed in this view", 7, 0, false, false, false, false, true},
        {"suppressed in another view", 8, 0, false, false, false, true, true},
        {"only in this view", 0, 7, false, false, false, true, true},
        {"only in another view", 0, 8, false, false, false, false, true},
        {"spirit only, normal view", 0, 0, true, false, false, false, false},
        {"spirit only, spirit view", 0, 0, true, false, true, true, true},
        {"hidden in spirit, spirit view", 0, 0, false, true, true, false, false},
    };
    for (const entityCase_t& c : cases) {
        renderEntity_t ent = Entity(model, zkVec3(64, 64, 64), Box(4));
        ent.suppressSurfaceInViewID = c.suppressIn;
        ent.surfaceOnlyInViewID = c.onlyIn;
        ent.onlyVisibleInSpirit = c.onlyVisibleInSpirit;
        ent.onlyInvisibleInSpirit = c.onlyInvisibleInSpirit;
        const int handle = world->AddEntityDef(&ent);
        renderViewParms_t parms = View(zkVec3(0, 64, 64));
        parms.viewNumber = 7;
        parms.spiritView = c.spiritView;
        for (bool skip : {false, true}) {
            // Skipping suppression lifts the view ID rules but not the spirit rules: the rows for
            // ID 7 and ID 8 turn visible, while the two hidden by a spirit flag stay hidden.
            r_skipSuppress.SetBool(skip);
            const frameView_t* view = Render(parms);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(HasEntity(view, handle), skip ? c.shownWithSkip : c.shown) << c.name << " skip " << skip;
        }
        // Frees the entity so that the next row starts with none at this spot.
        world->FreeEntityDef(handle);
    }

    struct lightCase_t {
        const char* name;
        int hiddenIn, onlyIn;
        bool shown;
    };
    const lightCase_t lights[] = {
        {"plain", 0, 0, true},
        {"hidden in this view", 7, 0, false},
        {"hidden in another view", 8, 0, true},
        {"only in another view", 0, 8, false},
    };
    for (const lightCase_t& c : lights) {
        renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(32, 32, 32));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        light.lightHiddenInViewID = c.hiddenIn;
        light.lightOnlyInViewID = c.onlyIn;
        const int handle = world->AddLightDef(&light);
        renderViewParms_t parms = View(zkVec3(0, 64, 64));
        parms.viewNumber = 7;
        // The entity loop ends with r_skipSuppress on, so it has to be turned off here for the
        // view ID rules to apply to the lights.
        r_skipSuppress.SetBool(false);
        const frameView_t* view = Render(parms);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(HasLight(view, handle), c.shown) << c.name;
        // A hidden light must be rejected before it is marked as seen, so its viewCount stays at
        // -1. Each row adds a new definition, and no earlier render can have changed the value.
        EXPECT_EQ(world->lightDefs[handle]->viewCount == -1, !c.shown) << c.name;
        world->FreeLightDef(handle);
    }
}

}  // namespace

namespace {

// The members are static so that a lambda without captures can reach them when it is used as the
// entity's callback. They keep their values between tests, so a test that uses them resets them
// first.
class Callbacks : public FrontEndTest {
protected:
    static inline int calls = 0;
    static inline const frameView_t* seenView = nullptr;
};

TEST_F(Callbacks, CallbackRunsInTheViewAndMustLeaveAModel) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    calls = 0;
    seenView = nullptr;
    renderEntity_t ent = Entity(BoxModel("called", 4), zkVec3(64, 64, 64), Box(4));
    ent.modelCallback = [](renderEntity_t*, const frameView_t* view) {
        calls++;
        seenView = view;
        return false;
    };
    const int handle = world->AddEntityDef(&ent);
    renderSystemLocal.frameCounters = frameCounters_t{};
    const frameView_t* view = Render(View(zkVec3(0, 64, 64)));
    ASSERT_NE(view, nullptr);
    // One view means exactly one call, and the callback receives the record of the view being
    // built, the same one that Render returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenView, view);
    EXPECT_EQ(renderSystemLocal.frameCounters.entityDefCallbacks, 1);
    EXPECT_TRUE(HasEntity(view, handle));

    renderEntity_t dropping = ent;
    // Clears the model that the entity brought with it. The front end must stop with an error
    // after the callback, since there is nothing left to draw.
    dropping.modelCallback = [](renderEntity_t* entity, const frameView_t*) {
        entity->hModel = nullptr;
        return false;
    };
    world->UpdateEntityDef(handle, &dropping);
    EXPECT_EQ(ErrorOf([&] { Render(View(zkVec3(0, 64, 64))); }),
              "R_IssueEntityDefCallback: dynamic entity callback didn't set model");
}

// The bounds check measures a callback's bounds against those the entity
// was linked with: small growths that add up past one unit are reported.
TEST_F(Callbacks, BoundsGrownPastTheLinkedOnesAreReported) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderEntity_t ent = Entity(BoxModel("growing", 4), zkVec3(64, 64, 64), Box(4));
    ent.modelCallback = [](renderEntity_t* entity, const frameView_t*) {
        // The callback changes the stored entity, so its growth adds up from view to view. One
        // step of 0.75 stays below the limit of one unit; comparing with the bounds of the
        // previous view would never report anything.
        entity->bounds.max.x += 0.75f;
        return false;
    };
    const int handle = world->AddEntityDef(&ent);
    r_checkBounds.SetBool(true);
    const std::string line = "entity " + std::to_string(handle) + " callback extended reference bounds";
    const auto reports = [&line] {
        const auto& lines = TestHost().common.lines;
        return std::count(lines.begin(), lines.end(), line);
    };
    TestHost().common.Clear();
    Render(View(zkVec3(0, 64, 64)));
    EXPECT_EQ(reports(), 0);  // 0.75 past the linked bounds
    Render(View(zkVec3(0, 64, 64)));
    EXPECT_EQ(reports(), 1);  // 1.5 past them
    // An update links the bounds it brings: the next growth is within a unit again.
    renderEntity_t updated = ent;
    // The stored bounds are 1.5 past the original by now. Adding 0.25 links the entity at 1.75,
    // and the next callback grows it to 2.5, which is 0.75 past the new link. The output is not
    // cleared, so the count stays at the one earlier report.
    updated.bounds = world->entityDefs[handle]->stored.bounds;
    updated.bounds.max.x += 0.25f;
    world->UpdateEntityDef(handle, &updated);
    Render(View(zkVec3(0, 64, 64)));
    EXPECT_EQ(reports(), 1);
    r_checkBounds.SetBool(false);
}

TEST_F(RenderView, MaterialOverridesSpareMaterialsThatDrawNothing) {
    Materials("textures/plain { { map _white } }\n"
              "textures/empty { }\n"
              "textures/sprite { deform sprite { map _white } }\n"
              "textures/red { { map _white } }\n"
              "textures/global { { map _white } }\n"
              "textures/console { { map _white } }\n");
    auto material = [](const char* name) { return declManagerLocal.FindMaterial(name); };
    const zkMaterial* plain = material("textures/plain");
    const zkMaterial* empty = material("textures/empty");
    const zkMaterial* sprite = material("textures/sprite");
    const zkMaterial* red = material("textures/red");
    const zkMaterial* global = material("textures/global");
    const zkMaterial* console = material("textures/console");

    struct overrideCase_t {
        const char* name;
        const zkMaterial* viewOverride;
        const char* cvarOverride;
        const zkMaterial* surface;
        const zkMaterial* drawn;
    };
    // The rows fix the order of precedence: the view's override first, then the console variable,
    // then the surface's own material. A material that draws nothing is returned unchanged even
    // when both overrides are set.
    const overrideCase_t overrides[] = {
        {"no override", nullptr, "", plain, plain},
        {"the primary view's override", global, "", plain, global},
        {"the view's override wins over the cvar", global, "textures/console", plain, global},
        {"the cvar without a view override", nullptr, "textures/console", plain, console},
        {"a material drawing nothing stays", global, "textures/console", empty, empty},
    };
    for (const overrideCase_t& c : overrides) {
        SCOPED_TRACE(c.name);
        renderViewParms_t parms = View(zkVec3(64, 64, 64));
        parms.overrideMaterial = c.viewOverride;
        // R_GlobalMaterialOverride receives just the surface's material and reads the override
        // from the main view, so the record must be in place before the call. It is set back to
        // null after the loop.
        renderSystemLocal.mainView = ViewRecord(parms);
        r_materialOverride.SetString(c.cvarOverride);
        EXPECT_EQ(R_GlobalMaterialOverride(c.surface), c.drawn);
    }
    renderSystemLocal.mainView = nullptr;
    r_materialOverride.SetString("");

    struct remapCase_t {
        const char* name;
        const zkMaterial* replacement;
        const zkMaterial* surface;
        const zkMaterial* drawn;
    };
    // A null result means that the surface is not drawn at all, so callers must be ready for it.
    // It comes up when a replacement meets a deforming material; without a replacement the same
    // material passes through.
    const remapCase_t remaps[] = {
        {"no replacement", nullptr, plain, plain},
        {"replaced", red, plain, red},
        {"a deforming surface is dropped", red, sprite, nullptr},
        {"a deforming surface without replacement stays", nullptr, sprite, sprite},
        {"a material drawing nothing stays", red, empty, empty},
    };
    for (const remapCase_t& c : remaps) {
        SCOPED_TRACE(c.name);
        renderEntity_t ent = Entity(nullptr, zkVec3(0, 0, 0), Box(8));
        ent.replacementMaterial = c.replacement;
        EXPECT_EQ(R_RemapEntityMaterial(&ent, c.surface), c.drawn);
    }
}

TEST_F(RenderView, OverlayMaterialDrawsEverySurfaceButGuiSurfacesASecondTime) {
    Materials("textures/plain { { map _white } }\n"
              "textures/screen { guisurf entity { map _white } }\n"
              "textures/shell { { map _white } }\n"
              "textures/empty { }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    struct overlayCase_t {
        const char* name;
        const char* surfaceMaterial;
        const char* overlayMaterial;
        int surfaces;
    };
    // The box has one surface, so the expected count is 1 without an overlay pass and 2 with one.
    // A GUI surface and an overlay that draws nothing both leave it at 1.
    const overlayCase_t cases[] = {
        {"no overlay", "textures/plain", nullptr, 1},
        {"an overlay on an ordinary surface", "textures/plain", "textures/shell", 2},
        {"no overlay on a GUI surface", "textures/screen", "textures/shell", 1},
        {"an overlay that draws nothing", "textures/plain", "textures/empty", 1},
    };
    int modelNumber = 0;
    for (const overlayCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each row gives it a model of its own, as the surface material is fixed
        // when the model is built.
        const std::string modelName = "overlaid" + std::to_string(modelNumber++);
        renderEntity_t ent = Entity(BoxModel(modelName.c_str(), 8, c.surfaceMaterial), zkVec3(192, 64, 64), Box(8));
        if (c.overlayMaterial != nullptr) {
            ent.overlayMaterial = declManagerLocal.FindMaterial(c.overlayMaterial);
        }
        const int handle = world->AddEntityDef(&ent);
        // The viewer stands in the same room as the box, 52 units in front of its centre, so
        // portal clipping plays no part in the counts.
        const frameView_t* view = Render(View(zkVec3(140, 64, 64)));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(CountEntitySurfaces(view, handle), c.surfaces);
        world->FreeEntityDef(handle);
    }
}

}  // namespace
