// Votes on a listen server: calls from clients checked and refused, counts,
// the pass delay and the deadline, carrying the change out, and the vote
// messages read back on a client.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/CVarSystem.h"
#include "tests/game/net/MultiplayerFixture.h"

namespace {

using mptest::Message;
using mptest::MultiplayerTest;
using mp = zkMultiplayerGame;

// The file system's map declarations: paths and names.
class MapListFileSystem : public zkTestFileSystem {
public:
    // The list is filled here and not changed afterwards, so the pointers GetMapDecl hands out
    // into the vector stay valid for as long as the object lives.
    MapListFileSystem() {
        for (const char* path : {"maps/Arena", "maps/tiny"}) {
            zkDict map;
            map.Set("path", path);
            // Skipping five characters drops "maps/": "maps/Arena" gets the name "Arena name",
            // which the map vote test expects to find in the vote's description.
            map.Set("name", FormatTemp("%s name", path + 5));
            maps.push_back(map);
        }
    }
    int GetNumMaps() override { return static_cast<int>(maps.size()); }
    // An index below zero or past the end gives null instead of an element outside the vector.
    const zkDict* GetMapDecl(int index) override {
        return index >= 0 && index < GetNumMaps() ? &maps[static_cast<size_t>(index)] : nullptr;
    }
    std::vector<zkDict> maps;
};

// Kicks at once, as the engine does: the kicked client leaves the game within the kick command.
class KickingCmdSystem : public FakeCmdSystem {
public:
    // The previous command system is remembered before this object takes the global pointer, and
    // the destructor puts it back. Such objects must therefore end in the reverse order of their
    // creation, and copying is deleted because a copy would restore the pointer a second time.
    KickingCmdSystem() : saved(cmdSystem) { cmdSystem = this; }
    ~KickingCmdSystem() override { cmdSystem = saved; }
    KickingCmdSystem(const KickingCmdSystem&) = delete;
    KickingCmdSystem& operator=(const KickingCmdSystem&) = delete;
    // The command is recorded first and the client leaves afterwards, still inside this call. The
    // code that issued the kick is then on the stack while ServerClientLeave runs, so the vote
    // rules are entered again in the middle of carrying out a vote.
    void BufferCommandText(zkCmdExecution execution, const char* text) override {
        FakeCmdSystem::BufferCommandText(execution, text);
        int clientNum = -1;
        // sscanf returns 1 only when a number follows the word, so "kick 2\n" gives client 2.
        // Other commands, and a kick queued for later, are just recorded.
        if (execution == CMD_EXEC_NOW && std::sscanf(text, "kick %d", &clientNum) == 1) {
            gameLocal.ServerClientLeave(clientNum);
        }
    }

private:
    zkCmdSystem* saved;
};

class MultiplayerVotes : public MultiplayerTest {
protected:
    // Three players in a match, the host (client 0) among them.
    void StartThree() {
        StartServer(mp::GAME_DM, 0);
        AddPlayer(0, "Ann");
        AddPlayer(1, "Bob");
        AddPlayer(2, "Cid");
        StartMatch();
        // Joining and starting the match send messages of their own. Clearing them here lets the
        // tests compare whole message lists that begin with the vote call.
        network.server.clear();
    }
    // The call is packed as a client would send it, eight bits of message type, eight bits of vote
    // type and the argument as text, and enters through the server's message handler, so the
    // server's checks run on it.
    void Call(int clientNum, int type, const char* argument) {
        Message m;
        m.Bits(GAME_RELIABLE_MESSAGE_CALL_VOTE, 8).Bits(type, 8).Text(argument);
        gameLocal.ServerProcessReliableMessage(clientNum, m.msg);
    }
    void Cast(int clientNum, bool yes) {
        Message m;
        m.Bits(GAME_RELIABLE_MESSAGE_CAST_VOTE, 8).Bits(yes ? 1 : 0, 8);
        gameLocal.ServerProcessReliableMessage(clientNum, m.msg);
    }
    // The statuses of the update messages sent, in order.
    std::vector<int> Updates() const {
        std::vector<int> statuses;
        for (const auto& sent : network.server) {
            if (sent.Type() == GAME_RELIABLE_MESSAGE_UPDATE_VOTE) {
                // The status is the second byte, straight after the eight-bit message type.
                statuses.push_back(sent.bytes[1]);
            }
        }
        return statuses;
    }
    // Client 1 calls the vote, the host agrees, and the change is carried out with the command.
    void PassVote(int type, const char* argument, const char* description, const char* command) {
        // The map list stands in for the file system just during the call, where the vote's
        // argument is checked and its description made.
        MapListFileSystem maps;
        zkFileSystem* const savedFiles = fileSystem;
        fileSystem = &maps;
        Call(1, type, argument);
        // The global pointer must be restored before the first ASSERT: a failed ASSERT returns
        // from this function at once, and the pointer would be left aimed at a local object that
        // has ended.
        fileSystem = savedFiles;
        // A failed ASSERT ends this helper but not the test that called it, so such a test goes on
        // to its own checks.
        ASSERT_EQ(Rules().activeVote, type) << description;
        EXPECT_STREQ(Rules().voteText.c_str(), description);
        // The caller's own yes is counted with the call, so the host's makes 2 of 3, more than
        // half.
        Cast(0, true);
        // Commands from before the change are dropped, so the front of the list is the first
        // command the passed vote issues.
        commands.buffered.clear();
        // Enough frames for both the check that passes the vote and the two-second delay behind
        // it.
        RunFrames(200);
        EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE) << description;
        ASSERT_FALSE(commands.buffered.empty()) << description;
        EXPECT_EQ(commands.buffered.front(), command) << description;
    }
    // The special notice identifiers sent to the client, in order.
    std::vector<std::string> NoticesTo(int clientNum) const {
        std::vector<std::string> ids;
        for (const auto& sent : network.server) {
            if (sent.to != clientNum || sent.Type() != GAME_RELIABLE_MESSAGE_SPECIAL) {
                continue;
            }
            // The message is read from a copy, which leaves the recorded one as it was for later
            // checks.
            std::vector<uint8_t> bytes = sent.bytes;
            zkBitMsg msg;
            msg.Init(bytes.data(), static_cast<int>(bytes.size()));
            msg.SetSize(static_cast<int>(bytes.size()));
            // The fields have to be read in the order they were written, each with its own width.
            // The type, the sender and two small fields are read merely to reach the identifier,
            // and the second ReadString overwrites the sender in the same buffer.
            msg.ReadBits(8);
            char text[256];
            msg.ReadString(text, sizeof(text));  // the sender
            msg.ReadBits(4);
            msg.ReadBits(8);
            msg.ReadString(text, sizeof(text));
            ids.emplace_back(text);
        }
        return ids;
    }
};

