// The map life cycle: start, the held map file, locations, restart in
// place and shutdown.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "game/script/Thread.h"
#include "game/world/Light.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/Event.h"
#include "game/world/PlayerStart.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/SessionStoppingCommon.h"

namespace {

// A map entity that brings a companion along on a server only, as a placed
// grenade brings the creature a client is sent rather than making it.
class ServerEscorted : public zkEntity {
    ZK_CLASS_PROTOTYPE(ServerEscorted)

public:
    // The companion is spawned from inside this entity's own spawn, so on a server it takes its
    // slot and spawn count before the next map entity is reached. A client skips it, which leaves
    // the two machines spawning different numbers of entities from one map.
    void Spawn() {
        if (!gameLocal.isClient) {
            zkDict args;
            args.Set("classname", "light");
            gameLocal.SpawnEntityDef(args);
        }
    }
};

}  // namespace

// The declaration makes the class known to the type system by name, with no event handlers of its
// own, so that an entityDef can ask for it through "spawnclass".
ZK_CLASS_DECLARATION(zkEntity, ServerEscorted)
ZK_END_CLASS

namespace {

using GameMap = GameWorldTest;

// The death-walk map of the tests: a world and one lamp, "beyond_lamp".
constexpr const char* DEATH_WALK_MAP_TEXT = "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                                            "{\n\"classname\" \"light\"\n\"name\" \"beyond_lamp\"\n}\n";

// True when the lines appear in the text in this order.
::testing::AssertionResult InOrder(const std::string& text, std::initializer_list<const char*> lines) {
    // Position from which the next line is searched; it only moves forward, which is what makes
    // the check one of order. An empty list of lines passes.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing after position " << at << ": " << line << "\n" << text;
        }
        // The search resumes one character past the start of the match, not past its end. A line
        // listed twice therefore needs two occurrences, but two different lines may overlap: "ab"
        // followed by "b" is found in the text "ab".
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GameMap, StartRunsItsStepsInOrderAndLeavesTheMapRunning) {
    StartGame();
    // Starting the game prints as well. Clearing here leaves only the map start in the output that
    // InOrder searches.
    TestHost().common.Clear();
    StartMap();
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
    EXPECT_EQ(gameRenderWorld, &renderWorld);
    EXPECT_EQ(gameSoundWorld, &soundWorld);
    EXPECT_STREQ(gameLocal.mapFileName.c_str(), "maps/tiny");
    EXPECT_TRUE(InOrder(Output(), {"----------- Game Map Init ------------\n", "Spawning entities\n",
                                   "...7 entities spawned, 2 inhibited\n\n", "==== Processing events ====\n",
                                   "--------------------------------------\n"}));
    // The whole call list is compared, so an extra or reordered call to the render world fails
    // too; the collision check below looks only at its first call.
    EXPECT_EQ(renderWorld.calls, (std::vector<std::string>{"GameMapLoaded maps/tiny", "GameMapReady"}));
    EXPECT_EQ(collision.calls.front(), "LoadMap maps/tiny");
    EXPECT_EQ(soundWorld.calls,
              (std::vector<std::string>{"ClearAllSoundEmitters", "FadeSoundClasses 0 0 0.5", "SetSpiritWalkMode 0",
                                        "SetDialogMode 0"}));
    // The world (4094) raised the count first, so the slot at 32 that followed did not.
    EXPECT_EQ(gameLocal.entitySlotsUsed, MAX_CLIENTS + 5);
    EXPECT_EQ(gameLocal.spawnCounterAtPopulate, gameLocal.spawnCounter);
    ASSERT_NE(gameLocal.frameCommandsThread, nullptr);
    EXPECT_STREQ(gameLocal.frameCommandsThread->GetThreadName(), "frameCommands");
    EXPECT_NE(gameLocal.editEntities, nullptr);
    EXPECT_TRUE(gameLocal.clip.IsInitialized());
    EXPECT_EQ(gameLocal.vacuumArea, -1);
    // The cvar holds a positive strength and the vector points down, hence the minus sign on z.
    EXPECT_EQ(gameLocal.gravity, zkVec3(0.0f, 0.0f, -g_gravity.GetFloat()));
    EXPECT_EQ(gameLocal.playTimeStart, 0) << "single player starts a play-time segment";
    ASSERT_NE(gameLocal.worldEntity, nullptr);
    EXPECT_EQ(gameLocal.worldEntity->entityNumber, WORLD_ENTITY_NUMBER);
}

TEST_F(GameMap, AMissingMapStopsTheStart) {
    StartGame();
    // The error surfaces as an exception in the tests, so nothing after the failed load runs. The
    // message is read from the host's error list instead.
    EXPECT_THROW(StartMap("maps/absent"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Couldn't load maps/absent");
    // No file may stay held after a failed load, or a later start could take it for a map it can
    // reuse.
    EXPECT_EQ(gameLocal.mapFile, nullptr);
}

TEST_F(GameMap, TheSameMapUnchangedOnDiskIsNotParsedAgain) {
    StartGame();
    StartMap();
    const zkMapFile* held = gameLocal.mapFile;
    // The missing brushes serve as a marker: a file that is parsed again has them, a file that was
    // merely kept does not. This start only sets up that state for the checks below.
    EXPECT_FALSE(held->HasPrimitiveData()) << "the first start freed the brushes";
    StartMap();
    EXPECT_EQ(gameLocal.mapFile, held);
    // An equal pointer alone would not prove reuse, since a new object can land at the address of
    // a freed one. Brushes that are still absent do prove it.
    EXPECT_FALSE(gameLocal.mapFile->HasPrimitiveData());
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);

    // Only the timestamp changes, not the text, so the time stamp alone has to be enough to
    // trigger the new parse.
    TestHost().fileSystem.SetTimestamp("maps/tiny.map", 99);
    StartMap();
    EXPECT_TRUE(gameLocal.mapFile->HasPrimitiveData()) << "a file changed on disk is parsed again";
    EXPECT_NE(gameLocal.FindEntity("start"), nullptr);
}

TEST_F(GameMap, LocationsSpreadOverConnectedAreasAndAreListedWhenAsked) {
    StartGame();
    // Set before the start because the list is written while the map starts; the scoped value
    // lasts until the test ends.
    ScopedCVarValue printLocations(g_printlocations, 1);
    StartMap();
    ASSERT_EQ(gameLocal.numAreaLocations, 4);
    const zkEntity* hall = gameLocal.FindEntity("loc_hall");
    const zkEntity* cellar = gameLocal.FindEntity("loc_cellar");
    EXPECT_EQ(gameLocal.LocationForPoint(zkVec3(150.0f, 0.0f, 0.0f)), hall);
    EXPECT_EQ(gameLocal.LocationForPoint(zkVec3(350.0f, 0.0f, 0.0f)), cellar);
    // A point in no area has no location at all; it does not fall back to the nearest one.
    EXPECT_EQ(gameLocal.LocationForPoint(zkVec3(-5.0f, 0.0f, 0.0f)), nullptr);
    // Four areas share two locations: loc_hall covers 0 and 1, loc_cellar covers 2 and 3. The text
    // is compared byte for byte, including the padded index and the carriage returns.
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/tiny_areas.txt"),
              "   0: loc_hall\r\n   1: loc_hall\r\n   2: loc_cellar\r\n   3: loc_cellar\r\n");
}

TEST_F(GameMap, ALocationOutsideEveryAreaIsReportedAndOneInAClaimedAreaOverlaps) {
    std::string map = ReadTestData("game/maps/tiny.map");
    // Both locations go after the entities of the tiny map. The first lies at x = -50, outside
    // every area; the second at x = 150, which loc_hall already covers.
    map += "{\n\"classname\" \"info_location\"\n\"name\" \"loc_outside\"\n\"origin\" \"-50 0 0\"\n}\n"
           "{\n\"classname\" \"info_location\"\n\"name\" \"loc_late\"\n\"origin\" \"150 0 0\"\n}\n";
    TestHost().fileSystem.AddFile("maps/locations.map", map);
    StartGame();
    ScopedCVarValue developerMode(developer, 1);
    StartMap("maps/locations");
    EXPECT_NE(Output().find("SpreadLocations: location 'loc_outside' is not in a valid area\n"), std::string::npos);
    EXPECT_NE(Output().find("location entity 'loc_late' overlaps 'loc_hall'\n"), std::string::npos) << Output();
    // The overlap is reported but changes nothing: the location that claimed the area first keeps
    // it.
    EXPECT_EQ(gameLocal.LocationForPoint(zkVec3(150.0f, 0.0f, 0.0f)), gameLocal.FindEntity("loc_hall"));
}

TEST_F(GameMap, RestartKeepsThePlayersRebuildsTheRestAndKeepsSpawnCountsGrowing) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkEntity* player = gameLocal.entities[0];
    ASSERT_NE(player, nullptr);
    int highestBefore = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        // Takes the highest count over the slots, whichever entity holds it, because the count
        // drawn after the restart must exceed them all and not just the one in its own slot.
        highestBefore = std::max(highestBefore, gameLocal.entitySpawnCounts[i]);
    }
    TestHost().common.Clear();

    gameLocal.MapRestart();
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
    EXPECT_TRUE(InOrder(Output(), {"----------- Game Map Restart ------------\n", "Spawning entities\n",
                                   "==== Processing events ====\n", "--------------------------------------\n"}));
    // The pointer is compared, not just the name: the player must be the same object, not a new
    // one spawned into slot 0.
    EXPECT_EQ(gameLocal.entities[0], player);
    EXPECT_EQ(gameLocal.FindEntity("player1"), player) << "kept players are back in the name hash";
    ASSERT_NE(gameLocal.entities[WORLD_ENTITY_NUMBER], nullptr);
    EXPECT_NE(gameLocal.FindEntity("start"), nullptr);

    zkDict args;
    args.Set("classname", "light");
    zkEntity* late = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &late));
    // Slot numbers are used again after a restart. A reference made of slot and spawn count can
    // tell the old entity from the new one only if the counts never start over.
    EXPECT_GT(gameLocal.entitySpawnCounts[late->entityNumber], highestBefore);
}

