// The declaration manager: types, folders, lookups, implicit and created
// decls, level purges, the checksum, reloads, start-up and shutdown.

#include "framework/decl/DeclManagerLocal.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "baselib/containers/TextHash.h"
#include "baselib/file/File.h"
#include "baselib/hash/MD5.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileList.h"
#include "framework/FileSystem.h"
#include "framework/common/KFXManager.h"
#include "framework/decl/DeclTable.h"
#include "framework/decl/DeclTextCoder.h"
#include "framework/decl/DeclObjectCast.h"
#include "framework/decl/types/DeclTypes.h"
#include "sound/SoundShader.h"

// DeclShowPrintf prints nothing at 0. References need a value above 1, which
// FindTypeWithoutParsing tests itself before it prints.
zkCVar decl_show("decl_show", "0", CVAR_SYSTEM, "set to 1 to print parses, 2 to also print references", 0.0f,
                 2.0f, IntegerRangeArgCompletion<0, 2>);
zkCVar decl_warnOnOverride("decl_warnOnOverride", "0", CVAR_SYSTEM,
                           "warn when a decl definition is overridden by another");

zkDeclManagerLocal declManagerLocal;
zkDeclManager* declManager = &declManagerLocal;

namespace {

// Shared by DeclShowPrintf and WritePrecacheCommands. Longer output is truncated to 1023
// characters plus the terminator, not split.
constexpr int FORMAT_BUFFER_SIZE = 1024;

zkDecl* AllocTable() {
    return new zkDeclTable;
}

// Decls that are recognised but never parsed beyond their braces.
zkDecl* AllocPlainDecl() {
    return new zkDecl;
}

// The effects library's object when it supplies one, else a plain decl.
zkDecl* AllocEffect() {
    // The factory hands back a void pointer, and the cast from it adjusts nothing. The address
    // must therefore already be that of the zkDecl part of the object. A missing factory and one
    // that returns null both end in the plain decl below.
    if (effectDeclFactory != nullptr) {
        if (void* made = effectDeclFactory()) {
            return static_cast<zkDecl*>(made);
        }
    }
    return new zkDecl;
}

// One row of the table that RegisterEngineTypes walks. Several rows may share an allocator, as
// entityDef and mapDef do; the type number is what keeps their decls in separate lists.
struct EngineType {
    const char* name;
    zkDeclType type;
    zkDeclAllocator allocator;
};

// In registration order. Materials (type 1) and sound shaders (type 3) are
// registered by their owners, the renderer and the sound system, through
// the type owners called right after these.
const EngineType ENGINE_TYPES[] = {
    {"table", DECL_TABLE, AllocTable},
    {"skin", DECL_SKIN, AllocSkin},
    {"entityDef", DECL_ENTITYDEF, AllocEntityDef},
    {"mapDef", DECL_MAPDEF, AllocEntityDef},
    {"export", DECL_EXPORT, AllocPlainDecl},
    {"materialType", DECL_MATERIALTYPE, AllocMaterialType},
    {"lipSync", DECL_LIPSYNC, AllocLipSync},
    {"playback", DECL_PLAYBACK, AllocPlayback},
    {"effect", DECL_EFFECT, AllocEffect},
    {"playerModel", DECL_PLAYERMODEL, AllocPlayerModel},
    {"fx", DECL_FX, AllocFX},
    {"particle", DECL_PARTICLE, AllocParticle},
    {"beam", DECL_BEAM, AllocBeam},
    {"articulatedFigure", DECL_AF, AllocArticulatedFigure},
};

// The type is handed to AddDeclFolder as the default type of the files found there. Sub-folders
// are scanned too, so "materials/types" is walked once for .mtr files and again for .mtt files.
struct EngineFolder {
    const char* folder;
    const char* extension;
    zkDeclType type;
};

// In the order they are scanned.
const EngineFolder ENGINE_FOLDERS[] = {
    {"materials", ".mtr", DECL_MATERIAL},      {"skins", ".skin", DECL_SKIN},
    {"sound", ".sndshd", DECL_SOUND},          {"materials/types", ".mtt", DECL_MATERIALTYPE},
    {"lipsync", ".lipsync", DECL_LIPSYNC},     {"playbacks", ".playback", DECL_PLAYBACK},
    {"effects", ".fx", DECL_EFFECT},           {"beams", ".beam", DECL_BEAM},
};

// A range test on the enum: a type numbered between DECL_PDA and DECL_EMAIL, both included, drops
// out of GetChecksum. Renumbering the enum can change the checksum without a change to any decl.
bool IsLeftOutOfChecksum(int type) {
    return type >= DECL_PDA && type <= DECL_EMAIL;
}

}  // namespace

