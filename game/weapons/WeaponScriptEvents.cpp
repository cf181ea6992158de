// The weapon's script events: the script reports its status and state,
// plays animations, sets skins and light parameters, and asks for ammunition,
// launches and strikes (the firing events are in WeaponFiring.cpp).

#include <cstring>

#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/actors/ActorAnimState.h"
#include "game/entity/EntityChannels.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"

// Each definition gives the script name, the argument letters and the result letter. The letters
// must agree with the handler: d is an int, f a float, s a string and e an entity, and the result
// letter must match the zkThread::Return call the handler makes.
const zkEventDef EV_Weapon_AddToClip("addToClip", "d");
const zkEventDef EV_Weapon_AllowDrop("allowDrop", "d");
const zkEventDef EV_Weapon_AmmoAvailable("ammoAvailable", nullptr, 'f');
const zkEventDef EV_Weapon_AmmoInClip("ammoInClip", nullptr, 'f');
const zkEventDef EV_Weapon_AutoReload("autoReload", nullptr, 'f');
const zkEventDef EV_Weapon_Clear("<clear>");
const zkEventDef EV_Weapon_ClipSize("clipSize", nullptr, 'f');
const zkEventDef EV_Weapon_CreateProjectile("createProjectile", nullptr, 'e');
const zkEventDef EV_Weapon_EjectBrass("ejectBrass");
const zkEventDef EV_Weapon_Flashlight("flashlight", "d");
const zkEventDef EV_Weapon_GetOwner("getOwner", nullptr, 'e');
const zkEventDef EV_Weapon_GetWorldModel("getWorldModel", nullptr, 'e');
const zkEventDef EV_Weapon_IsInvisible("isInvisible", nullptr, 'f');
const zkEventDef EV_Weapon_LaunchProjectiles("launchProjectiles", "dffff");
const zkEventDef EV_Weapon_Melee("melee", nullptr, 'd');
const zkEventDef EV_Weapon_NetEndReload("netEndReload");
const zkEventDef EV_Weapon_NetReload("netReload");
const zkEventDef EV_Weapon_NextWeapon("nextWeapon");
// "sd" stands for a string and an int, which Event_WeaponState receives as the state name and the
// blend frames.
const zkEventDef EV_Weapon_State("weaponState", "sd");
const zkEventDef EV_Weapon_TotalAmmoCount("totalAmmoCount", nullptr, 'f');
const zkEventDef EV_Weapon_UseAmmo("useAmmo", "d");
const zkEventDef EV_Weapon_WeaponHolstered("weaponHolstered");
const zkEventDef EV_Weapon_WeaponLowering("weaponLowering");
const zkEventDef EV_Weapon_WeaponOutOfAmmo("weaponOutOfAmmo");
const zkEventDef EV_Weapon_WeaponReady("weaponReady");
const zkEventDef EV_Weapon_WeaponReloading("weaponReloading");
const zkEventDef EV_Weapon_WeaponRising("weaponRising");

// Definitions the weapon shares with actors and lights: a definition of the
// same name and format takes the first one's number.
namespace {
// Name and format must stay the same as in the shared definitions; a change to either here would
// give the weapon a separate event.
const zkEventDef EV_Weapon_PlayAnim("playAnim", "ds", 'd');
const zkEventDef EV_Weapon_PlayCycle("playCycle", "ds", 'd');
const zkEventDef EV_Weapon_SetBlendFrames("setBlendFrames", "dd");
const zkEventDef EV_Weapon_GetBlendFrames("getBlendFrames", "d", 'd');
const zkEventDef EV_Weapon_AnimDone("animDone", "dd", 'd');
const zkEventDef EV_Weapon_GetLightParm("getLightParm", "d", 'f');
const zkEventDef EV_Weapon_SetLightParm("setLightParm", "df");
const zkEventDef EV_Weapon_SetLightParms("setLightParms", "ffff");
}  // namespace

