#ifndef BASELIB_GEOMETRY_WINDING2D_H
#define BASELIB_GEOMETRY_WINDING2D_H

// A small 2D polygon (at most 16 points, in order, clockwise seen from
// above so that each edge's normal (p.y - q.y, q.x - p.x) points outward).
// The AI's obstacle avoidance grows obstacles by the mover's box, tests
// points against them and intersects paths with them. The points live
// inline: the polygons are built and dropped per query, so a heap list
// was rejected.
//
// Lines are (a, b, c) with a·x + b·y + c = 0.

#include "baselib/math/Vector.h"

class zkWinding2D {
public:
    static constexpr int MAX_POINTS = 16;

    zkWinding2D() : numPoints(0) {}

    void Clear() { numPoints = 0; }
    // False (nothing added) when the polygon is full.
    bool AddPoint(const zkVec2& point);
    int GetNumPoints() const { return numPoints; }
    const zkVec2& operator[](int index) const { return p[index]; }
    zkVec2& operator[](int index) { return p[index]; }

    // Moves every edge out by `distance` along its normal.
    void Expand(float distance);
    // Grows the polygon by an axis-aligned box (bounds[0] min, bounds[1]
    // max), with bevels where the edge normals change sign. Never grows
    // past MAX_POINTS: corners beyond it are dropped.
    void ExpandForAxialBox(const zkVec2 bounds[2]);
    // The axial line that bevels the corner at `point` between two lines
    // whose normals change sign on an axis; false when there is none.
    static bool AxialBevelLine(const zkVec3& line1, const zkVec3& line2, const zkVec2& point, zkVec3& bevel);
    // bounds[0] min, bounds[1] max; (+1e30, -1e30) when empty.
    void GetBounds(zkVec2 bounds[2]) const;
    // True when no edge has the point more than epsilon outside.
    bool PointInside(const zkVec2& point, float epsilon) const;
    // The ray's line against the polygon: true with the two crossing scales
    // along dir (smaller magnitude first) and, when given, their edges.
    bool RayIntersection(const zkVec2& start, const zkVec2& dir, float& scale1, float& scale2,
                         int* edges = nullptr) const;

private:
    int numPoints;            // 4 bytes
    zkVec2 p[MAX_POINTS];     // 128 bytes
};

static_assert(sizeof(zkWinding2D) == 132);

#endif
