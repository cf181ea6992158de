#ifndef COLLISION_COLLISIONROTATEMATH_H
#define COLLISION_COLLISIONROTATEMATH_H

// Arithmetic of rotation sweeps (see CollisionRotateMath.cpp).

#include <cmath>

#include "baselib/geometry/ArcSpan.h"
#include "collision/CollisionSweep.h"

// x turned about axis a through o by the angle whose half-angle tangent is t.
zkVec3 TurnByHalfTangent(const zkVec3& x, float t, const zkVec3& o, const zkVec3& a);
// x turned about axis a through o by degrees, as zkRotation turns points.
zkVec3 TurnByAngle(const zkVec3& x, const zkVec3& o, const zkVec3& a, float degrees);
// The matrix TurnByAngle turns by, and the same turn through it: a sweep turns
// every vertex by one angle and builds the matrix once.
zkMat3 TurnMatrix(const zkVec3& a, float degrees);
// Inline: a rotation set-up calls these and ArcBounds for every vertex.
inline zkVec3 TurnByMatrix(const zkVec3& x, const zkVec3& o, const zkMat3& turn) { return o + (x - o) * turn; }
inline zkVec3 NearestAxisPoint(const zkVec3& x, const zkVec3& o, const zkVec3& a) { return o + ((x - o) * a) * a; }
// Bounds of the arc from p to q about axis a through o, padded by 1; arcs below 180 degrees.
inline zkBounds ArcBounds(const zkVec3& o, const zkVec3& a, const zkVec3& p, const zkVec3& q) {
    const float r2 = (p - o).LengthSqr();
    const zkVec3 cp = (p - o).Cross(a);
    const zkVec3 cq = (q - o).Cross(a);
    zkBounds b;
    for (int i = 0; i < 3; i++) {
        const float reach = std::sqrt((1.0f - a[i] * a[i]) * r2);
        ArcAxisSpan(p[i], q[i], o[i], cp[i], cq[i], reach, b.min[i], b.max[i]);
        b.min[i] -= 1.0f;
        b.max[i] += 1.0f;
    }
    return b;
}
// Where K + B cos + A sin crosses zero, the smallest root in [minTan, maxTan);
// maxTan itself (signed) when none falls there. False when there is no root.
bool SolveCrossing(double k, double b, double a, float angle, float minTan, float maxTan, float& tan);
// Every root of K + B cos + A sin in [minTan, maxTan), nearest first, signed
// like the angle (at most two). False when there is no root at all.
bool SolveCrossings(double k, double b, double a, float angle, float minTan, float maxTan, float tans[2], int& count);
// Where the separation rate s changes sign; 0 when the features approach from the start.
bool SolveTurning(double a, double b, double s, float angle, float& tan);
// K, B and A of a turning edge p (frame coordinates) against a fixed line l.
void EdgeEdgeCoefficients(const cmLine_t& p, const cmLine_t& l, double& k, double& b, double& a);

#endif
