#ifndef MAPCOMPILER_PLANECELLGRID_H
#define MAPCOMPILER_PLANECELLGRID_H

// Uniform grids of square cells over a 2D rectangle. The group optimiser uses
// them to find the few segments a segment can cross and the points near a
// point, instead of scanning all.
//
// zkPlaneCellGrid holds ids in each cell and takes them at any time.
// Segments and boxes are entered in every cell within a small share of a
// cell (and of the coordinates' size) of their path or area, and looked up
// through the cells of the path or point alone, so two segments that meet
// (or come within rounding of meeting) always share a cell. Each id is kept
// with its bounds and, for a segment, the diagonal of them it runs along, so
// a segment lookup passes over those whose bounds miss the segment's, and
// hands the rest over with their ends, without reading anything else. Ids
// returned by a lookup may repeat.
//
// zkPlanePointGrid holds a fixed set of points packed cell by cell, so a run
// of cells in a row is one run of points.

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Vector.h"

// Where the cells lie; points beyond the rectangle fall in its outer cells.
class zkPlaneCells {
public:
    // Covers bounds (x and y) with about `cellsWanted` cells.
    void Init(const zkBounds& bounds, int cellsWanted);
    float CellSize() const { return cellSize; }
    // The largest coordinate's size and the rectangle's longer side.
    double CoordinateSize() const { return coordinateSize; }
    int NumCells() const { return numX * numY; }
    int CellX(double x) const;
    int CellY(double y) const;
    int CellOf(const zkVec3& p) const { return CellY(p.y) * numX + CellX(p.x); }

    // Both stop when fn(cell) returns true, and return whether it did.
    // Rows run from y0 toward y1 in either direction, so a walk can start at
    // either end.
    template <typename cellFn_t>
    bool ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const;
    // Column by column from a's end: the cells of the part of the segment
    // inside each column, all widened by `slack` on every side, rows from
    // a's side.
    template <typename cellFn_t>
    bool ForSegmentCells(const zkVec3& a, const zkVec3& b, double slack, cellFn_t fn) const;
    // Calls fn(firstCell, lastCell) for runs of cells in a row that together
    // hold every cell from row firstRow on that may hold a point whose
    // distance from p (in x and y) is at least `inner` and below `outer`; a
    // cell is left out only when rounding could not bring any of its points
    // into that ring.
    template <typename runFn_t>
    void ForRingRuns(const zkVec3& p, float inner, float outer, int firstRow, runFn_t fn) const;

private:
    // Rounding allowances of ring lookups: a share of a cell around each
    // cell, and a share of the lengths compared.
    static constexpr double RING_CELL_SLACK = 0.01;
    static constexpr double RING_LENGTH_SLACK = 1e-4;

    // The row's extent widened by the rounding allowance; the outer rows
    // reach without end, as points beyond the grid fall in them.
    void RowExtent(int y, double& low, double& high) const;

    double minX = 0.0;
    double minY = 0.0;
    double coordinateSize = 0.0;
    float cellSize = 1.0f;
    double invCell = 1.0;
    int numX = 1;
    int numY = 1;
};

class zkPlaneCellGrid {
public:
    // Empty, in a new layout.
    void Init(const zkBounds& bounds, int cellsWanted);
    // Empties every cell.
    void Clear();

    void AddSegment(int id, const zkVec3& a, const zkVec3& b);
    void AddBox(int id, const zkVec3& min, const zkVec3& max);

    // What was entered: a box, or a segment as its bounds and which of
    // their diagonals it runs along. A segment's ends come back as its
    // lower and upper ends in x, whichever way it was entered.
    struct entry_t {
        int numberAndFalls;  // the entry's number * 2, plus 1 for a segment that falls as x rises
        float minX;
        float minY;
        float maxX;
        float maxY;

        int Id() const { return numberAndFalls >> 1; }
        zkVec2 LowEnd() const { return zkVec2(minX, (numberAndFalls & 1) != 0 ? maxY : minY); }
        zkVec2 HighEnd() const { return zkVec2(maxX, (numberAndFalls & 1) != 0 ? minY : maxY); }
    };

