#ifndef SYS_MAIN_TERMINALTEXT_H
#define SYS_MAIN_TERMINALTEXT_H

// The terminal is this platform's system console. Printed text carries the
// console's colour escapes ('^' and one character); a terminal would show
// them as they are, so they are turned into ANSI colour sequences when the
// output is a terminal that takes them, and removed otherwise (files,
// pipes, TERM=dumb, NO_COLOR set).
//
// The escape rule is the console's own: a '^' followed by any character but
// the terminator or a blank is an escape of two characters. Only the colour
// digits and ':' have a terminal colour; the other escapes are dropped.
//
// Control bytes in the text (terminal escape sequences, carriage returns,
// bells) are shown as "\xHH": the only sequences that reach the terminal
// are the colours made here.

#include <cstdio>
#include <string>

// The text as the terminal shows it. With ansiColors a colour stays on until
// the end of its line and is reset before each line break and at the end.
std::string Sys_TerminalText(const char* text, bool ansiColors);
// True when the descriptor is a terminal that shows ANSI colours.
bool Sys_TerminalTakesColors(int descriptor);
// Writes the text to the stream as the terminal shows it (the colour
// decision is made once per stream) and flushes it.
void Sys_WriteTerminalText(FILE* stream, const char* text);

#endif