// Ties each event to its handler. A definition above has no effect on the weapon until it has a
// row here, and EV_SetSkinNumber is a shared event that gets the weapon's own handler.
ZK_CLASS_DECLARATION(zkAnimatedEntity, zkWeapon)
    ZK_EVENT(EV_Weapon_Clear, zkWeapon::Event_Clear)
    ZK_EVENT(EV_Weapon_GetOwner, zkWeapon::Event_GetOwner)
    ZK_EVENT(EV_Weapon_State, zkWeapon::Event_WeaponState)
    ZK_EVENT(EV_Weapon_WeaponReady, zkWeapon::Event_WeaponReady)
    ZK_EVENT(EV_Weapon_WeaponOutOfAmmo, zkWeapon::Event_WeaponOutOfAmmo)
    ZK_EVENT(EV_Weapon_WeaponReloading, zkWeapon::Event_WeaponReloading)
    ZK_EVENT(EV_Weapon_WeaponHolstered, zkWeapon::Event_WeaponHolstered)
    ZK_EVENT(EV_Weapon_WeaponRising, zkWeapon::Event_WeaponRising)
    ZK_EVENT(EV_Weapon_WeaponLowering, zkWeapon::Event_WeaponLowering)
    ZK_EVENT(EV_Weapon_UseAmmo, zkWeapon::Event_UseAmmo)
    ZK_EVENT(EV_Weapon_AddToClip, zkWeapon::Event_AddToClip)
    ZK_EVENT(EV_Weapon_AmmoInClip, zkWeapon::Event_AmmoInClip)
    ZK_EVENT(EV_Weapon_AmmoAvailable, zkWeapon::Event_AmmoAvailable)
    ZK_EVENT(EV_Weapon_TotalAmmoCount, zkWeapon::Event_TotalAmmoCount)
    ZK_EVENT(EV_Weapon_ClipSize, zkWeapon::Event_ClipSize)
    ZK_EVENT(EV_Weapon_PlayAnim, zkWeapon::Event_PlayAnim)
    ZK_EVENT(EV_Weapon_PlayCycle, zkWeapon::Event_PlayCycle)
    ZK_EVENT(EV_Weapon_SetBlendFrames, zkWeapon::Event_SetBlendFrames)
    ZK_EVENT(EV_Weapon_GetBlendFrames, zkWeapon::Event_GetBlendFrames)
    ZK_EVENT(EV_Weapon_AnimDone, zkWeapon::Event_AnimDone)
    ZK_EVENT(EV_Weapon_NextWeapon, zkWeapon::Event_NextWeapon)
    ZK_EVENT(EV_SetSkinNumber, zkWeapon::Event_SetSkin)
    ZK_EVENT(EV_Weapon_Flashlight, zkWeapon::Event_Flashlight)
    ZK_EVENT(EV_Weapon_GetLightParm, zkWeapon::Event_GetLightParm)
    ZK_EVENT(EV_Weapon_SetLightParm, zkWeapon::Event_SetLightParm)
    ZK_EVENT(EV_Weapon_SetLightParms, zkWeapon::Event_SetLightParms)
    ZK_EVENT(EV_Weapon_LaunchProjectiles, zkWeapon::Event_LaunchProjectiles)
    ZK_EVENT(EV_Weapon_CreateProjectile, zkWeapon::Event_CreateProjectile)
    ZK_EVENT(EV_Weapon_EjectBrass, zkWeapon::Event_EjectBrass)
    ZK_EVENT(EV_Weapon_Melee, zkWeapon::Event_Melee)
    ZK_EVENT(EV_Weapon_GetWorldModel, zkWeapon::Event_GetWorldModel)
    ZK_EVENT(EV_Weapon_AllowDrop, zkWeapon::Event_AllowDrop)
    ZK_EVENT(EV_Weapon_AutoReload, zkWeapon::Event_AutoReload)
    ZK_EVENT(EV_Weapon_NetReload, zkWeapon::Event_NetReload)
    ZK_EVENT(EV_Weapon_IsInvisible, zkWeapon::Event_IsInvisible)
    ZK_EVENT(EV_Weapon_NetEndReload, zkWeapon::Event_NetEndReload)
ZK_END_CLASS

