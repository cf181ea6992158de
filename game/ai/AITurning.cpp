// Turning: every operation sets the ideal yaw and Turn moves the current yaw
// toward it once a frame, accelerating up to the turn rate, or follows a
// turning animation. The flying helpers shape a flyer's velocity and tilt.

#include <cmath>

#include "baselib/math/Math.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/anim/AnimBlend.h"
#include "game/anim/AnimTypes.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// This is a gain, not a fixed acceleration: RateTurn multiplies it by the yaw still to go, so
// being 10 degrees off adds 600 degrees per second per second, and the push fades as the error
// shrinks.
constexpr float TURN_ACCELERATION = 60.0f;
constexpr float FACING_TOLERANCE = 0.01f;
constexpr float SNAP_TOLERANCE = 0.1f;
// A point closer than this (squared) is never turned toward.
constexpr float TOO_NEAR_POINT_SQR = 0.1f * 0.1f;
constexpr float MIN_TILT_SPEED = 5.0f;
// TILT_KEEP and TILT_TAKE add up to 1, so the smoothed tilt settles on its target. The blend is
// applied once per call, with no frame time in it.
constexpr float TILT_KEEP = 0.95f;
constexpr float TILT_TAKE = 0.05f;
constexpr float DESCEND_PROBE_HEIGHT = 128.0f;
constexpr float HEIGHT_ABOVE_GOAL = 68.0f;
// This is 4096 squared. HEIGHT_TRACE_LENGTH is a little shorter, so a trace that had to be cut
// stays under the limit.
constexpr float MAX_HEIGHT_TRACE_SQR = 16777216.0f;
constexpr float HEIGHT_TRACE_LENGTH = 4000.0f;
constexpr int FLY_HEIGHT_CLIP_MASK = CONTENTS_MASK_MONSTER_SOLID;
// Counted in milliseconds per entity number, so flyers spawned together do not bob in step.
constexpr int FLY_BOB_PHASE_PER_ENTITY = 497;
const zkVec4 DEBUG_BOB_COLOUR(1.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 DEBUG_CLEAR_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 DEBUG_BLOCKED_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// The result lies above -180 and up to 180: 270 becomes -90, 540 becomes 180, and -180 also
// becomes 180. The first step wraps any angle into 0..360, the second folds the upper half down.
float NormalizeYaw180(float angle) {
    if (angle >= 360.0f || angle < 0.0f) {
        angle -= std::floor(angle / 360.0f) * 360.0f;
    }
    if (angle > 180.0f) {
        angle -= 360.0f;
    }
    return angle;
}

float YawOfVector(const zkVec3& v) { return v.ToYaw(); }

// Multiplying the squared length by its reciprocal root gives the length without a division. Zero
// is handled apart because it has no reciprocal root.
float FastLength(const zkVec3& v) {
    const float lengthSqr = v.LengthSqr();
    return lengthSqr > 0.0f ? lengthSqr * zkMath::RSqrt(lengthSqr) : 0.0f;
}

// Sets only the goal; the yaw itself moves when Turn runs. The return value tells whether the AI
// already faces that way.
bool zkAI::TurnTowardYaw(float yaw) {
    idealYaw = NormalizeYaw180(yaw);
    return FacingIdeal();
}

// The offset is measured along the first two physics axes, so height is dropped and the yaw is
// relative to that frame. When the point is too near, idealYaw keeps its earlier value and the
// result refers to that older goal.
bool zkAI::TurnTowardPoint(const zkVec3& pos) {
    const zkVec3 d = pos - Origin();
    const zkMat3 axis = physicsObj.GetAxis();
    const float lx = d * axis[0];
    const float ly = d * axis[1];
    const float s = lx * lx + ly * ly;
    // Between the two thresholds only an AI without an enemy turns; with an enemy the point must
    // be farther than NEAR_POINT_SQR.
    if (s > NEAR_POINT_SQR || (s > TOO_NEAR_POINT_SQR && GetEnemy() == nullptr)) {
        idealYaw = NormalizeYaw180(zkVec3(lx, ly, 0.0f).ToYaw());
    }
    return FacingIdeal();
}

bool zkAI::FacingIdeal() {
    // An AI that cannot turn counts as facing, or a caller waiting for the turn would wait
    // forever.
    if (turn_rate == 0.0f) {
        return true;
    }
    // Normalizing the difference handles the wrap: a current yaw of 179 against an ideal of -179
    // is 358 apart, which becomes -2. Within the tolerance the yaw is snapped, so this query also
    // writes currentYaw.
    const float diff = NormalizeYaw180(currentYaw - idealYaw);
    if (std::fabs(diff) < FACING_TOLERANCE) {
        currentYaw = idealYaw;
        return true;
    }
    return false;
}

void zkAI::Turn() {
    if (turn_rate == 0.0f) {
        return;
    }
    // The legs animation decides how to turn, unless the legs channel is disabled or finished;
    // then the torso's flags count.
    const zkAnimState& governing = (legsAnim.Disabled() || legsAnim.AnimDone(0)) ? torsoAnim : legsAnim;
    const int flags = governing.GetAnimFlags();
    // Returning here also skips the rebuild of viewAxis below, so the axis keeps whatever it held.
    if ((flags & ANIMFLAG_AI_NO_TURN) != 0) {
        return;
    }
    // The test against 0 also protects the division by animTurnAngles in AnimTurn.
    if (animTurnAngles != 0.0f && (flags & ANIMFLAG_ANIM_TURN) != 0) {
        AnimTurn();
    } else {
        RateTurn();
    }
    // In a vehicle currentYaw still advances, but viewAxis is left alone.
    if (!InVehicle()) {
        viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
    }
    if (ai_debugMove.GetBool()) {
        DrawTurnDebug();
    }
}

void zkAI::AnimTurn() {
    // The share of the authored turn that is wanted: 45 of 90 degrees gives 0.5, an even mix of
    // synced animations 0 and 1. The two weights add up to 1.
    const float weight = animTurnAmount / animTurnAngles;
    for (int channel : {ANIMCHANNEL_LEGS, ANIMCHANNEL_TORSO}) {
        zkAnimBlend* blend = animator.CurrentAnim(channel);
        blend->SetSyncedAnimWeight(0, 1.0f - weight);
        blend->SetSyncedAnimWeight(1, weight);
    }
    zkMat3 rotation = mat3Identity;
    animator.GetOriginRotationDelta(0, gameLocal.time, rotation);
    // The yaw is rebuilt from animTurnYaw plus the animation's rotation rather than added to
    // currentYaw, so rounding does not pile up over the frames.
    currentYaw = NormalizeYaw180(animTurnYaw + rotation[0].ToYaw());
}

void zkAI::RateTurn() {
    // Normalizing picks the shorter way round: from -170 to 170 is 340 degrees, which becomes -20.
    const float diff = NormalizeYaw180(idealYaw - currentYaw);
    turnVelocity = Clamp(turnVelocity + diff * TURN_ACCELERATION * GAME_FRAME_SECONDS, -turn_rate, turn_rate);
    float step = turnVelocity * GAME_FRAME_SECONDS;
    // The step would reach or pass the goal, so it is cut to land on it. The velocity is cut to
    // match; otherwise leftover speed would carry the AI past the goal next frame. An AI already
    // at its goal has its velocity set to 0 here.
    if ((diff >= 0.0f && diff <= step) || (diff <= 0.0f && diff >= step)) {
        step = diff;
        turnVelocity = diff / GAME_FRAME_SECONDS;
    }
    currentYaw = NormalizeYaw180(currentYaw + step);
    // Snapping ends the slow approach of a step that shrinks with the error, and lets
    // FacingIdeal's tighter tolerance be met.
    if (std::fabs(NormalizeYaw180(idealYaw - currentYaw)) < SNAP_TOLERANCE) {
        currentYaw = idealYaw;
    }
}

// True means the move command picks the facing, not that the facing is reached. MOVE_FACE_ENTITY
// without a goal entity returns false, so FlyTurn falls back to the flight direction.
bool zkAI::FaceMoveCommand(const zkEntity* goal) {
    if (move.command == MOVE_FACE_ENEMY) {
        TurnTowardPoint(visibleEnemyPos);
        return true;
    }
    if (move.command == MOVE_FACE_ENTITY && goal != nullptr) {
        TurnTowardPoint(goal->GetPhysics()->GetOrigin());
        return true;
    }
    return false;
}

void zkAI::FlyTurn() {
    if (!FaceMoveCommand(gameLocal.EntityForHandle(move.goalEntity)) && move.speed > 0.0f) {
        const zkVec3& v = physicsObj.GetLinearVelocity();
        // Only horizontal speed counts: the yaw of a nearly vertical velocity would swing about
        // wildly.
        if (v.x * v.x + v.y * v.y > MIN_TURN_SPEED_SQR) {
            TurnTowardYaw(v.ToYaw());
        }
    }
    // This runs even when no new goal was set, so a turn already begun is finished.
    Turn();
}

void zkAI::AddFlyBob(zkVec3& vel) const {
    if (fly_bob_strength == 0.0f) {
        return;
    }
    // The time is in seconds, shifted by entity number: entity 2 runs 994 ms, or 0.994 s, ahead of
    // entity 0.
    const float t = static_cast<float>(entityNumber * FLY_BOB_PHASE_PER_ENTITY + gameLocal.time) * 0.001f;
    const zkVec3 bob =
        (viewAxis[1] * std::sin(t * fly_bob_vert) + viewAxis[2] * std::sin(t * fly_bob_horz)) * fly_bob_strength;
    // The bob is an acceleration, so it is scaled by the frame time before it joins the velocity.
    vel += bob * GAME_FRAME_SECONDS;
    if (ai_debugMove.GetBool()) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_BOB_COLOUR, Origin(), Origin() + bob, 1, USERCMD_MSEC);
    }
}

