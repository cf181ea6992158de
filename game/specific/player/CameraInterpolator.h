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
// Each frame the eye is also kept out of low ceilings: a small box is swept
// from the view position up to the eye and the eye height is shortened by
// the fraction it travelled. The sweep is skipped while the raised box still
// overlaps the player's own bounds (the common case of open space above a
// standing player costs nothing).

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"

class wqPlayer;
class zkBitMsgDelta;
class zkClipModel;
class zkRestoreGame;
class zkSaveGame;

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

    // The eye box swept for the ceiling test, local to the view.
    static constexpr float EYE_BOX_HALF_WIDTH = 1.0f;
    static constexpr float EYE_BOX_BOTTOM = 10.0f;
    static constexpr float EYE_BOX_TOP = 12.0f;

    wqCameraInterpolator();
    ~wqCameraInterpolator();
    wqCameraInterpolator(const wqCameraInterpolator&) = delete;
    wqCameraInterpolator& operator=(const wqCameraInterpolator&) = delete;

    void SetOwner(wqPlayer* player);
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
    zkAngles GetCurrentAngles() const { return currentRotation.ToAngles(); }
    // The local angles carried into the world by the current rotation.
    zkAngles GetWorldAngles(const zkAngles& localAngles) const {
        return (localAngles.ToMat3() * GetCurrentAxis()).ToAngles();
    }
    float GetTargetEyeHeight() const { return targetEyeHeight; }
    const zkQuat& GetTargetRotation() const { return targetRotation; }
    const zkClipModel* GetClipModel() const { return clipModel; }
    float GetPositionFraction() const { return positionFraction; }
    float GetRotationFraction() const { return rotationFraction; }
    float GetEyeHeightFraction() const { return eyeHeightFraction; }
    float GetRate() const { return rate; }
    int GetInterpolationType() const { return interpolationType; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Start values, then current and target as deltas against them; positions against the owner's origin.
    void WriteToSnapshot(zkBitMsgDelta& msg, const wqPlayer* player) const;
    // A value that is not a finite number ends every blend at the owner's origin instead of being taken.
    void ReadFromSnapshot(zkBitMsgDelta& msg, const wqPlayer* player);

    static float InterpolateNone(float* fraction, float step);
    static float InterpolateSine(float* fraction, float step);
    static float InterpolateLinear(float* fraction, float step);
    static float InterpolateInverse(float* fraction, float step);

private:
    void RegisterFunction(int type, interpolateFunc_t function);
    // The view frame for the up: the owner's view turned to the up, without the owner's own look.
    zkQuat ComputeTargetRotation(const zkVec3& up) const;
    // Shortens the eye height by the fraction of the sweep up to the eye that is free.
    void ClipEyeHeight();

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
    zkClipModel* clipModel = nullptr;  // owned; its owner is always `owner`
};

#endif
