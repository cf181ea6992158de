// The engine program binds the real game module, starts it on the
// project's own definitions and shuts it down; on the demo data set the
// session saves and loads games through it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cstdio>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Copies the project's own entity definitions into the run's data folder.
// Copies one folder of the project's data set into the engine's game folder.
void InstallProjectFolder(EngineProcess& engine, const char* folder) {
    const std::filesystem::path source =
        std::filesystem::path(testenvironment::Required("VANTREL_TEST_DATA")) / ".." / ".." / "data" / "base" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        engine.WriteFile(std::string("base/") + folder + "/" + entry.path().filename().string(), text.str());
    }
}

// The scripts the game compiles at start-up; without them the start fails.
void InstallProjectScripts(EngineProcess& engine) { InstallProjectFolder(engine, "script"); }

void InstallProjectDefinitions(EngineProcess& engine) {
    InstallProjectFolder(engine, "def");
    InstallProjectScripts(engine);
}

// Files the process writes may grow to the size, no further; a write beyond
// fails instead of raising the signal. The limit passes to the engine it starts.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }

private:
    rlimit saved{};
    void (*savedHandler)(int) = SIG_DFL;
};

// Render-world handles are numbered in the order entities first show
// themselves, which a restored game does in entity order: the first load may
// renumber them (same size, other values); from then on a game loads and
// saves again byte for byte.
TEST(GameProcess, ASavedGameLoadsAndSavesAgainByteForByte) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+devmap", "demo", "+saveGame", "x", "+loadGame", "x", "+saveGame", "y",
                                           "+loadGame", "y", "+saveGame", "z", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Saved x")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "------- Game Map Init SaveGame -------")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Saved z")) << run.output;
    const std::string first = demo.Save("x");
    const std::string loaded = demo.Save("y");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), loaded.size());
    EXPECT_TRUE(loaded == demo.Save("z")) << "the loaded game writes the save it came from";
}

TEST(GameProcess, ASaveThatFailsToBeWrittenLeavesTheOldSaveAsItWas) {
    // Written through at once, the game sees the failure while it writes
    // (an error, which on the command line at start-up ends the program);
    // buffered, the failure shows only when the buffer reaches the disk.
    const struct {
        const char* flushSave;
        const char* failureLine;
        bool gameSeesTheFailure;
    } cases[] = {
        {"1", "zkSaveGame: write failed", true},
        {"0", "Failed to write save file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("g_flushSave ") + c.flushSave);
        DemoEngine demo;
        demo.engine.LeaveOutLoadingPauses();
        const EngineRun first = demo.engine.Run({"+devmap", "demo", "+saveGame", "x", "+quit"});
        ASSERT_FALSE(first.timedOut) << first.output;
        const std::string before = demo.Save("x");
        ASSERT_GT(before.size(), 8192u) << first.output;
        EngineRun failed;
        {
            // Room for the start-up files and most of the save, not all of it.
            ScopedFileSizeLimit limit(before.size() - 4096);
            failed = demo.engine.Run({"+set", "g_flushSave", c.flushSave, "+devmap", "demo", "+saveGame", "x",
                                      "+quit"});
        }
        ASSERT_FALSE(failed.timedOut) << failed.output;
        EXPECT_NE(failed.output.find(c.failureLine), std::string::npos) << failed.output;
        EXPECT_FALSE(HasLine(failed.output, "Saved x")) << failed.output;
        EXPECT_TRUE(demo.Save("x") == before) << "the old save is byte for byte what it was";
        if (!c.gameSeesTheFailure) {
            EXPECT_EQ(demo.engine.FindSaveFile("x.save.tmp"), "") << "the short file is removed";
        }
    }
}

TEST(GameProcess, WithoutTheDefinitionsScriptTheStartFailsWithANonZeroStatus) {
    EngineProcess engine;
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    InstallProjectFolder(engine, "def");
    engine.WriteFile("base/script/vesk_main.script", "void vesk_main() { }\n");
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("script/tolm_defs.script"), std::string::npos) << run.output;
}

TEST(GameProcess, TheEngineBindsStartsAndStopsTheGameModule) {
    EngineProcess engine;
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    InstallProjectDefinitions(engine);
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("couldn't find game dynamic library"), std::string::npos) << run.output;
    for (const char* line : {"--------- Initializing Game ----------", "gamename: baseVesk-1",
                             "Initializing class hierarchy", "Initializing scripts",
                             "---------- Compile stats ----------", "...2 aas types",
                             "game initialized.", "------------ Game Shutdown -----------"}) {
        EXPECT_TRUE(HasLine(run.log, line)) << line << "\n" << run.log;
    }
    EXPECT_LT(run.log.find("game initialized."), run.log.find("--- Common Initialization Complete ---"));
}

TEST(GameProcess, WithoutTheNavigationTypesTheStartFailsWithANonZeroStatus) {
    EngineProcess engine;
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    InstallProjectScripts(engine);
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to find entityDef for 'aas_types'"), std::string::npos) << run.output;
}

