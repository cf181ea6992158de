#include "framework/CVarSystemLocal.h"

#include <cstring>

#include "baselib/text/CmdArgs.h"
#include "framework/Common.h"
#include "baselib/file/File.h"

zkCVarSystemLocal cvarSystemLocal;
zkCVarSystem* cvarSystem = &cvarSystemLocal;

zkCVarSystemLocal* zkCVarSystemLocal::commandTarget = nullptr;

namespace {

// Names of secret cvars contain this word; their values are never shown.
constexpr const char* SECRET_NAME_WORD = "password";
// What listings show in place of a secret value.
constexpr const char* SECRET_PLACEHOLDER = "********";

// Whether a name written unquoted into a configuration line reads back as
// that one name. A quoted set command can create any name: a blank or a
// comment mark would split it, and a semicolon would run the rest as a command.
bool IsArchivableCVarName(const char* name) {
    if (std::strpbrk(name, ";\"\n\r") != nullptr) {
        return false;
    }
    const zkCmdArgs readBack(name, false);
    return readBack.Argc() == 1 && std::strcmp(readBack.Argv(0), name) == 0;
}

}  // namespace

zkCVarSystemLocal::zkCVarSystemLocal() {
    cvarHash.Init(HASH_BUCKETS, HASH_BUCKETS);
    cvarHash.SetGranularity(HASH_GRANULARITY);
}

zkCVarSystemLocal::~zkCVarSystemLocal() {
    Shutdown();
    if (commandTarget == this) {
        commandTarget = nullptr;
    }
}

void zkCVarSystemLocal::Init() {
    modifiedFlags = 0;
    commandTarget = this;
    cmdSystem->AddCommand("toggle", Toggle_f, CMD_FL_SYSTEM, "toggles a cvar");
    cmdSystem->AddCommand("set", Set_f, CMD_FL_SYSTEM, "sets a cvar");
    cmdSystem->AddCommand("sets", SetS_f, CMD_FL_SYSTEM, "sets a cvar and flags it as server info");
    cmdSystem->AddCommand("setu", SetU_f, CMD_FL_SYSTEM, "sets a cvar and flags it as user info");
    cmdSystem->AddCommand("sett", SetT_f, CMD_FL_SYSTEM, "sets a cvar and flags it as tool");
    cmdSystem->AddCommand("seta", SetA_f, CMD_FL_SYSTEM, "sets a cvar and flags it as archive");
    cmdSystem->AddCommand("reset", Reset_f, CMD_FL_SYSTEM, "resets a cvar");
    cmdSystem->AddCommand("listCvars", List_f, CMD_FL_SYSTEM, "lists cvars");
    cmdSystem->AddCommand("cvar_restart", Restart_f, CMD_FL_SYSTEM, "restart the cvar system");
    initialized = true;
}

void zkCVarSystemLocal::Shutdown() {
    for (int i = 0; i < cvars.Num(); i++) {
        delete cvars[i];
    }
    cvars.Clear();
    cvarHash.Free();
    moveDict.Clear();
    initialized = false;
}

bool zkCVarSystemLocal::IsSecret(const zkInternalCVar* cvar) {
    return (cvar->GetFlags() & (CVAR_BOOL | CVAR_INTEGER | CVAR_FLOAT)) == 0 &&
           zkStr::FindText(cvar->GetName(), SECRET_NAME_WORD, false, 0) >= 0;
}

const char* zkCVarSystemLocal::Shown(const zkInternalCVar* cvar, const char* text) {
    return text[0] != '\0' && IsSecret(cvar) ? SECRET_PLACEHOLDER : text;
}

zkInternalCVar* zkCVarSystemLocal::FindInternal(const char* name) const {
    const int key = zkStr::HashNoCase(name);
    for (int i = cvarHash.First(key); i != -1; i = cvarHash.Next(i)) {
        if (zkStr::CompareNoCase(cvars[i]->GetName(), name) == 0) {
            return cvars[i];
        }
    }
    return nullptr;
}

void zkCVarSystemLocal::Add(zkInternalCVar* cvar) {
    const int index = cvars.Append(cvar);
    cvarHash.Add(zkStr::HashNoCase(cvar->GetName()), index);
}

void zkCVarSystemLocal::Register(zkCVar* cvar) {
    cvar->SetInternalVar(cvar);
    zkInternalCVar* record = FindInternal(cvar->GetName());
    if (record == nullptr) {
        record = new zkInternalCVar(this, *cvar);
        Add(record);
    } else {
        record->UpdateFromDeclaration(*cvar);
    }
    cvar->SetInternalVar(record);
}

zkCVar* zkCVarSystemLocal::Find(const char* name) {
    return FindInternal(name);
}

zkInternalCVar* zkCVarSystemLocal::SetInternal(const char* name, const char* value, int flags) {
    flags &= ~CVAR_STATIC;
    zkInternalCVar* cvar = FindInternal(name);
    if (cvar != nullptr) {
        cvar->Set(value, true, false);
        cvar->AddFlags(flags);
    } else {
        cvar = new zkInternalCVar(this, name, value, flags);
        Add(cvar);
    }
    return cvar;
}

