// Commands whose work waits for systems not built yet: each says so in one
// line and changes nothing, rather than doing nothing silently or printing
// a result it did not compute.

#include <gtest/gtest.h>

#include <string>

#include "game/standins/Player.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

using StandInCommands = CommandTest;

// Runs a list of console commands in one game and compares the whole text printed for each, so a
// changed word or an extra line fails. The table pairs a command line with its output, and a
// single loop works through it. Two checks after the loop look for side effects: no possession
// began and no test model entity exists.
TEST_F(StandInCommands, EachSaysInOneLineWhatIsNotBuilt) {
    StartWithPlayer();
    // The shared tail starts at the colon, so a row puts the command's own name in front.
    const char* const testModel = ": the test-model tool is not built yet; nothing changed\n";
    struct Case {
        std::string line;
        std::string printed;
    };
    // A path argument to exportDDA leaves its output unchanged.
    const Case cases[] = {
        {"exportDDA", "exportDDA: difficulty statistics are not kept yet; no file written\n"},
        {"exportDDA ../../outside", "exportDDA: difficulty statistics are not kept yet; no file written\n"},
        {"possessPlayer", "possessPlayer: possession is not built yet; the player is unchanged\n"},
        {"testModel models/box", std::string("testModel") + testModel},
        {"testSkin skins/red", std::string("testSkin") + testModel},
        {"testShaderParm 1 0.5", std::string("testShaderParm") + testModel},
        {"keepTestModel", std::string("keepTestModel") + testModel},
        {"testAnim walk", std::string("testAnim") + testModel},
        {"testParticleStopTime", std::string("testParticleStopTime") + testModel},
        {"nextAnim", std::string("nextAnim") + testModel},
        {"prevAnim", std::string("prevAnim") + testModel},
        {"nextFrame", std::string("nextFrame") + testModel},
        {"prevFrame", std::string("prevFrame") + testModel},
        {"testBlend a b", std::string("testBlend") + testModel},
    };
    for (const Case& c : cases) {
        // Streaming the line names the failing command.
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
    }
    EXPECT_FALSE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_EQ(gameLocal.testModelEntity, nullptr);
}

}  // namespace
