// Locating a loadable module (the game module, the effects library).
//
// Modules load only from files already on disk under the program folder,
// with or without the game folder. A module is never taken from the search
// path, extracted from a pack or downloaded: a pack or a save folder is data
// that a server or a download may supply, and loading code from it would
// run whatever it holds. So while a pure server dictates the game code (which
// only a pack could supply), the module is reported missing.

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "sys/Sys.h"
#include "sys/files/Paths.h"

namespace {

// The effects library prefers a copy next to the program over one in the game folder.
constexpr const char* EFFECTS_LIBRARY = "libkfx-x9";

}  // namespace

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
        gameDLLChecksum = file != nullptr ? GetFileChecksum(file) : 0;
        gameCodePakChecksum = 0;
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
