// File-system start-up: the base folders, the search-path list built game
// folder by game folder, the `path` listing and the teardown.

#include <cstring>

#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "sys/files/Paths.h"

namespace {


// The settings the command line may give before the folders are settled, in
// the order they are applied.
constexpr const char* STARTUP_CVARS[] = {
    "fs_basepath", "fs_homepath", "fs_savepath", "fs_game",
    "fs_game_base", "fs_copyfiles", "fs_restrict", "fs_searchAddons",
};

// The expansion folder is never mounted through these cvars.
void ResetExpansionFolder(zkCVar& cvar, const char* defaultValue) {
    // Compared without regard to case, so the folder name typed in capitals is caught too. An
    // empty cvar is left alone.
    if (cvar.GetString()[0] != '\0' && zkStr::CompareNoCase(cvar.GetString(), zkFileSystem::EXPANSION_GAME_DIR) == 0) {
        cvar.SetString(defaultValue);
    }
}

// A game folder is mounted beneath every root: anything but one plain
// component could name a folder elsewhere.
void ResetUnsafeGameFolder(zkCVar& cvar, const char* defaultValue) {
    // An empty value passes untouched: MountSearchPaths then mounts no folder for that cvar. The
    // warning comes before SetString, while `value` still points at the refused text.
    const char* value = cvar.GetString();
    if (value[0] != '\0' && !IsSafeGameFolderName(value)) {
        common->Warning("%s '%s' is not a plain folder name, reset to '%s'", cvar.GetName(), value, defaultValue);
        cvar.SetString(defaultValue);
    }
}

// Ignores case, so the mount order of the packs does not hang on how a file name is capitalised.
int ComparePackNames(const zkStr* a, const zkStr* b) {
    return zkStr::CompareNoCase(*a, *b);
}

// Compares only the part RootPathLength counts. The lengths must match first: otherwise
// "/games/vesk" would pass as the same root as "/games/vesk2", being its beginning.
bool SameRoot(const char* a, const char* b) {
    const int length = RootPathLength(a);
    return length == RootPathLength(b) && std::strncmp(a, b, static_cast<size_t>(length)) == 0;
}

// Compares pointers, not names or checksums: a pack is found only when the list holds the very
// object that is on the search path.
bool ListContains(const zkList<zkPack*>& list, const zkPack* pack) {
    for (int i = 0; i < list.Num(); i++) {
        if (list[i] == pack) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The order matters. Command-line values go in first so that the resets below judge them too, and
// the roots must be settled before MountSearchPaths reads them. The default configuration comes
// last, because it is read through the mounted paths.
void zkFileSystemLocal::Init() {
    for (const char* name : STARTUP_CVARS) {
        common->ApplyStartupVariable(name, false);
    }
    ResetExpansionFolder(fs_game, DEFAULT_GAME_DIR);
    // Falls back to "", which mounts no extra folder, whereas fs_game falls back to a real one.
    ResetExpansionFolder(fs_game_base, "");
    ResetUnsafeGameFolder(fs_game, DEFAULT_GAME_DIR);
    ResetUnsafeGameFolder(fs_game_base, "");
    LoadOfficialPackChecksums();
    SettleBasePaths();
    MountSearchPaths();
    StartBackgroundDownloadThread();
    ProveDefaultConfigReadable();
}

// Rebuilds the search paths only: the roots stay as Init settled them and the background thread
// keeps running.
void zkFileSystemLocal::Restart() {
    Shutdown(true);
    MountSearchPaths();
    ProveDefaultConfigReadable();
}

void zkFileSystemLocal::Shutdown(bool reloading) {
    gameFolder = "";
    // Holds plain pointers to packs that FreeSearchList deletes further down, so it must not keep
    // them.
    serverPaks.Clear();
    // These two lists say what the next mount should include. MountSearchPaths reads them after
    // Shutdown(true), so a restart must leave them filled.
    if (!reloading) {
        restartChecksums.Clear();
        addonChecksums.Clear();
    }
    loadedFromDir = false;
    ForgetModuleChecksum();
    gameCodePakChecksum = 0;
    ClearDirCache();
    FreeSearchList(searchPaths);
    FreeSearchList(addonPaks);
    mapList.Clear();
    RemoveCommands();
    // A restart keeps the background read thread; the final shutdown joins
    // it, so it never outlives the file system it reads through.
    if (!reloading) {
        StopBackgroundDownloadThread();
    }
}

void zkFileSystemLocal::SettleBasePaths() {
    // Without the retail check the data need not be retail: a base folder
    // given explicitly is then taken as it is, whatever packs it holds.
    if (fs_validateOfficialPaks.GetBool() && fs_basepath.GetString()[0] != '\0' &&
        !FolderHasBaseGameFiles(fs_basepath.GetString())) {
        common->Warning("fs_basepath '%s' has no %s game files, auto-discovery will be attempted",
                        fs_basepath.GetString(), zkFileSystem::BASE_GAME_DIR);
        fs_basepath.SetString("");
    }
    // Empty when no folder was given or when the check above refused it. If discovery fails as
    // well, this becomes the current directory, the same as fs_cdpath below, and MountGameFolder
    // then ignores the repeated root.
    if (fs_basepath.GetString()[0] == '\0') {
        zkStr discovered;
        if (DiscoverBasePath(discovered)) {
            fs_basepath.SetString(discovered);
            common->Printf("Auto-detected fs_basepath: %s\n", discovered.c_str());
        } else {
            fs_basepath.SetString(Sys_CurrentDirectory());
        }
    }
    // The home and save folders stand in for each other. With only fs_savepath "/s" given,
    // fs_homepath becomes "/s"; with only fs_homepath "/h", fs_savepath becomes "/h"; with
    // neither, both get the user save path. The home path must be filled first, or the next step
    // could copy an empty string.
    if (fs_homepath.GetString()[0] == '\0') {
        fs_homepath.SetString(fs_savepath.GetString()[0] != '\0' ? fs_savepath.GetString() : Sys_UserSavePath());
    }
    if (fs_savepath.GetString()[0] == '\0') {
        fs_savepath.SetString(fs_homepath.GetString());
    }
    fs_cdpath.SetString(Sys_CurrentDirectory());
}

// Only the returned length counts here, so an empty default.cfg is as fatal as a missing one.
void zkFileSystemLocal::ProveDefaultConfigReadable() {
    if (ReadFile(DEFAULT_CONFIG, nullptr, nullptr) <= 0) {
        common->FatalError("Couldn't load default.cfg");
    }
}

// Mounts from the most general folder to the most specific. Each mount goes to the head of the
// list, so with fs_game_base "alpha" and fs_game "beta" the entries of "beta" end up first, then
// those of "alpha", then the base game.
void zkFileSystemLocal::MountSearchPaths() {
    common->Printf("------ Initializing File System ------\n");
    if (restartChecksums.Num() > 0) {
        common->Printf("restarting in pure mode with %d pak files\n", restartChecksums.Num());
    }
    if (addonChecksums.Num() > 0) {
        common->Printf("restarting filesystem with %d addon pak file(s) to include\n", addonChecksums.Num());
    }

    const zkStr gameBase = fs_game_base.GetString();
    const zkStr game = fs_game.GetString();
    MountRoots(zkFileSystem::BASE_GAME_DIR);
    if (gameBase.Length() > 0 && zkStr::CompareNoCase(gameBase, zkFileSystem::BASE_GAME_DIR) != 0) {
        MountRoots(gameBase);
    }
    // A name that repeats a folder handled above is skipped whatever its case: fs_game "Alpha"
    // with fs_game_base "alpha" gives one mount.
    if (game.Length() > 0 && zkStr::CompareNoCase(game, zkFileSystem::BASE_GAME_DIR) != 0 &&
        zkStr::CompareNoCase(game, gameBase) != 0) {
        MountRoots(game);
    }

    // Checked on the freshly mounted list, before addons and the pure order change it.
    if (fs_validateOfficialPaks.GetBool()) {
        zkStr message;
        if (!ValidateOfficialBasePacks(message)) {
            common->FatalError(
                "Required official Vesk base pk4 files are missing or modified.\n\n%s\nInstall/verify the "
                "original Vesk assets and remove overrides from fs_savepath/fs_cdpath.",
                message.c_str());
        }
    }
    ActivateAddons();
    // The reordering works on the list as ActivateAddons left it. Shutdown has set the game code
    // checksum to 0, so it is put back from the value kept for the restart.
    if (restartChecksums.Num() > 0) {
        ReorderForPureRestart();
        gameCodePakChecksum = restartGameCodePakChecksum;
    }
    AddCommands();
    PrintSearchPaths();
    common->Printf("file system initialized.\n");
    common->Printf("--------------------------------------\n");
}

void zkFileSystemLocal::MountRoots(const char* gameDir) {
    // Copies: mounting sets cvars nowhere, but the texts must outlive the
    // path buffers used on the way.
    const zkStr roots[] = {fs_savepath.GetString(), fs_basepath.GetString(), fs_cdpath.GetString()};
    for (const zkStr& root : roots) {
        if (root.Length() > 0) {
            MountGameFolder(root, gameDir);
        }
    }
}

// Looks at folder entries only; in a pack entry `folder` is null.
bool zkFileSystemLocal::HasDirectoryEntry(const char* root, const char* gameDir) const {
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        if (entry->folder != nullptr && SameRoot(entry->folder->path, root) && entry->folder->gameDir == gameDir) {
            return true;
        }
    }
    return false;
}

void zkFileSystemLocal::MountGameFolder(const char* root, const char* gameDir) {
    // A game folder is a relative path under the root like any other.
    if (!IsValidRelativePath(gameDir)) {
        common->Warning("game folder '%s' is not a plain relative path, not mounted", gameDir);
        return;
    }
    // Two cvars may name the same root. Mounting it again would load each of its packs a second
    // time.
    if (HasDirectoryEntry(root, gameDir)) {
        return;
    }
    // The last folder mounted wins, so after MountSearchPaths this names the most specific one.
    gameFolder = gameDir;

    // Goes in before any pack is looked for, so the folder stays on the search path even when it
    // holds no packs or its host path cannot be built. The list owns the entry and its folder
    // until FreeSearchList.
    zkSearchEntry* folderEntry = new zkSearchEntry;
    folderEntry->folder = new zkSearchFolder{root, gameDir};
    folderEntry->next = searchPaths;
    searchPaths = folderEntry;

    zkStr folderPath = BuildOSPath(root, gameDir, "");
    if (folderPath.Length() == 0) {
        return;
    }
    // With an empty file name the built path ends in a separator, which is cut off for the
    // listing.
    folderPath = folderPath.Left(folderPath.Length() - 1);

    zkList<zkStr> packNames;
    ListHostFolder(folderPath, zkFileSystem::PACK_EXTENSION, packNames);
    packNames.Sort(ComparePackNames);

    // Each pack goes right behind the folder, so the last name ends up first.
    for (int i = 0; i < packNames.Num(); i++) {
        const zkStr packPath = BuildOSPath(root, gameDir, packNames[i]);
        zkPack* pack = packPath.Length() > 0 ? LoadPack(packPath) : nullptr;
        // A pack that cannot be loaded is left out, and the remaining ones are still mounted.
        if (pack == nullptr) {
            continue;
        }
        pack->fromServer = WasFetchedFromServer(pack->osPath);
        zkSearchEntry* packEntry = new zkSearchEntry;
        packEntry->pack = pack;
        // With a.pk4, b.pk4 and c.pk4 the list grows to folder, c, b, a, followed by whatever was
        // mounted earlier.
        packEntry->next = folderEntry->next;
        folderEntry->next = packEntry;
        common->Printf("Loaded pk4 %s with checksum 0x%x\n", pack->osPath.c_str(), pack->checksum);
    }
}

void zkFileSystemLocal::PrintSearchPaths() {
    common->Printf("Current search path:\n");
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        // An entry carries either a folder or a pack, so the code after this branch uses `pack`
        // without testing it.
        if (entry->folder != nullptr) {
            common->Printf("%s/%s\n", entry->folder->path.c_str(), entry->folder->gameDir.c_str());
            continue;
        }
        const zkPack* pack = entry->pack;
        zkStr line;
        if (developer.GetBool()) {
            // The line is put together in two steps, for example "/g/base/a.pk4 (120 files - 0x1f
            // referenced" and then " - addon)".
            zkStr::FormatTo(line, "%s (%i files - 0x%x %s", pack->osPath.c_str(), pack->entryCount,
                            pack->checksum, pack->referenced ? "referenced" : "not referenced");
            line += pack->addon ? " - addon)\n" : ")\n";
        } else {
            zkStr::FormatTo(line, "%s (%i files)\n", pack->osPath.c_str(), pack->entryCount);
        }
        // A pack path may hold '%': the line is printed as text.
        common->Printf("%s", line.c_str());
        // Without a server list nothing is said, or each pack would be reported as not on it.
        if (serverPaks.Num() > 0) {
            common->Printf(ListContains(serverPaks, pack) ? "    on the pure list\n" : "    not on the pure list\n");
        }
    }
    common->Printf("game DLL: 0x%x in pak: 0x%x\n", GetGameDLLChecksum(), gameCodePakChecksum);
    for (int os = 0; os < MAX_GAME_OS; os++) {
        // Zero means that no pack is recorded for this OS number.
        if (gamePakForOS[os] != 0) {
            common->Printf("OS %d - pak 0x%x\n", os, gamePakForOS[os]);
        }
    }
    common->Printf("Addon pk4s:\n");
    for (const zkSearchEntry* entry = addonPaks; entry != nullptr; entry = entry->next) {
        const zkPack* pack = entry->pack;
        if (developer.GetBool()) {
            common->Printf("%s (%i files - 0x%x)\n", pack->osPath.c_str(), pack->entryCount, pack->checksum);
        } else {
            common->Printf("%s (%i files)\n", pack->osPath.c_str(), pack->entryCount);
        }
    }
}

// Deletes the entries together with the packs and folders they own; the unused pointer of an entry
// is null, which delete ignores. The head is taken by reference and ends up null, so a new list
// can be built on it at once.
void zkFileSystemLocal::FreeSearchList(zkSearchEntry*& head) {
    refusedPackMembers.clear();
    while (head != nullptr) {
        // Read first, because the entry is gone by the time the loop moves on.
        zkSearchEntry* next = head->next;
        delete head->pack;
        delete head->folder;
        delete head;
        head = next;
    }
}
