#ifndef MAPCOMPILER_DMAPTYPES_H
#define MAPCOMPILER_DMAPTYPES_H

// The map compiler's working records: entities, primitives, brushes, sides,
// triangles, the BSP tree with its portals, and the per-area groups.
//
// Ownership: every record owns what hangs below it through owning types
// (unique_ptr windings and brushes, vectors of triangles, the tree's node
// and portal pools). A compile that stops with an error unwinds through
// these destructors, so nothing leaks whichever stage threw. Links that do
// not own (parent, children, portal lists, source brush) are plain pointers
// into those pools and die with them.
//
// Lists that the algorithms treat as "newest first" are vectors kept in that
// order (index 0 is the head), so order-dependent choices (first match, tree
// order) stay what the linked form would give.

#include <deque>
#include <memory>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkMaterial;
class zkMapEntity;
class zkImage;

using windingPtr = std::unique_ptr<zkWinding>;

// Plane numbers n and n ^ 1 are one plane facing opposite ways.
inline int OppositePlane(int planeNum) {
    return planeNum ^ 1;
}

struct tjunctionVertex_t;

struct dmapSide_t {
    int planeNum = 0;
    const zkMaterial* material = nullptr;  // null on the cap sides splitting adds
    zkVec4 texVec[2] = {};                 // s = xyz . v[0] + v[0][3], t likewise
    windingPtr winding;                    // the side clipped by the brush's other planes
    windingPtr visibleHull;                // the part facing empty space
};

struct dmapBrush_t {
    dmapBrush_t* sourceBrush = nullptr;  // the loaded brush a fragment was split from
    int entityNum = 0;
    int brushNum = 0;
    int contents = 0;
    bool opaque = false;
    zkBounds bounds;
    std::vector<dmapSide_t> sides;
};
using brushPtr = std::unique_ptr<dmapBrush_t>;

struct dmapTri_t {
    const zkMaterial* material = nullptr;
    const void* mergeGroup = nullptr;  // non-null on discrete surfaces
    zkDrawVert v[3] = {};
    tjunctionVertex_t* hashVert[3] = {};
};
using triList_t = std::vector<dmapTri_t>;

struct dmapPrimitive_t {
    brushPtr brush;  // or null
    triList_t tris;  // patch triangles
};

struct dmapPortal_t;

struct dmapEntity_t;

struct dmapNode_t {
    int planeNum = -1;  // -1 marks a leaf
    dmapNode_t* parent = nullptr;
    zkBounds bounds;
    dmapNode_t* children[2] = {};  // front, back
    int nodeNumber = 0;
    bool opaque = false;
    std::vector<brushPtr> brushList;  // newest last (the list's head is the back)
    int area = -1;
    int occupied = 0;
    const dmapEntity_t* occupant = nullptr;
    dmapPortal_t* portals = nullptr;
};

struct dmapPortal_t {
    zkPlane plane;
    dmapNode_t* onNode = nullptr;  // null for the outer box
    dmapNode_t* nodes[2] = {};
    dmapPortal_t* next[2] = {};
    windingPtr winding;
};

struct dmapTree_t {
    dmapTree_t() { bounds.Clear(); }
    dmapNode_t* headNode = nullptr;
    dmapNode_t outsideNode;
    zkBounds bounds;
    std::vector<std::unique_ptr<dmapNode_t>> nodePool;
    std::vector<std::unique_ptr<dmapPortal_t>> portalPool;

    dmapNode_t* AllocNode() {
        nodePool.push_back(std::make_unique<dmapNode_t>());
        return nodePool.back().get();
    }
    dmapPortal_t* AllocPortal() {
        portalPool.push_back(std::make_unique<dmapPortal_t>());
        return portalPool.back().get();
    }
};

struct dmapLight_t;

constexpr int MAX_GROUP_LIGHTS = 16;

struct areaGroup_t {
    zkBounds bounds = zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    int planeNum = 0;
    const zkMaterial* material = nullptr;
    int numGroupLights = 0;
    const dmapLight_t* groupLights[MAX_GROUP_LIGHTS] = {};
    const void* mergeGroup = nullptr;
    zkVec4 texVec[2] = {};
    triList_t triList;
};
using areaGroupList_t = std::deque<areaGroup_t>;  // head first

struct dmapEntity_t {
    const zkMapEntity* mapEntity = nullptr;
    zkVec3 origin = zkVec3(0, 0, 0);
    std::vector<dmapPrimitive_t> primitives;  // newest first
    std::unique_ptr<dmapTree_t> tree;
    int numAreas = 0;
    std::vector<areaGroupList_t> areas;
};

// The light as the compiler needs it: the origin, the frustum (six planes,
// outside in front), the frustum's bounds and the light's material.
struct triSurface_t;
// Frees a renderer surface the compiler holds.
struct triSurfaceDeleter_t {
    void operator()(triSurface_t* tri) const;
};
using triSurfacePtr = std::unique_ptr<triSurface_t, triSurfaceDeleter_t>;

struct dmapLight_t {
    zkStr name;
    zkVec3 globalLightOrigin = zkVec3(0, 0, 0);
    zkPlane frustum[6] = {};
    zkBounds frustumBounds;
    const zkMaterial* material = nullptr;
    bool noShadows = false;
    bool pointShape = true;
    zkVec3 origin = zkVec3(0, 0, 0);  // the light box's centre (point lights)
    zkVec3 radiusExtents = zkVec3(0, 0, 0);
    zkVec3 shadowCenter = zkVec3(0, 0, 0);
    zkMat3 axis = mat3Identity;
    triSurfacePtr shadowTris;  // the prelight shadow volume, until written
};

struct interAreaPortal_t {
    int area0 = 0;  // on the front of the side's plane
    int area1 = 0;
    const dmapSide_t* side = nullptr;
    float fadeNear = 0.0f;
    float fadeFar = 0.0f;
    const zkImage* fadeImage = nullptr;
};

#endif
