/*
 * Builds the renderer's built-in images from computed pixels. Each generator fills a local buffer
 * of RGBA bytes, row by row, and hands it to the image together with its size, filter, repeat mode
 * and usage. The buffer dies when the generator returns, so the image must not keep a pointer to
 * it. CreateIntrinsicImages ties the generators to image names and stores most of the results in
 * the manager's fields. The generators keep no state of their own, but the ambient one reads the
 * render system's light direction and the default one reads the developer setting.
 */
#include "renderer/image/IntrinsicImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"

namespace {

constexpr int DEFAULT_SIZE = 16;
constexpr int NORMAL_CUBE_SIZE = 32;
constexpr int FOG_SIZE = 128;
constexpr int FOG_ENTER_SIZE = 64;
constexpr int FALLOFF_WIDTH = 64;
constexpr int FALLOFF_HEIGHT = 16;
constexpr int QUADRATIC_WIDTH = 32;
constexpr int QUADRATIC_HEIGHT = 4;
constexpr int THRESHOLD_SIZE = 64;
// One entry for each byte value. The fog table is indexed with a mask of 0xFF, so a smaller size
// would let that index run past its end.
constexpr int TABLE_SIZE = 256;
// The share of light left after each table step; after 255 steps about 0.0097 remains.
constexpr float FOG_DECAY = 0.982f;

using pixels_t = std::vector<uint8_t>;

pixels_t Fill(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    pixels_t pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}

// There is no bounds check: an x at or past the width lands in a later row, or beyond the buffer.
void SetPixel(pixels_t& pixels, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// Counts as off when the cvar system is absent or the variable is not registered, so the default
// image can be generated in either case.
bool DeveloperMode() {
    const zkCVar* developer = cvarSystem != nullptr ? cvarSystem->Find("developer") : nullptr;
    return developer != nullptr && developer->GetBool();
}

// Drops the fraction without rounding, so 254.9 gives 254. The value must fit an int; anything
// past 255 wraps, so 256 gives 0.
uint8_t Truncate(float v) {
    return static_cast<uint8_t>(static_cast<int>(v));
}

// Gives the same byte as Truncate, with the wrap written out as a mask.
uint8_t LowByte(float v) {
    return static_cast<uint8_t>(static_cast<int>(v) & 0xFF);
}

}  // namespace

void GenAmbientNormalImage(zkImage* image) {
    const float* dir = renderSystemLocal.ambientLightDir;
    // Channel order is 255, y, z, x: the direction's x goes to alpha and its y to green, the
    // places COLOR_NORMAL_AG uses. Components are scaled by 255 with no bias.
    const pixels_t face = Fill(2, 2, 255, Truncate(255 * dir[1]), Truncate(255 * dir[2]), Truncate(255 * dir[0]));
    const uint8_t* faces[CUBE_FACES];
    // All six faces share one buffer, so a lookup in any direction returns the same value.
    std::fill(std::begin(faces), std::end(faces), face.data());
    image->GenerateCubeFromPixels(faces, 2, IF_MIPMAP, IU_DEFAULT);
}

void GenSpecularTableImage(zkImage* image) {
    pixels_t pixels(TABLE_SIZE * 4);
    for (int i = 0; i < TABLE_SIZE; i++) {
        // Entries up to 191 are zero, then f rises to 1 at 255 and is squared below: entry 223 has
        // f of about 0.498 and stores 63. Without the max, the squares of negative values would
        // light up the dark end.
        const float f = std::max(0.0f, (i / 255.0f - 0.75f) * 4.0f);
        const uint8_t v = Truncate(f * f * 255.0f);
        // The same value goes into all four channels, so a lookup may read any of them.
        std::fill_n(&pixels[i * 4], 4, v);
    }
    image->GenerateFromPixels(pixels.data(), TABLE_SIZE, 1, IF_LINEAR, IR_CLAMP, IU_DEFAULT);
}

// Each texel stores the unit vector pointing at it from the cube's centre, packed as 127 * v +
// 128, so a cube lookup normalises its direction.
void GenNormalCubeImage(zkImage* image) {
    const size_t faceBytes = NORMAL_CUBE_SIZE * NORMAL_CUBE_SIZE * 4;
    pixels_t all(faceBytes * CUBE_FACES);
    for (int face = 0; face < CUBE_FACES; face++) {
        for (int r = 0; r < NORMAL_CUBE_SIZE; r++) {
            for (int c = 0; c < NORMAL_CUBE_SIZE; c++) {
                // The half offset samples texel centres: index 0 gives -0.96875 and index 31 gives
                // 0.96875, symmetric about zero. Note that s follows the row and t the column.
                const float s = 2.0f * (r + 0.5f) / NORMAL_CUBE_SIZE - 1.0f;
                const float t = 2.0f * (c + 0.5f) / NORMAL_CUBE_SIZE - 1.0f;
                // One row per face in the order +x, -x, +y, -y, +z, -z. The signs set each face's
                // orientation, so changing one mirrors that face. The main axis is 1 or -1, so the
                // length below is never zero.
                const float directions[CUBE_FACES][3] = {{1, -s, -t}, {-1, -s, t}, {t, 1, s},
                                                          {t, -1, -s}, {t, -s, 1}, {-t, -s, -1}};
                const float* d = directions[face];
                const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                uint8_t* p = &all[face * faceBytes + (static_cast<size_t>(r) * NORMAL_CUBE_SIZE + c) * 4];
                for (int k = 0; k < 3; k++) {
                    p[k] = Truncate(127.0f * (d[k] / length) + 128.0f);
                }
                p[3] = 255;
            }
        }
    }
    const uint8_t* faces[CUBE_FACES];
    for (int face = 0; face < CUBE_FACES; face++) {
        // These point into the one vector that holds all faces, which must not be resized before
        // the upload call.
        faces[face] = all.data() + face * faceBytes;
    }
    image->GenerateCubeFromPixels(faces, NORMAL_CUBE_SIZE, IF_LINEAR, IU_DEFAULT);
}

// The developer setting is read when the generator runs, so a later change shows only once the
// image is generated again.
void GenDefaultImage(zkImage* image) {
    pixels_t pixels;
    if (DeveloperMode()) {
        // A dark square with a white frame: easy to spot in a level.
        pixels = Fill(DEFAULT_SIZE, DEFAULT_SIZE, 32, 32, 32, 255);
        // One loop draws all four edges, which works because the image is square; the corners are
        // simply written twice.
        for (int i = 0; i < DEFAULT_SIZE; i++) {
            SetPixel(pixels, DEFAULT_SIZE, i, 0, 255, 255, 255, 255);
            SetPixel(pixels, DEFAULT_SIZE, i, DEFAULT_SIZE - 1, 255, 255, 255, 255);
            SetPixel(pixels, DEFAULT_SIZE, 0, i, 255, 255, 255, 255);
            SetPixel(pixels, DEFAULT_SIZE, DEFAULT_SIZE - 1, i, 255, 255, 255, 255);
        }
    } else {
        // Outside developer mode the image is fully transparent black.
        pixels = Fill(DEFAULT_SIZE, DEFAULT_SIZE, 0, 0, 0, 0);
    }
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    // Set in both modes, so the flag does not depend on which pixels were chosen.
    image->defaulted = true;
}

void GenWhiteImage(zkImage* image) {
    const pixels_t pixels = Fill(DEFAULT_SIZE, DEFAULT_SIZE, 255, 255, 255, 255);
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
}

void GenBlackImage(zkImage* image) {
    const pixels_t pixels = Fill(DEFAULT_SIZE, DEFAULT_SIZE, 0, 0, 0, 255);
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
}

// Bytes 128, 128, 255 are the packed form of (0, 0, 1), a normal pointing straight out of the
// surface.
void GenFlatNormalImage(zkImage* image) {
    const pixels_t pixels = Fill(2, 2, 128, 128, 255, 255);
    image->GenerateFromPixels(pixels.data(), 2, 2, IF_MIPMAP, IR_REPEAT, IU_BUMP);
}

// Texel i holds i in every channel. Nearest filtering returns these exact steps instead of blends
// between them.
void GenRampImage(zkImage* image) {
    pixels_t pixels(TABLE_SIZE * 4);
    for (int i = 0; i < TABLE_SIZE; i++) {
        std::fill_n(&pixels[i * 4], 4, static_cast<uint8_t>(i));
    }
    image->GenerateFromPixels(pixels.data(), TABLE_SIZE, 1, IF_NEAREST, IR_CLAMP, IU_DIFFUSE);
}

// Two white texels with alpha 0 and 255. Nearest filtering and clamping turn them into a hard
// step: the left half reads 0, the right half 255.
void GenAlphaNotchImage(zkImage* image) {
    const uint8_t pixels[8] = {255, 255, 255, 0, 255, 255, 255, 255};
    image->GenerateFromPixels(pixels, 2, 1, IF_NEAREST, IR_CLAMP, IU_ALPHA_TABLE);
}

// White pixels whose alpha grows with the distance from texel (64, 64), following an exponential
// decay.
void GenFogImage(zkImage* image) {
    float table[TABLE_SIZE];
    table[0] = 1.0f;
    for (int n = 1; n < TABLE_SIZE; n++) {
        // Entry n is 0.982 to the power n, the light left after n steps.
        table[n] = table[n - 1] * FOG_DECAY;
    }
    pixels_t pixels = Fill(FOG_SIZE, FOG_SIZE, 255, 255, 255, 255);
    for (int y = 0; y < FOG_SIZE; y++) {
        for (int x = 0; x < FOG_SIZE; x++) {
            // The border keeps the alpha of 255 from Fill, so clamped lookups outside the image
            // read full fog.
            if (x == 0 || y == 0 || x == FOG_SIZE - 1 || y == FOG_SIZE - 1) {
                continue;
            }
            const float dx = static_cast<float>(x - FOG_SIZE / 2);
            const float dy = static_cast<float>(y - FOG_SIZE / 2);
            const float d = std::sqrt(dx * dx + dy * dy);
            // The index wraps for distances past 63.25, in the corners.
            const int n = static_cast<int>(d / 63.0f * 255.0f) & 0xFF;
            // At distance 10 the index is 40 and the table holds about 0.484, which stores alpha
            // 131. The centre stores 0.
            pixels[(static_cast<size_t>(y) * FOG_SIZE + x) * 4 + 3] = Truncate((1.0f - table[n]) * 255.0f);
        }
    }
    image->GenerateFromPixels(pixels.data(), FOG_SIZE, FOG_SIZE, IF_LINEAR, IR_CLAMP, IU_ALPHA_TABLE);
}

// Alpha is the mean fog density between two heights, a from the column and b from the row, each
// running from -32 to 31. Density is 0 above height 0, rises evenly to 1 at -8 and stays 1 below
// that. The mean is then pushed towards 1 as the lower end nears -30.
void GenFogEnterImage(zkImage* image) {
    pixels_t pixels = Fill(FOG_ENTER_SIZE, FOG_ENTER_SIZE, 255, 255, 255, 255);
    for (int row = 0; row < FOG_ENTER_SIZE; row++) {
        for (int column = 0; column < FOG_ENTER_SIZE; column++) {
            const float a = static_cast<float>(column - FOG_ENTER_SIZE / 2);
            const float b = static_cast<float>(row - FOG_ENTER_SIZE / 2);
            float v;
            // Both ends above the fog give no density; both ends below the ramp, in the next case,
            // give full density.
            if (a > 0 && b > 0) {
                v = 0.0f;
            } else if (a < -8 && b < -8) {
                v = 1.0f;
            } else {
                // Length of the part above the fog. At most one end is positive here, because the
                // case with two was handled first.
                const float above = b > 0 ? b : std::max(a, 0.0f);
                // Together hi and lo bound the part of the span inside the ramp, between -8 and 0.
                const float hi = std::min(0.0f, std::max(a, b));
                const float lo = std::max(-8.0f, std::min(a, b));
                const float diff = std::fabs(b - a);
                // Equal heights have no span to divide by, so the density at that height is used
                // directly: -4 gives 0.5.
                if (diff == 0.0f) {
                    v = -a / 8.0f;
                } else {
                    // Never negative here, since the lower end is at most 0. From -30 downwards
                    // the result is full fog.
                    const float t = std::min(a, b) / -30.0f;
                    if (t >= 1.0f) {
                        v = 1.0f;
                    } else {
                        // Takes from the span its clear part and what the ramp part lacks to full
                        // density, then divides by the span. For a = -4 and b = -10, hi is -4 and
                        // lo is -8, so the mean is (6 - 0 - 0.25 * 4) / 6 = 0.833. With t = 1/3
                        // this becomes 0.889, stored as 226.
                        v = ((diff - above - (1.0f + (lo + hi) / 16.0f) * (hi - lo)) / diff) * (1.0f - t) + t;
                    }
                }
            }
            pixels[(static_cast<size_t>(row) * FOG_ENTER_SIZE + column) * 4 + 3] = LowByte(v * 255.0f);
        }
    }
    image->GenerateFromPixels(pixels.data(), FOG_ENTER_SIZE, FOG_ENTER_SIZE, IF_LINEAR, IR_CLAMP, IU_ALPHA_TABLE);
}

void GenNoFalloffImage(zkImage* image) {
    pixels_t pixels = Fill(FALLOFF_WIDTH, FALLOFF_HEIGHT, 0, 0, 0, 0);
    // The loops skip a one-texel border, which stays transparent black, so the white area fades to
    // zero at the edges instead of stretching outwards.
    for (int y = 1; y < FALLOFF_HEIGHT - 1; y++) {
        for (int x = 1; x < FALLOFF_WIDTH - 1; x++) {
            SetPixel(pixels, FALLOFF_WIDTH, x, y, 255, 255, 255, 255);
        }
    }
    image->GenerateFromPixels(pixels.data(), FALLOFF_WIDTH, FALLOFF_HEIGHT, IF_MIPMAP, IR_CLAMP_TO_ZERO,
                              IU_INTENSITY_TABLE);
}

void GenQuadraticImage(zkImage* image) {
    pixels_t pixels(QUADRATIC_WIDTH * QUADRATIC_HEIGHT * 4);
    for (int x = 0; x < QUADRATIC_WIDTH; x++) {
        // The two middle columns, 15 and 16, give exactly 1, and each step outwards takes off
        // 1/16. Column 8 gives 0.5625, squared and stored as 80; column 0 ends at 0.
        const float v = 1.0f - (std::fabs(x - 15.5f) - 0.5f) * 0.0625f;
        const uint8_t q = Truncate(v * v * 255.0f);
        // All rows are equal, so the image varies only along x.
        for (int y = 0; y < QUADRATIC_HEIGHT; y++) {
            SetPixel(pixels, QUADRATIC_WIDTH, x, y, q, q, q, 255);
        }
    }
    image->GenerateFromPixels(pixels.data(), QUADRATIC_WIDTH, QUADRATIC_HEIGHT, IF_MIPMAP, IR_CLAMP, IU_COLOR_TABLE);
}

namespace {

// All bytes are zero except the first pixel's. The generators below share these pixels and differ
// in filter, repeat mode and usage.
pixels_t PlaceholderPixels() {
    pixels_t pixels(DEFAULT_SIZE * DEFAULT_SIZE * 4, 0);
    pixels[0] = 16;
    pixels[1] = 32;
    pixels[2] = 48;
    pixels[3] = 96;
    return pixels;
}

}  // namespace

void GenScratchImage(zkImage* image) {
    const pixels_t pixels = PlaceholderPixels();
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_MIPMAP, IR_REPEAT, IU_SCRATCH);
}

