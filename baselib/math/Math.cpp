#include "baselib/math/Math.h"

#include <cmath>

#include "framework/CVar.h"

bool zkMath::initialized = false;

// Levels below this are silence.
static constexpr float MIN_DECIBELS = -60.0f;
// 1/6 in single precision: every 6 dB doubles the scale.
static constexpr float DECIBELS_TO_OCTAVES = 0.16666667f;

zkCVar lcp_showFailures("lcp_showFailures", "0", CVAR_SYSTEM | CVAR_BOOL, "show LCP solver failures");

void zkMath::Init() {
    initialized = true;
}

float DecibelsToScale(float dB) {
    if (dB < MIN_DECIBELS) {
        return 0.0f;
    }
    return std::exp2(dB * DECIBELS_TO_OCTAVES);
}
