// The AI's script interface: the event definitions, the event table in the
// order scripts compile against, and the handlers that find enemies and
// make attacks. Ten events reach a virtual handler through a forwarder so
// monster classes can replace them.

#include <cmath>

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/world/PlayerStart.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/AI.h"
#include "game/ai/CombatNode.h"
#include "game/ai/PVS.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "renderer/material/ContentsFlags.h"

// Definitions of the AI's own events; the rest come from the entity, the actor and the path corner.
const zkEventDef AI_FindEnemy("findEnemy", "d", 'e');
// The format string lists the argument types and the last character is the return type. In the
// handlers below, "d" arrives as an int, "s" as a const char pointer, "v" as a pointer to a zkVec3
// and "e" or "E" as an entity pointer, so changing a format here means changing the handler's
// parameters too.
const zkEventDef AI_FindEnemyAI("findEnemyAI", "d", 'e');
// The null pointer fills the argument slot when an event takes nothing but returns a value. An
// event with neither, such as clearEnemy, leaves both out.
const zkEventDef AI_FindEnemyInCombatNodes("findEnemyInCombatNodes", nullptr, 'e');
// The handler for this "E" argument has an explicit branch for a null entity, as setEnemy does.
const zkEventDef AI_ClosestReachableEnemyOfEntity("closestReachableEnemyOfEntity", "E", 'e');
const zkEventDef AI_HeardSound("heardSound", "d", 'e');
const zkEventDef AI_SetEnemy("setEnemy", "E");
const zkEventDef AI_ClearEnemy("clearEnemy");
const zkEventDef AI_MuzzleFlash("muzzleFlash", "s");
const zkEventDef AI_CreateMissile("createMissile", "s", 'e');
const zkEventDef AI_AttackMissile("attackMissile", "s", 'e');
const zkEventDef AI_FireMissileAtTarget("fireMissileAtTarget", "ss", 'e');
// Both vectors reach the handler as pointers: first the launch origin, then the angles from which
// the direction is built.
const zkEventDef AI_LaunchMissile("launchMissile", "vv", 'e');
const zkEventDef AI_AttackMelee("attackMelee", "s", 'd');
const zkEventDef AI_DirectDamage("directDamage", "es");
const zkEventDef AI_RadiusDamageFromJoint("radiusDamageFromJoint", "ss");
const zkEventDef AI_AttackBegin("attackBegin", "s");
const zkEventDef AI_AttackEnd("attackEnd");
const zkEventDef AI_MeleeAttackToJoint("meleeAttackToJoint", "ss", 'd');
const zkEventDef AI_CanBecomeSolid("canBecomeSolid", nullptr, 'f');
const zkEventDef AI_BecomeSolid("becomeSolid");
const zkEventDef AI_BecomeRagdoll("becomeRagdoll", nullptr, 'd');
const zkEventDef AI_StopRagdoll("stopRagdoll");
const zkEventDef AI_SetHealth("setHealth", "f");
const zkEventDef AI_GetHealth("getHealth", nullptr, 'f');
const zkEventDef AI_AllowDamage("allowDamage");
const zkEventDef AI_IgnoreDamage("ignoreDamage");
const zkEventDef AI_GetCurrentYaw("getCurrentYaw", nullptr, 'f');
const zkEventDef AI_TurnTo("turnTo", "f");
const zkEventDef AI_TurnToPos("turnToPos", "v");
const zkEventDef AI_TurnToEntity("turnToEntity", "E");
const zkEventDef AI_MoveStatus("moveStatus", nullptr, 'd');
const zkEventDef AI_StopMove("stopMove");
const zkEventDef AI_MoveToCover("moveToCover");
const zkEventDef AI_MoveToEnemy("moveToEnemy");
const zkEventDef AI_MoveToEnemyHeight("moveToEnemyHeight");
const zkEventDef AI_MoveOutOfRange("moveOutOfRange", "ef");
const zkEventDef AI_MoveToAttackPosition("moveToAttackPosition", "es");
const zkEventDef AI_Wander("wander");
const zkEventDef AI_MoveToEntity("moveToEntity", "e");
const zkEventDef AI_MoveToPosition("moveToPosition", "v");
const zkEventDef AI_SlideTo("slideTo", "vf");
const zkEventDef AI_FacingIdeal("facingIdeal", nullptr, 'd');
const zkEventDef AI_FaceEnemy("faceEnemy");
const zkEventDef AI_FaceEntity("faceEntity", "E");
const zkEventDef AI_WaitAction("waitAction", "s");
const zkEventDef AI_GetCombatNode("getCombatNode", nullptr, 'e');
const zkEventDef AI_EnemyInCombatCone("enemyInCombatCone", "Ed", 'd');
const zkEventDef AI_WaitMove("waitMove");
const zkEventDef AI_GetJumpVelocity("getJumpVelocity", "vff", 'v');
const zkEventDef AI_EntityInAttackCone("entityInAttackCone", "E", 'd');
const zkEventDef AI_CanSee("canSee", "E", 'd');
const zkEventDef AI_SetTalkTarget("setTalkTarget", "E");
const zkEventDef AI_GetTalkTarget("getTalkTarget", nullptr, 'e');
const zkEventDef AI_SetTalkState("setTalkState", "d");
const zkEventDef AI_EnemyRange("enemyRange", nullptr, 'f');
const zkEventDef AI_EnemyRange2D("enemyRange2D", nullptr, 'f');
const zkEventDef AI_GetEnemy("getEnemy", nullptr, 'e');
const zkEventDef AI_GetEnemyPos("getEnemyPos", nullptr, 'v');
const zkEventDef AI_GetEnemyEyePos("getEnemyEyePos", nullptr, 'v');
const zkEventDef AI_PredictEnemyPos("predictEnemyPos", "f", 'v');
const zkEventDef AI_CanHitEnemy("canHitEnemy", nullptr, 'd');
const zkEventDef AI_CanHitEnemyFromAnim("canHitEnemyFromAnim", "s", 'd');
const zkEventDef AI_CanHitEnemyFromJoint("canHitEnemyFromJoint", "s", 'd');
const zkEventDef AI_EnemyPositionValid("enemyPositionValid", nullptr, 'd');
const zkEventDef AI_ChargeAttack("chargeAttack", "s");
const zkEventDef AI_TestChargeAttack("testChargeAttack", nullptr, 'f');
const zkEventDef AI_TestAnimMoveTowardEnemy("testAnimMoveTowardEnemy", "s", 'd');
const zkEventDef AI_TestAnimMove("testAnimMove", "s", 'd');
const zkEventDef AI_TestMoveToPosition("testMoveToPosition", "v", 'd');
const zkEventDef AI_TestMeleeAttack("testMeleeAttack", nullptr, 'd');
const zkEventDef AI_TestAnimAttack("testAnimAttack", "s", 'd');
const zkEventDef AI_Shrivel("shrivel", "f");
const zkEventDef AI_Burn("burn");
const zkEventDef AI_PreBurn("preBurn");
const zkEventDef AI_SetSmokeVisibility("setSmokeVisibility", "dd");
const zkEventDef AI_NumSmokeEmitters("numSmokeEmitters", nullptr, 'd');
const zkEventDef AI_ClearBurn("clearBurn");
const zkEventDef AI_StopThinking("stopThinking");
const zkEventDef AI_GetTurnDelta("getTurnDelta", nullptr, 'f');
const zkEventDef AI_GetMoveType("getMoveType", nullptr, 'd');
const zkEventDef AI_SetMoveType("setMoveType", "d");
const zkEventDef AI_SaveMove("saveMove");
const zkEventDef AI_RestoreMove("restoreMove");
const zkEventDef AI_AllowMovement("allowMovement", "f");
const zkEventDef AI_JumpFrame("<jumpframe>");
const zkEventDef AI_EnableClip("enableClip");
const zkEventDef AI_DisableClip("disableClip");
const zkEventDef AI_EnableGravity("enableGravity");
const zkEventDef AI_DisableGravity("disableGravity");
const zkEventDef AI_EnableAFPush("enableAFPush");
const zkEventDef AI_DisableAFPush("disableAFPush");
const zkEventDef AI_SetFlySpeed("setFlySpeed", "f");
const zkEventDef AI_SetFlyOffset("setFlyOffset", "d");
const zkEventDef AI_ClearFlyOffset("clearFlyOffset");
const zkEventDef AI_GetClosestHiddenTarget("getClosestHiddenTarget", "s", 'e');
const zkEventDef AI_GetRandomTarget("getRandomTarget", "s", 'e');
const zkEventDef AI_TravelDistanceToPoint("travelDistanceToPoint", "v", 'f');
const zkEventDef AI_TravelDistanceToEntity("travelDistanceToEntity", "e", 'f');
const zkEventDef AI_TravelDistanceBetweenPoints("travelDistanceBetweenPoints", "vv", 'f');
const zkEventDef AI_TravelDistanceBetweenEntities("travelDistanceBetweenEntities", "ee", 'f');
const zkEventDef AI_LookAt("lookAt", "Ef");
const zkEventDef AI_LookAtEnemy("lookAtEnemy", "f");
const zkEventDef AI_SetBoneMod("setBoneMod", "d");
const zkEventDef AI_ThrowMoveable("throwMoveable");
const zkEventDef AI_ThrowAF("throwAF");
// The plain name "kill" belongs to AI_PostKill and the bracketed one to AI_Kill. The table binds
// them to Event_PostKill and Event_Kill in turn, so a script that calls kill arrives at
// Event_PostKill.
const zkEventDef AI_Kill("<kill>");
const zkEventDef AI_PostKill("kill");
const zkEventDef AI_WakeOnFlashlight("wakeOnFlashlight", "d");
const zkEventDef AI_LocateEnemy("locateEnemy");
const zkEventDef AI_KickObstacles("kickObstacles", "Ef");
const zkEventDef AI_GetObstacle("getObstacle", nullptr, 'e');
const zkEventDef AI_PushPointIntoAAS("pushPointIntoAAS", "v", 'v');
const zkEventDef AI_GetTurnRate("getTurnRate", nullptr, 'f');
const zkEventDef AI_SetTurnRate("setTurnRate", "f");
const zkEventDef AI_AnimTurn("animTurn", "f");
const zkEventDef AI_AllowHiddenMovement("allowHiddenMovement", "d");
const zkEventDef AI_TriggerParticles("triggerParticles", "s");
const zkEventDef AI_FindActorsInBounds("findActorsInBounds", "vv", 'e');
const zkEventDef AI_CanReachPosition("canReachPosition", "v", 'd');
const zkEventDef AI_CanReachEntity("canReachEntity", "E", 'd');
const zkEventDef AI_CanReachEnemy("canReachEnemy", nullptr, 'd');
const zkEventDef AI_GetReachableEntityPosition("getReachableEntityPosition", "e", 'v');

