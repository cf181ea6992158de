// Cinematics, dialogs, the HUD progress bar, private cameras and the
// console lock of the game player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/minigames/ArcadeGame.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/entity/GameEvents.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/player/Player.h"
#include "sys/events/SysEvent.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/minigames/ArcadeMazeFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

// Drives one spawned player through script events, GUI command lines, direct calls and whole game
// frames, then checks what each leaves on the player, on a recording GUI or on an arcade cabinet.
// The fixture sets weapon values that the cinematic and dialog tests look for again in the saved
// fields. The recording GUIs are locals that a test hangs on the player by address, and their logs
// grow until cleared, so the order of calls within a test matters. Tests of the lock tie the
// player to a console by its handle, feed user commands and compare who received them.
class EventHud : public QuietGui {
public:
    void HandleNamedEvent(const char* name) override { events.emplace_back(name); }
    std::vector<std::string> events;
};

// Current weapon 2 and ideal weapon 3 differ on purpose: a saved 2 or 3 then tells which of the
// two was kept. A cinematic keeps 2, a locking dialog keeps 3.
class GamePlayerCinematic : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the player
        // without checking it again.
        ASSERT_NE(player, nullptr);
        player->unlockedWeapons = 0x7;
        player->currentWeapon = 2;
        player->idealWeapon = 3;
    }

    // One game frame with the first client's buttons and side move.
    static void FrameWith(int buttons, int right) {
        // Zero-filled for every client slot, so clients other than the first stand idle during the
        // frame.
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0].buttons = static_cast<uint8_t>(buttons);
        // The side move is a signed byte: 127 is full right and -127 full left, and a value
        // outside -128..127 would not survive the cast.
        cmds[0].rightmove = static_cast<int8_t>(right);
        gameLocal.RunFrame(cmds);
    }
    // Runs one GUI command line through the player; its answer.
    bool GuiCommand(zkEntity* from, const char* text) {
        zkLexer lexer(text, static_cast<int>(std::strlen(text)), "gui");
        // The answer tells whether the command was accepted, not whether it had an effect: a lock
        // asked for by a lamp returns true and locks nothing.
        return player->HandleSingleGuiCommand(from, &lexer);
    }

    // As a member it is built before SetUp spawns the player and is destroyed only after TearDown.
    playertest::PlayerCVarDefaults cvars;
    // Borrowed from the game, not owned. After a load the player has to be fetched again from
    // gameLocal.entities, as the save test does.
    wqPlayer* player = nullptr;
};

// The cinematic is a switch, not a counter: after two on events a single off event clears the
// flag, the letterbox and the protection from damage. The saved weapon and mask are one slot that
// each on event writes, so 2 and 0x7 turn into 0 and 0.
TEST_F(GamePlayerCinematic, TwoCinematicOnEventsLeaveTheSavedWeaponZero) {
    player->ProcessEvent(&EV_Player_Cinematic, 1, 1);
    EXPECT_TRUE(player->inCinematic);
    EXPECT_EQ(player->savedWeapon, 2);
    EXPECT_EQ(player->savedUnlockedWeapons, 0x7);
    EXPECT_EQ(player->unlockedWeapons, 0);
    EXPECT_FALSE(player->entityFlags.takedamage) << "a cinematic player cannot be hurt";
    EXPECT_TRUE(static_cast<wqPlayerView&>(player->playerView).Letterbox());
    player->ProcessEvent(&EV_Player_Cinematic, 1, 1);
    EXPECT_EQ(player->savedWeapon, 0) << "the second finds the weapons already put away";
    EXPECT_EQ(player->savedUnlockedWeapons, 0);

    player->ProcessEvent(&EV_Player_Cinematic, 0, 0);
    EXPECT_FALSE(player->inCinematic);
    EXPECT_TRUE(player->entityFlags.takedamage);
    EXPECT_FALSE(static_cast<wqPlayerView&>(player->playerView).Letterbox());
}

