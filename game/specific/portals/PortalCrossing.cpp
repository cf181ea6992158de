// How entities pass through a portal: which are watched, the test that they
// went through the portal's plane from the front, and the move into the
// partner's frame (mirrored sideways, turned so they leave the partner's
// front), with a fallback spot when the mapped place is blocked.

#include <cmath>

#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/actors/Actor.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/entity/MatterTypes.h"
#include "game/movers/Mover.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/projectiles/Projectile.h"

namespace {

// Non-projectile entities reported to the portal go on a watch list with their last view origin,
// and WatchTouchingEntities passes the old and new points to CheckCrossing. Projectiles skip the
// list: they start a transit on contact and come back through TransferProjectile. CheckCrossing
// returns true only to keep an entity watched; a completed crossing returns false as well.
// TransferEntity maps the crossing point and axis, PlaceTransferredEntity changes the entity, and
// a partner that is a portal is then told of the arrival.
constexpr float CROSSING_OVERSHOOT = 1.01f;
constexpr float FALLBACK_FORWARD = 2.0f;
constexpr float WALLWALK_SNAP_RANGE = 64.0f;

// Inclusive on all three axes, so boxes that merely share a face count as touching: a max.x of 10
// meets a min.x of 10.
bool BoundsTouch(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}

bool IsLivingPlayer(const zkEntity* ent) { return ent->IsType(wqPlayer::Type) && ent->health >= 1; }

}  // namespace

// The offset is minus the normal's dot product with the origin, so the portal's own origin has
// distance 0. Positive distances are in front, and the crossing tests rely on that sign.
zkPlane wqPortal::CrossingPlane() const {
    const zkVec3 normal = GetPhysics()->GetAxis()[0];
    return zkPlane(normal, -(normal * GetPhysics()->GetOrigin()));
}

void wqPortal::SetNearPortal(zkEntity* ent, bool near) const {
    if (ent != nullptr && ent->IsType(wqPlayer::Type)) {
        static_cast<wqPlayer*>(ent)->nearPortal = near;
    }
}

// ---------------------------------------------------------------------------
// Entry and watching

void wqPortal::CollideWithPortalEntity(const zkEntity* constEnt) {
    if (constEnt == nullptr) {
        return;
    }
    auto* ent = const_cast<zkEntity*>(constEnt);
    if (!ent->IsType(wqProjectile::Type)) {
        AddTouchingEntity(ent);
        return;
    }
    auto* projectile = static_cast<wqProjectile*>(ent);
    const zkPlane plane = CrossingPlane();
    const zkVec3& origin = projectile->GetPhysics()->GetOrigin();
    const zkVec3 velocity = projectile->GetPhysics()->GetLinearVelocity();
    const float a = plane.Distance(origin);
    if (a <= 0.0f) {
        return;
    }
    // Where the flight meets the plane within the next second.
    const float b = plane.Distance(origin + velocity);
    // Only a flight from the front to the plane or beyond goes on. With a = 100 and b = -300, t is
    // 100 / 400 = 0.25 of the second; b = 0 still counts, with t = 1.
    if (a == b || (a > 0.0f) == (b > 0.0f)) {
        return;
    }
    const float t = a / (a - b);
    if (t < 0.0f || t > 1.0f) {
        return;
    }
    projectile->BeginPortalTransit(this, projectile->GetViewOrigin(), velocity);
}

void wqPortal::TransferProjectile(wqProjectile* projectile, const zkVec3& start, const zkVec3& end) {
    if (projectile != nullptr) {
        CheckCrossing(CrossingPlane(), projectile, start, end);
    }
}

void wqPortal::AddTouchingEntity(zkEntity* ent) {
    if (ent == nullptr) {
        return;
    }
    const int handle = gameLocal.HandleOf(ent);
    for (int i = 0; i < touchingEntities.Num(); i++) {
        // A repeated contact must leave lastOrigin alone. Overwriting it with the present position
        // could hide the step that passes through the plane.
        if (touchingEntities[i].handle == handle) {
            return;
        }
    }
    touchingEntities.Append({handle, ent->GetViewOrigin()});
    SetNearPortal(ent, true);
}

void wqPortal::WatchTouchingEntities() {
    const zkPlane plane = CrossingPlane();
    for (int i = 0; i < touchingEntities.Num();) {
        zkEntity* ent = gameLocal.EntityForHandle(touchingEntities[i].handle);
        if (ent == nullptr) {
            touchingEntities.RemoveIndex(i);
            continue;
        }
        const zkVec3 start = touchingEntities[i].lastOrigin;
        const zkVec3 end = ent->GetViewOrigin();
        // Stored before CheckCrossing, which may change the list and leave index i pointing at
        // another record. The handle is copied out for the same reason.
        touchingEntities[i].lastOrigin = end;
        const int handle = touchingEntities[i].handle;
        if (CheckCrossing(plane, ent, start, end)) {
            i++;
            continue;
        }
        // The crossing may have changed the list (a partner hands the entity back); find the record again.
        for (int j = 0; j < touchingEntities.Num(); j++) {
            if (touchingEntities[j].handle == handle) {
                touchingEntities.RemoveIndex(j);
                // Removing an earlier record shifts the current position down by one, so i
                // follows. When j equals i, the next record is already at i and the index stays
                // put.
                if (j < i) {
                    i--;
                }
                break;
            }
        }
        SetNearPortal(ent, false);
    }
}

