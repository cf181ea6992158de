#ifndef TESTS_GAME_HOST_GAMEHOST_H
#define TESTS_GAME_HOST_GAMEHOST_H

// A fake engine for the built game module: the engine's real command and
// cvar systems (fresh per test, with the program's own static cvars
// registered first, as the engine does), the test host's system and file
// system with the game's fixture script and map, a declaration manager
// holding the fixture definitions, and a recording common object. The module is loaded from disk
// with dlopen exactly as the engine loads it and unloaded after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "framework/Game.h"
#include "framework/GameAPI.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/GameFakes.h"
#include "tests/support/TestHost.h"

// Records like the test host's common and, when armed, raises the engine's
// recoverable error from inside a print, as an engine error raised during a
// module call would.
class zkRecordingCommon : public zkTestCommon {
public:
    std::string errorOnText;
    void Printf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
};

// The fixture definitions, and the player's body model ("models/player", the
// hips, chest and head joints of its "bone_" keys and "camera") made through
// the module's own model-definition type once the module registers it. The
// made definition goes before the module is unloaded.
class HostDecls : public FakeDeclManager {
public:
    ~HostDecls() override;
    void RegisterDeclType(const char* typeName, zkDeclType type, zkDeclAllocator allocator) override;
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override;
    void ReleaseMade();

    // The player's skeleton, handed to the module as its render model manager.
    animtest::SkeletonModels models;

private:
    zkDeclAllocator modelDefAllocator = nullptr;
    zkDecl* playerModelDef = nullptr;
    std::unique_ptr<zkDeclBase> playerModelRecord;
};

class GameHostTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the module and calls its export with the host's interfaces.
    gameAPIExports_t* Bind(int version = GAME_DLL_API_VERSION);
    // Binds and starts the game.
    zkGame* StartGame();
    // Runs a console line at once.
    void Run(const char* line);
    // Every completion the cvar system offers for the text.
    std::vector<std::string> Complete(const char* text);

    zkRecordingCommon hostCommon;
    std::unique_ptr<zkCmdSystemLocal> commands = std::make_unique<zkCmdSystemLocal>();
    std::unique_ptr<zkCVarSystemLocal> cvars = std::make_unique<zkCVarSystemLocal>();
    // The fixture definitions of tests/data/game, and a collision manager that knows their clip model.
    HostDecls decls;
    FakeCollisionModelManager collision;
    // Handed to the module when set before binding.
    zkRenderSystem* hostRenderSystem = nullptr;
    void* module = nullptr;
    zkGame* game = nullptr;
    bool gameStarted = false;

private:
    zkCmdSystem* savedCmdSystem = nullptr;
    zkCVarSystem* savedCVarSystem = nullptr;
    zkCVarSystem* savedLibCVarSystem = nullptr;
    zkCommon* savedCommon = nullptr;
    zkCommon* savedLibCommon = nullptr;
};

#endif
