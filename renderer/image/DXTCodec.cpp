// DXT decoders, the fast encoders and the CoCg-Y conversion.

#include "renderer/image/DXTCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Converts between RGBA pixels and DXT1 or DXT5 blocks. The encoders copy out one 4 by 4 block at
// a time, find its channel ranges, pull them in, write the two endpoints and then an index per
// pixel; the decoders rebuild the palette from the endpoints and look the indices up. Encoding
// advances the shared pointer data and decoding advances readData, so blocks must be handled
// strictly in stream order. Normal maps and CoCg-Y images have their own block encoders that fit
// their channels to the DXT5 layout.
constexpr int COCG_OFFSET = 128;

uint16_t ReadUShort(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 =
// 255, and 0 stays 0.
void Expand565(uint16_t c, uint8_t* out) {
    const int r5 = (c >> 11) & 31;
    const int g6 = (c >> 5) & 63;
    const int b5 = c & 31;
    out[0] = static_cast<uint8_t>(r5 << 3 | r5 >> 2);
    out[1] = static_cast<uint8_t>(g6 << 2 | g6 >> 4);
    out[2] = static_cast<uint8_t>(b5 << 3 | b5 >> 2);
    out[3] = 255;
}

// Per channel minimum and maximum of the 16 pixels.
void GetMinMaxBBox(const uint8_t* block, uint8_t* minColor, uint8_t* maxColor) {
    for (int c = 0; c < 4; c++) {
        minColor[c] = 255;
        maxColor[c] = 0;
    }
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        for (int c = 0; c < 4; c++) {
            minColor[c] = std::min(minColor[c], block[i * 4 + c]);
            maxColor[c] = std::max(maxColor[c], block[i * 4 + c]);
        }
    }
}

// Pulls the box in by 1/16 of its colour range and 1/32 of its alpha range:
// the endpoints then sit nearer the bulk of the pixels than the extremes.
void InsetColorsBBox(uint8_t* minColor, uint8_t* maxColor) {
    constexpr int COLOR_INSET_SHIFT = 4;
    constexpr int ALPHA_INSET_SHIFT = 5;
    for (int c = 0; c < 4; c++) {
        // A colour range of 40 to 200 is pulled in by 160 >> 4 = 10 to 50 to 190. Ranges below 16
        // (32 for alpha) are left alone, and the ends cannot cross.
        const int inset = (maxColor[c] - minColor[c]) >> (c == 3 ? ALPHA_INSET_SHIFT : COLOR_INSET_SHIFT);
        maxColor[c] = static_cast<uint8_t>(std::max(0, maxColor[c] - inset));
        minColor[c] = static_cast<uint8_t>(std::min(255, minColor[c] + inset));
    }
}

uint8_t Clamp255(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The inset used where an endpoint is rounded to `bits` afterwards: the
// range is pulled in so that rounding lands inside the box.
void InsetChannel(uint8_t& minV, uint8_t& maxV, int shift, int slack) {
    // For 100 to 200 with shift 4 and slack 7 the range is 93, giving 1693 >> 4 = 105 and 3107 >>
    // 4 = 194. In a flat block the range is negative and the box widens instead: 100 to 100
    // becomes 99 to 100. At 0 the new minimum would be -1, hence the clamp.
    const int range = maxV - minV - slack;
    const int newMin = ((minV << shift) + range) >> shift;
    const int newMax = ((maxV << shift) - range) >> shift;
    minV = Clamp255(newMin);
    maxV = Clamp255(newMax);
}

// Gives the value a decoder gets back after the channel is cut to five bits: 200 keeps 200 and
// adds 200 >> 5 = 6, so 206, the same as Expand565 makes from 25.
uint8_t Expand5(uint8_t v) {
    return static_cast<uint8_t>((v & 0xF8) | (v >> 5));
}

uint8_t Expand6(uint8_t v) {
    return static_cast<uint8_t>((v & 0xFC) | (v >> 6));
}

// Palette slot of value v from the midpoints between neighbouring palette
// entries (N of them, for a palette of N + 1 entries, N + 1 a power of two):
// the number reached picks the slot with no per-entry distance. The palette
// holds the maximum in slot 0 and the minimum in slot 1, the blends after.
template <size_t N>
int SlotFromThresholds(int v, const int (&thresholds)[N]) {
    constexpr int SLOTS = static_cast<int>(N) + 1;
    int reached = 0;
    for (int threshold : thresholds) {
        reached += v >= threshold ? 1 : 0;
    }
    // With three thresholds, reaching 3, 2, 1 or 0 of them gives 1, 2, 3 or 0 here. The swap of 0
    // and 1 below then puts the largest values in slot 0 and the smallest in slot 1.
    int index = (SLOTS - reached) & (SLOTS - 1);
    if (index < 2) {
        index ^= 1;
    }
    return index;
}

}  // namespace

