#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/process/EngineProcess.h"

namespace {

std::string Fixture(const char* name) {
    return std::string(ENGINE_FIXTURE_DIR) + "/" + name + ".so";
}

constexpr const char* INIT_COMPLETE = "--- Common Initialization Complete ---";

class EngineProcessTest : public testing::Test {
protected:
    EngineProcess engine;
};

TEST_F(EngineProcessTest, StartsUpBindsTheGameAndQuits) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, INIT_COMPLETE)) << run.log;
    EXPECT_EQ(CountLinesStartingWith(run.log, "fixture default.cfg executed"), 1) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Init")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Shutdown")) << run.log;
    EXPECT_TRUE(HasLine(run.output, INIT_COMPLETE)) << run.output;
}

TEST_F(EngineProcessTest, WaitRunsWholeFramesBeforeQuitting) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+set", "com_speeds", "1", "+wait", "3", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* frame : {"frame:0 ", "frame:1 ", "frame:2 "}) {
        EXPECT_EQ(CountLinesStartingWith(run.log, frame), 1) << frame << "\n" << run.log;
    }
}

TEST_F(EngineProcessTest, AMissingDefaultConfigurationStopsTheStart) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    std::remove((engine.Root() + "/base/default.cfg").c_str());
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "Couldn't load default.cfg")) << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

TEST_F(EngineProcessTest, AModuleOfAnotherVersionIsRefused) {
    engine.InstallModule(Fixture("game_fixture_version6"), "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "wrong game DLL API version")) << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

TEST_F(EngineProcessTest, NoModuleAtAllIsFatal) {
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output,
                        "couldn't find game dynamic library for module 'game' (tried: game_x64, gamex64, game)"))
        << run.output;
}

TEST_F(EngineProcessTest, AModuleUnderAnOlderNameIsFound) {
    engine.InstallModule(Fixture("game_fixture_good"), "gamex64.so");
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Init")) << run.log;
}

TEST_F(EngineProcessTest, TheFirstStartClassifiesTheMachineTwiceAndLaterStartsNot) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun first = engine.Run({"+quit"});
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(engine.FindSaveFile("config.spec"), "");
    EXPECT_EQ(CountLinesStartingWith(first.log, "This system qualifies for"), 2) << first.log;

    const EngineRun second = engine.Run({"+quit"});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(CountLinesStartingWith(second.log, "This system qualifies for"), 0) << second.log;
}

TEST_F(EngineProcessTest, AnArchivedChangeIsWrittenBackByTheNextFrame) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+seta", "com_showFPS", "1", "+wait", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string configPath = engine.FindSaveFile("VantrelConfig.cfg");
    ASSERT_NE(configPath, "");
    const std::string config = engine.ReadFile(configPath);
    EXPECT_EQ(config.compare(0, 9, "unbindall"), 0) << config;
    EXPECT_TRUE(HasLine(config, "seta com_showFPS \"1\"")) << config;
}

TEST_F(EngineProcessTest, SafeModeSkipsOnlyTheUserConfiguration) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // A user configuration in the data folder, found through the search path.
    const std::string userConfig = "base/VantrelConfig.cfg";
    engine.WriteFile(userConfig, "echo user configuration executed\n");
    engine.WriteFile("base/autoexec.cfg", "echo autoexec executed\n");

    const EngineRun normal = engine.Run({"+quit"});
    EXPECT_EQ(CountLinesStartingWith(normal.log, "user configuration executed"), 1) << normal.log;

    // The first run wrote its own configuration to the save folder, which
    // would be found before the one under test.
    std::remove((engine.Root() + "/" + engine.FindSaveFile("VantrelConfig.cfg")).c_str());
    const EngineRun safe = engine.Run({"+safe", "+quit"});
    EXPECT_EQ(safe.exitCode, 0) << safe.output;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "user configuration executed"), 0) << safe.log;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "fixture default.cfg executed"), 1) << safe.log;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "autoexec executed"), 1) << safe.log;
    EXPECT_EQ(safe.log.find("safe"), std::string::npos) << safe.log;
}

TEST_F(EngineProcessTest, TheDebuggerWordEndsAfterStartUpWithoutAFrame) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+set", "com_speeds", "1", "+debugger"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, INIT_COMPLETE)) << run.log;
    EXPECT_EQ(CountLinesStartingWith(run.log, "frame:"), 0) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Shutdown")) << run.log;
}

TEST_F(EngineProcessTest, StartupCommandsBeyondThirtyTwoAreDroppedWithAWarning) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The standard settings make 7 lines; with "+quit", "+set developer 1"
    // and 23 more, the 33rd is "+set test_dropped 1".
    std::vector<std::string> arguments = {"+quit", "+set", "developer", "1"};
    for (int i = 0; i < 23; i++) {
        arguments.insert(arguments.end(), {"+set", "test_kept" + std::to_string(i), "1"});
    }
    arguments.insert(arguments.end(), {"+set", "test_dropped", "1", "+quit"});
    const EngineRun run = engine.Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output,
                        "^3WARNING: command line contains more than 32 startup commands; extra commands were ignored"))
        << run.output;
    EXPECT_TRUE(HasLine(run.log, "Command line (parsed):")) << run.log;
    EXPECT_EQ(run.log.find("test_dropped"), std::string::npos);
    EXPECT_NE(run.log.find("  31: set test_kept22 1"), std::string::npos) << run.log;
}

// Disabled until the file system's start-up reuses the read thread that a
// reloading shutdown keeps ("background thread already running" today).
TEST_F(EngineProcessTest, DISABLED_ReloadEngineRestartsEveryServiceInTheSameProcess) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+reloadEngine", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "============= ReloadEngine start =============")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "============= ReloadEngine end ===============")) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture game: Init"), 2) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture game: Shutdown"), 2) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture default.cfg executed"), 2) << run.output;
}

}  // namespace
