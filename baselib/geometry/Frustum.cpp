// Frustum shape, construction and the tests against points, planes,
// segments and other frusta. The projection bounds are in FrustumProjection.cpp.

#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/SignBits.h"

#include <cmath>
#include <utility>

#include "baselib/math/Math.h"

// A box corner must lie deeper than this along the projection direction for
// FromBoxProjection to build a frustum around the box.
static constexpr float MIN_PROJECTED_CORNER_DEPTH = 1.0f;
// The far distance given to a frustum whose volume lies wholly before its
// near plane: this much beyond the near plane.
static constexpr float MIN_FAR_BEYOND_NEAR = 1.0f;

// Loop order: signs of y and z of corners 0-3 (and 4-7).
static constexpr float LOOP_SIGN_Y[4] = {1.0f, -1.0f, -1.0f, 1.0f};
static constexpr float LOOP_SIGN_Z[4] = {1.0f, 1.0f, -1.0f, -1.0f};

zkVec3 zkFrustum::ToLocal(const zkVec3& point) const {
    return axis * (point - origin);
}

zkVec3 zkFrustum::CornerVector(float signY, float signZ) const {
    return axis[0] * farDist + axis[1] * (signY * farLeft) + axis[2] * (signZ * farUp);
}

// The change of frame is rigid, so only origin and axis change and all distances stay valid. Each
// row of the new axis holds the dot products of one old row with the rows of frameAxis, which is
// why the transpose stands on the right.
zkFrustum zkFrustum::InFrame(const zkVec3& frameOrigin, const zkMat3& frameAxis) const {
    zkFrustum local = *this;
    local.origin = frameAxis * (origin - frameOrigin);
    local.axis = axis * frameAxis.Transpose();
    return local;
}

void zkFrustum::ToPoints(zkVec3 points[8]) const {
    // The cross-section grows linearly from the apex, so the far half sizes shrink by nearDist /
    // farDist: with near 2, far 10 and farLeft 5 the near half width is 5 * 0.2 = 1. With nearDist
    // 0 the four near corners all fall on origin.
    const float nearScale = nearDist * invFarDist;
    const zkVec3 nearCenter = origin + axis[0] * nearDist;
    for (int i = 0; i < 4; i++) {
        const zkVec3 side = axis[1] * (LOOP_SIGN_Y[i] * farLeft) + axis[2] * (LOOP_SIGN_Z[i] * farUp);
        points[i] = nearCenter + side * nearScale;
        points[i + 4] = origin + CornerVector(LOOP_SIGN_Y[i], LOOP_SIGN_Z[i]);
    }
}

void zkFrustum::IndexedCornerPoints(zkVec3 points[8], zkVec3 cornerVecs[4]) const {
    const float nearScale = nearDist * invFarDist;
    const zkVec3 nearCenter = origin + axis[0] * nearDist;
    for (int i = 0; i < 4; i++) {
        // Bit 1 of the index selects +y and bit 0 selects +z. ExtremeCornerIndices and
        // LocalFrustumOutside build their indices from the same bits, so this order cannot change
        // alone.
        const float signY = (i & 2) != 0 ? 1.0f : -1.0f;
        const float signZ = (i & 1) != 0 ? 1.0f : -1.0f;
        const zkVec3 side = axis[1] * (signY * farLeft) + axis[2] * (signZ * farUp);
        cornerVecs[i] = CornerVector(signY, signZ);
        points[i] = nearCenter + side * nearScale;
        points[i + 4] = origin + cornerVecs[i];
    }
}

void zkFrustum::ClippedCornerPoints(const float fractions[4], zkVec3 points[8]) const {
    const float nearScale = nearDist * invFarDist;
    const zkVec3 nearCenter = origin + axis[0] * nearDist;
    for (int i = 0; i < 4; i++) {
        const zkVec3 side = axis[1] * (LOOP_SIGN_Y[i] * farLeft) + axis[2] * (LOOP_SIGN_Z[i] * farUp);
        points[i] = nearCenter + side * nearScale;
        // The fraction scales the whole corner vector, so the corner slides along its own ray to
        // depth fractions[i] * farDist. The four far corners need not stay in one plane.
        points[i + 4] = origin + CornerVector(LOOP_SIGN_Y[i], LOOP_SIGN_Z[i]) * fractions[i];
    }
}

