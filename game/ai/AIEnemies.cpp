// The AI's enemy: choosing and dropping it, judging other actors by team and
// rank, and keeping the picture of where the enemy was last seen and where
// it could last be reached.

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/ai/PVS.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// Keeps the AI's enemy as an entity handle plus remembered points: where it was last noticed and
// where it could last be reached. SetEnemy and ClearEnemy change the handle, the link in the
// enemy's list and the AI_ENEMY flags together, so these stay in step. UpdateEnemyPosition then
// refreshes the points and flags, and EnemyPositionValid judges whether the remembered sighting
// can still hold. ReactionTo stands apart: it rates an entity and changes nothing.
constexpr int ENEMY_DEBUG_MS = 16;
const zkVec4 COLOUR_REACHABLE_ENEMY(0.75f, 0.75f, 0.75f, 1.0f);
const zkVec4 COLOUR_VISIBLE_REACHABLE_ENEMY(1.0f, 1.0f, 1.0f, 1.0f);
constexpr int SIGHT_POINT_CONTENTS = CONTENTS_MASK_SOLID_AND_FORCEFIELD;

bool OnLadder(const zkActor* actor) {
    const zkPhysics* physics = actor->GetPhysics();
    return physics != nullptr && physics->IsType(zkPhysics_Player::Type) &&
           static_cast<const zkPhysics_Player*>(physics)->OnLadder();
}

}  // namespace

// The handle is resolved anew on each call, so callers must be ready for null.
zkEntity* zkAI::GetEnemy() const { return gameLocal.EntityForHandle(enemy); }

zkActor* zkAI::EnemyActor() const {
    zkEntity* ent = GetEnemy();
    return ent != nullptr && ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent) : nullptr;
}

void zkAI::SetEnemy(zkActor* newEnemy) {
    if (AI_DEAD.Get()) {
        ClearEnemy();
        return;
    }
    // Lowered before the null test because ClearEnemy raises it again: after SetEnemy(nullptr) the
    // flag reads true.
    AI_ENEMY_DEAD.Set(false);
    if (newEnemy == nullptr) {
        ClearEnemy();
        return;
    }
    if (GetEnemy() == newEnemy) {
        return;
    }
    enemy = gameLocal.HandleOf(newEnemy);
    enemyNode.AddToEnd(newEnemy->EnemyList());
    // The newcomer is already linked into its enemy list here; EnemyDead takes the link and the
    // handle back out.
    if (newEnemy->health < 1) {
        EnemyDead();
        return;
    }
    int areaNum = 0;
    newEnemy->GetAASLocation(aas, reachableEnemyPos, areaNum);
    RecordEnemyPosition();
    SelectChatterSound();
    // Both reachable points start at the recorded sighting and move into a navigation area only
    // when one lies near it.
    reachableEnemyPos = visibleEnemyPos;
    visibleReachableEnemyPos = visibleEnemyPos;
    const int area = PointReachableAreaNum(reachableEnemyPos, 1.0f);
    if (aas != nullptr && area != 0) {
        aas->PushPointIntoArea(area, reachableEnemyPos);
        visibleReachableEnemyPos = reachableEnemyPos;
    }
}

void zkAI::ClearEnemy() {
    // Only a running chase is stopped here, since its goal is about to vanish.
    if (move.command == MOVE_TO_ENEMY) {
        StopMove(MOVERESULT_NO_DESTINATION);
    }
    enemyNode.Remove();
    enemy = 0;
    SelectChatterSound();
    AI_ENEMY_IN_FOV.Set(false);
    AI_ENEMY_VISIBLE.Set(false);
    // True means that there is no living enemy, so it is also set when a live one is merely
    // dropped.
    AI_ENEMY_DEAD.Set(true);
}

void zkAI::EnemyDead() {
    ClearEnemy();
    AI_ENEMY_DEAD.Set(true);
}

int zkAI::ReactionTo(const zkEntity* ent) const {
    if (ent->health < 1 || ent->IsHidden()) {
        return 0;
    }
    if (!ent->IsType(zkActor::Type)) {
        return 0;
    }
    if (ent->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(ent)->noclip) {
        return 0;
    }
    const auto* actor = static_cast<const zkActor*>(ent);
    if (actor->GetTeam() != team) {
        // A notarget entity of another team can still provoke by damage or activation, but not by
        // being seen.
        return ent->entityFlags.notarget ? REACTION_DAMAGE | REACTION_ACTIVATE
                                         : REACTION_DAMAGE | REACTION_ACTIVATE | REACTION_SIGHT;
    }
    // Teammates matter only to an AI with a rank: rank 2 answers damage from rank 1, but ignores a
    // teammate of rank 2 or higher.
    if (rank != 0 && actor->GetRank() < rank) {
        return REACTION_DAMAGE;
    }
    return 0;
}

