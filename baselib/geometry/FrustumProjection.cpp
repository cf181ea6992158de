// Projection bounds of boxes, windings and box-clipped frusta inside a
// frustum: the depth range and the normalised side coordinates that the
// renderer turns into scissor rectangles and depth bounds for lights and
// shadows. Edges whose end codes are known test only the planes whose cull
// bits differ, and extreme corners come from sign bits, because these run
// per light, per entity and per portal every frame.

#include <cmath>

#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/SignBits.h"
#include "baselib/geometry/ScratchArray.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Math.h"

// A corner ray that leaves the box through no face keeps this fraction of
// its corner vector.
static constexpr float UNCLIPPED_RAY_FRACTION = 131072.0f;
// Every cull bit: the code of a point beyond all four side planes.
static constexpr int FRUSTUM_CULL_ALL = FRUSTUM_CULL_LEFT | FRUSTUM_CULL_RIGHT | FRUSTUM_CULL_UP | FRUSTUM_CULL_DOWN;
// Winding projections keep the local points of this many corners on the stack.
static constexpr int PROJECTION_STACK_POINTS = 64;

// The frustum's four corner rays, by the pair of cull bits whose planes meet
// along them and the normalised side coordinates on them.
struct cornerRay_t {
    int cullBits;
    float y;
    float z;
};
static constexpr cornerRay_t CORNER_RAYS[4] = {
    {FRUSTUM_CULL_RIGHT | FRUSTUM_CULL_DOWN, -1.0f, -1.0f},
    {FRUSTUM_CULL_RIGHT | FRUSTUM_CULL_UP, -1.0f, 1.0f},
    {FRUSTUM_CULL_LEFT | FRUSTUM_CULL_DOWN, 1.0f, -1.0f},
    {FRUSTUM_CULL_LEFT | FRUSTUM_CULL_UP, 1.0f, 1.0f},
};

// The 12 box edges: vertical, bottom loop, top loop.
static constexpr int BOX_EDGES[12][2] = {
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
};

// The two loop-order corners on the side of each side plane.
static constexpr int CORNERS_ON_SIDE_PLANE[4][2] = {
    {0, 3},  // left: +y
    {1, 2},  // right: -y
    {0, 1},  // up: +z
    {2, 3},  // down: -z
};

// Exactly one side plane's bit: the object straddles only that plane, so no
// corner ray of the frustum can pass through it.
static bool IsSingleCullBit(int cull) {
    return cull == FRUSTUM_CULL_LEFT || cull == FRUSTUM_CULL_RIGHT || cull == FRUSTUM_CULL_UP ||
           cull == FRUSTUM_CULL_DOWN;
}

static bool PointInsideBox(const zkBox& box, const zkVec3& point) {
    const zkVec3 local = box.axis * (point - box.center);
    return std::fabs(local.x) <= box.extents.x && std::fabs(local.y) <= box.extents.y &&
           std::fabs(local.z) <= box.extents.z;
}

void zkFrustum::AddProjectedPoint(const zkVec3& v, zkBounds& projection) const {
    projection.AddPoint(zkVec3(v.x, farDist * v.y / (farLeft * v.x), farDist * v.z / (farUp * v.x)));
}

void zkFrustum::AddSidePlaneCrossing(int plane, const zkVec3& start, const zkVec3& end, float d1, float d2,
                                     zkBounds& projection) const {
    const zkVec3 q = start + (end - start) * (d1 / (d1 - d2));
    if (!(q.x > 0.0f)) {
        return;
    }
    switch (plane) {
        case FRUSTUM_PLANE_LEFT:
        case FRUSTUM_PLANE_RIGHT:
            if (std::fabs(q.z) <= invFarDist * farUp * q.x) {
                const float y = plane == FRUSTUM_PLANE_LEFT ? 1.0f : -1.0f;
                projection.AddPoint(zkVec3(q.x, y, farDist * q.z / (farUp * q.x)));
            }
            break;
        default:
            if (std::fabs(q.y) <= invFarDist * farLeft * q.x) {
                const float z = plane == FRUSTUM_PLANE_UP ? 1.0f : -1.0f;
                projection.AddPoint(zkVec3(q.x, farDist * q.y / (farLeft * q.x), z));
            }
            break;
    }
}

