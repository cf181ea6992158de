#ifndef TESTS_BASELIB_PARSE_LEXERTESTSUPPORT_H
#define TESTS_BASELIB_PARSE_LEXERTESTSUPPORT_H

// Shared helpers of the lexer tests: run a source through a lexer and
// collect what came out (tokens, host warnings, the error that unwound).

#include <ostream>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "tests/support/TestHost.h"

namespace lexertest {

// The name memory sources are loaded under; it appears in every message.
constexpr const char* SOURCE_NAME = "test";

struct Tok {
    std::string text;
    int type;
    int subtype;

    bool operator==(const Tok& other) const {
        return text == other.text && type == other.type && subtype == other.subtype;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Tok& tok) {
    out << "{\"";
    for (unsigned char c : tok.text) {
        if (c < 0x20 || c >= 0x7F) {
            static const char* digits = "0123456789ABCDEF";
            out << "\\x" << digits[c >> 4] << digits[c & 15];
        } else {
            out << c;
        }
    }
    return out << "\", " << tok.type << ", 0x" << std::hex << tok.subtype << std::dec << "}";
}

// The whole text of a token, NUL bytes included.
inline std::string TextOf(const zkToken& token) {
    return std::string(token.text.c_str(), static_cast<size_t>(token.text.Length()));
}

inline Tok ToTok(const zkToken& token) {
    return Tok{TextOf(token), token.type, token.subtype};
}

struct LexResult {
    std::vector<Tok> tokens;
    std::vector<std::string> warnings;
    std::string error;   // the host error that unwound, if any
    bool failed = false; // a read returned false before the end of the source
};

// Reads tokens until the first false result or host error.
inline LexResult LexAll(const std::string& source, int flags) {
    TestHost().common.Clear();
    LexResult result;
    zkLexer lexer(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, flags);
    zkToken token;
    try {
        while (lexer.ReadToken(&token)) {
            result.tokens.push_back(ToTok(token));
        }
        result.failed = lexer.HadError();
    } catch (const zkException& e) {
        result.error = e.error;
    }
    result.warnings = TestHost().common.warnings;
    return result;
}

// "file test, line N: message", the frame of every lexer message.
inline std::string Framed(int line, const std::string& message) {
    return "file " + std::string(SOURCE_NAME) + ", line " + std::to_string(line) + ": " + message;
}

}  // namespace lexertest

#endif
