// 10 000 script events dispatched on one entity: the entity's event table
// (name-numbered events, typed thunks, the argument words of the format
// letters) against a plain table of std::function handlers indexed by
// event number doing the same work. Prints the median ratio (ours / theirs).

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"


namespace {

constexpr int EVENT_COUNT = 10000;

void BM_EntityEventTable(benchmark::State& state) {
    zkEntity ent;
    for (auto _ : state) {
        for (int i = 0; i < EVENT_COUNT; i++) {
            ent.ProcessEvent(&EV_SetPortalCollision, i & 1);
        }
        benchmark::DoNotOptimize(ent.entityFlags);
    }
}

void BM_StdFunctionTable(benchmark::State& state) {
    zkEntity ent;
    std::vector<std::function<void(zkEntity&, int)>> table(zkEventDef::NumEvents());
    table[EV_SetPortalCollision.GetEventNum()] = [](zkEntity& target, int on) { target.Event_SetPortalCollision(on); };
    for (auto _ : state) {
        for (int i = 0; i < EVENT_COUNT; i++) {
            table[EV_SetPortalCollision.GetEventNum()](ent, i & 1);
        }
        benchmark::DoNotOptimize(ent.entityFlags);
    }
}

}  // namespace

BENCHMARK(BM_EntityEventTable)->Apply(MediansOfRepetitions);
BENCHMARK(BM_StdFunctionTable)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartGameClasses(); },
        [](const zkBenchTimes& times) {
            times.PrintRatio("10000 script events: entity event table / std::function table", "BM_EntityEventTable",
                             "BM_StdFunctionTable");
        });
}
