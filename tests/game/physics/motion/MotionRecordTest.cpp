// The mover motion records: every speed profile before, inside and after
// its duration, the no-stop flag, the cache, and the three-phase
// interpolation with its phase switches, shortened phases and angles that
// never wrap.

#include <gtest/gtest.h>

#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "game/physics/motion/Interpolate.h"

namespace {

// Speeds are per second while times are in milliseconds. Half a second into the linear
// acceleration gives 100 + 0.5 * 1000 * 0.5 * 0.5 = 225, the deceleration 100 + 500 - 125 = 475.
// The sine profiles scale the distance by the square root of one half, so a full second covers
// 707.10678.
struct ProfileCase {
    int type;
    float before, inside, after;       // values at 500, 1500 and 3000 ms
    float speedInside;                 // speed at 1500 ms
};

// Start value 100, base speed 10 (type 1) or 0, speed 1000, start 1000 ms, duration 1000 ms.
const ProfileCase PROFILES[] = {
    {EXTRAP_NONE, 100.0f, 105.0f, 110.0f, 10.0f},
    {EXTRAP_LINEAR, 100.0f, 600.0f, 1100.0f, 1000.0f},
    {EXTRAP_ACCEL_LINEAR, 100.0f, 225.0f, 600.0f, 500.0f},
    {EXTRAP_DECEL_LINEAR, 100.0f, 475.0f, 600.0f, 500.0f},
    {EXTRAP_ACCEL_SINE, 100.0f, 307.10678f, 807.10678f, 707.10678f},
    {EXTRAP_DECEL_SINE, 100.0f, 600.0f, 807.10678f, 707.10678f},
};

TEST(Extrapolate, EveryProfileBeforeInsideAndAfterItsDuration) {
    for (const ProfileCase& c : PROFILES) {
        SCOPED_TRACE(c.type);
        zkExtrapolate<float> e;
        // The plain profile moves by the base speed alone: 100 + 10 * 0.5 = 105, with the speed of
        // 1000 left out. The others get a base of 0 so that only their shape shows.
        const float base = c.type == EXTRAP_NONE ? 10.0f : 0.0f;
        e.Init(1000.0f, 1000.0f, 100.0f, base, 1000.0f, c.type);
        EXPECT_NEAR(e.ValueAt(500.0f), c.before, 1e-3f);
        EXPECT_NEAR(e.ValueAt(1500.0f), c.inside, 1e-3f);
        // Time is clamped to the end at 2000 ms, so a query at 3000 ms gives the final value.
        EXPECT_NEAR(e.ValueAt(3000.0f), c.after, 1e-3f);
        EXPECT_NEAR(e.SpeedAt(1500.0f), c.speedInside, 1e-2f);
        EXPECT_EQ(e.SpeedAt(500.0f), 0.0f);
        EXPECT_EQ(e.SpeedAt(3000.0f), 0.0f) << "no speed past the end without the no-stop flag";
        EXPECT_EQ(e.GetEndTime(), 2000.0f);
        // The end time itself already counts as done.
        EXPECT_FALSE(e.IsDone(1999.0f));
        EXPECT_TRUE(e.IsDone(2000.0f));
    }
}

TEST(Extrapolate, TheNoStopFlagGoesOnForeverYetAZeroDurationReportsNoSpeed) {
    zkExtrapolate<zkVec3> e;
    e.Init(0.0f, 0.0f, zkVec3(1, 2, 3), zkVec3(0, 0, 0), zkVec3(100, 0, -50), EXTRAP_LINEAR | EXTRAP_NO_STOP);
    // Ten seconds at (100, 0, -50) per second: 1 + 1000 = 1001 and 3 - 500 = -497. The zero
    // duration does not stop the value from moving.
    EXPECT_EQ(e.ValueAt(10000.0f), zkVec3(1001, 2, -497));
    EXPECT_EQ(e.SpeedAt(10000.0f), zkVec3(0, 0, 0));
    EXPECT_FALSE(e.IsDone(1e9f));
    EXPECT_EQ(e.GetEndTime(), 0.0f);
    // With a duration the speed is reported past its end as well.
    e.Init(0.0f, 100.0f, zkVec3(0, 0, 0), zkVec3(1, 0, 0), zkVec3(2, 0, 0), EXTRAP_LINEAR | EXTRAP_NO_STOP);
    // Base speed and speed add up: 1 + 2 = 3.
    EXPECT_EQ(e.SpeedAt(5000.0f), zkVec3(3, 0, 0));
}

TEST(Extrapolate, ShapedProfilesWithoutDurationStayAtTheirStartValue) {
    for (int type : {EXTRAP_ACCEL_LINEAR, EXTRAP_DECEL_LINEAR, EXTRAP_ACCEL_SINE, EXTRAP_DECEL_SINE}) {
        zkExtrapolate<float> e;
        // Base speed and speed are both non-zero, so any movement would show. A shaped profile is
        // a fraction of its duration, and with none it must hold the start value.
        e.Init(0.0f, 0.0f, 7.0f, 3.0f, 1000.0f, type);
        EXPECT_EQ(e.ValueAt(500.0f), 7.0f) << type;
        EXPECT_EQ(e.ValueAt(50000.0f), 7.0f) << type;
    }
}

TEST(Extrapolate, ANewRecordIsStillAndSettersDropTheCacheButNotTheCachedValue) {
    zkExtrapolate<float> e;
    EXPECT_EQ(e.GetExtrapolationType(), EXTRAP_NONE);
    EXPECT_EQ(e.ValueAt(12345.0f), 0.0f);
    e.Init(0.0f, 1000.0f, 0.0f, 0.0f, 1000.0f, EXTRAP_LINEAR);
    // A current time of -1 marks the cache as empty; ValueAt stores the queried time there.
    EXPECT_EQ(e.GetCurrentTime(), -1.0f);
    EXPECT_EQ(e.ValueAt(500.0f), 500.0f);
    EXPECT_EQ(e.GetCurrentTime(), 500.0f);
    e.SetStartValue(10.0f);
    EXPECT_EQ(e.GetCurrentTime(), -1.0f);
    EXPECT_EQ(e.ValueAt(500.0f), 510.0f) << "the same time is recomputed after a setter";
    e.SetStartTime(400.0f);
    // Only 100 ms have passed since the new start, so 10 + 1000 * 0.1 = 110.
    EXPECT_EQ(e.ValueAt(500.0f), 110.0f);
    EXPECT_EQ(e.ValueAt(300.0f), 10.0f) << "before the start: the start value";
}

TEST(Interpolate, ADoorAcceleratesCruisesAndDecelerates) {
    zkInterpolateAccelDecelLinear<zkVec3> door;
    // Each ramp covers half of what cruising would, so the cruise speed is 300 / (0.25 + 1 + 0.25)
    // = 200 per second. The acceleration ends at 50, the cruise at 250, and the deceleration
    // covers the last 50.
    door.Init(1000.0f, 500.0f, 500.0f, 2000.0f, zkVec3(0, 0, 0), zkVec3(0, 0, 300));
    EXPECT_EQ(door.GetLinearTime(), 1000.0f);
    EXPECT_EQ(door.GetDuration(), 2000.0f);
    EXPECT_EQ(door.GetEndTime(), 3000.0f);
    EXPECT_EQ(door.ValueAt(900.0f), zkVec3(0, 0, 0));
    EXPECT_NEAR(door.ValueAt(1500.0f).z, 50.0f, 1e-3f);
    // ValueAt selects the phase as a side effect, so GetPhase reflects the latest query. At the
    // border of 1500 ms the linear phase has already taken over.
    EXPECT_EQ(door.GetPhase().GetExtrapolationType(), EXTRAP_LINEAR);
    EXPECT_NEAR(door.ValueAt(2000.0f).z, 150.0f, 1e-3f);
    EXPECT_NEAR(door.ValueAt(2750.0f).z, 287.5f, 1e-3f);
    EXPECT_EQ(door.GetPhase().GetExtrapolationType(), EXTRAP_DECEL_LINEAR);
    EXPECT_NEAR(door.ValueAt(9000.0f).z, 300.0f, 1e-3f);
    EXPECT_NEAR(door.ValueAt(1250.0f).z, 12.5f, 1e-3f) << "an earlier query switches back";
    EXPECT_EQ(door.GetPhase().GetExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    EXPECT_FALSE(door.IsDone(2999.0f));
    EXPECT_TRUE(door.IsDone(3000.0f));
}

TEST(Interpolate, PhasesLongerThanTheDurationAreScaledDown) {
    zkInterpolateAccelDecelLinear<float> i;
    // The ramps ask for 2000 ms out of 1000, so both are halved and no linear time remains.
    i.Init(0.0f, 1000.0f, 1000.0f, 1000.0f, 0.0f, 100.0f);
    EXPECT_EQ(i.GetAccelTime(), 500.0f);
    EXPECT_EQ(i.GetDecelTime(), 500.0f);
    EXPECT_EQ(i.GetLinearTime(), 0.0f);
    EXPECT_EQ(i.GetPhase().GetExtrapolationType(), EXTRAP_ACCEL_LINEAR);
    EXPECT_EQ(i.GetPhase().GetDuration(), 500.0f);
    // Called for its phase switch; the value is checked below.
    i.ValueAt(500.0f);
    EXPECT_EQ(i.GetPhase().GetExtrapolationType(), EXTRAP_DECEL_LINEAR) << "500 < 500 + 0 is false";
    EXPECT_NEAR(i.ValueAt(500.0f), 50.0f, 1e-4f);
    EXPECT_NEAR(i.ValueAt(1000.0f), 100.0f, 1e-4f);
}

TEST(Interpolate, ANonPositiveDurationKeepsThePhaseRecordAndReadsAsNoInterpolation) {
    zkInterpolateAccelDecelLinear<float> i;
    i.Init(0.0f, 0.0f, 0.0f, 1000.0f, 0.0f, 10.0f);
    // Without an acceleration time, Init starts directly in the linear phase.
    EXPECT_EQ(i.GetPhase().GetExtrapolationType(), EXTRAP_LINEAR);
    i.Init(50.0f, 0.0f, 0.0f, 0.0f, 3.0f, 4.0f);
    EXPECT_EQ(i.GetDuration(), 0.0f);
    EXPECT_EQ(i.GetStartTime(), 50.0f);
    EXPECT_EQ(i.GetStartValue(), 3.0f);
    EXPECT_EQ(i.GetPhase().GetExtrapolationType(), EXTRAP_LINEAR) << "the old phase record stays";
    i.Init(0.0f, 300.0f, 200.0f, -5.0f, 0.0f, 1.0f);
    // The duration is the sum of the phase times, 300 + 200, and not the -5 that was passed in.
    EXPECT_EQ(i.GetDuration(), 500.0f) << "phase times are stored even without a duration";
    i.SetStartTime(10.0f);
    EXPECT_EQ(i.GetPhase().GetExtrapolationType(), EXTRAP_NONE) << "invalidated";
}

TEST(Interpolate, AnglesNeverWrapInsideTheRecord) {
    zkInterpolateAccelDecelLinear<zkAngles> turn;
    // The plain difference is 10 - 350 = -340, so halfway is 350 - 170 = 180. A turn by the
    // shortest way would have gone up by 20 degrees instead.
    turn.Init(0.0f, 0.0f, 0.0f, 1000.0f, zkAngles(0, 350, 0), zkAngles(0, 10, 0));
    EXPECT_NEAR(turn.ValueAt(500.0f).yaw, 180.0f, 1e-3f) << "travels through -340 degrees";
    EXPECT_NEAR(turn.ValueAt(1000.0f).yaw, 10.0f, 1e-3f);
}

}  // namespace