void zkFrustum::ExtremeCornerIndices(const zkVec3& dir, const zkMat3& frustumAxis, const zkVec3 cornerVecs[4],
                                     int& lowest, int& highest) {
    // Where dir falls along a side axis, the positive side is the lower one, so its bit is set.
    // The far corner is then taken if moving outwards along that corner vector goes lower still.
    // When that product is zero, near and far corner are equally low and either will do.
    lowest = (IsNegative(dir * frustumAxis[1]) ? 2 : 0) + (IsNegative(dir * frustumAxis[2]) ? 1 : 0);
    if (IsNegative(dir * cornerVecs[lowest])) {
        lowest += 4;
    }
    // The highest corner has the opposite side signs, but near or far is decided afresh: lowest 6
    // gives (6 & 3) ^ 3 = 1, and 4 is added only if its corner vector rises along dir.
    highest = (lowest & 3) ^ 3;
    if (IsNegative(-(dir * cornerVecs[highest]))) {
        highest += 4;
    }
}

float zkFrustum::BoxDepthExtent(const zkBox& box, const zkVec3& dir) {
    return std::fabs((dir * box.axis[0]) * box.extents.x) + std::fabs((dir * box.axis[1]) * box.extents.y) +
           std::fabs((dir * box.axis[2]) * box.extents.z);
}

