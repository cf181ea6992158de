#ifndef SYS_MODULES_MODULES_H
#define SYS_MODULES_MODULES_H

// Shared libraries loaded at run time: the game module and the optional
// effects library. Failures to load or to find a symbol are reported by a
// null result only; the callers print their own messages.

// The base name of the optional effects library.
constexpr const char* EFFECTS_LIBRARY_BASE = "libkfx-x9";

void* Sys_DLL_Load(const char* path);
void* Sys_DLL_GetProcAddress(void* module, const char* symbol);
// A null handle is ignored; a module the system refuses to unload is fatal.
void Sys_DLL_Unload(void* module);
// The library file name of a module base name: "<base>.so" for the game
// module ("game_..." or "game-...") and for the effects library
// ("libkfx-x9"), "<base>x64.so" for everything else.
void Sys_DLL_BuildFileName(const char* baseName, char* out, int outSize);

#endif
