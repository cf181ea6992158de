/*
 * Intersects a line with the six faces of the bounds, and measures how far the bounds lie from a
 * plane by projecting their half sizes onto its normal. Both work from min and max alone and leave
 * the bounds unchanged.
 */
#include "baselib/geometry/Bounds.h"

#include <cmath>

#include "baselib/math/Plane.h"

constexpr zkBounds boundsZero(zkVec3(0.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 0.0f));

void zkBounds::LineScales(const zkVec3& start, const zkVec3& dir, float& scale1, float& scale2) const {
    scale1 = zkMath::INFINITY_VALUE;
    scale2 = -zkMath::INFINITY_VALUE;
    const zkVec3 end = start + dir;
    const zkVec3* faces[2] = {&min, &max};

    // Faces in the order min x, min y, min z, max x, max y, max z.
    for (int side = 0; side < 2; side++) {
        for (int axis = 0; axis < 3; axis++) {
            const float faceCoord = (*faces[side])[axis];
            const float d1 = start[axis] - faceCoord;
            const float d2 = end[axis] - faceCoord;
            // This also keeps the division below from dividing by zero.
            if (d1 == d2) {
                continue;  // parallel to the face
            }
            // The distance to the face changes linearly along the line: start 4, end -2 and a face
            // at 1 give 3 and -3, so f is 0.5.
            const float f = d1 / (d1 - d2);
            const int axis1 = (axis + 1) % 3;
            const int axis2 = (axis + 2) % 3;
            const float c1 = start[axis1] + f * dir[axis1];
            const float c2 = start[axis2] + f * dir[axis2];
            if (c1 < min[axis1] || c1 > max[axis1] || c2 < min[axis2] || c2 > max[axis2]) {
                continue;  // crosses the face's plane outside the face
            }
            if (f < scale1) {
                scale1 = f;
            }
            if (f > scale2) {
                scale2 = f;
            }
        }
    }
}

float zkBounds::DistanceToPlane(const zkPlane& plane) const {
    const zkVec3 center = (min + max) * 0.5f;
    const zkVec3 extents = max - center;
    const float d1 = plane.Distance(center);
    // Half the thickness of the bounds along the normal. With d2 = 2, a centre at 5 gives 3, at -5
    // gives -3, and at 1 gives 0.
    const float d2 = std::fabs(extents.x * plane.a) + std::fabs(extents.y * plane.b) + std::fabs(extents.z * plane.c);
    if (d1 - d2 > 0.0f) {
        return d1 - d2;
    }
    if (d1 + d2 < 0.0f) {
        return d1 + d2;
    }
    return 0.0f;
}
