// A module with one static cvar, linked with its own copy of the base
// library and built with the game module's visibility and binding rules.

#include "baselib/core/Lib.h"
#include "framework/CVar.h"
#include "tests/framework/module/CVarModuleApi.h"

namespace {

zkCVar module_setting("module_setting", "7", CVAR_GAME | CVAR_INTEGER, "declared by the module");

zkCVar* StaticListHead() {
    return zkCVar::staticVars;
}

zkCVar* ModuleCVar() {
    return &module_setting;
}

void RegisterStatics(zkCVarSystem* system) {
    zkLib::cvarSystem = system;
    zkCVar::RegisterStaticVars(system);
}

cvarModuleAPI_t api = {CVAR_MODULE_API_VERSION, StaticListHead, ModuleCVar, RegisterStatics};

}  // namespace

extern "C" __attribute__((visibility("default"))) cvarModuleAPI_t* GetGameAPI(int version) {
    return version == CVAR_MODULE_API_VERSION ? &api : nullptr;
}
