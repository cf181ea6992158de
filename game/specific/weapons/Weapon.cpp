// The weapon's life: construction, clearing and spawning, the owner, set-up
// from the weapon declaration, the script object and its fields, the state
// machine, and the requests of the owner and the hands.
//
// The base code this layer refines is game/weapons/Weapon.cpp.

#include "game/specific/weapons/Weapon.h"

#include <algorithm>

#include "framework/DeclManager.h"
#include "game/actors/ActorAnimState.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/weapons/WeaponScript.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"

namespace {
// Material parameters below this index start at 1 and the rest at 0: with eight parameters, 0 to 3
// get 1 and 4 to 7 get 0.
constexpr int FIRST_SHADER_PARM_ZERO = 4;
}  // namespace

wqWeapon::wqWeapon() {
    entityFlags.networkSync = true;
    // A virtual call made in a constructor reaches this class's Clear, so a derived weapon's
    // override does not run here.
    Clear();
}

// The thread and the world model go at the next event service, so nothing
// that is running them now finds them gone.
wqWeapon::~wqWeapon() {
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->PostEventMS(&EV_Remove, 0);
    }
    worldModel = 0;
    if (IsLiveThread(thread)) {
        thread->End();
        thread->PostEventMS(&EV_Remove, 0);
    }
    thread = nullptr;
    // Deleting a null pointer does nothing, so a weapon without an alternate fire needs no test.
    delete fireController;
    fireController = nullptr;
    delete altFireController;
    altFireController = nullptr;
    FreeNozzleGlow();
    // physicsObj is a member and dies with the weapon. The pointer is dropped first so that the
    // base destructors, which run after the members are gone, do not reach a destroyed object.
    if (GetPhysics() == &physicsObj) {
        SetPhysicsPointer(nullptr);
    }
}

// Takes the weapon back to having no declaration. The owner, the world model and the thread are
// kept, so SetupWeapon can follow without another Spawn.
void wqWeapon::Clear() {
    // The order matters: the script destructor still needs the object's variables, Free then
    // releases them, and ClearScriptFields drops the pointers that led into them.
    RunScriptDestructor();
    scriptObject.Free();
    ClearScriptFields();
    delete fireController;
    fireController = nullptr;
    delete altFireController;
    altFireController = nullptr;
    ResetRenderEntity();
    FreeNozzleGlow();
    nozzleFx = false;
    nozzleGlow = renderLightParms_t{};
    nozzleJoint = weaponJointHandle_t{};
    ResetSound();
    // Each pass searches from the start because the pair just found is deleted and cannot serve as
    // the place to continue from. The loop ends once no "snd_" key is left.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix("snd_"); pair != nullptr;
         pair = spawnArgs.MatchPrefix("snd_")) {
        spawnArgs.Delete(pair->GetKey());
    }
    weaponDecl = nullptr;
    weaponDict = nullptr;
    muzzleKickEnd = 0;
    icon = "";
    pushVelocity = vec3Zero;
    status = WP_HOLSTERED;
    state = "";
    idealState = "";
    animBlendFrames = 0;
    animDoneTime = 0;
    spareFlag = false;
    zoomFov = DEFAULT_ZOOM_FOV;
    weaponAngleOffsetAverages = 10;
    FreeModelDef();
}

// With these pointers null, SetScriptFlag does nothing and ScriptFlag answers false, so a request
// made before the next binding is dropped without harm.
void wqWeapon::ClearScriptFields() {
    WEAPON_ALTATTACK = WEAPON_ASIDEWEAPON = WEAPON_ALTMODE = nullptr;
    WEAPON_ATTACK = WEAPON_RELOAD = WEAPON_RAISEWEAPON = WEAPON_LOWERWEAPON = nullptr;
    nextAttack = nullptr;
}

void wqWeapon::ResetRenderEntity() {
    // The assignment wipes the whole record, including the entity number and shadow flags, so they
    // must be set again after it.
    renderEntity = renderEntity_t{};
    renderEntity.gameEntityNumber = entityNumber;
    renderEntity.noSelfShadow = true;
    renderEntity.castsNoShadow = true;
    for (int i = 0; i < SHADER_PARM_COUNT; i++) {
        renderEntity.materialParms[i] = i < FIRST_SHADER_PARM_ZERO ? 1.0f : 0.0f;
    }
}

