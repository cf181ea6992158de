// The sine-shaped three-phase interpolation: accelerating along a sine
// quarter, constant speed, decelerating along a cosine quarter; continuous
// at the phase borders, holding its start before and its end after, and an
// interpolation of no duration holds its end value.

#include <gtest/gtest.h>

#include <cmath>

#include "game/physics/motion/Interpolate.h"

namespace {

constexpr float SQRT_HALF = zkMath::SQRT_HALF;
constexpr float PI = zkMath::PI;

struct Sample {
    float time;
    float value;
};

TEST(InterpolateAccelDecelSine, FollowsTheSineAccelerationTheLineAndTheCosineDeceleration) {
    zkInterpolateAccelDecelSine<float> fov;
    // 90 to 30 from 1000 ms: 500 ms accelerating, 1000 linear, 500 decelerating.
    fov.Init(1000.0f, 500.0f, 500.0f, 2000.0f, 90.0f, 30.0f);
    const float speed = -60.0f * 1000.0f / (1000.0f + 1000.0f * SQRT_HALF);
    const float accelGain = 0.5f * SQRT_HALF * speed;
    const Sample samples[] = {
        {0.0f, 90.0f},
        {1000.0f, 90.0f},
        {1250.0f, 90.0f + (1.0f - std::cos(0.5f * PI / 2.0f)) * accelGain},
        {1500.0f, 90.0f + accelGain},
        {2000.0f, 90.0f + accelGain + 0.5f * speed},
        {2500.0f, 30.0f - accelGain},
        {2750.0f, 30.0f - accelGain + std::sin(0.5f * PI / 2.0f) * accelGain},
        {3000.0f, 30.0f},
        {9000.0f, 30.0f},
    };
    for (const Sample& sample : samples) {
        EXPECT_NEAR(fov.ValueAt(sample.time), sample.value, 1e-3f) << sample.time;
    }
    // Back to an earlier phase after a later query.
    EXPECT_NEAR(fov.ValueAt(1250.0f), samples[2].value, 1e-3f);
    EXPECT_FLOAT_EQ(fov.GetLinearTime(), 1000.0f);
}

TEST(InterpolateAccelDecelSine, AccelerationAndDecelerationLongerThanTheDurationShareItInProportion) {
    zkInterpolateAccelDecelSine<float> fov;
    fov.Init(0.0f, 3000.0f, 1000.0f, 2000.0f, 90.0f, 30.0f);
    EXPECT_FLOAT_EQ(fov.GetAccelTime(), 1500.0f);
    EXPECT_FLOAT_EQ(fov.GetDecelTime(), 500.0f);
    EXPECT_FLOAT_EQ(fov.GetLinearTime(), 0.0f);
    EXPECT_NEAR(fov.ValueAt(1500.0f), 45.0f, 1e-3f) << "three quarters of the way when the acceleration ends";
    EXPECT_NEAR(fov.ValueAt(2000.0f), 30.0f, 1e-3f);
}

TEST(InterpolateAccelDecelSine, NoDurationHoldsTheEndValueAtEveryTime) {
    zkInterpolateAccelDecelSine<float> fov;
    fov.Init(500.0f, 300.0f, 300.0f, 0.0f, 90.0f, 60.0f);
    for (float time : {0.0f, 500.0f, 10000.0f}) {
        EXPECT_EQ(fov.ValueAt(time), 60.0f) << time;
    }
    EXPECT_EQ(fov.GetDuration(), 0.0f) << "the phase times are dropped with the duration";
}

}  // namespace
