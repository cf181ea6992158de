// Areas and portals: point and box queries through the tree, portal blocking
// bits and the connectivity floods, portal read-back, area links of
// definitions and the light flood through portals.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Winding.h"
#include "framework/files/DemoFile.h"
#include "renderer/world/RenderDemoCommands.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

class AreaQuery : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    }
    std::vector<int> Areas(const zkBounds& bounds, int maxAreas = 8) const {
        int areas[8] = {};
        const int count = world->BoundsInAreas(bounds, areas, maxAreas);
        return std::vector<int>(areas, areas + count);
    }
};

TEST_F(AreaQuery, PointsFollowTheTreeAndThePlaneBelongsToTheBack) {
    EXPECT_EQ(world->PointInArea(zkVec3(127.9f, 0, 0)), 0);
    EXPECT_EQ(world->PointInArea(zkVec3(128, 50, 50)), 0);
    EXPECT_EQ(world->PointInArea(zkVec3(128.01f, 0, 0)), 1);

    // A solid leaf has no area.
    ProcBuilder proc = ProcBuilder::TwoRooms();
    proc.nodes[0].front = 0;
    ASSERT_TRUE(Load(proc, "solid"));
    EXPECT_EQ(world->PointInArea(zkVec3(200, 0, 0)), -1);
    EXPECT_EQ(world->PointInArea(zkVec3(20, 0, 0)), 0);
}

TEST_F(AreaQuery, BoundsFindTheDistinctAreasTheyTouch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct boundsCase_t {
        const char* name;
        zkBounds bounds;
        int maxAreas;
        std::vector<int> areas;
    };
    const boundsCase_t cases[] = {
        {"inside one room", zkBounds(zkVec3(10, 10, 10), zkVec3(20, 20, 20)), 8, {0}},
        {"across the node plane, back first", zkBounds(zkVec3(100, 0, 0), zkVec3(200, 10, 10)), 8, {0, 1}},
        {"within the plane epsilon", zkBounds(zkVec3(100, 0, 0), zkVec3(128.05f, 10, 10)), 8, {0, 1}},
        {"room for one area", zkBounds(zkVec3(100, 0, 0), zkVec3(200, 10, 10)), 1, {0}},
        {"no room", zkBounds(zkVec3(100, 0, 0), zkVec3(200, 10, 10)), 0, {}},
        {"inverted on one axis", zkBounds(zkVec3(100, 20, 0), zkVec3(200, 10, 10)), 8, {}},
        {"9999 wide keeps its extent", zkBounds(zkVec3(-9800, 0, 0), zkVec3(199, 1, 1)), 8, {0, 1}},
        // 20000 wide: searched as the 8192 cube about x = -9000, all behind the plane.
        {"20000 wide becomes a cube", zkBounds(zkVec3(-19000, 0, 0), zkVec3(1000, 1, 1)), 8, {0}},
        {"extent not a number", zkBounds(zkVec3(0, 0, 0), zkVec3(nan, 1, 1)), 8, {}},
    };
    for (const boundsCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Areas(c.bounds, c.maxAreas), c.areas);
    }
}

TEST_F(AreaQuery, ClosedPortalBlocksItsAttributesOnlyUntilOpened) {
    for (int connection : {1, 2, 4, 8}) {
        EXPECT_TRUE(world->AreAreasConnected(0, 1, connection));
    }
    world->SetPortalState(1, PS_BLOCK_VIEW);
    EXPECT_EQ(world->GetPortalState(1), PS_BLOCK_VIEW);
    EXPECT_FALSE(world->AreAreasConnected(0, 1, PS_BLOCK_VIEW));
    for (int connection : {2, 4, 8}) {
        EXPECT_TRUE(world->AreAreasConnected(0, 1, connection)) << connection;
    }
    world->SetPortalState(1, PS_BLOCK_SOUND | PS_BLOCK_AIR);
    EXPECT_TRUE(world->AreAreasConnected(0, 1, PS_BLOCK_VIEW));
    EXPECT_FALSE(world->AreAreasConnected(1, 0, PS_BLOCK_SOUND));
    EXPECT_FALSE(world->AreAreasConnected(0, 1, PS_BLOCK_AIR));
    EXPECT_TRUE(world->AreAreasConnected(0, 1, PS_BLOCK_LOCATION));
    world->SetPortalState(1, 0);
    EXPECT_TRUE(world->AreAreasConnected(0, 1, PS_BLOCK_SOUND));
    // Area -1 is never connected, and is no error.
    EXPECT_FALSE(world->AreAreasConnected(-1, 0, PS_BLOCK_VIEW));
    EXPECT_FALSE(world->AreAreasConnected(0, -1, 3));
}

