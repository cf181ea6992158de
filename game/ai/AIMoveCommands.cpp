// The operations that start a move command. Each returns true once the
// command is set up (or its goal is already reached) and reports a failure
// only through the move status and the script flags.

#include "collision/AASFile.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/ai/AASSearchCallbacks.h"
#include "game/physics/Physics.h"

namespace {

// Starts, saves and re-issues the AI's moves by filling in the shared move state and the script
// flags. A typical command tests whether the goal is already reached, asks the navigation areas
// for a route and then sets destination, goal entity and status. Without navigation data, plain
// moves and chases fall back to picking a direction, while the area searches fail. StopMove is the
// common reset, and FailUnreachable builds on it. RestoreMove runs the saved command through the
// same functions, so its route is judged from the current position.
constexpr float WANDER_DISTANCE = 256.0f;

}  // namespace

void zkAI::StopMove(int status) {
    AI_MOVE_DONE.Set(true);
    AI_FORWARD.Set(false);
    move.status = status;
    move.goalEntity = 0;
    move.command = MOVE_NONE;
    move.goalAreaNum = 0;
    // The destination becomes the present position, so no old goal is left behind to steer toward.
    move.destination = Origin();
    AI_DEST_UNREACHABLE.Set(false);
    AI_OBSTACLE_IN_PATH.Set(false);
    AI_BLOCKED.Set(false);
    move.startTime = gameLocal.time;
    move.duration = 0;
    move.speed = 0.0f;
    move.range = 0.0f;
    move.attackAnim = 0;
    move.direction = vec3Zero;
    move.lastMoveOrigin = vec3Zero;
    move.lastMoveTime = gameLocal.time;
    move.avoidEnemy = false;
}

bool zkAI::FailUnreachable() {
    StopMove(MOVERESULT_UNREACHABLE);
    // Must follow StopMove, which lowers this flag.
    AI_DEST_UNREACHABLE.Set(true);
    return false;
}

// The target is pushed into its reachable area; false when either end has no area or no path joins them.
bool zkAI::SetupPath(zkVec3& target) {
    move.goalAreaNum = PointReachableAreaNum(target, 2.0f);
    // A non-zero area is proof that aas is set, because PointReachableAreaNum returns 0 without
    // it.
    if (move.goalAreaNum != 0) {
        aas->PushPointIntoArea(move.goalAreaNum, target);
    }
    const int areaNum = PointReachableAreaNum(Origin(), 2.0f);
    aasPathResult_t path;
    return areaNum != 0 && move.goalAreaNum != 0 && PathToGoal(path, areaNum, Origin(), move.goalAreaNum, target);
}

bool zkAI::PathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                      const zkVec3& goalOrigin) const {
    if (aas == nullptr || areaNum == 0 || goalAreaNum == 0) {
        return false;
    }
    // Copies are pushed into the areas, so the caller's points stay as they were.
    zkVec3 start = origin;
    zkVec3 goal = goalOrigin;
    aas->PushPointIntoArea(areaNum, start);
    aas->PushPointIntoArea(goalAreaNum, goal);
    if (move.type == MOVEMODE_FLY) {
        return aas->FlyPathToGoal(path, areaNum, start, goalAreaNum, goal, travelFlags);
    }
    return aas->WalkPathToGoal(path, areaNum, start, goalAreaNum, goal, travelFlags);
}

int zkAI::PointReachableAreaNum(const zkVec3& pos, float boundsScale) const {
    if (aas == nullptr) {
        return 0;
    }
    const zkVec3 size = aas->GetSettings()->boundingBoxes[0].max * boundsScale;
    // The box reaches down by the scaled height but up by a fixed 32. A body box with maximum (24,
    // 24, 82) and scale 2 searches from (-48, -48, -164) to (48, 48, 32).
    const zkBounds bounds(-size, zkVec3(size.x, size.y, 32.0f));
    const int areaFlags = move.type == MOVEMODE_FLY ? AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY
                                                    : AAS_AREA_REACHABLE_WALK;
    return aas->ReachableAreaNearPoint(pos, bounds, areaFlags, AAS_TFL_INVALID);
}

