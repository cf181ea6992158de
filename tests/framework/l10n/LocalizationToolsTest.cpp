/*
 * Runs the localization console commands on an in-memory file system and checks the files they
 * leave and the lines they print. The fixture installs a platform that lists that file system, a
 * null session and a small set of maps and configuration files; a test adds what it needs, runs a
 * command and compares. The commands replace English texts in GUI and map files with "#str_"
 * identifiers and save the pairs in a language table. Identifiers are handed out in processing
 * order, so many expected numbers depend on which file comes first. The report commands only write
 * CSV files, and the last test checks the key table class alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sys/platform/BuiltInCommonPlatform.h"
#include "framework/FileSystem.h"
#include "framework/l10n/LocalizationTools.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/NullSession.h"

namespace {

// Lists the folders and files of the in-memory file system below its OS
// root, as the platform lists a real folder; the other services are the
// built-in platform's.
class MemoryListingPlatform : public zkBuiltInCommonPlatform {
public:
    // Lists only the direct children of a folder. The extension "/" asks for sub-folders, another
    // one for files ending in it. For "maps/game", the path "maps/game/sub/b.map" yields "sub" in
    // the first mode and nothing in the second. A folder outside the root gives -1; otherwise the
    // names are appended and the length of the list is returned.
    int ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list) override {
        const std::string root = zkTestFileSystem::OS_ROOT;
        std::string folder = directory;
        if (folder.compare(0, root.size(), root) != 0) {
            return -1;
        }
        // The trailing slash keeps a folder from matching a longer sibling name, as "maps/game"
        // would otherwise match "maps/game2/x.map".
        folder = folder.substr(root.size()) + "/";
        const bool folders = std::string(extension) == "/";
        std::vector<std::string> names;
        for (const std::string& path : TestHost().fileSystem.Paths()) {
            if (path.compare(0, folder.size(), folder) != 0) {
                continue;
            }
            const std::string rest = path.substr(folder.size());
            const size_t slash = rest.find('/');
            std::string name;
            // Folders exist here only as parts of file paths, so a sub-folder is the text before
            // the first slash. For files, the length is compared before the suffix, since the
            // subtraction would wrap for names shorter than the extension.
            if (folders && slash != std::string::npos) {
                name = rest.substr(0, slash);
            } else if (!folders && slash == std::string::npos && rest.size() >= std::string(extension).size() &&
                       rest.compare(rest.size() - std::string(extension).size(), std::string::npos, extension) == 0) {
                name = rest;
            }
            // Several files below one sub-folder produce the same name, which must be listed once.
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
        for (const std::string& name : names) {
            list.Append(zkStr(name.c_str()));
        }
        return list.Num();
    }
};

// Mixes texts to replace with ones to keep: "text" and "choices" hold words, "comment" and "name"
// are not localized keys, one value is already an identifier, and one has only a tab escape and
// digits.
constexpr const char* GUI_TEXT =
    "windowDef Desktop {\n"
    "\t// a comment\n"
    "\ttext \"Hello\\tWorld\"\n"
    "\tchoices \"Yes;No\"\n"
    "\tcomment \"keep\\tme\"\n"
    "\tname \"plain\"\n"
    "\tTEXT \"#str_00042\"\n"
    "\ttext \"\\t12\"\n"
    "}\n";

// Expected result, byte for byte. The comment, indentation and escapes survive, but the line break
// after the closing brace does not.
constexpr const char* GUI_LOCALIZED =
    "windowDef Desktop {\n"
    "\t// a comment\n"
    "\ttext \"#str_100000\"\n"
    "\tchoices \"#str_100001\"\n"
    "\tcomment \"keep\\tme\"\n"
    "\tname \"plain\"\n"
    "\tTEXT \"#str_00042\"\n"
    "\ttext \"\\t12\"\n"
    "}";

// The order of keys matters in the first entity: "A" stands before "location" and "B" after it,
// and only "B" keeps its text.
constexpr const char* MAP_A =
    "Version 3\n"
    "{\n\"classname\" \"info_location\"\n\"A\" \"Alpha text\"\n\"location\" \"Hall\"\n\"B\" \"Beta text\"\n}\n"
    "{\n\"classname\" \"trigger\"\n\"gui_parm1\" \"Press the button\"\n\"gui_parm2\" \"12\"\n"
    "\"gui_parm3\" \"maps/path\"\n\"GUI_PARM4\" \"Excluded words\"\n\"note\" \"seen #str_00007\"\n"
    "\"A\" \"Shared text\"\n}\n";
constexpr const char* MAP_B =
    "Version 3\n"
    "{\n\"classname\" \"trigger\"\n\"A\" \"Shared text\"\n}\n"
    "{\n\"classname\" \"info_location\"\n\"location\" \"\"\n\"B\" \"Gamma text\"\n}\n";
// Holds no key that the configuration lists, so the tools must leave this map alone.
constexpr const char* MAP_C = "Version 3\n{\n\"classname\" \"worldspawn\"\n\"message\" \"Nothing here\"\n}\n";

// The 001 in the name comes from the extension 1 set in SetUp, which also makes new identifiers
// start at 1 * 100000.
constexpr const char* LANGUAGE_FILE = "strings/english001.lang";

class LocalizationTools : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Must be in place before a command lists the map folder, because the in-memory files are
        // not on a real disk.
        SetCommonPlatform(&platform);
        savedSession = session;
        session = &nullSession;
        RegisterLocalizationCommands();
        cvars->SetString("com_product_lang_ext", "1");
        AddFixtures();
    }
    void TearDown() override {
        // The platform and the null session are members of this fixture, so the globals must let
        // go of them before it is destroyed.
        SetCommonPlatform(nullptr);
        session = savedSession;
        FrameworkTest::TearDown();
    }
    // The tools redraw the screen between files; no session draws here.
    zkNullSession nullSession;
    zkSession* savedSession = nullptr;

    void AddFixtures() {
        files.AddFile("maps/game/a.map", MAP_A);
        files.AddFile("maps/game/sub/b.map", MAP_B);
        files.AddFile("maps/game/c.map", MAP_C);
        // Each block names an entity class and its keys; "all" applies to every class. The
        // "trigger" block is empty, so a trigger's "A" is localized through "all" alone.
        files.AddFile("map_localize.cfg", "info_location { A location B }\nall { note A }\ntrigger { }\n");
        files.AddFile("guiparm_exclude.cfg", "\"Excluded words\" other\n");
    }

    // Reduces the recorded screen updates to their flags, in call order, for comparison with the
    // expected sequence.
    std::vector<bool> ScreenUpdateCalls() const {
        std::vector<bool> calls;
        for (const zkScreenUpdateCall& call : TestHost().common.screenUpdateCalls) {
            calls.push_back(call.set);
        }
        return calls;
    }

    zkTestFileSystem& files = TestHost().fileSystem;
    MemoryListingPlatform platform;
};

TEST_F(LocalizationTools, AGuiKeepsItsLayoutAndGetsIdentifiers) {
    files.AddFile("guis/main.gui", GUI_TEXT);
    Run("localizeGuis guis/main.gui");
    EXPECT_EQ(files.Contents("guis/main.gui"), GUI_LOCALIZED);
    EXPECT_TRUE(Printed("Processing guis/main.gui"));
    const std::string table = files.Contents(LANGUAGE_FILE);
    // The table keeps the escape as it was written, a backslash and a t, while the separator
    // between identifier and text is a real tab.
    EXPECT_NE(table.find("\"#str_100000\"\t\"Hello\\tWorld\""), std::string::npos) << table;
    EXPECT_NE(table.find("\"#str_100001\"\t\"Yes;No\""), std::string::npos) << table;
}

TEST_F(LocalizationTools, AllGuisAreTheGuiAndPdFilesOfTheTree) {
    files.AddFile("guis/main.gui", GUI_TEXT);
    files.AddFile("guis/sub/menu.pd", "text \"Menu entry\"");
    files.AddFile("guis/readme.txt", "text \"not a gui\"");
    Run("localizeGuis ALL");
    EXPECT_TRUE(Printed("Processing guis/main.gui"));
    EXPECT_TRUE(Printed("Processing guis/sub/menu.pd"));
    EXPECT_FALSE(Printed("Processing guis/readme.txt"));
    // main.gui has used 100000 and 100001, so this number also shows that the .gui files are
    // handled before the .pd files.
    EXPECT_EQ(files.Contents("guis/sub/menu.pd"), "text \"#str_100002\"");
}

// The GUI tree is listed in the mod's folder only when one is set; the .pd
// files come from the mod, or else from the expansion's folder.
TEST_F(LocalizationTools, AllGuisListTheModOrTheExpansionFolder) {
    struct Case {
        const char* game;
        const char* guiFolder;
        const char* pdFolder;
    };
    const Case cases[] = {
        {"", "", zkFileSystem::EXPANSION_GAME_DIR},
        {"mymod", "mymod", "mymod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        cvars->SetString("fs_game", c.game);
        // Listings pile up over runs, so they are emptied for the indices below to mean this run.
        files.treeListings.clear();
        Run("localizeGuis all");
        ASSERT_EQ(files.treeListings.size(), 2u);
        EXPECT_EQ(files.treeListings[0].folder, "guis");
        EXPECT_EQ(files.treeListings[0].extension, ".gui");
        EXPECT_EQ(files.treeListings[0].gameDir, c.guiFolder);
        EXPECT_EQ(files.treeListings[1].folder, "guis");
        EXPECT_EQ(files.treeListings[1].extension, ".pd");
        EXPECT_EQ(files.treeListings[1].gameDir, c.pdFolder);
    }
}

// A fresh table numbers from the extension times 100000, up to the largest
// number an identifier holds.
TEST_F(LocalizationTools, AFreshTableNumbersFromTheExtension) {
    // 21474 * 100000 = 2147400000 still fits a signed 32-bit number. 99999 * 100000 = 9999900000
    // does not, and is held to 2147483647.
    const struct {
        const char* extension;
        const char* fileName;
        const char* identifier;
    } cases[] = {
        {"21474", "strings/english21474.lang", "#str_2147400000"},
        {"99999", "strings/english99999.lang", "#str_2147483647"},
    };
    for (const auto& c : cases) {
        cvars->SetString("com_product_lang_ext", c.extension);
        // The previous run replaced the text in this file with an identifier, so it is put back
        // for each case.
        files.AddFile("guis/main.gui", "text \"Hello\"");
        Run("localizeGuis guis/main.gui");
        EXPECT_EQ(files.Contents("guis/main.gui"), std::string("text \"") + c.identifier + "\"") << c.extension;
        EXPECT_NE(files.Contents(c.fileName).find(c.identifier), std::string::npos) << c.extension;
    }
}

TEST_F(LocalizationTools, AnExistingTableKeepsItsIdentifiers) {
    files.AddFile(LANGUAGE_FILE, "{\n\t\"#str_100007\"\t\"Menu entry\"\n}\n");
    files.AddFile("guis/menu.gui", "text \"Menu entry\" text \"New entry\"");
    Run("localizeGuis guis/menu.gui");
    // The known text takes its identifier from the table; the new one continues after the highest
    // number found, 100007, and gets 100008.
    EXPECT_EQ(files.Contents("guis/menu.gui"), "text \"#str_100007\" text \"#str_100008\"");
}

TEST_F(LocalizationTools, GuiUsageAndMissingFiles) {
    Run("localizeGuis");
    Run("localizeGuis a b");
    // One usage line for no argument and one for two: the command takes exactly one.
    EXPECT_EQ(std::count(Lines().begin(), Lines().end(), "Usage: localizeGuis <all | gui>"), 2);
    Run("localizeGuis guis/missing.gui");
    EXPECT_FALSE(files.HasFile("guis/missing.gui"));
    // The table is saved all the same.
    EXPECT_TRUE(files.HasFile(LANGUAGE_FILE));
}

TEST_F(LocalizationTools, AWrongModeWordWritesNothing) {
    Run("localizeMaps everything");
    EXPECT_TRUE(Printed("Invalid Command"));
    EXPECT_TRUE(Printed("Usage: localizeMaps <count | dictupdate | all>"));
    Run("localizeMaps");
    EXPECT_TRUE(Printed("Usage: localizeMaps <count | dictupdate | all> <map>"));
    // Neither call got as far as saving: there is no table, and the map is unchanged.
    EXPECT_FALSE(files.HasFile(LANGUAGE_FILE));
    EXPECT_EQ(files.Contents("maps/game/a.map"), MAP_A);
}

TEST_F(LocalizationTools, EachModeCountsSavesAndRewritesAsItSays) {
    struct Case {
        const char* mode;
        bool tableSaved;
        bool mapsWritten;
    };
    // The mixed case in "DictUpdate" shows that mode words are matched without regard to case.
    const Case cases[] = {{"count", false, false}, {"DictUpdate", true, false}, {"all", true, true}};
    for (const Case& c : cases) {
        // Files and printed lines of one mode would satisfy the checks of the next, so everything
        // recorded is dropped. That removes the fixture files too, which is why they are added
        // again.
        TestHost().Reset();
        AddFixtures();
        Run((std::string("localizeMaps ") + c.mode).c_str());
        // Counts occurrences, not distinct texts: four in a.map and two in b.map, with "Shared
        // text" counted in both.
        EXPECT_TRUE(Printed("Localize String Count: 6")) << c.mode;
        EXPECT_TRUE(Printed("Localizing Map 'maps/game/sub/b.map'")) << c.mode;
        EXPECT_TRUE(Printed("Count: 0")) << c.mode;  // c.map
        EXPECT_EQ(files.HasFile(LANGUAGE_FILE), c.tableSaved) << c.mode;
        EXPECT_EQ(files.HasFile("maps/game/a.bak_loc"), c.mapsWritten) << c.mode;
        EXPECT_EQ(files.HasFile("maps/game/sub/b.bak_loc"), c.mapsWritten) << c.mode;
        // A map in which nothing changed is neither backed up nor written.
        EXPECT_FALSE(files.HasFile("maps/game/c.bak_loc")) << c.mode;
        EXPECT_EQ(files.Contents("maps/game/c.map"), MAP_C) << c.mode;
        EXPECT_EQ(files.Contents("maps/game/a.map") != MAP_A, c.mapsWritten) << c.mode;
        EXPECT_EQ(ScreenUpdateCalls(), (std::vector<bool>{true, false})) << c.mode;
    }
    // The loop ended with the "all" mode, whose backup must hold the map as it was before the
    // rewrite.
    EXPECT_EQ(files.Contents("maps/game/a.bak_loc"), MAP_A);
}

TEST_F(LocalizationTools, RewrittenMapsHoldIdentifiersWhereTheTablesSay) {
    Run("localizeMaps all");
    const std::string a = files.Contents("maps/game/a.map");
    const std::string b = files.Contents("maps/game/sub/b.map");
    // Sub-folders come first: b.map's shared text takes the first identifier.
    EXPECT_NE(b.find("\"A\" \"#str_100000\""), std::string::npos) << b;
    // This is "Gamma text", the second and last text replaced in b.map.
    EXPECT_NE(b.find("\"B\" \"#str_100001\""), std::string::npos) << b;
    EXPECT_NE(a.find("\"A\" \"#str_100002\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"location\" \"#str_100003\""), std::string::npos) << a;
    // Listed after a location seen, in an info_location entity.
    EXPECT_NE(a.find("\"B\" \"Beta text\""), std::string::npos) << a;
    // The gui_parm keys are handled without being named in map_localize.cfg. A number, a path and
    // a phrase from guiparm_exclude.cfg stay as they are, the last one even under an upper-case
    // key.
    EXPECT_NE(a.find("\"gui_parm1\" \"#str_100004\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"gui_parm2\" \"12\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"gui_parm3\" \"maps/path\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"GUI_PARM4\" \"Excluded words\""), std::string::npos) << a;
    // A value that already contains an identifier is left alone, although "note" is listed under
    // "all".
    EXPECT_NE(a.find("\"note\" \"seen #str_00007\""), std::string::npos) << a;
    // The same English text in two maps gets the same identifier.
    EXPECT_EQ(a.find("Shared text"), std::string::npos) << a;
    EXPECT_NE(a.find("\"A\" \"#str_100000\""), std::string::npos) << a;
}

TEST_F(LocalizationTools, OneNamedMapAlone) {
    Run("localizeMaps all maps/game/a.map");
    // Alpha text, Hall, Press the button and Shared text; b.map is neither counted nor touched.
    EXPECT_TRUE(Printed("Localize String Count: 4"));
    EXPECT_TRUE(files.HasFile("maps/game/a.bak_loc"));
    EXPECT_EQ(files.Contents("maps/game/sub/b.map"), MAP_B);
    Run("localizeMaps count maps/game/missing.map");
    // A map that cannot be found counts as empty, and the count starts again from 0 with each
    // command.
    EXPECT_TRUE(Printed("Localize String Count: 0"));
}

TEST_F(LocalizationTools, TheMapReportListsWhatWouldBeLocalized) {
    Run("localizeMapsTest");
    // Unlike localizeMaps, this report lists an occurrence again when two key lists name it, and
    // leaves the gui_parm texts to the other report command. Paths are relative to the root,
    // whereas the progress line printed below shows the full path.
    EXPECT_EQ(files.Contents("map_localize.csv"),
              "Shared text,A,maps/game/sub/b.map\r\n"
              "Alpha text,A,maps/game/a.map\r\n"
              "Hall,location,maps/game/a.map\r\n"
              // "A" is a key of the class and of "all": reported for both.
              "Alpha text,A,maps/game/a.map\r\n"
              "Shared text,A,maps/game/a.map\r\n");
    EXPECT_TRUE(Printed("Testing Map '/test/maps/game/sub/b.map'"));
    EXPECT_FALSE(files.HasFile(LANGUAGE_FILE));
    EXPECT_EQ(ScreenUpdateCalls(), (std::vector<bool>{true, false}));
}

TEST_F(LocalizationTools, TheGuiParmReportsSplitLocalizableFromIgnored) {
    Run("localizeGuiParmsTest");
    EXPECT_EQ(files.Contents("gui_parm_localize.csv"), "Press the button,gui_parm1,maps/game/a.map\r\n");
    // The same three values that localizeMaps keeps, each with its key spelled as in the map.
    EXPECT_EQ(files.Contents("gui_parm_nolocalize.csv"),
              "12,gui_parm2,maps/game/a.map\r\n"
              "maps/path,gui_parm3,maps/game/a.map\r\n"
              "Excluded words,GUI_PARM4,maps/game/a.map\r\n");
}

TEST_F(LocalizationTools, TheMapFolderIsASetting) {
    files.AddFile("elsewhere/d.map", "Version 3\n{\n\"classname\" \"trigger\"\n\"A\" \"Far text\"\n}\n");
    // The setting takes a full path, while the report shows it without the root. It replaces the
    // default folder, so the fixture's own maps do not appear.
    cvars->SetString("com_localizeMapFolder", "/test/elsewhere");
    Run("localizeMapsTest");
    EXPECT_EQ(files.Contents("map_localize.csv"), "Far text,A,elsewhere/d.map\r\n");
}

TEST_F(LocalizationTools, ReportsThatCannotBeOpenedAreSkippedWithAWarning) {
    files.refuseWrites = true;
    Run("localizeMapsTest");
    // One warning for the report as a whole, not one per map. The assertion stops the test before
    // an empty list is indexed.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "couldn't open map_localize.csv");
}

// Setting a class again replaces its keys instead of adding to them, so "light" ends with 2 keys
// and not 3. Class names are case-sensitive: "Light" is an entry of its own and keeps its single
// key, which makes two classes in total. An unknown class gives null.
TEST(MapLocalizeKeys, ALaterBlockReplacesTheClassKeys) {
    zkMapLocalizeKeys table;
    zkList<zkStr> first;
    first.Append(zkStr("a"));
    zkList<zkStr> second;
    second.Append(zkStr("b"));
    second.Append(zkStr("c"));
    table.Set("light", first);
    table.Set("Light", first);
    table.Set("light", second);
    ASSERT_NE(table.Find("light"), nullptr);
    EXPECT_EQ(table.Find("light")->Num(), 2);
    EXPECT_EQ(table.Find("Light")->Num(), 1);
    EXPECT_EQ(table.Find("lamp"), nullptr);
    EXPECT_EQ(table.Num(), 2);
}

}  // namespace
