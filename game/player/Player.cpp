// The game's own layer over this code is game/specific/player/Player.cpp.

#include "game/player/Player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsgDelta.h"
#include "collision/AASFile.h"
#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "game/movers/Door.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/world/Item.h"
#include "game/props/Moveable.h"
#include "game/world/WorldSpawn.h"
#include "game/ai/AAS.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "renderer/material/ContentsFlags.h"
#include "ui/UserInterface.h"

// Registers the player's script events with their handlers and implements its spawning, body,
// navigation spots and the network record kept for its owner. Spawn builds the physics body, the
// GUIs and the script links first. In multiplayer it then calls Init and hides the player, and a
// server also places it, while single player goes straight to the placement. Init resets the state
// of a life and relies on the script links made in Spawn and on the model chosen by
// SetPlayerModel. The spectating flag is shared state that decides the clip shape, the touch event
// sent and whether Init shows the body. The write and read methods for the private record must
// stay in step field by field.
ZK_CLASS_DECLARATION(zkActor, zkPlayer)
    ZK_EVENT(EV_Player_GetButtons, zkPlayer::Event_GetButtons)
    ZK_EVENT(EV_Player_GetMove, zkPlayer::Event_GetMove)
    ZK_EVENT(EV_Player_GetViewAngles, zkPlayer::Event_GetViewAngles)
    ZK_EVENT(EV_Player_StopFxFov, zkPlayer::Event_StopFxFov)
    ZK_EVENT(EV_Player_EnableWeapon, zkPlayer::Event_EnableWeapon)
    ZK_EVENT(EV_Player_DisableWeapon, zkPlayer::Event_DisableWeapon)
    ZK_EVENT(EV_Player_GetCurrentWeapon, zkPlayer::Event_GetCurrentWeapon)
    ZK_EVENT(EV_Player_GetPreviousWeapon, zkPlayer::Event_GetPreviousWeapon)
    ZK_EVENT(EV_SelectWeapon, zkPlayer::Event_SelectWeapon)
    ZK_EVENT(EV_Player_GetWeaponEntity, zkPlayer::Event_GetWeaponEntity)
    ZK_EVENT(EV_Player_ExitTeleporter, zkPlayer::Event_ExitTeleporter)
    ZK_EVENT(EV_Player_HideTip, zkPlayer::Event_HideTip)
    ZK_EVENT(EV_Player_LevelTrigger, zkPlayer::Event_LevelTrigger)
    ZK_EVENT(EV_Gibbed, zkPlayer::Event_Gibbed)
ZK_END_CLASS

const char* const zkPlayer::SCRIPT_FLAG_NAMES[NUM_SCRIPT_FLAGS] = {
    "AI_FORWARD", "AI_BACKWARD", "AI_STRAFE_LEFT", "AI_STRAFE_RIGHT", "AI_ATTACK_HELD",
    "AI_WEAPON_FIRED", "AI_JUMP", "AI_DEAD", "AI_CROUCH", "AI_ONGROUND",
    "AI_ONLADDER", "AI_HARDLANDING", "AI_SOFTLANDING", "AI_RUN", "AI_PAIN",
    "AI_RELOAD", "AI_TELEPORT", "AI_TURN_LEFT", "AI_TURN_RIGHT", "AI_REALLYFALL",
};

