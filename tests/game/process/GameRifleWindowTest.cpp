// The demo player's scoped rifle as a user sees it: switched to with a
// weapon key, its alternate attack raises the scope, which narrows the view
// (the middle of the wide view fills the window) and darkens the window's
// sides under the zoom overlay; the same key lowers the scope and the wide
// view and its bright sides come back. The view looks at the lamp-lit brick
// corner, whose light holds still while other lights of the hall change.
// The wielder's own laser sight is kept out of its view, so the laser is
// looked at from a third-person view beside and behind the player: raising
// the scope there should add a red line running to the wall. Pictures and
// lists are waited for, never timed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// The weapon key and the alternate attack.
constexpr boundKey_t WEAPON_KEY = KEY_F6;
constexpr boundKey_t ALT_ATTACK_KEY = KEY_F7;
// Frames, each of at least one game tic, the weapon key is held for, and the switch to the rifle is given.
constexpr int TAP_FRAMES = 15;
constexpr int SWITCH_FRAMES = 300;
constexpr int FRAMES_PER_PRESS = 60;
// The wide field of view ("g_fov"); zoomed, the rifle's def gives its own ("zoomFov").
const double WIDE_FOV = std::stod(G_FOV_DEFAULT);
constexpr double DEGREES_TO_RADIANS = zkMath::DEG2RAD;
// The overlay's dark sides, and the middle between them clear of its cross hairs.
const DataSetWindowTest::region_t LEFT_SIDE{0, 0, 120, 480};
const DataSetWindowTest::region_t RIGHT_SIDE{520, 0, 640, 480};
const DataSetWindowTest::region_t MIDDLE{150, 60, 490, 420};
constexpr int HAIR_MARGIN = 3;
// What the middle of a settled view may change by from one frame to the next: the flicker of the hall's
// other lights and the player's idle sway, seen from behind.
constexpr int STILL_PIXELS = 300;

