// Packs added while running, the checksum of a pack before it is added,
// and the map list: the map declarations and the maps of the addon packs,
// searched or not.

#include <memory>

#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"

namespace {

// fs_savepath joined with a relative path; "" when the path is refused.
zkStr SavedOSPath(const char* relativePath) {
    if (!IsValidRelativePath(relativePath)) {
        return zkStr();
    }
    zkStr fullPath = fs_savepath.GetString();
    fullPath.AppendPath(relativePath);
    return fullPath;
}

}  // namespace

int zkFileSystemLocal::AddZipFile(const char* path) {
    const zkStr fullPath = SavedOSPath(path);
    zkPack* pack = fullPath.Length() > 0 ? LoadPack(fullPath) : nullptr;
    if (pack == nullptr) {
        common->Warning("AddZipFile %s failed\n", path);
        return 0;
    }
    pack->newDownload = true;
    pack->fromServer = true;
    if (!WasFetchedFromServer(pack->osPath)) {
        fetchedPackPaths.Append(pack->osPath);
    }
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

bool zkFileSystemLocal::WasFetchedFromServer(const char* osPath) const {
    for (int i = 0; i < fetchedPackPaths.Num(); i++) {
        if (fetchedPackPaths[i] == osPath) {
            return true;
        }
    }
    return false;
}

int zkFileSystemLocal::GetPackChecksum(const char* relativePath) {
    const zkStr osPath = SavedOSPath(relativePath);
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
