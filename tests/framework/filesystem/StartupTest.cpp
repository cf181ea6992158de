// Start-up: the base folders, the mount order of folders and packs, the
// `path` listing, the default.cfg proof and the teardown.

#include "framework/filesystem/FileSystemCVars.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "baselib/core/Exception.h"
#include "tests/framework/files/ZipWriter.h"

namespace {

// Whether some reader holds the FIFO open right now: a non-blocking open for
// writing succeeds only then. Closing it again releases a reader blocked in
// its open (which then reads an empty file).
bool ReaderHoldsFifo(const std::filesystem::path& fifo) {
    const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

class StartupTest : public FileSystemTest {
protected:
    // Every line printed from "Current search path:" on.
    std::vector<std::string> PathListing() const {
        const std::vector<std::string>& lines = TestHost().common.lines;
        for (size_t i = 0; i < lines.size(); i++) {
            if (lines[i] == "Current search path:") {
                return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
            }
        }
        return {};
    }

    std::vector<std::string> Mounted() const {
        std::vector<std::string> entries;
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            entries.push_back(entry->folder != nullptr
                                  ? entry->folder->path.c_str() + std::string("/") + entry->folder->gameDir.c_str()
                                  : entry->pack->osPath.c_str());
        }
        return entries;
    }

    const zkPack* PackNamed(const char* fileName) const {
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            if (entry->pack != nullptr && std::filesystem::path(entry->pack->osPath.c_str()).filename() == fileName) {
                return entry->pack;
            }
        }
        return nullptr;
    }

    int CommandCount(const char* name) {
        Collected collected;
        commands->EnumerateCommandNames(Collected::Add);
        int count = 0;
        for (const std::string& item : Collected::Items()) {
            count += item == name ? 1 : 0;
        }
        return count;
    }
};

TEST_F(StartupTest, StartupThroughCVarsMountsTheFixtureReadsDefaultConfigAndPrintsThePath) {
    TestPackWriter().Add("default.cfg", "exec from pak000\n").Add("maps/a.map", "A0").Save(install / "base" / "pak000.pk4");
    TestPackWriter().Add("maps/a.map", "A1").Save(install / "base" / "PAK001.PK4");
    TestPackWriter().Add("maps/b.map", "B2").Add("maps/c.map", "C2").Save(install / "base" / "pak002.pk4");
    TestPackWriter().Add("maps/a.map", "mod").Save(install / DEFAULT_GAME_DIR / "pak100.pk4");
    WriteText(install / "base" / "notes.txt", "loose");

    fs->Init();

    const std::string in = install.string();
    const std::string sv = save.string();
    const std::string cd = cwd.string();
    // Every mount goes to the head: the mod folder's three roots come first
    // (working folder, install, save folder), then the base folder's; within
    // a folder the loose files come first, then its packs, last name first.
    const std::vector<std::string> expected = {
        "Current search path:",
        cd + "/baseve",
        in + "/baseve",
        in + "/baseve/pak100.pk4 (1 files)",
        sv + "/baseve",
        cd + "/base",
        in + "/base",
        in + "/base/pak002.pk4 (2 files)",
        in + "/base/PAK001.PK4 (1 files)",
        in + "/base/pak000.pk4 (2 files)",
        sv + "/base",
        "game DLL: 0x0 in pak: 0x0",
        "Addon pk4s:",
        "file system initialized.",
        "--------------------------------------",
    };
    EXPECT_EQ(PathListing(), expected);
    EXPECT_TRUE(Printed("------ Initializing File System ------"));
    // Packs load in ascending name order, folder by folder.
    std::vector<std::string> loaded;
    for (const std::string& line : TestHost().common.lines) {
        if (line.rfind("Loaded pk4 ", 0) == 0) {
            loaded.push_back(line);
        }
    }
    const std::vector<std::string> loadOrder = {"pak000.pk4", "PAK001.PK4", "pak002.pk4", "pak100.pk4"};
    ASSERT_EQ(loaded.size(), loadOrder.size());
    for (size_t i = 0; i < loaded.size(); i++) {
        const zkPack* pack = PackNamed(loadOrder[i].c_str());
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(loaded[i], FormatTemp("Loaded pk4 %s with checksum 0x%x", pack->osPath.c_str(), pack->checksum));
    }
    EXPECT_EQ(Read("default.cfg"), "exec from pak000\n");
    EXPECT_EQ(cvars->GetString("fs_cdpath"), cd);
    EXPECT_EQ(cvars->GetString("fs_homepath"), sv);

    // The `path` command prints the same listing.
    TestHost().common.Clear();
    Run("path");
    std::vector<std::string> commandListing(expected.begin(), expected.end() - 2);
    EXPECT_EQ(PathListing(), commandListing);
}

