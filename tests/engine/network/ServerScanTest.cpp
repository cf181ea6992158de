// The server browser list: the filter rules in their order, sorting and
// its reversal, the selected server's details, a master list scanned 32 at
// a time with time-outs, and LAN answers.

#include <gtest/gtest.h>

#include <limits>

#include "engine/network/NetworkCVars.h"
#include "engine/network/ServerScan.h"
#include "tests/engine/network/ClientFixture.h"
#include "ui/UserInterfaceLocal.h"

namespace {

// Drives the client's server list through whole scans on a clock that the tests move themselves.
// Servers enter either through AddServer, as entries of a master list, or through InfoResponse, as
// answers built by Server and Answer. A test starts a scan, hands in answers carrying the current
// challenge, moves clientSession.now on and calls RunFrame, then checks the state, the list and
// the printed lines. The fixture sets the filters to let ordinary servers through and binds a
// menu, which the selection test reads back.
class ExpansionFileSystem : public PureFileSystem {
public:
    bool HasExpansion() override { return expansion; }
    // On by default, so the fs_game rows of the filter test meet an installed expansion; the last
    // check there turns it off.
    bool expansion = true;
};

class NetworkServerScanTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // expansionFiles is a member of this fixture, so the global must not point at it after the
        // test; TearDown puts files back before the base class is torn down.
        fileSystem = &expansionFiles;
        for (const char* name : {"gui_filter_password", "gui_filter_players", "gui_filter_gameType",
                                 "gui_filter_idle", "gui_filter_game"}) {
            cvars->SetString(name, "0");
        }
        // Idle is the one filter here whose 0 hides servers, so it starts at 1 where the others
        // start at 0. With these values only the filter a test changes decides.
        gui_filter_idle.SetInteger(1);
        // The list name is also the prefix of the selection state: the chosen row is read from
        // "serverList_sel_0".
        scan().GUIConfig(&menu, "serverList");
    }
    void TearDown() override {
        // The scan goes on writing to the menu after GUIConfig, so it is shut down while menu
        // still exists.
        scan().Shutdown();
        fileSystem = &files;
        ClientFixture::TearDown();
    }
    zkServerScan& scan() { return client->GetServerList(); }

    // An OSMask of 1 passes the filter, while 0 and 2 are hidden whatever the filters say. The
    // address and the challenge stay unset here; a caller must fill both before InfoResponse.
    static scannedServer_t Server(std::initializer_list<std::pair<const char*, const char*>> info, int clients = 1,
                                  int osMask = 1) {
        scannedServer_t server;
        for (const auto& [key, value] : info) {
            server.serverInfo.Set(key, value);
        }
        server.clients = clients;
        server.OSMask = osMask;
        return server;
    }
    // A LAN scan's answer from 192.0.2.x.
    int Answer(int host, std::initializer_list<std::pair<const char*, const char*>> info, int clients = 1) {
        scannedServer_t server = Server(info, clients);
        // The port is fixed, so the host number alone identifies the server: the same number twice
        // means one server answering twice.
        Sys_StringToNetAddress(FormatTemp("192.0.2.%d:28004", host), server.address, false);
        // Read at the time of the call, so the scan must already have been started; a challenge
        // taken before that belongs to an older scan and is refused.
        server.challenge = scan().GetChallenge();
        // A refused answer also gives 0, the value expected for the first accepted one in the
        // clock test, so the result alone does not prove that a server was listed.
        return scan().InfoResponse(server);
    }

    ExpansionFileSystem expansionFiles;
    zkUserInterfaceLocal menu;
};

