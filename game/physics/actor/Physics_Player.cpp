/*
 * Moves the player's shape by the latest command. SetPlayerInput stores the command and view
 * angles for the next Evaluate; StepMovement then works out water, ground and ladder, fits the box
 * height, runs one movement mode through RunMode, and tests water and ground again where the move
 * ended. These stages pass their findings on through members such as walking, ladder, waterLevel
 * and playerSpeed, so their order matters. A bound player skips all this and follows its master.
 * The saved state serves both to undo a move and to measure pushes.
 */
#include "game/physics/actor/Physics_Player.h"

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkPhysics_Actor, zkPhysics_Player)
ZK_END_CLASS

int zkPhysics_Player::moveCount = 0;

namespace {
constexpr int ALL_CONTENTS = -1;

// Hard landings: falling faster than this onto walkable ground starts the landing timer.
constexpr float HARD_LANDING_SPEED = -200.0f;
// While this time runs, CheckLadder finds no ladder and SetKnockBack has no effect.
constexpr int HARD_LANDING_MSEC = 250;
// Ground tests.
constexpr float STEEP_FALL_SPEED = 150.0f;
// Ladder tests.
constexpr float LADDER_DISTANCE_WALKING = 1.0f;
constexpr float LADDER_DISTANCE_AIR = 48.0f;
constexpr float LADDER_STEP_FRACTION = 0.75f;

// Snapshot layout.
constexpr int MOVEMENT_TYPE_BITS = 3;
// Flags must fit in these eight bits to survive a snapshot, and movementType must stay within 0 to
// 7.
constexpr int MOVEMENT_FLAGS_BITS = 8;
constexpr int MOVEMENT_TIME_BITS = 32;

// ReadState must read the same fields in the same order.
void WriteState(zkSaveGame* savefile, const playerPState_t& state) {
    savefile->WriteVec3(state.origin);
    savefile->WriteVec3(state.velocity);
    savefile->WriteVec3(state.localOrigin);
    savefile->WriteVec3(state.pushVelocity);
    savefile->WriteFloat(state.stepUp);
    savefile->WriteInt(state.movementType);
    savefile->WriteInt(state.movementFlags);
    savefile->WriteInt(state.movementTime);
    savefile->WriteMat3(state.axis);
    savefile->WriteMat3(state.localAxis);
}

void ReadState(zkRestoreGame* savefile, playerPState_t& state) {
    savefile->ReadVec3(state.origin);
    savefile->ReadVec3(state.velocity);
    savefile->ReadVec3(state.localOrigin);
    savefile->ReadVec3(state.pushVelocity);
    savefile->ReadFloat(state.stepUp);
    savefile->ReadInt(state.movementType);
    savefile->ReadInt(state.movementFlags);
    savefile->ReadInt(state.movementTime);
    savefile->ReadMat3(state.axis);
    savefile->ReadMat3(state.localAxis);
}

// The handle of the entity of that number, 0 when the game has none.
int EntityHandleOfNumber(int entityNum) {
    if (entityNum < 0 || entityNum >= MAX_GENTITIES) {
        return 0;
    }
    return gameLocal.HandleOf(gameLocal.entities[entityNum]);
}
}  // namespace

// Removes the part of v along the normal, overshooting slightly so that the result leaves the
// plane. Falling at 300 onto a floor, (0,0,-300) gives a backoff of -300.3 and ends with z = 0.3;
// rising at 300 loses about 299.7 and also keeps about 0.3.
void ClipVectorToPlane(zkVec3& v, const zkVec3& normal) {
    constexpr float OVERBOUNCE = 1.001f;
    float backoff = v * normal;
    if (backoff < 0.0f) {
        backoff *= OVERBOUNCE;
    } else {
        backoff /= OVERBOUNCE;
    }
    v -= normal * backoff;
}

zkPhysics_Player::zkPhysics_Player() {
    clipMask = 0;
    std::memset(&groundTrace, 0, sizeof(groundTrace));
}