bool zkAI::RouteToChase(zkVec3& target, int command) {
    move.goalAreaNum = 0;
    if (aas != nullptr && !SetupPath(target)) {
        // Only the flag is raised. Unlike FailUnreachable this leaves the running command and its
        // old destination in place.
        AI_DEST_UNREACHABLE.Set(true);
        return false;
    }
    // Reached with area 0 only when there is no navigation data.
    if (move.goalAreaNum == 0) {
        // A chase already under way just gets its new destination. False tells the caller to set
        // up nothing more, not that the move has ended.
        if (move.command == command) {
            move.destination = target;
            return false;
        }
        if (!PickMoveDirection(target)) {
            return FailUnreachable();
        }
    }
    return true;
}

void zkAI::StartMoving(int command) {
    move.command = command;
    move.startTime = gameLocal.time;
    // KeepMoving leaves the start time alone, so a chase can be refreshed through it without
    // seeming to begin anew.
    KeepMoving();
}

void zkAI::KeepMoving() {
    move.status = MOVERESULT_MOVING;
    move.speed = fly_speed;
    AI_MOVE_DONE.Set(false);
    AI_DEST_UNREACHABLE.Set(false);
    AI_FORWARD.Set(true);
}

void zkAI::StartFacing(int command) {
    move.destination = Origin();
    move.command = command;
    move.status = MOVERESULT_WAITING;
    move.startTime = gameLocal.time;
    move.speed = 0.0f;
    // Turning on the spot covers no distance, so the move counts as done from the start. The
    // callers set the goal entity themselves.
    AI_MOVE_DONE.Set(true);
    AI_DEST_UNREACHABLE.Set(false);
}

bool zkAI::FaceEnemy() {
    zkEntity* current = GetEnemy();
    if (current == nullptr) {
        StopMove(MOVERESULT_NO_DESTINATION);
        return false;
    }
    // Turns to the remembered sighting, which may differ from where the enemy is now.
    TurnTowardPoint(visibleEnemyPos);
    move.goalEntity = enemy;
    StartFacing(MOVE_FACE_ENEMY);
    return true;
}

bool zkAI::FaceEntity(zkEntity* ent) {
    if (ent == nullptr) {
        StopMove(MOVERESULT_NO_DESTINATION);
        return false;
    }
    TurnTowardPoint(ent->GetPhysics()->GetOrigin());
    move.goalEntity = gameLocal.HandleOf(ent);
    StartFacing(MOVE_FACE_ENTITY);
    AI_FORWARD.Set(false);
    return true;
}

bool zkAI::MoveToPosition(const zkVec3& pos, bool avoidEnemy) {
    // Nearness is judged under the command still in force, since the new one is not set yet.
    if (ReachedPos(pos, move.command)) {
        StopMove(MOVERESULT_DONE);
        return true;
    }
    zkVec3 target = pos;
    move.goalAreaNum = 0;
    if (aas != nullptr && !SetupPath(target)) {
        return FailUnreachable();
    }
    if (move.goalAreaNum == 0 && !PickMoveDirection(target)) {
        return FailUnreachable();
    }
    // With navigation data this is the point pushed into its area, which can differ from the
    // requested one.
    move.destination = target;
    move.goalEntity = 0;
    StartMoving(MOVE_TO_POSITION);
    move.avoidEnemy = avoidEnemy;
    return true;
}

