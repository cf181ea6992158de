// Areas, portals and connectivity: point and box queries through the area
// tree, portal blocking bits with their per-attribute floods, the area links
// of definitions, and the light flood through portals.
//
// The walks keep their own stacks instead of recursing: a world file comes
// from a downloaded pack, and a deep tree or a long chain of areas must not
// exhaust the call stack. The visiting order is the recursive one.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

constexpr float BOUNDS_PLANE_EPSILON = 0.1f;
// Boxes this wide or wider (or not numbers) are searched as a cube of this
// half size around their centre.
constexpr float MAX_BOUNDS_IN_AREAS_EXTENT = 10000.0f;
// A box running from -10000 to 10000 on one axis is searched from -4096 to 4096 around its centre
// on all three axes, so its narrow axes are replaced along with the wide one.
constexpr float HUGE_BOUNDS_HALF_SIZE = 4096.0f;
// Compared with the length of a cross product, which is the edge length times the origin's
// distance from the edge's line. An edge 0.001 long whose line passes 5 units from the origin
// gives 0.005 and yields no plane.
constexpr float PORTAL_PLANE_MIN_LENGTH = 0.01f;

// The light's entry through side, reached from stack; false when the light
// does not pass the portal. Closed portals pass light: no blocking bits are
// tested.
bool LightEntryThrough(const areaPortal_t* side, const zkVec3& origin, const portalFlowStack_t* stack,
                       const portalFlowStack_t* firstEntry, portalFlowStack_t& next) {
    // At d = -0.05 the origin still counts as standing in the portal and takes the branch that
    // doesn't narrow; at -0.2 the side is refused. Both sides of one portal can therefore pass
    // when the origin is almost in its plane, and the stack test doesn't catch that because it
    // compares single sides, not pairs.
    const float d = side->plane.Distance(origin);
    if (d < -PORTAL_BEHIND_EPSILON || R_PortalInStack(side, stack)) {
        return false;
    }
    next.portal = side;
    next.next = stack;
    // The light flood works with planes only. The rectangle stays cleared, and FloodLightAreas
    // asks R_FloodPathEntered to ignore it.
    next.rect.Clear();
    if (d < PORTAL_STANDING_DISTANCE) {
        R_CopyClipPlanes(*stack, next);
        return true;
    }
    zkFixedWinding clipped;
    clipped = *side->polygon;
    // The first entry is tested as well because R_SetEdgePlanes replaces the planes at each
    // narrowed crossing instead of adding to them. After one such portal the current entry no
    // longer holds the light's own six frustum planes, and without this second clip the flood
    // could run on past the light's volume.
    if (clipped.numPoints == 0 || !R_ClipToFlowPlanes(clipped, *stack) || !R_ClipToFlowPlanes(clipped, *firstEntry)) {
        return false;
    }
    R_SetEdgePlanes(origin, clipped, next);
    return true;
}

// Whether the frustum sees through the portal side, narrowed by the
// projection still visible (none from a starting area); visible gets the
// projection beyond it.
bool FrustumSeesThrough(const zkFrustum& frustum, const areaPortal_t* side, const zkBounds* incoming,
                        zkBounds& visible) {
    // The portal's plane has to cut the frustum: if the whole frustum lies on one side of it,
    // nothing in the frustum passes through the portal.
    if (side->plane.Distance(frustum.origin) < -PORTAL_BEHIND_EPSILON ||
        frustum.PlaneSide(side->plane, 0.0f) != PLANESIDE_CROSS) {
        return false;
    }
    if (!frustum.ProjectWinding(*side->polygon, visible)) {
        return false;
    }
    // The projection holds distances along the frustum in x and positions across it in y and z,
    // where -1 and 1 are the frustum's sides. Each is cut to the frustum before it is narrowed by
    // the portals already crossed.
    visible.min.x = std::max(visible.min.x, frustum.nearDist);
    visible.max.x = std::min(visible.max.x, frustum.farDist);
    for (int i = 1; i < 3; i++) {
        visible.min[i] = std::max(visible.min[i], -1.0f);
        visible.max[i] = std::min(visible.max[i], 1.0f);
    }
    if (incoming != nullptr) {
        for (int i = 0; i < 3; i++) {
            visible.min[i] = std::max(visible.min[i], incoming->min[i]);
            visible.max[i] = std::min(visible.max[i], incoming->max[i]);
        }
    }
    if (visible.min.x > visible.max.x || visible.min.y > visible.max.y || visible.min.z > visible.max.z) {
        return false;
    }
    // A portal limits where the view enters the next area, not how far it goes on. With a far
    // distance of 1000 and a portal seen from 100 to 120, the next portal must overlap 100 to
    // 1000, still within this portal's y and z range.
    visible.max.x = frustum.farDist;
    return true;
}

}  // namespace

