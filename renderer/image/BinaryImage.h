#ifndef RENDERER_IMAGE_BINARYIMAGE_H
#define RENDERER_IMAGE_BINARYIMAGE_H

// The finished level records of an image: built from pixels (mip levels,
// format packing, DXT compression) or read from its cache file, then
// uploaded. Building is pure, so most of the load path is tested without
// GL; the cache file ("generated/images/<cache name>.bimage") lets later
// runs skip decoding and compression.
//
// The cache file is big-endian: a 36-byte header (8-byte source timestamp,
// magic, type, format, colour layout, width, height, levels), then per level
// a 20-byte record (level, face, width, height, data size) and the data.
// Every count and size read from it is checked against the header before it
// is trusted, so a damaged file is refused instead of misread.

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/image/ImageTypes.h"

class zkFile;

struct binaryImageLevel_t {
    int32_t level = 0;      // 0 = full size
    int32_t face = 0;       // 0 for 2D, 0 to 5 for cube faces
    int32_t width = 0;      // pixels of this level
    int32_t height = 0;
    int32_t dataSize = 0;   // bytes
    std::vector<uint8_t> data;
};

struct bimageHeader_t {
    long long sourceFileTime = 0;
    uint32_t headerMagic = 0;
    int32_t textureType = IT_NONE;
    int32_t format = FMT_NONE;
    int32_t colorFormat = COLOR_DEFAULT;
    int32_t width = 0;
    int32_t height = 0;
    int32_t levels = 0;
};

constexpr uint32_t BIMAGE_MAGIC = 0x0A4D4942;  // 0x0A 'M' 'I' 'B'
constexpr int BIMAGE_HEADER_BYTES = 36;
constexpr int BIMAGE_LEVEL_BYTES = 20;

class zkBinaryImage {
public:
    explicit zkBinaryImage(const char* cacheName = "") : name(cacheName) {}

    // Fills header and levels of a 2D image from RGBA pixels (kept by the
    // caller). May turn the format into FMT_RGBA8 and the layout into
    // COLOR_DEFAULT.
    void Build2DFromPixels(const uint8_t* pixels, int width, int height, int levels, imageFormat_t& format,
                           imageColorLayout_t& colorFormat, bool gammaMips);
    // The same for six square faces; records are ordered level by level with
    // the six faces of one level together.
    void BuildCubeFromPixels(const uint8_t* const faces[CUBE_FACES], int size, int levels,
                             imageFormat_t& format, bool gammaMips);

    // "generated/images/<cache name>.bimage", with "(" and "," made folders,
    // ")" and blanks removed and letters lowered.
    static std::string GeneratedFileName(const char* cacheName);
    // The cache file's timestamp, or FILE_NOT_FOUND_TIMESTAMP when it is
    // missing, damaged or (outside production mode) stale.
    long long LoadGeneratedFile(long long sourceTime);
    bool ReadFromFile(zkFile* file, long long sourceTime);
    // The written file's timestamp, or FILE_NOT_FOUND_TIMESTAMP.
    long long WriteGeneratedFile(long long sourceTime);

    const bimageHeader_t& Header() const { return header; }
    std::vector<binaryImageLevel_t>& Levels() { return levels; }
    const std::vector<binaryImageLevel_t>& Levels() const { return levels; }
    void SetName(const char* cacheName) { name = cacheName; }
    const std::string& Name() const { return name; }

private:
    void PackLevel(binaryImageLevel_t& record, const uint8_t* pixels, imageFormat_t& format,
                   imageColorLayout_t& colorFormat);
    bool ValidHeader() const;

    std::string name;
    bimageHeader_t header;
    std::vector<binaryImageLevel_t> levels;
};

// Format, colour layout, gamma flag and (for fonts) levels from the usage;
// applied only while opts.format is FMT_NONE.
void R_ChooseFormatForUsage(imageUsage_t usage, imageOptions_t& opts);

// Mip levels for a size: 1 for linear and nearest filters; otherwise one
// per halving, stopping for DXT formats where a side stops being a multiple
// of 4.
int R_ComputeLevelCount(int width, int height, imageFilter_t filter, imageFormat_t format);

// The image name with "#__<usage><cubeFiles>" before its extension.
std::string R_ImageCacheName(const char* imageName, imageUsage_t usage, cubeFiles_t cubeFiles);

#endif