namespace {
// A boolean spawn key, false when missing.
bool KeySet(const zkDict& dict, const char* key, const char* defaultText = "0") {
    // A missing key takes defaultText, so a caller can turn the default round: Init passes "1" for
    // "ui_showGun", and user info without that key still shows the gun.
    bool value = false;
    dict.GetBool(key, defaultText, value);
    return value;
}

// Solid, player clip, body and the movable-body clip.
constexpr int PLAYER_CLIP_MASK = CONTENTS_MASK_PLAYER_SOLID;
// The slot in renderEntity.materialParms that ApplySpawnSkin sets to zero whenever it applies a
// skin.
constexpr int SKIN_SHADER_PARM = 6;
// Blend length for the animation states that SetPlayerModel puts back after a change of model.
constexpr int KEEP_ANIM_BLEND_FRAMES = 4;
// A moveable pushed by a walking player rises at most this fast, and sinks at most this fast.
constexpr float MOVEABLE_PUSH_MAX_UP = 128.0f;
// Negative because the limit is applied to the vertical velocity, where down is below zero.
constexpr float MOVEABLE_PUSH_MAX_DOWN = -48.0f;
constexpr float HEAVY_MOVEABLE_PUSH_MAX_DOWN = -24.0f;
// The comparison is strict: a mass of exactly 50000 still gets the ordinary sinking limit.
constexpr float HEAVY_MOVEABLE_MASS = 50000.0f;
// "ui_modelNum" values of the female player models.
constexpr int FEMALE_MODELS[] = {14, 16, 18, 19};
// The owner's private record: the view bob, two state words, the owned weapons and 16 ammunition counts.
constexpr int PRIVATE_BOB_BITS = 8;
constexpr int PRIVATE_WORD_BITS = 32;
// One bit per weapon slot, so this has to grow together with zkInventory::MAX_WEAPONS.
constexpr int PRIVATE_WEAPONS_BITS = 16;
constexpr int PRIVATE_AMMO_BITS = 10;
// Ten bits give (1 << 10) - 1 = 1023, the highest count the record can carry.
constexpr int PRIVATE_AMMO_MAX = (1 << PRIVATE_AMMO_BITS) - 1;
}  // namespace

zkPlayer::zkPlayer() {
    // Equal start and end values with no duration make a constant field of view, so the
    // interpolation is usable before Init runs.
    fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, g_fov.GetFloat(), g_fov.GetFloat());
    centerView.Init(0.0f, 0.0f, 0.0f, 0.0f);
    for (zkAngles& angles : loggedViewAngles) {
        angles.Zero();
    }
    entityFlags.networkSync = true;
}

zkPlayer::~zkPlayer() {
    // The weapon is a separate entity reached through a handle, so it has to be looked up and
    // deleted along with its player.
    if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
        delete carried;
    }
}

// ---- spawning ----

void zkPlayer::Spawn() {
    // The entity number doubles as the client number: GetUserInfo uses it as an index into
    // gameLocal.userInfo, which is why it must stay below MAX_CLIENTS.
    if (entityNumber >= MAX_CLIENTS) {
        gameLocal.Error("entityNum > MAX_CLIENTS for player.  Player may only be spawned with a client.");
    }
    cinematic = true;
    // Must be decided before SetClipModel below, which picks the spectator's box or the standing
    // body from this flag.
    if (gameLocal.isMultiplayer) {
        spectating = true;
    }
    physicsObj.SetSelf(this);
    SetClipModel();
    physicsObj.SetMass(spawnArgs.GetFloat("mass", "100"));
    physicsObj.SetContents(CONTENTS_BODY);
    physicsObj.SetClipMask(PLAYER_CLIP_MASK);
    // InitAASLocations on the next line falls back to the origin of the physics object, so the
    // player's own one has to be in place first.
    SetPhysics(&physicsObj);
    InitAASLocations();
    // Keeps the skin the entity was spawned with, so that ApplySpawnSkin can put it back in
    // multiplayer.
    skin = renderEntity.skinOverride;
    LoadGuis();
    lastHitTime = 0;
    // Has to come before any Init: ResetScriptFlags writes through these links, and SetScriptFlag
    // silently skips a flag that is not linked.
    LinkScriptVariables();
    animator.SetOptionFlag(true);
    if (gameLocal.isClient || gameLocal.IsLocalClientEntity(this)) {
        UserInfoChanged(false);
    }
    SetCombatModel();
    playerView.SetPlayerEntity(this);
    // Adding one gives client 0 the view id 1 rather than 0. The attached head below gets the same
    // id, so body and head vanish together from that view.
    renderEntity.suppressSurfaceInViewID = entityNumber + 1;
    if (gameLocal.isMultiplayer) {
        renderEntity.noSelfShadow = true;
        renderEntity.castsNoShadow = true;
    }
    if (zkAFAttachment* headEntity = GetHeadEntity(); headEntity != nullptr) {
        headEntity->renderEntity.suppressSurfaceInViewID = entityNumber + 1;
        // The "or" keeps a setting the head already had; multiplayer can switch its self shadow
        // off but never back on.
        headEntity->renderEntity.noSelfShadow = headEntity->renderEntity.noSelfShadow || gameLocal.isMultiplayer;
    }
    if (gameLocal.isMultiplayer) {
        Init();
        Hide();
        // A client does not choose a place for itself: it stays initialised and hidden here, and
        // the placement and the forced respawn happen on the server's side.
        if (!gameLocal.isClient) {
            InitExtraState();
            PlaceAtSpawnPoint();
            forceRespawn = true;
        }
    } else {
        InitExtraState();
        PlaceAtSpawnPoint();
    }
    // When the server info has a "devmap" key, the targets of the entity named "devmap" are
    // activated with this player as the activator. Multiplayer takes part only in cooperative
    // mode.
    if ((!gameLocal.isMultiplayer || gameLocal.coopMode) && gameLocal.serverInfo.FindKey("devmap") != nullptr) {
        if (const zkEntity* devmap = gameLocal.FindEntity("devmap"); devmap != nullptr) {
            devmap->ActivateTargets(this);
        }
    }
    const bool noWeapons = gameLocal.worldEntity != nullptr && KeySet(gameLocal.worldEntity->spawnArgs, "no_Weapons");
    if (noWeapons) {
        idealWeapon = 0;
    }
    // Set after the branches above because Init clears weaponToggledOff; done earlier, a map with
    // "no_Weapons" would lose the setting again.
    weaponToggledOff = noWeapons;
    if (hud != nullptr) {
        UpdateHudWeapon(false);
        hud->StateChanged(gameLocal.time);
    }
    tipUp = false;
    // A level trigger carried from an earlier map fires on the map it names.
    if (inventory.levelTriggers.Num() > 0) {
        // Posted as an event instead of called directly, so the trigger is handled from the event
        // queue and not in the middle of Spawn.
        PostEventMS(&EV_Player_LevelTrigger, 0);
    }
    BecomeActive(THINK_GENERAL);
}

