/*
 * Carries an entity from construction to removal. The constructor sets up neutral state, Spawn()
 * fills it from the spawn arguments, and work that may depend on other entities is posted as an
 * event while the map is still spawning. Afterwards think flags decide whether the entity is on
 * the active list, with the physics of a bound team run by its master, and dormancy lets an entity
 * far from the players rest. Dispose() takes the entity out of the world's collision and leaves it
 * standing for its death effects before removal. The destructor undoes the links in an order where
 * each step can still use what it needs.
 */
#include "game/entity/Entity.h"

#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/edit/GameEdit.h"
#include "game/net/NetworkState.h"
#include "game/physics/actor/Physics_Actor.h"
#include "game/physics/Physics_Parametric.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/WoundManager.h"
#include "renderer/RenderWorld.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

const zkEventDef EV_FindTargets("findTargets", nullptr, 0);
const zkEventDef EV_SpawnBind("<spawnbind>", nullptr, 0);
const zkEventDef EV_LoadReactions("<loadReactions>", nullptr, 0);
const zkEventDef EV_UpdateCameraTarget("updateCameraTarget", nullptr, 0);
const zkEventDef EV_Hide("hide", nullptr, 0);
const zkEventDef EV_Show("show", nullptr, 0);
const zkEventDef EV_Dispose("dispose", nullptr, 0);

// The event table is with the script events (EntityScriptEvents.cpp).

namespace {
// Entity numbers 0 to 31 belong to client slots; the destructor sends no delete message for them.
constexpr int LAST_CLIENT_NUMBER = 31;
constexpr int DICT_HASH_SIZE = 128;
// The time between Dispose() and the posted removal, in which the death effects can play on the
// entity.
constexpr int DISPOSE_REMOVE_DELAY_MS = 5000;
constexpr float DISPOSE_TRACE_DISTANCE = 50.0f;
constexpr float DISPOSE_EFFECT_LIFT = 5.0f;
constexpr int SHOW_DORMANT_LIFETIME_MS = 3000;
constexpr float RENDER_VIEW_FOV = 120.0f;
constexpr int SHADER_PARM_TIME_OF_DEATH = 7;
constexpr int MASK_SOLID = CONTENTS_SOLID;
}  // namespace

// In the handles and indices set here, -1 means none. The physics pointer starts at the entity's
// own defaultPhysics, so it can be used before Spawn() chooses anything else.
zkEntity::zkEntity()
    : entityNumber(NO_ENTITY_NUMBER),
      entityDefIndex(-1),
      lastSnapshotSequence(-1),
      snapshotBitCount(0),
      thinkFlags(0),
      dormantSince(0),
      cinematic(false),
      renderView(nullptr),
      cameraTarget(nullptr),
      health(0),
      entityFlags{},
      soundRepeatTimes(nullptr),
      maxHealth(0),
      lastDamageTime(-1),
      lastHealTime(-1),
      deformStartTime(0),
      savedModelCallback(nullptr),
      pushes(false),
      pushCosine(0.0f),
      woundManager(nullptr),
      modelDefHandle(-1),
      physics(&defaultPhysics),
      bindMaster(nullptr),
      bindJoint(-1),
      bindBody(-1),
      teamMaster(nullptr),
      teamNext(nullptr),
      numPVSAreas(-1),
      pvsAreas{},
      signals(nullptr),
      guiNetworkState(-1) {
    spawnedNode.SetOwner(this);
    activeListNode.SetOwner(this);
    snapshotListNode.SetOwner(this);
    spawnArgs.SetHashBuckets(DICT_HASH_SIZE);
    targets.SetGranularity(LIST_DEFAULT_GRANULARITY);
    reactions.SetGranularity(1);
    // Zeroing the render entity leaves its gui, joint and skin pointers null on the usual
    // platforms, so the loops over its guis can skip empty slots by a null test.
    std::memset(static_cast<void*>(&renderEntity), 0, sizeof(renderEntity));
    entityFlags.applyDamageEffects = true;
    defaultPhysics.SetSelf(this);
}

