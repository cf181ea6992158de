// How a monster moves and turns beyond the engine's AI: flying whose goal
// seeking the script can switch off, piloting a vehicle through the AI
// vehicle interface, wandering around its home, zipping to a point near its
// enemy, choosing attack points above it, and the turn questions its script
// asks.

#include <cmath>
#include <memory>
#include <vector>

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/gamesys/Utils.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/vehicles/Vehicle.h"
#include "renderer/material/Material.h"

namespace {

constexpr int FLY_BLOCK_PAUSE_MS = 500;
constexpr float PILOT_MOVE_RATE = 1.0f;
constexpr int SEARCH_DIRECTIONS = 8;
constexpr float SEARCH_STEP_DEGREES = 45.0f;
constexpr float ZIP_LANDING_LIFT = 0.25f;
constexpr int ATTACK_POINT_MASK =
    CONTENTS_SOLID | CONTENTS_MONSTERCLIP | CONTENTS_BODY | CONTENTS_FORCEFIELD | CONTENTS_HUNTERCLIP;
// The attack-point test counts only clip models linked with this number.
constexpr int ATTACK_POINT_BLOCKER_ID = -1;
constexpr int SEARCH_DEBUG_MS = 10000;
constexpr float DEBUG_ARROW_LIFT = 64.0f;
const zkVec4 DEBUG_KEPT(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 DEBUG_REJECTED(1.0f, 0.0f, 0.0f, 1.0f);

// The next search direction: a step on, kept within 0..360.
float NextSearchYaw(float yaw) {
    yaw += SEARCH_STEP_DEGREES;
    return yaw > 360.0f ? yaw - 360.0f : yaw;
}

zkVec3 SearchPoint(const zkVec3& center, float yaw, float range) {
    return center + zkAngles(0.0f, yaw, 0.0f).ToForward() * range;
}

void DrawSearchArrow(const zkVec3& at, bool kept) {
    if (ai_debugBrain.GetInteger() <= 0) {
        return;
    }
    RenderWorldDebugArrow(gameRenderWorld, kept ? DEBUG_KEPT : DEBUG_REJECTED,
                          at + zkVec3(0.0f, 0.0f, DEBUG_ARROW_LIFT), at, 4, SEARCH_DEBUG_MS);
}

// The zip box: "mins" and "maxs" when both are given, else one of "size" standing on the origin.
zkBounds ZipBounds(const zkDict& args) {
    zkVec3 mins;
    zkVec3 maxs;
    if (args.GetVector("mins", nullptr, mins) && args.GetVector("maxs", nullptr, maxs)) {
        return zkBounds(mins, maxs);
    }
    zkVec3 size;
    if (!args.GetVector("size", nullptr, size)) {
        return zkBounds(vec3Zero, vec3Zero);
    }
    return zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f), zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
}

}  // namespace

// ---- flying ----

void wqMonsterAI::FlyMove() {
    AI_BLOCKED.Set(false);
    if (move.command != MOVE_NONE && ReachedPos(move.destination, move.command)) {
        StopMove(MOVERESULT_DONE);
    }
    zkVec3 goalPos = Origin();
    if (move.command != MOVE_TO_POSITION_DIRECT) {
        zkVec3 vel = physicsObj.GetLinearVelocity();
        SteerToMoveGoal(goalPos);
        // The script switches seeking off to keep a velocity it gave the body itself.
        if (!AI_FLY_NO_SEEK.Get() && move.speed != 0.0f) {
            ApplyFlySeek(vel, goalPos);
        }
        AddFlyBob(vel);
        if (GetEnemy() != nullptr && move.command != MOVE_TO_POSITION) {
            AdjustFlyHeight(vel, goalPos);
        }
        AdjustFlySpeed(vel);
        physicsObj.SetLinearVelocity(vel);
    }
    FinishFlyMove(goalPos);
}

void wqMonsterAI::FinishFlyMove(const zkVec3& goalPos) {
    FlyTurn();
    RunFlyPhysics(goalPos);
}

