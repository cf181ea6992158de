// The game's player at spawn and at every respawn: the fire-information
// tables, the map's weapon restrictions, the landing speeds and sound
// controllers, the placement at a spawn point, and the companions that go
// with the player.

#include <cmath>
#include <cstring>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// SpawnToPoint hands this to the physics at every placement, for spectators too.
constexpr int KNOCKBACK_AT_SPAWN_MS = 100;
// The spectator box sits this much lower than the standing box's top.
constexpr float SPECTATOR_HEIGHT_BELOW_TOP = 39.0f;
constexpr int SPAWN_CLIP_MASK = CONTENTS_MASK_PLAYER_SOLID;
// Spawn accepts an ideal weapon from 1 to this number; outside that range it has the best weapon
// selected instead.
constexpr int HIGHEST_SPAWN_WEAPON = 8;

// The map's weapons, in the order of their unlock bits.
struct restrictedWeapon_t {
    const char* name;
    int bit;
};
// The bits match the test in WeaponUnlocked, where weapon n has the bit 1 << (n - 1). So wrench is
// weapon 1, crawler with 0x04 is weapon 3 and soulstripper with 0x40 is weapon 7. Reordering the
// rows is harmless, but changing a bit changes which weapon is locked.
constexpr restrictedWeapon_t RESTRICTED_WEAPONS[] = {
    {"wrench", 0x01},      {"rifle", 0x02},          {"crawler", 0x04},      {"autocannon", 0x08},
    {"hiderweapon", 0x10}, {"rocketlauncher", 0x20}, {"soulstripper", 0x40},
};

// Whether the text contains the word, ignoring case.
bool ContainsNoCase(const char* text, const char* word) {
    // ToLower changes a string in place, so both texts are copied first and the caller's stay as
    // they were.
    zkStr lowered(text);
    lowered.ToLower();
    zkStr loweredWord(word);
    loweredWord.ToLower();
    return std::strstr(lowered.c_str(), loweredWord.c_str()) != nullptr;
}

// The landing speed of a fall from the height: sqrt(2h/g) s of falling at g.
float LandingSpeed(float height, float gravity) {
    // Keeps the division below away from zero gravity. As an example of the normal case, a height
    // of 128 at a gravity of 1024 gives sqrt(0.25) = 0.5 s of falling and a landing speed of 512.
    if (gravity <= GRAVITY_EPSILON) {
        return 0.0f;
    }
    return std::sqrt(2.0f * height / gravity) * gravity;
}
}  // namespace

