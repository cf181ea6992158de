// The zip reader over archives built byte by byte by the test writer, plus
// one archive made by the zip tool.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/Unzip.h"
#include "tests/framework/files/ZipWriter.h"

using zkTestZip::Member;
using zkTestZip::Writer;

namespace {

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on every run. Random
// bytes hardly compress, which keeps a deflated member about as large as its data.
std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// Each line ends with the offset at which it starts, so no two lines are equal and a block read
// from the wrong place shows up in a comparison. The last line is cut to reach the exact count.
std::string Text(size_t count) {
    std::string text;
    while (text.size() < count) {
        text += "The quick brown fox jumps over the lazy dog " + std::to_string(text.size()) + "\n";
    }
    text.resize(count);
    return text;
}

// The local header and the directory both declare these sizes.
void ClaimSizes(Member& m, uint32_t compressed, uint32_t uncompressed) {
    m.localCompressedSize = m.centralCompressedSize = compressed;
    m.localUncompressedSize = m.centralUncompressedSize = uncompressed;
}

// GoogleTest builds a new fixture object for each test, so the folder member is not shared between
// tests. The helpers that return a value use EXPECT, because ASSERT can only be used in functions
// returning void. They carry on after a failure, and the tests check the handle they get back.
class Unzip : public testing::Test {
protected:
    zkTestZip::TempFolder folder;

    // The name matters when a test needs two archives at once: two saves under the default name go
    // to the same path.
    std::string Save(const Writer& writer, const std::string& name = "test.pk4") {
        const std::string path = folder.File(name);
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    // Writes to one fixed name, so a second call in the same test replaces the file of the first.
    std::string SaveBytes(const std::string& bytes) {
        const std::string path = folder.File("raw.pk4");
        EXPECT_TRUE(Writer::SaveBytes(path, bytes));
        return path;
    }

    // Reads the open member in pieces of `piece` bytes until the reader stops.
    static std::string ReadAll(zkZipHandle handle, uint32_t piece = 65536, int* lastResult = nullptr) {
        std::string data;
        std::vector<char> buffer(piece);
        int got;
        // Both 0 and a negative result end the loop. A caller that must tell the end of the data
        // from a failure passes lastResult, which receives that final value.
        while ((got = ZipReadCurrentEntry(handle, buffer.data(), piece)) > 0) {
            data.append(buffer.data(), static_cast<size_t>(got));
        }
        if (lastResult != nullptr) {
            *lastResult = got;
        }
        return data;
    }

    static std::string CurrentName(zkZipHandle handle) {
        char name[256];
        // A null info pointer and null buffers with size 0 skip the parts that are not wanted. The
        // name is cut to fit, so one longer than 255 bytes would not compare equal.
        EXPECT_EQ(ZipGetCurrentEntryInfo(handle, nullptr, name, sizeof(name), nullptr, 0, nullptr, 0), ZIP_OK);
        return name;
    }

    // Opens the archive and makes its first entry current.
    static zkZipHandle OpenFirst(const std::string& path) {
        // The caller owns the handle and closes it with ZipClose. A null handle is returned as it
        // is, after a failed expectation, so the tests assert on it before going on.
        zkZipHandle handle = ZipOpen(path.c_str());
        EXPECT_NE(handle, nullptr);
        if (handle != nullptr) {
            EXPECT_EQ(ZipGoToFirstEntry(handle), ZIP_OK);
        }
        return handle;
    }
};

}  // namespace

TEST_F(Unzip, WalksEntriesAndReadsStoredDeflatedAndEmptyMembers) {
    Writer writer;
    writer.Add("maps/a.map", Text(5000), zkTestZip::STORED);
    writer.Add("textures/b.tga", Text(200000));
    writer.Add("empty.txt", "", zkTestZip::STORED);
    writer.Add("folder/", "", zkTestZip::STORED);
    // The temporary path string lives until the end of this full expression, so its c_str() stays
    // valid for the whole call.
    zkZipHandle handle = ZipOpen(Save(writer).c_str());
    ASSERT_NE(handle, nullptr);

    zkZipGlobalInfo global;
    ASSERT_EQ(ZipGetGlobalInfo(handle, &global), ZIP_OK);
    EXPECT_EQ(global.entryCount, 4u);
    EXPECT_EQ(global.commentLength, 0u);

    ASSERT_EQ(ZipGoToFirstEntry(handle), ZIP_OK);
    // The directory is expected to list the members in the order they were added, so one index
    // serves both the writer's list and the walk.
    for (size_t i = 0; i < writer.members.size(); i++) {
        const Member& m = writer.members[i];
        zkZipEntryInfo info;
        char name[64];
        ASSERT_EQ(ZipGetCurrentEntryInfo(handle, &info, name, sizeof(name), nullptr, 0, nullptr, 0), ZIP_OK);
        EXPECT_EQ(name, m.name);
        EXPECT_EQ(info.method, m.method);
        EXPECT_EQ(info.crc, zkTestZip::Crc32(m.data));
        EXPECT_EQ(info.uncompressedSize, m.data.size());
        EXPECT_EQ(info.nameLength, m.name.size());
        EXPECT_EQ(info.date.year, 2020u);
        EXPECT_EQ(info.date.month, 5u);
        EXPECT_EQ(info.date.day, 15u);
        EXPECT_EQ(info.date.hours, 12u);
        EXPECT_EQ(info.date.minutes, 34u);
        // Zip times count in steps of two seconds, so an even value such as 56 comes back
        // unchanged where an odd one could not.
        EXPECT_EQ(info.date.seconds, 56u);
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
        EXPECT_EQ(ReadAll(handle), m.data) << m.name;
        // The position counts bytes delivered, not bytes consumed: the deflated member ends at
        // 200000 although its stored form is smaller. It must be asked for before the close, since
        // without an open member the call gives ZIP_BAD_ARGUMENT.
        EXPECT_EQ(ZipTellCurrentEntry(handle), static_cast<int>(m.data.size()));
        EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK);
        // With four members the steps from indexes 0, 1 and 2 succeed and the step from index 3
        // reports the end.
        EXPECT_EQ(ZipGoToNextEntry(handle), i + 1 < writer.members.size() ? ZIP_OK : ZIP_END_OF_LIST);
    }
    // After the last entry the current entry stays the last one.
    EXPECT_EQ(CurrentName(handle), "folder/");
    // Stepping past the end can be repeated and gives the same answer.
    EXPECT_EQ(ZipGoToNextEntry(handle), ZIP_END_OF_LIST);
    EXPECT_EQ(ZipClose(handle), ZIP_OK);
}