void zkPlayer::PlaceAtSpawnPoint() {
    zkVec3 origin;
    zkAngles angles;
    zkMat3 axis;
    // When no spot is found the player is not moved and SpawnToPoint is not called. The rise is
    // taken off along the spot's own axis[2], not along world z, so a tilted spot works too.
    if (SelectInitialSpawnPoint(origin, angles, &axis)) {
        // A map's first placement stands on the spot itself, as the map's starts are placed on their floors.
        SpawnToPoint(origin - axis[2] * SPAWN_SPOT_RISE, angles);
    }
}

void zkPlayer::LoadGuis() {
    const bool mp = gameLocal.isMultiplayer;
    // In multiplayer just the local client's player gets a HUD and cursor. The other players
    // return here, so code using hud or cursor has to test for null, as Spawn and Init do.
    if ((mp && !gameLocal.IsLocalClientEntity(this)) || userInterfaceManager == nullptr) {
        return;
    }
    // Cooperative play uses the "hud" spawn key like single player; the other multiplayer modes
    // share one fixed HUD.
    if (mp && !gameLocal.coopMode) {
        hud = userInterfaceManager->FindGui(zkMultiplayerGame::HUD_GUI, true, false, true);
    } else if (const char* hudName = spawnArgs.GetString("hud"); hudName[0] != '\0') {
        hud = userInterfaceManager->FindGui(hudName, true, false, true);
    }
    if (hud != nullptr) {
        hud->Activate(true, gameLocal.time);
    }
    if (const char* cursorName = spawnArgs.GetString("cursor"); cursorName[0] != '\0') {
        cursor = userInterfaceManager->FindGui(cursorName, true, mp, mp);
    }
    if (cursor != nullptr) {
        cursor->Activate(true, gameLocal.time);
    }
}

