#ifndef BASELIB_MATH_MATH_H
#define BASELIB_MATH_MATH_H

// Scalar constants and start-up of the math library. The constants are the
// single-precision values every formula of the library uses; they are spelled
// as float literals so that no double rounding sneaks into a computation.

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

class zkCVar;

class zkMath {
public:
    // Called once by the library start-up; builds no tables, only marks the
    // math functions ready.
    static void Init();
    static bool IsInitialized() { return initialized; }

    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float TWO_PI = 2.0f * PI;
    static constexpr float HALF_PI = 0.5f * PI;
    static constexpr float FULL_TURN_DEGREES = 360.0f;
    static constexpr float HALF_TURN_DEGREES = 180.0f;
    // The square root of one half: the sine and cosine of 45 degrees.
    static constexpr float SQRT_HALF = 0.70710677f;
    // Degrees to radians, and degrees to half an angle in radians (quaternions).
    static constexpr float DEG2RAD = 0.017453292f;
    static constexpr float HALF_DEG2RAD = 0.008726646f;
    static constexpr float RAD2DEG = 57.29578f;
    // 180 over the float PI, 57.2957763671875: one float step below RAD2DEG.
    // The physics, the articulated figures and the GUI views convert with it.
    static constexpr float RAD2DEG_FLOAT_PI = 180.0f / PI;
    // The library's "infinity": the float nearest 1e30, far beyond any world
    // coordinate yet safe to add and multiply without overflowing.
    static constexpr float INFINITY_VALUE = 1e30f;

    // A rough 1 / sqrt(x) for x >= 0: the bit-level first guess and one
    // Newton step, about 0.2 % off. For x = 0 the result is large but finite,
    // so a zero vector scaled by it stays zero. Where lengths must come out
    // the same as before, this is the one estimate to use.
    static float RSqrt(float x) {
        const float y = std::bit_cast<float>(RSQRT_GUESS - (std::bit_cast<uint32_t>(x) >> 1));
        return y * (1.5f - 0.5f * x * y * y);
    }

private:
    static constexpr uint32_t RSQRT_GUESS = 0x5F3759DF;
    static bool initialized;
};

// Linear scale of a level in decibels: 0 below -60 dB, else 2^(dB / 6).
float DecibelsToScale(float dB);

// a for t <= 0, b for t >= 1, else a + (b - a) * t.
inline float LerpClamped(float a, float b, float t) {
    return t <= 0.0f ? a : (t >= 1.0f ? b : a + (b - a) * t);
}
// LerpClamped over a (start, end) pair.
inline float LerpRange(const float range[2], float t) {
    return LerpClamped(range[0], range[1], t);
}
// a to b over the first half of t, b to c over the second.
inline float LerpThreePoint(float a, float b, float c, float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return c;
    }
    return t < 0.5f ? LerpClamped(a, b, 2.0f * t) : LerpClamped(b, c, 2.0f * (t - 0.5f));
}
// The whole part of x (toward zero), held inside the int range; 0 for not a
// number. A plain conversion of a value outside the range is undefined.
inline int TruncateToInt(float x) {
    if (!(x == x)) {
        return 0;
    }
    if (x >= static_cast<float>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (x <= static_cast<float>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int>(x);
}
// No value of the run is infinite or not a number (a vector's or a matrix's floats, numbers read from files and
// peers, a solver's results).
inline bool AllFinite(const float* values, int count) {
    for (int i = 0; i < count; i++) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}
inline bool AllFinite(std::initializer_list<float> values) {
    return AllFinite(values.begin(), static_cast<int>(values.size()));
}
// A wide sum held inside the int range: ints from files, saves or scripts
// added or subtracted in 64 bits come back at the range's nearer end.
inline int ClampToInt(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : static_cast<int>(value));
}
// The same for a double, for sums that a float would round.
inline int TruncateToInt(double x) {
    if (!(x == x)) {
        return 0;
    }
    if (x >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (x <= static_cast<double>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int>(x);
}
// Level of a linear scale: -60 dB for silence, 6 dB per doubling.
float LinearToDB(float linear);
// Linear scale of a level: 1 at 0 dB, 0 at or below -60 dB, else 2^(dB / 6).
float DBToLinear(float dB);

// Static system cvar read by the game module's constraint solver.
extern zkCVar lcp_showFailures;

#endif
