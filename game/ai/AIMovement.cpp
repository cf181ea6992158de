// The per-frame move handlers of the five move types and what they share:
// the steering point of the running command, reaching a goal, steering
// around obstacles, kicking loose objects away, the blocked test and the
// direction search used where no path is to be had.

#include <cmath>

#include "baselib/math/Math.h"
#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/ai/AI.h"
#include "game/ai/ObstacleAvoidance.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/actor/Physics_Player.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// Upper side of the box that ReachedPos lays around the origin, so a goal point up to 64 units
// above the AI's origin still counts as reached.
constexpr float REACH_ABOVE = 64.0f;
constexpr float STEER_DISTANCE = 2048.0f;
// Passed to PredictPath as a speed along the heading. With the 1000 ms the probes run for, a probe
// looks 48 units ahead.
constexpr float PROBE_DISTANCE = 48.0f;
constexpr float FLOOR_PROBE = 1024.0f;
constexpr float CEILING_PROBE = 256.0f;
constexpr float CLIMB_STEP = 64.0f;
constexpr float KICK_REACH = 32.0f;
constexpr float KICK_MARGIN = 8.0f;
// Milliseconds for which a blocked flyer goes without the path search; FlyMove adds them to the
// game time and FindMovePos waits for the sum to pass.
constexpr int FLY_BLOCK_PAUSE = 500;
constexpr int WANDER_MIN_TIME = 500;
constexpr float WANDER_RANDOM_TIME = 500.0f;
constexpr float MELEE_MARGIN = 4.0f;
constexpr int MELEE_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
constexpr float OBSTACLE_TOUCH_MARGIN = 2.0f;
// A walker's probe also fails at a ledge or an obstacle area, while a flyer's probe stops at
// SE_BLOCKED alone.
constexpr int WALK_STOP_EVENTS = SE_BLOCKED | SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE;
// Lies outside the compass headings 0 to 315, so it can't be mistaken for a real one.
constexpr int NO_DIRECTION = -1;
// The render parameter holding the model modifier's value, and the bound below which it scales strides.
constexpr int MODIFIER_VALUE_PARM = 10;
constexpr float MAX_STRIDE_MODIFIER = 2.0f;

// The % operator keeps the sign of a negative yaw, hence the correction: -90 stays -90 and becomes
// 270, while 360 becomes 0.
int NormalizeCompass(int yaw) {
    yaw %= 360;
    return yaw < 0 ? yaw + 360 : yaw;
}

// The faces belong to the box, so a point exactly on the edge counts as inside.
bool Contains(const zkBounds& bounds, const zkVec3& point) {
    for (int axis = 0; axis < 3; axis++) {
        if (point[axis] < bounds.min[axis] || point[axis] > bounds.max[axis]) {
            return false;
        }
    }
    return true;
}

zkBounds Expanded(const zkBounds& bounds, float margin) {
    return zkBounds(bounds.min - zkVec3(margin, margin, margin), bounds.max + zkVec3(margin, margin, margin));
}

zkBounds Translated(const zkBounds& bounds, const zkVec3& offset) {
    return zkBounds(bounds.min + offset, bounds.max + offset);
}

// Boxes that merely touch count as intersecting, because only a real gap on some axis separates
// them.
bool Intersect(const zkBounds& a, const zkBounds& b) {
    for (int axis = 0; axis < 3; axis++) {
        if (a.max[axis] < b.min[axis] || a.min[axis] > b.max[axis]) {
            return false;
        }
    }
    return true;
}

// Takes v from the frame of axis into the frame its rows are given in, by summing the rows
// weighted with v's components.
zkVec3 ThroughAxis(const zkVec3& v, const zkMat3& axis) { return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z; }

}  // namespace

// ---- goals ----

bool zkAI::ReachedPos(const zkVec3& pos, int moveCommand) const {
    const zkVec3& origin = Origin();
    if (move.type == MOVEMODE_SLIDE) {
        const zkBounds box(origin + zkVec3(-SLIDE_REACH_SIDE, -SLIDE_REACH_SIDE, -REACH_BELOW),
                           origin + zkVec3(SLIDE_REACH_SIDE, SLIDE_REACH_SIDE, REACH_ABOVE));
        return Contains(box, pos);
    }
    if (moveCommand == MOVE_TO_ENEMY || moveCommand == MOVE_TO_ENTITY) {
        return Contains(Expanded(physicsObj.GetAbsBounds(), ENTITY_REACH_MARGIN), pos);
    }
    const zkBounds box(origin + zkVec3(-WALK_REACH_SIDE, -WALK_REACH_SIDE, -REACH_BELOW),
                       origin + zkVec3(WALK_REACH_SIDE, WALK_REACH_SIDE, REACH_ABOVE));
    return Contains(box, pos);
}

// Looks the handle up anew on each call, since the entity may have gone since the command was
// given. ent is written either way and is null when the result is false.
bool zkAI::LiveGoalEntity(zkEntity*& ent) const {
    ent = gameLocal.EntityForHandle(move.goalEntity);
    return ent != nullptr;
}

bool zkAI::GetMovePos(zkVec3& goalPos) {
    // Copied before the search, because FindMovePos may stop the move or change its goal and the
    // debug drawing wants the point the search began from.
    const zkVec3 origin = Origin();
    const bool steering = FindMovePos(goalPos);
    if (ai_debugMove.GetBool()) {
        DrawMovePosDebug(origin, goalPos);
    }
    return steering;
}

