// The session's console commands and cvars: what is registered, in which
// order and with which flags, and the commands that act on the session
// directly (precache file, disconnect, test GUI, server info, hitch).

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/session/SessionCVars.h"
#include "engine/session/SessionCommands.h"
#include "framework/AsyncNetwork.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "sys/threads/Threads.h"
#include "tests/framework/ServerNetworkDouble.h"
#include "tests/framework/session/SessionFixture.h"
#include "tests/renderer/world/TestModels.h"

namespace {

// Keeps what is registered and what the completions ask the file system for.
class RecordingCmdSystem : public zkCmdSystemLocal {
public:
    // One entry per AddCommand call, appended in call order, so a test can compare the list with a
    // table by index. The strings are copies and stay valid whatever the caller does with its
    // pointers.
    struct registered_t {
        std::string name;
        int flags;
        std::string description;
        argCompletion_t completion;
    };
    // The function pointer is dropped and the base class is not called, so a command recorded here
    // can be inspected but not run. Name and description must not be null, because a std::string
    // is built from each.
    void AddCommand(const char* name, cmdFunction_t, int flags, const char* description,
                    argCompletion_t completion) override {
        registered.push_back({name, flags, description, completion});
    }
    // A registered completion ends up here when the test calls it, so folder and extension show
    // what that command would search for. The callback is not invoked, so no names are offered.
    void CompleteFileNameArgs(const zkCmdArgs&, argCompletionCallback_t, const char* folder, int stripFolder,
                              ...) override {
        va_list extensions;
        va_start(extensions, stripFolder);
        completedFolder = folder;
        // Only the first variadic argument is read: a call that passes several extensions leaves
        // just the first on record, and a call must pass at least one.
        completedExtension = va_arg(extensions, const char*);
        va_end(extensions);
        strippedFolder = stripFolder != 0;
    }
    std::vector<registered_t> registered;
    std::string completedFolder;
    std::string completedExtension;
    bool strippedFolder = false;
};

// Completions need a callback to call; this one discards what it gets, since the tests look only
// at the request made to the command system.
void IgnoreCompletion(const char*) {}

// A model manager that writes one precache line of its own.
class PrecacheModels : public TestModelManager {
public:
    // The fixed "touchModel " prefix lets a test pick the models' part out of the precache file,
    // and the counter shows whether the command got as far as calling the manager.
    void WritePrecacheCommands(zkFile* file) override {
        calls++;
        file->Printf("touchModel probe\n");
    }
    int calls = 0;
};

class SessionCommands : public SessionTest {
protected:
    // The tests point these globals at doubles on their own stack, which are gone once the test
    // body ends. Putting the real objects back before the base class tears down keeps it from
    // working through a dangling pointer, also when an ASSERT has left the body early.
    void TearDown() override {
        renderModelManager = &renderModelManagerLocal;
        asyncNetwork = savedNetwork;
        SessionTest::TearDown();
    }
    std::string Written(const std::string& path) const { return TestHost().fileSystem.Contents(path); }

