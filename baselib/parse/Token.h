#ifndef BASELIB_PARSE_TOKEN_H
#define BASELIB_PARSE_TOKEN_H

// The unit in which every text format is read. A number token carries its
// text only; the integer and floating-point values are computed from the text
// the first time someone asks, because most number tokens are only compared
// as text and never evaluated.

#include <cstdint>

#include "baselib/text/Str.h"

// Kinds of token; the comment is the word that messages print for the kind.
enum zkTokenType : int {
    TokenType_String = 1,       // "string": double-quoted text
    TokenType_Literal = 2,      // "literal": single-quoted text
    TokenType_Number = 3,       // "number"
    TokenType_Name = 4,         // "name"
    TokenType_Punctuation = 5,  // "punctuation"
};

// Bits of a number token's subtype. The lexer sets the notation and precision
// bits; NumberFlag_ValuesValid is set once the values have been computed.
enum zkNumberFlag : int {
    NumberFlag_Integer = 0x1,               // integer number
    NumberFlag_Decimal = 0x2,               // written in decimal (every float carries it too)
    NumberFlag_Hex = 0x4,                   // written as 0x...
    NumberFlag_Octal = 0x8,                 // written with a leading 0
    NumberFlag_Binary = 0x10,               // written as 0b...
    NumberFlag_Long = 0x20,                 // integer with an l or L suffix
    NumberFlag_Unsigned = 0x40,             // integer with a u or U suffix
    NumberFlag_Float = 0x80,                // floating-point number
    NumberFlag_SinglePrecision = 0x100,     // float with an f or F suffix
    NumberFlag_DoublePrecision = 0x200,     // float without suffix
    NumberFlag_ExtendedPrecision = 0x400,   // float with an l or L suffix
    NumberFlag_Infinite = 0x800,            // special form '#' "INF"
    NumberFlag_Indefinite = 0x1000,         // special form '#' "IND"
    NumberFlag_NaN = 0x2000,                // special forms '#' "NAN", "QNAN", "SNAN"
    NumberFlag_IPAddress = 0x4000,          // four dot-separated decimal parts
    NumberFlag_IPPort = 0x8000,             // IP address followed by ':' and a port
    NumberFlag_ValuesValid = 0x10000,       // intValue and floatValue are computed
};

class zkToken {
public:
    zkStr text;              // for strings and literals: without quotes, escapes resolved
    int type;                // zkTokenType
    int subtype;             // numbers: zkNumberFlag bits; strings, names: text length;
                             // literals: first character; punctuation: its identifier
    int line;                // line on which the token starts
    int linesCrossed;        // line breaks between the previous token and this one
    int flags;               // 0 after every read; bit 0x1 belongs to the preprocessing parser
    uint32_t intValue;       // integer value of a number, valid with NumberFlag_ValuesValid
    double floatValue;       // floating-point value of a number, likewise
    const char* whiteSpaceStart;  // white space before the token, in the reading lexer's buffer
    const char* whiteSpaceEnd;    // end of that white space: the token's first character
    zkToken* next;           // link for the parser's token lists; not owned

    // The value a conversion gives when the source value has no 32-bit integer
    // form (out of range, infinite or NaN).
    static constexpr uint32_t INVALID_INT_VALUE = 0x80000000u;

    zkToken();

    // The parser uses it on tokens it makes up or moves.
    void ClearWhiteSpace();

    // Computes both values from the text and subtype and marks them valid.
    void ComputeNumberValue();
    // Both answer 0 for a token that is not a number.
    int GetIntValue();
    uint32_t GetUnsignedIntValue();
    double GetFloatValue();

    // The two values that ComputeNumberValue stores, without changing the token.
    void EvaluateNumber(uint32_t& intOut, double& floatOut) const;

    // Token texts compare case-sensitively.
    bool operator==(const char* other) const;
    bool operator!=(const char* other) const { return !(*this == other); }

    // Conversions with defined results where C++ leaves the out-of-range cases
    // undefined: values beyond the single-precision range become infinities,
    // values without a 32-bit integer form become INVALID_INT_VALUE.
    static float ToSinglePrecision(double value);
    static uint32_t TruncateToInt32(double value);
};

#endif
