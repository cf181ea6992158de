// The game frame and entity spawning, timed for tracking (no packaged
// library runs a game frame or numbers game entities, so there is nothing
// to compare with):
//  - one RunFrame over 2000 thinking entities: the clock, the thinking walk,
//    the deactivation pass and the event service;
//  - 4000 entities spawned from a class type (number, spawn count, spawned
//    list, name hash) and removed again.
// Prints the median times in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr int THINKER_COUNT = 2000;
constexpr int SPAWN_COUNT = 4000;
class BenchThinker : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchThinker)
public:
    void Think() override { thinks++; }
    long long thinks = 0;
};

void BM_RunFrame2000Thinkers(benchmark::State& state) {
    ResetEntityTable();
    std::vector<BenchThinker*> thinkers;
    for (int i = 0; i < THINKER_COUNT; i++) {
        auto* thinker = static_cast<BenchThinker*>(gameLocal.SpawnEntityType(BenchThinker::Type));
        thinker->BecomeActive(THINK_GENERAL);
        thinkers.push_back(thinker);
    }
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
    if (thinkers.front()->thinks != thinkers.back()->thinks) {
        state.SkipWithError("every thinker must think every frame");
    }
    ResetEntityTable();
}

void BM_Spawn4000Entities(benchmark::State& state) {
    for (auto _ : state) {
        ResetEntityTable();
        for (int i = 0; i < SPAWN_COUNT; i++) {
            benchmark::DoNotOptimize(gameLocal.SpawnEntityType(BenchThinker::Type));
        }
    }
    if (gameLocal.entities[MAX_CLIENTS + SPAWN_COUNT - 1] == nullptr) {
        state.SkipWithError("every entity must be registered");
    }
    ResetEntityTable();
}

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, BenchThinker)
ZK_END_CLASS

BENCHMARK(BM_RunFrame2000Thinkers)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Spawn4000Entities)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartGameClasses(); },
        [](const zkBenchTimes& times) {
            for (const char* name : {"BM_RunFrame2000Thinkers", "BM_Spawn4000Entities"}) {
                std::printf("  %-40s %10.1f us\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
        });
}
