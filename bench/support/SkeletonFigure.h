#ifndef BENCH_SUPPORT_SKELETONFIGURE_H
#define BENCH_SUPPORT_SKELETONFIGURE_H

// A skeleton model and its model definition served to the game without a
// declaration file, for benchmarks of animated entities and animators. The
// benchmark links the game tests' doubles and the animation doubles.

#include <cstdio>
#include <functional>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"

namespace benchfigure {

// A declaration manager that answers every model-definition lookup with its
// one record, and nothing else.
class SingleModelDefDecls : public zkTestDeclManager {
public:
    animtest::ModelDefRecord* record = nullptr;
    const zkDecl* FindType(zkDeclType type, const char*, bool) override {
        if (type != DECL_MODELDEF || record == nullptr) {
            return nullptr;
        }
        record->EnsureParsed();
        return record->object;
    }
};

// The 12-joint skeleton "models/figure.md5mesh" with its walk as
// "models/walk.md5anim" (a stride of 0 stands still), declared as model
// "figure" by a model-def body of the benchmark's choosing; Install makes it
// the game's render models, declarations, render world and clip models.
struct SkeletonFigureWorld {
    explicit SkeletonFigureWorld(int walkFrames, float stride = 32.0f)
        : walk(animtest::MakeTwelveJointAnim(walkFrames, 0.0f, stride)) {}

    void Install(const char* modelDefBody) {
        TestHost().fileSystem.AddFile("models/walk.md5anim", walk.Text());
        models.models["models/figure.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/figure.md5mesh", walk.joints);
        renderModelManager = &models;
        record = std::make_unique<animtest::ModelDefRecord>("figure", modelDefBody);
        decls.record = record.get();
        declManager = &decls;
        gameRenderWorld = &renderWorld;
        collisionModelManager = &collision;
    }

    animtest::AnimSpec walk;
    animtest::SkeletonModels models;
    SingleModelDefDecls decls;
    std::unique_ptr<animtest::ModelDefRecord> record;
    FakeRenderWorld renderWorld;
    FakeCollisionModelManager collision;
};

// Installs the program's one figure world, its figure one that only walks,
// the walk WALK_FRAMES frames long.
template <int WALK_FRAMES>
void InstallWalkingFigure() {
    static SkeletonFigureWorld world(WALK_FRAMES);
    world.Install("{ mesh models/figure.md5mesh anim walk models/walk.md5anim }");
}

// The game bound to the test host with its events and classes ready, then
// the benchmark's own set-up; after the benchmarks, the one named benchmark's
// median time per frame.
inline int RunFigureFrameBenchmark(int argc, char** argv, const std::function<void()>& setup,
                                   const char* benchmarkName) {
    return RunBenchmarks(
        argc, argv,
        [&setup] {
            StartGameClasses();
            setup();
        },
        [benchmarkName](const zkBenchTimes& times) {
            std::printf("  %-40s %10.1f us per frame (no packaged library to compare with)\n", benchmarkName,
                        times.Time(benchmarkName) / NANOSECONDS_PER_MICROSECOND);
        });
}

}  // namespace benchfigure

#endif
