/*
 * Turns a root and a relative path into the path as spelled on disk, matching one component at a
 * time against folder listings. Each step lists the path built so far, so a component must be
 * resolved before the next can be looked up. Listings stay in a shared cache until it is cleared,
 * and lookups depend on their keys being folded and their spellings sorted.
 */
#include "framework/filesystem/FolderCaseIndex.h"

#include <algorithm>

#include "baselib/containers/List.h"
#include "sys/files/Paths.h"

namespace {

constexpr const char* LIST_FILES = "";
constexpr const char* LIST_FOLDERS = "/";

bool IsSeparator(char ch) {
    return ch == '/' || ch == '\\';
}

std::vector<std::string> SplitComponents(const char* relativePath) {
    std::vector<std::string> components;
    std::string current;
    for (const char* p = relativePath; *p != '\0'; p++) {
        if (!IsSeparator(*p)) {
            current += *p;
        } else if (!current.empty()) {
            // Empty components are dropped, so "a//b\c/" yields a, b and c.
            components.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) {
        components.push_back(current);
    }
    return components;
}

}  // namespace

std::string zkFolderCaseIndex::Fold(const std::string& name) {
    std::string folded = name;
    for (char& ch : folded) {
        // Bytes outside A-Z stay as they are, so accented letters must match exactly.
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return folded;
}

const zkFolderCaseIndex::zkFolderListing& zkFolderCaseIndex::Listing(const std::string& osFolder) {
    const auto cached = folders.find(osFolder);
    if (cached != folders.end()) {
        return cached->second;
    }
    if (folders.size() >= MAX_CACHED_FOLDERS) {
        // This invalidates references returned earlier, so callers must not hold one across
        // another call.
        folders.clear();
    }
    // The entry is created before listing, so a folder that yields no names is remembered as empty
    // too.
    zkFolderListing& listing = folders[osFolder];
    zkList<zkStr> names;
    if (Sys_ListDirectory(osFolder.c_str(), LIST_FILES, names) > 0) {
        for (int i = 0; i < names.Num(); i++) {
            listing.files[Fold(names[i].c_str())].push_back(names[i].c_str());
        }
    }
    names.Clear();
    if (Sys_ListDirectory(osFolder.c_str(), LIST_FOLDERS, names) > 0) {
        for (int i = 0; i < names.Num(); i++) {
            const std::string name = names[i].c_str();
            // Keeping ".." here would let a path climb out of the root.
            if (name != "." && name != "..") {
                listing.folders[Fold(name)].push_back(name);
            }
        }
    }
    for (auto* kind : {&listing.files, &listing.folders}) {
        for (auto& [folded, spellings] : *kind) {
            // Pick's binary search and its lowest-spelling choice both need this order.
            std::sort(spellings.begin(), spellings.end());
        }
    }
    return listing;
}

std::string zkFolderCaseIndex::Pick(const std::unordered_map<std::string, std::vector<std::string>>& names,
                                    const std::string& wanted) {
    const auto found = names.find(Fold(wanted));
    if (found == names.end()) {
        return "";
    }
    const std::vector<std::string>& spellings = found->second;
    if (std::binary_search(spellings.begin(), spellings.end(), wanted)) {
        return wanted;
    }
    // With "THING.lwo" and "Thing.lwo" on disk, "thing.lwo" gets "THING.lwo", as 'H' sorts before
    // 'h'.
    return spellings.front();
}

zkStr zkFolderCaseIndex::Resolve(const char* root, const char* relativePath) {
    const std::vector<std::string> components = SplitComponents(relativePath);
    if (components.empty()) {
        return "";
    }
    std::string path = root;
    while (!path.empty() && IsSeparator(path.back())) {
        path.pop_back();
    }
    for (size_t i = 0; i < components.size(); i++) {
        const zkFolderListing& listing = Listing(path);
        const bool last = i + 1 == components.size();
        // Only the last component is sought among files; earlier ones must be folders.
        const std::string spelling = Pick(last ? listing.files : listing.folders, components[i]);
        if (spelling.empty()) {
            return "";
        }
        path += '/';
        path += spelling;
    }
    return path.c_str();
}
