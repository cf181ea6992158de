// Install discovery and the required base packs: the official pack table,
// the folders discovery tries, and the start-up check of the retail layouts.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/InstallCandidates.h"
#include "framework/filesystem/OfficialPacks.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// The head and tail frame every message of the start-up check. Tests compare the full text, so a
// change of wording in the check has to be made here as well.
constexpr const char* FATAL_HEAD = "Required official Vesk base pk4 files are missing or modified.\n\n";
constexpr const char* FATAL_TAIL =
    "\nInstall/verify the original Vesk assets and remove overrides from fs_savepath/fs_cdpath.";

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the lifetime of the object. The old value is copied
    // into a string first, because the pointer from getenv may become invalid once the variable is
    // changed.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            saved = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was set but empty is restored as empty, and one that did not exist is
        // removed again; the optional keeps the two apart.
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    std::optional<std::string> saved;
};

// A registry of installed programs filled by the test.
class FakeRegistry : public zkInstallRegistry {
public:
    // A null value name stands for the unnamed default value of a key and is stored under "".
    // ReadRegistryString maps null the same way, so both sides meet at the same entry.
    void Set(zkRegistryRoot root, const std::string& key, const char* value, const std::string& text) {
        values[{root, key, value != nullptr ? value : ""}] = text;
    }
    void AddSubKey(zkRegistryRoot root, const std::string& key, const std::string& name) {
        subKeys[{root, key}].push_back(name);
    }

    bool ReadRegistryString(zkRegistryRoot root, const char* key, const char* valueName, zkStr& out) override {
        const auto found = values.find({root, key, valueName != nullptr ? valueName : ""});
        std::string text = found != values.end() ? found->second : "";
        // Removes one pair of quotes around the whole text. "C:\A" in quotes becomes C:\A, while a
        // quoted program followed by /S keeps its quotes, because the text does not end in one.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
            text = text.substr(1, text.size() - 2);
        }
        out = text.c_str();
        // An absent value and an empty one look the same to the caller: the output is empty and
        // the result is false.
        return out.Length() > 0;
    }
    void ListSubKeys(zkRegistryRoot root, const char* key, zkList<zkStr>& names) override {
        names.Clear();
        // Looking up an unknown key with [] adds an empty list to the map, so such a key simply
        // yields no names.
        for (const std::string& name : subKeys[{root, key}]) {
            names.Append(zkStr(name.c_str()));
        }
    }

private:
    // Keys are compared exactly, letter case included, so a test has to store a value under the
    // very spelling the code asks for.
    std::map<std::tuple<int, std::string, std::string>, std::string> values;
    std::map<std::pair<int, std::string>, std::vector<std::string>> subKeys;
};

constexpr const char* UNINSTALL = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* UNINSTALL_WOW =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* PUBLISHER = "SOFTWARE\\Orvane Games\\Vesk";
constexpr const char* APP_PATH = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\vesk.exe";

// Copies the candidates into standard strings, so that a whole list can be compared at once and
// printed when it differs.
std::vector<std::string> Folders(const zkInstallCandidates& candidates) {
    std::vector<std::string> folders;
    for (int i = 0; i < candidates.Num(); i++) {
        folders.emplace_back(candidates[i].c_str());
    }
    return folders;
}

class BasePacksTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
        // Switches the pack check on for every test of this class; the tests about its absence
        // turn it off again before Init.
        cvars->SetString("fs_validateOfficialPaks", "1");
    }

    // A pack with one member of its own content, so each has its own checksum.
    static void WritePack(const std::filesystem::path& path, const std::string& content) {
        TestPackWriter().Add("data/" + path.filename().string() + ".txt", content).Save(path);
    }

    // Writes the first `count` packs of a list, leaving out the one named by `skip`. Each pack's
    // content is its own file name; ConsolidatedTable builds its reference packs the same way, and
    // the checksums agree only while both keep to that.
    void WriteLayout(const std::filesystem::path& folder, const char* const* names, int count,
                     const std::string& skip = "") {
        for (int i = 0; i < count; i++) {
            if (names[i] != skip) {
                WritePack(folder / names[i], names[i]);
            }
        }
    }

    void WriteClassic(const std::filesystem::path& folder, const std::string& skip = "") {
        WriteLayout(folder, zkOfficialPackTable::CLASSIC_PACKS, zkOfficialPackTable::NUM_CLASSIC_PACKS, skip);
    }

    void WriteConsolidated(const std::filesystem::path& folder, const std::string& skip = "") {
        WriteLayout(folder, zkOfficialPackTable::CONSOLIDATED_PACKS, zkOfficialPackTable::NUM_CONSOLIDATED_PACKS,
                    skip);
    }

    // The checksum a pack written by WritePack with that content has, read by loading it.
    uint32_t ChecksumOf(const std::filesystem::path& path) {
        // The caller owns the loaded pack and deletes it after taking the checksum. A pack that
        // fails to load is reported as a test failure and gives 0, since a function with a result
        // cannot use the ASSERT macros.
        zkPack* pack = LoadPack(path.c_str());
        EXPECT_NE(pack, nullptr);
        const uint32_t checksum = pack != nullptr ? static_cast<uint32_t>(pack->checksum) : 0;
        delete pack;
        return checksum;
    }

    // The table with the expected checksums of the consolidated packs as written by WriteConsolidated.
    zkOfficialPackTable ConsolidatedTable() {
        zkOfficialPackTable table;
        // The reference packs go to a folder of their own outside the install, so they are never
        // found as game files. The content written does not depend on the folder, so the checksums
        // hold for the installed copies too.
        const std::filesystem::path scratch = root / "scratch";
        for (const char* name : zkOfficialPackTable::CONSOLIDATED_PACKS) {
            WritePack(scratch / name, name);
            EXPECT_TRUE(table.SetExpectedChecksum(name, ChecksumOf(scratch / name)));
        }
        return table;
    }

    // The message of the fatal error Init raised, "" when it raised none.
    std::string StartFailure() {
        // In the tests a fatal error arrives as an exception, so its text can be caught here and
        // compared. An empty result thus means that Init ran to its end.
        try {
            fs->Init();
        } catch (const zkTestFatalError& error) {
            return error.what();
        }
        return "";
    }

    static std::string Fatal(const std::string& message) { return FATAL_HEAD + message + FATAL_TAIL; }
};

