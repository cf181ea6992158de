// The maze game's rules played by scripted input in a recording cabinet:
// loading mazes, steering, eating pellets, power-ups, monsters and fruit,
// dying and game over, extra lives, level changes and the level goal, god
// mode, teleporters, and the game's saved state with hostile values refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "tests/game/save/SaveTestSupport.h"
#include "tests/game/specific/minigames/ArcadeMazeFixture.h"

namespace {

using arcadetest::MazeText;
using arcadetest::ScriptedCabinet;

const std::string WALLS(19, '1');

// A corridor: the player at (1, 1), a power-up beside it, a pellet out of its
// way and the monsters' start at (10, 1) with walls behind.
const std::string CORRIDOR = MazeText({WALLS, "1730020000811111111"});

// Three pellets to the right of the player; the monsters shut in at (17, 19).
const std::string THREE_PELLETS = MazeText({WALLS, "1722211111111111111", WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                            WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                            WALLS, "1111111111111111181"});
// The cell beside the player is empty here but a pellet in THREE_PELLETS, so reading (2, 1) tells
// which of the two mazes is loaded.
const std::string ONE_PELLET = MazeText({WALLS, "1702111111111111111", WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                         WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                         WALLS, "1111111111111111181"});

class ArcadeMaze : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        // The game draws on this shared random state; a fixed start makes each test play out the
        // same way on every run.
        gameLocal.random = 4321;
    }

    // Numbers the texts from 1, spawns the game with as many mazes and inserts the coin, which
    // leaves it in the 2 s intro. A victory of 0 means no level goal.
    void StartGame(const std::vector<std::string>& mazes, int victory = 0) {
        for (size_t i = 0; i < mazes.size(); i++) {
            cabinet.mazes[static_cast<int>(i) + 1] = mazes[i];
        }
        maze.Spawn(static_cast<int>(mazes.size()), victory);
        maze.HandleInput(true, 0, 0);
    }
    // Fails by an exception if the game never wrote the name; a bool reads as 1 or 0.
    int GuiInt(const std::string& name) const { return std::stoi(cabinet.gui.at(name)); }

    // Declared before the game, which keeps a reference to it, so it is built first and destroyed
    // last.
    ScriptedCabinet cabinet;
    wqArcadeMaze maze{cabinet};
};

// The first text is 23 characters: a full row of wall and four cells of row 1, so (4, 1) is the
// first cell it does not cover. Texts run row by row, while the grid is stored column by column,
// so the player's start at (0, 1) is character 19 of the text but element 1 of the grid.
TEST_F(ArcadeMaze, MazeTextsFillTheGridColumnMajorAndUncoveredCellsAreWalls) {
    cabinet.mazes[1] = "1111111111111111111" "7020";
    // Character 19 * 3 + 4 = 61 is the cell (4, 3); its neighbour (5, 3) stays empty, which shows
    // that the bad character spoils only its own cell.
    cabinet.mazes[2] = std::string(399, '0').replace(19 * 3 + 4, 1, "x");
    maze.Spawn(2, 0);
    for (int x = 0; x < 19; x++) {
        EXPECT_EQ(maze.TemplateCell(x, 0), wqArcadeMaze::CELL_WALL) << x;
    }
    EXPECT_EQ(maze.TemplateCell(0, 1), wqArcadeMaze::CELL_PLAYER_START);
    EXPECT_EQ(maze.TemplateCell(1, 1), wqArcadeMaze::CELL_EMPTY);
    EXPECT_EQ(maze.TemplateCell(2, 1), wqArcadeMaze::CELL_PELLET);
    EXPECT_EQ(maze.TemplateCell(4, 1), wqArcadeMaze::CELL_WALL) << "past the end of a short text";
    EXPECT_EQ(maze.TemplateCell(18, 20), wqArcadeMaze::CELL_WALL);
    EXPECT_EQ(maze.mazeTemplate[0 * 21 + 1], wqArcadeMaze::CELL_PLAYER_START) << "stored at x * 21 + y";
    EXPECT_EQ(maze.player.x, 0);
    EXPECT_EQ(maze.player.y, 1);
    maze.level = 1;
    maze.NextMap();
    EXPECT_EQ(maze.TemplateCell(4, 3), wqArcadeMaze::CELL_WALL) << "a character that is no digit";
    EXPECT_EQ(maze.TemplateCell(5, 3), wqArcadeMaze::CELL_EMPTY);
    // The next level asks for maze 1, whose text is now gone; the old grid must not survive the
    // load.
    cabinet.mazes.clear();
    maze.NextMap();
    EXPECT_EQ(maze.TemplateCell(9, 9), wqArcadeMaze::CELL_WALL) << "a missing maze key";
}