// A colour target drawn into whole and read back at its own size: one
// level, filtered, clamped at its edges, as a screen copy is read.
void GenRenderTargetImage(zkImage* image) {
    const pixels_t pixels = PlaceholderPixels();
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_LINEAR, IR_CLAMP, IU_SCRATCH);
}

// Nearest filtering keeps depths from different surfaces from being blended into a value that
// belongs to neither.
void GenDepthImage(zkImage* image) {
    const pixels_t pixels = PlaceholderPixels();
    image->GenerateFromPixels(pixels.data(), DEFAULT_SIZE, DEFAULT_SIZE, IF_NEAREST, IR_CLAMP, IU_DEPTH);
}

// White pixels with a hashed value in alpha. The hash depends only on the position, so the pattern
// is the same on every run.
void GenThresholdNoiseImage(zkImage* image) {
    pixels_t pixels = Fill(THRESHOLD_SIZE, THRESHOLD_SIZE, 255, 255, 255, 255);
    // The counters are unsigned so that the products below wrap modulo 2^32; in signed arithmetic
    // that overflow would be undefined.
    for (uint32_t y = 0; y < THRESHOLD_SIZE; y++) {
        for (uint32_t x = 0; x < THRESHOLD_SIZE; x++) {
            const uint32_t n = (19349663u * y) ^ (73856093u * x);
            const uint32_t m = n ^ (n << 13);
            const uint32_t value = m * (m * m * 15731u + 789221u) + 1376312589u;
            // Takes the top byte of the hash. Texel (0, 0) has n and m of 0, which leaves
            // 1376312589 and stores 82.
            pixels[(static_cast<size_t>(y) * THRESHOLD_SIZE + x) * 4 + 3] = static_cast<uint8_t>(value >> 24);
        }
    }
    image->GenerateFromPixels(pixels.data(), THRESHOLD_SIZE, THRESHOLD_SIZE, IF_LINEAR, IR_REPEAT, IU_ALPHA_TABLE);
}

