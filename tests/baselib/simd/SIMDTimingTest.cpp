// The "testSIMD" command: its printed lines, the figures it takes from the
// host counter, the input each kernel sees, the tolerances behind the
// verdicts, and the screen-update and thread-priority calls around the run.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Lib.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/simd/SIMD_Generic.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CmdSystem.h"
#include "tests/baselib/simd/KernelTestRandom.h"
#include "tests/baselib/simd/ProcessorScope.h"
#include "tests/support/TestHost.h"

namespace {

constexpr int RUNS = zkSIMD::TEST_RUNS;
constexpr int CLOCK_SCALE = zkSIMD::TEST_CLOCK_SCALE;
constexpr int FIGURES_COLUMN = zkSIMD::TEST_FIGURES_COLUMN;
constexpr int ELEMENTS = 1024;
constexpr int SKIN_JOINTS = 64;
constexpr int SKIN_VECTORS = 6144;
constexpr int SKIN_WEIGHTS = 2048;

// The kernel tests in the order the command runs them.
enum Kernel {
    BLEND_JOINTS,
    QUATS_TO_MATS,
    MATS_TO_QUATS,
    TRANSFORM_JOINTS,
    UNTRANSFORM_JOINTS,
    TRANSFORM_VERTS_NEW,
    TRANSFORM_VERTS_AND_TANGENTS,
    TRANSFORM_VERTS_AND_TANGENTS_FAST,
    KERNEL_COUNT
};

const char* const KERNEL_NAMES[KERNEL_COUNT] = {
    "BlendJoints",       "ConvertJointQuatsToJointMats", "ConvertJointMatsToJointQuats",
    "TransformJoints",   "UntransformJoints",            "TransformVertsNew",
    "TransformVertsAndTangents", "TransformVertsAndTangentsFast",
};

// Counter readings of the run: 2048 overhead pairs, then per kernel 2048
// reference pairs and 2048 pairs of the processor under test.
constexpr int TOTAL_READS = 2 * RUNS * (1 + 2 * KERNEL_COUNT);

// ---------------------------------------------------------------------------
// Expected lines.

std::string Format(const char* fmt, int a, int b) {
    char text[128];
    std::snprintf(text, sizeof(text), fmt, a, b);
    return text;
}

std::string Padded(const std::string& text, int visibleLength) {
    return text + std::string(static_cast<size_t>(FIGURES_COLUMN - visibleLength), ' ');
}

std::string ReferenceLine(int kernel, int clocks) {
    const std::string label = std::string("generic->") + KERNEL_NAMES[kernel] + "()";
    return Padded(label, static_cast<int>(label.size())) + Format("c = %4d, clcks = %5d", ELEMENTS, clocks);
}

// The verdict "^1X" shows as one character after its colour escape.
std::string TestedLabel(int kernel, const std::string& verdict) {
    return std::string("   simd->") + KERNEL_NAMES[kernel] + "() " + verdict;
}

std::string TestedLine(int kernel, const std::string& verdict, int clocks) {
    const std::string label = TestedLabel(kernel, verdict);
    const int visible = static_cast<int>(label.size()) - (verdict == "^1X" ? 2 : 0);
    return Padded(label, visible) + Format("c = %4d, clcks = %5d", ELEMENTS, clocks);
}

std::string TestedLineWithGain(int kernel, int clocks, int gain) {
    return TestedLine(kernel, "ok", clocks) + ", " + std::to_string(gain) + "%";
}

std::string Header(const char* processorName) {
    return std::string("using ") + processorName + " for SIMD processing";
}

// The lines of a run in which every figure is 0 (the host counter stands still).
std::vector<std::string> StillCounterLines(const char* processorName, const std::vector<std::string>& verdicts) {
    std::vector<std::string> lines = {Header(processorName)};
    for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
        lines.push_back(ReferenceLine(kernel, 0));
        lines.push_back(TestedLine(kernel, verdicts[kernel], 0));
    }
    return lines;
}