TEST_F(NetworkServerScanTest, FiltersHideInTheirOrder) {
    // Each row changes one filter from its set-up value. With gui_filter_players at 1, 4 clients
    // of 4 are hidden and 0 of 4 are shown; at 2 it is the empty server that is hidden. The first
    // two rows are hidden by their OSMask although the password filter is 0.
    const struct {
        const char* cvar;
        const char* value;
        scannedServer_t server;
        bool hidden;
    } cases[] = {
        {"gui_filter_password", "0", Server({}, 1, 0), true},
        {"gui_filter_password", "0", Server({}, 1, 2), true},
        {"gui_filter_password", "1", Server({{"si_usePass", "0"}}), true},
        {"gui_filter_password", "1", Server({{"si_usePass", "1"}}), false},
        {"gui_filter_password", "2", Server({{"si_usePass", "1"}}), true},
        {"gui_filter_password", "2", Server({}), false},
        {"gui_filter_players", "1", Server({{"si_maxPlayers", "4"}}, 4), true},
        {"gui_filter_players", "1", Server({{"si_maxPlayers", "4"}}, 0), false},
        {"gui_filter_players", "2", Server({{"si_maxPlayers", "4"}}, 0), true},
        {"gui_filter_players", "2", Server({{"si_maxPlayers", "4"}}, 2), false},
        {"gui_filter_gameType", "3", Server({{"si_gameType", "team dm"}}), false},
        {"gui_filter_gameType", "3", Server({{"si_gameType", "Tourney"}}), true},
        {"gui_filter_gameType", "3", Server({{"si_gameType", "Arena CTF"}}), false},
        {"gui_filter_idle", "0", Server({{"si_idleServer", "1"}}), true},
        {"gui_filter_idle", "1", Server({{"si_idleServer", "1"}}), false},
        {"gui_filter_game", "1", Server({{"fs_game", "somemod"}}), true},
        {"gui_filter_game", "1", Server({}), false},
        {"gui_filter_game", "2", Server({{"fs_game", "v7xp"}}), false},
        {"gui_filter_game", "2", Server({{"fs_game", ""}}), true},
        {"gui_filter_game", "3", Server({{"fs_game", "anything"}}), false},
    };
    for (const auto& c : cases) {
        const zkStr before = cvars->GetString(c.cvar);
        cvars->SetString(c.cvar, c.value);
        EXPECT_EQ(scan().IsFiltered(c.server), c.hidden) << c.cvar << " " << c.value;
        // Without this, a filter left on from one row would also judge the servers of the rows
        // after it.
        cvars->SetString(c.cvar, before.c_str());
    }
    expansionFiles.expansion = false;
    EXPECT_TRUE(scan().IsFiltered(Server({{"fs_game", "V7XP"}}))) << "an expansion server without the expansion";
}

