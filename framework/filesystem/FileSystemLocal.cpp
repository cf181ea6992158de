/*
 * Creates the global file system object; its destructor ends the worker before freeing both pack
 * lists.
 */
#include "framework/filesystem/FileSystemLocal.h"

zkFileSystemLocal fileSystemLocal;
zkFileSystem* fileSystem = &fileSystemLocal;

zkFileSystemLocal::zkFileSystemLocal() = default;

zkFileSystemLocal::~zkFileSystemLocal() {
    StopBackgroundDownloadThread();
    FreeSearchList(searchPaths);
    FreeSearchList(addonPaks);
}
