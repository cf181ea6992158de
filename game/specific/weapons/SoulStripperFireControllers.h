#ifndef GAME_SPECIFIC_WEAPONS_SOULSTRIPPERFIRECONTROLLERS_H
#define GAME_SPECIFIC_WEAPONS_SOULSTRIPPERFIRECONTROLLERS_H

// The fire controllers an absorbed energy can give the soul stripper, made
// by class name from the energy's fire-info: a continuous beam with an
// impact effect that also launches projectiles at a fixed rate; the sunbeam,
// which also pushes and slows its wielder; plasma, whose projectile and rate
// follow how the wielder moves; and the alternate fire that spawns a minion
// instead of a projectile.

#include "game/specific/weapons/WeaponFireController.h"

class wqBeamSystem;

class wqBeamBasedFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqBeamBasedFireController)

public:
    // What a shot meets of render models, and the game's portals.
    static constexpr int BEAM_TRACE_MASK = CONTENTS_MASK_SHOT_MODELS | CONTENTS_GAME_PORTAL;
    static constexpr float IMPACT_PULL_BACK = 20.0f;
    static constexpr float TARGET_PULL_BACK = 40.0f;
    static constexpr float OFFSET_SCALE_LENGTH = 150.0f;

    ~wqBeamBasedFireController() override;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                          zkEntity* owner) override;
    void Init(const zkDict* newFireInfo, wqWeapon* newWeapon, wqPlayer* newOwner) override;

    void KillBeam();
    // The beam follows the weapon between shots; its target stays where the last shot put it.
    void FollowBeam();
    // As FollowBeam, keeping the beam's length along the new aim.
    void FollowSunbeam();

    wqBeamSystem* GetBeam() const;
    zkEntity* GetImpactFx() const;
    int GetNextProjectileTime() const { return nextProjectileTime; }

protected:
    // The launch point and axis a following beam takes; false without a beam.
    bool FollowPoint(zkVec3& origin, zkMat3& axis, zkVec3& unreplacedOrigin);

    int beam = 0;  // entity handles, 0 for none
    int nextProjectileTime = 0;
    int impactFx = 0;
};

class wqSunbeamFireController : public wqBeamBasedFireController {
    ZK_CLASS_PROTOTYPE(wqSunbeamFireController)

public:
    void SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                          zkEntity* owner) override;
};

class wqPlasmaFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqPlasmaFireController)

public:
    bool Fire(const zkVec3& pushVelocity) override;

    // The projectile, rate and spreads the wielder's movement picks; the chosen projectile's name is returned.
    const char* ChooseByMovement();
};

class wqSoulStripperAltFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqSoulStripperAltFireController)

public:
    void SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                          zkEntity* owner) override;
};

#endif
