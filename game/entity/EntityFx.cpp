// The game's own layer over this code is game/specific/entity/EntityFx.cpp.

#include "game/entity/EntityFx.h"

#include <algorithm>
#include <cstring>

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclFX.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "renderer/RenderWorld.h"

// Plays an effect declaration as an entity, keeping one local action for each event of the
// declaration, matched by index. Spawning or activation leads to PrepareEffect and then Start; a
// kill event posted for the end of the run goes through Stop to RestartOrRemove. On clients
// ReadFromSnapshot can start the run instead, with the server's start time. The shared state is
// runStart: negative means not set up, zero prepared or given up, and a positive value is the time
// the run began. PrepareEffect works only while it is negative, so Stop has to come before a new
// preparation.
const zkEventDef EV_FxAction("_fxAction", "e");
const zkEventDef EV_FxKill("_killfx", nullptr);

ZK_CLASS_DECLARATION(zkEntity, zkEntityFx)
ZK_EVENT(EV_Activate, zkEntityFx::Event_Activate)
ZK_EVENT(EV_FxKill, zkEntityFx::Event_KillFx)
ZK_END_CLASS

namespace {
constexpr int LOCAL_ACTION_GRANULARITY = 16;
constexpr float REMOVE_AFTER_RUN_SEC = 0.1f;
constexpr int NOT_SET_UP = -1;
// Markers held in particleTime: PrepareEffect sets the first and ResetForRun the second. Both are
// negative, which keeps them apart from game times.
constexpr int PARTICLE_PREPARED = -1;
constexpr int PARTICLE_STARTED = -2;
constexpr int FX_INDEX_BITS = 32;
constexpr int START_TIME_BITS = 32;

// Delay and render handles are left alone: the delay was drawn by PrepareEffect, and a light or
// model that still exists must keep its handle to be freed later.
void ResetForRun(zkFXLocalAction& local, int time) {
    local.start = time;
    local.soundDone = false;
    local.shakeDone = false;
    local.decalDone = false;
    local.launchDone = false;
    local.particle = nullptr;
    local.particleTime = PARTICLE_STARTED;
}

float RandomisedDelay(const fxAction_t& action) {
    if (action.random1 == 0.0f && action.random2 == 0.0f) {
        return action.delay;
    }
    // The random range replaces the fixed delay altogether. With random1 1, random2 3 and a
    // fraction of 0.25 the delay is 1 + 0.25 * 2 = 1.5 seconds.
    return action.random1 + gameLocal.RandomFraction() * (action.random2 - action.random1);
}

// Only a client tests its snapshot; elsewhere every owner counts as visible.
bool OwnerInLocalPVS(const zkEntity* owner) {
    if (!gameLocal.isClient) {
        return true;
    }
    return gameLocal.InLocalClientSnapshot(owner);
}
}  // namespace

zkEntityFx::zkEntityFx()
    : playWhenLate(false), ownerHandle(0), runStart(NOT_SET_UP), earliestTriggerTime(-1), fxDecl(nullptr) {
    localActions.SetGranularity(LOCAL_ACTION_GRANULARITY);
    entityFlags.networkSync = true;
}

zkEntityFx::~zkEntityFx() {
    // Must run while fxDecl is still set, since CleanUp does nothing without the declaration.
    CleanUp();
    fxDecl = nullptr;
}

void zkEntityFx::SetOwner(const zkEntity* owner) { ownerHandle = owner != nullptr ? gameLocal.HandleOf(owner) : 0; }

zkEntity* zkEntityFx::GetOwner() const { return gameLocal.EntityForHandle(ownerHandle); }

