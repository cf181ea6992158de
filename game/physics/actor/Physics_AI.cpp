/*
 * Moves a monster's body through one frame under gravity of any direction. Evaluate lets a bound
 * body be carried by its master, leaves a resting one alone, and otherwise makes an air move or a
 * ground move by the pending delta. It then turns the shape to gravity, relinks it and refreshes
 * ground and contacts. SlideMove bends a move along what it hits and may push entities aside;
 * StepMove compares several such slides. Both write their result to the origin and velocity passed
 * in, so the caller must relink the clip model there.
 */
#include "game/physics/actor/Physics_AI.h"

#include <cmath>
#include <cstdint>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Push.h"
#include "game/entity/Entity.h"
#include "game/specific/monsters/Wraith.h"
#include "game/specific/monsters/Hawk.h"

ZK_CLASS_DECLARATION(zkPhysics_Monster, wqPhysics_AI)
ZK_END_CLASS

namespace {
// Handicap for a step: it must beat the flat slide by more than 0.1%, so rounding noise does not
// start a step.
constexpr float STEP_DISTANCE_SCALE = 1.001f;
constexpr int NUM_STEP_DIRECTIONS = 2;

// The index is what lastStepDirection stores, 0 for up and 1 for down, so the order is part of the
// saved state.
const zkVec3 STEP_DIRECTIONS[NUM_STEP_DIRECTIONS] = {zkVec3(0.0f, 0.0f, 1.0f), zkVec3(0.0f, 0.0f, -1.0f)};

monsterMoveResult_t FreeSlideResult(int pass) { return pass == 0 ? MOVE_RESULT_OK : MOVE_RESULT_SLIDING; }

// Monsters that may leave the world without a warning.
bool LeavesWorldQuietly(const zkEntity* owner) { return owner->IsType(wqWraith::Type) || owner->IsType(wqHawk::Type); }

// One step candidate: where it ends, with which velocity, and what the step sweep touched.
struct stepCandidate_t {
    zkVec3 origin;
    zkVec3 velocity;
    int touched = NO_ENTITY_NUMBER;
    bool touches = false;
};
}  // namespace

void wqPhysics_AI::ApplyImpulse(int, const zkVec3&, const zkVec3& impulse) {
    current.velocity += impulse / GetMass(-1);
    Activate();
}

void wqPhysics_AI::AddForce(int, const zkVec3&, const zkVec3& force) {
    // A force of 6000 on a mass of 100 adds 60 / 60 = 1 unit per second.
    current.velocity += force / GetMass(-1) * FORCE_TIME_STEP;
    Activate();
}

void wqPhysics_AI::SetGravity(const zkVec3& newGravity) {
    zkPhysics_Actor::SetGravity(newGravity);
    if (alignToGravity) {
        SetClipModelAxis();
    }
}

void wqPhysics_AI::SetMaster(zkEntity* master, bool) {
    if (master != nullptr) {
        // Only the change from unbound to bound records the local origin and spawn axis; a call
        // while already bound just clears the contacts.
        if (masterEntity == nullptr) {
            const zkMat3 masterAxis = AttachToMaster(master, current.origin, current.localOrigin);
            const float spawnYaw = self->spawnArgs.GetFloat("angle", "0");
            // The transpose undoes the master's rotation: a spawn yaw of 90 under a master at yaw
            // 30 is kept as 60.
            bindSpawnAxis = zkAngles(0.0f, spawnYaw, 0.0f).ToMat3() * masterAxis.Transpose();
        }
        ClearContacts();
    } else if (masterEntity != nullptr) {
        masterEntity = nullptr;
        Activate();
    }
}

zkEntity* wqPhysics_AI::GetSlideEntity() const { return gameLocal.EntityForHandle(slideEntityHandle); }

// On true the trace has been overwritten with the outcome of the push, and SlideMove goes on from
// its end position; on false it is untouched.
bool wqPhysics_AI::TryPushAlong(traceResult_t& trace, const zkVec3& start, const zkVec3& move,
                                const zkVec3& velocity) {
    const int hit = trace.c.entityNum;
    if (hit == WORLD_ENTITY_NUMBER || !self->CanPushEntities()) {
        return false;
    }
    const zkVec3 direction = velocity * zkMath::RSqrt(velocity.LengthSqr());
    // The normal faces against the move, hence the absolute value: 1 is head-on, 0 grazing. With a
    // pushCosine of 0.7, a hit 60 degrees off the normal gives 0.5 and pushes nothing.
    if (std::fabs(direction * trace.c.normal) < self->pushCosine) {
        return false;
    }
    clipModel->SetPosition(start, clipModel->GetAxis());
    gameLocal.push.PushAlongTranslation(trace, self, SLIDE_PUSH_FLAGS, start + move, move);
    return true;
}

