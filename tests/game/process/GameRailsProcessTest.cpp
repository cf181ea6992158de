// The demo map's rails and targets in the engine with the real game module,
// seen through the map script's lines: the hall's track mover steps from
// node to node toward the player at the start and turns back when the
// player stands elsewhere; the hall's rails trigger hides the corner block,
// which the script shows again; the lock target locks the hall door and,
// triggered again, unlocks it; the light target flips the vault light's
// parameter and writes the next value into its own keys. A game saved while
// they are busy loads and saves again byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The first warning line that names one of the hall's rails entities or classes, empty when none does.
std::string RailsWarning(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const bool names = line.find("rails_") != std::string::npos || line.find("wqTarget") != std::string::npos ||
                           line.find("wqTrackMover") != std::string::npos;
        if (line.find("WARNING") != std::string::npos && names) {
            return line;
        }
    }
    return "";
}

// The engine with the game module and the demo data in its base folder.
void InstallDemo(EngineProcess& engine) {
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    std::filesystem::copy(testenvironment::Required("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    engine.LeaveOutLoadingPauses();
}

// The bytes of the run's save of that name, "" when there is none.
std::string Save(const EngineProcess& engine, const std::string& name) {
    const std::string path = engine.FindSaveFile(name + ".save");
    return path.empty() ? "" : engine.ReadFile(path);
}

TEST(GameProcessRails, TheHallsTrackMoverTriggerAndTargetsAct) {
    EngineProcess engine;
    InstallDemo(engine);
    // The mover starts a second in and takes a second a step: the player
    // waits at the start until it has reached the last node, then walks
    // into the rails trigger in the hall's south-east.
    const EngineRun run =
        engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+trigger", "rails_lock", "+trigger",
                    "rails_light_parm", "+wait", "300", "+setviewpos", "320", "48", "69", "0", "+wait", "300",
                    "+trigger", "rails_lock", "+wait", "10", "+listSpawnArgs", "rails_light_parm", "+quit"},
                   120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string& out = run.output;
    const size_t second = out.find("demo: the track mover reached rails_node_2");
    const size_t third = out.find("demo: the track mover reached rails_node_3");
    const size_t hidden = out.find("demo: rails_sign hidden");
    const size_t shown = out.find("demo: rails_sign shown again");
    const size_t back = out.find("demo: the track mover reached rails_node_1");
    const size_t locked = out.find("demo: the hall door is locked");
    const size_t unlocked = out.find("demo: the hall door is unlocked");
    ASSERT_NE(second, std::string::npos) << processoutput::Tail(out);
    EXPECT_LT(second, third) << "then on to the node nearest the start\n" << processoutput::Tail(out);
    ASSERT_NE(hidden, std::string::npos) << processoutput::Tail(out);
    EXPECT_LT(third, hidden) << processoutput::Tail(out);
    EXPECT_LT(hidden, shown) << processoutput::Tail(out);
    EXPECT_NE(back, std::string::npos) << "back toward the player in the south-east\n" << processoutput::Tail(out);
    EXPECT_LT(third, back) << processoutput::Tail(out);
    ASSERT_NE(locked, std::string::npos) << processoutput::Tail(out);
    EXPECT_LT(locked, unlocked) << "the second activation unlocks\n" << processoutput::Tail(out);
    EXPECT_NE(out.find("\"shaderParm7\"  \"0.000000\""), std::string::npos)
        << "one toggle leaves 0 for the next activation\n"
        << processoutput::After(out, "rails_light_parm");
    EXPECT_EQ(RailsWarning(out), "") << "the blocks spawn and act without complaint";
}

TEST(GameProcessRails, AGameSavedWhileTheyAreBusyLoadsAndSavesAgainByteForByte) {
    EngineProcess engine;
    InstallDemo(engine);
    // Saved as the mover turns back toward the player, with the door locked,
    // the light parameter flipped, the block hidden and the subtitle up. The
    // fallen demo ragdoll goes first: a load drops its pose's joint list,
    // which would change the size on its own.
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+trigger", "rails_lock",
                                      "+trigger", "rails_light_parm", "+wait", "300", "+setviewpos", "320", "48", "69",
                                      "0", "+remove", "zkAFEntity_Generic", "+wait", "40", "+saveGame", "x",
                                      "+loadGame", "x", "+saveGame", "y", "+loadGame", "y", "+saveGame", "z", "+wait",
                                      "10", "+quit"},
                                     120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(run.output.find("demo: rails_sign hidden"), std::string::npos) << processoutput::Tail(run.output);
    const std::string loaded = Save(engine, "y");
    ASSERT_FALSE(loaded.empty()) << processoutput::Tail(run.output);
    EXPECT_EQ(Save(engine, "x").size(), loaded.size());
    EXPECT_TRUE(loaded == Save(engine, "z")) << "the loaded game writes the save it came from";
}

}  // namespace
