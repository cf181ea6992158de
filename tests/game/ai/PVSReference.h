/*
 * Works out which areas can see which, entirely in the constructor, so a finished object only
 * answers queries. Portals are copied into one flat list, each gets a loose row of the portals in
 * front of it, and a flood keeps those it can reach. Each pair of consecutive portals then gets a
 * clipped passage row, and a second flood through those rows gives the final portal rows, which
 * are folded into the area table. Passages reads the reached rows of other portals and the second
 * flood reads their passage rows, so each of those stages must be complete for all portals before
 * the next begins.
 */
#ifndef TESTS_GAME_AI_PVSREFERENCE_H
#define TESTS_GAME_AI_PVSREFERENCE_H

// The potentially visible set worked out the plain way, as a yardstick for
// the build's shortcuts: every portal against every portal for the front
// rows, every candidate of a passage classified and clipped against every
// separating plane, the flood over whole rows. Slow, but each step is the
// rule itself. It keeps the build's reading of the portal source (windings
// reversed, planes facing the area a portal leads into) and its answer to a
// passage with too many separating planes (left unclipped).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "game/ai/PVS.h"

// Every row_t is indexed by position in `portals`, whose size is fixed once Portals has run; the
// indices and references used by the later stages depend on that.
class PVSReference {
public:
    explicit PVSReference(const zkPVSPortalSource& source) {
        numAreas = source.NumAreas();
        Portals(source);
        for (size_t s = 0; s < portals.size(); s++) {
            FrontPortals(static_cast<int>(s));
        }
        for (portal_t& s : portals) {
            s.vis.assign(portals.size(), false);
            FloodFront(s, s.areaNum);
        }
        // Later stages read mightSee, so the reached portals replace the looser front rows, which
        // can still hold portals that no chain of doorways leads to.
        for (portal_t& s : portals) {
            s.mightSee = s.vis;
        }
        for (portal_t& s : portals) {
            Passages(s);
        }
        // vis is emptied and filled again, this time through the passages. done is set only after
        // the flood, because s can meet itself as a later portal while its own row is still
        // partial, and that row would then cut off what is yet to be found.
        for (size_t s = 0; s < portals.size(); s++) {
            std::fill(portals[s].vis.begin(), portals[s].vis.end(), false);
            FloodPassages(static_cast<int>(s), portals[s], portals[s].mightSee);
            portals[s].done = true;
        }
        AreaRows();
    }

    // No range check: both areas must lie in 0 to numAreas - 1. With 4 areas, from 2 to 3 reads
    // entry 2 * 4 + 3 = 11.
    bool AreaSees(int from, int to) const { return table[static_cast<size_t>(from) * numAreas + to]; }
    int Passages() const { return numPassages; }
    // Portal pairs whose passage rows hold the second portal, and those the candidates tested.
    long long PairsVisible() const { return pairsVisible; }
    long long PairsTested() const { return pairsTested; }

private:
    using row_t = std::vector<bool>;
    // One side of a doorway. areaNum is the area it leads into; the area it leaves is known only
    // from the areaPortals list that holds its index.
    struct portal_t {
        int areaNum = 0;
        std::vector<zkVec3> points;
        zkBounds bounds;
        zkPlane plane;
        std::vector<int> passages;  // index into passageRows, -1 for none
        row_t vis;
        row_t mightSee;
        bool done = false;
        int lastSource = -1;
    };

    // A point this close to a plane, on either side, counts as lying on it.
    static constexpr float EPSILON = 0.1f;

    static zkBounds BoundsOf(const std::vector<zkVec3>& points) {
        zkBounds bounds;
        bounds.Clear();
        for (const zkVec3& p : points) {
            bounds.AddPoint(p);
        }
        return bounds;
    }

