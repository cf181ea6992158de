// Addons and mods: which addon packs a start-up keeps on the search path,
// and which mod folders a mod menu may offer.

#include <cstdio>

#include "baselib/containers/HashIndex.h"
#include "framework/Common.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/AddonDef.h"
#include "framework/files/FileNames.h"

namespace {

constexpr const char* BASE_GAME_DESCRIPTION = "Vantrel";
constexpr const char* MOD_DESCRIPTION_FILE = "description.txt";
constexpr const char* SUBFOLDER_EXTENSION = "/";
// Folders beside the mods that are not mods.
constexpr const char* NOT_MOD_FOLDERS[] = {".", "..", "base", "pb"};
// One line of a description, its line end included.
constexpr int MAX_DESCRIPTION_LINE = 256;

// The excluded names are compared exactly. A name with an upper-case letter is refused as well, so
// "mymod" can be listed and "MyMod" cannot.
bool IsModFolderName(const zkStr& name) {
    for (const char* excluded : NOT_MOD_FOLDERS) {
        if (name == excluded) {
            return false;
        }
    }
    // Anything but a plain folder name could lead out of the root when joined to it.
    return !zkStr::ContainsUpper(name) && IsSafeGameFolderName(name);
}

// The index holds positions in mods, filed under the hash of the name. Different names can share a
// hash, so the name itself is compared too.
bool IsListed(const zkList<zkStr>& mods, const zkHashIndex& listed, const zkStr& folder) {
    for (int i = listed.First(zkStr::Hash(folder)); i != -1; i = listed.Next(i)) {
        if (mods[i] == folder) {
            return true;
        }
    }
    return false;
}

int CompareModNames(const zkStr* a, const zkStr* b) {
    return zkStr::CompareNoCase(*a, *b);
}

}  // namespace