// Maze numbers start at 1 and wrap after the last: with two mazes level 3 plays maze 1 again. A
// count below 1 becomes 1 and one above 999 becomes 999.
TEST_F(ArcadeMaze, LevelsCycleThroughTheMazesAndTheCountIsClamped) {
    struct Case {
        int key;
        int count;
        std::vector<int> mazesByLevel;
    };
    const Case cases[] = {
        {2, 2, {1, 2, 1, 2, 1}},
        {0, 1, {1, 1, 1}},
        {-4, 1, {1, 1}},
        {5000, 999, {1, 2, 999, 1}},
    };
    for (const Case& c : cases) {
        maze.Spawn(c.key, 0);
        EXPECT_EQ(maze.numMazes, c.count);
        const int levels[] = {1, 2, 3, 4, 5};
        for (size_t i = 0; i < c.mazesByLevel.size(); i++) {
            // With 999 mazes the wrap lies between levels 999 and 1000, so that case checks those
            // instead of levels 3 and 4.
            const int level = c.count == 999 ? std::vector<int>{1, 2, 999, 1000}[i] : levels[i];
            EXPECT_EQ(maze.MazeNumber(level), c.mazesByLevel[i]) << c.key << " level " << level;
        }
    }
    cabinet.mazes[1] = CORRIDOR;
    cabinet.mazes[2] = THREE_PELLETS;
    maze.Spawn(2, 0);
    for (int expected : {2, 1, 2}) {
        maze.NextMap();
        EXPECT_EQ(GuiInt("maze"), expected);
        EXPECT_EQ(GuiInt("level"), maze.level);
    }
}