void zkPlayer::Init() {
    noclip = false;
    godmode = false;
    oldButtons = 0;
    oldFlags = 0;
    weaponSwitchTime = 0;
    // -1 means no weapon slot, since slot 0 is a real one.
    currentWeapon = idealWeapon = previousWeapon = -1;
    weaponEnabled = true;
    FindWeaponFists();
    showWeaponViewModel = KeySet(GetUserInfo(), "ui_showGun", "1");
    bobFoot = 0;
    bobFrac = 0.0f;
    bobCycle = 0;
    xyspeed = 0.0f;
    lastDmgTime = 0;
    landChange = 0;
    landTime = 0;
    RestartFovAndEffects();
    ClearPain();
    RestorePersistentInfo();
    runFraction = 0.0f;
    healthPulse = false;
    spiritPulse = false;
    InitExtraState();
    // Cleared a second time after the persistent data and the extra state have been set up.
    // idealWeapon is left out, so a choice made by those calls survives.
    currentWeapon = previousWeapon = -1;
    idealLegsYaw = legsYaw = 0.0f;
    legsForward = true;
    oldViewYaw = 0.0f;
    // Has to precede the reads of pm_stamina, pm_air and pm_normalviewheight below, or this life
    // would start with the values from before the player's own keys were applied.
    if (!gameLocal.isMultiplayer || gameLocal.isServer) {
        ApplySpawnCVars();
    }
    // Comes after the spawn keys so that the map wins: with a "pm_stamina" key of 24 and
    // "no_stamina" on the world, stamina still starts at 0.
    if (gameLocal.worldEntity != nullptr && KeySet(gameLocal.worldEntity->spawnArgs, "no_stamina")) {
        pm_stamina.SetFloat(0.0f);
    }
    stamina = pm_stamina.GetFloat();
    airTime = pm_air.GetInteger();
    physicsObj.SetGravity(gameLocal.GetGravity());
    SetEyeHeight(pm_normalviewheight.GetFloat());
    viewBob.Zero();
    viewBobAngles.Zero();
    // The model goes first because it may replace the skin override, which ApplySpawnSkin then
    // sets, and because FindBodyJoints looks its joints up in the current model.
    SetPlayerModel(false);
    if (cursor != nullptr) {
        cursor->SetStateString("combatcursor", "1");
        cursor->SetStateString("activecombatcursor", "1");
        // Its windows follow the new state now, as a restored cursor's do, so a save does not depend on a draw.
        cursor->StateChanged(gameLocal.time);
    }
    ApplySpawnSkin();
    FindBodyJoints();
    // The flags get their starting values before the script's constructor runs, so it can already
    // read them.
    ResetScriptFlags();
    RunScriptConstructor();
    teleportEntity = 0;
    forceScoreBoard = false;
    forcedReady = false;
    spectateCycleTime = 0;
    weaponToggledOff = false;
    tipUp = false;
    teleportKiller = -1;
    leader = false;
    privateCameraView = nullptr;
    // A spectator is left as hidden as it was; the body is shown only for a player who takes part.
    if (!spectating) {
        Show();
    }
    lastReadSnapshotSequence = 0;
    hudNoticeIndex = -1;
    ui_chat.SetBool(false);
    entityFlags.neverDormant = true;
}

void zkPlayer::FindWeaponFists() {
    weaponFists = -1;
    for (int slot = 0; slot < zkInventory::MAX_WEAPONS; slot++) {
        // The first matching slot wins; without a "weapon_fists" definition weaponFists stays -1.
        if (std::strcmp(spawnArgs.GetString(FormatTemp("def_weapon%d", slot)), "weapon_fists") == 0) {
            weaponFists = slot;
            return;
        }
    }
}

void zkPlayer::RestartFovAndEffects() {
    const float fov = g_fov.GetFloat();
    fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, fov, fov);
    centerView.Init(0.0f, 0.0f, 0.0f, 0.0f);
    fxFov = false;
    fixedFov = 0.0f;
    influenceActive = 0;
    currentLoggedAccel = 0;
    ClearFocus();
    dialogActive = false;
    dialogLocksWeapons = false;
    playerView.ClearEffects();
    entityFlags.takedamage = true;
}

void zkPlayer::ApplySpawnCVars() {
    // Passing the last pair back continues the search behind it until null ends the loop. Console
    // variables are global, so these values reach beyond this one player.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix("pm_"); kv != nullptr; kv = spawnArgs.MatchPrefix("pm_", kv)) {
        cvarSystem->SetString(kv->GetKey(), kv->GetValue());
    }
}

void zkPlayer::ApplySpawnSkin() {
    // The skin remembered by Spawn has priority here; otherwise "spawn_skin" is used and
    // remembered in its place. With neither, the skin set by the model stays.
    if ((gameLocal.isMultiplayer || g_testDeath.GetBool()) && skin != nullptr) {
        SetSkin(skin);
        renderEntity.materialParms[SKIN_SHADER_PARM] = 0.0f;
    } else if (const char* skinName = spawnArgs.GetString("spawn_skin"); skinName[0] != '\0') {
        skin = declManager->FindSkin(skinName);
        SetSkin(skin);
        renderEntity.materialParms[SKIN_SHADER_PARM] = 0.0f;
    }
}

