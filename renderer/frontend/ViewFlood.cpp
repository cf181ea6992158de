// The view's flood through the portals of its world: which areas it reaches
// and through which narrowing of the screen, and which entities and lights
// in those areas join the view. The flood keeps its own stack instead of
// recursing once per portal crossed.

#include <deque>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

constexpr float LIGHT_FACE_CLIP_EPSILON = 0.1f;
// Blocking bit of the view flood and of connection attribute 0.
constexpr int PORTAL_VIEW_BLOCK = 1;

int lastSingleAreaPrinted = -1;

bool EntitySuppressedInView(const renderEntity_t& ent, const frameView_t* view) {
    if (view->renderView.spiritView ? ent.onlyInvisibleInSpirit : ent.onlyVisibleInSpirit) {
        return true;
    }
    if (r_skipSuppress.GetBool()) {
        return false;
    }
    const int viewNumber = R_SuppressViewNumber();
    return (ent.suppressSurfaceInViewID != 0 && ent.suppressSurfaceInViewID == viewNumber) ||
           (ent.surfaceOnlyInViewID != 0 && ent.surfaceOnlyInViewID != viewNumber);
}

// True when the light cannot be seen through the entry's planes (the last
// plane, the portal's own, is left out).
bool CullLightAgainstPortals(const zkRenderLightLocal* light, const portalFlowStack_t* entry) {
    const int mode = r_useLightCulling.GetInteger();
    if (mode == 0) {
        return false;
    }
    const int numPlanes = entry->numClipPlanes - 1;
    if (mode == 1) {
        const triSurface_t* tri = light->frustumTris;
        for (int p = 0; p < numPlanes && tri != nullptr; p++) {
            bool allOutside = true;
            for (int v = 0; v < tri->numVerts && allOutside; v++) {
                allOutside = entry->clipPlanes[p].Distance(tri->verts[v].xyz) >= 0.0f;
            }
            if (allOutside) {
                renderSystemLocal.frameCounters.boxCullOut++;
                return true;
            }
        }
        return false;
    }
    const zkVec3& viewOrigin = renderSystemLocal.currentView->renderView.viewOrigin;
    for (int i = 0; i < 6; i++) {
        if (light->frustum[i].Distance(viewOrigin) >= 0.0f || light->frustumWindings[i] == nullptr) {
            continue;
        }
        zkFixedWinding face;
        face = *light->frustumWindings[i];
        bool left = face.numPoints > 0;
        for (int p = 0; p < numPlanes && left; p++) {
            left = face.ClipInPlace(-entry->clipPlanes[p], LIGHT_FACE_CLIP_EPSILON, false);
        }
        if (left) {
            return false;
        }
    }
    return true;
}

bool LightConsidered(const zkRenderLightLocal* light, const frameView_t* view) {
    if (r_useLightCulling.GetInteger() <= 2 || light->stored.noShadows || !R_MaterialCastsShadows(light->lightShader) ||
        light->areaNum == -1) {
        return true;
    }
    // A view without an area (outside the map, or portals off) has every
    // area marked connected.
    return view->areaConnected[light->areaNum];
}

