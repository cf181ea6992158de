// The game player's network form: what every client receives about each
// player in a snapshot and what it does when health, weapon, spirit walk,
// vehicle or lighter change there; the private state only the owner gets;
// and the entity events a client runs for its player (hit confirmations,
// portal crossings, who hurt the player).

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "baselib/math/Math.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/entity/EntityFx.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/Weapon.h"
#include "game/specific/weapons/WeaponZoomable.h"
#include "ui/UserInterface.h"

namespace {
constexpr int HEALTH_BITS = -16;
constexpr int LOCATION_BITS = -16;
constexpr int DIR_BITS = 9;
constexpr int IDEAL_WEAPON_BITS = 5;
constexpr int WEAPONS_BITS = 16;
constexpr int SPECTATOR_BITS = 6;
constexpr int AMMO_BITS = 10;
constexpr int BUTTON_MASK_BITS = 8;
// Other clients see every ammunition count but the held weapon's as plenty.
constexpr int UNKNOWN_AMMO = 999;
constexpr int DEATH_BLEND_FRAMES = 4;

int DamageDefBits() { return gameLocal.entityDefIndexBits != 0 ? gameLocal.entityDefIndexBits : -1; }

void WriteFloat(zkBitMsgDelta& msg, float value) { msg.WriteBits(FloatBits(value), FLOAT_BITS); }

float ReadFloat(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(FLOAT_BITS), limit);
}

// A zoom the player just changed locally outranks the server's older echo of it.
bool ZoomChangeUnderway(const wqPlayer& player) {
    const wqWeapon* held = player.GetWeapon();
    return held != nullptr && held->IsType(wqWeaponZoomable::Type) &&
           static_cast<const wqWeaponZoomable*>(held)->ZoomGuarded();
}

void WriteAngles(zkBitMsgDelta& msg, const zkAngles& angles) {
    WriteFloat(msg, angles.pitch);
    WriteFloat(msg, angles.yaw);
    WriteFloat(msg, angles.roll);
}

zkAngles ReadAngles(zkBitMsgDelta& msg) {
    zkAngles angles;
    angles.pitch = ReadFloat(msg);
    angles.yaw = ReadFloat(msg);
    angles.roll = ReadFloat(msg);
    return angles;
}


// A count sent in 10 bits: what does not fit is cut to the most the field holds.
int ClampedAmmo(int count) { return count < 0 ? 0 : (count > (1 << AMMO_BITS) - 1 ? (1 << AMMO_BITS) - 1 : count); }
}  // namespace

int wqPlayer::HeldAmmoType(bool alternate) const {
    if (GetWeapon() == nullptr) {
        return 0;
    }
    const fireInfo_t* info = FireInfoFor(currentWeapon, alternate);
    return info != nullptr && info->ammoType > 0 && info->ammoType < zkInventory::MAX_AMMO_TYPES ? info->ammoType : 0;
}

// ---- the entity snapshot ----

