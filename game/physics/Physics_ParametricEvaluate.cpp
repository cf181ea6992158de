// The motion step of movers and the installation of a path.

#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/Physics_Static.h"
#include "game/physics/Push.h"
#include "game/entity/Entity.h"

namespace {

// A motion that stands still may carry the EXTRAP_NO_STOP bit as well, so that bit is masked off
// first: EXTRAP_NONE counts as still with or without it.
bool IsStill(int extrapolationType) { return (extrapolationType & ~EXTRAP_NO_STOP) == EXTRAP_NONE; }

}  // namespace

// Turns clock time into curve time in two steps: splineDistance tells how far along the path the
// mover is at t, and arcLength finds the curve time at which that length is reached. Speed
// therefore follows the distance profile and not the spacing of the keys.
float zkPhysics_Parametric::PathTime(float t) {
    zkPathCurve& path = *current.spline;
    const float distance = current.splineDistance.ValueAt(t);
    if (distance > 0.0f) {
        return arcLength.TimeForLength(path, distance);
    }
    // With no distance covered the mover sits at the first key. A path without keys also ends
    // here, because SetSpline gives it a length of 0.
    return path.keyTimes.Num() > 0 ? path.keyTimes[0] : 0.0f;
}

// Turns the mover by the change in path heading since the last call, not to the heading itself.
// The result is written back as the start value of the angular motion in use, so the turns add up
// from step to step, and Evaluate has to call this before it reads the angles. The path, its
// direction and both offset matrices must be set.
void zkPhysics_Parametric::UpdatePathDirection(float u, float t) {
    const zkAngles newDirection = current.spline->FirstDerivativeAt(u).ToAngles();
    const zkMat3 turn = (newDirection - *current.splineDirection).ToMat3();
    current.splineDirection = newDirection;
    // The offset and its inverse wrap the turn to account for a mover that doesn't face along the
    // path. With a zero offset both are the identity and change equals turn.
    const zkMat3 change = *current.splineOffsetAxis * turn * *current.splineOffsetAxisInverse;
    if (current.angularInterpolation.GetDuration() != 0.0f) {
        const zkMat3 orientation = current.angularInterpolation.ValueAt(t).ToMat3();
        current.angularInterpolation.SetStartValue((change * orientation).ToAngles());
    } else {
        const zkMat3 orientation = current.angularExtrapolation.ValueAt(t).ToMat3();
        current.angularExtrapolation.SetStartValue((change * orientation).ToAngles());
    }
}

void zkPhysics_Parametric::ApplyMaster() {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    // In a rotation matrix three ones on the diagonal mean the identity, so adding the master's
    // origin is enough.
    if (masterAxis[0][0] == 1.0f && masterAxis[1][1] == 1.0f && masterAxis[2][2] == 1.0f) {
        current.origin = current.origin + masterOrigin;
        return;
    }
    current.origin = current.origin * masterAxis + masterOrigin;
    // Without isOrientated the origin still swings round with the master, but the mover keeps its
    // own axis.
    if (isOrientated) {
        current.axis = current.axis * masterAxis;
        current.angles = current.axis.ToAngles();
    }
}

bool zkPhysics_Parametric::HasEnded(float t) const {
    if (IsStill(current.linearExtrapolation.GetExtrapolationType()) &&
        IsStill(current.angularExtrapolation.GetExtrapolationType()) &&
        current.linearInterpolation.GetDuration() == 0.0f && current.angularInterpolation.GetDuration() == 0.0f &&
        !current.spline) {
        return true;
    }
    return current.linearExtrapolation.IsDone(t) && current.angularExtrapolation.IsDone(t) &&
           current.linearInterpolation.IsDone(t) && current.angularInterpolation.IsDone(t) &&
           (!current.spline || current.spline->HasEnded(t));
}