namespace {

// This is the last valid index, not a count: 0 to 12 are accepted and 13 is an error.
constexpr int LAST_LIGHT_PARM = 12;

// Guards the two handlers that take an index from the script, where it goes on to select an entry
// of a parameter array.
void CheckLightParmIndex(int index) {
    if (index < 0 || index > LAST_LIGHT_PARM) {
        gameLocal.Error("shader parm index (%d) out of range", index);
    }
}

}  // namespace

// Handlers return void; a result reaches the calling script through zkThread.
void zkWeapon::Event_GetOwner() { zkThread::ReturnEntity(GetOwner()); }

void zkWeapon::Event_GetWorldModel() { zkThread::ReturnEntity(GetWorldModel()); }

// Records a request for a new state and does not run it: the name goes to idealState, and the
// blend frames are left for the animations that follow.
void zkWeapon::Event_WeaponState(const char* stateName, int blendFrames) {
    // The name is checked before it is stored, so that a misspelt state is reported at the script
    // call that made it, along with the script object's type.
    if (scriptObject.GetFunction(stateName) == nullptr) {
        gameLocal.Error("Can't find function '%s' in object '%s'", stateName, scriptObject.GetTypeName());
    }
    idealState = stateName;
    // The comparison ignores case, so "fire" counts as well, and a request for another state
    // clears the flag. Snapshots send this flag to clients.
    isFiring = zkStr::CompareNoCase(stateName, "Fire") == 0;
    animBlendFrames = blendFrames;
    // Ends the interpreter's current run, so that the script does not carry on in its old state
    // after asking for a new one.
    thread->GetInterpreter().doneProcessing = true;
}

// ---- status ----

void zkWeapon::Event_WeaponReady() {
    SetStatus(WP_READY);
    // The weapon is up, so the request to raise it is finished. Left set, it would still be there
    // for the script to act on.
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
    // The ready sound is optional; a weapon without one becomes ready silently.
    if (readySound != nullptr) {
        StartSoundShader(readySound, SOUND_CHANNEL_BODY, 0, false, nullptr);
    }
}

void zkWeapon::Event_WeaponOutOfAmmo() {
    SetStatus(WP_OUTOFAMMO);
    // An empty weapon has also finished rising, so the raise request is cleared here just as for a
    // ready one.
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
}

void zkWeapon::Event_WeaponReloading() { SetStatus(WP_RELOAD); }

void zkWeapon::Event_WeaponHolstered() {
    SetStatus(WP_HOLSTERED);
    // Holstering completes a lowering, so that request is cleared.
    SetScriptFlag(WEAPON_LOWERWEAPON, false);
}

void zkWeapon::Event_WeaponRising() {
    SetStatus(WP_RISING);
    // Here it is the opposite request that goes: a weapon on its way up drops a pending lower, and
    // Event_WeaponLowering drops a pending raise. The finished states clear their own request
    // instead.
    SetScriptFlag(WEAPON_LOWERWEAPON, false);
    // The status and flag are set even without an owner; the owner is used only after this check,
    // which is given the event's name.
    if (HasOwnerFor("weaponRising")) {
        GetOwner()->RaiseWeapon();
    }
}

void zkWeapon::Event_WeaponLowering() {
    SetStatus(WP_LOWERING);
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
    if (HasOwnerFor("weaponLowering")) {
        GetOwner()->LowerWeapon();
    }
}

// ---- animations ----

void zkWeapon::Event_PlayAnim(int channel, const char* animName) {
    StartAnimation(channel, animName, false);
    // The event is declared with an int result, so a value is handed back; it is 0 whether or not
    // the animation was found.
    zkThread::ReturnInt(0);
}

void zkWeapon::Event_PlayCycle(int channel, const char* animName) {
    // Differs from Event_PlayAnim in the last argument alone, which asks for a repeating
    // animation.
    StartAnimation(channel, animName, true);
    zkThread::ReturnInt(0);
}

// The channel is ignored: the weapon keeps one blend length for all channels, and
// Event_GetBlendFrames reports that same number whichever channel is asked for.
void zkWeapon::Event_SetBlendFrames(int, int blendFrames) { animBlendFrames = blendFrames; }

void zkWeapon::Event_GetBlendFrames(int) { zkThread::ReturnInt(animBlendFrames); }

