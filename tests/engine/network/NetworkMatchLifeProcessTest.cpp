// A team match's whole life on the arena's dedicated server, with two bots
// and windowless players: the warm-up waits for the player who is not ready,
// its "Ready" starts the countdown and the countdown the match; a second
// player joins the running match on the team with fewer players and talks
// with the first one and the server; the first one switches to the other
// team and back, and the match goes on; the second leaves; the time limit
// (the frag limit is out of reach) ends the match no earlier than its minute,
// the review follows, and the next match starts with the player still in the
// game, until a switch leaves the player's team empty and ends it.
//
// The server plays faster than the clock ("timescale"); every wait is counted
// in its game frames, never in seconds of the clock.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int START_SECONDS = 240;
// Game frames of 16 ms a step may take: a join, a team switch, the review.
constexpr int STEP_FRAMES = processoutput::FramesIn(60);
// The time limit in minutes, and the game frames it lasts.
constexpr const char* TIME_LIMIT = "1";
constexpr int TIME_LIMIT_FRAMES = processoutput::FramesIn(60);
constexpr const char* FIRST_SNAPSHOT_LINE = "received first snapshot";
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";
constexpr int SNAPSHOTS_AFTER_CHANGE = 20;
// Team numbers as the server's report gives them.
constexpr int RED = 0;
constexpr int BLUE = 1;

class NetworkMatchLifeProcessTest : public testing::Test {
protected:
    void StartPlayer(EngineProcess& player) {
        player.InstallModule(enginetest::GameModule(), "game_x64.so");
        player.LeaveOutLoadingPauses();
        std::vector<std::string> arguments = {"+set", "developer", "1"};
        const std::vector<std::string> joining = servertest::ClientArguments(port);
        arguments.insert(arguments.end(), joining.begin(), joining.end());
        player.Start(arguments, 900);
    }

    // The team the server's report gives the client, -1 when it lists none.
    std::optional<int> TeamOf(int clientNum) {
        const std::optional<servertest::serverStats_t> stats = counter.Report();
        if (!stats.has_value()) {
            return std::nullopt;
        }
        const size_t start = server.CurrentOutput().rfind("server frame time:");
        textpattern::groups_t team;
        const std::string pattern = "client +" + std::to_string(clientNum) + ": [^\n]*team=(-?[0-9]+)";
        return textpattern::Search(server.CurrentOutput().substr(start), pattern, team) ? std::stoi(team[1]) : -1;
    }

    // Asks for the team until the server's report gives it to the client, while the server plays at most the
    // frames given: a player may change teams only so often, and the program refuses a change too soon.
    bool SwitchTeam(EngineProcess& player, int clientNum, int team) {
        const int start = counter.Frames();
        const std::string ask = team == RED ? "ui_team Red\n" : "ui_team Blue\n";
        for (player.Send(ask); counter.Frames() - start <= STEP_FRAMES; player.Send(ask)) {
            const std::optional<int> now = TeamOf(clientNum);
            if (!now.has_value()) {
                return false;
            }
            if (*now == team) {
                return true;
            }
        }
        return false;
    }

    bool KeepsItsSnapshots(const EngineProcess& player) {
        const int snapshots = player.CountInOutput(SNAPSHOT_LINE);
        return counter.WaitForEach(player, SNAPSHOT_LINE, snapshots + SNAPSHOTS_AFTER_CHANGE, STEP_FRAMES);
    }

    // The client number the server gave the last client that connected.
    int LastConnected() const {
        const std::vector<textpattern::groups_t> connected =
            textpattern::FindAll(server.CurrentOutput(), "client ([0-9]+) connected\\.");
        return connected.empty() ? -1 : std::stoi(connected.back()[1]);
    }

    std::string All() const {
        return "server:\n" + server.CurrentOutput() + "\nfirst player:\n" + first.CurrentOutput() +
               "\nsecond player:\n" + second.CurrentOutput();
    }

    EngineProcess server;
    EngineProcess first;
    EngineProcess second;
    servertest::FrameCounter counter{server};
    int port = 0;
};

