/*
 * Flies a player's bird between its owner's shoulder and the perch points placed in a map. FlyMove
 * runs one handler a frame, picked by hawkState, and a change of state goes through LeaveState,
 * which undoes the old state before the new one is set. FindPerch decides where the bird goes next
 * and fills perchTarget, targetPoint and targetAxis, which flight, landing and vehicle mode then
 * use; a null perchTarget means the owner. Perch points sit in gameLocal.hawkTargets, and a dying
 * one makes the birds forget it. Animation chains and the periodic perch checks are posted events,
 * so code that changes course must also cancel the ones that no longer fit.
 */
#include "game/specific/monsters/Hawk.h"

#include <algorithm>
#include <cmath>

#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(wqMonsterAI, wqHawk)
    ZK_EVENT(EV_Hawk_PerchChatter, wqHawk::Event_PerchChatter)
    ZK_EVENT(EV_Hawk_PerchSquawk, wqHawk::Event_PerchSquawk)
    ZK_EVENT(EV_Hawk_CheckForTarget, wqHawk::Event_CheckForTarget)
    ZK_EVENT(EV_Hawk_CheckForEnemy, wqHawk::Event_CheckForEnemy)
    ZK_EVENT(EV_Hawk_LandAnim, wqHawk::Event_LandAnim)
    ZK_EVENT(EV_Hawk_PrelandAnim, wqHawk::Event_PrelandAnim)
    ZK_EVENT(EV_Hawk_IdleAnim, wqHawk::Event_IdleAnim)
    ZK_EVENT(EV_Hawk_ViderIdleAnim, wqHawk::Event_ViderIdleAnim)
    ZK_EVENT(EV_Hawk_FlyAnim, wqHawk::Event_FlyAnim)
    ZK_EVENT(EV_Hawk_GlideAnim, wqHawk::Event_GlideAnim)
    ZK_EVENT(EV_Hawk_TakeOffAnim, wqHawk::Event_TakeOffAnim)
    ZK_EVENT(EV_Hawk_TakeOffAnimB, wqHawk::Event_TakeOffAnimB)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqHawkTarget)
    ZK_EVENT(EV_HawkTarget_CallHawk, wqHawkTarget::Event_CallHawk)
    ZK_EVENT(EV_HawkTarget_ReleaseHawk, wqHawkTarget::Event_ReleaseHawk)
    ZK_EVENT(EV_HawkTarget_SetPerchState, wqHawkTarget::Event_SetPerchState)
ZK_END_CLASS

namespace {

// Indexed by the ANIM_ slots, so the order here must match the order of those constants.
constexpr const char* ANIM_NAMES[wqHawk::ANIM_COUNT] = {
    "fly", "glide", "preland", "land", "idle", "vider_idle", "squawk", "step", "takeoffA", "takeoffB", "attack1",
    "preattack"};
// Gap left after a one-shot animation before the event that starts the next one.
constexpr int AFTER_ANIM_MS = 100;
constexpr int SHADER_FLASH = 4;
constexpr int SHADER_PERCHED = 5;
constexpr int PERCH_SOLID = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
constexpr float TURN_RATE = 3.5f;
constexpr float APPROACH_TURN_RATE = 5.0f;
// Cosine of the angle to the target: 0.98 is about 11 degrees, inside which the bird counts as
// heading straight at it.
constexpr float AHEAD_DOT = 0.98f;
constexpr float SIDE_DEAD_BAND = 0.1f;
constexpr float FACE_DEAD_BAND = 0.05f;
// Share of the remaining way covered in a frame on final approach.
constexpr float APPROACH_FRACTION = 0.05f;
constexpr float TURBO_FACTOR = 10.0f;
constexpr float VEHICLE_PERCH_FACTOR = 10.0f;
// Compared with velocity, which is in units per frame: cruising at 7 banks, while the last 60
// units of an approach, at 5% a frame, fall below 3 and level out.
constexpr float MIN_BANK_SPEED = 3.0f;
// ROLL_KEEP and ROLL_TAKE add up to 1, so the smoothed roll settles on the wanted roll instead of
// growing past it.
constexpr float ROLL_KEEP = 0.95f;
constexpr float ROLL_TAKE = 0.05f;
const zkVec3 PERCH_TRACE_UP(0.0f, 0.0f, 4.0f);
const zkVec3 PERCH_TRACE_DOWN(0.0f, 0.0f, 16.0f);
const zkVec3 PERCH_LIFT(0.0f, 0.0f, 1.0f);

float NowSeconds() { return static_cast<float>(gameLocal.time) / 1000.0f; }

zkVec3 Horizontal(zkVec3 v) {
    v.z = 0.0f;
    v.Normalize();
    return v;
}

// Gives null when there is no local player, when it is of another class, or when its handle no
// longer leads to a bird; the script events below then do nothing.
wqHawk* LocalHawk() {
    zkPlayer* local = gameLocal.GetLocalPlayer();
    if (local == nullptr || !local->IsType(wqPlayer::Type)) {
        return nullptr;
    }
    zkEntity* bird = gameLocal.EntityForHandle(static_cast<wqPlayer*>(local)->hawk);
    return bird != nullptr && bird->IsType(wqHawk::Type) ? static_cast<wqHawk*>(bird) : nullptr;
}

}  // namespace

// ---- the perch point ----

