// Building animation frames: 200 instances of a 70-joint skeleton playing
// two cycles mixed 0.5/0.5, one frame per instance per step (16 ms apart),
// through the animator's CreateFrame; against the same work in plain scalar
// C++ (the same slerp, fully expanded frames, no SIMD kernels) and Cal3D
// (blendCycle, updateAnimation, updateSkeleton; no skinning). Before timing,
// the model-space joint positions of all three must agree to 1e-4 (root
// motion off). Also reported: our time with a third anim on a torso channel.

#include <benchmark/benchmark.h>

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimManager.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

constexpr int INSTANCES = 200;
constexpr int JOINTS = 70;
// Frames and gaps are counted separately: 25 frames leave 24 gaps, which at 24 a second make a
// cycle of exactly 1000 ms. ScalarPose and MakeCalAnimation both derive their length from FRAMES -
// 1.
constexpr int FRAMES = 25;
constexpr int FRAME_RATE = 24;
constexpr int STEP_MS = 16;
constexpr float TOLERANCE = 1e-4f;

// A tree of 70 joints (each joint's parent is an earlier one); every joint
// animates its rotation, the root nothing else (no root motion).
animtest::AnimSpec MakeSkeletonAnim(float phase) {
    animtest::AnimSpec spec;
    spec.frameRate = FRAME_RATE;
    for (int j = 0; j < JOINTS; j++) {
        // Parents follow a binary tree: joints 1 and 2 hang on 0, joints 3 and 4 on 1, and so on
        // up to 69 on 34. A parent's index is lower than its child's, which ScalarFrame and
        // SetupCal rely on to go through the joints in a single pass.
        const int parent = j == 0 ? -1 : (j - 1) / 2;
        // Each joint owns three consecutive values starting at 3 * j, so joint 5 reads values 15
        // to 17. The value loop below and Expand keep to this layout.
        spec.joints.push_back({"joint" + std::to_string(j), parent, 56, 3 * j});
        zkJointQuat base{};
        base.t.Set(j == 0 ? 0.0f : 3.0f, j == 0 ? 0.0f : 0.5f * static_cast<float>(j % 3), j == 0 ? 0.0f : 1.0f);
        base.q.Set(0, 0, 0, 1);
        spec.baseFrame.push_back(base);
    }
    spec.numComponents = 3 * JOINTS;
    for (int f = 0; f < FRAMES; f++) {
        std::vector<float> values;
        for (int j = 0; j < JOINTS; j++) {
            const float angle = phase + 0.26f * static_cast<float>(f) + 0.7f * static_cast<float>(j);
            // The three amplitudes keep the squared length at or below 0.09 + 0.04 + 0.0625 =
            // 0.1925, so the fourth quaternion component can be rebuilt as a real number of at
            // least about 0.898. Larger amplitudes could break that.
            values.push_back(0.3f * std::sin(angle));
            values.push_back(0.2f * std::cos(1.3f * angle));
            values.push_back(0.25f * std::sin(0.7f * angle + 1.0f));
        }
        spec.frames.push_back(values);
    }
    return spec;
}

// The specs are the common source of all three implementations: as text files for the animator,
// expanded for the scalar code and as keyframes for Cal3D.
struct World {
    animtest::AnimSpec walk = MakeSkeletonAnim(0.0f);
    animtest::AnimSpec run = MakeSkeletonAnim(1.7f);
    animtest::AnimSpec wave = MakeSkeletonAnim(3.1f);
    animtest::SkeletonModels models;
    benchfigure::SingleModelDefDecls decls;
    std::unique_ptr<animtest::ModelDefRecord> record;
};

World& TheWorld() {
    static World world;
    return world;
}