// Two escorted entities, then the entities every machine makes alike.
constexpr const char* ESCORTED_MAP_TEXT =
    "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
    "{\n\"classname\" \"escorted_thing\"\n\"name\" \"first_escorted\"\n}\n"
    "{\n\"classname\" \"escorted_thing\"\n\"name\" \"second_escorted\"\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"name\" \"start_after\"\n\"origin\" \"50 10 0\"\n}\n"
    "{\n\"classname\" \"light\"\n\"name\" \"lamp_after\"\n}\n";
// These must match the "name" keys in the map text above. The companions have no name there and
// are left out, since they exist on the server only.
const char* const ESCORTED_MAP_NAMES[] = {"first_escorted", "second_escorted", "start_after", "lamp_after"};

// The slot and spawn count of each of the map's named entities.
std::vector<std::pair<int, int>> EscortedMapNumbering() {
    std::vector<std::pair<int, int>> numbering;
    for (const char* name : ESCORTED_MAP_NAMES) {
        const zkEntity* ent = gameLocal.FindEntity(name);
        numbering.emplace_back(ent != nullptr ? ent->entityNumber : -1,
                               ent != nullptr ? gameLocal.entitySpawnCounts[ent->entityNumber] : -1);
    }
    return numbering;
}

int CountOfType(const zkTypeRecord& type) {
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        count += ent->IsType(type) ? 1 : 0;
    }
    return count;
}