bool Covers(const zkPixelRect& outer, const zkPixelRect& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

// The flood enters an area once per portal path. An entity or light this
// view already holds, seen through a rectangle that covers the entry's,
// would only union its scissor with a rectangle inside it: its test is
// skipped, so an area costs the same whichever path reaches it again.
bool EntityAlreadyCovers(const zkRenderEntityLocal* def, const zkPixelRect& rect) {
    return def->viewCount == renderSystemLocal.viewSerial && def->viewEntity != nullptr &&
           Covers(def->viewEntity->scissor, rect);
}

bool LightAlreadyCovers(const zkRenderLightLocal* light, const zkPixelRect& rect) {
    return light->viewCount == renderSystemLocal.viewSerial && light->viewLight != nullptr &&
           Covers(light->viewLight->scissor, rect);
}

void AddAreaContentsToView(zkRenderWorldLocal* world, int areaNum, const portalFlowStack_t* entry) {
    frameView_t* view = renderSystemLocal.currentView;
    worldArea_t& area = world->worldAreas[areaNum];
    area.lastViewSerial = renderSystemLocal.viewSerial;

    const int singleEntity = r_singleEntity.GetInteger();
    for (areaLink_t* link = area.entityRefs.nextInArea; link != &area.entityRefs; link = link->nextInArea) {
        zkRenderEntityLocal* def = link->entity;
        if (singleEntity >= 0 && def->index != singleEntity) {
            continue;
        }
        R_DropFadedEntityDecals(def, view->renderView.viewTimeMs);
        if (EntitySuppressedInView(def->stored, view) || EntityAlreadyCovers(def, entry->rect)) {
            continue;
        }
        if (r_useEntityCulling.GetInteger() == 0 ||
            !R_CullBoxLocal(def->linkedBounds, def->placementMatrix, entry->numClipPlanes, entry->clipPlanes)) {
            visibleEntity_t* entity = R_GetVisibleEntity(def);
            entity->scissor.Union(entry->rect);
        }
    }

    const int singleLight = r_singleLight.GetInteger();
    for (areaLink_t* link = area.lightRefs.nextInArea; link != &area.lightRefs; link = link->nextInArea) {
        zkRenderLightLocal* light = link->light;
        if ((singleLight >= 0 && light->index != singleLight) || !LightConsidered(light, view) ||
            LightAlreadyCovers(light, entry->rect)) {
            continue;
        }
        if (light->stored.noPortalCull || !CullLightAgainstPortals(light, entry)) {
            visibleLight_t* visible = R_GetVisibleLight(light);
            visible->scissor.Union(entry->rect);
        }
    }
}

bool PortalHiddenByFog(const areaPortal_t* side) {
    const zkRenderLightLocal* fog = side->pair->fogLight;
    if (fog == nullptr || fog->lightShader == nullptr || fog->lightShader->GetNumStages() == 0) {
        return false;
    }
    const zkMaterial* shader = fog->lightShader;
    std::vector<float> registers(static_cast<size_t>(shader->numRegisters) + 1);
    materialViewParms_t parms{};
    parms.time = renderSystemLocal.currentView->renderView.viewTimeMs;
    for (int i = 0; i < MAX_GLOBAL_SHADER_PARMS; i++) {
        parms.globalParms[i] = renderSystemLocal.currentView->renderView.materialParms[i];
    }
    shader->EvaluateRegisters(registers.data(), fog->stored.materialParms, &parms, fog->stored.soundEmitter);
    const float a = registers[shader->GetStage(0)->color[3]];
    const float d = a <= 1.0f ? -0.001f : -0.5f / a;
    const float* m = renderSystemLocal.currentView->worldEntity.modelViewMatrix;
    const zkWinding& polygon = *side->polygon;
    for (int i = 0; i < polygon.numPoints; i++) {
        const zkVec5& p = polygon.p[i];
        const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
        if (d * z < 0.5f) {
            return false;
        }
    }
    return true;
}

// The screen rectangle of the clipped portal, narrowed by the entry's.
zkPixelRect PortalRect(const zkFixedWinding& clipped, const portalFlowStack_t* stack) {
    const frameView_t* view = renderSystemLocal.currentView;
    zkPixelRect rect;
    rect.Clear();
    for (int i = 0; i < clipped.numPoints; i++) {
        zkVec3 ndc;
        R_WorldToDeviceCoords(zkVec3(clipped.p[i].x, clipped.p[i].y, clipped.p[i].z), ndc);
        rect.AddPoint(static_cast<float>(view->viewport.x2 - view->viewport.x1) * (ndc.x + 1.0f) * 0.5f,
                      static_cast<float>(view->viewport.y2 - view->viewport.y1) * (ndc.y + 1.0f) * 0.5f);
    }
    rect.Expand();
    rect.Intersect(stack->rect);
    return rect;
}

// The portal sides the flood's current path has crossed, one mark per side,
// so the crossed-already test costs the same at any depth (walking the path
// made a grid of rooms cost the square of its depth).
class zkFloodPath {
public:
    explicit zkFloodPath(const zkRenderWorldLocal* world)
        : pairs(world->portalPairs), crossed(static_cast<size_t>(world->numInterAreaPortals) * 2, 0) {}

    bool Crossed(const areaPortal_t* side) const { return crossed[Index(side)] != 0; }
    void Mark(const areaPortal_t* side, bool on) {
        if (side != nullptr) {
            crossed[Index(side)] = on ? 1 : 0;
        }
    }

private:
    size_t Index(const areaPortal_t* side) const {
        const portalPair_t* pair = side->pair;
        return static_cast<size_t>(pair - pairs) * 2 + (pair->sides[1] == side ? 1 : 0);
    }

    const portalPair_t* pairs;
    std::vector<char> crossed;
};

// The entry of the flood through side, reached from stack; false when the
// flood does not pass the portal (closed, facing away, already crossed on
// this path, clipped away, fogged out or too far).
bool ViewEntryThrough(const areaPortal_t* side, const zkVec3& origin, const portalFlowStack_t* stack,
                      const zkFloodPath& path, portalFlowStack_t& next) {
    if ((side->pair->blockBits & PORTAL_VIEW_BLOCK) != 0) {
        return false;
    }
    const float d = side->plane.Distance(origin);
    if (d < -PORTAL_BEHIND_EPSILON || path.Crossed(side)) {
        return false;
    }
    next.portal = side;
    next.next = stack;
    if (d < PORTAL_STANDING_DISTANCE) {
        next.rect = stack->rect;
        R_CopyClipPlanes(*stack, next);
        return true;
    }
    zkFixedWinding clipped;
    clipped = *side->polygon;
    const bool visible = clipped.numPoints > 0 && R_ClipToFlowPlanes(clipped, *stack);
    if (!visible || PortalHiddenByFog(side) || (r_portalsDistanceCull.GetBool() && d > side->cullDistance)) {
        return false;
    }
    next.rect = PortalRect(clipped, stack);
    R_SetEdgePlanes(origin, clipped, next);
    next.clipPlanes[next.numClipPlanes++] = side->plane;
    return true;
}

void EnterViewArea(zkRenderWorldLocal* world, int areaNum, const portalFlowStack_t* entry) {
    AddAreaContentsToView(world, areaNum, entry);
    zkPixelRect& areaRect = world->areaViewRects[areaNum];
    if (areaRect.IsEmpty()) {
        areaRect = entry->rect;
    } else {
        areaRect.Union(entry->rect);
    }
}

// Depth first through the portals, in the order a recursion would take, on
// a stack of its own: a world file from a pack can chain thousands of areas.
void FloodViewAreasFrom(zkRenderWorldLocal* world, const zkVec3& origin, int startArea,
                        const portalFlowStack_t& first) {
    std::deque<portalFloodFrame_t> frames;
    zkFloodPath path(world);
    frames.push_back({startArea, world->worldAreas[startArea].exitPortals, first});
    path.Mark(first.portal, true);
    EnterViewArea(world, startArea, &frames.back().entry);
    portalFlowStack_t next;
    while (!frames.empty()) {
        portalFloodFrame_t& frame = frames.back();
        const areaPortal_t* side = frame.nextSide;
        if (side == nullptr) {
            path.Mark(frame.entry.portal, false);
            frames.pop_back();
            continue;
        }
        frame.nextSide = side->nextInArea;
        if (!ViewEntryThrough(side, origin, &frame.entry, path, next) ||
            R_FloodPathEntered(frames, side->leadsTo, next, true)) {
            continue;
        }
        frames.push_back({side->leadsTo, world->worldAreas[side->leadsTo].exitPortals, next});
        path.Mark(side, true);
        EnterViewArea(world, side->leadsTo, &frames.back().entry);
    }
}

void MarkViewConnectedAreas(const zkRenderWorldLocal* world, int startArea, bool* connected) {
    std::vector<int> pending{startArea};
    while (!pending.empty()) {
        const int area = pending.back();
        pending.pop_back();
        if (connected[area]) {
            continue;
        }
        connected[area] = true;
        for (const areaPortal_t* side = world->worldAreas[area].exitPortals; side != nullptr;
             side = side->nextInArea) {
            if ((side->pair->blockBits & PORTAL_VIEW_BLOCK) == 0 && !connected[side->leadsTo]) {
                pending.push_back(side->leadsTo);
            }
        }
    }
}

void FirstEntry(const frameView_t* view, portalFlowStack_t& entry) {
    entry.portal = nullptr;
    entry.next = nullptr;
    entry.rect = view->scissor;
    entry.numClipPlanes = 5;
    for (int i = 0; i < 5; i++) {
        entry.clipPlanes[i] = view->frustumPlanes[i];
    }
}

}  // namespace