TEST_F(MultiplayerVotes, YesNeedsMoreThanHalfAndTheChangeComesTwoSecondsLater) {
    StartThree();
    // The caller is counted as a yes right away, which is why the three frames below check the
    // vote at 1 of 3.
    Call(1, mp::VOTE_TIMELIMIT, "15");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_TIMELIMIT);
    EXPECT_EQ(network.TypesTo(-1), std::vector<int>{GAME_RELIABLE_MESSAGE_START_VOTE});
    EXPECT_STREQ(Rules().voteText.c_str(), "time limit 15");
    EXPECT_STREQ(Rules().ChatLine(0), "Bob called a vote");
    EXPECT_EQ(sounds.Count("sound/feedback/vote_now.wav"), 1);
    RunFrames(3);
    EXPECT_TRUE(Updates().empty()) << "1 of 3 is not a majority";
    // Casting sends the new counts at once, while the decision waits for the next frame's check.
    // That is why VOTE_UPDATE stands alone until one more frame has run.
    Cast(2, true);
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_UPDATE});
    RunFrames(1);
    EXPECT_EQ(Updates(), (std::vector<int>{mp::VOTE_UPDATE, mp::VOTE_PASSED}));
    // The vote passed in the frame just run, so this time is the base of the delay: a pass at 5000
    // would be due at 7000.
    const int passed = gameLocal.time;
    EXPECT_EQ(Rules().votePassTime, passed + 2000);
    commands.buffered.clear();
    // The loop ends with the first frame whose time is beyond the pass time. The inner condition
    // leaves that frame out, so the old limit is still expected in a frame that falls exactly on
    // the pass time.
    while (gameLocal.time <= passed + 2000) {
        RunFrames(1);
        if (gameLocal.time <= passed + 2000) {
            EXPECT_EQ(si_timeLimit.GetInteger(), 0) << "not before two seconds";
        }
    }
    EXPECT_EQ(Updates().back(), mp::VOTE_RESET);
    EXPECT_EQ(si_timeLimit.GetInteger(), 15);
    // The new limit is followed by a rescan of the server settings, the first command issued since
    // the list was cleared.
    EXPECT_EQ(commands.buffered.front(), "rescanSI");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
}

