// The game's own layer over this code is game/specific/weapons/Weapon.cpp.

#include "game/weapons/Weapon.h"

#include <algorithm>

#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModel.h"
#include "framework/DeclManager.h"
#include "game/actors/ActorAnimState.h"
#include "game/entity/EntityFx.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/weapons/WeaponScript.h"
#include "game/anim/DeclModelDef.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/player/Player.h"
#include "sound/SoundEmitter.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int DEFAULT_LOWER_TIME = 300;
constexpr float DEFAULT_LOWER_DISTANCE = -15.0f;
constexpr int DEFAULT_FLASH_TIME = 250;
constexpr int DEFAULT_ZOOM_FOV = 90;
constexpr int DEFAULT_NOZZLE_FX_FADE = 1500;
constexpr float DEFAULT_NOZZLE_GLOW_RADIUS = 10.0f;
constexpr int FLASH_TRACE_MASK = CONTENTS_MASK_SHOT_MODELS;
constexpr float FLASH_TRACE_BACK = 16.0f;
constexpr float FLASH_TRACE_AHEAD = 8.0f;

}  // namespace

zkWeapon::zkWeapon() {
    // Clear does not touch muzzleFlashEnd, flashColor, weaponLevel or brassDelay, so they get
    // their first values here and keep their current ones when a weapon is cleared for reuse.
    muzzleFlashEnd = 0;
    flashColor = vec3Zero;
    weaponLevel = 2;
    brassDelay = 0;
    allowDrop = true;
    Clear();
    entityFlags.networkSync = true;
}

// The thread is the weapon's own: it is ended and goes at the next event
// service, so that nothing runs it after the weapon has gone.
zkWeapon::~zkWeapon() {
    // Comes first because it runs the script destructor, which needs the thread that is ended for
    // good below.
    Clear();
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        delete model;
        worldModel = 0;
    }
    if (IsLiveThread(thread)) {
        thread->End();
        thread->PostEventMS(&EV_Remove, 0);
    }
    thread = nullptr;
}

// Returns the weapon to its empty, holstered state, for the constructor, the destructor and reuse.
// The order of the first steps matters: the script destructor needs the script object, the object
// must be freed before its links are dropped, and the lights must be released while their handles
// are still known.
void zkWeapon::Clear() {
    // A clear still waiting in the event queue would otherwise wipe a weapon set up after this
    // one.
    CancelEvents(&EV_Weapon_Clear);
    RunScriptDestructor();
    scriptObject.Free();
    ClearScriptLinks();
    FreeLights();
    ResetRenderEntity();
    ResetSound();
    // Deleting a pair changes the dictionary being searched, so each round asks for the first
    // match afresh instead of continuing from the deleted pair. The loop ends when no "snd_" key
    // is left.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("snd_"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("snd_")) {
        spawnArgs.Delete(pair->GetKey());
    }

    lowerTime = DEFAULT_LOWER_TIME;
    lowerDistance = DEFAULT_LOWER_DISTANCE;
    // Backdated by the whole lowering time, so that the movement counts as already over: at time
    // 5000 it starts at 4700 and its 300 have passed.
    lowerStartTime = gameLocal.time - DEFAULT_LOWER_TIME;
    lowerStart = lowerEnd = lowerOffset = 0.0f;
    lowered = disabled = false;

    launchParticle = strikeParticle = nullptr;
    launchTime = strikeTime = nextStrikeTime = 0;
    launchParticleFlag = false;
    strikePos = vec3Zero;
    strikeAxis = mat3Identity;
    iconName = "";

    playerViewOrigin = viewWeaponOrigin = muzzleOrigin = vec3Zero;
    playerViewAxis = viewWeaponAxis = muzzleAxis = mat3Identity;
    pushVelocity = vec3Zero;

    status = WP_HOLSTERED;
    currentState = idealState = "";
    animBlendFrames = animDoneTime = 0;

    projectileDict.Clear();
    brassDict.Clear();
    meleeDef = nullptr;
    meleeDefName = "";
    meleeDistance = 0.0f;

    flashTime = DEFAULT_FLASH_TIME;
    lightOn = silentFire = lowerResetFlag = false;
    allowDrop = true;

    ammoType = ammoRequired = clipSize = ammoClip = lowAmmo = 0;
    powerAmmo = false;
    kickEndTime = muzzleKickTime = muzzleKickMaxTime = 0;
    muzzleKickAngles = zkAngles(0.0f, 0.0f, 0.0f);
    muzzleKickOffset = vec3Zero;

    zoomFov = DEFAULT_ZOOM_FOV;
    // -1 means no joint; MuzzleFlashLight, for one, gives up when flashJointView has that value.
    barrelJointView = flashJointView = ejectJointView = auxJointView1 = auxJointView2 = -1;
    flashJointWorld = auxJointWorld1 = auxJointWorld2 = -1;

    nozzleFx = false;
    nozzleFxFade = DEFAULT_NOZZLE_FX_FADE;
    nozzleFxTime = 0;
    // FreeLights has already released this light. Resetting the handle before that call would lose
    // the only reference to it.
    nozzleGlowHandle = -1;
    nozzleGlowShader = nullptr;
    nozzleGlowRadius = DEFAULT_NOZZLE_GLOW_RADIUS;
    nozzleGlowColor = vec3Zero;
    weaponAngleOffsetAverages = 0;
    weaponAngleOffsetScale = weaponAngleOffsetMax = weaponOffsetTime = weaponOffsetScale = 0.0f;

    animator.ClearAllAnims(gameLocal.time, 0);
    FreeModelDef();

    readySound = nullptr;
    scriptLinked = false;
    projectileEnt = 0;
    isFiring = false;
}

