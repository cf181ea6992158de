// Script events of the AI's body and legs: solidity, ragdoll and health,
// turning, the move commands and their waits, the movement predictions
// scripts test before they commit, and clip, gravity and flying switches.

#include <cmath>

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/ai/Ballistics.h"
#include "game/anim/AnimBlend.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// PredictOwnMove passes a displacement where PredictPath takes a velocity, and the two agree only
// because this span is one second: a movement of 120 units becomes 120 units per second for 1000
// ms and ends 120 units away. With 500 here each test would cover only half the way.
constexpr int PREDICT_MS = 1000;
// A flyer has no floor to lose, so ledges do not end its prediction; only being blocked does.
constexpr int FLYER_STOP_EVENTS = SE_BLOCKED;
constexpr int WALKER_STOP_EVENTS = SE_BLOCKED | SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE;
// Used for predicting the enemy's path rather than the AI's own: entering an obstacle does not end
// it, while a ledge still does.
constexpr int WALKER_ENEMY_STOP_EVENTS = SE_BLOCKED | SE_ENTER_LEDGE_AREA;
constexpr float JUMP_PULL_BACK = 16.0f;
constexpr int JUMP_DEBUG_MS = 4000;
// Large enough that a script test such as "range below 500" fails by itself when there is no
// enemy.
constexpr float NO_ENEMY_RANGE = 1e30f;
constexpr int NUM_TALK_STATES = 4;
constexpr int NUM_MOVE_TYPES = 5;

// The lookup by name runs on the first call, not during static initialisation, and its result is
// kept. Begin and End of a multi-frame event must be given the same definition, so both take it
// from here.
const zkEventDef* WaitActionEvent() {
    static const zkEventDef* const event = zkEventDef::FindEvent("waitAction");
    return event;
}

const zkEventDef* WaitMoveEvent() {
    static const zkEventDef* const event = zkEventDef::FindEvent("waitMove");
    return event;
}

zkBounds BoundsAt(const zkBounds& bounds, const zkVec3& at) { return zkBounds(bounds.min + at, bounds.max + at); }

}  // namespace

// ---- solidity, ragdoll and health ----

void zkAI::Event_CanBecomeSolid() {
    // Static, so the large array stays off the stack. Its content counts only until the next call,
    // and the loop below finishes with it before returning.
    static zkClipModel* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(physicsObj.GetAbsBounds(), CONTENTS_MASK_MONSTER_SOLID,
                                                              touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = touching[i];
        zkEntity* owner = model->GetEntity();
        // Render models, the AI's own clip, models without an owner and things that take no damage
        // do not stand in the way of becoming solid.
        if (model->IsRenderModel() || owner == this || owner == nullptr || !owner->entityFlags.takedamage) {
            continue;
        }
        // The gathering above goes by bounding boxes alone. This tests the body against the model
        // itself, so a neighbour whose box merely touches does not count.
        if (physicsObj.ClipContents(model) != 0) {
            zkThread::ReturnFloat(0.0f);
            return;
        }
    }
    zkThread::ReturnFloat(1.0f);
}

// Counterpart of Event_BecomeNonSolid. When both keys are set, big_monster wins over
// use_combat_bbox, and the box then has no contents of its own.
void zkAI::Event_BecomeSolid() {
    physicsObj.EnableClip();
    if (DictBool(spawnArgs, "big_monster", "0")) {
        physicsObj.SetContents(0);
    } else if (DictBool(spawnArgs, "use_combat_bbox", "0")) {
        physicsObj.SetContents(CONTENTS_BODY | CONTENTS_SOLID);
    } else {
        physicsObj.SetContents(CONTENTS_BODY);
    }
    physicsObj.LinkClip();
    // Decided afresh from the spawn key, so an earlier Event_AllowDamage or Event_IgnoreDamage is
    // overridden here.
    entityFlags.takedamage = !DictBool(spawnArgs, "noDamage", "0");
}

void zkAI::Event_BecomeNonSolid() {
    entityFlags.takedamage = false;
    physicsObj.SetContents(0);
    physicsObj.UnlinkClip();
}

void zkAI::Event_BecomeRagdoll() { zkThread::ReturnInt(StartRagdoll() ? 1 : 0); }

