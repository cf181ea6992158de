// The engine program binds the real game module, starts it and shuts it down.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"

namespace {

TEST(GameProcess, TheEngineBindsStartsAndStopsTheGameModule) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("couldn't find game dynamic library"), std::string::npos) << run.output;
    for (const char* line : {"--------- Initializing Game ----------", "gamename: baseVesk-1",
                             "Initializing class hierarchy", "game initialized.",
                             "------------ Game Shutdown -----------"}) {
        EXPECT_TRUE(HasLine(run.log, line)) << line << "\n" << run.log;
    }
    EXPECT_LT(run.log.find("game initialized."), run.log.find("--- Common Initialization Complete ---"));
}

}  // namespace