TEST_F(GamePlayerCinematic, ADialogWithoutTheWeaponLockTouchesNoWeapons) {
    player->LighterOn();
    // The lighter's state is read back instead of being assumed lit, so the check below asks only
    // that the dialog leaves it unchanged.
    const bool lit = player->IsLighterOn();
    player->DialogStart(true, false, false);
    EXPECT_TRUE(player->dialogActive);
    EXPECT_EQ(player->unlockedWeapons, 0x7);
    EXPECT_EQ(player->currentWeapon, 2);
    EXPECT_EQ(player->IsLighterOn(), lit);

    // The first dialog is ended so that the locking one starts afresh. Only the third argument
    // differs between the two starts, so the put-away weapons and the darkened lighter come from
    // it.
    player->ProcessEvent(&EV_Player_DialogStop);
    player->DialogStart(true, false, true);
    EXPECT_EQ(player->savedWeapon, 3) << "a locking dialog keeps the ideal weapon";
    EXPECT_EQ(player->unlockedWeapons, 0);
    EXPECT_FALSE(player->IsLighterOn());
    player->ProcessEvent(&EV_Player_DialogStop);
    EXPECT_FALSE(player->dialogActive);
    // Stopping the dialog puts the saved mask back: 0x7 became 0 at the start and is 0x7 again
    // here.
    EXPECT_EQ(player->unlockedWeapons, 0x7);
    EXPECT_FALSE(player->dialogLocksWeapons);
}

TEST_F(GamePlayerCinematic, ScriptProgressEventsChangeOneValueOfTheLocalPlayersBar) {
    EventHud hud;
    player->hud = &hud;
    zkThread thread;
    // Setting the progress alone sends the HUD no named event. The two names expected below come
    // from the other calls: state 2 gives ProgressFailure, and 0x101 gives ShowProgressBar because
    // its low byte is 1.
    thread.ProcessEvent(&EV_Thread_SetProgress, 1.5f);
    thread.ProcessEvent(&EV_Thread_SetVictoryState, 2);
    thread.ProcessEvent(&EV_Thread_ShowProgressBar, 0x101);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"ProgressFailure", "ShowProgressBar"}));
    EXPECT_TRUE(player->progressBarShown) << "the flag is the low byte";
    EXPECT_FLOAT_EQ(player->progressBarValue, 1.0f) << "progress is clamped";
    EXPECT_EQ(player->progressBarState, 2);
    hud.events.clear();
    // The low byte of 0x100 is 0, so this hides the bar although the whole number is not zero.
    thread.ProcessEvent(&EV_Thread_ShowProgressBar, 0x100);
    EXPECT_EQ(hud.events, std::vector<std::string>{"HideProgressBar"});
    EXPECT_FLOAT_EQ(player->progressBarValue, 1.0f) << "hiding keeps the other values";
    EXPECT_EQ(player->progressBarState, 2);
}

TEST_F(GamePlayerCinematic, AnotherClientsPlayerOnlyKeepsTheProgressValues) {
    EventHud hud;
    player->hud = &hud;
    gameLocal.isClient = true;
    // Player 0 now belongs to someone else from this client's point of view. The values are still
    // stored on him, but no event goes to the HUD.
    gameLocal.SetLocalClientNum(1);
    zkThread thread;
    thread.ProcessEvent(&EV_Thread_ShowProgressBar, 1);
    thread.ProcessEvent(&EV_Thread_SetVictoryState, 1);
    // gameLocal is shared by all that follows, so both settings go back before the checks and the
    // teardown.
    gameLocal.isClient = false;
    gameLocal.SetLocalClientNum(0);
    EXPECT_TRUE(hud.events.empty()) << "no HUD of this client shows it";
    EXPECT_TRUE(player->progressBarShown);
    EXPECT_EQ(player->progressBarState, 1);
}

TEST_F(GamePlayerCinematic, InfluenceActiveReportsTheLocalPlayersInfluence) {
    zkThread thread;
    // A non-zero influence is reported as 1, not as its level: 3 gives 1.0. The result is read
    // straight after each event, from the program's return slot.
    for (const auto& [influence, reported] : {std::pair{0, 0.0f}, {3, 1.0f}}) {
        player->influenceActive = influence;
        thread.ProcessEvent(&EV_Thread_InfluenceActive);
        EXPECT_FLOAT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, reported) << influence;
    }
}