bool zkAI::MoveToEnemy() {
    if (GetEnemy() == nullptr) {
        StopMove(MOVERESULT_NO_DESTINATION);
        return false;
    }
    if (ReachedPos(visibleReachableEnemyPos, MOVE_TO_ENEMY)) {
        // Standing at the last reachable point is success only if the enemy is in sight and its
        // sighting is reached as well. Otherwise the AI has come as near as it can, and the move
        // fails.
        if (ReachedPos(visibleEnemyPos, MOVE_TO_ENEMY) && AI_ENEMY_VISIBLE.Get()) {
            StopMove(MOVERESULT_DONE);
            return true;
        }
        return FailUnreachable();
    }
    zkVec3 target = visibleReachableEnemyPos;
    if (!RouteToChase(target, MOVE_TO_ENEMY)) {
        return false;
    }
    // The start time is set only when the command changes, so calling this repeatedly keeps the
    // time at which the chase began.
    if (move.command != MOVE_TO_ENEMY) {
        move.command = MOVE_TO_ENEMY;
        move.startTime = gameLocal.time;
    }
    move.destination = target;
    move.goalEntity = enemy;
    KeepMoving();
    return true;
}

bool zkAI::MoveToEnemyHeight() {
    zkActor* current = EnemyActor();
    if (current == nullptr || move.type != MOVEMODE_FLY) {
        StopMove(MOVERESULT_NO_DESTINATION);
        return false;
    }
    // Only the height is replaced; x and y stay from the earlier destination. A sighting at z 100,
    // an eye offset of 68 and a fly offset of 20 give 188.
    move.destination.z = visibleEnemyPos.z + current->GetEyeOffset().z + static_cast<float>(fly_offset);
    move.goalEntity = enemy;
    move.command = MOVE_TO_ENEMYHEIGHT;
    move.status = MOVERESULT_MOVING;
    move.startTime = gameLocal.time;
    move.speed = 0.0f;
    AI_MOVE_DONE.Set(false);
    AI_DEST_UNREACHABLE.Set(false);
    AI_FORWARD.Set(false);
    return true;
}

bool zkAI::MoveToEntity(zkEntity* ent) {
    if (ent == nullptr) {
        StopMove(MOVERESULT_NO_DESTINATION);
        return false;
    }
    const zkVec3 entOrigin = ent->GetPhysics()->GetOrigin();
    zkVec3 target = entOrigin;
    // Compares the entity's origin with the one stored at the last call, so an entity that has not
    // moved needs no new floor search.
    const bool sameGoal = move.command == MOVE_TO_ENTITY && target == move.goalEntityOrigin;
    if (move.type != MOVEMODE_FLY && !sameGoal) {
        ent->GetFloorPos(FLOOR_SEARCH_DISTANCE, target);
    }
    if (ReachedPos(target, MOVE_TO_ENTITY)) {
        StopMove(MOVERESULT_DONE);
        return true;
    }
    if (!RouteToChase(target, MOVE_TO_ENTITY)) {
        return false;
    }
    const int handle = gameLocal.HandleOf(ent);
    // Chasing the same entity again keeps the start time; another entity or command starts it
    // afresh.
    if (move.command != MOVE_TO_ENTITY || move.goalEntity != handle) {
        move.startTime = gameLocal.time;
        move.goalEntity = handle;
        move.command = MOVE_TO_ENTITY;
    }
    move.destination = target;
    // Stores the origin and not the floor point, because the comparison at the top is made before
    // any floor search.
    move.goalEntityOrigin = entOrigin;
    KeepMoving();
    return true;
}

bool zkAI::DirectMoveToPosition(const zkVec3& pos) {
    if (ReachedPos(pos, move.command)) {
        StopMove(MOVERESULT_DONE);
        return true;
    }
    move.destination = pos;
    move.goalEntity = 0;
    StartMoving(MOVE_TO_POSITION_DIRECT);
    if (move.type == MOVEMODE_FLY) {
        // A flyer gets its full speed toward the goal at once.
        physicsObj.SetLinearVelocity(NormalizeVector(pos - Origin()) * fly_speed);
    }
    return true;
}