TEST_F(NetworkServerScanTest, TheSameSortKeyTwiceReversesWithoutResorting) {
    client->GetLANServers();
    Answer(1, {{"si_name", "bravo"}});
    Answer(2, {{"si_name", "Alpha"}});
    Answer(3, {{"si_name", "charlie"}});
    scan().SetSorting(SORT_SERVERNAME);
    const std::vector<int> sorted = scan().GetSortedServers();
    // The numbers are list positions in order of arrival: bravo is 0, Alpha 1 and charlie 2.
    EXPECT_EQ(sorted, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(scan().GetShownServers(), sorted);
    scan().SetSorting(SORT_SERVERNAME);
    EXPECT_FALSE(scan().IsSortAscending());
    EXPECT_EQ(scan().GetSortedServers(), sorted) << "not sorted again";
    // Only the shown order is turned round, from 1, 0, 2 to 2, 0, 1; the sorted list keeps its
    // ascending order. Code that shows rows must therefore use GetShownServers.
    EXPECT_EQ(scan().GetShownServers(), (std::vector<int>{2, 0, 1}));
    scan().SetSorting(SORT_PLAYERS);
    EXPECT_TRUE(scan().IsSortAscending());
}

TEST_F(NetworkServerScanTest, TheSelectedServersDetailsAndNoSelection) {
    client->GetLANServers();
    Answer(7, {{"si_name", "first"}, {"si_map", "demo"}, {"si_gameType", "CTF"}, {"si_usePass", "1"}}, 2);
    ASSERT_EQ(scan().Num(), 1);
    // The built answer holds no nicknames, so one is written straight into the listed entry before
    // the details are read from it.
    std::strcpy(const_cast<char*>(scan().GetServer(0).nickname[0]), "ann");
    menu.SetStateInt("serverList_sel_0", 0);
    scan().GUIUpdateSelected();
    EXPECT_STREQ(menu.GetStateString("server_name"), "first");
    EXPECT_STREQ(menu.GetStateString("server_gameType"), "CTF");
    EXPECT_STREQ(menu.GetStateString("server_IP"), "192.0.2.7:28004");
    EXPECT_STREQ(menu.GetStateString("server_passworded"), "PASSWORD REQUIRED");
    EXPECT_STREQ(menu.GetStateString("server_map"), "demo");
    EXPECT_STREQ(menu.GetStateString("player1"), "ann");
    EXPECT_STREQ(menu.GetStateString("player3"), "") << "beyond the players listed";

    const char* const details[] = {"server_name", "player1", "player2", "player3", "player4", "player5",
                                   "player6", "player7", "player8", "server_map", "browser_levelshot",
                                   "server_gameType", "server_IP", "server_passworded"};
    // Every field is filled first, so an empty one afterwards must have been cleared by
    // GUIUpdateSelected.
    for (const char* name : details) {
        menu.SetStateString(name, "x");
    }
    menu.SetStateInt("serverList_sel_0", -1);
    scan().GUIUpdateSelected();
    for (const char* name : details) {
        // The default tells a cleared field from a missing one: a key that was deleted would come
        // back as "unset" and fail.
        EXPECT_STREQ(menu.GetStateString(name, "unset"), "") << name;
    }
}

TEST_F(NetworkServerScanTest, ALanServerAnsweringTwiceIsListedOnce) {
    client->GetLANServers();
    EXPECT_GE(Answer(1, {{"si_name", "one"}}), 0);
    EXPECT_EQ(Answer(1, {{"si_name", "one again"}}), 1);
    EXPECT_EQ(scan().Num(), 1);
    scannedServer_t stale = Server({{"si_name", "old"}});
    stale.challenge = scan().GetChallenge() - 1;
    EXPECT_EQ(scan().InfoResponse(stale), 0);
    clientSession.now += 1000;
    scan().RunFrame();
    EXPECT_TRUE(Printed("Scanned for servers on the LAN"));
    EXPECT_EQ(scan().GetState(), zkServerScan::IDLE);
}

TEST_F(NetworkServerScanTest, AMasterListIsQueried32AtATimeAndEndsAfterTheLastAnswerOrTimeOut) {
    // With the port already open, NetScan goes straight to NET_SCAN without the one-second wait.
    client->InitPort();
    for (int i = 0; i < 100; ++i) {
        // For i from 0 to 99 this gives hosts 1 to 100, all on port 28004.
        scan().AddServer(i, FormatTemp("192.0.2.%d:%d", 1 + i % 200, 28004 + i / 200));
    }
    scan().StartServers(false);
    scan().NetScan();
    EXPECT_EQ(scan().GetState(), zkServerScan::NET_SCAN);
    EXPECT_EQ(scan().GetOutstanding(), 32);
    // The master's list counts as complete once it stops arriving.
    scan().StartServers(true);
    // The round limit keeps a scan that never ends from looping for ever; the state check after
    // the loop then fails. Twenty rounds of 1100 ms allow 22000 ms.
    for (int round = 0; round < 20 && scan().GetState() == zkServerScan::NET_SCAN; ++round) {
        // The odd hosts answer; the even ones never do and time out.
        for (int host = 1; host <= 100; host += 2) {
            scannedServer_t server = Server({{"si_name", "listed"}});
            Sys_StringToNetAddress(FormatTemp("192.0.2.%d:28004", host), server.address, false);
            server.challenge = scan().GetChallenge();
            // All odd hosts answer in each round, including those already listed or not yet asked;
            // the final count of 50 shows that none is listed twice.
            scan().InfoResponse(server);
        }
        EXPECT_LE(scan().GetOutstanding(), 32);
        EXPECT_FALSE(PrintedContaining("Scanned ")) << "not before the last answer or time-out";
        // Longer than the 1000 ms after which an unanswered request times out, so the even hosts
        // give up their places to the next ones.
        clientSession.now += 1100;
        scan().RunFrame();
    }
    EXPECT_EQ(scan().GetState(), zkServerScan::IDLE);
    EXPECT_TRUE(Printed("Scanned 100 servers."));
    // Servers that timed out count as scanned but are not listed: 100 asked, 50 odd hosts listed.
    EXPECT_EQ(scan().Num(), 50);
    // A late answer of a request that timed out.
    scannedServer_t late = Server({{"si_name", "late"}});
    Sys_StringToNetAddress("192.0.2.100:28004", late.address, false);
    late.challenge = scan().GetChallenge();
    EXPECT_EQ(scan().InfoResponse(late), 0);
}

TEST_F(NetworkServerScanTest, AnAnswerAfterItsTimeOutIsFromAnUnknownServer) {
    client->InitPort();
    scan().AddServer(0, "192.0.2.9");
    scan().NetScan();
    // The list is still open to new entries, which keeps the scan in NET_SCAN after its only
    // request has timed out.
    scan().StartServers(true);
    clientSession.now += 1000;
    scan().RunFrame();
    // The address was added without a port, and 28004 was filled in.
    EXPECT_TRUE(Printed("timeout 192.0.2.9:28004"));
    scannedServer_t late = Server({{"si_name", "late"}});
    Sys_StringToNetAddress("192.0.2.9:28004", late.address, false);
    late.challenge = scan().GetChallenge();
    scan().InfoResponse(late);
    EXPECT_TRUE(Printed("zkServerScan::InfoResponse NET_SCAN: reply from unknown 192.0.2.9:28004"));
}


// A scan asked for before the client's port is open opens it and waits a
// second, then starts with a new challenge and its first requests.
TEST_F(NetworkServerScanTest, AScanBeforeThePortIsOpenStartsASecondAfterOpeningIt) {
    client->ClosePort();
    clientSession.step = 0;
    const int challenge = scan().GetChallenge();
    scan().AddServer(0, "192.0.2.9");
    scan().NetScan();
    EXPECT_EQ(scan().GetState(), zkServerScan::INIT_WAIT);
    EXPECT_TRUE(client->IsPortOpen());
    EXPECT_EQ(scan().GetOutstanding(), 0) << "nothing asked yet";
    clientSession.now += 999;
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::INIT_WAIT);
    clientSession.now += 1;
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::NET_SCAN);
    // The challenge moves on for the new scan, so answers carrying the earlier value are stale.
    EXPECT_EQ(scan().GetChallenge(), challenge + 1);
    EXPECT_EQ(scan().GetOutstanding(), 1);
}