    // Initialised while the fixture is constructed, before a test body can swap the network, so it
    // holds the pointer to go back to.
    zkAsyncNetwork* savedNetwork = asyncNetwork;
};

// Runs the registration against a recorder put in place of the global command system and compares
// the result with the table position by position, so a command that is moved, added or dropped
// fails as well as one that is changed.
TEST_F(SessionCommands, CommandsAreRegisteredInOrderWithTheirFlagsDescriptionsAndCompletions) {
    constexpr int SYSTEM = CMD_FL_SYSTEM;
    constexpr int CHEAT = CMD_FL_SYSTEM | CMD_FL_CHEAT;
    struct Expected {
        const char* name;
        int flags;
        const char* description;
        const char* folder;  // null: no completion
        const char* extension;
    } expected[] = {
        {"writePrecache", CHEAT, "writes precache commands", nullptr, nullptr},
        {"vantrel_startSingleplayer", SYSTEM, "internal helper to start singleplayer after game-module switches",
         nullptr, nullptr},
        {"map", SYSTEM, "loads a map", "maps/", ".map"},
        {"devmap", SYSTEM, "loads a map in developer mode", "maps/", ".map"},
        {"testmap", SYSTEM, "tests a map", "maps/", ".map"},
        {"writeCmdDemo", SYSTEM, "writes a command demo", nullptr, nullptr},
        {"playCmdDemo", SYSTEM, "plays back a command demo", nullptr, nullptr},
        {"timeCmdDemo", SYSTEM, "times a command demo", nullptr, nullptr},
        {"exitCmdDemo", SYSTEM, "exits a command demo", nullptr, nullptr},
        {"aviCmdDemo", SYSTEM, "writes AVIs for a command demo", nullptr, nullptr},
        {"aviGame", SYSTEM, "writes AVIs for the current game", nullptr, nullptr},
        {"recordDemo", SYSTEM, "records a demo", nullptr, nullptr},
        {"stopRecording", SYSTEM, "stops demo recording", nullptr, nullptr},
        {"playDemo", SYSTEM, "plays back a demo", "demos/", ".demo"},
        {"timeDemo", SYSTEM, "times a demo", "demos/", ".demo"},
        {"timeDemoQuit", SYSTEM, "times a demo and quits", "demos/", ".demo"},
        {"aviDemo", SYSTEM, "writes AVIs for a demo", "demos/", ".demo"},
        {"compressDemo", SYSTEM, "compresses a demo file", "demos/", ".demo"},
        {"disconnect", SYSTEM, "disconnects from a game", nullptr, nullptr},
        {"demoShot", SYSTEM, "writes a screenshot for a demo", nullptr, nullptr},
        {"testGUI", SYSTEM, "tests a gui", nullptr, nullptr},
        {"saveGame", CHEAT, "saves a game", nullptr, nullptr},
        {"loadGame", CHEAT, "loads a game", "SaveGames/", ".save"},
        {"takeViewNotes", SYSTEM, "take notes about the current map from the current view", nullptr, nullptr},
        {"takeViewNotes2", SYSTEM, "extended take view notes", nullptr, nullptr},
        {"rescanSI", SYSTEM, "internal - rescan serverinfo cvars and tell game", nullptr, nullptr},
        {"hitch", CHEAT, "hitches the game", nullptr, nullptr},
    };
    auto recorder = std::make_unique<RecordingCmdSystem>();
    zkCmdSystem* const saved = cmdSystem;
    cmdSystem = recorder.get();
    RegisterSessionCommands(subject.get());
    // The loop below uses one index for both lists, so the sizes have to agree before it starts.
    ASSERT_EQ(recorder->registered.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        const Expected& e = expected[i];
        const RecordingCmdSystem::registered_t& r = recorder->registered[i];
        EXPECT_EQ(r.name, e.name) << i;
        EXPECT_EQ(r.flags, e.flags) << e.name;
        EXPECT_EQ(r.description, e.description) << e.name;
        if (e.folder == nullptr) {
            EXPECT_EQ(r.completion, nullptr) << e.name;
            continue;
        }
        ASSERT_NE(r.completion, nullptr) << e.name;
        // Cleared because neighbouring commands expect the same folder: after "map", a completion
        // of "devmap" that never reached the recorder would otherwise pass on the "maps/" left
        // behind.
        recorder->completedFolder.clear();
        r.completion(zkCmdArgs(e.name, false), IgnoreCompletion);
        EXPECT_EQ(recorder->completedFolder, e.folder) << e.name;
        EXPECT_EQ(recorder->completedExtension, e.extension) << e.name;
        EXPECT_TRUE(recorder->strippedFolder) << e.name << ": names are offered without their folder";
    }
    cmdSystem = saved;
}

// Each row is checked from two sides: the C++ object must carry the expected name, and the entry
// found under that name in the cvar system must have the value, flags, range and description.
TEST_F(SessionCommands, TheSessionsCVarsCarryTheirDefaultsFlagsAndRanges) {
    // A minimum above the maximum marks a cvar without a range, so an unlimited cvar is expected
    // to report 1 and -1, while com_minTics reports 0 and 10.
    constexpr float NO_MIN = 1.0f;
    constexpr float NO_MAX = -1.0f;
    struct Expected {
        const zkCVar& cvar;
        const char* name;
        const char* value;
        int flags;
        float min;
        float max;
        const char* description;
    } expected[] = {
        {com_aviDemoWidth, "com_aviDemoWidth", "256", CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_aviDemoHeight, "com_aviDemoHeight", "256", CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_aviDemoSamples, "com_aviDemoSamples", "16", CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_aviDemoTics, "com_aviDemoTics", "2", CVAR_INTEGER | CVAR_SYSTEM, 1, 60, ""},
        {com_fixedTic, "com_fixedTic", "0", CVAR_INTEGER | CVAR_SYSTEM, 0, 10, ""},
        {com_guid, "com_guid", "", CVAR_SYSTEM | CVAR_ARCHIVE | 0x10000, NO_MIN, NO_MAX, ""},
        {com_minLoadingMs, "com_minLoadingMs", "1000", CVAR_INTEGER | CVAR_SYSTEM, 0, 10000,
         "the least time a map change shows its loading screen, in milliseconds"},
        // Kept integer and bounded: a large value would hold every frame.
        {com_minTics, "com_minTics", "1", CVAR_INTEGER | CVAR_SYSTEM, 0, 10, ""},
        {com_showAngles, "com_showAngles", "0", CVAR_BOOL | CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_showDemo, "com_showDemo", "0", CVAR_BOOL | CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_showTics, "com_showTics", "0", CVAR_BOOL | CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_skipGameDraw, "com_skipGameDraw", "0", CVAR_BOOL | CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {com_wipeSeconds, "com_wipeSeconds", "1", CVAR_SYSTEM, NO_MIN, NO_MAX, ""},
        {s_muteUnfocused, "s_muteUnfocused", "1", CVAR_BOOL | CVAR_ARCHIVE, NO_MIN, NO_MAX,
         "mute all audio when the application is out of focus"},
        {gui_configServerRate, "gui_configServerRate", "0", CVAR_INTEGER | CVAR_GUI | CVAR_ARCHIVE | 0x10000, NO_MIN,
         NO_MAX, ""},
    };
    for (const Expected& e : expected) {
        const zkCVar* registered = cvarSystem->Find(e.name);
        ASSERT_NE(registered, nullptr) << e.name;
        EXPECT_STREQ(e.cvar.GetName(), e.name);
        EXPECT_STREQ(registered->GetString(), e.value) << e.name;
        // The modified and cheat bits are masked out, so their state cannot fail the test; the
        // other bits must match exactly. For com_fixedTic that leaves integer, system and static,
        // and one more or one fewer is a failure.
        EXPECT_EQ(registered->GetFlags() & ~(CVAR_MODIFIED | CVAR_CHEAT), e.flags | CVAR_STATIC) << e.name;
        EXPECT_EQ(registered->GetMinValue(), e.min) << e.name;
        EXPECT_EQ(registered->GetMaxValue(), e.max) << e.name;
        EXPECT_STREQ(registered->GetDescription(), e.description) << e.name;
    }
}

// The order is checked through the file's text: each line is mapped to the number of its writer,
// and the numbers must not decrease.
TEST_F(SessionCommands, WritePrecacheWritesDeclsThenModelsThenGuis) {
    Start();
    PrecacheModels models;
    renderModelManager = &models;
    // The name has no '.', so the command adds ".cfg" and the result is read back from level1.cfg.
    Run("writePrecache level1");
    // Each line's writer: 0 the decls, 1 the models, 2 the GUIs.
    std::vector<int> writers;
    std::istringstream lines(Written("level1.cfg"));
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test. A line with neither prefix counts as a decl line.
        writers.push_back(line.rfind("touchModel ", 0) == 0 ? 1 : line.rfind("touchGui ", 0) == 0 ? 2 : 0);
    }
    // Writers 0 0 1 2 pass and 0 2 1 fails. An empty file would pass too, so the loop below also
    // asks for at least one line from each writer.
    EXPECT_TRUE(std::is_sorted(writers.begin(), writers.end()));
    for (int writer : {0, 1, 2}) {
        EXPECT_NE(std::find(writers.begin(), writers.end(), writer), writers.end()) << writer;
    }

    Run("writePrecache named.txt");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("named.txt")) << "a name with a '.' keeps it";
    // The counter runs over both commands, so the second file was handed to the model manager as
    // well.
    EXPECT_EQ(models.calls, 2);
}

