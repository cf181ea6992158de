#ifndef FRAMEWORK_FILELIST_H
#define FRAMEWORK_FILELIST_H

// The result of a file listing: the folder it was asked for and the names
// found. The caller owns it and gives it back with zkFileSystem::FreeFileList.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkFileList {
public:
    const char* GetBasePath() const { return basePath.c_str(); }
    int GetNumFiles() const { return list.Num(); }
    const char* GetFile(int index) const { return list[index].c_str(); }
    const zkList<zkStr>& GetList() const { return list; }

    zkStr basePath;
    zkList<zkStr> list;
};

#endif
