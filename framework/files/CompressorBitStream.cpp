// The bit reader and writer under the run-length, LZSS and LZW coders.

#include <cstring>

#include "framework/files/Compressor.h"

namespace {

// Shifting a 32-bit value by 32 or more is undefined, so such counts get the full mask directly. A
// count of 3 gives (1 << 3) - 1 = 7.
uint32_t LowBits(int count) {
    return count >= 32 ? 0xffffffffu : (1u << count) - 1;
}

}  // namespace

void zkCompressor_BitStream::Init(zkFile* inner, bool compressing, int words) {
    zkCompressor_None::Init(inner, compressing, words);
    wordLength = words;
    readTotalBytes = 0;
    readLength = 0;
    readBitPos = 0;
    readData = nullptr;
    inputEnded = false;
    writeTotalBytes = 0;
    writeLength = 0;
    writeBitPos = 0;
    writeData = nullptr;
}

// Reads straight from the caller's bytes, which must stay valid until they are coded. The write
// side is set up only when there is none: a later call has to keep the partly filled staging
// buffer and its bit position, or pending output would be lost.
void zkCompressor_BitStream::InitCompress(const void* data, int length) {
    readData = static_cast<const uint8_t*>(data);
    readLength = length;
    readBitPos = 0;
    readTotalBytes += length;
    if (writeData == nullptr) {
        writeData = staging;
        writeLength = STAGING_SIZE;
        writeBitPos = 0;
    }
}

void zkCompressor_BitStream::InitDecompress(void* data, int length) {
    // Staged input outlives one call, since a fetched piece can hold bits of several output
    // blocks. Resetting it each time would skip the bits not yet read.
    if (readData == nullptr) {
        readData = staging;
        readLength = 0;
        readBitPos = 0;
    }
    writeData = static_cast<uint8_t*>(data);
    writeLength = length;
    writeBitPos = 0;
}

void zkCompressor_BitStream::UseCallerOutput(void* data, int room) {
    writeData = static_cast<uint8_t*>(data);
    writeLength = room;
    writeBitPos = 0;
}

void zkCompressor_BitStream::UseCallerInput(const void* data, int length) {
    readData = static_cast<const uint8_t*>(data);
    readLength = length;
    readBitPos = 0;
    readTotalBytes += length;
}

// A refill moves readBitPos back by the bytes used up, so the byte index must be taken from
// readBitPos again afterwards. When compressing, running out just returns false and leaves
// inputEnded alone.
bool zkCompressor_BitStream::ReadSideHasByte(int64_t byte) {
    if (byte < readLength) {
        return true;
    }
    if (compress || inputEnded) {
        return false;
    }
    // A caller's bytes have no more after them.
    if (readData != staging) {
        inputEnded = true;
        return false;
    }
    // The staging buffer is used up: the next piece of the inner file follows it.
    readBitPos -= static_cast<int64_t>(readLength) * 8;
    readLength = file->Read(staging, STAGING_SIZE);
    if (readLength <= 0) {
        readLength = 0;
        inputEnded = true;
        return false;
    }
    readTotalBytes += readLength;
    return (readBitPos >> 3) < readLength;
}

bool zkCompressor_BitStream::WriteSideHasByte(int64_t byte) {
    if (byte < writeLength) {
        return true;
    }
    if (writeData != staging) {
        return false;
    }
    file->Write(staging, writeLength);
    // The position restarts relative to the emptied buffer. Its old bytes need no clearing,
    // because WriteBitsByByte zeroes a byte on entering it at bit 0.
    writeBitPos -= static_cast<int64_t>(writeLength) * 8;
    return true;
}

