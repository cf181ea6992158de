#include "mapcompiler/ShareVerts.h"

#include <climits>
#include <cmath>
#include <unordered_map>

namespace {

constexpr float XYZ_EPSILON = 0.01f;
constexpr float ST_EPSILON = 0.001f;
constexpr float COSINE_EPSILON = 0.999f;

struct cellKey_t {
    int x, y, z;
    bool operator==(const cellKey_t& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct cellHash_t {
    size_t operator()(const cellKey_t& k) const {
        return static_cast<size_t>(k.x) * 73856093u ^ static_cast<size_t>(k.y) * 19349663u ^
               static_cast<size_t>(k.z) * 83492791u;
    }
};

bool IsZero(const zkVec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool SameVertex(const zkDrawVert& a, const zkDrawVert& b) {
    for (int i = 0; i < 3; i++) {
        if (std::fabs(a.xyz[i] - b.xyz[i]) > XYZ_EPSILON) {
            return false;
        }
    }
    if (std::fabs(a.st.x - b.st.x) > ST_EPSILON || std::fabs(a.st.y - b.st.y) > ST_EPSILON) {
        return false;
    }
    if (IsZero(a.normal) && IsZero(b.normal)) {
        return true;
    }
    return a.normal * b.normal >= COSINE_EPSILON;
}

int Cell(float f) {
    return static_cast<int>(std::floor(f));
}

}  // namespace

zkDmapTriSurface ShareMapTriVerts(const triList_t& tris) {
    zkDmapTriSurface surface;
    surface.verts.reserve(tris.size() * 3);
    surface.indexes.reserve(tris.size() * 3);
    std::unordered_map<cellKey_t, std::vector<int>, cellHash_t> grid;
    grid.reserve(tris.size() * 3);
    for (const dmapTri_t& tri : tris) {
        for (const zkDrawVert& corner : tri.v) {
            int found = INT_MAX;
            const zkVec3& p = corner.xyz;
            for (int x = Cell(p.x - XYZ_EPSILON); x <= Cell(p.x + XYZ_EPSILON); x++) {
                for (int y = Cell(p.y - XYZ_EPSILON); y <= Cell(p.y + XYZ_EPSILON); y++) {
                    for (int z = Cell(p.z - XYZ_EPSILON); z <= Cell(p.z + XYZ_EPSILON); z++) {
                        const auto it = grid.find({x, y, z});
                        if (it == grid.end()) {
                            continue;
                        }
                        // Cell lists ascend, so the first match is the cell's lowest.
                        for (int index : it->second) {
                            if (index >= found) {
                                break;
                            }
                            if (SameVertex(surface.verts[static_cast<size_t>(index)], corner)) {
                                found = index;
                                break;
                            }
                        }
                    }
                }
            }
            if (found == INT_MAX) {
                found = static_cast<int>(surface.verts.size());
                zkDrawVert v = {};
                v.xyz = corner.xyz;
                v.normal = corner.normal;
                v.st = corner.st;
                surface.verts.push_back(v);
                grid[{Cell(p.x), Cell(p.y), Cell(p.z)}].push_back(found);
            }
            surface.indexes.push_back(found);
        }
    }
    return surface;
}
