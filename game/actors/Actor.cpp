/*
 * Spawns, runs, saves and restores actors whose behaviour is a script state machine on an
 * articulated figure. Spawn reads the settings, builds figure, head and attachments, and only then
 * runs the script constructor, so that scripts find a finished body. Script events change
 * idealState; UpdateScript compares it with state and starts the new function on the actor's own
 * script thread. Save and Restore share one untagged field order, with states stored by name and
 * looked up again once the thread is back. The head and the attachments are held as entity
 * handles, resolved at each use, so an entity that has gone yields null.
 */
#include "game/actors/Actor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/Common.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"

namespace {

// The teleported actor lands this far above the destination.
constexpr float TELEPORT_LIFT = 0.25f;

// The format string gives the argument types and the last character the return type, and both have
// to agree with the handler bound below: preventPain takes "f" because Event_PreventPain takes a
// float, and getPainAnim returns 's' because its handler calls ReturnString.
const zkEventDef AI_EnableEyeFocus("enableEyeFocus");
const zkEventDef AI_DisableEyeFocus("disableEyeFocus");
const zkEventDef EV_Footstep("footstep");
const zkEventDef EV_FootstepLeft("leftFoot");
const zkEventDef EV_FootstepRight("rightFoot");
const zkEventDef EV_EnableWalkIK("EnableWalkIK");
const zkEventDef EV_DisableWalkIK("DisableWalkIK");
const zkEventDef EV_EnableLegIK("EnableLegIK", "d");
const zkEventDef EV_DisableLegIK("DisableLegIK", "d");
const zkEventDef AI_PreventPain("preventPain", "f");
const zkEventDef AI_DisablePain("disablePain");
const zkEventDef AI_EnablePain("enablePain");
const zkEventDef AI_GetPainAnim("getPainAnim", nullptr, 's');
const zkEventDef AI_SetAnimPrefix("setAnimPrefix", "s");
const zkEventDef AI_StopAnim("stopAnim", "dd");
const zkEventDef AI_PlayAnim("playAnim", "ds", 'd');
const zkEventDef AI_PlayCycle("playCycle", "ds", 'd');
const zkEventDef AI_IdleAnim("idleAnim", "ds", 'd');
const zkEventDef AI_SetSyncedAnimWeight("setSyncedAnimWeight", "ddf");
const zkEventDef AI_SetBlendFrames("setBlendFrames", "dd");
const zkEventDef AI_GetBlendFrames("getBlendFrames", "d", 'd');
const zkEventDef AI_AnimState("animState", "dsd");
const zkEventDef AI_GetAnimState("getAnimState", "d", 's');
const zkEventDef AI_InAnimState("inAnimState", "ds", 'd');
const zkEventDef AI_FinishAction("finishAction", "s");
const zkEventDef AI_AnimDone("animDone", "dd", 'd');
const zkEventDef AI_OverrideAnim("overrideAnim", "d");
const zkEventDef AI_EnableAnim("enableAnim", "dd");
const zkEventDef AI_HasAnim("hasAnim", "ds", 'f');
const zkEventDef AI_CheckAnim("checkAnim", "ds");
const zkEventDef AI_ChooseAnim("chooseAnim", "ds", 's');
const zkEventDef AI_AnimLength("animLength", "ds", 'f');
const zkEventDef AI_AnimDistance("animDistance", "ds", 'f');
const zkEventDef AI_HasEnemies("hasEnemies", nullptr, 'd');
const zkEventDef AI_NextEnemy("nextEnemy", "E", 'e');
const zkEventDef AI_ClosestEnemyToPoint("closestEnemyToPoint", "v", 'e');
const zkEventDef AI_SetNextState("setNextState", "s");
const zkEventDef AI_SetState("setState", "s");
const zkEventDef AI_GetState("getState", nullptr, 's');
const zkEventDef AI_GetHead("getHead", nullptr, 'e');
}  // namespace

// Defined outside the unnamed namespaces around it, so that a declaration elsewhere can refer to
// this same event; the other events defined here are reachable in this file alone.
const zkEventDef EV_SyncLegsAnim("<animSyncLegs>");

namespace {

const zkEventDef EV_LeftFootPrint("LeftFootPrint");
const zkEventDef EV_RightFootPrint("RightFootPrint");
const zkEventDef AI_PlayAnimSkip("playAnimSkip", "dsf", 'd');

}  // namespace

