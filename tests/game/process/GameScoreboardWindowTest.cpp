// The scoreboard as the player of a listen server meets it on the arena, with
// an artificial player beside him: in the warm-up Tab holds it up and letting
// go takes it down; once he is ready the match starts, its time limit runs
// out and the review brings the scoreboard up unasked. The board is on the
// screen with one row for each of the two players and none for a third (in a
// team match one row in each team's list), and the scoreboard's state the
// game wrote lists both players, their rows flagged and their pings, the
// game type and the time limit.
//
// The match plays faster than the clock ("timescale"), and every wait is
// counted in the frames the program shows (each runs at least one game tic).

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/support/TextPatterns.h"

namespace {

using scoreboardState_t = std::map<std::string, std::string>;

constexpr const char* HOST_NAME = "Hostplayer";
// The countdown (at least four seconds) and the one-minute match, in game tics of 16 ms, with room to spare:
// the frames it takes at the most, a frame playing one tic at the least.
constexpr int MATCH_FRAMES = processoutput::FramesIn(4 + 60) + 1000;
constexpr int PICTURE_FRAMES = 120;
// The artificial player joins within a few seconds of play.
constexpr int WARM_UP_FRAMES = processoutput::FramesIn(10);
constexpr int STATE_FRAMES = 120;
// The board's frame where the scoreboard puts it, one pixel per unit of the virtual screen.
const rgb_t BOARD_EDGE = {115, 166, 230};
constexpr int EDGE_TOLERANCE = 40;
constexpr int BOARD_LEFT = 100;
constexpr int BOARD_TOP = 60;
constexpr int BOARD_RIGHT = 540;
constexpr int BOARD_BOTTOM = 360;
// A row's white text; the board's dark ground lets the view through only dimly.
constexpr int TEXT_CHANNEL = 180;
constexpr int SHOWN_TEXT_PIXELS = 20;

using region_t = DataSetWindowTest::region_t;

// What the review shows in a kind of match: the two rows of the players and a row after them that stays empty, on
// the screen and by their keys in the scoreboard's state.
struct boardLayout_t {
    const char* gameType;
    const char* teamdm;
    region_t shownRows[2];
    region_t emptyRow;
    const char* rowFlags[2];
    const char* emptyFlag;
    const char* names[2];
    const char* pings[2];
};

// A failure names the kind of match.
void PrintTo(const boardLayout_t& layout, std::ostream* out) { *out << layout.gameType; }

const boardLayout_t LAYOUTS[] = {
    {"deathmatch", "0", {{110, 100, 530, 126}, {110, 130, 530, 156}}, {110, 160, 530, 186}, {"rank1", "rank2"},
     "rank3", {"player1", "player2"}, {"player1_ping", "player2_ping"}},
    {"Team DM", "1", {{110, 124, 315, 148}, {325, 124, 530, 148}}, {110, 150, 315, 174}, {"red1_rank", "blue1_rank"},
     "red2_rank", {"red1", "blue1"}, {"red1_ping", "blue1_ping"}},
};

class GameProcessScoreboardWindow : public GameWindowTest, public testing::WithParamInterface<boardLayout_t> {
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
    // The white text pixels of the row.
    static int TextPixels(const xPicture_t& picture, region_t row) {
        int count = 0;
        for (int y = row.y0; y < row.y1; y++) {
            for (int x = row.x0; x < row.x1; x++) {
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
    // The board with both players' rows written.
    static bool ShowsBothRows(const xPicture_t& picture, const boardLayout_t& layout) {
        return ShowsBoard(picture) && TextPixels(picture, layout.shownRows[0]) >= SHOWN_TEXT_PIXELS &&
               TextPixels(picture, layout.shownRows[1]) >= SHOWN_TEXT_PIXELS;
    }
    // The board on the screen: its frame, the players' rows written, the row after them empty.
    void ExpectBoardOnScreen(const xPicture_t& picture, const boardLayout_t& layout) {
        EXPECT_TRUE(ShowsBoard(picture)) << EdgePixels(picture) << " edge pixels; "
                                         << Keep(picture, "review_scoreboard");
        for (const region_t& row : layout.shownRows) {
            EXPECT_GE(TextPixels(picture, row), SHOWN_TEXT_PIXELS)
                << "the row at " << row.x0 << ", " << row.y0 << " shows no player; "
                << Keep(picture, "review_scoreboard");
        }
        EXPECT_LT(TextPixels(picture, layout.emptyRow), SHOWN_TEXT_PIXELS)
            << "a third row with two players; " << Keep(picture, "review_scoreboard");
    }
    // The review's board in the state the game wrote: both players' rows flagged with their names and pings.
    static void ExpectBoardState(const scoreboardState_t& board, const boardLayout_t& layout) {
        EXPECT_EQ(Get(board, "teamdm"), layout.teamdm);
        std::set<std::string> names;
        for (int row = 0; row < 2; row++) {
            EXPECT_EQ(Get(board, layout.rowFlags[row]), "1") << layout.rowFlags[row];
            names.insert(Get(board, layout.names[row]));
            // The host's player and the artificial one have no connection a ping could time.
            EXPECT_EQ(Get(board, layout.pings[row]), "0") << layout.pings[row];
        }
        EXPECT_EQ(Get(board, layout.emptyFlag), "0") << layout.emptyFlag;
        EXPECT_EQ(names.count(HOST_NAME), 1u) << Get(board, layout.names[0]) << ", " << Get(board, layout.names[1]);
        EXPECT_EQ(names.size(), 2u) << "two players, two names";
        EXPECT_EQ(names.count(""), 0u);
        EXPECT_EQ(Get(board, "gameinfo"), std::string("Game type: ") + layout.gameType);
        EXPECT_EQ(Get(board, "timeinfo"), "Time limit: 1");
    }
};

TEST_P(GameProcessScoreboardWindow, TabHoldsUpTheScoreboardAndTheMatchsEndBringsItUpWithARowForEachPlayer) {
    const boardLayout_t& layout = GetParam();
    bool reviewed = false;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+set", "net_ip", "127.0.0.1", "+set",
                   "net_port", std::to_string(servertest::ANY_PORT), "+set", "developer", "1", "+set",
                   "net_allowCheats", "1", "+set", "ui_name", HOST_NAME, "+set", "si_gameType", layout.gameType,
                   "+set", "g_artificialPlayerCount", "1", "+set", "si_warmup", "1", "+set", "si_timeLimit", "1",
                   "+set", "g_countDown", "4", "+set", "g_gameReviewPause", "3600", "+set", "timescale", "10",
                   "+spawnServer", "arena"}),
        [&](unsigned long window) {
            if (!WaitForMap(window)) {
                ADD_FAILURE() << "the arena never showed";
                ConsoleCommand(window, "quit");
                return;
            }
            DrawSmallFrames(window);
            EXPECT_TRUE(ReadScoreboard(window).empty()) << "nobody asked for the scoreboard";
            // The warm-up waits for the host's player, whatever the pictures take.
            DrawWholeFrames(window);
            screen.PressKey(window, KEYSYM_TAB, CENTRE_X, CENTRE_Y);
            ExpectBoardOnScreen(WaitForPictureWithinFrames(
                                    window, [&](const xPicture_t& p) { return ShowsBothRows(p, layout); },
                                    WARM_UP_FRAMES),
                                layout);
            screen.ReleaseKey(KEYSYM_TAB);
            const xPicture_t down = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return !ShowsBoard(p); }, PICTURE_FRAMES);
            EXPECT_FALSE(ShowsBoard(down)) << "the board stays up without Tab; " << Keep(down, "scoreboard_down");
            EXPECT_EQ(engine.CurrentOutput().find("WARMUP -> COUNTDOWN"), std::string::npos) << "nobody was ready";
            DrawSmallFrames(window);
            ConsoleCommand(window, "ui_ready Ready");
            reviewed = WaitFramesFor(
                window, MATCH_FRAMES,
                [&] { return engine.CurrentOutput().find("GAMEON -> GAMEREVIEW") != std::string::npos; }, 20);
            if (reviewed) {
                DrawWholeFrames(window);
                ExpectBoardOnScreen(WaitForPictureWithinFrames(
                                        window, [&](const xPicture_t& p) { return ShowsBothRows(p, layout); },
                                        PICTURE_FRAMES),
                                    layout);
                const scoreboardState_t board = ReadScoreboard(window);
                EXPECT_FALSE(board.empty()) << "the review shows no scoreboard";
                ExpectBoardState(board, layout);
            }
            ConsoleCommand(window, "quit");
        },
        900);
    EXPECT_TRUE(reviewed) << "the match never ended\n" << run.output;
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("The time limit was reached."), std::string::npos) << "the time limit ended it";
}

INSTANTIATE_TEST_SUITE_P(GameProcessScoreboardWindows, GameProcessScoreboardWindow, testing::ValuesIn(LAYOUTS),
                         [](const testing::TestParamInfo<boardLayout_t>& info) {
                             return std::string(info.param.teamdm[0] == '1' ? "TeamMatch" : "Deathmatch");
                         });

}  // namespace
