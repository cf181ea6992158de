/*
 * Runs the game module inside a test program, with the test in the engine's place. SetUp puts test
 * command, cvar and common systems behind the global pointers, Bind loads the shared library and
 * hands it these systems and the fakes through the import table, StartGame initialises the game,
 * and TearDown takes it all down again. HostDecls adds a player model definition made on demand by
 * the registered allocator, which is why it must be released before the library is closed.
 */
#include "tests/game/host/GameHost.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#include "baselib/core/Lib.h"
#include "framework/CVar.h"
#include "game/GameLocal.h"
#include "tests/engine/EnginePaths.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The program's static cvar list as loaded, before the first registration marks it.
zkCVar* LoadedProgramCVars() {
    // Filled on the first call and kept, so later tests get the same list head after registration
    // has changed staticVars.
    static zkCVar* const head = zkCVar::staticVars;
    return head;
}

// The completion callback is a plain function without a context argument, so the entries are
// gathered in this shared list.
std::vector<std::string>& Completions() {
    static std::vector<std::string> items;
    return items;
}

void AddCompletion(const char* text) { Completions().emplace_back(text); }

}  // namespace

namespace {
constexpr const char* PLAYER_MODEL_DEF = "models/player";
constexpr const char* PLAYER_MESH = "models/player.md5mesh";
constexpr const char* PLAYER_MODEL_TEXT = "{ mesh models/player.md5mesh }";
}  // namespace

HostDecls::~HostDecls() { ReleaseMade(); }

void HostDecls::RegisterDeclType(const char* typeName, zkDeclType type, zkDeclAllocator allocator) {
    FakeDeclManager::RegisterDeclType(typeName, type, allocator);
    if (type == DECL_MODELDEF) {
        modelDefAllocator = allocator;
    }
}

const zkDecl* HostDecls::FindType(zkDeclType type, const char* name, bool makeDefault) {
    // Until an allocator is registered, or for a name other than the player's, the base fake
    // answers. The definition is made once, and later calls get the same pointer until
    // ReleaseMade.
    if (type != DECL_MODELDEF || name == nullptr || std::string(name) != PLAYER_MODEL_DEF ||
        modelDefAllocator == nullptr) {
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
    if (playerModelDef == nullptr) {
        // The mesh has to exist before Parse, since the definition's text names it.
        if (models.models.count(PLAYER_MESH) == 0) {
            models.models[PLAYER_MESH] = std::make_unique<animtest::SkeletonModel>(
                PLAYER_MESH, std::vector<animtest::JointSpec>{{"origin", -1, 0, 0}, {"hips", 0, 0, 0},
                                                              {"chest", 1, 0, 0}, {"head", 2, 0, 0},
                                                              {"camera", 3, 0, 0}});
        }
        playerModelRecord = std::make_unique<NamedDeclBase>(PLAYER_MODEL_DEF, DECL_MODELDEF, 0, false);
        playerModelDef = modelDefAllocator();
        playerModelDef->base = playerModelRecord.get();
        playerModelDef->Parse(PLAYER_MODEL_TEXT, static_cast<int>(std::string(PLAYER_MODEL_TEXT).size()));
    }
    return playerModelDef;
}

void HostDecls::ReleaseMade() {
    // The definition holds a raw pointer to the record, so it goes first. Nulling the pointer lets
    // the destructor run this again after TearDown.
    delete playerModelDef;
    playerModelDef = nullptr;
    playerModelRecord.reset();
    modelDefAllocator = nullptr;
}

void zkRecordingCommon::Printf(const char* fmt, ...) {
    char text[8192];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // An empty errorOnText would be found in any text, so it is ruled out first and means off.
    if (!errorOnText.empty() && std::string(text).find(errorOnText) != std::string::npos) {
        Error("%s", text);
    }
    zkTestCommon::Printf("%s", text);
}

void GameHostTest::SetUp() {
    LoadedProgramCVars();
    savedCmdSystem = cmdSystem;
    savedCVarSystem = cvarSystem;
    savedLibCVarSystem = zkLib::cvarSystem;
    savedCommon = common;
    savedLibCommon = zkLib::common;
    cmdSystem = commands.get();
    cvarSystem = cvars.get();
    zkLib::cvarSystem = cvars.get();
    common = &hostCommon;
    zkLib::common = &hostCommon;
    commands->Init();
    cvars->Init();
    // Registration changes the static list, so its head is put back for the program's cvars to
    // register with this test's system too.
    zkCVar::staticVars = LoadedProgramCVars();
    zkCVar::RegisterStaticVars(cvars.get());
    hostCommon.Clear();
    decls.AddDefinitions(testenvironment::ReadTestData("game/def/test.def"));
    TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT,
                                  testenvironment::ReadTestData("game/script/vesk_main.script"));
    TestHost().fileSystem.AddFile("script/tolm_defs.script", testenvironment::ReadTestData("game/script/tolm_defs.script"));
    collision.models.insert("models/crate_clip");
}

void GameHostTest::TearDown() {
    if (gameStarted) {
        game->Shutdown();
    }
    // The module's objects go while its code is still loaded.
    decls.ReleaseMade();
    if (module != nullptr) {
        dlclose(module);
    }
    cvars->Shutdown();
    commands->Shutdown();
    cmdSystem = savedCmdSystem;
    cvarSystem = savedCVarSystem;
    zkLib::cvarSystem = savedLibCVarSystem;
    common = savedCommon;
    zkLib::common = savedLibCommon;
}

gameAPIExports_t* GameHostTest::Bind(int version) {
    // RTLD_NOW makes an unresolved function fail here instead of at its first use, and RTLD_LOCAL
    // keeps the module's symbols from resolving references in libraries loaded later.
    module = dlopen(enginetest::GameModule().c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (module == nullptr) {
        return nullptr;
    }
    auto getGameAPI = reinterpret_cast<GetGameAPI_t>(dlsym(module, GAME_API_ENTRY_POINT));
    EXPECT_NE(getGameAPI, nullptr);
    gameAPIImports_t imports{};
    imports.version = version;
    imports.sys = &TestHost().sys;
    imports.common = &hostCommon;
    imports.cmdSystem = commands.get();
    imports.cvarSystem = cvars.get();
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = &decls;
    imports.collisionModelManager = &collision;
    imports.renderSystem = hostRenderSystem;
    imports.renderModelManager = &decls.models;
    gameAPIExports_t* exports = getGameAPI(&imports);
    game = exports->game;
    return exports;
}

zkGame* GameHostTest::StartGame() {
    Bind();
    game->Init();
    // Set after Init, so TearDown calls Shutdown only on a game that got through it.
    gameStarted = true;
    return game;
}

// CMD_EXEC_NOW runs the line before returning, so a test can check its effect at once.
void GameHostTest::Run(const char* line) { commands->BufferCommandText(CMD_EXEC_NOW, line); }

std::vector<std::string> GameHostTest::Complete(const char* text) {
    // Emptied first because the list outlives the call; the caller gets a copy.
    Completions().clear();
    cvars->CompleteValueArgs(text, AddCompletion);
    return Completions();
}