void zkWeapon::Event_AnimDone(int, int blendFrames) {
    // Reports done early by the length of the blend, so the next animation can fade in over the
    // end of this one. If the animation ends at 5000 ms and the blend comes to 64 ms, the answer
    // is 1 from 4936 ms on.
    zkThread::ReturnInt(gameLocal.time >= animDoneTime - FramesToMs(blendFrames) ? 1 : 0);
}

// ---- skin and lights ----

// The skin travels as its declaration index, -1 for none; clients learn of it through their own remapped index.
void zkWeapon::Event_SetSkin(int skinIndex) {
    const zkDeclSkin* skin = SkinByIndex(skinIndex);
    ApplySkin(skin);
    // The server's own copy has its skin by now; only the server passes the change on.
    if (gameLocal.isServer) {
        zkBitMsg msg;
        // The message writes into this local buffer, which therefore has to outlive the send call
        // below.
        uint8_t buffer[MAX_EVENT_PARAM_SIZE];
        msg.Init(buffer, sizeof(buffer));
        // -1 is sent as it is, since there is no declaration to remap. The width of 32 must match
        // the read in ClientReceiveEvent.
        msg.WriteBits(skin != nullptr ? gameLocal.ServerRemapDecl(-1, DECL_SKIN, skinIndex) : -1, 32);
        ServerSendEvent(EVENT_CHANGESKIN, &msg, false, -1, -1, false);
    }
}

void zkWeapon::Event_Flashlight(int enable) {
    if (enable != 0) {
        lightOn = true;
        MuzzleFlashLight();
    } else {
        lightOn = false;
        // An end time of 0 lies in the past, so the flash does not run on to its former end.
        muzzleFlashEnd = 0;
    }
}

void zkWeapon::Event_GetLightParm(int index) {
    // Must come before the array access below, which does no checking of its own.
    CheckLightParmIndex(index);
    zkThread::ReturnFloat(muzzleFlash.materialParms[index]);
}

void zkWeapon::Event_SetLightParm(int index, float value) {
    CheckLightParmIndex(index);
    SetFlashLightParm(index, value);
    UpdateVisuals();
}

void zkWeapon::Event_SetLightParms(float parm0, float parm1, float parm2, float parm3) {
    const float parms[4] = {parm0, parm1, parm2, parm3};
    // The four values go to parameters 0 to 3, which need no range check, and the visuals are
    // refreshed once after the loop instead of four times.
    for (int i = 0; i < 4; i++) {
        SetFlashLightParm(i, parms[i]);
    }
    UpdateVisuals();
}

// ---- the owner ----

void zkWeapon::Event_NextWeapon() {
    if (HasOwnerFor("nextWeapon")) {
        GetOwner()->SelectBestWeapon();
    }
}

// Any nonzero value allows dropping. The flag is part of the save game.
void zkWeapon::Event_AllowDrop(int allow) { allowDrop = allow != 0; }

void zkWeapon::Event_AutoReload() {
    // A client answers 0 without looking at the owner, and so does a weapon that has none. The
    // early return keeps a second result from being set.
    if (gameLocal.isClient || !HasOwnerFor("autoReload")) {
        zkThread::ReturnFloat(0.0f);
        return;
    }
    // The setting is reduced to 0 or 1, so a value of 2 reaches the script as 1.
    zkThread::ReturnFloat(GetOwner()->GetUserInfo().GetInt("ui_autoReload") != 0 ? 1.0f : 0.0f);
}

void zkWeapon::Event_IsInvisible() { zkThread::ReturnFloat(0.0f); }

// ---- reload news for clients ----

void zkWeapon::Event_NetReload() {
    // The message has no body: the client needs just the event number and its time, which it uses
    // to drop old reloads.
    if (gameLocal.isServer) {
        ServerSendEvent(EVENT_RELOAD, nullptr, false, -1, -1, false);
    }
}

void zkWeapon::Event_NetEndReload() {
    // Goes out separately from the start, and the client accepts it at whatever age it arrives.
    if (gameLocal.isServer) {
        ServerSendEvent(EVENT_ENDRELOAD, nullptr, false, -1, -1, false);
    }
}