    // Needs at least three points that are not all in one line. The normal comes from the first
    // two corners as seen from the centre, so its sign follows the winding order.
    static zkPlane PlaneOf(const std::vector<zkVec3>& points) {
        zkVec3 center(0.0f, 0.0f, 0.0f);
        for (const zkVec3& p : points) {
            center += p;
        }
        center *= 1.0f / static_cast<float>(points.size());
        zkVec3 normal = (points[1] - center).Cross(points[0] - center);
        normal.Normalize();
        return zkPlane(normal, -(points[0] * normal));
    }

    void Portals(const zkPVSPortalSource& source) {
        areaPortals.resize(numAreas);
        areaBounds.resize(numAreas);
        for (int a = 0; a < numAreas; a++) {
            areaBounds[a].Clear();
            for (int i = 0; i < source.NumPortalsInArea(a); i++) {
                portal_t portal;
                portal.areaNum = source.PortalTarget(a, i);
                const std::vector<zkVec3> side = source.PortalPoints(a, i);
                // Computed from the points as delivered and then negated, which matches the
                // reversed order stored next.
                portal.plane = -PlaneOf(side);
                portal.points.assign(side.rbegin(), side.rend());
                portal.bounds = BoundsOf(portal.points);
                // The area's bounds cover just its portals, enough for FrontPortals to reject them
                // as a group. An area without portals keeps cleared bounds, but its list is empty,
                // so they decide nothing.
                areaBounds[a].AddPoint(portal.bounds.min);
                areaBounds[a].AddPoint(portal.bounds.max);
                areaPortals[a].push_back(static_cast<int>(portals.size()));
                portals.push_back(std::move(portal));
            }
        }
    }

    // Marks p when some of it lies in front of s and some of s lies behind p, as a line through s
    // and then p needs both. For s at x = 100 leading to +x, a portal at x = 200 leading to +x
    // passes; the other side of that doorway leads to -x, has s in front of it and drops out.
    void FrontPortals(int sNum) {
        portal_t& s = portals[sNum];
        s.mightSee.assign(portals.size(), false);
        for (int a = 0; a < numAreas; a++) {
            const int areaSide = areaBounds[a].PlaneSide(s.plane, EPSILON);
            if (areaSide == PLANESIDE_BACK) {
                continue;
            }
            const bool areaCrosses = areaSide == PLANESIDE_CROSS;
            for (int pNum : areaPortals[a]) {
                const portal_t& p = portals[pNum];
                if (areaCrosses && p.bounds.PlaneSide(s.plane, EPSILON) == PLANESIDE_BACK) {
                    continue;
                }
                const int sSide = s.bounds.PlaneSide(p.plane, EPSILON);
                if (sSide == PLANESIDE_FRONT) {
                    continue;
                }
                // A bounding box can cross a slanted plane although no corner of the winding is
                // beyond it, so the points decide. A flat portal also fails here against its own
                // plane, so s does not mark itself.
                if (areaCrosses && std::none_of(p.points.begin(), p.points.end(), [&](const zkVec3& v) {
                        return s.plane.Distance(v) > EPSILON;
                    })) {
                    continue;
                }
                if (sSide == PLANESIDE_CROSS && std::none_of(s.points.begin(), s.points.end(), [&](const zkVec3& v) {
                        return p.plane.Distance(v) < -EPSILON;
                    })) {
                    continue;
                }
                s.mightSee[pNum] = true;
            }
        }
    }

    // Walks from area to area through the portals marked in mightSee. vis doubles as the visited
    // mark, so loops of rooms come to an end.
    void FloodFront(portal_t& s, int areaNum) {
        for (int pNum : areaPortals[areaNum]) {
            if (s.mightSee[pNum] && !s.vis[pNum]) {
                s.vis[pNum] = true;
                FloodFront(s, portals[pNum].areaNum);
            }
        }
    }

