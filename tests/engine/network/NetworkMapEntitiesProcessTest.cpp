// A listen server on the arena with a bot, and a headless client that joins
// after the server removed one of the map's weapon pickups, then plays into
// a match, which starts with the map restarted. The client holds the map's
// entities in the server's slots under their map names, both before and
// after the restart; the removed pickup is hidden from it until the restart
// brings it back; and the client reads the restarted map's snapshots without
// a warning that an entity is not the one it acknowledged.
//
// Every wait is counted in the server's game frames, never in seconds of the
// clock.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/network/NetworkProtocol.h"
#include "tests/engine/network/ServerProcessSupport.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

// Game frames of 16 ms a step may take: a join, the countdown, a restart.
constexpr int STEP_FRAMES = processoutput::FramesIn(60);
constexpr int SNAPSHOTS_PER_STEP = 20;
constexpr const char* FIRST_SNAPSHOT_LINE = "received first snapshot";
constexpr const char* SNAPSHOT_LINE = "received snapshot, gameInitId";
constexpr const char* MAP_RESTART = "----------- Game Map Restart ------------";
constexpr const char* WRONG_TYPE_WARNING = "is not the right type";
constexpr const char* REMOVED_PICKUP = "weapon_spiritbow";
constexpr const char* LISTING_END = "entities at game time";
constexpr const char* ENTITY_LISTING_END = "bytes of spawnargs";

// A listing's named entities and their slots ("entityState" lines carry no
// slot, "listEntities" lines do: "  83: weapon_crawler  zkItem  weapon_crawler").
std::map<std::string, int> SlotsByName(const std::string& listing) {
    std::map<std::string, int> slots;
    for (const textpattern::groups_t& line :
         textpattern::FindAll(listing, "\n *([0-9]+): [^ \n]+ +[^ \n]+ +([^ \n]+)")) {
        slots[line[2]] = std::stoi(line[1]);
    }
    return slots;
}

class NetworkMapEntitiesProcessTest : public testing::Test {
protected:
    // Asks the program for its entity listing and returns the listing's lines.
    std::string Listing(EngineProcess& program) {
        const int before = program.CountInOutput(ENTITY_LISTING_END);
        const size_t start = program.CurrentOutput().size();
        program.Send("listEntities\n");
        if (!counter.WaitFor(program, ENTITY_LISTING_END, before + 1, STEP_FRAMES)) {
            return "";
        }
        return program.CurrentOutput().substr(start);
    }

    // The program's "entityState" line of the entity, "" when it lists none.
    std::string StateLine(EngineProcess& program, const std::string& name) {
        const int before = program.CountInOutput(LISTING_END);
        const size_t start = program.CurrentOutput().size();
        program.Send("entityState " + name + "\n");
        if (!counter.WaitFor(program, LISTING_END, before + 1, STEP_FRAMES)) {
            return "";
        }
        textpattern::groups_t line;
        return textpattern::Search(program.CurrentOutput().substr(start), "\n(" + name + ": [^\n]*)", line) ? line[1]
                                                                                                          : "";
    }

    bool KeepsItsSnapshots() {
        const int snapshots = client.CountInOutput(SNAPSHOT_LINE);
        return counter.WaitForEach(client, SNAPSHOT_LINE, snapshots + SNAPSHOTS_PER_STEP, STEP_FRAMES);
    }

    // Every entity the client lists under a name the server lists is in the server's slot.
    ::testing::AssertionResult SameSlotsAsTheServer(const char* when) {
        const std::map<std::string, int> onServer = SlotsByName(Listing(server));
        const std::map<std::string, int> onClient = SlotsByName(Listing(client));
        if (onServer.count("weapon_crawler") == 0 || onClient.count("weapon_crawler") == 0) {
            return ::testing::AssertionFailure() << when << ": a listing without the map's pickups\n" << All();
        }
        int compared = 0;
        for (const auto& [name, slot] : onServer) {
            const auto found = onClient.find(name);
            // Player slots are the players', whatever the programs name them.
            if (slot < MAX_ASYNC_CLIENTS || found == onClient.end()) {
                continue;
            }
            compared++;
            if (found->second != slot) {
                return ::testing::AssertionFailure() << when << ": '" << name << "' is in slot " << found->second
                                                     << " on the client, " << slot << " on the server\n"
                                                     << All();
            }
        }
        if (compared < 20) {
            return ::testing::AssertionFailure() << when << ": only " << compared << " map entities on both\n"
                                                 << All();
        }
        return ::testing::AssertionSuccess();
    }

