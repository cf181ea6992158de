/*
 * Sorts a vertex's edges by angle and records, for each gap between neighbours, whether it is
 * already closed by a triangle or lies outside the shapes. Candidate edges can then be refused
 * from that record alone. Start must come first for the vertex count, then Build for a vertex, and
 * only then Refuses for it. Build may be repeated as a vertex gains edges. Angles from SpokeAngle
 * are used both for sorting and for lookup, so the two always agree.
 */
#include "mapcompiler/OptimizeFans.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

optPoint_t PointAt(const zkVec3& p) {
    return {p.x, p.y};
}

}  // namespace

void zkVertexFans::Start(std::size_t count) {
    // A count of 0 marks a fan as not built.
    fans.assign(count, fan_t{0, 0, 0.0f});
    sectors.clear();
}

bool zkVertexFans::Build(int o, const std::vector<zkVec3>& pos, const zkVertexLinks& links) {
    spokes.clear();
    const zkVec3& po = pos[static_cast<std::size_t>(o)];
    // Newest first, as the vertex's edge list runs: spokes of equal angle
    // keep that order through the sort.
    const std::span<const zkVertexLink> mine = links[o];
    for (auto link = mine.rbegin(); link != mine.rend(); ++link) {
        const zkVec3& pv = pos[static_cast<std::size_t>(link->other)];
        spokes.push_back(
            {SpokeAngle(po, pv), link->other, (pv - po).Length(), link->outsideLeft, link->outsideRight});
    }
    std::sort(spokes.begin(), spokes.end(), [](const spoke_t& x, const spoke_t& y) { return x.angle < y.angle; });
    fan_t& fan = fans[static_cast<std::size_t>(o)];
    // A fan that grows from 3 to 5 spokes gets a new run at the pool's end, and its old 3 places
    // stay unused until Start. One that did not grow is rewritten in place.
    if (static_cast<int>(spokes.size()) > fan.count) {
        fan.start = static_cast<int>(sectors.size());
        sectors.resize(sectors.size() + spokes.size());
    }
    fan.count = static_cast<int>(spokes.size());
    fan.maxReach = 0.0f;
    bool closed = true;
    bool anyOutside = false;
    for (std::size_t k = 0; k < spokes.size(); k++) {
        const spoke_t& p = spokes[k];
        const spoke_t& q = spokes[(k + 1) % spokes.size()];
        sector_t& sector = sectors[static_cast<std::size_t>(fan.start) + k];
        // The gap lies left of p and right of q, so both flags are needed. Its reach stays 0, and
        // it does not stop the fan from being closed.
        if (p.outsideLeft && q.outsideRight) {
            sector = {p.angle, 0.0f, true, true, {}, {}};
            anyOutside = true;
            continue;
        }
        const optPoint_t pp = PointAt(pos[static_cast<std::size_t>(p.v)]);
        const optPoint_t pq = PointAt(pos[static_cast<std::size_t>(q.v)]);
        const zkVertexLink* side =
            p.angle == q.angle || !IsTriangleValid(PointAt(po), pp, pq) ? nullptr : FindVertexLink(links, p.v, q.v);
        closed = closed && side != nullptr;
        sector = {p.angle, std::max(p.length, q.length), side != nullptr, false, {}, {}};
        // The far side's ends are stored in the edge's own order, whichever spoke comes first by
        // angle.
        if (side != nullptr) {
            sector.a = side->otherFirst ? pq : pp;
            sector.b = side->otherFirst ? pp : pq;
        }
        fan.maxReach = std::max(fan.maxReach, sector.reach);
    }
    // Two spokes close no fan by triangles alone: one of their sectors
    // spans at least half a turn.
    return closed && (spokes.size() >= 3 || (anyOutside && !spokes.empty()));
}

// The fan must be built: with a count of 0, the wrap-around below would divide by zero.
bool zkVertexFans::Refuses(int o, const zkVec3& po, const zkVec3& v, float length, const optPoint_t& a,
                           const optPoint_t& b) const {
    const fan_t& fan = fans[static_cast<std::size_t>(o)];
    const sector_t* first = sectors.data() + fan.start;
    const std::size_t n = static_cast<std::size_t>(fan.count);
    const double angle = SpokeAngle(po, v);
    const std::size_t after = static_cast<std::size_t>(
        std::upper_bound(first, first + n, angle, [](double x, const sector_t& s) { return x < s.angle; }) - first);
    // Steps back to the sector that starts at or before the angle. With starts -1, 0 and 1.5,
    // angle 0.2 gives after = 2 and sector 1, while -1.5 gives after = 0 and wraps to sector 2.
    const std::size_t sector = (after + n - 1) % n;
    if (first[sector].outside && StrictlyInOutsideSector(first, n, sector, angle)) {
        return true;
    }
    const sector_t* nearbySectors[3] = {first + sector, first + (sector + 1) % n, first + (sector + n - 1) % n};
    float nearby = 0.0f;
    bool closed = true;
    for (const sector_t* k : nearbySectors) {
        nearby = std::max(nearby, k->reach);
        closed = closed && k->closed;
    }
    // With a nearby reach of 40, anything longer than 50 is refused without a crossing test.
    if (closed && length > MARGIN * nearby) {
        return true;
    }
    return std::any_of(nearbySectors, nearbySectors + 3, [&a, &b](const sector_t* side) {
        return side->closed && !side->outside && BoundsOverlap2D(a, b, side->a, side->b) && EdgesCross(a, b, side->a, side->b);
    });
}

bool zkVertexFans::StrictlyInOutsideSector(const sector_t* first, std::size_t n, std::size_t sector, double angle) {
    // Angles run over four units a turn; the last sector ends at the first
    // edge, a turn on.
    constexpr double TURN = 4.0;
    const double start = first[sector].angle;
    const double end = sector + 1 < n ? first[sector + 1].angle : first[0].angle + TURN;
    // Lifts an angle below the start by one turn. For a last sector from 1.5 to a first edge at
    // -1, the end is 3, and an angle of -1.5 becomes 2.5, which is inside.
    const double at = angle < start ? angle + TURN : angle;
    return start < at && at < end;
}

double zkVertexFans::SpokeAngle(const zkVec3& o, const zkVec3& v) {
    const double dx = static_cast<double>(v.x) - o.x;
    const double dy = static_cast<double>(v.y) - o.y;
    // The slope runs from -1 to 1 over the right half and is mirrored for the left. Direction (1,
    // 1) gives 0.5, (-1, 1) gives 1.5 and (-1, -1) gives -1.5. Equal positions would divide zero
    // by zero.
    const double slope = dy / (std::fabs(dx) + std::fabs(dy));
    if (dx >= 0.0) {
        return slope;
    }
    return dy >= 0.0 ? 2.0 - slope : -2.0 - slope;
}
