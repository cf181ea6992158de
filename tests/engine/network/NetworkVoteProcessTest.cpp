// Votes in a match on the arena's dedicated server, called and cast by two
// peers that speak the protocol themselves (a player calls a vote from the
// main menu and casts it with F1 or F2, which a program without a window
// cannot press), beside a windowless player who is a voter too but never
// votes. Of three voters, one yes and one no leave the vote to fail at its
// deadline and change nothing; two yeses pass it and two seconds later it is
// carried out: the frag limit changes, the map restarts with the player in
// it, the player is kicked. Of the two voters left, one no fails a vote at
// once, and a yes passes the change to another map. A vote cast while none
// runs, or a second time, is refused; every machine prints the vote's chat
// lines.
//
// Every wait is counted in the server's game frames; the clock only bounds
// a server that stopped playing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/multiplayer/MultiplayerGame.h"
#include "game/net/NetworkState.h"
#include "tests/engine/network/NetworkTestSupport.h"
#include "tests/engine/network/ProtocolPeer.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int START_SECONDS = 240;
// Game frames of 16 ms a step may take: a join, a vote's whole course (its deadline is 20 s away).
constexpr int STEP_FRAMES = processoutput::FramesIn(60);
// Game frames from a vote's pass to its change, two seconds, with a few to spare.
constexpr int CARRY_OUT_FRAMES = 2500 / 16;
// Game frames from a vote's call to its deadline, twenty seconds.
constexpr int DEADLINE_FRAMES = 20000 / 16;
constexpr const char* FIRST_SNAPSHOT_LINE = "received first snapshot";
constexpr const char* MAP_RESTART = "----------- Game Map Restart ------------";
// The chat lines every machine prints for a vote.
constexpr const char* CALLED = "caller called a vote.";
constexpr const char* VOTED = "voter voted";
constexpr const char* PASSED = "Vote passed.";
constexpr const char* FAILED = "Vote failed.";

// Vote types as the call carries them.
constexpr int VOTE_RESTART = zkMultiplayerGame::VOTE_RESTART;
constexpr int VOTE_FRAGLIMIT = zkMultiplayerGame::VOTE_FRAGLIMIT;
constexpr int VOTE_KICK = zkMultiplayerGame::VOTE_KICK;
constexpr int VOTE_MAP = zkMultiplayerGame::VOTE_MAP;

struct namedPeer_t {
    servertest::ProtocolPeer peer;
    const char* name;
    int clientId;
};

class NetworkVoteProcessTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        cvars->SetString("net_ip", "127.0.0.1");
        ASSERT_TRUE(caller.peer.port.InitForPort(-1));
        ASSERT_TRUE(voter.peer.port.InitForPort(-1));
    }
    void TearDown() override {
        caller.peer.port.Close();
        voter.peer.port.Close();
        FrameworkTest::TearDown();
    }

    void KeepPeersGoing() {
        for (int i = 0; i < 5; i++) {
            caller.peer.Exchange(1);
            voter.peer.Exchange(1);
        }
    }

    // Waits for the text while the server plays at most the frames given, the peers' channels kept going.
    bool WaitFor(const EngineProcess& watched, const std::string& text, int occurrences, int frames) {
        const int start = counter.Frames();
        while (watched.CountInOutput(text) < occurrences) {
            KeepPeersGoing();
            if (!counter.Report().has_value() || counter.Frames() - start > frames) {
                return watched.CountInOutput(text) >= occurrences;
            }
        }
        return true;
    }

    // Lets the server play at least the frames given, the peers' channels kept going.
    bool PlayFrames(int frames) {
        const int start = counter.Frames();
        while (counter.Frames() - start < frames) {
            KeepPeersGoing();
            if (!counter.Report().has_value()) {
                return false;
            }
        }
        return true;
    }

    bool Join(namedPeer_t& who) {
        who.peer.server = serverAddress;
        who.peer.checksum = checksum;
        if (!who.peer.Join(who.clientId)) {
            return false;
        }
        zkDict info;
        info.Set("ui_name", who.name);
        OwnedMsg userInfo;
        userInfo.msg.WriteBits(CRM_CLIENT_INFO, 8);
        userInfo.msg.WriteDictDelta(info, nullptr);
        return who.peer.SendReliable(userInfo.msg);
    }

    static bool CallVote(namedPeer_t& who, int type, const std::string& argument) {
        OwnedMsg call;
        call.msg.WriteBits(CRM_GAME, 8);
        call.msg.WriteBits(GAME_RELIABLE_MESSAGE_CALL_VOTE, 8);
        call.msg.WriteBits(type, 8);
        call.msg.WriteString(argument.c_str());
        return who.peer.SendReliable(call.msg);
    }

    static bool CastVote(namedPeer_t& who, bool yes) {
        OwnedMsg cast;
        cast.msg.WriteBits(CRM_GAME, 8);
        cast.msg.WriteBits(GAME_RELIABLE_MESSAGE_CAST_VOTE, 8);
        cast.msg.WriteBits(yes ? 1 : 0, 8);
        return who.peer.SendReliable(cast.msg);
    }

    // The server's value of the cvar, as its console prints it.
    std::string ServerValue(const std::string& name) {
        const size_t from = server.OutputSize();
        const std::string line = "\"" + name + "\" is:\"";
        const int answers = server.CountInOutput(line);
        server.Send(name + "\n");
        if (!WaitFor(server, line, answers + 1, STEP_FRAMES)) {
            return "(no answer)";
        }
        textpattern::groups_t value;
        return textpattern::Search(server.OutputFrom(from), line + "([^\"^]*)", value) ? value[1] : "(unreadable)";
    }

    // The server's developer line for a refused vote of the peer.
    static std::string Refused(const namedPeer_t& who, const std::string& why) {
        return "client " + std::to_string(who.peer.slot) + ": " + why;
    }

    std::string All() const { return "server:\n" + server.CurrentOutput() + "\nplayer:\n" + player.CurrentOutput(); }

    EngineProcess server;
    EngineProcess player;
    namedPeer_t caller{{}, "caller", 78};
    namedPeer_t voter{{}, "voter", 79};
    servertest::FrameCounter counter{server};
    netAdr serverAddress{};
    int checksum = 0;
};

