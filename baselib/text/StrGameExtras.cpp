// The string operations only the game module calls: rooting a relative
// path and comparing player names without their colours.

#include "baselib/text/Str.h"

namespace {

// Skips any run of colour escapes: '^' followed by a byte other than NUL and
// space.
const char* SkipColors(const char* text) {
    while (zkStr::IsColorEscape(text)) {
        text += 2;
    }
    return text;
}

bool IsUpper(int c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

zkStr& zkStr::PrependUnlessRooted(const char* text) {
    if (text == nullptr || (length > 0 && (chars[0] == '/' || chars[0] == '\\'))) {
        return *this;
    }
    *this = text + *this;
    return *this;
}

int zkStr::CompareNoCaseNoColor(const char* a, const char* b) {
    for (;;) {
        a = SkipColors(a);
        b = SkipColors(b);
        const int c1 = static_cast<unsigned char>(*a++);
        const int c2 = static_cast<unsigned char>(*b++);
        int d = c1 - c2;
        // Both letters are folded when both are upper case, so "A" still
        // sorts before "B".
        if (d != 0 && IsUpper(c1)) {
            d += 'a' - 'A';
        }
        if (d != 0 && IsUpper(c2)) {
            d -= 'a' - 'A';
        }
        if (d != 0) {
            return d > 0 ? 1 : -1;
        }
        if (c1 == '\0') {
            return 0;
        }
    }
}
