// Occluder clipping and silhouettes for offline shadow volumes. Positions
// are kept relative to the light (the projection origin) until the result
// is returned.

#include "mapcompiler/ShadowOptimizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "baselib/memory/Heap.h"
#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "renderer/geometry/TriSurface.h"

namespace {

// Takes occluder triangles and a light, and returns the index and vertex lists of a closed shadow
// volume. SuperOptimizeOccluders clips the triangles against each other, merges what is left,
// numbers the corners, finds the silhouette edges, projects a far copy of the vertices and emits
// caps and walls. CleanupOptimizedShadowTris is a separate pass that merges vertices and removes
// walls that cancel. Both work in the one shared table set so, guarded against nested use, and the
// steps must keep their order because later ones rely on the vertex numbering left by earlier
// ones. shadowOptLevel decides which of the optional steps run.
constexpr int MAX_SHADOW_TRIS = 32768;
constexpr int MAX_SHADOW_SIL_EDGES = 98304;
constexpr int MAX_SIL_QUADS = 98304;
constexpr int MAX_UNIQUED = 100000;
constexpr float EDGE_PLANE_EPSILON = 0.1f;
constexpr float UNIQUE_EPSILON = 0.1f;
// Twice the merge distance, so two merging positions lie in the same or
// neighbouring cells whatever the rounding.
constexpr float UNIQUE_CELL = 2.0f * UNIQUE_EPSILON;

// A triangle seen from the light at the origin. edge holds the normals of the planes through the
// light and each side. index is filled in only after clipping and merging; triangles that come
// back from OptimizeOutputTris carry positions alone, with plane and edge zero.
struct shadowTri_t {
    zkVec3 v[3];
    zkVec3 edge[3];
    int index[3];
    zkPlane plane;
    int planeNum;
};

// A directed edge: index[0] to index[1] follows the corner order of the triangle that owns it, and
// the walls take their facing from that direction.
struct silEdge_t {
    int index[2];
};

// A wall piece by vertex number. nearV[0] belongs with farV[0] and nearV[1] with farV[1], so the
// cuts go from one pair towards the other.
struct silQuad_t {
    int nearV[2];
    int farV[2];
};

// A plane through the origin holding silhouette edges; its edge list is
// kept newest first.
struct silPlane_t {
    zkVec3 normal;
    std::vector<silEdge_t> edges;
    std::vector<silQuad_t> fragmentedQuads;
};

// The unique-vertex table with a cell index, so a lookup finds the first
// position within the epsilon without scanning the table.
class uniqueVerts_t {
public:
    // Sets the capacity too. After Reset(0) the table is empty and full at once, so adding a
    // vertex before the next Reset raises the error.
    void Reset(int max) {
        maxUniqued = max;
        positions.clear();
        cells.clear();
    }
    // Returns the lowest-numbered position within the epsilon, not the nearest, and adds v when
    // there is none. With x = 0 as vertex 0 and x = 0.15 as vertex 1, a lookup of 0.08 gives 0,
    // although 1 is closer.
    int Find(const zkVec3& v) {
        const int cx = Cell(v.x);
        const int cy = Cell(v.y);
        const int cz = Cell(v.z);
        int best = -1;
        for (int dx = -1; dx <= 1; dx++) {
            for (int dy = -1; dy <= 1; dy++) {
                for (int dz = -1; dz <= 1; dz++) {
                    const auto found = cells.find(Key(cx + dx, cy + dy, cz + dz));
                    if (found == cells.end()) {
                        continue;
                    }
                    for (int i : found->second) {  // ascending
                        // The list is ascending, so nothing after this entry can beat the match
                        // already found in another cell.
                        if (best >= 0 && i >= best) {
                            break;
                        }
                        if (Near(positions[static_cast<size_t>(i)], v)) {
                            best = i;
                            break;
                        }
                    }
                }
            }
        }
        if (best >= 0) {
            return best;
        }
        return Append(v);
    }
    // Adds without looking for a near position. ProjectUniqued depends on this, as its copies must
    // keep a fixed distance in numbering from their originals.
    int Append(const zkVec3& v) {
        if (Num() == maxUniqued) {
            common->Error("FindUniqueVert: numUniqued == maxUniqued");
        }
        positions.push_back(v);
        // v is read again after push_back, which may move the positions, so callers pass a vector
        // of their own and not a reference into this table. Numbers are pushed in rising order,
        // which keeps the cell lists ascending for Find.
        cells[Key(Cell(v.x), Cell(v.y), Cell(v.z))].push_back(Num() - 1);
        return Num() - 1;
    }
    int Num() const { return static_cast<int>(positions.size()); }
    int Max() const { return maxUniqued; }
    // The reference holds only until the next Find or Append, since either may make the vector
    // grow.
    const zkVec3& operator[](int i) const { return positions[static_cast<size_t>(i)]; }

private:
    static bool Near(const zkVec3& a, const zkVec3& b) {
        return std::fabs(a.x - b.x) < UNIQUE_EPSILON && std::fabs(a.y - b.y) < UNIQUE_EPSILON &&
               std::fabs(a.z - b.z) < UNIQUE_EPSILON;
    }
    // floor keeps cells equally wide around zero: -0.05 falls in cell -1, not 0. The clamp leaves
    // room for the neighbour offset within the 21 bits Key gives a coordinate; positions past it
    // share a border cell and are still told apart by Near.
    static int Cell(float f) {
        const float c = std::floor(f / UNIQUE_CELL);
        return static_cast<int>(std::clamp(c, -1048000.0f, 1048000.0f));
    }
    // Adding 2^20 makes the cell number non-negative, so cell -1 becomes 1048575. Three parts of
    // 21 bits fill 63 bits without overlap, so different cells have different keys.
    static uint64_t Key(int x, int y, int z) {
        const auto part = [](int c) { return static_cast<uint64_t>(c + (1 << 20)) & 0x1fffff; };
        return (part(x) << 42) | (part(y) << 21) | part(z);
    }
    int maxUniqued = 0;
    std::vector<zkVec3> positions;
    std::unordered_map<uint64_t, std::vector<int>> cells;
};

// The tables shared by the steps of one run. removedFragments counts the cuts made for the current
// input triangle, and numSilQuads counts the wall pieces over all planes, which EmitShadow uses to
// size its index buffer.
struct shadowOptimizer_t {
    std::vector<shadowTri_t> inputTris;
    std::vector<shadowTri_t> outputTris;
    int removedFragments = 0;
    uniqueVerts_t uniqued;
    std::vector<silEdge_t> silEdges;
    std::vector<silPlane_t> silPlanes;
    int numSilQuads = 0;
    bool busy = false;
};
shadowOptimizer_t so;

// Refuses a call made while another runs: the tables are shared.
class busyGuard_t {
public:
    // If the error leaves by exception, the destructor does not run for this unfinished object, so
    // the outer call keeps its flag. An exception later in a guarded call does run it and clears
    // the flag.
    explicit busyGuard_t(const char* name) {
        if (so.busy) {
            common->Error("%s: called while the shadow optimiser is running", name);
        }
        so.busy = true;
    }
    ~busyGuard_t() { so.busy = false; }
    busyGuard_t(const busyGuard_t&) = delete;
    busyGuard_t& operator=(const busyGuard_t&) = delete;
};

// The planes pass through the light, so they need no distance term. When the triangle's normal
// points away from the light, its inside is on the positive side: corners (0,0,1), (0,1,1),
// (1,0,1) give edge[0] = (1,0,0), and the third corner lies at +1.
void SetEdges(shadowTri_t& tri) {
    for (int j = 0; j < 3; j++) {
        tri.edge[j] = tri.v[(j + 1) % 3].Cross(tri.v[j]);
        tri.edge[j].Normalize();
    }
}

// Whether a lies outside one of b's edge planes.
bool TriOutsideTri(const shadowTri_t& a, const shadowTri_t& b) {
    for (const zkVec3& edge : b.edge) {
        // An overlap of up to 0.1 still counts as outside, which keeps slivers along shared edges
        // from being clipped.
        if (a.v[0] * edge <= EDGE_PLANE_EPSILON && a.v[1] * edge <= EDGE_PLANE_EPSILON &&
            a.v[2] * edge <= EDGE_PLANE_EPSILON) {
            return true;
        }
    }
    return false;
}

// One corner on the positive side of other's plane is enough. A triangle that crosses the plane
// therefore goes on to clipping, where the first cut keeps its part on the negative side. One
// lying exactly in the plane is left alone.
bool TriBehindTri(const shadowTri_t& tri, const shadowTri_t& other) {
    return std::any_of(tri.v, tri.v + 3, [&other](const zkVec3& v) { return other.plane.Distance(v) > 0.0f; });
}

void AppendOutput(const shadowTri_t& tri) {
    if (static_cast<int>(so.outputTris.size()) == MAX_SHADOW_TRIS) {
        common->Error("numOutputTris == MAX_SHADOW_TRIS");
    }
    so.outputTris.push_back(tri);
}

// start is the first input triangle still to be tested. A fragment need not meet the earlier ones
// again, because the piece it was cut from has already passed them.
struct clipWork_t {
    shadowTri_t tri;
    int start;
};

// Cuts the fragments of tri that stay visible past other: the part behind
// each of other's four planes, fanned into triangles.
void VisibleFragments(const shadowTri_t& tri, const shadowTri_t& other, std::vector<shadowTri_t>& fragments) {
    std::unique_ptr<zkWinding> w(new zkWinding);
    w->Reallocate(3, false);
    w->numPoints = 3;
    for (int k = 0; k < 3; k++) {
        w->p[k] = zkVec5(tri.v[k], zkVec2(0, 0));
    }
    // other's own plane comes first, so the part on the light's side of it is kept before the
    // edges are looked at.
    const zkPlane planes[4] = {other.plane, zkPlane(other.edge[0].x, other.edge[0].y, other.edge[0].z, 0),
                               zkPlane(other.edge[1].x, other.edge[1].y, other.edge[1].z, 0),
                               zkPlane(other.edge[2].x, other.edge[2].y, other.edge[2].z, 0)};
    for (const zkPlane& plane : planes) {
        zkWinding* front = nullptr;
        zkWinding* back = nullptr;
        w->Split(plane, EDGE_PLANE_EPSILON, &front, &back);
        // Split hands back new windings, and these pointers free them on each way out of the loop
        // body.
        const std::unique_ptr<zkWinding> frontPart(front);
        const std::unique_ptr<zkWinding> backPart(back);
        if (backPart != nullptr && backPart->numPoints >= 3) {
            // Fans the piece from its first point: five points give the triangles 0 1 2, 0 2 3 and
            // 0 3 4. Copying tri keeps its plane and planeNum, which still hold for a part of it;
            // the edges do not and are computed anew.
            for (int k = 2; k < backPart->numPoints; k++) {
                shadowTri_t fragment = tri;
                fragment.v[0] = backPart->p[0].ToVec3();
                fragment.v[1] = backPart->p[k - 1].ToVec3();
                fragment.v[2] = backPart->p[k].ToVec3();
                SetEdges(fragment);
                fragments.push_back(fragment);
            }
        }
        // Nothing is left on the inner side, so there is nothing more to cut. What survives all
        // four planes is hidden by other and is dropped when the function ends.
        if (frontPart == nullptr) {
            return;
        }
        w.reset(new zkWinding(*frontPart));
    }
}

// Clips one triangle against every other from start on (except skip); the
// fragments are clipped further depth first, in the order they were cut.
void ClipTriangle(const shadowTri_t& first, int skip) {
    // An explicit stack takes the place of recursion, so depth is limited by memory and not by the
    // call stack.
    std::vector<clipWork_t> pending = {{first, 0}};
    const int numTris = static_cast<int>(so.inputTris.size());
    while (!pending.empty()) {
        const clipWork_t work = pending.back();
        pending.pop_back();
        bool clipped = false;
        for (int i = work.start; i < numTris && !clipped; i++) {
            const shadowTri_t& other = so.inputTris[static_cast<size_t>(i)];
            // Testing the edges of both triangles avoids needless cuts: two triangles may be
            // separated by a side of only one of them.
            if (i == skip || TriOutsideTri(work.tri, other) || TriOutsideTri(other, work.tri) ||
                !TriBehindTri(work.tri, other)) {
                continue;
            }
            std::vector<shadowTri_t> fragments;
            VisibleFragments(work.tri, other, fragments);
            // Pushed in reverse so that the first fragment cut is the first one popped. A fully
            // hidden triangle yields no fragments and simply disappears.
            for (auto f = fragments.rbegin(); f != fragments.rend(); ++f) {
                pending.push_back({*f, i + 1});
            }
            so.removedFragments++;
            clipped = true;
        }
        if (!clipped) {
            AppendOutput(work.tri);
        }
    }
}

void BuildInputTris(const zkVec4* verts, const int* indexes, int numIndexes, const zkVec3& origin) {
    so.inputTris.clear();
    for (int t = 0; t + 2 < numIndexes; t += 3) {
        shadowTri_t tri = {};
        for (int k = 0; k < 3; k++) {
            // The corners are taken in reverse order, which EmitShadow undoes for the front cap.
            // Subtracting the origin puts the light at zero, as SetEdges requires.
            tri.v[k] = verts[indexes[t + 2 - k]].ToVec3() - origin;
        }
        zkVec3 normal = (tri.v[2] - tri.v[0]).Cross(tri.v[1] - tri.v[0]);
        normal.Normalize();
        tri.plane = zkPlane(normal.x, normal.y, normal.z, -(tri.v[0] * normal));
        // This adds to the map's plane set if no near-equal plane is there. The number lets
        // OptimizeOutputTris bring coplanar fragments together.
        tri.planeNum = dmapGlobals.mapPlanes.FindFloatPlane(tri.plane);
        SetEdges(tri);
        so.inputTris.push_back(tri);
    }
}

void ClipOccluders(const zkVec4* verts, const int* indexes, int numIndexes, const zkVec3& origin) {
    common->Printf("ClipOccluders: %i triangles\n", numIndexes / 3);
    BuildInputTris(verts, indexes, numIndexes, origin);
    so.outputTris.clear();
    int invisible = 0;
    int visible = 0;
    int fragmented = 0;
    for (size_t i = 0; i < so.inputTris.size(); i++) {
        // Output from this size on belongs to the current triangle; that is how it is judged and,
        // if need be, replaced.
        const size_t before = so.outputTris.size();
        so.removedFragments = 0;
        ClipTriangle(so.inputTris[i], static_cast<int>(i));
        if (so.outputTris.size() == before) {
            invisible++;
            continue;
        }
        // Whole means that no cut was made. A triangle that was cut but lost nothing still counts
        // as fragmented.
        const bool whole = so.removedFragments == 0;
        if (whole) {
            visible++;
        } else {
            fragmented++;
        }
        // At level 2 a partly hidden triangle is put back uncut, so clipping removes only those
        // hidden completely. At other levels its fragments stay.
        if (whole || dmapGlobals.shadowOptLevel == 2) {
            so.outputTris.resize(before);
            so.outputTris.push_back(so.inputTris[i]);
        }
    }
    common->Printf("%i triangles completely invisible\n", invisible);
    common->Printf("%i triangles completely visible\n", visible);
    common->Printf("%i triangles fragmented\n", fragmented);
    common->Printf("%i shadowing fragments before optimization\n", static_cast<int>(so.outputTris.size()));
}

// The visible fragments are merged plane by plane as area groups.
void OptimizeOutputTris() {
    areaGroupList_t groups;
    std::unordered_map<int, areaGroup_t*> byPlane;
    for (const shadowTri_t& tri : so.outputTris) {
        // The map keeps pointers to groups while more are added at the front, so it relies on the
        // list leaving its existing elements in place.
        areaGroup_t*& group = byPlane[tri.planeNum];
        if (group == nullptr) {
            groups.emplace_front();
            group = &groups.front();
            group->planeNum = tri.planeNum;
        }
        dmapTri_t out;
        for (int k = 0; k < 3; k++) {
            out.v[k].xyz = tri.v[k];
        }
        group->triList.push_back(out);
    }
    OptimizeAreaGroups(groups);
    so.outputTris.clear();
    for (const areaGroup_t& group : groups) {
        for (const dmapTri_t& tri : group.triList) {
            // Only positions survive the merge. The corners are numbered afterwards, so the
            // numbering has to follow this step.
            shadowTri_t out = {};
            for (int k = 0; k < 3; k++) {
                out.v[k] = tri.v[k].xyz;
            }
            so.outputTris.push_back(out);
        }
    }
}

// Each edge becomes a key with the larger index high, the smaller next and
// the direction in the lowest bit; an edge used both ways sorts as two
// neighbours differing only in that bit. The key has room for any index
// the unique table can hold.
void GenerateSilEdges() {
    std::vector<uint64_t> keys;
    for (const shadowTri_t& tri : so.outputTris) {
        const int* idx = tri.index;
        // Corners that were merged into one vertex leave no area, and their edges would add false
        // silhouettes.
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2]) {
            continue;
        }
        for (int j = 0; j < 3; j++) {
            const auto a = static_cast<uint64_t>(idx[j]);
            const auto b = static_cast<uint64_t>(idx[(j + 1) % 3]);
            const uint64_t s = std::min(a, b);
            const uint64_t l = std::max(a, b);
            // Edge 5 to 9 has the low part 11 and edge 9 to 5 the low part 10, both under a high
            // part of 9. They sort side by side and differ by exactly 1.
            keys.push_back((l << 32) | (s << 1) | (a < b ? 1u : 0u));
        }
    }
    std::sort(keys.begin(), keys.end());
    // The end marker gives the last real key something to compare with. Vertex numbers stay far
    // below its value, so it cannot pair with a key.
    keys.push_back(~uint64_t{0});
    so.silEdges.clear();
    for (size_t i = 0; i + 1 < keys.size(); i++) {
        // An edge used both ways lies between two triangles and is no silhouette. The extra step
        // passes over the partner.
        if ((keys[i] ^ keys[i + 1]) == 1) {
            i++;
            continue;
        }
        if (static_cast<int>(so.silEdges.size()) == MAX_SHADOW_SIL_EDGES) {
            common->Error("numSilEdges == MAX_SIL_EDGES");
        }
        const int l = static_cast<int>(keys[i] >> 32);
        const int s = static_cast<int>((keys[i] >> 1) & 0x7fffffff);
        // The low bit restores the direction: set means the edge ran from the smaller to the
        // larger index.
        so.silEdges.push_back((keys[i] & 1) != 0 ? silEdge_t{{s, l}} : silEdge_t{{l, s}});
    }
}

