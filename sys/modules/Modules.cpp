/*
 * Wraps the system's dynamic loader: a base name becomes a library file name, the file is opened,
 * symbols are looked up by name, and the handle is closed again. Loading and lookup hand a failure
 * back as null, while a failed close goes to Sys_ShowFatalError.
 */
#include "sys/modules/Modules.h"

#include <dlfcn.h>

#include "baselib/text/Str.h"
#include "sys/process/Process.h"

namespace {

constexpr const char* GAME_PREFIX_UNDERSCORE = "game_";
constexpr const char* GAME_PREFIX_DASH = "game-";
constexpr int GAME_PREFIX_LENGTH = 5;

}  // namespace

void* Sys_DLL_Load(const char* path) {
    // Resolve everything now so a module with a missing symbol fails here,
    // not in the middle of a frame; keep its symbols to itself.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* Sys_DLL_GetProcAddress(void* module, const char* symbol) {
    if (module == nullptr || symbol == nullptr) {
        return nullptr;
    }
    return dlsym(module, symbol);
}

void Sys_DLL_Unload(void* module) {
    if (module == nullptr) {
        return;
    }
    const int result = dlclose(module);
    if (result != 0) {
        // dlerror forgets its message once read and may return null, so it is called once and the
        // result kept.
        const char* reason = dlerror();
        Sys_ShowFatalError("Sys_DLL_Unload: FreeLibrary failed - %s (%d)", reason != nullptr ? reason : "",
                           result);
    }
}

void Sys_DLL_BuildFileName(const char* baseName, char* out, int outSize) {
    const bool plainName = zkStr::CompareNoCaseN(baseName, GAME_PREFIX_UNDERSCORE, GAME_PREFIX_LENGTH) == 0 ||
                           zkStr::CompareNoCaseN(baseName, GAME_PREFIX_DASH, GAME_PREFIX_LENGTH) == 0 ||
                           zkStr::CompareNoCase(baseName, EFFECTS_LIBRARY_BASE) == 0;
    zkStr::snPrintf(out, outSize, plainName ? "%s.so" : "%sx64.so", baseName);
}
