// The "testSIMD" console command: times the joint and skinning kernels of the
// current processor against the generic implementation and checks that both
// give the same results within a tolerance.
//
// Every kernel test draws its input from one small generator restarted from
// the same seed, so both processors see identical data on every run and on
// every machine. Each figure is the best of many runs rather than an
// average: interruptions only ever make a run slower.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/core/ThreadPriority.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/simd/SIMD_Generic.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "sys/Sys.h"

int zkSIMD::baseClocks = 0;
bool (*zkSIMD::setThreadPriority)(int level) = Sys_SetThreadPriority;

namespace {

constexpr int TIMING_RUNS = zkSIMD::TEST_RUNS;
constexpr int CLOCK_SCALE = zkSIMD::TEST_CLOCK_SCALE;
constexpr int FIGURES_COLUMN = zkSIMD::TEST_FIGURES_COLUMN;
constexpr int RANDOM_SEED = zkSIMD::TEST_RANDOM_SEED;

constexpr float ANGLE_RANGE = 180.0f;       // degrees either way
constexpr float POSE_TRANSLATION = 10.0f;   // translations of blended and converted joints
constexpr float SKELETON_TRANSLATION = 2.0f;
constexpr float OFFSET_RANGE = 2.0f;        // x, y, z of the skinning vectors

constexpr int NUM_JOINTS = 1024;
constexpr int NUM_VERTS = 1024;
constexpr int NUM_SKIN_JOINTS = 64;
constexpr int NUM_SKIN_VECTORS = 6144;
constexpr int WEIGHTS_PER_VERT = 2;
constexpr int NUM_SKIN_WEIGHTS = NUM_VERTS * WEIGHTS_PER_VERT;
constexpr int WEIGHTS_PER_SKIN_JOINT = NUM_SKIN_WEIGHTS / NUM_SKIN_JOINTS;

constexpr float BLEND_LERP = 0.3f;

constexpr float BLEND_QUAT_TOLERANCE = 0.01f;
constexpr float BLEND_TRANSLATION_TOLERANCE = 0.001f;
constexpr float JOINT_TOLERANCE = 1e-4f;
constexpr float SKIN_POSITION_TOLERANCE = 0.5f;
constexpr float TANGENT_SKIN_POSITION_TOLERANCE = 0.1f;

constexpr const char* VERDICT_OK = "ok";
constexpr const char* VERDICT_FAILED = "^1X";

// The generator of every kernel test's input.
class zkTestRandom {
public:
    int Next() { return random.RandomInt(); }
    // [0, 1)
    float NextFloat() { return static_cast<float>(Next()) / zkRandom::RANGE; }
    // [-1, 1)
    float NextSignedFloat() { return 2.0f * (NextFloat() - 0.5f); }

private:
    zkRandom random{RANDOM_SEED};
};

zkAngles RandomAngles(zkTestRandom& random) {
    const float pitch = random.NextSignedFloat() * ANGLE_RANGE;
    const float yaw = random.NextSignedFloat() * ANGLE_RANGE;
    const float roll = random.NextSignedFloat() * ANGLE_RANGE;
    return zkAngles(pitch, yaw, roll);
}

zkVec3 RandomVec3(zkTestRandom& random, float range) {
    const float x = random.NextSignedFloat() * range;
    const float y = random.NextSignedFloat() * range;
    const float z = random.NextSignedFloat() * range;
    return zkVec3(x, y, z);
}

zkJointQuat RandomJointQuat(zkTestRandom& random) {
    zkJointQuat joint{};
    joint.q = RandomAngles(random).ToQuat();
    joint.t = RandomVec3(random, POSE_TRANSLATION);
    return joint;
}

// A joint matrix stores the transposed rotation: row r holds column r of the orientation.
zkJointMat RandomJointMat(zkTestRandom& random, float translationRange) {
    const zkMat3 rotation = RandomAngles(random).ToMat3();
    const zkVec3 translation = RandomVec3(random, translationRange);
    zkJointMat joint;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            joint[r][c] = rotation[c][r];
        }
        joint[r][3] = translation[r];
    }
    return joint;
}

// Counter readings are whole ticks of the host counter. A difference too
// large for 32 bits is kept as the largest figure, never wrapped round into a
// small one that would pass for the best run; a counter that went backwards
// counts as no time.
int ClockFigure(double before, double after) {
    const double scaled = (after - before) * CLOCK_SCALE;
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(scaled);
}

// A zero figure is never kept for long: the next run replaces it.
void KeepBest(int& best, int figure) {
    if (best == 0 || figure < best) {
        best = figure;
    }
}

double ReadCounter() {
    return zkLib::sys->GetHighResCounter();
}

