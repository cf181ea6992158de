#ifndef FRAMEWORK_CONSOLE_CONSOLE_H
#define FRAMEWORK_CONSOLE_CONSOLE_H

// The in-game console's interface: the drop-down text window with its
// scroll-back, notify lines, edit line and history. Only the engine reaches
// it (the game module has no pointer to it). The slot order is fixed.

struct zkSysEvent;

class zkConsole {
public:
    virtual ~zkConsole() = default;                                            // 0

    virtual void Init() = 0;                                                   // 1
    // Saves the history and removes the console's commands.
    virtual void Shutdown() = 0;                                               // 2
    // Finds the glyph sheet and fills; Draw does nothing until this has run.
    virtual void LoadMaterials() = 0;                                          // 3
    // Whether the console consumed the event; forceAccept takes every event.
    virtual bool ProcessEvent(const zkSysEvent* event, bool forceAccept) = 0;  // 4
    // The console is open and takes the keyboard.
    virtual bool IsActive() const = 0;                                         // 5
    virtual void ClearNotifyLines() = 0;                                       // 6
    virtual void Close() = 0;                                                  // 7
    virtual void Draw(bool forceFullScreen) = 0;                               // 8
    virtual void Print(const char* text) = 0;                                  // 9
};

extern zkConsole* console;

#endif