// These pointers lead into the script object's own storage, so they must not outlive it. Once they
// are null, SetScriptFlag ignores requests instead of writing to freed memory.
void zkWeapon::ClearScriptLinks() {
    WEAPON_ATTACK = WEAPON_RELOAD = WEAPON_NETRELOAD = WEAPON_NETENDRELOAD = nullptr;
    WEAPON_NETFIRING = WEAPON_RAISEWEAPON = WEAPON_LOWERWEAPON = nullptr;
    nextAttack = nullptr;
}

void zkWeapon::FreeLights() {
    // The loop goes over the addresses of the handles so that the -1 lands in the members
    // themselves. A second call then finds nothing to free.
    for (int* handle : {&muzzleFlashHandle, &worldMuzzleFlashHandle, &guiLightHandle, &nozzleGlowHandle}) {
        if (*handle != -1) {
            RenderWorldFreeLightDef(gameRenderWorld, *handle);
            *handle = -1;
        }
    }
}

// Replaces the whole record, so the model, skin and joints go too, and whatever must survive a
// reset has to be filled in again here.
void zkWeapon::ResetRenderEntity() {
    renderEntity = renderEntity_t{};
    renderEntity.gameEntityNumber = entityNumber;
    renderEntity.noSelfShadow = true;
    renderEntity.castsNoShadow = true;
    for (int i = 0; i < 4; i++) {
        renderEntity.materialParms[i] = 1.0f;
    }
}

void zkWeapon::ResetSound() {
    FreeSoundEmitter(false);
    refSound = refSound_t{};
    refSound.diversity = -1.0f;
    // A weapon with an owner is heard as the owner's; without one the listener stays at the
    // record's default.
    if (GetOwner() != nullptr) {
        refSound.listenerId = GetOwner()->GetListenerId();
    }
}

// The world model is the server's to make; clients learn of it from snapshots.
void zkWeapon::Spawn() {
    if (!gameLocal.isClient) {
        zkEntity* model = gameLocal.SpawnEntityType(zkAnimatedEntity::Type, nullptr);
        worldModel = gameLocal.HandleOf(model);
        if (model != nullptr) {
            model->entityFlags.networkSync = true;
        }
    }
    // Made on clients too, unlike the world model, because each machine runs the weapon's script
    // on its own thread object.
    thread = zkThread::NewOwnerDriven();
}

// Compares the exact type, so a class derived from zkAnimatedEntity is refused. The casts of
// GetWorldModel's result to zkAnimatedEntity rely on this check.
bool zkWeapon::IsWorldModel(const zkEntity* ent) {
    return ent != nullptr && ent->GetType() == &zkAnimatedEntity::Type;
}

// Looks the handle up on every call instead of keeping a pointer, and gives null when it leads to
// no entity or to one of another type. Callers must test the result each time.
zkEntity* zkWeapon::GetWorldModel() const {
    zkEntity* ent = gameLocal.EntityForHandle(worldModel);
    return IsWorldModel(ent) ? ent : nullptr;
}

