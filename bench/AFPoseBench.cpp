// The articulated figure's two posing passes against the same formulas on
// Eigen 3.4's Matrix3f, for a figure of 64 links (one body per joint of a
// 64-joint skeleton), 10,000 frames per iteration:
//
// 1. zkAF::UpdateAnimatorPose: the render transform from body 0, each link's
//    joint axis and origin in model space, the pose bounds, and the
//    animator's figure pose (the "af_pose" frame's joints as matrices, the
//    links' modifications down the tree, back to parent-relative quaternions).
// 2. zkAF::PoseBodiesFromAnimation: each linked body placed where the
//    animation puts its joint. Both sides ask the animator for each link's
//    joint and read the owner's render placement every frame (the joint
//    transforms stay the same from frame to frame, so the animator only
//    hands them out), then apply the per-link formulas.
//
// Before timing, both sides run once on the same state and must agree to
// 1e-5 (model-space joints for the first, body transforms for the second).
// Eigen's side starts from the pose frame already decoded into matrices.

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/decl/types/DeclAF.h"
#include "game/actors/AF.h"
#include "game/entity/AnimatedEntity.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/anim/Animator.h"
#include "game/physics/clip/ClipModel.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int JOINTS = 64;
constexpr int FRAMES = 10000;
constexpr float TOLERANCE = 1e-5f;

using Mat = Eigen::Matrix3f;
using Row = Eigen::RowVector3f;

// Our row-vector matrices (rows are axes) hold the same numbers in Eigen's.
Mat ToEigen(const zkMat3& m) {
    Mat e;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            e(r, c) = m[r][c];
        }
    }
    return e;
}

Row ToEigen(const zkVec3& v) { return Row(v.x, v.y, v.z); }

std::string JointName(int j) { return j == 0 ? "origin" : "j" + std::to_string(j); }

int Parent(int j) { return j == 0 ? -1 : j / 2; }

// A binary tree of joints, each a little off and a little turned from its parent.
animtest::AnimSpec PoseSpec() {
    animtest::AnimSpec spec;
    spec.numComponents = 0;
    for (int j = 0; j < JOINTS; j++) {
        spec.joints.push_back({JointName(j), Parent(j), 0, 0});
        zkJointQuat joint{};
        const float s = static_cast<float>(j);
        // The root stays at the model's origin (animated entities take its offset out of every pose).
        joint.t = j == 0 ? zkVec3(0.0f, 0.0f, 0.0f) : zkVec3(0.8f + 0.1f * std::sin(s), 0.3f * std::cos(s), 1.0f);
        joint.q.Set(0.05f * std::sin(1.3f * s), 0.04f * std::cos(0.7f * s), 0.06f * std::sin(0.4f * s), 0.0f);
        joint.q.w = std::sqrt(1.0f - (joint.q.x * joint.q.x + joint.q.y * joint.q.y + joint.q.z * joint.q.z));
        spec.baseFrame.push_back(joint);
    }
    spec.frames = {{}, {}};
    return spec;
}

// One small box per joint; joint 0's body drives the origin's first child.
std::string FigureText() {
    std::string text = "{\n settings { model \"figure64\" }\n";
    for (int j = 0; j < JOINTS; j++) {
        const std::string name = JointName(j);
        const char* mod = j % 3 == 0 ? "both" : j % 3 == 1 ? "orientation" : "position";
        text += " body \"b" + std::to_string(j) + "\" { joint \"" + name + "\" mod " + mod +
                " model box( ( -0.3, -0.2, -0.25 ), ( 0.3, 0.2, 0.25 ) ) origin joint( " + name +
                " ) density 0.2 containedJoints \"" + name + "\" }\n";
    }
    return text + "}\n";
}

class FigureRecord : public animtest::ModelDefRecord {
public:
    FigureRecord() : ModelDefRecord("figure64", FigureText()), figure(new zkDeclAF) { figure->base = this; }
    ~FigureRecord() override { delete figure; }
    zkDeclType GetType() const override { return DECL_AF; }
    void EnsureParsed() override {
        if (state == DS_UNPARSED) {
            state = DS_PARSED;
            parseResult = figure->Parse(text.c_str(), static_cast<int>(text.size()));
        }
    }
    zkDeclAF* figure;
};

class BenchDecls : public FakeDeclManager {
public:
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type == DECL_MODELDEF) {
            modelDef.EnsureParsed();
            return modelDef.object;
        }
        if (type == DECL_AF) {
            figure.EnsureParsed();
            return figure.figure;
        }
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
    animtest::ModelDefRecord modelDef{
        "figure64", "{ mesh models/figure64.md5mesh anim af_pose models/figure64_pose.md5anim }"};
    FigureRecord figure;
};

