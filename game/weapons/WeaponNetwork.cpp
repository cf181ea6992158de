// How the weapon travels to network clients (its snapshot fields and its
// three client events) and how it goes into and out of save games.

#include <algorithm>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "sound/SoundShader.h"

namespace {

constexpr int RELOAD_EVENT_MAX_AGE_MS = 1000;

// The most and least a signed field of that many bits holds.
int FieldMax(int bits) { return (1 << (bits - 1)) - 1; }
// A two's complement field reaches one further below zero than above: 8 bits give -128 to 127.
// Both helpers take the plain, positive width, from 1 to 31; a width of 32 would overflow the
// shift arithmetic in FieldMax.
int FieldMin(int bits) { return -(1 << (bits - 1)); }

}  // namespace

// ---- snapshots ----

// A clip beyond what the field holds is sent as the nearest value it holds,
// never wrapped round to the other sign.
void zkWeapon::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // GetClipBits() is negative, which is how the message calls are told that the field is signed.
    // The limit helpers need the plain width, hence the minus sign here and the unchanged value in
    // the write below.
    const int bits = -GetClipBits();
    // With an 8-bit field, for example, a clip of 200 goes out as 127; without the clamp its low
    // eight bits would read back as -56.
    msg.WriteBits(std::clamp(ammoClip, FieldMin(bits), FieldMax(bits)), GetClipBits());
    msg.WriteBits(worldModel, HANDLE_BITS);
    msg.WriteBits(lightOn ? 1 : 0, 1);
    msg.WriteBits(isFiring ? 1 : 0, 1);
}

// Takes the fields in the order and widths WriteToSnapshot wrote them: clip, world model, light,
// firing. The stream carries no field names, so a change on one side must be matched on the other
// or the later fields are read from the wrong bits.
void zkWeapon::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ammoClip = msg.ReadBits(GetClipBits());
    // The handle goes into a local first, so its bits are consumed even when the value is then
    // turned down.
    const int sentWorldModel = msg.ReadBits(HANDLE_BITS);
    // A handle is taken over only if the entity it resolves to here passes IsWorldModel. Otherwise
    // the weapon keeps the world model it had, and the next snapshot gets to try again.
    if (sentWorldModel != worldModel && IsWorldModel(gameLocal.EntityForHandle(sentWorldModel))) {
        worldModel = sentWorldModel;
    }
    // Kept apart from lightOn because the old value is still needed for the comparison at the end.
    const bool sentLight = msg.ReadBits(1) != 0;
    isFiring = msg.ReadBits(1) != 0;
    // The script flag is driven from the snapshot just for weapons held by other players. The
    // local player's own weapon and a weapon without an owner get isFiring but no state change.
    if (GetOwner() != nullptr && GetOwner()->entityNumber != gameLocal.localClientNum && WEAPON_NETFIRING != nullptr) {
        // The flag still holds its value from before this snapshot, so it must be tested before it
        // is overwritten below. Going from 0 to firing requests the "Fire" state once; a following
        // snapshot that still says firing finds 1 and leaves idealState alone.
        if (*WEAPON_NETFIRING == 0 && isFiring) {
            idealState = "Fire";
        }
        *WEAPON_NETFIRING = isFiring ? 1 : 0;
    }
    // lightOn itself is not assigned here. A difference from the server's value is handed to
    // Reload(), and equal values cause no call.
    if (sentLight != lightOn) {
        Reload();
    }
}