// The best figure of TIMING_RUNS runs of kernel; prepare runs before each of
// them, outside the measured time.
template <typename Prepare, typename Kernel>
int TimeKernel(Prepare prepare, Kernel kernel) {
    int best = 0;
    for (int run = 0; run < TIMING_RUNS; run++) {
        prepare();
        const double before = ReadCounter();
        kernel();
        const double after = ReadCounter();
        KeepBest(best, ClockFigure(before, after));
    }
    return best;
}

void MeasureBaseClocks() {
    int best = 0;
    for (int run = 0; run < TIMING_RUNS; run++) {
        const double before = ReadCounter();
        const double after = ReadCounter();
        KeepBest(best, ClockFigure(before, after));
    }
    zkSIMD::baseClocks = best;
}

template <typename T>
void Restore(std::vector<T>& target, const std::vector<T>& saved) {
    std::copy(saved.begin(), saved.end(), target.begin());
}

// Prints text and the blanks that bring the line to the figures column.
void PrintLabel(const char* text) {
    zkLib::common->Printf("%s", text);
    const int blanks = FIGURES_COLUMN - zkStr::VisibleLength(text);
    if (blanks > 0) {
        zkLib::common->Printf("%*s", blanks, "");
    }
}

void PrintReferenceLine(const char* label, int count, int referenceBest) {
    PrintLabel(label);
    zkLib::common->Printf("c = %4d, clcks = %5d\n", count, referenceBest - zkSIMD::baseClocks);
}

// The gain in percent, truncated toward zero and held inside the int range.
int GainPercent(int referenceBest, int testedBest, int referenceClocks) {
    return TruncateToInt(static_cast<float>(referenceBest - testedBest) * 100.0f / static_cast<float>(referenceClocks));
}

// Figures are never negative and baseClocks is one of them, so no difference
// below leaves the int range.
void PrintTestedLine(const char* label, bool ok, int count, int referenceBest, int testedBest) {
    PrintLabel(FormatTemp(label, ok ? VERDICT_OK : VERDICT_FAILED));
    const int testedClocks = testedBest - zkSIMD::baseClocks;
    const int referenceClocks = referenceBest - zkSIMD::baseClocks;
    // Without reference time above the overhead a gain has no meaning.
    if (referenceBest != 0 && referenceClocks != 0) {
        zkLib::common->Printf("c = %4d, clcks = %5d, %d%%\n", count, testedClocks,
                              GainPercent(referenceBest, testedBest, referenceClocks));
    } else {
        zkLib::common->Printf("c = %4d, clcks = %5d\n", count, testedClocks);
    }
}

