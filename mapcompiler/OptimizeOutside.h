#ifndef MAPCOMPILER_OPTIMIZEOUTSIDE_H
#define MAPCOMPILER_OPTIMIZEOUTSIDE_H

// The group optimiser triangulates the whole plane around a group's shapes,
// but only triangles inside them are kept. The regions outside, cut off by
// the edges the triangulation must keep, are left empty instead: a triangle
// made there would never be filled, and an edge made there could never
// cross one inside. Each side of every kept edge is told inside or outside;
// a side that cannot be told surely takes what the other sides around the
// same region say, as a region is wholly inside or wholly outside.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "baselib/math/Vector.h"

class zkPlaneCellGrid;

// Sides of an edge, seen from its first end toward its second.
constexpr uint8_t SIDE_LEFT = 1;
constexpr uint8_t SIDE_RIGHT = 2;
constexpr uint8_t BOTH_SIDES = SIDE_LEFT | SIDE_RIGHT;

// What is known of an edge's sides: those outside the shapes, and those
// that could not be told.
struct zkEdgeSides {
    uint8_t outside = 0;
    uint8_t unsure = 0;
};

// The sides of a piece a-b of a source triangle's edge (cut wherever
// another source edge crosses it) that no source triangle covers. corners
// holds three per source triangle, anticlockwise; the grid holds triangle
// numbers in the cells their bounds cover.
zkEdgeSides SourcePieceSides(const zkVec3& a, const zkVec3& b, std::span<const zkVec3> corners,
                             const zkPlaneCellGrid& grid);

// Whether a point lies inside the shapes.
using zkPointCovered = std::function<bool(const zkVec3&)>;

// Walks the boundary of every region the edges (point numbers) cut the
// plane into, and gives each unsure side the outside the sure sides along
// the same boundary agree on. A boundary with no sure side, or sure sides
// that disagree, is judged by a point inside it when it is all of its
// region's boundary and has an ear to take the point from. Returns false,
// leaving sides as they were, when a boundary can be settled neither way.
bool SettleSidesAlongBoundaries(std::span<const zkVec3> points, std::span<const std::pair<int, int>> edges,
                                std::vector<zkEdgeSides>& sides, const zkPointCovered& covered);

#endif
