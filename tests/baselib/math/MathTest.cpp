#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "baselib/math/Math.h"
#include "framework/CVar.h"

namespace {

TEST(MathTest, DecibelsToScale) {
    struct Case {
        float dB;
        float scale;
    };
    const Case cases[] = {
        {-61.0f, 0.0f},
        {-1000.0f, 0.0f},
        {-60.0f, std::ldexp(1.0f, -10)},  // the limit itself is still audible
        {-6.0f, 0.5f},
        {0.0f, 1.0f},
        {6.0f, 2.0f},
        {12.0f, 4.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecibelsToScale(c.dB), c.scale) << c.dB << " dB";
    }
    EXPECT_NEAR(DecibelsToScale(-3.0f), std::sqrt(0.5f), 1e-6f);
}

// Wide sums of ints from files and saves come back inside the int range.
TEST(MathTest, ClampToIntHoldsWideSumsAtTheRangesEnds) {
    EXPECT_EQ(ClampToInt(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(ClampToInt(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(ClampToInt(int64_t{INT32_MAX} * 3), INT32_MAX);
    EXPECT_EQ(ClampToInt(-12345), -12345);
    EXPECT_EQ(ClampToInt(0), 0);
}

// Every value of the run is looked at, the last as well as the first; a run of none is finite.
TEST(MathTest, AllFiniteFindsAnInfinityOrNotANumberAnywhereInTheRun) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const struct {
        float values[3];
        bool finite;
    } cases[] = {
        {{0.0f, -big, big}, true}, {{inf, 1.0f, 2.0f}, false}, {{1.0f, -inf, 2.0f}, false},
        {{1.0f, 2.0f, nan}, false}, {{-nan, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllFinite(c.values, 3), c.finite) << c.values[0] << " " << c.values[1] << " " << c.values[2];
        EXPECT_EQ(AllFinite({c.values[0], c.values[1], c.values[2]}), c.finite) << c.values[2];
    }
    EXPECT_TRUE(AllFinite(cases[3].values, 2)) << "values past the count are not read";
    EXPECT_TRUE(AllFinite(cases[1].values, 0));
}

TEST(MathTest, InitMarksTheMathReady) {
    zkMath::Init();
    EXPECT_TRUE(zkMath::IsInitialized());
}

TEST(MathTest, ConstantsAreTheSinglePrecisionValues) {
    EXPECT_EQ(zkMath::DEG2RAD, static_cast<float>(M_PI / 180.0));
    EXPECT_EQ(zkMath::HALF_DEG2RAD, static_cast<float>(M_PI / 360.0));
    EXPECT_EQ(zkMath::TWO_PI, 6.2831855f);
}

// Two radians-to-degrees factors, one float step apart: the float nearest
// 180 / pi, which the angle conversions use, and 180 over the float pi.
TEST(MathTest, TheTwoRadiansToDegreesFactorsAreOneFloatStepApart) {
    EXPECT_EQ(zkMath::RAD2DEG, static_cast<float>(180.0 / M_PI));
    EXPECT_EQ(zkMath::RAD2DEG_FLOAT_PI, 57.2957763671875f);
    EXPECT_EQ(zkMath::RAD2DEG_FLOAT_PI, std::nextafter(zkMath::RAD2DEG, 0.0f));
}

TEST(MathTest, SolverFailureSwitchIsAStaticSystemBool) {
    EXPECT_STREQ(lcp_showFailures.GetName(), "lcp_showFailures");
    EXPECT_STREQ(lcp_showFailures.GetString(), "0");
    EXPECT_STREQ(lcp_showFailures.GetDescription(), "show LCP solver failures");
    const int flags = lcp_showFailures.GetFlags();
    EXPECT_EQ(flags & (CVAR_SYSTEM | CVAR_BOOL | CVAR_STATIC), CVAR_SYSTEM | CVAR_BOOL | CVAR_STATIC);
}

}  // namespace
