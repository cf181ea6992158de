// Rotation arithmetic: turning by a half-angle tangent, arc bounds and the
// solvers for when a turning point reaches a plane and a turning edge
// crosses another. Progress along a rotation is the tangent of half the
// angle turned; every solver works in double precision on float inputs and
// uses the stable root forms so tiny coefficients do not cancel.

#include "collision/CollisionRotateMath.h"

#include <cmath>
#include <utility>

namespace {

// Roots this far out stand for "never".
constexpr double NO_ROOT = 1e10;

}  // namespace

zkVec3 TurnByHalfTangent(const zkVec3& x, float t, const zkVec3& o, const zkVec3& a) {
    const double td = t;
    const float cosT = static_cast<float>((1.0 - td * td) / (1.0 + td * td));
    const float sinT = static_cast<float>(2.0 * td / (1.0 + td * td));
    const zkVec3 v = x - o;
    const float h = v * a;
    const zkVec3 w = v - h * a;
    return o + h * a + cosT * w + sinT * w.Cross(a);
}

zkMat3 TurnMatrix(const zkVec3& a, float degrees) {
    const zkRotation r(zkVec3(0.0f, 0.0f, 0.0f), a, degrees);
    return r.ToMat3();
}

zkVec3 TurnByAngle(const zkVec3& x, const zkVec3& o, const zkVec3& a, float degrees) {
    return TurnByMatrix(x, o, TurnMatrix(a, degrees));
}

bool SolveCrossings(double k, double b, double a, float angle, float minTan, float maxTan, float tans[2],
                    int& count) {
    count = 0;
    double r1;
    double r2;
    if (k - b == 0.0) {
        if (a == 0.0) {
            return false;
        }
        r1 = -(k + b) / (2.0 * a);
        r2 = NO_ROOT;
    } else {
        const double disc = a * a - (k + b) * (k - b);
        if (disc <= 0.0) {
            return false;
        }
        const double q = std::sqrt(disc);
        const double w = a <= 0.0 ? -a - q : q - a;
        r1 = w / (k - b);
        r2 = w != 0.0 ? (k + b) / w : NO_ROOT;
    }
    if (angle < 0.0f) {
        r1 = -r1;
        r2 = -r2;
    }
    if (r2 < r1) {
        std::swap(r1, r2);
    }
    for (double r : {r1, r2}) {
        if (r >= minTan && r < maxTan) {
            tans[count++] = static_cast<float>(angle < 0.0f ? -r : r);
        }
    }
    return true;
}

bool SolveCrossing(double k, double b, double a, float angle, float minTan, float maxTan, float& tan) {
    float tans[2];
    int count = 0;
    if (!SolveCrossings(k, b, a, angle, minTan, maxTan, tans, count)) {
        return false;
    }
    tan = count > 0 ? tans[0] : (angle < 0.0f ? -maxTan : maxTan);
    return true;
}

bool SolveTurning(double a, double b, double s, float angle, float& tan) {
    tan = 0.0f;
    if (s <= 0.0) {
        return true;
    }
    const double q = std::sqrt(a * a + b * b);
    const double w = b >= 0.0 ? b - q : q + b;
    double r1 = a != 0.0 ? w / -a : NO_ROOT;
    double r2 = w != 0.0 ? a / w : NO_ROOT;
    if (angle < 0.0f) {
        r1 = -r1;
        r2 = -r2;
    }
    if (r1 < 0.0 && r2 < 0.0) {
        return false;
    }
    const double t = std::max(r1, r2);
    tan = static_cast<float>(angle < 0.0f ? -t : t);
    return true;
}

void EdgeEdgeCoefficients(const cmLine_t& p, const cmLine_t& l, double& k, double& b, double& a) {
    const auto P = [&](int i) { return static_cast<double>(p.v[i]); };
    const auto L = [&](int i) { return static_cast<double>(l.v[i]); };
    k = P(0) * L(4) + P(4) * L(0);
    b = P(1) * L(5) + P(2) * L(3) + P(3) * L(2) + P(5) * L(1);
    a = P(2) * L(1) - P(1) * L(2) + P(3) * L(5) - P(5) * L(3);
}