// Follows the entries back to the start of the path. The light flood's first entry has a null
// portal, so it matches no real side.
bool R_PortalInStack(const areaPortal_t* portal, const portalFlowStack_t* stack) {
    for (const portalFlowStack_t* entry = stack; entry != nullptr; entry = entry->next) {
        if (entry->portal == portal) {
            return true;
        }
    }
    return false;
}

// Slots past numClipPlanes keep whatever they held before, so readers of an entry must stop at its
// count.
void R_CopyClipPlanes(const portalFlowStack_t& from, portalFlowStack_t& to) {
    to.numClipPlanes = from.numClipPlanes;
    for (int i = 0; i < from.numClipPlanes; i++) {
        to.clipPlanes[i] = from.clipPlanes[i];
    }
}

// The winding is cut in place, so callers that need the portal's polygon intact pass a copy, as
// LightEntryThrough does. An entry without planes leaves the winding as it is and returns true.
bool R_ClipToFlowPlanes(zkFixedWinding& winding, const portalFlowStack_t& entry) {
    for (int i = 0; i < entry.numClipPlanes; i++) {
        if (!winding.ClipInPlace(-entry.clipPlanes[i], 0.0f, false)) {
            return false;
        }
    }
    return true;
}

// Discards the entry's former planes. An edge that yields no plane leaves the count alone, so the
// next edge reuses its slot: five edges with one too short give four planes in a row. Leaving out
// an edge, here or past MAX_PORTAL_PLANES, makes the enclosed volume wider, never narrower.
void R_SetEdgePlanes(const zkVec3& origin, const zkFixedWinding& clipped, portalFlowStack_t& entry) {
    entry.numClipPlanes = 0;
    for (int i = 0; i < clipped.numPoints && i < MAX_PORTAL_PLANES; i++) {
        const zkVec5& from = clipped.p[i];
        // The remainder closes the polygon: with four points the last edge runs from point 3 back
        // to point 0.
        const zkVec5& to = clipped.p[(i + 1) % clipped.numPoints];
        if (R_PortalEdgePlane(origin, zkVec3(from.x, from.y, from.z), zkVec3(to.x, to.y, to.z),
                              entry.clipPlanes[entry.numClipPlanes])) {
            entry.numClipPlanes++;
        }
    }
}

// Only the frames now on the path are compared, not areas that were entered and left again,
// because another route may bring different planes and reach further portals.
bool R_FloodPathEntered(const std::deque<portalFloodFrame_t>& path, int area, const portalFlowStack_t& entry,
                        bool withRect) {
    for (const portalFloodFrame_t& frame : path) {
        const portalFlowStack_t& held = frame.entry;
        // The planes must match byte for byte, and the counts are compared first so that only
        // filled slots are read. Planes that differ by rounding count as a new entry; the walk
        // still ends, since R_PortalInStack lets a path cross each side only once.
        if (frame.area != area || held.numClipPlanes != entry.numClipPlanes ||
            std::memcmp(held.clipPlanes, entry.clipPlanes, sizeof(zkPlane) * entry.numClipPlanes) != 0) {
            continue;
        }
        if (!withRect || (held.rect.x1 == entry.rect.x1 && held.rect.y1 == entry.rect.y1 &&
                          held.rect.x2 == entry.rect.x2 && held.rect.y2 == entry.rect.y2 &&
                          held.rect.zmin == entry.rect.zmin && held.rect.zmax == entry.rect.zmax)) {
            return true;
        }
    }
    return false;
}

