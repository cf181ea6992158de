#ifndef SYS_INFO_LANGUAGES_H
#define SYS_INFO_LANGUAGES_H

// The languages "sys_lang" accepts, and its value completion.

#include "framework/CmdSystem.h"

// In list order, ending with a null pointer.
extern const char* sysLanguageNames[];

// Offers "<first argument> <language>" for every language in list order.
void CompleteLanguageNames(const zkCmdArgs& args, argCompletionCallback_t callback);

#endif
