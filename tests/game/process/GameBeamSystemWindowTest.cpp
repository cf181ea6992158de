// The demo map's sagging segmented beam as a player sees it. Standing by the
// hall's west wall and looking east, the beam, which starts switched off,
// crosses the view low in front of the pillar once it is triggered, and goes
// again with a second trigger. Pictures are waited for, never timed; the
// mouse is off, so a pointer move cannot turn the view the commands set.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "tests/engine/process/PictureScan.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// West of the pillar, looking east along y = 192: the beam runs across the view 96 units ahead, from 21
// units above the eyes at its ends to about 9 in its sagging middle.
const char* const SAG_VIEW = "setviewpos 64 192 69 0";

using region_t = DataSetWindowTest::region_t;
// The band of rows the beam crosses, above the floor and below the hall's high beam pair.
constexpr region_t SAG_BAND = {0, 140, 640, 230};
// A beam 6 units wide drawn across the view on both sides of the pillar takes thousands of pixels.
constexpr int BEAM_PIXELS = 600;
// From the test's place the pillar's unlit west face fills the middle of the view; from the player
// start a lit wall does.
constexpr region_t PILLAR_FACE = {280, 40, 360, 440};
constexpr int PILLAR_LIT_PIXELS = 100;

int LitPixels(const xPicture_t& p, region_t r) {
    return picturescan::CountLit(p, r.x0, r.y0, r.x1, r.y1, GAME_LIT_SUM);
}

// The view the test set: the pillar's dark face ahead.
bool FacesThePillar(const xPicture_t& p) { return !p.Empty() && LitPixels(p, PILLAR_FACE) < PILLAR_LIT_PIXELS; }
// The same view with the beam drawn across the pillar's face: the face is dark above and below the band.
constexpr region_t PILLAR_FACE_ABOVE_BAND = {PILLAR_FACE.x0, PILLAR_FACE.y0, PILLAR_FACE.x1, SAG_BAND.y0};
constexpr region_t PILLAR_FACE_BELOW_BAND = {PILLAR_FACE.x0, SAG_BAND.y1, PILLAR_FACE.x1, PILLAR_FACE.y1};
bool FacesThePillarBehindTheBeam(const xPicture_t& p) {
    return !p.Empty() &&
           LitPixels(p, PILLAR_FACE_ABOVE_BAND) + LitPixels(p, PILLAR_FACE_BELOW_BAND) < PILLAR_LIT_PIXELS;
}

class GameProcessBeamSystemWindow : public GameWindowTest {
protected:
    static int BandChanges(const xPicture_t& a, const xPicture_t& b) {
        return ChangedPixels(a, b, SAG_BAND.x0, SAG_BAND.y0, SAG_BAND.x1, SAG_BAND.y1);
    }

    // The first picture of the view that passes the test and holds still in the band.
    xPicture_t StillPicture(unsigned long window, const std::function<bool(const xPicture_t&)>& test,
                            bool (*facesThePillar)(const xPicture_t&) = FacesThePillar) {
        return WaitForStillPicture(
            window, [&](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && facesThePillar(p) && test(p); },
            SAG_BAND);
    }
};

TEST_F(GameProcessBeamSystemWindow, TheSaggingBeamAppearsWhenTriggeredAndGoesWithTheNextTrigger) {
    xPicture_t off, on, offAgain;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, SAG_VIEW);
            off = StillPicture(window, [](const xPicture_t&) { return true; });
            ConsoleCommand(window, "trigger hall_sag_beam");
            // The lit beam crosses the pillar's face.
            on = StillPicture(
                window,
                [&](const xPicture_t& p) {
                    return BandChanges(p, off) > BEAM_PIXELS && Brightness(p, SAG_BAND) > Brightness(off, SAG_BAND);
                },
                FacesThePillarBehindTheBeam);
            ConsoleCommand(window, "trigger hall_sag_beam");
            offAgain = StillPicture(window, [&](const xPicture_t& p) { return BandChanges(p, on) > BEAM_PIXELS; });
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(BandChanges(off, on), BEAM_PIXELS) << "the trigger draws the beam " << Keep(off, "sag-off") << " "
                                                 << Keep(on, "sag-on");
    EXPECT_GT(Brightness(on, SAG_BAND), Brightness(off, SAG_BAND)) << "the beam adds light where it is drawn";
    EXPECT_GT(BandChanges(offAgain, on), BEAM_PIXELS) << "the next trigger takes it away "
                                                      << Keep(offAgain, "sag-off-again");
    ASSERT_TRUE(FacesThePillar(off)) << "the view faces the pillar " << Keep(off, "sag-view");
    EXPECT_LT(BandChanges(offAgain, off), BEAM_PIXELS / 4) << "back to the view without it " << Keep(off, "sag-first")
                                                           << " " << Keep(offAgain, "sag-last");
}

}  // namespace
