// The weapon in snapshots and save games.

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

namespace {

// A controller block the weapon has no controller for: the same widths, all zero.
void WriteEmptyControllerBlock(zkBitMsgDelta& msg, int clipBits) {
    msg.WriteBits(0, HANDLE_BITS);
    msg.WriteBits(0, HANDLE_BITS);
    msg.WriteBits(0, clipBits);
}

// Discards one controller's share of the message. The bits must be consumed even without a
// controller, or the aside flag and the bind data after them would be read from the wrong place.
void SkipControllerBlock(zkBitMsgDelta& msg, int clipBits) {
    msg.ReadBits(HANDLE_BITS);
    msg.ReadBits(HANDLE_BITS);
    msg.ReadBits(clipBits);
}

// The sent handle when it differs from the held one and names a live entity; the held one otherwise.
int TakeHandle(int held, int sent) {
    // A handle that does not resolve leaves the held one untouched, so a later snapshot can still
    // bring the entity in.
    return sent != held && gameLocal.EntityForHandle(sent) != nullptr ? sent : held;
}
}  // namespace

// The order is owner, world model, primary block, alternate block, aside flag, bind data.
// ReadFromSnapshot has to consume the same widths in the same order.
void wqWeapon::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(owner, HANDLE_BITS);
    msg.WriteBits(worldModel, HANDLE_BITS);
    for (const wqWeaponFireController* controller : {fireController, altFireController}) {
        if (controller != nullptr) {
            controller->WriteToSnapshot(msg);
        } else {
            WriteEmptyControllerBlock(msg, GetClipBits());
        }
    }
    msg.WriteBits(ScriptFlag(WEAPON_ASIDEWEAPON) ? 1 : 0, 1);
    WriteBindToSnapshot(msg);
}

// A weapon whose owner has not reached this machine yet keeps waiting: the
// whole snapshot is read so the message stays in step, and the set-up
// happens with the first snapshot whose owner resolves.
void wqWeapon::ReadFromSnapshot(zkBitMsgDelta& msg) {
    owner = TakeHandle(owner, msg.ReadBits(HANDLE_BITS));
    const int sentWorldModel = msg.ReadBits(HANDLE_BITS);
    const int newWorldModel =
        IsWorldModel(gameLocal.EntityForHandle(sentWorldModel)) ? TakeHandle(worldModel, sentWorldModel) : worldModel;
    const bool worldModelChanged = newWorldModel != worldModel;
    worldModel = newWorldModel;
    const bool ownerKnown = GetOwner() != nullptr;
    // A null weaponDecl marks a weapon not set up yet. Set-up runs before the controller blocks
    // are read, so the controllers and the clip width used below are the ones it leaves behind.
    if (weaponDecl == nullptr && ownerKnown) {
        SetOwner(GetOwner());
        SetupWeapon(spawnArgs.GetString("classname"));
    }
    // World joint numbers belong to one model, so after a change the nozzle, barrel and eject
    // joints are all looked up again, and only once SetupWorldModel has put the new model in
    // place.
    if (worldModelChanged && weaponDict != nullptr) {
        SetupWorldModel(*weaponDict);
        GetJointHandles(weaponDict->GetString("nozzleJoint"), nozzleJoint);
        for (wqWeaponFireController* controller : {fireController, altFireController}) {
            if (controller != nullptr) {
                controller->FindJoints();
            }
        }
    }
    for (wqWeaponFireController* controller : {fireController, altFireController}) {
        if (controller != nullptr) {
            controller->ReadFromSnapshot(msg);
        } else {
            SkipControllerBlock(msg, GetClipBits());
        }
    }
    const bool aside = msg.ReadBits(1) != 0;
    SetScriptFlag(WEAPON_ASIDEWEAPON, aside);
    ReadBindFromSnapshot(msg);
}

// Restore reads these fields back in exactly this order, so a field added here needs its
// counterpart at the same position there.
void wqWeapon::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(status);
    savefile->WriteObject(thread);
    savefile->WriteString(state.c_str());
    savefile->WriteString(idealState.c_str());
    savefile->WriteInt(animBlendFrames);
    savefile->WriteInt(animDoneTime);
    savefile->WriteInt(owner);
    savefile->WriteInt(worldModel);
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteObject(fireController);
    savefile->WriteObject(altFireController);
    savefile->WriteTrace(eyeTrace);
    savefile->WriteVec3(visualOffset);
    savefile->WriteInt(handedness);
    savefile->WriteVec3(pushVelocity);
    // The declaration is saved by name, with an empty string for none, because its pointer means
    // nothing in another session.
    savefile->WriteString(weaponDecl != nullptr ? weaponDecl->GetName() : "");
    savefile->WriteString(icon.c_str());
    savefile->WriteInt(muzzleKickEnd);
    savefile->WriteBool(spareFlag);
    savefile->WriteInt(zoomFov);
    savefile->WriteInt(weaponAngleOffsetAverages);
    savefile->WriteFloat(weaponAngleOffsetScale);
    savefile->WriteFloat(weaponAngleOffsetMax);
    savefile->WriteFloat(weaponOffsetTime);
    savefile->WriteFloat(weaponOffsetScale);
    savefile->WriteBool(nozzleFx);
    savefile->WriteInt(nozzleJoint.view);
    savefile->WriteInt(nozzleJoint.world);
    savefile->WriteRenderLight(nozzleGlow);
    savefile->WriteVec3(nozzleGlowColor);
    savefile->WriteMaterial(nozzleGlowMaterial);
    savefile->WriteFloat(nozzleGlowRadius);
    savefile->WriteVec3(nozzleGlowOffset);
}