// True means goalPos is a point to steer at, with obstacle avoidance on top. False means there is
// nothing to steer for: the command faces something, slides, goes direct, has arrived or has
// failed. goalPos is set in all these cases, to the destination or the AI's own origin.
bool zkAI::FindMovePos(zkVec3& goalPos) {
    const zkVec3 origin = Origin();
    goalPos = origin;
    switch (move.command) {
        case MOVE_NONE:
        case MOVE_FACE_ENEMY:
        case MOVE_FACE_ENTITY:
            goalPos = move.destination;
            return false;
        // Returns false even while still under way, so the callers neither avoid obstacles nor
        // turn toward the point for this command.
        case MOVE_TO_POSITION_DIRECT:
            goalPos = move.destination;
            if (ReachedPos(move.destination, move.command)) {
                StopMove(MOVERESULT_DONE);
            }
            return false;
        // The slide's position depends on time alone and comes from SlideGoal, so goalPos stays at
        // the origin.
        case MOVE_SLIDE_TO_POSITION:
            return false;
        case MOVE_TO_ENTITY: {
            zkEntity* goal = nullptr;
            // goal is null here when the entity has gone, and MoveToEntity is called with that
            // null too.
            LiveGoalEntity(goal);
            MoveToEntity(goal);
            break;
        }
        default:
            break;
    }
    // Set before the tests below, so that StopMove or the obstacle check can replace it with a
    // more exact result in the same frame.
    move.status = MOVERESULT_MOVING;
    // While a block pause runs, both the arrival test and the path search are skipped and the AI
    // goes by the direction search below.
    if (move.blockTime < gameLocal.time) {
        // Wandering takes a new destination here and skips the arrival test, so it never ends by
        // arriving.
        if (move.command == MOVE_WANDER) {
            move.destination = WanderDestination();
        } else if (ReachedPos(move.destination, move.command)) {
            StopMove(MOVERESULT_DONE);
            goalPos = Origin();
            return false;
        }
        if (aas != nullptr && move.goalAreaNum != 0) {
            aasPathResult_t path;
            if (PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, move.goalAreaNum, move.destination)) {
                goalPos = path.moveGoal;
                // Zero makes the kept heading count as expired. The first frame without a path
                // then picks a new direction instead of resuming one from before the path was
                // found.
                move.nextWanderTime = 0;
                AI_DEST_UNREACHABLE.Set(false);
                return true;
            }
            // Not a return: the destination is flagged, but the AI still tries to get nearer
            // through the direction search.
            AI_DEST_UNREACHABLE.Set(true);
        }
    }
    // A heading is kept until its time runs out, but is probed again each frame. This probe also
    // refreshes move.direction, which the steering point below is built from.
    if (move.nextWanderTime < gameLocal.time || !TryMoveDirection(move.wanderYaw)) {
        if (!PickMoveDirection(move.destination)) {
            StopMove(MOVERESULT_UNREACHABLE);
            AI_DEST_UNREACHABLE.Set(true);
            goalPos = origin;
            return false;
        }
    }
    // The point lies far out along the heading, so it gives a direction to steer in and not a
    // place to arrive at.
    goalPos = origin + move.direction * STEER_DISTANCE;
    return true;
}

// ---- the direction search ----

bool zkAI::TryCandidate(int yaw, int turnAround) {
    return yaw != NO_DIRECTION && yaw != turnAround && TryMoveDirection(static_cast<float>(yaw));
}

// Tries headings in falling order of promise: the diagonal toward the goal, its two single axes,
// the present heading, a sweep of the compass, and last the way back. The first heading whose
// probe succeeds is left in move.wanderYaw and move.direction. If none does, the move stops as
// unreachable.
bool zkAI::PickMoveDirection(const zkVec3& goal) {
    const float wait = WANDER_RANDOM_TIME * gameLocal.RandomFraction();
    // The new heading holds for 500 ms plus a random share of another 500, so AIs that start
    // together don't all turn together.
    move.nextWanderTime = static_cast<int>(static_cast<float>(gameLocal.time + WANDER_MIN_TIME) + wait);
    // The cast cuts toward zero, so the yaw drops to the multiple of 45 nearer zero: 100 gives 2 *
    // 45 = 90, and -100 gives -90, which becomes 270.
    const int oldDir = NormalizeCompass(static_cast<int>(currentYaw / 45.0f) * 45);
    const int turnAround = NormalizeCompass(oldDir - 180);
    const float dx = goal.x - Origin().x;
    const float dy = goal.y - Origin().y;
    // An offset of 10 units or less on an axis counts as none, so that axis offers no heading.
    int d1 = dx > 10.0f ? 0 : (dx < -10.0f ? 180 : NO_DIRECTION);
    int d2 = dy < -10.0f ? 270 : (dy > 10.0f ? 90 : NO_DIRECTION);
    if (d1 != NO_DIRECTION && d2 != NO_DIRECTION) {
        // With the goal at dx = 100 and dy = -50, d1 is 0 and d2 is 270, so the diagonal tried
        // first is 315.
        const int diagonal = d1 == 0 ? (d2 == 90 ? 45 : 315) : (d2 == 90 ? 135 : 225);
        if (TryCandidate(diagonal, turnAround)) {
            return true;
        }
    }
    // When the y offset is the larger one, the y axis is always tried first; otherwise chance
    // decides which axis leads.
    if ((gameLocal.RandomInt() & 1) != 0 || std::fabs(dy) > std::fabs(dx)) {
        std::swap(d1, d2);
    }
    if (TryCandidate(d1, turnAround) || TryCandidate(d2, turnAround)) {
        return true;
    }
    if (TryMoveDirection(static_cast<float>(oldDir))) {
        return true;
    }
    // The sweep runs up or down at random, so that no side is favoured when several headings are
    // open.
    if ((gameLocal.RandomInt() & 1) != 0) {
        for (int yaw = 0; yaw <= 315; yaw += 45) {
            if (TryCandidate(yaw, turnAround)) {
                return true;
            }
        }
    } else {
        for (int yaw = 315; yaw >= 0; yaw -= 45) {
            if (TryCandidate(yaw, turnAround)) {
                return true;
            }
        }
    }
    if (TryMoveDirection(static_cast<float>(turnAround))) {
        return true;
    }
    StopMove(MOVERESULT_UNREACHABLE);
    return false;
}