void zkAI::UpdateEnemyPosition() {
    zkActor* current = EnemyActor();
    if (current == nullptr) {
        return;
    }
    const zkVec3& origin = Origin();
    zkVec3 floorPos = current->GetPhysics()->GetOrigin();
    bool onGround = true;
    // For a flyer the enemy's own origin serves as the goal and no floor is needed. Otherwise an
    // enemy in mid-air or on a ladder leaves the old reachable point standing.
    if (move.type != MOVEMODE_FLY) {
        onGround = current->GetFloorPos(FLOOR_SEARCH_DISTANCE, floorPos) && !OnLadder(current);
    }
    if (onGround) {
        if (aas == nullptr) {
            reachableEnemyPos = floorPos;
        } else {
            const int enemyArea = PointReachableAreaNum(floorPos, 1.0f);
            aasPathResult_t path;
            // The point moves only when a path joins both areas, so it keeps the last place that
            // could be reached.
            if (enemyArea != 0 &&
                PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, enemyArea, floorPos)) {
                reachableEnemyPos = floorPos;
            }
        }
    }
    // Both flags are lowered first and the view flag is raised only inside the sight branch, so in
    // view implies visible.
    AI_ENEMY_IN_FOV.Set(false);
    AI_ENEMY_VISIBLE.Set(false);
    if (CanSee(current, false)) {
        AI_ENEMY_VISIBLE.Set(true);
        if (IsInFieldOfView(current->GetPhysics()->GetOrigin())) {
            AI_ENEMY_IN_FOV.Set(true);
        }
        // Hearing records the position too, but leaves AI_ENEMY_VISIBLE false.
        RecordEnemyPosition();
    } else if (gameLocal.GetAlertEntity() == current &&
               (current->GetPhysics()->GetOrigin() - origin).LengthSqr() < HEARING_RANGE_SQR) {
        RecordEnemyPosition();
    }
    if (ai_debugMove.GetBool()) {
        DrawEnemyBoundsAt(current, reachableEnemyPos, COLOUR_REACHABLE_ENEMY);
        DrawEnemyBoundsAt(current, visibleReachableEnemyPos, COLOUR_VISIBLE_REACHABLE_ENEMY);
    }
}

void zkAI::DrawEnemyBoundsAt(const zkActor* current, const zkVec3& pos, const zkVec4& colour) const {
    const zkBounds& local = current->GetPhysics()->GetBounds();
    RenderWorldDebugBounds(gameRenderWorld, colour, zkBounds(local.min + pos, local.max + pos), ENEMY_DEBUG_MS);
}

bool zkAI::EnemyPositionValid() const {
    if (GetEnemy() == nullptr) {
        return false;
    }
    if (AI_ENEMY_VISIBLE.Get()) {
        return true;
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), visibleEnemyPos + enemyEyeOffset, nullptr, mat3Identity,
                               CONTENTS_OPAQUE, this);
    // A blocked trace, say fraction 0.4, means the remembered spot is out of sight and the enemy
    // may still be there. A clear one shows the spot without the enemy visible, so the memory no
    // longer holds.
    return trace.fraction < 1.0f;
}

bool zkAI::ActorCanSeePoint(zkActor* actor, const zkVec3& actorOrigin, const zkVec3& point) const {
    int actorAreas[MAX_PVS_AREAS];
    const int numActorAreas = gameLocal.pvs.GetPVSAreas(actor->GetPhysics()->GetAbsBounds(), actorAreas, MAX_PVS_AREAS);
    const pvsHandle_t handle = gameLocal.pvs.SetupCurrentPVSFromAreas(actorAreas, numActorAreas);
    int ownAreas[MAX_PVS_AREAS];
    const int numOwnAreas = gameLocal.pvs.GetPVSAreas(physicsObj.GetAbsBounds(), ownAreas, MAX_PVS_AREAS);
    const bool inView = gameLocal.pvs.InCurrentPVS(handle, ownAreas, numOwnAreas);
    // Freed before the result is tested, so the early return does not leak the handle.
    gameLocal.pvs.FreeCurrentPVS(handle);
    if (!inView) {
        return false;
    }
    const zkVec3 eye = actorOrigin + actor->GetEyeOffset();
    zkVec3 target = point + zkVec3(0.0f, 0.0f, 1.0f);
    auto& body = const_cast<wqPhysics_AI&>(physicsObj);
    body.DisableClip();
    bool visible = false;
    // The first trace aims one unit above the point, the second a body height further up: with
    // bounds from 0 to 74, at 1 and then 75. The loop has no early return, so the clipping
    // switched off above is restored on each path.
    for (int attempt = 0; attempt < 2 && !visible; attempt++) {
        traceResult_t trace;
        gameLocal.clip.Translation(trace, eye, target, nullptr, mat3Identity, SIGHT_POINT_CONTENTS, actor);
        visible = trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == this;
        const zkBounds& bounds = physicsObj.GetBounds();
        target.z += bounds.max.z - bounds.min.z;
    }
    body.EnableClip();
    return visible;
}
