#ifndef FRAMEWORK_FILESYSTEM_H
#define FRAMEWORK_FILESYSTEM_H

// The file system: lookup, reading and writing through search paths and packs.
// Only the operations the base library relies on are declared so far; the
// file system completes the interface in its declared slot order.

class zkFile;
class zkFileList;

// The time stamp reported for a file that does not exist.
constexpr long long FILE_NOT_FOUND_TIMESTAMP = 4294967295LL;

class zkFileSystem {
public:
    virtual ~zkFileSystem() = default;

    // Relative path under the first data folder of an OS path, or "" when none applies.
    virtual const char* OSPathToRelativePath(const char* osPath) = 0;
    // Length of the file, or -1 when it is not found. The buffer holds the
    // whole file plus a terminating 0 byte and goes back through FreeFile.
    virtual int ReadFile(const char* relativePath, void** buffer, long long* timestamp = nullptr) = 0;
    virtual void FreeFile(void* buffer) = 0;
    virtual zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles = true,
                                 const char* gameDir = nullptr) = 0;
    // Creates the missing folders under the folder named by the base-path cvar.
    virtual zkFile* OpenFileWrite(const char* relativePath, const char* basePath = "fs_savepath") = 0;
    virtual zkFile* OpenExplicitFileRead(const char* osPath) = 0;
    virtual zkFile* OpenExplicitFileWrite(const char* osPath) = 0;
    // Closes the file and deletes the object; null is allowed.
    virtual void CloseFile(zkFile* file) = 0;
    // Renames a closed file, replacing a file of the new name; false when it fails.
    virtual bool RenameExplicitFile(const char* fromOSPath, const char* toOSPath) = 0;
    // Deletes a closed file; nothing when it does not exist.
    virtual void RemoveExplicitFile(const char* osPath) = 0;
    virtual bool IsInitialized() const = 0;
    // The names found under the folder over every search path, each at most
    // once. extension holds alternatives separated by '|' ("" lists every
    // file, "/" lists sub-folders). The caller frees the list with FreeFileList.
    virtual zkFileList* ListFiles(const char* relativePath, const char* extension, bool sort = false,
                                  bool fullRelativePath = false, const char* gameDir = nullptr) = 0;
    // Null is ignored.
    virtual void FreeFileList(zkFileList* fileList) = 0;
};

#endif
