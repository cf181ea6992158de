// Pure servers: which packs a server lists, how a client compares the
// server's list with its own packs, and how a restart puts the packs into
// the server's order.
//
// Checksum arrays from a server are bounded: at most MAX_PURE_PAKS - 1
// checksums are read even when no terminating 0 comes, and the missing list
// handed back is filled no further. The local pure list never grows past
// the same limit, so GetPureServerList always fits its array.
//
// A server that holds two copies of a pack lists its checksum twice. The
// second listing names a pack already placed and adds nothing to what the
// lookups find, so a client places each pack once: one copy here is the
// server's order, and a restart never waits for a copy it does not have.

#include <string>

#include "baselib/core/Lib.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "sys/Sys.h"

namespace {

// One place less than the arrays hold, so that the terminating 0 fits even behind a full list.
constexpr int MAX_PURE_LIST = MAX_PURE_PAKS - 1;
constexpr const char* GAME_MODULE_BASE_NAME = "game";

// The kind decides which fields of a zkPureExclusion are looked at; the table passes null for the
// others, and their lengths are 0.
enum zkExclusionKind {
    EXCLUDE_EXTENSION,             // the name ends with the extension
    EXCLUDE_PREFIX_AND_EXTENSION,  // the name begins with the prefix and ends with the extension
    EXCLUDE_FULL_NAME,             // the name is the text
};

struct zkPureExclusion {
    zkExclusionKind kind;
    const char* text;        // prefix or full name
    const char* extension;
    int textLength;          // computed once, at program load
    int extensionLength;
};

// Rows without a prefix or an extension pass null, which counts as length 0. char_traits is used
// because the length must be computable in a constant expression.
constexpr int Length(const char* text) {
    return text == nullptr ? 0 : static_cast<int>(std::char_traits<char>::length(text));
}

constexpr zkPureExclusion Exclude(zkExclusionKind kind, const char* text, const char* extension) {
    return {kind, text, extension, Length(text), Length(extension)};
}

// Files whose content does not change how the game plays: interface
// scripts, texts, spoken lines, fonts. A pack of only these is never listed
// and is searched even while pure. The first matching row decides. The
// legacy rows name data of an earlier game that no file here uses.
constexpr zkPureExclusion PURE_EXCLUSIONS[] = {
    Exclude(EXCLUDE_EXTENSION, nullptr, "/"),
    Exclude(EXCLUDE_EXTENSION, nullptr, "\\"),
    Exclude(EXCLUDE_EXTENSION, nullptr, ".pda"),
    Exclude(EXCLUDE_EXTENSION, nullptr, ".gui"),
    Exclude(EXCLUDE_EXTENSION, nullptr, ".pd"),
    Exclude(EXCLUDE_EXTENSION, nullptr, ".lang"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/VO", ".ogg"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/VO", ".wav"),
    Exclude(EXCLUDE_FULL_NAME, "sound/legacy/intro/intro_voice.ogg", nullptr),
    Exclude(EXCLUDE_FULL_NAME, "sound/legacy/weapons/weapon_fire.wav", nullptr),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/legacy/vocals", ".ogg"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/legacy/vocals", ".wav"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/feedback", ".ogg"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "sound/feedback", ".wav"),
    Exclude(EXCLUDE_FULL_NAME, "guis/assets/legacy/mainmenu_note.tga", nullptr),
    Exclude(EXCLUDE_FULL_NAME, "sound/legacy/levels/level_ambience.ogg", nullptr),
    Exclude(EXCLUDE_FULL_NAME, "textures/bigchars.tga", nullptr),
    Exclude(EXCLUDE_FULL_NAME, "dds/textures/bigchars.dds", nullptr),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "fonts", ".tga"),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "dds/fonts", ".dds"),
    Exclude(EXCLUDE_FULL_NAME, "default.cfg", nullptr),
    Exclude(EXCLUDE_PREFIX_AND_EXTENSION, "fonts", ".dat"),
    Exclude(EXCLUDE_FULL_NAME, "guis/temp.guied", nullptr),
};

// nameLength must be at least extensionLength, or the pointer would start before name. For "a.gui"
// and ".gui" the comparison starts at 5 - 4 = 1.
bool EndsWithNoCase(const char* name, int nameLength, const char* extension, int extensionLength) {
    return zkStr::CompareNoCase(name + nameLength - extensionLength, extension) == 0;
}

