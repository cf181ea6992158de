#ifndef FRAMEWORK_DECL_TYPES_PARTICLEMATH_H
#define FRAMEWORK_DECL_TYPES_PARTICLEMATH_H

// The generator and trigonometry particle evaluation relies on. A particle is
// recomputed from its seed every frame, so these must give the same results
// everywhere: a 15-bit linear congruential generator and polynomial sine and
// cosine with fixed coefficients.

#include <cstdint>

#include "baselib/math/Random.h"
#include "baselib/math/Vector.h"

class zkRandomGen {
public:
    zkRandomGen() = default;
    explicit zkRandomGen(uint32_t seed) : seed(seed) {}

    void SetSeed(uint32_t newSeed) { seed = newSeed; }
    uint32_t GetSeed() const { return seed; }

    int NextInt() {
        seed = seed * zkRandom::MULTIPLIER + 1u;
        return static_cast<int>(seed & zkRandom::MAX_RAND);
    }
    // In [0, 1).
    float NextFloat() { return static_cast<float>(NextInt()) / zkRandom::RANGE; }
    // In [-1, 1).
    float NextSignedFloat() { return 2.0f * (NextFloat() - 0.5f); }

    bool operator==(const zkRandomGen& other) const { return seed == other.seed; }

private:
    uint32_t seed = 0;
};

// Sine and cosine by range reduction to [0, 2pi) and fixed polynomials.
void SinCosPoly(float angle, float& sine, float& cosine);

// Sets z so the point lies on a sphere of the radius near the axis and on a
// hyperbolic sheet farther out, from the vector's full length L:
// z = sqrt(r^2 - L) when L < r^2 / 2, else r^2 / (2 sqrt(L)).
void LiftOntoSphere(zkVec3& point, float radius);

#endif