// Stores the heading before testing it, so after a failure move.wanderYaw and move.direction hold
// the rejected one. For a flyer a success may also have changed direction.z. Callers must read
// move.direction only after a true result.
bool zkAI::TryMoveDirection(float yaw) {
    move.wanderYaw = yaw;
    move.direction = zkAngles(0.0f, yaw, 0.0f).ToForward();
    pathPrediction_t path;
    const int stopEvents = move.type == MOVEMODE_FLY ? SE_BLOCKED : WALK_STOP_EVENTS;
    PredictPath(this, aas, Origin(), move.direction * PROBE_DISTANCE, 1000, 1000, stopEvents, path);
    // The entity being chased is no obstacle: a probe that ends against it means the heading leads
    // to the goal.
    if (path.blockingEntity != nullptr && (move.command == MOVE_TO_ENEMY || move.command == MOVE_TO_ENTITY) &&
        path.blockingEntity == gameLocal.EntityForHandle(move.goalEntity)) {
        return true;
    }
    // An endEvent of 0 means the probe ran its whole time without a stop event. Only a blocked
    // flyer gets a second chance.
    if (move.type != MOVEMODE_FLY || path.endEvent != SE_BLOCKED) {
        return path.endEvent == 0;
    }
    return FlyerDirection(path);
}

// A blocked flyer tries the same heading from the floor below it, then climbing toward the ceiling.
bool zkAI::FlyerDirection(const pathPrediction_t& blocked) {
    // Takes the velocity the blocked probe ended with and scales it back by the probe speed, so
    // that it can be multiplied by PROBE_DISTANCE again in the probes below.
    move.direction = blocked.endVelocity / PROBE_DISTANCE;
    const zkVec3& origin = Origin();
    pathPrediction_t probe;
    // Finds the lowest point straight below, at most 1024 units down, as the start for the low
    // probe.
    PredictPath(this, aas, origin, zkVec3(0.0f, 0.0f, -FLOOR_PROBE), 1000, 1000, SE_BLOCKED, probe);
    const zkVec3 floor = probe.endPos;
    PredictPath(this, aas, floor, move.direction * PROBE_DISTANCE, 1000, 1000, SE_BLOCKED, probe);
    if (probe.endEvent == 0) {
        // With z at -1 the steering point of FindMovePos lies 2048 units below the AI, so it sinks
        // while following the heading. The direction is no longer of unit length after this.
        move.direction.z = -1.0f;
        return true;
    }
    PredictPath(this, aas, origin, zkVec3(0.0f, 0.0f, CEILING_PROBE), 1000, 1000, SE_BLOCKED, probe);
    const zkVec3 ceiling = probe.endPos;
    // One step past the ceiling is allowed and then clamped to it, so the ceiling itself gets
    // tested. With the origin at 0 and the ceiling at 150, the probes start at 0, 64, 128 and 150.
    for (float z = origin.z; z <= ceiling.z + CLIMB_STEP; z += CLIMB_STEP) {
        const zkVec3 start = z <= ceiling.z ? zkVec3(origin.x, origin.y, z) : ceiling;
        PredictPath(this, aas, start, move.direction * PROBE_DISTANCE, 1000, 1000, SE_BLOCKED, probe);
        if (probe.endEvent == 0) {
            move.direction.z = 1.0f;
            return true;
        }
    }
    return false;
}

// ---- obstacles ----

