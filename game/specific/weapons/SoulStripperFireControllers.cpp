// The soul stripper's energy controllers: beam, sunbeam, plasma and the
// minion-spawning alternate fire.

#include "game/specific/weapons/SoulStripperFireControllers.h"

#include <algorithm>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/weapons/Weapon.h"
#include "game/specific/weapons/WeaponSoulStripper.h"

namespace {

// BACKWARD_SPREAD is in degrees and is converted where it is used, while STRAFE_YAW_SPREAD is
// added to the yawSpread key's value as it stands.
constexpr float FORWARD_RATE = 0.1f;
constexpr float BACKWARD_RATE = 0.08f;
constexpr float BACKWARD_SPREAD = 10.0f;
constexpr float STRAFE_YAW_SPREAD = 8.0f;
constexpr float STRAFE_SPREAD_SCALE = 0.4f;
constexpr float CROUCH_RATE = 1.0f;
constexpr float AIRBORNE_RATE = 0.06f;

// Removal is posted as an event instead of deleting the entity here. A handle that no longer
// resolves is ignored.
void RemoveNow(int handle) {
    if (zkEntity* ent = gameLocal.EntityForHandle(handle); ent != nullptr) {
        ent->PostEventMS(&EV_ImmediateRemove, 0);
    }
}
}  // namespace

// The parent comes first and has to match the C++ base class. The sunbeam sits under the beam
// controller, so a type check for the beam controller accepts it too.
ZK_CLASS_DECLARATION(wqWeaponFireController, wqBeamBasedFireController)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqBeamBasedFireController, wqSunbeamFireController)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqPlasmaFireController)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqWeaponFireController, wqSoulStripperAltFireController)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Beam

wqBeamBasedFireController::~wqBeamBasedFireController() {
    // Switches both entities off first, while their handles still resolve, because the removals
    // below are only posted.
    KillBeam();
    RemoveNow(impactFx);
    RemoveNow(beam);
}

// Entities are stored as handles and looked up again on use. Restore has to read the three values
// in this same order.
void wqBeamBasedFireController::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(beam);
    savefile->WriteInt(nextProjectileTime);
    savefile->WriteInt(impactFx);
}

void wqBeamBasedFireController::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(beam);
    savefile->ReadInt(nextProjectileTime);
    savefile->ReadInt(impactFx);
}

void wqBeamBasedFireController::Init(const zkDict* newFireInfo, wqWeapon* newWeapon, wqPlayer* newOwner) {
    wqWeaponFireController::Init(newFireInfo, newWeapon, newOwner);
    beam = 0;
    // Zero lets the first shot launch a projectile as soon as game time is above 0.
    nextProjectileTime = 0;
}

// Resolves the handle on every call, so a beam that has been removed, or a handle that now leads
// to another type, gives null. Callers take null as having no beam.
wqBeamSystem* wqBeamBasedFireController::GetBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(beam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

zkEntity* wqBeamBasedFireController::GetImpactFx() const { return gameLocal.EntityForHandle(impactFx); }

void wqBeamBasedFireController::SpawnProjectiles(const zkVec3& origin, const zkMat3& axis,
                                                 const zkVec3& pushVelocity, zkEntity* owner) {
    // Projectiles have their own pace, while the beam below is refreshed by every shot. With
    // projRate 100, a launch at 1000 sets the next time to 1100; a shot at exactly 1100 launches
    // nothing, one at 1101 does.
    if (nextProjectileTime < gameLocal.time) {
        wqWeaponFireController::SpawnProjectiles(origin, axis, pushVelocity, owner);
        nextProjectileTime = gameLocal.time + fireInfo->GetInt("projRate", "100");
    }
    const zkVec3 end = origin + axis[0] * fireInfo->GetFloat("traceLength", "100");
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, origin, end, nullptr, mat3Identity, BEAM_TRACE_MASK, GetOwner());
    wqWeapon* gun = GetWeapon();
    wqPlayer* wielder = GetOwner();
    wqBeamSystem* shotBeam = GetBeam();
    // The beam entity is made once and reused by later shots. If it can't be made, the shot ends
    // here: a projectile may already be out, but no impact effect is placed and no kill event is
    // posted.
    if (shotBeam == nullptr) {
        shotBeam = wqBeamSystem::SpawnBeam(origin, fireInfo->GetString("beam"), axis, true);
        if (shotBeam == nullptr) {
            return;
        }
        beam = gameLocal.HandleOf(shotBeam);
        if (wielder != nullptr) {
            shotBeam->SetVisibilityOwner(wielder);
        }
    }
    // Needed on a reused beam too, since KillBeam may have switched it off after the previous
    // shot.
    shotBeam->Activate(true);
    wqFxInfo info;
    info.SetNormal(trace.c.normal);
    info.SetRemoveWhenDone(true);
    const char* impactName = fireInfo->GetString("fx_impact", "");
    // Spawned only while no earlier effect resolves. Otherwise the block below moves the existing
    // one and gives it the new normal.
    if (GetImpactFx() == nullptr && impactName[0] != '\0' && gun != nullptr) {
        impactFx = gameLocal.HandleOf(gun->SpawnFx(impactName, trace.endpos, trace.c.normal.ToMat3(), &info, true));
    }
    if (zkEntity* impact = GetImpactFx(); impact != nullptr && impact->IsType(wqEntityFx::Type)) {
        auto* fx = static_cast<wqEntityFx*>(impact);
        if (wielder != nullptr) {
            fx->SetOwner(wielder);
        }
        fx->SetFxInfo(&info);
        fx->SetEffectOn(true);
        // Pulled back along the aim from the trace's end. For a shot along x ending at 500, the
        // effect sits at 480 and the beam's target at 460.
        fx->SetOrigin(trace.endpos - axis[0] * IMPACT_PULL_BACK);
    }
    // The trace ran from the origin passed in, but the beam is drawn from the launch point, or in
    // multiplayer from the weapon's joint when there is one. Only the point is taken from here;
    // the beam keeps the shot's axis.
    zkVec3 launchFrom = origin;
    zkMat3 launchAxisNow = axis;
    ComputeLaunchPoint(launchFrom, launchAxisNow);
    if (gameLocal.isMultiplayer) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        if (GetJointLaunchPosition(jointOrigin, jointAxis)) {
            launchFrom = jointOrigin;
        }
    }
    shotBeam->SetOrigin(launchFrom);
    shotBeam->SetAxis(axis);
    shotBeam->SetTargetLocation(trace.endpos - axis[0] * TARGET_PULL_BACK);
    // The scale grows with the traced distance: 150 units give 1, 300 give 2.
    shotBeam->SetOffsetScale((trace.endpos - origin).Length() / OFFSET_SCALE_LENGTH);
    if (gun != nullptr) {
        // Each shot replaces the pending kill event, so sustained fire keeps the beam on. With
        // beamTime 0.1, shots at 0 and 60 ms leave a single event due at 160 ms.
        gun->CancelEvents(&EV_wqWeaponSoulStripper_KillBeam);
        gun->PostEventMS(&EV_wqWeaponSoulStripper_KillBeam,
                         SecondsToMs(fireInfo->GetFloat("beamTime", "0.1")));
    }
}