TEST_F(GamePlayerCinematic, TheProgressBarSendsOnlyWhatChangedAndMovesOver500Ms) {
    EventHud hud;
    player->hud = &hud;
    player->SetHudProgressState(true, 1.0f, 1);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"ShowProgressBar", "ProgressVictory"}));
    hud.events.clear();
    // Events are sent on a change against the stored state, so repeating the same three values
    // leaves the log empty.
    player->SetHudProgressState(true, 1.0f, 1);
    EXPECT_TRUE(hud.events.empty()) << "shown again with the same state: nothing";
    float now = static_cast<float>(gameLocal.time);
    EXPECT_NEAR(player->progressBarInterp.ValueAt(now + 250.0f), 0.5f, 1e-3f) << "half-way to the full bar";
    // The clock is moved by hand without running a frame, as the interpolation is asked for its
    // value at a given time. The bar has reached 1.0 by now, so the next move starts from the full
    // end.
    gameLocal.time += 500;
    now = static_cast<float>(gameLocal.time);
    EXPECT_NEAR(player->progressBarInterp.ValueAt(now), 1.0f, 1e-4f);
    // All three values change: the bar hides, the state goes from 1 to 2, and the progress runs
    // from 1.0 back to 0.0, passing 0.5 after 250 ms.
    player->SetHudProgressState(false, 0.0f, 2);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"HideProgressBar", "ProgressFailure"}));
    EXPECT_NEAR(player->progressBarInterp.ValueAt(now + 250.0f), 0.5f, 1e-3f) << "half-way back after 250 ms";
    EXPECT_NEAR(player->progressBarInterp.ValueAt(now + 500.0f), 0.0f, 1e-4f);
    player->hud = nullptr;
}

TEST_F(GamePlayerCinematic, UnderAConsoleLockFireReachesOnlyTheConsoleAndTheViewStillTurns) {
    zkDict args;
    args.Set("name", "panel");
    zkEntity* console = gameLocal.SpawnEntityType(wqConsole::Type, &args);
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(GuiCommand(console, "guilockplayer"));
    // The lock is kept as an entity handle, and 0 means no lock.
    ASSERT_EQ(player->guiLockConsole, gameLocal.HandleOf(console));

    userCommand_t cmd{};
    cmd.buttons = BUTTON_ATTACK | BUTTON_RUN;
    cmd.forwardmove = 127;
    cmd.impulse = 5;
    cmd.viewAngles[1] = 1000;
    // The command is edited in place. Of attack and run only run is left, the forward move of 127
    // and the impulse of 5 become 0, and the view angle of 1000 is untouched.
    player->RouteInputToGuiLock(cmd);
    EXPECT_EQ(cmd.buttons, BUTTON_RUN) << "fire is kept from the game";
    EXPECT_EQ(cmd.forwardmove, 0);
    EXPECT_EQ(cmd.impulse, 0);
    EXPECT_EQ(cmd.viewAngles[1], 1000) << "the mouse still turns the view";

    userCommand_t release{};
    release.buttons = BUTTON_ATTACK_ALT;
    player->RouteInputToGuiLock(release);
    EXPECT_EQ(player->guiLockConsole, 0) << "alternate attack lets go";
}

// A cabinet whose maze is one corridor: the player's piece in the middle, the monsters' start at the far end.
wqArcadeGame* SpawnCabinet(const char* name) {
    const std::string walls(wqArcadeMaze::WIDTH, '1');
    // The row has 19 cells with walls at 0 and 18. The 7 stands at cell 9 with eight open cells to
    // its left, which gives the piece room to move when it is steered that way.
    const std::string maze = arcadetest::MazeText({walls, "1000000007000000081"});
    zkDict args;
    args.Set("name", name);
    args.Set("noHawkTarget", "1");
    args.Set("neverDormant", "1");
    args.Set("numMazes", "1");
    args.Set("maze1", maze.c_str());
    zkEntity* ent = gameLocal.SpawnEntityType(wqArcadeGame::Type, &args);
    // An ASSERT would not compile here, because it returns without a value from a function that
    // must return one. The callers assert on the pointer instead.
    EXPECT_NE(ent, nullptr);
    return static_cast<wqArcadeGame*>(ent);
}