TEST_F(MultiplayerVotes, HalfTheVotersSayingNoFailsAtOnce) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    network.server.clear();
    Call(1, mp::VOTE_RESTART, "");
    // The caller's yes against the host's no is 1 to 1. With no voter left the yes side cannot get
    // above half, so the vote need not wait for its deadline.
    Cast(0, false);
    RunFrames(1);
    EXPECT_EQ(Updates(), (std::vector<int>{mp::VOTE_UPDATE, mp::VOTE_FAILED}));
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    EXPECT_STREQ(Rules().ChatLine(0), "vote failed");
    EXPECT_EQ(sounds.Count("sound/feedback/vote_failed.wav"), 1);
}

// One yes of three neither passes nor fails, so the deadline alone ends this vote. Nobody casts,
// and the failure is therefore the one update sent.
TEST_F(MultiplayerVotes, AnUndecidedVoteFailsAfterTwentySeconds) {
    StartThree();
    Call(1, mp::VOTE_NEXTMAP, "");
    const int deadline = Rules().voteDeadline;
    EXPECT_EQ(deadline, gameLocal.time + 20000);
    // The vote may still run in a frame at exactly the deadline, so the loop stops at the first
    // frame after it.
    while (gameLocal.time <= deadline) {
        RunFrames(1);
    }
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_FAILED});
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
}

TEST_F(MultiplayerVotes, TheOnlyPlayerPassesAtTheNextCheck) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    // One yes of one voter is already more than half, yet the pass comes with the next frame and
    // not within the call.
    Call(0, mp::VOTE_NEXTMAP, "");
    RunFrames(1);
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_PASSED});
    RunFrames(200);
    // The map change is looked up at the end of the list because commands from starting the server
    // were not cleared here.
    EXPECT_EQ(commands.buffered.back(), "serverNextMap\n");
}

