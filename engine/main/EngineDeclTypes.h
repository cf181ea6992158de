#ifndef ENGINE_MAIN_ENGINEDECLTYPES_H
#define ENGINE_MAIN_ENGINEDECLTYPES_H

// The decl types owned by libraries above the framework: materials (the
// renderer) and sound shaders (the sound system). Whatever runs the engine's
// decl manager installs them once before its first Init (the program entry,
// the test programs, the tools); every Init, restarts included, then
// registers them before it cuts the decl folders.
void InstallEngineDeclTypes();

#endif
