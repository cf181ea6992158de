// Listings over folders and packs, the folder cache and the listing and
// touching commands.

#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// Builds folders and packs with overlapping content and checks the names that listings return,
// directly and through the console commands. Names turns a list into strings and releases it,
// Sorted removes the order where a test does not depend on it, and ListingLines cuts a command's
// output down to the listing. WriteText puts files on disk without going through the file system,
// which is how the cache tests can tell a remembered listing from a fresh one.
class ListingsTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        cvars->SetString("fs_game", "");
        WriteDefaultConfig();
    }

    // Takes over the list: the names are copied out before it is freed, so the caller must not use
    // the list afterwards. A null list is not allowed.
    std::vector<std::string> Names(zkFileList* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->GetNumFiles(); i++) {
            names.emplace_back(list->GetFile(i));
        }
        fs->FreeFileList(list);
        return names;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        // Plain byte order puts capitals before small letters, so "Floor.jpg" comes ahead of
        // "sky.tga".
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lines printed after the header of a dir or dirtree command.
    std::vector<std::string> ListingLines() const {
        const std::vector<std::string>& lines = TestHost().common.lines;
        // Comparing i + 1 with the size keeps the loop from running when nothing was printed;
        // size() - 1 would wrap around to a huge number.
        for (size_t i = 0; i + 1 < lines.size(); i++) {
            if (lines[i + 1] == "---------------") {
                // The result starts at the "Listing of" line just before the dashes, so warnings
                // printed earlier are left out.
                return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
            }
        }
        return {};
    }
};

TEST_F(ListingsTest, FoldersAndPacksAreMergedEachNameOnce) {
    WriteText(install / "base" / "textures" / "wall.tga", "");
    WriteText(install / "base" / "textures" / "Floor.jpg", "");
    WriteText(install / "base" / "textures" / "deeper" / "x.tga", "");
    WriteText(cwd / "base" / "textures" / "wall.tga", "");
    TestPackWriter()
        .Add("textures/", "")
        .Add("textures/wall.tga", "w")
        .Add("textures/sky.TGA", "s")
        .Add("textures/sub/", "")
        .Add("textures/sub/y.tga", "y")
        .Add("other/z.tga", "z")
        .Save(install / "base" / "pak000.pk4");
    Start();

    // wall.tga exists in two folders and in the pack but is listed once. The pack's "sky.TGA"
    // comes back in lower case, while "Floor.jpg" from disk keeps its capital in the next listing.
    // Files in "deeper" and "sub" are not direct members and stay out.
    EXPECT_EQ(Sorted(Names(fs->ListFiles("textures", ".tga"))),
              (std::vector<std::string>{"sky.tga", "wall.tga"}));
    // The bar separates several extensions, and the last argument asks for a sorted list.
    EXPECT_EQ(Names(fs->ListFiles("textures", ".tga|.jpg", true)),
              (std::vector<std::string>{"Floor.jpg", "sky.tga", "wall.tga"}));
    // The fourth argument asks for paths that include the folder. With an empty extension the
    // pack's folder entry "textures/sub" is listed like a file, but the folder "deeper" on disk is
    // not.
    EXPECT_EQ(Sorted(Names(fs->ListFiles("textures", "", false, true))),
              (std::vector<std::string>{"textures/Floor.jpg", "textures/sky.tga", "textures/sub", "textures/wall.tga"}));
    // A slash as extension asks for folders: "deeper" comes from disk and "sub" from the pack,
    // without its trailing slash.
    EXPECT_EQ(Sorted(Names(fs->ListFiles("textures", "/"))), (std::vector<std::string>{"deeper", "sub"}));
    // A pack names a folder only through a folder entry ("other/" has none).
    EXPECT_EQ(Names(fs->ListFiles("", "/")), (std::vector<std::string>{"textures"}));
    // Packs in their stored order; a game folder picks folders only.
    EXPECT_EQ(Names(fs->ListFiles("textures", ".tga", false, false, "nosuchgame")),
              (std::vector<std::string>{"wall.tga", "sky.tga"}));
    // A null folder, like the path leading upwards on the next line, gives an empty list and not a
    // null pointer, which Names would dereference.
    EXPECT_TRUE(Names(fs->ListFiles(nullptr, ".tga")).empty());
    EXPECT_TRUE(Names(fs->ListFiles("../install", "")).empty());
}

TEST_F(ListingsTest, SortedListingsPutFolderContentsFirst) {
    TestPackWriter().Add("a/b.txt", "").Add("a/b/", "").Add("a/b/c.txt", "").Save(install / "base" / "pak000.pk4");
    WriteText(install / "base" / "a" / "d.txt", "");
    Start();
    // In byte order '.' comes before '/', which would put "a/b.txt" ahead of "a/b/c.txt". The
    // sorted listing puts the folder's content first instead.
    EXPECT_EQ(Names(fs->ListFilesTree("a", ".txt", true)),
              (std::vector<std::string>{"a/b/c.txt", "a/b.txt", "a/d.txt"}));
}

TEST_F(ListingsTest, TreeListingsPutDeeperFilesFirst) {
    WriteText(install / "base" / "top" / "one.txt", "");
    WriteText(install / "base" / "top" / "mid" / "two.txt", "");
    WriteText(install / "base" / "top" / "mid" / "low" / "three.txt", "");
    WriteText(install / "base" / "top" / "mid" / "skip.bin", "");
    Start();
    // No sorting is asked for, so this is the order of the walk: subfolders are finished before a
    // folder's own files are added. "skip.bin" falls out by its extension.
    EXPECT_EQ(Names(fs->ListFilesTree("top", ".txt")),
              (std::vector<std::string>{"top/mid/low/three.txt", "top/mid/two.txt", "top/one.txt"}));
}

