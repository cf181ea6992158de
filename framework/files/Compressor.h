#ifndef FRAMEWORK_FILES_COMPRESSOR_H
#define FRAMEWORK_FILES_COMPRESSOR_H

// Stream compressors: zkFile objects stacked on another zkFile (the inner
// file). In compress mode the caller writes plain bytes and coded bytes go
// to the inner file; in decompress mode the caller reads plain bytes decoded
// from the inner file. Demo files and network messages are coded with them,
// so the coded bits are a format shared with other peers and recordings.
//
// Class tree: zkCompressor -> zkCompressor_None -> zkCompressor_BitStream ->
// {RunLength_ZeroBased, LZSS, LZW}, and zkCompressor_None -> Huffman.
//
// Rules every caller must follow:
// - FinishCompression must be called once after the last Write; nothing is
//   written by the destructor.
// - The coded data carries no end mark: a reader must know how many bytes
//   to ask for (demo records and message lengths tell it). A decoder stops
//   when its input runs out or turns out to be corrupt; Read then returns
//   the bytes produced so far.
// - A compressor does not own or close its inner file.
//
// The bit-stream coders pack values least significant bit first: a value of
// n bits takes the next n free bit positions, from bit 0 towards bit 7 of
// the current byte and on into the next.

#include <cstdint>
#include <cstring>

#include "baselib/containers/HashIndex.h"
#include "baselib/file/File.h"

class zkCompressor : public zkFile {
public:
    // Bits of a byte: the byte-wide codes the bit coders read and write.
    static constexpr int BYTE_BITS = 8;

    // Attaches the inner file, sets the direction and resets every counter.
    virtual void Init(zkFile* file, bool compress, int wordLength) = 0;
    virtual void FinishCompression() = 0;
    // Percent of the uncompressed size saved.
    virtual float GetCompressionRatio() const = 0;

    // A new compressor of each kind, in compress mode without an inner file:
    // Init must be called before use. The caller deletes it.
    static zkCompressor* AllocNoCompression();
    static zkCompressor* AllocRunLength_ZeroBased();
    static zkCompressor* AllocHuffman();
    static zkCompressor* AllocLZSS();
    static zkCompressor* AllocLZW();
};

// Passes bytes through unchanged; the base of the others.
class zkCompressor_None : public zkCompressor {
public:
    void Init(zkFile* file, bool compress, int wordLength) override;
    void FinishCompression() override {}
    float GetCompressionRatio() const override { return 0.0f; }

    // The inner file's name, path, length, time stamp and position ("" or 0 without one).
    const char* GetName() override;
    const char* GetFullPath() override;
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    int Length() override;
    long long Timestamp() override;
    int Tell() override;
    // Both forward to the inner file's ForceFlush.
    void ForceFlush() override;
    void Flush() override;
    // A recoverable error: coded streams cannot be positioned.
    int Seek(long offset, zkFileSeekOrigin origin) override;

protected:
    zkFile* file = nullptr;  // the inner file, not owned
    bool compress = true;    // direction
};

// Bit reader and writer shared by the run-length, LZSS and LZW coders.
class zkCompressor_BitStream : public zkCompressor_None {
public:
    static constexpr int STAGING_SIZE = 65536;
    // Bits one wide access reads or writes at most (8 bytes from any bit offset).
    static constexpr int WIDE_BITS = 57;

    void Init(zkFile* file, bool compress, int wordLength) override;
    void FinishCompression() override;
    float GetCompressionRatio() const override;

protected:
    // Compress mode: the bytes to code become the read side; the staging
    // buffer becomes the write side on the first coding after Init (unless
    // a caller's buffer took its place).
    void InitCompress(const void* data, int length);
    // Decompress mode: the decoded bytes go to data; the staging buffer is
    // filled from the inner file on the first decoding after Init.
    void InitDecompress(void* data, int length);
    // In place of the staging buffer: compress mode codes into a caller's
    // buffer (nothing is stored past its end), decompress mode decodes a
    // caller's bytes (the input ends with them). Right after Init.
    void UseCallerOutput(void* data, int room);
    void UseCallerInput(const void* data, int length);

