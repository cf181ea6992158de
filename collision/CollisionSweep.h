#ifndef COLLISION_COLLISIONSWEEP_H
#define COLLISION_COLLISIONSWEEP_H

// The work record of one collision query: the moving shape copied into
// model space, the swept bounds, the nearest contact so far and the
// per-polygon line caches. One static record serves every translation, so
// queries are not re-entrant.
//
// Lines are kept as six Pluecker coordinates; two lines are compared by
// their permuted product, whose sign tells on which side one passes the
// other. Side bits are the float's sign bit, so -0.0 counts as negative and
// the caches stay bit-stable.

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Rotation.h"
#include "collision/CollisionModelLocal.h"

// The helpers below are called for every feature pair a sweep tests; they are
// forced inline because the sanitizer build optimises only as far as
// debugging allows and would call each one out of line.

struct cmLine_t {
    float v[6];

    // Line through a then b.
    [[gnu::always_inline]] static cmLine_t FromPoints(const zkVec3& a, const zkVec3& b) {
        return {{a.x * b.y - b.x * a.y, a.x * b.z - b.x * a.z, a.x - b.x, a.y * b.z - b.y * a.z, a.z - b.z,
                 b.y - a.y}};
    }
    // Line through p with direction d.
    [[gnu::always_inline]] static cmLine_t FromRay(const zkVec3& p, const zkVec3& d) {
        return {{p.x * d.y - d.x * p.y, p.x * d.z - d.x * p.z, -d.x, p.y * d.z - d.y * p.z, -d.z, d.y}};
    }
    [[gnu::always_inline]] float PermutedInnerProduct(const cmLine_t& m) const {
        return v[0] * m.v[4] + v[1] * m.v[5] + v[2] * m.v[3] + v[4] * m.v[0] + v[5] * m.v[1] + v[3] * m.v[2];
    }
};

// 1 when the float's sign bit is set (negative zero included), else 0.
[[gnu::always_inline]] inline int FloatSignBit(float f) { return std::signbit(f) ? 1 : 0; }

struct sweepVertex_t {
    int used;
    zkVec3 p;     // at the start of the movement
    zkVec3 endp;  // at its end
    cmLine_t pl;  // the path: through p along dir
    int polygonSide;          // rotation: 1 when behind the model polygon under test
    zkVec3 rotationOrigin;    // rotation: the axis point nearest p
    zkBounds rotationBounds;  // rotation: bounds of the vertex's arc
};

struct sweepEdge_t {
    int used;
    zkVec3 start;
    zkVec3 end;
    int vertexNum[2];
    cmLine_t pl;       // through start then end
    zkVec3 cross;      // (start - end) x dir: normal of the plane the edge sweeps
    short bitNum;      // translation: the edge's own number, its bit in the model vertices' side
                       // caches; rotation: 0 until the axis side is known, then 2 | side bit
    zkBounds rotationBounds;  // rotation: union of its vertices' arc bounds
    cmLine_t plzaxis;         // rotation: the edge relative to the axis origin, in frame coordinates
};

struct sweepPolygon_t {
    int used;
    zkPlane plane;
    int numEdges;
    int edges[MAX_TRACEMODEL_POLYEDGES];
    zkBounds rotationBounds;  // rotation: union of its edges' arc bounds
};

// Bit numbers in the 32-bit side caches are taken modulo 32.
constexpr int CM_SIDE_BITS = 32;
// A moving feature stops this far in front of what it meets.
constexpr float CM_CLIP_EPSILON = 0.25f;
// Bounds tests against a polygon plane allow this much.
constexpr float CM_BOX_EPSILON = 0.1f;

