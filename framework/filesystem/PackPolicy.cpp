// Packs added while running, the checksum of a pack before it is added,
// and the map list: the map declarations and the maps of the addon packs,
// searched or not.

#include <memory>

#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"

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

int zkFileSystemLocal::GetPackChecksum(const char* relativePath) {
    const zkStr osPath = WritableOSPath(relativePath);
    if (osPath.Length() == 0) {
        return 0;
    }
    const std::unique_ptr<zkPack> pack(LoadPack(osPath));
    return pack != nullptr ? pack->checksum : 0;
}

int zkFileSystemLocal::GetNumMaps() {
    return mapList.GetNumMaps(addonMaps);
}

const zkDict* zkFileSystemLocal::GetMapDecl(int index) {
    return mapList.GetMapDecl(index, addonMaps);
}

void zkFileSystemLocal::FindMapScreenshot(const char* path, char* buffer, int size) {
    mapList.FindMapScreenshot(path, buffer, size, *this, addonMaps);
}
