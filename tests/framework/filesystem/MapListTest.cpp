// The file system's map list over real packs: the map declarations, then the
// maps of the addon packs (searched ones first, then those left off the
// search path), and load screens extracted from addon packs.

#include <string>

#include "framework/decl/DeclManagerLocal.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// These tests write packs and declarations to disk, mount them with Start, then call StartDecls
// and query the map list by index or ask for a load screen. The order matters: Start settles which
// addons are on the search path, and the declarations are read over that result. The declaration
// manager is shared by the tests, so TearDown shuts it down while the file system beneath it is
// still there.
class MapListTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
    }

    void TearDown() override {
        declManagerLocal.Shutdown();
        FileSystemTest::TearDown();
    }

    // Starts the declarations over the running file system, with the map
    // declarations of "def".
    void StartDecls() {
        declManagerLocal.Init();
        declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    }

    std::string PathOfMap(int index) {
        const zkDict* map = fs->GetMapDecl(index);
        return map != nullptr ? map->GetString("path") : "<none>";
    }

    // Compares the file name only and ignores the folder. It relies on each entry of the addon
    // list having a pack.
    bool OnAddonList(const char* fileName) const {
        for (const zkSearchEntry* entry = fs->GetAddonPaks(); entry != nullptr; entry = entry->next) {
            if (std::filesystem::path(entry->pack->osPath.c_str()).filename() == fileName) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MapListTest, DeclaredMapsComeFirstThenTheMapsOfEveryAddon) {
    const std::filesystem::path base = install / "base";
    WriteText(base / "def" / "maps.def", "mapDef game/one { \"name\" \"One\" }\nmapDef game/two { }\n");
    TestPackWriter()
        .Add("addon.conf", "addonDef { } mapDef \"maps/searched\" { \"name\" \"Searched\" }")
        .Add("maps/searched.map", "map")
        .Save(base / "searched.pk4");
    TestPackWriter()
        .Add("addon.conf", "addonDef { }\n"
                           "mapDef \"maps/first\" { \"name\" \"First\" }\n"
                           "mapDef \"maps/second\" { \"name\" \"Second\" }\n")
        .Save(base / "waiting.pk4");
    // Addons without a definition declare no maps.
    TestPackWriter().Add("addon.conf", "").Save(base / "empty.pk4");
    TestPackWriter().Add("addon.conf", "broken").Save(base / "broken.pk4");
    Start();
    // searched.pk4 starts off the search path, and asking for a file only it holds answers
    // FIND_ADDON. That request is what makes the restart mount it; without it both addons would
    // stay on the addon list.
    ASSERT_EQ(fs->FindFile("maps/searched.map", true), FIND_ADDON);
    fs->Restart();
    ASSERT_FALSE(OnAddonList("searched.pk4"));
    ASSERT_TRUE(OnAddonList("waiting.pk4"));
    StartDecls();

    // Two maps come from maps.def, one from searched.pk4 and two from waiting.pk4; empty.pk4 and
    // broken.pk4 add none.
    ASSERT_EQ(fs->GetNumMaps(), 5);
    const char* expected[] = {"game/one", "game/two", "maps/searched", "maps/first", "maps/second"};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(PathOfMap(i), expected[i]) << i;
    }
    EXPECT_STREQ(fs->GetMapDecl(0)->GetString("name"), "One");
    EXPECT_STREQ(fs->GetMapDecl(4)->GetString("name"), "Second");
    // Index 5 is one past the last map and -1 is before the first; both answer null and are not
    // clamped.
    EXPECT_EQ(fs->GetMapDecl(5), nullptr);
    EXPECT_EQ(fs->GetMapDecl(-1), nullptr);
}

TEST_F(MapListTest, AnAddonLeftOffTheSearchPathStillListsItsMaps) {
    TestPackWriter()
        .Add("addon.conf", "addonDef { } mapDef \"maps/a\" { } mapDef \"maps/b\" { \"name\" \"B\" }")
        .Save(install / "base" / "addon.pk4");
    Start();
    StartDecls();
    ASSERT_TRUE(OnAddonList("addon.pk4"));
    EXPECT_EQ(fs->GetNumMaps(), 2);
    const zkDict* map = fs->GetMapDecl(1);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->GetString("path"), "maps/b");
    EXPECT_STREQ(map->GetString("name"), "B");

    // The dictionary handed out belongs to the file system and is emptied with it.
    fs->Shutdown(false);
    // Reading through the old pointer works only because Shutdown empties the dictionary in place
    // and does not free it.
    EXPECT_EQ(map->GetNumPairs(), 0);
    EXPECT_EQ(fs->GetNumMaps(), 0);
}

TEST_F(MapListTest, ALoadScreenOnlyInAnUnsearchedAddonIsCopiedToTheSavePath) {
    TestPackWriter()
        .Add("addon.conf", "addonDef { } mapDef \"maps/level\" { }")
        .Add("gfx/guis/loadscreens/level.tga", "pixels")
        .Save(install / "base" / "addon.pk4");
    Start();
    StartDecls();
    // Ordinary reads do not look into an unsearched addon, so the image can only reach the search
    // path through the copy made below.
    EXPECT_EQ(Read("gfx/guis/loadscreens/level.tga"), "<missing>");

    char image[256];
    // The map's base name "level" selects the image inside the addon, and the answer is the path
    // of the copy, not of the original.
    fs->FindMapScreenshot("maps/level.map", image, sizeof(image));
    EXPECT_STREQ(image, "guis/assets/splash/addon/level.tga");
    EXPECT_EQ(ReadText(save / fs->GetGameFolder() / "guis" / "assets" / "splash" / "addon" / "level.tga"), "pixels");
    EXPECT_EQ(Read("guis/assets/splash/addon/level.tga"), "pixels");
}

TEST_F(MapListTest, WithoutAnyImageTheDefaultOrTheLastResortIsAnswered) {
    Start();
    StartDecls();
    char image[256];
    // With no image at all the answer is still a name, although no such file exists here.
    fs->FindMapScreenshot("maps/level.map", image, sizeof(image));
    EXPECT_STREQ(image, "gfx/guis/loadscreens/generic.tga");

    // Written after Start and found without a restart, since loose files are looked up on disk
    // when asked for.
    WriteText(install / "base" / "guis" / "assets" / "loading" / "loading.tga", "image");
    fs->FindMapScreenshot("maps/level.map", image, sizeof(image));
    EXPECT_STREQ(image, "guis/assets/loading/loading.tga");
}

}  // namespace
