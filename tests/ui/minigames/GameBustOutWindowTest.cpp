// The bust-out window over level images written by the test: bricks from
// pixels, the launch, paddle and wall bounces, breaking and fading bricks,
// power-ups, lost balls, level speeds, the rotating sound channel, save
// records, and level data that is missing, small or absent.

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "tests/ui/minigames/MinigameFixture.h"
#include "ui/minigames/GameBustOutWindow.h"
#include "ui/minigames/MinigameSupport.h"

namespace {

struct pixel_t {
    uint8_t r, g, b, a;
};

// An uncompressed 32-bit TGA, rows from the top.
std::string Tga(int width, int height, const std::vector<pixel_t>& pixels) {
    // The header is 18 bytes, and any field left alone stays zero. Byte 2 marks uncompressed true
    // colour, and 0x28 in byte 17 combines 8 alpha bits with 0x20 for a top-left origin. Sizes are
    // stored low byte first.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xff);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xff);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    // TGA keeps each pixel as blue, green, red, alpha. The pixels are appended as given, so the
    // caller must pass width * height of them to match the header.
    for (const pixel_t& p : pixels) {
        file += static_cast<char>(p.b);
        file += static_cast<char>(p.g);
        file += static_cast<char>(p.r);
        file += static_cast<char>(p.a);
    }
    return file;
}

// A 9 x 12 level with the given cells filled: (row, column, alpha).
struct cell_t {
    int row;
    int column;
    uint8_t alpha;
};
std::string Level(const std::vector<cell_t>& cells) {
    // Cells nobody names stay fully transparent, and alpha 0 means no brick.
    std::vector<pixel_t> pixels(9 * 12, pixel_t{0, 0, 0, 0});
    for (const cell_t& c : cells) {
        // Row must be 0 to 11 and column 0 to 8; (11, 8) lands on 107, the last of 108 pixels.
        // Green carries the column, at most 8 * 20 = 160, so a test can tell from a brick's colour
        // which pixel it came from.
        pixels[c.row * 9 + c.column] = pixel_t{255, static_cast<uint8_t>(c.column * 20), 0, c.alpha};
    }
    return Tga(9, 12, pixels);
}

class BustOutTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        // The sound channel counter outlives windows and tests. Without this reset the expected
        // channel numbers would depend on which tests ran before.
        zkGameBustOutWindow::ResetSoundChannel();
        TestHost().common.developer = true;
    }
    void TearDown() override {
        TestHost().common.developer = false;
        MinigameTest::TearDown();
    }
    // Level numbers start at 1. Call this before LoadGame, since the images are read while the
    // windows load: the wrong-size warning is already there when LoadGame returns.
    void AddLevel(int number, const std::string& tga) {
        AddFile("guis/assets/bustout/level" + std::to_string(number) + ".tga", tga);
    }
    // Reads two bust-out windows with numLevels levels each.
    void LoadGame(int numLevels) {
        NewDesktop();
        const std::string levels = " numLevels " + std::to_string(numLevels);
        ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480\n"
                         "  gameBustOutDef bo { rect 0, 0, 640, 480" + levels + " }\n"
                         "  gameBustOutDef fresh { rect 0, 0, 640, 480" + levels + " }\n"
                         "}\n"));
        // The cast gives null for a window of another type, so the assertions below catch a wrong
        // definition as well as a missing one. A failed ASSERT leaves this helper only, not the
        // test that called it.
        game = dynamic_cast<zkGameBustOutWindow*>(Win("bo"));
        fresh = dynamic_cast<zkGameBustOutWindow*>(Win("fresh"));
        ASSERT_NE(game, nullptr);
        ASSERT_NE(fresh, nullptr);
    }
    // Raises a script flag such as onNewGame. The window acts on it in its next step, so callers
    // follow this with Step. The variable must exist, as the lookup result is used directly.
    void Set(zkWindow* window, const char* var) { window->LookupWinVar(var, false, nullptr)->Set("1"); }
    // A new game with the paddle at x (cursor 48 to its right).
    void NewGame(float paddleX) {
        // The paddle centres itself on the cursor and is 96 wide, so a cursor at x + 48 puts its
        // left edge at x. The cursor has to be set before the steps that place the paddle.
        gui.SetCursor(paddleX + 48.0f, 300.0f);
        Set(game, "onNewGame");
        Step(game, 1000);
        Step(game, 1000);
    }
    // Sends a left-button press straight to the window's handler. It launches a ball only when
    // none is in play.
    void Click(zkWindow* window) {
        zkSysEvent event{SE_KEY, K_MOUSE1, 1, 0, nullptr};
        bool update = false;
        window->HandleEvent(&event, &update);
    }
    // Launches a ball and puts it at (x, y) with velocity v.
    BOEntity* PlaceBall(float x, float y, zkVec2 v) {
        if (game->BallsInPlay() == 0) {
            Click(game);
        }
        BOEntity* ball = game->Ball(0);
        ball->position = zkVec2(x, y);
        ball->velocity = v;
        return ball;
    }
    // Lists the channels on which one sound was played, in order, since the last Forget. Comparing
    // the whole list also checks how often it played.
    std::vector<int> Channels(const std::string& shader) const {
        std::vector<int> channels;
        for (const auto& sound : sounds.played) {
            if (sound.first == shader) {
                channels.push_back(sound.second);
            }
        }
        return channels;
    }

    // Three balls in play: the first breaks the multiball brick at (11, 0)
    // and the pod it drops is put on the paddle.
    void MakeThreeBalls() {
        const BOBrick* brick = game->Brick(11, 0);
        PlaceBall(brick->x + 8.0f, brick->y + brick->height - 7.0f, zkVec2(0.0f, -10.0f));
        Step(game, 1000);
        ASSERT_EQ(game->PowerupCount(), 1);
        // The ball is parked in open space so that it is still in play when the pod is caught.
        PlaceBall(300.0f, 100.0f, zkVec2(30.0f, 200.0f));
        game->Powerup(0)->position = zkVec2(game->Paddle()->x + 10.0f, 440.0f - 21.0f);
        Step(game, 2000);
    }

    zkGameBustOutWindow* game = nullptr;
    zkGameBustOutWindow* fresh = nullptr;
};

