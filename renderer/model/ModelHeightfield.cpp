// Heightfields: a square grid of big-endian floats, no header, row after
// row. The cells holding data (above 1.0) are cropped out and become one
// triangle grid 10 units apart; a grey preview of the whole grid is written
// next to the model's name on every load.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "baselib/core/Lib.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/TgaWriter.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMaterials.h"
#include "renderer/model/RenderModel.h"

namespace {

// The exporter's marker for a cell without a sample.
constexpr float NO_DATA_VALUE = -9999.0f;
// Cells at or below this height hold no terrain and are cropped away.
constexpr float DATA_THRESHOLD = 1.0f;
constexpr float GRID_SPACING = 10.0f;
constexpr float INITIAL_MINIMUM = 9999999.0f;
constexpr float INITIAL_MAXIMUM = -9999999.0f;
constexpr int GREY_LEVELS = 255;
// The vertex array of a grid must fit the allocator's 32-bit byte count.
constexpr int64_t MAX_GRID_VERTS = INT32_MAX / static_cast<int64_t>(sizeof(zkDrawVert));
constexpr int64_t MAX_GRID_INDEXES = INT32_MAX / static_cast<int64_t>(sizeof(int));

// The rows and columns of the grid that hold data.
struct dataRect_t {
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = -1;
    int lastColumn = -1;

    int Rows() const { return lastRow - firstRow + 1; }
    int Columns() const { return lastColumn - firstColumn + 1; }
};

dataRect_t FindDataRect(const float* heights, int size) {
    dataRect_t rect;
    for (int r = 0; r < size; r++) {
        for (int c = 0; c < size; c++) {
            if (!(heights[r * size + c] > DATA_THRESHOLD)) {  // no number is no data either
                continue;
            }
            if (rect.firstRow < 0) {
                rect.firstRow = r;
                rect.firstColumn = c;
                rect.lastColumn = c;
            }
            rect.lastRow = r;
            rect.firstColumn = std::min(rect.firstColumn, c);
            rect.lastColumn = std::max(rect.lastColumn, c);
        }
    }
    return rect;
}

// The grey of a height between the grid's extremes. A value that is no
// number, or one whose level is none (infinite extremes), previews black.
uint8_t GreyOf(float height, float minimum, float range) {
    const float level = (height - minimum) / range * GREY_LEVELS;
    if (!(level >= 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(level < GREY_LEVELS ? static_cast<int>(level) : GREY_LEVELS);
}

// A grid whose values are all equal has no grey scale: it previews black.
void WritePreview(const char* modelName, const float* heights, int size, float minimum, float maximum) {
    const float range = maximum - minimum;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (size_t i = 0; i < static_cast<size_t>(size) * static_cast<size_t>(size); i++) {
        const uint8_t grey = range > 0.0f ? GreyOf(heights[i], minimum, range) : 0;
        rgba[i * 4 + 0] = grey;
        rgba[i * 4 + 1] = grey;
        rgba[i * 4 + 2] = grey;
        rgba[i * 4 + 3] = 255;
    }
    zkStr previewName = modelName;
    previewName.ReplaceExtension(".tga");
    R_WriteTGAFile(previewName.c_str(), rgba.data(), size, size, false, "fs_savepath");
}

triSurface_t* BuildGrid(const zkRenderModelStatic& model, const float* heights, int size, const dataRect_t& rect) {
    const int rows = rect.Rows();
    const int cols = rect.Columns();
    triSurface_t* tri = model.AllocSurfaceTriangles(rows * cols, 6 * (rows - 1) * (cols - 1));
    tri->numVerts = rows * cols;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            zkDrawVert& v = tri->verts[r * cols + c];
            std::memset(static_cast<void*>(&v), 0, sizeof(v));
            v.xyz.Set(GRID_SPACING * static_cast<float>(c), -GRID_SPACING * static_cast<float>(r),
                      heights[(rect.firstRow + r) * size + rect.firstColumn + c]);
            v.st.Set(static_cast<float>(c) / static_cast<float>(cols - 1),
                     1.0f - static_cast<float>(r) / static_cast<float>(rows - 1));
        }
    }
    for (int r = 0; r < rows - 1; r++) {
        for (int c = 0; c < cols - 1; c++) {
            const int v0 = r * cols + c;
            const int corners[6] = {v0, v0 + 1, v0 + cols + 1, v0, v0 + cols + 1, v0 + cols};
            for (int corner : corners) {
                tri->indexes[tri->numIndexes++] = corner;
            }
        }
    }
    return tri;
}

}  // namespace

// A grid with no data cell, or whose data fills a single row or column, has
// no triangles: it reports failure, and the model becomes the default box.
bool zkRenderModelStatic::LoadHeightfield(const char* fileName) {
    void* buffer = nullptr;
    const int length = fileSystem->ReadFile(fileName, &buffer, nullptr);
    if (buffer == nullptr) {
        return false;
    }
    const int count = length / static_cast<int>(sizeof(float));
    const int size = static_cast<int>(std::sqrt(static_cast<double>(count)));
    if (length < 1 || size < 1) {
        fileSystem->FreeFile(buffer);
        return false;
    }
    std::vector<float> heights(static_cast<size_t>(count));
    std::memcpy(heights.data(), buffer, static_cast<size_t>(count) * sizeof(float));
    fileSystem->FreeFile(buffer);
    BigEndianRevBytes(heights.data(), static_cast<int>(sizeof(float)), count);
    float minimum = INITIAL_MINIMUM;
    float maximum = INITIAL_MAXIMUM;
    for (float& height : heights) {
        if (height == NO_DATA_VALUE) {
            height = 0.0f;
        }
        minimum = std::min(minimum, height);
        maximum = std::max(maximum, height);
    }
    WritePreview(fileName, heights.data(), size, minimum, maximum);

    const dataRect_t rect = FindDataRect(heights.data(), size);
    if (rect.firstRow < 0 || rect.Rows() < 2 || rect.Columns() < 2) {
        return false;
    }
    const int64_t verts = static_cast<int64_t>(rect.Rows()) * rect.Columns();
    if (verts > MAX_GRID_VERTS || 6 * verts > MAX_GRID_INDEXES) {
        common->Warning("heightfield '%s' is too large", fileName);
        return false;
    }
    fastLoad = true;
    renderModelSurface_t surface;
    surface.surfaceId = 0;
    surface.material = R_DefaultModelMaterial();
    surface.geometry = BuildGrid(*this, heights.data(), size, rect);
    AddSurface(surface);
    return true;
}
