#ifndef FRAMEWORK_CONSOLE_CONSOLEKEYS_H
#define FRAMEWORK_CONSOLE_CONSOLEKEYS_H

// The engine key numbers the console and its edit line react to. Printable
// keys are their lower-case character codes; TAB, ENTER and BACKSPACE keep
// their character codes.

enum zkConsoleKey : int {
    CONSOLE_KEY_CTRL_A = 1,         // character code of ctrl-a
    CONSOLE_KEY_CTRL_C = 3,
    CONSOLE_KEY_CTRL_E = 5,
    CONSOLE_KEY_CTRL_H = 8,
    CONSOLE_KEY_TAB = 9,
    CONSOLE_KEY_ENTER = 13,
    CONSOLE_KEY_CTRL_V = 22,
    CONSOLE_KEY_BACKSPACE = 127,
    CONSOLE_KEY_CAPSLOCK = 129,
    CONSOLE_KEY_UPARROW = 133,
    CONSOLE_KEY_DOWNARROW = 134,
    CONSOLE_KEY_LEFTARROW = 135,
    CONSOLE_KEY_RIGHTARROW = 136,
    CONSOLE_KEY_ALT = 140,
    CONSOLE_KEY_CTRL = 141,
    CONSOLE_KEY_SHIFT = 142,
    CONSOLE_KEY_INS = 143,
    CONSOLE_KEY_DEL = 144,
    CONSOLE_KEY_PGDN = 145,
    CONSOLE_KEY_PGUP = 146,
    CONSOLE_KEY_HOME = 147,
    CONSOLE_KEY_END = 148,
    CONSOLE_KEY_F1 = 149,
    CONSOLE_KEY_F12 = 160,
    CONSOLE_KEY_KP_ENTER = 174,
    CONSOLE_KEY_KP_INS = 175,
    CONSOLE_KEY_MWHEELDOWN = 195,
    CONSOLE_KEY_MWHEELUP = 196,
};

// The two key codes that toggle the console (unshifted and shifted).
constexpr int CONSOLE_TOGGLE_KEY = '`';
constexpr int CONSOLE_TOGGLE_KEY_SHIFTED = '~';

#endif
