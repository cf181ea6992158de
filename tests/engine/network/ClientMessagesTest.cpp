// The async client against a scripted server whose messages the test
// writes: the clock and prediction rules, user-command backups, relayed
// commands, the time-out, and every message a hostile server can bend.

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/UsercmdDelta.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "tests/engine/network/ClientFixture.h"

namespace {

// Feeds hand-built bit messages to a real client and checks its clock, stored user commands,
// cvars, message boxes and connection state. A snapshot goes through Deliver, which sends it over
// the scripted server's channel, takes that one datagram off the client's port and calls
// ProcessMessage. A reliable message is queued first and rides on an empty one, while an
// out-of-band message goes straight into ProcessMessage without touching a socket. JoinScripted
// leaves the client in the game at frame 100 and 1600 ms with sequence 1 used, and the frame and
// time numbers below build on that at 16 ms a frame.
class NetworkClientScriptedTest : public ScriptedClientFixture {
protected:
    // The server's user info for this client's own slot, delivered.
    void DeliverOwnUserInfo(const zkDict& values) {
        OwnedMsg own;
        own.msg.WriteBits(SRM_CLIENT_INFO, 8);
        // The slot is asked from the client, not written as a constant, because only the entry for
        // its own slot may reach its user-info cvars.
        own.msg.WriteBits(client->GetClientNum(), 8);
        own.msg.WriteBits(0, 1);
        own.msg.WriteDictDelta(values, nullptr);
        DeliverReliable(own.msg);
    }
};

// ---------------------------------------------------------------- clock and prediction

TEST_F(NetworkClientScriptedTest, TheClockStepIsClampedAndIdleStatesKeepResidual15) {
    // Connecting and then disconnecting puts the client in an idle state, where no game time
    // passes and the predict time is 0.
    ConnectScripted();
    client->DisconnectFromServer();
    client->RunFrame();
    EXPECT_EQ(client->GetGameTimeResidual(), 15);
    EXPECT_EQ(client->GetClientPredictTime(), 0);
    int before = client->GetClientTime();
    // A jump of 60000 ms must count as about 100. The upper bound allows two clock steps more,
    // since the test clock also moves by itself.
    clientSession.now += 60000;
    client->RunFrame();
    EXPECT_GE(client->GetClientTime() - before, 100);
    EXPECT_LE(client->GetClientTime() - before, 100 + 2 * clientSession.step) << "one step is at most 100 ms";
    before = client->GetClientTime();
    clientSession.now -= 60000;
    client->RunFrame();
    EXPECT_GE(client->GetClientTime(), before) << "a clock going back is a step of 0";
    EXPECT_LE(client->GetClientTime() - before, 2 * clientSession.step);

    // Waiting for a challenge counts as idle too, so the residual is still 15 after a frame in
    // that state.
    Connect(scripted.Address());
    client->RunFrame();
    EXPECT_EQ(client->GetState(), CS_CHALLENGING);
    EXPECT_EQ(client->GetGameTimeResidual(), 15);
}

TEST_F(NetworkClientScriptedTest, ASnapshotFarBehindPullsTheClockBack) {
    cvars->SetString("net_clientMaxPrediction", "1000");
    JoinScripted();
    for (int i = 0; i < 5; ++i) {
        client->RunFrame();
    }
    // Game time is read just before the snapshot is built, and no frame runs until it is compared,
    // so the difference of 1500 ms is exact.
    const int gameTime = client->GetGameTime();
    OwnedMsg snapshot;
    // The frame is worked out from the time so that both describe the same moment. With a game
    // time of 1680 the snapshot is at 180 ms: (1680 - 1500 - 1600) / 16 is -88, which gives frame
    // 12.
    StartSnapshot(snapshot.msg, 2, 100 + (gameTime - 1500 - 1600) / 16, gameTime - 1500, 20);
    snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
    Deliver(snapshot.msg);
    // The client takes over the snapshot's time and frame outright; a gap this large is not eased
    // away over several snapshots.
    EXPECT_EQ(client->GetGameTime(), gameTime - 1500);
    EXPECT_EQ(client->GetGameFrame(), client->GetSnapshotGameFrame());
}

// The `ahead` value of a snapshot steers the prediction: 10 makes it grow, 40 makes it shrink.
// From 16 to 20 takes four steps of one, so twelve snapshots reach the bound and then show that it
// holds.
TEST_F(NetworkClientScriptedTest, PredictionMovesOnePerSnapshotWithinItsBounds) {
    cvars->SetString("net_clientPrediction", "16");
    cvars->SetString("net_clientMaxPrediction", "20");
    JoinScripted();
    const int start = client->GetClientPrediction();
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        OwnedMsg snapshot;
        // The snapshot carries the client's own game time, which keeps the clock correction for a
        // late or early snapshot from growing during the loop.
        StartSnapshot(snapshot.msg, 2 + i, 100, client->GetGameTime(), 10);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        Deliver(snapshot.msg);
        seen.push_back(client->GetClientPrediction());
    }
    EXPECT_EQ(seen.back(), 20) << "capped by net_clientMaxPrediction";
    // Growth starts with the very first snapshot: a start of 16 gives 17, and a start already at
    // 20 stays there.
    EXPECT_EQ(seen[0], std::clamp(start + 1, 16, 20));
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LE(seen[i] - seen[i - 1], 1);
    }
    for (int i = 0; i < 12; ++i) {
        OwnedMsg snapshot;
        StartSnapshot(snapshot.msg, 20 + i, 100, client->GetGameTime(), 40);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        Deliver(snapshot.msg);
    }
    EXPECT_EQ(client->GetClientPrediction(), 16) << "shrinks to net_clientPrediction and stays";
}

