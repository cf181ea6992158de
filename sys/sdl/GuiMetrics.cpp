/*
 * Converts positions between window units and the menus' virtual canvas by way of drawable pixels
 * and the 2D viewport. One function fills a guiViewMetrics from plain sizes, and the mapping
 * functions then work from that struct alone, so they need a successful fill first. The
 * engine-window variants read the live window, glConfig and a cvar on each call and keep nothing
 * between calls, so a resize needs no invalidation here.
 */
#include "sys/sdl/GuiMetrics.h"

#include <SDL3/SDL_video.h>

#include <algorithm>

#include "framework/CVarSystem.h"
#include "renderer/RenderSystem.h"
#include "sys/sdl/GLimp.h"

namespace {

// The 2D viewport cut to the drawable; the whole drawable when nothing of it is left.
void FitViewport(const zkViewportRect& viewport, float pixelWidth, float pixelHeight, guiViewMetrics& out) {
    out.viewX = 0.0f;
    out.viewY = 0.0f;
    out.viewWidth = pixelWidth;
    out.viewHeight = pixelHeight;
    // A viewport without size, such as the zeros glConfig starts with, leaves the whole drawable
    // set above.
    if (viewport.width <= 0 || viewport.height <= 0) {
        return;
    }
    const float x = std::clamp(static_cast<float>(viewport.x), 0.0f, pixelWidth);
    const float y = std::clamp(static_cast<float>(viewport.y), 0.0f, pixelHeight);
    // Width is cut to what remains right of x: in a 1920 pixel drawable, x 1800 with width 400
    // leaves 120.
    const float width = std::min(static_cast<float>(viewport.width), pixelWidth - x);
    const float height = std::min(static_cast<float>(viewport.height), pixelHeight - y);
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    out.viewX = x;
    out.viewY = y;
    out.viewWidth = width;
    out.viewHeight = height;
}

// Solves value * scale + offset for 0 and virtualSize, the two canvas edges. With offset 80, scale
// 0.75 and size 640 the range is about -106.7 to 746.7, so visible positions can lie outside 0 to
// 640.
float ClampAxis(float value, float offset, float scale, float virtualSize) {
    return std::clamp(value, (0.0f - offset) / scale, (virtualSize - offset) / scale);
}

}  // namespace

bool Sys_ComputeGuiMetricsFor(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight,
                              const zkViewportRect& viewport, bool aspectCorrection, guiViewMetrics& out) {
    if (windowWidth <= 0 || windowHeight <= 0) {
        // Returns before anything is written, so out keeps its old contents.
        return false;
    }
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        pixelWidth = windowWidth;
        pixelHeight = windowHeight;
    }
    out.virtualWidth = zkRenderSystem::SCREEN_WIDTH;
    out.virtualHeight = zkRenderSystem::SCREEN_HEIGHT;
    out.pixelWidth = static_cast<float>(pixelWidth);
    out.pixelHeight = static_cast<float>(pixelHeight);
    out.pixelsPerUnitX = out.pixelWidth / static_cast<float>(windowWidth);
    out.pixelsPerUnitY = out.pixelHeight / static_cast<float>(windowHeight);
    out.unitsPerPixelX = static_cast<float>(windowWidth) / out.pixelWidth;
    out.unitsPerPixelY = static_cast<float>(windowHeight) / out.pixelHeight;
    FitViewport(viewport, out.pixelWidth, out.pixelHeight, out);
    if (aspectCorrection) {
        // s is the number of pixels one menu unit takes on both axes, set by the tighter one. A
        // 1920 x 1080 view gives min(3, 2.25) = 2.25, hence scaleX 0.75, scaleY 1, offsetX 80 and
        // offsetY 0: the 4:3 canvas is centred between side bars.
        const float s =
            std::min(out.viewWidth / zkRenderSystem::SCREEN_WIDTH, out.viewHeight / zkRenderSystem::SCREEN_HEIGHT);
        out.scaleX = zkRenderSystem::SCREEN_WIDTH / out.viewWidth * s;
        out.scaleY = zkRenderSystem::SCREEN_HEIGHT / out.viewHeight * s;
        out.offsetX =
            (out.viewWidth - s * zkRenderSystem::SCREEN_WIDTH) * 0.5f * (zkRenderSystem::SCREEN_WIDTH / out.viewWidth);
        out.offsetY = (out.viewHeight - s * zkRenderSystem::SCREEN_HEIGHT) * 0.5f *
                      (zkRenderSystem::SCREEN_HEIGHT / out.viewHeight);
    } else {
        out.scaleX = 1.0f;
        out.scaleY = 1.0f;
        out.offsetX = 0.0f;
        out.offsetY = 0.0f;
    }
    return out.scaleX > 0.0f && out.scaleY > 0.0f;
}

void Sys_ClampToVisibleGui(const guiViewMetrics& m, float& gx, float& gy) {
    gx = ClampAxis(gx, m.offsetX, m.scaleX, m.virtualWidth);
    gy = ClampAxis(gy, m.offsetY, m.scaleY, m.virtualHeight);
}

void Sys_MapWindowToGui(const guiViewMetrics& m, float x, float y, float& gx, float& gy) {
    // Positions outside the viewport stick to its nearest edge.
    const float px = std::clamp(m.pixelsPerUnitX * x - m.viewX, 0.0f, m.viewWidth);
    const float py = std::clamp(m.pixelsPerUnitY * y - m.viewY, 0.0f, m.viewHeight);
    // Undoes the canvas correction: in the 1920 x 1080 case x 480 becomes 160 canvas units, less
    // 80 is 80, divided by 0.75 is about 106.7.
    gx = (m.virtualWidth / m.viewWidth * px - m.offsetX) / m.scaleX;
    gy = (m.virtualHeight / m.viewHeight * py - m.offsetY) / m.scaleY;
    Sys_ClampToVisibleGui(m, gx, gy);
}

// Runs the steps of Sys_MapWindowToGui backwards but does not clamp, so a caller that needs a
// visible point clamps first.
void Sys_MapGuiToWindow(const guiViewMetrics& m, float gx, float gy, float& x, float& y) {
    const float pixelX = (gx * m.scaleX + m.offsetX) * m.viewWidth / m.virtualWidth + m.viewX;
    const float pixelY = (gy * m.scaleY + m.offsetY) * m.viewHeight / m.virtualHeight + m.viewY;
    x = pixelX * m.unitsPerPixelX;
    y = pixelY * m.unitsPerPixelY;
}

bool Sys_ComputeGuiMetrics(guiViewMetrics& out) {
    SDL_Window* window = GLimp_Window();
    int width = 0;
    int height = 0;
    if (window == nullptr || !SDL_GetWindowSize(window, &width, &height)) {
        return false;
    }
    int pixelWidth = 0;
    int pixelHeight = 0;
    if (!SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight)) {
        // Zeros make Sys_ComputeGuiMetricsFor fall back to the window size, which means one pixel
        // per window unit.
        pixelWidth = 0;
        pixelHeight = 0;
    }
    const zkViewportRect viewport{glConfig.viewportX, glConfig.viewportY, glConfig.viewportWidth,
                               glConfig.viewportHeight};
    return Sys_ComputeGuiMetricsFor(width, height, pixelWidth, pixelHeight, viewport,
                                    cvarSystem->GetBool("ui_aspectCorrection"), out);
}

bool Sys_WindowToGuiPoint(float x, float y, float& gx, float& gy) {
    guiViewMetrics metrics;
    if (!Sys_ComputeGuiMetrics(metrics)) {
        return false;
    }
    Sys_MapWindowToGui(metrics, x, y, gx, gy);
    return true;
}
