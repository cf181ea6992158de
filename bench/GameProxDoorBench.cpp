// Proximity doors, timed for tracking (no packaged library runs doors that
// open by how near somebody is, so there is nothing to compare with), in the
// physics tests' closed room with the engine's collision manager:
//  - BM_ProxDoorUpdates: one update of every proximity door (its nearest
//    player found through the clip world, the opening stepped and handed to
//    its sliding section), with the players walking circles through the
//    doors' reach; 100 doors and 32 players, then 50 doors and 16 players.
// The players' own thinking is not timed: the doors' share of a frame is.
// Prints the medians in microseconds and the full-to-half ratio (about 2
// when the cost grows linearly with doors and players together: every door
// looks only at what its trigger box touches).

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/specific/doors/ProxDoor.h"
#include "renderer/material/Material.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

extern "C" gameAPIExports_t* GetGameAPI(gameAPIImports_t* import);

namespace {

constexpr int FULL_DOORS = 100;
constexpr int FULL_PLAYERS = 32;
constexpr float ROOM_INSIDE = 120.0f;
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

FakeCmdSystem commands;
FakeDeclManager decls;
FakeRenderWorld renderWorld;
FakeSoundWorld soundWorld;
std::vector<wqProxDoor*> doors;
std::vector<zkEntity*> players;
int step = 0;

std::string ReadSourceFile(const char* path) {
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void StartGameInRoom() {
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
    decls.AddDefinitions(ReadSourceFile("tests/data/game/def/test.def"));
    decls.AddDefinitions("entityDef prox_slide { \"spawnclass\" \"wqProxDoorTranslator\" \"section_offset\" \"0 0 64\" }");
    TestHost().fileSystem.AddFile("script/vesk_main.script", ReadSourceFile("tests/data/game/script/vesk_main.script"));
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadSourceFile("tests/data/game/script/tolm_defs.script"));
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    imports.sys = &TestHost().sys;
    imports.common = &TestHost().common;
    imports.cmdSystem = &commands;
    imports.cvarSystem = &TestHost().cvarSystem;
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = &decls;
    imports.collisionModelManager =
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    GetGameAPI(&imports);
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap("maps/room", &renderWorld, &soundWorld, false, false, 0);
}

// Doors on a 10 x 10 grid across the room, each reaching 30 units.
void SpawnDoors() {
    for (int i = 0; i < FULL_DOORS; i++) {
        zkDict args;
        const float x = -ROOM_INSIDE + 12.0f + static_cast<float>(i % 10) * 24.0f;
        const float y = -ROOM_INSIDE + 12.0f + static_cast<float>(i / 10) * 24.0f;
        args.Set("origin", zkVec3(x, y, -100.0f).ToString(2));
        args.Set("mins", "-8 -1 0");
        args.Set("maxs", "8 1 16");
        args.Set("trigger_distance", "30");
        args.Set("movement_distance", "24");
        args.Set("stop_distance", "4");
        args.Set("num_doorobjs", "1");
        args.Set("doorobject1", "prox_slide");
        args.Set("neverDormant", "1");
        doors.push_back(static_cast<wqProxDoor*>(gameLocal.SpawnEntityType(wqProxDoor::Type, &args)));
    }
}

void SpawnPlayers() {
    for (int i = 0; i < FULL_PLAYERS; i++) {
        zkDict args;
        args.Set("classname", "player_vider");
        args.Set("name", FormatTemp("runner%d", i));
        args.Set("spawn_entnum", FormatTemp("%d", i));
        zkEntity* player = nullptr;
        gameLocal.SpawnEntityDef(args, &player);
        players.push_back(player);
    }
}

// Each player walks its own circle around the room's middle.
void MovePlayers(int count) {
    step++;
    for (int i = 0; i < count; i++) {
        const float radius = 20.0f + static_cast<float>(i) * 3.0f;
        const float angle = static_cast<float>(step) * 0.05f + static_cast<float>(i);
        players[i]->SetOrigin(zkVec3(radius * std::cos(angle), radius * std::sin(angle), -100.0f));
    }
    for (int i = count; i < FULL_PLAYERS; i++) {
        players[i]->SetOrigin(zkVec3(0.0f, 0.0f, 400.0f));
    }
}

void Prepare() {
    StartGameInRoom();
    SpawnDoors();
    SpawnPlayers();
}

void BM_ProxDoorUpdates(benchmark::State& state) {
    const int doorCount = static_cast<int>(state.range(0));
    const int playerCount = static_cast<int>(state.range(1));
    float opened = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        MovePlayers(playerCount);
        gameLocal.time += 16;
        state.ResumeTiming();
        for (int i = 0; i < doorCount; i++) {
            wqProxDoor* door = doors[i];
            if (door->GetDoorState() != wqProxDoor::TRACKING) {
                door->SetDoorState(wqProxDoor::TRACKING);
            }
            door->Ticker();
            opened += door->GetProximity();
        }
    }
    if (opened == 0.0f) {
        state.SkipWithError("the players must open doors");
    }
}

}  // namespace

BENCHMARK(BM_ProxDoorUpdates)
    ->Args({FULL_DOORS, FULL_PLAYERS})
    ->Args({FULL_DOORS / 2, FULL_PLAYERS / 2})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        const std::string full = "BM_ProxDoorUpdates/" + std::to_string(FULL_DOORS) + "/" + std::to_string(FULL_PLAYERS);
        const std::string half =
            "BM_ProxDoorUpdates/" + std::to_string(FULL_DOORS / 2) + "/" + std::to_string(FULL_PLAYERS / 2);
        for (const std::string& name : {full, half}) {
            std::printf("  %-40s %10.1f us\n", name.c_str(), times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("proximity doors, full / half", full, half);
    });
}