monsterMoveResult_t wqPhysics_AI::SlideMove(zkVec3& start, zkVec3& velocity, const zkVec3& moveDelta) {
    blockingEntity = nullptr;
    zkVec3 move = moveDelta;
    for (int pass = 0; pass < MAX_SLIDE_PASSES; pass++) {
        traceResult_t trace;
        SweepClipModel(trace, start, start + move, clipModel->GetAxis());
        const int hit = trace.c.entityNum;
        // The world never replaces the remembered slide entity, whereas blockingEntity below does
        // take the world.
        if (hit != WORLD_ENTITY_NUMBER && hit != NO_ENTITY_NUMBER && gameLocal.entities[hit] != nullptr) {
            slideEntityHandle = gameLocal.GetSpawnId(gameLocal.entities[hit]);
        }
        start = trace.endpos;
        if (trace.fraction == 1.0f) {
            return FreeSlideResult(pass);
        }
        if (hit != NO_ENTITY_NUMBER) {
            blockingEntity = gameLocal.entities[hit];
        }
        if (TryPushAlong(trace, start, move, velocity)) {
            start = trace.endpos;
            if (trace.fraction == 1.0f) {
                return FreeSlideResult(pass);
            }
        }
        // The move is clipped but not shortened by the fraction already covered, so the next pass
        // sweeps its full clipped length from the new start.
        ClipAgainst(move, trace.c.normal);
        ClipAgainst(velocity, trace.c.normal);
    }
    // Blocked does not mean unmoved: start and velocity keep the progress of the passes made.
    return MOVE_RESULT_BLOCKED;
}

monsterMoveResult_t wqPhysics_AI::StepMove(zkVec3& start, zkVec3& velocity, const zkVec3& moveDelta) {
    if (moveDelta == vec3Zero) {
        return MOVE_RESULT_OK;
    }
    stepCandidate_t best{start, velocity};
    const monsterMoveResult_t slid = SlideMove(best.origin, best.velocity, moveDelta);
    if (slid == MOVE_RESULT_OK) {
        start = best.origin;
        velocity = best.velocity;
        return MOVE_RESULT_OK;
    }
    // A flat slide of 10 units counts as 10.01, about 100.2 squared, which a step has to exceed.
    float bestDistance = ((best.origin - start) * STEP_DISTANCE_SCALE).LengthSqr();
    int bestIndex = NO_STEP_DIRECTION;
    monsterMoveResult_t result = slid;

    for (int i = 0; i < NUM_STEP_DIRECTIONS; i++) {
        traceResult_t step;
        SweepClipModel(step, start, start + STEP_DIRECTIONS[i] * maxStepHeight, clipModel->GetAxis());
        if (step.fraction == 0.0f) {
            continue;
        }
        // Each candidate starts with the caller's velocity, not the one already clipped by the
        // flat slide.
        stepCandidate_t candidate{step.endpos, velocity};
        if (step.fraction < 1.0f) {
            candidate.touched = step.c.entityNum;
            candidate.touches = true;
        }
        const monsterMoveResult_t moved = SlideMove(candidate.origin, candidate.velocity, moveDelta);
        bool better = false;
        float distance = 0.0f;
        if (moved == MOVE_RESULT_BLOCKED) {
            // Measured from the top or bottom of the step, so its height is no progress: 18 up and
            // then 2 along counts 4, not 328.
            distance = (candidate.origin - step.endpos).LengthSqr();
            better = distance > bestDistance;
        } else {
            distance = (candidate.origin - start).LengthSqr();
            // The direction taken last time wins at any distance, and once chosen is not displaced
            // by the later one. With NO_STEP_DIRECTION both indices are smaller, so distance alone
            // decides.
            better = i == lastStepDirection ||
                     ((i < lastStepDirection || bestIndex != lastStepDirection) && distance > bestDistance);
        }
        if (better) {
            best = candidate;
            bestDistance = distance;
            bestIndex = i;
            result = moved == MOVE_RESULT_BLOCKED ? MOVE_RESULT_BLOCKED : MOVE_RESULT_STEPPED;
        }
    }
    start = best.origin;
    velocity = best.velocity;
    // When the flat slide stays best this stores NO_STEP_DIRECTION, and the preference is
    // forgotten.
    lastStepDirection = bestIndex;
    if (best.touches) {
        AddTouchEntities(&best.touched, 1);
    }
    return result;
}

