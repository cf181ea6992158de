// The world map's lights by the floor as a player sees them: the alarm
// light, the game light and the floor lamp each lay a pool of their own
// colour on the tiles round them, not a grid of glowing seams, as a light
// on the floor itself would. Pictures are waited for, so a slow machine
// only takes longer.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

using region_t = DataSetWindowTest::region_t;

enum channel_t { RED = 0, GREEN = 1, BLUE = 2 };

struct floorLight_t {
    const char* name;
    // 92 units south of the light, at eye height, facing north.
    const char* standSouth;
    // The channel the light's colour leads with and the one it holds back.
    channel_t lead;
    channel_t trail;
};

const floorLight_t FLOOR_LIGHTS[] = {
    {"light_alarm", "setviewpos 832 1860 69 90", RED, BLUE},
    {"light_game", "setviewpos 992 1860 69 90", BLUE, RED},
    {"light_demo_lamp", "setviewpos 1312 260 69 90", RED, BLUE},
};

// Looking down at the floor 50 degrees: the tiles west of the light's pool centre, clear of the HUD, of the held
// gun, of the rail ride's rail that runs north past the game light and of the floor lamp's stand.
constexpr float LOOK_DOWN = 50.0f;
constexpr region_t POOL = {180, 110, 300, 230};
// A pixel of the pool leads with its light's channel by half as much again as the one its colour holds back.
constexpr float TINT = 1.5f;

// Pixels of the region that are lit and tinted with the light's colour.
int Tinted(const xPicture_t& p, region_t r, const floorLight_t& light) {
    int count = 0;
    for (int y = r.y0; y < r.y1; y++) {
        for (int x = r.x0; x < r.x1; x++) {
            const uint8_t* c = p.At(x, y);
            const bool lit = c[0] + c[1] + c[2] > GAME_LIT_SUM;
            count += lit && c[light.lead] > TINT * c[light.trail];
        }
    }
    return count;
}

class GameProcessFloorLightsWindow : public GameWindowTest {};

TEST_F(GameProcessFloorLightsWindow, EachLightsTheTilesRoundItInItsOwnColour) {
    xPicture_t views[std::size(FLOOR_LIGHTS)];
    const EngineRun run = PlayTheWorldMap(10, {}, [&](unsigned long window) {
        ConsoleCommand(window, HoldPitch(LOOK_DOWN));
        for (size_t i = 0; i < std::size(FLOOR_LIGHTS); i++) {
            ConsoleCommand(window, FLOOR_LIGHTS[i].standSouth);
            views[i] = StillMapPicture(window);
        }
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    constexpr int HALF_THE_POOL = (POOL.x1 - POOL.x0) * (POOL.y1 - POOL.y0) / 2;
    for (size_t i = 0; i < std::size(FLOOR_LIGHTS); i++) {
        ASSERT_FALSE(views[i].Empty()) << processoutput::Tail(run.output);
        EXPECT_GT(Tinted(views[i], POOL, FLOOR_LIGHTS[i]), HALF_THE_POOL)
            << FLOOR_LIGHTS[i].name << " does not light the tiles round it in its colour\n"
            << Keep(views[i], FLOOR_LIGHTS[i].name);
    }
}

}  // namespace