// Works in two passes: the first aims at the box centre, the second at the middle of the angles
// the box covers as seen in the first. The distances are cleared up front so that every early
// return leaves them at 0, even after axis has been overwritten.
bool zkFrustum::FromBoxProjection(const zkBox& box, const zkVec3& projectionOrigin, float projectionFarDist) {
    nearDist = farDist = invFarDist = 0.0f;

    zkVec3 dir = box.center - projectionOrigin;
    if (dir.LengthSqr() == 0.0f || dir.Normalize() == 0.0f) {
        return false;
    }

    // The frame's side axis comes from the largest box axis most
    // perpendicular to the view direction; ties keep the lower index.
    const zkVec3& ext = box.extents;
    // Compares squared extent divided by the alignment with dir, multiplied out so that an axis
    // exactly perpendicular to dir causes no division by zero. With extents x = 1, y = 2 and both
    // alignments 0.5, 4 * 0.5 > 1 * 0.5 picks axis 1.
    int best = 0;
    if (ext.y * ext.y * std::fabs(dir * box.axis[0]) > ext.x * ext.x * std::fabs(dir * box.axis[1])) {
        best = 1;
    }
    if (ext.z * ext.z * std::fabs(dir * box.axis[best]) > ext[best] * ext[best] * std::fabs(dir * box.axis[2])) {
        best = 2;
    }

    zkVec3 points[8];
    int minY = 0, maxY = 0, minZ = 0, maxZ = 0, minX = 0;
    // The second pass re-centres the direction on the box's angular extent.
    for (int pass = 0; pass < 2; pass++) {
        axis[0] = dir;
        // Removing the part along dir leaves a vector perpendicular to it; after normalising, the
        // cross product completes an orthonormal frame.
        axis[1] = box.axis[best] - dir * (dir * box.axis[best]);
        axis[1].Normalize();
        axis[2] = axis[0].Cross(axis[1]);

        BoxCornerPoints(axis * (box.center - projectionOrigin), box.extents, box.axis * axis.Transpose(), points);
        // Checked in both passes, since turning the direction changes the depths. The cross
        // multiplications below would reverse their order for a negative x.
        for (int i = 0; i < 8; i++) {
            if (points[i].x <= MIN_PROJECTED_CORNER_DEPTH) {
                return false;
            }
        }

        // Extreme slopes y/x and z/x, compared by cross multiplication (every
        // x is positive); the first corner found wins ties.
        minY = maxY = minZ = maxZ = minX = 0;
        for (int i = 1; i < 8; i++) {
            const zkVec3& c = points[i];
            if (c.y * points[minY].x < points[minY].y * c.x) {
                minY = i;
            } else if (c.y * points[maxY].x > points[maxY].y * c.x) {
                maxY = i;
            }
            if (c.z * points[minZ].x < points[minZ].z * c.x) {
                minZ = i;
            } else if (c.z * points[maxZ].x > points[maxZ].z * c.x) {
                maxZ = i;
            }
            if (c.x < points[minX].x) {
                minX = i;
            }
        }

        if (pass == 1) {
            break;
        }
        // Averages angles, not slopes: extremes at 0 and 45 degrees give tan(22.5), about 0.414,
        // where the mean slope would be 0.5. Adding the side axes scaled by these tangents to dir
        // gives the direction through that middle.
        const float tanY = std::tan((std::atan2(points[maxY].y, points[maxY].x) +
                                     std::atan2(points[minY].y, points[minY].x)) * 0.5f);
        const float tanZ = std::tan((std::atan2(points[maxZ].z, points[maxZ].x) +
                                     std::atan2(points[minZ].z, points[minZ].x)) * 0.5f);
        zkVec3 centred = dir + axis[1] * tanY + axis[2] * tanZ;
        if (centred.Normalize() == 0.0f) {
            break;  // the first pass's frame stands
        }
        dir = centred;
    }

    origin = projectionOrigin;
    nearDist = points[minX].x;
    farDist = projectionFarDist;
    invFarDist = 1.0f / farDist;
    // The frustum is symmetric about axis[0], so the steeper side sets both. Slopes of -0.2 and
    // 0.3 with a far distance of 100 give farLeft = 30.
    const float slopeY = std::fmax(std::fabs(points[minY].y / points[minY].x), std::fabs(points[maxY].y / points[maxY].x));
    const float slopeZ = std::fmax(std::fabs(points[minZ].z / points[minZ].x), std::fabs(points[maxZ].z / points[maxZ].x));
    farLeft = farDist * slopeY;
    farUp = farDist * slopeZ;
    return true;
}

bool zkFrustum::FitFar(float deepest) {
    bool fitted = true;
    float newFar = deepest;
    if (nearDist >= deepest) {
        newFar = nearDist + MIN_FAR_BEYOND_NEAR;
        fitted = false;
    }
    // Must be computed before farDist is overwritten. From farDist 100 and farLeft 50, a deepest
    // of 40 gives scale 0.4 and farLeft 20, keeping the slope at 0.5. With nearDist 5 and deepest
    // 3 the far plane goes to 6 and the result is false.
    const float scale = newFar / farDist;
    farLeft *= scale;
    farUp *= scale;
    farDist = newFar;
    invFarDist = 1.0f / newFar;
    return fitted;
}

bool zkFrustum::FitFarToBounds(const zkBounds& bounds) {
    const zkVec3 center = (bounds.min + bounds.max) * 0.5f;
    const zkVec3 half = (bounds.max - bounds.min) * 0.5f;
    const zkVec3& dir = axis[0];
    // The largest depth over the eight corners: the centre's depth plus each half size projected
    // on dir with its sign dropped, measured from the apex.
    const float deepest = center * dir + std::fabs(half.x * dir.x) + std::fabs(half.y * dir.y) +
                          std::fabs(half.z * dir.z) - origin * dir;
    return FitFar(deepest);
}

bool zkFrustum::FitFarToBox(const zkBox& box) {
    const float deepest = box.center * axis[0] + BoxDepthExtent(box, axis[0]) - origin * axis[0];
    return FitFar(deepest);
}

