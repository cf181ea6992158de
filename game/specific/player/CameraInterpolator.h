#ifndef GAME_SPECIFIC_PLAYER_CAMERAINTERPOLATOR_H
#define GAME_SPECIFIC_PLAYER_CAMERAINTERPOLATOR_H

// Smooths the first-person view of a player whose body can jump in place,
// turn to a new up or change its eye height at once (stairs, wall walking,
// gravity changes). Three channels (position, rotation, eye height) each
// blend from a start to a target by a fraction that an interpolation
// function advances once a frame. The player physics hands over new
// targets whenever it moves or turns the player; a change blends only when
// the caller sets that channel's flag, otherwise the view is carried along
// with the body and keeps any blend in progress.
//
// Stand-in until the player is built: the eye-height trace against the
// world, saving and the snapshot form are not built yet.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"

class wqPlayer;

class wqCameraInterpolator {
public:
    // Flags of SetTarget, SetTargetAxis and SetTargetEyeHeight: a set flag
    // makes a change of that channel blend from the current value.
    static constexpr int INTERP_FLAG_POSITION = 2;
    static constexpr int INTERP_FLAG_ROTATION = 4;
    static constexpr int INTERP_FLAG_EYE_HEIGHT = 8;
    // Interpolation types, indexes into the function table.
    static constexpr int INTERP_NONE = 0;
    static constexpr int INTERP_SINE = 1;
    static constexpr int INTERP_LINEAR = 2;
    static constexpr int INTERP_INVERSE = 3;
    static constexpr int NUM_INTERPOLATION_TYPES = 4;
    static constexpr float MIN_RATE = 0.01f;

    // (the channel's fraction, step) -> blend value; 1 or more means arrived.
    using interpolateFunc_t = float (*)(float* fraction, float step);

    wqCameraInterpolator();

    void SetOwner(wqPlayer* player) { owner = player; }
    // The previous type.
    int SetInterpolationType(int type);
    // Sets the type and the rate (at least MIN_RATE); the stored rate.
    float SetInterpolationTypeAndRate(float newRate, int type);
    // Ends every blend with the view at the origin, turned to the up.
    void Reset(const zkVec3& origin, const zkVec3& up, float eyeHeight);
    void SetTarget(const zkVec3& origin, const zkMat3& axis, float eyeHeight, int flags);
    void SetTargetAxis(const zkMat3& axis, int flags);
    void SetTargetEyeHeight(float eyeHeight, int flags);
    // Advances every channel by the frame's seconds.
    void Evaluate(float frameSeconds);

    const zkVec3& GetCurrentPosition() const { return currentPosition; }
    const zkVec3& GetTargetPosition() const { return targetPosition; }
    const zkQuat& GetCurrentRotation() const { return currentRotation; }
    zkMat3 GetCurrentAxis() const { return currentRotation.ToMat3(); }
    zkMat3 GetTargetAxis() const { return targetRotation.ToMat3(); }
    zkVec3 GetCurrentUp() const { return currentRotation.ToMat3()[2]; }
    float GetCurrentEyeHeight() const { return currentEyeHeight; }
    zkVec3 GetEyeOffset() const { return GetCurrentUp() * currentEyeHeight; }
    zkVec3 GetEyePosition() const { return currentPosition + GetEyeOffset(); }
    float GetPositionFraction() const { return positionFraction; }
    float GetRotationFraction() const { return rotationFraction; }
    float GetEyeHeightFraction() const { return eyeHeightFraction; }
    float GetRate() const { return rate; }
    int GetInterpolationType() const { return interpolationType; }

    static float InterpolateNone(float* fraction, float step);
    static float InterpolateSine(float* fraction, float step);
    static float InterpolateLinear(float* fraction, float step);
    static float InterpolateInverse(float* fraction, float step);

private:
    void RegisterFunction(int type, interpolateFunc_t function);
    // The view frame for the up: the owner's view turned to the up, without the owner's own look.
    zkQuat ComputeTargetRotation(const zkVec3& up) const;

    zkQuat startRotation;
    zkQuat targetRotation;
    zkQuat currentRotation;
    float rotationFraction = 1.0f;
    zkVec3 startPosition = vec3Zero;
    zkVec3 targetPosition = vec3Zero;
    zkVec3 currentPosition = vec3Zero;
    float positionFraction = 1.0f;
    float startEyeHeight = 0.0f;
    float targetEyeHeight = 0.0f;
    float currentEyeHeight = 0.0f;
    float eyeHeightFraction = 1.0f;
    int interpolationType = INTERP_NONE;
    float rate = MIN_RATE;
    wqPlayer* owner = nullptr;
    zkList<interpolateFunc_t> functions;
};

#endif
