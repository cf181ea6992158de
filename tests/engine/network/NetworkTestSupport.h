#ifndef TESTS_ENGINE_NETWORK_NETWORKTESTSUPPORT_H
#define TESTS_ENGINE_NETWORK_NETWORKTESTSUPPORT_H

// Two UDP ports on 127.0.0.1 with the framework's fresh command and cvar
// systems, and helpers that move datagrams between them.

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "engine/network/MsgChannel.h"
#include "engine/network/NetworkProtocol.h"
#include "sys/net/Port.h"
#include "tests/framework/FrameworkFixture.h"

// Every datagram waiting on the port (the first wait is generous, later
// ones short: the sender has already sent them all).
inline std::vector<std::string> DrainPort(zkPort& port, netAdr* from = nullptr, int firstWaitMs = 2000) {
    std::vector<std::string> packets;
    std::vector<char> buffer(16384);
    int size = 0;
    netAdr sender{};
    int wait = firstWaitMs;
    while (port.GetPacketBlocking(sender, buffer.data(), size, static_cast<int>(buffer.size()), wait)) {
        packets.emplace_back(buffer.data(), static_cast<size_t>(size));
        if (from != nullptr) {
            *from = sender;
        }
        wait = 50;
    }
    return packets;
}

class LoopbackPortsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetString("net_ip", "127.0.0.1");
        ASSERT_TRUE(a.InitForPort(-1));
        ASSERT_TRUE(b.InitForPort(-1));
    }
    void TearDown() override {
        a.Close();
        b.Close();
        FrameworkTest::TearDown();
    }

    static std::vector<std::string> Drain(zkPort& port, netAdr* from = nullptr) { return DrainPort(port, from); }

    zkPort a;
    zkPort b;
};

// A message over its own buffer.
struct OwnedMsg {
    explicit OwnedMsg(int size = 16384) : buffer(static_cast<size_t>(size)) {
        msg.Init(buffer.data(), size);
    }
    explicit OwnedMsg(const std::string& bytes) : OwnedMsg(16384) {
        msg.WriteData(bytes.data(), static_cast<int>(bytes.size()));
    }
    std::string Bytes() const {
        return std::string(reinterpret_cast<const char*>(msg.GetReadData()), static_cast<size_t>(msg.GetSize()));
    }
    std::vector<uint8_t> buffer;
    zkBitMsg msg;
};

// Bytes whose bit j is `bit(j)`, least significant bit first.
template <class Bit>
std::string BytesOfBits(size_t size, Bit bit) {
    std::string bytes(size, '\0');
    for (size_t j = 0; j < size * 8; ++j) {
        if (bit(j)) {
            bytes[j / 8] = static_cast<char>(bytes[j / 8] | (1 << (j % 8)));
        }
    }
    return bytes;
}

// One bit set in every five: whatever bit a 3-bit word starts at, two words
// in five are lone zero words, each coded as two words, so the channel's
// coding grows these bytes by two fifths wherever they lie in a payload.
inline std::string GrowingWhereverTheyLie(size_t size) {
    return BytesOfBits(size, [](size_t j) { return j % 5 == 4; });
}

// A client's "connect" request after its name: the fields in the order the server reads them.
inline void WriteConnect(zkBitMsg& m, int challenge, int clientId, const char* guid = "guid",
                         const char* password = "pw", int protocol = ASYNC_PROTOCOL_VERSION, int checksum = 0) {
    m.WriteBits(protocol, 32);
    m.WriteBits(0, -16);
    m.WriteBits(checksum, 32);
    m.WriteBits(challenge, 32);
    m.WriteBits(clientId, -16);
    m.WriteBits(0, 32);
    m.WriteString(guid);
    m.WriteString(password);
    m.WriteBits(0, 16);
}

// True when the datagram is an out-of-band message of the name; its fields
// then follow in `out`. A sequenced datagram sets `sequenced` when given.
inline bool TakeOutOfBand(const std::string& datagram, const char* name, OwnedMsg& out, bool* sequenced = nullptr) {
    OwnedMsg msg(datagram);
    const bool outOfBand = msg.msg.ReadBits(-16) == OUT_OF_BAND_MARKER;
    if (sequenced != nullptr) {
        *sequenced = !outOfBand;
    }
    if (!outOfBand) {
        return false;
    }
    char got[64];
    msg.msg.ReadString(got, sizeof(got));
    if (std::string(got) != name) {
        return false;
    }
    out.msg.WriteData(msg.msg.GetReadData() + msg.msg.GetReadCount(), msg.msg.GetSize() - msg.msg.GetReadCount());
    return true;
}

#endif
