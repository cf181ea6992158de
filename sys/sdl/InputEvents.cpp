/*
 * Turns SDL events into the engine's queued events and into samples for the polled input rings,
 * and decides when the mouse is captured. Sys_PumpSDLEvents drains SDL and hands each event to a
 * handler by type; Sys_UpdateMouseGrab separately brings the capture in line with what the engine
 * wants. Both share the state in glue, where a captured mouse delivers relative motion and a free
 * one over a menu delivers differences between mapped cursor positions. Anything that makes the
 * last mapped position stale has to clear it, or the next motion would arrive as a jump.
 */
#include "sys/sdl/InputEvents.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdlib>

#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sys/events/EventQueue.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "engine/session/Session.h"
#include "ui/UserInterface.h"
#include "sys/sdl/Controllers.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/GuiMetrics.h"
#include "sys/sdl/InputRings.h"
#include "sys/sdl/KeyMap.h"

// Switches off capture only: motion over an open menu is still handled when this is 0.
zkCVar in_mouse("in_mouse", "1", CVAR_BOOL | CVAR_SYSTEM, "enable mouse input");

namespace {

constexpr int SHIFT_MODIFIER_BITS = 0x0003;
// The motion event answering a warp lands within this of its target.
constexpr float WARP_TOLERANCE = 1.0f;
constexpr int FIRST_SDL_MOUSE_BUTTON = 1;
// Indexed by SDL's button number minus one. SDL counts left, middle, right, so the middle button
// gives K_MOUSE3 and the right one K_MOUSE2.
constexpr int MOUSE_BUTTON_KEYS[] = {K_MOUSE1, K_MOUSE3, K_MOUSE2, K_MOUSE4, K_MOUSE5};

struct zkInputGlue {
    bool activeApp = false;
    // The engine's request to leave the mouse free; in full screen CaptureWanted does not look at
    // it.
    bool mouseReleased = false;
    // A copy of the window's real state, read back through WindowCaptured after each change
    // because SDL may refuse one.
    bool mouseGrabbed = false;
    bool mouseInWindow = true;
    // Whether a menu was active at the last Sys_UpdateMouseGrab; window changes reset it so that
    // the cursor can be placed anew.
    bool menuCursorShown = false;
    // While false, the next menu motion only records a starting position and delivers nothing.
    bool guiCursorValid = false;
    float guiCursorX = 0.0f, guiCursorY = 0.0f;
    // The part of a menu motion lost to rounding, added to the next one.
    float guiCursorFracX = 0.0f, guiCursorFracY = 0.0f;
    // Set from a warp until the next menu motion, which is either the warp's own echo or real
    // movement.
    bool warpPending = false;
    float warpX = 0.0f, warpY = 0.0f;
    bool textInputStarted = false;
};

zkInputGlue glue;

bool MenuActive() {
    return session != nullptr && session->IsMenuActive();
}

// Also forgets a pending warp, since its target belongs to the position being dropped.
void ClearMenuCursor() {
    glue.guiCursorValid = false;
    glue.guiCursorX = glue.guiCursorY = 0.0f;
    glue.guiCursorFracX = glue.guiCursorFracY = 0.0f;
    glue.warpPending = false;
    glue.warpX = glue.warpY = 0.0f;
}

// Either half of a capture counts, so a half-taken one is still seen and released.
bool WindowCaptured(SDL_Window* window) {
    return window != nullptr && (SDL_GetWindowMouseGrab(window) || SDL_GetWindowRelativeMouseMode(window));
}

void UpdateCursorVisibility() {
    SDL_Window* window = GLimp_Window();
    if (window == nullptr) {
        return;
    }
    // A captured mouse hides the system cursor in any case. Over a menu it is hidden only while
    // the application is active and, in a window, while the pointer is inside; elsewhere the user
    // needs to see it.
    const bool hide = WindowCaptured(window) ||
                      (MenuActive() && glue.activeApp && (GLimp_IsFullscreen() || glue.mouseInWindow));
    if (hide) {
        SDL_HideCursor();
    } else {
        SDL_ShowCursor();
    }
}

void QueueKey(int key, bool down) {
    Sys_QueEvent(0, SE_KEY, key, down ? 1 : 0, 0, nullptr);
}

// Only ever clears the lock, for instance when Shift is let go; setting it is left to
// Sys_PumpSDLEvents, which knows whether a resize took place.
void CheckAspectLockAfterKey() {
    SDL_Window* window = GLimp_Window();
    const bool shiftResize = window != nullptr && !GLimp_IsFullscreen() &&
                             cvarSystem->GetInteger("r_borderless") == 0 &&
                             (SDL_GetModState() & SHIFT_MODIFIER_BITS) != 0;
    if (!shiftResize) {
        GLimp_ClearAspectLock();
    }
}

void HandleKey(const SDL_KeyboardEvent& event) {
    const int key = Sys_MapScancode(event.scancode, Sys_RightAltKey());
    // Alt+Enter toggles full screen and returns, so this press reaches neither the queue nor the
    // rings. Repeats are excluded, or holding the keys would switch back and forth. The new value
    // comes from the mode actually in use, not from the cvar.
    if (event.down && event.scancode == SDL_SCANCODE_RETURN && !event.repeat && (event.mod & KEYMOD_ALT_BITS) != 0) {
        cvarSystem->SetBool("r_fullscreen", !glConfig.isFullscreen);
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "vid_restart partial\n");
        return;
    }
    // Keys that are to reach the queue only by polling are held back here, but their sample is
    // still written below.
    if (key != 0 && !Sys_KeyReachesQueueOnlyByPoll(key)) {
        QueueKey(key, event.down);
    }
    if (event.down && key != 0) {
        // Some keys produce a character on the press itself; it is queued after the key event.
        // Typed text comes separately through HandleText.
        const int character = Sys_KeyDownCharacter(key, event.mod);
        if (character != 0) {
            Sys_QueEvent(0, SE_CHAR, character, 0, 0, nullptr);
        }
    }
    if (key != 0) {
        Sys_WriteKeySample(key, event.down);
    }
    CheckAspectLockAfterKey();
}

