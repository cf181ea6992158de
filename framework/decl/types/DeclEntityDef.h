#ifndef FRAMEWORK_DECL_TYPES_DECLENTITYDEF_H
#define FRAMEWORK_DECL_TYPES_DECLENTITYDEF_H

// An entity definition: a named dictionary of key/value texts from which the
// game spawns entities and reads its data tables. Types "entityDef" and
// "mapDef" share this class. Parsing resolves "inherit" keys (parents are
// parsed on the spot; the manager marks a decl parsed before it parses, so
// a definition that inherits itself ends there) and fills the defaults of
// energy nodes.
//
// A parent parsed while its child resolves does not resolve its own parents
// inside that call: it joins a list the outermost parse works through, so a
// chain of any length costs one step per link and no stack per link.

#include <cstddef>
#include <vector>

#include "baselib/containers/Dict.h"
#include "framework/decl/Decl.h"

class zkLexer;
class zkDeclEntityDef;

// A definition whose pairs are read and whose parents are being resolved.
struct PendingEntityDef {
    zkDeclEntityDef* def;
    zkStr sourceFile;  // where its text ends, for the unknown-parent warning
    int line;
    std::vector<const zkDeclEntityDef*> parents;  // found so far, in key order
};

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
    static void ResolveChain(PendingEntityDef first);
    // Looks up the next parent; false when no "inherit" key is left.
    bool TakeNextParent(std::vector<PendingEntityDef>& pending, size_t index);
    void FinishParse(const PendingEntityDef& done);
    void SetEnergyNodeDefaults();
    void SetIfMissingOrEmpty(const char* key, const char* value);

    // The list of the resolution running, or null outside one.
    static std::vector<PendingEntityDef>* resolution;
};

zkDecl* AllocEntityDef();

#endif
