#ifndef GAME_SPECIFIC_ZONES_TRIGGERZONES_H
#define GAME_SPECIFIC_ZONES_TRIGGERZONES_H

// Three zones that act on what is inside them without touching its gravity:
// the trigger zone fires its targets on every entry and exit and calls a
// script function for each entity inside every frame; the velocity zone
// carries everything inside along its velocity, like a current, and stops
// it dead at the edge; the removal volume clears debris (moveables, items,
// ragdolls, dead monsters) the moment it enters.

#include "game/specific/entity/FuncParmAccessor.h"
#include "game/specific/zones/VectorInterpolate.h"
#include "game/specific/zones/Zone.h"

class wqTriggerZone : public wqZone {
    ZK_CLASS_PROTOTYPE(wqTriggerZone)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EntityEntered(zkEntity* entity) override { ActivateTargets(entity); }
    void EntityLeft(zkEntity* entity) override { ActivateTargets(entity); }
    void EntityInside(zkEntity* entity) override;

    const wqFuncParmAccessor& GetInCall() const { return inCall; }

private:
    wqFuncParmAccessor inCall;
};

class wqVelocityZone : public wqZone {
    ZK_CLASS_PROTOTYPE(wqVelocityZone)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void EntityLeft(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;

    // Blends the zone's velocity from its current value to the new one over interpTime.
    void Event_SetVelocity(const zkVec3& velocity);
    // The zone's velocity now, in units per second.
    zkVec3 GetVelocity() const;
    int GetInterpTime() const { return interpTime; }

private:
    void Event_SetVelocityArg(const zkVec3* velocity) { Event_SetVelocity(*velocity); }

    mutable zkInterpolate<zkVec3> velocityInterp;
    bool killMonsters = false;
    bool reorient = false;
    bool showVector = false;
    int interpTime = 0;
};

class wqRemovalVolume : public wqZone {
    ZK_CLASS_PROTOTYPE(wqRemovalVolume)

public:
    void EntityEntered(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;
};

#endif
