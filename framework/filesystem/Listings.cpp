// File listings over the search path (folders and packs merged, each name
// once) and the small cache of OS folder listings.

#include <cstring>

#include "framework/filesystem/FileSystemCVars.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "framework/files/FileNames.h"
#include "sys/files/Paths.h"

namespace {

// Passed as an extension, this asks for folders: it is handed to the OS listing and also matches
// pack entries whose names end in '/'.
constexpr const char* FOLDER_EXTENSION = "/";
constexpr int LIST_HASH_SIZE = 4096;
constexpr int TREE_FOLDER_HASH_SIZE = 1024;
constexpr int TREE_FOLDER_GRANULARITY = 128;
constexpr int TREE_LIST_GRANULARITY = 4096;

// "a|b" gives a and b; the text after the last '|' always counts, so the
// empty text gives one empty extension (every name).
void SplitExtensions(const char* text, zkList<zkStr>& out) {
    // Null adds no extension at all, and CollectFolderFiles then lists nothing, unlike the empty
    // text, which matches every name.
    if (text == nullptr) {
        return;
    }
    const char* start = text;
    for (const char* p = text;; p++) {
        if (*p == '|' || *p == '\0') {
            // For "a|b" the '|' at index 1 yields "a" and moves start to 2; the terminator then
            // yields "b".
            out.Append(zkStr(start).Left(static_cast<int>(p - start)));
            if (*p == '\0') {
                return;
            }
            start = p + 1;
        }
    }
}

// Adds the name unless an equal one (ignoring case) is there; returns its index.
int AddUnique(zkList<zkStr>& list, zkHashIndex& hashIndex, const char* name) {
    // The hash index stores positions in the list, so the list must not be sorted or have names
    // removed while names are still being added. The listing methods sort only after collecting is
    // done.
    const int key = zkStr::Hash(name);
    for (int i = hashIndex.First(key); i != -1; i = hashIndex.Next(i)) {
        if (zkStr::CompareNoCase(list[i], name) == 0) {
            return i;
        }
    }
    const int index = list.Append(zkStr(name));
    hashIndex.Add(key, index);
    return index;
}

// The length test keeps the pointer from starting before the name. An empty extension matches
// every name.
bool EndsWithNoCase(const zkStr& name, const zkStr& extension) {
    return name.Length() >= extension.Length() &&
           zkStr::CompareNoCase(name.c_str() + name.Length() - extension.Length(), extension) == 0;
}

// The folder a listing may turn into OS paths: the root, or a relative path
// inside the data folders (leading separators, as completion passes them,
// are allowed).
bool IsListableFolder(const char* folder) {
    if (folder == nullptr) {
        return false;
    }
    // Moves only the local pointer, so the caller still passes on the folder with its leading
    // separators.
    while (*folder == '/' || *folder == '\\') {
        folder++;
    }
    return folder[0] == '\0' || IsValidRelativePath(folder);
}

zkStr ListedName(const char* folder, const char* name, bool fullRelativePath) {
    // The root gets no prefix, as joining would give "/name" where the other listings have "name".
    if (!fullRelativePath || folder[0] == '\0') {
        return zkStr(name);
    }
    return zkStr(folder) + "/" + name;
}

int ComparePaths(const zkStr* a, const zkStr* b) {
    return zkStr::ComparePath(*a, *b);
}

}  // namespace

// Returns a new list that the caller gives back through FreeFileList. A refused folder yields an
// empty list, not null.
zkFileList* zkFileSystemLocal::ListFiles(const char* relativePath, const char* extension, bool sort,
                                         bool fullRelativePath, const char* gameDir) {
    RequireInitialized();
    zkFileList* fileList = new zkFileList;
    fileList->basePath = relativePath;
    if (!IsListableFolder(relativePath)) {
        return fileList;
    }
    zkList<zkStr> extensions;
    SplitExtensions(extension, extensions);
    zkHashIndex hashIndex;
    hashIndex.Clear(LIST_HASH_SIZE, LIST_HASH_SIZE);
    CollectFolderFiles(relativePath, extensions, fileList->list, hashIndex, fullRelativePath, gameDir);
    if (sort) {
        fileList->list.Sort(ComparePaths);
    }
    return fileList;
}

