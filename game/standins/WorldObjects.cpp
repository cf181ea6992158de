#include "game/standins/WorldObjects.h"

#include <algorithm>

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/standins/PushedEntities.h"

ZK_CLASS_DECLARATION(zkEntity, wqDebrisSpawner)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqVehicle, wqRailShuttle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqWeapon)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponSoulStripper)
ZK_END_CLASS

void wqWeapon::ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const {
    const int remaining = kickEndTime - gameLocal.time;
    if (remaining < 1 || muzzleKickMaxTime < 1) {
        return;
    }
    const float share = static_cast<float>(std::min(muzzleKickMaxTime, remaining)) / muzzleKickMaxTime;
    origin -= (axis[0] * muzzleKickOffset.x + axis[1] * muzzleKickOffset.y + axis[2] * muzzleKickOffset.z) * share;
    const zkAngles kick(muzzleKickAngles.pitch * share, muzzleKickAngles.yaw * share, muzzleKickAngles.roll * share);
    axis = kick.ToMat3() * axis;
}

zkEntity* wqWeapon::SpawnDropItem(const zkVec3& velocity, int delayMs, int lifeMs) {
    dropVelocity = velocity;
    dropDelay = delayMs;
    dropLife = lifeMs;
    zkEntity* item = nullptr;
    if (dropItemArgs.GetNumPairs() > 0) {
        gameLocal.SpawnEntityDef(dropItemArgs, &item);
    }
    return item;
}