void wqWeapon::ResetSound() {
    FreeSoundEmitter(false);
    refSound = refSound_t{};
    refSound.diversity = -1.0f;
    // Without an owner, as during construction, the listener keeps its default value.
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        refSound.listenerId = player->GetListenerId();
    }
}

void wqWeapon::Spawn() {
    // A multiplayer client makes no world model of its own. Single player and the server do, and
    // mark it for network sync.
    if (!(gameLocal.isMultiplayer && gameLocal.isClient)) {
        zkEntity* model = gameLocal.SpawnEntityType(wqAnimatedEntity::Type, nullptr);
        worldModel = gameLocal.HandleOf(model);
        if (model != nullptr) {
            model->entityFlags.networkSync = true;
        }
    }
    thread = zkThread::NewOwnerDriven();

    physicsObj.SetSelf(this);
    physicsObj.SetClipModel(nullptr, 1.0f);
    // Origin and axis are copied from the physics the entity has now. This must come before
    // SetPhysics, after which GetPhysics would return physicsObj itself.
    physicsObj.SetOrigin(GetPhysics()->GetOrigin());
    physicsObj.SetAxis(GetPhysics()->GetAxis());
    SetPhysics(&physicsObj);

    eyeTrace = traceResult_t{};
    eyeTrace.fraction = 1.0f;
    // Think tests this flag before it calls Ticker, so without it a derived weapon's Ticker would
    // not run.
    BecomeActive(THINK_TICKER);
    // A missing key gives 1, and zero or a negative value is raised to 1.
    handedness = std::max(spawnArgs.GetInt("handedness", "1"), 1);
    SetNeverDormant(true);
}

// ---- the owner ----

wqPlayer* wqWeapon::GetOwner() const {
    // The owner is kept as an entity handle and looked up on each call. The result is null when
    // the handle leads to no player, so callers test it.
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

void wqWeapon::SetOwner(zkEntity* newOwner) {
    const bool isPlayer = newOwner != nullptr && newOwner->IsType(wqPlayer::Type);
    owner = isPlayer ? gameLocal.HandleOf(newOwner) : 0;
    // The owner may be set before Spawn has installed physicsObj, so the type is tested before the
    // cast. Passing null clears the owner in the physics as well.
    if (GetPhysics() != nullptr && GetPhysics()->IsType(wqPhysics_StaticWeapon::Type)) {
        static_cast<wqPhysics_StaticWeapon*>(GetPhysics())->SetOwners(isPlayer ? newOwner : nullptr);
    }
}

bool wqWeapon::IsWorldModel(const zkEntity* ent) {
    // The type is compared exactly instead of with IsType: the weapon class itself derives from
    // wqAnimatedEntity, so IsType would accept a weapon as a world model.
    return ent != nullptr && ent->GetType() == &wqAnimatedEntity::Type;
}

zkAnimatedEntity* wqWeapon::GetWorldModel() const {
    zkEntity* ent = gameLocal.EntityForHandle(worldModel);
    return IsWorldModel(ent) ? static_cast<zkAnimatedEntity*>(ent) : nullptr;
}

bool wqWeapon::GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    // A weapon bound to an actor follows the actor's view origin and axis, with the dip scale the
    // hands use. With any other master, or none, the base rule applies.
    zkEntity* master = GetBindMaster();
    if (master == nullptr || !master->IsType(zkActor::Type)) {
        return zkEntity::GetMasterPosition(masterOrigin, masterAxis);
    }
    const auto* actor = static_cast<const zkActor*>(master);
    actor->GetOriginViewAxis(masterOrigin, masterAxis);
    masterOrigin = actor->AdjustVector(masterOrigin, wqHand::MASTER_DIP_SCALE);
    return true;
}

// ---- set-up from the declaration ----

void wqWeapon::SetupWeapon(const char* declName) {
    // Parsing comes first because it binds the script object, and the state event posted below
    // needs that object's functions.
    ParseDef(declName);
    wqPlayer* player = GetOwner();
    if (player == nullptr || declName == nullptr || declName[0] == '\0') {
        return;
    }
    const int weaponNum = player->GetWeaponNumForDef(declName);
    // Usable slots run from 1 to MAX_WEAPONS - 1. A number outside that range counts as not raised
    // before, and it is not used as an index.
    const bool raisedBefore = weaponNum >= 1 && weaponNum < zkInventory::MAX_WEAPONS &&
                              player->inventory.weaponRaised[weaponNum];
    // Multiplayer takes the plain raise each time and leaves the weaponRaised marks untouched.
    if (raisedBefore || gameLocal.isMultiplayer) {
        PostEventMS(&EV_wqWeapon_State, 0, "Raise", 0);
        return;
    }
    PostEventMS(&EV_wqWeapon_State, 0, "NewRaise", 0);
    // Marking the slot makes the next set-up of the same weapon choose "Raise". For slot 3, the
    // first set-up posts "NewRaise" and the second posts "Raise".
    if (weaponNum >= 1 && weaponNum < zkInventory::MAX_WEAPONS) {
        player->inventory.weaponRaised[weaponNum] = true;
    }
}