TEST_F(AreaQuery, FloodsFollowEveryPathOfARoomGrid) {
    // Rooms without a portal between them are never connected.
    ProcBuilder apart = ProcBuilder::TwoRooms();
    apart.portals.clear();
    ASSERT_TRUE(Load(apart, "apart"));
    for (int connection : {1, 2, 4, 8}) {
        EXPECT_FALSE(world->AreAreasConnected(0, 1, connection));
        EXPECT_TRUE(world->AreAreasConnected(1, 1, connection));
    }
    // 3 x 3 rooms; close the two portals out of the corner room 0.
    ASSERT_TRUE(Load(ProcBuilder::Grid(3), "grid"));
    ASSERT_EQ(world->NumPortals(), 12);
    EXPECT_EQ(world->PointInArea(zkVec3(320, 320, 64)), 8);
    world->SetPortalState(world->FindPortal(zkBounds(zkVec3(127, 10, 10), zkVec3(129, 20, 20))), PS_BLOCK_VIEW);
    EXPECT_TRUE(world->AreAreasConnected(0, 8, PS_BLOCK_VIEW));
    world->SetPortalState(world->FindPortal(zkBounds(zkVec3(10, 127, 10), zkVec3(20, 129, 20))), PS_BLOCK_VIEW);
    EXPECT_FALSE(world->AreAreasConnected(0, 8, PS_BLOCK_VIEW));
    EXPECT_FALSE(world->AreAreasConnected(0, 1, PS_BLOCK_VIEW));
    EXPECT_TRUE(world->AreAreasConnected(1, 8, PS_BLOCK_VIEW));
    EXPECT_TRUE(world->AreAreasConnected(0, 8, PS_BLOCK_SOUND));
    // Loading the unchanged map again opens every portal.
    ASSERT_TRUE(world->InitFromMap("maps/grid.map"));
    EXPECT_TRUE(world->AreAreasConnected(0, 8, PS_BLOCK_VIEW));
    EXPECT_EQ(world->GetPortalState(1), 0);
    // Every point of the grid is in its room.
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(world->PointInArea(zkVec3((i + 0.5f) * ROOM_SIZE, (j + 0.5f) * ROOM_SIZE, 10)), j * 3 + i);
        }
    }
}

TEST_F(AreaQuery, BadArgumentsRaiseTheirErrors) {
    struct errorCase_t {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    const errorCase_t cases[] = {
        {"area beyond the count", [this] { world->AreAreasConnected(0, 2, 1); },
         "zkRenderWorldLocal::AreAreasConnected: bad parms: 0, 2"},
        {"connection of two bits", [this] { world->AreAreasConnected(0, 1, 3); },
         "zkRenderWorldLocal::AreasAreConnected: bad connection number: 3\n"},
        {"connection beyond the bits", [this] { world->AreAreasConnected(0, 1, 16); },
         "zkRenderWorldLocal::AreasAreConnected: bad connection number: 16\n"},
        {"portal state beyond the count", [this] { world->GetPortalState(2); }, "GetPortalState: bad portal number 2"},
        {"negative portal state", [this] { world->SetPortalState(-1, 1); }, "SetPortalState: bad portal number -1"},
        {"portals of a bad area", [this] { world->NumPortalsInArea(2); },
         "zkRenderWorld::NumPortalsInArea: bad areanum 2"},
        {"portal of a bad area", [this] { world->GetPortal(-1, 0); }, "zkRenderWorld::GetPortal: areaNum > numAreas"},
        {"portal beyond the list", [this] { world->GetPortal(0, 1); },
         "zkRenderWorld::GetPortal: portalNum > numPortals"},
    };
    for (const errorCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.call), c.error);
    }
    // Handle 0 is no portal and no error.
    world->SetPortalState(0, 1);
    EXPECT_EQ(world->GetPortalState(0), 0);
    EXPECT_EQ(world->GetPortalState(1), 0);
}

