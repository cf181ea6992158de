#ifndef SYS_SDL_INPUTEVENTS_H
#define SYS_SDL_INPUTEVENTS_H

// Keyboard, mouse and window events. Once per frame the event pump drains
// SDL's queue and turns each event into engine terms, both into the system
// event queue (for the console, GUIs and bindings) and into the sample rings
// (for the user-command generator). This file also owns mouse capture: a
// game that has the mouse grabs it in relative mode; with a menu up the
// system cursor moves the menu's cursor in its 640 x 480 space.

union SDL_Event;

// Drains SDL's events; false without a window (nothing is read then).
bool Sys_PumpSDLEvents();
// One SDL event, as the pump handles it.
void Sys_HandleSDLEvent(const SDL_Event& event);
void Sys_HandleWindowEvent(const SDL_Event& event);

// Input start-up after the window exists, and its shutdown.
void Sys_StartInput();
void Sys_StopInput();
// The engine's request to capture the mouse (or not) in a window.
void Sys_SetMouseGrab(bool grab);
// Brings the capture in line with the wanted state; once per frame.
void Sys_UpdateMouseGrab();
void Sys_ReleaseMouse();
// Empties the rings and poll arrays and clears the menu cursor.
void Sys_ResetInputQueues();
// Stops SDL text input when this layer started it.
void Sys_StopTextInput();
// The window became active (window creation).
void Sys_SetAppActive(bool active);

// What the input layer believes about the window and the mouse.
struct zkInputState {
    bool activeApp;
    bool mouseReleased;
    bool mouseGrabbed;
    bool mouseInWindow;
    bool menuCursorShown;
    bool guiCursorValid;
    float guiCursorX, guiCursorY;
    bool warpPending;
};
zkInputState Sys_InputState();

#endif