TEST_F(Unzip, BadArgumentsAreReported) {
    char byte;
    EXPECT_EQ(ZipClose(nullptr), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipGoToFirstEntry(nullptr), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipOpenCurrentEntry(nullptr), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipReadCurrentEntry(nullptr, &byte, 1), ZIP_BAD_ARGUMENT);
    Writer writer;
    writer.Add("a", "x");
    // This handle is valid, so the errors below come from the order of the calls and not from the
    // handle.
    zkZipHandle handle = ZipOpen(Save(writer).c_str());
    ASSERT_NE(handle, nullptr);
    // No entry is current before the walk starts, and no member is open.
    EXPECT_EQ(ZipOpenCurrentEntry(handle), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipReadCurrentEntry(handle, &byte, 1), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipTellCurrentEntry(handle), ZIP_BAD_ARGUMENT);
    EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_BAD_ARGUMENT);
    ZipClose(handle);
}

TEST_F(Unzip, EndRecordSearchCoversTheLast65535Bytes) {
    Writer reachable;
    reachable.Add("a.txt", "hello");
    // The end record starts 60000 + 22 = 60022 bytes before the end of the file, within the 65535
    // bytes searched.
    reachable.archiveComment = std::string(60000, 'c');
    zkZipHandle handle = ZipOpen(Save(reachable, "near.pk4").c_str());
    ASSERT_NE(handle, nullptr);
    zkZipGlobalInfo global;
    ZipGetGlobalInfo(handle, &global);
    EXPECT_EQ(global.commentLength, 60000u);
    ZipClose(handle);

    // 22 bytes of end record plus a 65535-byte comment start 65557 bytes before the end.
    Writer tooFar;
    tooFar.Add("a.txt", "hello");
    // This is the longest comment a 16-bit length field can declare. It puts the start of the end
    // record 65557 - 65535 = 22 bytes out of reach.
    tooFar.archiveComment = std::string(65535, 'c');
    EXPECT_EQ(ZipOpen(Save(tooFar, "far.pk4").c_str()), nullptr);
}

