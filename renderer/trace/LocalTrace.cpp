#include "renderer/trace/LocalTrace.h"

#include <cmath>
#include <vector>

#include "baselib/math/Plane.h"
#include "baselib/simd/SIMDProcessor.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/trace/LocalTraceTree.h"

namespace {

constexpr int SIDE_BITS = 3;     // the two planes that contain the ray
constexpr int LENGTH_BIT = 4;    // the planes through the start and the end

// Four planes around the ray: two containing it, one facing along it
// through the start and one facing back through the end.
void RayPlanes(const zkVec3& start, const zkVec3& end, zkPlane planes[4]) {
    zkVec3 dir = end - start;
    dir.Normalize();
    zkVec3 side1(-dir.y, dir.x, 0.0f);
    if (side1.Normalize() == 0.0f) {
        side1.Set(1.0f, 0.0f, 0.0f);
    }
    zkVec3 side2 = side1.Cross(dir);
    side2.Normalize();
    planes[0] = zkPlane(side1, -(side1 * start));
    planes[1] = zkPlane(side2, -(side2 * start));
    planes[2] = zkPlane(dir, -(dir * start));
    planes[3] = zkPlane(-dir, dir * end);
}

// The cull byte of a vertex set keeps, per plane, "some point not behind the
// plane by more than the radius" and "some point behind it by less"; a set
// with only one of them for a side plane, or only one of the start and end
// planes reached, lies wholly off the swept ray.
bool CulledByBits(uint8_t bits) {
    return ((bits ^ (bits >> 4)) & SIDE_BITS) != 0 || ((bits ^ (bits >> 1)) & LENGTH_BIT) != 0;
}

// Whether the swept point h passes the edge a-b (c being the third corner)
// of a triangle with the given normal.
bool PassesEdge(const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& h, const zkVec3& normal,
                float radius) {
    const zkVec3 cross = (a - h).Cross(b - h);
    if (cross * normal <= 0.0f) {
        return true;
    }
    if (radius <= 0.0f) {
        return false;
    }
    const float edgeLengthSqr = (a - b).LengthSqr();
    const float radiusSqr = radius * radius;
    if (cross.LengthSqr() > edgeLengthSqr * radiusSqr) {
        return false;
    }
    const float t = (a - b) * (a - h);
    if (t >= 0.0f && t <= edgeLengthSqr) {
        return true;
    }
    const zkVec3& corner = t < 0.0f ? a : b;
    return !((corner - h) * (corner - c) < 0.0f && (corner - h).LengthSqr() > radiusSqr);
}

// Everything one trace tests its triangles with, and its nearest hit so far.
struct traceContext_t {
    const triSurface_t* tri;
    zkVec3 start;
    zkVec3 end;
    zkVec3 delta;
    float radius;
    const zkPlane* planes;  // the four planes around the ray
    const uint8_t* cullBits;  // per vertex, or null to cull each tested corner on its own
    localTrace_t result;
    int resultTriangle;  // triangle number of the hit, -1 before one
    int trianglesTested;
};

uint8_t CornerCullBits(const traceContext_t& trace, int vertex) {
    if (trace.cullBits != nullptr) {
        return trace.cullBits[vertex];
    }
    uint8_t bits = 0;
    uint8_t unused = 0;
    simdProcessor->CullPointsForTrace(&bits, unused, trace.radius, trace.planes, trace.tri->verts + vertex, 1);
    return bits;
}

// The nearest hit wins; between equally near hits the lower triangle number
// wins, which is the one a scan in triangle order keeps.
bool BeatsResult(const traceContext_t& trace, float f, int triangle) {
    if (f < trace.result.fraction) {
        return true;
    }
    return f == trace.result.fraction && trace.resultTriangle >= 0 && triangle < trace.resultTriangle;
}

void TestTriangle(traceContext_t& trace, int triangle) {
    trace.trianglesTested++;
    const triSurface_t* tri = trace.tri;
    const int* corners = tri->indexes + triangle * 3;
    if (CulledByBits(CornerCullBits(trace, corners[0]) | CornerCullBits(trace, corners[1]) |
                     CornerCullBits(trace, corners[2]))) {
        return;
    }
    const zkPlane& plane = tri->triPlanes[triangle];
    const float d1 = plane.Distance(trace.start);
    const float d2 = plane.Distance(trace.end);
    if (!(d1 > d2) || d1 < 0.0f || d2 > 0.0f) {
        return;
    }
    const float f = d1 / (d1 - d2);
    if (f < 0.0f || !BeatsResult(trace, f, triangle)) {
        return;
    }
    const zkVec3 hit = trace.start + trace.delta * f;
    const zkVec3 normal = plane.Normal();
    const zkVec3& p0 = tri->verts[corners[0]].xyz;
    const zkVec3& p1 = tri->verts[corners[1]].xyz;
    const zkVec3& p2 = tri->verts[corners[2]].xyz;
    const float radius = trace.radius;
    if (!PassesEdge(p0, p1, p2, hit, normal, radius) || !PassesEdge(p1, p2, p0, hit, normal, radius) ||
        !PassesEdge(p2, p0, p1, hit, normal, radius)) {
        return;
    }
    trace.result.fraction = f;
    trace.result.point = hit;
    trace.result.normal = normal;
    trace.result.indexes[0] = corners[0];
    trace.result.indexes[1] = corners[1];
    trace.result.indexes[2] = corners[2];
    trace.resultTriangle = triangle;
}

// Culls every vertex at once; false when the whole surface lies off the ray.
bool CullAllVertexes(traceContext_t& trace) {
    static std::vector<uint8_t> cullBits;
    const triSurface_t* tri = trace.tri;
    cullBits.resize(static_cast<size_t>(tri->numVerts));
    uint8_t totalOr = 0;
    simdProcessor->CullPointsForTrace(cullBits.data(), totalOr, trace.radius, trace.planes, tri->verts,
                                      tri->numVerts);
    trace.cullBits = cullBits.data();
    return !CulledByBits(totalOr);
}

void ScanTriangles(traceContext_t& trace) {
    for (int i = 0; i + 2 < trace.tri->numIndexes; i += 3) {
        TestTriangle(trace, i / 3);
    }
}

// The edge tests accept hit points up to the radius from a triangle; twice
// the radius keeps every such point well inside the widened boxes.
constexpr float RADIUS_MARGIN_SCALE = 2.0f;

void WalkTree(traceContext_t& trace, const zkLocalTraceTree& tree, localTraceStats_t& stats) {
    const float margin = RADIUS_MARGIN_SCALE * std::fmax(trace.radius, 0.0f);
    stats.usedTree = true;
    stats.boxesTested = tree.Walk(trace.start, trace.delta, margin, trace.result.fraction,
                                  [&trace](int triangle) { TestTriangle(trace, triangle); });
}

// The surface's tree when it is built over its current arrays and planes.
const zkLocalTraceTree* ReadyTree(triSurface_t* tri) {
    if (tri->traceTree == nullptr) {
        return nullptr;
    }
    if (!tri->traceTree->Matches(*tri) || !tri->planesDone || tri->triPlanes == nullptr) {
        R_FreeLocalTraceTree(tri);
        return nullptr;
    }
    return tri->traceTree->IsBuilt() ? tri->traceTree : nullptr;
}

// Counts a trace of a surface with current planes; builds the tree on the
// trace that earns it.
const zkLocalTraceTree* CountTrace(triSurface_t* tri) {
    if (tri->traceTree == nullptr) {
        tri->traceTree = new zkLocalTraceTree(*tri);
    }
    if (tri->traceTree->WantsBuild()) {
        tri->traceTree->Build(*tri);
    }
    return tri->traceTree->IsBuilt() ? tri->traceTree : nullptr;
}

localTraceStats_t lastTraceStats;

}  // namespace

