// A dedicated server on the arena with bots and three headless clients, taken
// through one match restart and map change after another: restarts in place,
// a change of game type, a change to another map and back through the map
// cycle when a match ends, a reload of the same map, a warm-up that a forced
// ready counts down into a match. Around each change the clients leave and
// come back, reconnect, switch teams, ready up, spectate, or die with their
// program and are replaced by a new one, and bots join, some into the slots
// the leaving clients left. After every change each client goes on receiving
// snapshots, the server lists every client and every bot it should, and at
// the end every program ends well: nobody was dropped but the dead, nothing
// crashed or leaked.
//
// Every wait is counted in the server's game frames (its "serverStats"
// reports), never in seconds of the clock, which only bounds a server that
// stopped playing altogether. The server runs with the memory checker's
// quarantine off, so a freed object's address is reused at once. The suite
// runs a few changes; the whole table, with the one-on-one and last-man
// rules and a pure server too, is a longer soak (about two minutes), run by
// hand with --gtest_also_run_disabled_tests.

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int CLIENTS = 3;
// Bots the server adds by itself while a client plays (a developer's setting), on every map.
constexpr int AUTO_BOTS = 2;
constexpr int RUN_SECONDS = 900;
// Seconds of server time after which the server drops a client that sends nothing (a dead one).
constexpr const char* CLIENT_TIMEOUT = "8";
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";
constexpr const char* FIRST_SNAPSHOT_LINE = "received first snapshot";
constexpr const char* GAME_INIT_LINE = "received gameinit, gameInitId";
constexpr const char* MAP_RESTART = "----------- Game Map Restart ------------";
// Game frames of 16 ms a change may take, from the command to the clients' snapshots of the new game.
constexpr int CHANGE_FRAMES = processoutput::FramesIn(60);
// Snapshots each client takes after a change (a second of play).
constexpr int SNAPSHOTS_AFTER_CHANGE = 20;

enum class clientMove_t {
    NONE,
    LEAVE_AND_COME_BACK,  // disconnects before the change and connects again right after it
    RECONNECT,            // "reconnect" right after the change
    SWITCH_TEAM,          // a new "ui_team" with the change
    READY,                // "ui_ready Ready" with the change
    SPECTATE,             // a new "ui_spectate" with the change
    DIES_AND_IS_REPLACED, // its program is killed before the change, and a new one joins right after it
};

bool Rejoins(clientMove_t move) {
    return move == clientMove_t::LEAVE_AND_COME_BACK || move == clientMove_t::RECONNECT ||
           move == clientMove_t::DIES_AND_IS_REPLACED;
}

using moves_t = std::array<clientMove_t, CLIENTS>;

struct change_t {
    const char* name;
    const char* serverLines;  // what the server's console is given
    bool newMap;              // the change loads a map (a game init), not a restart in place
    moves_t moves;
    int botsJoining;          // bots spawned with the change (into the slots leaving clients left), beyond the
                              // server's own
};

constexpr clientMove_t NONE = clientMove_t::NONE;
constexpr clientMove_t LEAVE = clientMove_t::LEAVE_AND_COME_BACK;
constexpr clientMove_t RECONNECT = clientMove_t::RECONNECT;
constexpr clientMove_t TEAM = clientMove_t::SWITCH_TEAM;
constexpr clientMove_t READY = clientMove_t::READY;
constexpr clientMove_t SPECTATE = clientMove_t::SPECTATE;
constexpr clientMove_t DIES = clientMove_t::DIES_AND_IS_REPLACED;

// What the suite runs: a bot takes the slot a client left before the client comes back, the match ends into the
// map cycle's map while clients come and go, a warm-up is forced ready.
const change_t QUICK_CHANGES[] = {
    {"team game", "si_gameType \"Team DM\"\nserverMapRestart\n", false, {LEAVE, TEAM, RECONNECT}, 1},
    {"another map", "si_map consoles\nserverMapRestart\n", true, {SPECTATE, LEAVE, NONE}, 0},
    {"the match ends into the map cycle", "si_fragLimit 1\nrescanSI\n", true, {RECONNECT, TEAM, DIES}, 0},
    {"warm-up forced ready",
     "si_fragLimit 100\nsi_warmup 1\nsi_gameType Deathmatch\nserverMapRestart\nserverForceReady\n", false,
     {READY, SPECTATE, TEAM}, 1},
};