// The main script starts a watcher thread that starts a ticker and waits for it.
TEST(GameProcess, ListThreadsShowsTheThreadsTheMainScriptStarted) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+devmap", "demo", "+listThreads", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t watcher = run.output.find(": vesk_watcher ");
    const size_t ticker = run.output.find(": vesk_ticker ");
    EXPECT_NE(watcher, std::string::npos) << run.output;
    EXPECT_NE(ticker, std::string::npos) << run.output;
    EXPECT_LT(watcher, ticker) << "listed in creation order";
    EXPECT_NE(run.output.find("script/vesk_main.script(17)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" active threads"), std::string::npos) << run.output;
}

// The demo map's script walks the vault platform along its path and then
// moves it up and down, and the hall trigger around the player start calls
// the map script's function.
TEST(GameProcess, TheDemoMapsScriptMovesTheVaultPlatformAndItsTriggerCallsTheScript) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "g_debugMover", "1", "+devmap", "demo", "+wait", "420",
                         "+quit"},
                        120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("'vault_platform' move done"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("demo: the hall trigger fired"), std::string::npos) << run.output;
}

// The test model tool on the demo map: the mannequin of the data set comes
// in front of the player, its anims are stepped through and tried, and one
// kept in the world is discarded again when a save of it loads.
TEST(GameProcess, TheTestModelCommandsWorkOnTheDemoMap) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+devmap", "demo", "+testModel", "mannequin", "+nextAnim", "+nextAnim",
                                           "+nextAnim", "+nextAnim", "+prevAnim", "+testAnim", "walk", "+wait", "30",
                                           "+testModel", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const char* const lines[] = {
        "anim 'idle', 0.500 seconds, 13 frames",       "anim 'walk', 1.000 seconds, 25 frames",
        "anim 'turn_head', 0.667 seconds, 17 frames",  "anim 'idle', 0.500 seconds, 13 frames",
        "anim '', 0.000 seconds, 0 frames",            "anim 'walk', 1.000 seconds, 25 frames",
        "Removing testmodel models/mannequin/mannequin.md5mesh",
    };
    size_t at = run.output.find("Added testmodel at origin = '");
    ASSERT_NE(at, std::string::npos) << run.output;
    for (const char* line : lines) {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("testmodel for"), std::string::npos) << run.output;
}

TEST(GameProcess, AKeptTestModelIsDiscardedWhenItsSaveLoads) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+devmap", "demo", "+testModel", "mannequin", "+keepTestModel",
                                           "+wait", "5", "+saveGame", "x", "+loadGame", "x", "+wait", "5", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t loading = run.output.find("------- Game Map Init SaveGame -------");
    ASSERT_NE(loading, std::string::npos) << run.output;
    // Before the load's closing banner: the restore discards it, not the shutdown at the end.
    const size_t loaded = run.output.find("\n--------------------------------------\n", loading);
    const size_t removed = run.output.find("Removing testmodel models/mannequin/mannequin.md5mesh", loading);
    ASSERT_NE(removed, std::string::npos) << run.output;
    EXPECT_LT(removed, loaded) << run.output;
}

// Every "(x y z) yaw" line that "getviewpos" printed, in order: the z of each view.
std::vector<float> ViewHeights(const std::string& output) {
    std::vector<float> heights;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
        if (std::sscanf(line.c_str(), "(%f %f %f) %f", &x, &y, &z, &yaw) == 4) {
            heights.push_back(z);
        }
    }
    return heights;
}

// The player set down on the vault platform touches its trigger, and the
// platform carries the player up the 88 units to the ledge, where it waits
// ten seconds: the view is asked for well inside that wait. One tic a frame
// makes the wait one of game time, whatever the machine's speed.
TEST(GameProcess, ThePlayerSetOnTheVaultPlatformIsCarriedUpToTheLedge) {
    constexpr float VIEW_ABOVE_FEET = 69.0f;  // "setviewpos" z less the platform's top, 8 units up when down
    constexpr float LEDGE_TOP = 96.0f;
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+setviewpos", "1040",
                                           "336", "77", "+getviewpos", "+wait", "150", "+getviewpos", "+quit"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::vector<float> heights = ViewHeights(run.output);
    ASSERT_EQ(heights.size(), 2u) << run.output;
    EXPECT_NEAR(heights[0], 8.0f + VIEW_ABOVE_FEET, 2.0f) << "set on the platform at the bottom";
    EXPECT_NEAR(heights[1], LEDGE_TOP + VIEW_ABOVE_FEET, 2.0f) << "carried up with the platform";
}

// The text between the echoed marker and the next marker (or the end).
std::string Section(const std::string& output, const std::string& marker, const std::string& next = "") {
    const size_t start = output.find(marker);
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = next.empty() ? std::string::npos : output.find(next, start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        count++;
    }
    return count;
}

