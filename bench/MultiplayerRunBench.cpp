// The multiplayer rules, timed for tracking:
//  - BM_RunFrame/32 and /16: one frame of the rules during a deathmatch with
//    that many clients, each frame with a kill (scoring, death message, lead
//    check and its sounds), the respawn check and the leader search;
//  - BM_SnapshotBlock/32 and /16: the rules' block of one snapshot written for
//    every client (the bits of one block are printed too).
// No packaged library runs a game's match rules, so the program times our
// code alone and prints microseconds per frame and per client's block, with
// the growth from 16 to 32 clients (linear work doubles).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/LangDict.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"

namespace {

constexpr int MAX_PLAYERS = 32;
constexpr int FRAMES = 1000;
int blockBits = 0;

// Counts what the rules send instead of sending it.
class CountingNetwork : public zkNetworkSystem {
public:
    long long messages = 0;
    void ServerSendReliableMessage(int, const zkBitMsg&) override { messages++; }
};

struct MatchFloor {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    std::unique_ptr<BoxTrmCollision> boxModels;
    CountingNetwork network;
    zkLangDict language;  // empty: notices show their identifiers
    int clients = 0;

    void Start() {
        benchfloor::PrepareBenchGame(commands, decls, collision, "floor",
                                     BoxBrush(-600, -600, -32, 600, 600, 0) +
                                         BoxBrush(-600, -600, 256, 600, 600, 272),
                                     "0 0 100");
        boxModels = std::make_unique<BoxTrmCollision>(benchfloor::StartBenchCollision());
        collisionModelManager = boxModels.get();
        networkSystem = &network;
        TestHost().common.languageDict = &language;
        zkLib::ShutDown();
        gameLocal.Init();
        gameLocal.serverInfo.Set("si_gameType", "deathmatch");
        gameLocal.serverInfo.Set("si_maxPlayers", "32");
        gameLocal.serverInfo.Set("si_fragLimit", "1000000");
        gameLocal.serverInfo.Set("si_timeLimit", "0");
        gameLocal.InitFromMap("maps/floor", &renderWorld, &soundWorld, true, false, 0);
        gameLocal.UpdateGameType();
        gameLocal.localClientNum = MAX_PLAYERS;  // a dedicated server: no client of its own
        for (int i = 0; i < MAX_PLAYERS; i++) {
            gameLocal.ServerClientConnect(i, "bench");
            gameLocal.ServerClientEnter(i);
            zkDict info;
            zkGameLocal::SetDefaultUserInfo(info, i);
            gameLocal.SetClientUserInfo(i, info, false, true);
        }
        clients = MAX_PLAYERS;
        while (gameLocal.multiplayerGame.state != zkMultiplayerGame::GAMEON) {
            gameLocal.time += USERCMD_MSEC;
            gameLocal.multiplayerGame.Run();
        }
    }

    // Lets clients leave until `count` are left (the match goes on with two or more).
    void KeepClients(int count) {
        while (clients > count) {
            gameLocal.ServerClientLeave(--clients);
        }
    }

    // Frames with one kill each; returns the frags scored.
    long long Frames() {
        zkMultiplayerGame& rules = gameLocal.multiplayerGame;
        long long frags = 0;
        for (int frame = 0; frame < FRAMES; frame++) {
            zkPlayer* killer = zkMultiplayerGame::PlayerOf(frame % clients);
            zkPlayer* victim = zkMultiplayerGame::PlayerOf((frame * 7 + 1) % clients);
            rules.PlayerDeath(victim, killer, nullptr, false);
            gameLocal.time += USERCMD_MSEC;
            rules.Run();
            frags += rules.clientStates[killer->entityNumber].frags;
        }
        return frags;
    }

    // The rules' block written once per client; returns the bits of one block.
    int Blocks() {
        uint8_t bytes[1024];
        int bits = 0;
        for (int client = 0; client < clients; client++) {
            zkBitMsg out;
            out.Init(bytes, sizeof(bytes));
            zkBitMsgDelta delta;
            delta.InitWriting(nullptr, nullptr, &out);
            gameLocal.multiplayerGame.WriteToSnapshot(delta);
            bits = out.GetNumBitsWritten();
        }
        return bits;
    }
};

std::unique_ptr<MatchFloor> world;

MatchFloor& World() {
    if (world == nullptr) {
        world = std::make_unique<MatchFloor>();
        world->Start();
    }
    return *world;
}

void BM_RunFrame(benchmark::State& state) {
    MatchFloor& match = World();
    match.KeepClients(static_cast<int>(state.range(0)));
    long long frags = 0;
    for (auto _ : state) {
        frags = match.Frames();
        benchmark::DoNotOptimize(frags);
    }
    if (gameLocal.multiplayerGame.state != zkMultiplayerGame::GAMEON || match.network.messages == 0) {
        state.SkipWithError("the match must go on and send its messages");
    }
}

void BM_SnapshotBlock(benchmark::State& state) {
    MatchFloor& match = World();
    match.KeepClients(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        blockBits = match.Blocks();
        benchmark::DoNotOptimize(blockBits);
    }
}

// 32 before 16: clients only leave.
BENCHMARK(BM_RunFrame)->Arg(32)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_SnapshotBlock)->Arg(32)->Iterations(200)->Apply(MediansOfRepetitions);
BENCHMARK(BM_RunFrame)->Arg(16)->Iterations(1)->Apply(MediansOfRepetitions);
BENCHMARK(BM_SnapshotBlock)->Arg(16)->Iterations(200)->Apply(MediansOfRepetitions);

}  // namespace

int main(int argc, char** argv) {
    const int result = RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("  No packaged library runs a game's match rules: ours alone.\n");
        const double run32 = times.Time("BM_RunFrame/32") / FRAMES / NANOSECONDS_PER_MICROSECOND;
        const double run16 = times.Time("BM_RunFrame/16") / FRAMES / NANOSECONDS_PER_MICROSECOND;
        const double block32 = times.Time("BM_SnapshotBlock/32") / 32 / NANOSECONDS_PER_MICROSECOND;
        const double block16 = times.Time("BM_SnapshotBlock/16") / 16 / NANOSECONDS_PER_MICROSECOND;
        std::printf("  %-30s %10.3f us per frame with a kill (32 clients; 16: %.3f us, x%.2f)\n", "BM_RunFrame",
                    run32, run16, run16 > 0 ? run32 / run16 : 0.0);
        std::printf("  %-30s %10.3f us per client's block of %d bits (32 clients; 16: %.3f us)\n",
                    "BM_SnapshotBlock", block32, blockBits, block16);
    });
    gameLocal.Shutdown();
    TestHost().common.languageDict = nullptr;
    world.reset();
    networkSystem = nullptr;
    return result;
}
