#ifndef GAME_COMMANDS_MAPSAVECOMMANDS_H
#define GAME_COMMANDS_MAPSAVECOMMANDS_H

// Level-editing commands that write the live state of entities back into
// the level's map file, and the drag tool's shortcuts.

class zkCmdArgs;

void SaveSelected_f(const zkCmdArgs& args);
void DeleteSelected_f(const zkCmdArgs& args);
void SaveMoveables_f(const zkCmdArgs& args);
void SaveRagdolls_f(const zkCmdArgs& args);
void BindRagdoll_f(const zkCmdArgs& args);
void UnbindRagdoll_f(const zkCmdArgs& args);
void SaveLights_f(const zkCmdArgs& args);
void SaveParticles_f(const zkCmdArgs& args);

#endif
