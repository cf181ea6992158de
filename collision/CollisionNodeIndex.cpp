/*
 * Builds grids of cells over the polygon refs of nodes whose lists reach minIndexedRefs, and looks
 * up the refs that a query box may touch. Build walks the tree and has BuildGrid size and fill a
 * grid. Insert files list positions under the cells that RangeOf computes, and Gather finds them
 * again through the same RangeOf, so both sides must keep using one mapping. A node that gets no
 * grid is absent from the map. Widen has to follow when a ref's polygon grows, or its new cells
 * would not list it.
 */
#include "collision/CollisionNodeIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// A ref covering more cells than this is handed out with every query.
constexpr long long MAX_REF_CELLS = 256;
// Cells per ref at most, and per axis at most.
constexpr long long MAX_CELLS_PER_REF = 4;
constexpr int MAX_AXIS_CELLS = 4096;
// Axes flatter than this get one cell.
constexpr float MIN_AXIS_EXTENT = 1.0f;

bool IsFinite(const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(b.min[i]) || !std::isfinite(b.max[i])) {
            return false;
        }
    }
    return true;
}

// The product is widened before multiplying: three axes of 4096 cells would make 2^36 cells, more
// than a 32-bit int holds.
long long CellCount(const int dims[3]) {
    return static_cast<long long>(dims[0]) * dims[1] * dims[2];
}

}  // namespace

// Shorter lists are walked whole.
int cmNodePolygonIndex::minIndexedRefs = 256;

void cmNodePolygonIndex::Build(cmNode_t* root) {
    grids.clear();
    std::vector<cmNode_t*> stack{root};
    while (!stack.empty()) {
        cmNode_t* node = stack.back();
        stack.pop_back();
        int numRefs = 0;
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            numRefs++;
        }
        if (numRefs >= minIndexedRefs) {
            BuildGrid(node, numRefs);
        }
        if (node->splitAxis != -1) {
            stack.push_back(node->children[1]);
            stack.push_back(node->children[0]);
        }
    }
}

void cmNodePolygonIndex::BuildGrid(cmNode_t* node, int numRefs) {
    zkBounds extent;
    extent.Clear();
    for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
        if (ref->p != nullptr && IsFinite(ref->p->bounds)) {
            extent.AddPoint(ref->p->bounds.min);
            extent.AddPoint(ref->p->bounds.max);
        }
    }
    // No ref holds a polygon with finite bounds, so there is nothing to size cells by.
    if (extent.IsCleared()) {
        return;
    }
    const zkVec3 size = extent.max - extent.min;
    // Cubic cells over the axes that are not flat, about one ref per cell.
    double volume = 1.0;
    int axes = 0;
    for (int i = 0; i < 3; i++) {
        if (size[i] >= MIN_AXIS_EXTENT) {
            volume *= size[i];
            axes++;
        }
    }
    if (axes == 0) {
        return;
    }
    // With 1000 refs over 100 x 100 x 10 units, the volume per ref is 100 and the cell side its
    // cube root, about 4.64. That gives 22 x 22 x 3 = 1452 cells.
    const double cell = std::pow(volume / numRefs, 1.0 / axes);
    // Bounds near the float limit span more than a float holds: such a
    // list is walked whole.
    if (!std::isfinite(cell) || cell <= 0.0) {
        return;
    }
    grid_t grid;
    for (int i = 0; i < 3; i++) {
        if (size[i] >= MIN_AXIS_EXTENT) {
            grid.dims[i] = static_cast<int>(std::clamp(std::ceil(size[i] / cell), 1.0, double(MAX_AXIS_CELLS)));
        }
    }
    // Clamping an axis to at least one cell can leave too many cells. 1000 refs over 100000 x 1 x
    // 1 units ask for 4096 x 1 x 1 cells, above the budget of 4000, so the long axis is halved to
    // 2048.
    while (CellCount(grid.dims) > MAX_CELLS_PER_REF * numRefs) {
        int* largest = std::max_element(grid.dims, grid.dims + 3);
        *largest = (*largest + 1) / 2;
    }
    grid.origin = extent.min;
    for (int i = 0; i < 3; i++) {
        grid.scale[i] = size[i] > 0.0f ? static_cast<float>(grid.dims[i]) / size[i] : 0.0f;
    }
    grid.cells.resize(static_cast<size_t>(CellCount(grid.dims)));
    grid.refs.reserve(static_cast<size_t>(numRefs));
    // A ref without a polygon still takes a slot, so that an index into refs stays the ref's place
    // in the list.
    for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
        const int index = static_cast<int>(grid.refs.size());
        grid.position[ref] = index;
        grid.refs.push_back(ref);
        Insert(grid, index);
    }
    grid.seen.assign(grid.refs.size(), 0);
    grids.emplace(node, std::move(grid));
}