void zkAI::Event_StopRagdoll() {
    StopRagdoll();
    // Makes physicsObj the entity's physics again. The solidity, clip and prediction code here
    // works on physicsObj, so it has to be the body in use once the ragdoll has ended.
    SetPhysics(&physicsObj);
}

// Through the entity's setter, so a script cannot raise it past the spawn health.
void zkAI::Event_SetHealth(float newHealth) {
    // The cast drops the fraction: 0.9 becomes 0, which the test below counts as dead.
    SetHealth(static_cast<int>(newHealth));
    entityFlags.takedamage = true;
    // Reads the stored health, not newHealth, because the setter may have limited the value.
    AI_DEAD.Set(health < 1);
}

void zkAI::Event_GetHealth() { zkThread::ReturnFloat(static_cast<float>(health)); }

void zkAI::Event_AllowDamage() { entityFlags.takedamage = true; }

void zkAI::Event_IgnoreDamage() { entityFlags.takedamage = false; }

// ---- turning ----

void zkAI::Event_GetCurrentYaw() { zkThread::ReturnFloat(currentYaw); }

void zkAI::Event_TurnTo(float yaw) { TurnTowardYaw(yaw); }

void zkAI::Event_TurnToPos(const zkVec3* pos) { TurnTowardPoint(*pos); }

void zkAI::Event_TurnToEntity(zkEntity* ent) {
    if (ent != nullptr) {
        TurnTowardPoint(ent->GetPhysics()->GetOrigin());
    }
}

void zkAI::Event_FacingIdeal() { zkThread::ReturnInt(FacingIdeal() ? 1 : 0); }

void zkAI::Event_FaceEnemy() { FaceEnemy(); }

void zkAI::Event_FaceEntity(zkEntity* ent) { FaceEntity(ent); }

void zkAI::Event_GetTurnDelta() {
    // The signed short way round: ideal 350 and current 10 differ by 340, which is reported as
    // -20. An AI with a zero turn rate cannot turn, so it reports 0 and a script does not wait for
    // it.
    zkThread::ReturnFloat(turn_rate != 0.0f ? NormalizeYaw180(idealYaw - currentYaw) : 0.0f);
}

void zkAI::Event_GetTurnRate() { zkThread::ReturnFloat(turn_rate); }

void zkAI::Event_SetTurnRate(float rate) { turn_rate = rate; }

// A nonzero angle starts a turn carried by the animation, and zero ends it. Ordinary turning
// velocity is cleared in both cases so that the two do not add up.
void zkAI::Event_AnimTurn(float angles) {
    animTurnAngles = angles;
    turnVelocity = 0.0f;
    if (angles != 0.0f) {
        animTurnYaw = currentYaw;
        const float remaining = std::fabs(NormalizeYaw180(currentYaw - idealYaw));
        // The animation may not turn past the ideal yaw: with 90 asked for and 30 left the amount
        // is 30, with 120 left it is 90.
        animTurnAmount = angles < remaining ? angles : remaining;
        return;
    }
    animTurnAmount = 0.0f;
    // The turn is over, so legs and torso both go back to the first synced animation at full
    // weight; otherwise the blend would hold its last mix.
    for (int channel : {ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO}) {
        zkAnimBlend* blend = animator.CurrentAnim(channel);
        blend->SetSyncedAnimWeight(0, 1.0f);
        blend->SetSyncedAnimWeight(1, 0.0f);
    }
}

void zkAI::Event_GetAngles() { zkThread::ReturnVector(zkVec3(0.0f, currentYaw, 0.0f)); }

void zkAI::Event_SetAngles(const zkVec3* angles) {
    // Only the yaw is used; pitch and roll are dropped. currentYaw and viewAxis must change
    // together, or the drawn body and the turning code would disagree. idealYaw stays, so
    // Event_GetTurnDelta now measures from the new yaw to the old ideal.
    currentYaw = angles->y;
    viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
}

// ---- move commands ----

void zkAI::Event_MoveStatus() { zkThread::ReturnInt(move.status); }

void zkAI::Event_StopMove() { StopMove(MOVERESULT_DONE); }

