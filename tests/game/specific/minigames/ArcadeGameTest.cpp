// The arcade cabinet: the maze game published into its GUI, a game started
// from the GUI and by the attack button of a locked player, steering through
// the locked input, the cabinet's named activations, the level goal firing
// the targets once with the local player, god mode, "reset", "turnoff", and
// a game saved and restored mid-play with hostile values refused.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/minigames/ArcadeGame.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/specific/minigames/ArcadeMazeFixture.h"
#include "tests/game/specific/minigames/CasinoConsoleFixture.h"

namespace {

using arcadetest::MazeText;

// A whole row of wall, one digit for each of the maze's 19 columns. In the texts below 0 is an
// empty cell, 1 a wall, 2 a pellet, 3 a power-up, 7 the player's start and 8 the monsters'.
const std::string WALLS(19, '1');
// The player at (1, 1) beside a power-up, a pellet out of its way, the
// monsters' start at (10, 1).
const std::string CORRIDOR = MazeText({WALLS, "1730020000811111111"});
// One pellet to the right of the player; the monsters shut in far away.
const std::string ONE_PELLET = MazeText({WALLS, "1721111111111111111", WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                         WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS, WALLS,
                                         "1111111111111111181"});

class ArcadeCabinet : public GameConsoleTest {
protected:
    // Spawns a cabinet with two mazes and the target "goal"; without a second text the first
    // serves for both, so every level looks alike. The texts go into the fixture's member first
    // because the spawn keys hold bare pointers into them: a second call in the same test would
    // overwrite the strings behind the earlier pointers. A victory of "0" sets no level goal.
    wqArcadeGame* SpawnCabinet(const std::string& maze1, const std::string& maze2 = "", const char* victory = "0") {
        mazes[0] = maze1;
        mazes[1] = maze2.empty() ? maze1 : maze2;
        return SpawnClass<wqArcadeGame>({{"name", "cabinet"}, {"gui", "guis/arcade.gui"}, {"noHawkTarget", "1"}, {"neverDormant", "1"},
                                         {"numMazes", "2"}, {"maze1", mazes[0].c_str()},
                                         {"maze2", mazes[1].c_str()}, {"victory", victory}, {"target", "goal"}});
    }
    // Builds one frame's input with all other fields zero. The moves are narrowed to a signed
    // byte, so full deflection is 127 or -127 and larger values would wrap.
    static userCommand_t Command(int buttons, int right, int forward) {
        userCommand_t cmd{};
        cmd.buttons = static_cast<uint8_t>(buttons);
        cmd.rightmove = static_cast<int8_t>(right);
        cmd.forwardmove = static_cast<int8_t>(forward);
        return cmd;
    }
    // Takes a duration, while the RunUntil it calls takes an absolute game time.
    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    std::string mazes[2];
};

// Positions are published in pixels at 20 to a cell: the power-up in column 2 gives 40, the pellet
// in column 5 gives 100 and the monsters' start in column 10 gives 200.
TEST_F(ArcadeCabinet, TheSpawnedCabinetPublishesAGameOverWaitingForACoin) {
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    ConsoleGui* gui = Gui(cabinet);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->bools.at("gameover"));
    EXPECT_EQ(gui->ints.at("level"), 1);
    EXPECT_EQ(gui->ints.at("maze"), 1);
    EXPECT_EQ(gui->ints.at("lives"), 3);
    EXPECT_EQ(gui->ints.at("score"), 0);
    EXPECT_EQ(gui->ints.at("highscore"), 76535);
    EXPECT_EQ(gui->strings.at("highscorename"), "Teacher");
    EXPECT_EQ(gui->ints.at("player_x"), 20);
    EXPECT_EQ(gui->ints.at("player_y"), 20);
    EXPECT_EQ(gui->ints.at("monster4_x"), 200);
    EXPECT_EQ(gui->ints.at("powerup1_x"), 40);
    EXPECT_EQ(gui->ints.at("pellet1_x"), 100);
    EXPECT_TRUE(gui->bools.at("pellet1_vis"));
    EXPECT_FALSE(gui->bools.at("fruit_vis"));
}

// The command is sent in capitals here and in small letters elsewhere, so its case must not
// matter. The intro lasts 2 s: 1900 ms falls short of it and the further 300 ms pass it.
TEST_F(ArcadeCabinet, StartGameActivatesTheUsedEntityAndPlayStartsAfterTheIntro) {
    SpawnTarget("arcadegame_used");
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    GuiCommand(cabinet, "STARTGAME");
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_EQ(mapLogicActivations[0], "arcadegame_used by cabinet");
    EXPECT_NE(cabinet->thinkFlags & wqConsole::THINK_DEVICE, 0);
    EXPECT_FALSE(cabinet->Maze().gameOver);
    RunFor(1900);
    EXPECT_FALSE(cabinet->Maze().running);
    RunFor(300);
    EXPECT_TRUE(cabinet->Maze().running);
    EXPECT_EQ(Gui(cabinet)->ints.at("score"), 50) << "the first step eats the power-up";
    EXPECT_FALSE(Gui(cabinet)->bools.at("powerup1_vis"));
}

