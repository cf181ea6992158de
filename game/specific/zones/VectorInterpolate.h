#ifndef GAME_SPECIFIC_ZONES_VECTORINTERPOLATE_H
#define GAME_SPECIFIC_ZONES_VECTORINTERPOLATE_H

// The linear ramp for vectors: gravity and velocity zones blend their vector
// over a time span. The number form's conversion through float does not
// apply to vectors, so the vector form is its own specialisation with the
// same fields and the same one-value cache.

#include "baselib/math/Vector.h"
#include "game/world/Target.h"

template <>
class zkInterpolate<zkVec3> {
public:
    virtual ~zkInterpolate() = default;
    // Starts the ramp; the cache holds the start value for the moment before it.
    void Init(float start, float length, const zkVec3& from, const zkVec3& to) {
        startTime = start;
        duration = length;
        startValue = from;
        endValue = to;
        currentTime = start - 1.0f;
        currentValue = from;
    }
    // Computes once per distinct time.
    virtual zkVec3 ValueAt(float time) {
        if (time != currentTime) {
            currentTime = time;
            const float elapsed = time - startTime;
            if (elapsed <= 0.0f) {
                currentValue = startValue;
            } else if (elapsed >= duration) {
                currentValue = endValue;
            } else {
                currentValue = startValue + (endValue - startValue) * (elapsed / duration);
            }
        }
        return currentValue;
    }
    virtual zkVec3 DeltaBetween(float time0, float time1) { return ValueAt(time1) - ValueAt(time0); }

    float startTime = 0.0f;
    float duration = 0.0f;
    zkVec3 startValue = vec3Zero;
    zkVec3 endValue = vec3Zero;
    float currentTime = 0.0f;
    zkVec3 currentValue = vec3Zero;
};

#endif
