#ifndef FRAMEWORK_FILESYSTEM_INSTALLCANDIDATES_H
#define FRAMEWORK_FILESYSTEM_INSTALLCANDIDATES_H

// The folders install discovery tries, in the order they were found, each
// once. Paths are kept normalised ('\' and doubled '\' turned into one '/',
// no trailing '/'), and two paths are the same folder when ComparePath finds
// them equal after that.
//
// This platform has no registry of installed programs: the places that
// installers record are not read (there is nothing to read), and the usual
// install folders are the Linux ones: the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), /usr/share/games and
// /usr/local/games, each with the publishers' folder names beneath it.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkInstallCandidates {
public:
    static constexpr int NUM_INSTALL_SUBFOLDERS = 5;
    static constexpr int NUM_SYSTEM_ROOTS = 2;
    static const char* const INSTALL_SUBFOLDERS[NUM_INSTALL_SUBFOLDERS];
    static const char* const SYSTEM_ROOTS[NUM_SYSTEM_ROOTS];

    // A path in the list's form: single '/' separators, no trailing '/'.
    static zkStr Normalise(const char* path);

    // Appends the normalised path unless it is empty or already listed.
    void Add(const char* path);
    // Adds root joined with each install sub-folder.
    void AddUnderRoot(const char* root);
    // Empties the list and fills it with the usual install folders; the
    // user's data folder comes from the two values given (either may be
    // null or empty, and relative values are passed over).
    void CollectDefaultFolders(const char* dataHome, const char* home);

    void Clear() { folders.Clear(); }
    int Num() const { return folders.Num(); }
    const zkStr& operator[](int index) const { return folders[index]; }

private:
    zkList<zkStr> folders;
};

#endif
