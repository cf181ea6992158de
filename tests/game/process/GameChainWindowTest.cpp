// The demo map's vault chain as a player sees it: standing in the vault and
// looking west at the chain, its links hang in a line below the ceiling
// anchor, and two pictures a second of play apart agree: the chain has come
// to rest. Pictures are waited for, never timed, so a slow
// machine only takes longer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// East of the chain, looking west along y = 256: the chain hangs in the middle column of the view.
const char* const CHAIN_VIEW = "setviewpos 1100 256 69 180";
// The column the chain takes from the top of the picture down to its last link, and a column of
// wall beside it.
constexpr int CHAIN_X0 = 314;
constexpr int CHAIN_X1 = 326;
constexpr int WALL_X0 = 394;
constexpr int WALL_X1 = 406;
constexpr int CHAIN_Y0 = 20;
constexpr int CHAIN_Y1 = 150;
constexpr int TOLERANCE = 24;
constexpr int CHAIN_PIXELS = 300;
constexpr DataSetWindowTest::region_t CHAIN_COLUMN = {CHAIN_X0, CHAIN_Y0, CHAIN_X1, CHAIN_Y1};
// Each frame runs this many game tics (com_fixedTic), sixty of which are a second of play.
constexpr int TICS_PER_FRAME = 10;
constexpr int SECOND_OF_FRAMES = 60 / TICS_PER_FRAME;

// Pixels of one column band that differ clearly from the same rows of another band.
int BandDifference(const xPicture_t& a, int ax0, const xPicture_t& b, int bx0, int width) {
    if (a.Empty() || b.Empty() || a.width != b.width || a.height != b.height) {
        return -1;
    }
    int changed = 0;
    for (int y = CHAIN_Y0; y < CHAIN_Y1; y++) {
        for (int x = 0; x < width; x++) {
            const uint8_t* p = a.At(ax0 + x, y);
            const uint8_t* q = b.At(bx0 + x, y);
            changed += std::abs(p[0] - q[0]) > TOLERANCE || std::abs(p[1] - q[1]) > TOLERANCE ||
                       std::abs(p[2] - q[2]) > TOLERANCE;
        }
    }
    return changed;
}

// The chain's column against the wall beside it.
int ChainPixels(const xPicture_t& p) { return BandDifference(p, CHAIN_X0, p, WALL_X0, CHAIN_X1 - CHAIN_X0); }

// The chain's column between two pictures.
int ChainChanges(const xPicture_t& a, const xPicture_t& b) {
    return BandDifference(a, CHAIN_X0, b, CHAIN_X0, CHAIN_X1 - CHAIN_X0);
}

class GameProcessChainWindow : public GameWindowTest {
protected:
};

TEST_F(GameProcessChainWindow, TheVaultChainHangsBelowItsAnchorAndComesToRest) {
    xPicture_t hanging, later;
    const EngineRun run = RunOnDemoMap(
        // No monsters: the vault's grunt would walk into the view hunting the player.
        {"+set", "g_monsters", "0", "+set", "com_fixedTic", std::to_string(TICS_PER_FRAME)}, GAME_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, CHAIN_VIEW);
            // Once the console has closed, the player has landed and the chain rests, a picture shows
            // it in its column and holds still, and one a second of play later agrees with it.
            hanging = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && ChainPixels(p) > CHAIN_PIXELS; },
                CHAIN_COLUMN);
            if (WaitForNewFrames(window, SECOND_OF_FRAMES)) {
                later = WaitForPicture(
                    window,
                    [&](const xPicture_t& p) { return ShowsMap(p, GAME_LIT_SUM) && ChainChanges(p, hanging) == 0; });
            }
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GT(ChainPixels(hanging), CHAIN_PIXELS) << "the links hang in the view's middle column "
                                                  << Keep(hanging, "chain-hanging");
    EXPECT_EQ(ChainChanges(later, hanging), 0) << "the chain rests where it hung " << Keep(later, "chain-rest");
}

}  // namespace
