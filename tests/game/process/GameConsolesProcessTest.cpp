// The demo map's countdown console and bell in the engine with the real game
// module: the map spawns them through their entity definitions as the game's
// countdown console and sound entity, the countdown's GUI loads from the data
// set, and the developer command that removes entities by class finds each.
// On OpenAL's null device the bell rings its generated sound and the hall
// jukebox plays its two generated songs one after the other.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"

namespace {

// The engine with the game module and the demo data in its base folder.
void InstallDemo(EngineProcess& engine) {
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Where the sound system reported starting the shader, npos when it never did.
size_t StartOf(const std::string& output, const std::string& shader, size_t from = 0) {
    return output.find("): " + shader + ":", from);
}

TEST(GameProcessConsoles, TheDemoMapSpawnsTheHallCountdownAndItsBell) {
    EngineProcess engine;
    InstallDemo(engine);
    const EngineRun run = engine.Run({"+devmap", "demo", "+trigger", "hall_countdown", "+remove", "wqConsoleCountdown",
                                      "+remove", "wqSound", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqConsoleCountdown entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSound entities removed")) << run.output;
    EXPECT_EQ(run.output.find("demo_countdown.gui"), std::string::npos) << "no complaint names the GUI\n" << run.output;
    EXPECT_EQ(run.output.find("def_perch"), std::string::npos) << run.output;
}

TEST(GameProcessConsoles, OnTheNullDeviceTheBellRingsAndTheJukeboxPlaysItsSongsInTurn) {
    EngineProcess engine;
    InstallDemo(engine);
    engine.WriteFile("alsoft.conf", "[general]\n");
    engine.SetVariable("ALSOFT_DRIVERS", "null");
    engine.SetVariable("ALSOFT_CONF", engine.Root() + "/alsoft.conf");
    const EngineRun run = engine.RunAndSignal({"+set", "s_noSound", "0", "+set", "s_showStartSound", "1", "+devmap",
                                               "demo", "+trigger", "hall_bell", "+script",
                                               "$hall_jukebox.playSelected()"},
                                              "): demo_song2:", SIGTERM, 60);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "OpenAL active device: No Output")) << run.output;
    EXPECT_NE(StartOf(run.output, "demo_door_slide"), std::string::npos) << "the bell rang\n" << run.output;
    const size_t first = StartOf(run.output, "demo_song1");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_GT(StartOf(run.output, "demo_song2"), first) << "the second song follows the first\n" << run.output;
}

}  // namespace
