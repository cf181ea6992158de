// The maps declared by addon packs, in the order the map list numbers them.

#include "framework/filesystem/AddonMaps.h"

#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/AddonDef.h"

namespace {

// The maps of the entry's addon definition; null for anything else.
const zkList<zkDict*>* AddonMapsOf(const zkSearchEntry& entry) {
    // A folder entry has no pack, and an addon pack can lack a definition, so both are sorted out
    // before the map list is reached.
    const zkPack* pack = entry.pack;
    if (pack == nullptr || !pack->addon || pack->addonDef == nullptr) {
        return nullptr;
    }
    return &pack->addonDef->mapDecls;
}

}  // namespace

// Walks the same two lists as AddonMap, so the indices valid there run from 0 to this count minus
// one.
int zkFileSystemAddonMaps::NumAddonMaps() {
    int count = 0;
    for (const zkSearchEntry* list : {fileSystem.GetSearchPaths(), fileSystem.GetAddonPaks()}) {
        for (const zkSearchEntry* entry = list; entry != nullptr; entry = entry->next) {
            if (const zkList<zkDict*>* maps = AddonMapsOf(*entry)) {
                count += maps->Num();
            }
        }
    }
    return count;
}

// The index runs across addons: with 3 maps in the first and 4 in the second, index 5 becomes 5 -
// 3 = 2 and picks the second addon's third map. Negative or too large gives null.
const zkDict* zkFileSystemAddonMaps::AddonMap(int index) {
    if (index < 0) {
        return nullptr;
    }
    for (const zkSearchEntry* list : {fileSystem.GetSearchPaths(), fileSystem.GetAddonPaks()}) {
        for (const zkSearchEntry* entry = list; entry != nullptr; entry = entry->next) {
            const zkList<zkDict*>* maps = AddonMapsOf(*entry);
            if (maps == nullptr) {
                continue;
            }
            if (index < maps->Num()) {
                return (*maps)[index];
            }
            index -= maps->Num();
        }
    }
    return nullptr;
}

// Without the folder and pack flags, the search-path loop of OpenFileRead opens nothing, which
// leaves its addon loop.
zkFile* zkFileSystemAddonMaps::OpenAddonFileRead(const char* relativePath) {
    return fileSystem.OpenFileRead(relativePath, FSFLAG_SEARCH_ADDONS, nullptr, true, nullptr);
}