// Returns true for the three weapon events, even when one is ignored for age or for an unlinked
// script variable, and leaves other event numbers to the base class. The script learns of reloads
// through linked variables, each tested for null before use.
bool zkWeapon::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    switch (event) {
        case EVENT_RELOAD:
            // The age is local game time minus the event's own time. A reload 400 ms old is still
            // passed on; one exactly 1000 ms old is dropped, so that a client does not begin a
            // reload long after it happened.
            if (gameLocal.time - time < RELOAD_EVENT_MAX_AGE_MS && WEAPON_NETRELOAD != nullptr) {
                *WEAPON_NETRELOAD = 1;
                // An end flag left from an earlier reload is cleared, or the script could take it
                // for the end of the one just begun.
                if (WEAPON_NETENDRELOAD != nullptr) {
                    *WEAPON_NETENDRELOAD = 0;
                }
            }
            return true;
        case EVENT_ENDRELOAD:
            // Unlike the start, the end has no age limit: a late end still lets a reload finish.
            if (WEAPON_NETENDRELOAD != nullptr) {
                *WEAPON_NETENDRELOAD = 1;
            }
            return true;
        case EVENT_CHANGESKIN: {
            // Event_SetSkin writes this as 32 bits, so -1 for "no skin" survives the trip.
            const int sentIndex = msg.ReadBits(32);
            // The server's index is translated to the matching declaration on this client. -1 is
            // not an index and must bypass the remapping.
            const int index = sentIndex == -1 ? -1 : gameLocal.ClientRemapDecl(DECL_SKIN, sentIndex);
            ApplySkin(SkinByIndex(index));
            return true;
        }
        default:
            return zkEntity::ClientReceiveEvent(event, time, msg);
    }
}

// ---- save games ----

// A weapon that was spawned rather than restored has no weapon definition;
// its save names the entity definition it was spawned from instead, so that
// the save loads again.
const char* zkWeapon::SavedDefName() const { return weaponDef != nullptr ? weaponDef->GetName() : GetEntityDefName(); }

// The save is a plain sequence of values. Restore has to read the same types in the same order, so
// a field added, removed or moved here needs the same change there.
void zkWeapon::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(status);
    savefile->WriteObject(thread);
    savefile->WriteString(currentState.c_str());
    savefile->WriteString(idealState.c_str());
    savefile->WriteInt(animBlendFrames);
    savefile->WriteInt(animDoneTime);
    savefile->WriteBool(scriptLinked);
    savefile->WriteObject(GetOwner());
    savefile->WriteInt(worldModel);
    savefile->WriteInt(lowerTime);
    savefile->WriteFloat(lowerDistance);
    savefile->WriteInt(lowerStartTime);
    savefile->WriteFloat(lowerStart);
    savefile->WriteFloat(lowerEnd);
    savefile->WriteFloat(lowerOffset);
    savefile->WriteBool(lowered);
    savefile->WriteBool(disabled);
    savefile->WriteInt(weaponLevel);
    savefile->WriteVec3(playerViewOrigin);
    savefile->WriteMat3(playerViewAxis);
    savefile->WriteVec3(viewWeaponOrigin);
    savefile->WriteMat3(viewWeaponAxis);
    savefile->WriteVec3(muzzleOrigin);
    savefile->WriteMat3(muzzleAxis);
    savefile->WriteVec3(pushVelocity);
    savefile->WriteString(SavedDefName());
    savefile->WriteFloat(meleeDistance);
    savefile->WriteString(meleeDefName.c_str());
    savefile->WriteInt(brassDelay);
    savefile->WriteString(iconName.c_str());
    savefile->WriteRenderLight(guiLight);
    savefile->WriteRenderLight(muzzleFlash);
    savefile->WriteRenderLight(worldMuzzleFlash);
    savefile->WriteVec3(flashColor);
    savefile->WriteInt(muzzleFlashEnd);
    savefile->WriteInt(flashTime);
    savefile->WriteBool(lightOn);
    savefile->WriteBool(silentFire);
    savefile->WriteInt(kickEndTime);
    savefile->WriteInt(muzzleKickTime);
    savefile->WriteInt(muzzleKickMaxTime);
    savefile->WriteAngles(muzzleKickAngles);
    savefile->WriteVec3(muzzleKickOffset);
    savefile->WriteInt(ammoType);
    savefile->WriteInt(ammoRequired);
    savefile->WriteInt(clipSize);
    savefile->WriteInt(ammoClip);
    savefile->WriteInt(lowAmmo);
    savefile->WriteBool(powerAmmo);
    // Holds a slot that Restore reads and throws away. Dropping it on one side would shift zoomFov
    // and all that follows.
    savefile->WriteInt(0);
    savefile->WriteInt(zoomFov);
    // Eight joint numbers, in the same order as the pointer list in Restore; swapping two in one
    // list would silently exchange those joints after a load.
    for (const int joint : {barrelJointView, flashJointView, ejectJointView, auxJointView1, auxJointView2,
                            flashJointWorld, auxJointWorld1, auxJointWorld2}) {
        savefile->WriteInt(joint);
    }
    savefile->WriteBool(lowerResetFlag);
    savefile->WriteDecl(readySound);
    savefile->WriteDecl(launchParticle);
    savefile->WriteInt(launchTime);
    savefile->WriteBool(launchParticleFlag);
    savefile->WriteDecl(strikeParticle);
    savefile->WriteInt(strikeTime);
    savefile->WriteVec3(strikePos);
    savefile->WriteMat3(strikeAxis);
    savefile->WriteInt(nextStrikeTime);
    savefile->WriteBool(nozzleFx);
    savefile->WriteInt(nozzleFxFade);
    savefile->WriteInt(nozzleFxTime);
    savefile->WriteInt(nozzleGlowHandle);
    savefile->WriteRenderLight(nozzleGlow);
    savefile->WriteVec3(nozzleGlowColor);
    savefile->WriteMaterial(nozzleGlowShader);
    savefile->WriteFloat(nozzleGlowRadius);
    savefile->WriteInt(weaponAngleOffsetAverages);
    savefile->WriteFloat(weaponAngleOffsetScale);
    savefile->WriteFloat(weaponAngleOffsetMax);
    savefile->WriteFloat(weaponOffsetTime);
    savefile->WriteFloat(weaponOffsetScale);
    savefile->WriteBool(allowDrop);
    // The projectile is stored as an object reference, not as the handle the weapon holds; Restore
    // makes a new handle from it.
    savefile->WriteObject(PendingProjectile());
}