// Binds events to handlers. The three footstep events share one handler, so it can't tell left
// from right, while the two footprint events have a handler each. EV_StopSound and EV_AFTestSolid
// are bound here but defined elsewhere.
ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkActor)
    ZK_EVENT(AI_EnableEyeFocus, zkActor::Event_EnableEyeFocus)
    ZK_EVENT(AI_DisableEyeFocus, zkActor::Event_DisableEyeFocus)
    ZK_EVENT(EV_Footstep, zkActor::Event_Footstep)
    ZK_EVENT(EV_FootstepLeft, zkActor::Event_Footstep)
    ZK_EVENT(EV_FootstepRight, zkActor::Event_Footstep)
    ZK_EVENT(EV_EnableWalkIK, zkActor::Event_EnableWalkIK)
    ZK_EVENT(EV_DisableWalkIK, zkActor::Event_DisableWalkIK)
    ZK_EVENT(EV_EnableLegIK, zkActor::Event_EnableLegIK)
    ZK_EVENT(EV_DisableLegIK, zkActor::Event_DisableLegIK)
    ZK_EVENT(AI_PreventPain, zkActor::Event_PreventPain)
    ZK_EVENT(AI_DisablePain, zkActor::Event_DisablePain)
    ZK_EVENT(AI_EnablePain, zkActor::Event_EnablePain)
    ZK_EVENT(AI_GetPainAnim, zkActor::Event_GetPainAnim)
    ZK_EVENT(AI_SetAnimPrefix, zkActor::Event_SetAnimPrefix)
    ZK_EVENT(AI_StopAnim, zkActor::Event_StopAnim)
    ZK_EVENT(AI_PlayAnim, zkActor::Event_PlayAnim)
    ZK_EVENT(AI_PlayCycle, zkActor::Event_PlayCycle)
    ZK_EVENT(AI_IdleAnim, zkActor::Event_IdleAnim)
    ZK_EVENT(AI_SetSyncedAnimWeight, zkActor::Event_SetSyncedAnimWeight)
    ZK_EVENT(AI_SetBlendFrames, zkActor::Event_SetBlendFrames)
    ZK_EVENT(AI_GetBlendFrames, zkActor::Event_GetBlendFrames)
    ZK_EVENT(AI_AnimState, zkActor::Event_AnimState)
    ZK_EVENT(AI_GetAnimState, zkActor::Event_GetAnimState)
    ZK_EVENT(AI_InAnimState, zkActor::Event_InAnimState)
    ZK_EVENT(AI_FinishAction, zkActor::Event_FinishAction)
    ZK_EVENT(AI_AnimDone, zkActor::Event_AnimDone)
    ZK_EVENT(AI_OverrideAnim, zkActor::Event_OverrideAnim)
    ZK_EVENT(AI_EnableAnim, zkActor::Event_EnableAnim)
    ZK_EVENT(AI_HasAnim, zkActor::Event_HasAnim)
    ZK_EVENT(AI_CheckAnim, zkActor::Event_CheckAnim)
    ZK_EVENT(AI_ChooseAnim, zkActor::Event_ChooseAnim)
    ZK_EVENT(AI_AnimLength, zkActor::Event_AnimLength)
    ZK_EVENT(AI_AnimDistance, zkActor::Event_AnimDistance)
    ZK_EVENT(AI_HasEnemies, zkActor::Event_HasEnemies)
    ZK_EVENT(AI_NextEnemy, zkActor::Event_NextEnemy)
    ZK_EVENT(AI_ClosestEnemyToPoint, zkActor::Event_ClosestEnemyToPoint)
    ZK_EVENT(EV_StopSound, zkActor::Event_StopSound)
    ZK_EVENT(AI_SetNextState, zkActor::Event_SetNextState)
    ZK_EVENT(AI_SetState, zkActor::Event_SetState)
    ZK_EVENT(AI_GetState, zkActor::Event_GetState)
    ZK_EVENT(AI_GetHead, zkActor::Event_GetHead)
    ZK_EVENT(EV_SyncLegsAnim, zkActor::Event_SyncLegsAnim)
    ZK_EVENT(EV_LeftFootPrint, zkActor::Event_LeftFootPrint)
    ZK_EVENT(EV_RightFootPrint, zkActor::Event_RightFootPrint)
    ZK_EVENT(AI_PlayAnimSkip, zkActor::Event_PlayAnimSkip)
    ZK_EVENT(EV_AFTestSolid, zkActor::Event_AFTestSolid)
ZK_END_CLASS

// ---- construction and spawning ----

zkActor::zkActor() {
    // enemyNode is this actor's link in another actor's list, enemyList the head of its own. The
    // owner is what Next() hands back while walking, so both need it set before any list is used.
    enemyNode.SetOwner(this);
    enemyList.SetOwner(this);
    // Granularity is the step by which a list grows; attachments grow one at a time, the other
    // lists sixteen.
    damageGroups.SetGranularity(16);
    damageScale.SetGranularity(16);
    copyJoints.SetGranularity(16);
    attachments.SetGranularity(1);
}

zkActor::~zkActor() {
    // The script destructor goes first because it needs the script object and the thread, which
    // the following steps free and shut down.
    RunScriptDestructor();
    scriptObject.Free();
    StopSound(SOUND_CHANNEL_ANY, false);
    // The figure base deletes its combat model too; clearing it here keeps that to one deletion.
    delete combatModel;
    combatModel = nullptr;
    ReleaseHeadAndAttachments();
    ShutdownThreads();
}

