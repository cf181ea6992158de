// The message channel against ENet on 127.0.0.1: one reliable message of
// 32 B to 12 KB delivered with a 1 KB unreliable message in every packet,
// with no loss and with 10 % seeded loss on both directions. Each side checks
// that every reliable message arrives with the bytes sent. Our channel
// codes every packet (zero runs of 3-bit words); ENet runs twice, as it
// comes and with its range coder compressing every packet. Reports time
// and CPU per delivered message, the wire bytes (both directions) and the
// rounds of sending and receiving per message as counters, then the ratios
// of the CPU and of the time.
//
// A round's receiver waits up to 1 ms for each packet until the reliable
// message has come, and takes what is left of the round's packets without
// waiting, on both sides. A round that ends in a wait timing out costs both
// sides a kernel sleep and wake that swamps the work at small sizes and
// moved the CPU ratio by up to 2x between runs of one build; without loss
// every message now comes in its first round, whose cost is what sending,
// coding and taking the packets cost. The other rounds (after loss, before
// the message has come or while its acknowledgement is awaited) still end in
// that wait, which paces them for ENet's resend timers as before.

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "bench/support/BenchSupport.h"
#include "engine/network/MsgChannel.h"
#include "framework/CVarSystem.h"
#include "sys/net/Port.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int UNRELIABLE_BYTES = 1024;
constexpr int LOSS_PERCENT = 10;
// The longest wait of a round for each of the receiver's packets until the
// reliable message has come.
constexpr int RECEIVER_WAIT_MS = 1;

bool Lost(std::mt19937& random, int lossPercent) {
    return lossPercent > 0 && static_cast<int>(random() % 100) < lossPercent;
}

bool SameBytes(const uint8_t* data, size_t size, const std::vector<uint8_t>& expected) {
    return size == expected.size() && std::memcmp(data, expected.data(), size) == 0;
}

std::vector<uint8_t> Payload(int size, uint8_t seed) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>((i * 31 + seed) & 0xff);
    }
    return bytes;
}

// Ours: the sender puts the reliable message in its queue and sends packets
// (each with the unreliable message) until the receiver has taken it; the
// receiver answers every completed packet, which carries the acknowledgement.
// As on ENet's side, each round waits up to 1 ms for the receiver's packets
// and none for the sender's, and the channel's clock is the real one, so
// resends after loss wait as long as ENet's timers make it wait.
class ChannelPair {
public:
    ChannelPair() {
        cvarSystem->SetString("net_ip", "127.0.0.1");
        a.InitForPort(-1);
        b.InitForPort(-1);
        sender.Init(b.boundAddress, 1);
        receiver.Init(a.boundAddress, 2);
        sender.SetMaxOutgoingRate(0);
        receiver.SetMaxOutgoingRate(0);
    }
    ~ChannelPair() {
        a.Close();
        b.Close();
    }

    void Deliver(const std::vector<uint8_t>& reliable, const std::vector<uint8_t>& unreliable, int lossPercent) {
        zkBitMsg message;
        message.Init(const_cast<uint8_t*>(reliable.data()), static_cast<int>(reliable.size()));
        message.SetSize(static_cast<int>(reliable.size()));
        sender.SendReliableMessage(message);
        expected = &reliable;
        zkBitMsg extra;
        extra.Init(const_cast<uint8_t*>(unreliable.data()), static_cast<int>(unreliable.size()));
        extra.SetSize(static_cast<int>(unreliable.size()));
        bool delivered = false;
        while (!delivered || sender.GetUnacknowledgedCount() > 0) {
            rounds++;
            time = NowMs();
            sender.SendMessage(a, time, extra);
            while (sender.UnsentFragmentsLeft()) {
                sender.SendNextFragment(a, time);
            }
            delivered = Receive(b, receiver, lossPercent, true, RECEIVER_WAIT_MS) || delivered;
            Receive(a, sender, lossPercent, false, 0);
        }
    }

