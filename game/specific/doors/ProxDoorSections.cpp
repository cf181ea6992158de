/*
 * Moves the pieces of a proximity door to a given opening fraction and puts a client's pieces in
 * place. A translator shifts its own origin, while a rotator hands the fraction to the rot master
 * it is bound to, whose turn carries it. On a client, placement is a chain spread over predicted
 * frames: the door gets its snapshot, the section takes the door's place and records it in its
 * spawn keys, and the rot master rebuilds the hinge from its rotator's keys. Both movements are
 * measured from a stored closed placement, so that has to be right before fractions mean anything.
 */
#include "baselib/math/Rotation.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/doors/ProxDoor.h"
#include "game/specific/entity/SpawnKeys.h"

namespace {

constexpr const char* IDENTITY_ROTATION = "1 0 0 0 1 0 0 0 1";

zkMat3 MatrixKey(const zkDict& args, const char* key, const char* defaultText) {
    zkMat3 value = mat3Identity;
    args.GetMatrix(key, defaultText, value);
    return value;
}

}  // namespace

// The offset is in the rotator's own frame, so the axis turns it before it is added. With an
// identity axis, a rotator at 100 0 0 and an offset of 10 0 0 put the hinge at 110 0 0. rot_vector
// is passed on unturned because the reader turns it; doing so here too would apply the axis twice.
zkDict ProxDoorHingeArgs(const zkDict& rotatorArgs, const zkVec3& rotatorOrigin, const zkMat3& rotatorAxis) {
    const zkVec3 origin = rotatorOrigin + VectorKey(rotatorArgs, "section_offset", "0 0 0") * rotatorAxis;
    zkDict args;
    args.Set("origin", origin.ToString(2));
    args.Set("rotation", rotatorAxis.ToString(2));
    args.Set("rot_vector", VectorKey(rotatorArgs, "rot_vector", "0 0 1").ToString(2));
    args.Set("rot_angle", FormatTemp("%f", static_cast<double>(rotatorArgs.GetFloat("rot_angle", "0.0"))));
    return args;
}

wqProxDoorHinge ProxDoorHingeFromArgs(const zkDict& hingeArgs) {
    wqProxDoorHinge hinge;
    hinge.origin = VectorKey(hingeArgs, "origin", "0 0 0");
    hinge.axis = MatrixKey(hingeArgs, "rotation", IDENTITY_ROTATION);
    // Needs hinge.axis from the line before, and mirrors what wqProxDoorRotMaster::Spawn does with
    // the same keys, so the two must change together.
    hinge.rotVector = VectorKey(hingeArgs, "rot_vector", "0 0 1") * hinge.axis;
    hinge.rotAngle = hingeArgs.GetFloat("rot_angle", "0.0");
    return hinge;
}

// --- every section ---

void wqProxDoorSection::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(sectionKind);
    savefile->WriteFloat(proximity);
}

void wqProxDoorSection::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(sectionKind);
    savefile->ReadFloat(proximity);
    // This range test relies on OTHER and TRANSLATOR being the lowest and highest kinds; a kind
    // added past them would be refused on load.
    if (sectionKind < OTHER || sectionKind > TRANSLATOR) {
        savefile->Error("wqProxDoorSection::Restore: bad section kind %d", sectionKind);
    }
}

void wqProxDoorSection::SetOwner(zkEntity* owner) { proxDoor = gameLocal.HandleOf(owner); }

zkEntity* wqProxDoorSection::GetOwner() const { return gameLocal.EntityForHandle(proxDoor); }

void wqProxDoorSection::ClientPredictionThink() {
    Show();
    zkEntity::ClientPredictionThink();
}

void wqProxDoorSection::ReadHandle(zkBitMsgDelta& msg, int& handle) {
    // The 32 bits are consumed even when the handle is then dropped, so the fields that follow
    // stay aligned.
    const int received = msg.ReadBits(32);
    if (gameLocal.EntityForHandle(received) != nullptr) {
        handle = received;
    }
}

