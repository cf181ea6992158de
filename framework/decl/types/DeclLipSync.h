#ifndef FRAMEWORK_DECL_TYPES_DECLLIPSYNC_H
#define FRAMEWORK_DECL_TYPES_DECLLIPSYNC_H

// A lip-sync decl holds, for one spoken line, its description, its text, a
// further "hmm" text and one viseme string per language. Nothing is cleared
// before a re-parse: a reload overwrites only what the new text names.

#include "baselib/containers/Dict.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class xjDeclLipSync : public zkDecl {
public:
    ~xjDeclLipSync() override {}                                    // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override {}                                     // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5

    zkStr description;
    zkStr text;
    zkStr hmm;
    zkDict visemes;  // language name to viseme string
};

zkDecl* AllocLipSync();

#endif
