#include "baselib/parse/Token.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bit patterns of the special float forms: the indefinite value is the quiet
// NaN with the sign bit set, the plain NaN form is the positive quiet NaN.
constexpr uint64_t INDEFINITE_BITS = 0xFFF8000000000000ull;
constexpr uint64_t QUIET_NAN_BITS = 0x7FF8000000000000ull;

// Half-way between the largest single-precision value and 2^128: from here on
// rounding to nearest (ties to even) gives infinity.
constexpr double SINGLE_OVERFLOW_THRESHOLD = 0x1.ffffffp+127;

constexpr double INT32_RANGE_END = 2147483648.0;  // 2^31

// Decimal digits whose value is always below 2^53.
constexpr int EXACT_INTEGER_DIGITS = 15;

// IP address parts are padded on the right with zeros to this many digits.
constexpr int IP_PART_DIGITS = 3;

double DoubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t DigitValue(unsigned char c) {
    return static_cast<uint32_t>(c) - static_cast<uint32_t>('0');
}

uint32_t HexDigitValue(unsigned char c) {
    if (c >= 'a') {
        return static_cast<uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A') {
        return static_cast<uint32_t>(c - 'A' + 10);
    }
    return DigitValue(c);
}

// Reads the text with the library's own digit accumulation: the integer part
// as value * 10 + digit, the fraction with a multiplier that shrinks by 0.1
// per digit, and a lower-case 'e' exponent applied as a power of ten.
double ParseFloatText(const unsigned char* p) {
    // While the value stays below 2^53 every step of the accumulation is
    // exact, so the leading run of up to this many digits is summed as an
    // integer and converted once, with the same result and a shorter chain
    // of dependent floating-point operations.
    uint64_t leading = 0;
    for (int digits = 0; digits < EXACT_INTEGER_DIGITS && *p >= '0' && *p <= '9'; digits++) {
        leading = leading * 10u + DigitValue(*p);
        p++;
    }
    double value = static_cast<double>(leading);
    while (*p != '\0' && *p != '.' && *p != 'e') {
        value = value * 10.0 + static_cast<double>(static_cast<int>(*p) - '0');
        p++;
    }
    if (*p == '.') {
        p++;
        double multiplier = 0.1;
        while (*p != '\0' && *p != 'e') {
            value += static_cast<double>(static_cast<int>(*p) - '0') * multiplier;
            multiplier *= 0.1;
            p++;
        }
    }
    if (*p == 'e') {
        p++;
        bool divide = false;
        if (*p == '-') {
            divide = true;
            p++;
        } else if (*p == '+') {
            p++;
        }
        uint32_t exponentBits = 0;
        for (; *p != '\0'; p++) {
            exponentBits = exponentBits * 10u + DigitValue(*p);
        }
        const int32_t exponent = static_cast<int32_t>(exponentBits);
        // Once the power is infinite further factors change nothing, so the
        // loop stops there instead of running up to two billion times.
        double power = 1.0;
        for (int32_t i = 0; i < exponent && !std::isinf(power); i++) {
            power *= 10.0;
        }
        value = divide ? value / power : value * power;
    }
    return value;
}

uint32_t ParseDecimalText(const unsigned char* p) {
    uint32_t value = 0;
    for (; *p != '\0'; p++) {
        value = value * 10u + DigitValue(*p);
    }
    return value;
}

uint32_t PadIPPart(uint32_t value, int digits) {
    for (; digits < IP_PART_DIGITS; digits++) {
        value *= 10u;
    }
    return value;
}

uint32_t ParseIPAddressText(const unsigned char* p) {
    uint32_t value = 0;
    int digits = 0;
    for (; *p != '\0' && *p != ':'; p++) {
        if (*p == '.') {
            value = PadIPPart(value, digits);
            digits = 0;
        } else {
            value = value * 10u + DigitValue(*p);
            digits++;
        }
    }
    return PadIPPart(value, digits);
}

// Skips a notation prefix ("0", "0x", "0b") without passing the terminator.
const unsigned char* SkipPrefix(const unsigned char* p, int count) {
    for (int i = 0; i < count && *p != '\0'; i++) {
        p++;
    }
    return p;
}

