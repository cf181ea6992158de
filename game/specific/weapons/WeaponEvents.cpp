// The weapon's script events: the status the script reports, state
// requests, animations, the controllers' ammunition and fire-info answers,
// brass, and the shots themselves.

#include <algorithm>
#include <limits>

#include "game/actors/ActorAnimState.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

// Names the base weapon and other classes declare too: a declaration of the
// same name and format shares the first one's number.
const zkEventDef EV_wqWeapon_State("weaponState", "sd");
const zkEventDef EV_wqWeapon_PlayAnimWhenReady("playAnimWhenReady", "s");

namespace {
// The string after an event's name lists its argument types, and the last character gives the type
// it returns: d for an integer, f for a float, s for a string, e for an entity. A null list means
// no arguments. The format has to agree with the handler's parameters: addToClip is "d" because
// its handler takes an int, while addToAltClip is "f" because its handler takes a float.
const zkEventDef EV_wqWeapon_FireAltProjectiles("fireAltProjectiles");
const zkEventDef EV_wqWeapon_FireProjectiles("fireProjectiles");
const zkEventDef EV_wqWeapon_EjectAltBrass("ejectAltBrass");
const zkEventDef EV_wqWeapon_HasAmmo("hasAmmo", nullptr, 'd');
const zkEventDef EV_wqWeapon_HasAltAmmo("hasAltAmmo", nullptr, 'd');
const zkEventDef EV_wqWeapon_AddToAltClip("addToAltClip", "f");
const zkEventDef EV_wqWeapon_AltAmmoInClip("altAmmoInClip", nullptr, 'f');
const zkEventDef EV_wqWeapon_AltAmmoAvailable("altAmmoAvailable", nullptr, 'f');
const zkEventDef EV_wqWeapon_AltClipSize("altClipSize", nullptr, 'f');
const zkEventDef EV_wqWeapon_GetFireDelay("getFireDelay", nullptr, 'f');
const zkEventDef EV_wqWeapon_GetAltFireDelay("getAltFireDelay", nullptr, 'f');
const zkEventDef EV_wqWeapon_GetString("getString", "s", 's');
const zkEventDef EV_wqWeapon_GetAltString("getAltString", "s", 's');
const zkEventDef EV_wqWeapon_WeaponAside("weaponAside");
const zkEventDef EV_wqWeapon_WeaponPuttingAside("weaponPuttingAside");
const zkEventDef EV_wqWeapon_WeaponUprighting("weaponUprighting");
const zkEventDef EV_wqWeapon_IsAnimPlaying("isAnimPlaying", "s", 'd');
const zkEventDef EV_wqWeapon_SetViewAnglesSensitivity("setViewAnglesSensitivity", "f");
const zkEventDef EV_wqWeapon_HideWeapon("hideWeapon");
const zkEventDef EV_wqWeapon_ShowWeapon("showWeapon");
const zkEventDef EV_wqWeapon_WeaponReady("weaponReady");
const zkEventDef EV_wqWeapon_WeaponOutOfAmmo("weaponOutOfAmmo");
const zkEventDef EV_wqWeapon_WeaponReloading("weaponReloading");
const zkEventDef EV_wqWeapon_WeaponHolstered("weaponHolstered");
}  // namespace
// Shared with the player, in its place among the others: event numbers follow definition order.
const zkEventDef EV_wqWeapon_WeaponRising("weaponRising");
namespace {
const zkEventDef EV_wqWeapon_WeaponLowering("weaponLowering");
const zkEventDef EV_wqWeapon_AddToClip("addToClip", "d");
const zkEventDef EV_wqWeapon_AmmoInClip("ammoInClip", nullptr, 'f');
const zkEventDef EV_wqWeapon_AmmoAvailable("ammoAvailable", nullptr, 'f');
const zkEventDef EV_wqWeapon_ClipSize("clipSize", nullptr, 'f');
const zkEventDef EV_wqWeapon_PlayAnim("playAnim", "ds", 'd');
const zkEventDef EV_wqWeapon_PlayCycle("playCycle", "ds", 'd');
const zkEventDef EV_wqWeapon_AnimDone("animDone", "dd", 'd');
const zkEventDef EV_wqWeapon_NextWeapon("nextWeapon");
const zkEventDef EV_wqWeapon_Flashlight("flashlight", "d");
const zkEventDef EV_wqWeapon_EjectBrass("ejectBrass");
const zkEventDef EV_wqWeapon_GetOwner("getOwner", nullptr, 'e');
const zkEventDef EV_wqWeapon_UseAmmo("useAmmo", "d");
const zkEventDef EV_wqWeapon_UseAltAmmo("useAltAmmo", "d");
// Registered with the weapon's events for scripts that name them; no weapon class answers them.
const zkEventDef EV_wqWeapon_GetSpread("getSpread", nullptr, 'f');
const zkEventDef EV_wqWeapon_GetAltSpread("getAltSpread", nullptr, 'f');
const zkEventDef EV_wqWeapon_AsideInternal("<weaponAside>");

// Lets the clip queries share one null test: the caller passes the getter as a member pointer, and
// a weapon without that controller answers 0. The integer is converted because these events are
// declared to return a float.
float ControllerFloat(const wqWeaponFireController* controller, int (wqWeaponFireController::*get)() const) {
    return controller != nullptr ? static_cast<float>((controller->*get)()) : 0.0f;
}
}  // namespace

