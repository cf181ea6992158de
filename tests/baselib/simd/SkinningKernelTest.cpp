// The joint and skinning kernels: the worked examples of their contract, and
// the timing test's data sets (drawn from its generator) against reference
// computations written here from the same definitions, in double precision,
// to the timing test's tolerances.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/SIMDProcessor.h"
#include "tests/baselib/simd/KernelTestRandom.h"
#include "tests/baselib/simd/ProcessorScope.h"

namespace {

// Runs the joint and skinning kernels through simd() and checks each result in one of two ways.
// Small hand-worked inputs are compared exactly, often byte for byte, while large pseudo-random
// sets are compared within a tolerance against references computed in double. Joint matrices for
// both kinds come from JointFromRotation, and the random sets are drawn from a generator created
// in the test or in SkinningData, so the order of draws decides the data. Vertices start as a
// marked byte pattern, which lets a test see whether a kernel wrote to fields it should leave
// alone.
constexpr int JOINT_BYTES = static_cast<int>(sizeof(zkJointMat));

// ---------------------------------------------------------------------------
// Helpers.

zkJointMat JointFromRotation(const zkMat3& rotation, const zkVec3& translation) {
    zkJointMat joint;
    // Every one of the twelve floats is assigned here. For TURN_Z the rows come out as (0, -1, 0),
    // (1, 0, 0), (0, 0, 1), so the matrix times the column (1, 0, 0) gives (0, 1, 0). The
    // translation fills the fourth column.
    for (int r = 0; r < 3; r++) {
        // The joint matrix stores the transposed orientation.
        joint[r][0] = rotation[0][r];
        joint[r][1] = rotation[1][r];
        joint[r][2] = rotation[2][r];
        joint[r][3] = translation[r];
    }
    return joint;
}

zkJointMat Translation(float x, float y, float z) {
    return JointFromRotation(mat3Identity, zkVec3(x, y, z));
}

// 90 degrees about z: forward becomes left.
const zkMat3 TURN_Z(0, 1, 0, -1, 0, 0, 0, 0, 1);

// Fills the whole vertex with one byte value, padding included, so a later memcmp against a copy
// shows any byte a kernel touched.
zkDrawVert MarkedVertex() {
    zkDrawVert v;
    std::memset(&v, 0x5a, sizeof(v));
    return v;
}

// The timing test's joint data: three angles (degrees) then a translation.
zkAngles RandomAngles(zkKernelTestRandom& random) {
    // The three draws are separate statements because C++ leaves the evaluation order of function
    // arguments open. Drawn inside the constructor call, pitch, yaw and roll could swap values
    // between compilers.
    const float pitch = random.NextSignedFloat() * 180.0f;
    const float yaw = random.NextSignedFloat() * 180.0f;
    const float roll = random.NextSignedFloat() * 180.0f;
    return zkAngles(pitch, yaw, roll);
}

// Draws x, y and z in that fixed order, each scaled by the given factor. Callers must keep their
// own calls in order too, since every call advances the shared generator by three values.
zkVec3 RandomTranslation(zkKernelTestRandom& random, float scale) {
    const float x = random.NextSignedFloat() * scale;
    const float y = random.NextSignedFloat() * scale;
    const float z = random.NextSignedFloat() * scale;
    return zkVec3(x, y, z);
}

std::vector<zkJointMat> RandomJointMats(zkKernelTestRandom& random, int count, float translationScale) {
    std::vector<zkJointMat> joints(static_cast<size_t>(count));
    for (zkJointMat& joint : joints) {
        // The angles get their own statement so that they are drawn before the translation. As two
        // arguments of one call, either could be drawn first and the data set would change.
        const zkAngles angles = RandomAngles(random);
        joint = JointFromRotation(angles.ToMat3(), RandomTranslation(random, translationScale));
    }
    return joints;
}

// A double-precision joint matrix for the references.
struct Joint64 {
    // Columns 0 to 2 hold the rotation and column 3 the translation. The fourth row is not stored
    // and counts as (0, 0, 0, 1).
    double m[3][4];
};

// Every float fits in a double exactly, so widening adds no error and any difference seen later
// comes from the arithmetic.
Joint64 Widen(const zkJointMat& joint) {
    Joint64 wide;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            wide.m[r][c] = joint[r][c];
        }
    }
    return wide;
}

// Computes a times b, which applies b first and then a. The result is a new object, so an argument
// may also be the target of the assignment.
Joint64 Multiply(const Joint64& a, const Joint64& b) {
    Joint64 out;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
        }
        // The implied fourth row of b has a 1 only in its last column, so a's translation is added
        // there and nowhere else.
        out.m[r][3] += a.m[r][3];
    }
    return out;
}

// Checks the twelve elements separately, so a failure names the joint, row and column that are off
// and the remaining elements are still checked.
void ExpectJointNear(const zkJointMat& actual, const Joint64& expected, double tolerance, int index) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(actual[r][c], expected.m[r][c], tolerance) << "joint " << index << " [" << r << "][" << c << "]";
        }
    }
}

// GoogleTest builds a new fixture object for each test, so the processor member is constructed
// before the test body runs. simd() reads the simdProcessor pointer at each call and keeps no
// copy, so it follows whatever the pointer holds at that moment.
class SkinningKernelTest : public testing::Test {
protected:
    zkProcessorScope processor;
    zkSIMDProcessor& simd() { return *simdProcessor; }
};