// The EV_ entries bind events defined outside the list above, such as touching and setting angles,
// to this class's handlers. A handler sets its result through zkThread, and the kind of result
// must agree with the return type in the event's definition.
ZK_CLASS_DECLARATION(zkActor, zkAI)
    ZK_EVENT(EV_Activate, zkAI::Forward_Activate)
    ZK_EVENT(EV_Touch, zkAI::Forward_Touch)
    ZK_EVENT(AI_FindEnemy, zkAI::Forward_FindEnemy)
    ZK_EVENT(AI_FindEnemyAI, zkAI::Forward_FindEnemyAI)
    ZK_EVENT(AI_FindEnemyInCombatNodes, zkAI::Event_FindEnemyInCombatNodes)
    ZK_EVENT(AI_ClosestReachableEnemyOfEntity, zkAI::Event_ClosestReachableEnemyOfEntity)
    ZK_EVENT(AI_HeardSound, zkAI::Forward_HeardSound)
    ZK_EVENT(AI_SetEnemy, zkAI::Event_SetEnemy)
    ZK_EVENT(AI_ClearEnemy, zkAI::Event_ClearEnemy)
    ZK_EVENT(AI_MuzzleFlash, zkAI::Event_MuzzleFlash)
    ZK_EVENT(AI_CreateMissile, zkAI::Event_CreateMissile)
    ZK_EVENT(AI_AttackMissile, zkAI::Forward_AttackMissile)
    ZK_EVENT(AI_FireMissileAtTarget, zkAI::Event_FireMissileAtTarget)
    ZK_EVENT(AI_LaunchMissile, zkAI::Event_LaunchMissile)
    ZK_EVENT(AI_AttackMelee, zkAI::Event_AttackMelee)
    ZK_EVENT(AI_DirectDamage, zkAI::Event_DirectDamage)
    ZK_EVENT(AI_RadiusDamageFromJoint, zkAI::Event_RadiusDamageFromJoint)
    ZK_EVENT(AI_AttackBegin, zkAI::Event_AttackBegin)
    ZK_EVENT(AI_AttackEnd, zkAI::Event_AttackEnd)
    ZK_EVENT(AI_MeleeAttackToJoint, zkAI::Event_MeleeAttackToJoint)
    ZK_EVENT(EV_RandomPath, zkAI::Event_RandomPath)
    ZK_EVENT(AI_CanBecomeSolid, zkAI::Forward_CanBecomeSolid)
    ZK_EVENT(AI_BecomeSolid, zkAI::Event_BecomeSolid)
    ZK_EVENT(EV_BecomeNonSolid, zkAI::Event_BecomeNonSolid)
    ZK_EVENT(AI_BecomeRagdoll, zkAI::Event_BecomeRagdoll)
    ZK_EVENT(AI_StopRagdoll, zkAI::Event_StopRagdoll)
    ZK_EVENT(AI_SetHealth, zkAI::Event_SetHealth)
    ZK_EVENT(AI_GetHealth, zkAI::Event_GetHealth)
    ZK_EVENT(AI_AllowDamage, zkAI::Event_AllowDamage)
    ZK_EVENT(AI_IgnoreDamage, zkAI::Event_IgnoreDamage)
    ZK_EVENT(AI_GetCurrentYaw, zkAI::Event_GetCurrentYaw)
    ZK_EVENT(AI_TurnTo, zkAI::Event_TurnTo)
    ZK_EVENT(AI_TurnToPos, zkAI::Event_TurnToPos)
    ZK_EVENT(AI_TurnToEntity, zkAI::Event_TurnToEntity)
    ZK_EVENT(AI_MoveStatus, zkAI::Event_MoveStatus)
    ZK_EVENT(AI_StopMove, zkAI::Event_StopMove)
    ZK_EVENT(AI_MoveToCover, zkAI::Event_MoveToCover)
    ZK_EVENT(AI_MoveToEnemy, zkAI::Event_MoveToEnemy)
    ZK_EVENT(AI_MoveToEnemyHeight, zkAI::Event_MoveToEnemyHeight)
    ZK_EVENT(AI_MoveOutOfRange, zkAI::Event_MoveOutOfRange)
    ZK_EVENT(AI_MoveToAttackPosition, zkAI::Event_MoveToAttackPosition)
    ZK_EVENT(AI_Wander, zkAI::Event_Wander)
    ZK_EVENT(AI_MoveToEntity, zkAI::Event_MoveToEntity)
    ZK_EVENT(AI_MoveToPosition, zkAI::Event_MoveToPosition)
    ZK_EVENT(AI_SlideTo, zkAI::Event_SlideTo)
    ZK_EVENT(AI_FacingIdeal, zkAI::Event_FacingIdeal)
    ZK_EVENT(AI_FaceEnemy, zkAI::Event_FaceEnemy)
    ZK_EVENT(AI_FaceEntity, zkAI::Event_FaceEntity)
    ZK_EVENT(AI_WaitAction, zkAI::Event_WaitAction)
    ZK_EVENT(AI_GetCombatNode, zkAI::Forward_GetCombatNode)
    ZK_EVENT(AI_EnemyInCombatCone, zkAI::Event_EnemyInCombatCone)
    ZK_EVENT(AI_WaitMove, zkAI::Event_WaitMove)
    ZK_EVENT(AI_GetJumpVelocity, zkAI::Event_GetJumpVelocity)
    ZK_EVENT(AI_EntityInAttackCone, zkAI::Event_EntityInAttackCone)
    ZK_EVENT(AI_CanSee, zkAI::Event_CanSee)
    ZK_EVENT(AI_SetTalkTarget, zkAI::Event_SetTalkTarget)
    ZK_EVENT(AI_GetTalkTarget, zkAI::Event_GetTalkTarget)
    ZK_EVENT(AI_SetTalkState, zkAI::Event_SetTalkState)
    ZK_EVENT(AI_EnemyRange, zkAI::Event_EnemyRange)
    ZK_EVENT(AI_EnemyRange2D, zkAI::Event_EnemyRange2D)
    ZK_EVENT(AI_GetEnemy, zkAI::Event_GetEnemy)
    ZK_EVENT(AI_GetEnemyPos, zkAI::Event_GetEnemyPos)
    ZK_EVENT(AI_GetEnemyEyePos, zkAI::Event_GetEnemyEyePos)
    ZK_EVENT(AI_PredictEnemyPos, zkAI::Event_PredictEnemyPos)
    ZK_EVENT(AI_CanHitEnemy, zkAI::Event_CanHitEnemy)
    ZK_EVENT(AI_CanHitEnemyFromAnim, zkAI::Event_CanHitEnemyFromAnim)
    ZK_EVENT(AI_CanHitEnemyFromJoint, zkAI::Event_CanHitEnemyFromJoint)
    ZK_EVENT(AI_EnemyPositionValid, zkAI::Event_EnemyPositionValid)
    ZK_EVENT(AI_ChargeAttack, zkAI::Event_ChargeAttack)
    ZK_EVENT(AI_TestChargeAttack, zkAI::Event_TestChargeAttack)
    ZK_EVENT(AI_TestAnimMoveTowardEnemy, zkAI::Event_TestAnimMoveTowardEnemy)
    ZK_EVENT(AI_TestAnimMove, zkAI::Event_TestAnimMove)
    ZK_EVENT(AI_TestMoveToPosition, zkAI::Event_TestMoveToPosition)
    ZK_EVENT(AI_TestMeleeAttack, zkAI::Event_TestMeleeAttack)
    ZK_EVENT(AI_TestAnimAttack, zkAI::Event_TestAnimAttack)
    ZK_EVENT(AI_Shrivel, zkAI::Event_Shrivel)
    ZK_EVENT(AI_Burn, zkAI::Event_Burn)
    ZK_EVENT(AI_PreBurn, zkAI::Event_PreBurn)
    ZK_EVENT(AI_SetSmokeVisibility, zkAI::Event_SetSmokeVisibility)
    ZK_EVENT(AI_NumSmokeEmitters, zkAI::Event_NumSmokeEmitters)
    ZK_EVENT(AI_ClearBurn, zkAI::Event_ClearBurn)
    ZK_EVENT(AI_StopThinking, zkAI::Event_StopThinking)
    ZK_EVENT(AI_GetTurnDelta, zkAI::Event_GetTurnDelta)
    ZK_EVENT(AI_GetMoveType, zkAI::Event_GetMoveType)
    ZK_EVENT(AI_SetMoveType, zkAI::Event_SetMoveType)
    ZK_EVENT(AI_SaveMove, zkAI::Event_SaveMove)
    ZK_EVENT(AI_RestoreMove, zkAI::Event_RestoreMove)
    ZK_EVENT(AI_AllowMovement, zkAI::Event_AllowMovement)
    ZK_EVENT(AI_JumpFrame, zkAI::Event_JumpFrame)
    ZK_EVENT(AI_EnableClip, zkAI::Event_EnableClip)
    ZK_EVENT(AI_DisableClip, zkAI::Event_DisableClip)
    ZK_EVENT(AI_EnableGravity, zkAI::Event_EnableGravity)
    ZK_EVENT(AI_DisableGravity, zkAI::Event_DisableGravity)
    ZK_EVENT(AI_EnableAFPush, zkAI::Event_EnableAFPush)
    ZK_EVENT(AI_DisableAFPush, zkAI::Event_DisableAFPush)
    ZK_EVENT(AI_SetFlySpeed, zkAI::Event_SetFlySpeed)
    ZK_EVENT(AI_SetFlyOffset, zkAI::Event_SetFlyOffset)
    ZK_EVENT(AI_ClearFlyOffset, zkAI::Event_ClearFlyOffset)
    ZK_EVENT(AI_GetClosestHiddenTarget, zkAI::Event_GetClosestHiddenTarget)
    ZK_EVENT(AI_GetRandomTarget, zkAI::Event_GetRandomTarget)
    ZK_EVENT(AI_TravelDistanceToPoint, zkAI::Event_TravelDistanceToPoint)
    ZK_EVENT(AI_TravelDistanceToEntity, zkAI::Event_TravelDistanceToEntity)
    ZK_EVENT(AI_TravelDistanceBetweenPoints, zkAI::Event_TravelDistanceBetweenPoints)
    ZK_EVENT(AI_TravelDistanceBetweenEntities, zkAI::Event_TravelDistanceBetweenEntities)
    ZK_EVENT(AI_LookAt, zkAI::Forward_LookAt)
    ZK_EVENT(AI_LookAtEnemy, zkAI::Forward_LookAtEnemy)
    ZK_EVENT(AI_SetBoneMod, zkAI::Event_SetBoneMod)
    ZK_EVENT(AI_ThrowMoveable, zkAI::Event_ThrowMoveable)
    ZK_EVENT(AI_ThrowAF, zkAI::Event_ThrowAF)
    ZK_EVENT(EV_GetAngles, zkAI::Event_GetAngles)
    ZK_EVENT(EV_SetAngles, zkAI::Event_SetAngles)
    ZK_EVENT(AI_Kill, zkAI::Event_Kill)
    ZK_EVENT(AI_PostKill, zkAI::Event_PostKill)
    ZK_EVENT(AI_WakeOnFlashlight, zkAI::Event_WakeOnFlashlight)
    ZK_EVENT(AI_LocateEnemy, zkAI::Event_LocateEnemy)
    ZK_EVENT(AI_KickObstacles, zkAI::Event_KickObstacles)
    ZK_EVENT(AI_GetObstacle, zkAI::Event_GetObstacle)
    ZK_EVENT(AI_PushPointIntoAAS, zkAI::Event_PushPointIntoAAS)
    ZK_EVENT(AI_GetTurnRate, zkAI::Event_GetTurnRate)
    ZK_EVENT(AI_SetTurnRate, zkAI::Event_SetTurnRate)
    ZK_EVENT(AI_AnimTurn, zkAI::Event_AnimTurn)
    ZK_EVENT(AI_AllowHiddenMovement, zkAI::Event_AllowHiddenMovement)
    ZK_EVENT(AI_TriggerParticles, zkAI::Event_TriggerParticles)
    ZK_EVENT(AI_FindActorsInBounds, zkAI::Event_FindActorsInBounds)
    ZK_EVENT(AI_CanReachPosition, zkAI::Event_CanReachPosition)
    ZK_EVENT(AI_CanReachEntity, zkAI::Event_CanReachEntity)
    ZK_EVENT(AI_CanReachEnemy, zkAI::Event_CanReachEnemy)
    ZK_EVENT(AI_GetReachableEntityPosition, zkAI::Event_GetReachableEntityPosition)