// Ties each built-in name to its generator. Several names share one generator, so a change to
// GenScratchImage or GenRampImage affects every image listed with it.
void zkImageManager::CreateIntrinsicImages() {
    ambientNormalMap = ImageFromFunction("_ambient", GenAmbientNormalImage);
    specularTableImage = ImageFromFunction("_specularTable", GenSpecularTableImage);
    normalCubeMapImage = ImageFromFunction("_normalCubeMap", GenNormalCubeImage);
    defaultImage = ImageFromFunction("_default", GenDefaultImage);
    whiteImage = ImageFromFunction("_white", GenWhiteImage);
    blackImage = ImageFromFunction("_black", GenBlackImage);
    flatNormalMap = ImageFromFunction("_flat", GenFlatNormalImage);
    specularTableImage = ImageFromFunction("_specularTable", GenSpecularTableImage);
    rampImage = ImageFromFunction("_ramp", GenRampImage);
    alphaRampImage = ImageFromFunction("_alphaRamp", GenRampImage);
    alphaNotchImage = ImageFromFunction("_alphaNotch", GenAlphaNotchImage);
    fogImage = ImageFromFunction("_fog", GenFogImage);
    fogEnterImage = ImageFromFunction("_fogEnter", GenFogEnterImage);
    normalCubeMapImage = ImageFromFunction("_normalCubeMap", GenNormalCubeImage);
    noFalloffImage = ImageFromFunction("_noFalloff", GenNoFalloffImage);
    // The result is not stored in a field here, so the name is the handle to this image; the same
    // goes for the other calls below that drop their result.
    ImageFromFunction("_quadratic", GenQuadraticImage);
    cinematicImage = ImageFromFunction("_cinematic", GenScratchImage);
    scratchImage = ImageFromFunction("_scratch", GenScratchImage);
    scratchImage2 = ImageFromFunction("_scratch2", GenScratchImage);
    accumImage = ImageFromFunction("_accum", GenScratchImage);
    glowScreenImage = ImageFromFunction("_glowScreen", GenScratchImage);
    glowCompositeImage = ImageFromFunction("_glowComposite", GenScratchImage);
    currentRenderImage = ImageFromFunction("_currentRender", GenScratchImage);
    currentDepthImage = ImageFromFunction("_currentDepth", GenDepthImage);
    bloomRingImage = ImageFromFunction("_bloomRing", GenScratchImage);
    // Unlike the scratch images around it, this one is clamped and has no mipmap filter, so reads
    // at its edge do not wrap to the far side.
    occludedSceneImage = ImageFromFunction("_occludedScene", GenRenderTargetImage);
    ImageFromFunction("_forwardRenderResolvedAlbedo", GenScratchImage);
    ImageFromFunction("_postProcessAlbedo0", GenScratchImage);
    ImageFromFunction("_postProcessAlbedo1", GenScratchImage);
    ImageFromFunction("_threshold", GenThresholdNoiseImage);
    ImageFromFunction("_replay", GenScratchImage);
    // A second field for the same image, not a copy. It must come after currentRenderImage is
    // assigned.
    currentRenderImage2 = currentRenderImage;
    // The one image here that comes from a file instead of a generator.
    loadingImage = ImageFromFile("guis/assets/loading/loading", IF_MIPMAP, IR_CLAMP, IU_DEFAULT, CF_2D);
    loadingImage2 = loadingImage;
}
