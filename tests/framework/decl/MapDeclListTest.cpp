// The map list: map declarations followed by addon maps, and the choice and
// extraction of loading images.

#include <string>
#include <vector>

#include "framework/decl/types/MapDeclList.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Runs the map list against the decl manager, the test file system and a fake addon source. Map
// indices run through the declarations first and continue into the addon maps. For loading images,
// a map path is turned into candidate file names, the first one that exists wins, and an image
// found only in an addon is copied to the save path. Each test adds its files and addon maps
// before it queries the list.
constexpr const char* ADDON_PREFIX = "addonpak/";

// Addon maps and files of packs that are not searched, kept apart from the
// searched files under a prefix of the test file system.
class FakeAddons : public zkMapAddonSource {
public:
    int NumAddonMaps() override { return static_cast<int>(maps.size()); }
    // The pointer leads into the vector, so adding another map can invalidate it. An index outside
    // the vector gives null.
    const zkDict* AddonMap(int index) override {
        return index >= 0 && index < NumAddonMaps() ? &maps[static_cast<size_t>(index)] : nullptr;
    }
    zkFile* OpenAddonFileRead(const char* relativePath) override {
        // The path is recorded without the prefix and before the open, so failed attempts show up
        // in the list as well.
        opened.push_back(relativePath);
        return TestHost().fileSystem.OpenFileRead((std::string(ADDON_PREFIX) + relativePath).c_str(), true, nullptr);
    }

    std::vector<zkDict> maps;
    std::vector<std::string> opened;
};

class MapDeclLists : public DeclTest {
protected:
    void AddAddonMap(const char* path, const char* name) {
        zkDict map;
        map.Set("name", name);
        map.Set("path", path);
        addons.maps.push_back(map);
    }
    // The result is copied out of the local buffer into the returned string. A null map path is
    // passed on as it is, and one of the cases below uses that.
    std::string Screenshot(const char* mapPath) {
        char out[256];
        list.FindMapScreenshot(mapPath, out, sizeof(out), TestHost().fileSystem, addons);
        return out;
    }

    FakeAddons addons;
    zkMapDeclList list;
};

TEST_F(MapDeclLists, DeclarationsComeFirstThenAddonMaps) {
    AddFile("def/maps.def", "mapDef game/one { \"name\" \"One\" }\nmapDef game/two { \"name\" \"Two\" }\n");
    Start();
    // The def folder is registered after the start, and this call brings in the two mapDef entries
    // of the file.
    declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    AddAddonMap("maps/addon/a.map", "A");
    AddAddonMap("maps/addon/b.map", "B");
    // Indices 0 and 1 are the declarations, 2 and 3 the addon maps, so index 3 below is addon map
    // 1.
    EXPECT_EQ(list.GetNumMaps(addons), 4);

    const zkDict* second = list.GetMapDecl(1, addons);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetString("name"), "Two");
    // The declaration's name is delivered as its path; the file sets neither path nor classname
    // itself.
    EXPECT_STREQ(second->GetString("path"), "game/two");
    EXPECT_STREQ(second->GetString("classname"), "game/two");

    const zkDict* addon = list.GetMapDecl(3, addons);
    ASSERT_EQ(addon, second);  // one dictionary, overwritten by each call
    EXPECT_STREQ(addon->GetString("name"), "B");
    EXPECT_STREQ(addon->GetString("path"), "maps/addon/b.map");
    // The previous call left a classname in the shared dictionary. Its absence shows that the old
    // keys are dropped and not merged with the addon's.
    EXPECT_EQ(addon->FindKey("classname"), nullptr);

    EXPECT_EQ(list.GetMapDecl(4, addons), nullptr);
    EXPECT_EQ(list.GetMapDecl(-1, addons), nullptr);
}

TEST_F(MapDeclLists, OnlyAddonMaps) {
    Start();
    AddAddonMap("maps/x.map", "X");
    AddAddonMap("maps/y.map", "Y");
    EXPECT_EQ(list.GetNumMaps(addons), 2);
    EXPECT_STREQ(list.GetMapDecl(1, addons)->GetString("path"), "maps/y.map");
}

