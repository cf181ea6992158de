/*
 * Checks the DXT1 and DXT5 block codec against results worked out by hand. The tests make small
 * RGBA images, or assemble compressed bytes directly, and read blocks back through the same two
 * decode helpers. Where the format fixes the answer they compare bytes exactly, and elsewhere they
 * bound the summed squared error. The decoder tests come first because the later round trips lean
 * on the decoder: a fault there would also show up as an encoder failure. High-quality encoders
 * are measured against the fast ones on the same block.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "renderer/image/DXTCodec.h"

namespace {

using block_t = std::array<uint8_t, 64>;

// Pixel i occupies bytes 4i to 4i + 3 as RGBA, row by row, so indices 3, 7 and 11 in the tests are
// the alphas of pixels 0, 1 and 2.
block_t UniformBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    block_t block{};
    for (int i = 0; i < 16; i++) {
        block[i * 4 + 0] = r;
        block[i * 4 + 1] = g;
        block[i * 4 + 2] = b;
        block[i * 4 + 3] = a;
    }
    return block;
}

// A smooth block with some noise-free structure in every channel.
block_t GradientBlock(int seed) {
    block_t block{};
    for (int i = 0; i < 16; i++) {
        const int x = i % 4;
        const int y = i / 4;
        // The seed shifts red and alpha alone. With the seeds in use, 0 and 7, nothing wraps:
        // alpha peaks at 16 · 15 + 7 = 247. A much larger seed would wrap and break the smooth
        // ramp.
        block[i * 4 + 0] = static_cast<uint8_t>(40 + 30 * x + seed);
        block[i * 4 + 1] = static_cast<uint8_t>(200 - 25 * y);
        block[i * 4 + 2] = static_cast<uint8_t>(90 + 10 * (x + y));
        block[i * 4 + 3] = static_cast<uint8_t>(16 * i + seed);
    }
    return block;
}

// Reads low byte first, as DXT stores its endpoints: 0x1F, 0x00 gives 0x001F.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, because as a promoted int a value of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

// Returns a sum, not a mean, so callers scale their limits by pixels and channels. The channel
// range picks a part of the pixel: (0, 3) is colour, (3, 1) is alpha.
long long SquaredError(const uint8_t* a, const uint8_t* b, size_t pixels, int firstChannel, int channels) {
    long long sum = 0;
    for (size_t i = 0; i < pixels; i++) {
        for (int c = firstChannel; c < firstChannel + channels; c++) {
            const int d = a[i * 4 + c] - b[i * 4 + c];
            sum += d * d;
        }
    }
    return sum;
}

// Expects 16 bytes for each 4 by 4 block, 8 of alpha followed by 8 of colour, and returns w · h
// RGBA pixels.
std::vector<uint8_t> DecodeDXT5(const uint8_t* blocks, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    zkDXTCodec().DecompressImageDXT5(blocks, out.data(), w, h);
    return out;
}

// Expects 8 bytes for each 4 by 4 block, half of what DXT5 takes.
std::vector<uint8_t> DecodeDXT1(const uint8_t* blocks, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    zkDXTCodec().DecompressImageDXT1(blocks, out.data(), w, h);
    return out;
}

}  // namespace

TEST(DXTDecode, ThreeColourModeMakesIndexThreeTransparentOnlyInDXT1) {
    // color0 (pure blue 0x001F) < color1 (pure red 0xF800): three-colour mode.
    const uint8_t dxt1[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto pixels = DecodeDXT1(dxt1, 4, 4);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[3], 0);

    // Equal alpha endpoints of 255 with all indices 0 make the block opaque, so the same colour
    // bytes can be decoded again under DXT5 rules, where endpoint order does not select a
    // three-colour mode.
    uint8_t dxt5[16] = {255, 255, 0, 0, 0, 0, 0, 0};
    std::memcpy(dxt5 + 8, dxt1, 8);
    const auto opaque = DecodeDXT5(dxt5, 4, 4);
    // c3 = (c0 + 2·c1) / 3 with c0 blue, c1 red.
    EXPECT_EQ(opaque[0], 2 * 255 / 3);
    EXPECT_EQ(opaque[1], 0);
    EXPECT_EQ(opaque[2], 255 / 3);
    EXPECT_EQ(opaque[3], 255);
}

TEST(DXTDecode, EqualAlphaEndpointsUseTheSixValuePalette) {
    // Pixel 0 index 6, pixel 1 index 7, the rest index 0.
    const uint32_t bits = 6u | 7u << 3;
    // Alpha indices take three bits each, lowest bits first: 6 | 7 << 3 is 0x3E. As the first
    // endpoint is not greater than the second, index 6 means 0 and index 7 means 255.
    uint8_t dxt5[16] = {100, 100, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 0, 0, 0, 0};
    const auto pixels = DecodeDXT5(dxt5, 4, 4);
    EXPECT_EQ(pixels[3], 0);
    EXPECT_EQ(pixels[7], 255);
    EXPECT_EQ(pixels[11], 100);
}

TEST(DXTDecode, EightValueAlphaPaletteInterpolatesBySevenths) {
    const uint32_t bits = 2u | 7u << 3;
    // 210 > 0 selects the eight-value palette. Index 2 is 6/7 of the way to 210, which is 180, and
    // index 7 is 1/7, which is 30. 210 divides by 7, so rounding cannot affect the result.
    uint8_t dxt5[16] = {210, 0, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 0, 0, 0, 0};
    const auto pixels = DecodeDXT5(dxt5, 4, 4);
    EXPECT_EQ(pixels[3], 6 * 210 / 7);
    EXPECT_EQ(pixels[7], 210 / 7);
}

TEST(DXTFast, UniformBlockEncodesOneEndpointAndDecodesToIts565Colour) {
    const block_t block = UniformBlock(200, 100, 50, 255);
    uint8_t out[8];
    zkDXTCodec().CompressImageDXT1Fast(block.data(), out, 4, 4);
    EXPECT_EQ(U16(out), U16(out + 2));
    EXPECT_EQ(U16(out), zkDXTCodec::ColorTo565(block.data()));
    // Equal endpoints put a DXT1 block in three-colour mode, where index 3 would decode as
    // transparent. Index 0 keeps the pixels opaque, as the alpha check below confirms.
    EXPECT_EQ(U32(out + 4), 0u);
    const auto pixels = DecodeDXT1(out, 4, 4);
    // 200 → 11001 → 206, 100 → 011001 → 101, 50 → 00110 → 49.
    EXPECT_EQ(pixels[0], 206);
    EXPECT_EQ(pixels[1], 101);
    EXPECT_EQ(pixels[2], 49);
    EXPECT_EQ(pixels[3], 255);
}

TEST(DXTFast, AlphaEverywhereAtTheMaximumGivesIndicesZero) {
    const block_t block = UniformBlock(10, 20, 30, 77);
    uint8_t out[16];
    zkDXTCodec().CompressImageDXT5Fast(block.data(), out, 4, 4);
    EXPECT_EQ(out[0], 77);
    EXPECT_EQ(out[1], 77);
    // Bytes 2 to 7 hold the sixteen 3-bit alpha indices.
    for (int i = 2; i < 8; i++) {
        EXPECT_EQ(out[i], 0) << i;
    }
}

TEST(DXTFast, TwoLevelBlockMapsEachPixelToItsEndpoint) {
    // Half black, half white, alpha likewise: every pixel lands exactly on an
    // endpoint after the inset (range 255 >> 4 = 15 for colour).
    block_t block{};
    for (int i = 0; i < 16; i++) {
        const uint8_t v = (i % 2) ? 255 : 0;
        block[i * 4 + 0] = block[i * 4 + 1] = block[i * 4 + 2] = block[i * 4 + 3] = v;
    }
    uint8_t out[16];
    zkDXTCodec().CompressImageDXT5Fast(block.data(), out, 4, 4);
    const auto pixels = DecodeDXT5(out, 4, 4);
    // The alpha inset is 255 >> 5 = 7, giving endpoints 248 and 7. The larger comes first, which
    // selects the eight-value palette.
    EXPECT_EQ(out[0], 255 - (255 >> 5));
    EXPECT_EQ(out[1], 255 >> 5);
    EXPECT_EQ(pixels[3], 255 >> 5);
    EXPECT_EQ(pixels[7], 255 - (255 >> 5));
    // Colour gets looser limits than alpha because its inset endpoints are also quantised to
    // 5:6:5.
    EXPECT_LT(pixels[0], 20);
    EXPECT_GT(pixels[4], 235);
}

TEST(DXTCoCg, ConversionOfWhiteAndRed) {
    uint8_t pixels[8] = {255, 255, 255, 9, 255, 0, 0, 9};
    // Source and destination are the same buffer, so the conversion has to work in place. Red's Co
    // comes to 128 + 128 = 256 and must clamp to 255. The input alpha of 9 is replaced by Y, and
    // byte 2 becomes 0.
    zkDXTCodec().ConvertRGBToCoCgY(pixels, pixels, 2, 1);
    const uint8_t expected[8] = {128, 128, 0, 255, 255, 64, 0, 64};
    EXPECT_EQ(0, std::memcmp(pixels, expected, 8));
}

TEST(DXTCoCg, NegativeChromaRoundsTowardMinusInfinity) {
    // Pure blue: Co = (−510 + 2) >> 2 = −127, Cg = (−255 + 2) >> 2 = −64.
    uint8_t pixel[4] = {0, 0, 255, 0};
    zkDXTCodec().ConvertRGBToCoCgY(pixel, pixel, 1, 1);
    EXPECT_EQ(pixel[0], 1);
    // This is the check that tells the roundings apart: −253 >> 2 is −64, giving 64, while
    // division truncating toward zero would give −63 and so 65. Co is −508 / 4, exact either way.
    EXPECT_EQ(pixel[1], 64);
    EXPECT_EQ(pixel[3], 64);
}

// Every encoder on a smooth image must reproduce it closely; a wrong
// endpoint order, a swapped index bit or a misplaced block shows up here.
TEST(DXTRoundTrip, FastEncodersKeepSmoothImagesClose) {
    constexpr int W = 16;
    constexpr int H = 8;
    std::vector<uint8_t> image(W * H * 4);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            uint8_t* p = &image[(y * W + x) * 4];
            // Within a block the colours lie on one line, as DXT needs.
            const int t = x + 4 * y;
            // t peaks at 15 + 4 · 7 = 43, so the colours reach at most 172, 136 and 149 and alpha
            // falls no lower than 40. No channel wraps.
            p[0] = static_cast<uint8_t>(4 * t);
            p[1] = static_cast<uint8_t>(2 * t + 50);
            p[2] = static_cast<uint8_t>(3 * t + 20);
            p[3] = static_cast<uint8_t>(255 - 5 * t);
        }
    }
    const size_t pixels = W * H;
    // DXT1 spends half a byte on a pixel and DXT5 a whole one: 64 and 128 bytes for these 128
    // pixels.
    std::vector<uint8_t> dxt1(pixels / 2);
    std::vector<uint8_t> dxt5(pixels);
    zkDXTCodec().CompressImageDXT1Fast(image.data(), dxt1.data(), W, H);
    zkDXTCodec().CompressImageDXT5Fast(image.data(), dxt5.data(), W, H);
    const auto back1 = DecodeDXT1(dxt1.data(), W, H);
    const auto back5 = DecodeDXT5(dxt5.data(), W, H);
    // Sixteen values per block on four palette levels: a mean squared error
    // per channel below 40 (a misplaced block or index gives hundreds).
    EXPECT_LT(SquaredError(image.data(), back1.data(), pixels, 0, 3), 40 * 3 * static_cast<long long>(pixels));
    EXPECT_LT(SquaredError(image.data(), back5.data(), pixels, 0, 4), 40 * 4 * static_cast<long long>(pixels));
}

TEST(DXTRoundTrip, NormalMapFastKeepsXInAlphaAndYInGreen) {
    constexpr int W = 8;
    std::vector<uint8_t> image(W * W * 4, 0);
    for (int i = 0; i < W * W; i++) {
        // Over 64 pixels green climbs to 249 and alpha drops to 124, so neither wraps. Red and
        // blue stay 0, as this encoder is given X already in alpha.
        image[i * 4 + 1] = static_cast<uint8_t>(60 + 3 * i);
        image[i * 4 + 3] = static_cast<uint8_t>(250 - 2 * i);
    }
    std::vector<uint8_t> dxt(W * W);
    zkDXTCodec().CompressNormalMapDXT5Fast(image.data(), dxt.data(), W, W);
    const auto back = DecodeDXT5(dxt.data(), W, W);
    EXPECT_LT(SquaredError(image.data(), back.data(), W * W, 1, 1), 16LL * W * W);
    EXPECT_LT(SquaredError(image.data(), back.data(), W * W, 3, 1), 16LL * W * W);
}

TEST(DXTRoundTrip, YCoCgFastDecodesToTheScaledChromaAndLuma) {
    // Co rises while Cg falls: the encoder has to take the other diagonal.
    block_t block{};
    for (int i = 0; i < 16; i++) {
        block[i * 4 + 0] = static_cast<uint8_t>(40 + 8 * i);
        block[i * 4 + 1] = static_cast<uint8_t>(60 + 4 * i);
        block[i * 4 + 2] = static_cast<uint8_t>(20 + 2 * i);
    }
    zkDXTCodec codec;
    codec.ConvertRGBToCoCgY(block.data(), block.data(), 4, 4);
    // The encoder does the scaling itself and is handed the unscaled block. This scaled copy is
    // the reference, since decoding yields scaled chroma.
    block_t scaled = block;
    DXT_ScaleYCoCgBlock(scaled.data());
    uint8_t out[16];
    codec.CompressYCoCgDXT5Fast(block.data(), out, 4, 4);
    const auto back = DecodeDXT5(out, 4, 4);
    // Blue carries the scale: (s − 1) · 8 rounded through 5 bits.
    EXPECT_EQ(back[2] >> 3, scaled[2] >> 3);
    // The limits are a mean squared error of 64 per chroma channel and, below, 16 for luma.
    EXPECT_LT(SquaredError(scaled.data(), back.data(), 16, 0, 2), 16 * 2 * 64);
    EXPECT_LT(SquaredError(scaled.data(), back.data(), 16, 3, 1), 16 * 16);
}

// The exhaustive search can only do as well as or better than the inset box.
TEST(DXTHighQuality, SingleBlocksAreNoWorseThanFastAndExactWhereRepresentable) {
    for (int seed : {0, 7}) {
        const block_t block = GradientBlock(seed);
        uint8_t fast[16];
        uint8_t hq[16];
        zkDXTCodec().CompressImageDXT5Fast(block.data(), fast, 4, 4);
        zkDXTCodec().CompressImageDXT5HQ(block.data(), hq, 4, 4);
        const auto backFast = DecodeDXT5(fast, 4, 4);
        const auto backHQ = DecodeDXT5(hq, 4, 4);
        EXPECT_LE(SquaredError(block.data(), backHQ.data(), 16, 0, 3),
                  SquaredError(block.data(), backFast.data(), 16, 0, 3));
        // Alpha is compared apart from colour because the two halves of a DXT5 block are coded
        // independently, and a gain in one could hide a loss in the other.
        EXPECT_LE(SquaredError(block.data(), backHQ.data(), 16, 3, 1),
                  SquaredError(block.data(), backFast.data(), 16, 3, 1));
        EXPECT_GE(U16(hq + 8), U16(hq + 10)) << "DXT5 colour is always four-colour order";
    }
    // Two colours that 5:6:5 holds exactly decode without error.
    block_t twoColour{};
    for (int i = 0; i < 16; i++) {
        const bool first = (i / 2) % 2 == 0;
        // These bytes survive 5:6:5 because their low bits repeat their high ones: 0x84 is 10000
        // expanded to 10000100, and 0x82 is 100000 expanded to 10000010.
        twoColour[i * 4 + 0] = first ? 0x84 : 0x21;
        twoColour[i * 4 + 1] = first ? 0x82 : 0x41;
        twoColour[i * 4 + 2] = first ? 0x42 : 0xC6;
        twoColour[i * 4 + 3] = 255;
    }
    uint8_t dxt1[8];
    zkDXTCodec().CompressImageDXT1HQ(twoColour.data(), dxt1, 4, 4);
    const auto back = DecodeDXT1(dxt1, 4, 4);
    // Alpha is included, so a pixel given DXT1's transparent index would fail too.
    EXPECT_EQ(SquaredError(twoColour.data(), back.data(), 16, 0, 4), 0);
}

TEST(DXTHighQuality, NormalMapTakesXFromRed) {
    block_t block{};
    for (int i = 0; i < 16; i++) {
        block[i * 4 + 0] = static_cast<uint8_t>(30 + 12 * i);  // X
        block[i * 4 + 1] = static_cast<uint8_t>(200 - 8 * i);  // Y
        block[i * 4 + 2] = 255;
    }
    uint8_t out[16];
    zkDXTCodec().CompressNormalMapDXT5HQ(block.data(), out, 4, 4);
    const auto back = DecodeDXT5(out, 4, 4);
    long long errorX = 0;
    long long errorY = 0;
    for (int i = 0; i < 16; i++) {
        errorX += (back[i * 4 + 3] - block[i * 4 + 0]) * (back[i * 4 + 3] - block[i * 4 + 0]);
        errorY += (back[i * 4 + 1] - block[i * 4 + 1]) * (back[i * 4 + 1] - block[i * 4 + 1]);
        // X must move out of red into alpha, not be stored in both.
        EXPECT_EQ(back[i * 4 + 0], 0);
    }
    // Sixteen evenly spread values on eight alpha and four green levels.
    EXPECT_LT(errorX, 16 * 60);
    // Y spans 120, so four levels lie 40 apart and the mean squared error is near 40² / 12 ≈ 133.
    // X spans 180 on eight levels about 26 apart, giving near 55.
    EXPECT_LT(errorY, 16 * 140);
}

TEST(DXTHighQuality, TinyImagesWriteOneFlatBlockPerArea) {
    const uint8_t pixels[2 * 2 * 4] = {200, 100, 50, 77, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t out[16];
    // The filler makes any output byte left unwritten fail the comparisons.
    std::memset(out, 0xAA, sizeof(out));
    zkDXTCodec().CompressImageDXT5HQ(pixels, out, 2, 2);
    // The block is built from the first pixel alone. Its values are the first endpoints, the
    // second endpoints are 0, and zero indices select the first everywhere.
    const uint8_t expectedAlpha[8] = {77, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expectedAlpha, 8));
    EXPECT_EQ(U16(out + 8), zkDXTCodec::ColorTo565(pixels));
    EXPECT_EQ(U16(out + 10), 0);
    EXPECT_EQ(U32(out + 12), 0u);
}

TEST(DXTHighQuality, YCoCgBlocksAreScaledThenSearched) {
    block_t block{};
    for (int i = 0; i < 16; i++) {
        block[i * 4 + 0] = static_cast<uint8_t>(120 + i);      // Co near 128: scale 4
        block[i * 4 + 1] = static_cast<uint8_t>(136 - i / 2);  // Cg
        block[i * 4 + 3] = static_cast<uint8_t>(40 + 10 * i);  // Y
    }
    block_t scaled = block;
    DXT_ScaleYCoCgBlock(scaled.data());
    EXPECT_EQ(scaled[2], 24);  // (4 − 1) · 8
    // Chroma is scaled about 128: −8 becomes −32, so the byte is 96.
    EXPECT_EQ(scaled[0], static_cast<uint8_t>((120 - 128) * 4 + 128));
    uint8_t fast[16];
    uint8_t hq[16];
    zkDXTCodec().CompressYCoCgDXT5Fast(block.data(), fast, 4, 4);
    zkDXTCodec().CompressYCoCgDXT5HQ(block.data(), hq, 4, 4);
    const auto backFast = DecodeDXT5(fast, 4, 4);
    const auto backHQ = DecodeDXT5(hq, 4, 4);
    EXPECT_LE(SquaredError(scaled.data(), backHQ.data(), 16, 0, 3), SquaredError(scaled.data(), backFast.data(), 16, 0, 3));
    EXPECT_LE(SquaredError(scaled.data(), backHQ.data(), 16, 3, 1), SquaredError(scaled.data(), backFast.data(), 16, 3, 1));
    // 24 >> 3 is 3, and adding 1 recovers the scale of 4.
    EXPECT_EQ(backHQ[2] >> 3, 3) << "the scale travels in blue";
}
