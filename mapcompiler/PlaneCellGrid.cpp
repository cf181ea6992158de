#include "mapcompiler/PlaneCellGrid.h"

#include <cmath>
#include <limits>

namespace {

// Keeps a degenerate (flat or empty) rectangle from asking for
// zero-sized or countless cells.
constexpr int MAX_CELLS_PER_SIDE = 2048;
// Far more than rounding can move a crossing or a corner.
constexpr double STORE_SLACK = 0.25;

}  // namespace

void zkPlaneCellGrid::Init(const zkBounds& bounds, int cellsWanted) {
    const double width = bounds.IsCleared() ? 0.0 : static_cast<double>(bounds.max.x) - bounds.min.x;
    const double height = bounds.IsCleared() ? 0.0 : static_cast<double>(bounds.max.y) - bounds.min.y;
    minX = bounds.IsCleared() ? 0.0 : bounds.min.x;
    minY = bounds.IsCleared() ? 0.0 : bounds.min.y;
    const double wanted = std::max(cellsWanted, 1);
    double size = std::sqrt(width * height / wanted);
    size = std::max({size, std::max(width, height) / wanted, std::max(width, height) / MAX_CELLS_PER_SIDE, 1e-3});
    cellSize = static_cast<float>(size);
    invCell = 1.0 / cellSize;
    numX = std::min(static_cast<int>(width * invCell) + 1, MAX_CELLS_PER_SIDE + 1);
    numY = std::min(static_cast<int>(height * invCell) + 1, MAX_CELLS_PER_SIDE + 1);
    cells.assign(static_cast<size_t>(numX) * static_cast<size_t>(numY), {});
}

int zkPlaneCellGrid::CellX(double x) const {
    const double cell = std::floor((x - minX) * invCell);
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(numX - 1)));
}

int zkPlaneCellGrid::CellY(double y) const {
    const double cell = std::floor((y - minY) * invCell);
    return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(numY - 1)));
}

void zkPlaneCellGrid::CellDistances(int cell, const zkVec3& p, double& nearSq, double& farSq) const {
    const double slack = RING_CELL_SLACK * cellSize;
    const int x = cell % numX;
    const int y = cell / numX;
    const double unbounded = std::numeric_limits<double>::infinity();
    const double lowX = x == 0 ? -unbounded : minX + x * static_cast<double>(cellSize) - slack;
    const double highX = x == numX - 1 ? unbounded : minX + (x + 1) * static_cast<double>(cellSize) + slack;
    const double lowY = y == 0 ? -unbounded : minY + y * static_cast<double>(cellSize) - slack;
    const double highY = y == numY - 1 ? unbounded : minY + (y + 1) * static_cast<double>(cellSize) + slack;
    const double nearX = std::max({lowX - p.x, p.x - highX, 0.0});
    const double nearY = std::max({lowY - p.y, p.y - highY, 0.0});
    const double farX = std::max(std::fabs(lowX - p.x), std::fabs(highX - p.x));
    const double farY = std::max(std::fabs(lowY - p.y), std::fabs(highY - p.y));
    nearSq = nearX * nearX + nearY * nearY;
    farSq = farX * farX + farY * farY;
}

void zkPlaneCellGrid::AddPoint(int id, const zkVec3& p) {
    cells[static_cast<size_t>(CellY(p.y) * numX + CellX(p.x))].push_back(id);
}

void zkPlaneCellGrid::AddSegment(int id, const zkVec3& a, const zkVec3& b) {
    ForSegmentCells(a, b, STORE_SLACK * cellSize, [this, id](int cell) {
        cells[static_cast<size_t>(cell)].push_back(id);
        return false;
    });
}

void zkPlaneCellGrid::AddBox(int id, const zkVec3& min, const zkVec3& max) {
    const double slack = STORE_SLACK * cellSize;
    ForCellRange(CellX(min.x - slack), CellY(min.y - slack), CellX(max.x + slack), CellY(max.y + slack),
                 [this, id](int cell) {
                     cells[static_cast<size_t>(cell)].push_back(id);
                     return false;
                 });
}
