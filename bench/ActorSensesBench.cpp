// Actor senses: one frame in which each of 200 actors asks `CanSee` (with
// its field of view) of 64 others standing around it, and runs the enemy
// queries (closest to a point, healthiest, the "nextEnemy" walk) over an
// enemy list of 64. An actor hunts one enemy at a time, so the lists belong
// to a few hunted actors and every one of the 200 queries one of them.
// No packaged library runs these actor queries: the frame is timed for
// tracking and printed in microseconds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "baselib/core/Exception.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int ACTORS = 200;
constexpr int ENEMIES = 64;
// Hunted actors whose lists of 64 the 200 share.
constexpr int HUNTED = 3;
constexpr float RING_RADIUS = 400.0f;
const char* const ACTOR_SCRIPT = R"(
object bench_actor {
    boolean AI_BOUND;
    boolean AI_VEHICLE;
    void init();
};
void bench_actor::init() { }
)";

struct World : benchfigure::SkeletonFigureWorld {
    World() : SkeletonFigureWorld(2, 0.0f) {}
    std::vector<zkActor*> actors;
    std::vector<zkActor*> hunted;
};

World& TheWorld() {
    static World world;
    return world;
}

zkActor* SpawnActor(int number, const zkVec3& origin, int health) {
    zkDict args;
    args.Set("model", "figure");
    args.Set("scriptobject", "bench_actor");
    args.Set("name", FormatTemp("actor%d", number));
    args.Set("origin", origin.ToString(2));
    args.Set("eye_height", "60");
    args.Set("fov", "120");
    args.Set("health", FormatTemp("%d", health));
    return static_cast<zkActor*>(gameLocal.SpawnEntityType(zkActor::Type, &args));
}

// 200 actors on a ring facing its centre, each a third of the ring's actors
// in view; three hunted actors in the middle, each hunted by 64 of the ring.
void SetupActors() {
    World& world = TheWorld();
    world.Install("{ mesh models/figure.md5mesh anim idle models/walk.md5anim }");
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "");
    gameLocal.program.PrepareCompile();
    if (!gameLocal.program.CompileSource("script/actors.script", ACTOR_SCRIPT, true)) {
        std::printf("the actors' script does not compile\n");
    }
    for (int i = 0; i < ACTORS; i++) {
        const float angle = 6.2831853f * static_cast<float>(i) / ACTORS;
        const zkVec3 origin(std::cos(angle) * RING_RADIUS, std::sin(angle) * RING_RADIUS, 0.0f);
        zkActor* actor = SpawnActor(i, origin, 50 + (i * 37) % 100);
        actor->SetAxis(zkAngles(0.0f, angle * 57.29578f + 180.0f, 0.0f).ToMat3());
        world.actors.push_back(actor);
    }
    for (int h = 0; h < HUNTED; h++) {
        zkActor* target = SpawnActor(ACTORS + h, zkVec3(static_cast<float>(h) * 20.0f, 0.0f, 0.0f), 100);
        for (int e = 0; e < ENEMIES; e++) {
            world.actors[h * ENEMIES + e]->EnemyNode().AddToEnd(target->EnemyList());
        }
        world.hunted.push_back(target);
    }
}

// The "nextEnemy" walk: from each member to the first one not hidden.
int WalkEnemies(zkActor* target) {
    int found = 0;
    for (zkActor* enemy = target->EnemyList().Next(); enemy != nullptr; enemy = enemy->EnemyNode().Next()) {
        found += enemy->IsHidden() ? 0 : 1;
    }
    return found;
}

void BM_SightAndEnemyQueries(benchmark::State& state) {
    World& world = TheWorld();
    int seen = 0;
    int queried = 0;
    for (auto _ : state) {
        seen = 0;
        queried = 0;
        for (int i = 0; i < ACTORS; i++) {
            zkActor* actor = world.actors[i];
            for (int k = 1; k <= ENEMIES; k++) {
                seen += actor->CanSee(world.actors[(i + k * 3) % ACTORS], true) ? 1 : 0;
            }
            zkActor* target = world.hunted[i % HUNTED];
            const zkActor* closest = target->ClosestEnemyToPoint(actor->GetPhysics()->GetOrigin());
            const zkActor* healthiest = target->GetHealthiestEnemy();
            queried += (closest != nullptr ? 1 : 0) + (healthiest != nullptr ? 1 : 0) + WalkEnemies(target);
        }
        benchmark::DoNotOptimize(seen);
        benchmark::DoNotOptimize(queried);
    }
    if (seen == 0 || seen == ACTORS * ENEMIES || queried != ACTORS * (2 + ENEMIES)) {
        state.SkipWithError("the actors must see some of the others and find every enemy");
    }
}

}  // namespace

BENCHMARK(BM_SightAndEnemyQueries)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGameClasses();
            try {
                SetupActors();
            } catch (const zkException& error) {
                std::printf("the actors cannot be set up: %s\n", error.error);
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("  %-40s %10.1f us per frame of %d actors x %d enemies (no packaged library to compare with)\n",
                        "BM_SightAndEnemyQueries",
                        times.Time("BM_SightAndEnemyQueries") / NANOSECONDS_PER_MICROSECOND, ACTORS, ENEMIES);
        });
}
