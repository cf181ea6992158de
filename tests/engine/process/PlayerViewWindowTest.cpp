// The demo map and the menu as a player sees them on the screen: the view
// of the demo map comes from the player's eyes, not from its feet, and a
// window that the display is too small for keeps the size the renderer
// reports and the menu's 4:3 shape.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

// Where the menu lays out its buttons (their top edge drawn in the menus' button edge colour).
constexpr float BUTTON_LEFT = 220.0f;
constexpr float BUTTON_RIGHT = 420.0f;
constexpr float BUTTON_TOP = 240.0f;

// The first line printed by "getviewpos": "(x y z) yaw".
bool ViewPosition(const std::string& output, float& x, float& y, float& z) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        float yaw = 0.0f;
        if (std::sscanf(line.c_str(), "(%f %f %f) %f", &x, &y, &z, &yaw) == 4) {
            return true;
        }
    }
    return false;
}

// The render size in the "MODE:" line of "gfxInfo".
bool ReportedMode(const std::string& output, int& width, int& height) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int mode = 0;
        if (std::sscanf(line.c_str(), "MODE: %d, %d x %d", &mode, &width, &height) == 3) {
            return true;
        }
    }
    return false;
}

class EngineDataSetPlayerView : public DataSetWindowTest {};

TEST_F(EngineDataSetPlayerView, TheDemoMapIsSeenFromThePlayersEyes) {
    // A map change runs to its end inside its command: the next command sees the spawned player.
    const EngineRun run = engine.Run(Arguments({"+map", "demo", "+getviewpos", "+quit"}), 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ASSERT_TRUE(ViewPosition(run.output, x, y, z)) << run.output.substr(0, 20000);
    // The player start stands at (64, 288, 1); the eyes are the standing view height (68) above it.
    EXPECT_FLOAT_EQ(x, 64.0f);
    EXPECT_FLOAT_EQ(y, 288.0f);
    EXPECT_FLOAT_EQ(z, 69.0f) << "the view sits at the player's feet";
}

// The default 1280 x 720 window on the 1024 x 768 test screen is fitted to
// the screen; what the renderer reports and draws must be that window.
TEST_F(EngineDataSetPlayerView, AWindowFittedToTheScreenIsTheReportedModeAndKeepsTheMenusShape) {
    xPicture_t menu;
    const std::vector<std::string> arguments = {"+set", "fs_basepath", enginetest::DataSetDir(), "+set",
                                                "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+set",
                                                "r_windowWidth", "1280", "+set", "r_windowHeight", "720"};
    const EngineRun run = RunWithUser(arguments, [&](unsigned long window) {
        // The menu is up once its buttons' edges show.
        menu = WaitForPicture(window, [](const xPicture_t& p) {
            return !p.Empty() && CountNear(p, 0, 0, p.width, p.height, MENU_BUTTON_EDGE, 30) > 200;
        });
        screen.TapKey(window, KEYSYM_GRAVE, 100, 100);
        screen.Type(window, "gfxinfo", 100, 100);
        screen.TapKey(window, KEYSYM_RETURN, 100, 100);
        screen.Type(window, "quit", 100, 100);
        screen.TapKey(window, KEYSYM_RETURN, 100, 100);
    }, 90);
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    ASSERT_FALSE(menu.Empty());
    ASSERT_LE(menu.width, 1024) << "the test screen is 1024 wide";
    int width = 0, height = 0;
    ASSERT_TRUE(ReportedMode(run.output, width, height)) << run.output.substr(0, 20000);
    EXPECT_EQ(width, menu.width) << "the reported mode is the window";
    EXPECT_EQ(height, menu.height) << "the reported mode is the window";

    // The 640 x 480 menu scaled as a whole into the window and centred.
    const float scale = std::min(menu.width / 640.0f, menu.height / 480.0f);
    const float left = (menu.width - 640.0f * scale) / 2.0f;
    const float top = (menu.height - 480.0f * scale) / 2.0f;
    const int row = static_cast<int>(top + BUTTON_TOP * scale + 0.5f);
    int first = -1, last = -1;
    for (int x = 0; x < menu.width; x++) {
        for (int y = row - 2; y <= row + 2; y++) {
            if (Near(Pixel(menu, x, y), MENU_BUTTON_EDGE, 30)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    EXPECT_NEAR(first, left + BUTTON_LEFT * scale, 4) << Keep(menu, "fitted-menu");
    // The edge darkens towards its right end.
    EXPECT_NEAR(last, left + BUTTON_RIGHT * scale, 10) << Keep(menu, "fitted-menu");
}

}  // namespace
