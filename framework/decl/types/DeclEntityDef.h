#ifndef FRAMEWORK_DECL_TYPES_DECLENTITYDEF_H
#define FRAMEWORK_DECL_TYPES_DECLENTITYDEF_H

// An entity definition: a named dictionary of key/value texts from which the
// game spawns entities and reads its data tables. Types "entityDef" and
// "mapDef" share this class. Parsing resolves "inherit" keys (parents are
// parsed on the spot; the manager marks a decl parsed before it parses, so
// a definition that inherits itself ends there) and fills the defaults of
// energy nodes.

#include "baselib/containers/Dict.h"
#include "framework/decl/Decl.h"

class zkLexer;

class zkDeclEntityDef : public zkDecl {
public:
    ~zkDeclEntityDef() override { dict.Clear(); }                    // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override { dict.Clear(); }                      // 4
    size_t MemorySize() const override;                             // 5
    virtual void PrintKeyValues() const { dict.Print(); }            // 8
    virtual bool ReservedBool9() { return false; }                  // 9

    zkDict dict;

private:
    bool ReadPairs(zkLexer& lexer);
    void ResolveInheritance(zkLexer& lexer);
    void SetEnergyNodeDefaults();
    void SetIfMissingOrEmpty(const char* key, const char* value);
};

zkDecl* AllocEntityDef();

#endif
