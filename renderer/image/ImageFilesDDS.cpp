// The DDS reader: the first level of a DXT1 or DXT5 file, decoded to RGBA.

#include <algorithm>
#include <cstring>

#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/DXTCodec.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageProcess.h"

namespace {

// R_DecodeDDS turns bytes in memory into RGBA pixels, and LoadDDS wraps it with file reading and
// optional outputs. The decoder checks the header, then that the data holds enough blocks, and
// only then allocates and runs zkDXTCodec. On success the pixel buffer passes to the caller; when
// a check fails, the pixel pointer stays null.
constexpr int DDS_HEADER_BYTES = 128;
constexpr uint32_t DDS_HEADER_SIZE_FIELD = 124;
constexpr uint32_t DDPF_FOURCC = 4;

// DDS fields are little-endian: bytes 0, 1, 0, 0 give 256. The top byte is cast before its shift,
// since 0x80 or more would not fit a signed int.
uint32_t ReadUInt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Sizes that are not multiples of 4 decode into a buffer padded to whole
// blocks, which is then cropped: the codec works on whole blocks only.
bool R_DecodeDDS(const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height) {
    *pic = nullptr;
    // The length test comes first, so every header read below stays inside the data.
    if (size < DDS_HEADER_BYTES || std::memcmp(data, "DDS ", 4) != 0 ||
        ReadUInt(data + 4) != DDS_HEADER_SIZE_FIELD) {
        return false;
    }
    // Height comes before width in the header. The 64-bit type keeps the rounding below from
    // wrapping for a field near 2^32.
    const int64_t h = ReadUInt(data + 12);
    const int64_t w = ReadUInt(data + 16);
    if ((ReadUInt(data + 80) & DDPF_FOURCC) == 0) {
        return false;
    }
    int blockBytes;
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        blockBytes = zkDXTCodec::DXT1_BLOCK_BYTES;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        blockBytes = zkDXTCodec::DXT5_BLOCK_BYTES;
    } else {
        return false;
    }
    // Rounds up to whole blocks: 10 x 6 pixels need 3 x 2 blocks, which decode to 12 x 8.
    const int64_t blocksWide = std::max<int64_t>(1, (w + 3) / 4);
    const int64_t blocksHigh = std::max<int64_t>(1, (h + 3) / 4);
    // Both block counts are below 2^31, so their product fits; the byte count
    // might not, so compare in blocks.
    if (w < 1 || h < 1 || blocksWide * blocksHigh > (size - DDS_HEADER_BYTES) / blockBytes) {
        return false;
    }
    const int64_t paddedW = blocksWide * 4;
    const int64_t paddedH = blocksHigh * 4;
    uint8_t* padded = R_AllocPixels(paddedW, paddedH);
    if (padded == nullptr) {
        return false;
    }
    zkDXTCodec codec;
    if (blockBytes == zkDXTCodec::DXT1_BLOCK_BYTES) {
        codec.DecompressImageDXT1(data + DDS_HEADER_BYTES, padded, static_cast<int>(paddedW), static_cast<int>(paddedH));
    } else {
        codec.DecompressImageDXT5(data + DDS_HEADER_BYTES, padded, static_cast<int>(paddedW), static_cast<int>(paddedH));
    }
    // With no padding the decoded buffer is handed over as it is, without a second allocation.
    if (paddedW == w && paddedH == h) {
        *pic = padded;
    } else {
        uint8_t* cropped = R_AllocPixels(w, h);
        // Copies the left part of each wanted row: for 10 x 6 out of 12 x 8, 40 of every 48 bytes
        // in the first 6 rows.
        for (int64_t y = 0; y < h; y++) {
            std::memcpy(cropped + y * w * 4, padded + y * paddedW * 4, static_cast<size_t>(w) * 4);
        }
        R_StaticFree(padded);
        *pic = cropped;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// A null pic asks for the timestamp only, and nothing is decoded. The caller's timestamp is left
// alone if the file is not found.
void LoadDDS(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp) {
    if (pic == nullptr) {
        long long stamp = FILE_NOT_FOUND_TIMESTAMP;
        fileSystem->ReadFile(name, nullptr, &stamp);
        if (stamp != FILE_NOT_FOUND_TIMESTAMP && timestamp != nullptr) {
            *timestamp = stamp;
        }
        return;
    }
    void* buffer = nullptr;
    long long stamp = FILE_NOT_FOUND_TIMESTAMP;
    const int size = fileSystem->ReadFile(name, &buffer, &stamp);
    if (buffer == nullptr) {
        return;
    }
    // Set before decoding, so a file that exists but cannot be decoded still reports its time.
    if (timestamp != nullptr) {
        *timestamp = stamp;
    }
    int w = 0;
    int h = 0;
    // The result is not needed: on a refused file pic is null and w and h stay 0, which is what
    // the caller then sees.
    R_DecodeDDS(static_cast<const uint8_t*>(buffer), size, pic, &w, &h);
    fileSystem->FreeFile(buffer);
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}
