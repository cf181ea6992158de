// The game monster's perception and attack-point search, timed for tracking
// (no packaged library does this job, so there is nothing to compare with):
// 200 monsters on a floor, each chasing the next one as its enemy; every
// frame each monster updates its picture of the enemy (floor position,
// sight trace, hearing), asks whether it faces the enemy and searches the
// eight attack points around it. The half size runs the first 100 monsters
// only, so the growth with the number of monsters shows. Prints the median
// time per frame in microseconds after the benchmark table.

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
#include "game/specific/ai/MonsterEvents.h"
#include "tests/collision/MapText.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int MONSTERS = 200;
constexpr int ROW = 20;
constexpr float SPACING = 48.0f;
constexpr int FRAME_MS = 16;
constexpr float FACING_DEGREES = 30.0f;
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

std::string MonsterScript() {
    return "object bench_seer {\n" + monsterscript::Declarations() +
           "    void init(); void state_Idle();\n};\nvoid bench_seer::init() { }\nvoid bench_seer::state_Idle() { }\n";
}

constexpr const char* MONSTER_DEFS = R"(
entityDef bench_seer { "spawnclass" "wqMonsterAI" "scriptobject" "bench_seer" "size" "32 32 72"
    "health" "100" "hearing_range" "600" "attack_range" "300" "attack_z" "100" }
)";

benchfloor::GameFloor host;
std::vector<wqMonsterAI*> monsters;

zkVec3 GridPlace(int i) {
    return zkVec3(-static_cast<float>(ROW / 2) * SPACING + static_cast<float>(i % ROW) * SPACING,
                  -static_cast<float>(i / ROW) * SPACING, 1.0f);
}

void StartMonsterMap() {
    static BenchCVar monstersOn(g_monsters, "1");
    static BenchCVar gravity(g_gravity, "1066");
    static BenchCVar neverDormant(g_nodormant, "1");
    const std::string floor = BoxBrush(-1200, -1200, -32, 1200, 1200, 0);
    const auto boxes = []() -> zkCollisionModelManager* {
        static BoxTrmCollision manager(benchfloor::StartBenchCollision());
        return &manager;
    };
    host.StartScripted("seers", floor, MonsterScript(), MONSTER_DEFS, boxes);
    for (int i = 0; i < MONSTERS; i++) {
        zkDict args;
        args.Set("classname", "bench_seer");
        args.Set("name", FormatTemp("seer_%d", i));
        args.Set("origin", GridPlace(i).ToString());
        zkEntity* monster = nullptr;
        gameLocal.SpawnEntityDef(args, &monster);
        monsters.push_back(static_cast<wqMonsterAI*>(monster));
    }
    for (int i = 0; i < MONSTERS; i++) {
        monsters[i]->SetEnemy(monsters[(i + 1) % MONSTERS]);
    }
    zkEvent::ServiceEvents();
    TestHost().common.Clear();
}

// Frames of the first count monsters perceiving; the others stand by.
void RunPerceptionFrames(benchmark::State& state, int count) {
    int facing = 0;
    for (auto _ : state) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += FRAME_MS;
        gameLocal.AlertAI(monsters[0]);
        for (int i = 0; i < count; i++) {
            monsters[i]->UpdateEnemyPosition();
            facing += monsters[i]->FacingEnemy(FACING_DEGREES) ? 1 : 0;
            monsters[i]->ProcessEvent(&EV_MonsterAI_GetAttackPoint);
        }
    }
    benchmark::DoNotOptimize(facing);
    if (monsters[0]->GetEnemy() != monsters[1]) {
        state.SkipWithError("every monster must keep its enemy");
    }
}

void BM_Seers200(benchmark::State& state) { RunPerceptionFrames(state, MONSTERS); }
void BM_Seers100(benchmark::State& state) { RunPerceptionFrames(state, MONSTERS / 2); }

}  // namespace

BENCHMARK(BM_Seers200)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Seers100)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartMonsterMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_Seers200", "BM_Seers100"}) {
            std::printf("  %-20s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("200 / 100 monsters", "BM_Seers200", "BM_Seers100");
        std::printf("  no packaged library does this job: our time only, tracked\n");
    });
}