// The block must lie wholly inside the image, as there is no clamping at the edges; callers pad
// their images to multiples of 4 first.
void DXT_ExtractBlock(const uint8_t* image, int width, int blockX, int blockY, uint8_t block[64]) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const uint8_t* src = image + static_cast<size_t>(blockY) * 4 * rowBytes + static_cast<size_t>(blockX) * 16;
    for (int row = 0; row < 4; row++) {
        std::memcpy(block + row * 16, src + row * rowBytes, 16);
    }
}

// Spreads CoCg over more of the 8-bit range when the block's chroma is
// small, recording the factor in blue so the shader can undo it.
void DXT_ScaleYCoCgBlock(uint8_t block[64]) {
    uint8_t minColor[4];
    uint8_t maxColor[4];
    GetMinMaxBBox(block, minColor, maxColor);
    const int m = std::max({std::abs(minColor[0] - COCG_OFFSET), std::abs(minColor[1] - COCG_OFFSET),
                            std::abs(maxColor[0] - COCG_OFFSET), std::abs(maxColor[1] - COCG_OFFSET)});
    // The limits keep the scaled values within a byte: 31 * 4 = 124 and 63 * 2 = 126 both stay
    // under 128. The factor is stored as 0, 8 or 24, which are multiples of 8 and so survive the
    // cut to five bits of blue.
    const int scale = m < 32 ? 4 : (m < 64 ? 2 : 1);
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        block[i * 4 + 0] = static_cast<uint8_t>((block[i * 4 + 0] - COCG_OFFSET) * scale + COCG_OFFSET);
        block[i * 4 + 1] = static_cast<uint8_t>((block[i * 4 + 1] - COCG_OFFSET) * scale + COCG_OFFSET);
        block[i * 4 + 2] = static_cast<uint8_t>((scale - 1) * 8);
    }
}

// Low bits are cut, not rounded, which is why the encoders compare pixels with the expanded
// endpoints instead of the originals.
uint16_t zkDXTCodec::ColorTo565(const uint8_t* color) {
    return static_cast<uint16_t>(((color[0] & 0xF8) << 8) | ((color[1] & 0xFC) << 3) | (color[2] >> 3));
}

void zkDXTCodec::EmitUShort(uint16_t s) {
    EmitByte(static_cast<uint8_t>(s & 0xFF));
    EmitByte(static_cast<uint8_t>(s >> 8));
}

// Lowest byte first, so pixel 0 ends up in the low two bits of the first index byte, where
// DecompressColorBlock looks for it.
void zkDXTCodec::EmitUInt(uint32_t i) {
    for (int shift = 0; shift < 32; shift += 8) {
        EmitByte(static_cast<uint8_t>(i >> shift));
    }
}

// ----- decoding -----