void zkEntityFx::Spawn() {
    if (g_skipFX.GetBool()) {
        return;
    }
    SetRemoveWhenDone(FlagKey("removeWhenDone"));
    earliestTriggerTime = 0;
    fxDecl = nullptr;
    const char* name = "";
    if (const zkDictPair* key = spawnArgs.FindKey("fx"); key != nullptr) {
        fxName = key->GetValue();
        name = fxName.c_str();
    }
    // A triggered effect stays unprepared, with runStart still negative, so its first activation
    // can prepare it.
    if (FlagKey("triggered")) {
        return;
    }
    PrepareEffect(name);
    // "restart" is in seconds: half a second restarts as surely as one, so it is read whole, as the run's end does.
    const bool restartsAtSpawn = spawnArgs.GetFloat("restart", "0") != 0.0f && !FlagKey("deferredRestart");
    if (FlagKey("test") || FlagKey("start") || restartsAtSpawn) {
        // Activates within the spawn itself, so an effect that starts here already has its
        // declaration and running actions when the spawning call returns.
        ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

void zkEntityFx::PrepareEffect(const char* fx) {
    // Repeated calls keep the delays already drawn and the existing handles. On a client an empty
    // name leaves the effect not set up, so a later snapshot can still supply the declaration.
    if (runStart >= 0 || (gameLocal.isClient && (fx == nullptr || fx[0] == '\0'))) {
        return;
    }
    fxName = fx != nullptr ? fx : "";
    // Set before the lookup, so an effect whose declaration is not found also counts as prepared
    // and is not looked up again until Stop.
    runStart = 0;
    fxDecl = static_cast<const zkDeclFX*>(declManager->FindType(DECL_FX, fxName.c_str(), true));
    if (fxDecl == nullptr) {
        return;
    }
    const int count = fxDecl->events.Num();
    const int kept = localActions.Num();
    // Fits the list to the declaration and reuses what is there: 3 kept actions and 5 events
    // append 2 zeroed ones, while 2 events drop the last one.
    if (count > kept) {
        localActions.Resize(count);
        for (int i = kept; i < count; i++) {
            zkFXLocalAction fresh;
            std::memset(static_cast<void*>(&fresh), 0, sizeof(fresh));
            localActions.Append(fresh);
        }
    }
    while (localActions.Num() > count) {
        localActions.RemoveIndex(localActions.Num() - 1);
    }
    for (int i = 0; i < count; i++) {
        zkFXLocalAction& local = localActions[i];
        local.delay = RandomisedDelay(fxDecl->events[i]);
        local.start = -1;
        local.particleTime = PARTICLE_PREPARED;
        // Zero would pass for a live handle in FreeActionResources and Save, so the zero fill of a
        // new action is not enough and -1 has to mark "none".
        local.lightDefHandle = -1;
        local.modelDefHandle = -1;
        local.particle = nullptr;
        local.shakeDone = false;
        local.decalDone = false;
        local.launchDone = false;
    }
}

// The time may lie in the past: StartFromSnapshot passes the server's start time, so that a client
// joins the run partway.
void zkEntityFx::Start(int time) {
    if (fxDecl == nullptr) {
        return;
    }
    runStart = time;
    for (int i = 0; i < localActions.Num(); i++) {
        ResetForRun(localActions[i], time);
    }
}

void zkEntityFx::Stop() {
    CleanUp();
    // Lets PrepareEffect work again, so the next run looks up its declaration anew and draws new
    // random delays.
    runStart = NOT_SET_UP;
}

void zkEntityFx::CleanUp() {
    if (fxDecl == nullptr) {
        return;
    }
    // Bounded by both lists, because Restore accepts fewer actions than the declaration has
    // events.
    for (int i = 0; i < fxDecl->events.Num() && i < localActions.Num(); i++) {
        FreeActionResources(fxDecl->events[i], localActions[i]);
    }
}

void zkEntityFx::FreeActionResources(const fxAction_t& action, zkFXLocalAction& local) {
    // An action with a sibling does not own its handles, and the attach types do not own the light
    // or entity they name; those handles are left as they are.
    const bool ownsHandles = action.sibling == -1;
    if (local.lightDefHandle != -1 && ownsHandles && action.type != FX_ATTACHLIGHT) {
        gameRenderWorld->FreeLightDef(local.lightDefHandle);
        // Forgetting the handle makes repeated calls harmless. Event_KillFx cleans up twice and
        // the destructor once more, and each handle must be freed only once.
        local.lightDefHandle = -1;
    }
    if (local.modelDefHandle != -1 && ownsHandles && action.type != FX_ATTACHENTITY) {
        gameRenderWorld->FreeEntityDef(local.modelDefHandle);
        local.modelDefHandle = -1;
    }
    local.start = -1;
}

// The run lasts until its latest action ends, not for the sum of them: 0.5 + 2 seconds beside 1 +
// 1 seconds gives 2500 ms. Without a declaration or events it is 0.
int zkEntityFx::TotalDuration() const {
    if (fxDecl == nullptr) {
        return 0;
    }
    int longest = 0;
    for (int i = 0; i < fxDecl->events.Num(); i++) {
        const fxAction_t& action = fxDecl->events[i];
        const int total = SecondsToMs(action.delay + action.duration);
        if (total > longest) {
            longest = total;
        }
    }
    return longest;
}

// Null without a declaration and possibly empty with one, so callers test for both.
const char* zkEntityFx::GetJointName() const { return fxDecl != nullptr ? fxDecl->joint.c_str() : nullptr; }

void zkEntityFx::FadeAction(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart) {
    if (action.fadeInTime == 0.0f && action.fadeOutTime == 0.0f) {
        return;
    }
    // Fade-in wins when both times are set. The chosen time is not zero here, which the division
    // below relies on.
    const float fadeTime = action.fadeInTime != 0.0f ? action.fadeInTime : action.fadeOutTime;
    float fraction = static_cast<float>(time - actualStart) / (MS_PER_SECOND * fadeTime);
    if (fraction > 1.0f) {
        fraction = 1.0f;
    }
    // With a fade time of 2 seconds, 500 ms after the start the fraction is 0.25: a fade-in gives
    // 0.25 and a fade-out 0.75. From 2 seconds on the value stays at 1 or 0.
    const float value = action.fadeInTime != 0.0f ? fraction : 1.0f - fraction;
    if (local.modelDefHandle != -1) {
        for (int i = 0; i < 3; i++) {
            local.renderEntity.materialParms[i] = value;
        }
        // The parameters were changed only in the action's own copy; the render world has to be
        // handed the copy for the change to show.
        gameRenderWorld->UpdateEntityDef(local.modelDefHandle, &local.renderEntity);
    }
    if (local.lightDefHandle != -1) {
        for (int i = 0; i < 3; i++) {
            // Scales the declared colour and not the current one, so repeated calls do not
            // compound: 0.8 at a value of 0.25 gives 0.2.
            local.lightParms.materialParms[i] = action.lightColor[i] * value;
        }
        gameRenderWorld->UpdateLightDef(local.lightDefHandle, &local.lightParms);
    }
}

bool zkEntityFx::FlagKey(const char* key) const { return spawnArgs.GetInt(key, "0") != 0; }

bool zkEntityFx::IsRunnable() const { return !g_skipFX.GetBool(); }

void zkEntityFx::Event_Activate(zkEntity* activator) {
    // Activations before earliestTriggerTime are dropped, not queued.
    if (!IsRunnable() || gameLocal.time < earliestTriggerTime) {
        return;
    }
    if (const zkDictPair* key = spawnArgs.FindKey("fx"); key != nullptr) {
        // Does nothing if Spawn has already prepared the effect; Start then stamps the actions
        // with the current time in either case.
        PrepareEffect(key->GetValue());
        Start(gameLocal.time);
        // The end of the run is an event of its own, so the effect stops after its full duration
        // without Run having to notice.
        PostEventMS(&EV_FxKill, TotalDuration());
        BecomeActive(THINK_GENERAL);
    }
    // The next activation comes a millisecond later at the earliest, also for a delay below a millisecond or
    // below zero: a looping effect of no duration would otherwise restart itself within the frame for good.
    const float actionDelay = spawnArgs.GetFloat("fxActionDelay", "0");
    earliestTriggerTime = gameLocal.time + std::max(1, SecondsToMs(actionDelay));
    PostEventSec(&EV_FxAction, actionDelay, activator);
}

// The render handles are freed and thinking is switched off before a restart is posted, so the
// next activation begins from an effect that is not set up.
void zkEntityFx::Event_KillFx() {
    if (!IsRunnable()) {
        return;
    }
    Stop();
    CleanUp();
    BecomeInactive(THINK_GENERAL);
    RestartOrRemove();
}

void zkEntityFx::RestartOrRemove() {
    if (FlagKey("test")) {
        // Posted instead of called, so the restart does not nest inside the kill event. The
        // activation must still pass the earliestTriggerTime test.
        PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
        return;
    }
    const float restart = spawnArgs.GetFloat("restart", "0");
    // A triggered effect without "restart" stays in the game, stopped, and waits for its next
    // activation.
    if (restart == 0.0f && FlagKey("triggered")) {
        return;
    }
    if (restart == 0.0f) {
        PostEventSec(&EV_ImmediateRemove, REMOVE_AFTER_RUN_SEC);
    } else {
        // "restart" is the upper limit of a random wait: 4 seconds with a fraction of 0.25 restart
        // the effect after 1 second.
        PostEventSec(&EV_Activate, gameLocal.RandomFraction() * restart, static_cast<zkEntity*>(this));
    }
}

void zkEntityFx::Think() {
    if (g_skipFX.GetBool()) {
        return;
    }
    // The flag is set by Event_Activate and cleared by Event_KillFx, so actions advance only in
    // between, while physics and presentation carry on.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        Run(gameLocal.time);
    }
    RunPhysics();
    PresentRenderEntity();
}

void zkEntityFx::ClientPredictionThink() {
    const zkEntity* owner = gameLocal.EntityForHandle(ownerHandle);
    // A client's own effect follows its owner: it is shown and switched on while the owner is in
    // the local client's snapshot, and hidden and switched off otherwise.
    if (entityFlags.clientSpawned && owner != nullptr) {
        const bool visible = OwnerInLocalPVS(owner);
        if (visible) {
            Show();
        } else {
            Hide();
        }
        SetEffectOn(visible);
    }
    // Prediction can go over the same frame more than once; the actions must advance only on a new
    // one.
    if (gameLocal.isNewClientFrame) {
        Run(gameLocal.time);
    }
    RunPhysics();
    PresentRenderEntity();
}

// When origin or axis is null, ent must not be null, as its physics supplies the missing value.
// The effect is always spawned with "start" on, so its declaration is known when the joint is
// asked for below.
zkEntityFx* zkEntityFx::StartFx(const char* fx, const zkVec3* origin, const zkMat3* axis, zkEntity* ent, bool bind) {
    if (g_skipFX.GetBool() || fx == nullptr || fx[0] == '\0') {
        return nullptr;
    }
    zkDict args;
    args.Set("start", "1");
    args.Set("fx", fx);
    auto* effect = static_cast<zkEntityFx*>(gameLocal.SpawnEntityType(zkEntityFx::Type, &args));
    if (effect == nullptr) {
        return nullptr;
    }
    // An effect its declaration puts on a joint stays there: a plain bind would take it off the joint. On an
    // entity without a skeleton the joint bind cannot be made, and the effect is placed as one without a joint.
    const char* joint = effect->GetJointName();
    if (joint != nullptr && joint[0] != '\0') {
        effect->BindToJoint(ent, joint, true);
    }
    if (effect->IsBound()) {
        // A bound effect takes its origin relative to what it is bound to, so zero places it right
        // on the joint.
        effect->SetOrigin(vec3Zero);
    } else {
        effect->SetOrigin(origin != nullptr ? *origin : ent->GetPhysics()->GetOrigin());
        effect->SetAxis(axis != nullptr ? *axis : ent->GetPhysics()->GetAxis());
        // An effect at the world entity keeps its place without a bind.
        if (bind && ent != nullptr && ent != gameLocal.worldEntity) {
            effect->Bind(ent, true);
        }
    }
    effect->Show();
    return effect;
}

void zkEntityFx::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
    // An index of -1 tells the client that there is no declaration to start.
    const int index = fxDecl != nullptr ? gameLocal.ServerRemapDecl(-1, DECL_FX, fxDecl->GetIndex()) : -1;
    msg.WriteBits(index, FX_INDEX_BITS);
    msg.WriteBits(runStart, START_TIME_BITS);
    msg.WriteBits(playWhenLate ? 1 : 0, 1);
}