    // The planes through an edge of `src` and a point of `pass` with all of `pass` on their front; false when
    // more than the build keeps.
    static bool Separators(const std::vector<zkVec3>& src, const std::vector<zkVec3>& pass, bool flip,
                           std::vector<zkPlane>& planes) {
        const size_t n = src.size();
        for (size_t i = 0; i < n; i++) {
            const size_t l = (i + 1) % n;
            for (size_t j = 0; j < pass.size(); j++) {
                zkVec3 normal = (src[l] - src[i]).Cross(pass[j] - src[i]);
                // A point in line with the edge spans no plane with it.
                if (normal.Normalize() < 0.01f) {
                    continue;
                }
                zkPlane plane(normal, -(normal * pass[j]));
                // Turns the plane so that src lies behind it. The edge's own ends count as on the
                // plane, so rounding in them cannot decide the side.
                for (size_t k = 0; k < n; k++) {
                    const float d = k == i || k == l ? 0.0f : plane.Distance(src[k]);
                    if (d > EPSILON) {
                        plane = -plane;
                        break;
                    }
                    if (d < -EPSILON) {
                        break;
                    }
                }
                // The plane is kept when no other point of pass is behind it and at least one is
                // clearly in front; a pass lying wholly in the plane gives no bound.
                bool back = false;
                bool front = false;
                for (size_t k = 0; k < pass.size(); k++) {
                    const float d = k == j ? 0.0f : plane.Distance(pass[k]);
                    back = back || d < -EPSILON;
                    front = front || d > EPSILON;
                }
                if (back || !front) {
                    continue;
                }
                // With flip the roles are swapped and src is the farther portal, so the negated
                // plane again has the farther portal in front.
                if (flip) {
                    plane = -plane;
                }
                // Different edges can give nearly the same plane, and a repeat must not use up the
                // limit.
                const bool listed = std::any_of(planes.begin(), planes.end(), [&](const zkPlane& p) {
                    return std::fabs(p.d - plane.d) <= 0.01f && std::fabs(p.a - plane.a) <= 0.001f &&
                           std::fabs(p.b - plane.b) <= 0.001f && std::fabs(p.c - plane.c) <= 0.001f;
                });
                if (!listed) {
                    // Both calls for a passage add to the same list, so they share the limit. An
                    // exactly full list still passes until another distinct plane turns up.
                    if (planes.size() >= MAX_PASSAGE_BOUNDARIES) {
                        return false;
                    }
                    planes.push_back(plane);
                }
                // At most one plane is taken from an edge, whether it was added or already listed.
                break;
            }
        }
        return true;
    }

    // Keeps the part of a winding in front of the plane, with points within EPSILON of it kept
    // too. A new point is cut in only where an edge runs clearly from one side to the other:
    // distances 3 and -1 put it 3 / 4 of the way from a to b.
    static void Clip(std::vector<zkVec3>& points, const zkPlane& plane) {
        std::vector<zkVec3> kept;
        for (size_t i = 0; i < points.size(); i++) {
            const zkVec3& a = points[i];
            const zkVec3& b = points[(i + 1) % points.size()];
            const float da = plane.Distance(a);
            const float db = plane.Distance(b);
            if (da >= -EPSILON) {
                kept.push_back(a);
            }
            if ((da > EPSILON && db < -EPSILON) || (da < -EPSILON && db > EPSILON)) {
                kept.push_back(a + (b - a) * (da / (da - db)));
            }
        }
        points.swap(kept);
    }

    // The first loop rejects on the bounds alone, before any clipping. The second clips only by
    // planes the box crosses, as a plane with the box wholly in front removes nothing. With no
    // planes the answer is true, which is how an unclipped passage lets all its candidates
    // through.
    static bool Sees(const std::vector<zkPlane>& planes, const portal_t& q) {
        for (const zkPlane& plane : planes) {
            if (q.bounds.PlaneSide(plane, EPSILON) == PLANESIDE_BACK) {
                return false;
            }
        }
        std::vector<zkVec3> points = q.points;
        for (const zkPlane& plane : planes) {
            if (q.bounds.PlaneSide(plane, EPSILON) == PLANESIDE_CROSS) {
                Clip(points, plane);
                if (points.size() < 3) {
                    return false;
                }
            }
        }
        return true;
    }

