// The arena's harvester mine in a real match: a listen server without a
// renderer plays the arena with the game module, a headless client joins it,
// and the server's own player sets the server's mine off ("trigger"). The
// client, asked by "entityState" at waits counted in the server's game
// frames, holds the mine first and none of it once the server's has exploded
// and gone: neither the mine nor the two triggers bound to it, which the
// server drops as the mine goes off. The client plays with "developer" set,
// so that it would say of a map entity it holds and the server has not:
// "client thinks map entity ... is stale".

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"

namespace {

// Game frames of 16 ms a step may take: the client's join, the mine's removal.
constexpr int JOIN_FRAMES = processoutput::FramesIn(60);
constexpr int REMOVAL_FRAMES = processoutput::FramesIn(30);
const std::string MINE_LINE = "harvester_demo_mine: wqHarvesterMine";
const std::string ASK_MINE = "entityState harvester_demo_mine\n";
// The mine's triggers are named after their class, their definition and their entity number; the map's own
// trigger of that definition is not.
const std::string TRIGGER_LINE = ": wqTrigger origin";
const std::string ASK_TRIGGERS = "entityState \"*_trigger_demo_mine_*\"\n";
const std::string STALE_LINE = ") is stale, sequence ";
// The line that ends the answer, so that a wait knows the answer is whole.
const std::string ANSWER_END = " entities at game time ";

// Whether the program, asked the question, names the text in its answer; none when it never finished answering.
std::optional<bool> Holds(EngineProcess& program, servertest::FrameCounter& counter, const std::string& ask,
                          const std::string& line) {
    const size_t from = program.OutputSize();
    const int answers = program.CountInOutput(ANSWER_END);
    if (!program.Send(ask) || !counter.WaitFor(program, ANSWER_END, answers + 1, JOIN_FRAMES)) {
        return std::nullopt;
    }
    return program.OutputFrom(from).find(line) != std::string::npos;
}

std::optional<bool> HoldsMine(EngineProcess& program, servertest::FrameCounter& counter) {
    return Holds(program, counter, ASK_MINE, MINE_LINE);
}

std::optional<bool> HoldsTriggers(EngineProcess& program, servertest::FrameCounter& counter) {
    return Holds(program, counter, ASK_TRIGGERS, TRIGGER_LINE);
}

void StartClientInDeveloperMode(EngineProcess& client, int port) {
    client.InstallModule(enginetest::GameModule(), "game_x64.so");
    std::vector<std::string> arguments = {"+set", "developer", "1"};
    const std::vector<std::string> joining = servertest::ClientArguments(port);
    arguments.insert(arguments.end(), joining.begin(), joining.end());
    client.Start(arguments, servertest::MATCH_PROGRAM_SECONDS);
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
    StartClientInDeveloperMode(client, port);
    ASSERT_TRUE(counter.WaitFor(client, "received first snapshot", 1, JOIN_FRAMES))
        << client.CurrentOutput() << "\nserver:\n" << server.CurrentOutput();

    ASSERT_EQ(HoldsMine(client, counter), std::optional<bool>(true)) << "the client holds the map's mine\n"
                                                                  << client.CurrentOutput();
    ASSERT_EQ(HoldsTriggers(client, counter), std::optional<bool>(true)) << "and its triggers\n"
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
    EXPECT_EQ(HoldsTriggers(client, counter), std::optional<bool>(false)) << "the client's triggers stay\n"
                                                                           << client.CurrentOutput();
    EXPECT_EQ(client.CountInOutput(STALE_LINE), 0) << processoutput::Tail(client.CurrentOutput());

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
