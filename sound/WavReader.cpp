/*
 * Opens a WAV file, records where its chunks lie and decodes the format record. Both open calls
 * release any earlier file first; Open then checks the RIFF header and WalkChunks fills the chunk
 * table without reading chunk data. FindChunk looks up that table and moves the shared file
 * position, so a chunk must be read before the next lookup. ReadFormat builds on it, while
 * ReadFormatFrom takes the record straight from a stream. CloseWav resets the state and serves the
 * failure paths too.
 */
#include "sound/WavReader.h"

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"

namespace {

constexpr int RIFF_HEADER_BYTES = 12;
constexpr int CHUNK_HEADER_BYTES = 8;
constexpr int FORMAT_BASE_BYTES = 16;
// Two 16-bit fields and 7 coefficient pairs of 4 bytes each: 2 + 2 + 28 = 32.
constexpr uint16_t ADPCM_EXTRA_BYTES = 32;
constexpr uint16_t XMA2_EXTRA_BYTES = 34;
constexpr uint16_t EXTENSIBLE_EXTRA_BYTES = 22;
constexpr uint32_t MIN_RIFF_SIZE = 4;
constexpr uint32_t FORMAT_CHUNK_ID = ChunkId("fmt ");

// The published PCM sub-format identifier of extensible files.
constexpr uint8_t PCM_SUBFORMAT[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint32_t LittleU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Chunk identifiers are built in this order to match ChunkId: the bytes 66 6D 74 20 give
// 0x666D7420, the value of "fmt ".
uint32_t BigU32(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

uint16_t ExpectedExtraSize(uint16_t tag) {
    switch (tag) {
        case WAVE_FORMAT_TAG_ADPCM:
            return ADPCM_EXTRA_BYTES;
        case WAVE_FORMAT_TAG_XMA2:
            return XMA2_EXTRA_BYTES;
        case WAVE_FORMAT_TAG_EXTENSIBLE:
            return EXTENSIBLE_EXTRA_BYTES;
        default:
            return 0;
    }
}

bool IsPcmSubformat(const waveFormat_t& format) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&format);
    return std::memcmp(bytes + EXTENSIBLE_SUBFORMAT_OFFSET, PCM_SUBFORMAT, sizeof(PCM_SUBFORMAT)) == 0;
}

// Reads the extra size and, when it is the tag's, the extra bytes. False on
// a short read or another size.
bool ReadExtra(waveFormat_t& format, zkFile* from) {
    uint8_t sizeBytes[2];
    if (from->Read(sizeBytes, 2) != 2) {
        return false;
    }
    format.extraSize = static_cast<uint16_t>(sizeBytes[0] | (sizeBytes[1] << 8));
    // This test must precede the read below: the largest accepted size, 34 for XMA2, just fills
    // extra, and a larger one from the file never reaches the read.
    if (format.extraSize != ExpectedExtraSize(format.formatTag)) {
        return false;
    }
    return from->Read(format.extra, format.extraSize) == format.extraSize;
}

}  // namespace

// byteOffset counts from the start of the record, not of extra: offset 18 reads extra[0] and
// extra[1]. The last valid offset is 50.
uint16_t WaveFormatU16(const waveFormat_t& format, int byteOffset) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&format) + byteOffset;
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t WaveFormatU32(const waveFormat_t& format, int byteOffset) {
    return LittleU32(reinterpret_cast<const uint8_t*>(&format) + byteOffset);
}

bool zkWavReader::OpenWav(const char* path) {
    CloseWav();
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    zkFile* opened = zkLib::fileSystem->OpenFileRead(path);
    if (opened == nullptr) {
        return false;
    }
    return Open(opened, path, true);
}

bool zkWavReader::OpenWavFile(zkFile* openFile, const char* path) {
    CloseWav();
    return Open(openFile, path, false);
}

bool zkWavReader::Open(zkFile* openFile, const char* path, bool openedByFileSystem) {
    // Ownership is taken before the first check, so CloseWav can release the file on each failure
    // below.
    file = openFile;
    fromFileSystem = openedByFileSystem;
    if (file->Length() <= 0) {
        CloseWav();
        return false;
    }
    uint8_t header[RIFF_HEADER_BYTES];
    const bool complete = file->Read(header, RIFF_HEADER_BYTES) == RIFF_HEADER_BYTES;
    const uint32_t riffSize = complete ? LittleU32(header + 4) : 0;
    if (!complete || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0 ||
        riffSize < MIN_RIFF_SIZE) {
        CloseWav();
        common->Warning("Header is not RIFF WAVE in %s", path);
        return false;
    }
    return WalkChunks(path, riffSize);
}

