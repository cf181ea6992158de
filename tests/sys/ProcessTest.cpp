/*
 * Tests the lock that refuses a second running instance and the handing of web links to an
 * external opener program. Both parts steer the code under test through environment variables,
 * which a scoped guard sets and later restores, so that the lock and the opener come from a
 * temporary folder. Work whose effect lasts for the process runs in a forked child, which sends
 * its findings back through a pipe. The parent then compares that text and, where it matters, the
 * child's exit status.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "baselib/core/Exception.h"
#include "sys/process/Process.h"
#include "tests/sys/SysFixture.h"

// posix_spawn takes the environment as an argument; passing this one on is what lets the probe see
// a variable that a test has just set.
extern char** environ;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        const char* old = std::getenv(name);
        // Unset and set-to-empty are different states: only a null result makes the destructor
        // remove the variable again.
        hadValue = old != nullptr;
        if (hadValue) {
            oldValue = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { hadValue ? setenv(name, oldValue.c_str(), 1) : unsetenv(name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name;
    bool hadValue = false;
    std::string oldValue;
};

// --- single instance ---

// Starts the probe program (a second start of the engine, as far as the
// rule goes) and returns its exit code.
int RunInstanceProbe() {
    char* const arguments[] = {const_cast<char*>(SYS_INSTANCE_PROBE), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, SYS_INSTANCE_PROBE, nullptr, nullptr, arguments, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A probe that was ended by a signal gives -1, like a failed start, so neither can be mistaken
    // for exit code 0 or PROBE_REFUSED.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int PROBE_REFUSED = 3;

class SingleInstanceTest : public SysTest {};

TEST_F(SingleInstanceTest, ASecondProcessIsRefusedWhileTheFirstHoldsTheLock) {
    // The forked child and the probes inherit this variable, so all of them agree on one lock
    // path.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", TempFolder());
    const std::string lockPath = TempFolder() + "/TOLM3.lock";
    EXPECT_EQ(Sys_InstanceLockPath(), lockPath);

    EXPECT_FALSE(Sys_IsOtherInstanceRunning()) << "multiple instances allowed";
    EXPECT_FALSE(std::filesystem::exists(lockPath)) << "the allowed case takes no lock";
    EXPECT_EQ(RunInstanceProbe(), 0) << "nobody holds the lock yet";

    // A process takes the lock once and holds it to its end: the first
    // instance is a child, so this process never holds a lock that a later
    // test or a repeat would see.
    std::string answers;
    RunInChild(
        [this, &lockPath](int pipeOut) {
            // The fork has its own copy of the cvars, so the parent's setting stays true.
            cvars->SetBool("win_allowMultipleInstances", false);
            std::ostringstream out;
            out << "first " << Sys_IsOtherInstanceRunning() << "\n";
            out << "lock file " << std::filesystem::exists(lockPath) << "\n";
            out << "asked again " << Sys_IsOtherInstanceRunning() << "\n";
            // The probe has to run while this child is alive, because the lock ends with the
            // child.
            out << "second process " << RunInstanceProbe() << "\n";
            WriteText(pipeOut, out.str());
            return 0;
        },
        &answers);
    EXPECT_EQ(answers, "first 0\n"        // the first instance takes the lock
                       "lock file 1\n"
                       "asked again 0\n"  // asking again in the same process
                       "second process " + std::to_string(PROBE_REFUSED) + "\n");
    EXPECT_EQ(RunInstanceProbe(), 0) << "the lock ends with its process";
}

TEST_F(SingleInstanceTest, ALockInAnotherFolderDoesNotCount) {
    const ScopedVariable runtime("XDG_RUNTIME_DIR", TempFolder());
    EXPECT_EQ(RunInstanceProbe(), 0);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockLivesInTheSaveFolder) {
    std::string output;
    // Created before the fork, so that the parent knows the path and removes the folder; the child
    // leaves by _exit, which skips the fixture's clean-up.
    const std::string home = TempFolder();
    RunInChild(
        [&home](int pipeOut) {
            // Both variables go so that the path has to be built from HOME. The changes stay in
            // the child's own environment.
            unsetenv("XDG_RUNTIME_DIR");
            unsetenv("XDG_DATA_HOME");
            setenv("HOME", home.c_str(), 1);
            WriteText(pipeOut, Sys_InstanceLockPath());
            return 0;
        },
        &output);
    EXPECT_EQ(output, home + "/.local/share/Vantrel/TOLM3.lock");
    // The child did nothing but ask for the path, so that call alone has to create the folders.
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share/Vantrel")) << "the folder is created for the lock";
}

// --- links ---

class OpenURLTest : public SysTest {
protected:
    void SetUp() override {
        SysTest::SetUp();
        const std::string bin = TempFolder() + "/bin";
        std::filesystem::create_directory(bin);
        record = TempFolder() + "/opened.txt";
        const std::string opener = bin + "/xdg-open";
        // The script writes under a temporary name and then moves the file, so Opened cannot find
        // a record that exists but is still incomplete. The '%s' format adds no newline, which
        // keeps the comparison with the link exact.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENER_RECORD.tmp\"\n"
                                 "mv \"$OPENER_RECORD.tmp\" \"$OPENER_RECORD\"\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        // The fake opener's folder comes first and so wins over an installed xdg-open; the system
        // folders stay because the script needs mv.
        path = std::make_unique<ScopedVariable>("PATH", bin + ":/usr/bin:/bin");
        recordVariable = std::make_unique<ScopedVariable>("OPENER_RECORD", record);
    }

    void TearDown() override {
        recordVariable.reset();
        path.reset();
        SysTest::TearDown();
    }

    // What the fake opener received as its one argument, or "(not run)".
    std::string Opened(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        // Polling makes the result independent of whether the opener has already finished when
        // Sys_OpenURL returns.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!std::filesystem::exists(record)) {
            return "(not run)";
        }
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string record;
    std::unique_ptr<ScopedVariable> path;
    std::unique_ptr<ScopedVariable> recordVariable;
};

TEST_F(OpenURLTest, TheLinkReachesTheOpenerAsOneArgumentWithoutAShell) {
    const std::string injected = TempFolder() + "/injected";
    // The link holds a space, both kinds of quotes, a semicolon, $() and backticks. A shell would
    // split it or run one of the touch commands, which would leave the injected file behind.
    const std::string url = "https://example.invalid/a b?q='x'\";touch " + injected + "&y=$(touch " + injected +
                            ")`touch " + injected + "`";
    Sys_OpenURL(url.c_str(), false);
    EXPECT_EQ(Opened(), url);
    EXPECT_FALSE(std::filesystem::exists(injected));
    EXPECT_EQ(TestHost().common.Output(), "Open URL: " + url + "\n");
}

TEST_F(OpenURLTest, PlainHttpIsAcceptedInAnyCase) {
    Sys_OpenURL("HTTP://example.invalid/", false);
    EXPECT_EQ(Opened(), "HTTP://example.invalid/");
}

TEST_F(OpenURLTest, OtherSchemesAreRefusedWithTheOpenError) {
    const char* refused[] = {"file:///etc/passwd", "ftp://example.invalid/", "javascript:alert(1)",
                             "-h", "http://", "", "xhttp://example.invalid/"};
    for (const char* url : refused) {
        try {
            Sys_OpenURL(url, true);
            // ADD_FAILURE does not end the test, so the rest of the list is still tried.
            ADD_FAILURE() << "opened " << url;
        } catch (const zkException& error) {
            EXPECT_EQ(std::string(error.error), std::string("Could not open url: '") + url + "' ");
        }
    }
    // No record is the expected result, so the whole wait is spent; 200 ms keeps that short.
    EXPECT_EQ(Opened(std::chrono::milliseconds(200)), "(not run)");
}

TEST_F(OpenURLTest, AMissingOpenerIsTheOpenError) {
    // This guard nests inside the fixture's: it puts the fixture's PATH back at the end of the
    // test body, before TearDown restores the original one.
    const ScopedVariable emptyPath("PATH", TempFolder() + "/nothing-here");
    EXPECT_THROW(Sys_OpenURL("https://example.invalid/", false), zkException);
}

int quitCount = 0;

void CountQuit(const zkCmdArgs&) {
    quitCount++;
}

// The exit sequence, once begun, lasts for the process: run it in a child.
TEST_F(OpenURLTest, OpeningWithExitQueuesOneQuitAndIgnoresLaterLinks) {
    std::string output;
    const int status = RunInChild(
        [this](int pipeOut) {
            TestHost().common.developer = true;
            commands->AddCommand("quit", CountQuit, CMD_FL_SYSTEM, "quits");
            Sys_OpenURL("https://example.invalid/first", true);
            Sys_OpenURL("https://example.invalid/second", true);
            // Runs what the two calls left in the command buffer; a second queued quit would make
            // the count 2.
            commands->ExecuteBufferedCommands();
            WriteText(pipeOut, TestHost().common.Output());
            return quitCount;
        },
        &output);
    EXPECT_EQ(status, 1) << "quit count";
    EXPECT_EQ(output,
              "Open URL: https://example.invalid/first\n"
              "OpenURL: already in an exit sequence, ignoring https://example.invalid/second\n");
    EXPECT_EQ(Opened(), "https://example.invalid/first");
}

}  // namespace
