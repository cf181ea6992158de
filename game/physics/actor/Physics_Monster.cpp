/*
 * Carries out a monster's movement one step at a time. The setters queue a delta or a velocity and
 * wake the object; Evaluate then looks for ground, chooses between a slide through the air and a
 * stepping move over the floor, relinks the shape and refreshes its contacts. This works on
 * `current`, while `saved` is the copy that RestoreState returns to and SetPushed measures from.
 * Between Unlink and RelinkAtOrigin the shape is out of the clip world, so a new early exit there
 * must relink first.
 */
#include "game/physics/actor/Physics_Monster.h"

#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/actors/Actor.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics_Actor, zkPhysics_Monster)
ZK_END_CLASS

namespace {

void InitState(monsterState_t& state) {
    state.atRest = -1;
    state.onGround = false;
    state.origin = vec3Zero;
    state.velocity = vec3Zero;
    state.localOrigin = vec3Zero;
    state.pushVelocity = vec3Zero;
}

// The field order is the save format: RestoreMonsterState reads the same fields in the same order,
// so change both together.
void SaveMonsterState(zkSaveGame* savefile, const monsterState_t& state) {
    savefile->WriteVec3(state.origin);
    savefile->WriteVec3(state.velocity);
    savefile->WriteVec3(state.localOrigin);
    savefile->WriteVec3(state.pushVelocity);
    savefile->WriteBool(state.onGround);
    savefile->WriteInt(state.atRest);
}

void RestoreMonsterState(zkRestoreGame* savefile, monsterState_t& state) {
    savefile->ReadVec3(state.origin);
    savefile->ReadVec3(state.velocity);
    savefile->ReadVec3(state.localOrigin);
    savefile->ReadVec3(state.pushVelocity);
    savefile->ReadBool(state.onGround);
    savefile->ReadInt(state.atRest);
}

// A move result of a slide pass that ended free: clean on the first pass, sliding after.
monsterMoveResult_t FreeSlideResult(int pass) { return pass == 0 ? MOVE_RESULT_OK : MOVE_RESULT_SLIDING; }
}  // namespace

zkPhysics_Monster::zkPhysics_Monster() {
    InitState(current);
    saved = current;
}

void zkPhysics_Monster::RelinkAtOrigin() {
    clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModel->GetAxis());
}

// Scaling by OVERCLIP leaves the result pointing slightly off the plane. With normal (0,0,1), the
// vector (10,0,-10) has d = -10, scaled to -10.01, and ends as (10,0,0.01). A vector already
// leaving the plane is flattened too: a z of 10 loses about 9.99.
void zkPhysics_Monster::ClipAgainst(zkVec3& vector, const zkVec3& normal) {
    float d = vector * normal;
    if (d < 0.0f) {
        d *= OVERCLIP;
    } else {
        d /= OVERCLIP;
    }
    vector -= normal * d;
}

int zkPhysics_Monster::GetTime() const { return gameLocal.time; }

void zkPhysics_Monster::GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const {
    info->invMass = invMass;
    info->invInertiaTensor.Zero();
    info->position = vec3Zero;
    info->velocity = current.velocity;
}

void zkPhysics_Monster::ApplyImpulse(int, const zkVec3&, const zkVec3& impulse) {
    if (noImpact) {
        return;
    }
    current.velocity += impulse * invMass;
    Activate();
}

void zkPhysics_Monster::Activate() {
    current.atRest = -1;
    if (self != nullptr) {
        self->BecomeActive(THINK_PHYSICS);
    }
}

void zkPhysics_Monster::PutToRest() {
    current.atRest = gameLocal.time;
    current.velocity = vec3Zero;
    if (self != nullptr) {
        self->BecomeInactive(THINK_PHYSICS);
    }
}

// The axis is not part of the state, so the shape keeps its present one. Contacts are found again
// because the old ones belong to the position being undone.
void zkPhysics_Monster::RestoreState() {
    current = saved;
    RelinkAtOrigin();
    EvaluateContacts();
}

void zkPhysics_Monster::SetOrigin(const zkVec3& newOrigin, int) {
    current.localOrigin = newOrigin;
    current.origin = MasterToWorld(newOrigin);
    RelinkAtOrigin();
    Activate();
}

void zkPhysics_Monster::SetAxis(const zkMat3& newAxis, int) {
    clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), newAxis);
    Activate();
}

void zkPhysics_Monster::Translate(const zkVec3& translation, int) {
    current.localOrigin += translation;
    current.origin += translation;
    RelinkAtOrigin();
    Activate();
}