class GameProcessRifleWindow : public GameWindowTest {
protected:
    // Bound before the start, so no binding is typed at the console.
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec(std::string("bind ") + WEAPON_KEY.name + " _impulse2\nbind " + ALT_ATTACK_KEY.name +
                      " _attackalt\n");
    }

    // Whether an entity list printed after the marker names the rifle.
    bool RifleListedSince(const std::string& marker) const {
        const std::string output = engine.CurrentOutput();
        const size_t from = output.find(marker);
        return from != std::string::npos && output.find("weaponobj_rifle", from) != std::string::npos;
    }

    static int64_t Sides(const xPicture_t& picture) {
        return Brightness(picture, LEFT_SIDE) + Brightness(picture, RIGHT_SIDE);
    }

    // The mean channel difference over the middle between the zoomed picture
    // and the wide one read at scale times the distance from the centre: 1
    // compares them as they are, the zoom's ratio compares the zoomed view
    // with the wide view's middle enlarged. The cross hairs are left out.
    static double Mismatch(const xPicture_t& zoomed, const xPicture_t& wide, double scale) {
        int64_t sum = 0;
        int64_t count = 0;
        for (int y = MIDDLE.y0; y < MIDDLE.y1; y++) {
            for (int x = MIDDLE.x0; x < MIDDLE.x1; x++) {
                if (std::abs(x - CENTRE_X) < HAIR_MARGIN || std::abs(y - CENTRE_Y) < HAIR_MARGIN) {
                    continue;
                }
                const int wx = CENTRE_X + static_cast<int>(std::lround((x - CENTRE_X) * scale));
                const int wy = CENTRE_Y + static_cast<int>(std::lround((y - CENTRE_Y) * scale));
                const rgb_t a = Pixel(zoomed, x, y);
                const rgb_t b = Pixel(wide, wx, wy);
                sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                count++;
            }
        }
        return count == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(count);
    }

    static double ZoomScale() {
        const double zoomFov = std::stod(datasetvalues::DefValue("rifle.def", "weaponobj_rifle", "zoomFov"));
        return std::tan(zoomFov * 0.5 * DEGREES_TO_RADIANS) / std::tan(WIDE_FOV * 0.5 * DEGREES_TO_RADIANS);
    }

    // Pixels of the middle that gained red light from the first picture to the second: the laser
    // adds a deep red, where a brick wall coming into view adds its own colour.
    static int RedderPixels(const xPicture_t& without, const xPicture_t& with) {
        int count = 0;
        for (int y = MIDDLE.y0; y < MIDDLE.y1; y++) {
            for (int x = MIDDLE.x0; x < MIDDLE.x1; x++) {
                const rgb_t a = Pixel(without, x, y);
                const rgb_t b = Pixel(with, x, y);
                const int red = b.r - a.r;
                const bool deepRed = red >= 40 && red >= 4 * (b.g - a.g) && red >= 4 * (b.b - a.b);
                count += deepRed ? 1 : 0;
            }
        }
        return count;
    }

    // The scope toggles once per press of the alternate attack, however long it is held: holding the
    // key until the picture answers keeps a slow frame from missing a short tap. A press the rifle did not
    // take (on a slow machine it can come while the rifle is still being raised) is made again once the
    // picture has not answered for FRAMES_PER_PRESS frames.
    void HoldUntil(unsigned long window, unsigned long keysym, const std::function<bool(const xPicture_t&)>& shown) {
        for (;;) {
            screen.PressKey(window, keysym, CENTRE_X, CENTRE_Y);
            bool answered = false;
            bool running = true;
            for (int frame = 0; frame < FRAMES_PER_PRESS && running && !answered; frame++) {
                const xPicture_t picture = screen.Capture(window);
                answered = !picture.Empty() && shown(picture);
                running = answered || WaitForNewFrames(window, 1, CENTRE_X, CENTRE_Y);
            }
            screen.ReleaseKey(keysym);
            if (answered || !running || !WaitForNewFrames(window, 1, CENTRE_X, CENTRE_Y)) {
                return;
            }
        }
    }

    // Puts the player at the view, hides the view model (the world is compared without it in front; the
    // scope hides the rifle anyway), switches to the rifle and lists the entities until it shows.
    void RaiseTheRifle(unsigned long window, const std::string& view) {
        ConsoleCommand(window, view);
        ConsoleCommand(window, "ui_showGun 0");
        ConsoleCommand(window, "echo switch-now");
        // The console closes after its command's echo: the frame key's mark shows that the game takes the
        // keys again, and a weapon key pressed before that went to the console.
        WaitForNewFrames(window, 1, CENTRE_X, CENTRE_Y);
        HoldKeyForFrames(window, WEAPON_KEY.keysym, TAP_FRAMES);
        WaitFramesFor(window, SWITCH_FRAMES, [&] {
            if (RifleListedSince("switch-now")) {
                return true;
            }
            ConsoleCommand(window, "listEntities");
            return false;
        });
        ConsoleCommand(window, "echo listed-weapon");
    }

    static void ExpectTheRifleAndItsLaserListed(const std::string& output) {
        const std::string listed = processoutput::Between(output, "switch-now", "listed-weapon");
        ASSERT_NE(listed.find("weaponobj_rifle"), std::string::npos) << "the player holds no rifle\n" << listed;
        EXPECT_NE(listed.find("beam_demo_laser"), std::string::npos) << "the rifle has no laser beam\n" << listed;
    }

    static int64_t Area(const region_t& r) { return static_cast<int64_t>(r.x1 - r.x0) * (r.y1 - r.y0); }

    // The overlay's dark sides: on average a quarter as bright as the clear middle between them, or less.
    static bool Zoomed(const xPicture_t& picture) {
        const int64_t sidesArea = Area(LEFT_SIDE) + Area(RIGHT_SIDE);
        return ShowsMap(picture, MAP_LIT_SUM) &&
               Sides(picture) * Area(MIDDLE) * 4 < Brightness(picture, MIDDLE) * sidesArea;
    }

    // The scoped view: dark sides over the wide view's middle enlarged. The wide view's own sides
    // may be dark, so the enlargement is what tells the two apart.
    static bool ZoomedFrom(const xPicture_t& picture, const xPicture_t& wide) {
        return Zoomed(picture) && Mismatch(picture, wide, ZoomScale()) * 2.0 < Mismatch(picture, wide, 1.0);
    }

    // The wide view back: sides as bright as before, near enough, and the view as it was.
    static bool WideAgain(const xPicture_t& picture, const xPicture_t& wide, int64_t wideSides) {
        return ShowsMap(picture, MAP_LIT_SUM) && Sides(picture) * 4 >= wideSides * 3 &&
               Mismatch(picture, wide, 1.0) < Mismatch(picture, wide, ZoomScale());
    }
};

