// Bounds of transformed boxes and of the paths that translations and
// rotations sweep, and the line, ray and plane tests on bounds.

#include <cmath>

#include "baselib/geometry/ArcSpan.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Box.h"
#include "baselib/math/Math.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Rotation.h"

namespace {

// From this angle (degrees) on, a sweep takes the whole circle.

zkVec3 Transform(const zkVec3& p, const zkVec3& origin, const zkMat3& axis) {
    // The point is a row vector, so its components weight the rows of axis; it is turned first and
    // moved afterwards.
    return p * axis + origin;
}

// The corner of the bounds on the given box faces, each coordinate taken
// from min or max as it is: rebuilding the corners from the centre and the
// half sizes rounds them inwards or outwards by a float step.
zkVec3 CornerOf(const zkBounds& bounds, int faces) {
    // For example, faces 0x16 takes max.x, min.y and min.z.
    return zkVec3((faces & BOXFACE_MAX_X) != 0 ? bounds.max.x : bounds.min.x,
                  (faces & BOXFACE_MAX_Y) != 0 ? bounds.max.y : bounds.min.y,
                  (faces & BOXFACE_MAX_Z) != 0 ? bounds.max.z : bounds.min.z);
}

// A cube about `center` with half size `halfSize`.
zkBounds Cube(const zkVec3& center, float halfSize) {
    const zkVec3 extent(halfSize, halfSize, halfSize);
    return zkBounds(center - extent, center + extent);
}

}  // namespace

// Turns the centre, then finds the half size on each world axis by summing what the three box axes
// contribute to it. The absolute values pick the farthest corner without visiting all eight: half
// sizes 2 and 1 turned 45 degrees in their plane give about 2.12 on both axes. Everything is read
// from `bounds` before min and max are written, so it may be this same object.
void zkBounds::FromTransformedBounds(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis) {
    const zkVec3 center = (bounds.min + bounds.max) * 0.5f;
    const zkVec3 extents = bounds.max - center;
    const zkVec3 rotatedCenter = Transform(center, origin, axis);
    zkVec3 rotatedExtents;
    for (int j = 0; j < 3; j++) {
        rotatedExtents[j] = std::fabs(extents.x * axis[0][j]) + std::fabs(extents.y * axis[1][j]) +
                            std::fabs(extents.z * axis[2][j]);
    }
    min = rotatedCenter - rotatedExtents;
    max = rotatedCenter + rotatedExtents;
}

void zkBounds::FromTranslatedBoundsSweep(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis,
                                         const zkVec3& translation) {
    // In a rotation matrix the rows have length 1, so three ones on the diagonal leave no room for
    // other terms: the axis is the identity. The shortcut also avoids the rounding of going
    // through centre and half sizes.
    if (axis[0][0] == 1.0f && axis[1][1] == 1.0f && axis[2][2] == 1.0f) {
        min = bounds.min + origin;
        max = bounds.max + origin;
    } else {
        FromTransformedBounds(bounds, origin, axis);
    }
    // Only the side facing the motion moves: a translation of (-3, 0, 5) lowers min.x by 3 and
    // raises max.z by 5.
    for (int i = 0; i < 3; i++) {
        if (translation[i] < 0.0f) {
            min[i] += translation[i];
        } else {
            max[i] += translation[i];
        }
    }
}

void zkBounds::FromPointTranslation(const zkVec3& point, const zkVec3& translation) {
    for (int i = 0; i < 3; i++) {
        if (translation[i] < 0.0f) {
            min[i] = point[i] + translation[i];
            max[i] = point[i];
        } else {
            min[i] = point[i];
            max[i] = point[i] + translation[i];
        }
    }
}

// Splits the point into a part along the rotation axis, which gives the circle's centre, and a
// radius vector r at right angles to it. That split relies on v having length 1. Each coordinate
// axis is then handled on its own by ArcAxisSpan.
void zkBounds::FromPointRotationArc(const zkVec3& point, const zkRotation& rotation) {
    const zkMat3& matrix = rotation.ToMat3();
    const zkVec3& origin = rotation.GetOrigin();
    const zkVec3& v = rotation.GetVec();
    const float along = v * (point - origin);
    const zkVec3 circleCenter = origin + v * along;
    const zkVec3 r = point - circleCenter;
    const float radiusSqr = r * r;
    const zkVec3 end = (point - origin) * matrix + origin;
    const zkVec3 s = end - circleCenter;
    // The cross product with v lies along the circle's tangent, so a component that changes sign
    // between start and end means that coordinate turned back on the way. Turning about z from
    // (1.41, 1.41) to (1.41, -1.41) flips x only, and x reaches the full radius 2.
    const zkVec3 startCross = r.Cross(v);
    const zkVec3 endCross = s.Cross(v);
    for (int i = 0; i < 3; i++) {
        const float axisSqr = v[i] * v[i];
        // How far the circle extends on this axis: the whole radius when v is perpendicular to it,
        // nothing when v is parallel. The test keeps a component rounded slightly above 1 from
        // giving the square root a negative number.
        const float h = axisSqr >= 1.0f ? 0.0f : std::sqrt((1.0f - axisSqr) * radiusSqr);
        ArcAxisSpan(point[i], end[i], circleCenter[i], startCross[i], endCross[i], h, min[i], max[i]);
    }
}

