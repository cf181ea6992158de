// The pointer on a screen without a window manager, as a player meets it:
// nothing hands the window the focus or puts the pointer into it. Whether the
// pointer starts outside the window or already inside it, the main menu takes
// its clicks (Load Game opens the panel of saves, Back closes it, New Game
// loads the demo map) and in play a mouse move turns the player, with the
// pointer never leaving the window and coming back.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

constexpr boundKey_t VIEW_KEY = KEY_F9;
// The main menu's New Game button.
constexpr int NEW_GAME_X = 320;
constexpr int NEW_GAME_Y = 260;
// The window's place on the screen, and a point of the screen well away from it.
constexpr int WINDOW_LEFT = 0;
constexpr int WINDOW_TOP = 0;
constexpr int OUTSIDE_MARGIN = 20;
// The mouse move in play, in counts, and the turn it makes: the default sensitivity (5) times the default
// yaw scale (0.022 degrees a count), to the right, which lowers the yaw.
constexpr int MOVE_COUNTS = 200;
constexpr float EXPECTED_TURN = -22.0f;
constexpr float TURN_TOLERANCE = 1.0f;
// Frames a mouse move may take to reach the view: each read of the view is a frame of its own.
constexpr int TURN_FRAMES = 30;
constexpr auto READ_INTERVAL = std::chrono::milliseconds(30);

// The yaws of every "(x y z) yaw" line that "getviewpos" printed, oldest first.
std::vector<float> ViewYaws(const std::string& output) {
    std::vector<float> yaws;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
        if (std::sscanf(line.c_str(), "(%f %f %f) %f", &x, &y, &z, &yaw) == 4) {
            yaws.push_back(yaw);
        }
    }
    return yaws;
}

struct PointerStart {
    const char* name;
    bool insideWindow;
};

void PrintTo(const PointerStart& start, std::ostream* out) {
    *out << start.name;
}

class EngineDataSetPointer : public DataSetWindowTest, public testing::WithParamInterface<PointerStart> {
protected:
    // The middle of the load panel's Back button.
    static constexpr int BACK_X = BACK_BUTTON_LEFT + PANEL_BUTTON_WIDTH / 2;
    static constexpr int BACK_Y = PANEL_BUTTON_TOP + 18;


    // Presses the view key where the pointer is and waits for the line it prints: a press in play moves no
    // pointer, so it turns nothing. False when the program ended or never answered.
    bool ReadYaw(float& yaw) {
        const size_t before = ViewYaws(engine.CurrentOutput()).size();
        const auto deadline = clock_t_::now() + KEY_ANSWER_WAIT;
        auto pressAgain = clock_t_::now();
        for (;;) {
            const std::vector<float> yaws = ViewYaws(engine.CurrentOutput());
            if (yaws.size() > before) {
                yaw = yaws.back();
                return true;
            }
            if (ended || clock_t_::now() >= deadline) {
                return false;
            }
            if (clock_t_::now() >= pressAgain) {
                screen.TapKeyInPlace(VIEW_KEY.keysym);
                pressAgain = clock_t_::now() + KEY_PRESS_AGAIN;
            }
            std::this_thread::sleep_for(READ_INTERVAL);
        }
    }

    // Where the pointer rests while the program starts.
    void PlacePointer(bool insideWindow) {
        int width = 0, height = 0;
        ASSERT_TRUE(screen.ScreenSize(width, height));
        ASSERT_GT(width, WINDOW_LEFT + 640 + 2 * OUTSIDE_MARGIN) << "no room beside the window";
        if (insideWindow) {
            screen.MovePointerOnScreen(WINDOW_LEFT + CENTRE_X, WINDOW_TOP + CENTRE_Y);
        } else {
            screen.MovePointerOnScreen(width - OUTSIDE_MARGIN, height - OUTSIDE_MARGIN);
        }
    }
};

TEST_P(EngineDataSetPointer, TheMenuTakesClicksAndAMouseMoveTurnsThePlayerWithoutTheWindowEverBeingLeft) {
    ASSERT_NO_FATAL_FAILURE(PlacePointer(GetParam().insideWindow));
    AddToAutoexec(std::string("bind ") + VIEW_KEY.name + " getviewpos\n");
    xPicture_t menu, panel, back;
    bool mapShown = false;
    bool yawsRead = false;
    float before = 0.0f, after = 0.0f;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "g_monsters", "0", "+set", "win_xpos",
                   std::to_string(WINDOW_LEFT), "+set", "win_ypos", std::to_string(WINDOW_TOP)}),
        [&](unsigned long window) {
            if (!OpenLoadPanel(window, menu, panel)) {
                return;
            }
            ClickAt(window, BACK_X, BACK_Y);
            back = WaitForPicture(window, ShowsMainMenu);
            if (!ShowsMainMenu(back)) {
                ConsoleCommand(window, "quit");
                return;
            }
            ClickAt(window, NEW_GAME_X, NEW_GAME_Y);
            mapShown = WaitForMap(window);
            if (mapShown && ReadYaw(before)) {
                screen.MovePointerBy(MOVE_COUNTS / 2, 0);
                screen.MovePointerBy(MOVE_COUNTS / 2, 0);
                for (int frame = 0; frame < TURN_FRAMES; frame++) {
                    yawsRead = ReadYaw(after);
                    if (!yawsRead || after - before <= EXPECTED_TURN + TURN_TOLERANCE) {
                        break;
                    }
                }
            }
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "pointer-menu");
    ASSERT_TRUE(ShowsLoadPanel(panel)) << "the click on Load Game did not reach the menu: "
                                       << Keep(panel, "pointer-panel");
    ASSERT_TRUE(ShowsMainMenu(back)) << "the click on Back did not reach the menu: " << Keep(back, "pointer-back");
    ASSERT_TRUE(mapShown) << "the click on New Game loaded no map\n" << run.output.substr(0, 20000);
    ASSERT_TRUE(yawsRead) << "the view key went unanswered in play\n" << run.output.substr(0, 20000);
    EXPECT_NEAR(after - before, EXPECTED_TURN, TURN_TOLERANCE) << "the mouse move did not turn the player";
}

INSTANTIATE_TEST_SUITE_P(EngineDataSetPointerStarts, EngineDataSetPointer,
                         testing::Values(PointerStart{"OutsideTheWindow", false}, PointerStart{"InsideTheWindow", true}),
                         [](const testing::TestParamInfo<PointerStart>& info) { return info.param.name; });

}  // namespace
