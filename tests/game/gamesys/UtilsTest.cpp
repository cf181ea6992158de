// The game's shared helpers: fractions, angles and launch speeds, prefix
// harvesting from dictionaries, string splitting, random vectors drawn in
// their stated order, bounds scaling and screen projection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "baselib/text/CmdArgs.h"
#include "game/gamesys/Utils.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/GameTestFixture.h"

namespace {

using Utils = GameTest;

// Copies into standard strings so that gtest can compare whole lists and print them on failure.
std::vector<std::string> Strings(const zkList<zkStr>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Num(); i++) {
        out.emplace_back(list[i].c_str());
    }
    return out;
}

// The fraction the game generator's next draw gives from this seed, advancing the seed.
float NextDraw(unsigned int& seed) {
    // Unsigned arithmetic wraps on overflow, which the generator relies on. The low 15 bits over
    // 32768 give a fraction from 0 up to but not including 1: seed 1 becomes 69070, whose low bits
    // are 3534, giving about 0.108.
    seed = seed * 69069u + 1u;
    return static_cast<float>(seed & 0x7FFF) / 32768.0f;
}

TEST_F(Utils, FractionsClampAndScaleOnTheDecibelCurve) {
    // Equal limits leave no range to divide by, and the result is 0 rather than a division by
    // zero.
    EXPECT_EQ(wqUtils::ClampedFraction(5.0f, 10.0f, 10.0f), 0.0f);
    EXPECT_EQ(wqUtils::ClampedFraction(15.0f, 10.0f, 20.0f), 0.5f);
    EXPECT_EQ(wqUtils::ClampedFraction(25.0f, 10.0f, 20.0f), 1.0f);
    EXPECT_EQ(wqUtils::ClampedFraction(5.0f, 10.0f, 20.0f), 0.0f);
    // The curve does not span 0 to 1: the top of the range gives about 0.707 and the bottom about
    // 0.035. Exactly 0 is expected for an empty range.
    EXPECT_NEAR(wqUtils::ScaledLogFraction(20.0f, 10.0f, 20.0f), 0.7071f, 1e-3f);
    EXPECT_NEAR(wqUtils::ScaledLogFraction(10.0f, 10.0f, 20.0f), 0.0354f, 1e-3f);
    EXPECT_EQ(wqUtils::ScaledLogFraction(10.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_LT(wqUtils::ScaledLogFraction(14.0f, 10.0f, 20.0f), wqUtils::ScaledLogFraction(16.0f, 10.0f, 20.0f));
}

// Doors turn their trigger across this axis and force fields push along it: on a tie the earlier axis stays.
TEST_F(Utils, TheSmallestAxisKeepsTheEarlierAxisOnATie) {
    // The size along each axis decides, not the corner values: -32..32, -2..2 and 0..96 measure
    // 64, 4 and 96, so axis 1 wins. The last two cases tie y with z and x with z.
    const struct {
        zkVec3 min;
        zkVec3 max;
        int axis;
    } cases[] = {
        {zkVec3(0, 0, 0), zkVec3(4, 64, 128), 0},
        {zkVec3(-32, -2, 0), zkVec3(32, 2, 96), 1},
        {zkVec3(0, 0, -1), zkVec3(64, 64, 1), 2},
        {zkVec3(0, 0, 0), zkVec3(8, 8, 8), 0},
        {zkVec3(0, 0, 0), zkVec3(16, 8, 8), 1},
        {zkVec3(0, 0, 0), zkVec3(8, 16, 8), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wqUtils::SmallestAxis(zkBounds(c.min, c.max)), c.axis) << c.max.ToString();
    }
}

TEST_F(Utils, LaunchSpeedsAndAngles) {
    // Gravity this close to zero counts as none. The plain formula would give about 0.25 here, so
    // the zero comes from a cutoff.
    EXPECT_EQ(wqUtils::VelocityForHeight(64.0f, 0.0005f), 0.0f);
    // The time to fall the height is sqrt(2 * 64 / 800) = 0.4, and 0.4 * 800 gives a launch speed
    // of 320.
    EXPECT_FLOAT_EQ(wqUtils::VelocityForHeight(64.0f, 800.0f), std::sqrt(2.0f * 64.0f / 800.0f) * 800.0f);
    EXPECT_EQ(wqUtils::VelocityForHeight(64.0f, -800.0f), 0.0f) << "opposite signs never meet";

    const float pi = 3.14159265f;
    struct Case {
        float x, y, angle;
    };
    // Results are not confined to 0 up to a full turn. The shallow direction (2, -1) comes back as
    // -0.4636, while the steeper (1, -2) gives about 5.176 instead of -1.107. The zero vector
    // gives 0.
    const Case cases[] = {
        {1, 0, 0},           {0, 1, pi / 2},           {-1, 0, pi},          {0, -1, 3 * pi / 2},
        {2, -1, -0.463648f}, {1, 1, pi / 4},           {-1, 1, 3 * pi / 4},  {-1, -1, 5 * pi / 4},
        {1, -2, 3 * pi / 2 + std::atan(0.5f)},         {-2, -1, pi + std::atan(0.5f)}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(wqUtils::AngleFromComponents(c.x, c.y), c.angle, 1e-5f) << c.x << ", " << c.y;
    }
}

// On the yaws' circle the eighth just clockwise of the x axis lies near a full turn, and every other
// direction keeps its angle.
TEST_F(Utils, FullTurnAnglesRunFromZeroToAFullTurn) {
    const float pi = 3.14159265f;
    struct Case {
        float x, y, angle;
    };
    const Case cases[] = {
        {1, 0, 0},          {0, 1, pi / 2},     {-1, 0, pi},        {0, -1, 3 * pi / 2},
        {2, -1, 2 * pi - 0.463648f},            {1, -0.01f, 2 * pi - 0.01f},           {1, -1, 7 * pi / 4},
        {-1, -1, 5 * pi / 4},                   {1, 1, pi / 4},     {0, 0, 0},
    };
    for (const Case& c : cases) {
        const float angle = wqUtils::FullTurnAngleFromComponents(c.x, c.y);
        EXPECT_NEAR(angle, c.angle, 1e-4f) << c.x << ", " << c.y;
        EXPECT_GE(angle, 0.0f) << c.x << ", " << c.y;
        // The upper limit is exclusive because a full turn is the same direction as 0, so each
        // direction has one angle.
        EXPECT_LT(angle, 2 * pi) << c.x << ", " << c.y;
    }
}

TEST_F(Utils, PrefixHarvestingKeepsOrderStopsAtAnEmptyValueAndFiltersNumberedKeys) {
    zkDict dict;
    dict.Set("def_gib1", "a");
    dict.Set("DEF_GIB22", "b");
    dict.Set("def_gib-3", "c");
    dict.Set("def_gib", "d");
    dict.Set("def_gib2.5", "e");
    dict.Set("def_gibx", "f");
    dict.Set("other", "g");
    zkList<zkStr> keys;
    zkList<zkStr> values;
    // With the last argument true, what follows the prefix must be a whole number or nothing: "1",
    // "-3" and the bare prefix pass, while "2.5" and "x" do not.
    wqUtils::GetKeysByPrefix(dict, "def_gib", keys, values, true);
    // The upper-case key matches the prefix but keeps it: the rest is not a number.
    EXPECT_EQ(Strings(keys), (std::vector<std::string>{"def_gib1", "def_gib-3", "def_gib"}));
    EXPECT_EQ(Strings(values), (std::vector<std::string>{"a", "c", "d"}));

    zkList<zkStr> all;
    // With the filter off, the six matching keys count in any letter case, and values come back in
    // the order they were set.
    wqUtils::GetValuesByPrefix(dict, "def_gib", all, false);
    EXPECT_EQ(Strings(all), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    zkDict stopped;
    stopped.Set("snd_a", "1");
    stopped.Set("snd_b", "");
    stopped.Set("snd_c", "3");
    zkDict copied;
    wqUtils::CopyKeysByPrefix(stopped, copied, "snd_");
    // Copying ends at the empty snd_b, so snd_c is never reached. The copied key loses its prefix:
    // snd_a becomes "a".
    EXPECT_EQ(copied.GetNumPairs(), 1);
    EXPECT_STREQ(copied.GetString("a"), "1");

    // The entity-passing keys go on past an empty value, and any letter case
    // of the prefix is cut by its length.
    stopped.Set("SND_d", "4");
    zkDict every;
    wqUtils::CopyEveryKeyByPrefix(stopped, every, "snd_");
    EXPECT_EQ(every.GetNumPairs(), 4);
    // The default differs from the stored value, so this tells a key copied with an empty value
    // from a key that is missing.
    EXPECT_STREQ(every.GetString("b", "unset"), "");
    EXPECT_STREQ(every.GetString("c"), "3");
    EXPECT_STREQ(every.GetString("d"), "4");
}

TEST_F(Utils, SplitStringKeepsEmptyTokensAndQuotedText) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // A leading empty token is kept, but a trailing one is dropped. A closing quote ends its token
    // at once, so the comma after 'x y' ends a second, empty one. An opening quote discards the
    // text before it, as "pre" shows, and an unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"'x y',b", {"x y", "", "b"}},
        {"pre'q'", {"q"}},
        {"a,'open", {"a", "open"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        zkList<zkStr> out;
        wqUtils::SplitString(c.text, out, ',');
        EXPECT_EQ(Strings(out), c.tokens) << c.text;
    }
    zkList<zkStr> args;
    wqUtils::CollectArgs(zkCmdArgs("spawn crate 3", false), args);
    // The command name itself is left out; only its arguments are collected.
    EXPECT_EQ(Strings(args), (std::vector<std::string>{"crate", "3"}));
}

TEST_F(Utils, RandomHelpersDrawFromTheGameGeneratorInOrder) {
    gameLocal.random = 1234u;
    // A separate copy of the seed follows the generator step by step, so expected values can be
    // worked out before or after the real call without disturbing it.
    unsigned int seed = 1234u;
    const zkVec3 vector = wqUtils::RandomVector();
    for (int i = 0; i < 3; i++) {
        // Exact equality holds only if x, y and z are drawn in that order with the same
        // arithmetic. Each lies from -1 up to but not including 1.
        EXPECT_EQ(vector[i], 2.0f * NextDraw(seed) - 1.0f) << i;
    }
    const zkBounds bounds(zkVec3(-10, 0, 100), zkVec3(10, 4, 300));
    const zkVec3 point = wqUtils::RandomPointInBounds(bounds);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(point[i], bounds.min[i] + NextDraw(seed) * (bounds.max[i] - bounds.min[i])) << i;
    }
    // The draws go roll, yaw, pitch, then length, although zkAngles takes pitch, yaw, roll.
    // Separate statements fix that order, since C++ leaves the evaluation order of function
    // arguments open.
    const float roll = NextDraw(seed) * 360.0f;
    const float yaw = NextDraw(seed) * 360.0f;
    const float pitch = NextDraw(seed) * 360.0f;
    const float length = 5.0f + NextDraw(seed) * 10.0f;
    const zkVec3 direction = wqUtils::RandomDirection(5.0f, 15.0f);
    EXPECT_TRUE(direction.Compare(zkAngles(pitch, yaw, roll).ToForward() * length, 1e-4f));
    EXPECT_NEAR(direction.Length(), length, 1e-3f);
    const float sign = NextDraw(seed) < 0.5f ? -1.0f : 1.0f;
    EXPECT_EQ(wqUtils::RandomSign(), sign);
    // Equal seeds at the end show that the helpers made the same 11 draws as the copy: 3, 3, 4 and
    // 1. An extra draw would shift every later random result.
    EXPECT_EQ(gameLocal.random, seed);
}

TEST_F(Utils, ScaleBoundsCentresOnTheOrigin) {
    const zkBounds box(zkVec3(0, 0, 0), zkVec3(10, 10, 10));
    const zkBounds doubled = wqUtils::ScaleBounds(box, 2.0f);
    // The box's size of 10 doubles to 20 and is laid evenly around the origin, giving -10 to 10.
    // Scaling about the box's own centre would give -5 to 15.
    EXPECT_EQ(doubled.min, zkVec3(-10, -10, -10));
    EXPECT_EQ(doubled.max, zkVec3(10, 10, 10));
    // A scale of 1, zero or a negative number returns the box as it was, without moving it to the
    // origin.
    for (float unchanged : {1.0f, -3.0f, 0.0f}) {
        const zkBounds same = wqUtils::ScaleBounds(box, unchanged);
        EXPECT_EQ(same.min, box.min) << unchanged;
        EXPECT_EQ(same.max, box.max) << unchanged;
    }
}

TEST_F(Utils, PointToScreenProjectsThroughTheFieldsOfView) {
    renderViewParms_t view{};
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    // Half of this angle has a tangent of about 0.75, which is 240 / 320, so with 90 degrees
    // across, both axes use the same 320 pixels per unit of slope.
    view.fov_y = 73.74f;
    view.viewOrigin = zkVec3(100, 0, 0);
    view.viewAxis = zkAngles(0, 90, 0).ToMat3();  // looking along +y; left is -x
    const zkVec3 ahead = wqUtils::PointToScreen(view, zkVec3(100, 50, 0));
    EXPECT_NEAR(ahead.x, 320.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 240.0f, 1e-3f);
    // z carries the distance along the view direction, not a screen coordinate.
    EXPECT_NEAR(ahead.z, 50.0f, 1e-3f);
    // At 45 degrees to the right the point lands on the right edge; above, it rises.
    const zkVec3 right = wqUtils::PointToScreen(view, zkVec3(150, 50, 0));
    EXPECT_NEAR(right.x, 640.0f, 1e-2f);
    const zkVec3 up = wqUtils::PointToScreen(view, zkVec3(100, 50, 10));
    // Screen y grows downwards, so a point above the axis gets a smaller value: 10 up at distance
    // 50 is 10 * 320 / 50 = 64 pixels, giving about 176.
    EXPECT_NEAR(up.y, 240.0f - 10.0f * 240.0f / std::tan(73.74f * 0.017453292f / 2.0f) / 50.0f, 1e-2f);
    EXPECT_EQ(wqUtils::PointToScreen(view, zkVec3(100, -5, 0)), zkVec3(-1000, -1000, -1));
    // This point has no distance along the view direction, so dividing by it would be meaningless.
    // It gets the same marker as a point behind the eye, recognisable by its negative z.
    EXPECT_EQ(wqUtils::PointToScreen(view, zkVec3(120, 0, 0)), zkVec3(-1000, -1000, -1)) << "beside the eye";
}

}  // namespace