    std::string All() const {
        return "server:\n" + server.CurrentOutput() + "\nclient:\n" + client.CurrentOutput();
    }

    EngineProcess server;
    EngineProcess client;
    servertest::FrameCounter counter{server};
};

TEST_F(NetworkMapEntitiesProcessTest, AClientHoldsTheMapAsTheServerDoesAfterARemovalAndThroughTheMatchsRestart) {
    server.InstallModule(enginetest::GameModule(), "game_x64.so");
    server.LeaveOutLoadingPauses();
    server.Start(servertest::DedicatedServerArguments(
                     servertest::ANY_PORT,
                     {"+set", "net_serverDedicated", "0", "+set", "si_maxPlayers", "4", "+set", "net_allowCheats",
                      "1", "+set", "developer", "1", "+set", "si_warmup", "1", "+set", "si_fragLimit", "100", "+set",
                      "si_timeLimit", "0", "+set", "g_countDown", "3", "+set", "g_artificialPlayerCount", "1"},
                     "arena"),
                 servertest::MATCH_PROGRAM_SECONDS);
    const int port = servertest::WaitForSpawnedPort(server, servertest::SPAWN_SECONDS);
    ASSERT_NE(port, 0) << "the server never spawned\n" << server.CurrentOutput();

    // The pickup goes for good before the client comes.
    server.Send(std::string("remove ") + REMOVED_PICKUP + "\n");
    ASSERT_TRUE(counter.WaitFor(server, std::string("1 ") + REMOVED_PICKUP + " entities removed", 1, STEP_FRAMES))
        << All();
    ASSERT_EQ(StateLine(server, REMOVED_PICKUP), "") << All();

    client.InstallModule(enginetest::GameModule(), "game_x64.so");
    client.LeaveOutLoadingPauses();
    std::vector<std::string> arguments = {"+set", "developer", "1"};
    const std::vector<std::string> joining = servertest::ClientArguments(port);
    arguments.insert(arguments.end(), joining.begin(), joining.end());
    client.Start(arguments, servertest::MATCH_PROGRAM_SECONDS);
    ASSERT_TRUE(counter.WaitFor(client, FIRST_SNAPSHOT_LINE, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(KeepsItsSnapshots()) << All();
    EXPECT_TRUE(SameSlotsAsTheServer("joined"));
    // Gone from the client, or hidden there (the server may have given its slot to an entity made since).
    const std::string removed = StateLine(client, REMOVED_PICKUP);
    EXPECT_TRUE(removed.empty() || removed.find(" hidden") != std::string::npos)
        << "the client keeps the removed pickup: " << removed;
    const std::string kept = StateLine(client, "weapon_crawler");
    EXPECT_EQ(kept, StateLine(server, "weapon_crawler")) << "a pickup the server keeps is where the server has it";

    // Everyone ready: the countdown, then the match on the restarted map.
    server.Send("ui_ready Ready\n");
    client.Send("ui_ready Ready\n");
    ASSERT_TRUE(counter.WaitFor(server, "COUNTDOWN -> GAMEON", 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(counter.WaitFor(client, MAP_RESTART, 1, STEP_FRAMES)) << All();
    ASSERT_TRUE(KeepsItsSnapshots()) << All();
    EXPECT_TRUE(SameSlotsAsTheServer("restarted"));
    const std::string back = StateLine(client, REMOVED_PICKUP);
    EXPECT_NE(back, "") << All();
    EXPECT_EQ(back.find(" hidden"), std::string::npos) << "the restart brought the pickup back: " << back;

    client.Send("disconnect\nquit\n");
    const EngineRun clientRun = client.Stop();
    server.Send("quit\n");
    const EngineRun serverRun = server.Stop();
    EXPECT_EQ(clientRun.output.find(WRONG_TYPE_WARNING), std::string::npos) << clientRun.output;
    EXPECT_EQ(clientRun.output.find("is stale"), std::string::npos) << clientRun.output;
    for (const EngineRun* run : {&serverRun, &clientRun}) {
        EXPECT_TRUE(processoutput::EndedCleanly(*run));
        EXPECT_EQ(run->output.find("ERROR"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find("runtime error"), std::string::npos) << run->output;
    }
}

}  // namespace