void zkDXTCodec::DecompressColorBlock(uint8_t block[64], bool forceFourColors, bool writeAlpha) {
    const uint16_t c0 = ReadUShort(readData);
    const uint16_t c1 = ReadUShort(readData + 2);
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    // In DXT1 the order of the endpoints selects the palette: first greater means two blends at
    // thirds, otherwise one midpoint plus transparent black. DXT5 colour blocks force the
    // four-colour form whatever the order.
    if (forceFourColors || c0 > c1) {
        for (int c = 0; c < 3; c++) {
            palette[2][c] = static_cast<uint8_t>((2 * palette[0][c] + palette[1][c]) / 3);
            palette[3][c] = static_cast<uint8_t>((palette[0][c] + 2 * palette[1][c]) / 3);
        }
        palette[2][3] = 255;
        palette[3][3] = 255;
    } else {
        for (int c = 0; c < 3; c++) {
            palette[2][c] = static_cast<uint8_t>((palette[0][c] + palette[1][c]) >> 1);
            palette[3][c] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    const uint32_t indices = static_cast<uint32_t>(readData[4]) | static_cast<uint32_t>(readData[5]) << 8 |
                             static_cast<uint32_t>(readData[6]) << 16 | static_cast<uint32_t>(readData[7]) << 24;
    readData += zkDXTCodec::DXT1_BLOCK_BYTES;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        const uint8_t* entry = palette[(indices >> (2 * i)) & 3];
        // Copying three bytes leaves the alpha that DecompressAlphaBlock has already put in the
        // block.
        std::memcpy(block + i * 4, entry, writeAlpha ? 4 : 3);
    }
}

void zkDXTCodec::DecompressAlphaBlock(uint8_t block[64], int channel) {
    int a[8];
    a[0] = readData[0];
    a[1] = readData[1];
    // Endpoint order selects the palette here too. With 210 and 70 the six blends run 190, 170 and
    // so on down to 90; with 50 and 100 there are only four, 60 to 90, and the last two slots are
    // fixed at 0 and 255.
    if (a[0] > a[1]) {
        for (int k = 1; k <= 6; k++) {
            a[k + 1] = ((7 - k) * a[0] + k * a[1]) / 7;
        }
    } else {
        for (int k = 1; k <= 4; k++) {
            a[k + 1] = ((5 - k) * a[0] + k * a[1]) / 5;
        }
        a[6] = 0;
        a[7] = 255;
    }
    // The 48 index bits are read as two groups of 24, each holding eight 3-bit indices, so a
    // 32-bit value is enough.
    for (int half = 0; half < 2; half++) {
        const uint8_t* bytes = readData + 2 + half * 3;
        const uint32_t bits = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
        for (int i = 0; i < 8; i++) {
            block[(half * 8 + i) * 4 + channel] = static_cast<uint8_t>(a[(bits >> (3 * i)) & 7]);
        }
    }
    readData += 8;
}

namespace {

void StoreBlock(const uint8_t block[64], uint8_t* out, int width, int blockX, int blockY) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    uint8_t* dst = out + static_cast<size_t>(blockY) * 4 * rowBytes + static_cast<size_t>(blockX) * 16;
    for (int row = 0; row < 4; row++) {
        std::memcpy(dst + row * rowBytes, block + row * 16, 16);
    }
}

}  // namespace

void zkDXTCodec::DecompressImageDXT1(const uint8_t* in, uint8_t* out, int w, int h) {
    width = w;
    height = h;
    readData = in;
    uint8_t block[zkDXTCodec::BLOCK_RGBA_BYTES];
    // Only whole blocks are decoded, so pixels beyond the last multiple of 4 are not written.
    for (int j = 0; j < h / 4; j++) {
        for (int i = 0; i < w / 4; i++) {
            DecompressColorBlock(block, false, true);
            StoreBlock(block, out, w, i, j);
        }
        readData += srcPadding;
    }
}

void zkDXTCodec::DecompressImageDXT5(const uint8_t* in, uint8_t* out, int w, int h) {
    width = w;
    height = h;
    readData = in;
    uint8_t block[zkDXTCodec::BLOCK_RGBA_BYTES];
    for (int j = 0; j < h / 4; j++) {
        for (int i = 0; i < w / 4; i++) {
            // Alpha comes first in the stream, so the order of these two calls is fixed by the
            // data.
            DecompressAlphaBlock(block, 3);
            DecompressColorBlock(block, true, false);
            StoreBlock(block, out, w, i, j);
        }
        readData += srcPadding;
    }
}

// ----- fast encoding -----

void zkDXTCodec::EmitAlphaIndices(const uint8_t indices[16]) {
    for (int half = 0; half < 2; half++) {
        uint32_t bits = 0;
        for (int i = 0; i < 8; i++) {
            bits |= static_cast<uint32_t>(indices[half * 8 + i]) << (3 * i);
        }
        EmitByte(static_cast<uint8_t>(bits));
        EmitByte(static_cast<uint8_t>(bits >> 8));
        EmitByte(static_cast<uint8_t>(bits >> 16));
    }
}

