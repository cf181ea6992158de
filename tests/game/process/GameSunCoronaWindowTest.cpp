// The world map's sun as a player sees it from under the skylight: the pane
// at the top of the shaft shows the sky from the sky box's camera, and where
// the sun stands in it its corona glows over the view, brightest while he
// looks straight at the sun, fainter as he looks away, gone once the sun is
// out of his view. Each picture is compared with the same view drawn without
// the view's effects, which leaves the corona out and nothing else. Looking
// straight up the shaft, its walls round the pane are lit, not a black frame.
// Pictures are waited for, so a slow machine only takes longer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "baselib/math/Math.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// South of the skylight's hole, at eye height, facing north: the map's sun stands north, 60 degrees up, and the
// line to it passes up the shaft to the pane.
const char* const UNDER_THE_SKYLIGHT = "setviewpos 1536 2040 69 90";
constexpr float SUN_ELEVATION = 60.0f;
// The view's half height is this tangent of its vertical half angle (90 degrees across a 4:3 view).
constexpr float HALF_HEIGHT_TANGENT = 0.75f;
// The corona's square on the 640 x 480 screen.
constexpr int CORONA_SIZE = 128;

// Where the sun shows with the view pitched up by that many degrees: straight above the view's centre.
DataSetWindowTest::region_t CoronaSquare(float pitchUp) {
    const float off = std::tan((SUN_ELEVATION - pitchUp) * zkMath::DEG2RAD) / HALF_HEIGHT_TANGENT;
    const int y = static_cast<int>(std::lround(CENTRE_Y - off * CENTRE_Y));
    return {CENTRE_X - CORONA_SIZE / 2, std::max(0, y - CORONA_SIZE / 2), CENTRE_X + CORONA_SIZE / 2,
            std::min(WINDOW_HEIGHT, y + CORONA_SIZE / 2)};
}

// The middle of the pane's picture looking straight at the sun: the sky, inside the hole's square.
constexpr DataSetWindowTest::region_t SKY = {CENTRE_X - 32, CENTRE_Y - 32, CENTRE_X + 32, CENTRE_Y + 32};

// Under the middle of the skylight's hole, facing north.
const char* const UNDER_THE_HOLE = "setviewpos 1536 2176 69 90";
// Looking up from there at the pitch's limit, 89 degrees, the pane fills about 112 pixels each side of the view's
// centre (275 units above the eye, 96 from the middle) and the hole's edges stand about 150 pixels out (203 units
// up): the shaft's walls lie between, the view's last degree of tilt showing it all some 14 pixels low. A band
// across each wall, short of its corners: west, east and south at the view's top, right of the location's name a
// developer sees there (the gun hides part of the north one).
constexpr DataSetWindowTest::region_t SHAFT_WALLS[] = {
    {CENTRE_X - 144, CENTRE_Y - 96, CENTRE_X - 120, CENTRE_Y + 96},
    {CENTRE_X + 120, CENTRE_Y - 96, CENTRE_X + 144, CENTRE_Y + 96},
    {CENTRE_X + 40, CENTRE_Y - 142, CENTRE_X + 96, CENTRE_Y - 126},
};

// The view over the held gun, whose idle sway may change from one frame to the next.
constexpr DataSetWindowTest::region_t ABOVE_THE_GUN = {0, 0, WINDOW_WIDTH, 300};

class GameProcessSunCoronaWindow : public GameWindowTest {
protected:
    struct look_t {
        xPicture_t withEffects;
        xPicture_t without;
    };

    // The view held at the pitch, drawn with and without the view's effects.
    look_t LookUp(unsigned long window, float pitchUp) {
        look_t look;
        ConsoleCommand(window, HoldPitch(-pitchUp));
        look.withEffects = StillMapPicture(window);
        ConsoleCommand(window, "set g_skipViewEffects 1");
        look.without = StillMapPicture(window);
        ConsoleCommand(window, "set g_skipViewEffects 0");
        return look;
    }

    // What the corona adds to the square: the summed channels over those of the view without it.
    static int64_t Added(const look_t& look, region_t square) {
        return Brightness(look.withEffects, square) - Brightness(look.without, square);
    }

    // Pixels of the region whose blue stands clearly above their red: the sky, not the plaster round it.
    static int SkyPixels(const xPicture_t& picture, region_t region) {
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

TEST_F(GameProcessSunCoronaWindow, TheSunsCoronaGlowsThroughTheSkylightAndFadesAsThePlayerLooksAway) {
    look_t atTheSun, aside, level;
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, UNDER_THE_SKYLIGHT);
        atTheSun = LookUp(window, SUN_ELEVATION);
        aside = LookUp(window, 30.0f);
        level = LookUp(window, 0.0f);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(level.without.Empty()) << processoutput::Tail(run.output);
    const auto kept = [&] {
        return Keep(atTheSun.withEffects, "at_the_sun") + " " + Keep(atTheSun.without, "at_the_sun_bare") + " " +
               Keep(aside.withEffects, "aside") + " " + Keep(aside.without, "aside_bare") + " " +
               Keep(level.withEffects, "level") + " " + Keep(level.without, "level_bare");
    };
    const int skyPixels = (SKY.x1 - SKY.x0) * (SKY.y1 - SKY.y0);
    EXPECT_GT(SkyPixels(atTheSun.without, SKY), skyPixels * 9 / 10) << "the pane shows the sky\n" << kept();
    const int64_t straight = Added(atTheSun, CoronaSquare(SUN_ELEVATION));
    EXPECT_GT(straight, int64_t{CORONA_SIZE} * CORONA_SIZE * 60) << "the corona glows over the sun\n" << kept();
    const int64_t away = Added(aside, CoronaSquare(30.0f));
    EXPECT_LT(away, straight * 19 / 20) << "looking 30 degrees below the sun, its corona is fainter\n" << kept();
    EXPECT_GT(away, straight * 3 / 5) << "but still glows\n" << kept();
    EXPECT_EQ(ChangedPixels(level.withEffects, level.without, ABOVE_THE_GUN.x0, ABOVE_THE_GUN.y0, ABOVE_THE_GUN.x1,
                            ABOVE_THE_GUN.y1),
              0)
        << "looking level, with the sun out of his view, no corona shows\n" << kept();
}

// The room's lamps hang under the ceiling and hardly reach up the shaft: without a light of its own, its walls
// framed the pane in black.
TEST_F(GameProcessSunCoronaWindow, TheSkylightsShaftIsLitRoundItsPane) {
    xPicture_t up;
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, UNDER_THE_HOLE);
        // Without the view's effects: the sun's corona glows by the north wall.
        ConsoleCommand(window, "set g_skipViewEffects 1");
        ConsoleCommand(window, HoldPitch(-89.0f));
        up = StillMapPicture(window);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(up.Empty()) << processoutput::Tail(run.output);
    const int skyPixels = (SKY.x1 - SKY.x0) * (SKY.y1 - SKY.y0);
    EXPECT_GT(SkyPixels(up, SKY), skyPixels * 9 / 10) << "the pane shows the sky\n" << Keep(up, "shaft");
    for (const region_t& wall : SHAFT_WALLS) {
        const int pixels = (wall.x1 - wall.x0) * (wall.y1 - wall.y0);
        EXPECT_GT(LitPixels(up, wall, GAME_LIT_SUM), pixels * 3 / 4)
            << "the shaft's wall at " << wall.x0 << "," << wall.y0 << " is lit\n" << Keep(up, "shaft");
    }
}

}  // namespace
