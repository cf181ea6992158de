// Lookup precedence, the path rule, whole-file reads, restrictions, the
// copy-files modes, the case fall-back and the journal.

#include <sys/stat.h>

#include "framework/filesystem/FileSystemCVars.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

#include "framework/events/EventLoop.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/support/LargestAllocation.h"

namespace {

// Runs the file system on real files: a test lays out loose files and packs below the fixture's
// install, save and working folders, starts the system, and compares what it reads, finds, writes
// and warns about. The set-up leaves the start to the test, because cvars such as fs_restrict and
// fs_copyfiles and the packs have to be in place first. Contents differ from folder to folder, so
// the text read back tells which copy answered. The journal tests at the end also lend the shared
// event loop an open file, which their fixture takes back.
class FileAccessTest : public FileSystemTest {
protected:
    // The base set-up has to run first, since cvars is used right after it. With fs_game empty the
    // game folder is "base", so saved files are expected in save/base; a test that wants a second
    // game folder sets the cvar again before Start.
    void SetUp() override {
        FileSystemTest::SetUp();
        cvars->SetString("fs_game", "");
        WriteDefaultConfig();
    }

    // Builds the OS path expected for a loose file, in the same string form as the full paths it
    // is compared with. The first argument is one of the fixture's folders, without "base".
    std::string InBase(const std::filesystem::path& under, const char* relative) const {
        return (under / "base" / relative).string();
    }
};

// Each map name isolates one rule: a.map is both loose and packed in one folder, p.map is in two
// packs, and q.map is in a pack of "base" and loose in the game folder. Setting fs_game before
// Start puts that second folder on the search path.
TEST_F(FileAccessTest, TheFirstEntryOfTheSearchPathWins) {
    cvars->SetString("fs_game", DEFAULT_GAME_DIR);
    TestPackWriter().Add("maps/a.map", "pak000").Add("maps/p.map", "p0").Add("maps/q.map", "q0")
        .Save(install / "base" / "pak000.pk4");
    TestPackWriter().Add("maps/p.map", "p1").Save(install / "base" / "pak001.pk4");
    WriteText(install / "base" / "maps" / "a.map", "loose");
    WriteText(install / DEFAULT_GAME_DIR / "maps" / "q.map", "mod loose");
    Start();

    EXPECT_EQ(Read("maps/a.map"), "loose");        // a loose file beats the packs of its folder
    EXPECT_EQ(Read("maps/p.map"), "p1");           // a later pack beats an earlier one
    EXPECT_EQ(Read("maps/q.map"), "mod loose");    // an earlier folder beats later packs
    // The full path of a pack member is the path of the pack followed by the member's name, so it
    // names no file the OS could open.
    EXPECT_EQ(FoundAt("maps/p.map"), (install / "base" / "pak001.pk4").string() + "/maps/p.map");
    // One leading slash or backslash is dropped before the lookup. Two are refused, as "//tmp"
    // shows in the next test.
    EXPECT_EQ(FoundAt("/maps/a.map"), InBase(install, "maps/a.map"));
    EXPECT_EQ(FoundAt("\\maps/a.map"), InBase(install, "maps/a.map"));
}

// Reads are refused without a single printed line, whereas refused writes do warn.
TEST_F(FileAccessTest, PathsThatCouldLeaveTheDataFoldersAreNotFoundSilently) {
    // The file lies directly above "base", where "../secret.txt" would lead, so a null result
    // comes from the path rule and not from a missing file. In the same way "./maps/a.map" is
    // refused although a.map exists.
    WriteText(install / "secret.txt", "outside");
    WriteText(install / "base" / "maps" / "a.map", "inside");
    Start();
    const char* const refused[] = {
        "", "../secret.txt", "maps/../../secret.txt", "..\\secret.txt", "./maps/a.map", "maps/./a.map",
        "maps/.", "c:/secret.txt", "maps:a.map", "maps::a.map", "//tmp", "/../secret.txt",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs->OpenFileRead(path), nullptr);
        EXPECT_EQ(fs->FindFile(path), FIND_NO);
        EXPECT_FALSE(fs->FileIsInPAK(path));
    }
    EXPECT_TRUE(TestHost().common.lines.empty());
    // A doubled slash inside a path is harmless and still finds the file; only at the start does
    // it make the path unacceptable.
    EXPECT_EQ(Read("maps//a.map"), "inside");
}

// Each way to write answers a refusal in its own form: null for the open calls, -1 for WriteFile
// and an empty string for the OS path. RemoveFile returns nothing, so here it only has to get
// through the call.
TEST_F(FileAccessTest, WritesToPathsThatCouldLeaveTheDataFoldersAreRefused) {
    Start();
    const char* const refused[] = {"../evil.txt", "a/../../evil.txt", "..\\evil.txt", "c:evil.txt", "./evil.txt"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs->OpenFileWrite(path), nullptr);
        EXPECT_EQ(fs->OpenFileAppend(path), nullptr);
        EXPECT_EQ(fs->WriteFile(path, "x", 1), -1);
        fs->RemoveFile(path);
        EXPECT_STREQ(fs->RelativePathToOSPath(path), "");
    }
    // Taken from save/base, "../evil.txt" would land at save/evil.txt. The temporary root is
    // checked too, in case a path were resolved from one folder higher.
    EXPECT_FALSE(std::filesystem::exists(root / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(save / "evil.txt"));
    EXPECT_TRUE(Warned("refusing unsafe relative path '../evil.txt'"));
}

