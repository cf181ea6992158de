#ifndef TESTS_ENGINE_PROCESS_XKEYS_H
#define TESTS_ENGINE_PROCESS_XKEYS_H

// The X key symbols of the keys the window tests press through the X
// server's test extension, one definition each: a case names the key it
// binds by its role (its weapon key, the key that asks for the view) as
// one of these.

constexpr unsigned long KEYSYM_2 = 0x32;
constexpr unsigned long KEYSYM_4 = 0x34;
constexpr unsigned long KEYSYM_C = 0x63;
constexpr unsigned long KEYSYM_F = 0x66;
constexpr unsigned long KEYSYM_J = 0x6a;
constexpr unsigned long KEYSYM_K = 0x6b;
constexpr unsigned long KEYSYM_Q = 0x71;
constexpr unsigned long KEYSYM_T = 0x74;
constexpr unsigned long KEYSYM_W = 0x77;
constexpr unsigned long KEYSYM_GRAVE = 0x60;
constexpr unsigned long KEYSYM_MINUS = 0x2d;
constexpr unsigned long KEYSYM_BACKSPACE = 0xff08;
constexpr unsigned long KEYSYM_TAB = 0xff09;
constexpr unsigned long KEYSYM_RETURN = 0xff0d;
constexpr unsigned long KEYSYM_ESCAPE = 0xff1b;
constexpr unsigned long KEYSYM_SHIFT = 0xffe1;

// A function key, which a case binds to a command and then presses: the X key symbol it is pressed by, and the
// name the engine's bindings give it.
struct boundKey_t {
    unsigned long keysym;
    const char* name;
};
constexpr boundKey_t KEY_F5 = {0xffc2, "F5"};
constexpr boundKey_t KEY_F6 = {0xffc3, "F6"};
constexpr boundKey_t KEY_F7 = {0xffc4, "F7"};
constexpr boundKey_t KEY_F8 = {0xffc5, "F8"};
constexpr boundKey_t KEY_F9 = {0xffc6, "F9"};
constexpr boundKey_t KEY_F10 = {0xffc7, "F10"};
constexpr boundKey_t KEY_F12 = {0xffc9, "F12"};

#endif