bool zkWavReader::WalkChunks(const char* path, uint32_t riffSize) {
    const int64_t fileLength = file->Length();
    // The RIFF size leaves out the first 8 bytes of the file. With a size of 136 the end is 144: a
    // 16-byte format chunk at 12 leads to 36, and a 100-byte data chunk there leads to 144, where
    // the walk stops.
    const int64_t end = static_cast<int64_t>(riffSize) + CHUNK_HEADER_BYTES;
    int64_t position = RIFF_HEADER_BYTES;
    while (position < end) {
        uint8_t header[CHUNK_HEADER_BYTES];
        const int got = file->Read(header, CHUNK_HEADER_BYTES);
        // A file that ends exactly between two chunks ends the walk quietly, even before the
        // declared end; the chunks found so far are kept.
        if (got != CHUNK_HEADER_BYTES) {
            if (got > 0) {
                common->Warning("WAV %s is cut short inside a chunk header", path);
            }
            return true;
        }
        // Tested only after a full header was read, so a file with exactly 32 chunks is accepted
        // and a 33rd header rejects it.
        if (chunkCount == MAX_CHUNKS) {
            CloseWav();
            common->Warning("More than %d chunks in %s", MAX_CHUNKS, path);
            return false;
        }
        const uint32_t size = LittleU32(header + 4);
        const int64_t dataOffset = position + CHUNK_HEADER_BYTES;
        const int64_t available = fileLength > dataOffset ? fileLength - dataOffset : 0;
        chunks[chunkCount++] = {BigU32(header), static_cast<uint32_t>(size < available ? size : available),
                                static_cast<uint32_t>(dataOffset)};
        // RIFF pads a chunk of odd size to an even length.
        position = dataOffset + size + (size & 1);
        // The declared size moves the position, which can therefore pass the file's end. A 5-byte
        // chunk at 20 in a 25-byte file gives 26: just the pad byte is absent, no data is lost and
        // no warning is given.
        if (position > fileLength) {
            // What the file holds is kept; the loss is told once.
            if (dataOffset + size > fileLength) {
                common->Warning("WAV %s is cut short: chunk '%.4s' declares %u bytes, %lld follow", path,
                                reinterpret_cast<const char*>(header), size, static_cast<long long>(available));
            }
            return true;
        }
        file->Seek(static_cast<long>(position), FS_SEEK_SET);
    }
    return true;
}

void zkWavReader::CloseWav() {
    if (file != nullptr) {
        if (fromFileSystem) {
            zkLib::fileSystem->CloseFile(file);
        } else {
            delete file;
        }
        file = nullptr;
    }
    fromFileSystem = false;
    // With no chunks left, FindChunk returns 0 without touching the null file.
    chunkCount = 0;
}

const char* zkWavReader::ReadFormat(waveFormat_t& format) {
    // PCM stops after 16 bytes, so clearing first leaves its extraSize and extra at zero.
    std::memset(&format, 0, sizeof(format));
    const int size = FindChunk(FORMAT_CHUNK_ID);
    // An empty format chunk also gives 0 and is reported like an absent one.
    if (size == 0) {
        return "No format chunk";
    }
    if (size < FORMAT_BASE_BYTES) {
        return "Format chunk too small";
    }
    if (file->Read(&format, FORMAT_BASE_BYTES) != FORMAT_BASE_BYTES) {
        return "Format chunk too small";
    }
    switch (format.formatTag) {
        case WAVE_FORMAT_TAG_PCM:
            return nullptr;
        case WAVE_FORMAT_TAG_ADPCM:
            return ReadExtra(format, file) ? nullptr : "Incorrect number of coefficients in ADPCM file";
        case WAVE_FORMAT_TAG_XMA2:
            return ReadExtra(format, file) ? nullptr : "Incorrect chunk size in XMA2 file";
        case WAVE_FORMAT_TAG_EXTENSIBLE:
            if (!ReadExtra(format, file)) {
                return "Incorrect chunk size in extensible wave file";
            }
            return IsPcmSubformat(format) ? nullptr : "Unsupported Extensible format";
        default:
            return "Unknown wave format tag";
    }
}

int zkWavReader::FindChunk(uint32_t id) {
    for (int i = 0; i < chunkCount; i++) {
        if (chunks[i].id == id) {
            file->Seek(static_cast<long>(chunks[i].dataOffset), FS_SEEK_SET);
            return static_cast<int>(chunks[i].size);
        }
    }
    return 0;
}

// Applies the same tag rules as ReadFormat, but gives no reason on failure and looks up no chunk:
// the stream must already stand at the record.
bool zkWavReader::ReadFormatFrom(waveFormat_t& format, zkFile* from) {
    if (from->Read(&format, FORMAT_BASE_BYTES) != FORMAT_BASE_BYTES) {
        return false;
    }
    switch (format.formatTag) {
        case WAVE_FORMAT_TAG_PCM:
            return true;
        case WAVE_FORMAT_TAG_ADPCM:
        case WAVE_FORMAT_TAG_XMA2:
            return ReadExtra(format, from);
        case WAVE_FORMAT_TAG_EXTENSIBLE:
            return ReadExtra(format, from) && IsPcmSubformat(format);
        default:
            return false;
    }
}