zkFileList* zkFileSystemLocal::ListFilesTree(const char* relativePath, const char* extension, bool sort,
                                             const char* gameDir) {
    RequireInitialized();
    zkFileList* fileList = new zkFileList;
    fileList->basePath = relativePath;
    fileList->list.SetGranularity(TREE_LIST_GRANULARITY);
    if (!IsListableFolder(relativePath)) {
        return fileList;
    }
    zkList<zkStr> extensions;
    SplitExtensions(extension, extensions);
    zkHashIndex hashIndex;
    hashIndex.Clear(LIST_HASH_SIZE, LIST_HASH_SIZE);
    // The whole tree shares one list and one hash index, so a name is kept once however many
    // folders and packs hold it.
    CollectFolderTree(relativePath, extensions, fileList->list, hashIndex, gameDir);
    if (sort) {
        fileList->list.Sort(ComparePaths);
    }
    return fileList;
}

void zkFileSystemLocal::FreeFileList(zkFileList* fileList) {
    delete fileList;
}

// Returns the size of the whole list, including names from earlier calls, and not the number added
// by this one.
int zkFileSystemLocal::CollectFolderFiles(const char* folder, const zkList<zkStr>& extensions,
                                          zkList<zkStr>& list, zkHashIndex& hashIndex, bool fullRelativePath,
                                          const char* gameDir) {
    if (extensions.Num() == 0 || folder == nullptr) {
        return 0;
    }
    zkList<zkStr> names;
    for (const zkSearchEntry* entry = searchPaths; entry != nullptr; entry = entry->next) {
        if (entry->pack != nullptr) {
            // While server packs are set, names from packs that pure mode does not allow are left
            // out of the listing.
            if (serverPaks.Num() > 0 && !PackAllowedWhilePure(entry->pack)) {
                continue;
            }
            CollectPackNames(*entry->pack, folder, extensions, list, hashIndex, fullRelativePath);
            continue;
        }
        const zkSearchFolder& searchFolder = *entry->folder;
        // gameDir narrows the folders on disk only; packs have been handled above whatever it
        // names.
        if (gameDir != nullptr && gameDir[0] != '\0' && searchFolder.gameDir != gameDir) {
            continue;
        }
        const zkStr osPath = BuildOSPath(searchFolder.path, searchFolder.gameDir, folder);
        if (osPath.Length() == 0) {
            continue;
        }
        for (int e = 0; e < extensions.Num(); e++) {
            // Covers both a failed listing (-1) and an empty one (0).
            if (ListHostFolder(osPath, extensions[e], names) <= 0) {
                continue;
            }
            if (extensions[e] == FOLDER_EXTENSION) {
                // Without this, CollectFolderTree would get "maps/." back as a sub-folder of
                // "maps" and descend into it without end; its own test for a leading '.' sees only
                // the start of the whole path.
                names.RemoveIndex(names.FindIndex(zkStr(".")));
                names.RemoveIndex(names.FindIndex(zkStr("..")));
            }
            for (int i = 0; i < names.Num(); i++) {
                AddUnique(list, hashIndex, ListedName(folder, names[i], fullRelativePath));
            }
        }
    }
    return list.Num();
}

void zkFileSystemLocal::CollectPackNames(const zkPack& pack, const char* folder, const zkList<zkStr>& extensions,
                                         zkList<zkStr>& list, zkHashIndex& hashIndex, bool fullRelativePath) {
    // The folder must come without a trailing '/', because the separator is expected right after
    // its length. For "maps" the length is 4 and start is 5, so "maps/e1.map" gives "e1.map".
    const int folderLength = static_cast<int>(std::strlen(folder));
    // Where a child's name starts: after the folder and its separator. The
    // root's children are the top-level names.
    const int start = folderLength > 0 ? folderLength + 1 : 0;
    for (int i = 0; i < pack.entryCount; i++) {
        const zkStr& name = pack.entries[i].name;
        // Also drops the folder's own entry: "maps/" has length 5, which equals start. Longer
        // names are sure to have a character at folderLength for the test below.
        if (name.Length() <= start || !IsValidRelativePath(name)) {
            continue;
        }
        // The separator test keeps "mapsold/a.map" out of a listing of "maps".
        if (start > 0 && (zkStr::CompareNoCaseN(name, folder, folderLength) != 0 || name[folderLength] != '/')) {
            continue;
        }
        // Direct children only: a '/' may end the name (a folder entry) but not stand inside it.
        bool nested = false;
        // Stopping before the last character lets "maps/sub/" through as a child of "maps", while
        // "maps/sub/a.map" is nested.
        for (int c = start; c < name.Length() - 1; c++) {
            nested = nested || name[c] == '/';
        }
        if (nested) {
            continue;
        }
        bool matches = false;
        for (int e = 0; e < extensions.Num() && !matches; e++) {
            // Tested on the full name while its closing '/' is still there, since that is how a
            // folder entry is recognised.
            matches = EndsWithNoCase(name, extensions[e]);
        }
        if (!matches) {
            continue;
        }
        zkStr child = name.c_str() + start;
        // A folder name goes back into CollectFolderTree as the next folder, which must not end in
        // '/'.
        child.TrimTrailingChar('/');
        AddUnique(list, hashIndex, ListedName(folder, child, fullRelativePath));
    }
}

