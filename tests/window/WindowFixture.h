#ifndef TESTS_WINDOW_WINDOWFIXTURE_H
#define TESTS_WINDOW_WINDOWFIXTURE_H

// The framework's fixture with the render stand-in's cvars registered and a
// windowed request; every test closes what it opened, input and controllers
// included, so the next one starts from no window.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/events/EventQueue.h"
#include "renderer/RenderSystem.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"
#include "sys/sdl/InputRings.h"
#include "tests/framework/FrameworkFixture.h"

class WindowTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // One reference to SDL's video subsystem for the whole program: the
        // window layer starts and stops its own in every test, and reopening
        // the X connection in every test made SDL's video start fail now and
        // then ("x11 not available").
        static const bool videoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO);
        ASSERT_TRUE(videoHeld) << SDL_GetError();
        // Pulls the render stand-in, and with it the window cvars, into the program.
        ASSERT_NE(renderSystem, nullptr);
        cvars->SetBool("r_fullscreen", false);
        cvars->SetInteger("win_xpos", 100);
        cvars->SetInteger("win_ypos", 100);
        cvars->SetBool("in_mouse", false);
        cvars->SetBool("in_joystick", false);
        recorded().clear();
        for (const char* name : {"quit", "vid_restart"}) {
            commands->AddCommand(name, Record, CMD_FL_SYSTEM, "test");
        }
        Sys_ResetEventQueue();
        TestHost().common.Clear();
    }
    void TearDown() override {
        if (GLimp_Window() != nullptr) {
            Sys_StopInput();
            GLimp_Shutdown();
        }
        Sys_ResetEventQueue();
        FrameworkTest::TearDown();
    }

    // Opens a 640×480 window with input started and every queue emptied of
    // what the opening produced.
    void OpenWindowWithInput() {
        ASSERT_TRUE(GLimp_Init(Windowed(640, 480))) << TestHost().common.Output();
        Sys_StartInput();
        Sys_PumpSDLEvents();
        Sys_ResetEventQueue();
        Sys_ResetInputQueues();
    }

    // An event of the type addressed to the open window; the caller fills in
    // the rest. Every window-bound event starts with the same fields, window
    // identifier included, so setting it through one member sets it for all.
    static SDL_Event WindowEventOf(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.window.windowID = SDL_GetWindowID(GLimp_Window());
        return event;
    }
    static SDL_Event ButtonDown(Uint8 button) {
        SDL_Event event = WindowEventOf(SDL_EVENT_MOUSE_BUTTON_DOWN);
        event.button.button = button;
        event.button.down = true;
        return event;
    }

    static GLimpWindowParms Windowed(int width, int height) {
        GLimpWindowParms parms{};
        parms.width = width;
        parms.height = height;
        return parms;
    }

    // Commands the pump appended, as "name args".
    static std::vector<std::string>& recorded() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(const zkCmdArgs& args) {
        std::string line = args.Argv(0);
        for (int i = 1; i < args.Argc(); i++) {
            line += std::string(" ") + args.Argv(i);
        }
        recorded().push_back(line);
    }
    void RunBuffered() { commands->ExecuteBufferedCommands(); }

    bool PrintedLine(const std::string& line) const { return Printed(line); }

    // Every queued event, oldest first.
    static std::vector<zkSysEvent> TakeEvents() {
        std::vector<zkSysEvent> events;
        for (zkSysEvent event = Sys_NextEvent(); event.type != SE_NONE; event = Sys_NextEvent()) {
            events.push_back(event);
        }
        return events;
    }
};

#endif