TEST_F(AreaQuery, PortalsReadBackFromTheAreaAsked) {
    world->SetPortalState(1, PS_BLOCK_AIR);
    for (int area = 0; area < 2; area++) {
        ASSERT_EQ(world->NumPortalsInArea(area), 1);
        ASSERT_EQ(world->CountAreaPortals(area), 1);
        const areaExit_t exit = world->GetPortal(area, 0);
        EXPECT_EQ(exit.areas[0], area);
        EXPECT_EQ(exit.areas[1], 1 - area);
        EXPECT_EQ(exit.blockBits, PS_BLOCK_AIR);
        EXPECT_EQ(exit.portalHandle, 1);
        // The polygon is wound as seen from the area asked about.
        zkPlane plane;
        exit.polygon->GetPlane(plane);
        EXPECT_GT(plane.Distance(zkVec3(area == 0 ? 64.0f : 192.0f, 64, 64)), 0.0f);
    }
    // Touching the polygon's bounds on a face counts.
    EXPECT_EQ(world->FindPortal(zkBounds(zkVec3(100, 128, 0), zkVec3(128, 140, 10))), 1);
    EXPECT_EQ(world->FindPortal(zkBounds(zkVec3(100, 129, 0), zkVec3(128, 140, 10))), 0);
}

TEST_F(AreaQuery, PortalStateRecordsOnlyChanges) {
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForWriting("demos/portals.demo"));
    world->SetPortalState(1, PS_BLOCK_VIEW);
    world->StartWritingDemo(&demo);
    world->SetPortalState(1, PS_BLOCK_VIEW);
    world->SetPortalState(1, 0);
    world->SetPortalState(1, 0);
    world->writeDemo = nullptr;
    demo.WriteInt(0);
    demo.Close();

    ASSERT_TRUE(demo.OpenForReading("demos/portals.demo"));
    int value = 0;
    auto next = [&demo, &value] {
        demo.ReadInt(value);
        return value;
    };
    // The world load, then the closed portal as recording starts, then the one change.
    EXPECT_EQ(next(), DEMO_RENDER_TOKEN);
    EXPECT_EQ(next(), DC_WORLD_LOAD);
    EXPECT_EQ(next(), DEMO_WORLD_LOAD_VERSION);
    EXPECT_EQ(next(), 328);
    EXPECT_EQ(next(), 240);
    char name[DEMO_MAP_NAME_BYTES];
    ASSERT_EQ(demo.Read(name, DEMO_MAP_NAME_BYTES), DEMO_MAP_NAME_BYTES);
    EXPECT_STREQ(name, "maps/test.map");
    for (int bits : {PS_BLOCK_VIEW, 0}) {
        EXPECT_EQ(next(), DEMO_RENDER_TOKEN);
        EXPECT_EQ(next(), DC_PORTAL_BLOCK_BITS);
        EXPECT_EQ(next(), 1);
        EXPECT_EQ(next(), bits);
    }
    EXPECT_EQ(next(), 0);
    demo.Close();
}

