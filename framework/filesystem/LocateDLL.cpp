// Locating a loadable module (the game module, the effects library).
//
// Modules load only from files already on disk under the program folder,
// with or without the game folder. A module is never taken from the search
// path, extracted from a pack or downloaded: a pack or a save folder is data
// that a server or a download may supply, and loading code from it would
// run whatever it holds. So while a pure server dictates the game code, the
// module on disk is used only when the server's game-code pack holds the
// very same bytes; otherwise it is reported missing.
//
// A pack may still ship the very module that was loaded from disk: the
// first pack of the search path holding a byte-identical copy is reported
// as the game-code pack, so a pure server can compare it with its own.

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"
#include "sys/Sys.h"
#include "sys/files/Paths.h"
#include "sys/modules/Modules.h"

namespace {

constexpr const char* GAME_MODULE_BASE_NAME = "game";

// Compared a piece at a time, so neither file is held whole.
constexpr int COMPARE_CHUNK_SIZE = 16384;

// Whether both files hold the same bytes; both are read from their start.
bool SameContents(zkFile* a, zkFile* b) {
    if (a->Length() != b->Length() || a->Seek(0, FS_SEEK_SET) != 0 || b->Seek(0, FS_SEEK_SET) != 0) {
        return false;
    }
    char pieceA[COMPARE_CHUNK_SIZE];
    char pieceB[COMPARE_CHUNK_SIZE];
    for (int left = a->Length(); left > 0;) {
        const int count = left < COMPARE_CHUNK_SIZE ? left : COMPARE_CHUNK_SIZE;
        if (a->Read(pieceA, count) != count || b->Read(pieceB, count) != count ||
            std::memcmp(pieceA, pieceB, static_cast<size_t>(count)) != 0) {
            return false;
        }
        left -= count;
    }
    return true;
}

}  // namespace

bool zkFileSystemLocal::PackMemberIsModule(const zkPack& pack, const zkPackEntry& entry, const char* moduleFileName,
                                           zkFile* module, int moduleChecksum) {
    zkFile* member = OpenPackMember(pack, entry, moduleFileName);
    if (member == nullptr) {
        return false;
    }
    // A member of another size differs; its checksum is worked out only to say so.
    const bool sameSize = member->Length() == module->Length();
    const int memberChecksum = sameSize || fs_debug.GetBool() ? GetFileChecksum(member) : 0;
    // Equal checksums are confirmed byte for byte: a 32-bit checksum can be
    // matched on purpose.
    const bool same = sameSize && memberChecksum == moduleChecksum && SameContents(member, module);
    delete member;
    if (!same && fs_debug.GetBool()) {
        common->Printf("'%s' in pak '%s' has != checksum %x\n", moduleFileName, pack.osPath.c_str(), memberChecksum);
    }
    return same;
}

bool zkFileSystemLocal::PackHoldsRunningModule(const zkPack& pack, const zkPackEntry& entry,
                                               const char* moduleFileName) {
    zkFile* module = OpenModuleFromProgramFolder(GAME_MODULE_BASE_NAME, moduleFileName);
    if (module == nullptr) {
        return false;
    }
    const bool same = PackMemberIsModule(pack, entry, moduleFileName, module, GetFileChecksum(module));
    CloseFile(module);
    return same;
}

template <typename Accept>
const zkPack* zkFileSystemLocal::FindPackWithMember(const char* fileName, Accept accept) const {
    const int bucket = HashPackFileName(fileName);
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        const zkPack* pack = entry->pack;
        if (pack == nullptr) {
            continue;
        }
        for (const zkPackEntry* member = pack->hashTable[bucket]; member != nullptr; member = member->next) {
            if (!::FilenameCompare(member->name, fileName) && accept(*pack, *member)) {
                return pack;
            }
        }
    }
    return nullptr;
}

int zkFileSystemLocal::FindPackHoldingModule(const char* moduleFileName, zkFile* module, int moduleChecksum) {
    const zkPack* pack = FindPackWithMember(moduleFileName, [&](const zkPack& holder, const zkPackEntry& member) {
        return PackMemberIsModule(holder, member, moduleFileName, module, moduleChecksum);
    });
    if (pack != nullptr) {
        if (fs_debug.GetBool()) {
            common->Printf("found '%s' with checksum 0x%x in pak '%s'\n", moduleFileName, moduleChecksum,
                           pack->osPath.c_str());
        }
        return pack->checksum;
    }
    if (fs_debug.GetBool()) {
        common->Printf("no pak file found for '%s' checksumed %x\n", moduleFileName, moduleChecksum);
    }
    return 0;
}

