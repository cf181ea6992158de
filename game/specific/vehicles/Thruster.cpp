/*
 * Ties one thruster entity by handle to its vehicle, with an optional smoke effect and, on the
 * sound master, the thrust sound. Setup stores a place and direction in the vehicle's frame, then
 * starts or removes the smoke; the spawned effect is handed back through EV_AssignFx, which fills
 * the handle that later calls look up. The owner has to be set before smoke is asked for, or the
 * effect is placed from the thruster's own origin. SetThrust starts and stops the sound and keeps
 * the vector that GetSoundOrigin works from. Snapshots carry the same state plus visibility, and
 * the reader brings the effect into line with it.
 */
#include "game/specific/vehicles/Thruster.h"

#include <cmath>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/vehicles/Vehicle.h"

ZK_CLASS_DECLARATION(zkEntity, wqVehicleThruster)
    ZK_EVENT(EV_AssignFx, wqVehicleThruster::Event_AssignFx)
ZK_END_CLASS

namespace {

// Sends the bit pattern of x, y and z unrounded; ReadVector has to take them back in the same
// order.
void WriteVector(zkBitMsgDelta& msg, const zkVec3& v) {
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(v[i]), 32);
    }
}

zkVec3 ReadVector(zkBitMsgDelta& msg) {
    zkVec3 v;
    for (int i = 0; i < 3; i++) {
        v[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    return v;
}
}  // namespace

void wqVehicleThruster::Spawn() {
    owner = 0;
    GetPhysics()->SetContents(0, -1);
    soundDistance = spawnArgs.GetFloat("soundDistance", "0");
    soundMaster = spawnArgs.GetInt("soundmaster", "0") != 0;
    soundPlaying = false;
    offset = direction = thrust = vec3Zero;
    entityFlags.networkSync = true;
}

void wqVehicleThruster::SetOwner(zkEntity* vehicle) { owner = gameLocal.HandleOf(vehicle); }

zkEntity* wqVehicleThruster::GetOwner() const { return gameLocal.EntityForHandle(owner); }

zkEntity* wqVehicleThruster::GetFx() const { return gameLocal.EntityForHandle(fx); }

void wqVehicleThruster::Setup(bool smoke, const zkVec3& newOffset, const zkVec3& newDirection) {
    offset = newOffset;
    direction = newDirection;
    ApplySmoke(smoke);
}

// The sound master keeps its smoke whatever it is told.
void wqVehicleThruster::SetSmoke(bool on) { Setup(on || soundMaster, offset, direction); }

// Repeated calls are harmless: with smoke on, a live effect is kept, and a thruster without an
// fx_smoke name stays without one.
void wqVehicleThruster::ApplySmoke(bool on) {
    if (!on) {
        if (zkEntity* smoke = GetFx(); smoke != nullptr) {
            smoke->PostEventMS(&EV_Remove, 0);
        }
        // Removal is only posted, so the handle is dropped at once; otherwise switching smoke back
        // on straight away would find the outgoing effect and spawn nothing.
        fx = 0;
        return;
    }
    const char* smokeName = spawnArgs.GetString("fx_smoke", "");
    if (GetFx() != nullptr || smokeName[0] == '\0') {
        return;
    }
    const zkEntity* vehicle = GetOwner();
    const zkVec3 ownerOrigin = vehicle != nullptr ? vehicle->GetPhysics()->GetOrigin() : GetPhysics()->GetOrigin();
    const zkMat3 ownerAxis = vehicle != nullptr ? vehicle->GetAxis() : mat3Identity;
    wqFxInfo info;
    info.SetStart(false);
    info.SetRemoveWhenDone(false);
    info.SetBindEntity(this);
    // The offset turns with the vehicle: with the vehicle at (100, 0, 0) and offset (-10, 0, 0),
    // the smoke starts at (90, 0, 0) unturned and at (100, -10, 0) after a 90 degree left yaw.
    const zkVec3 at = ownerOrigin + offset * ownerAxis;
    const zkMat3 smokeAxis = (direction * ownerAxis).ToMat3();
    SpawnFxAndNotify(smokeName, at, smokeAxis, &info, &EV_AssignFx, false);
}

void wqVehicleThruster::SetActive(bool on) {
    if (zkEntity* smoke = GetFx(); smoke != nullptr && smoke->IsType(zkEntityFx::Type)) {
        static_cast<zkEntityFx*>(smoke)->SetEffectOn(on);
    }
    if (on) {
        Show();
    } else {
        Hide();
    }
}

// The sound starts only on the step from no thrust to some; a change from one non-zero thrust to
// another just moves where it is heard.
void wqVehicleThruster::SetThrust(const zkVec3& newThrust) {
    if (!soundMaster) {
        return;
    }
    thrust = newThrust;
    if (thrust == vec3Zero) {
        StopSound(wqVehicle::CHANNEL_THRUST, false);
        soundPlaying = false;
    } else if (!soundPlaying) {
        StartSound("snd_thrust", wqVehicle::CHANNEL_THRUST, 0, false, nullptr);
        soundPlaying = true;
    }
}

bool wqVehicleThruster::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    const zkEntity* vehicle = GetOwner();
    if (vehicle == nullptr) {
        return false;
    }
    axis = mat3Identity;
    const zkMat3& ownerAxis = vehicle->GetAxis();
    zkVec3 seat = vec3Zero;
    vehicle->spawnArgs.GetVector("offset_pilot", "0 0 0", seat);
    seat.z += vehicle->spawnArgs.GetFloat("pilot_eyeHeight", "0");
    zkVec3 away = -thrust;
    if (away != vec3Zero) {
        away.Normalize();
    }
    // The result is relative to the thruster's own origin, hence the subtraction. With thrust
    // along +x and a soundDistance of 50, the sound sits 50 units behind the pilot's eye; with no
    // thrust it sits at the eye.
    origin = (vehicle->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()) + seat * ownerAxis +
             (away * ownerAxis) * soundDistance;
    return true;
}