void zkAI::CheckObstacleAvoidance(const zkVec3& goalPos, zkVec3& steerPos) {
    if (ignore_obstacles) {
        steerPos = goalPos;
        move.obstacle = 0;
        return;
    }
    AI_OBSTACLE_IN_PATH.Set(false);
    zkEntity* current = GetEnemy();
    // The enemy is normally left out of the obstacles, or the AI would steer around the very actor
    // it wants to reach. With avoidEnemy set it counts like the others.
    const zkEntity* ignore = move.avoidEnemy ? nullptr : current;
    const zkVec3 origin = Origin();
    avoidancePath_t path;
    const bool found = FindPathAroundObstacles(&physicsObj, aas, ignore, origin, goalPos, path);
    if (ai_showObstacleAvoidance.GetInteger() != 0) {
        DrawAvoidanceDebug(goalPos, path.seekPos, found);
    }
    zkEntity* obstacle = nullptr;
    if (found) {
        if (path.seekPosObstacle != nullptr) {
            AI_OBSTACLE_IN_PATH.Set(true);
            const zkVec3 dir = NormalizeVector(goalPos - origin);
            // The dot product tells how far the detour leads toward the goal. Below one unit, as
            // with a point 30 units straight to the side, it gains nothing and the obstacle counts
            // as blocking.
            if ((path.seekPos - origin) * dir < 1.0f) {
                obstacle = path.seekPosObstacle;
            }
        }
    } else {
        zkEntity* blocker = path.firstObstacle != nullptr ? path.firstObstacle : path.startPosObstacle;
        if (blocker != nullptr) {
            AI_OBSTACLE_IN_PATH.Set(true);
            // An obstacle only blocks once the body is within two units of it. Before that the
            // flag alone is set and the AI keeps going for seekPos.
            if (Intersect(Expanded(physicsObj.GetAbsBounds(), OBSTACLE_TOUCH_MARGIN),
                          blocker->GetPhysics()->GetAbsBounds())) {
                obstacle = blocker;
            }
        } else {
            // No way around and no entity to name leaves the level itself as the cause.
            move.status = MOVERESULT_BLOCKED_WALL;
        }
    }
    if (obstacle == nullptr) {
        steerPos = path.seekPos;
        move.obstacle = 0;
        return;
    }
    // The enemy must be tested before the general actor case, since it would pass that test as
    // well.
    if (obstacle == current) {
        move.status = MOVERESULT_BLOCKED_ENEMY;
    } else if (obstacle->IsType(zkActor::Type)) {
        move.status = MOVERESULT_BLOCKED_MONSTER;
    } else {
        move.status = MOVERESULT_BLOCKED_OBJECT;
    }
    // Steers straight at what is in the way, and keeps a handle to it so that no pointer outlives
    // the entity.
    steerPos = obstacle->GetPhysics()->GetOrigin();
    move.obstacle = gameLocal.HandleOf(obstacle);
}

// Pushes away the pushable moveables found just ahead of the body in dir. alwaysKick is skipped in
// the loop and kicked afterwards without any of its tests, so it gets exactly one kick even if the
// box missed it; its caller must have checked it.
void zkAI::KickObstacles(const zkVec3& dir, float force, zkEntity* alwaysKick) {
    const zkVec3& origin = Origin();
    zkBounds box = Expanded(Translated(physicsObj.GetAbsBounds(), dir * KICK_REACH), KICK_MARGIN);
    box.AddPoint(origin);
    // Static, so every AI shares this array and its contents hold only until the next call.
    static zkClipModel* clipModels[zkClip::MAX_GATHERED];
    const int count =
        gameLocal.clip.ClipModelsTouchingBounds(box, physicsObj.GetClipMask(), clipModels, zkClip::MAX_GATHERED);
    auto kick = [&](zkEntity* ent) {
        zkVec3 delta = ent->GetPhysics()->GetOrigin() - origin;
        delta = delta * zkMath::RSqrt(delta.LengthSqr());
        const float c = gameLocal.RandomCentred();
        // The push goes away from the AI with a random sideways part and a fixed lift. For delta
        // (1, 0, 0) and c = 0.4 it is (1, 0.2, 0.5) before scaling. Multiplying by the mass gives
        // light and heavy objects the same change of speed.
        const zkVec3 impulse = zkVec3(delta.x - delta.y * c * 0.5f, delta.y + delta.x * c * 0.5f, delta.z + 0.5f) *
                               force * ent->GetPhysics()->GetMass();
        ent->ApplyImpulse(this, 0, ent->GetPhysics()->GetOrigin(), impulse);
    };
    for (int i = 0; i < count; i++) {
        zkEntity* ent = clipModels[i]->GetEntity();
        if (ent == nullptr || ent == alwaysKick || clipModels[i]->GetTraceModelIndex() == -1 ||
            !ent->IsType(zkMoveable::Type) || !ent->GetPhysics()->IsPushable()) {
            continue;
        }
        kick(ent);
    }
    if (alwaysKick != nullptr) {
        kick(alwaysKick);
    }
}

// Two tests, the cheap one first: the enemy's box must touch the reach box, then the line between
// the eyes must be clear. A melee_range of 0 means no melee at all. True also guarantees that
// there is an enemy, which the strike methods rely on.
bool zkAI::TestMeleeAttack() const {
    zkActor* current = EnemyActor();
    if (current == nullptr || melee_range == 0.0f) {
        return false;
    }
    const zkVec3& origin = Origin();
    const zkBounds& bounds = physicsObj.GetBounds();
    // The range is measured to the enemy's box and not to its origin. With a range of 48, an enemy
    // 60 units away whose box is 16 wide to each side begins at 44 and is in reach.
    const zkBounds reach(origin + zkVec3(-melee_range, -melee_range, bounds.min.z - MELEE_MARGIN),
                         origin + zkVec3(melee_range, melee_range, bounds.max.z + MELEE_MARGIN));
    const zkBounds enemyBox = Translated(current->GetPhysics()->GetBounds(), current->GetPhysics()->GetOrigin());
    if (ai_debugMove.GetBool()) {
        DrawMeleeReachDebug(reach);
    }
    if (!Intersect(reach, enemyBox)) {
        return false;
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, GetEyePosition(), current->GetEyePosition(), nullptr, mat3Identity,
                               MELEE_CONTENTS, this);
    // A trace that ends on the enemy itself is as good as a clear one; anything else hit first
    // shields the enemy.
    return trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == current;
}

