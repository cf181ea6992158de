// Map logic in the game frame, timed for tracking (no packaged library runs
// script-driven movers or trigger volumes, so there is nothing to compare
// with): one RunFrame over 1000 bobbing movers, each a pushing box, and 500
// touch triggers, each around a mover, starting one script thread per
// overlapping entity per frame as triggers do.
// Prints the median time per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/movers/Mover.h"
#include "game/world/Trigger.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int MOVERS = 1000;
constexpr int TRIGGERS = 500;
constexpr int ROW = 40;
constexpr float SPACING = 64.0f;
benchfloor::GameFloor host;  // the game's doubles of the engine services

std::vector<zkMover*> movers;

zkVec3 Place(int i) {
    return zkVec3(static_cast<float>(i % ROW) * SPACING, static_cast<float>(i / ROW) * SPACING, 0.0f);
}

const char* VectorText(const zkVec3& v) { return FormatTemp("%g %g %g", v.x, v.y, v.z); }

float Touches() {
    const zkVarDef* def = gameLocal.program.FindDef(nullptr, "touches", &scriptNamespaceDef);
    return def != nullptr ? *def->value.floatPtr : 0.0f;
}

// The game on a map of a floor, with the trigger function in the map script.
void StartGameOnFloor() {
    // A floor under the grid; trigger overlaps are real collision-model contents tests.
    const std::string floor = BoxBrush(-SPACING, -SPACING, -64.0f, ROW * SPACING, (MOVERS / ROW) * SPACING, -32.0f);
    host.StartScripted("logic", floor,
                       "float touches;\nvoid logic_touched() { touches = touches + 1; }\n");
}

void SpawnBobbingMovers() {
    for (int i = 0; i < MOVERS; i++) {
        zkDict args;
        args.Set("origin", VectorText(Place(i)));
        args.Set("mins", "-16 -16 -4");
        args.Set("maxs", "16 16 4");
        args.Set("neverDormant", "1");
        auto* mover = static_cast<zkMover*>(gameLocal.SpawnEntityType(zkMover::Type, &args));
        const zkVec3 depth(0.0f, 0.0f, 8.0f);  // the argument refers to it: it must outlive the call
        const zkEventArg bob[] = {zkEventArg(2.0f), zkEventArg(static_cast<float>(i % 8) * 0.125f),
                                  zkEventArg(depth)};
        mover->ProcessEventArgs(zkEventDef::FindEvent("bob"), 3, bob);
        movers.push_back(mover);
    }
}

// Each trigger around a mover, so every trigger starts a thread every frame.
void SpawnTouchTriggers() {
    for (int i = 0; i < TRIGGERS; i++) {
        zkDict args;
        args.Set("origin", VectorText(Place(i * (MOVERS / TRIGGERS))));
        args.Set("mins", "-24 -24 -24");
        args.Set("maxs", "24 24 24");
        args.Set("call", "logic_touched");
        args.Set("start_on", "1");
        args.Set("neverDormant", "1");
        gameLocal.SpawnEntityType(zkTrigger_Touch::Type, &args);
    }
}

void StartLogicMap() {
    StartGameOnFloor();
    SpawnBobbingMovers();
    SpawnTouchTriggers();
    // A frame starts the first threads, which run from the next frame on.
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    TestHost().common.Clear();
}


void BM_Frame1000Movers500TouchTriggers(benchmark::State& state) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    const float touchesBefore = Touches();
    const zkVec3 before = movers.front()->GetPhysics()->GetOrigin();
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
        TestHost().common.Clear();
    }
    if (Touches() <= touchesBefore || movers.front()->GetPhysics()->GetOrigin() == before) {
        state.SkipWithError("the movers must bob and the triggers must start their threads");
    }
}

}  // namespace

BENCHMARK(BM_Frame1000Movers500TouchTriggers)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartLogicMap, [](const zkBenchTimes& times) {
        std::printf("  %-40s %10.1f us per frame\n", "BM_Frame1000Movers500TouchTriggers",
                    times.Time("BM_Frame1000Movers500TouchTriggers") / NANOSECONDS_PER_MICROSECOND);
    });
}
