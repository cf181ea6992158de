// The hunter's frame and its changes to the AI's legs: it strafes toward
// its goal while facing the enemy's side (telling the script which of four
// directions it moves in), stops when a body blocks it, notices when it
// has been stuck, arrives within a taller box, and records the enemy's
// position only when it sees the enemy.

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/player/Player.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/specific/spirit/SpiritProxy.h"

namespace {
constexpr float TOO_NEAR_POINT_SQR = 0.01f;
constexpr float SLIDE_REACH_ABOVE = 64.0f;
constexpr float WALK_REACH_ABOVE = 90.0f;
constexpr float DEBUG_ARROW_LENGTH = 100.0f;

// An angle brought into [0, 360).
float Wrap360(float angle) {
    float wrapped = std::fmod(angle, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// An angle brought into [0, 360), then above 180 reduced by 360.
float WrapIdeal(float angle) {
    const float wrapped = Wrap360(angle);
    return wrapped > 180.0f ? wrapped - 360.0f : wrapped;
}

bool InBox(const zkVec3& p, const zkVec3& origin, float side, float above) {
    return p.x >= origin.x - side && p.x <= origin.x + side && p.y >= origin.y - side && p.y <= origin.y + side &&
           p.z >= origin.z - zkAI::REACH_BELOW && p.z <= origin.z + above;
}
}  // namespace

// ---- the frame ----

void wqHunterSimple::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    wqMonsterAI::Think();
    UpdateFlashlight();
    UpdateLaserSight();
    DrawDebugTexts();
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return;
    }
    // Once the spirit's body has been watched long enough, the hunter turns to the player; a server
    // without a local player leaves it on the body.
    if (nextSpiritCheckTime > 0 && nextSpiritCheckTime < gameLocal.time && foe->IsType(wqSpiritProxy::Type)) {
        nextSpiritCheckTime = 0;
        TakeEnemy(gameLocal.GetLocalPlayer());
    }
    // Counted on the client clock, which a network client's replayed frames do not wind back.
    if (AI_ENEMY_VISIBLE.Get()) {
        AI_ENEMY_LAST_SEEN.Set(std::trunc(static_cast<float>(gameLocal.clientFrameTime) * 0.001f));
    }
    if (foe->health < spawnArgs.GetInt("health_warning", "25")) {
        AI_ENEMY_HEALTH_LOW.Set(true);
    }
}

// ---- turning ----

bool wqHunterSimple::TurnTowardPoint(const zkVec3& pos) {
    if (ScriptInVehicle() && InVehicle()) {
        pilotInterface.OrientTowards(pos, PILOT_TURN_RATE);
        return true;
    }
    const zkVec3 d = pos - physicsObj.GetOrigin();
    const zkMat3& axis = physicsObj.GetAxis();
    const zkVec3 local(d * axis[0], d * axis[1], 0.0f);
    const float d2 = local.x * local.x + local.y * local.y;
    if (d2 <= NEAR_POINT_SQR && (d2 <= TOO_NEAR_POINT_SQR || GetEnemy() != nullptr)) {
        return FacingIdeal();
    }
    if (AI_DIR_MOVEMENT.Get()) {
        if (!AI_PATHING.Get() && GetEnemy() != nullptr) {
            ChooseDirection(pos, local);
            return FacingIdeal();
        }
        AI_DIR_MOVEMENT.Set(false);
    }
    idealYaw = NormalizeYaw180(local.ToYaw());
    AI_DIR.Set(0.0f);
    return FacingIdeal();
}

// Faces the enemy's side while moving toward the point; the choice holds for a second.
void wqHunterSimple::ChooseDirection(const zkVec3& pos, const zkVec3& local) {
    const float d2 = local.x * local.x + local.y * local.y;
    if (static_cast<float>(gameLocal.time) <= AI_NEXT_DIR_TIME.Get() || d2 <= NEAR_POINT_SQR) {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    const float toEnemy = (GetEnemy()->GetPhysics()->GetOrigin() - origin).ToYaw();
    const float toGoal = (pos - origin).ToYaw();
    const float diff = Wrap360(toEnemy - toGoal);
    AI_NEXT_DIR_TIME.Set(static_cast<float>(gameLocal.time + DIR_HOLD_MS));
    const float travel = local.ToYaw();
    float direction = 0.0f;
    float turn = 0.0f;
    if (diff >= 135.0f && diff < 225.0f) {
        direction = 4.0f;
        turn = 180.0f;
    } else if (diff >= 45.0f && diff < 135.0f) {
        direction = 6.0f;
        turn = 90.0f;
    } else if (diff >= 225.0f && diff < 315.0f) {
        direction = 2.0f;
        turn = 270.0f;
    }
    AI_DIR.Set(direction);
    idealYaw = WrapIdeal(travel + turn);
}

// ---- moving ----

void wqHunterSimple::AnimMove() {
    const zkVec3 oldOrigin = physicsObj.GetOrigin();
    zkAI::AnimMove();
    if (ai_debugBrain.GetBool()) {
        zkVec3 moved = physicsObj.GetOrigin() - oldOrigin;
        moved.Normalize();
        const zkVec3& origin = physicsObj.GetOrigin();
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, origin, origin + moved * DEBUG_ARROW_LENGTH, 10, 1);
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, origin,
                              origin + renderEntity.axis[1] * DEBUG_ARROW_LENGTH, 10, 1);
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, origin,
                              origin + physicsObj.GetAxis()[2] * DEBUG_ARROW_LENGTH, 10, 1);
    }
}

