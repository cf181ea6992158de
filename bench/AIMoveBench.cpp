// A hundred AI agents crossing a generated maze of 64 x 64 cells (64 units
// each, rooms of 7 x 7 cells with one door each way), against Detour's
// dtCrowd::update on an equivalent navigation mesh (one square polygon per
// free cell). Ours is one whole game frame of sliding AIs: path following
// over the navigation areas, obstacle avoidance among the agents and the
// navigation walls, and the character physics of every body (physics
// included). Detour's crowd steers and integrates its agents without
// collision geometry. Indicative only; prints the time per AI frame and the
// median ratio after the benchmark table.

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "bench/support/RoomGrid.h"
#include "collision/AASFile.h"
#include "game/GameCVars.h"
#include "game/ai/AI.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/AASWriter.h"

// Walks a hundred game monsters and a hundred Detour crowd agents through the same maze and times
// one frame of each. The globals ours and detour hold the two simulations and live for the whole
// run, so each repetition carries on where the last one stopped. Both draw cells from the shared
// maze, whose lists MazeNavigation fills while StartGame runs; StartCrowd therefore has to come
// second. Each frame function advances its side, then gives new goals to agents that have
// finished.
extern zkAASFileManager* aasFileManager;

namespace {

using roomgrid::CELL;
using roomgrid::IsFree;
using roomgrid::ToDetour;
constexpr int WIDTH = 64;
constexpr int AGENTS = 100;
// Detour's side alone reads the radius, height and speed here. Radius 16 and height 72 match the
// 32 x 32 x 72 body in the bench_agent definition, so change both together.
constexpr float AGENT_RADIUS = 16.0f;
constexpr float AGENT_HEIGHT = 72.0f;
constexpr float AGENT_SPEED = 100.0f;
constexpr float FRAME_SECONDS = 0.016f;
// Less than half a 64-unit cell, so an agent counted as arrived stands inside its target cell.
constexpr float ARRIVED = 24.0f;

zkVec3 CellCentre(int cell) { return roomgrid::CellCentre(WIDTH, cell); }

struct maze_t {
    std::vector<int> cellArea;
    std::vector<int> freeCells;
    std::mt19937 random{7};