bool ShowsRest(const std::string& text) {
    return text.find("Came to rest due to min specs met") != std::string::npos ||
           text.find("Rested due to little movement") != std::string::npos;
}

// The ragdoll by the hall pillar, one game tic a frame so that waits are game
// time (188 frames of 16 ms are 3 s): it drops and rests within 3 s,
// "trigger" throws it and it rests again, and the third point of "damage"
// breaks it into its two halves, there at 3.84 s and gone at 4.32 s.
TEST(GameProcess, TheHallRagdollRestsIsThrownByTriggerAndBreaksIntoHalvesThatGo) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_debugAFs", "1", "+devmap", "demo", "+wait", "188", "+echo",
         "ragdoll-after-3s", "+trigger", "demo_ragdoll", "+wait", "2", "+echo", "ragdoll-thrown", "+wait", "250",
         "+echo", "ragdoll-damaged", "+damage", "demo_ragdoll", "1", "+damage", "demo_ragdoll", "1", "+damage",
         "demo_ragdoll", "1", "+listEntities", "+wait", "240", "+echo", "ragdoll-gibbed-3840ms", "+listEntities",
         "+wait", "30", "+echo", "ragdoll-gibbed-4320ms", "+listEntities", "+quit"},
        180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // From the map's start on, where the echoed markers are printed.
    const size_t mapStart = run.output.find("------- Game Map Init");
    ASSERT_NE(mapStart, std::string::npos) << run.output.substr(0, 20000);
    const std::string played = run.output.substr(mapStart);
    const std::string dropping = Section(played, "------- Game Map Init", "ragdoll-after-3s");
    EXPECT_TRUE(ShowsRest(dropping)) << "rested within 3 s";
    const std::string thrown = Section(played, "ragdoll-after-3s", "ragdoll-thrown");
    EXPECT_NE(thrown.find("Triggered 1 entities"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("Going because"), std::string::npos) << "moving again";
    const std::string flying = Section(played, "ragdoll-thrown", "ragdoll-damaged");
    EXPECT_TRUE(ShowsRest(flying)) << "and down to rest again";
    const std::string gibbed = Section(played, "ragdoll-damaged", "ragdoll-gibbed-3840ms");
    // A listed entity's definition follows its number: "  45: ragdoll_demo_figure_gib_upper ...".
    EXPECT_EQ(Occurrences(gibbed, ": ragdoll_demo_figure_gib_upper "), 1) << gibbed;
    EXPECT_EQ(Occurrences(gibbed, ": ragdoll_demo_figure_gib_lower "), 1);
    const std::string before = Section(played, "ragdoll-gibbed-3840ms", "ragdoll-gibbed-4320ms");
    EXPECT_EQ(Occurrences(before, ": ragdoll_demo_figure_gib_"), 2) << before;
    const std::string after = Section(played, "ragdoll-gibbed-4320ms");
    EXPECT_EQ(Occurrences(after, ": ragdoll_demo_figure"), 0) << after;
    EXPECT_NE(after.find("entities"), std::string::npos) << "the list was printed";
}

// The vault's return trigger: the player set down inside it is sent to the
// hall's teleport spot, facing west, within 30 game frames (one tic a frame).
TEST(GameProcess, ThePlayerSetIntoTheVaultTriggerIsPutBackInTheHall) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+setviewpos", "944", "240",
                                           "69", "+wait", "30", "+getviewpos", "+quit"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
    const size_t at = run.output.rfind("\n(");
    ASSERT_NE(at, std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at + 1, "(%f %f %f) %f", &x, &y, &z, &yaw), 4) << run.output;
    EXPECT_NEAR(x, 288.0f, 1.0f) << run.output;
    EXPECT_NEAR(y, 320.0f, 1.0f);
    EXPECT_NEAR(std::fabs(yaw), 180.0f, 1.0f);
}

}  // namespace

// The plaster room's patrolling monster walks east along the room and back;
// its script prints each end it reaches, and the monster list shows it
// running its patrol.
TEST(GameProcess, ThePlasterRoomsMonsterWalksItsPatrolToBothEnds) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "900", "+echo",
                                           "patrol-after-15s", "+listMonsters", "+quit"},
                                          180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t mapStart = run.output.find("------- Game Map Init");
    ASSERT_NE(mapStart, std::string::npos) << run.output.substr(0, 20000);
    const std::string walking = Section(run.output.substr(mapStart), "------- Game Map Init", "patrol-after-15s");
    const size_t east = walking.find("the patrol reached the east end");
    ASSERT_NE(east, std::string::npos) << processoutput::Tail(walking);
    EXPECT_NE(walking.find("the patrol reached the west end", east), std::string::npos) << "and back again";
    const std::string listed = Section(run.output.substr(mapStart), "patrol-after-15s");
    EXPECT_NE(listed.find("monster_demo_patrol"), std::string::npos) << listed;
    EXPECT_NE(listed.find("plaster_patrol"), std::string::npos);
    EXPECT_NE(listed.find("state_patrol  move: 1"), std::string::npos);
}
