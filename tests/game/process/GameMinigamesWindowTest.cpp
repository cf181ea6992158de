// The three games drawn inside GUI windows on the consoles map's north wall,
// played in the engine's window: they advance only while their screens are
// drawn. The player is put before each console's screen ("nextGUI"), looks
// at points of it (the GUI's cursor follows the look) and presses attack;
// the games' state is read back through "entityState", and the pictures
// show their sprites. Everything waits for lines, states or frames, never
// for a clock.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/ConsoleScreens.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/support/TextPatterns.h"

namespace {

using GuiState = std::map<std::string, std::string>;

// Frames a state is waited for: each frame runs one game tic, so a minute of play.
constexpr int STATE_WAIT_FRAMES = 3600;
// Frames between two reads of a state.
constexpr int STATE_READ_FRAMES = 5;
// Frames a listing's line is waited for after its command.
constexpr int LINE_WAIT_FRAMES = 120;
constexpr int RUN_SECONDS = 900;
// The consoles' screens face south 8.25 units in front of the north wall's consoles (their origins on y 1440),
// 48 x 36 units from z 45 to 81, the GUI's 640 x 480 once across them. The player's eyes stay 32 units in front.
using consolescreens::GUI_HEIGHT;
using consolescreens::GUI_WIDTH;
using consolescreens::SCREEN_HEIGHT;
using consolescreens::SCREEN_TOP;
using consolescreens::SCREEN_WIDTH;
constexpr float EYE_Y = consolescreens::SCREEN_Y - 32.0f;
// "setviewpos" puts the eyes this far over the height it is given.
constexpr float SETVIEWPOS_RISE = 0.25f;
// Seen from 32 units with a 90-degree view, a GUI unit is 0.75 pixels of the 640 x 480 window, around the point
// looked at, which shows in the window's middle.
constexpr float PIXELS_PER_GUI_UNIT = 0.75f;

constexpr float BUSTOUT_X = 352.0f;
constexpr float BEARSHOOT_X = 992.0f;
constexpr float SHOOTER_X = 1472.0f;
constexpr float ARCADE_X = 832.0f;

struct guiPoint_t {
    float x, y;
};

// Where a point of the GUI shows in the window while the player looks at another.
guiPoint_t InWindow(guiPoint_t lookedAt, guiPoint_t point) {
    return {CENTRE_X + (point.x - lookedAt.x) * PIXELS_PER_GUI_UNIT,
            CENTRE_Y + (point.y - lookedAt.y) * PIXELS_PER_GUI_UNIT};
}

int ToInt(const GuiState& state, const std::string& key) {
    const auto found = state.find(key);
    return found == state.end() || found->second.empty() ? -1 : std::atoi(found->second.c_str());
}

float ToFloat(const GuiState& state, const std::string& key) {
    const auto found = state.find(key);
    return found == state.end() || found->second.empty() ? -1.0f : static_cast<float>(std::atof(found->second.c_str()));
}

std::string Shown(const GuiState& state) {
    std::string text;
    for (const auto& [key, value] : state) {
        text += key + "=" + value + " ";
    }
    return text;
}

class GameProcessMinigamesWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec("bind j _attack\nbind k nextGUI\n");
    }

    // Runs the consoles map as a developer map with the mouse left out of the view; the user gets the window
    // once the map shows, drawing small frames. The games step once each time their screens are drawn,
    // whatever the game's clock says, so each frame runs one game tic: the frames the games take to play are
    // the same, and none of them also runs the tics a slow frame would catch up on.
    EngineRun RunOnConsolesMap(const std::function<void(unsigned long window)>& user) {
        return RunWithUser(
            Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+set", "com_fixedTic", "1",
                       "+devmap", "consoles"}),
            [&](unsigned long window) {
                if (!WaitForMap(window)) {
                    ADD_FAILURE() << "the consoles map never showed";
                } else {
                    DrawSmallFrames(window);
                    user(window);
                }
                ConsoleCommand(window, "quit");
            },
            RUN_SECONDS);
    }

    // Presses the "nextGUI" key until the player has been put before the console's screen; false when the
    // command went round every GUI without it.
    bool GoToConsole(unsigned long window, const std::string& console) {
        const std::string teleported = "Teleporting to gui entity \"" + console + "\"";
        for (int press = 0; press < 200; press++) {
            const int before = CountLinesStartingWith(engine.CurrentOutput(), "Teleporting to gui entity");
            const int overBefore = CountLinesStartingWith(engine.CurrentOutput(), "No more gui entities");
            screen.TapKey(window, KEYSYM_K, CENTRE_X, CENTRE_Y);
            while (!ended && CountLinesStartingWith(engine.CurrentOutput(), "Teleporting to gui entity") == before &&
                   CountLinesStartingWith(engine.CurrentOutput(), "No more gui entities") == overBefore) {
                if (!WaitForNewFrames(window)) {
                    return false;
                }
            }
            if (ended) {
                return false;
            }
            const std::string output = engine.CurrentOutput();
            const size_t last = output.rfind("Teleporting to gui entity");
            if (last != std::string::npos && output.compare(last, teleported.size(), teleported) == 0 &&
                CountLinesStartingWith(output, "Teleporting to gui entity") > before) {
                return true;
            }
        }
        return false;
    }

    // Puts the player's eyes straight in front of the GUI's point of the console's screen, facing it: the GUI's
    // cursor goes there.
    void LookAt(unsigned long window, float consoleX, guiPoint_t point) {
        const float x = consoleX + (point.x / GUI_WIDTH - 0.5f) * SCREEN_WIDTH;
        const float z = SCREEN_TOP - point.y / GUI_HEIGHT * SCREEN_HEIGHT - SETVIEWPOS_RISE;
        char command[96];
        std::snprintf(command, sizeof(command), "setviewpos %.2f %.2f %.2f 90", x, EYE_Y, z);
        ConsoleCommand(window, command);
        // The look takes a frame to reach the GUI.
        WaitForNewFrames(window, 2);
    }

    // Presses attack and lets go of it a few frames later: the GUI looked at takes a press of its left button.
    void Press(unsigned long window) {
        screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
        WaitForNewFrames(window, 3);
        screen.ReleaseKey(KEYSYM_J);
        WaitForNewFrames(window, 3);
    }

    // The state of the console's GUI as "entityState" lists it now; empty when no listing came.
    GuiState ReadState(unsigned long window, const std::string& console) {
        const std::string marker = "minigame_state_" + std::to_string(++reads) + "_";
        ConsoleCommand(window, "echo " + marker);
        ConsoleCommand(window, "entityState " + console);
        const std::string line = WaitForLineAfter(window, marker, console + ": ");
        GuiState state;
        const size_t gui = line.find(" gui1 ");
        if (gui == std::string::npos) {
            return state;
        }
        const std::string pairs = line.substr(gui, line.find(" gui2 ") - gui);
        for (const textpattern::groups_t& pair : textpattern::FindAll(pairs, "\"([^\"]*)\"=\"([^\"]*)\"")) {
            state[pair[1]] = pair[2];
        }
        return state;
    }

    // Reads the state, a few frames apart, until it passes the test; the last state read. A state that
    // never passes within the frames fails the test.
    GuiState WaitForState(unsigned long window, const std::string& console,
                          const std::function<bool(const GuiState&)>& test) {
        GuiState state;
        const bool passed = WaitFramesFor(
            window, STATE_WAIT_FRAMES,
            [&] {
                state = ReadState(window, console);
                return test(state);
            },
            STATE_READ_FRAMES);
        EXPECT_TRUE(passed || ended) << console << " did not reach the state within " << STATE_WAIT_FRAMES
                                     << " frames: " << Shown(state);
        return state;
    }

    // The first line that starts with the text after the marker's own line, once printed.
    std::string WaitForLineAfter(unsigned long window, const std::string& marker, const std::string& start) {
        std::string found;
        WaitFramesFor(window, LINE_WAIT_FRAMES, [&] {
            const std::string output = engine.CurrentOutput();
            const size_t echoed = output.find("\n" + marker);
            const size_t line = echoed == std::string::npos ? echoed : output.find("\n" + start, echoed);
            const size_t end = line == std::string::npos ? line : output.find('\n', line + 1);
            if (end != std::string::npos) {
                found = output.substr(line + 1, end - line - 1);
            }
            return !found.empty();
        });
        return found;
    }

    // A whole picture of the frames after the call, once the view holds still around the point looked at;
    // the frames after it are small again.
    xPicture_t StillPicture(unsigned long window) {
        DrawWholeFrames(window);
        xPicture_t picture =
            WaitForStillPicture(window, [](const xPicture_t& p) { return p.width == 640 && p.height == 480; },
                                {CENTRE_X - 100, CENTRE_Y - 100, CENTRE_X + 100, CENTRE_Y + 100}, 400);
        DrawSmallFrames(window);
        return picture;
    }

    // How many pixels of the square of the half size around the window point are near the colour.
    static int NearColour(const xPicture_t& picture, guiPoint_t at, int half, rgb_t colour, int tolerance) {
        const int x = static_cast<int>(std::lround(at.x));
        const int y = static_cast<int>(std::lround(at.y));
        return CountNear(picture, std::max(0, x - half), std::max(0, y - half), std::min(picture.width, x + half + 1),
                         std::min(picture.height, y + half + 1), colour, tolerance);
    }

    int reads = 0;
};