// A client reads the server's snapshots by slot and spawn count: the map's
// own entities must have the same ones on both, though a server makes more
// while the map spawns; and they keep them through a restart.
TEST_F(GameMap, ANetworkGameNumbersTheMapsEntitiesAlikeOnServerAndClient) {
    decls.AddDefinitions(R"(entityDef escorted_thing { "spawnclass" "ServerEscorted" })");
    TestHost().fileSystem.AddFile("maps/escorted.map", ESCORTED_MAP_TEXT);
    StartGame();
    // The two flags are server and client: this start is a server, and the later one swaps them to
    // become a client of the same map.
    gameLocal.InitFromMap("maps/escorted", &renderWorld, &soundWorld, true, false, 0);
    const std::vector<std::pair<int, int>> onServer = EscortedMapNumbering();
    ASSERT_EQ(CountOfType(zkLight::Type), 3) << "the lamp and the two companions";
    // Rules out the -1 pairs of missing entities. Without this, a map that spawned none of them on
    // either side would still compare equal. Slots below MAX_CLIENTS belong to players.
    for (const auto& [slot, count] : onServer) {
        EXPECT_GE(slot, MAX_CLIENTS);
        EXPECT_GT(count, 0);
    }
    gameLocal.MapRestart();
    // The restart makes the companions again too, so equal numbers show that they do not push the
    // map's own entities along the second time either.
    EXPECT_EQ(EscortedMapNumbering(), onServer) << "restarted";

    gameLocal.InitFromMap("maps/escorted", &renderWorld, &soundWorld, false, true, 0);
    // One light against three on the server shows that the two sides really spawned different
    // sets, without which the equal numbering below would prove little.
    EXPECT_EQ(CountOfType(zkLight::Type), 1) << "no companion on a client";
    EXPECT_EQ(EscortedMapNumbering(), onServer) << "on the client";

    // An entity spawned in play fills a slot the map left free, past the map's spawn counts.
    zkDict args;
    args.Set("classname", "light");
    zkEntity* late = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &late));
    for (const auto& [slot, count] : onServer) {
        EXPECT_NE(late->entityNumber, slot);
        EXPECT_GT(gameLocal.entitySpawnCounts[late->entityNumber], count);
    }
    EXPECT_LT(late->entityNumber, gameLocal.entitySlotsUsed);
}

