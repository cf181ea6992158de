#ifndef FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H
#define FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H

// Stand-in until the GUI system exists: the GUI manager's start and stop,
// listing and reloading, a GUI's cursor and redraw, and the count of GUIs
// being drawn on world surfaces.
// The GUI system replaces this file with its own interface and object.

class zkUserInterfaceManager {
public:
    virtual ~zkUserInterfaceManager() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Prints the loaded GUIs.
    virtual void ListGuis() = 0;
    // Reloads every GUI (all) or only those whose file changed.
    virtual void Reload(bool all) = 0;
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
    // Draws the GUI through the render system's 2D calls; the stand-in draws nothing.
    virtual void Redraw(int /*time*/) {}
};

// True adds one to the count of GUIs being drawn on world surfaces, false
// takes one away while it is above 0.
void SetGuiWorldSurfaceDrawing(bool raise);
int GuiWorldSurfaceDrawingCount();

extern zkUserInterfaceManager* uiManager;

#endif
