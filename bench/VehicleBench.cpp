// Piloted vehicles, timed for tracking. No packaged library flies game
// vehicles from pilot commands with a power-paid gun and game snapshots, so
// there is nothing to compare with:
//  - BM_PilotedVehicles: vehicles on a floor, each frame taking its pilot's
//    recorded command (thrust, turning, attack), moving, firing its gun
//    (power paid, muzzle points cycled, recoil) and writing its snapshot,
//    for 60 frames, at 64 and at 32 vehicles.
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
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/vehicles/VehicleFireController.h"

namespace {

using benchfloor::NextFrame;

constexpr int FULL_VEHICLES = 64;
constexpr int FRAMES = 60;
constexpr int ROW = 8;
constexpr float SPACING = 120.0f;
constexpr int SNAPSHOT_BYTES = 1024;

const char* const BENCH_DEFS = R"(
entityDef vehicle_bench {
    "spawnclass"    "BenchCraft"
    "clipmodel"     "models/test_box16"
    "mins"          "-24 -24 -12"
    "maxs"          "24 24 12"
    "density"       "0.5"
    "health"        "100"
    "maxPower"      "1000000"
    "thrustFactor"  "2"
    "thrustMin"     "1"
    "thrustMax"     "4"
    "thrustAccel"   "1.5"
    "nodrop"        "1"
    "def_fireInfo"  "fire_vehicle_bench"
}
entityDef fire_vehicle_bench {
    "ammoRequired"  "1"
    "fireRate"      "0"
    "recoil"        "1"
    "muzzleOffset1" "20 -8 0"
    "muzzleOffset2" "20 8 0"
    "muzzleOffset3" "20 0 8"
}
)";

}  // namespace

// A vehicle that takes any pilot; a boost sets its speed.
class BenchCraft : public wqVehicle {
    ZK_CLASS_PROTOTYPE(BenchCraft)

public:
    bool WillAcceptPilot(zkEntity*) override { return true; }
    void ApplyBoost(const zkVec3& thrust) override { GetPhysics()->SetLinearVelocity(thrust, 0); }
};

ZK_CLASS_DECLARATION(wqVehicle, BenchCraft)
ZK_END_CLASS

namespace {

// A seat pilot that replays a recorded command loop.
class RecordedPilot : public benchfloor::SeatPilot {
public:
    using SeatPilot::SeatPilot;
    void GetVehicleControls(userCommand_t& cmd, zkAngles& angles) override {
        const int step = gameLocal.time / USERCMD_MSEC;
        cmd = {};
        cmd.forwardmove = static_cast<int8_t>(step % 3 == 0 ? 127 : 60);
        cmd.rightmove = static_cast<int8_t>(step % 5 == 0 ? -80 : 0);
        cmd.upmove = static_cast<int8_t>(step % 7 == 0 ? 40 : 0);
        cmd.buttons = static_cast<uint8_t>(step % 2);
        angles = zkAngles(0.0f, static_cast<float>(step % 360), 0.0f);
    }
};

void BM_PilotedVehicles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<BenchCraft*> crafts;
    std::vector<RecordedPilot*> pilots;
    for (int i = 0; i < count; i++) {
        auto* craft = static_cast<BenchCraft*>(benchfloor::SpawnAt(
            "vehicle_bench", zkVec3((i % ROW) * SPACING - 420.0f, (i / ROW) * SPACING - 420.0f, 60.0f)));
        auto* pilot = new RecordedPilot(craft);
        pilot->AttachToVehicle(craft, nullptr);
        crafts.push_back(craft);
        pilots.push_back(pilot);
    }
    uint8_t storage[SNAPSHOT_BYTES];
    int spent = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            NextFrame();
            for (BenchCraft* craft : crafts) {
                const int before = craft->GetPower();
                craft->Think();
                craft->ProcessEvent(&EV_WqFireCannon);
                spent += before - craft->GetPower();
                zkBitMsg msg;
                msg.Init(storage, sizeof(storage));
                zkBitMsgDelta delta;
                delta.InitWriting(nullptr, nullptr, &msg);
                craft->WriteToSnapshot(delta);
                benchmark::DoNotOptimize(msg.GetNumBitsWritten());
            }
            zkEvent::ServiceEvents();
        }
    }
    if (spent == 0 || !crafts[0]->HasPilot()) {
        state.SkipWithError("the piloted vehicles must fire on power");
    }
    for (size_t i = 0; i < crafts.size(); i++) {
        crafts[i]->SetPilotInterface(nullptr);
        delete crafts[i];
        delete pilots[i];
    }
}

}  // namespace

int main(int argc, char** argv) {
    return benchfloor::RunFloorBenchmark(argc, argv, "BM_PilotedVehicles", BM_PilotedVehicles, FULL_VEHICLES, FRAMES,
                                         BENCH_DEFS, "piloted vehicles",
                                         "no packaged library flies game vehicles: nothing to compare with");
}