// Watches for an AI that has an enemy but gets nowhere. lastMoveOrigin stays put while the AI
// remains within blockedRadius of it, so small steps on the spot don't reset the clock. A negative
// radius turns the test off.
void zkAI::CheckBlocked() {
    if (!ai_blockedFailSafe.GetBool() || blockedRadius < 0.0f) {
        return;
    }
    const zkVec3& origin = Origin();
    const bool stuck = physicsObj.OnGround() && GetEnemy() != nullptr &&
                       (origin - move.lastMoveOrigin).LengthSqr() <= blockedRadius * blockedRadius;
    if (!stuck) {
        move.lastMoveOrigin = origin;
        move.lastMoveTime = gameLocal.time;
    }
    // A recent attack also holds the alarm back, since an AI that fights on the spot is not stuck.
    if (move.lastMoveTime < gameLocal.time - blockedMoveTime && lastAttackTime < gameLocal.time - blockedAttackTime) {
        AI_BLOCKED.Set(true);
        // Restarting the clock spaces the alarms at least blockedMoveTime apart. StartGroundMove
        // clears AI_BLOCKED again on the next frame.
        move.lastMoveTime = gameLocal.time;
    }
}

// ---- the handlers ----

void zkAI::GetAnimMoveDelta(const zkMat3& oldAxis, const zkMat3& axis, zkVec3& delta) const {
    zkVec3 animDelta;
    animator.GetOriginDelta(gameLocal.time - USERCMD_MSEC, gameLocal.time, animDelta);
    delta = ThroughAxis(animDelta, axis);
    // A model set off from its origin swings around when the body turns, and this shift makes up
    // for it. For an offset of (10, 0, 0) and a turn from yaw 0 to 90 it is (10, 0, 0) - (0, 10,
    // 0) = (10, -10, 0). With equal axes it is zero.
    if (modelOffset != vec3Zero) {
        delta += ThroughAxis(modelOffset, oldAxis) - ThroughAxis(modelOffset, axis);
    }
    delta = ThroughAxis(delta, GravityAxis());
}

void zkAI::DeadMove() {
    ApplyDeathPush();
    zkVec3 delta;
    // The same axis twice, as a dead body no longer turns; its animation still carries it along.
    GetAnimMoveDelta(viewAxis, viewAxis, delta);
    physicsObj.SetDelta(delta);
    RunPhysics();
    AI_ONGROUND.Set(physicsObj.OnGround());
}

// Turns toward the facing target or the steering point of the running command.
void zkAI::SteerToward(zkVec3& goalPos, bool avoidForWander) {
    zkEntity* goal = nullptr;
    // If the enemy or entity to face has gone, control falls through to GetMovePos, which returns
    // false for the facing commands, so no new turn is asked for.
    if (move.command == MOVE_FACE_ENEMY && GetEnemy() != nullptr) {
        TurnTowardPoint(visibleEnemyPos);
        goalPos = move.destination;
    } else if (move.command == MOVE_FACE_ENTITY && LiveGoalEntity(goal)) {
        TurnTowardPoint(goal->GetPhysics()->GetOrigin());
        goalPos = move.destination;
    } else if (GetMovePos(goalPos)) {
        if (move.command != MOVE_WANDER || avoidForWander) {
            zkVec3 steer;
            CheckObstacleAvoidance(goalPos, steer);
            goalPos = steer;
            NoteAvoidDestination(goalPos);
        }
        TurnTowardPoint(goalPos);
    }
}

zkVec3 zkAI::StartGroundMove(const zkVec3& oldOrigin, bool avoidForWander) {
    AI_BLOCKED.Set(false);
    // Relies on the non-moving commands standing first in the enumeration. Restarting the clock
    // each frame keeps an AI that stands by order from being taken for a stuck one.
    if (move.command < NUM_NONMOVING_COMMANDS) {
        move.lastMoveOrigin = vec3Zero;
        move.lastMoveTime = gameLocal.time;
    }
    move.obstacle = 0;
    zkVec3 goalPos = oldOrigin;
    SteerToward(goalPos, avoidForWander);
    return goalPos;
}

// The animation drives the body here. The old axis must be taken before Turn, because the move
// delta needs the axes from before and after it.
void zkAI::AnimMove() {
    const zkVec3 oldOrigin = Origin();
    const zkMat3 oldAxis = ViewAxisInWorld();
    // The returned point isn't needed: steering matters here only for the turn it asks for.
    StartGroundMove(oldOrigin, false);
    Turn();
    zkVec3 delta = vec3Zero;
    if (move.command == MOVE_SLIDE_TO_POSITION) {
        const zkVec3 p = SlideGoal();
        delta = zkVec3(p.x - oldOrigin.x, p.y - oldOrigin.y, 0.0f);
    } else if (allowMove) {
        GetAnimMoveDelta(oldAxis, ViewAxisInWorld(), delta);
    }
    // Keeps the last stride from running past the goal: with 5 units left, a stride of 12 is
    // replaced by the remaining offset.
    if (move.command == MOVE_TO_POSITION && FastLength(delta) > FastLength(move.destination - oldOrigin)) {
        delta = move.destination - oldOrigin;
    }
    delta *= StrideScale();
    physicsObj.SetDelta(delta);
    physicsObj.SetForceDeltaMove(animate_z);
    RunPhysics();
    // A strike takes the place of the reaction to the blocker. If there was no strike and the
    // reaction answers false, the frame ends here without the blocked test and the triggers.
    if (!StrikeOnAnimMoveContact() && !ReactToAnimMoveBlocker(physicsObj.GetSlideMoveEntity())) {
        return;
    }
    FinishGroundMove(oldOrigin, DrawsAnimMoveTrail());
}

