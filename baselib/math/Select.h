#ifndef BASELIB_MATH_SELECT_H
#define BASELIB_MATH_SELECT_H

// Choices between two floats made with bit masks instead of branches, for
// the geometry loops whose comparisons follow no pattern a branch predictor
// could learn (which side of a plane, which way an arc bends). Both values
// are computed; the choice never touches their bits.

#include <bit>
#include <cstdint>

// a when the condition holds, otherwise b, chosen with masks on the bits:
// written as a conditional choice, the compiler makes it a branch again.
// Forced inline: the sanitizer build would call it out of line.
[[gnu::always_inline]] inline float SelectFloat(bool condition, float a, float b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(condition);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

#endif
