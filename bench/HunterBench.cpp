// The hunter's position queries and frames, timed for tracking (no packaged
// library picks cover among navigation areas, so there is nothing to
// compare with): a hall with navigation cells, a wall and a ring of AI
// nodes; an enemy west of the wall; hunters east of it. Times one cover
// point query (16 samples) and one firing point query (32 samples, each a
// clip-model gather, a path search and a trace) at two radii, and 8 and 4
// hunters thinking per frame. Prints the medians in microseconds and the
// ratios after the benchmark table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "collision/AASFile.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "tests/collision/MapText.h"
#include "tests/game/support/AASWriter.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/MonsterScriptFields.h"
#include "framework/input/UsercmdGen.h"

// Sets up one small game map, then times a hunter's position searches and whole thinking frames on
// it. StartHunterMap is handed to RunBenchmarks as the preparation step: it prepares the game,
// adds the script and navigation files, starts the map, spawns nodes, enemy and hunters, and lets
// them run for a while. The benchmarks then share that world through the hunters list, with Ready
// as the gate. CoverPoint and SightPoint use the first hunter alone, Frames a leading part of the
// list. Game time carries on from one benchmark to the next and is not reset.
extern zkAASFileManager* aasFileManager;

namespace {

constexpr int HUNTERS = 8;
constexpr int NODES = 24;
constexpr float HALF = 768.0f;
// Cells per side: 36 in all, each 2 * 768 / 6 = 256 units square.
constexpr int CELLS = 6;
constexpr int SETTLE_FRAMES = 60;
// Goes into bench_hunter only; bench_enemy gets just the shared monster declarations. HunterScript
// pastes the text straight into the object body, so each entry must be a complete declaration with
// its semicolon.
constexpr const char* HUNTER_FIELDS =
    "float AI_DIR; boolean AI_DIR_MOVEMENT; float AI_LAST_DAMAGE_TIME; boolean AI_ENEMY_RUSH;"
    " boolean AI_ENEMY_RETREAT; boolean AI_ENEMY_HEALTH_LOW; boolean AI_ENEMY_RESURRECTED; boolean AI_ALLOW_ORDERS;"
    " boolean AI_ENEMY_SHOOTABLE; float AI_ENEMY_LAST_SEEN; boolean AI_SHOTBLOCK; float AI_NEXT_DIR_TIME;"
    " boolean AI_BLOCKED_FAILSAFE; boolean AI_KNOCKBACK;";

// The object names must match the scriptobject values in HUNTER_DEFS. Both init bodies are empty.
std::string HunterScript() {
    return std::string("object bench_hunter {\n") + monsterscript::Declarations() + "    " + HUNTER_FIELDS +
           "\n    void init();\n};\nvoid bench_hunter::init() { }\n"
           "object bench_enemy {\n" + monsterscript::Declarations() + "    void init();\n};\n"
           "void bench_enemy::init() { }\n";
}

constexpr const char* HUNTER_DEFS = R"(
entityDef bench_hunter { "spawnclass" "wqHunterSimple" "scriptobject" "bench_hunter" "size" "32 32 72"
    "use_aas" "aas48" "health" "100" "attack_z" "0" }
entityDef bench_enemy { "spawnclass" "zkAI" "scriptobject" "bench_enemy" "size" "32 32 72" "health" "100" }
entityDef bench_node { "spawnclass" "wqAINode" "ainode" "1" }
)";

// Floor, ceiling and one wall, in that order. The wall fills the height of the hall for y -300 to
// 300, so the straight line from the enemy's spawn point to that of a hunter or node crosses it:
// towards (600, -300) it meets x = -200 at a y of about -14. At either end 468 units stay open.
std::string Brushes() {
    const float h = HALF;
    return BoxBrush(-h - 16, -h - 16, -16, h + 16, h + 16, 0) + BoxBrush(-h - 16, -h - 16, 256, h + 16, h + 16, 272) +
           BoxBrush(-200, -300, 0, -184, 300, 256);
}

std::string Navigation(unsigned int checksum) {
    zkAASWriter writer;
    constexpr float CELL = 2.0f * HALF / CELLS;
    for (int y = 0; y < CELLS; y++) {
        for (int x = 0; x < CELLS; x++) {
            writer.AddArea(zkVec3(-HALF + x * CELL, -HALF + y * CELL, 0),
                           zkVec3(-HALF + (x + 1) * CELL, -HALF + (y + 1) * CELL, 256), 0xC0);
        }
    }
    for (int y = 0; y < CELLS; y++) {
        for (int x = 0; x < CELLS; x++) {
            // Area numbers start at 1 and follow the order of the AddArea calls, so both loops
            // must walk the rows alike: x = 2, y = 1 gives 1 + 2 + 6 = 9.
            const int area = 1 + x + y * CELLS;
            // Linking only towards higher x and y names each neighbouring pair once. The bound
            // keeps the end of a row (area 6) from being joined to the start of the next (area 7).
            if (x + 1 < CELLS) {
                writer.Connect(area, area + 1, 100);
            }
            if (y + 1 < CELLS) {
                writer.Connect(area, area + CELLS, 100);
            }
        }
    }
    return writer.Text(checksum);
}

// The map's files are written by now: the navigation goes with them, made for the map's checksum.
zkCollisionModelManager* ClipWithNavigation() {
    // Static, because the returned pointer is used after this function has ended.
    static BoxTrmCollision manager(benchfloor::StartBenchCollision());
    aasFileManager = CollisionServiceAASFileManager();
    zkMapFile map;
    map.Parse("maps/hunters.map");
    // The extension has to be the one that use_aas names in HUNTER_DEFS.
    TestHost().fileSystem.AddFile("maps/hunters.aas48", Navigation(map.GetGeometryChecksum()));
    return &manager;
}

