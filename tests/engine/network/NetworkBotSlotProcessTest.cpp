// A bot added on a dedicated server while a client is still loading the map.
// The server gives the client its slot when the client connects, but the
// client's player is spawned only when it enters, after its load: a bot
// added in between takes another slot, the entering client keeps it, and
// once the client has left its slot is free for the next bot, which enters
// the game as a player of its own.
//
// The client's load takes the server many frames (the whole arena under the
// memory checker), so the bot the test adds as soon as the server names the
// connected client lands inside it. Every wait is counted in the server's
// game frames (its "serverStats" reports); the clock only bounds a program
// that stopped altogether.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// Game frames of 16 ms a client may take from its connect to its first snapshot, or the server to notice it left.
constexpr int VISIT_FRAMES = processoutput::FramesIn(60);
constexpr const char* CLIENT_CONNECTED = "client 0 connected.";
// The server's notice for each player that enters, bot or client.
constexpr const char* JOINED = " joined the game.";
constexpr const char* REMOVED_PLAYER = "ServerClientEnter: remove old player entity";

// "artificial" or "client" for each slot of the report, in slot order ("0 client, 1 artificial").
std::string Slots(const servertest::serverStats_t& stats) {
    std::string slots;
    for (const servertest::playerStats_t& p : stats.players) {
        slots += (slots.empty() ? "" : ", ") + std::to_string(p.clientNum) + (p.artificial ? " artificial" : " client");
    }
    return slots;
}

TEST(NetworkBotSlotProcessTest, ABotAddedWhileAClientLoadsTakesAnotherSlotAndTheClientsSlotOnceItLeft) {
    EngineProcess server;
    // Artificial players are a cheat of the developer's; developer prints name a player the entering client deletes.
    const int port = servertest::StartGameServer(
        server, {"+set", "si_maxPlayers", "4", "+set", "net_allowCheats", "1", "+set", "developer", "1"}, "arena");
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    servertest::FrameCounter counter(server);

    EngineProcess client;
    servertest::StartGameClient(client, port);
    ASSERT_TRUE(counter.WaitFor(server, CLIENT_CONNECTED, 1, VISIT_FRAMES)) << server.CurrentOutput();
    server.Send("spawnArtificialPlayer\n");
    ASSERT_TRUE(counter.WaitFor(client, "received first snapshot", 1, VISIT_FRAMES))
        << client.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();
    const std::optional<servertest::serverStats_t> together = counter.Report();
    ASSERT_TRUE(together.has_value()) << server.CurrentOutput();
    ASSERT_EQ(Slots(*together), "0 client, 1 artificial") << server.CurrentOutput();
    EXPECT_EQ(server.CurrentOutput().find(REMOVED_PLAYER), std::string::npos) << server.CurrentOutput();
    EXPECT_TRUE(counter.WaitFor(server, JOINED, 2, VISIT_FRAMES)) << "both are announced\n" << server.CurrentOutput();

    // The slot the client left is a bot's to take.
    client.Send("disconnect\nquit\n");
    ASSERT_TRUE(counter.WaitFor(server, " disconnected", 1, VISIT_FRAMES)) << server.CurrentOutput();
    const EngineRun clientRun = client.Stop();
    server.Send("spawnArtificialPlayer\n");
    // The new bot is announced, though the client's record in the slot said it was in the game.
    ASSERT_TRUE(counter.WaitFor(server, JOINED, 3, VISIT_FRAMES)) << server.CurrentOutput();
    const std::optional<servertest::serverStats_t> bots = counter.Report();
    ASSERT_TRUE(bots.has_value()) << server.CurrentOutput();
    EXPECT_EQ(Slots(*bots), "0 artificial, 1 artificial") << server.CurrentOutput();

    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(clientRun));
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    EXPECT_EQ(serverRun.output.find("ERROR"), std::string::npos) << serverRun.output;
}

}  // namespace
