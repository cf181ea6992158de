#ifndef FRAMEWORK_DECL_DECLMANAGERLOCAL_H
#define FRAMEWORK_DECL_DECLMANAGERLOCAL_H

// The engine's declaration manager. Decls are kept per type in lists that
// only grow until shutdown, so a decl's index and object pointer stay valid
// for the whole run; lookups go through a 1024-bucket hash of the canonical
// name per type.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/CVar.h"
#include "framework/DeclManager.h"
#include "framework/decl/DeclGuide.h"
#include "framework/decl/DeclLocal.h"
#include "framework/decl/DeclSourceFile.h"

extern zkCVar decl_show;
extern zkCVar decl_warnOnOverride;

// Registers the decl types one library above the framework owns (the
// renderer's materials, the sound system's shaders) through RegisterDeclType.
using zkDeclTypeOwner = void (*)(zkDeclManager& manager);

struct zkDeclTypeInfo {
    zkStr name;
    zkDeclType type = DECL_MAX_TYPES;
    zkDeclAllocator allocator = nullptr;
};

class zkDeclManagerLocal : public zkDeclManager {
public:
    static constexpr int NAME_HASH_BUCKETS = 1024;  // per type, at the start
    static constexpr int NAME_HASH_LOAD = 2;         // decls per bucket before the buckets double
    static constexpr int MAX_NAME_LENGTH = 1024;
    static constexpr const char* EMPTY_NAME = "_emptyName";
    static constexpr const char* IMPLICIT_FILE_PATH = "<implicit file>";

    zkDeclManagerLocal();
    ~zkDeclManagerLocal() override;

    void Init() override;
    void Shutdown() override;
    void Reload(bool force) override;
    void StartLevelLoad() override;
    void FinishLevelLoad() override { loadingLevel = false; }
    void SetInsideLevelLoad(bool inside) override { loadingLevel = inside; }
    bool IsInsideLevelLoad() const override { return loadingLevel; }
    void RegisterDeclType(const char* typeName, zkDeclType type, zkDeclAllocator allocator) override;
    void AddDeclFolder(const char* folder, const char* extension, zkDeclType defaultType) override;
    int GetChecksum() const override;
    int GetNumDeclTypes() const override { return typeInfos.Num(); }
    const char* GetDeclNameFromType(zkDeclType type) const override;
    zkDeclType GetDeclTypeFromName(const char* typeName) const override;
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault = true) override;
    zkDecl* FindDeclUnparsed(zkDeclType type, const char* name, bool makeDefault = true) override;
    void ReloadFile(const char* path, bool force) override;
    int GetNumDecls(zkDeclType type) override;
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse = true) override;
    void ListType(const zkCmdArgs& args, zkDeclType type) override;
    void PrintType(const zkCmdArgs& args, zkDeclType type) override;
    zkDecl* CreateNewDecl(zkDeclType type, const char* name, const char* fileName) override;
    bool RenameDecl(zkDeclType type, const char* oldName, const char* newName) override;
    void DeclShowPrintf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);
    void WritePrecacheCommands(zkFile* file) override;
    void LoadGuides() override;
    bool ExpandGuide(const zkStr& sourceName, zkLexer& lexer, zkStr& out) override;
    bool ExpandInlineGuide(const zkStr& sourceName, zkStr& text) override;

    const zkMaterial* FindMaterial(const char* name, bool makeDefault = true) override;
    const zkDeclTable* FindTable(const char* name, bool makeDefault = true) override;
    const zkDeclSkin* FindSkin(const char* name, bool makeDefault = true) override;
    const zkSoundShader* FindSoundShader(const char* name, bool makeDefault = true) override;
    const xjDeclMatType* FindMaterialType(const char* name, bool makeDefault = true) override;
    const xjDeclLipSync* FindLipSync(const char* name, bool makeDefault = true) override;
    const xjDeclPlayback* FindPlayback(const char* name, bool makeDefault = true) override;
    const zkDecl* FindEffect(const char* name, bool makeDefault = true) override;
    const zkMaterial* MaterialByIndex(int index, bool forceParse = true) override;
    const zkDeclTable* TableByIndex(int index, bool forceParse = true) override;
    const zkDeclSkin* SkinByIndex(int index, bool forceParse = true) override;
    const zkSoundShader* SoundShaderByIndex(int index, bool forceParse = true) override;
    const xjDeclMatType* MaterialTypeByIndex(int index, bool forceParse = true) override;
    const xjDeclLipSync* LipSyncByIndex(int index, bool forceParse = true) override;
    const xjDeclPlayback* PlaybackByIndex(int index, bool forceParse = true) override;
    const zkDecl* EffectByIndex(int index, bool forceParse = true) override;

    // --- wiring ---

    // The start-up wiring names the owners of the types the framework cannot
    // allocate. Every Init calls them, in the order added, after registering
    // its own types and before cutting the engine's folders, so the folders'
    // materials and sound shaders are recognised; owners stay across Shutdown.
    // Adding an owner a second time does nothing.
    void AddTypeOwner(zkDeclTypeOwner owner);

    // --- for the records, the splitter and the commands ---

    zkDeclLocal* FindTypeWithoutParsing(zkDeclType type, const char* name, bool makeDefault = true);
    // The name as decls are stored: lower case, '/' for '\', cut at the last
    // '.', at most 1023 characters.
    static void MakeCanonicalName(const char* name, zkStr& out);
    static int NameHash(const char* canonicalName);
    bool IsRegisteredType(int type) const;
    const zkDeclTypeInfo* TypeInfo(zkDeclType type) const { return typeInfos[type]; }
    const zkHashIndex& NameIndex(zkDeclType type) const { return nameHashes[type]; }
    const zkDeclGuide* FindGuide(const char* guideName, bool inlineOnly) const;
    const zkHashIndex& GuideIndex() const { return guideHash; }
    const zkDeclSourceFile* ImplicitFile() const { return &implicitFile; }
    int FileCount() const { return files.Num(); }
    zkDeclSourceFile* File(int i) { return files[i]; }

    void Indent(int delta) { indent += delta; }

    // The console commands' bodies.
    void ListDecls();
    void TouchDecl(const zkCmdArgs& args);
    void ListHuffmanFrequencies();

