// The server's settings and a client's debugging aids: map restarts in
// place or by a map change, the map-change check, the map-cycle script, the
// pack download replies and the snapshot display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/CVarSystem.h"
#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/game/support/TextAxisWorld.h"

namespace {

// The type byte of every reliable message the server sends.
class TypeRecordingNetwork : public zkNetworkSystem {
public:
    std::vector<int> sentTypes;
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        // A message without bytes is recorded as -1, so the first byte is read only when there is
        // one.
        sentTypes.push_back(msg.GetSize() > 0 ? msg.GetReadData()[0] : -1);
    }
};

// The test host's cvars with the server-info cvars the engine would gather.
class ServerInfoCVars : public zkTestCVarSystem {
public:
    // Kept apart from the cvars themselves, so a test can edit what the engine would gather
    // without setting a cvar.
    zkDict flagged;
    // Hands out the dictionary itself, so an edit made between two calls shows in the next one;
    // without the server-info flag the answer is null.
    const zkDict* GetFlaggedAsDict(int flags) override { return (flags & CVAR_SERVERINFO) != 0 ? &flagged : nullptr; }
    // A script's change of a server-info cvar shows in the gathered server info.
    void SetString(const char* name, const char* value, int flags) override {
        zkTestCVarSystem::SetString(name, value, flags);
        // Only a key already gathered follows the cvar. A test that wants a brand-new key puts it
        // into the dictionary directly.
        if (flagged.FindKey(name) != nullptr) {
            flagged.Set(name, value);
        }
    }
};

// Points a text cvar at a record holding the text, and back at itself when it ends.
class ScopedCVarText : public zkCVar {
public:
    // The text is stored before the target is pointed at this record, so the target does not get a
    // record whose value is still unset. Inside the body the parameter hides the member of the
    // same name; both refer to the same cvar.
    ScopedCVarText(zkCVar& target, const char* initial) : target(target) {
        name = target.GetName();
        description = "";
        Store(initial);
        internal = this;
        target.SetInternalVar(this);
    }
    // This body runs before the text member is destroyed, so the target has let go of the record
    // while its value still points at live characters.
    ~ScopedCVarText() override { target.SetInternalVar(&target); }

protected:
    void StoreString(const char* newText) override { Store(newText); }

private:
    void Store(const char* newText) {
        text = newText;
        // The value points into the string's own buffer, which an assignment may reallocate, so it
        // is taken anew after each store. Text that is no number, such as "mapcycle", parses as 0.
        value = text.c_str();
        parsedInt = std::atoi(value);
        parsedFloat = static_cast<float>(std::atof(value));
    }
    zkCVar& target;
    std::string text;
};

class GameServerInfo : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        networkSwap.Use(network);
        savedCVars = cvarSystem;
        cvarSystem = &cvars;
    }
    void TearDown() override {
        // Undone in the reverse order of the setup and before the base class tears down, so the
        // global cvar system no longer points at this fixture's member when the fixture is
        // destroyed.
        cvarSystem = savedCVars;
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }

    // A multiplayer server on the tiny map whose stored server info matches the cvars.
    void StartServer() {
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &world, &soundWorld, true, false, 0);
        gameLocal.isMultiplayer = true;
        // The settings are made equal after the map has loaded, and the records are emptied last,
        // so that a test does not count what was recorded while the client connected and entered.
        ResetServerInfo();
        gameLocal.ServerClientConnect(0, "guid0");
        gameLocal.ServerClientEnter(0);
        ForgetWhatWasSent();
    }

    // Writes the same five pairs to the info the game stores and to the info gathered from the
    // cvars. With both sides equal, a test changes one key on one side and knows it is the sole
    // difference.
    void ResetServerInfo() {
        gameLocal.serverInfo.Clear();
        cvars.flagged.Clear();
        const char* const pairs[][2] = {{"si_map", "maps/tiny"}, {"si_pure", "0"}, {"si_fraglimit", "10"},
                                        {"si_spectators", "1"}, {"si_maxPlayers", "4"}};
        for (const auto& pair : pairs) {
            gameLocal.serverInfo.Set(pair[0], pair[1]);
            cvars.flagged.Set(pair[0], pair[1]);
        }
    }

    void ForgetWhatWasSent() {
        network.sentTypes.clear();
        commands.buffered.clear();
        // The match is put into play by hand, so a restart that begins a new one is visible as a
        // change to warmup.
        gameLocal.multiplayerGame.state = zkMultiplayerGame::GAMEON;
        TestHost().common.Clear();
    }

    OneAreaWorld world;
    TypeRecordingNetwork network;
    ScopedNetworkSystem networkSwap;
    ServerInfoCVars cvars;
    zkCVarSystem* savedCVars = nullptr;
};

