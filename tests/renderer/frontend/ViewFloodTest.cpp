// The view flood against a plain recursive flood that follows every portal
// path on its own, on grids of open rooms whose full-wall portals give many
// paths into each room, each with its own clip planes and rectangle. Boxes
// and lights sit off-centre so that the planes of some paths cull them and
// those of others do not: a flood that left out a path, merged two, or took
// one path's planes for another's would reach a different rectangle, entity
// or light here.

#include <map>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

struct floodResult_t {
    std::map<int, zkPixelRect> areaRects;
    std::map<int, zkPixelRect> entityScissors;  // by handle
    std::map<int, zkPixelRect> lightScissors;   // by handle
    std::vector<int> entityOrder;               // first seen first
};

// Follows the portal paths of the view one recursive call per portal
// crossed, exactly as the flood is described, and gathers what it reaches.
class ReferenceFlood {
public:
    ReferenceFlood(const zkRenderWorldLocal* world, const frameView_t* view) : world(world), view(view) {}

    floodResult_t Run() {
        portalFlowStack_t first;
        first.portal = nullptr;
        first.next = nullptr;
        first.rect = view->scissor;
        first.numClipPlanes = 5;
        for (int i = 0; i < 5; i++) {
            first.clipPlanes[i] = view->frustumPlanes[i];
        }
        Area(view->areaNum, first);
        return result;
    }

private:
    void Area(int area, const portalFlowStack_t& entry) {
        AddContents(area, entry);
        auto [rect, inserted] = result.areaRects.emplace(area, entry.rect);
        if (!inserted) {
            rect->second.Union(entry.rect);
        }
        const zkVec3& origin = view->renderView.viewOrigin;
        for (const areaPortal_t* side = world->worldAreas[area].exitPortals; side != nullptr; side = side->nextInArea) {
            const float d = side->plane.Distance(origin);
            if ((side->pair->blockBits & 1) != 0 || d < -0.1f || R_PortalInStack(side, &entry)) {
                continue;
            }
            portalFlowStack_t next;
            next.portal = side;
            next.next = &entry;
            if (d < 1.0f) {
                next.rect = entry.rect;
                R_CopyClipPlanes(entry, next);
                Area(side->leadsTo, next);
                continue;
            }
            zkFixedWinding clipped;
            clipped = *side->polygon;
            if (clipped.numPoints == 0 || !R_ClipToFlowPlanes(clipped, entry)) {
                continue;
            }
            next.rect = Rect(clipped, entry.rect);
            R_SetEdgePlanes(origin, clipped, next);
            next.clipPlanes[next.numClipPlanes++] = side->plane;
            Area(side->leadsTo, next);
        }
    }

    zkPixelRect Rect(const zkFixedWinding& clipped, const zkPixelRect& narrowing) const {
        zkPixelRect rect;
        rect.Clear();
        for (int i = 0; i < clipped.numPoints; i++) {
            zkVec3 ndc;
            R_WorldToDeviceCoords(zkVec3(clipped.p[i].x, clipped.p[i].y, clipped.p[i].z), ndc);
            rect.AddPoint(static_cast<float>(view->viewport.x2 - view->viewport.x1) * (ndc.x + 1.0f) * 0.5f,
                          static_cast<float>(view->viewport.y2 - view->viewport.y1) * (ndc.y + 1.0f) * 0.5f);
        }
        rect.Expand();
        rect.Intersect(narrowing);
        return rect;
    }

    void AddContents(int area, const portalFlowStack_t& entry) {
        const worldArea_t& a = world->worldAreas[area];
        for (const areaLink_t* link = a.entityRefs.nextInArea; link != &a.entityRefs; link = link->nextInArea) {
            const zkRenderEntityLocal* def = link->entity;
            if (!R_CullBoxLocal(def->linkedBounds, def->placementMatrix, entry.numClipPlanes, entry.clipPlanes)) {
                if (result.entityScissors.count(def->index) == 0) {
                    result.entityOrder.push_back(def->index);
                }
                Unite(result.entityScissors, def->index, entry.rect);
            }
        }
        for (const areaLink_t* link = a.lightRefs.nextInArea; link != &a.lightRefs; link = link->nextInArea) {
            const zkRenderLightLocal* light = link->light;
            if (!view->areaConnected[light->areaNum]) {
                continue;
            }
            if (!LightCulled(light, entry)) {
                Unite(result.lightScissors, light->index, entry.rect);
            }
        }
    }

    // Some face of the light's volume that the view faces keeps a part
    // inside the entry's planes, its own portal plane left out.
    bool LightCulled(const zkRenderLightLocal* light, const portalFlowStack_t& entry) const {
        for (int i = 0; i < 6; i++) {
            if (light->frustum[i].Distance(view->renderView.viewOrigin) >= 0.0f || light->frustumWindings[i] == nullptr) {
                continue;
            }
            zkFixedWinding face;
            face = *light->frustumWindings[i];
            bool left = face.numPoints > 0;
            for (int p = 0; p < entry.numClipPlanes - 1 && left; p++) {
                left = face.ClipInPlace(-entry.clipPlanes[p], 0.1f, false);
            }
            if (left) {
                return false;
            }
        }
        return true;
    }