// Cells are monotonic in the coordinate (a clamped floor of a scaled
// offset), so bounds that touch always reach a common cell.
bool cmNodePolygonIndex::RangeOf(const grid_t& grid, const zkBounds& bounds, cellRange_t& range) {
    if (!IsFinite(bounds)) {
        return false;
    }
    range.count = 1;
    for (int i = 0; i < 3; i++) {
        const float last = static_cast<float>(grid.dims[i] - 1);
        const auto cellOf = [&](float x) {
            // The clamp comes before the cast: a coordinate outside the grid lands in a border
            // cell instead of overflowing the int.
            const float t = (x - grid.origin[i]) * grid.scale[i];
            return static_cast<int>(std::clamp(t, 0.0f, last));
        };
        range.lo[i] = cellOf(bounds.min[i]);
        range.hi[i] = cellOf(bounds.max[i]);
        if (range.hi[i] < range.lo[i]) {
            return false;
        }
        range.count *= range.hi[i] - range.lo[i] + 1;
    }
    return true;
}

void cmNodePolygonIndex::Insert(grid_t& grid, int index) {
    const cmPolygon_t* polygon = grid.refs[static_cast<size_t>(index)]->p;
    cellRange_t range;
    if (polygon == nullptr) {
        return;
    }
    if (!RangeOf(grid, polygon->bounds, range) || range.count > MAX_REF_CELLS) {
        grid.wide.push_back(index);
        return;
    }
    for (int z = range.lo[2]; z <= range.hi[2]; z++) {
        for (int y = range.lo[1]; y <= range.hi[1]; y++) {
            for (int x = range.lo[0]; x <= range.hi[0]; x++) {
                grid.cells[(static_cast<size_t>(z) * grid.dims[1] + y) * grid.dims[0] + x].push_back(index);
            }
        }
    }
}

void cmNodePolygonIndex::Widen(const cmNode_t* node, cmPolygonRef_t* ref) {
    const auto found = grids.find(node);
    if (found == grids.end()) {
        return;
    }
    const auto position = found->second.position.find(ref);
    if (position != found->second.position.end()) {
        // The old cells keep their entries, so a cell may now list the index twice. Gather's
        // stamps make that harmless.
        Insert(found->second, position->second);
    }
}

bool cmNodePolygonIndex::Gather(grid_t& grid, const zkBounds& bounds, std::vector<int>& out) {
    out.clear();
    cellRange_t range;
    if (!RangeOf(grid, bounds, range) || range.count > static_cast<long long>(grid.refs.size())) {
        return false;
    }
    // A new stamp makes all marks in seen stale without clearing them. Marks start at 0 and the
    // first query uses 1.
    grid.stamp++;
    // Refs whose polygon does not touch the bounds are left out here: each
    // caller's first test of a polygon is this one.
    const auto take = [&](int index) {
        if (grid.seen[static_cast<size_t>(index)] == grid.stamp) {
            return;
        }
        grid.seen[static_cast<size_t>(index)] = grid.stamp;
        const cmPolygon_t* polygon = grid.refs[static_cast<size_t>(index)]->p;
        if (polygon != nullptr && BoundsOverlap(polygon->bounds, bounds)) {
            out.push_back(index);
        }
    };
    for (const int index : grid.wide) {
        take(index);
    }
    for (int z = range.lo[2]; z <= range.hi[2]; z++) {
        for (int y = range.lo[1]; y <= range.hi[1]; y++) {
            for (int x = range.lo[0]; x <= range.hi[0]; x++) {
                for (const int index : grid.cells[(static_cast<size_t>(z) * grid.dims[1] + y) * grid.dims[0] + x]) {
                    take(index);
                }
            }
        }
    }
    // Cells yield indexes in grid order; sorting them restores list order, because an index is a
    // list position.
    std::sort(out.begin(), out.end());
    return true;
}