// The game on the test host in a closed room, the skeleton and its figure.
struct BenchWorld {
    FakeCmdSystem commands;
    BenchDecls decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    animtest::SkeletonModels models;
    animtest::AnimSpec pose = PoseSpec();
    zkAnimatedEntity* poser = nullptr;
    zkAnimatedEntity* posed = nullptr;
    zkAF driving;
    zkAF following;

    void Start() {
        benchfloor::PrepareBenchGame(commands, decls, collision, "poseroom",
                                     benchfloor::BoxRoomBrushes(512, 512, -128, 512), "0 0 0");
        TestHost().fileSystem.AddFile("models/figure64_pose.md5anim", pose.Text());
        models.models["models/figure64.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/figure64.md5mesh", pose.joints);
        benchfloor::StartBenchMap("poseroom", benchfloor::StartBenchCollision(), renderWorld, soundWorld);
        renderModelManager = &models;
        poser = Spawn("0 0 0");
        posed = Spawn("40 20 0");
        Load(driving, poser);
        Load(following, posed);
        driving.Start();
        TurnBodies(driving);
    }

    static zkAnimatedEntity* Spawn(const char* origin) {
        zkDict args;
        args.Set("model", "figure64");
        args.Set("origin", origin);
        args.Set("neverDormant", "1");
        return static_cast<zkAnimatedEntity*>(gameLocal.SpawnEntityType(zkAnimatedEntity::Type, &args));
    }

    static void Load(zkAF& figure, zkAnimatedEntity* owner) {
        figure.SetAnimator(owner->GetAnimator());
        if (!figure.Load(owner, "figure64")) {
            std::fprintf(stderr, "the figure did not load:\n%s\n", TestHost().common.Output().c_str());
            std::exit(1);
        }
    }

    // Every body moved and turned a little, so that each link has work to do.
    static void TurnBodies(zkAF& figure) {
        zkPhysics_AF* physics = figure.GetPhysics();
        for (int i = 0; i < physics->GetNumBodies(); i++) {
            zkAFBody* body = physics->GetBody(i);
            const float s = static_cast<float>(i);
            body->current->worldOrigin += zkVec3(0.2f * std::sin(s), 0.1f * std::cos(s), 0.05f * s / JOINTS);
            body->current->worldAxis = body->current->worldAxis * zkAngles(3.0f * std::sin(s), 5.0f, 2.0f).ToMat3();
        }
        physics->Activate();
    }
};

BenchWorld& World() {
    static BenchWorld world;
    return world;
}

// --- Eigen's side of the animator pose ---

struct EigenLink {
    int body;
    int joint;
    int mode;
    Row origin;
    Mat axis;
    Eigen::AlignedBox3f bounds;
};

struct EigenJoint {
    Mat axis;
    Row origin;
};

struct EigenPose {
    std::vector<EigenLink> links;
    std::vector<EigenJoint> poseFrame;  // the "af_pose" frame, parent-relative
    std::vector<int> parents;
    Mat rootAxis;
    Row rootOrigin;
    // Results: the model-space joints and the parent-relative quaternions.
    std::vector<EigenJoint> model;
    std::vector<Eigen::Quaternionf> quats;
    std::vector<Row> quatOrigins;
    Eigen::AlignedBox3f poseBounds;
};

EigenPose MakeEigenPose(zkAF& figure, const animtest::AnimSpec& spec) {
    EigenPose pose;
    for (int i = 0; i < figure.JointLinks().Num(); i++) {
        const zkAFJointLink& link = figure.JointLinks()[i];
        const zkBounds& b = figure.GetPhysics()->GetBody(link.bodyId)->GetClipModel()->GetBounds();
        pose.links.push_back({link.bodyId, link.joint, link.mode, ToEigen(link.origin), ToEigen(link.axis),
                              Eigen::AlignedBox3f(ToEigen(b.min).transpose(), ToEigen(b.max).transpose())});
    }
    for (int j = 0; j < JOINTS; j++) {
        const zkJointQuat& q = spec.baseFrame[j];
        pose.poseFrame.push_back({Eigen::Quaternionf(q.q.w, q.q.x, q.q.y, q.q.z).toRotationMatrix(), ToEigen(q.t)});
        pose.parents.push_back(Parent(j));
    }
    // The visual offset is the root body's pose frame undone: (-origin, axis transposed).
    zkVec3 offsetOrigin;
    zkMat3 offsetAxis;
    figure.GetVisualOffset(offsetOrigin, offsetAxis);
    pose.rootAxis = ToEigen(offsetAxis).transpose();
    pose.rootOrigin = -ToEigen(offsetOrigin);
    pose.model.resize(JOINTS);
    pose.quats.resize(JOINTS);
    pose.quatOrigins.resize(JOINTS);
    return pose;
}

struct BodyState {
    std::vector<Row> origins;
    std::vector<Mat> axes;
};