void zkPlayer::FindBodyJoints() {
    struct bodyJoint_t {
        const char* key;
        int* joint;
    };
    for (const bodyJoint_t& body : {bodyJoint_t{"bone_hips", &hipJoint}, bodyJoint_t{"bone_chest", &chestJoint},
                                    bodyJoint_t{"bone_head", &headJoint}}) {
        const char* jointName = spawnArgs.GetString(body.key);
        *body.joint = animator.GetJointHandle(jointName);
        // -1 is the handle of a joint that was not found. It is treated as fatal because
        // GetAimTargets later uses the chest and head joints without checking them.
        if (*body.joint == -1) {
            gameLocal.Error("Joint '%s' not found for '%s' on '%s'", jointName, body.key, GetName());
        }
    }
}

void zkPlayer::LinkScriptVariables() {
    // The same number indexes the name table and scriptFlags, and callers use it as a
    // scriptFlag_t, so the names must stay in the order of that enumeration.
    for (int flag = 0; flag < NUM_SCRIPT_FLAGS; flag++) {
        uint8_t* field = scriptObject.GetVariable(SCRIPT_FLAG_NAMES[flag], KIND_BOOLEAN);
        if (field == nullptr) {
            gameLocal.Error("Missing '%s' field in script object '%s'", SCRIPT_FLAG_NAMES[flag],
                            scriptObject.GetTypeName());
        }
        // Stores the address inside the script object, not a copy of the value, so the script and
        // the C++ code work on the same variable.
        scriptFlags[flag] = field;
    }
}

float zkPlayer::ScriptFlag(scriptFlag_t flag) const {
    if (scriptFlags[flag] == nullptr) {
        return 0.0f;
    }
    int32_t value = 0;
    // The script holds the flag as a 32-bit integer behind a byte pointer. Copying the bytes
    // avoids reading it through a pointer of the wrong type.
    std::memcpy(&value, scriptFlags[flag], sizeof(value));
    return value != 0 ? 1.0f : 0.0f;
}

void zkPlayer::SetScriptFlag(scriptFlag_t flag, float value) {
    if (scriptFlags[flag] == nullptr) {
        return;
    }
    // Anything but zero is stored as 1, so 0.25 is read back by ScriptFlag as 1.0.
    const int32_t stored = value != 0.0f ? 1 : 0;
    std::memcpy(scriptFlags[flag], &stored, sizeof(stored));
}

void zkPlayer::ResetScriptFlags() {
    for (int flag = 0; flag < NUM_SCRIPT_FLAGS; flag++) {
        // A player starts out standing, so AI_ONGROUND is the one flag that begins as true.
        SetScriptFlag(static_cast<scriptFlag_t>(flag), flag == AI_ONGROUND ? 1.0f : 0.0f);
    }
}

void zkPlayer::InitActorState() {
    zkActor::InitActorState();
    if (gameLocal.isClient) {
        Init();
    } else {
        PlaceAtSpawnPoint();
    }
    // Cleared after the placement, so PlaceAtSpawnPoint still runs with the earlier value.
    useInitialSpawns = false;
    UpdateTeam();
}

// ---- the body ----

void zkPlayer::SetClipModel() {
    zkBounds bounds;
    if (spectating) {
        // A spectator's box is centred on the origin, while the standing body below has the origin
        // at its feet. For example, a width of 32 and a height of 74 give -16 to 16 sideways and 0
        // to 74 upwards.
        const float half = pm_spectatebbox.GetFloat() * 0.5f;
        bounds = zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half));
    } else {
        const float half = pm_bboxwidth.GetFloat() * 0.5f;
        bounds = zkBounds(zkVec3(-half, -half, 0.0f), zkVec3(half, half, pm_normalheight.GetFloat()));
    }
    zkTraceModel trm;
    if (pm_usecylinder.GetBool()) {
        trm.SetupCylinder(bounds, zkPhysics_Player::CYLINDER_SIDES, false);
    } else {
        trm.SetupBox(bounds);
    }
    auto* model = new zkClipModel(trm);
    model->Unlink();
    // Linked where the player stands: a body swapped by spectating is not left at the world's origin
    // until the next move.
    model->SetPosition(physicsObj.GetOrigin(), model->GetAxis());
    physicsObj.SetClipModel(model, 1.0f, 0, true);
}