struct sweepWork_t {
    int numVerts;
    sweepVertex_t verts[MAX_TRACEMODEL_VERTS];
    int numEdges;
    sweepEdge_t edges[MAX_TRACEMODEL_EDGES + 1];  // numbered from 1
    int numPolys;
    sweepPolygon_t polys[MAX_TRACEMODEL_POLYS];
    zkCollisionModelLocal* model;
    zkVec3 start;     // reference point of the moving shape, model space
    zkVec3 end;
    zkVec3 dir;
    zkBounds bounds;  // everything the sweep can touch
    zkBounds size;    // used trace-model vertices relative to start
    zkVec3 extents;   // per-axis half width for the node walk
    int contents;
    unsigned edgeVertexBits;  // translation: bit k set when trace-model vertex k ends a used edge
    bool trmLinesReady;       // the lines made at the first polygon tested are set (translation:
                              // PrepareTrmSweepLines, rotation: PrepareRotationLines)
    traceResult_t trace;  // nearest result so far, model space
    bool rotation;
    bool pointTrace;
    bool positionTest;
    bool trmConvex;
    bool getContacts;
    bool quickExit;
    bool axisIntersectsTrm;  // rotation: the axis passes through the convex trace model
    zkVec3 origin;           // rotation: axis point nearest the start
    zkVec3 axis;
    zkMat3 matrix;           // rotation frame: columns u, axis x u, axis
    float angle;             // degrees of this piece
    float maxTan;            // tangent of half the angle reached so far
    float radius;
    zkRotation modelVertexRotation;  // by -angle; its matrix is built on first use
    contactPoint_t* contacts;
    int maxContacts;
    int numContacts;
    zkPlane guidePlane1;
    float maxGuideDist1;
    zkPlane guidePlane2;
    float maxGuideDist2;
    // Per model polygon under test; the first vertex line is repeated after the last.
    cmLine_t polygonEdgeLines[MAX_POLYGON_EDGES + 1];
    cmLine_t polygonVertexLines[MAX_POLYGON_EDGES + 1];
    zkVec3 polygonRotationOrigins[MAX_POLYGON_EDGES + 1];
};

// Where the moving trace model's bounds lie to a model polygon's plane.
enum class boundsSide_t {
    APART,       // wholly on one side: the polygon is not met
    CROSSING,    // on both sides: the polygon is tested
    QUICK_EXIT,  // wholly in front of a convex model's polygon: the whole query stops (tw.quickExit is set)
};

[[gnu::always_inline]] inline boundsSide_t BoundsSideOfPolygon(sweepWork_t& tw, const cmPolygon_t* poly) {
    const int side = tw.bounds.PlaneSide(poly->plane, CM_BOX_EPSILON);
    if (side == PLANESIDE_FRONT && tw.model->convex) {
        tw.quickExit = true;
        return boundsSide_t::QUICK_EXIT;
    }
    return side == PLANESIDE_CROSS ? boundsSide_t::CROSSING : boundsSide_t::APART;
}

// Inclusive on every side.
[[gnu::always_inline]] inline bool PointInBounds(const zkVec3& p, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (p[i] < b.min[i] || p[i] > b.max[i]) {
            return false;
        }
    }
    return true;
}

// No trace model, or one without extent on every axis, moves as a point.
inline bool TrmIsPoint(const zkTraceModel* trm) {
    return trm == nullptr || (trm->bounds.max.x - trm->bounds.min.x <= 0.0f &&
                              trm->bounds.max.y - trm->bounds.min.y <= 0.0f &&
                              trm->bounds.max.z - trm->bounds.min.z <= 0.0f);
}

// An axis counts as the identity when its diagonal is exactly 1.
bool IsIdentity(const zkMat3& m);
// A model-space contact to world space.
void ContactToWorld(contactPoint_t& c, bool rotated, const zkVec3& modelOrigin, const zkMat3& modelAxis);
// A fresh query in the work record: no contact yet, nothing collected.
void BeginSweepWork(sweepWork_t& tw, int contentMask, bool positionTest, bool rotation);
// Translation: the used vertices' paths and end points, the used edges'
// lines and the used polygons' plane distances, made before the first
// polygon a trace-model sweep tests.
void PrepareTrmSweepLines(sweepWork_t& tw);
// The trace model's features into the work record, none of them used yet.
void CopyTraceModel(sweepWork_t& tw, const zkTraceModel& trm);
// Its edges' vertex numbers alone, and one polygon with the given normal;
// inline, as every sweep's set-up copies them.
inline void CopyTraceModelEdges(sweepWork_t& tw, const zkTraceModel& trm) {
    const int numEdges = trm.numEdges;
    tw.numEdges = numEdges;
    for (int i = 1; i <= numEdges; i++) {
        sweepEdge_t& edge = tw.edges[i];
        edge.vertexNum[0] = trm.edges[i].v[0];
        edge.vertexNum[1] = trm.edges[i].v[1];
        edge.used = 0;
    }
}
inline void CopyTraceModelPolygon(sweepPolygon_t& poly, const zkTraceModelPolygon& source, const zkVec3& normal) {
    poly.plane = zkPlane(normal, 0.0f);
    const int numEdges = source.numEdges;
    poly.numEdges = numEdges;
    for (int i = 0; i < numEdges; i++) {
        poly.edges[i] = source.edges[i];
    }
    poly.used = 0;
}

#endif