TEST_F(Unzip, FilesWithoutAUsableEndRecordAreRefused) {
    // Three ways to have no end record: no file, an empty file, and 5000 bytes without its
    // signature.
    EXPECT_EQ(ZipOpen(folder.File("missing.pk4").c_str()), nullptr);
    EXPECT_EQ(ZipOpen(SaveBytes("").c_str()), nullptr);
    EXPECT_EQ(ZipOpen(SaveBytes(std::string(5000, 'x')).c_str()), nullptr);

    // An archive with no members is a bare end record at offset 0.
    EXPECT_EQ(ZipOpen(Save(Writer()).c_str()), nullptr);

    // The damage is a plain function pointer, which a lambda converts to only while it captures
    // nothing.
    struct Case {
        const char* what;
        void (*damage)(Writer&);
    };
    const Case cases[] = {
        {"disk number", [](Writer& w) { w.diskNumber = 1; }},
        {"central directory disk", [](Writer& w) { w.centralDisk = 1; }},
        {"entry counts differ", [](Writer& w) { w.entriesOnDisk = 2; }},
        {"directory ends after the end record", [](Writer& w) { w.centralSize = 5000; }},
        // 32-bit offset + size wraps to a small value; only 64-bit arithmetic sees it.
        {"offset plus size wraps", [](Writer& w) {
             // 0xfffffff0 + 0x20 is 0x100000010, which 32 bits would cut to 0x10, an end that
             // seems to lie well inside the file.
             w.centralOffset = 0xfffffff0u;
             w.centralSize = 0x20;
         }},
        {"cut end record", [](Writer& w) { w.commentLength = 100; }},
        // The one record of "a.txt" takes 51 bytes: two records need at least 92.
        {"one entry more than the directory holds", [](Writer& w) { w.entriesOnDisk = w.totalEntries = 2; }},
        {"the largest count over a one-record directory", [](Writer& w) {
             // The entry count is a 16-bit field, so 65535 is the most it can state, against the
             // single record that is there.
             w.entriesOnDisk = w.totalEntries = 0xffff;
         }},
    };
    for (const Case& c : cases) {
        Writer writer;
        writer.Add("a.txt", "hello");
        // The damage changes the writer's fields, so it has to come before Build turns them into
        // bytes.
        c.damage(writer);
        std::string bytes = writer.Build();
        if (std::string(c.what) == "cut end record") {
            // Without comment bytes the file ends with the 22-byte end record. Cutting 10 bytes
            // leaves its first 12, so the signature is still found but the fields after it are
            // incomplete.
            bytes.resize(bytes.size() - 10);
        }
        EXPECT_EQ(ZipOpen(SaveBytes(bytes).c_str()), nullptr) << c.what;
    }
}

TEST_F(Unzip, ArchiveAfterAStubHasEveryOffsetShifted) {
    Writer writer;
    // The stub is longer than 1000 bytes, so a reader that took the offsets from the start of the
    // file would land inside it.
    writer.prefix = "#!/bin/sh\necho this is a loader stub\nexit 0\n" + std::string(1000, '\x90');
    writer.Add("first.txt", Text(3000), zkTestZip::STORED);
    writer.Add("second.txt", Text(9000));
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    // A second member of the other method shows that the shift holds for each record and its data,
    // not just for the first one.
    for (const Member& m : writer.members) {
        EXPECT_EQ(CurrentName(handle), m.name);
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
        EXPECT_EQ(ReadAll(handle), m.data);
        EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK);
        // The result is ignored because the step after the last member reports the end of the
        // list.
        ZipGoToNextEntry(handle);
    }
    ZipClose(handle);
}

TEST_F(Unzip, StoredMemberReadByteByByteEqualsOneRead) {
    Writer writer;
    writer.Add("bytes.bin", RandomBytes(70000, 1), zkTestZip::STORED);
    writer.Add("text.txt", Text(70000));
    const std::string path = Save(writer);
    for (int member = 0; member < 2; member++) {
        // Each member gets a fresh handle, so the second read does not inherit any state from the
        // first.
        zkZipHandle handle = OpenFirst(path);
        ASSERT_NE(handle, nullptr);
        if (member == 1) {
            ZipGoToNextEntry(handle);
        }
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
        // One byte per call makes 70000 successful reads and a last one that returns 0, so the
        // position in the stream has to survive every call for both methods.
        EXPECT_EQ(ReadAll(handle, 1), writer.members[member].data);
        EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK);
        ZipClose(handle);
    }
}