void wqWeapon::ParseDef(const char* declName) {
    // An empty name leaves the weapon exactly as it was, with its old declaration still in place.
    if (declName == nullptr || declName[0] == '\0') {
        return;
    }
    if (GetOwner() == nullptr) {
        gameLocal.Error("wqWeapon::ParseDef: no owner");
    }
    weaponDecl = gameLocal.FindEntityDef(declName, false);
    if (weaponDecl == nullptr) {
        // The lines below use weaponDecl without a further test, so they rely on Error not
        // returning.
        gameLocal.Error("Unknown weaponDef:  %s\n", declName);
    }
    weaponDict = &EntityDefDict(weaponDecl);
    SetupWorldModel(*weaponDict);
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        gameLocal.Error("NULL owner in wqWeapon::ParseDef!");
    }
    // A client catching up with the server sets up the weapon it holds a second time: the controllers
    // of the first set-up go, or they would stay registered and keep their flash lights.
    delete fireController;
    fireController = nullptr;
    delete altFireController;
    altFireController = nullptr;
    // A declaration without this entry leaves the controller null, which is a valid state: the
    // ammo queries then answer 0 and the per-frame loops skip it.
    if (const zkDict* info = gameLocal.FindEntityDefDict(weaponDict->GetString("def_fireInfo"), false)) {
        // The factory is virtual, and the alternate one calls it by default, so a derived weapon
        // can change both controllers with one override.
        fireController = CreateFireController();
        fireController->Init(info, this, player);
    }
    if (const zkDict* info = gameLocal.FindEntityDefDict(weaponDict->GetString("def_altFireInfo"), false)) {
        altFireController = CreateAltFireController();
        altFireController->Init(info, this, player);
    }
    // The keys are read before the script object is set, so a script constructor run by
    // SetScriptObject already finds the sounds and offsets in place.
    ReadDeclKeys();
    SetScriptObject(weaponDict->GetString("scriptobject"));
    nozzleFx = weaponDict->GetInt("nozzleFx", "0") != 0;
    weaponDict->GetVector("nozzleGlowColor", "1 1 1", nozzleGlowColor);
    nozzleGlowRadius = weaponDict->GetFloat("nozzleGlowRadius", "10");
    weaponDict->GetVector("nozzleGlowOffset", "0 0 0", nozzleGlowOffset);
    const char* glowMaterial = weaponDict->GetString("mtr_nozzleGlowShader");
    nozzleGlowMaterial = glowMaterial[0] != '\0' ? declManager->FindMaterial(glowMaterial, false) : nullptr;
    GetJointHandles(weaponDict->GetString("nozzleJoint"), nozzleJoint);
    SetupClip();
    const int weaponNum = player->GetWeaponNumForDef(declName);
    if (weaponNum >= 1 && weaponNum < zkInventory::MAX_WEAPONS) {
        // This must follow SetScriptObject: until the fields are bound, the write would be
        // dropped. Coming after the script constructor, the mode saved in the inventory also
        // replaces any value set there.
        SetScriptFlag(WEAPON_ALTMODE, player->inventory.altMode[weaponNum]);
    }
    Show();
}

void wqWeapon::ReadDeclKeys() {
    icon = weaponDict->GetString("inv_icon");
    // The sound keys are copied into the weapon's own spawnArgs. Clear deletes them by the same
    // prefix, so sounds of one declaration do not stay behind for the next.
    for (const zkDictPair* pair = weaponDict->MatchPrefix("snd_"); pair != nullptr;
         pair = weaponDict->MatchPrefix("snd_", pair)) {
        spawnArgs.Set(pair->GetKey(), pair->GetValue());
    }
    weaponAngleOffsetAverages = weaponDict->GetInt("weaponAngleOffsetAverages", "10");
    weaponAngleOffsetScale = weaponDict->GetFloat("weaponAngleOffsetScale", "0.1");
    weaponAngleOffsetMax = weaponDict->GetFloat("weaponAngleOffsetMax", "10");
    weaponOffsetTime = weaponDict->GetFloat("weaponOffsetTime", "400");
    weaponOffsetScale = weaponDict->GetFloat("weaponOffsetScale", "0.002");
    // A declaration without this key gives 70, not the 90 of DEFAULT_ZOOM_FOV, which holds while
    // no declaration has been read.
    zoomFov = weaponDict->GetInt("zoomFov", "70");
}

