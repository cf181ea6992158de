#include "sound/RenderWorldSoundAreas.h"

#include "baselib/geometry/Winding.h"
#include "renderer/RenderWorld.h"

namespace {

// The winding's own plane: its normal turns with the winding order so that
// normal x edge points out of the polygon, which is how the mix pass clamps
// a crossing point into the portal.
void FillSoundPortal(const areaExit_t& exit, soundPortal_t& portal) {
    portal.areas[0] = exit.areas[0];
    portal.areas[1] = exit.areas[1];
    portal.winding.clear();
    portal.normal = zkVec3(0.0f, 0.0f, 0.0f);
    portal.dist = 0.0f;
    if (exit.polygon == nullptr || exit.polygon->numPoints < 3) {
        return;
    }
    const zkWinding& polygon = *exit.polygon;
    for (int i = 0; i < polygon.numPoints; i++) {
        portal.winding.push_back(zkVec3(polygon.p[i].x, polygon.p[i].y, polygon.p[i].z));
    }
    zkPlane plane;
    polygon.GetPlane(plane);
    portal.normal = plane.Normal();
    portal.dist = plane.d;
}

// A freed polygon's storage is soon handed to the next map's, so the same
// address says nothing: the entry holds only while it has the same points.
bool SameWinding(const soundPortal_t& portal, const zkWinding* polygon) {
    if (polygon == nullptr || polygon->numPoints < 3) {
        return portal.winding.empty();
    }
    if (portal.winding.size() != static_cast<size_t>(polygon->numPoints)) {
        return false;
    }
    for (int i = 0; i < polygon->numPoints; i++) {
        const zkVec3& kept = portal.winding[static_cast<size_t>(i)];
        if (kept.x != polygon->p[i].x || kept.y != polygon->p[i].y || kept.z != polygon->p[i].z) {
            return false;
        }
    }
    return true;
}

}  // namespace

int zkRenderWorldSoundAreas::PointInArea(const zkVec3& point) const {
    return world->PointInArea(point);
}

// An area kept from before a new map was loaded may lie past the new map's
// areas: it has no portals rather than being an error.
int zkRenderWorldSoundAreas::NumPortalsInArea(int area) const {
    if (area < 0 || area >= world->NumAreas()) {
        return 0;
    }
    return world->NumPortalsInArea(area);
}

const soundPortal_t& zkRenderWorldSoundAreas::GetPortal(int area, int index) const {
    const areaExit_t exit = world->GetPortal(area, index);
    if (static_cast<int>(cache.size()) <= area) {
        cache.resize(static_cast<size_t>(area) + 1);
    }
    std::vector<cachedPortal_t>& portals = cache[static_cast<size_t>(area)];
    if (static_cast<int>(portals.size()) <= index) {
        portals.resize(static_cast<size_t>(index) + 1);
    }
    cachedPortal_t& entry = portals[static_cast<size_t>(index)];
    if (!entry.filled || !SameWinding(entry.portal, exit.polygon)) {
        entry.filled = true;
        FillSoundPortal(exit, entry.portal);
    }
    entry.portal.areas[0] = exit.areas[0];
    entry.portal.areas[1] = exit.areas[1];
    entry.portal.blockingBits = exit.blockBits;
    return entry.portal;
}
