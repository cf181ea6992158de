#ifndef GAME_SPECIFIC_GAMELIGHTS_H
#define GAME_SPECIFIC_GAMELIGHTS_H

// The game's own lights. `wqLight` lends its sound emitter to every entity
// it targets, so their sound-driven shaders follow its sound, and can switch
// once to an alternate mode (shader parm 7 on model and light, the sound
// swapped for its shader's alternate). `wqAlarmLight` rings on activation,
// its state shown through shader parms 6 and 7; once ringing, only a player
// silences it.

#include "game/Light.h"

class wqLight : public zkLight {
    ZK_CLASS_PROTOTYPE(wqLight)

public:
    void Event_PostSpawn();
    void Event_StartAltMode();
};

class wqAlarmLight : public zkLight {
    ZK_CLASS_PROTOTYPE(wqAlarmLight)

public:
    static constexpr int ALARM_SOUND_CHANNEL = 4;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_Activate(zkEntity* activator);

    bool IsRinging() const { return alarmOn; }

private:
    // Shader parms 6 and 7 of the model and of the light.
    void ShowState(float parm6, float parm7);

    bool alarmOn = false;
};

#endif
