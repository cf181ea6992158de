#ifndef ENGINE_NETWORK_CLIENTHOST_H
#define ENGINE_NETWORK_CLIENTHOST_H

// What the async client needs from the rest of the engine: the session's
// dictionaries (which the server side also uses in a listen server), its
// game and menus, its message boxes, the network menu and the system clock.
// The engine's host forwards to the session; tests install their own with a
// clock they drive and boxes that answer at once.

#include "engine/session/Session.h"

class zkDict;
struct zkBackgroundDownload;
class zkUserInterface;

class zkClientHost {
public:
    virtual ~zkClientHost() = default;

    virtual zkDict& ServerInfo() = 0;
    virtual zkDict& SyncedCVars() = 0;
    virtual zkDict& UserInfo(int clientNum) = 0;
    // Ends the session's game (which disconnects the client).
    virtual void StopSession() = 0;
    // The main menu without the intro.
    virtual void StartMainMenu() = 0;
    // Loads the map the server info names.
    virtual void ExecuteMapChange(bool noFadeWipe) = 0;
    virtual void SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) = 0;
    // The chosen reply, or null.
    virtual const char* MessageBox(messageBoxType_t type, const char* message, const char* title, bool wait,
                                   const char* fireCommand) = 0;
    virtual void CloseMessageBox() = 0;
    // Runs the progress box until the queued download is no longer running.
    virtual void ShowDownloadProgress(zkBackgroundDownload* download, const char* title, int progressFrom,
                                      int progressTo) = 0;
    // "guis/netmenu.gui", loaded when missing; null when it cannot be.
    virtual zkUserInterface* NetworkMenu() = 0;
    virtual void MuteSound() = 0;
    virtual int Milliseconds() = 0;
};

// The host the client uses; the session's unless a test swaps it.
extern zkClientHost* clientHost;

#endif