TEST_F(FileAccessTest, PackMembersWithUnsafeNamesAreNeitherFoundNorListed) {
    TestPackWriter()
        .Add("../escape.cfg", "escape")
        .Add("maps:b.map", "colon")
        .Add("maps/../c.map", "dots")
        .Add("maps/ok.map", "ok")
        .Save(install / "base" / "pak000.pk4");
    Start();
    // Unsafe member names are not repaired into usable ones: "maps:b.map" does not become
    // maps/b.map, and "maps/../c.map" does not become c.map.
    EXPECT_EQ(Read("maps/b.map"), "<missing>");
    EXPECT_EQ(Read("c.map"), "<missing>");
    EXPECT_EQ(Read("maps/ok.map"), "ok");
    // Listed names are relative to the folder asked for, hence "ok.map" without "maps/". The list
    // stays with the caller until FreeFileList.
    zkFileList* list = fs->ListFiles("maps", "");
    ASSERT_EQ(list->GetNumFiles(), 1);
    EXPECT_STREQ(list->GetFile(0), "ok.map");
    fs->FreeFileList(list);
}

TEST_F(FileAccessTest, ReadFileZeroTerminatesMeasuresAndReportsMissingFiles) {
    WriteText(install / "base" / "text.txt", "hello");
    WriteText(install / "base" / "empty.txt", "");
    TestPackWriter().Add("packed.txt", "in a pack").Save(install / "base" / "pak000.pk4");
    Start();

    void* buffer = nullptr;
    long long timestamp = 0;
    // The returned length leaves out the terminator: "hello" gives 5, and the zero sits at index
    // 5, one past the data.
    ASSERT_EQ(fs->ReadFile("text.txt", &buffer, &timestamp), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer)), "hello");
    EXPECT_EQ(static_cast<const char*>(buffer)[5], '\0');
    struct stat status {};
    ASSERT_EQ(stat(InBase(install, "text.txt").c_str(), &status), 0);
    EXPECT_EQ(timestamp, static_cast<long long>(status.st_mtime));
    // Counts the buffers handed out and not yet freed, so it goes back to 0 once FreeFile is
    // called.
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 1);
    fs->FreeFile(buffer);
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);

    // An empty file still gets a buffer, holding just the terminator. That lets a caller tell it
    // from a missing file, which gives -1 and a null buffer.
    ASSERT_EQ(fs->ReadFile("empty.txt", &buffer), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(static_cast<const char*>(buffer)[0], '\0');
    fs->FreeFile(buffer);

    // Without a buffer argument ReadFile only measures: "in a pack" is 9 bytes. The timestamp
    // reported for a pack member is 0.
    EXPECT_EQ(fs->ReadFile("packed.txt", nullptr, &timestamp), 9);
    EXPECT_EQ(timestamp, 0);

    // Both outputs start with values that differ from the expected ones, so the checks below prove
    // that ReadFile sets them even when it fails.
    buffer = &timestamp;
    timestamp = 0;
    EXPECT_EQ(fs->ReadFile("missing.txt", &buffer, &timestamp), -1);
    EXPECT_EQ(buffer, nullptr);
    // This is 2^32 - 1, the 32-bit pattern of -1 widened without its sign.
    EXPECT_EQ(timestamp, 4294967295LL);
    // Only text.txt and empty.txt count as loaded; measuring packed.txt and failing on missing.txt
    // add nothing.
    EXPECT_EQ(fs->GetLoadedFileCount(), 2);
}

TEST_F(FileAccessTest, AFileThatCannotBeReadWholeIsNotReturned) {
    // The headers claim twice the bytes the deflate stream holds: a claim the
    // pack could hold, noticed only when the data ends early.
    zkTestZip::Writer writer;
    zkTestZip::Member& member = writer.Add("big.txt", std::string(4000, 'b'));
    // Local and central header get the same size, so the two agree with each other and only
    // inflating the data reveals that 4000 bytes are all there is.
    member.localUncompressedSize = member.centralUncompressedSize = 8000;
    ASSERT_TRUE(writer.Save((install / "base" / "pak000.pk4").string()));
    Start();
    void* buffer = nullptr;
    EXPECT_EQ(fs->ReadFile("big.txt", &buffer), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(Warned("short read of big.txt"));
    // The buffer taken for the failed read has been given back, so the caller has nothing to free.
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);
}

