#ifndef BASELIB_MATH_MATH_H
#define BASELIB_MATH_MATH_H

// Scalar constants and start-up of the math library. The constants are the
// single-precision values every formula of the library uses; they are spelled
// as float literals so that no double rounding sneaks into a computation.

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
    // Degrees to radians, and degrees to half an angle in radians (quaternions).
    static constexpr float DEG2RAD = 0.017453292f;
    static constexpr float HALF_DEG2RAD = 0.008726646f;
    // The library's "infinity": the float nearest 1e30, far beyond any world
    // coordinate yet safe to add and multiply without overflowing.
    static constexpr float INFINITY_VALUE = 1e30f;

private:
    static bool initialized;
};

// Linear scale of a level in decibels: 0 below -60 dB, else 2^(dB / 6).
float DecibelsToScale(float dB);

// Static system cvar read by the game module's constraint solver.
extern zkCVar lcp_showFailures;

#endif
