#ifndef FRAMEWORK_FILESYSTEM_FOLDERCASEINDEX_H
#define FRAMEWORK_FILESYSTEM_FOLDERCASEINDEX_H

// Finds loose files whose names differ in letter case from the name asked
// for. Data sets are made on systems that ignore case, so a model asked for
// as models/upper/thing.lwo may sit on disk as models/Upper/Thing.LWO. When
// the exact open fails, each component of the relative path is looked up
// without case in its folder's listing, walking down from the search
// folder; the folder names of the data set are kept as they are on disk
// (lower-casing whole paths would lose every folder spelled in capitals).
//
// Listings are cached per folder, so a load touching many files of one
// folder lists it once. The cache is emptied whenever the file system may
// have changed a folder (writes, removals, restarts); a file added behind
// the engine's back is still found by its exact name.

#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/text/Str.h"

class zkFolderCaseIndex {
public:
    // The OS path below root of the regular file whose path components
    // equal relativePath's ignoring ASCII letter case; "" when there is none.
    // An exact spelling wins over other spellings; among several other
    // spellings the lowest in byte order is taken, so the answer does not
    // depend on the order the OS lists a folder in.
    zkStr Resolve(const char* root, const char* relativePath);
    // Forgets every listing.
    void Clear() { folders.clear(); }

private:
    // The names of one folder, filed under their folded spelling.
    struct zkFolderListing {
        std::unordered_map<std::string, std::vector<std::string>> files;
        std::unordered_map<std::string, std::vector<std::string>> folders;
    };

    const zkFolderListing& Listing(const std::string& osFolder);
    static std::string Fold(const std::string& name);
    // The spelling to take from candidates (sorted) for the wanted name, or "" when none.
    static std::string Pick(const std::unordered_map<std::string, std::vector<std::string>>& names,
                            const std::string& wanted);

    // Bounds the cache for data sets with very many folders; a full cache starts over.
    static constexpr size_t MAX_CACHED_FOLDERS = 4096;
    std::unordered_map<std::string, zkFolderListing> folders;
};

#endif
