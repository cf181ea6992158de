#ifndef FRAMEWORK_STANDINS_DECLMANAGERSTANDIN_H
#define FRAMEWORK_STANDINS_DECLMANAGERSTANDIN_H

// Stand-in until the declaration manager exists: its start and stop and the
// material lookup of the loading screen, with a manager that reads no
// declaration file, so every material it hands out is a default one. The
// declaration manager replaces this file with its own interface, its decl
// classes and its object.

#include "baselib/text/Str.h"

// Parse state of a declaration.
enum zkDeclState : int {
    DS_UNPARSED = 0,    // text known, object not filled
    DS_DEFAULTED = 1,   // holds the type's default definition
    DS_PARSED = 2,      // parsed from its text
};

class zkMaterial {
public:
    zkMaterial(const char* name, zkDeclState state) : name(name), state(state) {}

    const char* GetName() const { return name.c_str(); }
    zkDeclState GetState() const { return state; }

private:
    zkStr name;
    zkDeclState state;
};

class zkDeclManager {
public:
    virtual ~zkDeclManager() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // With makeDefault, a name no file defines gives a default material;
    // without it, null. The material lives until the manager shuts down.
    virtual const zkMaterial* FindMaterial(const char* name, bool makeDefault = true) = 0;
};

extern zkDeclManager* declManager;

#endif
