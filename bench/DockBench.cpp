// Shuttle docks at work, timed for tracking. No packaged library docks game
// vehicles in trigger volumes with spring forces and refills, so there is
// nothing to compare with:
//  - BM_DockedShuttles: docks on a floor, each with a piloted shuttle held
//    in its docking zone: every frame the zone finds who is inside and
//    reports it, the dock pulls its shuttle to the shuttle point and refills
//    it, the shuttle thinks, and the dock writes its snapshot, for 60 frames,
//    at 8 and at 4 docks.
// Prints the median in microseconds per frame and the full-to-half ratio
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/vehicles/DockingZone.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/ShuttleDock.h"

namespace {

using benchfloor::NextFrame;
using benchfloor::SeatPilot;
using benchfloor::SpawnAt;

constexpr int FULL_DOCKS = 8;
constexpr int FRAMES = 60;
constexpr int ROW = 4;
constexpr float SPACING = 260.0f;
constexpr int SNAPSHOT_BYTES = 256;
constexpr int DRAIN_PER_FRAME = 3;

const char* const BENCH_DEFS = R"(
entityDef shuttle_dock_bench {
    "spawnclass"          "wqShuttleDock"
    "dockingzonemins"     "-100 -100 -90"
    "dockingzonemaxs"     "100 100 120"
    "offset_console"      "64 0 0"
    "offset_shuttlepoint" "0 0 40"
    "def_shuttle"         "shuttle_bench"
    "amounthealth"        "1"
    "amountpower"         "5"
    "dockingforce"        "50"
    "dockingforce_locked" "500"
}
entityDef shuttle_bench {
    "spawnclass"    "wqShuttle"
    "clipmodel"     "models/test_box16"
    "mins"          "-24 -24 -12"
    "maxs"          "24 24 12"
    "density"       "0.5"
    "health"        "100"
    "maxPower"      "1000"
    "thrustFactor"  "2"
    "thrustMin"     "1"
    "thrustMax"     "4"
    "thrustAccel"   "1.5"
    "nodrop"        "1"
}
)";

void BM_DockedShuttles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<wqShuttleDock*> docks;
    std::vector<wqShuttle*> shuttles;
    std::vector<SeatPilot*> pilots;
    for (int i = 0; i < count; i++) {
        const zkVec3 at((i % ROW) * SPACING - 390.0f, (i / ROW) * SPACING - 130.0f, 100.0f);
        docks.push_back(static_cast<wqShuttleDock*>(SpawnAt("shuttle_dock_bench", at)));
        auto* shuttle = static_cast<wqShuttle*>(SpawnAt("shuttle_bench", at + zkVec3(0, 0, 40)));
        auto* pilot = new SeatPilot(shuttle);
        pilot->AttachToVehicle(shuttle, nullptr);
        shuttles.push_back(shuttle);
        pilots.push_back(pilot);
    }
    zkEvent::ServiceEvents();
    uint8_t storage[SNAPSHOT_BYTES];
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            for (int i = 0; i < count; i++) {
                shuttles[i]->GivePower(-DRAIN_PER_FRAME);
                docks[i]->GetDockingZone()->Think();
                docks[i]->Think();
                shuttles[i]->Think();
                zkBitMsg msg;
                msg.Init(storage, sizeof(storage));
                zkBitMsgDelta delta;
                delta.InitWriting(nullptr, nullptr, &msg);
                docks[i]->WriteToSnapshot(delta);
                benchmark::DoNotOptimize(msg.GetNumBitsWritten());
            }
            zkEvent::ServiceEvents();
        }
    }
    for (int i = 0; i < count; i++) {
        if (docks[i]->GetDockedVehicle() != shuttles[i]) {
            state.SkipWithError("every dock must hold its shuttle");
        }
    }
    for (int i = 0; i < count; i++) {
        shuttles[i]->SetPilotInterface(nullptr);
        delete docks[i];
        delete shuttles[i];
        delete pilots[i];
    }
    zkEvent::ServiceEvents();
}

}  // namespace

int main(int argc, char** argv) {
    return benchfloor::RunFloorBenchmark(argc, argv, "BM_DockedShuttles", BM_DockedShuttles, FULL_DOCKS, FRAMES,
                                         BENCH_DEFS, "docked shuttles",
                                         "no packaged library docks game vehicles: nothing to compare with");
}
