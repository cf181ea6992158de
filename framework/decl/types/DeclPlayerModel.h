#ifndef FRAMEWORK_DECL_TYPES_DECLPLAYERMODEL_H
#define FRAMEWORK_DECL_TYPES_DECLPLAYERMODEL_H

// A selectable multiplayer character: body model, head definitions for the
// game view and for menus, head offset, skin, team, description and the
// character's sounds (every key that begins with "snd_").

#include "baselib/containers/Dict.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkLexer;

class xjDeclPlayerModel : public zkDecl {
public:
    ~xjDeclPlayerModel() override {}                                // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5
    virtual void ReservedHook8() {}                                 // 8
    virtual bool ReservedQuery9() { return false; }                 // 9
    virtual bool ReservedQuery10() { return true; }                 // 10

    zkStr model;
    zkStr head;
    zkVec3 headOffset = zkVec3(0.0f, 0.0f, 0.0f);
    zkStr uiHead;
    zkStr team;
    zkStr skin;
    zkStr description;
    zkDict sounds;

private:
    zkStr* FieldOfKey(const char* key);
};

zkDecl* AllocPlayerModel();

#endif
