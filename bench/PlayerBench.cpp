// Players' per-tic work without their physics: 32 players on the box-room
// floor each take 1000 tics of scripted user commands (buttons, impulses,
// movement bytes and turning view angles). Each tic a player takes its
// command in (masking and the impulse bit), evaluates its controls (stamina,
// speed, view angles), turns its legs and blends its aim, sets its movement
// flags, builds its eye, first-person and render views, and runs its screen
// effects (a damage impulse now and then, the fade and the shake).
// No packaged library keeps this state for a player, so the program times
// our code alone and prints microseconds per player tic.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int PLAYERS = 32;
constexpr int TICS = 1000;
constexpr int DAMAGE_EVERY_TICS = 40;
constexpr int IMPULSE_EVERY_TICS = 25;
constexpr int TURN_STEP = 91;            // command angle units a tic (a full turn in about 720 tics)
constexpr int PITCH_RANGE = 8192;        // +-45 degrees in command angle units
constexpr int RUN_PERIOD_TICS = 300;
// The command player `index` sends at tic `tic`: walking and strafing in turns, running a while, crouching
// now and then, turning steadily, nodding, and flipping the impulse bit every few tics.
userCommand_t CommandFor(int index, int tic) {
    userCommand_t cmd = {};
    const int phase = tic + index * 7;
    cmd.forwardmove = static_cast<int8_t>((phase / 50) % 3 == 2 ? -127 : 127);
    cmd.rightmove = static_cast<int8_t>((phase / 70) % 2 == 0 ? 0 : 127);
    cmd.upmove = static_cast<int8_t>((phase / 90) % 5 == 4 ? -127 : 0);
    cmd.buttons = static_cast<uint8_t>((phase % RUN_PERIOD_TICS) < RUN_PERIOD_TICS / 2 ? BUTTON_RUN : 0);
    cmd.viewAngles[1] = static_cast<int16_t>(phase * TURN_STEP);
    cmd.viewAngles[0] = static_cast<int16_t>((phase * 37) % (2 * PITCH_RANGE) - PITCH_RANGE);
    cmd.impulse = static_cast<uint8_t>(phase % 16);
    cmd.flags = static_cast<uint8_t>((phase / IMPULSE_EVERY_TICS) % 2 == 0 ? 0 : UCF_IMPULSE_SEQUENCE);
    return cmd;
}

struct PlayerFloor {
    benchfloor::GameFloor floor;
    zkPlayer* players[PLAYERS] = {};
    zkDict damage;

    void Start() {
        floor.Start();
        for (int i = 0; i < PLAYERS; i++) {
            gameLocal.SpawnPlayer(i);
            players[i] = static_cast<zkPlayer*>(gameLocal.entities[i]);
        }
        damage.Set("dv_time", "300");
        damage.Set("kick_time", "200");
        damage.Set("blob_time", "500");
        damage.Set("blob_width", "40");
        damage.Set("blob_height", "40");
    }

    // One player's tic of intake, controls, legs, flags, view and effects.
    void PlayerTic(zkPlayer* player, int index, int tic) {
        player->TakeUserCommand();
        player->EvaluateControls();
        player->UpdateLegsAndAim();
        player->UpdateMovementFlags();
        player->CalculateFirstPersonView();
        player->CalculateRenderView();
        zkPlayerView& view = player->GetPlayerView();
        if ((tic + index) % DAMAGE_EVERY_TICS == 0) {
            view.DamageImpulse(zkVec3(1.0f, 2.0f, 3.0f), &damage);
        }
        view.ScreenFade();
        view.UpdateShake();
    }

    // The tics of every player; a sum of what they came to, so none of it can be left out.
    double Run() {
        double sum = 0.0;
        for (int tic = 0; tic < TICS; tic++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += USERCMD_MSEC;
            for (int i = 0; i < PLAYERS; i++) {
                gameLocal.usercmds[i] = CommandFor(i, tic);
                PlayerTic(players[i], i, tic);
                sum += players[i]->viewAngles.yaw + players[i]->legsYaw + players[i]->stamina +
                       players[i]->firstPersonViewOrigin.z;
            }
        }
        return sum;
    }
};

void BM_PlayerTics(benchmark::State& state) {
    auto world = std::make_unique<PlayerFloor>();
    world->Start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world->Run());
    }
}

BENCHMARK(BM_PlayerTics)->Iterations(1)->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        const double perPlayerTic = times.Time("BM_PlayerTics") / (PLAYERS * TICS);
        std::printf("  %-30s %10.3f us per player tic (%d players x %d tics)\n", "BM_PlayerTics",
                    perPlayerTic / NANOSECONDS_PER_MICROSECOND, PLAYERS, TICS);
    });
}