void zkCVarSystemLocal::SetString(const char* name, const char* value, int flags) {
    SetInternal(name, value, flags);
}

void zkCVarSystemLocal::SetBool(const char* name, bool value, int flags) {
    SetInternal(name, value ? "1" : "0", flags);
}

void zkCVarSystemLocal::SetInteger(const char* name, int value, int flags) {
    SetInternal(name, FormatTemp("%d", value), flags);
}

void zkCVarSystemLocal::SetFloat(const char* name, float value, int flags) {
    SetInternal(name, zkInternalCVar::FloatText(value), flags);
}

const char* zkCVarSystemLocal::GetString(const char* name) const {
    const zkInternalCVar* cvar = FindInternal(name);
    return cvar != nullptr ? cvar->GetString() : "";
}

bool zkCVarSystemLocal::GetBool(const char* name) const {
    const zkInternalCVar* cvar = FindInternal(name);
    return cvar != nullptr && cvar->GetBool();
}

int zkCVarSystemLocal::GetInteger(const char* name) const {
    const zkInternalCVar* cvar = FindInternal(name);
    return cvar != nullptr ? cvar->GetInteger() : 0;
}

float zkCVarSystemLocal::GetFloat(const char* name) const {
    const zkInternalCVar* cvar = FindInternal(name);
    return cvar != nullptr ? cvar->GetFloat() : 0.0f;
}

bool zkCVarSystemLocal::HandleCommand(const zkCmdArgs& args) {
    zkInternalCVar* cvar = FindInternal(args.Argv(0));
    if (cvar == nullptr) {
        return false;
    }
    if (args.Argc() == 1) {
        common->Printf("\"%s\" is:\"%s\"^7 default:\"%s\"\n", cvar->GetName(), Shown(cvar, cvar->GetString()),
                       Shown(cvar, cvar->GetDefault()));
        if (cvar->GetDescription()[0] != '\0') {
            common->Printf("^7%s\n", cvar->GetDescription());
        }
    } else {
        cvar->Set(args.Args(), false, false);
    }
    return true;
}

void zkCVarSystemLocal::EnumerateNames(argCompletionCallback_t callback) {
    for (int i = 0; i < cvars.Num(); i++) {
        callback(cvars[i]->GetName());
    }
}

void zkCVarSystemLocal::CompleteValueArgs(const char* text, argCompletionCallback_t callback) {
    zkCmdArgs args;
    args.TokenizeString(text, false);
    for (int i = 0; i < cvars.Num(); i++) {
        const zkInternalCVar* cvar = cvars[i];
        if (cvar->GetCompletion() != nullptr && zkStr::CompareNoCase(cvar->GetName(), args.Argv(0)) == 0) {
            cvar->GetCompletion()(args, callback);
            return;
        }
    }
}

void zkCVarSystemLocal::ResetFlaggedVariables(int flags) {
    for (int i = 0; i < cvars.Num(); i++) {
        if ((cvars[i]->GetFlags() & flags) != 0) {
            cvars[i]->Set(nullptr, true, true);
        }
    }
}

void zkCVarSystemLocal::RemoveFlaggedCompletion(int flags) {
    for (int i = 0; i < cvars.Num(); i++) {
        if ((cvars[i]->GetFlags() & flags) != 0) {
            cvars[i]->ClearCompletion();
        }
    }
}

void zkCVarSystemLocal::WriteFlaggedVariables(int flags, const char* setCmd, zkFile* file) const {
    for (int i = 0; i < cvars.Num(); i++) {
        const zkInternalCVar* cvar = cvars[i];
        // Secrets too: a server password that is archived must survive a
        // restart. The engine writes configuration files owner-only.
        if ((cvar->GetFlags() & flags) == 0) {
            continue;
        }
        if (!IsArchivableCVarName(cvar->GetName())) {
            common->Warning("a cvar is not written: its name \"%s\" would not read back as one name",
                            cvar->GetName());
            continue;
        }
        if (!IsArchivableCVarValue(cvar->GetString())) {
            common->Warning("%s is not written: its value holds a quote or a line break", cvar->GetName());
            continue;
        }
        file->Printf("%s %s \"%s\"\n", setCmd, cvar->GetName(), cvar->GetString());
    }
}

const zkDict* zkCVarSystemLocal::GetFlaggedAsDict(int flags) {
    moveDict.Clear();
    for (int i = 0; i < cvars.Num(); i++) {
        if ((cvars[i]->GetFlags() & flags) != 0) {
            moveDict.Set(cvars[i]->GetName(), cvars[i]->GetString());
        }
    }
    return &moveDict;
}

void zkCVarSystemLocal::SetFromDict(const zkDict& dict) {
    for (int i = 0; i < dict.GetNumPairs(); i++) {
        const zkDictPair* pair = dict.GetPair(i);
        if (zkInternalCVar* cvar = FindInternal(pair->GetKey())) {
            cvar->ServerStoreString(pair->GetValue());
        }
    }
}