TEST_F(GamePlayerCinematic, APlayerLockedToACabinetPlaysItWithItsCommandsUntilTheCabinetIsTurnedOff) {
    wqArcadeGame* cabinet = SpawnCabinet("cabinet");
    // This cabinet is never locked to; it is there to show that a switch frees only a player whose
    // lock handle is its own.
    wqArcadeGame* other = SpawnCabinet("other");
    ASSERT_NE(cabinet, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(GuiCommand(cabinet, "guilockplayer"));
    cabinet->GuiActivated(player);
    // Both starting points are taken before the first frame, so the later comparisons cover all
    // movement since the lock.
    const int startX = cabinet->Maze().player.x;
    const zkVec3 bodyStart = player->GetPhysics()->GetOrigin();

    FrameWith(BUTTON_ATTACK, 0);
    EXPECT_FALSE(cabinet->Maze().gameOver) << "the locked player's fire put a coin in";
    EXPECT_EQ(player->usercmd.buttons & BUTTON_ATTACK, 0) << "and fired nothing of its own";
    const int until = gameLocal.time + 2600;
    // The loop runs on game time, not on a number of frames, so it does not depend on the frame
    // length.
    while (gameLocal.time < until) {
        FrameWith(0, -127);
    }
    EXPECT_LT(cabinet->Maze().player.x, startX) << "the side move steered the piece to the left";
    const zkVec3 bodyNow = player->GetPhysics()->GetOrigin();
    EXPECT_NEAR(bodyNow.x, bodyStart.x, 0.01f) << "the body itself stood still";
    EXPECT_NEAR(bodyNow.y, bodyStart.y, 0.01f);

    other->ProcessEvent(&EV_WqGuiEvent, "turnoff");
    EXPECT_EQ(player->guiLockConsole, gameLocal.HandleOf(cabinet)) << "another cabinet's switch frees no one";
    cabinet->ProcessEvent(&EV_WqGuiEvent, "TurnOff");
    EXPECT_EQ(player->guiLockConsole, 0) << "its own switch frees the player";
    FrameWith(0, 127);
    // -1 is left over from the last steering to the left. Had this frame's full right move reached
    // the cabinet, the value would have changed.
    EXPECT_EQ(cabinet->Maze().inputX, -1.0f) << "the freed player's moves no longer reach the cabinet";
    EXPECT_NE(player->usercmd.rightmove, 0) << "they are the player's own again";
}

// A game saved while the player plays a cabinet loads with him still tied to it: his side moves steer its piece,
// not his body, and the alternate attack lets go.
TEST_F(GamePlayerCinematic, APlayerSavedWhileLockedToACabinetStillPlaysItAfterTheLoad) {
    wqArcadeGame* cabinet = SpawnCabinet("cabinet");
    ASSERT_NE(cabinet, nullptr);
    ASSERT_TRUE(GuiCommand(cabinet, "guilockplayer"));
    cabinet->GuiActivated(player);
    FrameWith(BUTTON_ATTACK, 0);
    FrameWith(0, 0);
    ASSERT_FALSE(cabinet->Maze().gameOver);
    ASSERT_EQ(LoadError(Save()), "");
    // The entities are looked up again after the load, the player by his slot and the cabinet by
    // its name, since the pointers from before belong to the old game. GuiActivated is not called
    // again, so the tie has to come from the save itself.
    auto* loadedPlayer = static_cast<wqPlayer*>(gameLocal.entities[0]);
    auto* loadedCabinet = static_cast<wqArcadeGame*>(gameLocal.FindEntity("cabinet"));
    ASSERT_TRUE(loadedPlayer != nullptr && loadedCabinet != nullptr);
    EXPECT_EQ(loadedPlayer->guiLockConsole, gameLocal.HandleOf(loadedCabinet)) << "the load freed the player";
    const int startX = loadedCabinet->Maze().player.x;
    const zkVec3 bodyStart = loadedPlayer->GetPhysics()->GetOrigin();
    const int until = gameLocal.time + 2600;
    while (gameLocal.time < until) {
        FrameWith(0, -127);
    }
    EXPECT_EQ(loadedCabinet->Maze().inputX, -1.0f) << "the side move did not reach the loaded cabinet";
    EXPECT_LT(loadedCabinet->Maze().player.x, startX) << "the loaded piece was not steered to the left";
    // Across the floor, that is: the tiny map's player falls as he stands.
    const zkVec3 moved = loadedPlayer->GetPhysics()->GetOrigin() - bodyStart;
    EXPECT_LT(std::hypot(moved.x, moved.y), 0.01f) << "the body moved instead";
    // The release goes through a whole game frame here, not through a direct call to
    // RouteInputToGuiLock.
    FrameWith(BUTTON_ATTACK_ALT, 0);
    EXPECT_EQ(loadedPlayer->guiLockConsole, 0) << "the alternate attack did not let go";
}

// True for the lock command only means that it was recognised; the lamp takes no lock and the
// handle stays 0. The lone semicolon shows the other answer, false.
TEST_F(GamePlayerCinematic, AGuiLockFromAnEntityThatIsNoConsoleIsAcceptedWithoutLocking) {
    zkEntity* lamp = SpawnNamed("lamp2");
    EXPECT_TRUE(GuiCommand(lamp, "guilockplayer"));
    EXPECT_EQ(player->guiLockConsole, 0);
    EXPECT_FALSE(GuiCommand(lamp, ";"));
}

}  // namespace