// The name hashes are ready before Init, so a lookup on an empty manager simply finds nothing. The
// implicit file is a member and is not put in the files list, so Shutdown does not delete it and
// Reload and FindFile do not reach it.
zkDeclManagerLocal::zkDeclManagerLocal() {
    implicitFile.path = IMPLICIT_FILE_PATH;
    implicitFile.defaultType = DECL_MAX_TYPES;
    for (zkHashIndex& hash : nameHashes) {
        hash.Init(NAME_HASH_BUCKETS, NAME_HASH_BUCKETS);
    }
}

// Running this after an explicit Shutdown does no harm, because that call left the lists empty.
zkDeclManagerLocal::~zkDeclManagerLocal() {
    Shutdown();
}

// --- start-up and shutdown ---

void zkDeclManagerLocal::Init() {
    common->Printf("----- Initializing Decls -----\n");
    // The order matters: AddEngineFolders loads and splits files at once, so the coder, the guides
    // and both groups of types have to be in place before it.
    declTextCoder.Build();
    LoadGuides();
    RegisterEngineTypes();
    RegisterOwnedTypes();
    AddEngineFolders();
    RegisterCommands();
    common->Printf("------------------------------\n");
}

void zkDeclManagerLocal::RegisterEngineTypes() {
    for (const EngineType& type : ENGINE_TYPES) {
        RegisterDeclType(type.name, type.type, type.allocator);
    }
}

void zkDeclManagerLocal::AddTypeOwner(zkDeclTypeOwner owner) {
    // Dropping null here lets RegisterOwnedTypes call each entry without a test.
    if (owner != nullptr && typeOwners.FindIndex(owner) < 0) {
        typeOwners.Append(owner);
    }
}

void zkDeclManagerLocal::RegisterOwnedTypes() {
    for (int i = 0; i < typeOwners.Num(); i++) {
        typeOwners[i](*this);
    }
}

void zkDeclManagerLocal::AddEngineFolders() {
    for (const EngineFolder& folder : ENGINE_FOLDERS) {
        AddDeclFolder(folder.folder, folder.extension, folder.type);
    }
}

// Ends the life of every record, object and file, so pointers handed out by the finders dangle
// afterwards. The type owners are kept, which lets a later Init register their types again.
void zkDeclManagerLocal::Shutdown() {
    for (int type = 0; type < DECL_MAX_TYPES; type++) {
        zkList<zkDeclLocal*>& decls = declLists[type];
        for (int i = 0; i < decls.Num(); i++) {
            zkDeclLocal* decl = decls[i];
            if (decl->object != nullptr) {
                // The object releases its parsed data while it is still whole, then is deleted,
                // and its record goes last.
                decl->object->FreeData();
                delete decl->object;
            }
            delete decl;
        }
        decls.Clear();
        // Init rather than Free: the hash goes back to its starting bucket count, undoing any
        // doubling by AddToLists, and is ready for use as after construction.
        nameHashes[type].Init(NAME_HASH_BUCKETS, NAME_HASH_BUCKETS);
    }
    for (int i = 0; i < files.Num(); i++) {
        delete files[i];
    }
    files.Clear();
    fileHash.Free();
    for (int i = 0; i < typeInfos.Num(); i++) {
        delete typeInfos[i];
    }
    typeInfos.Clear();
    for (int i = 0; i < folders.Num(); i++) {
        delete folders[i];
    }
    folders.Clear();
    guides.Clear();
    guideHash.Free();
    declTextCoder.Free();
    indent = 0;
    loadingLevel = false;
}

