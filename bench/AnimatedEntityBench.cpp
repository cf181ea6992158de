// Animated entities, timed for tracking (no packaged library runs game
// entities that service their animator, follow its bounds and present
// themselves every frame, so there is nothing to compare with): one game
// frame over 200 animated entities each cycling a 12-joint walk, with
// their think (physics, animation servicing, bounds, present, damage
// effects, combat model). Prints the median microseconds per frame after
// the benchmark table.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "collision/CollisionModel.h"
#include "framework/GameAPI.h"
#include "game/entity/AnimatedEntity.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int ENTITIES = 200;
constexpr int FRAMES = 25;

void BM_Frame200AnimatedEntities(benchmark::State& state) {
    ResetEntityTable();
    std::vector<zkAnimatedEntity*> ents;
    for (int i = 0; i < ENTITIES; i++) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("neverDormant", "1");
        auto* ent = static_cast<zkAnimatedEntity*>(gameLocal.SpawnEntityType(zkAnimatedEntity::Type, &args));
        ent->SetOrigin(zkVec3(static_cast<float>(i % 20) * 64.0f, static_cast<float>(i / 20) * 64.0f, 0.0f));
        ent->animator.CycleAnim(ANIMCHANNEL_ALL, 1, gameLocal.time - i * 7, 0);
        ents.push_back(ent);
    }
    userCommand_t cmds[MAX_CLIENTS] = {};
    const zkBounds before = ents[0]->GetRenderEntity()->bounds;
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
    const zkBounds after = ents[0]->GetRenderEntity()->bounds;
    if ((ents[0]->thinkFlags & THINK_ANIMATE) == 0 || (before.min == after.min && before.max == after.max)) {
        state.SkipWithError("the entities must keep animating and their bounds must follow the walk");
    }
    ResetEntityTable();
}

}  // namespace

BENCHMARK(BM_Frame200AnimatedEntities)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return benchfigure::RunFigureFrameBenchmark(argc, argv, benchfigure::InstallWalkingFigure<FRAMES>,
                                                "BM_Frame200AnimatedEntities");
}