// Names are found whatever their letter case. The game packs are official without being flagged
// pureAlways, and no record has a known checksum until one is set or read in.
TEST_F(BasePacksTest, TheTableKnowsTheOfficialPacksAndTheirPureFlags) {
    const zkOfficialPackTable table;
    ASSERT_EQ(table.Num(), 17);
    const struct {
        const char* name;
        bool found;
        bool pureAlways;
        bool carriesChecksum;
    } cases[] = {
        {"pak000.pk4", true, true, false},  {"PAK_DATA.PK4", true, true, true}, {"pak_en_t.pk4", true, true, true},
        {"pak040.pk4", true, true, false},  {"game00.pk4", true, false, false}, {"game03.pk4", true, false, false},
        {"pak007.pk4", false, false, false}, {"mymod.pk4", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zkOfficialPackRecord* record = table.FindOfficialPackRecord(c.name);
        // Stops the test when the lookup disagrees with the row, so the record is used below only
        // where it was really found.
        ASSERT_EQ(record != nullptr, c.found);
        if (record != nullptr) {
            EXPECT_EQ(record->pureAlways, c.pureAlways);
            EXPECT_EQ(record->carriesChecksum, c.carriesChecksum);
            EXPECT_FALSE(record->checksumKnown);
        }
    }
}

TEST_F(BasePacksTest, ExpectedChecksumsAreReadFromTheirFileLineByLine) {
    zkOfficialPackTable table;
    table.ParseExpectedChecksums("// retail checksums\n"
                                 "pak_data.pk4 0x1234abcd\n"
                                 "PAK_SOUND.pk4 FFFFFFFF // comment\n"
                                 "\n"
                                 "pak000.pk4 0x1\n"
                                 "pak_en_v.pk4 nothex\n"
                                 "pak_en_t.pk4 0x123456789\n"
                                 "pak_en_t.pk4\n",
                                 "officialpaks.txt");
    EXPECT_TRUE(table.FindOfficialPackRecord("pak_data.pk4")->checksumKnown);
    EXPECT_EQ(table.FindOfficialPackRecord("pak_data.pk4")->expectedChecksum, 0x1234abcdu);
    EXPECT_EQ(table.FindOfficialPackRecord("pak_sound.pk4")->expectedChecksum, 0xffffffffu);
    // A row without an expected value, a word that is no number, a value
    // wider than 32 bits and a missing value are each refused with a warning.
    EXPECT_FALSE(table.FindOfficialPackRecord("pak000.pk4")->checksumKnown);
    EXPECT_FALSE(table.FindOfficialPackRecord("pak_en_v.pk4")->checksumKnown);
    EXPECT_FALSE(table.FindOfficialPackRecord("pak_en_t.pk4")->checksumKnown);
    for (int line : {5, 6, 7, 8}) {
        EXPECT_TRUE(Warned("officialpaks.txt line " + std::to_string(line) + ":")) << line;
    }
    // Exactly four warnings also means that the two good rows, the comment and the blank line
    // raised none.
    EXPECT_EQ(TestHost().common.warnings.size(), 4u);

    WriteText(root / "officialpaks.txt", "pak_en_v.pk4 0xabc\n");
    EXPECT_TRUE(table.LoadExpectedChecksums((root / "officialpaks.txt").c_str()));
    EXPECT_EQ(table.FindOfficialPackRecord("pak_en_v.pk4")->expectedChecksum, 0xabcu);
    // The file of expected checksums is optional, so a missing one counts as success.
    EXPECT_TRUE(table.LoadExpectedChecksums((root / "absent.txt").c_str()));
}

TEST_F(BasePacksTest, ACompleteClassicLayoutStarts) {
    WriteClassic(install / "base");
    EXPECT_EQ(StartFailure(), "");
    EXPECT_TRUE(fs->IsInitialized());
}

TEST_F(BasePacksTest, ACompleteConsolidatedLayoutWithItsChecksumsStarts) {
    // The table has to be in place before Init, which is where the packs are compared with it.
    fs->SetOfficialPackTable(ConsolidatedTable());
    WriteConsolidated(install / "base");
    EXPECT_EQ(StartFailure(), "");
}

// The install holds a configuration file but no official pack, so neither layout can be chosen and
// the message names the packs of both.
TEST_F(BasePacksTest, NoKnownLayoutListsBothLayouts) {
    EXPECT_EQ(StartFailure(), Fatal("no known official Vesk base pack layout detected\n"
                                    "expected either classic retail packs:\n"
                                    "  - pak000.pk4\n  - pak001.pk4\n  - pak002.pk4\n  - pak003.pk4\n  - pak004.pk4\n"
                                    "or consolidated retail packs:\n"
                                    "  - pak_data.pk4\n  - pak_sound.pk4\n  - pak_en_v.pk4\n  - pak_en_t.pk4\n"));
}

// The check goes on after the first problem and reports all of them in the order of the layout's
// pack list, which is why pak_sound.pk4 comes before pak_en_t.pk4 here.
TEST_F(BasePacksTest, EveryProblemOfTheChosenLayoutIsListed) {
    fs->SetOfficialPackTable(ConsolidatedTable());
    const uint32_t enT = fs->GetOfficialPackTable().FindOfficialPackRecord("pak_en_t.pk4")->expectedChecksum;
    const uint32_t sound = fs->GetOfficialPackTable().FindOfficialPackRecord("pak_sound.pk4")->expectedChecksum;
    WriteConsolidated(install / "base", "pak_en_t.pk4");
    // Replaces the pack just written by one with the right name and other content. Its checksum is
    // read afterwards, as that is the value the message reports as found.
    WritePack(install / "base" / "pak_sound.pk4", "modified");
    const uint32_t modified = ChecksumOf(install / "base" / "pak_sound.pk4");
    char expected[512];
    // Checksums are printed with eight hexadecimal digits, padded with zeros, so the format here
    // has to match the message digit for digit.
    std::snprintf(expected, sizeof(expected),
                  "checksum mismatch for pak_sound.pk4 (expected 0x%08x, got 0x%08x from %s)\n"
                  "missing pak_en_t.pk4 (expected 0x%08x)\n",
                  sound, modified, (install / "base" / "pak_sound.pk4").c_str(), enT);
    EXPECT_EQ(StartFailure(), Fatal(expected));
}

// The packs present are counted for each layout. Four against none and two against two both check
// the classic list; one against three checks the consolidated list, where the fourth pack is then
// missing.
TEST_F(BasePacksTest, TheLayoutCheckedIsTheOneWithMorePacksAndATieChecksClassic) {
    const struct {
        int classic;
        int consolidated;
        std::string message;
    } cases[] = {
        {4, 0, "missing pak004.pk4\n"},
        {2, 2, "missing pak002.pk4\nmissing pak003.pk4\nmissing pak004.pk4\n"},
        // Without a known checksum a consolidated pack is checked by name only.
        {1, 3, "missing pak_en_t.pk4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each round starts from an empty base folder, or packs of the round before would be
        // counted too. The default configuration lived there as well and is written again.
        std::filesystem::remove_all(install / "base");
        WriteDefaultConfig();
        WriteLayout(install / "base", zkOfficialPackTable::CLASSIC_PACKS, c.classic);
        WriteLayout(install / "base", zkOfficialPackTable::CONSOLIDATED_PACKS, c.consolidated);
        EXPECT_EQ(StartFailure(), Fatal(c.message));
        // The failed start is wound down completely, so that the next round's Init begins from
        // scratch.
        fs->Shutdown(false);
    }
}

TEST_F(BasePacksTest, ClassicLayoutWithOnePackMissingStopsStartUp) {
    WriteClassic(install / "base", "pak003.pk4");
    EXPECT_EQ(StartFailure(), Fatal("missing pak003.pk4\n"));
}

// The missing pack does exist in the default game folder, yet the check still reports it as
// missing.
TEST_F(BasePacksTest, OnlyPacksInsideABaseFolderCount) {
    WriteClassic(install / "base", "pak000.pk4");
    WritePack(install / DEFAULT_GAME_DIR / "pak000.pk4", "pak000.pk4");
    EXPECT_EQ(StartFailure(), Fatal("missing pak000.pk4\n"));
}

TEST_F(BasePacksTest, AnOverrideInTheSaveFolderIsTheOneChecked) {
    fs->SetOfficialPackTable(ConsolidatedTable());
    WriteConsolidated(install / "base");
    // The copy below the working folder takes precedence over the intact one in the install. The
    // message must give the path of that copy, so that a player knows which file to remove.
    WritePack(cwd / "base" / "pak_data.pk4", "override");
    const std::string failure = StartFailure();
    EXPECT_NE(failure.find("checksum mismatch for pak_data.pk4"), std::string::npos) << failure;
    EXPECT_NE(failure.find((cwd / "base" / "pak_data.pk4").string()), std::string::npos) << failure;
}

// The same gap that stops the start in the classic test above is let through here.
TEST_F(BasePacksTest, TheCheckIsOffWithTheCVarOff) {
    cvars->SetString("fs_validateOfficialPaks", "0");
    WriteClassic(install / "base", "pak003.pk4");
    EXPECT_EQ(StartFailure(), "");
}

// Backslashes become slashes, repeated and trailing slashes go, and duplicates are found without
// regard to letter case. The first three inputs thus make one entry in the spelling of the first,
// and inputs with nothing left after the clean-up add no entry.
TEST_F(BasePacksTest, CandidatesAreNormalisedAndKeptOnce) {
    zkInstallCandidates candidates;
    candidates.AddInstallCandidate("C:\\\\Games\\\\Vesk\\");
    candidates.AddInstallCandidate("c:/games/vesk/");
    candidates.AddInstallCandidate("C:\\Games\\VESK");
    candidates.AddInstallCandidate("/opt/vesk//");
    candidates.AddInstallCandidate("");
    candidates.AddInstallCandidate("///");
    ASSERT_EQ(candidates.Num(), 2);
    EXPECT_STREQ(candidates[0], "C:/Games/Vesk");
    EXPECT_STREQ(candidates[1], "/opt/vesk");
}

// A value may name a program, an icon or the base folder instead of the install itself. For
// "C:\Games\Vesk\vesk.exe,0" the icon number and then the program name are dropped. A comma inside
// a folder name stays, and "/base" is kept whole, because nothing would be left without it.
TEST_F(BasePacksTest, RegistryValuesNameTheInstallFolder) {
    const struct {
        const char* value;
        const char* folder;
    } cases[] = {
        {"C:\\Games\\Vesk\\vesk.exe,0", "C:/Games/Vesk"},
        {"\"C:\\Games\\Vesk\\base\\\"", "C:/Games/Vesk"},
        {"D:\\Vesk\\BASE", "D:/Vesk"},
        {"D:\\Vesk\\VESK.EXE", "D:/Vesk"},
        {"E:\\a,b\\Vesk", "E:/a,b/Vesk"},
        {"/base", "/base"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        zkInstallCandidates candidates;
        candidates.AddCandidateFromValue(c.value);
        // A null folder in the table means that the value must add no candidate at all.
        EXPECT_EQ(Folders(candidates), c.folder != nullptr ? std::vector<std::string>{c.folder}
                                                           : std::vector<std::string>{});
    }
    // Command lines carry arguments after the program. Quotes show where a path with spaces ends;
    // if the closing quote is missing, the rest of the line is taken. Leading blanks are skipped,
    // and a blank line gives false with an empty folder.
    const struct {
        const char* commandLine;
        const char* folder;
    } lines[] = {
        {"\"C:\\Games\\Vesk\\uninstall.exe\" /S", "C:/Games/Vesk"},
        {"  C:\\Games\\Vesk\\uninstall.exe /S", "C:/Games/Vesk"},
        {"\"C:\\Program Files\\Vesk\\", "C:/Program Files/Vesk"},
        {"   ", ""},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.commandLine);
        zkStr folder;
        EXPECT_EQ(zkInstallCandidates::FolderFromCommandLine(c.commandLine, folder), c.folder[0] != '\0');
        EXPECT_STREQ(folder, c.folder);
    }
}

// The current user's entries come before those of the machine, although the machine's value is
// stored first here. Within a root the order is publisher key, application path, then uninstall
// entries.
TEST_F(BasePacksTest, TheRegistryIsReadRootByRootAndOnlyForEntriesOfTheGame) {
    FakeRegistry registry;
    registry.Set(REGISTRY_LOCAL_MACHINE, PUBLISHER, "InstallPath", "C:\\Machine\\Vesk");
    registry.Set(REGISTRY_CURRENT_USER, APP_PATH, nullptr, "C:\\User\\Vesk\\vesk.exe");
    registry.Set(REGISTRY_CURRENT_USER, PUBLISHER, nullptr, "C:\\Publisher\\Vesk");
    registry.AddSubKey(REGISTRY_CURRENT_USER, UNINSTALL, "{game}");
    registry.AddSubKey(REGISTRY_CURRENT_USER, UNINSTALL, "{other}");
    registry.AddSubKey(REGISTRY_CURRENT_USER, UNINSTALL, "{nameless}");
    // An uninstall entry counts only if its display name contains the game's name in any letter
    // case. The entry of another game and the one without a name are therefore passed over,
    // although both give an install location.
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{game}", "DisplayName", "VESK");
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{game}", "DisplayIcon",
                 "C:\\Games\\Vesk\\vesk.exe,0");
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{game}", "InstallLocation",
                 "C:\\Games\\Vesk\\base\\");
    // The icon and the install location of this entry lead to the same folder and make one
    // candidate; the uninstall command names a different folder and adds a second one.
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{game}", "UninstallString",
                 "\"C:\\Uninst\\Vesk\\remove.exe\" /quiet");
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{other}", "DisplayName", "Another Game");
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{other}", "InstallLocation", "C:\\Other");
    registry.Set(REGISTRY_CURRENT_USER, std::string(UNINSTALL) + "\\{nameless}", "InstallLocation", "C:\\None");
    registry.AddSubKey(REGISTRY_LOCAL_MACHINE, UNINSTALL_WOW, "{game}");
    registry.Set(REGISTRY_LOCAL_MACHINE, std::string(UNINSTALL_WOW) + "\\{game}", "DisplayName", "The vesk game");
    // Differs from a folder already collected only in letter case and the final slash, so it adds
    // nothing to the expected list.
    registry.Set(REGISTRY_LOCAL_MACHINE, std::string(UNINSTALL_WOW) + "\\{game}", "InstallLocation",
                 "c:/games/VESK/");

    zkInstallCandidates candidates;
    candidates.CollectRegistryCandidates(registry);
    EXPECT_EQ(Folders(candidates), (std::vector<std::string>{"C:/Publisher/Vesk", "C:/User/Vesk", "C:/Games/Vesk",
                                                             "C:/Uninst/Vesk", "C:/Machine/Vesk"}));

    // This platform's registry finds nothing.
    zkInstallRegistryLocal none;
    zkInstallCandidates empty;
    empty.CollectRegistryCandidates(none);
    EXPECT_EQ(empty.Num(), 0);
}