// The bodies' current placements into state, reusing its storage.
void ReadBodiesInto(zkPhysics_AF& physics, BodyState& state) {
    const int count = physics.GetNumBodies();
    state.origins.resize(count);
    state.axes.resize(count);
    for (int i = 0; i < count; i++) {
        state.origins[i] = ToEigen(physics.GetBody(i)->current->worldOrigin);
        state.axes[i] = ToEigen(physics.GetBody(i)->current->worldAxis);
    }
}

BodyState ReadBodies(zkPhysics_AF& physics) {
    BodyState state;
    ReadBodiesInto(physics, state);
    return state;
}

// The box's corners moved by (o, a), as the centre and the rotated extents.
Eigen::AlignedBox3f TransformedBox(const Eigen::AlignedBox3f& box, const Row& o, const Mat& a) {
    const Row center = box.center().transpose();
    const Row extents = (box.max() - box.center()).transpose();
    const Row moved = center * a + o;
    const Row reach = extents.cwiseAbs() * a.cwiseAbs();
    return Eigen::AlignedBox3f((moved - reach).transpose(), (moved + reach).transpose());
}

void EigenUpdateAnimatorPose(EigenPose& pose, const BodyState& bodies) {
    const Mat renderAxis = pose.rootAxis.transpose() * bodies.axes[0];
    const Row renderOrigin = bodies.origins[0] - pose.rootOrigin * renderAxis;
    const Mat renderAxisT = renderAxis.transpose();
    std::vector<int> mode(JOINTS, -1);
    std::vector<EigenJoint> mods(JOINTS);
    pose.poseBounds.setEmpty();
    for (const EigenLink& link : pose.links) {
        const Mat& bodyAxis = bodies.axes[link.body];
        const Row& bodyOrigin = bodies.origins[link.body];
        pose.poseBounds.extend(
            TransformedBox(link.bounds, (bodyOrigin - renderOrigin) * renderAxisT, bodyAxis * renderAxisT));
        if (link.joint == 0) {
            continue;
        }
        const Mat axis = link.axis.transpose() * (bodyAxis * renderAxisT);
        mods[link.joint] = {axis, (bodyOrigin - link.origin * axis - renderOrigin) * renderAxisT};
        mode[link.joint] = link.mode;
    }
    pose.model[0] = pose.poseFrame[0];
    for (int j = 1; j < JOINTS; j++) {
        const EigenJoint& parent = pose.model[pose.parents[j]];
        const EigenJoint& local = pose.poseFrame[j];
        EigenJoint& joint = pose.model[j];
        joint.axis = mode[j] == AFPOSE_AXIS || mode[j] == AFPOSE_BOTH ? mods[j].axis : local.axis * parent.axis;
        joint.origin = mode[j] == AFPOSE_ORIGIN || mode[j] == AFPOSE_BOTH
                           ? mods[j].origin
                           : parent.origin + local.origin * parent.axis;
    }
    pose.quats[0] = Eigen::Quaternionf(pose.model[0].axis);
    pose.quatOrigins[0] = pose.model[0].origin;
    for (int j = 1; j < JOINTS; j++) {
        const EigenJoint& parent = pose.model[pose.parents[j]];
        pose.quats[j] = Eigen::Quaternionf(pose.model[j].axis * parent.axis.transpose());
        pose.quatOrigins[j] = (pose.model[j].origin - parent.origin) * parent.axis.transpose();
    }
}

// --- Eigen's side of posing the bodies ---

struct EigenPlacing {
    std::vector<EigenLink> links;
    zkAnimatedEntity* owner = nullptr;  // its animator gives the joints, its render entity the placement
    BodyState bodies;
};

EigenPlacing MakeEigenPlacing(zkAF& figure, zkAnimatedEntity* ent) {
    EigenPlacing placing;
    const EigenPose links = MakeEigenPose(figure, World().pose);
    placing.links = links.links;
    placing.owner = ent;
    placing.bodies = ReadBodies(*figure.GetPhysics());
    return placing;
}

// Each link's body where the animation at `time` puts its joint, the joint
// asked of the animator as ours asks it.
void EigenPoseBodies(EigenPlacing& placing, int time) {
    zkAnimator* animator = placing.owner->GetAnimator();
    const renderEntity_t* renderEntity = placing.owner->GetRenderEntity();
    const Row renderOrigin = ToEigen(renderEntity->origin);
    const Mat renderAxis = ToEigen(renderEntity->axis);
    for (const EigenLink& link : placing.links) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        animator->GetJointTransform(link.joint, time, jointOrigin, jointAxis);
        const Mat axis = ToEigen(jointAxis);
        placing.bodies.origins[link.body] = renderOrigin + (ToEigen(jointOrigin) + link.origin * axis) * renderAxis;
        placing.bodies.axes[link.body] = link.axis * axis * renderAxis;
    }
}

// --- agreement ---