    long long WireBytes() const { return static_cast<long long>(a.sentBytes) + b.sentBytes; }
    // Reliable messages taken whose bytes were not the ones sent.
    int WrongMessages() const { return wrongMessages; }
    long long Rounds() const { return rounds; }

private:
    static int NowMs() {
        using namespace std::chrono;
        return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    // Takes what arrived, waiting up to waitMs for each packet until a
    // reliable message was taken and not at all after it; true when one was.
    bool Receive(zkPort& port, zkMsgChannel& channel, int lossPercent, bool answer, int waitMs) {
        bool taken = false;
        netAdr from{};
        int size = 0;
        while (!taken && waitMs > 0 ? port.GetPacketBlocking(from, buffer, size, sizeof(buffer), waitMs)
                                    : port.GetPacket(from, buffer, size, sizeof(buffer))) {
            if (Lost(random, lossPercent)) {
                continue;
            }
            zkBitMsg msg;
            msg.Init(buffer, sizeof(buffer));
            msg.SetSize(size);
            msg.ReadBits(-16);
            int sequence = 0;
            if (!channel.Process(from, time, msg, sequence)) {
                continue;
            }
            zkBitMsg reliable;
            reliable.Init(reliableBuffer, sizeof(reliableBuffer));
            while (channel.GetReliableMessage(reliable)) {
                taken = true;
                wrongMessages += SameBytes(reliable.GetReadData(), static_cast<size_t>(reliable.GetSize()), *expected)
                                     ? 0
                                     : 1;
            }
            if (answer) {
                uint8_t empty[4] = {};
                zkBitMsg reply;
                reply.Init(empty, sizeof(empty));
                reply.WriteBits(0, 8);
                channel.SendMessage(b, time, reply);
            }
        }
        return taken;
    }

    zkPort a;
    zkPort b;
    zkMsgChannel sender;
    zkMsgChannel receiver;
    uint8_t buffer[16384];
    uint8_t reliableBuffer[16384];
    std::mt19937 random{1234};
    int time = NowMs();
    const std::vector<uint8_t>* expected = nullptr;
    int wrongMessages = 0;
    long long rounds = 0;
};

// ENet: the same exchange over one connection, the reliable message on
// channel 0 and the unreliable one on channel 1; loss by its intercept hook;
// with `compressed`, both hosts code their packets with ENet's range coder.
std::mt19937 enetRandom(1234);
int enetLoss = 0;

int DropSome(ENetHost*, ENetEvent*) {
    return Lost(enetRandom, enetLoss) ? 1 : 0;
}

class EnetPair {
public:
    explicit EnetPair(bool compressed) {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 1, 2, 0, 0);
        client = enet_host_create(nullptr, 1, 2, 0, 0);
        if (compressed && (enet_host_compress_with_range_coder(server) != 0 ||
                           enet_host_compress_with_range_coder(client) != 0)) {
            std::fprintf(stderr, "ENet's range coder could not be set up\n");
            std::exit(1);
        }
        ENetAddress serverAddress{};
        enet_address_set_host(&serverAddress, "127.0.0.1");
        serverAddress.port = server->address.port;
        peer = enet_host_connect(client, &serverAddress, 2, 0);
        ENetEvent event;
        bool connected = false;
        while (!connected) {
            enet_host_service(client, &event, 1);
            connected = enet_host_service(server, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        }
        enet_host_service(client, &event, 10);
        server->intercept = DropSome;
        client->intercept = DropSome;
    }
    ~EnetPair() {
        enet_host_destroy(client);
        enet_host_destroy(server);
        enet_deinitialize();
    }

