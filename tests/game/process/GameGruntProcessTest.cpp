// The demo map's vault grunt in the engine with the real game module: a
// player stepping into the trigger before the hall door gives it the player
// as its enemy; the grunt comes from the vault through the arch, the plaster
// room and the hall door (which opens for it) to the player, who has gone
// back into the hall's west side. The monster list shows it hunting while it
// is on its way.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/process/EngineProcess.h"

namespace {

std::string After(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at);
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 8000 ? text.size() - 8000 : 0); }

TEST(GameProcessGrunt, TheVaultGruntComesThroughTheHallDoorToThePlayer) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Into the trigger before the door, then back to the hall's west side: the grunt has the whole way to come.
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+setviewpos",
                                      "352", "192", "69", "0", "+wait", "2", "+setviewpos", "64", "192", "69", "0",
                                      "+wait", "120", "+echo", "grunt-on-its-way", "+listMonsters", "+wait", "3000",
                                      "+echo", "grunt-done", "+quit"},
                                     240);
    ASSERT_FALSE(run.timedOut) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << run.output.substr(0, 20000);
    const std::string hunting = After(played, "the grunt has its enemy");
    ASSERT_FALSE(hunting.empty()) << Tail(played);
    const std::string listed = After(hunting, "grunt-on-its-way");
    ASSERT_FALSE(listed.empty()) << Tail(played);
    const std::string listLine = listed.substr(0, listed.find("monsters"));
    EXPECT_NE(listLine.find("monster_demo_grunt"), std::string::npos) << listLine;
    EXPECT_NE(listLine.find("vault_grunt"), std::string::npos) << listLine;
    EXPECT_NE(listLine.find("state_hunt"), std::string::npos) << listLine;

    // Within 160 units of the player, who stands 300 units inside the hall: it came through the door.
    EXPECT_NE(After(hunting, "the grunt reached its enemy"), "")
        << "the grunt never came through the door to the player\n" << Tail(played);
    EXPECT_NE(After(played, "grunt-done"), "") << Tail(played);
}

}  // namespace
