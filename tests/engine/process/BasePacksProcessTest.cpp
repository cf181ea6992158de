// Start-up with the required-base-pack check on: a complete retail layout
// starts, an incomplete one stops with the full message and a failure status.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/engine/EnginePaths.h"

namespace {

// Writes small packs into an install folder, runs the engine on it with the official-pack check
// switched on, and judges the run by its exit status and text. This line marks a finished start:
// it must appear with a complete layout and be absent when a pack is missing.
constexpr const char* INIT_COMPLETE = "--- Common Initialization Complete ---";
constexpr const char* CLASSIC_PACKS[] = {"pak000.pk4", "pak001.pk4", "pak002.pk4", "pak003.pk4", "pak004.pk4"};

class EngineProcessBasePacksTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets the same game module, so the packs alone decide between a start and a
        // stop.
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    }

    // The classic layout in the install's base folder, less the pack named by skip.
    void WriteClassicLayout(const std::string& skip) {
        for (const char* name : CLASSIC_PACKS) {
            if (name == skip) {
                continue;
            }
            zkTestZip::Writer writer;
            writer.Add(std::string("data/") + name + ".txt", name);
            // A failed save leaves only this helper, not the calling test; ASSERT_TRUE also
            // requires the helper to return void.
            ASSERT_TRUE(writer.Save(engine.Root() + "/base/" + name));
        }
    }

    // The closing +quit makes a successful start end by itself, so the run has an exit status to
    // check.
    EngineRun RunChecked() { return engine.Run({"+set", "fs_validateOfficialPaks", "1", "+quit"}); }

    EngineProcess engine;
};

TEST_F(EngineProcessBasePacksTest, ACompleteLayoutStarts) {
    WriteClassicLayout("");
    const EngineRun run = RunChecked();
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.log, INIT_COMPLETE)) << run.log;
    // Shows that the pack left out by the next test is really loaded here.
    EXPECT_NE(run.log.find("/base/pak003.pk4 with checksum 0x"), std::string::npos) << run.log;
}

TEST_F(EngineProcessBasePacksTest, AnIncompleteLayoutStopsWithTheMessage) {
    WriteClassicLayout("pak003.pk4");
    const EngineRun run = RunChecked();
    // Checked first, since a run cut off for time says nothing about the engine's own exit status.
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Required official Vesk base pk4 files are missing or modified.\n"
                              "\n"
                              "missing pak003.pk4\n"
                              "\n"
                              "Install/verify the original Vesk assets and remove overrides from "
                              "fs_savepath/fs_cdpath."),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

TEST_F(EngineProcessBasePacksTest, NoRetailPacksAtAllListBothLayouts) {
    const EngineRun run = RunChecked();
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("no known official Vesk base pack layout detected\n"
                              "expected either classic retail packs:\n"
                              "  - pak000.pk4\n"),
              std::string::npos)
        << run.output;
}

}  // namespace
