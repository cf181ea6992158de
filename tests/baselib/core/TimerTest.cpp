/*
 * Drives zkTimer from the test host's simulated counter, so that tick counts are exact. The
 * measured cost of a start/stop pair is static state shared by the timers, which is why the
 * fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "baselib/core/Timer.h"
#include "sys/Sys.h"
#include "tests/support/TestHost.h"

namespace {

class TimerTest : public testing::Test {
protected:
    void SetUp() override { zkTimer::ResetBaseClockTicks(); }
    void TearDown() override { zkTimer::ResetBaseClockTicks(); }
};

TEST_F(TimerTest, OverheadIsTheSmallestStartStopPair) {
    TestHost().sys.counterStep = 10.0;
    zkTimer::InitBaseClockTicks();
    EXPECT_DOUBLE_EQ(zkTimer::BaseClockTicks(), 10.0);
}

TEST_F(TimerTest, OverheadIsSubtractedOnlyWhenExceeded) {
    TestHost().sys.counterStep = 10.0;  // every start/stop pair costs 10 ticks
    zkTimer timer;
    timer.Clear();
    timer.Start();
    timer.Stop();  // measures the overhead lazily, then 10 - 10 stays 10 (not above it)
    EXPECT_DOUBLE_EQ(zkTimer::BaseClockTicks(), 10.0);
    EXPECT_DOUBLE_EQ(timer.ClockTicks(), 10.0);
    EXPECT_EQ(timer.state, zkTimer::STOPPED);

    timer.Clear();
    timer.Start();
    TestHost().sys.counter += 1000.0;  // work between start and stop
    timer.Stop();
    // The pair spans 1010 ticks, which is above the overhead of 10, so 10 is taken off.
    EXPECT_DOUBLE_EQ(timer.ClockTicks(), 1000.0);
}

TEST_F(TimerTest, PairsAccumulateUntilCleared) {
    // With no cost per pair the overhead is 0, and three spans of 500 add up to exactly 1500.
    TestHost().sys.counterStep = 0.0;
    zkTimer::InitBaseClockTicks();
    zkTimer timer;
    timer.Clear();
    for (int i = 0; i < 3; i++) {
        timer.Start();
        TestHost().sys.counter += 500.0;
        timer.Stop();
    }
    EXPECT_DOUBLE_EQ(timer.ClockTicks(), 1500.0);
    timer.Clear();
    EXPECT_DOUBLE_EQ(timer.ClockTicks(), 0.0);
}

TEST_F(TimerTest, MillisecondsUseTheCounterRate) {
    zkTimer timer;
    // Set directly, without Start or Stop; the result is 250 whatever the counter rate is.
    timer.clockTicks = SYS_HIGHRES_COUNTER_HZ * 0.25;  // a quarter second of ticks
    EXPECT_DOUBLE_EQ(timer.Milliseconds(), 250.0);
}

}  // namespace
