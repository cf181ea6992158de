// The end of a match as the player of a listen server meets it on the arena:
// with an artificial player beside him, the match starts, its time limit runs
// out and the review brings the scoreboard up unasked: the board is on the
// screen with one row for each of the two players and none for a third, and
// the scoreboard's state the game wrote lists both players, their rows
// flagged and their pings, the game type and the time limit.
//
// The match plays faster than the clock ("timescale"), and every wait is
// counted in the frames the program shows (each runs at least one game tic).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/support/TextPatterns.h"

namespace {

using scoreboardState_t = std::map<std::string, std::string>;

constexpr const char* HOST_NAME = "Hostplayer";
// The countdown (at least four seconds) and the one-minute match, in game tics of 16 ms, with room to spare:
// the frames it takes at the most, a frame playing one tic at the least.
constexpr int MATCH_FRAMES = (4 + 60) * 1000 / 16 + 1000;
constexpr int PICTURE_FRAMES = 120;
constexpr int STATE_FRAMES = 120;
// The board's frame and its rows where the scoreboard puts them, one pixel per unit of the virtual screen.
const rgb_t BOARD_EDGE = {115, 166, 230};
constexpr int EDGE_TOLERANCE = 40;
constexpr int BOARD_LEFT = 100;
constexpr int BOARD_TOP = 60;
constexpr int BOARD_RIGHT = 540;
constexpr int BOARD_BOTTOM = 360;
constexpr int ROW_LEFT = 110;
constexpr int ROW_RIGHT = 530;
constexpr int FIRST_ROW_TOP = 100;
constexpr int ROW_STEP = 30;
constexpr int ROW_HEIGHT = 26;
// A row's white text; the board's dark ground lets the view through only dimly.
constexpr int TEXT_CHANNEL = 180;
constexpr int SHOWN_TEXT_PIXELS = 20;

class GameProcessScoreboardWindow : public GameWindowTest {
protected:
    static int EdgePixels(const xPicture_t& picture) {
        return CountNear(picture, BOARD_LEFT + 10, BOARD_TOP - 1, BOARD_RIGHT - 10, BOARD_TOP + 2, BOARD_EDGE,
                         EDGE_TOLERANCE) +
               CountNear(picture, BOARD_LEFT - 1, BOARD_TOP + 10, BOARD_LEFT + 2, BOARD_BOTTOM - 10, BOARD_EDGE,
                         EDGE_TOLERANCE);
    }
    // The board's top and left edges drawn along most of their length.
    static bool ShowsBoard(const xPicture_t& picture) {
        return picture.width == WINDOW_WIDTH && picture.height == WINDOW_HEIGHT &&
               EdgePixels(picture) >= (BOARD_RIGHT - BOARD_LEFT - 20) + (BOARD_BOTTOM - BOARD_TOP - 20) / 2;
    }
    // The white text pixels of the row (from 1).
    static int RowTextPixels(const xPicture_t& picture, int row) {
        const int top = FIRST_ROW_TOP + ROW_STEP * (row - 1);
        int count = 0;
        for (int y = top; y < top + ROW_HEIGHT; y++) {
            for (int x = ROW_LEFT; x < ROW_RIGHT; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > TEXT_CHANNEL && p.g > TEXT_CHANNEL && p.b > TEXT_CHANNEL ? 1 : 0;
            }
        }
        return count;
    }
    // The scoreboard's state on the host player's "entityState" line; empty when the line names none.
    scoreboardState_t ReadScoreboard(unsigned long window) {
        const size_t from = engine.CurrentOutput().size();
        ConsoleCommand(window, "entityState player1");
        const std::string line = WaitForLineWithinFrames(window, "player1: ", STATE_FRAMES, from);
        scoreboardState_t state;
        const size_t start = line.find(" scoreboard ");
        if (start == std::string::npos) {
            return state;
        }
        for (const textpattern::groups_t& pair :
             textpattern::FindAll(line.substr(start), "\"([^\"]*)\"=\"([^\"]*)\"")) {
            state[pair[1]] = pair[2];
        }
        return state;
    }
    static std::string Get(const scoreboardState_t& state, const std::string& key) {
        const auto found = state.find(key);
        return found != state.end() ? found->second : "<none>";
    }
};

TEST_F(GameProcessScoreboardWindow, TheMatchsEndBringsUpTheScoreboardWithARowForEachPlayer) {
    bool reviewed = false;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+set", "net_ip", "127.0.0.1", "+set",
                   "net_port", std::to_string(servertest::ANY_PORT), "+set", "developer", "1", "+set",
                   "net_allowCheats", "1", "+set", "ui_name", HOST_NAME, "+set", "g_artificialPlayerCount", "1",
                   "+set", "si_timeLimit", "1", "+set", "g_countDown", "4", "+set", "g_gameReviewPause", "3600",
                   "+set", "timescale", "10", "+spawnServer", "arena"}),
        [&](unsigned long window) {
            if (!WaitForMap(window)) {
                ADD_FAILURE() << "the arena never showed";
                ConsoleCommand(window, "quit");
                return;
            }
            DrawSmallFrames(window);
            EXPECT_TRUE(ReadScoreboard(window).empty()) << "nobody asked for the scoreboard during the match";
            reviewed = WaitFramesFor(
                window, MATCH_FRAMES,
                [&] { return engine.CurrentOutput().find("GAMEON -> GAMEREVIEW") != std::string::npos; }, 20);
            if (!reviewed) {
                ConsoleCommand(window, "quit");
                return;
            }
            DrawWholeFrames(window);
            const xPicture_t picture = WaitForPictureWithinFrames(window, ShowsBoard, PICTURE_FRAMES);
            EXPECT_TRUE(ShowsBoard(picture)) << EdgePixels(picture) << " edge pixels; "
                                             << Keep(picture, "review_scoreboard");
            for (int row = 1; row <= 2; row++) {
                EXPECT_GE(RowTextPixels(picture, row), SHOWN_TEXT_PIXELS)
                    << "row " << row << " shows no player; " << Keep(picture, "review_scoreboard");
            }
            EXPECT_LT(RowTextPixels(picture, 3), SHOWN_TEXT_PIXELS)
                << "a third row with two players; " << Keep(picture, "review_scoreboard");

            const scoreboardState_t board = ReadScoreboard(window);
            ASSERT_FALSE(board.empty()) << "the review shows no scoreboard";
            EXPECT_EQ(Get(board, "teamdm"), "0");
            EXPECT_EQ(Get(board, "rank1"), "1");
            EXPECT_EQ(Get(board, "rank2"), "1");
            EXPECT_EQ(Get(board, "rank3"), "0");
            const std::set<std::string> names = {Get(board, "player1"), Get(board, "player2")};
            EXPECT_EQ(names.count(HOST_NAME), 1u) << Get(board, "player1") << ", " << Get(board, "player2");
            EXPECT_EQ(names.size(), 2u) << "two players, two names";
            EXPECT_EQ(names.count(""), 0u);
            EXPECT_EQ(Get(board, "player3"), "");
            // The host's player and the artificial one have no connection a ping could time.
            EXPECT_EQ(Get(board, "player1_ping"), "0");
            EXPECT_EQ(Get(board, "player2_ping"), "0");
            EXPECT_EQ(Get(board, "gameinfo").rfind("Game type: ", 0), 0u) << Get(board, "gameinfo");
            EXPECT_EQ(Get(board, "timeinfo"), "Time limit: 1");
            ConsoleCommand(window, "quit");
        },
        900);
    EXPECT_TRUE(reviewed) << "the match never ended\n" << run.output;
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The time limit was reached."), std::string::npos) << "the time limit ended it";
}

}  // namespace