// ---------------------------------------------------------------------------
// Blending.

TEST_F(SkinningKernelTest, BlendAtTheEndsKeepsOrCopiesTheListedJoints) {
    zkJointQuat first[3];
    zkJointQuat second[3];
    // These quaternions are deliberately usable without unit length: first[1] has a squared length
    // of 0.95 and second[0] of 0.75. The exact checks below therefore hold only if the kernel
    // copies at the ends and does not normalise.
    for (int i = 0; i < 3; i++) {
        first[i] = {zkQuat(0.1f * i, 0.2f, 0.3f, 0.9f), zkVec3(1.0f * i, 2, 3), 11.0f};
        second[i] = {zkQuat(0.5f, -0.5f, 0.5f * i, 0.5f), zkVec3(-4, 5.0f * i, 6), 22.0f};
    }
    // The list is out of order and skips joint 1, so the kernel has to go through the index and
    // cannot simply treat the first two joints.
    const int index[2] = {2, 0};

    zkJointQuat joints[3];
    std::memcpy(joints, first, sizeof(joints));
    // At a factor of 0 the entire array must stay bit for bit the same, including the fourth
    // floats.
    simd().BlendJoints(joints, second, 0.0f, index, 2);
    EXPECT_EQ(std::memcmp(joints, first, sizeof(joints)), 0);

    // joints still equals first here because the previous call changed nothing, so this call
    // starts from the same poses.
    simd().BlendJoints(joints, second, 1.0f, index, 2);
    for (const int j : {0, 2}) {
        EXPECT_EQ(joints[j].q, second[j].q);
        EXPECT_EQ(joints[j].t, second[j].t);
        EXPECT_EQ(joints[j].w, 11.0f) << "the fourth float is untouched";
    }
    EXPECT_EQ(std::memcmp(&joints[1], &first[1], sizeof(zkJointQuat)), 0) << "joint 1 is not listed";
}

TEST_F(SkinningKernelTest, BlendHalfwayToAQuarterTurnGivesAnEighthTurn) {
    const float half = std::sqrt(0.5f);
    // From the identity to a quarter turn about z, the quaternion goes from (0, 0, 0, 1) to about
    // (0, 0, 0.7071, 0.7071). The two lie 45 degrees apart as four-vectors, so halfway is 22.5
    // degrees, or z = 0.3827 and w = 0.9239.
    zkJointQuat joint = {zkQuat(0, 0, 0, 1), zkVec3(0, 0, 0), 0};
    const zkJointQuat target = {zkQuat(0, 0, half, half), zkVec3(2, -4, 8), 0};
    const int index = 0;
    simd().BlendJoints(&joint, &target, 0.5f, &index, 1);
    // A 45-degree turn about z: half its angle, pi / 8, in the quaternion.
    const double halfAngle = std::numbers::pi / 8.0;
    EXPECT_NEAR(joint.q.x, 0.0, 1e-6);
    EXPECT_NEAR(joint.q.y, 0.0, 1e-6);
    EXPECT_NEAR(joint.q.z, std::sin(halfAngle), 1e-6);
    EXPECT_NEAR(joint.q.w, std::cos(halfAngle), 1e-6);
    // The translation is blended linearly, and halving 2, -4 and 8 is exact in float, so no
    // tolerance is needed.
    EXPECT_EQ(joint.t, zkVec3(1, -2, 4));
}

TEST_F(SkinningKernelTest, BlendTowardsTheNegatedQuaternionKeepsTheRotation) {
    // A quaternion and its negative stand for the same rotation. Their dot product here is -1, so
    // a blend that ignored the sign would mix opposite values and pass through zero at the halfway
    // point.
    const zkQuat q(0.5f, 0.5f, -0.5f, 0.5f);
    const zkJointQuat target = {-q, zkVec3(0, 0, 0), 0};
    const int index = 0;
    for (const float lerp : {0.1f, 0.5f, 0.9f}) {
        zkJointQuat joint = {q, zkVec3(0, 0, 0), 0};
        simd().BlendJoints(&joint, &target, lerp, &index, 1);
        EXPECT_EQ(joint.q, q) << "lerp " << lerp;
    }
    // At a factor of 1 the target is copied with its sign, so the result is -q, whereas every
    // factor in the loop above gives q.
    zkJointQuat joint = {q, zkVec3(0, 0, 0), 0};
    simd().BlendJoints(&joint, &target, 1.0f, &index, 1);
    EXPECT_EQ(joint.q, -q);
}