uint32_t ParseRadixText(const unsigned char* p, uint32_t radix) {
    uint32_t value = 0;
    for (; *p != '\0'; p++) {
        value = value * radix + DigitValue(*p);
    }
    return value;
}

uint32_t ParseHexText(const unsigned char* p) {
    uint32_t value = 0;
    for (; *p != '\0'; p++) {
        value = (value << 4) + HexDigitValue(*p);
    }
    return value;
}

// The conversions behind ToSinglePrecision and TruncateToInt32, inline here
// so that computing a float value calls neither.
inline float SinglePrecisionOf(double value) {
    if (std::isnan(value)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return std::signbit(value) ? -nan : nan;
    }
    if (std::fabs(value) >= SINGLE_OVERFLOW_THRESHOLD) {
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

inline uint32_t Int32Of(double value) {
    if (!(value > -INT32_RANGE_END - 1.0 && value < INT32_RANGE_END)) {
        return zkToken::INVALID_INT_VALUE;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// The two values of a number with this text and subtype; ComputeNumberValue
// and EvaluateNumber share it inline, so reading a value is one call.
inline void Evaluate(const char* text, int subtype, uint32_t& intOut, double& floatOut) {
    intOut = 0;
    floatOut = 0.0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (subtype & NumberFlag_Float) {
        if (subtype & (NumberFlag_Infinite | NumberFlag_Indefinite | NumberFlag_NaN)) {
            if (subtype & NumberFlag_Infinite) {
                floatOut = std::numeric_limits<double>::infinity();
            } else if (subtype & NumberFlag_Indefinite) {
                floatOut = DoubleFromBits(INDEFINITE_BITS);
            } else {
                floatOut = DoubleFromBits(QUIET_NAN_BITS);
            }
            intOut = zkToken::INVALID_INT_VALUE;
            return;
        }
        floatOut = ParseFloatText(p);
        intOut = Int32Of(static_cast<double>(SinglePrecisionOf(floatOut)));
        return;
    }
    if (subtype & NumberFlag_Decimal) {
        intOut = ParseDecimalText(p);
    } else if (subtype & NumberFlag_IPAddress) {
        intOut = ParseIPAddressText(p);
    } else if (subtype & NumberFlag_Octal) {
        intOut = ParseRadixText(SkipPrefix(p, 1), 8u);
    } else if (subtype & NumberFlag_Hex) {
        intOut = ParseHexText(SkipPrefix(p, 2));
    } else if (subtype & NumberFlag_Binary) {
        intOut = ParseRadixText(SkipPrefix(p, 2), 2u);
    } else {
        return;
    }
    floatOut = static_cast<double>(intOut);
}

}  // namespace

zkToken::zkToken()
    : type(0),
      subtype(0),
      line(0),
      linesCrossed(0),
      flags(0),
      intValue(0),
      floatValue(0.0),
      whiteSpaceStart(nullptr),
      whiteSpaceEnd(nullptr),
      next(nullptr) {}

void zkToken::ClearWhiteSpace() {
    whiteSpaceStart = nullptr;
    whiteSpaceEnd = nullptr;
    linesCrossed = 0;
}

float zkToken::ToSinglePrecision(double value) {
    return SinglePrecisionOf(value);
}

uint32_t zkToken::TruncateToInt32(double value) {
    return Int32Of(value);
}

void zkToken::EvaluateNumber(uint32_t& intOut, double& floatOut) const {
    Evaluate(text.c_str(), subtype, intOut, floatOut);
}

void zkToken::ComputeNumberValue() {
    Evaluate(text.c_str(), subtype, intValue, floatValue);
    subtype |= NumberFlag_ValuesValid;
}

uint32_t zkToken::GetUnsignedIntValue() {
    if (type != TokenType_Number) {
        return 0;
    }
    if (!(subtype & NumberFlag_ValuesValid)) {
        ComputeNumberValue();
    }
    return intValue;
}

int zkToken::GetIntValue() {
    return static_cast<int>(GetUnsignedIntValue());
}

double zkToken::GetFloatValue() {
    if (type != TokenType_Number) {
        return 0.0;
    }
    if (!(subtype & NumberFlag_ValuesValid)) {
        ComputeNumberValue();
    }
    return floatValue;
}

bool zkToken::operator==(const char* other) const {
    return zkStr::Compare(text.c_str(), other) == 0;
}
