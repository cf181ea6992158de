/*
 * Lays out uniform cells and files segments, boxes and points under them. Init must come before
 * entries are added, since cell numbers mean something only within one layout. Segments and boxes
 * can be added at any time, into chains of blocks that share one pool, while points are sorted
 * once by counting into arrays that Build fills anew.
 */
#include "mapcompiler/PlaneCellGrid.h"

#include <limits>

namespace {

// Keeps a degenerate (flat or empty) rectangle from asking for
// zero-sized or countless cells.
constexpr int MAX_CELLS_PER_SIDE = 2048;
// Room around what is entered: a share of a cell and a share of the size of
// the coordinates, both far more than rounding can move a crossing or a
// corner. Wider room would enter each segment in more cells.
constexpr double STORE_CELL_SLACK = 0.02;
constexpr double STORE_SIZE_SLACK = 1e-4;

}  // namespace

void zkPlaneCells::Init(const zkBounds& bounds, int cellsWanted) {
    const double width = bounds.IsCleared() ? 0.0 : static_cast<double>(bounds.max.x) - bounds.min.x;
    const double height = bounds.IsCleared() ? 0.0 : static_cast<double>(bounds.max.y) - bounds.min.y;
    minX = bounds.IsCleared() ? 0.0 : bounds.min.x;
    minY = bounds.IsCleared() ? 0.0 : bounds.min.y;
    // No coordinate inside the rectangle is larger than this: from -10 with a width of 30 it gives
    // 40, while the far side is at 20.
    coordinateSize = std::max(std::fabs(minX), std::fabs(minY)) + std::max(width, height);
    const double wanted = std::max(cellsWanted, 1);
    // Square cells of this size share out the area: 100 by 50 with 50 wanted gives size 10, and
    // the extra cell on each axis below makes it 11 by 6.
    double size = std::sqrt(width * height / wanted);
    // A flat rectangle has no area, so its longer side decides the size instead. The last bound
    // keeps the size above zero when all points coincide, as it is divided by next.
    size = std::max({size, std::max(width, height) / wanted, std::max(width, height) / MAX_CELLS_PER_SIDE, 1e-3});
    cellSize = static_cast<float>(size);
    // Taken from the rounded float rather than from size, so that finding a point's cell and
    // finding a cell's edges use the same cell size.
    invCell = 1.0 / cellSize;
    numX = std::min(static_cast<int>(width * invCell) + 1, MAX_CELLS_PER_SIDE + 1);
    numY = std::min(static_cast<int>(height * invCell) + 1, MAX_CELLS_PER_SIDE + 1);
}

void zkPlaneCells::RowExtent(int y, double& low, double& high) const {
    const double slack = RING_CELL_SLACK * cellSize;
    const double unbounded = std::numeric_limits<double>::infinity();
    low = y == 0 ? -unbounded : minY + y * static_cast<double>(cellSize) - slack;
    high = y == numY - 1 ? unbounded : minY + (y + 1) * static_cast<double>(cellSize) + slack;
}

void zkPlaneCellGrid::Init(const zkBounds& bounds, int cellsWanted) {
    layout.Init(bounds, cellsWanted);
    Clear();
}

void zkPlaneCellGrid::Clear() {
    heads.assign(static_cast<size_t>(layout.NumCells()), cellHead_t{-1, 0});
    // The blocks keep their old entries, but with every head at -1 nothing reaches them until
    // Enter takes them again.
    usedBlocks = 0;
}

double zkPlaneCellGrid::StoreSlack() const {
    return STORE_CELL_SLACK * layout.CellSize() + STORE_SIZE_SLACK * layout.CoordinateSize();
}

void zkPlaneCellGrid::Enter(int cell, const entry_t& entry) {
    cellHead_t& head = heads[static_cast<size_t>(cell)];
    // The seventh entry of a cell opens a second block, which points back to the full first one.
    if (head.newest < 0 || head.count == BLOCK_ENTRIES) {
        // Growing the pool may move its blocks, so they are linked by index; head stays valid
        // because it refers into heads, which does not grow here.
        if (usedBlocks == blocks.size()) {
            blocks.emplace_back();
        }
        blocks[usedBlocks].older = head.newest;
        head.newest = static_cast<int>(usedBlocks++);
        head.count = 0;
    }
    blocks[static_cast<size_t>(head.newest)].entries[head.count++] = entry;
}

void zkPlaneCellGrid::AddSegment(int id, const zkVec3& a, const zkVec3& b) {
    const entry_t entry = SegmentEntry(id, a, b);
    layout.ForSegmentCells(a, b, StoreSlack(), [this, &entry](int cell) {
        Enter(cell, entry);
        return false;
    });
}

void zkPlaneCellGrid::AddBox(int id, const zkVec3& min, const zkVec3& max) {
    const double slack = StoreSlack();
    // Doubling leaves the low bit clear, so id 7 is kept as 14. The bounds are stored without
    // slack; only the range of cells is widened.
    const entry_t entry = {id * 2, min.x, min.y, max.x, max.y};
    layout.ForCellRange(layout.CellX(min.x - slack), layout.CellY(min.y - slack), layout.CellX(max.x + slack),
                        layout.CellY(max.y + slack), [this, &entry](int cell) {
                            Enter(cell, entry);
                            return false;
                        });
}

// Counted, then placed: cells in order, and within a cell the ids rising.
void zkPlanePointGrid::Build(const std::vector<zkVec3>& points) {
    zkBounds bounds;
    bounds.Clear();
    for (const zkVec3& p : points) {
        bounds.AddPoint(p);
    }
    layout.Init(bounds, static_cast<int>(points.size()));
    cellStart.assign(static_cast<size_t>(layout.NumCells()) + 1, 0);
    cellOf.resize(points.size());
    for (size_t i = 0; i < points.size(); i++) {
        cellOf[i] = layout.CellOf(points[i]);
        // Counting one place up lets the sum below leave each cell's start at its own index:
        // counts 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
        cellStart[static_cast<size_t>(cellOf[i]) + 1]++;
    }
    for (size_t c = 1; c < cellStart.size(); c++) {
        cellStart[c] += cellStart[c - 1];
    }
    // Placing advances these copies, as lookups still need the starts in cellStart.
    next.assign(cellStart.begin(), cellStart.end() - 1);
    ids.resize(points.size());
    packed.resize(points.size());
    slotOf.resize(points.size());
    for (size_t i = 0; i < points.size(); i++) {
        const int k = next[static_cast<size_t>(cellOf[i])]++;
        ids[static_cast<size_t>(k)] = static_cast<int>(i);
        packed[static_cast<size_t>(k)] = {points[i].x, points[i].y};
        slotOf[i] = k;
    }
}
