#ifndef FRAMEWORK_STANDINS_SESSIONSTANDIN_H
#define FRAMEWORK_STANDINS_SESSIONSTANDIN_H

// Stand-in until the session exists: the part of the session's interface
// that start-up, the frame, the print core and the event loop call, with an
// object that has no menus and runs no game; key presses run their
// bindings as they would in play. The session replaces this file
// with its own interface and object.

struct zkSysEvent;
class zkDemoFile;
class zkUserInterface;

class zkSession {
public:
    virtual ~zkSession() = default;

    // Registers the session commands and prepares the menus.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // Ends the current game, demo and network session.
    virtual void Stop() = 0;
    // Runs the game tics due since the last frame.
    virtual void Frame() = 0;
    // Draws and presents one frame.
    virtual void UpdateScreen(bool outOfSequence) = 0;
    virtual void UpdateLoadingProgress() = 0;
    virtual bool ProcessEvent(const zkSysEvent* event) = 0;
    virtual void StartMenu(bool playIntro) = 0;
    // GUI events while the network layer runs the game.
    virtual void RunMenuEvents() = 0;
    // A menu or message box is up.
    virtual bool IsMenuActive() const = 0;
    // The message box's GUI when one is up, else the active menu's, else null.
    virtual zkUserInterface* GetActiveMenu() = 0;
    // Plays the menu's or the game's sound world after a focus or activity change.
    virtual void SelectActiveSoundWorld() = 0;

    // The demo being recorded, null when none; the render system writes its
    // render-stream records into it.
    zkDemoFile* writeDemo = nullptr;
};

extern zkSession* session;

#endif
