// The world map's glass pane as a player sees it: from either side of its
// doorway the room beyond shows through a pale tint, not a white slab.
// Pictures are waited for, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

struct Side {
    const char* name;
    const char* setviewpos;  // at eye height, 102 units from the pane (at y 352), facing it
};

const Side SIDES[] = {
    {"south", "setviewpos 1152 250 69 90"},
    {"north", "setviewpos 1152 454 69 270"},
};

// Left of the view's middle, inside the pane (48 units wide, 80 high, standing on the floor), clear of its posts
// above and of the held gun to the right.
constexpr DataSetWindowTest::region_t THROUGH_THE_PANE = {CENTRE_X - 64, CENTRE_Y - 16, CENTRE_X - 8, CENTRE_Y + 120};
constexpr int PANE_PIXELS = (THROUGH_THE_PANE.x1 - THROUGH_THE_PANE.x0) * (THROUGH_THE_PANE.y1 - THROUGH_THE_PANE.y0);
constexpr rgb_t WHITE = {255, 255, 255};
// The room seen through the pane, its walls, floor tiles and their shading, gives at least this many colours; a pane
// that hides it shows one.
constexpr size_t ROOM_COLOURS = 12;

class GameProcessGlassWindow : public GameWindowTest, public testing::WithParamInterface<Side> {
protected:
    // The colours (5 bits a channel) of the region's pixels.
    static size_t Colours(const xPicture_t& picture, region_t region) {
        std::set<int> colours;
        for (int y = region.y0; y < region.y1; y++) {
            for (int x = region.x0; x < region.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                colours.insert(((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3));
            }
        }
        return colours.size();
    }
};

TEST_P(GameProcessGlassWindow, TheRoomBeyondShowsThroughThePane) {
    const Side side = GetParam();
    xPicture_t view;
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, side.setviewpos);
        ConsoleCommand(window, HoldPitch(0.0f));
        // The bobbing block south of the pane keeps moving: only the view through the pane is waited on to hold
        // still, up to a tenth of its pixels.
        WaitForNewFrames(window, 2);
        view = WaitForStillPicture(
            window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); }, THROUGH_THE_PANE,
            PANE_PIXELS / 10);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(view.Empty()) << processoutput::Tail(run.output);
    const int white = CountNear(view, THROUGH_THE_PANE.x0, THROUGH_THE_PANE.y0, THROUGH_THE_PANE.x1,
                                THROUGH_THE_PANE.y1, WHITE, 24);
    EXPECT_LT(white, PANE_PIXELS / 20) << "the pane is drawn white\n" << Keep(view, std::string("pane_") + side.name);
    EXPECT_GE(Colours(view, THROUGH_THE_PANE), ROOM_COLOURS)
        << "the room beyond does not show through the pane\n" << Keep(view, std::string("pane_") + side.name);
}

INSTANTIATE_TEST_SUITE_P(GameProcessGlassWindows, GameProcessGlassWindow, testing::ValuesIn(SIDES),
                         [](const testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

}  // namespace
