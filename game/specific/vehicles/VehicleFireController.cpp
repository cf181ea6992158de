/*
 * Adapts the base fire controller to a gun mounted on a vehicle, where shots start from the
 * vehicle and are paid for with its power. Init takes the vehicle, the pilot and the fire
 * settings; Fire then adds a delay between shots on top of the base class's firing. The vehicle
 * and pilot are kept as entity handles and looked up at each use, so the methods that need the
 * vehicle cope with its absence. The launch point and direction are derived from the vehicle's
 * fire origin and axis, and recoil is fed back into it as an impulse.
 */
#include "game/specific/vehicles/VehicleFireController.h"

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/vehicles/Vehicle.h"

ZK_CLASS_DECLARATION(wqFireController, wqVehicleFireController)
ZK_END_CLASS

namespace {
// Has static lifetime because GetLaunchBounds returns a reference, which would dangle if it
// pointed at a local.
const zkBounds EMPTY_BOUNDS(vec3Zero, vec3Zero);
}  // namespace

// Starting at the current time lets a new controller fire at once, since Fire refuses only while
// the time is below nextFireTime.
wqVehicleFireController::wqVehicleFireController() { nextFireTime = gameLocal.time; }

wqVehicleFireController::~wqVehicleFireController() { muzzleOffsets.Clear(); }

void wqVehicleFireController::Clear() {
    wqFireController::Clear();
    nextFireTime = gameLocal.time;
    muzzleOffsets.Clear();
    vehicle = 0;
    owner = 0;
}

void wqVehicleFireController::Init(const zkDict* newFireInfo, wqVehicle* newVehicle, zkEntity* pilot) {
    wqFireController::Init(newFireInfo);
    // Both handles are set before the null test below, so GetVehicle and GetOwner work even
    // without fire information.
    owner = gameLocal.HandleOf(pilot);
    vehicle = gameLocal.HandleOf(newVehicle);
    // Without fire information there is nothing more to read: the gun has no projectile and never fires.
    if (newFireInfo == nullptr) {
        return;
    }
    recoil = newFireInfo->GetFloat("recoil", "0");
    // An AI pilot gets its own spread, and a missing key gives 0. For other pilots the value is
    // left untouched here.
    if (pilot != nullptr && pilot->IsType(zkAI::Type)) {
        spread = newFireInfo->GetFloat("monster_spread", "0");
    }
    // Passing the previous pair back continues the search after it. Keys past MAX_MUZZLES are
    // ignored, which keeps the count within the limit that Restore accepts.
    for (const zkDictPair* kv = newFireInfo->MatchPrefix("muzzleOffset");
         kv != nullptr && muzzleOffsets.Num() < MAX_MUZZLES; kv = newFireInfo->MatchPrefix("muzzleOffset", kv)) {
        zkVec3 point = vec3Zero;
        newFireInfo->GetVector(kv->GetKey(), "0 0 0", point);
        muzzleOffsets.Append(point);
    }
}

// Swaps only the dictionary: recoil, spread and muzzle offsets keep their values, while
// AdjustLaunchAxis reads its target from the new one.
void wqVehicleFireController::SetFireInfo(const zkDict* newFireInfo) { fireInfo = newFireInfo; }

void wqVehicleFireController::SetMuzzleIndex(int index) {
    if (index >= 0 && index < muzzleOffsets.Num()) {
        muzzleOffsets.SetIndex(index);
    }
}

wqVehicle* wqVehicleFireController::GetVehicle() const {
    zkEntity* ent = gameLocal.EntityForHandle(vehicle);
    return ent != nullptr && ent->IsType(wqVehicle::Type) ? static_cast<wqVehicle*>(ent) : nullptr;
}

zkEntity* wqVehicleFireController::GetOwner() const { return gameLocal.EntityForHandle(owner); }

// ---------------------------------------------------------------------------
// Ammunition is the vehicle's power

void wqVehicleFireController::UseAmmo() {
    if (wqVehicle* driven = GetVehicle(); driven != nullptr) {
        driven->ConsumePower(GetAmmoRequired());
    }
}

