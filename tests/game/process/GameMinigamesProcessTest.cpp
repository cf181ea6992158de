// The demo map's slot machine in the engine program with the real game
// module: the map script spins the hall's machine, a save taken while the
// game runs holds the console with its screen and symbol materials, and the
// save loads and plays on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"

namespace {

TEST(GameProcessMinigames, TheHallSlotMachineSpinsAndComesBackFromASave) {
    EngineProcess engine;
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const EngineRun run = engine.Run({"+devmap", "demo", "+wait", "240", "+saveGame", "slots", "+loadGame", "slots",
                                      "+wait", "60", "+quit"},
                                     180);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("demo: the hall slot machine spins"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    const size_t loading = run.output.find("------- Game Map Init SaveGame -------");
    EXPECT_NE(loading, std::string::npos) << run.output;
    const std::string path = engine.FindSaveFile("slots.save");
    ASSERT_FALSE(path.empty());
    const std::string save = engine.ReadFile(path);
    for (const char* held : {"wqSlots", "hall_slots", "guis/minigames/slots.gui", "textures/demo/metal_trim"}) {
        EXPECT_NE(save.find(held), std::string::npos) << held;
    }
}

}  // namespace
