#ifndef FRAMEWORK_CVARSYSTEM_H
#define FRAMEWORK_CVARSYSTEM_H

// The registry of console variables.
//
// The game module registers, reads and sets cvars through this interface by
// slot, so the declared order below is a binary contract with the module:
// never reorder, insert or remove an operation. The engine's one
// implementation is zkCVarSystemLocal, reached through `cvarSystem`.

#include "framework/CmdSystem.h"

class zkCVar;
class zkDict;
class zkFile;

// Whether a value written into a configuration file as `seta name "value"`
// reads back as that one value. The command tokenizer takes no escapes in a
// quoted text: a quote would end it, a line break would end the command, and
// what follows would run as commands of its own.
inline bool IsArchivableCVarValue(const char* value) {
    for (const char* c = value; *c != '\0'; c++) {
        if (*c == '"' || *c == '\n' || *c == '\r') {
            return false;
        }
    }
    return true;
}

class zkCVarSystem {
public:
    virtual ~zkCVarSystem() = default;                                                                  // 0

    // Clears the modified-flags word and registers the cvar commands.
    virtual void Init() = 0;                                                                            // 1
    // Deletes every registered record; no cvar may be read or set afterwards.
    virtual void Shutdown() = 0;                                                                        // 2
    virtual bool IsInitialized() const = 0;                                                             // 3

    // Links the declared object to its registered record, creating the record when needed.
    virtual void Register(zkCVar* cvar) = 0;                                                            // 4
    // The registered record, or null.
    virtual zkCVar* Find(const char* name) = 0;                                                         // 5

    // Create-or-set by name, with force; Static is never added this way.
    virtual void SetString(const char* name, const char* value, int flags = 0) = 0;                    // 6
    virtual void SetBool(const char* name, bool value, int flags = 0) = 0;                             // 7
    virtual void SetInteger(const char* name, int value, int flags = 0) = 0;                           // 8
    virtual void SetFloat(const char* name, float value, int flags = 0) = 0;                           // 9

    // Value text, "" when no cvar of that name exists.
    virtual const char* GetString(const char* name) const = 0;                                         // 10
    // False when no cvar of that name exists.
    virtual bool GetBool(const char* name) const = 0;                                                   // 11
    // 0 when no cvar of that name exists.
    virtual int GetInteger(const char* name) const = 0;                                                 // 12
    // 0 when no cvar of that name exists.
    virtual float GetFloat(const char* name) const = 0;                                                 // 13

    // The command system's fallback for a first word that names no command:
    // the name alone prints the cvar, the name with a value sets it.
    virtual bool HandleCommand(const zkCmdArgs& args) = 0;                                              // 14
    // Once per registered name, in registration order.
    virtual void EnumerateNames(argCompletionCallback_t callback) = 0;                                 // 15
    // Completes the value of the cvar named by the line's first word.
    virtual void CompleteValueArgs(const char* text, argCompletionCallback_t callback) = 0;            // 16

    // The modified-flags word: the OR of the flags of every cvar changed since it was last cleared.
    virtual void SetModifiedFlags(int flags) = 0;                                                       // 17
    virtual int GetModifiedFlags() const = 0;                                                           // 18
    virtual void ClearModifiedFlags(int flags) = 0;                                                     // 19

    // Sets every cvar carrying any of the flags back to its default.
    virtual void ResetFlaggedVariables(int flags) = 0;                                                  // 20
    // Forgets the value completion of every cvar carrying any of the flags.
    virtual void RemoveFlaggedCompletion(int flags) = 0;                                                // 21
    // Writes one "<setCmd> <name> "<value>"" line per cvar carrying any of the flags.
    virtual void WriteFlaggedVariables(int flags, const char* setCmd, zkFile* file) const = 0;         // 22
    // name -> value of every cvar carrying any of the flags; valid until the next call.
    virtual const zkDict* GetFlaggedAsDict(int flags) = 0;                                              // 23
    // Sets every named cvar that exists, as from the server.
    virtual void SetFromDict(const zkDict& dict) = 0;                                                   // 24
};

// The engine's cvar system.
extern zkCVarSystem* cvarSystem;

#endif
