// Colour escapes: a '^' followed by a code character. The console and the
// text drawing code interpret them; these functions find and remove them.

#include "baselib/text/Str.h"

namespace {

constexpr int RGBA = 4;

// Lengths of the escape forms that VisibleLength skips.
constexpr int SHORT_ESCAPE_LENGTH = 2;    // ^1, ^+, ^r ...
constexpr int NAMED_ESCAPE_LENGTH = 3;    // ^n followed by one character
constexpr int COLOR_ESCAPE_LENGTH = 5;    // ^c or ^i followed by three characters

// '0'-'9' select entries 0-9 and ':' entry 10.
constexpr float colorTable[zkStr::COLOR_TABLE_SIZE][RGBA] = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 1.0f, 1.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};

bool IsShortEscapeCode(char c) {
    return c == '+' || c == '-' || (c >= '0' && c <= '9') || c == ':' || c == 'R' || c == 'r';
}

bool IsColorEscapeCode(char c) {
    return c == 'C' || c == 'I' || c == 'c' || c == 'i';
}

bool IsNamedEscapeCode(char c) {
    return c == 'N' || c == 'n';
}

// Length of the escape at text, or 0 when text starts a visible character.
int EscapeLength(const char* text) {
    if (text[0] != zkStr::COLOR_ESCAPE) {
        return 0;
    }
    const char code = text[1];
    if (IsShortEscapeCode(code)) {
        return SHORT_ESCAPE_LENGTH;
    }
    if (IsColorEscapeCode(code) && text[2] != '\0' && text[3] != '\0' && text[4] != '\0') {
        return COLOR_ESCAPE_LENGTH;
    }
    if (IsNamedEscapeCode(code) && text[2] != '\0') {
        return NAMED_ESCAPE_LENGTH;
    }
    return 0;
}

}  // namespace

const float* zkStr::ColorForCode(int code) {
    return colorTable[code & zkStr::COLOR_INDEX_MASK];
}

char* zkStr::StripColorCodes(char* text) {
    char* write = text;
    for (const char* read = text; *read != '\0';) {
        if (zkStr::IsColorEscape(read)) {
            read += 2;
        } else {
            *write++ = *read++;
        }
    }
    *write = '\0';
    return text;
}

int zkStr::VisibleLength(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int visible = 0;
    while (*text != '\0') {
        const int escape = EscapeLength(text);
        if (escape > 0) {
            text += escape;
        } else {
            visible++;
            text++;
        }
    }
    return visible;
}