// Each snapshot moves the predict time by one toward the server plus a quarter of the difference,
// and C++ integer division drops the fraction toward zero. If the prediction becomes 17 and the
// snapshot is 10 ms behind, delta is 10 - 17 = -7, -7 / 4 is -1, and the predict time rises by 1 +
// 1 = 2. Rounding down would give 3.
TEST_F(NetworkClientScriptedTest, PredictTimeCorrectionTruncatesTowardZero) {
    cvars->SetString("net_clientPrediction", "16");
    cvars->SetString("net_clientMaxPrediction", "1000");
    JoinScripted();
    struct step_t {
        int behind;  // snapshot time = game time - behind
    };
    for (const step_t step : {step_t{10}, step_t{37}, step_t{0}, step_t{200}}) {
        const int gameTime = client->GetGameTime();
        const int before = client->GetClientPredictTime();
        // An `ahead` of 0 raises the prediction by one before the correction is computed, so the
        // expected value has to use the raised figure. The bounds repeat the two cvars set above.
        const int prediction = std::clamp(client->GetClientPrediction() + 1, 16, 1000);
        OwnedMsg snapshot;
        // Adding the distance to 50 gives each snapshot its own sequence number: 60, 87, 50 and
        // 250.
        StartSnapshot(snapshot.msg, 50 + step.behind, 100, gameTime - step.behind, 0);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        Deliver(snapshot.msg);
        const int delta = gameTime - (gameTime - step.behind + prediction);
        // A difference of exactly 0 takes the -1 branch. For a snapshot 37 ms behind and a
        // prediction of 18, delta is 19 and the change is -1 - 4 = -5.
        EXPECT_EQ(client->GetClientPredictTime(), before + (delta < 0 ? 1 : -1) - delta / 4)
            << "snapshot " << step.behind << " ms behind";
    }
}

// ---------------------------------------------------------------- user commands

TEST_F(NetworkClientScriptedTest, BackupIsClampedToTenPlusOne) {
    const struct {
        const char* backup;
        int count;
    } cases[] = {{"20", 11}, {"-1", 1}, {"3", 4}};
    for (const auto& c : cases) {
        cvars->SetString("net_clientUsercmdBackup", c.backup);
        scripted.usercmdCounts.clear();
        // Only the first case joins; the later ones change the cvar in a running game, so the
        // client has to read it again while playing.
        if (client->GetState() != CS_INGAME) {
            JoinScripted();
        }
        for (int i = 0; i < 4; ++i) {
            client->RunFrame();
        }
        scripted.Receive();
        ASSERT_FALSE(scripted.usercmdCounts.empty()) << c.backup;
        // The last count is the newest message, the one surely built under the present cvar value.
        EXPECT_EQ(scripted.usercmdCounts.back(), c.count) << "net_clientUsercmdBackup " << c.backup;
    }
}

// Relayed commands belong to consecutive frames starting at the snapshot's frame, ten at most. A
// shorter list must clear the rest of those ten, or commands of an older snapshot would be
// replayed as if the player had sent them.
TEST_F(NetworkClientScriptedTest, RelayedCommandsFillTheRingAndZeroTheRest) {
    JoinScripted();
    auto relay = [&](int sequence, int count) {
        OwnedMsg snapshot;
        StartSnapshot(snapshot.msg, sequence, 200, 3200, 20);
        snapshot.msg.WriteBits(3, 8);
        snapshot.msg.WriteBits(count, 8);
        // Each command is written as a difference from the one before it, the first against none,
        // and the client decodes along the same chain. The array lives outside the loop so that
        // `base` stays valid into the next pass.
        const userCommand_t* base = nullptr;
        userCommand_t cmds[10] = {};
        for (int k = 0; k < count; ++k) {
            cmds[k].gameTime = 3200 + 16 * k;
            cmds[k].viewAngles[1] = static_cast<int16_t>(1000 + k);
            WriteUsercmdDelta(snapshot.msg, cmds[k], base);
            base = &cmds[k];
        }
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        Deliver(snapshot.msg);
    };
    relay(5, 10);
    EXPECT_EQ(client->GetUserCmd(209, 3).viewAngles[1], 1009);
    // The test leaves gameFrame at 0 in what it writes, so 209 can only come from the client
    // adding the entry's position, 9, to the snapshot's frame 200.
    EXPECT_EQ(client->GetUserCmd(209, 3).gameFrame, 209);
    // The same start frame with two commands: frames 200 and 201 are stored again, the second at
    // 3200 + 16 = 3216 ms, and 202 to 209 must be zeroed.
    relay(6, 2);
    EXPECT_EQ(client->GetUserCmd(200, 3).viewAngles[1], 1000);
    EXPECT_EQ(client->GetUserCmd(201, 3).gameTime, 3216);
    for (int frame = 202; frame < 210; ++frame) {
        EXPECT_EQ(client->GetUserCmd(frame, 3).gameFrame, 0) << frame;
        EXPECT_EQ(client->GetUserCmd(frame, 3).gameTime, 0) << frame;
        EXPECT_EQ(client->GetUserCmd(frame, 3).viewAngles[1], 0) << frame;
    }
}