std::vector<std::string> StillCounterLines(const char* processorName, const std::string& verdict) {
    return StillCounterLines(processorName, std::vector<std::string>(KERNEL_COUNT, verdict));
}

// ---------------------------------------------------------------------------
// Observers.

struct PriorityCall {
    int level;
    size_t linesBefore;
    size_t screenUpdatesBefore;
};
std::vector<PriorityCall> priorityCalls;

bool RecordPriority(int level) {
    const zkTestCommon& common = TestHost().common;
    priorityCalls.push_back({level, common.lines.size(), common.screenUpdateCalls.size()});
    return true;
}

// A counter whose two readings of every pair lie `ticks(pair)` apart.
class zkScriptedCounterSys : public zkTestSys {
public:
    std::function<double(int pair)> ticks;
    int reads = 0;

    double GetHighResCounter() override {
        if (reads % 2 == 1) {
            now += ticks(reads / 2);
        }
        reads++;
        return now;
    }

private:
    double now = 5000.0;
};

template <typename T>
std::vector<uint8_t> Bytes(const T* data, int count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + sizeof(T) * static_cast<size_t>(count));
}

template <typename T>
std::vector<T> As(const std::vector<uint8_t>& bytes) {
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// What the processor under test saw of one kernel.
struct KernelObservation {
    int calls = 0;
    std::vector<std::vector<uint8_t>> firstInputs;  // every input array, as at the first call
    std::vector<double> firstScalars;               // the count and other plain arguments of the first call
    int changedInPlaceInputs = 0;                   // later calls whose in-place input differed from the first
};

// A processor whose timed kernels record what they are given and compute
// nothing, so that a whole run of the command takes little time. Each kernel
// moves one value of its result by `toleranceShare` times the command's
// tolerance for that kernel (the translations of BlendJoints, which have a
// tolerance of their own, by `translationShare`): values of an output area
// are set, values that the kernel changes in place are moved from what they
// were.
class zkObservedProcessor : public zkSIMD_Generic {
public:
    static constexpr int MOVED = 7;  // the element whose result is moved

    zkObservedProcessor(const char* name, float toleranceShare, float translationShare)
        : name(name), share(toleranceShare), translationShare(translationShare) {}
    zkObservedProcessor(const char* name, float toleranceShare)
        : zkObservedProcessor(name, toleranceShare, toleranceShare) {}

    KernelObservation observed[KERNEL_COUNT];

    const char* GetName() const override { return name; }

    void BlendJoints(zkJointQuat* joints, const zkJointQuat* blendJoints, float lerp, const int* index,
                     int numJoints) override {
        if (FirstCall(BLEND_JOINTS)) {
            Keep(BLEND_JOINTS, {Bytes(joints, numJoints), Bytes(blendJoints, numJoints), Bytes(index, numJoints)},
                 {lerp, static_cast<double>(numJoints)});
        } else {
            CheckInPlace(BLEND_JOINTS, joints, numJoints);
        }
        joints[MOVED].q.x += share * 0.01f;
        joints[MOVED].t.y += translationShare * 0.001f;
    }
    void ConvertJointQuatsToJointMats(zkJointMat* jointMats, const zkJointQuat* jointQuats, int numJoints) override {
        if (FirstCall(QUATS_TO_MATS)) {
            Keep(QUATS_TO_MATS, {Bytes(jointQuats, numJoints)}, {static_cast<double>(numJoints)});
        }
        jointMats[MOVED][1][2] = share * 1e-4f;
    }
    void ConvertJointMatsToJointQuats(zkJointQuat* jointQuats, const zkJointMat* jointMats, int numJoints) override {
        if (FirstCall(MATS_TO_QUATS)) {
            Keep(MATS_TO_QUATS, {Bytes(jointMats, numJoints)}, {static_cast<double>(numJoints)});
        }
        jointQuats[MOVED].q.w = share * 1e-4f;
        jointQuats[MOVED].t.x = share * 1e-4f;
    }
    void TransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) override {
        ObserveJointTransform(TRANSFORM_JOINTS, jointMats, parents, firstJoint, lastJoint);
        jointMats[lastJoint][2][0] += share * 1e-4f;
    }
    void UntransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) override {
        ObserveJointTransform(UNTRANSFORM_JOINTS, jointMats, parents, firstJoint, lastJoint);
        jointMats[firstJoint][0][1] += share * 1e-4f;
    }
    void TransformVertsNew(zkDrawVert* verts, int numVerts, zkBounds&, const zkJointMat* joints,
                           const zkVec4* weights, const vertexWeight_t* index, int) override {
        ObserveSkinning(TRANSFORM_VERTS_NEW, numVerts, joints, weights, index);
        verts[MOVED].xyz.z = share * 0.5f;
    }
    void TransformVertsAndTangents(zkDrawVert* verts, int numVerts, zkBounds&, const zkJointMat* joints,
                                   const zkVec4* base, const vertexWeight_t* index, int) override {
        ObserveSkinning(TRANSFORM_VERTS_AND_TANGENTS, numVerts, joints, base, index);
        verts[MOVED].xyz.x = share * 0.1f;
    }
    void TransformVertsAndTangentsFast(zkDrawVert* verts, int numVerts, zkBounds&, const zkJointMat* joints,
                                       const zkVec4* base, const vertexWeight_t* index, int) override {
        ObserveSkinning(TRANSFORM_VERTS_AND_TANGENTS_FAST, numVerts, joints, base, index);
        verts[MOVED].xyz.y = share * 0.1f;
    }

