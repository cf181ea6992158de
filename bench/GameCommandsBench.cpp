// The developer commands over a full map, timed for tracking (no packaged
// library lists game entities or writes this map format, so there is
// nothing to compare with): a map of 4063 entities (every automatically
// numbered slot) is started, then
//  - listEntities prints every entity with its spawn-argument memory;
//  - MapWriteFile writes the level map file back out.
// Prints the median times in milliseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchSupport.h"
#include "baselib/core/Lib.h"
#include "framework/GameAPI.h"
#include "game/GameCommands.h"
#include "game/GameLocal.h"
#include "game/edit/GameEdit.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr double NANOSECONDS_PER_MILLISECOND = 1.0e6;
constexpr int WORLD_AND_PLAYER_START = 2;

FakeCmdSystem commands;
FakeDeclManager decls;
FakeCollisionModelManager collision;
FakeRenderWorld renderWorld;
FakeSoundWorld soundWorld;

std::string FullMap() {
    std::string map = "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"50 0 0\"\n}\n";
    for (int i = WORLD_AND_PLAYER_START - 1; i < WORLD_ENTITY_NUMBER - MAX_CLIENTS; i++) {
        map += "{\n\"classname\" \"light\"\n\"name\" \"light_" + std::to_string(i) + "\"\n\"origin\" \"" +
               std::to_string(i % 400) + " 0 0\"\n}\n";
    }
    return map;
}

void StartFullMap() {
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    imports.sys = &TestHost().sys;
    imports.common = &TestHost().common;
    imports.cmdSystem = &commands;
    imports.cvarSystem = &TestHost().cvarSystem;
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = &decls;
    imports.collisionModelManager = &collision;
    GetGameAPI(&imports);
    gameLocal.Clear();
    decls.AddDefinitions(R"(
entityDef aas_types { }
entityDef worldspawn { "spawnclass" "zkWorldspawn" }
entityDef info_player_start { "spawnclass" "zkPlayerStart" }
entityDef light { "spawnclass" "zkLight" }
)");
    TestHost().fileSystem.AddFile("maps/full.map", FullMap());
    TestHost().fileSystem.AddFile("script/vesk_main.script", "void vesk_main() {}\n");
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void println(string text);\n");
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap("maps/full", &renderWorld, &soundWorld, false, false, 0);
    TestHost().common.Clear();
}

void BM_ListEntities4063(benchmark::State& state) {
    for (auto _ : state) {
        ListEntitiesMatching("");
        state.PauseTiming();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
}

void BM_MapWriteFile4063(benchmark::State& state) {
    for (auto _ : state) {
        if (!gameEditLocal.MapWriteFile("maps/full_out")) {
            state.SkipWithError("the map must be written");
            break;
        }
    }
    TestHost().common.Clear();
}

}  // namespace

BENCHMARK(BM_ListEntities4063)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapWriteFile4063)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartFullMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_ListEntities4063", "BM_MapWriteFile4063"}) {
            std::printf("  %-40s %10.2f ms\n", name, times.Time(name) / NANOSECONDS_PER_MILLISECOND);
        }
    });
}
