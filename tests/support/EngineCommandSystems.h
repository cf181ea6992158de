#ifndef TESTS_SUPPORT_ENGINECOMMANDSYSTEMS_H
#define TESTS_SUPPORT_ENGINECOMMANDSYSTEMS_H

// The engine's real command and cvar systems for a whole program run (a
// benchmark, a fuzz target): installed behind the global pointers with the
// test host's common object, started, and every static cvar registered.
// Test fixtures that need fresh systems per test build their own instead.

#include "baselib/core/Lib.h"
#include "framework/CVar.h"
#include "framework/CVarSystemLocal.h"
#include "framework/CmdSystemLocal.h"
#include "tests/support/TestHost.h"

inline void StartEngineCommandSystems() {
    static zkCmdSystemLocal commands;
    static zkCVarSystemLocal cvars;
    common = &TestHost().common;
    cmdSystem = &commands;
    cvarSystem = &cvars;
    zkLib::cvarSystem = &cvars;
    commands.Init();
    cvars.Init();
    zkCVar::RegisterStaticVars(&cvars);
}

#endif
