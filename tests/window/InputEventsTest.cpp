/*
 * Feeds made-up SDL events to the input layer and checks the three places where they come out: the
 * engine's event queue, the polled key and mouse samples, and the shared input state. A test
 * pushes events, pumps once and compares the queued events as a short string, then polls the
 * samples. Some keys, such as Ctrl and Alt, enter the queue when their sample is read, so the
 * order of these steps matters. Mouse capture has two steps, a request and an update that carries
 * it out, while letting go takes effect at once.
 */
#include <cstring>
#include <utility>

#include "framework/input/KeyNumbers.h"
#include "sys/sdl/Controllers.h"
#include "sys/sdl/KeyMap.h"
#include "tests/window/WindowFixture.h"

namespace {

class InputEvents : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        OpenWindowWithInput();
    }

    // The modifiers travel in the event itself and leave SDL's global modifier state alone. A
    // failed ASSERT in this helper ends the helper, not the calling test.
    void PushKey(SDL_Scancode scancode, bool down, SDL_Keymod mod = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event event = WindowEventOf(down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP);
        event.key.scancode = scancode;
        event.key.mod = mod;
        event.key.down = down;
        event.key.repeat = repeat;
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }
    void PushWheel(float y, SDL_MouseWheelDirection direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event event = WindowEventOf(SDL_EVENT_MOUSE_WHEEL);
        event.wheel.y = y;
        event.wheel.direction = direction;
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }
    void PushWindowEvent(SDL_EventType type) {
        SDL_Event event = WindowEventOf(type);
        ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    }
    // Key and character events as "k<key><d|u>" and "c<char>".
    static std::string Describe(const std::vector<zkSysEvent>& events) {
        std::string text;
        for (const zkSysEvent& event : events) {
            if (event.type == SE_KEY) {
                text += "k" + std::to_string(event.value) + (event.value2 != 0 ? "d " : "u ");
            } else if (event.type == SE_CHAR) {
                text += "c" + std::to_string(event.value) + " ";
            } else {
                // Events of other types are written out too, so an unexpected one breaks an exact
                // comparison instead of going unseen.
                text += "t" + std::to_string(event.type) + " ";
            }
        }
        return text;
    }
};

TEST_F(InputEvents, KeysReachTheQueueAndTheRing) {
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    PushKey(SDL_SCANCODE_TAB, true);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    // Tab brings its own character 9, while the letter gives key events alone: characters for text
    // come from text input events, and none was pushed.
    EXPECT_EQ(Describe(TakeEvents()), "k97d k97u k9d c9 ");
    ASSERT_EQ(Sys_PollKeySamples(), 3);
    int key = 0;
    bool down = false;
    EXPECT_EQ(Sys_GetKeySample(0, key, down), 'a');
    EXPECT_TRUE(down);
    EXPECT_EQ(Sys_GetKeySample(1, key, down), 'a');
    EXPECT_FALSE(down);
}

TEST_F(InputEvents, CtrlReachesTheQueueOnlyThroughThePoll) {
    PushKey(SDL_SCANCODE_LCTRL, true, SDL_KMOD_LCTRL);
    PushKey(SDL_SCANCODE_C, true, SDL_KMOD_LCTRL);
    PushKey(SDL_SCANCODE_C, true, static_cast<SDL_Keymod>(SDL_KMOD_LCTRL | SDL_KMOD_LALT));
    PushKey(SDL_SCANCODE_LCTRL, false);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    // The character is the letter's place in the alphabet, 99 - 96 = 3. Neither Ctrl event shows
    // up here, although the poll below counts all four.
    EXPECT_EQ(Describe(TakeEvents()), "k99d c3 k99d ") << "Ctrl+C gives 3, Ctrl+Alt+C no character";
    ASSERT_EQ(Sys_PollKeySamples(), 4);
    int key = 0;
    bool down = false;
    for (int i = 0; i < 4; i++) {
        // Reading a sample is what posts the Ctrl events. The two C samples post nothing more,
        // since their keys were queued during the pump.
        Sys_GetKeySample(i, key, down);
    }
    EXPECT_EQ(Describe(TakeEvents()), "k141d k141u ");
}

TEST_F(InputEvents, AltEnterTogglesFullScreenOnce) {
    PushKey(SDL_SCANCODE_RETURN, true, SDL_KMOD_LALT);
    // Marked as a repeat. If it toggled as well, a second restart command would be recorded.
    PushKey(SDL_SCANCODE_RETURN, true, SDL_KMOD_LALT, true);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_EQ(Describe(TakeEvents()), "k13d c13 ") << "only the repeat is an ordinary ENTER";
    EXPECT_TRUE(cvars->GetBool("r_fullscreen"));
    RunBuffered();
    EXPECT_EQ(recorded(), std::vector<std::string>{"vid_restart partial"});
}

