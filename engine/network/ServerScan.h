#ifndef ENGINE_NETWORK_SERVERSCAN_H
#define ENGINE_NETWORK_SERVERSCAN_H

// The list of servers the multiplayer browser shows. The async client owns
// one: it feeds it the addresses of a master's list and the "infoResponse"
// answers it receives, and the session's menu asks it to scan, filter and
// sort. A LAN scan broadcasts once and collects answers for a second; a
// scan of the master's list asks each address in turn, at most 32 at a
// time, each given up after a second.
//
// Filter and sort decide which servers the list widget shows and in which
// order; each row's identifier is the server's index in the scan, and the
// selected server's details go to GUI variables.

#include <vector>

#include "baselib/containers/Dict.h"
#include "engine/network/NetworkProtocol.h"
#include "sys/Sys.h"

class zkUserInterface;
class zkListGUI;

struct scannedServer_t {
    netAdr address{};
    zkDict serverInfo;
    int ping = 0;
    int listId = 0;
    int clients = 0;
    char nickname[MAX_ASYNC_CLIENTS][32] = {};
    short pings[MAX_ASYNC_CLIENTS] = {};
    int rate[MAX_ASYNC_CLIENTS] = {};
    int OSMask = 0;
    int challenge = 0;
};

struct masterListEntry_t {
    netAdr address{};
    int listId = 0;
    int time = 0;
};

enum serverSortKey_t : int {
    SORT_PING = 0,
    SORT_SERVERNAME = 1,
    SORT_PLAYERS = 2,
    SORT_GAMETYPE = 3,
    SORT_MAP = 4,
    SORT_GAME = 5,
};

class zkServerScan {
public:
    enum scanState_t : int {
        IDLE = 0,
        INIT_WAIT = 1,  // the client's port was just opened: the scan starts a second later
        LAN_SCAN = 2,
        NET_SCAN = 3,
    };
    static constexpr int MAX_OUTSTANDING = 32;
    static constexpr int ANSWER_WAIT_MS = 1000;
    static constexpr int LAN_SCAN_MS = 1000;
    static constexpr int INIT_WAIT_MS = 1000;
    static constexpr int MASTER_LIST_WAIT_MS = 10000;
    static constexpr int MASTER_LIST_GAP_MS = 1500;
    static constexpr int SELECTED_PLAYERS = 8;

    void AddServer(int listId, const char* text);
    // The new server's index; 0 when the answer is ignored, 1 for a
    // duplicate LAN answer.
    int InfoResponse(const scannedServer_t& server);
    void NetScan();
    void SetupLANScan();
    void StartServers(bool useTimeout);
    void RunFrame();
    void ApplyFilter();
    void SetSorting(int key);
    void GUIConfig(zkUserInterface* gui, const char* name);
    void GUIUpdateSelected();
    int GetChallenge() const { return challenge; }
    void Shutdown();
    void LocalClear();
    void Clear();
    bool IsFiltered(const scannedServer_t& server) const;

    int Num() const { return static_cast<int>(servers.size()); }
    const scannedServer_t& GetServer(int index) const { return servers[static_cast<size_t>(index)]; }
    int GetState() const { return scanState; }
    int GetSortKey() const { return sortKey; }
    bool IsSortAscending() const { return sortAscending; }
    const std::vector<int>& GetSortedServers() const { return sortedServers; }
    // The servers offered to the list since it was last cleared, in order.
    const std::vector<int>& GetShownServers() const { return shownServers; }
    int GetOutstanding() const { return netInfo.GetNumPairs(); }
    // Addresses of the master's list received so far.
    int NumListed() const { return static_cast<int>(netServers.size()); }

private:
    void Offer(int index);
    void SendNextRequests(int now);
    void EndNetScan();
    void SortServers();
    bool Less(int a, int b) const;
    int Selection() const;

    std::vector<scannedServer_t> servers;
    int scanState = IDLE;
    bool incomingNet = false;
    bool incomingUseTimeout = false;
    int incomingLastTime = 0;
    int lanPingTime = -1;
    zkDict netInfo;
    std::vector<masterListEntry_t> netServers;
    int curInfo = 0;
    zkUserInterface* gui = nullptr;
    zkListGUI* listGUI = nullptr;
    int sortKey = SORT_PING;
    bool sortAscending = true;
    std::vector<int> sortedServers;
    std::vector<int> shownServers;
    int challenge = 0;
    int endWaitTime = 0;
};

#endif
