#ifndef MAPCOMPILER_PLANECELLGRID_H
#define MAPCOMPILER_PLANECELLGRID_H

// A uniform grid of square cells over a 2D rectangle, each cell holding the
// ids entered in it. The group optimiser uses it to find the few segments a
// segment can cross and the points near a point, instead of scanning all.
//
// Segments and boxes are entered in every cell their path or area touches
// plus a ring of one cell around it, and looked up through the cells of the
// path or point alone, so two segments that meet (or come within rounding
// of meeting) always share a cell. Ids returned by a lookup may repeat;
// callers that need each once use a stamp.

#include <algorithm>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Vector.h"

class zkPlaneCellGrid {
public:
    // Covers bounds (x and y) with about `cellsWanted` cells.
    void Init(const zkBounds& bounds, int cellsWanted);
    float CellSize() const { return cellSize; }

    void AddPoint(int id, const zkVec3& p);
    void AddSegment(int id, const zkVec3& a, const zkVec3& b);
    void AddBox(int id, const zkVec3& min, const zkVec3& max);

    // Visits the ids of every cell the segment's path passes.
    template <typename visit_t>
    void ForSegment(const zkVec3& a, const zkVec3& b, visit_t visit) const {
        ForSegmentCells(a, b, 0, [this, &visit](int cell) { VisitCell(cell, visit); });
    }
    // Visits the ids of the cell holding p.
    template <typename visit_t>
    void ForPoint(const zkVec3& p, visit_t visit) const {
        const int cell = CellY(p.y) * numX + CellX(p.x);
        VisitCell(cell, visit);
    }
    // Visits the ids of every cell that holds any point within `reach` of p
    // in x and y, and of the ring of cells around those.
    template <typename visit_t>
    void ForSquare(const zkVec3& p, float reach, visit_t visit) const {
        const int x0 = CellX(p.x - reach) - 1;
        const int x1 = CellX(p.x + reach) + 1;
        const int y0 = CellY(p.y - reach) - 1;
        const int y1 = CellY(p.y + reach) + 1;
        ForCellRange(x0, y0, x1, y1, [this, &visit](int cell) { VisitCell(cell, visit); });
    }

private:
    int CellX(float x) const;
    int CellY(float y) const;
    template <typename visit_t>
    void VisitCell(int cell, visit_t& visit) const {
        for (const int id : cells[static_cast<size_t>(cell)]) {
            visit(id);
        }
    }
    template <typename cellFn_t>
    void ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const;
    template <typename cellFn_t>
    void ForSegmentCells(const zkVec3& a, const zkVec3& b, int ring, cellFn_t fn) const;

    double minX = 0.0;
    double minY = 0.0;
    float cellSize = 1.0f;
    double invCell = 1.0;
    int numX = 1;
    int numY = 1;
    std::vector<std::vector<int>> cells;
};

template <typename cellFn_t>
void zkPlaneCellGrid::ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, numX - 1);
    y1 = std::min(y1, numY - 1);
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            fn(y * numX + x);
        }
    }
}

// Column by column: the part of the segment inside each column of cells,
// widened by `ring` cells on every side.
template <typename cellFn_t>
void zkPlaneCellGrid::ForSegmentCells(const zkVec3& a, const zkVec3& b, int ring, cellFn_t fn) const {
    const double ax = a.x;
    const double ay = a.y;
    const double dx = static_cast<double>(b.x) - ax;
    const double dy = static_cast<double>(b.y) - ay;
    const int first = std::max(CellX(std::min(a.x, b.x)) - ring, 0);
    const int last = std::min(CellX(std::max(a.x, b.x)) + ring, numX - 1);
    for (int x = first; x <= last; x++) {
        double y0 = std::min(a.y, b.y);
        double y1 = std::max(a.y, b.y);
        if (dx != 0.0) {
            const double left = minX + (x - ring) * static_cast<double>(cellSize);
            const double right = left + (2 * ring + 1) * static_cast<double>(cellSize);
            const double t0 = std::clamp((left - ax) / dx, 0.0, 1.0);
            const double t1 = std::clamp((right - ax) / dx, 0.0, 1.0);
            y0 = std::min(ay + t0 * dy, ay + t1 * dy);
            y1 = std::max(ay + t0 * dy, ay + t1 * dy);
        }
        ForCellRange(x, CellY(static_cast<float>(y0)) - ring, x, CellY(static_cast<float>(y1)) + ring, fn);
    }
}

#endif
