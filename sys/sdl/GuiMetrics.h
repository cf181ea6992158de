#ifndef SYS_SDL_GUIMETRICS_H
#define SYS_SDL_GUIMETRICS_H

// The mapping between window coordinates and the menus' 640 x 480 space:
// window units to drawable pixels (high-density displays), pixels to the 2D
// viewport, and the viewport to the aspect-corrected menu canvas.

struct guiViewMetrics {
    float virtualWidth, virtualHeight;      // 640 and 480
    float pixelWidth, pixelHeight;          // drawable size
    float viewX, viewY, viewWidth, viewHeight;   // the 2D viewport in pixels
    float pixelsPerUnitX, pixelsPerUnitY;   // pixel size / window size
    float unitsPerPixelX, unitsPerPixelY;   // window size / pixel size
    float scaleX, scaleY;                   // aspect correction of the menu canvas
    float offsetX, offsetY;                 // in menu units
};

struct zkViewportRect {
    int x, y, width, height;
};


// The metrics of a window of the given size in window units and pixels
// (pixel size not positive: the window size) drawing its 2D layer into
// `viewport`; false when the window size is not positive or a scale is not.
bool Sys_ComputeGuiMetricsFor(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight,
                              const zkViewportRect& viewport, bool aspectCorrection, guiViewMetrics& out);
// A window position (window units) in menu units, clamped to what the window shows.
void Sys_MapWindowToGui(const guiViewMetrics& metrics, float x, float y, float& gx, float& gy);
// A menu position clamped into the range the window shows, in menu units.
void Sys_ClampToVisibleGui(const guiViewMetrics& metrics, float& gx, float& gy);
// A menu position in window units.
void Sys_MapGuiToWindow(const guiViewMetrics& metrics, float gx, float gy, float& x, float& y);

// The same over the engine's window; false without one.
bool Sys_ComputeGuiMetrics(guiViewMetrics& out);
bool Sys_WindowToGuiPoint(float x, float y, float& gx, float& gy);

#endif
