#ifndef TESTS_FRAMEWORK_FILESYSTEM_FILESYSTEMFIXTURE_H
#define TESTS_FRAMEWORK_FILESYSTEM_FILESYSTEMFIXTURE_H

// A fresh file system per test over a generated tree of real folders and
// packs in a temporary directory: the install folder (fs_basepath), the save
// folder (fs_savepath) and the working folder (fs_cdpath, the process's
// current directory during the test). The file system is installed as the
// library's file system, so its files count their reads into it.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "framework/filesystem/FileSystemLocal.h"
#include "tests/framework/FrameworkFixture.h"

// Writes .pk4 archives with stored members: the smallest valid zip archive
// the pack loader reads (local headers, central directory, end record).
class TestPackWriter {
public:
    // declaredSize, when given, is the size the headers claim instead of the data's own.
    TestPackWriter& Add(const std::string& name, const std::string& data, int declaredSize = -1) {
        members.push_back({name, data, declaredSize < 0 ? static_cast<uint32_t>(data.size())
                                                        : static_cast<uint32_t>(declaredSize)});
        return *this;
    }

    void Save(const std::filesystem::path& path) const {
        std::string out;
        std::vector<uint32_t> offsets;
        for (const auto& [name, data, size] : members) {
            offsets.push_back(static_cast<uint32_t>(out.size()));
            U32(out, LOCAL_SIGNATURE);
            U16(out, VERSION);
            U16(out, 0);  // flags
            U16(out, 0);  // stored
            U32(out, 0);  // DOS date and time
            U32(out, Crc(data));
            U32(out, size);
            U32(out, size);
            U16(out, static_cast<uint16_t>(name.size()));
            U16(out, 0);  // extra length
            out += name;
            out += data;
        }
        const uint32_t centralStart = static_cast<uint32_t>(out.size());
        for (size_t i = 0; i < members.size(); i++) {
            const auto& [name, data, size] = members[i];
            U32(out, CENTRAL_SIGNATURE);
            U16(out, VERSION);
            U16(out, VERSION);
            U16(out, 0);
            U16(out, 0);
            U32(out, 0);
            U32(out, Crc(data));
            U32(out, size);
            U32(out, size);
            U16(out, static_cast<uint16_t>(name.size()));
            U16(out, 0);  // extra length
            U16(out, 0);  // comment length
            U16(out, 0);  // disk number start
            U16(out, 0);  // internal attributes
            U32(out, 0);  // external attributes
            U32(out, offsets[i]);
            out += name;
        }
        const uint32_t centralSize = static_cast<uint32_t>(out.size()) - centralStart;
        U32(out, END_SIGNATURE);
        U16(out, 0);
        U16(out, 0);
        U16(out, static_cast<uint16_t>(members.size()));
        U16(out, static_cast<uint16_t>(members.size()));
        U32(out, centralSize);
        U32(out, centralStart);
        U16(out, 0);  // comment length
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << out;
    }

private:
    static constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
    static constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
    static constexpr uint32_t END_SIGNATURE = 0x06054b50;
    static constexpr uint16_t VERSION = 20;

    static uint32_t Crc(const std::string& data) {
        return static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    }
    static void U16(std::string& out, uint16_t value) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>(value >> 8);
    }
    static void U32(std::string& out, uint32_t value) {
        U16(out, static_cast<uint16_t>(value & 0xffff));
        U16(out, static_cast<uint16_t>(value >> 16));
    }

    struct Member {
        std::string name;
        std::string data;
        uint32_t size;   // what the headers claim
    };
    std::vector<Member> members;
};

class FileSystemTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        char pattern[] = "/tmp/vantrel-fs-XXXXXX";
        root = mkdtemp(pattern);
        install = root / "install";
        save = root / "save";
        cwd = root / "cwd";
        std::filesystem::create_directories(install);
        std::filesystem::create_directories(cwd);
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(cwd);
        savedLibFileSystem = zkLib::fileSystem;
        zkLib::fileSystem = fs.get();
        cvars->SetString("fs_basepath", install.c_str());
        cvars->SetString("fs_savepath", save.c_str());
        // The generated trees hold no retail packs; tests of the check turn it on.
        cvars->SetString("fs_validateOfficialPaks", "0");
    }

    void TearDown() override {
        if (fs->IsInitialized()) {
            fs->Shutdown(false);
        }
        fs.reset();
        zkLib::fileSystem = savedLibFileSystem;
        std::filesystem::current_path(savedCwd);
        std::filesystem::remove_all(root);
        FrameworkTest::TearDown();
    }

    static void WriteText(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The smallest tree start-up accepts: "default.cfg" in the install's base folder.
    void WriteDefaultConfig() { WriteText(install / "base" / "default.cfg", "bind x y\n"); }

    // Init with the printed start-up lines cleared afterwards.
    void Start() {
        fs->Init();
        TestHost().common.Clear();
    }

    // The whole file through the file system, or "<missing>".
    std::string Read(const char* relativePath) {
        void* buffer = nullptr;
        const int length = fs->ReadFile(relativePath, &buffer);
        if (length < 0) {
            return "<missing>";
        }
        std::string text(static_cast<const char*>(buffer), static_cast<size_t>(length));
        fs->FreeFile(buffer);
        return text;
    }

    // The full path of the file the search finds, or "<missing>".
    std::string FoundAt(const char* relativePath) {
        zkFile* file = fs->OpenFileRead(relativePath);
        if (file == nullptr) {
            return "<missing>";
        }
        std::string path = file->GetFullPath();
        fs->CloseFile(file);
        return path;
    }

    void SetDeveloper(bool on) {
        cvars->SetString("developer", on ? "1" : "0");
        TestHost().common.developer = on;
    }

    // Whether a complete printed line holds the text.
    bool Printed(const std::string& text) const {
        for (const std::string& line : TestHost().common.lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The checksum of the pack mounted from that OS path; a test failure when none is.
    int MountedPackChecksum(const std::filesystem::path& osPath) const {
        for (const zkSearchEntry* entry = fs->GetSearchPaths(); entry != nullptr; entry = entry->next) {
            if (entry->pack != nullptr && osPath == entry->pack->osPath.c_str()) {
                return entry->pack->checksum;
            }
        }
        ADD_FAILURE() << osPath << " is not mounted";
        return 0;
    }

    bool Warned(const std::string& text) const {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<zkFileSystemLocal> fs = std::make_unique<zkFileSystemLocal>();
    std::filesystem::path root;
    std::filesystem::path install;
    std::filesystem::path save;
    std::filesystem::path cwd;

private:
    std::filesystem::path savedCwd;
    zkFileSystem* savedLibFileSystem = nullptr;
};

#endif