const change_t SOAK_CHANGES[] = {
    {"restart in place", "serverMapRestart\n", false, {NONE, LEAVE, NONE}, 0},
    {"team game", "si_gameType \"Team DM\"\nserverMapRestart\n", false, {TEAM, NONE, RECONNECT}, 1},
    {"another map", "si_map consoles\nserverMapRestart\n", true, {LEAVE, TEAM, SPECTATE}, 0},
    {"the match ends into the map cycle", "si_fragLimit 1\nrescanSI\n", true, {NONE, DIES, RECONNECT}, 0},
    {"warm-up restart", "si_fragLimit 100\nsi_warmup 1\nsi_gameType Deathmatch\nserverMapRestart\n", false,
     {READY, READY, TEAM}, 2},
    {"forced ready into the match", "serverMapRestart\nserverForceReady\n", false, {LEAVE, SPECTATE, NONE}, 0},
    {"restarts one after another", "serverMapRestart\nserverMapRestart\nserverMapRestart\n", false,
     {RECONNECT, TEAM, DIES}, 0},
    {"another map again", "si_map demo\nserverMapRestart\n", true, {TEAM, RECONNECT, LEAVE}, 0},
    {"next map of the cycle", "serverNextMap\n", true, {DIES, LEAVE, READY}, 0},
    {"same map again", zkGameLocal::NEXT_MAP_LINE, true, {RECONNECT, LEAVE, RECONNECT}, 0},
    {"restart with everyone in", "serverMapRestart\n", false, {TEAM, SPECTATE, READY}, 1},
    {"one on one", "si_warmup 0\nsi_gameType notsupported1\nserverMapRestart\n", false, {LEAVE, RECONNECT, TEAM}, 0},
    {"one on one forced ready", "serverMapRestart\nserverForceReady\n", false, {DIES, NONE, SPECTATE}, 0},
    {"last man standing", "si_gameType notsupported2\nserverMapRestart\n", false, {RECONNECT, LEAVE, READY}, 0},
    {"last man standing to the next map", "si_map consoles\nserverMapRestart\n", true, {SPECTATE, DIES, LEAVE},
     0},
    {"a pure server", "si_gameType deathmatch\nsi_pure 1\nserverMapRestart\n", true, {RECONNECT, TEAM, NONE},
     0},
};

class RestartSoak {
public:
    RestartSoak() : counter(server) {}

    void StartServer() {
        servertest::HandOutFreedMemoryAtOnce(server);
        port = servertest::StartGameServer(
            server,
            {"+set", "si_maxPlayers", "8", "+set", "net_allowCheats", "1", "+set", "developer", "1", "+set",
             "si_fragLimit", "100", "+set", "si_timeLimit", "0", "+set", "g_countDown", "4", "+set",
             "g_gameReviewPause", "2", "+set", "g_artificialPlayerCount", std::to_string(AUTO_BOTS), "+set",
             "net_serverClientTimeout", CLIENT_TIMEOUT, "+set", "timescale", "4"},
            "arena", RUN_SECONDS);
    }

    void StartClient(int i) {
        clients[i] = std::make_unique<EngineProcess>();
        servertest::HandOutFreedMemoryAtOnce(*clients[i]);
        servertest::StartGameClient(*clients[i], port, RUN_SECONDS);
    }

    // Takes the server and the clients through the changes; false with the reason at the first that fails.
    template <size_t count>
    bool Run(const change_t (&changes)[count], std::string& why) {
        bots = AUTO_BOTS;
        for (int i = 0; i < CLIENTS; i++) {
            StartClient(i);
        }
        for (int i = 0; i < CLIENTS; i++) {
            if (!counter.WaitFor(*clients[i], FIRST_SNAPSHOT_LINE, 1, CHANGE_FRAMES)) {
                why = "client " + std::to_string(i) + " never joined";
                return false;
            }
        }
        for (int round = 0; round < static_cast<int>(count); round++) {
            if (!Apply(changes[round], round, why) || !WaitForPlayers(why)) {
                why = std::string(changes[round].name) + ": " + why;
                return false;
            }
            std::cout << changes[round].name << ": " << counter.Frames() << " game frames so far\n" << std::flush;
        }
        return true;
    }

