/*
 * Joins the maze game to the entity that houses it, with calls running both ways. GUI commands,
 * locked player input and Think drive the maze, while the maze reaches time, sound, GUI state and
 * delayed events through the host methods. A delayed step makes a round trip: the maze calls
 * PostEvent, the entity's event queue waits, and the matching handler calls back into the maze.
 * The maze advances in Think only while THINK_DEVICE is set.
 */
#include "game/specific/minigames/ArcadeGame.h"

#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "framework/CVarSystem.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(wqConsole, wqArcadeGame)
    ZK_EVENT(EV_WqPmgamestart, wqArcadeGame::Event_GameStart)
    ZK_EVENT(EV_WqPmplayerspawn, wqArcadeGame::Event_PlayerSpawn)
    ZK_EVENT(EV_WqPmmonsterspawn, wqArcadeGame::Event_MonsterSpawn)
    ZK_EVENT(EV_WqPmtogglefruit, wqArcadeGame::Event_ToggleFruit)
    ZK_EVENT(EV_WqPmgameover, wqArcadeGame::Event_GameOver)
    ZK_EVENT(EV_WqPmnextmap, wqArcadeGame::Event_NextMap)
    ZK_EVENT(EV_WqGuiEvent, wqArcadeGame::Event_GuiEvent)
ZK_END_CLASS

namespace {
// Indexed by event_t, so the order must follow that enum: EVENT_GAME_START is 0 and EVENT_NEXT_MAP
// is 5. A swapped pair would post and cancel the wrong steps.
const zkEventDef* const EVENT_DEFS[] = {&EV_WqPmgamestart,   &EV_WqPmplayerspawn, &EV_WqPmmonsterspawn,
                                        &EV_WqPmtogglefruit, &EV_WqPmgameover,    &EV_WqPmnextmap};
}  // namespace

void wqArcadeGame::Spawn() { maze.Spawn(spawnArgs.GetInt("numMazes", "0"), spawnArgs.GetInt("victory", "0")); }

void wqArcadeGame::Save(zkSaveGame* savefile) const { maze.Save(savefile); }

void wqArcadeGame::Restore(zkRestoreGame* savefile) { maze.Restore(savefile); }

void wqArcadeGame::ActivateNamed(const char* name) {
    if (zkEntity* ent = gameLocal.FindEntity(name); ent != nullptr) {
        ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

bool wqArcadeGame::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "startgame") == 0) {
        ActivateNamed("arcadegame_used");
        // Think passes time to the maze only with this flag set, so a coin has to wake the cabinet
        // as well.
        BecomeActive(THINK_DEVICE);
        maze.InsertCoin();
        return true;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "reset") == 0) {
        // From here Think leaves the maze alone until "startgame" or GuiActivated sets the flag
        // again.
        BecomeInactive(THINK_DEVICE);
        maze.Reset();
        return true;
    }
    // An unknown command goes back to the lexer for another handler to read.
    src->UnreadToken(&token);
    return false;
}

void wqArcadeGame::HandleLockedInput(const userCommand_t& cmd) {
    maze.HandleInput((cmd.buttons & BUTTON_ATTACK) != 0, cmd.rightmove, cmd.forwardmove);
}

void wqArcadeGame::GuiActivated(zkEntity* activator) {
    (void)activator;
    BecomeActive(THINK_DEVICE);
}

void wqArcadeGame::FocusReleased(zkEntity* player) {
    (void)player;
    ActivateNamed("arcadegame_released");
}

void wqArcadeGame::Think() {
    // The console's own thinking runs regardless of the flag, which gates just the maze.
    wqConsole::Think();
    if (thinkFlags & THINK_DEVICE) {
        maze.Think();
    }
}

void wqArcadeGame::Event_GameStart() { maze.GameStart(); }

void wqArcadeGame::Event_PlayerSpawn() { maze.PlayerSpawn(); }

void wqArcadeGame::Event_MonsterSpawn(int index) { maze.MonsterSpawn(index); }

void wqArcadeGame::Event_ToggleFruit() { maze.ToggleFruit(); }

void wqArcadeGame::Event_GameOver() { maze.GameOver(); }

void wqArcadeGame::Event_NextMap() { maze.NextMap(); }

void wqArcadeGame::Event_GuiEvent(const char* name) {
    // Switching the cabinet off frees whoever plays it, or they would stay stuck to a dark screen.
    if (zkStr::CompareNoCase(name, "turnoff") == 0) {
        // Players sit in the first MAX_CLIENTS entity slots. A slot may be empty, and the type
        // check must precede the cast.
        for (int i = 0; i < MAX_CLIENTS; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent != nullptr && ent->IsType(wqPlayer::Type)) {
                static_cast<wqPlayer*>(ent)->ReleaseGuiLock(this);
            }
        }
    }
    // The name is forwarded in every case, so the GUI also receives "turnoff", after the players
    // have been released.
    HandleGuiNamedEvent(name);
}

int wqArcadeGame::Now() const { return gameLocal.time; }

void wqArcadeGame::PlayGameSound(const char* key, int channel, bool broadcast) {
    StartSound(key, channel, 0, broadcast, nullptr);
}

void wqArcadeGame::StopChannel(int channel) { StopSound(channel, true); }

void wqArcadeGame::PostEvent(event_t event, int delayMs, int argument) {
    // The monster step alone carries its argument: index 2 with a delay of 500 ends in
    // maze.MonsterSpawn(2) half a second later. For the other steps the argument is dropped.
    if (event == EVENT_MONSTER_SPAWN) {
        PostEventMS(&EV_WqPmmonsterspawn, delayMs, argument);
    } else {
        PostEventMS(EVENT_DEFS[event], delayMs);
    }
}

// Cancelling goes by event kind with no index, so for EVENT_MONSTER_SPAWN it covers the pending
// spawns of all monsters.
void wqArcadeGame::CancelEvent(event_t event) { CancelEvents(EVENT_DEFS[event]); }

void wqArcadeGame::FireTargets() { ActivateTargets(gameLocal.GetLocalPlayer()); }

void wqArcadeGame::SignalGameOver() { HandleGuiNamedEvent("gameover"); }

bool wqArcadeGame::GodMode() const {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // Without a local player the answer is false.
    return player != nullptr && player->godmode;
}

const char* wqArcadeGame::MazeText(int number) const {
    // Sixteen bytes hold "maze", the longest 32-bit number with its sign (11 characters) and the
    // terminating zero.
    char key[16];
    std::snprintf(key, sizeof(key), "maze%d", number);
    return spawnArgs.GetString(key, "");
}

const char* wqArcadeGame::PlayerName() const { return cvarSystem->GetString("ui_name"); }

void wqArcadeGame::WriteGuiInt(const char* name, int value) {
    // With no GUI in slot 0 the value is dropped, here and in the other writers, so the maze can
    // run without a screen.
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->SetStateInt(name, value);
    }
}

void wqArcadeGame::WriteGuiBool(const char* name, bool value) {
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->SetStateBool(name, value);
    }
}

void wqArcadeGame::WriteGuiFloat(const char* name, float value) {
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->SetStateFloat(name, value);
    }
}

void wqArcadeGame::WriteGuiString(const char* name, const char* value) {
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->SetStateString(name, value);
    }
}

// Belongs after a batch of writes, so that the GUI takes them up together.
void wqArcadeGame::GuiStateChanged() {
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->StateChanged(gameLocal.time, true);
    }
}
