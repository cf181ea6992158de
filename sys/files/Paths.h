#ifndef SYS_FILES_PATHS_H
#define SYS_FILES_PATHS_H

// The process's standard folders and the OS-file services under the file
// system: folder creation, modification times and folder listings.

#include <climits>
#include <cstdio>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

// Longest text the current-directory and program-path buffers hold: every
// path the system gives. Home and build folders here are often deeper than
// the 255 characters of the other platform, and a program path cut short
// names another folder, whose game module would then be the one loaded.
constexpr int SYS_MAX_PATH_CHARS = PATH_MAX;

// The user data folder below a home folder, where $XDG_DATA_HOME names none.
constexpr const char* SYS_HOME_DATA_FOLDER = ".local/share";

// The working folder in a static buffer; empty when it is longer than the buffer.
const char* Sys_CurrentDirectory();
// The full path of the program file in a static buffer.
const char* Sys_ExecutablePath();
// The user's save folder, from the first of these that names an absolute
// folder: $XDG_DATA_HOME, else $HOME/.local/share, else the user database's
// home folder followed by .local/share; the component "Vantrel" is appended.
// Nothing is ever saved into the current folder: when none of them gives a
// folder the fatal error SYS_NO_SAVE_FOLDER_MESSAGE ends the run. Built once
// and kept for the life of the process.
const char* Sys_UserSavePath();
// The save folder the three sources give (each may be null or empty); the
// fatal error when none of them is an absolute folder.
zkStr Sys_SavePathFrom(const char* dataHome, const char* home, const char* userHome);
// The home folder the user database records for the process's user, or "".
zkStr Sys_UserDatabaseHome();

constexpr const char* SYS_NO_SAVE_FOLDER_MESSAGE =
    "no folder for saved files: set XDG_DATA_HOME or HOME to an absolute folder";
// Creates one folder; an existing one is not an error for the callers.
void Sys_MakeDirectory(const char* osPath);
// Creates the folder and every missing folder above it.
void Sys_MakeFolders(const char* osPath);
// Makes the file at the OS path readable and writable by its owner only
// (mode 0600) before anything is written to it: creates it empty, with its
// missing folders, or changes the mode of the existing file and keeps its
// content. A later open for writing reuses the file and keeps the mode, so
// no other user can open it while secrets are written. False when the file
// can be neither created nor changed, or is no regular file (a device or a
// FIFO is left as it is).
bool Sys_MakeOwnerOnlyFile(const char* osPath);
// The modification time of an open file in seconds.
long long Sys_FileTimeStamp(FILE* file);

// Fills the list with the names (no path) in the folder that match "*" + the
// extension, compared ignoring case. The extension "/" selects sub-folders,
// "." and ".." included; any other one, empty or null too, selects files.
// Returns the number of names, or -1 when the folder cannot be read or no
// entry of any kind matches the pattern.
int Sys_ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list);

#endif
