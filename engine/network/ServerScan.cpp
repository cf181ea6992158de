/*
 * Collects game servers, from a list of addresses or from the LAN, and shows them in a menu's list
 * widget. AddServer gathers addresses, NetScan starts asking them, RunFrame paces the requests and
 * ends the scan, and InfoResponse stores the answers. The sorted list, the shown list and the
 * widget's rows all hold indexes into servers, so entries there must not be moved or removed while
 * those lists are in use. Sorting and filtering only rearrange or skip indexes.
 */
#include "engine/network/ServerScan.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/text/LangDict.h"
#include "engine/network/AsyncClient.h"
#include "engine/network/ClientHost.h"
#include "engine/network/NetworkCVars.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "sys/net/NetAdr.h"
#include "ui/UserInterface.h"

namespace {

constexpr int LEVELSHOT_TEXT = 1024;
constexpr int OS_MASK_THIS_PLATFORM = 1;

// The order matters: the game type filter holds the position here plus 1, so 1 means Deathmatch
// and 5 means CTF.
const char* const GAME_TYPES[] = {"Deathmatch", "Tourney", "Team DM", "Last Man", "CTF"};
// Indexed by sort key. The empty entries are ping and players, which Less compares as numbers.
const char* const SORT_INFO_KEYS[] = {"", "si_name", "", "si_gameType", "si_mapName", "fs_game"};

const char* const DETAIL_VARIABLES[] = {"server_name", "player1", "player2", "player3",  "player4",
                                        "player5",     "player6", "player7", "player8",  "server_map",
                                        "browser_levelshot", "server_gameType", "server_IP", "server_passworded"};

int Now() {
    return clientHost->Milliseconds();
}

bool SameAddress(const netAdr& a, const netAdr& b) {
    return a.type == b.type && std::memcmp(a.ip, b.ip, sizeof(a.ip)) == 0 && a.port == b.port;
}

int GameTypePosition(const char* type) {
    for (int i = 0; i < static_cast<int>(std::size(GAME_TYPES)); ++i) {
        if (strcasecmp(GAME_TYPES[i], type) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Each address that arrives pushes the end of the list back by MASTER_LIST_GAP_MS, even one that
// fails to parse. An address without a port gets PORT_SERVER.
void zkServerScan::AddServer(int listId, const char* text) {
    incomingNet = true;
    incomingLastTime = ClockAddMs(Now(), MASTER_LIST_GAP_MS);
    masterListEntry_t entry;
    if (!Sys_StringToNetAddress(text, entry.address, false)) {
        common->DeveloperPrintf("zkServerScan::AddServer: failed to parse server %s\n", text);
        return;
    }
    if (entry.address.port == 0) {
        entry.address.port = PORT_SERVER;
    }
    entry.listId = listId;
    netServers.push_back(entry);
}

// Opens the wait for a list with a longer first deadline, which AddServer then replaces. RunFrame
// looks at the deadline only when useTimeout is set.
void zkServerScan::StartServers(bool useTimeout) {
    incomingNet = true;
    incomingUseTimeout = useTimeout;
    incomingLastTime = ClockAddMs(Now(), MASTER_LIST_WAIT_MS);
}

// With the port still closed this only opens it and waits; RunFrame calls it again once
// INIT_WAIT_MS has passed. The address list is kept, so the same servers can be asked again.
void zkServerScan::NetScan() {
    if (!asyncClient->IsPortOpen()) {
        asyncClient->InitPort();
        scanState = INIT_WAIT;
        endWaitTime = ClockAddMs(Now(), INIT_WAIT_MS);
        return;
    }
    scanState = NET_SCAN;
    // InfoResponse refuses answers that carry another number, so late replies to an earlier scan
    // do not enter the new list.
    challenge++;
    servers.clear();
    sortedServers.clear();
    shownServers.clear();
    netInfo.Clear();
    curInfo = 0;
    if (listGUI != nullptr) {
        listGUI->Clear();
    }
    GUIUpdateSelected();
    common->DeveloperPrintf("NetScan with challenge %d\n", challenge);
    SendNextRequests(Now());
}

// Keeps at most MAX_OUTSTANDING requests open. netInfo maps the address text to the index in
// netServers, and the time stored in the entry serves both the ping and the timeout.
void zkServerScan::SendNextRequests(int now) {
    while (curInfo < static_cast<int>(netServers.size()) && netInfo.GetNumPairs() < MAX_OUTSTANDING) {
        masterListEntry_t& entry = netServers[static_cast<size_t>(curInfo)];
        asyncClient->GetServerInfo(entry.address);
        entry.time = now;
        netInfo.Set(Sys_NetAddressToString(entry.address), FormatTemp("%d", curInfo));
        curInfo++;
    }
}

// All LAN pings are measured from this one moment, and it also starts the LAN_SCAN_MS window in
// which answers are taken.
void zkServerScan::SetupLANScan() {
    Clear();
    GUIUpdateSelected();
    scanState = LAN_SCAN;
    challenge++;
    lanPingTime = Now();
    common->DeveloperPrintf("SetupLANScan with challenge %d\n", challenge);
}

int zkServerScan::InfoResponse(const scannedServer_t& answer) {
    if (scanState == IDLE) {
        return 0;
    }
    const char* addressText = Sys_NetAddressToString(answer.address);
    if (answer.challenge != challenge) {
        common->DeveloperPrintf("zkServerScan::InfoResponse - ignoring response from %s, wrong challenge %d.\n",
                                addressText, answer.challenge);
        return 0;
    }
    scannedServer_t server = answer;
    const int now = Now();
    if (scanState == NET_SCAN) {
        // Only addresses with an open request are accepted. Deleting the pair frees a place for
        // the next request and makes a second answer from the same server unknown.
        const zkDictPair* pending = netInfo.FindKey(addressText);
        if (pending == nullptr) {
            common->DeveloperPrintf("zkServerScan::InfoResponse NET_SCAN: reply from unknown %s\n", addressText);
            return 0;
        }
        const int index = std::atoi(pending->GetValue());
        netInfo.Delete(addressText);
        if (index < 0 || index >= static_cast<int>(netServers.size())) {
            return 0;
        }
        // A request sent at 5000 and answered at 5045 gives a ping of 45; the difference stays
        // right when the clock wraps.
        server.ping = ClockDiffMs(now, netServers[static_cast<size_t>(index)].time);
        server.listId = netServers[static_cast<size_t>(index)].listId;
    } else {
        server.ping = ClockDiffMs(now, lanPingTime);
        server.listId = 0;
        for (const scannedServer_t& listed : servers) {
            if (SameAddress(listed.address, server.address)) {
                common->DeveloperPrintf("zkServerScan::InfoResponse LAN_SCAN: duplicate server %s\n", addressText);
                return 1;
            }
        }
    }
    zkStr mapName = server.serverInfo.GetString("si_map");
    // A map without a declaration here keeps its raw name. Either name then goes through the
    // language dictionary, and si_map is left as it was for the screenshot lookup.
    const zkDecl* map =
        declManager != nullptr ? declManager->FindType(DECL_MAPDEF, mapName.c_str(), false) : nullptr;
    if (map != nullptr) {
        mapName = static_cast<const zkDeclEntityDef*>(map)->dict.GetString("name", mapName.c_str());
    }
    server.serverInfo.Set("si_mapName", common->GetLanguageDict().GetString(mapName.c_str()));
    const int index = static_cast<int>(servers.size());
    servers.push_back(server);
    sortedServers.push_back(index);
    // Rows appear in order of arrival while a scan runs; a net scan is sorted when EndNetScan
    // runs.
    if (listGUI != nullptr && listGUI->IsConfigured() && !IsFiltered(server)) {
        Offer(index);
    }
    if (Selection() == index) {
        GUIUpdateSelected();
    }
    return index;
}

// True means hidden. The password, players, type and idle filters apply only if the server sent
// the key, so a missing key does not hide it.
bool zkServerScan::IsFiltered(const scannedServer_t& server) const {
    if ((server.OSMask & OS_MASK_THIS_PLATFORM) == 0) {
        return true;
    }
    const zkDict& info = server.serverInfo;
    if (const zkDictPair* pass = info.FindKey("si_usePass")) {
        const bool noPassword = pass->GetValue()[0] == '0';
        const int filter = gui_filter_password.GetInteger();
        if ((filter == 1 && noPassword) || (filter == 2 && !noPassword)) {
            return true;
        }
    }
    if (const zkDictPair* players = info.FindKey("si_maxPlayers")) {
        const int maximum = std::atoi(players->GetValue());
        const int filter = gui_filter_players.GetInteger();
        // Filter 1 hides full servers, such as 8 of 8; filter 2 hides empty ones as well.
        if ((filter == 1 && server.clients == maximum) ||
            (filter == 2 && (server.clients == 0 || server.clients == maximum))) {
            return true;
        }
    }
    if (const zkDictPair* type = info.FindKey("si_gameType")) {
        const int filter = gui_filter_gameType.GetInteger();
        const int position = GameTypePosition(type->GetValue());
        // Filter 2 keeps Tourney, at position 1, and hides the other listed types. A type not in
        // the table has position -1 and stays visible.
        if (filter != 0 && position >= 0 && position + 1 != filter) {
            return true;
        }
    }
    if (const zkDictPair* idle = info.FindKey("si_idleServer")) {
        if (gui_filter_idle.GetInteger() == 0 && std::strcmp(idle->GetValue(), "1") == 0) {
            return true;
        }
    }
    const char* game = info.GetString("fs_game");
    // Servers running the expansion are hidden when it is not installed here, whatever the game
    // filter says.
    if (!fileSystem->HasExpansion() && strcasecmp(game, zkFileSystem::EXPANSION_GAME_DIR) == 0) {
        return true;
    }
    // 1 keeps servers with no fs_game set, 2 keeps only those of the expansion.
    switch (gui_filter_game.GetInteger()) {
        case 1:
            return game[0] != '\0';
        case 2:
            return strcasecmp(game, zkFileSystem::EXPANSION_GAME_DIR) != 0;
        default:
            return false;
    }
}

// A row of the list widget: its identifier is the server's index, which the
// menu's connect word reads back.
void zkServerScan::Offer(int index) {
    shownServers.push_back(index);
    if (listGUI == nullptr) {
        return;
    }
    const scannedServer_t& server = servers[static_cast<size_t>(index)];
    const zkDict& info = server.serverInfo;
    listGUI->Add(index, zkStr(FormatTemp("%s\t%d/%s\t%s\t%s\t%d", info.GetString("si_name"), server.clients,
                                         info.GetString("si_maxPlayers", "?"), info.GetString("si_gameType"),
                                         info.GetString("si_mapName"), server.ping)));
}

bool zkServerScan::Less(int a, int b) const {
    const scannedServer_t& x = servers[static_cast<size_t>(a)];
    const scannedServer_t& y = servers[static_cast<size_t>(b)];
    switch (sortKey) {
        case SORT_PING:
            return x.ping < y.ping;
        case SORT_PLAYERS:
            return x.clients < y.clients;
        default:
            return strcasecmp(x.serverInfo.GetString(SORT_INFO_KEYS[sortKey]),
                              y.serverInfo.GetString(SORT_INFO_KEYS[sortKey])) < 0;
    }
}

// Always sorts ascending; ApplyFilter turns the direction. Being stable, it keeps servers with
// equal keys in the order of the previous sort.
void zkServerScan::SortServers() {
    std::stable_sort(sortedServers.begin(), sortedServers.end(), [this](int a, int b) { return Less(a, b); });
}

void zkServerScan::SetSorting(int key) {
    if (key < SORT_PING || key > SORT_GAME) {
        return;
    }
    // The same key needs no new sort, as only the direction of reading changes.
    if (key == sortKey) {
        sortAscending = !sortAscending;
    } else {
        sortKey = key;
        sortAscending = true;
        SortServers();
    }
    ApplyFilter();
}

void zkServerScan::ApplyFilter() {
    if (listGUI != nullptr) {
        // Change notices are held back while the rows are rebuilt and must be turned on again at
        // the end.
        listGUI->SetStateChanges(false);
        listGUI->Clear();
    }
    shownServers.clear();
    const int count = static_cast<int>(sortedServers.size());
    for (int i = 0; i < count; ++i) {
        // Descending order reads the sorted list from its end: with 3 servers, i = 0 takes entry
        // 2.
        const int index = sortedServers[static_cast<size_t>(sortAscending ? i : count - 1 - i)];
        if (!IsFiltered(servers[static_cast<size_t>(index)])) {
            Offer(index);
        }
    }
    GUIUpdateSelected();
    if (listGUI != nullptr) {
        listGUI->SetStateChanges(true);
    }
}

// The widget is allocated once and pointed at the new menu on later calls.
void zkServerScan::GUIConfig(zkUserInterface* menu, const char* name) {
    gui = menu;
    if (listGUI == nullptr && userInterfaceManager != nullptr) {
        listGUI = userInterfaceManager->AllocListGUI();
    }
    if (listGUI != nullptr) {
        listGUI->Config(menu, name);
    }
}

int zkServerScan::Selection() const {
    char text[LEVELSHOT_TEXT];
    return listGUI != nullptr ? listGUI->GetSelection(text, sizeof(text)) : -1;
}

void zkServerScan::GUIUpdateSelected() {
    if (gui == nullptr) {
        return;
    }
    const int selected = Selection();
    // No selection, or a row left from a longer list, blanks every detail so that nothing of an
    // earlier server remains.
    if (selected < 0 || selected >= Num()) {
        for (const char* name : DETAIL_VARIABLES) {
            gui->SetStateString(name, "");
        }
        return;
    }
    const scannedServer_t& server = servers[static_cast<size_t>(selected)];
    gui->SetStateString("server_name", server.serverInfo.GetString("si_name"));
    for (int i = 0; i < SELECTED_PLAYERS; ++i) {
        // Slots past the client count are emptied, which removes names of the server selected
        // before.
        gui->SetStateString(FormatTemp("player%d", i + 1), i < server.clients ? server.nickname[i] : "");
    }
    gui->SetStateString("server_map", server.serverInfo.GetString("si_mapName"));
    char levelshot[LEVELSHOT_TEXT] = {};
    fileSystem->FindMapScreenshot(server.serverInfo.GetString("si_map"), levelshot, sizeof(levelshot));
    gui->SetStateString("browser_levelshot", levelshot);
    gui->SetStateString("server_gameType", server.serverInfo.GetString("si_gameType"));
    gui->SetStateString("server_IP", Sys_NetAddressToString(server.address));
    const char* usePass = server.serverInfo.GetString("si_usePass", "0");
    gui->SetStateString("server_passworded", std::atoi(usePass) != 0 ? "PASSWORD REQUIRED" : "");
}

void zkServerScan::RunFrame() {
    const int now = Now();
    switch (scanState) {
        case INIT_WAIT:
            if (ClockDiffMs(now, endWaitTime) >= 0) {
                // Leaves the wait state first; NetScan sets it again if the port is still not
                // open, so the attempt repeats.
                scanState = IDLE;
                NetScan();
            }
            break;
        case LAN_SCAN:
            if (ClockDiffMs(now, lanPingTime) >= LAN_SCAN_MS) {
                common->Printf("Scanned for servers on the LAN\n");
                scanState = IDLE;
            }
            break;
        case NET_SCAN: {
            // Runs backwards because Delete takes a pair out of the list being walked.
            for (int i = netInfo.GetNumPairs() - 1; i >= 0; --i) {
                const zkDictPair* pair = netInfo.GetPair(i);
                const int index = std::atoi(pair->GetValue());
                if (index >= 0 && index < static_cast<int>(netServers.size()) &&
                    ClockDiffMs(now, netServers[static_cast<size_t>(index)].time) < ANSWER_WAIT_MS) {
                    continue;
                }
                // Copied because Delete destroys the pair that holds the key.
                const zkStr key = pair->GetKey();
                common->DeveloperPrintf("timeout %s\n", key.c_str());
                netInfo.Delete(key.c_str());
            }
            SendNextRequests(now);
            // A scan ends only when no request is open, every address has been asked and no more
            // are expected. Without the last test, a slow list would end it before the first
            // address came in.
            const bool listComplete = !incomingNet || (incomingUseTimeout && ClockDiffMs(now, incomingLastTime) > 0);
            if (netInfo.GetNumPairs() == 0 && curInfo >= static_cast<int>(netServers.size()) && listComplete) {
                EndNetScan();
            }
            break;
        }
        default:
            break;
    }
}

void zkServerScan::EndNetScan() {
    incomingNet = false;
    SortServers();
    ApplyFilter();
    // Counts the servers asked, not those that answered.
    common->Printf("Scanned %d servers.\n", curInfo);
    scanState = IDLE;
}

// The widget goes back to the manager it came from. With the pointer null, later calls skip the
// widget and GUIConfig can allocate another.
void zkServerScan::Shutdown() {
    gui = nullptr;
    if (listGUI != nullptr) {
        listGUI->Shutdown();
        if (userInterfaceManager != nullptr) {
            userInterfaceManager->FreeListGUI(listGUI);
        }
        listGUI = nullptr;
    }
}

// Leaves servers filled but drops the lists that index it; Clear empties both.
void zkServerScan::LocalClear() {
    lanPingTime = -1;
    scanState = IDLE;
    incomingNet = false;
    incomingUseTimeout = false;
    netInfo.Clear();
    netServers.clear();
    sortedServers.clear();
    shownServers.clear();
    curInfo = 0;
    if (listGUI != nullptr) {
        listGUI->Clear();
    }
}

void zkServerScan::Clear() {
    LocalClear();
    servers.clear();
}