TEST_F(NetworkMatchLifeProcessTest, ATeamMatchRunsFromWarmUpToItsTimeLimitAndTheNextMatchWhilePlayersComeAndGo) {
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.LeaveOutLoadingPauses();
    server.Start(servertest::DedicatedServerArguments(
                     servertest::ANY_PORT,
                     {"+set", "si_maxPlayers", "8", "+set", "net_allowCheats", "1", "+set", "developer", "1", "+set",
                      "si_gameType", "Team DM", "+set", "si_warmup", "1", "+set", "si_fragLimit", "100", "+set",
                      "si_timeLimit", TIME_LIMIT, "+set", "g_countDown", "4", "+set", "g_gameReviewPause", "2",
                      "+set", "g_artificialPlayerCount", "2", "+set", "timescale", "4"},
                     "arena"),
                 900);
    port = servertest::WaitForSpawnedPort(server, START_SECONDS);
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();

    // The warm-up: the bots are ready, the player is not, and nothing starts until it is.
    StartPlayer(first);
    ASSERT_TRUE(counter.WaitFor(first, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << All();
    const int firstNumber = LastConnected();
    ASSERT_TRUE(KeepsItsSnapshots(first)) << All();
    EXPECT_EQ(server.CountInOutput("WARMUP -> COUNTDOWN"), 0) << "the warm-up waits for every player\n" << All();
    first.Send("ui_ready Ready\n");
    ASSERT_TRUE(counter.WaitFor(server, "WARMUP -> COUNTDOWN", 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(counter.WaitFor(server, "COUNTDOWN -> GAMEON", 1, STEP_FRAMES)) << All();
    const int matchStart = counter.Frames();
    EXPECT_TRUE(counter.WaitFor(first, "-> GAMEON", 1, STEP_FRAMES)) << "the player learns the match is on\n"
                                                                      << All();

    // A player joining the running match is put on the team with fewer players, the first player's.
    StartPlayer(second);
    ASSERT_TRUE(counter.WaitFor(second, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(KeepsItsSnapshots(second)) << All();
    const int secondNumber = LastConnected();
    ASSERT_NE(secondNumber, firstNumber) << All();
    const std::optional<int> team = TeamOf(firstNumber);
    ASSERT_TRUE(team.has_value() && (*team == RED || *team == BLUE)) << All();
    EXPECT_EQ(TeamOf(secondNumber), team) << All();

    // Chat in the running match: a line to all and one to the team reach the team mate, the server's line
    // reaches both.
    first.Send("say hello everybody\n");
    EXPECT_TRUE(counter.WaitFor(second, "hello everybody", 1, STEP_FRAMES)) << All();
    first.Send("sayTeam hello team\n");
    EXPECT_TRUE(counter.WaitFor(second, "hello team", 1, STEP_FRAMES)) << All();
    server.Send("say hello from the server\n");
    EXPECT_TRUE(counter.WaitFor(first, "server: hello from the server", 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(counter.WaitFor(second, "server: hello from the server", 1, STEP_FRAMES)) << All();

    // The first player goes over to the other team and comes back; its team keeps a player, the match goes on.
    const int other = *team == RED ? BLUE : RED;
    EXPECT_TRUE(SwitchTeam(first, firstNumber, other)) << All();
    EXPECT_TRUE(SwitchTeam(first, firstNumber, *team)) << "the player switched back\n" << All();
    EXPECT_EQ(server.CountInOutput("GAMEON -> "), 0) << "the match goes on\n" << All();

    // The late player leaves; the match goes on.
    const int left = server.CountInOutput(" disconnected");
    second.Send("disconnect\n");
    ASSERT_TRUE(counter.WaitFor(server, " disconnected", left + 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(KeepsItsSnapshots(first)) << All();
    EXPECT_EQ(server.CountInOutput("GAMEON -> "), 0) << "the match goes on\n" << All();

    // The time limit ends the match, no earlier than its minute; the review, then the next match.
    const int warmUps = server.CountInOutput("-> WARMUP");
    ASSERT_TRUE(counter.WaitFor(server, "-> GAMEREVIEW", 1, TIME_LIMIT_FRAMES + STEP_FRAMES)) << All();
    EXPECT_GE(counter.Frames() - matchStart, TIME_LIMIT_FRAMES) << "the match ended before its time limit";
    EXPECT_TRUE(counter.WaitFor(first, "-> GAMEREVIEW", 1, STEP_FRAMES)) << All();
    // The player is told why: the time ran out with a leader, or without one into sudden death.
    EXPECT_TRUE(first.CountInOutput("The time limit was reached.") + first.CountInOutput("Sudden death!") > 0)
        << All();
    ASSERT_TRUE(counter.WaitFor(server, "GAMEREVIEW -> NEXTGAME", 1, STEP_FRAMES)) << All();
    // The arena plays on: the next match warms up again, and the ready player starts it.
    ASSERT_TRUE(counter.WaitFor(server, "-> WARMUP", warmUps + 1, STEP_FRAMES)) << All();
    EXPECT_TRUE(KeepsItsSnapshots(first)) << All();
    first.Send("ui_ready Ready\n");
    ASSERT_TRUE(counter.WaitFor(server, "COUNTDOWN -> GAMEON", 2, STEP_FRAMES)) << All();

    // A switch that leaves the player's team empty ends the match at once, with no winner.
    const int secondMatchStart = counter.Frames();
    EXPECT_TRUE(SwitchTeam(first, firstNumber, other)) << All();
    EXPECT_TRUE(counter.WaitFor(server, "GAMEON -> GAMEREVIEW", 2, STEP_FRAMES)) << All();
    EXPECT_LT(counter.Frames() - secondMatchStart, TIME_LIMIT_FRAMES) << "ended by the switch\n" << All();

    first.Send("disconnect\nquit\n");
    second.Send("quit\n");
    const EngineRun firstRun = first.Stop();
    const EngineRun secondRun = second.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    for (const EngineRun* run : {&serverRun, &firstRun, &secondRun}) {
        EXPECT_TRUE(processoutput::EndedCleanly(*run));
        EXPECT_EQ(run->output.find("ERROR"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find("runtime error"), std::string::npos) << run->output;
    }
    for (const char* drop : {"timed out", "was dropped", "was kicked"}) {
        EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
    }
}

}  // namespace
