// The console's and the localization tools' outputs go through the file
// system's path checks: names that would leave the save folder write nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/console/ConsoleLocal.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/l10n/LocalizationTools.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

class ConsoleOutputPaths : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
        Start();
        console->Init();
        RegisterLocalizationCommands();
    }
    void TearDown() override {
        console->Shutdown();
        FileSystemTest::TearDown();
    }

    // Every regular file below the temporary root, as paths relative to it.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                found.push_back(std::filesystem::relative(entry.path(), root).string());
            }
        }
        return found;
    }

    std::unique_ptr<zkConsoleLocal> console = std::make_unique<zkConsoleLocal>();
};

TEST_F(ConsoleOutputPaths, ADumpStaysInTheSaveFolder) {
    console->Print("dumped line\n");
    Run("conDump dump");
    // The current line, empty after the line break, is written too.
    EXPECT_EQ(ReadText(save / DEFAULT_GAME_DIR / "dump.txt"), "dumped line\r\n\r\n");
    const auto before = AllFiles();
    Run("conDump ../escaped.txt");
    EXPECT_EQ(AllFiles(), before);
    EXPECT_TRUE(Warned("couldn't open ../escaped.txt"));
}

TEST_F(ConsoleOutputPaths, LocalizedGuisAreWrittenOnlyBelowTheSaveFolder) {
    WriteText(install / "base" / "guis" / "menu.gui", "text \"Start game\"");
    WriteText(install / "escape.gui", "text \"Outside\"");
    Run("localizeGuis guis/menu.gui");
    EXPECT_EQ(ReadText(save / DEFAULT_GAME_DIR / "guis" / "menu.gui"), "text \"#str_100000\"");
    const auto before = AllFiles();
    Run("localizeGuis ../escape.gui");
    EXPECT_EQ(ReadText(install / "escape.gui"), "text \"Outside\"");
    // Only the language table is written again, in its own place.
    EXPECT_EQ(AllFiles(), before);
}

}  // namespace