TEST_F(SessionCommands, WritePrecacheNeedsExactlyOneNameAndAFileItCanOpen) {
    Start();
    PrecacheModels models;
    renderModelManager = &models;
    for (const char* line : {"writePrecache", "writePrecache a b"}) {
        // Earlier output is dropped so that the usage text has to come from this very line, once
        // for no name and once for two.
        testCommon.Clear();
        Run(line);
        EXPECT_TRUE(PrintedText("USAGE: writePrecache <execFile>\n")) << line;
    }
    TestHost().fileSystem.refuseWrites = true;
    Run("writePrecache level1");
    TestHost().fileSystem.refuseWrites = false;
    // The counter covers the whole test, so this also shows that neither call with a wrong number
    // of names reached the manager.
    EXPECT_EQ(models.calls, 0) << "no manager is handed a missing file";
    EXPECT_FALSE(TestHost().fileSystem.HasFile("level1.cfg"));
    EXPECT_TRUE(PrintedText("writePrecache: couldn't open level1.cfg"));
}

TEST_F(SessionCommands, DisconnectEndsTheGameAndOpensTheMainMenuUnmuted) {
    StartOnMap("testmap");
    // Starting the map may already have stopped sounds, so the count is taken here and the command
    // must add exactly one to it.
    const int stops = sound.World(0)->stops;
    // Muted beforehand, because the sound system starts unmuted and the check at the end would
    // otherwise hold without the command doing anything.
    sound.SetMute(true);
    log.clear();
    Run("disconnect");
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_TRUE(Logged("game MapShutdown"));
    EXPECT_EQ(sound.World(0)->stops, stops + 1);
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui);
    EXPECT_FALSE(sound.muted);

    // A second run finds no game to end and must still leave the main menu open.
    Run("disconnect");
    EXPECT_EQ(subject->activeMenu, subject->mainMenuGui) << "with no game running";
}