void SetupWorld() {
    World& world = TheWorld();
    TestHost().fileSystem.AddFile("models/walk.md5anim", world.walk.Text());
    TestHost().fileSystem.AddFile("models/run.md5anim", world.run.Text());
    TestHost().fileSystem.AddFile("models/wave.md5anim", world.wave.Text());
    world.models.models["models/tree.md5mesh"] =
        std::make_unique<animtest::SkeletonModel>("models/tree.md5mesh", world.walk.joints);
    // The global managers are pointed into the static World, not at locals, so they stay valid
    // after this function returns.
    renderModelManager = &world.models;
    // The order of the anim entries counts, since MakeAnimators asks for them by number: 1 is
    // walk, 2 is run and 3 is wave.
    world.record = std::make_unique<animtest::ModelDefRecord>(
        "tree", "{ mesh models/tree.md5mesh channel torso ( *joint2 ) anim walk models/walk.md5anim "
                "anim run models/run.md5anim anim wave models/wave.md5anim }");
    world.decls.record = world.record.get();
    declManager = &world.decls;
}

// --- ours -------------------------------------------------------------------

std::vector<std::unique_ptr<zkAnimator>> MakeAnimators(bool torso) {
    std::vector<std::unique_ptr<zkAnimator>> animators;
    for (int i = 0; i < INSTANCES; i++) {
        auto animator = std::make_unique<zkAnimator>();
        animator->SetOptionFlag(true);  // root motion off
        animator->SetModel("tree");
        animator->CycleAnim(ANIMCHANNEL_ALL, 1, 0, 0);
        animator->CycleAnim(ANIMCHANNEL_ALL, 2, 1, 0);
        zkAnimBlend* slots = animator->CurrentAnim(ANIMCHANNEL_ALL);
        // Both cycles from time 0 at half weight.
        for (int s = 0; s < 2; s++) {
            slots[s].Reset(animator->ModelDef());
        }
        // Run goes into slot 0 and walk into slot 1, the same order in which ScalarFrame starts
        // from run and slerps towards walk. The CycleAnim calls on the animator above passed
        // different times, 0 and 1, so both slots are reset and started again from 0.
        slots[0].CycleAnim(animator->ModelDef(), 2, 0, 0);
        slots[1].CycleAnim(animator->ModelDef(), 1, 0, 0);
        for (int s = 0; s < 2; s++) {
            // Start and end value are equal, so the weight does not move during a blend and
            // matches the fixed 0.5 of ScalarFrame and the blendCycle weights in SetupCal.
            slots[s].blendStartValue = 0.5f;
            slots[s].blendEndValue = 0.5f;
        }
        if (torso) {
            animator->CycleAnim(ANIMCHANNEL_TORSO, 3, 0, 0);
        }
        animators.push_back(std::move(animator));
    }
    return animators;
}

// --- plain scalar C++ ---------------------------------------------------------

struct ScalarAnim {
    std::vector<zkJointQuat> frames;  // FRAMES x JOINTS, expanded
};

// Turns a spec into full joints for every frame, stored frame by frame: joint j of frame f is
// entry f * JOINTS + j, so joint 5 of frame 2 is entry 145. Translations are copied from the base
// frame because only rotations are animated. MakeCalAnimation uses the same result, so Cal3D and
// the scalar code start from identical keys.
ScalarAnim Expand(const animtest::AnimSpec& spec) {
    ScalarAnim anim;
    for (int f = 0; f < FRAMES; f++) {
        for (int j = 0; j < JOINTS; j++) {
            zkJointQuat joint = spec.baseFrame[static_cast<size_t>(j)];
            const float* v = &spec.frames[static_cast<size_t>(f)][static_cast<size_t>(3 * j)];
            // Only x, y and z are stored; w is rebuilt as the positive root that makes the
            // quaternion unit length.
            joint.q.Set(v[0], v[1], v[2], std::sqrt(std::fabs(1.0f - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]))));
            anim.frames.push_back(joint);
        }
    }
    return anim;
}

struct ScalarWorld {
    ScalarAnim walk;
    ScalarAnim run;
    std::vector<int> parents;
    std::vector<std::vector<zkJointMat>> instances;
};