// Sets up what does not depend on the spawn point. The order matters in places: intervals before
// the events that use them, the map's restrictions before the weapon choice, and spawnStepsDone at
// the very end.
void wqPlayer::Spawn() {
    BuildFireInfo();
    // The spawn argument is in seconds and the member in milliseconds, so the default of 0.15
    // becomes 150.
    spiritDrainInterval = SecondsToMs(SpawnPeriod("spiritDrainHeartbeat", "0.15"));
    ddaSampleCount = 0;
    ddaSampleSum = 1.0f;
    ddaHeartbeatInterval = SecondsToMs(SpawnPeriod("dda_heartbeat", "1"));
    if (!gameLocal.isMultiplayer) {
        // Cancelling first leaves a single heartbeat pending even if this step runs again; two
        // pending ones would both go on.
        CancelEvents(&EV_Player_DDAHeartBeat);
        PostEventMS(&EV_Player_DDAHeartBeat, ddaHeartbeatInterval);
    }
    // The length is used and not the z part, because SpawnToPoint can point gravity in any
    // direction.
    const float gravity = physicsObj.GetGravity().Length();
    fatalFallSpeed = LandingSpeed(spawnArgs.GetFloat("fallDist_fatal"), gravity);
    softFallSpeed = LandingSpeed(spawnArgs.GetFloat("fallDist_soft"), gravity);
    jumpFallSpeed = LandingSpeed(spawnArgs.GetFloat("fallDist_jump"), gravity);

    struct soundSet_t {
        wqSoundLeadInController* controller;
        const char* activate;
        const char* idle;
        const char* deactivate;
    };
    for (const soundSet_t& set : {
             soundSet_t{&spiritSounds, "snd_spiritWalkActivate", "snd_spiritWalkIdle", "snd_spiritWalkDeactivate"},
             soundSet_t{&deathWalkSounds, "snd_deathWalkActivate", "snd_deathWalkIdle", "snd_deathWalkDeactivate"},
             soundSet_t{&wallWalkSounds, "snd_wallwalkActivate", "snd_wallwalkIdle", "snd_wallwalkDeactivate"}}) {
        set.controller->SetOwner(this);
        set.controller->SetLeadIn(spawnArgs.GetString(set.activate));
        set.controller->SetLoop(spawnArgs.GetString(set.idle));
        set.controller->SetLeadOut(spawnArgs.GetString(set.deactivate));
    }
    // The spirit loop plays only for the local client's own player.
    spiritSounds.SetLoopClient(entityNumber);

    lastResurrectTime = 0;
    SetVehicleInterface(&vehicleInterfaceLocal);
    ReadViewKick();
    std::memset(&lighterLightParams, 0, sizeof(lighterLightParams));
    // Must run before the weapon checks below, which read the mask it sets.
    ParseMapWeaponRestrictions();

    if (idealWeapon < 1 || idealWeapon > HIGHEST_SPAWN_WEAPON) {
        SelectBestWeapon();
    }
    // A locked weapon is first exchanged through NextWeapon. Only if the result is locked as well
    // does the player end up with none.
    if (!WeaponUnlocked(idealWeapon)) {
        NextWeapon();
        if (!WeaponUnlocked(idealWeapon)) {
            // Hiding alone would leave the weapon raised and its world model in the player's hands.
            if (wqWeapon* held = GetWeapon(); held != nullptr) {
                held->LowerWeapon();
                held->HideWeapon();
            }
            // Zero stands for no weapon, which WeaponUnlocked accepts.
            idealWeapon = 0;
            currentWeapon = -1;
        }
    }
    spiritLockoutEndTime = 0;
    firstHalfCounter = 0;
    attackerCreditEndTime = 0;
    deathWalkSucceeded = false;
    physicsObj.SetStateFlag(-1);
    // Set last, so that a SpawnToPoint during the entity's own spawn still skips its Think.
    spawnStepsDone = true;
}

// Weapon numbers below 1 (no weapon) have no lock bit; numbers past the mask are never unlocked.
bool wqPlayer::WeaponUnlocked(int weaponNum) const {
    if (weaponNum < 1) {
        return true;
    }
    // The range test stands first so that the shift is never done for a number past the mask.
    // Weapon 4, for example, tests 1 << 3 = 0x08, the autocannon. A mask of -1 has every bit set
    // and so unlocks each number in range.
    return weaponNum <= zkInventory::MAX_WEAPONS && (unlockedWeapons & (1 << (weaponNum - 1))) != 0;
}

// Gives a pointer into the live tables, not a copy, so a later BuildFireInfo or load changes what
// it shows. Callers have to expect null for a number without a row.
const wqPlayer::fireInfo_t* wqPlayer::FireInfoFor(int weaponNum, bool alternate) const {
    if (weaponNum < 0 || weaponNum >= FIRE_INFO_SLOTS) {
        return nullptr;
    }
    return alternate ? &altFireInfo[weaponNum] : &fireInfo[weaponNum];
}

void wqPlayer::BuildFireInfo() {
    // Clearing comes first because the loop below skips a slot whose weapon or fire definition is
    // not found; such a slot stays empty and keeps nothing from an earlier build.
    for (int n = 0; n < FIRE_INFO_SLOTS; n++) {
        fireInfo[n] = fireInfo_t{};
        altFireInfo[n] = fireInfo_t{};
    }
    for (int n = 0; n < FIRE_INFO_SLOTS; n++) {
        const char* weaponName = spawnArgs.GetString(FormatTemp("def_weapon%d", n));
        const zkDict* weaponDef = weaponName[0] != '\0' ? gameLocal.FindEntityDefDict(weaponName, false) : nullptr;
        if (weaponDef == nullptr) {
            continue;
        }
        const struct {
            const char* key;
            fireInfo_t* table;
        } kinds[] = {{"def_fireInfo", fireInfo}, {"def_altFireInfo", altFireInfo}};
        // Follows the names from definition to definition. For n = 2 the spawn argument
        // def_weapon2 names the weapon, whose def_fireInfo fills fireInfo[2] and whose
        // def_altFireInfo fills altFireInfo[2]. A weapon with only one of the two gets only that
        // row.
        for (const auto& kind : kinds) {
            const char* fireName = weaponDef->GetString(kind.key);
            const zkDict* fire = fireName[0] != '\0' ? gameLocal.FindEntityDefDict(fireName, false) : nullptr;
            if (fire == nullptr) {
                continue;
            }
            const char* ammoName = fire->GetString("ammoType");
            fireInfo_t& row = kind.table[n];
            row.ammoType = zkInventory::AmmoIndexForName(ammoName);
            row.lowAmmo = fire->GetInt("lowAmmo");
            // The maximum recorded here is never below 1, even when the inventory reports 0 for
            // the type.
            row.maxAmmo = std::max(1, inventory.MaxAmmoForType(this, ammoName));
            row.ammoRequired = fire->GetInt("ammoRequired");
        }
    }
}

