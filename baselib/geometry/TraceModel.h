#ifndef BASELIB_GEOMETRY_TRACEMODEL_H
#define BASELIB_GEOMETRY_TRACEMODEL_H

// The small convex (or flat) shape swept through the world by the collision
// queries. It is a plain value record of fixed-size arrays, with no heap
// member, so that it is copied and compared by value; the engine's collision
// model manager and the game module both read its members, which makes its
// layout part of their binary contract.
//
// Only what the engine needs lives here (box topology and set-up, edge
// normals); the other shapes belong to the game module's base library.

#include <cstddef>
#include <type_traits>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Vector.h"

constexpr int MAX_TRACEMODEL_VERTS = 32;
constexpr int MAX_TRACEMODEL_EDGES = 32;
constexpr int MAX_TRACEMODEL_POLYS = 16;
constexpr int MAX_TRACEMODEL_POLYEDGES = 16;

// Shape codes of zkTraceModel::type.
enum traceModel_t : int {
    TRM_INVALID = 0,        // empty record
    TRM_BOX = 1,            // InitBoxTopology, SetupBox
    TRM_OCTAHEDRON = 2,
    TRM_DODECAHEDRON = 3,
    TRM_CYLINDER = 4,
    TRM_CONE = 5,
    TRM_BONE = 6,
    TRM_POLYGON = 7,
    TRM_POLYGONVOLUME = 8,
    TRM_CUSTOM = 9,         // closed hull made by the collision model manager
};

struct zkTraceModelEdge {
    int v[2];       // 8 bytes: vertex numbers, walked from v[0] to v[1] by a positive edge number
    zkVec3 normal;  // 12 bytes: edge normal (ComputeEdgeNormals)
};
static_assert(sizeof(zkTraceModelEdge) == 20);

struct zkTraceModelPolygon {
    zkVec3 normal;                          // 12 bytes: outward unit normal
    float dist;                             // 4 bytes: normal . p == dist on the plane
    zkBounds bounds;                        // 24 bytes
    int numEdges;                           // 4 bytes: at most 16
    int edges[MAX_TRACEMODEL_POLYEDGES];    // 64 bytes: signed edge numbers
};
static_assert(sizeof(zkTraceModelPolygon) == 108);

class zkTraceModel {
public:
    int type = TRM_INVALID;                                 // 4 bytes
    int numVerts = 0;                                       // 4 bytes
    zkVec3 verts[MAX_TRACEMODEL_VERTS];                     // 384 bytes
    int numEdges = 0;                                       // 4 bytes
    zkTraceModelEdge edges[MAX_TRACEMODEL_EDGES + 1];       // 660 bytes: edge 0 is never used
    int numPolys = 0;                                       // 4 bytes
    zkTraceModelPolygon polys[MAX_TRACEMODEL_POLYS];        // 1728 bytes
    zkVec3 offset;                                          // 12 bytes: reference centre
    zkBounds bounds;                                        // 24 bytes
    bool isConvex = false;                                  // 1 byte (+3 padding)

    // The empty state: type 0, no features, all-zero bounds.
    zkTraceModel();
    // A box fitted to the bounds.
    explicit zkTraceModel(const zkBounds& boxBounds);

    // Box topology with its fixed normals (positions, distances and polygon
    // bounds untouched), then the edge normals.
    void InitBoxTopology();
    // A box fitted to the bounds; keeps the topology when already a box.
    void SetupBox(const zkBounds& boxBounds);
    // Rebuilds every edge normal from the polygons that share the edge;
    // returns the number of sharp edges (faces meeting at a dot below -0.7).
    int ComputeEdgeNormals();
    // The name the collision model manager uses for the same operation.
    int GenerateEdgeNormals() { return ComputeEdgeNormals(); }

    // Maximum minus minimum at most 0 on all three axes.
    bool IsEmpty() const;
};

static_assert(offsetof(zkTraceModel, numVerts) == 4);
static_assert(offsetof(zkTraceModel, verts) == 8);
static_assert(offsetof(zkTraceModel, numEdges) == 392);
static_assert(offsetof(zkTraceModel, edges) == 396);
static_assert(offsetof(zkTraceModel, numPolys) == 1056);
static_assert(offsetof(zkTraceModel, polys) == 1060);
static_assert(offsetof(zkTraceModel, offset) == 2788);
static_assert(offsetof(zkTraceModel, bounds) == 2800);
static_assert(offsetof(zkTraceModel, isConvex) == 2824);
static_assert(sizeof(zkTraceModel) == 2828);
static_assert(std::is_trivially_copyable_v<zkTraceModel>);

#endif