ZK_END_CLASS

namespace {

// Shared by the melee joint trace and the two hit tests that trace here, so an attack and the test
// that precedes it are stopped by the same kinds of contents.
constexpr int ATTACK_TRACE_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
// Long enough to carry the eye trace well past the enemy. It is a length along a unit vector, not
// a limit on the enemy's distance.
constexpr float HIT_TRACE_LENGTH = 262144.0f;
// Added on each of the six sides of the body's box, so a box 32 units wide becomes 64 wide before
// it is compared with the enemy's.
constexpr float TOUCH_EXPANSION = 16.0f;

// A live actor that the AI would attack on sight.
zkActor* SightTarget(const zkAI& ai, zkEntity* ent) {
    // The null test lets callers pass empty entity slots directly, and the type test is what makes
    // the cast to zkActor below valid. Health of zero already counts as dead.
    if (ent == nullptr || !ent->IsType(zkActor::Type) || ent->health <= 0) {
        return nullptr;
    }
    // The reaction is a set of bits, so an actor that provokes the AI in other ways but lacks the
    // sight bit gives null.
    return (ai.ReactionTo(ent) & REACTION_SIGHT) != 0 ? static_cast<zkActor*>(ent) : nullptr;
}

// Two boxes are apart as soon as one axis separates them, so they touch when no axis does. The
// comparisons are strict: a box that ends at 10 and one that begins at 10 on the same axis still
// count as touching.
bool TouchesBounds(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- enemies ----

void zkAI::Event_Activate(zkEntity* activator) { Activate(activator); }

// Being touched can wake the AI, but just when it has no enemy yet and the toucher is not flagged
// notarget. An AI that is already fighting keeps its enemy.
void zkAI::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    if (GetEnemy() == nullptr && other != nullptr && !other->entityFlags.notarget &&
        (ReactionTo(other) & REACTION_ACTIVATE) != 0) {
        Activate(other);
    }
    // Set on every touch, even when the toucher is null or did not activate the AI, so scripts can
    // notice the push itself.
    AI_PUSHED.Set(true);
}

// Gives the first suitable actor in entity slot order, not the nearest one. With actors in slots 5
// and 9 both visible, slot 5 wins even if slot 9 is closer.
void zkAI::Event_FindEnemy(int useFov) {
    // An AI outside the player's potentially visible set skips the whole scan and answers null.
    if (gameLocal.InPlayerPVS(this)) {
        for (int i = 0; i < MAX_GENTITIES; i++) {
            zkActor* actor = SightTarget(*this, gameLocal.entities[i]);
            // A nonzero useFov limits the sight test to the field of view; zero lets the AI notice
            // actors behind it.
            if (actor != nullptr && CanSee(actor, useFov != 0)) {
                zkThread::ReturnEntity(actor);
                return;
            }
        }
    }
    zkThread::ReturnEntity(nullptr);
}

// Unlike findEnemy, this picks the nearest visible candidate and does not depend on the player's
// visible set. It builds a visible set from the areas the AI's own body occupies and walks the
// active list, so entities outside that list are not considered.
void zkAI::Event_FindEnemyAI(int useFov) {
    int areas[MAX_PVS_AREAS];
    const int numAreas = gameLocal.pvs.GetPVSAreas(physicsObj.GetAbsBounds(), areas, MAX_PVS_AREAS);
    const pvsHandle_t pvs = gameLocal.pvs.SetupCurrentPVSFromAreas(areas, numAreas);
    zkActor* best = nullptr;
    float bestDistance = 0.0f;
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
        if (ent->IsHidden() || ent->entityFlags.isDormant) {
            continue;
        }
        zkActor* actor = SightTarget(*this, ent);
        if (actor == nullptr) {
            continue;
        }
        int actorAreas[MAX_PVS_AREAS];
        const int numActorAreas =
            gameLocal.pvs.GetPVSAreas(actor->GetPhysics()->GetAbsBounds(), actorAreas, MAX_PVS_AREAS);
        // Drops actors whose areas cannot be seen from the AI's areas before the distance and
        // sight tests are tried.
        if (!gameLocal.pvs.InCurrentPVS(pvs, actorAreas, numActorAreas)) {
            continue;
        }
        const float distance = (actor->GetPhysics()->GetOrigin() - Origin()).LengthSqr();
        // The distance test comes first, so the sight test is skipped for actors that could not
        // win. With visible actors at squared distances 400, 900 and 100, the first is taken, the
        // second is passed over without a sight test and the third replaces the first. The null
        // test is needed because bestDistance starts at zero, which no distance is below.
        if ((best == nullptr || distance < bestDistance) && CanSee(actor, useFov != 0)) {
            best = actor;
            bestDistance = distance;
        }
    }
    // The set acquired above must be released before leaving. The loop has no early return, so
    // this one call covers every path; a return added inside the loop would leak the handle.
    gameLocal.pvs.FreeCurrentPVS(pvs);
    zkThread::ReturnEntity(best);
}