// This table ties each event to the method that answers it. A new script event needs both a
// definition above and a line here; the definition alone gives it a name but no handler in this
// class.
ZK_CLASS_DECLARATION(wqAnimatedEntity, wqWeapon)
    ZK_EVENT(EV_wqWeapon_FireAltProjectiles, wqWeapon::Event_FireAltProjectiles)
    ZK_EVENT(EV_wqWeapon_FireProjectiles, wqWeapon::Event_FireProjectiles)
    ZK_EVENT(EV_wqWeapon_PlayAnimWhenReady, wqWeapon::Event_PlayAnimWhenReady)
    ZK_EVENT(EV_WqSpawnFXAlongBone, wqWeapon::Event_SpawnFxAlongBone)
    ZK_EVENT(EV_wqWeapon_EjectAltBrass, wqWeapon::Event_EjectAltBrass)
    ZK_EVENT(EV_wqWeapon_HasAmmo, wqWeapon::Event_HasAmmo)
    ZK_EVENT(EV_wqWeapon_HasAltAmmo, wqWeapon::Event_HasAltAmmo)
    ZK_EVENT(EV_wqWeapon_AddToAltClip, wqWeapon::Event_AddToAltClip)
    ZK_EVENT(EV_wqWeapon_AltAmmoInClip, wqWeapon::Event_AltAmmoInClip)
    ZK_EVENT(EV_wqWeapon_AltAmmoAvailable, wqWeapon::Event_AltAmmoAvailable)
    ZK_EVENT(EV_wqWeapon_AltClipSize, wqWeapon::Event_AltClipSize)
    ZK_EVENT(EV_wqWeapon_GetFireDelay, wqWeapon::Event_GetFireDelay)
    ZK_EVENT(EV_wqWeapon_GetAltFireDelay, wqWeapon::Event_GetAltFireDelay)
    ZK_EVENT(EV_wqWeapon_GetString, wqWeapon::Event_GetString)
    ZK_EVENT(EV_wqWeapon_GetAltString, wqWeapon::Event_GetAltString)
    ZK_EVENT(EV_WqRaise, wqWeapon::Event_Raise)
    ZK_EVENT(EV_wqWeapon_WeaponAside, wqWeapon::Event_WeaponAside)
    ZK_EVENT(EV_wqWeapon_WeaponPuttingAside, wqWeapon::Event_WeaponPuttingAside)
    ZK_EVENT(EV_wqWeapon_WeaponUprighting, wqWeapon::Event_WeaponUprighting)
    ZK_EVENT(EV_wqWeapon_IsAnimPlaying, wqWeapon::Event_IsAnimPlaying)
    ZK_EVENT(EV_wqWeapon_SetViewAnglesSensitivity, wqWeapon::Event_SetViewAnglesSensitivity)
    ZK_EVENT(EV_wqWeapon_HideWeapon, wqWeapon::Event_HideWeapon)
    ZK_EVENT(EV_wqWeapon_ShowWeapon, wqWeapon::Event_ShowWeapon)
    ZK_EVENT(EV_wqWeapon_State, wqWeapon::Event_WeaponState)
    ZK_EVENT(EV_wqWeapon_WeaponReady, wqWeapon::Event_WeaponReady)
    ZK_EVENT(EV_wqWeapon_WeaponOutOfAmmo, wqWeapon::Event_WeaponOutOfAmmo)
    ZK_EVENT(EV_wqWeapon_WeaponReloading, wqWeapon::Event_WeaponReloading)
    ZK_EVENT(EV_wqWeapon_WeaponHolstered, wqWeapon::Event_WeaponHolstered)
    ZK_EVENT(EV_wqWeapon_WeaponRising, wqWeapon::Event_WeaponRising)
    ZK_EVENT(EV_wqWeapon_WeaponLowering, wqWeapon::Event_WeaponLowering)
    ZK_EVENT(EV_wqWeapon_AddToClip, wqWeapon::Event_AddToClip)
    ZK_EVENT(EV_wqWeapon_AmmoInClip, wqWeapon::Event_AmmoInClip)
    ZK_EVENT(EV_wqWeapon_AmmoAvailable, wqWeapon::Event_AmmoAvailable)
    ZK_EVENT(EV_wqWeapon_ClipSize, wqWeapon::Event_ClipSize)
    ZK_EVENT(EV_wqWeapon_PlayAnim, wqWeapon::Event_PlayAnim)
    ZK_EVENT(EV_wqWeapon_PlayCycle, wqWeapon::Event_PlayCycle)
    ZK_EVENT(EV_wqWeapon_AnimDone, wqWeapon::Event_AnimDone)
    ZK_EVENT(EV_wqWeapon_NextWeapon, wqWeapon::Event_NextWeapon)
    ZK_EVENT(EV_wqWeapon_Flashlight, wqWeapon::Event_Flashlight)
    ZK_EVENT(EV_wqWeapon_EjectBrass, wqWeapon::Event_EjectBrass)
    ZK_EVENT(EV_wqWeapon_GetOwner, wqWeapon::Event_GetOwner)
    ZK_EVENT(EV_wqWeapon_UseAmmo, wqWeapon::Event_UseAmmo)
    ZK_EVENT(EV_wqWeapon_UseAltAmmo, wqWeapon::Event_UseAltAmmo)