void zkAI::Event_MoveToCover() {
    // The stop comes before the enemy test, so without an enemy the old move is still ended and no
    // new one begins. Event_MoveToEnemy follows the same order.
    StopMove(MOVERESULT_NO_DESTINATION);
    zkEntity* enemyEnt = GetEnemy();
    if (enemyEnt != nullptr) {
        MoveToCover(enemyEnt, visibleEnemyPos);
    }
}

void zkAI::Event_MoveToEnemy() {
    StopMove(MOVERESULT_NO_DESTINATION);
    if (GetEnemy() != nullptr) {
        MoveToEnemy();
    }
}

void zkAI::Event_MoveToEnemyHeight() {
    StopMove(MOVERESULT_NO_DESTINATION);
    MoveToEnemyHeight();
}

void zkAI::Event_MoveOutOfRange(zkEntity* ent, float range) {
    StopMove(MOVERESULT_NO_DESTINATION);
    MoveOutOfRange(ent, range);
}

void zkAI::Event_MoveToAttackPosition(zkEntity* ent, const char* animName) {
    StopMove(MOVERESULT_NO_DESTINATION);
    const int anim = GetAnim(ANIMCHANNEL_LEGS, animName);
    if (anim == 0) {
        gameLocal.Warning("Unknown anim '%s'", animName);
    }
    MoveToAttackPosition(ent, anim);
}

void zkAI::Event_Wander() { Wander(); }

void zkAI::Event_MoveToEntity(zkEntity* ent) {
    StopMove(MOVERESULT_NO_DESTINATION);
    MoveToEntity(ent);
}

void zkAI::Event_MoveToPosition(const zkVec3* pos) {
    // Ends the old move as done, where the move events above that stop first report no
    // destination.
    StopMove(MOVERESULT_DONE);
    MoveToPosition(*pos, false);
}

void zkAI::Event_SlideTo(const zkVec3* pos, float seconds) { SlideTo(*pos, seconds); }

void zkAI::Event_WaitAction(const char* name) {
    // True on the first pass only. The event runs again on later frames, and setting the wait
    // state each time would undo the clearing that ends the wait.
    if (zkThread::BeginMultiFrameEvent(this, WaitActionEvent())) {
        SetWaitState(name);
    }
    // Also tested on the first pass, so the script goes on at once if no wait state is in force.
    if (WaitState() == nullptr) {
        zkThread::EndMultiFrameEvent(this, WaitActionEvent());
    }
}

void zkAI::Event_WaitMove() {
    // The result is not needed, as nothing is set up on the first pass: the script is simply held
    // until the move command is MOVE_NONE, which may already be so.
    zkThread::BeginMultiFrameEvent(this, WaitMoveEvent());
    if (move.command == MOVE_NONE) {
        zkThread::EndMultiFrameEvent(this, WaitMoveEvent());
    }
}

void zkAI::Event_GetMoveType() { zkThread::ReturnInt(move.type); }

// An unknown move type is reported and kept: such an AI then runs no move handler.
void zkAI::Event_SetMoveType(int type) {
    // Casting to unsigned lets one comparison catch both ends: -1 becomes a huge number and fails
    // like 5 does, while 0 to 4 pass.
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(NUM_MOVE_TYPES)) {
        gameLocal.Warning("Invalid movetype %d", type);
    }
    SetMoveType(type);
}

void zkAI::Event_SaveMove() { SaveMove(); }

void zkAI::Event_RestoreMove() { RestoreMove(); }

void zkAI::Event_AllowMovement(float allow) { allowMove = allow != 0.0f; }

void zkAI::Event_JumpFrame() { AI_JUMP.Set(true); }

void zkAI::Event_GetObstacle() { zkThread::ReturnEntity(gameLocal.EntityForHandle(move.obstacle)); }

void zkAI::Event_KickObstacles(zkEntity* ent, float force) {
    // An entity given by the script comes first, then the obstacle noted by the current move. With
    // neither, the kick goes straight ahead along the view axis.
    zkEntity* obstacle = ent != nullptr ? ent : gameLocal.EntityForHandle(move.obstacle);
    if (obstacle == nullptr) {
        KickObstacles(ViewAxisInWorld()[0], force, nullptr);
        return;
    }
    zkVec3 dir = obstacle->GetPhysics()->GetOrigin() - Origin();
    // Normalised so that the force alone sets the strength and the distance to the obstacle plays
    // no part.
    dir.Normalize();
    KickObstacles(dir, force, obstacle);
}

