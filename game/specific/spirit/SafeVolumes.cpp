/*
 * Provides volumes that can be switched on and off by events: one hands out a random target's
 * position as a place to resurrect, and the other, built on it, ends a spirit walk or kills a
 * player who touches it.
 */
#include "game/specific/spirit/SafeVolumes.h"

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(zkEntity, wqSafeResurrectionVolume)
    ZK_EVENT(EV_Enable, wqSafeResurrectionVolume::Event_Enable)
    ZK_EVENT(EV_Disable, wqSafeResurrectionVolume::Event_Disable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqSafeResurrectionVolume, wqSafeDeathVolume)
    ZK_EVENT(EV_Touch, wqSafeDeathVolume::Event_Touch)
ZK_END_CLASS

void wqSafeResurrectionVolume::Spawn() {
    // Posted and not called, so the switch happens after spawning and also settles the contents a
    // death volume sets in its own Spawn.
    PostEventMS(spawnArgs.GetInt("enabled", "1") != 0 ? &EV_Enable : &EV_Disable, 0);
}

void wqSafeResurrectionVolume::Event_Enable() {
    GetPhysics()->EnableClip();
    GetPhysics()->SetContents(GetVolumeContents());
}

void wqSafeResurrectionVolume::Event_Disable() {
    GetPhysics()->DisableClip();
    GetPhysics()->SetContents(0);
}

void wqSafeResurrectionVolume::PickRandomPoint(zkVec3& origin, zkMat3& axis) {
    zkEntity* target = PickRandomTarget();
    if (target == nullptr) {
        // The outputs stay untouched here, and the return keeps the null target from being used
        // below.
        gameLocal.Error("wqSafeResurrectionZone::PickRandomPoint:  No targets found within resurrection zone.\n");
        return;
    }
    origin = target->GetPhysics()->GetOrigin();
    axis = target->GetPhysics()->GetAxis();
}

void wqSafeDeathVolume::Spawn() { GetPhysics()->SetContents(GetVolumeContents()); }

bool wqSafeDeathVolume::IsValidVictim(const wqPlayer* player) const {
    return player != nullptr && !player->IsDeathWalking() && !player->InVehicle();
}

void wqSafeDeathVolume::Event_Touch(zkEntity* other, traceResult_t*) {
    if (other == nullptr || !other->IsType(wqPlayer::Type)) {
        return;
    }
    auto* player = static_cast<wqPlayer*>(other);
    if (!IsValidVictim(player)) {
        return;
    }
    // Death walkers were turned away above, so this catches spirit walkers: they are sent out of
    // the walk and not killed by this touch.
    if (player->IsSpiritOrDeathWalking()) {
        player->StopSpiritWalk();
        return;
    }
    player->Kill(false, false);
}