private:
    // The inputs are copied at the first call only; the one array that a
    // kernel changes in place is compared with that copy at every later call.
    bool FirstCall(Kernel kernel) { return observed[kernel].calls++ == 0; }
    void Keep(Kernel kernel, std::vector<std::vector<uint8_t>>&& inputs, std::vector<double>&& scalars) {
        observed[kernel].firstInputs = std::move(inputs);
        observed[kernel].firstScalars = std::move(scalars);
    }
    template <typename T>
    void CheckInPlace(Kernel kernel, const T* inPlace, int count) {
        const std::vector<uint8_t>& first = observed[kernel].firstInputs[0];
        if (first.size() != sizeof(T) * static_cast<size_t>(count) || std::memcmp(inPlace, first.data(), first.size()) != 0) {
            observed[kernel].changedInPlaceInputs++;
        }
    }
    void ObserveJointTransform(Kernel kernel, const zkJointMat* jointMats, const int* parents, int firstJoint,
                               int lastJoint) {
        if (FirstCall(kernel)) {
            Keep(kernel, {Bytes(jointMats, lastJoint + 1), Bytes(parents, lastJoint + 1)},
                 {static_cast<double>(firstJoint), static_cast<double>(lastJoint)});
        } else {
            CheckInPlace(kernel, jointMats, lastJoint + 1);
        }
    }
    void ObserveSkinning(Kernel kernel, int numVerts, const zkJointMat* joints, const zkVec4* vectors,
                         const vertexWeight_t* index) {
        if (FirstCall(kernel)) {
            Keep(kernel, {Bytes(joints, SKIN_JOINTS), Bytes(vectors, SKIN_VECTORS), Bytes(index, SKIN_WEIGHTS)},
                 {static_cast<double>(numVerts)});
        }
    }

    const char* name;
    float share;
    float translationShare;
};

// ---------------------------------------------------------------------------
// The input data, drawn here from the generator in the documented order.

zkAngles RandomAngles(zkKernelTestRandom& random) {
    const float pitch = random.NextSignedFloat() * 180.0f;
    const float yaw = random.NextSignedFloat() * 180.0f;
    const float roll = random.NextSignedFloat() * 180.0f;
    return zkAngles(pitch, yaw, roll);
}

zkVec3 RandomVec3(zkKernelTestRandom& random, float scale) {
    const float x = random.NextSignedFloat() * scale;
    const float y = random.NextSignedFloat() * scale;
    const float z = random.NextSignedFloat() * scale;
    return zkVec3(x, y, z);
}

