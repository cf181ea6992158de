// Packs added while running, and the map list. No map is declared until the
// map declarations are read; each function says what it will decide then.

#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"

namespace {

constexpr const char* DEFAULT_LOADING_IMAGE = "guis/assets/loading/loading.tga";
constexpr const char* LAST_RESORT_LOADING_IMAGE = "gfx/guis/loadscreens/generic.tga";

}  // namespace

int zkFileSystemLocal::AddZipFile(const char* path) {
    zkStr fullPath = fs_savepath.GetString();
    zkPack* pack = nullptr;
    if (IsValidRelativePath(path)) {
        fullPath.AppendPath(path);
        pack = LoadPack(fullPath);
    }
    if (pack == nullptr) {
        common->Warning("AddZipFile %s failed\n", path);
        return 0;
    }
    pack->newDownload = true;
    zkSearchEntry* entry = new zkSearchEntry;
    entry->pack = pack;
    zkSearchEntry** link = &searchPaths;
    while (*link != nullptr) {
        link = &(*link)->next;
    }
    *link = entry;
    common->Printf("Appended pk4 %s with checksum 0x%x\n", pack->osPath.c_str(), pack->checksum);
    return pack->checksum;
}

// Will count the map declarations and the maps of every addon definition.
int zkFileSystemLocal::GetNumMaps() {
    return 0;
}

const zkDict* zkFileSystemLocal::GetMapDecl(int) {
    return nullptr;
}

// Will look for the map's own loading images first.
void zkFileSystemLocal::FindMapScreenshot(const char*, char* buffer, int size) {
    const bool defaultExists = ReadFile(DEFAULT_LOADING_IMAGE, nullptr, nullptr) >= 0;
    zkStr::Copynz(buffer, defaultExists ? DEFAULT_LOADING_IMAGE : LAST_RESORT_LOADING_IMAGE, size);
}