TEST_F(StartupTest, DeveloperListingShowsChecksumsReferencesAndAddons) {
    WriteDefaultConfig();
    TestPackWriter().Add("maps/a.map", "A").Save(install / "base" / "pak000.pk4");
    TestPackWriter().Add("addon.conf", "").Add("maps/addon.map", "X").Save(install / "base" / "zaddon.pk4");
    SetDeveloper(true);
    // Every addon stays on the search path, so its line shows on the listing.
    cvars->SetString("fs_searchAddons", "1");
    Start();
    Read("maps/a.map");
    Run("path");

    const zkPack* addon = PackNamed("zaddon.pk4");
    const zkPack* plain = PackNamed("pak000.pk4");
    ASSERT_NE(addon, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(Printed(FormatTemp("%s (2 files - 0x%x not referenced - addon)", addon->osPath.c_str(),
                                   addon->checksum)));
    EXPECT_TRUE(Printed(FormatTemp("%s (1 files - 0x%x referenced)", plain->osPath.c_str(), plain->checksum)));
}

TEST_F(StartupTest, PackLinesArePrintedAsText) {
    WriteDefaultConfig();
    TestPackWriter().Add("x.txt", "x").Save(install / "base" / "100%s.pk4");
    Start();
    Run("path");
    EXPECT_TRUE(Printed((install / "base" / "100%s.pk4").string() + " (1 files)"));
}

TEST_F(StartupTest, GameFolderSettingsDecideWhatIsMounted) {
    struct Case {
        const char* game;
        const char* gameBase;
        std::vector<std::string> gameDirs;   // of the install root, from the head
    };
    const Case cases[] = {
        {DEFAULT_GAME_DIR, "", {DEFAULT_GAME_DIR, "base"}},
        {"mymod", "MyMod", {"MyMod", "base"}},   // equal ignoring case: mounted once, as fs_game_base
        {"BASE", "", {"base"}},
        {"v7xp", "", {DEFAULT_GAME_DIR, "base"}},        // the expansion folder is reset to the default
        {"mod", "v7xp", {"mod", "base"}},
        {"", "extra", {"extra", "base"}},
    };
    WriteDefaultConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " / " + c.gameBase);
        cvars->SetString("fs_game", c.game);
        cvars->SetString("fs_game_base", c.gameBase);
        Start();
        std::vector<std::string> gameDirs;
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            if (entry->folder != nullptr && entry->folder->path == install.c_str()) {
                gameDirs.push_back(entry->folder->gameDir.c_str());
            }
        }
        EXPECT_EQ(gameDirs, c.gameDirs);
        fs->Shutdown(false);
    }
}

TEST_F(StartupTest, ARootEqualToAnEarlierOneIsMountedOnceAtItsFirstPosition) {
    // The install is the working folder: fs_cdpath repeats fs_basepath.
    std::filesystem::current_path(install);
    WriteDefaultConfig();
    cvars->SetString("fs_game", "");
    Start();
    EXPECT_EQ(Mounted(), (std::vector<std::string>{install.string() + "/base", save.string() + "/base"}));
}

TEST_F(StartupTest, ARootGivenWithATrailingSeparatorIsTheSameFolder) {
    std::filesystem::current_path(install);
    WriteDefaultConfig();
    cvars->SetString("fs_game", "");
    cvars->SetString("fs_basepath", (install.string() + "/").c_str());
    TestPackWriter().Add("maps/a.map", "a").Save(install / "base" / "mine.pk4");
    Start();
    EXPECT_EQ(Mounted(), (std::vector<std::string>{install.string() + "//base",
                                                   (install / "base" / "mine.pk4").string(), save.string() + "/base"}));
}

