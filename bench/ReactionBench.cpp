// Monsters searching the world's reactions, timed for tracking (no packaged
// library searches game reactions, so there is nothing to compare with):
// 200 monsters each asking once per frame for the best "HaveFun" reaction
// among 500 offering entities, with 1000 entities offering nothing in the
// world as well. The half case asks for "Heal", which only 250 of the
// offering entities have, so the growth with the number of offers shows;
// the entities offering nothing are never walked by either. Prints the
// median time per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/MonsterFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int MONSTERS = 200;
constexpr int OFFERS = 500;
constexpr int BYSTANDERS = 1000;
constexpr int ROW = 25;
constexpr float SPACING = 40.0f;
std::string MonsterScript() {
    return "object bench_seeker {\n" + monsterscript::Declarations() +
           "    void init(); void state_Idle();\n};\n"
           "void bench_seeker::init() { }\n"
           "void bench_seeker::state_Idle() { }\n";
}

// Reactions with the cause "None" need no navigation: the search's own work is what is timed.
constexpr const char* DEFS = R"(
entityDef bench_seeker { "spawnclass" "wqMonsterAI" "scriptobject" "bench_seeker" "size" "32 32 72" "health" "100" }
entityDef bench_fun { "effect" "HaveFun" "cause" "None" "listener_radius" "4000" }
entityDef bench_heal { "effect" "Heal" "cause" "None" "listener_min_radius" "8" }
entityDef bench_offer { "spawnclass" "zkEntity" }
)";

benchfloor::GameFloor host;
std::vector<wqMonsterAI*> monsters;

zkVec3 GridPlace(int i, float z) {
    return zkVec3(-static_cast<float>(ROW / 2) * SPACING + static_cast<float>(i % ROW) * SPACING,
                  -600.0f + static_cast<float>(i / ROW) * SPACING, z);
}

void Spawn(const char* classname, const zkVec3& at, const char* reaction1, const char* reaction2) {
    zkDict args;
    args.Set("classname", classname);
    args.Set("origin", at.ToString());
    if (reaction1 != nullptr) {
        args.Set("def_reaction", reaction1);
    }
    if (reaction2 != nullptr) {
        args.Set("def_reaction1", reaction2);
    }
    gameLocal.SpawnEntityDef(args);
}

void StartReactionMap() {
    benchfloor::StartMonsterFloor(host, "reactions", 1200, MonsterScript(), DEFS, false);
    for (int i = 0; i < BYSTANDERS; i++) {
        Spawn("bench_offer", GridPlace(i, 200.0f), nullptr, nullptr);
    }
    for (int i = 0; i < OFFERS; i++) {
        Spawn("bench_offer", GridPlace(i, 0.0f), "bench_fun", i % 2 == 0 ? "bench_heal" : nullptr);
    }
    for (int i = 0; i < MONSTERS; i++) {
        zkDict args;
        args.Set("classname", "bench_seeker");
        args.Set("origin", GridPlace(i, 100.0f).ToString());
        zkEntity* monster = nullptr;
        gameLocal.SpawnEntityDef(args, &monster);
        monsters.push_back(static_cast<wqMonsterAI*>(monster));
    }
    zkEvent::ServiceEvents();
    TestHost().common.Clear();
}

// One frame: every monster searches once.
void RunSearches(benchmark::State& state, const char* effect) {
    int found = 0;
    for (auto _ : state) {
        for (wqMonsterAI* monster : monsters) {
            found += monster->FindReaction(effect) != nullptr ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(found);
    if (found == 0) {
        state.SkipWithError("the monsters must find the offered reactions");
    }
}

void BM_Find500(benchmark::State& state) { RunSearches(state, "HaveFun"); }
void BM_Find250(benchmark::State& state) { RunSearches(state, "Heal"); }

}  // namespace

BENCHMARK(BM_Find500)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Find250)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartReactionMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_Find500", "BM_Find250"}) {
            std::printf("  %-12s %10.1f us per frame (200 monsters)\n", name,
                        times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("500 / 250 offering entities", "BM_Find500", "BM_Find250");
        std::printf("  no packaged library searches game reactions: our time only, tracked\n");
    });
}
