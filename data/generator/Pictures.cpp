/*
 * Paints the demo's lights, sky, menu art, cursors and other interface pictures pixel by pixel and
 * returns them as images in memory, leaving the writing to the caller. Colours are floats from 0
 * to 1 with alpha last, and row 0 is the top. Flat shapes with an outline go through OutlinedShape
 * and round glows through Radial, while the rest fill their pixels directly. Only the menu
 * background takes random numbers, and the splash does so through it; the other pictures come out
 * the same on each call.
 */
#include "data/generator/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "data/generator/GeneratorMath.h"
#include "data/generator/Glyphs.h"
#include "data/generator/Surfaces.h"

namespace {


using insideTest_t = std::function<bool(int x, int y)>;

// A shape filled with `fill` and ringed by a one-pixel dark outline.
zkDataImage OutlinedShape(int size, const insideTest_t& inside, const zkDataColor& fill) {
    zkDataImage out(size, size);
    // Starts fully clear, so pixels that are neither shape nor outline stay see-through.
    out.Fill({0.0f, 0.0f, 0.0f, 0.0f});
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            if (inside(x, y)) {
                out.Set(x, y, fill);
                continue;
            }
            // The outline lies outside the shape, on pixels with a filled neighbour left, right,
            // above or below; a diagonal neighbour does not count. At the picture's edge this asks
            // about coordinates such as -1 or size, so the test must answer for those too. A shape
            // that touches the edge gets no outline there.
            const bool border = inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1);
            if (border) {
                out.Set(x, y, {0.05f, 0.05f, 0.08f, 1.0f});
            }
        }
    }
    return out;
}

// The slanted right side grows by two pixels every three rows until the second limit cuts it back.
// Row 1 is the single tip pixel at x = 1, rows 12 and 13 are widest and reach x = 8, and row 19
// ends at x = 2. Row 0 and column 0 stay free for the outline.
bool InArrow(int x, int y) { return x >= 1 && y >= 1 && y < 20 && x <= 1 + (y - 1) * 2 / 3 && x <= 20 - y + 1; }

// A square picture of `size` whose pixels `colorAt` (x, y, r) gives from their
// place and their distance r from the centre, 0 there and 1 at the middle of an edge.
template <typename ColorAt>
zkDataImage Radial(int size, ColorAt colorAt) {
    zkDataImage out(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            // The half pixel samples each pixel at its middle, which keeps the picture symmetric.
            // Towards the corners r grows to about 1.41, so colorAt must cope with values above 1.
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            out.Set(x, y, colorAt(x, y, std::sqrt(dx * dx + dy * dy)));
        }
    }
    return out;
}

}  // namespace

zkDataImage MakeLightSpot() {
    constexpr int SIZE = 128;
    return Radial(SIZE, [](int x, int y, float centre) {
        // Pulls the edge of the light in to 0.92 of the half width, so it is dark before it
        // reaches the border.
        const float r = centre / 0.92f;
        // The test against 1 has to come first: beyond it 1 - r * r is negative, and pow with
        // exponent 1.5 would give NaN. Halfway out, at r = 0.5, the light is 0.75 to the power
        // 1.5, about 0.65.
        const float v = r >= 1.0f ? 0.0f : std::pow(1.0f - r * r, 1.5f);
        const bool border = x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1;
        return border ? zkDataColor{0, 0, 0, 1} : zkDataColor{v, v, v, 1.0f};
    });
}

zkDataImage MakeLightFalloff() {
    constexpr int WIDTH = 64, HEIGHT = 8;
    zkDataImage out(WIDTH, HEIGHT);
    for (int x = 0; x < WIDTH; x++) {
        const float d = std::fabs((x + 0.5f) / WIDTH * 2.0f - 1.0f);
        // The curve alone would leave about 0.03 in the end columns, where d is 63/64. Forcing
        // them to 0 lets the light end in full black.
        const float v = (x == 0 || x == WIDTH - 1) ? 0.0f : std::max(0.0f, 1.0f - d * d);
        for (int y = 0; y < HEIGHT; y++) {
            out.Set(x, y, {v, v, v, 1.0f});
        }
    }
    return out;
}