void HandleText(const SDL_TextInputEvent& event) {
    // SDL delivers UTF-8 and each byte becomes its own event. The unsigned cast keeps bytes above
    // 127 positive: an e with acute accent arrives as 195 and then 169.
    for (const char* c = event.text; c != nullptr && *c != '\0'; c++) {
        Sys_QueEvent(0, SE_CHAR, static_cast<unsigned char>(*c), 0, 0, nullptr);
    }
}

// Feeds both consumers: one queued event carrying both axes, and a ring sample for each axis that
// moved.
void DeliverMotion(int x, int y) {
    if (x == 0 && y == 0) {
        return;
    }
    Sys_QueEvent(0, SE_MOUSE, x, y, 0, nullptr);
    if (x != 0) {
        Sys_WriteMouseSample(MOUSE_ACTION_DELTA_X, x);
    }
    if (y != 0) {
        Sys_WriteMouseSample(MOUSE_ACTION_DELTA_Y, y);
    }
}

// Menu-unit motion of the system cursor, with fractions carried over.
void HandleMenuMotion(float windowX, float windowY) {
    float gx = 0.0f;
    float gy = 0.0f;
    const bool mapped = Sys_WindowToGuiPoint(windowX, windowY, gx, gy);
    // This is the echo of our own warp. It only refreshes the starting position, because the menu
    // cursor was already set when the warp was made and delivering the motion would move it twice.
    if (glue.warpPending && std::fabs(windowX - glue.warpX) <= WARP_TOLERANCE &&
        std::fabs(windowY - glue.warpY) <= WARP_TOLERANCE) {
        glue.warpPending = false;
        if (mapped) {
            glue.guiCursorValid = true;
            glue.guiCursorX = gx;
            glue.guiCursorY = gy;
            glue.guiCursorFracX = glue.guiCursorFracY = 0.0f;
        }
        return;
    }
    glue.warpPending = false;
    if (!mapped) {
        ClearMenuCursor();
        return;
    }
    if (!glue.guiCursorValid) {
        glue.guiCursorValid = true;
        glue.guiCursorX = gx;
        glue.guiCursorY = gy;
        return;
    }
    // With half a menu unit per pixel, a first step of 0.5 rounds to 1 and carries -0.5; the next
    // step sums to 0 and delivers nothing. Two pixels thus move the cursor one unit, with no
    // drift.
    const float moveX = gx - glue.guiCursorX + glue.guiCursorFracX;
    const float moveY = gy - glue.guiCursorY + glue.guiCursorFracY;
    const int x = static_cast<int>(std::round(moveX));
    const int y = static_cast<int>(std::round(moveY));
    glue.guiCursorFracX = moveX - static_cast<float>(x);
    glue.guiCursorFracY = moveY - static_cast<float>(y);
    glue.guiCursorX = gx;
    glue.guiCursorY = gy;
    DeliverMotion(x, y);
}

