#ifndef GAME_SPECIFIC_ARCADEGAME_H
#define GAME_SPECIFIC_ARCADEGAME_H

// An arcade cabinet in the world: a console whose GUI shows the maze game
// (`wqArcadeMaze`). All game logic runs in the entity; the GUI only draws
// from the state it publishes. A player locked to the cabinet steers with
// the movement keys and inserts a coin with the attack button.

#include "game/specific/minigames/ArcadeMaze.h"
#include "game/specific/consoles/Console.h"

class wqArcadeGame : public wqConsole, private wqArcadeHost {
    ZK_CLASS_PROTOTYPE(wqArcadeGame)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    // Refuses a saved game whose values are out of their ranges.
    void Restore(zkRestoreGame* savefile);

    void FocusReleased(zkEntity* player) override;
    void GuiActivated(zkEntity* activator) override;
    void Think() override;
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    void HandleLockedInput(const userCommand_t& cmd) override;

    const wqArcadeMaze& Maze() const { return maze; }

private:
    void Event_GameStart();
    void Event_PlayerSpawn();
    void Event_MonsterSpawn(int index);
    void Event_ToggleFruit();
    void Event_GameOver();
    void Event_NextMap();
    void Event_GuiEvent(const char* name);

    // Activates the entity of that name, when there is one, with the cabinet as activator.
    void ActivateNamed(const char* name);

    int Now() const override;
    void PlayGameSound(const char* key, int channel, bool broadcast) override;
    void StopChannel(int channel) override;
    void PostEvent(event_t event, int delayMs, int argument) override;
    void CancelEvent(event_t event) override;
    void FireTargets() override;
    void SignalGameOver() override;
    bool GodMode() const override;
    const char* MazeText(int number) const override;
    const char* PlayerName() const override;
    void WriteGuiInt(const char* name, int value) override;
    void WriteGuiBool(const char* name, bool value) override;
    void WriteGuiFloat(const char* name, float value) override;
    void WriteGuiString(const char* name, const char* value) override;
    void GuiStateChanged() override;

    wqArcadeMaze maze{*this};
};

#endif
