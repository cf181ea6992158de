// The game's projectiles and beam systems, timed for tracking. No packaged
// library flies game projectiles with matter-driven collision events or
// shapes segmented beams from beam declarations, so there is nothing to
// compare with:
//  - BM_ProjectileFrames: game projectiles launched down at the floor of a
//    box room, each thinking once a frame (rigid-body step, thrust, light,
//    fly-by) and dispatching its matter events when it hits, for 60 frames,
//    at 512 and at 256;
//  - BM_BeamFrames: beam systems of 8 beams of 32 nodes (spline, two sine
//    commands, spline to nodes, electric nodes) updating once a frame, at
//    64 and at 32.
// Prints the medians in microseconds per frame and the full-to-half ratios
// (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/decl/types/DeclBeam.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/support/NamedDecl.h"

namespace {

using benchfloor::GameFloor;
using benchfloor::NextFrame;

constexpr int FULL_PROJECTILES = 512;
constexpr int FULL_BEAMS = 64;
constexpr int PROJECTILE_FRAMES = 60;
constexpr int BEAM_FRAMES = 20;
constexpr int ROW = 32;
constexpr float SPACING = 30.0f;
constexpr float GRAVITY = 1066.0f;

const char* const BENCH_DEFS = R"(
entityDef projectile_bench {
    "spawnclass"        "wqProjectile"
    "clipmodel"         "models/test_box2"
    "mass"              "1"
    "velocity"          "200 0 0"
    "gravity"           "1066"
    "thrust"            "5"
    "thrust_duration"   "0.5"
    "remove_time"       "10000"
}
)";

const char* const BENCH_BEAM = R"({
    numNodes 32
    laser { SplineLinearToTarget SplineAddSin 2 ( 0 0 8 ) ( 0 0 1 ) SplineAddSinTimeScaled 3 ( 0 4 4 ) ( 0 2 3 )
            ConvertSplineToNodes NodeElectric ( 1 1 1 ) }
    laser { SplineArcToTarget ConvertSplineToNodes }
    laser { SplineLinearToTarget SplineAdd 1 ( 0 0 4 ) ConvertSplineToNodes }
    laser { SplineLinearToTarget ConvertSplineToNodes NodeElectric ( 2 2 2 ) }
    laser { SplineLinearToTarget SplineAddSinTime 4 ( 3 3 3 ) ( 1 1 1 ) ConvertSplineToNodes }
    laser { NodeLinearToTarget NodeElectric ( 1 1 1 ) }
    laser { SplineArcToTarget SplineAddSin 2 ( 0 0 8 ) ( 0 0 1 ) ConvertSplineToNodes }
    laser { SplineLinearToTarget ConvertSplineToNodes }
})";

// The floor's declarations, with one parsed beam declaration for every beam name.
class BenchBeamDecls : public FakeDeclManager {
public:
    explicit BenchBeamDecls(FakeDeclManager* fallback) : fallback(fallback), base("bench.beam", DECL_BEAM, 0, false) {
        beam.base = &base;
        beam.Parse(BENCH_BEAM, static_cast<int>(std::strlen(BENCH_BEAM)));
    }
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        return type == DECL_BEAM ? &beam : fallback->FindType(type, name, makeDefault);
    }

private:
    FakeDeclManager* fallback;
    NamedDeclBase base;
    wqDeclBeam beam;
};

zkVec3 GridPoint(int i, float z) {
    const float extent = (ROW - 1) * SPACING * 0.5f;
    return zkVec3((i % ROW) * SPACING - extent, ((i / ROW) % ROW) * SPACING - extent, z);
}