void zkPhysics_Monster::Rotate(const zkRotation& rotation, int) {
    const zkMat3& turn = rotation.ToMat3();
    current.origin = (current.origin - rotation.GetOrigin()) * turn + rotation.GetOrigin();
    current.localOrigin = WorldToMaster(current.origin);
    clipModel->Link(gameLocal.clip, self, 0, current.origin, clipModel->GetAxis() * turn);
    Activate();
}

void zkPhysics_Monster::SetLinearVelocity(const zkVec3& velocity, int) {
    current.velocity = velocity;
    Activate();
}

// Attaches only when no master is set. Contacts are dropped because a bound monster skips the
// ground and contact work in Evaluate. Letting go wakes it, so that its own movement takes over
// again.
void zkPhysics_Monster::SetMaster(zkEntity* master, bool) {
    if (master != nullptr) {
        if (masterEntity == nullptr) {
            AttachToMaster(master, current.origin, current.localOrigin);
        }
        ClearContacts();
    } else if (masterEntity != nullptr) {
        masterEntity = nullptr;
        Activate();
    }
}

// Measures the push from the saved origin, so SaveState must come before the pusher moves the
// monster. A shift of 4 units in 16 ms adds 250 units per second.
void zkPhysics_Monster::SetPushed(int deltaTime) {
    current.pushVelocity +=
        VelocityOverStep(current.origin - saved.origin, static_cast<float>(deltaTime) * MS_TO_SECONDS);
}

void zkPhysics_Monster::SetDelta(const zkVec3& newDelta) {
    delta = newDelta;
    if (delta != vec3Zero) {
        Activate();
    }
}

// A surface too steep to stand on clears onGround but still leaves its entity in
// groundEntityHandle; the handle is zeroed when nothing is hit or there is no gravity.
void zkPhysics_Monster::CheckGround(monsterState_t& state) {
    if (gravityNormal == vec3Zero) {
        state.onGround = false;
        groundEntityHandle = 0;
        return;
    }
    SweepClipModel(groundTrace, state.origin, state.origin + gravityNormal * GROUND_CHECK_DEPTH,
                   clipModel->GetAxis());
    if (groundTrace.fraction == 1.0f) {
        state.onGround = false;
        groundEntityHandle = 0;
        return;
    }
    zkEntity* ground = gameLocal.entities[groundTrace.c.entityNum];
    groundEntityHandle = gameLocal.GetSpawnId(ground);
    // Compares the cosine of the slope: at the default limit of 0.7, a normal with an upward part
    // of 0.6 is too steep, one with 0.8 is floor.
    if (-(gravityNormal * groundTrace.c.normal) < minFloorCosine) {
        state.onGround = false;
        return;
    }
    state.onGround = true;
    self->Collide(groundTrace, state.velocity);
    if (groundTrace.c.entityNum == WORLD_ENTITY_NUMBER) {
        return;
    }
    // Looked up again by handle, because the collision callback above may have removed the entity.
    ground = gameLocal.EntityForHandle(groundEntityHandle);
    if (ground == nullptr) {
        return;
    }
    impactInfo_t info;
    ground->GetImpactInfo(self, groundTrace.c.contactId, groundTrace.c.point, &info);
    // A zero inverse mass means an immovable floor and would divide by zero. Otherwise the impulse
    // is the monster's velocity times the floor's mass, divided by GROUND_IMPULSE_SCALE.
    if (info.invMass != 0.0f) {
        ground->ApplyImpulse(self, 0, groundTrace.c.point,
                             state.velocity * (1.0f / (info.invMass * GROUND_IMPULSE_SCALE)));
    }
}

// Each pass sweeps the whole clipped move from where the last one stopped, so start advances even
// when the result is blocked. blockingEntity keeps the last entity hit, also when a later pass
// gets free.
monsterMoveResult_t zkPhysics_Monster::SlideMove(zkVec3& start, zkVec3& velocity, const zkVec3& moveDelta) {
    blockingEntity = nullptr;
    zkVec3 move = moveDelta;
    for (int pass = 0; pass < MAX_SLIDE_PASSES; pass++) {
        traceResult_t trace;
        SweepClipModel(trace, start, start + move, clipModel->GetAxis());
        start = trace.endpos;
        if (trace.fraction == 1.0f) {
            return FreeSlideResult(pass);
        }
        if (trace.c.entityNum != NO_ENTITY_NUMBER) {
            blockingEntity = gameLocal.entities[trace.c.entityNum];
        }
        ClipAgainst(move, trace.c.normal);
        ClipAgainst(velocity, trace.c.normal);
    }
    return MOVE_RESULT_BLOCKED;
}