zkJointQuat RandomJointQuat(zkKernelTestRandom& random) {
    zkJointQuat joint{};
    joint.q = RandomAngles(random).ToQuat();
    joint.t = RandomVec3(random, 10.0f);
    return joint;
}

zkJointMat RandomJointMat(zkKernelTestRandom& random, float translationScale) {
    const zkMat3 m = RandomAngles(random).ToMat3();
    const zkVec3 t = RandomVec3(random, translationScale);
    zkJointMat joint;
    for (int r = 0; r < 3; r++) {
        joint[r][0] = m[0][r];
        joint[r][1] = m[1][r];
        joint[r][2] = m[2][r];
        joint[r][3] = t[r];
    }
    return joint;
}

void ExpectSameFloats(const float* expected, const float* actual, int count, const char* what) {
    for (int i = 0; i < count; i++) {
        ASSERT_TRUE(SameFloatBits(expected[i], actual[i])) << what << " float " << i;
    }
}

// The fourth float of a joint quaternion carries nothing and is not compared.
void ExpectSameJointQuats(const std::vector<zkJointQuat>& expected, const std::vector<zkJointQuat>& actual,
                          const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size() && !testing::Test::HasFatalFailure(); i++) {
        ExpectSameFloats(&expected[i].q.x, &actual[i].q.x, 4, what);
        ExpectSameFloats(&expected[i].t.x, &actual[i].t.x, 3, what);
    }
}

void ExpectSameJointMats(const std::vector<zkJointMat>& expected, const std::vector<zkJointMat>& actual,
                         const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    ExpectSameFloats(expected[0].ToFloatPtr(), actual[0].ToFloatPtr(), static_cast<int>(expected.size()) * 12, what);
}

void ExpectBlendInput(const KernelObservation& seen) {
    zkKernelTestRandom random;
    std::vector<zkJointQuat> a;
    std::vector<zkJointQuat> b;
    for (int i = 0; i < ELEMENTS; i++) {
        a.push_back(RandomJointQuat(random));
        b.push_back(RandomJointQuat(random));
    }
    ExpectSameJointQuats(a, As<zkJointQuat>(seen.firstInputs[0]), "blended set");
    ExpectSameJointQuats(b, As<zkJointQuat>(seen.firstInputs[1]), "target set");
    const std::vector<int> index = As<int>(seen.firstInputs[2]);
    for (int i = 0; i < ELEMENTS; i++) {
        ASSERT_EQ(index[i], i);
    }
    EXPECT_EQ(seen.firstScalars, (std::vector<double>{0.3f, ELEMENTS}));
}

void ExpectConvertInputs(const KernelObservation& quatsSeen, const KernelObservation& matsSeen) {
    zkKernelTestRandom quatRandom;
    std::vector<zkJointQuat> quats;
    for (int i = 0; i < ELEMENTS; i++) {
        quats.push_back(RandomJointQuat(quatRandom));
    }
    ExpectSameJointQuats(quats, As<zkJointQuat>(quatsSeen.firstInputs[0]), "joint quaternions");
    EXPECT_EQ(quatsSeen.firstScalars, (std::vector<double>{ELEMENTS}));

    zkKernelTestRandom matRandom;
    std::vector<zkJointMat> mats;
    for (int i = 0; i < ELEMENTS; i++) {
        mats.push_back(RandomJointMat(matRandom, 10.0f));
    }
    ExpectSameJointMats(mats, As<zkJointMat>(matsSeen.firstInputs[0]), "joint matrices");
    EXPECT_EQ(matsSeen.firstScalars, (std::vector<double>{ELEMENTS}));
}

void ExpectJointTransformInput(const KernelObservation& seen) {
    zkKernelTestRandom random;
    std::vector<zkJointMat> mats;
    for (int i = 0; i <= ELEMENTS; i++) {
        mats.push_back(RandomJointMat(random, 2.0f));
    }
    ExpectSameJointMats(mats, As<zkJointMat>(seen.firstInputs[0]), "skeleton");
    const std::vector<int> parents = As<int>(seen.firstInputs[1]);
    for (int i = 1; i <= ELEMENTS; i++) {
        ASSERT_EQ(parents[i], i - 1);
    }
    EXPECT_EQ(seen.firstScalars, (std::vector<double>{1, ELEMENTS}));
}

