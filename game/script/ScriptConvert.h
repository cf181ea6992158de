#ifndef GAME_SCRIPT_SCRIPTCONVERT_H
#define GAME_SCRIPT_SCRIPTCONVERT_H

// Float-to-integer conversions of script arithmetic ("%", "&", "|", "~",
// int()). Script text comes from packs, so out-of-range and NaN operands
// are ordinary input: they saturate instead of invoking undefined
// behaviour. The compiler's constant folding and the interpreter share
// these so that a folded and a computed result agree.

#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero; beyond the 32-bit range the nearest limit, NaN 0.
inline int32_t ScriptFloatToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The remainder of two truncated operands; a divisor of 0 gives 0, and so
// does the most negative integer by -1 (whose quotient does not fit).
inline int32_t ScriptIntRemainder(float dividend, float divisor) {
    const int32_t a = ScriptFloatToInt(dividend);
    const int32_t b = ScriptFloatToInt(divisor);
    if (b == 0 || b == -1) {
        return 0;
    }
    return a % b;
}

#endif