TEST_F(NetworkClientScriptedTest, HostileRelayedCommandsNeverHangOrOverrun) {
    // The three snapshots share one client, so each also shows that the one before left it able to
    // go on. The exception leaves ProcessMessage after the datagram was taken off the port, so the
    // next Deliver reads its own.
    JoinScripted();
    {
        OwnedMsg tooMany;
        StartSnapshot(tooMany.msg, 7, 200, 3200, 20);
        tooMany.msg.WriteBits(4, 8);
        tooMany.msg.WriteBits(11, 8);
        EXPECT_THROW(Deliver(tooMany.msg), zkException) << "more than 10 is a recoverable error";
    }
    // A snapshot cut after a client number: the list ends with the data.
    OwnedMsg truncated;
    StartSnapshot(truncated.msg, 8, 200, 3200, 20);
    truncated.msg.WriteBits(5, 8);
    Deliver(truncated.msg);
    // The sequence number moves on although the list had no end marker: running out of data ends
    // the list and does not fail the snapshot.
    EXPECT_EQ(client->GetSnapshotSequence(), 8);
    // A list that never ends: 40 entries of count 0 stop after 32.
    OwnedMsg endless;
    StartSnapshot(endless.msg, 9, 200, 3200, 20);
    for (int i = 0; i < 40; ++i) {
        // The client numbers run from 0 to 31 and then from 0 to 7 again, so each one is in range
        // and none of them ends the list.
        endless.msg.WriteBits(i % 32, 8);
        endless.msg.WriteBits(0, 8);
    }
    Deliver(endless.msg);
    EXPECT_EQ(client->GetSnapshotSequence(), 9);
}

// A game clock no server counts to (below 0, or so near the int range's end
// that the client's prediction or the relayed commands would carry past it)
// fails the snapshot before the game reads it or a command is stored.
TEST_F(NetworkClientScriptedTest, ASnapshotClockOutOfRangeFailsBeforeTheGameReadsIt) {
    JoinScripted();
    struct clock_t_ {
        int frame;
        int time;
    };
    // The first three clocks lie at or past an end of the range. At INT_MAX - 8 less than one 16
    // ms frame is left for prediction. In the last pair the frame INT_MAX - 5 holds the two
    // commands sent, but not the ten frames a relay can cover.
    for (const clock_t_ clock : {clock_t_{INT_MAX, 3200}, clock_t_{-1, 3200}, clock_t_{200, -16},
                                 clock_t_{200, INT_MAX - 8}, clock_t_{INT_MAX - 5, INT_MAX - 80}}) {
        // The byte count and the stored command are noted before each snapshot, because the check
        // must show that the failure comes before either one changes.
        const size_t read = stubGame.snapshotBytes.size();
        const userCommand_t before = client->GetUserCmd(clock.frame, 3);
        OwnedMsg snapshot;
        StartSnapshot(snapshot.msg, 11, clock.frame, clock.time, 20);
        snapshot.msg.WriteBits(3, 8);
        snapshot.msg.WriteBits(2, 8);
        const userCommand_t cmds[2] = {};
        WriteUsercmdDelta(snapshot.msg, cmds[0], nullptr);
        WriteUsercmdDelta(snapshot.msg, cmds[1], &cmds[0]);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        EXPECT_THROW(Deliver(snapshot.msg), zkException) << clock.frame << " " << clock.time;
        EXPECT_EQ(stubGame.snapshotBytes.size(), read) << clock.frame << " " << clock.time;
        EXPECT_EQ(client->GetUserCmd(clock.frame, 3).gameFrame, before.gameFrame) << clock.frame;
    }
    // A snapshot in range is taken afterwards, so the five failures did not end the connection or
    // block the next sequence number.
    OwnedMsg fine;
    StartSnapshot(fine.msg, 12, 200, 3200, 20);
    fine.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
    Deliver(fine.msg);
    EXPECT_EQ(client->GetSnapshotSequence(), 12);
}

