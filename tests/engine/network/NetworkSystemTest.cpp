// The network services handed to the game module: the slot layout the
// module binds to, and the forwarding to the server while it runs.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/session/SessionLocal.h"
#include "framework/NetworkSystem.h"
#include "tests/game/support/QuietGui.h"
#include "tests/engine/network/ServerTestSupport.h"
#include "tests/support/VtableIndex.h"

namespace {

// The rows run from 1 to 41 without a gap, reserved entries included, so a virtual method added,
// removed or moved inside zkNetworkSystem shifts the ones behind it and fails here. The first slot
// reported is where the layout starts to differ.
TEST(NetworkSystemSlots, EveryOperationSitsInItsSlot) {
    const struct {
        int index;
        int slot;
    } slots[] = {
        {VtableIndex(&zkNetworkSystem::AllocateClientSlotForBot), 1},
        {VtableIndex(&zkNetworkSystem::SetBotUserCommand), 2},
        {VtableIndex(&zkNetworkSystem::ReservedInt3), 3},
        {VtableIndex(&zkNetworkSystem::ServerSendReliableMessage), 4},
        {VtableIndex(&zkNetworkSystem::ServerSendReliableMessageExcluding), 5},
        {VtableIndex(&zkNetworkSystem::ServerGetClientPing), 6},
        {VtableIndex(&zkNetworkSystem::ServerGetClientPrediction), 7},
        {VtableIndex(&zkNetworkSystem::ServerGetClientTimeSinceLastPacket), 8},
        {VtableIndex(&zkNetworkSystem::ServerGetClientTimeSinceLastInput), 9},
        {VtableIndex(&zkNetworkSystem::ServerGetClientOutgoingRate), 10},
        {VtableIndex(&zkNetworkSystem::ServerGetClientIncomingRate), 11},
        {VtableIndex(&zkNetworkSystem::ServerGetClientIncomingPacketLoss), 12},
        {VtableIndex(&zkNetworkSystem::ClientSendReliableMessage), 13},
        {VtableIndex(&zkNetworkSystem::ClientGetPrediction), 14},
        {VtableIndex(&zkNetworkSystem::ClientGetTimeSinceLastPacket), 15},
        {VtableIndex(&zkNetworkSystem::ClientGetOutgoingRate), 16},
        {VtableIndex(&zkNetworkSystem::ClientGetIncomingRate), 17},
        {VtableIndex(&zkNetworkSystem::ClientGetIncomingPacketLoss), 18},
        {VtableIndex(&zkNetworkSystem::GetServerAddress), 19},
        {VtableIndex(&zkNetworkSystem::ReservedInt20), 20},
        {VtableIndex(&zkNetworkSystem::ReservedVoid21), 21},
        {VtableIndex(&zkNetworkSystem::ReservedVoid22), 22},
        {VtableIndex(&zkNetworkSystem::SetLoadingScreenInfo), 23},
        {VtableIndex(&zkNetworkSystem::SetLoadingScreenIcons), 24},
        {VtableIndex(&zkNetworkSystem::ReservedInt25), 25},
        {VtableIndex(&zkNetworkSystem::ReservedVoid26), 26},
        {VtableIndex(&zkNetworkSystem::ReservedInt27), 27},
        {VtableIndex(&zkNetworkSystem::ReservedInt28), 28},
        {VtableIndex(&zkNetworkSystem::ReservedInt29), 29},
        {VtableIndex(&zkNetworkSystem::ReservedVoid30), 30},
        {VtableIndex(&zkNetworkSystem::ReservedBool31), 31},
        {VtableIndex(&zkNetworkSystem::ReservedVoid32), 32},
        {VtableIndex(&zkNetworkSystem::ReservedBool33), 33},
        {VtableIndex(&zkNetworkSystem::ReservedBool34), 34},
        {VtableIndex(&zkNetworkSystem::ReservedVoid35), 35},
        {VtableIndex(&zkNetworkSystem::ReservedVoid36), 36},
        {VtableIndex(&zkNetworkSystem::ReservedInt37), 37},
        {VtableIndex(&zkNetworkSystem::ReservedInt38), 38},
        {VtableIndex(&zkNetworkSystem::ReservedInt39), 39},
        {VtableIndex(&zkNetworkSystem::ReservedInt40), 40},
        {VtableIndex(&zkNetworkSystem::ReservedInt41), 41},
    };
    // The table above holds slot numbers, not raw table indices; TableIndexOfSlot turns one into
    // the other before the comparison. EXPECT rather than ASSERT lets one run report every slot
    // that moved.
    for (const auto& s : slots) {
        EXPECT_EQ(s.index, TableIndexOfSlot(s.slot)) << "slot " << s.slot;
    }
}

class NetworkSystemTest : public AsyncServerTest {};

// No test step spawns a server or connects a client, so each query has to answer by itself with
// zero or an empty address. A ping of 0 here differs from the 99999 that a free slot gives once a
// server runs.
TEST_F(NetworkSystemTest, WithNothingRunningEveryQueryIsZero) {
    EXPECT_STREQ(networkSystem->GetServerAddress(), "");
    EXPECT_EQ(networkSystem->ServerGetClientPing(0), 0);
    EXPECT_EQ(networkSystem->ServerGetClientOutgoingRate(0), 0);
    EXPECT_EQ(networkSystem->ServerGetClientIncomingPacketLoss(0), 0.0f);
    EXPECT_EQ(networkSystem->ClientGetTimeSinceLastPacket(), 0);
    EXPECT_EQ(networkSystem->ClientGetPrediction(), 0);
}

TEST_F(NetworkSystemTest, AListenServersOwnPlayerTalksToTheGameDirectly) {
    // Set before Spawn, because the spawn is what gives the hosting player slot 0, already in the
    // game.
    cvars->SetString("net_serverDedicated", "0");
    server->Spawn();
    ASSERT_EQ(server->GetLocalClientNum(), 0);
    EXPECT_EQ(server->GetSlot(0).clientState, SCS_INGAME);
    // Counted after the spawn, so only the message sent below could raise it. The message must
    // turn up in the game's log as coming from client 0 while the packet count stays the same: the
    // local player's path does not go through the port.
    const int sentBefore = server->GetPort().sentPackets;
    OwnedMsg msg(std::string("game"));
    networkSystem->ClientSendReliableMessage(msg.msg);
    EXPECT_EQ(stubGame.log.back(), "reliable 0");
    EXPECT_EQ(server->GetPort().sentPackets, sentBefore);
    EXPECT_EQ(std::string(networkSystem->GetServerAddress()), Sys_NetAddressToString(server->GetBoundAddress()));
    EXPECT_EQ(networkSystem->ServerGetClientPing(5), 99999) << "a free slot while the server runs";
}

TEST_F(NetworkSystemTest, GameMessagesReachOnlyInGameRemoteSlots) {
    cvars->SetString("net_serverDedicated", "0");
    server->Spawn();
    // Three kinds of slot stand side by side from here: the local player in 0, this peer in 1,
    // connected but not yet in the game, and the bot in 2. The order of the calls decides the
    // numbers that the checks below use.
    const int connected = ConnectPeer(21);
    ASSERT_EQ(connected, 1);
    ASSERT_EQ(server->AllocateClientSlotForBot("bot", 32), 1);  // slot 2, in the game
    OwnedMsg msg(std::string("game"));
    // The sends are measured against this count rather than against zero, so reliable messages
    // still unacknowledged from the connection itself do not matter. The message then goes out
    // once with -1 and once to the slot by number, since both ways have to pass over a slot that
    // is not in the game.
    const int before = server->GetSlot(connected).channel.GetUnacknowledgedCount();
    networkSystem->ServerSendReliableMessage(-1, msg.msg);
    networkSystem->ServerSendReliableMessage(connected, msg.msg);
    EXPECT_EQ(server->GetSlot(connected).channel.GetUnacknowledgedCount(), before)
        << "a connected slot that is not in the game gets nothing";
    EXPECT_EQ(server->GetSlot(0).channel.GetUnacknowledgedCount(), 0) << "nor does the local player";
    // The result tells the slots apart: 1 for the bot's slot, -1 for a slot that a remote peer
    // holds, whose commands the game may not supply.
    EXPECT_EQ(networkSystem->SetBotUserCommand(2, 0, userCommand_t{}), 1);
    EXPECT_EQ(networkSystem->SetBotUserCommand(connected, 0, userCommand_t{}), -1);
}

// A loading screen that keeps its state variables.
class StateGui : public QuietGui {
public:
    void SetStateString(const char* name, const char* value) override { vars.Set(name, value); }
    // Numbers are stored as text, so a test can read the same variable back with GetInt or
    // GetString.
    void SetStateInt(const char* name, int value) override { vars.Set(name, std::to_string(value).c_str()); }
    const char* GetStateString(const char* name, const char* fallback) const override {
        return vars.GetString(name, fallback);
    }
    int GetStateInt(const char* name, const char* fallback) const override {
        // The fallback arrives as text and is converted only when the key is absent; a key that is
        // present is read from the dictionary whatever it holds.
        return vars.FindKey(name) != nullptr ? vars.GetInt(name) : std::atoi(fallback);
    }
    // Counts the notifications and ignores their arguments, which lets a test see that a call left
    // the screen alone.
    void StateChanged(int, bool) override { changes++; }

