#ifndef FRAMEWORK_CVAR_H
#define FRAMEWORK_CVAR_H

// The declared console variable. Both deliverables declare static zkCVar
// objects with this one layout and register them through the same cvar
// system, so fields and virtual order are a binary contract (checked below).
//
// A static object's load-time initialiser only links it into its
// deliverable's registration list; the framework (or the game module, for
// its own list) registers the list once its cvar system is bound. The list
// head is an inline variable of this header: each deliverable keeps its own,
// because the game module binds its symbols to itself.
//
// Every accessor goes through `internal`, the registered record. Before
// registration that is the object itself, so reads give the declared text
// and zero numbers, and the stores do nothing.

#include <cstddef>

#include "baselib/core/Lib.h"
#include "framework/CVarSystem.h"

// Bits of a cvar's flags.
enum zkCVarFlag : int {
    CVAR_ALL = -1,              // selects every cvar (listing, writing, resetting)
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
    CVAR_STATIC = 0x1000,       // declared in code; every declared object carries it
    CVAR_CHEAT = 0x2000,        // computed by the cvar system: refused in multiplayer without cheats
    CVAR_NOCHEAT = 0x4000,      // never counts as a cheat
    CVAR_INIT = 0x8000,         // refused when set without force ("write protected")
    CVAR_ROM = 0x10000,         // read only; refused when set without force
    CVAR_ARCHIVE = 0x20000,     // saved in the configuration file
    CVAR_MODIFIED = 0x40000,    // changed since its user last cleared the bit
};

class zkCVar {
public:
    zkCVar(const char* name, const char* value, int flags, const char* description,
           argCompletion_t completion = nullptr) {
        Init(name, value, flags, description, 1.0f, -1.0f, nullptr, completion);
    }
    zkCVar(const char* name, const char* value, int flags, const char* description, float minValue,
           float maxValue, argCompletion_t completion = nullptr) {
        Init(name, value, flags, description, minValue, maxValue, nullptr, completion);
    }
    zkCVar(const char* name, const char* value, int flags, const char* description,
           const char** allowedValues, argCompletion_t completion = nullptr) {
        Init(name, value, flags, description, 1.0f, -1.0f, allowedValues, completion);
    }
    zkCVar(const zkCVar&) = delete;
    zkCVar& operator=(const zkCVar&) = delete;
    // Frees nothing and unregisters nothing: the record belongs to the cvar system.
    virtual ~zkCVar() {}

    const char* GetName() const { return internal->name; }
    const char* GetDescription() const { return internal->description; }
    int GetFlags() const { return internal->flags; }
    float GetMinValue() const { return internal->minValue; }
    float GetMaxValue() const { return internal->maxValue; }
    const char** GetAllowedValues() const { return internal->allowedValues; }
    argCompletion_t GetCompletion() const { return internal->completion; }

    bool IsModified() const { return (internal->flags & CVAR_MODIFIED) != 0; }
    void SetModified() { internal->flags |= CVAR_MODIFIED; }
    void ClearModified() { internal->flags &= ~CVAR_MODIFIED; }

    const char* GetString() const { return internal->value; }
    bool GetBool() const { return internal->parsedInt != 0; }
    int GetInteger() const { return internal->parsedInt; }
    float GetFloat() const { return internal->parsedFloat; }

    void SetString(const char* text) { internal->StoreString(text); }
    void SetBool(bool on) { internal->StoreBool(on); }
    void SetInteger(int number) { internal->StoreInteger(number); }
    void SetFloat(float number) { internal->StoreFloat(number); }

    // Points the object at its registered record; the cvar system's registration calls it.
    void SetInternalVar(zkCVar* record) { internal = record; }

    // Head of this deliverable's list of static cvars waiting for
    // registration, or RegisteredMark() once the list has been registered.
    static inline zkCVar* staticVars = nullptr;
    static zkCVar* RegisteredMark() { return reinterpret_cast<zkCVar*>(-1); }

    // Hands every listed cvar to the system, head first (so in the reverse
    // order of their initialisers), and marks the list registered: objects
    // initialised later register at once through zkLib::cvarSystem.
    static void RegisterStaticVars(zkCVarSystem* system) {
        if (staticVars == RegisteredMark()) {
            return;
        }
        for (zkCVar* cvar = staticVars; cvar != nullptr; cvar = cvar->nextStatic) {
            system->Register(cvar);
        }
        staticVars = RegisteredMark();
    }

protected:
    // For the cvar system's own records.
    zkCVar() = default;

    virtual void StoreString(const char* /*text*/) {}
    virtual void StoreBool(bool /*on*/) {}
    virtual void StoreInteger(int /*number*/) {}
    virtual void StoreFloat(float /*number*/) {}

    const char* name = nullptr;              // 8: the cvar's name
    const char* value = nullptr;             // 8: current value text (the declared default before registration)
    const char* description = nullptr;       // 8: help text
    int flags = 0;                           // 4: zkCVarFlag bits
    float minValue = 1.0f;                   // 4: lower bound; 1 with maxValue -1 means no range
    float maxValue = -1.0f;                  // 4: upper bound (+4 padding)
    const char** allowedValues = nullptr;    // 8: null-terminated allowed texts, or null
    argCompletion_t completion = nullptr;    // 8: value completion, or null
    int parsedInt = 0;                       // 4: parsed integer value
    float parsedFloat = 0.0f;                // 4: parsed float value
    zkCVar* internal = nullptr;              // 8: the registered record; itself until registered
    zkCVar* nextStatic = nullptr;            // 8: next object of the static registration list

private:
    friend struct zkCVarLayout;

    void Init(const char* newName, const char* newValue, int newFlags, const char* newDescription,
              float newMin, float newMax, const char** newAllowed, argCompletion_t newCompletion) {
        name = newName;
        value = newValue;
        flags = newFlags | CVAR_STATIC;
        description = newDescription;
        minValue = newMin;
        maxValue = newMax;
        allowedValues = newAllowed;
        // Every boolean cvar offers its two values, and no other cvar does.
        completion = (flags & CVAR_BOOL) != 0 ? BooleanArgCompletion : newCompletion;
        internal = this;
        if (staticVars != RegisteredMark()) {
            nextStatic = staticVars;
            staticVars = this;
        } else if (zkLib::cvarSystem != nullptr) {
            zkLib::cvarSystem->Register(this);
        }
    }
};

// The layout both deliverables depend on (the virtual table pointer first).
// offsetof on a class with virtual functions is conditionally supported;
// g++ supports it, so its warning is silenced for these checks only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct zkCVarLayout {
    static_assert(offsetof(zkCVar, name) == 8);
    static_assert(offsetof(zkCVar, value) == 16);
    static_assert(offsetof(zkCVar, description) == 24);
    static_assert(offsetof(zkCVar, flags) == 32);
    static_assert(offsetof(zkCVar, minValue) == 36);
    static_assert(offsetof(zkCVar, maxValue) == 40);
    static_assert(offsetof(zkCVar, allowedValues) == 48);
    static_assert(offsetof(zkCVar, completion) == 56);
    static_assert(offsetof(zkCVar, parsedInt) == 64);
    static_assert(offsetof(zkCVar, parsedFloat) == 68);
    static_assert(offsetof(zkCVar, internal) == 72);
    static_assert(offsetof(zkCVar, nextStatic) == 80);
    static_assert(sizeof(zkCVar) == 88);
};
#pragma GCC diagnostic pop

#endif
