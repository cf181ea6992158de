// Map declarations and addon maps as one list, and the loading image of a map.

#include "framework/decl/types/MapDeclList.h"

#include <vector>

#include "baselib/file/File.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/types/DeclEntityDef.h"

namespace {

constexpr const char* INTRO_MAP = "game/vozaravur";
constexpr const char* INTRO_BASE_NAME = "vozaravur";

bool Exists(zkFileSystem& fileSystem, const char* path) {
    return fileSystem.ReadFile(path, nullptr, nullptr) >= 0;
}

}  // namespace

int zkMapDeclList::GetNumMaps(zkMapAddonSource& addons) const {
    return declManager->GetNumDecls(DECL_MAPDEF) + addons.NumAddonMaps();
}

const zkDict* zkMapDeclList::GetMapDecl(int index, zkMapAddonSource& addons) {
    if (index < 0) {
        return nullptr;
    }
    const int declCount = declManager->GetNumDecls(DECL_MAPDEF);
    if (index < declCount) {
        const zkDecl* decl = declManager->DeclByIndex(DECL_MAPDEF, index, true);
        if (decl == nullptr) {
            common->Error("zkFileSystemLocal::GetMapDecl %d: not found\n", index);
        }
        mapDict = static_cast<const zkDeclEntityDef*>(decl)->dict;
        mapDict.Set("path", decl->GetName());
        return &mapDict;
    }
    const zkDict* addonMap = addons.AddonMap(index - declCount);
    if (addonMap == nullptr) {
        return nullptr;
    }
    mapDict = *addonMap;
    return &mapDict;
}

void zkMapDeclList::FindMapScreenshot(const char* mapPath, char* out, int outSize, zkFileSystem& fileSystem,
                                      zkMapAddonSource& addons) const {
    zkStr mapName = mapPath != nullptr ? mapPath : "";
    mapName.ReplaceAll("\\", "/");
    mapName.RemoveExtension();
    zkStr baseName = mapName;
    baseName.RemovePath();

    std::vector<zkStr> candidates;
    if (mapName.Length() > 0) {
        candidates.push_back(mapName);
    }
    if (baseName.Length() > 0 && zkStr::CompareNoCase(baseName.c_str(), mapName.c_str()) != 0) {
        candidates.push_back(baseName);
    }
    // The intro map never shows a load screen.
    const bool intro = zkStr::CompareNoCase(mapName.c_str(), INTRO_MAP) == 0 ||
                       zkStr::CompareNoCase(baseName.c_str(), INTRO_BASE_NAME) == 0;

    for (const zkStr& candidate : candidates) {
        const char* patterns[] = {LOADING_IMAGE, LOADING_THUMB, LOAD_SCREEN};
        const int patternCount = intro ? 2 : 3;
        for (int i = 0; i < patternCount; i++) {
            zkStr::snPrintf(out, outSize, patterns[i], candidate.c_str());
            if (Exists(fileSystem, out)) {
                return;
            }
        }
    }
    if (!intro) {
        for (const zkStr& candidate : candidates) {
            if (CopyAddonScreen(candidate.c_str(), out, outSize, fileSystem, addons)) {
                return;
            }
        }
    }
    zkStr::Copynz(out, Exists(fileSystem, DEFAULT_LOADING_IMAGE) ? DEFAULT_LOADING_IMAGE : LAST_RESORT_IMAGE,
                  outSize);
}

// Copies a load screen found only in an addon pack that is not searched to
// the save path, where the search path finds it from then on. The copy goes
// through the file system's WriteFile, whose path checks refuse names that
// would leave the save path; a refused copy counts as not found.
bool zkMapDeclList::CopyAddonScreen(const char* candidate, char* out, int outSize, zkFileSystem& fileSystem,
                                    zkMapAddonSource& addons) const {
    char source[MAX_OSPATH];
    zkStr::snPrintf(source, sizeof(source), LOAD_SCREEN, candidate);
    zkFile* file = addons.OpenAddonFileRead(source);
    if (file == nullptr) {
        return false;
    }
    const int length = file->Length();
    std::vector<char> data(static_cast<size_t>(length > 0 ? length : 0));
    const int read = length > 0 ? file->Read(data.data(), length) : 0;
    fileSystem.CloseFile(file);

    char target[MAX_OSPATH];
    zkStr::snPrintf(target, sizeof(target), ADDON_LOAD_SCREEN, candidate);
    if (read != length || fileSystem.WriteFile(target, data.data(), length) != length) {
        return false;
    }
    zkStr::Copynz(out, target, outSize);
    return true;
}
