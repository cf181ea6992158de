// The hall bell's subtitle as the demo's player meets it: the map's countdown
// console beside the player start rings the bell at the end of its ten
// seconds (nothing on the map starts the count, so the console triggers the
// countdown), and the bell's line, "The hall bell rings.", shows in white at
// the bottom of the view, over the HUD's middle, while the bell's one second
// sounds, and is gone again after it. Sound runs on OpenAL's null device.
// Pictures are waited for, never timed: the pictures are read all through the
// count, so the line's second on the sound clock is watched from its start.
// The hall's subtitle target, set off by the trigger west of the hall door,
// puts its line on the player's HUD the same way: centred at its height, for
// its two seconds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// The subtitle GUI's newest line (guis/subtitles.gui), its text centred in it; the band read is the
// line's middle, left of the weapon's name and right of the health bar.
const DataSetWindowTest::region_t SUBTITLE_LINE{170, 432, 440, 452};
// The smoothed white letters' pixels: bright and grey.
constexpr int LETTER_SUM = 600;
constexpr int LETTER_SPREAD = 24;
// The line's letters light at least this many more pixels of the band than the view behind it (the
// bell's line lights 76 of them, the view there none).
constexpr int LINE_LETTER_PIXELS = 40;
// Frames, each of ten game tics (CatchUpTics), for the line to show once the countdown is triggered (its ten
// seconds are 600 tics), and for it to go once the bell's one second has sounded.
constexpr int RING_FRAMES = 120;
constexpr int LINE_GONE_FRAMES = 600;
constexpr int BELL_RUN_SECONDS = 240;
// The hall target's line ("rails_subtitle", centred at height 400 of the HUD's 640 x 480): the band read is its
// left part, clear of the spirit bar on its left and of the held weapon's model on its right.
const DataSetWindowTest::region_t TARGET_LINE{200, 400, 380, 420};
// The trigger that sets the target off ("rails_trigger", a box 48 units wide around (320, 48)), and a place
// beside it that looks the same way; the eye's height over the hall floor.
constexpr const char* BESIDE_THE_TRIGGER = "setviewpos 320 112 69 0";
constexpr const char* IN_THE_TRIGGER = "setviewpos 320 48 69 0";
// Frames, each of ten game tics, for the line to show once the player stands in the trigger, and for it to go
// once the target's two seconds (120 tics) are over.
constexpr int STEP_IN_FRAMES = 30;
constexpr int TARGET_LINE_GONE_FRAMES = 60;

class GameProcessSubtitleWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        engine.PlayOnTheNullSoundDevice();
    }

    // Sound on, and each start of a sound printed; every frame plays the same ten tics.
    static std::vector<std::string> Settings() {
        std::vector<std::string> settings = {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"};
        const std::vector<std::string> tics = CatchUpTics();
        settings.insert(settings.end(), tics.begin(), tics.end());
        return settings;
    }

    static int TextPixels(const xPicture_t& picture, region_t band = SUBTITLE_LINE) {
        if (picture.Empty()) {
            return -1;
        }
        int count = 0;
        for (int y = band.y0; y < band.y1; y++) {
            for (int x = band.x0; x < band.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r + p.g + p.b > LETTER_SUM && Near(p, {p.r, p.r, p.r}, LETTER_SPREAD);
            }
        }
        return count;
    }
};

TEST_F(GameProcessSubtitleWindow, TheCountdownRingsTheHallBellAndItsSubtitleLineShowsWhileItSoundsAndNotAfter) {
    xPicture_t before, shown, gone;
    const EngineRun run = RunOnDemoMap(
        Settings(), MAP_LIT_SUM,
        [&](unsigned long window) {
            before = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p); }, SUBTITLE_LINE);
            const int quiet = TextPixels(before);
            ConsoleCommand(window, "trigger hall_countdown");
            shown = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return TextPixels(p) >= quiet + LINE_LETTER_PIXELS; }, RING_FRAMES);
            gone = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return TextPixels(p) >= 0 && TextPixels(p) <= quiet; },
                LINE_GONE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        BELL_RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(before)) << Keep(before, "before") << "\n" << run.output.substr(0, 20000);
    EXPECT_NE(run.output.find("demo_bell: Playing sound/demo/door_slide"), std::string::npos)
        << "the bell never rang\n" << run.output.substr(0, 20000);
    EXPECT_GE(TextPixels(shown), TextPixels(before) + LINE_LETTER_PIXELS)
        << "no subtitle line: " << Keep(before, "before") << " " << Keep(shown, "shown") << "\n"
        << run.output.substr(0, 20000);
    EXPECT_LE(TextPixels(gone), TextPixels(before)) << "the line stayed: " << Keep(gone, "gone");
}

TEST_F(GameProcessSubtitleWindow, TheHallsSubtitleTargetCentresItsLineOnTheHudWhenSetOffAndTakesItDownAfterwards) {
    xPicture_t before, shown, gone;
    const EngineRun run = RunOnDemoMap(
        CatchUpTics(), MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, BESIDE_THE_TRIGGER);
            before = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p); }, TARGET_LINE);
            const int quiet = TextPixels(before, TARGET_LINE);
            ConsoleCommand(window, IN_THE_TRIGGER);
            shown = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return TextPixels(p, TARGET_LINE) >= quiet + LINE_LETTER_PIXELS; },
                STEP_IN_FRAMES);
            gone = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    const int lit = TextPixels(p, TARGET_LINE);
                    return lit >= 0 && lit <= quiet;
                },
                TARGET_LINE_GONE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        BELL_RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMap(before)) << Keep(before, "before") << "\n" << run.output.substr(0, 20000);
    EXPECT_NE(run.output.find("demo: rails_sign hidden"), std::string::npos)
        << "the trigger did not go off\n" << run.output.substr(0, 20000);
    EXPECT_GE(TextPixels(shown, TARGET_LINE), TextPixels(before, TARGET_LINE) + LINE_LETTER_PIXELS)
        << "no line: " << Keep(before, "before") << " " << Keep(shown, "shown") << "\n"
        << run.output.substr(0, 20000);
    EXPECT_LE(TextPixels(gone, TARGET_LINE), TextPixels(before, TARGET_LINE))
        << "the line stayed: " << Keep(gone, "gone");
}

}  // namespace
