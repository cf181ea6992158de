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

#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/RoomPlayers.h"
#include "game/physics/Physics.h"
#include "game/specific/doors/ProxDoor.h"

namespace {

constexpr int FULL_DOORS = 100;
constexpr int FULL_PLAYERS = benchroom::FULL_PLAYERS;
constexpr float ROOM_INSIDE = benchroom::ROOM_INSIDE;
benchroom::RoomHost host;
std::vector<wqProxDoor*> doors;
std::vector<zkEntity*> players;
int step = 0;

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

void Prepare() {
    benchroom::StartGameInRoom(
        host, "entityDef prox_slide { \"spawnclass\" \"wqProxDoorTranslator\" \"section_offset\" \"0 0 64\" }");
    SpawnDoors();
    players = benchroom::SpawnPlayers();
}

void BM_ProxDoorUpdates(benchmark::State& state) {
    const int doorCount = static_cast<int>(state.range(0));
    const int playerCount = static_cast<int>(state.range(1));
    float opened = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        benchroom::WalkPlayers(players, playerCount, ++step);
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
    ->Apply(MediansOfRepetitions);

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
