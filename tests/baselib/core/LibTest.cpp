/*
 * Checks the byte-order function table, the error and print reporting that goes through the host,
 * and the exception's message limit. The expected byte-order values are those of a little-endian
 * machine: the Little functions hand data back as it came and the Big ones reverse it. The
 * reporting tests read what arrived in TestHost's lists, and their counts of exactly one need
 * those lists to be empty when a test begins.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"

namespace {

TEST(ByteOrder, Int16AndInt32) {
    EXPECT_EQ(zkLib::byteOrder.BigEndianInt16(0x1234), 0x3412);
    // The cast keeps the low 16 bits, so 0x12345 goes in as 0x2345.
    EXPECT_EQ(zkLib::byteOrder.LittleEndianInt16(static_cast<int16_t>(0x12345)), 0x2345);
    EXPECT_EQ(zkLib::byteOrder.BigEndianInt32(0x12345678), 0x78563412);
    EXPECT_EQ(zkLib::byteOrder.LittleEndianInt32(0x12345678), 0x12345678);
    // 0xFF00 is negative as an int16_t; its sign must not leak into the swapped value.
    EXPECT_EQ(zkLib::byteOrder.BigEndianInt16(static_cast<int16_t>(0xFF00)), 0x00FF);
}

TEST(ByteOrder, FloatReversesBitPattern) {
    const float one = 1.0f;  // 0x3F800000
    const float swapped = BigEndianFloat(one);
    uint32_t bits;
    // The bits are copied out because a numeric conversion would lose them: the swapped pattern is
    // a tiny denormal.
    std::memcpy(&bits, &swapped, sizeof(bits));
    EXPECT_EQ(bits, 0x0000803Fu);
    EXPECT_EQ(BigEndianFloat(swapped), one);
    EXPECT_EQ(zkLib::byteOrder.LittleEndianFloat(2.5f), 2.5f);
}

TEST(ByteOrder, RevBytes) {
    struct Case {
        int size;
        int count;
        std::string in;
        std::string out;
    };
    // An odd size keeps its middle byte in place, and a count of 0 leaves the buffer as it was.
    const Case cases[] = {
        {4, 2, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x04\x03\x02\x01\x08\x07\x06\x05"},
        {2, 3, "\x01\x02\x03\x04\x05\x06", "\x02\x01\x04\x03\x06\x05"},
        {3, 2, "\x01\x02\x03\x04\x05\x06", "\x03\x02\x01\x06\x05\x04"},
        {4, 0, "\x01\x02\x03\x04", "\x01\x02\x03\x04"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.in;
        BigEndianRevBytes(buffer.data(), c.size, c.count);
        EXPECT_EQ(buffer, c.out) << "size " << c.size << " count " << c.count;
        buffer = c.in;
        zkLib::byteOrder.LittleEndianRevBytes(buffer.data(), c.size, c.count);
        EXPECT_EQ(buffer, c.in);
    }
}

TEST(ByteOrder, Sixtets) {
    uint8_t out[4];
    // The top byte 0x7F is dropped. The rest is taken in memory order, EF CD AB, and cut into
    // sixes from the high bit: 111011 111100 110110 101011, which is 3B 3C 36 2B.
    zkLib::byteOrder.IntToSixtets(out, 0x7FABCDEF);
    EXPECT_EQ(out[0], 0x3B);
    EXPECT_EQ(out[1], 0x3C);
    EXPECT_EQ(out[2], 0x36);
    EXPECT_EQ(out[3], 0x2B);
    for (int value : {0, 1, 0x123456, 0xFFFFFF, static_cast<int>(0xDEADBEEF), -1}) {
        zkLib::byteOrder.IntToSixtets(out, value);
        for (uint8_t sixtet : out) {
            EXPECT_LT(sixtet, 64);
        }
        // Only 24 bits survive, without sign extension: -1 comes back as 0xFFFFFF.
        EXPECT_EQ(zkLib::byteOrder.SixtetsToInt(out), value & 0xFFFFFF);
    }
}

TEST(LibReporting, ErrorReachesHostAndThrows) {
    try {
        zkLib::Error("bad value %d", 7);
        FAIL() << "zkLib::Error returned";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "bad value 7");
    }
    ASSERT_EQ(TestHost().common.errors.size(), 1u);
    EXPECT_EQ(TestHost().common.errors[0], "bad value 7");
}

TEST(LibReporting, FatalErrorReachesHost) {
    EXPECT_THROW(zkLib::FatalError("Out of %s", "memory"), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_EQ(TestHost().common.fatalErrors[0], "Out of memory");
}

TEST(LibReporting, LongWarningIsCutTo1023Characters) {
    const std::string text(1500, 'w');
    zkLib::Warning("%s", text.c_str());
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], text.substr(0, 1023));
}

TEST(LibReporting, PrintfForwardsUnformattedAndToleratesMissingHost) {
    zkLib::Printf("%s=%d\n", "x", 3);
    EXPECT_EQ(TestHost().common.lines.back(), "x=3");

    zkCommon* saved = zkLib::common;
    zkLib::common = nullptr;
    zkLib::Printf("nobody hears this\n");
    // Restored before the check, since later tests print through the same pointer. A count still
    // at one shows that the second line was dropped.
    zkLib::common = saved;
    EXPECT_EQ(TestHost().common.lines.size(), 1u);
}

TEST(Exception, MessageIsCutTo2047Characters) {
    const std::string text(3000, 'e');
    zkException e(text.c_str());
    EXPECT_EQ(std::strlen(e.error), 2047u);
}

}  // namespace