// Appends the far copies: each vertex projected from the light onto the far plane.
void ProjectUniqued(const zkVec3& origin, const zkPlane& plane) {
    float m[16];
    R_PlaneProjectionMatrix(origin, plane, m);
    const zkVec4 rows[4] = {zkVec4(m[0], m[1], m[2], m[3]), zkVec4(m[4], m[5], m[6], m[7]),
                            zkVec4(m[8], m[9], m[10], m[11]), zkVec4(m[12], m[13], m[14], m[15])};
    // Taken before the loop, which makes the table grow. Afterwards vertex near + i is the far
    // copy of vertex i, and the rear cap and the walls count on that.
    const int near = so.uniqued.Num();
    if (near * 2 > so.uniqued.Max()) {
        common->Error("ProjectUniqued: numUniqued * 2 > maxUniqued");
    }
    for (int i = 0; i < near; i++) {
        // The projection works in map space, so the light's position is added first and taken off
        // again after the division by w.
        const zkVec3 p = so.uniqued[i] + origin;
        const float w = rows[3].ToVec3() * p + rows[3].w;
        const zkVec3 projected(rows[0].ToVec3() * p + rows[0].w, rows[1].ToVec3() * p + rows[1].w,
                               rows[2].ToVec3() * p + rows[2].w);
        so.uniqued.Append(projected / w - origin);
    }
}