template <class Difference>
float Largest(const Difference& a) {
    return a.cwiseAbs().maxCoeff();
}

bool CheckAnimatorPose() {
    BenchWorld& world = World();
    EigenPose pose = MakeEigenPose(world.driving, world.pose);
    EigenUpdateAnimatorPose(pose, ReadBodies(*world.driving.GetPhysics()));
    world.driving.GetPhysics()->Activate();
    world.driving.UpdateAnimatorPose();
    float difference = 0.0f;
    for (int j = 0; j < JOINTS; j++) {
        zkVec3 origin;
        zkMat3 axis;
        world.poser->GetAnimator()->GetJointTransform(j, gameLocal.time, origin, axis);
        difference = std::max({difference, Largest(ToEigen(axis) - pose.model[j].axis),
                               Largest(ToEigen(origin) - pose.model[j].origin)});
    }
    std::printf("UpdateAnimatorPose: model-space joints differ from Eigen's by at most %.2g (%s 1e-5)\n",
                static_cast<double>(difference), difference <= TOLERANCE ? "within" : "NOT within");
    return difference <= TOLERANCE;
}

bool CheckPosedBodies() {
    BenchWorld& world = World();
    const BodyState built = ReadBodies(*world.following.GetPhysics());
    EigenPlacing placing = MakeEigenPlacing(world.following, world.posed);
    EigenPoseBodies(placing, gameLocal.time + USERCMD_MSEC);
    world.following.PoseBodiesFromAnimation(world.posed, gameLocal.time + USERCMD_MSEC, false);
    const BodyState ours = ReadBodies(*world.following.GetPhysics());
    // The figure was built in model space; posed on its owner it stands where the owner does.
    if (Largest(ours.origins[1] - built.origins[1]) < 1.0f) {
        std::printf("PoseBodiesFromAnimation left the bodies where they were\n");
        return false;
    }
    float difference = 0.0f;
    for (size_t i = 0; i < ours.origins.size(); i++) {
        difference = std::max({difference, Largest(ours.origins[i] - placing.bodies.origins[i]),
                               Largest(ours.axes[i] - placing.bodies.axes[i])});
    }
    std::printf("PoseBodiesFromAnimation: bodies differ from Eigen's by at most %.2g (%s 1e-5)\n",
                static_cast<double>(difference), difference <= TOLERANCE ? "within" : "NOT within");
    return difference <= TOLERANCE;
}

// --- benchmarks ---

void BM_UpdateAnimatorPose_Ours(benchmark::State& state) {
    BenchWorld& world = World();
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            benchmark::DoNotOptimize(world.driving.UpdateAnimatorPose());
        }
    }
}

void BM_UpdateAnimatorPose_Eigen(benchmark::State& state) {
    BenchWorld& world = World();
    EigenPose pose = MakeEigenPose(world.driving, world.pose);
    BodyState bodies;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            // Each frame reads the bodies from the physics, as ours does.
            ReadBodiesInto(*world.driving.GetPhysics(), bodies);
            EigenUpdateAnimatorPose(pose, bodies);
            benchmark::DoNotOptimize(pose.quats.data());
            benchmark::ClobberMemory();
        }
    }
}

void BM_PoseBodiesFromAnimation_Ours(benchmark::State& state) {
    BenchWorld& world = World();
    int time = gameLocal.time;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            time += USERCMD_MSEC;
            world.following.PoseBodiesFromAnimation(world.posed, time, false);
        }
        benchmark::DoNotOptimize(world.following.GetPhysics()->GetBody(1)->current->worldOrigin);
    }
}

void BM_PoseBodiesFromAnimation_Eigen(benchmark::State& state) {
    EigenPlacing placing = MakeEigenPlacing(World().following, World().posed);
    int time = gameLocal.time;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            time += USERCMD_MSEC;
            EigenPoseBodies(placing, time);
            benchmark::DoNotOptimize(placing.bodies.origins.data());
            benchmark::ClobberMemory();
        }
    }
}

}  // namespace

BENCHMARK(BM_UpdateAnimatorPose_Ours)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_UpdateAnimatorPose_Eigen)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_PoseBodiesFromAnimation_Ours)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_PoseBodiesFromAnimation_Eigen)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            World().Start();
            const bool poseAgrees = CheckAnimatorPose();
            const bool bodiesAgree = CheckPosedBodies();
            if (!poseAgrees || !bodiesAgree) {
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("%d links, %d frames; median time ours / Eigen Matrix3f:\n", JOINTS, FRAMES);
            times.PrintRatio("UpdateAnimatorPose", "BM_UpdateAnimatorPose_Ours",
                             "BM_UpdateAnimatorPose_Eigen");
            times.PrintRatio("PoseBodiesFromAnimation", "BM_PoseBodiesFromAnimation_Ours",
                             "BM_PoseBodiesFromAnimation_Eigen");
        });
}