// Two separate answers are checked for each changed key: whether the settings need a map change,
// and whether a restart really goes to a new map. They differ for si_spectators: the check says
// yes, yet the restart stays in place.
TEST_F(GameServerInfo, RestartKeepsTheMapUnlessTheMapOrPurityChangedOrAKeyIsNew) {
    struct Case {
        const char* key;
        const char* value;
        bool newMap;
        bool needsMapChange;
    };
    const Case cases[] = {
        {"si_fraglimit", "20", false, false},
        {"si_spectators", "0", false, true},
        {"si_map", "maps/other", true, true},
        {"si_pure", "1", true, true},
        {"si_brandNew", "x", true, true},
    };
    StartServer();
    for (const Case& c : cases) {
        // The previous case left its changed key in the gathered info and perhaps a match in
        // warmup; without both resets the cases would add up.
        ResetServerInfo();
        ForgetWhatWasSent();
        cvars.flagged.Set(c.key, c.value);
        EXPECT_EQ(gameLocal.ServerInfoNeedsMapChange(), c.needsMapChange) << c.key;
        gameLocal.RestartMultiplayerMap();
        if (c.newMap) {
            // The rescan is buffered ahead of the map-change line. On this path no message goes
            // out and the match state is left alone.
            EXPECT_EQ(commands.buffered, (std::vector<std::string>{"rescanSI", zkGameLocal::NEXT_MAP_LINE})) << c.key;
            EXPECT_TRUE(network.sentTypes.empty()) << c.key;
            EXPECT_EQ(gameLocal.multiplayerGame.state, zkMultiplayerGame::GAMEON) << c.key << ": the match goes on";
        } else {
            // Restarting in place buffers the rescan too, but sends exactly one message, the
            // restart, and prints its notice.
            EXPECT_EQ(commands.buffered, (std::vector<std::string>{"rescanSI"})) << c.key;
            EXPECT_EQ(network.sentTypes, (std::vector<int>{GAME_RELIABLE_MESSAGE_RESTART})) << c.key;
            EXPECT_EQ(gameLocal.multiplayerGame.state, zkMultiplayerGame::WARMUP) << c.key << ": a new match";
            EXPECT_NE(Output().find("Map Restart"), std::string::npos) << c.key;
        }
    }
}

TEST_F(GameServerInfo, AClientRestartsOnlyItsOwnMap) {
    StartServer();
    gameLocal.isClient = true;
    // The same change sends a server to a new map. A client buffers no command, not even the
    // rescan, and still restarts in place.
    cvars.flagged.Set("si_map", "maps/other");
    gameLocal.RestartMultiplayerMap();
    EXPECT_TRUE(commands.buffered.empty());
    EXPECT_TRUE(network.sentTypes.empty());
    EXPECT_NE(Output().find("Map Restart"), std::string::npos);
}

TEST_F(GameServerInfo, TheMapCycleFindsItsScriptAndReportsChangedServerInfo) {
    StartServer();
    // The game rewrites this cvar during the test; the new name is stored in this record, and the
    // cvar is pointed back at itself at the end.
    ScopedCVarText cycleName(g_mapCycle, "mapcycle");
    {
        // The inner block ends this setting before the cycle is switched on below.
        ScopedCVarValue off(g_runMapCycle, 0);
        EXPECT_TRUE(gameLocal.RunMapCycle()) << "switched off: the caller restarts as it would after a change";
    }
    ScopedCVarValue on(g_runMapCycle, 1);
    EXPECT_FALSE(gameLocal.RunMapCycle());
    EXPECT_NE(Output().find("map cycle script 'mapcycle': not found\n"), std::string::npos);

    // The script exists now but has no mapcycle namespace, so the file is found and the function
    // is not. The run also replaces the cvar's text with the full file name, which the later runs
    // start from.
    TestHost().fileSystem.AddFile("mapcycle.scriptcfg", "void other() {\n}\n");
    EXPECT_FALSE(gameLocal.RunMapCycle());
    EXPECT_STREQ(g_mapCycle.GetString(), "mapcycle.scriptcfg") << "the name with its extension is kept";
    EXPECT_NE(Output().find("map cycle script: 'mapcycle.scriptcfg'\n"), std::string::npos);
    EXPECT_NE(Output().find("Couldn't find mapcycle::cycle\n"), std::string::npos);

    TestHost().fileSystem.AddFile("mapcycle.scriptcfg", "namespace mapcycle {\n\tvoid cycle() {\n\t}\n}\nvoid after() {\n}\n");
    // The failed run above printed "Couldn't find"; unless that is dropped, the check after the
    // next run would match the old line.
    TestHost().common.Clear();
    EXPECT_FALSE(gameLocal.RunMapCycle()) << "the cycle ran and left the server info as it was";
    EXPECT_EQ(Output().find("Couldn't find"), std::string::npos);
    EXPECT_NE(gameLocal.program.FindFunction("after"), nullptr) << "the namespace closes with its brace";
    // The cycle function is empty, so the difference between the stored 10 and the gathered 30 is
    // what turns the answer to true.
    cvars.flagged.Set("si_fraglimit", "30");
    EXPECT_TRUE(gameLocal.RunMapCycle()) << "any changed server-info cvar counts";
}