// Switches the entities off but keeps them and their handles, so the next shot can reuse them.
// Calling it with no beam or effect does nothing.
void wqBeamBasedFireController::KillBeam() {
    if (zkEntity* impact = GetImpactFx(); impact != nullptr && impact->IsType(wqEntityFx::Type)) {
        auto* fx = static_cast<wqEntityFx*>(impact);
        fx->SetEffectOn(false);
        // A client's copy must not switch itself back on by the wielder's visibility.
        if (gameLocal.isClient) {
            fx->SetOwner(nullptr);
        }
    }
    if (wqBeamSystem* shotBeam = GetBeam(); shotBeam != nullptr) {
        shotBeam->Activate(false);
    }
}

bool wqBeamBasedFireController::FollowPoint(zkVec3& origin, zkMat3& axis, zkVec3& unreplacedOrigin) {
    if (GetBeam() == nullptr) {
        return false;
    }
    ComputeLaunchPoint(origin, axis);
    zkVec3 start;
    // The start point serves only to correct the aim; the origin handed back remains the computed
    // launch point.
    GetLaunchStart(start, origin, axis, GetLaunchBounds(), GetLaunchRadius());
    zkMat3 aimed;
    AdjustLaunchAxis(aimed, start, axis);
    axis = aimed;
    // Taken before the joint replaces the origin, so FollowSunbeam can measure its target from the
    // aiming line and not from the visible muzzle.
    unreplacedOrigin = origin;
    if (gameLocal.isMultiplayer) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        if (GetJointLaunchPosition(jointOrigin, jointAxis)) {
            origin = jointOrigin;
        }
    }
    return true;
}

void wqBeamBasedFireController::FollowBeam() {
    zkVec3 origin;
    zkMat3 axis;
    zkVec3 unreplaced;
    if (!FollowPoint(origin, axis, unreplaced)) {
        return;
    }
    // FollowPoint returned true, so the beam exists and needs no second check.
    wqBeamSystem* shotBeam = GetBeam();
    shotBeam->SetOrigin(origin);
    shotBeam->SetAxis(axis);
}

void wqBeamBasedFireController::FollowSunbeam() {
    wqBeamSystem* shotBeam = GetBeam();
    if (shotBeam == nullptr) {
        return;
    }
    // Has to be measured before SetOrigin moves the beam, or the old length would be lost.
    const float length = (shotBeam->GetTargetLocation() - shotBeam->GetPhysics()->GetOrigin()).Length();
    zkVec3 origin;
    zkMat3 axis;
    zkVec3 unreplaced;
    FollowPoint(origin, axis, unreplaced);
    shotBeam->SetOrigin(origin);
    shotBeam->SetAxis(axis);
    const zkVec3 target = unreplaced + axis[0] * length;
    shotBeam->SetTargetLocation(target);
    if (zkEntity* impact = GetImpactFx(); impact != nullptr) {
        impact->SetOrigin(target);
    }
}

// ---------------------------------------------------------------------------
// Sunbeam