ZK_END_CLASS

// ---- status ----

void wqWeapon::Event_WeaponState(const char* stateName, int blendFrames) {
    // The name is checked before it is stored, so a misspelt state is reported here, at the
    // script's request, together with the script object's type, and not later when the state would
    // be run.
    if (scriptObject.GetFunction(stateName) == nullptr) {
        gameLocal.Error("Can't find function '%s' in object '%s'", stateName, scriptObject.GetTypeName());
    }
    // Only the request is recorded here. The blend frames wait in animBlendFrames until the next
    // StartAnimation uses them, so they shape the first animation of the new state.
    idealState = stateName;
    animBlendFrames = blendFrames;
    // Marks the interpreter as done for now, so the calling script gives up control after asking
    // for a new state. A weapon may have no thread, hence the test.
    if (thread != nullptr) {
        thread->GetInterpreter().doneProcessing = true;
    }
}

void wqWeapon::Event_WeaponReady() {
    // Reporting ready also answers the raise request: the flag is cleared so that the script does
    // not find the same request still pending. The out-of-ammo report does the same, since an
    // empty weapon has finished rising too.
    SetStatus(WP_READY);
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
}

void wqWeapon::Event_WeaponOutOfAmmo() {
    SetStatus(WP_OUTOFAMMO);
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
}

void wqWeapon::Event_WeaponHolstered() {
    // Holstered is the end of lowering, so it is the lower request that is cleared here, the
    // counterpart of the raise request cleared by the ready report.
    SetStatus(WP_HOLSTERED);
    SetScriptFlag(WEAPON_LOWERWEAPON, false);
}