TEST_F(GameMap, ShutdownDeletesEverythingAndForgetsTheWorlds) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    // The recorded calls of the start are dropped, so that the lists compared below hold only what
    // the shutdown did.
    renderWorld.calls.clear();
    soundWorld.calls.clear();
    TestHost().common.Clear();
    gameLocal.MapShutdown();
    EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
    EXPECT_EQ(gameRenderWorld, nullptr);
    EXPECT_EQ(gameSoundWorld, nullptr);
    EXPECT_STREQ(gameLocal.mapFileName.c_str(), "");
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        // Stops at the first slot still filled and prints its number, instead of reporting
        // thousands of them.
        ASSERT_EQ(gameLocal.entities[i], nullptr) << i;
    }
    EXPECT_EQ(gameLocal.spawnedList.Next(), nullptr);
    EXPECT_EQ(gameLocal.frameCommandsThread, nullptr);
    EXPECT_EQ(gameLocal.worldEntity, nullptr);
    EXPECT_FALSE(gameLocal.clip.IsInitialized());
    EXPECT_EQ(renderWorld.calls,
              (std::vector<std::string>{"DebugClearLines 0", "DebugClearPolygons 0", "GameMapShutdown"}));
    EXPECT_EQ(soundWorld.calls.front(), "ClearAllSoundEmitters");
    EXPECT_TRUE(InOrder(Output(), {"--------- Game Map Shutdown ----------\n", "--------------------------------------\n"}));
    EXPECT_NE(gameLocal.mapFile, nullptr) << "the map file stays for the next start";
}