void R_ResetSingleAreaReport() {
    lastSingleAreaPrinted = -1;
}

void R_FloodViewAreas(zkRenderWorldLocal* world) {
    frameView_t* view = renderSystemLocal.currentView;
    view->visibleLights = nullptr;
    view->visibleEntities = nullptr;
    view->areaNum = r_usePortals.GetBool() ? world->PointInArea(view->areaSearchOrigin) : -1;

    const int numAreas = world->numPortalAreas;
    view->areaConnected = static_cast<bool*>(R_FrameAllocZeroed(numAreas > 0 ? numAreas : 1));
    if (view->areaNum >= 0) {
        MarkViewConnectedAreas(world, view->areaNum, view->areaConnected);
    } else {
        for (int i = 0; i < numAreas; i++) {
            view->areaConnected[i] = true;
        }
    }
    renderSystemLocal.AdvanceViewSerial();

    portalFlowStack_t first;
    FirstEntry(view, first);
    if (r_singleArea.GetBool()) {
        if (view->areaNum < 0) {
            return;
        }
        if (view->areaNum != lastSingleAreaPrinted) {
            lastSingleAreaPrinted = view->areaNum;
            common->Printf("entering portal area %i\n", view->areaNum);
        }
        AddAreaContentsToView(world, view->areaNum, &first);
        return;
    }
    if (view->areaNum < 0) {
        for (int i = 0; i < numAreas; i++) {
            world->areaViewRects[i] = view->scissor;
            AddAreaContentsToView(world, i, &first);
        }
        return;
    }
    for (int i = 0; i < numAreas; i++) {
        world->areaViewRects[i].Clear();
    }
    FloodViewAreasFrom(world, view->renderView.viewOrigin, view->areaNum, first);
}