void zkActor::ReleaseHeadAndAttachments() {
    zkAFAttachment* headEnt = GetHeadEntity();
    if (headEnt != nullptr) {
        // Removal is only posted, so the head outlives this call. Cutting its link to the body
        // first keeps it from reaching an actor that is being destroyed, and hiding it keeps it
        // from showing alone until the event runs.
        headEnt->ClearBody();
        headEnt->Hide();
        headEnt->PostEventMS(&EV_Remove, 0);
    }
    for (int i = 0; i < attachments.Num(); i++) {
        // An attachment may have been removed already by other means; its handle then resolves to
        // null and is skipped.
        zkEntity* ent = gameLocal.EntityForHandle(attachments[i].ent);
        if (ent != nullptr) {
            ent->PostEventMS(&EV_Remove, 0);
        }
    }
}

// The order matters: modelOffset has to be read before the walk IK takes it, the IK pose has to be
// set before things are attached to the skeleton, and the head has to exist before joints are
// copied to it and its blink animation is looked up. FinishSetup comes last because it runs the
// script constructor.
void zkActor::Spawn() {
    animPrefix = "";
    state = idealState = nullptr;
    ReadSpawnSettings();
    LoadAF();
    walkIK.Init(this, "ik_pose", modelOffset);
    StartPoseAnim();
    AttachSpawnDefs();
    SetupDamageGroups();
    SetupHead();
    animator.ClearAllAnims(gameLocal.time, 0);
    SetupCopyJoints();

    // An animation number is valid only in the animator that gave it out, so blinkAnim belongs to
    // the head entity when there is one and to the body otherwise. Code that plays it has to make
    // the same choice.
    wqAnimator& headAnimator = GetHeadEntity() != nullptr ? GetHeadEntity()->animator : animator;
    blinkAnim = headAnimator.GetAnim("blink");
    blinkTime = 0;
    // The keys are in seconds, the fields in milliseconds: the defaults 0.5 and 8 become 500 and
    // 8000.
    blinkMin = SecondsToMs(spawnArgs.GetFloat("blink_min", "0.5"));
    blinkMax = SecondsToMs(spawnArgs.GetFloat("blink_max", "8"));
    PlayHeadModelAnim();
    FindSoundJoint();
    finalBoss = DictBool(spawnArgs, "finalBoss", "0");
    entityFlags.touchTriggers = DictBool(spawnArgs, "touch_triggers", "1");
    FinishSetup();
}

void zkActor::ReadSpawnSettings() {
    rank = spawnArgs.GetInt("rank", "0");
    team = spawnArgs.GetInt("team", "0");
    modelOffset = DictVector(spawnArgs, "offsetModel", "0 0 0");
    useCombatBBox = DictBool(spawnArgs, "use_combat_bbox", "0");
    viewAxis = GetPhysics()->GetAxis();
    // Stored as the cosine of half the field of view, so a view test can compare a dot product of
    // unit vectors without an inverse cosine. For the default of 90 degrees that is cos(45), about
    // 0.707: a direction is in view when its dot product with the forward axis is at least that. A
    // wider view gives a smaller value, down to -1 at 360.
    fovDot = std::cos(spawnArgs.GetFloat("fov", "90") * 0.5f * zkMath::DEG2RAD);
    painDebounceTime = 0;
    painDelay = SecondsToMs(spawnArgs.GetFloat("pain_delay", "0"));
    painThreshold = spawnArgs.GetInt("pain_threshold", "0");
}

// The skeleton starts in the IK pose, the frame the walk IK measured its legs in.
void zkActor::StartPoseAnim() {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int poseAnim = animator.GetAnim("ik_pose");
    // GetAnim gives 0 for a name the model lacks; such an actor stays with all its animations
    // cleared.
    if (poseAnim != 0) {
        animator.SetFrame(ANIMCHANNEL_ALL, poseAnim, 0, 0, 0);
    }
}

void zkActor::PlayHeadModelAnim() {
    zkAFAttachment* headEnt = GetHeadEntity();
    wqAnimator& headAnimator = headEnt != nullptr ? headEnt->animator : animator;
    const int anim = headAnimator.GetAnim("model_head");
    if (anim == 0) {
        return;
    }
    // A separate head has its own animator and channel numbering, whereas a head that is part of
    // the body model plays on the body's head channel.
    headAnimator.CycleAnim(headEnt != nullptr ? HEAD_ENTITY_CHANNEL : ANIMCHANNEL_HEAD, anim, gameLocal.time,
                           0);
}

void zkActor::FindSoundJoint() {
    const zkDictPair* key = spawnArgs.FindKey("sound_bone");
    // Without the key soundJoint keeps the value it had; with a key naming an unknown joint it
    // becomes -1 and a warning is printed, but the spawn goes on.
    if (key == nullptr) {
        return;
    }
    const char* jointName = key->GetValue();
    soundJoint = animator.GetJointHandle(jointName);
    if (soundJoint == -1) {
        gameLocal.Warning("zkActor '%s' at (%s): cannot find joint '%s' for sound playback", GetName(),
                          GetPhysics()->GetOrigin().ToString(0), jointName);
    }
}