// ---- the brick game ----------------------------------------------------------------------------------------

// The board of the level image: 9 bricks across, from x 11, 68.78 wide; rows from y 24, 21.33 high. Rows 0 to 3
// are full, rows 6 and 7 full but for the middle column.
constexpr float BRICK_LEFT = 11.0f;
constexpr float BRICK_TOP = 24.0f;
constexpr float BRICK_WIDTH = 68.77778f;
constexpr float BRICK_HEIGHT = 21.333334f;
constexpr int BOARD_COLUMNS = 9;
constexpr int BOARD_ROWS = 12;
constexpr int GAP_ROW = 6;
constexpr float PADDLE_MIDDLE_Y = 452.0f;
constexpr int BRICK_POINTS = 100;
constexpr int LIT = 150;

bool BrickAt(int row, int column) { return row < 4 || ((row == 6 || row == 7) && column != BOARD_COLUMNS / 2); }

int SumAt(const xPicture_t& picture, guiPoint_t at) {
    const int x = static_cast<int>(std::lround(at.x));
    const int y = static_cast<int>(std::lround(at.y));
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return -1;
    }
    const uint8_t* p = picture.At(x, y);
    return p[0] + p[1] + p[2];
}

// The middle of the run of lit pixels along the window row that holds the x, -1 when the x is not lit.
float LitRunMiddle(const xPicture_t& picture, int y, int x, bool lit) {
    const auto isLit = [&](int at) {
        return (SumAt(picture, {static_cast<float>(at), static_cast<float>(y)}) > LIT) == lit;
    };
    if (!isLit(x)) {
        return -1.0f;
    }
    int left = x;
    int right = x;
    while (left > 0 && isLit(left - 1)) {
        left--;
    }
    while (right < picture.width - 1 && isLit(right + 1)) {
        right++;
    }
    return (left + right) * 0.5f;
}

