#ifndef TESTS_FRAMEWORK_MODULE_CVARMODULEAPI_H
#define TESTS_FRAMEWORK_MODULE_CVARMODULEAPI_H

// What the cvar test module hands back through its one export: probes into
// its own static cvar list, built like the game module's.

class zkCVar;
class zkCVarSystem;

struct cvarModuleAPI_t {
    int version;
    // The head of the module's own static cvar list.
    zkCVar* (*StaticListHead)();
    // The cvar the module declares.
    zkCVar* (*ModuleCVar)();
    // Registers the module's list with a cvar system, as the game module does when it is bound.
    void (*RegisterStatics)(zkCVarSystem* system);
};

constexpr int CVAR_MODULE_API_VERSION = 1;

using GetCVarModuleAPI_t = cvarModuleAPI_t* (*)(int version);

#endif
