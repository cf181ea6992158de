/*
 * Fixes the byte layout that zkBitMsg writes and the way it is read back, from single bit fields
 * up to texts, blocks and dictionary deltas. The fixture gives a test one 64-byte buffer and one
 * message, whose write and read positions are reset separately; to come back unchanged, a field is
 * read with the width, and a delta with the old value, used to write it. Values that do not fit,
 * short data, overflow and unset buffers are checked through return values, exceptions and the
 * messages recorded by TestHost.
 */
#include <climits>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "baselib/core/Exception.h"
#include "baselib/message/BitMsg.h"
#include "tests/support/TestHost.h"

namespace {

class BitMsg : public testing::Test {
protected:
    // Also called by hand inside a test loop, where it drops the previous round's data and sets
    // both positions back to the start.
    void SetUp() override {
        msg.Init(buffer, sizeof(buffer));
        msg.RestartWriting();
        msg.RestartReading();
    }

    // Ends at GetSize, which counts a partly filled last byte as a whole one.
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(buffer, buffer + msg.GetSize()); }

    uint8_t buffer[64] = {};
    zkBitMsg msg;
};

// A mixed message, and the bytes derived by hand from the bit order: stream
// bit 8k + j is bit j of byte k, each field fills the current byte from its
// low bits upward, and blocks, texts and addresses start at a byte boundary.
//
//   WriteBits(5, 3)            value 101         -> byte 0 bits 0-2
//   WriteBits(-2, -4)          1110              -> byte 0 bits 3-6      byte 0 = 0111 0101 = 0x75
//   WriteBits(0x1234, 16)      bit 0 (0)         -> byte 0 bit 7
//                              bits 1-8          -> byte 1 = 0x1234 >> 1 & 0xFF = 0x1A
//                              bits 9-15         -> byte 2 bits 0-6 = 0x1234 >> 9 = 0x09
//   WriteDelta(3, 3, 8)        flag 0            -> byte 2 bit 7         byte 2 = 0x09
//   WriteDelta(3, 200, 8)      flag 1            -> byte 3 bit 0
//                              200 = 1100 1000: bits 0-6 -> byte 3 bits 1-7 = 0x48 << 1
//                                                                        byte 3 = 0x91
//                              bit 7 (1)         -> byte 4 bit 0
//   WriteCounterDelta(6, 7)    count 1 (5 bits)  -> byte 4 bits 1-5
//                              new & 1 = 1       -> byte 4 bit 6         byte 4 = 0100 0011 = 0x43
//   WriteString("hi")          aligned           -> bytes 5-7 = 68 69 00
//   WriteNetAddress(192.168.0.1:27666)           -> bytes 8-11 = C0 A8 00 01,
//                              port 0x6C12, low byte first -> bytes 12-13 = 12 6C
//   WriteBits(1, 1)                              -> byte 14 = 0x01
//   WriteData(AB CD)           aligned           -> bytes 15-16
//   WriteBits(0x12345678, 32)                    -> bytes 17-20 = 78 56 34 12
TEST_F(BitMsg, GoldenMixedMessage) {
    netAddress_t address = {NA_IP, {192, 168, 0, 1}, 27666};
    const uint8_t block[2] = {0xAB, 0xCD};

    // The fields up to the counter take 3 + 4 + 16 + 1 + 9 + 6 = 39 bits, so the text skips a
    // single bit to begin at byte 5.
    msg.WriteBits(5, 3);
    msg.WriteBits(-2, -4);
    msg.WriteBits(0x1234, 16);
    msg.WriteDelta(3, 3, 8);
    msg.WriteDelta(3, 200, 8);
    msg.WriteCounterDelta(6, 7);
    msg.WriteString("hi");
    msg.WriteNetAddress(address);
    msg.WriteBits(1, 1);
    msg.WriteData(block, 2);
    msg.WriteBits(0x12345678, 32);

    const std::vector<uint8_t> golden = {0x75, 0x1A, 0x09, 0x91, 0x43, 0x68, 0x69, 0x00, 0xC0, 0xA8, 0x00,
                                         0x01, 0x12, 0x6C, 0x01, 0xAB, 0xCD, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(Bytes(), golden);
    EXPECT_EQ(msg.GetNumBitsWritten(), 21 * 8);
    EXPECT_TRUE(TestHost().common.warnings.empty());

    EXPECT_EQ(msg.ReadBits(3), 5);
    EXPECT_EQ(msg.ReadBits(-4), -2);
    EXPECT_EQ(msg.ReadBits(16), 0x1234);
    EXPECT_EQ(msg.ReadDelta(3, 8), 3);
    EXPECT_EQ(msg.ReadDelta(3, 8), 200);
    EXPECT_EQ(msg.ReadCounterDelta(6), 7);
    char text[16];
    EXPECT_EQ(msg.ReadString(text, sizeof(text)), 2);
    EXPECT_STREQ(text, "hi");
    netAddress_t read = {};
    msg.ReadNetAddress(read);
    EXPECT_EQ(read.type, NA_IP);
    EXPECT_EQ(std::vector<uint8_t>(read.ip, read.ip + 4), std::vector<uint8_t>({192, 168, 0, 1}));
    EXPECT_EQ(read.port, 27666);
    EXPECT_EQ(msg.ReadBits(1), 1);
    uint8_t readBlock[2] = {};
    EXPECT_EQ(msg.ReadData(readBlock, 2), 2);
    EXPECT_EQ(readBlock[0], 0xAB);
    EXPECT_EQ(readBlock[1], 0xCD);
    EXPECT_EQ(msg.ReadBits(32), 0x12345678);
    EXPECT_EQ(msg.GetRemainingReadBits(), 0);
    EXPECT_EQ(msg.ReadBits(1), -1);
}

TEST_F(BitMsg, FieldsPackLeastSignificantBitFirst) {
    msg.WriteBits(5, 3);
    msg.WriteBits(255, 8);
    // 5 takes bits 0-2 and the low five ones of 255 fill the byte, 0x05 + 0xF8 = 0xFD; the other
    // three ones give 0x07 in the next byte.
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0xFD, 0x07}));
    EXPECT_EQ(msg.GetSize(), 2);
    EXPECT_EQ(msg.ReadBits(3), 5);
    EXPECT_EQ(msg.ReadBits(8), 255);
}

