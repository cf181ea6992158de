// Loads the input as a pack and reads every member that a lookup finds,
// with a few seeks.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/files/File_InZip.h"
#include "framework/files/Pack.h"
#include "tests/support/TestHost.h"

namespace {

// The process id keeps fuzz processes running side by side off each other's file, and /dev/shm is
// memory-backed on Linux, so rewriting it for each input avoids disk traffic.
std::string PackPath() {
    return "/dev/shm/vantrel-fuzz-pack-" + std::to_string(getpid()) + ".pk4";
}

void ReadMember(zkFile_InZip& file) {
    std::vector<char> buffer(4096);
    int total = 0;
    int got;
    while ((got = file.Read(buffer.data(), static_cast<int>(buffer.size()))) > 0) {
        total += got;
        if (got > static_cast<int>(buffer.size())) {
            __builtin_trap();
        }
    }
    // Goes back to the middle after reading to the end: 10000 bytes arrive as 4096, 4096 and 1808,
    // then the seek targets 5000.
    file.Seek(total / 2, FS_SEEK_SET);
    file.Read(buffer.data(), 100);
    file.Seek(3, FS_SEEK_END);
    file.Read(buffer.data(), 100);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestHost().Install();
    zkLib::InitByteOrder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = PackPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so LoadPack, which is given only the path, finds the
    // whole input.
    std::fclose(file);
    std::unique_ptr<zkPack> pack(LoadPack(path.c_str()));
    if (pack != nullptr) {
        // Every member a lookup can reach, as the file system would open it.
        for (int i = 0; i < pack->entryCount; i++) {
            // Looked up by name instead of using entry i directly, since with duplicate names the
            // lookup may give another entry.
            const zkPackEntry* entry = FindPackEntry(*pack, pack->entries[i].name.c_str());
            if (entry == nullptr) {
                continue;
            }
            std::unique_ptr<zkFile_InZip> member(OpenPackMember(*pack, *entry, entry->name.c_str()));
            if (member != nullptr) {
                ReadMember(*member);
            }
        }
    }
    // Also reached when the pack was refused; pack itself is destroyed only at return.
    std::remove(path.c_str());
    return 0;
}
