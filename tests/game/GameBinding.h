#ifndef TESTS_GAME_GAMEBINDING_H
#define TESTS_GAME_GAMEBINDING_H

// Binds game code linked into a program (a test or a benchmark) to the test
// host, through the game's own export, as the engine binds the module.

#include "framework/GameAPI.h"
#include "tests/support/TestHost.h"

extern "C" gameAPIExports_t* GetGameAPI(gameAPIImports_t* import);

// Binds the game code to the test host's objects (and zkLib to the same ones).
inline gameAPIExports_t* BindGameToTestHost() {
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    imports.sys = &TestHost().sys;
    imports.common = &TestHost().common;
    imports.cvarSystem = &TestHost().cvarSystem;
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = &TestHost().declManager;
    return GetGameAPI(&imports);
}

// The same, with the program's own command system, declarations and collision models.
inline gameAPIExports_t* BindGameToTestHost(zkCmdSystem* cmdSystem, zkDeclManager* declManager,
                                            zkCollisionModelManager* collisionModels) {
    gameAPIImports_t imports{};
    imports.version = GAME_DLL_API_VERSION;
    imports.sys = &TestHost().sys;
    imports.common = &TestHost().common;
    imports.cmdSystem = cmdSystem;
    imports.cvarSystem = &TestHost().cvarSystem;
    imports.fileSystem = &TestHost().fileSystem;
    imports.declManager = declManager;
    imports.collisionModelManager = collisionModels;
    return GetGameAPI(&imports);
}

#endif
