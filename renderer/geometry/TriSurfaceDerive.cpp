// Derivation of everything shadows and lighting need from a surface's bare
// vertices and indexes: range checks, silhouette remap and edges, degenerate
// removal, mirrored-vertex split, duplicate pairs, dominant triangles,
// planes, normals, tangents and bounds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "baselib/containers/TextHash.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/TriSurfacePools.h"
#include "renderer/trace/LocalTraceTree.h"

namespace {

// Positions hash into at least this many buckets; larger surfaces get one
// bucket per vertex so chains stay short.
constexpr int MIN_POSITION_BUCKETS = 1024;
// Buckets of the silhouette-edge hash: one per edge the table can hold, so
// chains stay short however full it gets.
constexpr int SIL_EDGE_BUCKETS = MAX_SIL_EDGES;
// Smallest area and length the dominant-triangle scales divide by.
constexpr float MIN_DOMINANT_DIVISOR = 0.001f;
// Texture-space area below which a triangle contributes no tangents.
constexpr float MIN_TEXTURE_AREA = 1e-20f;

// Reusable heap scratch: sized by the surface, kept between calls.
template <class T>
T* Scratch(std::vector<T>& buffer, int count, const T& fill) {
    // The refill can move the storage, so a pointer from an earlier call on the same buffer is
    // dead. Two arrays needed at the same time must come from different buffers.
    buffer.assign(static_cast<size_t>(std::max(count, 0)), fill);
    return buffer.data();
}

std::vector<int> positionBuckets;
std::vector<int> positionChain;
// Shared by the mirror split, the duplicate search and the dominant-triangle choice. These run one
// after another and keep nothing in it between them.
std::vector<int> intScratch;
std::vector<uint8_t> polarityScratch;
std::vector<zkPlane> planeScratch;
std::vector<triTangentFrame_t> frameScratch;

// The global silhouette-edge set.
struct silEdgeTable_t {
    silhouetteEdge_t* edges = nullptr;  // MAX_SIL_EDGES entries
    std::vector<int> buckets;           // SIL_EDGE_BUCKETS heads, -1 when empty
    std::vector<int> chain;             // MAX_SIL_EDGES links
    int numEdges = 0;
    // Real triangle numbers run from 0 to one below this count, so the count itself can stand in
    // tri2 for "no second triangle".
    int unmatchedMarker = 0;  // the triangle count of the surface being processed
    silEdgeStats_t stats{};
};
silEdgeTable_t silEdgeTable;

// Equal floats give equal keys (-0 and 0 included); the bit pattern is used
// instead of a truncation to int, which is undefined for huge values and NaN.
uint32_t FloatKey(float value) {
    if (value == 0.0f) {
        return 0;
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Whole-number coordinates have all-zero low mantissa bits, so the bits are
// mixed down before the bucket mask keeps only the low ones.
uint32_t PositionKey(const zkVec3& p) {
    return zkTextHash::Avalanche(FloatKey(p.x) * 73856093u ^ FloatKey(p.y) * 19349663u ^ FloatKey(p.z) * 83492791u);
}

// Returns a power of two, because the caller masks with the count minus one. 3000 vertices give
// 4096 buckets; 1024 or fewer give 1024.
int BucketCountFor(int count) {
    int buckets = MIN_POSITION_BUCKETS;
    while (buckets < count) {
        buckets <<= 1;
    }
    return buckets;
}

// Twice the signed area in texture space; the sign tells which way the texture runs across the
// triangle. Corners at (0,0), (1,0), (0,1) give 1, and swapping the last two gives -1.
float TextureArea(const zkDrawVert* verts, const int* tri) {
    const zkVec2& a = verts[tri[0]].st;
    const zkVec2& b = verts[tri[1]].st;
    const zkVec2& c = verts[tri[2]].st;
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Both directions of an edge share a bucket, so a chain holds every entry of
// one vertex pair, newest first, whatever else hashes there: the matching
// and counting along it are those of any key that is a function of the
// pair. Keyed by the lower vertex: a chain holds the few edges that start
// there, and neighbouring triangles touch neighbouring buckets, where the
// plain sum a + b piles a grid's edges into the same few chains.
int SilEdgeKey(int a, int b) {
    return std::min(a, b) & (SIL_EDGE_BUCKETS - 1);
}

// Entries are made in triangle order, so tri1 never decreases along the
// table and one triangle makes at most three entries: ordering each run of
// equal tri1 by tri2 gives what a stable sort by (tri1, tri2) gives.
void SortSilEdges(silhouetteEdge_t* edges, int numEdges) {
    for (int i = 1; i < numEdges; i++) {
        const silhouetteEdge_t edge = edges[i];
        int j = i;
        // Stops at the first entry of another tri1, so an entry moves at most within its own
        // triangle's run of three.
        while (j > 0 && edges[j - 1].tri1 == edge.tri1 && edges[j - 1].tri2 > edge.tri2) {
            edges[j] = edges[j - 1];
            j--;
        }
        edges[j] = edge;
    }
}

// Looks for an open entry running the opposite way and closes it, or else makes a new one. For
// triangles (0,1,2) and (2,1,3), edge 2-1 of the second closes 1-2 of the first, and the pair ends
// with five entries, four of them open.
void R_RegisterSilEdge(int a, int b, int triangle) {
    // An edge between two corners at the same position has no length. Such edges do reach here
    // from R_BuildDeformSetup, which keeps degenerate triangles.
    if (a == b) {
        return;
    }
    silEdgeTable_t& table = silEdgeTable;
    const int key = SilEdgeKey(a, b);
    for (int e = table.buckets[key]; e >= 0 && e < MAX_SIL_EDGES; e = table.chain[e]) {
        silhouetteEdge_t& edge = table.edges[e];
        if (edge.vert1 == a && edge.vert2 == b) {
            table.stats.numDuplicatedEdges++;
        } else if (edge.vert1 == b && edge.vert2 == a) {
            // Closes the first open partner found. If the partner already has its second triangle,
            // this is a third one on the edge: it is counted, the search goes on, and a new entry
            // is made when no open partner turns up.
            if (edge.tri2 == table.unmatchedMarker) {
                edge.tri2 = triangle;
                return;
            }
            table.stats.numTripledEdges++;
        }
    }
    // Checked after the search, so a full table can still close the entries it holds.
    if (table.numEdges == MAX_SIL_EDGES) {
        common->DeveloperWarning("MAX_SIL_EDGES");
        return;
    }
    const int e = table.numEdges++;
    // The link is written as the entry is made, which is why stale links from an earlier surface
    // need no clearing.
    table.chain[e] = table.buckets[key];
    table.buckets[key] = e;
    table.edges[e] = silhouetteEdge_t{triangle, table.unmatchedMarker, a, b};
}

// Empties only the buckets the previous surface used.
void ResetSilEdgeTable(int numTris) {
    silEdgeTable_t& table = silEdgeTable;
    for (int e = 0; e < table.numEdges; e++) {
        table.buckets[SilEdgeKey(table.edges[e].vert1, table.edges[e].vert2)] = -1;
    }
    table.numEdges = 0;
    table.stats = silEdgeStats_t{};
    table.unmatchedMarker = numTris;
}

void DuplicateNormals(triSurface_t* tri) {
    const int* pairs = tri->duplicatePairs;
    for (int i = 0; i < tri->numDuplicatePairs; i++) {
        tri->verts[pairs[2 * i]].normal += tri->verts[pairs[2 * i + 1]].normal;
    }
    for (int i = 0; i < tri->numDuplicatePairs; i++) {
        tri->verts[pairs[2 * i + 1]].normal = tri->verts[pairs[2 * i]].normal;
    }
}

}  // namespace

// May be called again on a live table: the edge array is kept, while buckets and links are
// refilled.
void R_InitSilEdgeTable() {
    if (silEdgeTable.edges == nullptr) {
        silEdgeTable.edges = static_cast<silhouetteEdge_t*>(R_StaticAlloc(MAX_SIL_EDGES * sizeof(silhouetteEdge_t)));
    }
    silEdgeTable.buckets.assign(SIL_EDGE_BUCKETS, -1);
    silEdgeTable.chain.assign(MAX_SIL_EDGES, -1);
    silEdgeTable.numEdges = 0;
}

void R_ShutdownSilEdgeTable() {
    R_StaticFree(silEdgeTable.edges);
    silEdgeTable.edges = nullptr;
    // Assigning an empty vector gives the storage back, where clear() would keep its capacity. A
    // null edges pointer afterwards lets R_FindSilhouetteEdges set the table up again.
    silEdgeTable.buckets = std::vector<int>();
    silEdgeTable.chain = std::vector<int>();
    silEdgeTable.numEdges = 0;
}

silEdgeStats_t R_LastSilEdgeStats() {
    return silEdgeTable.stats;
}

// Comes first in the derivation, since the later steps use the indexes as array subscripts with no
// test of their own. An empty surface passes.
void R_RangeCheckIndexes(const triSurface_t* tri) {
    if (tri->numIndexes < 0) {
        common->Error("R_RangeCheckIndexes: numIndexes < 0");
    }
    if (tri->numVerts < 0) {
        common->Error("R_RangeCheckIndexes: numVerts < 0");
    }
    if (tri->numIndexes % 3 != 0) {
        common->Error("R_RangeCheckIndexes: numIndexes %% 3");
    }
    for (int i = 0; i < tri->numIndexes; i++) {
        if (tri->indexes[i] < 0 || tri->indexes[i] >= tri->numVerts) {
            common->Error("R_RangeCheckIndexes: index out of range");
        }
    }
}

void R_BoundTriSurf(triSurface_t* tri) {
    simdProcessor->MinMaxVerts(tri->bounds.min, tri->bounds.max, tri->verts, tri->numVerts);
}

// Gives for every vertex the number of the first vertex at exactly the same position, or its own
// number if there is none. Positions are compared exactly, without a tolerance, so a shared hash
// bucket cannot join different points.
int* R_MapEqualPositions(const triSurface_t* tri) {
    const int numVerts = std::max(tri->numVerts, 0);
    int* remap = static_cast<int*>(R_ClearedStaticAlloc(numVerts * static_cast<int>(sizeof(int))));
    // With the cvar off each vertex stands for itself, so triangles that meet at a seam of split
    // vertices no longer share silhouette edges there.
    if (!r_useSilRemap.GetBool()) {
        for (int v = 0; v < numVerts; v++) {
            remap[v] = v;
        }
        return remap;
    }
    const int numBuckets = BucketCountFor(numVerts);
    int* buckets = Scratch(positionBuckets, numBuckets, -1);
    int* chain = Scratch(positionChain, numVerts, -1);
    for (int v = 0; v < numVerts; v++) {
        const zkVec3& p = tri->verts[v].xyz;
        const int key = static_cast<int>(PositionKey(p) & static_cast<uint32_t>(numBuckets - 1));
        remap[v] = v;
        for (int other = buckets[key]; other >= 0; other = chain[other]) {
            const zkVec3& q = tri->verts[other].xyz;
            // A position holding a NaN equals nothing, itself included, so such a vertex maps to
            // itself.
            if (q.x == p.x && q.y == p.y && q.z == p.z) {
                remap[v] = other;
                break;
            }
        }
        // Chains hold first occurrences alone. A remap target therefore maps to itself, and one
        // lookup is enough to reach the final vertex.
        if (remap[v] == v) {
            chain[v] = buckets[key];
            buckets[key] = v;
        }
    }
    return remap;
}

// The result runs parallel to the index array, one entry per corner and not per vertex. Whatever
// later moves or drops indexes must do the same here, as R_DropDegenerateTriangles does.
void R_BuildSilRemap(triSurface_t* tri) {
    R_FreeTriSurfSilRemap(tri);
    int* remap = R_MapEqualPositions(tri);
    tri->silRemap = triSurfacePools.silIndexes.Alloc(tri->numIndexes);
    if (tri->silRemap != nullptr) {
        for (int i = 0; i < tri->numIndexes; i++) {
            tri->silRemap[i] = remap[tri->indexes[i]];
        }
    }
    R_StaticFree(remap);
}

void R_DropDegenerateTriangles(triSurface_t* tri) {
    // The remapped corners also catch triangles whose vertices differ in number but lie at the
    // same position; the plain indexes would miss those.
    const int* test = tri->silRemap != nullptr ? tri->silRemap : tri->indexes;
    int kept = 0;
    int removed = 0;
    // One compaction pass keeps the order that moving the rest down per
    // removed triangle would give.
    for (int i = 0; i < tri->numIndexes; i += 3) {
        const int a = test[i];
        const int b = test[i + 1];
        const int c = test[i + 2];
        if (a == b || b == c || a == c) {
            removed++;
            continue;
        }
        for (int k = 0; k < 3; k++) {
            // kept is never ahead of i, so copying forward in place overwrites no triangle that is
            // still to be read. Both arrays move together to stay parallel.
            tri->indexes[kept + k] = tri->indexes[i + k];
            if (tri->silRemap != nullptr) {
                tri->silRemap[kept + k] = tri->silRemap[i + k];
            }
        }
        kept += 3;
    }
    tri->numIndexes = kept;
    if (removed > 0) {
        common->Printf("removed %i degenerate triangles\n", removed);
    }
}

// Needs silRemap, since edges are matched by position and not by vertex number. Call it before
// triangles are reordered: tri1 and tri2 are triangle numbers in the current index order.
void R_FindSilhouetteEdges(triSurface_t* tri) {
    if (silEdgeTable.edges == nullptr) {
        R_InitSilEdgeTable();
    }
    const int numTris = tri->numIndexes / 3;
    ResetSilEdgeTable(numTris);
    for (int t = 0; t < numTris; t++) {
        const int* corners = tri->silRemap + 3 * t;
        R_RegisterSilEdge(corners[0], corners[1], t);
        R_RegisterSilEdge(corners[1], corners[2], t);
        R_RegisterSilEdge(corners[2], corners[0], t);
    }
    const silEdgeStats_t& stats = silEdgeTable.stats;
    if (stats.numDuplicatedEdges != 0 || stats.numTripledEdges != 0) {
        common->DeveloperWarning("%i duplicated edge directions, %i tripled edges", stats.numDuplicatedEdges,
                                 stats.numTripledEdges);
    }
    silhouetteEdge_t* edges = silEdgeTable.edges;
    // Sorts in the global table itself, which breaks its chains; no edge may be registered after
    // this until the next reset. In the two-triangle example the closed edge (0, 1) moves ahead of
    // the open ones, whose tri2 is 2.
    SortSilEdges(edges, silEdgeTable.numEdges);
    tri->closedHull = std::none_of(edges, edges + silEdgeTable.numEdges,
                                   [numTris](const silhouetteEdge_t& edge) { return edge.tri2 == numTris; });
    tri->numSilEdges = silEdgeTable.numEdges;
    tri->silhouetteEdges = triSurfacePools.silEdges.Alloc(silEdgeTable.numEdges);
    if (tri->silhouetteEdges != nullptr) {
        std::memcpy(tri->silhouetteEdges, edges, sizeof(silhouetteEdge_t) * silEdgeTable.numEdges);
    }
}

// Gives a vertex used by both normal and mirrored triangles a copy of its own for the mirrored
// ones, so tangents of opposite direction are not summed into one vertex. Indexes change but
// silRemap does not, and it goes on naming the original positions.
void R_SplitMirroredVertices(triSurface_t* tri) {
    constexpr uint8_t POSITIVE = 1;
    constexpr uint8_t NEGATIVE = 2;
    const int numVerts = tri->numVerts;
    uint8_t* polarity = Scratch(polarityScratch, numVerts, uint8_t{0});
    int* copyIndex = Scratch(intScratch, numVerts, 0);
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        // A zero area counts as positive. The test below uses the same comparison, so a triangle
        // is judged alike in both passes.
        const uint8_t flag = TextureArea(tri->verts, tri->indexes + i) < 0.0f ? NEGATIVE : POSITIVE;
        for (int k = 0; k < 3; k++) {
            polarity[tri->indexes[i + k]] |= flag;
        }
    }
    int total = numVerts;
    for (int v = 0; v < numVerts; v++) {
        if (polarity[v] == (POSITIVE | NEGATIVE)) {
            // Copies are numbered from numVerts up in vertex order: with 8 vertices, if 2 and 5
            // need copies, they get 8 and 9. A copy number is thus never 0, which lets 0 mean "no
            // copy".
            copyIndex[v] = total++;
        }
    }
    tri->numMirrorCopies = total - numVerts;
    if (tri->numMirrorCopies == 0) {
        tri->mirrorSourceVerts = nullptr;
        return;
    }
    tri->mirrorSourceVerts = triSurfacePools.mirrorVerts.Alloc(tri->numMirrorCopies);
    // The array may move here, so vertex pointers taken before the split are dead.
    tri->verts = tri->verts == nullptr ? triSurfacePools.verts.Alloc(total)
                                       : triSurfacePools.verts.Resize(tri->verts, total);
    int numCopies = 0;
    for (int v = 0; v < numVerts; v++) {
        if (copyIndex[v] != 0) {
            tri->verts[copyIndex[v]] = tri->verts[v];
            // Entry i names the source of vertex numVerts + i, in the count from before the split.
            // Code that rebuilds the vertices of a deforming model can rely on that order.
            tri->mirrorSourceVerts[numCopies++] = v;
        }
    }
    tri->numVerts = total;
    for (int j = 0; j < tri->numIndexes; j++) {
        const int v = tri->indexes[j];
        // Earlier corners of this triangle may already point at copies. A copy has the same
        // texture coordinates as its source, so the area keeps its sign for the remaining corners.
        if (v < numVerts && copyIndex[v] != 0 && TextureArea(tri->verts, tri->indexes + j - j % 3) < 0.0f) {
            tri->indexes[j] = copyIndex[v];
        }
    }
}

// Runs after the mirror split so the copies are found too. If vertex 5 was copied to 8, the
// corners using 8 still have 5 in silRemap, which gives the pair (8, 5).
void R_FindDuplicateVertices(triSurface_t* tri) {
    int* remap = Scratch(intScratch, tri->numVerts, 0);
    // Vertices that no triangle uses keep their own number and so form no pair.
    for (int v = 0; v < tri->numVerts; v++) {
        remap[v] = v;
    }
    for (int j = 0; j < tri->numIndexes; j++) {
        remap[tri->indexes[j]] = tri->silRemap[j];
    }
    int numPairs = 0;
    for (int v = 0; v < tri->numVerts; v++) {
        numPairs += remap[v] != v ? 1 : 0;
    }
    tri->numDuplicatePairs = numPairs;
    tri->duplicatePairs = triSurfacePools.dupVerts.Alloc(2 * numPairs);
    if (tri->duplicatePairs == nullptr) {
        return;
    }
    int pair = 0;
    for (int v = 0; v < tri->numVerts; v++) {
        if (remap[v] != v) {
            tri->duplicatePairs[2 * pair] = v;
            tri->duplicatePairs[2 * pair + 1] = remap[v];
            pair++;
        }
    }
}

// Picks for each vertex the largest triangle that touches it and stores the other two corners and
// the scales for its tangents. Run it after the mirror split, so that copies get their own entry
// and the indexes are final.
void R_ChooseDominantTriangles(triSurface_t* tri) {
    // The (vertex, triangle) pairs in vertex order, index order kept within a
    // vertex: a counting sort, stable like the comparison sort it replaces.
    const int numVerts = tri->numVerts;
    std::vector<int> start(static_cast<size_t>(numVerts) + 1, 0);
    for (int j = 0; j < tri->numIndexes; j++) {
        start[tri->indexes[j] + 1]++;
    }
    // Running sums turn the counts into ranges: the triangles of v lie from start[v] up to start[v
    // + 1]. Indexes 0 1 2 2 1 3 give starts 0, 1, 3, 5, 6.
    for (int v = 0; v < numVerts; v++) {
        start[v + 1] += start[v];
    }
    int* sortedTris = Scratch(intScratch, tri->numIndexes, 0);
    // A second set of cursors, because the loop below moves them forward while start must keep the
    // range beginnings.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int j = 0; j < tri->numIndexes; j++) {
        sortedTris[fill[tri->indexes[j]]++] = j / 3;
    }

    tri->dominantTriangles = triSurfacePools.dominantTris.Alloc(numVerts);
    if (tri->dominantTriangles == nullptr) {
        return;
    }
    // A vertex used by no triangle keeps this all-zero entry.
    std::memset(tri->dominantTriangles, 0, sizeof(dominantTriangle_t) * numVerts);
    for (int v = 0; v < numVerts; v++) {
        float maxArea = 0.0f;
        for (int p = start[v]; p < start[v + 1]; p++) {
            const int* corner = tri->indexes + 3 * sortedTris[p];
            const zkDrawVert& a = tri->verts[corner[0]];
            const zkDrawVert& b = tri->verts[corner[1]];
            const zkDrawVert& c = tri->verts[corner[2]];
            const zkVec3 d1 = b.xyz - a.xyz;
            const zkVec3 d2 = c.xyz - a.xyz;
            const float area = d2.Cross(d1).Length();
            // On equal areas the later triangle wins. With maxArea starting at 0 a flat triangle
            // is accepted too, so a vertex touched by any triangle with a finite area gets an
            // entry.
            if (area < maxArea) {
                continue;
            }
            maxArea = area;
            dominantTriangle_t& dominant = tri->dominantTriangles[v];
            // The other two corners are stored in winding order starting after v, so a normal
            // worked out from them faces the same way whichever corner v is.
            if (v == corner[0]) {
                dominant.cornerA = corner[1];
                dominant.cornerB = corner[2];
            } else if (v == corner[1]) {
                dominant.cornerA = corner[2];
                dominant.cornerB = corner[0];
            } else {
                dominant.cornerA = corner[0];
                dominant.cornerB = corner[1];
            }
            const float ds1 = b.st.x - a.st.x;
            const float dt1 = b.st.y - a.st.y;
            const float ds2 = c.st.x - a.st.x;
            const float dt2 = c.st.y - a.st.y;
            const float polarity = dt2 * ds1 - ds2 * dt1 > 0.0f ? 1.0f : -1.0f;
            const float sLength = (d1 * dt2 - d2 * dt1).Length();
            // With edges (2,0,0) and (0,2,0) and texture steps (1,0) and (0,1), area is 4 and
            // sLength is 2, so the scales come out as 0.5, 1 and 0.25. The minimum divisor keeps
            // flat or untextured triangles from dividing by zero.
            dominant.scales[0] = polarity / std::max(MIN_DOMINANT_DIVISOR, sLength);  // tangent scale
            dominant.scales[1] = polarity;
            dominant.scales[2] = 1.0f / std::max(MIN_DOMINANT_DIVISOR, area);  // inverse area
        }
    }
}

// Does nothing once tangentsDone is set, so code that changes the vertices must clear the flag to
// get new tangents.
void R_DeriveTriSurfTangents(triSurface_t* tri, bool allocPlanes) {
    if (tri->tangentsDone) {
        return;
    }
    // Dominant triangles need neither planes nor the summing over duplicates, so this path leaves
    // triPlanes and planesDone alone.
    if (tri->dominantTriangles != nullptr) {
        simdProcessor->ComputeTangentsFromDominantTris(tri->verts, tri->dominantTriangles, tri->numVerts);
        tri->tangentsDone = true;
        return;
    }
    renderSystemLocal.frameCounters.tangentIndexes += tri->numIndexes;
    R_FreeLocalTraceTree(tri);
    if (tri->triPlanes == nullptr && allocPlanes) {
        R_AllocTriSurfPlanes(tri, tri->numIndexes);
    }
    // The kernel writes face planes as it goes and needs room for them even when the surface keeps
    // none. The pool may also have returned null, hence the second test.
    zkPlane* planes = tri->triPlanes != nullptr ? tri->triPlanes
                                                : Scratch(planeScratch, tri->numIndexes / 3, zkPlane{});
    simdProcessor->ComputeTangents(planes, tri->verts, tri->numVerts, tri->indexes, tri->numIndexes);
    // Must stand between the two kernel calls: it combines normals across vertices at the same
    // position, and the sums are no longer of unit length until they are normalized.
    DuplicateNormals(tri);
    simdProcessor->NormalizeVertexTangents(tri->verts, tri->numVerts);
    tri->tangentsDone = true;
    tri->planesDone = true;
}

// Drops the trace tree even if the plane array is reused, since the values in it change.
void R_ComputeFacePlanes(triSurface_t* tri) {
    R_FreeLocalTraceTree(tri);
    if (tri->triPlanes == nullptr) {
        R_AllocTriSurfPlanes(tri, tri->numIndexes);
    }
    if (tri->triPlanes != nullptr) {
        simdProcessor->ComputeTrianglePlanes(tri->triPlanes, tri->verts, tri->numVerts, tri->indexes, tri->numIndexes);
    }
    tri->planesDone = true;
}

void R_ComputeTriTangentFrames(const triSurface_t* tri, triTangentFrame_t* frames) {
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const zkDrawVert& a = tri->verts[tri->indexes[i]];
        const zkDrawVert& b = tri->verts[tri->indexes[i + 1]];
        const zkDrawVert& c = tri->verts[tri->indexes[i + 2]];
        const zkVec3 d1 = b.xyz - a.xyz;
        const zkVec3 d2 = c.xyz - a.xyz;
        const float ds1 = b.st.x - a.st.x;
        const float dt1 = b.st.y - a.st.y;
        const float ds2 = c.st.x - a.st.x;
        const float dt2 = c.st.y - a.st.y;
        const float area = ds1 * dt2 - ds2 * dt1;
        zkVec3 tangents[2] = {zkVec3(0.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 0.0f)};
        // Too little texture area gives no usable direction, so both tangents stay zero and add
        // nothing to the vertex sums.
        if (std::fabs(area) >= MIN_TEXTURE_AREA) {
            const float sign = area < 0.0f ? -1.0f : 1.0f;
            // The usual division by the area is cut down to its sign, because the length is
            // normalized away below. With edges (2,0,0) and (0,2,0) and texture steps (-1,0) and
            // (0,1), the area is -1 and the first tangent becomes (-1,0,0), the way s grows.
            tangents[0] = (d1 * dt2 - d2 * dt1) * sign;
            tangents[1] = (d2 * ds1 - d1 * ds2) * sign;
            for (zkVec3& tangent : tangents) {
                if (tangent.Length() != 0.0f) {
                    tangent.Normalize();
                }
            }
        }
        triTangentFrame_t& frame = frames[i / 3];
        for (int k = 0; k < 2; k++) {
            frame.tangents[k][0] = tangents[k].x;
            frame.tangents[k][1] = tangents[k].y;
            frame.tangents[k][2] = tangents[k].z;
        }
    }
}

