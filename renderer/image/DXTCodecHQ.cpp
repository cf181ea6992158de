// The high-quality DXT encoders: exhaustive endpoint searches near the
// bounding box with squared error sums that stop once they exceed the best
// pair found so far.

#include "renderer/image/DXTCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Codes RGBA images as DXT1 or DXT5 blocks by trying many endpoint pairs per block and keeping the
// one with the smallest squared error. The four public entry points differ only in the kind they
// pass to CompressHQ, which extracts one block at a time, rearranges its channels where the kind
// needs it and calls a block encoder. The encoder has a GetMinMax search pick the endpoints, then
// a Find function assign the indices that go with them. Output goes through the Emit methods,
// which advance the shared data pointer, so the order of those calls is the byte layout.
constexpr int ALPHA_SEARCH_MARGIN = 32;

// An entry's position is the 2-bit index stored for a pixel, so the order must match the
// decoder's: both endpoints first, then the two derived colours.
struct colorPalette {
    int entry[4][3];
    int count;  // 4, or 3 plus black in DXT1's three-colour mode
};

// Widens to 8 bits by repeating the top bits at the bottom, so zero stays 0 and full scale reaches
// 255: r5 = 31 gives 248 | 7 = 255, and r5 = 16 gives 128 | 4 = 132.
void Expand(int r5, int g6, int b5, int* out) {
    out[0] = r5 << 3 | r5 >> 2;
    out[1] = g6 << 2 | g6 >> 4;
    out[2] = b5 << 3 | b5 >> 2;
}

uint16_t Pack565(int r5, int g6, int b5) {
    return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
}

void Unpack565(uint16_t c, int* out) {
    Expand((c >> 11) & 31, (c >> 5) & 63, c & 31, out);
}

// The palette the decoder builds for two 5:6:5 endpoints.
colorPalette BuildPalette(uint16_t c0, uint16_t c1, bool forceFour) {
    colorPalette p{};
    Unpack565(c0, p.entry[0]);
    Unpack565(c1, p.entry[1]);
    // The packed values are compared as whole numbers, so without forceFour the order of the
    // endpoints alone chooses the mode. With forceFour the order only decides which index means
    // which colour.
    if (forceFour || c0 > c1) {
        for (int c = 0; c < 3; c++) {
            // The division truncates; channel values 255 and 0 give 170 and 85.
            p.entry[2][c] = (2 * p.entry[0][c] + p.entry[1][c]) / 3;
            p.entry[3][c] = (p.entry[0][c] + 2 * p.entry[1][c]) / 3;
        }
    } else {
        // Equal endpoints land here too: entries 0 to 2 are then one colour and entry 3 is black.
        for (int c = 0; c < 3; c++) {
            p.entry[2][c] = (p.entry[0][c] + p.entry[1][c]) >> 1;
            p.entry[3][c] = 0;
        }
    }
    p.count = 4;
    return p;
}

// Alpha takes no part. The largest result is 3 * 255 * 255 = 195075, so the sum over 16 pixels
// fits an int.
int ColorDistance(const uint8_t* pixel, const int* entry) {
    const int dr = pixel[0] - entry[0];
    const int dg = pixel[1] - entry[1];
    const int db = pixel[2] - entry[2];
    return dr * dr + dg * dg + db * db;
}

// Sum of the nearest-entry distances; stops once it exceeds `limit`.
int PaletteError(const uint8_t* block, const colorPalette& palette, int limit) {
    int error = 0;
    // A sum cut short is already above the limit, so the caller's test against its best error
    // rejects it just as it would the full sum. Once the limit is 0, the first pixel without an
    // exact match ends the loop.
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS && error <= limit; i++) {
        int best = INT_MAX;
        for (int p = 0; p < palette.count; p++) {
            best = std::min(best, ColorDistance(block + i * 4, palette.entry[p]));
        }
        error += best;
    }
    return error;
}

