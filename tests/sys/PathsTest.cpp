/*
 * Tests directory listing, folder and file creation, time stamps, program and working paths, the
 * save folder and the clipboard against the real file system. Most tests work inside the fixture's
 * temporary folder and compare what the system reports afterwards. Cases that need another program
 * path, working folder or environment run in a child process that sends its answer back through a
 * pipe, which leaves the test process unchanged. The clipboard tests copy and paste within the
 * process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "sys/clipboard/Clipboard.h"
#include "sys/files/Paths.h"
#include "baselib/memory/Heap.h"
#include "tests/sys/SysFixture.h"

// Handed to posix_spawn so that the probe program runs with this process's environment.
extern char** environ;

namespace {

class PathsTest : public SysTest {
protected:
    void MakeFile(const std::string& name) { std::ofstream(TempFolder() + "/" + name) << "x"; }

    std::set<std::string> List(const std::string& folder, const char* extension, int* count) {
        zkList<zkStr> names;
        // An entry left from before must be gone after the call; if the listing only appended, it
        // would show up in every result.
        names.Append(zkStr("stale"));
        *count = Sys_ListDirectory(folder.c_str(), extension, names);
        std::set<std::string> result;
        for (int i = 0; i < names.Num(); i++) {
            result.insert(names[i].c_str());
        }
        // The set drops duplicates, so equal sizes mean that each name was listed once. The order
        // of the names is not checked.
        EXPECT_EQ(static_cast<int>(result.size()), names.Num()) << "no name twice";
        return result;
    }
};

using Names = std::set<std::string>;

TEST_F(PathsTest, ListingSelectsFilesByExtensionIgnoringCaseAndFoldersByTheSlash) {
    MakeFile("a.cfg");
    MakeFile("B.CFG");
    MakeFile("c.txt");
    MakeFile("d.cfgx");
    Sys_MakeDirectory((TempFolder() + "/sub").c_str());
    // A folder whose name ends in the extension must appear only among the folders, never among
    // the .cfg files.
    Sys_MakeDirectory((TempFolder() + "/folder.cfg").c_str());

    struct Case {
        const char* extension;
        Names expected;
    };
    const Case cases[] = {
        {".cfg", {"a.cfg", "B.CFG"}},
        {".CfG", {"a.cfg", "B.CFG"}},
        {".txt", {"c.txt"}},
        {"", {"a.cfg", "B.CFG", "c.txt", "d.cfgx"}},
        {nullptr, {"a.cfg", "B.CFG", "c.txt", "d.cfgx"}},
        {"/", {".", "..", "sub", "folder.cfg"}},
    };
    for (const Case& c : cases) {
        int count = 0;
        const Names names = List(TempFolder(), c.extension, &count);
        EXPECT_EQ(names, c.expected) << (c.extension != nullptr ? c.extension : "(null)");
        EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    }
}

TEST_F(PathsTest, ListingAnEmptyFolderStillFindsItsTwoSelfEntries) {
    int count = 0;
    EXPECT_EQ(List(TempFolder(), "/", &count), (Names{".", ".."}));
    EXPECT_EQ(count, 2);
    // "*" matches "." and "..": something was found, just no file.
    EXPECT_EQ(List(TempFolder(), "", &count), Names{});
    EXPECT_EQ(count, 0);
}

// The count tells two empty results apart: -1 when nothing matches the pattern or the folder is
// missing, and 0 when only folders matched. An empty extension therefore gives 0 in an empty
// folder, but ".cfg" gives -1.
TEST_F(PathsTest, ListingFindsNothingGivesMinusOneAndAnEmptyList) {
    int count = 0;
    EXPECT_EQ(List(TempFolder() + "/missing", "", &count), Names{});
    EXPECT_EQ(count, -1);
    MakeFile("only.txt");
    EXPECT_EQ(List(TempFolder(), ".cfg", &count), Names{});
    EXPECT_EQ(count, -1);
}

TEST_F(PathsTest, MakeDirectoryCreatesOneFolderAndToleratesAnExistingOne) {
    const std::string folder = TempFolder() + "/made";
    Sys_MakeDirectory(folder.c_str());
    // The second call meets the folder made by the first and must leave it in place.
    Sys_MakeDirectory(folder.c_str());
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(PathsTest, FileTimeStampIsTheModificationTimeBeyondThirtyTwoBits) {
    const std::string path = TempFolder() + "/stamped";
    MakeFile("stamped");
    constexpr long long LATE_STAMP = 5000000000LL;   // after 2106: needs 64 bits
    const utimbuf times{static_cast<time_t>(LATE_STAMP), static_cast<time_t>(LATE_STAMP)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Sys_FileTimeStamp(file), LATE_STAMP);
    std::fclose(file);
}

TEST_F(PathsTest, ProgramPathAndCurrentDirectoryNameTheRealPlaces) {
    const std::string program = Sys_ExecutablePath();
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "sys_tests");
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
    EXPECT_STREQ(Sys_CurrentDirectory(), expected);
}

// What the probe program at `program` prints as its own path.
std::string ProgramPathOf(const std::string& program) {
    int channel[2];
    if (pipe(channel) != 0) {
        return "(no pipe)";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, so what the probe prints can be
    // read here.
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("program-path"), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end first, or reading to the end would never finish.
    // This also holds when the child did not start: the read then ends at once with no text.
    close(channel[1]);
    // Read before waiting for the child: one that filled the pipe would block on writing and never
    // exit.
    const std::string text = ReadToEnd(channel[0]);
    if (started) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return started ? text : "(not started)";
}

// Folders deeper than 255 characters are common here; a path cut short
// would name another folder, with another program's modules.
TEST_F(PathsTest, ProgramAndWorkingFoldersDeeperThan255CharactersAreWhole) {
    constexpr size_t DEEP_PATH_LENGTH = 320;
    // Links in the temporary folder's path are resolved first, because the paths reported by the
    // system are compared with this text character by character.
    std::string deep = std::filesystem::canonical(TempFolder()).string();
    while (deep.size() < DEEP_PATH_LENGTH) {
        // Built from many short names, since a single file name is limited to 255 characters on
        // common file systems while a whole path may be much longer.
        deep += "/" + std::string(40, 'd');
    }
    std::filesystem::create_directories(deep);
    const std::string program = deep + "/probe";
    std::error_code linkFailure;
    // A hard link gives the program a real second path, whereas a symbolic link would be resolved
    // to the original one. Hard links cannot cross file systems, so a copy serves when linking
    // fails.
    std::filesystem::create_hard_link(SYS_INSTANCE_PROBE, program, linkFailure);
    if (linkFailure) {
        std::filesystem::copy_file(SYS_INSTANCE_PROBE, program);
    }
    EXPECT_EQ(ProgramPathOf(program), program);

    std::string current;
    RunInChild(
        [&deep](int pipeOut) {
            // The working folder belongs to the whole process, so it is changed in the child only.
            if (chdir(deep.c_str()) != 0) {
                return 1;
            }
            WriteText(pipeOut, Sys_CurrentDirectory());
            return 0;
        },
        &current);
    EXPECT_EQ(current, deep);
}

// The save path is built once per process: each case runs in its own child.
std::string SavePathWith(const char* dataHome, const char* home) {
    std::string output;
    RunInChild(
        [&](int pipeOut) {
            // A null pointer removes the variable and "" sets it to an empty value, so both cases
            // can be tested. The parent's environment stays as it was.
            dataHome != nullptr ? setenv("XDG_DATA_HOME", dataHome, 1) : unsetenv("XDG_DATA_HOME");
            home != nullptr ? setenv("HOME", home, 1) : unsetenv("HOME");
            WriteText(pipeOut, Sys_UserSavePath());
            return 0;
        },
        &output);
    return output;
}

// Without $XDG_DATA_HOME and $HOME the user database names the home folder;
// the current folder is never the save folder.
TEST_F(PathsTest, UserSavePathFollowsTheDataHomeRules) {
    const std::string userHome = Sys_UserDatabaseHome().c_str();
    ASSERT_FALSE(userHome.empty()) << "the test's user has a home folder in the user database";
    EXPECT_EQ(SavePathWith("/data/home", "/home/a"), "/data/home/Vantrel");
    EXPECT_EQ(SavePathWith("/data/home/", "/home/a"), "/data/home/Vantrel");
    EXPECT_EQ(SavePathWith("", "/home/a"), "/home/a/.local/share/Vantrel");
    EXPECT_EQ(SavePathWith(nullptr, "/home/a"), "/home/a/.local/share/Vantrel");
    EXPECT_EQ(SavePathWith(nullptr, nullptr), userHome + "/.local/share/Vantrel");
    // Both variables are set but neither is usable: one is relative and the other empty, so the
    // user database decides.
    EXPECT_EQ(SavePathWith("relative", ""), userHome + "/.local/share/Vantrel");
}

TEST_F(PathsTest, TheFirstAbsoluteSourceGivesTheSaveFolder) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* userHome;
        const char* savePath;
    };
    const Case cases[] = {
        {"/x", "/h", "/p", "/x/Vantrel"},
        {"", "/h", "/p", "/h/.local/share/Vantrel"},
        {nullptr, nullptr, "/p", "/p/.local/share/Vantrel"},
        // Relative folders would follow the folder the program started in.
        {"data", "home", "/p/", "/p/.local/share/Vantrel"},
        {".", "/h", "", "/h/.local/share/Vantrel"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Sys_SavePathFrom(c.dataHome, c.home, c.userHome).c_str(), c.savePath) << c.savePath;
    }
}

TEST_F(PathsTest, NoSourceOfASaveFolderIsFatal) {
    // Missing, empty and relative sources are all unusable, and there is no fallback after the
    // third.
    const char* nothing[][3] = {{nullptr, nullptr, nullptr}, {"", "", ""}, {"data", "home", "user"}};
    for (const auto& sources : nothing) {
        try {
            Sys_SavePathFrom(sources[0], sources[1], sources[2]);
            // Reached only when the call returns instead of raising the fatal error.
            ADD_FAILURE() << "a save folder without a source";
        } catch (const zkTestFatalError& error) {
            EXPECT_EQ(std::string(error.what()), SYS_NO_SAVE_FOLDER_MESSAGE);
        }
    }
}

// Gives the permission bits without the file type, or -1 when the path cannot be examined, which
// equals no real mode.
int ModeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

TEST_F(PathsTest, OwnerOnlyFilesAreCreatedWithTheirFoldersOrChangedKeepingTheirContent) {
    const std::string fresh = TempFolder() + "/a/b/fresh.cfg";
    // Neither "a" nor "b" exists yet, so the call has to create both folders before the file.
    EXPECT_TRUE(Sys_MakeOwnerOnlyFile(fresh.c_str()));
    EXPECT_EQ(ModeOf(fresh), 0600);

    const std::string existing = TempFolder() + "/existing.cfg";
    std::ofstream(existing) << "kept";
    // Sets the mode explicitly, because the one given at creation depends on the process's umask.
    ASSERT_EQ(chmod(existing.c_str(), 0644), 0);
    EXPECT_TRUE(Sys_MakeOwnerOnlyFile(existing.c_str()));
    EXPECT_EQ(ModeOf(existing), 0600);
    std::ifstream in(existing);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "kept");

    MakeFile("plain");
    EXPECT_FALSE(Sys_MakeOwnerOnlyFile((TempFolder() + "/plain/below.cfg").c_str())) << "a file is no folder";
}

TEST_F(PathsTest, OnlyRegularFilesAreMadeOwnerOnly) {
    const std::string fifo = TempFolder() + "/fifo.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // mkfifo's mode is narrowed by the umask; setting it again makes the final check for an
    // unchanged 0644 exact.
    ASSERT_EQ(chmod(fifo.c_str(), 0644), 0);
    // Opening a FIFO for writing normally blocks until someone reads from it, so a plain open
    // would hang the test here.
    EXPECT_FALSE(Sys_MakeOwnerOnlyFile(fifo.c_str())) << "refused without waiting for a reader";
    // With a reader the FIFO opens, and is still no file to protect.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(Sys_MakeOwnerOnlyFile(fifo.c_str()));
    close(reader);
    EXPECT_EQ(ModeOf(fifo), 0644);
}

// --- clipboard (no window system in tests: the process's own clipboard) ---

std::string Paste() {
    char* text = Sys_PasteFromClipboard();
    if (text == nullptr) {
        return "(null)";
    }
    std::string copy = text;
    // The pasted text belongs to the caller and comes from the library's heap, so it is copied
    // first and then released with Mem_Free.
    Mem_Free(text);
    return copy;
}

// The text is cut at the first line break or backspace, but a break in the very first position
// does not end it: "\nleading break kept\nrest" is cut at its second break. Copying "" pastes an
// empty text, not null.
TEST_F(PathsTest, ClipboardPasteGivesTheFirstLine) {
    struct Case {
        const char* copied;
        const char* pasted;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"first line\r\nsecond line", "first line"},
        {"erase\bme", "erase"},
        {"\nleading break kept\nrest", "\nleading break kept"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Sys_CopyToClipboard(c.copied);
        EXPECT_EQ(Paste(), c.pasted) << c.copied;
    }
}

}  // namespace