// The world entity compiles the map script while it spawns: a compile error
// ends the map from inside that spawn, and the world goes with the map once.
TEST_F(GameMap, AMapScriptThatFailsToCompileEndsTheMapOnceWithItsMessage) {
    // The first line compiles and the second does not, so the compiler fails partway through the
    // file, while the world entity is still spawning.
    TestHost().fileSystem.AddFile("maps/tiny.script", "void main() { }\nthis is not a script;\n");
    StartGame();
    SessionStoppingCommon session;
    session.languageDict = TestHost().common.languageDict;
    zkCommon* const hostCommon = common;
    // Replaces the host only after the game has started, and gives it the same language
    // dictionary, so that the map start runs as before apart from how errors are handled.
    common = &session;
    try {
        StartMap();
        // ADD_FAILURE lets the test go on, where FAIL would return at once and leave the global
        // pointing at a local object that is gone.
        ADD_FAILURE() << "the map started";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("maps/tiny.script"), std::string::npos) << error.error;
    }
    // Must come before the ASSERT lines, which return from the test when they fail.
    common = hostCommon;
    ASSERT_EQ(session.errors.size(), 1u);
    EXPECT_NE(session.errors[0].find("\"this\" is not a type"), std::string::npos) << session.errors[0];
    // The test never calls MapShutdown itself, so the teardown seen here was brought about by the
    // error.
    EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
    EXPECT_EQ(gameLocal.entities[WORLD_ENTITY_NUMBER], nullptr);
    // The exception leaves from the middle of a spawn; an entry left here would still refer to the
    // deleted world when the next map starts.
    EXPECT_EQ(gameLocal.spawningObjects.Num(), 0);

    TestHost().fileSystem.AddFile("maps/tiny.script", "void main() { }\n");
    StartMap();
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING) << "the next map starts as usual";
    EXPECT_NE(gameLocal.worldEntity, nullptr);
}

// A map that ran out of events is shut down by the engine after the error: the teardown's own posts
// (a master removing what rides on it) must not raise a second error that hides the first.
TEST_F(GameMap, ShutdownAfterTheEventPoolRanOutRaisesNoSecondError) {
    StartTinyMap();
    zkEntity* carrier = SpawnPlain("carrier");
    zkEntity* rider = SpawnPlain("rider");
    // The binding gives the teardown a master with a rider, the case in which it posts events of
    // its own.
    rider->Bind(carrier, false);
    std::string error;
    try {
        // Runs MAX_EVENTS + 1 times, so the pool overflows even if it was empty at first. No frame
        // runs in between and the delay is long, so none of the events is delivered and given
        // back.
        for (int i = 0; i <= MAX_EVENTS; i++) {
            carrier->PostEventMS(&EV_Remove, 100000);
        }
    } catch (const zkException& raised) {
        error = raised.error;
    }
    EXPECT_EQ(error, "zkEvent::Alloc : No more free events (posting 'remove' on entity 'carrier')");
    // An error could be recorded without an exception reaching the test, so the count is compared
    // as well.
    const size_t errors = TestHost().common.errors.size();
    EXPECT_NO_THROW(gameLocal.MapShutdown());
    EXPECT_EQ(TestHost().common.errors.size(), errors);
    EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        ASSERT_EQ(gameLocal.entities[i], nullptr) << i;
    }
}

TEST_F(GameMap, ADeathWalkMapAddsItsEntitiesAndItsWorldsClipModelUnlessItsFileIsMissing) {
    TestHost().fileSystem.AddFile("maps/beyond.map", DEATH_WALK_MAP_TEXT);
    // The model stays available in both cases below. In the second, it is therefore the missing
    // map file that leaves the clip model unset.
    collision.models.insert("dw_worldmap");
    StartGame();
    gameLocal.serverInfo.Set("shouldappendlevel", "1");
    struct Case {
        const char* deathWalkMap;
        bool lampSpawned;
    };
    for (const Case& c : {Case{"maps/beyond", true}, Case{"maps/missing", false}}) {
        gameLocal.serverInfo.Set("deathwalkmap", c.deathWalkMap);
        StartMap();
        // The flag follows the server setting, not whether the file was found, so it is true for
        // the missing map too.
        EXPECT_TRUE(gameLocal.appendDeathWalkMap) << c.deathWalkMap;
        EXPECT_EQ(gameLocal.deathWalkMapFile, nullptr) << "parsed, spawned and dropped";
        EXPECT_EQ(gameLocal.FindEntity("beyond_lamp") != nullptr, c.lampSpawned) << c.deathWalkMap;
        EXPECT_EQ(gameLocal.deathWalkClipModel != nullptr, c.lampSpawned) << c.deathWalkMap;
        if (gameLocal.deathWalkClipModel != nullptr) {
            ASSERT_NE(gameLocal.deathWalkClipModel->GetCollisionModel(), nullptr);
            EXPECT_STREQ(gameLocal.deathWalkClipModel->GetCollisionModel()->GetName(), "dw_worldmap");
            EXPECT_EQ(gameLocal.deathWalkClipModel->GetOwner(), gameLocal.entities[WORLD_ENTITY_NUMBER]);
        }
        EXPECT_NE(gameLocal.FindEntity("start"), nullptr) << "the main map is still the map";
        // Ends each case with no map, so that the clip model of the first cannot be mistaken for
        // one made in the second.
        gameLocal.MapShutdown();
        EXPECT_EQ(gameLocal.deathWalkClipModel, nullptr);
    }
}