// Tries the plain slide first and climbs only if that was obstructed. Both attempts run on local
// copies; start and velocity are written with the chosen one.
monsterMoveResult_t zkPhysics_Monster::StepMove(zkVec3& start, zkVec3& velocity, const zkVec3& moveDelta) {
    if (moveDelta == vec3Zero) {
        return MOVE_RESULT_OK;
    }
    const zkMat3& axis = clipModel->GetAxis();
    const zkVec3 down = gravityNormal * maxStepHeight;
    zkVec3 slidStart = start;
    zkVec3 slidVelocity = velocity;
    const monsterMoveResult_t slid = SlideMove(slidStart, slidVelocity, moveDelta);

    traceResult_t trace;
    if (slid == MOVE_RESULT_OK) {
        velocity = slidVelocity;
        // After a free move the shape is lowered by up to the step height, which keeps it on
        // stairs and slopes going down. Any floor within reach counts, so walking over level floor
        // also reports stepped.
        if (gravityNormal != vec3Zero) {
            SweepClipModel(trace, slidStart, slidStart + down, axis);
            if (trace.fraction < 1.0f) {
                start = trace.endpos;
                return MOVE_RESULT_STEPPED;
            }
        }
        start = slidStart;
        return MOVE_RESULT_OK;
    }
    // Other actors are not climbed: the monster settles towards the floor and reports blocked,
    // even if the slide got past them.
    if (blockingEntity != nullptr && blockingEntity->IsType(zkActor::Type)) {
        SweepClipModel(trace, slidStart, slidStart + down, axis);
        start = trace.endpos;
        velocity = slidVelocity;
        return MOVE_RESULT_BLOCKED;
    }
    if (gravityNormal == vec3Zero) {
        return slid;
    }

    int stepTouches[2];
    int numStepTouches = 0;
    // The climb begins at the original start, not where the slide ended. A low ceiling may cut the
    // raise short and it is still used; no headroom at all keeps the slide.
    SweepClipModel(trace, start, start - down, axis);
    if (trace.fraction == 0.0f) {
        start = slidStart;
        velocity = slidVelocity;
        return slid;
    }
    if (trace.fraction < 1.0f) {
        stepTouches[numStepTouches++] = trace.c.entityNum;
    }
    zkVec3 raised = trace.endpos;
    zkVec3 steppedVelocity = velocity;
    // If the raised slide is blocked too, the first result stands, but blockingEntity now comes
    // from this second slide.
    if (SlideMove(raised, steppedVelocity, moveDelta) == MOVE_RESULT_BLOCKED) {
        start = slidStart;
        velocity = slidVelocity;
        return slid;
    }
    SweepClipModel(trace, raised, raised + down, axis);
    const zkVec3 stepped = trace.endpos;
    if (trace.fraction < 1.0f) {
        stepTouches[numStepTouches++] = trace.c.entityNum;
    }
    // The step must get farther than the slide, height included, and meet a flat enough floor. A
    // slide of 3 units against a step 8 along and 16 up compares 9 with 320, so the step wins.
    if ((stepped - start).LengthSqr() <= (slidStart - start).LengthSqr() ||
        -(gravityNormal * trace.c.normal) < minFloorCosine) {
        start = slidStart;
        velocity = slidVelocity;
        return MOVE_RESULT_SLIDING;
    }
    AddTouchEntities(stepTouches, numStepTouches);
    start = stepped;
    velocity = steppedVelocity;
    return MOVE_RESULT_STEPPED;
}

void zkPhysics_Monster::CheckOutsideWorld(bool warn) {
    if (!IsOutsideWorld()) {
        return;
    }
    if (warn) {
        gameLocal.Warning("clip model outside world bounds for entity '%s' at (%s)", self->GetName(),
                          current.origin.ToString(0));
    }
    PutToRest();
}

// Movement in the air comes from the velocity, so a delta queued by SetDelta is replaced. Clearing
// onGround when not descending overrides a floor that CheckGround still found just below.
void zkPhysics_Monster::AirMove(float upSpeed, float dt) {
    if (upSpeed >= 0.0f) {
        current.onGround = false;
        moveResult = MOVE_RESULT_OK;
    } else {
        moveResult = MOVE_RESULT_FALLING;
    }
    delta = current.velocity * dt;
    if (delta != vec3Zero) {
        moveResult = SlideMove(current.origin, current.velocity, delta);
        delta = vec3Zero;
    }
}

void zkPhysics_Monster::TakeGroundMove(float dt) {
    if (useVelocityMove) {
        delta = current.velocity * dt;
    } else {
        current.velocity = VelocityOverStep(delta, dt);
    }
}