bool ExclusionMatches(const zkPureExclusion& row, const zkStr& name) {
    const int length = name.Length();
    switch (row.kind) {
    case EXCLUDE_EXTENSION:
        // The strict > asks for at least one character before the extension, so a file named just
        // ".gui" is not matched. It also keeps the precondition of EndsWithNoCase.
        return length > row.extensionLength && EndsWithNoCase(name, length, row.extension, row.extensionLength);
    case EXCLUDE_PREFIX_AND_EXTENSION:
        // "sound/VO/a.ogg" has 14 characters, more than the 8 of the prefix and at least the 4 of
        // the extension, so both comparisons stay inside the name. The length tests must stay in
        // front of them.
        return length > row.textLength && length >= row.extensionLength &&
               EndsWithNoCase(name, length, row.extension, row.extensionLength) &&
               zkStr::ComparePathN(name, row.text, row.textLength) == 0;
    case EXCLUDE_FULL_NAME:
        return length == row.textLength && zkStr::CompareNoCase(name, row.text) == 0;
    }
    return false;
}

bool IsExemptFromPurity(const zkStr& name) {
    for (const zkPureExclusion& row : PURE_EXCLUSIONS) {
        if (ExclusionMatches(row, name)) {
            return true;
        }
    }
    return false;
}

// The folder is dropped because the official table and the retail prefix are matched against bare
// names: "/opt/g/base/pak000.pk4" gives "pak000.pk4".
zkStr PackFileName(const zkPack& pack) {
    zkStr name = pack.osPath;
    name.RemovePath();
    return name;
}

}  // namespace

// Works out the status once and keeps it in the pack; later calls return the kept value. The
// official table decides first, then the contents, then the name prefix.
zkPackPureStatus zkFileSystemLocal::ComputePackPureStatus(zkPack* pack) {
    if (pack->pureStatus != PACK_PURE_UNKNOWN) {
        return pack->pureStatus;
    }
    const zkStr fileName = PackFileName(*pack);
    const zkOfficialPackRecord* record = officialPacks.FindOfficialPackRecord(fileName);
    // A row with pureAlways false, such as "game00.pk4", does not settle the matter and goes
    // through the tests below like an unknown pack.
    if (record != nullptr && record->pureAlways) {
        pack->pureStatus = PACK_PURE_ALWAYS;
        return pack->pureStatus;
    }
    int exempt = 0;
    bool candidate = false;
    // One file that is not exempt is enough, so both loops stop at the first: the break leaves the
    // chain and !candidate ends the walk over the buckets.
    for (int bucket = 0; bucket < zkPack::HASH_SIZE && !candidate; bucket++) {
        for (const zkPackEntry* entry = pack->hashTable[bucket]; entry != nullptr; entry = entry->next) {
            if (!IsExemptFromPurity(entry->name)) {
                common->DeveloperPrintf("pak '%s' candidate for pure: '%s'\n", pack->osPath.c_str(),
                                        entry->name.c_str());
                candidate = true;
                break;
            }
            exempt++;
        }
    }
    // This comes before the prefix test, so even a pack with the retail prefix is never listed
    // when all its files are exempt. A pack with no entries also lands here, as 0 == 0. If the
    // chains hold fewer files than entryCount says, the pack is not treated as exempt.
    if (!candidate && exempt == pack->entryCount) {
        pack->pureStatus = PACK_PURE_NEVER;
    } else if (zkStr::ComparePathN(fileName, zkFileSystemLocal::RETAIL_PACK_PREFIX,
                                   zkFileSystemLocal::RETAIL_PACK_PREFIX_LENGTH) == 0) {
        pack->pureStatus = PACK_PURE_ALWAYS;
    } else {
        pack->pureStatus = PACK_PURE_WHEN_REFERENCED;
    }
    return pack->pureStatus;
}

// Keeps the limit for BuildPureServerList and ReorderForPureRestart, where a list that is too long
// is fatal. MatchServerChecksum inserts by itself and tests the limit on its own.
void zkFileSystemLocal::AppendServerPak(zkPack* pack) {
    if (serverPaks.Num() >= MAX_PURE_LIST) {
        common->FatalError("MAX_PURE_PAKS ( %d ) exceeded\n", MAX_PURE_PAKS);
    }
    serverPaks.Append(pack);
}

