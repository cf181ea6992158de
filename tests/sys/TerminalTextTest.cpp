#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "sys/main/TerminalText.h"

namespace {

struct Case {
    const char* printed;
    const char* plain;
    const char* colored;
};

// "\033[0m" resets; a colour lasts until its line ends.
const Case CASES[] = {
    {"no escapes\n", "no escapes\n", "no escapes\n"},
    {"^3WARNING: ^1bad\n", "WARNING: bad\n", "\033[33mWARNING: \033[31mbad\033[0m\n"},
    {"^1red\nplain\n", "red\nplain\n", "\033[31mred\033[0m\nplain\n"},
    {"^2half", "half", "\033[32mhalf\033[0m"},
    {"^1a^7b\n", "ab\n", "\033[31ma\033[0mb\n"},
    // Black would vanish on a dark terminal: it is shown grey.
    {"^0dark^9x", "darkx", "\033[90mdark\033[90mx\033[0m"},
    // Escapes without a terminal colour are dropped; a caret before a blank
    // or at the end stays, as on the console.
    {"^rreset ^+bold^", "reset bold^", "reset bold^"},
    {"50 ^ 2", "50 ^ 2", "50 ^ 2"},
    {"^^3x", "3x", "3x"},
    {"", "", ""},
    // Control bytes from data are shown, never acted on; line breaks and
    // tabs stay, and so do printable UTF-8 and Latin-1 letters.
    {"\033]0;title\007x\n", "\\x1B]0;title\\x07x\n", "\\x1B]0;title\\x07x\n"},
    {"^1\033[2Jclear\n", "\\x1B[2Jclear\n", "\033[31m\\x1B[2Jclear\033[0m\n"},
    {"over\rwrite\b\x7f\tend", "over\\x0Dwrite\\x08\\x7F\tend", "over\\x0Dwrite\\x08\\x7F\tend"},
    {"c1 \xc2\x9b" "2J \xc3\xa9 \xe9", "c1 \\xC2\\x9B2J \xc3\xa9 \xe9", "c1 \\xC2\\x9B2J \xc3\xa9 \xe9"},
};

TEST(TerminalText, ColourEscapesAreStrippedOrBecomeAnsiColours) {
    for (const Case& c : CASES) {
        EXPECT_EQ(Sys_TerminalText(c.printed, false), c.plain) << c.printed;
        EXPECT_EQ(Sys_TerminalText(c.printed, true), c.colored) << c.printed;
    }
}

TEST(TerminalText, OnlyATerminalTakesColours) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    EXPECT_FALSE(Sys_TerminalTakesColors(channel[1])) << "a pipe";
    close(channel[0]);
    close(channel[1]);

    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int follower = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(follower, 0);
    const char* term = std::getenv("TERM");
    const std::string savedTerm = term != nullptr ? term : "";
    const char* noColor = std::getenv("NO_COLOR");
    const std::string savedNoColor = noColor != nullptr ? noColor : "";

    setenv("TERM", "xterm", 1);
    unsetenv("NO_COLOR");
    EXPECT_TRUE(Sys_TerminalTakesColors(follower));
    setenv("TERM", "dumb", 1);
    EXPECT_FALSE(Sys_TerminalTakesColors(follower));
    setenv("TERM", "xterm", 1);
    setenv("NO_COLOR", "1", 1);
    EXPECT_FALSE(Sys_TerminalTakesColors(follower));

    term != nullptr ? setenv("TERM", savedTerm.c_str(), 1) : unsetenv("TERM");
    noColor != nullptr ? setenv("NO_COLOR", savedNoColor.c_str(), 1) : unsetenv("NO_COLOR");
    close(follower);
    close(terminal);
}

}  // namespace
