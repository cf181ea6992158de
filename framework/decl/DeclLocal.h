#ifndef FRAMEWORK_DECL_DECLLOCAL_H
#define FRAMEWORK_DECL_DECLLOCAL_H

// zkDeclLocal: the manager's record of one decl. It owns the decl object
// (created by the type's allocator on first need) and the packed text, and
// knows where in which file the text came from.

#include <cstdint>

#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkDeclSourceFile;

class zkDeclLocal : public zkDeclBase {
public:
    zkDeclLocal() = default;
    ~zkDeclLocal() override;
    zkDeclLocal(const zkDeclLocal&) = delete;
    zkDeclLocal& operator=(const zkDeclLocal&) = delete;

    const char* GetName() const override { return name.c_str(); }
    zkDeclType GetType() const override { return type; }
    zkDeclState GetState() const override { return state; }
    bool IsImplicit() const override;
    bool IsValid() const override { return state != DS_UNPARSED; }
    void Invalidate() override { state = DS_UNPARSED; }
    void Reload() override;
    void EnsureParsed() override;
    int GetIndex() const override { return index; }
    int GetSourceLine() const override { return sourceLine; }
    const char* GetSourceFile() const override;
    void GetText(char* buffer) const override;
    int GetTextLength() const override { return textLength; }
    void SetText(const char* text) override;
    bool WriteBackToSource() override;
    bool SourceChangedOnDisk() const override;
    void MakeDefault() override;
    bool WasEverReferenced() const override { return everUsed; }
    bool SetDefaultSource() override { return false; }
    const char* DefaultDefinition() const override { return "{ }"; }
    bool Parse(const char* text, int length) override;
    void FreeData() override {}
    size_t MemorySize() const override;
    void ListLine() const override;
    void PrintDetails() const override {}

    // Gives the record its object from the type's allocator when it has none.
    void EnsureObject();
    // Parses the text (or a generated one) into the object now.
    void ParseNow();
    // Replaces the packed text; sets the text checksum.
    void StoreText(const char* text, int length);
    void FreeText();
    // The unpacked text; empty when there is none.
    zkStr UnpackedText() const;

    zkDecl* object = nullptr;
    zkStr name = "unnamed";
    uint8_t* packedText = nullptr;
    int textLength = 0;
    int packedLength = 0;
    zkDeclSourceFile* sourceFile = nullptr;
    int sourceOffset = 0;
    int sourceLength = 0;
    int sourceLine = 0;
    int textChecksum = 0;
    zkDeclType type = DECL_ENTITYDEF;
    zkDeclState state = DS_UNPARSED;
    int index = 0;
    bool keepAcrossLevels = false;
    bool everUsed = false;
    bool usedThisLevel = false;
    bool seenInLastParse = false;
    zkDeclLocal* nextInFile = nullptr;
    // The text came from a guide expansion, so it differs from the span in
    // the file and cannot be written back over it.
    bool expandedText = false;

    // Nesting deeper than this in MakeDefault means a default definition
    // that makes its decl default again.
    static constexpr int MAX_DEFAULT_NESTING = 100;

private:
    static inline int defaultNesting = 0;

    bool ReadSourceForWriteBack(char* buffer, int size) const;
};

#endif