// ---------------------------------------------------------------- time-out and disconnects

TEST_F(NetworkClientScriptedTest, SilenceIn40SecondsShowsOneBoxAndDisconnects) {
    // The scripted server sends nothing after the first snapshot. At 100 ms a frame, 40 seconds
    // are 400 frames; the limit of 600 leaves room and ends the loop if the time-out does not
    // come.
    cvars->SetString("net_clientServerTimeout", "40");
    JoinScripted();
    client->RunFrame();
    clientSession.step = 100;
    for (int i = 0; i < 600 && client->IsActive(); ++i) {
        client->RunFrame();
    }
    EXPECT_FALSE(client->IsActive());
    EXPECT_EQ(client->GetState(), CS_DISCONNECTED);
    // More frames after the disconnect show that the box is not put up again and the session is
    // not closed twice.
    for (int i = 0; i < 20; ++i) {
        client->RunFrame();
    }
    int timeoutBoxes = 0;
    for (const auto& box : clientSession.boxes) {
        timeoutBoxes += box.message == "#str_04328" ? 1 : 0;
    }
    EXPECT_EQ(timeoutBoxes, 1);
    EXPECT_EQ(clientSession.closes, 1);
}

// A server that acknowledges nothing: the client's reliable queue fills and
// the message that does not fit is a recoverable error, not a silent loss.
TEST_F(NetworkClientScriptedTest, AReliableMessageTheUnansweringServerCannotTakeIsARecoverableError) {
    // No frame runs in the loop, so nothing is sent or acknowledged and the queue can only grow.
    JoinScripted();
    ASSERT_EQ(client->GetState(), CS_INGAME);
    const OwnedMsg game(std::string(1000, 'g'));
    std::string error;
    int sent = 0;
    // The limit of 64 ends the loop if no error comes. With 7 bytes added to each message and room
    // for 16360, as in the next test, sixteen messages take 16112 bytes and the seventeenth does
    // not fit.
    for (; sent < 64 && error.empty(); ++sent) {
        try {
            client->SendReliableGameMessage(game.msg);
        } catch (const zkException& e) {
            error = e.error;
        }
    }
    EXPECT_EQ(error, "client->server reliable messages overflow\n");
    EXPECT_GT(sent, 10) << "the queue takes messages until it is full";
}

// A reliable backlog that leaves room for an empty message but not for the
// user commands: an empty message carries it to the server, which can then
// acknowledge it, instead of nothing leaving the client again.
TEST_F(NetworkClientScriptedTest, AReliableBacklogThatCrowdsOutTheUserCommandsStillLeaves) {
    JoinScripted();
    // Whatever the client queued while joining is sent, received and then acknowledged by the
    // empty message. The big message below only fits if the backlog starts out empty.
    client->RunFrame();
    scripted.Receive();
    OwnedMsg empty;
    empty.msg.WriteBits(ScriptedServer::GAME_INIT_ID, 32);
    empty.msg.WriteBits(SUM_EMPTY, 8);
    Deliver(empty.msg);
    // With its kind byte and entry header the backlog is 16350 bytes: the
    // largest one the channel takes is 16360, and beside user commands of
    // more than 26 bytes it is more than a message holds.
    const OwnedMsg game(std::string(16343, '\0'));
    client->SendReliableGameMessage(game.msg);
    scripted.reliableKinds.clear();
    for (int i = 0; i < 40 && scripted.reliableKinds.empty(); ++i) {
        // The clock is moved on by a frame's worth each time so that the client has a reason to
        // send, and Receive does not wait, since a pass may well bring nothing.
        clientSession.now += 16;
        client->RunFrame();
        scripted.Receive(0);
    }
    EXPECT_EQ(scripted.reliableKinds, std::vector<int>{CRM_GAME});
    EXPECT_EQ(client->GetState(), CS_INGAME);
    // The acknowledgement empties the backlog: the commands go again.
    Deliver(empty.msg);
    // Counts from before the acknowledgement are dropped, so a count found now belongs to a
    // message sent after the backlog was gone.
    scripted.usercmdCounts.clear();
    for (int i = 0; i < 10 && scripted.usercmdCounts.empty(); ++i) {
        clientSession.now += 16;
        client->RunFrame();
        scripted.Receive(0);
    }
    EXPECT_FALSE(scripted.usercmdCounts.empty());
}