void zkFrustum::AddSegmentToProjection(const zkVec3& start, const zkVec3& end, int& startCull, int& endCull,
                                       zkBounds& projection) const {
    int cull1 = 0;
    int cull2 = 0;
    for (int k = 0; k < 4; k++) {
        const float d1 = SidePlaneValue(k, start);
        const float d2 = SidePlaneValue(k, end);
        cull1 |= IsNegative(d1) ? 1 << k : 0;
        cull2 |= IsNegative(d2) ? 1 << k : 0;
        if (CrossesPlane(d1, d2)) {
            AddSidePlaneCrossing(k, start, end, d1, d2, projection);
        }
    }
    if (cull1 == 0 && start.x > 0.0f) {
        AddProjectedPoint(start, projection);
    }
    if (cull2 == 0 && end.x > 0.0f) {
        AddProjectedPoint(end, projection);
    }
    // The depth range reaches the ends even where they lie outside the side
    // planes, but never behind the origin.
    if (projection.min.x > start.x) {
        projection.min.x = start.x > 0.0f ? start.x : 0.0f;
    }
    if (projection.min.x > end.x) {
        projection.min.x = end.x > 0.0f ? end.x : 0.0f;
    }
    startCull = cull1;
    endCull = cull2;
}

void zkFrustum::AddCulledSegmentToProjection(const zkVec3& start, const zkVec3& end, int startCull, int endCull,
                                             zkBounds& projection) const {
    const int differing = startCull ^ endCull;
    if (differing == 0) {
        return;
    }
    for (int k = 0; k < 4; k++) {
        if ((differing & (1 << k)) == 0) {
            continue;
        }
        const float d1 = SidePlaneValue(k, start);
        const float d2 = SidePlaneValue(k, end);
        if (CrossesPlane(d1, d2)) {
            AddSidePlaneCrossing(k, start, end, d1, d2, projection);
        }
    }
}

void zkFrustum::ClipRaysToBox(const zkBox& box, float fractions[4], int planes[4]) const {
    const zkVec3 o = box.axis * (origin - box.center);
    const zkMat3 a = axis * box.axis.Transpose();
    const zkVec3 r0 = a[0] * farDist;
    const zkVec3 r1 = a[1] * farLeft;
    const zkVec3 r2 = a[2] * farUp;
    const zkVec3 cornerVecs[4] = {r0 + r1 + r2, r0 - r1 + r2, r0 - r1 - r2, r0 + r1 - r2};
    // Rays are never cut between the origin and the near plane.
    const float minFraction = (nearDist + 1.0f) * invFarDist;
    const zkVec3 faces[2] = {-box.extents, box.extents};

    for (int i = 0; i < 4; i++) {
        const zkVec3& c = cornerVecs[i];
        float fraction = UNCLIPPED_RAY_FRACTION;
        int plane = BOXFACE_MIN_X;
        // The ray leaves through the face it moves towards on each axis; the
        // nearest of those exits wins.
        for (int axisIndex = 0; axisIndex < 3; axisIndex++) {
            if (c[axisIndex] == 0.0f) {
                continue;
            }
            const int k = IsNegative(c[axisIndex]) ? 0 : 1;
            const float scale = (faces[k][axisIndex] - o[axisIndex]) / c[axisIndex];
            if (axisIndex == 0 || scale < fraction) {
                fraction = scale;
                plane = (BOXFACE_MIN_X << (2 * axisIndex)) << k;
            }
        }
        fractions[i] = fraction < minFraction ? minFraction : fraction;
        planes[i] = plane;
    }
}

