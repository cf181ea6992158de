// The game's moveables, timed for tracking. No packaged library runs game
// props with their kicks, bounce sounds and closing-speed damage, so there
// is nothing to compare with:
//  - BM_RestingAndKicked: walk-through crates resting on the floor in a
//    grid, a tenth of them kicked each frame by a walker passing through
//    (the touch event, in turn over the grid), and whole game frames run,
//    at 500 crates (50 kicked) and at 250 (25 kicked).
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
#include "game/specific/props/Moveable.h"
#include "tests/game/GameTestFixture.h"

extern const zkEventDef EV_Touch;

namespace {

using benchfloor::GameFloor;
using benchfloor::SpawnAt;

constexpr int FULL_CRATES = 500;
constexpr int KICK_SHARE = 10;
constexpr int FRAMES = 30;
constexpr int SETTLE_FRAMES = 200;
constexpr int ROW = 25;
constexpr float SPACING = 40.0f;

const char* const BENCH_DEFS = R"(
entityDef bench_crate {
    "spawnclass"   "wqMoveable"
    "clipmodel"    "models/test_box8"
    "walkthrough"  "1"
    "friction"     "0.6"
    "nodrop"       "1"
}
entityDef bench_walker {
    "spawnclass"   "wqMoveable"
    "clipmodel"    "models/test_box8"
}
)";

zkVec3 GridPoint(int i) { return benchfloor::CentredGridPoint(i, ROW, SPACING, 8.0f); }

void BM_RestingAndKicked(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int kicked = count / KICK_SHARE;
    std::vector<zkEntity*> crates;
    for (int i = 0; i < count; i++) {
        crates.push_back(SpawnAt("bench_crate", GridPoint(i)));
    }
    auto* walker = static_cast<wqMoveable*>(SpawnAt("bench_walker", zkVec3(0, 0, 200)));
    benchfloor::RunGameFrames(SETTLE_FRAMES);
    walker->GetRigidBody().SetLinearVelocity(zkVec3(120, 0, 0));
    traceResult_t trace{};
    int next = 0;
    int moved = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            for (int k = 0; k < kicked; k++) {
                zkEntity* crate = crates[next];
                next = (next + 1) % count;
                moved += crate->IsAtRest() ? 1 : 0;
                crate->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(walker), &trace);
            }
            walker->GetRigidBody().SetLinearVelocity(zkVec3(120, 0, 0));
            benchfloor::RunGameFrames(1);
        }
    }
    if (moved == 0) {
        state.SkipWithError("the kicks must reach resting crates");
    }
    for (zkEntity* crate : crates) {
        delete crate;
    }
    delete walker;
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    std::unique_ptr<ScopedCVarValue> noDormancy;
    benchfloor::RegisterFullAndHalf("BM_RestingAndKicked", BM_RestingAndKicked, FULL_CRATES);
    const int result = RunBenchmarks(
        argc, argv,
        [&] {
            noDormancy = std::make_unique<ScopedCVarValue>(g_nodormant, 1);
            floor.Start();
            floor.decls.AddDefinitions(BENCH_DEFS);
        },
        [](const zkBenchTimes& times) {
            std::printf("  no packaged library runs game props with kicks and impact rules: tracked on its own\n");
            benchfloor::PrintFullAndHalf(times, "BM_RestingAndKicked", FULL_CRATES, "resting and kicked crates",
                                         FRAMES);
        });
    noDormancy.reset();
    gameLocal.Shutdown();
    return result;
}