void wqWeapon::Event_WeaponRising() {
    SetStatus(WP_RISING);
    // A weapon that starts to rise drops a lower request still pending, which could otherwise send
    // it straight back down. The owner is told last, after status and flag already agree.
    SetScriptFlag(WEAPON_LOWERWEAPON, false);
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->RaiseWeapon();
    }
}

void wqWeapon::Event_WeaponLowering() {
    SetStatus(WP_LOWERING);
    // Lowering overrides both a pending raise and a pending move aside, so neither is left set to
    // act on a weapon that is going away.
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
    SetScriptFlag(WEAPON_ASIDEWEAPON, false);
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->LowerWeapon();
    }
}

// ---- animations ----

void wqWeapon::StartAnimation(int channel, const char* animName, bool cycle) {
    // The frames are turned into milliseconds before anything resets them, because every path
    // through this method ends by setting animBlendFrames to 0.
    const int blendMs = FramesToMs(animBlendFrames);
    const int animNum = animator.GetAnim(animName);
    // Animation number 0 means the model has no animation of that name. The channel is then
    // blended out and the end time set to 0, so Event_AnimDone answers true at once and a script
    // waiting for the animation does not hang. The warning appears only while g_debugWeapon is on.
    if (animNum == 0) {
        if (g_debugWeapon.GetBool()) {
            gameLocal.Warning("missing '%s' animation on '%s'", animName, GetName());
        }
        animator.Clear(channel, gameLocal.time, blendMs);
        animBlendFrames = 0;
        animDoneTime = 0;
        return;
    }
    if (cycle) {
        animator.CycleAnim(channel, animNum, gameLocal.time, blendMs);
    } else {
        animator.PlayAnim(channel, animNum, gameLocal.time, blendMs);
    }
    // The end time is read back from the animator after the start, since it depends on the
    // animation chosen. There is one end time for the whole weapon, not one for each channel: the
    // latest animation started decides what Event_AnimDone answers.
    animDoneTime = animator.CurrentAnim(channel)->GetEndTime();
    if (zkAnimatedEntity* model = GetWorldModel(); model != nullptr) {
        // The world model is a separate model with its own numbering, so the animation is looked
        // up again by name and the view model's number is not reused. It gets the same channel,
        // start time and blend, which keeps the two in step.
        const int worldAnim = model->GetAnimator()->GetAnim(animName);
        if (cycle) {
            model->GetAnimator()->CycleAnim(channel, worldAnim, gameLocal.time, blendMs);
        } else if (worldAnim != 0) {
            model->GetAnimator()->PlayAnim(channel, worldAnim, gameLocal.time, blendMs);
        }
    }
    // The blend is used up by one animation. The next one starts without a blend unless another
    // state request sets new frames.
    animBlendFrames = 0;
}

void wqWeapon::Event_PlayAnim(int channel, const char* animName) { StartAnimation(channel, animName, false); }

void wqWeapon::Event_PlayCycle(int channel, const char* animName) { StartAnimation(channel, animName, true); }

void wqWeapon::Event_AnimDone(int, int blendFrames) {
    // The answer turns true early by the length of the blend, so the script can start the next
    // animation while this one is still ending. With an end time of 2000 ms and a blend worth 100
    // ms, it is true from 1900 ms on. The channel argument is ignored because the end time is
    // shared.
    const int blendMs = FramesToMs(blendFrames);
    zkThread::ReturnInt(gameLocal.time >= animDoneTime - blendMs ? 1 : 0);
}

void wqWeapon::Event_IsAnimPlaying(const char* animName) {
    zkThread::ReturnInt(animator.IsAnimPlayingByName(animName) ? 1 : 0);
}