// Fills serverPaks with the pack pointers of the search path, in search order. That order matters,
// because SetPureServerChecksums compares the lists position by position. Entries without a pack
// are passed over.
void zkFileSystemLocal::BuildPureServerList() {
    serverPaks.Clear();
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        zkPack* pack = entry->pack;
        if (pack == nullptr) {
            continue;
        }
        const zkPackPureStatus status = ComputePackPureStatus(pack);
        // A pack that counts only when referenced depends on its state at this moment: one first
        // referenced later is missing until the list is built again.
        if (status == PACK_PURE_NEVER || (status == PACK_PURE_WHEN_REFERENCED && !pack->referenced)) {
            continue;
        }
        AppendServerPak(pack);
    }
    if (fs_debug.GetBool()) {
        zkStr checksums;
        for (int i = 0; i < serverPaks.Num(); i++) {
            zkStr item;
            zkStr::FormatTo(item, "%x ", serverPaks[i]->checksum);
            checksums += item;
        }
        common->Printf("set pure list - %d paks ( %s)\n", serverPaks.Num(), checksums.c_str());
    }
}

void zkFileSystemLocal::GetPureServerList(int checksums[MAX_PURE_PAKS], int osIndex, int* gameCodeChecksum) {
    int count = 0;
    for (; count < serverPaks.Num() && count < MAX_PURE_LIST; count++) {
        checksums[count] = serverPaks[count]->checksum;
    }
    // count is at most MAX_PURE_PAKS - 1, so this write stays inside the array. An empty list
    // gives a lone 0, which SetPureServerChecksums takes as "not pure".
    checksums[count] = 0;
    if (gameCodeChecksum != nullptr) {
        // An operating-system number outside the slots answers like "this one".
        *gameCodeChecksum = osIndex < 0 || osIndex >= MAX_GAME_OS ? gameCodePakChecksum : gamePakForOS[osIndex];
    }
}

// The search path is looked through before the addon list, and of two packs with the same checksum
// the first is returned. Null means that neither list holds it.
zkPack* zkFileSystemLocal::FindPackByChecksum(int checksum, bool includeAddons) const {
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        if (entry->pack != nullptr && entry->pack->checksum == checksum) {
            return entry->pack;
        }
    }
    if (includeAddons) {
        for (const zkSearchEntry* entry = addonPaks; entry != nullptr; entry = entry->next) {
            // Unlike the search path, the addon list is read without a null test, so each entry
            // put into it must have a pack.
            if (entry->pack->checksum == checksum) {
                return entry->pack;
            }
        }
    }
    return nullptr;
}

// index must lie within the counted part of the array. For the checksums A, B, A the answer is
// false at 0 and 1 and true at 2.
bool zkFileSystemLocal::ListedBefore(const int checksums[MAX_PURE_PAKS], int index) {
    for (int i = 0; i < index; i++) {
        if (checksums[i] == checksums[index]) {
            return true;
        }
    }
    return false;
}

int zkFileSystemLocal::CountChecksums(const int checksums[MAX_PURE_PAKS]) {
    int count = 0;
    // The limit is tested before the element is read; the other way round, a list without its 0
    // would be read past its end.
    while (count < MAX_PURE_LIST && checksums[count] != 0) {
        count++;
    }
    return count;
}

// Prepares restartChecksums, in the server's order and without repeats, for ReorderForPureRestart
// to use up from the front.
void zkFileSystemLocal::SetRestartChecksums(const int checksums[MAX_PURE_PAKS], int gameCodeChecksum) {
    restartChecksums.Clear();
    const int count = CountChecksums(checksums);
    for (int i = 0; i < count; i++) {
        if (ListedBefore(checksums, i)) {
            continue;
        }
        // The addon list is included because the server may list an addon pack that is not
        // searched here yet. Where SetPureServerChecksums reports a checksum without a pack as
        // missing, here it is fatal, so missing packs must be dealt with before this call.
        const zkPack* pack = FindPackByChecksum(checksums[i], true);
        if (pack == nullptr) {
            common->FatalError("SetRestartChecksums failed: no pak for checksum 0x%x\n", checksums[i]);
        }
        // The index test keeps a checksum from entering addonChecksums twice when this method runs
        // again.
        if (pack->addon && addonChecksums.FindIndex(pack->checksum) < 0) {
            addonChecksums.Append(pack->checksum);
        }
        restartChecksums.Append(checksums[i]);
    }
    restartGameCodePakChecksum = gameCodeChecksum;
}

