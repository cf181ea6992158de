#ifndef FRAMEWORK_DECL_DECL_H
#define FRAMEWORK_DECL_DECL_H

// A declaration ("decl") is two objects: the manager's record, reached
// through the abstract zkDeclBase, and the typed object derived from zkDecl
// that holds what was parsed. Both deliverables derive their decl classes
// from zkDecl, and the game module calls the record by slot, so the declared
// order of both classes below is a binary contract: never reorder, insert or
// remove an operation.
//
// zkDecl is defined entirely in this header: each deliverable builds its own
// copy, whose defaults forward to the record, which always lives in the
// engine.

#include <cstddef>

// Type numbers shared by the engine and the game module. 32 slots exist;
// DECL_MAX_TYPES also means "no type" (an unknown type name, or a file
// without a default type).
enum zkDeclType : int {
    DECL_TABLE = 0,
    DECL_MATERIAL = 1,
    DECL_SKIN = 2,
    DECL_SOUND = 3,
    DECL_ENTITYDEF = 4,
    DECL_MODELDEF = 5,
    DECL_MATERIALTYPE = 6,
    DECL_LIPSYNC = 7,
    DECL_PLAYBACK = 8,
    DECL_EFFECT = 9,
    DECL_FX = 11,
    DECL_PARTICLE = 12,
    DECL_BEAM = 13,
    DECL_AF = 14,
    DECL_PDA = 15,     // registered by nobody; left out of the checksum
    DECL_VIDEO = 16,   // likewise
    DECL_AUDIO = 17,   // likewise
    DECL_EMAIL = 18,   // likewise
    DECL_EXPORT = 19,  // recognised so its blocks can be skipped; never instantiated
    DECL_MAPDEF = 20,
    DECL_PLAYERMODEL = 21,
    DECL_MAX_TYPES = 32
};

// Parse state of a decl.
enum zkDeclState : int {
    DS_UNPARSED = 0,   // text known, object not filled
    DS_DEFAULTED = 1,  // the object holds the type's default definition
    DS_PARSED = 2,     // the object was filled from the decl's text
};

// The lexer flags every decl parser sets: errors print as warnings and do
// not stop the parse, strings are taken literally and never joined (except
// across a backslash), multi-character literals are allowed and names may
// hold path characters.
constexpr int DECL_LEXER_FLAGS = 0x189C;

// The manager's record of one decl. zkDeclLocal is the only implementation.
class zkDeclBase {
public:
    virtual ~zkDeclBase() {}                                           // 0
    virtual const char* GetName() const = 0;                           // 1
    virtual zkDeclType GetType() const = 0;                            // 2
    virtual zkDeclState GetState() const = 0;                          // 3
    virtual bool IsImplicit() const = 0;                               // 4
    virtual bool IsValid() const = 0;                                  // 5
    // The next FindType parses the decl again.
    virtual void Invalidate() = 0;                                     // 6
    virtual void Reload() = 0;                                         // 7
    virtual void EnsureParsed() = 0;                                   // 8
    virtual int GetIndex() const = 0;                                  // 9
    virtual int GetSourceLine() const = 0;                             // 10
    virtual const char* GetSourceFile() const = 0;                     // 11
    // The buffer must hold GetTextLength() + 1 characters.
    virtual void GetText(char* buffer) const = 0;                      // 12
    virtual int GetTextLength() const = 0;                             // 13
    // Keeps the state and the object: callers parse again themselves.
    virtual void SetText(const char* text) = 0;                        // 14
    virtual bool WriteBackToSource() = 0;                              // 15
    virtual bool SourceChangedOnDisk() const = 0;                      // 16
    virtual void MakeDefault() = 0;                                    // 17
    virtual bool WasEverReferenced() const = 0;                        // 18
    // The defaults behind zkDecl's operations.
    virtual bool SetDefaultSource() = 0;                               // 19
    virtual const char* DefaultDefinition() const = 0;                 // 20
    virtual bool Parse(const char* text, int length) = 0;              // 21
    virtual void FreeData() = 0;                                       // 22
    virtual size_t MemorySize() const = 0;                             // 23
    virtual void ListLine() const = 0;                                 // 24
    virtual void PrintDetails() const = 0;                             // 25
    virtual bool ReservedBool26() { return false; }                    // 26
};

// Base of every decl object. Derived classes override what they need and may
// add operations after these eight.
class zkDecl {
public:
    // The buffer of a text a decl type generates for a decl without one (SetDefaultSource).
    static constexpr int IMPLICIT_TEXT_SIZE = 2048;

    virtual ~zkDecl() {}                                                                      // 0
    // May give a decl without text a generated text (through SetText); true when it did.
    virtual bool SetDefaultSource() { return base->SetDefaultSource(); }                      // 1
    // The text parsed when the decl has no usable definition.
    virtual const char* DefaultDefinition() const { return base->DefaultDefinition(); }       // 2
    // text holds length characters followed by a 0 byte.
    virtual bool Parse(const char* text, int length) { return base->Parse(text, length); }    // 3
    // Releases what Parse built; called before every parse.
    virtual void FreeData() { base->FreeData(); }                                             // 4
    virtual size_t MemorySize() const { return base->MemorySize(); }                          // 5
    // The rest of a list command's line.
    virtual void ListLine() const { base->ListLine(); }                                       // 6
    // The type's details for a print command.
    virtual void PrintDetails() const { base->PrintDetails(); }                               // 7

    // Shorthands for the record's operations.
    const char* GetName() const { return base->GetName(); }
    zkDeclType GetType() const { return base->GetType(); }
    zkDeclState GetState() const { return base->GetState(); }
    bool IsImplicit() const { return base->IsImplicit(); }
    bool IsValid() const { return base->IsValid(); }
    void Invalidate() { base->Invalidate(); }
    int GetIndex() const { return base->GetIndex(); }
    int GetSourceLine() const { return base->GetSourceLine(); }
    const char* GetSourceFile() const { return base->GetSourceFile(); }
    int GetTextLength() const { return base->GetTextLength(); }
    void MakeDefault() { base->MakeDefault(); }

    // Set once by the record that owns the object.
    zkDeclBase* base = nullptr;
};

// Both deliverables build decl objects with this layout: the virtual-table
// pointer, then the record pointer.
static_assert(sizeof(zkDecl) == 16);

// Creates a new, empty decl object of one type.
using zkDeclAllocator = zkDecl* (*)();

#endif
