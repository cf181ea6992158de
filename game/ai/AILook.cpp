// The AI's head and eyes. Each skeleton update the eyes jump toward what
// the AI looks at within tight limits, while the head follows slowly toward
// a goal that is re-aimed at random intervals, or at once when the eyes
// reach their limit.

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"

namespace {

// Turns a look target into joint rotations once per skeleton update. UpdateJointControllers builds
// a yaw-only or body frame, picks the focus point and expresses it as pitch and yaw in that frame.
// AlignHead splits those angles between eyes and head, and TurnLookJoints and AimEyes write the
// results to the animators. The state carried between updates is the head and eye angles, the
// head's goal and the time of its next re-aim.
constexpr float EYE_LIMIT_SLACK = 0.1f;
constexpr float EYE_DISTANCE = 64.0f;
constexpr float DEBUG_LINE_LENGTH = 32.0f;

float Clamped(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

zkAngles ClampedAngles(const zkAngles& angles, const zkAngles& low, const zkAngles& high) {
    return zkAngles(Clamped(angles.pitch, low.pitch, high.pitch), Clamped(angles.yaw, low.yaw, high.yaw),
                    Clamped(angles.roll, low.roll, high.roll));
}

// A step toward a goal the short way round, for limits that span the whole circle.
float ShortStep(float step) {
    if (step > 180.0f) {
        return step - 360.0f;
    }
    // Results lie above -180 and up to 180: 200 becomes -160, and -180 becomes 180. One correction
    // is enough only for steps of less than a full turn beyond that range.
    if (step <= -180.0f) {
        return step + 360.0f;
    }
    return step;
}

// The frame in which look angles are measured: the body's own, or that of the orientation joint
// when there is one.
struct lookFrame_t {
    zkMat3 axis;
    zkVec3 origin;
    float yaw;
};

}  // namespace

zkVec3 zkAI::FocusEyePosition(zkAFAttachment* headEnt) {
    zkVec3 eye = GetEyePosition();
    if (focusJoint != -1) {
        zkMat3 eyeAxis;
        if (headEnt != nullptr) {
            headEnt->GetJointWorldTransformAt(focusJoint, gameLocal.time, eye, eyeAxis);
        } else {
            GetJointWorldTransformAt(focusJoint, gameLocal.time, eye, eyeAxis);
        }
        // Only the height is carried back, so the eye offset follows the animation up and down: an
        // origin at z 100 and a joint at z 164 give 64.
        eyeOffset.z = eye.z - physicsObj.GetOrigin().z;
    }
    return eye;
}

bool zkAI::UpdateJointControllers() {
    if (AI_DEAD.Get()) {
        return zkActor::UpdateJointControllers();
    }
    lookFrame_t frame{ViewAxisInWorld(), physicsObj.GetOrigin(), currentYaw};
    if (orientationJoint != -1) {
        zkMat3 jointAxis;
        GetJointWorldTransformAt(orientationJoint, gameLocal.time, frame.origin, jointAxis);
        // Only the heading of the joint's third axis is used, which keeps the frame upright
        // however the joint leans.
        frame.yaw = YawOfVector(jointAxis[2]);
        frame.axis = zkAngles(0.0f, frame.yaw, 0.0f).ToMat3();
    }

    zkAFAttachment* headEnt = GetHeadEntity();
    const zkVec3 eye = FocusEyePosition(headEnt);
    if (focusJoint != -1 && ai_debugMove.GetBool()) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, eye, eye + frame.axis[0] * DEBUG_LINE_LENGTH, USERCMD_MSEC,
                             true);
    }

    if (headEnt != nullptr) {
        SyncHeadJoints();
    }
    zkActor::UpdateJointControllers();

    zkVec3 focus = eye + frame.axis[0] * STRAIGHT_AHEAD_DISTANCE;
    zkEntity* target = gameLocal.EntityForHandle(lookTargetEntity);
    if (jointControlEnabled && allowEyeFocus && gameLocal.time < lookUntilTime) {
        // Also taken when the target's handle no longer resolves; the gaze then rests on the last
        // smoothed point.
        if (target == nullptr) {
            focus = lookTargetPos;
        } else if (target == GetEnemy()) {
            // For the enemy this is the remembered sighting, not its present place, so the gaze
            // does not follow it through walls. Subtracting along gravity raises the point: with
            // gravity (0, 0, -1) an offset of 5 adds 5 to z.
            focus = visibleEnemyPos + enemyEyeOffset - target->GetPhysics()->GetGravityNormal() * eyeVerticalOffset;
        } else if (!target->IsType(zkActor::Type)) {
            focus = target->GetPhysics()->GetOrigin();
        } else {
            focus = static_cast<zkActor*>(target)->GetEyePosition() -
                    target->GetPhysics()->GetGravityNormal() * eyeVerticalOffset;
        }
    }
    // Closes a fraction of the gap per update. When the focus is this very point, the step is zero
    // and it stays put.
    lookTargetPos += (focus - lookTargetPos) * eyeFocusRate;

    // Yaw is taken from the frame's origin and not from the eye, which can swing with the head
    // being turned. Normalising picks the near side: 170 minus -170 is 340, which becomes -20.
    const float newYaw = NormalizeYaw180(YawOfVector(focus - frame.origin) - frame.yaw);
    zkVec3 toFocus = focus - eye;
    const float length = FastLength(toFocus);
    // A focus exactly at the eye keeps the zero vector instead of dividing by zero.
    if (length > 0.0f) {
        toFocus = toFocus * (1.0f / length);
    }
    const zkVec3 local(toFocus * frame.axis[0], toFocus * frame.axis[1], toFocus * frame.axis[2]);
    const float newPitch = NormalizeYaw180(-local.ToPitch());
    const zkAngles newAngles(newPitch, newYaw, 0.0f);

    AlignHead(newAngles);

    TurnLookJoints(animator, lookJoints, lookJointAngles);
    if (move.type == MOVEMODE_FLY) {
        UpdateFlyTilt();
    }
    if (headEnt != nullptr) {
        TurnLookJoints(headEnt->animator, headLookJoints, headLookJointAngles);
    }
    AimEyes(eye, frame.axis);
    return true;
}