TEST_F(BasePacksTest, RegistryFoldersAreTriedBeforeTheUsualFolders) {
    const std::filesystem::path dataHome = root / "xdg";
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.c_str());
    WritePack(dataHome / "Vesk" / "base" / "pak000.pk4", "x");
    const std::filesystem::path recorded = root / "recorded";
    WritePack(recorded / "base" / "pak_data.pk4", "x");
    FakeRegistry registry;
    registry.Set(REGISTRY_LOCAL_MACHINE, PUBLISHER, "Path", (recorded / "game.exe").string());
    // The current user's entry is tried first but points to a folder without packs. Discovery has
    // to go on to the machine's entry instead of giving up or accepting the stale one.
    registry.Set(REGISTRY_CURRENT_USER, PUBLISHER, "Path", (root / "stale").string());
    fs->SetInstallRegistry(&registry);
    zkStr found;
    ASSERT_TRUE(fs->DiscoverBasePath(found));
    EXPECT_EQ(std::string(found.c_str()), recorded.string());
    // The file system was given only a pointer to a registry that ends with this test body, so it
    // is taken back here. Without the recorded folder, discovery falls through to the one in
    // XDG_DATA_HOME.
    fs->SetInstallRegistry(nullptr);
    ASSERT_TRUE(fs->DiscoverBasePath(found));
    EXPECT_EQ(std::string(found.c_str()), (dataHome / "Vesk").string());
}