// One game carried through all its phases, each relying on the state the one before left. The
// corridor is one cell wide, so the player and the monsters cannot pass each other by, and the
// walk needs no exact steering.
TEST_F(ArcadeMaze, ACorridorGamePlaysThroughAPowerUpEatenMonstersDeathsAndGameOver) {
    StartGame({CORRIDOR});
    EXPECT_EQ(cabinet.SoundCount("snd_intro"), 1);
    EXPECT_EQ(cabinet.SoundCount("snd_coin"), 1);
    EXPECT_FALSE(maze.gameOver);
    // 1984 ms is 124 frames, one short of the frame in which the intro ends.
    cabinet.Run(maze, 1984);
    EXPECT_FALSE(maze.running) << "the intro lasts 2 s";
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.score > 0; }, 200));
    EXPECT_EQ(maze.player.x, 2);
    EXPECT_EQ(maze.score, 50);
    EXPECT_TRUE(maze.powerupActive);
    EXPECT_EQ(cabinet.sounds.back().key, "snd_poweruploop");
    EXPECT_EQ(cabinet.sounds.back().channel, wqArcadeHost::POWERUP_CHANNEL);
    EXPECT_EQ(GuiInt("monster1_pu"), 5000 - 300) << "edible for 5 s, less the monsters' first step";
    EXPECT_EQ(GuiInt("powerup1_vis"), 0);

    // Turns the player back to column 1, where it stands against the wall and the monsters come to
    // it. It stays out of reach of the pellet, so the maze is never cleared and the score stays
    // 2050 to the end.
    maze.HandleInput(false, -127, 0);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.score == 50 + 4 * 500; }, 4000))
        << "the monsters walk into the player while they are edible";
    EXPECT_EQ(cabinet.SoundCount("snd_eatmonster"), 4);
    EXPECT_EQ(maze.player.x, 1);
    for (const MovingGamePiece& monster : maze.monsters) {
        EXPECT_FALSE(monster.visible);
    }
    // Taken in the frame in which the last monster was eaten. The lower bound below holds only
    // because the first monster was eaten in that same frame; the upper one allows two frames for
    // the return to show.
    const int eatenAt = cabinet.now;
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.monsters[0].visible; }, 4000));
    EXPECT_GE(cabinet.now - eatenAt, 3000);
    EXPECT_LT(cabinet.now - eatenAt, 3000 + 2 * ScriptedCabinet::FRAME_MS);
    EXPECT_EQ(maze.monsters[0].x, 10);
    EXPECT_EQ(maze.monsters[0].frightenedTime, 0);
    cabinet.Run(maze, 2900);
    EXPECT_EQ(maze.monsters[0].x, 10) << "a returned monster waits 3 s";
    cabinet.Run(maze, 200);
    EXPECT_EQ(maze.monsters[0].x, 9);
    EXPECT_FALSE(maze.powerupActive);
    EXPECT_EQ(cabinet.stoppedChannels.back(), wqArcadeHost::POWERUP_CHANNEL);

    // The game begins with 3 lives and each death takes one, leaving 2, 1 and 0. Play goes on even
    // with none left, and only the fourth death ends the game, hence four death sounds and a
    // single game-over signal.
    for (int livesLeft : {2, 1, 0}) {
        ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.player.dying; }, 10000)) << livesLeft;
        EXPECT_EQ(maze.lives, livesLeft);
        EXPECT_FALSE(maze.running);
        EXPECT_EQ(cabinet.gui.at("player_vis"), "0");
        EXPECT_EQ(cabinet.gui.at("player_dying"), "1");
        // The death lasts 2 s, after which the pieces are back at their starts; the 3 s wait
        // before play comes on top of it.
        cabinet.Run(maze, 2000);
        EXPECT_TRUE(maze.player.visible);
        EXPECT_EQ(maze.monsters[0].x, 10) << "a new life puts the monsters back";
        EXPECT_FALSE(maze.running) << "3 s before play goes on";
        cabinet.Run(maze, 3000);
        EXPECT_TRUE(maze.running);
    }
    EXPECT_EQ(cabinet.gameOverSignals, 0);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.gameOver; }, 10000));
    EXPECT_EQ(maze.lives, 0);
    EXPECT_EQ(cabinet.gameOverSignals, 1);
    EXPECT_EQ(cabinet.gui.at("gameover"), "1");
    EXPECT_EQ(cabinet.SoundCount("snd_die"), 4);
    EXPECT_EQ(maze.score, 2050);
}

// The time a power-up gives shrinks with the level: 5000 ms on level 1, 2500 on level 2. What is
// left of the first is kept: 2500 - 300 = 2200, and the second makes it 4700. The walled-off
// pellet keeps the maze from being cleared.
TEST_F(ArcadeMaze, TwoPowerUpsOnLevelTwoAddUpTo5000MsOfEdibility) {
    const std::string twoPowerUps = MazeText({WALLS, "1733011111111111111", WALLS, WALLS, "1111111111111111121", WALLS,
                                              WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                              WALLS, WALLS, "1111111111111111181"});
    StartGame({twoPowerUps});
    // Set during the intro, as the level counts at the moment the power-up is eaten.
    maze.level = 2;
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.score == 50; }, 2500));
    EXPECT_EQ(maze.monsters[0].frightenedTime, 2500 - 300) << "a level-2 power-up gives 2500 ms";
    // The player steps every 200 ms and the monsters every 300, so the second power-up is eaten
    // before their next step takes anything off.
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.score == 100; }, 300));
    EXPECT_EQ(maze.monsters[0].frightenedTime, 2200 + 2500) << "the second adds up; the shut-in monsters have not stepped again";
}

// The score is set one pellet short of a mark and the next pellet, worth 1 point, does the rest:
// 9998 becomes 9999 and gives nothing, 9999 becomes 10000, gives the fourth life and moves the
// mark to 20000. The five pellets in a row cover the four steps with one to spare, and the
// walled-off one keeps the maze from being cleared.
TEST_F(ArcadeMaze, ExtraLivesComeAt10000ThenEveryDoubling) {
    const std::string pellets = MazeText({WALLS, "1722222111111111121", WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                          WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                          WALLS, "1111111111111111181"});
    StartGame({pellets});
    cabinet.Run(maze, 2000);
    const struct {
        int scoreBefore;
        int lives;
        int nextLife;
    } steps[] = {{9998, 3, 10000}, {9999, 4, 20000}, {19999, 5, 40000}, {39999, 6, 80000}};
    for (const auto& step : steps) {
        maze.score = step.scoreBefore;
        const int pelletsEaten = cabinet.SoundCount("snd_pellet");
        ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return cabinet.SoundCount("snd_pellet") > pelletsEaten; }, 300));
        EXPECT_EQ(maze.lives, step.lives) << step.scoreBefore;
        EXPECT_EQ(maze.nextLifeScore, step.nextLife) << step.scoreBefore;
    }
    EXPECT_EQ(cabinet.SoundCount("snd_lifeboost"), 3);
}

