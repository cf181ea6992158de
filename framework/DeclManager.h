#ifndef FRAMEWORK_DECLMANAGER_H
#define FRAMEWORK_DECLMANAGER_H

// The declaration manager: finds decl files under fixed folders, cuts them
// into named, typed decls, keeps every decl's text packed in memory and
// parses a decl into its typed object on first use.
//
// Both deliverables call this interface by slot (the engine hands the
// pointer to the game module), so the declared order below, placeholders
// included, is a binary contract: never reorder, insert or remove an
// operation. The engine's one implementation is zkDeclManagerLocal.
//
// Every name argument is a C string. Pointers to decl objects stay valid for
// the whole run; pointers into what they parsed only until a reload.

#include "baselib/core/Lib.h"
#include "framework/decl/Decl.h"

class zkCmdArgs;
class zkFile;
class zkLexer;
class zkStr;

class zkMaterial;
class zkDeclTable;
class zkDeclSkin;
class zkSoundShader;
class xjDeclMatType;
class xjDeclLipSync;
class xjDeclPlayback;

class zkDeclManager {
public:
    virtual ~zkDeclManager() {}                                                                         // 0

    virtual void Init() = 0;                                                                            // 1
    // Back to the empty state; Init may run again.
    virtual void Shutdown() = 0;                                                                        // 2
    // Reads and cuts again every decl file that changed (all of them with force).
    virtual void Reload(bool force) = 0;                                                                // 3
    virtual void StartLevelLoad() = 0;                                                                  // 4
    virtual void FinishLevelLoad() = 0;                                                                 // 5
    virtual void SetInsideLevelLoad(bool inside) = 0;                                                   // 6
    virtual bool IsInsideLevelLoad() const = 0;                                                         // 7
    // A second registration of a number keeps the first.
    virtual void RegisterDeclType(const char* typeName, zkDeclType type, zkDeclAllocator allocator) = 0;  // 8
    // Registers the folder and at once reads every matching file below it.
    virtual void AddDeclFolder(const char* folder, const char* extension, zkDeclType defaultType) = 0;  // 9
    // Over the texts of every decl that a file defines; the network layer compares it.
    virtual int GetChecksum() const = 0;                                                                // 10
    virtual int GetNumDeclTypes() const = 0;                                                            // 11
    virtual const char* GetDeclNameFromType(zkDeclType type) const = 0;                                 // 12
    // DECL_MAX_TYPES for an unknown name.
    virtual zkDeclType GetDeclTypeFromName(const char* typeName) const = 0;                             // 13
    // Finds and parses a decl; with makeDefault a missing one is created, so
    // the result is never null. A null or empty name stands for "_emptyName".
    virtual const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault = true) = 0;    // 14
    // The object as it stands, without parsing or marking it used; null when
    // it has none yet.
    virtual zkDecl* FindDeclUnparsed(zkDeclType type, const char* name, bool makeDefault = true) = 0;  // 15
    virtual void ReloadFile(const char* path, bool force) = 0;                                          // 16
    virtual int GetNumDecls(zkDeclType type) = 0;                                                       // 17
    // Indexes never change; the decl is not marked as used.
    virtual const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse = true) = 0;         // 18
    virtual void ListType(const zkCmdArgs& args, zkDeclType type) = 0;                                  // 19
    virtual void PrintType(const zkCmdArgs& args, zkDeclType type) = 0;                                 // 20
    // A decl made in code, belonging to the file (which is not read).
    virtual zkDecl* CreateNewDecl(zkDeclType type, const char* name, const char* fileName) = 0;        // 21
    virtual bool RenameDecl(zkDeclType type, const char* oldName, const char* newName) = 0;             // 22
    // Prints only while decl_show is set, indented under the decl being parsed.
    virtual void DeclShowPrintf(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3) = 0;                      // 23
    // One "touch" line per decl used this level.
    virtual void WritePrecacheCommands(zkFile* file) = 0;                                               // 24
    virtual void LoadGuides() = 0;                                                                      // 25
    virtual void ReservedVoid26() {}                                                                    // 26
    // Reads a guide name and its arguments from the lexer; the expansion goes to out.
    virtual bool ExpandGuide(const zkStr& sourceName, zkLexer& lexer, zkStr& out) = 0;                 // 27
    // Expands every inline-guide call of the text in place; true when one was expanded.
    virtual bool ExpandInlineGuide(const zkStr& sourceName, zkStr& text) = 0;                           // 28

    virtual const zkMaterial* FindMaterial(const char* name, bool makeDefault = true) = 0;             // 29
    virtual const zkDeclTable* FindTable(const char* name, bool makeDefault = true) = 0;               // 30
    virtual const zkDeclSkin* FindSkin(const char* name, bool makeDefault = true) = 0;                 // 31
    virtual const zkSoundShader* FindSoundShader(const char* name, bool makeDefault = true) = 0;       // 32
    virtual const xjDeclMatType* FindMaterialType(const char* name, bool makeDefault = true) = 0;      // 33
    virtual const xjDeclLipSync* FindLipSync(const char* name, bool makeDefault = true) = 0;           // 34
    virtual const xjDeclPlayback* FindPlayback(const char* name, bool makeDefault = true) = 0;         // 35
    virtual const zkDecl* FindEffect(const char* name, bool makeDefault = true) = 0;                   // 36

    virtual const zkMaterial* MaterialByIndex(int index, bool forceParse = true) = 0;                  // 37
    virtual const zkDeclTable* TableByIndex(int index, bool forceParse = true) = 0;                    // 38
    virtual const zkDeclSkin* SkinByIndex(int index, bool forceParse = true) = 0;                      // 39
    virtual const zkSoundShader* SoundShaderByIndex(int index, bool forceParse = true) = 0;            // 40
    virtual const xjDeclMatType* MaterialTypeByIndex(int index, bool forceParse = true) = 0;           // 41
    virtual const xjDeclLipSync* LipSyncByIndex(int index, bool forceParse = true) = 0;                // 42
    virtual const xjDeclPlayback* PlaybackByIndex(int index, bool forceParse = true) = 0;              // 43
    virtual const zkDecl* EffectByIndex(int index, bool forceParse = true) = 0;                        // 44

    virtual void ReservedVoid45() {}                                                                    // 45
    virtual bool ReservedBool46() { return false; }                                                     // 46
    virtual bool ReservedBool47() { return false; }                                                     // 47
    virtual bool ReservedBool48() { return false; }                                                     // 48
};

// The engine's declaration manager.
extern zkDeclManager* declManager;

#endif
