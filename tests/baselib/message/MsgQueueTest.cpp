/*
 * Checks that zkMsgQueue returns messages in the order they were added with their bytes intact,
 * across the end of its ring and across a trip through a zkBitMsg. Add and Get work on the ring
 * and on the sequence numbers seen through GetFirst and GetLast; WriteToMsg puts the queue into a
 * message as a sized block and ReadSizedBlock loads it into another queue. Since such a block may
 * carry wrong lengths, the last two tests load damaged ones too and look at what is kept and what
 * Get still gives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/MsgQueue.h"
#include "tests/support/TestHost.h"

namespace {

std::vector<uint8_t> Pattern(int size, int seed) {
    // The seed shifts the bytes, 3, 10, 17 and so on for seed 3, so that neighbouring messages
    // differ even at equal size.
    std::vector<uint8_t> bytes(size);
    for (int i = 0; i < size; i++) {
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return bytes;
}

// A message holding a 16-bit length and then `payload` bytes of data.
struct Block {
    std::vector<uint8_t> storage;
    zkBitMsg msg;

    // length is written as given and may differ from payload, which lets a case claim more or
    // fewer bytes than follow. The 8 extra bytes make room for the two of the length.
    Block(int length, int payload) : storage(payload + 8) {
        msg.Init(storage.data(), static_cast<int>(storage.size()));
        msg.RestartWriting();
        msg.WriteBits(length, 16);
        const std::vector<uint8_t> bytes = Pattern(payload, 3);
        msg.WriteData(bytes.data(), payload);
        msg.RestartReading();
    }
};

}  // namespace

TEST(MsgQueueTest, MessagesComeOutInOrderAcrossTheWrap) {
    zkMsgQueue queue;
    queue.Init(1);
    // Fill and drain repeatedly so entries wrap past the end of the ring.
    int nextIn = 0;
    int nextOut = 0;
    for (int round = 0; round < 40; round++) {
        while (true) {
            const std::vector<uint8_t> bytes = Pattern(700 + nextIn % 13, nextIn);
            if (!queue.Add(bytes.data(), static_cast<int>(bytes.size()), true)) {
                break;
            }
            nextIn++;
        }
        // Five go out per round, and the next round refills until Add refuses. The 200 messages
        // taken out come to over 140000 bytes, more than eight times the ring, so the positions
        // pass its end again and again.
        for (int k = 0; k < 5; k++) {
            uint8_t out[1024];
            int size = 0;
            ASSERT_TRUE(queue.Get(out, sizeof(out), size, true));
            const std::vector<uint8_t> expected = Pattern(700 + nextOut % 13, nextOut);
            ASSERT_EQ(size, static_cast<int>(expected.size()));
            EXPECT_EQ(std::memcmp(out, expected.data(), size), 0) << "message " << nextOut;
            nextOut++;
        }
        EXPECT_EQ(queue.GetLast() - queue.GetFirst(), nextIn - nextOut);
        // Numbering began at Init(1), so the first number is one ahead of the count taken out.
        EXPECT_EQ(queue.GetFirst(), 1 + nextOut);
    }
}

TEST(MsgQueueTest, AddRefusesWhatDoesNotFitAndKeepsOneByteFree) {
    zkMsgQueue queue;
    const std::vector<uint8_t> big = Pattern(16383 - 8, 1);
    EXPECT_FALSE(queue.Add(big.data(), 16383 - 7, false));
    EXPECT_EQ(queue.GetTotalSize(), 0);
    EXPECT_TRUE(queue.Add(big.data(), 16383 - 8, false));
    // 16375 bytes of data and the two of the entry's length make 16377; one more byte of data was
    // refused above.
    EXPECT_EQ(queue.GetTotalSize(), 16383 - 6);
    EXPECT_EQ(queue.GetLast(), 1);
}

TEST(MsgQueueTest, GetIntoASmallBufferIsAnError) {
    zkMsgQueue queue;
    const std::vector<uint8_t> bytes = Pattern(40, 0);
    queue.Add(bytes.data(), 40, false);
    uint8_t out[16];
    int size = 0;
    EXPECT_THROW(queue.Get(out, sizeof(out), size, false), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "zkMsgQueue::Get  buffer size of 16 < get size of 40");
    int skipped = 0;
    queue.Init(0);
    queue.Add(bytes.data(), 40, false);
    // A null buffer drops the message and still reports its size, without the size check that
    // failed above.
    EXPECT_TRUE(queue.Get(nullptr, 0, skipped, false));
    EXPECT_EQ(skipped, 40);
    EXPECT_FALSE(queue.Get(out, sizeof(out), size, false));
    EXPECT_EQ(size, 0);
}

TEST(MsgQueueTest, WrittenQueueReadsBackThroughReadSizedBlock) {
    zkMsgQueue queue;
    for (int i = 0; i < 3; i++) {
        const std::vector<uint8_t> bytes = Pattern(10 + i, i);
        queue.Add(bytes.data(), 10 + i, false);
    }
    uint8_t storage[256];
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    msg.RestartWriting();
    msg.WriteBits(1, 3);  // the block starts at a byte boundary after it
    queue.WriteToMsg(msg);
    msg.RestartReading();
    EXPECT_EQ(msg.ReadBits(3), 1);
    zkMsgQueue copy;
    copy.Init(77);
    EXPECT_TRUE(ReadSizedBlock(copy, msg));
    // Loading a block sets the first number back to 0, whatever Init had given.
    EXPECT_EQ(copy.GetFirst(), 0);
    for (int i = 0; i < 3; i++) {
        uint8_t out[64];
        int size = 0;
        ASSERT_TRUE(copy.Get(out, sizeof(out), size, false));
        const std::vector<uint8_t> expected = Pattern(10 + i, i);
        ASSERT_EQ(size, 10 + i);
        EXPECT_EQ(std::memcmp(out, expected.data(), size), 0);
    }
    EXPECT_EQ(msg.GetRemainingReadBits(), 0);
}

TEST(MsgQueueTest, ReadSizedBlockTrustsNoLength) {
    const struct {
        int length;
        int payload;
        bool result;
        int kept;
        int leftInMessage;
    } cases[] = {
        {100, 100, true, 100, 0},
        {100, 150, true, 100, 50},
        {500, 120, true, 120, 0},        // longer than the message: what is there
        {16383, 16383, true, 16383, 0},  // the largest block the ring holds
        {16384, 16400, false, 16383, 0},  // marked bad: the rest of the message is skipped
        {65535, 20000, false, 16383, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " payload " << c.payload);
        Block block(c.length, c.payload);
        zkMsgQueue queue;
        EXPECT_EQ(ReadSizedBlock(queue, block.msg), c.result);
        EXPECT_EQ(queue.GetTotalSize(), c.kept);
        // The block is loaded from index 0, so the end index equals the bytes kept. For a length
        // of 65535 that is 16383, although the call returns false.
        EXPECT_EQ(queue.endIndex, c.kept);
        EXPECT_EQ(block.msg.GetRemainingReadBits(), c.leftInMessage * 8);
        const std::vector<uint8_t> expected = Pattern(c.kept, 3);
        EXPECT_EQ(std::memcmp(queue.buffer, expected.data(), c.kept), 0);
    }
}

TEST(MsgQueueTest, GetNeverReadsPastALoadedBlock) {
    // Loaded blocks whose last entry claims more bytes than the block holds,
    // or is cut inside its length: the entries before it, then nothing, and
    // the queue stays empty (a start moved past the end made the ring seem
    // full, and a reader taking entries until none is left never stopped).
    const struct {
        const char* what;
        // An entry is a 16-bit length, low byte first, and then its data. {200, 0, 7, 7} claims
        // 200 bytes with two behind it, so Get hands out those two; in {1, 0, 9, 5} the 5 is half
        // a length and gives no entry.
        std::vector<uint8_t> block;
        std::vector<int> sizes;
    } cases[] = {
        {"an entry longer than the block", {200, 0, 7, 7}, {2}},
        {"an entry cut inside its length", {1, 0, 9, 5}, {1}},
        {"only half a length", {5}, {}},
        {"an empty entry, then half a length", {0, 0, 5}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> storage(c.block.size() + 8);
        zkBitMsg msg;
        msg.Init(storage.data(), static_cast<int>(storage.size()));
        msg.WriteBits(static_cast<int>(c.block.size()), 16);
        msg.WriteData(c.block.data(), static_cast<int>(c.block.size()));
        msg.RestartReading();
        zkMsgQueue queue;
        ASSERT_TRUE(ReadSizedBlock(queue, msg));
        uint8_t out[256];
        int size = -1;
        for (const int expected : c.sizes) {
            ASSERT_TRUE(queue.Get(out, sizeof(out), size, false));
            EXPECT_EQ(size, expected);
        }
        // The second pass shows that a failed Get leaves the queue as empty as before.
        for (int again = 0; again < 2; again++) {
            EXPECT_FALSE(queue.Get(out, sizeof(out), size, false));
            EXPECT_EQ(size, 0);
            EXPECT_EQ(queue.GetTotalSize(), 0);
        }
    }
}