TEST_F(BitMsg, SignedAndUnsignedReadsOfTheSameBits) {
    msg.WriteBits(-1, -16);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0xFF, 0xFF}));
    EXPECT_EQ(msg.ReadBits(-16), -1);
    // Reads the same 16 ones again: the sign of the width, not the data, decides between -1 and
    // 65535.
    msg.RestartReading();
    EXPECT_EQ(msg.ReadBits(16), 65535);

    msg.RestartWriting();
    msg.RestartReading();
    msg.WriteBits(INT_MIN, -31);      // out of range: its low 31 bits (all 0) are written
    msg.WriteBits(-1073741824, -31);  // -2^30, the smallest 31-bit value
    EXPECT_EQ(msg.ReadBits(-31), 0);
    EXPECT_EQ(msg.ReadBits(-31), -1073741824);
}

TEST_F(BitMsg, ValuesOutsideTheirWidthWarnAndKeepTheLowBits) {
    struct Case {
        int value;
        int numBits;
        int readBack;  // ReadBits(numBits) of what was written
        const char* warning;
    };
    // A negative width means a signed field, so -4 holds -8 to 7. 8 is 1000 in four bits and reads
    // back as -8; -9 ends in 0111 and reads back as 7. With 32 bits the field takes any int, so -1
    // raises no warning.
    const Case cases[] = {
        {256, 8, 0, "zkBitMsg::WriteBits: value overflow 256 8"},
        {-1, 8, 255, "zkBitMsg::WriteBits: value overflow -1 8"},
        {8, -4, -8, "zkBitMsg::WriteBits: value overflow 8 -4"},
        {-9, -4, 7, "zkBitMsg::WriteBits: value overflow -9 -4"},
        {-8, -4, -8, nullptr},
        {7, -4, 7, nullptr},
        {-1, 32, -1, nullptr},
        {INT_MAX, 31, INT_MAX, nullptr},
    };
    for (const Case& c : cases) {
        // Without this the warnings of earlier cases would still be in the list, which is compared
        // as a whole below.
        TestHost().common.Clear();
        msg.RestartWriting();
        msg.RestartReading();
        msg.WriteBits(c.value, c.numBits);
        EXPECT_EQ(msg.ReadBits(c.numBits), c.readBack) << c.value << " in " << c.numBits;
        if (c.warning == nullptr) {
            EXPECT_TRUE(TestHost().common.warnings.empty()) << c.value << " in " << c.numBits;
        } else {
            EXPECT_EQ(TestHost().common.warnings, std::vector<std::string>({c.warning}));
        }
    }
}