    // Makes the change with each client's move around it.
    bool Apply(const change_t& change, int round, std::string& why) {
        std::array<int, CLIENTS> newGames{};
        for (int i = 0; i < CLIENTS; i++) {
            if (!Prepare(change.moves[i], i, why)) {
                return false;
            }
            const char* newGameLine = Rejoins(change.moves[i]) ? FIRST_SNAPSHOT_LINE : GAME_INIT_LINE;
            newGames[i] = clients[i]->CountInOutput(newGameLine);
        }
        const int restarts = server.CountInOutput(MAP_RESTART);
        server.Send(std::string(change.serverLines) + BotLines(change));
        for (int i = 0; i < CLIENTS; i++) {
            if (change.moves[i] == DIES) {
                StartClient(i);
                newGames[i] = 0;
            }
            clients[i]->Send(MoveLines(change.moves[i], round));
        }
        if (!change.newMap && !counter.WaitFor(server, MAP_RESTART, restarts + 1, CHANGE_FRAMES)) {
            why = "the server never restarted the map";
            return false;
        }
        for (int i = 0; i < CLIENTS; i++) {
            // A client that stays through a map change stays in the game: it is told the new game, not let in anew.
            const bool rejoins = Rejoins(change.moves[i]);
            if ((rejoins || change.newMap) &&
                !counter.WaitFor(*clients[i], rejoins ? FIRST_SNAPSHOT_LINE : GAME_INIT_LINE, newGames[i] + 1,
                                 CHANGE_FRAMES)) {
                why = "client " + std::to_string(i) + " never got into the new game";
                return false;
            }
            const int snapshots = clients[i]->CountInOutput(SNAPSHOT_LINE);
            if (!counter.WaitForEach(*clients[i], SNAPSHOT_LINE, snapshots + SNAPSHOTS_AFTER_CHANGE, CHANGE_FRAMES)) {
                why = "client " + std::to_string(i) + " stopped receiving snapshots";
                return false;
            }
        }
        return true;
    }

    // The part of a move made before the change: a leaving client is gone from the server, a dying one is dead.
    bool Prepare(clientMove_t move, int i, std::string& why) {
        if (move == DIES) {
            clients[i]->Kill();
            deaths++;
        } else if (move == LEAVE) {
            const int left = server.CountInOutput(" disconnected");
            clients[i]->Send("disconnect\n");
            if (!counter.WaitFor(server, " disconnected", left + 1, CHANGE_FRAMES)) {
                why = "client " + std::to_string(i) + " never left";
                return false;
            }
        }
        return true;
    }

    // Bots spawned beyond the ones the server keeps adding; a new map starts with the server's own only.
    std::string BotLines(const change_t& change) {
        std::string lines;
        for (int i = 0; i < change.botsJoining; i++) {
            lines += "spawnArtificialPlayer\n";
        }
        bots = change.newMap ? AUTO_BOTS : bots + change.botsJoining;
        return lines;
    }

    std::string MoveLines(clientMove_t move, int round) const {
        switch (move) {
            case clientMove_t::LEAVE_AND_COME_BACK:
                return "connect 127.0.0.1:" + std::to_string(port) + "\n";
            case clientMove_t::RECONNECT:
                return "reconnect\n";
            case clientMove_t::SWITCH_TEAM:
                return round % 2 == 0 ? "ui_team Blue\n" : "ui_team Red\n";
            case clientMove_t::READY:
                return "ui_ready Ready\n";
            case clientMove_t::SPECTATE:
                return round % 2 == 0 ? "ui_spectate Spectate\n" : "ui_spectate Play\n";
            case clientMove_t::NONE:
            case clientMove_t::DIES_AND_IS_REPLACED:
                break;
        }
        return "";
    }

