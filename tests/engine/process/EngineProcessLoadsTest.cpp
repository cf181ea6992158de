// Loads that used to fail quietly or wrongly in the running program: a
// configuration larger than the command buffer and a LightWave model that
// exists.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/renderer/modelformat/LwoWriter.h"

namespace {

// The module is in place before a test body runs, so a test adds just the data file it wants
// loaded.
class EngineProcessLoads : public testing::Test {
protected:
    EngineProcessLoads() { engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so"); }

    static int Count(const std::string& text, const std::string& fragment) {
        int count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
            count++;
        }
        return count;
    }

    EngineProcess engine;
};

TEST_F(EngineProcessLoads, AConfigurationLargerThanTheCommandBufferRunsEveryLineAndIsNamed) {
    std::string text;
    int lines = 0;
    while (text.size() < 70000) {
        text += "set test_big" + std::to_string(lines) + " " + std::to_string(lines) + "\n";
        lines++;
    }
    text += "echo big config: last line; echo big config: after the semicolon\n";
    engine.WriteFile("base/big.cfg", text);
    // Naming the variable without a value prints it, and it stands after the exec so that the file
    // has set it by then.
    const EngineRun run = engine.Run({"+exec", "big.cfg", "+test_big7", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("buffer overflow"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("big.cfg is larger than the command buffer"), std::string::npos) << run.output;
    // The leading newline demands that the text opens an output line, so the same words quoted
    // inside another line do not count.
    EXPECT_NE(run.output.find("\nbig config: last line"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nbig config: after the semicolon"), std::string::npos) << run.output;
    // A line from the middle of the file took effect.
    EXPECT_NE(run.output.find("\"test_big7\" is:\"7\""), std::string::npos) << run.output;
}

TEST_F(EngineProcessLoads, ALightWaveModelThatExistsIsFoundAndPrinted) {
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({"textures/plain"}));
    // Four corners, three numbers each: (0,0,0), (1,0,0), (1,2,0) and (0,2,0). The two triangles
    // below share the diagonal from corner 0 to corner 2.
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {0, 2, 3}}));
    chunks.Chunk("SURF", LwoBytes().S0("textures/plain").S0(""));
    engine.WriteFile("base/models/square.lwo", LwoForm("LWO2", chunks));
    const EngineRun run = engine.Run({"+touchModel", "models/square.lwo", "+printModel", "models/square.lwo",
                                      "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Couldn't load model"), std::string::npos) << run.output;
    // A failure message could name the path as well, so this check has meaning only together with
    // the two searches above.
    EXPECT_NE(run.output.find("models/square.lwo"), std::string::npos) << run.output;
}

}  // namespace