// The plane is written only on success, which lets R_SetEdgePlanes pass its next free slot
// directly.
bool R_PortalEdgePlane(const zkVec3& origin, const zkVec3& from, const zkVec3& to, zkPlane& plane) {
    zkVec3 normal = (origin - to).Cross(origin - from);
    if (normal.Normalize() < PORTAL_PLANE_MIN_LENGTH) {
        return false;
    }
    // Makes axis-aligned normals exact. With two zero components the third becomes exactly 1 or
    // -1, so (0, 0.9999999, 0) turns into (0, 1, 0). The loop after it handles the reverse case,
    // where one component is already 1 and the others hold tiny remainders: (1, 0.00001, 0) turns
    // into (1, 0, 0).
    const int zeros = (normal.x == 0.0f) + (normal.y == 0.0f) + (normal.z == 0.0f);
    for (int i = 0; i < 3; i++) {
        if (zeros == 2 && normal[i] != 0.0f) {
            normal[i] = normal[i] > 0.0f ? 1.0f : -1.0f;
        }
    }
    for (int i = 0; i < 3; i++) {
        if (normal[i] == 1.0f || normal[i] == -1.0f) {
            normal[(i + 1) % 3] = 0.0f;
            normal[(i + 2) % 3] = 0.0f;
        }
    }
    // The distance is taken from the adjusted normal, so the plane still passes through the flood
    // origin after the snapping.
    plane = zkPlane(normal, -(origin * normal));
    return true;
}

// Walks down from node 0, one child per node. The result is -1 both without a tree and in solid
// space, a value AreAreasConnected accepts and answers with false.
int zkRenderWorldLocal::PointInArea(const zkVec3& point) const {
    if (areaTree == nullptr) {
        return -1;
    }
    int nodeNum = 0;
    for (;;) {
        const areaTreeNode_t& node = areaTree[nodeNum];
        // A point on the plane belongs to the back side.
        const int child = node.plane.Distance(point) > 0.0f ? node.children[0] : node.children[1];
        if (child == AREANODE_SOLID) {
            return -1;
        }
        if (child < 0) {
            const int area = AreaOfChild(child);
            if (area >= numPortalAreas) {
                common->Error("zkRenderWorld::PointInArea: area out of range");
            }
            return area;
        }
        nodeNum = child;
    }
}

// Returns how many area numbers were written, each listed once. When the result equals maxAreas
// the search may have stopped early, so the list can be incomplete. A box with min above max on
// any axis touches nothing.
int zkRenderWorldLocal::BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const {
    zkBounds search = bounds;
    for (int i = 0; i < 3; i++) {
        if (search.min[i] > search.max[i]) {
            return 0;
        }
    }
    for (int i = 0; i < 3; i++) {
        const float extent = search.max[i] - search.min[i];
        // Written as a negated comparison so that an extent that is not a number also lands here.
        // A box from minus to plus infinity does too, but its centre is then not a number and the
        // answer is 0.
        if (!(extent < MAX_BOUNDS_IN_AREAS_EXTENT)) {
            const zkVec3 centre = (bounds.min + bounds.max) * 0.5f;
            if (std::isnan(centre.x) || std::isnan(centre.y) || std::isnan(centre.z)) {
                return 0;
            }
            const zkVec3 half(HUGE_BOUNDS_HALF_SIZE, HUGE_BOUNDS_HALF_SIZE, HUGE_BOUNDS_HALF_SIZE);
            search = zkBounds(centre - half, centre + half);
            break;
        }
    }
    if (areaTree == nullptr || maxAreas <= 0) {
        return 0;
    }
    int numAreas = 0;
    BoundsInAreasNode(0, search, areas, numAreas, maxAreas);
    return numAreas;
}