    // Writes the low numBits (1-32) of value. Past the end of a caller's
    // buffer nothing is stored but the position still moves, which the
    // decoders use to notice that their output is full.
    void WriteBits(uint32_t value, int numBits) {
        if (!WriteWide(value, numBits)) {
            WriteBitsByByte(value, numBits);
        }
    }
    // Reads numBits (1-32). Past the end of the caller's bytes (compress
    // mode) or of the inner file (decompress mode) missing bits read as 0
    // and the position still moves.
    uint32_t ReadBits(int numBits) {
        uint64_t bits = 0;
        if (!PeekWide(bits)) {
            return ReadBitsByByte(numBits);
        }
        readBitPos += numBits;
        return static_cast<uint32_t>(bits & LowMask(numBits));
    }

    // The wide forms under the word coders' fast paths: they work only where
    // the next 8 bytes of that side are already in memory (no refill, no
    // flush, no buffer end), and return false without any effect otherwise.
    // Where they work they do exactly what the bit-wise calls would.
    // The next WIDE_BITS bits of the read side in the low bits; the position stays.
    bool PeekWide(uint64_t& bits) const {
        if (!ReadWideAt(readBitPos)) {
            return false;
        }
        bits = LoadWide(readData, readBitPos);
        return true;
    }
    void SkipBits(int numBits) { readBitPos += numBits; }
    // Writes the low numBits (0 to WIDE_BITS) of value.
    bool WriteWide(uint64_t value, int numBits) {
        if (!WriteWideAt(writeBitPos)) {
            return false;
        }
        writeTotalBytes += StoreWide(writeData, writeBitPos, value, numBits);
        writeBitPos += numBits;
        return true;
    }
    // The write side of the wide steps: bits gathered in a register and
    // stored eight bytes at a time, so that no store has to read back the
    // bytes the one before it wrote (as a store-and-merge per step would).
    // The bytes after the last bit come out zero, as a begun byte starts.
    class WideWriter {
    public:
        WideWriter(uint8_t* data, int64_t bitPos)
            : at(data + (bitPos >> 3)), position(bitPos), pending(static_cast<int>(bitPos & 7)),
              bits(pending != 0 ? *at : 0) {}
        int64_t Position() const { return position; }
        // Appends the low numBits (0 to WIDE_BITS) of value, whose higher bits
        // must be zero; the eight bytes from the current one must be writable.
        void Append(uint64_t value, int numBits) {
            bits |= value << pending;
            std::memcpy(at, &bits, sizeof(bits));
            pending += numBits;
            const int whole = pending >> 3;
            at += whole;
            bits = whole < 8 ? bits >> (8 * whole) : 0;
            pending &= 7;
            position += numBits;
        }
        void AppendZeros(int64_t numBits) {
            for (; numBits > 0; numBits -= WIDE_BITS) {
                Append(0, static_cast<int>(numBits < WIDE_BITS ? numBits : WIDE_BITS));
            }
        }

