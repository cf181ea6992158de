#ifndef BENCH_SUPPORT_GAMEFLOOR_H
#define BENCH_SUPPORT_GAMEFLOOR_H

// The game started on the test host with the engine's collision manager and a
// map of a few brushes, for benchmarks of what stands, falls or moves in the
// game's clip world: GameFloor is a 1200-unit square floor under a ceiling 256
// units up; the other helpers build rooms of a benchmark's own. The benchmark
// defines VANTREL_SOURCE_DIR and links the game tests' doubles.

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameTestData.h"
#include "game/GameLocal.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"
#include "framework/input/UsercmdGen.h"

namespace benchfloor {

// The floor, ceiling and walls of a closed box room, 16 units thick: the
// floor's top at floorZ, the ceiling's underside at ceilingZ, the inner wall
// faces at +-halfX and +-halfY.
inline std::string BoxRoomBrushes(float halfX, float halfY, float floorZ, float ceilingZ) {
    const float x = halfX, y = halfY, b = floorZ - 16, t = ceilingZ + 16;
    return BoxBrush(-x, -y, b, x, y, floorZ) + BoxBrush(-x, -y, ceilingZ, x, y, t) +
           BoxBrush(-x - 16, -y, b, -x, y, t) + BoxBrush(x, -y, b, x + 16, y, t) +
           BoxBrush(-x, -y - 16, b, x, -y, t) + BoxBrush(-x, y, b, x, y + 16, t);
}

// Binds the game to the test host with the game tests' definitions, scripts
// and collision materials, and writes "maps/<mapName>.map": these world
// brushes and a player start at the origin given.
inline void PrepareBenchGame(FakeCmdSystem& commands, FakeDeclManager& decls, FakeCollisionModelManager& collision,
                             const std::string& mapName, const std::string& worldBrushes, const char* playerOrigin) {
    BindGameToTestHost(&commands, &decls, &collision);
    gameLocal.Clear();
    benchdata::AddGameTestData(decls);
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    const std::string start = std::string("\"classname\" \"info_player_start\"\n\"origin\" \"") + playerOrigin + "\"\n";
    TestHost().fileSystem.AddFile(("maps/" + mapName + ".map").c_str(),
                                  "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", worldBrushes) +
                                      Entity(start, ""));
}

// Starts the map PrepareBenchGame wrote, clipping against this manager.
inline void StartBenchMap(const std::string& mapName, zkCollisionModelManager* clip, FakeRenderWorld& renderWorld,
                          FakeSoundWorld& soundWorld) {
    collisionModelManager = clip;
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap(("maps/" + mapName).c_str(), &renderWorld, &soundWorld, false, false, 0);
}


// The engine's clip-model manager on the test host's file system.
inline zkCollisionModelManager* StartBenchCollision() {
    return StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
}

// Starts "maps/<mapName>" of these world brushes with its own map script, on
// no more definitions than a world needs (no test entities or scripts), and
// the engine's clip manager: for map-logic benchmarks whose entities come
// from their own spawn arguments.
// The benchmark may add definitions of its own and make the clip manager
// itself once the map's files are in place (the engine's without a maker).
inline void StartScriptedMap(FakeCmdSystem& commands, FakeDeclManager& decls, FakeCollisionModelManager& collision,
                             const std::string& mapName, const std::string& worldBrushes, const std::string& mapScript,
                             FakeRenderWorld& renderWorld, FakeSoundWorld& soundWorld,
                             const std::string& extraDefinitions = "",
                             zkCollisionModelManager* (*makeClip)() = StartBenchCollision) {
    BindGameToTestHost(&commands, &decls, &collision);
    gameLocal.Clear();
    decls.AddDefinitions(R"(
entityDef aas_types { }
entityDef worldspawn { "spawnclass" "zkWorldspawn" }
)" + extraDefinitions);
    const std::string path = "maps/" + mapName;
    TestHost().fileSystem.AddFile((path + ".map").c_str(),
                                  "Version 3\n{\n\"classname\" \"worldspawn\"\n" + worldBrushes + "}\n");
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile((path + ".script").c_str(), mapScript);
    TestHost().fileSystem.AddFile("script/vesk_main.script", "void vesk_main() {}\n");
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void println(string text);\n");
    StartBenchMap(mapName, makeClip(), renderWorld, soundWorld);
}

struct GameFloor {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    // The engine's manager, which also makes the moveables' test boxes.
    std::unique_ptr<BoxTrmCollision> boxModels;

    // StartScriptedMap on this floor's doubles.
    void StartScripted(const std::string& mapName, const std::string& worldBrushes, const std::string& mapScript,
                       const std::string& extraDefinitions = "",
                       zkCollisionModelManager* (*makeClip)() = StartBenchCollision) {
        StartScriptedMap(commands, decls, collision, mapName, worldBrushes, mapScript, renderWorld, soundWorld,
                         extraDefinitions, makeClip);
    }

