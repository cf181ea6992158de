#ifndef FRAMEWORK_FILES_FILENAMES_H
#define FRAMEWORK_FILES_FILENAMES_H

// The file system's two rules for relative names.
//
// IsValidRelativePath is the one validator for every relative path that may
// end up naming an OS file (and for pack member names, which are looked up
// only when they pass it): it refuses the empty path, absolute paths, drive
// letters and any ':', and any "." or ".." component, with '\' counted as a
// separator like '/'. Empty components ("a//b", a folder's trailing '/')
// name nothing outside the tree and are allowed.
//
// FilenameCompare is how names are matched: ASCII letters ignore case, and
// '\' and ':' equal '/'.

bool IsValidRelativePath(const char* path);
// The path past its leading "./" components ("./textures/a.tga" gives
// "textures/a.tga"), as archivers that pack "." store their names; ".."
// stays, for IsValidRelativePath to refuse.
const char* SkipLeadingCurrentFolders(const char* path);

// Game folder names (fs_game, fs_game_base, mod folders) are one path
// component of safe characters: ASCII letters, digits, '_', '-' and '.',
// at most MAX_GAME_FOLDER_NAME characters, not starting with '.'. The empty
// name is not one.
constexpr int MAX_GAME_FOLDER_NAME = 63;
bool IsSafeGameFolderName(const char* name);

// False when the names are equal under the rule above, true when they differ.
bool FilenameCompare(const char* a, const char* b);

// '/' or '\\', the separators paths may hold.
bool IsPathSeparator(char ch);
// A root folder's length without its trailing separators: "/games/v/" and
// "/games/v" are one folder; a lone "/" keeps its one character.
int RootPathLength(const char* root);

#endif