namespace {
// Tells every client that the entity is gone: the delete byte and its handle.
void BroadcastEntityDeleted(const zkEntity& ent) {
    if (networkSystem == nullptr) {
        return;
    }
    uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.WriteBits(GAME_RELIABLE_MESSAGE_DELETE_ENTITY, 8);
    msg.WriteBits(gameLocal.GetSpawnId(&ent), 32);
    networkSystem->ServerSendReliableMessage(-1, msg);
}
}  // namespace

// The script destructor runs before the script object is freed, the signal goes out before the
// signal table is deleted, and the view is deleted only after other entities have let go of it.
// During shutdown the network message, the script and the search for camera viewers are left out,
// as the whole game state is going.
zkEntity::~zkEntity() {
    const bool shuttingDown = gameLocal.GetGameState() == GS_STOPPING;
    // Only the server announces the removal, and only for a synchronised entity above the client
    // slots: number 31 is skipped, 32 is sent.
    if (!shuttingDown && !gameLocal.isClient && entityFlags.networkSync && entityNumber > LAST_CLIENT_NUMBER) {
        BroadcastEntityDeleted(*this);
    }
    delete woundManager;
    woundManager = nullptr;
    if (!shuttingDown) {
        RunScriptDestructor();
    }
    scriptObject.Free();
    // The active list's bookkeeping and the team master hear about the end of thinking here, while
    // the entity is still linked to both.
    if (thinkFlags != 0) {
        BecomeInactive(thinkFlags);
    }
    delete soundRepeatTimes;
    soundRepeatTimes = nullptr;
    ClearReactions();
    activeListNode.Remove();
    Signal(3);
    SetPhysics(nullptr);
    RemoveBinds();
    Unbind();
    QuitTeam();
    gameLocal.RemoveEntityFromHash(name.c_str(), this);
    // The flag spares the walk over all spawned entities when nobody has ever taken this entity as
    // a camera target. It must run before renderView is deleted, because viewers are found by
    // comparing that pointer.
    if (!shuttingDown && watchedAsCameraTarget) {
        ReleaseCameraViewers();
    }
    delete renderView;
    renderView = nullptr;
    delete signals;
    signals = nullptr;
    // The render definition is dropped before the beam nodes, since the render entity it was made
    // from points at them.
    FreeModelDef();
    // Beam nodes a save restored that no beam took over are this entity's own.
    delete[] renderEntity.beamNodes;
    renderEntity.beamNodes = nullptr;
    FreeSoundEmitter(false);
    gameLocal.UnregisterEntity(this);
    snapshotListNode.Remove();
}

// The mark on the target is never taken back when the viewer switches away; it only means that the
// destructor has to look for viewers.
void zkEntity::SetCameraTarget(zkEntity* target) {
    cameraTarget = target;
    if (target != nullptr) {
        target->watchedAsCameraTarget = true;
    }
}

// A screen keeps its camera target and hands the target's view to the render world, which reads it
// whenever it draws the screen; neither may outlive the target.
void zkEntity::ReleaseCameraViewers() {
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The target link and the view pointer are tested separately, because a viewer may have
        // one without the other.
        if (ent->cameraTarget == this) {
            ent->cameraTarget = nullptr;
        }
        if (renderView == nullptr || ent->renderEntity.remoteCameraView != renderView) {
            continue;
        }
        ent->renderEntity.remoteCameraView = nullptr;
        // An entity already in the render world is submitted again, so that drawing no longer uses
        // the view that is about to be deleted.
        if (ent->modelDefHandle != -1 && gameRenderWorld != nullptr) {
            RenderWorldUpdateEntityDef(gameRenderWorld, ent->modelDefHandle, &ent->renderEntity);
        }
    }
}