void BM_ProjectileFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    int collided = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> shots;
        for (int i = 0; i < count; i++) {
            zkDict args;
            args.Set("classname", "projectile_bench");
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            auto* shot = static_cast<wqProjectile*>(ent);
            // Aimed down at the floor from 8 to 120 units up, so the hits spread over the frames.
            const zkMat3 axis = zkAngles(20.0f + static_cast<float>(i % 40), static_cast<float>(i % 360), 0.0f).ToMat3();
            const zkVec3 start = GridPoint(i, 8.0f + static_cast<float>(i % 15) * 8.0f);
            shot->Create(nullptr, start, axis);
            shot->Launch(start, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
            shots.push_back(gameLocal.HandleOf(shot));
        }
        state.ResumeTiming();
        for (int frame = 0; frame < PROJECTILE_FRAMES; frame++) {
            NextFrame();
            for (int handle : shots) {
                zkEntity* shot = gameLocal.EntityForHandle(handle);
                if (shot != nullptr && (shot->thinkFlags & THINK_PHYSICS) != 0) {
                    shot->Think();
                }
            }
            zkEvent::ServiceEvents();
        }
        state.PauseTiming();
        for (int handle : shots) {
            zkEntity* shot = gameLocal.EntityForHandle(handle);
            if (shot == nullptr) {
                collided++;
            }
            delete shot;
        }
        state.ResumeTiming();
    }
    if (collided == 0) {
        state.SkipWithError("the projectiles must reach the floor and go");
    }
}

void BM_BeamFrames(benchmark::State& state, FakeDeclManager* floorDecls) {
    const int count = static_cast<int>(state.range(0));
    BenchBeamDecls beamDecls(floorDecls);
    declManager = &beamDecls;
    std::vector<wqBeamSystem*> beams;
    for (int i = 0; i < count; i++) {
        wqBeamSystem* beam = wqBeamSystem::SpawnBeam(GridPoint(i, 32.0f), "bench", mat3Identity, true);
        beam->SetArcVector(zkVec3(0, 1, 1));
        beam->SetTargetLocation(GridPoint(i + 1, 96.0f));
        beams.push_back(beam);
    }
    for (auto _ : state) {
        for (int frame = 0; frame < BEAM_FRAMES; frame++) {
            NextFrame();
            for (wqBeamSystem* beam : beams) {
                beam->Think();
            }
        }
    }
    if (beams[0]->GetNumBeams() != wqDeclBeam::MAX_BEAMS || beams[0]->GetNumNodes() != wqDeclBeam::MAX_NODES) {
        state.SkipWithError("each beam system must run 8 beams of 32 nodes");
    }
    for (wqBeamSystem* beam : beams) {
        delete beam;
    }
    declManager = floorDecls;
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    benchmark::RegisterBenchmark("BM_ProjectileFrames", BM_ProjectileFrames)
        ->Arg(FULL_PROJECTILES)
        ->Arg(FULL_PROJECTILES / 2)
        ->Apply(MediansOfRepetitions);
    benchmark::RegisterBenchmark("BM_BeamFrames", BM_BeamFrames, &floor.decls)
        ->Arg(FULL_BEAMS)
        ->Arg(FULL_BEAMS / 2)
        ->Apply(MediansOfRepetitions);
    const int result = RunBenchmarks(
        argc, argv,
        [&floor] {
            floor.Start(BENCH_DEFS);
            // The test host reads the module's cvars as 0: the shots fall by the stored default.
            gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
        },
        [](const zkBenchTimes& times) {
            const std::string shotsFull = "BM_ProjectileFrames/" + std::to_string(FULL_PROJECTILES);
            const std::string shotsHalf = "BM_ProjectileFrames/" + std::to_string(FULL_PROJECTILES / 2);
            const std::string beamsFull = "BM_BeamFrames/" + std::to_string(FULL_BEAMS);
            const std::string beamsHalf = "BM_BeamFrames/" + std::to_string(FULL_BEAMS / 2);
            for (const std::string& name : {shotsFull, shotsHalf}) {
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / PROJECTILE_FRAMES);
            }
            for (const std::string& name : {beamsFull, beamsHalf}) {
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / BEAM_FRAMES);
            }
            times.PrintRatio("projectile frames, full / half", shotsFull, shotsHalf);
            times.PrintRatio("beam frames, full / half", beamsFull, beamsHalf);
        });
    gameLocal.Shutdown();
    return result;
}