// Reached from Spawn and again from InitActorState, so each step has to bear being repeated. The
// script type must be set before the constructor runs, since RunScriptConstructor stops with an
// error on an actor without a script object.
void zkActor::FinishSetup() {
    const zkDictPair* key = spawnArgs.FindKey("scriptobject");
    if (key != nullptr) {
        const char* typeName = key->GetValue();
        if (!scriptObject.SetType(typeName)) {
            gameLocal.Error("Script object '%s' not found on entity '%s'.", typeName, GetName());
        }
    }
    RunScriptConstructor();
    SetupBody();
    UpdateVisuals();
    UpdateModelTransform();
    PresentRenderEntity();
    FindScriptBooleans();
}

// The script booleans the player and the AI read; a script object without
// them is a broken data set, reported by the engine whatever script runs.
void zkActor::FindScriptBooleans() {
    // These variables point into the script object's storage, which is why they are looked up
    // again after a restore instead of being saved.
    boundVar = scriptObject.GetVariable("AI_BOUND", KIND_BOOLEAN);
    vehicleVar = scriptObject.GetVariable("AI_VEHICLE", KIND_BOOLEAN);
    // The second lookup goes by name so that the error can say which of the two fields is missing.
    for (const char* field : {"AI_BOUND", "AI_VEHICLE"}) {
        if (scriptObject.GetVariable(field, KIND_BOOLEAN) == nullptr) {
            common->Error("Missing '%s' field in script object '%s'", field, scriptObject.GetTypeName());
        }
    }
}

zkThread* zkActor::RunScriptConstructor() {
    if (!scriptObject.HasObject()) {
        gameLocal.Error("No scriptobject set on '%s'.  Check the '%s' entityDef.", GetName(), GetEntityDefName());
    }
    // A live thread is ended and used again, so running setup twice doesn't leave two threads
    // driving one actor. Only an actor without a live thread gets a new one, named after the
    // entity.
    if (!IsLiveThread(scriptThread)) {
        scriptThread = zkThread::NewOwnerDriven();
        scriptThread->SetThreadName(GetName());
    } else {
        scriptThread->End();
    }
    const zkScriptFunction* constructor = scriptObject.GetConstructor();
    if (constructor == nullptr) {
        gameLocal.Error("Missing constructor on '%s' for entity '%s'", scriptObject.GetTypeName(), GetName());
    }
    // The object is cleared before the constructor is called, so a repeated setup doesn't start
    // from the values of the earlier run.
    scriptObject.ClearObject();
    scriptThread->CallFunction(this, constructor, true);
    return scriptThread;
}

// Rebuilds the head and the script side only. The spawn settings, the figure and the attachments
// stay as Spawn left them.
void zkActor::InitActorState() {
    SetupHead();
    FinishSetup();
}

// ---- the behaviour state machine ----

bool zkActor::DebugScriptFor() const { return ai_debugScript.GetInteger() == entityNumber; }

// An unknown name is reported through scriptThread, so the thread has to exist before a name is
// looked up here. RestoreStates checks for it for that reason.
const zkScriptFunction* zkActor::GetScriptFunction(const char* funcname) const {
    const zkScriptFunction* func = scriptObject.GetFunction(funcname);
    if (func == nullptr) {
        scriptThread->Error("Unknown function '%s' in '%s'", funcname, scriptObject.GetTypeName());
    }
    return func;
}

// An unknown name is an error here; SetOptionalState below is for states a script may lack and
// leaves the current one running.
void zkActor::SetState(const char* statename) { SetStateFunction(GetScriptFunction(statename)); }

bool zkActor::SetOptionalState(const char* statename) {
    const zkScriptFunction* func = scriptObject.GetFunction(statename);
    if (func == nullptr) {
        gameLocal.Warning("'%s' has no state '%s' in '%s'; it keeps its state", GetName(), statename,
                          scriptObject.GetTypeName());
        return false;
    }
    SetStateFunction(func);
    return true;
}

void zkActor::SetStateFunction(const zkScriptFunction* newState) {
    if (newState == nullptr) {
        gameLocal.Error("zkActor::SetState: Null state");
    }
    if (DebugScriptFor()) {
        gameLocal.Printf("%d: %s: State: %s\n", gameLocal.time, GetName(), newState->name.c_str());
    }
    // Both pointers are set together, so UpdateScript sees no pending change after a direct
    // switch. The function is then placed on the thread, and the next Execute runs it.
    state = newState;
    idealState = newState;
    scriptThread->CallFunction(this, state, true);
}

