#ifndef UI_USERINTERFACELOCAL_H
#define UI_USERINTERFACELOCAL_H

// One GUI as its window tree sees it: the state dictionary that bound
// window variables mirror, the desktop window, the GUI time, the command
// text that time events leave for the caller, and the few switches that
// script commands flip. Loading a GUI file, events, drawing and the
// public user-interface interface are built on top of this object.

#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"

class zkWindow;
class zkWinVec4;

class zkUserInterfaceLocal {
public:
    zkUserInterfaceLocal();
    ~zkUserInterfaceLocal();

    zkUserInterfaceLocal(const zkUserInterfaceLocal&) = delete;
    zkUserInterfaceLocal& operator=(const zkUserInterfaceLocal&) = delete;

    const char* GetSourceFile() const { return source.c_str(); }
    void SetSourceFile(const char* name) { source = name; }
    zkDict& GetStateDict() { return state; }

    zkWindow* GetDesktop() const { return desktop; }
    // Takes ownership; the previous desktop is deleted.
    void SetDesktop(zkWindow* window);

    // GUI time in milliseconds.
    int GetTime() const { return time; }
    void SetTime(int msec) { time = msec; }

    // The mouse cursor in the GUI's virtual screen.
    float CursorX() const { return cursorX; }
    float CursorY() const { return cursorY; }
    void SetCursor(float x, float y) {
        cursorX = x;
        cursorY = y;
    }

    bool IsActive() const { return active; }
    void SetActive(bool on) { active = on; }
    bool IsInteractive() const { return interactive; }
    void SetInteractive(bool on) { interactive = on; }

    // Runs the named event on the desktop.
    void HandleNamedEvent(const char* eventName);

    // Command text that time events collect between two input events.
    zkStr& PendingCommand() { return pendingCommand; }

    // The colour a "setlightcolor" statement chose; null when none.
    zkWinVec4* lightColorVar = nullptr;

private:
    zkStr source;
    zkDict state;
    zkWindow* desktop = nullptr;
    zkStr pendingCommand;
    int time = 0;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    bool active = false;
    bool interactive = false;
};

#endif