void zkRenderWorldLocal::BoundsInAreasNode(int rootNode, const zkBounds& bounds, int* areas, int& numAreas,
                                           int maxAreas) const {
    // Nodes (>= 0) and areas (< 0) still to visit; solid space is never pushed.
    std::vector<int> pending{rootNode};
    auto push = [&pending](int child) {
        if (child != AREANODE_SOLID) {
            pending.push_back(child);
        }
    };
    while (!pending.empty() && numAreas < maxAreas) {
        const int entry = pending.back();
        pending.pop_back();
        if (entry < 0) {
            const int area = AreaOfChild(entry);
            bool known = false;
            // Several leaves of the tree can belong to the same area, so the ones already found
            // are searched before adding.
            for (int i = 0; i < numAreas && !known; i++) {
                known = areas[i] == area;
            }
            if (!known) {
                areas[numAreas++] = area;
            }
            continue;
        }
        const areaTreeNode_t& node = areaTree[entry];
        const int side = bounds.PlaneSide(node.plane, BOUNDS_PLANE_EPSILON);
        if (side == PLANESIDE_FRONT) {
            push(node.children[0]);
        } else if (side == PLANESIDE_BACK) {
            push(node.children[1]);
        } else {
            // The back side is visited first.
            push(node.children[0]);
            push(node.children[1]);
        }
    }
}

// Returns a handle counted from 1, as SetPortalState and GetPortalState expect, and 0 for none: a
// hit on portalPairs[2] gives 3. The test uses the box around the portal's polygon, so a slanted
// portal can match a box that misses the polygon itself. Boxes that merely touch count, and the
// lowest number wins.
int zkRenderWorldLocal::FindPortal(const zkBounds& bounds) const {
    for (int i = 0; i < numInterAreaPortals; i++) {
        zkBounds portalBounds;
        portalPairs[i].sides[0]->polygon->GetBounds(portalBounds);
        if (portalBounds.min.x <= bounds.max.x && portalBounds.min.y <= bounds.max.y &&
            portalBounds.min.z <= bounds.max.z && portalBounds.max.x >= bounds.min.x &&
            portalBounds.max.y >= bounds.min.y && portalBounds.max.z >= bounds.min.z) {
            return i + 1;
        }
    }
    return 0;
}

// The caller must raise floodCounter first; if the start area already held the current number, the
// flood would end at once. Areas are marked when taken off the stack, so one may be pushed several
// times but is expanded once. The blocking bits belong to the pair, so a portal is closed in both
// directions.
void zkRenderWorldLocal::FloodConnection(int startArea, int attribute) {
    const int blockBit = 1 << attribute;
    std::vector<int> pending{startArea};
    while (!pending.empty()) {
        worldArea_t& area = worldAreas[pending.back()];
        pending.pop_back();
        if (area.connectionNumbers[attribute] == floodCounter) {
            continue;
        }
        area.connectionNumbers[attribute] = floodCounter;
        for (const areaPortal_t* side = area.exitPortals; side != nullptr; side = side->nextInArea) {
            if ((side->pair->blockBits & blockBit) == 0) {
                pending.push_back(side->leadsTo);
            }
        }
    }
}

// Every area gets a fresh number per attribute, equal exactly within each
// connected group. An area already reached by a flood of this reset is not
// flooded again: flooding from every area would cost the square of the
// area count on a well-connected map, and the groups come out the same.
void zkRenderWorldLocal::ResetPortalStates() {
    for (int i = 0; i < numInterAreaPortals; i++) {
        portalPairs[i].blockBits = 0;
    }
    // Any number above this one was handed out during this reset. If the counter stands at 40, the
    // first flood hands out 41, and an area it reached is later skipped for that attribute because
    // 41 is above 40.
    const int resetStart = floodCounter;
    for (int area = 0; area < numPortalAreas; area++) {
        for (int attribute = 0; attribute < NUM_PORTAL_ATTRIBUTES; attribute++) {
            if (worldAreas[area].connectionNumbers[attribute] > resetStart) {
                continue;
            }
            floodCounter++;
            FloodConnection(area, attribute);
        }
    }
}