// Reads the fields in the order WriteToSnapshot writes them, and all of them before the first
// return, so the message stays aligned for whatever follows.
void zkEntityFx::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    const int sentIndex = msg.ReadBits(FX_INDEX_BITS);
    const int startTime = msg.ReadBits(START_TIME_BITS);
    playWhenLate = msg.ReadBits(1) != 0;
    // Nothing to start if the server has no declaration or no running start time, or if this
    // effect was already set up. A running effect is therefore not restarted by each new snapshot.
    if (sentIndex == -1 || startTime <= 0 || fxDecl != nullptr || runStart >= 0) {
        return;
    }
    const int lapse = spawnArgs.GetInt("effect_lapse", "1000");
    // With the default of 1000 ms, an effect started at 5000 and first seen at 6200 is 1200 ms old
    // and is skipped unless playWhenLate is set. The zero in runStart keeps later snapshots from
    // trying again.
    if (gameLocal.time - startTime > lapse && !playWhenLate) {
        runStart = 0;
        return;
    }
    StartFromSnapshot(gameLocal.ClientRemapDecl(DECL_FX, sentIndex), startTime);
}

// A server's bad index must not end the client's map: the effect is dropped with a warning.
void zkEntityFx::StartFromSnapshot(int index, int startTime) {
    const zkDecl* decl = FindDeclFromPeer(DECL_FX, index);
    if (decl == nullptr) {
        gameLocal.Warning("FX at index %d not found", index);
        runStart = 0;
        return;
    }
    fxDecl = static_cast<const zkDeclFX*>(decl);
    // Event_Activate takes the effect's name from this key, so a later activation finds the same
    // declaration.
    spawnArgs.Set("fx", decl->GetName());
    zkStr name = decl->GetName();
    PrepareEffect(name.c_str());
    Start(startTime);
}