// ---- clip, gravity and flying ----

void zkAI::Event_EnableClip() {
    physicsObj.SetClipMask(CONTENTS_MASK_MONSTER_SOLID);
    // The same flag that Event_DisableGravity sets, so switching clip on also ends an earlier
    // gravity switch-off.
    animate_z = false;
}

void zkAI::Event_DisableClip() {
    physicsObj.SetClipMask(0);
    // Clip and gravity go off together: with an empty clip mask no floor would hold the body up if
    // it still fell.
    animate_z = true;
}

void zkAI::Event_EnableGravity() { animate_z = false; }

void zkAI::Event_DisableGravity() { animate_z = true; }

void zkAI::Event_EnableAFPush() { af_push_moveables = true; }

// The figure no longer follows the animation, so its clip goes too: left linked, it would stay where the
// monster last pushed and be hit there. A ragdoll keeps its clip.
void zkAI::Event_DisableAFPush() {
    af_push_moveables = false;
    if (!af.IsActive()) {
        af.GetPhysics()->DisableClip();
    }
}

void zkAI::Event_SetFlySpeed(float speed) {
    // A move under way takes the new speed only if it was flying at the old one: with both at 100,
    // setting 150 changes both, while a move at 60 stays at 60. The comparison must come before
    // fly_speed is overwritten.
    if (move.speed == fly_speed) {
        move.speed = speed;
    }
    fly_speed = speed;
}

void zkAI::Event_SetFlyOffset(int offset) { fly_offset = offset; }

// Returns to the value from the spawn arguments, or to 0 where they give none.
void zkAI::Event_ClearFlyOffset() { fly_offset = spawnArgs.GetInt("fly_offset", "0"); }

// ---- predictions ----

bool zkAI::PredictOwnMove(const zkVec3& movement, int stopEvent, pathPrediction_t& path) const {
    // The whole span is one step, so the movement is tested as a single straight stretch from the
    // current origin.
    return PredictPath(this, aas, Origin(), movement, PREDICT_MS, PREDICT_MS, stopEvent, path);
}

zkVec3 zkAI::ChargeTarget(const zkActor* enemyActor) const {
    if (move.type == MOVEMODE_FLY) {
        // Gravity points down, so subtracting its normal raises the point: an offset of 20 aims 20
        // units above the eyes. Walkers aim at the enemy's origin instead.
        return enemyActor->GetEyePosition() -
               enemyActor->GetPhysics()->GetGravityNormal() * static_cast<float>(fly_offset);
    }
    return enemyActor->GetPhysics()->GetOrigin();
}

void zkAI::Event_ChargeAttack(const char* name) {
    StopMove(MOVERESULT_NO_DESTINATION);
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        return;
    }
    // Taken once: the move and the turn both get this point rather than the enemy, so the charge
    // heads for where the enemy stood when it began.
    const zkVec3 target = ChargeTarget(enemyActor);
    BeginAttack(name);
    DirectMoveToPosition(target);
    TurnTowardPoint(target);
}

// Answers with the distance to the charge target, or 0 when the charge would not get through, so a
// script can use the result both as a test and as a range.
void zkAI::Event_TestChargeAttack() {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        zkThread::ReturnFloat(0.0f);
        return;
    }
    const zkVec3 target = ChargeTarget(enemyActor);
    pathPrediction_t path;
    const int stopEvents = move.type == MOVEMODE_FLY ? FLYER_STOP_EVENTS : WALKER_STOP_EVENTS;
    PredictOwnMove(target - Origin(), stopEvents, path);
    if (ai_debugMove.GetBool()) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_GREEN, Origin(), target, USERCMD_MSEC, true);
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_GREEN, BoundsAt(physicsObj.GetBounds(), target));
    }
    // Running into the enemy is the purpose of a charge, so being blocked by it counts as success.
    // Anything else that ends the prediction early is a failure.
    if (path.endEvent == 0 || path.blockingEntity == enemyActor) {
        zkThread::ReturnFloat(FastLength(target - Origin()));
        return;
    }
    zkThread::ReturnFloat(0.0f);
}

