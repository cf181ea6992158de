// Spirit walks in and out: a player on the box-room floor leaves its body
// (the proxy is spawned from its definition, copies the player's clip model,
// placement, gravity and animation channels) and comes back (the body hands
// the player its place and velocity and is hidden), the queued removals run,
// 1000 times. No packaged library keeps this state for a player, so the
// program times our code alone and prints microseconds per walk, for 1000
// walks and for half as many, to show the cost per walk does not grow with
// the count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int DEFAULT_WALKS = 1000;
// The body is removed a second after the return; past that its slot is free again.
constexpr int REMOVAL_WAIT_MS = 1100;
struct SpiritFloor {
    benchfloor::GameFloor floor;
    wqPlayer* player = nullptr;

    void Start() {
        floor.Start();
        floor.decls.AddDefinitions(R"(
entityDef proxy_bench { "spawnclass" "wqSpiritProxy" "scriptobject" "creature" "spiritBlendTime" "400" }
entityDef ammo_types { "ammo_none" "0" "ammo_spiritpower" "1" }
)");
        zkDict args;
        args.Set("spawn_entnum", "0");
        args.Set("name", "player1");
        args.Set("classname", "player_vider");
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        gameLocal.numClients = 1;
        player = static_cast<wqPlayer*>(ent);
        player->spawnArgs.Set("def_spiritProxy", "proxy_bench");
    }

    // The walks in and out; a sum of the bodies' placements, so none of it can be left out.
    double Run(int walks) {
        double sum = 0.0;
        for (int i = 0; i < walks; i++) {
            gameLocal.time += USERCMD_MSEC;
            player->StartSpiritWalk(false, false);
            zkEntity* body = gameLocal.EntityForHandle(player->spiritProxy);
            sum += body != nullptr ? body->GetPhysics()->GetOrigin().z : -1.0;
            player->StopSpiritWalk();
            gameLocal.time += REMOVAL_WAIT_MS;
            zkEvent::ServiceEvents();
        }
        return sum;
    }
};

void BM_SpiritWalkInAndOut(benchmark::State& state) {
    auto world = std::make_unique<SpiritFloor>();
    world->Start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world->Run(static_cast<int>(state.range(0))));
    }
}

BENCHMARK(BM_SpiritWalkInAndOut)
    ->Arg(DEFAULT_WALKS)
    ->Arg(DEFAULT_WALKS / 2)
    ->Iterations(1)
    ->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        for (const int walks : {DEFAULT_WALKS, DEFAULT_WALKS / 2}) {
            const std::string name = "BM_SpiritWalkInAndOut/" + std::to_string(walks);
            const double perWalk = times.Time(name) / walks;
            std::printf("  %-30s %10.3f us per walk in and out (%d walks)\n", name.c_str(),
                        perWalk / NANOSECONDS_PER_MICROSECOND, walks);
        }
    });
}
