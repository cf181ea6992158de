#ifndef SYS_SDL_KEYMAP_H
#define SYS_SDL_KEYMAP_H

// Keyboard translation rules that need no window: SDL scancodes to engine
// key numbers, the characters that key presses give by themselves (the rest
// arrive as text input), and the language-dependent right Alt key.

// Key bits of SDL's modifier state that count as Ctrl and Alt.
constexpr int KEYMOD_CTRL_BITS = 0x00c0;
constexpr int KEYMOD_ALT_BITS = 0x0300;

// Engine key of an SDL scancode; 0 for scancodes without one. The right Alt
// key reports `rightAltKey`.
int Sys_MapScancode(int scancode, int rightAltKey);
// The character a key press queues by itself, or 0: TAB, ENTER, KP_ENTER and
// BACKSPACE, and Ctrl plus a letter (without Alt) as its control code.
int Sys_KeyDownCharacter(int key, int modifiers);
// The right Alt key's number for a language ("" counts as "english"):
// RIGHTALT where the key types characters (AltGr), else ALT.
int Sys_RightAltKeyForLanguage(const char* language);
// Reads "sys_lang" and applies it to the keyboard glue.
void Sys_ApplyKeyboardLanguage();
int Sys_RightAltKey();

// '~' when shifted, '`' otherwise: the console key's characters.
int Sys_ConsoleToggleChar(bool shifted);
// The character a key number stands for: its low eight bits.
int Sys_KeyToChar(int key);

#endif