// The eyes jump within their limits; the head follows toward a goal re-aimed when the eyes reach a limit.
void zkAI::AlignHead(const zkAngles& newAngles) {
    const zkAngles diff = newAngles - headAngles;
    // What the eyes can cover puts the head's re-aim off; what they cannot brings it forward. With
    // a yaw limit of 30 and a difference of 45, the eyes stop at 30 and the 15 left over makes the
    // head re-aim now.
    if (eyeAngles != diff) {
        eyeAngles = ClampedAngles(diff, eyeMin, eyeMax);
        const zkAngles beyond = diff - eyeAngles;
        const bool atLimit = std::fabs(beyond.pitch) > EYE_LIMIT_SLACK || std::fabs(beyond.yaw) > EYE_LIMIT_SLACK ||
                             std::fabs(beyond.roll) > EYE_LIMIT_SLACK;
        nextHeadAlignTime = atLimit ? gameLocal.time : NextHeadAlignTime();
    }
    // A target straight ahead re-aims the head at once, so it does not linger to one side.
    if (std::fabs(newAngles.yaw) < EYE_LIMIT_SLACK) {
        nextHeadAlignTime = gameLocal.time;
    }
    if (gameLocal.time >= nextHeadAlignTime || gameLocal.time < headAlignForcedUntil) {
        nextHeadAlignTime = NextHeadAlignTime();
        headGoalAngles = ClampedAngles(newAngles, lookMin, lookMax);
    }
    zkAngles step = headGoalAngles - headAngles;
    // The short way is taken only when the limits span the circle; with narrower limits it could
    // lead through angles that are barred. From 170 to -170 the plain step is -340, the short one
    // 20.
    if (lookMin.yaw == -180.0f && lookMax.yaw == 180.0f) {
        step.yaw = ShortStep(step.yaw);
    }
    if (lookMin.pitch == -180.0f && lookMax.pitch == 180.0f) {
        step.pitch = ShortStep(step.pitch);
    }
    headAngles = headAngles + step * headFocusRate;
    headAngles.Normalize180();
}

int zkAI::NextHeadAlignTime() const {
    // The wait lies between half and the whole interval: an interval of 1000 and a random fraction
    // of 0.5 give 750 ms.
    return gameLocal.time +
           static_cast<int>((0.5f + 0.5f * gameLocal.RandomFraction()) * static_cast<float>(headAlignInterval));
}

void zkAI::TurnLookJoints(zkAnimator& jointAnimator, const zkList<int>& joints, const zkList<zkAngles>& scales) const {
    for (int i = 0; i < joints.Num(); i++) {
        // Both lists must run in parallel. Each joint takes its share of the head's turn: a yaw of
        // 40 with scales 0.25 and 0.75 gives 10 and 30 degrees.
        const zkAngles turn(headAngles.pitch * scales[i].pitch, headAngles.yaw * scales[i].yaw, 0.0f);
        jointAnimator.SetJointAxis(joints[i], JMOD_WORLD, turn.ToMat3());
    }
}

// Both eye joints are placed on points ahead of the eyes, apart by the horizontal offset.
void zkAI::AimEyes(const zkVec3& eye, const zkMat3& lookAxis) {
    zkAFAttachment* headEnt = GetHeadEntity();
    zkAnimator& eyeAnimator = headEnt != nullptr ? headEnt->animator : animator;
    if (!allowEyeFocus) {
        eyeAnimator.ClearJoint(leftEyeJoint);
        eyeAnimator.ClearJoint(rightEyeJoint);
        return;
    }
    const zkMat3 axis = (headAngles + eyeAngles).ToMat3() * lookAxis;
    const zkVec3 side = axis[1] * eyeHorizontalOffset;
    const zkVec3 ahead = axis[0] * EYE_DISTANCE;
    if (headEnt != nullptr) {
        const zkVec3 rel = eye - headEnt->GetPhysics()->GetOrigin();
        // The transpose undoes the head's rotation, which brings the world offsets into the head's
        // own space.
        const zkMat3 toHead = headEnt->GetPhysics()->GetAxis().Transpose();
        eyeAnimator.SetJointPos(leftEyeJoint, JMOD_WORLD_OVERRIDE, (rel + ahead + side) * toHead);
        eyeAnimator.SetJointPos(rightEyeJoint, JMOD_WORLD_OVERRIDE, (rel + ahead - side) * toHead);
        return;
    }
    const zkVec3 base = eye + ahead - physicsObj.GetOrigin();
    eyeAnimator.SetJointPos(leftEyeJoint, JMOD_WORLD_OVERRIDE, base + side);
    eyeAnimator.SetJointPos(rightEyeJoint, JMOD_WORLD_OVERRIDE, base - side);
}
