// The SDL3 build from scripts/setup-deps.sh leaves out what the engine does
// not use; these checks fail early if it also lost something the engine does
// use: the X11 and Wayland video drivers and the joystick, gamepad and haptic
// subsystems with virtual joysticks.

#include <SDL3/SDL.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

bool HasVideoDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        if (std::strcmp(SDL_GetVideoDriver(i), name) == 0) {
            return true;
        }
    }
    return false;
}

TEST(Dependencies, SDLHasTheX11AndWaylandVideoDrivers) {
    EXPECT_TRUE(HasVideoDriver("x11"));
    EXPECT_TRUE(HasVideoDriver("wayland"));
}

TEST(Dependencies, AVirtualJoystickOpensAsAGamepad) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMEPAD | SDL_INIT_HAPTIC)) << SDL_GetError();

    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = "smoke pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGamepad(id));

    SDL_Gamepad* gamepad = SDL_OpenGamepad(id);
    ASSERT_NE(gamepad, nullptr) << SDL_GetError();
    SDL_Joystick* joystick = SDL_GetGamepadJoystick(gamepad);
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 12345)) << SDL_GetError();
    SDL_UpdateJoysticks();
    EXPECT_EQ(SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX), 12345);
    EXPECT_EQ(std::string(SDL_GetGamepadName(gamepad)), "smoke pad");

    SDL_CloseGamepad(gamepad);
    EXPECT_TRUE(SDL_DetachVirtualJoystick(id)) << SDL_GetError();
    SDL_Quit();
}

}  // namespace