    // Visits the entries, entered in the cells the segment's path passes,
    // whose bounds meet the segment's (edges included), cells nearer a
    // first, until visit(entry) returns true; returns whether it did.
    template <typename visit_t>
    bool ForSegment(const zkVec3& a, const zkVec3& b, visit_t visit) const {
        const entry_t query = SegmentEntry(-1, a, b);
        return layout.ForSegmentCells(a, b, 0.0, [this, &visit, &query](int cell) {
            return ForCellEntries(cell, [&visit, &query](const entry_t& entry) {
                return entry.maxX >= query.minX && query.maxX >= entry.minX && entry.maxY >= query.minY &&
                       query.maxY >= entry.minY && visit(entry);
            });
        });
    }
    // Visits the ids of the cell holding p.
    template <typename visit_t>
    bool ForPoint(const zkVec3& p, visit_t visit) const {
        return ForCellEntries(layout.CellOf(p), [&visit](const entry_t& entry) { return visit(entry.Id()); });
    }

private:
    static entry_t SegmentEntry(int id, const zkVec3& a, const zkVec3& b) {
        const bool falls = (a.x < b.x) != (a.y < b.y) && a.x != b.x && a.y != b.y;
        return {id * 2 + (falls ? 1 : 0), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                std::max(a.y, b.y)};
    }

    // A cell's entries lie in a chain of blocks taken from one pool, so
    // entering costs no allocation once the pool has grown. Every block of
    // a cell but its newest is full.
    static constexpr int BLOCK_ENTRIES = 6;
    struct block_t {
        entry_t entries[BLOCK_ENTRIES];
        int older;  // the cell's previous block, or -1
    };
    struct cellHead_t {
        int newest;  // block, or -1
        int count;   // entries in the newest block
    };

    // Stops when fn(entry) returns true, and returns whether it did.
    template <typename entryFn_t>
    bool ForCellEntries(int cell, entryFn_t fn) const {
        const cellHead_t& head = heads[static_cast<size_t>(cell)];
        int count = head.count;
        for (int b = head.newest; b >= 0; b = blocks[static_cast<size_t>(b)].older, count = BLOCK_ENTRIES) {
            const block_t& block = blocks[static_cast<size_t>(b)];
            for (int k = 0; k < count; k++) {
                if (fn(block.entries[k])) {
                    return true;
                }
            }
        }
        return false;
    }
    void Enter(int cell, const entry_t& entry);
    // How far beyond their path or area entries are entered.
    double StoreSlack() const;

    zkPlaneCells layout;
    std::vector<cellHead_t> heads;  // per cell
    std::vector<block_t> blocks;    // the first usedBlocks are in use; the rest wait to be used again
    size_t usedBlocks = 0;
};

class zkPlanePointGrid {
public:
    // Enters points[i] as id i, in cells of about one point each.
    void Build(const std::vector<zkVec3>& points);
    float CellSize() const { return layout.CellSize(); }
    // Every id, cell by cell, rising within a cell.
    const std::vector<int>& IdsByCell() const { return ids; }

    // Calls visit(id, x, y) for the points of every cell that may hold a
    // point whose distance from point `from` (in x and y) is at least
    // `inner` and below `outer`, reading them in runs from packed copies.
    // Only points packed after `from` are visited, so that lookups from
    // every point meet each pair of points once, from one of its ends, and
    // the rows and cells packed before it are not read at all.
    template <typename visit_t>
    void ForRingAfter(int from, float inner, float outer, visit_t visit) const {
        const int slot = slotOf[static_cast<size_t>(from)];
        const packedPoint_t& at = packed[static_cast<size_t>(slot)];
        const zkVec3 p(at.x, at.y, 0.0f);
        layout.ForRingRuns(p, inner, outer, layout.CellY(p.y), [this, slot, &visit](int firstCell, int lastCell) {
            const int end = cellStart[static_cast<size_t>(lastCell) + 1];
            for (int k = std::max(cellStart[static_cast<size_t>(firstCell)], slot + 1); k < end; k++) {
                const packedPoint_t& point = packed[static_cast<size_t>(k)];
                visit(ids[static_cast<size_t>(k)], point.x, point.y);
            }
        });
    }

private:
    struct packedPoint_t {
        float x;
        float y;
    };

    zkPlaneCells layout;
    std::vector<int> cellStart;           // per cell, where its ids start in ids; one more at the end
    std::vector<int> ids;                 // cell by cell
    std::vector<packedPoint_t> packed;    // the points of ids, in the same order
    std::vector<int> slotOf;              // by id, its place in ids
    // While building: each point's cell, and where each cell's next id goes.
    std::vector<int> cellOf;
    std::vector<int> next;
};