// Only the attack button starts a game. The player then walks right without being steered, since
// that is the direction a new game begins with, and reaches column 2 before the left key turns it
// round.
TEST_F(ArcadeCabinet, ALockedPlayerInsertsACoinWithAttackAndSteersWithTheMovementKeys) {
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    cabinet->GuiActivated(nullptr);
    cabinet->HandleLockedInput(Command(0, 127, 0));
    EXPECT_TRUE(cabinet->Maze().gameOver) << "steering alone inserts no coin";
    cabinet->HandleLockedInput(Command(BUTTON_ATTACK, 0, 0));
    EXPECT_FALSE(cabinet->Maze().gameOver);
    RunFor(2200);
    EXPECT_EQ(cabinet->Maze().player.x, 2);
    cabinet->HandleLockedInput(Command(0, -127, 0));
    RunFor(400);
    EXPECT_EQ(cabinet->Maze().player.x, 1) << "steered back to the left";
    EXPECT_EQ(Gui(cabinet)->floats.at("player_angle"), 180.0f);
    cabinet->HandleLockedInput(Command(0, 0, 0));
    EXPECT_EQ(cabinet->Maze().inputX, -1.0f) << "released keys keep the direction";
}

TEST_F(ArcadeCabinet, ReleasingTheCabinetActivatesTheReleasedEntity) {
    SpawnTarget("arcadegame_released");
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    cabinet->FocusReleased(nullptr);
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_EQ(mapLogicActivations[0], "arcadegame_released by cabinet");
}

// With the goal at 2, clearing level 1 is enough, because the level about to be reached is what
// counts. The first step eats the single pellet, so the maze is cleared just after the intro. The
// second stretch ends after level 2 is cleared but before its successor loads, so the level still
// reads 2 and the score is two pellets and two bonuses, 4002.
TEST_F(ArcadeCabinet, ClearingTheGoalLevelFiresTheTargetsOnceWithTheLocalPlayer) {
    SpawnPlayerNamed("player1");
    SpawnTarget("goal");
    wqArcadeGame* cabinet = SpawnCabinet(ONE_PELLET, ONE_PELLET, "2");
    // Resolves the cabinet's "target" key to the entity spawned above, which must exist by now.
    cabinet->CollectTargets();
    GuiCommand(cabinet, "startgame");
    RunFor(2500);
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_EQ(mapLogicActivations[0], "goal by player1");
    RunFor(4500);
    EXPECT_EQ(cabinet->Maze().level, 2);
    EXPECT_EQ(Gui(cabinet)->ints.at("maze"), 2);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "clearing level 2 does not fire again";
    EXPECT_EQ(cabinet->Maze().score, 2 * (1 + 2000));
}

// The only pellet is eaten and the maze cleared within the 2500 ms, which would otherwise score 1
// + 2000. The next maze is not loaded yet, so the pellet still shows as eaten.
TEST_F(ArcadeCabinet, TheLocalPlayersGodModeKeepsTheScoreAtZero) {
    zkPlayer* player = SpawnPlayerNamed("player1");
    player->godmode = true;
    wqArcadeGame* cabinet = SpawnCabinet(ONE_PELLET);
    GuiCommand(cabinet, "startgame");
    RunFor(2500);
    EXPECT_EQ(cabinet->Maze().score, 0);
    EXPECT_FALSE(Gui(cabinet)->bools.at("pellet1_vis")) << "the pellet is still eaten";
}

// The power-up's 50 points are on the board before the reset, so a score of 0 shows that it was
// cleared. The high score becomes 1000, not the 76535 shown after the spawn.
TEST_F(ArcadeCabinet, ResetStopsTheGameAndTurnoffRunsOnTheScreen) {
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    GuiCommand(cabinet, "startgame");
    RunFor(2500);
    GuiCommand(cabinet, "reset");
    EXPECT_EQ(cabinet->thinkFlags & wqConsole::THINK_DEVICE, 0);
    EXPECT_TRUE(cabinet->Maze().gameOver);
    EXPECT_EQ(Gui(cabinet)->ints.at("highscore"), 1000);
    EXPECT_EQ(Gui(cabinet)->ints.at("score"), 0);
    cabinet->ProcessEvent(&EV_WqGuiEvent, "turnoff");
    EXPECT_EQ(Gui(cabinet)->EventCount("turnoff"), 1);
    // A word the cabinet does not know is left unhandled and handed back as the next token, so
    // that other code can still interpret it.
    const auto [handled, next] = OwnCommand(cabinet, "spin now");
    EXPECT_FALSE(handled);
    EXPECT_EQ(next, "spin");
}

// The refused value at the end is a count of 1000 mazes, one above the largest accepted, 999.
TEST_F(ArcadeCabinet, AGameSavedMidPlayGoesOnAfterItsLoadAndHostileValuesAreRefused) {
    wqArcadeGame* cabinet = SpawnCabinet(CORRIDOR);
    GuiCommand(cabinet, "startgame");
    RunFor(2400);
    ASSERT_TRUE(cabinet->Maze().running);
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    // Looked up by name again, since the pointer from before the load must not be used for the
    // restored entity.
    auto* restored = static_cast<wqArcadeGame*>(gameLocal.FindEntity("cabinet"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->Maze().running);
    EXPECT_EQ(restored->Maze().score, 50);
    // The corridor is walled behind the monsters' start, so walking on can only lower the column.
    const int monsterX = restored->Maze().monsters[0].x;
    RunFor(700);
    EXPECT_LT(restored->Maze().monsters[0].x, monsterX) << "the monsters walk on after the load";

    // numMazes (2) is saved just before the high score.
    EXPECT_NE(LoadError(Patched(bytes, 2, LittleEndian(76535), 1000)), "");
}

}  // namespace