bool zkFrustum::PointInside(const zkVec3& point) const {
    const zkVec3 local = ToLocal(point);
    if (local.x < nearDist || local.x > farDist) {
        return false;
    }
    // The allowed half sizes at this depth are the far ones times x / farDist. All comparisons let
    // points on a face count as inside; with nearDist 0 and x = 0 only the apex itself passes.
    const float scale = local.x * invFarDist;
    if (std::fabs(local.y) > scale * farLeft) {
        return false;
    }
    return std::fabs(local.z) <= scale * farUp;
}

int zkFrustum::PlaneSide(const zkPlane& plane, float epsilon) const {
    zkVec3 points[8];
    zkVec3 cornerVecs[4];
    IndexedCornerPoints(points, cornerVecs);
    int lowest, highest;
    // The two extreme corners decide for all eight. A frustum reaching from distance -1 to 0.05
    // with epsilon 0.1 is BACK, because its highest corner is still below epsilon.
    ExtremeCornerIndices(plane.Normal(), axis, cornerVecs, lowest, highest);
    if (plane.Distance(points[lowest]) > epsilon) {
        return PLANESIDE_FRONT;
    }
    if (epsilon > plane.Distance(points[highest])) {
        return PLANESIDE_BACK;
    }
    return PLANESIDE_CROSS;
}

// Positive inside the plane. The value is a distance times an unnormalised length, so only its
// sign and ratios between values of the same plane mean anything. With farDist 10 and farLeft 5,
// the left plane gives 5 * 4 - 10 * 1 = 10 at (4, 1, 0) and -10 at (4, 3, 0).
float zkFrustum::SidePlaneValue(int plane, const zkVec3& v) const {
    switch (plane) {
        case FRUSTUM_PLANE_LEFT:
            return farLeft * v.x - farDist * v.y;
        case FRUSTUM_PLANE_RIGHT:
            return farLeft * v.x + farDist * v.y;
        case FRUSTUM_PLANE_UP:
            return farUp * v.x - farDist * v.z;
        default:
            return farUp * v.x + farDist * v.z;
    }
}

bool zkFrustum::LocalSegmentTouches(const zkVec3& start, const zkVec3& end) const {
    if (nearDist > 0.0f) {
        const float d1 = nearDist - start.x;
        const float d2 = nearDist - end.x;
        if (CrossesPlane(d1, d2)) {
            // The plane value is linear along the segment, so d1 / (d1 - d2) is the crossing
            // parameter: start x 2, end x 6 and nearDist 3 give 1 / (1 + 3) = 0.25, hence q.x = 3.
            const zkVec3 q = start + (end - start) * (d1 / (d1 - d2));
            if (std::fabs(q.y) <= nearDist * farLeft * invFarDist && std::fabs(q.z) <= nearDist * farUp * invFarDist) {
                return true;
            }
        }
    }

    const float d1 = start.x - farDist;
    const float d2 = end.x - farDist;
    if (CrossesPlane(d1, d2)) {
        const zkVec3 q = start + (end - start) * (d1 / (d1 - d2));
        if (std::fabs(q.y) <= farLeft && std::fabs(q.z) <= farUp) {
            return true;
        }
    }

    float startValues[4];
    for (int k = 0; k < 4; k++) {
        const float s1 = SidePlaneValue(k, start);
        const float s2 = SidePlaneValue(k, end);
        startValues[k] = s1;
        if (!CrossesPlane(s1, s2)) {
            continue;
        }
        const zkVec3 q = start + (end - start) * (s1 / (s1 - s2));
        // The side planes extend beyond the caps and also behind the apex, where they form a
        // mirrored pyramid; the depth range discards both.
        if (q.x < nearDist || q.x > farDist) {
            continue;
        }
        const bool onFace = k < FRUSTUM_PLANE_UP ? std::fabs(q.z) <= q.x * invFarDist * farUp
                                                 : std::fabs(q.y) <= q.x * invFarDist * farLeft;
        if (onFace) {
            return true;
        }
    }

    // No face crossed: the segment touches exactly when it lies inside.
    if (nearDist > 0.0f && !(start.x > nearDist)) {
        return false;
    }
    if (!(start.x < farDist)) {
        return false;
    }
    for (int k = 0; k < 4; k++) {
        if (!(startValues[k] > 0.0f)) {
            return false;
        }
    }
    return true;
}

