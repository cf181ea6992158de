#ifndef FRAMEWORK_FILESYSTEM_HOSTFILE_H
#define FRAMEWORK_FILESYSTEM_HOSTFILE_H

// zkHostFile: the zkFile_Permanent the file system hands out. It remembers
// the OS stream it was opened on so that the background read thread can
// read a block straight from the stream: a read through the zkFile
// interface would count the bytes for the loading bar from the wrong thread.
// The base class owns and closes the stream.

#include <cstdio>

#include "framework/files/File_Permanent.h"

class zkHostFile : public zkFile_Permanent {
public:
    zkHostFile(const char* name, const char* fullPath, FILE* stream, int mode, int size, bool flushAfterWrite)
        : zkFile_Permanent(name, fullPath, stream, mode, size, flushAfterWrite), stream(stream) {}

    FILE* Stream() const { return stream; }

private:
    FILE* stream;   // not owned: the base class closes it
};

#endif
