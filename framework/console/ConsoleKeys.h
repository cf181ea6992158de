#ifndef FRAMEWORK_CONSOLE_CONSOLEKEYS_H
#define FRAMEWORK_CONSOLE_CONSOLEKEYS_H

// The character codes the console's edit line takes as editing commands,
// and the keys that toggle the console. Key numbers are the engine's
// (framework/input/KeyNumbers.h).

#include "framework/input/KeyNumbers.h"

enum zkEditControlChar : int {
    EDIT_CHAR_CTRL_A = 1,   // cursor to the start
    EDIT_CHAR_CTRL_C = 3,   // clear the line
    EDIT_CHAR_CTRL_E = 5,   // cursor to the end
    EDIT_CHAR_CTRL_H = 8,   // backspace
    EDIT_CHAR_CTRL_V = 22,  // paste
};

// The two key codes that toggle the console (unshifted and shifted).
constexpr int CONSOLE_TOGGLE_KEY = '`';
constexpr int CONSOLE_TOGGLE_KEY_SHIFTED = '~';

#endif
