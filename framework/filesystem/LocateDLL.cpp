// Locating a loadable module (the game module, the effects library).
//
// Modules load only from files already on disk under the program folder,
// with or without the game folder. A module is never taken from the search
// path, extracted from a pack or downloaded: a pack or a save folder is data
// that a server or a download may supply, and loading code from it would
// run whatever it holds. So while a pure server dictates the game code (which
// only a pack could supply), the module is reported missing.
//
// A pack may still ship the very module that was loaded from disk: the
// first pack of the search path holding a byte-identical copy is reported
// as the game-code pack, so a pure server can compare it with its own.

#include <cstring>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/hash/MD4.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "framework/files/File_InZip.h"
#include "sys/Sys.h"
#include "sys/files/Paths.h"

namespace {

// The effects library prefers a copy next to the program over one in the game folder.
constexpr const char* EFFECTS_LIBRARY = "libkfx-x9";

// The whole of a file, or false when it cannot be read whole.
bool ReadWhole(zkFile* file, std::vector<unsigned char>& bytes) {
    const int length = file->Length();
    if (length < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    return length == 0 || file->Read(bytes.data(), length) == length;
}

int ChecksumOf(const unsigned char* bytes, int length) {
    return static_cast<int>(BlockChecksumMD4(bytes, length));
}

int ChecksumOf(const std::vector<unsigned char>& bytes) {
    return ChecksumOf(bytes.data(), static_cast<int>(bytes.size()));
}

bool SameBytes(const std::vector<unsigned char>& member, const unsigned char* module, int length) {
    return member.size() == static_cast<size_t>(length) &&
           (length == 0 || std::memcmp(member.data(), module, static_cast<size_t>(length)) == 0);
}

}  // namespace

int zkFileSystemLocal::FindPackHoldingModule(const char* moduleFileName, const unsigned char* module, int length) {
    const int moduleChecksum = ChecksumOf(module, length);
    const int bucket = HashPackFileName(moduleFileName);
    std::vector<unsigned char> member;
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        const zkPack* pack = entry->pack;
        if (pack == nullptr) {
            continue;
        }
        for (const zkPackEntry* packEntry = pack->hashTable[bucket]; packEntry != nullptr;
             packEntry = packEntry->next) {
            if (::FilenameCompare(packEntry->name, moduleFileName)) {
                continue;
            }
            zkFile_InZip* file = OpenPackMember(*pack, *packEntry, moduleFileName);
            // A member of another size differs; it is read only to say how, with fs_debug.
            const bool sameSize = file != nullptr && file->Length() == length;
            const bool read = file != nullptr && (sameSize || fs_debug.GetBool()) && ReadWhole(file, member);
            delete file;
            if (read && SameBytes(member, module, length)) {
                if (fs_debug.GetBool()) {
                    common->Printf("found '%s' with checksum 0x%x in pak '%s'\n", moduleFileName, moduleChecksum,
                                   pack->osPath.c_str());
                }
                return pack->checksum;
            }
            if (read && fs_debug.GetBool()) {
                common->Printf("'%s' in pak '%s' has != checksum %x\n", moduleFileName, pack->osPath.c_str(),
                               ChecksumOf(member));
            }
        }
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
    const bool effectsLibrary = zkStr::CompareNoCase(baseName, EFFECTS_LIBRARY) == 0;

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

void zkFileSystemLocal::LocateDLL(const char* baseName, char dllPath[MAX_OSPATH], bool updateChecksum) {
    char moduleFileName[MAX_OSPATH];
    zkLib::sys->DLL_BuildFileName(baseName, moduleFileName, MAX_OSPATH);
    dllPath[0] = '\0';

    zkFile* file = nullptr;
    if (serverPaks.Num() == 0) {
        file = OpenModuleFromProgramFolder(baseName, moduleFileName);
    } else {
        const zkPack* gamePack = nullptr;
        for (const zkSearchEntry* entry = searchPaths; entry != nullptr && gamePack == nullptr;
             entry = entry->next) {
            if (entry->pack != nullptr && entry->pack->checksum == gameCodePakChecksum) {
                gamePack = entry->pack;
            }
        }
        if (gamePack == nullptr) {
            common->Warning("FindDLL in pure mode: game pak not found ( 0x%x )\n", gameCodePakChecksum);
        } else {
            common->Warning("FindDLL in pure mode: game code is never loaded from pak %s\n",
                            gamePack->osPath.c_str());
        }
    }

    if (updateChecksum) {
        UpdateModuleChecksums(file, moduleFileName);
    }
    if (file == nullptr) {
        return;
    }
    // A cut path would name another file: a path that does not fit is refused.
    const char* fullPath = file->GetFullPath();
    if (std::strlen(fullPath) < static_cast<size_t>(MAX_OSPATH)) {
        std::memcpy(dllPath, fullPath, std::strlen(fullPath) + 1);
    } else {
        common->Warning("module path too long: %.64s...", fullPath);
    }
    CloseFile(file);
}

void zkFileSystemLocal::UpdateModuleChecksums(zkFile* module, const char* moduleFileName) {
    gameDLLChecksum = 0;
    gameCodePakChecksum = 0;
    if (module == nullptr) {
        return;
    }
    std::vector<unsigned char> bytes;
    if (!ReadWhole(module, bytes)) {
        common->FatalError("Short read in zkFileSystemLocal::GetFileChecksum()\n");
    }
    gameDLLChecksum = ChecksumOf(bytes);
    gameCodePakChecksum = FindPackHoldingModule(moduleFileName, bytes.data(), static_cast<int>(bytes.size()));
}