// An actor qualifies by standing in the cone of an enabled combat node among this AI's targets.
// There is no sight test, and the first match in slot order is returned, not the nearest.
void zkAI::Event_FindEnemyInCombatNodes() {
    if (gameLocal.InPlayerPVS(this)) {
        for (int i = 0; i < MAX_GENTITIES; i++) {
            zkActor* actor = SightTarget(*this, gameLocal.entities[i]);
            if (actor == nullptr) {
                continue;
            }
            for (int t = 0; t < targets.Num(); t++) {
                // Targets are kept as handles, which can resolve to null, so each one is looked up
                // and type-checked again before the cast.
                zkEntity* target = gameLocal.EntityForHandle(targets[t]);
                if (target == nullptr || !target->IsType(zkCombatNode::Type)) {
                    continue;
                }
                const auto* node = static_cast<const zkCombatNode*>(target);
                // Uses the actor's present position, whereas the nearest-node search below tests
                // the position where the enemy was seen.
                if (!node->IsDisabled() && node->ActorInCone(actor, actor->GetPhysics()->GetOrigin())) {
                    zkThread::ReturnEntity(actor);
                    return;
                }
            }
        }
    }
    zkThread::ReturnEntity(nullptr);
}

// A null entity has no enemies and an entity that is no actor is warned about; both give null.
void zkAI::Event_ClosestReachableEnemyOfEntity(zkEntity* team) {
    if (team == nullptr || !team->IsType(zkActor::Type)) {
        if (team != nullptr) {
            gameLocal.Warning("Entity '%s' is not an AI character or player", team->GetName());
        }
        zkThread::ReturnEntity(nullptr);
        return;
    }
    // Distances and paths start from this AI, while the list of enemies walked below belongs to
    // the entity passed in. The two need not be the same actor.
    const zkVec3& origin = Origin();
    // Area zero means that no reachable area was found near the AI. Every path test below then
    // fails and the answer is null.
    const int areaNum = PointReachableAreaNum(origin, 2.0f);
    zkActor* best = nullptr;
    float bestDistance = 0.0f;
    auto* actor = static_cast<zkActor*>(team);
    for (zkActor* ent = actor->EnemyList().Next(); ent != nullptr; ent = ent->EnemyNode().Next()) {
        if (ent->IsHidden()) {
            continue;
        }
        const float distance = (ent->GetPhysics()->GetOrigin() - origin).LengthSqr();
        // Distance is straight-line and squared, not path length. Skipping candidates that are no
        // closer avoids a path search for them.
        if (best != nullptr && distance >= bestDistance) {
            continue;
        }
        zkVec3 enemyPos;
        int enemyArea = 0;
        ent->GetAASLocation(aas, enemyPos, enemyArea);
        aasPathResult_t path;
        // The best distance changes only after a path is found, so an unreachable enemy never
        // shuts out a reachable one. With an unreachable enemy at squared distance 100 and a
        // reachable one at 400, the second is returned.
        if (areaNum != 0 && PathToGoal(path, areaNum, origin, enemyArea, enemyPos)) {
            best = ent;
            bestDistance = distance;
        }
    }
    zkThread::ReturnEntity(best);
}

