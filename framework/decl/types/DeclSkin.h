#ifndef FRAMEWORK_DECL_TYPES_DECLSKIN_H
#define FRAMEWORK_DECL_TYPES_DECLSKIN_H

// A skin replaces the materials of a model's surfaces when an entity that
// names it is drawn or traced. Pairs map a source material ("*" for any) to
// a target; the "model" keyword lists the models the skin was made for.
// Materials named by a skin are looked up with creation allowed, so names
// that exist nowhere become default materials; the manager owns them.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkMaterial;

struct skinMapping_t {
    const zkMaterial* from;  // null: any material
    const zkMaterial* to;
};

class zkDeclSkin : public zkDecl {
public:
    static constexpr int LIST_GRANULARITY = 16;

    zkDeclSkin();
    ~zkDeclSkin() override {}                                       // 0
    bool SetDefaultSource() override;                               // 1
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override { mappings.Clear(); }                  // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5
    virtual bool ReservedBool8() { return false; }                  // 8

    // Defined by the renderer (renderer/model/ModelFrontEnd.cpp), which knows
    // whether a material is drawn at all; a material that is not keeps itself.
    const zkMaterial* RemapMaterial(const zkMaterial* material) const;

    zkList<skinMapping_t> mappings;
    zkList<zkStr> associatedModels;
};

zkDecl* AllocSkin();

#endif