// The goal compares with the level about to be reached: clearing level 1 leads to 2, short of 3,
// and clearing level 2 leads to 3 and fires.
TEST_F(ArcadeMaze, ClearingLevelsChangesTheMazeAndTheGoalFiresOnce) {
    StartGame({THREE_PELLETS, ONE_PELLET}, 3);
    // The game also stands still during the intro, so the condition asks for points as well to
    // mean a cleared maze.
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return !maze.running && maze.level == 1 && maze.score > 0; }, 4000));
    EXPECT_EQ(maze.score, 3 + 2000);
    EXPECT_EQ(cabinet.SoundCount("snd_leveldone"), 1);
    EXPECT_EQ(cabinet.targetFirings, 0) << "level 1 is short of the goal 3";
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.level == 2; }, 2100));
    EXPECT_EQ(GuiInt("maze"), 2);
    EXPECT_EQ(maze.TemplateCell(3, 1), wqArcadeMaze::CELL_PELLET);
    EXPECT_EQ(maze.TemplateCell(2, 1), wqArcadeMaze::CELL_EMPTY);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.score == 2003 + 1 + 2000; }, 4000));
    EXPECT_EQ(cabinet.targetFirings, 1) << "clearing level 2 reaches goal 3";
    // Starts as true so that the check also fails if the victory sound was never played.
    bool victoryBroadcast = true;
    for (const auto& sound : cabinet.sounds) {
        if (sound.key == "snd_victory") {
            victoryBroadcast = sound.broadcast;
        }
    }
    EXPECT_FALSE(victoryBroadcast);
    // The goal is used up by being reached, which is what keeps level 3 from firing the targets
    // again.
    EXPECT_EQ(maze.victoryLevel, 0);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.level == 3; }, 2100));
    EXPECT_EQ(GuiInt("maze"), 1);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return !maze.running && maze.level == 3 && maze.score > 4004; }, 4000));
    EXPECT_EQ(cabinet.targetFirings, 1);
    EXPECT_EQ(cabinet.SoundCount("snd_victory"), 1);
}

// The only opening in the wall above the player's row is at column 7. Asked to go up at column 2,
// the player keeps walking right, since the asked direction is blocked, and turns as soon as it is
// free. Forward input gives -1 because rows count downwards.
TEST_F(ArcadeMaze, TheLastAskedDirectionIsKeptUntilAnOpeningComes) {
    const std::string opening = MazeText({WALLS, "1111111211111111111", "1700000000000000001", WALLS,
                                          "1111111111111111121"});
    StartGame({opening});
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.player.x == 2; }, 2500));
    maze.HandleInput(false, 0, 127);
    maze.HandleInput(false, 0, 0);
    EXPECT_EQ(maze.inputY, -1.0f) << "released keys keep the last direction";
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.player.y == 1; }, 3000));
    EXPECT_EQ(maze.player.x, 7) << "it turned at the first opening";
    EXPECT_EQ(maze.player.angle, 90.0f);
    EXPECT_EQ(maze.score, 1);
}

