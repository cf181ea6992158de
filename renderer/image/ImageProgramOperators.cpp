// The pixel operators of image programs.

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/math/Math.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageProcess.h"
#include "renderer/image/ImageProgram.h"

namespace {

// Components -1, 0 and 1 are stored as bytes 1, 128 and 255, so zero survives a round trip
// exactly. Byte 0 is never written for a unit normal and decodes to slightly less than -1.
constexpr float NORMAL_SCALE = 127.0f;
constexpr float NORMAL_BIAS = 128.0f;
// Divides the caller's scale: with scale 4, a drop of 64 grey levels between neighbours makes a
// slope of 1.
constexpr float HEIGHT_STEP = 256.0f;

uint8_t EncodeNormal(float v) {
    return ImageProgram_LowByte(NORMAL_SCALE * v + NORMAL_BIAS);
}

float DecodeNormal(uint8_t v) {
    return (v - NORMAL_BIAS) / NORMAL_SCALE;
}

size_t Offset(int x, int y, int width) {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

// A neighbour's index one step (or none) away, wrapped round the edge.
// Masking with size - 1 wraps only power-of-two sizes; any other size
// would take a neighbour from the wrong place.
int WrapIndex(int index, int size) {
    // With a size of 1, both neighbours resolve to index 0, the pixel itself.
    if (index < 0) {
        return size - 1;
    }
    return index >= size ? 0 : index;
}

// The second operand at the first one's size: itself, or a resampled copy.
struct matchedOperand {
    // Null when resampling gave no pixels; the operators test this before they touch the first
    // operand.
    const uint8_t* pixels;
    // Set only for a resampled copy, so the destructor never frees the caller's buffer. Match
    // fills the struct by reference, since a copied struct would free the same buffer twice.
    uint8_t* owned = nullptr;
    ~matchedOperand() { R_StaticFree(owned); }
};

void Match(matchedOperand& m, const uint8_t* other, int otherWidth, int otherHeight, int width, int height) {
    m.pixels = other;
    if (otherWidth != width || otherHeight != height) {
        m.owned = R_ResamplePixels(other, otherWidth, otherHeight, width, height);
        m.pixels = m.owned;
    }
}

}  // namespace

uint8_t ImageProgram_LowByte(float value) {
    constexpr float INT_RANGE = 2147483648.0f;
    // The negated test also catches NaN, for which every comparison is false.
    if (!(std::fabs(value) < INT_RANGE)) {
        return 0;
    }
    // The cast drops the fraction towards zero and the mask wraps the rest: 300.7 gives 44 and
    // -1.5 gives 255.
    return static_cast<uint8_t>(static_cast<int>(value) & 0xFF);
}

// Each pixel's normal is the average of two triangles spanned by the pixel, its right and lower
// neighbours and the one diagonally below. The last column and row use the first as neighbours, so
// the result tiles. A surface falling to the right leans towards positive x, one falling to the
// next row towards positive y.
void ImageProgram_HeightMap(uint8_t* pixels, int width, int height, float scale) {
    // The heights are copied out first because the loop overwrites pixels that the wrapped last
    // row and column still need.
    std::vector<int> heights(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < heights.size(); i++) {
        heights[i] = (pixels[i * 4 + 0] + pixels[i * 4 + 1] + pixels[i * 4 + 2]) / 3;
    }
    const float f = scale / HEIGHT_STEP;
    auto H = [&](int r, int c) { return heights[static_cast<size_t>(r) * width + c]; };
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            const int nextC = WrapIndex(c + 1, width);
            const int nextR = WrapIndex(r + 1, height);
            const float dx1 = (H(r, c) - H(r, nextC)) * f;
            const float dy = (H(r, c) - H(nextR, c)) * f;
            const float dx2 = (H(nextR, c) - H(nextR, nextC)) * f;
            // Both triangles share dy and have z = 1 before scaling, so the sum under the root is
            // at least 1, and qa and qb are themselves the scaled z values.
            const float qa = zkMath::RSqrt(dx1 * dx1 + dy * dy + 1.0f);
            const float qb = zkMath::RSqrt(dx2 * dx2 + dy * dy + 1.0f);
            const float sx = dx1 * qa + dx2 * qb;
            const float sy = dy * qa + dy * qb;
            const float sz = qa + qb;
            const float qs = zkMath::RSqrt(sx * sx + sy * sy + sz * sz);
            uint8_t* p = pixels + Offset(c, r, width);
            p[0] = EncodeNormal(sx * qs);
            p[1] = EncodeNormal(sy * qs);
            p[2] = EncodeNormal(sz * qs);
            p[3] = 255;
        }
    }
}