// A damaged pack is left out with a warning that names it; a folder named like a pack is no pack and passes
// without a word.
TEST_F(StartupTest, UnreadablePacksAreLeftOutWithAWarningAndFoldersWithoutPacksStay) {
    WriteDefaultConfig();
    WriteText(install / "base" / "broken.pk4", "not a zip archive");
    std::filesystem::create_directories(install / "base" / "folder.pk4");
    cvars->SetString("fs_game", "");
    TestHost().common.Clear();
    fs->Init();  // not Start(), which forgets what start-up printed
    EXPECT_EQ(Mounted(), (std::vector<std::string>{cwd.string() + "/base", install.string() + "/base",
                                                   save.string() + "/base"}));
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("broken.pk4 is not a zip archive that can be read; left out"),
              std::string::npos)
        << TestHost().common.warnings[0];
}

// A pack whose end record counts more entries than its directory holds is left out with its warning, and the
// intact pack beside it serves its files.
TEST_F(StartupTest, APackCountingMoreEntriesThanItsDirectoryHoldsIsLeftOutBesideAnIntactOne) {
    WriteDefaultConfig();
    zkTestZip::Writer hostile;
    hostile.Add("maps/hostile.map", "H");
    hostile.entriesOnDisk = hostile.totalEntries = 0xffff;
    ASSERT_TRUE(hostile.Save((install / "base" / "hostile.pk4").string()));
    TestPackWriter().Add("maps/intact.map", "intact").Save(install / "base" / "intact.pk4");
    cvars->SetString("fs_game", "");
    TestHost().common.Clear();
    fs->Init();  // not Start(), which forgets what start-up printed
    EXPECT_EQ(Mounted(), (std::vector<std::string>{cwd.string() + "/base", install.string() + "/base",
                                                   (install / "base" / "intact.pk4").string(),
                                                   save.string() + "/base"}));
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("hostile.pk4 is not a zip archive that can be read; left out"),
              std::string::npos)
        << TestHost().common.warnings[0];
    void* buffer = nullptr;
    ASSERT_EQ(fs->ReadFile("maps/intact.map", &buffer), 6);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer)), "intact");
    fs->FreeFile(buffer);
    EXPECT_EQ(fs->ReadFile("maps/hostile.map", nullptr), -1);
}

// A FIFO named like a pack in a game folder once blocked start-up for ever
// in its open. FIFOs, as packs, loose files or explicit paths, are now
// passed over without ever being opened.
TEST_F(StartupTest, FifosInGameFoldersAreNeverOpened) {
    WriteDefaultConfig();
    const std::filesystem::path pack = install / "base" / "zzz.pk4";
    const std::filesystem::path loose = install / "base" / "fifo.cfg";
    ASSERT_EQ(mkfifo(pack.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(loose.c_str(), 0600), 0);
    cvars->SetString("fs_game", "");

    struct Outcome {
        std::string looseRead;
        bool explicitOpened = false;
        bool packLoaded = false;
    };
    // The file system runs on a thread of its own while this one watches the
    // FIFOs: an open that blocks is seen, and released, instead of hanging.
    std::future<Outcome> work = std::async(std::launch::async, [&] {
        Outcome outcome;
        Start();
        outcome.looseRead = Read("fifo.cfg");
        zkFile* file = fs->OpenExplicitFileRead(loose.c_str());
        outcome.explicitOpened = file != nullptr;
        fs->CloseFile(file);
        zkPack* loaded = LoadPack(pack.c_str());
        outcome.packLoaded = loaded != nullptr;
        delete loaded;
        return outcome;
    });
    bool openedByTheFileSystem = false;
    while (work.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const bool packHeld = ReaderHoldsFifo(pack);
        const bool looseHeld = ReaderHoldsFifo(loose);
        openedByTheFileSystem = openedByTheFileSystem || packHeld || looseHeld;
        std::this_thread::yield();
    }
    const Outcome outcome = work.get();
    EXPECT_FALSE(openedByTheFileSystem);
    EXPECT_EQ(outcome.looseRead, "<missing>");
    EXPECT_FALSE(outcome.explicitOpened);
    EXPECT_FALSE(outcome.packLoaded);
    EXPECT_EQ(Mounted(), (std::vector<std::string>{cwd.string() + "/base", install.string() + "/base",
                                                   save.string() + "/base"}));
}

TEST_F(StartupTest, GameFoldersThatAreNoPlainNameAreResetWithAWarning) {
    WriteDefaultConfig();
    const struct {
        const char* game;
        const char* gameBase;
    } cases[] = {{"../elsewhere", "mods/inner"}, {"/abs", ".hidden"}, {"a:b", "sp ace"}, {"..", "x\\y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        cvars->SetString("fs_game", c.game);
        cvars->SetString("fs_game_base", c.gameBase);
        fs->Init();
        EXPECT_STREQ(cvars->GetString("fs_game"), DEFAULT_GAME_DIR);
        EXPECT_STREQ(cvars->GetString("fs_game_base"), "");
        EXPECT_TRUE(Warned(std::string("fs_game '") + c.game + "' is not a plain folder name, reset to 'baseve'"));
        EXPECT_TRUE(Warned(std::string("fs_game_base '") + c.gameBase + "' is not a plain folder name"));
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            ASSERT_NE(entry->folder, nullptr);
            EXPECT_TRUE(entry->folder->gameDir == "base" || entry->folder->gameDir == DEFAULT_GAME_DIR);
        }
        fs->Shutdown(false);
        TestHost().common.Clear();
    }
}

TEST_F(StartupTest, PlainModFolderNamesAreMounted) {
    WriteDefaultConfig();
    cvars->SetString("fs_game", "My-Mod_2.1");
    Start();
    EXPECT_STREQ(cvars->GetString("fs_game"), "My-Mod_2.1");
    EXPECT_STREQ(fs->GetGameFolder(), "My-Mod_2.1");
}

TEST_F(StartupTest, TheSaveFolderDefaultsFollowEachOther) {
    WriteDefaultConfig();
    cvars->SetString("fs_savepath", "");
    cvars->SetString("fs_homepath", (root / "home").c_str());
    cvars->SetString("fs_cdpath", "/somewhere/else");
    Start();
    EXPECT_EQ(cvars->GetString("fs_savepath"), (root / "home").string());
    EXPECT_EQ(cvars->GetString("fs_cdpath"), cwd.string());
}

TEST_F(StartupTest, AMissingDefaultConfigStopsStartUp) {
    try {
        fs->Init();
        FAIL() << "start-up went on without default.cfg";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "Couldn't load default.cfg");
    }
}

