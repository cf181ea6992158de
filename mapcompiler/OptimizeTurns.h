#ifndef MAPCOMPILER_OPTIMIZETURNS_H
#define MAPCOMPILER_OPTIMIZETURNS_H

// The group optimiser's 2D tests on points of a group's plane: turns, proper
// triangles and crossing segments, in float, exactly as the optimiser has
// always rounded them (its results depend on every rounding).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A vertex as the crossing tests read it. No two vertices share a
// position, so the position also tells which vertex it is.
struct optPoint_t {
    float x;
    float y;
};

inline bool SamePlace(const optPoint_t& a, const optPoint_t& b) {
    return a.x == b.x && a.y == b.y;
}

// The 2D cross product of b - a and c - a.
inline float Turn(const optPoint_t& a, const optPoint_t& b, const optPoint_t& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The 2D dot product of b - a and d - c.
inline float DotOf(const optPoint_t& a, const optPoint_t& b, const optPoint_t& c, const optPoint_t& d) {
    return (b.x - a.x) * (d.x - c.x) + (b.y - a.y) * (d.y - c.y);
}

inline bool IsTriangleValid(const optPoint_t& a, const optPoint_t& b, const optPoint_t& c) {
    return Turn(a, b, c) > 0.0f && Turn(b, c, a) > 0.0f && Turn(c, a, b) > 0.0f;
}

// 1 when (l1, l2, p) is a proper triangle, -1 when (l1, p, l2) is, else 0.
// Each turn of the second is the first's with two points swapped, which
// only flips the sign of the same rounded products' difference, so one set
// of three turns answers both.
inline int ProperSide(const optPoint_t& p, const optPoint_t& l1, const optPoint_t& l2) {
    const float turns[3] = {Turn(l1, l2, p), Turn(l2, p, l1), Turn(p, l1, l2)};
    if (turns[0] > 0.0f && turns[1] > 0.0f && turns[2] > 0.0f) {
        return 1;
    }
    if (turns[0] < 0.0f && turns[1] < 0.0f && turns[2] < 0.0f) {
        return -1;
    }
    return 0;
}

// Whether p1 and p2 lie on different sides of the line l1-l2.
inline bool PointsStraddleLine(const optPoint_t& p1, const optPoint_t& p2, const optPoint_t& l1,
                               const optPoint_t& l2) {
    if (Turn(l1, l2, p1) == 0.0f && Turn(l1, l2, p2) == 0.0f) {
        const float s[4] = {DotOf(l1, p1, l1, l2), DotOf(l1, p2, l1, l2), DotOf(l2, p1, l1, l2),
                            DotOf(l2, p2, l1, l2)};
        const bool positive = std::any_of(s, s + 4, [](float d) { return d > 0.0f; });
        const bool negative = std::any_of(s, s + 4, [](float d) { return d < 0.0f; });
        return positive && negative;
    }
    if (SamePlace(p1, l1) || SamePlace(p1, l2) || SamePlace(p2, l1) || SamePlace(p2, l2)) {
        return false;
    }
    const int side1 = ProperSide(p1, l1, l2);
    return side1 == 0 || side1 != ProperSide(p2, l1, l2);
}

inline bool EdgesCross(const optPoint_t& a1, const optPoint_t& a2, const optPoint_t& b1, const optPoint_t& b2) {
    return PointsStraddleLine(a1, a2, b1, b2) && PointsStraddleLine(b1, b2, a1, a2);
}

inline bool BoundsOverlap2D(const optPoint_t& a1, const optPoint_t& a2, const optPoint_t& b1, const optPoint_t& b2) {
    return std::max(a1.x, a2.x) >= std::min(b1.x, b2.x) && std::max(b1.x, b2.x) >= std::min(a1.x, a2.x) &&
           std::max(a1.y, a2.y) >= std::min(b1.y, b2.y) && std::max(b1.y, b2.y) >= std::min(a1.y, a2.y);
}

// For a vertex o and its edges (numbered in list order, each with its far
// end `at`): which ordered pairs (s, m) make a proper triangle (o, s, m), as
// bit rows by s and bit columns by m. One set of turns answers both (s, m)
// and (m, s), so each unordered pair is tested once.
class turnTable_t {
public:
    template <typename edge_t>
    void Fill(const optPoint_t& o, const std::vector<edge_t>& edges) {
        count = edges.size();
        words = (count + 63) / 64;
        rows.assign(count * words, 0);
        columns.assign(count * words, 0);
        for (std::size_t s = 0; s < count; s++) {
            for (std::size_t m = s + 1; m < count; m++) {
                const int side = ProperSide(edges[m].at, o, edges[s].at);
                if (side > 0) {
                    Set(s, m);
                } else if (side < 0) {
                    Set(m, s);
                }
            }
        }
    }

    bool Valid(std::size_t s, std::size_t m) const { return (rows[s * words + m / 64] >> (m % 64) & 1) != 0; }

    // Whether another edge m leads between s and t: (o, s, m) and (o, m, t)
    // both proper, so the fan triangle (o, s, t) would overlap a narrower one.
    bool EdgeBetween(std::size_t s, std::size_t t) const {
        for (std::size_t w = 0; w < words; w++) {
            if ((rows[s * words + w] & columns[t * words + w]) != 0) {
                return true;
            }
        }
        return false;
    }

private:
    void Set(std::size_t s, std::size_t m) {
        rows[s * words + m / 64] |= uint64_t{1} << (m % 64);
        columns[m * words + s / 64] |= uint64_t{1} << (s % 64);
    }

    std::size_t count = 0;
    std::size_t words = 0;
    std::vector<uint64_t> rows;     // by s, bits by m
    std::vector<uint64_t> columns;  // by m, bits by s
};

#endif