// ---------------------------------------------------------------------------
// The crossing test

bool wqPortal::CheckCrossing(const zkPlane& plane, zkEntity* ent, const zkVec3& start, const zkVec3& end) {
    // Bound entities, movers and vehicles are refused, and the false result also takes them off
    // the watch list.
    if (ent == this || ent->GetBindMaster() != nullptr || ent->IsType(zkMover::Type) ||
        ent->IsType(wqVehicle::Type)) {
        return false;
    }
    if (ent->IsType(wqPlayer::Type)) {
        // The plane extends without limit, so a player must also overlap the portal's box, even on
        // the step that crosses. Passing beside the doorway therefore does not teleport. Health
        // below 1 rules a player out too.
        if (!IsLivingPlayer(ent) ||
            !BoundsTouch(GetPhysics()->GetAbsBounds(), ent->GetPhysics()->GetAbsBounds())) {
            return false;
        }
    }
    const float s = plane.Distance(start);
    if (s <= 0.0f) {
        return false;
    }
    const float e = plane.Distance(end);
    if (e > 0.0f) {
        return BoundsTouch(GetPhysics()->GetAbsBounds(), ent->GetPhysics()->GetAbsBounds());
    }
    const zkVec3 move = end - start;
    // The divisor equals e - s, which is below zero here because s > 0 and e <= 0, so t lies above
    // 0 and up to 1. With s = 4 and e = -4, t is 0.5; the overshoot makes it 0.505, putting the
    // point 0.04 behind the plane.
    const float t = -s / (plane.Normal() * move);
    const zkVec3 crossing = start + move * t * CROSSING_OVERSHOOT;
    TransferEntity(ent, crossing);
    // The partner starts its own watch from the entity's new position. A portal that targets
    // itself is left out, so it does not put the entity back on its own list.
    if (cameraTarget != nullptr && cameraTarget->IsType(wqPortal::Type) && cameraTarget != this) {
        cameraTarget->CollideWithPortalEntity(ent);
    }
    return false;
}

// ---------------------------------------------------------------------------
// The move

zkVec3 wqPortal::TransformThroughPortal(const zkVec3& v, const zkMat3& portalT, const zkMat3& partnerAxis,
                                        bool turn) {
    // portalT's columns are the portal's axis rows.
    zkVec3 local(portalT[0][0] * v.x + portalT[1][0] * v.y + portalT[2][0] * v.z,
                 -(portalT[0][1] * v.x + portalT[1][1] * v.y + portalT[2][1] * v.z),
                 portalT[0][2] * v.x + portalT[1][2] * v.y + portalT[2][2] * v.z);
    // Sideways is already negated, so flipping x as well makes a half turn about the up axis
    // instead of a mirror image. A velocity of 300 into this portal has local x = -300 and leaves
    // at +300 along the partner's normal.
    if (turn) {
        local.x = -local.x;
    }
    return partnerAxis[0] * local.x + partnerAxis[1] * local.y + partnerAxis[2] * local.z;
}

// A buddy that is no portal (a camera) only lends its view; a camera target given
// directly, as a creator may, is where entities go.
bool wqPortal::CarriesToPartner() const {
    if (cameraTarget == nullptr) {
        return false;
    }
    return cameraTarget->IsType(wqPortal::Type) ||
           zkStr::CompareNoCase(BuddyName().c_str(), cameraTarget->GetName()) != 0;
}

bool wqPortal::TransferEntity(zkEntity* ent, const zkVec3& crossing) {
    zkEntity* partner = cameraTarget;
    if (ent == nullptr || !CarriesToPartner()) {
        return false;
    }
    const zkMat3& p = GetPhysics()->GetAxis();
    const zkMat3& d = partner->GetPhysics()->GetAxis();
    const zkVec3 rel = crossing - GetPhysics()->GetOrigin();
    const float x = p[0] * rel;
    const float y = p[1] * rel;
    const float z = p[2] * rel;
    const zkVec3 pos = partner->GetPhysics()->GetOrigin() + d[0] * x - d[1] * y + d[2] * z;
    const zkMat3& old = ent->GetPhysics()->GetAxis();
    zkMat3 axis;
    for (int row = 0; row < 3; row++) {
        // Each row gets the same signs as TransformThroughPortal with turn set. Two negated
        // components keep the result a proper rotation; negating just one would mirror the entity.
        axis[row] = d[0] * -(p[0] * old[row]) - d[1] * (p[1] * old[row]) + d[2] * (p[2] * old[row]);
    }
    if (!PlaceTransferredEntity(ent, pos, axis, p.Transpose(), d)) {
        return false;
    }
    if (alertMonsters && !gameLocal.isMultiplayer && ent->IsType(zkPlayer::Type)) {
        gameLocal.NotifyEntitiesNear(this, GetPhysics()->GetOrigin(), ALERT_RADIUS, &EV_WqEnemyPortal);
    }
    ent->ReleaseTrackingReferences(this);
    return true;
}

