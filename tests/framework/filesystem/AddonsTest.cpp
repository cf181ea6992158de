// Addons and mods: "addon.conf", which addons a start-up keeps searched,
// and the mod list.

#include <cstring>
#include <string>

#include "framework/files/AddonDef.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// Shared ground for the addon tests: helpers that parse a definition from text, learn a pack's
// checksum and look up a pack by file name. Tests that search packs write them to disk first and
// then call Start or Init, since that is when the packs are picked up.
class AddonsTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
    }

    // The result is owned by the caller and is null when the text gives no definition.
    static std::unique_ptr<zkAddonDef> Parse(const std::string& text) {
        return std::unique_ptr<zkAddonDef>(ParseAddonDef(text.c_str(), static_cast<int>(text.size())));
    }

    // Loads the pack on its own, apart from the running file system, so that a test can learn a
    // checksum before writing another pack that depends on it. EXPECT_NE doesn't stop the
    // function, hence the null check after it.
    static int ChecksumOfFile(const std::filesystem::path& path) {
        std::unique_ptr<zkPack> pack(LoadPack(path.c_str()));
        EXPECT_NE(pack, nullptr);
        return pack != nullptr ? pack->checksum : 0;
    }

    // Checksums are signed ints; the cast makes -1 print as 0xffffffff, a form that can go
    // straight into an addon definition.
    static std::string Hex(int checksum) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(checksum));
        return text;
    }

    // Walks either the addon list or the search path and compares the last path component, so the
    // folder a pack lies in plays no part. Entries without a pack are skipped. Null means the pack
    // is not on the chosen list.
    const zkPack* Pack(const char* fileName, bool addonList) const {
        for (const zkSearchEntry* entry = addonList ? fs->GetAddonPaks() : fs->GetSearchPaths(); entry != nullptr;
             entry = entry->next) {
            if (entry->pack != nullptr && std::filesystem::path(entry->pack->osPath.c_str()).filename() == fileName) {
                return entry->pack;
            }
        }
        return nullptr;
    }
};

// Covers the accepted syntax: checksums with or without the 0x prefix and in either case, a bare
// number as a value, a bare word as a map path, and a stray word between blocks that is passed
// over.
TEST_F(AddonsTest, AnAddonDefinitionNamesDependenciesAndMaps) {
    const auto def = Parse("// header\n"
                           "addonDef {\n"
                           "  \"0x12ab\" \"12AB\" \"FFFFFFFF\"\n"
                           "}\n"
                           "mapDef \"maps/first\" {\n"
                           "  \"name\" \"First map\"\n"
                           "  \"size\" 42\n"
                           "  \"name\" \"Renamed\"\n"
                           "}\n"
                           "junk mapDef maps/second { }\n"
                           "mapDef \"maps/third\" { \"open\" \"end\"");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->depends.Num(), 3);
    EXPECT_EQ(def->depends[0], 0x12ab);
    EXPECT_EQ(def->depends[1], 0x12ab);
    // FFFFFFFF fills all 32 bits, which reads back as -1 in a signed int.
    EXPECT_EQ(def->depends[2], -1);
    ASSERT_EQ(def->mapDecls.Num(), 3);
    EXPECT_STREQ(def->mapDecls[0]->GetString("path"), "maps/first");
    EXPECT_STREQ(def->mapDecls[0]->GetString("name"), "Renamed");
    EXPECT_STREQ(def->mapDecls[0]->GetString("size"), "42");
    EXPECT_TRUE(Warned("file <addon.conf>, line 8: 'name' already defined"));
    EXPECT_STREQ(def->mapDecls[1]->GetString("path"), "maps/second");
    // The block is empty, so its single pair is the "path" entry that the parser adds itself.
    EXPECT_EQ(def->mapDecls[1]->GetNumPairs(), 1);
    // A block cut off by the end of the text still counts.
    EXPECT_STREQ(def->mapDecls[2]->GetString("open"), "end");
}

// Each text breaks off or goes wrong at a different point. A map block may end with the text after
// a complete pair, as the previous test shows, but not after a key that has no value.
TEST_F(AddonsTest, MalformedDefinitionsGiveNoneWithAWarning) {
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"nothing here", "ParseAddonDef: no addonDef"},
        {"addonDef", "Expected {"},
        {"addonDef { 0x12ab }", "Expected quoted string, but found '0x12ab'"},
        {"addonDef { \"zz\" }", "Could not parse checksum 'zz'"},
        {"addonDef { \"1\" } mapDef", "Expected map path"},
        {"addonDef { \"1\" } mapDef \"m\"", "Expected {"},
        {"addonDef { } mapDef \"m\" { key \"v\" }", "Expected quoted string, but found 'key'"},
        {"addonDef { } mapDef \"m\" { \"key\"", "Unexpected end of file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Several cases expect the same "Expected {" warning, so without clearing, a message from
        // an earlier case could satisfy a later one.
        TestHost().common.Clear();
        EXPECT_EQ(Parse(c.text), nullptr);
        EXPECT_TRUE(Warned(c.warning));
    }
    // Dependencies cut off by the end of the text: no definition, no message of its own.
    EXPECT_EQ(Parse("addonDef { \"1\""), nullptr);
}

