// The server's frame with a scripted client on a channel of its own: the
// client enters the game, gets snapshots carrying the game's bytes, and a
// disconnect leaves a zombie that is freed after the zombie time-out; Kill,
// the loading-screen pacifier, a map change with a zombie or pure-waiting
// slot, a client on an old game-init, the clock's edges and the restart before
// the server clock overflows.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "engine/network/UsercmdDelta.h"
#include "framework/AsyncNetwork.h"
#include "framework/common/CommonCVars.h"
#include "framework/input/UsercmdBits.h"
#include "engine/network/NetworkCVars.h"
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

    // One unreliable client message with `count` user commands, each moving
    // forward at `forward`; every command carries `gameTime` when one is given.
    void SendUsercmds(int frame, int count, std::optional<int> gameTime = std::nullopt, int forward = 50) {
        SendUsercmdsOn(channel, frame, count, gameTime, forward);
    }

    // The same message on another client's channel, with its prediction time.
    void SendUsercmdsOn(zkMsgChannel& on, int frame, int count, std::optional<int> gameTime = std::nullopt,
                        int forward = 50, int prediction = 16) {
        OwnedMsg msg;
        msg.msg.WriteBits(lastServerSequence, 32);
        msg.msg.WriteBits(server->GetGameInitId(), 32);
        msg.msg.WriteBits(lastSnapshot, 32);
        msg.msg.WriteBits(CUM_USERCMD, 8);
        msg.msg.WriteBits(prediction, -16);
        msg.msg.WriteBits(frame, 32);
        msg.msg.WriteBits(count, 8);
        const userCommand_t* base = nullptr;
        userCommand_t cmds[16] = {};
        for (int i = 0; i < count; ++i) {
            cmds[i].gameTime = gameTime.has_value() ? *gameTime : (frame - count + 1 + i) * 16;
            cmds[i].forwardmove = static_cast<int8_t>(forward);
            WriteUsercmdDelta(msg.msg, cmds[i], base);
            base = &cmds[i];
        }
        ASSERT_GT(on.SendMessage(peer, host.now, msg.msg), 0);
        while (on.UnsentFragmentsLeft()) {
            on.SendNextFragment(peer, host.now);
        }
    }

    // The client's user commands over the six server frames it takes to enter the game.
    void PlayIntoTheGame() {
        SendUsercmds(server->GetGameFrame(), 3);
        for (int i = 0; i < 6; ++i) {
            server->RunFrame();
            SendUsercmds(server->GetGameFrame() + 1, 3);
        }
    }

    // An unreliable client message that carries only its header: the last
    // server sequence the client saw and the game-init id it plays under.
    void SendHeaderOnly(int lastReceived, int gameInitId) {
        OwnedMsg msg;
        msg.msg.WriteBits(lastReceived, 32);
        msg.msg.WriteBits(gameInitId, 32);
        ASSERT_GT(channel.SendMessage(peer, host.now, msg.msg), 0);
    }

    // Reads what the server sent: unreliable kinds and reliable kinds. A
    // short first wait suits frames in which the server may send nothing.
    void ReceiveFromServer(int firstWaitMs = 2000) {
        for (const std::string& bytes : DrainPort(peer, nullptr, firstWaitMs)) {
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
                duplicatedCounts.push_back(in.msg.ReadBits(8));
                in.msg.ReadBits(-16);
                EXPECT_EQ(in.msg.ReadBits(8), 0x5a) << "the game's snapshot bytes";
                for (int left = stubGame.snapshotFilledBits; left > 0; left -= 32) {
                    in.msg.ReadBits(left < 32 ? left : 32);
                }
                EXPECT_EQ(in.msg.ReadBits(8), MAX_ASYNC_CLIENTS) << "no other client to relay";
            }
        }
    }

    // Reads what has reached the peer for the channel's bookkeeping only:
    // acknowledgements taken, reliable messages emptied out.
    void TakeServerPackets() {
        std::vector<char> buffer(16384);
        netAdr from{};
        int size = 0;
        while (peer.GetPacketBlocking(from, buffer.data(), size, static_cast<int>(buffer.size()), 0)) {
            OwnedMsg in(std::string(buffer.data(), static_cast<size_t>(size)));
            int sequence = 0;
            if (in.msg.ReadBits(-16) != -1 && channel.Process(server->GetBoundAddress(), host.now, in.msg, sequence)) {
                lastServerSequence = sequence;
                OwnedMsg reliable;
                while (channel.GetReliableMessage(reliable.msg)) {
                }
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
    std::vector<int> duplicatedCounts;
};

TEST_F(NetworkServerFrameTest, AClientEntersTheGameAndGetsSnapshots) {
    PlayIntoTheGame();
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

// A game message goes to the one in-game client it names, or to every one
// for -1; a number that names no slot sends it to nobody.
TEST_F(NetworkServerFrameTest, AGameMessageReachesTheNamedClientOrEveryoneForMinusOneOnly) {
    PlayIntoTheGame();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    const OwnedMsg game(std::string("game"));
    const struct {
        int clientNum;
        int queued;
    } cases[] = {{slot, 1}, {-1, 1}, {MAX_ASYNC_CLIENTS, 0}, {-2, 0}, {slot + 1, 0}, {1000, 0}};
    for (const auto& c : cases) {
        const int before = server->GetSlot(slot).channel.GetUnacknowledgedCount();
        server->SendReliableGameMessage(c.clientNum, game.msg);
        EXPECT_EQ(server->GetSlot(slot).channel.GetUnacknowledgedCount(), before + c.queued)
            << "sent to client number " << c.clientNum;
    }
}

TEST_F(NetworkServerFrameTest, TheDuplicatedCountTravelsAsAnUnsignedByte) {
    PlayIntoTheGame();
    ReceiveFromServer();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    // The client falls silent and snapshots are held back for 50 server
    // frames (about 150 game frames): the server repeats its last command
    // for every one of them.
    cvars->SetString("net_serverSnapshotDelay", "100000");
    const int silentFrom = server->GetGameFrame();
    for (int i = 0; i < 50; ++i) {
        server->RunFrame();
        TakeServerPackets();
    }
    cvars->SetString("net_serverSnapshotDelay", "0");
    duplicatedCounts.clear();
    for (int i = 0; i < 5 && duplicatedCounts.empty(); ++i) {
        server->RunFrame();
        ReceiveFromServer();
    }
    ASSERT_EQ(duplicatedCounts.size(), 1U);
    EXPECT_GT(duplicatedCounts[0], 127) << "more repeats than a signed byte holds";
    EXPECT_LE(duplicatedCounts[0], server->GetGameFrame() - silentFrom);
}

TEST_F(NetworkServerFrameTest, CommandFramesFarFromTheServersAreIgnored) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    const int sane = server->GetSlot(slot).gameFrame;
    // Far ahead, and the ends of the 32-bit range, where the first frame of the commands lies past them.
    for (const int64_t last : {int64_t{server->GetGameFrame()} + 100000, int64_t{INT32_MIN}, int64_t{INT32_MAX}}) {
        SendUsercmds(static_cast<int>(last), 3, 0);
        server->RunFrame();
        EXPECT_LT(server->GetSlot(slot).gameFrame, 1000) << last;
        EXPECT_GE(server->GetSlot(slot).gameFrame, sane) << last;
    }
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

// A client that left and came back while an artificial player took its old
// slot gets a new slot, and its old slot's zombie is freed at once: left, it
// would take the client's packets and go on sending on the sequence numbers
// of the old connection, which the new one would then hold its server to. The
// client enters the game in its new slot and gets its snapshots there.
TEST_F(NetworkServerFrameTest, AClientBackInANewSlotBesideItsOldZombieEntersTheGameAtOnce) {
    for (int i = 0; i < 20; ++i) {
        SendUsercmds(server->GetGameFrame() + 1, 1);
        server->RunFrame();
        TakeServerPackets();
    }
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    server->DropClient(slot, "#str_07138");
    stubGame.players[slot].Set("ui_name", "bot");
    const int dropped = server->GetServerTime();
    while (server->GetServerTime() - dropped <= zkAsyncServer::RECONNECT_DELAY_MS) {
        server->RunFrame();
    }
    TakeServerPackets();
    const int back = ConnectPeer(kClientId);
    ASSERT_EQ(back, 1);
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_FREE) << "the old slot's zombie";

    channel.Init(server->GetBoundAddress(), kClientId);
    lastServerSequence = lastSnapshot = 0;
    unreliableKinds.clear();
    for (int i = 0; i < 6; ++i) {
        SendUsercmds(server->GetGameFrame() + 1, 1);
        server->RunFrame();
        ReceiveFromServer();
    }
    EXPECT_EQ(server->GetSlot(back).clientState, SCS_INGAME);
    EXPECT_TRUE(Received(unreliableKinds, SUM_SNAPSHOT)) << "on the new connection";
}

// A player whose client stops sending is dropped once the time-out has
// passed since its last packet, and the reason goes to its client.
TEST_F(NetworkServerFrameTest, AClientSilentForTheTimeOutIsDroppedAndToldWhy) {
    PlayIntoTheGame();
    server->RunFrame();
    ReceiveFromServer();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    // A time-out of two seconds keeps the silence short.
    struct Restore {
        int timeout = net_serverClientTimeout.GetInteger();
        ~Restore() { net_serverClientTimeout.SetInteger(timeout); }
    } restore;
    net_serverClientTimeout.SetInteger(2);
    reliableKinds.clear();
    const int lastHeard = server->GetSlot(slot).lastPacketTime;
    const int timeoutMs = net_serverClientTimeout.GetInteger() * 1000;
    int silence = 0;
    while (server->GetSlot(slot).clientState == SCS_INGAME && silence <= timeoutMs + 1000) {
        EXPECT_FALSE(Received(reliableKinds, SRM_DISCONNECT)) << "still in the game after " << silence << " ms";
        server->RunFrame();
        ReceiveFromServer();
        silence = server->GetServerTime() - lastHeard;
    }
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    EXPECT_GT(silence, timeoutMs);
    EXPECT_LE(silence, timeoutMs + 2 * host.step) << "dropped in the first frame past the time-out";
    EXPECT_EQ(stubGame.log.back(), "leave 0");
    EXPECT_TRUE(Printed("client 0 #str_07137"));
    for (int i = 0; i < 4 && !Received(reliableKinds, SRM_DISCONNECT); ++i) {
        server->RunFrame();
        ReceiveFromServer();
    }
    EXPECT_TRUE(Received(reliableKinds, SRM_DISCONNECT));
}

// A client that acknowledges nothing fills its reliable queue: the message
// that does not fit empties the queue and drops the client, and the reason
// is then the one message queued for it.
TEST_F(NetworkServerFrameTest, AReliableMessageThatDoesNotFitEmptiesTheQueueAndDropsTheClient) {
    PlayIntoTheGame();
    server->RunFrame();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    const OwnedMsg game(std::string(1000, 'g'));
    int sent = 0;
    while (server->GetSlot(slot).clientState == SCS_INGAME && sent < 64) {
        server->SendReliableGameMessage(slot, game.msg);
        sent++;
    }
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    EXPECT_GT(sent, 10) << "the queue takes messages until it is full";
    EXPECT_EQ(server->GetSlot(slot).channel.GetUnacknowledgedCount(), 1) << "only the disconnect is left";
    EXPECT_EQ(stubGame.log.back(), "leave 0");
    EXPECT_TRUE(Printed("client 0 #str_07136"));
}

// Reliable messages that fit a message uncoded but not coded (coding grows
// them by two fifths) would leave nothing to go to the client again: the one
// that would no longer code into a message is refused when it is offered, so
// the client is dropped at once, not left in the game and deaf. Its slot is
// freed after the zombie time, and its next packet is then told to disconnect.
TEST_F(NetworkServerFrameTest, AReliableBacklogThatCannotBeCodedIntoOneMessageDropsTheClient) {
    PlayIntoTheGame();
    ReceiveFromServer();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    const OwnedMsg game(GrowingWhereverTheyLie(1000));
    int sent = 0;
    // Fourteen such messages fit one message uncoded, beside the little the
    // client has not acknowledged yet.
    while (server->GetSlot(slot).clientState == SCS_INGAME && sent < 14) {
        server->SendReliableGameMessage(slot, game.msg);
        sent++;
    }
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    EXPECT_TRUE(Printed("client 0 #str_07136"));
    EXPECT_EQ(stubGame.log.back(), "leave 0");
    EXPECT_EQ(server->GetSlot(slot).channel.GetUnacknowledgedCount(), 1) << "only the disconnect is left";
    const int zombieFrames = 2 * net_serverZombieTimeout.GetInteger() * 1000 / host.step;
    for (int i = 0; i < zombieFrames && server->GetSlot(slot).clientState == SCS_ZOMBIE; ++i) {
        SendUsercmds(server->GetGameFrame(), 1);
        server->RunFrame();
        TakeServerPackets();
    }
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_FREE);
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    bool told = false;
    for (auto& packet : PeerReceive()) {
        told = told || packet->name == "disconnect";
    }
    EXPECT_TRUE(told);
}

// Reliable messages queued in one frame can leave no room beside a large
// snapshot in one message. The snapshot then waits, an empty message carries
// them, and once the client has acknowledged them the snapshots go again;
// without it nothing would ever leave for this client.
TEST_F(NetworkServerFrameTest, AReliableBacklogThatCrowdsOutTheSnapshotStillLeavesAndSnapshotsResume) {
    PlayIntoTheGame();
    ReceiveFromServer();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    constexpr int kSnapshotBytes = 8000;
    constexpr int kQueued = 9;
    stubGame.snapshotRoomLeftBits = (MAX_MESSAGE_SIZE - kSnapshotBytes) * 8;
    const OwnedMsg game(std::string(1000, 'g'));
    const int before = server->GetSlot(slot).channel.GetUnacknowledgedCount();
    for (int i = 0; i < kQueued; ++i) {
        server->SendReliableGameMessage(slot, game.msg);
    }
    ASSERT_EQ(server->GetSlot(slot).channel.GetUnacknowledgedCount(), before + kQueued);
    reliableKinds.clear();
    unreliableKinds.clear();
    for (int i = 0; i < 60 && !Received(unreliableKinds, SUM_SNAPSHOT); ++i) {
        server->RunFrame();
        SendUsercmds(server->GetGameFrame() + 1, 3);
        ReceiveFromServer(50);
    }
    EXPECT_EQ(std::count(reliableKinds.begin(), reliableKinds.end(), SRM_GAME), kQueued);
    EXPECT_TRUE(Received(unreliableKinds, SUM_EMPTY)) << "the backlog's carrier";
    EXPECT_TRUE(Received(unreliableKinds, SUM_SNAPSHOT));
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
}

// Connects from other ports of the client's host that never send a packet
// after their connect response: the host gets only a few such slots, and
// they are freed long before the full time-out, while the client plays on.
TEST_F(NetworkServerFrameTest, AHostsUnansweredConnectsAreCappedAndTheirSlotsFreedSoon) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    constexpr int flooders = zkAsyncServer::MAX_UNANSWERED_SLOTS_PER_HOST + 1;
    zkPort flood[flooders];
    std::vector<int> slots;
    for (zkPort& port : flood) {
        ASSERT_TRUE(port.InitForPort(-1));
        speaker = &port;
        slots.push_back(ConnectPeer(100 + static_cast<int>(slots.size())));
    }
    speaker = &peer;
    for (int i = 0; i < flooders - 1; ++i) {
        EXPECT_GE(slots[i], 0) << i;
    }
    EXPECT_EQ(slots.back(), -1) << "one unanswered slot too many";

    auto floodHoldsASlot = [&] {
        for (int i = 0; i < flooders - 1; ++i) {
            if (slots[i] >= 0 && server->GetSlot(slots[i]).clientState != SCS_FREE) {
                return true;
            }
        }
        return false;
    };
    const int start = server->GetServerTime();
    const int fullTimeoutMs = net_serverClientTimeout.GetInteger() * 1000;
    while (floodHoldsASlot() && server->GetServerTime() - start < fullTimeoutMs) {
        SendUsercmds(server->GetGameFrame(), 1);
        TakeServerPackets();
        server->RunFrame();
    }
    EXPECT_FALSE(floodHoldsASlot());
    EXPECT_LE(server->GetServerTime() - start, zkAsyncServer::UNANSWERED_SLOT_TIMEOUT_MS + 6000);
    EXPECT_GE(server->GetSlot(slot).clientState, SCS_CONNECTED) << "the client that answered stays";
    for (zkPort& port : flood) {
        port.Close();
    }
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

TEST_F(NetworkServerFrameTest, ExtremeTimesFromAPeerAreClampedNotOverflowed) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    for (const int time : {INT_MIN, INT_MAX}) {
        OwnedMsg answer;
        answer.msg.WriteBits(lastServerSequence, 32);
        answer.msg.WriteBits(server->GetGameInitId(), 32);
        answer.msg.WriteBits(lastSnapshot, 32);
        answer.msg.WriteBits(CUM_PING_RESPONSE, 8);
        answer.msg.WriteBits(time, 32);
        ASSERT_GT(channel.SendMessage(peer, host.now, answer.msg), 0);
        server->RunFrame();
        EXPECT_EQ(server->GetSlot(slot).clientPing, time < 0 ? 9999 : 0) << time;

        SendUsercmds(server->GetGameFrame(), 1, time);
        for (int i = 0; i < 4; ++i) {
            server->RunFrame();
        }
        EXPECT_EQ(server->GetSlot(slot).gameTime, time);
        EXPECT_EQ(server->GetSlot(slot).clientAheadTime, time < 0 ? -32768 : 32767) << time;
    }
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
}