// --- types ---

void zkDeclManagerLocal::RegisterDeclType(const char* typeName, zkDeclType type, zkDeclAllocator allocator) {
    // The per-type tables have 32 entries: other numbers are refused.
    if (type < 0 || type >= DECL_MAX_TYPES) {
        common->Warning("zkDeclManager::RegisterDeclType: type %d of '%s' is out of range", static_cast<int>(type),
                        typeName);
        return;
    }
    // The first registration wins. A repeat leaves the old name and allocator in place, so objects
    // already made still match their type.
    if (type < typeInfos.Num() && typeInfos[type] != nullptr) {
        common->Warning("zkDeclManager::RegisterDeclType: type '%s' already exists", typeName);
        return;
    }
    zkDeclTypeInfo* info = new zkDeclTypeInfo;
    info->name = typeName;
    info->type = type;
    info->allocator = allocator;
    // Types may register in any order, and the gaps are filled with null. Registering type 5 into
    // an empty list appends six entries and then sets the last. This is why loops over typeInfos
    // test for null, and why GetNumDeclTypes gives the highest registered number plus one rather
    // than a count of types.
    while (typeInfos.Num() <= type) {
        typeInfos.Append(nullptr);
    }
    typeInfos[type] = info;
}

// Takes a plain int so that a number from outside the enum can be tested before it is used as an
// index.
bool zkDeclManagerLocal::IsRegisteredType(int type) const {
    return type >= 0 && type < typeInfos.Num() && typeInfos[type] != nullptr;
}

// Callers index typeInfos and declLists right after this without another test, so they rely on
// FatalError not returning.
void zkDeclManagerLocal::CheckType(zkDeclType type, const char* operation) const {
    if (!IsRegisteredType(type)) {
        common->FatalError("zkDeclManager::%s: bad type: %i", operation, static_cast<int>(type));
    }
}

const char* zkDeclManagerLocal::GetDeclNameFromType(zkDeclType type) const {
    CheckType(type, "GetDeclNameFromType");
    return typeInfos[type]->name.c_str();
}

// Ignores case and skips the null gaps. An unknown name gives DECL_MAX_TYPES, which is one past
// the last valid index, so the result has to be tested before it is used to index a table.
zkDeclType zkDeclManagerLocal::GetDeclTypeFromName(const char* typeName) const {
    for (int i = 0; i < typeInfos.Num(); i++) {
        if (typeInfos[i] != nullptr && zkStr::CompareNoCase(typeInfos[i]->name, typeName) == 0) {
            return static_cast<zkDeclType>(i);
        }
    }
    return DECL_MAX_TYPES;
}

// --- folders ---

void zkDeclManagerLocal::AddDeclFolder(const char* folder, const char* extension, zkDeclType defaultType) {
    bool known = false;
    // A folder counts as known when both its path and its extension match, so one folder can be
    // listed under several extensions. A known pair keeps its first default type, but its files
    // are still collected and split again below.
    for (int i = 0; i < folders.Num() && !known; i++) {
        known = zkStr::CompareNoCase(folders[i]->folder, folder) == 0 &&
                zkStr::CompareNoCase(folders[i]->extension, extension) == 0;
    }
    if (!known) {
        zkDeclFolderInfo* info = new zkDeclFolderInfo;
        info->folder = folder;
        info->extension = extension;
        info->defaultType = defaultType;
        folders.Append(info);
    }
    zkList<zkStr> paths;
    // All paths are gathered before the first file is split. Their order decides the order in
    // which new decls join the lists, and with it their indexes and the checksum.
    CollectFiles(folder, extension, paths);
    for (int i = 0; i < paths.Num(); i++) {
        FindOrAddFile(paths[i], defaultType)->LoadAndSplit();
    }
}