// The central directory describes the member, but its data starts after the
// local header's own extra field, which may differ from the central one.
TEST_F(Unzip, DataStartsAfterTheLocalExtraField) {
    Writer writer;
    Member& stored = writer.Add("stored.txt", "stored data", zkTestZip::STORED);
    // The two lengths differ on purpose. A reader that skipped the central field's 5 bytes instead
    // of the local 37 would start 32 bytes too early, among the 'L' bytes.
    stored.localExtra = std::string(37, 'L');
    stored.centralExtra = std::string(5, 'C');
    Member& deflated = writer.Add("deflated.txt", Text(4000));
    deflated.centralExtra = std::string(300, 'C');
    deflated.comment = "member comment";
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    for (const Member& m : writer.members) {
        // Large enough for the longest extra field here, 300 bytes, so nothing is cut.
        char extra[400];
        char comment[64];
        zkZipEntryInfo info;
        ASSERT_EQ(ZipGetCurrentEntryInfo(handle, &info, nullptr, 0, extra, sizeof(extra), comment, sizeof(comment)),
                  ZIP_OK);
        // The extra field is binary data, so its end is taken from extraLength, while the comment
        // below is read as a zero-terminated string.
        EXPECT_EQ(std::string(extra, info.extraLength), m.centralExtra);
        EXPECT_EQ(std::string(comment), m.comment);
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
        EXPECT_EQ(ReadAll(handle), m.data);
        EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK);
        ZipGoToNextEntry(handle);
    }
    ZipClose(handle);
}

TEST_F(Unzip, LongNamesAreCutToTheBuffer) {
    Writer writer;
    writer.Add(std::string(300, 'n'), "x");
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    char name[100];
    // A name that does not fit is not an error: the call succeeds with 99 characters and a
    // terminating zero in the 100-byte buffer. The caller can't tell from the result that
    // something was cut.
    ASSERT_EQ(ZipGetCurrentEntryInfo(handle, nullptr, name, sizeof(name), nullptr, 0, nullptr, 0), ZIP_OK);
    EXPECT_EQ(std::string(name), std::string(99, 'n'));
    ZipClose(handle);
}

TEST_F(Unzip, AlteredCrcIsSeenOnlyAfterReadingToTheEnd) {
    Writer writer;
    Member& m = writer.Add("crc.txt", Text(10000));
    // Both headers carry the same wrong value, since a difference between them would already fail
    // the open.
    m.localCrc = 0x12345678;
    m.centralCrc = 0x12345678;
    const std::string path = Save(writer);

    zkZipHandle handle = OpenFirst(path);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
    EXPECT_EQ(ReadAll(handle), m.data);
    // All data has been handed out by the time the mismatch is reported, so a caller that cares
    // about damage must check the result of the close.
    EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_CRC_ERROR);

    char some[10];
    // Closing a member leaves its entry current, so it can be opened again without another walk.
    ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
    EXPECT_EQ(ZipReadCurrentEntry(handle, some, sizeof(some)), 10);
    // After 10 of 10000 bytes the checksum of the whole cannot be judged, so an early close
    // reports success in spite of the wrong CRC.
    EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK);
    ZipClose(handle);
}

TEST_F(Unzip, LocalHeaderMustAgreeWithTheDirectory) {
    struct Case {
        const char* what;
        void (*damage)(Member&);
        int expected;
    };
    // The first case changes nothing and proves that the member opens as written. The failures
    // after it therefore come from their own damage.
    const Case cases[] = {
        {"consistent", [](Member&) {}, ZIP_OK},
        {"local signature", [](Member& m) { m.localSignature = 0x04034b51; }, ZIP_BAD_ZIP_FILE},
        {"local method", [](Member& m) { m.localMethod = zkTestZip::STORED; }, ZIP_BAD_ZIP_FILE},
        {"unknown method in both", [](Member& m) {
             // Set for both headers, so they agree and the refusal is about the method itself.
             m.method = 12;
             m.payload = std::string("bzip2 data");
         }, ZIP_BAD_ZIP_FILE},
        {"local name length", [](Member& m) { m.localNameLength = 3; }, ZIP_BAD_ZIP_FILE},
        {"local crc", [](Member& m) { m.localCrc = 1; }, ZIP_BAD_ZIP_FILE},
        {"local compressed size", [](Member& m) { m.localCompressedSize = 1; }, ZIP_BAD_ZIP_FILE},
        {"local uncompressed size", [](Member& m) { m.localUncompressedSize = 1; }, ZIP_BAD_ZIP_FILE},
        {"data descriptor excuses zero crc and sizes", [](Member& m) { m.dataDescriptor = true; }, ZIP_OK},
        {"data descriptor does not excuse the method", [](Member& m) {
             // With a data descriptor the CRC and sizes follow the data, so the local header may
             // hold zeros for them. The method and the name length have no such excuse and must
             // still match.
             m.dataDescriptor = true;
             m.localMethod = zkTestZip::STORED;
         }, ZIP_BAD_ZIP_FILE},
        {"data descriptor does not excuse the name length", [](Member& m) {
             m.dataDescriptor = true;
             m.localNameLength = 1;
         }, ZIP_BAD_ZIP_FILE},
        {"uncompressed size of 2 GiB", [](Member& m) {
             // 0x80000000 is one more than a signed 32-bit int can hold, and reads and positions
             // are reported as int.
             m.localUncompressedSize = 0x80000000u;
             m.centralUncompressedSize = 0x80000000u;
         }, ZIP_BAD_ZIP_FILE},
        {"compressed size of 4 GiB - 1", [](Member& m) {
             m.localCompressedSize = 0xffffffffu;
             m.centralCompressedSize = 0xffffffffu;
         }, ZIP_BAD_ZIP_FILE},
    };
    for (const Case& c : cases) {
        Writer writer;
        Member& m = writer.Add("member.txt", Text(3000));
        // The member is changed through the reference that Add returned, which works only until
        // Save writes the archive out.
        c.damage(m);
        zkZipHandle handle = OpenFirst(Save(writer));
        ASSERT_NE(handle, nullptr) << c.what;
        EXPECT_EQ(ZipOpenCurrentEntry(handle), c.expected) << c.what;
        if (c.expected == ZIP_OK) {
            EXPECT_EQ(ReadAll(handle), m.data) << c.what;
            // The close also confirms the CRC, so the excused zeros of the data descriptor case
            // must not be what the data is checked against.
            EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK) << c.what;
        }
        ZipClose(handle);
    }
}