benchfloor::GameFloor host;
// Plain pointers in spawn order; nothing here deletes them.
std::vector<wqHunterSimple*> hunters;

void StartHunterMap() {
    // Static, so that these objects outlive this function, which returns before the timed runs
    // begin.
    static BenchCVar monstersOn(g_monsters, "1");
    static BenchCVar gravity(g_gravity, "1066");
    static BenchCVar neverDormant(g_nodormant, "1");
    // The test definitions name the navigation types; a scripted map's empty list would load none.
    benchfloor::PrepareBenchGame(host.commands, host.decls, host.collision, "hunters", Brushes(), "-600 -600 1");
    host.decls.AddDefinitions(HUNTER_DEFS);
    TestHost().fileSystem.AddFile("maps/hunters.script", HunterScript());
    // ClipWithNavigation is evaluated as an argument, so it finishes before the map starts.
    benchfloor::StartBenchMap("hunters", ClipWithNavigation(), host.renderWorld, host.soundWorld);
    for (int i = 0; i < NODES; i++) {
        // Four rows of six, all east of the wall; the integer division picks the row. Node 8 lands
        // at (300, -100).
        const float x = 100.0f + static_cast<float>(i % 6) * 100.0f;
        const float y = -300.0f + static_cast<float>(i / 6) * 200.0f;
        benchfloor::SpawnNamed("bench_node", FormatTemp("node_%d", i), zkVec3(x, y, 1));
    }
    auto* enemy = static_cast<zkActor*>(benchfloor::SpawnNamed("bench_enemy", "enemy", zkVec3(-520, 100, 1)));
    for (int i = 0; i < HUNTERS; i++) {
        // Two rows of four, at least 120 units apart for bodies 32 wide, so none overlap. Hunter 5
        // starts at (180, 100).
        const zkVec3 at(60.0f + static_cast<float>(i % 4) * 120.0f, -60.0f + static_cast<float>(i / 4) * 160.0f, 1);
        zkEntity* spawned = benchfloor::SpawnNamed("bench_hunter", FormatTemp("hunter_%d", i), at);
        auto* hunter = static_cast<wqHunterSimple*>(spawned);
        hunters.push_back(hunter);
    }
    zkEvent::ServiceEvents();
    for (wqHunterSimple* hunter : hunters) {
        hunter->SetEnemy(enemy);
    }
    // Runs untimed frames in the same order as Frames does, so that timing does not begin on
    // hunters fresh from spawning.
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += USERCMD_MSEC;
        for (wqHunterSimple* hunter : hunters) {
            hunter->Think();
        }
        zkEvent::ServiceEvents();
    }
    TestHost().common.Clear();
}

bool Ready(benchmark::State& state) {
    // The size test comes first because hunters[0] needs a filled list. Only the first hunter is
    // examined; the set-up gives all of them the same definition and enemy.
    if (hunters.size() != HUNTERS || hunters[0]->GetAAS() == nullptr || hunters[0]->GetEnemy() == nullptr) {
        state.SkipWithError("the hunters need navigation and an enemy");
        return false;
    }
    return true;
}

void CoverPoint(benchmark::State& state, const char* range) {
    if (!Ready(state)) {
        return;
    }
    wqHunterSimple* hunter = hunters[0];
    // Set outside the timed loop. The value stays on the shared hunter after the run, so each
    // benchmark writes its own range before it starts.
    hunter->spawnArgs.Set("cover_range", range);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hunter->FindCoverPoint());
    }
}

void SightPoint(benchmark::State& state, const char* range) {
    if (!Ready(state)) {
        return;
    }
    wqHunterSimple* hunter = hunters[0];
    hunter->spawnArgs.Set("attack_range", range);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hunter->FindNearSightPoint());
    }
}

// One iteration is one game frame. With a count of 4 the other hunters remain in the world but are
// not asked to think.
void Frames(benchmark::State& state, int count) {
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += USERCMD_MSEC;
        for (int i = 0; i < count; i++) {
            hunters[i]->Think();
        }
        zkEvent::ServiceEvents();
    }
}

void BM_CoverPoint200(benchmark::State& state) { CoverPoint(state, "200"); }
void BM_CoverPoint400(benchmark::State& state) { CoverPoint(state, "400"); }
void BM_SightPoint250(benchmark::State& state) { SightPoint(state, "250"); }
void BM_SightPoint500(benchmark::State& state) { SightPoint(state, "500"); }
void BM_Hunters8(benchmark::State& state) { Frames(state, HUNTERS); }
void BM_Hunters4(benchmark::State& state) { Frames(state, HUNTERS / 2); }

}  // namespace

// The report in main looks times up by these function names, so a rename has to be made there too.
BENCHMARK(BM_CoverPoint200)->Apply(MediansOfRepetitions);
BENCHMARK(BM_CoverPoint400)->Apply(MediansOfRepetitions);
BENCHMARK(BM_SightPoint250)->Apply(MediansOfRepetitions);
BENCHMARK(BM_SightPoint500)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Hunters8)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Hunters4)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartHunterMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_CoverPoint200", "BM_CoverPoint400", "BM_SightPoint250", "BM_SightPoint500"}) {
            std::printf("  %-20s %10.1f us per call\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        for (const char* name : {"BM_Hunters8", "BM_Hunters4"}) {
            std::printf("  %-20s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("8 / 4 hunters", "BM_Hunters8", "BM_Hunters4");
        std::printf("  no packaged library picks cover among navigation areas: our time only, tracked\n");
    });
}