// A body shrunk or grown by its model modifier strides in proportion.
float zkAI::StrideScale() const {
    const float modifier = renderEntity.materialParms[MODIFIER_VALUE_PARM];
    // Zero, negative values and values from 2 up mean a full stride; 0.5 halves it.
    return modifier > 0.0f && modifier < MAX_STRIDE_MODIFIER ? modifier : 1.0f;
}

bool zkAI::TestAnimMoveMelee() { return TestMeleeAttack(); }

bool zkAI::ReactToAnimMoveBlocker(zkEntity* blocker) {
    if (move.command != MOVE_NONE) {
        KickPushableBlocker(blocker);
    }
    return true;
}

// Does nothing here; SteerToward passes it the point the obstacle check chose.
void zkAI::NoteAvoidDestination(const zkVec3&) {}

bool zkAI::DrawsAnimMoveTrail() const { return true; }

void zkAI::KickPushableBlocker(zkEntity* blocker) {
    if (blocker != nullptr && blocker->IsType(zkMoveable::Type) && blocker->GetPhysics()->IsPushable()) {
        KickObstacles(viewAxis[0], kick_force, blocker);
    }
}

// Where a slide should be now; at its end the destination, and the command is done.
zkVec3 zkAI::SlideGoal() {
    const int endTime = move.startTime + move.duration;
    if (gameLocal.time < endTime) {
        // direction serves as a velocity in units per second, and the remaining time is counted
        // back from the end. With a destination of 100, a direction of 50 and 500 ms left, the
        // position is 75.
        return move.destination - move.direction * (static_cast<float>(endTime - gameLocal.time) * 0.001f);
    }
    // Copied before StopMove, so the result doesn't depend on what that leaves in the move state.
    const zkVec3 destination = move.destination;
    StopMove(MOVERESULT_DONE);
    return destination;
}

bool zkAI::MayStrikeOnContact() const { return !af_push_moveables && attack.Length() > 0; }

bool zkAI::StrikeOnContact() {
    if (!MayStrikeOnContact() || !TestMeleeAttack()) {
        return false;
    }
    // Needs no null test, as TestMeleeAttack is true only with an enemy.
    DirectDamage(attack.c_str(), GetEnemy());
    return true;
}

bool zkAI::StrikeOnAnimMoveContact() {
    if (!MayStrikeOnContact() || !TestAnimMoveMelee()) {
        return false;
    }
    DirectDamage(attack.c_str(), GetEnemy());
    return true;
}

void zkAI::FinishGroundMove(const zkVec3& oldOrigin, bool drawTrail) {
    CheckBlocked();
    AI_ONGROUND.Set(physicsObj.OnGround());
    // Triggers are touched only by a body that has really moved.
    if (Origin() != oldOrigin) {
        TouchTriggers();
    }
    if (ai_debugMove.GetBool()) {
        DrawGroundMoveDebug(oldOrigin, drawTrail);
    }
}

// Here the velocity drives the body and not the animation. It is pulled toward the goal, damped
// and capped before the physics run; the body then turns to where it is going.
void zkAI::SlideMove() {
    const zkVec3 oldOrigin = Origin();
    zkVec3 goalPos = StartGroundMove(oldOrigin, true);
    if (move.command == MOVE_SLIDE_TO_POSITION) {
        goalPos = SlideGoal();
    }
    const zkVec3 vel = physicsObj.GetLinearVelocity();
    // Damps the present velocity and adds a pull toward the goal, measured from where the body
    // will be shortly and not from where it is, which softens overshooting.
    const zkVec3 seek = vel - vel * VELOCITY_DAMPING * GAME_FRAME_SECONDS +
                        (goalPos - (oldOrigin + vel * LOOK_AHEAD_SECONDS)) * GAME_FRAME_SECONDS;
    // The vertical speed is passed on unchanged, so steering doesn't disturb a fall or a climb.
    zkVec3 newVel(seek.x, seek.y, vel.z);
    const float speed = FastLength(seek);
    if (fly_speed == 0.0f) {
        newVel.x = newVel.y = 0.0f;
    } else if (speed > fly_speed) {
        // Scales both parts alike so the heading is kept. At (300, 400), with no vertical part and
        // a fly_speed of 250, the factor is 0.5 and the result (150, 200).
        newVel.x *= fly_speed / speed;
        newVel.y *= fly_speed / speed;
    }
    physicsObj.SetLinearVelocity(newVel);
    physicsObj.SetUseVelocityMove(true);
    RunPhysics();
    zkEntity* goal = nullptr;
    if (move.command == MOVE_FACE_ENEMY && GetEnemy() != nullptr) {
        TurnTowardPoint(visibleEnemyPos);
    } else if (move.command == MOVE_FACE_ENTITY && LiveGoalEntity(goal)) {
        TurnTowardPoint(goal->GetPhysics()->GetOrigin());
    } else if (move.command != MOVE_NONE && newVel.x * newVel.x + newVel.y * newVel.y > MIN_TURN_SPEED_SQR) {
        // Below the minimum speed the velocity's heading means little, and following it would make
        // a nearly still body twist about.
        TurnTowardYaw(newVel.ToYaw());
    }
    Turn();
    if (!StrikeOnContact()) {
        KickPushableBlocker(physicsObj.GetSlideMoveEntity());
    }
    FinishGroundMove(oldOrigin);
}