// A piece belongs to its new cell from the start of a step and is drawn moving there from the old
// one. The player steps from column 1 to 2, from pixel 20 to 40, in 200 ms: 96 ms into the step
// the fraction is 0.48 and 20 * 0.48 + 20 = 29.6 is published as 29.
TEST_F(ArcadeMaze, PiecesArePublishedInPixelsAlongTheRunningStep) {
    const std::string opening = MazeText({WALLS, "1111111211111111111", "1700000000000000001", WALLS,
                                          "1111111111111111121"});
    StartGame({opening});
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.player.x == 2; }, 2500));
    const int started = maze.player.moveStartTime;
    cabinet.Run(maze, 96);
    const float fraction = static_cast<float>(cabinet.now - started) / 200.0f;
    EXPECT_EQ(GuiInt("player_x"), static_cast<int>(20.0f * fraction + 20.0f));
    EXPECT_EQ(GuiInt("player_y"), 40);
    EXPECT_EQ(cabinet.gui.at("player_moving"), "1");
    EXPECT_EQ(GuiInt("pellet1_x"), 140);
    EXPECT_EQ(GuiInt("pellet1_y"), 20);
    EXPECT_EQ(GuiInt("pellet2_x"), 340);
    EXPECT_EQ(GuiInt("pellet2_y"), 80);
    EXPECT_EQ(cabinet.gui.at("highscorename"), "Teacher");
    EXPECT_EQ(GuiInt("highscore"), 76535);
}

// The player walks the whole corridor against the monsters, so they must meet within the 15 s. The
// walled-off pellet keeps the maze from being cleared, so a game that stopped running could only
// mean a death.
TEST_F(ArcadeMaze, GodModeKeepsTheScoreAtZeroAndLetsMonstersThrough) {
    const std::string corridor = MazeText({WALLS, "1722200000811111111", WALLS, WALLS, "1111111111111111121"});
    cabinet.god = true;
    StartGame({corridor});
    cabinet.Run(maze, 2000);
    maze.HandleInput(false, 127, 0);
    cabinet.Run(maze, 15000);
    EXPECT_EQ(maze.score, 0);
    EXPECT_EQ(cabinet.SoundCount("snd_pellet"), 3) << "the pellets are still eaten";
    EXPECT_EQ(maze.lives, 3);
    EXPECT_TRUE(maze.running);
    EXPECT_EQ(cabinet.SoundCount("snd_die"), 0);
}

// The teleporters stand in columns 1 and 17 and the player between them at 2. The first change of
// column seen is already 17, so stepping on a teleporter and coming out at the other happen in one
// frame, and the piece comes out standing still.
TEST_F(ArcadeMaze, ATeleporterMovesAPieceToTheOtherOne) {
    const std::string teleport = MazeText({WALLS, "1570000000000000051", WALLS, "1111111111111111121"});
    StartGame({teleport});
    maze.HandleInput(false, -127, 0);
    ASSERT_TRUE(cabinet.RunUntil(maze, [&] { return maze.player.x != 2; }, 2500));
    EXPECT_EQ(maze.player.x, 17);
    EXPECT_EQ(maze.player.dirX, 0.0f);
    // The left direction would be kept and walk the player off at its next step, so up, where
    // there is a wall, is asked for to hold it on the teleporter.
    maze.HandleInput(false, 0, 127);
    cabinet.Run(maze, 1000);
    EXPECT_EQ(maze.player.x, 17) << "standing on a teleporter against a wall does not send it back";
    maze.HandleInput(false, -127, 0);
    cabinet.Run(maze, 200);
    EXPECT_EQ(maze.player.x, 16) << "it walks on from the teleporter it came out of";
}

// Both a new coin and a reset must reload maze 1, not merely set the level back; otherwise the
// grid of maze 2 would be played as level 1. The last line checks that a reset also restores the
// starting direction, right.
TEST_F(ArcadeMaze, ANewGameAfterALaterLevelPlaysTheFirstMazeAgain) {
    StartGame({THREE_PELLETS, ONE_PELLET});
    maze.NextMap();
    EXPECT_EQ(maze.TemplateCell(2, 1), wqArcadeMaze::CELL_EMPTY);
    maze.GameOver();
    maze.HandleInput(true, 0, 0);
    EXPECT_EQ(maze.level, 1);
    EXPECT_EQ(maze.TemplateCell(2, 1), wqArcadeMaze::CELL_PELLET);
    maze.NextMap();
    maze.Reset();
    EXPECT_EQ(maze.TemplateCell(2, 1), wqArcadeMaze::CELL_PELLET);
    EXPECT_TRUE(maze.gameOver);
    EXPECT_EQ(maze.highScore, 1000);
    EXPECT_EQ(maze.inputX, 1.0f);
}

