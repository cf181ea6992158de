#ifndef GAME_PHYSICS_MOTION_INTERPOLATE_H
#define GAME_PHYSICS_MOTION_INTERPOLATE_H

// A value moved from a start to an end value in three phases: accelerate,
// constant speed, decelerate. Each phase is one extrapolation record that
// is re-initialised when a query crosses into another phase, so a query at
// an earlier time simply switches back. A duration (sum of the three phase
// lengths) of exactly 0 means "no interpolation" to the movers.

#include "game/physics/motion/Extrapolate.h"

// What both three-phase interpolations keep: the start time, the three
// phase lengths, the two end values and the record of the current phase.
template <class T>
class zkInterpolatePhases {
public:
    float GetDuration() const { return accelTime + linearTime + decelTime; }
    float GetStartTime() const { return startTime; }
    float GetAccelTime() const { return accelTime; }
    float GetLinearTime() const { return linearTime; }
    float GetDecelTime() const { return decelTime; }
    const T& GetStartValue() const { return startValue; }
    const T& GetEndValue() const { return endValue; }

protected:
    zkInterpolatePhases() : startValue(Zeroed()), endValue(Zeroed()) {}

    static T Zeroed() {
        T value{};
        return value - value;
    }
    // Shortens acceleration and deceleration in proportion when together they
    // outlast the duration; the rest of it is the constant-speed phase.
    void FitPhases(float duration) {
        if (accelTime + decelTime > duration) {
            accelTime = accelTime * duration / (accelTime + decelTime);
            decelTime = duration - accelTime;
        }
        linearTime = duration - accelTime - decelTime;
    }

    float startTime = 0.0f;
    float accelTime = 0.0f;
    float linearTime = 0.0f;
    float decelTime = 0.0f;
    T startValue;
    T endValue;
    zkExtrapolate<T> phaseExtrapolation;
};

template <class T>
class zkInterpolateAccelDecelLinear : public zkInterpolatePhases<T> {
    using Phases = zkInterpolatePhases<T>;
    using Phases::startTime, Phases::accelTime, Phases::linearTime, Phases::decelTime, Phases::startValue,
        Phases::endValue, Phases::phaseExtrapolation;

public:
    void Init(float newStartTime, float newAccelTime, float newDecelTime, float duration, const T& newStartValue,
              const T& newEndValue);
    void SetStartValue(const T& value) {
        startValue = value;
        Invalidate();
    }
    void SetStartTime(float time) {
        startTime = time;
        Invalidate();
    }
    // The phase record keeps its values but forgets its phase and cache.
    void Invalidate() {
        zkExtrapolate<T>& record = phaseExtrapolation;
        record.Init(0.0f, 0.0f, record.GetStartValue(), record.GetBaseSpeed(), record.GetSpeed(), EXTRAP_NONE);
    }
    const T& ValueAt(float time) {
        SetPhase(time);
        return phaseExtrapolation.ValueAt(time);
    }

    float GetEndTime() const { return startTime + accelTime + linearTime + decelTime; }
    bool IsDone(float time) const { return time >= GetEndTime(); }
    const zkExtrapolate<T>& GetPhase() const { return phaseExtrapolation; }

private:
    void SetPhase(float time);
};

template <class T>
void zkInterpolateAccelDecelLinear<T>::Init(float newStartTime, float newAccelTime, float newDecelTime,
                                            float duration, const T& newStartValue, const T& newEndValue) {
    using namespace motion;
    startTime = newStartTime;
    accelTime = newAccelTime;
    decelTime = newDecelTime;
    startValue = newStartValue;
    endValue = newEndValue;
    if (duration <= 0.0f) {
        linearTime = 0.0f;
        return;
    }
    this->FitPhases(duration);
    const T speed = (endValue - startValue) * (SEC_TO_MS / (linearTime + (accelTime + decelTime) * HALF));
    const T zero = startValue - startValue;
    if (accelTime != 0.0f) {
        phaseExtrapolation.Init(startTime, accelTime, startValue, zero, speed, EXTRAP_ACCEL_LINEAR);
    } else if (linearTime != 0.0f) {
        phaseExtrapolation.Init(startTime, linearTime, startValue, zero, speed, EXTRAP_LINEAR);
    } else {
        phaseExtrapolation.Init(startTime, decelTime, startValue, zero, speed, EXTRAP_DECEL_LINEAR);
    }
}

