// The turret's targeting, turning, firing, muzzle flash and aiming beam.

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/Clip.h"
#include "game/specific/defences/DefenceKeys.h"
#include "game/specific/defences/MountedGun.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/BeamSystem.h"

namespace {

// The flash light's shadow centre sits this far back along the barrel, as a share of its length.
constexpr float FLASH_CENTRE_SHARE = -0.45f;

// fmod keeps the sign of its input, so negatives need one more full turn: -30 becomes 330, 725
// becomes 5 and 360 becomes 0.
float Wrap360(float degrees) {
    degrees = std::fmod(degrees, zkMath::FULL_TURN_DEGREES);
    return degrees < 0.0f ? degrees + zkMath::FULL_TURN_DEGREES : degrees;
}

// Such a player is passed over by the scan, and UpdateAttack also holds fire when the current
// enemy enters this state after being chosen. Null and non-players give false.
bool IsSpiritOrPossessedPlayer(const zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
        return false;
    }
    const auto* player = static_cast<const wqPlayer*>(ent);
    return player->IsSpiritWalking() || player->IsPossessed();
}

// The vehicle the actor drives, null when it drives none.
zkEntity* PilotedVehicle(const zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(zkActor::Type)) {
        return nullptr;
    }
    const auto* actor = static_cast<const zkActor*>(ent);
    if (!actor->InVehicle() || actor->GetVehicleInterface() == nullptr) {
        return nullptr;
    }
    return actor->GetVehicleInterface()->GetVehicle();
}

// What a line to the actor must stop on: the vehicle it drives, else the actor itself.
const zkEntity* SightTarget(const zkEntity* ent) {
    const zkEntity* vehicle = PilotedVehicle(ent);
    return vehicle != nullptr ? vehicle : ent;
}

// The result is where sight lines end: the eye for an actor, the plain origin for anything else.
zkVec3 EyeOf(zkEntity* ent) {
    return ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent)->GetEyePosition() : ent->GetPhysics()->GetOrigin();
}

}  // namespace

// The line starts at the gun's physics origin, not at the barrel, and skips the gun itself. The
// two callers treat null differently: FindClosestEnemy demands a hit on the target itself, while
// TurnTowardsEnemy also accepts a line that meets nothing.
const zkEntity* wqMountedGun::FirstHitToward(const zkVec3& point) const {
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetPhysics()->GetOrigin(), point, nullptr, mat3Identity, CONTENTS_MASK_SHOT_BOXES,
                               this);
    return trace.fraction < 1.0f ? gameLocal.GetTraceEntity(trace) : nullptr;
}

bool wqMountedGun::IgnoredAfterDeathWalk(const zkEntity* ent) const {
    if (!ent->IsType(wqPlayer::Type)) {
        return false;
    }
    // Zero stands for a player who has not come back. With a return at 10000 and a delay of 1000,
    // the player is ignored up to 10999 and can be picked from 11000 on.
    const int returned = static_cast<const wqPlayer*>(ent)->lastResurrectTime;
    return returned != 0 && gameLocal.time - returned < deathwalkDelay;
}