void zkBounds::FromPointRotation(const zkVec3& point, const zkRotation& rotation) {
    // From a half turn on, an arc can pass both extremes of an axis, which the signs at its two
    // ends can't show. The cube uses the distance to the rotation origin, which turning doesn't
    // change: a point 3 along the axis and 4 away from it gives 5.
    if (std::fabs(rotation.GetAngle()) < zkMath::HALF_TURN_DEGREES) {
        FromPointRotationArc(point, rotation);
        return;
    }
    *this = Cube(rotation.GetOrigin(), (point - rotation.GetOrigin()).Length());
}

// `bounds` must be a different object from this one, because Clear runs before the corners are
// read. Following the corners is enough: at every angle the turned box lies within the hull of its
// turned corners.
void zkBounds::FromRotatedBoundsSweep(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis,
                                      const zkRotation& rotation) {
    if (std::fabs(rotation.GetAngle()) < zkMath::HALF_TURN_DEGREES) {
        Clear();
        for (const int faces : boxCornerFaces) {
            zkBounds arc;
            arc.FromPointRotationArc(Transform(CornerOf(bounds, faces), origin, axis), rotation);
            AddSweepPoint(*this, arc.min);
            AddSweepPoint(*this, arc.max);
        }
        return;
    }
    // Every point of the shape lies within this distance of the rotation origin.
    const zkVec3 center = Transform((bounds.min + bounds.max) * 0.5f, origin, axis);
    // Half the diagonal is the same before and after turning, so the original bounds serve. A
    // centre 10 away with half sizes 1, 2 and 2 gives 10 + 3 = 13.
    const float reach = (center - rotation.GetOrigin()).Length() + ((bounds.max - bounds.min) * 0.5f).Length();
    *this = Cube(rotation.GetOrigin(), reach);
}

float zkBounds::GetRadius() const {
    float total = 0.0f;
    for (int i = 0; i < 3; i++) {
        // Each axis picks its own farther side: min (-3, 0, 0) and max (1, 4, 0) give 3, 4 and 0,
        // so the radius is 5.
        const float farthest = std::fmax(std::fabs(min[i]), std::fabs(max[i]));
        total += farthest * farthest;
    }
    return std::sqrt(total);
}

// Separating-axis test with the segment held as midpoint d, relative to the box centre, and half
// vector. The loop tries the three box axes, the rest the cross products of the segment with x, y
// and z. Equality counts as touching, and a segment of zero length reduces to a point-in-box test.
bool zkBounds::LineIntersection(const zkVec3& start, const zkVec3& end) const {
    const zkVec3 center = (min + max) * 0.5f;
    const zkVec3 extents = max - center;
    const zkVec3 half = (end - start) * 0.5f;
    const zkVec3 d = start + half - center;
    const zkVec3 absHalf(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    for (int i = 0; i < 3; i++) {
        if (std::fabs(d[i]) > extents[i] + absHalf[i]) {
            return false;
        }
    }
    if (std::fabs(d.z * half.y - half.z * d.y) > extents.z * absHalf.y + extents.y * absHalf.z) {
        return false;
    }
    if (std::fabs(half.z * d.x - half.x * d.z) > extents.z * absHalf.x + extents.x * absHalf.z) {
        return false;
    }
    return std::fabs(half.x * d.y - d.x * half.y) <= extents.y * absHalf.x + extents.x * absHalf.y;
}

bool zkBounds::RayIntersection(const zkVec3& start, const zkVec3& dir, float& scale) const {
    int entering = -1;
    bool inside = true;
    scale = 0.0f;
    for (int i = 0; i < 3; i++) {
        float face;
        if (start[i] < min[i]) {
            face = min[i];
        } else if (start[i] > max[i]) {
            face = max[i];
        } else {
            continue;
        }
        inside = false;
        // The ray can't reach this face. If another axis sets `scale`, the closing check still
        // rejects the hit, since this coordinate stays outside.
        if (dir[i] == 0.0f) {
            continue;
        }
        const float f = start[i] - face;
        // Compares the distance to this face with the distance covered at the current scale, so
        // the face needing the largest step wins. For bounds 0..2 on x and y, start (-4, -1) and
        // direction (2, 1), x gives 2; y needs only 1 and doesn't replace it.
        if (entering < 0 || std::fabs(f) > std::fabs(dir[i] * scale)) {
            scale = -f / dir[i];
            entering = i;
        }
    }
    // Either the start is inside, or it is outside only on axes along which the ray doesn't move.
    if (entering < 0) {
        scale = 0.0f;
        return inside;
    }
    // Only the other two axes are checked; the entering one lies on its face by construction, and
    // rounding could push it just outside.
    const int a = (entering + 1) % 3;
    const int b = (entering + 2) % 3;
    const float hitA = start[a] + dir[a] * scale;
    const float hitB = start[b] + dir[b] * scale;
    return hitA >= min[a] && hitA <= max[a] && hitB >= min[b] && hitB <= max[b];
}

int zkBounds::PlaneSide(const zkPlane& plane, float epsilon) const {
    const zkVec3 center = (min + max) * 0.5f;
    const zkVec3 extents = max - center;
    const float d1 = plane.Distance(center);
    const float d2 = std::fabs(extents.x * plane.a) + std::fabs(extents.y * plane.b) + std::fabs(extents.z * plane.c);
    // With d1 = 3 and d2 = 2 the nearest corner is 1 away: an epsilon of 0.5 gives the front side,
    // an epsilon of 1 gives PLANESIDE_CROSS.
    if (d1 - d2 > epsilon) {
        return PLANESIDE_FRONT;
    }
    if (d1 + d2 < -epsilon) {
        return PLANESIDE_BACK;
    }
    return PLANESIDE_CROSS;
}