// The other client still loads the map on a slow link: it reads what it
// was sent and answers, acknowledging it, only every tenth server frame
// (half a second), so all it is sent in between stays queued for it.
TEST_F(NetworkServerFrameTest, AFloodOfUserInfoChangesDoesNotGetTheOthersDropped) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    zkPort quiet;
    ASSERT_TRUE(quiet.InitForPort(-1));
    speaker = &quiet;
    const int other = ConnectPeer(kClientId + 1);
    speaker = &peer;
    ASSERT_GE(other, 0);
    ASSERT_NE(other, slot);
    zkMsgChannel quietChannel;
    quietChannel.Init(server->GetBoundAddress(), kClientId + 1);
    constexpr int kQuietAnswerFrames = 10;
    int quietFrames = 0;
    int quietLastReceived = 0;
    int changesToTheOther = 0;
    const auto frame = [&] {
        SendUsercmds(server->GetGameFrame(), 1);
        server->RunFrame();
        TakeServerPackets();
        if (++quietFrames % kQuietAnswerFrames != 0) {
            return;
        }
        for (const std::string& bytes : DrainPort(quiet, nullptr, 0)) {
            OwnedMsg in(bytes);
            int sequence = 0;
            if (in.msg.ReadBits(-16) == -1 ||
                !quietChannel.Process(server->GetBoundAddress(), host.now, in.msg, sequence)) {
                continue;
            }
            quietLastReceived = sequence;
            OwnedMsg reliable;
            while (quietChannel.GetReliableMessage(reliable.msg)) {
                if (reliable.msg.ReadBits(8) == SRM_CLIENT_INFO && reliable.msg.ReadBits(8) == slot) {
                    changesToTheOther++;
                }
            }
        }
        OwnedMsg answer;
        answer.msg.WriteBits(quietLastReceived, 32);
        answer.msg.WriteBits(ID_MAP_LOAD, 32);
        quietChannel.SendMessage(quiet, host.now, answer.msg);
    };

    // Ten changes of about 4 KB, within the caps, each acknowledged by the
    // server before the next.
    zkDict sent;
    for (int change = 0; change < 10; ++change) {
        zkDict info;
        for (int key = 0; key < 16; ++key) {
            info.Set(("key" + std::to_string(key)).c_str(), std::string(240, static_cast<char>('a' + change)).c_str());
        }
        OwnedMsg msg;
        msg.msg.WriteBits(CRM_CLIENT_INFO, 8);
        msg.msg.WriteDictDelta(info, &sent);
        ASSERT_TRUE(channel.SendReliableMessage(msg.msg));
        sent = info;
        for (int i = 0; i < 20 && channel.GetUnacknowledgedCount() > 0; ++i) {
            frame();
        }
        ASSERT_EQ(channel.GetUnacknowledgedCount(), 0) << "change " << change;
        ASSERT_GE(server->GetSlot(other).clientState, SCS_CONNECTED) << "change " << change;
    }
    // The last change is held, not lost: it goes out once the spacing has passed.
    const int until = server->GetServerTime() + zkAsyncServer::USERINFO_BROADCAST_SPACING_MS;
    while (server->GetServerTime() <= until) {
        frame();
    }
    EXPECT_EQ(std::string(host.userInfo[slot].GetString("key15")), std::string(240, 'j'));
    EXPECT_GE(server->GetSlot(other).clientState, SCS_CONNECTED);
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    EXPECT_GT(changesToTheOther, 0) << "the other client was sent the changes";
    quiet.Close();
}