void zkAI::SteerToMoveGoal(zkVec3& goalPos) {
    if (GetMovePos(goalPos)) {
        zkVec3 steer;
        CheckObstacleAvoidance(goalPos, steer);
        goalPos = steer;
    }
}

void zkAI::RunFlyStep() {
    physicsObj.SetFly(true);
    physicsObj.SetUseVelocityMove(false);
    // The delta is zeroed because flight moves by the linear velocity set beforehand.
    physicsObj.SetDelta(vec3Zero);
    physicsObj.SetForceDeltaMove(animate_z);
    RunPhysics();
}

void zkAI::FlyMove() {
    AI_BLOCKED.Set(false);
    // Tested before steering, so the rest of the frame already sees the command that StopMove
    // leaves behind.
    if (move.command != MOVE_NONE && ReachedPos(move.destination, move.command)) {
        StopMove(MOVERESULT_DONE);
    }
    if (ai_debugMove.GetBool()) {
        gameLocal.Printf("%d: %s: %s, vel = %.2f, sp = %.2f, maxsp = %.2f\n", gameLocal.time, GetName(),
                         moveCommandNames[move.command], physicsObj.GetLinearVelocity().Length(), move.speed,
                         fly_speed);
    }
    zkVec3 goalPos = Origin();
    if (move.command != MOVE_TO_POSITION_DIRECT) {
        zkVec3 vel = physicsObj.GetLinearVelocity();
        SteerToMoveGoal(goalPos);
        // With a move.speed of 0 there is no pull toward the goal, but bobbing and the speed
        // adjustment still apply.
        if (move.speed != 0.0f) {
            vel += (goalPos - (Origin() + vel * LOOK_AHEAD_SECONDS)) * GAME_FRAME_SECONDS * fly_seek_scale;
        }
        AddFlyBob(vel);
        if (GetEnemy() != nullptr && move.command != MOVE_TO_POSITION) {
            AdjustFlyHeight(vel, goalPos);
        }
        // Comes last, so that it works on the velocity with the pull, the bob and the height
        // change already in it.
        AdjustFlySpeed(vel);
        physicsObj.SetLinearVelocity(vel);
    }
    FlyTurn();
    const zkVec3 oldOrigin = Origin();
    RunFlyStep();
    const monsterMoveResult_t moveResult = physicsObj.GetMoveResult();
    zkEntity* blocker = physicsObj.GetSlideMoveEntity();
    // A melee hit takes the place of kicking and of the blocked pause.
    const bool meleeHit = StrikeOnContact();
    const bool kickable =
        blocker != nullptr && blocker->IsType(zkMoveable::Type) && blocker->GetPhysics()->IsPushable();
    if (!meleeHit && kickable) {
        KickObstacles(viewAxis[0], kick_force, blocker);
    } else if (!meleeHit && moveResult == MOVE_RESULT_BLOCKED) {
        // Something that can be kicked away is no reason to pause. When blocked at time 10000, the
        // path search returns on the first frame after 10500.
        move.blockTime = gameLocal.time + FLY_BLOCK_PAUSE;
        AI_BLOCKED.Set(true);
    }
    if (Origin() != oldOrigin) {
        TouchTriggers();
    }
    if (ai_debugMove.GetBool()) {
        DrawFlyMoveDebug(oldOrigin, goalPos);
    }
}

void zkAI::StaticMove() {
    if (AI_DEAD.Get()) {
        return;
    }
    zkEntity* goal = nullptr;
    if (move.command == MOVE_FACE_ENEMY) {
        // Unlike in SteerToward, a missing enemy leaves the AI facing the stored destination.
        TurnTowardPoint(GetEnemy() != nullptr ? visibleEnemyPos : move.destination);
    } else if (move.command == MOVE_FACE_ENTITY) {
        TurnTowardPoint(LiveGoalEntity(goal) ? goal->GetPhysics()->GetOrigin() : move.destination);
    } else if (move.command != MOVE_NONE) {
        TurnTowardPoint(move.destination);
    }
    Turn();
    physicsObj.SetForceDeltaMove(true);
    RunPhysics();
    AI_ONGROUND.Set(false);
    // A standing AI still strikes what comes into reach, but has no stride to kick with.
    StrikeOnContact();
    if (ai_debugMove.GetBool()) {
        DrawStaticMoveDebug();
    }
}

// ---- the enemy's positions and travel distances ----