TEST_F(NetworkVoteProcessTest, VotesCalledInAMatchPassOrFailOnTheVotersCountsAndAPassedOneIsCarriedOut) {
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.LeaveOutLoadingPauses();
    server.Start(servertest::DedicatedServerArguments(
                     servertest::ANY_PORT,
                     {"+set", "developer", "1", "+set", "si_maxPlayers", "8", "+set", "si_fragLimit", "10", "+set",
                      "si_timeLimit", "10", "+set", "si_warmup", "0", "+set", "g_voteFlags", "0"},
                     "arena"),
                 900);
    const int port = servertest::WaitForSpawnedPort(server, START_SECONDS);
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    Sys_StringToNetAddress(("127.0.0.1:" + std::to_string(port)).c_str(), serverAddress, false);
    textpattern::groups_t printed;
    ASSERT_TRUE(textpattern::Search(server.CurrentOutput(), "server data checksum 0x([0-9a-f]+)", printed));
    checksum = static_cast<int>(std::stoul(printed[1], nullptr, 16));

    // The server takes players once its map is loaded and it plays.
    while (counter.Frames() == 0) {
        ASSERT_TRUE(counter.Report().has_value()) << server.CurrentOutput();
    }
    ASSERT_TRUE(Join(caller)) << server.CurrentOutput();
    ASSERT_TRUE(Join(voter)) << server.CurrentOutput();
    player.InstallModule(enginetest::GameModule(), "game_x64.so");
    player.LeaveOutLoadingPauses();
    player.Start(servertest::ClientArguments(port), 900);
    ASSERT_TRUE(WaitFor(player, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(WaitFor(server, "voter joined the game", 1, STEP_FRAMES)) << All();

    // A vote while none runs is refused.
    ASSERT_TRUE(CastVote(voter, true));
    EXPECT_TRUE(WaitFor(server, Refused(voter, "cast vote while no vote in progress"), 1, STEP_FRAMES)) << All();

    // One yes and one no of three voters: the vote runs to its deadline and fails; the limit stays.
    const int calledAt = counter.Frames();
    ASSERT_TRUE(CallVote(caller, VOTE_FRAGLIMIT, "7"));
    ASSERT_TRUE(WaitFor(player, CALLED, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(voter, false));
    ASSERT_TRUE(WaitFor(player, VOTED, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(WaitFor(server, FAILED, 1, STEP_FRAMES)) << All();
    EXPECT_GE(counter.Frames() - calledAt, DEADLINE_FRAMES) << "failed before its deadline";
    EXPECT_TRUE(WaitFor(player, FAILED, 1, STEP_FRAMES)) << All();
    EXPECT_EQ(server.CountInOutput(PASSED), 0) << All();
    EXPECT_EQ(ServerValue("si_fragLimit"), "10");

    // The same call with a second yes passes, and two seconds later the limit is the one voted for.
    ASSERT_TRUE(CallVote(caller, VOTE_FRAGLIMIT, "7"));
    ASSERT_TRUE(WaitFor(player, CALLED, 2, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(voter, true));
    ASSERT_TRUE(WaitFor(server, PASSED, 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(WaitFor(player, PASSED, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(PlayFrames(CARRY_OUT_FRAMES)) << All();
    EXPECT_EQ(ServerValue("si_fragLimit"), "7");

    // A restart: the voter's yes passes it, its second one is refused, and the map restarts with the
    // player in it.
    const int restarts = server.CountInOutput(MAP_RESTART);
    ASSERT_TRUE(CallVote(caller, VOTE_RESTART, ""));
    ASSERT_TRUE(WaitFor(player, CALLED, 3, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(voter, true));
    ASSERT_TRUE(WaitFor(server, PASSED, 2, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(voter, true));
    EXPECT_TRUE(WaitFor(server, Refused(voter, "cast vote - vote 2 != PLAYER_VOTE_WAIT"), 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(WaitFor(server, MAP_RESTART, restarts + 1, STEP_FRAMES)) << All();
    const int snapshots = player.CountInOutput("received snapshot, gameInitId");
    EXPECT_TRUE(WaitFor(player, "received snapshot, gameInitId", snapshots + 20, STEP_FRAMES)) << All();

    // A kick of the player, called by the voter: the caller's yes sends the player away.
    const std::vector<textpattern::groups_t> connected =
        textpattern::FindAll(server.CurrentOutput(), "client ([0-9]+) connected\\.");
    ASSERT_EQ(connected.size(), 3u) << server.CurrentOutput();
    const std::string playerNumber = connected[2][1];
    ASSERT_TRUE(CallVote(voter, VOTE_KICK, playerNumber));
    ASSERT_TRUE(WaitFor(player, "voter called a vote.", 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(caller, true));
    ASSERT_TRUE(WaitFor(server, PASSED, 3, STEP_FRAMES)) << All();
    EXPECT_TRUE(WaitFor(server, "client " + playerNumber + " was kicked", 1, STEP_FRAMES)) << All();

    // A map: with two voters one no is half, and the vote fails at once; with a yes it passes and the
    // server moves on to the voted map.
    ASSERT_TRUE(CallVote(caller, VOTE_MAP, "consoles"));
    ASSERT_TRUE(WaitFor(server, CALLED, 4, STEP_FRAMES)) << All();
    const int failedAt = counter.Frames();
    ASSERT_TRUE(CastVote(voter, false));
    ASSERT_TRUE(WaitFor(server, FAILED, 2, STEP_FRAMES)) << All();
    EXPECT_LT(counter.Frames() - failedAt, DEADLINE_FRAMES / 2) << "failed at its deadline, not at once";
    ASSERT_TRUE(CallVote(caller, VOTE_MAP, "consoles"));
    ASSERT_TRUE(WaitFor(server, CALLED, 5, STEP_FRAMES)) << All();
    ASSERT_TRUE(CastVote(voter, true));
    ASSERT_TRUE(WaitFor(server, PASSED, 4, STEP_FRAMES)) << All();
    ASSERT_TRUE(PlayFrames(CARRY_OUT_FRAMES)) << All();
    EXPECT_TRUE(WaitFor(server, "loaded .map file maps/consoles.map", 1, STEP_FRAMES)) << All();
    EXPECT_EQ(ServerValue("si_map"), "consoles");

    player.Send("quit\n");
    const EngineRun playerRun = player.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(playerRun));
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    for (const EngineRun* run : {&serverRun, &playerRun}) {
        EXPECT_EQ(run->output.find("ERROR"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find("runtime error"), std::string::npos) << run->output;
    }
}

}  // namespace