void wqMonsterAI::RunFlyPhysics(const zkVec3& goalPos) {
    const zkVec3 oldOrigin = Origin();
    RunFlyStep();
    zkEntity* blocker = physicsObj.GetSlideMoveEntity();
    if (!af_push_moveables && attack.Length() > 0 && TestMeleeBounds()) {
        DirectDamage(attack.c_str(), GetEnemy());
    } else if (blocker != nullptr && blocker->IsType(zkMoveable::Type) && blocker->GetPhysics()->IsPushable()) {
        KickObstacles(viewAxis[0], kick_force, blocker);
    } else if (physicsObj.GetMoveResult() == MOVE_RESULT_BLOCKED) {
        move.blockTime = gameLocal.time + FLY_BLOCK_PAUSE_MS;
        AI_BLOCKED.Set(true);
    }
    if (Origin() != oldOrigin) {
        TouchTriggers();
    }
    if (ai_debugMove.GetBool()) {
        DrawFlyMoveDebug(oldOrigin, goalPos);
    }
}

void wqMonsterAI::FlyTurn() {
    zkEntity* goal = gameLocal.EntityForHandle(move.goalEntity);
    if (!FaceMoveCommand(goal) && move.speed > 0.0f) {
        wqVehicle* vehicle = InVehicle() ? pilotInterface.GetVehicle() : nullptr;
        const zkVec3& v = vehicle != nullptr ? vehicle->GetPhysics()->GetLinearVelocity()
                                             : physicsObj.GetLinearVelocity();
        if (v.x * v.x + v.y * v.y > MIN_TURN_SPEED_SQR) {
            if (vehicle != nullptr && goal != nullptr) {
                TurnTowardPoint(goal->GetPhysics()->GetOrigin());
            } else {
                TurnTowardYaw(v.ToYaw());
            }
        }
    }
    Turn();
}

// ---- piloting ----

bool wqMonsterAI::MoveToPosition(const zkVec3& pos, bool avoidEnemy) {
    if (!IsPiloting()) {
        return zkAI::MoveToPosition(pos, avoidEnemy);
    }
    pilotInterface.ThrustTowards(pos, PILOT_MOVE_RATE);
    return true;
}

bool wqMonsterAI::TurnTowardPoint(const zkVec3& pos) {
    if (!IsPiloting()) {
        return zkAI::TurnTowardPoint(pos);
    }
    pilotInterface.OrientTowards(pos, PILOT_TURN_RATE);
    return true;
}

// ---- wandering ----

bool wqMonsterAI::PickMoveDirection(const zkVec3& goal) {
    const int radius = spawnArgs.GetInt("wander_radius", "0");
    if (radius == 0) {
        return zkAI::PickMoveDirection(goal);
    }
    const zkVec3 r = wqUtils::RandomVector();
    const float range = static_cast<float>(radius);
    return zkAI::PickMoveDirection(wanderHome + zkVec3(r.x * range, r.y * range, 0.0f));
}

// ---- zipping ----

bool wqMonsterAI::ZipPointClear(const zkVec3& candidate, const zkClipModel* box) const {
    if (gameLocal.clip.Contents(candidate, box, mat3Identity, CONTENTS_MONSTERCLIP, this) != 0) {
        return false;
    }
    return aas == nullptr || IsPointReachable(candidate);
}

void wqMonsterAI::Event_FlyZip() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr || foe->health <= 0 || move.type != MOVEMODE_FLY) {
        return;
    }
    const float range = spawnArgs.GetFloat("zip_range", "700");
    const zkVec3& enemyOrigin = foe->GetPhysics()->GetOrigin();
    float yaw = (Origin() - enemyOrigin).ToYaw();
    const zkBounds bounds = ZipBounds(spawnArgs);
    // A box without volume (no size keys) is tested as the point itself.
    const zkVec3 extent = bounds.max - bounds.min;
    std::unique_ptr<zkClipModel> box;
    if (extent.x > 0.0f && extent.y > 0.0f && extent.z > 0.0f) {
        box = std::make_unique<zkClipModel>(zkTraceModel(bounds));
    }
    zkVec3 chosen = vec3Zero;
    for (int i = 0; i < SEARCH_DIRECTIONS; i++) {
        const zkVec3 candidate = SearchPoint(enemyOrigin, yaw, range);
        yaw = NextSearchYaw(yaw);
        const bool clear = ZipPointClear(candidate, box.get());
        DrawSearchArrow(candidate, clear);
        if (clear) {
            chosen = candidate;
            break;
        }
    }
    if (chosen == vec3Zero) {
        return;
    }
    physicsObj.SetOrigin(chosen + zkVec3(0.0f, 0.0f, ZIP_LANDING_LIFT));
    physicsObj.SetLinearVelocity(vec3Zero);
    zkVec3 toEnemy = enemyOrigin - Origin();
    toEnemy.Normalize();
    viewAxis = toEnemy.ToMat3();
    UpdateVisuals();
}