int zkFileSystemLocal::CollectFolderTree(const char* folder, const zkList<zkStr>& extensions, zkList<zkStr>& list,
                                         zkHashIndex& hashIndex, const char* gameDir) {
    zkList<zkStr> folders;
    folders.SetGranularity(TREE_FOLDER_GRANULARITY);
    zkHashIndex folderIndex;
    folderIndex.Clear(TREE_FOLDER_HASH_SIZE, TREE_FOLDER_HASH_SIZE);
    zkList<zkStr> folderExtension;
    folderExtension.Append(zkStr(FOLDER_EXTENSION));
    // Full relative paths are asked for so that each result can be passed straight back in as the
    // folder of the next level.
    CollectFolderFiles(folder, folderExtension, folders, folderIndex, true, gameDir);
    for (int i = 0; i < folders.Num(); i++) {
        // Leaves out names starting with '.' at the root, and the folder itself, which would
        // recurse forever.
        if (folders[i][0] != '.' && zkStr::CompareNoCase(folders[i], folder) != 0) {
            CollectFolderTree(folders[i], extensions, list, hashIndex, gameDir);
        }
    }
    return CollectFolderFiles(folder, extensions, list, hashIndex, true, gameDir);
}

// Returns the number of names, or -1 when the folder cannot be listed. The cache is used only
// while fs_caseSensitiveOS is on.
int zkFileSystemLocal::ListHostFolder(const char* directory, const char* extension, zkList<zkStr>& list) {
    if (extension == nullptr) {
        extension = "";
    }
    if (!fs_caseSensitiveOS.GetBool()) {
        return Sys_ListDirectory(directory, extension, list);
    }
    for (int age = 0; age < dirCacheCount; age++) {
        // dirCacheIndex is the next slot to write, so age 0 is the newest entry: with the index at
        // 0 it is the last slot. Adding MAX_CACHED_DIRS keeps the sum from going negative, as age
        // stays below the count.
        const zkDEntry& cached = dirCache[(dirCacheIndex - 1 - age + MAX_CACHED_DIRS) % MAX_CACHED_DIRS];
        if (zkStr::CompareNoCase(cached.directory, directory) == 0 &&
            zkStr::CompareNoCase(cached.extension, extension) == 0) {
            // A hit does not look at the disk, so later changes to the folder stay unseen until
            // the entry is overwritten or ClearDirCache runs.
            list = cached;
            return list.Num();
        }
    }
    const int count = Sys_ListDirectory(directory, extension, list);
    // A failure is not cached, so the next call asks the OS again.
    if (count == -1) {
        return -1;
    }
    // Once the ring is full, this slot holds the oldest listing, which is overwritten.
    zkDEntry& entry = dirCache[dirCacheIndex];
    entry.directory = directory;
    entry.extension = extension;
    // The cast assigns just the list part of the entry and leaves the directory and extension set
    // above.
    static_cast<zkList<zkStr>&>(entry) = list;
    dirCacheIndex = (dirCacheIndex + 1) % MAX_CACHED_DIRS;
    if (dirCacheCount < MAX_CACHED_DIRS) {
        dirCacheCount++;
    }
    return count;
}

// Setting the count to 0 already hides the old entries from ListHostFolder; the loop also empties
// their names. The case index is dropped along with them.
void zkFileSystemLocal::ClearDirCache() {
    caseIndex.Clear();
    dirCacheIndex = 0;
    dirCacheCount = 0;
    for (zkDEntry& entry : dirCache) {
        entry.Clear();
        entry.directory = "";
        entry.extension = "";
    }
}