TEST_F(SessionCommands, TestGuiShowsTheNamedGuiAndNoNameRemovesIt) {
    AddFile("guis/probe.gui", PLAIN_GUI);
    Start();
    Run("testGUI guis/probe.gui");
    ASSERT_NE(subject->testGui, nullptr);
    EXPECT_STREQ(subject->testGui->Name(), "guis/probe.gui");
    EXPECT_TRUE(subject->IsMenuActive());
    Run("testGUI");
    EXPECT_EQ(subject->testGui, nullptr);
}

// The shown test GUI is held: a map load frees the GUIs nothing holds, and
// the session runs the test GUI's events every frame after it. Taking it
// away releases it, and a session menu shown as the test GUI stays held.
TEST_F(SessionCommands, TheTestGuiOutlivesAMapLoadWhileShown) {
    AddSessionGuis();
    AddFile("guis/probe.gui", PLAIN_GUI);
    Start();
    Run("testGUI guis/probe.gui");
    AddFile("maps/testmap.map", "Version 2\n");
    Run("map testmap");
    ASSERT_NE(subject->testGui, nullptr);
    bool listed = false;
    for (int i = 0; i < uiManagerLocal.GuiCount(); i++) {
        // Compares pointers, not names: a GUI that was freed and loaded again under the same name
        // would not have to be the object the session still points to.
        listed = listed || uiManagerLocal.GetGui(i) == subject->testGui;
    }
    EXPECT_TRUE(listed) << "the map load freed the shown test GUI";
    // Uses the GUI after the load in the way a frame does, so a stale pointer would be followed
    // here.
    subject->RunMenuEvents();

    // Showing the main menu replaces the probe without an explicit removal, and the bare command
    // then takes the menu away. The map load that follows frees whichever of the two has no hold
    // left.
    Run((std::string("testGUI ") + sessionGui::MAIN_MENU).c_str());
    Run("testGUI");
    Run("map testmap");
    bool probeLeft = false;
    bool menuLeft = false;
    for (int i = 0; i < uiManagerLocal.GuiCount(); i++) {
        // The probe is looked up by name because the session no longer keeps a pointer to it; the
        // main menu is still known by its pointer.
        probeLeft = probeLeft || zkStr::CompareNoCase(uiManagerLocal.GetGui(i)->Name(), "guis/probe.gui") == 0;
        menuLeft = menuLeft || uiManagerLocal.GetGui(i) == subject->mainMenuGui;
    }
    EXPECT_FALSE(probeLeft) << "a test GUI taken away is no longer held";
    EXPECT_TRUE(menuLeft) << "the main menu keeps the session's own hold";
}