void zkActor::UpdateScript() {
    // Copied from the console variable on every update, so a change of the debugged entity number
    // takes effect at the next one.
    scriptThread->GetInterpreter().debug = DebugScriptFor();
    // A script can ask for another state while it runs, and the new state should start within the
    // same update. If A asks for B, the first pass executes A and finds idealState changed, the
    // second switches to B and executes it, and the loop ends once a state runs without asking for
    // a change. The limit stops two states that keep switching to each other from hanging the
    // game.
    for (int pass = 0; pass < MAX_STATE_CHANGES; pass++) {
        if (idealState != state) {
            SetStateFunction(idealState);
        }
        // Tested after the switch: a new state replaces what the thread was doing, while a waiting
        // thread with no change pending is left alone for this update.
        if (scriptThread->IsWaiting()) {
            return;
        }
        scriptThread->Execute();
        if (idealState == state) {
            return;
        }
    }
    scriptThread->Warning("zkActor::UpdateScript: exited loop to prevent lockup");
}

// The thread goes at the next event service rather than now: a restore that
// fails deletes every object it created, this actor's thread among them.
void zkActor::DeleteScriptThread() {
    // A thread that is no longer live must not be touched, so only the pointer is dropped.
    if (!IsLiveThread(scriptThread)) {
        scriptThread = nullptr;
        return;
    }
    scriptThread->End();
    scriptThread->PostEventMS(&EV_Remove, 0);
    scriptThread = nullptr;
}

// The three animation states are shut down before the actor's own script thread goes.
// DeleteScriptThread leaves scriptThread null, so a second call doesn't end the thread twice.
void zkActor::ShutdownThreads() {
    headAnim.Shutdown();
    torsoAnim.Shutdown();
    legsAnim.Shutdown();
    DeleteScriptThread();
}

void zkActor::Event_SetNextState(const char* name) {
    idealState = GetScriptFunction(name);
    // Asking for the state that is already running means restarting it. Clearing state makes the
    // two pointers differ, which UpdateScript takes as a change; until then Event_GetState returns
    // an empty string.
    if (idealState == state) {
        state = nullptr;
    }
}

void zkActor::Event_SetState(const char* name) {
    Event_SetNextState(name);
    // This flag is the whole difference from setNextState: it makes the interpreter stop after
    // this call, so UpdateScript can switch at once, while setNextState lets the script run on to
    // its next pause.
    scriptThread->GetInterpreter().doneProcessing = true;
}

void zkActor::Event_GetState() { zkThread::ReturnString(state != nullptr ? state->name.c_str() : ""); }

void zkActor::Event_FinishAction(const char* actionname) {
    // Only the action being waited for ends the wait. A finish message for some other action, such
    // as one that arrives late, changes nothing.
    if (waitState == actionname) {
        waitState = "";
    }
}

void zkActor::Event_StopSound(int channel, int netSync) {
    zkEntity* headEnt = GetHeadEntity();
    // Voice may be playing on the separate head entity, so it is stopped there as well as on the
    // body; other channels are stopped on the body alone.
    if (channel == SOUND_CHANNEL_VOICE && headEnt != nullptr) {
        headEnt->StopSound(channel, netSync != 0);
    }
    StopSound(channel, netSync != 0);
}

void zkActor::Event_GetHead() { zkThread::ReturnEntity(GetHeadEntity()); }

// ---- pain switches ----

void zkActor::Event_PreventPain(float duration) {
    // Stores the end of the pain-free period as an absolute game time: at time 12000 a duration of
    // 1.5 gives 13500. A later call replaces the end time even if its own comes sooner.
    painTime = gameLocal.time + SecondsToMs(duration);
}

// Falls back to the name "pain" as long as no specific pain animation has been chosen.
void zkActor::Event_GetPainAnim() { zkThread::ReturnString(painAnim.Length() > 0 ? painAnim.c_str() : "pain"); }

// ---- enemies ----

void zkActor::Event_HasEnemies() {
    // Hidden enemies stay in the list but don't count, so a list with nothing but hidden actors
    // returns 0.
    for (zkActor* enemy = enemyList.Next(); enemy != nullptr; enemy = enemy->enemyNode.Next()) {
        if (!enemy->IsHidden()) {
            zkThread::ReturnInt(1);
            return;
        }
    }
    zkThread::ReturnInt(0);
}

void zkActor::Event_NextEnemy(zkEntity* ent) {
    zkActor* start = enemyList.Next();
    // A null argument, or the actor itself, begins the walk at the head of the list.
    if (ent != nullptr && ent != this) {
        if (!ent->IsType(zkActor::Type)) {
            gameLocal.Error("'%s' cannot be an enemy", ent->GetName());
        }
        start = static_cast<zkActor*>(ent);
        // An actor can be linked into one enemy list at a time through its node. Following the
        // links of an actor from another list would return that list's enemies, so this is an
        // error.
        if (start->enemyNode.ListHead() != &enemyList) {
            gameLocal.Error("'%s' is not in '%s' enemy list", ent->GetName(), GetName());
        }
    }
    for (zkActor* enemy = start; enemy != nullptr; enemy = enemy->enemyNode.Next()) {
        if (!enemy->IsHidden()) {
            zkThread::ReturnEntity(enemy);
            return;
        }
    }
    zkThread::ReturnEntity(nullptr);
}