// Works out the placement at endTimeMSec and returns whether it changed. A path takes precedence
// over a linear interpolation, and that over the extrapolation; a duration of 0 marks an
// interpolation as not in use.
bool zkPhysics_Parametric::Evaluate(int, int endTimeMSec) {
    const float t = static_cast<float>(endTimeMSec);
    isBlocked = false;
    const zkVec3 oldLocalOrigin = current.localOrigin;
    const zkVec3 oldOrigin = current.origin;
    const zkAngles oldLocalAngles = current.localAngles;
    const zkAngles oldAngles = current.angles;
    const zkMat3 oldAxis = current.axis;
    current.localOrigin = vec3Zero;

    if (current.spline) {
        const float u = PathTime(t);
        current.localOrigin = current.spline->ValueAt(u);
        if (current.useSplineAngles && current.splineDirection && current.splineOffsetAxis &&
            current.splineOffsetAxisInverse) {
            UpdatePathDirection(u, t);
        }
    } else if (current.linearInterpolation.GetDuration() != 0.0f) {
        current.localOrigin = current.linearInterpolation.ValueAt(t);
    } else {
        current.localOrigin = current.linearExtrapolation.ValueAt(t);
    }
    current.localAngles = current.angularInterpolation.GetDuration() != 0.0f
                              ? current.angularInterpolation.ValueAt(t)
                              : current.angularExtrapolation.ValueAt(t);
    current.localAngles.Normalize360();
    current.origin = current.localOrigin;
    current.angles = current.localAngles;
    current.axis = current.localAngles.ToMat3();
    if (hasMaster) {
        ApplyMaster();
    }

    if (isPusher) {
        gameLocal.push.MovePusher(pushTrace, self, pushFlags, oldOrigin, oldAxis, current.origin, current.axis);
        // A fraction below 1 means the push was cut short. The whole placement goes back to what
        // it was, clip model included, and current.time isn't advanced.
        if (pushTrace.fraction < 1.0f) {
            LinkAt(oldOrigin, oldAxis);
            current.localOrigin = oldLocalOrigin;
            current.origin = oldOrigin;
            current.localAngles = oldLocalAngles;
            current.angles = oldAngles;
            current.axis = oldAxis;
            isBlocked = true;
            return false;
        }
        current.angles = current.axis.ToAngles();
    }
    Relink();
    current.time = endTimeMSec;
    if (HasEnded(t)) {
        current.atRest = gameLocal.time;
        if (self != nullptr) {
            self->BecomeInactive(THINK_PHYSICS);
        }
    }
    const bool changed = PlacementChanged(oldOrigin, oldAxis, current.origin, current.axis);
    // The last step of a motion can end it and still move the mover. Activate is then called
    // although the rest time was set just above.
    if (current.atRest >= 0 && changed) {
        Activate();
    }
    return changed;
}

// Takes ownership of the curve; null removes the path. An old path is dropped first together with
// its cached lengths, and SetOrigin anchors the mover where it stands.
void zkPhysics_Parametric::SetSpline(zkPathCurve* spline, int accelTime, int decelTime, bool useSplineAngles) {
    if (current.spline) {
        current.spline.reset();
        arcLength.Drop();
        SetOrigin(current.origin);
        if (current.useSplineAngles && !useSplineAngles) {
            current.splineDirection.reset();
            current.splineOffsetAxis.reset();
            current.splineOffsetAxisInverse.reset();
        }
    }
    current.spline.reset(spline);
    if (spline != nullptr) {
        const int numValues = spline->keyValues.Num();
        const float startTime = numValues > 0 ? spline->keyTimes[0] : 0.0f;
        const float endTime = numValues > 0 ? spline->keyTimes[numValues - 1] : 0.0f;
        const float length = numValues > 0 ? arcLength.LengthForTime(*spline, endTime) : 0.0f;
        // The distance runs from 0 to the full length over the span of the keys: with keys from
        // 1000 to 5000 the move starts at 1000 and lasts 4000.
        current.splineDistance.Init(startTime, static_cast<float>(accelTime), static_cast<float>(decelTime),
                                    endTime - startTime, 0.0f, length);
        if (useSplineAngles) {
            current.splineDirection = spline->FirstDerivativeAt(0.0f).ToAngles();
            zkAngles offset = current.angles - *current.splineDirection;
            offset.Normalize360();
            current.splineOffsetAxis = offset.ToMat3();
            zkMat3 inverse = *current.splineOffsetAxis;
            inverse.InvertSelf();
            current.splineOffsetAxisInverse = inverse;
        }
    }
    current.useSplineAngles = useSplineAngles;
    Activate();
}

// Installs a path but carries on with the heading and offset of the earlier one. They are copied
// first because SetSpline drops or recomputes them.
void zkPhysics_Parametric::ResumeSpline(zkPathCurve* spline, int accelTime, int decelTime, bool useSplineAngles,
                                        const zkVec3& restPosition) {
    const zkVec3 localOrigin = current.localOrigin;
    std::optional<zkAngles> direction = current.splineDirection;
    std::optional<zkMat3> offsetAxis = current.splineOffsetAxis;
    std::optional<zkMat3> offsetAxisInverse = current.splineOffsetAxisInverse;
    SetSpline(spline, accelTime, decelTime, useSplineAngles);
    // Evaluate reads this position only when there is no path and no linear interpolation, so it
    // has no effect while the path is installed.
    SetLinearExtrapolation(EXTRAP_NONE, 0, 0, restPosition, vec3Zero, vec3Zero);
    current.localOrigin = localOrigin;
    // Unless all three values existed before, the ones SetSpline has just computed stay in force.
    if (useSplineAngles && direction && offsetAxis && offsetAxisInverse) {
        current.splineDirection = direction;
        current.splineOffsetAxis = offsetAxis;
        current.splineOffsetAxisInverse = offsetAxisInverse;
    }
}
