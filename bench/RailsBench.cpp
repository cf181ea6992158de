// Track movers and rail shuttles, timed for tracking (no packaged library
// runs game movers that chase the nearest player over a node graph or
// vehicles crawling round a sphere, so there is nothing to compare with), in
// the physics tests' closed room with the engine's collision manager:
//  - BM_TrackMoverFrames: one frame of track movers on a graph of 1000
//    nodes (a 40 x 25 grid, each node leading to its four neighbours): the
//    game's event queue served (each finished step choosing the node nearest
//    the nearest player and starting the next) and every mover's physics
//    run; 32 movers with 32 players walking, then 16 with 16.
//  - BM_RailShuttleFrames: one frame of piloted rail shuttles: each pilot's
//    command (crawling round the sphere) and view (aiming the turret, which
//    carries the pilot and the arcs) handed to its shuttle; 32 shuttles,
//    then 16.
// Before timing, the movers must step over the graph in both set-ups. The
// players' own thinking is not timed. Prints the medians in
// microseconds and the full-to-half ratios (about 2 when the cost grows
// linearly: a step looks only at the 32 client slots and one node's
// targets).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/RoomPlayers.h"
#include "game/entity/EntityEventDefs.h"
#include "game/world/Target.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "game/specific/rails/RailShuttle.h"
#include "game/specific/rails/TrackMover.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int FULL_COUNT = benchroom::FULL_PLAYERS;
constexpr int HALF_COUNT = FULL_COUNT / 2;
constexpr int GRID_COLUMNS = 40;
constexpr int GRID_ROWS = 25;
constexpr float NODE_SPACING = 8.0f;
const char* const RAIL_DEFINITIONS = R"(
entityDef bench_rail_shuttle {
    "spawnclass" "wqRailShuttle"
    "mins" "-16 -16 -16"
    "maxs" "16 16 16"
    "nodrop" "1"
    "health" "100"
    "maxPower" "100"
    "thrustFactor" "0.5"
    "thrustMin" "1"
    "thrustMax" "1"
    "thrustAccel" "1"
    "friction_linear" "0.5"
    "terminalVelocity" "2"
    "sphereRadius" "400"
    "spherePitchMin" "-30"
    "spherePitchMax" "30"
    "turretPitchLimit" "20"
    "turretYawLimit" "40"
    "def_turret" "bench_rail_turret"
    "offset_turret" "0 0 24"
}
entityDef bench_rail_turret { "spawnclass" "zkEntity" }
entityDef bench_rail_pilot {
    "inherit"       "player_vider"
    "scriptobject"  "bench_rail_pilot"
}
)";

// The animation states a pilot's legs and torso switch to in a vehicle.
const char* const PILOT_SCRIPT = R"(
object bench_rail_pilot : creature {
    void Legs_Vehicle();
    void Torso_Vehicle();
};
void bench_rail_pilot::Legs_Vehicle() { }
void bench_rail_pilot::Torso_Vehicle() { }
)";

benchroom::RoomHost host;
std::vector<zkEntity*> players;
std::vector<wqTrackMover*> movers;
std::vector<std::pair<wqRailShuttle*, wqPlayer*>> shuttles;
int step = 0;

std::string NodeName(int column, int row) { return FormatTemp("node_%d_%d", column, row); }

// The grid of nodes on the room's floor level, centred on the room's middle.
void SpawnNodeGraph() {
    std::vector<zkEntity*> nodes;
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            zkDict args;
            args.Set("name", NodeName(column, row).c_str());
            const float x = (static_cast<float>(column) - GRID_COLUMNS / 2) * NODE_SPACING;
            const float y = (static_cast<float>(row) - GRID_ROWS / 2) * NODE_SPACING;
            args.Set("origin", zkVec3(x, y, benchroom::FLOOR_Z).ToString(2));
            int link = 0;
            const auto linkTo = [&](int c, int r) {
                if (c >= 0 && c < GRID_COLUMNS && r >= 0 && r < GRID_ROWS) {
                    const std::string key = link == 0 ? std::string("target") : FormatTemp("target%d", link);
                    args.Set(key.c_str(), NodeName(c, r).c_str());
                    link++;
                }
            };
            linkTo(column + 1, row);
            linkTo(column - 1, row);
            linkTo(column, row + 1);
            linkTo(column, row - 1);
            nodes.push_back(gameLocal.SpawnEntityType(zkTarget::Type, &args));
        }
    }
    // Nodes spawned after the map started found none of the later ones.
    for (zkEntity* node : nodes) {
        node->CollectTargets();
    }
}

// Movers spread over the grid, stopped until a benchmark sets them running.
void SpawnMovers() {
    for (int i = 0; i < FULL_COUNT; i++) {
        zkDict args;
        args.Set("name", FormatTemp("tracker%d", i));
        args.Set("target", NodeName((i * 7) % GRID_COLUMNS, (i * 3) % GRID_ROWS).c_str());
        args.Set("move_time", "0.1");
        args.Set("moveDelayMS", "0");
        movers.push_back(static_cast<wqTrackMover*>(gameLocal.SpawnEntityType(wqTrackMover::Type, &args)));
    }
}