// A step left in the queue by the old game would act on the next one, for example starting it
// before its own intro is over. Each case resets while a different step is pending.
TEST_F(ArcadeMaze, ResetDropsTheGamesDelayedStepsSoNothingMovesUntilTheNextCoinsIntro) {
    struct resetCase_t {
        const char* when;
        const std::string* mazeText;
        int playMs;  // before the reset; 0: until the level is cleared
    };
    const resetCase_t cases[] = {
        {"in the intro", &CORRIDOR, 1000},
        {"in play, with the fruit's toggle pending", &CORRIDOR, 2100},
        {"with the next maze pending", &ONE_PELLET, 0},
    };
    for (const resetCase_t& test : cases) {
        SCOPED_TRACE(test.when);
        // Each case gets a host and a game of its own, so no step or time carries over from the
        // case before.
        ScriptedCabinet host;
        wqArcadeMaze game(host);
        host.mazes[1] = *test.mazeText;
        game.Spawn(1, 0);
        game.HandleInput(true, 0, 0);
        if (test.playMs > 0) {
            host.Run(game, test.playMs);
        } else {
            ASSERT_TRUE(host.RunUntil(game, [&] { return host.Pending(wqArcadeHost::EVENT_NEXT_MAP); }, 5000));
        }
        game.Reset();
        for (wqArcadeHost::event_t step :
             {wqArcadeHost::EVENT_GAME_START, wqArcadeHost::EVENT_PLAYER_SPAWN, wqArcadeHost::EVENT_MONSTER_SPAWN,
              wqArcadeHost::EVENT_TOGGLE_FRUIT, wqArcadeHost::EVENT_GAME_OVER, wqArcadeHost::EVENT_NEXT_MAP}) {
            EXPECT_FALSE(host.Pending(step)) << step;
        }
        // Far longer than the 2 s and 3 s waits between steps, so a start or a change of maze that
        // survived would show here.
        host.Run(game, 20000);
        EXPECT_FALSE(game.running) << "nothing moves under the game-over screen";
        EXPECT_EQ(game.level, 1);
        EXPECT_FALSE(game.fruit.visible);
        game.HandleInput(true, 0, 0);
        // 1984 ms ends one frame before the intro does and the 32 ms after it pass the end; an
        // early start would betray a step of the old game.
        host.Run(game, 1984);
        EXPECT_FALSE(game.running) << "a new coin's intro lasts its full 2 s";
        host.Run(game, 32);
        EXPECT_TRUE(game.running);
    }
}

TEST_F(ArcadeMaze, AGameInPlayComesBackFromASaveAndGoesOnAlike) {
    StartGame({CORRIDOR});
    cabinet.Run(maze, 2400);
    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) { maze.Save(&savefile); });
    ScriptedCabinet otherCabinet;
    // The saved step times are absolute, so the second cabinet's clock must stand where the first
    // one's stood at the save, or the pieces would wait or be late.
    otherCabinet.now = cabinet.now;
    wqArcadeMaze back(otherCabinet);
    {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&file);
        back.Restore(&restoring);
    }
    EXPECT_TRUE(back.running);
    EXPECT_EQ(back.score, 50);
    EXPECT_EQ(back.monsters[2].frightenedTime, maze.monsters[2].frightenedTime);
    // Both games draw from the same random state, so it is put back before the second run; without
    // that the monsters could choose differently even after a perfect load.
    const unsigned seed = gameLocal.random;
    cabinet.Run(maze, 1500);
    gameLocal.random = seed;
    otherCabinet.Run(back, 1500);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(back.monsters[i].x, maze.monsters[i].x) << i;
        EXPECT_EQ(back.monsters[i].visible, maze.monsters[i].visible) << i;
    }
    EXPECT_EQ(back.score, maze.score);
}

