/*
 * Tests addresses, the interface table, UDP ports and the SOCKS password setting. The address and
 * interface tests feed in fixed values and compare fields, texts and printed output; one reads the
 * machine's real interfaces. The port tests send real datagrams between two ports on loopback,
 * while a fake clock decides when artificially delayed packets are due. The drop and latency
 * settings act on both sending and receiving, so the tests switch them between the two steps to
 * exercise one side at a time. Real sleeps only give datagrams time to reach the receiving socket.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sys/net/NetAdr.h"
#include "sys/net/Port.h"
#include "tests/sys/SysFixture.h"

namespace {

// --- addresses ---

class NetAddressTest : public SysTest {};

TEST_F(NetAddressTest, ParseTable) {
    struct Case {
        const char* text;
        bool resolve;
        bool ok;
        int type;
        uint8_t ip[4];
        uint16_t port;
    };
    // A port that is too large but still readable keeps its low 16 bits: 70000 - 65536 = 4464. A
    // number with far too many digits makes the whole address fail instead, and an empty port
    // after the colon reads as 0. Host names are accepted only when resolving is asked for.
    const Case cases[] = {
        {"192.168.0.10:27650", false, true, NA_IPV4, {192, 168, 0, 10}, 27650},
        {"10.0.0.1", false, true, NA_IPV4, {10, 0, 0, 1}, 0},
        {"127.0.0.1:28000", false, true, NA_LOCAL, {127, 0, 0, 1}, 28000},
        {"1.2.3.4:70000", false, true, NA_IPV4, {1, 2, 3, 4}, static_cast<uint16_t>(70000)},
        {"1.2.3.4:", false, true, NA_IPV4, {1, 2, 3, 4}, 0},
        {"1.2.3.4:99999999999999999999999", false, false, 0, {}, 0},
        {"300.1.1.1", false, false, 0, {}, 0},
        {"1.2.3.4x", false, false, 0, {}, 0},
        {"localhost:27650", false, false, 0, {}, 0},
        {"localhost:27650", true, true, NA_LOCAL, {127, 0, 0, 1}, 27650},
        {"no-such-host.invalid:27650", true, false, 0, {}, 0},
        {"", false, false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        netAdr address{};
        EXPECT_EQ(Sys_StringToNetAddress(c.text, address, c.resolve), c.ok) << c.text;
        // Parses again so that a row that was refused against expectation is reported once above
        // and not compared field by field.
        if (!c.ok || !Sys_StringToNetAddress(c.text, address, c.resolve)) {
            continue;
        }
        EXPECT_EQ(address.type, c.type) << c.text;
        EXPECT_EQ(std::memcmp(address.ip, c.ip, 4), 0) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST_F(NetAddressTest, TextForms) {
    netAdr local{NA_LOCAL, {127, 0, 0, 1}, 0};
    EXPECT_STREQ(Sys_NetAddressToString(local), "localhost");
    local.port = 27650;
    EXPECT_STREQ(Sys_NetAddressToString(local), "localhost:27650");
    const netAdr remote{NA_IPV4, {192, 168, 0, 10}, 80};
    EXPECT_STREQ(Sys_NetAddressToString(remote), "192.168.0.10:80");
    EXPECT_STREQ(Sys_NetAddressToString(netAdr{NA_BAD, {}, 0}), "bad");
    EXPECT_STREQ(Sys_NetAddressToString(netAdr{NA_BCAST, {}, 27650}), "broadcast:27650");
}

// The returned texts live in four buffers used in turn, so a text holds only until the fourth call
// after it. Here the call for i = 4 overwrites the text made for i = 0, which is why texts[0] ends
// up reading 10.0.0.4.
TEST_F(NetAddressTest, FourTextsCanBeUsedAtOnce) {
    const char* texts[5];
    for (int i = 0; i < 5; i++) {
        texts[i] = Sys_NetAddressToString(netAdr{NA_IPV4, {10, 0, 0, static_cast<uint8_t>(i)}, 1});
    }
    EXPECT_STREQ(texts[1], "10.0.0.1:1");
    EXPECT_STREQ(texts[2], "10.0.0.2:1");
    EXPECT_STREQ(texts[3], "10.0.0.3:1");
    EXPECT_EQ(texts[4], texts[0]) << "the fifth text reuses the first buffer";
    EXPECT_STREQ(texts[0], "10.0.0.4:1");
}

TEST_F(NetAddressTest, CompareIgnoresPorts) {
    const netAdr a{NA_IPV4, {1, 2, 3, 4}, 1};
    const netAdr b{NA_IPV4, {1, 2, 3, 4}, 2};
    const netAdr c{NA_IPV4, {1, 2, 3, 5}, 1};
    EXPECT_TRUE(Sys_CompareNetAdrBase(a, b));
    EXPECT_FALSE(Sys_CompareNetAdrBase(a, c));
    // Two loopback addresses are equal whatever their bytes say, while equal bytes under different
    // types, as in the next check, are not.
    EXPECT_TRUE(Sys_CompareNetAdrBase(netAdr{NA_LOCAL, {127, 0, 0, 1}, 1}, netAdr{NA_LOCAL, {}, 9}));
    EXPECT_FALSE(Sys_CompareNetAdrBase(a, netAdr{NA_LOCAL, {1, 2, 3, 4}, 1}));
    // Shows that the comparisons so far printed nothing, so the message checked below can come
    // only from the bad type.
    EXPECT_EQ(TestHost().common.Output(), "");
    EXPECT_FALSE(Sys_CompareNetAdrBase(netAdr{NA_BAD, {}, 0}, netAdr{NA_BAD, {}, 0}));
    EXPECT_EQ(TestHost().common.Output(), "Sys_CompareNetAdrBase: bad address type\n");
}

TEST_F(NetAddressTest, ErrorNames) {
    EXPECT_STREQ(Net_ErrorText(EWOULDBLOCK), "WSAEWOULDBLOCK");
    EXPECT_STREQ(Net_ErrorText(ECONNREFUSED), "WSAECONNREFUSED");
    EXPECT_STREQ(Net_ErrorText(EADDRINUSE), "WSAEADDRINUSE");
    EXPECT_STREQ(Net_ErrorText(EMSGSIZE), "WSAEMSGSIZE");
    EXPECT_STREQ(Net_ErrorText(EHOSTDOWN), "WSAEHOSTDOWN");
    // Zero and codes without a socket meaning, such as ENOENT, share one text.
    EXPECT_STREQ(Net_ErrorText(0), "NO ERROR");
    EXPECT_STREQ(Net_ErrorText(ENOENT), "NO ERROR");
    errno = ENOTSOCK;
    EXPECT_STREQ(Net_LastErrorText(), "WSAENOTSOCK");
}

// --- interfaces ---

TEST_F(NetAddressTest, ListedLoopbackIsNotAddedAgain) {
    const netAdapterAddress adapters[] = {
        {"eth0", "eth0", "192.168.1.5", "255.255.255.0"},
        {"lo", "lo", "127.0.0.1", "255.0.0.0"},
    };
    // With loopback already in the list the count stays at 2, and no line about adding it is
    // printed.
    Net_RecordInterfaces(adapters, 2);
    EXPECT_EQ(Net_InterfaceCount(), 2);
    EXPECT_EQ(TestHost().common.Output(),
              "Found interface: eth0 eth0 - 192.168.1.5/255.255.255.0\n"
              "Found interface: lo lo - 127.0.0.1/255.0.0.0\n");
    EXPECT_TRUE(Sys_IsLocalNetworkAddress(netAdr{NA_IPV4, {192, 168, 1, 77}, 0}));
    EXPECT_FALSE(Sys_IsLocalNetworkAddress(netAdr{NA_IPV4, {192, 168, 2, 77}, 0}));
    EXPECT_TRUE(Sys_IsLocalNetworkAddress(netAdr{NA_LOCAL, {}, 0}));
    EXPECT_FALSE(Sys_IsLocalNetworkAddress(netAdr{NA_BCAST, {}, 0}));
}

TEST_F(NetAddressTest, MissingLoopbackIsAddedLastAndZeroMasksAreSkipped) {
    const netAdapterAddress adapters[] = {
        {"eth0", "eth0", "10.1.2.3", "255.0.0.0"},
        {"eth1", "eth1", "172.16.0.1", "0.0.0.0"},
    };
    Net_RecordInterfaces(adapters, 2);
    // Two entries again, but not the two passed in: eth1 is left out for its zero mask and
    // loopback takes index 1. The later checks read that index, hence the ASSERT.
    ASSERT_EQ(Net_InterfaceCount(), 2);
    uint32_t address = 0;
    uint32_t mask = 0;
    Net_InterfaceAt(1, &address, &mask);
    EXPECT_EQ(address, 0x7F000001u);
    EXPECT_EQ(mask, 0xFF000000u);
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("172.16.0.1 NULL netmask - skipped\n"), std::string::npos);
    EXPECT_NE(output.find("Sys_InitNetworking: adding loopback interface\n"), std::string::npos);
    // A zero mask would match every address, so the skipped interface must not make even its own
    // address local.
    EXPECT_FALSE(Sys_IsLocalNetworkAddress(netAdr{NA_IPV4, {172, 16, 0, 1}, 0}));
    EXPECT_TRUE(Sys_IsLocalNetworkAddress(netAdr{NA_IPV4, {10, 200, 0, 1}, 0}));
}

TEST_F(NetAddressTest, TheTableStopsAtItsLimit) {
    std::vector<std::string> texts;
    std::vector<netAdapterAddress> adapters;
    for (int i = 0; i < MAX_INTERFACES + 8; i++) {
        texts.push_back("10.0." + std::to_string(i) + ".1");
    }
    // A separate loop, because the adapters keep pointers into the strings: growing the vector of
    // texts could move short strings and leave earlier pointers dangling.
    for (const std::string& text : texts) {
        adapters.push_back({"eth0", "eth0", text.c_str(), "255.255.255.0"});
    }
    Net_RecordInterfaces(adapters.data(), static_cast<int>(adapters.size()));
    EXPECT_EQ(Net_InterfaceCount(), MAX_INTERFACES);
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("Sys_InitNetworking: MAX_INTERFACES(32) hit.\n"), std::string::npos);
    // A full table has no room for the loopback entry, so it is not added even though the list
    // lacks it.
    EXPECT_EQ(output.find("adding loopback"), std::string::npos);
}

TEST_F(NetAddressTest, TheMachinesInterfacesIncludeLoopback) {
    Sys_InitNetworking();
    bool loopback = false;
    for (int i = 0; i < Net_InterfaceCount(); i++) {
        uint32_t address = 0;
        uint32_t mask = 0;
        Net_InterfaceAt(i, &address, &mask);
        loopback = loopback || address == 0x7F000001u;
    }
    EXPECT_TRUE(loopback);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the line.
    EXPECT_EQ(TestHost().common.Output().rfind("Winsock Initialized\n", 0), 0u);
}

// --- ports on the loopback interface ---

int fakeNow = 0;
// Stands in for the port's clock; time moves only when a test assigns fakeNow, which makes the due
// times of delayed packets exact.
int FakeClock() {
    return fakeNow;
}

// Gives each test two open ports on loopback and a clock that starts at 1000.
class PortTest : public SysTest {
protected:
    void SetUp() override {
        SysTest::SetUp();
        // Only ever the loopback interface.
        cvars->SetString("net_ip", "127.0.0.1");
        // The clock is a global pointer shared by every port, so the old one is kept here and put
        // back in TearDown; otherwise later tests would run on frozen time.
        savedClock = netClock;
        netClock = FakeClock;
        fakeNow = 1000;
        ASSERT_TRUE(sender.InitForPort(-1));
        ASSERT_TRUE(receiver.InitForPort(-1));
    }
    void TearDown() override {
        sender.Close();
        receiver.Close();
        netClock = savedClock;
        SysTest::TearDown();
    }

    void Send(const std::string& text) { sender.SendPacket(receiver.boundAddress, text.data(), static_cast<int>(text.size())); }

    // One packet (waiting up to the time-out for the socket), or "(none)".
    std::string Receive(int timeoutMs = 500, int maxSize = 16384) {
        std::vector<char> buffer(static_cast<size_t>(maxSize));
        netAdr from{};
        int size = 0;
        // The time-out runs in real time, not on the fake clock. A time-out of 0 makes a single
        // attempt, which the latency tests rely on.
        if (!receiver.GetPacketBlocking(from, buffer.data(), size, maxSize, timeoutMs)) {
            return "(none)";
        }
        lastFrom = from;
        return std::string(buffer.data(), static_cast<size_t>(size));
    }

    zkPort sender;
    zkPort receiver;
    // Sender of the last packet that Receive returned; a failed read leaves it unchanged.
    netAdr lastFrom{};
    netClock_t savedClock = nullptr;
};

TEST_F(PortTest, LoopbackSendAndReceive) {
    EXPECT_EQ(sender.boundAddress.type, NA_LOCAL);
    EXPECT_NE(sender.boundAddress.port, 0);
    Send("hello");
    EXPECT_EQ(Receive(), "hello");
    EXPECT_EQ(lastFrom.type, NA_LOCAL);
    EXPECT_EQ(lastFrom.port, sender.boundAddress.port);
    EXPECT_EQ(std::string(Sys_NetAddressToString(lastFrom)), "localhost:" + std::to_string(sender.boundAddress.port));
    EXPECT_EQ(sender.sentPackets, 1);
    EXPECT_EQ(sender.sentBytes, 5);
    EXPECT_EQ(receiver.receivedPackets, 1);
    EXPECT_EQ(receiver.receivedBytes, 5);
}

TEST_F(PortTest, BlockingReadTimesOut) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Receive(60), "(none)");
    const auto waited = std::chrono::steady_clock::now() - start;
    // Slightly less than the 60 ms asked for, to allow for timer rounding; the upper bound is wide
    // so that a busy machine does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(55));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

// A read that returns as many bytes as the buffer holds counts as oversize, so the largest packet
// that gets through is one byte smaller: 16383 for 16384. The dropped one does not count as
// received.
TEST_F(PortTest, ADatagramThatFillsTheBufferIsDroppedAsOversize) {
    Send(std::string(16384, 'x'));
    EXPECT_EQ(Receive(500, 16384), "(none)");
    Send(std::string(16383, 'y'));
    EXPECT_EQ(Receive(500, 16384), std::string(16383, 'y'));
    EXPECT_EQ(receiver.receivedPackets, 1);
}

TEST_F(PortTest, BadAddressesAreRefusedAndNotCounted) {
    sender.SendPacket(netAdr{NA_BAD, {}, 0}, "x", 1);
    EXPECT_EQ(TestHost().common.warnings, std::vector<std::string>{"zkPort::SendPacket: bad address type NA_BAD - ignored"});
    EXPECT_EQ(sender.sentPackets, 0);
    EXPECT_EQ(sender.sentBytes, 0);
}

TEST_F(PortTest, AClosedPortHasNoSocketAndNoAddress) {
    sender.Close();
    EXPECT_EQ(sender.socketHandle, 0);
    EXPECT_EQ(sender.boundAddress.type, NA_BAD);
    EXPECT_EQ(sender.boundAddress.port, 0);
}

// The loss rule with the same seed, computed independently: a packet is
// dropped when the 15-bit draw is below percent * 32767 / 100.
std::vector<bool> ExpectedDrops(unsigned seed, int percent, int count) {
    std::srand(seed);
    std::vector<bool> drops;
    for (int i = 0; i < count; i++) {
        // For 50 percent the threshold is 50 * 32767 / 100 = 16383 in whole numbers, so draws from
        // 0 to 16382 drop the packet.
        drops.push_back((std::rand() % 32768) < percent * 32767 / 100);
    }
    return drops;
}

TEST_F(PortTest, ForcedDropOnSendFollowsTheRandomNumbers) {
    constexpr int COUNT = 40;
    constexpr unsigned SEED = 1234;
    const std::vector<bool> drops = ExpectedDrops(SEED, 50, COUNT);
    cvars->SetInteger("net_forceDrop", 50);
    // ExpectedDrops has used up the sequence, so it is seeded again just before sending. The
    // comparison holds only if each send takes exactly one draw and nothing else calls rand in
    // between.
    std::srand(SEED);
    for (int i = 0; i < COUNT; i++) {
        Send("packet " + std::to_string(i));
    }
    // Must be off before reading, since the receiver applies the same setting to what it reads.
    cvars->SetInteger("net_forceDrop", 0);
    EXPECT_EQ(sender.sentPackets, COUNT) << "simulated drops still count as sent";
    for (int i = 0; i < COUNT; i++) {
        if (!drops[i]) {
            EXPECT_EQ(Receive(), "packet " + std::to_string(i));
        }
    }
    // Nothing may be left over: a packet that should have been dropped would turn up here.
    EXPECT_EQ(Receive(50), "(none)");
}

TEST_F(PortTest, ForcedDropOfAHundredLosesEverythingInBothDirections) {
    cvars->SetInteger("net_forceDrop", 100);
    // A fixed seed repeats the same draws in every run. At 100 percent the threshold of the rule
    // above is 32767, so a draw of exactly 32767 would not be below it.
    std::srand(99);
    for (int i = 0; i < 10; i++) {
        Send("lost");
    }
    cvars->SetInteger("net_forceDrop", 0);
    EXPECT_EQ(Receive(50), "(none)");

    for (int i = 0; i < 10; i++) {
        Send("arrives, then dropped");
    }
    cvars->SetInteger("net_forceDrop", 100);
    std::srand(7);
    // Lets the datagrams reach the receiver's socket, so that the read below finds and drops them
    // rather than finding nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Receive(50), "(none)");
    // Packets dropped on receipt are not counted, unlike those dropped on sending, which do count
    // as sent.
    EXPECT_EQ(receiver.receivedPackets, 0);
}

// A percentage far beyond a hundred still drops everything; its threshold
// must not wrap around to a negative number that drops nothing.
TEST_F(PortTest, ForcedDropBeyondAHundredLosesEverything) {
    for (const int percent : {1000000, INT_MAX}) {
        // Multiplied by 32767, even 1000000 gives 32767000000, far above the int limit of
        // 2147483647.
        cvars->SetInteger("net_forceDrop", percent);
        std::srand(99);
        for (int i = 0; i < 10; i++) {
            Send("lost");
        }
        cvars->SetInteger("net_forceDrop", 0);
        EXPECT_EQ(Receive(50), "(none)") << percent;
        EXPECT_EQ(sender.sentPackets, 10) << percent;
        // Both percentages use the same sender, so its count starts again for the next round.
        sender.sentPackets = 0;
    }
}

TEST_F(PortTest, ForcedLatencyHoldsReceivedPacketsUntilDue) {
    Send("late");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cvars->SetInteger("net_forceLatency", 100);
    EXPECT_EQ(Receive(0), "(none)") << "read and queued at t = 1000";
    // The packet counts when it is read from the socket and queued, not when it is handed over.
    EXPECT_EQ(receiver.receivedPackets, 1);
    // Queued at 1000 with a latency of 100, the packet is due at 1100: one millisecond earlier it
    // is still held.
    fakeNow = 1099;
    EXPECT_EQ(Receive(0), "(none)");
    fakeNow = 1100;
    EXPECT_EQ(Receive(0), "late");
    EXPECT_EQ(Receive(0), "(none)");
}

TEST_F(PortTest, ForcedLatencyHoldsSentPacketsAndKeepsTheirOrder) {
    cvars->SetInteger("net_forceLatency", 100);
    Send("first");
    fakeNow = 1050;
    Send("second");
    // Switched off around each read so that the receiver does not delay the packets a second time.
    cvars->SetInteger("net_forceLatency", 0);
    EXPECT_EQ(Receive(50), "(none)") << "nothing is due yet";
    cvars->SetInteger("net_forceLatency", 100);
    fakeNow = 1100;
    // Sending is also what releases packets that are due. At 1100 "first" (1000 + 100) goes out,
    // "second" (1050 + 100) does not, and "third" joins the queue behind it.
    Send("third");
    cvars->SetInteger("net_forceLatency", 0);
    EXPECT_EQ(Receive(), "first");
    EXPECT_EQ(Receive(50), "(none)");
    // With the latency off, the queue still drains before new packets overtake it.
    fakeNow = 1200;
    Send("fourth");
    EXPECT_EQ(Receive(), "second");
    EXPECT_EQ(Receive(), "third");
    EXPECT_EQ(Receive(), "fourth");
}

TEST_F(PortTest, AFreshPacketIsNotLostWhenADelayedOneIsDelivered) {
    Send("delayed");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cvars->SetInteger("net_forceLatency", 100);
    EXPECT_EQ(Receive(0), "(none)");
    cvars->SetInteger("net_forceLatency", 0);
    Send("fresh");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The clock still stands at 1000, yet the queued packet comes out because the latency is now
    // 0. It must come before "fresh", which has to remain readable by the next call.
    EXPECT_EQ(Receive(0), "delayed");
    EXPECT_EQ(Receive(0), "fresh");
    EXPECT_EQ(receiver.receivedPackets, 2);
}

// A packet longer than MAX_DELAYED_PACKET_SIZE cannot be stored for later, so it skips the queue
// on both sides. One of exactly that size still fits and is delayed like any other.
TEST_F(PortTest, PacketsLargerThanADelaySlotBypassTheDelayIntact) {
    const std::string large(1500, 'L');
    cvars->SetInteger("net_forceLatency", 100);
    Send(large);
    cvars->SetInteger("net_forceLatency", 0);
    EXPECT_EQ(Receive(), large) << "sent at once, not cut to the slot";
    Send(large);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cvars->SetInteger("net_forceLatency", 100);
    EXPECT_EQ(Receive(0), large) << "delivered at once, not cut to the slot";
    const std::string fits(MAX_DELAYED_PACKET_SIZE, 'F');
    // Off while sending, so that only the receiving side delays this packet.
    cvars->SetInteger("net_forceLatency", 0);
    Send(fits);
    cvars->SetInteger("net_forceLatency", 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Receive(0), "(none)");
    fakeNow = 1100;
    EXPECT_EQ(Receive(0), fits);
}

TEST_F(PortTest, ClosingDiscardsQueuedPackets) {
    cvars->SetInteger("net_forceLatency", 100);
    for (int i = 0; i < 70; i++) {
        Send("queued");
    }
    // The queued packets were never put on the wire, so closing loses them for good and the
    // receiver finds nothing.
    sender.Close();
    EXPECT_EQ(sender.socketHandle, 0);
    cvars->SetInteger("net_forceLatency", 0);
    EXPECT_EQ(Receive(50), "(none)");
}

}  // namespace

namespace {

class SocksSecretTest : public SysTest {};

TEST_F(SocksSecretTest, ThePasswordIsNeitherArchivedNorListedInTheClear) {
    EXPECT_EQ(net_socksPassword.GetFlags() & CVAR_ARCHIVE, 0);
    // The contrast with the user name shows that leaving the password out of the archive is
    // particular to it.
    EXPECT_NE(net_socksUsername.GetFlags() & CVAR_ARCHIVE, 0);
    cvars->SetString("net_socksPassword", "hunter2-secret");
    commands->BufferCommandText(CMD_EXEC_APPEND, "listCvars net_socks*\n");
    commands->ExecuteBufferedCommands();
    const std::string listing = TestHost().common.Output();
    // Finding the name proves that the listing ran and reached this variable; without it, the
    // missing value below would prove nothing.
    EXPECT_NE(listing.find("net_socksPassword"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("hunter2-secret"), std::string::npos) << listing;
    // Only the listing hides the value: code that reads the variable still gets it.
    EXPECT_STREQ(net_socksPassword.GetString(), "hunter2-secret");
}

}  // namespace