void HandleMotion(const SDL_MouseMotionEvent& event) {
    if (WindowCaptured(GLimp_Window())) {
        // Relative motion makes the last menu position meaningless, so a menu opened later starts
        // afresh.
        ClearMenuCursor();
        DeliverMotion(static_cast<int>(event.xrel), static_cast<int>(event.yrel));
    } else if (MenuActive()) {
        HandleMenuMotion(event.x, event.y);
    }
}

// An active menu or in_mouse 0 rules capture out. Otherwise full screen always wants it, while a
// window wants it only when active and not released.
bool CaptureWanted() {
    if (MenuActive() || !in_mouse.GetBool()) {
        return false;
    }
    return GLimp_IsFullscreen() || (glue.activeApp && !glue.mouseReleased);
}

// A press made once the engine wants the mouse again (the console just closed, the window just regained focus)
// counts though the capture itself is only taken after this pump's events: dropped, the press would leave the
// button held with the game never told of it.
void HandleButton(const SDL_MouseButtonEvent& event) {
    if (!WindowCaptured(GLimp_Window()) && !CaptureWanted() && !MenuActive()) {
        return;
    }
    const int index = event.button - FIRST_SDL_MOUSE_BUTTON;
    // Buttons beyond the fifth have no key in the table and are dropped.
    if (index < 0 || index >= static_cast<int>(sizeof(MOUSE_BUTTON_KEYS) / sizeof(MOUSE_BUTTON_KEYS[0]))) {
        return;
    }
    const int key = MOUSE_BUTTON_KEYS[index];
    QueueKey(key, event.down);
    // The ring names a button by its distance from K_MOUSE1, so the left button is action 0.
    Sys_WriteMouseSample(key - K_MOUSE1, event.down ? 1 : 0);
}

void HandleWheel(const SDL_MouseWheelEvent& event) {
    const float amount = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    // Truncates towards zero, so an amount below one whole notch gives no step.
    const int steps = static_cast<int>(amount);
    if (steps == 0) {
        return;
    }
    const int key = steps > 0 ? K_MWHEELUP : K_MWHEELDOWN;
    // A wheel has no held state, so each notch is a full press and release. An amount of -2 queues
    // two K_MWHEELDOWN pairs but writes a single sample of -2.
    for (int i = 0; i < std::abs(steps); i++) {
        QueueKey(key, true);
        QueueKey(key, false);
    }
    Sys_WriteMouseSample(MOUSE_ACTION_WHEEL, steps);
}

// Moves the system cursor to where the active menu has its own cursor. Does nothing without a
// window, an active menu or usable metrics.
void Sys_WarpToGuiCursor() {
    SDL_Window* window = GLimp_Window();
    zkUserInterface* menu = window != nullptr && MenuActive() ? session->GetActiveMenu() : nullptr;
    guiViewMetrics metrics;
    if (menu == nullptr || !Sys_ComputeGuiMetrics(metrics)) {
        return;
    }
    float gx = menu->CursorX();
    float gy = menu->CursorY();
    Sys_ClampToVisibleGui(metrics, gx, gy);
    float x = 0.0f;
    float y = 0.0f;
    Sys_MapGuiToWindow(metrics, gx, gy, x, y);
    SDL_WarpMouseInWindow(window, x, y);
    // The target is remembered so that HandleMenuMotion can recognise the motion event SDL sends
    // for the warp.
    glue.warpPending = true;
    glue.warpX = x;
    glue.warpY = y;
    glue.guiCursorValid = true;
    glue.guiCursorX = gx;
    glue.guiCursorY = gy;
    glue.guiCursorFracX = glue.guiCursorFracY = 0.0f;
    glue.mouseInWindow = true;
    // The position may have been clamped to the visible range, so it is written back to keep the
    // menu's cursor and the system's together.
    menu->SetCursor(gx, gy);
}

// Focus and activity changes end the same way.
void CommonWindowEnding() {
    ClearMenuCursor();
    // With the position cleared as well, the next Sys_UpdateMouseGrab warps to the menu cursor,
    // unless a motion has set a new starting position first.
    glue.menuCursorShown = false;
    UpdateCursorVisibility();
    if (session != nullptr) {
        session->SelectActiveSoundWorld();
    }
}

void Capture(SDL_Window* window) {
    if (!SDL_SetWindowMouseGrab(window, true)) {
        common->Printf("SDL3: failed to grab mouse: %s\n", SDL_GetError());
        return;
    }
    if (!SDL_SetWindowRelativeMouseMode(window, true)) {
        common->Printf("SDL3: failed to enable relative mouse mode: %s\n", SDL_GetError());
        // Capture is both or nothing: the grab is undone, and the next Sys_UpdateMouseGrab that
        // still wants the mouse tries again.
        SDL_SetWindowMouseGrab(window, false);
        return;
    }
    SDL_HideCursor();
    // Reading the relative state resets it, which discards motion gathered before the capture.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    glue.mouseGrabbed = WindowCaptured(window);
    ClearMenuCursor();
    UpdateCursorVisibility();
}

}  // namespace