    void Start() {
        PrepareBenchGame(commands, decls, collision, "floor",
                         BoxBrush(-600, -600, -32, 600, 600, 0) + BoxBrush(-600, -600, 256, 600, 600, 272), "0 0 100");
        boxModels = std::make_unique<BoxTrmCollision>(StartBenchCollision());
        StartBenchMap("floor", boxModels.get(), renderWorld, soundWorld);
    }

    // Start with the benchmark's own definitions added.
    void Start(const char* definitions) {
        Start();
        decls.AddDefinitions(definitions);
    }

    // Start with this map script for the floor and the benchmark's definitions,
    // then the first client's player spawned.
    void StartWithPlayer(const char* mapScript, const char* definitions) {
        TestHost().fileSystem.AddFile("maps/floor.script", mapScript);
        Start(definitions);
        gameLocal.SpawnPlayer(0);
    }

    // Starts instead a closed box room (BoxRoomBrushes) with the player start
    // at the origin, clipped by the engine's manager.
    void StartBoxRoom(const std::string& mapName, float halfX, float halfY, float floorZ, float ceilingZ) {
        PrepareBenchGame(commands, decls, collision, mapName, BoxRoomBrushes(halfX, halfY, floorZ, ceilingZ), "0 0 0");
        StartBenchMap(mapName, StartBenchCollision(), renderWorld, soundWorld);
    }
};

// The game clock one frame on.
inline void NextFrame() {
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time += USERCMD_MSEC;
}

// Whole game frames with no player input.
inline void RunGameFrames(int count) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (int frame = 0; frame < count; frame++) {
        gameLocal.RunFrame(cmds);
    }
}

// Place i of a square-celled grid of rows of row, spacing apart and centred on the origin, at height z.
inline zkVec3 CentredGridPoint(int i, int row, float spacing, float z) {
    const float extent = (row - 1) * spacing * 0.5f;
    return zkVec3((i % row) * spacing - extent, (i / row) * spacing - extent, z);
}

// An entity of the class, named (unless the name is null) and placed; null
// when it cannot be spawned.
inline zkEntity* SpawnNamed(const char* classname, const char* name, const zkVec3& origin) {
    zkDict args;
    args.Set("classname", classname);
    if (name != nullptr) {
        args.Set("name", name);
    }
    args.Set("origin", origin.ToString());
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    return ent;
}

// An entity of the definition at the point, under the name the game gives it.
inline zkEntity* SpawnAt(const char* def, const zkVec3& origin) { return SpawnNamed(def, nullptr, origin); }

// A pilot with no body of its own: it names the vehicle itself as the pilot
// entity, and gives the controls the benchmark records (none by default).
class SeatPilot : public wqPilotVehicleInterface {
public:
    explicit SeatPilot(zkEntity* seat) : seat(seat) {}
    zkEntity* GetPilot() const override { return seat; }

private:
    zkEntity* seat;
};

// Each benchmark's median in microseconds per frame, one a line.
inline void PrintPerFrame(const zkBenchTimes& times, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::printf("  %-20s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
    }
}

// Registers the benchmark at the full and the half size, medians of repetitions only.
inline benchmark::internal::Benchmark* RegisterFullAndHalf(const char* name, void (*run)(benchmark::State&),
                                                           int full) {
    return benchmark::RegisterBenchmark(name, run)->Arg(full)->Arg(full / 2)->Apply(MediansOfRepetitions);
}

// The medians of the full and the half run ("<name>/<size><suffix>") in microseconds per unit, a run's time
// being that of perRun units, then the full-to-half ratio under "<label>, full / half".
inline void PrintFullAndHalf(const zkBenchTimes& times, const std::string& name, int full, const std::string& label,
                             double perRun, const char* unit = "frame", const std::string& suffix = "",
                             int width = 32) {
    const std::string fullRun = name + "/" + std::to_string(full) + suffix;
    const std::string halfRun = name + "/" + std::to_string(full / 2) + suffix;
    for (const std::string& run : {fullRun, halfRun}) {
        std::printf("  %-*s %10.2f us per %s\n", width, run.c_str(),
                    times.Time(run) / NANOSECONDS_PER_MICROSECOND / perRun, unit);
    }
    times.PrintRatio(label + ", full / half", fullRun, halfRun);
}

// The whole program of a benchmark on the floor: registers it at the full
// and the half size (one iteration a repetition, medians only), starts the
// floor with the benchmark's definitions, and prints the note on what it is
// compared with, the medians in microseconds per frame and the full-to-half
// ratio (about 2 when the cost grows linearly).
inline int RunFloorBenchmark(int argc, char** argv, const char* name, void (*run)(benchmark::State&), int full,
                             int frames, const char* definitions, const char* label, const char* note) {
    RegisterFullAndHalf(name, run, full)->Iterations(1);
    GameFloor floor;
    const int result = RunBenchmarks(
        argc, argv, [&floor, definitions] { floor.Start(definitions); },
        [=](const zkBenchTimes& times) {
            std::printf("  %s\n", note);
            PrintFullAndHalf(times, name, full, label, frames, "frame", "/iterations:1", 44);
        });
    gameLocal.Shutdown();
    return result;
}

}  // namespace benchfloor

#endif
