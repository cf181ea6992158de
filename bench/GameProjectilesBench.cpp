// The game's homing shots and harvester mines, timed for tracking. No
// packaged library steers game projectiles through the event queue or rolls
// mines toward their victims, so there is nothing to compare with:
//  - BM_HomingFrames: homing shots that look for their target again at
//    every update, once a frame, for 30 frames, at 256 and at 128;
//  - BM_MineFrames: mines on the floor of a box room pulled toward a target
//    once a frame and stepping their rigid bodies, for 30 frames, at 64 and
//    at 32.
// Prints the medians in microseconds per frame and the full-to-half ratios
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/projectiles/HarvesterMine.h"
#include "game/specific/projectiles/ProjectileTracking.h"
#include "framework/input/UsercmdGen.h"

namespace {

using benchfloor::GameFloor;

constexpr int FULL_SHOTS = 256;
constexpr int FULL_MINES = 64;
constexpr int FRAMES = 30;
constexpr int ROW = 16;
constexpr float SPACING = 40.0f;
constexpr float GRAVITY = 1066.0f;
const char* const BENCH_DEFS = R"(
entityDef projectile_bench_homing {
    "spawnclass"        "wqProjectileTracking"
    "clipmodel"         "models/test_box2"
    "mass"              "1"
    "velocity"          "100 0 0"
    "turnfactor"        "0.2"
    "trackingUpdateRate" "16"
    "constantEnemy"     "0"
    "trackPlayersOnly"  "1"
    "fuse"              "20"
}
entityDef trigger_bench_mine {
    "spawnclass"        "wqTrigger"
}
entityDef mine_bench {
    "spawnclass"        "wqHarvesterMine"
    "clipmodel"         "models/test_box2"
    "def_detonateTrigger" "trigger_bench_mine"
    "def_attractionTrigger" "trigger_bench_mine"
    "attractionMagnitude" "20"
    "mass"              "4"
    "gravity"           "1066"
    "fuse"              "100000"
}
)";

zkVec3 GridPoint(int i, float z) {
    const float extent = (ROW - 1) * SPACING * 0.5f;
    return zkVec3((i % ROW) * SPACING - extent, ((i / ROW) % ROW) * SPACING - extent, z);
}

void NextFrame() {
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time += USERCMD_MSEC;
}

// The target every shot and mine goes for, standing in the first client slot.
zkEntity* SpawnTarget() {
    zkDict args;
    args.Set("classname", "light");
    args.Set("spawnclass", "zkEntity");
    args.Set("name", "bench_target");
    args.Set("origin", "0 0 200");
    args.Set("spawn_entnum", "0");
    args.Set("health", "100");
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    gameLocal.numClients = 1;
    return ent;
}

void BM_HomingFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    float turn = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<wqProjectileTracking*> shots;
        for (int i = 0; i < count; i++) {
            zkDict args;
            args.Set("classname", "projectile_bench_homing");
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            auto* shot = static_cast<wqProjectileTracking*>(ent);
            const zkVec3 start = GridPoint(i, 16.0f);
            const zkMat3 axis = zkAngles(-30.0f, static_cast<float>(i % 60), 0.0f).ToMat3();
            shot->Create(nullptr, start, axis);
            shot->Launch(start, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
            shots.push_back(shot);
        }
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            zkEvent::ServiceEvents();
        }
        state.PauseTiming();
        turn = shots[0]->GetState() == zkProjectile::LAUNCHED ? shots[0]->GetTurnFactor() : 0.0f;
        for (wqProjectileTracking* shot : shots) {
            delete shot;
        }
        state.ResumeTiming();
    }
    if (turn < 1.0f) {
        state.SkipWithError("the shots must have re-aimed every frame");
    }
}

void BM_MineFrames(benchmark::State& state, zkEntity* target) {
    const int count = static_cast<int>(state.range(0));
    std::vector<wqHarvesterMine*> mines;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("classname", "mine_bench");
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        auto* mine = static_cast<wqHarvesterMine*>(ent);
        mine->Create(nullptr, GridPoint(i, 8.0f), mat3Identity);
        mine->Launch(GridPoint(i, 8.0f), mat3Identity, vec3Zero);
        mines.push_back(mine);
    }
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            zkEvent::ServiceEvents();
            for (wqHarvesterMine* mine : mines) {
                mine->ProcessEvent(&EV_Mine_ApplyAttractionTowards, target);
                mine->Think();
            }
        }
    }
    if (mines[0]->GetMineState() != wqHarvesterMine::FLYING) {
        state.SkipWithError("the mines must lie in wait");
    }
    for (wqHarvesterMine* mine : mines) {
        delete mine;
    }
    zkEvent::ServiceEvents();
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    zkEntity* target = nullptr;
    benchmark::RegisterBenchmark("BM_HomingFrames", BM_HomingFrames)
        ->Arg(FULL_SHOTS)
        ->Arg(FULL_SHOTS / 2)
        ->Apply(MediansOfRepetitions);
    benchmark::RegisterBenchmark("BM_MineFrames", [&target](benchmark::State& state) { BM_MineFrames(state, target); })
        ->Arg(FULL_MINES)
        ->Arg(FULL_MINES / 2)
        ->Apply(MediansOfRepetitions);
    const int result = RunBenchmarks(
        argc, argv,
        [&floor, &target] {
            floor.Start();
            floor.decls.AddDefinitions(BENCH_DEFS);
            // The test host reads the module's cvars as 0: the mines fall by the stored default.
            gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
            target = SpawnTarget();
        },
        [](const zkBenchTimes& times) {
            const std::string shotsFull = "BM_HomingFrames/" + std::to_string(FULL_SHOTS);
            const std::string shotsHalf = "BM_HomingFrames/" + std::to_string(FULL_SHOTS / 2);
            const std::string minesFull = "BM_MineFrames/" + std::to_string(FULL_MINES);
            const std::string minesHalf = "BM_MineFrames/" + std::to_string(FULL_MINES / 2);
            for (const std::string& name : {shotsFull, shotsHalf, minesFull, minesHalf}) {
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            }
            times.PrintRatio("homing frames, full / half", shotsFull, shotsHalf);
            times.PrintRatio("mine frames, full / half", minesFull, minesHalf);
        });
    gameLocal.numClients = 0;
    gameLocal.Shutdown();
    return result;
}