// A client deletes only what it spawned itself. An entity that isn't marked clientSpawned is
// hidden instead and stays registered. After the delete the object is gone, so callers must not
// use it again.
void zkEntity::ImmediateRemove() {
    if (gameLocal.isClient && !entityFlags.clientSpawned) {
        Hide();
        return;
    }
    delete this;
}

namespace {
// Replaces every "#str_" value (case-sensitive prefix) by its language text.
void ResolveLanguageStrings(zkDict& args) {
    for (int i = 0; i < args.GetNumPairs(); i++) {
        const zkDictPair* pair = args.GetPair(i);
        if (std::strncmp(pair->GetValue(), zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) == 0) {
            // Key and text are held in strings of their own, because Set() replaces the value of
            // the very pair being read.
            const zkStr key = pair->GetKey();
            const zkStr text = common->GetLanguageDict().GetString(pair->GetValue());
            args.Set(key.c_str(), text.c_str());
        }
    }
}

// Any nonzero integer counts as set, so "2" works like "1"; a missing key takes the given default.
bool SpawnFlag(const zkDict& args, const char* key, const char* defaultValue = "0") {
    return args.GetInt(key, defaultValue) != 0;
}

bool HasKeyWithPrefix(const zkDict& args, const char* prefix) { return args.MatchPrefix(prefix) != nullptr; }

bool MapIsSpawning() { return gameLocal.GetGameState() == GS_STARTING; }
}  // namespace

// Builds the entity from its spawn arguments. Registration comes first because the entity number
// is used below for the render entity, the listener id and the default name. Physics is in place
// before the model is set, and the script object starts only after the model, the binding request
// and the sound are dealt with.
void zkEntity::Spawn() {
    gameLocal.RegisterEntity(this);
    const zkDecl* def = gameLocal.FindEntityDef(spawnArgs.GetString("classname"), false);
    if (def != nullptr) {
        entityDefIndex = def->GetIndex();
    }
    ResolveLanguageStrings(spawnArgs);

    gameEditLocal.SpawnArgsToRenderEntity(&spawnArgs, &renderEntity);
    renderEntity.gameEntityNumber = entityNumber;
    // Dating the dormancy clock back uses up part of the delay in advance, so an entity that
    // spawns out of the players' reach falls asleep sooner than one that has just left it.
    dormantSince = gameLocal.time - SPAWN_DORMANT_HEAD_START_MS;
    // The placement is copied out of the render entity now, and these copies position the physics
    // once it has been created below.
    const zkVec3 origin = renderEntity.origin;
    const zkMat3 axis = renderEntity.axis;
    gameEditLocal.SpawnArgsToRefSound(&spawnArgs, &refSound);

    cameraTarget = nullptr;
    // The shift by one gives entity 0 the id 1, so no entity numbered from zero up gets listener
    // id 0.
    refSound.listenerId = entityNumber + 1;
    if (spawnArgs.GetString("cameraTarget")[0] != '\0') {
        PostEventMS(&EV_UpdateCameraTarget, 0);
    }
    for (zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr) {
            ApplyGuiSpawnParms(gui, &spawnArgs);
        }
    }
    ReadSpawnFlags();

    // An entity without a name gets class, definition and number joined by underscores, for
    // instance "zkEntity_crate_57"; the number keeps such names apart.
    const zkStr defaultName = FormatTemp("%s_%s_%d", GetClassname(), spawnArgs.GetString("classname"), entityNumber);
    SetName(spawnArgs.GetString("name", defaultName.c_str()));

    // During map spawning the named targets may not exist yet, so the search waits in the event
    // queue. In a running game it is done at once, and the reactions below follow the same
    // pattern.
    if (HasKeyWithPrefix(spawnArgs, "target") || HasKeyWithPrefix(spawnArgs, "guiTarget")) {
        if (MapIsSpawning()) {
            PostEventMS(&EV_FindTargets, 0);
        } else {
            CollectTargets();
        }
    }
    health = maxHealth = spawnArgs.GetInt("health", "0");
    if (HasKeyWithPrefix(spawnArgs, "def_reaction")) {
        if (MapIsSpawning()) {
            PostEventMS(&EV_LoadReactions, 0);
        } else {
            LoadReactions();
        }
    }
    woundManager = nullptr;

    InitDefaultPhysics(origin, axis);
    physics->SetOrigin(origin);
    RefreshVisuals();
    SetAxis(axis);
    const char* modelName = spawnArgs.GetString("model");
    if (modelName[0] != '\0') {
        SetModel(modelName);
    }
    // The binding is always posted, even in a running game, so it happens after this function has
    // completed and not in the middle of it.
    if (spawnArgs.FindKey("bind") != nullptr || spawnArgs.FindKey("old_bind") != nullptr) {
        PostEventMS(&EV_SpawnBind, 0);
    }
    if (refSound.shader != nullptr && !refSound.waitfortrigger) {
        StartSoundShader(refSound.shader, 0, 0, false, nullptr);
    }
    StartScriptObject();
    UpdateDeformCallback();
    pushes = SpawnFlag(spawnArgs, "pushes", "1");
    // The default of .707 is the cosine of about 45 degrees.
    pushCosine = spawnArgs.GetFloat("push_cosine", ".707");
}