void zkDXTCodec::EmitAlphaIndicesFast(const uint8_t* block, int channel, uint8_t minAlpha, uint8_t maxAlpha) {
    const int hi = maxAlpha;
    const int lo = minAlpha;
    int thresholds[7];
    for (int k = 0; k < 7; k++) {
        // The midpoints between the eight palette entries, highest first. For 140 and 0 the
        // entries are 20 apart and the thresholds are 130, 110 and so on down to 10. With equal
        // endpoints the thresholds coincide and only slots 0 and 1 can come out; that matters
        // because the decoder then uses the palette whose last two slots are 0 and 255.
        thresholds[k] = ((13 - 2 * k) * hi + (1 + 2 * k) * lo + 7) / 14;
    }
    uint8_t indices[zkDXTCodec::BLOCK_PIXELS];
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        indices[i] = static_cast<uint8_t>(SlotFromThresholds(block[i * 4 + channel], thresholds));
    }
    EmitAlphaIndices(indices);
}

void zkDXTCodec::EmitColorIndicesFast(const uint8_t* block, const uint8_t* minColor, const uint8_t* maxColor) {
    int palette[4][3];
    // The palette is built from the endpoints as they will be decoded, so the distances below
    // measure the error that will really remain.
    const uint8_t expandedMax[3] = {Expand5(maxColor[0]), Expand6(maxColor[1]), Expand5(maxColor[2])};
    const uint8_t expandedMin[3] = {Expand5(minColor[0]), Expand6(minColor[1]), Expand5(minColor[2])};
    for (int c = 0; c < 3; c++) {
        palette[0][c] = expandedMax[c];
        palette[1][c] = expandedMin[c];
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    uint32_t indices = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        int e[4];
        for (int p = 0; p < 4; p++) {
            e[p] = std::abs(block[i * 4 + 0] - palette[p][0]) + std::abs(block[i * 4 + 1] - palette[p][1]) +
                   std::abs(block[i * 4 + 2] - palette[p][2]);
        }
        // Builds the index from comparisons instead of a search. With grey entries 240, 0, 160 and
        // 80, a pixel of 10 is nearest to slot 1: neither blend beats it, so bit1 is 0, while slot
        // 3 beats slots 2 and 0, so bit0 is 1. When the entries are equal, the strict comparisons
        // give 0.
        const bool bit1 = (e[2] < e[1] && e[2] < e[0]) || (e[3] < e[1] && e[3] < e[0]);
        const bool bit0 = e[3] < e[2] && e[3] < e[0];
        indices |= static_cast<uint32_t>((bit1 ? 2 : 0) | (bit0 ? 1 : 0)) << (2 * i);
    }
    EmitUInt(indices);
}

void zkDXTCodec::EmitGreenIndicesFast(const uint8_t* block, uint8_t minGreen, uint8_t maxGreen) {
    const int hi = maxGreen;
    const int lo = minGreen;
    // For 120 and 0 the entries are 120, 80, 40 and 0 and the thresholds 100, 60 and 20.
    const int thresholds[3] = {(5 * hi + lo + 3) / 6, (3 * hi + 3 * lo + 3) / 6, (hi + 5 * lo + 3) / 6};
    uint32_t indices = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        indices |= static_cast<uint32_t>(SlotFromThresholds(block[i * 4 + 1], thresholds)) << (2 * i);
    }
    EmitUInt(indices);
}

void zkDXTCodec::EncodeDXT1BlockFast(uint8_t* block) {
    uint8_t minColor[4];
    uint8_t maxColor[4];
    GetMinMaxBBox(block, minColor, maxColor);
    InsetColorsBBox(minColor, maxColor);
    // Maximum first makes the first 565 value at least as large as the second, which keeps DXT1 in
    // four-colour form. If both cut to the same value, the palette entries are equal too and index
    // 0 is chosen throughout, so no pixel hits the transparent slot.
    EmitUShort(ColorTo565(maxColor));
    EmitUShort(ColorTo565(minColor));
    EmitColorIndicesFast(block, minColor, maxColor);
}

