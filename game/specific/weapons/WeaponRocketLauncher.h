#ifndef GAME_SPECIFIC_WEAPONS_WEAPONROCKETLAUNCHER_H
#define GAME_SPECIFIC_WEAPONS_WEAPONROCKETLAUNCHER_H

// The rocket launcher only chooses its fire controllers: the primary one
// throws a casing from every eject joint at once, each along its own
// joint's orientation; the alternate one spreads its rockets evenly over a
// disc around the aim, widened or narrowed horizontally by "yawSpread".

#include "game/specific/weapons/Weapon.h"

class wqWeaponRocketLauncher : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponRocketLauncher)

public:
    wqWeaponFireController* CreateFireController() override;
    wqWeaponFireController* CreateAltFireController() override;
};

class wqRocketLauncherFireController : public wqWeaponFireController {
    ZK_CLASS_PROTOTYPE(wqRocketLauncherFireController)

public:
    void EjectBrass() override;
    bool GetEjectTransform(const weaponJointHandle_t& joint, zkVec3& origin, zkMat3& axis) override;
};

class wqRocketLauncherAltFireController : public wqRocketLauncherFireController {
    ZK_CLASS_PROTOTYPE(wqRocketLauncherAltFireController)

public:
    void ApplySpread(zkMat3& out, const zkMat3& axis) override;
};

#endif
