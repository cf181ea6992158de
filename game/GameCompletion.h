#ifndef GAME_GAMECOMPLETION_H
#define GAME_GAMECOMPLETION_H

// Argument completions that the game's commands and cvars register. Each
// offers whole console lines: the command name (argument 0 of the typed
// line) and one candidate.

#include "framework/CmdSystem.h"

// "<name> 0" and "<name> 1".
void CompleteBooleanArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
// Every class name, in type-number order.
void CompleteClassNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
// The name of every occupied entity slot below the slots in use.
void CompleteEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
// The class names, then the entity names.
void CompleteClassOrEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);

// Declaration names of one type, through the command system.
void CompleteEntityDefNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
void CompleteSkinNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
void CompleteModelDefNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
void CompleteFxNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback);
// The ".def" files of "def/", folder part stripped.
void CompleteDefFileArgs(const zkCmdArgs& args, argCompletionCallback_t callback);

#endif