TEST_F(MultiplayerVotes, RefusedCallsLeaveTheVoteAndSayWhy) {
    StartThree();
    // The argument is compared with the server info, so these entries make "10" and "DEATHMATCH"
    // count as already set. The map row needs the same preparation, which is done with si_map
    // below.
    gameLocal.serverInfo.Set("si_timeLimit", "10");
    gameLocal.serverInfo.Set("si_gameType", "deathmatch");
    struct Case {
        int type;
        const char* argument;
        const char* notice;  // null: a chat line from "server" instead
        const char* developerLine;
    };
    // A kick argument has to be a client number as a whole. Client 2 is connected, yet "2; quit"
    // is refused, since the argument ends up in a console command. "DEATHMATCH" differs from the
    // current type in case alone and counts as the same. Each row expects either a notice
    // identifier or, with null, a single chat line.
    const Case cases[] = {
        {mp::VOTE_TIMELIMIT, "61", "#str_04269", "client 1: timelimit value out of range for vote: 61"},
        {mp::VOTE_TIMELIMIT, "10", "#str_04270", "client 1: already at the voted Time Limit"},
        {mp::VOTE_TIMELIMIT, "ten", "#str_04269", "client 1: timelimit value out of range for vote: ten"},
        {mp::VOTE_FRAGLIMIT, "0", "#str_04266", "client 1: fraglimit value out of range for vote: 0"},
        {mp::VOTE_FRAGLIMIT, "10", "#str_04267", "client 1: already at the voted Frag Limit"},
        {mp::VOTE_KICK, "0", "#str_04257", "client 1: called kick for the server host"},
        {mp::VOTE_KICK, "5", nullptr, "client 1: kick vote for a client that is not connected: 5"},
        {mp::VOTE_KICK, "2; quit", nullptr, "client 1: kick vote for a client that is not connected: 2; quit"},
        {mp::VOTE_KICK, "-1", nullptr, "client 1: kick vote for a client that is not connected: -1"},
        {mp::VOTE_GAMETYPE, "DEATHMATCH", "#str_04259", "client 1: already at the voted Game Type"},
        {mp::VOTE_GAMETYPE, "rocket arena", nullptr, "client 1: unknown game type for vote: rocket arena"},
        {mp::VOTE_MAP, "maps/tiny", "#str_04295", "client 1: already running the voted map: maps/tiny"},
        {mp::VOTE_MAP, "maps/nowhere", "#str_04296", "client 1: map not found: maps/nowhere"},
        {12, "", nullptr, "client 1: unknown vote index 12"},
    };
    MapListFileSystem maps;
    zkFileSystem* const savedFiles = fileSystem;
    fileSystem = &maps;
    gameLocal.serverInfo.Set("si_map", "maps/tiny");
    for (const Case& c : cases) {
        // Cleared for each row, so that the notices and message types found below belong to this
        // call alone.
        network.server.clear();
        Call(1, c.type, c.argument);
        EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE) << c.developerLine;
        EXPECT_NE(Output().find(c.developerLine), std::string::npos) << c.developerLine;
        if (c.notice != nullptr) {
            EXPECT_EQ(NoticesTo(1), std::vector<std::string>{c.notice}) << c.developerLine;
        } else {
            EXPECT_EQ(network.TypesTo(1), std::vector<int>{GAME_RELIABLE_MESSAGE_CHAT}) << c.developerLine;
        }
    }
    // The loop uses EXPECT, which does not return, so this line is reached even after failures and
    // the pointer is restored before the local map list ends.
    fileSystem = savedFiles;
}

TEST_F(MultiplayerVotes, AKickVoteKicksTheClientByNumber) {
    StartThree();
    // The description carries the player's name for the voters, while the command is built from
    // the number alone.
    PassVote(mp::VOTE_KICK, "2", "kick 2 Cid", "kick 2\n");
}

// The kick a passed vote carries out makes its client leave at once: the vote is over, not aborted.
TEST_F(MultiplayerVotes, AKickCarriedOutEndsTheVoteOnceAndAsDone) {
    StartThree();
    Call(1, mp::VOTE_KICK, "2");
    Cast(0, true);
    // Created after the votes are cast and before the frames run, so the kick goes to this
    // object's list and not to the fixture's. Its destructor gives the fixture's command system
    // back at the end of the test.
    KickingCmdSystem kicking;
    RunFrames(200);
    ASSERT_EQ(kicking.buffered, std::vector<std::string>{"kick 2\n"});
    EXPECT_EQ(Player(2), nullptr) << "kicked";
    // Client 2 leaves while its own kick is being carried out. A single VOTE_RESET and no
    // VOTE_ABORTED shows that the leaving was not taken for the target going away during an open
    // vote.
    EXPECT_EQ(Updates(), (std::vector<int>{mp::VOTE_UPDATE, mp::VOTE_PASSED, mp::VOTE_RESET}));
    EXPECT_STREQ(Rules().ChatLine(0), "vote passed");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
}

