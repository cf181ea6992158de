#ifndef BASELIB_MESSAGE_BITMSG_H
#define BASELIB_MESSAGE_BITMSG_H

// zkBitMsg: a bit-packed message over a buffer its caller owns. It is the
// wire format of network packets, snapshots, reliable messages, user
// commands and demos, and messages cross between the engine and the game
// module, so both builds must produce and parse exactly the same bits.
//
// The message is a little-endian bit stream: stream bit 8k + j is bit j of
// byte k, and a field of n bits puts bit i of its value at stream bit p + i,
// filling the rest of the current byte from its low bits upward. Fields of 1
// to 32 bits carry no header; blocks, texts and addresses start at a byte
// boundary.
//
// Reading past the end never fails: ReadBits returns -1 and consumes
// nothing, texts end there, ReadData returns fewer bytes. A write that does
// not fit is fatal unless allowOverflow is set, in which case the message is
// emptied and marked overflowed.

#include <cstddef>
#include <cstdint>

#include "sys/Sys.h"

class zkDict;

class zkBitMsg {
public:
    // Widest counter change the 5-bit count of a counter delta can describe.
    static constexpr int MAX_COUNTER_DELTA_BITS = 31;
    // Longest key or value text a dictionary delta reader keeps.
    static constexpr int MAX_DICT_DELTA_TEXT = 1023;

    zkBitMsg() = default;

    // --- set-up ---

    // Writes to and reads from buffer, which holds size bytes.
    void Init(uint8_t* buffer, int size) {
        writeData = buffer;
        readData = buffer;
        maxSize = size;
    }
    void RestartWriting() {
        curSize = 0;
        writeBit = 0;
        overflowed = false;
    }
    void RestartReading() {
        readCount = 0;
        readBit = 0;
    }
    // The length of a received packet; kept within 0 to maxSize.
    void SetSize(int size) { curSize = size < 0 ? 0 : (size > maxSize ? maxSize : size); }
    // Where the next write goes, for taking back what was written after it.
    void SaveWriteState(int& size, int& bit) const {
        size = curSize;
        bit = writeBit;
    }
    // Back to a saved position; the bits written after it are cleared.
    void RestoreWriteState(int size, int bit) {
        curSize = size;
        writeBit = bit;
        if (writeBit != 0 && writeData != nullptr && curSize > 0) {
            writeData[curSize - 1] &= static_cast<uint8_t>((1u << writeBit) - 1u);
        }
    }
    // The next write starts at the next byte; the used bits of the current one stay.
    void WriteByteAlign() { writeBit = 0; }
    // The next read starts at the next byte boundary; unread bits are skipped.
    void ReadByteAlign() { readBit = 0; }
    // With it, a write that does not fit empties the message instead of ending the program.
    void SetAllowOverflow(bool allow) { allowOverflow = allow; }

    // --- state ---

    uint8_t* GetWriteData() { return writeData; }
    const uint8_t* GetReadData() const { return readData; }
    int GetSize() const { return curSize; }
    int GetMaxSize() const { return maxSize; }
    int GetReadCount() const { return readCount; }
    bool IsOverflowed() const { return overflowed; }
    bool GetAllowOverflow() const { return allowOverflow; }
    int GetNumBitsWritten() const { return curSize * 8 - ((8 - writeBit) & 7); }
    int GetRemainingWriteBits() const { return maxSize * 8 - GetNumBitsWritten(); }
    int GetNumBitsRead() const { return readCount * 8 - ((8 - readBit) & 7); }
    int GetRemainingReadBits() const { return curSize * 8 - GetNumBitsRead(); }

    // --- writing ---

    // True when bits did not fit (the message is then empty and overflowed).
    bool CheckOverflow(int bits);
    // numBits 1 to 32 writes unsigned, -1 to -31 signed two's complement.
    // A value outside its width draws a warning and only its low bits are written.
    void WriteBits(int value, int numBits);
    // Aligns writing to a byte and reserves bytes for the caller to fill.
    uint8_t* GetByteSpace(int bytes);
    void WriteData(const void* data, int length);
    // Bytes then a 0 byte, at a byte boundary; with maxLength >= 1 at most
    // maxLength - 1 bytes. A null text writes only the 0 byte.
    void WriteString(const char* text, int maxLength = -1);
    void WriteNetAddress(const netAddress_t& address);
    // A changed flag, then the new value when it differs.
    void WriteDelta(int oldValue, int newValue, int numBits);
    // The count of low bits that differ (5 bits), then those bits of the new value.
    void WriteCounterDelta(int oldValue, int newValue);
    // The changed pairs, an empty text, the removed keys, an empty text.
    // True when a pair or key was written.
    bool WriteDictDelta(const zkDict& dict, const zkDict* base);

    // --- reading ---

    // The same widths as WriteBits; signed reads sign-extend. -1 and nothing
    // consumed when fewer bits are left.
    int ReadBits(int numBits);
    // Aligns, then copies up to length bytes (null out skips them); returns
    // the number taken.
    int ReadData(void* out, int length);
    // Aligns, then reads up to a 0 byte, a byte 255 or the end of the data,
    // keeping at most bufferSize - 1 bytes, each '%' stored as '.'. Returns
    // the stored length. A bufferSize below 1 consumes the text and writes nothing.
    int ReadString(char* buffer, int bufferSize);
    void ReadNetAddress(netAddress_t& address);
    int ReadDelta(int oldValue, int numBits);
    int ReadCounterDelta(int oldValue);
    // dict becomes base (or empty) with the delta applied. True when a pair
    // or key was read.
    bool ReadDictDelta(zkDict& dict, const zkDict* base);

private:
    friend struct zkBitMsgLayout;

    uint8_t* writeData = nullptr;       // 8: buffer written; null when the message cannot be written
    const uint8_t* readData = nullptr;  // 8: buffer read; null when the message cannot be read
    int maxSize = 0;                    // 4: bytes in the buffer
    int curSize = 0;                    // 4: bytes holding at least one written bit
    int writeBit = 0;                   // 4: next written bit in the last used byte; 0 starts a new byte
    int readCount = 0;                  // 4: bytes begun by reading
    int readBit = 0;                    // 4: next read bit in byte readCount - 1; 0 starts byte readCount
    bool allowOverflow = false;         // 1: an overflow empties the message instead of ending the program
    bool overflowed = false;            // 1: a write did not fit (+2 padding)
};

// Bit messages cross between the engine and the game module.
struct zkBitMsgLayout {
    static_assert(offsetof(zkBitMsg, writeData) == 0);
    static_assert(offsetof(zkBitMsg, readData) == 8);
    static_assert(offsetof(zkBitMsg, maxSize) == 16);
    static_assert(offsetof(zkBitMsg, curSize) == 20);
    static_assert(offsetof(zkBitMsg, writeBit) == 24);
    static_assert(offsetof(zkBitMsg, readCount) == 28);
    static_assert(offsetof(zkBitMsg, readBit) == 32);
    static_assert(offsetof(zkBitMsg, allowOverflow) == 36);
    static_assert(offsetof(zkBitMsg, overflowed) == 37);
    static_assert(sizeof(zkBitMsg) == 40);
};

#endif
