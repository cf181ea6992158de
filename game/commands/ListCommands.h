#ifndef GAME_COMMANDS_LISTCOMMANDS_H
#define GAME_COMMANDS_LISTCOMMANDS_H

// Commands that print what the game holds: entity lists and states, spawn arguments,
// definitions, animations, collision and navigation data, bindings, map
// keys, sizes, the map name, the play time and localised texts.

class zkCmdArgs;

void ListEntities_f(const zkCmdArgs& args);
void ListActiveEntities_f(const zkCmdArgs& args);
void EntityState_f(const zkCmdArgs& args);
void ListSpawnArgs_f(const zkCmdArgs& args);
void ListAnims_f(const zkCmdArgs& args);
void ListCollisionModels_f(const zkCmdArgs& args);
void CollisionModelInfo_f(const zkCmdArgs& args);
void AASStats_f(const zkCmdArgs& args);
void NextAAS_f(const zkCmdArgs& args);
void CheckNodes_f(const zkCmdArgs& args);
void GetBinds_f(const zkCmdArgs& args);
void Dict_f(const zkCmdArgs& args);
void PrintThis_f(const zkCmdArgs& args);
void EntitySize_f(const zkCmdArgs& args);
void GetMapName_f(const zkCmdArgs& args);
void PlayTime_f(const zkCmdArgs& args);
void TestId_f(const zkCmdArgs& args);
void TestText_f(const zkCmdArgs& args);

#endif