// Samples one looping animation at a time that must not be negative. At 640 ms, frameTime is 640 *
// 24 = 15360, which gives frame 15 and a fraction of 0.36 towards frame 16.
void ScalarPose(const ScalarAnim& anim, int timeMs, zkJointQuat* out) {
    // Integer division rounded up: (24 * 1000 + 23) / 24 = 1000.
    const int lengthMs = ((FRAMES - 1) * 1000 + FRAME_RATE - 1) / FRAME_RATE;
    const int local = timeMs % lengthMs;
    const int frameTime = local * FRAME_RATE;
    // At the last millisecond of the cycle, 999 * 24 = 23976 gives frame 23, so the second frame
    // is at most 24, the last one stored, and b stays inside the array.
    const int frame1 = (frameTime / 1000) % (FRAMES - 1);
    const float fraction = static_cast<float>(frameTime % 1000) * 0.001f;
    const zkJointQuat* a = &anim.frames[static_cast<size_t>(frame1 * JOINTS)];
    const zkJointQuat* b = a + JOINTS;
    for (int j = 0; j < JOINTS; j++) {
        out[j].q.Slerp(a[j].q, b[j].q, fraction);
        out[j].t.Lerp(a[j].t, b[j].t, fraction);
    }
}

// Builds one instance's model-space matrices in four passes: sample both cycles, mix them half and
// half, convert to parent-relative matrices, then multiply each by its parent's. mats must have
// room for JOINTS entries.
void ScalarFrame(const ScalarWorld& world, int timeMs, zkJointMat* mats) {
    zkJointQuat walk[JOINTS];
    zkJointQuat run[JOINTS];
    ScalarPose(world.run, timeMs, run);
    ScalarPose(world.walk, timeMs, walk);
    for (int j = 0; j < JOINTS; j++) {
        run[j].q.Slerp(run[j].q, walk[j].q, 0.5f);
        run[j].t.Lerp(run[j].t, walk[j].t, 0.5f);
    }
    // Counterpart of the animator's switched-off root motion and of the zero root translation in
    // the Cal3D keys.
    run[0].t.Zero();
    for (int j = 0; j < JOINTS; j++) {
        const zkMat3 m = run[j].q.ToMat3();
        for (int r = 0; r < 3; r++) {
            // The rotation is written transposed, with m's rows becoming columns, and the
            // translation goes into the fourth column.
            mats[j][r][0] = m[0][r];
            mats[j][r][1] = m[1][r];
            mats[j][r][2] = m[2][r];
            mats[j][r][3] = run[j].t[r];
        }
    }
    // Starts at 1 because the root is already in model space. Going upwards means the parent's
    // matrix is finished before a child needs it. Without rotations, joint 3 at (3, 0, 1) under
    // joint 1 at (3, 0.5, 1) would land at (6, 0.5, 2).
    for (int j = 1; j < JOINTS; j++) {
        const zkJointMat& p = mats[world.parents[static_cast<size_t>(j)]];
        // A copy is needed: row 0 of mats[j] is overwritten before rows 1 and 2 of the product
        // read the child's values.
        zkJointMat c = mats[j];
        for (int r = 0; r < 3; r++) {
            for (int col = 0; col < 4; col++) {
                mats[j][r][col] = p[r][0] * c[0][col] + p[r][1] * c[1][col] + p[r][2] * c[2][col] +
                                  (col == 3 ? p[r][3] : 0.0f);
            }
        }
    }
}

// Empty until the setup in main fills it; ScalarFrame indexes the animations and parents without
// checking their sizes.
ScalarWorld& Scalar() {
    static ScalarWorld world;
    return world;
}

// --- Cal3D --------------------------------------------------------------------

// Cal3D composes bones as we do (child rotation, then the parent's): quaternions pass as they are.
CalQuaternion ToCal(const zkQuat& q) { return CalQuaternion(q.x, q.y, q.z, q.w); }