void wqPlayer::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const bool inVehicle = vehicleInterfaceLocal.GetVehicle() != nullptr;
    msg.WriteBits(inVehicle ? 1 : 0, 1);
    physicsObj.WriteToSnapshot(msg, inVehicle);
    if (!inVehicle) {
        WriteAngles(msg, localViewAngles);
        WriteAngles(msg, localViewAxis.ToAngles());
        cameraInterpolator.WriteToSnapshot(msg, this);
    }
    const zkAngles& delta = GetDeltaViewAngles();
    for (float angle : {delta.pitch, delta.yaw, delta.roll}) {
        msg.WriteDeltaBits(0, FloatBits(angle), FLOAT_BITS);
    }
    msg.WriteBits(health, HEALTH_BITS);
    // The width is signed: "none" (-1) travels as it is.
    const int damageDef = lastDamageDefIndex >= 0 && gameLocal.isServer
                              ? gameLocal.ServerRemapDecl(-1, DECL_ENTITYDEF, lastDamageDefIndex)
                              : lastDamageDefIndex;
    msg.WriteBits(damageDef, DamageDefBits());
    msg.WriteBits(DirToBits(lastDamageDir, DIR_BITS), DIR_BITS);
    msg.WriteBits(lastDamageLocation, LOCATION_BITS);
    msg.WriteBits(idealWeapon, IDEAL_WEAPON_BITS);
    msg.WriteBits(inventory.weapons, WEAPONS_BITS);
    msg.WriteBits(weapon, HANDLE_BITS);
    msg.WriteBits(spectator, SPECTATOR_BITS);
    msg.WriteBits(lastHitToggle ? 1 : 0, 1);
    msg.WriteBits(weaponGone ? 1 : 0, 1);
    WriteBindToSnapshot(msg);
    msg.WriteBits(inventory.maxHealth, HEALTH_BITS);
    msg.WriteBits(spiritProxy, HANDLE_BITS);
    msg.WriteBits(weaponBeforeSpirit, HANDLE_BITS);
    msg.WriteBits(spiritWalking ? 1 : 0, 1);
    for (bool alternate : {false, true}) {
        const int type = HeldAmmoType(alternate);
        msg.WriteBits(type > 0 ? ClampedAmmo(inventory.ammo[type]) : 0, AMMO_BITS);
    }
    msg.WriteBits(buttonMask, BUTTON_MASK_BITS);
    WriteFloat(msg, zkActor::GetEyeHeight());
    msg.WriteBits(hand, HANDLE_BITS);
    msg.WriteBits(nextHand, HANDLE_BITS);
    msg.WriteBits(gameLocal.HandleOf(vehicleInterfaceLocal.GetVehicle()), HANDLE_BITS);
    msg.WriteBits(gameLocal.HandleOf(vehicleInterfaceLocal.GetControlHand()), HANDLE_BITS);
    msg.WriteBits(IsLighterOn() ? 1 : 0, 1);
    msg.WriteBits(entityFlags.tractorHeld ? 1 : 0, 1);
    spiritSounds.WriteToSnapshot(msg);
    wallWalkSounds.WriteToSnapshot(msg);
    // Not in the player's record, but every client needs them for the icons over the player.
    msg.WriteBits(isLagged ? 1 : 0, 1);
    msg.WriteBits(isChatting ? 1 : 0, 1);
}

void wqPlayer::ReadViewFromSnapshot(zkBitMsgDelta& msg, bool inVehicle) {
    if (inVehicle) {
        return;
    }
    const zkAngles angles = ReadAngles(msg);
    const zkAngles axisAngles = ReadAngles(msg);
    if (leftVehicleOnClient) {
        ShiftLoggedViewAngles(angles);
        leftVehicleOnClient = false;
    }
    localViewAngles = angles;
    localViewAxis = axisAngles.ToMat3();
    cameraInterpolator.ReadFromSnapshot(msg, this);
}

