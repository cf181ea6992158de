/*
 * Compares vectors, matrices and quaternions element by element with an absolute tolerance, using
 * non-fatal expectations so one call reports each element that is off.
 */
#ifndef TESTS_BASELIB_MATH_MATHTESTSUPPORT_H
#define TESTS_BASELIB_MATH_MATHTESTSUPPORT_H

// Near-equality checks for the math tests, reporting the failing element.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"

inline void ExpectVec3Near(const zkVec3& actual, const zkVec3& expected, float epsilon) {
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(actual[i], expected[i], epsilon) << "component " << i;
    }
}

inline void ExpectMat3Near(const zkMat3& actual, const zkMat3& expected, float epsilon) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(actual[r][c], expected[r][c], epsilon) << "element [" << r << "][" << c << "]";
        }
    }
}

// Signs count here: q and -q are the same rotation but do not match, so negate one first if its
// sign is open.
inline void ExpectQuatNear(const zkQuat& actual, const zkQuat& expected, float epsilon) {
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(actual[i], expected[i], epsilon) << "component " << i;
    }
}

// Copying the bytes avoids the undefined behaviour of a pointer cast; unlike ==, the bits tell
// 0.0f from -0.0f.
inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

#endif