TEST_F(AreaQuery, DefinitionsLinkIntoTheAreasTheyReach) {
    TestRenderModel* crate = models.MakeModel("crate", Box(16));
    struct linkCase_t {
        const char* name;
        zkVec3 origin;
        std::vector<int> areas;
    };
    const linkCase_t cases[] = {
        {"inside the first room", zkVec3(64, 64, 64), {0}},
        {"inside the second room", zkVec3(200, 64, 64), {1}},
        {"across the doorway", zkVec3(120, 64, 64), {0, 1}},
        {"touching the plane from the back", zkVec3(112, 64, 64), {0, 1}},
    };
    for (const linkCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        renderEntity_t ent = Entity(crate, c.origin, Box(1));
        const int handle = world->AddEntityDef(&ent);
        EXPECT_EQ(RefAreas(world->entityDefs[handle]->entityRefs), c.areas);
        world->FreeEntityDef(handle);
    }
    // Area lists keep entities in link order after the area model.
    renderEntity_t first = Entity(crate, zkVec3(64, 64, 64), Box(1));
    renderEntity_t second = Entity(crate, zkVec3(32, 64, 64), Box(1));
    const int a = world->AddEntityDef(&first);
    const int b = world->AddEntityDef(&second);
    EXPECT_EQ(EntitiesInArea(0), (std::vector<int>{0, a, b}));
    world->FreeEntityDef(a);
    EXPECT_EQ(EntitiesInArea(0), (std::vector<int>{0, b}));
}

TEST_F(AreaQuery, ShadowedLightFloodsThroughClosedPortals) {
    world->SetPortalState(1, PS_BLOCK_VIEW);
    // A light in the first room whose volume reaches well into the second.
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(100, 40, 40));
    light.prelightModel = world->worldModels[2];
    const int flooded = world->AddLightDef(&light);
    EXPECT_EQ(world->lightDefs[flooded]->areaNum, 0);
    EXPECT_EQ(RefAreas(world->lightDefs[flooded]->lightRefs), (std::vector<int>{0, 1}));

    // A volume that stops short of the portal keeps the flood at home.
    renderLightParms_t near = PointLight(zkVec3(20, 64, 64), zkVec3(40, 40, 40));
    near.prelightModel = world->worldModels[2];
    const int home = world->AddLightDef(&near);
    EXPECT_EQ(RefAreas(world->lightDefs[home]->lightRefs), (std::vector<int>{0}));

    // Without a precomputed shadow the volume's points are pushed through the tree.
    renderLightParms_t small = PointLight(zkVec3(64, 64, 64), zkVec3(20, 20, 20));
    const int pushed = world->AddLightDef(&small);
    EXPECT_EQ(RefAreas(world->lightDefs[pushed]->lightRefs), (std::vector<int>{0}));
}

// Whether a light with a precomputed shadow floods through portals is the
// material's question alone: its own "no shadows" switch does not turn the
// flood into the cruder point push.
TEST_F(AreaQuery, ThePortalFloodDependsOnTheLightMaterialOnly) {
    TestHost().fileSystem.AddFile("materials/lamps.mtr", "lights/shadowing { forceShadows }\n");
    declManagerLocal.Shutdown();
    declManagerLocal.Init();
    // The volume crosses the wall beside the portal (y 155..195): the point
    // push links the second room, the flood through the portal does not.
    renderLightParms_t light = PointLight(zkVec3(64, 175, 64), zkVec3(100, 20, 20));
    light.lightMaterial = declManagerLocal.FindMaterial("lights/shadowing");
    const int pushed = world->AddLightDef(&light);
    EXPECT_EQ(RefAreas(world->lightDefs[pushed]->lightRefs), (std::vector<int>{0, 1}));
    for (const bool noShadows : {false, true}) {
        SCOPED_TRACE(noShadows);
        renderLightParms_t prelit = light;
        prelit.prelightModel = world->worldModels[2];
        prelit.noShadows = noShadows;
        const int flooded = world->AddLightDef(&prelit);
        EXPECT_EQ(RefAreas(world->lightDefs[flooded]->lightRefs), (std::vector<int>{0}));
    }
}

}  // namespace

