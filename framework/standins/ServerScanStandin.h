#ifndef FRAMEWORK_STANDINS_SERVERSCANSTANDIN_H
#define FRAMEWORK_STANDINS_SERVERSCANSTANDIN_H

// Stand-in until asynchronous networking exists: the server browser and the
// update check that the main menu drives. Each request says in one line that
// networking is not built yet. Asynchronous networking replaces this file
// with its server scanner and async client.

class zkServerScan {
public:
    virtual ~zkServerScan() = default;

    // Asks the master servers for the internet server list.
    virtual void RequestInternetList() = 0;
    // Queries the known internet servers again.
    virtual void RefreshInternetList() = 0;
    // Rebuilds the shown list from the filter cvars.
    virtual void ApplyFilter() = 0;
    // Column 0 ping, 1 server name, 2 players, 3 game type, 4 map, 5 game:
    // the current column again flips the direction, a new one sorts ascending.
    virtual void SetSorting(int column) = 0;
    // Fills the main menu's details of the selected server.
    virtual void ShowSelectedServer() = 0;
};

class zkAsyncClient {
public:
    virtual ~zkAsyncClient() = default;

    // Asks the update server for a newer version. Without fromMenu a check
    // that was already made only says so.
    virtual void SendVersionCheck(bool fromMenu) = 0;
};

extern zkServerScan* serverScan;
extern zkAsyncClient* asyncClient;

#endif