// Called at spawn, at each placement and after a load, since the two values are not saved.
void wqPlayer::ReadViewKick() {
    kickSpring = spawnArgs.GetFloat("kickSpring", "0");
    kickDamping = spawnArgs.GetFloat("kickDamping", "0");
}

// Without a map declaration nothing is restricted and the mask is -1. The word "all" alone leaves
// it at 0, which locks every numbered weapon.
void wqPlayer::ParseMapWeaponRestrictions() {
    const zkDecl* mapDecl = declManager->FindType(DECL_MAPDEF, gameLocal.serverInfo.GetString("si_map"), false);
    if (mapDecl == nullptr) {
        unlockedWeapons = -1;
        return;
    }
    const char* disabled = EntityDefDict(mapDecl).GetString("disableWeapons");
    unlockedWeapons = 0;
    if (disabled[0] != '\0') {
        if (zkStr::CompareNoCase(disabled, "all") == 0) {
            return;
        }
        for (const restrictedWeapon_t& restricted : RESTRICTED_WEAPONS) {
            // The names are searched for inside the whole text, so any separator will do. With
            // "rifle, crawler" the other five bits are collected: 0x01 + 0x08 + 0x10 + 0x20 + 0x40
            // = 0x79.
            if (!ContainsNoCase(disabled, restricted.name)) {
                unlockedWeapons |= restricted.bit;
            }
        }
    }
    // An empty restriction text arrives here with the mask still 0, which would lock everything,
    // so it is turned into all bits set.
    if (unlockedWeapons == 0) {
        unlockedWeapons = -1;
    }
}

void wqPlayer::RestorePersistentInfo() {
    zkPlayer::RestorePersistentInfo();
    struct limitedWeapon_t {
        const char* weaponDef;
        const char* maxKey;
    };
    for (const limitedWeapon_t& limited : {limitedWeapon_t{"weaponobj_soulstripper", "max_ammo_energy"},
                                          limitedWeapon_t{"weaponobj_bow", "max_ammo_spiritpower"}}) {
        const int weaponNum = GetWeaponNumForDef(limited.weaponDef);
        // Rows exist for weapons 0..14 only; a weapon without a row keeps nothing.
        if (weaponNum >= 1 && weaponNum < FIRE_INFO_SLOTS) {
            // Replaces the maximum that BuildFireInfo worked out, using the player's own spawn
            // argument, or 0 when that is not set.
            fireInfo[weaponNum].maxAmmo = spawnArgs.GetInt(limited.maxKey, "0");
        }
    }
}

