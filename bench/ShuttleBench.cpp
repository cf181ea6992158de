// Shuttles holding bodies in their tractor beams, timed for tracking. No
// packaged library aims game tractor beams, binds what they catch through a
// bind controller and draws the craft to a set distance with spring forces,
// so there is nothing to compare with:
//  - BM_TractoringShuttles: shuttles on a floor, each with its beam on and a
//    crate in its hold: every frame the shuttle thinks (power drain, aiming
//    trace, the pull towards what it holds), its bind controller pulls the
//    crate, the crate and the drawn beam think, and the shuttle writes its
//    snapshot, for 60 frames, at 32 and at 16 shuttles.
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
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/weapons/BeamSystem.h"

namespace {

using benchfloor::NextFrame;
using benchfloor::SeatPilot;
using benchfloor::SpawnAt;

constexpr int FULL_SHUTTLES = 32;
constexpr int FRAMES = 60;
constexpr int ROWS = 8;
constexpr float COLUMN_SPACING = 300.0f;
constexpr float ROW_SPACING = 140.0f;
constexpr float CRATE_AHEAD = 150.0f;
constexpr int SETTLE_FRAMES = 3;
constexpr int SNAPSHOT_BYTES = 1024;

const char* const BENCH_DEFS = R"(
entityDef shuttle_tractor_bench {
    "spawnclass"                "wqShuttle"
    "clipmodel"                 "models/test_box16"
    "mins"                      "-24 -24 -12"
    "maxs"                      "24 24 12"
    "density"                   "0.5"
    "health"                    "100"
    "maxPower"                  "1000000"
    "terminalvelocity"          "400"
    "nodrop"                    "1"
    "altAttackFunc"             "tractorBeam"
    "tractorcost"               "1"
    "def_bindController"        "tractor_bind_bench"
    "def_traceController"       "tractor_trace_bench"
    "beam_tractor"              "tractor_bench"
    "offset_tractortracestart"  "30 0 0"
    "offset_tractortraceend"    "400 0 0"
    "offset_tractorequilibrium" "120 0 0"
    "tension"                   "0.5"
    "feedbacktension"           "0.5"
    "feedbackslack"             "1"
}
entityDef tractor_bind_bench { "spawnclass" "wqBindController" }
entityDef tractor_trace_bench { "spawnclass" "zkEntity" }
entityDef crate_tractor_bench {
    "spawnclass"        "zkMoveable"
    "clipmodel"         "models/test_box8"
    "nodrop"            "1"
    "ShuttleAttachable" "1"
}
)";

struct beamRig_t {
    wqShuttle* shuttle;
    SeatPilot* pilot;
    zkEntity* crate;
};

// Four columns facing +x, each shuttle with a crate on its nose.
std::vector<beamRig_t> SpawnRigs(int count) {
    std::vector<beamRig_t> rigs;
    for (int i = 0; i < count; i++) {
        const zkVec3 at((i / ROWS) * COLUMN_SPACING - 500.0f, (i % ROWS) * ROW_SPACING - 490.0f, 100.0f);
        auto* shuttle = static_cast<wqShuttle*>(SpawnAt("shuttle_tractor_bench", at));
        zkEvent::ServiceEvents();
        auto* pilot = new SeatPilot(shuttle);
        pilot->AttachToVehicle(shuttle, nullptr);
        shuttle->ProcessEvent(&EV_WqTractorBeam);
        rigs.push_back({shuttle, pilot, SpawnAt("crate_tractor_bench", at + zkVec3(CRATE_AHEAD, 0, 0))});
    }
    return rigs;
}

void ThinkRig(const beamRig_t& rig) {
    const wqTractorBeam& beam = rig.shuttle->GetTractorBeam();
    rig.shuttle->Think();
    beam.GetBindController()->Think();
    rig.crate->Think();
    beam.GetBeam()->Think();
}

void BM_TractoringShuttles(benchmark::State& state) {
    const std::vector<beamRig_t> rigs = SpawnRigs(static_cast<int>(state.range(0)));
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        NextFrame();
        for (const beamRig_t& rig : rigs) {
            ThinkRig(rig);
        }
    }
    uint8_t storage[SNAPSHOT_BYTES];
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            for (const beamRig_t& rig : rigs) {
                ThinkRig(rig);
                zkBitMsg msg;
                msg.Init(storage, sizeof(storage));
                zkBitMsgDelta delta;
                delta.InitWriting(nullptr, nullptr, &msg);
                rig.shuttle->WriteToSnapshot(delta);
                benchmark::DoNotOptimize(msg.GetNumBitsWritten());
            }
            zkEvent::ServiceEvents();
        }
    }
    for (const beamRig_t& rig : rigs) {
        if (rig.shuttle->GetTractorBeam().GetHeldEntity() != rig.crate) {
            state.SkipWithError("every beam must hold its crate");
        }
    }
    for (const beamRig_t& rig : rigs) {
        rig.shuttle->GetTractorBeam().Release();
        rig.shuttle->SetPilotInterface(nullptr);
        delete rig.crate;
        delete rig.shuttle;
        delete rig.pilot;
    }
    zkEvent::ServiceEvents();
}

}  // namespace

int main(int argc, char** argv) {
    return benchfloor::RunFloorBenchmark(argc, argv, "BM_TractoringShuttles", BM_TractoringShuttles, FULL_SHUTTLES,
                                         FRAMES, BENCH_DEFS, "tractoring shuttles",
                                         "no packaged library runs game tractor beams: nothing to compare with");
}
