#ifndef TESTS_BASELIB_PARSE_PARSERTESTSUPPORT_H
#define TESTS_BASELIB_PARSE_PARSERTESTSUPPORT_H

// Shared helpers of the parser tests: run a source through a zkParser and
// collect what came out (token texts, warnings, the error that unwound).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/parse/Parser.h"
#include "tests/support/TestHost.h"

namespace parsertest {

// The name memory sources are loaded under; it appears in every message.
constexpr const char* SOURCE_NAME = "test";

// A message without its "file %s, line %d: " frame.
inline std::string Body(const std::string& framed) {
    const size_t line = framed.find(", line ");
    if (framed.compare(0, 5, "file ") != 0 || line == std::string::npos) {
        return framed;
    }
    const size_t colon = framed.find(": ", line);
    return colon == std::string::npos ? framed : framed.substr(colon + 2);
}

inline std::vector<std::string> Bodies(const std::vector<std::string>& framed) {
    std::vector<std::string> bodies;
    for (const std::string& message : framed) {
        bodies.push_back(Body(message));
    }
    return bodies;
}

// "file test, line N: message", the frame of every message of a memory source.
inline std::string Framed(int line, const std::string& message, const std::string& file = SOURCE_NAME) {
    return "file " + file + ", line " + std::to_string(line) + ": " + message;
}

struct ParseResult {
    std::vector<std::string> tokens;    // texts of the tokens read
    std::vector<std::string> warnings;  // host warnings, frames removed
    std::string error;                  // the host error that unwound, frame removed
};

// Reads until ReadToken returns 0 or a host error unwinds.
inline ParseResult Collect(zkParser& parser) {
    ParseResult result;
    zkToken token;
    try {
        while (parser.ReadToken(&token)) {
            result.tokens.emplace_back(token.text.c_str());
        }
    } catch (const zkException& e) {
        result.error = Body(e.error);
    }
    result.warnings = Bodies(TestHost().common.warnings);
    return result;
}

inline ParseResult ParseAll(const std::string& source, int flags = 0) {
    TestHost().common.Clear();
    zkParser parser(source.c_str(), static_cast<int>(source.size()), SOURCE_NAME, flags);
    return Collect(parser);
}

// One row of a table: a source and what reading it gives.
struct Case {
    const char* source;
    std::vector<std::string> tokens;
    std::vector<std::string> warnings;
    std::string error;
};

inline void ExpectCase(const Case& c, int flags = 0) {
    SCOPED_TRACE(c.source);
    const ParseResult result = ParseAll(c.source, flags);
    EXPECT_EQ(result.tokens, c.tokens);
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(result.error, c.error);
}

class ParserFixture : public testing::Test {};

}  // namespace parsertest

#endif