// The empty list also makes the next SetPureServerChecksums with a non-empty server list build it
// afresh from the search path.
void zkFileSystemLocal::ClearPureServerList() {
    common->DeveloperPrintf("Cleared pure server lock\n");
    serverPaks.Clear();
}

// Handles one server checksum that the local list does not have at position j. success is only
// ever lowered here, so one mismatch is remembered through the rest of the walk, while the walk
// goes on to collect all missing checksums that fit.
void zkFileSystemLocal::MatchServerChecksum(int checksum, int& j, bool mayPrepend, bool& success,
                                            int missing[MAX_PURE_PAKS], int& missingCount) {
    zkPack* pack = FindPackByChecksum(checksum, true);
    if (pack == nullptr) {
        success = false;
        // The last 0 can land at index MAX_PURE_PAKS - 1, the end of the array. When the list is
        // full the checksum is dropped from it, but success is already false.
        if (missingCount < MAX_PURE_LIST) {
            missing[missingCount++] = checksum;
            missing[missingCount] = 0;
        }
        if (fs_debug.GetBool()) {
            common->Printf("checksum not found - 0x%x\n", checksum);
        }
        return;
    }
    // No return here: the pack exists, so it still takes its place below and later server
    // checksums are compared at the right position. The same holds for a new download.
    if (pack->addon && !pack->addonSearch) {
        success = false;
        if (fs_debug.GetBool()) {
            common->Printf("pak %s checksumed 0x%x is on addon list. Restart required.\n", pack->osPath.c_str(),
                           pack->checksum);
        }
    }
    if (pack->newDownload) {
        success = false;
        if (fs_debug.GetBool()) {
            common->Printf("pak %s checksumed 0x%x is a newly downloaded file. Restart required.\n",
                           pack->osPath.c_str(), pack->checksum);
        }
    }
    // The local list is full: the pack cannot join it, so only a restart in
    // the server's order can match.
    if (mayPrepend && serverPaks.Num() < MAX_PURE_LIST) {
        if (fs_debug.GetBool()) {
            common->Printf("prepend pak %s checksumed 0x%x at index %d\n", pack->osPath.c_str(), pack->checksum, j);
        }
        // The pack goes in front of the local pack at j, and j moves on with that pack. With local
        // C and server A, C, A goes in at 0, j becomes 1, and C then matches there.
        serverPaks.Insert(pack, j < serverPaks.Num() ? j : serverPaks.Num());
        j++;
        return;
    }
    success = false;
    if (fs_debug.GetBool()) {
        const int found = serverPaks.FindIndex(pack);
        if (found >= 0) {
            common->Printf("pak %s checksumed 0x%x is in the pure list at wrong index. Current index is %d, "
                           "found at %d\n",
                           pack->osPath.c_str(), pack->checksum, j, found);
        } else {
            common->Printf("pak %s checksumed 0x%x can't be added to pure list because of search order\n",
                           pack->osPath.c_str(), pack->checksum);
        }
    }
}