// The given bits replace the old ones entirely. Portal 0, which FindPortal returns when it finds
// nothing, is ignored, and an unchanged state causes neither a flood nor a demo record.
void zkRenderWorldLocal::SetPortalState(int portal, int blockBits) {
    if (portal == 0) {
        return;
    }
    if (portal < 1 || portal > numInterAreaPortals) {
        common->Error("SetPortalState: bad portal number %i", portal);
    }
    portalPair_t& pair = portalPairs[portal - 1];
    // Only attributes whose bit differs are flooded again: going from binary 101 to 011 gives 110,
    // so attribute 0 keeps its numbers.
    const int changed = pair.blockBits ^ blockBits;
    if (changed == 0) {
        return;
    }
    pair.blockBits = blockBits;
    // The area holding the first side is where the second side leads.
    const int firstArea = pair.sides[1]->leadsTo;
    for (int attribute = 0; attribute < NUM_PORTAL_ATTRIBUTES; attribute++) {
        if ((changed & (1 << attribute)) != 0) {
            floodCounter++;
            // One flood from one side is enough. After opening, it runs through the portal and
            // gives both groups the same new number. After closing, the first side's group gets
            // the new number while the other side keeps its old one, unless another open route
            // still joins them. The new bits must be stored before this, because the flood reads
            // them.
            FloodConnection(firstArea, attribute);
        }
    }
    WriteDemoPortalState(portal, blockBits);
}

int zkRenderWorldLocal::GetPortalState(int portal) {
    if (portal == 0) {
        return 0;
    }
    if (portal < 1 || portal > numInterAreaPortals) {
        common->Error("GetPortalState: bad portal number %i", portal);
    }
    return portalPairs[portal - 1].blockBits;
}

// Compares the group numbers left by the last floods, so no walk is needed here. An area of -1 is
// connected to nothing, not even to another -1.
bool zkRenderWorldLocal::AreAreasConnected(int area1, int area2, int connection) {
    if (area1 == -1 || area2 == -1) {
        return false;
    }
    if (area1 < 0 || area2 < 0 || area1 >= numPortalAreas || area2 >= numPortalAreas) {
        common->Error("zkRenderWorldLocal::AreAreasConnected: bad parms: %i, %i", area1, area2);
    }
    int attribute = -1;
    for (int i = 0; i < NUM_PORTAL_ATTRIBUTES; i++) {
        // Exactly one attribute bit is accepted. A combination such as 3 equals no single bit and
        // ends in the error below.
        if (connection == (1 << i)) {
            attribute = i;
        }
    }
    if (attribute < 0) {
        common->Error("zkRenderWorldLocal::AreasAreConnected: bad connection number: %i\n", connection);
    }
    return worldAreas[area1].connectionNumbers[attribute] == worldAreas[area2].connectionNumbers[attribute];
}

int zkRenderWorldLocal::NumPortalsInArea(int areaNum) {
    if (areaNum < 0 || areaNum >= numPortalAreas) {
        common->Error("zkRenderWorld::NumPortalsInArea: bad areanum %i", areaNum);
    }
    int count = 0;
    for (const areaPortal_t* side = worldAreas[areaNum].exitPortals; side != nullptr; side = side->nextInArea) {
        count++;
    }
    return count;
}

// The portal number is a position in the area's exit list, from 0 to NumPortalsInArea - 1, and not
// the handle used by SetPortalState; that handle is returned in portalHandle.
areaExit_t zkRenderWorldLocal::GetPortal(int areaNum, int portalNum) {
    if (areaNum < 0 || areaNum >= numPortalAreas) {
        common->Error("zkRenderWorld::GetPortal: areaNum > numAreas");
    }
    const areaPortal_t* side = worldAreas[areaNum].exitPortals;
    for (int i = 0; side != nullptr && i < portalNum; i++) {
        side = side->nextInArea;
    }
    // A negative number has to be tested separately, since the loop then doesn't run and side
    // still points at the first portal.
    if (portalNum < 0 || side == nullptr) {
        common->Error("zkRenderWorld::GetPortal: portalNum > numPortals");
    }
    areaExit_t exit;
    exit.areas[0] = areaNum;
    exit.areas[1] = side->leadsTo;
    exit.polygon = side->polygon;
    exit.blockBits = side->pair->blockBits;
    // The pair's position in the portalPairs array plus one, so the value can go straight to
    // SetPortalState.
    exit.portalHandle = static_cast<int>(side->pair - portalPairs) + 1;
    return exit;
}