TEST_F(BasePacksTest, DefaultFoldersAreTheUsersDataFolderThenTheSystemGameFolders) {
    zkInstallCandidates candidates;
    candidates.CollectDefaultFolderCandidates("/data", "/home/u");
    // Three parent folders are each combined with every known subfolder, in blocks: the data
    // folder's entries start at 0, those of /usr/share/games at one block's length and those of
    // /usr/local/games at two.
    ASSERT_EQ(candidates.Num(), 3 * zkInstallCandidates::NUM_INSTALL_SUBFOLDERS);
    EXPECT_STREQ(candidates[0], "/data/Wexmoor Studios/Vesk");
    EXPECT_STREQ(candidates[zkInstallCandidates::NUM_INSTALL_SUBFOLDERS], "/usr/share/games/Wexmoor Studios/Vesk");
    EXPECT_STREQ(candidates[2 * zkInstallCandidates::NUM_INSTALL_SUBFOLDERS], "/usr/local/games/Wexmoor Studios/Vesk");

    // Relative data folders are passed over; the home folder stands in.
    candidates.CollectDefaultFolderCandidates("relative", "/home/u");
    EXPECT_STREQ(candidates[0], "/home/u/.local/share/Wexmoor Studios/Vesk");
    candidates.CollectDefaultFolderCandidates(nullptr, nullptr);
    EXPECT_STREQ(candidates[0], "/usr/share/games/Wexmoor Studios/Vesk");
}

