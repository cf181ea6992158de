/*
 * Feeds candidate lines to a callback, one call for each candidate in the functions that build
 * their own lists. Those functions do not compare candidates with what has been typed. Declaration
 * and file names are left to the command system, which receives the callback unchanged.
 */
#include "game/GameCompletion.h"

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/entity/Entity.h"

void CompleteBooleanArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    callback(FormatTemp("%s 0", args.Argv(0)));
    callback(FormatTemp("%s 1", args.Argv(0)));
}

void CompleteClassNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    const int count = zkClass::GetNumTypes();
    for (int i = 0; i < count; i++) {
        // The type number is only the loop index here; the line offered carries the class name, as
        // in "cmd classname".
        callback(FormatTemp("%s %s", args.Argv(0), zkClass::GetTypeByNumber(i)->classname));
    }
}

void CompleteEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    // Slots below entitySlotsUsed can still be empty, so each is tested before its name is read.
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr) {
            callback(FormatTemp("%s %s", args.Argv(0), ent->name.c_str()));
        }
    }
}

// The two lists are not merged: a name that is both a class and an entity reaches the callback
// twice.
void CompleteClassOrEntityNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    CompleteClassNameArgs(args, callback);
    CompleteEntityNameArgs(args, callback);
}

void CompleteEntityDefNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_ENTITYDEF);
}

void CompleteSkinNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_SKIN);
}

void CompleteModelDefNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_MODELDEF);
}

void CompleteFxNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_FX);
}

void CompleteDefFileArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "def/", 1, ".def", nullptr);
}