bool zkFrustum::ClipSegment(const zkVec3 localPoints[], const zkVec3 points[], int startIndex, int endIndex,
                            zkVec3& start, zkVec3& end, int& startPlane, int& endPlane) const {
    const zkVec3& s = localPoints[startIndex];
    const zkVec3& e = localPoints[endIndex];
    float scale1 = zkMath::INFINITY_VALUE;
    float scale2 = -zkMath::INFINITY_VALUE;
    startPlane = endPlane = -1;
    int startCull = 0;
    int endCull = 0;

    for (int k = 0; k < 4; k++) {
        const float d1 = SidePlaneValue(k, s);
        const float d2 = SidePlaneValue(k, e);
        startCull |= IsNegative(d1) ? 1 << k : 0;
        endCull |= IsNegative(d2) ? 1 << k : 0;
        if (!CrossesPlane(d1, d2)) {
            continue;
        }
        const float f = d1 / (d1 - d2);
        const zkVec3 q = s + (e - s) * f;
        if (IsNegative(q.x)) {
            continue;  // the plane's other half, behind the origin
        }
        const bool onFace = k < FRUSTUM_PLANE_UP ? std::fabs(q.z) <= q.x * invFarDist * farUp
                                                 : std::fabs(q.y) <= q.x * invFarDist * farLeft;
        if (!onFace) {
            continue;
        }
        if (f < scale1) {
            scale1 = f;
            startPlane = k;
        }
        if (f > scale2) {
            scale2 = f;
            endPlane = k;
        }
    }

    if (startCull == 0 && endCull == 0) {
        start = points[startIndex];
        end = points[endIndex];
        startPlane = endPlane = -1;
        return true;
    }
    if (scale2 < scale1) {
        return false;
    }
    const zkVec3 delta = points[endIndex] - points[startIndex];
    if (startCull != 0) {
        start = points[startIndex] + delta * scale1;
    } else {
        start = points[startIndex];
        startPlane = -1;
    }
    if (endCull != 0) {
        end = points[startIndex] + delta * scale2;
    } else {
        end = points[endIndex];
        endPlane = -1;
    }
    return true;
}

bool zkFrustum::ProjectBox(const zkBox& box, zkBounds& projection) const {
    if (PointInsideBox(box, origin)) {
        // Seen from inside, the box covers every direction.
        const float extent = BoxDepthExtent(box, axis[0]);
        const float center = box.center * axis[0];
        const float base = origin * axis[0];
        projection.min.Set(center - extent - base, -1.0f, -1.0f);
        projection.max.Set(center + extent - base, 1.0f, 1.0f);
        return true;
    }

    projection.Clear();
    zkVec3 points[8];
    BoxCornerPoints(ToLocal(box.center), box.extents, box.axis * axis.Transpose(), points);

    int culls[8];
    for (int i = 0; i < 4; i++) {
        AddSegmentToProjection(points[i], points[i + 4], culls[i], culls[i + 4], projection);
    }
    int cullAnd = FRUSTUM_CULL_ALL;
    int cullOr = 0;
    for (int i = 0; i < 8; i++) {
        cullAnd &= culls[i];
        cullOr |= culls[i];
    }
    if (cullAnd != 0) {
        return false;
    }
    if (cullOr != 0) {
        for (int i = 0; i < 4; i++) {
            const int next = (i + 1) & 3;
            AddCulledSegmentToProjection(points[i], points[next], culls[i], culls[next], projection);
            AddCulledSegmentToProjection(points[4 + i], points[4 + next], culls[4 + i], culls[4 + next], projection);
        }
    }
    if (IsSingleCullBit(cullOr)) {
        return true;
    }

    // Corner rays that may pass through the box add where they enter and leave it.
    const zkVec3 rayStart = box.axis * (origin - box.center);
    const zkBounds boxBounds(-box.extents, box.extents);
    for (const cornerRay_t& ray : CORNER_RAYS) {
        if ((cullOr & ray.cullBits) != ray.cullBits) {
            continue;
        }
        float scale1, scale2;
        boxBounds.LineScales(rayStart, box.axis * CornerVector(ray.y, ray.z), scale1, scale2);
        if (scale1 <= scale2 && !IsNegative(scale1)) {
            projection.AddPoint(zkVec3(scale1 * farDist, ray.y, ray.z));
            projection.AddPoint(zkVec3(scale2 * farDist, ray.y, ray.z));
        }
    }
    return true;
}