// Only certain packs serve as a sign of the game: pak002.pk4 is official but does not count, while
// pak_sound.pk4 alone is enough. An empty folder name gives false.
TEST_F(BasePacksTest, OneProbePackMakesAFolderHoldTheGame) {
    EXPECT_FALSE(fs->FolderHasBaseGameFiles(""));
    EXPECT_FALSE(fs->FolderHasBaseGameFiles(cwd.c_str()));
    WritePack(cwd / "base" / "pak002.pk4", "not a probe");
    EXPECT_FALSE(fs->FolderHasBaseGameFiles(cwd.c_str()));
    WritePack(cwd / "base" / "pak_sound.pk4", "probe");
    EXPECT_TRUE(fs->FolderHasBaseGameFiles(cwd.c_str()));
    // A folder in a probe's place is no pack.
    std::filesystem::create_directories(install / "base" / "pak000.pk4");
    EXPECT_FALSE(fs->FolderHasBaseGameFiles(install.c_str()));
}

// Discovery runs three times on one file system while folders are added, so each result has to
// reflect the disk at that moment and not an earlier search.
TEST_F(BasePacksTest, DiscoveryTriesTheWorkingFolderFirstThenTheUsersDataFolder) {
    const std::filesystem::path dataHome = root / "xdg";
    ScopedEnv xdg("XDG_DATA_HOME", dataHome.c_str());
    zkStr found;
    EXPECT_FALSE(fs->DiscoverBasePath(found));

    WritePack(dataHome / "Orvane Games" / "Vesk" / "base" / "pak001.pk4", "x");
    ASSERT_TRUE(fs->DiscoverBasePath(found));
    EXPECT_EQ(std::string(found.c_str()), (dataHome / "Orvane Games" / "Vesk").string());

    // Both folders hold a probe pack now, and the working folder wins.
    WritePack(cwd / "base" / "pak_sound.pk4", "x");
    ASSERT_TRUE(fs->DiscoverBasePath(found));
    EXPECT_EQ(std::string(found.c_str()), cwd.string());
}

