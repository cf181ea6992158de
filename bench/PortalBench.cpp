// The portals' crossing watch, timed for tracking (no packaged library
// carries entities through linked see-through portals, so there is nothing
// to compare with): 20 open portals in linked pairs, each watching the same
// crates standing in front of it and inside its bounds, every portal
// thinking once per frame. The half size watches half the crates, so the
// growth with the watched count shows. Prints the median time per frame in
// microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/portals/Portal.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int PORTALS = 20;
constexpr int CRATES = 300;
constexpr int ROW = 20;
constexpr float SPACING = 24.0f;
benchfloor::GameFloor host;  // the game's doubles of the engine services

std::vector<wqPortal*> portals;
std::vector<zkEntity*> crates;

const char* VectorText(const zkVec3& v) { return FormatTemp("%g %g %g", v.x, v.y, v.z); }

zkVec3 CratePlace(int i) {
    return zkVec3(64.0f + static_cast<float>(i % ROW) * SPACING, static_cast<float>(i / ROW) * SPACING, 16.0f);
}

void StartGameOnFloor() {
    const std::string floor = BoxBrush(-1024.0f, -1024.0f, -64.0f, 1024.0f, 1024.0f, -32.0f);
    const auto boxes = []() -> zkCollisionModelManager* {
        static BoxTrmCollision manager(benchfloor::StartBenchCollision());
        return &manager;
    };
    host.StartScripted("portals", floor, "",
                       R"(entityDef crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" }
entityDef portal { "spawnclass" "wqPortal" "mins" "-4 -2000 -2000" "maxs" "1024 2000 2000" })",
                       boxes);
}

// Pairs linked master to slave, every portal at x 0 facing +x, opened; their bounds reach 1024 forward, over
// every crate in front (a watched entity in front of a portal is kept only while it touches the bounds).
void SpawnPortals() {
    for (int i = 0; i < PORTALS; i++) {
        zkDict args;
        args.Set("classname", "portal");
        args.Set("name", FormatTemp("portal_%d", i));
        args.Set("origin", VectorText(zkVec3(0.0f, static_cast<float>(i) * 4.0f, 16.0f)));
        if (i % 2 == 0) {
            args.Set("buddy", FormatTemp("portal_%d", i + 1));
        }
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        portals.push_back(static_cast<wqPortal*>(ent));
    }
    zkEvent::ServiceEvents();
    for (int i = 0; i < PORTALS; i += 2) {
        portals[i]->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    }
}

void SpawnCrates() {
    for (int i = 0; i < CRATES; i++) {
        zkDict args;
        args.Set("classname", "crate");
        args.Set("name", FormatTemp("crate_%d", i));
        args.Set("origin", VectorText(CratePlace(i)));
        zkEntity* crate = nullptr;
        gameLocal.SpawnEntityDef(args, &crate);
        crates.push_back(crate);
    }
}

void StartPortalMap() {
    static BenchCVar neverDormant(g_nodormant, "1");
    StartGameOnFloor();
    SpawnPortals();
    SpawnCrates();
    // Let the openings finish.
    for (int i = 0; i < 40; i++) {
        gameLocal.time += 16;
        zkEvent::ServiceEvents();
    }
    TestHost().common.Clear();
}

// The first count crates stand in front of every portal, the rest behind, where a watch drops them.
void PlaceCrates(int count) {
    for (int i = 0; i < CRATES; i++) {
        const zkVec3 at = CratePlace(i);
        crates[i]->SetOrigin(i < count ? at : zkVec3(-at.x, at.y, at.z));
    }
}

void RunPortalFrames(benchmark::State& state, int watched) {
    PlaceCrates(watched);
    for (wqPortal* portal : portals) {
        for (zkEntity* crate : crates) {
            portal->AddTouchingEntity(crate);
        }
        portal->Think();
    }
    for (auto _ : state) {
        for (wqPortal* portal : portals) {
            portal->Think();
        }
    }
    for (wqPortal* portal : portals) {
        if (portal->GetPortalState() != wqPortal::PORTAL_OPEN || portal->GetTouchingEntities().Num() != watched) {
            state.SkipWithError("every portal must be open and keep watching every crate in front");
            return;
        }
    }
}

void BM_Portals20Watched300(benchmark::State& state) { RunPortalFrames(state, CRATES); }
void BM_Portals20Watched150(benchmark::State& state) { RunPortalFrames(state, CRATES / 2); }

}  // namespace

BENCHMARK(BM_Portals20Watched300)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Portals20Watched150)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartPortalMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_Portals20Watched300", "BM_Portals20Watched150"}) {
            std::printf("  %-28s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("full / half the watched crates", "BM_Portals20Watched300", "BM_Portals20Watched150");
        std::printf("  no packaged library carries entities through portals: our time only, tracked\n");
    });
}
