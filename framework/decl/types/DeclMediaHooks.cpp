// The media hooks, unset until their subsystems are bound.

#include "framework/decl/types/DeclMediaHooks.h"

declPrecacheDictMediaFunc_t declPrecacheDictMedia = nullptr;
declPrecacheModelFunc_t declPrecacheModel = nullptr;

void DeclPrecacheModel(const char* name) {
    if (declPrecacheModel != nullptr) {
        declPrecacheModel(name);
    }
}