// Bits fill each byte from the low end. With writeBitPos = 6, the five bits of 22 (binary 10110)
// split: 10 goes to bits 6 and 7, then 101 to bits 0 to 2 of the next byte. Once a caller's buffer
// is full, bits are dropped but the position still advances, so it can end past writeLength.
void zkCompressor_BitStream::WriteBitsByByte(uint32_t value, int numBits) {
    while (numBits > 0) {
        const int bit = static_cast<int>(writeBitPos & 7);
        const int take = 8 - bit < numBits ? 8 - bit : numBits;
        if (WriteSideHasByte(writeBitPos >> 3)) {
            uint8_t& target = writeData[writeBitPos >> 3];
            if (bit == 0) {
                target = 0;
                writeTotalBytes++;
            }
            target = static_cast<uint8_t>(target | ((value & LowBits(take)) << bit));
        }
        writeBitPos += take;
        value >>= take;
        numBits -= take;
    }
}

uint32_t zkCompressor_BitStream::ReadBitsByByte(int numBits) {
    uint32_t value = 0;
    int got = 0;
    while (got < numBits) {
        const int bit = static_cast<int>(readBitPos & 7);
        const int take = 8 - bit < numBits - got ? 8 - bit : numBits - got;
        // Missing bytes count as zero bits and the position still moves on, so a decoder has to
        // check for ended input before using the value.
        if (ReadSideHasByte(readBitPos >> 3)) {
            const uint32_t bits = (readData[readBitPos >> 3] >> bit) & LowBits(take);
            value |= bits << got;
        }
        readBitPos += take;
        got += take;
    }
    return value;
}

void zkCompressor_BitStream::UnreadBits(int numBits) {
    readBitPos -= numBits;
}

int zkCompressor_BitStream::CompareBits(int64_t first, int64_t second, int maxBits) const {
    auto bitAt = [this](int64_t position) { return (readData[position >> 3] >> (position & 7)) & 1; };
    int count = 0;
    // Positions aligned alike within their bytes compare byte by byte once aligned.
    constexpr int MIN_BITS_FOR_BYTES = 16;
    if (((first ^ second) & 7) == 0 && maxBits > MIN_BITS_FOR_BYTES) {
        while (count < maxBits && ((first + count) & 7) != 0) {
            if (bitAt(first + count) != bitAt(second + count)) {
                return count;
            }
            count++;
        }
        while (count + 32 <= maxBits &&
               std::memcmp(readData + ((first + count) >> 3), readData + ((second + count) >> 3), 4) == 0) {
            count += 32;
        }
        while (count + 8 <= maxBits) {
            const uint8_t a = readData[(first + count) >> 3];
            const uint8_t b = readData[(second + count) >> 3];
            if (a != b) {
                // The lowest set bit of the XOR is the first difference, as positions count from
                // the low end: binary 0100 against 1100 leaves 1000, so three more bits are equal.
                return count + __builtin_ctz(static_cast<unsigned>(a ^ b));
            }
            count += 8;
        }
    }
    while (count < maxBits && bitAt(first + count) == bitAt(second + count)) {
        count++;
    }
    return count;
}

void zkCompressor_BitStream::FlushStaging() {
    const int filled = WriteByteIndex();
    if (filled > 0) {
        file->Write(staging, filled);
    }
    writeLength = 0;
    writeBitPos = 0;
    // A null write side makes the next InitCompress set up staging afresh.
    writeData = nullptr;
}

void zkCompressor_BitStream::FinishCompression() {
    if (compress && writeData == staging) {
        FlushStaging();
    }
}

// Percentage of the uncompressed size that was saved: 1000 bytes packed into 600 give 40, and
// output larger than the input gives a negative value.
float zkCompressor_BitStream::GetCompressionRatio() const {
    if (compress) {
        return readTotalBytes > 0
                   ? 100.0f * static_cast<float>(readTotalBytes - writeTotalBytes) / static_cast<float>(readTotalBytes)
                   : 0.0f;
    }
    return writeTotalBytes > 0
               ? 100.0f * static_cast<float>(writeTotalBytes - readTotalBytes) / static_cast<float>(writeTotalBytes)
               : 0.0f;
}