void wqVehicleThruster::Event_AssignFx(zkEntity* newFx) { fx = gameLocal.HandleOf(newFx); }

// ---------------------------------------------------------------------------
// Save, restore and snapshot

void wqVehicleThruster::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(owner);
    savefile->WriteInt(fx);
    savefile->WriteVec3(offset);
    savefile->WriteVec3(direction);
    savefile->WriteFloat(soundDistance);
    savefile->WriteBool(soundPlaying);
    savefile->WriteBool(soundMaster);
    savefile->WriteVec3(thrust);
}

// Reads in exactly the order Save writes; a new field must go into both at the same place.
void wqVehicleThruster::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadInt(fx);
    savefile->ReadVec3(offset);
    savefile->ReadVec3(direction);
    savefile->ReadFloat(soundDistance);
    savefile->ReadBool(soundPlaying);
    savefile->ReadBool(soundMaster);
    savefile->ReadVec3(thrust);
}

void wqVehicleThruster::WriteToSnapshot(zkBitMsgDelta& msg) const {
    WriteBindToSnapshot(msg);
    GetPhysics()->WriteToSnapshot(msg);
    msg.WriteBits(owner, 32);
    msg.WriteBits(fx, 32);
    WriteVector(msg, offset);
    WriteVector(msg, direction);
    msg.WriteBits(FloatBits(soundDistance), 32);
    msg.WriteBits(soundPlaying ? 1 : 0, 1);
    msg.WriteBits(soundMaster ? 1 : 0, 1);
    WriteVector(msg, thrust);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
}

void wqVehicleThruster::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadBindFromSnapshot(msg);
    GetPhysics()->ReadFromSnapshot(msg);
    const int newOwner = msg.ReadBits(32);
    const int newFx = msg.ReadBits(32);
    // Both handles are already read, so the stream stays in step even when one is refused. A
    // handle that names no live entity here leaves the old one in place.
    if (newOwner != owner && gameLocal.EntityForHandle(newOwner) != nullptr) {
        owner = newOwner;
    }
    if (newFx != fx && gameLocal.EntityForHandle(newFx) != nullptr) {
        fx = newFx;
    }
    offset = ReadVector(msg);
    direction = ReadVector(msg);
    soundDistance = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    soundPlaying = msg.ReadBits(1) != 0;
    soundMaster = msg.ReadBits(1) != 0;
    thrust = ReadVector(msg);
    // Visibility has to be settled first, because MatchFxToVisibility compares the smoke with it.
    MatchHidden(msg.ReadBits(1) != 0);
    MatchFxToVisibility();
}

// A snapshot changes visibility without going through SetActive, so the effect is switched here,
// and only when the two differ.
void wqVehicleThruster::MatchFxToVisibility() {
    zkEntity* smoke = GetFx();
    if (smoke == nullptr || !smoke->IsType(zkEntityFx::Type) || smoke->IsHidden() == IsHidden()) {
        return;
    }
    auto* effect = static_cast<zkEntityFx*>(smoke);
    effect->BecomeActive(THINK_GENERAL);
    if (!IsHidden()) {
        effect->SetEffectOn(true);
        effect->entityFlags.hidden = false;
    } else {
        effect->SetEffectOn(false);
        effect->entityFlags.hidden = true;
    }
}