void zkFrustum::LocalLineScales(const zkVec3& start, const zkVec3& dir, float& scale1, float& scale2) const {
    scale1 = zkMath::INFINITY_VALUE;
    scale2 = -zkMath::INFINITY_VALUE;
    // A second sample of each linear plane value, not an end of the line: crossings with f below 0
    // or above 1 are accepted too.
    const zkVec3 end = start + dir;

    auto accept = [&](float f) {
        if (f < scale1) {
            scale1 = f;
        }
        // A separate test, not an else, because the first accepted crossing must set both limits.
        // For start (-5, 0, 0), dir (1, 0, 0), nearDist 2 and farDist 10 the caps give 7 and 15.
        if (f > scale2) {
            scale2 = f;
        }
    };

    if (nearDist > 0.0f) {
        const float a = nearDist - start.x;
        const float b = nearDist - end.x;
        if (a != b) {
            const float f = a / (a - b);
            const zkVec3 q = start + dir * f;
            if (std::fabs(q.y) <= nearDist * farLeft * invFarDist && std::fabs(q.z) <= nearDist * farUp * invFarDist) {
                accept(f);
            }
        }
    }

    const float a = start.x - farDist;
    const float b = end.x - farDist;
    if (a != b) {
        const float f = a / (a - b);
        const zkVec3 q = start + dir * f;
        if (std::fabs(q.y) <= farLeft && std::fabs(q.z) <= farUp) {
            accept(f);
        }
    }

    for (int k = 0; k < 4; k++) {
        const float s1 = SidePlaneValue(k, start);
        const float s2 = SidePlaneValue(k, end);
        if (s1 == s2) {
            continue;
        }
        const float f = s1 / (s1 - s2);
        const zkVec3 q = start + dir * f;
        if (q.x < nearDist || q.x > farDist) {
            continue;
        }
        const bool onFace = k < FRUSTUM_PLANE_UP ? std::fabs(q.z) <= q.x * invFarDist * farUp
                                                 : std::fabs(q.y) <= q.x * invFarDist * farLeft;
        if (onFace) {
            accept(f);
        }
    }
}

// For each plane of this frustum, finds the corner of `local` reaching furthest inwards; if even
// that one is beyond the plane, all eight are. A false result does not prove contact, since the
// frusta may still be separated by some other plane.
bool zkFrustum::LocalFrustumOutside(const zkFrustum& local, const zkVec3 indexPoints[8],
                                    const zkVec3 cornerVecs[4]) const {
    const zkVec3& axisY = local.axis[1];
    const zkVec3& axisZ = local.axis[2];
    // The corner of `local` lowest in a linear measure, from the measure's
    // slopes along local's side axes and along the chosen corner vector.
    auto lowestCorner = [&](float slopeY, float slopeZ, auto slopeAlong) {
        int index = (IsNegative(slopeY) ? 2 : 0) + (IsNegative(slopeZ) ? 1 : 0);
        if (IsNegative(slopeAlong(cornerVecs[index]))) {
            index += 4;
        }
        return indexPoints[index];
    };

    // Near plane: the corner with the largest x is still before it.
    zkVec3 p = lowestCorner(-axisY.x, -axisZ.x, [](const zkVec3& c) { return -c.x; });
    if (nearDist > p.x) {
        return true;
    }
    // Far plane: the corner with the smallest x is beyond it.
    p = lowestCorner(axisY.x, axisZ.x, [](const zkVec3& c) { return c.x; });
    if (farDist < p.x) {
        return true;
    }
    // Left plane.
    p = lowestCorner(farDist * axisY.y - farLeft * axisY.x, farDist * axisZ.y - farLeft * axisZ.x,
                     [this](const zkVec3& c) { return farDist * c.y - farLeft * c.x; });
    if (p.y > p.x * farLeft * invFarDist) {
        return true;
    }
    // Right plane.
    p = lowestCorner(-farDist * axisY.y - farLeft * axisY.x, -farDist * axisZ.y - farLeft * axisZ.x,
                     [this](const zkVec3& c) { return -farDist * c.y - farLeft * c.x; });
    if (p.y < -p.x * farLeft * invFarDist) {
        return true;
    }
    // Up plane.
    p = lowestCorner(farDist * axisY.z - farUp * axisY.x, farDist * axisZ.z - farUp * axisZ.x,
                     [this](const zkVec3& c) { return farDist * c.z - farUp * c.x; });
    if (p.z > p.x * farUp * invFarDist) {
        return true;
    }
    // Down plane.
    p = lowestCorner(-farDist * axisY.z - farUp * axisY.x, -farDist * axisZ.z - farUp * axisZ.x,
                     [this](const zkVec3& c) { return -farDist * c.z - farUp * c.x; });
    return p.z < -p.x * farUp * invFarDist;
}

