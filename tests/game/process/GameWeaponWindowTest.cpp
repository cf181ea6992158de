// The demo player's bolt gun as a user sees and fires it: turned towards the
// lamp corner, the raised gun shows low on the right of the view over the lit
// floor; holding the attack key (bound through the console) fires bolts that
// the entity list shows where none was listed before, whose glow lights the
// view and which use up the gun's bolts. Pictures and lists are waited for,
// never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Frames, each of at least one game tic, for the gun to come up, fire, and light the room.
constexpr int RAISE_FRAMES = 600;
constexpr int FIRE_FRAMES = 300;
constexpr int LIST_ATTEMPTS = 10;
// The room's pixels that may change between two frames of the held view: the top of the gun, which may
// still be swaying in its idle, reaches into the room's lower edge.
constexpr int STILL_ROOM_PIXELS = 200;
// A further hold after the list, so the key's release is seen while the gun fires.
constexpr int HOLD_FRAMES = 40;
// Where the raised gun's receiver and grip lie in the view turned 35 degrees to the left of the start.
const DataSetWindowTest::region_t GUN{420, 380, 500, 470};
// The lamp-lit walls and floor above the gun, right of the view's middle: they stand still once the turn is drawn.
const DataSetWindowTest::region_t ROOM{340, 100, 640, 330};
// The near wall and floor left of the gun, dark in the held view, where the bolts hit and their glow shows.
const DataSetWindowTest::region_t WALL{0, 60, 330, 400};
// How much brighter the near wall shows with a bolt's glow on it: summed channels a pixel, on average.
constexpr int64_t GLOW_SUM_PER_PIXEL = 30;

class GameProcessWeaponWindow : public GameWindowTest {
protected:
    // Whether an entity list printed after the fire marker names a bolt.
    bool BoltListedSinceFiring() const {
        const std::string output = engine.CurrentOutput();
        const size_t fired = output.find("fire - now");
        return fired != std::string::npos && output.find("projectile_demo_bolt", fired) != std::string::npos;
    }

    // Grey metal: channels within a small spread of each other and not black.
    static int GreyPixels(const xPicture_t& picture, region_t r) {
        int count = 0;
        for (int y = r.y0; y < r.y1; y++) {
            for (int x = r.x0; x < r.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                const int high = std::max({p.r, p.g, p.b});
                const int low = std::min({p.r, p.g, p.b});
                count += (high - low <= 24 && p.r + p.g + p.b >= MAP_LIT_SUM) ? 1 : 0;
            }
        }
        return count;
    }
    static int64_t GlowRise() { return GLOW_SUM_PER_PIXEL * (WALL.x1 - WALL.x0) * (WALL.y1 - WALL.y0); }
    static bool ShowsGun(const xPicture_t& picture) {
        const int area = (GUN.x1 - GUN.x0) * (GUN.y1 - GUN.y0);
        return ShowsMap(picture, MAP_LIT_SUM) && GreyPixels(picture, GUN) > area / 2;
    }
};

// The number after the first "bolts left: " in the text, -1 without one.
int BoltsLeft(const std::string& text) {
    const std::string marker = "bolts left: ";
    const size_t at = text.find(marker);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + marker.size());
}

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        count++;
    }
    return count;
}

TEST_F(GameProcessWeaponWindow, TheHeldGunShowsLowOnTheRightAndItsBoltsLightTheRoom) {
    xPicture_t held, lit;
    int64_t heldWall = 0;
    // Without the shipped bindings: a console line typed within one frame reaches the number keys'
    // weapon impulses, which would put the bolt gun away. The frame key that counts frames stays bound.
    std::vector<std::string> settings = {"+unbindall"};
    const std::vector<std::string> frameKey = FrameKeyBinding();
    settings.insert(settings.end(), frameKey.begin(), frameKey.end());
    settings.insert(settings.end(), {"+set", "g_debugWeapon", "1"});
    const EngineRun run = RunOnDemoMap(
        settings, MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, "setviewpos 64 288 69 35");
            // The turned view once drawn and standing still: a picture read just after the command's echo
            // may still be of a frame from before the turn.
            held = WaitForStillPicture(window, ShowsGun, ROOM, STILL_ROOM_PIXELS, RAISE_FRAMES);
            if (!ShowsGun(held)) {
                return;
            }
            heldWall = Brightness(held, WALL);
            ConsoleCommand(window, "bind j _attack");
            ConsoleCommand(window, "echo listed-before");
            ConsoleCommand(window, "call none vesk_report_bolts");
            ConsoleCommand(window, "listEntities");
            ConsoleCommand(window, "echo fire-now");
            const size_t pressed = engine.OutputSize();
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            // The list waits for the gun to fire: a slow frame may take the press late.
            WaitForLineWithinFrames(window, "weapon state : Fire", FIRE_FRAMES, pressed);
            lit = WaitForPictureWithinFrames(
                window,
                [&](const xPicture_t& p) {
                    return ShowsMap(p, MAP_LIT_SUM) && Brightness(p, WALL) > heldWall + GlowRise();
                },
                FIRE_FRAMES);
            // Listed while the bolts fly or linger where they hit; the first list may come
            // in the frame the gun starts firing, before its bolt is out.
            for (int attempt = 0; attempt < LIST_ATTEMPTS && !BoltListedSinceFiring(); attempt++) {
                ConsoleCommand(window, "listEntities");
            }
            ConsoleCommand(window, "call none vesk_report_bolts");
            ConsoleCommand(window, "echo listed-after");
            HoldKeyForFrames(window, KEYSYM_J, HOLD_FRAMES);
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(ShowsGun(held)) << "the raised gun is not in the lower right of the view: " << Keep(held, "held")
                                << "\n" << run.output.substr(0, 20000);
    const std::string before = processoutput::Between(run.output, "listed-before", "fire-now");
    const std::string after = processoutput::Between(run.output, "fire-now", "listed-after");
    ASSERT_FALSE(before.empty()) << run.output.substr(0, 20000);
    ASSERT_FALSE(after.empty()) << run.output.substr(0, 20000);
    EXPECT_NE(before.find("weaponobj_boltgun"), std::string::npos) << "the player holds no bolt gun\n" << before;
    EXPECT_EQ(Count(before, "projectile_demo_bolt"), 0) << before;
    EXPECT_GE(Count(after, "weapon state : Fire"), 1) << "the gun never fired\n" << after;
    EXPECT_GE(Count(after, "projectile_demo_bolt"), 1) << "no bolt was fired\n" << after;
    const int boltsBefore = BoltsLeft(before);
    EXPECT_GT(boltsBefore, 0) << before;
    EXPECT_LT(BoltsLeft(after), boltsBefore) << "the shots used no bolts\n" << after;
    EXPECT_GE(BoltsLeft(after), 0) << after;
    EXPECT_GT(Brightness(lit, WALL), heldWall + GlowRise())
        << "no bolt lit the wall: " << Keep(lit, "lit") << " after " << Keep(held, "held");
}

}  // namespace