// A stored member whose compressed size is below its uncompressed size
// would have the reader wait forever for input that never comes.
TEST_F(Unzip, StoredMemberWithDisagreeingSizesIsRefused) {
    Writer writer;
    Member& m = writer.Add("short.txt", "0123456789", zkTestZip::STORED);
    // Three bytes are stored for a declared size of 10. The local header and the directory agree
    // on both numbers, so only the rule that a stored member has equal sizes can refuse it.
    m.payload = std::string("012");
    m.localUncompressedSize = 10;
    m.centralUncompressedSize = 10;
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipOpenCurrentEntry(handle), ZIP_BAD_ZIP_FILE);
    ZipClose(handle);
}

// Archives come from other people: a member whose declared local-header
// offset or sizes the archive cannot hold would make a reader allocate, and
// wait for, data that is not there. Sums are taken in 64 bits.
TEST_F(Unzip, DeclaredOffsetsAndSizesMustFitTheArchive) {
    // The lambdas capture nothing, so the real size of the member's data is handed to them for
    // claims relative to it.
    struct Case {
        const char* what;
        uint16_t method;
        void (*declare)(Member&, uint32_t payloadSize);
        bool fits;
    };
    const Case cases[] = {
        {"a deflated member as it was written", zkTestZip::DEFLATED, [](Member&, uint32_t) {}, true},
        {"a stored member claiming 0x7FFFFFFF bytes", zkTestZip::STORED,
         [](Member& m, uint32_t) { ClaimSizes(m, 0x7fffffff, 0x7fffffff); }, false},
        {"a stored member claiming 0x7FFFFFF0 bytes", zkTestZip::STORED,
         [](Member& m, uint32_t) { ClaimSizes(m, 0x7ffffff0, 0x7ffffff0); }, false},
        {"compressed data running past the end of the file", zkTestZip::DEFLATED,
         [](Member& m, uint32_t size) { ClaimSizes(m, size + 4096, 20000); }, false},
        {"exactly 1032 bytes out per compressed byte", zkTestZip::DEFLATED,
         [](Member& m, uint32_t size) { ClaimSizes(m, size, 1032 * size); }, true},
        {"more than 1032 bytes out per compressed byte", zkTestZip::DEFLATED,
         [](Member& m, uint32_t size) { ClaimSizes(m, size, 1032 * size + 1); }, false},
        {"a stored member claiming fewer bytes out than in", zkTestZip::STORED,
         [](Member& m, uint32_t size) { ClaimSizes(m, size, size + 1); }, false},
        {"a local header beyond the end of the file", zkTestZip::DEFLATED,
         [](Member& m, uint32_t) { m.centralLocalHeaderOffset = 0x7ffffff0; }, false},
        {"an offset and a size whose 32-bit sum wraps", zkTestZip::DEFLATED,
         [](Member& m, uint32_t) {
             // 0xffffff00 + 0x200 is 0x100000100, which 32 bits would cut to 0x100, or 256, a
             // place inside the archive.
             m.centralLocalHeaderOffset = 0xffffff00;
             m.centralCompressedSize = 0x200;
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case also runs behind a 3000-byte stub, so the limits must hold when the archive
        // does not start at the beginning of the file.
        for (const std::string& stub : {std::string(), std::string(3000, 's')}) {
            SCOPED_TRACE(std::string(c.what) + (stub.empty() ? "" : ", after a stub"));
            Writer writer;
            writer.prefix = stub;
            const std::string data(20000, 'z');
            Member& m = writer.Add("member.bin", data, c.method);
            // Passes the number of bytes the member really takes up in the archive. If the data
            // deflated to 40 bytes, a claim of 1032 * 40 = 41280 bytes would be accepted and 41281
            // refused.
            c.declare(m, static_cast<uint32_t>(
                             (c.method == zkTestZip::DEFLATED ? zkTestZip::Deflate(data) : data).size()));
            zkZipHandle handle = OpenFirst(Save(writer));
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(ZipCurrentEntryFitsArchive(handle), c.fits);
            // The check made without opening must agree with the open itself. The test stops here
            // and does not read, because an accepted size is possible but need not be the true
            // one.
            EXPECT_EQ(ZipOpenCurrentEntry(handle), c.fits ? ZIP_OK : ZIP_BAD_ZIP_FILE);
            ZipClose(handle);
        }
    }
    // The answer is a bool, so a null handle gives false and not ZIP_BAD_ARGUMENT.
    EXPECT_FALSE(ZipCurrentEntryFitsArchive(nullptr));
}

TEST_F(Unzip, DamagedDataEndsTheReadWithoutHanging) {
    struct Case {
        const char* what;
        void (*damage)(Member&);
    };
    const Case cases[] = {
        {"garbage deflate stream", [](Member& m) {
             // The low three bits of 0xff declare a final block of the reserved type 3, so
             // inflating fails at the very first block.
             m.payload = std::string(500, '\xff');
         }},
        {"deflate stream cut short", [](Member& m) {
             // The cut must not be noticed at the open: 100 bytes could yield up to 103200, which
             // still allows the declared 20000.
             m.payload = zkTestZip::Deflate(m.data).substr(0, 100);
         }},
        {"uncompressed size claims more than the stream holds", [](Member& m) {
             // The claim stays within 1032 bytes per compressed byte, so the open accepts it and
             // the shortage appears only while reading.
             m.localUncompressedSize = 900000;
             m.centralUncompressedSize = 900000;
         }},
    };
    for (const Case& c : cases) {
        Writer writer;
        Member& m = writer.Add("member.txt", Text(20000));
        c.damage(m);
        zkZipHandle handle = OpenFirst(Save(writer));
        ASSERT_NE(handle, nullptr) << c.what;
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK) << c.what;
        // Starts at a value the check below rejects, so the test cannot pass unless ReadAll stores
        // a result.
        int last = 1;
        const std::string data = ReadAll(handle, 4096, &last);
        EXPECT_LT(data.size(), 900000u) << c.what;
        // Either an early end or an error is accepted. What matters is that the read loop stops,
        // and without the full amount claimed.
        EXPECT_LE(last, 0) << c.what;
        ZipClose(handle);
    }

    // A file cut inside a member's data: the read fails instead of waiting.
    Writer writer;
    writer.Add("big.bin", RandomBytes(200000, 2), zkTestZip::STORED);
    std::string bytes = writer.Build();
    const std::string path = SaveBytes(bytes);
    zkZipHandle handle = OpenFirst(path);
    ASSERT_NE(handle, nullptr);
    // The member has to be open before the file is cut: the directory and end record lie behind
    // the data, so a file already cut could not be opened at all.
    ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK);
    bytes.resize(100000);
    // Writes to the same path while the handle is open. The test depends on this shortening the
    // very file the handle reads.
    ASSERT_TRUE(Writer::SaveBytes(path, bytes));
    int last = 1;
    ReadAll(handle, 65536, &last);
    EXPECT_EQ(last, ZIP_ERRNO);
    ZipClose(handle);
}

