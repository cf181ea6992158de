// The console commands around a running server: "kick" (never the host),
// "heartbeat" to the master servers and the master table behind it, and the
// texts "connect" answers when it cannot connect.

#include <gtest/gtest.h>

#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/NetworkProtocol.h"
#include "framework/AsyncNetwork.h"
#include "tests/engine/network/ServerTestSupport.h"

namespace {

// Each test types console lines through Run and reads the answers back with Printed. The peer
// plays two parts: a remote client for "kick", and a master server for "heartbeat", once
// net_master1 holds its bound address.
class NetworkAdminCommandsTest : public AsyncServerTest {
protected:
    void SetUp() override {
        AsyncServerTest::SetUp();
        asyncNetwork->Init();
        // Dropped last, so a line printed during the set-up can't satisfy a test's Printed check.
        printer.lines.clear();
    }
    void TearDown() override {
        cvars->SetString("net_master1", "");
        server->Kill();
        AsyncServerTest::TearDown();
    }
    std::string PeerAddress() const { return Sys_NetAddressToString(peer.boundAddress); }
    // The names of the out-of-band messages that reached the peer.
    std::vector<std::string> PeerNames() {
        std::vector<std::string> names;
        for (const auto& packet : PeerReceive()) {
            names.push_back(packet->name);
        }
        return names;
    }
};

TEST_F(NetworkAdminCommandsTest, KickNeedsARunningServerAndANumberAndNeverTakesTheHost) {
    Run("kick 1");
    EXPECT_TRUE(Printed("server is not running"));

    // A server that isn't dedicated puts its own player in slot 0, so the peer that connects next
    // gets slot 1.
    cvars->SetString("net_serverDedicated", "0");
    server->Spawn();
    ASSERT_EQ(server->GetLocalClientNum(), 0);
    const int remote = ConnectPeer(21);
    ASSERT_EQ(remote, 1);
    printer.lines.clear();
    // One line lacks the number, the other has a word in its place. The lines are cleared after
    // each, or the first usage text would also pass for the second.
    for (const char* line : {"kick", "kick one"}) {
        Run(line);
        EXPECT_TRUE(Printed("usage: kick <client number>")) << line;
        printer.lines.clear();
    }
    Run("kick 0");
    EXPECT_TRUE(Printed("can't kick the host"));
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_INGAME) << "the host stays";
    // Neither number belongs to a client here: the host holds 0 and the peer 1.
    Run("kick 32");
    Run("kick 7");
    EXPECT_EQ(server->GetSlot(remote).clientState, SCS_CONNECTED) << "other numbers leave the client alone";

    Run("kick 1");
    // Any state ordered below SCS_CONNECTED counts as dropped, so the slot needn't be in one
    // particular state right after the command.
    EXPECT_LT(server->GetSlot(remote).clientState, SCS_CONNECTED) << "the remote client is dropped";
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_INGAME);
}

TEST_F(NetworkAdminCommandsTest, HeartbeatGoesToEveryResolvedMasterAtOnce) {
    Run("heartbeat");
    EXPECT_TRUE(Printed("server is not running"));

    cvars->SetString("net_serverDedicated", "1");
    server->Spawn();
    ASSERT_TRUE(server->IsActive());
    cvars->SetString("net_LANServer", "1");
    // The master is set before the LAN attempt, so a heartbeat sent in spite of net_LANServer
    // would reach the peer and make the list at the end too long.
    cvars->SetString("net_master1", PeerAddress().c_str());
    Run("heartbeat");
    EXPECT_TRUE(Printed("net_LANServer is enabled. Not sending heartbeats"));

    cvars->SetString("net_LANServer", "0");
    Run("heartbeat");
    EXPECT_TRUE(Printed("Sending heartbeat to " + PeerAddress()));
    // The LAN server's command sent nothing: only the second one arrives.
    EXPECT_EQ(PeerNames(), std::vector<std::string>{"heartbeat"});
}

TEST_F(NetworkAdminCommandsTest, MasterAddressesResolveWhenFirstUsedAndAgainAfterAChange) {
    netAdr address{};
    cvars->SetString("net_master1", "");
    EXPECT_FALSE(zkAsyncNetworkLocal::GetMasterAddress(1, address)) << "an empty entry";
    // Valid indices end at MAX_MASTER_SERVERS - 1, so this one is just past the table and -1 just
    // before it.
    EXPECT_FALSE(zkAsyncNetworkLocal::GetMasterAddress(MAX_MASTER_SERVERS, address));
    EXPECT_FALSE(zkAsyncNetworkLocal::GetMasterAddress(-1, address));

    cvars->SetString("net_master1", "127.0.0.1");
    ASSERT_TRUE(zkAsyncNetworkLocal::GetMasterAddress(1, address));
    EXPECT_EQ(address.port, PORT_MASTER) << "the master port by default";

    // Entry 1 has already resolved with PORT_MASTER; getting 1234 now shows that the earlier
    // result isn't reused once the text differs.
    cvars->SetString("net_master1", "127.0.0.1:1234");
    ASSERT_TRUE(zkAsyncNetworkLocal::GetMasterAddress(1, address));
    EXPECT_EQ(address.port, 1234) << "a change is picked up";

    printer.lines.clear();
    // The "invalid" top-level domain is reserved and never resolves. Both lookups must fail, yet
    // only the first may print, which the exact line count of 1 checks.
    cvars->SetString("net_master1", "no.such.host.invalid");
    EXPECT_FALSE(zkAsyncNetworkLocal::GetMasterAddress(1, address));
    EXPECT_FALSE(zkAsyncNetworkLocal::GetMasterAddress(1, address));
    EXPECT_EQ(std::count(printer.lines.begin(), printer.lines.end(),
                         "Failed to resolve master1: no.such.host.invalid"),
              1)
        << "said once per change";
}

TEST_F(NetworkAdminCommandsTest, ConnectSaysWhyItDoesNotConnect) {
    // The second line splits address and port with a space, which makes two arguments; the port
    // belongs after a colon, as in the well-formed command below.
    for (const char* line : {"connect", "connect 127.0.0.1 27666"}) {
        printer.lines.clear();
        Run(line);
        EXPECT_TRUE(Printed("USAGE: connect <serverName>")) << line;
    }
    cvars->SetString("net_serverDedicated", "1");
    server->Spawn();
    printer.lines.clear();
    Run("connect 127.0.0.1:27666");
    EXPECT_TRUE(Printed("already running a server"));
}

}  // namespace