const char* zkPlayer::PlayerModelName() const {
    // The number from the user info selects "model_mp<number>", then plain "model" as a fallback,
    // and having neither is an error. Without a number "model" is returned even when empty, which
    // SetPlayerModel catches.
    if (const zkDictPair* modelNum = GetUserInfo().FindKey("ui_modelNum"); modelNum != nullptr) {
        const char* byNumber = FormatTemp("model_mp%i", std::atoi(modelNum->GetValue()));
        if (const zkDictPair* model = spawnArgs.FindKey(byNumber); model != nullptr) {
            return model->GetValue();
        }
        if (const zkDictPair* model = spawnArgs.FindKey("model"); model != nullptr) {
            return model->GetValue();
        }
        gameLocal.Error("MP player def has no model specified.\n");
    }
    return spawnArgs.GetString("model");
}

void zkPlayer::SetPlayerModel(bool keepAnimStates) {
    // Copied into a string of its own because the returned text may belong to spawnArgs, which is
    // changed below while the name is still needed.
    const zkStr modelName = PlayerModelName();
    if (modelName.Length() == 0) {
        gameLocal.Error("zkPlayer::SetPlayerModel: player model could not be determined.");
    }
    // "playerModel" records the model set last. Finding the same name again returns early and
    // leaves the running animations alone.
    if (std::strcmp(spawnArgs.GetString("playerModel"), modelName.c_str()) == 0) {
        return;
    }
    spawnArgs.Set("playerModel", modelName.c_str());
    FreeModelDef();
    zkStr keptStates[3];
    // Channels count from 1 and the array from 0. Without keepAnimStates the loop never runs, the
    // strings stay empty and the restoring loop below has nothing to do.
    for (int channel = 1; keepAnimStates && channel <= 3; channel++) {
        keptStates[channel - 1] = GetAnimState(channel);
    }
    // A model without an animation definition is set as a plain one. Returning here skips the
    // joints and the kept states, which need that definition.
    if (animator.SetModel(modelName.c_str()) == nullptr || animator.ModelDef() == nullptr) {
        zkEntity::SetModel(modelName.c_str());
        return;
    }
    for (int channel = 1; channel <= 3; channel++) {
        if (keptStates[channel - 1].Length() > 0) {
            SetAnimState(channel, keptStates[channel - 1].c_str(), KEEP_ANIM_BLEND_FRAMES);
        }
    }
    const auto* gamePlayer = IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(this) : nullptr;
    // Spirit walking and death walking keep the skin they have; otherwise the old model's skin
    // gives way to the new model's default.
    if (gamePlayer != nullptr && !gamePlayer->IsSpiritWalking() && !gamePlayer->deathWalking) {
        renderEntity.skinOverride = animator.ModelDef()->GetDefaultSkin();
    }
    // The handle, joints and bounds have to be taken from the same new model before UpdateVisuals,
    // or the renderer would be given a mixture of old and new.
    renderEntity.hModel = animator.ModelHandle();
    animator.GetJoints(&renderEntity.numJoints, &renderEntity.joints);
    animator.GetBounds(gameLocal.time, renderEntity.bounds);
    UpdateVisuals();
}

const zkDict& zkPlayer::GetUserInfo() const {
    static const zkDict none;
    // A number outside the client range yields a shared empty dictionary, so callers can look up
    // keys without checking first.
    return entityNumber >= 0 && entityNumber < MAX_CLIENTS ? gameLocal.userInfo[entityNumber] : none;
}

bool zkPlayer::IsFemaleModel() const {
    if (!gameLocal.isMultiplayer) {
        return false;
    }
    const int modelNum = GetUserInfo().GetInt("ui_modelNum", "0");
    return std::find(std::begin(FEMALE_MODELS), std::end(FEMALE_MODELS), modelNum) != std::end(FEMALE_MODELS);
}

const char* zkPlayer::GetModelPortrait(bool thumbnail) const {
    const int modelNum = GetUserInfo().GetInt("ui_modelNum", "0");
    const char* key = FormatTemp(thumbnail ? "mtr_modelPortraitThumb%i" : "mtr_modelPortrait%i", modelNum);
    const char* portrait = spawnArgs.GetString(key);
    // A model without a portrait gets number 0's full portrait, also when a thumbnail was asked
    // for.
    return portrait[0] != '\0' ? portrait : spawnArgs.GetString("mtr_modelPortrait0");
}