void zkEntity::ReadSpawnFlags() {
    entityFlags.applyDamageEffects = SpawnFlag(spawnArgs, "applyDamageEffects", "1");
    entityFlags.ignoreGravityZones = SpawnFlag(spawnArgs, "ignoreGravityZones");
    entityFlags.touchTriggers = SpawnFlag(spawnArgs, "touch_triggers");
    entityFlags.shuttleAttachable = SpawnFlag(spawnArgs, "ShuttleAttachable");
    entityFlags.tooHeavyForTractor = SpawnFlag(spawnArgs, "TooHeavyForTractor");
    entityFlags.tractorHeld = false;
    entityFlags.onlySpiritWalkTouch = SpawnFlag(spawnArgs, "onlySpiritWalkTouch");
    // Multiplayer turns this on for every entity, whatever the spawn arguments say.
    entityFlags.allowSpiritWalkTouch = gameLocal.isMultiplayer || SpawnFlag(spawnArgs, "allowSpiritWalkTouch");
    entityFlags.noPortal = SpawnFlag(spawnArgs, "noPortal");
    entityFlags.noJawFlap = SpawnFlag(spawnArgs, "noJawFlap");
    entityFlags.acceptsWounds = SpawnFlag(spawnArgs, "accepts_wounds", "1");
    entityFlags.accurateGuiTrace = SpawnFlag(spawnArgs, "accurateguitrace");
    entityFlags.forcePusherSort = SpawnFlag(spawnArgs, "forcePusherSort");
    entityFlags.solidForTeam = SpawnFlag(spawnArgs, "solidForTeam");
    entityFlags.neverDormant = SpawnFlag(spawnArgs, "neverDormant");
    entityFlags.hidden = SpawnFlag(spawnArgs, "hide");
    // The flag is set at once, so code running before the event already sees a hidden entity; the
    // posted event then does the hiding proper.
    if (entityFlags.hidden) {
        PostEventMS(&EV_Hide, 0);
    }
    cinematic = SpawnFlag(spawnArgs, "cinematic");
    // Without the key the flag keeps its present value, so a choice made before spawning isn't
    // overwritten by a default.
    if (spawnArgs.FindKey("networkSync") != nullptr) {
        entityFlags.networkSync = SpawnFlag(spawnArgs, "networkSync");
    }
}

void zkEntity::StartScriptObject() {
    if (!WantsScriptObjectAtSpawn() || spawnArgs.FindKey("scriptobject") == nullptr) {
        return;
    }
    const char* typeName = spawnArgs.GetString("scriptobject");
    if (!scriptObject.SetType(typeName)) {
        gameLocal.Error("Script object '%s' not found on entity '%s'.", typeName, name.c_str());
    }
    RunScriptConstructor();
}

