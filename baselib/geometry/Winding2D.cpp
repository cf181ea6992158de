/*
 * Builds small 2D outlines point by point, grows them, and tests points and lines against them.
 * The edge-based operations read the points as a closed loop, with edge i running from p[i] to
 * p[(i + 1) % numPoints], and take outward normals from the clockwise order, so points must be
 * added in that order. Growing by a box turns edges into lines, shifts the lines and replaces the
 * stored points by the corners where neighbouring lines meet. The queries leave the polygon as it
 * is.
 */
#include "baselib/geometry/Winding2D.h"

#include <cmath>
#include <utility>

#include "baselib/math/Math.h"

namespace {

// Edges shorter than this (squared) give no line of their own.
constexpr float MIN_EDGE_LENGTH_SQR = 0.01f;
// Lines closer to parallel than this give no corner.
constexpr float PARALLEL_DETERMINANT = 1e-6f;
// Normal components at most this large do not count for a sign change.
constexpr float BEVEL_COMPONENT = 0.1f;
// Points this close to the ray's line count as on it.
constexpr float RAY_SIDE_EPSILON = 0.1f;
// Room for one line per edge and one bevel per edge.
constexpr int MAX_LINES = 2 * zkWinding2D::MAX_POINTS;

enum RaySide { SIDE_FRONT, SIDE_BACK, SIDE_ON };

// The result is as long as the edge, not of unit length; growing passes it through Normalized
// first. Going from (0, 0) to (0, 2) gives (-2, 0), which points left, away from the interior of a
// clockwise polygon.
zkVec2 EdgeNormal(const zkVec2& from, const zkVec2& to) {
    return zkVec2(from.y - to.y, to.x - from.x);
}

// Unit length, or unchanged when of zero length.
zkVec2 Normalized(const zkVec2& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? zkVec2(v.x / length, v.y / length) : v;
}

zkVec3 LineThrough(const zkVec2& normal, const zkVec2& point) {
    return zkVec3(normal.x, normal.y, -(normal * point));
}

// Also tells -0 from +0; the BEVEL_COMPONENT tests beside each use keep such tiny components from
// counting as a sign change.
bool SignBit(float value) {
    return std::signbit(value);
}

// The point where two lines cross; false when nearly parallel.
bool Intersect(const zkVec3& n, const zkVec3& m, zkVec2& point) {
    // Writes the point as alpha * n + beta * m and solves both line equations for the two factors.
    // With unit normals det is the squared sine of the angle between the lines, so it nears 0 for
    // equal and opposite directions alike.
    const float nn = n.x * n.x + n.y * n.y;
    const float mm = m.x * m.x + m.y * m.y;
    const float nm = n.x * m.x + n.y * m.y;
    const float det = nn * mm - nm * nm;
    if (std::fabs(det) < PARALLEL_DETERMINANT) {
        return false;
    }
    const float alpha = (-n.z * mm + m.z * nm) / det;
    const float beta = (-m.z * nn + n.z * nm) / det;
    point.Set(alpha * n.x + beta * m.x, alpha * n.y + beta * m.y);
    return true;
}

}  // namespace

bool zkWinding2D::AddPoint(const zkVec2& point) {
    if (numPoints >= MAX_POINTS) {
        return false;
    }
    p[numPoints++] = point;
    return true;
}

void zkWinding2D::Expand(float distance) {
    zkVec2 offsets[MAX_POINTS];
    // All offsets are taken from the unmoved points before any point changes; moving points in
    // this loop would tilt the normals of later edges. Each point then gets the offsets of both
    // edges that meet in it: with distance 2, a corner with normals (-1, 0) and (0, -1) moves by
    // (-2, -2).
    for (int i = 0; i < numPoints; i++) {
        const zkVec2 normal = Normalized(EdgeNormal(p[i], p[(i + 1) % numPoints]));
        offsets[i] = zkVec2(normal.x * distance, normal.y * distance);
    }
    for (int j = 0; j < numPoints; j++) {
        p[j] += offsets[j];
        p[j] += offsets[(j + numPoints - 1) % numPoints];
    }
}

bool zkWinding2D::AxialBevelLine(const zkVec3& line1, const zkVec3& line2, const zkVec2& point, zkVec3& bevel) {
    // Normals that change sign in x meet at a top or bottom tip, which gets a horizontal line
    // through the point. Normals (-0.7, 0.7) and (0.7, 0.7) at (0, 5) give (0, 1, -5), the line y
    // = 5. When both axes change sign, this case wins.
    if (SignBit(line1.x) != SignBit(line2.x) && std::fabs(line1.x) > BEVEL_COMPONENT &&
        std::fabs(line2.x) > BEVEL_COMPONENT) {
        const float s = line1.y < 0.0f ? -1.0f : 1.0f;
        bevel.Set(0.0f, s, -s * point.y);
        return true;
    }
    if (SignBit(line1.y) != SignBit(line2.y) && std::fabs(line1.y) > BEVEL_COMPONENT &&
        std::fabs(line2.y) > BEVEL_COMPONENT) {
        const float s = line1.x < 0.0f ? -1.0f : 1.0f;
        bevel.Set(s, 0.0f, -s * point.x);
        return true;
    }
    return false;
}

