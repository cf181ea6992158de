// The main menu's settings screens as a player meets them in the program's
// window before a game: Settings shows the row of tabs over the settings of
// play; the video screen shows its quality presets, and a click on one sets
// the machine's quality level; the audio screen shows its volume sliders, and
// a press at the volume's left end silences the sound; the controls screen
// shows its key boxes and the sensitivity slider, a click on a key box and a
// key press bind that key to the box's action, and Esc in place of the key
// clears the action's keys and leaves the screen open. The video screen's
// Apply restarts the video, and the screen comes back and takes clicks.
// Pictures and answers are waited for, never timed.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Frames a screen is waited for after the click that opens it: it shows in the next few.
constexpr int SCREEN_FRAMES = 120;
// The main menu's Settings, and the settings' Back under their screens.
constexpr int MENU_SETTINGS_MIDDLE_Y = 440;
constexpr int BACK_LEFT = 220;
constexpr int BACK_TOP = 346;
constexpr int BACK_WIDTH = 200;
// The row of tabs: the top row, the width of a tab and the middles of the video, audio and controls tabs.
constexpr int TAB_TOP = 148;
constexpr int TAB_WIDTH = 88;
constexpr int TAB_LEFTS[] = {84, 180, 276, 372, 468};
constexpr int TAB_MIDDLE_Y = 160;
constexpr int VIDEO_TAB = 1;
constexpr int AUDIO_TAB = 2;
constexpr int CONTROLS_TAB = 3;
// The video screen's row of presets: their top, width, the left ends of Low and Recommended, and the
// middles of Low and Ultra.
constexpr int PRESET_TOP = 204;
constexpr int PRESET_WIDTH = 96;
constexpr int PRESET_LOW_LEFT = 64;
constexpr int PRESET_RECOMMENDED_LEFT = 480;
constexpr int PRESET_MIDDLE_Y = 216;
constexpr int PRESET_LOW_MIDDLE_X = 112;
constexpr int PRESET_ULTRA_MIDDLE_X = 424;
// The middle of the video screen's Apply.
constexpr int VIDEO_APPLY_MIDDLE_X = 520;
constexpr int VIDEO_APPLY_MIDDLE_Y = 364;
// How often the window is looked for again after the restart, a frame's wait each time it is there.
constexpr int RESTART_LOOKS = 300;
// Frames shown after the restart before the pointer is moved (the program's own move of it has come back).
constexpr int SETTLE_FRAMES = 5;
// The line each start of the video prints.
constexpr const char* VIDEO_START_LINE = "----- R_InitOpenGL -----";
// The button at the bottom right of the audio and the key screens (Restart sound, Defaults).
constexpr int ACTION_LEFT = 440;
constexpr int ACTION_WIDTH = 160;
// The volume slider's track (inset by half its 16-wide thumb at each end) and a point at its left end.
constexpr int VOLUME_TRACK_LEFT = 318;
constexpr int VOLUME_TRACK_TOP = 195;
constexpr int VOLUME_TRACK_WIDTH = 214;
constexpr int VOLUME_LEFT_END_X = 311;
constexpr int VOLUME_MIDDLE_Y = 205;
// The sensitivity slider's track on the controls screen.
constexpr int SENSITIVITY_TRACK_LEFT = 140;
constexpr int SENSITIVITY_TRACK_TOP = 318;
constexpr int SENSITIVITY_TRACK_WIDTH = 265;
// The middles of the Forward and Jump key boxes.
constexpr int MOVE_BOX_MIDDLE_X = 175;
constexpr int FORWARD_BOX_MIDDLE_Y = 186;
constexpr int JUMP_BOX_MIDDLE_Y = 254;

