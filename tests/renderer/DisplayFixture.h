#ifndef TESTS_RENDERER_DISPLAYFIXTURE_H
#define TESTS_RENDERER_DISPLAYFIXTURE_H

// Shared set-up of the renderer tests that open a real window (a private X
// server with Mesa's software GL): a small windowed start-up request, and the
// close that returns the next test to no window.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/CVarSystem.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderSystemLocal.h"
#include "sys/sdl/InputEvents.h"
#include "tests/renderer/ShippedData.h"
#include "tests/support/TestHost.h"

// Asks for a width x height window without mouse or joystick capture (the
// test server has neither). Call through ASSERT_NO_FATAL_FAILURE.
inline void PrepareTestWindow(int width, int height) {
    // One reference to SDL's video subsystem for the whole program, so the
    // X connection is not reopened by every test.
    static const bool videoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO);
    ASSERT_TRUE(videoHeld) << SDL_GetError();
    cvarSystem->SetBool("r_fullscreen", false);
    cvarSystem->SetInteger("r_windowWidth", width);
    cvarSystem->SetInteger("r_windowHeight", height);
    cvarSystem->SetBool("in_mouse", false);
    cvarSystem->SetBool("in_joystick", false);
}

// Closes the window and input a test started, if it started them.
inline void CloseTestWindow() {
    if (glCaps.glRunning) {
        Sys_StopInput();
        renderSystemLocal.ShutdownOpenGL();
    }
}

// Lends the test file system the lighting and shadow programs we ship in
// data/base/glprogs, read from the source tree.
inline void AddShippedLightingPrograms() {
    static const char* const PROGRAMS[] = {"interaction.vfp", "shadow.vp", "ambientLight.vfp", "environment.vfp",
                                           "bumpyEnvironment.vfp", "glassWarp.vfp", "test.vfp"};
    for (const char* name : PROGRAMS) {
        const std::string path = std::string("glprogs/") + name;
        TestHost().fileSystem.AddFile(path, ReadShippedData(path));
    }
}

#endif