zkActor* wqMountedGun::FindClosestEnemy() {
    // Distances stay squared to spare the roots, and the limit shrinks with each find. A range of
    // 1000 starts it at 1000000; an actor 600 away lowers it to 360000, and later ones must be no
    // farther than that.
    float bestDistance = firingRange * firingRange;
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // The handle has to be freed after the loop, so a rejected entity is skipped with continue; a
    // return inside the loop would leak it.
    const pvsHandle_t pvs = gameLocal.pvs.SetupCurrentPVSFromAreas(GetPVSAreas(), GetNumPVSAreas());
    zkActor* best = nullptr;
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
        if (ent->IsHidden() || ent->entityFlags.isDormant || !ent->IsType(zkActor::Type)) {
            continue;
        }
        auto* actor = static_cast<zkActor*>(ent);
        if (!gameLocal.pvs.InCurrentPVS(pvs, actor->GetPVSAreas(), actor->GetNumPVSAreas())) {
            continue;
        }
        // The team is compared with 0, not with the gun's own team. An actor driving a vehicle
        // qualifies without the damage, health and team tests.
        const bool livingTarget = actor->entityFlags.takedamage && actor->health > 0 && actor->GetTeam() == 0;
        if ((!livingTarget && PilotedVehicle(actor) == nullptr) || IsSpiritOrPossessedPlayer(actor)) {
            continue;
        }
        const zkVec3 eye = actor->GetEyePosition();
        const float distance = (eye - origin).LengthSqr();
        // The order keeps the costly part rare: the trace runs only for an actor already within
        // the current limit.
        if (distance > bestDistance || FirstHitToward(eye) != SightTarget(actor) || IgnoredAfterDeathWalk(actor)) {
            continue;
        }
        best = actor;
        bestDistance = distance;
    }
    gameLocal.pvs.FreeCurrentPVS(pvs);
    return best;
}

void wqMountedGun::Think() {
    wqAnimatedEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    switch (gunState) {
        case GUN_PRE_ATTACK:
            // The limit is given in degrees and converted, while the acceleration is used as it
            // stands, in radians. By default 3 degrees is about 0.052, less than the 0.2 added, so
            // the clamp gives full turning speed after one call.
            TurnTowardsEnemy(spawnArgs.GetFloat("turnMax", "3") * zkMath::DEG2RAD,
                             spawnArgs.GetFloat("turnAccel", "0.2"));
            break;
        case GUN_ATTACKING:
            TurnTowardsEnemy(spawnArgs.GetFloat("attackTurnMax", "0.5") * zkMath::DEG2RAD,
                             spawnArgs.GetFloat("attackTurnAccel", "0.05"));
            UpdateAttack();
            break;
        case GUN_RELOADING:
            // During a reload nextFireTime marks its end. The gun then goes through the pre-attack
            // delay again rather than firing at once.
            if (gameLocal.time > nextFireTime) {
                StartPreAttack();
            }
            break;
        default:
            break;
    }
}

// One call is one step of turning, with no scaling by frame time. Without an enemy, or with one
// out of view or behind something, it returns early and both the angles and yawVelocity stay as
// they were.
void wqMountedGun::TurnTowardsEnemy(float maxTurn, float accel) {
    zkEntity* target = GetEnemy();
    if (target == nullptr || pvsArea < 0) {
        return;
    }
    const pvsHandle_t pvs = gameLocal.pvs.SetupCurrentPVS(pvsArea);
    const bool visible = gameLocal.pvs.InCurrentPVS(pvs, target->GetPVSAreas(), target->GetNumPVSAreas());
    // Freed straight after the test, so the returns below need not deal with it.
    gameLocal.pvs.FreeCurrentPVS(pvs);
    if (!visible) {
        return;
    }
    const zkVec3 eye = EyeOf(target);
    if (const zkEntity* hit = FirstHitToward(eye); hit != nullptr && hit != SightTarget(target)) {
        return;
    }
    // Against anything but a player the gun turns twice as fast and picks up speed twice as
    // quickly.
    if (!target->IsType(wqPlayer::Type)) {
        maxTurn *= 2.0f;
        accel *= 2.0f;
    }
    const zkMat3& axis = GetPhysics()->GetAxis();
    const zkVec3 toTarget = target->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin();
    const float own = axis[0].ToYaw() * zkMath::DEG2RAD;
    // The bearing on the body's own 0..360 circle, so the short way round below is found for every bearing.
    const float want = wqUtils::FullTurnAngleFromComponents(toTarget.x, toTarget.y);
    // Turn the short way round.
    if (own < want) {
        // A gap of more than half a turn means the other way is shorter. With the body at 350
        // degrees and the target at 10, the gap is 340, so the second branch adds speed and the
        // gun passes through 0 instead of swinging back.
        yawVelocity += want - own > zkMath::PI ? -accel : accel;
    } else {
        yawVelocity += own - want > zkMath::PI ? accel : -accel;
    }
    yawVelocity = std::clamp(yawVelocity, -maxTurn, maxTurn);

    // Halfway between eye and origin: with the eye 64 above the origin, the gun aims 32 above it.
    const zkVec3 aimPoint = (eye + target->GetPhysics()->GetOrigin()) * 0.5f;
    zkVec3 dir = aimPoint - joints[JOINT_GUN].origin;
    dir.Normalize();
    // The dot products express the direction in the body's own axes, so the pitch handed to the
    // hub is relative to the body and not to the world.
    const zkVec3 local(dir * axis[0], dir * axis[1], dir * axis[2]);
    SetGunAngles(zkAngles(local.ToPitch(), (own + yawVelocity) * zkMath::RAD2DEG, 0.0f));
    StartSound("snd_rotate", ROTATE_SOUND_CHANNEL, 0, false, nullptr);
}

