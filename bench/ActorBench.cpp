// Actors: the walk IK's two-bone geometry (SolveTwoBoneChain and BoneAxis
// over 2 x 10^4 legs) against the same formulas written on Eigen 3.4, both
// checked to agree within 1e-5 (relative) before timing; and one frame of 200 actors'
// behaviour and animation-channel updates (each runs its state function,
// which plays a walk on the legs the idle torso follows), timed for
// tracking since no packaged library runs script-driven actors. Prints the
// median ratio ours / Eigen and the microseconds per actor frame.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "collision/CollisionModel.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/anim/WalkIK.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/script/Thread.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int LEGS = 20000;
constexpr int ACTORS = 200;
constexpr float AGREEMENT = 1e-5f;
constexpr float WELL_CONDITIONED = 0.5f;
// ---- two-bone geometry ----

struct Leg {
    zkVec3 hip;
    zkVec3 ankle;
    zkVec3 dir;
    float thigh;
    float shin;
};

// The share of the bend direction left beside the bone (1 across it, 0 along it).
float Beside(const zkVec3& dir, zkVec3 bone) {
    bone.Normalize();
    return (dir - bone * (dir * bone)).Length() / dir.Length();
}

// Near full stretch or full fold the knee's height is the square root of a
// difference of nearly equal squares, and a bend direction almost along a
// bone leaves a tiny side to normalise: any two float evaluations part
// there. The comparison keeps to legs away from both.
bool WellConditioned(const Leg& leg) {
    const float reach = (leg.ankle - leg.hip).Length();
    if (std::fabs(reach - (leg.thigh + leg.shin)) < WELL_CONDITIONED ||
        std::fabs(reach - std::fabs(leg.thigh - leg.shin)) < WELL_CONDITIONED) {
        return false;
    }
    zkVec3 knee;
    zkIK::SolveTwoBoneChain(leg.hip, leg.ankle, leg.dir, leg.thigh, leg.shin, knee);
    return Beside(leg.dir, leg.ankle - leg.hip) > WELL_CONDITIONED &&
           Beside(leg.dir, knee - leg.hip) > WELL_CONDITIONED;
}

// Seeded legs: most within reach, some stretched too far or folded too close,
// all well conditioned.
const std::vector<Leg>& Legs() {
    static const std::vector<Leg> legs = [] {
        std::vector<Leg> made;
        unsigned seed = 12345u;
        const auto draw = [&seed] {
            seed = seed * 69069u + 1u;
            return static_cast<float>(seed & 0x7fff) / 32768.0f;
        };
        while (static_cast<int>(made.size()) < LEGS) {
            Leg leg;
            leg.hip = zkVec3(draw() * 200.0f - 100.0f, draw() * 200.0f - 100.0f, 30.0f + draw() * 10.0f);
            leg.ankle = leg.hip + zkVec3(draw() * 20.0f - 10.0f, draw() * 20.0f - 10.0f, -10.0f - draw() * 25.0f);
            leg.dir = zkVec3(draw() - 0.5f, draw() - 0.5f, draw() - 0.5f);
            leg.thigh = 10.0f + draw() * 8.0f;
            leg.shin = 10.0f + draw() * 8.0f;
            if (WellConditioned(leg)) {
                made.push_back(leg);
            }
        }
        return made;
    }();
    return legs;
}

Eigen::Vector3f ToEigen(const zkVec3& v) { return Eigen::Vector3f(v.x, v.y, v.z); }

bool SolveTwoBoneChainEigen(const Eigen::Vector3f& start, const Eigen::Vector3f& end, const Eigen::Vector3f& dir,
                            float len0, float len1, Eigen::Vector3f& joint) {
    const Eigen::Vector3f vec0 = end - start;
    const float length = vec0.norm();
    if (length > len0 + len1 || length < std::fabs(len0 - len1) || length <= 0.0f) {
        joint = start + 0.5f * vec0;
        return false;
    }
    const Eigen::Vector3f along = vec0 / length;
    Eigen::Vector3f bend = dir - along * dir.dot(along);
    if (bend.squaredNorm() > 0.0f) {
        bend.normalize();
    }
    const float x = (length * length + len0 * len0 - len1 * len1) / (2.0f * length);
    const float y = std::sqrt(len0 * len0 - x * x);
    joint = start + x * along + y * bend;
    return true;
}

float BoneAxisEigen(const Eigen::Vector3f& start, const Eigen::Vector3f& end, const Eigen::Vector3f& dir,
                    Eigen::Matrix3f& axis) {
    Eigen::Vector3f along = end - start;
    const float length = along.norm();
    if (length > 0.0f) {
        along /= length;
    }
    Eigen::Vector3f side = dir - along * dir.dot(along);
    if (side.squaredNorm() > 0.0f) {
        side.normalize();
    }
    axis.row(0) = along;
    axis.row(1) = side;
    axis.row(2) = side.cross(along);
    return length;
}

// Both sides over every leg: the knee, then the thigh's frame.
float SolveOurs(const Leg& leg) {
    zkVec3 knee;
    zkIK::SolveTwoBoneChain(leg.hip, leg.ankle, leg.dir, leg.thigh, leg.shin, knee);
    zkMat3 axis;
    return zkIK::BoneAxis(leg.hip, knee, leg.dir, axis) + axis[2].x;
}