wqHawkTarget::~wqHawkTarget() {
    // Leaves the list before the birds are told, because ForgetPerch searches that list at once
    // for another perch and must not find this one again.
    if (const int index = gameLocal.hawkTargets.FindIndex(this); index >= 0) {
        gameLocal.hawkTargets.RemoveIndex(index);
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqHawk::Type)) {
            static_cast<wqHawk*>(ent)->ForgetPerch(this);
        }
    }
}

void wqHawkTarget::Spawn() {
    // Turns priority into a distance factor where smaller is better: 0 gives 2, 1 gives 1, and 2
    // or more gives 0. With a factor of 0 the distance no longer counts in FindPerch.
    priorityWeight = std::clamp(2 - spawnArgs.GetInt("priority", "0"), 0, 2);
    notInSpiritWalk = spawnArgs.GetInt("notInSpiritWalk", "0") != 0;
    shouldSquawk = spawnArgs.GetInt("shouldSquawk", "0") != 0;
    valid = spawnArgs.GetInt("valid", "1") != 0;
    gameLocal.RegisterHawkTarget(this);
    GetPhysics()->SetContents(0);
    Hide();
}

void wqHawkTarget::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(priorityWeight);
    savefile->WriteBool(notInSpiritWalk);
    savefile->WriteBool(shouldSquawk);
    savefile->WriteBool(valid);
}

void wqHawkTarget::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(priorityWeight);
    savefile->ReadBool(notInSpiritWalk);
    savefile->ReadBool(shouldSquawk);
    savefile->ReadBool(valid);
}

void wqHawkTarget::TellTargets(wqHawk* hawk, int landed) {
    for (int i = 0; i < targets.Num(); i++) {
        // Targets are held as handles, so one that has been removed is skipped. The event is
        // posted rather than run here, so a target's reaction does not cut into the bird's change
        // of state.
        if (zkEntity* target = gameLocal.EntityForHandle(targets[i]); target != nullptr) {
            target->PostEventMS(&EV_Hawk_Hawkaction, 0, static_cast<zkEntity*>(hawk), landed);
        }
    }
}

void wqHawkTarget::HawkLanded(wqHawk* hawk) { TellTargets(hawk, 1); }

void wqHawkTarget::HawkLeft(wqHawk* hawk) { TellTargets(hawk, 0); }

void wqHawkTarget::ShowAll() {
    for (int i = 0; i < gameLocal.hawkTargets.Num(); i++) {
        if (gameLocal.hawkTargets[i] != nullptr) {
            gameLocal.hawkTargets[i]->Show();
        }
    }
}

void wqHawkTarget::HideAll() {
    for (int i = 0; i < gameLocal.hawkTargets.Num(); i++) {
        if (gameLocal.hawkTargets[i] != nullptr) {
            gameLocal.hawkTargets[i]->Hide();
        }
    }
}

void wqHawkTarget::Event_CallHawk(float velocityScale, float turnScale, float perchTurnScale) {
    if (wqHawk* hawk = LocalHawk(); hawk != nullptr) {
        hawk->Call(this, velocityScale, turnScale, perchTurnScale);
    }
}

void wqHawkTarget::Event_ReleaseHawk() {
    if (wqHawk* hawk = LocalHawk(); hawk != nullptr) {
        hawk->Release();
    }
}

// Changes only later searches. A bird already sitting here leaves when its next
// Event_CheckForTarget search passes this perch over, and one that was called here stays until
// released.
void wqHawkTarget::Event_SetPerchState(float state) { valid = state > 0.0f; }

// ---- spawn, save and restore ----

