/*
 * Starts the real program in a temporary root, with console commands as its arguments, and judges
 * it from outside by its exit code, terminal output, log and the files it leaves. A test prepares
 * the root and the environment first, since a run sees just what is there when it starts. Runs of
 * one EngineProcess share that root, so files saved by the first are found by the second. Tests
 * that need the program in mid-run wait for a marker text and then send a signal instead of
 * passing "+quit".
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/CommonLocal.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"

namespace {

std::string Fixture(const char* name) {
    return enginetest::FixtureModule(name);
}

// Printed when start-up is through. Tests look for it to prove a full start, and for its absence
// to prove that a refusal came earlier.
constexpr const char* INIT_COMPLETE = "--- Common Initialization Complete ---";

// Unlike a fixture that installs a module up front, this one leaves that to each test, because
// some need a wrong module, another file name or none.
class EngineProcessTest : public testing::Test {
protected:
    EngineProcess engine;
};

TEST_F(EngineProcessTest, StartsUpBindsTheGameAndQuits) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.log, INIT_COMPLETE)) << run.log;
    EXPECT_EQ(CountLinesStartingWith(run.log, "fixture default.cfg executed"), 1) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Init")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Shutdown")) << run.log;
    EXPECT_TRUE(HasLine(run.output, INIT_COMPLETE)) << run.output;
}

TEST_F(EngineProcessTest, WaitRunsWholeFramesBeforeQuitting) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // com_speeds prints one line per frame, and the wait holds the quit back for three frames,
    // numbered 0 to 2.
    const EngineRun run = engine.Run({"+set", "com_speeds", "1", "+wait", "3", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The space after the number is part of the match: "frame:1 " does not match a line for frame
    // 10.
    for (const char* frame : {"frame:0 ", "frame:1 ", "frame:2 "}) {
        EXPECT_EQ(CountLinesStartingWith(run.log, frame), 1) << frame << "\n" << run.log;
    }
}

TEST_F(EngineProcessTest, AMissingDefaultConfigurationStopsTheStart) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The result of the removal is not checked; a file that stayed behind would let the start
    // succeed and fail the expectations below.
    std::remove((engine.Root() + "/base/default.cfg").c_str());
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    // Keeps a hang apart from a refusal: the program has to end by itself, not merely end with an
    // error.
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "Couldn't load default.cfg")) << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

TEST_F(EngineProcessTest, AModuleOfAnotherVersionIsRefused) {
    // Installed under the regular file name, so the lookup succeeds and the refusal comes from the
    // version check.
    engine.InstallModule(Fixture("game_fixture_version6"), "game_x64.so");
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "wrong game DLL API version")) << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

TEST_F(EngineProcessTest, NoModuleAtAllIsFatal) {
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_NE(run.exitCode, 0) << run.output;
    // The message lists the names tried in order; the next test installs the module under the
    // second of them.
    EXPECT_TRUE(HasLine(run.output,
                        "couldn't find game dynamic library for module 'game' (tried: game_x64, gamex64, game)"))
        << run.output;
}

TEST_F(EngineProcessTest, AModuleUnderAnOlderNameIsFound) {
    engine.InstallModule(Fixture("game_fixture_good"), "gamex64.so");
    const EngineRun run = engine.Run({"+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Init")) << run.log;
}

TEST_F(EngineProcessTest, TheFirstStartClassifiesTheMachineTwiceAndLaterStartsNot) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun first = engine.Run({"+quit"});
    EXPECT_EQ(first.exitCode, 0) << first.output;
    // FindSaveFile gives an empty string when there is no such file.
    EXPECT_NE(engine.FindSaveFile("config.spec"), "");
    EXPECT_EQ(CountLinesStartingWith(first.log, "This system qualifies for"), 2) << first.log;

    // Same root as the first run, so this start finds the config.spec that the first one left, and
    // does not classify again.
    const EngineRun second = engine.Run({"+quit"});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(CountLinesStartingWith(second.log, "This system qualifies for"), 0) << second.log;
}

TEST_F(EngineProcessTest, AnArchivedChangeIsWrittenBackByTheNextFrame) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The wait puts a frame between the change and the quit, and that frame does the writing.
    const EngineRun run = engine.Run({"+seta", "com_showFPS", "1", "+wait", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string configPath = engine.FindSaveFile(zkCommonLocal::USER_CONFIG);
    // Stops here when the file is missing, since the checks below would otherwise read nothing.
    ASSERT_NE(configPath, "");
    const std::string config = engine.ReadFile(configPath);
    EXPECT_TRUE(HasLine(config, "seta com_showFPS \"1\"")) << config;
    // The bindings section comes first; nothing was bound.
    EXPECT_EQ(config.compare(0, 9, "unbindall"), 0) << config;
    // The space and quote keep "unbindall" from matching; only a real key binding line would.
    EXPECT_EQ(config.find("bind \""), std::string::npos) << config;
}

// Gives the nine permission bits, or -1 when stat fails, which equals no real mode. A regular file
// with st_mode 0100600 gives 0600, as the mask drops the file type.
int ModeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

// Archived secrets are kept for the next start, in files only their owner reads.
TEST_F(EngineProcessTest, ArchivedPasswordsAreWrittenToOwnerOnlyConfigurationFiles) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // "sets" archives the server's password as the game's declaration will;
    // the archived change after it has the frame write the configuration.
    const EngineRun run = engine.Run({"+sets", "g_password", "hunter2", "+seta", "com_showFPS", "1", "+wait",
                                      "+writeConfig", "copy", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The three files are written on different paths: the first by a frame, the copy by
    // writeConfig and config.spec by the start itself. Each has to set the mode.
    for (const char* name : {zkCommonLocal::USER_CONFIG, "copy.cfg", "config.spec"}) {
        const std::string path = engine.FindSaveFile(name);
        ASSERT_NE(path, "") << name;
        // FindSaveFile answers with a path relative to the root. ReadFile takes it like that, but
        // stat needs the root in front.
        EXPECT_EQ(ModeOf(engine.Root() + "/" + path), 0600) << name;
    }
    EXPECT_TRUE(
        HasLine(engine.ReadFile(engine.FindSaveFile(zkCommonLocal::USER_CONFIG)), "seta g_password \"hunter2\""));
    EXPECT_TRUE(HasLine(engine.ReadFile(engine.FindSaveFile("copy.cfg")), "seta g_password \"hunter2\""));
    EXPECT_EQ(run.output.find("hunter2"), std::string::npos) << "never printed";
}

// A save folder that cannot be written: each failed write is a warning when it happens.
TEST_F(EngineProcessTest, EveryFailedWriteToTheSaveFolderIsAWarningAtOnce) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // No folder can be created below a regular file, whoever runs the test; permission bits would
    // not stop a superuser.
    engine.WriteFile("blocked", "a file where the save folder's parent should be\n");
    const std::string save = engine.Root() + "/blocked/save";
    const EngineRun run =
        engine.Run({"+set", "fs_savepath", save, "+set", "logFile", "0", "+seta", "com_showFPS", "1", "+wait",
                    "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string specWarning = "WARNING: Couldn't write " + save + "/baseve/config.spec.";
    const std::string configWarning = "WARNING: Couldn't write " + save + "/baseve/VantrelConfig.cfg.";
    // Compares positions to show that the warning came before the end of start-up. A missing
    // warning gives npos, the largest size_t, and fails here too.
    EXPECT_LT(run.output.find(specWarning), run.output.find(INIT_COMPLETE)) << run.output;
    // At least one, because the number of attempts to write the configuration is not fixed by this
    // test.
    EXPECT_GE(CountLinesStartingWith(run.output, configWarning), 1) << run.output;
}

// The save folder comes from the first absolute one of XDG_DATA_HOME and
// HOME (then the user database); nothing is written into the folder the
// program was started from (the temporary root here).
TEST_F(EngineProcessTest, TheSaveFolderIsTheUsersNeverTheCurrentFolder) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    engine.OmitSavePath();
    // With a runtime folder set, the lock file goes there, as the next test relies on. Without one
    // it lands in the save folder, where this test looks for it.
    engine.UnsetVariable("XDG_RUNTIME_DIR");
    // An empty optional means that the variable is unset, which differs from set to an empty text.
    // The save folder is relative to the root.
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string saveFolder;
    };
    const Case cases[] = {
        {engine.Root() + "/data", std::nullopt, "data/Vantrel"},
        // A relative XDG_DATA_HOME would name a folder below the current one.
        {"relative", engine.Root() + "/home", "home/.local/share/Vantrel"},
    };
    for (const Case& c : cases) {
        // Both variables are set or removed for every case, because the cases share one
        // EngineProcess and a value from the case before would still be in force.
        c.dataHome ? engine.SetVariable("XDG_DATA_HOME", *c.dataHome) : engine.UnsetVariable("XDG_DATA_HOME");
        c.home ? engine.SetVariable("HOME", *c.home) : engine.UnsetVariable("HOME");
        // Turning multiple instances off makes the program take its lock file, which is one of the
        // two files that show the chosen folder.
        const EngineRun run = engine.Run({"+set", "win_allowMultipleInstances", "0", "+quit"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(engine.FileExists(c.saveFolder + "/TOLM3.lock")) << c.saveFolder;
        EXPECT_TRUE(engine.FileExists(c.saveFolder + "/baseve/config.spec")) << c.saveFolder;
        // These paths are directly below the root, the folder the program starts in. "relative"
        // would appear there if the second case's XDG_DATA_HOME were used as given.
        EXPECT_FALSE(engine.FileExists("TOLM3.lock"));
        EXPECT_FALSE(engine.FileExists(DEFAULT_GAME_DIR));
        EXPECT_FALSE(engine.FileExists("relative"));
    }
}

// A second start is refused with one line naming the lock, and fails.
TEST_F(EngineProcessTest, ASecondInstanceIsRefusedWithTheLockFileNamed) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const std::string runtime = engine.Root() + "/run";
    std::filesystem::create_directory(runtime);
    engine.SetVariable("XDG_RUNTIME_DIR", runtime);
    const std::string lockPath = runtime + "/TOLM3.lock";
    // The test itself plays the first instance. O_CLOEXEC keeps the descriptor out of the started
    // program, so the lock is held by this process alone.
    const int held = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // LOCK_NB makes a lock that is already taken fail the test at once instead of blocking it.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    const EngineRun run = engine.Run({"+set", "win_allowMultipleInstances", "0", "+quit"});
    // Closing the descriptor releases the lock, so it has to stay open until the run is over.
    close(held);
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "another instance of Vantrel is running (it holds the lock file " + lockPath +
                                        "); set win_allowMultipleInstances 1 to start one more"))
        << run.output;
    EXPECT_FALSE(HasLine(run.output, INIT_COMPLETE));
}

// Asked to connect, the network client resolves the server and challenges it.
// The discard port: nobody answers there, and no test server listens.
TEST_F(EngineProcessTest, ConnectResolvesTheServerAndStartsChallenging) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The wait gives the client a frame to send its challenge before the quit.
    const EngineRun run = engine.Run({"+connect", "127.0.0.1:9", "+wait", "+quit"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(HasLine(run.output, "\"127.0.0.1:9\" resolved to localhost:9")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "sending challenge to localhost:9")) << run.output;
}

// Sound starts for real, here on OpenAL's null device, and the session after it.
TEST_F(EngineProcessTest, SoundStartsOnTheNullDevice) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    engine.WriteFile("alsoft.conf", "[general]\n");
    // The null driver needs no sound hardware, and it names its device "No Output", the text
    // expected below.
    engine.SetVariable("ALSOFT_DRIVERS", "null");
    engine.SetVariable("ALSOFT_CONF", engine.Root() + "/alsoft.conf");
    // The session starts after the sound system, so once this marker appears the sound lines are
    // already in the output. The signal stands in for "+quit".
    const EngineRun run = engine.RunAndSignal({"+set", "s_noSound", "0"}, "session initialized", SIGTERM, 20);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "OpenAL active device: No Output")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "sound system initialized.")) << run.output;
}

TEST_F(EngineProcessTest, TheSoundSystemListsItsDevicesAndSamples) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    engine.WriteFile("alsoft.conf", "[general]\n");
    engine.SetVariable("ALSOFT_DRIVERS", "null");
    engine.SetVariable("ALSOFT_CONF", engine.Root() + "/alsoft.conf");
    // The echo is queued behind both listing commands, so its text tells that the two lists are
    // complete before the signal is sent.
    const EngineRun run = engine.RunAndSignal(
        {"+set", "s_noSound", "0", "+listDevices", "+listSamples", "+echo", "sound", "listed"}, "sound listed",
        SIGTERM, 20);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // No sample is loaded here, so the total is zero, printed with five digits.
    for (const char* line : {"----- Initializing Sound System ------", "Available playback devices:",
                             "    0: No Output", "Default playback device: No Output", "Sound samples",
                             "00000kb total size"}) {
        EXPECT_TRUE(HasLine(run.output, line)) << line << "\n" << run.output;
    }
}

// Ctrl-C or a polite kill in the middle of the frames runs the normal
// shutdown, as "quit" does.
class EngineSignalTest : public EngineProcessTest, public testing::WithParamInterface<int> {};

// The marker is echoed after a wait, so the signal arrives when frames are running and not during
// start-up.
TEST_P(EngineSignalTest, AQuitSignalRunsTheNormalShutdown) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    const EngineRun run =
        engine.RunAndSignal({"+wait", "+echo", "frames", "running"}, "frames running", GetParam(), 20);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "fixture game: Shutdown")) << run.output;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Shutdown")) << "the log is closed by the shutdown";
}

// Makes two tests out of the one body, one for each signal.
INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, EngineSignalTest, testing::Values(SIGINT, SIGTERM));

TEST_F(EngineProcessTest, SafeModeSkipsOnlyTheUserConfiguration) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // A user configuration in the data folder, found through the search path.
    const std::string userConfig = "base/VantrelConfig.cfg";
    // Each configuration file echoes a text of its own, so the log shows which of them were
    // executed.
    engine.WriteFile(userConfig, "echo user configuration executed\n");
    engine.WriteFile("base/autoexec.cfg", "echo autoexec executed\n");

    // Proves that the user configuration is found in a normal start; without this, its absence in
    // the safe run would show nothing.
    const EngineRun normal = engine.Run({"+quit"});
    EXPECT_EQ(CountLinesStartingWith(normal.log, "user configuration executed"), 1) << normal.log;

    // The first run wrote its own configuration to the save folder, which
    // would be found before the one under test.
    std::remove((engine.Root() + "/" + engine.FindSaveFile(zkCommonLocal::USER_CONFIG)).c_str());
    const EngineRun safe = engine.Run({"+safe", "+quit"});
    EXPECT_EQ(safe.exitCode, 0) << safe.output;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "user configuration executed"), 0) << safe.log;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "fixture default.cfg executed"), 1) << safe.log;
    EXPECT_EQ(CountLinesStartingWith(safe.log, "autoexec executed"), 1) << safe.log;
    // The word itself leaves no trace in the log, neither in the list of startup commands nor as
    // an unknown command.
    EXPECT_EQ(safe.log.find("safe"), std::string::npos) << safe.log;
}

TEST_F(EngineProcessTest, TheDebuggerWordEndsAfterStartUpWithoutAFrame) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // com_speeds would print a line for every frame, which gives the count of zero below its
    // meaning. There is no "+quit", as the program has to end by itself.
    const EngineRun run = engine.Run({"+set", "com_speeds", "1", "+debugger"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, INIT_COMPLETE)) << run.log;
    EXPECT_EQ(CountLinesStartingWith(run.log, "frame:"), 0) << run.log;
    EXPECT_TRUE(HasLine(run.log, "fixture game: Shutdown")) << run.log;
}

TEST_F(EngineProcessTest, StartupCommandsBeyondThirtyTwoAreDroppedWithAWarning) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The standard settings make 7 lines; with "+quit", "+set developer 1"
    // and 23 more, the 33rd is "+set test_dropped 1".
    std::vector<std::string> arguments = {"+quit", "+set", "developer", "1"};
    // The sum is 7 standard lines + 1 quit + 1 developer + 23 from this loop = 32, which fills the
    // limit exactly.
    for (int i = 0; i < 23; i++) {
        arguments.insert(arguments.end(), {"+set", "test_kept" + std::to_string(i), "1"});
    }
    // The second quit is past the limit as well and is dropped, which is why the list opens with
    // one.
    arguments.insert(arguments.end(), {"+set", "test_dropped", "1", "+quit"});
    const EngineRun run = engine.Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The terminal shows no colour escapes; the log keeps the printed text.
    EXPECT_TRUE(HasLine(run.output,
                        "WARNING: command line contains more than 32 startup commands; extra commands were ignored"))
        << run.output;
    // Colour escapes begin with this character, so none may reach the terminal.
    EXPECT_EQ(run.output.find('^'), std::string::npos) << run.output;
    EXPECT_TRUE(HasLine(run.log, "Command line (parsed):")) << run.log;
    EXPECT_EQ(run.log.find("test_dropped"), std::string::npos);
    // The log numbers the lines from 0, so 31 is the last of the 32 places, held by the loop's
    // last variable.
    EXPECT_NE(run.log.find("  31: set test_kept22 1"), std::string::npos) << run.log;
}

TEST_F(EngineProcessTest, ReloadEngineRestartsEveryServiceInTheSameProcess) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The reload's service start appends its "exec" lines behind the startup
    // lines still buffered, so the quit (after the wait) comes before them.
    const EngineRun run = engine.Run({"+reloadEngine", "+wait", "3", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "============= ReloadEngine start =============")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "============= ReloadEngine end ===============")) << run.output;
    // One Init and one Shutdown for the services before the reload, and one of each for those
    // after it.
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture game: Init"), 2) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture game: Shutdown"), 2) << run.output;
    // Stays at one because the quit runs before the reload's own "exec" lines get their turn.
    EXPECT_EQ(CountLinesStartingWith(run.output, "fixture default.cfg executed"), 1) << run.output;
}

// A command that runs while a reload starts the services again (here the
// disconnect, buffered behind the second reload) finds the session down:
// its menus belonged to the GUI system that reload shut down.
TEST_F(EngineProcessTest, ADisconnectDuringASecondReloadUsesNoMenuOfTheOldGuiSystem) {
    engine.InstallModule(Fixture("game_fixture_good"), "game_x64.so");
    // The first wait lets frames pass between the two reloads. Nothing stands between the second
    // reload and the disconnect, so the disconnect is next in the buffer while the services start.
    const EngineRun run =
        engine.Run({"+reloadEngine", "+wait", "10", "+reloadEngine", "+disconnect", "+wait", "3", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // Two end lines show that the disconnect did not cut the second reload short.
    EXPECT_EQ(CountLinesStartingWith(run.output, "============= ReloadEngine end"), 2) << run.output;
}

}  // namespace