namespace {

class FrustumAreas : public WorldTest {
protected:
    // Looks along the axis from the point, 500 deep, about 9 degrees to each side.
    static zkFrustum Looking(const zkVec3& origin, const zkMat3& axis) {
        zkFrustum frustum;
        frustum.origin = origin;
        frustum.axis = axis;
        frustum.nearDist = 1.0f;
        frustum.farDist = 500.0f;
        frustum.farLeft = 80.0f;
        frustum.farUp = 80.0f;
        frustum.invFarDist = 1.0f / 500.0f;
        return frustum;
    }
    std::vector<int> Collect(const zkFrustum& frustum, int startArea) {
        areaListNode_t* list = world->areaListAllocator.Alloc();
        list->areaNumber = startArea;
        list->next = nullptr;
        list = world->CollectFrustumAreas(frustum, list);
        std::vector<int> areas;
        for (const areaListNode_t* node = list; node != nullptr; node = node->next) {
            areas.push_back(node->areaNumber);
        }
        world->FreeAreaList(list);
        EXPECT_EQ(world->areaListAllocator.GetAllocCount(), 0);
        return areas;
    }
};

TEST_F(FrustumAreas, PortalsInViewAddTheirAreasInFront) {
    ASSERT_TRUE(Load(ProcBuilder::Grid(3), "grid"));
    zkMat3 east;
    east.Identity();
    const zkMat3 west(-1, 0, 0, 0, -1, 0, 0, 0, 1);
    const zkMat3 north(0, 1, 0, -1, 0, 0, 0, 0, 1);
    // Down a row or a column of rooms; each area found goes in front of the list.
    EXPECT_EQ(Collect(Looking(zkVec3(64, 64, 64), east), 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Collect(Looking(zkVec3(64, 64, 64), north), 0), (std::vector<int>{6, 3, 0}));
    EXPECT_EQ(Collect(Looking(zkVec3(64, 64, 64), west), 0), std::vector<int>{0});
    // From the middle room looking east: one room, whatever the portal states.
    world->SetPortalState(world->FindPortal(zkBounds(zkVec3(255, 150, 10), zkVec3(257, 160, 20))), PS_BLOCK_VIEW);
    EXPECT_EQ(Collect(Looking(zkVec3(192, 192, 64), east), 4), (std::vector<int>{5, 4}));
    // Seen along a diagonal the beam fans out through both portals of the corner.
    zkFrustum wide = Looking(zkVec3(64, 64, 64), zkMat3(0.7071f, 0.7071f, 0, -0.7071f, 0.7071f, 0, 0, 0, 1));
    wide.farLeft = wide.farUp = 500.0f;
    std::vector<int> fan = Collect(wide, 0);
    std::sort(fan.begin(), fan.end());
    EXPECT_EQ(fan, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// A row of rooms far longer than any call stack could recurse through: the
// walks keep their own stacks and still reach the far end.
constexpr int TUBE_AREAS = 5000;

TEST_F(FrustumAreas, ALongTubeIsWalkedToItsEnd) {
    ASSERT_TRUE(Load(ProcBuilder::Tube(TUBE_AREAS), "tube"));
    zkMat3 east;
    east.Identity();
    zkFrustum frustum = Looking(zkVec3(64, 64, 64), east);
    frustum.farDist = TUBE_AREAS * ROOM_SIZE * 2.0f;
    frustum.farLeft = frustum.farUp = frustum.farDist * 0.1f;
    frustum.invFarDist = 1.0f / frustum.farDist;
    const std::vector<int> areas = Collect(frustum, 0);
    // Each area found goes in front: the far end first, the start last.
    ASSERT_EQ(areas.size(), static_cast<size_t>(TUBE_AREAS));
    for (int i = 0; i < TUBE_AREAS; i++) {
        ASSERT_EQ(areas[static_cast<size_t>(i)], TUBE_AREAS - 1 - i);
    }
}

TEST_F(FrustumAreas, ALightFloodsALongTubeToItsEnd) {
    ASSERT_TRUE(Load(ProcBuilder::Tube(TUBE_AREAS), "tube"));
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(TUBE_AREAS * ROOM_SIZE * 2.0f, 60, 60));
    light.prelightModel = world->worldModels[0];
    const int handle = world->AddLightDef(&light);
    std::vector<int> areas = RefAreas(world->lightDefs[handle]->lightRefs);
    ASSERT_EQ(areas.size(), static_cast<size_t>(TUBE_AREAS));
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas.front(), 0);
    EXPECT_EQ(areas.back(), TUBE_AREAS - 1);
    EXPECT_EQ(std::adjacent_find(areas.begin(), areas.end()), areas.end());
}

}  // namespace
