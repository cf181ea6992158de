#include "baselib/mapfile/MapPatch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/parse/LexerBinary.h"

using namespace zkMapFileHelpers;

namespace {

// Numbers of the info row: width, height, then either three ignored numbers
// or the two subdivision counts and three ignored numbers.
constexpr int PATCH_INFO_NUMBERS = 5;
constexpr int PATCH_DEF3_INFO_NUMBERS = 7;
// A control point: x, y, z, s, t.
constexpr int CONTROL_POINT_NUMBERS = 5;

// Control points are kept as read until the patch is made: a patch is sized
// by its info row only once the text has shown every point of it.
struct controlPoint_t {
    float numbers[CONTROL_POINT_NUMBERS];
};
constexpr int CONTROL_POINTS_RESERVED = 4096;

// The width x height control points, column by column; false (the lexer has
// reported it) when one is missing or malformed.
bool ParseControlPoints(Lexer& src, int width, int height, std::vector<controlPoint_t>& points) {
    points.reserve(static_cast<size_t>(std::min(width * height, CONTROL_POINTS_RESERVED)));
    if (!src.ExpectTokenString("(")) {
        return false;
    }
    for (int column = 0; column < width; column++) {
        if (!src.ExpectTokenString("(")) {
            return false;
        }
        for (int row = 0; row < height; row++) {
            controlPoint_t& point = points.emplace_back();
            if (!src.Parse1DMatrix(CONTROL_POINT_NUMBERS, point.numbers)) {
                return false;
            }
        }
        if (!src.ExpectTokenString(")")) {
            return false;
        }
    }
    return src.ExpectTokenString(")") && src.ExpectTokenString("}") && src.ExpectTokenString("}");
}

// The integer a float truncates to, when it lies within [minimum, maximum];
// the range is checked on the float, so no out-of-range conversion happens.
bool TruncateInRange(float value, int minimum, int maximum, int& out) {
    if (!(value > static_cast<float>(minimum) - 1.0f && value < static_cast<float>(maximum) + 1.0f)) {
        return false;
    }
    out = static_cast<int>(value);
    return out >= minimum && out <= maximum;
}

}  // namespace

zkMapPatch::zkMapPatch(int maxPatchWidth, int maxPatchHeight)
    : zkSurface_Patch(maxPatchWidth, maxPatchHeight),
      horizontalSubdivisions(0),
      verticalSubdivisions(0),
      explicitlySubdivided(false) {
    type = MAP_PRIMITIVE_PATCH;
}

zkMapPatch* zkMapPatch::Parse(Lexer& src, const zkVec3& origin, bool patchDef3, int version) {
    if (!src.ExpectTokenString("{")) {
        return nullptr;
    }
    zkToken material;
    if (!src.ReadToken(&material)) {
        src.Error("zkMapPatch::Parse: unexpected EOF");
        return nullptr;
    }
    float info[PATCH_DEF3_INFO_NUMBERS];
    if (!src.Parse1DMatrix(patchDef3 ? PATCH_DEF3_INFO_NUMBERS : PATCH_INFO_NUMBERS, info)) {
        return nullptr;
    }

    // The size decides the allocation: refuse what no grid can hold (and a
    // size below 1) as a syntax error.
    int width = 0;
    int height = 0;
    if (!TruncateInRange(info[0], 1, MAX_GRID_SIZE, width) || !TruncateInRange(info[1], 1, MAX_GRID_SIZE, height) ||
        !GridSizeFits(width, height)) {
        src.Error("zkMapPatch::Parse: invalid patch size %g x %g", info[0], info[1]);
        return nullptr;
    }
    // The counts size the fixed tessellation of this grid later.
    int horizontal = 0;
    int vertical = 0;
    const bool subdivisionsFit = !patchDef3 || (TruncateInRange(info[2], 0, MAX_GRID_SIZE, horizontal) &&
                                                TruncateInRange(info[3], 0, MAX_GRID_SIZE, vertical) &&
                                                GridSizeFits(FixedTessellationSize(width, horizontal),
                                                             FixedTessellationSize(height, vertical)));
    if (!subdivisionsFit) {
        src.Error("zkMapPatch::Parse: invalid subdivisions %g x %g", info[2], info[3]);
        return nullptr;
    }
    std::vector<controlPoint_t> points;
    if (!ParseControlPoints(src, width, height, points)) {
        return nullptr;
    }

    auto patch = std::make_unique<zkMapPatch>(width, height);
    patch->SetSize(width, height);
    patch->material = version < FIRST_VERSION_WITHOUT_PREFIX ? MATERIAL_PREFIX + material.text : material.text;
    if (patchDef3) {
        patch->SetSubdivisions(horizontal, vertical, true);
    }
    for (int column = 0; column < width; column++) {
        for (int row = 0; row < height; row++) {
            const float* point = points[static_cast<size_t>(column * height + row)].numbers;
            zkDrawVert& vertex = patch->vertices[column + row * width];
            vertex.xyz.Set(point[0] - origin.x, point[1] - origin.y, point[2] - origin.z);
            vertex.st.Set(point[3], point[4]);
        }
    }
    return patch.release();
}

uint32_t zkMapPatch::GeometryChecksum() const {
    uint32_t checksum = static_cast<uint32_t>(horizontalSubdivisions) ^ static_cast<uint32_t>(verticalSubdivisions);
    const int count = width * height;
    for (int n = 0; n < count; n++) {
        const zkVec3& xyz = vertices[n].xyz;
        checksum ^= FloatBits(xyz.x) ^ FloatBits(xyz.y) ^ FloatBits(xyz.z);
    }
    return checksum ^ ChecksumStringHash(material);
}

void zkMapPatch::ShiftOrigin(const zkVec3& delta) {
    for (int n = 0; n < vertices.Num(); n++) {
        vertices[n].xyz += delta;
    }
}
