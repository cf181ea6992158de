// Animated props and security cameras, timed for tracking (no packaged
// library runs map entities that play animations on cue or sweep and watch
// for players, so there is nothing to compare with):
//  - BM_Frame200AnimatedProps: one game frame over 200 animated props, each
//    activated to play a 12-joint walk for ever, at 200 and at 100 props;
//  - BM_Frame200SweepingCameras: one game frame over 200 security cameras
//    sweeping to and fro (turning, the player watch and the presenting), at
//    200 and at 100 cameras.
// Prints the medians per frame in microseconds and the full-to-half ratios
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "collision/CollisionModel.h"
#include "framework/GameAPI.h"
#include "game/world/Animated.h"
#include "game/GameLocal.h"
#include "game/cameras/SecurityCamera.h"
#include "game/anim/AnimManager.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int FULL_COUNT = 200;
constexpr int FRAMES = 25;
// More frames than one sweep (0.5 s) and its wait (0.1 s) take at 16 ms a
// frame: a camera that still sweeps turns within them, however few frames
// the timing ran and wherever in its sweep it stopped.
constexpr int SWEEP_CHECK_FRAMES = 64;

zkVec3 GridPlace(int i) {
    return zkVec3(static_cast<float>(i % 20) * 64.0f, static_cast<float>(i / 20) * 64.0f, 0.0f);
}

void RunFrames(benchmark::State& state) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
}

// Whether the camera's yaw changes within the frames one sweep and its wait take.
bool KeepsTurning(zkSecurityCamera& camera) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    const float yawBefore = camera.GetPhysics()->GetAxis().ToAngles().yaw;
    for (int frame = 0; frame < SWEEP_CHECK_FRAMES; frame++) {
        gameLocal.RunFrame(cmds);
        if (camera.GetPhysics()->GetAxis().ToAngles().yaw != yawBefore) {
            return true;
        }
    }
    return false;
}

void BM_Frame200AnimatedProps(benchmark::State& state) {
    ResetEntityTable();
    std::vector<zkAnimated*> props;
    for (int i = 0; i < state.range(0); i++) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("anim", "walk");
        args.Set("cycle", "-1");
        args.Set("neverDormant", "1");
        args.Set("origin", GridPlace(i).ToString(0));
        auto* prop = static_cast<zkAnimated*>(gameLocal.SpawnEntityType(zkAnimated::Type, &args));
        prop->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        props.push_back(prop);
    }
    RunFrames(state);
    if (!props[0]->IsActivated() || (props[0]->thinkFlags & THINK_ANIMATE) == 0) {
        state.SkipWithError("the props must keep playing their walk");
    }
    ResetEntityTable();
}

void BM_Frame200SweepingCameras(benchmark::State& state) {
    ResetEntityTable();
    std::vector<zkSecurityCamera*> cameras;
    for (int i = 0; i < state.range(0); i++) {
        zkDict args;
        args.Set("model", "models/test_box4");
        args.Set("sweepSpeed", "0.5");
        args.Set("sweepWait", "0.1");
        args.Set("neverDormant", "1");
        args.Set("origin", GridPlace(i).ToString(0));
        cameras.push_back(static_cast<zkSecurityCamera*>(gameLocal.SpawnEntityType(zkSecurityCamera::Type, &args)));
    }
    RunFrames(state);
    if (!KeepsTurning(*cameras[0])) {
        state.SkipWithError("the cameras must keep sweeping");
    }
    ResetEntityTable();
}

}  // namespace

BENCHMARK(BM_Frame200AnimatedProps)->Arg(FULL_COUNT)->Arg(FULL_COUNT / 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Frame200SweepingCameras)->Arg(FULL_COUNT)->Arg(FULL_COUNT / 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGameClasses();
            benchfigure::InstallWalkingFigure<FRAMES>();
        },
        [](const zkBenchTimes& times) {
            for (const char* name : {"BM_Frame200AnimatedProps", "BM_Frame200SweepingCameras"}) {
                const double full = times.Time(std::string(name) + "/200");
                const double half = times.Time(std::string(name) + "/100");
                if (full <= 0.0) {
                    continue;
                }
                std::printf("  %-40s %10.1f us per frame at 200, %.2f x the time at 100 (no packaged library)\n",
                            name, full / NANOSECONDS_PER_MICROSECOND, half > 0.0 ? full / half : 0.0);
            }
        });
}
