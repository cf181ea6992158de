#include "sys/main/TerminalText.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "baselib/text/Str.h"

namespace {

constexpr const char* ANSI_RESET = "\033[0m";

struct TerminalColor {
    char code;
    const char* sequence;
};

// The console's colour table in terminal colours. Black (0 and 9) becomes
// grey: black text vanishes on the usual dark terminal background.
constexpr TerminalColor TERMINAL_COLORS[] = {
    {'0', "\033[90m"}, {'1', "\033[31m"}, {'2', "\033[32m"}, {'3', "\033[33m"},
    {'4', "\033[34m"}, {'5', "\033[36m"}, {'6', "\033[35m"}, {'7', ANSI_RESET},
    {'8', "\033[90m"}, {'9', "\033[90m"}, {':', "\033[36m"},
};

const char* SequenceFor(char code) {
    for (const TerminalColor& color : TERMINAL_COLORS) {
        if (color.code == code) {
            return color.sequence;
        }
    }
    return nullptr;
}

bool IsEscape(const char* text) {
    return text[0] == zkStr::COLOR_ESCAPE && text[1] != '\0' && text[1] != ' ';
}

// Bytes a terminal would act on instead of showing: C0 controls other than
// line break and tab, DEL, and the UTF-8 form of the C1 controls (0xC2 then
// 0x80..0x9F). Text from data files reaches the terminal through here, so
// these are shown as "\xHH" and cannot move the cursor, retitle the window
// or answer back through the input.
int ControlLength(const char* c) {
    const unsigned char byte = static_cast<unsigned char>(c[0]);
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
        return 1;
    }
    const unsigned char next = static_cast<unsigned char>(c[1]);
    return byte == 0xC2 && next >= 0x80 && next <= 0x9F ? 2 : 0;
}

void AppendEscapedBytes(std::string& shown, const char* c, int length) {
    constexpr const char* HEX_DIGITS = "0123456789ABCDEF";
    for (int i = 0; i < length; i++) {
        const unsigned char byte = static_cast<unsigned char>(c[i]);
        shown += "\\x";
        shown += HEX_DIGITS[byte >> 4];
        shown += HEX_DIGITS[byte & 0x0F];
    }
}

bool VariableSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string Sys_TerminalText(const char* text, bool ansiColors) {
    std::string shown;
    shown.reserve(std::strlen(text));
    bool colored = false;
    for (const char* c = text; *c != '\0'; c++) {
        if (IsEscape(c)) {
            c++;
            const char* sequence = ansiColors ? SequenceFor(*c) : nullptr;
            if (sequence != nullptr) {
                shown += sequence;
                colored = std::strcmp(sequence, ANSI_RESET) != 0;
            }
            continue;
        }
        const int control = ControlLength(c);
        if (control > 0) {
            AppendEscapedBytes(shown, c, control);
            c += control - 1;
            continue;
        }
        if (*c == '\n' && colored) {
            shown += ANSI_RESET;
            colored = false;
        }
        shown += *c;
    }
    if (colored) {
        shown += ANSI_RESET;
    }
    return shown;
}

bool Sys_TerminalTakesColors(int descriptor) {
    const char* terminal = std::getenv("TERM");
    const bool dumb = terminal != nullptr && std::strcmp(terminal, "dumb") == 0;
    return isatty(descriptor) != 0 && !dumb && !VariableSet("NO_COLOR");
}

void Sys_WriteTerminalText(FILE* stream, const char* text) {
    static const bool outputColors = Sys_TerminalTakesColors(STDOUT_FILENO);
    static const bool errorColors = Sys_TerminalTakesColors(STDERR_FILENO);
    const bool colors = stream == stdout ? outputColors : stream == stderr && errorColors;
    std::fputs(Sys_TerminalText(text, colors).c_str(), stream);
    std::fflush(stream);
}