void wqPlayer::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int oldHealth = health;
    const int sequence = lastSnapshotSequence;
    // A jump of more than one snapshot means the transitions in between were never seen here.
    const bool hitch = sequence != lastReadSnapshotSequence && sequence != lastReadSnapshotSequence + 1;
    lastReadSnapshotSequence = sequence;
    const bool wasPiloting = InVehicle();

    const bool inVehicle = msg.ReadBits(1) != 0;
    physicsObj.ReadFromSnapshot(msg, inVehicle);
    ReadViewFromSnapshot(msg, inVehicle);
    zkAngles delta;
    delta.pitch = SnapshotFloat(msg.ReadDeltaBits(0, FLOAT_BITS));
    delta.yaw = SnapshotFloat(msg.ReadDeltaBits(0, FLOAT_BITS));
    delta.roll = SnapshotFloat(msg.ReadDeltaBits(0, FLOAT_BITS));
    SetDeltaViewAngles(delta);
    health = msg.ReadBits(HEALTH_BITS);
    lastDamageDefIndex = msg.ReadBits(DamageDefBits());
    lastDamageDir = BitsToDir(msg.ReadBits(DIR_BITS), DIR_BITS);
    lastDamageLocation = msg.ReadBits(LOCATION_BITS);
    const int newIdealWeapon = msg.ReadBits(IDEAL_WEAPON_BITS);
    inventory.weapons = msg.ReadBits(WEAPONS_BITS);
    const int weaponHandle = msg.ReadBits(HANDLE_BITS);
    spectator = msg.ReadBits(SPECTATOR_BITS);
    const bool hitToggle = msg.ReadBits(1) != 0;
    weaponGone = msg.ReadBits(1) != 0;
    ReadBindFromSnapshot(msg);
    inventory.maxHealth = msg.ReadBits(HEALTH_BITS);
    if (const int proxy = msg.ReadBits(HANDLE_BITS); proxy != spiritProxy && gameLocal.EntityForHandle(proxy) != nullptr) {
        spiritProxy = proxy;
    }
    weaponBeforeSpirit = msg.ReadBits(HANDLE_BITS);
    const bool walking = msg.ReadBits(1) != 0;
    const int ammoCount = msg.ReadBits(AMMO_BITS);
    const int altAmmoCount = msg.ReadBits(AMMO_BITS);
    buttonMask = msg.ReadBits(BUTTON_MASK_BITS);
    // Against the height last set, as the movement step does: the view's eye-height blend came whole with this
    // record, and setting the same height again would start it anew from wherever the snapshot found it.
    if (const float eyeHeight = ReadFloat(msg); eyeHeight != zkActor::GetEyeHeight()) {
        SetEyeHeight(eyeHeight);
    }
    hand = msg.ReadBits(HANDLE_BITS);
    nextHand = msg.ReadBits(HANDLE_BITS);
    const int vehicleHandle = msg.ReadBits(HANDLE_BITS);
    msg.ReadBits(HANDLE_BITS);  // the control hand follows the vehicle on its own
    const bool lighterOn = msg.ReadBits(1) != 0;
    entityFlags.tractorHeld = msg.ReadBits(1) != 0;
    spiritSounds.ReadFromSnapshot(msg);
    wallWalkSounds.ReadFromSnapshot(msg);
    isLagged = msg.ReadBits(1) != 0;
    isChatting = msg.ReadBits(1) != 0;

    // The weapon first: the spirit flag waits for it, and the ammunition counts go to its types.
    ApplySnapshotWeapon(weaponHandle);
    ApplySnapshotSpiritFlag(walking);
    ApplySnapshotAmmo(ammoCount, altAmmoCount);
    ApplySnapshotVehicle(inVehicle, wasPiloting);
    if (inVehicle && !wasPiloting) {
        zkEntity* ride = gameLocal.EntityForHandle(vehicleHandle);
        if (ride != nullptr && ride->IsType(wqVehicle::Type)) {
            EnterVehicle(ride);
        }
    }
    if (lighterOn != IsLighterOn()) {
        lighterOn ? LighterOn() : LighterOff();
    }
    ApplySnapshotHealth(oldHealth, hitch);
    if (newIdealWeapon != idealWeapon) {
        if (hitch) {
            weaponCatchup = true;
        }
        idealWeapon = newIdealWeapon;
        UpdateHudWeapon(true);
    }
    if (hitToggle != lastHitToggle) {
        SetLastHitTime(gameLocal.clientFrameTime);
    }
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

void wqPlayer::ApplySnapshotWeapon(int weaponHandle) {
    if (weaponHandle == weapon) {
        return;
    }
    zkEntity* held = gameLocal.EntityForHandle(weaponHandle);
    if (held == nullptr || !held->IsType(wqWeapon::Type)) {
        return;
    }
    weapon = weaponHandle;
    static_cast<wqWeapon*>(held)->SetOwner(this);
    currentWeapon = -1;
}

void wqPlayer::ApplySnapshotSpiritFlag(bool walking) {
    // Turning on needs the spirit weapon's entity to have arrived; turning off never waits.
    if (walking == spiritWalking || (walking && GetWeaponEntity() == nullptr)) {
        return;
    }
    spiritWalking = walking;
    LighterOff();
    const bool local = IsLocalPlayer();
    if (walking) {
        if (local) {
            if (hud != nullptr) {
                hud->HandleNamedEvent("SwitchToEthereal");
            }
            gameLocal.SetSoundWorldMode(true);
        }
        SetSkinByName(spawnArgs.GetString(SPIRIT_SKIN_KEY));
        SetShaderParm(SPIRIT_SHADER_PARM, 1.0f);
        EquipSpiritWeapon();
        return;
    }
    if (local) {
        if (hud != nullptr) {
            hud->HandleNamedEvent("SwitchFromEthereal");
        }
        gameLocal.SetSoundWorldMode(false);
    }
    SetSkin(skin);
}

