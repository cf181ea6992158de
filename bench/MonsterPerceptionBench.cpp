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

#include "bench/support/MonsterFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int MONSTERS = 200;
constexpr int ROW = 20;
constexpr float SPACING = 48.0f;
constexpr float FACING_DEGREES = 30.0f;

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

void StartMonsterMap() {
    benchfloor::StartMonsterFloor(host, "seers", 1200, MonsterScript(), MONSTER_DEFS);
    for (int i = 0; i < MONSTERS; i++) {
        const zkVec3 place = benchfloor::RowPlace(i, ROW, SPACING, 1.0f);
        zkEntity* monster = benchfloor::SpawnNamed("bench_seer", FormatTemp("seer_%d", i), place);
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
        benchfloor::NextFrame();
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
        benchfloor::PrintPerFrame(times, {"BM_Seers200", "BM_Seers100"});
        times.PrintRatio("200 / 100 monsters", "BM_Seers200", "BM_Seers100");
        std::printf("  no packaged library does this job: our time only, tracked\n");
    });
}