void zkEntityFx::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(runStart);
    savefile->WriteInt(earliestTriggerTime);
    savefile->WriteDecl(fxDecl);
    savefile->WriteString(fxName.c_str());
    savefile->WriteInt(localActions.Num());
    for (int i = 0; i < localActions.Num(); i++) {
        const zkFXLocalAction& local = localActions[i];
        // A handle means something only to the current render world, so its presence is saved
        // along with the definition it stood for, and Restore registers that anew.
        savefile->WriteBool(local.lightDefHandle >= 0);
        if (local.lightDefHandle >= 0) {
            savefile->WriteRenderLight(local.lightParms);
        }
        savefile->WriteBool(local.modelDefHandle >= 0);
        if (local.modelDefHandle >= 0) {
            savefile->WriteRenderEntity(local.renderEntity);
        }
        savefile->WriteFloat(local.delay);
        // Particles are saved by name, with an empty string for none. The order of all these
        // fields must match Restore.
        savefile->WriteString(local.particle != nullptr ? local.particle->GetName() : "");
        savefile->WriteInt(local.particleTime);
        savefile->WriteInt(local.start);
        savefile->WriteBool(local.soundDone);
        savefile->WriteBool(local.shakeDone);
        savefile->WriteBool(local.decalDone);
        savefile->WriteBool(local.launchDone);
    }
}