// A folder's own files first, then each sub-folder depth first.
void zkDeclManagerLocal::CollectFiles(const zkStr& folder, const char* extension, zkList<zkStr>& paths) const {
    // The names come back without the folder, so it is put in front: "skins" and "a.skin" give
    // "skins/a.skin". Each list must be handed back to the file system, and its names are copied
    // into paths before that.
    zkFileList* names = zkLib::fileSystem->ListFiles(folder, extension, true, false);
    for (int i = 0; i < names->GetNumFiles(); i++) {
        paths.Append(folder + "/" + names->GetFile(i));
    }
    zkLib::fileSystem->FreeFileList(names);
    // The extension "/" asks for directories instead of files.
    zkFileList* subFolders = zkLib::fileSystem->ListFiles(folder, "/", true, false);
    for (int i = 0; i < subFolders->GetNumFiles(); i++) {
        CollectFiles(folder + "/" + subFolders->GetFile(i), extension, paths);
    }
    zkLib::fileSystem->FreeFileList(subFolders);
}

// The hash yields positions in files that may merely share a bucket, so each path is still
// compared. Case is ignored in both the hash and the comparison, which have to agree for a file to
// be found.
zkDeclSourceFile* zkDeclManagerLocal::FindFile(const char* path) const {
    for (int i = fileHash.First(zkStr::HashNoCase(path)); i != -1; i = fileHash.Next(i)) {
        if (zkStr::CompareNoCase(files[i]->path, path) == 0) {
            return files[i];
        }
    }
    return nullptr;
}

// The default type applies to a new file; a known one keeps its own. The hash stores the position
// that Append returns, which holds because files are not removed one at a time.
zkDeclSourceFile* zkDeclManagerLocal::FindOrAddFile(const char* path, zkDeclType defaultType) {
    if (zkDeclSourceFile* known = FindFile(path)) {
        return known;
    }
    zkDeclSourceFile* file = new zkDeclSourceFile(path, defaultType);
    fileHash.Add(zkStr::HashNoCase(path), files.Append(file));
    return file;
}

// --- names and lookups ---

namespace {

// Lower case, '/' for '\', at most 1023 characters; the place of the last '.'
// in it (-1 for none), where the cut name ends.
int CanonicalForm(const char* name, zkStr& out) {
    // Example: "Textures\Base\Wall.TGA" becomes "textures/base/wall.tga" and returns 18, so the
    // cut name is "textures/base/wall". The dot is sought in the whole path, not just after the
    // last slash. A null name is treated as empty.
    constexpr int MOST = zkDeclManagerLocal::MAX_NAME_LENGTH;
    char canonical[MOST];
    int length = 0;
    int lastDot = -1;
    for (const char* p = name != nullptr ? name : ""; *p != '\0' && length < MOST - 1; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            canonical[length] = '/';
        } else if (c == '.') {
            lastDot = length;
            canonical[length] = '.';
        } else {
            // A zero in the table means the byte has no lower-case entry. The byte itself is kept,
            // since writing the zero would end the name early.
            const unsigned char lower = zkStr::lowerCaseTable[c];
            canonical[length] = static_cast<char>(lower != 0 ? lower : c);
        }
        length++;
    }
    canonical[length] = '\0';
    out = canonical;
    return lastDot;
}

// -1 leaves the name whole, while 0, from a name such as ".tga", leaves it empty.
void CutAt(zkStr& name, int lastDot) {
    if (lastDot >= 0) {
        name = name.Left(lastDot);
    }
}

}  // namespace

// CutAt takes out by reference, and its body runs after CanonicalForm has filled it, so the cut
// applies to the new text.
void zkDeclManagerLocal::MakeCanonicalName(const char* name, zkStr& out) { CutAt(out, CanonicalForm(name, out)); }

// The names are canonical, so they are already lower case. A sum of
// position-weighted bytes would give names that differ only in their digits
// a few hundred neighbouring values, whatever the number of buckets.
int zkDeclManagerLocal::NameHash(const char* canonicalName) {
    return zkTextHash::NoCase(canonicalName);
}