// Readers size their buffers by a member's declared size. A member declaring a thousand times its compressed
// size (possible for deflate data) once cost that allocation before its data ran out; now such a claim is
// inflated once first. Members that really inflate that far still read whole.
TEST_F(FileAccessTest, AMemberDeclaringMoreThanItsDataInflatesToIsNotOpened) {
    // 16 << 20 is 16777216, the number expected in the warning below. The noise is a thousandth of
    // it, 16777 bytes.
    constexpr uint32_t DECLARED = 16u << 20;
    std::string noise(DECLARED / 1000, '\0');
    for (size_t i = 0; i < noise.size(); i++) {
        // The bytes come from a fixed formula and not from a random source, so every run packs the
        // same data.
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    zkTestZip::Writer writer;
    zkTestZip::Member& hostile = writer.Add("hostile.dat", noise);
    // Stored without compression, the noise takes about as many bytes in the pack as it has, which
    // keeps the declared size near a thousand times the packed one.
    hostile.level = Z_NO_COMPRESSION;
    hostile.localUncompressedSize = hostile.centralUncompressedSize = DECLARED;
    // The counterpart: one repeated letter deflates at close to the format's best ratio, roughly a
    // thousand to one. A check that went by the ratio alone would turn this member away too.
    const std::string repeated(DECLARED, 'z');
    writer.Add("repeated.dat", repeated);
    ASSERT_TRUE(writer.Save((install / "base" / "pak000.pk4").string()));
    Start();

    // Pointing the buffer at itself makes it non-null, so the later null check shows that ReadFile
    // cleared it.
    void* buffer = &buffer;
    {
        // The watch covers just this block, because reading repeated.dat further down rightly
        // needs the full 16 MB.
        allocationwatch::LargestAllocation largest;
        zkFile* opened = fs->OpenFileRead("hostile.dat");
        EXPECT_EQ(opened, nullptr);
        // A failed EXPECT does not end the test, so an unexpectedly opened file is closed here
        // instead of leaking.
        if (opened != nullptr) {
            fs->CloseFile(opened);
        }
        EXPECT_EQ(fs->ReadFile("hostile.dat", &buffer), -1);
        // The allocation limit is checked only where the watch can measure. The bound of 1 MB lies
        // well below the 16 MB declared.
        if (allocationwatch::Available()) {
            EXPECT_LT(largest.Bytes(), 1u << 20) << "the declared size was allocated";
        }
    }
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(Warned("hostile.dat holds less than the 16777216 bytes it declares"));
    EXPECT_FALSE(Warned("short read")) << "the declared size was allocated before the data ran out";
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);

    EXPECT_EQ(fs->ReadFile("repeated.dat", &buffer), static_cast<int>(DECLARED));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), DECLARED), repeated);
    fs->FreeFile(buffer);
}

// A pack of a few bytes whose member claims 0x7FFFFFFF bytes once made the
// size of the whole-file buffer overflow, and one claiming 0x7FFFFFF0 bytes
// cost 2 GB and most of a minute before the short read was noticed.
TEST_F(FileAccessTest, MembersClaimingMoreThanThePackHoldsAreNotFound) {
    const std::filesystem::path pack = install / "base" / "pak000.pk4";
    TestPackWriter()
        .Add("huge.txt", std::string(27, 'h'), 0x7fffffff)
        .Add("large.txt", std::string(27, 'l'), 0x7ffffff0)
        .Add("fine.txt", "fine")
        .Save(pack);
    fs->Init();
    // The oversized members are dropped from every view of the pack: reading, measuring, the pack
    // query and the listing. Their neighbour fine.txt stays usable, so one bad member does not
    // cost the whole pack.
    EXPECT_EQ(Read("huge.txt"), "<missing>");
    EXPECT_EQ(Read("large.txt"), "<missing>");
    EXPECT_EQ(fs->ReadFile("huge.txt", nullptr), -1);
    EXPECT_FALSE(fs->FileIsInPAK("large.txt"));
    EXPECT_EQ(Read("fine.txt"), "fine");
    zkFileList* list = fs->ListFiles("", ".txt");
    ASSERT_EQ(list->GetNumFiles(), 1);
    EXPECT_STREQ(list->GetFile(0), "fine.txt");
    fs->FreeFileList(list);
    // Loads the pack a second time. With Init that makes two loadings, and so the two warnings
    // counted below, although the pack has two bad members and was asked for them several times.
    fs->Restart();
    int warnings = 0;
    for (const std::string& warning : TestHost().common.warnings) {
        warnings += warning.find(pack.string()) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2);   // once per loading of the pack, not per member or read
}

