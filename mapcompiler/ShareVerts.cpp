#include "mapcompiler/ShareVerts.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float XYZ_EPSILON = 0.01f;
constexpr float ST_EPSILON = 0.001f;
constexpr float COSINE_EPSILON = 0.999f;

// Cells are one unit wide and centred on whole numbers: map positions sit on
// or near whole (and half) units, and a corner within the tolerance of the
// middle of a cell then probes that one cell instead of the eight around a
// cell corner.
constexpr float CELL_OFFSET = 0.5f;

struct cellKey_t {
    int x, y, z;
    bool operator==(const cellKey_t& o) const { return x == o.x && y == o.y && z == o.z; }
};

// The vertexes of each occupied cell in ascending order, as a chain through
// one array, found through an open-addressed table: no allocation per cell.
class zkCellGrid {
public:
    zkCellGrid() : slots(INITIAL_SLOTS, slot_t{{0, 0, 0}, -1, -1}) {}

    // The lowest vertex of the cell, or -1.
    int First(const cellKey_t& key) const { return slots[Find(key)].first; }
    int Next(int vertex) const { return next[static_cast<size_t>(vertex)]; }

    // Adds a vertex numbered above every vertex added before.
    void Add(const cellKey_t& key, int vertex) {
        next.resize(static_cast<size_t>(vertex) + 1, -1);
        slot_t* slot = &slots[Find(key)];
        if (slot->first < 0) {
            if (2 * (usedSlots + 1) > slots.size()) {
                Grow();
                slot = &slots[Find(key)];
            }
            *slot = slot_t{key, vertex, vertex};
            usedSlots++;
        } else {
            next[static_cast<size_t>(slot->last)] = vertex;
            slot->last = vertex;
        }
    }

private:
    static constexpr size_t INITIAL_SLOTS = 1024;

    struct slot_t {
        cellKey_t key;
        int first;  // -1 for a free slot
        int last;
    };

    size_t Find(const cellKey_t& key) const {
        uint32_t h = static_cast<uint32_t>(key.x) * 73856093u ^ static_cast<uint32_t>(key.y) * 19349663u ^
                     static_cast<uint32_t>(key.z) * 83492791u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        const size_t mask = slots.size() - 1;
        size_t i = h & mask;
        while (slots[i].first >= 0 && !(slots[i].key == key)) {
            i = (i + 1) & mask;
        }
        return i;
    }

    // Doubles the table, keeping every cell's chain.
    void Grow() {
        std::vector<slot_t> old(slots.size() * 2, slot_t{{0, 0, 0}, -1, -1});
        old.swap(slots);
        for (const slot_t& slot : old) {
            if (slot.first >= 0) {
                slots[Find(slot.key)] = slot;
            }
        }
    }

    std::vector<slot_t> slots;  // at most half full
    size_t usedSlots = 0;
    std::vector<int> next;      // per vertex, the next vertex of its cell or -1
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
    return static_cast<int>(std::floor(f + CELL_OFFSET));
}

// The lowest earlier vertex the corner matches, or INT_MAX.
int FindSharedVertex(const zkCellGrid& grid, const std::vector<zkDrawVert>& verts, const zkDrawVert& corner) {
    int found = INT_MAX;
    const zkVec3& p = corner.xyz;
    for (int x = Cell(p.x - XYZ_EPSILON); x <= Cell(p.x + XYZ_EPSILON); x++) {
        for (int y = Cell(p.y - XYZ_EPSILON); y <= Cell(p.y + XYZ_EPSILON); y++) {
            for (int z = Cell(p.z - XYZ_EPSILON); z <= Cell(p.z + XYZ_EPSILON); z++) {
                // Cell chains ascend, so the first match is the cell's lowest.
                for (int index = grid.First({x, y, z}); index >= 0 && index < found; index = grid.Next(index)) {
                    if (SameVertex(verts[static_cast<size_t>(index)], corner)) {
                        found = index;
                        break;
                    }
                }
            }
        }
    }
    return found;
}

}  // namespace

zkDmapTriSurface ShareMapTriVerts(const triList_t& tris) {
    zkDmapTriSurface surface;
    // Corners are usually shared by several triangles: a reservation for
    // every corner would map and fault in pages that stay unused.
    surface.verts.reserve(tris.size());
    surface.indexes.reserve(tris.size() * 3);
    zkCellGrid grid;
    for (const dmapTri_t& tri : tris) {
        for (const zkDrawVert& corner : tri.v) {
            int found = FindSharedVertex(grid, surface.verts, corner);
            if (found == INT_MAX) {
                found = static_cast<int>(surface.verts.size());
                zkDrawVert v = {};
                v.xyz = corner.xyz;
                v.normal = corner.normal;
                v.st = corner.st;
                surface.verts.push_back(v);
                const zkVec3& p = corner.xyz;
                grid.Add({Cell(p.x), Cell(p.y), Cell(p.z)}, found);
            }
            surface.indexes.push_back(found);
        }
    }
    return surface;
}