TEST_F(BitMsg, BadWidthsAndMissingBuffers) {
    // Widths run up to 32 unsigned and 31 signed, and these three lie just outside: -32 is refused
    // although 32 is not.
    for (int numBits : {0, 33, -32}) {
        try {
            msg.WriteBits(1, numBits);
            ADD_FAILURE() << "WriteBits accepted " << numBits;
        } catch (const zkException& e) {
            EXPECT_EQ(std::string(e.error), "zkBitMsg::WriteBits: bad numBits " + std::to_string(numBits));
        }
        try {
            // The same bad width is an ordinary error in WriteBits but a fatal one in ReadBits,
            // hence the different exception types and, at the end, two separate lists.
            msg.ReadBits(numBits);
            ADD_FAILURE() << "ReadBits accepted " << numBits;
        } catch (const zkTestFatalError& e) {
            EXPECT_EQ(std::string(e.what()), "zkBitMsg::ReadBits: bad numBits " + std::to_string(numBits));
        }
    }
    EXPECT_EQ(msg.GetSize(), 0);

    zkBitMsg empty;
    EXPECT_THROW(empty.WriteBits(1, 1), zkException);
    EXPECT_THROW(empty.WriteString("x"), zkTestFatalError);
    EXPECT_THROW(empty.ReadBits(1), zkTestFatalError);
    const std::vector<std::string> errors = {
        "zkBitMsg::WriteBits: bad numBits 0", "zkBitMsg::WriteBits: bad numBits 33",
        "zkBitMsg::WriteBits: bad numBits -32", "zkBitMsg::WriteBits: cannot write to message"};
    EXPECT_EQ(TestHost().common.errors, errors);
    const std::vector<std::string> fatal = {
        "zkBitMsg::ReadBits: bad numBits 0", "zkBitMsg::ReadBits: bad numBits 33",
        "zkBitMsg::ReadBits: bad numBits -32", "zkBitMsg::GetByteSpace: cannot write to message",
        "zkBitMsg::ReadBits: cannot read from message"};
    EXPECT_EQ(TestHost().common.fatalErrors, fatal);
}

// Reading stops at curSize, a whole number of bytes.
TEST_F(BitMsg, ShortReadsConsumeNothing) {
    msg.WriteBits(0xAB, 8);
    EXPECT_EQ(msg.ReadBits(1), 1);
    EXPECT_EQ(msg.GetRemainingReadBits(), 7);
    EXPECT_EQ(msg.ReadBits(8), -1);
    EXPECT_EQ(msg.GetNumBitsRead(), 1);
    EXPECT_EQ(msg.GetReadCount(), 1);
    EXPECT_EQ(msg.ReadBits(7), 0xAB >> 1);
}

TEST_F(BitMsg, TextsStartAtAByteBoundary) {
    msg.WriteBits(7, 3);
    msg.WriteString("ab");
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0x07, 'a', 'b', 0x00})) << "the 5 bits skipped stay 0";

    msg.RestartWriting();
    // The size includes the terminator: 5 leaves room for four characters.
    msg.WriteString("0123456789", 5);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({'0', '1', '2', '3', 0x00}));

    msg.RestartWriting();
    msg.WriteString(nullptr);
    msg.WriteString("x", 1);
    msg.WriteString("x", 0);  // no room for a character: only the terminator, never a negative length
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0x00, 0x00, 0x00}));
}

TEST_F(BitMsg, ReadStringRules) {
    const uint8_t data[] = {'1', '%', '2', 0x00, 'a', 'b', 0xFF, 'c', 'd', 'e', 'f', 0x00, 'z', 'z'};
    msg.WriteBits(1, 1);  // reading skips the rest of this byte
    msg.WriteData(data, sizeof(data));
    EXPECT_EQ(msg.ReadBits(1), 1);

    char text[16];
    EXPECT_EQ(msg.ReadString(text, sizeof(text)), 3);
    EXPECT_STREQ(text, "1.2") << "'%' is read as '.'";
    EXPECT_EQ(msg.ReadString(text, sizeof(text)), 2);
    EXPECT_STREQ(text, "ab") << "a byte 255 ends a text";

    char small[4];
    EXPECT_EQ(msg.ReadString(small, sizeof(small)), 3);
    EXPECT_STREQ(small, "cde");
    // One byte for the lone bit, four for the first text, three for the second with its 255, and
    // five for "cdef" with its terminator make 13. The f that did not fit in small is skipped, so
    // the next read starts at "zz".
    EXPECT_EQ(msg.GetReadCount(), 13) << "the whole text was consumed";

    EXPECT_EQ(msg.ReadString(text, sizeof(text)), 2);
    EXPECT_STREQ(text, "zz") << "the end of the data ends a text";
    EXPECT_EQ(msg.ReadString(text, sizeof(text)), 0);
}

