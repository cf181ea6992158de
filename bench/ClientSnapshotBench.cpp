// The async client's receive path for one snapshot: the channel's fragment
// joining and decompression, the game's 1 KB part, and the relayed user
// commands of 31 other players, 10 each. There is no packaged library that
// does this job, so the program prints the time per snapshot alone.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "bench/support/BenchSupport.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/ClientHost.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVarSystem.h"
#include "framework/Game.h"
#include "tests/engine/network/ClientTestSupport.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Times how a client takes in one snapshot by playing the server's side by hand. The setup in main
// starts the engine services, Connect walks the client through the handshake with forged replies,
// and one untimed snapshot brings it into the game. NextSnapshot then encodes a message, sends it
// through a real server channel and socket, and collects the raw datagrams from the client's port.
// The benchmark hands those to Deliver, so only the client's processing is timed. The snapshot
// number and frame are shared globals that move on with each snapshot built, so snapshots are
// delivered in the order they were made.
constexpr int SERVER_ID = 0x3456;
constexpr int GAME_INIT_ID = 99;
// NextSnapshot writes exactly this many bytes and the game reads exactly as many; a mismatch would
// make the client read the relayed commands from the wrong place.
constexpr int GAME_PART_BYTES = 1024;
constexpr int RELAYED_CLIENTS = 31;
constexpr int BATCH = 256;

// Reads the game's part of the snapshot as a game would: all of it.
class SnapshotReadingGame : public ClientSideGame {
public:
    void ClientReadSnapshot(int, int, int, int, int, int, const zkBitMsg& msg) override {
        uint8_t part[GAME_PART_BYTES];
        // The cast is needed because reading moves the message's read position, and the relayed
        // commands follow the game's part in the same message.
        const_cast<zkBitMsg&>(msg).ReadData(part, GAME_PART_BYTES);
        reads++;
    }
    int reads = 0;
};

ClockClientHost clientSession;
SnapshotReadingGame readingGame;
zkAsyncClient* client = nullptr;
zkPort serverPort;
zkMsgChannel serverChannel;
// The fixed seed gives every run the same payload.
std::mt19937 random(7);
int sequence = 1;
int frame = 100;

std::string OOB(const char* name, const std::function<void(zkBitMsg&)>& fill) {
    uint8_t buffer[1024];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(-1, -16);
    msg.WriteString(name);
    fill(msg);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(msg.GetSize()));
}

