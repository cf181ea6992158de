/*
 * Offers the entries of a null-terminated name table as completions behind the typed command name;
 * the loop relies on the closing null.
 */
#include "sys/info/Languages.h"

#include "baselib/text/Str.h"

const char* sysLanguageNames[] = {"english", "spanish", "italian", "german",   "french",  "russian",
                                  "polish",  "korean",  "japanese", "chinese", nullptr};

void CompleteLanguageNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (int i = 0; sysLanguageNames[i] != nullptr; i++) {
        callback(FormatTemp("%s %s", args.Argv(0), sysLanguageNames[i]));
    }
}