// A dedicated server has no host player: the client in its local slot can be voted out.
TEST_F(MultiplayerVotes, OnADedicatedServerTheClientInTheLocalSlotCanBeKicked) {
    StartThree();
    const zkStr saved = cvarSystem->GetString("net_serverDedicated");
    // The setting is changed for this one call and put back before the checks. Without it the same
    // argument "0" is refused as a kick of the host, as the table of refused calls shows.
    cvarSystem->SetString("net_serverDedicated", "1");
    Call(1, mp::VOTE_KICK, "0");
    cvarSystem->SetString("net_serverDedicated", saved.c_str());
    EXPECT_EQ(Rules().activeVote, mp::VOTE_KICK);
    EXPECT_STREQ(Rules().voteArgument.c_str(), "0");
}

TEST_F(MultiplayerVotes, AMapVoteMatchesTheDeclarationIgnoringCase) {
    StartThree();
    // The declaration "maps/Arena" is found for "MAPS/ARENA" and supplies the name in the
    // description, while the setting keeps the spelling the caller sent.
    PassVote(mp::VOTE_MAP, "MAPS/ARENA", "change map to Arena name", "rescanSI");
    EXPECT_STREQ(si_map.GetString(), "MAPS/ARENA");
}

TEST_F(MultiplayerVotes, AGameTypeVoteTakesTheNumberForItsName) {
    StartThree();
    // The number selects a game type, and both the description and the setting then hold the name
    // "Team DM" rather than "1".
    PassVote(mp::VOTE_GAMETYPE, "1", "change game type to Team DM", "rescanSI");
    EXPECT_STREQ(si_gameType.GetString(), "Team DM");
}

TEST_F(MultiplayerVotes, FragLimitAndSpectatorVotesChangeTheSettings) {
    StartThree();
    PassVote(mp::VOTE_FRAGLIMIT, "25", "frags limit 25", "rescanSI");
    EXPECT_EQ(si_fragLimit.GetInteger(), 25);
    // A second vote can be passed in the same match because the first has returned activeVote to
    // VOTE_NONE.
    PassVote(mp::VOTE_SPECTATORS, "", "#str_04255", "rescanSI");
    EXPECT_FALSE(si_spectators.GetBool());
}

TEST_F(MultiplayerVotes, CastingTwiceOrWithoutAVoteIsRefused) {
    StartThree();
    // Without a running vote a cast is reported in the output and changes nothing.
    Cast(1, true);
    EXPECT_NE(Output().find("client 1: cast vote while no vote in progress"), std::string::npos);
    Call(1, mp::VOTE_RESTART, "");
    // One vote runs at a time: the second caller gets a notice and the restart vote goes on
    // unchanged.
    Call(2, mp::VOTE_NEXTMAP, "");
    EXPECT_EQ(NoticesTo(2), std::vector<std::string>{"#str_04273"});
    EXPECT_EQ(Rules().activeVote, mp::VOTE_RESTART);
    network.server.clear();
    // Calling the vote already registered client 1 as a yes, which the message shows as vote 2, so
    // its no is refused and the counts stay at 1 and 0.
    Cast(1, false);
    EXPECT_NE(Output().find("client 1: cast vote - vote 2 != PLAYER_VOTE_WAIT"), std::string::npos);
    EXPECT_EQ(Rules().yesCount, 1.0f);
    EXPECT_EQ(Rules().noCount, 0.0f);
    Cast(2, false);
    // The first cast stands. Client 2 is already registered with a no, shown as vote 1, so its
    // later yes does not move to the other count.
    Cast(2, true);
    EXPECT_EQ(Rules().noCount, 1.0f);
    EXPECT_EQ(Rules().yesCount, 1.0f);
    EXPECT_NE(Output().find("client 2: cast vote - vote 1 != PLAYER_VOTE_WAIT"), std::string::npos);
}