TEST_F(SessionCommands, TakeViewNotesCommandsAreAcceptedAndDoNothing) {
    StartOnMap("testmap");
    testCommon.Clear();
    log.clear();
    // The semicolon makes two commands of one line, so "remark" is an argument of the second only.
    Run("takeViewNotes ; takeViewNotes2 remark");
    EXPECT_EQ(testCommon.Output(), "");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(subject->activeMenu, nullptr);
}

TEST_F(SessionCommands, RescanServerInfoRereadsTheServerCVarsAndTellsARunningServersGame) {
    Start();
    // A key that no cvar provides: it can vanish only if the server info is rebuilt, not if new
    // values are merely set over the old ones.
    subject->spawnInfo.serverInfo.Set("stale", "1");
    Run("rescanSI");
    EXPECT_EQ(subject->spawnInfo.serverInfo.FindKey("stale"), nullptr);
    EXPECT_STREQ(subject->spawnInfo.serverInfo.GetString("si_version"), cvarSystem->GetString("si_version"));
    EXPECT_FALSE(Logged("game ApplyServerInfo")) << "no server runs";

    // The same command is repeated with the network replaced by a double that stands for a running
    // server. The log needs no clearing, since the check above has shown that the entry was not
    // there yet.
    ServerNetworkDouble server;
    asyncNetwork = &server;
    Run("rescanSI");
    asyncNetwork = savedNetwork;
    EXPECT_TRUE(Logged("game ApplyServerInfo"));
}

// Under the multiplayer module with a multiplayer game type, "devmap" asks the network to allow cheats and
// spawns a server on the map instead of starting a local game.
TEST_F(SessionCommands, DevmapInAMultiplayerGameAllowsCheatsThroughTheNetwork) {
    Start();
    AddFile("maps/testmap.map", "Version 2\n");
    // Both cvars are read before they are changed and put back before the check, so the
    // multiplayer setup does not stay behind whether or not the check passes.
    const zkStr module = cvarSystem->GetString("com_activeGameModule");
    const zkStr gameType = cvarSystem->GetString("si_gameType");
    cvarSystem->SetString("com_activeGameModule", "game");
    cvarSystem->SetString("si_gameType", "dm");
    ServerNetworkDouble server;
    asyncNetwork = &server;
    Run("devmap testmap");
    asyncNetwork = savedNetwork;
    cvarSystem->SetString("com_activeGameModule", module.c_str());
    cvarSystem->SetString("si_gameType", gameType.c_str());
    EXPECT_TRUE(server.cheatsAllowed);
}

