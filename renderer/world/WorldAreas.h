#ifndef RENDERER_WORLD_WORLDAREAS_H
#define RENDERER_WORLD_WORLDAREAS_H

// The records of a render world's map: areas (rooms), the two sides of every
// portal between them, the portal pairs that carry the blocking bits, the
// area tree, and the links that tie entity and light definitions to areas.
// The world owns them all; arrays come from the counted static heap and
// links from the world's block allocator, so linking never touches the heap.

#include "baselib/math/Plane.h"
#include "renderer/PixelRect.h"
#include "renderer/RenderWorld.h"

class zkWinding;
class zkImage;
class zkRenderEntityLocal;
class zkRenderLightLocal;
struct portalPair_t;

// One area reference. Each link sits in two lists: the area's circular list
// (through a sentinel) and the owning definition's singly linked list.
struct areaLink_t {
    areaLink_t* nextInArea;
    areaLink_t* prevInArea;
    areaLink_t* nextOfOwner;       // the owner's entityRefs or lightRefs
    zkRenderEntityLocal* entity;   // one of entity and light is set
    zkRenderLightLocal* light;
    int area;
};

// One side of a portal: lies in one area and leads into another.
struct areaPortal_t {
    int leadsTo;
    zkWinding* polygon;            // wound as seen from the area holding this side
    zkPlane plane;                 // points in front lie in the area holding this side
    zkImage* portalImage;          // optional, from the world file
    float firstDistance;
    float cullDistance;            // the view flood skips the side beyond this distance
    areaPortal_t* nextInArea;
    portalPair_t* pair;
};

// One portal; its handle is its index + 1.
struct portalPair_t {
    areaPortal_t* sides[2];        // the side in the file entry's first area, then the opposite side
    int blockBits;                 // PS_BLOCK_* bits, 0 when open
    zkRenderLightLocal* fogLight;  // the fog light covering the portal, or null
};

struct worldArea_t {
    int areaNumber;
    int connectionNumbers[NUM_PORTAL_ATTRIBUTES];  // equal numbers = connected for that attribute
    int lastViewSerial;                            // stamp of the last walk that touched the area
    areaPortal_t* exitPortals;
    areaLink_t entityRefs;                         // sentinel of the circular entity list
    areaLink_t lightRefs;                          // sentinel of the circular light list
};

// Child values of an area tree node.
constexpr int AREANODE_SOLID = 0;
// singleAreaBelow values besides an area number.
constexpr int AREANODE_NO_AREA = -1;
constexpr int AREANODE_MANY_AREAS = -2;

struct areaTreeNode_t {
    zkPlane plane;
    int children[2];               // front, back: > 0 a node, 0 solid, < 0 the area -1 - value
    int singleAreaBelow;           // the one area of every leaf below, or AREANODE_NO_AREA / _MANY_AREAS
};

inline int AreaOfChild(int child) {
    return -1 - child;
}

// Area numbers collected by a frustum walk through the portals.
struct areaListNode_t {
    areaListNode_t* next;
    int areaNumber;
};

// Portal flood stack: one entry per portal crossed, kept on the call stack.
constexpr int MAX_PORTAL_PLANES = 20;
struct portalFlowStack_t {
    const areaPortal_t* portal;    // the side crossed; null for the first entry
    const portalFlowStack_t* next; // the entry this one was reached from
    zkPixelRect rect;              // views only
    int numClipPlanes;
    zkPlane clipPlanes[MAX_PORTAL_PLANES + 1];  // outward: inside when the distance is negative
};

// One area on the path of a portal flood that keeps its own stack: the
// entry it was reached through and the next of its exit portals to try.
// The floods hold these in a deque, which keeps every frame in place while
// others are pushed, so each entry can point at the one it came from.
struct portalFloodFrame_t {
    int area;
    const areaPortal_t* nextSide;
    portalFlowStack_t entry;
};

#endif