// Puts the player at a point for a first spawn, a respawn or as a spectator. Position and angles
// come first, then gravity and body axis, then the camera, which is reset from the finished
// placement.
void wqPlayer::SpawnToPoint(const zkVec3& origin, const zkAngles& angles) {
    RemoveCompanions();
    SetAngles(angles);
    localViewAngles = angles;
    // Only the yaw goes into the local view axis. The tilt of the spawn point goes into the body
    // axis further down, which in turn leaves the yaw out.
    localViewAxis = zkAngles(0.0f, angles.yaw, 0.0f).ToMat3();
    SetViewSensitivity(1.0f);
    respawning = true;
    ReadViewKick();
    Init();

    entityFlags.noknockback = false;
    StopRagdoll();
    SetPhysics(&physicsObj);
    physicsObj.EnableClip();
    if (!spectating) {
        SetCombatContents(true);
    }
    physicsObj.SetLinearVelocity(vec3Zero);

    zkVec3 placed = origin;
    if (spectating) {
        // A spectator is raised by the standing height less the constant: with a height of 74 the
        // origin would move up by 35.
        placed.z += pm_normalheight.GetFloat() - SPECTATOR_HEIGHT_BELOW_TOP;
    }
    SetOrigin(placed);

    // The old angles and their delta are cleared before the new ones are set. The legs then take
    // their yaw from viewAngles, so they have to come after that call.
    viewAngles.Zero();
    SetDeltaViewAngles(zkAngles(0.0f, 0.0f, 0.0f));
    zkPlayer::SetViewAngles(angles);
    spawnAngles = angles;
    spawnAnglesSet = false;
    idealLegsYaw = viewAngles.yaw;
    legsForward = true;
    legsYaw = 0.0f;
    oldViewYaw = 0.0f;

    if (spectating) {
        Hide();
    } else {
        Show();
    }
    if (IsBound()) {
        SetScriptFlag(AI_TELEPORT, 0.0f);
    }
    // Spectators are left out, so one arriving at a spawn point does not kill whoever stands
    // there.
    if (!spectating) {
        physicsObj.SetClipMask(SPAWN_CLIP_MASK);
        gameLocal.KillBox(this);
    }
    physicsObj.SetKnockBack(KNOCKBACK_AT_SPAWN_MS);
    minRespawnTime = gameLocal.time;
    maxRespawnTime = gameLocal.time;
    if (!spectating) {
        forceRespawn = false;
    }
    privateCameraView = nullptr;
    BecomeActive(THINK_GENERAL);

    const zkMat3 spawnAxis = angles.ToMat3();
    // The third row of the spawn axis is its up direction, so its negative points at the spawn
    // point's own floor. The strength stays that of the world. With all angles zero the row is (0,
    // 0, 1) and gravity points straight down.
    physicsObj.SetGravity(-spawnAxis[2] * gameLocal.GetGravity().Length());
    const zkMat3 bodyAxis = zkAngles(angles.pitch, 0.0f, angles.roll).ToMat3();
    physicsObj.SetAxis(bodyAxis);
    // Comes after origin, gravity and axis, which together decide where the ground is.
    physicsObj.EvaluateGroundTrace(false);
    SetEyeHeight(pm_normalviewheight.GetFloat());
    viewShakeAmount = 0.0f;
    viewShakeTime = 0;

    cameraInterpolator.SetOwner(this);
    cameraInterpolator.SetInterpolationTypeAndRate(p_camRotRateScale.GetFloat(), wqCameraInterpolator::INTERP_SINE);
    // Reads the origin back from the physics, so it has to follow the placement. The eye position
    // stored next is taken only after this reset, or it would still belong to the previous place.
    cameraInterpolator.Reset(physicsObj.GetOrigin(), bodyAxis[2], GetViewHeight());
    spawnEyePosition = cameraInterpolator.GetEyePosition();
    respawning = false;

    if (!gameLocal.isMultiplayer) {
        lastRechargeBlockTime = gameLocal.time;
        struct recharge_t {
            const zkEventDef* event;
            const char* key;
            const char* defaultSeconds;
        };
        for (const recharge_t& recharge : {recharge_t{&EV_Player_RechargeHealth, "healthRechargeRate", "0.5"},
                                           recharge_t{&EV_Player_RechargeRifleAmmo, "rifleAmmoRechargeRate", "2"},
                                           recharge_t{&EV_Player_UpdateDDA, "updateDDARate", "0.25"}}) {
            // Each respawn passes here again; without the cancel an event still waiting from the
            // last life would run beside the new one.
            CancelEvents(recharge.event);
            PostEventSec(recharge.event, SpawnPeriod(recharge.key, recharge.defaultSeconds));
        }
    }
    // Inside the entity's own spawn the first think waits for the game's frame: run there it would take
    // a command, touch triggers and raise weapons before the game player's spawn step has set them up.
    if (spawnStepsDone) {
        Think();
    }
}

// The lighter is a light in the render world and not an entity, so it is put out separately.
void wqPlayer::RemoveCompanions() {
    LighterOff();
    RemoveCompanionEntities();
}