zkInputState Sys_InputState() {
    return {glue.activeApp,      glue.mouseReleased, glue.mouseGrabbed, glue.mouseInWindow, glue.menuCursorShown,
            glue.guiCursorValid, glue.guiCursorX,    glue.guiCursorY,   glue.warpPending};
}

void Sys_SetAppActive(bool active) {
    glue.activeApp = active;
}

// Returns false without polling when video or the window is not there.
bool Sys_PumpSDLEvents() {
    SDL_Window* window = GLimp_Window();
    if (!GLimp_VideoStarted() || window == nullptr) {
        return false;
    }
    Sys_ApplyJoystickCVarChange();
    bool resized = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Several resizes in one pump are gathered into a single aspect update after the loop,
        // when the metrics are current.
        resized = resized || event.type == SDL_EVENT_WINDOW_RESIZED;
        Sys_HandleSDLEvent(event);
    }
    GLimp_UpdateWindowMetrics();
    // The lock holds only for a plain window with Shift down. Without a resize in this pump an
    // existing lock is left as it is.
    if (GLimp_Window() == nullptr || GLimp_IsFullscreen() || cvarSystem->GetInteger("r_borderless") != 0 ||
        (SDL_GetModState() & SHIFT_MODIFIER_BITS) == 0) {
        GLimp_ClearAspectLock();
    } else if (resized) {
        GLimp_UpdateAspectLock();
    }
    return true;
}

void Sys_HandleSDLEvent(const SDL_Event& event) {
    if (event.type == SDL_EVENT_QUIT) {
        // Quitting is queued as a command, so the rest of the pending events are still handled
        // first.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "quit\n");
    } else if (event.type >= SDL_EVENT_WINDOW_FIRST && event.type <= SDL_EVENT_WINDOW_LAST) {
        Sys_HandleWindowEvent(event);
    } else if (event.type == SDL_EVENT_KEY_DOWN || event.type == SDL_EVENT_KEY_UP) {
        HandleKey(event.key);
    } else if (event.type == SDL_EVENT_TEXT_INPUT) {
        HandleText(event.text);
    } else if (event.type == SDL_EVENT_MOUSE_MOTION) {
        HandleMotion(event.motion);
    } else if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN || event.type == SDL_EVENT_MOUSE_BUTTON_UP) {
        HandleButton(event.button);
    } else if (event.type == SDL_EVENT_MOUSE_WHEEL) {
        HandleWheel(event.wheel);
    } else {
        Sys_HandleControllerEvent(event);
    }
}

void Sys_HandleWindowEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_WINDOW_MOVED:
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
            // A new window size or pixel density changes the mapping, so a position mapped under
            // the old one cannot be compared with the next.
            GLimp_UpdateWindowMetrics();
            ClearMenuCursor();
            glue.menuCursorShown = false;
            break;
        case SDL_EVENT_WINDOW_RESTORED:
            glue.activeApp = true;
            glue.mouseInWindow = true;
            GLimp_UpdateWindowMetrics();
            CommonWindowEnding();
            break;
        case SDL_EVENT_WINDOW_MOUSE_ENTER:
            glue.mouseInWindow = true;
            // Entering over a menu puts the system cursor on the menu's cursor, so the menu's does
            // not jump to the point of entry.
            if (MenuActive() && !WindowCaptured(GLimp_Window())) {
                Sys_WarpToGuiCursor();
            }
            UpdateCursorVisibility();
            break;
        case SDL_EVENT_WINDOW_MOUSE_LEAVE:
            glue.mouseInWindow = false;
            ClearMenuCursor();
            UpdateCursorVisibility();
            break;
        case SDL_EVENT_WINDOW_FOCUS_GAINED:
            glue.activeApp = true;
            // Keys released while another window had the focus sent no event here, so they would
            // otherwise stay down.
            keyInput->ClearStates();
            common->SetToolActive(false);
            glue.mouseInWindow = true;
            // Regaining focus cancels an earlier release; the capture itself is taken by the next
            // Sys_UpdateMouseGrab.
            glue.mouseReleased = false;
            CommonWindowEnding();
            break;
        case SDL_EVENT_WINDOW_FOCUS_LOST:
        case SDL_EVENT_WINDOW_MINIMIZED:
            // In a window this alone makes CaptureWanted false, so the next Sys_UpdateMouseGrab
            // frees the mouse.
            glue.activeApp = false;
            glue.mouseInWindow = false;
            CommonWindowEnding();
            break;
        case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "quit\n");
            break;
        default:
            break;
    }
}