// The data set's own cycle, on its own script header: a match on another map moves to the arena,
// the map made for multiplayer, and a match in the arena replays it.
TEST_F(GameServerInfo, TheDataSetsMapCycleMovesToTheArenaAndKeepsIt) {
    StartServer();
    TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadTestData("../../data/base/script/tolm_defs.script"));
    gameLocal.program.CompileFile("script/tolm_defs.script");
    TestHost().fileSystem.AddFile("mapcycle.scriptcfg", ReadTestData("../../data/base/mapcycle.scriptcfg"));
    ScopedCVarText cycleName(g_mapCycle, "mapcycle");
    ScopedCVarValue on(g_runMapCycle, 1);
    // Starting on demo, the script sets si_map to arena; the gathered info follows while the
    // stored info still says demo, so a change is reported. Starting on arena, the script leaves
    // the same value and both sides stay equal.
    for (const auto& [map, changes] : {std::pair{"demo", true}, std::pair{"arena", false}}) {
        gameLocal.serverInfo.Set("si_map", map);
        // The stored info, the gathered info and the cvar itself all name the starting map, so a
        // difference afterwards can come only from the script.
        cvars.flagged = gameLocal.serverInfo;
        cvars.SetString("si_map", map, 0);
        TestHost().common.Clear();
        EXPECT_EQ(gameLocal.RunMapCycle(), changes) << map << Output();
        EXPECT_STREQ(cvars.GetString("si_map"), "arena") << map;
        EXPECT_EQ(Output().find("not found"), std::string::npos) << Output();
    }
}

TEST_F(GameServerInfo, AnEmptyMapCycleNameSaysSoFromTheLanguageTable) {
    StartServer();
    zkLangDict language;
    TestHost().common.languageDict = &language;
    ScopedCVarText cycleName(g_mapCycle, "");
    ScopedCVarValue on(g_runMapCycle, 1);
    EXPECT_FALSE(gameLocal.RunMapCycle());
    // The table is a local object, so the host's pointer to it is cleared before the test ends.
    TestHost().common.languageDict = nullptr;
    EXPECT_NE(Output().find("#str_04294"), std::string::npos) << "an unknown identifier prints as itself";
}

TEST_F(GameServerInfo, PackDownloadRepliesByMode) {
    StartServer();
    char urls[1024] = "untouched";
    {
        ScopedCVarValue off(net_serverDownload, 0);
        EXPECT_FALSE(gameLocal.ServerPakDownloadRequest("1.2.3.4", "guid", ";a.pk4", urls));
    }
    ScopedCVarValue redirect(net_serverDownload, 1);
    cvars.Set("si_serverURL", "");
    EXPECT_FALSE(gameLocal.ServerPakDownloadRequest("1.2.3.4", "guid", ";a.pk4", urls));
    EXPECT_NE(Output().find("si_serverURL not set"), std::string::npos);
    cvars.Set("si_serverURL", "http://dl.example/paks");
    // In mode 1 the reply is the mode number and the server's URL; the requested pack names do not
    // appear in it.
    ASSERT_TRUE(gameLocal.ServerPakDownloadRequest("1.2.3.4", "guid", ";a.pk4", urls));
    EXPECT_STREQ(urls, "1;http://dl.example/paks");

    ScopedCVarValue builtin(net_serverDownload, 2);
    ScopedCVarText table(net_serverDlTable, "B.pk4;c.pk4");
    ScopedCVarText base(net_serverDlBaseURL, "http://dl.example/base");
    ASSERT_TRUE(gameLocal.ServerPakDownloadRequest("1.2.3.4", "guid", ";a.pk4;;b.pk4", urls));
    // The request splits at its semicolons into an empty entry, a.pk4, an empty entry and b.pk4.
    // The first three give empty positions, so "2;" is followed by three separators and then the
    // one URL. B.pk4 in the table matches b.pk4 regardless of case, and the URL uses the spelling
    // of the request.
    EXPECT_STREQ(urls, "2;;;;http://dl.example/base/b.pk4") << "one position per requested entry";
    EXPECT_NE(Output().find("download for 1.2.3.4: pak not matched: a.pk4\n"), std::string::npos);
}