    private:
        uint8_t* at;       // the byte holding the next bit
        int64_t position;  // the next bit
        int pending;       // bits of *at already written
        uint64_t bits;     // *at and the bytes after it as they are to be stored
    };
    // Calls step(bits, in, writer) with the next wide read at bit `in` while
    // wide accesses reach on both sides and step returns true; step moves
    // the read position it takes and appends what it writes. The read
    // position lives in a local meanwhile: stores through the byte pointer
    // would otherwise make the compiler reload every member.
    template <class Step>
    void WideSteps(Step step) {
        int64_t in = readBitPos;
        WideWriter writer(writeData, writeBitPos);
        while (ReadWideAt(in) && WriteWideAt(writer.Position()) && step(LoadWide(readData, in), in, writer)) {
        }
        readBitPos = in;
        writeTotalBytes += ((writer.Position() + 7) >> 3) - ((writeBitPos + 7) >> 3);
        writeBitPos = writer.Position();
    }
    // Whether a wide access may start at that bit position of each side.
    bool ReadWideAt(int64_t bitPos) const { return (bitPos >> 3) + 8 <= readLength; }
    bool WriteWideAt(int64_t bitPos) const { return (bitPos >> 3) + 8 <= writeLength; }
    static uint64_t LoadWide(const uint8_t* data, int64_t bitPos) {
        uint64_t word;
        std::memcpy(&word, data + (bitPos >> 3), sizeof(word));
        return word >> (bitPos & 7);
    }
    // The bytes it begins start from zero, the current one keeps its bits,
    // later ones stay untouched. Returns the bytes begun.
    static int StoreWide(uint8_t* data, int64_t bitPos, uint64_t value, int numBits) {
        uint8_t* at = data + (bitPos >> 3);
        const int bit = static_cast<int>(bitPos & 7);
        const int touchedBytes = (bit + numBits + 7) >> 3;
        const uint64_t touched = touchedBytes >= 8 ? ~0ull : (1ull << (8 * touchedBytes)) - 1;
        uint64_t word;
        std::memcpy(&word, at, sizeof(word));
        const uint64_t current = bit != 0 ? word & 0xffu : 0;
        word = (word & ~touched) | current | ((value & LowMask(numBits)) << bit);
        std::memcpy(at, &word, sizeof(word));
        return touchedBytes - (bit != 0 ? 1 : 0);
    }
    static uint64_t LowMask(int numBits) { return numBits >= 64 ? ~0ull : (1ull << numBits) - 1; }
    // Moves the read position back (compress mode only).
    void UnreadBits(int numBits);
    // Equal leading bits of the read side at two bit positions, at most maxBits.
    int CompareBits(int64_t first, int64_t second, int maxBits) const;

    // Bytes begun on each side (a byte holding one bit counts).
    int ReadByteIndex() const { return static_cast<int>((readBitPos + 7) >> 3); }
    int WriteByteIndex() const { return static_cast<int>((writeBitPos + 7) >> 3); }
    // Decompress mode: the inner file delivered no more bytes when some were needed.
    bool InputEnded() const { return inputEnded; }
    // Writes the staging buffer's filled bytes to the inner file and resets the write side.
    void FlushStaging();

    int wordLength = 0;

    // The read side: the caller's bytes (compress) or the staging buffer (decompress).
    int64_t readTotalBytes = 0;
    int readLength = 0;
    int64_t readBitPos = 0;
    const uint8_t* readData = nullptr;
    bool inputEnded = false;

    // The write side: the staging buffer (compress) or the decoded bytes (decompress).
    int64_t writeTotalBytes = 0;
    int writeLength = 0;
    int64_t writeBitPos = 0;
    uint8_t* writeData = nullptr;

private:
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wide bit access loads bytes as little-endian words");

    void WriteBitsByByte(uint32_t value, int numBits);
    uint32_t ReadBitsByByte(int numBits);
    // Starts the next byte of the read side, refilling the staging buffer
    // from the inner file in decompress mode. False when there is none.
    bool ReadSideHasByte(int64_t byte);
    // Makes room for a new byte on the write side, sending a full staging
    // buffer to the inner file. False when the byte lies past a caller's buffer.
    bool WriteSideHasByte(int64_t byte);

    uint8_t staging[STAGING_SIZE];
};

// Zero words are run-length coded: a run of n zero words (1 <= n <= 2^w)
// becomes a zero word and the word n - 1; other words are copied.
class zkCompressor_RunLength_ZeroBased : public zkCompressor_BitStream {
public:
    // The network channel's word length: its words take paths of their own
    // (views of short runs coded in place, a table of three words at a time
    // for the rest).
    static constexpr int CHANNEL_WORD_LENGTH = 3;
    // The most bytes that coding `length` bytes of channel words gives: a
    // lone zero word codes as two words, so data grows by half at most, and
    // the run that ends the coding adds at most a few bytes.
    static constexpr int MaxChannelCodedSize(int length) { return length + length / 2 + 3; }
    // A closer bound: coding adds at most one word for each zero word, so
    // `length` bytes holding `zeroWords` zero words code into at most this.
    static constexpr int MaxChannelCodedSize(int length, int zeroWords) {
        return length + (zeroWords * CHANNEL_WORD_LENGTH + 7) / 8 + 3;
    }
    // The most zero words these bytes hold, whichever of the three bit
    // offsets their words start at (bytes past the end read as zero).
    static int MostChannelZeroWords(const uint8_t* data, int length);