    static void Unite(std::map<int, zkPixelRect>& rects, int handle, const zkPixelRect& rect) {
        auto [found, inserted] = rects.emplace(handle, rect);
        if (!inserted) {
            found->second.Union(rect);
        } else {
            found->second.Clear();
            found->second.Union(rect);
        }
    }

    const zkRenderWorldLocal* world;
    const frameView_t* view;
    floodResult_t result;
};

// What the render left in the world and the view record.
floodResult_t FloodOfView(const zkRenderWorldLocal* world, const frameView_t* view) {
    floodResult_t found;
    for (int area = 0; area < world->numPortalAreas; area++) {
        if (!world->areaViewRects[area].IsEmpty()) {
            found.areaRects[area] = world->areaViewRects[area];
        }
    }
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        found.entityScissors[e->entity->index] = e->scissor;
        found.entityOrder.insert(found.entityOrder.begin(), e->entity->index);
    }
    for (const visibleLight_t* l = view->visibleLights; l != nullptr; l = l->next) {
        found.lightScissors[l->light->index] = l->scissor;
    }
    return found;
}

std::vector<int> RectValues(const std::map<int, zkPixelRect>& rects) {
    std::vector<int> values;
    for (const auto& [handle, rect] : rects) {
        values.insert(values.end(), {handle, rect.x1, rect.y1, rect.x2, rect.y2});
    }
    return values;
}

class ViewFlood : public FrontEndTest {
protected:
    static constexpr int GRID = 10;

    static constexpr int PEBBLES_PER_SIDE = 5;

    // The grid with a lattice of tiny boxes and a small light in every room,
    // each put off the lattice by an amount that differs from room to room:
    // a box this small is often seen through one path's planes alone.
    void LoadFurnishedGrid() {
        ASSERT_TRUE(Load(ProcBuilder::Grid(GRID), "grid"));
        zkRenderModel* pebble = BoxModel("pebble", 0.5f);
        const float step = ROOM_SIZE / PEBBLES_PER_SIDE;
        for (int j = 0; j < GRID; j++) {
            for (int i = 0; i < GRID; i++) {
                const zkVec3 corner(i * ROOM_SIZE, j * ROOM_SIZE, 0);
                const float dx = static_cast<float>((i * 37 + j * 53) % 17);
                const float dy = static_cast<float>((i * 71 + j * 29) % 19);
                for (int b = 0; b < PEBBLES_PER_SIDE; b++) {
                    for (int a = 0; a < PEBBLES_PER_SIDE; a++) {
                        const zkVec3 at(a * step + dx + 4, b * step + dy + 4, 24 + (a + 2 * b + i + j) % 7 * 12);
                        renderEntity_t ent = Entity(pebble, corner + at, Box(0.5f));
                        world->AddEntityDef(&ent);
                    }
                }
                renderLightParms_t light =
                    PointLight(corner + zkVec3(ROOM_SIZE - 20 - dx * 3, ROOM_SIZE - 20 - dy * 3, 100), zkVec3(4, 4, 4));
                world->AddLightDef(&light);
            }
        }
    }

    static renderViewParms_t Looking(const zkVec3& origin, float yawDegrees) {
        renderViewParms_t parms = View(origin);
        const float yaw = yawDegrees * zkMath::DEG2RAD;
        const zkVec3 forward(std::cos(yaw), std::sin(yaw), 0);
        const zkVec3 left(-std::sin(yaw), std::cos(yaw), 0);
        parms.viewAxis = zkMat3(forward, left, zkVec3(0, 0, 1));
        return parms;
    }

    // Floods the view alone, after one render has made the lights' derived
    // data: the rest of a view narrows and trims the lights it found.
    const frameView_t* Flood(const renderViewParms_t& parms) {
        Render(parms);
        frameView_t* view = ViewRecord(parms);
        frameView_t* const previous = renderSystemLocal.currentView;
        renderSystemLocal.currentView = view;
        renderSystemLocal.viewSerial++;
        R_BuildViewMatrix(view);
        R_BuildViewFrustum();
        R_BuildProjectionMatrix(view);
        // The counters tell what the flood alone culled.
        renderSystemLocal.frameCounters = frameCounters_t{};
        R_FloodViewAreas(world);
        renderSystemLocal.currentView = previous;
        return view;
    }