// Returns the thread of the script constructor, or null if the script type has none. The thread
// gets a delayed start of 0 and isn't executed here, unlike the destructor's thread.
zkThread* zkEntity::RunScriptConstructor() {
    scriptObject.ClearObject();
    const zkScriptFunction* constructor = scriptObject.GetConstructor();
    zkThread* thread = nullptr;
    if (constructor != nullptr) {
        thread = new zkThread();
        thread->SetThreadName(name.c_str());
        thread->CallFunction(this, constructor, true);
        thread->DelayedStart(0);
    }
    scriptObject.ClearObject();
    return thread;
}

void zkEntity::RunScriptDestructor() {
    if (gameLocal.GetGameState() == GS_STOPPING) {
        return;
    }
    const zkScriptFunction* destructor = scriptObject.GetDestructor();
    if (destructor == nullptr) {
        return;
    }
    auto* thread = new zkThread();
    thread->SetThreadName(name.c_str());
    thread->CallFunction(this, destructor, true);
    // The script runs to its end here and its thread is deleted straight away, because a queued
    // thread would find the entity already gone.
    thread->Execute();
    delete thread;
}

// The name is kept in two places, the entity hash and the script program. The old name has to
// leave both before the string changes, as it is the key for the removal. An empty new name leaves
// the entity unregistered in both.
void zkEntity::SetName(const char* newName) {
    if (name.Length() > 0) {
        gameLocal.RemoveEntityFromHash(name.c_str(), this);
        gameLocal.program.SetEntity(name.c_str(), nullptr);
    }
    name = newName;
    if (name.Length() == 0) {
        return;
    }
    if (name == "NULL" || name == "null_entity") {
        gameLocal.Error("Cannot name entity '%s'.  '%s' is reserved for script.", name.c_str(), name.c_str());
    }
    gameLocal.AddEntityToHash(name.c_str(), this);
    gameLocal.program.SetEntity(name.c_str(), this);
}

const char* zkEntity::GetEntityDefName() const {
    if (entityDefIndex < 0 || declManager == nullptr) {
        return "*unknown*";
    }
    const zkDecl* def = declManager->DeclByIndex(DECL_ENTITYDEF, entityDefIndex, false);
    return def != nullptr ? def->GetName() : "*unknown*";
}

// A null argument means the entity's own spawn arguments. The camera target is cleared at once and
// found again by the posted event, and only if the source names one.
void zkEntity::ApplyChangeableSpawnArgs(const zkDict* args) {
    const zkDict& source = args != nullptr ? *args : spawnArgs;
    cameraTarget = nullptr;
    if (source.GetString("cameraTarget")[0] != '\0') {
        PostEventMS(&EV_UpdateCameraTarget, 0);
    }
    for (zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr) {
            ApplyGuiSpawnParms(gui, &source);
        }
    }
}

// The view is allocated on first use and refilled completely on each call. Its address stays the
// same until the destructor, which screens rely on when they hold the pointer and by which
// ReleaseCameraViewers() recognises them. The entity keeps ownership.
const renderViewParms_t* zkEntity::GetRenderView() {
    if (renderView == nullptr) {
        renderView = new renderViewParms_t;
    }
    std::memset(static_cast<void*>(renderView), 0, sizeof(*renderView));
    renderView->viewOrigin = GetPhysics()->GetOrigin();
    renderView->viewAxis = GetPhysics()->GetAxis();
    renderView->fov_horizontal = RENDER_VIEW_FOV;
    renderView->fov_y = RENDER_VIEW_FOV;
    for (int i = 0; i < MAX_GLOBAL_MATERIAL_PARMS; i++) {
        renderView->materialParms[i] = gameLocal.globalShaderParams[i];
    }
    renderView->overrideMaterial = gameLocal.GetGlobalMaterial();
    renderView->viewTimeMs = gameLocal.time;
    return renderView;
}