// Height is steered in one of two ways. Above the goal, a predicted path that ends lower than the
// flyer pulls it down and ends the work; otherwise the flyer is drawn towards a height above the
// enemy or the goal.
void zkAI::AdjustFlyHeight(zkVec3& vel, const zkVec3& goalPos) {
    const zkVec3& origin = Origin();
    if (origin.z > goalPos.z) {
        pathPrediction_t path;
        const zkVec3 probe(goalPos.x - origin.x, goalPos.y - origin.y, DESCEND_PROBE_HEIGHT);
        PredictPath(this, aas, goalPos, probe, 1000, 1000, SE_BLOCKED, path);
        if (ai_debugMove.GetBool()) {
            const zkBounds& local = physicsObj.GetBounds();
            RenderWorldDebugBounds(gameRenderWorld, path.endEvent == 0 ? DEBUG_CLEAR_COLOUR : DEBUG_BLOCKED_COLOUR,
                                   zkBounds(local.min + path.endPos, local.max + path.endPos), USERCMD_MSEC);
        }
        if (path.endPos.z < origin.z) {
            // The pull is the gap between the target height and the height expected after
            // LOOK_AHEAD_SECONDS at the present speed. A flyer already sinking fast therefore gets
            // less of it and does not overshoot as much.
            vel.z += (path.endPos.z - (origin.z + vel.z * LOOK_AHEAD_SECONDS)) * GAME_FRAME_SECONDS;
            return;
        }
    }
    zkEntity* current = GetEnemy();
    // With an enemy the height is that of its eyes, else 68 above the goal; fly_offset is added
    // next. A goal at z 100 with no enemy and an offset of 0 gives 168.
    const float height = current != nullptr ? visibleEnemyPos.z + enemyEyeOffset.z : goalPos.z + HEIGHT_ABOVE_GOAL;
    zkVec3 end(origin.x, origin.y, height + static_cast<float>(fly_offset));
    const zkVec3 toEnd = end - origin;
    if (toEnd.LengthSqr() >= MAX_HEIGHT_TRACE_SQR) {
        end = origin + NormalizeVector(toEnd) * HEIGHT_TRACE_LENGTH;
    }
    traceResult_t trace;
    // The trace runs straight up or down with the flyer's own clip model, so a ceiling or floor in
    // between limits the height aimed for.
    gameLocal.clip.Translation(trace, origin, end, physicsObj.GetClipModel(), mat3Identity, FLY_HEIGHT_CLIP_MASK,
                               this);
    // The trace keeps the flyer's x and y, so in those directions only the look-ahead term is
    // left, which acts as drag on the horizontal speed.
    vel += (trace.endpos - (origin + vel * LOOK_AHEAD_SECONDS)) * GAME_FRAME_SECONDS;
}