void zkDXTCodec::EncodeDXT5BlockFast(uint8_t* block) {
    uint8_t minColor[4];
    uint8_t maxColor[4];
    GetMinMaxBBox(block, minColor, maxColor);
    InsetColorsBBox(minColor, maxColor);
    EmitByte(maxColor[3]);
    EmitByte(minColor[3]);
    EmitAlphaIndicesFast(block, 3, minColor[3], maxColor[3]);
    EmitUShort(ColorTo565(maxColor));
    EmitUShort(ColorTo565(minColor));
    EmitColorIndicesFast(block, minColor, maxColor);
}

void zkDXTCodec::EncodeNormalBlockFast(uint8_t* block) {
    constexpr int GREEN_SLACK = 7;   // six bits: 1/64 of a step each side
    constexpr int ALPHA_SLACK = 15;  // eight palette steps
    uint8_t minColor[4];
    uint8_t maxColor[4];
    GetMinMaxBBox(block, minColor, maxColor);
    InsetChannel(minColor[1], maxColor[1], 4, GREEN_SLACK);
    // Expanded before the thresholds are derived, so the indices fit the green values a decoder
    // will see.
    minColor[1] = Expand6(minColor[1]);
    maxColor[1] = Expand6(maxColor[1]);
    InsetChannel(minColor[3], maxColor[3], 5, ALPHA_SLACK);
    EmitByte(maxColor[3]);
    EmitByte(minColor[3]);
    EmitAlphaIndicesFast(block, 3, minColor[3], maxColor[3]);
    // Red and blue of the first pixel go into both endpoints, so they decode the same across the
    // block. This expects them to be constant there, as the normal layout step makes them.
    const int redBlue = ((block[0] >> 3) << 11) | (block[2] >> 3);
    EmitUShort(static_cast<uint16_t>(redBlue | ((maxColor[1] >> 2) << 5)));
    EmitUShort(static_cast<uint16_t>(redBlue | ((minColor[1] >> 2) << 5)));
    EmitGreenIndicesFast(block, minColor[1], maxColor[1]);
}

void zkDXTCodec::EncodeYCoCgBlockFast(uint8_t* block) {
    constexpr int CHROMA_SLACK = 7;
    constexpr int LUMA_SLACK = 15;
    uint8_t minColor[4];
    uint8_t maxColor[4];
    GetMinMaxBBox(block, minColor, maxColor);
    // The same scale choice as in DXT_ScaleYCoCgBlock, but made on the box so that it can be
    // scaled along with the pixels. Both must use one factor or the indices would refer to the
    // wrong colours.
    const int m = std::max({std::abs(minColor[0] - COCG_OFFSET), std::abs(minColor[1] - COCG_OFFSET),
                            std::abs(maxColor[0] - COCG_OFFSET), std::abs(maxColor[1] - COCG_OFFSET)});
    const int scale = m < 32 ? 4 : (m < 64 ? 2 : 1);
    // Equal blue in both endpoints means the factor decodes the same from any slot. The pixels'
    // own blue is not set: it adds the same distance to the four palette entries and cannot change
    // an index.
    minColor[2] = maxColor[2] = static_cast<uint8_t>((scale - 1) * 8);
    auto scaled = [scale](uint8_t v) { return static_cast<uint8_t>((v - COCG_OFFSET) * scale + COCG_OFFSET); };
    for (int c = 0; c < 2; c++) {
        minColor[c] = scaled(minColor[c]);
        maxColor[c] = scaled(maxColor[c]);
    }
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        block[i * 4 + 0] = scaled(block[i * 4 + 0]);
        block[i * 4 + 1] = scaled(block[i * 4 + 1]);
    }
    InsetChannel(minColor[0], maxColor[0], 4, CHROMA_SLACK);
    InsetChannel(minColor[1], maxColor[1], 4, CHROMA_SLACK);
    InsetChannel(minColor[3], maxColor[3], 5, LUMA_SLACK);
    minColor[0] = Expand5(minColor[0]);
    maxColor[0] = Expand5(maxColor[0]);
    minColor[1] = Expand6(minColor[1]);
    maxColor[1] = Expand6(maxColor[1]);

    // Co and Cg falling in opposite directions: use the other diagonal.
    const int midCo = (minColor[0] + maxColor[0] + 1) >> 1;
    const int midCg = (minColor[1] + maxColor[1] + 1) >> 1;
    int oppositeCount = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        // Counts the pixels that lie on different sides of the two midpoints, such as high Co with
        // low Cg. The default endpoints pair high with high and would pass far from those.
        oppositeCount += ((block[i * 4 + 1] >= midCg) != (block[i * 4 + 0] >= midCo)) ? 1 : 0;
    }
    // More than half of the 16 pixels must disagree. With equal Co endpoints the swap is skipped,
    // since green would then decide the order and the first 565 value would become the smaller
    // one.
    if (oppositeCount > 8 && minColor[0] != maxColor[0]) {
        std::swap(minColor[1], maxColor[1]);
    }
    EmitByte(maxColor[3]);
    EmitByte(minColor[3]);
    EmitAlphaIndicesFast(block, 3, minColor[3], maxColor[3]);
    EmitUShort(ColorTo565(maxColor));
    EmitUShort(ColorTo565(minColor));
    EmitColorIndicesFast(block, minColor, maxColor);
}

