#include "baselib/math/Quat.h"

#include <cmath>

#include "baselib/math/Matrix.h"

// Below this gap between the two quaternions' cosine and 1 the arc is too
// short for sin(omega) to divide by, and the blend is linear.
static constexpr float SLERP_LINEAR_LIMIT = 1e-6f;

zkMat3 zkQuat::ToMat3() const {
    return zkMat3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),
                  2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),
                  2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y));
}

zkCQuat zkQuat::ToCQuat() const {
    if (w < 0.0f) {
        return zkCQuat(-x, -y, -z);
    }
    return zkCQuat(x, y, z);
}

zkQuat& zkQuat::Slerp(const zkQuat& from, const zkQuat& to, float t) {
    if (t <= 0.0f) {
        *this = from;
        return *this;
    }
    if (t >= 1.0f || from == to) {
        *this = to;
        return *this;
    }

    float cosom = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    zkQuat target = to;
    // q and -q are the same rotation: blend towards the nearer one.
    if (cosom < 0.0f) {
        target = -to;
        cosom = -cosom;
    }

    float scale0;
    float scale1;
    if (1.0f - cosom > SLERP_LINEAR_LIMIT) {
        const float sinom = std::sqrt(1.0f - cosom * cosom);
        const float omega = std::atan2(sinom, cosom);
        scale0 = std::sin((1.0f - t) * omega) / sinom;
        scale1 = std::sin(t * omega) / sinom;
    } else {
        scale0 = 1.0f - t;
        scale1 = t;
    }

    const zkQuat blend(from.x * scale0 + target.x * scale1, from.y * scale0 + target.y * scale1,
                       from.z * scale0 + target.z * scale1, from.w * scale0 + target.w * scale1);
    *this = blend;
    return *this;
}

zkQuat zkCQuat::ToQuat() const {
    // The absolute value keeps rounding just past unit length from giving NaN.
    return zkQuat(x, y, z, std::sqrt(std::fabs(1.0f - x * x - y * y - z * z)));
}

zkMat3 zkCQuat::ToMat3() const {
    return ToQuat().ToMat3();
}

zkQuat zkMat3::ToQuat() const {
    static constexpr int next[3] = {1, 2, 0};

    zkQuat q;
    const float trace = mat[0][0] + mat[1][1] + mat[2][2];
    if (trace > 0.0f) {
        const float t = trace + 1.0f;
        const float s = 0.5f / std::sqrt(t);
        q.w = s * t;
        q.x = (mat[2][1] - mat[1][2]) * s;
        q.y = (mat[0][2] - mat[2][0]) * s;
        q.z = (mat[1][0] - mat[0][1]) * s;
        return q;
    }

    // Build from the largest diagonal element to keep the square root away
    // from zero; ties keep the lower index.
    int i = 0;
    if (mat[1][1] > mat[0][0]) {
        i = 1;
    }
    if (mat[2][2] > mat[i][i]) {
        i = 2;
    }
    const int j = next[i];
    const int k = next[j];

    const float t = mat[i][i] - (mat[j][j] + mat[k][k]) + 1.0f;
    const float s = 0.5f / std::sqrt(t);
    q[i] = s * t;
    q.w = (mat[k][j] - mat[j][k]) * s;
    q[j] = (mat[j][i] + mat[i][j]) * s;
    q[k] = (mat[k][i] + mat[i][k]) * s;
    return q;
}