void wqMountedGun::SetGunAngles(const zkAngles& angles) {
    const float pitch = Wrap360(angles.pitch);
    // Pitch is brought into the half turn either side of zero and its sign reversed for the hub:
    // 350 gives 10, and 20 gives -20.
    const float hubPitch = -(pitch > zkMath::HALF_TURN_DEGREES ? pitch - zkMath::FULL_TURN_DEGREES : pitch);
    const float yaw = Wrap360(angles.yaw);
    hubAngles = zkAngles(hubPitch, yaw, 0.0f);
    if (hubAngles == lastAngles) {
        return;
    }
    lastAngles = hubAngles;
    SetAngles(zkAngles(0.0f, yaw, 0.0f));
    // This only sets the goal. The hub joint moves towards it in Ticker, whereas the body's yaw
    // above is applied at once.
    hubController.SetTarget(hubAngles);
}

void wqMountedGun::UpdateAttack() {
    zkEntity* target = GetEnemy();
    // A spirit or possessed enemy is kept as the enemy but not shot at. The time test spaces the
    // shots within a burst.
    if (target == nullptr || IsSpiritOrPossessedPlayer(target) || nextFireTime >= gameLocal.time) {
        return;
    }
    Fire();
    shotsFired++;
    // With three shots per burst, the first two return here and the third goes on to the reload. A
    // dead target ends the burst early.
    if (shotsFired < shotsPerBurst && target->health > 0) {
        return;
    }
    gunState = GUN_RELOADING;
    PlayChannelAnim(0, "reload", 0);
    shotsFired = 0;
    // Overrides the shorter gap that Fire has just set, so the reload takes its full 2000 ms.
    nextFireTime = gameLocal.time + RELOAD_MS;
    SetBeamParm7(0.0f);
    if (target->health < 1) {
        enemy = 0;
    }
    StopSound(ROTATE_SOUND_CHANNEL, false);
}

void wqMountedGun::Fire() {
    PlayChannelAnim(barrelChannel, "fireA", 0);
    nextFireTime = gameLocal.time + static_cast<int>(burstInterval);
    if (flashLight.radiusExtents.x != 0.0f) {
        UpdateFlashLight();
        // Minus the time of the shot in seconds: at 12500 ms this is -12.5. The parameters are
        // filled in before PresentFlashLight hands the light over.
        flashLight.materialParms[4] = -static_cast<float>(gameLocal.time) / 1000.0f;
        // A 0..1 fraction in every game, not the multiplayer frame generator's -1..1.
        flashLight.materialParms[5] = gameLocal.RandomFraction();
        flashEndTime = gameLocal.time + flashDuration;
        PresentFlashLight();
    }
    LaunchProjectile();
}