TEST_F(MultiplayerVotes, AVoteFlagBitRefusesSilently) {
    StartThree();
    // Each vote type has its own bit, and a set bit closes that type: the value 1 shifted by the
    // type's number closes kick votes and leaves the next-map vote open.
    voteFlags.Set(std::to_string(1 << mp::VOTE_KICK).c_str());
    Call(1, mp::VOTE_KICK, "2");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    // Unlike the refusals with a notice or a chat line, this one sends nothing to the caller or to
    // anybody else.
    EXPECT_TRUE(network.server.empty()) << "nothing said";
    Call(1, mp::VOTE_NEXTMAP, "");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NEXTMAP) << "other types still open";
}

// A client that has connected but has no player yet is no voter: its call would count a yes that no
// voter stands for, and with it half of the players could kick the other half.
TEST_F(MultiplayerVotes, AClientWithoutAPlayerCannotCallAVote) {
    StartServer(mp::GAME_DM, 0);
    AddPlayer(0, "Ann");
    AddPlayer(1, "Bob");
    StartMatch();
    // Connecting without AddPlayer leaves slot 2 with a client but without a player entity.
    gameLocal.ServerClientConnect(2, "guid");
    network.server.clear();
    Call(2, mp::VOTE_KICK, "1");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    EXPECT_NE(Output().find("client 2: called vote without a player - ignored"), std::string::npos);
    // The host's yes would make a majority if the call had started a vote. With none running, the
    // frames after it must send no update.
    Cast(0, true);
    RunFrames(200);
    EXPECT_TRUE(Updates().empty()) << "nothing passed";
    Call(1, mp::VOTE_NEXTMAP, "");
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NEXTMAP) << "a player still calls";
}

TEST_F(MultiplayerVotes, AYesVoterWhoLeavesLowersTheCountNeverBelowZero) {
    StartThree();
    AddPlayer(3, "Dee");
    Call(1, mp::VOTE_RESTART, "");
    Cast(2, true);
    EXPECT_EQ(Rules().yesCount, 2.0f);
    // The count is set below one by hand. Taking away the leaver's whole vote would give -0.5, so
    // this reaches the limit at zero. Client 1, also a yes voter, later leaves with the count
    // already at zero.
    Rules().yesCount = 0.5f;
    gameLocal.ServerClientLeave(2);
    EXPECT_EQ(Rules().yesCount, 0.0f);
    Cast(3, false);
    gameLocal.ServerClientLeave(3);
    EXPECT_EQ(Rules().noCount, 0.0f);
    gameLocal.ServerClientLeave(1);
    EXPECT_EQ(Rules().yesCount, 0.0f);
}

// The slot of a client voted out who left is soon another client's: a passed vote would kick the newcomer.
TEST_F(MultiplayerVotes, AKickVoteEndsWhenItsClientLeavesAndNeverKicksTheNextInTheSlot) {
    StartThree();
    Call(1, mp::VOTE_KICK, "2");
    ASSERT_EQ(Rules().activeVote, mp::VOTE_KICK);
    // The abort comes within the leave itself, with no frame in between, so the slot can be filled
    // again immediately.
    gameLocal.ServerClientLeave(2);
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_ABORTED});
    EXPECT_STREQ(Rules().ChatLine(0), "vote aborted");
    AddPlayer(2, "Dee");
    Cast(0, true);
    commands.buffered.clear();
    RunFrames(200);
    EXPECT_EQ(std::count(commands.buffered.begin(), commands.buffered.end(), "kick 2\n"), 0);
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_ABORTED});

    // Passed, the vote is over once its client has left, before the kick is due.
    network.server.clear();
    Call(1, mp::VOTE_KICK, "2");
    Cast(0, true);
    // One frame decides the vote but does not cover the two-second delay, so the kick is still
    // pending when its client leaves.
    RunFrames(1);
    ASSERT_EQ(Updates(), (std::vector<int>{mp::VOTE_UPDATE, mp::VOTE_PASSED}));
    gameLocal.ServerClientLeave(2);
    // Clients have already been told that this vote passed, so it ends with VOTE_RESET, where a
    // vote still open ends with VOTE_ABORTED. The pass time goes back to 0, which leaves no
    // pending kick for the next player in the slot.
    EXPECT_EQ(Updates(), (std::vector<int>{mp::VOTE_UPDATE, mp::VOTE_PASSED, mp::VOTE_RESET}));
    EXPECT_EQ(Rules().votePassTime, 0);
    AddPlayer(2, "Eve");
    commands.buffered.clear();
    RunFrames(200);
    EXPECT_EQ(std::count(commands.buffered.begin(), commands.buffered.end(), "kick 2\n"), 0);
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);

    // Anyone else leaving, the caller among them, leaves the kick vote running.
    Call(0, mp::VOTE_KICK, "2");
    gameLocal.ServerClientLeave(1);
    EXPECT_EQ(Rules().activeVote, mp::VOTE_KICK);
}