bool zkFrustum::ProjectWinding(const zkWinding& winding, zkBounds& projection) const {
    const int n = winding.numPoints;
    projection.Clear();
    zkScratchArray<zkVec3, PROJECTION_STACK_POINTS> points(n);
    zkScratchArray<int, PROJECTION_STACK_POINTS> culls(n);
    for (int i = 0; i < n; i++) {
        points[i] = ToLocal(winding.p[i].ToVec3());
    }

    // Every other edge gives the codes of both its ends, so the remaining
    // edges need test only the planes whose bits differ.
    int cullAnd = FRUSTUM_CULL_ALL;
    int cullOr = 0;
    for (int i = 0; i < n; i += 2) {
        const int next = (i + 1) % n;
        AddSegmentToProjection(points[i], points[next], culls[i], culls[next], projection);
        cullAnd &= culls[i] & culls[next];
        cullOr |= culls[i] | culls[next];
    }
    if (cullAnd != 0) {
        return false;
    }
    if (cullOr == 0) {
        return true;
    }
    for (int i = 1; i < n; i += 2) {
        const int next = (i + 1) % n;
        AddCulledSegmentToProjection(points[i], points[next], culls[i], culls[next], projection);
    }
    if (IsSingleCullBit(cullOr)) {
        return true;
    }

    zkPlane plane;
    winding.GetPlane(plane);
    for (const cornerRay_t& ray : CORNER_RAYS) {
        if ((cullOr & ray.cullBits) != ray.cullBits) {
            continue;
        }
        float scale;
        if (winding.RayIntersection(plane, origin, CornerVector(ray.y, ray.z), scale, false)) {
            projection.AddPoint(zkVec3(scale * farDist, ray.y, ray.z));
        }
    }
    return true;
}

int zkFrustum::AddClippedBoxEdges(const zkFrustum& frustum, const zkBox& clipBox, int usedPlanes,
                                  const zkVec3 clippedCorners[8], const int clippedCulls[8],
                                  zkBounds& projection) const {
    // Box corners in the clipped frustum's space, coded against its side
    // planes; corners off the faces the frustum's rays leave through, or
    // behind its origin, get every bit so that edges between them are skipped.
    zkVec3 frustumSpace[8];
    BoxCornerPoints(frustum.ToLocal(clipBox.center), clipBox.extents, clipBox.axis * frustum.axis.Transpose(),
                    frustumSpace);
    int frustumCulls[8];
    for (int i = 0; i < 8; i++) {
        const zkVec3& v = frustumSpace[i];
        if ((boxCornerFaces[i] & usedPlanes) == 0 || !(v.x > 0.0f)) {
            frustumCulls[i] = FRUSTUM_CULL_ALL;
            continue;
        }
        int cull = 0;
        if (std::fabs(v.y) > v.x * frustum.farLeft * frustum.invFarDist) {
            cull |= IsNegative(v.y) ? FRUSTUM_CULL_RIGHT : FRUSTUM_CULL_LEFT;
        }
        if (std::fabs(v.z) > v.x * frustum.farUp * frustum.invFarDist) {
            cull |= IsNegative(v.z) ? FRUSTUM_CULL_DOWN : FRUSTUM_CULL_UP;
        }
        frustumCulls[i] = cull;
    }

    zkVec3 projectionSpace[8];
    BoxCornerPoints(ToLocal(clipBox.center), clipBox.extents, clipBox.axis * axis.Transpose(), projectionSpace);

    // Where a box edge is cut by a side plane of the clipped frustum, the
    // frustum's far corners on that plane close the outline.
    auto addFarCornerSegments = [&](int plane, const zkVec3& point, int pointCull) {
        for (int corner : CORNERS_ON_SIDE_PLANE[plane]) {
            AddCulledSegmentToProjection(clippedCorners[4 + corner], point, clippedCulls[4 + corner], pointCull,
                                         projection);
        }
    };

    int cullOr = 0;
    for (const auto& edge : BOX_EDGES) {
        if ((frustumCulls[edge[0]] & frustumCulls[edge[1]]) != 0) {
            continue;
        }
        zkVec3 start, end;
        int startPlane, endPlane;
        if (!frustum.ClipSegment(frustumSpace, projectionSpace, edge[0], edge[1], start, end, startPlane, endPlane)) {
            continue;
        }
        int startCull, endCull;
        AddSegmentToProjection(start, end, startCull, endCull, projection);
        cullOr |= startCull | endCull;
        if (startPlane >= 0) {
            addFarCornerSegments(startPlane, start, startCull);
        }
        if (endPlane >= 0) {
            addFarCornerSegments(endPlane, end, endCull);
        }
    }
    return cullOr;
}

