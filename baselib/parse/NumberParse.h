#ifndef BASELIB_PARSE_NUMBERPARSE_H
#define BASELIB_PARSE_NUMBERPARSE_H

// Integers and booleans read the same way by the text lexer and by the
// parser above it: an optional leading "-" punctuation, then a number.

#include <cstdint>

#include "baselib/parse/Token.h"

// Minus the value in wrapping 32-bit arithmetic: the most negative value
// stays as it is instead of overflowing.
inline int Negated(int value) {
    return static_cast<int>(0u - static_cast<uint32_t>(value));
}

// The next integer; 0 when nothing more can be read. A float or another kind
// of token is reported and read as an integer.
template <class Reader>
int ParseSignedInt(Reader& reader) {
    zkToken token;
    if (!reader.ReadToken(&token)) {
        reader.Error("couldn't read expected integer");
        return 0;
    }
    // The first character first: other punctuation fails without a string compare.
    if (token.type == TokenType_Punctuation && token.text.c_str()[0] == '-' && token == "-") {
        reader.ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token);
        return Negated(token.GetIntValue());
    }
    if (token.type != TokenType_Number || token.subtype == NumberFlag_Float) {
        reader.Error("expected integer value, found '%s'", token.text.c_str());
    }
    return token.GetIntValue();
}

// A number, true when it is not 0.
template <class Reader>
bool ParseNumberBool(Reader& reader) {
    zkToken token;
    if (!reader.ExpectTokenType(TokenType_Number, 0, &token)) {
        reader.Error("couldn't read expected boolean");
        return false;
    }
    return token.GetIntValue() != 0;
}

#endif