void zkEntityFx::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(runStart);
    savefile->ReadInt(earliestTriggerTime);
    zkStr declName;
    savefile->ReadString(declName);
    fxDecl = declName.Length() > 0
                 ? static_cast<const zkDeclFX*>(declManager->FindType(DECL_FX, declName.c_str(), true))
                 : nullptr;
    savefile->ReadString(fxName);
    int count = 0;
    savefile->ReadInt(count);
    // Actions are matched to events by index, so a count above the number of events is refused, as
    // is any action without a declaration. Fewer actions than events are accepted.
    if (count < 0 || (fxDecl != nullptr && count > fxDecl->events.Num()) || (fxDecl == nullptr && count != 0)) {
        savefile->Error("zkEntityFx::Restore : %d actions for '%s'", count, fxName.c_str());
    }
    localActions.Clear();
    for (int i = 0; i < count; i++) {
        zkFXLocalAction local;
        // Clears the fields the save may leave out, such as the light parameters of an action that
        // had no light.
        std::memset(static_cast<void*>(&local), 0, sizeof(local));
        bool present = false;
        savefile->ReadBool(present);
        local.lightDefHandle = -1;
        if (present) {
            savefile->ReadRenderLight(local.lightParms);
            // The handle is a new one from this render world, and the restored action owns the
            // definition as it did before saving.
            local.lightDefHandle = gameRenderWorld->AddLightDef(&local.lightParms);
        }
        savefile->ReadBool(present);
        local.modelDefHandle = -1;
        if (present) {
            savefile->ReadRenderEntity(local.renderEntity);
            local.modelDefHandle = gameRenderWorld->AddEntityDef(&local.renderEntity);
        }
        savefile->ReadFloat(local.delay);
        zkStr particleName;
        savefile->ReadString(particleName);
        // An empty name restores the null that Save wrote it for.
        local.particle = particleName.Length() > 0 ? declManager->FindType(DECL_PARTICLE, particleName.c_str(), false)
                                                   : nullptr;
        savefile->ReadInt(local.particleTime);
        savefile->ReadInt(local.start);
        savefile->ReadBool(local.soundDone);
        savefile->ReadBool(local.shakeDone);
        savefile->ReadBool(local.decalDone);
        savefile->ReadBool(local.launchDone);
        localActions.Append(local);
    }
}
