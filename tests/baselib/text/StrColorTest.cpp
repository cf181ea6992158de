#include <cstdio>

#include <gtest/gtest.h>

#include "baselib/text/Str.h"

namespace {

TEST(StrColor, TableEntries) {
    struct Case {
        int code;
        float rgba[4];
    };
    const Case cases[] = {
        {'0', {0, 0, 0, 1}},       {'1', {1, 0, 0, 1}}, {'2', {0, 1, 0, 1}}, {'3', {1, 1, 0, 1}},
        {'4', {0, 0, 1, 1}},       {'5', {0, 1, 1, 1}}, {'6', {1, 0, 1, 1}}, {'7', {1, 1, 1, 1}},
        {'8', {0.5f, 0.5f, 0.5f, 1}}, {'9', {0, 0, 0, 1}}, {':', {0, 1, 1, 1}}, {11, {0, 0, 0, 1}},
        {15, {0, 0, 0, 1}},        {7, {1, 1, 1, 1}},   {-15, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const float* color = zkStr::ColorForCode(c.code);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(color[i], c.rgba[i]) << "code " << c.code << " component " << i;
        }
    }
}

// The escape test the console, the edit line, the GUI text and the renderer's text share.
TEST(StrColor, IsColorEscape) {
    struct Case {
        const char* text;
        bool escape;
    };
    const Case cases[] = {
        {"^1red", true}, {"^^x", true}, {"^c123", true}, {"^", false}, {"^ red", false},
        {"1^2", false},  {"", false},   {"a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zkStr::IsColorEscape(c.text), c.escape) << "«" << c.text << "»";
    }
}

TEST(StrColor, StripColorCodes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"a^1b^ c", "ab^ c"}, {"^^x", "x"}, {"end^", "end^"}, {"^c123text", "123text"}, {"", ""},
        {"^1^2^3", ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%s", c.input);
        EXPECT_EQ(zkStr::StripColorCodes(buffer), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.input;
    }
}

TEST(StrColor, VisibleLength) {
    struct Case {
        const char* text;
        int visible;
    };
    const Case cases[] = {
        {"^1red", 3},   {"^^x", 3},        {"^c12", 4},     {"^c123x", 1},  {"^C123", 0},
        {"^nAb", 1},    {"^n", 2},         {"^+^-^:^r^Ra", 1}, {"^", 1},    {"^x", 2},
        {"plain", 5},   {"^i12", 4},       {"", 0},
        {"^I123", 0},   {"^xyzw", 5},      // only the listed letters start the long escape
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zkStr::VisibleLength(c.text), c.visible) << "«" << c.text << "»";
    }
    EXPECT_EQ(zkStr::VisibleLength(nullptr), 0);
}

}  // namespace
