#include "game/GameCompletion.h"

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/standins/Entity.h"

void CompleteBooleanArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    callback(FormatTemp("%s 0", args.Argv(0)));
    callback(FormatTemp("%s 1", args.Argv(0)));
}

void CompleteClassNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    const int count = zkClass::GetNumTypes();
    for (int i = 0; i < count; i++) {
        callback(FormatTemp("%s %s", args.Argv(0), zkClass::GetTypeByNumber(i)->classname));
    }
}

void CompleteEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr) {
            callback(FormatTemp("%s %s", args.Argv(0), ent->name.c_str()));
        }
    }
}

void CompleteClassOrEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    CompleteClassNameArgs(args, callback);
    CompleteEntityNameArgs(args, callback);
}
