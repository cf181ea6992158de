// The zones' membership update, timed for tracking (no packaged library
// keeps trigger-volume occupant lists, so there is nothing to compare
// with): 50 zones that all cover one floor of crates, every zone updating
// once per frame over everything it touches. The full size fills the
// entity table (3968 crates; with the zones and the world every touch
// query returns some 4020 entities, near its cap of 4096); the half sizes
// halve the crates (the others moved off the floor) or the zones (the
// others disabled), and a quarter size halves the crates again, so the
// growth with each shows. Five more zones test each entity against their
// model rather than their box, over the same three numbers of crates.
// Prints the median time per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/specific/zones/TriggerZones.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int ZONES = 50;
constexpr int CRATES = 3968;
constexpr int ROW = 64;
constexpr float SPACING = 24.0f;
benchfloor::GameFloor host;  // the game's doubles of the engine services

std::vector<wqZone*> zones;
// Zones that test each touching entity against their own model instead of their box.
constexpr int MODEL_ZONES = 5;
std::vector<wqZone*> modelZones;
std::vector<zkEntity*> crates;

zkVec3 GridPlace(int i) {
    return zkVec3(static_cast<float>(i % ROW) * SPACING, static_cast<float>(i / ROW) * SPACING, 16.0f);
}

const char* VectorText(const zkVec3& v) { return FormatTemp("%g %g %g", v.x, v.y, v.z); }

void StartGameOnFloor() {
    const float far = ROW * SPACING;
    const std::string floor = BoxBrush(-2 * SPACING, -2 * SPACING, -64.0f, far + SPACING, far + SPACING, -32.0f);
    // The crates' boxes come from the engine's collision manager behind its box-model maker.
    const auto boxes = []() -> zkCollisionModelManager* {
        static BoxTrmCollision manager(benchfloor::StartBenchCollision());
        return &manager;
    };
    host.StartScripted("zones", floor, "",
                       R"(entityDef crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" })",
                       boxes);
}

// A trigger zone over the whole floor; a box zone unless told to test its model.
wqZone* SpawnFloorZone(const char* name, bool simpleBox) {
    const float far = ROW * SPACING;
    zkDict args;
    args.Set("name", name);
    args.Set("origin", "0 0 0");
    args.Set("mins", VectorText(zkVec3(-SPACING, -SPACING, 0.0f)));
    args.Set("maxs", VectorText(zkVec3(far, far, 64.0f)));
    if (!simpleBox) {
        args.Set("isSimpleBox", "0");
    }
    return static_cast<wqZone*>(gameLocal.SpawnEntityType(wqTriggerZone::Type, &args));
}

void SpawnZones() {
    for (int i = 0; i < ZONES; i++) {
        zones.push_back(SpawnFloorZone(FormatTemp("zone_%d", i), true));
    }
    for (int i = 0; i < MODEL_ZONES; i++) {
        modelZones.push_back(SpawnFloorZone(FormatTemp("model_zone_%d", i), false));
    }
}

void SpawnCrates() {
    for (int i = 0; i < CRATES; i++) {
        zkDict args;
        args.Set("classname", "crate");
        args.Set("name", FormatTemp("crate_%d", i));
        args.Set("origin", VectorText(GridPlace(i)));
        zkEntity* crate = nullptr;
        gameLocal.SpawnEntityDef(args, &crate);
        crates.push_back(crate);
    }
}

// The crates from the first on stand on the floor, the rest far above every zone.
void PlaceCrates(int onFloor) {
    for (int i = 0; i < static_cast<int>(crates.size()); i++) {
        crates[i]->SetOrigin(i < onFloor ? GridPlace(i) : GridPlace(i) + zkVec3(0.0f, 0.0f, 4096.0f));
    }
}

void EnableZones(int count) {
    for (int i = 0; i < ZONES; i++) {
        zones[i]->ProcessEvent(i < count ? &EV_Enable : &EV_Disable);
    }
}

void StartZoneMap() {
    static BenchCVar neverDormant(g_nodormant, "1");
    StartGameOnFloor();
    SpawnZones();
    SpawnCrates();
    zkEvent::ServiceEvents();
    TestHost().common.Clear();
}

// One frame of updates of the given zones, with so many of the box zones
// thinking and so many crates inside.
void RunFrames(benchmark::State& state, const std::vector<wqZone*>& updated, int boxZones, int crateCount,
               const char* mustHold) {
    EnableZones(boxZones);
    PlaceCrates(crateCount);
    for (wqZone* zone : updated) {
        zone->Think();
    }
    for (auto _ : state) {
        for (wqZone* zone : updated) {
            zone->Think();
        }
    }
    if (updated[0]->GetOccupants().Num() != crateCount) {
        state.SkipWithError(mustHold);
    }
}

void RunZoneFrames(benchmark::State& state, int zoneCount, int crateCount) {
    RunFrames(state, zones, zoneCount, crateCount, "every crate on the floor must be inside every zone");
}

void RunModelZoneFrames(benchmark::State& state, int crateCount) {
    RunFrames(state, modelZones, 0, crateCount, "every crate on the floor must be inside every model zone");
}

void BM_Zones50Crates3968(benchmark::State& state) { RunZoneFrames(state, ZONES, CRATES); }
void BM_Zones50Crates1984(benchmark::State& state) { RunZoneFrames(state, ZONES, CRATES / 2); }
void BM_Zones50Crates992(benchmark::State& state) { RunZoneFrames(state, ZONES, CRATES / 4); }
void BM_Zones25Crates3968(benchmark::State& state) { RunZoneFrames(state, ZONES / 2, CRATES); }
void BM_ModelZonesCrates3968(benchmark::State& state) { RunModelZoneFrames(state, CRATES); }
void BM_ModelZonesCrates1984(benchmark::State& state) { RunModelZoneFrames(state, CRATES / 2); }
void BM_ModelZonesCrates992(benchmark::State& state) { RunModelZoneFrames(state, CRATES / 4); }

}  // namespace

BENCHMARK(BM_Zones50Crates3968)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Zones50Crates1984)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Zones50Crates992)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Zones25Crates3968)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ModelZonesCrates3968)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ModelZonesCrates1984)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ModelZonesCrates992)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartZoneMap, [](const zkBenchTimes& times) {
        for (const char* name :
             {"BM_Zones50Crates3968", "BM_Zones50Crates1984", "BM_Zones50Crates992", "BM_Zones25Crates3968",
              "BM_ModelZonesCrates3968", "BM_ModelZonesCrates1984", "BM_ModelZonesCrates992"}) {
            std::printf("  %-28s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("full / half the crates", "BM_Zones50Crates3968", "BM_Zones50Crates1984");
        times.PrintRatio("half / a quarter of the crates", "BM_Zones50Crates1984", "BM_Zones50Crates992");
        times.PrintRatio("full / half the zones", "BM_Zones50Crates3968", "BM_Zones25Crates3968");
        times.PrintRatio("model zones: full / half the crates", "BM_ModelZonesCrates3968", "BM_ModelZonesCrates1984");
        times.PrintRatio("model zones: half / a quarter of the crates", "BM_ModelZonesCrates1984",
                         "BM_ModelZonesCrates992");
        std::printf("  no packaged library keeps trigger-volume occupants: our time only, tracked\n");
    });
}