// Cal3D counts in seconds: the keys stand at f / 24, and the last, 24 / 24, falls exactly on the
// duration of 1 second. Keys and tracks are handed on as raw pointers, and nothing here deletes
// them.
CalCoreAnimation* MakeCalAnimation(const animtest::AnimSpec& spec) {
    auto* animation = new CalCoreAnimation;
    animation->setDuration(static_cast<float>(FRAMES - 1) / static_cast<float>(FRAME_RATE));
    const ScalarAnim expanded = Expand(spec);
    for (int j = 0; j < JOINTS; j++) {
        auto* track = new CalCoreTrack;
        track->create();
        track->setCoreBoneId(j);
        for (int f = 0; f < FRAMES; f++) {
            const zkJointQuat& joint = expanded.frames[static_cast<size_t>(f * JOINTS + j)];
            auto* key = new CalCoreKeyframe;
            key->create();
            key->setTime(static_cast<float>(f) / static_cast<float>(FRAME_RATE));
            key->setTranslation(j == 0 ? CalVector(0, 0, 0) : CalVector(joint.t.x, joint.t.y, joint.t.z));
            key->setRotation(ToCal(joint.q));
            track->addCoreKeyframe(key);
        }
        animation->addCoreTrack(track);
    }
    return animation;
}

// Members are destroyed in reverse order, so the instances go before the core model they were made
// from. Keep core declared first.
struct CalWorld {
    std::unique_ptr<CalCoreModel> core;
    std::vector<std::unique_ptr<CalModel>> instances;
};

CalWorld& Cal() {
    static CalWorld world;
    return world;
}

void SetupCal() {
    const World& world = TheWorld();
    CalWorld& cal = Cal();
    cal.core = std::make_unique<CalCoreModel>("tree");
    auto* skeleton = new CalCoreSkeleton;
    for (int j = 0; j < JOINTS; j++) {
        auto* bone = new CalCoreBone("joint" + std::to_string(j));
        const int parent = world.walk.joints[static_cast<size_t>(j)].parent;
        bone->setParentId(parent);
        const zkJointQuat& base = world.walk.baseFrame[static_cast<size_t>(j)];
        bone->setTranslation(CalVector(base.t.x, base.t.y, base.t.z));
        bone->setRotation(CalQuaternion(0, 0, 0, 1));
        bone->setCoreSkeleton(skeleton);
        // Bones are added in joint order, so the id equals j. The tracks depend on this, as they
        // name their bone by j, and the parent looked up below has already been added.
        const int id = skeleton->addCoreBone(bone);
        if (parent >= 0) {
            skeleton->getCoreBone(parent)->addChildId(id);
        }
    }
    // Has to follow the loop, because it works down from the root through the child ids to get the
    // absolute bone transforms.
    skeleton->calculateState();
    cal.core->setCoreSkeleton(skeleton);
    // Ids follow the order of adding: walk becomes 0 and run 1, the numbers given to blendCycle
    // below.
    cal.core->addCoreAnimation(MakeCalAnimation(world.walk));
    cal.core->addCoreAnimation(MakeCalAnimation(world.run));
    for (int i = 0; i < INSTANCES; i++) {
        auto model = std::make_unique<CalModel>(cal.core.get());
        model->getMixer()->blendCycle(0, 0.5f, 0.0f);
        model->getMixer()->blendCycle(1, 0.5f, 0.0f);
        // Cycles take their weights in the first update, before which the mixer's time does not run.
        model->getMixer()->updateAnimation(0.0f);
        cal.instances.push_back(std::move(model));
    }
}

// --- agreement ----------------------------------------------------------------

bool Agree(const char* what, const zkVec3& a, const zkVec3& b, int joint) {
    if ((a - b).Length() <= TOLERANCE) {
        return true;
    }
    std::fprintf(stderr, "%s: joint %d differs: (%f %f %f) vs (%f %f %f)\n", what, joint, a.x, a.y, a.z, b.x, b.y,
                 b.z);
    return false;
}

