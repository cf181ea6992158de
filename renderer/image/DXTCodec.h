#ifndef RENDERER_IMAGE_DXTCODEC_H
#define RENDERER_IMAGE_DXTCODEC_H

// S3TC DXT1/DXT5 block codec. Pixels are RGBA bytes, rows packed; blocks are
// 4 by 4 pixels in row-major block order (pixel i of a block is row i / 4,
// column i % 4). Block layouts are the published ones: little-endian 16-bit
// 5:6:5 endpoints and index words.
//
// Two families of encoders: the fast ones take one pass over a block with an
// inset bounding box (load time); the high-quality ones search every pair of
// endpoints near the bounding box with early-out squared error sums, which is
// slow and meant for offline or explicitly requested builds.
//
// The encoders expect width and height to be multiples of 4; the high-quality
// ones additionally accept images narrower or shorter than 4 pixels (one
// flat block per 4 by 4 area).

#include <cstdint>

class zkDXTCodec {
public:
    // Pixels of a block, the bytes of their RGBA, and the bytes of a coded block.
    static constexpr int BLOCK_PIXELS = 16;
    static constexpr int BLOCK_RGBA_BYTES = BLOCK_PIXELS * 4;
    static constexpr int DXT1_BLOCK_BYTES = 8;
    static constexpr int DXT5_BLOCK_BYTES = 16;

    // Decoders: input blocks → width × height RGBA pixels. Sizes that are not
    // multiples of 4 are not handled here: callers decode into a padded
    // buffer and crop.
    void DecompressImageDXT1(const uint8_t* in, uint8_t* out, int width, int height);
    void DecompressImageDXT5(const uint8_t* in, uint8_t* out, int width, int height);
    // One block from the read position into 16 RGBA pixels.
    void DecompressColorBlock(uint8_t block[64], bool forceFourColors, bool writeAlpha);
    void DecompressAlphaBlock(uint8_t block[64], int channel);

    void CompressImageDXT1Fast(const uint8_t* in, uint8_t* out, int width, int height);
    void CompressImageDXT1HQ(const uint8_t* in, uint8_t* out, int width, int height);
    void CompressImageDXT5Fast(const uint8_t* in, uint8_t* out, int width, int height);
    void CompressImageDXT5HQ(const uint8_t* in, uint8_t* out, int width, int height);
    // Input: X in alpha, Y in green.
    void CompressNormalMapDXT5Fast(const uint8_t* in, uint8_t* out, int width, int height);
    // Input: X in red, Y in green.
    void CompressNormalMapDXT5HQ(const uint8_t* in, uint8_t* out, int width, int height);
    // Input already converted by ConvertRGBToCoCgY.
    void CompressYCoCgDXT5Fast(const uint8_t* in, uint8_t* out, int width, int height);
    void CompressYCoCgDXT5HQ(const uint8_t* in, uint8_t* out, int width, int height);

    // (R, G, B) → (Co + 128, Cg + 128, 0, Y); out may equal in.
    void ConvertRGBToCoCgY(uint8_t* out, const uint8_t* in, int width, int height);

    // 5:6:5 of an 8-bit colour (truncating).
    static uint16_t ColorTo565(const uint8_t* color);

private:
    enum class hqKind { DXT1, DXT5, NORMAL, YCOCG };

    void EmitByte(uint8_t b) { *data++ = b; }
    void EmitUShort(uint16_t s);
    void EmitUInt(uint32_t i);
    void EmitAlphaIndicesFast(const uint8_t* block, int channel, uint8_t minAlpha, uint8_t maxAlpha);
    void EmitColorIndicesFast(const uint8_t* block, const uint8_t* minColor, const uint8_t* maxColor);
    void EmitGreenIndicesFast(const uint8_t* block, uint8_t minGreen, uint8_t maxGreen);
    void EmitAlphaIndices(const uint8_t indices[16]);
    void CompressFast(const uint8_t* in, int width, int height, void (zkDXTCodec::*encodeBlock)(uint8_t*));
    void EncodeDXT1BlockFast(uint8_t* block);
    void EncodeDXT5BlockFast(uint8_t* block);
    void EncodeNormalBlockFast(uint8_t* block);
    void EncodeYCoCgBlockFast(uint8_t* block);

    void CompressHQ(const uint8_t* in, uint8_t* out, int width, int height, hqKind kind);
    void CompressTinyHQ(const uint8_t* in, int width, int height, bool withAlpha);
    void EncodeDXT1BlockHQ(const uint8_t* block);
    void EncodeDXT5BlockHQ(const uint8_t* block, bool greenOnly);

    int width = 0;
    int height = 0;
    uint8_t* data = nullptr;          // read position (decoding) or write position (encoding)
    const uint8_t* readData = nullptr;
    int srcPadding = 0;               // bytes added to the input after each block row (always 0)
    int dstPadding = 0;               // bytes added to the output after each block row (always 0)
};

// Block extraction and error measures shared by the encoders and the tests.
void DXT_ExtractBlock(const uint8_t* image, int width, int blockX, int blockY, uint8_t block[64]);
void DXT_ScaleYCoCgBlock(uint8_t block[64]);

#endif
