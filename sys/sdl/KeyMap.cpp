/*
 * Turns SDL scancodes into engine key numbers, and key numbers into characters. Letters, digits
 * and F1 to F12 are computed by their offset in a run, and the other fixed keys come from a table.
 * The right Alt key is the one mapping that varies: its number is derived from the language cvar
 * and kept in a file variable, while the scancode mapping takes it as a parameter and so depends
 * on its arguments alone.
 */
#include "sys/sdl/KeyMap.h"

#include <SDL3/SDL_scancode.h>

#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"
#include "framework/input/KeyNumbers.h"

namespace {

// Distance from a lower-case letter to its control code, so that 'a' gives 1 and 'z' gives 26.
constexpr int CONTROL_CODE_BASE = 'a' - 1;
constexpr int BACKSPACE_CHARACTER = 8;
constexpr int KEY_CHARACTER_MASK = 0xff;

// Languages whose keyboards type characters with the right Alt key.
constexpr const char* ALTGR_LANGUAGES[] = {"spanish", "french", "german", "italian"};

// Stays K_ALT until Sys_ApplyKeyboardLanguage runs; a later change of the cvar counts only once
// that function runs again.
int rightAltKey = K_ALT;

// Several scancodes may share one key, as both Ctrl keys do, so a key number does not lead back to
// a single scancode.
struct zkScancodeKey {
    SDL_Scancode scancode;
    int key;
};

// Scancodes other than letters, digits and the right Alt key.
constexpr zkScancodeKey SCANCODE_KEYS[] = {
    {SDL_SCANCODE_RETURN, K_ENTER},          {SDL_SCANCODE_ESCAPE, K_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, K_BACKSPACE},   {SDL_SCANCODE_TAB, K_TAB},
    {SDL_SCANCODE_SPACE, K_SPACE},           {SDL_SCANCODE_MINUS, '-'},
    {SDL_SCANCODE_EQUALS, '='},              {SDL_SCANCODE_LEFTBRACKET, '['},
    {SDL_SCANCODE_RIGHTBRACKET, ']'},        {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_NONUSHASH, '\\'},          {SDL_SCANCODE_NONUSBACKSLASH, '\\'},
    {SDL_SCANCODE_SEMICOLON, ';'},           {SDL_SCANCODE_APOSTROPHE, '\''},
    {SDL_SCANCODE_GRAVE, '`'},               {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_KP_COMMA, ','},            {SDL_SCANCODE_PERIOD, '.'},
    {SDL_SCANCODE_SLASH, '/'},               {SDL_SCANCODE_CAPSLOCK, K_CAPSLOCK},
    {SDL_SCANCODE_PRINTSCREEN, K_PRINTSCREEN}, {SDL_SCANCODE_SCROLLLOCK, K_SCROLL},
    {SDL_SCANCODE_PAUSE, K_PAUSE},           {SDL_SCANCODE_INSERT, K_INS},
    {SDL_SCANCODE_HOME, K_HOME},             {SDL_SCANCODE_PAGEUP, K_PGUP},
    {SDL_SCANCODE_DELETE, K_DEL},            {SDL_SCANCODE_END, K_END},
    {SDL_SCANCODE_PAGEDOWN, K_PGDN},         {SDL_SCANCODE_RIGHT, K_RIGHTARROW},
    {SDL_SCANCODE_LEFT, K_LEFTARROW},        {SDL_SCANCODE_DOWN, K_DOWNARROW},
    {SDL_SCANCODE_UP, K_UPARROW},            {SDL_SCANCODE_NUMLOCKCLEAR, K_KP_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, K_KP_SLASH},    {SDL_SCANCODE_KP_MULTIPLY, K_KP_STAR},
    {SDL_SCANCODE_KP_MINUS, K_KP_MINUS},     {SDL_SCANCODE_KP_PLUS, K_KP_PLUS},
    {SDL_SCANCODE_KP_ENTER, K_KP_ENTER},     {SDL_SCANCODE_KP_1, K_KP_END},
    {SDL_SCANCODE_KP_2, K_KP_DOWNARROW},     {SDL_SCANCODE_KP_3, K_KP_PGDN},
    {SDL_SCANCODE_KP_4, K_KP_LEFTARROW},     {SDL_SCANCODE_KP_5, K_KP_5},
    {SDL_SCANCODE_KP_6, K_KP_RIGHTARROW},    {SDL_SCANCODE_KP_7, K_KP_HOME},
    {SDL_SCANCODE_KP_8, K_KP_UPARROW},       {SDL_SCANCODE_KP_9, K_KP_PGUP},
    {SDL_SCANCODE_KP_0, K_KP_INS},           {SDL_SCANCODE_KP_PERIOD, K_KP_DEL},
    {SDL_SCANCODE_APPLICATION, K_MENU},      {SDL_SCANCODE_MENU, K_MENU},
    {SDL_SCANCODE_POWER, K_POWER},           {SDL_SCANCODE_KP_EQUALS, K_KP_EQUALS},
    {SDL_SCANCODE_KP_EQUALSAS400, K_KP_EQUALS}, {SDL_SCANCODE_F13, K_F13},
    {SDL_SCANCODE_F14, K_F14},               {SDL_SCANCODE_F15, K_F15},
    {SDL_SCANCODE_RETURN2, K_KP_ENTER},      {SDL_SCANCODE_LCTRL, K_CTRL},
    {SDL_SCANCODE_RCTRL, K_CTRL},            {SDL_SCANCODE_LSHIFT, K_SHIFT},
    {SDL_SCANCODE_RSHIFT, K_SHIFT},          {SDL_SCANCODE_LALT, K_ALT},
    {SDL_SCANCODE_LGUI, K_LWIN},             {SDL_SCANCODE_RGUI, K_RWIN},
};

}  // namespace