// The stride is the animation's own, whatever the model modifier.
float wqHunterSimple::StrideScale() const { return 1.0f; }

bool wqHunterSimple::TestAnimMoveMelee() { return TestMeleeBounds(); }

bool wqHunterSimple::ReactToAnimMoveBlocker(zkEntity* blocker) {
    HandleSlideBlocker(blocker);
    return true;
}

// "ai_debugMove" draws all of the AI's walk but its trail; the hunter's own "ai_debugBrain"
// arrows show the step.
bool wqHunterSimple::DrawsAnimMoveTrail() const { return false; }

// Kept for the save only: where the last walk went around an obstacle. The
// slide steers through the same code but is the AI's own, so it leaves it.
void wqHunterSimple::NoteAvoidDestination(const zkVec3& steerPos) {
    if (move.type == MOVEMODE_ANIM && move.command != MOVE_WANDER) {
        avoidDestination = steerPos;
    }
}

// A body in the way stops the hunter; a loose object is kicked aside whatever the command.
void wqHunterSimple::HandleSlideBlocker(zkEntity* blocker) {
    if (blocker == nullptr) {
        return;
    }
    AI_BLOCKED.Set(true);
    AI_NEXT_DIR_TIME.Set(0.0f);
    if (blocker->IsType(zkAI::Type)) {
        StopMove(MOVERESULT_BLOCKED_MONSTER);
    } else {
        KickPushableBlocker(blocker);
    }
}

void wqHunterSimple::CheckBlocked() {
    if (move.command < NUM_NONMOVING_COMMANDS || !ai_blockedFailSafe.GetBool() || blockedRadius < 0.0f ||
        GetEnemy() == nullptr || AI_PATHING.Get() || gameLocal.time <= nextFailSafeCheckTime) {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    if ((failSafePosition - origin).Length() < blockedRadius) {
        AI_BLOCKED_FAILSAFE.Set(true);
    }
    failSafePosition = origin;
    nextFailSafeCheckTime = gameLocal.time + blockedMoveTime;
}

bool wqHunterSimple::ReachedPos(const zkVec3& pos, int moveCommand) const {
    const zkVec3& origin = physicsObj.GetOrigin();
    if (move.type == MOVEMODE_SLIDE) {
        return InBox(pos, origin, SLIDE_REACH_SIDE, SLIDE_REACH_ABOVE);
    }
    if (moveCommand == MOVE_TO_ENEMY || moveCommand == MOVE_TO_ENTITY) {
        const zkBounds& body = physicsObj.GetAbsBounds();
        const zkVec3 margin(ENTITY_REACH_MARGIN, ENTITY_REACH_MARGIN, ENTITY_REACH_MARGIN);
        const zkVec3 low = pos - margin;
        const zkVec3 high = pos + margin;
        return low.x <= body.max.x && high.x >= body.min.x && low.y <= body.max.y && high.y >= body.min.y &&
               low.z <= body.max.z && high.z >= body.min.z;
    }
    return InBox(pos, origin, WALK_REACH_SIDE, WALK_REACH_ABOVE);
}

// ---- the enemy's position ----

// Unlike the monster base, an enemy the hunter cannot see is never recorded.
void wqHunterSimple::UpdateEnemyPosition() {
    zkActor* current = EnemyActor();
    if (current == nullptr) {
        return;
    }
    UpdateReachableEnemyPos(current);
    UpdateEnemySight(current);
    if (ai_debugMove.GetBool()) {
        DrawEnemyPositions(current, DEBUG_GREY, visibleReachableEnemyPos, DEBUG_WHITE);
    }
}
