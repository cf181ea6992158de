// A headless client on a dedicated server that is killed and started again
// on the same port: the client, never told goodbye, gets into the new match
// with "reconnect" and stays windowless through it (a server's reset of the
// cheat cvars once turned its renderer back on, so the reload that a
// reconnect can start failed with "Unable to initialize OpenGL"). The server,
// given no game type, plays a deathmatch.

#include <gtest/gtest.h>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int START_SECONDS = 240;
// Snapshots that show the client plays in the restarted server's match, not just entered it.
constexpr int SNAPSHOTS_AFTER_RECONNECT = 30;

TEST(NetworkReconnectProcessTest, AWindowlessClientReconnectsToARestartedServer) {
    EngineProcess server;
    const int port = servertest::StartGameServer(server, {}, "arena");
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    // The restarted server takes the port the first one was given, as a restarted server keeps its address.
    const std::vector<std::string> serverArguments = servertest::DedicatedServerArguments(port, {}, "arena");

    EngineProcess client;
    servertest::StartGameClient(client, port);
    ASSERT_TRUE(client.WaitForOutput("received first snapshot", START_SECONDS)) << client.CurrentOutput();
    const EngineRun killed = server.Kill();
    EXPECT_EQ(killed.exitCode, -1) << "the first server did not end by itself";

    server.Start(serverArguments, servertest::MATCH_PROGRAM_SECONDS);
    ASSERT_EQ(servertest::WaitForSpawnedPort(server, START_SECONDS), port) << server.CurrentOutput();
    const size_t beforeReconnect = client.OutputSize();
    client.Send("reconnect\n");
    ASSERT_TRUE(client.WaitForOutputFrom(beforeReconnect, "received first snapshot", START_SECONDS))
        << client.OutputFrom(beforeReconnect);
    const int inGame = client.CountInOutput("received snapshot, gameInitId");
    EXPECT_TRUE(client.WaitForOutput("received snapshot, gameInitId", START_SECONDS,
                                     inGame + SNAPSHOTS_AFTER_RECONNECT))
        << client.OutputFrom(beforeReconnect);
    const servertest::serverStats_t stats = servertest::RequestServerStats(server, 60);
    EXPECT_EQ(stats.players.size(), 1u) << server.CurrentOutput();
    // Started as README starts it, with no game type given: a deathmatch, not "singleplayer".
    const size_t beforeQuery = server.OutputSize();
    server.Send("si_gameType\n");
    EXPECT_TRUE(server.WaitForOutputFrom(beforeQuery, "\"si_gameType\" is:\"deathmatch\"", 60))
        << server.OutputFrom(beforeQuery);

    client.Send("disconnect\nquit\n");
    const EngineRun clientRun = client.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    EXPECT_FALSE(clientRun.timedOut);
    EXPECT_EQ(clientRun.exitCode, 0) << clientRun.output.substr(beforeReconnect);
    EXPECT_EQ(clientRun.output.find("Unable to initialize OpenGL"), std::string::npos);
    EXPECT_EQ(clientRun.output.find("R_InitOpenGL"), std::string::npos) << "no window, also after the reconnect";
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
}

}  // namespace
