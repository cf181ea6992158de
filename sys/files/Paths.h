#ifndef SYS_FILES_PATHS_H
#define SYS_FILES_PATHS_H

// The process's standard folders and the OS-file services under the file
// system: folder creation, modification times and folder listings.

#include <cstdio>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

// Longest text the current-directory and program-path buffers hold.
constexpr int SYS_MAX_PATH_CHARS = 255;

// The working folder in a static buffer; empty when it is longer than the buffer.
const char* Sys_CurrentDirectory();
// The full path of the program file in a static buffer.
const char* Sys_ExecutablePath();
// The user's save folder: $XDG_DATA_HOME, else $HOME/.local/share, with the
// component "Vantrel" appended; the current directory when neither variable
// is set. Built once and kept for the life of the process.
const char* Sys_UserSavePath();
// Creates one folder; an existing one is not an error for the callers.
void Sys_MakeDirectory(const char* osPath);
// The modification time of an open file in seconds.
long long Sys_FileTimeStamp(FILE* file);

// Fills the list with the names (no path) in the folder that match "*" + the
// extension, compared ignoring case. The extension "/" selects sub-folders,
// "." and ".." included; any other one, empty or null too, selects files.
// Returns the number of names, or -1 when the folder cannot be read or no
// entry of any kind matches the pattern.
int Sys_ListDirectory(const char* directory, const char* extension, zkList<zkStr>& list);

#endif