// Where along the bottom the picture shows the paddle's middle, in GUI units, while the player looks at the
// point: measured from the gap in the board's sixth row, whose middle is the GUI's.
float PaddleMiddle(const xPicture_t& picture, guiPoint_t lookedAt) {
    const guiPoint_t paddle = InWindow(lookedAt, {lookedAt.x, PADDLE_MIDDLE_Y});
    const float gapGuiX = BRICK_LEFT + BRICK_WIDTH * (BOARD_COLUMNS / 2 + 0.5f);
    const guiPoint_t gap = InWindow(lookedAt, {gapGuiX, BRICK_TOP + BRICK_HEIGHT * (GAP_ROW + 0.5f)});
    const float paddleMiddle = LitRunMiddle(picture, static_cast<int>(paddle.y), static_cast<int>(paddle.x), true);
    const float gapMiddle = LitRunMiddle(picture, static_cast<int>(gap.y), static_cast<int>(gap.x), false);
    if (paddleMiddle < 0.0f || gapMiddle < 0.0f) {
        return -1.0f;
    }
    return gapGuiX + (paddleMiddle - gapMiddle) / PIXELS_PER_GUI_UNIT;
}

// The board's bricks that the picture shows lit, and how many of the level's are gone.
int BricksGone(const xPicture_t& picture, guiPoint_t lookedAt) {
    int gone = 0;
    for (int row = 0; row < BOARD_ROWS; row++) {
        for (int column = 0; column < BOARD_COLUMNS; column++) {
            const guiPoint_t middle = InWindow(lookedAt, {BRICK_LEFT + BRICK_WIDTH * (column + 0.5f),
                                                          BRICK_TOP + BRICK_HEIGHT * (row + 0.5f)});
            const bool shown = SumAt(picture, middle) > LIT;
            if (BrickAt(row, column) && !shown) {
                gone++;
            }
            EXPECT_FALSE(!BrickAt(row, column) && shown) << "a brick in the empty cell " << row << ", " << column;
        }
    }
    return gone;
}

