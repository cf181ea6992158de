// The game's monster base thinking, timed for tracking (no packaged library
// runs script-driven monsters, so there is nothing to compare with): 200
// monsters standing on a floor with half of it a wall-walk pad, each with
// falling and wall walking switched on, every monster thinking once per
// frame (script step, movement and physics, the fall and wall-walk checks,
// fall damage). The half size runs only the first 100 monsters' think, so
// the growth with the number of monsters shows. Prints the median
// time per frame in microseconds after the benchmark table.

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
constexpr int ROW = 20;
constexpr float SPACING = 48.0f;

// The monster script object: the actor's, the AI's and the monster base's fields and the states it enters.
std::string MonsterScript() {
    return "object bench_beast {\n" + monsterscript::Declarations() +
           "    void init(); void state_Idle(); void state_Nothing(); void Torso_Fall(); void Legs_Fall();\n"
           "};\n"
           "void bench_beast::init() { }\n"
           "void bench_beast::state_Idle() { }\n"
           "void bench_beast::state_Nothing() { }\n"
           "void bench_beast::Torso_Fall() { }\n"
           "void bench_beast::Legs_Fall() { }\n";
}

constexpr const char* MONSTER_DEFS = R"(
entityDef bench_beast { "spawnclass" "wqMonsterAI" "scriptobject" "bench_beast" "size" "32 32 72"
    "health" "100" "can_fall" "1" "can_wallwalk" "1" "fall_delay" "200" }
entityDef bench_pad { "spawnclass" "zkEntity" "mins" "-480 -960 -8" "maxs" "0 0 0" "matter" "wallwalk" }
)";

benchfloor::GameFloor host;
std::vector<wqMonsterAI*> monsters;

void StartMonsterMap() {
    benchfloor::StartMonsterFloor(host, "monsters", 1200, MonsterScript(), MONSTER_DEFS);
    zkDict pad;
    pad.Set("classname", "bench_pad");
    pad.Set("origin", "0 0 0");
    gameLocal.SpawnEntityDef(pad);
    for (int i = 0; i < MONSTERS; i++) {
        const zkVec3 place = benchfloor::RowPlace(i, ROW, SPACING, 9.0f);
        zkEntity* monster = benchfloor::SpawnNamed("bench_beast", FormatTemp("beast_%d", i), place);
        monsters.push_back(static_cast<wqMonsterAI*>(monster));
    }
    zkEvent::ServiceEvents();
    TestHost().common.Clear();
}

void BM_Monsters200(benchmark::State& state) { benchfloor::RunThinkFrames(state, monsters, MONSTERS); }
void BM_Monsters100(benchmark::State& state) { benchfloor::RunThinkFrames(state, monsters, MONSTERS / 2); }

}  // namespace

BENCHMARK(BM_Monsters200)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Monsters100)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartMonsterMap, [](const zkBenchTimes& times) {
        benchfloor::PrintPerFrame(times, {"BM_Monsters200", "BM_Monsters100"});
        times.PrintRatio("200 / 100 monsters", "BM_Monsters200", "BM_Monsters100");
        std::printf("  no packaged library runs script-driven monsters: our time only, tracked\n");
    });
}