bool wqPortal::PlaceTransferredEntity(zkEntity* ent, zkVec3 pos, const zkMat3& axis, const zkMat3& portalT,
                                      const zkMat3& partnerAxis) {
    zkPhysics* physics = ent->GetPhysics();
    const zkClipModel* clipModel = physics->GetClipModel(0);
    // Checked before anything is altered, so a false return leaves the entity as it was.
    if (clipModel == nullptr) {
        return false;
    }
    physics->SetLinearVelocity(TransformThroughPortal(physics->GetLinearVelocity(0), portalT, partnerAxis, true), 0);

    const int mask = physics->GetClipMask();
    traceResult_t trace;
    // Start and end are the same point, which makes this a test of whether the mapped spot is
    // blocked.
    if (gameLocal.clip.TranslationStatic(trace, pos, pos, nullptr, clipModel, axis, mask, ent) &&
        cameraTarget != nullptr) {
        const zkBounds& bounds = physics->GetBounds();
        // Half the box's height imbalance: for z from 0 to 74, w is 37, and q1 centres the box on
        // the partner's origin along its up axis. q2 shifts the other way. A box already symmetric
        // gives w = 0 and two equal spots.
        const float w = (bounds.max.z - std::fabs(bounds.min.z)) * 0.5f;
        const zkVec3 base = cameraTarget->GetPhysics()->GetOrigin() + partnerAxis[0] * FALLBACK_FORWARD;
        const zkVec3 q1 = base - partnerAxis[2] * w;
        const zkVec3 q2 = base + partnerAxis[2] * w;
        bool free = true;
        if (!gameLocal.clip.TranslationStatic(trace, q1, q1, nullptr, clipModel, axis, mask, ent)) {
            pos = q1;
        } else if (!gameLocal.clip.TranslationStatic(trace, q2, q2, nullptr, clipModel, axis, mask, ent)) {
            pos = q2;
        } else {
            // With both spots blocked the entity is still moved, to q1, but the wall-walk snap is
            // skipped.
            pos = q1;
            free = false;
        }
        if (free && ent->IsType(wqPlayer::Type) && static_cast<wqPlayer*>(ent)->IsWallWalking()) {
            const zkVec3 down = pos - axis[2] * WALLWALK_SNAP_RANGE;
            if (gameLocal.clip.Translation(trace, pos, down, clipModel, axis, mask, ent) &&
                gameLocal.GetMatterTypeForTrace(trace, "portal") == MATTER_WALLWALK) {
                pos = trace.endpos;
            }
        }
    }

    if (ent->IsType(wqPlayer::Type)) {
        auto* player = static_cast<wqPlayer*>(ent);
        // Taken before the teleport, while the physics axis still holds the facing from the entry
        // side.
        const zkVec3 viewDir = TransformThroughPortal(player->GetPhysics()->GetAxis()[0], portalT, partnerAxis, true);
        player->TeleportWithAxis(pos, axis, viewDir, player->viewAngles);
    } else {
        ent->SetOrigin(pos);
        ent->SetAxis(axis);
    }
    physics->LinkClip();
    if (ent->IsType(zkActor::Type)) {
        static_cast<zkActor*>(ent)->LinkCombatModel();
    }
    if (ent->IsType(wqPlayer::Type)) {
        gameLocal.KillBox(ent, false);
    }
    // A reset still queued from earlier would otherwise overwrite the gravity set just below.
    ent->CancelEvents(&EV_ResetGravity);
    if (!ent->IsType(wqVehicle::Type)) {
        ent->SetGravity(cameraTarget != nullptr ? cameraTarget->GetGravity() : gravity);
    }
    if (ent->IsType(wqPlayer::Type) && physics->IsType(wqPhysics_Player::Type)) {
        static_cast<wqPhysics_Player*>(physics)->EvaluateGroundTrace(true);
    }
    if (glowPortal) {
        StartSound("snd_portal_entity", SOUND_CHANNEL_ANY, 0, false, nullptr);
        if (cameraTarget != nullptr) {
            // The partner plays the sound named in this portal's spawn arguments, so both ends
            // match whatever the partner's own arguments say.
            const char* shaderName = spawnArgs.GetString("snd_portal_entity", "");
            if (shaderName[0] != '\0' && declManager != nullptr) {
                cameraTarget->StartSoundShader(declManager->FindSoundShader(shaderName), SOUND_CHANNEL_ANY, 0, false,
                                               nullptr);
            }
        }
    }
    return true;
}