// For surfaces whose loaded normals are to be kept: they are read here and not changed. The
// vertices must already be split by mirroring, or opposite tangents would cancel in the sums.
void R_ComputeTangentsNoNormals(triSurface_t* tri) {
    triTangentFrame_t* frames = Scratch(frameScratch, tri->numIndexes / 3, triTangentFrame_t{});
    R_ComputeTriTangentFrames(tri, frames);
    for (int v = 0; v < tri->numVerts; v++) {
        tri->verts[v].tangents[0].Set(0.0f, 0.0f, 0.0f);
        tri->verts[v].tangents[1].Set(0.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const triTangentFrame_t& frame = frames[i / 3];
        for (int k = 0; k < 3; k++) {
            zkDrawVert& vert = tri->verts[tri->indexes[i + k]];
            for (int n = 0; n < 2; n++) {
                vert.tangents[n] += zkVec3(frame.tangents[n][0], frame.tangents[n][1], frame.tangents[n][2]);
            }
        }
    }
    for (int v = 0; v < tri->numVerts; v++) {
        zkDrawVert& vert = tri->verts[v];
        for (zkVec3& tangent : vert.tangents) {
            // Takes out the part along the normal, which must be of unit length for this to work.
            // With normal (0,0,1) a sum of (3,0,4) becomes (3,0,0) and then (1,0,0).
            tangent -= vert.normal * (vert.normal * tangent);
            if (tangent.Length() != 0.0f) {
                tangent.Normalize();
            }
        }
    }
    tri->tangentsDone = true;
}

// The order of steps matters. silRemap is needed by the degenerate test and the edge search,
// triangle numbers must be final before edges store them, and the split comes before duplicates
// and tangents, which have to cover the copies. unsmoothedTangents takes precedence over
// deriveNormals.
void R_CleanupTriangles(triSurface_t* tri, bool deriveNormals, bool findSilEdges, bool unsmoothedTangents) {
    R_RangeCheckIndexes(tri);
    R_BuildSilRemap(tri);
    R_DropDegenerateTriangles(tri);
    if (findSilEdges) {
        R_FindSilhouetteEdges(tri);
    }
    R_SplitMirroredVertices(tri);
    R_FindDuplicateVertices(tri);
    R_BoundTriSurf(tri);
    if (unsmoothedTangents) {
        R_ChooseDominantTriangles(tri);
        if (!tri->tangentsDone && tri->dominantTriangles != nullptr) {
            simdProcessor->ComputeTangentsFromDominantTris(tri->verts, tri->dominantTriangles, tri->numVerts);
            tri->tangentsDone = true;
        }
    } else if (deriveNormals) {
        R_DeriveTriSurfTangents(tri, true);
    } else {
        // The loader's normals stay in use here, so planes and tangents are worked out separately
        // instead of by the kernel that also derives normals.
        R_ComputeFacePlanes(tri);
        R_ComputeTangentsNoNormals(tri);
    }
}

// Runs the derivation once on a temporary surface and keeps just its topology. Degenerate
// triangles stay in, unlike in R_CleanupTriangles, so numIndexes matches the input.
deformSetup_t* R_BuildDeformSetup(int numVerts, const zkDrawVert* verts, int numIndexes, const int* indexes,
                                  bool unsmoothedTangents) {
    // The record lives on the stack and not in the record allocator, so it must not go through
    // R_ReleaseTriSurf, which would hand it to that allocator.
    triSurface_t tri{};
    tri.numVerts = numVerts;
    R_AllocStaticTriSurfVerts(&tri, numVerts);
    if (tri.verts != nullptr) {
        std::memcpy(static_cast<void*>(tri.verts), verts, sizeof(zkDrawVert) * numVerts);
    }
    tri.numIndexes = numIndexes;
    R_AllocStaticTriSurfIndexes(&tri, numIndexes);
    if (tri.indexes != nullptr) {
        std::memcpy(tri.indexes, indexes, sizeof(int) * numIndexes);
    }

    R_RangeCheckIndexes(&tri);
    R_BuildSilRemap(&tri);
    R_FindSilhouetteEdges(&tri);
    R_SplitMirroredVertices(&tri);
    R_FindDuplicateVertices(&tri);
    if (unsmoothedTangents) {
        R_ChooseDominantTriangles(&tri);
    }

    deformSetup_t* setup = static_cast<deformSetup_t*>(R_ClearedStaticAlloc(sizeof(deformSetup_t)));
    setup->numInputVerts = numVerts;
    // Includes the mirror copies. Whoever fills the vertices must supply numInputVerts of them and
    // then one for each mirrorSourceVerts entry.
    setup->numVerts = tri.numVerts;
    setup->numMirrorCopies = tri.numMirrorCopies;
    setup->mirrorSourceVerts = tri.mirrorSourceVerts;
    setup->numIndexes = tri.numIndexes;
    setup->indexes = tri.indexes;
    setup->silRemap = tri.silRemap;
    setup->numDuplicatePairs = tri.numDuplicatePairs;
    setup->duplicatePairs = tri.duplicatePairs;
    setup->numSilEdges = tri.numSilEdges;
    setup->silhouetteEdges = tri.silhouetteEdges;
    setup->dominantTriangles = tri.dominantTriangles;

    // The vertices served to compare positions and texture directions and are not kept. The other
    // arrays now belong to the setup, so they are not freed here.
    triSurfacePools.verts.Free(tri.verts);
    triSurfacePools.planes.Free(tri.triPlanes);
    return setup;
}

// The setup must outlive the surface. The pointers are overwritten without being freed, so the
// surface should own no topology beforehand; verts is not touched and stays the caller's to
// provide.
void R_BorrowDeformTopology(triSurface_t* tri, const deformSetup_t* setup) {
    tri->deformedCopy = true;
    tri->numIndexes = setup->numIndexes;
    tri->indexes = setup->indexes;
    tri->silRemap = setup->silRemap;
    tri->numMirrorCopies = setup->numMirrorCopies;
    tri->mirrorSourceVerts = setup->mirrorSourceVerts;
    tri->numDuplicatePairs = setup->numDuplicatePairs;
    tri->duplicatePairs = setup->duplicatePairs;
    tri->numSilEdges = setup->numSilEdges;
    tri->silhouetteEdges = setup->silhouetteEdges;
    tri->dominantTriangles = setup->dominantTriangles;
    tri->numVerts = setup->numVerts;
}

// Surfaces that borrowed this topology keep pointers into these arrays, so they have to be done
// with before the setup is freed.
void R_FreeDeformSetup(deformSetup_t* setup) {
    if (setup == nullptr) {
        return;
    }
    triSurfacePools.indexes.Free(setup->indexes);
    triSurfacePools.silIndexes.Free(setup->silRemap);
    triSurfacePools.silEdges.Free(setup->silhouetteEdges);
    triSurfacePools.dominantTris.Free(setup->dominantTriangles);
    triSurfacePools.mirrorVerts.Free(setup->mirrorSourceVerts);
    triSurfacePools.dupVerts.Free(setup->duplicatePairs);
    R_StaticFree(setup);
}

int R_DeformSetupBytes(const deformSetup_t* setup) {
    int total = static_cast<int>(sizeof(deformSetup_t));
    if (setup->indexes != nullptr) {
        total += setup->numIndexes * static_cast<int>(sizeof(int));
    }
    if (setup->silRemap != nullptr) {
        total += setup->numIndexes * static_cast<int>(sizeof(int));
    }
    if (setup->silhouetteEdges != nullptr) {
        total += setup->numSilEdges * static_cast<int>(sizeof(silhouetteEdge_t));
    }
    if (setup->dominantTriangles != nullptr) {
        total += setup->numInputVerts * static_cast<int>(sizeof(dominantTriangle_t));
    }
    if (setup->mirrorSourceVerts != nullptr) {
        total += setup->numMirrorCopies * static_cast<int>(sizeof(int));
    }
    if (setup->duplicatePairs != nullptr) {
        total += setup->numDuplicatePairs * static_cast<int>(sizeof(int));
    }
    return total;
}