// Expects a canonical name and a type already checked by the caller. The positions in the hash are
// decl indexes, so a record's index, its place in the list and its hash entry must agree.
zkDeclLocal* zkDeclManagerLocal::FindOrNull(zkDeclType type, const zkStr& canonicalName) const {
    const zkHashIndex& hash = nameHashes[type];
    const zkList<zkDeclLocal*>& decls = declLists[type];
    for (int i = hash.First(NameHash(canonicalName)); i != -1; i = hash.Next(i)) {
        if (zkStr::CompareNoCase(decls[i]->name, canonicalName) == 0) {
            return decls[i];
        }
    }
    return nullptr;
}

zkDeclLocal* zkDeclManagerLocal::FindByName(zkDeclType type, const char* name, zkStr& canonical) const {
    // A stored name keeps every dot but the cut one ("a.b.c" is stored as
    // "a.b"): the decl's own name finds it, rather than being cut once more.
    zkStr whole;
    // Looking up "a.b" tries "a.b" first and then "a". The cut form is left in canonical whichever
    // one matches, or when neither does, and FindTypeWithoutParsing uses it to name a new record.
    const int lastDot = CanonicalForm(name, whole);
    canonical = whole;
    CutAt(canonical, lastDot);
    // Equal lengths mean nothing was cut, so the first search would only repeat the second.
    if (whole.Length() != canonical.Length()) {
        if (zkDeclLocal* decl = FindOrNull(type, whole)) {
            return decl;
        }
    }
    return FindOrNull(type, canonical);
}

// A type's buckets double once it holds more than NAME_HASH_LOAD decls per
// bucket, so cutting a file of very many decls stays linear instead of every
// lookup walking ever longer chains.
void zkDeclManagerLocal::AddToLists(zkDeclLocal* decl) {
    // The record's name and type must be set before this call, as they choose the list and the
    // bucket. With 1024 buckets and a load of 2, the 2049th decl of a type makes the buckets 2048.
    // Spread then works out each hash again from the name at its position, including the one just
    // added.
    zkList<zkDeclLocal*>& decls = declLists[decl->type];
    zkHashIndex& hash = nameHashes[decl->type];
    decl->index = decls.Num();
    decls.Append(decl);
    hash.Add(NameHash(decl->name), decl->index);
    if (decls.Num() > hash.BucketCount() * NAME_HASH_LOAD) {
        hash.Spread(hash.BucketCount() * 2, [&decls](int position) { return NameHash(decls[position]->name); });
    }
}

zkDeclLocal* zkDeclManagerLocal::FindTypeWithoutParsing(zkDeclType type, const char* name, bool makeDefault) {
    CheckType(type, "FindTypeWithoutParsing");
    zkStr canonical;
    if (zkDeclLocal* decl = FindByName(type, name, canonical)) {
        if (decl_show.GetInteger() > 1) {
            DeclShowPrintf("referencing %s %s\n", typeInfos[type]->name.c_str(), name);
        }
        return decl;
    }
    if (!makeDefault) {
        return nullptr;
    }
    // The new record belongs to the implicit file and starts unparsed, with no text and no object;
    // MarkFound supplies the object and parses it. Asking for "wall.tga" makes a record named
    // "wall", which later lookups of either spelling find.
    zkDeclLocal* decl = new zkDeclLocal;
    decl->name = canonical;
    decl->type = type;
    decl->sourceFile = &implicitFile;
    // A decl made outside a level load is passed over by StartLevelLoad; one made during a load is
    // reset at the next.
    decl->keepAcrossLevels = !loadingLevel;
    AddToLists(decl);
    return decl;
}