// The name is chosen to break out of a quoted argument: pasted into command text, its quote would
// end the argument and `quit` would run as a command of its own. The recorded chat line holds the
// name unchanged, and `quit` was not run.
TEST_F(NetworkClientScriptedTest, AnotherPlayersDisconnectChatLineIsOneArgument) {
    JoinScripted();
    clientSession.userInfo[5].Set("ui_name", "x\"; quit; \"");
    OwnedMsg drop;
    drop.msg.WriteBits(SRM_DISCONNECT, 8);
    drop.msg.WriteBits(5, 32);
    drop.msg.WriteString("left");
    DeliverReliable(drop.msg);
    ASSERT_EQ(chatLines.size(), 1u);
    EXPECT_EQ(chatLines[0], "x\"; quit; \"^0 left");
    EXPECT_EQ(std::count(commandsRun.begin(), commandsRun.end(), "quit"), 0);
    // The slot's user info is emptied as well, but only after the chat line is made, because the
    // name in the line comes from it.
    EXPECT_EQ(clientSession.userInfo[5].GetNumPairs(), 0);
    EXPECT_TRUE(Printed("client 5 left"));
}

// A router between client and server may give the server's packets another
// port; the server's host with the right identifier keeps the channel,
// another host does not.
TEST_F(NetworkClientScriptedTest, AServerPacketFromATranslatedPortKeepsTheChannel) {
    JoinScripted();
    // Works like Deliver, but changes the sender's address between reading the datagram and
    // handing it over. Sequence 2 gives frame 102 at 1632 ms, in step with the joining snapshot.
    const auto deliverFrom = [&](int sequence, auto translate) {
        OwnedMsg snapshot;
        StartSnapshot(snapshot.msg, sequence, 100 + sequence, 1600 + 16 * sequence, 20);
        snapshot.msg.WriteBits(MAX_ASYNC_CLIENTS, 8);
        scripted.Send(snapshot.msg);
        std::vector<char> buffer(16384);
        netAdr from{};
        int size = 0;
        ASSERT_TRUE(client->GetPort().GetPacketBlocking(from, buffer.data(), size, 16384, 2000));
        translate(from);
        zkBitMsg in;
        in.Init(reinterpret_cast<uint8_t*>(buffer.data()), 16384);
        in.SetSize(size);
        client->ProcessMessage(from, in);
    };
    deliverFrom(2, [](netAdr& from) { from.port = static_cast<uint16_t>(from.port + 1); });
    EXPECT_EQ(client->GetSnapshotSequence(), 2) << "taken from the new port";
    EXPECT_TRUE(Printed("zkMsgChannel::Process: fixing up a translated port"));
    EXPECT_FALSE(PrintedContaining("sequenced server packet without connection"));
    // The datagram itself is a proper one from the channel and only the host differs, so the
    // address alone decides that it is dropped and the sequence stays at 2.
    deliverFrom(3, [](netAdr& from) {
        from.type = NA_IP;
        const uint8_t elsewhere[4] = {10, 0, 0, 9};
        std::copy(std::begin(elsewhere), std::end(elsewhere), from.ip);
    });
    EXPECT_EQ(client->GetSnapshotSequence(), 2) << "another host is no server of ours";
    EXPECT_TRUE(PrintedContaining("sequenced server packet without connection"));
}

// Both messages name a client that does not exist: 200 fits the 8-bit field but no slot, and -7 is
// read from a signed 32-bit field. Each must be dropped before the number is used as an index, and
// the connection goes on.
TEST_F(NetworkClientScriptedTest, OutOfRangeClientNumbersDropTheMessage) {
    JoinScripted();
    OwnedMsg infoMsg;
    infoMsg.msg.WriteBits(SRM_CLIENT_INFO, 8);
    infoMsg.msg.WriteBits(200, 8);
    infoMsg.msg.WriteBits(0, 1);
    zkDict someone;
    someone.Set("ui_name", "ghost");
    infoMsg.msg.WriteDictDelta(someone, nullptr);
    DeliverReliable(infoMsg.msg);
    OwnedMsg drop;
    drop.msg.WriteBits(SRM_DISCONNECT, 8);
    drop.msg.WriteBits(-7, 32);
    drop.msg.WriteString("gone");
    DeliverReliable(drop.msg);
    EXPECT_TRUE(chatLines.empty());
    EXPECT_EQ(client->GetState(), CS_INGAME);
    EXPECT_EQ(clientSession.stops, 1) << "only the connect stopped the session";
}

// ---------------------------------------------------------------- what a server may set