    void Deliver(const std::vector<uint8_t>& reliable, const std::vector<uint8_t>& unreliable) {
        enet_peer_send(peer, 0, enet_packet_create(reliable.data(), reliable.size(), ENET_PACKET_FLAG_RELIABLE));
        bool delivered = false;
        while (!delivered || enet_list_size(&peer->sentReliableCommands) > 0 ||
               enet_list_size(&peer->outgoingCommands) > 0) {
            rounds++;
            enet_peer_send(peer, 1, enet_packet_create(unreliable.data(), unreliable.size(), 0));
            ENetEvent event;
            enet_host_service(client, &event, 0);
            bool taken = false;
            for (int got = enet_host_service(server, &event, RECEIVER_WAIT_MS); got > 0;
                 got = enet_host_service(server, &event, taken ? 0 : RECEIVER_WAIT_MS)) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (event.channelID == 0) {
                        delivered = true;
                        taken = true;
                        wrongMessages +=
                            SameBytes(event.packet->data, event.packet->dataLength, reliable) ? 0 : 1;
                    }
                    enet_packet_destroy(event.packet);
                }
            }
            while (enet_host_service(client, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }

    long long WireBytes() const {
        return static_cast<long long>(client->totalSentData) + server->totalSentData;
    }
    int WrongMessages() const { return wrongMessages; }
    long long Rounds() const { return rounds; }

private:
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* peer = nullptr;
    int wrongMessages = 0;
    long long rounds = 0;
};

void BM_Channel(benchmark::State& state) {
    const int lossPercent = static_cast<int>(state.range(1));
    ChannelPair pair;
    const std::vector<uint8_t> reliable = Payload(static_cast<int>(state.range(0)), 1);
    const std::vector<uint8_t> unreliable = Payload(UNRELIABLE_BYTES, 2);
    const long long before = pair.WireBytes();
    for (auto _ : state) {
        pair.Deliver(reliable, unreliable, lossPercent);
    }
    if (pair.WrongMessages() > 0) {
        state.SkipWithError("every reliable message must arrive as it was sent");
    }
    state.counters["wire_bytes_per_msg"] =
        benchmark::Counter(static_cast<double>(pair.WireBytes() - before) / static_cast<double>(state.iterations()));
    state.counters["rounds_per_msg"] =
        benchmark::Counter(static_cast<double>(pair.Rounds()), benchmark::Counter::kAvgIterations);
}

void RunEnet(benchmark::State& state, bool compressed) {
    enetLoss = 0;
    EnetPair pair(compressed);
    enetLoss = static_cast<int>(state.range(1));
    const std::vector<uint8_t> reliable = Payload(static_cast<int>(state.range(0)), 1);
    const std::vector<uint8_t> unreliable = Payload(UNRELIABLE_BYTES, 2);
    const long long before = pair.WireBytes();
    for (auto _ : state) {
        pair.Deliver(reliable, unreliable);
    }
    enetLoss = 0;
    if (pair.WrongMessages() > 0) {
        state.SkipWithError("every reliable message must arrive as it was sent");
    }
    state.counters["wire_bytes_per_msg"] =
        benchmark::Counter(static_cast<double>(pair.WireBytes() - before) / static_cast<double>(state.iterations()));
    state.counters["rounds_per_msg"] =
        benchmark::Counter(static_cast<double>(pair.Rounds()), benchmark::Counter::kAvgIterations);
}

void BM_Enet(benchmark::State& state) {
    RunEnet(state, false);
}

void BM_EnetRangeCoder(benchmark::State& state) {
    RunEnet(state, true);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int loss : {0, LOSS_PERCENT}) {
        for (int size : {32, 1024, 4096, 12288}) {
            bench->Args({size, loss});
        }
    }
}

BENCHMARK(BM_Channel)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Enet)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_EnetRangeCoder)->Apply(Sizes)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartEngineCommandSystems(); },
        [](const zkBenchTimes& times) {
            auto print = [&times](const char* title, const char* theirs, bool cpu) {
                std::printf("%s (below 1: ours faster)\n", title);
                for (int loss : {0, LOSS_PERCENT}) {
                    for (int size : {32, 1024, 4096, 12288}) {
                        char args[64];
                        std::snprintf(args, sizeof(args), "/%d/%d/real_time", size, loss);
                        char label[64];
                        std::snprintf(label, sizeof(label), "%d B, %d %% loss", size, loss);
                        const std::string ours = std::string("BM_Channel") + args;
                        const std::string other = std::string(theirs) + args;
                        if (cpu) {
                            times.PrintCpuRatio(label, ours, other);
                        } else {
                            times.PrintRatio(label, ours, other);
                        }
                    }
                }
            };
            print("CPU ratio, ours / ENet", "BM_Enet", true);
            print("CPU ratio, ours / ENet with its range coder", "BM_EnetRangeCoder", true);
            print("time ratio, ours / ENet", "BM_Enet", false);
        });
}