// A passed restart vote restarts the map in place two seconds later, though
// its caller left and another player joined in between: the players there
// then keep their entities and the match starts over from its warm-up, the
// clients are told of the restart once, and the vote is over.
TEST_F(MultiplayerVotes, APassedRestartVoteRestartsInPlaceThoughPlayersCameAndWent) {
    StartThree();
    Call(1, mp::VOTE_RESTART, "");
    Cast(2, true);
    RunFrames(1);
    ASSERT_EQ(Updates().back(), mp::VOTE_PASSED);
    gameLocal.ServerClientLeave(1);
    zkPlayer* const joined = AddPlayer(3, "Dee");
    // Both pointers are kept to compare after the restart: an equal pointer shows that the player
    // entity was kept and not created anew.
    zkPlayer* const stayed = Player(2);
    network.server.clear();
    commands.buffered.clear();
    // The division rounds down, and the two extra frames cover the remainder and the step past the
    // pass time. With 16 ms frames this would be 125 + 2 = 127.
    RunFrames(2000 / USERCMD_MSEC + 2);

    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_RESET});
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    EXPECT_EQ(Rules().state, mp::COUNTDOWN) << "warming up again, and counting down at once: all are ready";
    EXPECT_EQ(Player(1), nullptr);
    EXPECT_EQ(Player(2), stayed);
    EXPECT_EQ(Player(3), joined);
    // Messages to every recipient are counted, so a restart sent both to all and to a single
    // client would give 2.
    int restarts = 0;
    for (const auto& sent : network.server) {
        restarts += sent.Type() == GAME_RELIABLE_MESSAGE_RESTART ? 1 : 0;
    }
    EXPECT_EQ(restarts, 1);
    for (const std::string& command : commands.buffered) {
        EXPECT_EQ(command.find("nextMap"), std::string::npos) << "no map change: " << command;
    }
}

TEST_F(MultiplayerVotes, AVoteWhoseVotersAllLeftIsAborted) {
    StartThree();
    Call(1, mp::VOTE_RESTART, "");
    // The players stay, but none of them is a voter any more. The next check then has no voters to
    // take half of and aborts the vote instead of passing or failing it.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        Rules().clientStates[i].voteChoice = mp::PLAYER_VOTE_NONE;
    }
    RunFrames(1);
    EXPECT_EQ(Updates(), std::vector<int>{mp::VOTE_ABORTED});
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
}