// True comes back only from the one call that does the placing, which lets a caller capture the
// start position then. While the door is missing or lacks its snapshot the result is false and the
// next frame tries again.
bool wqProxDoorSection::PlaceOnDoor() {
    if (placed) {
        return false;
    }
    const wqProxDoor* door = PlacedDoor();
    if (door == nullptr) {
        return false;
    }
    SetOrigin(door->GetPhysics()->GetOrigin());
    SetAxis(door->GetPhysics()->GetAxis());
    // The rot master reads these two keys from its rotator, so they are written before placed
    // tells it to go ahead.
    spawnArgs.Set("origin", door->GetPhysics()->GetOrigin().ToString(2));
    spawnArgs.Set("rotation", door->GetPhysics()->GetAxis().ToString(2));
    placed = true;
    return true;
}

void wqProxDoorSection::WriteBindAndDoor(zkBitMsgDelta& msg) const {
    WriteBindToSnapshot(msg);
    msg.WriteBits(proxDoor, 32);
}

void wqProxDoorSection::ReadBindAndDoor(zkBitMsgDelta& msg) {
    ReadBindFromSnapshot(msg);
    ReadHandle(msg, proxDoor);
}

const wqProxDoor* wqProxDoorSection::PlacedDoor() const {
    const zkEntity* owner = GetOwner();
    if (owner == nullptr || !owner->IsType(wqProxDoor::Type)) {
        return nullptr;
    }
    const auto* door = static_cast<const wqProxDoor*>(owner);
    return door->HasSnapshot() ? door : nullptr;
}

// --- sliding sections ---

void wqProxDoorTranslator::Spawn() {
    sectionKind = TRANSLATOR;
    if (spawnArgs.FindKey("section_offset") == nullptr) {
        gameLocal.Warning("No section offset found for '%s'", GetEntityDefName());
    }
    // Without the key the offset is zero, and the section stays put at every fraction.
    sectionOffset = VectorKey(spawnArgs, "section_offset", "0 0 0");
    initialOrigin = GetPhysics()->GetOrigin();
    entityFlags.networkSync = true;
}

void wqProxDoorTranslator::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(initialOrigin);
    savefile->WriteVec3(sectionOffset);
}

void wqProxDoorTranslator::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(initialOrigin);
    savefile->ReadVec3(sectionOffset);
}

// Works from the closed position, not the current one, so repeated calls do not add up: an offset
// of 0 0 80 at fraction 0.25 stands 20 units above the start. Unlike a rotator's, this offset is
// not turned by the section's axis.
void wqProxDoorTranslator::SetProximity(float fraction) {
    SetOrigin(initialOrigin + sectionOffset * fraction);
    proximity = fraction;
}

void wqProxDoorTranslator::ClientPredictionThink() {
    if (PlaceOnDoor()) {
        // Replaces the origin taken in Spawn; otherwise later fractions would slide the section
        // from its old place.
        initialOrigin = GetPhysics()->GetOrigin();
    }
    wqProxDoorSection::ClientPredictionThink();
}

void wqProxDoorTranslator::WriteToSnapshot(zkBitMsgDelta& msg) const { WriteBindAndDoor(msg); }

void wqProxDoorTranslator::ReadFromSnapshot(zkBitMsgDelta& msg) { ReadBindAndDoor(msg); }

// --- swinging sections ---

void wqProxDoorRotator::Spawn() {
    sectionKind = ROTATOR;
    // Single player builds the hinge at once and a server does it through a posted event. A client
    // builds none here and learns the handle from the snapshot.
    if (!gameLocal.isMultiplayer) {
        SpawnRotMaster();
    } else if (!gameLocal.isClient) {
        PostEventMS(&EV_PostSpawn, 0);
        entityFlags.networkSync = true;
    }
}

void wqProxDoorRotator::Save(zkSaveGame* savefile) const { savefile->WriteInt(rotMaster); }

void wqProxDoorRotator::Restore(zkRestoreGame* savefile) { savefile->ReadInt(rotMaster); }

zkEntity* wqProxDoorRotator::GetRotMaster() const { return gameLocal.EntityForHandle(rotMaster); }

