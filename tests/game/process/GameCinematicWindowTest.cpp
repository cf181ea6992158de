// A cinematic as the demo's player sees it: begun from the console, it puts
// black letterbox bars, 50 units high, across the top and the bottom of the
// window while the map still shows between them; a fade then fills the view
// with its colour and the bars stay black over it. Pictures are waited for,
// never timed. The console runs the demo script's cinematic functions by
// name: typed script text would lose its entity names to the console's "$"
// cvar expansion, and its brackets to the typing of unshifted keys.

#include <gtest/gtest.h>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int BAR_HEIGHT = 50;
// Rows next to a bar's edge may be blended by the scaling of the 2D pass: only the bars' inner rows are read.
constexpr int EDGE_ROWS = 2;
constexpr int BAR_PIXELS = WIDTH * (BAR_HEIGHT - EDGE_ROWS);
// The program's cursor arrow rests in the window's top left corner, over the top bar.
constexpr int CURSOR_WIDTH = 32;
constexpr int TOP_BAR_PIXELS = (WIDTH - CURSOR_WIDTH) * (BAR_HEIGHT - EDGE_ROWS);
constexpr int MIDDLE_PIXELS = WIDTH * (HEIGHT - 2 * BAR_HEIGHT - 2 * EDGE_ROWS);
constexpr rgb_t BLACK{0, 0, 0};
constexpr rgb_t RED{255, 0, 0};
constexpr int TOLERANCE = 12;
// Colours the lit map shows between the bars; far more than a flat fill has.
constexpr size_t MIDDLE_MAP_COLOURS = 50;
constexpr int START_ATTEMPTS = 3;
// Frames, each of at least one game tic, for the bars after each attempt and for the fade to fill the view.
constexpr int ATTEMPT_FRAMES = 120;
constexpr int FADE_FRAMES = 600;

class GameProcessCinematicWindow : public GameWindowTest {
protected:
    static int TopBarNear(const xPicture_t& p, rgb_t colour) {
        return CountNear(p, CURSOR_WIDTH, 0, WIDTH, BAR_HEIGHT - EDGE_ROWS, colour, TOLERANCE);
    }
    static int BottomBarNear(const xPicture_t& p, rgb_t colour) {
        return CountNear(p, 0, HEIGHT - BAR_HEIGHT + EDGE_ROWS, WIDTH, HEIGHT, colour, TOLERANCE);
    }
    static int MiddleNear(const xPicture_t& p, rgb_t colour) {
        return CountNear(p, 0, BAR_HEIGHT + EDGE_ROWS, WIDTH, HEIGHT - BAR_HEIGHT - EDGE_ROWS, colour, TOLERANCE);
    }
    // The middle band alone, so the black bars cannot stand in for the map's dark corners.
    static size_t MiddleColours(const xPicture_t& p) {
        xPicture_t middle;
        middle.width = WIDTH;
        middle.height = HEIGHT - 2 * BAR_HEIGHT - 2 * EDGE_ROWS;
        const uint8_t* first = p.At(0, BAR_HEIGHT + EDGE_ROWS);
        middle.rgb.assign(first, first + static_cast<size_t>(middle.width) * middle.height * 3);
        return LitColours(middle, MAP_LIT_SUM);
    }
    static bool Letterboxed(const xPicture_t& p) {
        return p.width == WIDTH && p.height == HEIGHT && TopBarNear(p, BLACK) == TOP_BAR_PIXELS &&
               BottomBarNear(p, BLACK) == BAR_PIXELS && MiddleColours(p) > MIDDLE_MAP_COLOURS;
    }
    static bool FadedUnderTheBars(const xPicture_t& p) {
        return p.width == WIDTH && p.height == HEIGHT && TopBarNear(p, BLACK) == TOP_BAR_PIXELS &&
               BottomBarNear(p, BLACK) == BAR_PIXELS && MiddleNear(p, RED) == MIDDLE_PIXELS;
    }
};

TEST_F(GameProcessCinematicWindow, ACinematicDrawsBlackBarsTopAndBottomAndAFadeFillsTheViewBetween) {
    xPicture_t before, letterboxed, faded;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "in_mouse", "0", "+map", "demo"}),
        [&](unsigned long window) {
            // The start-up splash may itself pass for a lit view: the map is the view after the loading screen.
            if (!WaitForMap(window, MAP_LIT_SUM)) {
                return;
            }
            before = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, MAP_LIT_SUM); });
            // Keys typed in the first moments of play can miss the console: the first command waits until a
            // key press has been answered, and is typed again until the bars show, a few times at most.
            if (!WaitForNewFrames(window)) {
                return;
            }
            for (int attempt = 0; attempt < START_ATTEMPTS && !Letterboxed(letterboxed); attempt++) {
                ConsoleCommand(window, "call none vesk_cinematic_start");
                letterboxed = WaitForPictureWithinFrames(window, Letterboxed, ATTEMPT_FRAMES);
            }
            ConsoleCommand(window, "call none vesk_cinematic_fade");
            faded = WaitForPictureWithinFrames(window, FadedUnderTheBars, FADE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(before, MAP_LIT_SUM)) << Keep(before, "before") << "\n" << run.output.substr(0, 20000);
    EXPECT_LT(TopBarNear(before, BLACK), TOP_BAR_PIXELS) << "the map's top rows were black before the cinematic";
    EXPECT_EQ(TopBarNear(letterboxed, BLACK), TOP_BAR_PIXELS) << Keep(letterboxed, "letterboxed") << "\n"
                                                          << run.output.substr(0, 20000);
    EXPECT_EQ(BottomBarNear(letterboxed, BLACK), BAR_PIXELS) << Keep(letterboxed, "letterboxed");
    EXPECT_GT(MiddleColours(letterboxed), MIDDLE_MAP_COLOURS) << "the map left the middle: " << Keep(letterboxed, "letterboxed");
    EXPECT_EQ(MiddleNear(faded, RED), MIDDLE_PIXELS) << "the fade did not fill the view: " << Keep(faded, "faded");
    EXPECT_EQ(TopBarNear(faded, BLACK), TOP_BAR_PIXELS) << "the fade covered the bars: " << Keep(faded, "faded");
    EXPECT_EQ(BottomBarNear(faded, BLACK), BAR_PIXELS) << Keep(faded, "faded");
}

}  // namespace
