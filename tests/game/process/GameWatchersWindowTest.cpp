// The demo map's animated prop and security camera as a player sees them.
// Standing in the hall before the demo figure, "trigger prop_trigger" makes
// it raise its arms and bow: the figure's part of the picture changes, and
// after its last animation the figure steps out of view. Standing at the
// plaster room's east end and looking west, the camera's spot light sweeps
// the floor: the floor's part of the picture changes between pictures while
// nothing is commanded. Pictures are waited for, their limits counted in
// frames, so a slow machine only takes longer; the mouse is off, so a pointer move cannot turn
// the view the commands set.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Pixels that change when the view moves from the player start to a test's place.
constexpr int MOVED_PIXELS = 3000;
// Pixels of a region that must change to count as movement of what it shows.
constexpr int CHANGED_PIXELS = 400;
// Frames, each of at least one game tic, a change of play is waited for: ten seconds of play.
constexpr int CHANGE_FRAMES = 600;

using region_t = DataSetWindowTest::region_t;

// In the hall, 92 units north of the figure by the south wall and facing it (south), eyes at z 50.
const char* const PROP_VIEW = "setviewpos 240 132 50 270";
// The figure up to where its raised arms reach.
constexpr region_t PROP = {180, 80, 460, 420};

// At the plaster room's east end, out of the camera's reach, looking west
// along the room at the floor the spot light sweeps, between the shelf's
// fallen props (left) and the bobbing block (right).
const char* const FLOOR_VIEW = "setviewpos 776 192 60 180";
constexpr region_t FLOOR = {140, 260, 480, 420};

// The band across the top of both views (ceiling and the tops of the walls),
// where nothing moves: the console, which opens over the top half for every
// command, shows there while it is open or closing.
constexpr region_t TOP_BAND = {160, 0, 480, 60};

class GameProcessWatchersWindow : public GameWindowTest {
protected:
    static int Changed(const xPicture_t& a, const xPicture_t& b, region_t r) {
        return ChangedPixels(a, b, r.x0, r.y0, r.x1, r.y1);
    }

    // Moves the view from the map's start and returns the first picture of the
    // new view whose top band holds still (the console has closed).
    xPicture_t MovedView(unsigned long window, const char* view) {
        const xPicture_t start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
        ConsoleCommand(window, view);
        return WaitForStillPicture(
            window,
            [&](const xPicture_t& p) {
                return ShowsMap(p, GAME_LIT_SUM) && Changed(p, start, WHOLE_WINDOW) > MOVED_PIXELS;
            },
            TOP_BAND);
    }

    // The first picture whose region differs from the reference by more than
    // the movement count while the top band shows no console.
    xPicture_t ChangedFrom(unsigned long window, const xPicture_t& reference, region_t region) {
        return WaitForPictureWithinFrames(
            window,
            [&](const xPicture_t& p) {
                return ShowsMap(p, GAME_LIT_SUM) && Changed(p, reference, TOP_BAND) == 0 &&
                       Changed(p, reference, region) > CHANGED_PIXELS;
            },
            CHANGE_FRAMES);
    }

    // The first picture that passes the test, shows no console and holds still in the region.
    xPicture_t StillPicture(unsigned long window, const xPicture_t& reference, region_t region,
                            const std::function<bool(const xPicture_t&)>& test) {
        return WaitForStillPicture(
            window,
            [&](const xPicture_t& p) {
                return ShowsMap(p, GAME_LIT_SUM) && Changed(p, reference, TOP_BAND) == 0 && test(p);
            },
            region);
    }
};

TEST_F(GameProcessWatchersWindow, TriggeringThePropPlaysItsAnimationsThenItStepsOutOfView) {
    xPicture_t resting, moving, gone;
    const EngineRun run = RunOnDemoMap(
        // No monsters: on a slow machine they would find the player and the pictures would show a death.
        {"+set", "g_monsters", "0"}, GAME_LIT_SUM,
        [&](unsigned long window) {
            const xPicture_t view = MovedView(window, PROP_VIEW);
            if (view.Empty()) {
                return;
            }
            resting = StillPicture(window, view, PROP, [](const xPicture_t&) { return true; });
            ConsoleCommand(window, "trigger prop_trigger");
            moving = ChangedFrom(window, resting, PROP);
            // After its last animation the figure hides until the next trigger.
            gone = StillPicture(window, resting, PROP, [&](const xPicture_t& p) {
                return Changed(p, resting, PROP) > CHANGED_PIXELS && Changed(p, moving, PROP) > CHANGED_PIXELS;
            });
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(Changed(moving, resting, PROP), CHANGED_PIXELS)
        << Keep(resting, "prop-resting") << " " << Keep(moving, "prop-moving");
    EXPECT_GT(Changed(gone, resting, PROP), CHANGED_PIXELS) << Keep(gone, "prop-gone");
    EXPECT_EQ(run.output.find("cannot find anim"), std::string::npos);
}

TEST_F(GameProcessWatchersWindow, TheCameraSpotLightSweepsThePlasterRoomFloor) {
    xPicture_t first, later;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            // The vault's monsters would otherwise come for the waiting player and the picture would show a death.
            ConsoleCommand(window, "notarget");
            first = MovedView(window, FLOOR_VIEW);
            if (first.Empty()) {
                return;
            }
            later = ChangedFrom(window, first, FLOOR);
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(Changed(later, first, FLOOR), CHANGED_PIXELS)
        << Keep(first, "camera-first") << " " << Keep(later, "camera-later");
    EXPECT_EQ(run.output.find("zkSecurityCamera"), std::string::npos) << "no camera error or warning";
}

}  // namespace
