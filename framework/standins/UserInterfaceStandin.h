#ifndef FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H
#define FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H

// Stand-in until the GUI system exists: the GUI manager's start and stop,
// and a GUI's cursor.
// The GUI system replaces this file with its own interface and object.

class zkUserInterfaceManager {
public:
    virtual ~zkUserInterfaceManager() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
};

// One GUI; only its cursor is reached yet (the platform warps the system
// cursor to it when a menu opens).
class zkUserInterface {
public:
    virtual ~zkUserInterface() = default;

    // Cursor position in the GUI's 640 x 480 units.
    virtual float CursorX() = 0;
    virtual float CursorY() = 0;
    virtual void SetCursor(float x, float y) = 0;
};

extern zkUserInterfaceManager* uiManager;

#endif
