// Building OS paths, turning them back into relative paths, creating
// folders and comparing names.

#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

using OSPathsTest = FileSystemTest;

// Feeds literal paths to the file system's path functions and compares the text, the warnings and
// the folders that result. Separators of either kind come out as single forward slashes from
// BuildOSPath, and an empty relative path leaves a trailing one. Only the last test calls Start,
// because its answers depend on the configured roots and the current game folder.
TEST_F(OSPathsTest, BuildOSPathJoinsWithSingleSeparators) {
    EXPECT_STREQ(fs->BuildOSPath("/game/", "baseve", "maps/a.map"), "/game/baseve/maps/a.map");
    EXPECT_STREQ(fs->BuildOSPath("/game", "baseve", "maps\\sub\\a.map"), "/game/baseve/maps/sub/a.map");
    EXPECT_STREQ(fs->BuildOSPath("/game\\", "baseve", ""), "/game/baseve/");
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST_F(OSPathsTest, APathThatDoesNotFitIsRefusedNotCut) {
    const std::string longName(1100, 'a');
    EXPECT_STREQ(fs->BuildOSPath("/game", "base", longName.c_str()), "");
    EXPECT_TRUE(Warned("too long"));
    // "/game/base/" takes 11 characters, so 1012 more make 1023, the longest path accepted. One
    // more character gives an empty string and no shortened path.
    const std::string fits(1023 - std::string("/game/base/").size(), 'b');
    EXPECT_EQ(std::string(fs->BuildOSPath("/game", "base", fits.c_str())), "/game/base/" + fits);
    const std::string oneTooMany = fits + "b";
    EXPECT_STREQ(fs->BuildOSPath("/game", "base", oneTooMany.c_str()), "");
}

TEST_F(OSPathsTest, UpperCaseFoldersWarnAndAreFixedUpOnCaseSensitiveSystems) {
    SetDeveloper(true);
    // With the case-sensitive setting still untouched, the path is only warned about and keeps its
    // capital.
    EXPECT_STREQ(fs->BuildOSPath("/game", "baseve", "Maps/a.map"), "/game/baseve/Maps/a.map");
    EXPECT_TRUE(Warned("Non-portable: path contains uppercase characters: baseve/Maps"));

    TestHost().common.Clear();
    TestHost().common.developer = true;
    cvars->SetString("fs_caseSensitiveOS", "1");
    // Only folders are lowered: "Maps" becomes "maps", while the file name A.map keeps its
    // capital. Top.map below has no folder of its own and so stays as it is.
    EXPECT_STREQ(fs->BuildOSPath("/game/", "baseve", "Maps/A.map"), "/game/baseve/maps/A.map");
    EXPECT_TRUE(Printed("Fixed up to /game/baseve/maps/A.map"));
    EXPECT_STREQ(fs->BuildOSPath("/game", "baseve", "Top.map"), "/game/baseve/Top.map");
}

TEST_F(OSPathsTest, UnmountedUpperCaseFoldersOnlyWarnOnCaseSensitiveSystems) {
    SetDeveloper(true);
    EXPECT_STREQ(fs->BuildOSPath("/game", "MyMod", ""), "/game/MyMod/");
    EXPECT_TRUE(TestHost().common.warnings.empty());
    // The same folder draws a warning only once fs_game names it; before that the capitals in
    // "MyMod" pass silently.
    cvars->SetString("fs_game", "MyMod");
    fs->BuildOSPath("/game", "MyMod", "");
    EXPECT_TRUE(Warned("Non-portable: path contains uppercase characters: MyMod/"));
}

TEST_F(OSPathsTest, OSPathToRelativePathCutsAfterTheGameFolder) {
    // Naming a mod adds its folder as a place to cut, while "base" goes on being recognised.
    cvars->SetString("fs_game", "mymod");
    EXPECT_STREQ(fs->OSPathToRelativePath("/x/base/maps/a.map"), "maps/a.map");
    // The rest of the path is returned as written, so its backslashes are kept.
    EXPECT_STREQ(fs->OSPathToRelativePath("C:\\x\\base\\maps\\a.map"), "maps\\a.map");
    EXPECT_STREQ(fs->OSPathToRelativePath("/x/mymod/maps/a.map"), "maps/a.map");
    // The folder name must match whole: "database" ends in "base" but is passed over, and the cut
    // falls after the real "base".
    EXPECT_STREQ(fs->OSPathToRelativePath("/x/database/base/a.map"), "a.map");
    SetDeveloper(true);
    // Without a separator in front, "base" is not taken for the game folder, and the failure is an
    // empty string.
    EXPECT_STREQ(fs->OSPathToRelativePath("base/maps/a.map"), "");
    EXPECT_TRUE(Printed("zkFileSystem::OSPathToRelativePath failed on base/maps/a.map"));
}

TEST_F(OSPathsTest, CreateOSPathMakesEveryFolderButTheFile) {
    const std::string file = (root / "a" / "b" / "c.txt").string();
    fs->CreateOSPath(file.c_str());
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    EXPECT_FALSE(std::filesystem::exists(root / "a" / "b" / "c.txt"));
    // A path containing ".." is refused before any folder is made, so not even "d" appears.
    fs->CreateOSPath((root / "d" / ".." / "e" / "f.txt").c_str());
    EXPECT_FALSE(std::filesystem::exists(root / "d"));
}

TEST_F(OSPathsTest, FilenameCompareTellsWhetherNamesDiffer) {
    struct Case {
        const char* a;
        const char* b;
        bool differ;
    };
    // True means the names differ, the reverse of an equality test. Case is ignored, and backslash
    // and colon count as a slash. The "a" and "ab" pairs run both ways so that a comparison
    // stopping at the end of either name would be caught.
    const Case cases[] = {
        {"Maps\\a.map", "maps/A.MAP", false}, {"maps:a", "maps/a", false}, {"maps/a", "maps/ab", true},
        {"maps/ab", "maps/a", true}, {"", "", false}, {"a", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs->FilenameCompare(c.a, c.b), c.differ) << c.a << " | " << c.b;
    }
}

TEST_F(OSPathsTest, RelativePathToOSPathUsesTheNamedRootAndTheCurrentGameFolder) {
    WriteDefaultConfig();
    cvars->SetString("fs_game", "");
    Start();
    EXPECT_EQ(std::string(fs->RelativePathToOSPath("x/y.txt")), save.string() + "/base/x/y.txt");
    EXPECT_EQ(std::string(fs->RelativePathToOSPath("x/y.txt", "fs_basepath")), install.string() + "/base/x/y.txt");
    // An unknown root name falls back to the save path, the same root used when none is given.
    EXPECT_EQ(std::string(fs->RelativePathToOSPath("x/y.txt", "no_such_cvar")), save.string() + "/base/x/y.txt");
}

}  // namespace