void ExpectSkinningInput(const KernelObservation& seen) {
    zkKernelTestRandom random;
    std::vector<zkJointMat> joints;
    for (int i = 0; i < SKIN_JOINTS; i++) {
        joints.push_back(RandomJointMat(random, 2.0f));
    }
    std::vector<float> vectors;
    for (int i = 0; i < SKIN_VECTORS; i++) {
        const zkVec3 xyz = RandomVec3(random, 2.0f);
        vectors.insert(vectors.end(), {xyz.x, xyz.y, xyz.z, random.NextSignedFloat()});
    }
    ExpectSameJointMats(joints, As<zkJointMat>(seen.firstInputs[0]), "skinning joints");
    ExpectSameFloats(vectors.data(), As<float>(seen.firstInputs[1]).data(), SKIN_VECTORS * 4, "skinning vectors");

    const std::vector<vertexWeight_t> weights = As<vertexWeight_t>(seen.firstInputs[2]);
    for (int k = 0; k < SKIN_WEIGHTS; k++) {
        ASSERT_EQ(weights[k].jointOffset, k / 32 * 48) << k;
        ASSERT_EQ(weights[k].nextVertexOffset, k % 2 == 0 ? 24 : 12) << k;
        ASSERT_TRUE(SameFloatBits(random.NextSignedFloat(), weights[k].weight)) << k;
    }
    EXPECT_EQ(seen.firstScalars, (std::vector<double>{ELEMENTS}));
}

// ---------------------------------------------------------------------------

class SIMDTimingTest : public testing::Test {
protected:
    void SetUp() override {
        priorityCalls.clear();
        zkSIMD::setThreadPriority = RecordPriority;
    }
    void TearDown() override {
        zkSIMD::setThreadPriority = savedPriority;
        simdProcessor = savedProcessor;
        zkSIMD::generic = savedGeneric;
        zkLib::sys = savedSys;
    }

    static void RunCommand() {
        const cmdFunction_t handler = zkSIMD::Test;
        handler(zkCmdArgs("testSIMD", false));
    }

    // Both the reference and the processor under test compute nothing.
    void UseIdleProcessors(zkObservedProcessor& reference, zkObservedProcessor& tested) {
        zkSIMD::generic = &reference;
        simdProcessor = &tested;
    }

    zkProcessorScope processor;
    zkSIMDProcessor* const savedProcessor = simdProcessor;
    zkSIMD_Generic* const savedGeneric = zkSIMD::generic;
    bool (*const savedPriority)(int level) = zkSIMD::setThreadPriority;
    zkSys* const savedSys = zkLib::sys;
};

// The one run with the real kernels: the generic processor is both the
// reference and the processor under test, so every verdict is "ok".
TEST_F(SIMDTimingTest, GenericAgainstItself) {
    zkSIMD::baseClocks = 12345;

    RunCommand();

    const zkTestCommon& common = TestHost().common;
    EXPECT_EQ(common.lines, StillCounterLines("generic code", "ok"));
    EXPECT_EQ(common.pending, "");
    EXPECT_EQ(zkSIMD::baseClocks, 0);
    EXPECT_EQ(simdProcessor, savedProcessor);

    // Every print shows at once while the command runs.
    const size_t lines = 1 + 2 * KERNEL_COUNT;
    const std::vector<zkScreenUpdateCall>& updates = common.screenUpdateCalls;
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[0].set);
    EXPECT_EQ(updates[0].linesBefore, 0u);
    EXPECT_FALSE(updates[1].set);
    EXPECT_EQ(updates[1].linesBefore, lines);

    // Time-critical before anything else, normal after everything.
    ASSERT_EQ(priorityCalls.size(), 2u);
    EXPECT_EQ(priorityCalls[0].level, 15);
    EXPECT_EQ(priorityCalls[0].screenUpdatesBefore, 0u);
    EXPECT_EQ(priorityCalls[1].level, 0);
    EXPECT_EQ(priorityCalls[1].linesBefore, lines);
    EXPECT_EQ(priorityCalls[1].screenUpdatesBefore, 2u);
}

