#ifndef GAME_SPECIFIC_GAMELIGHTS_H
#define GAME_SPECIFIC_GAMELIGHTS_H

// The game's own lights. `wqLight` lends its sound emitter to every entity
// it targets, so their sound-driven shaders follow its sound, and can switch
// once to an alternate mode (shader parm 7 on model and light, the sound
// swapped for its shader's alternate). `wqAlarmLight` rings on activation,
// its state shown through shader parms 6 and 7; once ringing, only a player
// silences it. `wqLightFixture` is a lamp figure that owns the light hung
// on it: the light follows the fixture's hide and show, only a hit at the
// light's joint hurts the fixture, and its death breaks the light.

#include "game/world/Light.h"
#include "game/specific/props/AFEntities.h"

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

class wqLightFixture : public wqAFEntity {
    ZK_CLASS_PROTOTYPE(wqLightFixture)

public:
    ~wqLightFixture() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void PresentRenderEntity() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    zkLight* GetLight() const;
    int GetLightJoint() const { return lightJoint; }

private:
    // The light when it is alive and still hangs (directly or further up) on the fixture.
    zkLight* BoundLight() const;

    void Event_PostSpawn();
    void Event_Hide();
    void Event_Show();

    int lightJoint = -1;  // animator joint of the light; -1 = none
    int light = 0;        // entity handle of the light, 0 = none
};

#endif