bool Within(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool SameJointQuats(const std::vector<zkJointQuat>& a, const std::vector<zkJointQuat>& b, float quatTolerance,
                    float translationTolerance) {
    for (size_t i = 0; i < a.size(); i++) {
        for (int k = 0; k < 4; k++) {
            if (!Within(a[i].q[k], b[i].q[k], quatTolerance)) {
                return false;
            }
        }
        for (int k = 0; k < 3; k++) {
            if (!Within(a[i].t[k], b[i].t[k], translationTolerance)) {
                return false;
            }
        }
    }
    return true;
}

bool SameJointMats(const std::vector<zkJointMat>& a, const std::vector<zkJointMat>& b, float tolerance) {
    for (size_t i = 0; i < a.size(); i++) {
        for (int k = 0; k < 3 * 4; k++) {
            if (!Within(a[i].mat[k], b[i].mat[k], tolerance)) {
                return false;
            }
        }
    }
    return true;
}

bool SamePositions(const std::vector<zkDrawVert>& a, const std::vector<zkDrawVert>& b, float tolerance) {
    for (size_t i = 0; i < a.size(); i++) {
        for (int k = 0; k < 3; k++) {
            if (!Within(a[i].xyz[k], b[i].xyz[k], tolerance)) {
                return false;
            }
        }
    }
    return true;
}

void TestBlendJoints() {
    zkTestRandom random;
    std::vector<zkJointQuat> joints(NUM_JOINTS);
    std::vector<zkJointQuat> blendJoints(NUM_JOINTS);
    std::vector<int> index(NUM_JOINTS);
    for (int i = 0; i < NUM_JOINTS; i++) {
        joints[i] = RandomJointQuat(random);
        blendJoints[i] = RandomJointQuat(random);
        index[i] = i;
    }

    std::vector<zkJointQuat> reference(joints);
    const int referenceBest = TimeKernel([&] { Restore(reference, joints); }, [&] {
        zkSIMD::generic->BlendJoints(reference.data(), blendJoints.data(), BLEND_LERP, index.data(), NUM_JOINTS);
    });
    PrintReferenceLine("generic->BlendJoints()", NUM_JOINTS, referenceBest);

    std::vector<zkJointQuat> tested(joints);
    const int testedBest = TimeKernel([&] { Restore(tested, joints); }, [&] {
        simdProcessor->BlendJoints(tested.data(), blendJoints.data(), BLEND_LERP, index.data(), NUM_JOINTS);
    });
    const bool ok = SameJointQuats(reference, tested, BLEND_QUAT_TOLERANCE, BLEND_TRANSLATION_TOLERANCE);
    PrintTestedLine("   simd->BlendJoints() %s", ok, NUM_JOINTS, referenceBest, testedBest);
}

void TestConvertJointQuatsToJointMats() {
    zkTestRandom random;
    std::vector<zkJointQuat> jointQuats(NUM_JOINTS);
    for (zkJointQuat& joint : jointQuats) {
        joint = RandomJointQuat(random);
    }

    std::vector<zkJointMat> reference(NUM_JOINTS);
    const int referenceBest = TimeKernel([] {}, [&] {
        zkSIMD::generic->ConvertJointQuatsToJointMats(reference.data(), jointQuats.data(), NUM_JOINTS);
    });
    PrintReferenceLine("generic->ConvertJointQuatsToJointMats()", NUM_JOINTS, referenceBest);

    std::vector<zkJointMat> tested(NUM_JOINTS);
    const int testedBest = TimeKernel([] {}, [&] {
        simdProcessor->ConvertJointQuatsToJointMats(tested.data(), jointQuats.data(), NUM_JOINTS);
    });
    const bool ok = SameJointMats(reference, tested, JOINT_TOLERANCE);
    PrintTestedLine("   simd->ConvertJointQuatsToJointMats() %s", ok, NUM_JOINTS, referenceBest, testedBest);
}

void TestConvertJointMatsToJointQuats() {
    zkTestRandom random;
    std::vector<zkJointMat> jointMats(NUM_JOINTS);
    for (zkJointMat& joint : jointMats) {
        joint = RandomJointMat(random, POSE_TRANSLATION);
    }

    std::vector<zkJointQuat> reference(NUM_JOINTS);
    const int referenceBest = TimeKernel([] {}, [&] {
        zkSIMD::generic->ConvertJointMatsToJointQuats(reference.data(), jointMats.data(), NUM_JOINTS);
    });
    PrintReferenceLine("generic->ConvertJointMatsToJointQuats()", NUM_JOINTS, referenceBest);

    std::vector<zkJointQuat> tested(NUM_JOINTS);
    const int testedBest = TimeKernel([] {}, [&] {
        simdProcessor->ConvertJointMatsToJointQuats(tested.data(), jointMats.data(), NUM_JOINTS);
    });
    const bool ok = SameJointQuats(reference, tested, JOINT_TOLERANCE, JOINT_TOLERANCE);
    PrintTestedLine("   simd->ConvertJointMatsToJointQuats() %s", ok, NUM_JOINTS, referenceBest, testedBest);
}

using jointTransformKernel_t = void (zkSIMDProcessor::*)(zkJointMat* jointMats, const int* parents, int firstJoint,
                                                         int lastJoint);

// TransformJoints and UntransformJoints over a chain of joints, each the
// parent of the next; joint 0 stays as it is.
void TestJointTransform(jointTransformKernel_t kernel, const char* referenceLabel, const char* testedLabel) {
    constexpr int firstJoint = 1;
    constexpr int lastJoint = NUM_JOINTS;

    zkTestRandom random;
    std::vector<zkJointMat> jointMats(NUM_JOINTS + 1);
    std::vector<int> parents(NUM_JOINTS + 1);
    for (int i = 0; i <= NUM_JOINTS; i++) {
        jointMats[i] = RandomJointMat(random, SKELETON_TRANSLATION);
        parents[i] = i - 1;
    }

    std::vector<zkJointMat> reference(jointMats);
    zkSIMDProcessor* const generic = zkSIMD::generic;
    const int referenceBest = TimeKernel([&] { Restore(reference, jointMats); },
                                         [&] { (generic->*kernel)(reference.data(), parents.data(), firstJoint, lastJoint); });
    PrintReferenceLine(referenceLabel, NUM_JOINTS, referenceBest);

    std::vector<zkJointMat> tested(jointMats);
    const int testedBest = TimeKernel([&] { Restore(tested, jointMats); },
                                      [&] { (simdProcessor->*kernel)(tested.data(), parents.data(), firstJoint, lastJoint); });
    const bool ok = SameJointMats(reference, tested, JOINT_TOLERANCE);
    PrintTestedLine(testedLabel, ok, NUM_JOINTS, referenceBest, testedBest);
}

using skinningKernel_t = void (zkSIMDProcessor::*)(zkDrawVert* verts, int numVerts, zkBounds& bounds,
                                                   const zkJointMat* joints, const zkVec4* vectors,
                                                   const vertexWeight_t* index, int numWeights);

// The input of the three skinning tests. The vectors serve as weighted
// offsets and as base vertices alike; every vertex has two weights, and each
// joint carries the weights of 16 consecutive vertices.
struct SkinningInput {
    std::vector<zkJointMat> joints = std::vector<zkJointMat>(NUM_SKIN_JOINTS);
    std::vector<zkVec4> vectors = std::vector<zkVec4>(NUM_SKIN_VECTORS);
    std::vector<vertexWeight_t> weights = std::vector<vertexWeight_t>(NUM_SKIN_WEIGHTS);
};

void BuildSkinningInput(SkinningInput& input) {
    zkTestRandom random;
    for (zkJointMat& joint : input.joints) {
        joint = RandomJointMat(random, SKELETON_TRANSLATION);
    }
    for (zkVec4& vector : input.vectors) {
        const zkVec3 xyz = RandomVec3(random, OFFSET_RANGE);
        vector.Set(xyz.x, xyz.y, xyz.z, random.NextSignedFloat());
    }
    for (int k = 0; k < NUM_SKIN_WEIGHTS; k++) {
        const bool firstOfVertex = k % WEIGHTS_PER_VERT == 0;
        vertexWeight_t& weight = input.weights[k];
        weight.jointOffset = static_cast<int32_t>(k / WEIGHTS_PER_SKIN_JOINT * sizeof(zkJointMat));
        weight.nextVertexOffset = firstOfVertex ? 2 * VERTEX_WEIGHT_BYTES : VERTEX_WEIGHT_BYTES;
        weight.weight = random.NextSignedFloat();
    }
}

void TestSkinning(skinningKernel_t kernel, const char* referenceLabel, const char* testedLabel, float tolerance) {
    SkinningInput input;
    BuildSkinningInput(input);

    auto skin = [&](zkSIMDProcessor* processor, std::vector<zkDrawVert>& verts, zkBounds& bounds) {
        (processor->*kernel)(verts.data(), NUM_VERTS, bounds, input.joints.data(), input.vectors.data(),
                             input.weights.data(), NUM_SKIN_WEIGHTS);
    };

    std::vector<zkDrawVert> reference(NUM_VERTS);
    zkBounds referenceBounds{};
    const int referenceBest = TimeKernel([] {}, [&] { skin(zkSIMD::generic, reference, referenceBounds); });
    PrintReferenceLine(referenceLabel, NUM_VERTS, referenceBest);

    std::vector<zkDrawVert> tested(NUM_VERTS);
    zkBounds testedBounds{};
    const int testedBest = TimeKernel([] {}, [&] { skin(simdProcessor, tested, testedBounds); });
    PrintTestedLine(testedLabel, SamePositions(reference, tested, tolerance), NUM_VERTS, referenceBest, testedBest);
}

void RunKernelTests() {
    TestBlendJoints();
    TestConvertJointQuatsToJointMats();
    TestConvertJointMatsToJointQuats();
    TestJointTransform(&zkSIMDProcessor::TransformJoints, "generic->TransformJoints()",
                       "   simd->TransformJoints() %s");
    TestJointTransform(&zkSIMDProcessor::UntransformJoints, "generic->UntransformJoints()",
                       "   simd->UntransformJoints() %s");
    TestSkinning(&zkSIMDProcessor::TransformVertsNew, "generic->TransformVertsNew()",
                 "   simd->TransformVertsNew() %s", SKIN_POSITION_TOLERANCE);
    TestSkinning(&zkSIMDProcessor::TransformVertsAndTangents, "generic->TransformVertsAndTangents()",
                 "   simd->TransformVertsAndTangents() %s", TANGENT_SKIN_POSITION_TOLERANCE);
    TestSkinning(&zkSIMDProcessor::TransformVertsAndTangentsFast, "generic->TransformVertsAndTangentsFast()",
                 "   simd->TransformVertsAndTangentsFast() %s", TANGENT_SKIN_POSITION_TOLERANCE);
}

}  // namespace

// The thread goes back to the normal priority afterwards, not to the one it
// had before: the command assumes it runs on a thread at normal priority.
void zkSIMD::Test(const zkCmdArgs& /*args*/) {
    setThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
    zkLib::common->SetScreenUpdateOnPrint(true);

    zkLib::common->Printf("using %s for SIMD processing\n", simdProcessor->GetName());
    MeasureBaseClocks();
    RunKernelTests();

    zkLib::common->SetScreenUpdateOnPrint(false);
    setThreadPriority(THREAD_PRIORITY_NORMAL);
}