// ---- attack points ----

bool wqMonsterAI::AttackPointBlocked(const zkVec3& candidate) const {
    zkBounds placed;
    placed.FromTransformedBounds(physicsObj.GetBounds(), candidate, physicsObj.GetAxis());
    std::vector<zkClipModel*> models(zkClip::MAX_GATHERED);
    const int count =
        gameLocal.clip.ClipModelsTouchingBounds(placed, ATTACK_POINT_MASK, models.data(), zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        const zkClipModel* cm = models[i];
        const zkEntity* owner = cm->GetEntity();
        if (cm->GetId() != ATTACK_POINT_BLOCKER_ID || owner == nullptr || owner == this ||
            !owner->entityFlags.takedamage) {
            continue;
        }
        if ((cm->GetContents() & physicsObj.GetContents()) != 0) {
            return true;
        }
    }
    return false;
}

void wqMonsterAI::Event_GetAttackPoint() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        zkThread::ReturnVector(vec3Zero);
        return;
    }
    const float range = spawnArgs.GetFloat("attack_range", "500");
    const zkVec3 lift(0.0f, 0.0f, spawnArgs.GetFloat("attack_z", "300"));
    const zkVec3& enemyOrigin = foe->GetPhysics()->GetOrigin();
    float yaw = (Origin() - enemyOrigin).ToYaw();
    zkVec3 kept[SEARCH_DIRECTIONS];
    int numKept = 0;
    for (int i = 0; i < SEARCH_DIRECTIONS; i++) {
        const zkVec3 candidate = SearchPoint(enemyOrigin, yaw, range) + lift;
        yaw = NextSearchYaw(yaw);
        if (yaw == 180.0f) {
            continue;
        }
        const bool counts =
            !AttackPointBlocked(candidate) && aas != nullptr && aas->AreaAtPoint(candidate) != 0;
        DrawSearchArrow(candidate, counts);
        if (counts) {
            kept[numKept++] = candidate;
        }
    }
    zkThread::ReturnVector(numKept > 0 ? kept[gameLocal.RandomInt() % numKept] : vec3Zero);
}

// ---- turn questions ----

bool wqMonsterAI::GetTurnDirection(const zkVec3& point, float& angle) const {
    const zkMat3 worldView = viewAxis * physicsObj.GetAxis();
    const float e = worldView[0].ToYaw() * zkMath::DEG2RAD;
    const zkVec3 offset = point - Origin();
    // The view's yaw runs from 0 to a full turn: the point's angle is taken on that same circle.
    const float f = wqUtils::FullTurnAngleFromComponents(offset.x, offset.y);
    if (f > e) {
        const float d = f - e;
        angle = d <= zkMath::PI ? d : TURN_DIRECTION_CIRCLE - d;
        return d <= zkMath::PI;
    }
    const float d = e - f;
    angle = d <= zkMath::PI ? d : TURN_DIRECTION_CIRCLE - d;
    return d > zkMath::PI;
}

bool wqMonsterAI::FacingEnemy(float angle) const {
    const zkEntity* foe = GetEnemy();
    if (foe == nullptr || foe->health <= 0) {
        return false;
    }
    if (turn_rate == 0.0f) {
        return true;
    }
    const zkVec3 d = foe->GetPhysics()->GetOrigin() - Origin();
    const zkMat3 axis = physicsObj.GetAxis();
    const float enemyYaw = zkVec3(d * axis[0], d * axis[1], 0.0f).ToYaw();
    return std::fabs(NormalizeYaw180(currentYaw - enemyYaw)) < angle;
}

void wqMonsterAI::Event_FacingEnemy(float angle) { zkThread::ReturnInt(FacingEnemy(angle) ? 1 : 0); }

bool wqMonsterAI::IsPointReachable(const zkVec3& point) const {
    if (aas == nullptr) {
        return false;
    }
    const int fromArea = aas->AreaAtPoint(Origin());
    const int toArea = aas->AreaAtPoint(point);
    aasPathResult_t path;
    return fromArea != 0 && toArea != 0 && PathToGoal(path, fromArea, Origin(), toArea, point);
}
