// The small animated world pieces in play, timed for tracking (no packaged
// library runs game entities such as cilia or vomiters, so there is nothing
// to compare with): a square field of cilia 36 units apart, touched at its
// centre so the pull runs through the whole field as a wave, plus vomiters
// erupting (a damage pulse every 0.1 s, a movable every 2 s) for 300 game
// frames, at 1000 cilia and 100 vomiters and at half that. Prints the
// median microseconds per frame and the full-to-half ratio (about 2 when
// the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/GameFloor.h"
#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/specific/anim/AnimatedParts.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/Vomiter.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

using benchfloor::GameFloor;

constexpr int FULL_CILIA = 1000;
constexpr int FRAMES = 300;
// Close enough that the field fits the floor; each cilium pulls the eight around it.
constexpr float SPACING = 36.0f;
constexpr const char* NEARBY_SIZE = "40";
const char* const PIECE_DEFS = R"(
entityDef damage_cilia { "damage" "1" }
entityDef damage_vomit { "damage" "1" }
entityDef bench_volume { "spawnclass" "wqTrigger" }
entityDef bench_lump { "spawnclass" "zkMoveable" "clipmodel" "models/test_box2" }
)";

// The floor's definitions plus one model definition, "blob".
class PieceDecls : public FakeDeclManager {
public:
    std::unique_ptr<animtest::ModelDefRecord> blob;
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type == DECL_MODELDEF && blob != nullptr && std::string(name) == "blob") {
            blob->EnsureParsed();
            return blob->object;
        }
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
};

struct Pieces {
    PieceDecls decls;
    animtest::SkeletonModels models;

    void Install() {
        std::string def = "{ mesh models/blob.md5mesh\n";
        for (const char* name : {"idle", "pullin", "stickout", "spew", "pain", "death"}) {
            const std::string path = std::string("models/blob_") + name + ".md5anim";
            TestHost().fileSystem.AddFile(path.c_str(), animtest::MakeWalk(13, 0.0f).Text());
            def += std::string("  anim ") + name + " " + path + "\n";
        }
        models.models["models/blob.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/blob.md5mesh", animtest::MakeWalk(2, 0.0f).joints);
        renderModelManager = &models;
        decls.blob = std::make_unique<animtest::ModelDefRecord>("blob", def + "}");
        decls.AddDefinitions(benchdata::ReadSourceFile("tests/data/game/def/test.def"));
        decls.AddDefinitions(PIECE_DEFS);
        declManager = &decls;
        animManager.Shutdown();
    }
};

zkEntity* Spawn(const zkTypeRecord& type, const zkDict& args) { return gameLocal.SpawnEntityType(type, &args); }

// A square of cilia centred on the origin; returns the one nearest the centre.
wqSphereCilia* SpawnField(int count, std::vector<wqSphereCilia*>& cilia) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float half = (side - 1) * SPACING * 0.5f;
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("model", "blob");
        args.Set("neverDormant", "1");
        args.Set("mins", "-8 -8 -8");
        args.Set("maxs", "8 8 8");
        args.Set("pulsetime", "0");
        args.Set("nearbySize", NEARBY_SIZE);
        const float x = (i % side) * SPACING - half;
        const float y = (i / side) * SPACING - half;
        args.Set("origin", FormatTemp("%g %g 16", x, y));
        cilia.push_back(static_cast<wqSphereCilia*>(Spawn(wqSphereCilia::Type, args)));
    }
    const int centre = (side / 2) * side + side / 2;
    return cilia[centre < count ? centre : count - 1];
}

void SpawnVomiters(int count, std::vector<wqVomiter*>& vomiters) {
    for (int i = 0; i < count; i++) {
        zkDict args;
        args.Set("model", "blob");
        args.Set("neverDormant", "1");
        args.Set("mins", "-8 -8 -8");
        args.Set("maxs", "8 8 8");
        args.Set("health", "100");
        args.Set("origin", FormatTemp("%g 560 120", (i % 50) * 22.0f - 540.0f + (i / 50) * 11.0f));
        args.Set("def_trigger", "bench_volume");
        args.Set("triggerpass_mins", "-16 -16 -16");
        args.Set("triggerpass_maxs", "16 16 16");
        args.Set("offset_trigger", "0 0 -40");
        args.Set("def_damage", "damage_vomit");
        args.Set("def_movable", "bench_lump");
        args.Set("numMovables", "1");
        args.Set("minMovableVel", "50");
        args.Set("maxMovableVel", "100");
        args.Set("secBetweenDamage", "0.1");
        args.Set("secBetweenMovables", "2");
        args.Set("vomitTime", "100");
        auto* vomiter = static_cast<wqVomiter*>(Spawn(wqVomiter::Type, args));
        vomiter->ProcessEvent(&EV_WqErupt, 1);
        vomiters.push_back(vomiter);
    }
}

void BM_CiliaWaveAndVomiters(benchmark::State& state) {
    const int ciliaCount = static_cast<int>(state.range(0));
    userCommand_t cmds[MAX_CLIENTS] = {};
    int pulled = 0;
    int erupting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetEntityTable();
        std::vector<wqSphereCilia*> cilia;
        std::vector<wqVomiter*> vomiters;
        wqSphereCilia* centre = SpawnField(ciliaCount, cilia);
        SpawnVomiters(ciliaCount / 10, vomiters);
        centre->PullIn(vomiters.front());
        state.ResumeTiming();
        for (int frame = 0; frame < FRAMES; frame++) {
            gameFrameResult_t result = gameLocal.RunFrame(cmds);
            benchmark::DoNotOptimize(result);
            // Kept, the fake world's call log grows through every run and is timed beside the pieces.
            static_cast<FakeRenderWorld*>(gameRenderWorld)->ForgetCalls();
        }
        state.PauseTiming();
        pulled = 0;
        for (wqSphereCilia* cilium : cilia) {
            pulled += cilium->HaveTargetsFired() ? 1 : 0;
        }
        erupting = 0;
        for (wqVomiter* vomiter : vomiters) {
            erupting += vomiter->IsErupting() ? 1 : 0;
        }
        static_cast<PieceDecls*>(declManager)->lookups.clear();
        state.ResumeTiming();
    }
    if (pulled < ciliaCount * 9 / 10 || erupting != ciliaCount / 10) {
        state.SkipWithError("the wave must reach the whole field and every vomiter must keep erupting");
    }
    ResetEntityTable();
}

}  // namespace

BENCHMARK(BM_CiliaWaveAndVomiters)->Arg(FULL_CILIA)->Arg(FULL_CILIA / 2)->Iterations(3)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    GameFloor floor;
    Pieces pieces;
    const int result = RunBenchmarks(
        argc, argv,
        [&floor, &pieces] {
            floor.Start();
            pieces.Install();
        },
        [](const zkBenchTimes& times) {
            const std::string full = "BM_CiliaWaveAndVomiters/" + std::to_string(FULL_CILIA) + "/iterations:3";
            const std::string half = "BM_CiliaWaveAndVomiters/" + std::to_string(FULL_CILIA / 2) + "/iterations:3";
            for (const std::string& name : {full, half}) {
                std::printf("  %-48s %10.1f us per frame (no packaged library to compare with)\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            }
            times.PrintRatio("cilia wave and vomiters, full / half", full, half);
        });
    // The model definition goes before the anims it points at.
    pieces.decls.blob.reset();
    gameLocal.Shutdown();
    return result;
}
