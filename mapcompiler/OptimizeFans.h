#ifndef MAPCOMPILER_OPTIMIZEFANS_H
#define MAPCOMPILER_OPTIMIZEFANS_H

// The group optimiser's candidate pass refuses many candidate edges at one
// of their ends, from the triangles already closed around it, before any
// crossing lookup.
//
// A vertex's fan is its edges in angular order. A sector (between
// neighbouring edges) is closed when the two edges close a triangle with
// the vertex (under half a turn, its far side an edge): a segment from the
// vertex into a closed sector, longer than both sides of that sector's
// triangle, leaves the triangle through its far side (or runs along a side
// past its end) and so is refused. A sector that lies outside the shapes
// being triangulated (by its edges' links) takes no edge at all, and counts
// as closed. The fan is closed when every sector is.
// Edges are only added while fans are in use, so every far side stays an
// edge and every closed sector a triangle, however many edges the vertex
// has gained since its fan was built.

#include <cstddef>
#include <vector>

#include "baselib/math/Vector.h"
#include "mapcompiler/OptimizeLinks.h"
#include "mapcompiler/OptimizeTurns.h"

// The fans of one candidate pass, by vertex number, built from the
// vertices' positions and links. Every fan's sectors lie in one run of a
// shared pool, so building fans allocates nothing once the pool has grown.
class zkVertexFans {
public:
    // A closed fan refuses segments longer than this many times its reach.
    static constexpr float MARGIN = 1.25f;

    // No vertex of the count has a fan built; the pool keeps its room.
    void Start(std::size_t count);

    // Records every sector of vertex o; returns whether the fan is closed.
    // A fan with more sectors than it had before is written after the
    // others, else over its old place.
    bool Build(int o, const std::vector<zkVec3>& pos, const zkVertexLinks& links);

    bool Built(int o) const { return fans[static_cast<std::size_t>(o)].count != 0; }

    // Beyond this o's closed fan refuses every candidate (the cheapest
    // test, made first).
    float RefusedBeyond(int o) const { return MARGIN * fans[static_cast<std::size_t>(o)].maxReach; }

    // Whether the candidate a-b, which starts or ends at vertex o (at point
    // po) and leaves it toward v (no longer than RefusedBeyond if the fan
    // is closed), is sure to be refused, or is not wanted: one that leaves o
    // strictly inside an outside sector is not. Else the sectors on both
    // sides count as well, so an angle rounded across an edge cannot
    // matter. When all three
    // are closed, a length a quarter beyond their reach is far beyond what
    // rounding can blur; otherwise it is refused when it crosses one of
    // their far sides, by the very test the edge would meet when it is
    // tried.
    bool Refuses(int o, const zkVec3& po, const zkVec3& v, float length, const optPoint_t& a,
                 const optPoint_t& b) const;

    // Grows with the direction's angle from o as atan2 would, from -2 (half
    // a turn clockwise) to 2 (half a turn anticlockwise), at a fraction of
    // its cost. o and v are different positions.
    static double SpokeAngle(const zkVec3& o, const zkVec3& v);

private:
    // Between one edge and the next in angular order. When closed, its far
    // side's ends are kept here, so that testing against it reads nothing
    // else.
    struct sector_t {
        double angle;  // of its first edge
        float reach;   // the longer of its two edges (0 when outside)
        bool closed;
        bool outside;
        optPoint_t a;  // the far side's first end
        optPoint_t b;
    };
    struct fan_t {
        int start;  // in sectors
        int count;  // 0 when not built
        float maxReach;
    };
    struct spoke_t {
        double angle;
        int v;
        float length;
        bool outsideLeft;
        bool outsideRight;
    };

    // Whether the angle lies strictly between the edges of the given
    // sector, an outside one: an angle rounded onto an edge is left to the
    // other tests.
    static bool StrictlyInOutsideSector(const sector_t* first, std::size_t n, std::size_t sector, double angle);

    std::vector<fan_t> fans;  // by vertex number
    std::vector<sector_t> sectors;
    std::vector<spoke_t> spokes;  // while building one
};

#endif
