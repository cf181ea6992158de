#ifndef TESTS_ENGINE_NETWORK_PROTOCOLPEER_H
#define TESTS_ENGINE_NETWORK_PROTOCOLPEER_H

// A client of a running server written with the protocol's own pieces, not
// the program: it joins through challenge and connect, keeps its channel
// going with empty commands, takes snapshots and sends whatever reliable
// message a test gives it, well-formed or not. It lives in a test that has
// the framework's cvar system (the ports read "net_ip").

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "engine/network/UsercmdDelta.h"
#include "sys/net/Port.h"
#include "tests/engine/network/NetworkTestSupport.h"

namespace servertest {

class ProtocolPeer {
public:
    // Short socket waits of the peer, a bounded number of them.
    static constexpr int WAIT_MS = 100;
    static constexpr int WAITS = 50;

    void SendOOB(zkPort& from, const char* name, const std::function<void(zkBitMsg&)>& fill) {
        OwnedMsg msg;
        msg.msg.WriteBits(OUT_OF_BAND_MARKER, -16);
        msg.msg.WriteString(name);
        fill(msg.msg);
        from.SendPacket(server, msg.msg.GetReadData(), msg.msg.GetSize());
    }

    // Waits a few short waits for an out-of-band answer of the name on the
    // port; its fields follow in `out`.
    bool AwaitOOB(zkPort& on, const char* name, OwnedMsg& out, int waits = WAITS) {
        std::vector<char> buffer(16384);
        for (int i = 0; i < waits; i++) {
            netAdr from{};
            int size = 0;
            if (!on.GetPacketBlocking(from, buffer.data(), size, static_cast<int>(buffer.size()), WAIT_MS)) {
                continue;
            }
            if (TakeOutOfBand(std::string(buffer.data(), static_cast<size_t>(size)), name, out)) {
                return true;
            }
        }
        return false;
    }

    // Challenge and connect from the port, at most so many times; the connect
    // response's fields follow in `response`.
    bool Connect(zkPort& from, int clientId, OwnedMsg& response, int attempts) {
        for (int attempt = 0; attempt < attempts; attempt++) {
            OwnedMsg challenge;
            SendOOB(from, "challenge", [&](zkBitMsg& m) { m.WriteBits(clientId, 32); });
            if (!AwaitOOB(from, "challengeResponse", challenge, 5)) {
                continue;
            }
            const int value = challenge.msg.ReadBits(32);
            SendOOB(from, "connect", [&](zkBitMsg& m) {
                WriteConnect(m, value, clientId, "peer-guid", "", ASYNC_PROTOCOL_VERSION, checksum);
            });
            if (AwaitOOB(from, "connectResponse", response, 5)) {
                return true;
            }
        }
        return false;
    }

    // The peer's unreliable message: the header, then what `fill` writes.
    void SendUnreliable(const std::function<void(zkBitMsg&)>& fill) {
        OwnedMsg out;
        out.msg.WriteBits(serverSequence, 32);
        out.msg.WriteBits(gameInitId, 32);
        out.msg.WriteBits(snapshotSequence, 32);
        fill(out.msg);
        channel.SendMessage(port, Now(), out.msg);
    }

    // Keeps the peer's channel going for a while: empties out, the server's packets in.
    // True when a snapshot came.
    bool Exchange(int waits = WAITS) {
        bool snapshot = false;
        std::vector<char> buffer(16384);
        for (int i = 0; i < waits && !snapshot; i++) {
            SendUnreliable([](zkBitMsg& m) { m.WriteBits(CUM_EMPTY, 8); });
            netAdr from{};
            int size = 0;
            const int room = static_cast<int>(buffer.size());
            while (port.GetPacketBlocking(from, buffer.data(), size, room, WAIT_MS / 5)) {
                OwnedMsg in(std::string(buffer.data(), static_cast<size_t>(size)));
                int sequence = 0;
                if (in.msg.ReadBits(-16) == OUT_OF_BAND_MARKER || !channel.Process(from, Now(), in.msg, sequence)) {
                    continue;
                }
                serverSequence = sequence;
                OwnedMsg reliable;
                while (channel.GetReliableMessage(reliable.msg)) {
                }
                in.msg.ReadBits(32);
                if (in.msg.ReadBits(8) == SUM_SNAPSHOT) {
                    snapshotSequence = in.msg.ReadBits(32);
                    gameFrame = in.msg.ReadBits(32);
                    gameTime = in.msg.ReadBits(32);
                    snapshot = true;
                }
            }
        }
        return snapshot;
    }

    // The command for the frame after the server's last snapshot, as a client sends it each frame: the server
    // takes a command only when its time is later than the one before.
    void SendUsercmd(const userCommand_t& cmd) {
        userCommand_t next = cmd;
        next.gameTime = gameTime + USERCMD_MSEC;
        SendUnreliable([&](zkBitMsg& m) {
            m.WriteBits(CUM_USERCMD, 8);
            m.WriteBits(0, -16);
            m.WriteBits(gameFrame + 1, 32);
            m.WriteBits(1, 8);
            WriteUsercmdDelta(m, next, nullptr);
        });
    }

    // Sends the reliable message and exchanges packets until the server took it.
    bool SendReliable(const zkBitMsg& msg) {
        if (!channel.SendReliableMessage(msg)) {
            return false;
        }
        for (int i = 0; i < WAITS && channel.GetUnacknowledgedCount() > 0; i++) {
            Exchange(1);
        }
        return channel.GetUnacknowledgedCount() == 0;
    }

    // The peer's own join from its port: it is in the game once the server sends it snapshots.
    bool Join(int clientId) {
        OwnedMsg response;
        if (!Connect(port, clientId, response, 5)) {
            return false;
        }
        slot = response.msg.ReadBits(32);
        gameInitId = response.msg.ReadBits(32);
        channel.Init(server, clientId);
        return Exchange() || Exchange();
    }

    int Now() const {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    using Clock = std::chrono::steady_clock;

    zkPort port;
    netAdr server{};
    // The server's data checksum, which a connect must name.
    int checksum = 0;
    zkMsgChannel channel;
    int gameInitId = 0;
    int slot = -1;
    int serverSequence = 0;
    int snapshotSequence = 0;
    // The server's game frame and time its last snapshot was taken in.
    int gameFrame = 0;
    int gameTime = 0;
    Clock::time_point start = Clock::now();
};

}  // namespace servertest

#endif
