// zkFile_BitMsg: byte access to a bit message for the compressors.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "baselib/file/File_BitMsg.h"
#include "baselib/message/BitMsg.h"
#include "tests/support/TestHost.h"

TEST(FileBitMsg, WritingFormAppendsAtAByteBoundary) {
    uint8_t buffer[16] = {};
    zkBitMsg message;
    message.Init(buffer, sizeof(buffer));
    // Three bits leave byte 0 partly used. The file must then start at byte 1, which gives 1 + 2 =
    // 3 bytes after writing "ab" and leaves the value 1 in byte 0 untouched.
    message.WriteBits(1, 3);
    zkFile_BitMsg file(message);
    EXPECT_STREQ(file.GetName(), "*unknown*");
    EXPECT_EQ(file.Write("ab", 2), 2);
    EXPECT_EQ(message.GetSize(), 3);
    EXPECT_EQ(file.Length(), 3);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 'a');
    EXPECT_EQ(buffer[2], 'b');
    // The writing form only appends: Seek reports failure even for the start.
    EXPECT_EQ(file.Seek(0, FS_SEEK_SET), -1);
    char out[1];
    EXPECT_THROW(file.Read(out, 1), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkFile_BitMsg::Read: *unknown* not opened in read mode");
}

TEST(FileBitMsg, ReadingFormReadsFromTheAlignedReadPosition) {
    uint8_t buffer[8] = {0x05, 'x', 'y', 'z'};
    zkBitMsg message;
    message.Init(buffer, sizeof(buffer));
    message.SetSize(4);
    // Stops in the middle of byte 0, so the file has to skip the rest of it and begin at 'x'. Of
    // the 8 bytes asked for, 4 - 1 = 3 remain.
    message.ReadBits(3);
    // The const reference selects the constructor for the reading form; passing message itself
    // would open the file for writing.
    const zkBitMsg& readOnly = message;
    zkFile_BitMsg file(readOnly);
    char out[8] = {};
    EXPECT_EQ(file.Read(out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "xyz");
    EXPECT_EQ(file.Length(), 4);
    EXPECT_THROW(file.Write("q", 1), zkTestFatalError);
}