void GenerateSilPlanes() {
    so.silPlanes.clear();
    for (const silEdge_t& e : so.silEdges) {
        if (e.index[0] == e.index[1]) {
            continue;
        }
        const zkVec3& a = so.uniqued[e.index[0]];
        const zkVec3& b = so.uniqued[e.index[1]];
        // The plane passes through the light, so a dot product is the whole distance. Both ends
        // must lie within 0.1 of it.
        auto holds = [&a, &b](const silPlane_t& plane) {
            return std::fabs(a * plane.normal) < EDGE_PLANE_EPSILON && std::fabs(b * plane.normal) < EDGE_PLANE_EPSILON;
        };
        const auto found = std::find_if(so.silPlanes.begin(), so.silPlanes.end(), holds);
        if (found != so.silPlanes.end()) {
            found->edges.insert(found->edges.begin(), e);
            continue;
        }
        silPlane_t plane;
        // The first edge fixes which way the plane faces. Later edges may run the other way, so
        // EmitSilPlaneTris sorts the walls by facing.
        plane.normal = b.Cross(a);
        plane.normal.Normalize();
        plane.edges.push_back(e);
        so.silPlanes.push_back(plane);
    }
}

// A fraction of 0 gives from and 1 gives to. The result may be an existing vertex within the merge
// distance, even one of the two ends, so a cut can leave a piece with equal corners.
int NewUniqueBetween(int from, int to, float f) {
    const zkVec3& a = so.uniqued[from];
    const zkVec3& b = so.uniqued[to];
    return so.uniqued.Find(a + f * (b - a));
}

