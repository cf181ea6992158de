// The console commands the game registers: the two tables in order with
// their flags, descriptions and completions, the shared guards, argument
// completion, and removal at shutdown.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/CVarSystem.h"
#include "game/GameCVars.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

// Commands the game object registers for the model definitions, outside the two tables.
bool IsModelDefCommand(const std::string& name) { return name == "listModelDefs" || name == "printModelDefs"; }

// The completion callback gets a line and nothing else, so what it proposes has to land in a
// variable outside the test. It keeps its lines between calls, which is why a test clears it
// first.
std::vector<std::string> collected;
void Collect(const char* line) { collected.emplace_back(line); }

using CommandTables = CommandTest;

TEST_F(CommandTables, BothTablesRegisterInOrderWithTheirFlagsDescriptionsAndCompletions) {
    StartGame();
    std::vector<std::string> registered;
    for (const FakeCmdSystem::Command& command : commands.commands) {
        if (!IsModelDefCommand(command.name)) {
            // One row is name, flags, completion and description joined by bars. Under printf
            // rules "%#04x" pads to four characters with the prefix counted, so flags of 2 give
            // "0x02" while flags of 0 give "0000", as zero gets no prefix.
            registered.push_back(command.name + "|" + FormatTemp("%#04x", command.flags) + "|" +
                                 (command.completion != nullptr ? "1" : "0") + "|" + command.description);
        }
    }
    std::vector<std::string> expected;
    std::istringstream table(ReadTestData("game/command-table.txt"));
    for (std::string line; std::getline(table, line);) {
        expected.push_back(line);
    }
    // A missing or cut table stops the test here, before two lists of different length are
    // compared.
    ASSERT_EQ(expected.size(), 134u);
    EXPECT_EQ(registered, expected);

    std::set<std::string> lowered;
    for (const FakeCmdSystem::Command& command : commands.commands) {
        zkStr name = command.name.c_str();
        // The insertion fails when the lowered name is already present, so "God" beside "god"
        // would be reported. The model definition commands take part in this check too.
        EXPECT_TRUE(lowered.insert(name.ToLower().c_str()).second) << command.name;
    }
}

TEST_F(CommandTables, TheCheatGuardRefusesInOrderAndDeveloperLetsADeadPlayerCheat) {
    struct Case {
        bool multiplayer;
        bool allowCheats;
        int developerValue;
        int health;
        const char* output;
    };
    // The first row has a living player and developer set and is still refused, so the multiplayer
    // check comes before both. The third and fourth differ only in the developer value.
    const Case cases[] = {
        {true, false, 1, 100, "Not allowed in multiplayer.\n"},
        {true, true, 0, 100, "godmode ON\n"},
        {false, false, 1, 0, "godmode ON\n"},
        {false, false, 0, 0, "You must be alive to use this command.\n"},
        {false, false, 0, 100, "godmode ON\n"},
    };
    zkPlayer* player = StartWithPlayer();
    for (const Case& c : cases) {
        gameLocal.isMultiplayer = c.multiplayer;
        TestHost().cvarSystem.Set("net_allowCheats", c.allowCheats ? "1" : "0");
        const ScopedCVarValue dev(developer, c.developerValue);
        player->health = c.health;
        // Cleared for each row, so "godmode ON" cannot depend on what the row before left behind.
        player->godmode = false;
        EXPECT_EQ(Run("god"), c.output) << c.multiplayer << c.allowCheats << c.developerValue << c.health;
    }
    gameLocal.isMultiplayer = false;
    TestHost().cvarSystem.Set("net_allowCheats", "0");
}

TEST_F(CommandTables, ThePlayerGuardIsSilentWithoutAPlayer) {
    StartTinyMap();
    for (const char* line : {"god", "noclip", "where", "setviewpos 1 2 3", "give all", "spawn light"}) {
        EXPECT_EQ(Run(line), "") << line;
    }
}

TEST_F(CommandTables, EntityNameCompletionProposesTheCommandAndEverySpawnedName) {
    StartWithPlayer();
    collected.clear();
    // The typed text ends in "cr", yet player1 is expected as well: the completion does not filter
    // by what was typed.
    commands.Find("teleport")->completion(zkCmdArgs("teleport cr", false), Collect);
    EXPECT_NE(std::find(collected.begin(), collected.end(), "teleport crate0"), collected.end());
    EXPECT_NE(std::find(collected.begin(), collected.end(), "teleport player1"), collected.end());
    for (const std::string& line : collected) {
        EXPECT_EQ(line.rfind("teleport ", 0), 0u) << line;
    }
}

TEST_F(CommandTables, ShutdownRemovesEveryCommandOfBothTables) {
    StartGame();
    gameLocal.Shutdown();
    zkLib::Init();
    started = false;
    // The loop body runs only for a command that is left, so each leftover is reported by name,
    // those for the model definitions included.
    for (const FakeCmdSystem::Command& command : commands.commands) {
        ADD_FAILURE() << command.name << " outlived the game";
    }
}

}  // namespace
