// The rocket launcher's controllers: casings from every eject joint, and
// the even disc spread of the alternate fire.

#include "game/specific/weapons/WeaponRocketLauncher.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponRocketLauncher)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqRocketLauncherFireController)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqRocketLauncherFireController, wqRocketLauncherAltFireController)
ZK_END_CLASS

wqWeaponFireController* wqWeaponRocketLauncher::CreateFireController() {
    return new wqRocketLauncherFireController();
}

wqWeaponFireController* wqWeaponRocketLauncher::CreateAltFireController() {
    return new wqRocketLauncherAltFireController();
}

// The inherited ejection takes the next joint in turn, so one pass over the list empties every joint once.
void wqRocketLauncherFireController::EjectBrass() {
    for (int i = 0; i < ejectJoints.Num(); i++) {
        wqWeaponFireController::EjectBrass();
    }
}

bool wqRocketLauncherFireController::GetEjectTransform(const weaponJointHandle_t& joint, zkVec3& origin,
                                                       zkMat3& axis) {
    wqWeapon* owningWeapon = GetWeapon();
    if (owningWeapon == nullptr) {
        return false;
    }
    return owningWeapon->GetJointTransform(joint, origin, axis, false);
}

// The square root spreads the directions evenly over the disc rather than bunching them at its centre.
void wqRocketLauncherAltFireController::ApplySpread(zkMat3& out, const zkMat3& axis) {
    const float radial = std::sqrt(gameLocal.RandomFraction()) * spread;
    const float yaw = yawSpread * zkMath::DEG2RAD;
    const float theta = gameLocal.RandomFraction() * zkMath::TWO_PI;
    const float a = std::sin(theta) * std::sin(radial);
    const float b = std::cos(theta) * std::sin(radial + yaw);
    zkVec3 direction = axis[0] + axis[2] * a - axis[1] * b;
    if (direction.LengthSqr() != 0.0f) {
        direction.Normalize();
    }
    out = direction.ToMat3();
}