// The removal is posted, so the entities still exist when this returns. The handles are cleared at
// once, also for a companion that is already gone, and nothing reaches the old ones through this
// player any more.
void wqPlayer::RemoveCompanionEntities() {
    for (int* companion : {&hand, &hawk, &spiritProxy, &possessedBody}) {
        if (zkEntity* ent = gameLocal.EntityForHandle(*companion); ent != nullptr) {
            // Its name is free at once: a respawn gives the new companion of the same definition that name
            // before this one's removal comes round.
            ent->SetName("");
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        *companion = 0;
    }
}

void wqPlayer::GiveHawk() {
    // Does nothing while the present hawk still exists, so repeated calls do not add birds.
    if ((RequirementFlags() & wqInventory::REQUIRES_HAWK) == 0 || gameLocal.EntityForHandle(hawk) != nullptr) {
        return;
    }
    zkDict args;
    args.Set("classname", spawnArgs.GetString("def_hawkpower"));
    zkEntity* bird = nullptr;
    gameLocal.SpawnEntityDef(args, &bird);
    hawk = gameLocal.HandleOf(bird);
    // Covers a spawn that gave nothing as well as a definition that made some other type; the cast
    // below is valid only for a wqHawk.
    if (bird != nullptr && bird->IsType(wqHawk::Type)) {
        static_cast<wqHawk*>(bird)->SetOwner(this);
        static_cast<wqHawk*>(bird)->ResetToOwner();
    }
    hawkActive = true;
    // Lets the first comment play without waiting out the interval.
    nextHawkCommentTime = 0;
}

// Spaces the comments out: with the default of 30000, one played at time 50000 blocks further ones
// up to and including 80000.
void wqPlayer::PlayHawkAttackComment() {
    if (IsDeathWalking() || !hawkActive || gameLocal.time <= nextHawkCommentTime) {
        return;
    }
    const int count = spawnArgs.GetInt("numAttackComments", "6");
    const int draw = gameLocal.RandomInt();
    // The test avoids a remainder by zero. With the default count of 6 the index runs from 0 to 5,
    // so a draw of 17 plays snd_hawkattack5.
    const int index = count > 0 ? draw % count : 0;
    StartSound(FormatTemp("snd_hawkattack%d", index), SOUND_CHANNEL_VOICE, 0, false, nullptr);
    nextHawkCommentTime = gameLocal.time + spawnArgs.GetInt("hawkAttackCommentTime", "30000");
}

int wqPlayer::MaxSpiritPower() const { return inventory.MaxAmmoForType(this, "ammo_spiritpower"); }

// The spirit-power ammunition's number; -1 when the ammunition table does not name it.
int wqPlayer::SpiritPowerAmmoType() const {
    const zkDict* table = gameLocal.FindEntityDefDict("ammo_types", false);
    if (table == nullptr || table->FindKey("ammo_spiritpower") == nullptr) {
        return -1;
    }
    return zkInventory::AmmoIndexForName("ammo_spiritpower");
}

int wqPlayer::GetSpiritPower() const {
    const int type = SpiritPowerAmmoType();
    // The test keeps the -1 of an unknown type from being used as an index.
    return type >= 0 ? inventory.ammo[type] : 0;
}

// More than the maximum is cut to it: 150 with a maximum of 100 stores 100. Without a spirit-power
// type the call has no effect.
void wqPlayer::SetSpiritPower(int amount) {
    const int type = SpiritPowerAmmoType();
    if (type >= 0) {
        inventory.ammo[type] = std::min(amount, MaxSpiritPower());
    }
}

// The member is set for every player, as it goes into the save. Only the local player's value is
// passed to the engine, so another player cannot change this machine's view.
void wqPlayer::SetViewSensitivity(float value) {
    viewSensitivity = value;
    if (IsLocalPlayer() && common != nullptr) {
        common->SetLocalViewSensitivity(value);
    }
}

void wqPlayer::SetOverlayGui(const char* guiName) {
    // A name opens an overlay only while none is open. Every other call, including a second one
    // with a name, falls through and drops the current overlay.
    if (guiName != nullptr && guiName[0] != '\0' && overlayGui == nullptr && userInterfaceManager != nullptr) {
        overlayGui = userInterfaceManager->FindGui(guiName, true);
        if (overlayGui != nullptr) {
            overlayGui->Activate(true, gameLocal.time);
        }
        return;
    }
    overlayGui = nullptr;
}
