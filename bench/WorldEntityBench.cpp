// World entities thinking, timed for tracking (no packaged library runs map
// entities such as force fields or beam pairs, so there is nothing to
// compare with):
//  - BM_ForceFieldFrames: one uniform force field over a floor of moveable
//    crates in the game's clip world, thinking 100 frames, at 500 and at 250
//    crates (each frame finds the crates in the volume and sets their
//    velocities);
//  - BM_BeamFrames: beam pairs whose far ends move every frame, each beam
//    thinking 100 frames, at 100 pairs (200 beams) and at 50.
// Prints the medians per frame in microseconds and the full-to-half ratios
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/world/Beam.h"
#include "game/world/ForceField.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "framework/input/UsercmdGen.h"

namespace {

using benchfloor::GameFloor;

constexpr int FULL_CRATES = 500;
constexpr int FULL_PAIRS = 100;  // 200 beams
constexpr int FRAMES = 100;
constexpr int ROW = 23;
constexpr float SPACING = 40.0f;
zkEntity* Spawn(const zkTypeRecord& type, const zkDict& args) { return gameLocal.SpawnEntityType(type, &args); }

void BM_ForceFieldFrames(benchmark::State& state) {
    const int crates = static_cast<int>(state.range(0));
    std::vector<zkEntity*> spawned;
    const float extent = (ROW - 1) * SPACING * 0.5f;
    for (int i = 0; i < crates; i++) {
        zkDict args;
        SetTestMoveableKeys(args);
        args.Set("origin", FormatTemp("%g %g 8", (i % ROW) * SPACING - extent, (i / ROW) * SPACING - extent));
        spawned.push_back(Spawn(zkMoveable::Type, args));
    }
    zkDict fieldArgs;
    fieldArgs.Set("uniform", "0 0 10");
    fieldArgs.Set("mins", "-560 -560 -16");
    fieldArgs.Set("maxs", "560 560 64");
    fieldArgs.Set("start_on", "1");
    auto* field = static_cast<zkForceField*>(Spawn(zkForceField::Type, fieldArgs));
    spawned.push_back(field);
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            field->Think();
        }
    }
    if (spawned[0]->GetPhysics()->GetLinearVelocity().z != 10.0f) {
        state.SkipWithError("the field must set the crates' velocity");
    }
    for (zkEntity* ent : spawned) {
        delete ent;
    }
}

void BM_BeamFrames(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    std::vector<zkBeam*> nears;
    std::vector<zkBeam*> fars;
    for (int i = 0; i < pairs; i++) {
        zkDict farArgs;
        farArgs.Set("name", FormatTemp("far%d", i));
        farArgs.Set("origin", FormatTemp("%d 200 32", i));
        fars.push_back(static_cast<zkBeam*>(Spawn(zkBeam::Type, farArgs)));
        zkDict nearArgs;
        nearArgs.Set("name", FormatTemp("near%d", i));
        nearArgs.Set("origin", FormatTemp("%d 0 32", i));
        nearArgs.Set("target", FormatTemp("far%d", i));
        nears.push_back(static_cast<zkBeam*>(Spawn(zkBeam::Type, nearArgs)));
    }
    zkEvent::ServiceEvents();
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            for (int i = 0; i < pairs; i++) {
                fars[i]->GetPhysics()->SetOrigin(zkVec3(static_cast<float>(i), 200.0f, static_cast<float>(frame)));
                fars[i]->Think();
                nears[i]->Think();
            }
        }
    }
    if (nears[0]->GetBeamEnd().y != 200.0f || nears[0]->IsHidden()) {
        state.SkipWithError("each near beam must follow its far end");
    }
    for (int i = 0; i < pairs; i++) {
        delete nears[i];
        delete fars[i];
    }
}

}  // namespace

BENCHMARK(BM_ForceFieldFrames)->Arg(FULL_CRATES)->Arg(FULL_CRATES / 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BeamFrames)->Arg(FULL_PAIRS)->Arg(FULL_PAIRS / 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    GameFloor floor;
    const int result = RunBenchmarks(
        argc, argv, [&floor] { floor.Start(); },
        [](const zkBenchTimes& times) {
            const std::string fieldFull = "BM_ForceFieldFrames/" + std::to_string(FULL_CRATES);
            const std::string fieldHalf = "BM_ForceFieldFrames/" + std::to_string(FULL_CRATES / 2);
            const std::string beamFull = "BM_BeamFrames/" + std::to_string(FULL_PAIRS);
            const std::string beamHalf = "BM_BeamFrames/" + std::to_string(FULL_PAIRS / 2);
            for (const std::string& name : {fieldFull, fieldHalf, beamFull, beamHalf}) {
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            }
            times.PrintRatio("force field frames, full / half", fieldFull, fieldHalf);
            times.PrintRatio("beam frames, full / half", beamFull, beamHalf);
        });
    gameLocal.Shutdown();
    return result;
}
