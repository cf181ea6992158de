#ifndef RENDERER_PIXELRECT_H
#define RENDERER_PIXELRECT_H

// An integer screen rectangle (inclusive pixels) with a depth-bounds range.

#include <algorithm>

#include "baselib/math/Math.h"

class zkPixelRect {
public:
    void Clear() {
        x1 = y1 = CLEARED_MIN;
        x2 = y2 = CLEARED_MAX;
        zmin = 0.0f;
        zmax = 1.0f;
    }
    // A point far off the screen (a portal corner next to the eye projects
    // there) is held at the cleared bounds, so the shorts and Expand keep it.
    void AddPoint(float x, float y) {
        const int ix = std::clamp(TruncateToInt(x), -POINT_LIMIT, POINT_LIMIT);
        const int iy = std::clamp(TruncateToInt(y), -POINT_LIMIT, POINT_LIMIT);
        x1 = static_cast<short>(std::min<int>(x1, ix));
        y1 = static_cast<short>(std::min<int>(y1, iy));
        x2 = static_cast<short>(std::max<int>(x2, ix));
        y2 = static_cast<short>(std::max<int>(y2, iy));
    }
    void Expand() {
        x1--;
        y1--;
        x2++;
        y2++;
    }
    void Intersect(const zkPixelRect& other) {
        x1 = std::max(x1, other.x1);
        y1 = std::max(y1, other.y1);
        x2 = std::min(x2, other.x2);
        y2 = std::min(y2, other.y2);
    }
    void Union(const zkPixelRect& other) {
        x1 = std::min(x1, other.x1);
        y1 = std::min(y1, other.y1);
        x2 = std::max(x2, other.x2);
        y2 = std::max(y2, other.y2);
    }
    bool Equals(const zkPixelRect& other) const {
        return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
    }
    bool IsEmpty() const { return x2 < x1 || y2 < y1; }

    short x1, y1, x2, y2;    // 8: pixels, inclusive
    float zmin, zmax;        // 8: depth-bounds range 0..1

private:
    static constexpr short CLEARED_MIN = 32000;
    static constexpr short CLEARED_MAX = -32000;
    static constexpr int POINT_LIMIT = CLEARED_MIN;
};
static_assert(sizeof(zkPixelRect) == 16);

#endif
