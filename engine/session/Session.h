#ifndef ENGINE_SESSION_SESSION_H
#define ENGINE_SESSION_SESSION_H

// The session: the one object that turns the engine's services into a
// running game on the screen. It runs the game tics of every frame, draws the
// game view, the menus, the loading screen and the fades, changes maps and
// writes and reads save games. The effects library receives the same object
// and calls it by slot, so the declared order below is a binary contract:
// never reorder, insert or remove an operation.

#include <cstdint>

#include "baselib/containers/Dict.h"
#include "framework/input/UsercmdGen.h"

class zkDemoFile;
struct zkSysEvent;
class zkUserInterface;
struct zkBackgroundDownload;

constexpr int MAX_SESSION_CLIENTS = 32;

// What a map is started from, kept across map changes and written into save
// games and command demos.
struct sessionSpawnInfo_t {
    zkDict serverInfo;
    zkDict syncCvars;
    zkDict clientUserInfo[MAX_SESSION_CLIENTS];
    zkDict clientPersistentInfo[MAX_SESSION_CLIENTS];
    userCommand_t spawnCommands[MAX_SESSION_CLIENTS];
};
static_assert(sizeof(userCommand_t) * MAX_SESSION_CLIENTS == 1024);

// One logged tic: its command and the hash the game frame returned for it.
struct ticLogEntry_t {
    userCommand_t command;
    int32_t consistencyHash;
};
static_assert(sizeof(ticLogEntry_t) == 36);

// The number callers pass to MessageBox.
enum messageBoxType_t : int {
    MSGBOX_OK = 0,
    MSGBOX_CANCEL = 1,
    MSGBOX_OK_CANCEL = 2,
    MSGBOX_YES_NO = 3,
    MSGBOX_PROMPT = 4,
    MSGBOX_NO_BUTTONS = 6,
    MSGBOX_WAIT = 7,
};

// The title of the box that shows an error to the player.
constexpr const char* ERROR_BOX_TITLE = "Error";

// A command text a GUI returned, answered by whoever installed the menu; a
// null answer lets the session go on with its own handling.
using menuCommandHandler_t = const char* (*)(const char* command);

class zkSession {
public:
    virtual ~zkSession() = default;                                                                  // 0
    virtual void Init() = 0;                                                                         // 1
    virtual void Shutdown() = 0;                                                                     // 2
    // Ends the current game, demo and network session.
    virtual void Stop() = 0;                                                                         // 3
    // Draws and presents one frame.
    virtual void UpdateScreen(bool outOfSequence) = 0;                                               // 4
    // Keep the loading screen moving while a map loads; nothing otherwise.
    virtual void UpdateLoadingProgress() = 0;                                                        // 5
    virtual void BeginLoadingProgress(int total) = 0;                                                // 6
    virtual void AddLoadingProgress(int count) = 0;                                                  // 7
    virtual void FinishLoadingProgress() = 0;                                                        // 8
    // Runs the game tics due since the last frame.
    virtual void Frame() = 0;                                                                        // 9
    virtual bool IsMultiplayer() = 0;                                                                // 10
    virtual bool IsLoadingSaveGame() const = 0;                                                      // 11
    // A menu, a message box or the test GUI is up.
    virtual bool IsMenuActive() const = 0;                                                           // 12
    // The test GUI when set, else the active menu (the message box while one is up).
    virtual zkUserInterface* GetActiveMenu() = 0;                                                    // 13
    virtual bool ProcessEvent(const zkSysEvent* event) = 0;                                          // 14
    virtual void StartMenu(bool playIntro) = 0;                                                      // 15
    virtual void SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) = 0;                     // 16
    // GUI events of the active menu; also run while the network layer runs the game.
    virtual void RunMenuEvents() = 0;                                                                // 17
    // The chosen reply, or null; the text is valid until the next box.
    virtual const char* MessageBox(messageBoxType_t type, const char* message, const char* title = nullptr,
                                   bool wait = false, const char* fireCommand = nullptr,
                                   const char* cancelCommand = nullptr, bool network = false) = 0;   // 18
    virtual void CloseMessageBox() = 0;                                                              // 19
    virtual void ShowDownloadProgress(zkBackgroundDownload* download, const char* title, int progressFrom,
                                      int progressTo) = 0;                                           // 20
    // Plays the menu's or the game's sound world after a focus or activity change.
    virtual void SelectActiveSoundWorld() = 0;                                                       // 21
    // The main thread stalled: the next frame skips msec / 16 tics instead of running them.
    virtual void AddTimeHitch(int msec) = 0;                                                         // 22
    // "maps/" and the map name, without extension; empty with no map loaded.
    virtual const char* GetCurrentMapName() = 0;                                                     // 23
    virtual int GetSaveGameVersion() = 0;                                                            // 24

    // The render demo being recorded, null when none; the render system
    // writes each frame's 2D pictures into it.
    zkDemoFile* demoWriter = nullptr;
};

// The engine's session.
extern zkSession* session;

#endif
