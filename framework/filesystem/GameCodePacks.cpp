// Packs of game code: which pack serves each operating system (read from
// the packs' "binary.conf"), and which packs may be offered for download.
// The slots only name packs; no module is ever loaded from one (LocateDLL).

#include <climits>
#include <cstdlib>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/CVarSystem.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"

namespace {

constexpr const char* SERVER_MOD_CVAR = "net_serverAllowServerMod";
// Slot of this engine's own platform.
constexpr int LOCAL_OS = 0;

}  // namespace

void zkFileSystemLocal::ReadBinaryConfig(zkPack* pack, const zkPackEntry& entry) {
    zkFile* member = OpenPackMember(*pack, entry, zkFileSystemLocal::GAME_CODE_CONFIG);
    if (member == nullptr) {
        return;
    }
    // The declared size comes from the pack: the text and its terminating
    // zero must fit the allocator's int.
    const int length = member->Length();
    if (length < 0 || length == INT_MAX) {
        common->Warning("%s is too large to read", member->GetFullPath());
        delete member;
        return;
    }
    char* text = static_cast<char*>(Mem_Alloc(length + 1));
    const int got = member->Read(text, length);
    text[got > 0 ? got : 0] = '\0';
    const zkStr sourceName = member->GetFullPath();
    delete member;

    // A malformed member of a pack is reported, never thrown at the caller.
    zkLexer lexer(text, got > 0 ? got : 0, sourceName, LexFlag_ErrorsAsWarnings);
    zkToken token;
    while (lexer.ReadToken(&token)) {
        if (!zkStr::IsNumeric(token.text)) {
            continue;
        }
        const int os = std::atoi(token.text.c_str());
        if (os < 0 || os >= MAX_GAME_OS || gamePakForOS[os] != 0) {
            continue;
        }
        if (fs_debug.GetBool()) {
            common->Printf("Adding game pak checksum for OS %d: %s 0x%x\n", os, sourceName.c_str(), pack->checksum);
        }
        gamePakForOS[os] = pack->checksum;
    }
    Mem_Free(text);
}

bool zkFileSystemLocal::BuildGamePakChecksums() {
    for (int& checksum : gamePakForOS) {
        checksum = 0;
    }
    const int bucket = HashPackFileName(zkFileSystemLocal::GAME_CODE_CONFIG);
    for (const zkSearchEntry* searchEntry = searchPaths; searchEntry != nullptr; searchEntry = searchEntry->next) {
        zkPack* pack = searchEntry->pack;
        if (pack == nullptr) {
            continue;
        }
        pack->codeFlag = PACK_CODE_ABSENT;
        for (const zkPackEntry* entry = pack->hashTable[bucket]; entry != nullptr; entry = entry->next) {
            if (!::FilenameCompare(entry->name, zkFileSystemLocal::GAME_CODE_CONFIG)) {
                pack->codeFlag = PACK_CODE_PRESENT;
                ReadBinaryConfig(pack, *entry);
            }
        }
    }
    if (gamePakForOS[LOCAL_OS] == 0) {
        common->Warning("No game code pak reference found for the local OS");
        return false;
    }
    if (!cvarSystem->GetBool(SERVER_MOD_CVAR) && gamePakForOS[LOCAL_OS] != gameCodePakChecksum) {
        common->Warning("The current game code doesn't match pak files (net_serverAllowServerMod is off)");
        return false;
    }
    return true;
}

int zkFileSystemLocal::GetGamePakOSMask() {
    int mask = 0;
    for (int os = 0; os < MAX_GAME_OS; os++) {
        if (gamePakForOS[os] != 0) {
            mask |= 1 << os;
        }
    }
    return mask != 0 ? mask : -1;
}

int zkFileSystemLocal::ValidateDownloadPak(int checksum, char path[MAX_DOWNLOAD_PATH], bool isBinary) {
    path[0] = '\0';
    const zkPack* pack = FindPackByChecksum(checksum, false);
    if (pack == nullptr) {
        return 0;
    }
    zkStr fileName = pack->osPath;
    fileName.RemovePath();
    // Retail packs are never offered for download; the prefix is compared with case.
    const int prefixLength = zkFileSystemLocal::RETAIL_PACK_PREFIX_LENGTH;
    if (std::strncmp(fileName, zkFileSystemLocal::RETAIL_PACK_PREFIX, prefixLength) == 0) {
        common->DeveloperPrintf("%s is not a donwloadable pak\n", pack->osPath.c_str());
        return 0;
    }
    if (isBinary != (pack->codeFlag == PACK_CODE_PRESENT)) {
        common->DeveloperPrintf("%s binary flag mismatch\n", pack->osPath.c_str());
        return 0;
    }
    const char* roots[] = {fs_cdpath.GetString(), fs_basepath.GetString(), fs_savepath.GetString()};
    for (const char* root : roots) {
        // Packs were mounted below the root without its trailing separators,
        // and the root is a whole folder of the path: "/games/v" is not the
        // root of "/games/v-save/mod/x.pk4".
        const int rootLength = RootPathLength(root);
        if (rootLength == 0 || pack->osPath.Length() <= rootLength + 1 ||
            zkStr::CompareNoCaseN(pack->osPath, root, rootLength) != 0 ||
            !IsPathSeparator(pack->osPath[rootLength])) {
            continue;
        }
        zkStr::Copynz(path, pack->osPath.c_str() + rootLength + 1, MAX_DOWNLOAD_PATH);
        return pack->length;
    }
    common->Warning("zkFileSystem::ValidateDownloadPak: failed to extract relative path for %s",
                    pack->osPath.c_str());
    return 0;
}
