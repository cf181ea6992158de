#include "sys/main/TerminalText.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char ESCAPE = '^';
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
    return text[0] == ESCAPE && text[1] != '\0' && text[1] != ' ';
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
