#ifndef FRAMEWORK_INPUT_KEYNUMBERS_H
#define FRAMEWORK_INPUT_KEYNUMBERS_H

// Engine key numbers, shared by the platform's keyboard, mouse and controller
// glue, the key table, the console and the configuration file. Printable
// keys are their lower-case character codes; TAB, ENTER, ESCAPE, SPACE and
// BACKSPACE keep their character codes; everything else lives in 128-253.

enum zkKeyNum : int {
    K_TAB = 9,
    K_ENTER = 13,
    K_ESCAPE = 27,
    K_SPACE = 32,
    K_BACKSPACE = 127,
    K_COMMAND = 128,
    K_CAPSLOCK = 129,
    K_SCROLL = 130,
    K_POWER = 131,      // no name
    K_PAUSE = 132,
    K_UPARROW = 133,
    K_DOWNARROW = 134,
    K_LEFTARROW = 135,
    K_RIGHTARROW = 136,
    K_LWIN = 137,
    K_RWIN = 138,
    K_MENU = 139,
    K_ALT = 140,
    K_CTRL = 141,
    K_SHIFT = 142,
    K_INS = 143,
    K_DEL = 144,
    K_PGDN = 145,
    K_PGUP = 146,
    K_HOME = 147,
    K_END = 148,
    K_F1 = 149,
    K_F12 = 160,
    K_F13 = 162,        // F13-F15 have no name
    K_F14 = 163,
    K_F15 = 164,
    K_KP_HOME = 165,
    K_KP_UPARROW = 166,
    K_KP_PGUP = 167,
    K_KP_LEFTARROW = 168,
    K_KP_5 = 169,
    K_KP_RIGHTARROW = 170,
    K_KP_END = 171,
    K_KP_DOWNARROW = 172,
    K_KP_PGDN = 173,
    K_KP_ENTER = 174,
    K_KP_INS = 175,
    K_KP_DEL = 176,
    K_KP_SLASH = 177,
    K_KP_MINUS = 179,
    K_KP_PLUS = 181,
    K_KP_NUMLOCK = 182,
    K_KP_STAR = 183,
    K_KP_EQUALS = 184,
    K_MOUSE1 = 187,
    K_MOUSE2 = 188,
    K_MOUSE3 = 189,
    K_MOUSE4 = 190,
    K_MOUSE5 = 191,
    K_MOUSE8 = 194,
    K_MWHEELDOWN = 195,
    K_MWHEELUP = 196,
    K_JOY1 = 197,
    K_JOY27 = 223,
    K_JOY28 = 225,      // 224 is no controller key
    K_JOY32 = 229,
    K_PRINTSCREEN = 252,
    K_RIGHTALT = 253,
};

// The sixteen AUX keys of the controllers, AUX1 first: joystick buttons 32
// to 47. Their numbers lie between JOY32 and PRINTSCREEN, not in one run.
constexpr int AUX_KEY_COUNT = 16;
constexpr int AUX_KEYS[AUX_KEY_COUNT] = {230, 233, 234, 235, 237, 238, 239, 240,
                                         243, 244, 245, 246, 247, 248, 250, 251};

// Size of the key table: every key number fits a byte.
constexpr int KEY_NUMBER_COUNT = 256;

#endif
