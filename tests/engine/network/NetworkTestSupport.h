#ifndef TESTS_ENGINE_NETWORK_NETWORKTESTSUPPORT_H
#define TESTS_ENGINE_NETWORK_NETWORKTESTSUPPORT_H

// Two UDP ports on 127.0.0.1 with the framework's fresh command and cvar
// systems, and helpers that move datagrams between them.

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "sys/net/Port.h"
#include "tests/framework/FrameworkFixture.h"

// Every datagram waiting on the port (the first wait is generous, later
// ones short: the sender has already sent them all).
inline std::vector<std::string> DrainPort(zkPort& port, netAdr* from = nullptr) {
    std::vector<std::string> packets;
    std::vector<char> buffer(16384);
    int size = 0;
    netAdr sender{};
    int wait = 2000;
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

#endif