// Nearest entry per pixel (lowest index on ties) and the total error.
int FindColorIndicesHQ(const uint8_t* block, uint16_t c0, uint16_t c1, bool forceFour, uint32_t& indices) {
    const colorPalette palette = BuildPalette(c0, c1, forceFour);
    int error = 0;
    indices = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        int best = INT_MAX;
        int bestIndex = 0;
        for (int p = 0; p < 4; p++) {
            const int d = ColorDistance(block + i * 4, palette.entry[p]);
            if (d < best) {
                best = d;
                bestIndex = p;
            }
        }
        error += best;
        // Pixel 0 takes the lowest two bits; pixel 5 with index 2 adds 2 << 10.
        indices |= static_cast<uint32_t>(bestIndex) << (2 * i);
    }
    return error;
}

// How far apart the endpoints of a channel must be, from the quantised range:
// wide ranges are not served by close endpoints, which prunes the search.
int MinEndpointDistance(int range) {
    if (range < 4) {
        return 0;
    }
    // A range of 4 to 7 asks for a distance of 1, 8 to 15 for half the range, and wider ones for
    // three quarters, rounded down: 10 gives 5 and 20 gives 15.
    if (range < 8) {
        return range >> 2;
    }
    if (range < 16) {
        return (2 * range) >> 2;
    }
    return (3 * range) >> 2;
}

struct channelRange {
    int lower;
    int upper;
    int minDistance;
};

// Quantises the range and widens it by one step on both sides, clamped to 0 and top. Red from 100
// to 140 with shift 3 becomes 12 to 17, so 11 to 18 is searched with a minimum distance of 1. The
// distance comes from the range before widening, so at least one pair always passes.
channelRange SearchRange(int minV, int maxV, int shift, int top) {
    const int qMin = minV >> shift;
    const int qMax = maxV >> shift;
    return {std::max(0, qMin - 1), std::min(top, qMax + 1), MinEndpointDistance(qMax - qMin)};
}