// Returns the game's current alert entity if this AI could have heard it. A flag of zero accepts
// whatever raised the alert; a nonzero flag also demands that the AI would attack that entity on
// sight.
void zkAI::Event_HeardSound(int flag) {
    zkEntity* alert = gameLocal.GetAlertEntity();
    // The range constant is already squared, so it is compared with the squared length. The null
    // test has to stay first because the later conditions use the entity.
    if (alert != nullptr && (flag == 0 || (ReactionTo(alert) & REACTION_SIGHT) != 0) &&
        gameLocal.InPlayerPVS(this) && (alert->GetPhysics()->GetOrigin() - Origin()).LengthSqr() < HEARING_RANGE_SQR) {
        zkThread::ReturnEntity(alert);
        return;
    }
    zkThread::ReturnEntity(nullptr);
}

// Null is a valid way for scripts to drop the enemy. An entity that is not an actor produces a
// warning and leaves the current enemy as it was.
void zkAI::Event_SetEnemy(zkEntity* ent) {
    if (ent == nullptr) {
        ClearEnemy();
    } else if (!ent->IsType(zkActor::Type)) {
        gameLocal.Warning("'%s' is not an zkActor (player or ai controlled character)", ent->GetName());
    } else {
        SetEnemy(static_cast<zkActor*>(ent));
    }
}