float SolveEigen(const Leg& leg) {
    Eigen::Vector3f knee;
    const Eigen::Vector3f hip = ToEigen(leg.hip);
    const Eigen::Vector3f dir = ToEigen(leg.dir);
    SolveTwoBoneChainEigen(hip, ToEigen(leg.ankle), dir, leg.thigh, leg.shin, knee);
    Eigen::Matrix3f axis;
    return BoneAxisEigen(hip, knee, dir, axis) + axis(2, 0);
}

// A difference relative to the value's size (absolute below 1): positions
// lie up to a hundred units out, where one float step is already 8e-6.
float Difference(float a, float b) { return std::fabs(a - b) / std::max(1.0f, std::fabs(a)); }

// The largest difference between the two over every knee and thigh frame.
float LargestDifference() {
    float largest = 0.0f;
    for (const Leg& leg : Legs()) {
        zkVec3 knee;
        Eigen::Vector3f kneeEigen;
        const bool reached = zkIK::SolveTwoBoneChain(leg.hip, leg.ankle, leg.dir, leg.thigh, leg.shin, knee);
        if (reached != SolveTwoBoneChainEigen(ToEigen(leg.hip), ToEigen(leg.ankle), ToEigen(leg.dir), leg.thigh,
                                              leg.shin, kneeEigen)) {
            return 1e30f;
        }
        zkMat3 axis;
        Eigen::Matrix3f axisEigen;
        const float length = zkIK::BoneAxis(leg.hip, knee, leg.dir, axis);
        const float lengthEigen = BoneAxisEigen(ToEigen(leg.hip), kneeEigen, ToEigen(leg.dir), axisEigen);
        largest = std::max(largest, Difference(length, lengthEigen));
        for (int r = 0; r < 3; r++) {
            largest = std::max(largest, Difference(knee[r], kneeEigen(r)));
            for (int c = 0; c < 3; c++) {
                largest = std::max(largest, Difference(axis[r][c], axisEigen(r, c)));
            }
        }
    }
    return largest;
}

void BM_TwoBoneOurs(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Leg& leg : Legs()) {
            sum += SolveOurs(leg);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TwoBoneEigen(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Leg& leg : Legs()) {
            sum += SolveEigen(leg);
        }
        benchmark::DoNotOptimize(sum);
    }
}

// ---- 200 actors' script and channel updates ----

const char* const ACTOR_SCRIPT = R"(
scriptEvent void animState(float channel, string name, float blendFrames);
scriptEvent float playCycle(float channel, string anim);
scriptEvent float idleAnim(float channel, string anim);
scriptEvent void waitFrame();
object bench_actor {
    boolean AI_BOUND;
    boolean AI_VEHICLE;
    float steps;
    void init();
    void state_walk();
    void Torso_Idle();
    void Legs_Walk();
};
void bench_actor::init() { animState(1, "Torso_Idle", 4); animState(2, "Legs_Walk", 4); setState("state_walk"); }
void bench_actor::state_walk() { while (1) { steps = steps + 1; sys.waitFrame(); } }
void bench_actor::Torso_Idle() { idleAnim(1, "idle"); while (1) { sys.waitFrame(); } }
void bench_actor::Legs_Walk() { playCycle(2, "walk"); while (1) { sys.waitFrame(); } }
)";

struct World : benchfigure::SkeletonFigureWorld {
    World() : SkeletonFigureWorld(25) {}
    std::vector<zkActor*> actors;
};

World& TheWorld() {
    static World world;
    return world;
}

void SetupActors() {
    World& world = TheWorld();
    world.Install("{ mesh models/figure.md5mesh anim idle models/walk.md5anim anim walk models/walk.md5anim }");
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void setState(string name);\n");
    gameLocal.program.PrepareCompile();
    if (!gameLocal.program.CompileSource("script/actors.script", ACTOR_SCRIPT, true)) {
        std::printf("the actors' script does not compile\n");
    }
    for (int i = 0; i < ACTORS; i++) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("scriptobject", "bench_actor");
        args.Set("name", FormatTemp("actor%d", i));
        world.actors.push_back(static_cast<zkActor*>(gameLocal.SpawnEntityType(zkActor::Type, &args)));
    }
}

void BM_ActorScriptAndChannels(benchmark::State& state) {
    World& world = TheWorld();
    for (auto _ : state) {
        gameLocal.time += USERCMD_MSEC;
        for (zkActor* actor : world.actors) {
            actor->UpdateScript();
            actor->UpdateAnimState();
        }
    }
    zkActor* last = world.actors.back();
    if (last->GetAnimState(ANIMCHANNEL_LEGS) != zkStr("Legs_Walk") ||
        last->animator.CurrentAnim(ANIMCHANNEL_LEGS)->AnimNum() == 0) {
        state.SkipWithError("the actors must run their states and walk");
    }
}

}  // namespace

BENCHMARK(BM_TwoBoneOurs)->Unit(benchmark::kMicrosecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TwoBoneEigen)->Unit(benchmark::kMicrosecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ActorScriptAndChannels)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            const float difference = LargestDifference();
            std::printf("largest difference ours / Eigen over %d legs: %g (%s)\n", LEGS, difference,
                        difference <= AGREEMENT ? "agree" : "DISAGREE");
            StartGameClasses();
            SetupActors();
        },
        [](const zkBenchTimes& times) {
            times.PrintRatio("two-bone chains ours / Eigen", "BM_TwoBoneOurs", "BM_TwoBoneEigen");
            std::printf("  %-40s %10.1f us per frame of %d actors (no packaged library to compare with)\n",
                        "BM_ActorScriptAndChannels",
                        times.Time("BM_ActorScriptAndChannels") / NANOSECONDS_PER_MICROSECOND, ACTORS);
        });
}