TEST_F(NetworkClientScriptedTest, SyncedCvarsAndOwnUserInfoSetOnlyTheirFlaggedCvars) {
    // Each cvar carries one flag or none, and both kinds of message name all three. A server can
    // thus change a cvar only through the message that matches its flag.
    cvars->SetString("test_synced", "a", CVAR_NETWORKSYNC);
    cvars->SetString("test_user", "a", CVAR_USERINFO);
    cvars->SetString("test_plain", "a");
    JoinScripted();
    zkDict values;
    values.Set("test_synced", "b");
    values.Set("test_user", "b");
    values.Set("test_plain", "b");
    OwnedMsg synced;
    synced.msg.WriteBits(SRM_SYNCED_CVARS, 8);
    synced.msg.WriteDictDelta(values, nullptr);
    DeliverReliable(synced.msg);
    EXPECT_STREQ(cvars->GetString("test_synced"), "b");
    EXPECT_STREQ(cvars->GetString("test_user"), "a");
    EXPECT_STREQ(cvars->GetString("test_plain"), "a");

    // The new value "c" tells the two messages apart: test_synced must still show the "b" of the
    // first one.
    values.Set("test_synced", "c");
    values.Set("test_user", "c");
    values.Set("test_plain", "c");
    DeliverOwnUserInfo(values);
    EXPECT_STREQ(cvars->GetString("test_user"), "c");
    EXPECT_STREQ(cvars->GetString("test_synced"), "b");
    EXPECT_STREQ(cvars->GetString("test_plain"), "a");
}

// A value the configuration could not write back whole would put the
// server's commands into the client's next start: it is never taken.
TEST_F(NetworkClientScriptedTest, AServerValueWithAQuoteOrALineBreakIsNotTaken) {
    cvars->SetString("test_user", "mine", CVAR_USERINFO | CVAR_ARCHIVE);
    cvars->SetString("test_synced", "mine", CVAR_NETWORKSYNC | CVAR_ARCHIVE);
    JoinScripted();
    // The values bring a quote with a line feed, a quote with a semicolon, and a bare carriage
    // return. Each is tried both as user info and as a synced cvar, and the cvars are not reset in
    // between, since "mine" must survive all of them.
    for (const char* planted : {"Vid\"\necho INJECTED\n//", "a\"; quit", "two\rlines"}) {
        zkDict values;
        values.Set("test_user", planted);
        values.Set("test_synced", planted);
        DeliverOwnUserInfo(values);
        OwnedMsg synced;
        synced.msg.WriteBits(SRM_SYNCED_CVARS, 8);
        synced.msg.WriteDictDelta(values, nullptr);
        DeliverReliable(synced.msg);
        EXPECT_STREQ(cvars->GetString("test_user"), "mine") << planted;
        EXPECT_STREQ(cvars->GetString("test_synced"), "mine") << planted;
    }
}

// The names cover an absolute path, a step to the parent folder, backslashes and a drive prefix.
// Each arrives in the server info of an otherwise normal handshake, and the client must give up
// before it starts a map change or keeps that server info.
TEST_F(NetworkClientScriptedTest, AMapNameThatIsAPathIsRefused) {
    for (const char* map : {"/etc/passwd", "../../secret", "maps\\..\\x", "c:maps"}) {
        info.Set("si_map", map);
        Connect(scripted.Address());
        // The loop also ends when the client goes inactive, which is the expected outcome;
        // otherwise six rounds are the limit.
        for (int i = 0; i < 6 && client->IsActive() && client->GetState() < CS_CONNECTED; ++i) {
            client->RunFrame();
            scripted.AnswerHandshake(2, info);
            client->RunFrame();
        }
        EXPECT_FALSE(client->IsActive()) << map;
        EXPECT_TRUE(clientSession.mapChanges.empty()) << map;
        EXPECT_STRNE(clientSession.serverInfo.GetString("si_map"), map);
    }
}

// Text that is a plain number picks from the list, counting from 0. With three servers "2" is the
// last, and "3" brings a message box and no connection.
TEST_F(NetworkClientScriptedTest, ConnectTakesAListIndexOrAnAddressWithTheDefaultPort) {
    client->GetLANServers();
    for (int host = 1; host <= 3; ++host) {
        scannedServer_t server;
        Sys_StringToNetAddress(FormatTemp("127.0.0.%d:%d", host, 28100 + host), server.address, false);
        // An entry is only listed if it repeats the challenge of the scan started above.
        server.challenge = client->GetServerList().GetChallenge();
        server.OSMask = 1;
        client->GetServerList().InfoResponse(server);
    }
    ASSERT_EQ(client->GetServerList().Num(), 3);
    client->ConnectToServer("3");
    ASSERT_EQ(clientSession.boxes.size(), 1u);
    EXPECT_EQ(clientSession.boxes[0].message, "#str_06733");
    EXPECT_EQ(clientSession.boxes[0].title, "#str_06735");
    EXPECT_FALSE(client->IsActive());
    client->ConnectToServer("2");
    EXPECT_EQ(client->GetServerAddress().port, 28103) << "the third listed server";
    EXPECT_EQ(client->GetState(), CS_CHALLENGING);
    client->DisconnectFromServer();
    // An address without a port gets PORT_SERVER, which the printed line shows as 28004.
    client->ConnectToServer("127.0.0.1");
    EXPECT_EQ(client->GetServerAddress().port, PORT_SERVER);
    EXPECT_TRUE(Printed("\"127.0.0.1\" resolved to localhost:28004"));
    client->DisconnectFromServer();
}

