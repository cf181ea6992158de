/*
 * Checks how SDL key codes become engine keys and characters. A scancode is mapped to a key
 * number, key and modifiers together may give a control character, and the language decides what
 * the right Alt key counts as. Most of this is tested as pure functions; the last test goes
 * through the sys_lang cvar and the stored setting.
 */
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include "framework/input/KeyNumbers.h"
#include "sys/sdl/KeyMap.h"
#include "tests/sys/SysFixture.h"

namespace {

TEST(KeyMap, ScancodesBecomeEngineKeys) {
    // Several scancodes may share one key: both Ctrl, Shift or Alt sides are not told apart by
    // default, and the two non-US keys both give a backslash. A scancode without an engine key
    // gives 0.
    const struct {
        int scancode;
        int key;
    } cases[] = {
        {SDL_SCANCODE_A, 'a'},          {SDL_SCANCODE_Z, 'z'},           {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_0, '0'},           {SDL_SCANCODE_RETURN, K_ENTER},
        {SDL_SCANCODE_ESCAPE, K_ESCAPE}, {SDL_SCANCODE_BACKSPACE, K_BACKSPACE}, {SDL_SCANCODE_TAB, K_TAB},
        {SDL_SCANCODE_SPACE, K_SPACE},  {SDL_SCANCODE_NONUSHASH, '\\'},  {SDL_SCANCODE_NONUSBACKSLASH, '\\'},
        {SDL_SCANCODE_KP_COMMA, ','},   {SDL_SCANCODE_GRAVE, '`'},       {SDL_SCANCODE_F1, K_F1},
        {SDL_SCANCODE_F12, K_F12},      {SDL_SCANCODE_F13, 162},         {SDL_SCANCODE_F15, 164},
        {SDL_SCANCODE_PRINTSCREEN, K_PRINTSCREEN}, {SDL_SCANCODE_KP_1, K_KP_END}, {SDL_SCANCODE_KP_0, K_KP_INS},
        {SDL_SCANCODE_KP_PERIOD, K_KP_DEL}, {SDL_SCANCODE_KP_ENTER, K_KP_ENTER}, {SDL_SCANCODE_RETURN2, K_KP_ENTER},
        {SDL_SCANCODE_POWER, 131},      {SDL_SCANCODE_MENU, K_MENU},     {SDL_SCANCODE_APPLICATION, K_MENU},
        {SDL_SCANCODE_KP_EQUALSAS400, K_KP_EQUALS}, {SDL_SCANCODE_RCTRL, K_CTRL}, {SDL_SCANCODE_RSHIFT, K_SHIFT},
        {SDL_SCANCODE_LALT, K_ALT},     {SDL_SCANCODE_RGUI, K_RWIN},     {SDL_SCANCODE_NUMLOCKCLEAR, K_KP_NUMLOCK},
        {SDL_SCANCODE_VOLUMEUP, 0},     {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        // The second argument is the key to report for right Alt; the two checks after the loop
        // vary it.
        EXPECT_EQ(Sys_MapScancode(c.scancode, K_ALT), c.key) << c.scancode;
    }
    EXPECT_EQ(Sys_MapScancode(SDL_SCANCODE_RALT, K_ALT), K_ALT);
    EXPECT_EQ(Sys_MapScancode(SDL_SCANCODE_RALT, K_RIGHTALT), K_RIGHTALT);
}

TEST(KeyMap, KeyPressesGiveTheirOwnCharacters) {
    // Ctrl with a letter gives the letter's place in the alphabet: 'c' is 3 and 'z' is 26, with
    // Shift making no difference. Adding Alt gives 0, as does Ctrl with a digit. A plain letter
    // gives 0 too, since a key press yields no printable text here.
    const struct {
        int key;
        int modifiers;
        int character;
    } cases[] = {
        {K_TAB, 0, 9},
        {K_ENTER, 0, 13},
        {K_KP_ENTER, 0, 13},
        {K_BACKSPACE, 0, 8},
        {'c', SDL_KMOD_LCTRL, 3},
        {'a', SDL_KMOD_RCTRL, 1},
        {'z', SDL_KMOD_LCTRL | SDL_KMOD_LSHIFT, 26},
        {'c', SDL_KMOD_LCTRL | SDL_KMOD_LALT, 0},
        {'c', SDL_KMOD_RCTRL | SDL_KMOD_RALT, 0},
        {'c', 0, 0},
        {'1', SDL_KMOD_LCTRL, 0},
        {K_ESCAPE, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sys_KeyDownCharacter(c.key, c.modifiers), c.character) << c.key << " " << c.modifiers;
    }
}

TEST(KeyMap, TheRightAltKeyFollowsTheLanguage) {
    // Names are compared without regard to case. Four languages select K_RIGHTALT; an unknown or
    // empty name falls back to K_ALT.
    EXPECT_EQ(Sys_RightAltKeyForLanguage("german"), K_RIGHTALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage("French"), K_RIGHTALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage("spanish"), K_RIGHTALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage("ITALIAN"), K_RIGHTALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage("english"), K_ALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage(""), K_ALT);
    EXPECT_EQ(Sys_RightAltKeyForLanguage("polish"), K_ALT);
    EXPECT_EQ(Sys_ConsoleToggleChar(true), '~');
    EXPECT_EQ(Sys_ConsoleToggleChar(false), '`');
    // Keeps the low byte: 0x1a5 becomes 0xa5.
    EXPECT_EQ(Sys_KeyToChar(0x1a5), 0xa5);
}

// Needs the fixture for its cvars, which the pure mapping tests above do without.
class KeyboardLanguage : public SysTest {};

TEST_F(KeyboardLanguage, IsReadFromSysLang) {
    cvars->SetString("sys_lang", "german");
    Sys_ApplyKeyboardLanguage();
    EXPECT_EQ(Sys_RightAltKey(), K_RIGHTALT);
    // Switching back shows that a later apply replaces the earlier choice, and it leaves the
    // stored key at K_ALT when the test ends.
    cvars->SetString("sys_lang", "english");
    Sys_ApplyKeyboardLanguage();
    EXPECT_EQ(Sys_RightAltKey(), K_ALT);
}

}  // namespace
