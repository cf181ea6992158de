#include "framework/decl/types/DeclMediaHooks.h"

declPrecacheDictMediaFunc_t declPrecacheDictMedia = nullptr;
declPrecacheModelFunc_t declPrecacheModel = nullptr;

void DeclPrecacheModel(const char* name) {
    if (declPrecacheModel != nullptr) {
        declPrecacheModel(name);
    }
}
