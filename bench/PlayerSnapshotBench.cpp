// The game players' network form, timed: every frame each of 32 players'
// snapshot records is written for one client and read back (32 players'
// snapshots per client per frame; the read goes into the same player, as a
// process holds one player per slot), the players moving, turning and
// changing health, lag and chat between frames. Also timed at 16 players; the full-to-half ratio is about
// 2 when the cost grows with the players alone. Prints the medians, the
// microseconds per client frame and the bits a client frame carries.
// No packaged library does this job: the record is the game's own.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int FULL_PLAYERS = 32;
constexpr int FRAMES = 200;
constexpr int RECORD_BYTES = 2048;

struct SnapshotFloor {
    benchfloor::GameFloor floor;
    wqPlayer* server[FULL_PLAYERS] = {};
    int count = FULL_PLAYERS;
    int sequence = 0;
    long long bits = 0;

    explicit SnapshotFloor(int players) : count(players) {}

    static wqPlayer* Spawn(int slot) {
        zkDict args;
        args.Set("spawn_entnum", FormatTemp("%d", slot));
        args.Set("name", FormatTemp("player%d", slot + 1));
        args.Set("classname", "player_vider");
        zkEntity* ent = nullptr;
        gameLocal.SpawnEntityDef(args, &ent);
        return static_cast<wqPlayer*>(ent);
    }

    void Start() {
        floor.Start();
        for (int i = 0; i < count; i++) {
            server[i] = Spawn(i);
        }
        gameLocal.numClients = count;
        gameLocal.isMultiplayer = true;
        gameLocal.localClientNum = MAX_CLIENTS - 1;
    }

    // What changes on the server between frames: place, view, health, lag and chat.
    void Change(int frame) {
        for (int i = 0; i < count; i++) {
            wqPlayer* p = server[i];
            p->GetPhysics()->SetOrigin(zkVec3(static_cast<float>(i * 32), static_cast<float>(frame % 64), 1.0f));
            p->SetLocalViewAngles(zkAngles(0.0f, static_cast<float>((frame * 7 + i) % 360), 0.0f));
            p->health = 100 - (frame + i) % 40;
            p->isLagged = (frame + i) % 50 == 0;
            p->isChatting = (frame + i) % 30 < 5;
        }
    }

    // One client frame: every player's record written by the server and read by the client.
    double Run() {
        uint8_t storage[RECORD_BYTES];
        double sum = 0.0;
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.time += USERCMD_MSEC;
            Change(frame);
            sequence++;
            for (int i = 0; i < count; i++) {
                zkBitMsg msg;
                msg.Init(storage, sizeof(storage));
                zkBitMsgDelta writing;
                writing.InitWriting(nullptr, nullptr, &msg);
                server[i]->WriteToSnapshot(writing);
                bits += msg.GetNumBitsWritten();
                msg.RestartReading();
                zkBitMsgDelta reading;
                reading.InitReading(nullptr, nullptr, &msg);
                server[i]->lastSnapshotSequence = sequence;
                server[i]->ReadFromSnapshot(reading);
                sum += server[i]->health + server[i]->GetLocalViewAngles().yaw;
            }
        }
        return sum;
    }
};

long long bitsPerClientFrame[FULL_PLAYERS + 1] = {};

void BM_PlayerSnapshots(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    auto world = std::make_unique<SnapshotFloor>(players);
    world->Start();
    long long frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world->Run());
        frames += FRAMES;
    }
    bitsPerClientFrame[players] = frames > 0 ? world->bits / frames : 0;
}

BENCHMARK(BM_PlayerSnapshots)->Arg(FULL_PLAYERS)->Arg(FULL_PLAYERS / 2)->Iterations(1)->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("no packaged library does this job: the game's own snapshot records\n");
        for (const int players : {FULL_PLAYERS, FULL_PLAYERS / 2}) {
            const std::string name = "BM_PlayerSnapshots/" + std::to_string(players);
            const double perFrame = times.Time(name) / FRAMES;
            std::printf("  %-28s %10.3f us per client frame, %lld bits per client frame (%d players)\n",
                        name.c_str(), perFrame / NANOSECONDS_PER_MICROSECOND, bitsPerClientFrame[players], players);
        }
        times.PrintRatio("32 / 16 players", "BM_PlayerSnapshots/32", "BM_PlayerSnapshots/16");
    });
}
