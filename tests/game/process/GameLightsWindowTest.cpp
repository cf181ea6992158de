// The demo map's lights as a player sees them. Standing in the plaster room
// and looking east, "trigger hall_switch" fades the room's light out and the
// next one fades it in again. Standing in the hall before the floor lamp,
// "damage hall_lamp" breaks it: the lit bulb leaves the model and the lamp's
// bright light becomes the broken one's dull glow. In the hall's north-west
// corner, which its pillar shades from the hall's light, the consoles' bodies
// are lit round their screens. Pictures are waited for,
// never timed, so a slow machine only takes longer; the mouse is off, so a
// pointer move cannot turn the view the commands set.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Pixels that change when the view moves from the player start to a test's place.
constexpr int MOVED_PIXELS = 3000;

// In the plaster room's north-west, out of the hall door's reach, looking
// east: the bobbing block ahead, the arched opening to the vault (its steam
// and moving platform) and the props fallen from the shelf all below the
// ceiling and the tops of the walls.
const char* const PLASTER_VIEW = "setviewpos 440 330 69 0";
// In the hall, 144 units west of the lamp, looking east at it.
const char* const LAMP_VIEW = "setviewpos 200 344 69 0";

// In the hall's north-west corner, looking west at its consoles against the west wall: the jukebox on the left, the
// countdown on the right.
const char* const CONSOLES_VIEW = "setviewpos 96 320 69 180";

using region_t = DataSetWindowTest::region_t;
// The consoles' bodies under their screens, clear of the HUD and of the held gun.
constexpr region_t CONSOLE_BODIES[] = {{20, 345, 150, 380}, {260, 345, 370, 420}};
// A pixel of a body the corner's lamp lights; unlit, they are black.
constexpr int BODY_LIT_SUM = 30;
// The ceiling and the tops of the walls the room's light falls on, above everything that moves.
constexpr region_t PLASTER_ROOM = {0, 0, 640, 150};
// The lamp and the wall and floor its light falls on.
constexpr region_t AROUND_LAMP = {200, 140, 440, 420};
// Where the lit bulb shows.
constexpr region_t BULB = {296, 220, 344, 276};
constexpr int BULB_WHITE = 200;

// Pixels of the region whose three channels are all brighter than the level.
int Whiter(const xPicture_t& p, region_t r, int level) {
    if (p.Empty()) {
        return 0;
    }
    int count = 0;
    for (int y = r.y0; y < r.y1; y++) {
        for (int x = r.x0; x < r.x1; x++) {
            const uint8_t* c = p.At(x, y);
            count += c[0] > level && c[1] > level && c[2] > level;
        }
    }
    return count;
}

// With the shipped look: how white the lamp's bulb shows is the bloom pass's business too.
class GameProcessLightsWindow : public DataSetWindowTest {
protected:
    // Moves the view from the map's start and returns it once it holds still in the region.
    xPicture_t SettledView(unsigned long window, const char* view, region_t region) {
        const xPicture_t start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); });
        ConsoleCommand(window, view);
        return StillPicture(window, region,
                            [&](const xPicture_t& p) {
                                return ChangedPixels(p, start, region.x0, region.y0, region.x1, region.y1) > MOVED_PIXELS;
                            });
    }

    // The first picture that passes the test and holds still in the region.
    xPicture_t StillPicture(unsigned long window, region_t region,
                            const std::function<bool(const xPicture_t&)>& test) {
        return WaitForStillPicture(
            window, [&](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && test(p); }, region);
    }
};

TEST_F(GameProcessLightsWindow, TheHallSwitchFadesThePlasterLightOutAndInAgain) {
    // The fade is read as shares of one region's first brightness, with or without the bloom pass.
    LeaveOutScreenEffects();
    xPicture_t lit, dark, relit;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            lit = SettledView(window, PLASTER_VIEW, PLASTER_ROOM);
            if (lit.Empty()) {
                return;
            }
            ConsoleCommand(window, "trigger hall_switch");
            // Half dark is half way through the fade, which is past the switch's wait: the next trigger counts.
            dark = StillPicture(window, PLASTER_ROOM, [&](const xPicture_t& p) {
                return Brightness(p, PLASTER_ROOM) * 2 < Brightness(lit, PLASTER_ROOM);
            });
            ConsoleCommand(window, "trigger hall_switch");
            relit = StillPicture(window, PLASTER_ROOM, [&](const xPicture_t& p) {
                return Brightness(p, PLASTER_ROOM) * 10 > Brightness(lit, PLASTER_ROOM) * 9;
            });
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_LT(Brightness(dark, PLASTER_ROOM) * 2, Brightness(lit, PLASTER_ROOM))
        << Keep(lit, "plaster-lit") << " " << Keep(dark, "plaster-dark");
    EXPECT_GT(Brightness(relit, PLASTER_ROOM) * 10, Brightness(lit, PLASTER_ROOM) * 9) << Keep(relit, "plaster-relit");
    EXPECT_NE(run.output.find("demo: the hall switch fades the plaster light out"), std::string::npos);
    EXPECT_NE(run.output.find("demo: the hall switch fades the plaster light in"), std::string::npos);
}

TEST_F(GameProcessLightsWindow, DamageBreaksTheHallLampItsBulbGoesOutAndItsLightDims) {
    xPicture_t whole, broken;
    const EngineRun run = RunOnDemoMap(
        {}, GAME_LIT_SUM,
        [&](unsigned long window) {
            whole = SettledView(window, LAMP_VIEW, AROUND_LAMP);
            if (whole.Empty()) {
                return;
            }
            ConsoleCommand(window, "damage hall_lamp 1");
            broken = StillPicture(window, AROUND_LAMP, [&](const xPicture_t& p) {
                return Whiter(p, BULB, BULB_WHITE) * 4 < Whiter(whole, BULB, BULB_WHITE);
            });
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(Whiter(whole, BULB, BULB_WHITE), 40) << "the lit bulb shows" << Keep(whole, "lamp-whole");
    EXPECT_LT(Whiter(broken, BULB, BULB_WHITE) * 4, Whiter(whole, BULB, BULB_WHITE)) << Keep(broken, "lamp-broken");
    EXPECT_LT(Brightness(broken, AROUND_LAMP) * 4, Brightness(whole, AROUND_LAMP) * 3) << "the light dims";
}

TEST_F(GameProcessLightsWindow, TheConsolesInTheHallsShadedCornerAreLit) {
    LeaveOutScreenEffects();
    xPicture_t corner;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, GAME_LIT_SUM,
        [&](unsigned long window) {
            corner = SettledView(window, CONSOLES_VIEW, CONSOLE_BODIES[1]);
            ConsoleCommand(window, "quit");
        },
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(corner.Empty()) << processoutput::Tail(run.output);
    for (const region_t& body : CONSOLE_BODIES) {
        const int pixels = (body.x1 - body.x0) * (body.y1 - body.y0);
        EXPECT_GT(LitPixels(corner, body, BODY_LIT_SUM), pixels / 3)
            << "the console at " << body.x0 << "," << body.y0 << " stands in the dark\n" << Keep(corner, "consoles");
    }
}

}  // namespace
