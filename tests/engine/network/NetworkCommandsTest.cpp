// The network console commands a player types to join a server: under a
// game module without multiplayer the engine reloads with the multiplayer
// one and runs the command again; otherwise "connect" turns asynchronous
// input off and starts the connection, and the statistics overlay shows
// the connecting client's lines.

#include <gtest/gtest.h>

#include "framework/AsyncNetwork.h"
#include "framework/CmdSystem.h"
#include "engine/network/AsyncNetworkLocal.h"
#include "engine/network/NetworkCVars.h"
#include "engine/network/ServerScan.h"
#include "sys/net/NetAdr.h"
#include "tests/engine/network/ClientFixture.h"

namespace {

class NetworkClientCommandsTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The network's own "reconnect", not the fixture's stand-in.
        cmdSystem->RemoveCommand("reconnect");
        asyncNetwork->Init();
    }
};

TEST_F(NetworkClientCommandsTest, UnderASinglePlayerModuleTheEngineReloadsAndTheCommandComesAgain) {
    for (const char* line : {"connect 127.0.0.1:27666", "reconnect"}) {
        commandsRun.clear();
        cvars->SetString("com_activeGameModule", "game_sp");
        cvars->SetString("com_nextGameModule", "");
        cvars->SetString("si_gameType", "singleplayer");
        Run(line);
        EXPECT_EQ(commandsRun, std::vector<std::string>{"reloadEngine"}) << line;
        EXPECT_STREQ(cvars->GetString("com_nextGameModule"), "game") << line;
        EXPECT_STREQ(cvars->GetString("si_gameType"), "deathmatch") << line;
        EXPECT_FALSE(client->IsActive()) << line;

        // After the reload the multiplayer module is active and the
        // command runs again: this time it connects.
        cvars->SetString("com_activeGameModule", "game");
        EXPECT_TRUE(cmdSystem->ReplayReloadArgs()) << line;
        cmdSystem->ExecuteBufferedCommands();
        EXPECT_TRUE(client->IsActive()) << line;
        EXPECT_EQ(client->GetState(), CS_CHALLENGING) << line;
        client->DisconnectFromServer();
    }
}

TEST_F(NetworkClientCommandsTest, ConnectTurnsAsynchronousInputOff) {
    cvars->SetString("com_activeGameModule", "game");
    cvars->SetBool("com_asyncInput", true);
    Run("connect 127.0.0.1:27666");
    EXPECT_FALSE(cvars->GetBool("com_asyncInput"));
    EXPECT_TRUE(client->IsActive());
    EXPECT_TRUE(commandsRun.empty());

    zkList<zkStr> lines;
    asyncNetwork->StatsLines(lines);
    ASSERT_EQ(lines.Num(), 2) << "no rates before the connection stands";
    EXPECT_STREQ(lines[0].c_str(), "packet loss = 0%, client prediction = -1");
    EXPECT_STREQ(lines[1].c_str(), "predicted frames: 0");
}

// The session allows multiplayer cheats through one switch that sets both cheat cvars; either of them
// alone still allows them.
TEST_F(NetworkClientCommandsTest, AllowingCheatsSetsBothCheatSwitches) {
    for (const bool allowed : {true, false}) {
        asyncNetwork->SetCheatsAllowed(allowed);
        EXPECT_EQ(net_allowCheats.GetBool(), allowed);
        EXPECT_EQ(sv_cheats.GetBool(), allowed);
        EXPECT_EQ(zkAsyncNetworkLocal::CheatsAllowed(), allowed);
    }
    sv_cheats.SetBool(true);
    EXPECT_TRUE(zkAsyncNetworkLocal::CheatsAllowed());
    sv_cheats.SetBool(false);
}

// The network's shutdown (also the first half of an engine reload) leaves no scanned server behind.
TEST_F(NetworkClientCommandsTest, ShutdownClearsTheServerList) {
    client->GetLANServers();
    scannedServer_t answer;
    Sys_StringToNetAddress("192.0.2.1:28004", answer.address, false);
    answer.challenge = client->GetServerList().GetChallenge();
    answer.serverInfo.Set("si_name", "lan");
    ASSERT_GE(client->GetServerList().InfoResponse(answer), 0);
    ASSERT_EQ(client->GetServerList().Num(), 1);
    asyncNetwork->Shutdown();
    EXPECT_EQ(client->GetServerList().Num(), 0);
}

}  // namespace