// A link sits in two lists: the owner's, chained through nextOfOwner, and the area's ring, whose
// head is a link stored in the area itself. Because the ring is closed, inserting and removing
// need no null tests. Entities go in just before the head, so the area's list keeps the order in
// which they were added.
void zkRenderWorldLocal::AddEntityRefToArea(zkRenderEntityLocal* def, int areaNum) {
    if (def == nullptr) {
        common->Error("zkRenderWorldLocal::AddEntityRefToArea: NULL def");
    }
    areaLink_t* link = areaLinkAllocator.Alloc();
    renderSystemLocal.frameCounters.entityReferences++;
    link->entity = def;
    link->light = nullptr;
    link->area = areaNum;
    link->nextOfOwner = def->entityRefs;
    def->entityRefs = link;
    areaLink_t& head = worldAreas[areaNum].entityRefs;
    link->nextInArea = &head;
    link->prevInArea = head.prevInArea;
    head.prevInArea->nextInArea = link;
    head.prevInArea = link;
}

// Unlike entities, lights go in right after the head, so a walk along nextInArea meets the newest
// light first.
void zkRenderWorldLocal::LinkLightToArea(zkRenderLightLocal* light, int areaNum) {
    areaLink_t* link = areaLinkAllocator.Alloc();
    renderSystemLocal.frameCounters.lightReferences++;
    link->light = light;
    link->entity = nullptr;
    link->area = areaNum;
    link->nextOfOwner = light->lightRefs;
    light->lightRefs = link;
    areaLink_t& head = worldAreas[areaNum].lightRefs;
    link->prevInArea = &head;
    link->nextInArea = head.nextInArea;
    head.nextInArea->prevInArea = link;
    head.nextInArea = link;
}

// Takes the link out of the area's ring only. The owner's chain still points at it, so a caller
// freeing a whole chain has to read nextOfOwner first and reset the owner's head itself.
void zkRenderWorldLocal::FreeAreaLink(areaLink_t* link) {
    link->prevInArea->nextInArea = link->nextInArea;
    link->nextInArea->prevInArea = link->prevInArea;
    areaLinkAllocator.Free(link);
}

void zkRenderWorldLocal::LinkToArea(int areaNum, zkRenderEntityLocal* def, zkRenderLightLocal* light) {
    worldArea_t& area = worldAreas[areaNum];
    // The serial marks areas already linked for the current definition. If it weren't raised
    // between two definitions, the second would get no link in any area the first one reached.
    if (area.lastViewSerial == renderSystemLocal.viewSerial) {
        return;
    }
    area.lastViewSerial = renderSystemLocal.viewSerial;
    if (def != nullptr) {
        AddEntityRefToArea(def, areaNum);
    }
    if (light != nullptr) {
        LinkLightToArea(light, areaNum);
    }
}

void zkRenderWorldLocal::PushPointsIntoAreaTree(zkRenderEntityLocal* def, zkRenderLightLocal* light, int numPoints,
                                                const zkVec3* points) {
    if (areaTree == nullptr || numPoints <= 0) {
        return;
    }
    zkVec3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < numPoints; i++) {
        centre += points[i];
    }
    // The mean of the points serves as the centre of a sphere that holds them all. It need not be
    // the smallest such sphere; it only lets most of the work at a node be a single distance test.
    centre /= static_cast<float>(numPoints);
    float radiusSqr = 0.0f;
    for (int i = 0; i < numPoints; i++) {
        radiusSqr = std::max(radiusSqr, (points[i] - centre).LengthSqr());
    }
    PushPointsIntoNode(0, def, light, numPoints, points, centre, std::sqrt(radiusSqr));
}