// Tries to take critical section 0 from another thread while the hitch
// sleeps: reports whether it got it within `patience`, then waits for it.
class LockProbe {
public:
    // The flag is set only after the critical section has been entered, so a true value proves
    // that the section could be taken. While another thread holds it, the probe blocks on its
    // first line and the flag stays false.
    void Start() {
        thread = std::thread([this] {
            Sys_EnterCriticalSection(CRITICAL_SECTION_ZERO);
            {
                // The inner scope releases the mutex before the notify, so a woken waiter can take
                // it at once.
                std::lock_guard<std::mutex> lock(mutex);
                acquired = true;
            }
            changed.notify_all();
            Sys_LeaveCriticalSection(CRITICAL_SECTION_ZERO);
        });
    }
    // The predicate is tested before the first wait, so a probe that was quicker than this call is
    // still seen. On a timeout the result is the flag's value at that moment.
    bool AcquiredWithin(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, patience, [this] { return acquired; });
    }
    // Needed once after each Start: destroying a std::thread that is still joinable ends the
    // program, and joining one that was never started throws.
    void Join() { thread.join(); }
    bool Acquired() {
        std::lock_guard<std::mutex> lock(mutex);
        return acquired;
    }

private:
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool acquired = false;
};

TEST_F(SessionCommands, HitchHoldsTheTicLockAndTheSoundOfAPlayingWorldWhileItWaits) {
    Start();
    RecordingSoundWorld* world = sound.World(0);
    // The playing world decides the case: with one set, the command is expected to take the lock,
    // pause the world and mute the sound.
    sound.playing = world;
    LockProbe probe;
    bool heldDuringSleep = false;
    bool pausedDuringSleep = false;
    bool mutedDuringSleep = false;
    // The hook runs inside SleepMs, in the middle of the command, so it sees the state during the
    // wait, which is undone again by the time Run returns.
    clock.onSleep = [&](int) {
        pausedDuringSleep = world->paused;
        mutedDuringSleep = sound.muted;
        probe.Start();
        // Only a lock that is not held can fail this check; a held one always passes it.
        heldDuringSleep = !probe.AcquiredWithin(std::chrono::milliseconds(200));
    };
    Run("hitch");
    // The probe can finish only after the command has left the critical section, so the join comes
    // after Run and not inside the hook, where it would wait forever.
    probe.Join();
    // Without an argument the wait is 100 ms. Comparing the whole list also shows that there was
    // only one sleep.
    EXPECT_EQ(clock.sleeps, std::vector<int>{100});
    EXPECT_TRUE(heldDuringSleep);
    EXPECT_TRUE(probe.Acquired()) << "left afterwards";
    EXPECT_TRUE(pausedDuringSleep);
    EXPECT_TRUE(mutedDuringSleep);
    EXPECT_FALSE(world->paused);
    EXPECT_FALSE(sound.muted);
    EXPECT_EQ(subject->pendingHitchMs, 0) << "not reported as a time hitch";
}

TEST_F(SessionCommands, HitchWaitsTheGivenTimeAndWithoutAPlayingWorldBlocksNothing) {
    Start();
    sound.playing = nullptr;
    LockProbe probe;
    bool freeDuringSleep = false;
    clock.onSleep = [&](int) {
        probe.Start();
        // The 30 seconds are only an upper limit for a slow machine: the call returns as soon as
        // the probe has the section.
        freeDuringSleep = probe.AcquiredWithin(std::chrono::seconds(30));
    };
    log.clear();
    Run("hitch 500");
    probe.Join();
    EXPECT_EQ(clock.sleeps, std::vector<int>{500});
    EXPECT_TRUE(freeDuringSleep);
    // The sound system logs both muting and unmuting, so an empty log rules out a mute that was
    // taken back before the command ended.
    EXPECT_TRUE(log.empty()) << "nothing muted";

    clock.sleeps.clear();
    // The hook has to go before the next run: it would start another probe thread, and nothing
    // after this point joins one.
    clock.onSleep = nullptr;
    Run("hitch 20 30");
    EXPECT_EQ(clock.sleeps, std::vector<int>{100}) << "two arguments take the default";
}

}  // namespace
