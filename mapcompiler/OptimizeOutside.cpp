#include "mapcompiler/OptimizeOutside.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/Bounds.h"
#include "mapcompiler/OptimizeFans.h"
#include "mapcompiler/PlaneCellGrid.h"

namespace {

// How far points may stray, by rounding, from where they belong: a piece
// running along a triangle's side, from its line, and a piece's middle
// from a side it does not run along. Both grow with the coordinates' size.
struct pieceTolerance_t {
    double along;
    double near;
};
constexpr double ALONG_TOLERANCE = 1e-6;
constexpr double NEAR_TOLERANCE = 5e-7;
// A short piece from a corner runs near both sides there: it runs along the
// one its ends are much nearer.
constexpr double MUCH_NEARER = 0.25;
// A piece shorter than this many times the allowance for straying from a
// side cannot be told to run along it.
constexpr double SHORTEST_PIECE = 4.0;

// p's distance from the line a-b, positive on its left.
double DistanceLeft(const zkVec3& a, const zkVec3& b, const zkVec3& p) {
    const double abx = static_cast<double>(b.x) - a.x;
    const double aby = static_cast<double>(b.y) - a.y;
    const double apx = static_cast<double>(p.x) - a.x;
    const double apy = static_cast<double>(p.y) - a.y;
    return (abx * apy - aby * apx) / std::sqrt(abx * abx + aby * aby);
}

struct triangleSides_t {
    uint8_t covered = 0;
    bool unsure = false;
};

// What a source triangle (corners c, anticlockwise, so lying on the left of
// its sides) tells of the piece a-b and its middle m. The piece lies inside the
// triangle, outside it, or along one of its sides; m tells which, unless it
// lies within rounding of a side the piece does not run along.
triangleSides_t TriangleSides(const zkVec3* c, const zkVec3& a, const zkVec3& b, const zkVec3& m,
                              const pieceTolerance_t& tolerance) {
    int along = -1;
    double alongStray = 0.0;
    bool nearSide = false;
    for (int i = 0; i < 3; i++) {
        const zkVec3& from = c[i];
        const zkVec3& to = c[(i + 1) % 3];
        const double inside = DistanceLeft(from, to, m);
        if (inside < -tolerance.along) {
            return {};
        }
        const double stray = std::max(std::fabs(DistanceLeft(from, to, a)), std::fabs(DistanceLeft(from, to, b)));
        if (stray <= tolerance.along) {
            if (along >= 0 && stray > MUCH_NEARER * alongStray && alongStray > MUCH_NEARER * stray) {
                return {0, true};
            }
            if (along < 0 || stray < alongStray) {
                along = i;
                alongStray = stray;
            }
        } else if (std::fabs(inside) <= tolerance.near) {
            nearSide = true;
        } else if (inside < 0.0) {
            return {};
        }
    }
    if (along < 0) {
        return nearSide ? triangleSides_t{0, true} : triangleSides_t{BOTH_SIDES, false};
    }
    // Along a side, m must lie surely within the other two.
    for (int k = 1; k < 3; k++) {
        if (DistanceLeft(c[(along + k) % 3], c[(along + k + 1) % 3], m) <= tolerance.near) {
            return {0, true};
        }
    }
    const zkVec3 side = c[(along + 1) % 3] - c[along];
    const zkVec3 dir = b - a;
    return {dir.x * side.x + dir.y * side.y > 0.0f ? SIDE_LEFT : SIDE_RIGHT, false};
}

// Half-edge h runs along edge h / 2, from its first end when h is even.
int Origin(std::span<const std::pair<int, int>> edges, int h) {
    const std::pair<int, int>& e = edges[static_cast<std::size_t>(h / 2)];
    return h % 2 == 0 ? e.first : e.second;
}

// The side of its edge a half-edge has on its left.
uint8_t LeftSide(int h) {
    return h % 2 == 0 ? SIDE_LEFT : SIDE_RIGHT;
}

// Every vertex's outgoing half-edges in anticlockwise order; the boundary
// of the region on a half-edge's left goes on, at its far end, along the
// half-edge just clockwise of the way back.
class halfEdgeOrder_t {
public:
    halfEdgeOrder_t(std::span<const zkVec3> points, std::span<const std::pair<int, int>> edges) : edges(edges) {
        const int numHalves = static_cast<int>(edges.size()) * 2;
        start.assign(points.size() + 1, 0);
        for (int h = 0; h < numHalves; h++) {
            start[static_cast<std::size_t>(Origin(edges, h)) + 1]++;
        }
        for (std::size_t v = 0; v < points.size(); v++) {
            start[v + 1] += start[v];
        }
        order.resize(static_cast<std::size_t>(numHalves));
        std::vector<int> filled(start.begin(), start.end() - 1);
        std::vector<double> angle(static_cast<std::size_t>(numHalves));
        for (int h = 0; h < numHalves; h++) {
            const zkVec3& from = points[static_cast<std::size_t>(Origin(edges, h))];
            const zkVec3& to = points[static_cast<std::size_t>(Origin(edges, h ^ 1))];
            angle[static_cast<std::size_t>(h)] = zkVertexFans::SpokeAngle(from, to);
            order[static_cast<std::size_t>(filled[static_cast<std::size_t>(Origin(edges, h))]++)] = h;
        }
        place.resize(static_cast<std::size_t>(numHalves));
        for (std::size_t v = 0; v < points.size(); v++) {
            const auto first = order.begin() + start[v];
            const auto last = order.begin() + start[v + 1];
            std::sort(first, last, [&angle](int x, int y) {
                const double ax = angle[static_cast<std::size_t>(x)];
                const double ay = angle[static_cast<std::size_t>(y)];
                return ax < ay || (ax == ay && x < y);
            });
            for (int k = start[v]; k < start[v + 1]; k++) {
                place[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
            }
        }
    }

    bool HasEdges(std::size_t v) const { return start[v + 1] > start[v]; }

    int Next(int h) const {
        const int back = place[static_cast<std::size_t>(h ^ 1)];
        const auto v = static_cast<std::size_t>(Origin(edges, h ^ 1));
        return order[static_cast<std::size_t>(back == start[v] ? start[v + 1] - 1 : back - 1)];
    }

private:
    std::vector<int> start;  // by vertex, into order
    std::vector<int> order;
    std::vector<int> place;  // by half-edge, in order
    std::span<const std::pair<int, int>> edges;
};

// Twice the area the boundary encloses, positive when it runs anticlockwise
// (a region of its own, on its inner side).
double TwiceArea(std::span<const zkVec3> points, std::span<const std::pair<int, int>> edges,
                 const std::vector<int>& boundary) {
    double sum = 0.0;
    for (const int h : boundary) {
        const zkVec3& a = points[static_cast<std::size_t>(Origin(edges, h))];
        const zkVec3& b = points[static_cast<std::size_t>(Origin(edges, h ^ 1))];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return sum;
}

// Whether the region inside an anticlockwise boundary has no other
// boundary: no vertex with edges, other than its own, lies within its
// bounds.
bool BoundsHoldNoOtherVertex(std::span<const zkVec3> points, std::span<const std::pair<int, int>> edges,
                             const halfEdgeOrder_t& halfEdges, const std::vector<int>& boundary) {
    zkBounds bounds;
    bounds.Clear();
    std::vector<int> own;
    for (const int h : boundary) {
        own.push_back(Origin(edges, h));
        bounds.AddPoint(points[static_cast<std::size_t>(own.back())]);
    }
    std::sort(own.begin(), own.end());
    for (std::size_t v = 0; v < points.size(); v++) {
        const zkVec3& p = points[v];
        if (halfEdges.HasEdges(v) && p.x >= bounds.min.x && p.x <= bounds.max.x && p.y >= bounds.min.y &&
            p.y <= bounds.max.y && !std::binary_search(own.begin(), own.end(), static_cast<int>(v))) {
            return false;
        }
    }
    return true;
}

// Whether p lies strictly inside the anticlockwise triangle a-b-c.
bool StrictlyInside(const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& p) {
    return DistanceLeft(a, b, p) > 0.0 && DistanceLeft(b, c, p) > 0.0 && DistanceLeft(c, a, p) > 0.0;
}

// 1 when the middle of an ear of the anticlockwise polygon (three corners
// in a row making a proper triangle that holds no other corner) is covered,
// 0 when not, -1 when no ear is found.
int JudgeAtAnEar(const std::vector<zkVec3>& corners, const zkPointCovered& covered) {
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; i++) {
        const zkVec3& a = corners[(i + n - 1) % n];
        const zkVec3& b = corners[i];
        const zkVec3& c = corners[(i + 1) % n];
        if (!IsTriangleValid(optPoint_t{a.x, a.y}, optPoint_t{b.x, b.y}, optPoint_t{c.x, c.y})) {
            continue;
        }
        bool holdsCorner = false;
        for (std::size_t k = 0; k < n && !holdsCorner; k++) {
            holdsCorner = k != i && k != (i + 1) % n && k != (i + n - 1) % n && StrictlyInside(a, b, c, corners[k]);
        }
        if (!holdsCorner) {
            return covered((a + b + c) * (1.0f / 3.0f)) ? 1 : 0;
        }
    }
    return -1;
}

}  // namespace

zkEdgeSides SourcePieceSides(const zkVec3& a, const zkVec3& b, std::span<const zkVec3> corners,
                             const zkPlaneCellGrid& grid) {
    const zkVec3 m = (a + b) * 0.5f;
    const double size = 1.0 + std::fabs(m.x) + std::fabs(m.y);
    const pieceTolerance_t tolerance{ALONG_TOLERANCE * size, NEAR_TOLERANCE * size};
    if ((b - a).Length() <= SHORTEST_PIECE * tolerance.along) {
        return {0, BOTH_SIDES};  // its way is lost in rounding
    }
    uint8_t covered = 0;
    bool unsure = false;
    grid.ForPoint(m, [&](int t) {
        const triangleSides_t sides = TriangleSides(&corners[static_cast<std::size_t>(t) * 3], a, b, m, tolerance);
        covered |= sides.covered;
        unsure = unsure || sides.unsure;
        return unsure || covered == BOTH_SIDES;
    });
    if (unsure) {
        return {0, BOTH_SIDES};
    }
    return {static_cast<uint8_t>(BOTH_SIDES & ~covered), 0};
}

bool SettleSidesAlongBoundaries(std::span<const zkVec3> points, std::span<const std::pair<int, int>> edges,
                                std::vector<zkEdgeSides>& sides, const zkPointCovered& covered) {
    const halfEdgeOrder_t halfEdges(points, edges);
    const int numHalves = static_cast<int>(edges.size()) * 2;
    std::vector<char> walked(static_cast<std::size_t>(numHalves), 0);
    std::vector<int> boundary;
    std::vector<zkVec3> corners;
    std::vector<zkEdgeSides> settled = sides;
    for (int first = 0; first < numHalves; first++) {
        if (walked[static_cast<std::size_t>(first)] != 0) {
            continue;
        }
        boundary.clear();
        bool anyInside = false;
        bool anyOutside = false;
        for (int h = first; walked[static_cast<std::size_t>(h)] == 0; h = halfEdges.Next(h)) {
            walked[static_cast<std::size_t>(h)] = 1;
            boundary.push_back(h);
            const zkEdgeSides& known = sides[static_cast<std::size_t>(h / 2)];
            if ((known.unsure & LeftSide(h)) == 0) {
                ((known.outside & LeftSide(h)) != 0 ? anyOutside : anyInside) = true;
            }
        }
        bool outside = anyOutside;
        if (anyInside == anyOutside) {
            // Told nowhere, or two ways at once (a sliver within rounding):
            // a region with no other boundary is judged at an ear, as its
            // triangles would be.
            if (TwiceArea(points, edges, boundary) <= 0.0 ||
                !BoundsHoldNoOtherVertex(points, edges, halfEdges, boundary)) {
                return false;
            }
            corners.clear();
            for (const int h : boundary) {
                corners.push_back(points[static_cast<std::size_t>(Origin(edges, h))]);
            }
            const int judged = JudgeAtAnEar(corners, covered);
            if (judged < 0) {
                return false;
            }
            outside = judged == 0;
        }
        for (const int h : boundary) {
            zkEdgeSides& mine = settled[static_cast<std::size_t>(h / 2)];
            const uint8_t side = LeftSide(h);
            mine.unsure &= static_cast<uint8_t>(~side);
            mine.outside = static_cast<uint8_t>(outside ? mine.outside | side : mine.outside & ~side);
        }
    }
    sides = std::move(settled);
    return true;
}
