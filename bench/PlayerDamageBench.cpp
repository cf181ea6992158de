// Player damage and player saves, timed for tracking:
//  - BM_DamageEvents: 10^4 hits spread over 32 players on the box-room
//    floor, each one a full damage event (definition lookup, points with
//    location and self-damage scaling, godmode and team rules, knockback
//    into the player physics, the view's damage impulse and the pain flag);
//  - BM_SavePlayers: the game with 32 players written as a save and loaded
//    again (the bytes written are printed too);
//  - BM_HitAndLandFrames/N: frames in which each of the first N players (32,
//    and 16 for the growth) takes a hit and lands hard from a fall (the game
//    player's difficulty scaling, kill-credit bookkeeping, the landing class,
//    dip and sound, and the landing's own damage).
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
constexpr int FRAMES = 200;
// A hard landing between the soft and the fatal speed.
constexpr float LANDING_SPEED = 700.0f;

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

    // One frame's worth: each of the first `count` players is hit by its neighbour and lands hard.
    long long HitAndLandFrame(int count) {
        long long taken = 0;
        for (int i = 0; i < count; i++) {
            auto* victim = static_cast<wqPlayer*>(players[i]);
            const int before = victim->health;
            victim->Damage(players[(i + 1) % count], players[(i + 1) % count], zkVec3(1.0f, 0.5f, 0.0f),
                           "bench_hit", 1.0f, -1);
            victim->physicsObj.SetWasOnGround(false);
            victim->CrashLand(victim->physicsObj.GetOrigin(), zkVec3(0.0f, 0.0f, -LANDING_SPEED));
            taken += before - victim->health;
        }
        return taken;
    }

    void ArmLandings() {
        for (zkPlayer* p : players) {
            auto* player = static_cast<wqPlayer*>(p);
            player->jumpFallSpeed = 300.0f;
            player->softFallSpeed = 500.0f;
            player->fatalFallSpeed = 900.0f;
            player->spawnArgs.Set("def_damageHardFall", "bench_hit");
        }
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

void BM_HitAndLandFrames(benchmark::State& state) {
    PlayerFloor& world = World();
    world.ArmLandings();
    const int count = static_cast<int>(state.range(0));
    long long taken = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            taken += world.HitAndLandFrame(count);
        }
        benchmark::DoNotOptimize(taken);
    }
    if (taken <= 0) {
        state.SkipWithError("the hits and landings must take health");
    }
}

BENCHMARK(BM_DamageEvents)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_SavePlayers)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_HitAndLandFrames)->Arg(PLAYERS)->Arg(PLAYERS / 2)->Iterations(1)->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    const int result = RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("  No packaged library takes damage for a game's players or saves them: ours alone.\n");
        std::printf("  %-30s %10.3f us per damage event (%d events on %d players)\n", "BM_DamageEvents",
                    times.Time("BM_DamageEvents") / DAMAGE_EVENTS / NANOSECONDS_PER_MICROSECOND, DAMAGE_EVENTS,
                    PLAYERS);
        std::printf("  %-30s %10.1f us per save plus restore of %d players, %d bytes\n", "BM_SavePlayers",
                    times.Time("BM_SavePlayers") / NANOSECONDS_PER_MICROSECOND, PLAYERS, savedBytes);
        const double full = times.Time("BM_HitAndLandFrames/32") / FRAMES / NANOSECONDS_PER_MICROSECOND;
        const double half = times.Time("BM_HitAndLandFrames/16") / FRAMES / NANOSECONDS_PER_MICROSECOND;
        std::printf("  %-30s %10.3f us per frame of %d players hit and landing (%d frames)\n", "BM_HitAndLandFrames/32",
                    full, PLAYERS, FRAMES);
        std::printf("  %-30s %10.3f us per frame of %d players; growth from %d to %d players: %.2fx\n",
                    "BM_HitAndLandFrames/16", half, PLAYERS / 2, PLAYERS / 2, PLAYERS, half > 0.0 ? full / half : 0.0);
    });
    gameLocal.Shutdown();
    world.reset();
    return result;
}