const zkDecl* zkDeclManagerLocal::MarkFound(zkDeclLocal* decl) {
    // The object has to exist first, because ParseNow parses into it.
    decl->EnsureObject();
    if (decl->state == DS_UNPARSED) {
        decl->ParseNow();
    }
    decl->usedThisLevel = true;
    decl->everUsed = true;
    // Use during a level load ties the decl to that level, even if it was kept until now, so the
    // next StartLevelLoad resets it.
    if (loadingLevel) {
        decl->keepAcrossLevels = false;
    }
    return decl->object;
}

const zkDecl* zkDeclManagerLocal::FindType(zkDeclType type, const char* name, bool makeDefault) {
    // Null and empty names share one record per type, so the search below has a real name to work
    // with.
    if (name == nullptr || name[0] == '\0') {
        name = EMPTY_NAME;
    }
    zkDeclLocal* decl = FindTypeWithoutParsing(type, name, makeDefault);
    return decl != nullptr ? MarkFound(decl) : nullptr;
}

zkDecl* zkDeclManagerLocal::FindDeclUnparsed(zkDeclType type, const char* name, bool makeDefault) {
    zkDeclLocal* decl = FindTypeWithoutParsing(type, name, makeDefault);
    return decl != nullptr ? decl->object : nullptr;
}

int zkDeclManagerLocal::GetNumDecls(zkDeclType type) {
    CheckType(type, "GetNumDecls");
    return declLists[type].Num();
}

const zkDecl* zkDeclManagerLocal::DeclByIndex(zkDeclType type, int index, bool forceParse) {
    CheckType(type, "DeclByIndex");
    // Relies on Error not returning, since the index is used straight after.
    if (index < 0 || index >= declLists[type].Num()) {
        common->Error("zkDeclManager::DeclByIndex: out of range");
    }
    zkDeclLocal* decl = declLists[type][index];
    // The caller gets an object even when forceParse is false, though its contents may not be
    // parsed yet. Unlike MarkFound, this leaves the usage flags alone, so walking a list by index
    // does not add its decls to the precache commands.
    decl->EnsureObject();
    if (forceParse && decl->state == DS_UNPARSED) {
        decl->ParseNow();
    }
    return decl->object;
}

// --- decls made in code ---

zkDecl* zkDeclManagerLocal::CreateNewDecl(zkDeclType type, const char* name, const char* fileName) {
    CheckType(type, "CreateNewDecl");
    zkStr canonical;
    MakeCanonicalName(name, canonical);
    zkStr path = fileName != nullptr ? fileName : "";
    // Makes the path match the '/' form that CollectFiles builds, so a file already loaded is
    // found instead of being added twice.
    path.ToForwardSlashes();

    // An existing decl is returned as it is, and fileName is then ignored.
    if (zkDeclLocal* existing = FindOrNull(type, canonical)) {
        existing->EnsureObject();
        return existing->object;
    }
    zkDeclSourceFile* file = FindOrAddFile(path, type);

    zkDeclLocal* decl = new zkDeclLocal;
    decl->name = canonical;
    decl->type = type;
    // DefaultDefinition is asked of the object, so the object must exist before the text is built.
    // For a beam named "glow" whose definition is "{ }", the text is "beam glow { }".
    decl->EnsureObject();
    const zkStr text = typeInfos[type]->name + " " + canonical + " " + decl->object->DefaultDefinition();
    decl->StoreText(text, text.Length());
    decl->sourceFile = file;
    // An empty span at the end of the file: the decl has text in memory but covers none of the
    // file's bytes yet.
    decl->sourceOffset = file->size;
    decl->sourceLength = 0;
    decl->sourceLine = file->lineCount;
    decl->ParseNow();
    decl->nextInFile = file->firstDecl;
    file->firstDecl = decl;
    AddToLists(decl);
    return decl->object;
}

bool zkDeclManagerLocal::RenameDecl(zkDeclType type, const char* oldName, const char* newName) {
    CheckType(type, "RenameDecl");
    zkStr oldCanonical;
    zkStr newCanonical;
    MakeCanonicalName(newName, newCanonical);
    zkDeclLocal* decl = FindByName(type, oldName, oldCanonical);
    if (decl == nullptr) {
        return false;
    }
    // The hash entry is found through the old name, so it must be removed before the name changes.
    // The index and object stay the same, so pointers held elsewhere remain valid.
    nameHashes[type].Remove(NameHash(decl->name), decl->index);
    decl->name = newCanonical;
    nameHashes[type].Add(NameHash(decl->name), decl->index);
    return true;
}