void zkAI::Event_TestMoveToPosition(const zkVec3* pos) {
    pathPrediction_t path;
    const int stopEvents = move.type == MOVEMODE_FLY ? FLYER_STOP_EVENTS : WALKER_STOP_EVENTS;
    PredictOwnMove(*pos - Origin(), stopEvents, path);
    if (ai_debugMove.GetBool()) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_GREEN, Origin(), *pos, USERCMD_MSEC, true);
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_GREEN, BoundsAt(physicsObj.GetBounds(), *pos));
        if (path.endEvent != 0) {
            RenderWorldDebugBounds(gameRenderWorld, DEBUG_RED, BoundsAt(physicsObj.GetBounds(), path.endPos));
        }
    }
    // Stricter than the charge test: whatever ends the path early gives 0, even if it is the
    // enemy.
    zkThread::ReturnInt(path.endEvent == 0 ? 1 : 0);
}

// The named legs animation's whole movement, turned to face the ideal yaw or the enemy, predicted for one second.
bool zkAI::TestAnimPrediction(const char* animName, bool towardEnemy) {
    const int anim = GetAnim(ANIMCHANNEL_LEGS, animName);
    if (anim == 0) {
        gameLocal.DWarning("missing '%s' animation on '%s' (%s)", animName, GetName(), GetEntityDefName());
        return false;
    }
    float yaw = idealYaw;
    if (towardEnemy) {
        // GetEnemy is used unchecked here, so a caller that passes towardEnemy must first make
        // sure there is one, as Event_TestAnimMoveTowardEnemy does.
        yaw = (GetEnemy()->GetPhysics()->GetOrigin() - Origin()).ToYaw();
    }
    // The animation's movement is relative to its own facing. The yaw turns it first and the
    // gravity axis then carries it into the world: (64, 0, 0) at yaw 90 becomes (0, 64, 0) under
    // ordinary gravity.
    const zkVec3 movement = animator.TotalMovementDelta(anim) * zkAngles(0.0f, yaw, 0.0f).ToMat3() * GravityAxis();
    pathPrediction_t path;
    PredictOwnMove(movement, move.type == MOVEMODE_FLY ? FLYER_STOP_EVENTS : WALKER_STOP_EVENTS, path);
    return path.endEvent == 0;
}

void zkAI::Event_TestAnimMove(const char* animName) { zkThread::ReturnInt(TestAnimPrediction(animName, false) ? 1 : 0); }

void zkAI::Event_TestAnimMoveTowardEnemy(const char* animName) {
    if (GetEnemy() == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    zkThread::ReturnInt(TestAnimPrediction(animName, true) ? 1 : 0);
}

void zkAI::Event_TestAnimAttack(const char* animName) {
    const int anim = GetAnim(ANIMCHANNEL_LEGS, animName);
    if (anim == 0) {
        gameLocal.DWarning("missing '%s' animation on '%s' (%s)", animName, GetName(), GetEntityDefName());
        zkThread::ReturnInt(0);
        return;
    }
    pathPrediction_t path;
    PredictOwnMove(animator.TotalMovementDelta(anim),
                   move.type == MOVEMODE_FLY ? FLYER_STOP_EVENTS : WALKER_STOP_EVENTS, path);
    // The null test matters: without it, a path blocked by nothing would match an absent enemy and
    // report a hit.
    zkThread::ReturnInt(path.blockingEntity != nullptr && path.blockingEntity == GetEnemy() ? 1 : 0);
}

void zkAI::Event_TestMeleeAttack() { zkThread::ReturnInt(TestMeleeAttack() ? 1 : 0); }

void zkAI::Event_PredictEnemyPos(float seconds) {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        // With no enemy the answer is the AI's own position, not a zero vector.
        zkThread::ReturnVector(Origin());
        return;
    }
    const int ms = SecondsToMs(seconds);
    pathPrediction_t path;
    // Starts from the recorded visible position but uses the enemy's present velocity. The stop
    // events follow this AI's move type, not the enemy's.
    PredictPath(enemyActor, aas, visibleEnemyPos, enemyActor->GetPhysics()->GetLinearVelocity(), ms, ms,
                move.type == MOVEMODE_FLY ? FLYER_STOP_EVENTS : WALKER_ENEMY_STOP_EVENTS, path);
    zkThread::ReturnVector(path.endPos);
}