    zkDict vars;
    int changes = 0;
};

// Puts a recording screen and an empty dictionary in place of the ones that the shared session and
// host use. Both are members of the fixture, so TearDown has to take the pointers back before the
// fixture is destroyed, or later tests would reach freed objects.
class NetworkLoadingScreenTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        sessionLocal.loadingGui = &gui;
        savedLanguage = TestHost().common.languageDict;
        TestHost().common.languageDict = &language;
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, with the base class last, as the host is still
        // needed here.
        TestHost().common.languageDict = savedLanguage;
        sessionLocal.loadingGui = nullptr;
        FrameworkTest::TearDown();
    }
    StateGui gui;
    // Empty: a key is shown as itself.
    zkLangDict language;
    zkLangDict* savedLanguage = nullptr;
};

TEST_F(NetworkLoadingScreenTest, IconsStopAtTwentyAndAMapPathClearsThem) {
    // Icons are numbered from 1, so the twentieth call fills load_icon_img_20 and the twenty-first
    // would need a key that must not appear.
    for (int i = 1; i <= 21; ++i) {
        networkSystem->SetLoadingScreenIcons(("icon" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(gui.vars.GetInt("load_icons"), 20);
    EXPECT_STREQ(gui.vars.GetString("load_icon_img_20"), "icon20");
    EXPECT_EQ(gui.vars.FindKey("load_icon_img_21"), nullptr);
    EXPECT_EQ(gui.changes, 20) << "the 21st call changes nothing";

    // A path outside maps/ replaces the message but keeps the twenty icons; the maps/ path after
    // it sets the count to 0 and empties the image names.
    networkSystem->SetLoadingScreenInfo("textures/not_a_map");
    EXPECT_EQ(gui.vars.GetInt("load_icons"), 20);
    EXPECT_STREQ(gui.vars.GetString("loading_message"), "textures/not_a_map");
    networkSystem->SetLoadingScreenInfo("maps/demo");
    EXPECT_EQ(gui.vars.GetInt("load_icons"), 0);
    EXPECT_STREQ(gui.vars.GetString("load_icon_img_20"), "");
}

// A multiplayer map's loading screen shows the server's name, address, game
// type and limit, from the server info first, the cvars next; what the
// screen already shows is kept, and a single-player load shows none of it.
TEST_F(NetworkLoadingScreenTest, AMultiplayerLoadShowsTheServersDetails) {
    const struct {
        const char* what;
        const char* message;
        std::vector<std::pair<const char*, const char*>> serverInfo;
        std::vector<std::pair<const char*, const char*>> cvars;
        std::vector<std::pair<const char*, const char*>> shown;
    } cases[] = {
        {"a capture game from the server info", "mp/arena",
         {{"si_name", "Arena Server"}, {"si_gameType", "Arena CTF"}, {"si_captureLimit", "5"}, {"si_fragLimit", "9"}},
         {{"net_ip", "0.0.0.0"}, {"net_port", "28004"}},
         {{"server_name", "Arena Server"}, {"server_ip", "127.0.0.1:28004"}, {"server_gametype", "#str_110015"},
          {"server_limit", "#str_107661 5"}}},
        {"a frag limit from the cvar", "maps/mp/arena", {{"si_gameType", "tourney"}, {"si_fragLimit", "0"}},
         {{"si_name", "From The Cvar"}, {"si_fragLimit", "10"}, {"net_ip", "10.0.0.7"}, {"net_port", "27000"}},
         {{"server_name", "From The Cvar"}, {"server_ip", "10.0.0.7:27000"}, {"server_gametype", "#str_110012"},
          {"server_limit", "#str_107660 10"}}},
        {"an unknown game type, no limit, a port only", "mp/arena", {{"si_gameType", "Custom"}},
         {{"net_ip", ""}, {"net_port", "27001"}},
         {{"server_ip", "127.0.0.1:27001"}, {"server_gametype", "Custom"}, {"server_limit", ""}}},
        {"a game type from the cvar", "textures/loading", {},
         {{"si_gameType", "Team DM"}, {"net_ip", ""}, {"net_port", "0"}},
         {{"server_ip", ""}, {"server_gametype", "#str_110013"}}},
        {"single player", "maps/demo", {}, {{"si_gameType", "singleplayer"}, {"si_name", "unused"}},
         {{"server_name", ""}, {"server_ip", ""}, {"server_gametype", ""}, {"server_limit", ""}}},
    };
    for (const auto& c : cases) {
        // The screen keeps what it already shows, so without this the first row's server name
        // would still stand in the second.
        gui.vars.Clear();
        sessionLocal.spawnInfo.serverInfo.Clear();
        for (const auto& [key, value] : c.serverInfo) {
            sessionLocal.spawnInfo.serverInfo.Set(key, value);
        }
        // Emptied because a row sets only what it needs: the second row's frag limit of 10 would
        // otherwise reach the third, which expects no limit. net_ip and net_port are not reset, so
        // a row that leaves them out runs with the values of the row before.
        for (const char* name : {"si_name", "si_gameType", "si_fragLimit", "si_captureLimit"}) {
            cvars->SetString(name, "");
        }
        for (const auto& [name, value] : c.cvars) {
            cvars->SetString(name, value);
        }
        networkSystem->SetLoadingScreenInfo(c.message);
        EXPECT_STREQ(gui.vars.GetString("server_loadinfo"), c.message) << c.what;
        for (const auto& [name, value] : c.shown) {
            // The empty fallback makes a variable that was never set equal to one set to nothing,
            // so an expected "" means that the screen shows no such detail.
            EXPECT_STREQ(gui.vars.GetString(name, ""), value) << c.what << ": " << name;
        }
    }
    gui.vars.Clear();
    // Only the name is filled in beforehand. The game type is still taken from the server info,
    // which shows that keeping is decided for each variable and not for the screen as a whole.
    gui.vars.Set("server_name", "shown already");
    sessionLocal.spawnInfo.serverInfo.Set("si_name", "Another");
    sessionLocal.spawnInfo.serverInfo.Set("si_gameType", "DM");
    networkSystem->SetLoadingScreenInfo("mp/arena");
    EXPECT_STREQ(gui.vars.GetString("server_name"), "shown already");
    EXPECT_STREQ(gui.vars.GetString("server_gametype"), "#str_110011");
    // The session outlives this test and TearDown does not touch its server info, so the entries
    // are removed here.
    sessionLocal.spawnInfo.serverInfo.Clear();
}

}  // namespace
