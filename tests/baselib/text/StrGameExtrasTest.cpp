/*
 * Covers two additions to zkStr: a comparison that ignores case and colour codes, and a prefix
 * that is added only to paths without a leading separator.
 */
#include <gtest/gtest.h>

#include "baselib/text/Str.h"

TEST(StrGameExtras, CompareNoCaseNoColor) {
    // A caret and the character after it are skipped, except before a space or at the end of the
    // text. In "Pl^2ayer" the "^2" disappears and "player" is compared.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"^1Player", "pLAYER", 0},
        {"Pl^2ayer", "^3^4player", 0},
        {"^ player", "^ PLAYER", 0},   // caret and space compare as ordinary characters
        {"^ a", "a", -1},              // '^' (94) against 'a' (97)
        {"abc", "^7abd", -1},
        {"abd", "ABC", 1},
        {"ab", "abc", -1},
        {"Zeta^", "zeta^", 0},         // a caret before the end is ordinary
        {"", "^1", 0},
        // Two different capitals keep their alphabetical order.
        {"A", "B", -1},
        {"ALPHA", "BETA", -1},
        {"ADAM", "^1Zed", -1},
        {"Zed", "ADAM", 1},
        {"b", "A", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zkStr::CompareNoCaseNoColor(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(StrGameExtras, PrependUnlessRooted) {
    zkStr relative("maps/a.map");
    relative.PrependUnlessRooted("base/");
    EXPECT_STREQ(relative.c_str(), "base/maps/a.map");
    zkStr rooted("/abs/a.map");
    rooted.PrependUnlessRooted("base/");
    EXPECT_STREQ(rooted.c_str(), "/abs/a.map");
    zkStr backslash("\\abs");
    backslash.PrependUnlessRooted("base/");
    EXPECT_STREQ(backslash.c_str(), "\\abs");
    zkStr untouched("x");
    // A null prefix leaves the text as it is.
    untouched.PrependUnlessRooted(nullptr);
    EXPECT_STREQ(untouched.c_str(), "x");
    // An empty string counts as unrooted. The 39-character prefix does not fit the 20 inline
    // bytes, so the string must grow first.
    zkStr empty;
    empty.PrependUnlessRooted("a long prefix beyond the inline buffer/");
    EXPECT_STREQ(empty.c_str(), "a long prefix beyond the inline buffer/");
}