// A caller's size of 0 or less leaves no room, not even for the terminator:
// the text is still consumed, and the byte at the buffer stays as it was.
TEST_F(BitMsg, ReadStringIntoNoRoomWritesNothing) {
    for (const int size : {0, -1, -100}) {
        SetUp();
        msg.WriteString("abc");
        msg.WriteString("d");
        char guarded[2] = {'#', '#'};
        EXPECT_EQ(msg.ReadString(guarded + 1, size), 0) << size;
        EXPECT_EQ(guarded[1], '#') << size;
        EXPECT_EQ(msg.GetReadCount(), 4) << "the text and its terminator were consumed";
        char text[4];
        EXPECT_EQ(msg.ReadString(text, sizeof(text)), 1);
        EXPECT_STREQ(text, "d");
    }
}

TEST_F(BitMsg, ReadDataTakesWhatIsLeft) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    msg.WriteData(data, sizeof(data));
    uint8_t out[8] = {};
    EXPECT_EQ(msg.ReadData(nullptr, 2), 2) << "null skips";
    // Two of the five bytes were skipped, so a request for 8 gets 3, and the return value tells
    // how much of out is filled.
    EXPECT_EQ(msg.ReadData(out, 8), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>({3, 4, 5}));
    EXPECT_EQ(msg.GetReadCount(), 5);
    EXPECT_EQ(msg.ReadData(out, 1), 0);

    // A size set below what was read leaves nothing, and moves nothing back.
    msg.SetSize(2);
    // Size less position is now 2 - 5 = -3, which has to count as nothing left and not as a length
    // to copy.
    EXPECT_EQ(msg.ReadData(out, 4), 0);
    EXPECT_EQ(msg.GetReadCount(), 5);
    msg.SetSize(1000);
    EXPECT_EQ(msg.GetSize(), 64);
    msg.SetSize(-3);
    EXPECT_EQ(msg.GetSize(), 0);
}

TEST_F(BitMsg, ReadDataOfNegativeLengthTakesNothing) {
    const uint8_t data[] = {1, 2, 3, 4};
    msg.WriteData(data, sizeof(data));
    // Moves off the start first, so that a step backwards by a negative length would show in the
    // read count.
    EXPECT_EQ(msg.ReadBits(8), 1);
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    for (const int length : {-1, -3, INT_MIN}) {
        EXPECT_EQ(msg.ReadData(nullptr, length), 0) << length;
        EXPECT_EQ(msg.ReadData(out, length), 0) << length;
        EXPECT_EQ(msg.GetReadCount(), 1) << length;
    }
    EXPECT_EQ(out[0], 0xEE) << "nothing was copied";
    EXPECT_EQ(msg.ReadBits(8), 2) << "reading goes on where it stood";
}

TEST_F(BitMsg, CounterDeltas) {
    // The count is the number of low bits up to the highest one that differs, and just those bits
    // of the new value follow. 6 (110) and 7 (111) differ in bit 0, so the count is 1 and the bit
    // is 1: 1 + (1 << 5) = 0x21.
    msg.WriteCounterDelta(6, 7);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0x21})) << "count 1, then one bit 1";
    EXPECT_EQ(msg.GetNumBitsWritten(), 6);
    msg.RestartWriting();
    msg.WriteCounterDelta(5, 5);
    EXPECT_EQ(msg.GetNumBitsWritten(), 5);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0x00}));

    msg.RestartWriting();
    // 0x7FFF0000 to 0x7FFF1234 differs up to bit 12, a count of 13, and the reader takes the upper
    // bits from its old value. 0 to 0x40000000 needs 31, the largest count that five bits hold.
    const int pairs[][2] = {{0, 1}, {1000, 1001}, {0x7FFF0000, 0x7FFF1234}, {-5, -6}, {0, 0x40000000}, {-1, -2}};
    for (const auto& p : pairs) {
        msg.WriteCounterDelta(p[0], p[1]);
    }
    for (const auto& p : pairs) {
        EXPECT_EQ(msg.ReadCounterDelta(p[0]), p[1]) << p[0] << " -> " << p[1];
    }
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

