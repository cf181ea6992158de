#include "baselib/message/BitMsg.h"

#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"

namespace {

constexpr int MAX_BITS = 32;
constexpr int MAX_SIGNED_BITS = 31;
constexpr int COUNTER_COUNT_BITS = 5;
constexpr int TEXT_END_BYTE = 255;

bool IsBadWidth(int numBits) {
    return numBits == 0 || numBits < -MAX_SIGNED_BITS || numBits > MAX_BITS;
}

bool FitsWidth(int value, int numBits) {
    if (numBits == MAX_BITS) {
        return true;
    }
    if (numBits > 0) {
        return value >= 0 && static_cast<long long>(value) <= (1LL << numBits) - 1;
    }
    const int m = -numBits;
    return value >= -(1LL << (m - 1)) && value <= (1LL << (m - 1)) - 1;
}

uint32_t LowMask(int bits) {
    return bits >= MAX_BITS ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

}  // namespace

// --- writing ---

bool zkBitMsg::CheckOverflow(int bits) {
    if (bits <= GetRemainingWriteBits()) {
        return false;
    }
    if (!allowOverflow) {
        zkLib::FatalError("zkBitMsg: overflow without allowOverflow set: %d > %d*8", GetNumBitsWritten() + bits,
                          maxSize);
    }
    if (bits > maxSize * 8) {
        zkLib::FatalError("zkBitMsg: %i bits is > full message size", bits);
    }
    zkLib::Printf("zkBitMsg: overflow\n");
    overflowed = true;
    curSize = 0;
    writeBit = 0;
    return true;
}

void zkBitMsg::WriteBits(int value, int numBits) {
    if (writeData == nullptr) {
        zkLib::Error("zkBitMsg::WriteBits: cannot write to message");
    }
    if (IsBadWidth(numBits)) {
        zkLib::Error("zkBitMsg::WriteBits: bad numBits %i", numBits);
    }
    if (!FitsWidth(value, numBits)) {
        zkLib::Warning("zkBitMsg::WriteBits: value overflow %d %d", value, numBits);
    }
    int remaining = numBits < 0 ? -numBits : numBits;
    if (CheckOverflow(remaining)) {
        return;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    while (remaining > 0) {
        if (writeBit == 0) {
            writeData[curSize++] = 0;
        }
        const int put = remaining < 8 - writeBit ? remaining : 8 - writeBit;
        writeData[curSize - 1] |= static_cast<uint8_t>((bits & LowMask(put)) << writeBit);
        bits >>= put;
        writeBit = (writeBit + put) & 7;
        remaining -= put;
    }
}

uint8_t* zkBitMsg::GetByteSpace(int bytes) {
    if (writeData == nullptr) {
        zkLib::FatalError("zkBitMsg::GetByteSpace: cannot write to message");
    }
    writeBit = 0;
    // After an overflow the message is empty and the bytes go at its start.
    CheckOverflow(bytes * 8);
    uint8_t* space = writeData + curSize;
    curSize += bytes;
    return space;
}

void zkBitMsg::WriteData(const void* data, int length) {
    std::memcpy(GetByteSpace(length), data, static_cast<size_t>(length));
}

void zkBitMsg::WriteString(const char* text, int maxLength) {
    if (text == nullptr) {
        *GetByteSpace(1) = 0;
        return;
    }
    int length = static_cast<int>(std::strlen(text));
    if (maxLength >= 0 && length >= maxLength) {
        // A limit of 0 leaves room for the terminator only.
        length = maxLength > 0 ? maxLength - 1 : 0;
    }
    uint8_t* space = GetByteSpace(length + 1);
    std::memcpy(space, text, static_cast<size_t>(length));
    space[length] = 0;
}

void zkBitMsg::WriteNetAddress(const netAddress_t& address) {
    std::memcpy(GetByteSpace(4), address.ip, 4);
    WriteBits(address.port, 16);
}

void zkBitMsg::WriteDelta(int oldValue, int newValue, int numBits) {
    if (oldValue == newValue) {
        WriteBits(0, 1);
        return;
    }
    WriteBits(1, 1);
    WriteBits(newValue, numBits);
}

void zkBitMsg::WriteCounterDelta(int oldValue, int newValue) {
    const uint32_t changed = static_cast<uint32_t>(oldValue) ^ static_cast<uint32_t>(newValue);
    const int count = changed == 0 ? 0 : MAX_BITS - __builtin_clz(changed);
    WriteBits(count, COUNTER_COUNT_BITS);
    // A change in bit 31 has no count: the value-overflow warning above
    // reports it and a count of 0 goes out, which the reader takes as
    // "unchanged"; writing the bits as well would put the reader out of step.
    if (count == 0 || count > MAX_COUNTER_DELTA_BITS) {
        return;
    }
    WriteBits(static_cast<int>(static_cast<uint32_t>(newValue) & LowMask(count)), count);
}

bool zkBitMsg::WriteDictDelta(const zkDict& dict, const zkDict* base) {
    bool changed = false;
    for (int i = 0; i < dict.GetNumPairs(); i++) {
        const zkDictPair* pair = dict.GetPair(i);
        const zkDictPair* basePair = base != nullptr ? base->FindKey(pair->GetKey()) : nullptr;
        if (basePair == nullptr || zkStr::Compare(basePair->GetValue(), pair->GetValue()) != 0) {
            WriteString(pair->GetKey());
            WriteString(pair->GetValue());
            changed = true;
        }
    }
    WriteString("");

    if (base != nullptr) {
        for (int i = 0; i < base->GetNumPairs(); i++) {
            const zkDictPair* pair = base->GetPair(i);
            if (dict.FindKey(pair->GetKey()) == nullptr) {
                WriteString(pair->GetKey());
                changed = true;
            }
        }
    }
    WriteString("");
    return changed;
}

// --- reading ---

int zkBitMsg::ReadBits(int numBits) {
    if (readData == nullptr) {
        zkLib::FatalError("zkBitMsg::ReadBits: cannot read from message");
    }
    if (IsBadWidth(numBits)) {
        zkLib::FatalError("zkBitMsg::ReadBits: bad numBits %i", numBits);
    }
    const int count = numBits < 0 ? -numBits : numBits;
    if (count > GetRemainingReadBits()) {
        return -1;
    }
    uint32_t value = 0;
    for (int got = 0; got < count;) {
        if (readBit == 0) {
            readCount++;
        }
        const int take = count - got < 8 - readBit ? count - got : 8 - readBit;
        const uint32_t fragment = (static_cast<uint32_t>(readData[readCount - 1]) >> readBit) & LowMask(take);
        value |= fragment << got;
        readBit = (readBit + take) & 7;
        got += take;
    }
    if (numBits < 0 && (value & (1u << (count - 1))) != 0) {
        value |= ~LowMask(count);
    }
    return static_cast<int>(value);
}

int zkBitMsg::ReadData(void* out, int length) {
    readBit = 0;
    // A size set below what was already read leaves nothing to take.
    const int remaining = curSize > readCount ? curSize - readCount : 0;
    // A negative length (a peer's corrupt count) takes nothing: it must not
    // move the read position back or become a huge copy.
    const int wanted = length > 0 ? length : 0;
    const int taken = remaining < wanted ? remaining : wanted;
    if (out != nullptr) {
        std::memcpy(out, readData + readCount, static_cast<size_t>(taken));
    }
    readCount += taken;
    return taken;
}

int zkBitMsg::ReadString(char* buffer, int bufferSize) {
    readBit = 0;
    int length = 0;
    for (;;) {
        int c = ReadBits(8);
        if (c <= 0 || c == TEXT_END_BYTE) {
            break;  // the 0 byte, a byte 255, or the end of the data (-1)
        }
        if (c == '%') {
            c = '.';
        }
        // The rest of a long text is consumed but not kept.
        if (length < bufferSize - 1) {
            buffer[length++] = static_cast<char>(c);
        }
    }
    // A buffer of no size has no room even for the terminator: the text is consumed, nothing is written.
    if (bufferSize > 0) {
        buffer[length] = '\0';
    }
    return length;
}

void zkBitMsg::ReadNetAddress(netAddress_t& address) {
    readBit = 0;
    address.type = NA_IP;
    for (uint8_t& byte : address.ip) {
        byte = static_cast<uint8_t>(ReadBits(8));
    }
    address.port = static_cast<uint16_t>(ReadBits(16));
}

int zkBitMsg::ReadDelta(int oldValue, int numBits) {
    if (ReadBits(1) != 0) {
        return ReadBits(numBits);
    }
    return oldValue;
}

int zkBitMsg::ReadCounterDelta(int oldValue) {
    const int count = ReadBits(COUNTER_COUNT_BITS);
    // A message that ends inside the count (-1) or inside the bits carries no
    // change: a -1 must never become a shift width or a value.
    if (count <= 0) {
        return oldValue;
    }
    const int bits = ReadBits(count);
    if (bits == -1) {
        return oldValue;
    }
    const uint32_t mask = LowMask(count);
    return static_cast<int>((static_cast<uint32_t>(oldValue) & ~mask) | static_cast<uint32_t>(bits));
}

bool zkBitMsg::ReadDictDelta(zkDict& dict, const zkDict* base) {
    if (base != nullptr) {
        dict = *base;
    } else {
        dict.Clear();
    }
    char key[MAX_DICT_DELTA_TEXT + 1];
    char value[MAX_DICT_DELTA_TEXT + 1];
    bool changed = false;
    while (ReadString(key, sizeof(key)) != 0) {
        ReadString(value, sizeof(value));
        dict.Set(key, value);
        changed = true;
    }
    while (ReadString(key, sizeof(key)) != 0) {
        dict.Delete(key);
        changed = true;
    }
    return changed;
}