// Declared early because the two split functions and this one call each other.
void FragmentSilQuad(silQuad_t quad, silPlane_t& plane, size_t firstCheck, size_t skip);

// Cuts the quad where the split plane through a check vertex separates its
// two sides; the part on the positive side is fragmented on its own.
void SplitQuadAtVertex(silQuad_t& quad, silPlane_t& plane, const silEdge_t& check, int k, size_t nextCheck,
                       size_t skip) {
    const zkVec3& c = so.uniqued[check.index[k]];
    // The split plane holds the light, the check vertex and the wall plane's normal, so it cuts
    // the wall along the ray through that vertex.
    zkVec3 split = c.Cross(plane.normal);
    // The vertex lies almost in the wall plane, so the length is close to its distance from the
    // light. Nearer than about 0.9 the cut is not tried.
    if (split.Normalize() < 0.9f) {
        return;
    }
    // Turns the plane so that the rest of the check edge is on the negative side. The positive
    // part is then the one beyond the edge's end.
    if (so.uniqued[check.index[1 - k]] * split > 0.0f) {
        split = -split;
    }
    const float dn0 = so.uniqued[quad.nearV[0]] * split;
    const float df0 = so.uniqued[quad.farV[0]] * split;
    const float df1 = so.uniqued[quad.farV[1]] * split;
    const float dn1 = so.uniqued[quad.nearV[1]] * split;
    // One side of the quad must be clearly positive and the other clearly negative; a side within
    // 0.1 of the plane is not cut.
    const bool firstPositive = dn0 > EDGE_PLANE_EPSILON && df0 > EDGE_PLANE_EPSILON && dn1 < -EDGE_PLANE_EPSILON &&
                               df1 < -EDGE_PLANE_EPSILON;
    const bool secondPositive = dn0 < -EDGE_PLANE_EPSILON && df0 < -EDGE_PLANE_EPSILON &&
                                dn1 > EDGE_PLANE_EPSILON && df1 > EDGE_PLANE_EPSILON;
    if (!firstPositive && !secondPositive) {
        return;
    }
    // Distances of 3 and -1 give 3 / 4 = 0.75. Writing the test below as a negation also catches a
    // NaN.
    const float f = df0 / (df0 - df1);
    if (!(f > 0.0001f && f < 0.9999f)) {
        common->Error("Bad silQuad fraction");
    }
    const int nearMid = NewUniqueBetween(quad.nearV[0], quad.nearV[1], f);
    const int farMid = NewUniqueBetween(quad.farV[0], quad.farV[1], f);
    const silQuad_t first = {{quad.nearV[0], nearMid}, {quad.farV[0], farMid}};
    const silQuad_t second = {{nearMid, quad.nearV[1]}, {farMid, quad.farV[1]}};
    // The outer part goes on with the following edges in its own call, while the caller continues
    // with the part left in quad.
    FragmentSilQuad(firstPositive ? first : second, plane, nextCheck, skip);
    quad = firstPositive ? second : first;
}

