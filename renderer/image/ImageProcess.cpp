/*
 * Resizes, halves, flips and transposes pixel buffers in memory. The functions that change the
 * size write to a new buffer from R_AllocPixels and return null when it does, while the flips and
 * the transpose swap pixels within the buffer they are given. Halving runs through one shared loop
 * that takes the averaging function as a parameter, except that R_HalveBox has its own faster loop
 * for images at least 2 pixels on both sides. The gamma average and R_GammaToLinear read the same
 * table, built on first use.
 */
#include "renderer/image/ImageProcess.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "renderer/FrameMemory.h"

namespace {

constexpr double GAMMA_EXPONENT = 2.2;
constexpr double INVERSE_GAMMA_EXPONENT = 0.45454543828964233;
constexpr double TABLE_PRECISION = 1e6;

// The sides are widened before multiplying, because the byte offset in a large image can pass the
// range of int. Pixel (3, 2) of a 10 wide image is at (2 * 10 + 3) * 4 = 92.
size_t PixelOffset(int x, int y, int width) {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; v++) {
            // Rounded to six decimals, so the darkest steps are coarse: value 1 is about
            // 0.00000508 and is stored as 0.000005. The ends stay exact at 0 and 1.
            t[v] = std::round(std::pow(v / 255.0, GAMMA_EXPONENT) * TABLE_PRECISION) / TABLE_PRECISION;
        }
        return t;
    }();
    return table;
}

uint8_t BoxAverage(const uint8_t* const* samples, int count, int channel) {
    int sum = 0;
    for (int i = 0; i < count; i++) {
        sum += samples[i][channel];
    }
    // Count must be 4 or 2. The shift rounds down: 1, 2, 2, 2 sum to 7 and give 1.
    return static_cast<uint8_t>(count == 4 ? sum >> 2 : sum >> 1);
}

// Averages light rather than stored values: 0 and 255 give 0.5 in linear light and come back as
// 186, where BoxAverage gives 127. The cast drops the fraction, and alpha is treated like the
// colours.
uint8_t GammaAverage(const uint8_t* const* samples, int count, int channel) {
    const auto& table = LinearTable();
    double sum = 0;
    for (int i = 0; i < count; i++) {
        sum += table[samples[i][channel]];
    }
    sum *= count == 4 ? 0.25 : 0.5;
    const double value = std::pow(sum, INVERSE_GAMMA_EXPONENT) * 255.0;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// Each output pixel from the 2 by 2 block (or the pair, for a side of 1)
// under it. Rows are addressed with the full source stride, so an odd width
// drops its last column instead of shearing the following rows.
uint8_t* Halve(const uint8_t* pixels, int width, int height,
               uint8_t (*average)(const uint8_t* const*, int, int)) {
    // A 1 by 1 image has no smaller size, so null also tells the caller that the chain of halvings
    // has ended.
    if (width < 1 || height < 1 || (width == 1 && height == 1)) {
        return nullptr;
    }
    const int outW = std::max(1, width / 2);
    const int outH = std::max(1, height / 2);
    uint8_t* out = R_AllocPixels(outW, outH);
    if (out == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < outH; y++) {
        for (int x = 0; x < outW; x++) {
            const uint8_t* samples[4];
            int count;
            // The height is at least 2 here, as 1 by 1 was turned away above, so row 2 * y + 1
            // exists. A 1 by 5 image gives 1 by 2 and reads rows 0 to 3.
            if (width == 1) {
                samples[0] = pixels + PixelOffset(0, 2 * y, width);
                samples[1] = pixels + PixelOffset(0, 2 * y + 1, width);
                count = 2;
            } else if (height == 1) {
                samples[0] = pixels + PixelOffset(2 * x, 0, width);
                samples[1] = pixels + PixelOffset(2 * x + 1, 0, width);
                count = 2;
            } else {
                samples[0] = pixels + PixelOffset(2 * x, 2 * y, width);
                samples[1] = pixels + PixelOffset(2 * x + 1, 2 * y, width);
                samples[2] = pixels + PixelOffset(2 * x, 2 * y + 1, width);
                samples[3] = pixels + PixelOffset(2 * x + 1, 2 * y + 1, width);
                count = 4;
            }
            uint8_t* dst = out + PixelOffset(x, y, outW);
            for (int c = 0; c < 4; c++) {
                dst[c] = average(samples, count, c);
            }
        }
    }
    return out;
}

}  // namespace

