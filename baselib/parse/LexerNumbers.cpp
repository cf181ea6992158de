// The number grammar of zkLexer: octal, hexadecimal and binary integers,
// decimal integers and floats with their suffixes, the special float forms
// and IP addresses with ports. Values are not computed here: a token computes
// them from its text when first asked.

#include <cstring>

#include "baselib/parse/Lexer.h"

namespace {

inline unsigned char Byte(const char* p) {
    return static_cast<unsigned char>(*p);
}

inline bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

inline bool IsHexDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool IsOctalDigit(unsigned char c) {
    return c >= '0' && c <= '7';
}

inline bool IsBinaryDigit(unsigned char c) {
    return c == '0' || c == '1';
}

// '#' followed by one of these words: 1.#INF, 1.#IND, 1.#QNAN ... A '#'
// followed by anything else still takes this many bytes, without a flag.
constexpr int SPECIAL_FORM_DEFAULT_BYTES = 4;

struct SpecialFloatForm {
    const char* word;
    int flag;
};

constexpr SpecialFloatForm SPECIAL_FLOAT_FORMS[] = {
    {"INF", NumberFlag_Infinite},
    {"IND", NumberFlag_Indefinite},
    {"NAN", NumberFlag_NaN},
    {"QNAN", NumberFlag_NaN},
    {"SNAN", NumberFlag_NaN},
};

// The end of the run of bytes from p that accept takes. The scan runs on a
// local pointer: a char pointer may alias the cursor, so scanning through the
// member would reload and store it at every byte.
template <typename Accept>
const char* RunEnd(const char* p, Accept accept) {
    while (accept(Byte(p))) {
        p++;
    }
    return p;
}

// IP addresses have this many dots.
constexpr int IP_ADDRESS_DOTS = 3;

// Integers take at most this many l/u suffix letters.
constexpr int MAX_INTEGER_SUFFIXES = 2;

}  // namespace

bool zkLexer::ReadNumber(zkToken* token) {
    token->type = TokenType_Number;
    token->subtype = 0;
    token->intValue = 0;
    token->floatValue = 0.0;
    const char* start = cursor;

    if (cursor[0] == '0' && cursor[1] != '.') {
        const char notation = cursor[1];
        if (notation == 'x' || notation == 'X') {
            cursor = RunEnd(cursor + 2, IsHexDigit);
            token->subtype = NumberFlag_Hex | NumberFlag_Integer;
        } else if (notation == 'b' || notation == 'B') {
            cursor = RunEnd(cursor + 2, IsBinaryDigit);
            token->subtype = NumberFlag_Binary | NumberFlag_Integer;
        } else {
            // A lone "0" is an octal zero; in "09" the 9 starts the next token.
            cursor = RunEnd(cursor + 1, IsOctalDigit);
            token->subtype = NumberFlag_Octal | NumberFlag_Integer;
        }
        SetSource(token, start, cursor);
        ReadNumberSuffixes(token);
        return true;
    }

    int dots = 0;
    const char* p = cursor;
    while (IsDigit(Byte(p)) || *p == '.') {
        dots += *p == '.' ? 1 : 0;
        p++;
    }
    cursor = p;
    const char after = *cursor;
    if (dots == 1 || (dots == 0 && after == 'e')) {
        token->subtype = NumberFlag_Float | NumberFlag_Decimal;
        if (after == 'e') {
            cursor++;
            if (*cursor == '-' || *cursor == '+') {
                cursor++;
            }
            cursor = RunEnd(cursor, IsDigit);
            SetSource(token, start, cursor);
        } else if (after == '#') {
            int take = SPECIAL_FORM_DEFAULT_BYTES;
            for (const SpecialFloatForm& form : SPECIAL_FLOAT_FORMS) {
                const size_t wordLength = std::strlen(form.word);
                if (std::strncmp(cursor + 1, form.word, wordLength) == 0) {
                    token->subtype |= form.flag;
                    take = 1 + static_cast<int>(wordLength);
                    break;
                }
            }
            // The source's terminating NUL is never taken into the number.
            for (int i = 0; i < take && *cursor != '\0'; i++) {
                cursor++;
            }
            cursor = RunEnd(cursor, IsDigit);
            SetSource(token, start, cursor);
            if (!HasFlag(LexFlag_AllowFloatExceptions)) {
                Error("parsed %s", token->text.c_str());
            }
        } else {
            SetSource(token, start, cursor);
        }
    } else if (dots == 0) {
        token->subtype = NumberFlag_Decimal | NumberFlag_Integer;
        SetSource(token, start, cursor);
    } else if (HasFlag(LexFlag_AllowIPAddresses)) {
        if (dots != IP_ADDRESS_DOTS) {
            token->text = "";
            Error("ip address should have three dots");
            return false;
        }
        token->subtype = NumberFlag_IPAddress;
        SetSource(token, start, cursor);
    } else {
        token->text = "";
        Error("more than one dot in number");
        return false;
    }
    ReadNumberSuffixes(token);
    return true;
}

// Suffix letters are consumed but not added to the text; an IP address port
// is added.
inline void zkLexer::ReadNumberSuffixes(zkToken* token) {
    if (token->subtype & NumberFlag_Float) {
        const char c = *cursor;
        if (c == 'f' || c == 'F') {
            token->subtype |= NumberFlag_SinglePrecision;
            cursor++;
        } else if (c == 'l' || c == 'L') {
            token->subtype |= NumberFlag_ExtendedPrecision;
            cursor++;
        } else {
            token->subtype |= NumberFlag_DoublePrecision;
        }
    } else if (token->subtype & NumberFlag_Integer) {
        for (int i = 0; i < MAX_INTEGER_SUFFIXES; i++) {
            const char c = *cursor;
            if (c == 'l' || c == 'L') {
                token->subtype |= NumberFlag_Long;
            } else if (c == 'u' || c == 'U') {
                token->subtype |= NumberFlag_Unsigned;
            } else {
                break;
            }
            cursor++;
        }
    } else if ((token->subtype & NumberFlag_IPAddress) && *cursor == ':') {
        const char* port = cursor;
        cursor = RunEnd(cursor + 1, IsDigit);
        AppendSource(token, port, cursor);
        token->subtype |= NumberFlag_IPPort;
    }
}
