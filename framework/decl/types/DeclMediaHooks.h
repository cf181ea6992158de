#ifndef FRAMEWORK_DECL_TYPES_DECLMEDIAHOOKS_H
#define FRAMEWORK_DECL_TYPES_DECLMEDIAHOOKS_H

// Where decl parsers hand over the media their text names. Entity
// definitions ask the game module to precache what their keys name, FX
// decls ask the model manager to load their models and particle systems.
// Whoever binds those subsystems installs the hooks; while a hook is null
// nothing is precached and parsing is unchanged.

class zkDict;

using declPrecacheDictMediaFunc_t = void (*)(const zkDict* dict);
using declPrecacheModelFunc_t = void (*)(const char* name);

extern declPrecacheDictMediaFunc_t declPrecacheDictMedia;
extern declPrecacheModelFunc_t declPrecacheModel;

// Calls the model hook when one is installed.
void DeclPrecacheModel(const char* name);

#endif