TEST_F(NetworkServerFrameTest, TheStatisticsOverlayListsTheServerAndItsClient) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    zkList<zkStr> lines;
    asyncNetwork->StatsLines(lines);
    const std::vector<std::string> starts = {"server delay = ", "total outgoing rate = ", "total incoming rate = ",
                                             "client 0: out rate = ", "avrg out: "};
    ASSERT_EQ(lines.Num(), static_cast<int>(starts.size()));
    for (int i = 0; i < lines.Num(); ++i) {
        EXPECT_EQ(std::string(lines[i].c_str()).rfind(starts[i], 0), 0u) << lines[i].c_str();
    }
}

// With com_showAsyncStats a dedicated server prints its rates, at most
// once per second of server time.
TEST_F(NetworkServerFrameTest, TheStatisticsPrintAtMostOncePerSecondOfServerTime) {
    cvars->SetString("com_showAsyncStats", "1");
    SendUsercmds(server->GetGameFrame(), 1);
    printer.lines.clear();
    const int start = server->GetServerTime();
    while (server->GetServerTime() - start < 2500) {
        server->RunFrame();
    }
    cvars->SetString("com_showAsyncStats", "0");
    const auto count = [this](const std::string& start) {
        return std::count_if(printer.lines.begin(), printer.lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    const auto printed = count("delay = ");
    EXPECT_GE(printed, 2);
    EXPECT_LE(printed, 3);
    EXPECT_EQ(count("client 0: out rate = "), printed);
    EXPECT_EQ(count("avrg out: "), printed);
    EXPECT_TRUE(std::any_of(printer.lines.begin(), printer.lines.end(),
                            [](const std::string& line) { return line.find("( over 3000 ms )") != std::string::npos; }))
        << "60 snapshots of 50 ms";
    for (int i = 0; i < 80; ++i) {
        server->RunFrame();
    }
    EXPECT_EQ(count("delay = "), printed) << "turned off";
}

// The server is idle once every connected client has sent the same input
// for more than 30 s; new input ends it.
TEST_F(NetworkServerFrameTest, TheServerIsIdleOnlyWhileEveryClientIsIdle) {
    cvars->SetString("si_idleServer", "0");
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    const int lastInput = server->GetServerTime();
    while (!cvars->GetBool("si_idleServer") && server->GetServerTime() - lastInput < 35000) {
        server->RunFrame();
        if (server->GetServerTime() - lastInput > 20000) {
            TakeServerPackets();
        }
    }
    ASSERT_TRUE(cvars->GetBool("si_idleServer"));
    // The input arrived during the frame before `lastInput` was read.
    EXPECT_GE(server->GetServerTime() - lastInput, 30000);
    EXPECT_LT(server->GetServerTime() - lastInput, 30500);
    EXPECT_STREQ(host.serverInfo.GetString("si_idleServer"), "1");
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME) << "idle is not gone";

    SendUsercmds(server->GetGameFrame() + 1, 1, server->GetGameTime() + 16, -50);
    server->RunFrame();
    server->RunFrame();
    EXPECT_FALSE(cvars->GetBool("si_idleServer"));
    EXPECT_STREQ(host.serverInfo.GetString("si_idleServer"), "0");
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


// Kill drops every client and then pushes the disconnect out four times
// before the port goes quiet, so a client hears it even if a packet is lost.
TEST_F(NetworkServerFrameTest, KillTellsTheClientAndPushesTheDisconnectOutFourTimes) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    TakeServerPackets();
    const int stops = host.stops;
    server->Kill();
    EXPECT_FALSE(server->IsActive());
    EXPECT_EQ(host.stops, stops + 1) << "the session's game is stopped";
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_ZOMBIE);
    int sequenced = 0;
    for (const std::string& bytes : DrainPort(peer)) {
        OwnedMsg in(bytes);
        int sequence = 0;
        if (in.msg.ReadBits(-16) == -1 || !channel.Process(server->GetBoundAddress(), host.now, in.msg, sequence)) {
            continue;
        }
        sequenced++;
        OwnedMsg reliable;
        while (channel.GetReliableMessage(reliable.msg)) {
            reliableKinds.push_back(reliable.msg.ReadBits(8));
        }
    }
    EXPECT_GE(sequenced, 4);
    EXPECT_EQ(std::count(reliableKinds.begin(), reliableKinds.end(), SRM_DISCONNECT), 1)
        << "one disconnect, however often it was sent";
}

