/*
 * Checks one Euler step against a derivative simple enough to work out by hand, y' = k * y + t. A
 * test fills a DecayData, hands its address to zkODE_Euler as the callback data and calls Evaluate
 * with a start and an end time. Decay then runs on that same object and leaves its call count and
 * the time it was given there for the test to read, so the object must outlive the integrator's
 * use of it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/extras/ODE.h"
#include "tests/support/TestHost.h"

namespace {

// dy/dt = k * y + t, with k per entry from the callback data; counts calls.
struct DecayData {
    std::vector<float> k;
    int calls = 0;
    float lastTime = -1.0f;
};

void Decay(float time, const void* data, const float* state, float* derivatives) {
    // The callback data arrives as const void*, yet the counters must change. Casting const away
    // is defined here because the DecayData objects in these tests are not const themselves.
    auto* decay = const_cast<DecayData*>(static_cast<const DecayData*>(data));
    decay->calls++;
    decay->lastTime = time;
    for (size_t i = 0; i < decay->k.size(); i++) {
        derivatives[i] = decay->k[i] * state[i] + time;
    }
}

}  // namespace

TEST(ODEEulerTest, StepsEveryEntryByRateTimesDelta) {
    DecayData data{{-1.0f, 2.0f, 0.5f}};
    zkODE_Euler ode(3, Decay, &data);
    const float state[3] = {1.0f, 2.0f, -4.0f};
    float next[3] = {};
    EXPECT_FLOAT_EQ(ode.Evaluate(state, next, 1.0f, 1.25f), 0.25f);
    EXPECT_EQ(data.calls, 1);
    EXPECT_EQ(data.lastTime, 1.0f);
    // The derivative is taken at the start time 1: rates 0, 5 and -1 over a step of 0.25 turn 1, 2
    // and -4 into 1, 3.25 and -4.25.
    EXPECT_FLOAT_EQ(next[0], 0.25f * (-1.0f + 1.0f) + 1.0f);
    EXPECT_FLOAT_EQ(next[1], 0.25f * (4.0f + 1.0f) + 2.0f);
    EXPECT_FLOAT_EQ(next[2], 0.25f * (-2.0f + 1.0f) - 4.0f);
}

TEST(ODEEulerTest, InPlaceStepMatchesSeparateArrays) {
    DecayData data{{-3.0f, 0.25f, 7.0f, -0.5f}};
    zkODE_Euler ode(4, Decay, &data);
    const float start[4] = {0.5f, -1.5f, 3.0f, 9.0f};
    float separate[4] = {};
    ode.Evaluate(start, separate, 0.0f, 0.016f);
    float inPlace[4] = {0.5f, -1.5f, 3.0f, 9.0f};
    // Input and output are the same array, so a step that wrote into the output before it had
    // finished with the old state would differ from the separate run.
    ode.Evaluate(inPlace, inPlace, 0.0f, 0.016f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(inPlace[i], separate[i]) << "entry " << i;
    }
}

TEST(ODEEulerTest, ZeroIntervalLeavesTheStateButStillCallsTheDerivative) {
    DecayData data{{5.0f, -5.0f}};
    zkODE_Euler ode(2, Decay, &data);
    const float state[2] = {1.5f, -0.0f};
    float next[2] = {99.0f, 99.0f};
    EXPECT_EQ(ode.Evaluate(state, next, 3.0f, 3.0f), 0.0f);
    EXPECT_EQ(data.calls, 1);
    EXPECT_EQ(next[0], state[0]);
    // -0.0f and 0.0f compare equal, so the sign of this zero may change.
    EXPECT_EQ(next[1], state[1]);
}

TEST(ODEEulerTest, EmptyStateCallsTheDerivativeAndWritesNothing) {
    DecayData data;
    zkODE_Euler ode(0, Decay, &data);
    float untouched = 42.0f;
    EXPECT_FLOAT_EQ(ode.Evaluate(&untouched, &untouched, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(data.calls, 1);
    EXPECT_EQ(untouched, 42.0f);
}

TEST(ODEEulerTest, NegativeStateSizeIsRefused) {
    DecayData data;
    EXPECT_THROW(zkODE_Euler(-1, Decay, &data), zkTestFatalError);
}