// The frame command hands over its words: the declaration key naming the effect, then the joint.
void wqWeapon::Event_SpawnFxAlongBone(int words) {
    wqPlayer* player = GetOwner();
    // The words belong to the frame command being run, so they are fetched from the animation code
    // during the event; the integer argument only tells whether there are any.
    const zkList<zkStr>* list = wqAnim::RunningEventWords();
    // Both words are needed, since they are read by index below. The owner's ui_showGun setting
    // counts as 0 when it is absent, and then no effect is spawned for a gun the player does not
    // see.
    if (words == 0 || list == nullptr || list->Num() < 2 || player == nullptr || weaponDict == nullptr ||
        player->GetUserInfo().GetInt("ui_showGun", "0") == 0) {
        return;
    }
    wqFxInfo info;
    info.SetUseWeaponDepthHack(true);
    SpawnFxAtJointSimple(weaponDict->GetString((*list)[0].c_str()), (*list)[1].c_str(), &info, nullptr, true);
}

// ---- the controllers ----

void wqWeapon::Event_HasAmmo() {
    // Asks the controller, which looks at both the owner's ammunition and the clip. A weapon
    // without a primary controller reports no ammunition, and the alternate event treats its own
    // controller the same way.
    zkThread::ReturnInt(fireController != nullptr && fireController->HasAmmo() ? 1 : 0);
}

void wqWeapon::Event_HasAltAmmo() {
    zkThread::ReturnInt(altFireController != nullptr && altFireController->HasAmmo() ? 1 : 0);
}

void wqWeapon::Event_AddToClip(int amount) {
    if (fireController != nullptr) {
        fireController->AddToClip(amount);
    }
}

void wqWeapon::Event_AddToAltClip(float amount) {
    if (altFireController != nullptr) {
        // The script's float is cut toward zero, so 2.9 adds 2 rounds. The controller then limits
        // the clip to its size and to what the owner has.
        altFireController->AddToClip(static_cast<int>(amount));
    }
}

void wqWeapon::Event_AmmoInClip() {
    zkThread::ReturnFloat(ControllerFloat(fireController, &wqWeaponFireController::GetAmmoInClip));
}

void wqWeapon::Event_AltAmmoInClip() {
    zkThread::ReturnFloat(ControllerFloat(altFireController, &wqWeaponFireController::GetAmmoInClip));
}

// The total comes from the weapon's own method and not from ControllerFloat, so any rule the
// weapon applies to its supply also holds for the script.
void wqWeapon::Event_AmmoAvailable() { zkThread::ReturnFloat(static_cast<float>(AmmoAvailable())); }

void wqWeapon::Event_AltAmmoAvailable() { zkThread::ReturnFloat(static_cast<float>(AltAmmoAvailable())); }

void wqWeapon::Event_ClipSize() {
    zkThread::ReturnFloat(ControllerFloat(fireController, &wqWeaponFireController::GetClipSize));
}

void wqWeapon::Event_AltClipSize() {
    zkThread::ReturnFloat(ControllerFloat(altFireController, &wqWeaponFireController::GetClipSize));
}

void wqWeapon::Event_GetFireDelay() {
    // The fire rate is passed on as the controller gives it, without the integer step of
    // ControllerFloat, so fractions survive. A missing controller gives 0.
    zkThread::ReturnFloat(fireController != nullptr ? fireController->GetFireRate() : 0.0f);
}

void wqWeapon::Event_GetAltFireDelay() {
    zkThread::ReturnFloat(altFireController != nullptr ? altFireController->GetFireRate() : 0.0f);
}

void wqWeapon::Event_GetString(const char* key) {
    // Two things can be absent, the controller and its fire info, and both give the script an
    // empty string. A key is looked up in the fire info of the mode asked for, not in the weapon's
    // spawn arguments.
    const zkDict* info = fireController != nullptr ? fireController->GetFireInfo() : nullptr;
    zkThread::ReturnString(info != nullptr ? info->GetString(key) : "");
}

void wqWeapon::Event_GetAltString(const char* key) {
    const zkDict* info = altFireController != nullptr ? altFireController->GetFireInfo() : nullptr;
    zkThread::ReturnString(info != nullptr ? info->GetString(key) : "");
}

void wqWeapon::Event_EjectBrass() {
    if (fireController != nullptr) {
        fireController->EjectBrass();
    }
}

void wqWeapon::Event_EjectAltBrass() {
    if (altFireController != nullptr) {
        altFireController->EjectBrass();
    }
}

