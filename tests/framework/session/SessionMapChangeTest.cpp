// Map changes: the order of the load, the loading screen and its bar, the
// expected load size, a failed load, and the console commands.

#include "baselib/core/Exception.h"
#include "framework/NetworkSystem.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "tests/framework/session/SessionFixture.h"

namespace {

// A network layer bound to (or joined to) a server at a fixed address.
class AddressedNetwork : public zkNetworkSystem {
public:
    const char* GetServerAddress() override { return address; }
    const char* address = "";
};

class SessionMapChange : public SessionTest {
protected:
    void TearDown() override {
        cvarSystem->SetInteger("com_machineSpec", -1);
        cvarSystem->SetInteger("com_fixedTic", 0);
        cvarSystem->SetInteger("com_minLoadingMs", 1000);
        cvarSystem->SetFloat("com_wipeSeconds", 1.0f);
        SessionTest::TearDown();
    }
    // Each entry must come after the one before it in the log.
    void ExpectOrder(const std::vector<std::string>& entries) {
        for (size_t i = 0; i < entries.size(); i++) {
            ASSERT_GE(LogIndex(entries[i]), 0) << entries[i] << " missing";
            if (i > 0) {
                EXPECT_LT(LogIndex(entries[i - 1]), LogIndex(entries[i])) << entries[i - 1] << " / " << entries[i];
            }
        }
    }
};

TEST_F(SessionMapChange, AMapLoadsInOrderAndSettlesBeforeRunning) {
    StartOnMap("testmap");
    ExpectOrder({"mute", "render BeginLevelLoad", "sound BeginLevelLoad", "game ApplyServerInfo",
                 "game InitFromMap maps/testmap", "game SpawnPlayer 0", "render EndLevelLoad", "sound EndLevelLoad"});
    EXPECT_EQ(log.back(), "unmute");
    EXPECT_EQ(stubGame.frames, 10) << "ten settling frames";
    EXPECT_EQ(stubGame.lastCommand.forwardmove, 0) << "settling frames get zeroed commands";
    EXPECT_EQ(render.World()->loads, std::vector<std::string>{"maps/testmap"});
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/testmap");
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_FALSE(subject->mapLoading);
    EXPECT_EQ(clock.flushes, 1) << "input queued during the load is dropped";
    EXPECT_EQ(subject->spawnInfo.serverInfo.GetString("devmap"), std::string("1"));
    EXPECT_EQ(subject->loadingGui, userInterfaceManager->FindGui(sessionGui::LOADING_GENERIC, false, false, true));
    EXPECT_FLOAT_EQ(subject->loadingGui->GetStateFloat("map_loading"), 1.0f);
}

TEST_F(SessionMapChange, ALoadAfterStartShowsTheLoadingScreenForASecond) {
    Start();
    AddFile("maps/testmap.map", "Version 2\n");
    clock.tic = 100;
    const int startMs = clock.ms;
    Run("map testmap");
    EXPECT_GE(clock.ms - startMs, 1000);
    EXPECT_TRUE(subject->gameRunning);
}

// Frames that do not wait for tics (com_fixedTic) on a machine that draws a
// frame in a millisecond: the loading screen's second still passes, drawn a
// tic apart as in a load whose frames wait for tics, not a thousand times over.
TEST_F(SessionMapChange, AFixedTicLoadDrawsTheLoadingScreenATicApartForItsSecond) {
    Start();
    AddFile("maps/testmap.map", "Version 2\n");
    AddFile("maps/othermap.map", "Version 2\n");
    clock.tic = 100;
    render.onBeginFrame = [this] { clock.ms++; };
    const auto load = [this](const char* command) {
        const int startMs = clock.ms;
        const int framesBefore = render.frames;
        Run(command);
        EXPECT_GE(clock.ms - startMs, 1000) << command;
        EXPECT_TRUE(subject->gameRunning) << command;
        return render.frames - framesBefore;
    };
    const int waitingFrames = load("map testmap");
    cvarSystem->SetInteger("com_fixedTic", 1);
    const int fixedTicFrames = load("map othermap");
    EXPECT_GE(waitingFrames, 1000 / (16 + 1)) << "a frame for each tic of the second";
    EXPECT_LE(fixedTicFrames, waitingFrames + 2);
}

// The loading screen's least time is a setting: a script that drives the
// program sets it lower, down to no wait at all, and the load still draws its
// ten closing frames and starts the game. (No fade before the load: its own
// second would hide the loading screen's.)
TEST_F(SessionMapChange, TheLoadingScreensLeastTimeIsASetting) {
    Start();
    cvarSystem->SetFloat("com_wipeSeconds", 0.0f);
    const struct {
        int leastMs;
        const char* map;
    } loads[] = {{0, "testmap"}, {250, "othermap"}, {1000, "thirdmap"}};
    clock.tic = 100;
    int unwaitedMs = -1;  // the clock time of the load that waits for none
    for (const auto& load : loads) {
        AddFile(std::string("maps/") + load.map + ".map", "Version 2\n");
        cvarSystem->SetInteger("com_minLoadingMs", load.leastMs);
        const int startMs = clock.ms;
        const int framesBefore = render.frames;
        Run((std::string("map ") + load.map).c_str());
        const int tookMs = clock.ms - startMs;
        unwaitedMs = unwaitedMs < 0 ? tookMs : unwaitedMs;
        EXPECT_GE(tookMs, load.leastMs) << load.map;
        // The screen's frames come a tic apart: the last may end two tics past the least time.
        EXPECT_LE(tookMs, unwaitedMs + load.leastMs + 2 * 16) << load.map;
        EXPECT_GE(render.frames - framesBefore, 10) << load.map << ": the ten closing frames";
        EXPECT_TRUE(subject->gameRunning) << load.map;
        EXPECT_STREQ(subject->GetCurrentMapName(), (std::string("maps/") + load.map).c_str());
    }
    EXPECT_LT(unwaitedMs, 250) << "the load that waits for no least time took most of a second";
}

TEST_F(SessionMapChange, TheBarCompletesInShrinkingSteps) {
    Start();
    AddFile("maps/testmap.map", "Version 2\n");
    // The game's start leaves the bar half full.
    struct HalfwayGame : StubGame {
        zkSessionLocal* session = nullptr;
        void InitFromMap(const char* map, zkRenderWorld* world, zkSoundWorld* sounds, bool s, bool c, int seed) override {
            StubGame::InitFromMap(map, world, sounds, s, c, seed);
            session->loadingGui->SetStateFloat("map_loading", 0.5f);
        }
    } halfway;
    halfway.log = &log;
    halfway.session = subject.get();
    game = &halfway;
    std::vector<float> shown;
    render.onBeginFrame = [&] {
        if (subject->mapLoading && subject->loadingGui != nullptr) {
            const float value = subject->loadingGui->GetStateFloat("map_loading");
            if (value > 0.5f) {
                shown.push_back(value);
            }
        }
    };
    Run("map testmap");
    render.onBeginFrame = nullptr;
    game = &stubGame;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_FLOAT_EQ(shown[0], 0.625f);
    EXPECT_FLOAT_EQ(shown[1], 0.71875f);
    EXPECT_FLOAT_EQ(shown.back(), 1.0f);
    // Every step but the one that lands on 1 is at least 0.01.
    for (size_t i = 1; i + 1 < shown.size(); i++) {
        EXPECT_GE(shown[i] - shown[i - 1], 0.01f - 1e-6f) << "step " << i;
    }
    EXPECT_GT(shown.back(), shown[shown.size() - 2]);
}

TEST_F(SessionMapChange, ReloadingTheSameMapKeepsItsResources) {
    StartOnMap("testmap");
    log.clear();
    Run("map testmap");
    EXPECT_FALSE(Logged("render BeginLevelLoad"));
    EXPECT_FALSE(Logged("render EndLevelLoad"));
    EXPECT_TRUE(Logged("game InitFromMap maps/testmap"));
    EXPECT_EQ(subject->expectedLoadBytes, 31457280);
}

TEST_F(SessionMapChange, TheExpectedLoadSizeFollowsTheMachineSpec) {
    AddFile("def/maps.def",
            "mapDef low { \"name\" \"Low\" \"size0\" \"1000\" \"size2\" \"3000\" }\n"
            "mapDef middle { \"name\" \"Middle\" \"size1\" \"2000\" }\n");
    RestartDecls();
    Start();
    struct Case {
        const char* map;
        int spec;
        int expected;
    } cases[] = {
        {"low", -1, 1000}, {"low", 3, 3000}, {"middle", 3, 2000}, {"middle", 0, 209715200}, {"none", 2, 419430400},
    };
    for (const Case& c : cases) {
        cvarSystem->SetInteger("com_machineSpec", c.spec);
        AddFile(std::string("maps/") + c.map + ".map", "Version 2\n");
        subject->loadedMapPath = "";
        Run((std::string("map ") + c.map).c_str());
        EXPECT_EQ(subject->expectedLoadBytes, c.expected) << c.map << " at spec " << c.spec;
    }
}

// The measured size is written back into the map's declaration; texts that
// would end their quotes there (a value read from a single-quoted token, a
// name read from a quoted one) are written so they read back the same.
TEST_F(SessionMapChange, TheMeasuredLoadSizeIsWrittenBackWithoutChangingTheDeclaration) {
    const char* note = "say \"hi\"} mapDef evil { \"x";
    AddFile("def/maps.def", std::string("mapDef quoted { \"name\" \"Quoted\" \"note\" '") + note +
                                "' }\nmapDef \"odd name\" { \"name\" \"Odd\" }\n");
    RestartDecls();
    Start();
    cvarSystem->SetBool("com_updateLoadSize", true);
    cvarSystem->SetInteger("com_machineSpec", 0);
    subject->StoreMapLoadSize("quoted", 1234);
    subject->StoreMapLoadSize("odd name", 5678);
    cvarSystem->SetBool("com_updateLoadSize", false);

    RestartDecls();
    const auto* quoted = static_cast<const zkDeclEntityDef*>(declManager->FindType(DECL_MAPDEF, "quoted", false));
    ASSERT_NE(quoted, nullptr) << TestHost().fileSystem.Contents("def/maps.def");
    EXPECT_STREQ(quoted->dict.GetString("note"), note);
    EXPECT_STREQ(quoted->dict.GetString("size0"), "1234");
    EXPECT_EQ(declManager->FindType(DECL_MAPDEF, "evil", false), nullptr);
    const auto* odd = static_cast<const zkDeclEntityDef*>(declManager->FindType(DECL_MAPDEF, "odd name", false));
    ASSERT_NE(odd, nullptr) << TestHost().fileSystem.Contents("def/maps.def");
    EXPECT_STREQ(odd->dict.GetString("name"), "Odd");
    EXPECT_STREQ(odd->dict.GetString("size0"), "5678");
}

TEST_F(SessionMapChange, TheLoadingScreenIsFilledFromTheMapDef) {
    AddFile("def/maps.def",
            "mapDef story { \"name\" \"The Story\" \"objectives\" \"Get out\" \"author\" \"Someone\" }\n");
    AddFile(sessionGui::LOADING_SINGLE_PLAYER, PLAIN_GUI);
    AddFile(sessionGui::LOADING_MULTIPLAYER, PLAIN_GUI);
    RestartDecls();
    StartOnMap("story");
    zkUserInterface* loading = subject->loadingGui;
    EXPECT_EQ(loading, userInterfaceManager->FindGui(sessionGui::LOADING_SINGLE_PLAYER, false, false, true));
    EXPECT_STREQ(loading->GetStateString("loading_levelname"), "The Story");
    EXPECT_STREQ(loading->GetStateString("friendlyname"), "The Story");
    EXPECT_STREQ(loading->GetStateString("loading_objectives"), "Get out");
    EXPECT_STREQ(loading->GetStateString("loading_author"), "Someone");
    EXPECT_EQ(loading->GetStateInt("loading_author_visible"), 1);
    EXPECT_STREQ(loading->GetStateString("image"), "guis/assets/loading/loading");
    EXPECT_STREQ(loading->GetStateString("load_icon_img_20"), "");

    // A map under "mp/" loads with the multiplayer screen even in single player.
    AddFile("maps/mp/arena.map", "Version 2\n");
    Run("map mp/arena");
    EXPECT_EQ(subject->loadingGui, userInterfaceManager->FindGui(sessionGui::LOADING_MULTIPLAYER, false, false, true));
}

// The multiplayer loading screen names the server as the network layer knows
// it; only without such an address do the local cvars give one.
TEST_F(SessionMapChange, TheMultiplayerLoadingScreenShowsTheNetworksServerAddress) {
    AddFile(sessionGui::LOADING_MULTIPLAYER, PLAIN_GUI);
    AddFile("maps/mp/arena.map", "Version 2\n");
    RestartDecls();
    Start();
    AddressedNetwork network;
    zkNetworkSystem* savedNetwork = networkSystem;
    networkSystem = &network;
    cvarSystem->SetString("net_ip", "0.0.0.0");
    cvarSystem->SetInteger("net_port", 28004);
    const struct {
        const char* reported;
        const char* shown;
    } cases[] = {{"192.0.2.7:28010", "192.0.2.7:28010"}, {"", "127.0.0.1:28004"}};
    for (const auto& c : cases) {
        network.address = c.reported;
        subject->loadedMapPath = "";
        Run("map mp/arena");
        EXPECT_STREQ(subject->loadingGui->GetStateString("server_ip"), c.shown) << c.reported;
    }
    networkSystem = savedNetwork;
    cvarSystem->SetString("net_ip", "localhost");
    cvarSystem->SetInteger("net_port", 0);
}

TEST_F(SessionMapChange, AFailedLoadClosesTheLevelLoadAndKeepsNoMap) {
    StartOnMap("testmap");
    AddFile("maps/broken.map", "Version 2\n");
    render.failingMaps.insert("maps/broken");
    log.clear();
    EXPECT_THROW(subject->BeginNewGame("broken", true), zkException);
    EXPECT_NE(testCommon.errors.back().find("couldn't load maps/broken"), std::string::npos);
    EXPECT_FALSE(subject->mapLoading);
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_STREQ(subject->GetCurrentMapName(), "");
    ExpectOrder({"render BeginLevelLoad", "render EndLevelLoad"});
    EXPECT_EQ(log.back(), "unmute");
    EXPECT_EQ(sound.playing, subject->uiSoundWorld);

    // Loading the same name again is a full load, not a reload of a loaded map.
    render.failingMaps.clear();
    log.clear();
    Run("map broken");
    EXPECT_TRUE(Logged("render BeginLevelLoad"));
    EXPECT_TRUE(subject->gameRunning);
}

TEST_F(SessionMapChange, MapCommandsCheckTheSource) {
    Start();
    Run("map missing");
    EXPECT_TRUE(PrintedText("Can't find map maps/missing.map"));
    EXPECT_FALSE(subject->gameRunning);
    // With no game running the window would show only the splash: the reason goes into a box over the menu.
    EXPECT_EQ(subject->GetActiveMenu(), subject->messageBoxGui);
    EXPECT_STREQ(subject->messageBoxGui->GetStateString("message"), "Can't find map maps/missing.map");
    EXPECT_STREQ(subject->messageBoxGui->GetStateString("title"), ERROR_BOX_TITLE);
    Run("vantrel_startSingleplayer");
    EXPECT_TRUE(PrintedText("USAGE: vantrel_startSingleplayer <map> [devmap]"));
    AddFile("maps/start.map", "Version 2\n");
    Run("vantrel_startSingleplayer start 0");
    EXPECT_TRUE(subject->gameRunning);
    subject->CloseMessageBox();
    Run("map missing");
    EXPECT_NE(subject->GetActiveMenu(), subject->messageBoxGui) << "during play the console line is enough";
    EXPECT_EQ(subject->spawnInfo.serverInfo.FindKey("devmap"), nullptr);
}

// Finds every file it holds only in an addon pack that is not searched yet.
class AddonPackFiles : public zkTestFileSystem {
public:
    zkFindResult FindFile(const char* path, bool) override { return HasFile(path) ? FIND_ADDON : FIND_NO; }
};

TEST_F(SessionMapChange, AMapInAnAddonPackReloadsTheEngineAndThenRunsTheSameCommand) {
    Start();
    AddonPackFiles addon;
    addon.AddFile("maps/extra.map", "Version 2\n");
    fileSystem = &addon;
    Run("map extra.map");
    fileSystem = &TestHost().fileSystem;
    EXPECT_TRUE(PrintedText("map maps/extra.map is in an addon pak - reloading\n"));
    EXPECT_FALSE(subject->gameRunning);
    EXPECT_FALSE(Logged("render BeginLevelLoad"));

    // The reloaded engine holds the pack as one of its own and runs the command again.
    AddFile("maps/extra.map", "Version 2\n");
    ASSERT_TRUE(cmdSystem->ReplayReloadArgs());
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/extra");
    EXPECT_FALSE(cmdSystem->ReplayReloadArgs()) << "the arguments replay once";
}

// Another game module is bound: the engine reloads and starts the very map
// asked for, whatever quotes or separators its name holds, keeping devmap.
TEST_F(SessionMapChange, ANewGameUnderAnotherModuleReloadsTheEngineAndStartsTheSameMap) {
    Start();
    const struct {
        const char* name;
        bool devmap;
    } cases[] = {{"plain", false}, {"Say \"hi\"", true}, {"a; quit", false}};
    for (const auto& c : cases) {
        AddFile(std::string("maps/") + c.name + ".map", "Version 2\n");
        cvarSystem->SetString("com_activeGameModule", "game_other");
        cvarSystem->SetString("com_nextGameModule", "");
        log.clear();
        subject->BeginNewGame(c.name, c.devmap);
        EXPECT_FALSE(Logged("render BeginLevelLoad")) << c.name << ": nothing loads before the reload";
        EXPECT_STREQ(cvarSystem->GetString("com_nextGameModule"), "game") << c.name;

        cvarSystem->SetString("com_activeGameModule", "game");
        ASSERT_TRUE(cmdSystem->ReplayReloadArgs()) << c.name;
        cmdSystem->ExecuteBufferedCommands();
        EXPECT_STREQ(subject->GetCurrentMapName(), (std::string("maps/") + c.name).c_str());
        EXPECT_EQ(subject->spawnInfo.serverInfo.GetInt("devmap"), c.devmap ? 1 : 0) << c.name;
    }
    cvarSystem->SetString("com_nextGameModule", "");
}

// A map name with a quote in it, in an addon pack, comes back whole after the reload.
TEST_F(SessionMapChange, AnAddonPackMapWithAQuoteInItsNameReloadsToTheSameMap) {
    Start();
    AddonPackFiles addon;
    addon.AddFile("maps/Say \"hi\".map", "Version 2\n");
    fileSystem = &addon;
    zkCmdArgs command;
    command.AppendArg("map");
    command.AppendArg("Say \"hi\"");
    cmdSystem->BufferCommandArgs(CMD_EXEC_NOW, command);
    fileSystem = &TestHost().fileSystem;
    EXPECT_FALSE(subject->gameRunning);

    AddFile("maps/Say \"hi\".map", "Version 2\n");
    ASSERT_TRUE(cmdSystem->ReplayReloadArgs());
    cmdSystem->ExecuteBufferedCommands();
    EXPECT_TRUE(subject->gameRunning);
    EXPECT_STREQ(subject->GetCurrentMapName(), "maps/Say \"hi\"");
}

TEST_F(SessionMapChange, MapKeepsTheUsersDeveloperModeAndEndsTheOneDevMapTurnedOn) {
    Start();
    AddFile("maps/testmap.map", "Version 2\n");
    const struct {
        const char* set;  // the user's setting before the command, if any
        const char* command;
        bool developer;
    } steps[] = {
        {"1", "map testmap", true},
        {"0", "devmap testmap", true},
        {nullptr, "map testmap", false},
        {"1", "devmap testmap", true},
        {nullptr, "map testmap", true},
    };
    for (const auto& step : steps) {
        if (step.set != nullptr) {
            cvarSystem->SetString("developer", step.set);
        }
        Run(step.command);
        EXPECT_TRUE(subject->gameRunning) << step.command;
        EXPECT_EQ(cvarSystem->GetBool("developer"), step.developer) << step.command;
    }
}

TEST_F(SessionMapChange, TextsForTheLoadingScreenOfServers) {
    struct Case {
        const char* gameType;
        const char* fragLimit;
        const char* captureLimit;
        const char* typeText;
        const char* limitText;
    } cases[] = {
        {"CTF", "20", "5", "#str_107678", "#str_107661 5"},
        {"dm", "20", "5", "#str_107679", "#str_107660 20"},
        {"Team DM", "0", "5", "#str_107677", ""},
        {"Custom", "3", "", "Custom", "#str_107660 3"},
        {"", "3", "", "", "#str_107660 3"},
    };
    for (const Case& c : cases) {
        zkDict info;
        info.Set("si_gameType", c.gameType);
        info.Set("si_fragLimit", c.fragLimit);
        info.Set("si_captureLimit", c.captureLimit);
        EXPECT_STREQ(zkSessionLocal::GameTypeDisplayName(c.gameType), c.typeText) << c.gameType;
        EXPECT_STREQ(zkSessionLocal::ServerLimitText(info).c_str(), c.limitText) << c.gameType;
    }
}

}  // namespace
