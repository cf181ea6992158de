#ifndef GAME_COMMANDS_SPAWNCOMMANDS_H
#define GAME_COMMANDS_SPAWNCOMMANDS_H

// Commands that spawn entities in front of the player, and damage, kill,
// hide, show, trigger, remove or mark entities by name or class.

class zkCmdArgs;
class zkEntity;
class zkEventDef;
class zkPlayer;

// "activate", with the activating entity.
extern const zkEventDef EV_Activate;

void Spawn_f(const zkCmdArgs& args);
void SpawnABunch_f(const zkCmdArgs& args);
void SpawnArtificialPlayer_f(const zkCmdArgs& args);
void SpawnDebrisMass_f(const zkCmdArgs& args);
void Damage_f(const zkCmdArgs& args);
void KillMonsters_f(const zkCmdArgs& args);
void KillMoveables_f(const zkCmdArgs& args);
void KillRagdolls_f(const zkCmdArgs& args);
void Remove_f(const zkCmdArgs& args);
void Hide_f(const zkCmdArgs& args);
void Show_f(const zkCmdArgs& args);
void Trigger_f(const zkCmdArgs& args);
void TriggerThis_f(const zkCmdArgs& args);
void KillThis_f(const zkCmdArgs& args);
void Dormant_f(const zkCmdArgs& args);
void NeverDormant_f(const zkCmdArgs& args);
void AIReactionSet_f(const zkCmdArgs& args);
void AIReactionCheck_f(const zkCmdArgs& args);

// Signal 2, "activate" from the player, then the entity's GUIs.
void TriggerEntity(zkEntity* ent, zkPlayer* player);
// The entity the local player's weapon aims at; null without a weapon or a target.
zkEntity* AimedEntity(zkPlayer* player);

#endif