void wqPlayer::ApplySnapshotAmmo(int ammoCount, int altAmmoCount) {
    if (IsLocalPlayer()) {
        return;
    }
    for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
        inventory.ammo[i] = UNKNOWN_AMMO;
    }
    if (const int type = HeldAmmoType(false); type > 0) {
        inventory.ammo[type] = ammoCount;
    }
    if (const int type = HeldAmmoType(true); type > 0) {
        inventory.ammo[type] = altAmmoCount;
    }
}

void wqPlayer::ApplySnapshotVehicle(bool inVehicle, bool wasPiloting) {
    if (inVehicle || !wasPiloting) {
        return;
    }
    wqVehicle* ride = vehicleInterfaceLocal.GetVehicle();
    if (ride != nullptr && ride->GetPilot() == this) {
        ride->EjectPilot();
    }
    ExitVehicle(ride);
    leftVehicleOnClient = true;
}

void wqPlayer::EndRagdollOnClient() {
    StopRagdoll();
    SetPhysics(&physicsObj);
    physicsObj.EnableClip();
    SetCombatContents(true);
}

void wqPlayer::RespawnSeenOnClient() {
    // The snapshot that shows the respawn is the last one read: the next is not a hitch.
    const int sequence = lastReadSnapshotSequence;
    Init();
    lastReadSnapshotSequence = sequence;
    EndRagdollOnClient();
    GetAnimator()->ClearAllAnims(gameLocal.time, 0);
    if (!spectating) {
        Show();
    }
}