void wqProxDoorRotator::SpawnRotMaster() {
    const char* defName = GetEntityDefName();
    if (spawnArgs.FindKey("section_offset") == nullptr) {
        gameLocal.Warning("No section offset found for '%s'", defName);
    }
    if (spawnArgs.FindKey("rot_vector") == nullptr) {
        gameLocal.Warning("No rotation vector found for '%s'", defName);
    }
    if (spawnArgs.FindKey("rot_angle") == nullptr) {
        gameLocal.Warning("No rotation angle found for '%s'", defName);
    }
    zkDict args = ProxDoorHingeArgs(spawnArgs, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis());
    zkEntity* master = gameLocal.SpawnEntityType(wqProxDoorRotMaster::Type, &args);
    if (master == nullptr) {
        gameLocal.Warning("Failed to spawn bindParent for '%s'", defName);
        return;
    }
    // The master's owner is this rotator, not the door; its client think tests for exactly that
    // type.
    static_cast<wqProxDoorRotMaster*>(master)->SetOwner(this);
    rotMaster = gameLocal.HandleOf(master);
    Bind(master, true);
}

void wqProxDoorRotator::SetProximity(float fraction) {
    zkEntity* master = GetRotMaster();
    if (master != nullptr && master->IsType(wqProxDoorSection::Type)) {
        static_cast<wqProxDoorSection*>(master)->SetProximity(fraction);
    }
    proximity = fraction;
}

void wqProxDoorRotator::ClientPredictionThink() {
    PlaceOnDoor();
    wqProxDoorSection::ClientPredictionThink();
}

// The order is door, bind, master, which differs from WriteBindAndDoor, so ReadFromSnapshot below
// must be kept in step with this method.
void wqProxDoorRotator::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(proxDoor, 32);
    WriteBindToSnapshot(msg);
    msg.WriteBits(rotMaster, 32);
}

void wqProxDoorRotator::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadHandle(msg, proxDoor);
    ReadBindFromSnapshot(msg);
    ReadHandle(msg, rotMaster);
}

// --- the hinge ---

void wqProxDoorRotMaster::Spawn() {
    initialAxis = GetPhysics()->GetAxis();
    rotVector = VectorKey(spawnArgs, "rot_vector", "0 0 1") * initialAxis;
    rotAngle = spawnArgs.GetFloat("rot_angle", "0.0");
    entityFlags.networkSync = true;
}

void wqProxDoorRotMaster::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(rotVector);
    savefile->WriteFloat(rotAngle);
    savefile->WriteMat3(initialAxis);
}

void wqProxDoorRotMaster::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(rotVector);
    savefile->ReadFloat(rotAngle);
    savefile->ReadMat3(initialAxis);
}

void wqProxDoorRotMaster::SetProximity(float fraction) {
    // Each turn starts from initialAxis, so a rotAngle of 90 at fraction 0.5 gives 45 degrees
    // however often this is called. rotVector is in world space, hence the turn is applied after
    // the initial axis.
    const zkMat3 turn = zkRotation(vec3Zero, rotVector, fraction * rotAngle).ToMat3();
    SetAxis(initialAxis * turn);
    if ((thinkFlags & THINK_PHYSICS) == 0) {
        BecomeActive(THINK_PHYSICS);
    }
    proximity = fraction;
}

void wqProxDoorRotMaster::ClientPredictionThink() {
    if (!placed) {
        const zkEntity* owner = GetOwner();
        if (owner != nullptr && owner->IsType(wqProxDoorRotator::Type) &&
            static_cast<const wqProxDoorRotator*>(owner)->IsPlaced()) {
            // The keys hold the rotator's closed placement. Its current pose would not do, because
            // once bound it already includes any swing of this master.
            const zkDict& keys = owner->spawnArgs;
            const wqProxDoorHinge hinge = ProxDoorHingeFromArgs(ProxDoorHingeArgs(
                keys, VectorKey(keys, "origin", "0 0 0"), MatrixKey(keys, "rotation", IDENTITY_ROTATION)));
            SetOrigin(hinge.origin);
            SetAxis(hinge.axis);
            initialAxis = hinge.axis;
            rotVector = hinge.rotVector;
            rotAngle = hinge.rotAngle;
            placed = true;
        }
    }
    wqProxDoorSection::ClientPredictionThink();
}

void wqProxDoorRotMaster::WriteToSnapshot(zkBitMsgDelta& msg) const { WriteBindAndDoor(msg); }

void wqProxDoorRotMaster::ReadFromSnapshot(zkBitMsgDelta& msg) { ReadBindAndDoor(msg); }