// A saved clip that cannot be right (never saved, or larger than the clip) refills the clip from the inventory.
void wqWeapon::SetupClip() {
    wqPlayer* player = GetOwner();
    if (fireController == nullptr || player == nullptr) {
        return;
    }
    const int weaponNum = player->GetWeaponNumForDef(spawnArgs.GetString("classname"));
    // A weapon without a valid slot gets -1, which the test below treats like a clip that was
    // never saved.
    int clip = weaponNum >= 1 && weaponNum < zkInventory::MAX_WEAPONS ? player->inventory.clip[weaponNum] : -1;
    const int clipSize = fireController->GetClipSize();
    // A saved clip of 0 is valid and stays empty. With a clip size of 30, a saved 50 is refused:
    // 12 rounds available give a clip of 12, and 100 give 30. A negative available count sets no
    // limit, so the clip is full.
    if (clip < 0 || clip > clipSize) {
        clip = clipSize;
        const int available = fireController->AmmoAvailable();
        if (available >= 0 && available < clip) {
            clip = available;
        }
    }
    fireController->AddToClip(clip);
}

// The weapon owns the returned controller and deletes it in ParseDef, Clear and the destructor.
wqWeaponFireController* wqWeapon::CreateFireController() { return new wqWeaponFireController(); }

// ---- the script object ----

void wqWeapon::SetScriptObject(const char* typeName) {
    if (typeName == nullptr || typeName[0] == '\0') {
        gameLocal.Error("No scriptobject set on '%s'.", weaponDict != nullptr ? weaponDict->GetString("classname") : "");
    }
    // When the same type is already bound, the object and its variables stay as they are and the
    // script constructor does not run again. This keeps the script's state when a weapon is set up
    // a second time.
    if (scriptObject.HasObject() && zkStr::Compare(scriptObject.GetTypeName(), typeName) == 0) {
        return;
    }
    if (!scriptObject.SetType(typeName)) {
        gameLocal.Error("Script object '%s' not found on weapon '%s'.", typeName,
                        weaponDict != nullptr ? weaponDict->GetString("classname") : "");
    }
    // The fields are bound before the constructor runs, so a weapon request made by the script at
    // that point reaches its flag.
    BindScriptFields();
    RunScriptConstructor();
}

void wqWeapon::BindScriptFields() {
    // Pairs a script variable's name with the member pointer that is to hold its address.
    struct field_t {
        const char* name;
        uint8_t** field;
    };
    const field_t booleans[] = {
        {"WEAPON_ATTACK", &WEAPON_ATTACK},
        {"WEAPON_RELOAD", &WEAPON_RELOAD},
        {"WEAPON_RAISEWEAPON", &WEAPON_RAISEWEAPON},
        {"WEAPON_LOWERWEAPON", &WEAPON_LOWERWEAPON},
    };
    // The lists are separate because nextAttack is looked up between them. The order decides which
    // missing field is reported first.
    const field_t laterBooleans[] = {
        {"WEAPON_ALTATTACK", &WEAPON_ALTATTACK},
        {"WEAPON_ASIDEWEAPON", &WEAPON_ASIDEWEAPON},
        {"WEAPON_ALTMODE", &WEAPON_ALTMODE},
    };
    const auto bind = [this](const field_t& link) {
        *link.field = scriptObject.GetVariable(link.name, KIND_BOOLEAN);
        // Each field is mandatory, so a script object must declare the alternate attack flag even
        // for a weapon without an alternate fire.
        if (*link.field == nullptr) {
            gameLocal.Error("Missing '%s' field in script object '%s'", link.name, scriptObject.GetTypeName());
        }
    };
    for (const field_t& link : booleans) {
        bind(link);
    }
    nextAttack = reinterpret_cast<float*>(scriptObject.GetVariable("nextAttack", KIND_FLOAT));
    if (nextAttack == nullptr) {
        gameLocal.Error("Missing '%s' field in script object '%s'", "nextAttack", scriptObject.GetTypeName());
    }
    for (const field_t& link : laterBooleans) {
        bind(link);
    }
}

