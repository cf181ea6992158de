// The binary image cache file: names, reading with validation, writing.

#include <algorithm>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/image/BinaryImage.h"
#include "renderer/image/DXTCodec.h"

namespace {

// Saves finished image levels to a cache file and loads them back. Both directions use the same
// fixed byte offsets and convert to and from big-endian order in small raw buffers. Loading checks
// the header first, then derives from it what each level record must contain and stops at the
// first mismatch. Both public entry points build the path from the image's name and report failure
// with FILE_NOT_FOUND_TIMESTAMP.
constexpr int MAX_BIMAGE_LEVELS = 32;
// No image the level builder writes is this wide; a larger side from a
// damaged file would overflow the expected data size.
constexpr int MAX_BIMAGE_SIDE = 32768;

void StoreInt32(uint8_t* out, int32_t value) {
    std::memcpy(out, &value, 4);
    BigEndianRevBytes(out, 4, 1);
}

// Converts a local copy, so the raw buffer stays as read; memcpy also makes any byte offset
// usable, whatever its alignment.
int32_t LoadInt32(const uint8_t* in) {
    uint8_t bytes[4];
    std::memcpy(bytes, in, 4);
    BigEndianRevBytes(bytes, 4, 1);
    int32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// The formats the level builder writes, and so the only ones a cache holds.
bool IsPackedFormat(int32_t format) {
    switch (format) {
        case FMT_RGBA8:
        case FMT_ALPHA:
        case FMT_L8A8:
        case FMT_LUM8:
        case FMT_INT8:
        case FMT_DXT1:
        case FMT_DXT5:
        case FMT_RGB565:
            return true;
        default:
            return false;
    }
}

// Works in 64 bits because the largest accepted side, 32768 squared at 32 bits per pixel, is 2^35
// bits. DXT counts whole blocks: a 6 by 6 DXT1 level has 2 * 2 blocks of 8 bytes, so 32 bytes.
long long ExpectedDataSize(int32_t format, int32_t width, int32_t height) {
    const long long w = width;
    const long long h = height;
    if (format == FMT_DXT1 || format == FMT_DXT5) {
        const int blockBytes = format == FMT_DXT1 ? zkDXTCodec::DXT1_BLOCK_BYTES : zkDXTCodec::DXT5_BLOCK_BYTES;
        return ((w + 3) / 4) * ((h + 3) / 4) * blockBytes;
    }
    return w * h * R_BitsPerPixel(static_cast<imageFormat_t>(format)) / 8;
}

// A record's side: the level's own, or a whole block for DXT levels smaller
// than one (cube maps store those tiled).
bool ValidSide(int32_t recordSide, int32_t levelSide, int32_t format) {
    if (recordSide == levelSide) {
        return true;
    }
    return (format == FMT_DXT1 || format == FMT_DXT5) && levelSide < 4 && recordSide == 4;
}

}  // namespace

std::string zkBinaryImage::GeneratedFileName(const char* cacheName) {
    std::string out = "generated/images/";
    for (const char* p = cacheName; *p != '\0'; p++) {
        const char c = *p;
        // "makeAlpha(textures/A B, c)" becomes "generated/images/makealpha/textures/ab/c.bimage".
        // Names that differ only in case, blanks or closing brackets share one file.
        if (c == '(' || c == ',') {
            out += '/';
        } else if (c != ')' && c != ' ') {
            // The cast keeps bytes above 127 from reaching CharToLower as negative numbers.
            out += static_cast<char>(zkStr::CharToLower(static_cast<unsigned char>(c)));
        }
    }
    out += ".bimage";
    return out;
}

bool zkBinaryImage::ValidHeader() const {
    if (header.headerMagic != BIMAGE_MAGIC) {
        return false;
    }
    if (header.textureType != IT_2D && header.textureType != IT_CUBE) {
        return false;
    }
    // The layout is checked as a range, so this relies on COLOR_DEFAULT being the first value of
    // its enum and COLOR_GREEN_ALPHA the last.
    if (!IsPackedFormat(header.format) || header.colorFormat < COLOR_DEFAULT ||
        header.colorFormat > COLOR_GREEN_ALPHA) {
        return false;
    }
    // With at most 32 levels, ReadFromFile shifts the sides by at most 31, which is still defined
    // for a 32-bit int.
    if (header.width < 1 || header.height < 1 || header.width > MAX_BIMAGE_SIDE || header.height > MAX_BIMAGE_SIDE ||
        header.levels < 1 || header.levels > MAX_BIMAGE_LEVELS) {
        return false;
    }
    return header.textureType != IT_CUBE || header.width == header.height;
}

// Fills the header and levels as it goes, so a false return can leave them partly filled;
// LoadGeneratedFile then clears the levels. The file stays open for the caller to close.
bool zkBinaryImage::ReadFromFile(zkFile* file, long long sourceTime) {
    uint8_t raw[BIMAGE_HEADER_BYTES];
    if (file->Read(raw, BIMAGE_HEADER_BYTES) != BIMAGE_HEADER_BYTES) {
        return false;
    }
    // The timestamp is one 8-byte value and is converted as such, in place; the seven fields after
    // it are 4 bytes each.
    BigEndianRevBytes(raw, 8, 1);
    std::memcpy(&header.sourceFileTime, raw, 8);
    header.headerMagic = static_cast<uint32_t>(LoadInt32(raw + 8));
    header.textureType = LoadInt32(raw + 12);
    header.format = LoadInt32(raw + 16);
    header.colorFormat = LoadInt32(raw + 20);
    header.width = LoadInt32(raw + 24);
    header.height = LoadInt32(raw + 28);
    header.levels = LoadInt32(raw + 32);
    if (!ValidHeader()) {
        return false;
    }
    if (header.sourceFileTime != sourceTime && !fileSystem->IsProductionMode()) {
        return false;
    }
    const int faces = header.textureType == IT_CUBE ? CUBE_FACES : 1;
    // ValidHeader has already limited the level count, so this makes at most 32 * 6 = 192 records.
    levels.assign(static_cast<size_t>(header.levels) * faces, binaryImageLevel_t{});
    for (size_t i = 0; i < levels.size(); i++) {
        binaryImageLevel_t& record = levels[i];
        uint8_t rawLevel[BIMAGE_LEVEL_BYTES];
        if (file->Read(rawLevel, BIMAGE_LEVEL_BYTES) != BIMAGE_LEVEL_BYTES) {
            return false;
        }
        record.level = LoadInt32(rawLevel);
        record.face = LoadInt32(rawLevel + 4);
        record.width = LoadInt32(rawLevel + 8);
        record.height = LoadInt32(rawLevel + 12);
        record.dataSize = LoadInt32(rawLevel + 16);
        // Records come level by level with the faces together: in a cube map, record 8 must be
        // level 8 / 6 = 1 and face 8 % 6 = 2.
        const int expectedLevel = static_cast<int>(i) / faces;
        const int32_t levelWidth = std::max(1, header.width >> expectedLevel);
        const int32_t levelHeight = std::max(1, header.height >> expectedLevel);
        // The size must equal the computed one exactly, which also rules out a negative dataSize
        // before it is cast for the resize below.
        if (record.level != expectedLevel || record.face != static_cast<int>(i) % faces ||
            !ValidSide(record.width, levelWidth, header.format) ||
            !ValidSide(record.height, levelHeight, header.format) ||
            record.dataSize != ExpectedDataSize(header.format, record.width, record.height)) {
            return false;
        }
        // The data must be in the file before it is allocated.
        if (record.dataSize > file->Length() - file->Tell()) {
            return false;
        }
        record.data.resize(static_cast<size_t>(record.dataSize));
        if (file->Read(record.data.data(), record.dataSize) != record.dataSize) {
            return false;
        }
    }
    return true;
}

long long zkBinaryImage::LoadGeneratedFile(long long sourceTime) {
    const std::string fileName = GeneratedFileName(name.c_str());
    zkFile* file = fileSystem->OpenFileRead(fileName.c_str());
    if (file == nullptr) {
        return FILE_NOT_FOUND_TIMESTAMP;
    }
    long long timestamp = FILE_NOT_FOUND_TIMESTAMP;
    if (ReadFromFile(file, sourceTime)) {
        // The result is the cache file's own time, not the source time stored inside it.
        timestamp = file->Timestamp();
    } else {
        levels.clear();
    }
    fileSystem->CloseFile(file);
    return timestamp;
}

long long zkBinaryImage::WriteGeneratedFile(long long sourceTime) {
    const std::string fileName = GeneratedFileName(name.c_str());
    zkFile* file = fileSystem->OpenFileWrite(fileName.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Warning("zkBinaryImage: Could not open file '%s'", fileName.c_str());
        return FILE_NOT_FOUND_TIMESTAMP;
    }
    common->Printf("Writing %s\n", fileName.c_str());
    // The builders reset the header and leave these two fields at zero, so they are filled in just
    // before writing; a file without the magic would be refused on loading.
    header.headerMagic = BIMAGE_MAGIC;
    header.sourceFileTime = sourceTime;
    uint8_t raw[BIMAGE_HEADER_BYTES];
    std::memcpy(raw, &header.sourceFileTime, 8);
    // Only the copy in raw changes byte order; the header keeps its native value.
    BigEndianRevBytes(raw, 8, 1);
    StoreInt32(raw + 8, static_cast<int32_t>(header.headerMagic));
    StoreInt32(raw + 12, header.textureType);
    StoreInt32(raw + 16, header.format);
    StoreInt32(raw + 20, header.colorFormat);
    StoreInt32(raw + 24, header.width);
    StoreInt32(raw + 28, header.height);
    StoreInt32(raw + 32, header.levels);
    file->Write(raw, BIMAGE_HEADER_BYTES);
    // Records go out in the order of the vector, which the builders lay out just as ReadFromFile
    // expects.
    for (const binaryImageLevel_t& record : levels) {
        uint8_t rawLevel[BIMAGE_LEVEL_BYTES];
        StoreInt32(rawLevel, record.level);
        StoreInt32(rawLevel + 4, record.face);
        StoreInt32(rawLevel + 8, record.width);
        StoreInt32(rawLevel + 12, record.height);
        StoreInt32(rawLevel + 16, record.dataSize);
        file->Write(rawLevel, BIMAGE_LEVEL_BYTES);
        file->Write(record.data.data(), record.dataSize);
    }
    // Flushed before the timestamp is read, so that the time belongs to the file with its data
    // written.
    file->ForceFlush();
    const long long timestamp = file->Timestamp();
    fileSystem->CloseFile(file);
    return timestamp;
}
