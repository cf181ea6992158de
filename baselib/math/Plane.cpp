/*
 * Classifies plane normals by their zero components and builds planes from three points. Type
 * compares with exactly 0, so it would not report (1, 1e-8, 0) as PLANETYPE_X. FromPoints
 * therefore snaps its normal before storing it.
 */
#include "baselib/math/Plane.h"

#include <cmath>

int zkPlane::Type() const {
    if (a == 0.0f) {
        if (b == 0.0f) {
            return c > 0.0f ? PLANETYPE_Z : PLANETYPE_NEGZ;
        }
        if (c == 0.0f) {
            return b > 0.0f ? PLANETYPE_Y : PLANETYPE_NEGY;
        }
        return PLANETYPE_ZEROX;
    }
    if (b == 0.0f) {
        if (c == 0.0f) {
            return a > 0.0f ? PLANETYPE_X : PLANETYPE_NEGX;
        }
        return PLANETYPE_ZEROY;
    }
    if (c == 0.0f) {
        return PLANETYPE_ZEROZ;
    }
    return PLANETYPE_NONAXIAL;
}

bool SnapAxialNormal(zkVec3& normal) {
    const zkVec3 old = normal;
    const int zeros = (normal.x == 0.0f) + (normal.y == 0.0f) + (normal.z == 0.0f);
    if (zeros == 2) {
        for (int k = 0; k < 3; k++) {
            if (normal[k] != 0.0f) {
                normal[k] = normal[k] > 0.0f ? 1.0f : -1.0f;
            }
        }
    } else {
        // With one zero, (1, 1e-9, 0) lands here and becomes (1, 0, 0); a normal without a
        // component of exactly ±1 is left alone.
        for (int k = 0; k < 3; k++) {
            if (std::fabs(normal[k]) == 1.0f) {
                normal[(k + 1) % 3] = 0.0f;
                normal[(k + 2) % 3] = 0.0f;
                break;
            }
        }
    }
    return normal != old;
}

zkPlane zkPlane::FromPoints(const zkVec3& p1, const zkVec3& p2, const zkVec3& p3) {
    // The point order picks the front side: (1,0,0), (0,0,0), (0,1,0) gives +z, and swapping p1
    // and p3 gives -z.
    zkVec3 normal = (p1 - p2).Cross(p3 - p2);
    const float length = normal.Normalize();
    SnapAxialNormal(normal);
    // d is taken from the snapped normal; using the unsnapped one could leave p2 off the final
    // plane.
    return zkPlane(normal, length != 0.0f ? -(normal * p2) : 0.0f);
}