TEST_F(StartupTest, AnEmptyDefaultConfigStopsStartUpToo) {
    WriteText(install / "base" / "default.cfg", "");
    EXPECT_THROW(fs->Init(), zkTestFatalError);
}

TEST_F(StartupTest, CallsBeforeStartUpAreFatal) {
    void* buffer = nullptr;
    EXPECT_THROW(fs->ReadFile("default.cfg", &buffer), zkTestFatalError);
    EXPECT_THROW(fs->OpenFileRead("default.cfg"), zkTestFatalError);
    EXPECT_THROW(fs->OpenFileWrite("x.txt"), zkTestFatalError);
    EXPECT_THROW(fs->ListFiles("", ""), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "Filesystem call made without initialization\n");
    EXPECT_FALSE(fs->IsInitialized());
}

TEST_F(StartupTest, ShutdownRemovesTheCommandsAndRestartRegistersThemOnce) {
    WriteDefaultConfig();
    Start();
    const char* const names[] = {"path", "dir", "dirtree", "touchFile", "touchFileList"};
    for (const char* name : names) {
        EXPECT_EQ(CommandCount(name), 1) << name;
    }
    fs->Restart();
    for (const char* name : names) {
        EXPECT_EQ(CommandCount(name), 1) << name;
    }
    EXPECT_TRUE(fs->IsInitialized());
    fs->Shutdown(false);
    for (const char* name : names) {
        EXPECT_EQ(CommandCount(name), 0) << name;
    }
    EXPECT_FALSE(fs->IsInitialized());
    EXPECT_STREQ(fs->GetGameFolder(), "");
}

TEST_F(StartupTest, RestartMountsTheFolderAgainAndSeesNewPacks) {
    WriteDefaultConfig();
    Start();
    EXPECT_EQ(Read("maps/new.map"), "<missing>");
    TestPackWriter().Add("maps/new.map", "new").Save(install / "base" / "pak005.pk4");
    fs->Restart();
    EXPECT_EQ(Read("maps/new.map"), "new");
}

TEST_F(StartupTest, AddZipFileAppendsThePackWithTheLowestPrecedence) {
    WriteDefaultConfig();
    WriteText(install / "base" / "maps" / "a.map", "loose");
    Start();
    TestPackWriter().Add("maps/a.map", "downloaded").Add("maps/only.map", "only").Save(save / "dl" / "x.pk4");
    const int checksum = fs->AddZipFile("dl/x.pk4");
    EXPECT_NE(checksum, 0);
    EXPECT_EQ(Read("maps/a.map"), "loose");
    EXPECT_EQ(Read("maps/only.map"), "only");
    EXPECT_EQ(fs->AddZipFile("../outside.pk4"), 0);
    EXPECT_TRUE(Warned("AddZipFile ../outside.pk4 failed"));
}

