// The demo map's hall beam as a player sees it. Standing by the hall's west
// wall and looking east, the beam pair crosses the view high above the floor
// on both sides of the pillar; triggering both ends hides the beam, and
// triggering one end draws it again. Pictures are waited for, never timed,
// so a slow machine only takes longer; the mouse is off, so a pointer move
// cannot turn the view the commands set.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/engine/process/PictureScan.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// West of the pillar, looking east along y = 192: the beam runs across the view 192 units ahead and
// 83 units above the eyes, on both sides of the pillar.
const char* const BEAM_VIEW = "setviewpos 64 192 69 0";

using region_t = DataSetWindowTest::region_t;
// The band of rows the beam crosses, above everything in the hall that moves.
constexpr region_t BEAM_BAND = {0, 80, 640, 126};
// A beam 6 units wide drawn across the band's two sides of the pillar takes a few thousand pixels.
constexpr int BEAM_PIXELS = 600;
// From the test's place the pillar's unlit west face fills the middle of the view, from the player
// start a lit wall does.
constexpr region_t PILLAR_FACE = {280, 40, 360, 440};
constexpr int PILLAR_LIT_PIXELS = 100;

int LitPixels(const xPicture_t& p, region_t r) {
    return picturescan::CountLit(p, r.x0, r.y0, r.x1, r.y1, GAME_LIT_SUM);
}

// The view the test set: the pillar's dark face ahead.
bool FacesThePillar(const xPicture_t& p) { return !p.Empty() && LitPixels(p, PILLAR_FACE) < PILLAR_LIT_PIXELS; }

class GameProcessBeamWindow : public GameWindowTest {
protected:
    // Pixels of the band clearly brighter in the first picture than in the second along a thin
    // line: the beam's light. A light elsewhere that dims or brightens meanwhile (the plaster room's
    // lights reach the hall through its door) changes a broad patch, so a change that reaches as far
    // as a few rows above or below is not counted.
    static int BeamLinePixels(const xPicture_t& lighter, const xPicture_t& darker) {
        constexpr int CLEARLY_BRIGHTER = 48;
        constexpr int FAINT = 24;
        constexpr int BEYOND_THE_BEAM = 12;
        if (lighter.Empty() || darker.Empty()) {
            return 0;
        }
        const auto gain = [&](int x, int y) {
            const rgb_t a = Pixel(lighter, x, y);
            const rgb_t b = Pixel(darker, x, y);
            return (a.r + a.g + a.b) - (b.r + b.g + b.b);
        };
        int count = 0;
        for (int y = BEAM_BAND.y0; y < BEAM_BAND.y1; y++) {
            for (int x = BEAM_BAND.x0; x < BEAM_BAND.x1; x++) {
                count += gain(x, y) > CLEARLY_BRIGHTER && gain(x, y - BEYOND_THE_BEAM) < FAINT &&
                         gain(x, y + BEYOND_THE_BEAM) < FAINT;
            }
        }
        return count;
    }

    // The first picture of the test's view that passes the test and holds still in the band.
    xPicture_t StillPicture(unsigned long window, const std::function<bool(const xPicture_t&)>& test) {
        return WaitForStillPicture(
            window, [&](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && FacesThePillar(p) && test(p); },
            BEAM_BAND);
    }
};

TEST_F(GameProcessBeamWindow, TheHallBeamIsDrawnAcrossTheViewAndGoesWithBothEndsHidden) {
    xPicture_t shown, hidden, again;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, BEAM_VIEW);
            shown = StillPicture(window, [](const xPicture_t&) { return true; });
            ConsoleCommand(window, "trigger hall_beam_south");
            ConsoleCommand(window, "trigger hall_beam_north");
            hidden = StillPicture(window, [&](const xPicture_t& p) { return BeamLinePixels(shown, p) > BEAM_PIXELS; });
            ConsoleCommand(window, "trigger hall_beam_south");
            again = StillPicture(window, [&](const xPicture_t& p) { return BeamLinePixels(p, hidden) > BEAM_PIXELS; });
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(FacesThePillar(shown)) << "the view faces the pillar " << Keep(shown, "beam-view");
    EXPECT_GT(BeamLinePixels(shown, hidden), BEAM_PIXELS)
        << "hiding both ends takes the beam away " << Keep(shown, "beam-shown") << " "
        << Keep(hidden, "beam-hidden");
    EXPECT_GT(BeamLinePixels(again, hidden), BEAM_PIXELS)
        << "one end draws it again " << Keep(again, "beam-again") << " " << Keep(hidden, "beam-hidden");
}

}  // namespace