// While a map loads the session calls the pacifier: it answers waiting
// requests and keeps every connected client fed, so none times out.
TEST_F(NetworkServerFrameTest, ThePacifierAnswersRequestsAndFeedsClientsWhileAMapLoads) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    TakeServerPackets();
    host.now += 1000;
    PeerSend("getInfo", [](zkBitMsg& m) { m.WriteBits(7, 32); });
    server->PacifierUpdate();
    int sequenced = 0;
    std::vector<std::string> requests;
    for (const std::string& bytes : DrainPort(peer)) {
        OwnedMsg in(bytes);
        if (in.msg.ReadBits(-16) == -1) {
            char name[32];
            in.msg.ReadString(name, sizeof(name));
            requests.push_back(name);
            continue;
        }
        int sequence = 0;
        sequenced += channel.Process(server->GetBoundAddress(), host.now, in.msg, sequence) ? 1 : 0;
    }
    EXPECT_EQ(requests, std::vector<std::string>{"infoResponse"});
    EXPECT_EQ(sequenced, 1) << "one message for the loading client";
}

// A map change sets every live remote slot back to connected with a new
// game-init message; a zombie only waits to be freed.
TEST_F(NetworkServerFrameTest, AMapChangeStartsLiveSlotsAgainAndLeavesZombiesAlone) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    zkPort second;
    ASSERT_TRUE(second.InitForPort(-1));
    speaker = &second;
    const int zombie = ConnectPeer(kClientId + 1);
    ASSERT_EQ(zombie, 1);
    speaker = &peer;
    server->DropClient(zombie, "#str_07134");
    ASSERT_EQ(server->GetSlot(zombie).clientState, SCS_ZOMBIE);
    TakeServerPackets();
    DrainPort(second);

    const int oldGameInitId = server->GetGameInitId();
    const int clientId = server->GetSlot(slot).clientId;
    const int clientRate = server->GetSlot(slot).clientRate;
    // A lower cap since the connect limits what is sent, not the rate the client asked for.
    struct Restore {
        int rate = net_serverMaxClientRate.GetInteger();
        ~Restore() { net_serverMaxClientRate.SetInteger(rate); }
    } restore;
    net_serverMaxClientRate.SetInteger(clientRate / 2);
    server->ExecuteMapChange();
    EXPECT_NE(server->GetGameInitId(), oldGameInitId);
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_CONNECTED);
    EXPECT_EQ(server->GetSlot(slot).clientId, clientId) << "the slot keeps its client";
    EXPECT_EQ(server->GetSlot(slot).clientRate, clientRate) << "and its rate";
    EXPECT_EQ(server->GetSlot(zombie).clientState, SCS_ZOMBIE);
    ReceiveFromServer();
    EXPECT_TRUE(Received(unreliableKinds, SUM_GAMEINIT));
    for (const std::string& bytes : DrainPort(second)) {
        OwnedMsg in(bytes);
        EXPECT_EQ(in.msg.ReadBits(-16), -1) << "the zombie is sent no game-init";
    }
    second.Close();
}

