#ifndef SOUND_WAVREADER_H
#define SOUND_WAVREADER_H

// Reads the chunk table and the format record of a RIFF/WAVE file; the
// sample loader reads the "data" and "seek" chunks itself once the reader has
// positioned the file. Every size and count comes from an untrusted file:
// chunk sizes are clamped to the bytes the file really holds, and the walk
// skips the pad byte RIFF puts after a chunk of odd size (reading the next
// header one byte early would misread every chunk after it).

#include <cstddef>
#include <cstdint>

class zkFile;

// Wave format tags the loader knows.
enum zkWaveFormatTag : uint16_t {
    WAVE_FORMAT_TAG_PCM = 1,
    WAVE_FORMAT_TAG_ADPCM = 2,           // Microsoft ADPCM
    WAVE_FORMAT_TAG_XMA2 = 0x166,
    WAVE_FORMAT_TAG_EXTENSIBLE = 0xFFFE,  // the published tag (libsndfile, sox and ffmpeg write it)
};

// The "fmt " chunk as stored in the file, and as kept in memory.
struct waveFormat_t {
    uint16_t formatTag;        // 2: zkWaveFormatTag
    uint16_t channels;         // 2
    uint32_t sampleRate;       // 4
    uint32_t avgBytesPerSec;   // 4
    uint16_t blockAlign;       // 2
    uint16_t bitsPerSample;    // 2
    uint16_t extraSize;        // 2: read only for ADPCM, XMA2 and extensible
    uint8_t extra[34];         // 34: the tag's extra bytes
};
static_assert(sizeof(waveFormat_t) == 52);
static_assert(offsetof(waveFormat_t, extra) == 18);

// Byte offsets inside the whole record of the tag-specific fields.
constexpr int ADPCM_SAMPLES_PER_BLOCK_OFFSET = 18;
constexpr int ADPCM_COEFFICIENTS_OFFSET = 22;
constexpr int ADPCM_COEFFICIENT_PAIRS = 7;
constexpr int XMA2_BYTES_PER_BLOCK_OFFSET = 28;
constexpr int XMA2_PLAY_BEGIN_OFFSET = 40;
constexpr int XMA2_PLAY_LENGTH_OFFSET = 44;
constexpr int XMA2_BLOCK_COUNT_OFFSET = 50;
constexpr int EXTENSIBLE_SUBFORMAT_OFFSET = 24;

// Little-endian fields of a format record.
uint16_t WaveFormatU16(const waveFormat_t& format, int byteOffset);
uint32_t WaveFormatU32(const waveFormat_t& format, int byteOffset);

// A chunk identifier: the four characters as a big-endian number.
constexpr uint32_t ChunkId(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

class zkWavReader {
public:
    static constexpr int MAX_CHUNKS = 32;

    zkWavReader() = default;
    zkWavReader(const zkWavReader&) = delete;
    zkWavReader& operator=(const zkWavReader&) = delete;
    ~zkWavReader() { CloseWav(); }

    // Opens through the file system and walks the chunks.
    bool OpenWav(const char* path);
    // As OpenWav on a file already open; the reader owns it from now on.
    bool OpenWavFile(zkFile* openFile, const char* path);
    void CloseWav();
    // Null on success, else the reason the format cannot be used.
    const char* ReadFormat(waveFormat_t& format);
    // The chunk's size with the file positioned at its data; 0 when absent.
    int FindChunk(uint32_t id);
    // Reads a format record from the stream's current position.
    static bool ReadFormatFrom(waveFormat_t& format, zkFile* from);

    zkFile* File() const { return file; }
    int ChunkCount() const { return chunkCount; }

private:
    struct chunk_t {
        uint32_t id;
        uint32_t size;        // clamped to the bytes the file holds after the offset
        uint32_t dataOffset;
    };

    bool Open(zkFile* openFile, const char* path, bool openedByFileSystem);
    bool WalkChunks(const char* path, uint32_t riffSize);

    zkFile* file = nullptr;
    bool fromFileSystem = false;  // closed through the file system, else deleted
    int chunkCount = 0;
    chunk_t chunks[MAX_CHUNKS] = {};
};

#endif