TEST_F(MultiplayerVotes, ClientsFollowTheVoteThroughItsMessages) {
    StartThree();
    Call(1, mp::VOTE_FRAGLIMIT, "25");
    Cast(2, false);
    // The server's messages are copied before Clear, since the same rules object now plays the
    // client and must learn everything from the messages alone.
    std::vector<mptest::RecordingNetwork::Sent> sent = network.server;
    Rules().Clear();
    for (const auto& s : sent) {
        // The order of sending is kept, because an update means something only after the start
        // message. Other messages, such as chat, are left out.
        if (s.Type() != GAME_RELIABLE_MESSAGE_START_VOTE && s.Type() != GAME_RELIABLE_MESSAGE_UPDATE_VOTE) {
            continue;
        }
        std::vector<uint8_t> bytes = s.bytes;
        zkBitMsg msg;
        msg.Init(bytes.data(), static_cast<int>(bytes.size()));
        msg.SetSize(static_cast<int>(bytes.size()));
        gameLocal.ClientProcessReliableMessage(1, msg);
    }
    EXPECT_EQ(Rules().activeVote, mp::VOTE_RESTART) << "a client keeps any running vote as 0";
    EXPECT_STREQ(Rules().voteText.c_str(), "frags limit 25");
    EXPECT_TRUE(Rules().localVoteRegistered) << "client 1 called it";
    EXPECT_EQ(Rules().yesCount, 1.0f);
    EXPECT_EQ(Rules().noCount, 1.0f);
    // The deadline is counted from the client's own time when the start message arrives.
    EXPECT_EQ(Rules().voteDeadline, gameLocal.time + 20000);
    // A failure ends it on the client.
    Message failed;
    failed.Bits(GAME_RELIABLE_MESSAGE_UPDATE_VOTE, 8).Bits(mp::VOTE_FAILED, 8).Bits(1, 8).Bits(2, 8);
    gameLocal.ClientProcessReliableMessage(1, failed.msg);
    EXPECT_EQ(Rules().activeVote, mp::VOTE_NONE);
    // A casting client sends its vote to the server.
    network.client.clear();
    Rules().CastVote(1, true);
    ASSERT_EQ(network.client.size(), 1u);
    // The message is two bytes, the type and 1 for yes, the same layout that Cast builds for the
    // server.
    EXPECT_EQ(network.client[0], (std::vector<uint8_t>{GAME_RELIABLE_MESSAGE_CAST_VOTE, 1}));
}

TEST_F(MultiplayerVotes, AHostileVoteStartIsShownWithoutItsTextBecomingAFormat) {
    StartThree();
    gameLocal.isClient = true;
    gameLocal.isServer = false;
    Message hostile;
    // The last field is the number of texts that follow. The first text is the identifier of the
    // description and the others fill its placeholders.
    hostile.Bits(GAME_RELIABLE_MESSAGE_START_VOTE, 8).Bits(1, 8).Bits(3, 6).Bits(2, 4);
    hostile.Text("#str_04258").Text("%n%n%s%s");
    gameLocal.ClientProcessReliableMessage(1, hostile.msg);
    // The message reader already turns a percent sign into a dot.
    EXPECT_STREQ(Rules().voteText.c_str(), "change game type to .n.n.s.s");
    Message format;
    format.Bits(GAME_RELIABLE_MESSAGE_START_VOTE, 8).Bits(1, 8).Bits(1, 6).Bits(2, 4);
    format.Text("#str_09999").Text("3");
    // This description has placeholders other than the text ones, so the argument "3" is not put
    // in and the language text appears unfilled.
    gameLocal.ClientProcessReliableMessage(1, format.msg);
    EXPECT_STREQ(Rules().voteText.c_str(), "hostile %n %s %d") << "a text with other placeholders is shown as it is";
    Message few;
    // The count is 1, the description alone, although this description needs an argument as well.
    few.Bits(GAME_RELIABLE_MESSAGE_START_VOTE, 8).Bits(1, 8).Bits(4, 6).Bits(1, 4).Text("#str_04302");
    gameLocal.ClientProcessReliableMessage(1, few.msg);
    EXPECT_STREQ(Rules().voteText.c_str(), "unknown") << "too few arguments for the format";
    Message badCaller;
    // The text stays "unknown" from the message before. Had this one been accepted, the
    // description it names would have replaced it.
    badCaller.Bits(GAME_RELIABLE_MESSAGE_START_VOTE, 8).Bits(99, 8).Bits(0, 6).Bits(1, 4).Text("#str_04271");
    gameLocal.ClientProcessReliableMessage(1, badCaller.msg);
    EXPECT_STREQ(Rules().voteText.c_str(), "unknown") << "a caller outside the slots starts nothing";
}

}  // namespace
