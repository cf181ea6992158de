// zkFile_Memory: read views over a caller's bytes, growing and fixed-size
// write buffers, seeking with clamping, and who frees which buffer.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "tests/support/TestHost.h"

TEST(FileMemory, ReadViewReadsTheCallersBytesAndStopsAtTheEnd) {
    const std::string bytes = "abcdef";
    zkFile_Memory file("view", bytes.data(), 6);
    EXPECT_STREQ(file.GetName(), "view");
    EXPECT_EQ(file.Length(), 6);
    char out[8] = {};
    EXPECT_EQ(file.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(file.Tell(), 4);
    // Two of the six bytes are left, so a request for 8 returns 2. The next read returns 0, which
    // is how the end shows; it is not an error.
    EXPECT_EQ(file.Read(out, 8), 2);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(file.Read(out, 8), 0);
}

TEST(FileMemory, SeekOriginsAndClamping) {
    const std::string bytes = "abc";
    zkFile_Memory file("seek", bytes.data(), 3);
    // From the end counts backwards: 5 before the end of 3 bytes is before the start.
    EXPECT_EQ(file.Seek(5, FS_SEEK_END), -1);
    // A seek out of range returns -1 but still moves, to the nearest valid position, here the
    // start.
    EXPECT_EQ(file.Tell(), 0);
    // 3 - 1 = 2, the position of the last byte.
    EXPECT_EQ(file.Seek(1, FS_SEEK_END), 0);
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_EQ(file.Seek(-1, FS_SEEK_CUR), 0);
    EXPECT_EQ(file.Tell(), 1);
    // 1 + 10 is past the end, so the position is clamped to 3 and the result is -1.
    EXPECT_EQ(file.Seek(10, FS_SEEK_CUR), -1);
    EXPECT_EQ(file.Tell(), 3);
    // The position just behind the last byte is valid, so this returns 0 although it lands where
    // the clamped seek did.
    EXPECT_EQ(file.Seek(3, FS_SEEK_SET), 0);
    EXPECT_EQ(file.Tell(), 3);
    file.Rewind();
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_THROW(file.Seek(0, static_cast<zkFileSeekOrigin>(7)), zkTestFatalError);
    // A single entry also shows that the clamped seeks above raised no fatal error.
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkFile_Memory::Seek: bad origin for seek\n");
}

TEST(FileMemory, ModeViolationsAreFatal) {
    const std::string bytes = "abc";
    zkFile_Memory view("ro", bytes.data(), 3);
    EXPECT_THROW(view.Write("x", 1), zkTestFatalError);
    // A file built from a name alone is a growing write buffer, and reading is refused until
    // MakeReadOnly is called.
    zkFile_Memory writer("wo");
    char out[2];
    EXPECT_THROW(writer.Read(out, 1), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 2u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "zkFile_Memory::Write: ro not opened in write mode");
    EXPECT_EQ(TestHost().common.fatalErrors[1], "zkFile_Memory::Read: wo not opened in read mode");
}

TEST(FileMemory, GrowingWritesKeepEveryByteAndATerminator) {
    zkFile_Memory file("grow");
    std::string expected;
    // Enough pieces to cross several growth steps, one exactly on a step boundary.
    const int pieceSizes[] = {1, 16382, 1, 1, 16384, 40000};
    char fill = 'a';
    for (int size : pieceSizes) {
        // Each piece has its own letter, 'a' to 'f', so bytes lost or moved while the buffer grows
        // show up in the comparison. The running lengths are 1, 16383, 16384, 16385, 32769 and
        // 72769.
        const std::string piece(static_cast<size_t>(size), fill++);
        EXPECT_EQ(file.Write(piece.data(), size), size);
        expected += piece;
        ASSERT_EQ(file.Length(), static_cast<int>(expected.size()));
        // The terminator sits just behind the data and is not counted in Length. It must be there
        // after each write, even when the data ends on a growth step.
        ASSERT_EQ(file.GetDataPtr()[file.Length()], '\0');
    }
    EXPECT_EQ(std::string(file.GetDataPtr(), expected.size()), expected);

    // Switches from writing to reading and also goes back to position 0; without that the read
    // below would start at the end.
    file.MakeReadOnly();
    EXPECT_EQ(file.Tell(), 0);
    std::vector<char> back(expected.size());
    EXPECT_EQ(file.Read(back.data(), static_cast<int>(back.size())), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(back.begin(), back.end()), expected);
}

TEST(FileMemory, OverwriteAfterSeekingBackKeepsTheLongerData) {
    zkFile_Memory file("overwrite");
    file.Write("abcdef", 6);
    EXPECT_EQ(file.Seek(2, FS_SEEK_SET), 0);
    file.Write("XY", 2);
    EXPECT_EQ(file.Length(), 6);
    EXPECT_STREQ(file.GetDataPtr(), "abXYef");
    // Writing goes on at position 4, behind "XY". Three bytes from there end at 7, so the length
    // grows by one, not by three.
    file.Write("Z12", 3);
    EXPECT_EQ(file.Length(), 7);
    EXPECT_STREQ(file.GetDataPtr(), "abXYZ12");
}

TEST(FileMemory, FixedBufferRefusesToExceedItsSize) {
    char buffer[8];
    zkFile_Memory file("fixed", 8, buffer);
    // Seven characters and the terminator fill the 8 bytes, so the usable size is one less than
    // the size passed in.
    EXPECT_EQ(file.Write("1234567", 7), 7);
    EXPECT_STREQ(buffer, "1234567");
    // This is an ordinary error, a zkException listed in errors, unlike the mode violations, which
    // are fatal. The refused write changes neither the length nor the buffer.
    EXPECT_THROW(file.Write("8", 1), zkException);
    ASSERT_EQ(TestHost().common.errors.size(), 1u);
    EXPECT_EQ(TestHost().common.errors[0], "zkFile_Memory::Write: exceeded maximum size 8");
    EXPECT_EQ(file.Length(), 7);
    EXPECT_STREQ(buffer, "1234567");
}

TEST(FileMemory, ClearKeepsOrDropsItsOwnBuffer) {
    zkFile_Memory file("clear");
    file.Write("abc", 3);
    // With false the contents are dropped but the file stays writable from position 0.
    file.Clear(false);
    EXPECT_EQ(file.Length(), 0);
    EXPECT_EQ(file.Tell(), 0);
    file.Write("de", 2);
    EXPECT_STREQ(file.GetDataPtr(), "de");
    // With true the buffer goes as well, so GetDataPtr is null until the next write allocates a
    // new one.
    file.Clear(true);
    EXPECT_EQ(file.GetDataPtr(), nullptr);
    EXPECT_EQ(file.Length(), 0);
    file.Write("fg", 2);
    EXPECT_STREQ(file.GetDataPtr(), "fg");
}

// A view or a fixed buffer belongs to the caller: clearing must not hand it
// to the heap (a stack buffer or a vector's storage would be corrupted).
TEST(FileMemory, ClearNeverFreesACallersBuffer) {
    std::vector<char> bytes = {'a', 'b', 'c'};
    {
        zkFile_Memory view("view", bytes.data(), 3);
        view.Clear(true);
        EXPECT_EQ(view.Length(), 0);
    }
    char fixed[4];
    {
        zkFile_Memory writer("fixed", 4, fixed);
        writer.Write("x", 1);
        writer.Clear(true);
        EXPECT_EQ(writer.GetDataPtr(), nullptr);
    }
    // Both files have been destroyed by now, so these reads cover the destructor as well as
    // Clear(true).
    EXPECT_EQ(bytes[1], 'b');
    EXPECT_EQ(fixed[0], 'x');
}