zkDataImage MakeBeamGlow() {
    constexpr int WIDTH = 16, HEIGHT = 64;
    zkDataImage out(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; y++) {
        const float d = std::fabs((y + 0.5f) / HEIGHT * 2.0f - 1.0f);
        // A white core that is gone at a quarter of the half height, over a wider bluish glow that
        // lasts to the edge. At d = 0.5 only the glow of 0.25 is left, giving 0.075, 0.2 and 0.25.
        // Near the middle the sums pass 1, hence the caps.
        const float core = std::max(0.0f, 1.0f - d * 4.0f);
        const float glow = std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - d);
        const zkDataColor c{std::min(1.0f, 0.3f * glow + core), std::min(1.0f, 0.8f * glow + core),
                            std::min(1.0f, glow + core), 1.0f};
        for (int x = 0; x < WIDTH; x++) {
            out.Set(x, y, c);
        }
    }
    return out;
}

zkDataImage MakeSky() {
    constexpr int SIZE = 128;
    zkDataImage out(SIZE, SIZE);
    for (int y = 0; y < SIZE; y++) {
        // Deep blue at the top of the picture, paler towards the bottom.
        const float down = (y + 0.5f) / SIZE;
        for (int x = 0; x < SIZE; x++) {
            // u and v make one full turn across the picture. The streak formula multiplies them by
            // whole numbers only, and that is what makes it meet itself at the edges; a factor
            // such as 2.5 would leave a seam.
            const float u = (x + 0.5f) / SIZE * TWO_PI;
            const float v = down * TWO_PI;
            // Soft streaks of cloud that wrap at the picture's edges.
            const float streak = 0.5f + 0.5f * std::sin(u * 2.0f + std::sin(v * 3.0f) * 1.5f) * std::cos(v * 2.0f);
            // Only streaks above 0.6 show, so much of the sky stays clear. The most this adds is
            // 0.4 * 0.6 = 0.24, which keeps even blue at the bottom below 1 (0.5 + 0.2 + 0.24).
            const float cloud = std::max(0.0f, streak - 0.6f) * 0.6f;
            out.Set(x, y, {0.08f + 0.14f * down + cloud, 0.2f + 0.18f * down + cloud, 0.5f + 0.2f * down + cloud,
                           1.0f});
        }
    }
    return out;
}

zkDataImage MakeSunCorona() {
    return Radial(128, [](int, int, float r) {
        // A bright disc with a soft rim in a halo that dies out at the border.
        const float halo = r >= 1.0f ? 0.0f : std::pow(1.0f - r, 1.5f);
        // Full up to r = 0.16, then falling to 0 at r = 0.22.
        const float disc = std::clamp((0.22f - r) / 0.06f, 0.0f, 1.0f);
        // Halo and disc overlap, so their sum is capped: at r = 0.19 they are about 0.73 and 0.5.
        // At r = 0.5 only the halo is left, about 0.35.
        return zkDataColor{1.0f, 0.93f, 0.72f, std::min(1.0f, halo + disc)};
    });
}

zkDataImage MakeWhite() {
    zkDataImage out(8, 8);
    out.Fill({1.0f, 1.0f, 1.0f, 1.0f});
    return out;
}

zkDataImage MakeBrickBoard() {
    constexpr int COLUMNS = 9;
    constexpr int ROWS = 12;
    // Four full rows of bands from the top, two empty rows, then two rows with a gap in the middle.
    const zkDataColor bands[] = {{0.9f, 0.2f, 0.2f, 1.0f}, {0.95f, 0.6f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.2f, 1.0f},
                                 {0.2f, 0.8f, 0.3f, 1.0f}};
    zkDataImage out(COLUMNS, ROWS);
    // A clear pixel is an empty cell, so the rows and the gap that are not set below need no
    // further work.
    out.Fill({0.0f, 0.0f, 0.0f, 0.0f});
    // The row count must match the number of entries in bands, which row indexes directly.
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < COLUMNS; column++) {
            out.Set(column, row, bands[row]);
        }
    }
    for (int row = 6; row < 8; row++) {
        for (int column = 0; column < COLUMNS; column++) {
            // With nine columns the gap falls on column 4, the exact middle; an even count would
            // have no middle column.
            if (column != COLUMNS / 2) {
                out.Set(column, row, {0.3f, 0.5f, 0.95f, 1.0f});
            }
        }
    }
    return out;
}

