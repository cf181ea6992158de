// The engine program binds the real game module, starts it on the
// project's own definitions and shuts it down.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/process/EngineProcess.h"

namespace {

// Copies the project's own entity definitions into the run's data folder.
void InstallProjectDefinitions(EngineProcess& engine) {
    const std::filesystem::path defs =
        std::filesystem::path(std::getenv("VANTREL_TEST_DATA")) / ".." / ".." / "data" / "base" / "def";
    for (const auto& entry : std::filesystem::directory_iterator(defs)) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        engine.WriteFile("base/def/" + entry.path().filename().string(), text.str());
    }
}

TEST(GameProcess, TheEngineBindsStartsAndStopsTheGameModule) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    InstallProjectDefinitions(engine);
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("couldn't find game dynamic library"), std::string::npos) << run.output;
    for (const char* line : {"--------- Initializing Game ----------", "gamename: baseVesk-1",
                             "Initializing class hierarchy", "Initializing scripts", "...2 aas types",
                             "game initialized.", "------------ Game Shutdown -----------"}) {
        EXPECT_TRUE(HasLine(run.log, line)) << line << "\n" << run.log;
    }
    EXPECT_LT(run.log.find("game initialized."), run.log.find("--- Common Initialization Complete ---"));
}

TEST(GameProcess, WithoutTheNavigationTypesTheStartFailsWithANonZeroStatus) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Unable to find entityDef for 'aas_types'"), std::string::npos) << run.output;
}

}  // namespace
