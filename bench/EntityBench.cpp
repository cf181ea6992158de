// The entity core, timed for tracking (no packaged library spawns game
// entities from key/value dictionaries or runs their think sequence, so
// there is nothing to compare with):
//  - one game frame over 1000 entities with mixed think flags: a quarter
//    change a shader parameter every frame and present it to the render
//    world, a quarter tick, a quarter run physics, a quarter only think;
//  - 4000 entities spawned from spawn dictionaries (language, render
//    entity, sound reference, flags, name, physics, visuals) and removed.
// Prints the median times in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int FRAME_ENTITIES = 1000;
constexpr int SPAWN_COUNT = 4000;
constexpr int KINDS = 4;
class BenchEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchEntity)
public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    void Ticker() override { ticks++; }
    void Think() override {
        if (changesEveryFrame) {
            SetShaderParm(4, static_cast<float>(gameLocal.frameNumber));
        }
        zkEntity::Think();
    }
    bool changesEveryFrame = false;
    long long ticks = 0;
};

zkDict SpawnArgs(int i) {
    zkDict args;
    args.Set("classname", "func_bench");
    args.Set("origin", FormatTemp("%d %d 0", i % 64 * 32, i / 64 * 32));
    args.Set("angle", FormatTemp("%d", i % 360));
    args.Set("_color", "0.5 0.25 1");
    args.Set("s_volume", "-3");
    args.Set("s_looping", "1");
    args.Set("neverDormant", "1");
    return args;
}

void BM_Frame1000MixedEntities(benchmark::State& state) {
    ResetEntityTable();
    std::vector<BenchEntity*> ents;
    for (int i = 0; i < FRAME_ENTITIES; i++) {
        const zkDict args = SpawnArgs(i);
        auto* ent = static_cast<BenchEntity*>(gameLocal.SpawnEntityType(BenchEntity::Type, &args));
        ent->GetRenderEntity()->hModel = reinterpret_cast<zkRenderModel*>(ent);
        switch (i % KINDS) {
            case 0: ent->changesEveryFrame = true; break;
            case 1: ent->BecomeActive(THINK_TICKER); break;
            case 2: ent->BecomeActive(THINK_PHYSICS); break;
            default: ent->BecomeActive(THINK_GENERAL); break;
        }
        ents.push_back(ent);
    }
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
    if (ents[1]->ticks == 0 || ents[0]->GetModelDefHandle() == -1) {
        state.SkipWithError("tickers must tick and changed entities must reach the render world");
    }
    ResetEntityTable();
}

void BM_Spawn4000FromDictionaries(benchmark::State& state) {
    std::vector<zkDict> args;
    for (int i = 0; i < SPAWN_COUNT; i++) {
        args.push_back(SpawnArgs(i));
    }
    for (auto _ : state) {
        ResetEntityTable();
        for (const zkDict& spawnArgs : args) {
            benchmark::DoNotOptimize(gameLocal.SpawnEntityType(BenchEntity::Type, &spawnArgs));
        }
    }
    if (gameLocal.entities[MAX_CLIENTS + SPAWN_COUNT - 1] == nullptr) {
        state.SkipWithError("every entity must be registered");
    }
    ResetEntityTable();
}

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, BenchEntity)
ZK_END_CLASS

BENCHMARK(BM_Frame1000MixedEntities)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Spawn4000FromDictionaries)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    FakeRenderWorld world;
    return RunBenchmarks(
        argc, argv,
        [&world] {
            StartGameClasses(&world);
        },
        [](const zkBenchTimes& times) {
            for (const char* name : {"BM_Frame1000MixedEntities", "BM_Spawn4000FromDictionaries"}) {
                std::printf("  %-40s %10.1f us\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
        });
}
