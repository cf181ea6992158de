// The material parser's outside calls: programs come from the back end's
// program table; until the GUI manager installs its own, no GUI is loaded.

#include "renderer/material/MaterialHooks.h"

#include "framework/Common.h"
#include "renderer/backend/ARBPrograms.h"

namespace {

zkUserInterface* NoGui(const char* name, bool, bool, bool) {
    common->DeveloperPrintf("FindGui: no GUI manager yet, '%s' is not loaded\n", name);
    return nullptr;
}

}  // namespace

int (*R_FindARBProgram)(int target, const char* name) = R_FindARBProgramNumber;
bool (*R_ARBProgramUsesTextureUnits23)(int target, const char* name) = R_ARBProgramUsesInteractionTextures;
zkUserInterface* (*R_FindGui)(const char* name, bool load, bool unique, bool forceNotUnique) = NoGui;