// Files larger than a whole-file buffer can hold (sparse, so they cost no
// disk space) are refused instead of overflowing the size computation.
TEST_F(FileAccessTest, FilesTooLargeForOneBufferAreRefused) {
    const std::filesystem::path large = install / "base" / "large.dat";
    const std::filesystem::path larger = install / "base" / "larger.dat";
    WriteText(large, "");
    WriteText(larger, "");
    // 0x7fffffff is the largest 32-bit int, so adding one byte for the terminator would already
    // overflow. The file has to exist before it can be resized, hence the empty writes above.
    std::filesystem::resize_file(large, 0x7fffffff);
    // This is 4 GB plus 16 bytes. Cut down to 32 bits the length would read as 16, and the file
    // would pass for a tiny one.
    std::filesystem::resize_file(larger, 0x100000010ULL);
    Start();
    void* buffer = &buffer;
    EXPECT_EQ(fs->ReadFile("large.dat", &buffer), -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(fs->ReadFile("larger.dat", &buffer), -1);
    EXPECT_TRUE(Warned("large.dat is too large to read whole"));
    EXPECT_EQ(fs->GetFilesInMemoryCount(), 0);

    const std::filesystem::path copy = save / "copy.dat";
    // CopyFile has a size limit as well, and it refuses before creating the target, so no empty or
    // partial copy is left behind.
    fs->CopyFile(larger.c_str(), copy.c_str());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(Warned("larger.dat is too large to copy"));
}

// Calls that can only be programming errors go to the fatal error path instead of returning a
// failure. Under the test host that surfaces as an exception, with the message kept in
// fatalErrors.
TEST_F(FileAccessTest, MisuseOfTheWholeFileOperationsIsFatal) {
    Start();
    void* buffer = nullptr;
    EXPECT_THROW(fs->ReadFile("", &buffer), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkFileSystemLocal::ReadFile with empty name\n");
    EXPECT_THROW(fs->FreeFile(nullptr), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkFileSystemLocal::FreeFile( NULL )");
    EXPECT_THROW(fs->WriteFile("x.txt", nullptr, 1), zkTestFatalError);
    EXPECT_THROW(fs->OpenFileByMode("x.txt", 3), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkFileSystemLocal::OpenFileByMode: bad mode");
}

TEST_F(FileAccessTest, FoldersAreNeverOpenedAsFiles) {
    // A folder with the name of a pack member would come before the pack, and some systems let a
    // folder be opened for reading. The lookup has to pass over it and go on to the pack.
    std::filesystem::create_directories(install / "base" / "maps" / "dir.map");
    TestPackWriter().Add("maps/dir.map", "packed").Save(install / "base" / "pak000.pk4");
    Start();
    EXPECT_EQ(Read("maps/dir.map"), "packed");
    EXPECT_EQ(fs->OpenExplicitFileRead(InBase(install, "maps").c_str()), nullptr);
}

// All loose files hold "loose", so each expected value names its source: the disk, the pack, or
// nowhere. For maps/a.map the loose copy is hidden and the packed one shows through.
TEST_F(FileAccessTest, RestrictedFoldersServeOnlyTheAllowedFiles) {
    TestPackWriter().Add("maps/a.map", "packed").Save(install / "base" / "pak000.pk4");
    const char* const loose[] = {
        "maps/a.map", "maps/b.map", "game.so", "x.dat", "x.dylib", "x.scriptcfg", "savegames/s.save",
        "savegames/s.tga", "screenshots/shot.tga", "screenshots/shot.jpg", "maps/game/m.tga",
        "guis/assets/splash/addon/x.tga", "textures/t.tga", "X.CFG", ".cfg", ".dylib", ".scriptcfg",
    };
    for (const char* path : loose) {
        WriteText(install / "base" / path, "loose");
    }
    cvars->SetString("fs_restrict", "1");
    Start();
    // Folder, ending and letter case all count: a .tga is served from screenshots but not from
    // textures, a .jpg is not served from screenshots, and X.CFG is missing although default.cfg
    // is served.
    const std::map<std::string, std::string> expected = {
        {"default.cfg", "bind x y\n"}, {"maps/a.map", "packed"}, {"maps/b.map", "<missing>"},
        {"game.so", "loose"}, {"x.dat", "loose"}, {"x.dylib", "loose"}, {"x.scriptcfg", "loose"},
        {"savegames/s.save", "loose"}, {"savegames/s.tga", "loose"}, {"screenshots/shot.tga", "loose"},
        {"screenshots/shot.jpg", "<missing>"}, {"maps/game/m.tga", "loose"},
        {"guis/assets/splash/addon/x.tga", "loose"}, {"textures/t.tga", "<missing>"}, {"X.CFG", "<missing>"},
        // The library and script-config endings need a name before them; the others do not.
        {".cfg", "loose"}, {".dylib", "<missing>"}, {".scriptcfg", "<missing>"},
    };
    for (const auto& [path, contents] : expected) {
        EXPECT_EQ(Read(path.c_str()), contents) << path;
    }
    // Loose files were read here, yet the flag stays down: the files the restriction lets through
    // are not ones that raise it.
    EXPECT_FALSE(fs->IsLoadedFromDirectory());
}

TEST_F(FileAccessTest, ALooseFilePureModeWouldRefuseIsRemembered) {
    WriteText(install / "base" / "maps" / "a.map", "loose");
    Start();
    // The configuration file is read first on purpose. Once maps/a.map has raised the flag, a
    // later read could no longer show that default.cfg leaves it alone.
    Read("default.cfg");
    EXPECT_FALSE(fs->IsLoadedFromDirectory());
    Read("maps/a.map");
    EXPECT_TRUE(fs->IsLoadedFromDirectory());
}

TEST_F(FileAccessTest, CopyFilesModesCopyFromTheRightFolders) {
    struct Case {
        int mode;
        bool copiesWorkingFolderFile;
        bool copiesInstallFile;
    };
    // Mode 0 copies nothing, modes 1, 2 and 4 copy only from the working folder, and mode 3 copies
    // from the install folder as well.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, false}, {3, true, true}, {4, true, false}};
    WriteText(cwd / "base" / "maps" / "cd.map", "from cd");
    WriteText(install / "base" / "maps" / "in.map", "from install");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Copies made by the previous mode would otherwise still be there, and would pass for
        // copies made by this one.
        std::filesystem::remove_all(save);
        cvars->SetString("fs_copyfiles", std::to_string(c.mode).c_str());
        Start();
        EXPECT_EQ(fs->IsCopyFilesEnabled(), c.mode > 0);
        // Measuring never copies.
        fs->ReadFile("maps/cd.map", nullptr);
        EXPECT_FALSE(std::filesystem::exists(save / "base" / "maps" / "cd.map"));
        Read("maps/cd.map");
        Read("maps/in.map");
        EXPECT_EQ(std::filesystem::exists(save / "base" / "maps" / "cd.map"), c.copiesWorkingFolderFile);
        EXPECT_EQ(std::filesystem::exists(save / "base" / "maps" / "in.map"), c.copiesInstallFile);
        if (c.copiesWorkingFolderFile) {
            EXPECT_EQ(ReadText(save / "base" / "maps" / "cd.map"), "from cd");
        }
        fs->Shutdown(false);
    }
}

TEST_F(FileAccessTest, CopyFilesModeFourCopiesNothingWhenTheWorkingFolderIsTheInstall) {
    // Working and install folder become the same place, so in.map could be taken for a
    // working-folder file, which mode 4 would copy. The folder is changed before Start.
    std::filesystem::current_path(install);
    WriteText(install / "base" / "maps" / "in.map", "from install");
    cvars->SetString("fs_copyfiles", "4");
    Start();
    Read("maps/in.map");
    EXPECT_FALSE(std::filesystem::exists(save / "base" / "maps" / "in.map"));
}

TEST_F(FileAccessTest, LetterCaseFallBackFollowsTheCaseSensitivitySetting) {
    WriteText(install / "base" / "maps" / "Mixed.map", "mixed");
    Start();
    EXPECT_EQ(Read("maps/mixed.map"), "mixed");
    EXPECT_EQ(Read("maps/Mixed.map"), "mixed");

    // Both cvars are changed after Start and take effect without a restart.
    cvars->SetString("fs_caseSensitiveOS", "1");
    cvars->SetString("fs_debug", "1");
    EXPECT_EQ(Read("maps/mixed.map"), "mixed");
    // The path reported is the spelling on disk, not the one asked for.
    EXPECT_EQ(FoundAt("maps/MIXED.MAP"), InBase(install, "maps/Mixed.map"));
    EXPECT_TRUE(Printed("zkFileSystemLocal::OpenFileRead: changed " + InBase(install, "maps/mixed.map") + " to " +
                        InBase(install, "maps/Mixed.map")));
    // Folders are lower-cased before the open.
    EXPECT_EQ(Read("MAPS/Mixed.map"), "mixed");
    EXPECT_TRUE(Warned("Non-portable: path contains uppercase characters: base/MAPS"));
}

// Data sets are made where the OS ignores case: a loose file is found
// whatever the case of its folders and name, and its folders keep theirs.
TEST_F(FileAccessTest, LooseFilesAreFoundWhateverTheLetterCaseOfEachComponent) {
    WriteText(install / "base" / "models" / "Upper" / "Thing.LWO", "thing");
    WriteText(install / "base" / "models" / "Upper" / "Deeper" / "Part.lwo", "part");
    Start();
    cvars->SetString("fs_debug", "1");
    EXPECT_EQ(Read("models/upper/thing.lwo"), "thing");
    // Backslashes separate folders just as slashes do, and each component is matched on its own.
    EXPECT_EQ(FoundAt("MODELS\\UPPER\\THING.lwo"), InBase(install, "models/Upper/Thing.LWO"));
    EXPECT_TRUE(Printed("zkFileSystemLocal::OpenFileRead: changed " + InBase(install, "models/upper/thing.lwo") +
                        " to " + InBase(install, "models/Upper/Thing.LWO")));
    EXPECT_EQ(Read("models/upper/deeper/part.LWO"), "part");
    // A folder never stands for a file nor a file for a folder.
    EXPECT_EQ(Read("models/upper/deeper"), "<missing>");
    EXPECT_EQ(Read("models/upper/thing.lwo/x"), "<missing>");
    EXPECT_EQ(Read("models/upper/other.lwo"), "<missing>");
    // The setting for a case-sensitive OS is not turned on in this test, so folders in capitals
    // are accepted without the warning the previous test expects.
    EXPECT_FALSE(Warned("Non-portable"));
}

// The data needs a file system that keeps b.map and B.map apart; on one that ignores case the
// second write would replace the first.
TEST_F(FileAccessTest, AnExactSpellingWinsAndOtherwiseTheLowestSpellingDoes) {
    WriteText(install / "base" / "maps" / "b.map", "lower");
    WriteText(install / "base" / "maps" / "B.map", "upper");
    WriteText(install / "base" / "maps" / "Two.map", "Two");
    WriteText(install / "base" / "maps" / "tWO.map", "tWO");
    Start();
    // Exactness is judged for each component: MAPS needs the fall-back, yet the file name still
    // picks its exact match among b.map and B.map.
    EXPECT_EQ(Read("MAPS/b.map"), "lower");
    EXPECT_EQ(Read("MAPS/B.map"), "upper");
    // Byte order puts capitals first, whatever order the OS lists them in.
    EXPECT_EQ(Read("maps/two.map"), "Two");
}

TEST_F(FileAccessTest, ALooseFileOfAnotherCaseBeatsThePacksOfItsFolder) {
    TestPackWriter().Add("maps/p.map", "pack").Save(install / "base" / "pak000.pk4");
    WriteText(install / "base" / "Maps" / "P.MAP", "loose");
    Start();
    // Other spellings are tried within a folder before its packs are. Looking for the exact name
    // everywhere first would return "pack" here.
    EXPECT_EQ(Read("maps/p.map"), "loose");
    // Dots are refused even where the path would end up inside the data folder again.
    EXPECT_EQ(Read("maps/../maps/p.map"), "<missing>");
}

TEST_F(FileAccessTest, AWrittenFileIsFoundByAnotherCaseAfterItsFolderWasListed) {
    WriteText(save / "base" / "Saved" / "old.txt", "old");
    Start();
    EXPECT_EQ(Read("saved/old.txt"), "old");
    // The two reads make the lookup go through the folder before New.txt exists. A listing
    // remembered from then would miss the file, so writing has to make later lookups see it.
    EXPECT_EQ(Read("saved/new.txt"), "<missing>");
    zkFile* file = fs->OpenFileWrite("Saved/New.txt");
    ASSERT_NE(file, nullptr);
    file->Write("new", 3);
    // Closing comes before the read, so that the three bytes have reached the disk.
    fs->CloseFile(file);
    EXPECT_EQ(Read("saved/new.txt"), "new");
}

TEST_F(FileAccessTest, FindFileAndFileIsInPakTellWhereAFileLives) {
    TestPackWriter().Add("maps/packed.map", "p").Save(install / "base" / "pak000.pk4");
    // The addon.conf member sets this pack apart: unlike pak000 it is treated as an addon.
    TestPackWriter().Add("addon.conf", "").Add("maps/addon.map", "a").Save(install / "base" / "pak001.pk4");
    WriteText(install / "base" / "maps" / "loose.map", "l");
    Start();
    EXPECT_EQ(fs->FindFile("maps/packed.map"), FIND_YES);
    EXPECT_EQ(fs->FindFile("maps/loose.map"), FIND_YES);
    EXPECT_EQ(fs->FindFile("maps/none.map"), FIND_NO);
    EXPECT_TRUE(fs->FileIsInPAK("maps/packed.map"));
    EXPECT_TRUE(fs->FileIsInPAK("/maps/packed.map"));
    EXPECT_FALSE(fs->FileIsInPAK("maps/loose.map"));
    EXPECT_THROW(fs->FileIsInPAK(nullptr), zkTestFatalError);

    // The addon left the search path at start-up: finding its file schedules it once.
    ASSERT_NE(fs->GetAddonPaks(), nullptr);
    // Passing true asks for the addon to be scheduled. Asking twice gives the same answer, but its
    // checksum is recorded once.
    EXPECT_EQ(fs->FindFile("maps/addon.map", true), FIND_ADDON);
    EXPECT_EQ(fs->FindFile("maps/addon.map", true), FIND_ADDON);
    ASSERT_EQ(fs->GetAddonChecksums().Num(), 1);
    EXPECT_EQ(fs->GetAddonChecksums()[0], fs->GetAddonPaks()->pack->checksum);
}

// Whatever base folder a writer names, the file lands below the save folder
// and its game folder: the working and install folders are never changed.
TEST_F(FileAccessTest, EveryWriteGoesBelowTheSaveFolderWhateverBaseItNames) {
    Start();
    ASSERT_STREQ(fs->GetGameFolder(), "base");
    EXPECT_EQ(fs->WriteFile("cfg/out.cfg", "abc", 3), 3);
    EXPECT_EQ(ReadText(save / "base" / "cfg" / "out.cfg"), "abc");
    EXPECT_EQ(Read("cfg/out.cfg"), "abc");

    // Mode 2 appends, and creates the file if there is none yet.
    zkFile* log = fs->OpenFileByMode("logs/run.log", 2);
    ASSERT_NE(log, nullptr);
    log->Write("one", 3);
    fs->CloseFile(log);
    // Names the install folder as base, yet finds the 3 bytes written before, which shows that it
    // reopened the file in the save folder.
    log = fs->OpenFileAppend("logs/run.log", false, "fs_basepath");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->Length(), 3);
    log->Write("two", 3);
    EXPECT_EQ(log->Length(), 6);
    fs->CloseFile(log);
    EXPECT_EQ(ReadText(save / "base" / "logs" / "run.log"), "onetwo");

    for (const char* base : {"fs_cdpath", "fs_basepath", "fs_savepath", "fs_game", ""}) {
        zkFile* written = fs->OpenFileWrite("named.txt", base);
        ASSERT_NE(written, nullptr) << base;
        // GetName gives back the relative name as asked for, while GetFullPath tells where the
        // file really is.
        EXPECT_STREQ(written->GetName(), "named.txt");
        EXPECT_EQ(std::string(written->GetFullPath()), InBase(save, "named.txt")) << base;
        fs->CloseFile(written);
        EXPECT_EQ(fs->WriteFile("written.txt", "x", 1, base), 1) << base;
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "nothing in the working folder";
    EXPECT_FALSE(std::filesystem::exists(install / "base" / "logs"));
    EXPECT_FALSE(std::filesystem::exists(install / "base" / "named.txt"));
    EXPECT_FALSE(std::filesystem::exists(install / "base" / "written.txt"));
}

TEST_F(FileAccessTest, RemoveFileDeletesOnlyTheSavedCopyAndNoFolder) {
    WriteText(cwd / "base" / "gone.txt", "cd");
    WriteText(save / "base" / "gone.txt", "save");
    WriteText(install / "base" / "gone.txt", "install");
    std::filesystem::create_directories(save / "base" / "folder");
    Start();
    fs->RemoveFile("gone.txt");
    // The folder is empty, which matters: the C library's remove deletes an empty folder on POSIX
    // systems, so RemoveFile has to leave folders alone itself.
    fs->RemoveFile("folder");
    EXPECT_TRUE(std::filesystem::exists(cwd / "base" / "gone.txt"));
    EXPECT_FALSE(std::filesystem::exists(save / "base" / "gone.txt"));
    EXPECT_TRUE(std::filesystem::exists(install / "base" / "gone.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(save / "base" / "folder"));
}

TEST_F(FileAccessTest, CopyFileCopiesWholeFilesAndIgnoresMissingSources) {
    // The length is given because the text contains a zero byte; without it the string would end
    // after "a". The copy must keep all three bytes.
    WriteText(root / "source.bin", std::string("a\0b", 3));
    Start();
    // Neither "deep" nor "er" exists yet, so the copy has to create the folders on the way.
    fs->CopyFile((root / "source.bin").c_str(), (root / "deep" / "er" / "copy.bin").c_str());
    EXPECT_EQ(ReadText(root / "deep" / "er" / "copy.bin"), std::string("a\0b", 3));
    fs->CopyFile((root / "none.bin").c_str(), (root / "never.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(root / "never.bin"));
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
}

TEST_F(FileAccessTest, ExplicitFilesAndTemporaryFiles) {
    Start();
    // Explicit calls take an OS path as it is, without the search path or the save folder, and
    // opening for writing creates the missing folder.
    const std::string path = (root / "explicit" / "e.txt").string();
    zkFile* file = fs->OpenExplicitFileWrite(path.c_str());
    ASSERT_NE(file, nullptr);
    file->Write("12", 2);
    fs->CloseFile(file);
    // Appending keeps the 2 bytes already there, so one more byte makes the length of 3 checked
    // after reopening.
    file = fs->OpenExplicitFileAppend(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Length(), 2);
    file->Write("3", 1);
    fs->CloseFile(file);
    file = fs->OpenExplicitFileRead(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), path.c_str());
    EXPECT_EQ(file->Length(), 3);
    fs->CloseFile(file);

    const std::string renamed = (root / "explicit" / "f.txt").string();
    EXPECT_TRUE(fs->RenameExplicitFile(path.c_str(), renamed.c_str()));
    EXPECT_EQ(ReadText(renamed), "123");
    fs->RemoveExplicitFile(renamed.c_str());
    EXPECT_FALSE(std::filesystem::exists(renamed));

    zkFile* temporary = fs->MakeTemporaryFile();
    ASSERT_NE(temporary, nullptr);
    EXPECT_STREQ(temporary->GetName(), "<tempfile>");
    temporary->Write("temp", 4);
    // Writing left the position at 4, the end of the file; without going back the read would
    // return nothing.
    temporary->Seek(0, FS_SEEK_SET);
    char back[4] = {};
    EXPECT_EQ(temporary->Read(back, 4), 4);
    EXPECT_EQ(std::string(back, 4), "temp");
    fs->CloseFile(temporary);
}

TEST_F(FileAccessTest, ReadsAreCountedForTheLoadingBar) {
    class CountingHooks : public zkFileSystemHooks {
    public:
        void UpdateLoadingProgress(int bytes) override { reported += bytes; }
        void UpdateScreen() override {}
        int reported = 0;
    } hooks;
    WriteText(install / "base" / "ten.txt", "0123456789");
    TestPackWriter().Add("five.txt", "01234").Save(install / "base" / "pak000.pk4");
    Start();
    fs->SetHooks(&hooks);
    // Drops what earlier reads have counted, so the total covers just the two files: 10 loose
    // bytes and 5 packed ones make 15.
    fs->ResetReadCount();
    Read("ten.txt");
    Read("five.txt");
    EXPECT_EQ(fs->GetReadCount(), 15);
    EXPECT_EQ(hooks.reported, 15);
    // A negative amount is ignored, so the count cannot run backwards.
    fs->AddToReadCount(-4);
    EXPECT_EQ(fs->GetReadCount(), 15);
    // The hooks object lives on this test's stack, while the file system is used again in
    // TearDown. It must be detached before it goes out of scope.
    fs->SetHooks(nullptr);
}

// For tests that lend the event loop a journal opened through fs. The playback tests leave it open
// and rely on this fixture to close it, including after a fatal error.
class JournalTest : public FileAccessTest {
protected:
    // The journal is closed while the file system is still running, so before the base TearDown.
    // Clearing the pointer keeps the event loop from holding a closed file.
    void TearDown() override {
        fs->CloseFile(eventLoop->journalDataFile);
        eventLoop->journalDataFile = nullptr;
        FileAccessTest::TearDown();
    }
};

TEST_F(JournalTest, RecordingWritesEveryConfigurationFileRead) {
    WriteText(install / "base" / "maps" / "a.map", "not journaled");
    Start();
    const std::string journal = (root / "journaldata.dat").string();
    eventLoop->journalDataFile = fs->OpenExplicitFileWrite(journal.c_str());
    // A value of 1 records. It is set after Start, so configuration files read while starting are
    // not in the journal.
    cvars->SetString("com_journal", "1");
    Read("default.cfg");
    Read("maps/a.map");
    // Measuring a file adds no second record, so the journal holds exactly one.
    fs->ReadFile("default.cfg", nullptr);
    fs->CloseFile(eventLoop->journalDataFile);
    eventLoop->journalDataFile = nullptr;
    // A record is a four-byte length, lowest byte first, and then the contents: "bind x y\n" has 9
    // bytes. The two parts are joined at run time because the "b" would otherwise be read as a
    // digit of the hex escape before it.
    const std::string expected = std::string("\x09\x00\x00\x00", 4) + "bind x y\n";
    EXPECT_EQ(ReadText(journal), expected);
}

TEST_F(JournalTest, PlaybackReadsConfigurationFilesFromTheJournal) {
    const std::string journal = (root / "journaldata.dat").string();
    // One record of length 3 holding "abc", then a length of -1 with nothing after it.
    WriteText(journal, std::string("\x03\x00\x00\x00", 4) + "abc" + std::string("\xff\xff\xff\xff", 4));
    Start();
    eventLoop->journalDataFile = fs->OpenExplicitFileRead(journal.c_str());
    cvars->SetString("com_journal", "2");
    EXPECT_EQ(Read("autoexec.cfg"), "abc");
    // A negative length is no record.
    EXPECT_EQ(Read("autoexec.cfg"), "<missing>");
    // default.cfg exists on disk, but the journal has run out. Playback does not fall back to the
    // disk, which could differ from what was recorded.
    EXPECT_EQ(Read("default.cfg"), "<missing>");
}

TEST_F(JournalTest, APlaybackRecordLongerThanTheJournalIsFatal) {
    const std::string journal = (root / "journaldata.dat").string();
    // The length says 0x40, that is 64 bytes, but only the 5 of "short" follow.
    WriteText(journal, std::string("\x40\x00\x00\x00", 4) + "short");
    Start();
    eventLoop->journalDataFile = fs->OpenExplicitFileRead(journal.c_str());
    cvars->SetString("com_journal", "2");
    void* buffer = nullptr;
    EXPECT_THROW(fs->ReadFile("autoexec.cfg", &buffer), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "Read from journalDataFile failed");
    // The caller's pointer is still null after the error, so it is not left with a half-filled
    // buffer.
    EXPECT_EQ(buffer, nullptr);
}

}  // namespace