// Every endpoint pair near the bounding box; returns the winning 5:6:5 pair.
void GetMinMaxColorsHQ(const uint8_t* block, bool fourColorsOnly, uint16_t& first, uint16_t& second) {
    uint8_t lo[3] = {255, 255, 255};
    uint8_t hi[3] = {0, 0, 0};
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        for (int c = 0; c < 3; c++) {
            lo[c] = std::min(lo[c], block[i * 4 + c]);
            hi[c] = std::max(hi[c], block[i * 4 + c]);
        }
    }
    const channelRange rr = SearchRange(lo[0], hi[0], 3, 31);
    const channelRange gr = SearchRange(lo[1], hi[1], 2, 63);
    const channelRange br = SearchRange(lo[2], hi[2], 3, 31);
    int bestError = INT_MAX;
    first = second = 0;
    // First and second endpoints both run over the full range, so each pair is met in both orders,
    // which matters when order selects the DXT1 mode. The second one counts down, so the search
    // opens with the widest pair. Eight values per channel with a minimum distance of 1 leave 56
    // of 64 pairs, and the three channels multiply.
    for (int r0 = rr.lower; r0 <= rr.upper; r0++) {
        for (int r1 = rr.upper; r1 >= rr.lower; r1--) {
            if (std::abs(r1 - r0) < rr.minDistance) {
                continue;
            }
            for (int g0 = gr.lower; g0 <= gr.upper; g0++) {
                for (int g1 = gr.upper; g1 >= gr.lower; g1--) {
                    if (std::abs(g1 - g0) < gr.minDistance) {
                        continue;
                    }
                    for (int b0 = br.lower; b0 <= br.upper; b0++) {
                        for (int b1 = br.upper; b1 >= br.lower; b1--) {
                            if (std::abs(b1 - b0) < br.minDistance) {
                                continue;
                            }
                            uint16_t c0 = Pack565(r0, g0, b0);
                            uint16_t c1 = Pack565(r1, g1, b1);
                            // The palette holds the same four colours either way, so the swap
                            // changes only the order handed back, not the error.
                            if (fourColorsOnly && c0 < c1) {
                                std::swap(c0, c1);
                            }
                            const int error = PaletteError(block, BuildPalette(c0, c1, fourColorsOnly), bestError);
                            if (error < bestError) {
                                bestError = error;
                                first = c0;
                                second = c1;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Must agree with the green channel of Expand and the four-colour branch of BuildPalette, since
// the final indices are computed from those.
void GreenPalette(int g0, int g1, int out[4]) {
    out[0] = g0 << 2 | g0 >> 4;
    out[1] = g1 << 2 | g1 >> 4;
    out[2] = (2 * out[0] + out[1]) / 3;
    out[3] = (out[0] + 2 * out[1]) / 3;
}

// Green endpoints of a normal map (X travels in alpha): a search over 6-bit
// values only, four-colour order.
void GetMinMaxGreenHQ(const uint8_t* block, uint16_t& first, uint16_t& second) {
    int lo = 255;
    int hi = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        lo = std::min(lo, static_cast<int>(block[i * 4 + 1]));
        hi = std::max(hi, static_cast<int>(block[i * 4 + 1]));
    }
    const int lower = std::max(0, (lo >> 2) - 1);
    const int upper = std::min(63, (hi >> 2) + 1);
    // Both endpoints share the red and blue of the first pixel, so only green can differ between
    // them.
    const int redBlue = ((block[0] >> 3) << 11) | (block[2] >> 3);
    int bestError = INT_MAX;
    first = second = static_cast<uint16_t>(redBlue);
    for (int g0 = lower; g0 <= upper; g0++) {
        for (int g1 = upper; g1 >= lower; g1--) {
            int palette[4];
            GreenPalette(g0, g1, palette);
            int error = 0;
            for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS && error <= bestError; i++) {
                int best = INT_MAX;
                for (int value : palette) {
                    const int d = block[i * 4 + 1] - value;
                    best = std::min(best, d * d);
                }
                error += best;
            }
            if (error < bestError) {
                bestError = error;
                uint16_t c0 = static_cast<uint16_t>(redBlue | g0 << 5);
                uint16_t c1 = static_cast<uint16_t>(redBlue | g1 << 5);
                // Red and blue bits are equal here, so this compares green alone. The error just
                // measured still holds after the swap, as the two thirds merely trade places.
                if (c0 < c1) {
                    std::swap(c0, c1);
                }
                first = c0;
                second = c1;
            }
        }
    }
}

// The order of the endpoints picks the mode: 255, 0 gives a ramp of eight values (255, 0, 218,
// 182, 145, 109, 72, 36), while 0, 255 gives 0, 255, 51, 102, 153, 204 plus fixed 0 and 255.
void AlphaPalette(int a0, int a1, int out[8]) {
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        for (int k = 1; k <= 6; k++) {
            out[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        }
    } else {
        for (int k = 1; k <= 4; k++) {
            out[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        }
        // The fixed extremes let a block with a narrow middle range and some fully clear or opaque
        // pixels keep its endpoints close together.
        out[6] = 0;
        out[7] = 255;
    }
}

// Nearest palette value per pixel (lowest index on ties); stops once the
// sum reaches `limit`.
int FindAlphaIndicesHQ(const uint8_t* block, int channel, int a0, int a1, uint8_t indices[16], int limit) {
    int palette[8];
    AlphaPalette(a0, a1, palette);
    int error = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        int best = INT_MAX;
        int bestIndex = 0;
        for (int p = 0; p < 8; p++) {
            const int d = block[i * 4 + channel] - palette[p];
            if (d * d < best) {
                best = d * d;
                bestIndex = p;
            }
        }
        indices[i] = static_cast<uint8_t>(bestIndex);
        error += best;
        // An early return leaves the remaining indices unwritten, so they are usable only after a
        // complete run. Passing INT_MAX guarantees one, as 16 * 255 * 255 stays far below it.
        if (error >= limit) {
            return error;
        }
    }
    return error;
}

void GetMinMaxAlphaHQ(const uint8_t* block, int channel, int& alpha0, int& alpha1) {
    int lo = 255;
    int hi = 0;
    for (int i = 0; i < zkDXTCodec::BLOCK_PIXELS; i++) {
        lo = std::min(lo, static_cast<int>(block[i * 4 + channel]));
        hi = std::max(hi, static_cast<int>(block[i * 4 + channel]));
    }
    // Widens the range by the margin and clamps it to a byte: values 40 to 200 are searched from 8
    // to 232. Written as tests first, so the bounds never leave 0 to 255.
    const int lower = lo <= ALPHA_SEARCH_MARGIN ? 0 : lo - ALPHA_SEARCH_MARGIN;
    const int upper = hi >= 255 - ALPHA_SEARCH_MARGIN ? 255 : hi + ALPHA_SEARCH_MARGIN;
    int bestError = INT_MAX;
    alpha0 = hi;
    alpha1 = lo;
    uint8_t scratch[zkDXTCodec::BLOCK_PIXELS];
    for (int a = lower; a <= upper; a++) {
        for (int b = upper; b >= a; b--) {
            // Larger value first tests the eight-value ramp, and the call below tests the
            // six-value mode with the same pair. Both share bestError, so the result carries the
            // mode in its order. After a perfect match, later calls stop at their first pixel.
            const int errorBA = FindAlphaIndicesHQ(block, channel, b, a, scratch, bestError);
            if (errorBA < bestError) {
                bestError = errorBA;
                alpha0 = b;
                alpha1 = a;
            }
            const int errorAB = FindAlphaIndicesHQ(block, channel, a, b, scratch, bestError);
            if (errorAB < bestError) {
                bestError = errorAB;
                alpha0 = a;
                alpha1 = b;
            }
        }
    }
}

}  // namespace

// Both orders are measured again because each can mean a different mode, and the indices must
// belong to the order written. Equal errors take the b, a order.
void zkDXTCodec::EncodeDXT1BlockHQ(const uint8_t* block) {
    uint16_t a;
    uint16_t b;
    GetMinMaxColorsHQ(block, false, a, b);
    uint32_t indicesAB;
    uint32_t indicesBA;
    const int errorAB = FindColorIndicesHQ(block, a, b, false, indicesAB);
    const int errorBA = FindColorIndicesHQ(block, b, a, false, indicesBA);
    if (errorAB < errorBA) {
        EmitUShort(a);
        EmitUShort(b);
        EmitUInt(indicesAB);
    } else {
        EmitUShort(b);
        EmitUShort(a);
        EmitUInt(indicesBA);
    }
}

// Writes the 8 bytes of alpha before the 8 bytes of colour, as DXT5 requires. Alpha is always
// taken from channel 3, so a caller with other data to carry there must move it first.
void zkDXTCodec::EncodeDXT5BlockHQ(const uint8_t* block, bool greenOnly) {
    uint16_t c0;
    uint16_t c1;
    if (greenOnly) {
        GetMinMaxGreenHQ(block, c0, c1);
    } else {
        GetMinMaxColorsHQ(block, true, c0, c1);
    }
    int alphaA;
    int alphaB;
    GetMinMaxAlphaHQ(block, 3, alphaA, alphaB);
    uint8_t indicesAB[zkDXTCodec::BLOCK_PIXELS];
    uint8_t indicesBA[zkDXTCodec::BLOCK_PIXELS];
    const int errorAB = FindAlphaIndicesHQ(block, 3, alphaA, alphaB, indicesAB, INT_MAX);
    const int errorBA = FindAlphaIndicesHQ(block, 3, alphaB, alphaA, indicesBA, INT_MAX);
    if (errorAB < errorBA) {
        EmitByte(static_cast<uint8_t>(alphaA));
        EmitByte(static_cast<uint8_t>(alphaB));
        EmitAlphaIndices(indicesAB);
    } else {
        EmitByte(static_cast<uint8_t>(alphaB));
        EmitByte(static_cast<uint8_t>(alphaA));
        EmitAlphaIndices(indicesBA);
    }
    if (c0 < c1) {
        std::swap(c0, c1);
    }
    uint32_t indices;
    // Indices are valid for one order of the endpoints only, so they are computed once c0 and c1
    // are final.
    FindColorIndicesHQ(block, c0, c1, true, indices);
    EmitUShort(c0);
    EmitUShort(c1);
    EmitUInt(indices);
}

// Fewer than four pixels along an axis: one flat block per 4 by 4 area,
// coloured by a pixel sampled at a fixed step through the image.
void zkDXTCodec::CompressTinyHQ(const uint8_t* in, int w, int h, bool withAlpha) {
    // Rounds up on both axes, so a 2 by 8 image gives 1 * 2 = 2 blocks. Width and height must be
    // at least 1, since the block count is the divisor below.
    const int blocks = ((w + 3) / 4) * ((h + 3) / 4);
    // For 2 by 8 the step is 16 / 2 = 8, sampling pixels 0 and 8. Rounding down keeps every sample
    // inside the image.
    const int step = w * h / blocks;
    for (int k = 0; k < blocks; k++) {
        const uint8_t* pixel = in + static_cast<size_t>(k) * step * 4;
        if (withAlpha) {
            // The first alpha endpoint holds the value, and all-zero indices select it for every
            // pixel, whatever the second endpoint is.
            EmitByte(pixel[3]);
            EmitByte(0);
            for (int i = 0; i < 6; i++) {
                EmitByte(0);
            }
        }
        // Index 0 means the first endpoint in both colour modes, so the zero second endpoint never
        // shows.
        EmitUShort(ColorTo565(pixel));
        EmitUShort(0);
        EmitUInt(0);
    }
}

// The output must have room for 8 bytes per block for DXT1 and 16 for the other kinds.
void zkDXTCodec::CompressHQ(const uint8_t* in, uint8_t* out, int w, int h, hqKind kind) {
    width = w;
    height = h;
    data = out;
    // One short side is enough: 8 by 2 also goes this way. This test must precede the
    // multiple-of-4 test, which would turn such sizes away.
    if (w < 4 || h < 4) {
        CompressTinyHQ(in, w, h, kind != hqKind::DXT1);
        return;
    }
    // Other sizes return with nothing written to the output.
    if (w % 4 != 0 || h % 4 != 0) {
        return;
    }
    uint8_t block[zkDXTCodec::BLOCK_RGBA_BYTES];
    for (int j = 0; j < h / 4; j++) {
        for (int i = 0; i < w / 4; i++) {
            DXT_ExtractBlock(in, w, i, j, block);
            switch (kind) {
                case hqKind::DXT1:
                    EncodeDXT1BlockHQ(block);
                    break;
                case hqKind::DXT5:
                    EncodeDXT5BlockHQ(block, false);
                    break;
                case hqKind::NORMAL:
                    // X moves from red into alpha; red and blue carry nothing.
                    for (int p = 0; p < zkDXTCodec::BLOCK_PIXELS; p++) {
                        // Red has to be copied before it is cleared. With red and blue at zero in
                        // all pixels, the colour error depends on green alone.
                        block[p * 4 + 3] = block[p * 4 + 0];
                        block[p * 4 + 0] = 0;
                        block[p * 4 + 2] = 0;
                    }
                    EncodeDXT5BlockHQ(block, true);
                    break;
                case hqKind::YCOCG:
                    // Changes the extracted block in place, so it must run before the endpoint
                    // search sees the pixels.
                    DXT_ScaleYCoCgBlock(block);
                    EncodeDXT5BlockHQ(block, false);
                    break;
            }
        }
        data += dstPadding;
    }
}

void zkDXTCodec::CompressImageDXT1HQ(const uint8_t* in, uint8_t* out, int w, int h) {
    CompressHQ(in, out, w, h, hqKind::DXT1);
}

void zkDXTCodec::CompressImageDXT5HQ(const uint8_t* in, uint8_t* out, int w, int h) {
    CompressHQ(in, out, w, h, hqKind::DXT5);
}

void zkDXTCodec::CompressNormalMapDXT5HQ(const uint8_t* in, uint8_t* out, int w, int h) {
    CompressHQ(in, out, w, h, hqKind::NORMAL);
}

void zkDXTCodec::CompressYCoCgDXT5HQ(const uint8_t* in, uint8_t* out, int w, int h) {
    CompressHQ(in, out, w, h, hqKind::YCOCG);
}
