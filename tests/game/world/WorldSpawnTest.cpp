// The world entity: the map's script and its "call" functions start in
// threads of their own at the next thread service, gravity and stamina
// come from its keys, and it cannot be removed.

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/script/Thread.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// The cvars the world's keys set are records of the test's own.
class WorldSpawn : public MapLogicTest {
protected:
    // One test switches the global isMultiplayer on, so it is put back to false here, before the
    // base class tears down, and no later test inherits it.
    void TearDown() override {
        gameLocal.isMultiplayer = false;
        MapLogicTest::TearDown();
    }
    StoringCVar gravity{g_gravity, 0};
    StoringCVar stamina{pm_stamina, 24};
};

// The extension is looked for only behind the last slash or backslash. In "maps/x.y/b" the only
// dot belongs to the directory, so ".script" is appended and nothing is cut.
TEST(WorldSpawnScriptName, OnlyTheLastComponentsExtensionIsReplaced) {
    const struct {
        const char* map;
        const char* script;
    } cases[] = {
        {"maps/a.map", "maps/a.script"},
        {"maps/x.y/b", "maps/x.y/b.script"},  // cutting at the last "." of the whole name gave "maps/x.script"
        {"maps/x.y/b.map", "maps/x.y/b.script"},
        {"maps/plain", "maps/plain.script"},
        {"maps\\win.dir\\c", "maps\\win.dir\\c.script"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(zkWorldspawn::MapScriptName(c.map).c_str(), c.script) << c.map;
    }
}

TEST_F(WorldSpawn, MainRunsBeforeTheCallFunctionsAtTheNextThreadService) {
    // Each function shifts order one decimal place and adds its own digit, so the value records
    // sequence and count: 0, then 1, 12, 123. Swapped call keys would give 132, and a function run
    // twice would leave an extra digit.
    StartWorld({{"call1", "second"}, {"call2", "third"}},
               "float order;\n"
               "void main() { order = order * 10 + 1; }\n"
               "void second() { order = order * 10 + 2; }\n"
               "void third() { order = order * 10 + 3; }\n");
    ASSERT_EQ(gameLocal.worldEntity, gameLocal.entities[WORLD_ENTITY_NUMBER]);
    EXPECT_EQ(ScriptFloat("order"), 0.0f) << "nothing runs inside the spawn";
    Frame();
    EXPECT_EQ(ScriptFloat("order"), 123.0f) << "main first, then the call keys in dictionary order";
}

TEST_F(WorldSpawn, AMapWithoutAScriptStartsAndItsCallKeysRunCompiledFunctions) {
    StartWorld({{"call", "spawn_test"}});
    EXPECT_EQ(Output().find("maps/logic.script"), std::string::npos) << Output();
    // Taken after the spawn and before the frame, so it includes the waiting call thread.
    // Comparing against it leaves room for other threads that may exist.
    const int pending = zkThread::NumThreads();
    Frame();
    EXPECT_EQ(zkThread::NumThreads(), pending - 1) << "the call key's thread ran at the thread service and ended";
}

TEST_F(WorldSpawn, ACallKeyNamingNoFunctionStopsTheMap) {
    // The throw comes out of StartWorld itself, with no Frame() needed: the function name is
    // looked up during the spawn.
    EXPECT_THROW(StartWorld({{"call_missing", "no_such_function"}}), zkException);
    EXPECT_EQ(TestHost().common.errors.back(),
              "Function 'no_such_function' not found in script for 'call_missing' key on worldspawn");
}

TEST_F(WorldSpawn, GravityAndStaminaComeFromTheWorldsKeys) {
    StartWorld({{"gravity", "500"}, {"no_stamina", "1"}});
    EXPECT_EQ(g_gravity.GetFloat(), 500.0f);
    EXPECT_EQ(pm_stamina.GetFloat(), 0.0f);
    // Overwrites the 500 left by the spawn, since otherwise the check below would pass even if
    // Restore did nothing. Restore gets a null argument, so the value has to come from the
    // entity's keys.
    g_gravity.SetFloat(1.0f);
    gameLocal.worldEntity->Restore(nullptr);
    EXPECT_EQ(g_gravity.GetFloat(), 500.0f) << "a restore applies the settings again";
}

TEST_F(WorldSpawn, WithoutAGravityKeyTheDefaultApplies) {
    StartWorld();
    EXPECT_EQ(g_gravity.GetFloat(), STANDARD_GRAVITY);
}

TEST_F(WorldSpawn, MultiplayerKeepsTheGravityAtSpawnButARestoreAppliesIt) {
    StartWorld();
    // Switched on only after StartWorld, so the first spawn ran as single player and set the
    // default. The direct Spawn() below then meets a changed key in multiplayer.
    gameLocal.isMultiplayer = true;
    gameLocal.worldEntity->spawnArgs.Set("gravity", "500");
    gameLocal.worldEntity->Spawn();
    EXPECT_EQ(g_gravity.GetFloat(), STANDARD_GRAVITY) << "the spawn in single player set the default; multiplayer keeps it";
    gameLocal.worldEntity->Restore(nullptr);
    EXPECT_EQ(g_gravity.GetFloat(), 500.0f);
}

TEST_F(WorldSpawn, RemovingTheWorldIsAGameErrorAndTheWorldStays) {
    StartWorld();
    // Kept from before the events, so that the last check can tell that the same object still
    // holds the slot.
    zkWorldspawn* world = gameLocal.worldEntity;
    EXPECT_THROW(world->ProcessEvent(&EV_Remove), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Tried to remove world");
    EXPECT_THROW(world->ProcessEvent(&EV_ImmediateRemove), zkException);
    EXPECT_EQ(gameLocal.entities[WORLD_ENTITY_NUMBER], world);
}

}  // namespace