    void ExpectSameAsEveryPath(const renderViewParms_t& parms) {
        const frameView_t* view = Flood(parms);
        ASSERT_GE(view->areaNum, 0);
        const frameView_t* const previous = renderSystemLocal.currentView;
        renderSystemLocal.currentView = const_cast<frameView_t*>(view);
        const floodResult_t expected = ReferenceFlood(world, view).Run();
        renderSystemLocal.currentView = const_cast<frameView_t*>(previous);
        const floodResult_t found = FloodOfView(world, view);
        // Most rooms of the grid are reached, and not every box and light in them.
        EXPECT_GT(expected.areaRects.size(), static_cast<size_t>(GRID * 2));
        EXPECT_LT(expected.entityScissors.size(), static_cast<size_t>(GRID * GRID * (PEBBLES_PER_SIDE * PEBBLES_PER_SIDE + 1)));
        EXPECT_LT(expected.lightScissors.size(), static_cast<size_t>(GRID * GRID));
        EXPECT_FALSE(expected.lightScissors.empty());
        EXPECT_EQ(RectValues(found.areaRects), RectValues(expected.areaRects));
        EXPECT_EQ(RectValues(found.entityScissors), RectValues(expected.entityScissors));
        EXPECT_EQ(found.entityOrder, expected.entityOrder);
        EXPECT_EQ(RectValues(found.lightScissors), RectValues(expected.lightScissors));
    }
};

TEST_F(ViewFlood, ReachesWhatEveryPortalPathReaches) {
    LoadFurnishedGrid();
    struct viewCase_t {
        zkVec3 origin;
        float yaw;
    };
    const float half = ROOM_SIZE * 0.5f;
    const viewCase_t cases[] = {
        {{half, half, half}, 45.0f},                         // across the grid from a corner room
        {{half + 17, half + 5, 40}, 30.0f},                  // off the room's middle, lower
        {{ROOM_SIZE * 2.5f, half, half}, 90.0f},             // along a column from the first row
        {{ROOM_SIZE * 3 - 0.5f, ROOM_SIZE * 2.3f, 70}, 10.0f},  // standing in a portal
        {{ROOM_SIZE * 5.5f, ROOM_SIZE * 5.5f, half}, 225.0f},   // from the middle back toward the first corner
    };
    for (const viewCase_t& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view from " << c.origin.x << " " << c.origin.y << " yaw " << c.yaw);
        ExpectSameAsEveryPath(Looking(c.origin, c.yaw));
    }
}

// A viewer standing in many coincident portals between two rooms passes
// each one unnarrowed; the flood enters room 1 once per portal instead of
// going back and forth through them along every order of their sides.
TEST_F(ViewFlood, StandingInCoincidentPortalsEntersEachRoomOncePerPortal) {
    constexpr int PORTALS = 5;
    ProcBuilder proc = ProcBuilder::TwoRooms();
    for (int i = 1; i < PORTALS; i++) {
        proc.portals.push_back(ProcBuilder::PortalAlongX(0, 1, ROOM_SIZE, 0));
    }
    ASSERT_TRUE(Load(proc, "doorway"));
    // Looking at yaw 45 from the portal plane, the frustum's sides are the
    // planes x = 128 and y = 64. This slab in room 1 just beyond y = 64, and
    // room 0's floor, are culled by their corners (counted), not their
    // spheres, each time the flood enters their rooms.
    const zkBounds slabBounds(zkVec3(130, 60, 60), zkVec3(230, 63, 68));
    renderEntity_t slab = Entity(models.MakeModel("slab", slabBounds), zkVec3(0, 0, 0), slabBounds);
    world->AddEntityDef(&slab);

    const frameView_t* view = Flood(Looking(zkVec3(ROOM_SIZE, 64, 64), 45.0f));
    ASSERT_EQ(view->areaNum, 0);
    EXPECT_TRUE(view->areaConnected[1]);
    EXPECT_GE(renderSystemLocal.frameCounters.boxCullOut, 2);
    EXPECT_LE(renderSystemLocal.frameCounters.boxCullOut, 1 + PORTALS);
}

TEST_F(ViewFlood, ClosedPortalsStopTheirPathsOnly) {
    LoadFurnishedGrid();
    // The wall portal between rooms (1, 1) and (2, 1) and the one between (1, 2) and (1, 3).
    const zkVec3 doors[] = {{ROOM_SIZE * 2, ROOM_SIZE * 1.5f, 64}, {ROOM_SIZE * 1.5f, ROOM_SIZE * 3, 64}};
    for (const zkVec3& door : doors) {
        const int portal = world->FindPortal(zkBounds(door - zkVec3(1, 1, 1), door + zkVec3(1, 1, 1)));
        ASSERT_GT(portal, 0);
        world->SetPortalState(portal, 1);
    }
    ExpectSameAsEveryPath(Looking(zkVec3(ROOM_SIZE * 0.5f, ROOM_SIZE * 0.5f, 64), 45.0f));
}

}  // namespace
