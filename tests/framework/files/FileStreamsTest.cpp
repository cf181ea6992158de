// The two file classes the file system hands out: pack members (reading,
// re-reading seeks, refused writes) and OS files (chunked reads, writes,
// appends, seeks with the interface's origins).

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "framework/files/File_InZip.h"
#include "framework/files/File_Permanent.h"
#include "framework/files/Pack.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/support/TestHost.h"

using zkTestZip::Writer;

namespace {

// Builds bytes that depend on their position, so that a read from a wrong offset shows. i * 7
// alone would repeat every 256 bytes; i / 251 breaks that up: byte 0 is 0, while byte 256 is (1792
// + 1) & 0xff = 1.
std::string Pattern(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; i++) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

// Saves a pack with one stored and one deflated member, loads it again, and lets the tests compare
// what they read with the bytes kept in writer.members.
class InZip : public testing::Test {
protected:
    void SetUp() override {
        // The order matters: tests take the stored member as index 0 and the deflated one as index
        // 1.
        writer.Add("stored.bin", Pattern(100000), zkTestZip::STORED);
        writer.Add("deflated.bin", Pattern(150000));
        path = folder.File("streams.pk4");
        ASSERT_TRUE(writer.Save(path));
        // The loaded pack is owned by the fixture from here on. If the check below fails, the test
        // body does not run.
        pack.reset(LoadPack(path.c_str()));
        ASSERT_NE(pack, nullptr);
    }

    // A name that is not in the pack gives a recorded failure and an empty pointer, so callers
    // must check the result before using it. ASSERT cannot be used here because it needs a
    // function that returns void.
    std::unique_ptr<zkFile_InZip> Open(const char* name) {
        const zkPackEntry* entry = FindPackEntry(*pack, name);
        EXPECT_NE(entry, nullptr);
        return std::unique_ptr<zkFile_InZip>(entry != nullptr ? OpenPackMember(*pack, *entry, name) : nullptr);
    }

    static std::string ReadSome(zkFile& file, int count) {
        std::string data(static_cast<size_t>(count), '\0');
        const int got = file.Read(data.data(), count);
        // Cut down to what was really read: asking for 10 bytes with 3 left gives a string of 3,
        // and at the end an empty one.
        data.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return data;
    }

    // Members are destroyed in reverse order, so the pack goes before the folder that holds its
    // file.
    zkTestZip::TempFolder folder;
    Writer writer;
    std::string path;
    std::unique_ptr<zkPack> pack;
};

}  // namespace