template <class T>
void zkInterpolateAccelDecelLinear<T>::SetPhase(float time) {
    using namespace motion;
    const float deltaTime = time - startTime;
    const T& baseSpeed = phaseExtrapolation.GetBaseSpeed();
    const T& speed = phaseExtrapolation.GetSpeed();
    if (deltaTime < accelTime) {
        if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_ACCEL_LINEAR) {
            phaseExtrapolation.Init(startTime, accelTime, startValue, T(baseSpeed), T(speed), EXTRAP_ACCEL_LINEAR);
        }
    } else if (deltaTime < accelTime + linearTime) {
        if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_LINEAR) {
            const T value = startValue + speed * (accelTime * MS_TO_SECONDS * HALF);
            phaseExtrapolation.Init(startTime + accelTime, linearTime, value, T(baseSpeed), T(speed), EXTRAP_LINEAR);
        }
    } else if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_DECEL_LINEAR) {
        const T value = endValue - speed * (decelTime * MS_TO_SECONDS * HALF);
        phaseExtrapolation.Init(startTime + accelTime + linearTime, decelTime, value, T(baseSpeed), T(speed),
                                EXTRAP_DECEL_LINEAR);
    }
}

// The same three phases with sine-shaped acceleration and deceleration: the
// speed rises along a sine quarter and falls along a cosine quarter, so the
// value leaves the start and reaches the end without a jolt. A duration of
// 0 or less holds the end value at every time.
template <class T>
class zkInterpolateAccelDecelSine : public zkInterpolatePhases<T> {
    using Phases = zkInterpolatePhases<T>;
    using Phases::startTime, Phases::accelTime, Phases::linearTime, Phases::decelTime, Phases::startValue,
        Phases::endValue, Phases::phaseExtrapolation;

public:
    void Init(float newStartTime, float newAccelTime, float newDecelTime, float duration, const T& newStartValue,
              const T& newEndValue);
    const T& ValueAt(float time) {
        if (this->GetDuration() <= 0.0f) {
            return endValue;
        }
        SetPhase(time);
        return phaseExtrapolation.ValueAt(time);
    }

    float GetEndTime() const { return startTime + this->GetDuration(); }
    bool IsDone(float time) const { return time >= GetEndTime(); }

private:
    void SetPhase(float time);
};

template <class T>
void zkInterpolateAccelDecelSine<T>::Init(float newStartTime, float newAccelTime, float newDecelTime,
                                          float duration, const T& newStartValue, const T& newEndValue) {
    using namespace motion;
    startTime = newStartTime;
    startValue = newStartValue;
    endValue = newEndValue;
    if (duration <= 0.0f) {
        accelTime = 0.0f;
        linearTime = 0.0f;
        decelTime = 0.0f;
        return;
    }
    accelTime = newAccelTime;
    decelTime = newDecelTime;
    this->FitPhases(duration);
    const T speed = (endValue - startValue) * (SEC_TO_MS / (linearTime + (accelTime + decelTime) * SQRT_HALF));
    phaseExtrapolation.Init(startTime, accelTime, startValue, startValue - startValue, speed, EXTRAP_ACCEL_SINE);
}

template <class T>
void zkInterpolateAccelDecelSine<T>::SetPhase(float time) {
    using namespace motion;
    const float deltaTime = time - startTime;
    const T speed = phaseExtrapolation.GetSpeed();
    const T zero = startValue - startValue;
    if (deltaTime < accelTime) {
        if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_ACCEL_SINE) {
            phaseExtrapolation.Init(startTime, accelTime, startValue, zero, speed, EXTRAP_ACCEL_SINE);
        }
    } else if (deltaTime < accelTime + linearTime) {
        if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_LINEAR) {
            const T value = startValue + speed * (accelTime * MS_TO_SECONDS * SQRT_HALF);
            phaseExtrapolation.Init(startTime + accelTime, linearTime, value, zero, speed, EXTRAP_LINEAR);
        }
    } else if (phaseExtrapolation.GetExtrapolationType() != EXTRAP_DECEL_SINE) {
        const T value = endValue - speed * (decelTime * MS_TO_SECONDS * SQRT_HALF);
        phaseExtrapolation.Init(startTime + accelTime + linearTime, decelTime, value, zero, speed, EXTRAP_DECEL_SINE);
    }
}

#endif