// --- levels ---

void zkDeclManagerLocal::StartLevelLoad() {
    // Set before the loop and left on until FinishLevelLoad, so decls found in between are tied to
    // the level.
    loadingLevel = true;
    for (int type = 0; type < DECL_MAX_TYPES; type++) {
        zkList<zkDeclLocal*>& decls = declLists[type];
        for (int i = 0; i < decls.Num(); i++) {
            zkDeclLocal* decl = decls[i];
            if (decl->keepAcrossLevels) {
                continue;
            }
            decl->usedThisLevel = false;
            // The record, its index and its object stay, so held pointers remain valid but show
            // default contents. The state is set last, so that whatever MakeDefault leaves there,
            // the next find parses the decl's own text again.
            decl->MakeDefault();
            decl->state = DS_UNPARSED;
        }
    }
}

// --- checksum, reload, printing ---

int zkDeclManagerLocal::GetChecksum() const {
    std::vector<unsigned char> bytes;
    int count = 0;
    // Writes the lowest byte first on every platform, so equal decls give equal bytes: 258 becomes
    // 2, 1, 0, 0. Going through uint32_t keeps the shifts well defined for negative checksums.
    const auto appendInt = [&bytes](int value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<unsigned char>(bits >> shift));
        }
    };
    for (int type = 0; type < DECL_MAX_TYPES; type++) {
        if (IsLeftOutOfChecksum(type)) {
            continue;
        }
        const zkList<zkDeclLocal*>& decls = declLists[type];
        for (int i = 0; i < decls.Num(); i++) {
            // Implicit decls depend on which names happened to be looked up, so counting them
            // would make the result vary with play.
            if (decls[i]->sourceFile == &implicitFile) {
                continue;
            }
            // Each decl adds eight bytes, its running number and its text checksum. Skipped decls
            // do not use up a number, and a change in list order changes the result.
            appendInt(count++);
            appendInt(decls[i]->textChecksum);
        }
    }
    return static_cast<int>(BlockChecksumMD5(bytes.data(), static_cast<int>(bytes.size())));
}

void zkDeclManagerLocal::Reload(bool force) {
    for (int i = 0; i < files.Num(); i++) {
        files[i]->Reload(force);
    }
}

void zkDeclManagerLocal::ReloadFile(const char* path, bool force) {
    if (zkDeclSourceFile* file = FindFile(path)) {
        file->Reload(force);
    }
}

