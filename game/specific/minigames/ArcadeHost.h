#ifndef GAME_SPECIFIC_ARCADEHOST_H
#define GAME_SPECIFIC_ARCADEHOST_H
#include "game/entity/EntityChannels.h"

// What the maze game asks of the cabinet that runs it.

class wqArcadeHost {
public:
    // The game's own delayed steps.
    enum event_t : int {
        EVENT_GAME_START,
        EVENT_PLAYER_SPAWN,
        EVENT_MONSTER_SPAWN,
        EVENT_TOGGLE_FRUIT,
        EVENT_GAME_OVER,
        EVENT_NEXT_MAP,
    };

    static constexpr int POWERUP_CHANNEL = 7;

    virtual ~wqArcadeHost() = default;

    // Game time in milliseconds.
    virtual int Now() const = 0;
    virtual void PlayGameSound(const char* key, int channel, bool broadcast) = 0;
    virtual void StopChannel(int channel) = 0;
    // The argument is the monster index of EVENT_MONSTER_SPAWN.
    virtual void PostEvent(event_t event, int delayMs, int argument) = 0;
    virtual void CancelEvent(event_t event) = 0;
    // The level goal was reached: the cabinet's targets fire with the local player.
    virtual void FireTargets() = 0;
    // The GUI's "gameover" named event.
    virtual void SignalGameOver() = 0;
    virtual bool GodMode() const = 0;
    // The text of "maze<number>", "" when missing.
    virtual const char* MazeText(int number) const = 0;
    // The name a new high score is written under.
    virtual const char* PlayerName() const = 0;

    virtual void WriteGuiInt(const char* name, int value) = 0;
    virtual void WriteGuiBool(const char* name, bool value) = 0;
    virtual void WriteGuiFloat(const char* name, float value) = 0;
    virtual void WriteGuiString(const char* name, const char* value) = 0;
    // Ends an update of the GUI state (redrawn at the current time).
    virtual void GuiStateChanged() = 0;
};

#endif