// The directory and the extension matter: the full path without .map is tried before the bare
// name, so loadscreens/maps/game/level.tga beats loading/level.tga. Backslashes count as slashes.
// With no match the choice is loading.tga if it exists, else generic.tga. For vozaravur the image
// in loadscreens is passed over, while the one in thumbs is still taken.
TEST_F(MapDeclLists, ScreenshotCandidatesAndPatternsInOrder) {
    const struct {
        std::vector<std::string> files;
        const char* map;
        const char* expected;
    } cases[] = {
        {{"guis/assets/loading/thumbs/maps/game/level.tga", "guis/assets/loading/level.tga"}, "maps\\game\\level.map",
         "guis/assets/loading/thumbs/maps/game/level.tga"},
        {{"guis/assets/loading/level.tga", "gfx/guis/loadscreens/maps/game/level.tga"}, "maps/game/level.map",
         "gfx/guis/loadscreens/maps/game/level.tga"},
        {{"gfx/guis/loadscreens/level.tga"}, "maps/game/level.map", "gfx/guis/loadscreens/level.tga"},
        {{"guis/assets/loading/loading.tga"}, "maps/game/level.map", "guis/assets/loading/loading.tga"},
        {{}, "maps/game/level.map", "gfx/guis/loadscreens/generic.tga"},
        {{}, nullptr, "gfx/guis/loadscreens/generic.tga"},
        {{"gfx/guis/loadscreens/vozaravur.tga", "guis/assets/loading/loading.tga"}, "maps/game/vozaravur.map",
         "guis/assets/loading/loading.tga"},
        {{"guis/assets/loading/thumbs/VOZARAVUR.tga", "gfx/guis/loadscreens/VOZARAVUR.tga"},
         "maps/game/VOZARAVUR.map", "guis/assets/loading/thumbs/VOZARAVUR.tga"},
    };
    for (const auto& c : cases) {
        // Images left from the previous case could match an earlier candidate and change the
        // result.
        TestHost().fileSystem.Clear();
        for (const std::string& file : c.files) {
            AddFile(file, "image");
        }
        EXPECT_EQ(Screenshot(c.map), c.expected) << (c.map != nullptr ? c.map : "(null)");
    }
}

TEST_F(MapDeclLists, LoadScreensOfUnsearchedAddonsAreCopiedToTheSavePath) {
    AddFile(std::string(ADDON_PREFIX) + "gfx/guis/loadscreens/level.tga", "pixels");
    EXPECT_EQ(Screenshot("maps/game/level.map"), "guis/assets/splash/addon/level.tga");
    // Only the loadscreens names are sought in addons, again with the full path first; the second
    // attempt finds the file.
    EXPECT_EQ(addons.opened,
              (std::vector<std::string>{"gfx/guis/loadscreens/maps/game/level.tga", "gfx/guis/loadscreens/level.tga"}));
    void* data = nullptr;
    ASSERT_EQ(TestHost().fileSystem.ReadFile("guis/assets/splash/addon/level.tga", &data, nullptr), 6);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 6), "pixels");
    TestHost().fileSystem.FreeFile(data);
    // Both the addon file and its copy have to be closed once the image has been extracted.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);

    // The intro map never looks into addons.
    addons.opened.clear();
    AddFile(std::string(ADDON_PREFIX) + "gfx/guis/loadscreens/vozaravur.tga", "pixels");
    EXPECT_EQ(Screenshot("game/vozaravur"), "gfx/guis/loadscreens/generic.tga");
    EXPECT_TRUE(addons.opened.empty());
}

TEST_F(MapDeclLists, ARefusedCopyFallsBackToTheDefaultImage) {
    AddFile(std::string(ADDON_PREFIX) + "gfx/guis/loadscreens/level.tga", "pixels");
    AddFile("guis/assets/loading/loading.tga", "image");
    TestHost().fileSystem.refuseWrites = true;
    EXPECT_EQ(Screenshot("level"), "guis/assets/loading/loading.tga");
    // The switch belongs to the host's file system and not to this fixture, so the test turns it
    // back itself.
    TestHost().fileSystem.refuseWrites = false;
}

}  // namespace
