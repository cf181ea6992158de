#ifndef GAME_SHAKING_H
#define GAME_SHAKING_H

// Entities that make the world tremble: one that rocks its own model about
// its spawn orientation, and a tremor that plays a rumbling sound, pushes
// everything around it in proportion to the loudness of the world's shake
// sounds and retriggers itself at random or on demand.

#include "game/entity/Entity.h"
#include "game/physics/Physics_Parametric.h"

class zkShaking : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkShaking)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsShaking() const { return active; }
    const zkPhysics_Parametric& GetParametricPhysics() const { return physicsObj; }

private:
    void BeginShaking();
    void Event_Activate(zkEntity* activator);

    zkPhysics_Parametric physicsObj;
    bool active = false;
};

class zkEarthQuake : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkEarthQuake)

public:
    // How far the tremor pushes, and how hard at full shake loudness.
    static constexpr float PUSH_RADIUS = 256.0f;
    static constexpr float PUSH_AT_FULL_SHAKE = 1500.0f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    int GetNextTriggerTime() const { return nextTriggerTime; }
    int GetShakeStopTime() const { return shakeStopTime; }
    bool IsDisabled() const { return disabled; }

private:
    void Event_Activate(zkEntity* activator);
    // Where the shake sounds are heard: the local player's eye, else (a
    // dedicated server has no local player) the tremor's own origin.
    zkVec3 ListenerPosition() const;
    float DrawDelay() const;

    int nextTriggerTime = 0;
    int shakeStopTime = 0;
    float wait = 0.0f;
    float random = 0.0f;
    bool triggered = false;
    bool playerOriented = false;
    bool disabled = false;
    float shakeTime = 0.0f;
};

#endif
