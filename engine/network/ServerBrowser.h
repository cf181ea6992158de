#ifndef ENGINE_NETWORK_SERVERBROWSER_H
#define ENGINE_NETWORK_SERVERBROWSER_H

// What the session's menus ask of the network client: the server browser's
// scans, filter, sort and details, the update check, and keeping the
// connection alive while a map loads. The engine's implementation forwards
// to the async client and its server list; menu tests install a recorder.

class zkUserInterface;

class zkServerBrowser {
public:
    virtual ~zkServerBrowser() = default;

    // Asks master server 0 for its list and scans it.
    virtual void GetNETServers() = 0;
    // Queries the servers of the last master list again.
    virtual void NetScan() = 0;
    // Rebuilds the shown list from the filter cvars.
    virtual void ApplyFilter() = 0;
    // 0 ping, 1 server name, 2 players, 3 game type, 4 map, 5 game: the
    // current key again reverses the order, another sorts ascending.
    virtual void SetSorting(int key) = 0;
    // Writes the selected server's details into the menu.
    virtual void GUIUpdateSelected() = 0;
    // Without fromMenu a check that was already made only says so.
    virtual void SendVersionCheck(bool fromMenu) = 0;
    // The menu whose list widget and variables show the servers.
    virtual void GUIConfig(zkUserInterface* gui, const char* listName) = 0;
    virtual void KeepAliveWhileLoading() = 0;
};

extern zkServerBrowser* serverBrowser;

#endif
