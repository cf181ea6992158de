// Area group optimisation: each group of coplanar triangles is projected
// into its plane's 2D axes, its edges are cut at every crossing, interior
// edges and collinear outline vertices are removed, and the remaining
// outline is triangulated again. Which cut edges are interior is told from
// the sides the source triangles cover; where that cannot be told surely,
// the whole region is triangulated and each triangle's middle tested, as
// the telling stands for.
//
// Crossing tests, candidate edges and the filled test look only at what a
// uniform cell grid puts near them; the results are those of testing every
// pair, in the same order. Regions outside the shapes are not triangulated:
// no triangle there is kept, and no edge there can cross one inside.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapDraw.h"
#include "mapcompiler/DmapStages.h"
#include "mapcompiler/OptimizeFans.h"
#include "mapcompiler/OptimizeLinks.h"
#include "mapcompiler/OptimizeOutside.h"
#include "mapcompiler/OptimizeTables.h"
#include "mapcompiler/OptimizeTurns.h"
#include "mapcompiler/PlaneCellGrid.h"

namespace {

using namespace groupopt;

constexpr float COLINEAR_EPSILON = 0.1f;
// Candidate edges are made in bands of lengths, each this much longer.
constexpr float BAND_GROWTH = 1.5f;
// Cells of the edge grid per vertex. Each cell a lookup walks costs more
// than the few entries it holds (they carry their ends and bounds, and most
// are passed over on their bounds), and finer cells enter each edge in more
// of them, so one cell per vertex costs least.
constexpr int EDGE_GRID_CELLS_PER_VERT = 1;

// Debug pictures ("draw").
const zkVec3 DRAW_RED(1, 0, 0);
const zkVec3 DRAW_BLACK(0, 0, 0);
const zkVec3 DRAW_GREEN(0, 1, 0);
const zkVec3 DRAW_BLUE(0, 0, 1);
const zkVec3 DRAW_YELLOW(1, 1, 0);
const zkVec3 DRAW_CYAN(0, 1, 1);
const zkVec3 DRAW_MAGENTA(1, 0, 1);
const zkVec3 DRAW_WHITE(1, 1, 1);

void DrawEdge(const optEdge_t* e, const zkVec3& colour) {
    DrawLine(e->vertA->pv, e->vertB->pv, colour);
}

void DrawAllEdges() {
    for (int i = 0; i < opt.numEdges; i++) {
        DrawShadedLine(opt.edges[i].vertA->pv, opt.edges[i].vertB->pv, DRAW_RED, DRAW_BLACK);
    }
}

void DrawSourceEdges(const sourceEdge_t& current) {
    DrawClearWindow();
    for (const sourceEdge_t& edge : opt.sourceEdges) {
        DrawShadedLine(edge.v[0]->pv, edge.v[1]->pv, DRAW_RED, DRAW_BLACK);
    }
    DrawShadedLine(current.v[0]->pv, current.v[1]->pv, DRAW_GREEN, DRAW_BLUE);
    DrawFlush();
}

void DrawIslandEdges(const optIsland_t& island) {
    if (!DmapDrawing()) {
        return;
    }
    DrawClearWindow();
    for (const optEdge_t* e = island.edges; e != nullptr; e = e->islandLink) {
        DrawShadedLine(e->vertA->pv, e->vertB->pv, DRAW_RED, DRAW_BLACK);
    }
    DrawFlush();
}

void DrawIslandVerts(const optIsland_t& island) {
    if (!DmapDrawing()) {
        return;
    }
    DrawAdditive(true);
    for (const optVertex_t* v = island.verts; v != nullptr; v = v->islandLink) {
        DrawPoint(v->pv, 3.0f, zkVec3(0.3f, 0.3f, 0.3f));
    }
    DrawAdditive(false);
    DrawFlush();
}

bool EdgesCross(const optVertex_t* a1, const optVertex_t* a2, const optVertex_t* b1, const optVertex_t* b2) {
    return EdgesCross(PointOf(a1), PointOf(a2), PointOf(b1), PointOf(b2));
}

bool PointBetween(const optVertex_t* p, const optVertex_t* a, const optVertex_t* b) {
    return Dot2D(p->pv - a->pv, p->pv - b->pv) < 0.0f;
}

bool BoundsOverlap2D(const optVertex_t* a1, const optVertex_t* a2, const optVertex_t* b1, const optVertex_t* b2) {
    return BoundsOverlap2D(PointOf(a1), PointOf(a2), PointOf(b1), PointOf(b2));
}

void AddSourceTriangle(const dmapTri_t& tri, const zkVec3 axis[2]) {
    optVertex_t* v[3];
    for (int i = 0; i < 3; i++) {
        v[i] = FindOptVertex(tri.v[i], axis);
    }
    if (!IsTriangleValid(v[0], v[1], v[2])) {
        common->Printf("WARNING: backwards triangle in input!\n");
        return;
    }
    // Only a proper triangle can hold a midpoint: a flat one would claim
    // every point on its line.
    for (const optVertex_t* corner : v) {
        opt.sourceTris.push_back(corner->pv);
    }
    for (int i = 0; i < 3; i++) {
        optVertex_t* a = v[i];
        optVertex_t* b = v[(i + 1) % 3];
        if (a == b || !opt.sourceEdgeKeys.insert(PairKey(VertNum(a), VertNum(b))).second) {
            continue;
        }
        opt.sourceEdges.push_back(sourceEdge_t{{a, b}, {}});
    }
}

optVertex_t* CrossingVertex(const optVertex_t* a1, const optVertex_t* a2, float f, const zkVec3 axis[2]) {
    zkDrawVert v;
    std::memset(&v, 0, sizeof(v));
    const zkDrawVert& d1 = DrawVertOf(a1);
    const zkDrawVert& d2 = DrawVertOf(a2);
    v.xyz = d1.xyz + f * (d2.xyz - d1.xyz);
    v.normal = d1.normal + f * (d2.normal - d1.normal);
    v.normal.Normalize();
    v.st = d1.st + (d2.st - d1.st) * f;
    return FindOptVertex(v, axis);
}

// Returns whether the two edges are collinear and overlap.
bool FindEdgeCrossings(sourceEdge_t& ei, sourceEdge_t& ej, const zkVec3 axis[2]) {
    optVertex_t* a1 = ei.v[0];
    optVertex_t* a2 = ei.v[1];
    optVertex_t* b1 = ej.v[0];
    optVertex_t* b2 = ej.v[1];
    const bool sameEdge = (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
    if (!sameEdge && (!BoundsOverlap2D(a1, a2, b1, b2) || !EdgesCross(a1, a2, b1, b2))) {
        return false;
    }
    const float c1 = Cross2D(a1->pv - b1->pv, a1->pv - b2->pv);
    const float c2 = Cross2D(a2->pv - b1->pv, a2->pv - b2->pv);
    if (c1 - c2 != 0.0f) {
        optVertex_t* cross = CrossingVertex(a1, a2, c1 / (c1 - c2), axis);
        if (cross != a1 && cross != a2) {
            ei.crossings.push_back(cross);
        }
        if (cross != b1 && cross != b2) {
            ej.crossings.push_back(cross);
        }
        return false;
    }
    for (optVertex_t* b : {b1, b2}) {
        if (PointBetween(b, a1, a2)) {
            ei.crossings.push_back(b);
        }
    }
    for (optVertex_t* a : {a1, a2}) {
        if (PointBetween(a, b1, b2)) {
            ej.crossings.push_back(a);
        }
    }
    return true;
}

// A crossing is worked out along the ends of the edge it is found on, so one
// edge crossing two overlapping collinear edges can give a vertex on each a
// hair apart; cut apart, the two would make overlapping chains of pieces, and
// the triangulation between them would leave a hole. So each of two
// overlapping edges is also cut at the other's own crossings that lie within
// it, and both give the same pieces.
void ShareCrossingsOfOverlappingEdges(std::vector<sourceEdge_t>& edges,
                                      const std::vector<std::pair<int, int>>& overlaps) {
    std::vector<size_t> ownCrossings(edges.size());
    for (size_t i = 0; i < edges.size(); i++) {
        ownCrossings[i] = edges[i].crossings.size();
    }
    auto share = [&edges, &ownCrossings](int from, int to) {
        const sourceEdge_t& source = edges[static_cast<size_t>(from)];
        sourceEdge_t& target = edges[static_cast<size_t>(to)];
        for (size_t k = 0; k < ownCrossings[static_cast<size_t>(from)]; k++) {
            optVertex_t* v = source.crossings[k];
            if (PointBetween(v, target.v[0], target.v[1])) {
                target.crossings.push_back(v);
            }
        }
    };
    for (const auto& [i, j] : overlaps) {
        share(j, i);
        share(i, j);
    }
}

// How far apart, relative to their size, two points along one source edge
// are taken for one vertex.
constexpr float NEAR_CROSSING = 0x1p-18f;

bool NearCrossing(const zkVec3& a, const zkVec3& b) {
    const float size = std::max({1.0f, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    const float reach = NEAR_CROSSING * size;
    return std::fabs(a.x - b.x) <= reach && std::fabs(a.y - b.y) <= reach;
}

// Edges through one point cross there pairwise, and each crossing is worked
// out from its own pair, so they round to vertices a few units in the last
// place apart; edges cut at different ones of them would pass beside each
// other and leave holes in the triangulation. A crossing next to another
// point of an edge it lies on, that close, becomes the older of the two (a
// shape's corner before any crossing), on every edge.
void MergeNearCrossings(std::vector<sourceEdge_t>& edges, int firstCrossing) {
    std::vector<int> root(static_cast<size_t>(opt.numVerts));
    for (size_t v = 0; v < root.size(); v++) {
        root[v] = static_cast<int>(v);
    }
    auto find = [&root](int v) {
        while (root[static_cast<size_t>(v)] != v) {
            root[static_cast<size_t>(v)] = root[static_cast<size_t>(root[static_cast<size_t>(v)])];
            v = root[static_cast<size_t>(v)];
        }
        return v;
    };
    std::vector<optVertex_t*> points;
    for (const sourceEdge_t& edge : edges) {
        points.assign({edge.v[0], edge.v[1]});
        points.insert(points.end(), edge.crossings.begin(), edge.crossings.end());
        const zkVec3 dir = edge.v[1]->pv - edge.v[0]->pv;
        std::sort(points.begin(), points.end(), [&dir](const optVertex_t* a, const optVertex_t* b) {
            const float da = Dot2D(a->pv, dir);
            const float db = Dot2D(b->pv, dir);
            return da < db || (da == db && VertNum(a) < VertNum(b));
        });
        for (size_t k = 1; k < points.size(); k++) {
            const int a = VertNum(points[k - 1]);
            const int b = VertNum(points[k]);
            if (std::max(a, b) < firstCrossing || !NearCrossing(points[k - 1]->pv, points[k]->pv)) {
                continue;
            }
            const int ra = find(a);
            const int rb = find(b);
            root[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
        }
    }
    for (sourceEdge_t& edge : edges) {
        for (optVertex_t*& v : edge.crossings) {
            v = &opt.verts[find(VertNum(v))];
        }
    }
}

// Room for cutting source edges, kept from edge to edge.
struct splitScratch_t {
    std::vector<optVertex_t*> set;
    std::vector<int> along;
    std::vector<std::pair<int, int>> pairs;
};

// Cuts a source edge into an edge between each pair of its points with no
// other point between them. The points lie on one line, so those pairs are
// the neighbours along it; they are added in the order a pairwise scan of
// the point set would add them.
void SplitEdgeByList(const sourceEdge_t& edge, splitScratch_t& scratch) {
    std::vector<optVertex_t*>& set = scratch.set;
    set.assign({edge.v[0], edge.v[1]});
    for (optVertex_t* v : edge.crossings) {
        if (std::find(set.begin(), set.end(), v) == set.end()) {
            set.push_back(v);
        }
    }
    const zkVec3 dir = edge.v[1]->pv - edge.v[0]->pv;
    std::vector<int>& along = scratch.along;
    along.resize(set.size());
    for (size_t i = 0; i < set.size(); i++) {
        along[i] = static_cast<int>(i);
    }
    // Points as far along keep their order in the set.
    std::sort(along.begin(), along.end(), [&set, &dir](int a, int b) {
        const float da = Dot2D(set[static_cast<size_t>(a)]->pv, dir);
        const float db = Dot2D(set[static_cast<size_t>(b)]->pv, dir);
        return da < db || (da == db && a < b);
    });
    std::vector<std::pair<int, int>>& pairs = scratch.pairs;
    pairs.clear();
    for (size_t k = 1; k < along.size(); k++) {
        pairs.emplace_back(std::min(along[k - 1], along[k]), std::max(along[k - 1], along[k]));
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [i, j] : pairs) {
        optVertex_t* a = set[static_cast<size_t>(i)];
        optVertex_t* b = set[static_cast<size_t>(j)];
        if (HasEdgeTo(a, b, "SplitEdgeByList: bad edge link")) {
            continue;
        }
        LinkEdgeToVerts(AllocEdge(a, b));
    }
}

// The n-th edge between the same two vertices is reported n - 1 times.
void ReportDuplicatedEdges() {
    std::vector<uint64_t> keys(static_cast<size_t>(opt.numEdges));
    for (int i = 0; i < opt.numEdges; i++) {
        keys[static_cast<size_t>(i)] = PairKey(VertNum(opt.edges[i].vertA), VertNum(opt.edges[i].vertB));
    }
    std::sort(keys.begin(), keys.end());
    size_t earlier = 0;
    for (size_t i = 1; i < keys.size(); i++) {
        earlier = keys[i] == keys[i - 1] ? earlier + 1 : 0;
        for (size_t k = 0; k < earlier; k++) {
            common->Printf("duplicated optEdge\n");
        }
    }
}

void SplitOriginalEdgesAtCrossings(const zkVec3 axis[2]) {
    const int originalVerts = opt.numVerts;
    dmapGlobals.drawBounds = opt.bounds2D;
    dmapGlobals.drawBounds.min -= zkVec3(2, 2, 0);
    dmapGlobals.drawBounds.max += zkVec3(2, 2, 0);
    std::vector<sourceEdge_t>& edges = opt.sourceEdges;
    const int numEdges = static_cast<int>(edges.size());
    zkPlaneCellGrid& grid = opt.sourceEdgeGrid;
    grid.Init(opt.bounds2D, numEdges);
    for (int i = 0; i < numEdges; i++) {
        grid.AddSegment(i, edges[static_cast<size_t>(i)].v[0]->pv, edges[static_cast<size_t>(i)].v[1]->pv);
    }
    // Pairs i < j in the order of a full pairwise scan: crossing vertices
    // are numbered in the order they are found.
    std::vector<int> seenBy(edges.size(), -1);
    std::vector<int> partners;
    std::vector<std::pair<int, int>> overlaps;
    for (int i = 0; i < numEdges; i++) {
        sourceEdge_t& ei = edges[static_cast<size_t>(i)];
        partners.clear();
        grid.ForSegment(ei.v[0]->pv, ei.v[1]->pv, [i, &seenBy, &partners](const zkPlaneCellGrid::entry_t& entry) {
            const int j = entry.Id();
            if (j > i && seenBy[static_cast<size_t>(j)] != i) {
                seenBy[static_cast<size_t>(j)] = i;
                partners.push_back(j);
            }
            return false;
        });
        std::sort(partners.begin(), partners.end());
        for (const int j : partners) {
            if (FindEdgeCrossings(ei, edges[static_cast<size_t>(j)], axis)) {
                overlaps.emplace_back(i, j);
            }
        }
    }
    ShareCrossingsOfOverlappingEdges(edges, overlaps);
    MergeNearCrossings(edges, originalVerts);
    splitScratch_t scratch;
    for (const sourceEdge_t& edge : edges) {
        if (DmapDrawing()) {
            DrawSourceEdges(edge);
        }
        SplitEdgeByList(edge, scratch);
    }
    if (DmapDrawing()) {
        DrawClearWindow();
        DrawAllEdges();
        DrawFlush();
    }
    ReportDuplicatedEdges();
    if (dmapGlobals.verbose) {
        common->Printf("%6i original edges\n", static_cast<int>(edges.size()));
        common->Printf("%6i edges after splits\n", opt.numEdges);
        common->Printf("%6i original vertexes\n", originalVerts);
        common->Printf("%6i vertexes after splits\n", opt.numVerts);
    }
}

// Whether a-b crosses an island edge entered in the grid. The grid hands
// each edge over with its ends (which end comes first changes no crossing
// test), so only an edge that crosses is read. An edge met in several cells
// is tested again, which costs less than marking it.
bool CrossesEntry(const optPoint_t& a, const optPoint_t& b, const zkPlaneCellGrid::entry_t& e) {
    const zkVec2 low = e.LowEnd();
    const zkVec2 high = e.HighEnd();
    return EdgesCross(a, b, optPoint_t{low.x, low.y}, optPoint_t{high.x, high.y}) && opt.inIsland[e.Id()];
}

// As CrossesEdgeIn, handing over the island edge found to cross.
bool FindCrossingEdgeIn(const zkPlaneCellGrid& grid, const optPoint_t& a, const optPoint_t& b,
                        zkPlaneCellGrid::entry_t& found) {
    return grid.ForSegment(zkVec3(a.x, a.y, 0.0f), zkVec3(b.x, b.y, 0.0f),
                           [&a, &b, &found](const zkPlaneCellGrid::entry_t& e) {
                               if (!CrossesEntry(a, b, e)) {
                                   return false;
                               }
                               found = e;
                               return true;
                           });
}

bool CrossesEdgeIn(const zkPlaneCellGrid& grid, const optPoint_t& a, const optPoint_t& b) {
    return grid.ForSegment(zkVec3(a.x, a.y, 0.0f), zkVec3(b.x, b.y, 0.0f),
                           [&a, &b](const zkPlaneCellGrid::entry_t& e) { return CrossesEntry(a, b, e); });
}

bool CrossesIslandEdge(const optPoint_t& a, const optPoint_t& b) {
    return CrossesEdgeIn(opt.edgeGrid, a, b);
}

bool CrossesIslandEdge(const optVertex_t* a, const optVertex_t* b) {
    return CrossesIslandEdge(PointOf(a), PointOf(b));
}

optEdge_t* AddNewEdge(optIsland_t& island, optVertex_t* a, optVertex_t* b) {
    optEdge_t* e = AllocEdge(a, b);
    e->created = true;
    LinkEdgeToIsland(island, e);
    LinkEdgeToVerts(e);
    if (DmapDrawing()) {
        DrawEdge(e, zkVec3(0, DrawRandomShade(), 0));
        DrawFlush();
    }
    return e;
}

// An island edge a-b already there overlaps the candidate, so the crossing
// test (cheaper than walking a long edge list) refuses most candidates first.
bool TryAddNewEdge(optIsland_t& island, optVertex_t* a, optVertex_t* b) {
    if (CrossesIslandEdge(a, b) || HasEdgeTo(a, b, "TryAddNewEdge: mislinked edge")) {
        return false;
    }
    AddNewEdge(island, a, b);
    return true;
}

// A candidate edge as one number that sorts as candidates are tried: its
// length's bits (a float of at least zero orders as its bits do), then the
// places i < j of its ends in the island's vertex list, so that equal
// lengths keep the pairwise scan order.
using edgeCandidate_t = uint64_t;
static_assert(MAX_OPT_VERTEXES <= 0x10000, "a place fits in 16 bits");

edgeCandidate_t MakeCandidate(float length, int i, int j) {
    uint32_t bits;
    std::memcpy(&bits, &length, sizeof(bits));
    return static_cast<uint64_t>(bits) << 32 | static_cast<uint64_t>(i) << 16 | static_cast<uint64_t>(j);
}

int FirstPlace(edgeCandidate_t c) {
    return static_cast<int>(c >> 16 & 0xFFFF);
}

int SecondPlace(edgeCandidate_t c) {
    return static_cast<int>(c & 0xFFFF);
}

optPoint_t PointAt(const zkVec3& p) {
    return {p.x, p.y};
}

// The island's vertices that have edges, numbered cell by cell of a point
// grid, so that the per-vertex data a vertex's neighbourhood reads lies
// together; each keeps its place in the island's list, which orders pairs
// of equal length.
struct spatialVerts_t {
    std::vector<optVertex_t*> byPlace;  // in the island's order
    std::vector<int> place;             // by spatial number
    std::vector<int> numberAt;          // spatial numbers by place
    std::vector<zkVec3> pos;            // by spatial number
    zkPlanePointGrid grid;              // ids are spatial numbers
    std::vector<zkVec3> placePos;       // by place, while numbering

    void Build(const optIsland_t& island) {
        byPlace.clear();
        for (optVertex_t* v = island.verts; v != nullptr; v = v->islandLink) {
            if (v->edges != nullptr) {
                byPlace.push_back(v);
            }
        }
        placePos.resize(byPlace.size());
        for (size_t i = 0; i < byPlace.size(); i++) {
            placePos[i] = byPlace[i]->pv;
        }
        grid.Build(placePos);
        place = grid.IdsByCell();
        pos.resize(place.size());
        numberAt.resize(place.size());
        for (size_t n = 0; n < place.size(); n++) {
            pos[n] = placePos[static_cast<size_t>(place[n])];
            numberAt[static_cast<size_t>(place[n])] = static_cast<int>(n);
        }
        grid.Build(pos);
    }

    int Count() const { return static_cast<int>(pos.size()); }
    optVertex_t* Vert(int n) const { return byPlace[static_cast<size_t>(place[static_cast<size_t>(n)])]; }
    // As PointOf(Vert(n)) gives it, from the packed array.
    optPoint_t Point(int n) const { return PointAt(pos[static_cast<size_t>(n)]); }
};

// Every vertex's links, oldest first, from its edge list; every edge of the
// island's vertices joins two that have edges, so both ends are numbered.
void GatherLinks(const spatialVerts_t& sv, zkVertexLinks& links, std::vector<int>& numberOf) {
    numberOf.assign(static_cast<size_t>(opt.numVerts), -1);
    for (int n = 0; n < sv.Count(); n++) {
        numberOf[static_cast<size_t>(VertNum(sv.Vert(n)))] = n;
    }
    links.Clear();
    const char* mislinked = "TryAddNewEdge: mislinked edge";
    static std::vector<zkVertexLink> mine;  // reused: one vertex's links at a time
    for (int n = 0; n < sv.Count(); n++) {
        mine.clear();
        const optVertex_t* v = sv.Vert(n);
        for (const optEdge_t* e = v->edges; e != nullptr; e = NextEdgeOf(e, v, mislinked)) {
            const bool fromFirst = e->vertA == v;
            const bool outsideLeft = (e->outside & (fromFirst ? SIDE_LEFT : SIDE_RIGHT)) != 0;
            const bool outsideRight = (e->outside & (fromFirst ? SIDE_RIGHT : SIDE_LEFT)) != 0;
            mine.push_back({numberOf[static_cast<size_t>(VertNum(OtherEnd(e, v)))], !fromFirst, EdgeNum(e),
                            outsideLeft, outsideRight});
        }
        std::reverse(mine.begin(), mine.end());
        links.AppendVertex(mine);
    }
}

// Whether vertex n or a vertex it has an edge to gained an edge after the
// given band of the candidate pass.
bool LinkedSince(int n, int band, const std::vector<int>& linkedInBand, const zkVertexLinks& links) {
    if (linkedInBand[static_cast<size_t>(n)] > band) {
        return true;
    }
    const std::span<const zkVertexLink> mine = links[n];
    return std::any_of(mine.begin(), mine.end(), [band, &linkedInBand](const zkVertexLink& link) {
        return linkedInBand[static_cast<size_t>(link.other)] > band;
    });
}

// The vertices still making candidates, in a point grid of their own. One
// that has stopped refuses every longer candidate, so leaving it out of the
// rings changes nothing and spares reading it in every later band.
struct ringPoints_t {
    zkPlanePointGrid grid;
    std::vector<int> verts;  // spatial numbers, by grid id, rising as makers do
    std::vector<zkVec3> points;  // by grid id, while building

    void Build(const std::vector<int>& makers, const std::vector<zkVec3>& pos) {
        verts = makers;
        points.resize(makers.size());
        for (size_t k = 0; k < makers.size(); k++) {
            points[k] = pos[static_cast<size_t>(makers[k])];
        }
        grid.Build(points);
    }

    // Once a quarter of the vertices in the grid have stopped.
    bool WorthRebuilding(const std::vector<int>& makers) const { return 4 * makers.size() <= 3 * verts.size(); }
};

// Per vertex, the island edges that last crossed a candidate from it: the
// next candidates from a vertex mostly run into one of the same few edges
// (the far sides of the triangles around it), and testing those costs far
// less than a lookup. Edges are only added while they are kept, so a kept
// edge stays in the island.
struct recentBlockers_t {
    static constexpr int KEPT = 4;
    struct kept_t {
        zkPlaneCellGrid::entry_t entries[KEPT];
        int count;
    };
    std::vector<kept_t> byVertex;

    void Start(size_t count) { byVertex.assign(count, kept_t{{}, 0}); }

    // Whether a-b (the points of vertices from and to) crosses an island
    // edge; an edge found by a lookup is kept for both ends.
    bool Cross(int from, int to, const optPoint_t& a, const optPoint_t& b) {
        if (CrossesKept(from, a, b) || CrossesKept(to, a, b)) {
            return true;
        }
        zkPlaneCellGrid::entry_t found;
        if (!FindCrossingEdgeIn(opt.edgeGrid, a, b, found)) {
            return false;
        }
        Keep(from, found);
        Keep(to, found);
        return true;
    }

    void Keep(int v, const zkPlaneCellGrid::entry_t& found) {
        kept_t& mine = byVertex[static_cast<size_t>(v)];
        std::copy_backward(mine.entries, mine.entries + KEPT - 1, mine.entries + KEPT);
        mine.entries[0] = found;
        mine.count = std::min(mine.count + 1, KEPT);
    }

private:
    // Kept edges whose bounds miss a-b's are passed over first, as a lookup
    // would.
    bool CrossesKept(int v, const optPoint_t& a, const optPoint_t& b) const {
        const kept_t& mine = byVertex[static_cast<size_t>(v)];
        const float minX = std::min(a.x, b.x);
        const float maxX = std::max(a.x, b.x);
        const float minY = std::min(a.y, b.y);
        const float maxY = std::max(a.y, b.y);
        return std::any_of(mine.entries, mine.entries + mine.count, [&](const zkPlaneCellGrid::entry_t& e) {
            return e.maxX >= minX && maxX >= e.minX && e.maxY >= minY && maxY >= e.minY && CrossesEntry(a, b, e);
        });
    }
};

// What the candidate pass keeps per vertex (by spatial number) and per band,
// kept from pass to pass for its room.
struct candidatePass_t {
    spatialVerts_t sv;
    std::vector<int> numberOf;  // spatial numbers by vertex number
    // Per vertex: the last band that gave it an edge; its edges so far are
    // all older than the first attempt to close its fan.
    std::vector<int> linkedInBand;
    std::vector<char> active;
    std::vector<char> closed;
    // Per vertex: what its closed fan refuses beyond, and the band of its
    // last failed attempt to close it.
    std::vector<float> refusedBeyond;
    std::vector<int> triedInBand;
    zkVertexFans fans;
    std::vector<int> makers;
    std::vector<int> still;
    std::vector<edgeCandidate_t> candidates;
    ringPoints_t ring;
    recentBlockers_t blockers;

    // Every vertex of sv unlinked, open and making candidates.
    void Start() {
        const size_t count = sv.pos.size();
        blockers.Start(count);
        linkedInBand.assign(count, 0);
        active.assign(count, 1);
        closed.assign(count, 0);
        refusedBeyond.assign(count, std::numeric_limits<float>::infinity());
        triedInBand.assign(count, -1);
        fans.Start(count);
        makers.resize(count);
        for (size_t n = 0; n < count; n++) {
            makers[n] = static_cast<int>(n);
        }
        ring.Build(makers, sv.pos);
    }
};
candidatePass_t pass;

// Every pair of vertices is a candidate, tried shortest first; equal lengths
// keep the pairwise scan order (island places i, then j), so the result does
// not depend on a sort's handling of ties. Candidates are made in bands of
// growing length from the vertices near each vertex, leaving out those the
// fan at either end refuses; a vertex stops making them once its closed fan
// refuses every longer one. A pair is made, while both make them, by the
// end the ring grid packs first: whichever end makes it, the same tests
// give the same answer, and the band's candidates are sorted before they
// are tried. A candidate that crosses an edge already there when its band
// starts is refused as it is made: it would be refused when tried, as edges
// are only added meanwhile; what is left is tried in order against the
// edges added since.
void AddInteriorEdges(optIsland_t& island) {
    spatialVerts_t& sv = pass.sv;
    sv.Build(island);
    const int numVerts = sv.Count();
    zkVertexLinks& links = opt.links;
    GatherLinks(sv, links, pass.numberOf);
    zkNeighbourSides sides(links, numVerts);
    pass.Start();
    std::vector<int>& linkedInBand = pass.linkedInBand;
    std::vector<char>& active = pass.active;
    std::vector<char>& closed = pass.closed;
    std::vector<float>& refusedBeyond = pass.refusedBeyond;
    std::vector<int>& triedInBand = pass.triedInBand;
    zkVertexFans& fans = pass.fans;
    // Builds o's fan; a closed one refuses every candidate beyond its reach.
    auto buildFan = [&](int o) {
        if (fans.Build(o, sv.pos, links)) {
            closed[static_cast<size_t>(o)] = 1;
            refusedBeyond[static_cast<size_t>(o)] = fans.RefusedBeyond(o);
        }
    };
    // A vertex on the outline of the shapes refuses every candidate leaving
    // it outside them from the start, and its fan closes over the sectors
    // inside alone.
    for (int n = 0; n < numVerts; n++) {
        const std::span<const zkVertexLink> mine = links[n];
        if (std::any_of(mine.begin(), mine.end(), [](const zkVertexLink& link) { return link.outsideLeft; })) {
            buildFan(n);
        }
    }
    std::vector<int>& makers = pass.makers;
    ringPoints_t& ring = pass.ring;
    zkBounds bounds;
    bounds.Clear();
    for (const zkVec3& p : sv.pos) {
        bounds.AddPoint(p);
    }
    const float longest = bounds.IsCleared() ? 0.0f : (bounds.max - bounds.min).Length() * 1.001f + 1.0f;
    auto refused = [&](int from, int to, float length, const optPoint_t& a, const optPoint_t& b) {
        const size_t k = static_cast<size_t>(from);
        return fans.Built(from) && fans.Refuses(from, sv.pos[k], sv.pos[static_cast<size_t>(to)], length, a, b);
    };
    std::vector<edgeCandidate_t>& candidates = pass.candidates;
    recentBlockers_t& blockers = pass.blockers;
    // The edges added in the current band: the only ones a candidate left
    // after its band was made can still cross.
    zkPlaneCellGrid& bandEdges = opt.bandEdgeGrid;
    bandEdges.Init(bounds, EDGE_GRID_CELLS_PER_VERT * numVerts);
    int added = 0;
    int band = 0;
    for (float lo = 0.0f, hi = sv.grid.CellSize(); !makers.empty(); lo = hi, hi *= BAND_GROWTH, band++) {
        candidates.clear();
        // Squares surely below lo or at least hi, as the rounded length
        // would find them.
        const double belowLo = static_cast<double>(lo) * lo * (1.0 - 0x1p-20);
        const double fromHi = static_cast<double>(hi) * hi * (1.0 + 0x1p-20);
        size_t ringIdOfA = 0;
        for (const int a : makers) {
            while (ring.verts[ringIdOfA] != a) {
                ringIdOfA++;
            }
            const zkVec3 pa = sv.pos[static_cast<size_t>(a)];
            ring.grid.ForRingAfter(static_cast<int>(ringIdOfA), lo, hi, [&](int id, float x, float y) {
                // A stopped vertex refuses every candidate left to make.
                const int b = ring.verts[static_cast<size_t>(id)];
                if (active[static_cast<size_t>(b)] == 0) {
                    return;
                }
                const float dx = pa.x - x;
                const float dy = pa.y - y;
                const float square = dx * dx + dy * dy;
                if (square < belowLo || square >= fromHi) {
                    return;
                }
                const float length = std::sqrt(square);
                if (length < lo || length >= hi) {
                    return;
                }
                if (length > refusedBeyond[static_cast<size_t>(a)] || length > refusedBeyond[static_cast<size_t>(b)]) {
                    return;
                }
                const bool aFirst = sv.place[static_cast<size_t>(a)] < sv.place[static_cast<size_t>(b)];
                const int first = aFirst ? a : b;
                const int second = aFirst ? b : a;
                const optPoint_t vi = sv.Point(first);
                const optPoint_t vj = sv.Point(second);
                // An edge already there is refused by the cheapest test.
                if (!refused(a, b, length, vi, vj) && !refused(b, a, length, vi, vj) &&
                    FindVertexLink(links, a, b) == nullptr && !blockers.Cross(a, b, vi, vj)) {
                    candidates.push_back(MakeCandidate(length, sv.place[static_cast<size_t>(first)],
                                                       sv.place[static_cast<size_t>(second)]));
                }
            });
        }
        std::sort(candidates.begin(), candidates.end());
        bandEdges.Clear();
        for (const edgeCandidate_t c : candidates) {
            const int vi = sv.numberAt[static_cast<size_t>(FirstPlace(c))];
            const int vj = sv.numberAt[static_cast<size_t>(SecondPlace(c))];
            if (FindVertexLink(links, vi, vj) != nullptr || CrossesEdgeIn(bandEdges, sv.Point(vi), sv.Point(vj))) {
                continue;
            }
            const optEdge_t* e = AddNewEdge(island, sv.Vert(vi), sv.Vert(vj));
            bandEdges.AddSegment(EdgeNum(e), sv.Vert(vi)->pv, sv.Vert(vj)->pv);
            sides.AddEdge(vi, vj, links);
            links.Add(vi, {vj, false, EdgeNum(e)});
            links.Add(vj, {vi, true, EdgeNum(e)});
            linkedInBand[static_cast<size_t>(vi)] = band;
            linkedInBand[static_cast<size_t>(vj)] = band;
            added++;
        }
        if (hi > longest) {
            break;
        }
        // A closed fan stays closed: edges are only added here. An open one
        // can close only through a new edge at its vertex or at a neighbour,
        // and only once enough edges join its neighbours; until it is built
        // again, the fan it had still refuses soundly.
        std::vector<int>& still = pass.still;
        still.clear();
        for (const int a : makers) {
            const size_t k = static_cast<size_t>(a);
            if (closed[k] == 0 && LinkedSince(a, triedInBand[k], linkedInBand, links)) {
                triedInBand[k] = band;
                if (sides.MayClose(a, links)) {
                    buildFan(a);
                }
            }
            if (closed[k] != 0 && fans.RefusedBeyond(a) < hi) {
                active[k] = 0;
            } else {
                still.push_back(a);
            }
        }
        std::swap(makers, still);
        if (ring.WorthRebuilding(makers)) {
            ring.Build(makers, sv.pos);
        }
    }
    if (dmapGlobals.verbose) {
        const long long pairs = static_cast<long long>(numVerts) * (numVerts - 1) / 2;
        common->Printf("%6i tested segments\n", static_cast<int>(pairs));
        common->Printf("%6i added interior edges\n", added);
    }
}

bool PointInSourceTriangle(const zkVec3& p, size_t first) {
    for (size_t i = 0; i < 3; i++) {
        const zkVec3& a = opt.sourceTris[first + i];
        const zkVec3& b = opt.sourceTris[first + (i + 1) % 3];
        if (Cross2D(a - p, b - p) < 0.0f) {
            return false;
        }
    }
    return true;
}

bool PointInSourceTriangles(const zkVec3& p) {
    return opt.sourceTriGrid.ForPoint(p, [&p](int t) { return PointInSourceTriangle(p, static_cast<size_t>(t) * 3); });
}

// Each island edge's sides are marked as sidesOf tells them, settled along
// the boundaries of the regions the island's edges make; unless every
// boundary can be settled, none is marked outside, and false is returned. A
// region taken as inside at one side and outside at another would be
// triangulated in part, and could close a triangle around what it left out.
template <typename sidesOf_t>
bool MarkOutside(const optIsland_t& island, sidesOf_t sidesOf) {
    std::vector<optEdge_t*>& edges = opt.sidedEdges;
    std::vector<std::pair<int, int>>& ends = opt.sidedEnds;
    std::vector<zkVec3>& points = opt.vertPoints;
    std::vector<zkEdgeSides>& sides = opt.sides;
    edges.clear();
    ends.clear();
    sides.clear();
    for (optEdge_t* e = island.edges; e != nullptr; e = e->islandLink) {
        edges.push_back(e);
        ends.emplace_back(VertNum(e->vertA), VertNum(e->vertB));
        sides.push_back(sidesOf(e));
    }
    points.resize(static_cast<size_t>(opt.numVerts));
    for (int v = 0; v < opt.numVerts; v++) {
        points[static_cast<size_t>(v)] = opt.verts[v].pv;
    }
    const bool settled = SettleSidesAlongBoundaries(points, ends, sides, PointInSourceTriangles);
    for (size_t k = 0; k < edges.size(); k++) {
        edges[k]->outside = settled ? sides[k].outside : 0;
    }
    return settled;
}

// At first every island edge is a piece of a source edge, and the pieces
// cut the plane into regions each wholly inside or wholly outside the
// source triangles. Returns whether every side was told.
bool MarkOutsideOfSourceTriangles(const optIsland_t& island) {
    return MarkOutside(island, [](const optEdge_t* e) {
        return SourcePieceSides(e->vertA->pv, e->vertB->pv, opt.sourceTris, opt.sourceTriGrid);
    });
}

// Enters the source triangles in their grid and makes the island's edge
// grid ready; both cover every vertex the group will have.
void BuildGroupGrids() {
    const int numTris = static_cast<int>(opt.sourceTris.size() / 3);
    opt.sourceTriGrid.Init(opt.bounds2D, numTris);
    for (int t = 0; t < numTris; t++) {
        zkBounds b;
        b.Clear();
        for (size_t i = 0; i < 3; i++) {
            b.AddPoint(opt.sourceTris[static_cast<size_t>(t) * 3 + i]);
        }
        opt.sourceTriGrid.AddBox(t, b.min, b.max);
    }
    opt.edgeGrid.Init(opt.bounds2D, EDGE_GRID_CELLS_PER_VERT * opt.numVerts);
}

// One of a vertex's edges and where it leads, read once per vertex by the
// triangle search from the candidate pass's links.
struct edgeFromVertex_t {
    int edge;
    int other;        // spatial number
    bool otherFirst;  // other is the edge's first end
    optPoint_t at;    // other's
    bool outsideLeft;
    bool outsideRight;
};

// The triangle lies on the edge's back when the edge runs from one corner to
// the next in the triangle's order, else on its front.
void LinkTriToEdge(optTri_t* tri, optEdge_t* e, bool runsWithTri) {
    optTri_t*& side = runsWithTri ? e->backTri : e->frontTri;
    if (side != nullptr) {
        common->Printf("Warning: LinkTriToEdge: already in use\n");
        return;
    }
    side = tri;
}

// Vertex second's newest link to third other than through edge e1, as its
// edge list would give it.
const zkVertexLink* OppositeLink(const zkVertexLinks& links, int second, int third, int e1) {
    const std::span<const zkVertexLink> mine = links[second];
    for (auto link = mine.rbegin(); link != mine.rend(); ++link) {
        if (link->other == third && link->edge != e1) {
            return &*link;
        }
    }
    return nullptr;
}

// The triangle (first, s's other end, t's other end), all spatial numbers of
// the candidate pass; its sides are linked to the edges they lie on.
void CreateOptTri(optIsland_t& island, const spatialVerts_t& sv, const zkVertexLinks& links, int first,
                  const edgeFromVertex_t& s, const edgeFromVertex_t& t) {
    const int second = s.other;
    const int third = t.other;
    if (!IsTriangleValid(sv.Point(first), s.at, t.at)) {
        common->Error("CreateOptTri: invalid");
    }
    const zkVertexLink* opposite = OppositeLink(links, second, third, s.edge);
    if (opposite == nullptr) {
        common->Printf("Warning: BuildOptTriangles: couldn't locate opposite\n");
        return;
    }
    if (opt.trisTaken == opt.triPool.size()) {
        opt.triPool.emplace_back();
    }
    optTri_t* tri = &opt.triPool[opt.trisTaken++];
    tri->v[0] = sv.Vert(first);
    tri->v[1] = sv.Vert(second);
    tri->v[2] = sv.Vert(third);
    const std::vector<zkVec3>& pos = sv.pos;
    tri->midpoint = (pos[static_cast<size_t>(first)] + pos[static_cast<size_t>(second)] +
                     pos[static_cast<size_t>(third)]) *
                    (1.0f / 3.0f);
    tri->next = island.tris;
    island.tris = tri;
    tri->filled = PointInSourceTriangles(tri->midpoint);
    optEdge_t* e1 = &opt.edges[s.edge];
    optEdge_t* e2 = &opt.edges[t.edge];
    optEdge_t* e3 = &opt.edges[opposite->edge];
    // The corners run first, second, third.
    LinkTriToEdge(tri, e1, !s.otherFirst);
    LinkTriToEdge(tri, e2, t.otherFirst);
    LinkTriToEdge(tri, e3, !opposite->otherFirst);
    if (DmapDrawing()) {
        DrawEdge(e1, DRAW_YELLOW);
        DrawEdge(e2, DRAW_CYAN);
        DrawEdge(e3, DRAW_MAGENTA);
        DrawPoint(tri->midpoint, 4.0f, DRAW_WHITE);
        const float shade = DrawRandomShade();
        DrawTriangle(tri->v[0]->pv, tri->v[1]->pv, tri->v[2]->pv,
                     tri->filled ? zkVec3(shade, 0, 0) : zkVec3(0, shade, 0));
        DrawFlush();
    }
}

// Made right after the candidate pass, from its packed links (a vertex's
// edge list is its links newest first), vertices in the island's order; each
// vertex's edges are read once, and every turn test among them made once.
void BuildOptTriangles(optIsland_t& island) {
    island.tris = nullptr;
    opt.trisTaken = 0;
    for (optEdge_t* e = island.edges; e != nullptr; e = e->islandLink) {
        e->frontTri = nullptr;
        e->backTri = nullptr;
    }
    const spatialVerts_t& sv = pass.sv;
    const zkVertexLinks& links = opt.links;
    std::vector<char> emitted(static_cast<size_t>(sv.Count()), 0);
    std::vector<edgeFromVertex_t> edges;
    std::vector<size_t> open;  // edges to vertices with no triangles made yet
    turnTable_t turns;
    for (const int o : sv.numberAt) {
        edges.clear();
        open.clear();
        const std::span<const zkVertexLink> mine = links[o];
        for (auto link = mine.rbegin(); link != mine.rend(); ++link) {
            if (emitted[static_cast<size_t>(link->other)] == 0) {
                open.push_back(edges.size());
            }
            edges.push_back({link->edge, link->other, link->otherFirst, sv.Point(link->other), link->outsideLeft,
                             link->outsideRight});
        }
        emitted[static_cast<size_t>(o)] = 1;
        if (open.size() < 2) {
            continue;
        }
        turns.Fill(sv.Point(o), edges);
        for (const size_t s : open) {
            for (const size_t t : open) {
                // A sector outside the shapes was left empty: it holds no
                // triangle to make.
                const bool outside = edges[s].outsideLeft && edges[t].outsideRight;
                if (t != s && !outside && turns.Valid(s, t) && !turns.EdgeBetween(s, t)) {
                    CreateOptTri(island, sv, links, o, edges[s], edges[t]);
                }
            }
        }
    }
}

bool SideFilled(const optTri_t* tri) {
    return tri != nullptr && tri->filled;
}

// A side of an outline edge after the first triangulation: outside when an
// empty triangle lies there or the first pass left it out as outside, not
// known when no triangle could be made there.
zkEdgeSides OutlineSide(const optTri_t* tri, const optEdge_t* e, uint8_t side) {
    if (tri != nullptr) {
        return {tri->filled ? uint8_t{0} : side, 0};
    }
    return (e->outside & side) != 0 ? zkEdgeSides{side, 0} : zkEdgeSides{0, side};
}

// The island edges now make the outline, which cuts the plane into regions
// wholly inside or wholly outside: when the first pass was triangulated,
// regions whose triangles were all filled or all empty (a triangle lies on
// the left of an edge that runs with its corners); else the sides are still
// marked as they were told.
void MarkOutsideOfOutline(const optIsland_t& island, bool triangulated) {
    if (!triangulated) {
        return;
    }
    MarkOutside(island, [](const optEdge_t* e) {
        const zkEdgeSides left = OutlineSide(e->backTri, e, SIDE_LEFT);
        const zkEdgeSides right = OutlineSide(e->frontTri, e, SIDE_RIGHT);
        return zkEdgeSides{static_cast<uint8_t>(left.outside | right.outside),
                           static_cast<uint8_t>(left.unsure | right.unsure)};
    });
}

// Removes the edges with the inside, or the outside, on both sides.
template <typename interior_t>
void RemoveEdgesWhere(optIsland_t& island, interior_t isInterior) {
    int interior = 0;
    int exterior = 0;
    for (optEdge_t* e = island.edges; e != nullptr;) {
        optEdge_t* next = e->islandLink;
        if (isInterior(e)) {
            UnlinkEdge(island, e);
            interior++;
        } else {
            exterior++;
        }
        e = next;
    }
    if (dmapGlobals.verbose) {
        common->Printf("%6i original interior edges\n", interior);
        common->Printf("%6i original exterior edges\n", exterior);
    }
}

void RemoveInteriorEdges(optIsland_t& island) {
    RemoveEdgesWhere(island, [](const optEdge_t* e) { return SideFilled(e->frontTri) == SideFilled(e->backTri); });
}

void RemoveEdgesBetweenLikeSides(optIsland_t& island) {
    RemoveEdgesWhere(island, [](const optEdge_t* e) { return e->outside == 0 || e->outside == BOTH_SIDES; });
}

// Walks every vertex's edge list; a mislinked edge stops the compile.
void ValidateEdgeCounts(const optIsland_t& island) {
    for (const optVertex_t* v = island.verts; v != nullptr; v = v->islandLink) {
        const optEdge_t* e = v->edges;
        while (e != nullptr) {
            e = NextEdgeOf(e, v, "ValidateEdgeCounts: mislinked");
        }
    }
}

int CountIslandEdges(const optIsland_t& island) {
    int count = 0;
    for (const optEdge_t* e = island.edges; e != nullptr; e = e->islandLink) {
        count++;
    }
    return count;
}

// The edge a-b made in place of the run a-m-b has the run's triangles and
// outside on its sides, for telling inside from outside later.
void TakeSidesOfRun(optEdge_t* made, const optEdge_t* am, const optVertex_t* a) {
    const bool sameWay = am->vertA == a;
    made->backTri = sameWay ? am->backTri : am->frontTri;
    made->frontTri = sameWay ? am->frontTri : am->backTri;
    const uint8_t left = am->outside & SIDE_LEFT;
    const uint8_t right = am->outside & SIDE_RIGHT;
    made->outside = sameWay ? am->outside : static_cast<uint8_t>(left << 1 | right >> 1);
}

// Removes m when it sits in a straight run of the outline; returns whether
// it was removed, with its two neighbours to test next.
bool RemoveOneColinear(optIsland_t& island, optVertex_t* m, optVertex_t* next[2]) {
    const char* mislinked = "RemoveIfColinear: mislinked edge";
    optEdge_t* found[3] = {};
    int count = 0;
    for (optEdge_t* e = m->edges; e != nullptr && count < 3; e = NextEdgeOf(e, m, mislinked)) {
        found[count++] = e;
    }
    if (count == 1) {
        common->Printf("WARNING: vertex with only one edge\n");
    }
    if (count != 2) {
        return false;
    }
    optEdge_t* e1 = found[0];
    optEdge_t* e2 = found[1];
    optVertex_t* a = OtherEnd(e1, m);
    optVertex_t* b = OtherEnd(e2, m);
    if (a == b) {
        common->Error("%s", mislinked);
    }
    if (Dot2D(b->pv - m->pv, a->pv - m->pv) >= 0.0f) {
        return false;
    }
    zkVec3 dir = DrawVertOf(b).xyz - DrawVertOf(a).xyz;
    dir.Normalize();
    const zkVec3 offset = DrawVertOf(m).xyz - DrawVertOf(a).xyz;
    if ((offset - dir * (offset * dir)).Length() > COLINEAR_EPSILON) {
        return false;
    }
    UnlinkEdge(island, e1);
    UnlinkEdge(island, e2);
    if (m->edges != nullptr) {
        common->Error("RemoveIfColinear: didn't remove properly");
    }
    optEdge_t* sliver = FindEdge(a, b);
    if (sliver != nullptr) {
        UnlinkEdge(island, sliver);
    } else if (TryAddNewEdge(island, a, b)) {
        TakeSidesOfRun(island.edges, e1, a);
    } else {
        for (optEdge_t* e : {e1, e2}) {
            LinkEdgeToIsland(island, e);
            LinkEdgeToVerts(e);
        }
        return false;
    }
    if (DmapDrawing()) {
        DrawLine(a->pv, m->pv, DRAW_YELLOW);
        DrawLine(m->pv, b->pv, DRAW_CYAN);
        DrawFlush();
    }
    next[0] = a;
    next[1] = b;
    return true;
}

// After a removal both neighbours are tested again, the first one (and all
// that follows from it) before the second; an explicit stack keeps long
// straight runs from nesting calls.
void RemoveIfColinear(optIsland_t& island, optVertex_t* m, std::vector<optVertex_t*>& pending) {
    pending.assign(1, m);
    while (!pending.empty()) {
        optVertex_t* v = pending.back();
        pending.pop_back();
        optVertex_t* next[2];
        if (RemoveOneColinear(island, v, next)) {
            pending.push_back(next[1]);
            pending.push_back(next[0]);
        }
    }
}

void CombineColinearEdges(optIsland_t& island) {
    if (dmapGlobals.verbose) {
        common->Printf("%6i original exterior edges\n", CountIslandEdges(island));
    }
    std::vector<optVertex_t*> pending;
    for (optVertex_t* v = island.verts; v != nullptr; v = v->islandLink) {
        RemoveIfColinear(island, v, pending);
    }
    if (dmapGlobals.verbose) {
        common->Printf("%6i optimized exterior edges\n", CountIslandEdges(island));
    }
}

void CullUnusedVerts(optIsland_t& island) {
    int kept = 0;
    int freed = 0;
    optVertex_t** link = &island.verts;
    while (*link != nullptr) {
        optVertex_t* v = *link;
        if (v->edges != nullptr && NextEdgeOf(v->edges, v, "ValidateEdgeCounts: mislinked") != nullptr) {
            kept++;
            link = &v->islandLink;
            continue;
        }
        if (v->edges != nullptr) {
            UnlinkEdge(island, v->edges);
        }
        *link = v->islandLink;
        freed++;
    }
    if (dmapGlobals.verbose) {
        common->Printf("%6i verts kept\n", kept);
        common->Printf("%6i verts freed\n", freed);
    }
}

// The island's list runs newest first; the output runs oldest first, and is
// made in that order into room taken once.
triList_t RegenerateTriangles(optIsland_t& island) {
    const areaGroup_t& group = *island.group;
    const zkVec3 groupNormal = dmapGlobals.mapPlanes[group.planeNum].Normal();
    std::vector<const optTri_t*>& newestFirst = opt.filledTris;
    newestFirst.clear();
    for (const optTri_t* tri = island.tris; tri != nullptr; tri = tri->next) {
        if (tri->filled) {
            newestFirst.push_back(tri);
        }
    }
    triList_t out;
    out.reserve(newestFirst.size());
    for (auto tri = newestFirst.rbegin(); tri != newestFirst.rend(); ++tri) {
        dmapTri_t& made = out.emplace_back();
        made.material = group.material;
        made.mergeGroup = group.mergeGroup;
        for (int i = 0; i < 3; i++) {
            made.v[i] = DrawVertOf((*tri)->v[i]);
        }
        if (PlaneForTri(made).Normal() * groupNormal <= 0.0f) {
            common->Printf("WARNING: backwards triangle generated!\n");
            out.pop_back();
        }
    }
    island.tris = nullptr;
    opt.trisTaken = 0;
    if (dmapGlobals.verbose) {
        common->Printf("%6i tris out\n", static_cast<int>(out.size()));
    }
    return out;
}

// Enters only the island's edges in a new edge grid: the interior edges and
// straight runs removed since it was built would be met by every lookup.
void RebuildEdgeGrid(const optIsland_t& island) {
    int numVerts = 0;
    for (const optVertex_t* v = island.verts; v != nullptr; v = v->islandLink) {
        numVerts++;
    }
    opt.edgeGrid.Init(opt.bounds2D, EDGE_GRID_CELLS_PER_VERT * numVerts);
    for (int i = 0; i < opt.numEdges; i++) {
        opt.edges[i].inGrid = false;
    }
    for (optEdge_t* e = island.edges; e != nullptr; e = e->islandLink) {
        opt.edgeGrid.AddSegment(EdgeNum(e), e->vertA->pv, e->vertB->pv);
        e->inGrid = true;
    }
}

triList_t OptimizeIsland(optIsland_t& island) {
    DrawIslandVerts(island);
    // When every piece's sides are told, the outline follows from them:
    // triangulating the regions between the pieces would only fill whole
    // regions inside and leave whole regions outside empty.
    const bool told = MarkOutsideOfSourceTriangles(island);
    if (told) {
        RemoveEdgesBetweenLikeSides(island);
    } else {
        AddInteriorEdges(island);
        DrawIslandEdges(island);
        BuildOptTriangles(island);
        DrawIslandEdges(island);
        RemoveInteriorEdges(island);
    }
    DrawIslandEdges(island);
    ValidateEdgeCounts(island);
    CombineColinearEdges(island);
    DrawIslandEdges(island);
    CullUnusedVerts(island);
    DrawIslandEdges(island);
    DrawIslandVerts(island);
    RebuildEdgeGrid(island);
    MarkOutsideOfOutline(island, !told);
    AddInteriorEdges(island);
    DrawIslandEdges(island);
    BuildOptTriangles(island);
    DrawIslandEdges(island);
    return RegenerateTriangles(island);
}

void GroupAxes(const zkVec3& n, zkVec3 axis[2]) {
    const float d = n.x * n.x + n.y * n.y;
    axis[0] = d == 0.0f ? zkVec3(1, 0, 0) : zkVec3(-n.y, n.x, 0) / std::sqrt(d);
    axis[1] = axis[0].Cross(n);
}

void FixGroupTjunctions(areaGroup_t& group) {
    areaGroupList_t alone;
    alone.push_back(std::move(group));
    FixAreaGroupsTjunctions(alone);
    group = std::move(alone.front());
}

int CountTris(const areaGroupList_t& groups) {
    int count = 0;
    for (const areaGroup_t& group : groups) {
        count += static_cast<int>(group.triList.size());
    }
    return count;
}

}  // namespace

void OptimizeGroup(areaGroup_t& group) {
    FixGroupTjunctions(group);
    zkVec3 axis[2];
    GroupAxes(dmapGlobals.mapPlanes[group.planeNum].Normal(), axis);
    if (dmapGlobals.verbose) {
        common->Printf("----\n");
        common->Printf("%6i original tris\n", static_cast<int>(group.triList.size()));
    }
    opt.Reset();
    for (const dmapTri_t& tri : group.triList) {
        AddSourceTriangle(tri, axis);
    }
    SplitOriginalEdgesAtCrossings(axis);
    BuildGroupGrids();
    optIsland_t island{&group, nullptr, nullptr, nullptr};
    for (int i = 0; i < opt.numVerts; i++) {
        opt.verts[i].islandLink = island.verts;
        island.verts = &opt.verts[i];
    }
    for (int i = 0; i < opt.numEdges; i++) {
        LinkEdgeToIsland(island, &opt.edges[i]);
    }
    triList_t regenerated = OptimizeIsland(island);
    FreeTJunctionHash();
    group.triList = std::move(regenerated);
}

void OptimizeAreaGroups(areaGroupList_t& groups) {
    const int in = CountTris(groups);
    for (areaGroup_t& group : groups) {
        OptimizeGroup(group);
    }
    const int after = CountTris(groups);
    FixAreaGroupsTjunctions(groups);
    FreeTJunctionHash();
    const int final = CountTris(groups);
    common->Printf("----- OptimizeAreaGroups Results -----\n");
    common->Printf("%6i tris in\n", in);
    common->Printf("%6i tris after edge removal optimization\n", after);
    common->Printf("%6i tris after final t junction fixing\n", final);
}

void OptimizeEntity(dmapEntity_t& entity) {
    common->Printf("----- OptimizeEntity -----\n");
    for (areaGroupList_t& groups : entity.areas) {
        if (!groups.empty()) {
            OptimizeAreaGroups(groups);
        }
    }
}
