// The world map's gravity switch as a player sees it: a pillar under a blue
// glow while the switch is enabled, so he knows what to shoot; disabled by a
// script, the glow goes out. Pictures are waited for, so a slow machine only
// takes longer.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// South of the switch (its origin 832 352 1, a 64-unit box on the floor) at eye height, facing north, looking down
// at its middle: from 160 units off it fills the middle of the view, about 128 pixels across.
const char* const BEFORE_THE_SWITCH = "setviewpos 832 192 69 90";
constexpr float LOOK_DOWN_DEGREES = 13.0f;
// The upper middle of the switch's face, clear of the held gun below the view's centre.
constexpr DataSetWindowTest::region_t FACE = {CENTRE_X - 40, CENTRE_Y - 40, CENTRE_X + 40, CENTRE_Y + 10};
constexpr int FACE_PIXELS = (FACE.x1 - FACE.x0) * (FACE.y1 - FACE.y0);
// The configuration that disables the switch through its script event.
const char* const DISABLE_SCRIPT = "switchoff.cfg";

// No command sets a pitch, so both of the view's pitch limits are set to it; the lowest first, so the highest may
// pass it.
std::string HoldPitch(float pitch) {
    return "set pm_minviewpitch -89; set pm_maxviewpitch " + std::to_string(pitch) + "; set pm_minviewpitch " +
           std::to_string(pitch);
}

class GameProcessGravitySwitchWindow : public GameWindowTest {
protected:
    xPicture_t StillPicture(unsigned long window) {
        // The frame that took the command may still be on its way to the window.
        WaitForNewFrames(window, 2);
        return WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
    }

    // Pixels of the region whose blue stands clearly above their red: the glow, not the room's brick and plaster.
    static int GlowPixels(const xPicture_t& picture, region_t region) {
        int count = 0;
        for (int y = region.y0; y < region.y1; y++) {
            for (int x = region.x0; x < region.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.b > p.r + 60 ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(GameProcessGravitySwitchWindow, TheSwitchGlowsBlueWhileEnabledAndGoesDarkOnceDisabled) {
    // The console's typing leaves out the script's entity mark and quotes: the call is read from a file.
    engine.WriteFile(std::string("save/baseve/") + DISABLE_SCRIPT, "script \"$trigger_gravity_switch.disable()\"\n");
    xPicture_t enabled;
    xPicture_t disabled;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0", "+set", "in_mouse", "0", "+set",
                   "com_fixedTic", "10", "+devmap", "world"}),
        [&](unsigned long window) {
            if (!WaitForMap(window, GAME_LIT_SUM)) {
                ConsoleCommand(window, "quit");
                return;
            }
            ConsoleCommand(window, BEFORE_THE_SWITCH);
            ConsoleCommand(window, HoldPitch(LOOK_DOWN_DEGREES));
            enabled = StillPicture(window);
            ConsoleCommand(window, std::string("exec ") + DISABLE_SCRIPT);
            disabled = StillPicture(window);
            ConsoleCommand(window, "quit");
        },
        300);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(disabled.Empty()) << processoutput::Tail(run.output);
    const auto kept = [&] { return Keep(enabled, "enabled") + " " + Keep(disabled, "disabled"); };
    EXPECT_GT(GlowPixels(enabled, FACE), FACE_PIXELS * 9 / 10) << "the enabled switch does not glow\n" << kept();
    EXPECT_LT(GlowPixels(disabled, FACE), FACE_PIXELS / 10) << "the disabled switch still glows\n" << kept();
}

}  // namespace
