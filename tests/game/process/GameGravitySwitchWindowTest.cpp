// The world map's gravity switch as a player sees it: a pillar under a blue
// glow while the switch is enabled, so he knows what to shoot; disabled by a
// script, the glow goes out. Once it has given its zone its gravity, pale blue
// motes rise round it, on both sides of the pillar. Pictures are waited for,
// so a slow machine only takes longer.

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
// The configuration that sets the switch off as a bolt does, giving its zone the switch's gravity.
const char* const ACTIVATE_SCRIPT = "switchshot.cfg";
// Seen from before the switch, beside its pillar's picture (from 240 to 400 across), west and east: the room's
// dark floor and walls, and a light on the far wall.
constexpr DataSetWindowTest::region_t WEST_OF_THE_PILLAR = {140, 0, 234, WINDOW_HEIGHT};
constexpr DataSetWindowTest::region_t EAST_OF_THE_PILLAR = {406, 0, 500, WINDOW_HEIGHT};
// The motes are small and fade as they rise: a few dozen pixels of them are a sure sign. Their red is at most
// 0.45 of full.
constexpr int MOTE_RED = 120;
constexpr int MOTE_PIXELS = 40;
// Frames within which the motes must show: far more than the effect takes to show and a mote to rise (the game
// runs at least a tic a frame, a mote lives 2.5 s).
constexpr int MOTE_FRAMES = 600;
// Frames over which the motes are watched once they show: each runs the game's ten tics, so some four lives of a
// mote. A side of a ring round the pillar shows motes in most of them, now and then none for a while; a side the
// pillar hides shows one at most in a few.
constexpr int WATCHED_FRAMES = 60;

class GameProcessGravitySwitchWindow : public GameWindowTest {
protected:
    // Pixels of the region whose blue stands clearly above their red: the glow, not the room's brick and plaster.
    static int GlowPixels(const xPicture_t& picture, region_t region) {
        return CountPixels(picture, region, [](rgb_t p) { return p.b > p.r + 60; });
    }

    // The motes' pale blue, blended fading over the room: blue above green above red, and never as much red as
    // the white lights' bluish rims.
    static int MotePixels(const xPicture_t& picture, region_t region) {
        return CountPixels(picture, region,
                           [](rgb_t p) { return p.b > p.r + 30 && p.b > p.g + 10 && p.g > p.r && p.r < MOTE_RED; });
    }

    template <typename Test>
    static int CountPixels(const xPicture_t& picture, region_t region, Test test) {
        int count = 0;
        for (int y = region.y0; y < region.y1; y++) {
            for (int x = region.x0; x < region.x1; x++) {
                count += test(Pixel(picture, x, y)) ? 1 : 0;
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
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, BEFORE_THE_SWITCH);
        ConsoleCommand(window, HoldPitch(LOOK_DOWN_DEGREES));
        enabled = StillMapPicture(window);
        ConsoleCommand(window, std::string("exec ") + DISABLE_SCRIPT);
        disabled = StillMapPicture(window);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(disabled.Empty()) << processoutput::Tail(run.output);
    const auto kept = [&] { return Keep(enabled, "enabled") + " " + Keep(disabled, "disabled"); };
    EXPECT_GT(GlowPixels(enabled, FACE), FACE_PIXELS * 9 / 10) << "the enabled switch does not glow\n" << kept();
    EXPECT_LT(GlowPixels(disabled, FACE), FACE_PIXELS / 10) << "the disabled switch still glows\n" << kept();
}

TEST_F(GameProcessGravitySwitchWindow, MotesRiseOnBothSidesOfTheSwitchOnceItsZoneHasItsGravity) {
    engine.WriteFile(std::string("save/baseve/") + ACTIVATE_SCRIPT,
                     "script \"$trigger_gravity_switch.activate($player1)\"\n");
    xPicture_t before;
    xPicture_t beside;
    const auto shown = [](const xPicture_t& p) {
        return MotePixels(p, WEST_OF_THE_PILLAR) + MotePixels(p, EAST_OF_THE_PILLAR) > MOTE_PIXELS;
    };
    int westFrames = 0;
    int eastFrames = 0;
    const auto countSides = [&](const xPicture_t& p) {
        westFrames += MotePixels(p, WEST_OF_THE_PILLAR) > MOTE_PIXELS ? 1 : 0;
        eastFrames += MotePixels(p, EAST_OF_THE_PILLAR) > MOTE_PIXELS ? 1 : 0;
        return false;
    };
    const std::vector<std::string> withoutGunOrHud = {"+set", "ui_showGun", "0", "+set", "g_showHud", "0"};
    const EngineRun run = PlayTheWorldMap(10, withoutGunOrHud, [&](unsigned long window) {
        ConsoleCommand(window, BEFORE_THE_SWITCH);
        ConsoleCommand(window, HoldPitch(LOOK_DOWN_DEGREES));
        before = StillMapPicture(window);
        ConsoleCommand(window, std::string("exec ") + ACTIVATE_SCRIPT);
        if (shown(WaitForPictureWithinFrames(window, shown, MOTE_FRAMES))) {
            beside = WaitForPictureWithinFrames(window, countSides, WATCHED_FRAMES);
        }
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(before.Empty()) << processoutput::Tail(run.output);
    const auto kept = [&] { return Keep(before, "before") + " " + Keep(beside, "beside"); };
    EXPECT_LT(MotePixels(before, WEST_OF_THE_PILLAR) + MotePixels(before, EAST_OF_THE_PILLAR), MOTE_PIXELS)
        << "motes show before the switch was set off\n" << kept();
    ASSERT_FALSE(beside.Empty()) << "no motes showed once the switch was set off\n" << kept();
    EXPECT_GE(westFrames, WATCHED_FRAMES / 4) << "the motes seldom show west of the switch\n" << kept();
    EXPECT_GE(eastFrames, WATCHED_FRAMES / 4) << "the motes seldom show east of the switch\n" << kept();
}

}  // namespace