void zkPlayer::StartFxOnBone(const char* fxName, const char* boneName) {
    const int joint = animator.GetJointHandle(boneName);
    if (joint == -1) {
        gameLocal.Printf("Cannot find bone %s\n", boneName);
        return;
    }
    zkVec3 offset;
    zkMat3 axis;
    animator.GetJointTransform(joint, gameLocal.time, offset, axis);
    // The joint's offset is relative to the body, so it is turned by the body's axis before the
    // origin is added. With the body facing +y, an offset of (10, 0, 0) becomes (0, 10, 0).
    const zkVec3 origin = physics->GetOrigin() + offset * physics->GetAxis();
    const zkMat3 worldAxis = axis * physics->GetAxis();
    zkEntityFx::StartFx(fxName, &origin, &worldAxis, this, true);
}

void zkPlayer::SetSkin(const zkDeclSkin* newSkin) {
    // Null asks for the model's default skin; it is passed on as null only when there is no model
    // definition to ask.
    if (newSkin == nullptr && animator.ModelDef() != nullptr) {
        newSkin = animator.ModelDef()->GetDefaultSkin();
    }
    zkActor::SetSkin(newSkin);
}

// The hands' weapon is the weapon's own to show and hide (its scripts, cinematics, death): hiding the body
// takes only the model the others see, so the weapon is still up when the body is shown again.
void zkPlayer::Hide() {
    zkActor::Hide();
    if (const wqWeapon* held = GetWeapon(); held != nullptr) {
        if (zkEntity* worldModel = held->GetWorldModel(); worldModel != nullptr) {
            worldModel->Hide();
        }
    }
}

bool zkPlayer::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    if (gameLocal.isClient) {
        return false;
    }
    const int hit = trace.c.entityNum;
    // A trace can carry an entity number outside the slots, so the range is checked before the
    // table is indexed.
    zkEntity* other = hit >= 0 && hit < ENTITY_SLOT_COUNT ? gameLocal.entities[hit] : nullptr;
    if (other != nullptr) {
        PushTouched(other, trace, velocity);
        other->Signal(SIGNAL_TOUCHED);
        const zkEventDef& touch = spectating ? EV_SpectatorTouch : EV_Touch;
        if (other->RespondsTo(touch)) {
            // The event takes a pointer it could write through, so it gets a copy and the caller's
            // trace stays unchanged.
            traceResult_t contact = trace;
            other->ProcessEvent(&touch, static_cast<zkEntity*>(this), &contact);
        }
    }
    return false;
}

void zkPlayer::PushTouched(zkEntity* other, const traceResult_t& trace, const zkVec3& velocity) {
    impactInfo_t info;
    other->GetImpactInfo(this, trace.c.contactId, trace.c.point, &info);
    // An inverse mass of zero marks something that cannot be pushed; leaving here also prevents
    // the division by zero at the end.
    if (info.invMass == 0.0f) {
        return;
    }
    float rise = velocity.z;
    if (other->IsType(zkMoveable::Type)) {
        const float lowest =
            other->GetPhysics()->GetMass() > HEAVY_MOVEABLE_MASS ? HEAVY_MOVEABLE_PUSH_MAX_DOWN : MOVEABLE_PUSH_MAX_DOWN;
        // Only the vertical part is limited: 300 becomes 128, and -100 becomes -48, or -24 for a
        // heavy moveable.
        rise = std::clamp(rise, lowest, MOVEABLE_PUSH_MAX_UP);
    }
    // Dividing by the inverse mass multiplies by the mass, giving the impulse for the wanted
    // velocity: 100 units with an inverse mass of 0.02 gives 5000.
    other->ApplyImpulse(this, trace.c.contactId, trace.c.point, zkVec3(velocity.x, velocity.y, rise) / info.invMass);
}

// ---- navigation locations ----

bool zkPlayer::FloorPosition(zkVec3& floor) const { return GetFloorPos(FLOOR_SEARCH_DISTANCE, floor); }

void zkPlayer::InitAASLocations() {
    zkVec3 floor;
    if (!FloorPosition(floor)) {
        floor = physics->GetOrigin();
    }
    // Emptied first so that a second call does not append duplicates. Entry i must belong to
    // GetAAS(i), so a missing navigation file still gets an entry, with area 0.
    aasLocation.Clear();
    for (int i = 0; i < gameLocal.NumNavigationAreas(); i++) {
        aasLocation_t location{0, floor};
        const zkAAS* aas = gameLocal.GetAAS(i);
        if (aas != nullptr) {
            location.areaNum = WalkableAreaNearPoint(*aas, floor);
        }
        aasLocation.Append(location);
    }
}