// Separates two results of loading: the addon flag, which needs just an addon.conf at the root in
// any letter case, and addonDef, which also needs text that parses. An empty or broken file
// therefore gives a flagged pack with a null definition.
TEST_F(AddonsTest, OnlyAnAddonConfAtTheRootMakesAnAddon) {
    TestPackWriter().Add("addon.conf", "").Save(root / "empty.pk4");
    TestPackWriter().Add("scripts/addon.conf", "addonDef { }").Save(root / "nested.pk4");
    TestPackWriter().Add("Addon.Conf", "addonDef { \"0xab\" }").Save(root / "full.pk4");
    TestPackWriter().Add("addon.conf", "broken").Save(root / "broken.pk4");
    std::unique_ptr<zkPack> empty(LoadPack((root / "empty.pk4").c_str()));
    std::unique_ptr<zkPack> nested(LoadPack((root / "nested.pk4").c_str()));
    std::unique_ptr<zkPack> full(LoadPack((root / "full.pk4").c_str()));
    std::unique_ptr<zkPack> broken(LoadPack((root / "broken.pk4").c_str()));
    EXPECT_TRUE(empty->addon);
    EXPECT_EQ(empty->addonDef, nullptr);
    EXPECT_FALSE(nested->addon);
    EXPECT_TRUE(full->addon);
    ASSERT_NE(full->addonDef, nullptr);
    EXPECT_EQ(full->addonDef->depends[0], 0xab);
    EXPECT_TRUE(broken->addon);
    EXPECT_EQ(broken->addonDef, nullptr);
}

// Follows an addon from the addon list to the search path and back. main.pk4 depends on another
// addon, on an ordinary pack and on a checksum that no pack is expected to have; other.pk4 is
// needed by nobody and must stay unsearched throughout.
TEST_F(AddonsTest, ASchedulingLookupActivatesTheAddonAndWhatItNeeds) {
    const std::filesystem::path base = install / "base";
    TestPackWriter().Add("maps/shared.map", "shared").Save(base / "pak000.pk4");
    TestPackWriter().Add("addon.conf", "").Add("maps/lib.map", "lib").Save(base / "lib.pk4");
    // Dependencies are named by checksum, so these packs must be complete on disk before the
    // definition in main.pk4 can be written.
    const int libChecksum = ChecksumOfFile(base / "lib.pk4");
    const int sharedChecksum = ChecksumOfFile(base / "pak000.pk4");
    TestPackWriter()
        .Add("addon.conf", "addonDef { \"" + Hex(libChecksum) + "\" \"" + Hex(sharedChecksum) + "\" \"0xdead\" }")
        .Add("maps/main.map", "main")
        .Save(base / "main.pk4");
    TestPackWriter().Add("addon.conf", "").Add("maps/other.map", "other").Save(base / "other.pk4");
    Start();
    EXPECT_NE(Pack("main.pk4", true), nullptr);
    EXPECT_NE(Pack("lib.pk4", true), nullptr);
    EXPECT_EQ(Read("maps/main.map"), "<missing>");

    // The true argument asks for scheduling: the file is found in an addon that isn't searched
    // yet, and that addon is noted for the next restart. Until then the file can't be read.
    EXPECT_EQ(fs->FindFile("maps/main.map", true), FIND_ADDON);
    // Drops the start-up messages so that the checks below see what the restart printed.
    TestHost().common.Clear();
    fs->Restart();
    // The count is 1 although two addons become searched: main.pk4 was scheduled by the lookup,
    // and lib.pk4 follows as its dependency.
    EXPECT_TRUE(Printed("restarting filesystem with 1 addon pak file(s) to include")) << TestHost().common.Output();
    const zkPack* main = Pack("main.pk4", false);
    const zkPack* lib = Pack("lib.pk4", false);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(Pack("other.pk4", true), nullptr);
    EXPECT_EQ(Read("maps/main.map"), "main");
    EXPECT_EQ(Read("maps/lib.map"), "lib");
    // Staying on the addon list means that the contents remain out of reach.
    EXPECT_EQ(Read("maps/other.map"), "<missing>");
    EXPECT_EQ(fs->GetAddonChecksums().Num(), 0);
    char line[512];
    std::snprintf(line, sizeof(line), "Addon pk4 %s 0x%x depends on pak %s 0x%x, will be searched",
                  main->osPath.c_str(), main->checksum, lib->osPath.c_str(), lib->checksum);
    EXPECT_TRUE(Printed(line));
    std::snprintf(line, sizeof(line), "Addon pk4 %s 0x%x depends on unknown pak 0xdead", main->osPath.c_str(),
                  main->checksum);
    EXPECT_TRUE(Printed(line));
    EXPECT_TRUE(Printed("Addon pk4 " + std::string(main->osPath.c_str()) + " with checksum " + Hex(main->checksum) +
                        " is on the search list"));
    EXPECT_TRUE(Printed("Addon pk4 " + (base / "other.pk4").string()));

    // A restart without scheduling puts them back on the addon list.
    fs->Restart();
    EXPECT_NE(Pack("main.pk4", true), nullptr);
    EXPECT_NE(Pack("lib.pk4", true), nullptr);
}

