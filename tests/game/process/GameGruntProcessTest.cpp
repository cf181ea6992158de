// The demo map's vault grunt in the engine with the real game module: the
// trigger at the player start gives it the player as its enemy, and the
// monster list shows it hunting the player.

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

TEST(GameProcessGrunt, TheVaultGruntTakesThePlayerAsItsEnemyAndHuntsIt) {
    EngineProcess engine;
    engine.InstallModule(GAME_MODULE_PATH, "game_x64.so");
    std::filesystem::copy(std::getenv("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "300", "+echo",
                                      "grunt-after-5s", "+listMonsters", "+quit"},
                                     120);
    ASSERT_FALSE(run.timedOut) << run.output.substr(0, 20000);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    const std::string played = After(run.output, "------- Game Map Init");
    ASSERT_FALSE(played.empty()) << run.output.substr(0, 20000);
    const size_t hasEnemy = played.find("the grunt has its enemy");
    ASSERT_NE(hasEnemy, std::string::npos) << played.substr(played.size() > 8000 ? played.size() - 8000 : 0);
    const std::string listed = After(played, "grunt-after-5s");
    EXPECT_NE(listed.find("monster_demo_grunt"), std::string::npos) << listed;
    EXPECT_NE(listed.find("vault_grunt"), std::string::npos) << listed;
    EXPECT_NE(listed.find("state_hunt"), std::string::npos) << listed;
}

}  // namespace