void zkWinding2D::ExpandForAxialBox(const zkVec2 bounds[2]) {
    zkVec3 lines[MAX_LINES];
    int numLines = 0;
    int firstEdge = -1;
    for (int i = 0; i < numPoints; i++) {
        const zkVec2& from = p[i];
        const zkVec2& to = p[(i + 1) % numPoints];
        if ((to - from).LengthSqr() < MIN_EDGE_LENGTH_SQR) {
            continue;
        }
        const zkVec2 normal = Normalized(EdgeNormal(from, to));
        const zkVec3 line = LineThrough(normal, from);
        zkVec3 bevel;
        // The bevel goes in before the new edge's line, because corners are later made from
        // neighbours in the array. The last entry here is always an edge line, never a bevel.
        if (numLines > 0 && AxialBevelLine(lines[numLines - 1], line, from, bevel)) {
            lines[numLines++] = bevel;
        }
        if (firstEdge < 0) {
            firstEdge = i;
        }
        lines[numLines++] = line;
    }
    // Closes the loop: the first edge had no predecessor when it was added, so its bevel against
    // the last line comes at the end. That keeps the total within two lines per edge.
    if (numLines > 0) {
        zkVec3 bevel;
        if (AxialBevelLine(lines[numLines - 1], lines[0], p[firstEdge], bevel)) {
            lines[numLines++] = bevel;
        }
    }
    for (int i = 0; i < numLines; i++) {
        zkVec3& line = lines[i];
        // Shifts the line outward by the box corner lying farthest against its normal. For x = 10,
        // stored as (1, 0, -10), and a box from -16 to 16, c becomes -26, so the line moves to x =
        // 26.
        line.z += line.x * (line.x < 0.0f ? bounds[1].x : bounds[0].x) +
                  line.y * (line.y < 0.0f ? bounds[1].y : bounds[0].y);
    }
    numPoints = 0;
    for (int i = 0; i < numLines && numPoints < MAX_POINTS; i++) {
        zkVec2 corner;
        // Nearly parallel neighbours, such as two edges in a straight run, yield no corner, so the
        // polygon may end with fewer points than lines.
        if (Intersect(lines[i], lines[(i + numLines - 1) % numLines], corner)) {
            p[numPoints++] = corner;
        }
    }
}

void zkWinding2D::GetBounds(zkVec2 bounds[2]) const {
    bounds[0].Set(zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE);
    bounds[1].Set(-zkMath::INFINITY_VALUE, -zkMath::INFINITY_VALUE);
    for (int i = 0; i < numPoints; i++) {
        bounds[0].x = std::fmin(bounds[0].x, p[i].x);
        bounds[0].y = std::fmin(bounds[0].y, p[i].y);
        bounds[1].x = std::fmax(bounds[1].x, p[i].x);
        bounds[1].y = std::fmax(bounds[1].y, p[i].y);
    }
}

// An empty polygon has no edge to fail and so contains every point.
bool zkWinding2D::PointInside(const zkVec2& point, float epsilon) const {
    for (int i = 0; i < numPoints; i++) {
        const zkVec2 normal = EdgeNormal(p[i], p[(i + 1) % numPoints]);
        if (normal * (point - p[i]) > epsilon) {
            return false;
        }
    }
    return true;
}

bool zkWinding2D::RayIntersection(const zkVec2& start, const zkVec2& dir, float& scale1, float& scale2,
                                  int* edges) const {
    scale1 = scale2 = 0.0f;
    if (numPoints == 0) {
        return false;
    }
    const zkVec3 rayLine = LineThrough(zkVec2(-dir.y, dir.x), start);
    RaySide sides[MAX_POINTS];
    bool anyFront = false;
    bool anyBack = false;
    for (int i = 0; i < numPoints; i++) {
        const float d = rayLine.x * p[i].x + rayLine.y * p[i].y + rayLine.z;
        sides[i] = d > RAY_SIDE_EPSILON ? SIDE_FRONT : (d < -RAY_SIDE_EPSILON ? SIDE_BACK : SIDE_ON);
        anyFront |= sides[i] == SIDE_FRONT;
        anyBack |= sides[i] == SIDE_BACK;
    }
    // A line that merely touches the polygon, with no point clearly on one of its sides, is a
    // miss.
    if (!anyFront || !anyBack) {
        return false;
    }
    float scales[2] = {0.0f, 0.0f};
    int crossed[2] = {-1, -1};
    int found = 0;
    for (int i = 0; i < numPoints && found < 2; i++) {
        const int next = (i + 1) % numPoints;
        // An edge ending on the line is skipped and the one leaving it counts, so a crossing
        // through a corner is found once. Sides front, on, back, back give edges 1 and 3.
        if (sides[next] == sides[i] || sides[next] == SIDE_ON) {
            continue;
        }
        const zkVec3 edge = LineThrough(EdgeNormal(p[i], p[next]), p[i]);
        const float denominator = -(edge.x * dir.x + edge.y * dir.y);
        if (denominator != 0.0f) {
            scales[found] = (edge.x * start.x + edge.y * start.y + edge.z) / denominator;
        }
        crossed[found++] = i;
    }
    // Scales may be negative, as the line extends both ways from start. Starting inside with
    // scales -3 and 1 returns 1 first, and the edge indices must swap along with them.
    if (std::fabs(scales[1]) < std::fabs(scales[0])) {
        std::swap(scales[0], scales[1]);
        std::swap(crossed[0], crossed[1]);
    }
    scale1 = scales[0];
    scale2 = scales[1];
    if (edges != nullptr) {
        edges[0] = crossed[0];
        edges[1] = crossed[1];
    }
    return true;
}
