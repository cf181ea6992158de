// Player damage and player saves, timed for tracking:
//  - BM_DamageEvents: 10^4 hits spread over 32 players on the box-room
//    floor, each one a full damage event (definition lookup, points with
//    location and self-damage scaling, godmode and team rules, knockback
//    into the player physics, the view's damage impulse and the pain flag);
//  - BM_SavePlayers: the game with 32 players written as a save and loaded
//    again (the bytes written are printed too).
// No packaged library takes damage for a game's players or writes their
// saved-game records, so the program times our code alone and prints
// microseconds per damage event and per save plus restore.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "baselib/file/File_Memory.h"
#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameTestFixture.h"

namespace {

constexpr int PLAYERS = 32;
constexpr int DAMAGE_EVENTS = 10000;
constexpr int HEALTH_POOL = 1000000;
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

int savedBytes = 0;

struct PlayerFloor {
    benchfloor::GameFloor floor;
    std::unique_ptr<BenchCVar> knockback;
    zkPlayer* players[PLAYERS] = {};

    void Start() {
        knockback = std::make_unique<BenchCVar>(g_knockback, "1000");
        floor.Start();
        floor.decls.AddDefinitions(
            "entityDef bench_hit { \"damage\" \"5\" \"knockback\" \"20\" \"selfDamageScale\" \"0.5\""
            " \"dv_time\" \"100\" \"kick_time\" \"100\" }");
        SpawnPlayers();
    }

    void SpawnPlayers() {
        for (int i = 0; i < PLAYERS; i++) {
            gameLocal.SpawnPlayer(i);
            players[i] = static_cast<zkPlayer*>(gameLocal.entities[i]);
            players[i]->health = HEALTH_POOL;
        }
    }

    // Every hit lands on the next player from the one after it (every 8th on itself); returns the health taken.
    long long Hits() {
        long long taken = 0;
        for (int hit = 0; hit < DAMAGE_EVENTS; hit++) {
            zkPlayer* victim = players[hit % PLAYERS];
            zkPlayer* attacker = hit % 8 == 0 ? victim : players[(hit + 1) % PLAYERS];
            const int before = victim->health;
            const zkVec3 dir(static_cast<float>(hit % 7) - 3.0f, 1.0f, 0.5f);
            victim->Damage(attacker, attacker, dir, "bench_hit", 1.0f, -1);
            taken += before - victim->health;
        }
        return taken;
    }

    // The game written as a save and loaded back; returns the save's size.
    int SaveAndRestore() {
        zkFile_Memory out("save");
        gameLocal.WriteSaveGame(&out);
        const std::string bytes(out.GetDataPtr(), out.Length());
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        if (!gameLocal.InitFromSaveGame("maps/floor", &floor.renderWorld, &floor.soundWorld, &in)) {
            return -1;
        }
        for (int i = 0; i < PLAYERS; i++) {
            players[i] = static_cast<zkPlayer*>(gameLocal.entities[i]);
        }
        return static_cast<int>(bytes.size());
    }
};

// One game for both benchmarks, ended before the program exits.
std::unique_ptr<PlayerFloor> world;

PlayerFloor& World() {
    if (world == nullptr) {
        world = std::make_unique<PlayerFloor>();
        world->Start();
    }
    return *world;
}

void BM_DamageEvents(benchmark::State& state) {
    PlayerFloor& world = World();
    long long taken = 0;
    for (auto _ : state) {
        taken = world.Hits();
        benchmark::DoNotOptimize(taken);
    }
    if (taken <= 0) {
        state.SkipWithError("the hits must take health");
    }
}

void BM_SavePlayers(benchmark::State& state) {
    PlayerFloor& world = World();
    for (auto _ : state) {
        savedBytes = world.SaveAndRestore();
        benchmark::DoNotOptimize(savedBytes);
    }
    if (savedBytes <= 0 || world.players[PLAYERS - 1] == nullptr) {
        state.SkipWithError("the save must load again with every player");
    }
}

BENCHMARK(BM_DamageEvents)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SavePlayers)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    const int result = RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("  No packaged library takes damage for a game's players or saves them: ours alone.\n");
        std::printf("  %-30s %10.3f us per damage event (%d events on %d players)\n", "BM_DamageEvents",
                    times.Time("BM_DamageEvents") / DAMAGE_EVENTS / NANOSECONDS_PER_MICROSECOND, DAMAGE_EVENTS,
                    PLAYERS);
        std::printf("  %-30s %10.1f us per save plus restore of %d players, %d bytes\n", "BM_SavePlayers",
                    times.Time("BM_SavePlayers") / NANOSECONDS_PER_MICROSECOND, PLAYERS, savedBytes);
    });
    gameLocal.Shutdown();
    world.reset();
    return result;
}