void zkPlayer::UpdateAASLocations() {
    zkVec3 floor;
    if (!FloorPosition(floor)) {
        // With no floor in reach, as in a long fall, the last known places are kept.
        return;
    }
    for (int i = 0; i < aasLocation.Num(); i++) {
        const zkAAS* aas = gameLocal.GetAAS(i);
        const int area = aas != nullptr ? WalkableAreaNearPoint(*aas, floor) : 0;
        // Area 0 means no walkable area was found. The position is kept along with the old area,
        // so the two always describe the same place.
        if (area != 0) {
            aasLocation[i].areaNum = area;
            aasLocation[i].pos = floor;
        }
    }
}

void zkPlayer::GetAASLocation(zkAAS* aas, zkVec3& pos, int& areaNum) const {
    for (int i = 0; i < aasLocation.Num(); i++) {
        if (aas != nullptr && aas == gameLocal.GetAAS(i)) {
            pos = aasLocation[i].pos;
            areaNum = aasLocation[i].areaNum;
            return;
        }
    }
    // An unknown or null navigation file gets the current origin with area 0, so callers must be
    // ready for an area number that names no area.
    pos = physics->GetOrigin();
    areaNum = 0;
}

// Monsters try the first point before the second: a player is aimed at in the chest, then the head.
void zkPlayer::GetAimTargets(const zkVec3& lastSightPos, zkVec3& firstPos, zkVec3& secondPos) {
    // Shifts the joints as if the player still stood where it was last seen: with the origin at x
    // 100, the last sighting at x 40 and the chest at x 100, the aim point lands at x 40.
    const zkVec3 offset = lastSightPos - physics->GetOrigin();
    zkVec3 jointOffset;
    zkMat3 jointAxis;
    GetJointWorldTransformAt(chestJoint, gameLocal.time, jointOffset, jointAxis);
    firstPos = offset + jointOffset;
    GetJointWorldTransformAt(headJoint, gameLocal.time, jointOffset, jointAxis);
    secondPos = offset + jointOffset;
}

// ---- the owner's private network state ----

void zkPlayer::WritePlayerStateToSnapshot(zkBitMsgDelta& msg) const {
    // The order and widths here must match ReadPlayerStateFromSnapshot exactly, since the message
    // holds no field names.
    msg.WriteBits(bobCycle, PRIVATE_BOB_BITS);
    msg.WriteBits(playerStateWordA, PRIVATE_WORD_BITS);
    // The float travels as its 32-bit pattern, so it arrives without rounding.
    msg.WriteBits(FloatBits(playerStateWordB), PRIVATE_WORD_BITS);
    msg.WriteBits(inventory.weapons, PRIVATE_WEAPONS_BITS);
    for (int count : inventory.ammo) {
        // Limited to what ten bits can hold: -1 is sent as 0 and 1500 as 1023.
        msg.WriteBits(count < 0 ? 0 : (count > PRIVATE_AMMO_MAX ? PRIVATE_AMMO_MAX : count), PRIVATE_AMMO_BITS);
    }
}

void zkPlayer::ReadPlayerStateFromSnapshot(zkBitMsgDelta& msg) {
    bobCycle = msg.ReadBits(PRIVATE_BOB_BITS);
    playerStateWordA = msg.ReadBits(PRIVATE_WORD_BITS);
    playerStateWordB = SnapshotFloat(msg.ReadBits(PRIVATE_WORD_BITS));
    inventory.weapons = msg.ReadBits(PRIVATE_WEAPONS_BITS);
    // A count the client lowered by firing is not raised again by a snapshot older than the shot.
    const bool takeAmmo = gameLocal.time >= inventory.ammoPredictTime;
    for (int& count : inventory.ammo) {
        // Read even when the count is not taken; skipping it would leave the following fields of
        // the message out of step.
        const int received = msg.ReadBits(PRIVATE_AMMO_BITS);
        if (takeAmmo) {
            count = received;
        }
    }
}

// ---- what other parts of the game ask ----

zkEntity* zkPlayer::GetWeaponEntity() const { return gameLocal.EntityForHandle(weapon); }

void zkPlayer::Teleport(const zkVec3&, const zkAngles&, zkEntity*) {}