const localTraceStats_t& R_LastLocalTraceStats() {
    return lastTraceStats;
}

localTrace_t R_TraceLocalSurface(const zkVec3& start, const zkVec3& end, float radius, triSurface_t* tri) {
    lastTraceStats = localTraceStats_t{};
    localTrace_t result{};
    result.fraction = 1.0f;
    if (tri == nullptr || tri->numVerts <= 0 || tri->numIndexes < 3) {
        return result;
    }
    zkPlane planes[4];
    RayPlanes(start, end, planes);
    traceContext_t trace{tri, start, end, end - start, radius, planes, nullptr, result, -1, 0};
    if (const zkLocalTraceTree* tree = ReadyTree(tri)) {
        WalkTree(trace, *tree, lastTraceStats);
    } else {
        if (!CullAllVertexes(trace)) {
            return result;
        }
        if (tri->triPlanes == nullptr || !tri->planesDone) {
            R_ComputeFacePlanes(tri);
        }
        if (tri->triPlanes == nullptr) {
            return result;
        }
        if (const zkLocalTraceTree* earned = CountTrace(tri)) {
            WalkTree(trace, *earned, lastTraceStats);
        } else {
            ScanTriangles(trace);
        }
    }
    lastTraceStats.trianglesTested = trace.trianglesTested;
    return trace.result;
}