// Step times and starts anywhere in the int range are accepted from a save; the game then plays on with them
// instead of overflowing a sum: a step a whole int long is not due again before the int limit, and a step begun
// as long ago as an int reaches is shown over.
TEST_F(ArcadeMaze, ASavedGameWithStepTimesAtTheIntLimitsLoadsAndPlaysOn) {
    StartGame({CORRIDOR});
    cabinet.Run(maze, 2400);
    const std::string good = savetest::Written([&](zkSaveGame& savefile) { maze.Save(&savefile); });
    // The bytes of one moving piece, 41 in all. Counted from its start, the column is at 3, the
    // row at 7, the start of the running step at 25, the time per step at 29, the time of the next
    // step at 33 and the edible time at 37.
    const int movingSize = 3 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4;
    // The save opens with 399 bytes of maze text cells, then 399 grid cells of 3 bytes each, so
    // the first monster is at 1596 and the player, after four monsters, at 1760. A change to what
    // the game saves must be followed here.
    const int firstMonsterAt = 399 + 399 * 3;
    const int playerAt = firstMonsterAt + 4 * movingSize;
    std::string hostile = good;
    // Overwrites four bytes with the lowest first, the order in which the save holds its integers.
    const auto patch = [&](int offset, unsigned value) {
        for (int i = 0; i < 4; i++) {
            hostile[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    // The first monster: a step as long as an int, the next one due at once.
    patch(firstMonsterAt + 29, 0x7FFFFFFFu);
    // Due at 0, long past on this clock, so the monster steps at once; its next time would be now
    // plus the int limit, beyond what an int holds, and must stop at the limit.
    patch(firstMonsterAt + 33, 0u);
    // The player's piece: its last step began at the int minimum and its next is due only at the int limit.
    patch(playerAt + 25, 0x80000000u);
    // With the next step due only at the limit the player never leaves its cell, so its pixel
    // position depends solely on how the old step's elapsed time is worked out.
    patch(playerAt + 29, 0x7FFFFFFFu);
    patch(playerAt + 33, 0x7FFFFFFFu);
    ScriptedCabinet otherCabinet;
    otherCabinet.now = cabinet.now;
    wqArcadeMaze back(otherCabinet);
    ASSERT_EQ(savetest::GameErrorOf([&] {
                  zkFile_Memory file("save", hostile.data(), static_cast<int>(hostile.size()));
                  zkRestoreGame restoring(&file);
                  back.Restore(&restoring);
              }),
              "");
    ASSERT_TRUE(back.running);
    const int monsterX = back.monsters[0].x;
    const int monsterY = back.monsters[0].y;
    otherCabinet.Run(back, 2000);
    EXPECT_EQ(back.monsters[0].nextMoveTime, 0x7FFFFFFF) << "the monster's next step is not held at the int limit";
    EXPECT_EQ(std::abs(back.monsters[0].x - monsterX) + std::abs(back.monsters[0].y - monsterY), 1)
        << "the monster took other than its one due step";
    // A finished step is drawn exactly on the cell, 20 pixels a column, although now minus the int
    // minimum does not fit an int.
    EXPECT_EQ(otherCabinet.gui.at("player_x"), std::to_string(back.player.x * 20))
        << "the player's piece is not shown at the end of its step";
}

// A saved score, level, lives or next life's score anywhere up to the int limit loads, and play grows it no
// further than the limit: the pellet, the cleared maze and the next maze that follow hold it there.
TEST_F(ArcadeMaze, ASavedGameWithCountsAtTheIntLimitPlaysOnHoldingThemThere) {
    constexpr unsigned LIMIT = 0x7FFFFFFFu;
    struct Case {
        const char* what;
        std::vector<std::pair<int, unsigned>> counts;  // offset among the saved counts, value
        // Names the field to check after play, so one loop can serve score, lives and level alike.
        int wqArcadeMaze::*held;
        int expected;
    };
    // Offsets among the counts: score 0, lives 4, level 8, the next life's score 12, the goal 16.
    // In the second case the score already stands at a mark that cannot move further, so no life
    // may be given and the 3 stay. In the third the mark is 1, so the next points bring a life
    // that the full count cannot take.
    const Case cases[] = {
        {"score", {{0, LIMIT}}, &wqArcadeMaze::score, 0x7FFFFFFF},
        {"next life's score, reached", {{0, LIMIT}, {12, LIMIT}}, &wqArcadeMaze::lives, 3},
        {"lives, with a life due", {{4, LIMIT}, {12, 1}}, &wqArcadeMaze::lives, 0x7FFFFFFF},
        {"level, with a goal", {{8, LIMIT}, {16, 5}}, &wqArcadeMaze::level, 0x7FFFFFFF},
    };
    StartGame({CORRIDOR});
    cabinet.Run(maze, 2400);
    ASSERT_EQ(maze.score, 50) << "the power-up was eaten before the save";
    const std::string good = savetest::Written([&](zkSaveGame& savefile) { maze.Save(&savefile); });
    const int movingSize = 3 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4;
    // The counts follow the two grids, six moving pieces of 41 bytes and 12 more bytes: 1596 + 246
    // + 12 = 1854.
    const int countsAt = 399 + 399 * 3 + 6 * movingSize + 8 + 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string patched = good;
        for (const auto& [offset, value] : c.counts) {
            for (int i = 0; i < 4; i++) {
                patched[countsAt + offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        }
        // This cabinet holds no maze texts, so the maze after the cleared one is all walls; the
        // game must still start it.
        ScriptedCabinet otherCabinet;
        otherCabinet.now = cabinet.now;
        wqArcadeMaze back(otherCabinet);
        ASSERT_EQ(savetest::GameErrorOf([&] {
                      zkFile_Memory file("save", patched.data(), static_cast<int>(patched.size()));
                      zkRestoreGame restoring(&file);
                      back.Restore(&restoring);
                  }),
                  "");
        ASSERT_TRUE(otherCabinet.RunUntil(back, [&] { return !back.running; }, 5000)) << "the maze was not cleared";
        // Losing a life also stops the play, so the sound is what proves that the maze was
        // cleared.
        EXPECT_EQ(otherCabinet.SoundCount("snd_leveldone"), 1) << "the play stopped other than by a cleared maze";
        EXPECT_TRUE(otherCabinet.RunUntil(back, [&] { return back.running; }, 5000)) << "the next maze never started";
        EXPECT_EQ(back.*c.held, c.expected);
    }
}

// Each patch breaks one value in an otherwise good save, so a refusal can come only from that
// value. The offsets follow the layout used by the tests above.
TEST_F(ArcadeMaze, HostileSavedGamesAreRefused) {
    StartGame({CORRIDOR});
    cabinet.Run(maze, 2400);
    const std::string good = savetest::Written([&](zkSaveGame& savefile) { maze.Save(&savefile); });
    const int gridAt = 399;
    const int movingSize = 3 + 4 + 4 + 1 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4;
    const int playerAt = gridAt + 399 * 3 + 4 * movingSize;
    // The counts begin here, after the player, one further moving piece and 12 bytes; the number
    // of mazes is the sixth of them, at offset 20.
    const int tailAt = playerAt + 2 * movingSize + 8 + 4;
    // A size of 1 writes only the lowest byte, for the cells, which are saved as single bytes; the
    // other fields take four. Directions are floats, so 0x40000000 is 2.0, where a step may be one
    // cell at most.
    const struct {
        int offset;
        int size;
        unsigned value;
    } patches[] = {
        {5, 1, 10u},                          // a maze cell that is no digit
        {gridAt, 1, 12u},                     // a grid cell that is no digit
        {playerAt + 3, 4, 19u},               // a column off the grid
        {playerAt + 7, 4, 0xFFFFFFFFu},       // a row off the grid
        {playerAt + 17, 4, 0x40000000u},      // a step of 2
        {playerAt + 29, 4, 0u},               // no time per step
        {gridAt + 399 * 3 + 37, 4, 0xFFFFFFFFu},  // negative edible time
        {tailAt + 8, 4, 0u},                  // level 0
        {tailAt + 20, 4, 1000u},              // 1000 mazes
        {tailAt + 4, 4, 0xFFFFFFFFu},         // negative lives
    };
    for (const auto& patch : patches) {
        // A fresh copy each time, so the patches do not add up.
        std::string hostile = good;
        for (int i = 0; i < patch.size; i++) {
            hostile[patch.offset + i] = static_cast<char>((patch.value >> (8 * i)) & 0xFF);
        }
        ScriptedCabinet otherCabinet;
        wqArcadeMaze refused(otherCabinet);
        EXPECT_NE(savetest::GameErrorOf([&] {
                      zkFile_Memory file("save", hostile.data(), static_cast<int>(hostile.size()));
                      zkRestoreGame restoring(&file);
                      refused.Restore(&restoring);
                  }),
                  "")
            << "patch at " << patch.offset;
    }
}

}  // namespace
