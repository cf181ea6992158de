// Pixel and queue work of the debug visualisations.

#include "renderer/debug/DebugVisualisations.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"

const float stencilLevelColors[NUM_STENCIL_LEVEL_COLORS][3] = {
    {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1},
};

namespace {

// The picture is tiled exactly: 8 bands of 64 rows and 4 columns of 128 pixels both give 512, the
// value of GAMMA_IMAGE_SIZE. More bands or rows would make the fill loops write past the end of
// the image.
constexpr int GAMMA_BANDS = 8;
constexpr int GAMMA_BAND_ROWS = 64;
constexpr int GAMMA_COLUMNS = 4;
constexpr int GAMMA_COLUMN_WIDTH = 128;
constexpr int GAMMA_HALF_BAND = 32;
constexpr float SURFACE_INFO_START = 16.0f;
constexpr float SURFACE_INFO_RANGE = 1000.0f;
constexpr float SURFACE_INFO_SCALE = 0.35f;
constexpr float SURFACE_INFO_MODEL_RAISE = 12.0f;

uint8_t* GammaPixel(uint8_t* image, int x, int y) {
    return image + (static_cast<size_t>(y) * GAMMA_IMAGE_SIZE + x) * 4;
}

// The grey squares of one band: level(c) for the four 128-pixel columns.
template <typename levelFn_t>
void FillGreyBand(uint8_t* image, int band, levelFn_t level) {
    for (int y = band * GAMMA_BAND_ROWS; y < (band + 1) * GAMMA_BAND_ROWS; y++) {
        for (int x = 0; x < GAMMA_IMAGE_SIZE; x++) {
            uint8_t* p = GammaPixel(image, x, y);
            const uint8_t value = static_cast<uint8_t>(level(x / GAMMA_COLUMN_WIDTH));
            p[0] = p[1] = p[2] = value;
        }
    }
}

// Columns 0 to 3 give 64, 96, 144 and 216, each half as much again as the one before.
int GammaStep(int column) {
    return static_cast<int>(64.0 * std::pow(1.5, column));
}

}  // namespace

// Works in place and leaves the alpha byte alone. At most two channels of a result are lit, and
// their sum stays near 255, so the hue alone carries the intensity.
void R_IntensityPixels(uint8_t* rgba, size_t numPixels) {
    for (size_t i = 0; i < numPixels; i++) {
        uint8_t* p = rgba + i * 4;
        const int m = std::max({p[0], p[1], p[2]});
        if (m < 128) {
            // Only m = 0 needs the mask: 256 does not fit a byte and becomes 0, so black stays
            // black. An m of 1 gives red 254, and 64 gives red 128 with green 128.
            p[0] = static_cast<uint8_t>((256 - 2 * m) & 0xff);
            p[1] = static_cast<uint8_t>(2 * m);
            p[2] = 0;
        } else {
            p[0] = 0;
            // The bright half takes over where the dark one ends: 128 gives green 254 and blue 0,
            // while 255 gives green 0 and blue 254.
            p[1] = static_cast<uint8_t>(2 * (255 - m));
            p[2] = static_cast<uint8_t>(2 * (m - 128));
        }
    }
}

void R_BuildGammaTestImage(uint8_t* image) {
    // The clearing also decides the channels a band does not use and the alpha bytes, which no
    // later step writes, so they stay 0.
    std::memset(image, 0, static_cast<size_t>(GAMMA_IMAGE_SIZE) * GAMMA_IMAGE_SIZE * 4);
    for (int band = 0; band < GAMMA_BANDS; band++) {
        for (int row = 0; row < GAMMA_BAND_ROWS; row++) {
            const int y = band * GAMMA_BAND_ROWS + row;
            for (int x = 0; x < GAMMA_IMAGE_SIZE; x++) {
                // The columns have levels 63, 127, 191 and 255. The first 32 rows of a band are a
                // flat level - 31, the other 32 a checkerboard of level and level - 63. In column
                // 0 that is a flat 32 beside a mix of 63 and 0, which averages 31.5.
                const int level = 63 + 64 * (x / GAMMA_COLUMN_WIDTH);
                int value = level - 31;
                if (row >= GAMMA_HALF_BAND) {
                    value = (y & 1) == (x & 1) ? level : level - 63;
                }
                uint8_t* p = GammaPixel(image, x, y);
                for (int c = 0; c < 3; c++) {
                    // The band number is a bit mask of channels: band 1 is red, band 5 red and
                    // blue, band 7 grey. Band 0 has no bit set and stays black until the grey
                    // squares below fill it.
                    if ((band & (1 << c)) != 0) {
                        p[c] = static_cast<uint8_t>(value);
                    }
                }
            }
        }
    }
    FillGreyBand(image, 0, [](int c) { return std::min(255, GammaStep(c)); });
}