// A weapon deletes its controllers with itself, so a save that names one
// controller twice (for both fires, or for two weapons) would free it twice.
// The weapons restored before this one already hold theirs; the others hold
// none yet, so the second of any two claims is the one refused.
void wqWeapon::RefuseSharedControllers(zkRestoreGame* savefile, const wqWeaponFireController* fire,
                                       const wqWeaponFireController* altFire) const {
    if (fire != nullptr && fire == altFire) {
        savefile->Error("wqWeapon::Restore: '%s' names one fire controller for both fires", GetName());
    }
    for (int i = 1; i < savefile->NumObjects(); i++) {
        const zkClass* obj = savefile->GetObject(i);
        if (obj == this || obj == nullptr || !obj->IsType(wqWeapon::Type)) {
            continue;
        }
        const auto* other = static_cast<const wqWeapon*>(obj);
        // Both claims are checked against both of the other weapon's slots, so a primary
        // controller that is another weapon's alternate is caught too.
        for (const wqWeaponFireController* claimed : {fire, altFire}) {
            if (claimed != nullptr &&
                (claimed == other->fireController || claimed == other->altFireController)) {
                savefile->Error("wqWeapon::Restore: '%s' names a fire controller '%s' already holds", GetName(),
                                other->GetName());
            }
        }
    }
}

void wqWeapon::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(status);
    savefile->ReadObject(thread);
    if (thread == nullptr) {
        savefile->Error("wqWeapon::Restore: '%s' has no script thread", GetName());
    }
    savefile->ReadString(state);
    savefile->ReadString(idealState);
    savefile->ReadInt(animBlendFrames);
    savefile->ReadInt(animDoneTime);
    // The script fields are pointers into the script object's memory and are not in the save. They
    // are dropped first and bound again only if there is an object to point into.
    ClearScriptFields();
    if (scriptObject.HasObject()) {
        BindScriptFields();
    }
    savefile->ReadInt(owner);
    savefile->ReadInt(worldModel);
    savefile->ReadEmbeddedObject(physicsObj);
    // The physics state was read in place into the member, and the entity still has to be told to
    // use it.
    SetPhysics(&physicsObj);
    // The controllers stay in locals until the sharing check has run, so this weapon does not yet
    // hold them while the others are searched.
    wqWeaponFireController* fire = nullptr;
    wqWeaponFireController* altFire = nullptr;
    savefile->ReadObject(fire);
    savefile->ReadObject(altFire);
    RefuseSharedControllers(savefile, fire, altFire);
    fireController = fire;
    altFireController = altFire;
    savefile->ReadTrace(eyeTrace);
    savefile->ReadVec3(visualOffset);
    savefile->ReadInt(handedness);
    savefile->ReadVec3(pushVelocity);
    zkStr declName;
    savefile->ReadString(declName);
    // Both pointers are cleared first so that an empty name leaves the weapon without a
    // declaration. The dictionary is part of the declaration and is therefore derived from it, not
    // saved.
    weaponDecl = nullptr;
    weaponDict = nullptr;
    if (declName.Length() > 0) {
        weaponDecl = gameLocal.FindEntityDef(declName.c_str(), false);
        if (weaponDecl == nullptr) {
            gameLocal.Error("Unknown weaponDef:  %s\n", declName.c_str());
        }
        weaponDict = &EntityDefDict(weaponDecl);
    }
    savefile->ReadString(icon);
    savefile->ReadInt(muzzleKickEnd);
    savefile->ReadBool(spareFlag);
    savefile->ReadInt(zoomFov);
    savefile->ReadInt(weaponAngleOffsetAverages);
    savefile->ReadFloat(weaponAngleOffsetScale);
    savefile->ReadFloat(weaponAngleOffsetMax);
    savefile->ReadFloat(weaponOffsetTime);
    savefile->ReadFloat(weaponOffsetScale);
    savefile->ReadBool(nozzleFx);
    savefile->ReadInt(nozzleJoint.view);
    savefile->ReadInt(nozzleJoint.world);
    savefile->ReadRenderLight(nozzleGlow);
    // A renderer handle does not outlive the session. With -1 the next UpdateNozzleGlow that gets
    // past its checks adds the light anew.
    nozzleGlowHandle = -1;
    savefile->ReadVec3(nozzleGlowColor);
    savefile->ReadMaterial(nozzleGlowMaterial);
    savefile->ReadFloat(nozzleGlowRadius);
    savefile->ReadVec3(nozzleGlowOffset);
}
