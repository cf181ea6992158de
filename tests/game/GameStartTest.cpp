// Game start and shutdown: the order of what start registers and prints,
// the navigation types, the failure without "aas_types", and what shutdown
// takes away again.

#include <gtest/gtest.h>

#include "baselib/mapfile/MapFile.h"
#include "game/ai/AASLocal.h"
#include "game/ai/ObstacleAvoidance.h"
#include "tests/game/GameWorldFixture.h"

namespace {

using GameStart = GameWorldTest;

// Starts the game once on the fixture's definitions and checks two kinds of result: the tables and
// registries that start fills, compared with exact lists so that order and extras count, and then
// the printed text. The later tests in this group start from the same state and take it apart
// again.
TEST_F(GameStart, StartRegistersInOrderAndPrintsTheBannersAndTheNavigationTypes) {
    StartGame();
    EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
    EXPECT_EQ(decls.registeredTypes, std::vector<std::string>{"model"});
    EXPECT_EQ(decls.folders, (std::vector<std::string>{"def.def", "fx.fx", "particles.prt", "af.af", "newpdas.pda"}));
    ASSERT_EQ(gameLocal.navigationTypeNames.Num(), 2);
    EXPECT_STREQ(gameLocal.navigationTypeNames[0].c_str(), "aas48");
    EXPECT_STREQ(gameLocal.navigationTypeNames[1].c_str(), "aas96");
    EXPECT_EQ(gameLocal.navigationAreas.Num(), 2);
    for (const char* name : {"listModelDefs", "printModelDefs"}) {
        const FakeCmdSystem::Command* command = commands.Find(name);
        ASSERT_NE(command, nullptr) << name;
        // An exact comparison, so any flag beyond these two would fail here too.
        EXPECT_EQ(command->flags, CMD_FL_GAME | CMD_FL_SYSTEM) << name;
    }
    EXPECT_NE(commands.Find("printModelDefs")->completion, nullptr);
    EXPECT_EQ(commands.Find("listModelDefs")->completion, nullptr);

    const std::string output = Output();
    // Each search begins where the previous line was found, so a banner printed too early is
    // reported as missing even though the text contains it. The count in "...2 aas types" agrees
    // with the two names checked above.
    size_t at = 0;
    for (const char* line : {"--------- Initializing Game ----------\n", "gamename: baseVesk-1\n", "gamedate: ",
                             "Initializing event system\n", "Initializing class hierarchy\n", "Initializing scripts\n",
                             "Compiled '/test/script/vesk_main.script': ",
                             "---------- Compile stats ----------\n", "   Functions: 12, ", "...2 aas types\n", "game initialized.\n",
                             "--------------------------------------\n"}) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << output;
        at = found;
    }
}

TEST_F(GameStart, WithoutTheNavigationTypesDefinitionStartIsAGameError) {
    // Drops the definitions that SetUp loaded and leaves only the world's, so the lookup of
    // "aas_types" has nothing to find. StartGame marks the game as started before it calls Init,
    // so TearDown still shuts down after the throw.
    decls.Clear();
    decls.AddDefinitions("entityDef worldspawn { \"spawnclass\" \"zkWorldspawn\" }");
    EXPECT_THROW(StartGame(), zkException);
    // Guards the next line, since back() on an empty vector is undefined.
    ASSERT_FALSE(TestHost().common.errors.empty());
    EXPECT_EQ(TestHost().common.errors.back(), "Unable to find entityDef for 'aas_types'");
    // A failed start must not look like a finished one, which ends in GS_NO_MAP.
    EXPECT_NE(gameLocal.gameState, GS_NO_MAP);
}

TEST_F(GameStart, ShutdownUndoesStartAndLeavesTheGameUninitialized) {
    StartGame();
    ASSERT_FALSE(commands.commands.empty());
    // Empties the output so that the shutdown banner can be expected at position 0.
    TestHost().common.Clear();
    gameLocal.Shutdown();
    // Shutdown also ends the base library the test program shares, so it is started again here.
    // Clearing the flag keeps TearDown from shutting the game down a second time.
    zkLib::Init();
    started = false;
    EXPECT_EQ(gameLocal.gameState, GS_UNINITIALIZED);
    EXPECT_EQ(commands.Find("listModelDefs"), nullptr);
    // Commands without the game flag may stay; one that carries it must be gone, even when
    // combined with CMD_FL_SYSTEM.
    for (const FakeCmdSystem::Command& command : commands.commands) {
        EXPECT_EQ(command.flags & CMD_FL_GAME, 0) << command.name;
    }
    EXPECT_EQ(gameLocal.navigationAreas.Num(), 0);
    EXPECT_EQ(gameLocal.smokeParticles, nullptr);
    EXPECT_EQ(gameLocal.difficultyManager, nullptr);
    const std::string output = Output();
    EXPECT_EQ(output.find("------------ Game Shutdown -----------\n"), 0u) << output;
    // The map shutdown runs although no map was loaded, and it comes before the event system ends.
    EXPECT_LT(output.find("--------- Game Map Shutdown ----------\n"), output.find("Shutdown event system\n"));
    EXPECT_EQ(collision.calls.back(), "FreeMap");
}