// One shuttle for each player, the player seated in it.
void SpawnShuttles() {
    for (int i = 0; i < FULL_COUNT; i++) {
        zkDict args;
        args.Set("classname", "bench_rail_shuttle");
        args.Set("name", FormatTemp("shuttle%d", i));
        args.Set("sphereCenter", zkVec3(0.0f, 0.0f, static_cast<float>(i) * 10.0f).ToString(2));
        zkEntity* shuttle = nullptr;
        gameLocal.SpawnEntityDef(args, &shuttle);
        shuttles.emplace_back(static_cast<wqRailShuttle*>(shuttle), static_cast<wqPlayer*>(players[i]));
    }
    zkEvent::ServiceEvents();
    for (auto& [shuttle, pilot] : shuttles) {
        pilot->health = 100;
        pilot->EnterVehicle(shuttle);
    }
}

// Runs the first `moverCount` movers alone, the others stopped.
void RunOnlyMovers(int moverCount) {
    for (int i = 0; i < FULL_COUNT; i++) {
        if (i < moverCount) {
            movers[i]->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        } else {
            movers[i]->ProcessEvent(&EV_Deactivate);
        }
    }
}

// One frame of the running movers, the players walked first (untimed when
// a state is given); the steps taken, each a mover reaching its next node.
int MoverFrame(int moverCount, int playerCount, benchmark::State* state) {
    if (state != nullptr) {
        state->PauseTiming();
    }
    benchroom::WalkPlayers(players, playerCount, ++step);
    gameLocal.time += USERCMD_MSEC;
    std::vector<const zkEntity*> before;
    for (int i = 0; i < moverCount; i++) {
        before.push_back(movers[i]->GetCurrentNode());
    }
    if (state != nullptr) {
        state->ResumeTiming();
    }
    zkEvent::ServiceEvents();
    for (int i = 0; i < moverCount; i++) {
        movers[i]->Think();
    }
    if (state != nullptr) {
        state->PauseTiming();
    }
    int steps = 0;
    for (int i = 0; i < moverCount; i++) {
        steps += movers[i]->GetCurrentNode() != before[i] ? 1 : 0;
    }
    if (state != nullptr) {
        state->ResumeTiming();
    }
    return steps;
}

// Before timing: in each of the benchmark's set-ups the movers step over the
// graph within a few game seconds (a short timed run may see no step).
bool MoversStep() {
    constexpr int MAX_FRAMES = 1000;
    for (int count : {FULL_COUNT, HALF_COUNT}) {
        RunOnlyMovers(count);
        int steps = 0;
        for (int frame = 0; frame < MAX_FRAMES && steps == 0; frame++) {
            steps += MoverFrame(count, count, nullptr);
        }
        if (steps == 0) {
            std::printf("%d track movers took no step in %d frames\n", count, MAX_FRAMES);
            return false;
        }
    }
    return true;
}

void BM_TrackMoverFrames(benchmark::State& state) {
    const int moverCount = static_cast<int>(state.range(0));
    const int playerCount = static_cast<int>(state.range(1));
    RunOnlyMovers(moverCount);
    int steps = 0;
    for (auto _ : state) {
        steps += MoverFrame(moverCount, playerCount, &state);
    }
    state.counters["steps_per_frame"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}

void BM_RailShuttleFrames(benchmark::State& state) {
    const int shuttleCount = static_cast<int>(state.range(0));
    userCommand_t cmd = {};
    cmd.forwardmove = 64;
    cmd.rightmove = 32;
    float travelled = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        gameLocal.time += USERCMD_MSEC;
        const zkAngles view(0.0f, static_cast<float>(++step % 60) - 30.0f, 0.0f);
        const zkVec3 before = shuttles[0].first->GetPhysics()->GetOrigin();
        state.ResumeTiming();
        for (int i = 0; i < shuttleCount; i++) {
            shuttles[i].first->ProcessPilotInput(&cmd, &view);
        }
        travelled += (shuttles[0].first->GetPhysics()->GetOrigin() - before).Length();
    }
    if (shuttles[0].first->GetPilot() != shuttles[0].second || travelled == 0.0f) {
        state.SkipWithError("the piloted shuttles must crawl");
    }
}

void Prepare() {
    TestHost().fileSystem.AddFile("maps/room.script", PILOT_SCRIPT);
    benchroom::StartGameInRoom(host, RAIL_DEFINITIONS);
    players = benchroom::SpawnPlayers("bench_rail_pilot");
    SpawnNodeGraph();
    SpawnMovers();
    SpawnShuttles();
    zkEvent::ServiceEvents();
    if (!MoversStep()) {
        std::exit(1);
    }
}

}  // namespace

BENCHMARK(BM_TrackMoverFrames)
    ->Args({FULL_COUNT, FULL_COUNT})
    ->Args({HALF_COUNT, HALF_COUNT})
    ->Apply(MediansOfRepetitions);
BENCHMARK(BM_RailShuttleFrames)->Arg(FULL_COUNT)->Arg(HALF_COUNT)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        const std::string full = std::to_string(FULL_COUNT);
        const std::string half = std::to_string(HALF_COUNT);
        const std::string moversFull = "BM_TrackMoverFrames/" + full + "/" + full;
        const std::string moversHalf = "BM_TrackMoverFrames/" + half + "/" + half;
        const std::string shuttlesFull = "BM_RailShuttleFrames/" + full;
        const std::string shuttlesHalf = "BM_RailShuttleFrames/" + half;
        std::printf("  no packaged library runs track movers or rail shuttles: our own times only\n");
        for (const std::string& name : {moversFull, moversHalf, shuttlesFull, shuttlesHalf}) {
            std::printf("  %-40s %10.1f us\n", name.c_str(), times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("track movers, full / half", moversFull, moversHalf);
        times.PrintRatio("rail shuttles, full / half", shuttlesFull, shuttlesHalf);
    });
}