wqHawk::~wqHawk() {
    // The owner's handle is cleared only if it still points at this bird, so a bird that has since
    // taken its place is kept.
    if (wqPlayer* bearer = Owner(); bearer != nullptr && bearer->hawk == gameLocal.HandleOf(this)) {
        bearer->hawk = 0;
    }
    if (zkEntity* trail = AttackTrail(); trail != nullptr) {
        AttackTrailOff();
        trail->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqHawk::Spawn() {
    if (GetPhysics() != &physicsObj) {
        // A body whose spawn stopped before its physics was set up has nothing to fly with.
        return;
    }
    // Slots are looked up once. Playing treats a slot of 0 as an animation the model lacks.
    for (int i = 0; i < ANIM_COUNT; i++) {
        anims[i] = animator.GetAnim(ANIM_NAMES[i]);
    }
    entityFlags.takedamage = false;
    entityFlags.notarget = true;
    SetNeverDormant(true);
    // On its owner the bird is hidden but must still move and turn.
    allowHiddenMovement = true;
    health = 1;
    animator.SetOptionFlag(true);
    openWingsSkin = declManager->FindSkin(spawnArgs.GetString("skin_openWings", ""), false);
    closedWingsSkin = declManager->FindSkin(spawnArgs.GetString("skin_closeWings", ""), false);
    SetMoveType(MOVEMODE_FLY);
    physicsObj.SetContents(0);
    physicsObj.SetClipMask(0);
    // Nothing stops a bird that touches nothing: until an owner sends it flying, it stays in the air where it is
    // rather than falling out of the world (a map may place one with no owner).
    physicsObj.SetFly(true);
    Hide();
    // The bird sleeps from here until ResetToOwner wakes it with BecomeActive.
    BecomeInactive(THINK_GENERAL);
}

void wqHawk::Save(zkSaveGame* savefile) const {
    // Restore reads these fields back in exactly this order, so a field added to one must go at
    // the same place in the other.
    savefile->WriteInt(owner);
    savefile->WriteVec3(velocity);
    savefile->WriteVec3(direction);
    savefile->WriteObject(perchTarget);
    savefile->WriteVec3(targetPoint);
    savefile->WriteMat3(targetAxis);
    savefile->WriteVec3(lastTraceOrigin);
    savefile->WriteFloat(traceCheckTimer);
    savefile->WriteFloat(flyTimer);
    savefile->WriteFloat(straightTimer);
    savefile->WriteBool(approaching);
    savefile->WriteBool(returningToOwner);
    savefile->WriteBool(called);
    savefile->WriteBool(lunging);
    savefile->WriteFloat(velocityScale);
    savefile->WriteFloat(turnScale);
    savefile->WriteFloat(perchTurnScale);
    for (int anim : anims) {
        savefile->WriteInt(anim);
    }
    savefile->WriteDecl(openWingsSkin);
    savefile->WriteDecl(closedWingsSkin);
    savefile->WriteInt(attackTarget);
    savefile->WriteInt(attackTrail);
    savefile->WriteInt(hawkState);
}

void wqHawk::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadVec3(velocity);
    savefile->ReadVec3(direction);
    savefile->ReadObject(perchTarget);
    savefile->ReadVec3(targetPoint);
    savefile->ReadMat3(targetAxis);
    savefile->ReadVec3(lastTraceOrigin);
    savefile->ReadFloat(traceCheckTimer);
    savefile->ReadFloat(flyTimer);
    savefile->ReadFloat(straightTimer);
    savefile->ReadBool(approaching);
    savefile->ReadBool(returningToOwner);
    savefile->ReadBool(called);
    savefile->ReadBool(lunging);
    savefile->ReadFloat(velocityScale);
    savefile->ReadFloat(turnScale);
    savefile->ReadFloat(perchTurnScale);
    for (int& anim : anims) {
        savefile->ReadInt(anim);
    }
    savefile->ReadSkin(openWingsSkin);
    savefile->ReadSkin(closedWingsSkin);
    savefile->ReadInt(attackTarget);
    savefile->ReadInt(attackTrail);
    savefile->ReadInt(hawkState);
}

wqPlayer* wqHawk::Owner() const {
    // The owner is kept as a handle and looked up at each use, so callers must be ready for null
    // once the player is gone.
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

void wqHawk::SetOwner(wqPlayer* newOwner) {
    owner = gameLocal.HandleOf(newOwner);
    ProcessEvent(&EV_SetOwner, static_cast<zkEntity*>(newOwner));
}

// ---- animation ----

bool wqHawk::Playing(int slot) {
    // True only while the slot's animation is the current one on channel 0 and has not finished; a
    // finished one counts as not playing even if nothing has replaced it.
    const zkAnimBlend* blend = animator.CurrentAnim(0);
    return anims[slot] != 0 && blend != nullptr && blend->AnimNum() == anims[slot] && !blend->IsDone(gameLocal.time);
}

void wqHawk::LoopAnim(int slot, int blend) { animator.CycleAnim(0, anims[slot], gameLocal.time, blend); }

int wqHawk::PlayOnce(int slot, int blend) {
    animator.PlayAnim(0, anims[slot], gameLocal.time, blend);
    return animator.AnimLength(anims[slot]);
}

void wqHawk::CancelGlideAndTakeOff() {
    CancelEvents(&EV_Hawk_GlideAnim);
    CancelEvents(&EV_Hawk_TakeOffAnimB);
}

void wqHawk::Event_LandAnim() {
    // Which idle follows depends on perchTarget at this moment: a perch leads to the perch idle,
    // null to the vider idle. Callers must therefore settle perchTarget first. The pending glide
    // and take-off events are dropped, or they would replace the landing when they came due.
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    const int length = PlayOnce(ANIM_LAND, ANIM_BLEND_MS);
    PostEventMS(perchTarget != nullptr ? &EV_Hawk_IdleAnim : &EV_Hawk_ViderIdleAnim, length + AFTER_ANIM_MS);
    CancelGlideAndTakeOff();
}

void wqHawk::Event_PrelandAnim() {
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    LoopAnim(ANIM_PRELAND, 0);
    CancelGlideAndTakeOff();
}

void wqHawk::Event_IdleAnim() {
    LoopAnim(ANIM_IDLE, ANIM_BLEND_MS);
    StartSound("snd_idle", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

void wqHawk::Event_ViderIdleAnim() { LoopAnim(ANIM_VIDER_IDLE, ANIM_BLEND_MS); }

void wqHawk::Event_FlyAnim() {
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    LoopAnim(ANIM_FLY, 0);
    StartSound("snd_fly", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

void wqHawk::Event_GlideAnim() {
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    LoopAnim(ANIM_GLIDE, 0);
    StartSound("snd_glide", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

// First link of a chain: take-off A posts take-off B for when it ends, and B posts the glide.
// FlyToTarget holds the bird in place while A plays.
void wqHawk::Event_TakeOffAnim() {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int length = PlayOnce(ANIM_TAKEOFF_A, ANIM_BLEND_MS);
    PostEventMS(&EV_Hawk_TakeOffAnimB, length + AFTER_ANIM_MS);
    StartSound("snd_takeoff", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

void wqHawk::Event_TakeOffAnimB() {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int length = PlayOnce(ANIM_TAKEOFF_B, 0);
    PostEventMS(&EV_Hawk_GlideAnim, length + AFTER_ANIM_MS);
}

void wqHawk::Event_PerchChatter() {
    if (hawkState != HAWK_ON_OWNER) {
        StartSound("snd_chatter", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    }
}

void wqHawk::LoopPreland() {
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    LoopAnim(ANIM_PRELAND, 0);
    CancelGlideAndTakeOff();
}

void wqHawk::SetWingSkin(bool open) { SetSkin(open ? openWingsSkin : closedWingsSkin); }

// ---- states ----

void wqHawk::LeaveState() {
    // Must run before the new state is set, since it ends with hawkState at HAWK_NONE or whatever
    // the old state's clean-up leaves. The old state is kept in a local because Show does nothing
    // while hawkState is HAWK_ON_OWNER, so the state has to be cleared before the bird can be made
    // visible.
    Unbind();
    const int oldState = hawkState;
    hawkState = HAWK_NONE;
    if (IsHidden()) {
        Show();
    }
    velocity = vec3Zero;
    physicsObj.SetLinearVelocity(vec3Zero);
    // Only the perch checks are cancelled here, with the squawk further down. Animation events
    // survive, which is why callers can start a take-off chain before StartFlying.
    CancelEvents(&EV_Hawk_CheckForEnemy);
    CancelEvents(&EV_Hawk_CheckForTarget);
    AttackTrailOff();
    if (oldState == HAWK_ON_OWNER) {
        // Drops the axis the body had while bound to the owner's joint; the heading is kept in
        // viewAxis.
        physicsObj.SetAxis(mat3Identity);
        Show();
    } else if (oldState == HAWK_PERCHED) {
        CancelEvents(&EV_Hawk_PerchSquawk);
    } else if (oldState == HAWK_ATTACKING) {
        EndAttack();
    }
}

void wqHawk::PostPerchChecks() {
    // Each is a single shot. Event_CheckForTarget posts itself again while the bird stays put, and
    // LeaveState cancels both, so this has to come after it.
    PostEventSec(&EV_Hawk_CheckForEnemy, CheckEnemyTime());
    PostEventSec(&EV_Hawk_CheckForTarget, CheckTargetTime());
}

void wqHawk::PerchOnOwner() {
    // The return is over, so FindPerch may search for perches again and ReturnToOwner may start
    // anew.
    returningToOwner = false;
    LeaveState();
    hawkState = HAWK_ON_OWNER;
    // Has to follow LeaveState, which shows a hidden bird and would undo this.
    Hide();
    if (wqPlayer* bearer = Owner(); bearer != nullptr) {
        zkVec3 joint = bearer->GetPhysics()->GetOrigin();
        zkMat3 jointAxis;
        bearer->GetJointWorldTransformByName("fx_bird", joint, jointAxis);
        zkVec3 eye;
        bearer->GetOriginViewAxis(eye, viewAxis);
        SetOrigin(joint);
        BindToJoint(bearer, "fx_bird", true);
    }
    PostPerchChecks();
}

void wqHawk::ResetToOwner() {
    // Clears the state by hand first, as Show below would do nothing for a bird still marked as on
    // its owner.
    hawkState = HAWK_NONE;
    BecomeActive(THINK_GENERAL);
    Show();
    traceCheckTimer = spawnArgs.GetFloat("traceCheckPulse", "0.1");
    lastTraceOrigin = physicsObj.GetOrigin();
    // Skipping the search leaves perchTarget null, so targetPoint and targetAxis become the
    // owner's joint and view.
    FindPerch(nullptr, nullptr, true);
    SetOrigin(targetPoint);
    viewAxis = targetAxis;
    approaching = false;
    SetWingSkin(false);
    SetNeverDormant(true);
    called = false;
    // The scales must be back at 1 before UpdateShoulderTurn at the end, which multiplies by
    // perchTurnScale.
    velocityScale = turnScale = perchTurnScale = 1.0f;
    SetShaderParm(SHADER_PERCHED, 0.0f);
    PerchOnOwner();
    UpdateShoulderTurn();
}

void wqHawk::StartFlying() {
    // LeaveState wipes hawkState and velocity, so it comes first. With the default timers the bird
    // then flies straight for 0.5 seconds before it may steer, and glides after 4 seconds.
    LeaveState();
    hawkState = HAWK_FLYING;
    flyTimer = spawnArgs.GetFloat("checkFlyTime", "4.0");
    approaching = false;
    straightTimer = spawnArgs.GetFloat("flyStraightTime", "0.5");
    SetShaderParm(SHADER_PERCHED, 0.0f);
}

void wqHawk::ReturnToOwner() {
    // Think can ask for this every frame; without the guard each request would restart the flight,
    // its timers and its animation. PerchOnOwner lifts the flag.
    if (returningToOwner) {
        return;
    }
    approaching = false;
    returningToOwner = true;
    FindPerch(nullptr, nullptr, true);
    SetWingSkin(true);
    animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
    LoopAnim(ANIM_FLY, 0);
    StartFlying();
}

void wqHawk::Call(wqHawkTarget* target, float newVelocityScale, float newTurnScale, float newPerchTurnScale) {
    velocityScale = newVelocityScale;
    turnScale = newTurnScale;
    perchTurnScale = newPerchTurnScale;
    // While this is set, FlyToTarget and Event_CheckForTarget do not search, so the forced perch
    // is not swapped for a nearer one.
    called = true;
    FindPerch(nullptr, target, false);
    Event_TakeOffAnim();
    StartFlying();
}

void wqHawk::Release() {
    // Does not move the bird by itself: the next search, each frame in flight or at the next
    // target check when perched, is free to choose again.
    called = false;
    velocityScale = turnScale = perchTurnScale = 1.0f;
}

void wqHawk::OwnerEnteredVehicle() {
    // Told before ResetToOwner, whose FindPerch call clears perchTarget.
    if (perchTarget != nullptr) {
        perchTarget->HawkLeft(this);
    }
    ResetToOwner();
    // Undoes the shoulder perch that ResetToOwner has just made: the binding and both posted
    // checks go, as vehicle mode does its own search every frame.
    LeaveState();
    hawkState = HAWK_VEHICLE;
    Hide();
    CancelGlideAndTakeOff();
}

void wqHawk::OwnerLeftVehicle() {
    if (perchTarget != nullptr) {
        perchTarget->HawkLeft(this);
    }
    ResetToOwner();
}

void wqHawk::ReleaseTrackingReferences(zkEntity* portal) {
    (void)portal;
    if (hawkState == HAWK_ON_OWNER) {
        return;
    }
    CancelGlideAndTakeOff();
    // These are the states in which the perch has been told of a landing, through LandOnPerch or
    // UpdateVehicleMode, so it is owed the matching leave.
    if (perchTarget != nullptr && (hawkState == HAWK_PERCHED || hawkState == HAWK_VEHICLE)) {
        perchTarget->HawkLeft(this);
    }
    AttackTrailOff();
    // Cleared before Event_LandAnim, so that the landing leads to the vider idle and not the perch
    // idle.
    perchTarget = nullptr;
    approaching = false;
    SetWingSkin(true);
    Event_LandAnim();
    called = false;
    PerchOnOwner();
}

// ---- choosing a perch ----

void wqHawk::FindPerch(const wqHawkTarget* excluded, wqHawkTarget* forced, bool skipSearch) {
    // A forced perch is taken without any test. Otherwise the list is searched, unless the bird is
    // returning, the caller skips it or there is no owner, and the result may be null. Old and new
    // perch are not told here; callers compare perchTarget before and after and do that
    // themselves.
    perchTarget = forced;
    wqPlayer* bearer = Owner();
    if (!returningToOwner && !skipSearch && forced == nullptr && bearer != nullptr) {
        // The limit applies to distance times weight, not plain distance. With the default of 250,
        // a perch of weight 2 is taken up to 125 units from the owner's eye, one of weight 1 up to
        // 250, and one of weight 0 at any distance. In a vehicle the limit is 2500.
        float best = spawnArgs.GetFloat("perchDistance", "250") * (bearer->InVehicle() ? VEHICLE_PERCH_FACTOR : 1.0f);
        const bool spirit = bearer->IsSpiritWalking() || bearer->IsPossessed();
        const zkVec3 eye = bearer->GetEyePosition();
        for (int i = 0; i < gameLocal.hawkTargets.Num(); i++) {
            zkEntity* ent = gameLocal.hawkTargets[i];
            if (ent == nullptr || !ent->IsType(wqHawkTarget::Type)) {
                continue;
            }
            auto* candidate = static_cast<wqHawkTarget*>(ent);
            // Usable perches only: switched on, not the excluded one, within the player's
            // potentially visible set, and not barred while the owner is spirit walking or
            // possessed.
            if (!candidate->IsValidPerch() || candidate == excluded || !gameLocal.InPlayerPVS(candidate) ||
                (candidate->NotInSpiritWalk() && spirit)) {
                continue;
            }
            const float score = (candidate->GetPhysics()->GetOrigin() - eye).Length() *
                                static_cast<float>(candidate->PriorityWeight());
            // On equal scores the later perch in the list wins, so the choice among several weight
            // 0 perches depends on list order.
            if (score <= best) {
                best = score;
                perchTarget = candidate;
            }
        }
    }
    if (perchTarget != nullptr) {
        // With neither a perch nor an owner, targetPoint and targetAxis keep their old values.
        ComputePerchPoint();
    } else if (bearer != nullptr) {
        zkMat3 jointAxis;
        targetPoint = bearer->GetPhysics()->GetOrigin();
        bearer->GetJointWorldTransformByName("FX_bird", targetPoint, jointAxis);
        zkVec3 eye;
        bearer->GetOriginViewAxis(eye, targetAxis);
    }
}

void wqHawk::ForgetPerch(const wqHawkTarget* perch) {
    // Only the bird that was using this perch reacts. One in flight just gets a new course, while
    // a perched one must also take off.
    if (perchTarget != perch) {
        return;
    }
    perchTarget = nullptr;
    // At a map's end everything goes; only a running game sends the bird elsewhere.
    if (gameLocal.GetGameState() != GS_RUNNING || (hawkState != HAWK_PERCHED && hawkState != HAWK_FLYING)) {
        return;
    }
    // The call was for the perch that is going, and left set it would block later searches.
    called = false;
    const bool perched = hawkState == HAWK_PERCHED;
    FindPerch(perch, nullptr, false);
    if (perched) {
        Event_TakeOffAnim();
        StartFlying();
    }
}

void wqHawk::ComputePerchPoint() {
    const zkVec3 origin = perchTarget->GetPhysics()->GetOrigin();
    traceResult_t trace{};
    // A trace from 4 units above the perch to 16 below finds the surface under it, ignoring the
    // bird itself. If nothing is hit, the perch's own origin serves.
    gameLocal.clip.Translation(trace, origin + PERCH_TRACE_UP, origin - PERCH_TRACE_DOWN, nullptr, mat3Identity,
                               PERCH_SOLID, this);
    targetPoint = trace.fraction < 1.0f ? trace.endpos - PERCH_LIFT : origin;
    targetAxis = perchTarget->GetPhysics()->GetAxis();
}

void wqHawk::MoveToPerchPoint() {
    ComputePerchPoint();
    SetOrigin(targetPoint);
    viewAxis = targetAxis;
}

// ---- turning ----

float wqHawk::FlightTurn(const zkVec3& dir, float rate) const {
    // f is how far the target lies ahead and s how far to the left, both as cosines since dir has
    // unit length. Small errors give 0 so the bird does not weave: with f at 0.7 and s at 0.05 it
    // holds its yaw, with s at 0.3 it turns left. A target behind always gets a turn, even
    // straight behind, where s is 0.
    const float f = viewAxis[0] * dir;
    const float s = viewAxis[1] * dir;
    if (f > 0.0f) {
        if (f >= AHEAD_DOT || (s >= -SIDE_DEAD_BAND && s <= SIDE_DEAD_BAND)) {
            return 0.0f;
        }
        return s > SIDE_DEAD_BAND ? rate : -rate;
    }
    return s >= 0.0f ? rate : -rate;
}

float wqHawk::FaceTurn(const zkVec3& forward, float rate, bool leftWhenBehind) const {
    // Like FlightTurn but for a bird that sits, with a narrower dead band of about 3 degrees. With
    // leftWhenBehind the bird turns left whenever it faces away, so it cannot swing to and fro as
    // the owner's view crosses straight behind it.
    const float f = viewAxis[0] * forward;
    const float s = viewAxis[1] * forward;
    if (f < 0.0f && leftWhenBehind) {
        return rate;
    }
    if (f < 0.0f) {
        return s >= 0.0f ? rate : -rate;
    }
    if (s > FACE_DEAD_BAND) {
        return rate;
    }
    return s < -FACE_DEAD_BAND ? -rate : 0.0f;
}

void wqHawk::UpdateShoulderTurn() {
    approaching = false;
    wqPlayer* bearer = Owner();
    if (bearer == nullptr) {
        return;
    }
    zkVec3 eye;
    zkMat3 ownerAxis;
    bearer->GetOriginViewAxis(eye, ownerAxis);
    deltaViewAngles.yaw = FaceTurn(Horizontal(ownerAxis[0]), perchTurnScale * TURN_RATE, true);
}

void wqHawk::UpdatePerchedTurn() {
    approaching = false;
    if (perchTarget == nullptr) {
        return;
    }
    const zkVec3 forward = Horizontal(perchTarget->GetPhysics()->GetAxis()[0]);
    deltaViewAngles.yaw = FaceTurn(forward, perchTurnScale * TURN_RATE, false);
}

// ---- flying ----

void wqHawk::Climb(float speed, float dz, float horizontal) {
    // Matches the climb to the slope, so height and ground distance run out together: at speed 7,
    // 100 up over 350 across gives 2 a frame. 400 up would give 8 and is cut to the default 4. The
    // cap is an upper one, so descent is not limited by it. Without horizontal distance there is
    // no slope to divide by.
    if (dz != 0.0f && horizontal > 0.0f) {
        velocity.z = std::min(speed * dz / horizontal, spawnArgs.GetFloat("velocityZ", "4"));
    }
}

wqHawk::course_t wqHawk::HeadForTarget() {
    course_t course;
    course.toTarget = targetPoint - physicsObj.GetOrigin();
    // Kept in a member as well, since UpdateJointControllers banks by it later.
    direction = course.toTarget;
    course.distance = direction.Normalize();
    course.horizontal = zkVec3(course.toTarget.x, course.toTarget.y, 0.0f).Length();
    return course;
}

// One frame of flight: steer, set velocity from the new course, let CheckArrival change it or
// land, then step. Nothing moves and no timer runs while the first take-off animation plays.
void wqHawk::FlyToTarget() {
    if (Playing(ANIM_TAKEOFF_A)) {
        return;
    }
    const auto [toTarget, distance, horizontal] = HeadForTarget();
    // No steering while this runs. When it ends the glide gives way to the fly animation, unless
    // the bird is already on approach.
    if (straightTimer > 0.0f) {
        straightTimer -= GAME_FRAME_SECONDS;
        if (straightTimer <= 0.0f && !approaching) {
            Event_FlyAnim();
        }
    } else {
        deltaViewAngles.yaw = FlightTurn(direction, turnScale * (approaching ? APPROACH_TURN_RATE : TURN_RATE));
    }
    const float speed = spawnArgs.GetFloat("velocityXY", "7.0");
    velocity = viewAxis[0] * speed * velocityScale;
    Climb(speed, toTarget.z, horizontal);
    // On arrival the bird has been placed and its state changed, so adding velocity now would push
    // it off its spot.
    if (CheckArrival(distance)) {
        return;
    }
    // Velocity is a step per frame and is added without a time factor.
    SetOrigin(physicsObj.GetOrigin() + velocity);
    if (!approaching) {
        TraceCheck(GAME_FRAME_SECONDS);
    }
    flyTimer -= GAME_FRAME_SECONDS;
    if (flyTimer <= 0.0f && !approaching) {
        straightTimer = spawnArgs.GetFloat("flyStraightTime", "0.5");
        flyTimer = spawnArgs.GetFloat("checkFlyTime", "4.0");
        PostEventMS(&EV_Hawk_GlideAnim, 0);
    }
    // The better perch may change during flight, so it is searched anew each frame; the result
    // steers the next frame. Once the preland loop plays, the choice stands.
    if (!called && !Playing(ANIM_PRELAND)) {
        FindPerch(nullptr, nullptr, false);
    }
}

bool wqHawk::CheckArrival(float distance) {
    // Three ranges, by default: from 2500 units the step is ten times as long, down to 80 it is
    // the normal one, and below 80 the bird comes in.
    if (distance >= spawnArgs.GetFloat("distanceSlow", "80")) {
        if (distance >= spawnArgs.GetFloat("distanceTurbo", "2500")) {
            velocity *= TURBO_FACTOR;
        }
        return false;
    }
    // The owner is approached at full speed and reached within 15 units; there is no slow approach
    // to a shoulder.
    if (perchTarget == nullptr) {
        if (distance < spawnArgs.GetFloat("distanceViderEpsilon", "15.0")) {
            Event_LandAnim();
            PerchOnOwner();
            return true;
        }
        return false;
    }
    // Replaces the cruising velocity with 5% of what is left, so the bird slows as it nears: 3
    // units at 60, then 2.85 at 57. It aims straight at the point, whatever way the bird faces.
    velocity = (targetPoint - physicsObj.GetOrigin()) * APPROACH_FRACTION;
    if (!Playing(ANIM_PRELAND)) {
        LoopPreland();
        StartSound("snd_preland", SOUND_CHANNEL_BODY, 0, false, nullptr);
    }
    approaching = true;
    if (distance >= spawnArgs.GetFloat("distancePerchEpsilon", "3")) {
        return false;
    }
    LandOnPerch();
    return true;
}

void wqHawk::LandOnPerch() {
    // Needs a perchTarget. The animation is chosen from it, and the perch is told before the state
    // changes.
    Event_LandAnim();
    StartSound("snd_land", SOUND_CHANNEL_BODY, 0, false, nullptr);
    perchTarget->HawkLanded(this);
    LeaveState();
    hawkState = HAWK_PERCHED;
    velocity = vec3Zero;
    // Worked out again, then taken exactly, as the bird may still be up to 3 units off.
    ComputePerchPoint();
    SetOrigin(targetPoint);
    // A perch bound to something may move, so the bird is bound to it and rides along. This has to
    // come after LeaveState, which unbinds.
    if (perchTarget->IsBound()) {
        Bind(perchTarget, true);
    }
    physicsObj.SetLinearVelocity(vec3Zero);
    if (perchTarget->ShouldSquawk()) {
        PostEventSec(&EV_Hawk_PerchSquawk, perchTarget->SpawnPeriod("squawkFrequency", "5.0"));
    }
    SetShaderParm(SHADER_PERCHED, 1.0f);
    PostPerchChecks();
}

void wqHawk::TraceCheck(float elapsed) {
    // Looks for surfaces the bird passes through, at most once per pulse: half a step ahead first,
    // then back to where the last check was made. A hit does not stop the bird; it only stamps the
    // time into a shader parameter. The owner is ignored.
    traceCheckTimer -= elapsed;
    if (traceCheckTimer > 0.0f) {
        return;
    }
    traceCheckTimer = spawnArgs.GetFloat("traceCheckPulse", "0.1");
    const zkVec3& origin = physicsObj.GetOrigin();
    zkEntity* bearer = Owner();
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, origin, origin + velocity * 0.5f, nullptr, mat3Identity, PERCH_SOLID, bearer);
    if (trace.fraction >= 1.0f) {
        gameLocal.clip.Translation(trace, origin, lastTraceOrigin, nullptr, mat3Identity, PERCH_SOLID, bearer);
    }
    if (trace.fraction < 1.0f) {
        SetShaderParm(SHADER_FLASH, NowSeconds());
    }
    lastTraceOrigin = origin;
}

void wqHawk::UpdateVehicleMode() {
    if (Playing(ANIM_PRELAND)) {
        return;
    }
    // The bird does not fly in this mode; it jumps to the new perch, or hides at the owner's joint
    // when there is none. Work is done only when the choice changes, or the landing would restart
    // every frame.
    wqHawkTarget* old = perchTarget;
    FindPerch(nullptr, nullptr, returningToOwner);
    if (perchTarget == old) {
        return;
    }
    if (perchTarget != nullptr) {
        Show();
        MoveToPerchPoint();
    } else {
        Hide();
        SetOrigin(targetPoint);
        viewAxis = targetAxis;
    }
    SetWingSkin(true);
    Event_LandAnim();
    if (perchTarget != nullptr) {
        perchTarget->HawkLanded(this);
    }
    if (old != nullptr) {
        old->HawkLeft(this);
    }
}

void wqHawk::FlyMove() {
    switch (hawkState) {
        case HAWK_ON_OWNER:
            UpdateShoulderTurn();
            break;
        case HAWK_FLYING:
            FlyToTarget();
            break;
        case HAWK_VEHICLE:
            UpdateVehicleMode();
            break;
        case HAWK_PERCHED:
            UpdatePerchedTurn();
            break;
        case HAWK_ATTACKING:
            UpdateAttack();
            break;
        default:
            break;
    }
    // The handlers have already moved the bird with SetOrigin, so physics runs with a zero delta
    // and without velocity movement, which would otherwise move it a second time.
    physicsObj.SetFly(true);
    physicsObj.SetUseVelocityMove(false);
    physicsObj.SetDelta(vec3Zero);
    physicsObj.SetForceDeltaMove(animate_z);
    RunPhysics();
}

// ---- perched ----

void wqHawk::Event_CheckForTarget() {
    // Also runs on the owner, where perchTarget is null, so finding a perch sends the bird off its
    // shoulder; losing one sends it back. On take-off the check is not posted again, because
    // landing posts new ones.
    if (!called) {
        wqHawkTarget* old = perchTarget;
        FindPerch(nullptr, nullptr, false);
        if (perchTarget != old) {
            Event_TakeOffAnim();
            if (old != nullptr) {
                old->HawkLeft(this);
            }
            StartFlying();
            return;
        }
    }
    PostEventSec(&EV_Hawk_CheckForTarget, CheckTargetTime());
}

void wqHawk::Event_PerchSquawk() {
    // Returning without a new post ends the squawking until the bird next lands on a perch that
    // asks for it.
    if (perchTarget == nullptr || !perchTarget->ShouldSquawk()) {
        return;
    }
    wqPlayer* bearer = Owner();
    // Without an owner the distance is 0, so the test below fails for a squawkDistance of 0 or
    // more and the bird stays quiet.
    const float away = bearer != nullptr ? (bearer->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length() : 0.0f;
    if (away > perchTarget->spawnArgs.GetFloat("squawkDistance", "0")) {
        animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
        const int length = PlayOnce(ANIM_SQUAWK, 0);
        PostEventMS(&EV_Hawk_IdleAnim, length + AFTER_ANIM_MS);
        StartSound("snd_squawk", SOUND_CHANNEL_VOICE, 0, false, nullptr);
        SetShaderParm(SHADER_FLASH, NowSeconds());
    }
    const float frequency = perchTarget->SpawnPeriod("squawkFrequency", "5.0");
    // The random part spreads the calls: a period of 5 seconds gives waits from 5 up to about 10.
    PostEventSec(&EV_Hawk_PerchSquawk, frequency * (1.0f + gameLocal.RandomFraction()));
}

// ---- the frame ----

void wqHawk::Think() {
    wqPlayer* bearer = Owner();
    if (bearer != nullptr) {
        const zkVec3 down = bearer->GetPhysics()->GetGravityNormal();
        // The owner stands in a zone that pulls elsewhere: perches mean nothing there. A bird already on its
        // owner stays there rather than take off for the owner again every frame; an owner walking a wall
        // outside any zone keeps its bird's perch.
        if (hawkState != HAWK_ON_OWNER && down != zkVec3(0.0f, 0.0f, -1.0f) && bearer->TestBodyBounds()) {
            // ReturnToOwner clears perchTarget, so the perch is not told again on the following
            // frames.
            if (perchTarget != nullptr) {
                perchTarget->HawkLeft(this);
            }
            ReturnToOwner();
        }
        renderEntity.shadowHiddenInViewID = g_showPlayerShadow.GetBool() ? 0 : bearer->entityNumber + 1;
    }
    wqMonsterAI::Think();
}

bool wqHawk::UpdateJointControllers() {
    float roll = 0.0f;
    // Banks only while moving fast enough and steering; the test on fly_speed guards the division.
    // In other cases the wanted roll is 0 and the bird levels out.
    if (velocity.Length() >= MIN_BANK_SPEED && straightTimer <= 0.0f && fly_speed != 0.0f) {
        roll = std::clamp(-(viewAxis[1] * direction) * fly_roll_scale / fly_speed, -fly_roll_max, fly_roll_max);
    }
    // Moves 5% of the way to the wanted roll each frame: from 0 towards 20 it goes to 1, then
    // 1.95.
    flyRoll = roll * ROLL_TAKE + flyRoll * ROLL_KEEP;
    viewAxis = zkAngles(0.0f, currentYaw, flyRoll).ToMat3();
    return false;
}

bool wqHawk::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    origin = modelOffset;
    axis = viewAxis;
    // On the owner the bird is bound to a joint and its model takes the owner's physics axis. A
    // bird bound to a moving perch has no bind joint and keeps viewAxis.
    if (zkEntity* master = GetBindMaster(); master != nullptr && GetBindJoint() != -1) {
        axis = master->GetPhysics()->GetAxis();
    }
    return true;
}

void wqHawk::Show() {
    // Keeps the bird hidden on its owner whoever asks for it to be shown; LeaveState and
    // ResetToOwner clear the state first for this reason.
    if (hawkState == HAWK_ON_OWNER) {
        return;
    }
    wqMonsterAI::Show();
    // Set again after the base class has run, so that a bird made visible still touches nothing.
    physicsObj.SetContents(0);
    physicsObj.SetClipMask(0);
}
