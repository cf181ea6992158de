#ifndef TESTS_GAME_SUPPORT_NAMEDDECL_H
#define TESTS_GAME_SUPPORT_NAMEDDECL_H

// A declaration object that only has a name, a type and an index, for tests
// whose fake declaration managers hand out declarations by name.

#include <string>
#include <utility>

#include "framework/decl/Decl.h"

// A declaration record with a name, an index and whether it was made on demand.
class NamedDeclBase : public zkDeclBase {
public:
    NamedDeclBase(std::string name, zkDeclType type, int index, bool implicit)
        : name(std::move(name)), type(type), index(index), implicit(implicit) {}
    const char* GetName() const override { return name.c_str(); }
    zkDeclType GetType() const override { return type; }
    zkDeclState GetState() const override { return DS_PARSED; }
    bool IsImplicit() const override { return implicit; }
    bool IsValid() const override { return true; }
    void Invalidate() override {}
    void Reload() override {}
    void EnsureParsed() override {}
    int GetIndex() const override { return index; }
    int GetSourceLine() const override { return 0; }
    const char* GetSourceFile() const override { return ""; }
    void GetText(char* buffer) const override { buffer[0] = '\0'; }
    int GetTextLength() const override { return 0; }
    void SetText(const char*) override {}
    bool WriteBackToSource() override { return false; }
    bool SourceChangedOnDisk() const override { return false; }
    void MakeDefault() override {}
    bool WasEverReferenced() const override { return true; }
    bool SetDefaultSource() override { return false; }
    const char* DefaultDefinition() const override { return "{}"; }
    bool Parse(const char*, int) override { return true; }
    void FreeData() override {}
    size_t MemorySize() const override { return 0; }
    void ListLine() const override {}
    void PrintDetails() const override {}

private:
    std::string name;
    zkDeclType type;
    int index;
    bool implicit;
};

struct NamedDecl {
    NamedDeclBase base;
    zkDecl decl;
    NamedDecl(const std::string& name, zkDeclType type, int index, bool implicit)
        : base(name, type, index, implicit) {
        decl.base = &base;
    }
};

#endif
