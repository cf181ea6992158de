/*
 * Turns a touch into a launch: Event_Touch asks GetLaunchVelocity for the stored velocity or, when
 * the first target resolves to an entity, for a direction at jumpPitch scaled by LaunchSpeed, and
 * overwrites the toucher's linear velocity with it. For players it first switches the slope check
 * on and posts a delayed event carrying the entity number, which Event_ResetSlopeCheck looks up
 * afresh. Enabling and disabling work only through the clip contents.
 */
#include "game/specific/zones/JumpZone.h"

#include <cmath>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(wqTrigger, wqJumpZone)
    ZK_EVENT(EV_Touch, wqJumpZone::Event_Touch)
    ZK_EVENT(EV_Enable, wqJumpZone::Event_Enable)
    ZK_EVENT(EV_Disable, wqJumpZone::Event_Disable)
    ZK_EVENT(EV_WqResetslopecheck, wqJumpZone::Event_ResetSlopeCheck)
ZK_END_CLASS

namespace {

// Half the standard gravity of 1066 units per second squared.
constexpr float HALF_GRAVITY = 533.0f;
// A pitch this close to straight up or down has no horizontal reach.
constexpr float MIN_PITCH_COSINE = 1e-6f;

// Null unless the entity is a player whose current physics object is of the player kind; both
// checks must come before the cast.
wqPhysics_Player* GamePlayerPhysics(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(wqPlayer::Type) || ent->GetPhysics() == nullptr ||
        !ent->GetPhysics()->IsType(wqPhysics_Player::Type)) {
        return nullptr;
    }
    return static_cast<wqPhysics_Player*>(ent->GetPhysics());
}

}  // namespace

void wqJumpZone::Spawn() {
    velocity = vec3Zero;
    spawnArgs.GetVector("velocity", "0 0 0", velocity);
    jumpPitch = spawnArgs.GetFloat("jumpPitch", "0");
    GetPhysics()->SetContents(CONTENTS_TRIGGER, -1);
}

void wqJumpZone::Event_Enable() { GetPhysics()->SetContents(CONTENTS_TRIGGER, -1); }

// With no contents the volume is no longer found by queries for CONTENTS_TRIGGER; Event_Enable
// puts the bit back.
void wqJumpZone::Event_Disable() { GetPhysics()->SetContents(0, -1); }

// The height term h is the target's height above the line of the launch
// pitch; a target on or above that line (h >= 0), or a pitch straight up or
// down, cannot be reached and launches at no speed rather than at a number
// that is not one.
float wqJumpZone::LaunchSpeed(const zkVec3& offset, float pitchDegrees) {
    const float distance = offset.Length();
    const float pitch = pitchDegrees * zkMath::DEG2RAD;
    const float cosine = std::cos(pitch);
    if (std::fabs(cosine) < MIN_PITCH_COSINE) {
        return 0.0f;
    }
    // For an offset of (300, 0, 0) at 45 degrees, v is about 424.3 and h is -300, so the speed is
    // sqrt(533 * 180000 / 300), about 565.5.
    const float v = distance / cosine;
    const float h = offset.z - std::tan(pitch) * distance;
    // The negated test also catches an h that is not a number, which a plain h >= 0 would let
    // through.
    if (!(h < 0.0f)) {
        return 0.0f;
    }
    const float speed = std::sqrt(-HALF_GRAVITY * v * v / h);
    return std::isfinite(speed) ? speed : 0.0f;
}

zkVec3 wqJumpZone::GetLaunchVelocity() const {
    const zkEntity* target = targets.Num() > 0 ? gameLocal.EntityForHandle(targets[0]) : nullptr;
    if (target == nullptr) {
        return velocity;
    }
    const zkVec3 offset = target->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
    // Only the yaw comes from the target. The pitch is negated here but not for LaunchSpeed, where
    // a positive pitch means a rising line.
    const zkVec3 direction = zkAngles(-jumpPitch, offset.ToYaw(), 0.0f).ToForward();
    return direction * LaunchSpeed(offset, jumpPitch);
}

void wqJumpZone::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    if (other == nullptr) {
        return;
    }
    if (wqPhysics_Player* physics = GamePlayerPhysics(other)) {
        physics->SetSlopeCheck(true);
        PostEventMS(&EV_WqResetslopecheck, RESET_SLOPE_CHECK_MS, other->entityNumber);
    }
    other->GetPhysics()->SetLinearVelocity(GetLaunchVelocity(), 0);
}

void wqJumpZone::Event_ResetSlopeCheck(int entityNumber) {
    if (entityNumber < 0 || entityNumber >= ENTITY_SLOT_COUNT) {
        return;
    }
    // The slot may have been emptied or reused during the delay, so the player and physics checks
    // are made again.
    zkEntity* player = gameLocal.entities[entityNumber];
    wqPhysics_Player* physics = GamePlayerPhysics(player);
    if (physics == nullptr) {
        return;
    }
    zkEntity* touching[MAX_RESET_TOUCHES];
    const int count =
        gameLocal.clip.EntitiesTouchingBounds(physics->GetAbsBounds(-1), CONTENTS_TRIGGER, touching, MAX_RESET_TOUCHES);
    for (int i = 0; i < count; i++) {
        // Derived zones such as the sinkhole count too; if none is among the touched triggers, the
        // slope check stays on.
        if (touching[i] != nullptr && touching[i]->IsType(wqGravityZoneInward::Type)) {
            physics->SetSlopeCheck(false);
            return;
        }
    }
}

void wqJumpZone::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(velocity);
    savefile->WriteFloat(jumpPitch);
}

void wqJumpZone::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(velocity);
    savefile->ReadFloat(jumpPitch);
}
