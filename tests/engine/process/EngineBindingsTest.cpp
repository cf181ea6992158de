/*
 * Runs the program twice in one temporary folder. The first run binds three keys and quits, and
 * the test looks for them in the configuration file left in the save folder. The second run gets
 * no bind commands, so the bindings it lists have to come from what the first one saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/CommonLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"

namespace {

// Key bindings kept across starts through the configuration file.
class EngineProcessBindings : public testing::Test {
protected:
    void SetUp() override {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    }
    EngineProcess engine;
};

TEST_F(EngineProcessBindings, WrittenBindingsReadBackOnTheNextStart) {
    const EngineRun first = engine.Run({"+bind", "x", "echo pressed x", "+bind", "LEFTCTRL", "_attack", "+bind",
                                        "'", "echo quote", "+wait", "+quit"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string configPath = engine.FindSaveFile(zkCommonLocal::USER_CONFIG);
    ASSERT_NE(configPath, "");
    const std::string config = engine.ReadFile(configPath);
    EXPECT_TRUE(HasLine(config, "bind \"x\" \"echo pressed x\"\r") || HasLine(config, "bind \"x\" \"echo pressed x\""))
        << config;
    // The file does not repeat the key names as typed: LEFTCTRL comes back as CTRL, and the quote
    // character as APOSTROPHE.
    EXPECT_NE(config.find("bind \"CTRL\" \"_attack\""), std::string::npos) << config;
    EXPECT_NE(config.find("bind \"APOSTROPHE\" \"echo quote\""), std::string::npos) << config;

    const EngineRun second = engine.Run({"+listBinds", "+quit"});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(HasLine(second.log, "x \"echo pressed x\"")) << second.log;
    EXPECT_TRUE(HasLine(second.log, "CTRL \"_attack\"")) << second.log;
    EXPECT_TRUE(HasLine(second.log, "APOSTROPHE \"echo quote\"")) << second.log;
    EXPECT_EQ(CountLinesStartingWith(second.log, "Unknown command"), 0) << second.log;
    // first.log was read into memory when the first run ended, so the second run cannot have
    // changed it.
    EXPECT_EQ(CountLinesStartingWith(first.log, "Unknown command"), 0) << first.log;
}

}  // namespace
