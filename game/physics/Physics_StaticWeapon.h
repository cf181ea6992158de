#ifndef GAME_PHYSICS_PHYSICS_STATICWEAPON_H
#define GAME_PHYSICS_PHYSICS_STATICWEAPON_H

// The physics of the first-person weapon and hand models: static physics
// bound to the player, whose local placement is rewritten each step from
// the player's eye height, view pitch, view kick and the weapon's muzzle
// kick before it follows the bind master.

#include "game/physics/Physics_Static.h"

class wqPlayer;
class wqWeapon;

class wqPhysics_StaticWeapon : public zkPhysics_Static {
    ZK_CLASS_PROTOTYPE(wqPhysics_StaticWeapon)

public:
    // Without a player nothing moves and the answer is false.
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    // Takes the owner as the weapon when it is one, and other as the player
    // when it is one; a pointer whose test fails is left as it was.
    virtual void SetOwners(zkEntity* other);

    wqWeapon* GetWeapon() const { return weapon; }
    wqPlayer* GetPlayer() const { return player; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    wqWeapon* weapon = nullptr;
    wqPlayer* player = nullptr;
};

#endif
