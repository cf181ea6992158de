// A cinematic on the demo map as a user sees it: started from the console,
// it covers the top and the bottom of the view with black bars while the map
// still shows between them; a script fade to red then fills the screen
// between the bars, which stay black over it. Pictures are waited for, never
// timed, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int LIT_SUM = 60;
// The bars are 50 of the 480 rows at each edge; a few rows at their inner edge are left out for scaling.
constexpr int BAR_ROWS = 46;
constexpr int TOLERANCE = 16;
constexpr rgb_t BLACK{0, 0, 0};
constexpr rgb_t RED{255, 0, 0};

class GameProcessCinematicWindow : public DataSetWindowTest {
protected:
    // The share, in hundredths, of the band's pixels near the colour.
    static int Percent(const xPicture_t& p, int y0, int y1, rgb_t colour) {
        const int near = CountNear(p, 0, y0, WIDTH, y1, colour, TOLERANCE);
        return near * 100 / (WIDTH * (y1 - y0));
    }
    static bool BarsBlack(const xPicture_t& p) {
        return p.width == WIDTH && p.height == HEIGHT && Percent(p, 0, BAR_ROWS, BLACK) >= 95 &&
               Percent(p, HEIGHT - BAR_ROWS, HEIGHT, BLACK) >= 95;
    }
    // The view between the bars.
    static int MiddlePercent(const xPicture_t& p, rgb_t colour) { return Percent(p, 120, 360, colour); }
};

TEST_F(GameProcessCinematicWindow, ACinematicShowsBlackBarsAndAFadeFillsTheScreenBetweenThem) {
    xPicture_t before, barred, faded;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}), [&](unsigned long window) {
            before = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, LIT_SUM); });
            if (!ShowsMap(before, LIT_SUM)) {
                return;
            }
            ConsoleCommand(window, "script $player1.cinematic(1, 0)");
            barred = WaitForPicture(window, [](const xPicture_t& p) { return BarsBlack(p); });
            ConsoleCommand(window, "script sys.fadeTo('1 0 0', 1, 0)");
            faded = WaitForPicture(window, [](const xPicture_t& p) { return MiddlePercent(p, RED) >= 95; });
            ConsoleCommand(window, "quit");
        });
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 20000);
    ASSERT_TRUE(ShowsMap(before, LIT_SUM)) << Keep(before, "before") << "\n" << run.output.substr(0, 20000);
    EXPECT_FALSE(BarsBlack(before)) << "the map fills the view before the cinematic: " << Keep(before, "before");
    ASSERT_TRUE(BarsBlack(barred)) << "no letterbox bars: " << Keep(barred, "barred") << "\n"
                                   << run.output.substr(0, 20000);
    EXPECT_LT(MiddlePercent(barred, BLACK), 50) << "the map shows between the bars: " << Keep(barred, "barred");
    EXPECT_GE(MiddlePercent(faded, RED), 95) << "the fade did not fill the view: " << Keep(faded, "faded");
    EXPECT_TRUE(BarsBlack(faded)) << "the bars stay over the fade: " << Keep(faded, "faded");
}

}  // namespace