// An entity of the death-walk map that raises a game error ends the map start; the main map's
// file is held again, for the next start to reuse, and the death-walk file is dropped.
TEST_F(GameMap, AGameErrorInTheDeathWalkMapGivesTheMainMapFileBack) {
    // The light asks for slot 4094, which the world entity of the main map already holds, and that
    // raises the game error.
    TestHost().fileSystem.AddFile("maps/beyond.map", "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                                                     "{\n\"classname\" \"light\"\n\"spawn_entnum\" \"4094\"\n}\n");
    StartGame();
    gameLocal.serverInfo.Set("shouldappendlevel", "1");
    gameLocal.serverInfo.Set("deathwalkmap", "maps/beyond");
    EXPECT_THROW(StartMap(), zkException);
    ASSERT_NE(gameLocal.mapFile, nullptr);
    EXPECT_STREQ(gameLocal.mapFile->GetName(), "maps/tiny");
    EXPECT_EQ(gameLocal.deathWalkMapFile, nullptr);

    const zkMapFile* held = gameLocal.mapFile;
    // Without the death-walk map the second start has nothing to fail on, and shows whether the
    // held main map is usable.
    gameLocal.serverInfo.Set("shouldappendlevel", "0");
    StartMap();
    EXPECT_EQ(gameLocal.mapFile, held) << "the held main map is reused";
    EXPECT_EQ(gameLocal.gameState, GS_RUNNING);
}

// A start whose main map is missing has parsed its death-walk map already; the next start
// parses its own and frees the one left behind.
TEST_F(GameMap, AStartAfterAMissingMainMapFreesTheDeathWalkMapParsedForIt) {
    TestHost().fileSystem.AddFile("maps/beyond.map", DEATH_WALK_MAP_TEXT);
    collision.models.insert("dw_worldmap");
    StartGame();
    gameLocal.serverInfo.Set("shouldappendlevel", "1");
    gameLocal.serverInfo.Set("deathwalkmap", "maps/beyond");
    EXPECT_THROW(StartMap("maps/absent"), zkException);
    EXPECT_NE(gameLocal.deathWalkMapFile, nullptr) << "parsed before the main map was looked for";

    StartMap();
    EXPECT_EQ(gameLocal.deathWalkMapFile, nullptr);
    EXPECT_NE(gameLocal.FindEntity("beyond_lamp"), nullptr);
}

TEST_F(GameMap, PlayTimeAddsUpInSinglePlayerAndRestartsInMultiplayer) {
    StartTinyMap();
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    // Ten frames in a segment that began at 0, with nothing accumulated yet, give 10 *
    // USERCMD_MSEC.
    EXPECT_EQ(gameLocal.GetPlayTimeMs(), 10 * USERCMD_MSEC);
    StartMap();
    // The new start moves the finished segment into the accumulated time and opens another at 0,
    // so the total carries over from map to map.
    EXPECT_EQ(gameLocal.playTimeAccumulated, 10 * USERCMD_MSEC);
    EXPECT_EQ(gameLocal.playTimeStart, 0);
    StartMap("maps/tiny", true);
    // Multiplayer drops the single-player total, and -1 marks that no segment is running, as 0 is
    // a valid start time.
    EXPECT_EQ(gameLocal.playTimeAccumulated, 0);
    EXPECT_EQ(gameLocal.playTimeStart, -1) << "multiplayer starts no segment";
}

}  // namespace