TEST_F(BustOutTest, PixelsBecomeBricksWithPowerupsByAlpha) {
    // The alphas sit on both sides of each limit: 0 gives no brick, 127 the big paddle (1), 128
    // and 254 multiball (2), and 255 a plain brick (0). Five of the six cells therefore become
    // bricks, four of them in row 0.
    AddLevel(1, Level({{0, 0, 0}, {0, 1, 127}, {0, 2, 128}, {0, 3, 254}, {0, 4, 255}, {11, 8, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    ASSERT_EQ(game->BrickCount(0), 4);
    EXPECT_EQ(game->BricksLeft(), 5);
    const int expectedPowerups[] = {1, 2, 2, 0};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(game->Brick(0, i)->powerup, expectedPowerups[i]) << i;
    }
    ASSERT_EQ(game->BrickCount(11), 1);
    // The second argument counts the bricks present in the row, not columns, so the only brick in
    // row 11 has index 0 although it stands in column 8.
    const BOBrick* corner = game->Brick(11, 0);
    // Positions are sums built step by step, not products.
    float x = 11.0f;
    // Eight additions bring x to about 561.22, and eleven bring y to about 258.67. The comparisons
    // below are exact, so rounding has to build up in the same order as in the window.
    for (int c = 0; c < 8; c++) {
        x += 68.77778f;
    }
    float y = 24.0f;
    for (int r = 0; r < 11; r++) {
        y += 21.333334f;
    }
    EXPECT_EQ(corner->x, x);
    EXPECT_EQ(corner->y, y);
    EXPECT_EQ(corner->sprite->position.x, x);
    // Column 8 was written with green 8 * 20 = 160.
    EXPECT_NEAR(corner->sprite->colour.y, 160.0f / 255.0f, 1e-6f);
    EXPECT_EQ(corner->sprite->colour.w, 1.0f);
    EXPECT_STREQ(corner->sprite->materialName.c_str(), "game/bustout/brick");
    // Cell (0, 0) is transparent, so the first brick of the row is the one in column 1, one step
    // right of 11.
    EXPECT_EQ(game->Brick(0, 0)->x, 11.0f + 68.77778f);
}

TEST_F(BustOutTest, FastInverseSquareRootTakesOneNewtonStep) {
    // The exact answer is 0.5, which this tolerance rejects: the test pins the approximation
    // itself. Replacing it with a precise square root would shift ball velocities slightly.
    EXPECT_NEAR(zkMath::RSqrt(4.0f), 0.49915f, 2e-5f);
    for (float m : {1.0f, 2.0f, 100.0f, 62500.0f, 1e-4f}) {
        // The product would be 1 for an exact result. An error of up to 0.2 percent is allowed,
        // which at a ball speed of 250 is the 0.5 tolerated in the bounce tests.
        EXPECT_NEAR(zkMath::RSqrt(m) * std::sqrt(m), 1.0f, 2e-3f) << m;
    }
}

TEST_F(BustOutTest, LaunchLeavesThePaddleUpAndToTheRightOnlyWithoutABallInPlay) {
    AddLevel(1, Level({{0, 0, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    EXPECT_EQ(game->Paddle()->x, 100.0f);
    Click(game);
    ASSERT_EQ(game->BallCount(), 1);
    const BOEntity* ball = game->Ball(0);
    EXPECT_TRUE(ball->visible);
    // The ball starts above the paddle's middle, 100 + 48. Its direction is (1, -2) scaled to
    // speed 250: 250 / sqrt(5) is 111.8 across and twice that upwards.
    EXPECT_EQ(ball->position.x, 148.0f);
    EXPECT_EQ(ball->position.y, 430.0f);
    EXPECT_NEAR(ball->velocity.x, 111.8f, 0.3f);
    EXPECT_NEAR(ball->velocity.y, -223.6f, 0.5f);
    // A second click with a ball in play must change nothing.
    Click(game);
    EXPECT_EQ(game->BallCount(), 1);
    EXPECT_EQ(game->BallsInPlay(), 1);
}

TEST_F(BustOutTest, CentredBounceOnARestingPaddleGoesStraightUp) {
    AddLevel(1, Level({{0, 0, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    // x = 148 is the middle of a paddle at 100. The cursor does not move, so the paddle adds no
    // sideways push and the horizontal speed must be exactly zero.
    BOEntity* ball = PlaceBall(148.0f, 423.0f, zkVec2(0.0f, 250.0f));
    Forget();
    Step(game, 1000);
    EXPECT_EQ(ball->velocity.x, 0.0f);
    EXPECT_NEAR(ball->velocity.y, -250.0f, 0.5f);
    EXPECT_EQ(Channels("arcade_ballbounce"), std::vector<int>{1});
}

TEST_F(BustOutTest, BounceAndBrickSoundsRotateOverThreeChannelsForEveryWindow) {
    AddLevel(1, Level({{0, 0, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    // The ball is put back at the right wall each time because a bounce turns it away. Nothing is
    // forgotten between hits, so the list at the end holds every bounce of both windows.
    for (int i = 0; i < 3; i++) {
        PlaceBall(620.0f, 200.0f, zkVec2(100.0f, 10.0f));
        Step(game, 1000);
    }
    // The counter is program-wide: the other window carries it on.
    Set(fresh, "onNewGame");
    Step(fresh, 1000);
    Click(fresh);
    fresh->Ball(0)->position = zkVec2(2.0f, 200.0f);
    fresh->Ball(0)->velocity = zkVec2(-100.0f, 10.0f);
    Step(fresh, 1000);
    // The fourth bounce happens in the other window and wraps round to channel 1. A counter kept
    // per window would also give 1 here, but only the shared one fits the reset in SetUp.
    EXPECT_EQ(Channels("arcade_ballbounce"), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(BustOutTest, BallAtTheFloorStillPlaysAndBelowItIsLost) {
    AddLevel(1, Level({{0, 0, 255}}));
    LoadGame(1);
    NewGame(400.0f);
    // The limit is strict: a ball at exactly 480 stays in play, and at 480.5 it is gone. Zero
    // velocity keeps the step from moving it across the line.
    BOEntity* ball = PlaceBall(50.0f, 480.0f, zkVec2(0.0f, 0.0f));
    Step(game, 1000);
    EXPECT_EQ(game->BallsInPlay(), 1);
    ball->position.y = 480.5f;
    Forget();
    Step(game, 1000);
    EXPECT_EQ(game->BallsInPlay(), 0);
    EXPECT_EQ(game->BallCount(), 0);
    EXPECT_EQ(game->SpareBalls(), 2);
    EXPECT_TRUE(Played("arcade_missedball", 6));
    EXPECT_STREQ(State("balls_remaining"), "2");
    // The loop variable is the number of spares before each loss. Spares go from 2 to 1 to 0, and
    // the loss with none left ends the game, so four balls are played in all.
    for (int spare = 2; spare >= 0; spare--) {
        PlaceBall(50.0f, 500.0f, zkVec2(0.0f, 0.0f));
        Step(game, 1000);
    }
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_TRUE(Played("arcade_sadsound", 6));
    EXPECT_TRUE(Raised("GameOver"));
}

TEST_F(BustOutTest, BrokenBrickFadesOverTwentyFiveStepsButTheLastVanishesAtOnce) {
    // Two bricks are needed, because breaking the last one ends the level and skips the fade.
    AddLevel(1, Level({{11, 0, 255}, {11, 4, 255}}));
    LoadGame(1);
    NewGame(400.0f);
    const BOBrick* brick = game->Brick(11, 0);
    const float bottom = brick->y + brick->height;
    PlaceBall(brick->x + 20.0f - 12.0f, bottom + 5.0f - 12.0f, zkVec2(0.0f, -10.0f));
    // Counted after PlaceBall so that the launched ball's sprite is included. From here the count
    // can drop only when the broken brick's sprite goes.
    const int spritesBefore = game->SpriteCount();
    Forget();
    int steps = 0;
    // Every step runs at time 1000, so the fade is measured in steps and not by the clock. The
    // limit of 100 ends the loop if the sprite never goes.
    do {
        Step(game, 1000);
        steps++;
    } while (game->SpriteCount() == spritesBefore && steps < 100);
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(game->Score(), 100);
    EXPECT_EQ(game->BricksLeft(), 1);
    EXPECT_EQ(game->BrickCount(11), 1);
    EXPECT_EQ(Channels("arcade_brickhit"), std::vector<int>{1});
    EXPECT_STREQ(State("player_score"), "100");

    // The broken brick has left the row, so index 0 now means the brick from column 4.
    const BOBrick* last = game->Brick(11, 0);
    PlaceBall(last->x + 20.0f - 12.0f, last->y + last->height + 5.0f - 12.0f, zkVec2(0.0f, -10.0f));
    const int beforeLast = game->SpriteCount();
    Step(game, 1000);
    EXPECT_EQ(game->BricksLeft(), 0);
    // The brick's sprite went in this step; the ball goes in the next.
    EXPECT_EQ(game->SpriteCount(), beforeLast - 1);
    EXPECT_TRUE(Raised("levelComplete"));
    EXPECT_EQ(game->BallsInPlay(), 0);
}

TEST_F(BustOutTest, EveryTenThousandPointsGiveAnExtraBall) {
    std::vector<cell_t> cells;
    // All 108 cells are filled. A hundred hits at 100 points reach 10000 with eight bricks left,
    // so the level does not complete on the way.
    for (int r = 0; r < 12; r++) {
        for (int c = 0; c < 9; c++) {
            cells.push_back({r, c, 255});
        }
    }
    AddLevel(1, Level(cells));
    LoadGame(1);
    NewGame(400.0f);
    // Bricks break one per step, from the bottom row up.
    int extraBallsAt = -1;
    for (int hit = 1; hit <= 100; hit++) {
        int row = 11;
        // Finds the lowest row that still has bricks. It cannot run past row 0, since at most 99
        // bricks are gone when a hit starts.
        while (game->BrickCount(row) == 0) {
            row--;
        }
        const BOBrick* brick = game->Brick(row, 0);
        // The offsets come to x + 8 and bottom - 7, the same spot MakeThreeBalls uses, where a
        // ball moving up breaks this brick in one step.
        PlaceBall(brick->x + 20.0f - 12.0f, brick->y + brick->height + 5.0f - 12.0f, zkVec2(0.0f, -10.0f));
        // Clears the record for each hit, so an extraBall event seen below belongs to this hit.
        Forget();
        Step(game, 1000);
        ASSERT_EQ(game->Score(), hit * 100);
        if (Raised("extraBall")) {
            extraBallsAt = hit;
            EXPECT_TRUE(Played("arcade_extraball", 6));
        }
    }
    EXPECT_EQ(extraBallsAt, 100);
    // Three spares at the start plus one. A second award at any other hit would show up here.
    EXPECT_EQ(game->SpareBalls(), 4);
    EXPECT_STREQ(State("next_ball_score"), "20000");
    EXPECT_STREQ(State("balls_remaining"), "4");
}

// Moving on before a board is cleared counts only the new board's bricks.
TEST_F(BustOutTest, LevelsCycleThroughTheImagesAtRisingBallSpeeds) {
    AddLevel(1, Level({{0, 0, 255}, {0, 1, 255}}));
    AddLevel(2, Level({{1, 0, 255}}));
    AddLevel(3, Level({{2, 0, 255}, {2, 1, 255}, {2, 2, 255}}));
    LoadGame(3);
    NewGame(100.0f);
    EXPECT_EQ(game->BallSpeed(), 250.0f);
    struct level_t {
        int level;
        float speed;
        int bricks;
    };
    // Each image has its own brick count, which reveals the one in use: level 4 goes back to image
    // 1 with 2 bricks and level 5 to image 2 with 1. The speed is 450 at both levels 4 and 5.
    const level_t levels[] = {{2, 350.0f, 1}, {3, 400.0f, 3}, {4, 450.0f, 2}, {5, 450.0f, 1}};
    for (const level_t& l : levels) {
        Set(game, "onNewLevel");
        Step(game, 1000);
        EXPECT_EQ(game->CurrentLevel(), l.level);
        EXPECT_EQ(game->BallSpeed(), l.speed);
        EXPECT_EQ(game->BricksLeft(), l.bricks) << l.level;
        EXPECT_STREQ(State("current_level"), std::to_string(l.level).c_str());
    }
}

TEST_F(BustOutTest, MissingOrSmallLevelImagesLeaveEmptyCellsAndAreNotOverRead) {
    // Twelve opaque pixels where a level needs 108. They are taken in order as if rows were 9
    // wide, whatever the image's own width is.
    std::vector<pixel_t> small(4 * 3, pixel_t{0, 255, 0, 255});
    AddLevel(1, Tga(4, 3, small));
    LoadGame(3);
    EXPECT_TRUE(Warned("Glimbrick level image not correct dimensions! (4 x 3)"));
    NewGame(100.0f);
    // 12 pixels fill the first row (9) and three cells of the second.
    EXPECT_EQ(game->BrickCount(0), 9);
    EXPECT_EQ(game->BrickCount(1), 3);
    EXPECT_EQ(game->BricksLeft(), 12);
    // Level 2 has no image file, and its board must come up empty.
    Set(game, "onNewLevel");
    Step(game, 1000);
    EXPECT_EQ(game->BricksLeft(), 0);
}

TEST_F(BustOutTest, NoLevelsGiveAnEmptyBoard) {
    // Zero and a negative count must act alike. LoadGame builds a new desktop and sets the window
    // pointers again on each pass.
    for (int levels : {0, -2}) {
        LoadGame(levels);
        EXPECT_EQ(game->LoadedLevels(), 0);
        NewGame(100.0f);
        Set(game, "onNewLevel");
        Step(game, 1000);
        EXPECT_EQ(game->BricksLeft(), 0);
        for (int r = 0; r < zkGameBustOutWindow::BOARD_ROWS; r++) {
            EXPECT_EQ(game->BrickCount(r), 0);
        }
    }
}

TEST_F(BustOutTest, MoreLevelsThanASavedGameMayBeOnFailTheLoad) {
    // The first count is one above the limit, the second is the largest int.
    for (const char* count : {"1000001", "2147483647"}) {
        NewDesktop();
        try {
            Load(std::string("windowDef Desktop { gameBustOutDef bo { numLevels ") + count + " } }");
            // Reached only when the load did not throw.
            ADD_FAILURE() << count << " loaded";
        } catch (const zkException& error) {
            EXPECT_NE(std::strstr(error.error, "more than the 1000000 levels a saved game may be on"), nullptr)
                << error.error;
        }
    }
}

// The brick count, score, next extra-ball score and spare balls come from
// the save as they are; at the ends of the int range they stay there.
TEST_F(BustOutTest, SavedCountsAtTheEndsOfTheIntRangeStopThereWhenABrickBreaks) {
    std::vector<cell_t> cells;
    for (int c = 0; c < 9; c++) {
        cells.push_back({11, c, 255});
    }
    AddLevel(1, Level(cells));
    LoadGame(1);
    NewGame(400.0f);
    // Rebuilds a run of bytes as the save holds it: bricks left, level 1, a zero byte, the score,
    // then the score for the next extra ball. Searching for the whole run avoids hitting a lone
    // number elsewhere in the record.
    const auto countFields = [](int bricks, int score, int nextBall) {
        return RecordBytes<int32_t>(bricks) + RecordBytes<int32_t>(1) + std::string(1, '\0') +
               RecordBytes<int32_t>(score) + RecordBytes<int32_t>(nextBall);
    };
    // The ball speed goes in front because a bare 3 for the spares could match other fields.
    const auto ballFields = [&](int spare) {
        return RecordBytes(game->BallSpeed()) + RecordBytes<int32_t>(spare) + RecordBytes<int32_t>(0);
    };
    // One more brick must pass each limit: INT_MIN has nothing left to subtract, and INT_MAX - 50
    // plus 100 points would overflow. The score stops at INT_MAX, which is still above the
    // extra-ball mark of INT_MAX - 20, so a ball is awarded too.
    std::string changed = ReplaceOnce(Save(game), countFields(9, 0, 10000),
                                      countFields(INT_MIN, INT_MAX - 50, INT_MAX - 20));
    ASSERT_FALSE(changed.empty());
    changed = ReplaceOnce(changed, ballFields(3), ballFields(INT_MAX));
    ASSERT_FALSE(changed.empty());
    Restore(game, changed);
    ASSERT_FALSE(game->SaveReadFailed());

    // Looked up after Restore, so that it is a brick of the restored board.
    const BOBrick* brick = game->Brick(11, 0);
    PlaceBall(brick->x + 20.0f - 12.0f, brick->y + brick->height + 5.0f - 12.0f, zkVec2(0.0f, -10.0f));
    Forget();
    Step(game, 1000);
    EXPECT_EQ(game->BricksLeft(), INT_MIN);
    EXPECT_EQ(game->Score(), INT_MAX);
    EXPECT_TRUE(Raised("extraBall"));
    EXPECT_EQ(game->SpareBalls(), INT_MAX);
    EXPECT_STREQ(State("next_ball_score"), "2147483647");
}

TEST_F(BustOutTest, MultiballCaughtWithoutABallMakesNoBall) {
    AddLevel(1, Level({{11, 0, 200}}));
    LoadGame(1);
    NewGame(400.0f);
    const BOBrick* brick = game->Brick(11, 0);
    // This is the only brick, so one hit both drops the pod and completes the level. The ball is
    // taken away while the pod stays to be caught.
    PlaceBall(brick->x + 8.0f, brick->y + brick->height - 7.0f, zkVec2(0.0f, -10.0f));
    Step(game, 1000);
    ASSERT_TRUE(Raised("levelComplete"));
    ASSERT_EQ(game->PowerupCount(), 1);
    EXPECT_EQ(game->BallCount(), 0);
    BOEntity* pod = game->Powerup(0);
    pod->position = zkVec2(game->Paddle()->x + 10.0f, 440.0f - 21.0f);
    Forget();
    Step(game, 1000);
    // The catch still counts and uses up the pod, but there is no ball to split.
    EXPECT_TRUE(Played("arcade_powerup", 6));
    EXPECT_EQ(game->PowerupCount(), 0);
    EXPECT_EQ(game->BallCount(), 0);
    EXPECT_EQ(game->BallsInPlay(), 0);
}

TEST_F(BustOutTest, MultiballCaughtWithABallSplitsItAndBigPaddleWidensForFifteenSeconds) {
    // Alpha 200 drops multiball and 100 the big paddle. The plain brick in row 0 keeps the level
    // from completing.
    AddLevel(1, Level({{11, 0, 200}, {11, 2, 100}, {0, 8, 255}}));
    LoadGame(1);
    NewGame(400.0f);
    // The loop breaks index 0 twice: once the column 0 brick is gone, the one from column 2 takes
    // its place.
    for (int column = 0; column < 2; column++) {
        const BOBrick* brick = game->Brick(11, 0);
        PlaceBall(brick->x + 8.0f, brick->y + brick->height - 7.0f, zkVec2(0.0f, -10.0f));
        Step(game, 1000);
    }
    ASSERT_EQ(game->PowerupCount(), 2);
    PlaceBall(300.0f, 100.0f, zkVec2(30.0f, 200.0f));
    for (int i = 0; i < 2; i++) {
        game->Powerup(i)->position = zkVec2(game->Paddle()->x + 10.0f, 440.0f - 21.0f);
    }
    Step(game, 2000);
    EXPECT_EQ(game->BallCount(), 3);
    EXPECT_EQ(game->BallsInPlay(), 3);
    EXPECT_NEAR(game->Ball(1)->velocity.Length(), 250.0f, 0.5f);
    EXPECT_LT(game->Ball(1)->velocity.x, game->Ball(2)->velocity.x);
    // The pods are caught at 2000, and the width is checked one step later.
    Step(game, 2001);
    EXPECT_EQ(game->Paddle()->width, 160.0f);
    // The wider paddle keeps its centre at 400 + 48 = 448, so its left edge moves to 448 - 80 =
    // 368.
    EXPECT_EQ(game->Paddle()->x, 448.0f - 80.0f);
    EXPECT_STREQ(game->Paddle()->sprite->materialName.c_str(), "game/bustout/doublepaddle");
    // The 15 seconds run from the catch at 2000, so the effect is already over at exactly 17000.
    Step(game, 17000);
    EXPECT_EQ(game->Paddle()->width, 96.0f);
}

TEST_F(BustOutTest, NewGameTakesTheOldBallsAway) {
    AddLevel(1, Level({{0, 0, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    Click(game);
    NewGame(100.0f);
    EXPECT_EQ(game->BallCount(), 0);
    // A launch is refused while a ball counts as in play, so this click also proves that the
    // in-play count was cleared along with the ball list.
    Click(game);
    EXPECT_EQ(game->BallCount(), 1);
    EXPECT_EQ(game->BallsInPlay(), 1);
}

TEST_F(BustOutTest, TheCeilingSpeedsUpOncePerBoard) {
    // The first brick supplies the multiball, and the second keeps the board unfinished after it
    // breaks.
    AddLevel(1, Level({{11, 0, 200}, {5, 4, 255}}));
    LoadGame(1);
    NewGame(400.0f);
    MakeThreeBalls();
    ASSERT_EQ(game->BallsInPlay(), 3);
    ASSERT_EQ(game->BallSpeed(), 250.0f);
    game->Ball(0)->position = zkVec2(100.0f, 10.0f);
    game->Ball(0)->velocity = zkVec2(0.0f, -100.0f);
    game->Ball(1)->position = zkVec2(300.0f, 10.0f);
    game->Ball(1)->velocity = zkVec2(0.0f, -100.0f);
    Step(game, 3000);
    // One increase is 250 * 1.25 = 312.5. Counting both balls would give 390.625.
    EXPECT_EQ(game->BallSpeed(), 312.5f) << "two balls at the ceiling in one step";
    EXPECT_GT(game->Ball(0)->velocity.y, 0.0f);
    game->Ball(2)->position = zkVec2(500.0f, 10.0f);
    game->Ball(2)->velocity = zkVec2(0.0f, -100.0f);
    Step(game, 3000);
    EXPECT_EQ(game->BallSpeed(), 312.5f) << "a later ball on the same board";

    // The balls stay in play across a forced level change, so Ball(0) can be used without a new
    // launch. Level 2 starts at 350, and one ceiling hit makes it 437.5.
    Set(game, "onNewLevel");
    Step(game, 3000);
    ASSERT_EQ(game->BallSpeed(), 350.0f);
    game->Ball(0)->position = zkVec2(100.0f, 10.0f);
    game->Ball(0)->velocity = zkVec2(0.0f, -100.0f);
    Step(game, 3000);
    EXPECT_EQ(game->BallSpeed(), 437.5f) << "a new board allows it again";
}

TEST_F(BustOutTest, BallsBreakABrickEachAndFallOutTogetherInOneStep) {
    AddLevel(1, Level({{11, 0, 200}, {5, 2, 255}, {5, 6, 255}, {0, 8, 255}}));
    LoadGame(1);
    NewGame(400.0f);
    MakeThreeBalls();
    const int scoreBefore = game->Score();
    const int bricksBefore = game->BricksLeft();
    const int sparesBefore = game->SpareBalls();
    for (int b = 0; b < 2; b++) {
        // Both bricks are fetched before the step, while index 1 still means the brick in column
        // 6.
        const BOBrick* brick = game->Brick(5, b);
        game->Ball(b)->position = zkVec2(brick->x + 8.0f, brick->y + brick->height - 7.0f);
        game->Ball(b)->velocity = zkVec2(0.0f, -10.0f);
    }
    // The third ball flies through open space and must not affect the score.
    game->Ball(2)->position = zkVec2(300.0f, 300.0f);
    game->Ball(2)->velocity = zkVec2(0.0f, -10.0f);
    Step(game, 3000);
    EXPECT_EQ(game->Score(), scoreBefore + 200);
    EXPECT_EQ(game->BricksLeft(), bricksBefore - 2);
    EXPECT_EQ(game->BrickCount(5), 0);

    // All three balls are below 480 at once. Only when the last one leaves is a spare spent, so
    // the loss costs one spare and plays one sound.
    for (int b = 0; b < 3; b++) {
        game->Ball(b)->position = zkVec2(100.0f + 100.0f * b, 490.0f);
        game->Ball(b)->velocity = zkVec2(0.0f, 0.0f);
    }
    Forget();
    Step(game, 3000);
    EXPECT_EQ(game->BallsInPlay(), 0) << "every fallen ball leaves in the same step";
    EXPECT_EQ(game->BallCount(), 0);
    EXPECT_EQ(game->SpareBalls(), sparesBefore - 1) << "the lost-ball rule runs once";
    EXPECT_EQ(Channels("arcade_missedball"), std::vector<int>{6});
}

// Writes down what one step shows: sprites in order, the counts, and the sounds and events since
// the last Forget. %g keeps six significant digits, so smaller differences pass here and are left
// to a comparison of saves.
std::string BustOutTrace(zkGameBustOutWindow* window, RecordingSoundWorld& sounds, RecordingDesktop* desktop) {
    std::string trace;
    for (int i = 0; i < window->SpriteCount(); i++) {
        const BOEntity* s = window->Sprite(i);
        trace += FormatTemp(" %g,%g,%g,%g,%g,%s", s->position.x, s->position.y, s->velocity.x, s->colour.w, s->width,
                            s->materialName.c_str());
    }
    trace += FormatTemp(" |%d %d %d", window->Score(), window->BallsInPlay(), window->BricksLeft());
    for (const auto& sound : sounds.played) {
        trace += " " + sound.first + FormatTemp("/%d", sound.second);
    }
    for (const std::string& event : desktop->events) {
        trace += " !" + event;
    }
    return trace;
}

TEST_F(BustOutTest, GameSavedMidPlayGoesOnIdenticallyInAFreshWindow) {
    std::vector<cell_t> cells;
    for (int r = 0; r < 12; r++) {
        for (int c = 0; c < 9; c++) {
            // Since 9 is divisible by 3, the test picks columns 0, 3 and 6 in every row. Those
            // bricks drop the big paddle.
            cells.push_back({r, c, static_cast<uint8_t>((r * 9 + c) % 3 == 0 ? 100 : 255)});
        }
    }
    AddLevel(1, Level(cells));
    LoadGame(1);
    NewGame(200.0f);
    Click(game);
    // Sixty steps with a moving paddle bring the game into the middle of play before it is saved.
    for (int i = 0; i < 60; i++) {
        gui.SetCursor(200.0f + static_cast<float>(i), 300.0f);
        Step(game, 1000 + i * 16);
    }
    const std::string saved = Save(game);
    std::vector<std::string> runs[2];
    zkGameBustOutWindow* windows[2] = {game, fresh};
    for (int w = 0; w < 2; w++) {
        if (w == 1) {
            Restore(fresh, saved);
            ASSERT_FALSE(fresh->SaveReadFailed());
        }
        // The channel counter is shared by both windows, so the second run would otherwise start
        // where the first one stopped and its traces would differ.
        zkGameBustOutWindow::ResetSoundChannel();
        for (int i = 0; i < 100; i++) {
            Forget();
            // Both runs get the same cursor positions, 260 to 380 in steps of 20, and the same
            // times.
            gui.SetCursor(260.0f + static_cast<float>(i % 7) * 20.0f, 300.0f);
            Step(windows[w], 3000 + i * 16);
            runs[w].push_back(BustOutTrace(windows[w], sounds, recorder));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The saves are compared byte for byte, which also covers state that the traces leave out.
    EXPECT_EQ(Save(game), Save(fresh));
}

TEST_F(BustOutTest, DamagedSaveIsRefusedAndLeavesTheGameAsItWas) {
    AddLevel(1, Level({{0, 0, 255}, {0, 1, 255}}));
    LoadGame(1);
    NewGame(100.0f);
    Click(game);
    Step(game, 1000);
    const std::string saved = Save(game);
    // Records from the end: 12 rows (the first with 2 bricks), the paddle,
    // then the power-up count and the one ball's sprite index.
    const size_t brickBytes = 25;
    // Counted back from the end: eleven empty rows of 4 bytes, the first row's 4 + 50, the
    // paddle's 25, the power-up count's 4 and the index itself make 131 bytes. A change to the
    // save format or to the level above moves this offset.
    const size_t ballIndexAt = saved.size() - 11 * 4 - (4 + 2 * brickBytes) - brickBytes - 4 - 4;
    std::string shared = saved;
    shared.replace(ballIndexAt, 4, std::string("\0\0\0\0", 4));  // the paddle's sprite
    std::string outside = saved;
    outside.replace(ballIndexAt, 4, "\x40\0\0\0");
    // Cuts into the brick count of the last row.
    const std::string truncated = saved.substr(0, saved.size() - 3);
    Set(fresh, "onNewGame");
    Step(fresh, 1000);
    const int sprites = fresh->SpriteCount();
    for (const std::string& bad : {shared, outside, truncated}) {
        Restore(fresh, bad);
        EXPECT_TRUE(fresh->SaveReadFailed());
        EXPECT_EQ(fresh->SpriteCount(), sprites);
        EXPECT_EQ(fresh->BallCount(), 0);
        // The step shows that the window can still run after a refused save.
        Step(fresh, 1000);
    }
    // An intact save must load after the refusals and clear the failure flag.
    Restore(fresh, saved);
    EXPECT_FALSE(fresh->SaveReadFailed());
    EXPECT_EQ(fresh->BallCount(), 1);
}

// The saved level picks the next board: one below 1 would read before the
// level images, one near the largest int would overflow as levels rise.
// Such a save is refused; the largest level accepted plays on.
TEST_F(BustOutTest, ASavedLevelOutOfRangeIsRefused) {
    AddLevel(1, Level({{0, 0, 255}, {0, 1, 255}}));
    LoadGame(3);
    NewGame(100.0f);
    const std::string saved = Save(game);
    // The level follows the level count and the bricks left in the record. All three are matched,
    // because a lone 1 could be found elsewhere.
    const auto levelFields = [&](int level) {
        return RecordBytes<int32_t>(3) + RecordBytes<int32_t>(game->BricksLeft()) + RecordBytes<int32_t>(level);
    };
    ASSERT_EQ(game->CurrentLevel(), 1);
    const struct {
        int level;
        bool restores;
    } cases[] = {{-1, false}, {0, false}, {MINIGAME_MAX_SAVED_LEVEL + 1, false}, {INT_MAX, false},
                 {MINIGAME_MAX_SAVED_LEVEL, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string changed = ReplaceOnce(saved, levelFields(1), levelFields(c.level));
        ASSERT_FALSE(changed.empty());
        // Read on every pass, because the onNewLevel below raises the level even after a refused
        // save.
        const int before = fresh->CurrentLevel();
        Restore(fresh, changed);
        EXPECT_EQ(fresh->SaveReadFailed(), !c.restores);
        Set(fresh, "onNewLevel");
        Step(fresh, 1000);
        Step(fresh, 1016);
        // An accepted save continues from its own level, a refused one from the level the window
        // had before.
        EXPECT_EQ(fresh->CurrentLevel(), (c.restores ? c.level : before) + 1);
    }
}

}  // namespace