// A bot sends nothing: a map change sets its slot up again in the game at
// once, with its name, and it enters once the map is loaded, as the host's
// player does; a dropped bot's slot is freed after the zombie time and taken
// by the next bot.
TEST_F(NetworkServerFrameTest, BotsPlayOnThroughAMapChangeAndADroppedBotsSlotIsFreed) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    ASSERT_EQ(server->AllocateClientSlotForBot("Ranger", MAX_ASYNC_CLIENTS), 1);
    const int bot = 1;
    ASSERT_EQ(server->GetSlot(bot).clientState, SCS_INGAME);

    const int loads = host.loads;
    server->ExecuteMapChange();
    ASSERT_EQ(host.loads, loads + 1);
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_CONNECTED) << "the client waits for its game-init";
    EXPECT_EQ(server->GetSlot(bot).clientState, SCS_INGAME);
    EXPECT_STREQ(host.userInfo[bot].GetString("ui_name"), "Ranger");
    ASSERT_GE(stubGame.log.size(), 2u);
    const std::vector<std::string> told(stubGame.log.end() - 2, stubGame.log.end());
    EXPECT_EQ(told, (std::vector<std::string>{"connect 1", "enter 1"}));
    EXPECT_EQ(server->SetBotUserCommand(bot, 0, userCommand_t{}), 1);

    server->DropClient(bot, "#str_07134");
    ASSERT_EQ(server->GetSlot(bot).clientState, SCS_ZOMBIE);
    const int droppedAt = server->GetServerTime();
    while (server->GetSlot(bot).clientState == SCS_ZOMBIE && server->GetServerTime() - droppedAt < 10000) {
        SendUsercmds(server->GetGameFrame(), 1);
        server->RunFrame();
    }
    EXPECT_EQ(server->GetSlot(bot).clientState, SCS_FREE);
    EXPECT_EQ(server->AllocateClientSlotForBot("Scout", MAX_ASYNC_CLIENTS), 1);
    EXPECT_EQ(server->GetSlot(bot).clientState, SCS_INGAME) << "the next bot takes the freed slot";
}

