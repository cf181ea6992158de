// The game's monster classes thinking, timed for tracking (no packaged
// library runs script-driven monsters, so there is nothing to compare
// with): 32 monsters on a floor, centurions, crawlers, gasbags and
// harvesters in turn, each thinking once per frame (script step, movement
// and physics; the crawler's reduced think; the gasbag's pod ticker). The
// half size runs only the first 16 monsters' think, so the growth with the
// number of monsters shows. Prints the median time per frame in
// microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/MonsterFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

constexpr int MONSTERS = 32;
constexpr int ROW = 8;
constexpr float SPACING = 64.0f;
constexpr int SETTLE_FRAMES = 120;

constexpr const char* KINDS[] = {"bench_centurion", "bench_crawler", "bench_gasbag", "bench_harvester"};

// One script object per class: the monster's fields and the class's own.
std::string MonsterScript() {
    const struct {
        const char* name;
        const char* fields;
    } objects[] = {
        {"bench_centurion",
         "boolean AI_CENTURION_ARM_MISSING; boolean AI_CENTURION_REQUIRE_ROAR; boolean AI_CENTURION_ARM_TUNNEL;"
         " boolean AI_CENTURION_FORCEFIELD_WAIT; float AI_CENTURION_SCRIPTED_ROAR; float AI_CENTURION_SCRIPTED_TUNNEL;"},
        {"bench_crawler", ""},
        {"bench_gasbag", "float AI_PODCOUNT; boolean AI_CHARGEDONE; boolean AI_SWOOP; float AI_DODGEDAMAGE;"},
        {"bench_harvester", "float AI_CLIMB_RANGE; float AI_PASSAGEWAY_HEALTH;"},
    };
    std::string text;
    for (const auto& object : objects) {
        const std::string name = object.name;
        text += "object " + name + " {\n" + monsterscript::Declarations() + "    " + object.fields +
                "\n    void init();\n};\nvoid " + name + "::init() { }\n";
    }
    return text;
}

constexpr const char* MONSTER_DEFS = R"(
entityDef bench_centurion { "spawnclass" "wqCenturion" "scriptobject" "bench_centurion" "size" "32 32 72"
    "health" "100" }
entityDef bench_crawler { "spawnclass" "wqCrawler" "scriptobject" "bench_crawler" "size" "32 32 72" "health" "100" }
entityDef bench_gasbag { "spawnclass" "wqGasbagSimple" "scriptobject" "bench_gasbag" "size" "32 32 72"
    "health" "100" "def_bindController" "bench_grab" }
entityDef bench_grab { "spawnclass" "wqBindController" }
entityDef bench_harvester { "spawnclass" "wqHarvesterSimple" "scriptobject" "bench_harvester" "size" "32 32 72"
    "health" "100" }
)";

benchfloor::GameFloor host;
std::vector<zkEntity*> monsters;

void StartMonsterMap() {
    benchfloor::StartMonsterFloor(host, "monsters", 1200, MonsterScript(), MONSTER_DEFS);
    for (int i = 0; i < MONSTERS; i++) {
        const zkVec3 place = benchfloor::RowPlace(i, ROW, SPACING, 9.0f);
        monsters.push_back(benchfloor::SpawnNamed(KINDS[i % 4], FormatTemp("monster_%d", i), place));
    }
    zkEvent::ServiceEvents();
    // The monsters land on the floor before any timing, so both sizes time standing monsters.
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        benchfloor::NextFrame();
        for (zkEntity* monster : monsters) {
            monster->Think();
        }
        zkEvent::ServiceEvents();
    }
    TestHost().common.Clear();
}

void BM_Monsters32(benchmark::State& state) { benchfloor::RunThinkFrames(state, monsters, MONSTERS); }
void BM_Monsters16(benchmark::State& state) { benchfloor::RunThinkFrames(state, monsters, MONSTERS / 2); }

}  // namespace

BENCHMARK(BM_Monsters32)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Monsters16)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartMonsterMap, [](const zkBenchTimes& times) {
        benchfloor::PrintPerFrame(times, {"BM_Monsters32", "BM_Monsters16"});
        times.PrintRatio("32 / 16 monsters", "BM_Monsters32", "BM_Monsters16");
        std::printf("  no packaged library runs script-driven monsters: our time only, tracked\n");
    });
}