// The host's clock wraps after about 25 days of running: a scan started
// just before the wrap waits, times its answers and ends as any other.
TEST_F(NetworkServerScanTest, ScansRunOnThroughTheClocksWrap) {
    clientSession.step = 0;
    // A plain += past the largest int would be signed overflow, which is undefined; ClockAddMs
    // wraps instead.
    const auto later = [this](int ms) { clientSession.now = ClockAddMs(clientSession.now, ms); };
    // The largest value is 300 ms away, so the one-second wait for the port already crosses the
    // wrap.
    clientSession.now = std::numeric_limits<int>::max() - 300;
    client->ClosePort();
    scan().AddServer(0, "192.0.2.9");
    scan().NetScan();
    later(999);
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::INIT_WAIT);
    later(1);
    scan().RunFrame();
    ASSERT_EQ(scan().GetState(), zkServerScan::NET_SCAN);
    scan().StartServers(true);
    later(200);
    scannedServer_t answer = Server({{"si_name", "across"}});
    Sys_StringToNetAddress("192.0.2.9:28004", answer.address, false);
    answer.challenge = scan().GetChallenge();
    ASSERT_EQ(scan().InfoResponse(answer), 0);
    EXPECT_EQ(scan().GetServer(0).ping, 200);
    // Together with the 200 ms above this is 10000 ms after StartServers(true), and the scan is
    // still open although its one server has answered. At 10201 ms it is over.
    later(9800);
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::NET_SCAN) << "the master's list may still arrive";
    later(201);
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::IDLE);
    EXPECT_TRUE(Printed("Scanned 1 servers."));

    clientSession.now = std::numeric_limits<int>::max() - 500;
    client->GetLANServers();
    // Starting 500 ms before the largest value, 700 ms lands beyond the wrap, yet the ping must
    // still come out as 700. Then 299 more make 999, still scanning, and the last one makes 1000.
    later(700);
    EXPECT_EQ(Answer(1, {{"si_name", "lan"}}), 0);
    EXPECT_EQ(scan().GetServer(0).ping, 700);
    later(299);
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::LAN_SCAN);
    later(1);
    scan().RunFrame();
    EXPECT_EQ(scan().GetState(), zkServerScan::IDLE);
}

// The map's shown name is the server's "si_map" through the language table.
TEST_F(NetworkServerScanTest, TheMapNameIsTranslatedOnArrival) {
    const zkStr id = language.AddString("The Arena");
    client->GetLANServers();
    Answer(4, {{"si_map", id.c_str()}});
    Answer(5, {});
    ASSERT_EQ(scan().Num(), 2);
    EXPECT_STREQ(scan().GetServer(0).serverInfo.GetString("si_mapName", "unset"), "The Arena");
    // Without a map the key is still set, to an empty text, so the default does not show.
    EXPECT_STREQ(scan().GetServer(1).serverInfo.GetString("si_mapName", "unset"), "") << "no map given";
}

}  // namespace