TEST_F(InputEvents, WheelStepsBecomeKeyPairsAndOneSample) {
    PushWheel(2.0f);
    // Half a step gives no key and no sample, and it does not weaken the full step down that
    // follows.
    PushWheel(0.5f);
    PushWheel(-1.0f);
    // A wheel the system reports as flipped (natural scrolling) still turns away from the user as up.
    PushWheel(-1.0f, SDL_MOUSEWHEEL_FLIPPED);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_EQ(Describe(TakeEvents()), "k196d k196u k196d k196u k195d k195u k196d k196u ");
    // Four wheel events leave three samples: the two-step turn is a single sample of 2, while the
    // queue got a key pair for each step.
    ASSERT_EQ(Sys_PollMouseSamples(), 3);
    int action = 0, value = 0;
    ASSERT_TRUE(Sys_GetMouseSample(0, action, value));
    EXPECT_EQ(action, MOUSE_ACTION_WHEEL);
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(Sys_GetMouseSample(1, action, value));
    EXPECT_EQ(value, -1);
    ASSERT_TRUE(Sys_GetMouseSample(2, action, value));
    EXPECT_EQ(value, 1);
}

// Resizing a window with Shift held locks it to the nearest common ratio; letting go of Shift frees it again.
TEST_F(InputEvents, AShiftResizeLocksTheNearestRatioWhileShiftIsHeld) {
    SDL_Window* window = GLimp_Window();
    SDL_SetWindowSize(window, 850, 500);
    SDL_SyncWindow(window);
    // The modifier state is global to SDL, so it is reset in a destructor, which also runs when an
    // ASSERT leaves the test early.
    struct Reset {
        ~Reset() { SDL_SetModState(SDL_KMOD_NONE); }
    } resetModifiers;
    // A resize event carries no modifiers, so Shift has to be set in SDL's own state.
    SDL_SetModState(SDL_KMOD_LSHIFT);
    PushWindowEvent(SDL_EVENT_WINDOW_RESIZED);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    float minAspect = 0.0f, maxAspect = 0.0f;
    ASSERT_TRUE(SDL_GetWindowAspectRatio(window, &minAspect, &maxAspect));
    EXPECT_FLOAT_EQ(minAspect, 16.0f / 9.0f) << "850 x 500 is 1.70";
    EXPECT_FLOAT_EQ(maxAspect, 16.0f / 9.0f);

    PushKey(SDL_SCANCODE_A, true, SDL_KMOD_LSHIFT);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    ASSERT_TRUE(SDL_GetWindowAspectRatio(window, &minAspect, &maxAspect));
    EXPECT_FLOAT_EQ(minAspect, 16.0f / 9.0f) << "a key pressed with Shift held keeps the lock";

    // No event is pushed after this: the pump itself has to notice that Shift is up. SDL reports 0
    // for both limits when the ratio is free.
    SDL_SetModState(SDL_KMOD_NONE);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    ASSERT_TRUE(SDL_GetWindowAspectRatio(window, &minAspect, &maxAspect));
    EXPECT_EQ(minAspect, 0.0f) << "without Shift the window is free";
    EXPECT_EQ(maxAspect, 0.0f);
}

TEST_F(InputEvents, TextBytesBecomeCharacters) {
    SDL_Event event = WindowEventOf(SDL_EVENT_TEXT_INPUT);
    // The second letter is two bytes in UTF-8, and each byte becomes its own character event with
    // a value from 0 to 255: 0xc3 is 195, where a signed char would give -61.
    event.text.text = "h\xc3\xa9";
    ASSERT_TRUE(SDL_PushEvent(&event));
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_EQ(Describe(TakeEvents()), "c104 c195 c169 ");
}

TEST_F(InputEvents, WindowEventsSetFocusAndCloseQuits) {
    PushWindowEvent(SDL_EVENT_WINDOW_FOCUS_LOST);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_FALSE(Sys_InputState().activeApp);
    EXPECT_FALSE(Sys_InputState().mouseInWindow);
    // Asked for without focus, the release is noted at once; the focus gain further down has to
    // clear it again.
    Sys_SetMouseGrab(false);
    EXPECT_TRUE(Sys_InputState().mouseReleased);
    PushWindowEvent(SDL_EVENT_WINDOW_FOCUS_GAINED);
    PushWindowEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED);
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_TRUE(Sys_InputState().activeApp);
    EXPECT_FALSE(Sys_InputState().mouseReleased) << "focus gain cancels a release request";
    // Closing the window just buffers a command, which is recorded when the buffer runs.
    RunBuffered();
    EXPECT_EQ(recorded(), std::vector<std::string>{"quit"});
}