// Runs one block encoder over the image in rows of blocks. The caller must have pointed data at
// the output, and each encoder gets a scratch copy it may change, as the CoCg-Y one does.
void zkDXTCodec::CompressFast(const uint8_t* in, int w, int h, void (zkDXTCodec::*encodeBlock)(uint8_t*)) {
    width = w;
    height = h;
    uint8_t block[zkDXTCodec::BLOCK_RGBA_BYTES];
    for (int j = 0; j < h / 4; j++) {
        for (int i = 0; i < w / 4; i++) {
            DXT_ExtractBlock(in, w, i, j, block);
            (this->*encodeBlock)(block);
        }
        data += dstPadding;
    }
}

void zkDXTCodec::CompressImageDXT1Fast(const uint8_t* in, uint8_t* out, int w, int h) {
    data = out;
    CompressFast(in, w, h, &zkDXTCodec::EncodeDXT1BlockFast);
}

void zkDXTCodec::CompressImageDXT5Fast(const uint8_t* in, uint8_t* out, int w, int h) {
    data = out;
    CompressFast(in, w, h, &zkDXTCodec::EncodeDXT5BlockFast);
}

void zkDXTCodec::CompressNormalMapDXT5Fast(const uint8_t* in, uint8_t* out, int w, int h) {
    data = out;
    CompressFast(in, w, h, &zkDXTCodec::EncodeNormalBlockFast);
}

void zkDXTCodec::CompressYCoCgDXT5Fast(const uint8_t* in, uint8_t* out, int w, int h) {
    data = out;
    CompressFast(in, w, h, &zkDXTCodec::EncodeYCoCgBlockFast);
}

// Input and output may be the same buffer, because a pixel's three colours are read before its
// four bytes are written. Input alpha is lost, as alpha holds Y afterwards.
void zkDXTCodec::ConvertRGBToCoCgY(uint8_t* out, const uint8_t* in, int w, int h) {
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < pixels; i++) {
        const int r = in[i * 4 + 0];
        const int g = in[i * 4 + 1];
        const int b = in[i * 4 + 2];
        // Arithmetic shifts: negative chroma rounds toward minus infinity.
        const int co = (2 * r - 2 * b + 2) >> 2;
        const int cg = (2 * g - r - b + 2) >> 2;
        const int y = (r + 2 * g + b + 2) >> 2;
        // Pure red shows why the clamp is needed: Co is 512 >> 2 = 128, which with the offset
        // makes 256 and is cut to 255. Its Cg is -253 >> 2 = -64, stored as 64, and its Y is 257
        // >> 2 = 64.
        out[i * 4 + 0] = Clamp255(co + COCG_OFFSET);
        out[i * 4 + 1] = Clamp255(cg + COCG_OFFSET);
        out[i * 4 + 2] = 0;
        out[i * 4 + 3] = Clamp255(y);
    }
}