float zkAI::AdjustFlySpeed(zkVec3& vel) { return DampFlySpeed(vel, VELOCITY_DAMPING); }

// First takes off the damping, then moves the speed towards move.speed by a share that grows with
// the frame time. The direction is kept. It returns the length of the time step.
float zkAI::DampFlySpeed(zkVec3& vel, float damping) const {
    vel -= vel * damping * GAME_FRAME_SECONDS;
    const float speed = vel.Length();
    // A motionless flyer has no direction, so it stays still here whatever move.speed asks for.
    const zkVec3 dir = speed != 0.0f ? vel / speed : vec3Zero;
    float newSpeed = speed + (move.speed - speed) * GAME_FRAME_SECONDS;
    if (newSpeed < 0.0f) {
        newSpeed = 0.0f;
    } else if (move.speed != 0.0f && newSpeed > move.speed) {
        newSpeed = move.speed;
    }
    vel = dir * newSpeed;
    return GAME_FRAME_SECONDS;
}

void zkAI::UpdateFlyTilt() {
    const zkVec3& v = physicsObj.GetLinearVelocity();
    float rollTarget = 0.0f;
    float pitchTarget = 0.0f;
    // A flyer whose fly speed is 0 has no scale to tilt by: it levels out rather than taking 0/0 into its axis.
    if (v.Length() >= MIN_TILT_SPEED && fly_speed != 0.0f) {
        // The velocity's part along the view axis is taken as a fraction of fly_speed, scaled and
        // limited: half of fly_speed with a scale of 30 gives -15, if the maximum allows it.
        rollTarget = Clamp((v * viewAxis[1]) * -fly_roll_scale / fly_speed, -fly_roll_max, fly_roll_max);
        pitchTarget = Clamp((v * viewAxis[2]) * -fly_pitch_scale / fly_speed, -fly_pitch_max, fly_pitch_max);
    }
    // Starting from 0 with a target of 10, the roll is 0.5 after one call and 0.975 after two.
    flyRoll = flyRoll * TILT_KEEP + rollTarget * TILT_TAKE;
    flyPitch = flyPitch * TILT_KEEP + pitchTarget * TILT_TAKE;
    if (flyTiltJoint != -1) {
        animator.SetJointAxis(flyTiltJoint, JMOD_WORLD, zkAngles(flyPitch, 0.0f, flyRoll).ToMat3());
    } else {
        // With no tilt joint the whole view axis is tilted. Turn rebuilds that axis from yaw
        // alone, so the tilt has to be applied after it in the same frame.
        viewAxis = zkAngles(flyPitch, currentYaw, flyRoll).ToMat3();
    }
}