// Adds the second normal's tilt to the first and renormalises. A flat second operand (128, 128,
// 255) adds nothing to x and y.
void ImageProgram_AddNormals(uint8_t* pixels, int width, int height, const uint8_t* other, int otherWidth,
                             int otherHeight) {
    matchedOperand b;
    Match(b, other, otherWidth, otherHeight, width, height);
    // Without a second operand of the right size the first one stays unchanged.
    if (b.pixels == nullptr) {
        return;
    }
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; i++) {
        uint8_t* p = pixels + i * 4;
        float x = DecodeNormal(p[0]);
        float y = DecodeNormal(p[1]);
        float z = DecodeNormal(p[2]);
        const float v = x * x + y * y + z * z;
        // The product is the decoded length. For a normal shorter than 1, z is rebuilt from x and
        // y; the clamp keeps the root's argument from going negative.
        if (v * zkMath::RSqrt(v) < 1.0f) {
            z = std::sqrt(std::clamp(1.0f - x * x - y * y, 0.0f, 1.0f));
        }
        // Only x and y are taken from the second operand; its z is ignored.
        x += DecodeNormal(b.pixels[i * 4 + 0]);
        y += DecodeNormal(b.pixels[i * 4 + 1]);
        const float length2 = x * x + y * y + z * z;
        // Guards the division; a zero vector is stored as 128, 128, 128.
        if (length2 != 0.0f) {
            const float inverse = 1.0f / std::sqrt(length2);
            x *= inverse;
            y *= inverse;
            z *= inverse;
        }
        p[0] = EncodeNormal(x);
        p[1] = EncodeNormal(y);
        p[2] = EncodeNormal(z);
        p[3] = 255;
    }
}

// Replaces each normal by the normalised sum of its 3x3 neighbourhood, wrapped at the edges. Alpha
// is left as it was.
void ImageProgram_SmoothNormals(uint8_t* pixels, int width, int height) {
    // Neighbours are read from this copy, since pixels already smoothed would otherwise feed into
    // later sums.
    const std::vector<uint8_t> original(pixels, pixels + static_cast<size_t>(width) * height * 4);
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            int sum[3] = {0, 0, 0};
            for (int dr = -1; dr <= 1; dr++) {
                for (int dc = -1; dc <= 1; dc++) {
                    const uint8_t* n =
                        original.data() + Offset(WrapIndex(c + dc, width), WrapIndex(r + dr, height), width);
                    // Empty (black) and flat-grey pixels carry no direction.
                    if (n[0] == n[1] && n[1] == n[2] && (n[0] == 0 || n[0] == 128)) {
                        continue;
                    }
                    for (int k = 0; k < 3; k++) {
                        // Dividing by 127 is left out because the normalisation below cancels any
                        // common factor.
                        sum[k] += n[k] - 128;
                    }
                }
            }
            float v[3] = {static_cast<float>(sum[0]), static_cast<float>(sum[1]), static_cast<float>(sum[2])};
            const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // When all nine pixels were skipped or cancel out, the result is 128, 128, 128, which
            // the test above again treats as having no direction.
            if (length != 0.0f) {
                for (float& component : v) {
                    component /= length;
                }
            }
            uint8_t* p = pixels + Offset(c, r, width);
            for (int k = 0; k < 3; k++) {
                p[k] = EncodeNormal(v[k]);
            }
        }
    }
}

// Adds all four channels, alpha included.
void ImageProgram_Add(uint8_t* pixels, int width, int height, const uint8_t* other, int otherWidth,
                      int otherHeight) {
    matchedOperand b;
    Match(b, other, otherWidth, otherHeight, width, height);
    if (b.pixels == nullptr) {
        return;
    }
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    for (size_t i = 0; i < bytes; i++) {
        // The sum is formed as an int, so it saturates before narrowing: 200 + 100 gives 255, not
        // 44.
        pixels[i] = static_cast<uint8_t>(std::min(255, pixels[i] + b.pixels[i]));
    }
}