class GameProcessSettingsWindow : public GameWindowTest {
protected:
    static bool ShowsTabs(const xPicture_t& picture) {
        for (const int left : TAB_LEFTS) {
            if (!ShowsButtonTop(picture, left, TAB_TOP, TAB_WIDTH)) {
                return false;
            }
        }
        return ShowsButtonTop(picture, BACK_LEFT, BACK_TOP, BACK_WIDTH);
    }
    static bool ShowsVideo(const xPicture_t& picture) {
        return ShowsTabs(picture) && ShowsButtonTop(picture, PRESET_LOW_LEFT, PRESET_TOP, PRESET_WIDTH) &&
               ShowsButtonTop(picture, PRESET_RECOMMENDED_LEFT, PRESET_TOP, PRESET_WIDTH);
    }
    static bool ShowsAudio(const xPicture_t& picture) {
        return ShowsTabs(picture) && !ShowsVideo(picture) &&
               ShowsButtonTop(picture, VOLUME_TRACK_LEFT, VOLUME_TRACK_TOP, VOLUME_TRACK_WIDTH) &&
               ShowsButtonTop(picture, ACTION_LEFT, BACK_TOP, ACTION_WIDTH);
    }
    static bool ShowsControls(const xPicture_t& picture) {
        return ShowsTabs(picture) && !ShowsAudio(picture) &&
               ShowsButtonTop(picture, SENSITIVITY_TRACK_LEFT, SENSITIVITY_TRACK_TOP, SENSITIVITY_TRACK_WIDTH) &&
               ShowsButtonTop(picture, ACTION_LEFT, BACK_TOP, ACTION_WIDTH);
    }
    static int TabMiddleX(int tab) { return TAB_LEFTS[tab] + TAB_WIDTH / 2; }

    // A click on a key box, and at once the key: a frame key pressed between them would be the box's key.
    void BindWithKey(unsigned long window, int x, int y, unsigned long keysym) {
        ClickAt(window, x, y);
        screen.TapKey(window, keysym, x, y);
    }
};

