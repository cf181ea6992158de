#ifndef MAPCOMPILER_PLANECELLGRID_H
#define MAPCOMPILER_PLANECELLGRID_H

// A uniform grid of square cells over a 2D rectangle, each cell holding the
// ids entered in it. The group optimiser uses it to find the few segments a
// segment can cross and the points near a point, instead of scanning all.
//
// Segments and boxes are entered in every cell within a quarter cell of
// their path or area, and looked up through the cells of the path or point
// alone, so two segments that meet (or come within rounding of meeting)
// always share a cell. Ids returned by a lookup may repeat;
// callers that need each once use a stamp.

#include <algorithm>
#include <cmath>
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

    // Visits the ids of every cell the segment's path passes, cells nearer
    // a first, until visit returns true; returns whether it did.
    template <typename visit_t>
    bool ForSegment(const zkVec3& a, const zkVec3& b, visit_t visit) const {
        return ForSegmentCells(a, b, 0.0, [this, &visit](int cell) { return VisitCell(cell, visit); });
    }
    // Visits the ids of the cell holding p.
    template <typename visit_t>
    bool ForPoint(const zkVec3& p, visit_t visit) const {
        const int cell = CellY(p.y) * numX + CellX(p.x);
        return VisitCell(cell, visit);
    }
    // Visits the ids of every cell that may hold a point whose distance
    // from p (in x and y) is at least `inner` and below `outer`; a cell is
    // passed over only when rounding could not bring any of its points
    // into that ring.
    template <typename visit_t>
    void ForRing(const zkVec3& p, float inner, float outer, visit_t visit) const {
        const double margin = RING_CELL_SLACK * cellSize + RING_LENGTH_SLACK * (outer + std::fabs(p.x) + std::fabs(p.y));
        const double innerSq = inner > margin ? (inner - margin) * (inner - margin) : -1.0;
        const double outerSq = (outer + margin) * (outer + margin);
        const int x0 = CellX(p.x - outer) - 1;
        const int x1 = CellX(p.x + outer) + 1;
        const int y0 = CellY(p.y - outer) - 1;
        const int y1 = CellY(p.y + outer) + 1;
        ForCellRange(x0, y0, x1, y1, [&](int cell) {
            double nearSq;
            double farSq;
            CellDistances(cell, p, nearSq, farSq);
            if (farSq < innerSq || nearSq >= outerSq) {
                return false;
            }
            for (const int id : cells[static_cast<size_t>(cell)]) {
                visit(id);
            }
            return false;
        });
    }

private:
    // Rounding allowances of ForRing: a share of a cell around each cell,
    // and a share of the lengths compared.
    static constexpr double RING_CELL_SLACK = 0.01;
    static constexpr double RING_LENGTH_SLACK = 1e-4;

    int CellX(double x) const;
    // The squared distances from p to the nearest and farthest points of
    // the cell, the cell widened by the rounding allowance; the outer rows
    // and columns reach without end, as points beyond the grid fall in them.
    void CellDistances(int cell, const zkVec3& p, double& nearSq, double& farSq) const;
    int CellY(double y) const;
    template <typename visit_t>
    bool VisitCell(int cell, visit_t& visit) const {
        for (const int id : cells[static_cast<size_t>(cell)]) {
            if (visit(id)) {
                return true;
            }
        }
        return false;
    }
    // Both stop when fn returns true, and return whether it did.
    template <typename cellFn_t>
    bool ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const;
    template <typename cellFn_t>
    bool ForSegmentCells(const zkVec3& a, const zkVec3& b, double slack, cellFn_t fn) const;

    double minX = 0.0;
    double minY = 0.0;
    float cellSize = 1.0f;
    double invCell = 1.0;
    int numX = 1;
    int numY = 1;
    std::vector<std::vector<int>> cells;
};

// Rows run from y0 toward y1 in either direction, so a walk can start at
// either end.
template <typename cellFn_t>
bool zkPlaneCellGrid::ForCellRange(int x0, int y0, int x1, int y1, cellFn_t fn) const {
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

// Column by column from a's end: the part of the segment inside each column
// of cells, all widened by `slack` on every side, rows from a's side.
template <typename cellFn_t>
bool zkPlaneCellGrid::ForSegmentCells(const zkVec3& a, const zkVec3& b, double slack, cellFn_t fn) const {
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

#endif
