// The monsters map's death portal as a death-walking player sees it: standing
// in the death world west of the portal and looking east at it, a living
// player sees past the closed portal to the far end of the room; killed, he
// wakes there and the open portal shows in its square the main room's floor
// seen from over the place he died, while the ceiling above it looks as
// before. Pictures
// are waited for and the walk's entry is a line the map's script prints, so
// a slow machine only takes longer.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// 116 units west of the portal's picture, at eye height, looking east at it.
const char* const PORTAL_VIEW = "setviewpos 1800 512 69 0";
// Where the player dies: the middle of the main room.
const char* const PLACE_OF_DEATH = "setviewpos 688 688 69 0";
// Well inside the part of the picture the portal's square takes, and the ceiling above it.
constexpr DataSetWindowTest::region_t PORTAL_PICTURE = {200, 80, 440, 340};
constexpr DataSetWindowTest::region_t CEILING = {200, 0, 440, 24};
constexpr int PORTAL_PIXELS = (440 - 200) * (340 - 80);
constexpr int CEILING_PIXELS = (440 - 200) * 24;
// The main room's floor seen from over the place of death is dim, but lit pixels show in it: more than the
// location's name over the portal brings, which is all a portal without a picture shows lit.
constexpr int LIT_THROUGH_THE_PORTAL = PORTAL_PIXELS / 80;
// The view holds still once this few of the portal's pixels change from a frame to the next.
constexpr int STILL_PIXELS = PORTAL_PIXELS / 20;
// Frames, each of ten game tics, from the death to the death world: the walk's entry takes under three seconds.
constexpr int INTO_THE_WORLD_FRAMES = 60;
// Frames to wait for the view in the death world to hold still: ten seconds of play, well before the walk is over.
constexpr int STILL_FRAMES = 60;

class GameProcessDeathPortalWindow : public GameWindowTest {
protected:
    static int Changes(const xPicture_t& a, const xPicture_t& b, const region_t& r) {
        return ChangedPixels(a, b, r.x0, r.y0, r.x1, r.y1);
    }
};

TEST_F(GameProcessDeathPortalWindow, TheOpenedPortalShowsThePlaceOfDeathToTheDeathWalker) {
    xPicture_t closed, opened;
    std::string woke;
    const EngineRun run = RunWithUser(
        Arguments({"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0", "+set", "in_mouse", "0", "+set",
                   "g_monsters", "0", "+set", "com_fixedTic", "10", "+devmap", "monsters"}),
        [&](unsigned long window) {
            if (!WaitForMap(window, GAME_LIT_SUM)) {
                ConsoleCommand(window, "quit");
                return;
            }
            ConsoleCommand(window, PORTAL_VIEW);
            closed = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); },
                                         PORTAL_PICTURE, STILL_PIXELS);
            ConsoleCommand(window, PLACE_OF_DEATH);
            ConsoleCommand(window, "kill");
            DrawSmallFrames(window);
            woke = WaitForLineWithinFrames(window, "monsters: the player wakes in the death world",
                                           INTO_THE_WORLD_FRAMES);
            DrawWholeFrames(window);
            ConsoleCommand(window, PORTAL_VIEW);
            opened = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM); }, PORTAL_PICTURE, STILL_PIXELS,
                STILL_FRAMES);
            ConsoleCommand(window, "quit");
        },
        300);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(closed.Empty()) << processoutput::Tail(run.output);
    ASSERT_FALSE(woke.empty()) << "the player never woke in the death world\n" << processoutput::Tail(run.output);
    ASSERT_FALSE(opened.Empty());
    EXPECT_GT(Changes(opened, closed, PORTAL_PICTURE), PORTAL_PIXELS / 3)
        << Keep(closed, "closed") << " " << Keep(opened, "opened");
    EXPECT_GT(LitPixels(opened, PORTAL_PICTURE, GAME_LIT_SUM), LIT_THROUGH_THE_PORTAL) << Keep(opened, "opened");
    EXPECT_LT(Changes(opened, closed, CEILING), CEILING_PIXELS / 4)
        << Keep(closed, "closed") << " " << Keep(opened, "opened");
}

}  // namespace