// The game folders are the client's own, so nothing but the client's state can make it turn the
// message away. Taking it would replace the challenge and server identifier of a connection that
// is already up.
TEST_F(NetworkClientScriptedTest, AChallengeResponseWhileConnectingIsIgnored) {
    ConnectScripted();
    DeliverOOB("challengeResponse", [](zkBitMsg& m) {
        m.WriteBits(1, 32);
        m.WriteBits(2, -16);
        m.WriteString(cvarSystem->GetString("fs_game_base"));
        m.WriteString(cvarSystem->GetString("fs_game"));
    });
    EXPECT_TRUE(Printed("Unwanted challenge response received."));
    EXPECT_EQ(client->GetState(), CS_CONNECTED);
}

// Only `othermod` exists below the base path. A path and a missing folder are turned down without
// a question, even though the user would say yes; for an installed folder the answer decides
// whether fs_game changes and the engine reloads.
TEST_F(NetworkClientScriptedTest, AnotherModIsAPlainInstalledFolderAndTheUserIsAsked) {
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "vantrel_client_mods";
    std::filesystem::create_directories(base / "othermod");
    cvars->SetString("fs_basepath", base.string().c_str());
    cvars->SetString("fs_game", "");
    cvars->SetString("fs_game_base", "");
    const struct {
        const char* folder;
        const char* answer;
        bool reloads;
        bool asked;
    } cases[] = {
        {"../../etc", "yes", false, false},
        {"missingmod", "yes", false, false},
        {"othermod", nullptr, false, true},
        {"othermod", "yes", true, true},
    };
    for (const auto& c : cases) {
        commandsRun.clear();
        clientSession.boxes.clear();
        clientSession.answer = c.answer;
        Connect(scripted.Address());
        DeliverOOB("challengeResponse", [&](zkBitMsg& m) {
            m.WriteBits(1, 32);
            m.WriteBits(2, -16);
            m.WriteString("");
            m.WriteString(c.folder);
        });
        // The reload is asked for through the command buffer, so it shows up in the record only
        // after the buffer has run.
        cmdSystem->ExecuteBufferedCommands();
        const bool reloaded = std::count(commandsRun.begin(), commandsRun.end(), "reloadEngine") > 0;
        EXPECT_EQ(reloaded, c.reloads) << c.folder;
        EXPECT_EQ(!clientSession.boxes.empty(), c.asked) << c.folder;
        EXPECT_STREQ(cvars->GetString("fs_game"), c.reloads ? c.folder : "") << c.folder;
        // The accepted case changes fs_game, and each case has to start from the plain base game.
        cvars->SetString("fs_game", "");
    }
    std::filesystem::remove_all(base);
}

// A wrong password is asked for again; the refusals that arrive while the
// user types answer the attempts without it and are dropped once the prompt
// closes. A cancelled prompt ends the attempt.
TEST_F(NetworkClientScriptedTest, ABadPasswordPromptsAndDropsWhatCameMeanwhile) {
    const struct {
        const char* answer;
        const char* password;
        bool disconnects;
    } cases[] = {{"secret", "secret", false}, {nullptr, "old", true}};
    for (const auto& c : cases) {
        cvars->SetString("password", "old");
        commandsRun.clear();
        clientSession.boxes.clear();
        // A refusal is only acted on while the client is connecting, so each case goes through the
        // challenge anew.
        Challenge();
        clientSession.answer = c.answer;
        clientSession.whileBoxIsOpen = [&] {
            OwnedMsg stale;
            stale.msg.WriteBits(-1, -16);
            stale.msg.WriteString("print");
            stale.msg.WriteBits(OOB_PRINT_MISC, 32);
            stale.msg.WriteString("an earlier refusal");
            scripted.SendOOB(client->GetBoundAddress(), stale.msg);
            // Waits until the message has really reached the client's port. Without this, the
            // empty port found below could just mean that the message was still on its way.
            pollfd waiting{client->GetPort().socketHandle, POLLIN, 0};
            ASSERT_EQ(poll(&waiting, 1, 2000), 1) << "the refusal is waiting on the client's port";
        };
        DeliverOOB("print", [](zkBitMsg& m) {
            m.WriteBits(OOB_PRINT_GAME_DENY, 32);
            m.WriteBits(ADMIT_BAD_PASSWORD, 32);
            m.WriteString("wrong password");
        });
        // The hook would send another message with any later box, so it is removed as soon as the
        // prompt has closed.
        clientSession.whileBoxIsOpen = nullptr;
        ASSERT_EQ(clientSession.boxes.size(), 1u);
        EXPECT_EQ(clientSession.boxes[0].type, MSGBOX_PROMPT);
        EXPECT_EQ(clientSession.boxes[0].message, "#str_04321");
        EXPECT_EQ(clientSession.boxes[0].title, "wrong password");
        std::vector<char> buffer(16384);
        netAdr from{};
        int size = 0;
        // The refusal that started the prompt never went through the socket, so the only message
        // that could be found here is the one sent while the box was open.
        EXPECT_FALSE(client->GetPort().GetPacket(from, buffer.data(), size, 16384)) << "dropped after the prompt";
        EXPECT_STREQ(cvars->GetString("password"), c.password);
        EXPECT_EQ(std::count(commandsRun.begin(), commandsRun.end(), "disconnect") > 0, c.disconnects);
    }
}