int Sys_MapScancode(int scancode, int altKey) {
    // SDL numbers the letters from A to Z without gaps: SDL_SCANCODE_C is two past A and gives
    // 'c'. The result is lower case whether or not Shift is held.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'a' + (scancode - SDL_SCANCODE_A);
    }
    // SDL's digit run goes from 1 to 9 and then 0, while the character '0' comes before '1'. One
    // offset cannot cover both, so 0 has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return '0';
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        // This needs K_F1 to K_F12 to be consecutive too. SDL numbers F13 and up apart from this
        // run, so those keys are in the table.
        return K_F1 + (scancode - SDL_SCANCODE_F1);
    }
    if (scancode == SDL_SCANCODE_RALT) {
        return altKey;
    }
    for (const zkScancodeKey& entry : SCANCODE_KEYS) {
        if (entry.scancode == scancode) {
            return entry.key;
        }
    }
    return 0;
}

// The named keys are settled before the modifiers are looked at, so Ctrl plus TAB still gives
// K_TAB.
int Sys_KeyDownCharacter(int key, int modifiers) {
    switch (key) {
        case K_TAB:
            return K_TAB;
        case K_ENTER:
        case K_KP_ENTER:
            return K_ENTER;
        case K_BACKSPACE:
            return BACKSPACE_CHARACTER;
        default:
            break;
    }
    // Ctrl plus 'c' gives 99 - 96 = 3. With Alt held as well the result is 0, so Ctrl+Alt
    // combinations do not become control codes.
    if (key >= 'a' && key <= 'z' && (modifiers & KEYMOD_CTRL_BITS) != 0 && (modifiers & KEYMOD_ALT_BITS) == 0) {
        return key - CONTROL_CODE_BASE;
    }
    return 0;
}

// The comparison ignores case, so "German" and "german" both give K_RIGHTALT. A null, empty or
// unlisted language gives K_ALT.
int Sys_RightAltKeyForLanguage(const char* language) {
    if (language == nullptr || language[0] == '\0') {
        return K_ALT;
    }
    for (const char* altGr : ALTGR_LANGUAGES) {
        if (zkStr::CompareNoCase(language, altGr) == 0) {
            return K_RIGHTALT;
        }
    }
    return K_ALT;
}

void Sys_ApplyKeyboardLanguage() {
    rightAltKey = Sys_RightAltKeyForLanguage(cvarSystem->GetString("sys_lang"));
}

int Sys_RightAltKey() {
    return rightAltKey;
}

int Sys_ConsoleToggleChar(bool shifted) {
    return shifted ? '~' : '`';
}

// Key numbers above 255 lose their upper bits, so different keys can give the same character:
// 0x141 and 0x41 both give 0x41.
int Sys_KeyToChar(int key) {
    return key & KEY_CHARACTER_MASK;
}