zkFile* zkFileSystemLocal::OpenModuleFromProgramFolder(const char* baseName, const char* moduleFileName) {
    zkStr programFolder = Sys_ExecutablePath();
    programFolder.RemoveFileName();
    const zkStr game = fs_game.GetString()[0] != '\0' ? fs_game.GetString() : DEFAULT_GAME_DIR;
    // The effects library prefers a copy next to the program over one in the game folder.
    const bool effectsLibrary = zkStr::CompareNoCase(baseName, EFFECTS_LIBRARY_BASE) == 0;

    zkStr nextToProgram = programFolder;
    nextToProgram.AppendPath(moduleFileName);
    zkStr inGameFolder = programFolder;
    inGameFolder.AppendPath(game);
    inGameFolder.AppendPath(moduleFileName);
    // A game folder that could lead out of the program folder is not tried.
    const bool gameFolderUsable = IsValidRelativePath(game);

    zkFile* file = nullptr;
    if (effectsLibrary) {
        file = OpenExplicitFileRead(nextToProgram);
    }
    if (file == nullptr && gameFolderUsable) {
        file = OpenExplicitFileRead(inGameFolder);
    }
    if (file == nullptr && !effectsLibrary) {
        file = OpenExplicitFileRead(nextToProgram);
    }
    return file;
}

zkFile* zkFileSystemLocal::OpenPureModule(const char* baseName, const char* moduleFileName) {
    const zkPack* gamePack = FindPackByChecksum(gameCodePakChecksum, false);
    if (gamePack == nullptr) {
        common->Warning("FindDLL in pure mode: game pak not found ( 0x%x )\n", gameCodePakChecksum);
        return nullptr;
    }
    const zkPackEntry* member = FindPackEntry(*gamePack, moduleFileName);
    zkFile* file = member != nullptr ? OpenModuleFromProgramFolder(baseName, moduleFileName) : nullptr;
    if (file != nullptr && PackMemberIsModule(*gamePack, *member, moduleFileName, file, GetFileChecksum(file))) {
        return file;
    }
    if (file != nullptr) {
        CloseFile(file);
    }
    common->Warning("FindDLL in pure mode: game code is never loaded from pak %s\n", gamePack->osPath.c_str());
    return nullptr;
}

void zkFileSystemLocal::LocateDLL(const char* baseName, char dllPath[MAX_OSPATH], bool updateChecksum) {
    char moduleFileName[MAX_OSPATH];
    zkLib::sys->DLL_BuildFileName(baseName, moduleFileName, MAX_OSPATH);
    dllPath[0] = '\0';

    zkFile* file = serverPaks.Num() == 0 ? OpenModuleFromProgramFolder(baseName, moduleFileName)
                                         : OpenPureModule(baseName, moduleFileName);

    if (file != nullptr) {
        // A cut path would name another file: a path that does not fit is refused.
        const char* fullPath = file->GetFullPath();
        if (std::strlen(fullPath) < static_cast<size_t>(MAX_OSPATH)) {
            std::memcpy(dllPath, fullPath, std::strlen(fullPath) + 1);
        } else {
            common->Warning("module path too long: %.64s...", fullPath);
        }
    }
    if (updateChecksum) {
        UpdateModuleChecksums(file, moduleFileName);
    } else if (file != nullptr) {
        CloseFile(file);
    }
}

void zkFileSystemLocal::UpdateModuleChecksums(zkFile* module, const char* moduleFileName) {
    ForgetModuleChecksum();
    gameCodePakChecksum = 0;
    if (module == nullptr) {
        return;
    }
    // The debug lines of the pack search name the checksum.
    const bool packHasItsName =
        FindPackWithMember(moduleFileName, [](const zkPack&, const zkPackEntry&) { return true; }) != nullptr;
    if (!fs_debug.GetBool() && !packHasItsName) {
        moduleAwaitingChecksum = module;
        return;
    }
    gameDLLChecksum = GetFileChecksum(module);
    gameCodePakChecksum = FindPackHoldingModule(moduleFileName, module, gameDLLChecksum);
    CloseFile(module);
}

int zkFileSystemLocal::GetGameDLLChecksum() {
    if (moduleAwaitingChecksum != nullptr) {
        zkFile* module = moduleAwaitingChecksum;
        moduleAwaitingChecksum = nullptr;
        gameDLLChecksum = GetFileChecksum(module);
        CloseFile(module);
    }
    return gameDLLChecksum;
}

void zkFileSystemLocal::ForgetModuleChecksum() {
    if (moduleAwaitingChecksum != nullptr) {
        CloseFile(moduleAwaitingChecksum);
        moduleAwaitingChecksum = nullptr;
    }
    gameDLLChecksum = 0;
}