int zkPhysics_Player::GetTime() const { return gameLocal.time; }

void zkPhysics_Player::GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const {
    info->invMass = invMass;
    info->invInertiaTensor = zkMat3(vec3Zero, vec3Zero, vec3Zero);
    info->position.Zero();
    info->velocity = current.velocity;
}

void zkPhysics_Player::ApplyImpulse(int, const zkVec3&, const zkVec3& impulse) {
    if (current.movementType != PM_NOCLIP) {
        current.velocity += impulse * invMass;
    }
}

void zkPhysics_Player::SaveState() { saved = current; }

// Brings back the movement type, flags and timer along with the position. The shape keeps its
// present axis, and contacts are found again at the restored place.
void zkPhysics_Player::RestoreState() {
    current = saved;
    LinkClipModelAtOrigin(clipModel->GetAxis());
    EvaluateContacts();
}

void zkPhysics_Player::LinkClipModelAtOrigin(const zkMat3& axis) {
    clipModel->Link(gameLocal.clip, self, 0, current.origin, axis);
}

void zkPhysics_Player::SetOrigin(const zkVec3& newOrigin, int) {
    current.localOrigin = newOrigin;
    current.origin = MasterToWorld(newOrigin);
    LinkClipModelAtOrigin(clipModel->GetAxis());
}

void zkPhysics_Player::SetAxis(const zkMat3& newAxis, int) {
    clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), newAxis);
}

void zkPhysics_Player::Translate(const zkVec3& translation, int) {
    current.localOrigin += translation;
    current.origin += translation;
    LinkClipModelAtOrigin(clipModel->GetAxis());
}

