// Aiming and being hit as a player sees it in the window: a white cross in the
// middle of the view while the bolt gun is held and aimed at a wall, a red one
// while it is aimed at something a shot can hurt (the hall's floor lamp, which
// one hit breaks, or a grunt); and a hit from the side lights a red mark on
// that side of the screen. Pictures are waited for, never timed.

#include <gtest/gtest.h>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// The cross: 12 by 2 and 2 by 12 pixels at the centre of the 640 x 480 view, the red one a little larger.
const DataSetWindowTest::region_t CROSS{312, 232, 328, 248};
constexpr int CROSS_PIXELS = 30;
// Facing the hall's west wall from its middle; facing the hall's floor lamp from 144 units away.
constexpr const char* AT_THE_WALL = "setviewpos 200 192 68 180";
constexpr const char* AT_THE_LAMP = "setviewpos 200 344 69 0";

// Facing north near the hall's south wall: the world's origin, the attacker of the console's damage, lies to the
// left (and a little behind). The strips of the view beside the middle, above the HUD.
constexpr const char* FACING_NORTH = "setviewpos 200 40 68 90";
// Facing north in the hall, east of its pillar and clear of the turntable (which would turn the player): the spawn
// command puts a monster 180 units ahead, in the open.
constexpr const char* FACING_NORTH_BESIDE_THE_PILLAR = "setviewpos 300 40 68 90";
const DataSetWindowTest::region_t LEFT_STRIP{0, 40, 200, 400};
const DataSetWindowTest::region_t RIGHT_STRIP{440, 40, 640, 400};
constexpr int MARK_PIXELS = 200;

class GameProcessCrosshairWindow : public GameWindowTest {
protected:
    static int RedIn(const xPicture_t& picture, const region_t& r) {
        if (picture.Empty()) {
            return -1;
        }
        int count = 0;
        for (int y = r.y0; y < r.y1; y++) {
            for (int x = r.x0; x < r.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > 200 && p.g < 60 && p.b < 50;  // the mark's red, not the bricks'
            }
        }
        return count;
    }
    static int WhitePixels(const xPicture_t& picture) {
        int count = 0;
        for (int y = CROSS.y0; y < CROSS.y1; y++) {
            for (int x = CROSS.x0; x < CROSS.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > 220 && p.g > 220 && p.b > 220;
            }
        }
        return count;
    }
    static int RedPixels(const xPicture_t& picture) {
        int count = 0;
        for (int y = CROSS.y0; y < CROSS.y1; y++) {
            for (int x = CROSS.x0; x < CROSS.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r > 200 && p.g < 110 && p.b < 90;
            }
        }
        return count;
    }
};

TEST_F(GameProcessCrosshairWindow, AWhiteCrossAimsTheHeldWeaponAndTurnsRedOnWhatAShotCanHurt) {
    xPicture_t wall, lamp;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_crosshair", "1"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, AT_THE_WALL);
            wall = WaitForStillPicture(window, [](const xPicture_t& p) { return WhitePixels(p) >= CROSS_PIXELS; },
                                       CROSS);
            ConsoleCommand(window, AT_THE_LAMP);
            lamp = WaitForStillPicture(window, [](const xPicture_t& p) { return RedPixels(p) >= CROSS_PIXELS; },
                                        CROSS);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GE(WhitePixels(wall), CROSS_PIXELS) << "the white cross over the wall" << Keep(wall, "cross-wall");
    EXPECT_LT(RedPixels(wall), CROSS_PIXELS / 3) << Keep(wall, "cross-wall");
    EXPECT_GE(RedPixels(lamp), CROSS_PIXELS) << "the red cross over the lamp" << Keep(lamp, "cross-lamp");
}

// A monster's box, like every entity's, reports all contents bits, the portals' among them: the cross turns red on
// the monster all the same (and not on the wall behind it before it is there). The monsters do not think, so the
// grunt stays where it is put, in front of the player.
TEST_F(GameProcessCrosshairWindow, TheCrossTurnsRedOnAMonsterInFront) {
    xPicture_t before, monster;
    const std::vector<std::string> settings = {"+set", "g_crosshair", "1", "+set", "ai_skipThink", "1"};
    const EngineRun run = RunOnDemoMap(settings, MAP_LIT_SUM, [&](unsigned long window) {
        ConsoleCommand(window, FACING_NORTH_BESIDE_THE_PILLAR);
        before = WaitForStillPicture(window, [](const xPicture_t& p) { return WhitePixels(p) >= CROSS_PIXELS; },
                                     CROSS);
        ConsoleCommand(window, "spawn monster_demo_grunt");
        monster = WaitForPictureWithinFrames(
            window, [](const xPicture_t& p) { return RedPixels(p) >= CROSS_PIXELS; }, 300);
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_LT(RedPixels(before), CROSS_PIXELS / 3) << Keep(before, "cross-before-monster");
    EXPECT_GE(RedPixels(monster), CROSS_PIXELS) << "the red cross over the grunt" << Keep(monster, "cross-monster");
}

TEST_F(GameProcessCrosshairWindow, AHitFromTheLeftLightsARedMarkOnTheLeftOfTheScreen) {
    xPicture_t before, hit;
    const EngineRun run = RunOnDemoMap({}, MAP_LIT_SUM, [&](unsigned long window) {
        ConsoleCommand(window, FACING_NORTH);
        // A picture read just after the command's echo may still be of a frame from before the turn: the view
        // without a mark is the one facing north.
        WaitForNewFrames(window);
        before = WaitForPictureWithinFrames(window, [](const xPicture_t& p) { return ShowsMap(p); }, 300);
        ConsoleCommand(window, "damage player1 1");
        hit = WaitForPictureWithinFrames(
            window, [](const xPicture_t& p) { return RedIn(p, LEFT_STRIP) > MARK_PIXELS; }, 300);
        ConsoleCommand(window, "quit");
    });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_LT(RedIn(before, LEFT_STRIP), MARK_PIXELS / 4) << "no mark before the hit" << Keep(before, "mark-before");
    EXPECT_GT(RedIn(hit, LEFT_STRIP), MARK_PIXELS) << "the mark towards the attacker" << Keep(hit, "mark-left");
    EXPECT_LT(RedIn(hit, RIGHT_STRIP), MARK_PIXELS / 4) << "nothing on the other side" << Keep(hit, "mark-left");
}

}  // namespace