uint8_t* R_AllocPixels(int64_t width, int64_t height) {
    // The order matters: width is known to be positive before it divides, and dividing avoids a
    // product that could overflow. For a width of 32768 the largest height is 16383, as 16384
    // would need 2^31 bytes.
    if (width < 1 || height < 1 || width > INT_MAX / 4 || height > INT_MAX / 4 / width) {
        return nullptr;
    }
    return static_cast<uint8_t*>(R_StaticAlloc(static_cast<int>(width * height * 4)));
}

double R_GammaToLinear(uint8_t value) {
    return LinearTable()[value];
}

uint8_t* R_ResamplePixels(const uint8_t* pixels, int width, int height, int newWidth, int newHeight) {
    uint8_t* out = R_AllocPixels(newWidth, newHeight);
    if (out == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < newHeight; i++) {
        // Rows are sampled a quarter of a step in, columns at the start of the step. From 5 to 2,
        // the rows taken are 0 and 3 but the columns 0 and 2. The offset is below 1, so the last
        // row stays in range.
        const int srcRow = static_cast<int>((i + 0.25) * height / newHeight);
        for (int j = 0; j < newWidth; j++) {
            const int srcCol = static_cast<int>(static_cast<int64_t>(j) * width / newWidth);
            std::memcpy(out + PixelOffset(j, i, newWidth), pixels + PixelOffset(srcCol, srcRow, width), 4);
        }
    }
    return out;
}

uint8_t* R_HalveBox(const uint8_t* pixels, int width, int height) {
    // Sides of 1 need the pair average, and empty sizes need the null result; Halve covers both.
    if (width < 2 || height < 2) {
        return Halve(pixels, width, height, BoxAverage);
    }
    // Every output pixel from a whole 2 by 2 block: the same sums as BoxAverage's, a row at a time.
    const int outW = width / 2;
    const int outH = height / 2;
    uint8_t* out = R_AllocPixels(outW, outH);
    if (out == nullptr) {
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < outH; y++) {
        // Each pair of rows is found from the full stride, not from where the last one ended: at
        // width 5 the inner loop advances 16 bytes of a 20 byte row.
        const uint8_t* top = pixels + 2 * static_cast<size_t>(y) * stride;
        const uint8_t* bottom = top + stride;
        uint8_t* dst = out + PixelOffset(0, y, outW);
        for (int x = 0; x < outW; x++, top += 8, bottom += 8, dst += 4) {
            for (int c = 0; c < 4; c++) {
                dst[c] = static_cast<uint8_t>((top[c] + top[c + 4] + bottom[c] + bottom[c + 4]) >> 2);
            }
        }
    }
    return out;
}

uint8_t* R_HalveGamma(const uint8_t* pixels, int width, int height) {
    return Halve(pixels, width, height, GammaAverage);
}

void R_FlipHorizontal(uint8_t* pixels, int width, int height) {
    for (int y = 0; y < height; y++) {
        // Stops at half the width, since going on would swap the pixels back. The middle column of
        // an odd width stays put.
        for (int x = 0; x < width / 2; x++) {
            uint8_t* a = pixels + PixelOffset(x, y, width);
            uint8_t* b = pixels + PixelOffset(width - 1 - x, y, width);
            std::swap_ranges(a, a + 4, b);
        }
    }
}

void R_FlipVertical(uint8_t* pixels, int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> spare(rowBytes);
    // Rows are swapped in pairs from the outside in, through one spare row; with an odd height the
    // middle row is left alone.
    for (int y = 0; y < height / 2; y++) {
        uint8_t* a = pixels + static_cast<size_t>(y) * rowBytes;
        uint8_t* b = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(spare.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, spare.data(), rowBytes);
    }
}

void R_TransposeSquare(uint8_t* pixels, int size) {
    for (int i = 0; i < size; i++) {
        // Starts past the diagonal so that each pair is swapped once. The image must be square,
        // because both offsets use size as the row width.
        for (int j = i + 1; j < size; j++) {
            uint8_t* a = pixels + PixelOffset(j, i, size);
            uint8_t* b = pixels + PixelOffset(i, j, size);
            std::swap_ranges(a, a + 4, b);
        }
    }
}

int NextPowerOfTwo(int value) {
    int power = 1;
    // Stops at 2^30, the largest power of two an int holds, so greater values also get 2^30. A
    // value of 5 goes through 1, 2 and 4 to 8.
    while (power < value && power < (1 << 30)) {
        power <<= 1;
    }
    return power;
}