void zkActor::Event_ClosestEnemyToPoint(const zkVec3* pos) { zkThread::ReturnEntity(ClosestEnemyToPoint(*pos)); }

// ---- view, axes and statistics ----

void zkActor::SetEyeHeight(float height) { eyeOffset.z = height; }

float zkActor::GetEyeHeight() const { return eyeOffset.z; }

float zkActor::GetViewHeight() const { return eyeOffset.z; }

zkVec3 zkActor::GetEyeOffset() const {
    const zkPhysics* body = GetPhysics();
    const zkVec3& gravityNormal = body->GetGravityNormal();
    // The gravity normal points down, so a negative factor gives an offset upwards: with normal
    // (0, 0, -1) and a height of 68 the result is (0, 0, 68). Without gravity there is no down,
    // and the body's own up axis is used. Only the z part of eyeOffset counts.
    if (gravityNormal != vec3Zero) {
        return gravityNormal * -eyeOffset.z;
    }
    return body->GetAxis()[2] * eyeOffset.z;
}

zkVec3 zkActor::GetEyePosition() const {
    const zkPhysics* body = GetPhysics();
    return body->GetOrigin() + body->GetGravityNormal() * -eyeOffset.z;
}

void zkActor::GetEyeTransform(zkVec3& origin, zkMat3& axis) const {
    origin = GetEyePosition();
    axis = viewAxis;
}

void zkActor::GetOriginViewAxis(zkVec3& origin, zkMat3& axis) const {
    origin = GetPhysics()->GetOrigin();
    axis = viewAxis;
}

bool zkActor::GiveStat(const char* key, const char* value) {
    // Returns false for any key but "health", compared without regard to case, so the caller can
    // tell that the stat was not handled.
    if (zkStr::CompareNoCase(key, "health") != 0) {
        return false;
    }
    int amount = std::atoi(value);
    // Cuts the gift to what fits: with health 90, a maximum of 100 and a value of 25, the amount
    // becomes 10. At full health nothing is added, yet the result is still true.
    if (health + amount > GetMaxHealth()) {
        amount = GetMaxHealth() - health;
    }
    SetHealth(health + amount);
    return true;
}

// The argument is ignored: whichever part is asked for, the answer is the view axis.
const zkMat3& zkActor::GetAxis(int) const { return viewAxis; }

void zkActor::SetAxis(const zkMat3& axis) {
    viewAxis = axis;
    UpdateVisuals();
}

zkMat3 zkActor::GetLocalAxisInWorld() const { return viewAxis * GetPhysics()->GetAxis(); }

bool zkActor::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    // The figure base has first say; only when it supplies no offset do the model offset and view
    // axis of the actor apply. Either way the result is true.
    if (zkAFEntity_Base::GetVisualOffset(origin, axis)) {
        return true;
    }
    origin = modelOffset;
    axis = viewAxis;
    return true;
}

// The handle comes from spawning or from a save: only an attachment counts as a head.
zkAFAttachment* zkActor::GetHeadEntity() const {
    zkEntity* ent = gameLocal.EntityForHandle(head);
    return ent != nullptr && ent->IsType(zkAFAttachment::Type) ? static_cast<zkAFAttachment*>(ent) : nullptr;
}

void zkActor::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity*) {
    // The actor has to be at its new place before KillBox runs, because that call clears whatever
    // overlaps the actor where it stands now. Dropping the velocity keeps motion from before the
    // teleport from carrying over, and a hidden actor arrives without harming anyone in the spot.
    GetPhysics()->SetOrigin(origin + zkVec3(0.0f, 0.0f, TELEPORT_LIFT));
    GetPhysics()->SetLinearVelocity(vec3Zero);
    viewAxis = angles.ToMat3();
    UpdateVisuals();
    if (!IsHidden()) {
        gameLocal.KillBox(this, false);
    }
}

// Predicts movement only: no script or state change runs here.
void zkActor::ClientPredictionThink() {
    RunPhysics();
    UpdateVisuals();
    PresentRenderEntity();
}

// Bind state first, then physics. ReadFromSnapshot has to read in this same order, since the
// message holds no field names.
void zkActor::WriteToSnapshot(zkBitMsgDelta& msg) const {
    WriteBindToSnapshot(msg);
    GetPhysics()->WriteToSnapshot(msg);
}

void zkActor::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadBindFromSnapshot(msg);
    GetPhysics()->ReadFromSnapshot(msg);
}

// ---- joints: the figure poses a ragdoll, the walk IK plants the feet ----