zkThread* wqWeapon::RunScriptConstructor() { return RunWeaponScriptConstructor(this, thread, scriptObject); }

void wqWeapon::RunScriptDestructor() {
    // When any of these tests fails, the object is not cleared either, and its variables keep
    // their values.
    if (!IsLiveThread(thread) || !scriptObject.HasObject() || gameLocal.GetGameState() == GS_STOPPING) {
        return;
    }
    if (const scriptFunction_t* destructor = scriptObject.GetDestructor(); destructor != nullptr) {
        // The thread's current work is ended first, then the destructor is run at once instead of
        // in the next frame. The second End leaves nothing of it on the thread.
        thread->End();
        thread->CallFunction(this, destructor, true);
        thread->Execute();
        thread->End();
    }
    scriptObject.ClearObject();
}

// ---- the state machine ----

void wqWeapon::SetState(const char* stateName, int blendFrames) {
    const scriptFunction_t* func = scriptObject.GetFunction(stateName);
    if (func == nullptr) {
        gameLocal.Error("Can't find function '%s' in object '%s'", stateName, scriptObject.GetTypeName());
    }
    // This only points the thread at the function; the state's code starts with the next Execute.
    thread->CallFunction(this, func, true);
    state = stateName;
    animBlendFrames = blendFrames;
    if (g_debugWeapon.GetBool()) {
        gameLocal.Printf("%d: weapon state : %s\n", gameLocal.time, stateName);
    }
    // Cleared last because RunStateMachine passes idealState's own text as stateName. Clearing it
    // earlier would spoil the name before it is copied and printed.
    idealState = "";
}

void wqWeapon::RunStateMachine() {
    // A client may run the same frame more than once, and the script must advance only on a new
    // one.
    if (!scriptObject.HasObject() || thread == nullptr || (gameLocal.isClient && !gameLocal.isNewClientFrame)) {
        return;
    }
    // A state asked for since the last run is entered before the thread executes, so the old state
    // gets no further turn.
    if (idealState.Length() > 0) {
        SetState(idealState.c_str(), animBlendFrames);
    }
    // Lets states hand over to each other within one frame. The thread executes once and then up
    // to ten times more, eleven in all, so two states that keep calling each other cannot hang the
    // game. A state asked for in the last pass stays in idealState and is entered on the next
    // call.
    for (int repeats = 0;; repeats++) {
        const bool ended = thread->Execute();
        if (!(ended || idealState.Length() > 0) || repeats >= MAX_STATE_REPEATS) {
            break;
        }
        if (idealState.Length() > 0) {
            SetState(idealState.c_str(), animBlendFrames);
        }
    }
    // A reload request lasts for one run of the script. The attack flags, in contrast, stay set
    // until EndAttack or EndAltAttack.
    SetScriptFlag(WEAPON_RELOAD, false);
}

// The script runs first, so the animation and model updates after it show this frame's state. The
// lights, the glow and the sound origin come last, once the models are up to date.
void wqWeapon::UpdateScript(bool visible) {
    RunStateMachine();
    wqPlayer* player = GetOwner();
    if (player == nullptr || player->IsSeenFromLocalView()) {
        UpdateHudAmmo();
    }
    UpdateAnimation();
    renderEntity.weaponDepthRange = true;
    if (player != nullptr) {
        // The ID is the entity number plus one, so the player with entity number 0 gets 1 and not
        // 0.
        renderEntity.surfaceOnlyInViewID = player->entityNumber + 1;
    }
    if (visible) {
        PresentRenderEntity();
    } else {
        // A weapon that is not visible gives up its render definition. The render entity keeps its
        // data and is presented again in the next visible frame.
        FreeModelDef();
    }
    UpdateWorldModelViews();
    for (wqWeaponFireController* controller : {fireController, altFireController}) {
        if (controller != nullptr) {
            controller->UpdateMuzzleFlashLight();
        }
    }
    UpdateNozzleGlow();
    UpdateSoundOrigin();
}

// ---- requests ----

void wqWeapon::RaiseWeapon() {
    SetScriptFlag(WEAPON_RAISEWEAPON, true);
    SetScriptFlag(WEAPON_ASIDEWEAPON, false);
}