// The amount the script passes is ignored. The controller works out the cost of a shot itself, so
// changing the number in a script has no effect on what is spent.
void wqWeapon::Event_UseAmmo(int) {
    if (fireController != nullptr) {
        fireController->UseAmmo();
    }
}

void wqWeapon::Event_UseAltAmmo(int) {
    if (altFireController != nullptr) {
        altFireController->UseAmmo();
    }
}

// ---- the owner ----

void wqWeapon::Event_SetViewAnglesSensitivity(float value) {
    // The value is divided by the field of view, so a narrower view gives a larger result: a value
    // of 90 gives 1 at 90 degrees and 2 at 45.
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        // The view is drawn with 1 to 179 degrees whatever g_fov holds; a zero g_fov must not make it infinite.
        player->SetViewSensitivity(value / std::clamp(g_fov.GetFloat(), zkPlayer::MIN_FOV, zkPlayer::MAX_FOV));
    }
}

void wqWeapon::Event_NextWeapon() {
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->SelectBestWeapon();
    }
}

void wqWeapon::Event_GetOwner() { zkThread::ReturnEntity(GetOwner()); }

// ---- shots ----

void wqWeapon::Event_FireProjectiles() { FireThrough(fireController); }

void wqWeapon::Event_FireAltProjectiles() { FireThrough(altFireController); }

void wqWeapon::FireThrough(wqWeaponFireController* controller) {
    // Both fire modes come through here. A hidden weapon does not fire, and neither does a mode
    // without a controller; in both cases nothing below runs, not even the alert to the AI.
    if (controller == nullptr || IsHidden()) {
        return;
    }
    // The alert goes out unless silent_fire is set to something other than 0. It comes before the
    // shot is tried, so even a shot the controller refuses is noticed.
    if (!spawnArgs.GetInt("silent_fire", "0") != 0) {
        gameLocal.AlertAI(GetOwner());
    }
    // Gives the model's material a new random value for this shot, so that muzzle effects driven
    // by it need not look the same each time.
    renderEntity.materialParms[MATERIALPARM_RANDOM] = gameLocal.RandomCentred();
    const float seconds = static_cast<float>(gameLocal.RealClientTime()) / MS_PER_SECOND;
    // The time is stored negated: a material that adds this parameter to its clock counts from 0
    // at the moment of the shot.
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -seconds;

    const int lowAmmo = controller->GetLowAmmo();
    // The supply has to be measured before Fire, because the warning depends on crossing the
    // threshold and the supply may differ afterwards. Available shots times the cost of one shot
    // gives rounds, the unit lowAmmo is compared in. An unlimited supply, answered as -1, makes
    // this negative for a positive cost, so the ratio cannot exceed 1 and no warning sounds.
    const int before = controller->AmmoAvailable() * controller->GetAmmoRequired();
    // A threshold of 0 makes any ammunition "plenty", so emptying the weapon still warns once.
    const float ratio = lowAmmo != 0 ? static_cast<float>(before) / static_cast<float>(lowAmmo)
                                     : (before > 0 ? std::numeric_limits<float>::max() : 0.0f);
    // A refused shot ends here, so it brings no warning sound, kick, flash or recoil.
    if (!controller->Fire(pushVelocity)) {
        return;
    }
    if (!gameLocal.isClient) {
        const int after = controller->AmmoAvailable() * controller->GetAmmoRequired();
        // The sound plays only on the shot that crosses the threshold. With lowAmmo 10, going from
        // 11 rounds to 10 gives a ratio of 1.1 and warns; going from 10 to 9 gives 1.0 and stays
        // silent. With lowAmmo 0, only the step from some rounds to none warns.
        if (after <= lowAmmo && ratio > 1.0f && spawnArgs.GetString("snd_lowammo")[0] != '\0') {
            StartSound("snd_lowammo", SOUND_CHANNEL_ANY, 0, true, nullptr);
        }
    }
    // The kick, the light and the recoil follow only a shot that was fired, and they run on
    // clients as well, unlike the sound above.
    controller->AddMuzzleKick();
    controller->StartMuzzleFlashLight();
    controller->ApplyRecoil();
}