void zkPhysics_Player::Rotate(const zkRotation& rotation, int) {
    current.origin = (current.origin - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
    current.localOrigin = WorldToMaster(current.origin);
    LinkClipModelAtOrigin(clipModel->GetAxis() * rotation.ToMat3());
}

void zkPhysics_Player::SetLinearVelocity(const zkVec3& velocity, int) { current.velocity = velocity; }

const zkVec3& zkPhysics_Player::GetLinearVelocity(int) const { return current.velocity; }

// The relative origin is taken once, on binding; further calls with a master only clear the
// contacts.
void zkPhysics_Player::SetMaster(zkEntity* master, bool) {
    if (master == nullptr) {
        masterEntity = nullptr;
        return;
    }
    if (masterEntity == nullptr) {
        AttachToMaster(master, current.origin, current.localOrigin);
    }
    ClearContacts();
}

// Measures from the saved origin, so SaveState must be called before the player is pushed.
void zkPhysics_Player::SetPushed(int deltaTime) {
    // A push over no time gives no velocity rather than a division by zero.
    zkVec3 push = VelocityOverStep(current.origin - saved.origin, static_cast<float>(deltaTime) * MS_TO_SECONDS);
    // Drops the part of a push that points along gravity. With gravity (0,0,-1), a push of
    // (100,0,-40) has 40 along it and becomes (100,0,0); an upward push gives a negative value and
    // is kept whole.
    const float along = push * gravityNormal;
    if (along > 0.0f) {
        push -= gravityNormal * along;
    }
    current.pushVelocity += push;
}

const zkVec3& zkPhysics_Player::GetPushedLinearVelocity(int) const { return current.pushVelocity; }

void zkPhysics_Player::SetPlayerInput(const userCommand_t& cmd, const zkAngles& newViewAngles) {
    command = cmd;
    viewAngles = newViewAngles;
}

void zkPhysics_Player::SetSpeed(float newWalkSpeed, float newCrouchSpeed) {
    walkSpeed = newWalkSpeed;
    crouchSpeed = newCrouchSpeed;
}

// The timed flags share one movementTime, so a knockback is refused while another timer runs;
// setting it would change how long that one lasts.
void zkPhysics_Player::SetKnockBack(int knockBackTime) {
    if (current.movementTime == 0) {
        current.movementFlags |= PMF_TIME_KNOCKBACK;
        current.movementTime = knockBackTime;
    }
}

bool zkPhysics_Player::Evaluate(int timeStepMSec, int) {
    // Cleared here as well, because a bound player does not reach UpdateWaterLevel.
    waterLevel = WATERLEVEL_NONE;
    waterType = 0;
    clipModel->Unlink();

    if (masterEntity == nullptr) {
        ActivateContactEntities();
        StepMovement(timeStepMSec);
        LinkClipModelAtOrigin(clipModel->GetAxis());
        if (IsOutsideWorld()) {
            gameLocal.Warning("clip model outside world bounds for entity '%s' at (%s)",
                              self != nullptr ? self->GetName() : "", current.origin.ToString(0));
        }
        return true;
    }

    FollowMasterStep(current.localOrigin, static_cast<float>(timeStepMSec) * MS_TO_SECONDS, current.origin,
                     current.velocity);
    LinkClipModelAtOrigin(clipModel->GetAxis());
    return true;
}

void zkPhysics_Player::StepMovement(int msec) {
    moveCount++;
    playerSpeed = walkSpeed;
    walking = false;
    groundPlane = false;
    ladder = false;
    frameMsec = msec;
    frameTime = static_cast<float>(msec) * MS_TO_SECONDS;
    // These flags describe a single step, so the last step's are dropped first. PMF_JUMP_HELD
    // outlasts the step and is cleared here once upmove falls below JUMP_UPMOVE, when the jump is
    // let go.
    current.movementFlags &= ~(PMF_JUMPED | PMF_STEPPED_UP | PMF_STEPPED_DOWN);
    current.stepUp = 0.0f;
    if (command.upmove < JUMP_UPMOVE) {
        current.movementFlags &= ~PMF_JUMP_HELD;
    }

    // Returns before the push is touched, so a frozen player keeps velocity and push as they were.
    if (current.movementType == PM_FREEZE) {
        return;
    }

    // The modes start from the velocity without the push, which is added back and zeroed at the
    // end of a full step.
    current.velocity -= current.pushVelocity;
    viewAngles.ToVectors(&viewForward, &viewRight, nullptr);

    if (current.movementType == PM_SPECTATOR) {
        SpectatorMove();
        RunMovementTimers();
        return;
    }
    if (current.movementType == PM_NOCLIP) {
        ClearContacts();
        NoclipMove();
        RunMovementTimers();
        return;
    }

    // Wiped before the tests below, since ladders read the command too.
    if (current.movementType == PM_DEAD) {
        command.forwardmove = 0;
        command.rightmove = 0;
        command.upmove = 0;
    }
    // The order follows what each call reads: CheckLadder needs walking from CheckGround,
    // UpdateBoxHeight needs ladder and sets playerSpeed, and RunMode chooses by all of these
    // results.
    UpdateWaterLevel();
    CheckGround();
    CheckLadder();
    UpdateBoxHeight();
    RunMovementTimers();
    RunMode();

    // Repeated because the origin may have changed, so that the results left behind fit where the
    // player now is.
    UpdateWaterLevel();
    CheckGround();
    current.velocity += current.pushVelocity;
    current.pushVelocity.Zero();
}

// The first match wins. Water only at the feet does not count as swimming, so a wading player
// still walks; on steep ground walking is false, which leads to AirMove.
void zkPhysics_Player::RunMode() {
    if (current.movementType == PM_DEAD) {
        DeadMove();
    } else if (ladder) {
        LadderMove();
    } else if ((current.movementFlags & PMF_TIME_WATERJUMP) != 0) {
        WaterJumpMove();
    } else if (waterLevel > WATERLEVEL_FEET) {
        WaterMove();
    } else if (walking) {
        WalkMove();
    } else {
        AirMove();
    }
}

// Crouching takes effect at once, but standing up waits for room: the trace runs up by the
// difference of the two heights, and any hit keeps PMF_CROUCHED. Heights of 74 and 38 would need
// 36 free units. On a ladder, downward input does not start a crouch.
void zkPhysics_Player::UpdateBoxHeight() {
    float target;
    if (current.movementType == PM_DEAD) {
        target = pm_deadheight.GetFloat();
    } else {
        if (command.upmove < 0 && !ladder) {
            current.movementFlags |= PMF_CROUCHED;
        } else if ((current.movementFlags & PMF_CROUCHED) != 0) {
            traceResult_t trace;
            const zkVec3 up = clipModel->GetAxis()[2] * (pm_normalheight.GetFloat() - pm_crouchheight.GetFloat());
            TraceBox(trace, current.origin, current.origin + up);
            if (trace.fraction >= 1.0f) {
                current.movementFlags &= ~PMF_CROUCHED;
            }
        }
        if ((current.movementFlags & PMF_CROUCHED) != 0) {
            playerSpeed = crouchSpeed;
            target = pm_crouchheight.GetFloat();
        } else {
            target = pm_normalheight.GetFloat();
        }
    }
    // The shape is rebuilt only when its top changes, so a new pm_usecylinder value takes hold at
    // the next change of height.
    if (clipModel->GetBounds().max.z != target) {
        LoadBoxWithTop(target, pm_usecylinder.GetBool());
    }
}

void zkPhysics_Player::LoadBoxWithTop(float top, bool cylinder) {
    zkBounds bounds = clipModel->GetBounds();
    bounds.max.z = top;
    zkTraceModel trm;
    if (cylinder) {
        trm.SetupCylinder(bounds, CYLINDER_SIDES, false);
    } else {
        trm.SetupBox(bounds);
    }
    clipModel->LoadModel(trm);
}

// Counts down the one timer and drops all timed flags together. A landing time of 250 ms at 16 ms
// a step has 10 ms left after 15 steps and ends on the sixteenth.
void zkPhysics_Player::RunMovementTimers() {
    if (current.movementTime == 0) {
        return;
    }
    if (current.movementTime <= frameMsec) {
        current.movementFlags &= ~PMF_ALL_TIMES;
        current.movementTime = 0;
    } else {
        current.movementTime -= frameMsec;
    }
}

void zkPhysics_Player::TraceBox(traceResult_t& trace, const zkVec3& start, const zkVec3& end) const {
    gameLocal.clip.Translation(trace, start, end, clipModel, clipModel->GetAxis(), clipMask, self);
}

int zkPhysics_Player::PointContents(const zkVec3& point) const {
    return gameLocal.clip.Contents(point, nullptr, mat3Identity, ALL_CONTENTS, self);
}

bool zkPhysics_Player::OnSlickGround() const {
    return groundMaterial != nullptr && (MaterialSurfaceFlags(groundMaterial) & SURF_SLICK) != 0;
}

bool zkPhysics_Player::IsLadderSurface(const traceResult_t& trace) const {
    return trace.fraction < 1.0f && trace.c.material != nullptr &&
           (MaterialSurfaceFlags(trace.c.material) & SURF_LADDER) != 0;
}

// Samples from the feet up and stops at the first dry point, so water that does not cover the feet
// is not noticed. For a box from 0 to 74 the points lie 1, 37 and 73 units up. waterType keeps all
// contents found at the feet, not just the water bit.
void zkPhysics_Player::UpdateWaterLevel() {
    waterLevel = WATERLEVEL_NONE;
    waterType = 0;
    const zkBounds& bounds = clipModel->GetBounds();
    const float zmin = bounds.min.z;
    const float zmax = bounds.max.z;

    const int feet = PointContents(current.origin - gravityNormal * (zmin + 1.0f));
    if ((feet & CONTENTS_WATER) == 0) {
        return;
    }
    waterType = feet;
    waterLevel = WATERLEVEL_FEET;
    if ((PointContents(current.origin - gravityNormal * ((zmax - zmin) * 0.5f)) & CONTENTS_WATER) == 0) {
        return;
    }
    waterLevel = WATERLEVEL_WAIST;
    if ((PointContents(current.origin - gravityNormal * (zmax - 1.0f)) & CONTENTS_WATER) != 0) {
        waterLevel = WATERLEVEL_HEAD;
    }
}

// Builds a trace from the contact list instead of sweeping. Contact 0 supplies entity, material
// and point, but the normal is the average over all contacts, and CheckGround judges the slope by
// it: (0,0,1) and (0.8,0,0.6) give about (0.45,0,0.89).
void zkPhysics_Player::GroundTraceFromContacts(const zkMat3& endAxis) {
    std::memset(&groundTrace, 0, sizeof(groundTrace));
    groundTrace.endpos = current.origin;
    groundTrace.endAxis = endAxis;
    if (GetNumContacts() == 0) {
        groundTrace.fraction = 1.0f;
        return;
    }
    groundTrace.fraction = 0.0f;
    groundTrace.c = GetContact(0);
    zkVec3 normal = vec3Zero;
    for (int i = 0; i < GetNumContacts(); i++) {
        normal += GetContact(i).normal;
    }
    normal.Normalize();
    groundTrace.c.normal = normal;
}

void zkPhysics_Player::SetAllSolidGroundTrace(traceResult_t& trace, int contents) {
    if (debugLevel != 0) {
        gameLocal.Printf("%i:allsolid\n", moveCount);
    }
    // A trace that already has contacts is left alone. Otherwise a player inside solid gets an
    // invented contact with the world, facing up, so that CheckGround finds something to stand on.
    if (trace.fraction < 1.0f) {
        return;
    }
    std::memset(&trace, 0, sizeof(trace));
    trace.fraction = 0.0f;
    trace.endpos = current.origin;
    trace.endAxis = clipModelAxis;
    trace.c.type = CT_TRM_VERTEX;
    trace.c.point = current.origin;
    trace.c.normal.Set(0.0f, 0.0f, 1.0f);
    trace.c.dist = current.origin.z;
    trace.c.contents = contents;
    trace.c.material = nullptr;
    trace.c.entityNum = WORLD_ENTITY_NUMBER;
    trace.c.contactId = 0;
}

// Landing ends a water jump. The landing timer starts only if there were no ground contacts
// before, so a player already on the ground does not set it. Falling at 300 gives -300, below the
// limit of -200, and sets 250 ms over whatever time was left.
void zkPhysics_Player::LandOnWalkableGround(bool hadGroundContacts) {
    walking = true;
    groundPlane = true;
    if ((current.movementFlags & PMF_TIME_WATERJUMP) != 0) {
        current.movementFlags &= ~(PMF_TIME_WATERJUMP | PMF_TIME_LAND);
        current.movementTime = 0;
    }
    if (!hadGroundContacts && current.velocity * -gravityNormal < HARD_LANDING_SPEED) {
        current.movementFlags |= PMF_TIME_LAND;
        current.movementTime = HARD_LANDING_MSEC;
    }
}

// Runs twice in a full step, so the owner's Collide and the impulse on the floor can come twice as
// well. groundPlane means some surface is underfoot; walking means it is also flat enough to walk
// on.
void zkPhysics_Player::CheckGround() {
    // Must be read before EvaluateContacts replaces the contacts.
    const bool hadGroundContacts = HasGroundContacts();
    // Contacts are found for the shape, which can lag behind current.origin during a step, so it
    // is brought there first.
    clipModel->SetPosition(current.origin, clipModel->GetAxis());
    EvaluateContacts();
    GroundTraceFromContacts(clipModel->GetAxis());

    const int contents = gameLocal.clip.Contents(current.origin, clipModel, clipModel->GetAxis(), ALL_CONTENTS, self);
    if ((contents & (CONTENTS_SOLID | CONTENTS_FORCEFIELD)) != 0) {
        SetAllSolidGroundTrace(groundTrace, contents);
    }

    if (groundTrace.fraction >= 1.0f) {
        walking = false;
        groundPlane = false;
        groundEntityHandle = 0;
        return;
    }

    groundMaterial = groundTrace.c.material;
    groundEntityHandle = EntityHandleOfNumber(groundTrace.c.entityNum);
    const zkVec3 up = -gravityNormal;
    const zkVec3& normal = groundTrace.c.normal;

    // Moving up and away from the surface fast enough counts as having left it; otherwise the
    // floor would catch a jump as it starts. Both tests matter: running up a slope has upward
    // speed but hardly any off the plane.
    if (current.velocity * up > 0.0f && current.velocity * normal > KICKOFF_SPEED) {
        if (debugLevel != 0) {
            gameLocal.Printf("%i:kickoff\n", moveCount);
        }
        walking = false;
        groundPlane = false;
        return;
    }

    if (normal * up < MIN_WALK_NORMAL) {
        if (debugLevel != 0) {
            gameLocal.Printf("%i:steep\n", moveCount);
        }
        // Caps the speed along gravity on steep ground: a fall of 200 loses 50 and goes on at 150,
        // while the sideways part stays.
        const float fall = current.velocity * gravityNormal;
        if (fall > STEEP_FALL_SPEED) {
            current.velocity -= gravityNormal * (fall - STEEP_FALL_SPEED);
        }
        groundPlane = true;
        walking = false;
        return;
    }

    LandOnWalkableGround(hadGroundContacts);
    if (self != nullptr) {
        self->Collide(groundTrace, current.velocity);
    }

    // Fetched by handle after Collide, which may have removed the entity that was hit.
    zkEntity* groundEntity = gameLocal.EntityForHandle(groundEntityHandle);
    if (groundEntity != nullptr && self != nullptr) {
        impactInfo_t info;
        groundEntity->GetImpactInfo(self, groundTrace.c.contactId, groundTrace.c.point, &info);
        // A zero inverse mass means an immovable floor and would divide by zero.
        if (info.invMass != 0.0f) {
            groundEntity->ApplyImpulse(self, groundTrace.c.contactId, groundTrace.c.point,
                                       current.velocity / (info.invMass * GROUND_IMPULSE_SCALE));
        }
    }
}

// A running movement timer rules out ladders. On walkable ground the player must push forward to
// take hold; in the air no input is needed.
void zkPhysics_Player::CheckLadder() {
    if (current.movementTime != 0) {
        return;
    }
    if (walking && command.forwardmove < 1) {
        return;
    }
    zkVec3 forward = WithoutGravity(viewForward);
    forward.Normalize();
    const float distance = walking ? LADDER_DISTANCE_WALKING : LADDER_DISTANCE_AIR;

    traceResult_t trace;
    TraceBox(trace, current.origin, current.origin + forward * distance);
    if (!IsLadderSurface(trace)) {
        return;
    }
    // The ladder must also be found at three quarters of a step height up, so one that ends below
    // that is not climbed. With a step of 16 the box is raised by up to 12. This second look
    // reaches one unit, whatever distance the first one used.
    TraceBox(trace, current.origin, current.origin - gravityNormal * (maxStepHeight * LADDER_STEP_FRACTION));
    const zkVec3 raised = trace.endpos;
    TraceBox(trace, raised, raised + forward);
    if (IsLadderSurface(trace)) {
        ladder = true;
        ladderNormal = trace.c.normal;
    }
}

// Each delta base is something the reader already has: the origin just sent for localOrigin, fixed
// zeros for the others. The axes are not sent.
void zkPhysics_Player::WriteToSnapshot(zkBitMsgDelta& msg) const {
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(current.origin[i]), FLOAT_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(PackVelocity(current.velocity[i]), VELOCITY_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(current.origin[i]), FloatBits(current.localOrigin[i]), FLOAT_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(PackVelocity(0.0f), PackVelocity(current.pushVelocity[i]), VELOCITY_BITS);
    }
    msg.WriteDeltaBits(0, FloatBits(current.stepUp), FLOAT_BITS);
    msg.WriteBits(current.movementType, MOVEMENT_TYPE_BITS);
    msg.WriteBits(current.movementFlags, MOVEMENT_FLAGS_BITS);
    msg.WriteDeltaBits(0, current.movementTime, MOVEMENT_TIME_BITS);
}

void zkPhysics_Player::ReadFromSnapshot(zkBitMsgDelta& msg) {
    for (int i = 0; i < 3; i++) {
        current.origin[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.velocity[i] = UnpackVelocity(msg.ReadBits(VELOCITY_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.localOrigin[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(current.origin[i]), FLOAT_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.pushVelocity[i] = UnpackVelocity(msg.ReadDeltaBits(PackVelocity(0.0f), VELOCITY_BITS));
    }
    current.stepUp = SnapshotFloat(msg.ReadDeltaBits(0, FLOAT_BITS));
    current.movementType = msg.ReadBits(MOVEMENT_TYPE_BITS);
    current.movementFlags = msg.ReadBits(MOVEMENT_FLAGS_BITS);
    current.movementTime = msg.ReadDeltaBits(0, MOVEMENT_TIME_BITS);
    // Moves the shape to the received origin, so that traces by others meet it there.
    if (clipModel != nullptr) {
        LinkClipModelAtOrigin(clipModel->GetAxis());
    }
}

// Includes results of the last step, such as walking and groundTrace, so they are there after
// loading, before the next Evaluate. Restore must read everything in this order.
void zkPhysics_Player::Save(zkSaveGame* savefile) const {
    WriteState(savefile, current);
    WriteState(savefile, saved);
    savefile->WriteFloat(walkSpeed);
    savefile->WriteFloat(crouchSpeed);
    savefile->WriteFloat(maxStepHeight);
    savefile->WriteFloat(maxJumpHeight);
    savefile->WriteInt(debugLevel);
    savefile->WriteUsercmd(command);
    savefile->WriteAngles(viewAngles);
    savefile->WriteInt(frameMsec);
    savefile->WriteFloat(frameTime);
    savefile->WriteFloat(playerSpeed);
    savefile->WriteVec3(viewForward);
    savefile->WriteVec3(viewRight);
    savefile->WriteBool(walking);
    savefile->WriteBool(groundPlane);
    savefile->WriteTrace(groundTrace);
    savefile->WriteMaterial(groundMaterial);
    savefile->WriteBool(ladder);
    savefile->WriteVec3(ladderNormal);
    savefile->WriteInt(waterLevel);
    savefile->WriteInt(waterType);
    savefile->WriteVec3(wishDirection);
}

void zkPhysics_Player::Restore(zkRestoreGame* savefile) {
    ReadState(savefile, current);
    ReadState(savefile, saved);
    savefile->ReadFloat(walkSpeed);
    savefile->ReadFloat(crouchSpeed);
    savefile->ReadFloat(maxStepHeight);
    savefile->ReadFloat(maxJumpHeight);
    savefile->ReadInt(debugLevel);
    savefile->ReadUsercmd(command);
    savefile->ReadAngles(viewAngles);
    savefile->ReadInt(frameMsec);
    savefile->ReadFloat(frameTime);
    savefile->ReadFloat(playerSpeed);
    savefile->ReadVec3(viewForward);
    savefile->ReadVec3(viewRight);
    savefile->ReadBool(walking);
    savefile->ReadBool(groundPlane);
    savefile->ReadTrace(groundTrace);
    savefile->ReadMaterial(groundMaterial);
    savefile->ReadBool(ladder);
    savefile->ReadVec3(ladderNormal);
    savefile->ReadInt(waterLevel);
    savefile->ReadInt(waterType);
    savefile->ReadVec3(wishDirection);
}