// Unlike the world model's check, this one also accepts classes derived from zkPlayer. A weapon
// may have no owner, so null is an ordinary result.
zkPlayer* zkWeapon::GetOwner() const {
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

void zkWeapon::SetOwner(zkPlayer* player) { owner = gameLocal.HandleOf(player); }

zkEntity* zkWeapon::PendingProjectile() const { return gameLocal.EntityForHandle(projectileEnt); }

// ---- the script object ----

zkThread* RunWeaponScriptConstructor(zkEntity* weapon, zkThread* thread, zkScriptObject& scriptObject) {
    // Without a thread nothing is run and the caller gets null back.
    if (thread == nullptr) {
        return nullptr;
    }
    // Ends whatever the thread was doing before, so that the constructor starts on an idle thread.
    thread->End();
    const scriptFunction_t* constructor = scriptObject.GetConstructor();
    if (constructor == nullptr) {
        gameLocal.Error("Missing constructor on '%s' for weapon", scriptObject.GetTypeName());
    }
    // Wipes the variables left by an earlier run, so that the constructor sees a fresh object. It
    // must come before the call, or it would erase what the constructor sets.
    scriptObject.ClearObject();
    thread->CallFunction(weapon, constructor, true);
    thread->Execute();
    return thread;
}

zkThread* zkWeapon::RunScriptConstructor() { return RunWeaponScriptConstructor(this, thread, scriptObject); }

void zkWeapon::RunScriptDestructor() {
    // No script runs while the game is stopping, nor on a thread that is no longer live; the
    // object's variables are then left as they are.
    if (!IsLiveThread(thread) || gameLocal.GetGameState() == GS_STOPPING) {
        return;
    }
    thread->End();
    if (const scriptFunction_t* destructor = scriptObject.GetDestructor(); destructor != nullptr) {
        thread->CallFunction(this, destructor, true);
        thread->Execute();
        // Leaves the thread idle again, even if the destructor did not run to its end in this one
        // Execute.
        thread->End();
    }
    scriptObject.ClearObject();
}

// Stores the address of each script variable in a member, so that game code and script share the
// same memory and a flag written here is seen by the script without a call. The script object must
// already have its type, and a script lacking one of these variables is an error.
void zkWeapon::LinkScriptVariables() {
    struct link_t {
        const char* name;
        // A pointer to the member pointer, so that the loop below can set the members through the
        // table.
        uint8_t** field;
    };
    const link_t booleans[] = {
        {"WEAPON_ATTACK", &WEAPON_ATTACK},           {"WEAPON_RELOAD", &WEAPON_RELOAD},
        {"WEAPON_NETRELOAD", &WEAPON_NETRELOAD},     {"WEAPON_NETENDRELOAD", &WEAPON_NETENDRELOAD},
        {"WEAPON_NETFIRING", &WEAPON_NETFIRING},     {"WEAPON_RAISEWEAPON", &WEAPON_RAISEWEAPON},
        {"WEAPON_LOWERWEAPON", &WEAPON_LOWERWEAPON},
    };
    for (const link_t& link : booleans) {
        *link.field = scriptObject.GetVariable(link.name, KIND_BOOLEAN);
        if (*link.field == nullptr) {
            gameLocal.Error("Missing '%s' field in script object '%s'", link.name, scriptObject.GetTypeName());
        }
    }
    nextAttack = reinterpret_cast<float*>(scriptObject.GetVariable("nextAttack", KIND_FLOAT));
    if (nextAttack == nullptr) {
        gameLocal.Error("Missing '%s' field in script object '%s'", "nextAttack", scriptObject.GetTypeName());
    }
}

// The weapon definition must exist, while the melee, projectile and brass ones are optional. Melee
// is kept as a pointer to its definition; projectile and brass are copied into dictionaries owned
// by the weapon, so changing those leaves the definitions alone.
void zkWeapon::SetWeaponDef(const char* defName) {
    weaponDef = gameLocal.FindEntityDef(defName, false);
    if (weaponDef == nullptr) {
        gameLocal.Error("weaponDef not found:  %s\n", defName);
    }
    const zkDict& dict = EntityDefDict(weaponDef);
    meleeDef = gameLocal.FindEntityDef(dict.GetString("def_melee"), false);
    // Emptied first so that a weapon without a projectile does not keep the previous one's; the
    // brass below is treated alike.
    projectileDict.Clear();
    if (const zkDict* projectile = gameLocal.FindEntityDefDict(dict.GetString("def_projectile"), false)) {
        projectileDict = *projectile;
    }
    brassDict.Clear();
    if (const zkDict* brass = gameLocal.FindEntityDefDict(dict.GetString("def_ejectBrass"), false)) {
        brassDict = *brass;
    }
}

const zkDict* zkWeapon::WeaponDefDict() const { return weaponDef != nullptr ? &EntityDefDict(weaponDef) : nullptr; }

const zkDict* zkWeapon::MeleeDefDict() const { return meleeDef != nullptr ? &EntityDefDict(meleeDef) : nullptr; }

// Gives a developer message instead of an error, so that an event arriving on an ownerless weapon
// can simply be skipped by its caller.
bool zkWeapon::HasOwnerFor(const char* eventName) const {
    if (GetOwner() != nullptr) {
        return true;
    }
    gameLocal.DPrintf("weapon '%s': \"%s\" needs an owner\n", GetName(), eventName);
    return false;
}

// ---- status and requests ----

void zkWeapon::SetScriptFlag(uint8_t* field, bool value) const {
    // Requests made before the script is linked, or after Clear, are dropped silently and not
    // remembered for later.
    if (scriptLinked && field != nullptr) {
        *field = value ? 1 : 0;
    }
}

void zkWeapon::SetStatus(int newStatus) { status = newStatus; }

// Raising, lowering and reloading only set a flag in the script object; status does not change
// until SetStatus is called.
void zkWeapon::RaiseWeapon() { SetScriptFlag(WEAPON_RAISEWEAPON, true); }

void zkWeapon::LowerWeapon() {
    lowerResetFlag = false;
    SetScriptFlag(WEAPON_LOWERWEAPON, true);
}

void zkWeapon::Reload() { SetScriptFlag(WEAPON_RELOAD, true); }

void zkWeapon::HideWeapon() {
    Hide();
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->Hide();
    }
    // Puts the end of the flash in the past, so a hidden weapon has no flash time left to run.
    muzzleFlashEnd = 0;
}