void zkAI::RecordEnemyPosition() {
    zkActor* current = EnemyActor();
    if (current == nullptr) {
        return;
    }
    // Starts from the last position known to be reachable, so that this remains the answer when no
    // route is found below.
    visibleReachableEnemyPos = reachableEnemyPos;
    enemyEyeOffset = current->GetEyeOffset();
    visibleEnemyPos = current->GetPhysics()->GetOrigin();
    zkVec3 pos = visibleEnemyPos;
    const bool chasing = move.command == MOVE_TO_ENEMY;
    if (move.type != MOVEMODE_FLY) {
        const bool hasFloor = current->GetFloorPos(64.0f, pos);
        const bool onLadder = current->GetPhysics()->IsType(zkPhysics_Player::Type) &&
                              static_cast<const zkPhysics_Player*>(current->GetPhysics())->OnLadder();
        // A walker can't follow an enemy with no floor within 64 units or one on a ladder. The
        // destination then stays where it was, although the seen position is already updated.
        if (!hasFloor || onLadder) {
            if (chasing) {
                AI_DEST_UNREACHABLE.Set(true);
            }
            return;
        }
    }
    int keepArea = move.goalAreaNum;
    bool areaFound = false;
    if (aas != nullptr) {
        int enemyArea = PointReachableAreaNum(visibleEnemyPos, 1.0f);
        // An enemy outside the navigation areas is looked for at its last reachable position
        // instead, and pos must change along with the area.
        if (enemyArea == 0) {
            enemyArea = PointReachableAreaNum(reachableEnemyPos, 1.0f);
            pos = reachableEnemyPos;
        }
        if (enemyArea == 0) {
            AI_ENEMY_REACHABLE.Set(false);
            if (!chasing) {
                return;
            }
            AI_DEST_UNREACHABLE.Set(true);
        } else {
            areaFound = true;
            aasPathResult_t path;
            const zkVec3& origin = Origin();
            if (PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, enemyArea, pos)) {
                visibleReachableEnemyPos = pos;
                AI_ENEMY_REACHABLE.Set(true);
                keepArea = enemyArea;
                if (chasing) {
                    AI_DEST_UNREACHABLE.Set(false);
                }
            } else if (chasing) {
                AI_ENEMY_REACHABLE.Set(false);
                AI_DEST_UNREACHABLE.Set(true);
            }
        }
    } else {
        visibleReachableEnemyPos = visibleEnemyPos;
        if (chasing) {
            AI_DEST_UNREACHABLE.Set(false);
        }
    }
    if (!chasing) {
        return;
    }
    // If an area was found but no route, this is still the old reachable position, paired with the
    // old goal area in keepArea, so the chase goes on to the last good place.
    if (aas == nullptr || areaFound) {
        move.destination = visibleReachableEnemyPos;
        if (areaFound) {
            move.goalAreaNum = keepArea;
        }
    }
    if (move.type == MOVEMODE_FLY) {
        pathPrediction_t path;
        // A flyer aims above the enemy by its eye height plus fly_offset: 68 and 20 give 88 units.
        // The probe ends lower if something blocks the way up. The goal area is then looked up
        // again, as the point has moved.
        PredictPath(this, aas, move.destination, zkVec3(0.0f, 0.0f, enemyEyeOffset.z + static_cast<float>(fly_offset)),
                    1000, 1000, SE_BLOCKED, path);
        move.destination = path.endPos;
        move.goalAreaNum = PointReachableAreaNum(move.destination, 1.0f);
    }
}

// The result isn't in one unit. Within one area, or without navigation, it is the horizontal
// distance; between areas it is the route's travel time. Either way -1 means there is no way, so
// callers must check for a negative value before comparing.
float zkAI::TravelDistance(const zkVec3& start, const zkVec3& end) const {
    const zkVec3 horizontal(end.x - start.x, end.y - start.y, 0.0f);
    const int fromArea = aas != nullptr ? PointReachableAreaNum(start, 2.0f) : 0;
    const int toArea = aas != nullptr ? PointReachableAreaNum(end, 2.0f) : 0;
    if (aas != nullptr && (fromArea == 0 || toArea == 0)) {
        return -1.0f;
    }
    if (aas == nullptr || fromArea == toArea) {
        const float distance = FastLength(horizontal);
        if (ai_debugMove.GetBool()) {
            DrawStraightDistanceDebug(start, end, distance);
        }
        return distance;
    }
    int travelTime = 0;
    const aasReachLink_t* reach = nullptr;
    if (!aas->RouteToGoalArea(fromArea, start, toArea, travelFlags, travelTime, &reach)) {
        return -1.0f;
    }
    if (ai_debugMove.GetBool()) {
        DrawTravelRouteDebug(start, toArea, end);
    }
    return static_cast<float>(travelTime);
}

// Debug drawing only. Without navigation or a goal area there is no route, and for the commands
// listed below none is drawn.
void zkAI::DrawRoute() const {
    if (aas == nullptr || move.goalAreaNum == 0) {
        return;
    }
    switch (move.command) {
        case MOVE_NONE:
        case MOVE_FACE_ENEMY:
        case MOVE_FACE_ENTITY:
        case MOVE_TO_POSITION_DIRECT:
        case MOVE_WANDER:
            return;
        default:
            break;
    }
    if (move.type == MOVEMODE_FLY) {
        aas->ShowFlyPath(Origin(), move.goalAreaNum, move.destination);
    } else {
        aas->ShowWalkPath(Origin(), move.goalAreaNum, move.destination);
    }
}