// A zero vector stands both for no enemy and for no arc found, so a script has to test for it
// before it jumps.
void zkAI::Event_GetJumpVelocity(const zkVec3* pos, float speed, float maxHeight) {
    if (GetEnemy() == nullptr) {
        zkThread::ReturnVector(vec3Zero);
        return;
    }
    if (speed <= 0.0f) {
        gameLocal.Warning("Invalid speed.  speed must be > 0.");
    }
    const zkVec3 start = Origin();
    zkVec3 end = *pos;
    zkVec3 back = start - end;
    // Normalize returns the former length and leaves a unit vector pointing back to the start. A
    // target 100 units off is aimed at from 84, so the body lands short of it; one within 16 units
    // is kept as it is, since pulling it back would put it behind the start.
    if (back.Normalize() > JUMP_PULL_BACK) {
        end += back * JUMP_PULL_BACK;
    }
    zkVec3 dir;
    const bool found = SolveProjectileAim(start, end, speed, physicsObj.GetGravity(), physicsObj.GetClipModel(),
                                          CONTENTS_MASK_MONSTER_SOLID, maxHeight, this, GetEnemy(),
                                          ai_debugMove.GetBool() ? JUMP_DEBUG_MS : 0, dir);
    // The solver gives a direction only; scaling by the speed makes it a launch velocity.
    zkThread::ReturnVector(found ? dir * speed : vec3Zero);
}

// ---- ranges ----

void zkAI::Event_EnemyRange() {
    zkEntity* enemyEnt = GetEnemy();
    zkThread::ReturnFloat(enemyEnt != nullptr ? (enemyEnt->GetPhysics()->GetOrigin() - Origin()).Length()
                                              : NO_ENEMY_RANGE);
}

void zkAI::Event_EnemyRange2D() {
    zkEntity* enemyEnt = GetEnemy();
    if (enemyEnt == nullptr) {
        zkThread::ReturnFloat(NO_ENEMY_RANGE);
        return;
    }
    const zkVec3 delta = enemyEnt->GetPhysics()->GetOrigin() - Origin();
    // Drops the height along world z: an offset of (30, 40, 100) gives 50 here and about 112 in
    // Event_EnemyRange.
    zkThread::ReturnFloat(std::sqrt(delta.x * delta.x + delta.y * delta.y));
}

void zkAI::Event_GetEnemy() { zkThread::ReturnEntity(GetEnemy()); }

// The recorded position, which can lag behind the enemy's real origin that the range events
// measure to.
void zkAI::Event_GetEnemyPos() { zkThread::ReturnVector(visibleEnemyPos); }

void zkAI::Event_GetEnemyEyePos() { zkThread::ReturnVector(visibleEnemyPos + enemyEyeOffset); }

void zkAI::Event_CanSee(zkEntity* ent) { zkThread::ReturnInt(ent != nullptr && CanSee(ent, false) ? 1 : 0); }

// ---- talking ----

void zkAI::Event_SetTalkTarget(zkEntity* target) {
    if (target == nullptr) {
        talkTarget = 0;
        AI_TALK.Set(false);
        return;
    }
    if (!target->IsType(zkActor::Type)) {
        gameLocal.Warning("Cannot set talk target to '%s'.  Not a character or player.", target->GetName());
    }
    // Kept as a handle, not a pointer, and looked up again by Event_GetTalkTarget. AI_TALK is set
    // and cleared along with it.
    talkTarget = gameLocal.HandleOf(target);
    AI_TALK.Set(true);
}

void zkAI::Event_GetTalkTarget() { zkThread::ReturnEntity(gameLocal.EntityForHandle(talkTarget)); }

// An unknown talk state (negative ones compare as large) is reported and kept.
void zkAI::Event_SetTalkState(int state) {
    if (static_cast<unsigned>(state) >= static_cast<unsigned>(NUM_TALK_STATES)) {
        gameLocal.Warning("Invalid talk state (%d)", state);
    }
    talkState = state;
}