void CheckAgreement() {
    auto animators = MakeAnimators(false);
    zkJointMat scalar[JOINTS];
    CalModel& cal = *Cal().instances[0];
    const int steps = 40;  // past a wrap of the 1000 ms cycles
    // The mixer takes time steps, while the other two take an absolute time, so 40 steps of 16 ms
    // bring it to the same 640 ms. Instance 0 keeps this lead over the other Cal3D instances when
    // timing begins.
    for (int s = 1; s <= steps; s++) {
        cal.getMixer()->updateAnimation(STEP_MS / 1000.0f);
    }
    cal.getMixer()->updateSkeleton();
    const int time = steps * STEP_MS;
    animators[0]->CreateFrame(time, true);
    ScalarFrame(Scalar(), time, scalar);
    int numJoints = 0;
    zkJointMat* ours = nullptr;
    animators[0]->GetJoints(&numJoints, &ours);
    // A wrong joint count skips the comparison and goes straight to the exit below. Otherwise the
    // loop stops at the first joint that differs, so only one mismatch is printed.
    bool same = numJoints == JOINTS;
    for (int j = 0; j < JOINTS && same; j++) {
        // Only positions are compared. A wrong rotation of an inner joint shows in where its
        // children land; joints 35 to 69 have no children, so their rotations are not covered.
        const zkVec3 mine(ours[j][0][3], ours[j][1][3], ours[j][2][3]);
        const CalVector& c = cal.getSkeleton()->getBone(j)->getTranslationAbsolute();
        same = Agree("scalar", mine, zkVec3(scalar[j][0][3], scalar[j][1][3], scalar[j][2][3]), j) &&
               Agree("cal3d", mine, zkVec3(c.x, c.y, c.z), j);
    }
    if (!same) {
        std::fprintf(stderr, "the three do not build the same frame; no timing\n");
        std::exit(1);
    }
    std::printf("model-space joint positions agree to %g at %d ms\n", static_cast<double>(TOLERANCE), time);
}

// --- benchmarks ---------------------------------------------------------------

void RunOurs(benchmark::State& state, bool torso) {
    auto animators = MakeAnimators(torso);
    int time = 0;
    for (auto _ : state) {
        time += STEP_MS;
        for (auto& animator : animators) {
            benchmark::DoNotOptimize(animator->CreateFrame(time, false));
        }
    }
}

void BM_Ours(benchmark::State& state) { RunOurs(state, false); }
void BM_OursWithTorso(benchmark::State& state) { RunOurs(state, true); }

void BM_Scalar(benchmark::State& state) {
    ScalarWorld& world = Scalar();
    int time = 0;
    for (auto _ : state) {
        time += STEP_MS;
        for (auto& mats : world.instances) {
            ScalarFrame(world, time, mats.data());
            benchmark::DoNotOptimize(mats.data());
        }
    }
}

// The mixers live in the static CalWorld and keep their own time, so each run carries on where the
// last one stopped, while the other benchmarks start again from 0.
void BM_Cal3D(benchmark::State& state) {
    for (auto _ : state) {
        for (auto& model : Cal().instances) {
            model->getMixer()->updateAnimation(STEP_MS / 1000.0f);
            model->getMixer()->updateSkeleton();
        }
    }
}

// One iteration covers all 200 instances, so the times in the table are per step of the whole
// group, not per skeleton.
BENCHMARK(BM_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursWithTorso)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cal3D)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGameClasses();
            SetupWorld();
            ScalarWorld& scalar = Scalar();
            scalar.walk = Expand(TheWorld().walk);
            scalar.run = Expand(TheWorld().run);
            // The parents come from walk but serve run as well, since the phase passed to
            // MakeSkeletonAnim changes only the frame values. They are appended, so this setup
            // must run only once.
            for (const auto& joint : TheWorld().walk.joints) {
                scalar.parents.push_back(joint.parent);
            }
            // The matrices are allocated here so that the timed scalar loop only writes into
            // existing storage.
            scalar.instances.assign(INSTANCES, std::vector<zkJointMat>(JOINTS));
            SetupCal();
            // Comes last because it needs the registered model, the expanded animations and the
            // first Cal3D instance.
            CheckAgreement();
        },
        [](const zkBenchTimes& times) {
            // The names must match the registered benchmark functions, so renaming one means
            // changing it here too.
            times.PrintRatio("ours / plain scalar C++", "BM_Ours", "BM_Scalar");
            times.PrintRatio("ours / Cal3D", "BM_Ours", "BM_Cal3D");
            times.PrintRatio("ours with torso / ours", "BM_OursWithTorso", "BM_Ours");
        });
}