private:
    zkList<zkDeclGuide> guides;
    zkHashIndex guideHash;  // name, ignoring case, to position in guides
    zkList<zkDeclTypeInfo*> typeInfos;
    zkList<zkDeclTypeOwner> typeOwners;
    zkList<zkDeclFolderInfo*> folders;
    zkList<zkDeclSourceFile*> files;
    zkHashIndex fileHash;  // path, ignoring case, to position in files
    zkHashIndex nameHashes[DECL_MAX_TYPES];
    zkList<zkDeclLocal*> declLists[DECL_MAX_TYPES];
    zkDeclSourceFile implicitFile;
    int indent = 0;
    bool loadingLevel = false;

    zkDeclLocal* FindOrNull(zkDeclType type, const zkStr& canonicalName) const;
    // The decl stored under the name as given (made canonical but not cut), or
    // else under its canonical form, which is left in canonical.
    zkDeclLocal* FindByName(zkDeclType type, const char* name, zkStr& canonical) const;
    void AddToLists(zkDeclLocal* decl);
    void CheckType(zkDeclType type, const char* operation) const;
    zkDeclSourceFile* FindFile(const char* path) const;
    zkDeclSourceFile* FindOrAddFile(const char* path, zkDeclType defaultType);
    void CollectFiles(const zkStr& folder, const char* extension, zkList<zkStr>& paths) const;
    void RegisterEngineTypes();
    void RegisterOwnedTypes();
    void AddEngineFolders();
    void RegisterCommands();
    void LoadGuideFile(const char* path);
    void ReadGuide(zkLexer& lexer, bool isInline);
    const zkDecl* MarkFound(zkDeclLocal* decl);
};

extern zkDeclManagerLocal declManagerLocal;

#endif