void zkRenderWorldLocal::PushPointsIntoNode(int rootNode, zkRenderEntityLocal* def, zkRenderLightLocal* light,
                                            int numPoints, const zkVec3* points, const zkVec3& centre,
                                            float radius) {
    const bool useCommonChildren = r_useNodeCommonChildren.GetBool();
    // Nodes (>= 0) and areas (< 0) still to visit, the front ones on top;
    // solid space is never pushed.
    std::vector<int> pending{rootNode};
    auto push = [&pending](int child) {
        if (child != AREANODE_SOLID) {
            pending.push_back(child);
        }
    };
    while (!pending.empty()) {
        const int entry = pending.back();
        pending.pop_back();
        if (entry < 0) {
            LinkToArea(AreaOfChild(entry), def, light);
            continue;
        }
        const areaTreeNode_t& node = areaTree[entry];
        // A subtree without areas is dropped, and so is one whose single area is already linked.
        // If that area isn't linked yet the walk goes on, because the points may still end up in
        // solid space below this node.
        if (useCommonChildren && node.singleAreaBelow != AREANODE_MANY_AREAS) {
            if (node.singleAreaBelow == AREANODE_NO_AREA) {
                continue;
            }
            if (worldAreas[node.singleAreaBelow].lastViewSerial == renderSystemLocal.viewSerial) {
                continue;
            }
        }
        // With the centre 50 in front of the plane and a radius of 20, all points are in front and
        // none is tested singly. A single point has radius 0, so one of these two tests settles
        // every node.
        const float d = node.plane.Distance(centre);
        if (d >= radius) {
            push(node.children[0]);
            continue;
        }
        if (d <= -radius) {
            push(node.children[1]);
            continue;
        }
        bool front = false;
        bool back = false;
        // Reached only when the sphere straddles the plane. The points aren't split at the plane:
        // if they lie on both sides, the full set goes down both children, so a definition may be
        // linked to an area its hull only comes near.
        for (int i = 0; i < numPoints && !(front && back); i++) {
            if (node.plane.Distance(points[i]) >= 0.0f) {
                front = true;
            } else {
                back = true;
            }
        }
        if (back) {
            push(node.children[1]);
        }
        if (front) {
            push(node.children[0]);
        }
    }
}

// Settles every node from the last down to nodeNum, including any that don't lie below nodeNum;
// calling it with 0 covers the whole tree.
int zkRenderWorldLocal::ComputeCommonChildrenArea(int nodeNum) {
    // Children have higher numbers than their parent (checked at load), so
    // walking the nodes from the last settles every child before its parent.
    for (int n = numAreaNodes - 1; n >= nodeNum; n--) {
        areaTreeNode_t& node = areaTree[n];
        int values[2];
        for (int i = 0; i < 2; i++) {
            const int child = node.children[i];
            if (child > 0) {
                values[i] = areaTree[child].singleAreaBelow;
            } else if (child == AREANODE_SOLID) {
                values[i] = AREANODE_NO_AREA;
            } else {
                values[i] = AreaOfChild(child);
            }
        }
        // A side without areas gives way to the other: no area and 5 give 5, 5 and 5 give 5, 5 and
        // 7 give many. Once a child holds many, the parent does too, unless the mark meets only
        // itself, which leaves it unchanged.
        int result = values[0] != AREANODE_NO_AREA ? values[0] : values[1];
        if (values[1] != AREANODE_NO_AREA && values[1] != result) {
            result = AREANODE_MANY_AREAS;
        }
        node.singleAreaBelow = result;
    }
    return areaTree[nodeNum].singleAreaBelow;
}