bool wqPhysics_AI::FollowMaster(float dt) {
    const zkVec3 oldOrigin = current.origin;
    // Kept before FollowMasterStep overwrites both yaw fields.
    const float oldMasterYaw = masterYaw;
    const float oldMasterDeltaYaw = masterDeltaYaw;
    FollowMasterStep(current.localOrigin, dt, current.origin, current.velocity);
    RelinkAtOrigin();
    if (current.origin != oldOrigin || masterYaw != oldMasterYaw) {
        return true;
    }
    // Reports one more change on the step where the master stops turning: the yaw stays 30 while
    // its delta drops from 5 to 0.
    if (masterDeltaYaw != oldMasterDeltaYaw) {
        return true;
    }
    if (masterEntity->IsAtRest()) {
        PutToRest();
    }
    return false;
}

void wqPhysics_AI::TurnToGravity() {
    const zkMat3& axis = GetAxis(0);
    const zkVec3 up = axis[2];
    const zkVec3 origin = GetOrigin(0);
    // The top of the box, needed only if the turn gets stuck and the shape is settled on the
    // ground.
    const zkVec3 pivot = origin + up * GetBounds(-1).max.z;
    // Without gravity the new up is zero, which ReorientToUpVector refuses, so the shape keeps its
    // orientation.
    ReorientToUpVector(up, -GetGravityNormal(), origin, pivot, p_iterRotMoveNumIterations.GetInteger());
}

bool wqPhysics_AI::Evaluate(int timeStepMSec, int) {
    const float dt = static_cast<float>(timeStepMSec) * MS_TO_SECONDS;
    moveResult = MOVE_RESULT_OK;
    blockingEntity = nullptr;
    const zkVec3 oldOrigin = current.origin;
    // Must come before the contacts are rebuilt below, while they still describe the previous
    // frame.
    SetWasOnGround(HasGroundContacts());

    // Tested before the rest state, so a resting body still follows its master.
    if (masterEntity != nullptr) {
        return FollowMaster(dt);
    }
    if (current.atRest >= 0) {
        return false;
    }

    ActivateContactEntities();
    // Velocity received from a pusher is kept out of the body's own move and added back at the
    // end.
    current.velocity -= current.pushVelocity;
    clipModel->Unlink();
    const float upSpeed =
        gravityNormal == vec3Zero ? current.velocity.z : -(gravityNormal * current.velocity);
    const bool held = self->entityFlags.tractorHeld;

    if (fly || held || (!forceDeltaMove && (!current.onGround || upSpeed > MAX_UPWARD_GROUND_SPEED))) {
        AirMove(upSpeed, dt);
        if (!fly && !held && useGravity) {
            // Added after AirMove, so it does not affect the move just made.
            current.velocity += gravityVector * dt;
        }
    } else {
        TakeGroundMove(dt);
        if (delta == vec3Zero) {
            PutToRest();
        } else {
            current.velocity = VelocityOverStep(delta, dt);
            // The qualified name picks the base class's step move; an unqualified call would run
            // this class's world-up and world-down version.
            moveResult = useGravity ? zkPhysics_Monster::StepMove(current.origin, current.velocity, delta)
                                    : SlideMove(current.origin, current.velocity, delta);
            delta = vec3Zero;
        }
    }

    TurnToGravity();
    RelinkAtOrigin();
    CheckGround(current);
    EvaluateContacts();
    current.velocity += current.pushVelocity;
    current.pushVelocity = vec3Zero;
    CheckOutsideWorld(!LeavesWorldQuietly(self));
    // Compares origins only, so a turn on the spot is not reported as movement.
    return current.origin != oldOrigin;
}

void wqPhysics_AI::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(lastStepDirection);
    savefile->WriteInt(slideEntityHandle);
    savefile->WriteBool(useGravity);
    savefile->WriteMat3(bindSpawnAxis);
    savefile->WriteBool(alignToGravity);
}

void wqPhysics_AI::Restore(zkRestoreGame* savefile) {
    // Reads must keep the order and types of Save.
    savefile->ReadInt(lastStepDirection);
    savefile->ReadInt(slideEntityHandle);
    savefile->ReadBool(useGravity);
    savefile->ReadMat3(bindSpawnAxis);
    savefile->ReadBool(alignToGravity);
}