// A change in bit 31 has no count; writer and reader must stay in step.
TEST_F(BitMsg, CounterDeltaOfBit31StaysInStep) {
    // Bit 31 would need a count of 32, and five bits keep 0 of that, which is the code for no
    // change. The writer must then send no value bits either, or the 0x2A behind it would be read
    // at the wrong place.
    msg.WriteCounterDelta(0, INT_MIN);
    msg.WriteBits(0x2A, 8);
    EXPECT_EQ(TestHost().common.warnings, std::vector<std::string>({"zkBitMsg::WriteBits: value overflow 32 5"}));
    EXPECT_EQ(msg.GetNumBitsWritten(), 5 + 8);
    EXPECT_EQ(msg.ReadCounterDelta(0), 0) << "the reader keeps its old value";
    EXPECT_EQ(msg.ReadBits(8), 0x2A);
}

// A truncated message must never turn the -1 of a short read into a shift
// width or a value: it reads as no change.
TEST_F(BitMsg, TruncatedCounterDeltaIsNoData) {
    msg.WriteBits(0xF0, 8);
    EXPECT_EQ(msg.ReadBits(4), 0);
    EXPECT_EQ(msg.ReadCounterDelta(1234), 1234) << "4 bits left: no room for the count";
    EXPECT_EQ(msg.GetNumBitsRead(), 4);

    msg.RestartWriting();
    msg.RestartReading();
    msg.WriteBits(20, 5);  // a count of 20 with only 3 bits behind it
    msg.WriteBits(7, 3);
    EXPECT_EQ(msg.ReadCounterDelta(-77), -77);
}

TEST_F(BitMsg, ValueDeltas) {
    msg.WriteDelta(10, 10, 14);
    msg.WriteDelta(10, 11, 14);
    EXPECT_EQ(msg.GetNumBitsWritten(), 1 + 1 + 14);
    EXPECT_EQ(msg.ReadDelta(10, 14), 10);
    EXPECT_EQ(msg.ReadDelta(10, 14), 11);
    // The 16 bits written fill two bytes exactly. A spare zero bit behind them would be read as a
    // flag for no change and give 10.
    EXPECT_EQ(msg.ReadDelta(10, 14), -1) << "past the end the flag reads -1 and so does the value";
}

TEST_F(BitMsg, OverflowWithoutPermissionIsFatal) {
    zkBitMsg small;
    uint8_t two[2];
    small.Init(two, sizeof(two));
    small.WriteBits(0xFFFF, 16);
    try {
        small.WriteBits(1, 1);
        FAIL() << "no fatal error";
    } catch (const zkTestFatalError& e) {
        // The numbers are the bits needed, 16 + 1, against the two bytes of the buffer.
        EXPECT_STREQ(e.what(), "zkBitMsg: overflow without allowOverflow set: 17 > 2*8");
    }
}

TEST_F(BitMsg, OverflowWithPermissionEmptiesTheMessage) {
    zkBitMsg small;
    uint8_t two[2];
    small.Init(two, sizeof(two));
    small.SetAllowOverflow(true);
    small.WriteBits(0xFFFF, 16);
    small.WriteBits(1, 1);
    EXPECT_TRUE(small.IsOverflowed());
    EXPECT_EQ(small.GetSize(), 0) << "the field that did not fit is dropped";
    EXPECT_EQ(TestHost().common.lines, std::vector<std::string>({"zkBitMsg: overflow"}));

    // Clears the overflow mark; otherwise the check after the block below would pass on the old
    // one.
    small.RestartWriting();
    EXPECT_FALSE(small.IsOverflowed());
    small.WriteBits(1, 1);
    const uint8_t block[2] = {0x11, 0x22};
    // One bit is in use, so the block would start at bit 8 and end at 24 in a message of 16. Alone
    // it fits exactly, which is why it can go into the emptied message.
    small.WriteData(block, 2);
    EXPECT_TRUE(small.IsOverflowed());
    EXPECT_EQ(small.GetSize(), 2) << "a block that overflows goes at the start of the emptied message";
    EXPECT_EQ(two[0], 0x11);
    EXPECT_EQ(two[1], 0x22);

    try {
        // Three bytes exceed the buffer even when it is empty, so allowing overflow does not help.
        small.WriteData(block, 3);
        FAIL() << "no fatal error";
    } catch (const zkTestFatalError& e) {
        EXPECT_STREQ(e.what(), "zkBitMsg: 24 bits is > full message size");
    }
}