// Cuts off the part of the quad beyond the check edge's line in the plane.
void SplitQuadAtLine(silQuad_t& quad, silPlane_t& plane, const silEdge_t& check, size_t nextCheck, size_t skip) {
    const zkVec3& a = so.uniqued[check.index[0]];
    const zkVec3& b = so.uniqued[check.index[1]];
    // A direction within the wall plane, square to the check edge. Distances along it tell on
    // which side of the edge's line a corner lies.
    zkVec3 normal = (b - a).Cross(plane.normal);
    normal.Normalize();
    const float dist = normal * b;
    const float dn0 = so.uniqued[quad.nearV[0]] * normal - dist;
    const float df0 = so.uniqued[quad.farV[0]] * normal - dist;
    const float dn1 = so.uniqued[quad.nearV[1]] * normal - dist;
    const float df1 = so.uniqued[quad.farV[1]] * normal - dist;
    // Past this test the near and far corner lie on opposite sides, each at least 0.1 away, so the
    // division below is by 0.2 or more. Distances of 2 and -6 give a cut at 2 / 8 = 0.25.
    if ((dn0 < EDGE_PLANE_EPSILON && df0 < EDGE_PLANE_EPSILON) ||
        (dn0 > -EDGE_PLANE_EPSILON && df0 > -EDGE_PLANE_EPSILON)) {
        return;
    }
    const int cut0 = NewUniqueBetween(quad.nearV[0], quad.farV[0], dn0 / (dn0 - df0));
    const float f1 = dn1 / (dn1 - df1);
    // The other side was not tested for a crossing, so its fraction may fall outside the quad or
    // be a NaN; then the quad stays uncut.
    if (!(f1 >= 0.0f && f1 <= 1.0f)) {
        return;
    }
    const int cut1 = NewUniqueBetween(quad.nearV[1], quad.farV[1], f1);
    // The part away from the light is fragmented separately, and quad shrinks to the part next to
    // its near edge.
    FragmentSilQuad(silQuad_t{{cut0, cut1}, {quad.farV[0], quad.farV[1]}}, plane, nextCheck, skip);
    quad.farV[0] = cut0;
    quad.farV[1] = cut1;
}