// Compares the window's real capture with CaptureWanted and closes the gap, so it can be called
// repeatedly: once they agree, no capture call is made.
void Sys_UpdateMouseGrab() {
    SDL_Window* window = GLimp_Window();
    glue.mouseGrabbed = WindowCaptured(window);
    const bool wanted = CaptureWanted();
    if (glue.mouseGrabbed && !wanted) {
        Sys_ReleaseMouse();
    } else if (wanted && window != nullptr && !glue.mouseGrabbed) {
        Capture(window);
    }
    const bool menu = MenuActive();
    // Covers a menu that opened while the mouse was already free. If it was captured,
    // Sys_ReleaseMouse has just warped and set guiCursorValid, so no second warp follows.
    if (menu && !glue.menuCursorShown && !glue.guiCursorValid) {
        Sys_WarpToGuiCursor();
    } else if (!menu && glue.menuCursorShown) {
        ClearMenuCursor();
    }
    // Stored after the tests above, which need the previous value to notice a menu opening or
    // closing.
    glue.menuCursorShown = menu;
    UpdateCursorVisibility();
}

void Sys_ReleaseMouse() {
    SDL_Window* window = GLimp_Window();
    if (WindowCaptured(window)) {
        SDL_SetWindowRelativeMouseMode(window, false);
        SDL_SetWindowMouseGrab(window, false);
    }
    // The cursor goes to the menu's position only after relative mode has ended, since a warp is
    // meant for a free cursor.
    if (MenuActive()) {
        Sys_WarpToGuiCursor();
    } else {
        ClearMenuCursor();
    }
    glue.mouseGrabbed = WindowCaptured(window);
    UpdateCursorVisibility();
}

// Releasing takes effect at once, while asking for the mouse only clears the flag and waits for
// the next Sys_UpdateMouseGrab. The flag is set first because CaptureWanted reads it.
void Sys_SetMouseGrab(bool grab) {
    glue.mouseReleased = !grab;
    if (!grab) {
        Sys_UpdateMouseGrab();
    }
}

void Sys_StartInput() {
    common->Printf("\n------- Input Initialization -------\n");
    SDL_Window* window = GLimp_Window();
    glue.activeApp = true;
    glue.mouseReleased = false;
    glue.mouseGrabbed = WindowCaptured(window);
    glue.menuCursorShown = false;
    ClearMenuCursor();
    glue.mouseInWindow = true;
    UpdateCursorVisibility();
    // The flag keeps a repeated start from enabling text input twice; after a failure it stays
    // false and a later start tries again.
    if (window != nullptr && !glue.textInputStarted) {
        if (SDL_StartTextInput(window)) {
            glue.textInputStarted = true;
        } else {
            common->Printf("SDL3: text input could not be enabled: %s\n", SDL_GetError());
        }
    }
    if (in_mouse.GetBool()) {
        // In a window the mouse starts free until Sys_SetMouseGrab(true) or a focus gain. Full
        // screen ignores the flag and captures at once when no menu is active.
        glue.mouseReleased = true;
        Sys_UpdateMouseGrab();
        common->Printf("mouse: SDL3 initialized.\n");
    } else {
        common->Printf("Mouse control not active.\n");
    }
    Sys_StartControllers();
    Sys_ReportControllers();
    // The present cvar values have just been applied, so they must not count as pending changes.
    in_mouse.ClearModified();
    Sys_ClearJoystickCVarModified();
    // Comes last so that samples written during start-up are dropped, along with the menu position
    // and any warp made above.
    Sys_ResetInputQueues();
    common->Printf("------------------------------------\n");
}

void Sys_StopTextInput() {
    if (glue.textInputStarted) {
        if (SDL_Window* window = GLimp_Window()) {
            SDL_StopTextInput(window);
        }
        // Cleared even when the window is already gone, so that a later start enables text input
        // on the new one.
        glue.textInputStarted = false;
    }
}

void Sys_StopInput() {
    // The mouse is freed first, while the window can still take the calls, and the rings are
    // emptied last, once the controllers have stopped.
    Sys_ReleaseMouse();
    Sys_StopTextInput();
    Sys_StopControllers();
    Sys_ResetInputQueues();
}

void Sys_ResetInputQueues() {
    Sys_ClearInputRings();
    ClearMenuCursor();
    glue.mouseInWindow = true;
}