bool zkAI::SlideTo(const zkVec3& pos, float seconds) {
    // Must come first, as it overwrites the destination, duration and status set below.
    StopMove(MOVERESULT_DONE);
    move.destination = pos;
    move.goalEntity = 0;
    move.command = MOVE_SLIDE_TO_POSITION;
    move.status = MOVERESULT_MOVING;
    move.startTime = gameLocal.time;
    move.duration = zkPhysics::SnapTimeToPhysicsFrame(SecondsToMs(seconds));
    AI_MOVE_DONE.Set(false);
    AI_DEST_UNREACHABLE.Set(false);
    AI_FORWARD.Set(false);
    // Leaves before the division below, which a duration of zero would break; direction and speed
    // stay zero from StopMove.
    if (move.duration <= 0) {
        return true;
    }
    // A velocity in units per second: 100 units in 2000 ms give 50. For a walker the vertical part
    // is dropped before the speed is taken, so the speed covers the level distance only.
    move.direction = (pos - Origin()) / (static_cast<float>(move.duration) * 0.001f);
    if (move.type != MOVEMODE_FLY) {
        move.direction.z = 0.0f;
    }
    move.speed = FastLength(move.direction);
    return true;
}

zkVec3 zkAI::WanderDestination() const { return Origin() + ViewAxisInWorld()[0] * WANDER_DISTANCE; }

bool zkAI::Wander() {
    // Resets before the destination is chosen, because StopMove sets the destination to the AI's
    // own position.
    StopMove(MOVERESULT_DONE);
    move.destination = WanderDestination();
    if (!PickMoveDirection(move.destination)) {
        return FailUnreachable();
    }
    move.command = MOVE_WANDER;
    move.status = MOVERESULT_MOVING;
    move.startTime = gameLocal.time;
    move.speed = fly_speed;
    AI_MOVE_DONE.Set(false);
    AI_FORWARD.Set(true);
    return true;
}

// ---- the commands that search the navigation areas for a goal ----

zkVec3 zkAI::TargetPosition(zkEntity* ent) const {
    // The enemy is judged by where it was last noticed, other entities by where they are.
    return ent == GetEnemy() ? visibleEnemyPos : ent->GetPhysics()->GetOrigin();
}

bool zkAI::SearchGoal(zkAASCallback& callback, zkEntity* ent, const zkVec3& target, aasGoalResult_t& goal) {
    const int areaNum = PointReachableAreaNum(Origin(), 2.0f);
    aasObstacleShape_t obstacle;
    // The entity's own bounds are passed to the search as its single obstacle. Callers must have
    // checked both aas and ent.
    obstacle.absBounds = ent->GetPhysics()->GetAbsBounds();
    return aas->FindNearestGoal(goal, areaNum, Origin(), target, travelFlags, &obstacle, 1, callback);
}

void zkAI::SetSearchCommand(int command, const aasGoalResult_t& goal, zkEntity* ent) {
    move.destination = goal.origin;
    move.goalAreaNum = goal.areaNum;
    move.goalEntity = gameLocal.HandleOf(ent);
    // Range and attack animation are not covered here; the callers that need them set them
    // afterwards.
    StartMoving(command);
}

bool zkAI::MoveOutOfRange(zkEntity* ent, float range) {
    if (aas == nullptr || ent == nullptr) {
        return FailUnreachable();
    }
    const zkVec3 target = TargetPosition(ent);
    zkAASFindAreaOutOfRange callback(target, range);
    aasGoalResult_t goal;
    if (!SearchGoal(callback, ent, target, goal)) {
        return FailUnreachable();
    }
    if (ReachedPos(goal.origin, move.command)) {
        StopMove(MOVERESULT_DONE);
        return true;
    }
    SetSearchCommand(MOVE_OUT_OF_RANGE, goal, ent);
    // Kept so that RestoreMove can repeat the search with the same distance.
    move.range = range;
    return true;
}