    int Write(const void* buffer, int length) override;
    // Never reports more than length, although a run may decode past it.
    int Read(void* buffer, int length) override;

    // One message coded from a buffer straight into another, without an
    // inner file or a copy through the staging buffer: the bits Write and
    // FinishCompression give. Init (a file is not needed) first. Every coded
    // byte counts in the ratio, stored or not. Returns the coded bytes, or -1
    // when they do not fit in room.
    int CodeBuffer(const void* data, int length, void* coded, int room);
    // One message decoded from coded bytes straight into data, as Read
    // decodes an inner file that holds just these bytes. Init first.
    int DecodeBuffer(const void* coded, int codedLength, void* data, int length);

private:
    // The words one wide access shows.
    class WordView;
    // The coded bits of three channel words, by the run they follow.
    class ChannelTables;
    // Code or decode as far as wide accesses reach on both sides and the
    // words in view decide; the word-by-word path goes on from there. The
    // decoder's template argument is the word length when fixed, 0 when
    // read at run time (the channel's words decode in their own path).
    void CodeWide(const WordView& view, uint32_t longestRun);
    template <int FIXED_WORD_LENGTH>
    void DecodeWide(const WordView& view, int64_t wantedBits);
    // The same for channel words (fifteen at a time, or three at a time
    // through the table), up to a few bytes before either side's end; it
    // stops before the run it has not finished.
    void CodeChannelWords(const ChannelTables& tables);
    // Decodes channel words up to a few bytes before either side's end (the
    // decoded bytes end inside the request); it stops before a zero word
    // whose run length lies past them.
    void DecodeChannelWords();
    // Bytes of room on the write side that a step of each channel path needs
    // at least (decoding a view of pairs: the eight bytes its store touches):
    // near the ends the word-by-word paths go on alone.
    static constexpr int CHANNEL_CODE_ROOM = 16;
    static constexpr int CHANNEL_DECODE_ROOM = 8;
    bool ChannelStepFits(int room) const {
        return ReadWideAt(readBitPos) && (writeBitPos >> 3) + room <= writeLength;
    }
};

// LZSS over 65535-byte blocks: a 1 bit, an 11-bit word offset and a 5-bit
// length code for a match; a 0 bit and the word for a literal.
// Hands decoded bytes to the caller from a block decoder's output, decoding
// the next block whenever the current one is used up; a block that comes
// back empty ends the stream. Returns the bytes copied.
template <class DecodeNextBlock>
int ReadDecodedBlocks(void* buffer, int length, const uint8_t* block, const int& blockSize, int& blockIndex,
                      DecodeNextBlock decodeNextBlock) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int produced = 0;
    while (produced < length) {
        if (blockIndex >= blockSize) {
            decodeNextBlock();
            if (blockSize == 0) {
                break;
            }
        }
        const int available = blockSize - blockIndex;
        const int count = length - produced < available ? length - produced : available;
        std::memcpy(out + produced, block + blockIndex, static_cast<size_t>(count));
        blockIndex += count;
        produced += count;
    }
    return produced;
}

class zkCompressor_LZSS : public zkCompressor_BitStream {
public:
    static constexpr int BLOCK_SIZE = 65535;
    static constexpr int HASH_SIZE = 1024;
    static constexpr int OFFSET_BITS = 11;
    static constexpr int LENGTH_BITS = 5;

    void Init(zkFile* file, bool compress, int wordLength) override;
    void FinishCompression() override;
    int Write(const void* buffer, int length) override;
    int Read(void* buffer, int length) override;

    // Codes the collected block.
    virtual void CompressBlock();
    // Decodes the next block; a block of 0 bytes means the stream ended.
    virtual void DecompressBlock();

private:
    // The longest earlier match for the word v at word position p.
    bool FindMatch(int p, uint32_t v, int& matchPosition, int& matchLength) const;
    void LinkPosition(int p, uint32_t v);
    uint32_t WordAt(int position) const;

