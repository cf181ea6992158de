#ifndef GAME_COMMANDS_SPECIFICCOMMANDS_H
#define GAME_COMMANDS_SPECIFICCOMMANDS_H

// Commands of this game's own player features and world pieces: portals,
// dynamic difficulty, possession, the shuttle, perch targets, player
// gravity, the energy weapon, HUD pulses, hands and sound modes.

class zkCmdArgs;

void OpenPortal_f(const zkCmdArgs& args);
void ClosePortal_f(const zkCmdArgs& args);
void PrintDDA_f(const zkCmdArgs& args);
void SetDDA_f(const zkCmdArgs& args);
void ExportDDA_f(const zkCmdArgs& args);
void PossessPlayer_f(const zkCmdArgs& args);
void UnpossessPlayer_f(const zkCmdArgs& args);
void ToggleShuttle_f(const zkCmdArgs& args);
void ToggleHawkTargets_f(const zkCmdArgs& args);
void SetPlayerGravity_f(const zkCmdArgs& args);
void GiveEnergy_f(const zkCmdArgs& args);
void HealthPulse_f(const zkCmdArgs& args);
void SpiritPulse_f(const zkCmdArgs& args);
void PrintHandInfo_f(const zkCmdArgs& args);
void DialogMode_f(const zkCmdArgs& args);
void SpiritWalkMode_f(const zkCmdArgs& args);

#endif
