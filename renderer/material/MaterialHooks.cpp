// The default answers of the material parser's outside calls: nothing is
// loaded, and the first request says so.

#include "renderer/material/MaterialHooks.h"

#include "framework/Common.h"

namespace {

int NoARBProgram(int, const char* name) {
    common->DeveloperPrintf("R_FindARBProgram: no program loader yet, '%s' is not loaded\n", name);
    return 0;
}

bool NoInteractionTextures(int, const char*) {
    return false;
}

zkUserInterface* NoGui(const char* name, bool, bool, bool) {
    common->DeveloperPrintf("FindGui: no GUI manager yet, '%s' is not loaded\n", name);
    return nullptr;
}

}  // namespace

int (*R_FindARBProgram)(int target, const char* name) = NoARBProgram;
bool (*R_ARBProgramUsesInteractionTextures)(int target, const char* name) = NoInteractionTextures;
zkUserInterface* (*R_FindGui)(const char* name, bool load, bool unique, bool forceNotUnique) = NoGui;