void wqMountedGun::LaunchProjectile() {
    if (projectileDef == nullptr) {
        return;
    }
    const jointRecord_t& gun = joints[JOINT_GUN];
    const zkVec3 dir = wqUtils::RandomSpreadDir(gun.axis, spawnArgs.GetFloat("spread", "0") * zkMath::DEG2RAD);
    // The axis is built from the scattered direction, so the projectile faces the way it flies and
    // not the way the barrel points.
    const zkMat3 axis = dir.ToMat3();
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(*projectileDef, &ent, false);
    if (ent == nullptr || !ent->IsType(zkProjectile::Type)) {
        return;
    }
    auto* shot = static_cast<zkProjectile*>(ent);
    shot->Create(this, gun.origin, axis);
    shot->Launch(gun.origin, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
}

// The light runs along the barrel from the gun joint and stops at whatever is in front of it.
void wqMountedGun::UpdateFlashLight() {
    const jointRecord_t& gun = joints[JOINT_GUN];
    // The size is read from the key each time because radiusExtents is overwritten below with a
    // rearranged and possibly shortened size.
    const zkVec3 size = defenceKeys::Vector(spawnArgs, "flashSize", "0 0 0");
    traceResult_t trace;
    gameLocal.clip.Translation(trace, gun.origin, gun.origin + gun.axis[0] * size.x, nullptr, mat3Identity,
                               CONTENTS_MASK_SHOT_BOXES, this);
    // With a size x of 200 and a wall halfway, the length is 100, the light's origin sits 50 ahead
    // of the joint and its shadow centre is at -45.
    const float length = size.x * trace.fraction;
    flashLight.radiusExtents = zkVec3(size.z, size.y, length);
    flashLight.origin = gun.origin + gun.axis[0] * (length * 0.5f);
    flashLight.shadowCenter = zkVec3(0.0f, 0.0f, FLASH_CENTRE_SHARE * length);
    // The light's third axis runs along the barrel, which is why the length is the third extent.
    // Negating the gun's up axis keeps the three right-handed.
    flashLight.axis = zkMat3(-gun.axis[2], gun.axis[1], gun.axis[0]);
}

void wqMountedGun::PresentFlashLight() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    // The handle is reused while a flash lasts, so rapid shots update one light instead of adding
    // more.
    if (flashHandle == -1) {
        flashHandle = RenderWorldAddLightDef(gameRenderWorld, &flashLight);
    } else {
        RenderWorldUpdateLightDef(gameRenderWorld, flashHandle, &flashLight);
    }
}

void wqMountedGun::FreeFlashLight() {
    if (flashHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, flashHandle);
    }
    // Reset even when there is no render world, so an old handle is not used later. Repeated calls
    // do nothing more.
    flashHandle = -1;
}

// The hub moves first, then the joint records are refreshed, and only then do the beam and flash
// read them. In another order both would trail the barrel by a frame.
void wqMountedGun::Ticker() {
    // Only pitch is compared, since the yaw in the target is carried by the body and not by the
    // hub.
    if (hubController.GetCurrent().pitch != hubController.GetTarget().pitch) {
        hubController.Update();
    }
    UpdateJointTransforms();
    AimBeam();
    if (gameLocal.time > flashEndTime) {
        FreeFlashLight();
    } else if (flashHandle != -1) {
        UpdateFlashLight();
        PresentFlashLight();
    }
}

void wqMountedGun::AimBeam() {
    wqBeamSystem* beamEnt = GetBeam();
    if (beamEnt == nullptr || beamEnt->IsHidden() || !beamEnt->IsActivated()) {
        return;
    }
    const jointRecord_t& gun = joints[JOINT_GUN];
    traceResult_t trace;
    gameLocal.clip.Translation(trace, gun.origin, gun.origin + gun.axis[0] * BEAM_LENGTH, nullptr, mat3Identity,
                               CONTENTS_MASK_SHOT_BOXES, this);
    // The beam follows the barrel, not the line to the enemy, and ends at the first thing hit or
    // at full length. An enemy only lowers that end: against an upright target, a height of 64
    // becomes 54.
    zkVec3 end = trace.endpos;
    if (zkEntity* target = GetEnemy(); target != nullptr) {
        end -= target->GetPhysics()->GetAxis()[2] * BEAM_DROP;
    }
    beamEnt->SetTargetLocation(end);
}