namespace {

// A GUI that notes its redraw times, the mouse events it is handed and its "s_debug" state.
class DrawnGui : public QuietGui {
public:
    void Redraw(int time) override { redraws.push_back(time); }
    const char* HandleEvent(const zkSysEvent* event, int, bool*) override {
        if (event->type == SE_MOUSE) {
            mouse.emplace_back(event->value, event->value2);
        }
        // An empty string, not null, so the caller gets a valid C string.
        return "";
    }
    void SetStateInt(const char* key, int value) override {
        if (std::strcmp(key, "s_debug") == 0) {
            debug = value;
        }
    }
    std::vector<int> redraws;
    std::vector<std::pair<int, int>> mouse;
    // -1 means never written, which keeps a written 0 apart from no write at all.
    int debug = -1;
};

}  // namespace

TEST_F(GamePlayerCinematic, AFullScreenGuiIsDrawnAloneWithItsCursorParkedAndTheSwitchesHideTheHud) {
    // The HUD is switched on, so in the first call only the full-screen GUI can be what keeps it
    // from being drawn.
    const ScopedCVarValue hudShown{g_showHud, 1};
    DrawnGui hudGui;
    DrawnGui full;
    DrawnGui crosshair;
    zkUserInterface* const ownCursor = player->cursor;
    player->cursor = &crosshair;
    player->fullscreenGui = &full;
    player->DrawHUD(&hudGui);
    EXPECT_EQ(full.redraws, std::vector<int>{gameLocal.time});
    EXPECT_EQ(full.mouse, (std::vector<std::pair<int, int>>{{-2000, -2000}}));
    EXPECT_TRUE(hudGui.redraws.empty());
    EXPECT_TRUE(crosshair.redraws.empty());
    // Without this the full-screen GUI would go on replacing the HUD, and the cases below would
    // prove nothing about the switches.
    player->fullscreenGui = nullptr;

    struct hiddenCase {
        int showHud;
        int thirdPerson;
    };
    // Each case sets one reason for hiding: first the HUD switched off in first person, then the
    // HUD switched on in third person.
    for (const hiddenCase& hidden : {hiddenCase{0, 0}, hiddenCase{1, 1}}) {
        const ScopedCVarValue shown{g_showHud, hidden.showHud};
        const ScopedCVarValue third{pm_thirdPerson, hidden.thirdPerson};
        player->DrawHUD(&hudGui);
        EXPECT_TRUE(hudGui.redraws.empty()) << "g_showHud " << hidden.showHud;
        // A hidden HUD is not even handed its state, as the value is still the initial -1.
        EXPECT_EQ(hudGui.debug, -1);
    }

    // Each scoped value puts the cvar back on its own record when it ends, so the shown HUD is set again.
    const ScopedCVarValue shownAgain{g_showHud, 1};
    const ScopedCVarValue firstPerson{pm_thirdPerson, 0};
    player->DrawHUD(&hudGui);
    // hudGui is never cleared, so exactly one redraw means that none of the three earlier calls
    // drew it. The same holds for the crosshair below.
    EXPECT_EQ(hudGui.redraws, std::vector<int>{gameLocal.time});
    EXPECT_EQ(hudGui.debug, cvarSystem->GetInteger("s_showLevelMeter"));
    EXPECT_EQ(crosshair.redraws, std::vector<int>{gameLocal.time});
    // The crosshair is a local of this test, so the player gets his own cursor back before it
    // goes.
    player->cursor = ownCursor;
}
