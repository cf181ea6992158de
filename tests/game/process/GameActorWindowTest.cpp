// The vault walker as a player sees it: standing in the vault's south-west
// and looking east, the walker stands in its pose in the middle of the view
// with its lamp lighting the wall behind it. "hide vault_walker" takes the
// walker out of the picture and switches the lamp's light off, "show" brings
// both back. Pictures are waited for, never timed, so a slow machine only
// takes longer; the mouse is off, so a pointer move cannot turn the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// 136 units west of the walker, looking east along its line: the walker in
// the middle of the view, the vault platform passing by low on the left.
const char* const WALKER_VIEW = "setviewpos 1000 40 69 0";
// Pixels that change when the view moves from the player start to the vault.
constexpr int MOVED_PIXELS = 3000;

using region_t = DataSetWindowTest::region_t;
// Where the walker stands, above the vault platform passing by in the lower left.
constexpr region_t WALKER = {280, 240, 360, 380};
// The east wall above the walker, lit by its shoulder lamp; no shadow of the walker falls there.
constexpr region_t LAMP_LIT_WALL = {200, 100, 440, 210};
// Pixels of the walker's region that its body fills.
constexpr int WALKER_PIXELS = 1000;
// What a still picture may differ by from the one before it: the noise of a lit view.
constexpr int STILL_PIXELS = 20;

// The warnings and errors that name the walker or its files.
std::string WalkerComplaints(const std::string& output) {
    std::string complaints;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        const bool complaint = line.find("WARNING") != std::string::npos || line.find("ERROR") != std::string::npos;
        if (complaint && line.find("walker") != std::string::npos) {
            complaints += line + "\n";
        }
        start = end + 1;
    }
    return complaints;
}

class GameProcessActorWindow : public GameWindowTest {
protected:
    // The summed brightness of the region's pixels.
    // Without the lamp's light the wall is at least a twentieth darker.
    static bool LampDark(const xPicture_t& p, const xPicture_t& lit) {
        return Brightness(p, LAMP_LIT_WALL) * 20 < Brightness(lit, LAMP_LIT_WALL) * 19;
    }

    // Lit again, the wall is within a fiftieth of its first brightness.
    static bool LampLit(const xPicture_t& p, const xPicture_t& lit) {
        return Brightness(p, LAMP_LIT_WALL) * 50 > Brightness(lit, LAMP_LIT_WALL) * 49;
    }

    static int Changed(const xPicture_t& a, const xPicture_t& b, region_t r) {
        return ChangedPixels(a, b, r.x0, r.y0, r.x1, r.y1);
    }

    // Moves the view to the walker (again: nothing may have moved it since) and returns the first
    // picture that passes the test and holds still in the region.
    xPicture_t ViewOnWalker(unsigned long window, region_t region, const std::function<bool(const xPicture_t&)>& test) {
        ConsoleCommand(window, WALKER_VIEW);
        return WaitForStillPicture(
            window, [&](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && test(p); }, region, STILL_PIXELS);
    }

    // The settled view of the walker, once the map shows.
    xPicture_t SettledView(unsigned long window, region_t region) {
        const xPicture_t start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
        // The first frames of the map may still swallow the console's keys: the first command waits
        // until a key press has been answered.
        if (!WaitForNewFrames(window)) {
            ConsoleCommand(window, "quit");
            return xPicture_t();
        }
        // The vault platform's path passes close by: without collision it cannot push the view away.
        ConsoleCommand(window, "noclip");
        return ViewOnWalker(window, region, [&](const xPicture_t& p) {
            return ChangedPixels(p, start, 0, 0, 640, 480) > MOVED_PIXELS;
        });
    }
};

TEST_F(GameProcessActorWindow, TheVaultWalkerStandsInItsPoseAndHidingTakesItAndItsLampLightAway) {
    xPicture_t shown, hidden, back;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            shown = SettledView(window, WALKER);
            if (shown.Empty()) {
                return;
            }
            ConsoleCommand(window, "hide vault_walker");
            hidden = ViewOnWalker(window, WALKER, [&](const xPicture_t& p) {
                return Changed(p, shown, WALKER) > WALKER_PIXELS && LampDark(p, shown);
            });
            ConsoleCommand(window, "show vault_walker");
            back = ViewOnWalker(window, WALKER, [&](const xPicture_t& p) {
                return Changed(p, hidden, WALKER) > WALKER_PIXELS && LampLit(p, shown);
            });
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(WalkerComplaints(run.output), "");
    EXPECT_GT(Changed(shown, hidden, WALKER), WALKER_PIXELS)
        << "the walker fills its place in the view " << Keep(shown, "walker-shown") << " "
        << Keep(hidden, "walker-hidden");
    EXPECT_TRUE(LampDark(hidden, shown)) << "the hidden walker's lamp lights nothing " << Keep(shown, "walker-shown");
    EXPECT_LT(Changed(back, shown, WALKER), WALKER_PIXELS / 10)
        << "shown again, it stands as it stood " << Keep(back, "walker-back");
    EXPECT_TRUE(LampLit(back, shown)) << "and its lamp lights the wall again";
}

}  // namespace
