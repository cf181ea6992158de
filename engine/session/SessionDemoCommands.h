#ifndef ENGINE_SESSION_SESSIONDEMOCOMMANDS_H
#define ENGINE_SESSION_SESSIONDEMOCOMMANDS_H

// The console commands of render demos, command demos and frame capture.
// The session's command registration adds them in its own order; they act
// on the session given to SetDemoCommandSession.

#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"

class zkSessionLocal;

void SetDemoCommandSession(zkSessionLocal* target);

// The first of the numbers 0 to 998 whose name (a format with one "%03i")
// names no file yet. False, and nothing in `name`, when every one exists:
// a new file must never replace an old one.
bool NextFreeFileName(const char* format, zkStr& name);

void WriteCmdDemo_f(const zkCmdArgs& args);
void PlayCmdDemo_f(const zkCmdArgs& args);
void TimeCmdDemo_f(const zkCmdArgs& args);
void ExitCmdDemo_f(const zkCmdArgs& args);
void AviCmdDemo_f(const zkCmdArgs& args);
void AviGame_f(const zkCmdArgs& args);
void RecordDemo_f(const zkCmdArgs& args);
void StopRecording_f(const zkCmdArgs& args);
void PlayDemo_f(const zkCmdArgs& args);
void TimeDemo_f(const zkCmdArgs& args);
void TimeDemoQuit_f(const zkCmdArgs& args);
void AviDemo_f(const zkCmdArgs& args);
void CompressDemo_f(const zkCmdArgs& args);
void DemoShot_f(const zkCmdArgs& args);

// Completes render demo names in "demos/", without the folder: the
// commands add it themselves.
void CompleteDemoNames(const zkCmdArgs& args, argCompletionCallback_t callback);

#endif