// A shuttle's beam must not keep holding an entity that goes away or is moved out of its reach.
void zkEntity::ReleaseTrackingReferences(zkEntity* portal) {
    (void)portal;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqShuttle::Type)) {
            static_cast<wqShuttle*>(ent)->ReleaseTracked(this);
        }
    }
}

void zkEntity::TriggerGuis() {
    for (zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr) {
            gui->Trigger(gameLocal.time);
        }
    }
}

// The dictionary is created on first request, so entities that never ask for it don't carry one.
// The caller must not delete it; the destructor does.
zkDict* zkEntity::GetSoundRepeatTimes() {
    if (soundRepeatTimes == nullptr) {
        soundRepeatTimes = new zkDict;
        soundRepeatTimes->SetHashBuckets(DICT_HASH_SIZE);
    }
    return soundRepeatTimes;
}

void zkEntity::RemoveNullTargets() {
    // The walk goes backwards because removing an element shifts the later ones down: going
    // forwards, removing index 1 would move the old index 2 there and skip it.
    for (int i = targets.Num() - 1; i >= 0; i--) {
        if (gameLocal.EntityForHandle(targets[i]) == nullptr) {
            targets.RemoveIndex(i);
        }
    }
}

// Dead handles are removed first, so the pick falls only on living targets and the modulo never
// divides by zero. With three targets a random value of 7 gives index 1.
zkEntity* zkEntity::PickRandomTarget() {
    RemoveNullTargets();
    if (targets.Num() == 0) {
        return nullptr;
    }
    const int which = gameLocal.RandomInt() % targets.Num();
    return gameLocal.EntityForHandle(targets[which]);
}

// --- thinking and the active list ---
// (Actor physics joins the pusher test when it exists.)

void zkEntity::Think() {
    RunPhysics();
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    if (entityFlags.touchTriggers) {
        TouchTriggers();
    }
    PresentRenderEntity();
}

// Prediction moves and shows the entity but leaves out the ticker and the trigger touches of a
// full think.
void zkEntity::ClientPredictionThink() {
    predictedFrames++;
    RunPhysics();
    PresentRenderEntity();
}

namespace {
// Movers and characters push what they touch, so they think first.
bool IsPusherPhysics(const zkPhysics* phys) {
    return phys != nullptr && (phys->IsType(zkPhysics_Parametric::Type) || phys->IsType(zkPhysics_Actor::Type));
}
}  // namespace

// Adds think flags and links the entity into the active list if necessary. Physics asked for on a
// bound member is passed on to the team master, which runs the physics for the whole team.
void zkEntity::BecomeActive(int flags) {
    if ((flags & THINK_PHYSICS) != 0) {
        if (teamMaster != nullptr && teamMaster != this) {
            teamMaster->BecomeActive(THINK_PHYSICS);
        } else if ((thinkFlags & THINK_PHYSICS) == 0 && IsPusherPhysics(physics)) {
            gameLocal.sortActivePushers = true;
        }
    }
    const int oldFlags = thinkFlags;
    thinkFlags |= flags;
    if (thinkFlags == 0) {
        return;
    }
    if (!IsActive()) {
        activeListNode.AddToEnd(gameLocal.activeList);
    } else if (oldFlags == 0) {
        gameLocal.pendingDeactivations--;
    }
}

// Meant for the team master: the walk starts after it. A member with active physics keeps the
// master running, and so does one bound to a joint, since an animated joint can move while the
// entity stands still.
bool zkEntity::TeamNeedsMasterPhysics() const {
    for (const zkEntity* ent = teamNext; ent != nullptr; ent = ent->teamNext) {
        if ((ent->thinkFlags & THINK_PHYSICS) != 0 || (ent->bindMaster == this && ent->bindJoint != -1)) {
            return true;
        }
    }
    return false;
}