    // Waits until the server lists every client and every bot, and nobody else: a dead client's slot waits out the
    // time-out, and a slot left live beside a client's new one would stay listed.
    bool WaitForPlayers(std::string& why) {
        const int start = counter.Frames();
        std::optional<servertest::serverStats_t> stats;
        while ((stats = counter.Report()).has_value()) {
            int people = 0;
            for (const servertest::playerStats_t& player : stats->players) {
                people += player.artificial ? 0 : 1;
            }
            const int others = static_cast<int>(stats->players.size()) - people;
            const int listed = ListedSlots(server.CurrentOutput());
            if (people == CLIENTS && others == bots && listed == CLIENTS + bots) {
                return true;
            }
            if (counter.Frames() - start > CHANGE_FRAMES) {
                why = "the server lists " + std::to_string(listed) + " slots, " + std::to_string(people) +
                      " clients in the game and " + std::to_string(others) + " bots, not " +
                      std::to_string(CLIENTS) + " clients and " + std::to_string(bots) + " bots";
                return false;
            }
        }
        why = "the server stopped reporting";
        return false;
    }

    // The slots the last report lists, a connected client the game knows nothing of yet among them.
    static int ListedSlots(const std::string& output) {
        const size_t start = output.rfind("server frame time:");
        const size_t end = output.find("total out ", start);
        if (start == std::string::npos || end == std::string::npos) {
            return -1;
        }
        return static_cast<int>(textpattern::FindAll(output.substr(start, end - start), "\nclient +[0-9]+: ").size());
    }

    // Every program is told to quit; each ends well, and the server dropped nobody but the dead.
    void StopAll() {
        for (int i = 0; i < CLIENTS; i++) {
            clients[i]->Send("disconnect\nquit\n");
            const EngineRun run = clients[i]->Stop();
            EXPECT_TRUE(processoutput::EndedCleanly(run));
            EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
        }
        server.Send("quit\n");
        const EngineRun serverRun = server.Stop();
        EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
        for (const char* drop : {"was dropped", "was kicked", "ERROR"}) {
            EXPECT_EQ(serverRun.output.find(drop), std::string::npos) << drop << "\n" << serverRun.output;
        }
        const size_t timedOut = textpattern::FindAll(serverRun.output, "\nclient [0-9]+ timed out\n").size();
        EXPECT_EQ(timedOut, static_cast<size_t>(deaths)) << serverRun.output;
    }

    std::string AllOutput() const {
        std::string all = "server:\n" + server.CurrentOutput();
        for (int i = 0; i < CLIENTS; i++) {
            all += "\nclient " + std::to_string(i) + ":\n" + clients[i]->CurrentOutput();
        }
        return all;
    }

    EngineProcess server;
    std::array<std::unique_ptr<EngineProcess>, CLIENTS> clients;
    servertest::FrameCounter counter;
    int bots = 0;
    int deaths = 0;
    int port = 0;
};

TEST(NetworkRestartSoakProcessTest, ClientsAndBotsPlayOnThroughRestartsMapChangesRejoinsAndTeamSwitches) {
    RestartSoak soak;
    soak.StartServer();
    ASSERT_NE(soak.port, 0) << "the server never spawned\n" << soak.server.CurrentOutput();
    std::string why;
    ASSERT_TRUE(soak.Run(QUICK_CHANGES, why)) << why << "\n" << soak.AllOutput();
    soak.StopAll();
}

TEST(NetworkRestartSoakProcessTest, DISABLED_ALongerSoakThroughEveryKindOfChange) {
    RestartSoak soak;
    soak.StartServer();
    ASSERT_NE(soak.port, 0) << "the server never spawned\n" << soak.server.CurrentOutput();
    std::string why;
    ASSERT_TRUE(soak.Run(SOAK_CHANGES, why)) << why << "\n" << soak.AllOutput();
    std::cout << soak.counter.Frames() << " game frames in all\n";
    soak.StopAll();
}

}  // namespace
