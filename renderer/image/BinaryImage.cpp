// Level records from pixels: colour layout, format packing, DXT compression
// and the mip chain; plus the format and level choices by usage.

#include "renderer/image/BinaryImage.h"

#include <algorithm>
#include <cstring>

#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/image/DXTCodec.h"
#include "renderer/image/ImageProcess.h"

namespace {

// Turns RGBA pixels into packed mip levels. A build copies the source, then alternates between
// packing the current pixels into a record and halving them for the next one; the 2D path also
// rearranges the colour channels once before the first level. Packing may replace the requested
// format or colour layout, and the change goes back to the caller through references. The helpers
// for usage, level count and cache name decide what to build and under which name it is cached.
constexpr int FONT_LEVELS = 4;
constexpr int DXT_BLOCK_SIDE = 4;

// Rounds up to a multiple of 4: 5 gives 8 & ~3 = 8, while 8 gives 11 & ~3 = 8 and stays as it is.
int PadToBlock(int side) {
    return (side + 3) & ~3;
}

bool IsDXT(imageFormat_t format) {
    return format == FMT_DXT1 || format == FMT_DXT5;
}

// Owns one level's RGBA pixels while the chain is walked.
struct pixelBuffer {
    uint8_t* data = nullptr;
    ~pixelBuffer() { R_StaticFree(data); }
    // Takes ownership of next and frees the pixels it replaces. A null next leaves the current
    // pixels in place, so the chain still has a buffer to read and the destructor frees exactly
    // one.
    void Replace(uint8_t* next) {
        if (next != nullptr) {
            R_StaticFree(data);
            data = next;
        }
    }
};

// The builders work on this copy, so the layout change and the halvings leave the caller's pixels
// alone. The caller owns the result, which is null when the allocation fails.
uint8_t* CopyPixels(const uint8_t* pixels, int width, int height) {
    uint8_t* copy = R_AllocPixels(width, height);
    if (copy != nullptr) {
        std::memcpy(copy, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    return copy;
}

// Rearranges channels in place. It runs once, before the mip chain, so the smaller levels are
// averaged from pixels that already have the final layout.
void ApplyColorLayout(uint8_t* pixels, size_t count, imageColorLayout_t layout) {
    if (layout == COLOR_YCOCG) {
        // The conversion handles pixels one by one, so the whole image can be passed as a single
        // row of count pixels.
        zkDXTCodec().ConvertRGBToCoCgY(pixels, pixels, static_cast<int>(count), 1);
        return;
    }
    for (size_t i = 0; i < count; i++) {
        uint8_t* p = pixels + i * 4;
        if (layout == COLOR_NORMAL_AG && !image_highQualityCompression.GetBool()) {
            // The high-quality normal encoder moves X itself.
            p[3] = p[0];
            // Red may be cleared only now that alpha holds its value. Red and blue become
            // constant, which lets the fast normal encoder spend the colour block on green alone.
            p[0] = 0;
            p[2] = 0;
        } else if (layout == COLOR_GREEN_ALPHA) {
            // Alpha moves to green, the channel with six bits in a 565 endpoint against five for
            // red and blue. It must be read before it is cleared below.
            p[1] = p[3];
            p[0] = 0;
            p[2] = 0;
            p[3] = 0;
        }
    }
}

uint8_t* NextLevel(const uint8_t* pixels, int width, int height, bool gammaMips) {
    return gammaMips ? R_HalveGamma(pixels, width, height) : R_HalveBox(pixels, width, height);
}

// DXT encoders need whole blocks: a level of another size is copied into a
// zero-filled padded buffer first (the record keeps the real size).
std::vector<uint8_t> PaddedForBlocks(const uint8_t* pixels, int width, int height) {
    const int paddedW = PadToBlock(width);
    const int paddedH = PadToBlock(height);
    // A 5 by 3 level becomes 8 by 4, or 128 bytes. Source rows of 20 bytes land 32 bytes apart,
    // and the zeros fill the right and bottom edges. A level already made of whole blocks is
    // copied unchanged.
    std::vector<uint8_t> padded(static_cast<size_t>(paddedW) * paddedH * 4, 0);
    for (int y = 0; y < height; y++) {
        std::memcpy(&padded[static_cast<size_t>(y) * paddedW * 4], pixels + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
    }
    return padded;
}

}  // namespace

void R_ChooseFormatForUsage(imageUsage_t usage, imageOptions_t& opts) {
    if (opts.format != FMT_NONE) {
        return;
    }
    // Reached only when the usage decides the format, so a layout set by the caller is dropped
    // here. A caller that chose a format returned above with its layout, levels and gamma flag
    // untouched.
    opts.colorFormat = COLOR_DEFAULT;
    switch (usage) {
        case IU_FONT:
            opts.format = FMT_DXT1;
            opts.colorFormat = COLOR_GREEN_ALPHA;
            opts.levels = FONT_LEVELS;
            opts.gammaMipmaps = true;
            break;
        case IU_LIGHT:
            opts.format = FMT_RGB565;
            opts.gammaMipmaps = true;
            break;
        case IU_INTENSITY_TABLE:
            opts.format = FMT_INT8;
            break;
        case IU_ALPHA_TABLE:
            opts.format = FMT_ALPHA;
            break;
        case IU_COLOR_TABLE:
        case IU_SCRATCH:
            opts.format = FMT_RGBA8;
            break;
        case IU_DEPTH:
            opts.format = FMT_DEPTH;
            break;
        default:
            opts.format = FMT_RGBA8;
            // Gamma mips are switched off explicitly here, while the table, scratch and depth
            // cases above leave the caller's flag as it was.
            opts.gammaMipmaps = false;
            break;
    }
}

int R_ComputeLevelCount(int width, int height, imageFilter_t filter, imageFormat_t format) {
    if (filter == IF_LINEAR || filter == IF_NEAREST) {
        return 1;
    }
    int levels = 1;
    int w = width;
    int h = height;
    while (w > 1 || h > 1) {
        // A side can reach 0 while the other is still being halved: 8 by 2 goes to 4 by 1, 2 by 0
        // and 1 by 0, which counts 4 levels. The 2D builder clamps its sides to 1 instead.
        w >>= 1;
        h >>= 1;
        // The test looks at the halved size before counting it, so the full size counts even if it
        // is no multiple of 4. A 64 by 16 DXT image counts 32 by 8 and 16 by 4, then stops at 8 by
        // 2 with 3 levels.
        if (IsDXT(format) && (w % DXT_BLOCK_SIDE != 0 || h % DXT_BLOCK_SIDE != 0)) {
            break;
        }
        levels++;
    }
    return levels;
}

std::string R_ImageCacheName(const char* imageName, imageUsage_t usage, cubeFiles_t cubeFiles) {
    std::string name = imageName;
    std::string extension;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    // A dot before the last slash belongs to a folder, so "a.b/c" has no extension. With usage 3
    // and cube layout 0, "textures/wall.tga" becomes "textures/wall#__0300.tga".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = name.substr(dot);
        name.erase(dot);
    }
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "#__%02d%02d", static_cast<int>(usage), static_cast<int>(cubeFiles));
    return name + suffix + extension;
}

// Packs one level whose width and height the caller has already set in the record. The format and
// layout are references, so a fallback chosen for the first level also holds for the later ones,
// and the header is changed along with them.
void zkBinaryImage::PackLevel(binaryImageLevel_t& record, const uint8_t* pixels, imageFormat_t& format,
                              imageColorLayout_t& colorFormat) {
    const int w = record.width;
    const int h = record.height;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const bool hq = image_highQualityCompression.GetBool();
    zkDXTCodec codec;
    if (IsDXT(format)) {
        const std::vector<uint8_t> padded = PaddedForBlocks(pixels, w, h);
        const int paddedW = PadToBlock(w);
        const int paddedH = PadToBlock(h);
        const size_t paddedPixels = static_cast<size_t>(paddedW) * paddedH;
        // A DXT1 block stores 16 pixels in 8 bytes and a DXT5 block in 16, hence half a byte or
        // one byte per padded pixel. A 5 by 3 level pads to 32 pixels and takes 16 or 32 bytes.
        record.data.assign(format == FMT_DXT1 ? paddedPixels / 2 : paddedPixels, 0);
        uint8_t* out = record.data.data();
        if (format == FMT_DXT1) {
            hq ? codec.CompressImageDXT1HQ(padded.data(), out, paddedW, paddedH)
               : codec.CompressImageDXT1Fast(padded.data(), out, paddedW, paddedH);
        } else if (colorFormat == COLOR_NORMAL_AG) {
            hq ? codec.CompressNormalMapDXT5HQ(padded.data(), out, paddedW, paddedH)
               : codec.CompressNormalMapDXT5Fast(padded.data(), out, paddedW, paddedH);
        } else if (colorFormat == COLOR_YCOCG) {
            hq ? codec.CompressYCoCgDXT5HQ(padded.data(), out, paddedW, paddedH)
               : codec.CompressYCoCgDXT5Fast(padded.data(), out, paddedW, paddedH);
        } else {
            // DXT5 has special encoders for two layouts only; with another one the level is
            // encoded as plain colour, and both the caller's value and the header say so.
            colorFormat = COLOR_DEFAULT;
            header.colorFormat = COLOR_DEFAULT;
            hq ? codec.CompressImageDXT5HQ(padded.data(), out, paddedW, paddedH)
               : codec.CompressImageDXT5Fast(padded.data(), out, paddedW, paddedH);
        }
    } else if (format == FMT_LUM8 || format == FMT_INT8 || format == FMT_ALPHA) {
        const int channel = format == FMT_ALPHA ? 3 : 0;
        record.data.resize(count);
        for (size_t i = 0; i < count; i++) {
            record.data[i] = pixels[i * 4 + channel];
        }
    } else if (format == FMT_L8A8) {
        record.data.resize(count * 2);
        for (size_t i = 0; i < count; i++) {
            record.data[i * 2 + 0] = pixels[i * 4 + 0];
            record.data[i * 2 + 1] = pixels[i * 4 + 3];
        }
    } else if (format == FMT_RGB565) {
        record.data.resize(count * 2);
        for (size_t i = 0; i < count; i++) {
            const uint8_t* p = pixels + i * 4;
            // Keeps the top 5, 6 and 5 bits: (255, 128, 0) gives 31 << 11 | 32 << 5 = 0xFC00,
            // stored as FC then 00.
            const int value = (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3);
            record.data[i * 2 + 0] = static_cast<uint8_t>(value >> 8);  // high byte first
            record.data[i * 2 + 1] = static_cast<uint8_t>(value & 0xFF);
        }
    } else {
        // Any format without a packer above is stored as RGBA8. The header has to change too,
        // because reading the cache computes the expected data size from the header's format.
        format = FMT_RGBA8;
        header.format = FMT_RGBA8;
        record.data.assign(pixels, pixels + count * 4);
    }
    record.dataSize = static_cast<int32_t>(record.data.size());
}

void zkBinaryImage::Build2DFromPixels(const uint8_t* pixels, int width, int height, int numLevels,
                                      imageFormat_t& format, imageColorLayout_t& colorFormat, bool gammaMips) {
    pixelBuffer work;
    work.data = CopyPixels(pixels, width, height);
    // Returning before the header is touched leaves the object as it was before the call.
    if (work.data == nullptr) {
        return;
    }
    ApplyColorLayout(work.data, static_cast<size_t>(width) * static_cast<size_t>(height), colorFormat);
    header = bimageHeader_t{};
    header.textureType = IT_2D;
    header.format = format;
    header.colorFormat = colorFormat;
    header.width = width;
    header.height = height;
    header.levels = numLevels;
    levels.assign(static_cast<size_t>(std::max(0, numLevels)), binaryImageLevel_t{});
    int w = width;
    int h = height;
    for (int i = 0; i < numLevels; i++) {
        binaryImageLevel_t& record = levels[i];
        record.level = i;
        record.width = w;
        record.height = h;
        PackLevel(record, work.data, format, colorFormat);
        // A chain longer than the halvings (a font's fixed four levels on a
        // tiny image) repeats the 1 by 1 level.
        work.Replace(NextLevel(work.data, w, h, gammaMips));
        // The sides shrink only after NextLevel has used them as the size of the pixels it halves.
        // Odd sides round down, so 5 becomes 2.
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
}

void zkBinaryImage::BuildCubeFromPixels(const uint8_t* const faces[CUBE_FACES], int size, int numLevels,
                                        imageFormat_t& format, bool gammaMips) {
    // Cube maps are stored as DXT or RGBA8 only, and the caller sees the replaced format.
    if (!IsDXT(format)) {
        format = FMT_RGBA8;
    }
    header = bimageHeader_t{};
    header.textureType = IT_CUBE;
    header.format = format;
    header.colorFormat = COLOR_DEFAULT;
    header.width = size;
    header.height = size;
    header.levels = numLevels;
    levels.assign(static_cast<size_t>(std::max(0, numLevels)) * CUBE_FACES, binaryImageLevel_t{});
    zkDXTCodec codec;
    for (int face = 0; face < CUBE_FACES; face++) {
        pixelBuffer work;
        work.data = CopyPixels(faces[face], size, size);
        if (work.data == nullptr) {
            return;
        }
        int e = size;
        for (int i = 0; i < numLevels; i++) {
            // The loops run face by face but the records lie level by level: face 2 of level 1 is
            // record 1 * 6 + 2 = 8, the order the cache reader checks.
            binaryImageLevel_t& record = levels[static_cast<size_t>(i) * CUBE_FACES + face];
            record.level = i;
            record.face = face;
            if (IsDXT(format) && e < DXT_BLOCK_SIDE) {
                // Tiny levels become one block tiled from the level's pixels.
                uint8_t block[DXT_BLOCK_SIDE * DXT_BLOCK_SIDE * 4];
                // The modulo repeats the level across the block: with e = 2, block pixel (3, 1)
                // comes from level pixel (1, 1).
                for (int j = 0; j < DXT_BLOCK_SIDE; j++) {
                    for (int k = 0; k < DXT_BLOCK_SIDE; k++) {
                        std::memcpy(block + (j * DXT_BLOCK_SIDE + k) * 4,
                                    work.data + (static_cast<size_t>(j % e) * e + k % e) * 4, 4);
                    }
                }
                // The record gives the block's side, 4, rather than the level's; the cache reader
                // accepts that for DXT levels below 4.
                record.width = record.height = DXT_BLOCK_SIDE;
                record.data.assign(format == FMT_DXT1 ? 8 : 16, 0);
                format == FMT_DXT1 ? codec.CompressImageDXT1Fast(block, record.data.data(), 4, 4)
                                   : codec.CompressImageDXT5Fast(block, record.data.data(), 4, 4);
                record.dataSize = static_cast<int32_t>(record.data.size());
            } else if (IsDXT(format)) {
                record.width = record.height = e;
                const std::vector<uint8_t> padded = PaddedForBlocks(work.data, e, e);
                const int paddedSide = PadToBlock(e);
                const size_t paddedPixels = static_cast<size_t>(paddedSide) * paddedSide;
                record.data.assign(format == FMT_DXT1 ? paddedPixels / 2 : paddedPixels, 0);
                // Faces go through the fast encoders whatever image_highQualityCompression says.
                format == FMT_DXT1
                    ? codec.CompressImageDXT1Fast(padded.data(), record.data.data(), paddedSide, paddedSide)
                    : codec.CompressImageDXT5Fast(padded.data(), record.data.data(), paddedSide, paddedSide);
                record.dataSize = static_cast<int32_t>(record.data.size());
            } else {
                record.width = record.height = e;
                record.data.assign(work.data, work.data + static_cast<size_t>(e) * e * 4);
                record.dataSize = static_cast<int32_t>(record.data.size());
            }
            work.Replace(NextLevel(work.data, e, e, gammaMips));
            e = std::max(1, e >> 1);
        }
    }
}
