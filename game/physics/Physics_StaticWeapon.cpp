/*
 * Computes at each evaluation where a view model sits relative to its bind master, then lets the
 * static physics base carry that local placement on. SetOwners supplies the player and weapon that
 * the calculation reads; Save and Restore handle the same two pointers and must keep the same
 * order.
 */
#include "game/physics/Physics_StaticWeapon.h"

#include "baselib/math/Angles.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

ZK_CLASS_DECLARATION(zkPhysics_Static, wqPhysics_StaticWeapon)
ZK_END_CLASS

void wqPhysics_StaticWeapon::SetOwners(zkEntity* other) {
    if (self != nullptr && self->IsType(wqWeapon::Type)) {
        weapon = static_cast<wqWeapon*>(self);
    }
    if (other != nullptr && other->IsType(wqPlayer::Type)) {
        player = static_cast<wqPlayer*>(other);
    }
}

bool wqPhysics_StaticWeapon::Evaluate(int timeStepMSec, int endTimeMSec) {
    if (player == nullptr) {
        return false;
    }
    zkVec3 localOrigin(0.0f, 0.0f, player->GetEyeHeight());
    // Only pitch is taken from the view. On foot the damage kick is added per angle: a pitch of 10
    // with a kick of (2, 1, 0) gives (12, 1, 0).
    zkAngles angles(player->GetLocalViewAngles().pitch, 0.0f, 0.0f);
    zkMat3 localAxis;
    if (player->InVehicle()) {
        localAxis = angles.ToMat3();
    } else {
        zkVec3 kick;
        player->GetDamageKick(kick);
        angles = zkAngles(angles.pitch + kick.x, angles.yaw + kick.y, angles.roll + kick.z);
        localAxis = angles.ToMat3();
        zkVec3 offset;
        player->GetFocusOffset(offset);
        localOrigin += offset;
        if (weapon != nullptr) {
            // Comes after the eye height, damage kick and focus offset are in, because it takes
            // the finished origin and axis. Without a weapon the placement simply stays as
            // computed so far.
            weapon->ApplyMuzzleKick(localOrigin, localAxis);
        }
    }
    current.localOrigin = localOrigin;
    current.localAxis = localAxis;
    return zkPhysics_Static::Evaluate(timeStepMSec, endTimeMSec);
}

void wqPhysics_StaticWeapon::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(weapon);
    savefile->WriteObject(player);
}

void wqPhysics_StaticWeapon::Restore(zkRestoreGame* savefile) {
    wqWeapon* named = nullptr;
    savefile->ReadObject(named);
    // The weapon is only ever the owner itself: any other one may be removed while this one still
    // asks it for its muzzle kick every step.
    if (named != nullptr && named != self) {
        savefile->Error("wqPhysics_StaticWeapon::Restore: the physics of a weapon names another weapon");
    }
    weapon = named;
    savefile->ReadObject(player);
}
