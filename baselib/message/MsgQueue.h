#ifndef BASELIB_MESSAGE_MSGQUEUE_H
#define BASELIB_MESSAGE_MSGQUEUE_H

// The ring of reliable messages a connection keeps: one for messages sent
// and not yet acknowledged (stored with their sequence numbers), one for
// messages received and not yet taken (stored without). Every entry is a
// 16-bit length, low byte first, then with a sequence its 32-bit number,
// then the bytes; an entry may wrap past the end of the ring. One byte of
// the ring always stays free, so start == end means empty.
//
// The layout is shared with the game module, which loads a queue from a
// snapshot with ReadSizedBlock.

#include <cstddef>
#include <cstdint>

class zkBitMsg;

class zkMsgQueue {
public:
    static constexpr int MAX_QUEUE_SIZE = 16384;  // bytes of the ring
    // Room an entry needs besides its bytes: length and sequence.
    static constexpr int ENTRY_OVERHEAD = 8;
    // The bytes before an entry's data: its 16-bit length, and its 32-bit
    // sequence when the queue keeps them.
    static constexpr int ENTRY_HEADER = 2;
    static constexpr int SEQUENCE_BYTES = 4;
    static constexpr int ENTRY_HEADER_WITH_SEQUENCE = ENTRY_HEADER + SEQUENCE_BYTES;

    zkMsgQueue() { Init(0); }

    // Empties the queue; the next added message gets `sequence`.
    void Init(int sequence);
    // Appends one message; false (nothing written) when it does not fit.
    bool Add(const uint8_t* data, int size, bool withSequence);
    // Takes the oldest message into `buffer` (skipped when null); false with
    // size 0 when empty, or when what is left is too short for an entry's
    // header (it is dropped). A message longer than `capacity` is a
    // recoverable error.
    bool Get(uint8_t* buffer, int capacity, int& size, bool withSequence);
    int GetTotalSize() const;
    int GetSpaceLeft() const;
    int GetFirst() const { return first; }
    int GetLast() const { return last; }
    // Copies the held bytes, unwrapped, to `destination` (GetTotalSize bytes).
    void CopyToBuffer(uint8_t* destination) const;
    // Writes a 16-bit byte count and the held bytes at a byte boundary.
    void WriteToMsg(zkBitMsg& msg) const;

    uint8_t buffer[MAX_QUEUE_SIZE];  // 16384 bytes: the ring
    int first;                       // 4: sequence of the oldest message
    int last;                        // 4: sequence the next added message gets
    int startIndex;                  // 4: ring offset of the oldest byte
    int endIndex;                    // 4: ring offset after the newest byte

private:
    void WriteByte(uint8_t value);
    uint8_t ReadByte();
    void WriteBytes(const uint8_t* data, int size);
    void ReadBytes(uint8_t* data, int size);
};

static_assert(offsetof(zkMsgQueue, first) == 16384 && offsetof(zkMsgQueue, last) == 16388);
static_assert(offsetof(zkMsgQueue, startIndex) == 16392 && offsetof(zkMsgQueue, endIndex) == 16396);
static_assert(sizeof(zkMsgQueue) == 16400);

// Loads `queue` from a block of `msg`: an unsigned 16-bit length, then that
// many bytes at a byte boundary. The length comes from the peer: one above
// what the message holds keeps what is there. The queue then holds exactly
// the bytes copied.
//
// A block above the ring's size is marked bad: the queue keeps what fits,
// the rest of the message is skipped (nothing after an impossible length
// can be trusted) and the result is false, so the caller drops the message.
bool ReadSizedBlock(zkMsgQueue& queue, zkBitMsg& msg);

#endif
