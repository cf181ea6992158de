#include "renderer/trace/LocalTrace.h"

#include <cmath>
#include <vector>

#include "baselib/math/Plane.h"
#include "baselib/simd/SIMDProcessor.h"
#include "renderer/geometry/TriSurface.h"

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

}  // namespace

localTrace_t R_TraceLocalSurface(const zkVec3& start, const zkVec3& end, float radius, triSurface_t* tri) {
    localTrace_t result{};
    result.fraction = 1.0f;
    if (tri == nullptr || tri->numVerts <= 0 || tri->numIndexes < 3) {
        return result;
    }
    zkPlane planes[4];
    RayPlanes(start, end, planes);

    static std::vector<uint8_t> cullBits;
    cullBits.resize(static_cast<size_t>(tri->numVerts));
    uint8_t totalOr = 0;
    simdProcessor->CullPointsForTrace(cullBits.data(), totalOr, radius, planes, tri->verts, tri->numVerts);
    if (CulledByBits(totalOr)) {
        return result;
    }
    if (tri->triPlanes == nullptr || !tri->planesDone) {
        R_ComputeFacePlanes(tri);
    }
    if (tri->triPlanes == nullptr) {
        return result;
    }
    const zkVec3 delta = end - start;
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const int* corners = tri->indexes + i;
        if (CulledByBits(cullBits[corners[0]] | cullBits[corners[1]] | cullBits[corners[2]])) {
            continue;
        }
        const zkPlane& plane = tri->triPlanes[i / 3];
        const float d1 = plane.Distance(start);
        const float d2 = plane.Distance(end);
        if (!(d1 > d2) || d1 < 0.0f || d2 > 0.0f) {
            continue;
        }
        const float f = d1 / (d1 - d2);
        if (f < 0.0f || f >= result.fraction) {
            continue;
        }
        const zkVec3 hit = start + delta * f;
        const zkVec3 normal = plane.Normal();
        const zkVec3& p0 = tri->verts[corners[0]].xyz;
        const zkVec3& p1 = tri->verts[corners[1]].xyz;
        const zkVec3& p2 = tri->verts[corners[2]].xyz;
        if (!PassesEdge(p0, p1, p2, hit, normal, radius) || !PassesEdge(p1, p2, p0, hit, normal, radius) ||
            !PassesEdge(p2, p0, p1, hit, normal, radius)) {
            continue;
        }
        result.fraction = f;
        result.point = hit;
        result.normal = normal;
        result.indexes[0] = corners[0];
        result.indexes[1] = corners[1];
        result.indexes[2] = corners[2];
    }
    return result;
}
