// A picture of each map of the data set from a fixed spot, through the
// engine's window: the view is lit and textured, not blank, and the picture
// is kept in the folder VANTREL_TOUR_PICTURES names for a person to look at.
// The monsters are told to ignore the player, so the picture is taken from
// the spot and not from a fight.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace gametourpictures {

struct Spot {
    const char* map;
    const char* setviewpos;  // x y z yaw of the view
};

// Beside each map's player start, at eye height, looking into the room.
const Spot SPOTS[] = {
    {"demo", "96 288 69 0"},
    {"monsters", "96 96 69 45"},
    {"world", "96 96 69 45"},
    {"consoles", "96 96 69 45"},
    {"arena", "96 96 69 45"},
};

// At least this share of the window lit, in at least this many colours.
constexpr int LIT_SHARE_DIVISOR = 4;
constexpr size_t LIT_COLOURS = 50;

// Plays a map through the window, unseen by its monsters: `look` runs once the map shows and the run ends after
// it; `shown` says whether the map showed at all.
class TourWindowTest : public DataSetWindowTest {
protected:
    EngineRun PlayUnseen(const char* map, bool& shown, const std::function<void(unsigned long)>& look) {
        return RunWithUser(Arguments({"+set", "com_wipeSeconds", "0", "+set", "com_minLoadingMs", "0", "+set",
                                      "in_mouse", "0", "+devmap", map}),
                           [&](unsigned long window) {
                               shown = WaitForMap(window);
                               if (shown) {
                                   ConsoleCommand(window, "notarget");
                                   look(window);
                               }
                               ConsoleCommand(window, "quit");
                           },
                           240);
    }
};

class GameTourPicturesWindow : public TourWindowTest, public testing::WithParamInterface<Spot> {};

TEST_P(GameTourPicturesWindow, TheMapSeenFromAFixedSpotIsLitAndNotBlank) {
    const Spot spot = GetParam();
    xPicture_t picture;
    bool shown = false;
    const EngineRun run = PlayUnseen(spot.map, shown, [&](unsigned long window) {
        ConsoleCommand(window, std::string("setviewpos ") + spot.setviewpos);
        picture = WaitForStillPicture(window, [](const xPicture_t& p) { return ShowsMap(p); }, WHOLE_WINDOW,
                                      640 * 480 / 20);
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(shown) << spot.map << " never showed\n" << run.output.substr(0, 20000);
    ASSERT_EQ(picture.width, 640);
    const char* folder = std::getenv("VANTREL_TOUR_PICTURES");
    ASSERT_NE(folder, nullptr);
    std::filesystem::create_directories(folder);
    const std::string kept = (std::filesystem::path(folder) / (std::string(spot.map) + ".tga")).string();
    picture.Save(kept);
    EXPECT_GT(LitColours(picture), LIT_COLOURS) << kept;
    EXPECT_GT(LitPixels(picture, WHOLE_WINDOW, MAP_LIT_SUM), 640 * 480 / LIT_SHARE_DIVISOR) << kept;
}

INSTANTIATE_TEST_SUITE_P(GameTourPictures, GameTourPicturesWindow, testing::ValuesIn(SPOTS),
                         [](const testing::TestParamInfo<Spot>& info) { return std::string(info.param.map); });

// Each wall of the arena and the consoles room seen from 100 units in front of it, at eye height, level with a
// row of lights: most of the band of the picture the wall fills (below the location line, above the held gun)
// is lit, if dimly between the lights' pools, as a player walking the room sees every wall and not a black one
// past the reach of the lights.
struct Walls {
    const char* map;
    const char* setviewpos[4];  // west, south, east and north wall, each faced from a spot clear of the props
};

const Walls WALLS[] = {
    {"arena", {"100 768 69 180", "768 100 69 270", "1116 768 69 0", "768 1116 69 90"}},
    {"consoles", {"100 768 69 180", "768 100 69 270", "1596 256 69 0", "768 1490 69 90"}},
};

constexpr DataSetWindowTest::region_t WALL_BAND = {80, 120, 560, 230};
// A pixel of a dimly lit wall sums its channels past this; an unlit one draws black.
constexpr int WALL_LIT_SUM = 20;
// At least this share of the band lit: the wall's texture has its dark seams, a black wall none lit.
constexpr int WALL_LIT_SHARE_DIVISOR = 2;

class GameTourWallsWindow : public TourWindowTest, public testing::WithParamInterface<Walls> {};

TEST_P(GameTourWallsWindow, EveryWallOfTheRoomIsLit) {
    const Walls walls = GetParam();
    const char* const wallNames[] = {"west", "south", "east", "north"};
    const int bandPixels = (WALL_BAND.x1 - WALL_BAND.x0) * (WALL_BAND.y1 - WALL_BAND.y0);
    int litPixels[4] = {-1, -1, -1, -1};
    std::string kept[4];
    bool shown = false;
    const EngineRun run = PlayUnseen(walls.map, shown, [&](unsigned long window) {
        ConsoleCommand(window, "god");
        for (int wall = 0; wall < 4; wall++) {
            ConsoleCommand(window, std::string("setviewpos ") + walls.setviewpos[wall]);
            const xPicture_t picture = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p); }, WALL_BAND, bandPixels / 50);
            litPixels[wall] = LitPixels(picture, WALL_BAND, WALL_LIT_SUM);
            kept[wall] = Keep(picture, std::string(walls.map) + "_" + wallNames[wall] + "_wall");
        }
    });
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(shown) << walls.map << " never showed\n" << run.output.substr(0, 20000);
    for (int wall = 0; wall < 4; wall++) {
        EXPECT_GT(litPixels[wall], bandPixels / WALL_LIT_SHARE_DIVISOR)
            << walls.map << "'s " << wallNames[wall] << " wall is dark: " << kept[wall];
    }
}

INSTANTIATE_TEST_SUITE_P(GameTourPictures, GameTourWallsWindow, testing::ValuesIn(WALLS),
                         [](const testing::TestParamInfo<Walls>& info) { return std::string(info.param.map); });

}  // namespace gametourpictures
