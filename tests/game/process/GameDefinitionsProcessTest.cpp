// Every entity definition of the data set spawned by the console's "spawn"
// in front of a player on the arena map, a few frames played after each, and
// then the console's cheats run: no game error, no warning outside the list
// and no sanitizer report, and the map still runs at the end.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Tail;

// Definitions the test does not spawn, each with the reason.
const std::map<std::string, std::string> NOT_SPAWNED = {
    {"worldspawn", "the map's world: a second one is refused by design"},
    {zkGameLocal::PLAYER_CLASS, "the game spawns a player for each client"},
    {zkGameLocal::PLAYER_CLASS_MP, "the game spawns a player for each client"},
    {"player_brask_mp", "the game spawns a player for each client"},
    {"player_artificial_mp", "made by spawnArtificialPlayer as a client of its own (run below)"},
    {"player_spiritproxy_demo", "made by a player leaving its body (the spiritwalk cheat below)"},
    // Definitions whose class needs partners its map places stand on the data set's maps, which the maps'
    // own tests play.
    {"func_trackmover", "runs along the track nodes its target names (world and demo maps)"},
};

// Keys a definition takes from where a map places it, given to its spawn as a map would, each with the reason.
const std::map<std::string, std::pair<std::string, std::string>> PLACEMENT_KEYS = {
    {"func_cameraanim", {"anim flyby \"anim flyby\" cameras/demo_flyby.md5camera",
                         "the base camera path plays the file its placement names"}},
    {"trigger_entityname", {"entityname player1", "fires for the entity its placement names"}},
};

// Warnings the run may print, each with the reason it is no fault.
const std::vector<std::string> ALLOWED_WARNINGS = {
    // The centurion's waking script tries a second roar on purpose, to show that it only warns.
    "centurionRoar() called more than once!",
    // A model viewer shows its models on an entity its placement targets; a spawn has none.
    "ModelViewer requires a valid target.",
    // The anim-driven mover warns as it removes itself after a second without a passenger.
    "existed for a second w/out a passenger",
    // A separator placed away from a portal says so; a map places them in portals.
    "didn't contact a portal",
    // The console's "remove" deletes a hand outright, which a hand notes; the game puts hands away first.
    "was deleted before being removed",
};

// The definitions that name a class to spawn, themselves or through what they inherit.
std::vector<std::string> SpawnableDefinitions() {
    const std::map<std::string, datasetvalues::keys_t> definitions = datasetvalues::Definitions();
    std::vector<std::string> spawnable;
    for (const auto& [name, keys] : definitions) {
        std::string at = name;
        for (int depth = 0; depth < 16 && definitions.count(at) != 0; depth++) {
            const datasetvalues::keys_t& d = definitions.at(at);
            if (d.count("spawnclass") != 0) {
                spawnable.push_back(name);
                break;
            }
            at = d.count("inherit") != 0 ? d.at("inherit") : "";
        }
    }
    return spawnable;
}

// Each definition spawned after a line naming it, given a few frames to think and removed again, so that
// the next one has the place to itself; then the cheats.
std::string Commands(const std::vector<std::string>& definitions) {
    std::string commands = "god\nnotarget\nwait 30\n";
    for (const std::string& name : definitions) {
        if (NOT_SPAWNED.count(name) == 0) {
            const auto keys = PLACEMENT_KEYS.find(name);
            commands += "echo spawning " + name + "\nspawn " + name + " name spawned_" + name +
                        (keys != PLACEMENT_KEYS.end() ? " " + keys->second.first : "") + "\nwait 3\nremove spawned_" +
                        name + "\nwait 1\n";
        }
    }
    commands += "echo spawned every definition\nwait 60\n";
    const char* const cheats[] = {
        "give all", "give health", "noclip", "wait 5", "noclip", "where", "getviewpos", "setviewpos 0 0 64 0",
        "spawnArtificialPlayer", "wait 30", "listEntities", "listActiveEntities", "listMonsters", "listThreads",
        "entityState player1", "listSpawnArgs player1", "damage player1 1", "testDamage damage_demo_bolt",
        "healthPulse", "spiritPulse", "giveEnergy", "spiritwalkmode 1", "wait 5", "spiritwalkmode 0",
        "dialogmode 1", "dialogmode 0", "setPlayerGravity 0 0 -800", "toggleHawkTargets", "toggleHawkTargets",
        "printDDA", "printHandInfo", "possessPlayer", "wait 30", "entityState", "unpossessPlayer",
        "wait 10", "testFx fx/demo_glow",
        "testLight", "testPointLight", "popLight", "testModel models/demo/security_camera.ase", "testSkin", "nextAnim", "testModel",
        "killMonsters", "killMoveables", "killRagdolls", "wait 30", "echo every cheat ran"};
    for (const char* cheat : cheats) {
        commands += std::string(cheat) + "\n";
    }
    return commands + "wait 30\nquit\n";
}

// The console lines that name an error, a warning not on the list, or a sanitizer report, each with the
// definition spawned last before it.
std::string Problems(const std::string& output) {
    std::string problems;
    std::istringstream lines(output);
    std::string current = "(before the first spawn)";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("spawning ", 0) == 0) {
            current = line.substr(9);
        }
        bool problem = line.find("ERROR") != std::string::npos || line.find("Sanitizer") != std::string::npos ||
                       line.find("runtime error") != std::string::npos;
        if (line.find("WARNING") != std::string::npos) {
            bool allowed = false;
            for (const std::string& part : ALLOWED_WARNINGS) {
                allowed = allowed || line.find(part) != std::string::npos;
            }
            problem = problem || !allowed;
        }
        if (problem) {
            problems += current + ": " + line + "\n";
        }
    }
    return problems;
}

TEST(GameProcessDefinitions, EveryDefinitionSpawnsAndEveryCheatRunsOnAMap) {
    const std::vector<std::string> definitions = SpawnableDefinitions();
    ASSERT_GT(definitions.size(), 200u) << "the data set defines hundreds of spawnable entities";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/definitions_test.cfg", Commands(definitions));
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "developer", "1", "+set",
                                           "net_allowCheats", "1", "+devmap", "arena", "+exec", "definitions_test.cfg"},
                                          900);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << Tail(run.output);
    EXPECT_EQ(Problems(played), "");
    EXPECT_FALSE(After(played, "spawned every definition").empty()) << Tail(played);
    EXPECT_FALSE(After(played, "every cheat ran").empty()) << Tail(played);
    // Possession spawns the possessed body from its definition (named after its class and definition).
    EXPECT_NE(played.find("_monster_possessed_vider_"), std::string::npos)
        << Tail(played);
}

}  // namespace
