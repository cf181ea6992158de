// Which packs take part, and how: install discovery, the required base packs,
// addon activation, pure servers, mods and map lists.
//
// These decisions are made here as if nothing were configured: no install is
// discovered, any base folder is taken as given, the base packs are not
// checked, every addon stays searched, no pure list is ever built (so the
// server-side and restart paths do nothing) and no map is declared. Each
// function says what it will decide once the pack policy is in place.

#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"

namespace {

constexpr const char* EXPANSION_GAME_DIR = "v7xp";
constexpr const char* BASE_GAME_DESCRIPTION = "Vantrel";
constexpr const char* DEFAULT_LOADING_IMAGE = "guis/assets/loading/loading.tga";
constexpr const char* LAST_RESORT_LOADING_IMAGE = "gfx/guis/loadscreens/generic.tga";

}  // namespace

// Will decide whether the folder's "base" holds one of the known base packs.
bool zkFileSystemLocal::FolderHasBaseGameFiles(const char* folder) {
    return folder[0] != '\0';
}

// Will look for an installed copy of the game in the usual install folders.
bool zkFileSystemLocal::DiscoverBasePath(zkStr&) {
    return false;
}

// Will decide whether a complete, unmodified set of official base packs is mounted.
bool zkFileSystemLocal::ValidateOfficialBasePacks(zkStr& message) {
    message = "";
    return true;
}

// Will decide which addon packs stay on the search path and move the others
// to the addon pack list; the scheduled addon checksums are used up here.
void zkFileSystemLocal::ActivateAddons() {
    for (zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        if (entry->pack != nullptr && entry->pack->addon) {
            entry->pack->addonSearch = true;
        }
    }
    addonChecksums.Clear();
}

// Will put the packs of the restart checksum list into the server's order.
void zkFileSystemLocal::ReorderForPureRestart() {}

// Will decide from the official pack table and the pure-exclusion table
// whether a pack is listed always, when referenced, or never.
zkPackPureStatus zkFileSystemLocal::ComputePackPureStatus(zkPack* pack) {
    return pack->pureStatus;
}

zkModList* zkFileSystemLocal::ListMods() {
    zkModList* modList = new zkModList;
    modList->mods.Append(zkStr(""));
    modList->descriptions.Append(zkStr(BASE_GAME_DESCRIPTION));
    return modList;
}

void zkFileSystemLocal::FreeModList(zkModList* modList) {
    delete modList;
}

bool zkFileSystemLocal::HasExpansion() {
    if (expansionState == 0) {
        expansionState = -1;
    }
    return expansionState == 1;
}

bool zkFileSystemLocal::IsExpansionActive() {
    return zkStr::CompareNoCase(fs_game.GetString(), EXPANSION_GAME_DIR) == 0 ||
           zkStr::CompareNoCase(fs_game_base.GetString(), EXPANSION_GAME_DIR) == 0;
}

// Will collect the referenced and always-listed packs in search order.
void zkFileSystemLocal::BuildPureServerList() {
    serverPaks.Clear();
}

// Will read the "binary.conf" of every pack; until then no pack names the
// local operating system.
bool zkFileSystemLocal::BuildGamePakChecksums() {
    for (int& checksum : gamePakForOS) {
        checksum = 0;
    }
    common->Warning("No game code pak reference found for the local OS");
    return false;
}

// Will compare the server's pure list with the local packs; until then a
// server that names packs cannot be matched, which is reported as having no
// usable game code rather than as a match.
zkPureReply zkFileSystemLocal::SetPureServerChecksums(const int serverChecksums[MAX_PURE_PAKS], int,
                                                      int missingChecksums[MAX_PURE_PAKS],
                                                      int* missingGameCodeChecksum) {
    missingChecksums[0] = 0;
    *missingGameCodeChecksum = 0;
    if (serverChecksums[0] == 0) {
        ClearPureServerList();
        return PURE_OK;
    }
    return PURE_NODLL;
}

void zkFileSystemLocal::GetPureServerList(int checksums[MAX_PURE_PAKS], int osIndex, int* gameCodeChecksum) {
    int count = 0;
    for (; count < serverPaks.Num() && count < MAX_PURE_PAKS - 1; count++) {
        checksums[count] = serverPaks[count]->checksum;
    }
    checksums[count] = 0;
    if (gameCodeChecksum != nullptr) {
        *gameCodeChecksum = osIndex < 0 || osIndex >= MAX_GAME_OS ? gameCodePakChecksum : gamePakForOS[osIndex];
    }
}

// Will keep the server's list for the next start-up and schedule its addons.
void zkFileSystemLocal::SetRestartChecksums(const int*, int) {}

void zkFileSystemLocal::ClearPureServerList() {
    common->DeveloperPrintf("Cleared pure server lock\n");
    serverPaks.Clear();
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

// Will offer mod packs (never the retail ones) for download.
int zkFileSystemLocal::ValidateDownloadPak(int, char path[MAX_DOWNLOAD_PATH], bool) {
    path[0] = '\0';
    return 0;
}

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
