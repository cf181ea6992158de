#ifndef GAME_PHYSICS_MOTION_EXTRAPOLATE_H
#define GAME_PHYSICS_MOTION_EXTRAPOLATE_H

// A value moved from a start value by a base speed plus a speed shaped by
// one of a few profiles: the closed formula a mover follows instead of
// integrating its velocity. Times are game milliseconds held as floats,
// speeds are per second. Instantiated for positions (zkVec3), orientations
// (zkAngles, never normalised here) and path distances (float); zero is
// always taken as a value minus itself so the three share one body.
//
// The last query is cached: a mover asks for the same time several times a
// frame, and the cache is the only state a query changes.

#include <cmath>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"

// Speed profiles, one per record, optionally combined with EXTRAP_NO_STOP.
enum extrapolation_t {
    EXTRAP_NONE = 0x01,          // start value moved by the base speed only
    EXTRAP_LINEAR = 0x02,        // base speed plus the speed
    EXTRAP_ACCEL_LINEAR = 0x04,  // speed ramps up linearly over the duration
    EXTRAP_DECEL_LINEAR = 0x08,  // speed ramps down linearly over the duration
    EXTRAP_ACCEL_SINE = 0x10,    // speed ramps up along a sine quarter
    EXTRAP_DECEL_SINE = 0x20,    // speed ramps down along a cosine quarter
    EXTRAP_NO_STOP = 0x40,       // flag: the motion goes on past the duration
};

namespace motion {
constexpr float SEC_TO_MS = 1000.0f;
constexpr float HALF = 0.5f;
constexpr float SQRT_HALF = zkMath::SQRT_HALF;
}  // namespace motion

template <class T>
class zkExtrapolate {
public:
    zkExtrapolate() { Init(0.0f, 0.0f, Zeroed(), Zeroed(), Zeroed(), EXTRAP_NONE); }

    void Init(float newStartTime, float newDuration, const T& newStartValue, const T& newBaseSpeed,
              const T& newSpeed, int newType) {
        extrapolationType = newType;
        startTime = newStartTime;
        duration = newDuration;
        startValue = newStartValue;
        baseSpeed = newBaseSpeed;
        speed = newSpeed;
        currentTime = -1.0f;
        currentValue = newStartValue;
    }
    // The cached value stays as it was; only the cache time is dropped.
    void SetStartValue(const T& value) {
        startValue = value;
        currentTime = -1.0f;
    }
    void SetStartTime(float time) {
        startTime = time;
        currentTime = -1.0f;
    }
    // Drops the cache without touching the motion.
    void ClearCache() { currentTime = -1.0f; }

    const T& ValueAt(float time);
    T SpeedAt(float time) const;

    float GetEndTime() const {
        if ((extrapolationType & EXTRAP_NO_STOP) != 0) {
            return 0.0f;
        }
        return duration > 0.0f ? startTime + duration : 0.0f;
    }
    bool IsDone(float time) const {
        return (extrapolationType & EXTRAP_NO_STOP) == 0 && time >= startTime + duration;
    }

    int GetExtrapolationType() const { return extrapolationType; }
    float GetStartTime() const { return startTime; }
    float GetDuration() const { return duration; }
    const T& GetStartValue() const { return startValue; }
    const T& GetBaseSpeed() const { return baseSpeed; }
    const T& GetSpeed() const { return speed; }
    float GetCurrentTime() const { return currentTime; }

private:
    static T Zeroed() {
        T value{};
        return value - value;
    }
    T Zero() const { return startValue - startValue; }

    int extrapolationType;  // profile plus flag
    float startTime;        // ms
    float duration;         // ms
    T startValue;
    T baseSpeed;            // per second
    T speed;                // per second
    float currentTime;      // ms of the cached value, -1 for none
    T currentValue;
};

template <class T>
const T& zkExtrapolate<T>::ValueAt(float time) {
    using namespace motion;
    if (time == currentTime) {
        return currentValue;
    }
    currentTime = time;
    if (time < startTime) {
        currentValue = startValue;
        return currentValue;
    }
    if ((extrapolationType & EXTRAP_NO_STOP) == 0 && time > startTime + duration) {
        time = startTime + duration;
    }
    const int profile = extrapolationType & ~EXTRAP_NO_STOP;
    if (profile == EXTRAP_NONE) {
        const float deltaTime = (time - startTime) * MS_TO_SECONDS;
        currentValue = startValue + baseSpeed * deltaTime;
    } else if (profile == EXTRAP_LINEAR) {
        const float deltaTime = (time - startTime) * MS_TO_SECONDS;
        currentValue = startValue + (baseSpeed + speed) * deltaTime;
    } else if (profile == EXTRAP_ACCEL_LINEAR || profile == EXTRAP_DECEL_LINEAR || profile == EXTRAP_ACCEL_SINE ||
               profile == EXTRAP_DECEL_SINE) {
        if (duration == 0.0f) {
            currentValue = startValue;
            return currentValue;
        }
        const float f = (time - startTime) / duration;
        float s;
        if (profile == EXTRAP_ACCEL_LINEAR) {
            s = HALF * f * f * duration * MS_TO_SECONDS;
        } else if (profile == EXTRAP_DECEL_LINEAR) {
            s = (f - HALF * f * f) * duration * MS_TO_SECONDS;
        } else if (profile == EXTRAP_ACCEL_SINE) {
            s = (1.0f - std::cos(f * zkMath::HALF_PI)) * duration * MS_TO_SECONDS * SQRT_HALF;
        } else {
            s = std::sin(f * zkMath::HALF_PI) * duration * MS_TO_SECONDS * SQRT_HALF;
        }
        currentValue = startValue + baseSpeed * f + speed * s;
    }
    return currentValue;
}

template <class T>
T zkExtrapolate<T>::SpeedAt(float time) const {
    using namespace motion;
    if (time < startTime || duration == 0.0f) {
        return Zero();
    }
    if ((extrapolationType & EXTRAP_NO_STOP) == 0 && time > startTime + duration) {
        return Zero();
    }
    const float f = (time - startTime) / duration;
    switch (extrapolationType & ~EXTRAP_NO_STOP) {
        case EXTRAP_LINEAR:
            return baseSpeed + speed;
        case EXTRAP_ACCEL_LINEAR:
            return baseSpeed + speed * f;
        case EXTRAP_DECEL_LINEAR:
            return baseSpeed + speed * (1.0f - f);
        case EXTRAP_ACCEL_SINE:
            return baseSpeed + speed * std::sin(f * zkMath::HALF_PI);
        case EXTRAP_DECEL_SINE:
            return baseSpeed + speed * std::cos(f * zkMath::HALF_PI);
        default:
            return baseSpeed;
    }
}

#endif