// While a client loads the map its messages carry the map-load id and are
// ignored. A message under an old game-init id is answered with the
// game-init again only once the client has seen a packet newer than the last
// game-init; on a pure server the slot then waits for the client's pure list,
// and a map change starts such a slot again.
TEST_F(NetworkServerFrameTest, AClientOnAnOldGameInitIsStartedAgainOnlyPastTheLastGameInit) {
    SendUsercmds(server->GetGameFrame(), 1);
    for (int i = 0; i < 3; ++i) {
        server->RunFrame();
        SendUsercmds(server->GetGameFrame() + 1, 1);
    }
    ReceiveFromServer();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    ASSERT_GT(lastServerSequence, server->GetSlot(slot).gameInitSequence);
    const int staleId = server->GetGameInitId() ^ 0x5a5a;

    SendHeaderOnly(lastServerSequence, ID_MAP_LOAD);
    SendHeaderOnly(server->GetSlot(slot).gameInitSequence, staleId);
    server->RunFrame();
    unreliableKinds.clear();
    ReceiveFromServer();
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    EXPECT_FALSE(Received(unreliableKinds, SUM_GAMEINIT));

    files.pure = {1000, 1001};
    host.serverInfo.Set("si_pure", "1");
    SendHeaderOnly(lastServerSequence, staleId);
    server->RunFrame();
    unreliableKinds.clear();
    reliableKinds.clear();
    ReceiveFromServer();
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_PUREWAIT);
    EXPECT_EQ(server->GetClientPing(slot), 99999) << "a slot waiting for its pure list reports no ping";
    EXPECT_TRUE(Received(unreliableKinds, SUM_GAMEINIT));
    EXPECT_TRUE(Received(reliableKinds, SRM_PURE));

    server->ExecuteMapChange();
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_CONNECTED);
    unreliableKinds.clear();
    ReceiveFromServer();
    EXPECT_TRUE(Received(unreliableKinds, SUM_GAMEINIT));
}

// The server's clock takes at most one step per reading, never goes back,
// and keeps moving through the wrap of the millisecond clock.
TEST_F(NetworkServerFrameTest, TheServerClockIsHeldToOneStepAndKeepsMovingThroughTheClocksWrap) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    struct Jump {
        const char* what;
        int to;
    };
    const Jump jumps[] = {
        {"back ten seconds", host.now - 10000},
        {"on an hour", host.now + 3600000},
        {"to just before the wrap", INT_MAX - 20},
    };
    for (const Jump& jump : jumps) {
        host.now = jump.to;
        const int before = server->GetServerTime();
        server->RunFrame();
        EXPECT_GE(server->GetServerTime(), before) << jump.what;
        EXPECT_LE(server->GetServerTime() - before, 500) << jump.what;
    }
    const int beforeWrap = server->GetServerTime();
    const int gameFrameBeforeWrap = server->GetGameFrame();
    for (int i = 0; i < 20; ++i) {
        server->RunFrame();
    }
    EXPECT_LT(host.now, 0) << "the clock wrapped";
    EXPECT_GT(server->GetServerTime() - beforeWrap, 20 * USERCMD_MSEC);
    EXPECT_LE(server->GetServerTime() - beforeWrap, 20 * 100);
    EXPECT_GT(server->GetGameFrame(), gameFrameBeforeWrap);
}