bool zkPhysics_Monster::Evaluate(int timeStepMSec, int) {
    const float dt = static_cast<float>(timeStepMSec) * MS_TO_SECONDS;
    moveResult = MOVE_RESULT_OK;
    blockingEntity = nullptr;
    const zkVec3 oldOrigin = current.origin;

    // A bound monster takes position and velocity from its master and returns before the tests for
    // rest and ground.
    if (masterEntity != nullptr) {
        FollowMasterStep(current.localOrigin, dt, current.origin, current.velocity);
        RelinkAtOrigin();
        return true;
    }
    if (current.atRest >= 0) {
        return false;
    }

    ActivateContactEntities();
    // The move is made without the push velocity; the same amount is added back afterwards and
    // then zeroed, so the two lines must stay paired.
    current.velocity -= current.pushVelocity;
    clipModel->Unlink();
    CheckGround(current);
    const float upSpeed =
        gravityNormal == vec3Zero ? current.velocity.z : -(gravityNormal * current.velocity);

    // Flying always takes the air branch; otherwise forceDeltaMove holds the ground branch even
    // without a floor. On the ground, an upward speed of 0.5 stays with the ground move, while 1.5
    // exceeds the limit of 1 and goes through the air.
    if (fly || (!forceDeltaMove && (!current.onGround || upSpeed > MAX_UPWARD_GROUND_SPEED))) {
        AirMove(upSpeed, dt);
        // Added after the move, so gravity first shows in the next step's displacement.
        if (!fly) {
            current.velocity += gravityVector * dt;
        }
    } else {
        TakeGroundMove(dt);
        // Drops the velocity along gravity; the delta keeps its own vertical part for StepMove.
        current.velocity -= gravityNormal * (current.velocity * gravityNormal);
        if (delta == vec3Zero) {
            PutToRest();
        } else {
            moveResult = StepMove(current.origin, current.velocity, delta);
            delta = vec3Zero;
        }
    }

    RelinkAtOrigin();
    EvaluateContacts();
    current.velocity += current.pushVelocity;
    current.pushVelocity = vec3Zero;
    CheckOutsideWorld(true);
    return current.origin != oldOrigin;
}

// origin must go first, because ReadFromSnapshot uses the decoded origin as the base for
// localOrigin. Bases, bit widths and order have to match on both sides.
void zkPhysics_Monster::WriteToSnapshot(zkBitMsgDelta& msg) const {
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(current.origin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(PackVelocity(current.velocity[i]), VELOCITY_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(current.origin[i]), FloatBits(current.localOrigin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(PackVelocity(0.0f), PackVelocity(current.pushVelocity[i]), VELOCITY_BITS);
    }
    msg.WriteBits(current.atRest, WORD_BITS);
    msg.WriteBits(current.onGround ? 1 : 0, 1);
}

void zkPhysics_Monster::ReadFromSnapshot(zkBitMsgDelta& msg) {
    for (int i = 0; i < 3; i++) {
        current.origin[i] = SnapshotFloat(msg.ReadBits(WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.velocity[i] = UnpackVelocity(msg.ReadBits(VELOCITY_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.localOrigin[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(current.origin[i]), WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.pushVelocity[i] = UnpackVelocity(msg.ReadDeltaBits(PackVelocity(0.0f), VELOCITY_BITS));
    }
    current.atRest = msg.ReadBits(WORD_BITS);
    current.onGround = msg.ReadBits(1) != 0;
}

void zkPhysics_Monster::Save(zkSaveGame* savefile) const {
    SaveMonsterState(savefile, current);
    SaveMonsterState(savefile, saved);
    savefile->WriteFloat(maxStepHeight);
    savefile->WriteFloat(minFloorCosine);
    savefile->WriteVec3(delta);
    savefile->WriteBool(forceDeltaMove);
    savefile->WriteBool(fly);
    savefile->WriteBool(useVelocityMove);
    savefile->WriteBool(noImpact);
    savefile->WriteInt(moveResult);
    savefile->WriteObject(blockingEntity);
}

// Reads in exactly the order Save writes; the move result travels as an int and is cast back.
void zkPhysics_Monster::Restore(zkRestoreGame* savefile) {
    RestoreMonsterState(savefile, current);
    RestoreMonsterState(savefile, saved);
    savefile->ReadFloat(maxStepHeight);
    savefile->ReadFloat(minFloorCosine);
    savefile->ReadVec3(delta);
    savefile->ReadBool(forceDeltaMove);
    savefile->ReadBool(fly);
    savefile->ReadBool(useVelocityMove);
    savefile->ReadBool(noImpact);
    int result = 0;
    savefile->ReadInt(result);
    moveResult = static_cast<monsterMoveResult_t>(result);
    savefile->ReadObject(blockingEntity);
}
