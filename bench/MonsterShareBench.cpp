// The keeper, sphere boss, mutate, possessed body, jetpack harvester and
// mutilated human thinking in combat, timed for tracking (no packaged
// library runs script-driven monsters, so there is nothing to compare
// with): 50 of each class on a floor, each with an enemy, thinking once
// per frame (shield fade and beam follow, the boss's trail sampling, the
// body's drain, script step, movement and physics). The half size runs
// only the first 25 of each class, so the growth with the number of
// monsters shows. Prints the median time per frame in microseconds after
// the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/MonsterFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/Mutate.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int PER_CLASS = 50;
constexpr int ROW = 20;
constexpr float SPACING = 64.0f;
constexpr int SETTLE_FRAMES = 60;

const struct {
    const char* def;
    const char* fields;
} KINDS[] = {
    {"bench_keeper", "boolean AI_LANDED; boolean AI_SHIELD;"},
    {"bench_sphereboss", "boolean AI_FACE_ENEMY; boolean AI_CAN_DAMAGE;"},
    {"bench_mutate", "boolean AI_COMBAT;"},
    {"bench_vider", ""},
    {"bench_jetpack", ""},
    {"bench_mutilated", "boolean AI_LIMB_FELL;"},
};
constexpr int NUM_KINDS = sizeof(KINDS) / sizeof(KINDS[0]);

std::string MonsterScript() {
    std::string text;
    for (const auto& kind : KINDS) {
        const std::string name = kind.def;
        text += "object " + name + " {\n" + monsterscript::Declarations() + "    " + kind.fields +
                "\n    void init();\n};\nvoid " + name + "::init() { }\n";
    }
    return text;
}

constexpr const char* MONSTER_DEFS = R"(
entityDef bench_keeper { "spawnclass" "wqKeeperSimple" "scriptobject" "bench_keeper" "size" "32 32 72"
    "health" "100" "always_shield" "1" "fx_shield" "fx/shield" }
entityDef bench_sphereboss { "spawnclass" "wqSphereBoss" "scriptobject" "bench_sphereboss" "size" "32 32 72"
    "health" "100" }
entityDef bench_mutate { "spawnclass" "wqMutate" "scriptobject" "bench_mutate" "size" "32 32 72" "health" "100" }
entityDef bench_vider { "spawnclass" "wqPossessedVider" "scriptobject" "bench_vider" "size" "32 32 72"
    "health" "100" }
entityDef bench_jetpack { "spawnclass" "wqJetpackHarvesterSimple" "scriptobject" "bench_jetpack" "size" "32 32 72"
    "health" "100" "fx_thruster_idle" "fx/flame" }
entityDef bench_mutilated { "spawnclass" "wqMutilatedHuman" "scriptobject" "bench_mutilated" "size" "32 32 72"
    "health" "100" }
entityDef func_fx { "spawnclass" "zkEntity" }
)";

benchfloor::GameFloor host;
// Monsters by class, so the half size takes half of every class.
std::vector<std::vector<zkEntity*>> monsters(NUM_KINDS);

zkVec3 GridPlace(int i) {
    return zkVec3(-static_cast<float>(ROW / 2) * SPACING + static_cast<float>(i % ROW) * SPACING,
                  static_cast<float>(ROW / 2) * SPACING - static_cast<float>(i / ROW) * SPACING, 9.0f);
}

void ThinkFirst(int perClass) {
    benchfloor::NextFrame();
    for (const std::vector<zkEntity*>& kind : monsters) {
        for (int i = 0; i < perClass; i++) {
            kind[i]->Think();
        }
    }
    zkEvent::ServiceEvents();
}

void StartMonsterMap() {
    benchfloor::StartMonsterFloor(host, "monsters", 2000, MonsterScript(), MONSTER_DEFS);
    int placed = 0;
    for (int i = 0; i < PER_CLASS; i++) {
        for (int k = 0; k < NUM_KINDS; k++) {
            const char* name = FormatTemp("monster_%d", placed);
            monsters[k].push_back(benchfloor::SpawnNamed(KINDS[k].def, name, GridPlace(placed)));
            placed++;
        }
    }
    zkEvent::ServiceEvents();
    // Each fights the monster of the next class beside it.
    for (int k = 0; k < NUM_KINDS; k++) {
        for (int i = 0; i < PER_CLASS; i++) {
            auto* monster = static_cast<wqMonsterAI*>(monsters[k][i]);
            monster->SetEnemy(static_cast<zkActor*>(monsters[(k + 1) % NUM_KINDS][i]));
            if (monster->IsType(wqMutate::Type)) {
                static_cast<wqMutate*>(monster)->AI_COMBAT.Set(true);
            }
        }
    }
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        ThinkFirst(PER_CLASS);
    }
    TestHost().common.Clear();
}

void RunMonsterFrames(benchmark::State& state, int perClass) {
    for (auto _ : state) {
        ThinkFirst(perClass);
    }
    if (wqMonsterAI::monsterList.Num() != PER_CLASS * NUM_KINDS) {
        state.SkipWithError("every monster must stay in the monster list");
    }
}

void BM_Share50(benchmark::State& state) { RunMonsterFrames(state, PER_CLASS); }
void BM_Share25(benchmark::State& state) { RunMonsterFrames(state, PER_CLASS / 2); }

}  // namespace

BENCHMARK(BM_Share50)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Share25)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartMonsterMap, [](const zkBenchTimes& times) {
        benchfloor::PrintPerFrame(times, {"BM_Share50", "BM_Share25"});
        times.PrintRatio("50 / 25 of each class", "BM_Share50", "BM_Share25");
        std::printf("  no packaged library runs script-driven monsters: our time only, tracked\n");
    });
}
