// The server's frame with a scripted client on a channel of its own: the
// client enters the game, gets snapshots carrying the game's bytes, and a
// disconnect leaves a zombie that is freed after the zombie time-out.

#include <gtest/gtest.h>

#include "engine/network/UsercmdDelta.h"
#include "tests/engine/network/ServerTestSupport.h"

namespace {

class NetworkServerFrameTest : public AsyncServerTest {
protected:
    void SetUp() override {
        AsyncServerTest::SetUp();
        cvars->SetString("net_serverDedicated", "1");
        server->Spawn();
        ASSERT_TRUE(server->IsActive());
        slot = ConnectPeer(kClientId);
        ASSERT_EQ(slot, 0);
        channel.Init(server->GetBoundAddress(), kClientId);
        host.step = 50;
    }

    // One unreliable client message with `count` user commands.
    void SendUsercmds(int frame, int count) {
        OwnedMsg msg;
        msg.msg.WriteBits(lastServerSequence, 32);
        msg.msg.WriteBits(server->GetGameInitId(), 32);
        msg.msg.WriteBits(lastSnapshot, 32);
        msg.msg.WriteBits(CUM_USERCMD, 8);
        msg.msg.WriteBits(16, -16);
        msg.msg.WriteBits(frame, 32);
        msg.msg.WriteBits(count, 8);
        const userCommand_t* base = nullptr;
        userCommand_t cmds[16] = {};
        for (int i = 0; i < count; ++i) {
            cmds[i].gameTime = (frame - count + 1 + i) * 16;
            cmds[i].forwardmove = 50;
            WriteUsercmdDelta(msg.msg, cmds[i], base);
            base = &cmds[i];
        }
        ASSERT_GT(channel.SendMessage(peer, host.now, msg.msg), 0);
        while (channel.UnsentFragmentsLeft()) {
            channel.SendNextFragment(peer, host.now);
        }
    }

    // Reads what the server sent: unreliable kinds and reliable kinds.
    void ReceiveFromServer() {
        for (const std::string& bytes : DrainPort(peer)) {
            OwnedMsg in(bytes);
            if (in.msg.ReadBits(-16) == -1) {
                continue;
            }
            int sequence = 0;
            if (!channel.Process(server->GetBoundAddress(), host.now, in.msg, sequence)) {
                continue;
            }
            lastServerSequence = sequence;
            OwnedMsg reliable;
            while (channel.GetReliableMessage(reliable.msg)) {
                reliableKinds.push_back(reliable.msg.ReadBits(8));
            }
            EXPECT_EQ(in.msg.ReadBits(32), server->GetGameInitId());
            const int kind = in.msg.ReadBits(8);
            unreliableKinds.push_back(kind);
            if (kind == SUM_SNAPSHOT) {
                lastSnapshot = in.msg.ReadBits(32);
                in.msg.ReadBits(32);
                in.msg.ReadBits(32);
                in.msg.ReadBits(-8);
                in.msg.ReadBits(-16);
                EXPECT_EQ(in.msg.ReadBits(8), 0x5a) << "the game's snapshot bytes";
                EXPECT_EQ(in.msg.ReadBits(8), MAX_ASYNC_CLIENTS) << "no other client to relay";
            }
        }
    }

    bool Received(const std::vector<int>& kinds, int kind) const {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }

    static constexpr int kClientId = 11;
    int slot = -1;
    zkMsgChannel channel;
    int lastServerSequence = 0;
    int lastSnapshot = 0;
    std::vector<int> reliableKinds;
    std::vector<int> unreliableKinds;
};

TEST_F(NetworkServerFrameTest, AClientEntersTheGameAndGetsSnapshots) {
    SendUsercmds(server->GetGameFrame(), 3);
    for (int i = 0; i < 6; ++i) {
        server->RunFrame();
        SendUsercmds(server->GetGameFrame() + 1, 3);
    }
    ReceiveFromServer();
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    EXPECT_TRUE(Received(reliableKinds, SRM_ENTER_GAME));
    EXPECT_TRUE(Received(reliableKinds, SRM_SYNCED_CVARS));
    EXPECT_TRUE(Received(unreliableKinds, SUM_SNAPSHOT));
    EXPECT_GT(stubGame.frames, 0);
    const std::vector<std::string> expected = {"connect 0", "enter 0"};
    EXPECT_EQ(std::vector<std::string>(stubGame.log.begin(), stubGame.log.begin() + 2), expected);
    EXPECT_EQ(server->GetUserCmd(server->GetSlot(slot).gameFrame, slot).forwardmove, 50);
}

TEST_F(NetworkServerFrameTest, CommandFramesFarFromTheServersAreIgnored) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    SendUsercmds(server->GetGameFrame() + 100000, 3);
    server->RunFrame();
    EXPECT_LT(server->GetSlot(slot).gameFrame, 1000);
}

TEST_F(NetworkServerFrameTest, ADisconnectLeavesAZombieThatIsFreedAfterFiveSeconds) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    OwnedMsg disconnect;
    disconnect.msg.WriteBits(CRM_DISCONNECT, 8);
    disconnect.msg.WriteString("disconnect");
    ASSERT_TRUE(channel.SendReliableMessage(disconnect.msg));
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    EXPECT_EQ(stubGame.log.back(), "leave 0");
    const int droppedAt = server->GetServerTime();
    while (server->GetSlot(slot).clientState == SCS_ZOMBIE && server->GetServerTime() - droppedAt < 10000) {
        server->RunFrame();
    }
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_FREE);
    EXPECT_GE(server->GetServerTime() - droppedAt, 5000);
    EXPECT_LT(server->GetServerTime() - droppedAt, 5400);
}

TEST_F(NetworkServerFrameTest, APeersUserInfoIsCappedBeforeItIsKept) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    zkDict info;
    info.Set("ui_name", std::string(2000, 'n').c_str());
    for (int i = 0; i < 100; ++i) {
        info.Set(("key" + std::to_string(i)).c_str(), "v");
    }
    OwnedMsg msg;
    msg.msg.WriteBits(CRM_CLIENT_INFO, 8);
    msg.msg.WriteDictDelta(info, nullptr);
    ASSERT_TRUE(channel.SendReliableMessage(msg.msg));
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    const zkDict& kept = host.userInfo[slot];
    EXPECT_EQ(kept.GetNumPairs(), MAX_PEER_USERINFO_KEYS);
    EXPECT_EQ(std::strlen(kept.GetString("ui_name")), static_cast<size_t>(MAX_PEER_USERINFO_VALUE));
}

TEST_F(NetworkServerFrameTest, ASequencedPacketFromAStrangerIsToldToDisconnect) {
    zkMsgChannel stranger;
    stranger.Init(server->GetBoundAddress(), 999);
    OwnedMsg msg(std::string("hello"));
    stranger.SendMessage(peer, host.now, msg.msg);
    server->RunFrame();
    bool told = false;
    for (auto& packet : PeerReceive()) {
        told = told || packet->name == "disconnect";
    }
    EXPECT_TRUE(told);
}

}  // namespace