bool zkWeapon::IsReady() const {
    if (lowered || IsHidden()) {
        return false;
    }
    // Being out of ammo or in a reload still counts as ready; the holstered status set by Clear
    // does not.
    return status == WP_READY || status == WP_OUTOFAMMO || status == WP_RELOAD;
}

int zkWeapon::AmmoAvailable() const {
    return GetOwner() != nullptr ? GetOwner()->inventory.HasAmmo(ammoType, ammoRequired) : 0;
}

// ---- models, joints and lights ----

void zkWeapon::SetModel(const char* modelName) {
    // Decals belong to the model on display, so they are removed before it is replaced.
    if (modelDefHandle != -1) {
        RenderWorldRemoveDecals(gameRenderWorld, modelDefHandle);
    }
    renderEntity.hModel = animator.SetModel(modelName);
    if (renderEntity.hModel != nullptr) {
        renderEntity.skinOverride = animator.ModelDef()->GetDefaultSkin();
        // The joints stay the animator's: the render record only points at them, so it must be
        // refreshed whenever the model changes.
        animator.GetJoints(&renderEntity.numJoints, &renderEntity.joints);
    } else {
        renderEntity.skinOverride = nullptr;
        renderEntity.modelCallback = nullptr;
        renderEntity.numJoints = 0;
        renderEntity.joints = nullptr;
    }
    // A new model starts hidden, whether or not one was found; StartAnimation shows it when
    // something is played.
    Hide();
}

bool zkWeapon::GetGlobalJointTransform(bool viewModel, int jointHandle, zkVec3& origin, zkMat3& axis) {
    zkVec3 offset;
    zkMat3 jointAxis;
    if (viewModel) {
        if (animator.GetJointTransform(jointHandle, gameLocal.time, offset, jointAxis)) {
            // The joint's offset is in the weapon's own space, so it is turned by the weapon's
            // axis before the origin is added. With the weapon at (100, 0, 50), an unrotated axis
            // and an offset of (10, 0, 2), the joint is at (110, 0, 52).
            origin = viewWeaponOrigin + offset * viewWeaponAxis;
            axis = jointAxis * viewWeaponAxis;
            return true;
        }
    } else if (auto* model = static_cast<zkAnimatedEntity*>(GetWorldModel());
               model != nullptr && model->animator.GetJointTransform(jointHandle, gameLocal.time, offset, jointAxis)) {
        const zkMat3& modelAxis = model->GetPhysics()->GetAxis();
        origin = model->GetPhysics()->GetOrigin() + offset * modelAxis;
        axis = jointAxis * modelAxis;
        return true;
    }
    // A missing joint or world model still fills both outputs with the view weapon's place.
    // UpdateFlashPosition ignores the return value and depends on this.
    origin = viewWeaponOrigin;
    axis = viewWeaponAxis;
    return false;
}

