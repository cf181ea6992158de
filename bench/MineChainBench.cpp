// Mines going off in a chain, timed for tracking. No packaged library does
// this job (game mines with debris bursts and splash damage that sets off
// their neighbours), so there is nothing to compare with:
//  - BM_MineChain: a grid of mines 40 units apart that come back a second
//    after they burst; each frame a tenth of them is set off, every
//    explosion throws a debris burst of three chips (gone within 0.4 s) and
//    half a second later splash damage that kills (and so sets off) the
//    mines around it; whole game frames run, at 200 mines and at 100.
// Prints the medians in microseconds per frame and the full-to-half ratio
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/scenery/Mine.h"
#include "tests/game/GameTestFixture.h"

extern const zkEventDef EV_Activate;

namespace {

using benchfloor::GameFloor;
using benchfloor::SpawnAt;

constexpr int FULL_MINES = 200;
constexpr int SET_OFF_SHARE = 10;
constexpr int FRAMES = 60;
constexpr int ROW = 20;
constexpr float SPACING = 40.0f;

const char* const BENCH_DEFS = R"(
entityDef bench_mine {
    "spawnclass"         "wqMine"
    "clipmodel"          "models/test_box4"
    "nodrop"             "1"
    "gravity"            "0"
    "respawn"            "1"
    "respawn_delay"      "1"
    "def_debrisspawner"  "bench_burst"
    "def_splash_damage"  "bench_splash"
}
entityDef bench_burst {
    "spawnclass"   "wqDebrisSpawner"
    "def_debris1"  "bench_chip"
    "debris_num1"  "3"
    "duration"     "0.2"
    "mins"         "-8 -8 -8"
    "maxs"         "8 8 8"
}
entityDef bench_chip {
    "spawnclass"   "wqMoveable"
    "clipmodel"    "models/test_box2"
    "nodrop"       "1"
    "fadeouttime"  "0.1"
}
entityDef bench_splash { "damage" "10" "radius" "48" "push" "0" }
)";

zkVec3 GridPoint(int i) { return benchfloor::CentredGridPoint(i, ROW, SPACING, 64.0f); }

void BM_MineChain(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int perFrame = count / SET_OFF_SHARE;
    std::vector<wqMine*> mines;
    for (int i = 0; i < count; i++) {
        mines.push_back(static_cast<wqMine*>(SpawnAt("bench_mine", GridPoint(i))));
    }
    int next = 0;
    int exploded = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            for (int k = 0; k < perFrame; k++) {
                wqMine* mine = mines[next];
                next = (next + 1) % count;
                exploded += mine->IsHidden() ? 0 : 1;
                mine->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
            }
            benchfloor::RunGameFrames(1);
        }
    }
    if (exploded == 0) {
        state.SkipWithError("the mines must go off");
    }
    for (wqMine* mine : mines) {
        mine->PostEventMS(&EV_ImmediateRemove, 0);
    }
    benchfloor::RunGameFrames(1);
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    std::unique_ptr<ScopedCVarValue> noDormancy;
    benchfloor::RegisterFullAndHalf("BM_MineChain", BM_MineChain, FULL_MINES);
    const int result = RunBenchmarks(
        argc, argv,
        [&] {
            noDormancy = std::make_unique<ScopedCVarValue>(g_nodormant, 1);
            floor.Start();
            floor.decls.AddDefinitions(BENCH_DEFS);
        },
        [](const zkBenchTimes& times) {
            std::printf("  no packaged library does this job (game mines, debris bursts, splash chains): tracked on its own\n");
            benchfloor::PrintFullAndHalf(times, "BM_MineChain", FULL_MINES, "mine chain", FRAMES);
        });
    noDormancy.reset();
    gameLocal.Shutdown();
    return result;
}