TEST_F(GameStart, ShutdownFreesThePathNodePoolOfTheObstacleSearch) {
    StartGame();
    avoidanceObstacle_t box;
    // The box spans x -10 to 10 and y 40 to 60, its corners given clockwise. The path below runs
    // along y 0 with radius 5, well clear of it, yet the search still takes nodes from the pool.
    for (const zkVec2& corner : {zkVec2(-10, 40), zkVec2(-10, 60), zkVec2(10, 60), zkVec2(10, 40)}) {
        box.winding.AddPoint(corner);
    }
    box.winding.GetBounds(box.bounds);
    const zkVec2 searchBounds[2] = {zkVec2(-300, -300), zkVec2(300, 300)};
    zkVec3 steer;
    zkEntity* first = nullptr;
    FindPathAmongObstacles(&box, 1, searchBounds, zkVec2(-50, 0), zkVec2(50, 0), 5.0f, zkVec3(0, 0, 0), steer, &first);
    // Without blocks in the pool at this point, the zero after shutdown would prove nothing.
    ASSERT_GT(PathNodeBlocks(), 0);
    gameLocal.Shutdown();
    zkLib::Init();
    started = false;
    EXPECT_EQ(PathNodeBlocks(), 0);
}

TEST_F(GameStart, ShutdownOfAModuleNeverBoundDoesNothing) {
    // Binds the module to value-initialized imports that carry only the version, so it has no
    // engine services to call.
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    GetGameAPI(&imports);
    // Any state other than GS_UNINITIALIZED would do: a shutdown that ran would change it.
    gameLocal.gameState = GS_NO_MAP;
    gameLocal.Shutdown();
    // Restores the test host before TearDown goes on using the game.
    BindGameToTestHost();
    EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
    EXPECT_EQ(Output(), "");
}

// Clear only resets fields, so code that owns a map file or navigation area must free it before
// calling Clear, or the pointer is lost.
TEST_F(GameStart, ClearForgetsPointersWithoutDeletingThem) {
    auto* mapFile = new zkMapFile;
    auto* aas = new zkAASLocal;
    gameLocal.mapFile = mapFile;
    gameLocal.navigationAreas.Append(aas);
    gameLocal.gameState = GS_RUNNING;
    gameLocal.Clear();
    EXPECT_EQ(gameLocal.mapFile, nullptr);
    EXPECT_EQ(gameLocal.navigationAreas.Num(), 0);
    EXPECT_EQ(gameLocal.gameState, GS_UNINITIALIZED);
    EXPECT_EQ(gameLocal.spawnCounter, INITIAL_SPAWN_COUNT);
    // Gravity goes back to a unit vector pointing down, not to the strength a map uses.
    EXPECT_EQ(gameLocal.gravity, zkVec3(0.0f, 0.0f, -1.0f));
    // Still ours to delete: a second deletion would be reported by the address sanitizer.
    delete mapFile;
    delete aas;
}

// The state and the snapshot live on this test's stack, so Clear may only null the pointers and
// must not hand them to an allocator. Indices away from zero show that the arrays are reset beyond
// their first elements.
TEST_F(GameStart, ClearForgetsTheNetworkStateOfEveryClient) {
    entityNetState_t state{};
    clientSnapshot_t snapshot{};
    gameLocal.clientEntityStates[3][70] = &state;
    gameLocal.clientPVS[3][1] = 0x55;
    gameLocal.clientSnapshots[3] = &snapshot;
    gameLocal.eventQueue.Enqueue(gameLocal.eventQueue.Alloc(), zkNetEventQueue::QUEUE_APPEND);
    gameLocal.savedEventQueue.Enqueue(gameLocal.savedEventQueue.Alloc(), zkNetEventQueue::QUEUE_APPEND);
    gameLocal.lagometer[10][20][2] = 0xff;
    gameLocal.Clear();
    EXPECT_EQ(gameLocal.clientEntityStates[3][70], nullptr);
    EXPECT_EQ(gameLocal.clientPVS[3][1], 0);
    EXPECT_EQ(gameLocal.clientSnapshots[3], nullptr);
    EXPECT_EQ(gameLocal.eventQueue.Num(), 0);
    // The head pointer is checked besides the count, since a stale head would still reach old
    // events.
    EXPECT_EQ(gameLocal.eventQueue.Start(), nullptr);
    EXPECT_EQ(gameLocal.savedEventQueue.Num(), 0);
    EXPECT_EQ(gameLocal.lagometer[10][20][2], 0);
}

}  // namespace
