// The program in a terminal: lines on its standard input run as console
// commands, echoed with a leading "]"; the end of the input is no "quit".

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"

namespace {

class EngineProcessTerminal : public testing::Test {
protected:
    void SetUp() override {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    }
    EngineProcess engine;
};

TEST_F(EngineProcessTerminal, TypedLinesRunAsCommandsAndQuitEndsTheRun) {
    const EngineRun run = engine.RunWithInput({}, "echo typed line\nset con_speed 7\nconDump typed\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "]echo typed line")) << run.output;
    // echo ends every word with a blank.
    EXPECT_EQ(CountLinesStartingWith(run.output, "typed line"), 1) << run.output;
    EXPECT_TRUE(HasLine(run.output, "]quit")) << run.output;
    // The echo is the terminal's own: it does not reach the log.
    EXPECT_FALSE(HasLine(run.log, "]echo typed line")) << run.log;
    EXPECT_EQ(CountLinesStartingWith(run.log, "typed line"), 1) << run.log;
    // The console kept what was printed, and its dump has CR LF line ends.
    const std::string dumpPath = engine.FindSaveFile("typed.txt");
    ASSERT_NE(dumpPath, "") << run.output;
    const std::string dump = engine.ReadFile(dumpPath);
    EXPECT_NE(dump.find("typed line\r\n"), std::string::npos) << dump;
}

TEST_F(EngineProcessTerminal, TheEndOfTheInputIsNotAQuit) {
    // The input ends at once; the run goes on through its own wait and
    // only the command line's quit ends it (the typed line queues behind it).
    const EngineRun run = engine.RunWithInput({"+wait", "30", "+echo", "still running", "+quit"}, "echo first\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "]echo first")) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "still running"), 1) << run.output;
}

TEST_F(EngineProcessTerminal, TheEchoFollowsWinOutputEditString) {
    const EngineRun run = engine.RunWithInput({"+set", "win_outputEditString", "0"}, "echo quiet line\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_FALSE(HasLine(run.output, "]echo quiet line")) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "quiet line"), 1) << run.output;
}

}  // namespace