// The spherical blend as its definition gives it, in double precision.
zkQuat ReferenceSlerp(const zkQuat& from, const zkQuat& to, double t) {
    double f[4] = {from.x, from.y, from.z, from.w};
    double g[4] = {to.x, to.y, to.z, to.w};
    double cosom = f[0] * g[0] + f[1] * g[1] + f[2] * g[2] + f[3] * g[3];
    // A negative dot product means the two quaternions lie more than 90 degrees apart. Negating
    // one leaves its rotation unchanged and makes the blend take the shorter way.
    if (cosom < 0.0) {
        cosom = -cosom;
        for (double& component : g) {
            component = -component;
        }
    }
    double s0 = 1.0 - t;
    double s1 = t;
    // For nearly equal quaternions the sine goes to zero and the division would break down, so the
    // linear weights set above are kept. The test also leaves out a cosine that rounding pushed
    // above 1, which would put a negative number under the square root.
    if (1.0 - cosom > 1e-6) {
        // With a cosine of 0.7071 and t = 0.5, the sine is 0.7071 and the angle 0.7854, so both
        // weights are 0.3827 / 0.7071 = 0.5412. They add up to more than 1, which keeps the result
        // at unit length.
        const double sinom = std::sqrt(1.0 - cosom * cosom);
        const double omega = std::atan2(sinom, cosom);
        s0 = std::sin((1.0 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    return zkQuat(static_cast<float>(f[0] * s0 + g[0] * s1), static_cast<float>(f[1] * s0 + g[1] * s1),
                  static_cast<float>(f[2] * s0 + g[2] * s1), static_cast<float>(f[3] * s0 + g[3] * s1));
}

TEST_F(SkinningKernelTest, BlendOfTheTimingTestPoses) {
    constexpr int JOINTS = 1024;
    constexpr float LERP = 0.3f;
    zkKernelTestRandom random;
    std::vector<zkJointQuat> a(JOINTS);
    std::vector<zkJointQuat> b(JOINTS);
    std::vector<int> index(JOINTS);
    for (int i = 0; i < JOINTS; i++) {
        // The rotation and translation of a are drawn before those of b for each joint. Changing
        // the order, or filling a completely before b, would give different poses.
        a[i].q = RandomAngles(random).ToQuat();
        a[i].t = RandomTranslation(random, 10.0f);
        b[i].q = RandomAngles(random).ToQuat();
        b[i].t = RandomTranslation(random, 10.0f);
        a[i].w = b[i].w = 0.0f;
        index[i] = i;
    }
    // The kernel blends in place, so it works on a copy and a keeps the starting poses for the
    // reference.
    std::vector<zkJointQuat> blended = a;
    simd().BlendJoints(blended.data(), b.data(), LERP, index.data(), JOINTS);
    for (int i = 0; i < JOINTS; i++) {
        const zkQuat expected = ReferenceSlerp(a[i].q, b[i].q, LERP);
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(blended[i].q[c], expected[c], 0.01f) << "joint " << i;
        }
        for (int c = 0; c < 3; c++) {
            // The cast makes the subtraction run in double, so the reference does not share the
            // float rounding of the kernel.
            const double t = a[i].t[c] + (static_cast<double>(b[i].t[c]) - a[i].t[c]) * LERP;
            EXPECT_NEAR(blended[i].t[c], t, 0.001) << "joint " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Conversions.

TEST_F(SkinningKernelTest, IdentityQuaternionConvertsToATranslationOnly) {
    const zkJointQuat quat = {zkQuat(0, 0, 0, 1), zkVec3(1, 2, 3), 0};
    zkJointMat mat;
    simd().ConvertJointQuatsToJointMats(&mat, &quat, 1);
    const zkJointMat expected = Translation(1, 2, 3);
    // memcmp compares bits, so this is stricter than comparing values: a -0.0 where the expected
    // matrix holds 0.0 would fail.
    EXPECT_EQ(std::memcmp(&mat, &expected, sizeof(mat)), 0);

    // The target starts with values unlike the answer, so an element the kernel failed to write
    // would show up as a 9.
    zkJointQuat back = {zkQuat(9, 9, 9, 9), zkVec3(9, 9, 9), 7.0f};
    simd().ConvertJointMatsToJointQuats(&back, &mat, 1);
    EXPECT_EQ(back.q, quat.q);
    EXPECT_EQ(back.t, quat.t);
}

TEST_F(SkinningKernelTest, QuaternionsOfTheTimingTestBecomeTransposedRotations) {
    constexpr int JOINTS = 1024;
    zkKernelTestRandom random;
    std::vector<zkJointQuat> quats(JOINTS);
    for (zkJointQuat& joint : quats) {
        joint.q = RandomAngles(random).ToQuat();
        joint.t = RandomTranslation(random, 10.0f);
        joint.w = 0.0f;
    }
    std::vector<zkJointMat> mats(JOINTS);
    simd().ConvertJointQuatsToJointMats(mats.data(), quats.data(), JOINTS);
    for (int i = 0; i < JOINTS; i++) {
        const double x = quats[i].q.x, y = quats[i].q.y, z = quats[i].q.z, w = quats[i].q.w;
        // Rows of the quaternion's matrix, stored as columns.
        const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        // The expected matrix is the transpose of m. For a quaternion (0, 0, 0.7071, 0.7071),
        // m[1][0] is 2 * 0.5 = 1 and lands in expected.m[0][1]. JointFromRotation(TURN_Z) has -1
        // in that place, so a positive z here turns the opposite way from TURN_Z.
        Joint64 expected;
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                expected.m[r][c] = m[c][r];
            }
            expected.m[r][3] = quats[i].t[r];
        }
        ExpectJointNear(mats[i], expected, 1e-4, i);
    }
}

TEST_F(SkinningKernelTest, JointMatricesOfTheTimingTestConvertBackToTheirQuaternions) {
    constexpr int JOINTS = 1024;
    zkKernelTestRandom random;
    std::vector<zkJointMat> mats = RandomJointMats(random, JOINTS, 10.0f);
    std::vector<zkJointQuat> quats(JOINTS);
    for (zkJointQuat& q : quats) {
        // Sets a recognisable value in the fourth float, so the check at the end of the loop can
        // tell that the conversion left it alone.
        q.w = 123.0f;
    }
    simd().ConvertJointMatsToJointQuats(quats.data(), mats.data(), JOINTS);
    for (int i = 0; i < JOINTS; i++) {
        // Rebuild the rotation from the quaternion: rows of its matrix are
        // the joint matrix's columns.
        const double x = quats[i].q.x, y = quats[i].q.y, z = quats[i].q.z, w = quats[i].q.w;
        // The rebuilding formula below gives a rotation only for a unit quaternion, so the length
        // is checked first.
        EXPECT_NEAR(x * x + y * y + z * z + w * w, 1.0, 1e-4) << "joint " << i;
        // Comparing matrices avoids the sign question. Each element is built from products of two
        // components, so q and -q give the same matrix and the kernel may return either.
        const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(mats[i][r][c], m[c][r], 1e-4) << "joint " << i;
            }
            // The translation is only copied from the fourth column, so it must match exactly.
            EXPECT_EQ(quats[i].t[r], mats[i][r][3]);
        }
        EXPECT_EQ(quats[i].w, 123.0f) << "the fourth float is not written";
    }
}

// ---------------------------------------------------------------------------
// Joint hierarchies.

TEST_F(SkinningKernelTest, TransformJointsPutsAChildIntoModelSpaceAndBack) {
    zkJointMat joints[2] = {Translation(1, 0, 0), JointFromRotation(TURN_Z, zkVec3(1, 0, 0))};
    // Joint 0 is the root, marked by parent -1. It stays outside the range given to the kernels,
    // which covers joint 1 alone because the last index is inclusive.
    const int parents[2] = {-1, 0};
    simd().TransformJoints(joints, parents, 1, 1);
    // The parent has no rotation, so the child keeps its quarter turn and its x translation
    // becomes 1 + 1 = 2. These small whole numbers are exact in float, which permits the byte
    // comparison.
    const zkJointMat expected = JointFromRotation(TURN_Z, zkVec3(2, 0, 0));
    EXPECT_EQ(std::memcmp(&joints[1], &expected, sizeof(expected)), 0);

    // Works on the result of the call above, with the parent still in its place, and must restore
    // the child's local matrix.
    simd().UntransformJoints(joints, parents, 1, 1);
    const zkJointMat original = JointFromRotation(TURN_Z, zkVec3(1, 0, 0));
    EXPECT_EQ(std::memcmp(&joints[1], &original, sizeof(original)), 0);
}

TEST_F(SkinningKernelTest, AnEmptyJointRangeChangesNothing) {
    zkJointMat joints[2] = {Translation(1, 0, 0), Translation(0, 5, 0)};
    zkJointMat before[2];
    std::memcpy(before, joints, sizeof(joints));
    const int parents[2] = {-1, 0};
    // With inclusive ends, first 1 and last 0 describe an empty range, so neither kernel may touch
    // a joint.
    simd().TransformJoints(joints, parents, 1, 0);
    simd().UntransformJoints(joints, parents, 1, 0);
    EXPECT_EQ(std::memcmp(joints, before, sizeof(joints)), 0);
}

TEST_F(SkinningKernelTest, TimingTestChainIntoModelSpaceAndBack) {
    // One more than 1024, so that 1024 joints are transformed while joint 0 serves as the root.
    constexpr int JOINTS = 1025;
    zkKernelTestRandom random;
    const std::vector<zkJointMat> local = RandomJointMats(random, JOINTS, 2.0f);
    std::vector<int> parents(JOINTS);
    for (int i = 0; i < JOINTS; i++) {
        // Each joint hangs from the one before it and joint 0 gets -1. This is the strictest case
        // for order, since every model matrix needs the finished matrix of its predecessor.
        parents[i] = i - 1;
    }

    // Each joint's model matrix from its parent's kernel result, so the
    // comparison measures one step's error, not the whole chain's drift.
    std::vector<zkJointMat> model = local;
    simd().TransformJoints(model.data(), parents.data(), 1, JOINTS - 1);
    EXPECT_EQ(std::memcmp(&model[0], &local[0], sizeof(zkJointMat)), 0) << "joint 0 lies outside the range";
    for (int i = 1; i < JOINTS; i++) {
        ExpectJointNear(model[i], Multiply(Widen(model[i - 1]), Widen(local[i])), 1e-4, i);
    }

    // The undo also runs in place, so a parent must still be in model space when its child is
    // handled. In this chain that means going from the last joint to the first. The copy keeps
    // model intact for the reference.
    std::vector<zkJointMat> back = model;
    simd().UntransformJoints(back.data(), parents.data(), 1, JOINTS - 1);
    for (int i = 1; i < JOINTS; i++) {
        // Relative to the parent: transposed parent rotation times (child - parent translation).
        const Joint64 P = Widen(model[i - 1]);
        const Joint64 J = Widen(model[i]);
        Joint64 expected;
        for (int c = 0; c < 4; c++) {
            double column[3];
            for (int r = 0; r < 3; r++) {
                // Only the translation column depends on the parent's position. The rotation
                // columns are directions and are turned without any shift.
                column[r] = J.m[r][c] - (c == 3 ? P.m[r][3] : 0.0);
            }
            for (int r = 0; r < 3; r++) {
                // The inverse of a rotation is its transpose, so the parent's elements are read
                // with row and column swapped, as P.m[k][r] instead of P.m[r][k].
                expected.m[r][c] = P.m[0][r] * column[0] + P.m[1][r] * column[1] + P.m[2][r] * column[2];
            }
        }
        ExpectJointNear(back[i], expected, 1e-4, i);
        // This limit is ten times wider because the round trip carries the rounding of both
        // kernels, while the check above measures the second one alone.
        ExpectJointNear(back[i], Widen(local[i]), 1e-3, i);
    }
}

TEST_F(SkinningKernelTest, MultiplyJointMatsUsesTheImpliedFourthRow) {
    const zkJointMat a[2] = {JointFromRotation(TURN_Z, zkVec3(1, 2, 3)), Translation(0, 0, 1)};
    const zkJointMat b[2] = {Translation(10, 0, 0), JointFromRotation(TURN_Z, zkVec3(0, 0, 0))};
    zkJointMat dst[2];
    simd().MultiplyJointMats(dst, a, b, 2);
    // The rotation of a turns b's translation (10, 0, 0) before adding a's own.
    const zkVec3 turned = zkVec3(10, 0, 0) * TURN_Z;
    // The turned vector is (0, 10, 0), so the translation is (1, 2, 3) + (0, 10, 0) = (1, 12, 3).
    const zkJointMat first = JointFromRotation(TURN_Z, zkVec3(1, 2, 3) + turned);
    // The second pair reverses the roles: a has no rotation, so b's turn passes through unchanged
    // and only a's translation is added.
    const zkJointMat second = JointFromRotation(TURN_Z, zkVec3(0, 0, 1));
    EXPECT_EQ(std::memcmp(&dst[0], &first, sizeof(first)), 0);
    EXPECT_EQ(std::memcmp(&dst[1], &second, sizeof(second)), 0);
}

// ---------------------------------------------------------------------------
// Skinning.

TEST_F(SkinningKernelTest, TwoWeightsBlendTheirJointsByByteOffset) {
    const zkJointMat joints[2] = {Translation(4, 0, 0), Translation(0, 4, 0)};
    // The w of each vector holds the weight and scales the joint's translation. Joint 0 gives 4 *
    // 0.25 = 1 in x and joint 1 gives 4 * 0.75 = 3 in y, hence (1, 3, 0).
    const zkVec4 weights[2] = {zkVec4(0, 0, 0, 0.25f), zkVec4(0, 0, 0, 0.75f)};
    // Each record holds a weight, the byte offset of its joint and the byte distance from this
    // record to the next vertex's first one. The first record is two records away from that point,
    // the second only one.
    const vertexWeight_t index[2] = {{0.25f, 0, 24}, {0.75f, JOINT_BYTES, VERTEX_WEIGHT_BYTES}};
    zkDrawVert vert = MarkedVertex();
    const zkDrawVert before = vert;
    zkBounds bounds;
    simd().TransformVertsNew(&vert, 1, bounds, joints, weights, index, 2);
    EXPECT_EQ(vert.xyz, zkVec3(1, 3, 0));
    // The comparison starts at byte 12, just past the three floats of xyz.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&vert) + 12, reinterpret_cast<const uint8_t*>(&before) + 12,
                          sizeof(vert) - 12),
              0)
        << "only xyz is written";
    EXPECT_EQ(bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(bounds.max, zkVec3(1, 3, 0));
}