void zkWeapon::UpdateFlashPosition() {
    GetGlobalJointTransform(true, flashJointView, muzzleFlash.origin, muzzleFlash.axis);
    const zkVec3& forward = playerViewAxis[0];
    traceResult_t trace;
    // Keeps the light out of walls the muzzle pokes into. The trace runs from 16 units behind the
    // muzzle to 8 ahead, and the light sits 8 units back from where it ends. Unblocked, that is
    // the muzzle itself; blocked 5 units behind the muzzle, the light ends up 13 units behind it.
    gameLocal.clip.Translation(trace, muzzleFlash.origin - forward * FLASH_TRACE_BACK,
                               muzzleFlash.origin + forward * FLASH_TRACE_AHEAD, nullptr, mat3Identity,
                               FLASH_TRACE_MASK, GetOwner());
    muzzleFlash.origin = trace.endpos - forward * FLASH_TRACE_AHEAD;
    GetGlobalJointTransform(false, flashJointWorld, worldMuzzleFlash.origin, worldMuzzleFlash.axis);
}

void zkWeapon::MuzzleFlashLight() {
    // lightOn overrides both the player's setting and a zero radius, which otherwise means that
    // the weapon has no flash.
    if (!lightOn && (!g_muzzleFlash.GetBool() || muzzleFlash.radiusExtents[0] == 0.0f)) {
        return;
    }
    if (flashJointView == -1) {
        return;
    }
    UpdateFlashPosition();
    for (renderLightParms_t* light : {&muzzleFlash, &worldMuzzleFlash}) {
        // Cancels the game time that has passed, so the light's material starts its animation at
        // the shot: at 2500 ms the offset is -2.5 seconds.
        light->materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(gameLocal.time) / 1000.0f;
        light->materialParms[MATERIALPARM_RANDOM] = renderEntity.materialParms[MATERIALPARM_RANDOM];
    }
    muzzleFlashEnd = gameLocal.time + flashTime;
    // One handle answers for both lights, because they are added together here and freed together
    // in FreeLights. Firing again while they exist moves them instead of adding more.
    if (muzzleFlashHandle != -1) {
        RenderWorldUpdateLightDef(gameRenderWorld, muzzleFlashHandle, &muzzleFlash);
        RenderWorldUpdateLightDef(gameRenderWorld, worldMuzzleFlashHandle, &worldMuzzleFlash);
    } else {
        muzzleFlashHandle = RenderWorldAddLightDef(gameRenderWorld, &muzzleFlash);
        worldMuzzleFlashHandle = RenderWorldAddLightDef(gameRenderWorld, &worldMuzzleFlash);
    }
}

// Changes only the stored parameters; lights already in the render world show them after the next
// update. The index must lie within materialParms.
void zkWeapon::SetFlashLightParm(int index, float value) {
    muzzleFlash.materialParms[index] = value;
    worldMuzzleFlash.materialParms[index] = value;
}

void zkWeapon::ApplySkin(const zkDeclSkin* skin) {
    renderEntity.skinOverride = skin;
    UpdateVisuals();
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->SetSkin(skin);
    }
}

const zkDeclSkin* zkWeapon::SkinByIndex(int index) {
    // A server's or a script's index past this machine's skins names none, as -1 does.
    const zkDecl* decl = FindDeclFromPeer(DECL_SKIN, index);
    // The index yields only a general declaration, so the skin itself is fetched by that
    // declaration's name.
    return decl != nullptr ? declManager->FindSkin(decl->GetName(), false) : nullptr;
}