// Clamped before it is cut to a whole number: within the grid cutting
// toward zero is rounding down, and below it both give the first cell.
inline int zkPlaneCells::CellX(double x) const {
    return static_cast<int>(std::clamp((x - minX) * invCell, 0.0, static_cast<double>(numX - 1)));
}

inline int zkPlaneCells::CellY(double y) const {
    return static_cast<int>(std::clamp((y - minY) * invCell, 0.0, static_cast<double>(numY - 1)));
}

template <typename cellFn_t>
bool zkPlaneCells::ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, numX - 1);
    y0 = std::clamp(y0, 0, numY - 1);
    y1 = std::clamp(y1, 0, numY - 1);
    const int step = y1 >= y0 ? 1 : -1;
    for (int y = y0;; y += step) {
        for (int x = x0; x <= x1; x++) {
            if (fn(y * numX + x)) {
                return true;
            }
        }
        if (y == y1) {
            return false;
        }
    }
}

template <typename cellFn_t>
bool zkPlaneCells::ForSegmentCells(const zkVec3& a, const zkVec3& b, double slack, cellFn_t fn) const {
    const double ax = a.x;
    const double ay = a.y;
    const double dx = static_cast<double>(b.x) - ax;
    const double dy = static_cast<double>(b.y) - ay;
    const int xStep = dx >= 0.0 ? 1 : -1;
    const double xSlack = xStep * slack;
    const double ySlack = dy >= 0.0 ? slack : -slack;
    const int first = CellX(ax - xSlack);
    const int last = CellX(b.x + xSlack);
    for (int x = first;; x += xStep) {
        double yNear = ay;
        double yFar = b.y;
        if (dx != 0.0) {
            const double left = minX + x * static_cast<double>(cellSize) - slack;
            const double right = left + cellSize + 2.0 * slack;
            const double t0 = std::clamp((left - ax) / dx, 0.0, 1.0);
            const double t1 = std::clamp((right - ax) / dx, 0.0, 1.0);
            yNear = ay + std::min(t0, t1) * dy;
            yFar = ay + std::max(t0, t1) * dy;
        }
        const int rowNear = CellY(yNear - ySlack);
        const int rowFar = CellY(yFar + ySlack);
        if (ForCellRange(x, rowNear, x, rowFar, fn)) {
            return true;
        }
        if (x == last) {
            return false;
        }
    }
}

// Row by row: the cells the outer circle reaches, less (away from the outer
// columns) those wholly inside the inner circle. The circles are widened by
// the rounding allowance; a point's cell comes from the same rounding steps
// as the bounds' cells and never falls as its coordinate grows, so a point
// within a bound lies in a cell within the bound's cell, and a point in a
// cell strictly between two bounds' cells lies strictly between the bounds.
template <typename runFn_t>
void zkPlaneCells::ForRingRuns(const zkVec3& p, float inner, float outer, int firstRow, runFn_t fn) const {
    const double margin = RING_CELL_SLACK * cellSize + RING_LENGTH_SLACK * (outer + std::fabs(p.x) + std::fabs(p.y));
    const double innerReach = inner - margin;
    const double outerReach = outer + margin;
    const int y0 = std::max(CellY(p.y - outerReach), firstRow);
    const int y1 = CellY(p.y + outerReach);
    for (int y = y0; y <= y1; y++) {
        double low;
        double high;
        RowExtent(y, low, high);
        const double nearY = std::max({low - p.y, p.y - high, 0.0});
        if (nearY >= outerReach) {
            continue;
        }
        const double halfWidth = std::sqrt(outerReach * outerReach - nearY * nearY);
        const int first = CellX(p.x - halfWidth);
        const int last = CellX(p.x + halfWidth);
        const int row = y * numX;
        const double farY = std::max(std::fabs(low - p.y), std::fabs(high - p.y));
        if (innerReach <= farY) {
            fn(row + first, row + last);
            continue;
        }
        const double holeHalfWidth = std::sqrt(innerReach * innerReach - farY * farY);
        const int holeFirst = CellX(p.x - holeHalfWidth) + 1;
        const int holeLast = CellX(p.x + holeHalfWidth) - 1;
        if (holeFirst > holeLast || holeFirst <= first || holeLast >= last) {
            fn(row + first, row + last);
            continue;
        }
        fn(row + first, row + holeFirst - 1);
        fn(row + holeLast + 1, row + last);
    }
}

#endif
