#ifndef BENCH_SUPPORT_BULLETBOXES_H
#define BENCH_SUPPORT_BULLETBOXES_H

// Axis-aligned boxes as the triangles of a Bullet mesh, for benchmarks that
// build the same brushes in our clip world and in Bullet's.

#include <btBulletCollisionCommon.h>

#include "baselib/math/Vector.h"

// The twelve triangles of the box from min to max, facing out.
inline void AddBoxTriangles(btTriangleMesh& mesh, const zkVec3& min, const zkVec3& max) {
    btVector3 c[8];
    for (int i = 0; i < 8; i++) {
        c[i] = btVector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.addTriangle(c[q[0]], c[q[1]], c[q[2]], true);
        mesh.addTriangle(c[q[0]], c[q[2]], c[q[3]], true);
    }
}

#endif
