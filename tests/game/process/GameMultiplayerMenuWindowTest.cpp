// The main menu's multiplayer screens as a player meets them in the window: Multiplayer, then Create Server, shows
// the arena in the map list, and Start (after a click on its row) makes the program a listen server on the arena
// with the host's own player in it; and a second program's Join LAN Server lists a server the test started, and a
// click on its row and on Join takes the player into that server's game.
//
// A LAN scan asks the fixed ports of the LAN servers, which a test may not take (other runs share the machine):
// the server here takes a port from the system, and a LAN scan run from the console is followed at once by a
// "serverInfo" that asks that server, so its answer reaches the list during the scan as a LAN answer would. Everything is waited for in frames and
// pictures, never timed.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/support/TextPatterns.h"

namespace {

// The middle of the main menu's Multiplayer button, of the multiplayer screen's Create Server and Join LAN Server,
// and the tops of the last two.
constexpr int MULTIPLAYER_X = 135;
constexpr int MULTIPLAYER_Y = 206;
constexpr int MENU_BUTTON_LEFT = 220;
constexpr int MENU_BUTTON_WIDTH = 200;
constexpr int CREATE_SERVER_TOP = 200;
constexpr int JOIN_LAN_TOP = 250;
constexpr int CREATE_SERVER_Y = 220;
constexpr int JOIN_LAN_Y = 270;
// The buttons along the bottom of the screens: their top row and width; the create screen's Start and Back, the LAN
// screen's Refresh, Join and Back by their left ends; the middle row and Start's and Join's middles.
constexpr int BOTTOM_TOP = 390;
constexpr int BOTTOM_WIDTH = 160;
constexpr int START_LEFT = 140;
constexpr int CREATE_BACK_LEFT = 340;
constexpr int REFRESH_LEFT = 60;
constexpr int JOIN_LEFT = 240;
constexpr int LAN_BACK_LEFT = 420;
constexpr int BOTTOM_Y = 408;
constexpr int START_X = 220;
constexpr int JOIN_X = 320;
// The first row of the map list and of the server list: its text's band and a point on it.
constexpr DataSetWindowTest::region_t MAP_ROW = {64, 218, 306, 240};
constexpr DataSetWindowTest::region_t SERVER_ROW = {64, 218, 576, 240};
constexpr int ROW_X = 100;
constexpr int ROW_Y = 229;
// A row's light text: pixels above the sum, at least the count of them.
constexpr int ROW_TEXT_SUM = 500;
constexpr int ROW_TEXT_PIXELS = 30;
// Frames a step may take: a map load (listen server and client alike) stays within the first; one query of the
// server and its answer within the second, and so many queries are made at the most.
constexpr int LOAD_FRAMES = 3000;
constexpr int ANSWER_FRAMES = 60;
constexpr int QUERIES = 8;
// The scan and the query of the test's server, in a configuration file of the program's saved game folder.
constexpr const char* SAVED_CONFIG_FOLDER = "save/baseve/";
constexpr const char* LAN_QUERY_CONFIG = "lanquery.cfg";

class GameProcessMultiplayerMenuWindow : public GameWindowTest {
protected:
    static bool ShowsMultiplayerScreen(const xPicture_t& picture) {
        return !ShowsMainMenu(picture) && ShowsButtonTop(picture, MENU_BUTTON_LEFT, CREATE_SERVER_TOP, MENU_BUTTON_WIDTH) &&
               ShowsButtonTop(picture, MENU_BUTTON_LEFT, JOIN_LAN_TOP, MENU_BUTTON_WIDTH);
    }
    static bool ShowsCreateScreen(const xPicture_t& picture) {
        return !ShowsMultiplayerScreen(picture) && ShowsButtonTop(picture, START_LEFT, BOTTOM_TOP, BOTTOM_WIDTH) &&
               ShowsButtonTop(picture, CREATE_BACK_LEFT, BOTTOM_TOP, BOTTOM_WIDTH);
    }
    static bool ShowsLanScreen(const xPicture_t& picture) {
        return !ShowsMultiplayerScreen(picture) && ShowsButtonTop(picture, REFRESH_LEFT, BOTTOM_TOP, BOTTOM_WIDTH) &&
               ShowsButtonTop(picture, LAN_BACK_LEFT, BOTTOM_TOP, BOTTOM_WIDTH);
    }
    static bool ShowsRow(const xPicture_t& picture, region_t row) {
        return LitPixels(picture, row, ROW_TEXT_SUM) >= ROW_TEXT_PIXELS;
    }
    static bool ShowsServerRowAndJoin(const xPicture_t& picture) {
        return ShowsLanScreen(picture) && ShowsRow(picture, SERVER_ROW) &&
               ShowsButtonTop(picture, JOIN_LEFT, BOTTOM_TOP, BOTTOM_WIDTH);
    }
    static std::vector<std::string> MenuArguments(const std::vector<std::string>& settings) {
        std::vector<std::string> words = {"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0",
                                          "+set", "net_ip",          "127.0.0.1"};
        words.insert(words.end(), settings.begin(), settings.end());
        return Arguments(words);
    }
    // From the main menu to the multiplayer screen; false (the program told to quit) when either never shows.
    bool OpenMultiplayer(unsigned long window, xPicture_t& menu, xPicture_t& multiplayer) {
        menu = WaitForPicture(window, ShowsMainMenu);
        if (ShowsMainMenu(menu)) {
            ClickAt(window, MULTIPLAYER_X, MULTIPLAYER_Y);
            multiplayer = WaitForPicture(window, ShowsMultiplayerScreen);
        }
        if (!ShowsMultiplayerScreen(multiplayer)) {
            ConsoleCommand(window, "quit");
            return false;
        }
        return true;
    }
};

TEST_F(GameProcessMultiplayerMenuWindow, CreateServerOnTheArenaMakesAListenServerWithTheHostsPlayerInIt) {
    xPicture_t menu, multiplayer, create, map;
    std::string spawned;
    const EngineRun run = RunWithUser(
        MenuArguments({"+set", "net_port", std::to_string(servertest::ANY_PORT)}), [&](unsigned long window) {
            if (!OpenMultiplayer(window, menu, multiplayer)) {
                return;
            }
            ClickAt(window, CENTRE_X, CREATE_SERVER_Y);
            create = WaitForPicture(window, [](const xPicture_t& p) {
                return ShowsCreateScreen(p) && ShowsRow(p, MAP_ROW);
            });
            if (ShowsCreateScreen(create)) {
                ClickAt(window, ROW_X, ROW_Y);
                const size_t from = engine.OutputSize();
                ClickAt(window, START_X, BOTTOM_Y);
                spawned = WaitForLineWithinFrames(window, servertest::SPAWNED_LINE_START, LOAD_FRAMES, from);
                map = WaitForPictureWithinFrames(window, [](const xPicture_t& p) { return ShowsMap(p); }, LOAD_FRAMES);
                ConsoleCommand(window, "si_map");
                ConsoleCommand(window, "serverStats");
            }
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "mp-menu-main");
    ASSERT_TRUE(ShowsMultiplayerScreen(multiplayer)) << "Multiplayer showed no screen: " << Keep(multiplayer, "mp-menu");
    ASSERT_TRUE(ShowsCreateScreen(create) && ShowsRow(create, MAP_ROW))
        << "Create Server showed no map to choose: " << Keep(create, "mp-menu-create");
    ASSERT_NE(spawned, "") << "Start started no server\n" << processoutput::Tail(run.output);
    EXPECT_TRUE(ShowsMap(map)) << "the arena never showed: " << Keep(map, "mp-menu-arena");
    EXPECT_NE(run.output.find("\"si_map\" is:\"arena\""), std::string::npos) << "the server is not on the arena";
    textpattern::groups_t host;
    EXPECT_TRUE(textpattern::Search(run.output, "client +0: [^,\n]+, local,", host))
        << "the host's player is not in the game\n" << processoutput::Tail(run.output);
}

TEST_F(GameProcessMultiplayerMenuWindow, JoinLanServerListsTheServerAndAClickOnItsRowAndJoinEntersItsGame) {
    EngineProcess server;
    // The data set alone, as the window's program has it: the data must be the same for the server to admit it.
    PrepareProcess(server);
    const int port = servertest::StartGameServer(server, {}, "arena");
    ASSERT_NE(port, 0) << server.CurrentOutput();
    // Typed at the console the address would lose its colon: the query is a configuration file the console runs.
    engine.WriteFile(std::string(SAVED_CONFIG_FOLDER) + LAN_QUERY_CONFIG,
                     "LANScan\nserverInfo 127.0.0.1:" + std::to_string(port) + "\n");
    xPicture_t menu, multiplayer, lan, listed, joined;
    std::string snapshot;
    const EngineRun run = RunWithUser(MenuArguments({"+set", "net_verbose", "1"}), [&](unsigned long window) {
        if (!OpenMultiplayer(window, menu, multiplayer)) {
            return;
        }
        ClickAt(window, CENTRE_X, JOIN_LAN_Y);
        lan = WaitForPicture(window, ShowsLanScreen);
        for (int query = 0; query < QUERIES && ShowsLanScreen(lan) && !ShowsRow(listed, SERVER_ROW); query++) {
            ConsoleCommand(window, std::string("exec ") + LAN_QUERY_CONFIG);
            listed = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return ShowsLanScreen(p) && ShowsRow(p, SERVER_ROW); },
                ANSWER_FRAMES);
        }
        if (ShowsRow(listed, SERVER_ROW)) {
            ClickAt(window, ROW_X, ROW_Y);
            listed = WaitForPicture(window, ShowsServerRowAndJoin);
            const size_t from = engine.OutputSize();
            ClickAt(window, JOIN_X, BOTTOM_Y);
            snapshot = WaitForLineWithinFrames(window, "received first snapshot", LOAD_FRAMES, from);
            joined = WaitForPictureWithinFrames(window, [](const xPicture_t& p) { return ShowsMap(p); }, LOAD_FRAMES);
        }
        ConsoleCommand(window, "quit");
    });
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMultiplayerScreen(multiplayer)) << "Multiplayer showed no screen: " << Keep(multiplayer, "mp-menu");
    ASSERT_TRUE(ShowsLanScreen(lan)) << "Join LAN Server showed no list: " << Keep(lan, "mp-menu-lan");
    ASSERT_TRUE(ShowsServerRowAndJoin(listed)) << "the server never showed in the list with Join beside it: "
                                               << Keep(listed, "mp-menu-lan-listed") << "\n"
                                               << processoutput::Tail(run.output);
    EXPECT_NE(run.output.find("\"0\" resolved to localhost:" + std::to_string(port)), std::string::npos)
        << "Join did not join the listed server\n" << processoutput::Tail(run.output);
    EXPECT_NE(snapshot, "") << "the player never entered the server's game\n"
                            << processoutput::Tail(run.output) << "\nthe server:\n" << processoutput::Tail(serverRun.output);
    EXPECT_TRUE(ShowsMap(joined)) << "the arena never showed: " << Keep(joined, "mp-menu-joined");
}

}  // namespace
