// The world map's shuttle force field as a player sees it: a pale blue sheet
// he sees through while it is on; stepping onto the pad south of it fades it
// out until nothing of it is left to see, and the next step fades it back in.
// Pictures are waited for, their limits counted in frames of one game tic.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// South of the pad (the field's 48-unit block stands at 512 1632 on the floor, the pad 80 units south of it), at
// eye height, facing north and looking down at the field's middle 128 units off.
const char* const BEFORE_THE_FIELD = "setviewpos 512 1480 69 90";
constexpr float LOOK_DOWN_DEGREES = 18.0f;
// On the pad, in front of the field.
const char* const ON_THE_PAD = "setviewpos 512 1552 69 90";
// The upper middle of the field's south face, clear of the held gun below the view's centre.
constexpr DataSetWindowTest::region_t FACE = {CENTRE_X - 36, CENTRE_Y - 40, CENTRE_X + 36, CENTRE_Y + 10};
constexpr int FACE_PIXELS = (FACE.x1 - FACE.x0) * (FACE.y1 - FACE.y0);
// The frames spent on the pad: far fewer game tics than its two-second wait, so one step switches the field once.
constexpr int FRAMES_ON_THE_PAD = 3;
// Frames past the pad's wait, after which a step onto it switches the field again.
constexpr int PAD_READY_FRAMES = 150;
// Frames for the picture to follow the switch: ten seconds of play, the one-second fade many times over.
constexpr int SWITCH_FRAMES = 600;

class GameProcessShuttleForceFieldWindow : public GameWindowTest {
protected:
    // Pixels of the face whose blue stands above their red by more than the margin: the field's tint over the
    // grey room behind it.
    static int TintedPixels(const xPicture_t& picture, int margin) {
        int count = 0;
        for (int y = FACE.y0; y < FACE.y1; y++) {
            for (int x = FACE.x0; x < FACE.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.b > p.r + margin ? 1 : 0;
            }
        }
        return count;
    }
    // Most of the face clearly blue: the field is there.
    static bool Shown(const xPicture_t& p) { return TintedPixels(p, 60) > FACE_PIXELS * 9 / 10; }
    // No trace of blue left (the room behind is a shade redder than blue): the field is gone, not only faded.
    static bool Gone(const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && TintedPixels(p, 0) < FACE_PIXELS / 20; }
    // A step onto the pad and straight back to the view of the field.
    void StepOntoThePad(unsigned long window) {
        ConsoleCommand(window, ON_THE_PAD, true);
        WaitForNewFrames(window, FRAMES_ON_THE_PAD);
        ConsoleCommand(window, BEFORE_THE_FIELD, true);
    }
};

TEST_F(GameProcessShuttleForceFieldWindow, TheFieldShowsWhileOnFadesAwayOnceThePadSwitchesItOffAndBackOnAgain) {
    xPicture_t on;
    xPicture_t off;
    xPicture_t onAgain;
    const EngineRun run = PlayTheWorldMap(1, {}, [&](unsigned long window) {
        ConsoleCommand(window, BEFORE_THE_FIELD);
        ConsoleCommand(window, HoldPitch(LOOK_DOWN_DEGREES));
        on = WaitForStillPicture(window, Shown, FACE);
        StepOntoThePad(window);
        off = WaitForPictureWithinFrames(window, Gone, SWITCH_FRAMES);
        WaitForNewFrames(window, PAD_READY_FRAMES);
        StepOntoThePad(window);
        onAgain = WaitForPictureWithinFrames(window, Shown, SWITCH_FRAMES);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(onAgain.Empty()) << processoutput::Tail(run.output);
    const auto kept = [&] { return Keep(on, "on") + " " + Keep(off, "off") + " " + Keep(onAgain, "on-again"); };
    EXPECT_TRUE(Shown(on)) << "the field does not show while on\n" << kept();
    EXPECT_TRUE(Gone(off)) << "the field still shows once switched off\n" << kept();
    EXPECT_TRUE(Shown(onAgain)) << "the field does not show once switched back on\n" << kept();
}

}  // namespace
