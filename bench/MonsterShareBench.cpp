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

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/Mutate.h"
#include "tests/collision/MapText.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int PER_CLASS = 50;
constexpr int ROW = 20;
constexpr float SPACING = 64.0f;
constexpr int FRAME_MS = 16;
constexpr int SETTLE_FRAMES = 60;
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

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
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time += FRAME_MS;
    for (const std::vector<zkEntity*>& kind : monsters) {
        for (int i = 0; i < perClass; i++) {
            kind[i]->Think();
        }
    }
    zkEvent::ServiceEvents();
}

void StartMonsterMap() {
    static BenchCVar monstersOn(g_monsters, "1");
    static BenchCVar gravity(g_gravity, "1066");
    static BenchCVar neverDormant(g_nodormant, "1");
    const std::string floor = BoxBrush(-2000, -2000, -32, 2000, 2000, 0);
    const auto boxes = []() -> zkCollisionModelManager* {
        static BoxTrmCollision manager(benchfloor::StartBenchCollision());
        return &manager;
    };
    static const std::string script = MonsterScript();
    host.StartScripted("monsters", floor, script.c_str(), MONSTER_DEFS, boxes);
    int placed = 0;
    for (int i = 0; i < PER_CLASS; i++) {
        for (int k = 0; k < NUM_KINDS; k++) {
            zkDict args;
            args.Set("classname", KINDS[k].def);
            args.Set("name", FormatTemp("monster_%d", placed));
            args.Set("origin", GridPlace(placed).ToString());
            placed++;
            zkEntity* monster = nullptr;
            gameLocal.SpawnEntityDef(args, &monster);
            monsters[k].push_back(monster);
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
        for (const char* name : {"BM_Share50", "BM_Share25"}) {
            std::printf("  %-20s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("50 / 25 of each class", "BM_Share50", "BM_Share25");
        std::printf("  no packaged library runs script-driven monsters: our time only, tracked\n");
    });
}
