// The demo map's countdown console and bell in the engine with the real game
// module: the map spawns them through their entity definitions as the game's
// countdown console and sound entity, the countdown's GUI loads from the data
// set, and the developer command that removes entities by class finds each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/process/EngineProcess.h"

namespace {

TEST(GameProcessConsoles, TheDemoMapSpawnsTheHallCountdownAndItsBell) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const EngineRun run = engine.Run({"+devmap", "demo", "+trigger", "hall_countdown", "+remove", "wqConsoleCountdown",
                                      "+remove", "wqSound", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqConsoleCountdown entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSound entities removed")) << run.output;
    EXPECT_EQ(run.output.find("demo_countdown.gui"), std::string::npos) << "no complaint names the GUI\n" << run.output;
    EXPECT_EQ(run.output.find("def_perch"), std::string::npos) << run.output;
}

}  // namespace