bool zkActor::UpdateJointControllers() {
    // An active ragdoll owns the whole pose, so the early return skips both the reset of the joint
    // modifications and the walk IK, which would otherwise pull the legs against the figure.
    if (af.IsActive()) {
        return af.UpdateAnimatorPose();
    }
    // Whatever the controllers set last frame comes off, so a switched-off
    // IK or a controller that stopped leaves the animation's own pose.
    animator.ResetJointMods();
    if (walkIK.IsReady()) {
        walkIK.Evaluate();
        return true;
    }
    return false;
}

void zkActor::ReleaseTrackingReferences(zkEntity* portal) {
    walkIK.InvalidateHeights();
    zkAFEntity_Gibbable::ReleaseTrackingReferences(portal);
}

// ---- save record ----

zkStr zkActor::BareStateName(const zkScriptFunction* func) {
    // Script function names can carry their object type: "monster::state_Idle" is saved as
    // "state_Idle", the form that the script object's lookup takes. A null state becomes an empty
    // string, which RestoredState turns back into null.
    if (func == nullptr) {
        return "";
    }
    const char* fullName = func->name.c_str();
    const char* separator = std::strstr(fullName, "::");
    return separator != nullptr ? zkStr(separator + 2) : zkStr(fullName);
}

// The record has no tags, so a field added, removed or moved here needs the same change at the
// same place in Restore or RestoreLists. Each list is preceded by its count. The script variable
// pointers are left out because Restore finds them again.
void zkActor::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(team);
    savefile->WriteInt(rank);
    savefile->WriteMat3(viewAxis);
    savefile->WriteInt(enemyList.Num());
    for (zkActor* enemy = enemyList.Next(); enemy != nullptr; enemy = enemy->enemyNode.Next()) {
        savefile->WriteObject(enemy);
    }
    savefile->WriteFloat(fovDot);
    savefile->WriteVec3(eyeOffset);
    savefile->WriteVec3(modelOffset);
    savefile->WriteAngles(deltaViewAngles);
    savefile->WriteInt(painDebounceTime);
    savefile->WriteInt(painDelay);
    savefile->WriteInt(painThreshold);
    savefile->WriteInt(damageGroups.Num());
    for (int i = 0; i < damageGroups.Num(); i++) {
        savefile->WriteString(damageGroups[i].c_str());
    }
    savefile->WriteInt(damageScale.Num());
    for (int i = 0; i < damageScale.Num(); i++) {
        savefile->WriteFloat(damageScale[i]);
    }
    savefile->WriteBool(useCombatBBox);
    savefile->WriteInt(head);
    savefile->WriteInt(copyJoints.Num());
    for (int i = 0; i < copyJoints.Num(); i++) {
        savefile->WriteInt(copyJoints[i].mod);
        savefile->WriteInt(copyJoints[i].from);
        savefile->WriteInt(copyJoints[i].to);
    }
    savefile->WriteInt(leftEyeJoint);
    savefile->WriteInt(rightEyeJoint);
    savefile->WriteInt(soundJoint);
    walkIK.Save(savefile);
    savefile->WriteString(animPrefix.c_str());
    savefile->WriteString(painAnim.c_str());
    savefile->WriteInt(blinkAnim);
    savefile->WriteInt(blinkTime);
    savefile->WriteInt(blinkMin);
    savefile->WriteInt(blinkMax);
    savefile->WriteObject(scriptThread);
    savefile->WriteString(waitState.c_str());
    headAnim.Save(savefile);
    torsoAnim.Save(savefile);
    legsAnim.Save(savefile);
    savefile->WriteBool(allowPain);
    savefile->WriteBool(allowEyeFocus);
    savefile->WriteInt(painTime);
    savefile->WriteInt(attachments.Num());
    for (int i = 0; i < attachments.Num(); i++) {
        savefile->WriteInt(attachments[i].ent);
        savefile->WriteInt(attachments[i].channel);
    }
    savefile->WriteBool(finalBoss);
    savefile->WriteInt(solidTestCount);
    savefile->WriteInt(pushEndTime);
    savefile->WriteVec3(pushVector);
    savefile->WriteInt(pushLocation);
    // Function pointers mean nothing in another session, so states go out by name. A restart still
    // pending is kept too: it is saved as an empty state with a named ideal state, and the first
    // UpdateScript after the restore carries it out.
    savefile->WriteString(BareStateName(state).c_str());
    savefile->WriteString(BareStateName(idealState).c_str());
}

namespace {

// A list count read from a save: never negative, never more items than bytes are left for.
int ReadCount(zkRestoreGame* savefile, int minItemBytes, const char* what) {
    // minItemBytes is the least one item takes in the record. An attachment is two ints, 8 bytes,
    // so with 80 bytes left a count of 10 can fit and 11 can't. Testing this before the caller's
    // loop keeps a damaged count from growing a list without bound.
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0) {
        savefile->Error("zkActor::Restore: negative %s count", what);
    }
    savefile->CheckCount(count, minItemBytes, what);
    return count;
}

}  // namespace