void ExpectSameDict(const zkDict& a, const zkDict& b) {
    // ASSERT leaves the function on a count mismatch, before the loop could index past the end of
    // b. Pairs are compared by position, so the order counts too.
    ASSERT_EQ(a.GetNumPairs(), b.GetNumPairs());
    for (int i = 0; i < a.GetNumPairs(); i++) {
        EXPECT_STREQ(a.GetPair(i)->GetKey(), b.GetPair(i)->GetKey());
        EXPECT_STREQ(a.GetPair(i)->GetValue(), b.GetPair(i)->GetValue());
    }
}

TEST_F(BitMsg, DictDeltaAgainstItselfIsTwoEndMarks) {
    zkDict d;
    d.Set("name", "player");
    d.Set("rate", "16000");
    EXPECT_FALSE(msg.WriteDictDelta(d, &d));
    // An empty key ends the changed pairs and a second one ends the removed keys; both are sent
    // even when there is nothing to tell.
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0x00, 0x00}));
    zkDict read;
    EXPECT_FALSE(msg.ReadDictDelta(read, &d));
    ExpectSameDict(read, d);
}

TEST_F(BitMsg, DictDeltaChangesAddsAndRemoves) {
    zkDict base;
    base.Set("name", "player");
    base.Set("rate", "16000");
    base.Set("skin", "On");
    zkDict next;
    next.Set("NAME", "player");  // same key and value: not sent
    next.Set("skin", "on");      // values compare exactly: sent
    next.Set("team", "red");     // new

    msg.WriteBits(1, 1);  // texts align past this bit
    EXPECT_TRUE(msg.WriteDictDelta(next, &base));
    std::vector<uint8_t> expected = {0x01};
    // Changed and new pairs come first, up to the empty key, then the keys to remove, here rate,
    // up to the second one.
    for (const char* text : {"skin", "on", "team", "red", "", "rate", ""}) {
        expected.insert(expected.end(), text, text + std::strlen(text) + 1);
    }
    EXPECT_EQ(Bytes(), expected);

    EXPECT_EQ(msg.ReadBits(1), 1);
    zkDict read;
    // Reading starts from the base and not from what read holds, so this pair has to vanish.
    read.Set("stale", "1");
    EXPECT_TRUE(msg.ReadDictDelta(read, &base));
    EXPECT_EQ(read.FindKey("rate"), nullptr);
    EXPECT_EQ(read.FindKey("stale"), nullptr);
    EXPECT_STREQ(read.GetString("skin"), "on");
    EXPECT_STREQ(read.GetString("team"), "red");
    EXPECT_STREQ(read.GetString("name"), "player");
    EXPECT_EQ(read.GetNumPairs(), 3);
}

TEST_F(BitMsg, DictDeltaWithoutBaseSendsEverything) {
    zkDict d;
    d.Set("a", "1");
    d.Set("b", "");
    EXPECT_TRUE(msg.WriteDictDelta(d, nullptr));
    std::vector<uint8_t> expected;
    // The first empty text is the value of b, and the next two are the end marks: an empty value
    // does not end the list, an empty key does.
    for (const char* text : {"a", "1", "b", "", "", ""}) {
        expected.insert(expected.end(), text, text + std::strlen(text) + 1);
    }
    EXPECT_EQ(Bytes(), expected);
    zkDict read;
    read.Set("stale", "1");
    EXPECT_TRUE(msg.ReadDictDelta(read, nullptr));
    ExpectSameDict(read, d);

    msg.RestartWriting();
    msg.RestartReading();
    zkDict empty;
    EXPECT_FALSE(msg.WriteDictDelta(empty, nullptr));
    // read still holds a and b here; a delta without pairs must empty it although the result is
    // false.
    EXPECT_FALSE(msg.ReadDictDelta(read, nullptr));
    EXPECT_EQ(read.GetNumPairs(), 0);
}

TEST_F(BitMsg, TruncatedDictDeltaEndsAtTheEndOfTheData) {
    const uint8_t data[] = {'k', 0, 'v', 0, 'x'};
    msg.WriteData(data, sizeof(data));
    zkDict read;
    // After x the data is used up and texts read from there on are empty, so the missing value and
    // both end marks come out as empty and the reading stops.
    EXPECT_TRUE(msg.ReadDictDelta(read, nullptr));
    EXPECT_EQ(read.GetNumPairs(), 2);
    EXPECT_STREQ(read.GetString("k"), "v");
    EXPECT_STREQ(read.GetString("x"), "") << "a key cut by the end of the data takes an empty value";
    EXPECT_EQ(msg.GetRemainingReadBits(), 0);
}

}  // namespace
