#ifndef TESTS_ENGINE_PROCESS_XKEYS_H
#define TESTS_ENGINE_PROCESS_XKEYS_H

// The X key symbols of the keys the window tests press through the X
// server's test extension, one definition each: a case names the key it
// binds by its role (its weapon key, the key that asks for the view) as
// one of these.

constexpr unsigned long KEYSYM_2 = 0x32;
constexpr unsigned long KEYSYM_C = 0x63;
constexpr unsigned long KEYSYM_F = 0x66;
constexpr unsigned long KEYSYM_J = 0x6a;
constexpr unsigned long KEYSYM_K = 0x6b;
constexpr unsigned long KEYSYM_T = 0x74;
constexpr unsigned long KEYSYM_W = 0x77;
constexpr unsigned long KEYSYM_GRAVE = 0x60;
constexpr unsigned long KEYSYM_MINUS = 0x2d;
constexpr unsigned long KEYSYM_BACKSPACE = 0xff08;
constexpr unsigned long KEYSYM_RETURN = 0xff0d;
constexpr unsigned long KEYSYM_ESCAPE = 0xff1b;
constexpr unsigned long KEYSYM_SHIFT = 0xffe1;
constexpr unsigned long KEYSYM_F5 = 0xffc2;
constexpr unsigned long KEYSYM_F6 = 0xffc3;
constexpr unsigned long KEYSYM_F7 = 0xffc4;
constexpr unsigned long KEYSYM_F8 = 0xffc5;
constexpr unsigned long KEYSYM_F9 = 0xffc6;
constexpr unsigned long KEYSYM_F10 = 0xffc7;
constexpr unsigned long KEYSYM_F12 = 0xffc9;

#endif