TEST_F(ListingsTest, TheFolderCacheServesRepeatedListingsUntilItIsCleared) {
    // The folder cache works only with this setting on; the next test goes through similar steps
    // without it.
    cvars->SetString("fs_caseSensitiveOS", "1");
    WriteText(install / "base" / "c" / "first.txt", "");
    Start();
    EXPECT_EQ(Names(fs->ListFiles("c", ".txt")), (std::vector<std::string>{"first.txt"}));
    WriteText(install / "base" / "c" / "second.txt", "");
    // second.txt was written behind the file system's back, so the remembered listing is still
    // served.
    EXPECT_EQ(Names(fs->ListFiles("c", ".txt")), (std::vector<std::string>{"first.txt"}));

    // An ordinary write empties the cache.
    fs->CloseFile(fs->OpenFileWrite("unrelated.txt"));
    EXPECT_EQ(Sorted(Names(fs->ListFiles("c", ".txt"))), (std::vector<std::string>{"first.txt", "second.txt"}));

    // Six more folders push the oldest listing out.
    WriteText(install / "base" / "c" / "third.txt", "");
    // Each folder name is new, so each listing needs room of its own in the cache. WriteText does
    // not empty the cache, so it is only these listings that push "c" out.
    for (int i = 0; i < 6; i++) {
        const std::string folder = "f" + std::to_string(i);
        WriteText(install / "base" / folder / "x.txt", "");
        fs->FreeFileList(fs->ListFiles(folder.c_str(), ".txt"));
    }
    // The listing remembered for "c" held two names. Three can only come from reading the folder
    // again.
    EXPECT_EQ(Names(fs->ListFiles("c", ".txt")).size(), 3u);
}

TEST_F(ListingsTest, WithoutTheCaseSettingEveryListingAsksTheSystem) {
    WriteText(install / "base" / "c" / "first.txt", "");
    Start();
    EXPECT_EQ(Names(fs->ListFiles("c", ".txt")).size(), 1u);
    WriteText(install / "base" / "c" / "second.txt", "");
    // The same direct write that stayed hidden behind the cache shows up at once here.
    EXPECT_EQ(Names(fs->ListFiles("c", ".txt")).size(), 2u);
}

TEST_F(ListingsTest, DirAndDirTreeCommandsPrintTheListing) {
    WriteText(install / "base" / "maps" / "a.tga", "");
    WriteText(install / "base" / "maps" / "sub" / "b.tga", "");
    Start();
    // The trailing slash of the folder is dropped in the header. An extension without a dot brings
    // a warning but still matches the end of "a.tga".
    Run("dir maps/ tga");
    EXPECT_TRUE(Warned("extension should have a leading dot"));
    EXPECT_EQ(ListingLines(), (std::vector<std::string>{"Listing of maps/*tga", "---------------", "a.tga",
                                                        "1 files"}));
    // ListingLines takes the first header it finds and everything after it, so the earlier output
    // has to go before the next command.
    TestHost().common.Clear();
    Run("dirtree maps .tga");
    EXPECT_EQ(ListingLines(), (std::vector<std::string>{"Listing of maps/*.tga /s", "---------------",
                                                        "maps/sub/b.tga", "maps/a.tga", "2 files"}));
    TestHost().common.Clear();
    Run("dir");
    EXPECT_TRUE(Printed("usage: dir <directory> [extension]"));
    // One argument too many brings the usage line, just as a missing one does for dir.
    Run("dirtree a b c");
    EXPECT_TRUE(Printed("usage: dirtree <directory> [extension]"));
}

TEST_F(ListingsTest, TouchingFilesMarksTheirPacksReferenced) {
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "pak000.pk4");
    TestPackWriter().Add("maps/b.map", "b").Save(install / "base" / "pak001.pk4");
    TestPackWriter().Add("maps/c.map", "c").Save(install / "base" / "pak002.pk4");
    WriteText(install / "base" / "list.txt", "\"maps/b.map\"\n\"maps/c.map\"\n");
    Start();
    // Packs are told apart by file name alone. The answer is also false for a pack that is not
    // mounted, but the later check that pak001 is referenced shows that it was.
    auto referenced = [this](const char* name) {
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            if (entry->pack != nullptr && std::filesystem::path(entry->pack->osPath.c_str()).filename() == name) {
                return entry->pack->referenced;
            }
        }
        return false;
    };
    Run("touchFile maps/a.map");
    EXPECT_TRUE(referenced("pak000.pk4"));
    // Touching one file marks only the pack it came from.
    EXPECT_FALSE(referenced("pak001.pk4"));
    Run("touchFileList list.txt");
    EXPECT_TRUE(referenced("pak001.pk4"));
    EXPECT_TRUE(referenced("pak002.pk4"));
    EXPECT_TRUE(Printed("maps/b.map"));
    EXPECT_TRUE(Printed("maps/c.map"));
    // Neither the list nor the touched files may leave a buffer behind: each one read into memory
    // has to be freed again.
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);
    Run("touchFile");
    EXPECT_TRUE(Printed("Usage: touchFile <file>"));
    Run("touchFileList");
    EXPECT_TRUE(Printed("Usage: touchFileList <filename>"));
}

// An empty list touches nothing, and the buffer it was read into goes back.
TEST_F(ListingsTest, AnEmptyTouchListGivesItsBufferBack) {
    WriteText(install / "base" / "empty.txt", "");
    Start();
    Run("touchFileList empty.txt");
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);
}

}  // namespace