// Scripted ticks between the two readings of each timed run. The overhead
// runs are 10 ticks, with a 2 that a later 0 throws away again (a kept 0 is
// replaced by the next run), so the overhead is 10 ticks: 640 clocks.
TEST_F(SIMDTimingTest, FiguresAreTheBestRunsLessTheOverhead) {
    struct Phase {
        double usual;     // ticks of every run
        int oddRun;       // the run that differs (-1: none)
        double oddTicks;  // its ticks
    };
    // Per kernel: the reference runs, then the runs of the processor under test.
    const Phase phases[KERNEL_COUNT][2] = {
        {{10, -1, 0}, {7, -1, 0}},            // reference no slower than the overhead: no gain
        {{20, RUNS - 1, 13}, {12, -1, 0}},    // the last run counts
        {{30, -1, 0}, {40, 0, 11}},           // the first run counts
        {{16, -1, 0}, {24, -1, 0}},           // a loss, truncated toward zero
        {{0, -1, 0}, {12, -1, 0}},            // reference best 0: no gain
        {{14, -1, 0}, {14, -1, 0}},           // no gain, no loss
        {{50, -1, 0}, {1, -1, 0}},            // faster than the overhead
        {{100, -1, 0}, {5e7, -1, 0}},         // 3.2e9 clocks do not fit 32 bits
    };
    auto ticksOfRun = [](const Phase& phase, int run) { return run == phase.oddRun ? phase.oddTicks : phase.usual; };

    zkScriptedCounterSys counter;
    counter.ticks = [&](int pair) {
        if (pair < RUNS) {
            return pair == 500 ? 2.0 : pair == 1000 ? 0.0 : 10.0;
        }
        const int kernelPair = pair - RUNS;
        const int kernel = kernelPair / (2 * RUNS);
        const int side = kernelPair % (2 * RUNS) / RUNS;
        return ticksOfRun(phases[kernel][side], kernelPair % RUNS);
    };
    zkLib::sys = &counter;
    zkObservedProcessor reference("idle reference", 0.0f);
    zkObservedProcessor tested("idle code", 0.0f);
    UseIdleProcessors(reference, tested);

    RunCommand();

    const int base = 10 * CLOCK_SCALE;
    EXPECT_EQ(zkSIMD::baseClocks, base);
    EXPECT_EQ(counter.reads, TOTAL_READS);

    const int referenceBest[KERNEL_COUNT] = {10 * 64, 13 * 64, 30 * 64, 16 * 64, 0, 14 * 64, 50 * 64, 100 * 64};
    const int testedBest[KERNEL_COUNT] = {7 * 64, 12 * 64, 11 * 64, 24 * 64, 12 * 64, 14 * 64, 1 * 64, INT_MAX};
    std::vector<std::string> expected = {Header("idle code")};
    for (int k = 0; k < KERNEL_COUNT; k++) {
        expected.push_back(ReferenceLine(k, referenceBest[k] - base));
        const int testedClocks = testedBest[k] - base;
        const int referenceClocks = referenceBest[k] - base;
        if (referenceBest[k] == 0 || referenceClocks == 0) {
            expected.push_back(TestedLine(k, "ok", testedClocks));
        } else {
            const float gain = static_cast<float>(referenceBest[k] - testedBest[k]) * 100.0f /
                               static_cast<float>(referenceClocks);
            expected.push_back(TestedLineWithGain(k, testedClocks, static_cast<int>(gain)));
        }
    }
    EXPECT_EQ(TestHost().common.lines, expected);

    // The gains written out: (832 - 768) x 100 / (832 - 640) and so on.
    EXPECT_EQ(expected[4], TestedLineWithGain(1, 12 * 64 - base, 33));
    EXPECT_EQ(expected[6], TestedLineWithGain(2, 11 * 64 - base, 95));
    EXPECT_EQ(expected[8], TestedLineWithGain(3, 24 * 64 - base, -133));
    EXPECT_EQ(expected[12], TestedLineWithGain(5, 14 * 64 - base, 0));
    EXPECT_EQ(expected[14], TestedLineWithGain(6, 1 * 64 - base, 122));
}

