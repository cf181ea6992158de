// Locating loadable modules: only files under the program folder count.

#include "framework/filesystem/FileSystemCVars.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

#include "baselib/hash/MD4.h"
#include "sys/files/Paths.h"

namespace {

class LocateDLLTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        programFolder = std::filesystem::path(Sys_ExecutablePath()).parent_path();
        WriteDefaultConfig();
    }

    void TearDown() override {
        for (const std::filesystem::path& path : created) {
            std::filesystem::remove(path);
        }
        std::filesystem::remove(programFolder / DEFAULT_GAME_DIR);
        FileSystemTest::TearDown();
    }

    // A module file under the program folder, removed after the test.
    void PlaceModule(const std::filesystem::path& relative, const std::string& contents) {
        WriteText(programFolder / relative, contents);
        created.push_back(programFolder / relative);
    }

    std::string Locate(const char* baseName, bool updateChecksum = false) {
        char path[MAX_OSPATH];
        fs->LocateDLL(baseName, path, updateChecksum);
        return path;
    }

    std::filesystem::path programFolder;
    std::vector<std::filesystem::path> created;
};

TEST_F(LocateDLLTest, TheGameModuleComesFromTheGameFolderFirst) {
    PlaceModule("fstest_game.so", "next to program");
    Start();
    EXPECT_EQ(Locate("fstest_game"), (programFolder / "fstest_game.so").string());
    PlaceModule("baseve/fstest_game.so", "in game folder");
    EXPECT_EQ(Locate("fstest_game"), (programFolder / DEFAULT_GAME_DIR / "fstest_game.so").string());
}

TEST_F(LocateDLLTest, TheEffectsLibraryPrefersTheCopyNextToTheProgram) {
    PlaceModule("baseve/libkfx-x9.so", "in game folder");
    Start();
    EXPECT_EQ(Locate("libkfx-x9"), (programFolder / DEFAULT_GAME_DIR / "libkfx-x9.so").string());
    PlaceModule("libkfx-x9.so", "next to program");
    EXPECT_EQ(Locate("libkfx-x9"), (programFolder / "libkfx-x9.so").string());
}

TEST_F(LocateDLLTest, ModulesInPacksOrDataFoldersAreNeverUsed) {
    TestPackWriter().Add("fstest_packed.so", "code").Save(install / "base" / "pak000.pk4");
    WriteText(install / "base" / "fstest_loose.so", "code");
    WriteText(save / "base" / "fstest_loose.so", "code");
    Start();
    EXPECT_EQ(Locate("fstest_packed", true), "");
    EXPECT_EQ(Locate("fstest_loose", true), "");
    EXPECT_EQ(fs->GetGameDLLChecksum(), 0);
    EXPECT_FALSE(std::filesystem::exists(save / "base" / "fstest_packed.so"));
}

TEST_F(LocateDLLTest, UpdatingChecksumsTakesTheModuleFilesChecksum) {
    const std::string code = "module bytes";
    PlaceModule("fstest_sum.so", code);
    cvars->SetString("fs_game", "");
    Start();
    Locate("fstest_sum", true);
    EXPECT_EQ(fs->GetGameDLLChecksum(),
              static_cast<int>(BlockChecksumMD4(reinterpret_cast<const unsigned char*>(code.data()),
                                                static_cast<int>(code.size()))));
    EXPECT_EQ(fs->GetGamePakChecksum(), 0);
}

// Without a pack holding a member of the module's name the checksum is
// worked out when first read: still from the bytes located, though the file
// was replaced on disk since, and shown by the path listing.
TEST_F(LocateDLLTest, AChecksumReadLaterIsTheLocatedModules) {
    const std::string code = "module bytes as located";
    PlaceModule("fstest_later.so", code);
    cvars->SetString("fs_game", "");
    Start();
    Locate("fstest_later", true);
    const std::filesystem::path module = programFolder / "fstest_later.so";
    const std::filesystem::path replacement = programFolder / "fstest_later.so.new";
    WriteText(replacement, "other bytes");
    std::filesystem::rename(replacement, module);

    const int expected = static_cast<int>(
        BlockChecksumMD4(reinterpret_cast<const unsigned char*>(code.data()), static_cast<int>(code.size())));
    char listed[64];
    std::snprintf(listed, sizeof(listed), "game DLL: 0x%x in pak: 0x0", static_cast<unsigned>(expected));
    TestHost().common.Clear();
    Run("path");
    EXPECT_TRUE(Printed(listed));
    EXPECT_EQ(fs->GetGameDLLChecksum(), expected);
    EXPECT_EQ(fs->GetGamePakChecksum(), 0);

    // A restart forgets it, as it forgets a checksum already taken.
    fs->Restart();
    EXPECT_EQ(fs->GetGameDLLChecksum(), 0);
}