// Lowering overrides the other requests: the flags for raising, holding aside and both attacks are
// cleared, so the script does not see them beside it.
void wqWeapon::LowerWeapon() {
    SetScriptFlag(WEAPON_LOWERWEAPON, true);
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
    SetScriptFlag(WEAPON_ASIDEWEAPON, false);
    SetScriptFlag(WEAPON_ATTACK, false);
    SetScriptFlag(WEAPON_ALTATTACK, false);
}

void wqWeapon::Reload() { SetScriptFlag(WEAPON_RELOAD, true); }

void wqWeapon::BeginAttack() { SetScriptFlag(WEAPON_ATTACK, true); }

void wqWeapon::EndAttack() { SetScriptFlag(WEAPON_ATTACK, false); }

void wqWeapon::BeginAltAttack() { SetScriptFlag(WEAPON_ALTATTACK, true); }

void wqWeapon::EndAltAttack() { SetScriptFlag(WEAPON_ALTATTACK, false); }

void wqWeapon::PutAside() {
    // Both attacks are cancelled here, and PutUpright does not bring them back; they need a new
    // BeginAttack or BeginAltAttack.
    SetScriptFlag(WEAPON_ASIDEWEAPON, true);
    SetScriptFlag(WEAPON_ATTACK, false);
    SetScriptFlag(WEAPON_ALTATTACK, false);
}

void wqWeapon::PutUpright() { SetScriptFlag(WEAPON_ASIDEWEAPON, false); }

// Unlike the flag requests, this names a script state directly, and the event is handled later
// instead of inside this call.
void wqWeapon::PutAway() { PostEventMS(&EV_wqWeapon_State, 0, "Down", 0); }

void wqWeapon::PutUp() { PostEventMS(&EV_wqWeapon_State, 0, "Up", 0); }

// A weapon that is out of ammo still counts as ready, while a hidden one does not, whatever its
// status.
bool wqWeapon::IsReady() const { return !IsHidden() && (status == WP_READY || status == WP_OUTOFAMMO); }

void wqWeapon::EnterCinematic() {
    StopSound(SOUND_CHANNEL_ANY, false);
    if (!scriptObject.HasObject()) {
        return;
    }
    SetState("EnterCinematic", 0);
    // Executed here so that the cinematic state takes effect at once, without waiting for
    // RunStateMachine.
    thread->Execute();
    // The flags are cleared after the script has run, so requests from before the cinematic, or
    // made during that run, are gone when it ends.
    SetScriptFlag(WEAPON_ATTACK, false);
    SetScriptFlag(WEAPON_RELOAD, false);
    SetScriptFlag(WEAPON_RAISEWEAPON, false);
    SetScriptFlag(WEAPON_LOWERWEAPON, false);
}

void wqWeapon::ExitCinematic() {
    if (!scriptObject.HasObject()) {
        return;
    }
    SetState("ExitCinematic", 0);
    thread->Execute();
}

// A result of 0 can mean no ammo or no controller; callers cannot tell the two apart.
int wqWeapon::AmmoAvailable() const { return fireController != nullptr ? fireController->AmmoAvailable() : 0; }

int wqWeapon::AltAmmoAvailable() const {
    return altFireController != nullptr ? altFireController->AmmoAvailable() : 0;
}

int wqWeapon::AmmoInClip() const { return fireController != nullptr ? fireController->GetAmmoInClip() : 0; }

int wqWeapon::GetAmmoType() const { return fireController != nullptr ? fireController->GetAmmoType() : 0; }

int wqWeapon::GetAltAmmoType() const {
    return altFireController != nullptr ? altFireController->GetAmmoType() : 0;
}

void wqWeapon::GetWeaponAngleOffsets(int& averages, float& scale, float& max) const {
    averages = weaponAngleOffsetAverages;
    scale = weaponAngleOffsetScale;
    max = weaponAngleOffsetMax;
}

void wqWeapon::GetWeaponOffsets(float& time, float& scale) const {
    time = weaponOffsetTime;
    scale = weaponOffsetScale;
}

void wqWeapon::UpdateDeferredLaunches() {
    for (wqWeaponFireController* controller : {fireController, altFireController}) {
        if (controller != nullptr) {
            controller->UpdateDeferredLaunch();
        }
    }
}

void wqWeapon::Think() {
    // Think drives nothing but Ticker. The script, the animation and the models advance in
    // UpdateScript.
    if ((thinkFlags & THINK_TICKER) != 0 && GetOwner() != nullptr) {
        Ticker();
    }
}