TEST_F(Unzip, DamagedDirectoryRecordStopsTheWalk) {
    Writer writer;
    writer.Add("one.txt", "1");
    // The damage sits in the second record, so the first entry can still be made current and the
    // error shows on the step after it.
    writer.Add("two.txt", "2").centralSignature = 0x02014b51;
    writer.Add("three.txt", "3");
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipGoToNextEntry(handle), ZIP_BAD_ZIP_FILE);
    // The damaged record ends the walk for good: "three.txt" behind it cannot be reached. A loop
    // that runs while the result is ZIP_OK stops in both situations, so only the first result
    // tells damage from a normal end.
    EXPECT_EQ(ZipGoToNextEntry(handle), ZIP_END_OF_LIST);
    ZipClose(handle);
}

TEST_F(Unzip, EntryCountsAbove32767AreUnsigned) {
    Writer writer;
    // Read as a signed 16-bit number, 40000 would become 40000 - 65536 = -25536. It is still below
    // 65535, the most the field can hold.
    constexpr int COUNT = 40000;
    for (int i = 0; i < COUNT; i++) {
        writer.Add("f" + std::to_string(i), "", zkTestZip::STORED);
    }
    zkZipHandle handle = OpenFirst(Save(writer));
    ASSERT_NE(handle, nullptr);
    zkZipGlobalInfo global;
    ZipGetGlobalInfo(handle, &global);
    EXPECT_EQ(global.entryCount, static_cast<uint32_t>(COUNT));
    // Starts at 1 because OpenFirst has already made the first entry current.
    int walked = 1;
    while (ZipGoToNextEntry(handle) == ZIP_OK) {
        walked++;
    }
    EXPECT_EQ(walked, COUNT);
    EXPECT_EQ(CurrentName(handle), "f39999");
    ZipClose(handle);
}