void zkWeapon::StartAnimation(int channel, const char* animName, bool cycle) {
    // Read before anything plays, since the frame count is used up by this call and set to 0 at
    // the end. An animation started next without a new count does not blend.
    const int blendMs = FramesToMs(animBlendFrames);
    const int animNum = animator.GetAnim(animName);
    if (animNum == 0) {
        gameLocal.Warning("missing '%s' animation on '%s' (%s)", animName, GetName(), GetEntityDefName());
        // A missing animation fades the channel out, and the done time of 0 lies in the past, so
        // nothing waits for an animation that never began.
        animator.Clear(channel, gameLocal.time, blendMs);
        animDoneTime = 0;
    } else {
        // Playing an animation is what makes the weapon visible, except while an influence is
        // active on its owner.
        if (GetOwner() == nullptr || GetOwner()->influenceActive == 0) {
            Show();
        }
        if (cycle) {
            animator.CycleAnim(channel, animNum, gameLocal.time, blendMs, nullptr);
        } else {
            animator.PlayAnim(channel, animNum, gameLocal.time, blendMs);
        }
        // Taken from the view model alone; the world model's copy has no say in when the animation
        // is done.
        animDoneTime = animator.CurrentAnim(channel)->GetEndTime();
        if (auto* model = static_cast<zkAnimatedEntity*>(GetWorldModel()); model != nullptr) {
            const int worldAnim = model->animator.GetAnim(animName);
            if (cycle) {
                model->animator.CycleAnim(channel, worldAnim, gameLocal.time, blendMs, nullptr);
            } else if (worldAnim != 0) {
                model->animator.PlayAnim(channel, worldAnim, gameLocal.time, blendMs);
            }
        }
    }
    animBlendFrames = 0;
}

// ---- the static helpers ----

namespace {

const zkDict& AmmoTypesTable() {
    const zkDict* table = gameLocal.FindEntityDefDict("ammo_types", false);
    if (table == nullptr) {
        // The dereference below relies on this error not returning.
        gameLocal.Error("Could not find entity definition for 'ammo_types'\n");
    }
    return *table;
}

}  // namespace

int zkWeapon::GetAmmoNumForName(const char* ammoName) {
    // Fetched before the name is looked at, so a missing table is an error even for an empty name.
    // A null or empty name then gives 0, while an unknown one is an error.
    const zkDict& table = AmmoTypesTable();
    if (ammoName == nullptr || ammoName[0] == '\0') {
        return 0;
    }
    if (table.FindKey(ammoName) == nullptr) {
        gameLocal.Error("Unknown ammo type '%s'", ammoName);
    }
    const int num = table.GetInt(ammoName);
    // The unsigned cast catches negative numbers with the same comparison: -1 becomes 4294967295
    // and fails like any value that is too large.
    if (static_cast<unsigned int>(num) >= static_cast<unsigned int>(zkInventory::MAX_AMMO_TYPES)) {
        gameLocal.Error("Ammo type '%s' value out of range.  Maximum ammo types is %d.\n", ammoName,
                        zkInventory::MAX_AMMO_TYPES);
    }
    return num;
}

const char* zkWeapon::GetAmmoNameForNum(int num) {
    const zkDict& table = AmmoTypesTable();
    // Values are compared as text, so 3 matches "3" but not "03". The first matching pair wins,
    // and the name returned belongs to the table, so callers must not free it.
    const zkStr text = FormatTemp("%d", num);
    for (int i = 0; i < table.GetNumPairs(); i++) {
        const zkDictPair* pair = table.GetPair(i);
        if (text == pair->GetValue()) {
            return pair->GetKey();
        }
    }
    return nullptr;
}

// Loads what the weapon will need ahead of its use. The results are thrown away, as the calls
// matter only for what the managers load, and an unknown weapon name is passed over silently.
void zkWeapon::CacheWeapon(const char* weaponName) {
    const zkDict* weaponDict = gameLocal.FindEntityDefDict(weaponName, false);
    if (weaponDict == nullptr) {
        return;
    }
    const char* brassName = weaponDict->GetString("def_ejectBrass");
    const zkDict* brassDef = brassName[0] != '\0' ? gameLocal.FindEntityDefDict(brassName, false) : nullptr;
    if (brassDef != nullptr && collisionModelManager != nullptr) {
        const char* clipModelName = brassDef->GetString("clipmodel");
        // Brass without a clip model of its own collides with its visible model.
        if (clipModelName[0] == '\0') {
            clipModelName = brassDef->GetString("model");
        }
        zkTraceModel trm;
        collisionModelManager->TrmFromModel(nullptr, clipModelName, trm);
    }
    const char* guiName = weaponDict->GetString("gui");
    if (guiName[0] != '\0' && userInterfaceManager != nullptr) {
        userInterfaceManager->FindGui(guiName, true, false, true);
    }
}