// Takes its own writable copy, so the caller's datagram stays as captured. The size is read before
// the spare byte is added, so that byte is not part of the message.
void Deliver(std::string bytes) {
    const int size = static_cast<int>(bytes.size());
    bytes.resize(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(reinterpret_cast<uint8_t*>(bytes.data()), size);
    msg.SetSize(size);
    client->ProcessMessage(serverPort.boundAddress, msg);
}

void Connect() {
    client->ConnectToServer(serverPort.boundAddress);
    Deliver(OOB("challengeResponse", [](zkBitMsg& m) {
        m.WriteBits(1, 32);
        m.WriteBits(SERVER_ID, -16);
        // Echoes the client's own game directories, so both sides name the same ones.
        m.WriteString(cvarSystem->GetString("fs_game_base"));
        m.WriteString(cvarSystem->GetString("fs_game"));
    }));
    Deliver(OOB("connectResponse", [](zkBitMsg& m) {
        m.WriteBits(0, 32);
        m.WriteBits(GAME_INIT_ID, 32);
        m.WriteBits(frame, 32);
        m.WriteBits(frame * 16, 32);
        zkDict info;
        info.Set("si_map", "demo");
        m.WriteDictDelta(info, nullptr);
    }));
    // The channel must use the id announced in the challenge reply, or its messages would not
    // belong to this connection.
    serverChannel.Init(client->GetBoundAddress(), SERVER_ID);
}

// The datagrams of one snapshot, as the server's channel sends them.
std::vector<std::string> NextSnapshot() {
    std::vector<uint8_t> buffer(MAX_MESSAGE_SIZE);
    zkBitMsg msg;
    msg.Init(buffer.data(), MAX_MESSAGE_SIZE);
    msg.WriteBits(GAME_INIT_ID, 32);
    msg.WriteBits(SUM_SNAPSHOT, 8);
    msg.WriteBits(sequence++, 32);
    msg.WriteBits(frame, 32);
    msg.WriteBits(frame * 16, 32);
    msg.WriteBits(0, 8);
    msg.WriteBits(20, -16);
    for (int i = 0; i < GAME_PART_BYTES; ++i) {
        // Values 0 to 6 carry under three bits of information per byte, so the channel's
        // compression has something to gain.
        msg.WriteBits(static_cast<int>(random() % 7), 8);
    }
    // Null for the very first command only; after that each command is a delta against the one
    // written before it, even across the step from one client to the next.
    const userCommand_t* base = nullptr;
    static userCommand_t cmds[RELAYED_CLIENTS][MAX_USERCMD_RELAY];
    for (int c = 0; c < RELAYED_CLIENTS; ++c) {
        msg.WriteBits(c + 1, 8);
        msg.WriteBits(MAX_USERCMD_RELAY, 8);
        for (int k = 0; k < MAX_USERCMD_RELAY; ++k) {
            userCommand_t& cmd = cmds[c][k];
            cmd = userCommand_t{};
            // At frame 100 the ten times run from 1600 to 1744, and the next snapshot starts at
            // 1616, so their ranges overlap.
            cmd.gameTime = (frame + k) * 16;
            cmd.forwardmove = static_cast<int8_t>(random() % 127);
            cmd.viewAngles[1] = static_cast<int16_t>(random());
            cmd.buttons = static_cast<uint8_t>(random() & 3);
            WriteUsercmdDelta(msg, cmd, base);
            base = &cmd;
        }
    }
    // Stands where the next client number would be and closes the list.
    msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
    frame++;
    serverChannel.SendMessage(serverPort, frame * 16, msg);
    // A large message leaves in fragments; all must be sent before the client's port is read, or
    // the snapshot would be incomplete.
    while (serverChannel.UnsentFragmentsLeft()) {
        serverChannel.SendNextFragment(serverPort, frame * 16);
    }
    std::vector<std::string> datagrams;
    std::vector<char> in(MAX_MESSAGE_SIZE);
    netAdr from{};
    int size = 0;
    // Only the first read waits; once a datagram has arrived, the loop ends at the first empty
    // read.
    while (client->GetPort().GetPacketBlocking(from, in.data(), size, MAX_MESSAGE_SIZE, datagrams.empty() ? 100 : 0)) {
        datagrams.emplace_back(in.data(), static_cast<size_t>(size));
    }
    return datagrams;
}

void BM_ReceiveSnapshot(benchmark::State& state) {
    std::vector<std::vector<std::string>> batch;
    size_t next = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // True at the start too, when both are 0. Building happens with the clock stopped, once
        // per 256 snapshots, to keep the cost of pausing small.
        if (next == batch.size()) {
            state.PauseTiming();
            batch.clear();
            for (int i = 0; i < BATCH; ++i) {
                batch.push_back(NextSnapshot());
            }
            next = 0;
            state.ResumeTiming();
        }
        for (const std::string& datagram : batch[next]) {
            Deliver(datagram);
            bytes += datagram.size();
        }
        next++;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["wire_bytes"] = benchmark::Counter(static_cast<double>(bytes) /
                                                      static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
}

// The unit must stay microseconds, because main prints the median unscaled.
BENCHMARK(BM_ReceiveSnapshot)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchRepetitions(3))
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartEngineCommandSystems();
            // Static, because the benchmarks use these objects after this setup function has
            // returned.
            static zkLangDict language;
            TestHost().common.languageDict = &language;
            static zkAsyncClient asyncClientObject;
            client = &asyncClientObject;
            asyncClient = client;
            clientHost = &clientSession;
            game = &readingGame;
            cvarSystem->SetString("net_ip", "127.0.0.1");
            serverPort.InitForPort(-1);
            Connect();
            const std::vector<std::string> first = NextSnapshot();
            for (const std::string& datagram : first) {
                Deliver(datagram);
            }
            if (client->GetState() != CS_INGAME || readingGame.reads != 1) {
                std::printf("the client did not take the first snapshot\n");
            }
        },
        [](const zkBenchTimes& times) {
            std::printf("microseconds per received snapshot (31 relayed clients x 10 commands, 1 KB game part, "
                        "channel decode included): %.2f\n",
                        times.Time("BM_ReceiveSnapshot"));
        });
}
