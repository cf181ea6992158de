#ifndef FRAMEWORK_CVAR_H
#define FRAMEWORK_CVAR_H

// The declared console variable. Both deliverables declare static zkCVar
// objects with this one layout and register them through the same cvar
// system, so fields and virtual order are a binary contract.
//
// A static object's load-time initialiser only links it into its
// deliverable's registration list; the framework registers the list at
// start-up. Every accessor goes through `internal`, the registered record.

#include "framework/CVarSystem.h"

// Bits of a cvar's flags.
enum zkCVarFlag : int {
    CVAR_ALL = -1,
    CVAR_BOOL = 0x1,            // value is 0 or 1
    CVAR_INTEGER = 0x2,         // integer, clamped to the range if one is given
    CVAR_FLOAT = 0x4,           // float, clamped to the range if one is given
    CVAR_SYSTEM = 0x8,          // engine system group
    CVAR_RENDERER = 0x10,       // renderer group
    CVAR_SOUND = 0x20,          // sound group
    CVAR_GUI = 0x40,            // GUI group
    CVAR_GAME = 0x80,           // game group
    CVAR_TOOL = 0x100,          // tool group
    CVAR_USERINFO = 0x200,      // sent as user info
    CVAR_SERVERINFO = 0x400,    // sent as server info
    CVAR_NETWORKSYNC = 0x800,   // synced over the network; a multiplayer client may not change it
    CVAR_STATIC = 0x1000,       // declared in code (every static object carries it)
    CVAR_CHEAT = 0x2000,        // computed by the cvar system: refused in multiplayer without cheats
    CVAR_NOCHEAT = 0x4000,      // never counts as a cheat
    CVAR_INIT = 0x8000,         // refused when set without force
    CVAR_ROM = 0x10000,         // read only; refused when set without force
    CVAR_ARCHIVE = 0x20000,     // saved in the configuration file
    CVAR_MODIFIED = 0x40000,    // changed since its user last cleared the bit
};

using cvarCompletion_t = void (*)(const zkCmdArgs& args, void (*callback)(const char* completion));

class zkCVar {
public:
    zkCVar(const char* name, const char* value, int flags, const char* description,
           cvarCompletion_t completion = nullptr) {
        Init(name, value, flags, description, 1.0f, -1.0f, nullptr, completion);
    }
    zkCVar(const char* name, const char* value, int flags, const char* description, float minValue,
           float maxValue, cvarCompletion_t completion = nullptr) {
        Init(name, value, flags, description, minValue, maxValue, nullptr, completion);
    }
    zkCVar(const char* name, const char* value, int flags, const char* description,
           const char** allowedValues, cvarCompletion_t completion = nullptr) {
        Init(name, value, flags, description, 1.0f, -1.0f, allowedValues, completion);
    }
    // Frees nothing and unregisters nothing: the record belongs to the cvar system.
    virtual ~zkCVar() {}

    const char* GetName() const { return internal->name; }
    const char* GetDescription() const { return internal->description; }
    int GetFlags() const { return internal->flags; }
    float GetMinValue() const { return internal->minValue; }
    float GetMaxValue() const { return internal->maxValue; }
    const char** GetAllowedValues() const { return internal->allowedValues; }
    cvarCompletion_t GetCompletion() const { return internal->completion; }

    bool IsModified() const { return (internal->flags & CVAR_MODIFIED) != 0; }
    void SetModified() { internal->flags |= CVAR_MODIFIED; }
    void ClearModified() { internal->flags &= ~CVAR_MODIFIED; }

    const char* GetString() const { return internal->value; }
    bool GetBool() const { return internal->parsedInt != 0; }
    int GetInteger() const { return internal->parsedInt; }
    float GetFloat() const { return internal->parsedFloat; }

    void SetString(const char* value) { internal->StoreString(value); }
    void SetBool(bool value) { internal->StoreBool(value); }
    void SetInteger(int value) { internal->StoreInteger(value); }
    void SetFloat(float value) { internal->StoreFloat(value); }

    void SetInternalVar(zkCVar* record) { internal = record; }

    // Head of this deliverable's list of static cvars waiting for registration,
    // or RegisteredMark once the framework has registered the list.
    static inline zkCVar* staticVars = nullptr;
    static zkCVar* RegisteredMark() { return reinterpret_cast<zkCVar*>(-1); }

    // Hands every static cvar of this deliverable to the cvar system and marks
    // the list registered, so later static objects register at once.
    static void RegisterStaticVars(zkCVarSystem* system) {
        if (staticVars == RegisteredMark()) {
            return;
        }
        for (zkCVar* cvar = staticVars; cvar != nullptr; cvar = cvar->nextStatic) {
            system->Register(cvar);
        }
        staticVars = RegisteredMark();
        registrar = system;
    }

    // The cvar system used for objects created after registration.
    static inline zkCVarSystem* registrar = nullptr;

protected:
    zkCVar() = default;

    virtual void StoreString(const char* /*value*/) {}
    virtual void StoreBool(bool /*value*/) {}
    virtual void StoreInteger(int /*value*/) {}
    virtual void StoreFloat(float /*value*/) {}

    const char* name = nullptr;
    const char* value = nullptr;
    const char* description = nullptr;
    int flags = 0;
    float minValue = 1.0f;
    float maxValue = -1.0f;
    const char** allowedValues = nullptr;
    cvarCompletion_t completion = nullptr;
    int parsedInt = 0;
    float parsedFloat = 0.0f;
    zkCVar* internal = nullptr;
    zkCVar* nextStatic = nullptr;

private:
    void Init(const char* newName, const char* newValue, int newFlags, const char* newDescription,
              float newMin, float newMax, const char** newAllowed, cvarCompletion_t newCompletion) {
        name = newName;
        value = newValue;
        flags = newFlags | CVAR_STATIC;
        description = newDescription;
        minValue = newMin;
        maxValue = newMax;
        allowedValues = newAllowed;
        completion = newCompletion;
        internal = this;
        if (staticVars != RegisteredMark()) {
            nextStatic = staticVars;
            staticVars = this;
        } else if (registrar != nullptr) {
            registrar->Register(this);
        }
    }
};

#endif