zkDataImage MakeMenuBackground(zkDataRandom& random) {
    constexpr int SIZE = 256;
    const zkDataField clouds = ValueNoise(SIZE, 8, random);
    zkDataImage out(SIZE, SIZE);
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            // Falls from 1 in the top row to about 0.4 in the bottom one. The cast keeps y / SIZE
            // from being an integer division, which would give 0 in every row.
            const float fade = 1.0f - static_cast<float>(y) / SIZE * 0.6f;
            const float c = clouds.At(x, y);
            const bool gridLine = (x % 32 == 0) || (y % 32 == 0);
            // Added after the fade, so the grid lines stand out by the same amount at the bottom
            // as at the top.
            const float lift = gridLine ? 0.05f : 0.0f;
            out.Set(x, y, {(0.04f + 0.06f * c) * fade + lift, (0.08f + 0.1f * c) * fade + lift,
                           (0.16f + 0.18f * c) * fade + lift, 1.0f});
        }
    }
    return out;
}

zkDataImage MakeButtonFrame() {
    constexpr int WIDTH = 128, HEIGHT = 32;
    zkDataImage out(WIDTH, HEIGHT);
    out.Fill({0.1f, 0.2f, 0.35f, 0.55f});
    out.BlendRect(0, 0, WIDTH, 2, {0.6f, 0.8f, 1.0f, 1.0f});
    out.BlendRect(0, HEIGHT - 2, WIDTH, HEIGHT, {0.2f, 0.35f, 0.55f, 1.0f});
    // The side strips come after the top and bottom ones and so own the corners. Light above and
    // left, dark below and right, makes the button look raised.
    out.BlendRect(0, 0, 2, HEIGHT, {0.5f, 0.7f, 0.95f, 1.0f});
    out.BlendRect(WIDTH - 2, 0, WIDTH, HEIGHT, {0.2f, 0.35f, 0.55f, 1.0f});
    return out;
}

zkDataImage MakeSplash(zkDataRandom& random) {
    zkDataImage out = MakeMenuBackground(random);
    // The shadow is drawn first, three pixels right and down, so that the bright text lands on top
    // of it.
    DrawGlyphText(out, 26, 110, 5, "VANTREL", {0.0f, 0.0f, 0.0f, 0.6f});
    DrawGlyphText(out, 23, 107, 5, "VANTREL", {0.85f, 0.9f, 1.0f, 1.0f});
    return out;
}

zkDataImage MakeLoadingSide(loadingSide_t side) {
    constexpr int LONG_SIDE = 256, SHORT_SIDE = 64;
    const bool vertical = side == LOADING_LEFT || side == LOADING_RIGHT;
    const int width = vertical ? SHORT_SIDE : LONG_SIDE;
    const int height = vertical ? LONG_SIDE : SHORT_SIDE;
    zkDataImage out(width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // 0 at the outer edge, 1 where the bar meets the splash.
            const int along = vertical ? x : y;
            const int across = vertical ? width : height;
            const bool innerHigh = side == LOADING_LEFT || side == LOADING_TOP;
            // Dividing by across - 1 makes both ends exact. For the left bar x = 0 gives 0 and x =
            // 63 gives 1; for the right bar the count is reversed, so x = 63 gives 0.
            const float t = static_cast<float>(innerHigh ? along : across - 1 - along) / static_cast<float>(across - 1);
            // The splash darkens downwards as the menu background does.
            const float fade = 1.0f - (vertical ? static_cast<float>(y) / height : (side == LOADING_TOP ? 0.0f : 1.0f)) * 0.6f;
            // Squaring t keeps the outer part dark for longer. The top bar uses the splash's full
            // brightness and the bottom bar 0.4 of it, so a change to the menu background's fade
            // must be repeated in these bars.
            const float k = t * t * fade;
            // These are the menu background's colours at a middling cloud value of 0.5, for
            // example 0.04 + 0.06 * 0.5 = 0.07 for red, so the inner edge blends into the splash.
            out.Set(x, y, {0.07f * k, 0.13f * k, 0.25f * k, 1.0f});
        }
    }
    return out;
}

zkDataImage MakeArrowCursor() { return OutlinedShape(32, InArrow, {1.0f, 1.0f, 1.0f, 1.0f}); }