// Fragments a side quad where the plane's other silhouette edges (newest
// first, from firstCheck on) cross it, so walls meet only at shared edges.
void FragmentSilQuad(silQuad_t quad, silPlane_t& plane, size_t firstCheck, size_t skip) {
    if (quad.nearV[0] == quad.nearV[1]) {
        return;
    }
    const size_t numEdges = plane.edges.size();
    // The recursive calls start at pos + 1, so the depth cannot exceed the number of edges. skip
    // is the edge that made the quad, which must not cut itself.
    for (size_t pos = firstCheck; pos < numEdges; pos++) {
        const silEdge_t check = plane.edges[pos];
        if (pos == skip || check.index[0] == check.index[1]) {
            continue;
        }
        SplitQuadAtVertex(quad, plane, check, 0, pos + 1, skip);
        SplitQuadAtVertex(quad, plane, check, 1, pos + 1, skip);
        SplitQuadAtLine(quad, plane, check, pos + 1, skip);
    }
    if (so.numSilQuads == MAX_SIL_QUADS) {
        common->Error("numSilQuads == MAX_SIL_QUADS");
    }
    so.numSilQuads++;
    plane.fragmentedQuads.push_back(quad);
}

// near must be the vertex count from before the projection. Vertices made by the cuts come after
// the far copies and leave both ranges unchanged.
void FragmentSilQuads(int near) {
    so.numSilQuads = 0;
    for (silPlane_t& plane : so.silPlanes) {
        for (size_t i = 0; i < plane.edges.size(); i++) {
            const silEdge_t e = plane.edges[i];
            if (e.index[0] == e.index[1]) {
                common->Error("FragmentSilQuads: degenerate edge");
            }
            FragmentSilQuad(silQuad_t{{e.index[0], e.index[1]}, {near + e.index[0], near + e.index[1]}}, plane, 0, i);
        }
    }
}

// The walls of each silhouette plane as triangles, split by which way they
// face; at level 5 each side is re-triangulated before its indexes go out.
void EmitSilPlaneTris(optimizedShadow_t& ret, int& n, int maxIndexes) {
    for (const silPlane_t& plane : so.silPlanes) {
        areaGroupList_t sides(2);
        sides[0].planeNum = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(plane.normal.x, plane.normal.y, plane.normal.z, 0));
        sides[1].planeNum = dmapGlobals.mapPlanes.FindFloatPlane(
            zkPlane(-plane.normal.x, -plane.normal.y, -plane.normal.z, 0));
        const auto nearKey = [](int from, int to) {
            return (static_cast<uint64_t>(from) << 32) | static_cast<uint32_t>(to);
        };
        // Counts directed near edges. Two pieces running opposite ways over one near edge each
        // find the other, so both are left out.
        std::unordered_map<uint64_t, int> nearEdges;
        for (const silQuad_t& q : plane.fragmentedQuads) {
            nearEdges[nearKey(q.nearV[0], q.nearV[1])]++;
        }
        for (const silQuad_t& q : plane.fragmentedQuads) {
            // A piece whose near corners merged into one is its own reverse;
            // only another quad running back over its near edge cancels it.
            const auto reversed = nearEdges.find(nearKey(q.nearV[1], q.nearV[0]));
            const int self = q.nearV[0] == q.nearV[1] ? 1 : 0;
            if (reversed != nearEdges.end() && reversed->second > self) {
                continue;
            }
            // Both triangles share the diagonal from nearV[0] to farV[1], in the same corner order
            // as the plain walls in EmitShadow.
            const int corners[2][3] = {{q.nearV[0], q.nearV[1], q.farV[1]}, {q.farV[0], q.nearV[0], q.farV[1]}};
            dmapTri_t tris[2];
            for (int t = 0; t < 2; t++) {
                for (int k = 0; k < 3; k++) {
                    tris[t].v[k].xyz = so.uniqued[corners[t][k]];
                }
            }
            const zkVec3* v = &so.uniqued[corners[0][0]];
            const zkVec3 facing = (so.uniqued[corners[0][2]] - *v).Cross(so.uniqued[corners[0][1]] - *v);
            areaGroup_t& side = facing * plane.normal > 0.0f ? sides[0] : sides[1];
            side.triList.push_back(tris[0]);
            side.triList.push_back(tris[1]);
        }
        for (areaGroup_t& side : sides) {
            if (dmapGlobals.shadowOptLevel >= 5 && !side.triList.empty()) {
                // The side is moved into a list of its own so that the other side takes no part in
                // the merge.
                areaGroupList_t alone;
                alone.push_back(std::move(side));
                OptimizeAreaGroups(alone);
                side = std::move(alone.front());
            }
            for (const dmapTri_t& tri : side.triList) {
                // A re-triangulated side may hold a different number of triangles than was
                // estimated, so the room is checked for each one.
                if (n + 3 > maxIndexes) {
                    common->Error("maxRetIndexes exceeded");
                }
                for (const zkDrawVert& corner : tri.v) {
                    // Corners get their numbers back by position. A corner not near a known vertex
                    // is added, so the vertex count is final only after this.
                    ret.indexes[n++] = so.uniqued.Find(corner.xyz);
                }
            }
        }
    }
    so.silPlanes.clear();
}