void zkDeclManagerLocal::DeclShowPrintf(const char* fmt, ...) {
    if (decl_show.GetInteger() == 0) {
        return;
    }
    // Each level of indent set through Indent prints four spaces ahead of the message.
    for (int i = 0; i < indent; i++) {
        common->Printf("    ");
    }
    char text[FORMAT_BUFFER_SIZE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    // The finished text goes through "%s" so that a percent sign in a decl's name or text is not
    // read as a format again.
    common->Printf("%s", text);
}

void zkDeclManagerLocal::WritePrecacheCommands(zkFile* file) {
    for (int type = 0; type < typeInfos.Num(); type++) {
        if (typeInfos[type] == nullptr) {
            continue;
        }
        const zkList<zkDeclLocal*>& decls = declLists[type];
        for (int i = 0; i < decls.Num(); i++) {
            // The flag is set by MarkFound, so decls that were merely looked up without parsing,
            // or listed by index, are left out.
            if (!decls[i]->usedThisLevel) {
                continue;
            }
            char line[FORMAT_BUFFER_SIZE];
            std::snprintf(line, sizeof(line), "touch %s %s\n", typeInfos[type]->name.c_str(),
                          decls[i]->name.c_str());
            common->Printf("%s", line);
            file->Printf("%s", line);
        }
    }
}

// --- typed finders ---

const zkMaterial* zkDeclManagerLocal::FindMaterial(const char* name, bool makeDefault) {
    return DeclObjectAs<zkMaterial>(FindType(DECL_MATERIAL, name, makeDefault));
}
// This cast and those in the finders below are unchecked: they hold as long as the allocator
// registered for the type makes that class. A null from FindType, possible when makeDefault is
// false, stays null through the cast.
const zkDeclTable* zkDeclManagerLocal::FindTable(const char* name, bool makeDefault) {
    return static_cast<const zkDeclTable*>(FindType(DECL_TABLE, name, makeDefault));
}
const zkDeclSkin* zkDeclManagerLocal::FindSkin(const char* name, bool makeDefault) {
    return static_cast<const zkDeclSkin*>(FindType(DECL_SKIN, name, makeDefault));
}
const zkSoundShader* zkDeclManagerLocal::FindSoundShader(const char* name, bool makeDefault) {
    return static_cast<const zkSoundShader*>(FindType(DECL_SOUND, name, makeDefault));
}
const xjDeclMatType* zkDeclManagerLocal::FindMaterialType(const char* name, bool makeDefault) {
    return static_cast<const xjDeclMatType*>(FindType(DECL_MATERIALTYPE, name, makeDefault));
}
const xjDeclLipSync* zkDeclManagerLocal::FindLipSync(const char* name, bool makeDefault) {
    return static_cast<const xjDeclLipSync*>(FindType(DECL_LIPSYNC, name, makeDefault));
}
const xjDeclPlayback* zkDeclManagerLocal::FindPlayback(const char* name, bool makeDefault) {
    return static_cast<const xjDeclPlayback*>(FindType(DECL_PLAYBACK, name, makeDefault));
}
// Returns the base type because AllocEffect may have made either the effects library's object or a
// plain decl.
const zkDecl* zkDeclManagerLocal::FindEffect(const char* name, bool makeDefault) {
    return FindType(DECL_EFFECT, name, makeDefault);
}

// The ByIndex finders share DeclByIndex's rules: an index outside 0 to GetNumDecls - 1 raises an
// error rather than giving null.
const zkMaterial* zkDeclManagerLocal::MaterialByIndex(int index, bool forceParse) {
    return DeclObjectAs<zkMaterial>(DeclByIndex(DECL_MATERIAL, index, forceParse));
}
const zkDeclTable* zkDeclManagerLocal::TableByIndex(int index, bool forceParse) {
    return static_cast<const zkDeclTable*>(DeclByIndex(DECL_TABLE, index, forceParse));
}
const zkDeclSkin* zkDeclManagerLocal::SkinByIndex(int index, bool forceParse) {
    return static_cast<const zkDeclSkin*>(DeclByIndex(DECL_SKIN, index, forceParse));
}
const zkSoundShader* zkDeclManagerLocal::SoundShaderByIndex(int index, bool forceParse) {
    return static_cast<const zkSoundShader*>(DeclByIndex(DECL_SOUND, index, forceParse));
}
const xjDeclMatType* zkDeclManagerLocal::MaterialTypeByIndex(int index, bool forceParse) {
    return static_cast<const xjDeclMatType*>(DeclByIndex(DECL_MATERIALTYPE, index, forceParse));
}
const xjDeclLipSync* zkDeclManagerLocal::LipSyncByIndex(int index, bool forceParse) {
    return static_cast<const xjDeclLipSync*>(DeclByIndex(DECL_LIPSYNC, index, forceParse));
}
const xjDeclPlayback* zkDeclManagerLocal::PlaybackByIndex(int index, bool forceParse) {
    return static_cast<const xjDeclPlayback*>(DeclByIndex(DECL_PLAYBACK, index, forceParse));
}
const zkDecl* zkDeclManagerLocal::EffectByIndex(int index, bool forceParse) {
    return DeclByIndex(DECL_EFFECT, index, forceParse);
}