// Walks the server's list against the local one, then leaves the reply to CompareGameCode. Packs
// that the server lists ahead of the first match can be inserted locally; other differences call
// for a restart or, when a pack is absent here, are reported in missingChecksums.
zkPureReply zkFileSystemLocal::SetPureServerChecksums(const int serverChecksums[MAX_PURE_PAKS],
                                                      int serverGameCodeChecksum,
                                                      int missingChecksums[MAX_PURE_PAKS],
                                                      int* missingGameCodeChecksum) {
    char moduleFileName[MAX_OSPATH];
    zkLib::sys->DLL_BuildFileName(GAME_MODULE_BASE_NAME, moduleFileName, MAX_OSPATH);
    const int moduleBucket = HashPackFileName(moduleFileName);

    // Both outputs are reset before the early return, so a caller never reads values left from an
    // earlier call.
    missingChecksums[0] = 0;
    *missingGameCodeChecksum = 0;
    const int serverCount = CountChecksums(serverChecksums);
    // An empty server list ends pure mode here, and the game code checksum is not looked at.
    if (serverCount == 0) {
        ClearPureServerList();
        return PURE_OK;
    }
    // An existing list is kept, including packs that an earlier call inserted; only an empty one
    // is built.
    if (serverPaks.Num() == 0) {
        BuildPureServerList();
    }

    // j is the next local position. With local A, B and server X, A, B, X is inserted at 0 and the
    // rest match. With server A, X, B, A matches first and ends the inserting, so X lowers success
    // although B still matches at 1.
    int j = 0;
    bool mayPrepend = true;
    bool success = true;
    int missingCount = 0;
    for (int i = 0; i < serverCount; i++) {
        // This test must come before ListedBefore: when both sides hold two copies of a pack, the
        // second listing has to match the second local copy and move j past it.
        if (j < serverPaks.Num() && serverPaks[j]->checksum == serverChecksums[i]) {
            mayPrepend = false;
            j++;
            continue;
        }
        // A second listing that no second copy here answers names a pack already placed.
        if (ListedBefore(serverChecksums, i)) {
            continue;
        }
        MatchServerChecksum(serverChecksums[i], j, mayPrepend, success, missingChecksums, missingCount);
    }
    // Local packs left over are ones the server did not list at this point of its order, so the
    // lists differ even if each server checksum was found.
    for (; j < serverPaks.Num(); j++) {
        success = false;
        if (fs_debug.GetBool()) {
            common->Printf("pak %s checksumed 0x%x is an extra reference at the end of local pure list\n",
                           serverPaks[j]->osPath.c_str(), serverPaks[j]->checksum);
        }
    }
    return CompareGameCode(serverGameCodeChecksum, moduleFileName, moduleBucket, missingCount > 0, success,
                           missingGameCodeChecksum);
}

// Turns the findings into one reply. The game code is judged first, then missing packs, then files
// loaded from a folder, and success last, so a reply can hide a lesser problem behind a greater
// one.
zkPureReply zkFileSystemLocal::CompareGameCode(int serverGameCodeChecksum, const char* moduleFileName, int bucket,
                                               bool anyMissing, bool success, int* missingGameCodeChecksum) {
    // This comes before the test for missing packs, so a server that gives no game code checksum
    // gets PURE_NODLL even when packs are missing too.
    if (serverGameCodeChecksum == 0) {
        return PURE_NODLL;
    }
    if (serverGameCodeChecksum != gameCodePakChecksum) {
        // Addon packs are left out of this search, so a game code pack found only in the addon
        // list is reported as missing.
        zkPack* gamePack = FindPackByChecksum(serverGameCodeChecksum, false);
        if (gamePack == nullptr) {
            if (fs_debug.GetBool()) {
                common->Printf("missing the game code pak ( 0x%x )\n", serverGameCodeChecksum);
            }
            *missingGameCodeChecksum = serverGameCodeChecksum;
            return PURE_MISSING;
        }
        // Tested only once the game code pack is found. If that pack is absent as well, the return
        // above has already given the same reply with its checksum filled in.
        if (anyMissing) {
            return PURE_MISSING;
        }
        if (fs_debug.GetBool()) {
            common->Printf("server's game code pak candidate is '%s' ( 0x%x )\n", gamePack->osPath.c_str(),
                           gamePack->checksum);
        }
        const zkPackEntry* module = nullptr;
        // bucket was computed from moduleFileName by the caller, so walking this one chain is
        // enough. Other names can share the bucket, hence the comparison of names.
        for (const zkPackEntry* entry = gamePack->hashTable[bucket]; entry != nullptr; entry = entry->next) {
            if (!::FilenameCompare(entry->name, moduleFileName)) {
                module = entry;
                break;
            }
        }
        if (module == nullptr) {
            common->Warning("media is misconfigured. server claims pak '%s' ( 0x%x ) has media for us, but '%s' "
                            "is not found\n",
                            gamePack->osPath.c_str(), gamePack->checksum, moduleFileName);
            return PURE_NODLL;
        }
        // Game code never loads from a pack: the server's pack serves only
        // when its module is the very one already loadable from disk.
        if (!PackHoldsRunningModule(*gamePack, *module, moduleFileName)) {
            common->Warning("server's game code pak '%s' ( 0x%x ) holds another '%s'; game code is never loaded "
                            "from a pak\n",
                            gamePack->osPath.c_str(), gamePack->checksum, moduleFileName);
            return PURE_NODLL;
        }
        // Taking over the server's checksum lets a later comparison with the same value skip this
        // whole branch for as long as it stays set.
        gameCodePakChecksum = serverGameCodeChecksum;
        return PURE_RESTART;
    }
    if (anyMissing) {
        return PURE_MISSING;
    }
    // Packs are compared by checksum, but a file taken from a folder belongs to none of them, so
    // even two equal lists are not enough here.
    if (loadedFromDir) {
        if (fs_debug.GetBool()) {
            common->Printf("SetPureServerChecksums: there are files loaded from dir\n");
        }
        return PURE_RESTART;
    }
    return success ? PURE_OK : PURE_RESTART;
}