TEST_F(BasePacksTest, ABaseFolderWithoutTheGameIsReplacedByTheDiscoveredInstall) {
    const std::filesystem::path installed = root / "xdg" / "Vesk";
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
    WriteClassic(installed / "base");
    // The start needs a default configuration below the base folder it ends up with, which is this
    // one and not the install folder prepared by SetUp.
    WriteText(installed / "base" / "default.cfg", "installed\n");
    EXPECT_EQ(StartFailure(), "");
    EXPECT_TRUE(Warned("fs_basepath '" + install.string() + "' has no base game files, auto-discovery will be "
                       "attempted"));
    // The discovered folder is written back to the variable, so later readers of fs_basepath see
    // the folder really in use.
    EXPECT_STREQ(cvars->GetString("fs_basepath"), installed.c_str());
    EXPECT_TRUE(Printed("Auto-detected fs_basepath: " + installed.string())) << TestHost().common.Output();
}

// The base folder has no packs here either, but with the check off it is neither replaced nor
// warned about.
TEST_F(BasePacksTest, WithoutTheCheckAGivenBaseFolderIsKeptAsItIs) {
    cvars->SetString("fs_validateOfficialPaks", "0");
    EXPECT_EQ(StartFailure(), "");
    EXPECT_STREQ(cvars->GetString("fs_basepath"), install.c_str());
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

}  // namespace