void wqPlayer::DeathSeenOnClient(bool hitch) {
    if (hitch) {
        UpdateDeathSkin(true);
    }
    SetScriptFlag(AI_DEAD, 1.0f);
    // As on the server: a script without the death states keeps its own.
    if (scriptObject.GetFunction("Legs_Death") != nullptr) {
        SetAnimState(ANIMCHANNEL_LEGS, "Legs_Death", DEATH_BLEND_FRAMES);
    }
    if (scriptObject.GetFunction("Torso_Death") != nullptr) {
        SetAnimState(ANIMCHANNEL_TORSO, "Torso_Death", DEATH_BLEND_FRAMES);
    }
    SetWaitState("");
    animPrefix = "";
    GetAnimator()->ClearAllAnims(gameLocal.time, 0);
    // A head turned to look or an aim bent into the spine would stay on the falling body.
    GetAnimator()->ClearAllJoints();
    CancelEvents(&EV_Player_RespawnCleanup);
    PostEventMS(&EV_Player_RespawnCleanup, RESPAWN_CLEANUP_MS);
    StartRagdoll();
    physicsObj.SetMovementType(MOVE_DEAD);
    if (!hitch) {
        // This game's player models are counted from the default one, 0; every other one has the female voice.
        const bool female = GetUserInfo().GetInt("ui_modelNum", "0") != 0;
        StartSound(female ? "snd_death_female" : "snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    }
    if (wqWeapon* held = GetWeapon(); held != nullptr) {
        held->HideWeapon();
    }
    physicsObj.SetContents(0);
    Hide();
    minRespawnTime = gameLocal.time + MP_RESPAWN_MIN_MS;
    maxRespawnTime = gameLocal.time + MP_RESPAWN_MAX_MS;
}

void wqPlayer::PainSeenOnClient(int oldHealth, bool hitch) {
    lastDmgTime = gameLocal.time;
    if (hitch) {
        return;
    }
    const int index = gameLocal.isClient ? gameLocal.ClientRemapDecl(DECL_ENTITYDEF, lastDamageDefIndex)
                                         : lastDamageDefIndex;
    // The index is the server's: one past this machine's definitions names none, as -1 does.
    const zkDecl* decl = FindDeclFromPeer(DECL_ENTITYDEF, index);
    if (decl == nullptr) {
        gameLocal.Warning("NET: no damage def for damage feedback '%d'\n", lastDamageDefIndex);
        return;
    }
    playerView.DamageImpulse(lastDamageDir * viewAxis.Transpose(), &EntityDefDict(decl));
    SetScriptFlag(AI_PAIN, Pain(nullptr, nullptr, oldHealth - health, lastDamageDir, lastDamageLocation) ? 1.0f : 0.0f);
}

void wqPlayer::ApplySnapshotHealth(int oldHealth, bool hitch) {
    if (oldHealth < 1 && health > 0) {
        RespawnSeenOnClient();
    } else if (oldHealth >= 1 && health < 1) {
        DeathSeenOnClient(hitch);
    } else if (health < oldHealth && health > 0) {
        PainSeenOnClient(oldHealth, hitch);
    }
    if (health > 0 && IsActiveAF()) {
        EndRagdollOnClient();
    }
}

// ---- the owner's private state ----

void wqPlayer::WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const {
    zkPlayer::WritePlayerStateToSnapshot(msg);
    playerView.WriteToSnapshot(msg);
    msg.WriteBits(scopeView ? 1 : 0, 1);
    for (float value : {fovInterp.duration, static_cast<float>(fovInterp.endValue), fovInterp.startTime,
                        static_cast<float>(fovInterp.startValue)}) {
        WriteFloat(msg, value);
    }
    WriteFloat(msg, viewSensitivity);
}

void wqPlayer::ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg) {
    zkPlayer::ReadPlayerStateFromSnapshot(msg);
    playerView.ReadFromSnapshot(msg);
    const bool scope = msg.ReadBits(1) != 0;
    const float duration = ReadFloat(msg, MAX_SNAPSHOT_TIME);
    const float endValue = ReadFloat(msg);
    const float startTime = ReadFloat(msg, MAX_SNAPSHOT_TIME);
    const float startValue = ReadFloat(msg);
    const float sensitivity = ReadFloat(msg);
    RenderSystemSetShuttleView(InVehicle());
    if (!ZoomChangeUnderway(*this)) {
        scopeView = scope;
        fovInterp.Init(startTime, duration, startValue, endValue);
        if (scopeView != RenderSystemIsScopeView()) {
            RenderSystemSetScopeView(scopeView);
        }
    }
    viewSensitivity = sensitivity;
    if (IsLocalPlayer()) {
        common->SetLocalViewSensitivity(sensitivity);
    }
}

// ---- entity events ----

void wqPlayer::ReceiveHitConfirmation(zkBitMsg& msg) {
    zkEntity* ent = gameLocal.EntityForHandle(msg.ReadBits(HANDLE_BITS));
    if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
        return;
    }
    auto* victim = static_cast<wqPlayer*>(ent);
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    if (gameLocal.gameType == zkMultiplayerGame::GAME_TDM && local != nullptr && local->GetTeam() == victim->GetTeam()) {
        StartSound("snd_hitTeamFeedback", SOUND_CHANNEL_ITEM, 0, false, nullptr);
        return;
    }
    victim->ShowHitMark();
    StartSound(victim->IsSpiritOrDeathWalking() ? "snd_hitSpiritFeedback" : "snd_hitFeedback", SOUND_CHANNEL_ITEM, 0,
               false, nullptr);
}

bool wqPlayer::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    switch (event) {
        case EVENT_HIT_CONFIRM:
            ReceiveHitConfirmation(msg);
            return true;
        case EVENT_PORTAL_PASSED: {
            zkEntity* portal = gameLocal.EntityForHandle(msg.ReadBits(HANDLE_BITS));
            if (portal != nullptr && portal->IsType(wqPortal::Type)) {
                ReleaseTrackingReferences(portal);
            }
            return true;
        }
        case EVENT_ACTOR_NOTICE:
            // The server names who hurt this client's player, for the HUD's damage indicators.
            RecordAttacker(gameLocal.EntityForHandle(msg.ReadBits(HANDLE_BITS)));
            return true;
        default:
            return zkPlayer::ClientReceiveEvent(event, time, msg);
    }
}