// Clears think flags without unlinking the entity; it only counts the pending deactivation. A
// master whose team still needs it keeps its physics flag, so a call with THINK_PHYSICS alone then
// changes nothing.
void zkEntity::BecomeInactive(int flags) {
    if ((flags & THINK_PHYSICS) != 0 && teamMaster == this && TeamNeedsMasterPhysics()) {
        flags &= ~THINK_PHYSICS;
    }
    // The outer test keeps an entity that is already inactive from being counted a second time.
    if (thinkFlags != 0) {
        thinkFlags &= ~flags;
        if (thinkFlags == 0 && IsActive()) {
            gameLocal.pendingDeactivations++;
        }
    }
    // This has to follow the clearing of the member's own flag: the master checks its members
    // again in its own call, and would refuse to stop if this one still seemed active.
    if ((flags & THINK_PHYSICS) != 0 && teamMaster != nullptr && teamMaster != this && teamMaster->IsAtRest()) {
        teamMaster->BecomeInactive(THINK_PHYSICS);
    }
}

// --- dormancy ---

void zkEntity::ShowJustWentDormant() {
    gameLocal.Printf("\n %s (%s)  Just went dormant!\n", name.c_str(), GetClassname());
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkMat3 viewAxis = mat3Identity;
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player != nullptr) {
        viewAxis = player->viewAngles.ToMat3();
    }
    const zkVec4 yellow(1.0f, 1.0f, 0.0f, 1.0f);
    RenderWorldDebugText(gameRenderWorld, name.c_str(), GetPhysics()->GetOrigin(), 1.0f, yellow, viewAxis,
                         SHOW_DORMANT_LIFETIME_MS);
    const zkVec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    // The box around the bounds, its centre moved by the physics origin and axis.
    const zkBounds bounds = GetPhysics()->GetBounds();
    // Only the centre is turned, the box stays aligned to the world. Bounds from (0, 0, 0) to (10,
    // 10, 20) have the centre (5, 5, 10); at origin (100, 0, 0), unturned, the box is drawn from
    // (100, 0, 0) to (110, 10, 20).
    const zkVec3 localCentre = (bounds.min + bounds.max) * 0.5f;
    const zkVec3 centre = GetPhysics()->GetOrigin() + localCentre * GetPhysics()->GetAxis();
    RenderWorldDebugBounds(gameRenderWorld, grey,
                           zkBounds(bounds.min - localCentre + centre, bounds.max - localCentre + centre),
                           SHOW_DORMANT_LIFETIME_MS);
}

// Decides without touching the isDormant flag, but does keep the dormancy clock. The exemptions
// come first, then visibility, then the delay.
bool zkEntity::ShouldBeDormant() {
    if (entityFlags.neverDormant || g_nodormant.GetBool()) {
        return false;
    }
    // Arrivals are signalled by the physics run, which a dormant entity skips: a mover that
    // slept through its end time would never arrive, so it stays awake until it has.
    if (TeamAwaitsArrival()) {
        return false;
    }
    // Within the players' areas an entity that has never been awake sleeps on until it passes the
    // stricter PVS test. Once that has happened, being in the areas is enough to keep it awake.
    if (gameLocal.InPlayerAreasPVS(this)) {
        if (entityFlags.hasAwakened || gameLocal.InPlayerPVS(this)) {
            entityFlags.hasAwakened = true;
            dormantSince = 0;
            return false;
        }
        return true;
    }
    // Zero means that the clock isn't running. The first check out of reach starts it, later
    // checks leave it alone, and a return to the players' sight resets it, so short absences don't
    // add up.
    if (dormantSince == 0) {
        dormantSince = gameLocal.time;
        if (g_showDormant.GetBool()) {
            ShowJustWentDormant();
        }
    }
    return gameLocal.time - dormantSince >= DORMANT_DELAY_MS;
}