void zkAI::Event_ClearEnemy() { ClearEnemy(); }

// The limit is the squared distance to the enemy's seen position, so a node must be nearer to the
// AI than the enemy is. For an enemy 300 units away the limit is 90000: a node 200 away (40000)
// qualifies and one 350 away (122500) does not.
void zkAI::Event_GetCombatNode() { ReturnNearestCombatNode((visibleEnemyPos - Origin()).LengthSqr()); }

// Sets the script's result itself, so a caller must not return another value afterwards. The limit
// is squared and exclusive.
void zkAI::ReturnNearestCombatNode(float maxDistanceSqr) {
    zkActor* enemyActor = EnemyActor();
    if (targets.Num() == 0 || enemyActor == nullptr || !EnemyPositionValid()) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    const zkVec3& origin = Origin();
    // Starting from the limit instead of from zero lets one comparison enforce both the maximum
    // range and the search for the nearest node.
    float bestDistance = maxDistanceSqr;
    zkEntity* best = nullptr;
    for (int t = 0; t < targets.Num(); t++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[t]);
        if (target == nullptr || !target->IsType(zkCombatNode::Type)) {
            continue;
        }
        const auto* node = static_cast<const zkCombatNode*>(target);
        // The cone is tested against the seen position, which matches the validity check above;
        // the enemy's real position may have changed since.
        if (node->IsDisabled() || !node->ActorInCone(enemyActor, visibleEnemyPos)) {
            continue;
        }
        const float distance = (node->GetPhysics()->GetOrigin() - origin).LengthSqr();
        if (distance < bestDistance) {
            best = target;
            bestDistance = distance;
        }
    }
    zkThread::ReturnEntity(best);
}

void zkAI::Event_EnemyInCombatCone(zkEntity* ent, int useCurrentPosition) {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr || targets.Num() == 0 || ent == nullptr || !ent->IsType(zkCombatNode::Type)) {
        zkThread::ReturnInt(0);
        return;
    }
    // A nonzero flag tests where the enemy is now, zero tests where it was seen. The answer can
    // differ once the enemy has moved out of sight.
    const zkVec3 at = useCurrentPosition != 0 ? enemyActor->GetPhysics()->GetOrigin() : visibleEnemyPos;
    zkThread::ReturnInt(static_cast<const zkCombatNode*>(ent)->ActorInCone(enemyActor, at) ? 1 : 0);
}

// ---- missiles ----

void zkAI::Event_MuzzleFlash(const char* jointName) {
    zkVec3 origin;
    // The view axis is the starting value handed to GetMuzzle, while the origin is left for that
    // call to fill in.
    zkMat3 axis = ViewAxisInWorld();
    GetMuzzle(jointName, origin, axis);
    CreateMuzzleFlash(origin, axis);
}

// Without a projectile this only warns and gives null, as launching does: a
// monster without a projectile must not end the map.
void zkAI::Event_CreateMissile(const char* jointName) {
    if (!SelectLaunchProjectile(nullptr)) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    zkVec3 muzzle;
    zkMat3 axis = ViewAxisInWorld();
    GetMuzzle(jointName, muzzle, axis);
    // The projectile is created facing along the forward row of the view axis, not along the axis
    // passed to GetMuzzle.
    zkProjectile* projectile = CreateProjectile(muzzle, ViewAxisInWorld()[0]);
    // An empty joint name binds the projectile to the body as a whole, so it follows the AI
    // without following a particular joint.
    if (jointName[0] != '\0') {
        projectile->BindToJoint(this, jointName, true);
    } else {
        projectile->Bind(this, true);
    }
    // The projectile stays pending after this event. A later launchMissile finds it and launches
    // it instead of creating a second one.
    zkThread::ReturnEntity(PendingProjectile());
}

// Aims at the current enemy, which may be null; fireMissileAtTarget differs by naming its target
// and passing false for the third argument.
void zkAI::Event_AttackMissile(const char* jointName) {
    zkThread::ReturnEntity(LaunchProjectile(jointName, GetEnemy(), true, nullptr));
}

