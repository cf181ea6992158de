// The game's players thinking without their physics: 32 players on the
// box-room floor each think 1000 frames of scripted user commands (walking,
// running, crouching, turning, the lighter impulse now and then). Each frame
// a player takes its command, evaluates its controls, turns its legs, runs
// its triggers, heats or cools its lighter, updates its script and animation
// state, builds its views, updates its shadows and presents its model and
// lighter light. The physics step is left out: the benchmark's player class
// replaces the move with nothing, so only our think is timed.
// No packaged library keeps this state for a player, so the program times
// our code alone and prints microseconds per player frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "framework/input/UsercmdGen.h"

// The game's player with the physics step left out.
class wqBenchPlayer : public wqPlayer {
    ZK_CLASS_PROTOTYPE(wqBenchPlayer)

public:
    void Move() override {}
};

ZK_CLASS_DECLARATION(wqPlayer, wqBenchPlayer)
ZK_END_CLASS

namespace {

constexpr int DEFAULT_PLAYERS = 32;
constexpr int FRAMES = 1000;
constexpr int LIGHTER_EVERY_FRAMES = 120;
constexpr int TURN_STEP = 91;
constexpr int PITCH_RANGE = 8192;
constexpr int IMPULSE_LIGHTER = 16;

// The command player `index` sends at frame `frame`.
userCommand_t CommandFor(int index, int frame) {
    userCommand_t cmd = {};
    const int phase = frame + index * 7;
    cmd.forwardmove = static_cast<int8_t>((phase / 50) % 3 == 2 ? -127 : 127);
    cmd.rightmove = static_cast<int8_t>((phase / 70) % 2 == 0 ? 0 : 127);
    cmd.upmove = static_cast<int8_t>((phase / 90) % 5 == 4 ? -127 : 0);
    cmd.buttons = static_cast<uint8_t>((phase / 150) % 2 == 0 ? BUTTON_RUN : 0);
    cmd.viewAngles[1] = static_cast<int16_t>(phase * TURN_STEP);
    cmd.viewAngles[0] = static_cast<int16_t>((phase * 37) % (2 * PITCH_RANGE) - PITCH_RANGE);
    cmd.impulse = IMPULSE_LIGHTER;
    cmd.flags = static_cast<uint8_t>((phase / LIGHTER_EVERY_FRAMES) % 2 == 0 ? 0 : UCF_IMPULSE_SEQUENCE);
    return cmd;
}

struct PlayerFloor {
    benchfloor::GameFloor floor;
    wqPlayer* players[MAX_CLIENTS] = {};
    int count = DEFAULT_PLAYERS;

    explicit PlayerFloor(int players) : count(players) {}

    void Start() {
        floor.Start();
        floor.decls.AddDefinitions(R"(entityDef player_bench { "inherit" "player_vider" "spawnclass" "wqBenchPlayer" })");
        for (int i = 0; i < count; i++) {
            zkDict args;
            args.Set("spawn_entnum", FormatTemp("%d", i));
            args.Set("name", FormatTemp("player%d", i + 1));
            args.Set("classname", "player_bench");
            zkEntity* ent = nullptr;
            gameLocal.SpawnEntityDef(args, &ent);
            players[i] = static_cast<wqPlayer*>(ent);
            gameLocal.numClients = i + 1;
        }
    }

    // The frames of every player; a sum of what they came to, so none of it can be left out.
    double Run() {
        double sum = 0.0;
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time += USERCMD_MSEC;
            gameLocal.frameNumber++;
            for (int i = 0; i < count; i++) {
                gameLocal.usercmds[i] = CommandFor(i, frame);
                players[i]->Think();
                sum += players[i]->viewAngles.yaw + players[i]->legsYaw + players[i]->lighterTemperature;
            }
        }
        return sum;
    }
};

void BM_GamePlayerThink(benchmark::State& state) {
    auto world = std::make_unique<PlayerFloor>(static_cast<int>(state.range(0)));
    world->Start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(world->Run());
    }
}

// The full 32 players, and half as many to show the cost grows with the players alone.
BENCHMARK(BM_GamePlayerThink)
    ->Arg(DEFAULT_PLAYERS)
    ->Arg(DEFAULT_PLAYERS / 2)
    ->Iterations(1)
    ->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        for (const int players : {DEFAULT_PLAYERS, DEFAULT_PLAYERS / 2}) {
            const std::string name = "BM_GamePlayerThink/" + std::to_string(players);
            const double perPlayerFrame = times.Time(name) / (players * FRAMES);
            std::printf("  %-30s %10.3f us per player frame (%d players x %d frames)\n", name.c_str(),
                        perPlayerFrame / NANOSECONDS_PER_MICROSECOND, players, FRAMES);
        }
    });
}