TEST_F(GameProcessRifleWindow, TheScopeNarrowsTheViewShowsTheOverlayAndZoomingOutRestoresTheView) {
    xPicture_t wide, zoomed, unzoomed;
    int64_t wideSides = 0;
    const EngineRun run = RunOnDemoMap(
        // No monsters: on a slow machine they would find the player and the pictures would show a death.
        {"+set", "g_monsters", "0"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            RaiseTheRifle(window, "setviewpos 64 288 69 6");
            // The raised rifle: the view settles once the switch is over.
            wide = WaitForStillPicture(window, [&](const xPicture_t& p) {
                return ShowsMap(p, MAP_LIT_SUM) && RifleListedSince("switch-now");
            }, MIDDLE, STILL_PIXELS);
            wideSides = Sides(wide);
            const auto scoped = [&](const xPicture_t& p) { return ZoomedFrom(p, wide); };
            HoldUntil(window, ALT_ATTACK_KEY.keysym, scoped);
            // The zoom takes 0.3 s; the picture after it, holding still, is the narrow view.
            zoomed = WaitForStillPicture(window, scoped, MIDDLE, STILL_PIXELS);
            const auto wideAgain = [&](const xPicture_t& p) { return WideAgain(p, wide, wideSides); };
            HoldUntil(window, ALT_ATTACK_KEY.keysym, wideAgain);
            // The overlay goes at once, the view widens over the zoom's 0.3 s.
            unzoomed = WaitForStillPicture(window, wideAgain, MIDDLE, STILL_PIXELS);
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ExpectTheRifleAndItsLaserListed(run.output);
    ASSERT_TRUE(ShowsMap(wide, MAP_LIT_SUM)) << Keep(wide, "wide");
    ASSERT_TRUE(Zoomed(zoomed)) << "the overlay does not darken the sides: " << Keep(zoomed, "zoomed")
                                           << " " << Keep(wide, "wide");
    const double asIs = Mismatch(zoomed, wide, 1.0);
    const double enlarged = Mismatch(zoomed, wide, ZoomScale());
    EXPECT_LT(enlarged * 2.0, asIs) << "the zoomed view is not the wide view's middle enlarged: "
                                    << Keep(zoomed, "zoomed") << " " << Keep(wide, "wide");
    ASSERT_TRUE(ShowsMap(unzoomed, MAP_LIT_SUM)) << Keep(unzoomed, "unzoomed");
    EXPECT_GE(Sides(unzoomed) * 4, wideSides * 3) << "the sides stay dark: " << Keep(unzoomed, "unzoomed");
    EXPECT_LT(Mismatch(unzoomed, wide, 1.0), Mismatch(unzoomed, wide, ZoomScale()))
        << "zooming out leaves the view narrow: " << Keep(unzoomed, "unzoomed");
}

// Raising the scope only adds the beam: the middle stays as bright as before. The rifle must still be the
// weapon held once the picture is taken: the "1" of a typed command once reached the weapon key's binding
// on a slow machine and put the rifle away before the scope was raised.
TEST_F(GameProcessRifleWindow, TheRaisedScopesLaserShowsInAThirdPersonView) {
    xPicture_t behind, laser;
    const EngineRun run = RunOnDemoMap(
        {"+set", "g_monsters", "0"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            // The laser seen from beside and behind the player: the third-person view is not the wielder's
            // own, so the beam is drawn; raising the scope adds it to the picture.
            RaiseTheRifle(window, "setviewpos 160 288 69 6");
            ConsoleCommand(window, "pm_thirdPersonAngle 30");
            ConsoleCommand(window, "pm_thirdPerson 1");
            behind = WaitForStillPicture(window, [&](const xPicture_t& p) {
                return ShowsMap(p, MAP_LIT_SUM) && RifleListedSince("switch-now");
            }, MIDDLE, STILL_PIXELS);
            HoldUntil(window, ALT_ATTACK_KEY.keysym, [&](const xPicture_t& p) { return RedderPixels(behind, p) > 0; });
            laser = WaitForStillPicture(
                window, [&](const xPicture_t& p) { return RedderPixels(behind, p) > 0; }, MIDDLE, STILL_PIXELS);
            // What the player holds once the picture is taken.
            ConsoleCommand(window, "echo looked-for-laser");
            ConsoleCommand(window, "listEntities");
            ConsoleCommand(window, "echo listed-after");
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ExpectTheRifleAndItsLaserListed(run.output);
    const std::string after = processoutput::Between(run.output, "looked-for-laser", "listed-after");
    EXPECT_NE(after.find("weaponobj_rifle"), std::string::npos) << "the rifle was put away\n" << after;
    EXPECT_GT(RedderPixels(behind, laser), 0) << "no laser: " << Keep(laser, "laser") << " " << Keep(behind, "behind");
    // Raising the scope only adds the beam here: the hall's light keeps lighting the middle.
    EXPECT_GT(Brightness(laser, MIDDLE) * 4, Brightness(behind, MIDDLE) * 3)
        << "the hall's light went out: " << Keep(laser, "laser") << " " << Keep(behind, "behind");
}

}  // namespace