zkDataImage MakeHandCursor() {
    auto inside = [](int x, int y) {
        const bool finger = x >= 6 && x < 10 && y >= 1 && y < 14;
        const bool palm = x >= 6 && x < 20 && y >= 10 && y < 24;
        const bool thumb = x >= 2 && x < 6 && y >= 14 && y < 20;
        // The three boxes touch or overlap, and as they form one test the outline runs around the
        // whole hand with no lines between its parts.
        return finger || palm || thumb;
    };
    return OutlinedShape(32, inside, {1.0f, 1.0f, 1.0f, 1.0f});
}

zkDataImage MakeCrosshair() {
    // A white ring with four ticks pointing in, clear inside: what it is aimed at stays in sight.
    auto inside = [](int x, int y) {
        // The centre of 64 pixels lies between 31 and 32, so a limit of 1 on dx picks exactly
        // those two columns for a tick. The ticks run from 18 to 27, where the ring begins.
        const float dx = static_cast<float>(x) - 31.5f;
        const float dy = static_cast<float>(y) - 31.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const bool ring = r >= 27.0f && r < 30.0f;
        const bool tick = (std::fabs(dx) < 1.0f && std::fabs(dy) >= 18.0f && std::fabs(dy) < 27.0f) ||
                          (std::fabs(dy) < 1.0f && std::fabs(dx) >= 18.0f && std::fabs(dx) < 27.0f);
        return ring || tick;
    };
    zkDataImage out(64, 64);
    // The clear pixels are white too, so that blending between neighbours when the picture is
    // scaled does not darken the ring's edges.
    out.Fill({1.0f, 1.0f, 1.0f, 0.0f});
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            if (inside(x, y)) {
                out.Set(x, y, {1.0f, 1.0f, 1.0f, 1.0f});
            }
        }
    }
    return out;
}

zkDataImage MakeMenuCursor() { return OutlinedShape(32, InArrow, {0.6f, 0.85f, 1.0f, 1.0f}); }

zkDataImage MakeScrollbarTrack() {
    zkDataImage out(16, 64);
    out.Fill({0.1f, 0.15f, 0.25f, 0.7f});
    out.BlendRect(7, 0, 9, 64, {0.3f, 0.45f, 0.65f, 1.0f});
    return out;
}

zkDataImage MakeScrollbarThumb() {
    zkDataImage out(16, 16);
    out.Fill({0.45f, 0.65f, 0.9f, 1.0f});
    out.BlendRect(0, 0, 16, 1, {0.8f, 0.9f, 1.0f, 1.0f});
    out.BlendRect(0, 15, 16, 16, {0.2f, 0.3f, 0.45f, 1.0f});
    return out;
}

zkDataImage MakeScrollbarCap() {
    // A triangle pointing up: row 4 is the single pixel x = 8, and row 11 spans 1 to 15.
    auto inside = [](int x, int y) { return y >= 4 && y < 12 && std::abs(x - 8) <= (y - 4); };
    return OutlinedShape(16, inside, {0.6f, 0.8f, 1.0f, 1.0f});
}

void DrawGlyphText(zkDataImage& image, int x, int y, int scale, const char* text, const zkDataColor& color) {
    // The position moves on for every character, so one without a glyph leaves a blank of normal
    // width. The text must end in a null.
    for (const char* c = text; *c != '\0'; c++, x += (GLYPH_COLUMNS + 1) * scale) {
        // The cast keeps characters above 127 from turning negative where char is signed.
        const char* rows = GlyphRows(static_cast<unsigned char>(*c));
        for (int row = 0, column = 0; rows != nullptr && *rows != '\0'; rows++) {
            // A slash ends a glyph row and takes up no column; characters other than it and '#'
            // are blank cells.
            if (*rows == '/') {
                row++;
                column = 0;
                continue;
            }
            if (*rows == '#') {
                // With x = 23, y = 107 and scale 5, the cell at column 2 of row 1 covers 33 to 38
                // across and 112 to 117 down. Neighbouring cells meet without overlapping, so a
                // half-clear colour like the splash's shadow stays even.
                const int px = x + column * scale, py = y + row * scale;
                image.BlendRect(px, py, px + scale, py + scale, color);
            }
            column++;
        }
    }
}
