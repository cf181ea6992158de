#ifndef GAME_COMMANDS_DEBUGCOMMANDS_H
#define GAME_COMMANDS_DEBUGCOMMANDS_H

// Developer tools from the console: debug lines and arrows drawn every
// frame, test effects and lights, a walk over GUI surfaces, script tools,
// animation and model export tools, and a few that do little or nothing.

class zkCmdArgs;

void AddDebugLine_f(const zkCmdArgs& args);
void RemoveDebugLine_f(const zkCmdArgs& args);
void BlinkDebugLine_f(const zkCmdArgs& args);
void ListDebugLines_f(const zkCmdArgs& args);
void TestFx_f(const zkCmdArgs& args);
void TestBoneFx_f(const zkCmdArgs& args);
void TestLight_f(const zkCmdArgs& args);
void TestPointLight_f(const zkCmdArgs& args);
void PopLight_f(const zkCmdArgs& args);
void ClearLights_f(const zkCmdArgs& args);
void NextGUI_f(const zkCmdArgs& args);
void ReloadScript_f(const zkCmdArgs& args);
void Script_f(const zkCmdArgs& args);
void Call_f(const zkCmdArgs& args);
void DisasmScript_f(const zkCmdArgs& args);
void ReloadAnims_f(const zkCmdArgs& args);
void ExportModels_f(const zkCmdArgs& args);
void ReexportModels_f(const zkCmdArgs& args);
void TestSave_f(const zkCmdArgs& args);
void GameError_f(const zkCmdArgs& args);
void Debug_f(const zkCmdArgs& args);
void DebugPointer_f(const zkCmdArgs& args);
void Assert_f(const zkCmdArgs& args);

// Draws the used debug lines; the frame and client prediction call it once a frame.
void DrawDebugLines();
// Frees every debug line and restarts the console function numbering.
void ResetDebugCommands();

#endif
