#include "baselib/math/JointTransform.h"

#include <cmath>

zkJointQuat zkJointMat::ToJointQuat() const {
    static constexpr int next[3] = {1, 2, 0};
    const zkJointMat& m = *this;

    // The stored rotation is the transpose of the zkMat3 orientation, so the
    // off-diagonal differences have the opposite signs of zkMat3::ToQuat.
    zkJointQuat jq;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float t = trace + 1.0f;
        const float s = 0.5f / std::sqrt(t);
        jq.q.w = s * t;
        jq.q.x = (m[1][2] - m[2][1]) * s;
        jq.q.y = (m[2][0] - m[0][2]) * s;
        jq.q.z = (m[0][1] - m[1][0]) * s;
    } else {
        int i = 0;
        if (m[1][1] > m[0][0]) {
            i = 1;
        }
        if (m[2][2] > m[i][i]) {
            i = 2;
        }
        const int j = next[i];
        const int k = next[j];

        const float t = (m[i][i] - (m[j][j] + m[k][k])) + 1.0f;
        const float s = 0.5f / std::sqrt(t);
        jq.q[i] = s * t;
        jq.q.w = (m[j][k] - m[k][j]) * s;
        jq.q[j] = (m[i][j] + m[j][i]) * s;
        jq.q[k] = (m[i][k] + m[k][i]) * s;
    }

    jq.t.x = m[0][3];
    jq.t.y = m[1][3];
    jq.t.z = m[2][3];
    // No reader depends on the fourth float; a defined value keeps copies of
    // the record free of indeterminate reads.
    jq.w = 0.0f;
    return jq;
}