void zkAI::Event_FireMissileAtTarget(const char* jointName, const char* targetName) {
    zkEntity* target = gameLocal.FindEntity(targetName);
    if (target == nullptr) {
        // A target name that matches nothing is raised as an error, a stricter response than the
        // warning for a missing projectile.
        gameLocal.Error("Entity '%s' not found for 'fireMissileAtTarget'", targetName);
    }
    zkThread::ReturnEntity(LaunchProjectile(jointName, target, false, nullptr));
}

void zkAI::Event_LaunchMissile(const zkVec3* origin, const zkVec3* angles) {
    if (!SelectLaunchProjectile(nullptr)) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    // The script's vector is read as three angles, and the first row of the resulting matrix is
    // the flight direction.
    const zkMat3 axis = zkAngles(angles->x, angles->y, angles->z).ToMat3();
    // Reuses the projectile that createMissile left pending and creates one only if there is none,
    // so the script may call the two events in sequence or this one alone.
    if (PendingProjectile() == nullptr) {
        CreateProjectile(*origin, axis[0]);
    }
    zkProjectile* projectile = PendingProjectile();
    // The start point is worked out with the projectile's own clip model, which is why the
    // projectile must exist first. The launch and the muzzle flash both use this adjusted point,
    // not the script's origin.
    const zkVec3 start = ClearLaunchPoint(projectile->GetPhysics()->GetClipModel(), *origin, axis);
    // Setting the result does not end the handler; the launch and the bookkeeping below still run.
    zkThread::ReturnEntity(projectile);
    projectile->LaunchWithDirection(start, axis[0], vec3Zero, 0.0f, 1.0f, 1.0f);
    // Without this reset the next launch would find the projectile already in flight and launch it
    // again instead of making a new one.
    pendingProjectile = 0;
    CreateMuzzleFlash(start, axis);
    lastAttackTime = gameLocal.time;
}

// ---- close attacks ----

void zkAI::Event_AttackMelee(const char* meleeDefName) { zkThread::ReturnInt(AttackMelee(meleeDefName) ? 1 : 0); }

void zkAI::Event_DirectDamage(zkEntity* victim, const char* damageDefName) { DirectDamage(damageDefName, victim); }

void zkAI::Event_RadiusDamageFromJoint(const char* jointName, const char* damageDefName) {
    // An empty name means the body's origin and gives no warning. An unknown name ends up at the
    // same place, but after a warning.
    const zkVec3 origin = jointName[0] != '\0' ? JointPositionOrWarn(jointName) : Origin();
    gameLocal.RadiusDamage(origin, this, this, this, this, damageDefName, 1.0f);
}

void zkAI::Event_AttackBegin(const char* name) { BeginAttack(name); }

void zkAI::Event_AttackEnd() { EndAttack(); }

// The joint's world position; after the warning for an unknown joint, the body's origin.
zkVec3 zkAI::JointPositionOrWarn(const char* jointName) {
    const int joint = animator.GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Warning("Unknown joint '%s' on %s", jointName, GetName());
        return Origin();
    }
    zkVec3 offset;
    zkMat3 jointAxis;
    animator.GetJointTransform(joint, gameLocal.time, offset, jointAxis);
    // The joint's offset is in model space, so the model offset is added before the turn into
    // world space and the body's origin after it. With a combined offset of (10, 0, 50), a body at
    // (100, 0, 0) and a view turned 90 degrees to the left, the result is (100, 10, 50).
    return Origin() + (offset + modelOffset) * ViewAxisInWorld();
}

void zkAI::Event_MeleeAttackToJoint(const char* jointName, const char* damageDefName) {
    // An unknown joint does not cancel the attack: the trace then runs from the eyes to the body's
    // origin.
    const zkVec3 end = JointPositionOrWarn(jointName);
    const zkVec3 start = GetEyePosition();
    if (ai_debugMove.GetBool()) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, start, end, USERCMD_MSEC, true);
    }
    traceResult_t trace;
    // No clip model is passed, unlike in the joint hit test, which sweeps the projectile's model
    // along its path.
    gameLocal.clip.TranslationWithPassThrough(trace, start, end, nullptr, mat3Identity, ATTACK_TRACE_CONTENTS,
                                              this);
    // A fraction of 1 means the trace reached its end unobstructed, so there is no entity to look
    // up.
    zkEntity* hit = trace.fraction < 1.0f ? gameLocal.GetTraceEntity(trace) : nullptr;
    // Whichever actor the trace meets takes the damage, whether or not it is the current enemy.
    // Anything else in the way absorbs the blow and the answer is 0.
    if (hit != nullptr && hit->IsType(zkActor::Type)) {
        DirectDamage(damageDefName, hit);
        zkThread::ReturnInt(1);
        return;
    }
    zkThread::ReturnInt(0);
}

// ---- hit tests ----

