// The arena's harvester mine in a real match: a listen server without a
// renderer plays the arena with the game module, a headless client joins it,
// and the server's own player sets the server's mine off ("trigger"). The
// client, asked by "entityState" at waits counted in the server's game
// frames, holds the mine first and none of it once the server's has exploded
// and gone.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// Game frames of 16 ms a step may take: the client's join, the mine's removal.
constexpr int JOIN_FRAMES = 60 * 1000 / 16;
constexpr int REMOVAL_FRAMES = 30 * 1000 / 16;
const std::string MINE_LINE = "harvester_demo_mine: wqHarvesterMine";
const std::string ASK_MINE = "entityState harvester_demo_mine\n";
// The line that ends the answer, so that a wait knows the answer is whole.
const std::string ANSWER_END = " entities at game time ";

// Whether the program, asked for the mine, names it in its answer; none when it never finished answering.
std::optional<bool> HoldsMine(EngineProcess& program, servertest::FrameCounter& counter) {
    const size_t from = program.OutputSize();
    const int answers = program.CountInOutput(ANSWER_END);
    if (!program.Send(ASK_MINE) || !counter.WaitFor(program, ANSWER_END, answers + 1, JOIN_FRAMES)) {
        return std::nullopt;
    }
    return program.OutputFrom(from).find(MINE_LINE) != std::string::npos;
}

TEST(GameProcessMultiplayerMine, AClientsCopyOfTheArenasMineGoesWhenTheServersExplodes) {
    EngineProcess server;
    const int port = servertest::StartGameServer(server,
                                                 {"+set", "net_serverDedicated", "0", "+set", "com_skipRenderer", "1",
                                                  "+set", "net_allowCheats", "1", "+set", "developer", "1"},
                                                 "arena");
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();
    servertest::FrameCounter counter(server);

    EngineProcess client;
    servertest::StartGameClient(client, port);
    ASSERT_TRUE(counter.WaitFor(client, "received first snapshot", 1, JOIN_FRAMES))
        << client.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();

    ASSERT_EQ(HoldsMine(client, counter), std::optional<bool>(true)) << "the client holds the map's mine\n"
                                                                  << client.CurrentOutput();
    ASSERT_TRUE(server.Send("trigger harvester_demo_mine\n"));
    const int start = counter.Frames();
    std::optional<bool> serverHolds = true;
    while (serverHolds == std::optional<bool>(true) && counter.Frames() - start < REMOVAL_FRAMES) {
        serverHolds = HoldsMine(server, counter);
        counter.Report();
    }
    ASSERT_EQ(serverHolds, std::optional<bool>(false)) << "the server's mine never went\n" << server.CurrentOutput();
    // The removal reaches the client with the next snapshots.
    const int snapshots = client.CountInOutput("received snapshot, gameInitId");
    ASSERT_TRUE(counter.WaitForEach(client, "received snapshot, gameInitId", snapshots + 10, JOIN_FRAMES))
        << client.CurrentOutput();
    EXPECT_EQ(HoldsMine(client, counter), std::optional<bool>(false)) << "the client's mine stays\n"
                                                                       << client.CurrentOutput();

    client.Send("disconnect\nquit\n");
    const EngineRun clientRun = client.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    EXPECT_TRUE(processoutput::EndedCleanly(clientRun));
    EXPECT_TRUE(processoutput::EndedCleanly(serverRun));
    EXPECT_EQ(serverRun.output.find("ERROR"), std::string::npos) << serverRun.output;
    EXPECT_EQ(clientRun.output.find("ERROR"), std::string::npos) << clientRun.output;
}

}  // namespace