    int RandomCell() {
        // Both ends of the range are included, hence the - 1. With no free cells size() - 1 would
        // wrap round, so freeCells must be filled before the first draw.
        std::uniform_int_distribution<size_t> pick(0, freeCells.size() - 1);
        return freeCells[pick(random)];
    }
};

maze_t maze;

// Besides returning the navigation text it fills maze, which RandomCell and the Detour grid rely
// on.
std::string MazeNavigation(unsigned int checksum) {
    zkAASWriter writer;
    maze.cellArea = roomgrid::AddGridAreas(writer, WIDTH, 0xC0, 64);
    maze.freeCells = roomgrid::FreeCells(WIDTH);
    return writer.Text(checksum);
}

// The walls of the maze as brushes, one per wall cell, over a floor and under a ceiling.
std::string MazeBrushes() {
    const float size = WIDTH * CELL;
    // The floor's top is at 0 and the ceiling's underside at 128, exactly the span of the walls,
    // so no gap is left above or below them. Cell 130 is x 2, y 2, so a wall there runs from 128
    // to 192 both ways.
    std::string brushes = BoxBrush(-16, -16, -16, size + 16, size + 16, 0) +
                          BoxBrush(-16, -16, 128, size + 16, size + 16, 144);
    for (int cell = 0; cell < WIDTH * WIDTH; cell++) {
        const int x = cell % WIDTH;
        const int y = cell / WIDTH;
        if (!IsFree(x, y)) {
            brushes += BoxBrush(x * CELL, y * CELL, 0, (x + 1) * CELL, (y + 1) * CELL, 128);
        }
    }
    return brushes;
}

// ---- our side: the game with a hundred sliding agents ----

struct game_t {
    benchfloor::GameFloor host;
    std::vector<zkAI*> agents;
    std::unique_ptr<ScopedCVarValue> monsters;
    std::unique_ptr<ScopedCVarValue> gravity;
    std::unique_ptr<ScopedCVarValue> noDormancy;
};

game_t ours;

void SendToNewGoal(zkAI* ai) {
    ai->StopMove(MOVERESULT_DONE);
    ai->MoveToPosition(CellCentre(maze.RandomCell()), false);
}

void StartGame() {
    ours.monsters = std::make_unique<ScopedCVarValue>(g_monsters, 1);
    ours.gravity = std::make_unique<ScopedCVarValue>(g_gravity, 1066);
    ours.noDormancy = std::make_unique<ScopedCVarValue>(g_nodormant, 1);
    benchfloor::PrepareBenchGame(ours.host.commands, ours.host.decls, ours.host.collision, "maze", MazeBrushes(),
                                 "32 32 1");
    ours.host.decls.AddDefinitions(
        "entityDef bench_agent { \"spawnclass\" \"zkAI\" \"scriptobject\" \"creature\" \"size\" \"32 32 72\""
        " \"use_aas\" \"aas48\" \"health\" \"100\" }");
    // The map is read back for its geometry checksum, which goes into the navigation text. That
    // file must be in place before StartBenchMap, and its ending, aas48, is the use_aas name in
    // the definition above.
    zkMapFile map;
    if (!map.Parse("maps/maze.map")) {
        std::fprintf(stderr, "the maze map did not parse\n");
        std::exit(1);
    }
    ours.host.boxModels = std::make_unique<BoxTrmCollision>(benchfloor::StartBenchCollision());
    aasFileManager = CollisionServiceAASFileManager();
    TestHost().fileSystem.AddFile("maps/maze.aas48", MazeNavigation(map.GetGeometryChecksum()));
    benchfloor::StartBenchMap("maze", ours.host.boxModels.get(), ours.host.renderWorld, ours.host.soundWorld);
    for (int i = 0; i < AGENTS; i++) {
        zkDict args;
        args.Set("classname", "bench_agent");
        args.Set("name", ("agent" + std::to_string(i)).c_str());
        args.Set("origin", (CellCentre(maze.RandomCell()) + zkVec3(0, 0, 1)).ToString());
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        auto* ai = static_cast<zkAI*>(ent);
        if (ai == nullptr || ai->GetAAS() == nullptr) {
            std::fprintf(stderr, "agent %d has no navigation\n", i);
            std::exit(1);
        }
        ai->SetMoveType(MOVEMODE_SLIDE);
        ours.agents.push_back(ai);
    }
    for (zkAI* ai : ours.agents) {
        SendToNewGoal(ai);
    }
}

void GameFrame() {
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    for (zkAI* ai : ours.agents) {
        // No move is running, however the last one ended. If the new goal starts no move either,
        // the agent comes back here next frame and draws another.
        if (ai->move.command == MOVE_NONE) {
            SendToNewGoal(ai);
        }
    }
}

// ---- Detour's side: a crowd of a hundred agents on the same cells ----

struct crowd_t {
    roomgrid::DetourGrid grid;
    dtCrowd* crowd = nullptr;
    // Three floats per agent, so agent 7 has 21 to 23. They are kept because CrowdFrame measures
    // arrival against them.
    std::vector<float> targets;
};

crowd_t detour;

void RequestNewTarget(int agent) {
    const int cell = maze.RandomCell();
    ToDetour(CellCentre(cell), &detour.targets[3 * agent]);
    // Each free cell is one polygon, so the reference comes straight from the cell number, with no
    // search for the nearest polygon. The agent number indexes both the crowd and targets, which
    // works because StartCrowd adds the agents in order to an empty crowd.
    detour.crowd->requestMoveTarget(agent, detour.grid.PolyRef(cell), &detour.targets[3 * agent]);
}

void StartCrowd() {
    detour.grid = roomgrid::BuildDetourGrid(WIDTH, maze.freeCells, AGENT_RADIUS, AGENT_HEIGHT);
    detour.crowd = dtAllocCrowd();
    detour.crowd->init(AGENTS, AGENT_RADIUS, detour.grid.navMesh);
    detour.targets.assign(3 * AGENTS, 0.0f);
    dtCrowdAgentParams params{};
    params.radius = AGENT_RADIUS;
    params.height = AGENT_HEIGHT;
    params.maxAcceleration = 800.0f;
    params.maxSpeed = AGENT_SPEED;
    params.collisionQueryRange = AGENT_RADIUS * 12.0f;
    params.pathOptimizationRange = AGENT_RADIUS * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    for (int i = 0; i < AGENTS; i++) {
        float start[3];
        ToDetour(CellCentre(maze.RandomCell()), start);
        if (detour.crowd->addAgent(start, &params) < 0) {
            std::fprintf(stderr, "Detour refused agent %d\n", i);
            std::exit(1);
        }
        RequestNewTarget(i);
    }
}

void CrowdFrame() {
    detour.crowd->update(FRAME_SECONDS, nullptr);
    for (int i = 0; i < AGENTS; i++) {
        const float* pos = detour.crowd->getAgent(i)->npos;
        const float* target = &detour.targets[3 * i];
        // Detour's y axis points up, so the distance over the ground uses components 0 and 2.
        // Offsets of 20 and 12 give 544, under 24 * 24 = 576, and count as arrived; 20 and 14 give
        // 596 and do not.
        const float dx = pos[0] - target[0];
        const float dz = pos[2] - target[2];
        if (dx * dx + dz * dz < ARRIVED * ARRIVED) {
            RequestNewTarget(i);
        }
    }
}

void BM_AIMoveFrame(benchmark::State& state) {
    for (auto _ : state) {
        GameFrame();
    }
    // The rate is agents times iterations per second, and the inversion turns it into seconds per
    // agent and frame: a 1 ms frame shows as 10 us.
    state.counters["s_per_ai_frame"] =
        benchmark::Counter(AGENTS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DetourCrowdFrame(benchmark::State& state) {
    for (auto _ : state) {
        CrowdFrame();
    }
    state.counters["s_per_ai_frame"] =
        benchmark::Counter(AGENTS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_AIMoveFrame)->Unit(benchmark::kMicrosecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_DetourCrowdFrame)->Unit(benchmark::kMicrosecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGame();
            StartCrowd();
            // Let both sides get going before anything is timed, and make sure ours really walks.
            std::vector<zkVec3> starts;
            for (zkAI* ai : ours.agents) {
                starts.push_back(ai->Origin());
            }
            for (int i = 0; i < 60; i++) {
                GameFrame();
                CrowdFrame();
            }
            int moved = 0;
            for (size_t i = 0; i < ours.agents.size(); i++) {
                // Straight-line distance from the start, so an agent that walked back counts as
                // still. It must exceed 16 units, and exactly 50 movers out of 100 are enough.
                moved += (ours.agents[i]->Origin() - starts[i]).LengthSqr() > 16.0f * 16.0f ? 1 : 0;
            }
            if (moved < AGENTS / 2) {
                std::fprintf(stderr, "only %d of %d agents moved\n", moved, AGENTS);
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("  %d agents in a %d x %d maze; ours includes the character physics of every body\n", AGENTS,
                        WIDTH, WIDTH);
            // Neither benchmark takes an argument, so the names looked up here carry no /number
            // ending.
            times.PrintRatio("AI frame / Detour crowd update", "BM_AIMoveFrame", "BM_DetourCrowdFrame");
        });
}
