// Doors and periodic movers, timed for tracking (no packaged library forms
// move teams or runs two-position and periodic movers, so there is nothing
// to compare with):
//  - BM_SpawnDoorPairs: two-piece doors (each pair one team found through the
//    team-name index) spawned, at 1000 and at 500 pairs (the removal between
//    rounds is not timed);
//  - BM_MoverFrames: 1000 game frames with doors that keep opening and
//    closing ("continuous") and bobbers, at 200 + 500 and at 100 + 250.
// The movers carry no clip model and do not push (the benchmark has no
// clip world): the cost is the movers' own logic and their physics records.
// Prints the medians in microseconds and the full-to-half ratios (about 2
// when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/movers/Door.h"
#include "game/GameLocal.h"
#include "game/movers/PeriodicMovers.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int FULL_PAIRS = 1000;
constexpr int FULL_MOVING = 200;
constexpr int FULL_PERIODIC = 500;
constexpr int FRAMES = 1000;
zkDict DoorArgs(int i, const std::string& team) {
    zkDict args;
    args.Set("origin", FormatTemp("%d %d 0", i % 64 * 80, i / 64 * 80));
    args.Set("team", team.c_str());
    args.Set("movedir", "-1");
    args.Set("no_touch", "1");
    args.Set("nopush", "1");
    args.Set("neverDormant", "1");
    return args;
}

zkDict BobberArgs(int i) {
    zkDict args;
    args.Set("origin", FormatTemp("%d %d 200", i % 64 * 40, i / 64 * 40));
    args.Set("phase", FormatTemp("%g", (i % 10) * 0.1));
    args.Set("nopush", "1");
    args.Set("neverDormant", "1");
    return args;
}

void BM_SpawnDoorPairs(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    std::vector<zkDict> args;
    for (int i = 0; i < pairs; i++) {
        const std::string team = "Pair" + std::to_string(i);
        args.push_back(DoorArgs(2 * i, team));
        args.push_back(DoorArgs(2 * i + 1, "pAIR" + std::to_string(i)));
    }
    const zkDoor* last = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        ResetEntityTable();
        state.ResumeTiming();
        for (const zkDict& spawnArgs : args) {
            last = static_cast<const zkDoor*>(gameLocal.SpawnEntityType(zkDoor::Type, &spawnArgs));
        }
    }
    if (last == nullptr || last->GetMoveMaster() == last) {
        state.SkipWithError("every second door must join the pair before it");
    }
    ResetEntityTable();
}

void BM_MoverFrames(benchmark::State& state) {
    const int moving = static_cast<int>(state.range(0));
    const int periodic = static_cast<int>(state.range(1));
    ResetEntityTable();
    std::vector<const zkDoor*> doors;
    for (int i = 0; i < moving; i++) {
        zkDict args = DoorArgs(i, "");
        args.Set("continuous", "1");
        args.Set("wait", "0");
        args.Set("time", "0.5");
        doors.push_back(static_cast<const zkDoor*>(gameLocal.SpawnEntityType(zkDoor::Type, &args)));
    }
    for (int i = 0; i < periodic; i++) {
        const zkDict args = BobberArgs(i);
        gameLocal.SpawnEntityType(zkBobber::Type, &args);
    }
    userCommand_t cmds[MAX_CLIENTS] = {};
    int travelling = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameFrameResult_t result = gameLocal.RunFrame(cmds);
            benchmark::DoNotOptimize(result);
        }
        travelling = 0;
        for (const zkDoor* door : doors) {
            travelling += door->GetMoverState() >= zkMover_Binary::MOVER_1TO2 ? 1 : 0;
        }
    }
    if (travelling == 0) {
        state.SkipWithError("continuous doors must keep travelling");
    }
    ResetEntityTable();
}

}  // namespace

BENCHMARK(BM_SpawnDoorPairs)->Arg(FULL_PAIRS)->Arg(FULL_PAIRS / 2)->Apply(MediansOfRepetitions);
BENCHMARK(BM_MoverFrames)
    ->Args({FULL_MOVING, FULL_PERIODIC})
    ->Args({FULL_MOVING / 2, FULL_PERIODIC / 2})
    ->Iterations(1)
    ->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    FakeRenderWorld world;
    return RunBenchmarks(
        argc, argv,
        [&world] {
            StartGameClasses(&world);
        },
        [](const zkBenchTimes& times) {
            const std::string spawnFull = "BM_SpawnDoorPairs/" + std::to_string(FULL_PAIRS);
            const std::string spawnHalf = "BM_SpawnDoorPairs/" + std::to_string(FULL_PAIRS / 2);
            const std::string framesFull =
                "BM_MoverFrames/" + std::to_string(FULL_MOVING) + "/" + std::to_string(FULL_PERIODIC) + "/iterations:1";
            const std::string framesHalf = "BM_MoverFrames/" + std::to_string(FULL_MOVING / 2) + "/" +
                                           std::to_string(FULL_PERIODIC / 2) + "/iterations:1";
            for (const std::string& name : {spawnFull, spawnHalf, framesFull, framesHalf}) {
                std::printf("  %-44s %12.1f us\n", name.c_str(), times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
            times.PrintRatio("door pairs, full / half", spawnFull, spawnHalf);
            times.PrintRatio("mover frames, full / half", framesFull, framesHalf);
        });
}