TEST_F(GameProcessSettingsWindow, ThePresetsTheVolumeAndTheKeyBoxesSetTheirCvarsAndKeys) {
    xPicture_t menu, settings, video, audio, controls, controlsAfterEscape;
    const EngineRun run = RunWithUser(Arguments({"+set", "com_wipeSeconds", "0"}), [&](unsigned long window) {
        // Each screen is used once it shows; a screen that never shows ends the run (and fails below).
        menu = WaitForPicture(window, ShowsMainMenu);
        if (ShowsMainMenu(menu)) {
            ClickAt(window, CENTRE_X, MENU_SETTINGS_MIDDLE_Y);
            settings = WaitForPictureWithinFrames(window, ShowsTabs, SCREEN_FRAMES);
        }
        if (ShowsTabs(settings)) {
            ClickAt(window, TabMiddleX(VIDEO_TAB), TAB_MIDDLE_Y);
            video = WaitForPictureWithinFrames(window, ShowsVideo, SCREEN_FRAMES);
        }
        if (ShowsVideo(video)) {
            ClickAt(window, PRESET_ULTRA_MIDDLE_X, PRESET_MIDDLE_Y);
            ConsoleCommand(window, "com_machineSpec");
            ClickAt(window, PRESET_LOW_MIDDLE_X, PRESET_MIDDLE_Y);
            ConsoleCommand(window, "com_machineSpec");
            ClickAt(window, TabMiddleX(AUDIO_TAB), TAB_MIDDLE_Y);
            audio = WaitForPictureWithinFrames(window, ShowsAudio, SCREEN_FRAMES);
        }
        if (ShowsAudio(audio)) {
            ClickAt(window, VOLUME_LEFT_END_X, VOLUME_MIDDLE_Y);
            ConsoleCommand(window, "s_volume_dB");
            ClickAt(window, TabMiddleX(CONTROLS_TAB), TAB_MIDDLE_Y);
            controls = WaitForPictureWithinFrames(window, ShowsControls, SCREEN_FRAMES);
        }
        if (ShowsControls(controls)) {
            BindWithKey(window, MOVE_BOX_MIDDLE_X, FORWARD_BOX_MIDDLE_Y, KEYSYM_J);
            BindWithKey(window, MOVE_BOX_MIDDLE_X, JUMP_BOX_MIDDLE_Y, KEYSYM_ESCAPE);
            WaitForNewFrames(window, 2);
            controlsAfterEscape = WaitForPictureWithinFrames(window, ShowsControls, SCREEN_FRAMES);
            ConsoleCommand(window, "bind j");
            ConsoleCommand(window, "bind SPACE");
        }
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "settings-menu");
    ASSERT_TRUE(ShowsTabs(settings)) << "Settings showed no tabs: " << Keep(settings, "settings-play");
    ASSERT_TRUE(ShowsVideo(video)) << "the video tab showed no presets: " << Keep(video, "settings-video");
    const size_t ultra = run.output.find("\"com_machineSpec\" is:\"3\"");
    EXPECT_NE(ultra, std::string::npos) << "Ultra set no quality level\n" << processoutput::Tail(run.output);
    EXPECT_NE(run.output.find("\"com_machineSpec\" is:\"0\"", ultra == std::string::npos ? 0 : ultra),
              std::string::npos)
        << "Low after Ultra set no quality level";
    ASSERT_TRUE(ShowsAudio(audio)) << "the audio tab showed no volume: " << Keep(audio, "settings-audio");
    EXPECT_NE(run.output.find("\"s_volume_dB\" is:\"-60\""), std::string::npos) << "the volume's left end is not silent";
    ASSERT_TRUE(ShowsControls(controls)) << "the controls tab showed no keys: " << Keep(controls, "settings-controls");
    EXPECT_NE(run.output.find("\"j\" = \"_forward\""), std::string::npos) << "J did not become Forward's key";
    // The typist types in lower case, and the console names the key as typed.
    EXPECT_NE(run.output.find("\"space\" is not bound"), std::string::npos) << "Esc did not clear Jump's keys";
    EXPECT_TRUE(ShowsControls(controlsAfterEscape))
        << "Esc on a key box left the screen: " << Keep(controlsAfterEscape, "settings-controls-escape");
}

// The restart may open a new window: the shown one is looked for again.
TEST_F(GameProcessSettingsWindow, ApplyRestartsTheVideoAndTheSettingsComeBackAndTakeClicks) {
    xPicture_t video, restarted, audio;
    const EngineRun run = RunWithUser(Arguments({"+set", "com_wipeSeconds", "0"}), [&](unsigned long window) {
        if (ShowsMainMenu(WaitForPicture(window, ShowsMainMenu))) {
            ClickAt(window, CENTRE_X, MENU_SETTINGS_MIDDLE_Y);
            if (ShowsTabs(WaitForPictureWithinFrames(window, ShowsTabs, SCREEN_FRAMES))) {
                ClickAt(window, TabMiddleX(VIDEO_TAB), TAB_MIDDLE_Y);
                video = WaitForPictureWithinFrames(window, ShowsVideo, SCREEN_FRAMES);
            }
        }
        if (!ShowsVideo(video)) {
            ConsoleCommand(window, "quit");
            return;
        }
        ClickAt(window, VIDEO_APPLY_MIDDLE_X, VIDEO_APPLY_MIDDLE_Y);
        unsigned long shown = 0;
        for (int look = 0; look < RESTART_LOOKS && !ended && !ShowsVideo(restarted); look++) {
            shown = screen.FindWindow("Vantrel");
            if (shown != 0) {
                restarted = WaitForPictureWithinFrames(shown, ShowsVideo, 1);
            }
        }
        if (shown == 0) {
            return;
        }
        // The restarted video puts the system pointer on the menu's cursor: the sweep that places the cursor
        // starts once that move has come back, a few frames later.
        WaitForNewFrames(shown, SETTLE_FRAMES);
        ClickAt(shown, TabMiddleX(AUDIO_TAB), TAB_MIDDLE_Y);
        audio = WaitForPictureWithinFrames(shown, ShowsAudio, SCREEN_FRAMES);
        ConsoleCommand(shown, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsVideo(video)) << Keep(video, "settings-apply-video");
    const size_t firstStart = run.output.find(VIDEO_START_LINE);
    ASSERT_NE(firstStart, std::string::npos);
    EXPECT_NE(run.output.find(VIDEO_START_LINE, firstStart + 1), std::string::npos) << "Apply restarted no video";
    EXPECT_TRUE(ShowsVideo(restarted)) << "the video screen did not come back: " << Keep(restarted, "settings-apply");
    EXPECT_TRUE(ShowsAudio(audio)) << "the screens took no click after the restart: "
                                   << Keep(audio, "settings-apply-audio");
}

}  // namespace