void R_BuildGammaBiasImage(uint8_t* image) {
    std::memset(image, 0, static_cast<size_t>(GAMMA_IMAGE_SIZE) * GAMMA_IMAGE_SIZE * 4);
    for (int band = 0; band < GAMMA_BANDS; band++) {
        // The bias runs from -40 in band 0 to 30 in band 7. Column 0 thus goes from 24 to 94 and
        // column 3 from 176 to 246.
        const int bias = -40 + 10 * band;
        FillGreyBand(image, band, [bias](int c) {
            return std::clamp(static_cast<int>(64.0 * std::pow(1.5, c) + bias), 0, 255);
        });
    }
}

void RB_PrintStencilAverage() {
    const int width = glCaps.windowWidth;
    const int height = glCaps.windowHeight;
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge counts. A
    // count of 0 leaves early, so the mean never divides by zero.
    const size_t count = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (count == 0) {
        return;
    }
    auto* values = static_cast<uint8_t*>(R_StaticAlloc(static_cast<int>(count)));
    glApi.ReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values);
    // At 255 per pixel a 32-bit sum would overflow beyond about 8.4 million pixels.
    long long sum = 0;
    for (size_t i = 0; i < count; i++) {
        sum += values[i];
    }
    R_StaticFree(values);
    common->Printf("overdraw: %5.1f\n", static_cast<double>(sum) / static_cast<double>(count));
}

void RB_DebugSurfaceInfo() {
    zkRenderWorld* world = renderSystemLocal.mainWorld;
    if (world == nullptr || renderSystemLocal.mainView == nullptr) {
        return;
    }
    const renderViewParms_t& view = renderSystemLocal.mainView->renderView;
    // The trace begins 16 units in front of the eye, and its range is measured from there, so it
    // ends 1016 units ahead.
    const zkVec3 start = view.viewOrigin + view.viewAxis[0] * SURFACE_INFO_START;
    const zkVec3 end = start + view.viewAxis[0] * SURFACE_INFO_RANGE;
    modelTraceResult_t hit;
    // A point trace: the fourth argument is a radius.
    if (!world->Trace(hit, start, end, 0.0f, false, false)) {
        return;
    }
    const zkVec4 red(1, 0, 0, 1);
    const zkVec4 blue(0, 0, 1, 1);
    if (hit.entity != nullptr && hit.entity->hModel != nullptr) {
        // The raise along the view's up axis keeps the model name from covering the material name,
        // which is drawn at the hit point itself.
        world->DebugText(hit.entity->hModel->Name(), hit.point + view.viewAxis[2] * SURFACE_INFO_MODEL_RAISE,
                         SURFACE_INFO_SCALE, red, view.viewAxis, 1, 0, false);
    }
    if (hit.material != nullptr) {
        world->DebugText(hit.material->GetName(), hit.point, SURFACE_INFO_SCALE, blue, view.viewAxis,
                         DEBUG_TEXT_ALIGN_CENTRE, 0, false);
    }
}

void RB_DrawBoxLines(const zkBounds& b) {
    // The x pair alone decides whether the bounds count as cleared.
    if (b.min.x > b.max.x) {
        return;
    }
    for (const float z : {b.min.z, b.max.z}) {
        glApi.Begin(GL_LINE_LOOP);
        const zkVec3 loop[4] = {zkVec3(b.min.x, b.min.y, z), zkVec3(b.min.x, b.max.y, z), zkVec3(b.max.x, b.max.y, z),
                                zkVec3(b.max.x, b.min.y, z)};
        for (const zkVec3& p : loop) {
            // Passing the address of x relies on x, y and z lying next to each other in zkVec3.
            glApi.Vertex3fv(&p.x);
        }
        glApi.End();
    }
    // The two loops gave the edges at the lowest and highest z; these four join them, which makes
    // twelve.
    glApi.Begin(GL_LINES);
    for (const float x : {b.min.x, b.max.x}) {
        for (const float y : {b.min.y, b.max.y}) {
            const zkVec3 bottom(x, y, b.min.z);
            const zkVec3 top(x, y, b.max.z);
            glApi.Vertex3fv(&bottom.x);
            glApi.Vertex3fv(&top.x);
        }
    }
    glApi.End();
}
