#ifndef GAME_SPECIFIC_CONSOLES_H
#define GAME_SPECIFIC_CONSOLES_H

// Four small consoles a level designer places with a GUI: an alarm that,
// while switched on, keeps one monster alive at a spawn point; a countdown
// that shows a falling number and fires its targets at the end; a keypad
// that collects what the player types; and a note that shows a text.
//
// The alarm's spawnPending flag is cleared whenever a scheduled spawn does
// not happen (switched off, place occupied, definition missing), not only
// by a successful spawn: otherwise an alarm switched off and on again, or
// one whose spawn point was once blocked, would never schedule again.

#include "game/specific/consoles/Console.h"

class wqConsoleAlarm : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqConsoleAlarm)

public:
    // Most clip models the clearance test looks at.
    static constexpr int MAX_CLEARANCE_MODELS = 4096;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void GuiActivated(zkEntity* activator) override;

    bool IsOn() const { return alarmOn; }
    bool IsSpawnPending() const { return spawnPending; }
    int MonstersSpawned() const { return monstersSpawned; }
    zkEntity* GetMonster() const;

private:
    void SwitchOff();
    bool MayScheduleSpawn() const;
    void ScheduleSpawn();
    // Whether an actor that takes damage stands in the box.
    bool SpawnPlaceOccupied(const zkBounds& box) const;
    zkDict CollectMonsterArgs() const;
    void Event_SpawnMonster();

    int monster = 0;            // entity handle of the monster spawned last, 0 = none
    int maxMonsters = 0;        // 0 = no limit
    int monstersSpawned = 0;
    bool spawnPending = false;
    bool alarmOn = false;
};

class wqConsoleCountdown : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqConsoleCountdown)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;

    bool IsCounting() const { return counting; }
    // The number shown now.
    float CurrentValue();

private:
    void Start();
    void Stop();
    void RestAt(float number);
    void WriteCount(float number);
    void WriteState(float number);

    void Event_Activate(zkEntity* activator);
    void Event_StartCountdown();
    void Event_StopCountdown();
    void Event_SetCountdown(int number);

    bool counting = false;
    float countStart = 0.0f;
    float countEnd = 0.0f;
    zkInterpolate<float> value;
};

class wqConsoleKeypad : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqConsoleKeypad)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;

    const zkStr& GetText() const { return keypad; }

private:
    // Applies one keypad word to the text; false when the word is not a keypad command.
    bool ApplyCommand(const zkStr& word);
    void PublishText();

    zkStr keypad;
    int maxLength = 0;
};

class wqNote : public wqConsole {
    ZK_CLASS_PROTOTYPE(wqNote)

public:
    void Spawn();
};

#endif