bool zkAI::MoveToAttackPosition(zkEntity* ent, int attackAnim) {
    if (aas == nullptr || ent == nullptr) {
        return FailUnreachable();
    }
    const zkVec3 target = TargetPosition(ent);
    // An animation number outside the list is accepted and counts as firing from a zero offset.
    const zkVec3 fireOffset =
        attackAnim >= 0 && attackAnim < launchOffsets.Num() ? launchOffsets[attackAnim] : vec3Zero;
    zkAASFindAttackPosition callback(this, GravityAxis(), ent, target, fireOffset);
    aasGoalResult_t goal;
    if (!SearchGoal(callback, ent, target, goal)) {
        return FailUnreachable();
    }
    SetSearchCommand(MOVE_TO_ATTACK_POSITION, goal, ent);
    move.attackAnim = attackAnim;
    return true;
}

bool zkAI::MoveToCover(zkEntity* ent, const zkVec3& hideFromPos) {
    if (aas == nullptr || ent == nullptr) {
        return FailUnreachable();
    }
    zkAASFindCover callback(hideFromPos);
    aasGoalResult_t goal;
    // The position hidden from is both the search target and what the callback is built on, while
    // the entity serves as the obstacle.
    if (!SearchGoal(callback, ent, hideFromPos, goal)) {
        return FailUnreachable();
    }
    if (ReachedPos(goal.origin, move.command)) {
        StopMove(MOVERESULT_DONE);
        return true;
    }
    SetSearchCommand(MOVE_TO_COVER, goal, ent);
    return true;
}

// ---- keeping and re-issuing a command ----

void zkAI::SaveMove() {
    savedMove = move;
    // Handles that no longer resolve are stored as 0, so the saved move names no entity that is
    // already gone.
    if (gameLocal.EntityForHandle(savedMove.goalEntity) == nullptr) {
        savedMove.goalEntity = 0;
    }
    if (gameLocal.EntityForHandle(savedMove.obstacle) == nullptr) {
        savedMove.obstacle = 0;
    }
}

void zkAI::RestoreMove() {
    // Resolved again because the entity may have gone since the save. With null, facing or
    // following ends without a destination, and the searches report unreachable.
    zkEntity* goal = gameLocal.EntityForHandle(savedMove.goalEntity);
    switch (savedMove.command) {
        case MOVE_NONE:
            StopMove(savedMove.status);
            break;
        case MOVE_FACE_ENEMY:
            FaceEnemy();
            break;
        case MOVE_FACE_ENTITY:
            FaceEntity(goal);
            break;
        case MOVE_TO_ENEMY:
            MoveToEnemy();
            break;
        case MOVE_TO_ENEMYHEIGHT:
            MoveToEnemyHeight();
            break;
        case MOVE_TO_ENTITY:
            MoveToEntity(goal);
            break;
        case MOVE_OUT_OF_RANGE:
            MoveOutOfRange(goal, savedMove.range);
            break;
        case MOVE_TO_ATTACK_POSITION:
            MoveToAttackPosition(goal, savedMove.attackAnim);
            break;
        case MOVE_TO_COVER:
            // The position once hidden from is not part of the saved move, so the last sighting of
            // the enemy stands in for it.
            MoveToCover(goal, visibleEnemyPos);
            break;
        case MOVE_TO_POSITION:
            MoveToPosition(savedMove.destination, false);
            break;
        case MOVE_TO_POSITION_DIRECT:
            DirectMoveToPosition(savedMove.destination);
            break;
        case MOVE_SLIDE_TO_POSITION:
            // Passes the whole saved duration and not the time left: 1500 ms go in as 1.5 seconds
            // and count from now.
            SlideTo(savedMove.destination, static_cast<float>(savedMove.duration) / MS_PER_SECOND);
            break;
        case MOVE_WANDER:
            Wander();
            break;
        default:
            break;
    }
    zkVec3 goalPos;
    if (GetMovePos(goalPos)) {
        zkVec3 steer;
        CheckObstacleAvoidance(goalPos, steer);
    }
}
