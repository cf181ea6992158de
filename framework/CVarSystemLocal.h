#ifndef FRAMEWORK_CVARSYSTEMLOCAL_H
#define FRAMEWORK_CVARSYSTEMLOCAL_H

// The engine's cvar system: one registered record (zkInternalCVar) per name,
// found through a case-insensitive name hash, kept in registration order.
//
// A declared zkCVar never owns its texts; its registered record does, and
// the declared object reads everything through its `internal` pointer. The
// record outlives every declaration of its name (a name set from a
// configuration file before its declaration registers keeps its value), and
// lives until Shutdown or cvar_restart.

#include "baselib/containers/Dict.h"
#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"

class zkCVarSystemLocal;

class zkInternalCVar : public zkCVar {
public:
    // A record for a declaration seen for the first time.
    zkInternalCVar(zkCVarSystemLocal* owner, const zkCVar& declared);
    // A record created by setting a name nobody declared (yet): no range, no
    // allowed values, no completion, no description.
    zkInternalCVar(zkCVarSystemLocal* owner, const char* newName, const char* newValue, int newFlags);
    ~zkInternalCVar() override;

    const char* GetDefault() const { return defaultText.c_str(); }

    // The one path behind every change of the value. A null text means the
    // default. Without force, read-only and write-protected cvars refuse;
    // not from the server, multiplayer rules may refuse.
    void Set(const char* text, bool force, bool fromServer);
    // Sets as from the server, with force.
    virtual void ServerStoreString(const char* text);
    // The default becomes the value again without any check, message or mark.
    void Reset();
    // A further declaration of this name: adopts what the declaration says
    // while keeping the current value.
    void UpdateFromDeclaration(const zkCVar& declared);
    // ORs flags in and recomputes the cheat bit.
    void AddFlags(int added);
    // ORs flags in exactly as given (the set commands' extra flags).
    void AddFlagsKeepingCheat(int added) { flags |= added; }
    void ClearCompletion() { completion = nullptr; }

    // "%f" with trailing zeros and then a trailing point removed: 0.5 gives
    // "0.5", 2 gives "2".
    static zkStr FloatText(float number);
    // The text's float value as the C library reads it.
    static float TextToFloat(const char* text);

protected:
    void StoreString(const char* text) override;
    void StoreBool(bool on) override;
    void StoreInteger(int number) override;
    void StoreFloat(float number) override;

private:
    // Parses valueText into the numbers; may rewrite the text into its
    // canonical form (bool 0/1, clamped integers, allowed spellings).
    void UpdateValue();
    void UpdateCheat();
    void CopyAllowedValues(const char** values);
    void FreeAllowedValues();
    // Re-points the base fields at the owned strings after they changed.
    void SyncTexts();

    zkCVarSystemLocal* owner;
    zkStr nameText;
    zkStr defaultText;
    zkStr valueText;
    zkStr descriptionText;
};

class zkCVarSystemLocal : public zkCVarSystem {
public:
    static constexpr int HASH_BUCKETS = 1024;
    static constexpr int HASH_GRANULARITY = 1024;

    zkCVarSystemLocal();
    ~zkCVarSystemLocal() override;

    void Init() override;
    void Shutdown() override;
    bool IsInitialized() const override { return initialized; }

    void Register(zkCVar* cvar) override;
    zkCVar* Find(const char* name) override;

    void SetString(const char* name, const char* value, int flags = 0) override;
    void SetBool(const char* name, bool value, int flags = 0) override;
    void SetInteger(const char* name, int value, int flags = 0) override;
    void SetFloat(const char* name, float value, int flags = 0) override;

    const char* GetString(const char* name) const override;
    bool GetBool(const char* name) const override;
    int GetInteger(const char* name) const override;
    float GetFloat(const char* name) const override;

    bool HandleCommand(const zkCmdArgs& args) override;
    void EnumerateNames(argCompletionCallback_t callback) override;
    void CompleteValueArgs(const char* text, argCompletionCallback_t callback) override;

    void SetModifiedFlags(int flags) override { modifiedFlags |= flags; }
    int GetModifiedFlags() const override { return modifiedFlags; }
    void ClearModifiedFlags(int flags) override { modifiedFlags &= ~flags; }

    void ResetFlaggedVariables(int flags) override;
    void RemoveFlaggedCompletion(int flags) override;
    void WriteFlaggedVariables(int flags, const char* setCmd, zkFile* file) const override;
    const zkDict* GetFlaggedAsDict(int flags) override;
    void SetFromDict(const zkDict& dict) override;

    zkInternalCVar* FindInternal(const char* name) const;
    // Secret values (passwords) are never printed or listed; archived ones
    // are written like any other archived value.
    static bool IsSecret(const zkInternalCVar* cvar);
    // The text, or a placeholder when it is a secret cvar's non-empty value.
    static const char* Shown(const zkInternalCVar* cvar, const char* text);

private:
    // Create-or-set with force; Static is stripped from the flags.
    zkInternalCVar* SetInternal(const char* name, const char* value, int flags);
    void Add(zkInternalCVar* cvar);

    // Console commands; they act on the system whose Init registered them.
    static void Toggle_f(const zkCmdArgs& args);
    static void Set_f(const zkCmdArgs& args);
    static void SetS_f(const zkCmdArgs& args);
    static void SetU_f(const zkCmdArgs& args);
    static void SetT_f(const zkCmdArgs& args);
    static void SetA_f(const zkCmdArgs& args);
    static void Reset_f(const zkCmdArgs& args);
    static void List_f(const zkCmdArgs& args);
    static void Restart_f(const zkCmdArgs& args);
    // The set commands' shared part: the cvar named by the first argument
    // after the command, or null when none is named.
    static zkInternalCVar* SetFromCommand(const zkCmdArgs& args);
    void ListCvars(const zkCmdArgs& args) const;
    void Restart();

    static zkCVarSystemLocal* commandTarget;

    bool initialized = false;
    zkList<zkInternalCVar*> cvars;
    zkHashIndex cvarHash;
    int modifiedFlags = 0;
    // The result of GetFlaggedAsDict, reused by every call.
    zkDict moveDict;
};

extern zkCVarSystemLocal cvarSystemLocal;

#endif
