#ifndef GAME_SPECIFIC_SPIRIT_SAFEVOLUMES_H
#define GAME_SPECIFIC_SPIRIT_SAFEVOLUMES_H

// Two level-design volumes marked by the death-volume contents bit: a safe
// resurrection volume sends a player coming back from the death world to one
// of its targets instead of the place of death; a safe death volume kills a
// player who walks in, or only ends the walk of a player in spirit form.

#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

class wqPlayer;

class wqSafeResurrectionVolume : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSafeResurrectionVolume)

public:
    void Spawn();

    virtual int GetVolumeContents() const { return CONTENTS_DEATHVOLUME; }
    // A random target's origin and axis; a volume without targets is a game error.
    void PickRandomPoint(zkVec3& origin, zkMat3& axis);

private:
    void Event_Enable();
    void Event_Disable();
};

class wqSafeDeathVolume : public wqSafeResurrectionVolume {
    ZK_CLASS_PROTOTYPE(wqSafeDeathVolume)

public:
    void Spawn();

    int GetVolumeContents() const override { return CONTENTS_DEATHVOLUME | CONTENTS_TRIGGER; }
    // Death-walking players and pilots pass unharmed.
    bool IsValidVictim(const wqPlayer* player) const;

private:
    void Event_Touch(zkEntity* other, traceResult_t* trace);
};

#endif
