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

#endif
