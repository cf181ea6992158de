// The network services handed to the game module: each forwards to the
// async server or the async client, whichever runs, and two fill the
// loading screen with the server's details.

#include <strings.h>

#include <cstring>

#include "engine/network/AsyncClient.h"
#include "engine/network/AsyncServer.h"
#include "engine/session/SessionLocal.h"
#include "framework/CVarSystem.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/NetworkSystem.h"
#include "framework/common/AsyncTic.h"
#include "sys/net/NetAdr.h"
#include "ui/UserInterface.h"

namespace {

// Shared by the loop that clears the icon slots and the code that fills them, so clearing reaches
// each slot that can have been set. Slots are numbered from 1.
constexpr int MAX_LOADING_ICONS = 20;
constexpr int SERVER_ADDRESS_TEXT = 1024;

struct gameTypeLabel_t {
    const char* gameType;
    const char* label;
};

// Game types are matched without regard to case. The labels are language dictionary keys, not text
// to show.
const gameTypeLabel_t GAME_TYPE_LABELS[] = {
    {"DM", "#str_110011"},      {"Tourney", "#str_110012"}, {"Team DM", "#str_110013"},
    {"CTF", "#str_110014"},     {"Arena CTF", "#str_110015"}, {"DeadZone", "#str_122001"},
};

// An unlisted type is returned as the same pointer that came in, so the result is valid only as
// long as the argument is.
const char* GameTypeLabel(const char* gameType) {
    for (const gameTypeLabel_t& entry : GAME_TYPE_LABELS) {
        if (strcasecmp(entry.gameType, gameType) == 0) {
            return common->GetLanguageDict().GetString(entry.label);
        }
    }
    return gameType;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The server is asked first wherever both sides could answer. The queries for pings, rates, times
// and packet loss give 0 when their side is not running, so the game module can call them at any
// time without checking.
class zkNetworkSystemLocal : public zkNetworkSystem {
public:
    // The two bot calls go to the async server without the IsActive test that the other server
    // calls make.
    int AllocateClientSlotForBot(const char* name, int maxPlayers) override {
        return asyncServer->AllocateClientSlotForBot(name, maxPlayers);
    }
    int SetBotUserCommand(int clientNum, int frame, const userCommand_t& cmd) override {
        return asyncServer->SetBotUserCommand(clientNum, frame, cmd);
    }
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        if (asyncServer->IsActive()) {
            asyncServer->SendReliableGameMessage(clientNum, msg);
        }
    }
    void ServerSendReliableMessageExcluding(int clientNum, const zkBitMsg& msg) override {
        if (asyncServer->IsActive()) {
            asyncServer->SendReliableGameMessageExcluding(clientNum, msg);
        }
    }
    int ServerGetClientPing(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientPing(clientNum) : 0;
    }
    int ServerGetClientPrediction(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientPrediction(clientNum) : 0;
    }
    int ServerGetClientTimeSinceLastPacket(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientTimeSinceLastPacket(clientNum) : 0;
    }
    int ServerGetClientTimeSinceLastInput(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientTimeSinceLastInput(clientNum) : 0;
    }
    int ServerGetClientOutgoingRate(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientOutgoingRate(clientNum) : 0;
    }
    int ServerGetClientIncomingRate(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientIncomingRate(clientNum) : 0;
    }
    float ServerGetClientIncomingPacketLoss(int clientNum) override {
        return asyncServer->IsActive() ? asyncServer->GetClientIncomingPacketLoss(clientNum) : 0.0f;
    }
    // On a machine that runs the server, the local player's message is handed straight to that
    // server. Otherwise it goes out through the client's connection, and with neither active it is
    // dropped silently.
    void ClientSendReliableMessage(const zkBitMsg& msg) override {
        if (asyncServer->IsActive()) {
            asyncServer->LocalClientSendReliableMessage(msg);
        } else if (asyncClient->IsActive()) {
            asyncClient->SendReliableGameMessage(msg);
        }
    }
    int ClientGetPrediction() override { return asyncClient->IsActive() ? asyncClient->GetPrediction() : 0; }
    int ClientGetTimeSinceLastPacket() override {
        return asyncClient->IsActive() ? asyncClient->GetTimeSinceLastPacket() : 0;
    }
    int ClientGetOutgoingRate() override { return asyncClient->IsActive() ? asyncClient->GetOutgoingRate() : 0; }
    int ClientGetIncomingRate() override { return asyncClient->IsActive() ? asyncClient->GetIncomingRate() : 0; }
    float ClientGetIncomingPacketLoss() override {
        return asyncClient->IsActive() ? asyncClient->GetIncomingPacketLoss() : 0.0f;
    }
    // Returns the object's one buffer, which the next call overwrites, so a caller that keeps the
    // address must copy it. The text is empty when neither side is active.
    const char* GetServerAddress() override {
        addressText[0] = '\0';
        if (asyncServer->IsActive()) {
            zkStr::Copynz(addressText, Sys_NetAddressToString(asyncServer->GetBoundAddress()), sizeof(addressText));
        } else if (asyncClient->IsActive()) {
            zkStr::Copynz(addressText, Sys_NetAddressToString(asyncClient->GetServerAddress()), sizeof(addressText));
        }
        return addressText;
    }
    void SetLoadingScreenInfo(const char* message) override;
    void SetLoadingScreenIcons(const char* imageName) override;

private:
    void SetMultiplayerDetails(zkUserInterface* gui, const char* gameType);

    char addressText[SERVER_ADDRESS_TEXT] = {};
};

// Fills a variable only while it is still empty, so a value already in the menu wins and repeated
// calls change nothing. An empty value is not written either.
void SetWhenEmpty(zkUserInterface* gui, const char* name, const char* value) {
    if (value[0] != '\0' && gui->GetStateString(name, "")[0] == '\0') {
        gui->SetStateString(name, value);
    }
}

// Each detail falls back step by step: the type from the argument, then si_gameType, then "DM";
// the name from the server info, then the cvar. Only variables the menu has left empty are filled.
void zkNetworkSystemLocal::SetMultiplayerDetails(zkUserInterface* gui, const char* gameType) {
    const zkDict& serverInfo = sessionLocal.spawnInfo.serverInfo;
    zkStr type = gameType;
    if (type.Length() == 0) {
        type = cvarSystem->GetString("si_gameType");
        if (type.Length() == 0) {
            type = "DM";
        }
    }
    SetWhenEmpty(gui, "server_name", serverInfo.GetString("si_name", cvarSystem->GetString("si_name")));
    zkStr address = GetServerAddress();
    if (address.Length() == 0) {
        const char* ip = cvarSystem->GetString("net_ip");
        const int portNumber = cvarSystem->GetInteger("net_port");
        if (ip[0] != '\0') {
            address = FormatTemp("%s:%d", std::strcmp(ip, "0.0.0.0") == 0 ? "127.0.0.1" : ip, portNumber);
        } else if (portNumber > 0) {
            address = FormatTemp("127.0.0.1:%d", portNumber);
        }
    }
    SetWhenEmpty(gui, "server_ip", address.c_str());
    SetWhenEmpty(gui, "server_gametype", GameTypeLabel(type.c_str()));
    if (gui->GetStateString("server_limit", "")[0] == '\0') {
        // The two flag-capturing types show the capture limit, all others the frag limit. The
        // server info is read first, the cvar of the same name when that gives 0 or less, and with
        // no positive limit the variable stays empty.
        const bool capture = strcasecmp(type.c_str(), "CTF") == 0 || strcasecmp(type.c_str(), "Arena CTF") == 0;
        const char* key = capture ? "si_captureLimit" : "si_fragLimit";
        const char* label = capture ? "#str_107661" : "#str_107660";
        int limit = serverInfo.GetInt(key);
        if (limit <= 0) {
            limit = cvarSystem->GetInteger(key);
        }
        if (limit > 0) {
            gui->SetStateString("server_limit",
                                FormatTemp("%s %d", common->GetLanguageDict().GetString(label), limit));
        }
    }
}

// Does nothing without a loading menu, and a null message counts as empty text. The message is
// also the stand-by for the map name when the server info has no si_map.
void zkNetworkSystemLocal::SetLoadingScreenInfo(const char* message) {
    zkUserInterface* gui = sessionLocal.loadingGui;
    if (gui == nullptr) {
        return;
    }
    const char* text = message != nullptr ? message : "";
    gui->SetStateString("loading_message", text);
    gui->SetStateString("server_loadinfo", text);
    const zkDict& serverInfo = sessionLocal.spawnInfo.serverInfo;
    const zkStr gameType = serverInfo.GetString("si_gameType", cvarSystem->GetString("si_gameType"));
    const zkStr map = serverInfo.GetString("si_map", text);
    // Any one of three signs is enough: the map's folder, the message's folder, or a game type
    // other than "singleplayer". A map "game/x" with type "DM" therefore still gets the
    // multiplayer details.
    const bool multiplayer = StartsWithNoCase(map.c_str(), "mp/") || StartsWithNoCase(text, "mp/") ||
                             (gameType.Length() > 0 && strcasecmp(gameType.c_str(), "singleplayer") != 0);
    if (multiplayer) {
        SetMultiplayerDetails(gui, gameType.c_str());
    }
    // Only a message that starts with a map folder, with either slash, resets the icons; other
    // messages leave the icons gathered so far on screen.
    static const char* const ICON_CLEARING_FOLDERS[] = {"mp/", "game/", "maps/", "mp\\", "game\\", "maps\\"};
    for (const char* folder : ICON_CLEARING_FOLDERS) {
        if (StartsWithNoCase(text, folder)) {
            gui->SetStateInt("load_icons", 0);
            for (int i = 1; i <= MAX_LOADING_ICONS; ++i) {
                gui->SetStateInt(FormatTemp("load_icon_%d", i), 0);
                gui->SetStateString(FormatTemp("load_icon_img_%d", i), "");
            }
            break;
        }
    }
    // The menu is given game time, the tic count times the length of a tic, not the system clock.
    gui->StateChanged(com_ticNumber * USERCMD_MSEC);
}

// Appends one icon. The count lives in the menu's own load_icons variable, so clearing it in
// SetLoadingScreenInfo makes the next icon start at slot 1 again. With a count of 3 the image goes
// to slot 4 and load_icons becomes 4; at 20 further icons are ignored.
void zkNetworkSystemLocal::SetLoadingScreenIcons(const char* imageName) {
    zkUserInterface* gui = sessionLocal.loadingGui;
    if (gui == nullptr || imageName == nullptr || imageName[0] == '\0') {
        return;
    }
    int count = gui->GetStateInt("load_icons", "0");
    if (count < 0) {
        count = 0;
    }
    if (count >= MAX_LOADING_ICONS) {
        return;
    }
    gui->SetStateInt("load_icons", count + 1);
    gui->SetStateInt(FormatTemp("load_icon_%d", count + 1), 1);
    gui->SetStateString(FormatTemp("load_icon_img_%d", count + 1), imageName);
    gui->StateChanged(com_ticNumber * USERCMD_MSEC);
}

zkNetworkSystemLocal networkSystemLocal;

}  // namespace

// The class stays private to this file; other code reaches the one object only through this
// interface pointer.
zkNetworkSystem* networkSystem = &networkSystemLocal;