void zkActor::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(team);
    savefile->ReadInt(rank);
    savefile->ReadMat3(viewAxis);
    const int numEnemies = ReadCount(savefile, static_cast<int>(sizeof(int)), "enemy");
    for (int i = 0; i < numEnemies; i++) {
        zkActor* enemy = nullptr;
        savefile->ReadObject(enemy);
        // Adding at the end keeps the saved order. An enemy that was saved as null is skipped, so
        // the list can be shorter than the count.
        if (enemy != nullptr) {
            enemy->enemyNode.AddToEnd(enemyList);
        }
    }
    savefile->ReadFloat(fovDot);
    savefile->ReadVec3(eyeOffset);
    savefile->ReadVec3(modelOffset);
    savefile->ReadAngles(deltaViewAngles);
    savefile->ReadInt(painDebounceTime);
    savefile->ReadInt(painDelay);
    savefile->ReadInt(painThreshold);
    RestoreLists(savefile);
    walkIK.Restore(savefile);
    savefile->ReadString(animPrefix);
    savefile->ReadString(painAnim);
    savefile->ReadInt(blinkAnim);
    savefile->ReadInt(blinkTime);
    savefile->ReadInt(blinkMin);
    savefile->ReadInt(blinkMax);
    // The thread has to be read before RestoreStates, which needs it to look up the states and
    // report unknown names.
    savefile->ReadObject(scriptThread);
    savefile->ReadString(waitState);
    headAnim.Restore(savefile);
    torsoAnim.Restore(savefile);
    legsAnim.Restore(savefile);
    savefile->ReadBool(allowPain);
    savefile->ReadBool(allowEyeFocus);
    savefile->ReadInt(painTime);
    const int numAttachments = ReadCount(savefile, 2 * static_cast<int>(sizeof(int)), "attachment");
    // The list is emptied only after its count has passed the checks, and entries are appended one
    // by one, so nothing from before the restore is left among them.
    attachments.Clear();
    for (int i = 0; i < numAttachments; i++) {
        attachment_t attachment{};
        savefile->ReadInt(attachment.ent);
        savefile->ReadInt(attachment.channel);
        attachments.Append(attachment);
    }
    savefile->ReadBool(finalBoss);
    savefile->ReadInt(solidTestCount);
    savefile->ReadInt(pushEndTime);
    savefile->ReadVec3(pushVector);
    savefile->ReadInt(pushLocation);
    RestoreStates(savefile);
    FindScriptBooleans();
}

// Reads the stretch of the record from the damage groups to the sound joint. The single values in
// between are read here as well because Save writes them between the lists.
void zkActor::RestoreLists(zkRestoreGame* savefile) {
    const int numGroups = ReadCount(savefile, static_cast<int>(sizeof(int)), "damage group");
    damageGroups.Clear();
    for (int i = 0; i < numGroups; i++) {
        zkStr group;
        savefile->ReadString(group);
        damageGroups.Append(group);
    }
    const int numScales = ReadCount(savefile, static_cast<int>(sizeof(float)), "damage scale");
    damageScale.Clear();
    for (int i = 0; i < numScales; i++) {
        float scale = 0.0f;
        savefile->ReadFloat(scale);
        damageScale.Append(scale);
    }
    savefile->ReadBool(useCombatBBox);
    savefile->ReadInt(head);
    const int numCopies = ReadCount(savefile, 3 * static_cast<int>(sizeof(int)), "copy joint");
    copyJoints.Clear();
    for (int i = 0; i < numCopies; i++) {
        copyJoints_t copy{};
        savefile->ReadInt(copy.mod);
        savefile->ReadInt(copy.from);
        savefile->ReadInt(copy.to);
        copyJoints.Append(copy);
    }
    savefile->ReadInt(leftEyeJoint);
    savefile->ReadInt(rightEyeJoint);
    savefile->ReadInt(soundJoint);
}

const zkScriptFunction* zkActor::RestoredState(const zkStr& name) const {
    // An empty name stands for no state and must not reach GetScriptFunction, which would report
    // it as an unknown function.
    return name.Length() > 0 ? GetScriptFunction(name.c_str()) : nullptr;
}

void zkActor::RestoreStates(zkRestoreGame* savefile) {
    zkStr stateName;
    zkStr idealStateName;
    savefile->ReadString(stateName);
    savefile->ReadString(idealStateName);
    if (scriptThread == nullptr) {
        savefile->Error("zkActor::Restore: '%s' has no script thread", GetName());
    }
    // The pointers are set directly instead of through SetStateFunction, which would call the
    // state's function afresh and lose the place where the restored thread had stopped.
    state = RestoredState(stateName);
    idealState = RestoredState(idealStateName);
}

// Leads from an attached part, such as a head, to the actor it belongs to, so that both are
// treated as one. Other entities come back unchanged, and null stays null.
zkEntity* AttachmentBodyOrSelf(zkEntity* ent) {
    if (ent != nullptr && ent->IsType(zkAFAttachment::Type)) {
        return static_cast<zkAFAttachment*>(ent)->GetBody();
    }
    return ent;
}