TEST_F(GameServerInfo, TheSnapshotDisplayShowsNearbyEntitiesByMode) {
    StartServer();
    const zkVec3 near = gameLocal.entities[0]->GetPhysics()->GetOrigin();
    auto place = [&](const char* name, const zkVec3& origin) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        args.Set("networkSync", "1");
        return gameLocal.SpawnEntityType(zkEntity::Type, &args);
    };
    zkEntity* changed = place("changed", near + zkVec3(10, 0, 0));
    zkEntity* still = place("still", near + zkVec3(0, 10, 0));
    zkEntity* far = place("far", near + zkVec3(1000, 0, 0));
    uint8_t buffer[16384];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    gameLocal.ServerWriteSnapshot(0, 1, out, nullptr, 0);
    // Acknowledging the snapshot gives the entities placed so far a base state for client 0. The
    // next entity is placed after this on purpose, so it has none.
    ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, 1));
    zkEntity* fresh = place("fresh", near + zkVec3(0, 0, 10));  // never acknowledged
    const int changedBase = gameLocal.clientEntityStates[0][changed->entityNumber]->state.GetNumBitsWritten();
    ASSERT_GT(changedBase, 0);

    gameLocal.snapshotList.Clear();
    // The bit counts are set by hand, and the list order is the order in which the names are
    // expected. The far entity has bits and a base state, so its distance of 1000 against the
    // radius of 100 is what keeps it out.
    const std::pair<zkEntity*, int> listed[] = {{changed, 21}, {still, 0}, {fresh, 12}, {far, 5}};
    for (const auto& [ent, bits] : listed) {
        ent->snapshotBitCount = bits;
        ent->snapshotListNode.AddToEnd(gameLocal.snapshotList);
    }
    ScopedCVarValue radius(net_clientShowSnapshotRadius, 100);
    struct Case {
        int mode;
        std::vector<std::string> names;
    };
    // Mode 1 shows entities with bits in the snapshot, which drops the one with 0. Mode 2 shows
    // those with an acknowledged state, which drops the fresh one. Mode 3 shows both kinds.
    const Case cases[] = {
        {0, {}},
        {1, {"changed", "fresh"}},
        {2, {"changed", "still"}},
        {3, {"changed", "still", "fresh"}},
    };
    for (const Case& c : cases) {
        ScopedCVarValue mode(net_clientShowSnapshot, c.mode);
        world.drawn.clear();
        gameLocal.DrawSnapshotDebug(0);
        std::vector<std::string> names;
        int bounds = 0;
        for (const std::string& line : world.drawn) {
            if (line.rfind("bounds", 0) == 0) {
                bounds++;
            } else if (line.rfind("text ", 0) == 0) {
                const size_t colon = line.find(": ");
                // In "text 5: changed (2,5 bytes" the name starts two characters after the colon
                // and ends before " (", hence the length less the colon and its space.
                names.push_back(line.substr(colon + 2, line.find(" (") - colon - 2));
            }
        }
        EXPECT_EQ(names, c.names) << "mode " << c.mode;
        EXPECT_EQ(bounds, static_cast<int>(c.names.size())) << "mode " << c.mode;
    }
    ScopedCVarValue all(net_clientShowSnapshot, 3);
    world.drawn.clear();
    gameLocal.DrawSnapshotDebug(0);
    // Sizes print as whole bytes and leftover bits: 21 bits are 21 >> 3 = 2 bytes and 21 & 7 = 5
    // bits, shown as "2,5". The base state's size is split the same way.
    const std::string expected = FormatTemp("text %d: changed (2,5 bytes of %d,%d)\n", changed->entityNumber,
                                            changedBase >> 3, changedBase & 7);
    bool found = false;
    for (const std::string& line : world.drawn) {
        found = found || line.rfind(expected, 0) == 0;
    }
    EXPECT_TRUE(found) << expected;
    ASSERT_TRUE(gameLocal.entities[0]->IsType(zkPlayer::Type));
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    // A turned and rolled view, so texts drawn with an identity axis would fail the comparison.
    player->viewAngles = zkAngles(0.0f, 90.0f, 90.0f);
    TextAxisWorld<OneAreaWorld> texts;
    gameRenderWorld = &texts;
    gameLocal.DrawSnapshotDebug(0);
    // Put back before the assertions, since a failing ASSERT returns at once and would leave the
    // global pointing at a local world.
    gameRenderWorld = &world;
    ASSERT_FALSE(texts.axes.empty());
    for (const zkMat3& axis : texts.axes) {
        EXPECT_TRUE(axis == player->viewAngles.ToMat3()) << "the texts face the player's view";
    }
    gameLocal.snapshotList.Clear();
}

}  // namespace