TEST_F(SIMDTimingTest, BaseClocksFromASteadyCounter) {
    TestHost().sys.counter = 1.0e6;
    TestHost().sys.counterStep = 3.0;
    zkObservedProcessor reference("idle reference", 0.0f);
    zkObservedProcessor tested("idle code", 0.0f);
    UseIdleProcessors(reference, tested);

    RunCommand();

    EXPECT_EQ(zkSIMD::baseClocks, 3 * CLOCK_SCALE);
    // Every timed run reads the counter twice, too, so no figure rises above the overhead.
    EXPECT_EQ(TestHost().common.lines[1], ReferenceLine(BLEND_JOINTS, 0));
    EXPECT_EQ(TestHost().common.lines[2], TestedLine(BLEND_JOINTS, "ok", 0));
}

TEST_F(SIMDTimingTest, VerdictsFollowEachKernelsTolerance) {
    const std::string X = "^1X";
    struct Case {
        float toleranceShare;
        float translationShare;
        std::vector<std::string> verdicts;
    };
    const Case cases[] = {
        {1.5f, 1.5f, std::vector<std::string>(KERNEL_COUNT, X)},
        {0.5f, 0.5f, std::vector<std::string>(KERNEL_COUNT, "ok")},
        {0.5f, 1.5f, {X, "ok", "ok", "ok", "ok", "ok", "ok", "ok"}},
        {1.5f, 0.5f, std::vector<std::string>(KERNEL_COUNT, X)},
    };
    for (const Case& c : cases) {
        TestHost().common.Clear();
        zkObservedProcessor reference("idle reference", 0.0f);
        zkObservedProcessor tested("idle code", c.toleranceShare, c.translationShare);
        UseIdleProcessors(reference, tested);

        RunCommand();

        EXPECT_EQ(TestHost().common.lines, StillCounterLines("idle code", c.verdicts))
            << c.toleranceShare << " " << c.translationShare;
        EXPECT_EQ(simdProcessor, &tested);
    }
}

// Both processors move their results by the same amount, so the in-place
// inputs would drift from run to run if they were not restored.
TEST_F(SIMDTimingTest, EveryRunSeesTheSameGeneratedInput) {
    zkObservedProcessor reference("idle reference", 1.0f);
    zkObservedProcessor tested("idle code", 1.0f);
    UseIdleProcessors(reference, tested);

    RunCommand();

    EXPECT_EQ(TestHost().common.lines, StillCounterLines("idle code", "ok"));
    for (const zkObservedProcessor* processor : {&reference, &tested}) {
        SCOPED_TRACE(processor->GetName());
        const KernelObservation* seen = processor->observed;
        for (int kernel = 0; kernel < KERNEL_COUNT; kernel++) {
            EXPECT_EQ(seen[kernel].calls, RUNS) << KERNEL_NAMES[kernel];
            EXPECT_EQ(seen[kernel].changedInPlaceInputs, 0) << KERNEL_NAMES[kernel];
        }
        ExpectBlendInput(seen[BLEND_JOINTS]);
        ExpectConvertInputs(seen[QUATS_TO_MATS], seen[MATS_TO_QUATS]);
        ExpectJointTransformInput(seen[TRANSFORM_JOINTS]);
        ExpectJointTransformInput(seen[UNTRANSFORM_JOINTS]);
        ExpectSkinningInput(seen[TRANSFORM_VERTS_NEW]);
        ExpectSkinningInput(seen[TRANSFORM_VERTS_AND_TANGENTS]);
        ExpectSkinningInput(seen[TRANSFORM_VERTS_AND_TANGENTS_FAST]);
    }
}

}  // namespace
