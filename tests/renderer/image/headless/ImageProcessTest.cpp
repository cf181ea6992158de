/*
 * Runs the box and gamma halving, resampling, flipping, transposing and allocation functions on
 * small RGBA buffers and checks exact bytes. The sources are mostly built by Pattern, so the
 * origin of a moved or averaged pixel can be told from its bytes. Functions that return a new
 * buffer hand it over to the caller, and ownedPixels releases it when the test ends, also after a
 * failed ASSERT. The flips and the transpose work in place, so those tests keep a copy of the
 * source to compare with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "renderer/FrameMemory.h"
#include "renderer/image/ImageProcess.h"

namespace {

// Pixel (x, y) of a test image: distinct values per channel and position.
std::vector<uint8_t> Pattern(int width, int height) {
    // Sides stay small enough for no byte to wrap: at most x = 11 gives 220 and y = 6 gives 240.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t* p = &pixels[(y * width + x) * 4];
            p[0] = static_cast<uint8_t>(x * 20);
            p[1] = static_cast<uint8_t>(y * 40);
            p[2] = static_cast<uint8_t>(x + y * width);
            p[3] = 200;
        }
    }
    return pixels;
}

// Sole owner of one returned buffer; a copy would release the same data twice.
struct ownedPixels {
    uint8_t* data;
    ~ownedPixels() { R_StaticFree(data); }
};

}  // namespace

TEST(ImageHalving, OneByOneGivesNothingAndTwoByOneAveragesThePair) {
    const uint8_t one[4] = {1, 2, 3, 4};
    EXPECT_EQ(R_HalveBox(one, 1, 1), nullptr);
    EXPECT_EQ(R_HalveGamma(one, 1, 1), nullptr);
    const uint8_t two[8] = {10, 20, 30, 40, 21, 40, 60, 80};
    ownedPixels half{R_HalveBox(two, 2, 1)};
    ASSERT_NE(half.data, nullptr);
    // (10 + 21) / 2 = 15.5 is cut to 15; the other three averages are whole.
    const uint8_t expected[4] = {15, 30, 45, 60};
    EXPECT_EQ(0, std::memcmp(half.data, expected, 4));
}

// Odd widths address rows with the full source stride: output row k starts
// at source row 2k, not k pixels before it; an odd height drops its last row.
TEST(ImageHalving, OddSidesDropTheirLastColumnOrRowWithoutShearingRows) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{5, 4}, {4, 5}, {7, 7}, {2, 2}, {12, 3}}) {
        const auto source = Pattern(width, height);
        ownedPixels half{R_HalveBox(source.data(), width, height)};
        ASSERT_NE(half.data, nullptr);
        // Rounds down: a width of 5 gives 2 output columns, so source column 4 is never read.
        const int outW = width / 2;
        const auto at = [&](int x, int y, int c) { return source[(y * width + x) * 4 + c]; };
        for (int y = 0; y < height / 2; y++) {
            for (int x = 0; x < outW; x++) {
                for (int c = 0; c < 4; c++) {
                    // Summed as int, since four bytes can reach 1020; the division by 4 then
                    // truncates.
                    const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                    at(2 * x + 1, 2 * y + 1, c);
                    EXPECT_EQ(half.data[(y * outW + x) * 4 + c], sum / 4)
                        << width << "x" << height << " at " << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST(ImageHalving, ColumnOfPixelsAveragesVerticalPairs) {
    const auto source = Pattern(1, 5);
    ownedPixels half{R_HalveBox(source.data(), 1, 5)};
    ASSERT_NE(half.data, nullptr);
    // Green is y × 40, so rows 0 and 1 give 20 and rows 2 and 3 give 100; row 4 has no partner and
    // is dropped.
    EXPECT_EQ(half.data[1], (0 + 40) / 2);
    EXPECT_EQ(half.data[5], (80 + 120) / 2);
}

TEST(ImageHalving, GammaAveragesInLinearLight) {
    EXPECT_DOUBLE_EQ(R_GammaToLinear(0), 0.0);
    EXPECT_DOUBLE_EQ(R_GammaToLinear(255), 1.0);
    EXPECT_NEAR(R_GammaToLinear(128), 0.219520, 1e-12);  // six decimals, no more
    const uint8_t pair[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    ownedPixels half{R_HalveGamma(pair, 2, 1)};
    ASSERT_NE(half.data, nullptr);
    // 0.5^0.4545... × 255 = 186.4: well above the box average 127.
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(half.data[c], 186);
    }
}

TEST(ImageResample, PicksRowsWithAQuarterOffsetAndColumnsByIntegerDivision) {
    const auto source = Pattern(4, 4);
    ownedPixels small{R_ResamplePixels(source.data(), 4, 4, 2, 3)};
    ASSERT_NE(small.data, nullptr);
    // Rows trunc((i + 0.25) × 4 / 3) = 0, 1, 3; columns j × 4 / 2 = 0, 2.
    const int rows[3] = {0, 1, 3};
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 2; j++) {
            EXPECT_EQ(0, std::memcmp(small.data + (i * 2 + j) * 4, &source[(rows[i] * 4 + 2 * j) * 4], 4));
        }
    }
}

TEST(ImageTransforms, FlipsAndTransposeMovePixels) {
    auto pixels = Pattern(3, 2);
    const auto original = pixels;
    R_FlipHorizontal(pixels.data(), 3, 2);
    EXPECT_EQ(0, std::memcmp(&pixels[0], &original[2 * 4], 4));
    EXPECT_EQ(0, std::memcmp(&pixels[4], &original[1 * 4], 4));
    // The second flip restores the original, so the vertical check can compare whole rows: 12
    // bytes are one row of three pixels.
    R_FlipHorizontal(pixels.data(), 3, 2);
    R_FlipVertical(pixels.data(), 3, 2);
    EXPECT_EQ(0, std::memcmp(&pixels[0], &original[3 * 4], 12));

    auto square = Pattern(3, 3);
    const auto before = square;
    R_TransposeSquare(square.data(), 3);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(0, std::memcmp(&square[(y * 3 + x) * 4], &before[(x * 3 + y) * 4], 4));
        }
    }
}

TEST(ImageTransforms, NextPowerOfTwo) {
    const int cases[][2] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

TEST(ImageAllocation, RefusesSizesTheAllocatorCannotCount) {
    EXPECT_EQ(R_AllocPixels(0, 5), nullptr);
    // 65536 × 65536 × 4 is 2^34, whose low 32 bits are 0: a 32-bit product would look like an
    // empty request.
    EXPECT_EQ(R_AllocPixels(65536, 65536), nullptr);
    ownedPixels ok{R_AllocPixels(2, 3)};
    EXPECT_NE(ok.data, nullptr);
}
