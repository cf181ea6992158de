#ifndef FRAMEWORK_COMMON_STARTUPLINES_H
#define FRAMEWORK_COMMON_STARTUPLINES_H

// The command line split into startup command lines: every argument that
// begins with '+' opens a line, and the arguments after it join that line.
// They are filled at the start of zkCommon::Init, read by start-up (settings,
// safe mode, tool words, the language) and emptied at its end.

#include "baselib/text/CmdArgs.h"

constexpr int MAX_STARTUP_LINES = 32;

extern zkCmdArgs startupLines[MAX_STARTUP_LINES];
extern int startupLineCount;

// Replaces the startup lines with the split of the arguments. Returns false
// when arguments were dropped because 32 lines already existed.
bool SplitStartupLines(const char* const* args, int argCount);
// The same for a whole command-line text, split on blanks and quotes into
// plain words: a "$" on the command line is a word, never a cvar's value.
bool SplitStartupCommandLine(const char* commandLine);
// Removes the line at the index; the later lines move down one place.
void RemoveStartupLine(int index);
// Empties (argument count 0) the first line whose first word is "safe" or
// "cvar_restart", ignoring case; true when there was one.
bool TakeSafeModeLine();

#endif