// A pack that is already on the search path is not recognised: a second
// record of it goes to the end, and the first keeps serving its files.
TEST_F(StartupTest, AddZipFileOfAMountedPackAppendsASecondRecord) {
    WriteDefaultConfig();
    TestPackWriter().Add("maps/a.map", "packed").Save(save / "base" / "mine.pk4");
    Start();
    const zkPack* mounted = PackNamed("mine.pk4");
    ASSERT_NE(mounted, nullptr);
    std::vector<std::string> expected = Mounted();
    expected.push_back(mounted->osPath.c_str());

    EXPECT_EQ(fs->AddZipFile("base/mine.pk4"), mounted->checksum);
    EXPECT_EQ(Mounted(), expected);
    const zkSearchEntry* last = fs->GetSearchPaths();
    while (last->next != nullptr) {
        last = last->next;
    }
    ASSERT_NE(last->pack, nullptr);
    EXPECT_NE(last->pack, mounted) << "a record of its own";
    EXPECT_EQ(last->pack->checksum, mounted->checksum);
    EXPECT_EQ(Read("maps/a.map"), "packed");
}

// A pack fetched from a server stays known as one when a restart mounts
// it again from its game folder (its menus run no console text); only the
// restart the pure check asks for forgets that it was added while running.
TEST_F(StartupTest, APackFetchedFromAServerIsKnownAsSuchAfterARestart) {
    WriteDefaultConfig();
    TestPackWriter().Add("guis/installed.gui", "i").Save(install / "base" / "mod.pk4");
    Start();
    TestPackWriter().Add("guis/fetched.gui", "f").Save(save / "base" / "fetched.pk4");
    ASSERT_NE(fs->AddZipFile("base/fetched.pk4"), 0);
    const auto packOf = [this](const char* path) {
        zkPack* pack = nullptr;
        fs->CloseFile(fs->OpenFileRead(path, FSFLAG_SEARCH_DIRS | FSFLAG_SEARCH_PAKS, &pack));
        return pack;
    };
    ASSERT_NE(packOf("guis/fetched.gui"), nullptr);
    EXPECT_TRUE(packOf("guis/fetched.gui")->fromServer);
    EXPECT_TRUE(packOf("guis/fetched.gui")->newDownload);
    fs->Restart();
    ASSERT_NE(packOf("guis/fetched.gui"), nullptr);
    EXPECT_TRUE(packOf("guis/fetched.gui")->fromServer) << "mounted from the game folder now";
    EXPECT_FALSE(packOf("guis/fetched.gui")->newDownload);
    ASSERT_NE(packOf("guis/installed.gui"), nullptr);
    EXPECT_FALSE(packOf("guis/installed.gui")->fromServer);
}

// A fetched pack is checked where AddZipFile would find it (the save
// folder joined with the path) before it is added: the checksum is the one
// adding the same pack gives, and nothing of it is searched.
TEST_F(StartupTest, PackChecksumsAreReadWithoutAddingThePack) {
    WriteDefaultConfig();
    Start();
    TestPackWriter().Add("maps/only.map", "only").Save(save / "base" / "copy.pk4");
    const std::string packBytes = ReadText(save / "base" / "copy.pk4");
    WriteText(save / "base" / "fetched.pk4.part", packBytes);
    WriteText(save / "base" / "plain.part", "not an archive");
    const int checksum = fs->GetPackChecksum("base/fetched.pk4.part");
    EXPECT_NE(checksum, 0);
    EXPECT_EQ(Read("maps/only.map"), "<missing>") << "checking adds nothing";
    struct Case {
        const char* path;
        const char* why;
    } unreadable[] = {
        {"base/plain.part", "not an archive"},
        {"base/missing.pk4.part", "no such file"},
        {"fetched.pk4.part", "not in the save folder itself"},
        {"../save/base/copy.pk4", "outside the save folder"},
        {"", "no name"},
    };
    for (const Case& c : unreadable) {
        EXPECT_EQ(fs->GetPackChecksum(c.path), 0) << c.why;
    }
    EXPECT_EQ(fs->AddZipFile("base/copy.pk4"), checksum) << "the same checksum as when added";
    EXPECT_EQ(Read("maps/only.map"), "only");
}

}  // namespace