// Needs a fresh view serial, since LinkToArea skips areas stamped with the current one. A light
// whose areaNum is -1 gets no links.
void zkRenderWorldLocal::FloodLightAreas(zkRenderLightLocal* light) {
    if (light->areaNum == -1) {
        return;
    }
    portalFlowStack_t first;
    first.portal = nullptr;
    first.next = nullptr;
    first.rect.Clear();
    first.numClipPlanes = 6;
    for (int i = 0; i < 6; i++) {
        first.clipPlanes[i] = light->frustum[i];
    }
    // Each area is linked once per flood, however many paths reach it.
    std::deque<portalFloodFrame_t> frames;
    // Entries point at the entry they came from, inside an earlier frame. A deque keeps its
    // remaining elements in place when frames are added or removed at the end, which a vector
    // would not when it grows.
    frames.push_back({light->areaNum, worldAreas[light->areaNum].exitPortals, first});
    LinkToArea(light->areaNum, nullptr, light);
    const portalFlowStack_t* firstEntry = &frames.front().entry;
    portalFlowStack_t next;
    while (!frames.empty()) {
        portalFloodFrame_t& frame = frames.back();
        const areaPortal_t* side = frame.nextSide;
        if (side == nullptr) {
            frames.pop_back();
            continue;
        }
        // Advanced before going deeper, so that the walk resumes at the following portal once the
        // frames above this one are popped.
        frame.nextSide = side->nextInArea;
        // The order matters: next is only completely filled when LightEntryThrough returns true,
        // and R_FloodPathEntered reads it.
        if (!LightEntryThrough(side, light->globalLightOrigin, &frame.entry, firstEntry, next) ||
            R_FloodPathEntered(frames, side->leadsTo, next, false)) {
            continue;
        }
        frames.push_back({side->leadsTo, worldAreas[side->leadsTo].exitPortals, next});
        // An area linked earlier gets no second link, yet its frame was still pushed, because
        // entering it with different planes can open portals the earlier path couldn't reach.
        LinkToArea(side->leadsTo, nullptr, light);
    }
}

areaListNode_t* zkRenderWorldLocal::CollectFrustumAreas(const zkFrustum& frustum, areaListNode_t* list) {
    // Shared by the walks from all starting areas, so an area is added at most once in the whole
    // call. Numbers out of range stay in the list but are neither marked nor walked from.
    std::vector<bool> listed(numPortalAreas, false);
    for (const areaListNode_t* node = list; node != nullptr; node = node->next) {
        if (node->areaNumber >= 0 && node->areaNumber < numPortalAreas) {
            listed[node->areaNumber] = true;
        }
    }
    // The areas handed in; the walk prepends, so these stay at the tail.
    std::vector<int> start;
    for (const areaListNode_t* node = list; node != nullptr; node = node->next) {
        start.push_back(node->areaNumber);
    }
    for (int area : start) {
        if (area >= 0 && area < numPortalAreas) {
            list = CollectFrustumAreasFrom(frustum, area, list, listed);
        }
    }
    return list;
}

areaListNode_t* zkRenderWorldLocal::CollectFrustumAreasFrom(const zkFrustum& frustum, int startArea,
                                                            areaListNode_t* list, std::vector<bool>& listed) {
    // Areas on the walk's path: the next exit portal to try and the
    // projection still visible (none for the starting area).
    struct step_t {
        const areaPortal_t* nextSide;
        bool narrowed;
        zkBounds incoming;
    };
    std::vector<step_t> path{{worldAreas[startArea].exitPortals, false, zkBounds()}};
    while (!path.empty()) {
        const areaPortal_t* side = path.back().nextSide;
        if (side == nullptr) {
            path.pop_back();
            continue;
        }
        path.back().nextSide = side->nextInArea;
        zkBounds visible;
        // The listed test also keeps the walk finite: each area is entered at most once, so the
        // path can't circle through a ring of portals.
        if (listed[side->leadsTo] ||
            !FrustumSeesThrough(frustum, side, path.back().narrowed ? &path.back().incoming : nullptr, visible)) {
            continue;
        }
        areaListNode_t* node = areaListAllocator.Alloc();
        node->areaNumber = side->leadsTo;
        node->next = list;
        list = node;
        listed[side->leadsTo] = true;
        // The steps hold no pointers to each other, so the vector may move them as it grows.
        path.push_back({worldAreas[side->leadsTo].exitPortals, true, visible});
    }
    return list;
}

void zkRenderWorldLocal::FreeAreaList(areaListNode_t* list) {
    while (list != nullptr) {
        // Read before the node is freed, as its memory then belongs to the allocator again.
        areaListNode_t* next = list->next;
        areaListAllocator.Free(list);
        list = next;
    }
}
