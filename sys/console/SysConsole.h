#ifndef SYS_CONSOLE_SYSCONSOLE_H
#define SYS_CONSOLE_SYSCONSOLE_H

// The system console of this platform: the terminal the program was started
// from, in place of a separate log window. Its log is standard output, its
// error box is standard error, and its input field is standard input, read
// a line at a time without blocking (the terminal does the line editing and
// its own history). Typed lines are echoed as "]%s" (unless
// "win_outputEditString" is off) and reach the engine once per frame as one
// console-line event.
//
// The end of the input (a closed pipe, ctrl-d, /dev/null) only stops the
// reading: it is not taken as "quit", so a server started with its input
// redirected keeps running. After an error has been shown nothing more is
// read, as the error box replaces the input field.
//
// Main thread only, except Sys_AppendConsoleText, which any printing
// thread may call (it only writes to its stream).

#include <cstdio>

#include "framework/CVar.h"

extern zkCVar win_viewlog;
extern zkCVar win_outputDebugString;
extern zkCVar win_outputEditString;

// Bytes of typed lines one Sys_TakeConsoleLine hands over, including each
// line's "\n"; a longer single line is cut.
constexpr int SYS_CONSOLE_INPUT_SIZE = 512;
constexpr int SYS_CONSOLE_MAX_LINE = SYS_CONSOLE_INPUT_SIZE - 5;
// Log text longer than this keeps only its last characters.
constexpr int SYS_CONSOLE_MAX_APPEND = 16383;
// Characters kept of the error text.
constexpr int SYS_CONSOLE_ERROR_SIZE = 80;

// Takes the terminal: standard input, output and error.
void Sys_CreateConsole();
// Lets go of the terminal; nothing more is read or written.
void Sys_DestroyConsoleWindow();
// 0 hidden, 1 shown, 2 minimised (all the same to a terminal); any other
// level is a fatal error. quitOnClose is stored even without a console.
void Sys_ShowConsole(int visLevel, bool quitOnClose);
bool Sys_ConsoleQuitsOnClose();
// Adds text to the log as the terminal shows it: colour escapes become
// terminal colours, or are dropped when the log is no terminal.
void Sys_AppendConsoleText(const char* text);
// The lines typed since the last call, each ending in "\n", or null.
const char* Sys_TakeConsoleLine();
// Shows the error text on the error stream, as the terminal shows it (the
// first one only; later texts leave it), and stops taking input.
void Sys_ShowConsoleError(const char* text);
// The error text shown, "" before any.
const char* Sys_ConsoleErrorText();

// Where the console reads and writes: the terminal by default; tests hand
// it the ends of pipes and files. Takes effect for a created console.
void Sys_SetConsoleStreams(int inputDescriptor, FILE* log, FILE* errors);

#endif
