/*
 * Computes window geometry from plain numbers: fitting a rectangle into bounds, testing overlap,
 * snapping a ratio, choosing a display and cutting a window down to its part on a display. Results
 * depend on the arguments alone and no state is kept, so the calls need no particular order.
 * Within a fit the size is settled before the position, because the furthest allowed position
 * depends on the final size.
 */
#include "sys/sdl/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// The ratios a Shift-resized window locks to, in the order ties are decided.
constexpr float ASPECT_RATIOS[] = {1.25f, 4.0f / 3.0f, 1.5f, 1.6f, 16.0f / 9.0f, 7.0f / 3.0f, 32.0f / 9.0f};

// The minimum gives way to a small bound: bound 200 with minimum 320 makes the range [200, 200].
// This also keeps the lower limit of std::clamp from exceeding the upper one, which would be
// undefined.
int FitSize(int size, int boundSize, int minimum) {
    if (boundSize <= 0) {
        return minimum;
    }
    return std::clamp(size, std::min(minimum, boundSize), boundSize);
}

// The furthest start is the one where the window still ends inside. For bounds from 0 to 1920 and
// size 800 it is 1120, so position 1500 becomes 560 with recentring and 1120 without.
int FitCoordinate(int position, int size, int boundStart, int boundSize, bool recentre) {
    const int maxPosition = boundStart + boundSize - size;
    // The window is larger than the bounds, as when FitSize met an empty bound. Pinning it to the
    // start keeps the clamp below from getting a reversed range.
    if (maxPosition < boundStart) {
        return boundStart;
    }
    if (recentre && (position < boundStart || position > maxPosition)) {
        position = boundStart + (boundSize - size) / 2;
    }
    return std::clamp(position, boundStart, maxPosition);
}

int IndexOf(const zkDisplayChoice& choice, uint32_t display) {
    for (int i = 0; i < choice.count; i++) {
        if (choice.displays[i] == display) {
            return i;
        }
    }
    return -1;
}

// Whether [aStart, aStart + aSize) and [bStart, bStart + bSize) meet. The ends
// are summed wide: a wanted position comes from the archived window cvars,
// which a configuration can set to any int.
bool SpansOverlap(int aStart, int aSize, int bStart, int bSize) {
    const long long aEnd = static_cast<long long>(aStart) + aSize;
    const long long bEnd = static_cast<long long>(bStart) + bSize;
    // The comparison is strict, so spans that only touch, such as [0, 10) and [10, 20), do not
    // meet.
    return std::max(aStart, bStart) < std::min(aEnd, bEnd);
}

// Reads the first list entry when no primary is known, so the list must not be empty;
// Sys_ChooseDisplay checks that first. A primary that is not in the list is still returned, with
// index -1.
displaySelection PrimaryOrFirst(const zkDisplayChoice& choice) {
    const uint32_t display = choice.primary != 0 ? choice.primary : choice.displays[0];
    return {display, IndexOf(choice, display)};
}

}  // namespace

zkWindowRect Sys_FitWindowRect(const zkWindowRect& wanted, const zkWindowRect& bounds, bool recentre) {
    zkWindowRect fitted;
    fitted.width = FitSize(wanted.width, bounds.width, MIN_WINDOW_WIDTH);
    fitted.height = FitSize(wanted.height, bounds.height, MIN_WINDOW_HEIGHT);
    fitted.x = FitCoordinate(wanted.x, fitted.width, bounds.x, bounds.width, recentre);
    fitted.y = FitCoordinate(wanted.y, fitted.height, bounds.y, bounds.height, recentre);
    return fitted;
}

bool Sys_RectsOverlap(const zkWindowRect& a, const zkWindowRect& b) {
    return SpansOverlap(a.x, a.width, b.x, b.width) && SpansOverlap(a.y, a.height, b.y, b.height);
}

float Sys_NearestAspectRatio(float ratio) {
    float best = ASPECT_RATIOS[0];
    for (const float candidate : ASPECT_RATIOS) {
        // For 1.7 the distance to 1.6 is 0.1 and to 16/9 about 0.078, so 16/9 wins. Strict
        // less-than keeps the earlier entry on a tie.
        if (std::fabs(candidate - ratio) < std::fabs(best - ratio)) {
            best = candidate;
        }
    }
    return best;
}

displaySelection Sys_ChooseDisplay(const zkDisplayChoice& choice, bool& outOfRange) {
    outOfRange = false;
    // Without a list the primary is passed through, even when it is 0, and no screen number is
    // reported as out of range.
    if (choice.displays == nullptr || choice.count <= 0) {
        return {choice.primary, -1};
    }
    if (choice.screen < 0) {
        if (choice.windowDisplay != 0) {
            return {choice.windowDisplay, IndexOf(choice, choice.windowDisplay)};
        }
        return PrimaryOrFirst(choice);
    }
    if (choice.screen < choice.count) {
        return {choice.displays[choice.screen], choice.screen};
    }
    outOfRange = true;
    return PrimaryOrFirst(choice);
}

bool Sys_ViewportOnDisplay(const zkWindowRect& window, int pixelWidth, int pixelHeight,
                           const zkWindowRect& display, zkViewportRect& out) {
    if (window.width <= 0 || window.height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) {
        return false;
    }
    const int left = std::max(window.x, display.x);
    const int top = std::max(window.y, display.y);
    const int right = std::min(window.x + window.width, display.x + display.width);
    const int bottom = std::min(window.y + window.height, display.y + display.height);
    if (right <= left || bottom <= top) {
        return false;
    }
    // Window units and pixels can differ. A window 800 wide with 1600 pixels has scale 2; placed
    // at x = -100 on a display that starts at 0, its visible part starts at pixel 200 and is 1400
    // wide.
    const double scaleX = static_cast<double>(pixelWidth) / window.width;
    const double scaleY = static_cast<double>(pixelHeight) / window.height;
    const int pixelLeft = std::clamp(static_cast<int>(std::floor((left - window.x) * scaleX)), 0, pixelWidth);
    const int pixelTop = std::clamp(static_cast<int>(std::floor((top - window.y) * scaleY)), 0, pixelHeight);
    // The near edges round down and the far edges round up, so partly covered pixels count. Using
    // pixelLeft as the lower limit keeps the width from going negative.
    const int pixelRight =
        std::clamp(static_cast<int>(std::ceil((right - window.x) * scaleX)), pixelLeft, pixelWidth);
    const int pixelBottom =
        std::clamp(static_cast<int>(std::ceil((bottom - window.y) * scaleY)), pixelTop, pixelHeight);
    if (pixelRight - pixelLeft < 1 || pixelBottom - pixelTop < 1) {
        return false;
    }
    out = {pixelLeft, pixelTop, pixelRight - pixelLeft, pixelBottom - pixelTop};
    return true;
}