    int offsetBits = OFFSET_BITS;
    int lengthBits = LENGTH_BITS;
    int minMatchWords = 0;
    uint8_t block[BLOCK_SIZE];
    int blockSize = 0;
    int blockIndex = 0;
    bool corrupt = false;          // a match reached before the block: decoding stopped
    int hashTable[HASH_SIZE];      // newest word position per word value & 1023
    int hashNext[BLOCK_SIZE * 8];  // next older position of the same bucket
};

// LZW with 9- to 12-bit codes over bytes; the dictionary starts again when
// it is full.
class zkCompressor_LZW : public zkCompressor_BitStream {
public:
    static constexpr int DICTIONARY_SIZE = 4096;
    static constexpr int BLOCK_SIZE = 32767;

    void Init(zkFile* file, bool compress, int wordLength) override;
    void FinishCompression() override;
    int Write(const void* buffer, int length) override;
    int Read(void* buffer, int length) override;

private:
    struct Entry {
        int k;  // the last byte
        int w;  // the code of the prefix, -1 for single bytes
    };

    void ResetDictionary();
    int Lookup(int w, int k) const;
    void AddEntry(int k, int w);
    // Grows the code width when the next code needs it; false when the
    // dictionary had to start again.
    bool GrowWidth();
    // Writes the string of code to the block; returns its first byte.
    int WriteCodeString(int code);
    void DecompressBlock();

    Entry dictionary[DICTIONARY_SIZE];
    zkHashIndex index;
    int nextCode = 0;
    int codeBits = 0;
    uint8_t block[BLOCK_SIZE];
    int blockSize = 0;
    int blockIndex = 0;
    int oldCode = -1;    // encoder: the code of the bytes matched so far
    int prevCode = -1;   // decoder: the previous code
    bool corrupt = false;
};

// Adaptive Huffman coding of bytes. Both sides start from a tree holding
// only the not-yet-transmitted (NYT) leaf and update it identically after
// every byte, so no table is sent: a new byte costs the NYT path and its 8
// bits, a frequent byte a short path.
class zkCompressor_Huffman : public zkCompressor_None {
public:
    static constexpr int MAX_NODES = 768;
    static constexpr int BIT_BUFFER_SIZE = 65536;

    void Init(zkFile* file, bool compress, int wordLength) override;
    void FinishCompression() override;
    float GetCompressionRatio() const override;
    int Write(const void* buffer, int length) override;
    int Read(void* buffer, int length) override;

private:
    struct Node {
        Node* left;
        Node* right;
        Node* parent;
        Node* next;    // towards heavier nodes
        Node* prev;    // towards lighter nodes
        Node** head;   // leader slot of the node's block
        int weight;
        int symbol;    // 0-255 a byte, NYT or INTERNAL
    };
    static constexpr int NYT = 256;
    static constexpr int INTERNAL = 257;

    Node* NewNode(int symbol, int weight);
    Node** NewSlot();
    void FreeSlot(Node** slot);
    void SwapInTree(Node* a, Node* b);
    void SwapInList(Node* a, Node* b);
    void Increment(Node* node);
    void Update(int symbol);

    void PutBit(int bit);
    void PutPath(const Node* node);
    void EncodeByte(int symbol);
    // -1 when the input ended.
    int GetBit();
    int DecodeByte();
    void FlushWholeBytes();

    uint8_t bitBuffer[BIT_BUFFER_SIZE];
    int64_t bitPos = 0;
    int64_t bytesLoaded = 0;
    int64_t blocksLoaded = 0;
    int nodesUsed = 0;
    int slotsUsed = 0;
    int64_t compressedBytes = 0;
    int64_t uncompressedBytes = 0;
    Node* tree = nullptr;
    Node* listHead = nullptr;
    Node* listTail = nullptr;
    Node* leaves[NYT + 1];
    Node** freeSlots = nullptr;   // free leader slots, chained through themselves
    Node nodes[MAX_NODES];
    Node* slots[MAX_NODES];
};

#endif