// misplacedIndex is where the checksum still stands in restartChecksums; -1 means that the walk
// ended with checksums left and no single pack to name.
void zkFileSystemLocal::FailPureRestart(int misplacedChecksum, int misplacedIndex) {
    if (fs_debug.GetBool()) {
        if (misplacedIndex >= 0) {
            common->Printf("found pure checksum %x at index %d, but the end of search path is reached\n",
                           misplacedChecksum, misplacedIndex);
        }
        zkStr pure;
        for (int i = 0; i < serverPaks.Num(); i++) {
            zkStr item;
            zkStr::FormatTo(item, "%p ", static_cast<void*>(serverPaks[i]));
            pure += item;
        }
        common->Printf("%d pure paks - %s \n", serverPaks.Num(), pure.c_str());
        zkStr left;
        for (int i = 0; i < restartChecksums.Num(); i++) {
            zkStr item;
            zkStr::FormatTo(item, "%x ", restartChecksums[i]);
            left += item;
        }
        common->Printf("%d paks left - %s\n", restartChecksums.Num(), left.c_str());
    }
    common->FatalError("Failed to restart with pure mode restrictions for server connect");
}

// Puts the search path into the order of restartChecksums and adds each placed pack to serverPaks,
// which is not cleared here. With the path dir, B, A and the wanted order A, B, dir is passed
// over, B moves to the end, and then A and B are placed in turn.
void zkFileSystemLocal::ReorderForPureRestart() {
    zkSearchEntry** link = &searchPaths;
    // Packs moved to the end since the last one joined the pure list: more
    // moves than entries means the walk only goes round (two copies of a
    // pack that the server lists later), so the order is impossible.
    int movesWithoutProgress = 0;
    int entryCount = 0;
    zkSearchEntry** tail = &searchPaths;
    // Afterwards tail is the address of the last entry's next pointer, or of searchPaths itself
    // when the list is empty, so an entry can be attached without another walk.
    while (*tail != nullptr) {
        tail = &(*tail)->next;
        entryCount++;
    }
    while (*link != nullptr && restartChecksums.Num() > 0) {
        zkSearchEntry* entry = *link;
        const int index = entry->pack != nullptr ? restartChecksums.FindIndex(entry->pack->checksum) : -1;
        // Folders and packs that the server did not ask for keep their place in the search path
        // and do not join the pure list.
        if (index < 0) {
            link = &entry->next;
            continue;
        }
        // Only the checksum at the front may be placed, which is what gives serverPaks the
        // server's order. Removing it brings the next one to index 0.
        if (index == 0) {
            AppendServerPak(entry->pack);
            restartChecksums.RemoveIndex(0);
            movesWithoutProgress = 0;
            link = &entry->next;
            continue;
        }
        // If the last entry is not the one wanted now, nothing behind it can be, and moving it to
        // the end would change nothing.
        if (entry->next == nullptr || movesWithoutProgress > entryCount) {
            FailPureRestart(entry->pack->checksum, index);
            return;
        }
        // Not the last entry, so the tail link stays where it is.
        *link = entry->next;
        // The successor was taken over by *link first, since this line clears it; without the null
        // the moved entry would still point into the middle of the list and close a loop. link
        // itself stays, so the successor is looked at next.
        entry->next = nullptr;
        *tail = entry;
        tail = &entry->next;
        movesWithoutProgress++;
    }
    // The path ran out while checksums were still waiting, for example because a listed pack is
    // not in the search path.
    if (restartChecksums.Num() > 0) {
        FailPureRestart(0, -1);
    }
}