// Works in two passes. The first marks the packs to keep, and a dependency may mark a pack
// anywhere in the list, so nothing is unlinked until the marking is complete. The second pass
// moves the unmarked addon packs to addonPaks; folders and ordinary packs stay where they are.
void zkFileSystemLocal::ActivateAddons() {
    for (zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        zkPack* pack = entry->pack;
        if (pack == nullptr || !pack->addon) {
            continue;
        }
        if (fs_searchAddons.GetBool()) {
            pack->addonSearch = true;
            continue;
        }
        // A checksum scheduled earlier, for example by FindFile, is used up here, and the pack
        // brings in the packs it depends on.
        const int scheduled = addonChecksums.FindIndex(pack->checksum);
        if (scheduled >= 0) {
            addonChecksums.RemoveIndex(scheduled);
            pack->addonSearch = true;
            ActivateAddonDependencies(pack);
        }
    }
    // link points at the pointer that leads to the current entry, so the head of the list is
    // unlinked in the same way as an entry in the middle.
    zkSearchEntry** link = &searchPaths;
    while (*link != nullptr) {
        zkSearchEntry* entry = *link;
        zkPack* pack = entry->pack;
        if (pack == nullptr || !pack->addon) {
            link = &entry->next;
            continue;
        }
        if (pack->addonSearch) {
            common->Printf("Addon pk4 %s with checksum 0x%x is on the search list\n", pack->osPath.c_str(),
                           pack->checksum);
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        // entry->next is overwritten only after its old value was stored in the link above.
        // Entries go in at the head, so packs A and B removed in that order end up as B, A.
        entry->next = addonPaks;
        addonPaks = entry;
        common->Printf("Addon pk4 %s with checksum 0x%x is on addon list\n", pack->osPath.c_str(), pack->checksum);
    }
    // The schedule holds for one activation; checksums that matched no pack are dropped with it.
    addonChecksums.Clear();
}

// Marks the packs named by the definition's checksums, and then their own dependencies, depth
// first. An unknown checksum is reported and skipped, so the pack that asked for it stays marked.
void zkFileSystemLocal::ActivateAddonDependencies(zkPack* pack) {
    if (pack->addonDef == nullptr) {
        return;
    }
    const zkList<int>& depends = pack->addonDef->depends;
    for (int i = 0; i < depends.Num(); i++) {
        zkPack* dependency = FindPackByChecksum(depends[i], true);
        if (dependency == nullptr) {
            common->Printf("Addon pk4 %s 0x%x depends on unknown pak 0x%x\n", pack->osPath.c_str(), pack->checksum,
                           depends[i]);
            continue;
        }
        if (dependency->addonSearch) {
            continue;
        }
        // The dependency is marked below, so its own scheduled entry would have nothing left to
        // do.
        const int scheduled = addonChecksums.FindIndex(dependency->checksum);
        if (scheduled >= 0) {
            addonChecksums.RemoveIndex(scheduled);
        }
        // Set before the recursion: addons that need each other stop here.
        dependency->addonSearch = true;
        common->Printf("Addon pk4 %s 0x%x depends on pak %s 0x%x, will be searched\n", pack->osPath.c_str(),
                       pack->checksum, dependency->osPath.c_str(), dependency->checksum);
        ActivateAddonDependencies(dependency);
    }
}

// Builds two parallel lists, folder names and descriptions, where the same index means the same
// mod. The caller gives the result back through FreeModList.
zkModList* zkFileSystemLocal::ListMods() {
    zkModList* modList = new zkModList;
    modList->mods.SetGranularity(zkAddonDef::GRANULARITY);
    modList->descriptions.SetGranularity(zkAddonDef::GRANULARITY);
    const zkStr roots[] = {fs_cdpath.GetString(), fs_basepath.GetString(), fs_savepath.GetString()};
    // Folders already listed, by name: a folder under several roots is found without a scan.
    zkHashIndex listed;

    for (const zkStr& root : roots) {
        if (root.Length() == 0) {
            continue;
        }
        zkList<zkStr> folders;
        ListHostFolder(root, SUBFOLDER_EXTENSION, folders);
        for (int i = 0; i < folders.Num(); i++) {
            const zkStr& folder = folders[i];
            if (!IsModFolderName(folder) || IsListed(modList->mods, listed, folder)) {
                continue;
            }
            if (zkStr::CompareNoCase(folder, zkFileSystem::EXPANSION_GAME_DIR) == 0 && !HasExpansion()) {
                continue;
            }
            zkStr folderPath = BuildOSPath(root, folder, "");
            if (folderPath.Length() == 0) {
                continue;
            }
            folderPath = folderPath.Left(folderPath.Length() - 1);
            zkList<zkStr> packs;
            // A folder counts as a mod only when it holds a pack file. One without packs is not
            // recorded as listed, so the same name under a later root still gets its chance.
            if (ListHostFolder(folderPath, zkFileSystem::PACK_EXTENSION, packs) > 0) {
                listed.Add(zkStr::Hash(folder), modList->mods.Append(folder));
            }
        }
    }
    // Sorting moves the names, so the positions kept in the hash index no longer hold; it is not
    // used past this point. The descriptions are added afterwards, in the sorted order.
    modList->mods.Sort(CompareModNames);

    for (int i = 0; i < modList->mods.Num(); i++) {
        // The folder name stands in when no root yields a readable description.
        zkStr description = modList->mods[i];
        for (const zkStr& root : roots) {
            if (root.Length() == 0) {
                continue;
            }
            const zkStr path = BuildOSPath(root, modList->mods[i], MOD_DESCRIPTION_FILE);
            FILE* file = path.Length() > 0 ? OpenHostFile(path, "r") : nullptr;
            if (file == nullptr) {
                continue;
            }
            char line[MAX_DESCRIPTION_LINE] = {};
            const bool read = std::fgets(line, sizeof(line), file) != nullptr;
            std::fclose(file);
            // The first root with a readable line wins. An empty file gives no line, so the search
            // goes on with the next root.
            if (read) {
                description = line;
                break;
            }
            common->DeveloperWarning("Error reading %s", path.c_str());
        }
        modList->descriptions.Append(description);
    }
    // Entry 0 is the base game with an empty folder name. It is inserted into both lists after the
    // sort, so it stays first and the indices still match.
    modList->mods.Insert(zkStr(""), 0);
    modList->descriptions.Insert(zkStr(BASE_GAME_DESCRIPTION), 0);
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

// The expansion counts as active whether it is the game itself or the base that another mod builds
// on.
bool zkFileSystemLocal::IsExpansionActive() {
    return zkStr::CompareNoCase(fs_game.GetString(), zkFileSystem::EXPANSION_GAME_DIR) == 0 ||
           zkStr::CompareNoCase(fs_game_base.GetString(), zkFileSystem::EXPANSION_GAME_DIR) == 0;
}
