#ifndef FRAMEWORK_DECL_TYPES_DECLMATTYPE_H
#define FRAMEWORK_DECL_TYPES_DECLMATTYPE_H

// A material type names a kind of surface matter with a description and a
// display colour; materials refer to one with their "materialType" keyword.
// Nothing is cleared before a re-parse, so fields the new text leaves out
// keep their values.

#include <cstdint>

#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class xjDeclMatType : public zkDecl {
public:
    ~xjDeclMatType() override {}                                    // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override {}                                     // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5
    virtual bool ReservedBool8() { return false; }                  // 8

    zkStr description;
    uint8_t rgb[3] = {0, 0, 0};
};

zkDecl* AllocMaterialType();

#endif
