#ifndef ENGINE_NETWORK_SERVERHOST_H
#define ENGINE_NETWORK_SERVERHOST_H

// What the async server needs from the rest of the engine: the session's
// dictionaries, stopping the session's game, loading the map, and the
// system clock. The engine's host forwards to the session; tests install
// their own with a clock they drive.

class zkDict;

class zkServerHost {
public:
    virtual ~zkServerHost() = default;

    virtual zkDict& ServerInfo() = 0;
    virtual zkDict& SyncedCVars() = 0;
    virtual zkDict& UserInfo(int clientNum) = 0;
    // Ends the session's game (which kills the server and the client).
    virtual void StopSession() = 0;
    // Loads the map named by the server info for the server.
    virtual void LoadMap() = 0;
    virtual int Milliseconds() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The host the server uses; the session's unless a test swaps it.
extern zkServerHost* serverHost;

#endif