// Only the stranger's address is used; nothing is sent from its port. The message is a well-formed
// "disconnect", so the sender check is all that keeps the connection up.
TEST_F(NetworkClientScriptedTest, OutOfBandFromStrangersIsDropped) {
    ConnectScripted();
    zkPort stranger;
    ASSERT_TRUE(stranger.InitForPort(-1));
    OwnedMsg msg;
    msg.msg.WriteBits(-1, -16);
    msg.msg.WriteString("disconnect");
    zkBitMsg copy;
    copy.Init(msg.buffer.data(), 16384);
    copy.SetSize(msg.msg.GetSize());
    client->ProcessMessage(stranger.boundAddress, copy);
    stranger.Close();
    EXPECT_EQ(client->GetState(), CS_CONNECTED);
    EXPECT_TRUE(PrintedContaining("from bad source"));
}

// ---------------------------------------------------------------- browser answers

TEST_F(NetworkClientScriptedTest, InfoResponsesAreCheckedBeforeTheyAreRead) {
    client->GetLANServers();
    const int challenge = client->GetServerList().GetChallenge();
    // Builds an answer whose player list may run too long or lack its end: entries for 0 to 31,
    // starting over after that, then the end marker 32 if `terminated` is set.
    auto answer = [&](int withChallenge, int players, bool terminated) {
        DeliverOOB("infoResponse", [&](zkBitMsg& m) {
            m.WriteBits(withChallenge, 32);
            m.WriteBits(0x20029, 32);
            zkDict serverInfo;
            serverInfo.Set("si_name", "scripted");
            m.WriteDictDelta(serverInfo, nullptr);
            for (int i = 0; i < players; ++i) {
                m.WriteBits(i % 32, 8);
                m.WriteBits(12, -16);
                m.WriteBits(25000, 32);
                m.WriteString("a player name far longer than thirty-one characters");
            }
            if (terminated) {
                m.WriteBits(32, 8);
                m.WriteBits(1, 32);
            }
        });
    };
    answer(challenge + 1, 3, true);
    EXPECT_EQ(client->GetServerList().Num(), 0) << "an answer to another scan";
    // Forty players and no end marker: reading stops at 32. The last name is cut to 31 characters.
    answer(challenge, 40, false);
    ASSERT_EQ(client->GetServerList().Num(), 1);
    const scannedServer_t& listed = client->GetServerList().GetServer(0);
    EXPECT_EQ(listed.clients, 32) << "never more than 32 players";
    EXPECT_EQ(std::string(listed.nickname[31]).size(), 31u);
    answer(challenge, 2, true);
    EXPECT_EQ(client->GetServerList().Num(), 1) << "a LAN server answering twice is listed once";
    DeliverOOB("infoResponse", [&](zkBitMsg& m) {
        m.WriteBits(challenge, 32);
        // The upper 16 bits are the major protocol number and the lower 16 the minor one: 0x20028
        // is 2 and 40, where 0x20029 above is 2 and 41. The challenge is right and nothing
        // follows, so the version alone decides.
        m.WriteBits(0x20028, 32);
    });
    EXPECT_TRUE(Printed("server " + std::string(Sys_NetAddressToString(scripted.Address())) +
                        " ignored - protocol 2.40, expected 2.41"));
}

TEST_F(NetworkClientScriptedTest, AMastersListIsCappedAt4096Addresses) {
    // Server lists are taken from a master's address, so the scripted server is entered as one.
    cvars->SetString("net_master0", Sys_NetAddressToString(scripted.Address()));
    client->InitPort();
    for (int packet = 0; packet < 2; ++packet) {
        DeliverOOB("servers", [&](zkBitMsg& m) {
            // An entry is six bytes, so 2700 of them take 16200 and still fit a 16384-byte
            // message. One packet stays below the limit and two make 5400; the second is cut after
            // 1396 entries, and its repeated addresses count like new ones.
            for (int i = 0; i < 2700; ++i) {
                m.WriteBits(10, 8);
                m.WriteBits(0, 8);
                // The index is spread over two bytes to keep the addresses within a packet
                // distinct: 2699 becomes 10 and 139.
                m.WriteBits(i >> 8, 8);
                m.WriteBits(i & 255, 8);
                m.WriteBits(28004, 16);
            }
        });
    }
    EXPECT_EQ(client->GetServerList().NumListed(), 4096);
}

}  // namespace
