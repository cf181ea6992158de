#ifndef BASELIB_GEOMETRY_TRACEMODEL_H
#define BASELIB_GEOMETRY_TRACEMODEL_H

// The small convex (or flat) shape swept through the world by the collision
// queries. It is a plain value record of fixed-size arrays, with no heap
// member, so that it is copied and compared by value; the engine's collision
// model manager and the game module both read its members, which makes its
// layout part of their binary contract.
//
// The box and the edge normals are what the engine needs; the other shapes,
// shrinking, comparison and the mass properties serve the game module.

#include <cstddef>
#include <type_traits>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkWinding;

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
    // Faces meeting at an edge whose normals' dot product is below
    // SHARP_EDGE_DOT make a sharp edge; its edge normal is scaled to
    // SHARP_EDGE_LENGTH = 0.5 / (0.5 + 0.5 * SHARP_EDGE_DOT). Collision
    // models mark their sharp edges the same way.
    static constexpr float SHARP_EDGE_DOT = -0.7f;
    static constexpr float SHARP_EDGE_LENGTH = 3.3333333f;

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
    // Bone and dodecahedron tables without normals or positions.
    void InitBoneTopology();
    void InitDodecahedronTopology();

    // The set-ups keep the tables when the record already has their type.
    // A box fitted to the bounds.
    void SetupBox(const zkBounds& boxBounds);
    // Octahedron and dodecahedron fitted to the bounds.
    void SetupOctahedron(const zkBounds& octBounds);
    void SetupDodecahedron(const zkBounds& dodBounds);
    // Vertical prism of numSides sides (3 to 10) inscribed in the bounds;
    // halfStep turns the ring by half a side.
    void SetupCylinder(const zkBounds& cylBounds, int numSides, bool halfStep);
    // Pyramid of numSides sides (3 to 15) on the bottom of the bounds.
    void SetupCone(const zkBounds& coneBounds, int numSides);
    // Double pyramid along z, length long and width wide.
    void SetupBone(float length, float width);
    // Two-sided flat polygon of at most 10 points; fewer than 3 points
    // leave a zero normal.
    void SetupPolygon(const zkVec3* points, int count);
    // The same from the positions of the winding's points.
    void SetupPolygonFromWinding(const zkWinding& winding);
    // Prism of this polygon, thickness deep against its normal, into dest.
    void MakePolygonVolume(zkTraceModel& dest, float thickness) const;

    // Rebuilds every edge normal from the polygons that share the edge;
    // returns the number of sharp edges (faces meeting at a dot below -0.7).
    int ComputeEdgeNormals();
    // The name the collision model manager uses for the same operation.
    int GenerateEdgeNormals() { return ComputeEdgeNormals(); }

    // Moves the shape; edge normals stay.
    void Translate(const zkVec3& translation);
    // Moves the surface inward by margin (a polygon pulls in its edge ends).
    void Shrink(float margin);
    // Mass, centre of mass and inertia about that centre of the solid of
    // the given density; a polygon counts as a prism of thickness 1.
    void GetMassProperties(float density, float& mass, zkVec3& centerOfMass, zkMat3& inertiaTensor) const;

    // Type, counts, bounds and offset; the vertices too for shapes that the
    // type and bounds do not determine.
    bool operator==(const zkTraceModel& other) const;
    bool operator!=(const zkTraceModel& other) const { return !(*this == other); }

    // Maximum minus minimum at most 0 on all three axes.
    bool IsEmpty() const;

    // Start and end vertex numbers of a signed edge number.
    int StartVertex(int edgeNum) const { return edges[edgeNum < 0 ? -edgeNum : edgeNum].v[edgeNum < 0 ? 1 : 0]; }
    int EndVertex(int edgeNum) const { return edges[edgeNum < 0 ? -edgeNum : edgeNum].v[edgeNum < 0 ? 0 : 1]; }

private:
    // A corner of a closed shape lies on at least three planes.
    static constexpr int MIN_POLYS_AT_VERTEX = 3;

    void ShrinkPolygonEdges(float margin);
    // Where three of the listed polygons' planes meet: the first, the one
    // most nearly perpendicular to it, and the one their line crosses most
    // steeply. False, leaving corner alone, when no two of them cross (a
    // flattened shape) or no third plane crosses their line.
    bool PlanesCorner(const int* polyNums, int count, zkVec3& corner) const;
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