optimizedShadow_t EmitShadow(int near, const zkVec3& origin) {
    optimizedShadow_t ret;
    const int numTris = static_cast<int>(so.outputTris.size());
    ret.numFrontCapIndexes = ret.numRearCapIndexes = 3 * numTris;
    const bool silPlanes = dmapGlobals.shadowOptLevel >= 4;
    // A plain wall takes exactly 6 indexes. A quad also needs 6, and the 12 leave room for a
    // re-triangulated side to grow.
    const int sideEstimate = silPlanes ? 12 * so.numSilQuads : 6 * static_cast<int>(so.silEdges.size());
    const int maxIndexes = 6 * numTris + sideEstimate;
    // Both buffers pass to the caller inside ret. The minimum of 1 avoids a request for zero
    // bytes.
    ret.indexes = static_cast<int*>(Mem_Alloc(std::max(1, maxIndexes) * static_cast<int>(sizeof(int))));
    int n = 0;
    for (const shadowTri_t& tri : so.outputTris) {
        // The front cap goes out in reverse of the stored corner order and the rear cap in stored
        // order, so the two face opposite ways.
        ret.indexes[n++] = tri.index[2];
        ret.indexes[n++] = tri.index[1];
        ret.indexes[n++] = tri.index[0];
    }
    for (const shadowTri_t& tri : so.outputTris) {
        for (int k = 0; k < 3; k++) {
            ret.indexes[n++] = near + tri.index[k];
        }
    }
    if (silPlanes) {
        EmitSilPlaneTris(ret, n, maxIndexes);
    } else {
        for (const silEdge_t& e : so.silEdges) {
            const int a = e.index[0];
            const int b = e.index[1];
            // With near = 10, edge 2 to 3 gives 2 3 13 and 12 2 13. RemoveMatchedQuads recognises
            // quads by this layout.
            const int wall[6] = {a, b, near + b, near + a, a, near + b};
            std::copy(wall, wall + 6, ret.indexes + n);
            n += 6;
        }
    }
    ret.totalIndexes = n;
    ret.numSilPlaneIndexes = n - ret.numFrontCapIndexes - ret.numRearCapIndexes;
    // Read after the walls are emitted, since those may still add vertices.
    ret.numVerts = so.uniqued.Num();
    ret.verts = static_cast<zkVec3*>(Mem_Alloc(std::max(1, ret.numVerts) * static_cast<int>(sizeof(zkVec3))));
    for (int i = 0; i < ret.numVerts; i++) {
        ret.verts[i] = so.uniqued[i] + origin;
    }
    return ret;
}

}  // namespace

optimizedShadow_t SuperOptimizeOccluders(const zkVec4* verts, const int* indexes, int numIndexes,
                                         const zkPlane& projectionPlane, const zkVec3& projectionOrigin) {
    const busyGuard_t guard("SuperOptimizeOccluders");
    ClipOccluders(verts, indexes, numIndexes, projectionOrigin);
    if (dmapGlobals.shadowOptLevel >= 2) {
        OptimizeOutputTris();
    }
    // Numbering starts from an empty table after the triangles are final, so the numbers below
    // near are exactly the cap vertices.
    so.uniqued.Reset(MAX_UNIQUED);
    for (shadowTri_t& tri : so.outputTris) {
        for (int k = 0; k < 3; k++) {
            tri.index[k] = so.uniqued.Find(tri.v[k]);
        }
    }
    GenerateSilEdges();
    const int near = so.uniqued.Num();
    ProjectUniqued(projectionOrigin, projectionPlane);
    // Below level 4 no step sets this count, so it is cleared here and not left over from an
    // earlier run.
    so.numSilQuads = 0;
    if (dmapGlobals.shadowOptLevel >= 4) {
        GenerateSilPlanes();
        FragmentSilQuads(near);
    }
    optimizedShadow_t ret = EmitShadow(near, projectionOrigin);
    so.uniqued.Reset(0);
    return ret;
}

