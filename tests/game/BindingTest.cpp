// The export copies the engine's interfaces in record order at version 7
// and leaves them alone at any other version, always answering version 7.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/edit/GameEdit.h"
#include "tests/game/GameTestFixture.h"

// The game module's own pointers, declared here so the tests can read directly what GetGameAPI
// stored in them.
extern zkSys* sys;
extern zkNetworkSystem* networkSystem;
extern zkRenderSystem* renderSystem;
extern zkSoundSystem* soundSystem;
extern zkRenderModelManager* renderModelManager;
extern zkUserInterfaceManager* userInterfaceManager;
extern zkDeclManager* declManager;
extern zkAASFileManager* aasFileManager;
extern zkCollisionModelManager* collisionModelManager;

namespace {

// Must equal both the number of interface pointers from sys onwards in the imports and the length
// of the list in ModuleGlobals; a larger value would run past the struct.
constexpr int INTERFACE_COUNT = 13;

// Distinct, never dereferenced addresses, one per interface.
gameAPIImports_t SentinelImports(int version, uintptr_t base) {
    gameAPIImports_t imports{};
    imports.version = version;
    // Treats the interface members as one array starting at sys, which holds only while they are
    // adjacent pointers with nothing in between.
    void** pointers = reinterpret_cast<void**>(&imports.sys);
    for (int i = 0; i < INTERFACE_COUNT; i++) {
        // With base 0x10000 the first interface gets 0x10100 and the thirteenth 0x10D00, so two
        // swapped interfaces show up as a mismatch.
        pointers[i] = reinterpret_cast<void*>(base + 0x100 * (i + 1));
    }
    return imports;
}

void* const* ModuleGlobals() {
    // Static so that the returned pointer outlives the call; each call overwrites the same array,
    // so a caller that wants an earlier state must copy it.
    static void* globals[INTERFACE_COUNT];
    // The order has to follow the imports struct, because the tests compare the two index by
    // index.
    void* values[INTERFACE_COUNT] = {sys,
                                     common,
                                     cmdSystem,
                                     cvarSystem,
                                     fileSystem,
                                     networkSystem,
                                     renderSystem,
                                     soundSystem,
                                     renderModelManager,
                                     userInterfaceManager,
                                     declManager,
                                     aasFileManager,
                                     collisionModelManager};
    std::copy(values, values + INTERFACE_COUNT, globals);
    return globals;
}

class BindingTest : public testing::Test {
protected:
    // Whatever a test did, the game code and zkLib end up on the test host again.
    void TearDown() override { BindGameToTestHost(); }
};

TEST_F(BindingTest, Version7CopiesTheThirteenInterfacesInOrderAndSetsTheBaseLibrarysFour) {
    gameAPIImports_t imports = SentinelImports(GAME_DLL_API_VERSION, 0x10000);
    const gameAPIExports_t* exports = GetGameAPI(&imports);
    void* const* globals = ModuleGlobals();
    void* const* expected = reinterpret_cast<void* const*>(&imports.sys);
    for (int i = 0; i < INTERFACE_COUNT; i++) {
        EXPECT_EQ(globals[i], expected[i]) << "interface " << i;
    }
    // The base library keeps pointers of its own, which the same call has to set.
    EXPECT_EQ(static_cast<void*>(zkLib::sys), static_cast<void*>(imports.sys));
    EXPECT_EQ(static_cast<void*>(zkLib::common), static_cast<void*>(imports.common));
    EXPECT_EQ(static_cast<void*>(zkLib::cvarSystem), static_cast<void*>(imports.cvarSystem));
    EXPECT_EQ(static_cast<void*>(zkLib::fileSystem), static_cast<void*>(imports.fileSystem));
    // The sentinels point at no objects, so the host goes back in before anything can call through
    // them.
    BindGameToTestHost();
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(exports->version, GAME_DLL_API_VERSION);
    EXPECT_EQ(exports->game, static_cast<zkGame*>(&gameLocal));
    EXPECT_EQ(exports->gameEdit, static_cast<zkGameEdit*>(&gameEditLocal));
}

TEST_F(BindingTest, AnotherVersionLeavesTheInterfacesButStillAnswersSeven) {
    // Starts from a known binding and keeps its export pointer for the comparison below.
    const gameAPIExports_t* bound = BindGameToTestHost();
    void* before[INTERFACE_COUNT];
    // A copy is needed because the next ModuleGlobals call refills the array it returns.
    std::copy(ModuleGlobals(), ModuleGlobals() + INTERFACE_COUNT, before);
    // A base other than the first test's gives addresses that match neither the host nor that
    // test's sentinels, so a wrongly copied pointer is noticed.
    gameAPIImports_t imports = SentinelImports(6, 0x20000);
    const gameAPIExports_t* exports = GetGameAPI(&imports);
    void* const* globals = ModuleGlobals();
    for (int i = 0; i < INTERFACE_COUNT; i++) {
        EXPECT_EQ(globals[i], before[i]) << "interface " << i;
    }
    EXPECT_EQ(static_cast<void*>(zkLib::common), static_cast<void*>(&TestHost().common));
    // Both calls hand out the same export record, whatever version was asked for.
    EXPECT_EQ(exports, bound);
    EXPECT_EQ(exports->version, GAME_DLL_API_VERSION);
    EXPECT_EQ(exports->game, static_cast<zkGame*>(&gameLocal));
}

TEST(GameObjectTest, ClearResetsTheGameObjectAndFreesEverySlot) {
    EXPECT_EQ(ENTITY_SLOT_COUNT, 8192);
    EXPECT_EQ(WORLD_ENTITY_NUMBER, 4094);
    EXPECT_EQ(NO_ENTITY_NUMBER, 4095);
    // Dirties the fields first, so that the checks after Clear cannot pass merely because the
    // object was fresh.
    gameLocal.gameState = GS_RUNNING;
    gameLocal.isNewClientFrame = false;
    gameLocal.clientSmoothingFactor = 0.5f;
    gameLocal.playTimeStart = 30;
    gameLocal.spawnCounter = 99;
    gameLocal.gravity.Set(1.0f, 2.0f, 3.0f);
    gameLocal.Clear();
    EXPECT_EQ(gameLocal.gameState, GS_UNINITIALIZED);
    EXPECT_TRUE(gameLocal.isNewClientFrame);
    EXPECT_EQ(gameLocal.clientSmoothingFactor, 0.1f);
    EXPECT_EQ(gameLocal.playTimeStart, -1);
    EXPECT_EQ(gameLocal.spawnCounter, INITIAL_SPAWN_COUNT);
    EXPECT_EQ(gameLocal.gravity.z, -1.0f);
    EXPECT_EQ(gameLocal.gravity.x, 0.0f);
    EXPECT_EQ(gameLocal.entitySpawnCounts[123], -1);
    // The handle is 5 * 8192 + 123 = 41083: slot 123 in the low 13 bits, spawn count 5 above them.
    // The cleared slot's count is -1, so the handle finds nothing.
    EXPECT_EQ(gameLocal.EntityForHandle((5 << 13) | 123), nullptr);
    // A start time of -1 yields 0 rather than a span counted from -1.
    EXPECT_EQ(gameLocal.GetPlayTimeMs(), 0);
}

}  // namespace
