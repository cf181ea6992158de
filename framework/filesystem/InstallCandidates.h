#ifndef FRAMEWORK_FILESYSTEM_INSTALLCANDIDATES_H
#define FRAMEWORK_FILESYSTEM_INSTALLCANDIDATES_H

// The folders install discovery tries, in the order they were found, each
// once. Paths are kept normalised ('\' and doubled '\' turned into one '/',
// no trailing '/'), and two paths are the same folder when ComparePath finds
// them equal after that.
//
// The registry of installed programs is read through zkInstallRegistry
// (this platform has none, so it adds nothing), and the usual install
// folders are the Linux ones: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), /usr/share/games and /usr/local/games, each with the
// publishers' folder names beneath it.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "framework/filesystem/InstallRegistry.h"

class zkInstallCandidates {
public:
    static constexpr int NUM_INSTALL_SUBFOLDERS = 5;
    static constexpr int NUM_SYSTEM_ROOTS = 2;
    static const char* const INSTALL_SUBFOLDERS[NUM_INSTALL_SUBFOLDERS];
    static const char* const SYSTEM_ROOTS[NUM_SYSTEM_ROOTS];

    // A path in the list's form: single '/' separators, no trailing '/'.
    static zkStr Normalise(const char* path);

    // The folder a command line's program lies in: the first word, or the
    // text in quotes when it starts with one; false when nothing is left.
    static bool FolderFromCommandLine(const char* commandLine, zkStr& out);

    // Appends the normalised path unless it is empty or already listed.
    void AddInstallCandidate(const char* path);
    // Adds the folder a registry value names: a program path (also one
    // followed by a comma and an icon index) gives its folder, and a
    // trailing "/base" folder gives the folder above it.
    void AddCandidateFromValue(const char* value);
    // Adds what installers recorded: for each root, the publisher keys, the
    // program paths, then the uninstall entries whose display name holds "vesk".
    void CollectRegistryCandidates(zkInstallRegistry& registry);
    // Adds root joined with each install sub-folder.
    void AddCandidatesUnderRoot(const char* root);
    // Empties the list and fills it with the usual install folders; the
    // user's data folder comes from the two values given (either may be
    // null or empty, and relative values are passed over).
    void CollectDefaultFolderCandidates(const char* dataHome, const char* home);

    void Clear() { folders.Clear(); }
    int Num() const { return folders.Num(); }
    const zkStr& operator[](int index) const { return folders[index]; }

private:
    void ScanUninstallKeys(zkInstallRegistry& registry, zkRegistryRoot root, const char* uninstallKey);

    zkList<zkStr> folders;
};

#endif