// Both hit events answer 0 without a visible enemy; otherwise the first of
// them in a frame traces and the rest of the frame reuses its answer.
template <class Trace>
void zkAI::ReturnHitCheck(const Trace& trace) {
    zkActor* enemyActor = EnemyActor();
    // Visibility is checked before the stored answer, so a lost enemy gives 0 even if a trace
    // succeeded earlier in the same frame. This path leaves the stored result alone.
    if (!AI_ENEMY_VISIBLE.Get() || enemyActor == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    // The stored answer is keyed by time alone, not by event or joint name. If a test from one
    // joint succeeds at time 1000, a test from another joint at time 1000 also answers 1 without
    // tracing.
    if (hitCheckTime != gameLocal.time) {
        hitCheckResult = trace(enemyActor);
        hitCheckTime = gameLocal.time;
    }
    zkThread::ReturnInt(hitCheckResult ? 1 : 0);
}

void zkAI::Event_CanHitEnemy() {
    ReturnHitCheck([this](zkActor* enemyActor) {
        const zkVec3 start = GetEyePosition();
        zkVec3 toEnemy = enemyActor->GetEyePosition() - start;
        // Normalizing first makes the trace length independent of the enemy's distance. The ray
        // passes through the enemy's eye position and on beyond it.
        toEnemy.Normalize();
        traceResult_t trace;
        gameLocal.clip.Translation(trace, start, start + toEnemy * HIT_TRACE_LENGTH, nullptr, mat3Identity,
                                   ATTACK_TRACE_CONTENTS, this);
        zkEntity* hit = gameLocal.GetTraceEntity(trace);
        // Three outcomes count as a hit: nothing in the way, the enemy itself, or another AI of a
        // different team standing in the line. A teammate or a wall gives false.
        return trace.fraction >= 1.0f || hit == enemyActor ||
               (hit != nullptr && hit->IsType(zkAI::Type) && static_cast<zkAI*>(hit)->GetTeam() != team);
    });
}

void zkAI::Event_CanHitEnemyFromAnim(const char* animName) {
    zkActor* enemyActor = EnemyActor();
    // Animation number 0 means that the name was not found on the legs channel, and the event then
    // answers 0.
    const int anim = GetAnim(ANIMCHANNEL_LEGS, animName);
    if (!AI_ENEMY_VISIBLE.Get() || enemyActor == nullptr || anim == 0) {
        zkThread::ReturnInt(0);
        return;
    }
    zkBounds near = physicsObj.GetAbsBounds();
    near.min -= zkVec3(TOUCH_EXPANSION, TOUCH_EXPANSION, TOUCH_EXPANSION);
    near.max += zkVec3(TOUCH_EXPANSION, TOUCH_EXPANSION, TOUCH_EXPANSION);
    // At touching range the aimed launch test is replaced by the plain eye trace. That handler
    // sets the script's result itself, hence the bare return, and it may reuse this frame's stored
    // answer, which the longer path below does not do.
    if (TouchesBounds(enemyActor->GetPhysics()->GetAbsBounds(), near)) {
        Event_CanHitEnemy();
        return;
    }
    const zkMat3 gravityAxis = GravityAxis();
    const zkVec3 toEnemy = visibleEnemyPos - Origin();
    // Dropping the component along gravity leaves a purely horizontal heading. With an upright
    // gravity axis, an enemy at (30, 40, 100) from the AI gives (30, 40, 0), which normalizes to
    // (0.6, 0.8, 0).
    zkVec3 flat(toEnemy * gravityAxis[0], toEnemy * gravityAxis[1], 0.0f);
    flat.Normalize();
    const zkMat3 axis = flat.ToMat3();
    // Offsets are indexed by animation number, and the table may be shorter than the animation
    // list. An animation beyond its end uses a zero offset, which puts the muzzle at the AI's
    // origin.
    const zkVec3 offset = anim < launchOffsets.Num() ? launchOffsets[anim] : vec3Zero;
    // The offset is turned toward the enemy rather than along the current view, so the test
    // answers as if the AI already faced its target. With the heading (0.6, 0.8, 0), an offset of
    // (20, 0, 50) becomes (12, 16, 50).
    const zkVec3 muzzle = Origin() + offset * axis;
    // Has to run before the projectile's clip model is used on the next line; the joint test keeps
    // the same order.
    BuildProjectileClipModel();
    const zkVec3 start = ClearLaunchPoint(projectileClipModel, muzzle, ViewAxisInWorld());
    zkVec3 dir;
    // Only the success of the aim matters here, so the computed direction is discarded.
    zkThread::ReturnInt(ComputeAimDirection(start, enemyActor, this, dir) ? 1 : 0);
}

void zkAI::Event_CanHitEnemyFromJoint(const char* jointName) {
    ReturnHitCheck([this, jointName](zkActor* enemyActor) {
        // Looked up inside the callback, so a wrong joint name is warned about when a trace really
        // runs and not when a stored answer is reused.
        const zkVec3 jointPos = JointPositionOrWarn(jointName);
        BuildProjectileClipModel();
        zkBounds projectileBounds = projectileClipModel->GetBounds();
        const zkVec3 start = LaunchStart(jointPos, projectileBounds);
        traceResult_t toJoint;
        // The first sweep moves the projectile's shape from its launch start to the joint. If
        // something blocks it, the endpoint lies short of the joint, and the second sweep starts
        // from there instead of from inside the obstacle.
        gameLocal.clip.Translation(toJoint, start, jointPos, projectileClipModel, mat3Identity, ATTACK_TRACE_CONTENTS,
                                   this);
        traceResult_t toEnemy;
        gameLocal.clip.Translation(toEnemy, toJoint.endpos, enemyActor->GetEyePosition(), projectileClipModel,
                                   mat3Identity, ATTACK_TRACE_CONTENTS, this);
        // Stricter than the eye test: an AI of another team standing in the way does not count as
        // a hit here.
        return toEnemy.fraction >= 1.0f || gameLocal.GetTraceEntity(toEnemy) == enemyActor;
    });
}

void zkAI::Event_EnemyPositionValid() { zkThread::ReturnInt(EnemyPositionValid() ? 1 : 0); }

void zkAI::Event_EntityInAttackCone(zkEntity* ent) {
    if (ent == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    const zkVec3 normal = physicsObj.GetGravityNormal();
    zkVec3 dir = ent->GetPhysics()->GetOrigin() - GetEyePosition();
    // Removes the part of the direction along gravity, so height differences do not affect the
    // cone. With a normal of (0, 0, -1), a direction of (30, 40, -20) has a dot product of 20 and
    // becomes (30, 40, 0).
    dir -= normal * (dir * normal);
    dir.Normalize();
    // The full width of the cone in degrees, 70 unless the spawn arguments say otherwise. Half of
    // it is allowed on either side.
    const float cone = spawnArgs.GetFloat("attack_cone", "70");
    // Measured from the yaw the AI is turning toward, not the one it has now. Wrapping the
    // difference matters near the half turn: an ideal yaw of 170 and a direction of -170 differ by
    // 340, which wraps to -20, so the entity is 20 degrees off and inside a 70-degree cone.
    // Exactly 35 would be outside.
    const float off = std::fabs(NormalizeYaw180(idealYaw - dir.ToYaw()));
    zkThread::ReturnInt(off < cone * 0.5f ? 1 : 0);
}