// The cvar must be set before Init, which sorts the packs into the two lists. No lookup or restart
// is needed here, and the addon list ends up empty.
TEST_F(AddonsTest, SearchingAllAddonsKeepsEveryAddonOnTheSearchPath) {
    TestPackWriter().Add("addon.conf", "").Add("maps/a.map", "a").Save(install / "base" / "a.pk4");
    TestPackWriter().Add("addon.conf", "").Add("maps/b.map", "b").Save(install / "base" / "b.pk4");
    cvars->SetString("fs_searchAddons", "1");
    fs->Init();
    EXPECT_EQ(fs->GetAddonPaks(), nullptr);
    EXPECT_TRUE(Printed("a.pk4 with checksum"));
    EXPECT_TRUE(Printed("is on the search list"));
    EXPECT_FALSE(Printed("is on addon list"));
    EXPECT_EQ(Read("maps/a.map"), "a");
    EXPECT_EQ(Read("maps/b.map"), "b");
}

// Four entries are expected: the base game under an empty name, then alpha, gamma and zeta in
// alphabetical order. Folders with capitals or a space in the name, a folder without packs, and pb
// and v7xp are left out. alpha has packs under two roots but is listed once.
TEST_F(AddonsTest, TheModListOffersPlainFoldersHoldingPacks) {
    TestPackWriter().Add("maps/a.map", "a").Save(save / "zeta" / "z.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(install / "alpha" / "a.pk4");
    WriteText(save / "alpha" / "description.txt", "Alpha from the save folder\n");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "alpha" / "a.pk4");
    WriteText(install / "alpha" / "description.txt", "Alpha from the install\nsecond line\n");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "Beta" / "b.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "MyMod" / "b.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "gamma" / "g.pk4");
    WriteText(cwd / "gamma" / "description.txt", "");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "pb" / "p.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "v7xp" / "x.pk4");
    TestPackWriter().Add("maps/a.map", "a").Save(cwd / "we ird" / "x.pk4");
    std::filesystem::create_directories(cwd / "empty");
    Start();
    SetDeveloper(true);

    zkModList* mods = fs->ListMods();
    ASSERT_EQ(mods->GetNumMods(), 4);
    EXPECT_STREQ(mods->GetMod(0), "");
    EXPECT_STREQ(mods->GetDescription(0), "Vantrel");
    EXPECT_STREQ(mods->GetMod(1), "alpha");
    // The first root in the order working folder, install, save folder that yields a line.
    EXPECT_STREQ(mods->GetDescription(1), "Alpha from the install\n");
    EXPECT_STREQ(mods->GetMod(2), "gamma");
    // An empty description file yields no line, so the folder name serves as the description, just
    // as for zeta, which has no such file.
    EXPECT_STREQ(mods->GetDescription(2), "gamma");
    EXPECT_STREQ(mods->GetMod(3), "zeta");
    EXPECT_STREQ(mods->GetDescription(3), "zeta");
    fs->FreeModList(mods);
    EXPECT_TRUE(Warned("Error reading " + (cwd / "gamma" / "description.txt").string()));
    // Freeing a null list has to be accepted.
    fs->FreeModList(nullptr);
}

// Asking twice checks that the answer stays the same on a repeated call. Being active is a
// separate matter: it follows fs_game_base at the time of the call, without a restart, even though
// the expansion is reported as not present.
TEST_F(AddonsTest, TheExpansionIsNeverPresent) {
    Start();
    EXPECT_FALSE(fs->HasExpansion());
    EXPECT_FALSE(fs->HasExpansion());
    EXPECT_FALSE(fs->IsExpansionActive());
    cvars->SetString("fs_game_base", "V7XP");
    EXPECT_TRUE(fs->IsExpansionActive());
}

}  // namespace