    // Builds one row for each portal p leaving the area s leads into: what may be seen through s
    // and then p. passages stays parallel to areaPortals[s.areaNum], because FloodPassages uses
    // one index for both.
    void Passages(portal_t& s) {
        const std::vector<int>& next = areaPortals[s.areaNum];
        s.passages.assign(next.size(), -1);
        for (size_t i = 0; i < next.size(); i++) {
            const portal_t& p = portals[next[i]];
            if (!s.mightSee[next[i]]) {
                continue;
            }
            std::vector<zkPlane> planes;
            if (!Separators(s.points, p.points, false, planes) || !Separators(p.points, s.points, true, planes)) {
                planes.clear();
            }
            row_t row(portals.size(), false);
            for (size_t q = 0; q < portals.size(); q++) {
                // Portals leading back into the area between s and p are not candidates.
                if (s.mightSee[q] && p.mightSee[q] && portals[q].areaNum != s.areaNum) {
                    pairsTested++;
                    row[q] = Sees(planes, portals[q]);
                    pairsVisible += row[q] ? 1 : 0;
                }
            }
            // p is missing from its own mightSee row, so the loop did not set it. Set afterwards,
            // it stays out of both pair counters.
            row[next[i]] = true;
            s.passages[i] = static_cast<int>(passageRows.size());
            passageRows.push_back(std::move(row));
            numPassages++;
        }
    }

    // Follows the passages of p on behalf of source s. level holds the portals still visible along
    // the current chain; each step narrows it into a fresh row, so sibling branches start from the
    // same level.
    void FloodPassages(int sNum, const portal_t& p, const row_t& level) {
        portal_t& s = portals[sNum];
        const std::vector<int>& next = areaPortals[p.areaNum];
        for (size_t i = 0; i < next.size(); i++) {
            const int qNum = next[i];
            if (p.passages[i] < 0 || !level[qNum]) {
                continue;
            }
            portal_t& q = portals[qNum];
            s.vis[qNum] = true;
            row_t deeper(portals.size(), false);
            bool more = false;
            for (size_t r = 0; r < portals.size(); r++) {
                // A finished q has its final row, which further limits what s is given through it.
                deeper[r] = level[r] && passageRows[p.passages[i]][r] && (!q.done || q.vis[r]);
                more = more || (deeper[r] && !s.vis[r]);
            }
            // Goes on only if a portal not yet marked for s remains, and enters q at most once per
            // source, which bounds the recursion.
            if (more && q.lastSource != sNum) {
                q.lastSource = sNum;
                FloodPassages(sNum, q, deeper);
            }
        }
    }

    // An area sees itself, the areas its own portals lead into and those that their rows reach.
    // The index test adds the portal itself, as its row need not hold it.
    void AreaRows() {
        table.assign(static_cast<size_t>(numAreas) * numAreas, false);
        for (int a = 0; a < numAreas; a++) {
            table[static_cast<size_t>(a) * numAreas + a] = true;
            for (int pNum : areaPortals[a]) {
                for (size_t r = 0; r < portals.size(); r++) {
                    if (portals[pNum].vis[r] || static_cast<int>(r) == pNum) {
                        table[static_cast<size_t>(a) * numAreas + portals[r].areaNum] = true;
                    }
                }
            }
        }
    }

    int numAreas = 0;
    std::vector<portal_t> portals;
    std::vector<std::vector<int>> areaPortals;
    std::vector<zkBounds> areaBounds;
    std::vector<row_t> passageRows;
    std::vector<bool> table;
    int numPassages = 0;
    long long pairsTested = 0;
    long long pairsVisible = 0;
};

#endif