bool zkFrustum::ProjectClippedFrustum(const zkFrustum& frustum, const zkBox& clipBox, zkBounds& projection) const {
    if (frustum.PointInside(origin)) {
        // Seen from inside the clipped frustum, it covers every direction;
        // its depth range is where the box and the frustum overlap.
        const float extent = BoxDepthExtent(clipBox, axis[0]);
        const float boxCenter = clipBox.center * axis[0];
        const float boxNear = boxCenter - extent;
        const float boxFar = boxCenter + extent;
        zkVec3 points[8];
        zkVec3 cornerVecs[4];
        frustum.IndexedCornerPoints(points, cornerVecs);
        int lowest, highest;
        ExtremeCornerIndices(axis[0], frustum.axis, cornerVecs, lowest, highest);
        const float frustumNear = axis[0] * points[lowest];
        const float frustumFar = axis[0] * points[highest];
        const float base = origin * axis[0];
        projection.min.Set((boxNear > frustumNear ? boxNear : frustumNear) - base, -1.0f, -1.0f);
        projection.max.Set((boxFar < frustumFar ? boxFar : frustumFar) - base, 1.0f, 1.0f);
        return true;
    }

    projection.Clear();
    float fractions[4];
    int planes[4];
    frustum.ClipRaysToBox(clipBox, fractions, planes);
    const int usedPlanes = planes[0] | planes[1] | planes[2] | planes[3];

    const zkFrustum local = frustum.InFrame(origin, axis);
    zkVec3 clipped[8];
    local.ClippedCornerPoints(fractions, clipped);
    int culls[8];
    for (int i = 0; i < 4; i++) {
        AddSegmentToProjection(clipped[i], clipped[i + 4], culls[i], culls[i + 4], projection);
    }
    const int nearAnd = culls[0] & culls[1] & culls[2] & culls[3];
    const int farAnd = culls[4] & culls[5] & culls[6] & culls[7];
    int cullOr = 0;
    for (int i = 0; i < 8; i++) {
        cullOr |= culls[i];
    }

    if (cullOr != 0) {
        if (nearAnd == 0 && local.nearDist > 0.0f) {
            for (int i = 0; i < 4; i++) {
                const int next = (i + 1) & 3;
                AddCulledSegmentToProjection(clipped[i], clipped[next], culls[i], culls[next], projection);
            }
        }
        if (farAnd == 0) {
            for (int i = 0; i < 4; i++) {
                const int next = 4 + ((i + 1) & 3);
                AddCulledSegmentToProjection(clipped[4 + i], clipped[next], culls[4 + i], culls[next], projection);
            }
        }
    }

    // When all four rays leave through one face, that face is the far cap
    // and the box adds nothing beyond the clipped corners.
    const bool sameExitFace = planes[0] == planes[1] && planes[1] == planes[2] && planes[2] == planes[3];
    if ((farAnd == 0 || (farAnd & nearAnd) != 0) && !sameExitFace) {
        cullOr |= AddClippedBoxEdges(frustum, clipBox, usedPlanes, clipped, culls, projection);
    }
    if (IsSingleCullBit(cullOr)) {
        return true;
    }

    // This frustum's corner rays through the part of the frustum inside the box.
    const zkVec3 startInFrustum = frustum.ToLocal(origin);
    const zkVec3 startInBox = clipBox.axis * (origin - clipBox.center);
    const zkBounds boxBounds(-clipBox.extents, clipBox.extents);
    for (const cornerRay_t& ray : CORNER_RAYS) {
        if ((cullOr & ray.cullBits) != ray.cullBits) {
            continue;
        }
        const zkVec3 cornerVec = CornerVector(ray.y, ray.z);
        float scale1, scale2;
        frustum.LocalLineScales(startInFrustum, frustum.axis * cornerVec, scale1, scale2);
        if (!(scale1 <= scale2) || IsNegative(scale1)) {
            continue;
        }
        float boxScale1, boxScale2;
        boxBounds.LineScales(startInBox, clipBox.axis * cornerVec, boxScale1, boxScale2);
        if (boxScale2 >= boxScale1 && boxScale2 > scale1 && scale2 > boxScale1) {
            projection.AddPoint(zkVec3(scale1 * farDist, ray.y, ray.z));
            projection.AddPoint(zkVec3(scale2 * farDist, ray.y, ray.z));
        }
    }
    return true;
}