// A reading that spans several game frames runs them all in one server frame
// and keeps the part of a frame that is left for the next.
TEST_F(NetworkServerFrameTest, AFrameRunsEveryWholeGameFrameDueAndKeepsTheRest) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    host.step = 0;  // the clock moves only where the test moves it
    host.now += USERCMD_MSEC - server->GetGameTimeResidual();
    server->RunFrame();
    ASSERT_EQ(server->GetGameTimeResidual(), 0);
    const int frame = server->GetGameFrame();
    const int games = stubGame.frames;
    host.now += 40;
    server->RunFrame();
    EXPECT_EQ(server->GetGameFrame() - frame, 2);
    EXPECT_EQ(stubGame.frames - games, 2);
    EXPECT_EQ(server->GetGameTimeResidual(), 8);
}

// "timescale" runs the game frames faster or slower than the clock, a reading
// moving the game by at most the clock's one step; the client's time-out
// keeps clock time, so a silence shorter than it drops no one at any scale.
TEST_F(NetworkServerFrameTest, TimescaleScalesTheGameFramesButNotTheClientTimeOut) {
    struct Scale {
        float timescale;
        int stepMs;
        int gameMsPerClockSecond;
    };
    const Scale scales[] = {{1.0f, 8, 1000}, {4.0f, 8, 4000}, {0.5f, 8, 500}, {4.0f, 50, 2000}};
    // A time-out of two seconds keeps the silences short.
    struct Restore {
        int timeout = net_serverClientTimeout.GetInteger();
        ~Restore() {
            timescale.SetFloat(1.0f);
            net_serverClientTimeout.SetInteger(timeout);
        }
    } restore;
    net_serverClientTimeout.SetInteger(2);
    for (const Scale& scale : scales) {
        timescale.SetFloat(scale.timescale);
        host.step = scale.stepMs;
        SendUsercmds(server->GetGameFrame(), 1);
        server->RunFrame();
        const int clockStart = server->GetServerTime();
        const int gameStart = server->GetGameTime() + server->GetGameTimeResidual();
        // Half the client time-out in silence, in clock time.
        const int silence = net_serverClientTimeout.GetInteger() * 1000 / 2;
        while (server->GetServerTime() - clockStart < silence) {
            server->RunFrame();
        }
        const int clock = server->GetServerTime() - clockStart;
        const int game = server->GetGameTime() + server->GetGameTimeResidual() - gameStart;
        const int expected = static_cast<int>(static_cast<long long>(clock) * scale.gameMsPerClockSecond / 1000);
        EXPECT_NEAR(game, expected, 2 * USERCMD_MSEC) << "timescale " << scale.timescale << ", step " << scale.stepMs;
        EXPECT_EQ(server->GetSlot(slot).clientState, SCS_INGAME) << "timescale " << scale.timescale;
    }
}

// Before the server clock can overflow (after about 21 days) the server
// changes map: its time starts again at 0 and the client gets a new game-init.
TEST_F(NetworkServerFrameTest, AServerRunningForWeeksChangesMapBeforeItsClockOverflows) {
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    const int oldGameInitId = server->GetGameInitId();
    // The client keeps sending, as it would have all along.
    server->SetServerTimeForTest(zkAsyncServer::SERVER_TIME_LIMIT - 1000);
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    EXPECT_EQ(server->GetGameInitId(), oldGameInitId) << "still short of the limit";
    ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
    TakeServerPackets();
    server->SetServerTimeForTest(zkAsyncServer::SERVER_TIME_LIMIT);
    SendUsercmds(server->GetGameFrame(), 1);
    server->RunFrame();
    EXPECT_NE(server->GetGameInitId(), oldGameInitId);
    EXPECT_LT(server->GetServerTime(), 1000);
    EXPECT_EQ(server->GetSlot(slot).clientState, SCS_CONNECTED);
    unreliableKinds.clear();
    ReceiveFromServer();
    EXPECT_TRUE(Received(unreliableKinds, SUM_GAMEINIT));
}

// A second client, slot 1, whose commands the server relays in the first
// client's snapshots.
class NetworkServerRelayTest : public NetworkServerFrameTest {
protected:
    void SetUp() override {
        NetworkServerFrameTest::SetUp();
        SendUsercmds(server->GetGameFrame(), 1);
        server->RunFrame();
        ASSERT_EQ(server->GetSlot(slot).clientState, SCS_INGAME);
        ASSERT_TRUE(second.InitForPort(-1));
        speaker = &second;
        other = ConnectPeer(kClientId + 1);
        speaker = &peer;
        ASSERT_EQ(other, 1);
        otherChannel.Init(server->GetBoundAddress(), kClientId + 1);
        cvars->SetString("net_serverSnapshotDelay", "0");
    }

    void TearDown() override {
        second.Close();
        NetworkServerFrameTest::TearDown();
    }