TEST_F(InZip, ReportsItsNamesSizeAndPosition) {
    std::unique_ptr<zkFile_InZip> file = Open("deflated.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetName(), "deflated.bin");
    EXPECT_EQ(std::string(file->GetFullPath()), path + "/deflated.bin");
    EXPECT_EQ(file->Length(), 150000);
    // A pack member reports 0 here, unlike an OS file, which reports its modification time.
    EXPECT_EQ(file->Timestamp(), 0);
    EXPECT_EQ(file->Tell(), 0);
    EXPECT_EQ(ReadSome(*file, 150000), writer.members[1].data);
    EXPECT_EQ(file->Tell(), 150000);
    EXPECT_EQ(ReadSome(*file, 10), "");
    // Every chunk read from the pack was counted for the loading bar.
    EXPECT_EQ(TestHost().fileSystem.ReadCount(), 150000);
}

TEST_F(InZip, SeeksByReReadingTheMember) {
    for (const char* name : {"stored.bin", "deflated.bin"}) {
        std::unique_ptr<zkFile_InZip> file = Open(name);
        ASSERT_NE(file, nullptr);
        // The expected data is chosen by checking whether the found entry is the pack's first one,
        // the stored member.
        const std::string& data = FindPackEntry(*pack, name) == &pack->entries[0] ? writer.members[0].data
                                                                                     : writer.members[1].data;
        EXPECT_EQ(ReadSome(*file, 50), data.substr(0, 50));
        EXPECT_EQ(file->Seek(10, FS_SEEK_SET), 0) << name;
        EXPECT_EQ(file->Tell(), 10);
        EXPECT_EQ(ReadSome(*file, 20), data.substr(10, 20)) << name;
        // The position is 10 + 20 = 30 after the last read, so this lands on 70030.
        EXPECT_EQ(file->Seek(70000, FS_SEEK_CUR), 0) << name;
        EXPECT_EQ(ReadSome(*file, 5), data.substr(70030, 5)) << name;
        // From the end counts backwards.
        EXPECT_EQ(file->Seek(3, FS_SEEK_END), 0) << name;
        // Ten bytes are asked for but three remain, so the read comes back short.
        EXPECT_EQ(ReadSome(*file, 10), data.substr(data.size() - 3)) << name;
        EXPECT_EQ(file->Seek(0, FS_SEEK_SET), 0) << name;
        EXPECT_EQ(ReadSome(*file, 8), data.substr(0, 8)) << name;
        file->Rewind();
        EXPECT_EQ(file->Tell(), 0);
        // Backwards from the current position is not possible; past the end fails.
        EXPECT_EQ(file->Seek(-1, FS_SEEK_CUR), -1) << name;
        EXPECT_EQ(file->Seek(static_cast<long>(data.size()) + 1, FS_SEEK_SET), -1) << name;
    }
}

TEST_F(InZip, WritingAndFlushingAreFatal) {
    std::unique_ptr<zkFile_InZip> file = Open("stored.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_THROW(file->Write("x", 1), zkTestFatalError);
    EXPECT_THROW(file->Flush(), zkTestFatalError);
    EXPECT_THROW(file->ForceFlush(), zkTestFatalError);
    // 3 is not one of the valid origins; the cast is what lets it reach the check in Seek.
    EXPECT_THROW(file->Seek(0, static_cast<zkFileSeekOrigin>(3)), zkTestFatalError);
    const std::vector<std::string>& errors = TestHost().common.fatalErrors;
    // Stops the test if a message is missing, since the lines below index into the list. The
    // messages stand in the order of the calls above.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "zkFile_InZip::Write: cannot write to the zipped file stored.bin");
    EXPECT_EQ(errors[1], "zkFile_InZip::Flush: cannot flush the zipped file stored.bin");
    EXPECT_EQ(errors[2], "zkFile_InZip::ForceFlush: cannot flush the zipped file stored.bin");
    EXPECT_EQ(errors[3], "zkFile_InZip::Seek: bad origin for stored.bin\n");
}

TEST_F(InZip, TypedReadsWorkOnPackMembers) {
    Writer typed;
    std::string bytes;
    // A string is stored as a four-byte length and then its characters with no terminator.
    // ReadString returns the 5 characters, not the 9 bytes it consumed.
    Writer::U32(bytes, 5);
    bytes += "hello";
    typed.Add("typed.bin", bytes);
    const std::string typedPath = folder.File("typed.pk4");
    ASSERT_TRUE(typed.Save(typedPath));
    std::unique_ptr<zkPack> typedPack(LoadPack(typedPath.c_str()));
    ASSERT_NE(typedPack, nullptr);
    // Declared after typedPack, so the open member is destroyed before the pack it came from.
    std::unique_ptr<zkFile_InZip> file(OpenPackMember(*typedPack, typedPack->entries[0], "typed.bin"));
    ASSERT_NE(file, nullptr);
    zkStr text;
    EXPECT_EQ(file->ReadString(text), 5);
    EXPECT_STREQ(text.c_str(), "hello");
}

// --- OS files ---

namespace {

class Permanent : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder.File(name); }

    // The file class is told its size by the caller, so the length is measured by seeking to the
    // end. The stream must then go back to the start, or the first read would begin at the end.
    // The handle is handed over and is not closed here.
    std::unique_ptr<zkFile_Permanent> OpenRead(const std::string& path) {
        FILE* handle = std::fopen(path.c_str(), "rb");
        EXPECT_NE(handle, nullptr);
        std::fseek(handle, 0, SEEK_END);
        const int size = static_cast<int>(std::ftell(handle));
        std::fseek(handle, 0, SEEK_SET);
        return std::make_unique<zkFile_Permanent>("relative/name", path.c_str(), handle, FILE_MODE_READ, size, false);
    }

    zkTestZip::TempFolder folder;
};

}  // namespace

TEST_F(Permanent, ReadsInChunksAndCountsThem) {
    const std::string bytes = Pattern(200000);
    ASSERT_TRUE(Writer::SaveBytes(Path("big.bin"), bytes));
    std::unique_ptr<zkFile_Permanent> file = OpenRead(Path("big.bin"));
    EXPECT_STREQ(file->GetName(), "relative/name");
    EXPECT_EQ(std::string(file->GetFullPath()), Path("big.bin"));
    EXPECT_EQ(file->Length(), 200000);
    // The buffer is larger than the file, so one call covers both the repeated chunks and the stop
    // at the end: 200000 bytes, not 250000.
    std::string data(250000, '\0');
    EXPECT_EQ(file->Read(data.data(), 250000), 200000);
    data.resize(200000);
    EXPECT_EQ(data, bytes);
    EXPECT_EQ(TestHost().fileSystem.ReadCount(), 200000);
    EXPECT_EQ(file->Tell(), 200000);

    struct stat status;
    ASSERT_EQ(stat(Path("big.bin").c_str(), &status), 0);
    EXPECT_EQ(file->Timestamp(), static_cast<long long>(status.st_mtime));
}