// Matters only to an entity that handles the arrival events. The comparison is with the previous
// time: with frames at 1000 and 1016, an end time of 1010 still counts as ahead, so the physics
// run of this frame can report it.
bool zkEntity::AwaitsArrival() const {
    if (physics == nullptr) {
        return false;
    }
    const bool linear = RespondsTo(EV_ReachedPos) && physics->GetLinearEndTime() > gameLocal.previousTime;
    const bool angular = RespondsTo(EV_ReachedAng) && physics->GetAngularEndTime() > gameLocal.previousTime;
    return linear || angular;
}

// The team master runs the physics of the whole team: it stays awake for any part's arrival.
bool zkEntity::TeamAwaitsArrival() const {
    for (const zkEntity* part = teamMaster != nullptr ? teamMaster : this; part != nullptr; part = part->teamNext) {
        if (part->AwaitsArrival()) {
            return true;
        }
    }
    return false;
}

// EnterDormancy() and LeaveDormancy() are called only when the state changes, not on each check,
// and the flag already has its new value when they run.
bool zkEntity::CheckDormant() {
    const bool dormant = ShouldBeDormant();
    if (dormant && !entityFlags.isDormant) {
        entityFlags.isDormant = true;
        EnterDormancy();
    } else if (!dormant && entityFlags.isDormant) {
        entityFlags.isDormant = false;
        LeaveDormancy();
    }
    return dormant;
}

void zkEntity::SetNeverDormant(bool enable) {
    entityFlags.neverDormant = enable;
    // Stopping the clock here means that when the exemption is lifted, the full delay starts at
    // the next check out of reach.
    dormantSince = 0;
}

// --- disposal ---

void zkEntity::Dispose() {
    if (entityFlags.disposed) {
        return;
    }
    entityFlags.disposed = true;
    entityFlags.takedamage = false;
    physics->SetContents(0);
    physics->SetClipMask(0);
    physics->UnlinkClip();
    RemoveBinds();

    const zkVec3 start = GetOrigin();
    const zkVec3 down = gameLocal.GetGravityNormal();
    zkVec3 effectOrigin = start;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, start + down * DISPOSE_TRACE_DISTANCE, nullptr, mat3Identity,
                               MASK_SOLID, nullptr);
    if (trace.fraction < 1.0f) {
        // The effect sits slightly above the ground it found. With gravity along (0, 0, -1), an
        // origin at height 100 and a floor at 70, the trace ends at 70 and the effect goes to 75;
        // with no floor within 50 units it stays at the origin.
        effectOrigin = trace.endpos - down * DISPOSE_EFFECT_LIFT;
    }
    // The death effects go when their run ends; without the description they would stay for good.
    wqFxInfo deathEffect;
    deathEffect.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_deatheffect", effectOrigin, GetPhysics()->GetAxis(), &deathEffect, nullptr, true);
    renderEntity.castsNoShadow = true;
    if (modelDefHandle > 0 && spawnArgs.GetInt("keepDecals", "0") == 0 && gameRenderWorld != nullptr) {
        RenderWorldRemoveDecals(gameRenderWorld, modelDefHandle);
    }
    // The material gets the moment of disposal in seconds, so a shader can time a fade from it: a
    // game time of 12000 ms is passed as 12.
    SetShaderParm(SHADER_PARM_TIME_OF_DEATH, gameLocal.time * MS_TO_SECONDS);
    PostEventMS(&EV_ImmediateRemove, DISPOSE_REMOVE_DELAY_MS);
}

// An earlier request is cancelled first, so calling this again restarts the delay instead of
// queuing a second disposal. Without the key the delay is 2 seconds.
void zkEntity::ScheduleDispose() {
    const float delay = spawnArgs.GetFloat("dispose_delay", "2");
    CancelEvents(&EV_Dispose);
    PostEventSec(&EV_Dispose, delay);
}