// "NEW GAME" sets out the board; the paddle follows the point looked at along the bottom, and without a ball
// nothing scores. A press launches a ball: each brick it breaks leaves the board and scores 100, and the ball
// that falls past the paddle costs one of the three spare balls.
TEST_F(GameProcessMinigamesWindow, TheBrickGamesPaddleFollowsTheLookAndEachBrokenBrickScoresAHundred) {
    const guiPoint_t middle = {320.0f, 240.0f};
    // Looking below the board keeps the view's own cross in the window's middle off the bricks' middles.
    const guiPoint_t below = {320.0f, 300.0f};
    const guiPoint_t left = {200.0f, 300.0f};
    const guiPoint_t right = {440.0f, 300.0f};
    xPicture_t leftPicture, rightPicture, endPicture;
    GuiState idle, lost;
    const EngineRun run = RunOnConsolesMap([&](unsigned long window) {
        if (!GoToConsole(window, "console_bustout")) {
            ADD_FAILURE() << "nextGUI never reached the brick game";
            return;
        }
        LookAt(window, BUSTOUT_X, middle);
        Press(window);
        LookAt(window, BUSTOUT_X, left);
        leftPicture = StillPicture(window);
        LookAt(window, BUSTOUT_X, right);
        rightPicture = StillPicture(window);
        idle = ReadState(window, "console_bustout");
        LookAt(window, BUSTOUT_X, below);
        Press(window);
        LookAt(window, BUSTOUT_X, {40.0f, 300.0f});
        lost = WaitForState(window, "console_bustout",
                            [](const GuiState& s) { return ToInt(s, "balls_remaining") == 2; });
        LookAt(window, BUSTOUT_X, below);
        endPicture = StillPicture(window);
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NEAR(PaddleMiddle(leftPicture, left), left.x, 4.0f) << Keep(leftPicture, "bustout-left");
    EXPECT_NEAR(PaddleMiddle(rightPicture, right), right.x, 4.0f) << Keep(rightPicture, "bustout-right");
    EXPECT_EQ(BricksGone(leftPicture, left), 0) << Keep(leftPicture, "bustout-left");
    EXPECT_LE(ToInt(idle, "player_score"), 0) << "a score without a ball: " << Shown(idle);
    const int score = ToInt(lost, "player_score");
    ASSERT_EQ(ToInt(lost, "balls_remaining"), 2) << "the ball was never lost: " << Shown(lost);
    EXPECT_GE(score, BRICK_POINTS) << Shown(lost);
    EXPECT_EQ(score % BRICK_POINTS, 0) << Shown(lost);
    EXPECT_EQ(ToInt(lost, "current_level"), 1) << Shown(lost);
    EXPECT_EQ(BricksGone(endPicture, below) * BRICK_POINTS, score) << Keep(endPicture, "bustout-end");
}

// ---- the bear shoot ----------------------------------------------------------------------------------------

// The sliders: 480 wide from x 100, their 16-wide thumb's middle running from 8 in from either end.
constexpr float SLIDER_START = 108.0f;
constexpr float SLIDER_LENGTH = 464.0f;
constexpr float ANGLE_SLIDER_Y = 35.0f;
constexpr float FORCE_SLIDER_Y = 75.0f;
constexpr float ANGLE_HIGH = 90.0f;
constexpr float FORCE_HIGH = 1000.0f;
// Fired at 30.5 degrees with a force of 600 the bear flies fast and flat enough to meet the helicopter whatever
// the wind (up to 100 either way); along the ground, as a new game leaves the turret, it falls short.
constexpr float HIT_ANGLE = 30.5f;
constexpr float HIT_FORCE = 600.0f;
const guiPoint_t NEW_GAME = {320.0f, 225.0f};
const guiPoint_t FIRE = {320.0f, 435.0f};
const guiPoint_t HELICOPTER = {582.0f, 132.0f};
const guiPoint_t GOAL = {582.0f, 196.0f};
const rgb_t HELICOPTER_GREEN = {51, 230, 77};
const rgb_t GOAL_YELLOW = {242, 230, 51};

TEST_F(GameProcessMinigamesWindow, TheBearShootScoresOnlyTheBearThatHitsTheHelicopter) {
    xPicture_t started;
    GuiState begun, missed, aimed, hit;
    const EngineRun run = RunOnConsolesMap([&](unsigned long window) {
        if (!GoToConsole(window, "console_bearshoot")) {
            ADD_FAILURE() << "nextGUI never reached the bear shoot";
            return;
        }
        LookAt(window, BEARSHOOT_X, NEW_GAME);
        // The picture of the new game follows its state as closely as before.
        DrawWholeFrames(window);
        Press(window);
        begun = WaitForState(window, "console_bearshoot", [](const GuiState& s) {
            return ToInt(s, "fire_ready") == 1 && ToFloat(s, "time_remaining") > 0.0f;
        });
        WaitForNewFrames(window, 2);
        started = screen.Capture(window);
        DrawSmallFrames(window);
        LookAt(window, BEARSHOOT_X, FIRE);
        Press(window);
        missed = WaitForState(window, "console_bearshoot", [](const GuiState& s) { return ToInt(s, "landed") >= 1; });
        LookAt(window, BEARSHOOT_X, {SLIDER_START + SLIDER_LENGTH * HIT_ANGLE / ANGLE_HIGH, ANGLE_SLIDER_Y});
        Press(window);
        LookAt(window, BEARSHOOT_X, {SLIDER_START + SLIDER_LENGTH * HIT_FORCE / FORCE_HIGH, FORCE_SLIDER_Y});
        Press(window);
        aimed = ReadState(window, "console_bearshoot");
        LookAt(window, BEARSHOOT_X, FIRE);
        Press(window);
        hit = WaitForState(window, "console_bearshoot", [](const GuiState& s) { return ToInt(s, "landed") >= 2; });
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(NearColour(started, InWindow(NEW_GAME, HELICOPTER), 10, HELICOPTER_GREEN, 60), 200)
        << "no helicopter: " << Keep(started, "bearshoot-started");
    EXPECT_GT(NearColour(started, InWindow(NEW_GAME, GOAL), 10, GOAL_YELLOW, 60), 200)
        << "no goal: " << Keep(started, "bearshoot-started");
    EXPECT_LE(ToInt(begun, "player_score"), 0) << Shown(begun);
    EXPECT_EQ(ToInt(missed, "shots"), 1) << Shown(missed);
    EXPECT_LE(ToInt(missed, "player_score"), 0) << "a bear along the ground scored: " << Shown(missed);
    EXPECT_NEAR(ToFloat(aimed, "bearTurretAngle"), HIT_ANGLE, 1.0f) << Shown(aimed);
    EXPECT_NEAR(ToFloat(aimed, "bearTurretForce"), HIT_FORCE, 12.0f) << Shown(aimed);
    EXPECT_EQ(ToInt(hit, "shots"), 2) << Shown(hit);
    EXPECT_EQ(ToInt(hit, "player_score"), 1) << "the aimed bear did not hit: " << Shown(hit);
    EXPECT_LT(ToFloat(hit, "time_remaining"), ToFloat(begun, "time_remaining")) << "the clock stood";
    EXPECT_LE(ToInt(hit, "current_level"), 1) << Shown(hit);
}

// ---- the space shooter -------------------------------------------------------------------------------------

const guiPoint_t START = {80.0f, 45.0f};
const rgb_t ROCK_BROWN = {179, 128, 89};
constexpr int ROCK_POINTS = 100;
constexpr int ROCK_DAMAGE = 10;

// "START" starts the level; a shot into the corner, where no rock flies, counts as a shot that missed (the rocks
// come from 3000 units off, where they show near the middle, and the shot comes long before the first is close);
// one at a rock under the crosshair breaks it and scores its 100 points; a rock that gets through costs 10 health.
TEST_F(GameProcessMinigamesWindow, TheSpaceShooterScoresTheRockShotAndLosesHealthToTheOneThatGetsThrough) {
    xPicture_t aimedPicture;
    GuiState begun, aimed, hit, damaged;
    const EngineRun run = RunOnConsolesMap([&](unsigned long window) {
        if (!GoToConsole(window, "console_shooter")) {
            ADD_FAILURE() << "nextGUI never reached the space shooter";
            return;
        }
        LookAt(window, SHOOTER_X, START);
        Press(window);
        begun = WaitForState(window, "console_shooter",
                             [](const GuiState& s) { return ToInt(s, "player_health") == 100; });
        Press(window);
        LookAt(window, SHOOTER_X, {320.0f, 240.0f});
        // The rock under the crosshair is pictured and shot as soon as the state names it, as before.
        DrawWholeFrames(window);
        aimed = WaitForState(window, "console_shooter", [](const GuiState& s) {
            return s.count("target_info") != 0 && s.at("target_info") != "No Target";
        });
        WaitForNewFrames(window, 2);
        aimedPicture = screen.Capture(window);
        Press(window);
        DrawSmallFrames(window);
        hit = WaitForState(window, "console_shooter", [](const GuiState& s) { return ToInt(s, "player_score") > 0; });
        damaged = WaitForState(window, "console_shooter",
                               [](const GuiState& s) { return ToInt(s, "player_health") < 100; });
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(ToInt(begun, "player_score"), 0) << Shown(begun);
    EXPECT_NE(aimed.count("target_info"), 0u) << Shown(aimed);
    EXPECT_GT(NearColour(aimedPicture, {CENTRE_X, CENTRE_Y}, 40, ROCK_BROWN, 60), 100)
        << "no rock under the crosshair: " << Keep(aimedPicture, "shooter-aimed");
    EXPECT_EQ(ToInt(hit, "player_score"), ROCK_POINTS) << Shown(hit);
    EXPECT_EQ(hit["player_accuracy"], "50%") << "one shot of two hit: " << Shown(hit);
    const int health = ToInt(damaged, "player_health");
    EXPECT_LT(health, 100) << Shown(damaged);
    EXPECT_GT(health, 0) << Shown(damaged);
    EXPECT_EQ((100 - health) % ROCK_DAMAGE, 0) << Shown(damaged);
    EXPECT_EQ(ToInt(damaged, "player_score"), ROCK_POINTS) << "a rock that got through scored: " << Shown(damaged);
}

// ---- the maze cabinet ----------------------------------------------------------------------------------------

// The cabinet's maze of 20-unit cells from (130, 50) on its screen: the consoles map's maze, walls but for the
// corridor along row 10, up column 9 and along row 4 (pellets in every corridor cell but the start) and the pen.
constexpr float MAZE_LEFT = 130.0f;
constexpr float MAZE_TOP = 50.0f;
constexpr float MAZE_CELL = 20.0f;
const guiPoint_t INSERT_COIN = {320.0f, 370.0f};
const rgb_t MAZE_WALL = {26, 38, 153};
const rgb_t MAZE_FLOOR = {0, 0, 0};
const rgb_t MAZE_PELLET = {255, 230, 178};

// The GUI point at the offset within the maze's cell.
guiPoint_t MazePoint(int cellX, int cellY, float offsetX, float offsetY) {
    return {MAZE_LEFT + cellX * MAZE_CELL + offsetX, MAZE_TOP + cellY * MAZE_CELL + offsetY};
}

// "INSERT COIN" starts a game whose score counts up as the piece runs east eating the pellets of its row; the
// screen shows the maze meanwhile: its walls, its corridor's floor and the pellets of the column not reached yet.
TEST_F(GameProcessMinigamesWindow, TheMazeCabinetDrawsItsMazeWhileTheGameRuns) {
    const guiPoint_t middle = {320.0f, 240.0f};
    xPicture_t playing;
    GuiState running;
    const EngineRun run = RunOnConsolesMap([&](unsigned long window) {
        if (!GoToConsole(window, "console_arcade")) {
            ADD_FAILURE() << "nextGUI never reached the maze cabinet";
            return;
        }
        LookAt(window, ARCADE_X, INSERT_COIN);
        Press(window);
        running = WaitForState(window, "console_arcade",
                               [](const GuiState& s) { return ToInt(s, "gameover") == 0 && ToInt(s, "score") > 0; });
        LookAt(window, ARCADE_X, middle);
        playing = StillPicture(window);
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_GT(ToInt(running, "score"), 0) << "the game never ran: " << Shown(running);
    const struct {
        const char* what;
        guiPoint_t at;
        int half;
        rgb_t colour;
        int least;
    } shown[] = {
        {"a wall", MazePoint(5, 6, 10.0f, 10.0f), 4, MAZE_WALL, 50},
        {"a wall below the corridor", MazePoint(3, 15, 10.0f, 10.0f), 4, MAZE_WALL, 50},
        {"the corridor's floor", MazePoint(13, 4, 3.0f, 3.0f), 1, MAZE_FLOOR, 6},
        {"a pellet up column 9", MazePoint(9, 6, 10.0f, 10.0f), 1, MAZE_PELLET, 4},
        {"a pellet along row 4", MazePoint(15, 4, 10.0f, 10.0f), 1, MAZE_PELLET, 4},
    };
    for (const auto& s : shown) {
        EXPECT_GE(NearColour(playing, InWindow(middle, s.at), s.half, s.colour, 40), s.least)
            << "no " << s.what << " on the screen: " << Keep(playing, "arcade-playing");
    }
}

}  // namespace