void zkWeapon::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(status);
    savefile->ReadObject(thread);
    // Event_WeaponState goes through this thread to stop the interpreter, so a save without one is
    // reported before the weapon can be used.
    if (thread == nullptr) {
        savefile->Error("zkWeapon::Restore: '%s' has no script thread", GetName());
    }
    savefile->ReadString(currentState);
    savefile->ReadString(idealState);
    savefile->ReadInt(animBlendFrames);
    savefile->ReadInt(animDoneTime);
    savefile->ReadBool(scriptLinked);
    // A weapon whose script object was never set up has no fields to link.
    if (scriptObject.HasObject()) {
        // Save writes the scriptLinked flag but none of the links themselves, so they are made
        // again from the script object.
        LinkScriptVariables();
    }
    // Read into a local because the owner is set through SetOwner, not by writing a member.
    zkPlayer* savedOwner = nullptr;
    savefile->ReadObject(savedOwner);
    SetOwner(savedOwner);
    savefile->ReadInt(worldModel);
    savefile->ReadInt(lowerTime);
    savefile->ReadFloat(lowerDistance);
    savefile->ReadInt(lowerStartTime);
    savefile->ReadFloat(lowerStart);
    savefile->ReadFloat(lowerEnd);
    savefile->ReadFloat(lowerOffset);
    savefile->ReadBool(lowered);
    savefile->ReadBool(disabled);
    savefile->ReadInt(weaponLevel);
    savefile->ReadVec3(playerViewOrigin);
    savefile->ReadMat3(playerViewAxis);
    savefile->ReadVec3(viewWeaponOrigin);
    savefile->ReadMat3(viewWeaponAxis);
    savefile->ReadVec3(muzzleOrigin);
    savefile->ReadMat3(muzzleAxis);
    savefile->ReadVec3(pushVelocity);
    zkStr defName;
    savefile->ReadString(defName);
    // The definition is set before the remaining fields are read, so that saved values such as
    // clip size and ammunition replace whatever the definition may supply. Moving this call to the
    // end could undo them.
    SetWeaponDef(defName.c_str());
    savefile->ReadFloat(meleeDistance);
    savefile->ReadString(meleeDefName);
    savefile->ReadInt(brassDelay);
    savefile->ReadString(iconName);
    savefile->ReadRenderLight(guiLight);
    savefile->ReadRenderLight(muzzleFlash);
    savefile->ReadRenderLight(worldMuzzleFlash);
    savefile->ReadVec3(flashColor);
    savefile->ReadInt(muzzleFlashEnd);
    savefile->ReadInt(flashTime);
    savefile->ReadBool(lightOn);
    savefile->ReadBool(silentFire);
    savefile->ReadInt(kickEndTime);
    savefile->ReadInt(muzzleKickTime);
    savefile->ReadInt(muzzleKickMaxTime);
    savefile->ReadAngles(muzzleKickAngles);
    savefile->ReadVec3(muzzleKickOffset);
    savefile->ReadInt(ammoType);
    savefile->ReadInt(ammoRequired);
    savefile->ReadInt(clipSize);
    savefile->ReadInt(ammoClip);
    savefile->ReadInt(lowAmmo);
    savefile->ReadBool(powerAmmo);
    // Consumes the constant 0 that Save writes at this point.
    int placeholder = 0;
    savefile->ReadInt(placeholder);
    savefile->ReadInt(zoomFov);
    // The list holds pointers so that the loop fills the members themselves and not copies.
    for (int* joint : {&barrelJointView, &flashJointView, &ejectJointView, &auxJointView1, &auxJointView2,
                       &flashJointWorld, &auxJointWorld1, &auxJointWorld2}) {
        savefile->ReadInt(*joint);
    }
    savefile->ReadBool(lowerResetFlag);
    savefile->ReadSoundShader(readySound);
    savefile->ReadParticle(launchParticle);
    savefile->ReadInt(launchTime);
    savefile->ReadBool(launchParticleFlag);
    savefile->ReadParticle(strikeParticle);
    savefile->ReadInt(strikeTime);
    savefile->ReadVec3(strikePos);
    savefile->ReadMat3(strikeAxis);
    savefile->ReadInt(nextStrikeTime);
    savefile->ReadBool(nozzleFx);
    savefile->ReadInt(nozzleFxFade);
    savefile->ReadInt(nozzleFxTime);
    // A light handle names a light of the render world the save was written
    // in; this one holds none of the weapon's, and freeing it would free another's.
    int savedGlowHandle = -1;
    savefile->ReadInt(savedGlowHandle);
    // The saved number is read just to keep the stream in step. -1 marks the glow as having no
    // light yet.
    nozzleGlowHandle = -1;
    savefile->ReadRenderLight(nozzleGlow);
    savefile->ReadVec3(nozzleGlowColor);
    savefile->ReadMaterial(nozzleGlowShader);
    savefile->ReadFloat(nozzleGlowRadius);
    savefile->ReadInt(weaponAngleOffsetAverages);
    savefile->ReadFloat(weaponAngleOffsetScale);
    savefile->ReadFloat(weaponAngleOffsetMax);
    savefile->ReadFloat(weaponOffsetTime);
    savefile->ReadFloat(weaponOffsetScale);
    savefile->ReadBool(allowDrop);
    zkEntity* savedProjectile = nullptr;
    savefile->ReadObject(savedProjectile);
    // Turns the restored object into a handle of the running game, the form in which projectileEnt
    // is kept.
    projectileEnt = gameLocal.HandleOf(savedProjectile);
}
