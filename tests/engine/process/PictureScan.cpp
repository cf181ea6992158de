/*
 * Reduces a rectangle of three-byte pixels to one number: a count, a sum or a number of colours.
 * Each scan clips its rectangle first, then walks it row by row. The single-picture scans pass
 * ForEachPixel a lambda that adds to a local total, while the two-picture comparison steps through
 * both pictures in its own loop.
 */
#include "tests/engine/process/PictureScan.h"

#include <algorithm>
#include <vector>

namespace picturescan {

namespace {

// Inclusive on both sides: with tolerance 40, differences of 40 and -40 pass and 41 fails.
bool Within(int difference, int tolerance) { return difference <= tolerance && -difference <= tolerance; }

struct clipped_t {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// A rectangle wholly outside the picture comes out with crossed bounds: x from 700 to 800 on a
// width of 640 gives x0 700, x1 640, which Empty() catches.
clipped_t Clip(const xPicture_t& picture, int x0, int y0, int x1, int y1) {
    return {std::max(x0, 0), std::max(y0, 0), std::min(x1, picture.width), std::min(y1, picture.height)};
}

// Calls the visitor with each pixel of the rectangle, a row at a time.
template <class Visitor>
void ForEachPixel(const xPicture_t& picture, const clipped_t& c, Visitor&& visit) {
    // With crossed bounds the row's end would lie before its start, and the p != end test would
    // not stop the loop.
    if (c.Empty()) {
        return;
    }
    for (int y = c.y0; y < c.y1; y++) {
        for (const uint8_t *p = picture.At(c.x0, y), *end = p + 3 * (c.x1 - c.x0); p != end; p += 3) {
            visit(p);
        }
    }
}

}  // namespace

int CountNear(const xPicture_t& picture, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) {
    int count = 0;
    ForEachPixel(picture, Clip(picture, x0, y0, x1, y1), [&](const uint8_t* p) {
        count += Within(p[0] - r, tolerance) && Within(p[1] - g, tolerance) && Within(p[2] - b, tolerance);
    });
    return count;
}

int CountChanged(const xPicture_t& a, const xPicture_t& b, int x0, int y0, int x1, int y1, int tolerance) {
    // Clipped to a alone, so b must cover the same rectangle.
    const clipped_t c = Clip(a, x0, y0, x1, y1);
    if (c.Empty()) {
        return 0;
    }
    int changed = 0;
    for (int y = c.y0; y < c.y1; y++) {
        const uint8_t* q = b.At(c.x0, y);
        for (const uint8_t *p = a.At(c.x0, y), *end = p + 3 * (c.x1 - c.x0); p != end; p += 3, q += 3) {
            changed += !(Within(p[0] - q[0], tolerance) && Within(p[1] - q[1], tolerance) &&
                         Within(p[2] - q[2], tolerance));
        }
    }
    return changed;
}

int64_t SumChannels(const xPicture_t& picture, int x0, int y0, int x1, int y1) {
    // 64 bits, as a pixel adds up to 765 and an int would overflow after about 2.8 million white
    // ones.
    int64_t sum = 0;
    ForEachPixel(picture, Clip(picture, x0, y0, x1, y1), [&](const uint8_t* p) { sum += p[0] + p[1] + p[2]; });
    return sum;
}

int CountLit(const xPicture_t& picture, int x0, int y0, int x1, int y1, int litSum) {
    int lit = 0;
    ForEachPixel(picture, Clip(picture, x0, y0, x1, y1),
                 [&](const uint8_t* p) { lit += p[0] + p[1] + p[2] > litSum; });
    return lit;
}

size_t CountLitColours(const xPicture_t& picture, int litSum) {
    std::vector<uint8_t> seen(1 << 15, 0);
    size_t colours = 0;
    ForEachPixel(picture, Clip(picture, 0, 0, picture.width, picture.height), [&](const uint8_t* p) {
        if (p[0] + p[1] + p[2] > litSum) {
            // Dropping the low 3 bits merges near shades: (255, 128, 0) gives 31, 16, 0 and index
            // 32256, as does (255, 135, 0).
            uint8_t& mark = seen[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
            colours += mark == 0;
            mark = 1;
        }
    });
    return colours;
}

}  // namespace picturescan
