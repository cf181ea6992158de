#ifndef FRAMEWORK_ASYNCNETWORK_H
#define FRAMEWORK_ASYNCNETWORK_H

// The asynchronous network as the framework and the session reach it:
// start-up, the per-frame run, shutdown and the few questions the rest of
// the engine asks. The engine's network layer implements it and owns the
// async server and client behind it.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkAsyncNetwork {
public:
    virtual ~zkAsyncNetwork() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // The network part of one engine frame: the client first, then the server.
    virtual void RunFrame() = 0;
    virtual bool IsServerActive() const = 0;
    virtual bool IsClientActive() const = 0;
    // Opens the server's UDP port; false when none could be opened.
    virtual bool OpenServerPort() = 0;
    // Drops every client and stops the server when it runs.
    virtual void KillServer() = 0;
    // Disconnects the async client and clears its state.
    virtual void ShutdownClient() = 0;
    // Turns both multiplayer cheat switches ("net_allowCheats" and "sv_cheats") on or off.
    virtual void SetCheatsAllowed(bool allowed) = 0;
    // While a map loads: keeps clients fed and answers out-of-band requests.
    virtual void ServerPacifierUpdate() {}
    // The client whose view this program draws: the async client's own
    // number while it runs; on a dedicated server net_serverDrawClient when
    // that client is in the game, else -1; otherwise 0.
    virtual int LocalViewClient() const { return 0; }
    // The network statistics overlay: the local server's lines while it
    // runs, else the client's while it runs, else none.
    virtual void StatsLines(zkList<zkStr>& lines) const { lines.Clear(); }
};

extern zkAsyncNetwork* asyncNetwork;

#endif