TEST_F(Permanent, SeekUsesTheInterfaceOrigins) {
    ASSERT_TRUE(Writer::SaveBytes(Path("seek.bin"), "0123456789"));
    std::unique_ptr<zkFile_Permanent> file = OpenRead(Path("seek.bin"));
    char out[4] = {};
    // An offset from the end counts backwards: 10 - 3 = 7. The next seek goes back from the
    // current position, which pack members refuse: 7 - 2 = 5.
    EXPECT_EQ(file->Seek(3, FS_SEEK_END), 0);
    EXPECT_EQ(file->Tell(), 7);
    EXPECT_EQ(file->Seek(-2, FS_SEEK_CUR), 0);
    EXPECT_EQ(file->Tell(), 5);
    EXPECT_EQ(file->Seek(8, FS_SEEK_SET), 0);
    EXPECT_EQ(file->Read(out, 4), 2);
    EXPECT_EQ(std::string(out, 2), "89");
    // 20 bytes before the end of a 10-byte file would be position -10, so the seek must fail.
    EXPECT_NE(file->Seek(20, FS_SEEK_END), 0);
    EXPECT_THROW(file->Seek(0, static_cast<zkFileSeekOrigin>(5)), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkFile_Permanent::Seek: bad origin for relative/name\n");
}

TEST_F(Permanent, WritesGrowTheSizeAndAppendsStartFromTheExistingLength) {
    const std::string path = Path("append.txt");
    {
        // The block ends the file's life, so its bytes are on disk before the file is opened again
        // for appending.
        zkFile_Permanent file("append.txt", path.c_str(), std::fopen(path.c_str(), "wb"), FILE_MODE_WRITE, 0, false);
        EXPECT_EQ(file.Write("abc", 3), 3);
        // Printf stores \n as \r\n, so five characters become 6 bytes and the length is 3 + 6 = 9.
        EXPECT_EQ(file.Printf("line\n"), 6);
        EXPECT_EQ(file.Length(), 9);
    }
    {
        // The existing length, 9, is passed in; Length() counts on from it, so the four bytes of
        // the int make 13.
        zkFile_Permanent file("append.txt", path.c_str(), std::fopen(path.c_str(), "ab"),
                              FILE_MODE_WRITE | FILE_MODE_APPEND, 9, true);
        EXPECT_EQ(file.Length(), 9);
        // Stored lowest byte first, this int is 61 62 63 64, the text "abcd" expected at the end
        // of the file.
        EXPECT_EQ(file.WriteInt(0x64636261), 4);
        EXPECT_EQ(file.Length(), 13);
    }
    std::unique_ptr<zkFile_Permanent> check = OpenRead(path);
    std::string data(13, '\0');
    EXPECT_EQ(check->Read(data.data(), 13), 13);
    EXPECT_EQ(data, "abcline\r\nabcd");
}

TEST_F(Permanent, ModeViolationsAreFatalAndAMissingHandleReadsNothing) {
    ASSERT_TRUE(Writer::SaveBytes(Path("ro.bin"), "x"));
    std::unique_ptr<zkFile_Permanent> reader = OpenRead(Path("ro.bin"));
    EXPECT_THROW(reader->Write("x", 1), zkTestFatalError);
    zkFile_Permanent writer("wo", Path("wo.bin").c_str(), std::fopen(Path("wo.bin").c_str(), "wb"), FILE_MODE_WRITE, 0,
                            false);
    char out[1];
    EXPECT_THROW(writer.Read(out, 1), zkTestFatalError);
    const std::vector<std::string>& errors = TestHost().common.fatalErrors;
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "zkFile_Permanent::Write: relative/name not opened in write mode");
    EXPECT_EQ(errors[1], "zkFile_Permanent::Read: wo not opened in read mode");

    // Read mode is set, so the mode check passes and the null handle alone decides the result: 0
    // bytes and no fatal error.
    zkFile_Permanent closed("closed", "", nullptr, FILE_MODE_READ, 0, false);
    EXPECT_EQ(closed.Read(out, 1), 0);
}

// A stream the OS refuses to write (opened for reading only) stands in for
// a failing disk: the write is tried twice and then reported.
TEST_F(Permanent, FailedWriteReportsZero) {
    ASSERT_TRUE(Writer::SaveBytes(Path("locked.bin"), "x"));
    // The class is told it may write, so its own mode check passes and the refusal comes from the
    // stream, opened with "rb".
    zkFile_Permanent file("locked", Path("locked.bin").c_str(), std::fopen(Path("locked.bin").c_str(), "rb"),
                          FILE_MODE_WRITE, 1, false);
    EXPECT_EQ(file.Write("abc", 3), 0);
    ASSERT_FALSE(TestHost().common.lines.empty());
    EXPECT_EQ(TestHost().common.lines.back(), "zkFile_Permanent::Write: 0 bytes written to locked");
    // The length stays at the 1 passed in, because bytes that were not written must not be
    // counted.
    EXPECT_EQ(file.Length(), 1);
}
