#ifndef SYS_SDL_WINDOWPLACEMENT_H
#define SYS_SDL_WINDOWPLACEMENT_H

// The window layer's geometry rules, free of SDL calls so that they are
// tested without a display: fitting a window onto a display, choosing the
// display, the aspect lock's ratio and the part of a window drawn on the
// primary display.

#include <cstdint>

#include "sys/sdl/GuiMetrics.h"

struct zkWindowRect {
    int x, y, width, height;
};

// The smallest window the fitting makes.
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
// Without display bounds, sizes are only kept in this range.
constexpr int MAX_WINDOW_SIZE = 16384;

// Fits a window into display bounds: the size into [min(320, bw), bw] and
// [min(240, bh), bh]; a coordinate outside the bounds is centred first when
// `recentre` is set, then clamped so the window ends inside.
zkWindowRect Sys_FitWindowRect(const zkWindowRect& wanted, const zkWindowRect& bounds, bool recentre);
// The two rectangles share area.
bool Sys_RectsOverlap(const zkWindowRect& a, const zkWindowRect& b);
// The nearest of the supported ratios (1.25 ... 32/9); a tie keeps the smaller.
float Sys_NearestAspectRatio(float ratio);

struct displaySelection {
    uint32_t displayId;   // SDL display identifier, 0 = none
    int index;            // position in SDL's display list, -1 when not in it
};

// What the display choice reads: SDL's list, the primary display and the
// window's display (0 when unknown), and r_screen.
struct zkDisplayChoice {
    const uint32_t* displays;
    int count;
    uint32_t primary;
    uint32_t windowDisplay;
    int screen;
};

// The display r_screen asks for: negative follows the window (else the
// primary), an index in the list picks that display, a larger one falls
// back to the primary. `outOfRange` tells the caller to report it.
displaySelection Sys_ChooseDisplay(const zkDisplayChoice& choice, bool& outOfRange);

// The part of a window (position and size in window units, drawable size in
// pixels) on the primary display's bounds, in drawable pixels; false when
// nothing usable is left.
bool Sys_ViewportOnDisplay(const zkWindowRect& window, int pixelWidth, int pixelHeight,
                           const zkWindowRect& display, zkViewportRect& out);

#endif