namespace {

// Cuts out every side quad whose partner, later in the side walls, runs the
// other way over the same edge. Partners are found through their edge key;
// taking the first unremoved later quad gives what a forward search would.
int RemoveMatchedQuads(const int* idx, int numSideIndexes, std::vector<bool>& removed) {
    const auto key = [](int a, int b, int c, int d) {
        return (static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(b) << 48) ^
               (static_cast<uint64_t>(c) << 24) ^ static_cast<uint64_t>(d);
    };
    const int numQuads = numSideIndexes / 6;
    std::unordered_map<uint64_t, std::vector<int>> byEdge;
    for (int j = 0; j < numQuads; j++) {
        const int* q = idx + 6 * j;
        // Stored under the key its partner will look up: 3 2 12 13 3 12 is filed where 2 3 13 12 2
        // 13 searches.
        byEdge[key(q[1], q[0], q[3], q[5])].push_back(j);
    }
    removed.assign(static_cast<size_t>(numQuads), false);
    int count = 0;
    for (int i = 0; i < numQuads; i++) {
        const int* q = idx + 6 * i;
        // A pair of triangles not laid out as one quad has no single edge to match and is left
        // alone.
        if (removed[static_cast<size_t>(i)] || q[0] != q[4] || q[2] != q[5]) {
            continue;
        }
        const auto found = byEdge.find(key(q[0], q[1], q[2], q[3]));
        if (found == byEdge.end()) {
            continue;
        }
        for (int j : found->second) {
            const int* p = idx + 6 * j;
            // Different quads may share a key, so the vertices are compared too. The list is
            // ascending, so the first hit is the earliest later partner.
            if (j <= i || removed[static_cast<size_t>(j)] || p[1] != q[0] || p[0] != q[1] || p[3] != q[2] ||
                p[5] != q[3]) {
                continue;
            }
            removed[static_cast<size_t>(i)] = removed[static_cast<size_t>(j)] = true;
            count++;
            break;
        }
    }
    // A matched pair is two quads of 6 indexes.
    return count * 12;
}

}  // namespace

void CleanupOptimizedShadowTris(triSurface_t* tri) {
    const busyGuard_t guard("CleanupOptimizedShadowTris");
    // Checked before anything is changed, as the remap below is read without a test.
    for (int i = 0; i < tri->numIndexes; i++) {
        if (tri->indexes[i] < 0 || tri->indexes[i] >= tri->numVerts) {
            common->Error("CleanupOptimizedShadowTris: index out of range");
        }
    }
    // The old vertex count is room enough, because an input vertex adds at most one entry.
    so.uniqued.Reset(tri->numVerts);
    std::vector<int> remap(static_cast<size_t>(tri->numVerts));
    for (int i = 0; i < tri->numVerts; i++) {
        const shadowVertex_t& v = tri->shadowVertexes[i];
        remap[static_cast<size_t>(i)] = so.uniqued.Find(zkVec3(v.x, v.y, v.z));
    }
    tri->numVerts = so.uniqued.Num();
    for (int i = 0; i < tri->numVerts; i++) {
        tri->shadowVertexes[i] = shadowVertex_t{so.uniqued[i].x, so.uniqued[i].y, so.uniqued[i].z, 1.0f};
    }
    so.uniqued.Reset(0);
    for (int i = 0; i < tri->numIndexes; i++) {
        tri->indexes[i] = remap[static_cast<size_t>(tri->indexes[i])];
    }

    std::vector<bool> removedQuads;
    // Expects the side walls first in the index list, then the rear cap, then the front cap. Quads
    // are removed before single triangles, since dropping one triangle would break the grouping by
    // six.
    const int quadIndexes = RemoveMatchedQuads(tri->indexes, tri->shadowIndexesWithoutCaps, removedQuads);
    int n = 0;
    for (int i = 0; i < tri->numIndexes; i++) {
        const size_t quad = static_cast<size_t>(i / 6);
        if (i < tri->shadowIndexesWithoutCaps && quad < removedQuads.size() && removedQuads[quad]) {
            continue;
        }
        tri->indexes[n++] = tri->indexes[i];
    }
    tri->numIndexes = n;
    // The walls are part of both counts, so both shrink by the same amount.
    tri->shadowIndexesWithoutCaps -= quadIndexes;
    tri->shadowIndexesWithoutFrontCap -= quadIndexes;

    int degenerate = 0;
    // The limits are copied because the counts fall during the loop while i still runs over old
    // positions. With limits 12 and 18, a triangle dropped at 6 lowers both counts, one at 15 only
    // the second, one at 18 neither.
    const int sideEnd = tri->shadowIndexesWithoutCaps;
    const int rearEnd = tri->shadowIndexesWithoutFrontCap;
    n = 0;
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const int* t = tri->indexes + i;
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
            degenerate++;
            tri->shadowIndexesWithoutCaps -= i < sideEnd ? 3 : 0;
            tri->shadowIndexesWithoutFrontCap -= i < rearEnd ? 3 : 0;
            continue;
        }
        // Source and target are the same place until something has been dropped, so memmove is
        // used and not memcpy.
        std::memmove(tri->indexes + n, t, 3 * sizeof(int));
        n += 3;
    }
    tri->numIndexes = n;
    if (degenerate > 0) {
        common->Printf("removed %i degenerate triangles from shadow\n", degenerate);
    }
}