void wqSunbeamFireController::SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3& pushVelocity,
                                               zkEntity* owner) {
    wqBeamBasedFireController::SpawnProjectiles(origin, axis, pushVelocity, owner);
    wqPlayer* wielder = GetOwner();
    if (wielder == nullptr || wielder->GetPhysics() == nullptr) {
        return;
    }
    zkPhysics* physics = wielder->GetPhysics();
    const zkVec3 facing = wielder->GetPhysics()->GetAxis()[0];
    const zkVec3 velocity = physics->GetLinearVelocity();
    // The dot product is the speed along the facing, held at zero so that walking backwards gets
    // no slowwalk share.
    const float forward = std::max(0.0f, facing * velocity);
    // The signs come from the declaration. Moving forward at 200 with backpush -50 and slowwalk
    // -0.5 gives 200 - 50 - 100 = 50.
    const zkVec3 pushed = velocity + facing * fireInfo->GetFloat("backpush", "0.0") +
                          facing * (forward * fireInfo->GetFloat("slowwalk", "0.0"));
    physics->SetLinearVelocity(pushed);
    if (physics->IsType(zkPhysics_Player::Type)) {
        static_cast<zkPhysics_Player*>(physics)->SetKnockBack(fireInfo->GetInt("knockback", "0"));
    }
}

// ---------------------------------------------------------------------------
// Plasma

const char* wqPlasmaFireController::ChooseByMovement() {
    // Reloaded for every shot because the cases below change these fields in place; otherwise
    // strafing would add another 8 to yawSpread each time and keep shrinking the spread.
    fireRate = fireInfo->GetFloat("fireRate", "0");
    spread = fireInfo->GetFloat("spread", "0") * zkMath::DEG2RAD;
    yawSpread = fireInfo->GetFloat("yawSpread", "0");
    const char* chosen = "projectile_plasma";
    const wqPlayer* wielder = GetOwner();
    if (wielder == nullptr) {
        return chosen;
    }
    const userCommand_t& cmd = wielder->usercmd;
    // The cases run in order and later ones override earlier ones: crouching beats forward and
    // backward, and being airborne beats them all for projectile and rate.
    if (cmd.forwardmove > 0) {
        chosen = "projectile_plasmaf";
        fireRate = FORWARD_RATE;
    }
    if (cmd.forwardmove < 0) {
        chosen = "projectile_plasmab";
        fireRate = BACKWARD_RATE;
        spread = BACKWARD_SPREAD * zkMath::DEG2RAD;
    }
    // Strafing leaves projectile and rate alone and scales whatever spread is set so far: moving
    // backwards as well gives 10 * 0.4 = 4 degrees.
    if (cmd.rightmove != 0) {
        yawSpread += STRAFE_YAW_SPREAD;
        spread *= STRAFE_SPREAD_SCALE;
    }
    if (cmd.upmove < 0) {
        chosen = "projectile_plasmac";
        fireRate = CROUCH_RATE;
        // Comes after the strafe scaling, so the spread is zero either way, though the yaw spread
        // added there remains.
        spread = 0.0f;
    }
    // Spread isn't touched here, so a crouching wielder in the air keeps zero spread but fires at
    // the airborne rate.
    if (wielder->ScriptFlag(zkPlayer::AI_ONGROUND) == 0.0f) {
        chosen = "projectile_plasmaj";
        fireRate = AIRBORNE_RATE;
    }
    return chosen;
}

bool wqPlasmaFireController::Fire(const zkVec3& pushVelocity) {
    // The choice has to be made before the base Fire runs, so that the shot uses this projectile,
    // rate and spread.
    const char* chosen = ChooseByMovement();
    projectileDefName = chosen;
    projectileDict = gameLocal.FindEntityDefDict(chosen, false);
    return wqWeaponFireController::Fire(pushVelocity);
}

// ---------------------------------------------------------------------------
// Minion

void wqSoulStripperAltFireController::SpawnProjectiles(const zkVec3& origin, const zkMat3& axis, const zkVec3&,
                                                       zkEntity*) {
    // The base version isn't called, so no projectile leaves; the push velocity and owner are
    // ignored.
    zkVec3 offset = vec3Zero;
    fireInfo->GetVector("minionOffset", "0 0 0", offset);
    zkDict args;
    // The offset is in the weapon's frame and is turned into the world by the axis: "32 0 0" puts
    // the minion 32 units ahead along the aim.
    args.Set("origin", (origin + offset * axis).ToString(2));
    args.Set("rotation", axis.ToString(2));
    gameLocal.SpawnObject(fireInfo->GetString("def_minion"), &args);
    wqWeapon* gun = GetWeapon();
    // The minion is already spawned by now; without a weapon only the flash is left out.
    if (gun == nullptr) {
        return;
    }
    wqFxInfo info;
    info.SetNormal(axis[0]);
    info.SetRemoveWhenDone(true);
    // The flash appears at the shot's origin, without the minion's offset.
    gun->SpawnFxAndNotify(fireInfo->GetString("fx_blastflash"), origin, axis, &info, nullptr, true);
}
