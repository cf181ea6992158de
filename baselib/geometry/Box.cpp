#include "baselib/geometry/Box.h"

constexpr zkBox boxZero(zkVec3(0.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 0.0f),
                        zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f));

void BoxCornerPoints(const zkVec3& center, const zkVec3& extents, const zkMat3& axis, zkVec3 points[8]) {
    const zkVec3 a0 = axis[0] * extents.x;
    const zkVec3 a1 = axis[1] * extents.y;
    const zkVec3 a2 = axis[2] * extents.z;
    // Shared partial sums: every corner is one of t0/t1 plus one of t2/t3
    // with a sign, which keeps corners that share a face bit-consistent.
    const zkVec3 t0 = center - a0;
    const zkVec3 t1 = center + a0;
    const zkVec3 t2 = a1 - a2;
    const zkVec3 t3 = a1 + a2;
    points[0] = t0 - t3;
    points[1] = t1 - t3;
    points[2] = t1 + t2;
    points[3] = t0 + t2;
    points[4] = t0 - t2;
    points[5] = t1 - t2;
    points[6] = t1 + t3;
    points[7] = t0 + t3;
}

void zkBox::ToPoints(zkVec3 points[8]) const {
    BoxCornerPoints(center, extents, axis, points);
}
