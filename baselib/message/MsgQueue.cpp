/*
 * Keeps variable-length messages in a fixed byte ring and moves the ring's contents to and from a
 * bit message. Add appends an entry at endIndex and Get takes one from startIndex, both through
 * byte helpers that wrap by masking and check no bounds themselves, so Add tests the space and Get
 * the held size first. Both calls must use the same withSequence value on one queue, since nothing
 * stored tells the two layouts apart.
 */
#include "baselib/message/MsgQueue.h"

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/message/BitMsg.h"

void zkMsgQueue::Init(int sequence) {
    first = last = sequence;
    startIndex = endIndex = 0;
}

int zkMsgQueue::GetTotalSize() const {
    // With startIndex 16380 and endIndex 10 the data wraps: 10 - 16380 + 16384 = 14 bytes held.
    return endIndex >= startIndex ? endIndex - startIndex : endIndex - startIndex + MAX_QUEUE_SIZE;
}

int zkMsgQueue::GetSpaceLeft() const {
    return MAX_QUEUE_SIZE - 1 - GetTotalSize();
}

void zkMsgQueue::WriteByte(uint8_t value) {
    buffer[endIndex] = value;
    endIndex = (endIndex + 1) & (MAX_QUEUE_SIZE - 1);
}

uint8_t zkMsgQueue::ReadByte() {
    const uint8_t value = buffer[startIndex];
    startIndex = (startIndex + 1) & (MAX_QUEUE_SIZE - 1);
    return value;
}

void zkMsgQueue::WriteBytes(const uint8_t* data, int size) {
    // Ten bytes at endIndex 16380 split into 4 at the end of the ring and 6 at its front; endIndex
    // becomes 16390 & 16383 = 6.
    const int firstPart = size < MAX_QUEUE_SIZE - endIndex ? size : MAX_QUEUE_SIZE - endIndex;
    std::memcpy(buffer + endIndex, data, static_cast<size_t>(firstPart));
    std::memcpy(buffer, data + firstPart, static_cast<size_t>(size - firstPart));
    endIndex = (endIndex + size) & (MAX_QUEUE_SIZE - 1);
}

void zkMsgQueue::ReadBytes(uint8_t* data, int size) {
    const int firstPart = size < MAX_QUEUE_SIZE - startIndex ? size : MAX_QUEUE_SIZE - startIndex;
    if (data != nullptr) {
        std::memcpy(data, buffer + startIndex, static_cast<size_t>(firstPart));
        std::memcpy(data + firstPart, buffer, static_cast<size_t>(size - firstPart));
    }
    startIndex = (startIndex + size) & (MAX_QUEUE_SIZE - 1);
}

bool zkMsgQueue::Add(const uint8_t* data, int size, bool withSequence) {
    // An empty ring has 16383 bytes free, so the longest message accepted is 16375 bytes.
    if (size < 0 || GetSpaceLeft() < size + ENTRY_OVERHEAD) {
        return false;
    }
    WriteByte(static_cast<uint8_t>(size & 0xff));
    WriteByte(static_cast<uint8_t>((size >> 8) & 0xff));
    if (withSequence) {
        for (int shift = 0; shift < 8 * SEQUENCE_BYTES; shift += 8) {
            WriteByte(static_cast<uint8_t>((static_cast<uint32_t>(last) >> shift) & 0xff));
        }
    }
    WriteBytes(data, size);
    last++;
    return true;
}

bool zkMsgQueue::Get(uint8_t* out, int capacity, int& size, bool withSequence) {
    // ReadSizedBlock leaves both counters at 0 even when it loads bytes, so without sequences only
    // the indices can show whether anything is held.
    const bool empty = withSequence ? first == last : startIndex == endIndex;
    if (empty) {
        size = 0;
        return false;
    }
    // A loaded block is trusted only up to what the ring holds. An entry
    // cut inside its length or sequence ends it: reading those bytes anyway
    // would take the start past the end, and the ring would then seem full.
    const int header = withSequence ? ENTRY_HEADER_WITH_SEQUENCE : ENTRY_HEADER;
    if (GetTotalSize() < header) {
        startIndex = endIndex;
        size = 0;
        return false;
    }
    int length = ReadByte();
    // Bytes 0x2C and 0x01 give 44 + 256 = 300.
    length |= ReadByte() << 8;
    if (withSequence) {
        // The stored number is stepped over without being compared to first.
        ReadBytes(nullptr, SEQUENCE_BYTES);
    }
    // An entry claiming 100 bytes with 40 left yields those 40.
    if (length > GetTotalSize()) {
        length = GetTotalSize();
    }
    if (out != nullptr && length > capacity) {
        size = 0;
        zkLib::Error("zkMsgQueue::Get  buffer size of %d < get size of %d", capacity, length);
    }
    size = length;
    ReadBytes(out, length);
    first++;
    return true;
}

void zkMsgQueue::CopyToBuffer(uint8_t* destination) const {
    const int total = GetTotalSize();
    const int firstPart = total < MAX_QUEUE_SIZE - startIndex ? total : MAX_QUEUE_SIZE - startIndex;
    std::memcpy(destination, buffer + startIndex, static_cast<size_t>(firstPart));
    std::memcpy(destination + firstPart, buffer, static_cast<size_t>(total - firstPart));
}

void zkMsgQueue::WriteToMsg(zkBitMsg& msg) const {
    const int total = GetTotalSize();
    // The total is at most 16383, so it fits in 16 bits. Neither startIndex nor the counters are
    // written.
    msg.WriteBits(total, 16);
    uint8_t* space = msg.GetByteSpace(total);
    CopyToBuffer(space);
}

bool ReadSizedBlock(zkMsgQueue& queue, zkBitMsg& msg) {
    queue.first = queue.last = 0;
    queue.startIndex = queue.endIndex = 0;
    int length = msg.ReadBits(16);
    if (length < 0) {
        return false;  // nothing left to read a length from
    }
    const bool fits = length < zkMsgQueue::MAX_QUEUE_SIZE;
    // Capping at 16383 keeps endIndex inside the ring and distinct from startIndex 0, so a full
    // load does not look empty.
    const int kept = fits ? length : zkMsgQueue::MAX_QUEUE_SIZE - 1;
    const int copied = msg.ReadData(queue.buffer, kept);
    if (!fits) {
        // Nothing after a block with an impossible length can be trusted.
        msg.ReadData(nullptr, msg.GetSize());
    }
    queue.endIndex = copied;
    return fits;
}
