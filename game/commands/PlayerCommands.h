/*
 * Declares command handlers that share one signature and take their parsed arguments by const
 * reference, so a forward declaration of zkCmdArgs is enough here.
 */
#ifndef GAME_COMMANDS_PLAYERCOMMANDS_H
#define GAME_COMMANDS_PLAYERCOMMANDS_H

// Commands that change or report the local player's state and position.

class zkCmdArgs;

void Give_f(const zkCmdArgs& args);
void God_f(const zkCmdArgs& args);
void Noclip_f(const zkCmdArgs& args);
void Notarget_f(const zkCmdArgs& args);
void CenterView_f(const zkCmdArgs& args);
void GetViewpos_f(const zkCmdArgs& args);
void Viewpos_f(const zkCmdArgs& args);
void SetViewpos_f(const zkCmdArgs& args);
void Teleport_f(const zkCmdArgs& args);
void PlayerModel_f(const zkCmdArgs& args);
void TestDamage_f(const zkCmdArgs& args);
void TestDeath_f(const zkCmdArgs& args);
void WeaponSplat_f(const zkCmdArgs& args);
// Stores the position that GetPos_f later restores.
void PutPos_f(const zkCmdArgs& args);
void GetPos_f(const zkCmdArgs& args);

#endif
