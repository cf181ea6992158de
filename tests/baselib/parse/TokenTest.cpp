/*
 * Checks how a token turns its text into numbers. Most tests build a number token by hand, with no
 * parser, so the text and the subtype flags are the sole inputs of the conversion. The first
 * getter call computes the integer and the double together and adds NumberFlag_ValuesValid to the
 * subtype; later calls answer the stored pair. Integer notations wrap modulo 2^32, whereas float
 * notations are rounded to single precision and truncated, with one fixed result for whatever does
 * not fit. The last tests call the two static conversion steps directly at their limits.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "baselib/parse/Token.h"

namespace {

// The integer a float notation gives when its value is NaN, infinite or outside the signed 32-bit
// range. The same bits are also the legitimate result for -2147483648, so a caller cannot tell the
// two apart by the integer alone.
constexpr uint32_t INVALID = 0x80000000u;

// Leaves NumberFlag_ValuesValid out unless the caller passes it, so the first getter call has to
// compute the values from the text.
zkToken NumberToken(const char* text, int subtype) {
    zkToken token;
    token.text = text;
    token.type = TokenType_Number;
    token.subtype = subtype;
    return token;
}

// NaN compares unequal even to itself, so tests that expect a particular NaN, sign included, have
// to compare the bits.
uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The value the IP address rule gives: the parts padded to three digits and
// joined, modulo 2^32.
uint32_t JoinedDigitGroups(uint64_t joined) {
    return static_cast<uint32_t>(joined % 4294967296ull);
}

constexpr int DECIMAL_INT = NumberFlag_Decimal | NumberFlag_Integer;
// The flags choose the float reading, not the look of the text: "25e+2" has no decimal point and
// is still read as a float under this subtype.
constexpr int DOUBLE_FLOAT = NumberFlag_Float | NumberFlag_Decimal | NumberFlag_DoublePrecision;

TEST(TokenConstruction, NewTokenIsEmptyWithZeroFloat) {
    const zkToken token;
    EXPECT_STREQ(token.text.c_str(), "");
    EXPECT_EQ(token.floatValue, 0.0);
    EXPECT_EQ(token.next, nullptr);
}

TEST(TokenConstruction, ClearWhiteSpace) {
    zkToken token;
    const char source[] = "  x";
    token.whiteSpaceStart = source;
    // The token merely points into the source here, so clearing resets the two pointers and the
    // line count and has no characters to release.
    token.whiteSpaceEnd = source + 2;
    token.linesCrossed = 3;
    token.ClearWhiteSpace();
    EXPECT_EQ(token.whiteSpaceStart, nullptr);
    EXPECT_EQ(token.whiteSpaceEnd, nullptr);
    EXPECT_EQ(token.linesCrossed, 0);
}

struct IntegerCase {
    const char* text;
    int subtype;
    uint32_t intValue;
};

TEST(TokenValues, IntegerNotations) {
    // The subtype has to match the prefix, as the getters go by the flags. "017" is 1 * 8 + 7 =
    // 15. In "0xFFFFFFFF1" nine hex digits make 36 bits, and the top four are lost. The Unsigned
    // and Long flags of the last row do not alter the value.
    const IntegerCase cases[] = {
        {"0", NumberFlag_Octal | NumberFlag_Integer, 0},
        {"017", NumberFlag_Octal | NumberFlag_Integer, 15},
        {"0x1F", NumberFlag_Hex | NumberFlag_Integer, 31},
        {"0xff", NumberFlag_Hex | NumberFlag_Integer, 255},
        {"0xaA9", NumberFlag_Hex | NumberFlag_Integer, 0xAA9},
        {"0xFFFFFFFF1", NumberFlag_Hex | NumberFlag_Integer, 0xFFFFFFF1u},  // shifted out of 32 bits
        {"0b101", NumberFlag_Binary | NumberFlag_Integer, 5},
        {"0B11", NumberFlag_Binary | NumberFlag_Integer, 3},
        {"123", DECIMAL_INT, 123},
        {"4294967295", DECIMAL_INT, 4294967295u},
        {"4294967296", DECIMAL_INT, 0},  // wraps modulo 2^32
        {"4294967306", DECIMAL_INT, 10},
        {"10", DECIMAL_INT | NumberFlag_Unsigned | NumberFlag_Long, 10},
    };
    for (const IntegerCase& c : cases) {
        zkToken token = NumberToken(c.text, c.subtype);
        EXPECT_EQ(token.GetUnsignedIntValue(), c.intValue) << c.text;
        // The double comes from the unsigned value: "4294967295" gives 4294967295.0, not -1.0.
        // This call already answers from the values the line before computed.
        EXPECT_EQ(token.GetFloatValue(), static_cast<double>(c.intValue)) << c.text;
        EXPECT_EQ(token.subtype, c.subtype | NumberFlag_ValuesValid) << c.text;
    }
}

TEST(TokenValues, IPAddressJoinsPaddedParts) {
    zkToken address = NumberToken("192.168.1.10", NumberFlag_IPAddress);
    EXPECT_EQ(address.GetUnsignedIntValue(), JoinedDigitGroups(192168100100ull));
    EXPECT_EQ(address.GetFloatValue(), static_cast<double>(JoinedDigitGroups(192168100100ull)));

    // The digits after the colon do not enter the value, so the address gives the same number with
    // and without its port.
    zkToken withPort = NumberToken("10.0.0.1:27666", NumberFlag_IPAddress | NumberFlag_IPPort);
    zkToken withoutPort = NumberToken("10.0.0.1", NumberFlag_IPAddress);
    EXPECT_EQ(withPort.GetUnsignedIntValue(), JoinedDigitGroups(100000000100ull));
    EXPECT_EQ(withPort.GetUnsignedIntValue(), withoutPort.GetUnsignedIntValue());

    // A part of three or more digits adds no padding.
    zkToken longPart = NumberToken("1234.5.6.7", NumberFlag_IPAddress);
    EXPECT_EQ(longPart.GetUnsignedIntValue(), JoinedDigitGroups(1234500600700ull));
}

TEST(TokenValues, FloatsReadByDigitAccumulation) {
    zkToken nearFour = NumberToken("3.99999999", DOUBLE_FLOAT);
    // The tolerance leaves room for the rounding of the separate digit steps. Values such as 2.5
    // and 0.5, which binary holds exactly, are compared for equality instead.
    EXPECT_NEAR(nearFour.GetFloatValue(), 3.99999999, 1e-12);
    // Rounded to single precision (4.0f) before truncation.
    EXPECT_EQ(nearFour.GetIntValue(), 4);

    zkToken twoAndHalf = NumberToken("2.5", DOUBLE_FLOAT);
    EXPECT_EQ(twoAndHalf.GetFloatValue(), 2.5);
    EXPECT_EQ(twoAndHalf.GetIntValue(), 2);

    // A negative exponent divides by the power of ten. The result 0.0015 truncates to integer 0,
    // which is an ordinary in-range result and not INVALID.
    zkToken small = NumberToken("1.5e-3", DOUBLE_FLOAT);
    EXPECT_NEAR(small.GetFloatValue(), 0.0015, 1e-18);
    EXPECT_EQ(small.GetIntValue(), 0);

    zkToken exponent = NumberToken("25e+2", DOUBLE_FLOAT);
    EXPECT_EQ(exponent.GetFloatValue(), 2500.0);
    EXPECT_EQ(exponent.GetIntValue(), 2500);

    zkToken fraction = NumberToken(".5", DOUBLE_FLOAT);
    EXPECT_EQ(fraction.GetFloatValue(), 0.5);

    zkToken single = NumberToken("1.5", NumberFlag_Float | NumberFlag_Decimal | NumberFlag_SinglePrecision);
    EXPECT_EQ(single.GetFloatValue(), 1.5);
    EXPECT_EQ(single.GetIntValue(), 1);

    // Past 2^53 every digit rounds on its own: reading the whole integer part
    // at once would give 1174115433906158592.
    zkToken longWhole = NumberToken("1174115433906158532.0", DOUBLE_FLOAT);
    EXPECT_EQ(longWhole.GetFloatValue(), 1174115433906158336.0);
    zkToken fifteenDigits = NumberToken("999999999999999.5", DOUBLE_FLOAT);
    EXPECT_EQ(fifteenDigits.GetFloatValue(), 999999999999999.5);
}

TEST(TokenValues, FloatToIntOutOfRangeIsInvalid) {
    zkToken huge = NumberToken("1e400", DOUBLE_FLOAT);
    // The power of ten overflows to infinity, and that carries through to the value without an
    // error; only the integer reports it, as INVALID.
    EXPECT_TRUE(std::isinf(huge.GetFloatValue()));
    EXPECT_GT(huge.GetFloatValue(), 0.0);
    EXPECT_EQ(huge.GetUnsignedIntValue(), INVALID);

    // Three billion would fit an unsigned 32-bit integer, but the float path uses the signed range
    // even for GetUnsignedIntValue. The integer notation "4294967295" has no such limit.
    zkToken threeBillion = NumberToken("3e9", DOUBLE_FLOAT);
    EXPECT_EQ(threeBillion.GetFloatValue(), 3e9);
    EXPECT_EQ(threeBillion.GetUnsignedIntValue(), INVALID);

    // 2147483647 rounds to 2^31 in single precision, which is out of range.
    zkToken maxInt = NumberToken("2147483647.0", DOUBLE_FLOAT);
    EXPECT_EQ(maxInt.GetFloatValue(), 2147483647.0);
    EXPECT_EQ(maxInt.GetUnsignedIntValue(), INVALID);

    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. The tie rounds to the even
    // neighbour 16777216, so the integer differs from the stored double.
    zkToken rounded = NumberToken("16777217.0", DOUBLE_FLOAT);
    EXPECT_EQ(rounded.GetIntValue(), 16777216);

    // Finite as a double, infinite in single precision.
    zkToken beyondSingle = NumberToken("1e39", DOUBLE_FLOAT);
    EXPECT_NEAR(beyondSingle.GetFloatValue(), 1e39, 1e25);
    EXPECT_EQ(beyondSingle.GetUnsignedIntValue(), INVALID);
}

// The power of ten is built one factor at a time and stops once it is
// infinite, so even an exponent of two billion ends after a few hundred
// factors; the test program's time limit catches a loop that runs on. Each
// value below is the one the factor-by-factor rule gives.
TEST(TokenValues, HugeExponentsSaturateTheirPowerOfTen) {
    struct Case {
        const char* text;
        double expected;
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Repeated multiplication rounds at many steps, so the result need not equal the literal
    // 1e308. Using the literal as the expected value could fail in the last bits.
    double largestPower = 1.0;  // ten to the 308th, built as the loop builds it
    for (int i = 0; i < 308; i++) {
        largestPower *= 10.0;
    }
    const Case cases[] = {
        {"1e308", largestPower},
        {"1e309", infinity},
        {"1e2000000000", infinity},
        {"1e2147483647", infinity},
        {"1e-308", 1.0 / largestPower},
        {"1e-309", 0.0},
        {"1e-2000000000", 0.0},
        {"0e-2000000000", 0.0},
        // An exponent beyond 32 bits wraps; a negative result multiplies by 1.
        {"2e4294967295", 2.0},
        {"2e2147483648", 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToken(c.text, DOUBLE_FLOAT).GetFloatValue(), c.expected) << c.text;
    }
    // 0 times an infinite power is NaN, as the power rule gives.
    zkToken zeroUp = NumberToken("0e400", DOUBLE_FLOAT);
    EXPECT_TRUE(std::isnan(zeroUp.GetFloatValue()));
    EXPECT_EQ(zeroUp.GetUnsignedIntValue(), INVALID);
}

TEST(TokenValues, SpecialFloatForms) {
    constexpr int base = NumberFlag_Float | NumberFlag_Decimal | NumberFlag_DoublePrecision;
    zkToken infinite = NumberToken("1.#INF00", base | NumberFlag_Infinite);
    EXPECT_EQ(infinite.GetFloatValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(infinite.GetUnsignedIntValue(), INVALID);

    zkToken indefinite = NumberToken("1.#IND", base | NumberFlag_Indefinite);
    // The indefinite form has the sign bit set and the QNAN form below does not; EXPECT_EQ on the
    // doubles themselves would fail for both.
    EXPECT_EQ(BitsOf(indefinite.GetFloatValue()), 0xFFF8000000000000ull);
    EXPECT_EQ(indefinite.GetUnsignedIntValue(), INVALID);

    zkToken nan = NumberToken("1.#QNAN", base | NumberFlag_NaN);
    EXPECT_EQ(BitsOf(nan.GetFloatValue()), 0x7FF8000000000000ull);
    EXPECT_EQ(nan.GetUnsignedIntValue(), INVALID);
}

TEST(TokenValues, OtherTypesAnswerZeroAndKeepSubtype) {
    // The getters leave these types unconverted although the text reads as a number. The subtype
    // must stay 2 exactly: it holds no number flags here, so setting the valid flag would corrupt
    // it.
    for (int type : {TokenType_String, TokenType_Literal, TokenType_Name, TokenType_Punctuation}) {
        zkToken token;
        token.text = "12";
        token.type = type;
        token.subtype = 2;
        EXPECT_EQ(token.GetIntValue(), 0);
        EXPECT_EQ(token.GetFloatValue(), 0.0);
        EXPECT_EQ(token.subtype, 2);
    }
}

TEST(TokenValues, NumberWithoutNotationKeepsZero) {
    zkToken token = NumberToken("77", 0);
    // The stale fives show that the first getter call resets both values even when no notation
    // flag selects a conversion. The token is then marked valid like any other number.
    token.intValue = 5;
    token.floatValue = 5.0;
    EXPECT_EQ(token.GetIntValue(), 0);
    EXPECT_EQ(token.GetFloatValue(), 0.0);
    EXPECT_EQ(token.subtype, NumberFlag_ValuesValid);
}

TEST(TokenValues, ComputedOnceAndCopiedWithTheToken) {
    zkToken original = NumberToken("42", DECIMAL_INT);
    // This call has to come before the copies: it fills the values and sets the flag they inherit.
    // A token copied earlier would compute 99 from its own new text.
    EXPECT_EQ(original.GetIntValue(), 42);
    zkToken copy = original;
    copy.text = "99";
    // The copy keeps the valid flag, so it answers the stored values.
    EXPECT_EQ(copy.GetIntValue(), 42);
    EXPECT_EQ(copy.GetFloatValue(), 42.0);
    zkToken assigned;
    assigned = original;
    assigned.text = "7";
    EXPECT_EQ(assigned.GetIntValue(), 42);
}

TEST(TokenValues, ComparesTextCaseSensitively) {
    zkToken token;
    token.text = "Brush";
    EXPECT_TRUE(token == "Brush");
    EXPECT_TRUE(token != "brush");
    // A prefix is not enough; the whole text has to match.
    EXPECT_FALSE(token == "Brus");
}

TEST(TokenConversions, SinglePrecisionSaturatesToInfinity) {
    // The largest float is 2^128 - 2^104, so the half-way point lies 2^103 above it. Ties round to
    // even, which here means up to 2^128, beyond the float range. The next double toward zero
    // still rounds down to the largest float.
    const float max = std::numeric_limits<float>::max();
    // Half-way between the largest float and 2^128 rounds to infinity.
    const double midpoint = static_cast<double>(max) + std::ldexp(1.0, 103);
    EXPECT_EQ(zkToken::ToSinglePrecision(midpoint), std::numeric_limits<float>::infinity());
    EXPECT_EQ(zkToken::ToSinglePrecision(-midpoint), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(zkToken::ToSinglePrecision(std::nextafter(midpoint, 0.0)), max);
    EXPECT_EQ(zkToken::ToSinglePrecision(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(zkToken::ToSinglePrecision(0.5), 0.5f);
    EXPECT_TRUE(std::isnan(zkToken::ToSinglePrecision(std::numeric_limits<double>::quiet_NaN())));
    // The sign of a NaN has to survive the narrowing, and signbit reads it where a comparison
    // could not.
    EXPECT_TRUE(std::signbit(zkToken::ToSinglePrecision(-std::numeric_limits<double>::quiet_NaN())));
}

TEST(TokenConversions, TruncationTowardZero) {
    // The result is the two's complement pattern, so -1.9 truncates to -1 and reads as 0xFFFFFFFF.
    EXPECT_EQ(zkToken::TruncateToInt32(-1.9), 0xFFFFFFFFu);
    EXPECT_EQ(zkToken::TruncateToInt32(2147483647.9), 2147483647u);
    // The range applies to the truncated value: -2147483648.9 becomes -2147483648, which fits,
    // while -2147483649.0 further down does not.
    EXPECT_EQ(zkToken::TruncateToInt32(-2147483648.9), 0x80000000u);
    EXPECT_EQ(zkToken::TruncateToInt32(2147483648.0), INVALID);
    EXPECT_EQ(zkToken::TruncateToInt32(-2147483649.0), INVALID);
    EXPECT_EQ(zkToken::TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), INVALID);
    EXPECT_EQ(zkToken::TruncateToInt32(-std::numeric_limits<double>::infinity()), INVALID);
}

}  // namespace