    // The commands of the other client that the next snapshot to the first carries.
    std::vector<userCommand_t> RelayedInASnapshot() {
        TakeServerPackets();
        EXPECT_TRUE(server->SendSnapshotToClient(slot));
        // A snapshot larger than a packet leaves in fragments, which the frame would send one by one.
        zkMsgChannel& sending = const_cast<zkMsgChannel&>(server->GetSlot(slot).channel);
        while (sending.UnsentFragmentsLeft()) {
            sending.SendNextFragment(server->GetPort(), server->GetServerTime());
        }
        std::vector<userCommand_t> relayed;
        for (const std::string& bytes : DrainPort(peer)) {
            OwnedMsg in(bytes);
            int sequence = 0;
            if (in.msg.ReadBits(-16) == -1 || !channel.Process(server->GetBoundAddress(), host.now, in.msg, sequence)) {
                continue;
            }
            OwnedMsg reliable;
            while (channel.GetReliableMessage(reliable.msg)) {
            }
            in.msg.ReadBits(32);
            if (in.msg.ReadBits(8) != SUM_SNAPSHOT) {
                continue;
            }
            in.msg.ReadBits(32);
            in.msg.ReadBits(32);
            in.msg.ReadBits(32);
            in.msg.ReadBits(-8);
            in.msg.ReadBits(-16);
            EXPECT_EQ(in.msg.ReadBits(8), 0x5a);
            for (int left = stubGame.snapshotFilledBits; left > 0; left -= 32) {
                in.msg.ReadBits(left < 32 ? left : 32);
            }
            const userCommand_t* base = nullptr;
            for (int client = in.msg.ReadBits(8); client != MAX_ASYNC_CLIENTS; client = in.msg.ReadBits(8)) {
                EXPECT_EQ(client, other);
                const int count = in.msg.ReadBits(8);
                relayed.resize(static_cast<size_t>(count));
                for (userCommand_t& cmd : relayed) {
                    ReadUsercmdDelta(in.msg, cmd, base);
                    base = &cmd;
                }
            }
        }
        return relayed;
    }

    zkPort second;
    zkMsgChannel otherChannel;
    int other = -1;
};

// The count is the other client's lead over the server's frame, at least one
// and at most the relay setting, which is held to 1..10.
TEST_F(NetworkServerRelayTest, TheRelayCarriesTheOtherClientsLeadWithinTheSetting) {
    const struct {
        const char* relay;
        int lead;
        size_t relayed;
    } cases[] = {
        {"5", 3, 3}, {"5", 12, 5}, {"0", 12, 1}, {"20", 15, 10}, {"20", 4, 4}, {"5", -3, 1}, {"1", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "relay " << c.relay << ", lead " << c.lead);
        cvars->SetString("net_serverMaxUsercmdRelay", c.relay);
        const int frame = server->GetGameFrame();
        const int last = frame + c.lead;
        const int count = c.lead >= 0 ? c.lead + 1 : 1;
        SendUsercmdsOn(otherChannel, last, count, std::nullopt, 77);
        Pump();
        ASSERT_EQ(server->GetSlot(other).gameFrame, last);
        const std::vector<userCommand_t> relayed = RelayedInASnapshot();
        EXPECT_EQ(relayed.size(), c.relayed);
        for (size_t k = 0; c.lead >= 0 && k < relayed.size(); ++k) {
            EXPECT_EQ(relayed[k].forwardmove, 77) << k;
            EXPECT_EQ(relayed[k].gameTime, (frame + static_cast<int>(k)) * 16) << "the command of frame " << k;
        }
        server->RunFrame();
    }
}

// A snapshot whose game part leaves little room relays only the commands
// that fit, counted at their largest; with room for not one command it
// relays none and the server goes on.
TEST_F(NetworkServerRelayTest, TheRelayKeepsToTheRoomTheGameLeft) {
    cvars->SetString("net_serverMaxUsercmdRelay", "5");
    const struct {
        int roomForCommandsBits;
        size_t relayed;
    } cases[] = {
        {-1, 5}, {4 * MAX_USERCMD_MESSAGE_BITS - 1, 3}, {3 * MAX_USERCMD_MESSAGE_BITS - 1, 2}, {100, 0}, {-1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "room for commands " << c.roomForCommandsBits);
        stubGame.snapshotRoomLeftBits =
            c.roomForCommandsBits < 0 ? -1 : c.roomForCommandsBits + USERCMD_RELAY_HEAD_BITS + USERCMD_RELAY_END_BITS;
        const int frame = server->GetGameFrame();
        SendUsercmdsOn(otherChannel, frame + 5, 6, std::nullopt, 77);
        Pump();
        // A message left room for no command is then too large for the
        // channel to send: there it matters that writing it went on.
        const std::vector<userCommand_t> relayed = RelayedInASnapshot();
        EXPECT_EQ(relayed.size(), c.relayed);
        for (size_t k = 0; k < relayed.size(); ++k) {
            EXPECT_EQ(relayed[k].gameTime, (frame + static_cast<int>(k)) * 16) << "the command of frame " << k;
        }
        server->RunFrame();
    }
}

// A command message with no commands carries only the client's prediction time.
TEST_F(NetworkServerFrameTest, AUsercmdMessageWithNoCommandsSetsOnlyThePrediction) {
    SendUsercmds(server->GetGameFrame(), 2, std::nullopt, 40);
    server->RunFrame();
    const int frame = server->GetSlot(slot).gameFrame;
    const int time = server->GetSlot(slot).gameTime;
    const int inputTime = server->GetSlot(slot).lastInputTime;
    ASSERT_EQ(server->GetUserCmd(frame, slot).forwardmove, 40);
    const int ahead = server->GetUserCmd(frame + 5, slot).forwardmove;
    SendUsercmdsOn(channel, frame + 5, 0, std::nullopt, 90, 333);
    Pump();
    const serverClientSlot_t& after = server->GetSlot(slot);
    EXPECT_EQ(after.clientPrediction, 333);
    EXPECT_EQ(after.gameFrame, frame);
    EXPECT_EQ(after.gameTime, time);
    EXPECT_EQ(after.lastInputTime, inputTime);
    EXPECT_EQ(server->GetUserCmd(frame, slot).forwardmove, 40);
    EXPECT_EQ(server->GetUserCmd(frame + 5, slot).forwardmove, ahead) << "no command was stored";
}

}  // namespace
