/*
 * Converts levels between decibels and linear scales at 6 dB per doubling, and holds the math
 * library's start-up flag.
 */
#include "baselib/math/Math.h"

#include <cmath>

#include "framework/CVar.h"

bool zkMath::initialized = false;

// Levels below this are silence.
static constexpr float MIN_DECIBELS = -60.0f;
// 1/6 in single precision: every 6 dB doubles the scale.
static constexpr float DECIBELS_TO_OCTAVES = 0.16666667f;
static constexpr float DECIBELS_PER_DOUBLING = 6.0f;

zkCVar lcp_showFailures("lcp_showFailures", "0", CVAR_SYSTEM | CVAR_BOOL, "show LCP solver failures");

float LinearToDB(float linear) {
    if (linear <= 0.0f) {
        return MIN_DECIBELS;
    }
    if (linear == 1.0f) {
        return 0.0f;
    }
    // The ratio of logarithms is log2(linear), so 0.5 gives -6 dB.
    return DECIBELS_PER_DOUBLING * std::log10(linear) / std::log10(2.0f);
}

float DBToLinear(float dB) {
    if (dB == 0.0f) {
        return 1.0f;
    }
    if (dB <= MIN_DECIBELS) {
        return 0.0f;
    }
    return std::exp2(dB / DECIBELS_PER_DOUBLING);
}

void zkMath::Init() {
    initialized = true;
}

float DecibelsToScale(float dB) {
    // Strictly below, unlike DBToLinear: exactly -60 dB gives 2^-10, about 0.001, here and 0
    // there.
    if (dB < MIN_DECIBELS) {
        return 0.0f;
    }
    return std::exp2(dB * DECIBELS_TO_OCTAVES);
}