// The result is a yes or no, not a number of shots: with power 50 and a cost of 10 it is 1. A cost
// equal to the remaining power still passes.
int wqVehicleFireController::AmmoAvailable() {
    const wqVehicle* driven = GetVehicle();
    return driven != nullptr && driven->HasPower(GetAmmoRequired()) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Firing

bool wqVehicleFireController::Fire(const zkVec3& pushVelocity) {
    // The time is tested first, so the base class is not asked to fire during the delay. A refused
    // shot leaves nextFireTime unchanged.
    if (gameLocal.time < nextFireTime || !wqFireController::Fire(pushVelocity)) {
        return false;
    }
    gameLocal.AlertAI(GetOwner());
    // With a fire rate of 0.25 seconds, a shot at 1000 ms allows the next one from 1250 ms on.
    nextFireTime = gameLocal.time + SecondsToMs(GetFireRate());
    return true;
}

zkEntity* wqVehicleFireController::GetSourceEntity() { return GetVehicle(); }

zkEntity* wqVehicleFireController::GetLaunchEntity() { return GetVehicle(); }

zkEntity* wqVehicleFireController::GetMuzzleEntity() { return GetVehicle(); }

const zkBounds& wqVehicleFireController::GetLaunchBounds() {
    const wqVehicle* driven = GetVehicle();
    return driven != nullptr ? driven->GetPhysics()->GetAbsBounds() : EMPTY_BOUNDS;
}

void wqVehicleFireController::ComputeLaunchPoint(zkVec3& origin, zkMat3& axis) {
    const wqVehicle* driven = GetVehicle();
    if (driven == nullptr) {
        origin = vec3Zero;
        axis = mat3Identity;
        return;
    }
    driven->GetFireAxis(axis);
    driven->GetFireOrigin(origin);
    if (muzzleOffsets.Num() > 0) {
        // The offset is in the gun's own frame; multiplying by the axis turns it into world space.
        origin += muzzleOffsets.Next() * axis;
    }
}

// Aims from the muzzle at one point fixed relative to the vehicle, so shots from offset muzzles
// converge there. With "offset_gunTarget" at 1000 0 0 and an eye height of 68, that point lies
// 1000 ahead of the fire origin and 68 up, both along the fire axis.
void wqVehicleFireController::AdjustLaunchAxis(zkMat3& out, const zkVec3& launchPoint, const zkMat3& axis) {
    const wqVehicle* driven = GetVehicle();
    if (driven == nullptr) {
        out = axis;
        return;
    }
    zkVec3 origin;
    zkMat3 fireAxis;
    driven->GetFireOrigin(origin);
    driven->GetFireAxis(fireAxis);
    const zkEntity* pilot = GetOwner();
    const float eyeHeight =
        pilot != nullptr && pilot->IsType(zkActor::Type) ? static_cast<const zkActor*>(pilot)->GetEyeHeight() : 0.0f;
    zkVec3 aim = vec3Zero;
    if (fireInfo != nullptr) {
        fireInfo->GetVector("offset_gunTarget", "0 0 0", aim);
    }
    const zkVec3 target = origin + (aim + zkVec3(0.0f, 0.0f, eyeHeight)) * fireAxis;
    zkAngles angles = (target - launchPoint).ToAngles();
    // A direction between two points carries no roll, so it is taken from the incoming axis.
    angles.roll = axis.ToAngles().roll;
    out = angles.ToMat3();
}

void wqVehicleFireController::ApplyRecoil() {
    wqVehicle* driven = GetVehicle();
    if (driven == nullptr || driven->GetPhysics() == nullptr) {
        return;
    }
    const zkPhysics* body = driven->GetPhysics();
    // Scaling by mass makes the kick per unit of mass equal to the recoil, whatever the vehicle
    // weighs: recoil 30 and mass 200 give an impulse of 6000 backwards.
    const zkVec3 impulse = -driven->GetAxis()[0] * GetRecoil() * body->GetMass(-1);
    const zkVec3 point = body->GetOrigin() + driven->GetVehiclePhysics().GetCenterOfMass();
    driven->ApplyImpulse(gameLocal.worldEntity, 0, point, impulse);
}

// ---------------------------------------------------------------------------
// Save and restore

void wqVehicleFireController::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(vehicle);
    savefile->WriteInt(owner);
    savefile->WriteFloat(recoil);
    savefile->WriteInt(muzzleOffsets.Num());
    for (int i = 0; i < muzzleOffsets.Num(); i++) {
        savefile->WriteVec3(muzzleOffsets[i]);
    }
    savefile->WriteInt(nextFireTime);
}

void wqVehicleFireController::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(vehicle);
    savefile->ReadInt(owner);
    savefile->ReadFloat(recoil);
    int count = 0;
    savefile->ReadInt(count);
    // Checked before the loop because the count decides how many vectors are read.
    if (count < 0 || count > MAX_MUZZLES) {
        savefile->Error("wqVehicleFireController::Restore: bad muzzle count %d", count);
    }
    muzzleOffsets.Clear();
    for (int i = 0; i < count; i++) {
        zkVec3 point;
        savefile->ReadVec3(point);
        muzzleOffsets.Append(point);
    }
    // This is an absolute game time, not a remaining delay, so it only has meaning against the
    // same game clock.
    savefile->ReadInt(nextFireTime);
}
