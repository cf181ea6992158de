// Loads that used to fail quietly or wrongly in the running program: a
// configuration larger than the command buffer, a LightWave model that
// exists, and damaged sounds and videos, each named in one warning.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/renderer/modelformat/LwoWriter.h"

namespace {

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

std::string Little(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; i++) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// A mono 16-bit wave whose data chunk declares `declared` bytes and holds `present`.
std::string Wave(uint32_t declared, uint32_t present) {
    const std::string format = Little(1, 2) + Little(1, 2) + Little(22050, 4) + Little(44100, 4) + Little(2, 2) +
                               Little(16, 2);
    const std::string chunks = "fmt " + Little(16, 4) + format + "data" + Little(declared, 4) +
                               std::string(present, '\x10');
    return "RIFF" + Little(static_cast<uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

TEST_F(EngineProcessLoads, AConfigurationLargerThanTheCommandBufferRunsEveryLineAndIsNamed) {
    std::string text;
    int lines = 0;
    while (text.size() < 70000) {
        text += "set test_big" + std::to_string(lines) + " " + std::to_string(lines) + "\n";
        lines++;
    }
    text += "echo big config: last line; echo big config: after the semicolon\n";
    engine.WriteFile("base/big.cfg", text);
    const EngineRun run = engine.Run({"+exec", "big.cfg", "+test_big7", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("buffer overflow"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("big.cfg is larger than the command buffer"), std::string::npos) << run.output;
    EXPECT_TRUE(HasLine(run.output, "big config: last line")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "big config: after the semicolon")) << run.output;
    // A line from the middle of the file took effect.
    EXPECT_NE(run.output.find("\"test_big7\" is:\"7\""), std::string::npos) << run.output;
}

TEST_F(EngineProcessLoads, ALightWaveModelThatExistsIsFoundAndPrinted) {
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({"textures/plain"}));
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {0, 2, 3}}));
    chunks.Chunk("SURF", LwoBytes().S0("textures/plain").S0(""));
    engine.WriteFile("base/models/square.lwo", LwoForm("LWO2", chunks));
    const EngineRun run = engine.Run({"+touchModel", "models/square.lwo", "+printModel", "models/square.lwo",
                                      "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Couldn't load model"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("models/square.lwo"), std::string::npos) << run.output;
}

// A cut wave and one whose data chunk claims two gigabytes used to play
// (or not) without a word.
TEST_F(EngineProcessLoads, DamagedWavesAreEachNamedInOneWarning) {
    engine.WriteFile("base/sound/cut.wav", Wave(4000, 400));
    engine.WriteFile("base/sound/huge.wav", Wave(0x7FFFFFF0u, 400));
    engine.WriteFile("base/sound/whole.wav", Wave(400, 400));
    const EngineRun run = engine.Run({"+testSound", "sound/cut.wav", "+testSound", "sound/huge.wav", "+testSound",
                                      "sound/whole.wav", "+wait", "3", "+testSound", "sound/cut.wav", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "WAV sound/cut.wav is cut short"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "WAV sound/huge.wav is cut short"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "WAV sound/whole.wav"), 0) << run.output;
}

}  // namespace