TEST_F(Unzip, StoredPositionReopensAMemberDirectly) {
    Writer writer;
    for (int i = 0; i < 5; i++) {
        // Sizes run from 1000 to 1400 bytes and the methods alternate, so a wrong position yields
        // data of another length.
        writer.Add("m" + std::to_string(i), Text(1000 + 100 * i), i % 2 ? zkTestZip::STORED : zkTestZip::DEFLATED);
    }
    const std::string path = Save(writer);
    zkZipHandle handle = OpenFirst(path);
    ASSERT_NE(handle, nullptr);
    std::vector<uint32_t> positions;
    do {
        uint32_t position = 0;
        // Positions are collected before each step, which is why the loop tests at its end: the
        // first entry is current already.
        ASSERT_EQ(ZipGetEntryPosition(handle, &position), ZIP_OK);
        positions.push_back(position);
    } while (ZipGoToNextEntry(handle) == ZIP_OK);
    ASSERT_EQ(positions.size(), 5u);

    // Out of order on purpose: going from 3 back to 0 shows that a position works without walking
    // there.
    for (int i : {3, 0, 4}) {
        // The new handle is closed on its own in each round, and the handle it was made from stays
        // usable.
        zkZipHandle member = ZipReopen(path.c_str(), handle);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(ZipSetEntryPosition(member, positions[i]), ZIP_OK);
        EXPECT_EQ(CurrentName(member), writer.members[i].name);
        ASSERT_EQ(ZipOpenCurrentEntry(member), ZIP_OK);
        EXPECT_EQ(ReadAll(member), writer.members[i].data);
        ZipClose(member);
    }
    // A position that is no record leaves no valid entry.
    EXPECT_EQ(ZipSetEntryPosition(handle, positions[0] + 1), ZIP_OK);
    // Setting the position reports success even for a bad one, so the failure surfaces here, with
    // the same result as when no entry was ever current.
    EXPECT_EQ(ZipOpenCurrentEntry(handle), ZIP_BAD_ARGUMENT);
    ZipClose(handle);
    EXPECT_EQ(ZipReopen(folder.File("gone.pk4").c_str(), nullptr), nullptr);
}