// A pure server compares the pack its clients run their game code from: the
// first pack of the search path holding the very bytes of the module on
// disk is reported, while the module itself still loads from disk.
TEST_F(LocateDLLTest, APackHoldingTheSameModuleBytesIsReportedAsTheGamePack) {
    const std::string code = "module bytes of the game";
    std::string altered = code;
    altered[3] = 'X';
    PlaceModule("fstest_match.so", code);
    cvars->SetString("fs_game", "");
    const std::filesystem::path identical = install / "base" / "pak000.pk4";
    const std::filesystem::path sameSize = install / "base" / "pak001.pk4";
    const std::filesystem::path otherSize = save / "base" / "pak000.pk4";
    TestPackWriter().Add("readme.txt", "x").Add("FSTEST_MATCH.so", code).Save(identical);
    TestPackWriter().Add("fstest_match.so", altered).Save(sameSize);   // searched before pak000
    TestPackWriter().Add("fstest_match.so", code + "!").Save(otherSize);
    cvars->SetString("fs_debug", "1");
    Start();

    EXPECT_EQ(Locate("fstest_match", true), (programFolder / "fstest_match.so").string());
    EXPECT_EQ(fs->GetGamePakChecksum(), MountedPackChecksum(identical));
    EXPECT_NE(MountedPackChecksum(identical), MountedPackChecksum(sameSize));
    EXPECT_EQ(fs->GetGameDLLChecksum(),
              static_cast<int>(BlockChecksumMD4(reinterpret_cast<const unsigned char*>(code.data()),
                                                static_cast<int>(code.size()))));
    EXPECT_TRUE(Printed("'fstest_match.so' in pak '" + sameSize.string() + "' has != checksum"));
    EXPECT_TRUE(Printed("found 'fstest_match.so' with checksum"));
    EXPECT_FALSE(std::filesystem::exists(save / "base" / "fstest_match.so"));
    EXPECT_FALSE(std::filesystem::exists(save / "fstest_match.so"));

    // Only altered copies: no game pack.
    std::filesystem::remove(identical);
    fs->Restart();
    TestHost().common.Clear();
    Locate("fstest_match", true);
    EXPECT_EQ(fs->GetGamePakChecksum(), 0);
    EXPECT_TRUE(Printed("no pak file found for 'fstest_match.so'"));
}

// The 32-bit checksum can be matched on purpose: these two texts of one
// length share it, and a pack holding the other one is not the game pack.
TEST_F(LocateDLLTest, AMemberMatchingOnlyTheChecksumIsNotTheModule) {
    const std::string code = "module bytes 00017531";
    const std::string impostor = "module bytes 00028699";
    const auto checksum = [](const std::string& bytes) {
        return BlockChecksumMD4(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    };
    ASSERT_EQ(checksum(code), checksum(impostor));
    PlaceModule("fstest_impostor.so", code);
    cvars->SetString("fs_game", "");
    TestPackWriter().Add("fstest_impostor.so", impostor).Save(install / "base" / "pak000.pk4");
    Start();
    EXPECT_EQ(Locate("fstest_impostor", true), (programFolder / "fstest_impostor.so").string());
    EXPECT_EQ(fs->GetGameDLLChecksum(), static_cast<int>(checksum(code)));
    EXPECT_EQ(fs->GetGamePakChecksum(), 0);
}

TEST_F(LocateDLLTest, AGameFolderThatLeavesTheProgramFolderIsNotTried) {
    PlaceModule("fstest_escape.so", "next to program");
    cvars->SetString("fs_game", "../elsewhere");
    Start();
    EXPECT_EQ(Locate("fstest_escape"), (programFolder / "fstest_escape.so").string());
}

}  // namespace
