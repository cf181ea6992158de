#include "game/specific/player/CameraInterpolator.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"

namespace {

constexpr float CHANGE_EPSILON = 0.001f;
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
constexpr int FUNCTION_LIST_GRANULARITY = 16;
// Large jumps catch up faster: the position step grows with the distance left beyond 5 units.
constexpr float POSITION_DISTANCE_SCALE = 0.2f;
// The eye height moves four times as fast as the rotation.
constexpr float EYE_HEIGHT_RATE_SCALE = 4.0f;
constexpr zkQuat IDENTITY_ROTATION(0.0f, 0.0f, 0.0f, 1.0f);

// (a×b) with the scalar part w.
zkQuat Product(const zkQuat& a, const zkQuat& b) {
    return zkQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

zkQuat Conjugate(const zkQuat& q) { return zkQuat(-q.x, -q.y, -q.z, q.w); }

bool DiffersBeyondEpsilon(const zkVec3& a, const zkVec3& b) {
    return std::fabs(a.x - b.x) > CHANGE_EPSILON || std::fabs(a.y - b.y) > CHANGE_EPSILON ||
           std::fabs(a.z - b.z) > CHANGE_EPSILON;
}

// Advances the fraction by the step; false (fraction 0) when the step drove it below 0.
bool AdvanceFraction(float* fraction, float step) {
    const float advanced = *fraction + step;
    if (advanced < 0.0f) {
        *fraction = 0.0f;
        return false;
    }
    *fraction = std::min(advanced, 1.0f);
    return true;
}

// Any unit vector square to the up, for a forward that lies along it.
zkVec3 PerpendicularTo(const zkVec3& up) {
    const zkVec3 helper = std::fabs(up.x) < 0.9f ? zkVec3(1.0f, 0.0f, 0.0f) : zkVec3(0.0f, 1.0f, 0.0f);
    zkVec3 forward = helper - up * (helper * up);
    forward.Normalize();
    return forward;
}

}  // namespace

wqCameraInterpolator::wqCameraInterpolator()
    : startRotation(IDENTITY_ROTATION), targetRotation(IDENTITY_ROTATION), currentRotation(IDENTITY_ROTATION) {
    functions.SetGranularity(FUNCTION_LIST_GRANULARITY);
    for (int i = 0; i < NUM_INTERPOLATION_TYPES; i++) {
        functions.Append(nullptr);
    }
    RegisterFunction(INTERP_NONE, InterpolateNone);
    RegisterFunction(INTERP_SINE, InterpolateSine);
    RegisterFunction(INTERP_LINEAR, InterpolateLinear);
    RegisterFunction(INTERP_INVERSE, InterpolateInverse);
}

void wqCameraInterpolator::RegisterFunction(int type, interpolateFunc_t function) {
    if (functions[type] != nullptr) {
        gameLocal.Warning("Function already registered for interpolation type %d", type);
    }
    functions[type] = function;
}

int wqCameraInterpolator::SetInterpolationType(int type) {
    const int previous = interpolationType;
    interpolationType = type;
    return previous;
}

float wqCameraInterpolator::SetInterpolationTypeAndRate(float newRate, int type) {
    interpolationType = type;
    rate = std::max(newRate, MIN_RATE);
    return rate;
}

void wqCameraInterpolator::Reset(const zkVec3& origin, const zkVec3& up, float eyeHeight) {
    startPosition = targetPosition = currentPosition = origin;
    positionFraction = 1.0f;
    startRotation = targetRotation = currentRotation = ComputeTargetRotation(up);
    rotationFraction = 1.0f;
    startEyeHeight = targetEyeHeight = currentEyeHeight = eyeHeight;
    eyeHeightFraction = 1.0f;
}

zkQuat wqCameraInterpolator::ComputeTargetRotation(const zkVec3& up) const {
    if (owner == nullptr) {
        return IDENTITY_ROTATION;
    }
    // The owner's view in the world: its own look turned into its body's frame.
    const zkMat3 localViewAxis = owner->GetLocalViewAngles().ToMat3();
    const zkMat3 ownerAxis = localViewAxis * owner->GetPhysics()->GetAxis();
    zkVec3 forward = ownerAxis[0] - up * (ownerAxis[0] * up);
    if (forward.LengthSqr() < CHANGE_EPSILON) {
        forward = PerpendicularTo(up);
    } else {
        forward.Normalize();
    }
    const zkMat3 frame(forward, up.Cross(forward), up);
    return (localViewAxis.Transpose() * frame).ToQuat();
}

void wqCameraInterpolator::SetTarget(const zkVec3& origin, const zkMat3& axis, float eyeHeight, int flags) {
    if (DiffersBeyondEpsilon(origin, targetPosition)) {
        if ((flags & INTERP_FLAG_POSITION) != 0) {
            startPosition = currentPosition;
            positionFraction = 0.0f;
        } else {
            const zkVec3 moved = origin - targetPosition;
            startPosition += moved;
            currentPosition += moved;
        }
        targetPosition = origin;
    }
    if (DiffersBeyondEpsilon(axis[2], targetRotation.ToMat3()[2])) {
        SetTargetAxis(axis, flags);
    }
    if (std::fabs(eyeHeight - std::fabs(targetEyeHeight)) >= CHANGE_EPSILON) {
        SetTargetEyeHeight(eyeHeight, flags);
    }
}

void wqCameraInterpolator::SetTargetAxis(const zkMat3& axis, int flags) {
    const zkQuat rotation = ComputeTargetRotation(axis[2]);
    if ((flags & INTERP_FLAG_ROTATION) != 0) {
        startRotation = currentRotation;
        rotationFraction = 0.0f;
    } else {
        const zkQuat delta = Product(rotation, Conjugate(targetRotation));
        startRotation = Product(delta, startRotation);
        currentRotation = Product(delta, currentRotation);
    }
    targetRotation = rotation;
}

void wqCameraInterpolator::SetTargetEyeHeight(float eyeHeight, int flags) {
    if ((flags & INTERP_FLAG_EYE_HEIGHT) == 0) {
        return;
    }
    startEyeHeight = currentEyeHeight;
    targetEyeHeight = eyeHeight;
    eyeHeightFraction = 0.0f;
}

void wqCameraInterpolator::Evaluate(float frameSeconds) {
    const float scale = gameLocal.GetTimeScale() * frameSeconds;
    const interpolateFunc_t function = functions[p_disableCamInterp.GetBool() ? INTERP_NONE : interpolationType];
    if (function == nullptr) {
        return;
    }

    const float distance = (currentPosition - targetPosition).Length();
    float t = function(&positionFraction, std::max(1.0f, distance * POSITION_DISTANCE_SCALE) * rate * scale);
    if (t >= 1.0f) {
        startPosition = currentPosition = targetPosition;
        positionFraction = 1.0f;
    } else {
        currentPosition = startPosition + (targetPosition - startPosition) * std::clamp(t, 0.0f, 1.0f);
    }

    t = function(&rotationFraction, rate * scale);
    if (t >= 1.0f) {
        startRotation = currentRotation = targetRotation;
        rotationFraction = 1.0f;
    } else {
        currentRotation.Slerp(startRotation, targetRotation, t);
    }

    t = function(&eyeHeightFraction, rate * EYE_HEIGHT_RATE_SCALE * scale);
    if (t >= 1.0f) {
        startEyeHeight = currentEyeHeight = targetEyeHeight;
        eyeHeightFraction = 1.0f;
    } else {
        currentEyeHeight = LerpClamped(startEyeHeight, targetEyeHeight, t);
    }
}

float wqCameraInterpolator::InterpolateNone(float*, float) { return 1.0f; }

float wqCameraInterpolator::InterpolateSine(float* fraction, float step) {
    constexpr float HALFWAY_DEGREES = 60.0f;
    constexpr float END_DEGREES = 90.0f;
    if (!AdvanceFraction(fraction, step)) {
        return 0.0f;
    }
    if (*fraction == 0.0f || *fraction == 1.0f) {
        return *fraction;
    }
    return std::sin(LerpThreePoint(0.0f, HALFWAY_DEGREES, END_DEGREES, *fraction) * DEGREES_TO_RADIANS);
}

float wqCameraInterpolator::InterpolateLinear(float* fraction, float step) {
    return AdvanceFraction(fraction, step) ? *fraction : 0.0f;
}

float wqCameraInterpolator::InterpolateInverse(float* fraction, float step) {
    if (!AdvanceFraction(fraction, step)) {
        return 0.0f;
    }
    if (*fraction > 0.0f && *fraction < 1.0f && step > 0.0f) {
        return (1.0f / *fraction - 1.0f) / (1.0f / step - 1.0f);
    }
    return *fraction;
}