TEST_F(InputEvents, ButtonsCountOnlyWhenCapturedOrInAMenu) {
    SDL_Event event = ButtonDown(SDL_BUTTON_LEFT);
    ASSERT_TRUE(SDL_PushEvent(&event));
    ASSERT_TRUE(Sys_PumpSDLEvents());
    EXPECT_EQ(Describe(TakeEvents()), "");
    EXPECT_EQ(Sys_PollMouseSamples(), 0);
}

// The console closes in one frame and the capture is taken after the next frame's events: a press among those
// events is the player's, and is not lost; while the mouse is still let go (the console open) it does not count.
TEST_F(InputEvents, APressCountsOnceTheMouseIsWantedBackBeforeTheCaptureIsTaken) {
    cvars->SetBool("in_mouse", true);
    Sys_StartInput();
    // The same press is tried with the mouse let go and then wanted back. The order leaves the
    // request standing, so the update after the loop can take the capture.
    for (const bool wanted : {false, true}) {
        Sys_SetMouseGrab(wanted);
        // The queue and the samples are separate stores, and both are emptied so that each pass
        // counts its own press.
        Sys_ResetEventQueue();
        Sys_ResetInputQueues();
        SDL_Event event = ButtonDown(SDL_BUTTON_LEFT);
        ASSERT_TRUE(SDL_PushEvent(&event));
        ASSERT_TRUE(Sys_PumpSDLEvents());
        ASSERT_FALSE(Sys_InputState().mouseGrabbed) << "the capture waits for the update after the pump";
        EXPECT_EQ(Describe(TakeEvents()), wanted ? "k187d " : "") << "wanted back: " << wanted;
        EXPECT_EQ(Sys_PollMouseSamples(), wanted ? 1 : 0) << "wanted back: " << wanted;
    }
    Sys_UpdateMouseGrab();
    EXPECT_TRUE(Sys_InputState().mouseGrabbed) << TestHost().common.Output();
}

TEST_F(InputEvents, TheRightAltKeyFollowsTheKeyboardLanguage) {
    for (const auto& [language, key] : {std::pair{"german", K_RIGHTALT}, std::pair{"english", K_ALT}}) {
        cvars->SetString("sys_lang", language);
        // The language is applied by this call after the cvar is set. Right Alt then reads as a
        // key of its own for German and as plain Alt for English.
        Sys_ApplyKeyboardLanguage();
        PushKey(SDL_SCANCODE_RALT, true, SDL_KMOD_RALT);
        ASSERT_TRUE(Sys_PumpSDLEvents());
        EXPECT_EQ(Describe(TakeEvents()), "") << "Alt keys reach the queue through the poll";
        ASSERT_EQ(Sys_PollKeySamples(), 1);
        int polled = 0;
        bool down = false;
        EXPECT_EQ(Sys_GetKeySample(0, polled, down), key) << language;
        EXPECT_EQ(Describe(TakeEvents()), "k" + std::to_string(key) + "d ");
    }
}

TEST_F(InputEvents, TheGameCapturesTheMouseWhenAskedAndGetsRelativeMotion) {
    cvars->SetBool("in_mouse", true);
    Sys_StartInput();
    EXPECT_TRUE(PrintedLine("mouse: SDL3 initialized."));
    EXPECT_FALSE(Sys_InputState().mouseGrabbed) << "a window holds no capture until the engine asks";
    // This is a request; the capture is taken by the update on the next line.
    Sys_SetMouseGrab(true);
    Sys_UpdateMouseGrab();
    ASSERT_TRUE(Sys_InputState().mouseGrabbed) << TestHost().common.Output();
    EXPECT_TRUE(SDL_GetWindowRelativeMouseMode(GLimp_Window()));

    SDL_Event motion = WindowEventOf(SDL_EVENT_MOUSE_MOTION);
    motion.motion.xrel = 2.7f;
    motion.motion.yrel = -1.5f;
    Sys_ResetEventQueue();
    Sys_ResetInputQueues();
    // Handed straight to the handler instead of through SDL's queue, after both stores are
    // emptied, so the next event is this motion. Rounding down would turn -1.5 into -2, where -1
    // is expected.
    Sys_HandleSDLEvent(motion);
    const zkSysEvent event = Sys_NextEvent();
    EXPECT_EQ(event.type, SE_MOUSE);
    EXPECT_EQ(event.value, 2) << "truncated toward zero";
    EXPECT_EQ(event.value2, -1);

    Sys_SetMouseGrab(false);
    EXPECT_FALSE(Sys_InputState().mouseGrabbed) << "a release happens at once";
    EXPECT_FALSE(SDL_GetWindowRelativeMouseMode(GLimp_Window()));
}

TEST_F(InputEvents, WithoutAWindowNothingIsPumped) {
    // Input stops while the window still exists, and the window goes after it. With no window
    // left, the pump returns false.
    Sys_StopInput();
    GLimp_Shutdown();
    EXPECT_FALSE(Sys_PumpSDLEvents());
}

}  // namespace