TEST_F(SkinningKernelTest, BoundsAlwaysContainTheOrigin) {
    const zkJointMat joint = Translation(5, 5, 5);
    const zkVec4 weight(0, 0, 0, 1);
    const vertexWeight_t record = {1.0f, 0, VERTEX_WEIGHT_BYTES};
    // The four vectors of a vertex are its position, normal and two tangents, in that order. The
    // position has w = 1 to pick up the joint's translation, and the directions have w = 0 to
    // ignore it.
    zkVec4 base[4] = {zkVec4(0, 0, 0, 1), zkVec4(0, 0, 1, 0), zkVec4(1, 0, 0, 0), zkVec4(0, 1, 0, 0)};
    zkDrawVert vert = MarkedVertex();
    zkBounds bounds;

    simd().TransformVertsNew(&vert, 1, bounds, &joint, &weight, &record, 1);
    EXPECT_EQ(bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(bounds.max, zkVec3(5, 5, 5));
    simd().TransformVertsAndTangents(&vert, 1, bounds, &joint, base, &record, 1);
    EXPECT_EQ(bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(bounds.max, zkVec3(5, 5, 5));
    simd().TransformVertsAndTangentsFast(&vert, 1, bounds, &joint, base, &record, 1);
    EXPECT_EQ(bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(bounds.max, zkVec3(5, 5, 5));

    // No vertices: the bounds are still written, as the origin.
    bounds.min.Set(7, 7, 7);
    // Starts with inverted values that no correct result contains, so bounds left unwritten would
    // be noticed.
    bounds.max.Set(-7, -7, -7);
    simd().TransformVertsNew(&vert, 0, bounds, &joint, &weight, &record, 0);
    EXPECT_EQ(bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(bounds.max, zkVec3(0, 0, 0));
}

TEST_F(SkinningKernelTest, BoundsGrowByTheBranchlessMidpointRule) {
    // After x = -1e-8 the low bound is exact; the next vertex at x = 1 moves
    // the midpoint to 0.5, where -1e-8 is lost: the rule yields 0, not -1e-8.
    const zkJointMat joints[2] = {Translation(-1e-8f, 0, 0), Translation(1, 0, 0)};
    // With x, y and z at 0 and w at 1, each vertex lands exactly on the translation of its joint.
    const zkVec4 weights[2] = {zkVec4(0, 0, 0, 1), zkVec4(0, 0, 0, 1)};
    const vertexWeight_t index[2] = {{1.0f, 0, VERTEX_WEIGHT_BYTES}, {1.0f, JOINT_BYTES, VERTEX_WEIGHT_BYTES}};
    zkDrawVert verts[2] = {MarkedVertex(), MarkedVertex()};
    zkBounds bounds;
    // Only the first vertex is handed over here. From 0 and -1e-8 the midpoint is -5e-9, and
    // subtracting the distance of 5e-9 gives -1e-8 back.
    simd().TransformVertsNew(verts, 1, bounds, joints, weights, index, 1);
    EXPECT_EQ(bounds.min.x, -1e-8f);
    // Each call starts again from the origin, so this one repeats the first vertex before it adds
    // the second. In float, -1e-8 + 1 rounds to 1, and 0.5 - 0.5 leaves a low bound of 0.
    simd().TransformVertsNew(verts, 2, bounds, joints, weights, index, 2);
    EXPECT_EQ(verts[0].xyz.x, -1e-8f);
    EXPECT_EQ(bounds.min.x, 0.0f);
    EXPECT_EQ(bounds.max.x, 1.0f);
}

TEST_F(SkinningKernelTest, TangentSkinningTransformsEveryBaseVectorWithItsOwnW) {
    // Joint 1: a quarter turn about z with translation (0, 0, 10).
    const zkJointMat joints[2] = {Translation(100, 100, 100), JointFromRotation(TURN_Z, zkVec3(0, 0, 10))};
    const vertexWeight_t record = {1.0f, JOINT_BYTES, VERTEX_WEIGHT_BYTES};
    // The last vector has w = 0.5, so half of the translation (0, 0, 10) is added to the turned
    // (-1, 0, 0), giving (-1, 0, 5). A kernel that assumed w = 0 for tangents, or normalised them,
    // would fail.
    const zkVec4 base[4] = {zkVec4(1, 0, 0, 1), zkVec4(0, 0, 1, 0), zkVec4(1, 0, 0, 0), zkVec4(0, 1, 0, 0.5f)};
    for (const bool fast : {false, true}) {
        zkDrawVert vert = MarkedVertex();
        const zkDrawVert before = vert;
        zkBounds bounds;
        if (fast) {
            simd().TransformVertsAndTangentsFast(&vert, 1, bounds, joints, base, &record, 1);
        } else {
            simd().TransformVertsAndTangents(&vert, 1, bounds, joints, base, &record, 1);
        }
        EXPECT_EQ(vert.xyz, zkVec3(0, 1, 10));
        EXPECT_EQ(vert.normal, zkVec3(0, 0, 1));
        EXPECT_EQ(vert.tangents[0], zkVec3(0, 1, 0));
        EXPECT_EQ(vert.tangents[1], zkVec3(-1, 0, 5));
        // Colours and texture coordinates must keep the marked bytes, since the kernel writes only
        // the position, normal and tangents.
        EXPECT_EQ(std::memcmp(vert.color, before.color, 4), 0);
        EXPECT_EQ(std::memcmp(vert.color2, before.color2, 4), 0);
        EXPECT_EQ(std::memcmp(&vert.st, &before.st, sizeof(vert.st)), 0);
    }
}

TEST_F(SkinningKernelTest, FastSkinningFollowsTheNextVertexOffsetOfTheFirstRecord) {
    // Vertex 0 has two records; the fast kernel uses only the first (its
    // weight unread) and jumps 24 bytes to vertex 1.
    const zkJointMat joints[3] = {Translation(1, 0, 0), Translation(0, 1, 0), Translation(0, 0, 1)};
    const vertexWeight_t index[3] = {{0.5f, 0, 24}, {0.5f, JOINT_BYTES, 12}, {1.0f, 2 * JOINT_BYTES, 12}};
    zkVec4 base[8];
    for (int v = 0; v < 2; v++) {
        base[v * 4 + 0] = zkVec4(0, 0, 0, 1);
        base[v * 4 + 1] = zkVec4(0, 0, 1, 0);
        base[v * 4 + 2] = zkVec4(1, 0, 0, 0);
        base[v * 4 + 3] = zkVec4(0, 1, 0, 0);
    }
    zkDrawVert verts[2] = {MarkedVertex(), MarkedVertex()};
    zkBounds bounds;
    simd().TransformVertsAndTangentsFast(verts, 2, bounds, joints, base, index, 3);
    EXPECT_EQ(verts[0].xyz, zkVec3(1, 0, 0));
    EXPECT_EQ(verts[1].xyz, zkVec3(0, 0, 1));

    // The same input through the full kernel uses both records of vertex 0, giving 0.5 * (1, 0, 0)
    // + 0.5 * (0, 1, 0). Vertex 1 has a single record of weight 1, so both kernels agree on it.
    simd().TransformVertsAndTangents(verts, 2, bounds, joints, base, index, 3);
    EXPECT_EQ(verts[0].xyz, zkVec3(0.5f, 0.5f, 0));
    EXPECT_EQ(verts[1].xyz, zkVec3(0, 0, 1));
}

// The timing test's skinning data: 64 joints, 6144 four-vectors, 2048 weight
// records (two per vertex, record k on joint k / 32).
struct SkinningData {
    static constexpr int VERTS = 1024;
    static constexpr int JOINTS = 64;
    // The sum of 2048 weighted offsets, one per record, and 4 * 1024 base vectors. The counts
    // depend on each other and must be changed together.
    static constexpr int VECTORS = 6144;
    static constexpr int RECORDS = 2048;

    std::vector<zkJointMat> joints;
    std::vector<zkVec4> vectors;
    std::vector<vertexWeight_t> records;

    SkinningData() {
        // The generator is created anew for each object, so every test using this data gets the
        // same values. Joints are drawn first, then vectors, then record weights.
        zkKernelTestRandom random;
        joints = RandomJointMats(random, JOINTS, 2.0f);
        vectors.resize(VECTORS);
        for (zkVec4& v : vectors) {
            const float x = random.NextSignedFloat() * 2.0f;
            const float y = random.NextSignedFloat() * 2.0f;
            const float z = random.NextSignedFloat() * 2.0f;
            // The w is the only draw among these arguments, so the order x, y, z, w stays fixed.
            v.Set(x, y, z, random.NextSignedFloat());
        }
        records.resize(RECORDS);
        for (int k = 0; k < RECORDS; k++) {
            // The offset is in bytes, so record 33 gets 1 * JOINT_BYTES. Vertex v owns records 2v
            // and 2v + 1, which always fall in the same group of 32 and so share one joint.
            records[k].jointOffset = (k / 32) * JOINT_BYTES;
            records[k].nextVertexOffset = k % 2 == 0 ? 2 * VERTEX_WEIGHT_BYTES : VERTEX_WEIGHT_BYTES;
            // Weights can be negative and a vertex's pair need not add up to 1, so the kernels are
            // measured on plain sums of products.
            records[k].weight = random.NextSignedFloat();
        }
    }
    // The weighted offsets are the first RECORDS vectors, the base vertices the rest.
    const zkVec4* Weights() const { return vectors.data(); }
    const zkVec4* Base() const { return vectors.data() + RECORDS; }
};

// Joint matrix (double) applied to a four-vector.
void Apply(const double m[3][4], const zkVec4& v, double out[3]) {
    for (int r = 0; r < 3; r++) {
        // The w multiplies the translation column, so 1 moves a point fully, 0 leaves a direction
        // unmoved and values between move it partly.
        out[r] = m[r][0] * v.x + m[r][1] * v.y + m[r][2] * v.z + m[r][3] * v.w;
    }
}

// The bounds grow from the origin without branches: with m the midpoint of
// the old bound and the new value, low = m - |low - m| and high = m + |high - m|.
// That is the true minimum and maximum up to rounding, which the kernels
// must reproduce exactly.
void ExpectBoundsHold(const zkBounds& bounds, const std::vector<zkDrawVert>& verts) {
    for (int c = 0; c < 3; c++) {
        float low = 0.0f;
        float high = 0.0f;
        float trueLow = 0.0f;
        float trueHigh = 0.0f;
        for (const zkDrawVert& v : verts) {
            const float p = v.xyz[c];
            // With low = -1 and p = 3 the midpoint is 1 and low becomes 1 - 2 = -1, unchanged.
            // With p = -3 the midpoint is -2 and low becomes -2 - 1 = -3.
            const float lowMid = (low + p) / 2.0f;
            low = lowMid - std::fabs(low - lowMid);
            const float highMid = (high + p) / 2.0f;
            high = highMid + std::fabs(high - highMid);
            trueLow = std::min(trueLow, p);
            trueHigh = std::max(trueHigh, p);
        }
        // Rounding depends on the order of the steps, so this bit comparison requires float
        // arithmetic and the vertices in array order. The looser check below ties the result to
        // the real extremes.
        EXPECT_TRUE(SameFloatBits(low, bounds.min[c])) << "axis " << c;
        EXPECT_TRUE(SameFloatBits(high, bounds.max[c])) << "axis " << c;
        EXPECT_NEAR(bounds.min[c], trueLow, 1e-5f) << "axis " << c;
        EXPECT_NEAR(bounds.max[c], trueHigh, 1e-5f) << "axis " << c;
    }
}

TEST_F(SkinningKernelTest, TimingTestVerticesFromWeightedOffsets) {
    const SkinningData data;
    std::vector<zkDrawVert> verts(SkinningData::VERTS, MarkedVertex());
    zkBounds bounds;
    simd().TransformVertsNew(verts.data(), SkinningData::VERTS, bounds, data.joints.data(), data.Weights(),
                             data.records.data(), SkinningData::RECORDS);
    for (int v = 0; v < SkinningData::VERTS; v++) {
        double position[3] = {0, 0, 0};
        for (int k = v * 2; k < v * 2 + 2; k++) {
            double part[3];
            // Dividing the byte offset by the matrix size gives back the joint's index. The
            // reference takes the weight from w of the vector and never reads the one in the
            // record.
            Apply(Widen(data.joints[data.records[k].jointOffset / JOINT_BYTES]).m, data.Weights()[k], part);
            for (int c = 0; c < 3; c++) {
                position[c] += part[c];
            }
        }
        for (int c = 0; c < 3; c++) {
            // The wide limit catches gross errors and the narrow one below measures precision, so
            // a failure of the second alone points to rounding.
            EXPECT_NEAR(verts[v].xyz[c], position[c], 0.5) << "vertex " << v;
            EXPECT_NEAR(verts[v].xyz[c], position[c], 1e-4) << "vertex " << v;
        }
    }
    ExpectBoundsHold(bounds, verts);
}

TEST_F(SkinningKernelTest, TimingTestVerticesAndTangentsFromBlendedJoints) {
    const SkinningData data;
    for (const bool fast : {false, true}) {
        std::vector<zkDrawVert> verts(SkinningData::VERTS, MarkedVertex());
        zkBounds bounds;
        if (fast) {
            simd().TransformVertsAndTangentsFast(verts.data(), SkinningData::VERTS, bounds, data.joints.data(),
                                                 data.Base(), data.records.data(), SkinningData::RECORDS);
        } else {
            simd().TransformVertsAndTangents(verts.data(), SkinningData::VERTS, bounds, data.joints.data(),
                                             data.Base(), data.records.data(), SkinningData::RECORDS);
        }
        for (int v = 0; v < SkinningData::VERTS; v++) {
            // Starts at zero because the weighted joint matrices are summed first and the sum is
            // then applied to all four base vectors of the vertex.
            double blended[3][4] = {};
            // The fast kernel is expected to use the first record of each pair at full weight, so
            // its reference takes one record and a weight of 1.
            const int records = fast ? 1 : 2;
            for (int k = v * 2; k < v * 2 + records; k++) {
                const Joint64 joint = Widen(data.joints[data.records[k].jointOffset / JOINT_BYTES]);
                const double weight = fast ? 1.0 : data.records[k].weight;
                for (int r = 0; r < 3; r++) {
                    for (int c = 0; c < 4; c++) {
                        blended[r][c] += weight * joint.m[r][c];
                    }
                }
            }
            // The order must match the four base vectors of a vertex, since which selects both the
            // input vector and the field it is compared with.
            const zkVec3* outputs[4] = {&verts[v].xyz, &verts[v].normal, &verts[v].tangents[0], &verts[v].tangents[1]};
            for (int which = 0; which < 4; which++) {
                double expected[3];
                Apply(blended, data.Base()[v * 4 + which], expected);
                for (int c = 0; c < 3; c++) {
                    EXPECT_NEAR((*outputs[which])[c], expected[c], 0.1) << (fast ? "fast " : "") << "vertex " << v;
                    EXPECT_NEAR((*outputs[which])[c], expected[c], 1e-4) << (fast ? "fast " : "") << "vertex " << v;
                }
            }
        }
        ExpectBoundsHold(bounds, verts);
    }
}

TEST_F(SkinningKernelTest, FastSkinningEqualsFullSkinningForSingleUnitWeights) {
    const SkinningData data;
    std::vector<vertexWeight_t> single(SkinningData::VERTS);
    for (int v = 0; v < SkinningData::VERTS; v++) {
        // Each vertex has one record of weight 1, so the next vertex is always one record further
        // on. The joints repeat after 64 vertices, so vertex 65 uses joint 1.
        single[v] = {1.0f, (v % SkinningData::JOINTS) * JOINT_BYTES, VERTEX_WEIGHT_BYTES};
    }
    std::vector<zkDrawVert> full(SkinningData::VERTS, MarkedVertex());
    std::vector<zkDrawVert> fast(SkinningData::VERTS, MarkedVertex());
    zkBounds fullBounds;
    zkBounds fastBounds;
    simd().TransformVertsAndTangents(full.data(), SkinningData::VERTS, fullBounds, data.joints.data(), data.Base(),
                                     single.data(), SkinningData::VERTS);
    simd().TransformVertsAndTangentsFast(fast.data(), SkinningData::VERTS, fastBounds, data.joints.data(), data.Base(),
                                         single.data(), SkinningData::VERTS);
    // Compares whole vertices bit for bit. Both arrays began with the same marked bytes, so fields
    // the kernels leave alone, and any padding, match as well.
    EXPECT_EQ(std::memcmp(full.data(), fast.data(), full.size() * sizeof(zkDrawVert)), 0);
    EXPECT_EQ(std::memcmp(&fullBounds, &fastBounds, sizeof(zkBounds)), 0);
}

TEST_F(SkinningKernelTest, WeightedSkinningWalksWeightIndexPairs) {
    const zkJointMat joints[3] = {Translation(4, 0, 0), Translation(0, 4, 0), JointFromRotation(TURN_Z, zkVec3(0, 0, 0))};
    // Vertex 0: joints 0 and 1 (last flag on the second); vertex 1: joint 2 alone.
    const zkVec4 weights[3] = {zkVec4(0, 0, 0, 0.25f), zkVec4(0, 0, 0, 0.75f), zkVec4(2, 0, 0, 1)};
    // Pairs of a joint's byte offset and an end flag. A 0 means that more weights follow for the
    // same vertex, while both 1 and 7 close it, so any nonzero value must count as the end.
    const int index[6] = {0, 0, JOINT_BYTES, 1, 2 * JOINT_BYTES, 7};
    zkDrawVert verts[2] = {MarkedVertex(), MarkedVertex()};
    // The last argument counts weights, not ints, so it is 3 for six entries. Vertex 1 shows that
    // the flag moves the kernel on: the quarter turn takes (2, 0, 0) to (0, 2, 0).
    simd().TransformVertsWeighted(verts, 2, joints, weights, index, 3);
    EXPECT_EQ(verts[0].xyz, zkVec3(1, 3, 0));
    EXPECT_EQ(verts[1].xyz, zkVec3(0, 2, 0));
}

}  // namespace