bool zkFrustum::LocalFrustumEdgesTouch(const zkVec3 loopPoints[8], bool testNearCap) const {
    for (int i = 0; i < 4; i++) {
        if (LocalSegmentTouches(loopPoints[i], loopPoints[i + 4])) {
            return true;
        }
    }
    // Without a near plane the cap shrinks to the apex, which the side edges already include.
    if (testNearCap) {
        for (int i = 0; i < 4; i++) {
            if (LocalSegmentTouches(loopPoints[i], loopPoints[(i + 1) & 3])) {
                return true;
            }
        }
    }
    for (int i = 0; i < 4; i++) {
        if (LocalSegmentTouches(loopPoints[4 + i], loopPoints[4 + ((i + 1) & 3)])) {
            return true;
        }
    }
    return false;
}

// Index order to loop order: (-,-), (-,+), (+,-), (+,+) becomes a loop by
// swapping the last two corners of each plane.
static void IndexToLoopOrder(zkVec3 points[8]) {
    // After the swaps the order is (-,-), (-,+), (+,+), (+,-). It starts at another corner than
    // the loop order of ToPoints, which is enough for the edge tests, as they rely only on
    // neighbours being adjacent and on corner i + 4 lying on the same ray.
    std::swap(points[2], points[3]);
    std::swap(points[6], points[7]);
}

// Tries the cheap plane rejections in both frames first and then the edges of each frustum against
// the other. Two convex bodies that meet without one containing the other have an edge of one
// meeting a face of the other, and containment is caught because LocalSegmentTouches also accepts
// segments wholly inside.
bool zkFrustum::TouchesFrustum(const zkFrustum& other) const {
    const zkFrustum otherLocal = other.InFrame(origin, axis);
    zkVec3 otherPoints[8];
    zkVec3 otherVecs[4];
    otherLocal.IndexedCornerPoints(otherPoints, otherVecs);
    if (LocalFrustumOutside(otherLocal, otherPoints, otherVecs)) {
        return false;
    }

    const zkFrustum thisLocal = InFrame(other.origin, other.axis);
    zkVec3 thisPoints[8];
    zkVec3 thisVecs[4];
    thisLocal.IndexedCornerPoints(thisPoints, thisVecs);
    if (other.LocalFrustumOutside(thisLocal, thisPoints, thisVecs)) {
        return false;
    }

    // Only after both rejection tests, which need the points in index order.
    IndexToLoopOrder(otherPoints);
    IndexToLoopOrder(thisPoints);
    if (LocalFrustumEdgesTouch(otherPoints, otherLocal.nearDist > 0.0f)) {
        return true;
    }
    // The reverse direction is needed when this frustum is inside the other, or pierces one of its
    // faces without touching any of its edges.
    return other.LocalFrustumEdgesTouch(thisPoints, thisLocal.nearDist > 0.0f);
}