// Each opened member has its own stream: reading two members of one pack in
// turns must not disturb either, even across many refills.
TEST_F(Unzip, MembersReadInTurnsThroughTheirOwnHandles) {
    Writer writer;
    writer.Add("a.bin", RandomBytes(300000, 3), zkTestZip::STORED);
    writer.Add("b.txt", Text(400000));
    writer.Add("c.bin", RandomBytes(250000, 4));
    const std::string path = Save(writer);
    zkZipHandle walker = OpenFirst(path);
    ASSERT_NE(walker, nullptr);
    std::vector<zkZipHandle> readers;
    do {
        // No position is set on the new handle: it starts at the walker's current entry and stays
        // there while the walker moves on.
        zkZipHandle reader = ZipReopen(path.c_str(), walker);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(ZipOpenCurrentEntry(reader), ZIP_OK);
        readers.push_back(reader);
    } while (ZipGoToNextEntry(walker) == ZIP_OK);
    ASSERT_EQ(readers.size(), 3u);

    std::vector<std::string> data(3);
    // An odd size that does not divide the member lengths, so reads end at ever different places
    // in the streams.
    std::vector<char> buffer(7777);
    // Runs until a whole round delivers nothing. The members end at different times: 250000 bytes
    // take 33 reads and 400000 take 52, so a finished reader is asked again and must keep
    // returning no data.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < readers.size(); i++) {
            const int got = ZipReadCurrentEntry(readers[i], buffer.data(), static_cast<uint32_t>(buffer.size()));
            // An error counts as no progress too, so it cannot keep the loop running. It shows up
            // below as missing data.
            if (got > 0) {
                data[i].append(buffer.data(), static_cast<size_t>(got));
                progress = true;
            }
        }
    }
    for (size_t i = 0; i < readers.size(); i++) {
        EXPECT_EQ(data[i], writer.members[i].data) << writer.members[i].name;
        // Success here also means that the CRC of the complete member matched.
        EXPECT_EQ(ZipCloseCurrentEntry(readers[i]), ZIP_OK);
        ZipClose(readers[i]);
    }
    ZipClose(walker);
}

// --- archives made by the zip tool ---

namespace {

bool HaveZipTool() {
    // The shell's "command -v" exits with 0 only if it finds the tool, and its output is
    // discarded.
    return std::system("command -v zip >/dev/null 2>&1") == 0;
}

}  // namespace

TEST_F(Unzip, ReadsAnArchiveMadeByTheZipTool) {
    if (!HaveZipTool()) {
        GTEST_SKIP() << "the zip tool is not installed (scripts/setup-deps.sh installs it)";
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"data/readme.txt", Text(12000)},
        {"data/noise.bin", RandomBytes(50000, 5)},
        {"data/sub/tiny.txt", "x"},
        {"data/sub/empty.txt", ""},
    };
    // Creates "data" as well, so all the files below have their folder.
    std::filesystem::create_directories(folder.File("data/sub"));
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(Writer::SaveBytes(folder.File(name), bytes));
    }
    // Changing into the folder first keeps the member names relative, as in "data/readme.txt".
    // With -r zip adds the folders too, and -X leaves out extra file attributes.
    const std::string command = "cd '" + folder.path + "' && zip -q -r -X made.zip data";
    ASSERT_EQ(std::system(command.c_str()), 0);

    zkZipHandle handle = OpenFirst(folder.File("made.zip"));
    ASSERT_NE(handle, nullptr);
    size_t matched = 0;
    do {
        const std::string name = CurrentName(handle);
        ASSERT_EQ(ZipOpenCurrentEntry(handle), ZIP_OK) << name;
        const std::string data = ReadAll(handle);
        EXPECT_EQ(ZipCloseCurrentEntry(handle), ZIP_OK) << name;
        // The tool decides the order of the entries, so members are matched by name. Folder
        // entries match none of the files but must still open, read and close.
        for (const auto& [fileName, bytes] : files) {
            if (fileName == name) {
                EXPECT_EQ(data, bytes) << name;
                matched++;
            }
        }
    } while (ZipGoToNextEntry(handle) == ZIP_OK);
    // Catches a file the walk did not return, which the comparisons inside the loop would not
    // notice.
    EXPECT_EQ(matched, files.size());
    ZipClose(handle);
}

// zip writes a member read from a pipe as a zip64 member: placeholder sizes
// in its local header and zip64 records in front of the end record. Without
// zip64 support the directory is not where the end record's arithmetic puts
// it, so the walk stops at once and nothing of the archive is read.
TEST_F(Unzip, RefusesAnArchiveWrittenFromAPipe) {
    if (!HaveZipTool()) {
        GTEST_SKIP() << "the zip tool is not installed (scripts/setup-deps.sh installs it)";
    }
    // The "-" makes zip read the member from standard input, where its size is not known
    // beforehand.
    const std::string command = "cd '" + folder.path + "' && printf 'piped text' | zip -q piped.zip -";
    ASSERT_EQ(std::system(command.c_str()), 0);
    zkZipHandle handle = ZipOpen(folder.File("piped.zip").c_str());
    // The open alone succeeds, so a handle does not prove that an archive can be read: the caller
    // has to check the first step as well.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZipGoToFirstEntry(handle), ZIP_BAD_ZIP_FILE);
    // The failed step left no entry current, so this is reported as a bad argument and not as a
    // damaged file.
    EXPECT_EQ(ZipOpenCurrentEntry(handle), ZIP_BAD_ARGUMENT);
    ZipClose(handle);
}
