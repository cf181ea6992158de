// Shadow volumes: the infinite fast path, the path clipped to the light's
// shadow frustums, and the frustums themselves.

#include "renderer/frontend/ShadowVolume.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "baselib/math/Plane.h"
#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/RenderDefinitions.h"
#include "renderer/world/WorldHooks.h"

// Builds the triangles that bound the space a surface shadows from one light. R_CreateShadowVolume
// rejects surfaces that cannot cast, then picks a fast path without clipping or the clipped path,
// which repeats its work for the light frustums the surface reaches. In both, triangles facing
// away from the light form the caps, and edges between casting and non-casting triangles form the
// sides. The clipped path gathers its output in file-level tables, so two such calls must not
// overlap, and copies it into a new surface at the end. R_BuildLightShadowFrustums has to run
// beforehand.
shadowOptimizerHooks_t shadowOptimizerHooks = {nullptr, nullptr};

namespace {

// Half-width of the band around a clipping plane in which a point counts as lying on it.
constexpr float SHADOW_CLIP_EPSILON = 0.1f;
// Bits 6 to 11, one per plane, set for a vertex inside or near that plane. Bits 0 to 5 mean
// outside or near, so a vertex close to a plane carries both bits.
constexpr int INSIDE_ALL = 0xfc0;
constexpr float EMPTY_BOUND = 1e30f;

// Index offsets of one frustum's share of the table: front caps, rear caps, then sides, each part
// ending where the next begins. StoreClippedVolume uses them to regroup the indexes by kind.
struct frustumRange_t {
    int frontCapStart;
    int rearCapStart;
    int silStart;
    int end;
};

struct edgePair_t {
    int a, b;
};

// The clipped path's tables and the state of the call in progress.
struct shadowTables_t {
    // Vertices go in pairs: the even slot holds the surface point and the odd slot after it the
    // projection, so adding 1 to an index reaches the rear copy. Output from the optimizer is not
    // paired.
    shadowVertex_t verts[MAX_SHADOW_TABLE];
    int indexes[MAX_SHADOW_TABLE];
    int numVerts;
    int numIndexes;
    frustumRange_t ranges[MAX_SHADOW_FRUSTUMS];
    int numRanges;
    edgePair_t clippedEdges[MAX_CLIPPED_EDGES];
    // Restarted for each frustum, unlike the vertex and index counts, which add up over the whole
    // call.
    int numClippedEdges;
    bool overflowed;
    bool useOptimizer;
};

shadowTables_t shadowTables;
// Even slot of a surface vertex in the current frustum, or -1 while it has none.
std::vector<int> vertRemap;
// One entry per triangle, and a zero at index numTris that silhouette edges may name in place of a
// triangle.
std::vector<uint8_t> castsShadow;
std::vector<uint16_t> cullCodes;
std::vector<float> planeDists;

bool Inside(int code) {
    return (code & INSIDE_ALL) == INSIDE_ALL;
}

float DiagonalKey(int slot) {
    const shadowVertex_t& v = shadowTables.verts[slot];
    // Depends on position alone, so an edge met twice with its ends swapped gets the same two
    // keys. For example (1, 2, 0) gives 255 and (3, 0, 1) gives 1026.
    return v.x + 127.0f * v.y + 1023.0f * v.z;
}

void AddIndexes(std::initializer_list<int> list) {
    for (int index : list) {
        // No bounds check here: callers test for room before adding.
        shadowTables.indexes[shadowTables.numIndexes++] = index;
    }
}

void SetEvenSlot(int slot, const zkVec3& position) {
    shadowTables.verts[slot] = {position.x, position.y, position.z, 1.0f};
}

zkPlane PlaneThrough(const zkVec3& p, const zkVec3& normalDir) {
    zkVec3 normal = normalDir;
    normal.Normalize();
    SnapAxialNormal(normal);
    // The offset is taken after the normal is normalized and snapped; computed earlier, the plane
    // could miss p.
    return zkPlane(normal, -(normal * p));
}

void ComputeFrustumCullCodes(const triSurface_t* tri, const zkPlane planes[6]) {
    vertRemap.assign(static_cast<size_t>(tri->numVerts), -1);
    cullCodes.resize(static_cast<size_t>(tri->numVerts));
    int common = 0;
    for (int j = 0; j < 6; j++) {
        // If the bounds clear a plane, so do the vertices, and the plane needs no test per vertex.
        // Bounds that clear planes 0 to 4 and cross plane 5 give 0x7c0, which leaves one plane to
        // measure.
        if (tri->bounds.DistanceToPlane(planes[j]) >= SHADOW_CLIP_EPSILON) {
            common |= 1 << (6 + j);
        }
    }
    std::fill(cullCodes.begin(), cullCodes.end(), static_cast<uint16_t>(common));
    // The remap table has been reset by now, so leaving here still gives the caller fresh tables.
    if (common == INSIDE_ALL) {
        return;
    }
    planeDists.resize(static_cast<size_t>(tri->numVerts));
    for (int j = 0; j < 6; j++) {
        if ((common & (1 << (6 + j))) != 0) {
            continue;
        }
        simdProcessor->DotPlaneVerts(planeDists.data(), planes[j], tri->verts, tri->numVerts);
        for (int v = 0; v < tri->numVerts; v++) {
            int code = cullCodes[v];
            // A vertex 0.05 from plane 5 passes both tests and gains 0x20 and 0x800. It counts as
            // inside, yet does not save a triangle whose other corners are beyond that plane.
            if (planeDists[v] < SHADOW_CLIP_EPSILON) {
                code |= 1 << j;
            }
            if (planeDists[v] > -SHADOW_CLIP_EPSILON) {
                code |= 1 << (6 + j);
            }
            cullCodes[v] = static_cast<uint16_t>(code);
        }
    }
}

// Clips by the planes in planeBits, then stores the polygon as a fan of front-cap triangles. False
// means nothing was left or a table ran full; the caller tells the two apart by `overflowed`.
bool ClipTriangleToFrustum(const zkVec3& a, const zkVec3& b, const zkVec3& c, int planeBits, const zkPlane planes[6]) {
    clipPolygon_t polygons[2];
    polygons[0].numVerts = 3;
    polygons[0].verts[0] = a;
    polygons[0].verts[1] = b;
    polygons[0].verts[2] = c;
    polygons[0].clippedEdge[0] = polygons[0].clippedEdge[1] = polygons[0].clippedEdge[2] = 0;
    int current = 0;
    for (int j = 0; j < 6; j++) {
        if ((planeBits & (1 << j)) == 0) {
            continue;
        }
        current = R_ClipPolygonToPlane(polygons, current, planes[j]);
        if (polygons[current].numVerts == 0) {
            return false;
        }
    }
    const clipPolygon_t& result = polygons[current];
    const int n = result.numVerts;
    if (shadowTables.numVerts + 2 * n > MAX_SHADOW_TABLE) {
        shadowTables.overflowed = true;
        return false;
    }
    const int base = shadowTables.numVerts;
    // Each polygon vertex claims two slots; the odd one is filled later by ProjectToShadowPlane.
    for (int k = 0; k < n; k++) {
        SetEvenSlot(base + 2 * k, result.verts[k]);
    }
    shadowTables.numVerts += 2 * n;
    if (shadowTables.numIndexes + 3 * (n - 2) > MAX_SHADOW_TABLE) {
        shadowTables.overflowed = true;
        return false;
    }
    for (int k = 0; k < n - 2; k++) {
        // Same reversed winding as the unclipped caps. Four vertices at base 10 use slots 10, 12,
        // 14 and 16 and give (14, 12, 10) and (16, 14, 10).
        AddIndexes({base + 2 * k + 4, base + 2 * k + 2, base});
    }
    for (int k = 0; k < n; k++) {
        if (result.clippedEdge[k] == 0) {
            continue;
        }
        if (shadowTables.numClippedEdges == MAX_CLIPPED_EDGES) {
            break;
        }
        // The last edge wraps around to the first vertex. These pairs become side quads if the
        // frustum asks for sealing.
        const int next = k == n - 1 ? base : base + 2 * k + 2;
        shadowTables.clippedEdges[shadowTables.numClippedEdges++] = {base + 2 * k, next};
    }
    return true;
}

// Joins front edge a-b to its rear copy a+1, b+1 with two triangles. The diagonal runs from the
// front vertex with the higher key to the rear copy of the other, so a shared edge is split the
// same way whichever end comes first. `reversed` flips the winding.
void AddSideQuad(int a, int b, bool reversed) {
    const bool ascending = DiagonalKey(b) > DiagonalKey(a);
    if (reversed) {
        if (ascending) {
            AddIndexes({a, a + 1, b, b, a + 1, b + 1});
        } else {
            AddIndexes({a, b + 1, b, a, a + 1, b + 1});
        }
    } else if (ascending) {
        AddIndexes({a, b, a + 1, b, b + 1, a + 1});
    } else {
        AddIndexes({a, b, b + 1, a, b + 1, a + 1});
    }
}

// Clips the edge held in slots n and n + 2 to the frustum; false when it leaves it.
bool ClipSilEdge(int n, const zkPlane planes[6]) {
    // Works in slots beyond numVerts that are not claimed yet. On failure the caller leaves the
    // count alone and the next edge overwrites them.
    shadowVertex_t& v1 = shadowTables.verts[n];
    shadowVertex_t& v2 = shadowTables.verts[n + 2];
    for (int j = 0; j < 6; j++) {
        const float d1 = planes[j].Distance(zkVec3(v1.x, v1.y, v1.z));
        const float d2 = planes[j].Distance(zkVec3(v2.x, v2.y, v2.z));
        if (d1 > -SHADOW_CLIP_EPSILON && d2 > -SHADOW_CLIP_EPSILON) {
            continue;
        }
        // One end is outside and the other does not get clearly inside, so no useful length
        // remains.
        if ((d1 <= -SHADOW_CLIP_EPSILON && d2 < SHADOW_CLIP_EPSILON) ||
            (d2 <= -SHADOW_CLIP_EPSILON && d1 < SHADOW_CLIP_EPSILON)) {
            return false;
        }
        // One distance is at most -0.1 and the other at least 0.1, so the divisor cannot be near
        // zero. With d1 = -1 and d2 = 3, f is 0.25 and v1 moves a quarter of the way to v2.
        const float f = d1 / (d1 - d2);
        const zkVec3 cross(v1.x + f * (v2.x - v1.x), v1.y + f * (v2.y - v1.y), v1.z + f * (v2.z - v1.z));
        shadowVertex_t& moved = d1 < 0.0f ? v1 : v2;
        moved = {cross.x, cross.y, cross.z, 1.0f};
    }
    return true;
}

void AddSilEdges(const triSurface_t* tri, const zkPlane planes[6]) {
    const int numTris = tri->numIndexes / 3;
    for (int e = 0; e < tri->numSilEdges; e++) {
        const silhouetteEdge_t& edge = tri->silhouetteEdges[e];
        // An index equal to numTris is accepted: castsShadow has a zero entry there, which makes
        // the open edge of a casting triangle a silhouette edge.
        if (edge.tri1 < 0 || edge.tri1 > numTris || edge.tri2 < 0 || edge.tri2 > numTris) {
            common->Error("Bad sil planes");
        }
        // Both neighbours cast or neither does, so the edge is not on the outline.
        if (castsShadow[edge.tri1] == castsShadow[edge.tri2]) {
            continue;
        }
        const int code1 = cullCodes[edge.vert1];
        const int code2 = cullCodes[edge.vert2];
        // Some plane has both ends clearly outside, so the edge cannot reach into the frustum.
        if ((~(code1 | code2) & INSIDE_ALL) != 0) {
            continue;
        }
        int a;
        int b;
        if (Inside(code1) && Inside(code2)) {
            // Both ends are inside, and the casting triangle beside this edge has already stored
            // them, so the side shares vertices with the cap.
            a = vertRemap[edge.vert1];
            b = vertRemap[edge.vert2];
            if (a < 0 || b < 0) {
                common->Error("R_AddSilEdges: bad remap[]");
            }
        } else {
            if (shadowTables.numVerts + 4 > MAX_SHADOW_TABLE) {
                shadowTables.overflowed = true;
                return;
            }
            const int n = shadowTables.numVerts;
            SetEvenSlot(n, tri->verts[edge.vert1].xyz);
            SetEvenSlot(n + 2, tri->verts[edge.vert2].xyz);
            if (!ClipSilEdge(n, planes)) {
                continue;
            }
            // The slots are claimed once clipping has succeeded: two ends, each with room for its
            // projection.
            shadowTables.numVerts += 4;
            a = n;
            b = n + 2;
        }
        if (shadowTables.numIndexes + 6 > MAX_SHADOW_TABLE) {
            shadowTables.overflowed = true;
            return;
        }
        // The edge's direction follows one of its two triangles, so the quad is flipped when tri2
        // is the one that casts.
        AddSideQuad(a, b, castsShadow[edge.tri2] != 0);
    }
}

// Fills the odd slots from the even ones. numVerts is the end slot, not a count from firstVert. It
// must run after the caps and sides have added their last vertex, or those would have no rear
// copy.
void ProjectToShadowPlane(const zkVec3& localLight, const zkPlane& plane, int firstVert, int numVerts) {
    float m[16];
    R_PlaneProjectionMatrix(localLight, plane, m);
    for (int e = firstVert; e < numVerts; e += 2) {
        shadowVertex_t& in = shadowTables.verts[e];
        in.w = 1.0f;
        const float w = m[12] * in.x + m[13] * in.y + m[14] * in.z + m[15];
        shadowVertex_t& out = shadowTables.verts[e + 1];
        // The line from the light through this vertex is parallel to the plane and has no hit
        // point, so the rear copy stays on the front vertex.
        if (w == 0.0f) {
            out = in;
            continue;
        }
        const double inverse = 1.0 / static_cast<double>(w);
        for (int row = 0; row < 3; row++) {
            const float value = m[row * 4] * in.x + m[row * 4 + 1] * in.y + m[row * 4 + 2] * in.z + m[row * 4 + 3];
            (&out.x)[row] = static_cast<float>(value * inverse);
        }
        out.w = 1.0f;
    }
}

// Hands the frustum's front caps to the optimizer and puts its result in their place. The result
// carries its own rear caps and sides, which is why the caller returns without building them. Its
// two arrays are freed on each way out.
void StoreOptimizedFrustum(const zkVec3& localLight, const zkPlane& projectionPlane, int firstVert, int firstIndex) {
    optimizedShadow_t result = shadowOptimizerHooks.optimize(
        reinterpret_cast<const zkVec4*>(shadowTables.verts), &shadowTables.indexes[firstIndex],
        shadowTables.numIndexes - firstIndex, projectionPlane, localLight);
    // Rewinds to the start of this frustum; earlier frustums keep their share of the table.
    shadowTables.numVerts = firstVert;
    shadowTables.numIndexes = firstIndex;
    if (firstIndex + result.totalIndexes > MAX_SHADOW_TABLE || firstVert + result.numVerts > MAX_SHADOW_TABLE) {
        common->Printf("WARNING: overflowed MAX_SHADOW tables, shadow discarded\n");
        shadowTables.overflowed = true;
        Mem_Free(result.verts);
        Mem_Free(result.indexes);
        return;
    }
    for (int v = 0; v < result.numVerts; v++) {
        // Consecutive slots rather than pairs: the rear vertices are already part of the result.
        SetEvenSlot(firstVert + v, result.verts[v]);
    }
    for (int i = 0; i < result.totalIndexes; i++) {
        const int index = result.indexes[i];
        if (index < 0 || index >= result.numVerts) {
            Mem_Free(result.verts);
            Mem_Free(result.indexes);
            common->Error("optimized shadow index out of range");
        }
        // The optimizer counts from its own first vertex, so its indexes are shifted to where the
        // vertices now sit.
        shadowTables.indexes[firstIndex + i] = index + firstVert;
    }
    shadowTables.numVerts += result.numVerts;
    shadowTables.numIndexes += result.totalIndexes;
    shadowTables.ranges[shadowTables.numRanges++] = {
        firstIndex, firstIndex + result.numFrontCapIndexes,
        firstIndex + result.numFrontCapIndexes + result.numRearCapIndexes, firstIndex + result.totalIndexes};
    Mem_Free(result.verts);
    Mem_Free(result.indexes);
}

// Adds one frustum's caps and sides to the tables. The steps depend on each other: cull codes
// decide which triangles cast, the caps fix the remap and castsShadow, the sides read both, and
// projection comes last. No range is recorded when nothing casts.
void CreateShadowVolumeInFrustum(const triSurface_t* tri, const uint8_t* facing, const zkVec3& localLight,
                                 const zkPlane planes[6], const zkPlane& projectionPlane, bool sealClippedEdges) {
    ComputeFrustumCullCodes(tri, planes);
    const int firstVert = shadowTables.numVerts;
    const int firstIndex = shadowTables.numIndexes;
    shadowTables.numClippedEdges = 0;
    const int numTris = tri->numIndexes / 3;
    for (int t = 0; t < numTris; t++) {
        castsShadow[t] = 0;
        if (facing[t] != 0) {
            continue;
        }
        // silRemap folds duplicate vertices onto one, in the same numbering the silhouette edges
        // use.
        const int corners[3] = {tri->silRemap[t * 3], tri->silRemap[t * 3 + 1], tri->silRemap[t * 3 + 2]};
        const int codes[3] = {cullCodes[corners[0]], cullCodes[corners[1]], cullCodes[corners[2]]};
        // All three corners are outside or on the same plane, so nothing of the triangle lies
        // within.
        if ((codes[0] & codes[1] & codes[2] & 0x3f) != 0) {
            continue;
        }
        if (shadowTables.numVerts + 6 > MAX_SHADOW_TABLE) {
            shadowTables.overflowed = true;
            return;
        }
        for (int k = 0; k < 3; k++) {
            // An inside corner is stored even if its triangle goes on to be clipped, because
            // AddSilEdges looks up edges with two inside ends here.
            if (Inside(codes[k]) && vertRemap[corners[k]] == -1) {
                vertRemap[corners[k]] = shadowTables.numVerts;
                SetEvenSlot(shadowTables.numVerts, tri->verts[corners[k]].xyz);
                shadowTables.numVerts += 2;
            }
        }
        if (Inside(codes[0]) && Inside(codes[1]) && Inside(codes[2])) {
            if (shadowTables.numIndexes + 3 > MAX_SHADOW_TABLE) {
                shadowTables.overflowed = true;
                return;
            }
            const int a = vertRemap[corners[0]];
            const int b = vertRemap[corners[1]];
            const int c = vertRemap[corners[2]];
            if (a < 0 || b < 0 || c < 0) {
                common->Error("R_CreateShadowVolumeInFrustum: bad remap[]");
            }
            // The caster faces away from the light, so turning its winding makes the front cap
            // face the light.
            AddIndexes({c, b, a});
            castsShadow[t] = 1;
            continue;
        }
        // Collects the planes that some corner is not inside. A corner with code 0x7e0 is outside
        // plane 5: the exclusive or gives 0x820, and shifting by 6 leaves 0x20, the bit of plane
        // 5.
        const int planeBits = ((codes[0] ^ INSIDE_ALL) | (codes[1] ^ INSIDE_ALL) | (codes[2] ^ INSIDE_ALL)) >> 6;
        if (ClipTriangleToFrustum(tri->verts[corners[0]].xyz, tri->verts[corners[1]].xyz,
                                  tri->verts[corners[2]].xyz, planeBits, planes)) {
            castsShadow[t] = 1;
        }
        if (shadowTables.overflowed) {
            return;
        }
    }
    if (shadowTables.numIndexes == firstIndex) {
        return;
    }
    if (shadowTables.useOptimizer) {
        StoreOptimizedFrustum(localLight, projectionPlane, firstVert, firstIndex);
        return;
    }
    // Triangles beyond the last do not exist, so they never cast.
    castsShadow[numTris] = 0;
    const int count = shadowTables.numIndexes - firstIndex;
    if (shadowTables.numIndexes + count > MAX_SHADOW_TABLE) {
        shadowTables.overflowed = true;
        return;
    }
    for (int i = firstIndex; i < firstIndex + count; i += 3) {
        const int* cap = &shadowTables.indexes[i];
        // The rear cap uses the projected copies in opposite order. Since count was fixed before
        // the loop, the indexes added here are not read again.
        AddIndexes({cap[2] + 1, cap[1] + 1, cap[0] + 1});
    }
    if (sealClippedEdges) {
        // Six indexes for each cut edge. These quads land after the rear caps and therefore count
        // as sides in the range recorded below.
        if (shadowTables.numIndexes + 6 * shadowTables.numClippedEdges > MAX_SHADOW_TABLE) {
            shadowTables.overflowed = true;
        } else {
            for (int e = 0; e < shadowTables.numClippedEdges; e++) {
                AddSideQuad(shadowTables.clippedEdges[e].a, shadowTables.clippedEdges[e].b, false);
            }
        }
    }
    AddSilEdges(tri, planes);
    ProjectToShadowPlane(localLight, projectionPlane, firstVert, shadowTables.numVerts);
    shadowTables.ranges[shadowTables.numRanges++] = {firstIndex, firstIndex + count, firstIndex + 2 * count,
                                                      shadowTables.numIndexes};
}

triSurface_t* EmptyBoundedSurface() {
    triSurface_t* volume = R_AllocStaticTriSurf();
    // The minimum is above the maximum, so the box holds no point; the volume's real extent is not
    // worked out here.
    volume->bounds.min = zkVec3(EMPTY_BOUND, EMPTY_BOUND, EMPTY_BOUND);
    volume->bounds.max = zkVec3(-EMPTY_BOUND, -EMPTY_BOUND, -EMPTY_BOUND);
    return volume;
}

triSurface_t* StoreClippedVolume() {
    triSurface_t* volume = EmptyBoundedSurface();
    R_AllocTriSurfShadowVerts(volume, shadowTables.numVerts);
    volume->numVerts = shadowTables.numVerts;
    std::copy(shadowTables.verts, shadowTables.verts + shadowTables.numVerts, volume->shadowVertexes);
    R_AllocStaticTriSurfIndexes(volume, shadowTables.numIndexes);
    int count = 0;
    auto copyRange = [&](int from, int to) {
        std::copy(shadowTables.indexes + from, shadowTables.indexes + to, volume->indexes + count);
        count += to - from;
    };
    // Sides of all frustums go first, then rear caps, then front caps, so that a shorter prefix
    // leaves out caps. Sides of 12 and 24 with caps of 6 and 9 give 36 without caps, 51 without
    // front caps and 66 in total.
    for (int r = 0; r < shadowTables.numRanges; r++) {
        copyRange(shadowTables.ranges[r].silStart, shadowTables.ranges[r].end);
    }
    volume->shadowIndexesWithoutCaps = count;
    for (int r = 0; r < shadowTables.numRanges; r++) {
        copyRange(shadowTables.ranges[r].rearCapStart, shadowTables.ranges[r].silStart);
    }
    volume->shadowIndexesWithoutFrontCap = count;
    for (int r = 0; r < shadowTables.numRanges; r++) {
        copyRange(shadowTables.ranges[r].frontCapStart, shadowTables.ranges[r].rearCapStart);
    }
    volume->numIndexes = count;
    return volume;
}

triSurface_t* CreateClippedShadowVolume(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                        const zkRenderLightLocal* light, int mode, surfaceCullInfo_t& surfaceCull) {
    R_ComputeLightFacing(entity, tri, light, surfaceCull);
    const int numTris = tri->numIndexes / 3;
    // Triangles facing the light cast nothing, so if they all do there is no volume.
    if (numTris == 0 || simdProcessor->CountFacingTris(surfaceCull.facing, numTris) == numTris) {
        return nullptr;
    }
    if (mode == SG_OPTIMIZED && (shadowOptimizerHooks.optimize == nullptr || shadowOptimizerHooks.cleanup == nullptr)) {
        common->Error("R_CreateShadowVolume: no shadow optimizer");
    }
    shadowTables.numVerts = 0;
    shadowTables.numIndexes = 0;
    shadowTables.numRanges = 0;
    shadowTables.overflowed = false;
    shadowTables.useOptimizer = mode == SG_OPTIMIZED;
    // The extra entries leave room for the one at index numTris.
    castsShadow.assign(static_cast<size_t>(numTris) + 16, 0);
    zkVec3 localLight;
    // Vertices stay in the entity's space; the light and the frustum planes are brought to them
    // instead.
    R_WorldPointToLocal(entity->placementMatrix, light->globalLightOrigin, localLight);
    int capPlaneBits = 0;
    for (int f = 0; f < light->shadowFrustumCount; f++) {
        const shadowClipFrustum_t& frustum = light->shadowFrustums[f];
        zkPlane planes[6];
        bool outside = false;
        for (int j = 0; j < 6 && !outside; j++) {
            R_WorldPlaneToLocal(entity->placementMatrix, frustum.planes[j], planes[j]);
            // The loop ends at the first plane that has the whole surface outside, leaving the
            // later planes unset, which is fine because this frustum is then skipped.
            outside = tri->bounds.DistanceToPlane(planes[j]) < -SHADOW_CLIP_EPSILON;
        }
        if (outside) {
            continue;
        }
        const int ranges = shadowTables.numRanges;
        // Plane 5 doubles as the plane the rear cap is projected onto.
        CreateShadowVolumeInFrustum(tri, surfaceCull.facing, localLight, planes, planes[5],
                                    frustum.sealClippedEdges);
        if (shadowTables.overflowed) {
            // A partial volume would have holes, so an overflow in one frustum drops the shadow
            // from all of them.
            return nullptr;
        }
        // A new range means this frustum added something, so its bit is set: frustums 0 and 2 give
        // 5.
        if (shadowTables.numRanges != ranges) {
            capPlaneBits |= 1 << f;
        }
    }
    if (shadowTables.numIndexes == 0) {
        return nullptr;
    }
    if (shadowTables.numVerts > MAX_SHADOW_TABLE || shadowTables.numIndexes > MAX_SHADOW_TABLE) {
        common->FatalError("Shadow volume exceeded allocation");
    }
    triSurface_t* volume = StoreClippedVolume();
    volume->capPlaneBits = capPlaneBits;
    if (mode == SG_OPTIMIZED) {
        shadowOptimizerHooks.cleanup(volume);
    }
    return volume;
}

// Facing bytes with the back faces that lie wholly outside one light plane
// marked as facing; returns how many triangles still cast.
int CastingTriangles(const zkRenderEntityLocal* entity, triSurface_t* tri, const zkRenderLightLocal* light,
                     surfaceCullInfo_t& surfaceCull) {
    const bool projectedCull = r_useShadowProjectedCull.GetBool();
    R_ComputeLightFacing(entity, tri, light, surfaceCull);
    if (projectedCull) {
        R_ComputeLightCullBits(entity, tri, light, surfaceCull);
    }
    const int numTris = tri->numIndexes / 3;
    uint8_t* facing = surfaceCull.facing;
    const uint8_t* bits = surfaceCull.vertexCullBits;
    // LIGHT_CULL_ALL_FRONT is compared as a pointer and stands for bits that need no look, so it
    // is not read as an array.
    if (!projectedCull || bits == nullptr || bits == LIGHT_CULL_ALL_FRONT) {
        return numTris - simdProcessor->CountFacingTris(facing, numTris);
    }
    int count = 0;
    for (int t = 0; t < numTris; t++) {
        if (facing[t] != 0) {
            continue;
        }
        const int* corners = &tri->indexes[t * 3];
        if ((bits[corners[0]] & bits[corners[1]] & bits[corners[2]]) != 0) {
            // Changes the caller's facing array on purpose: the silhouette is found from the same
            // bytes, so the outline closes around the triangles that are left.
            facing[t] = 1;
        } else {
            count++;
        }
    }
    return count;
}

// Side quads of the silhouette edges between casting and non-casting triangles.
int AddFastSilhouette(const triSurface_t* tri, const uint8_t* facing, int* out, bool doubled, const int* remap) {
    int count = 0;
    for (int e = 0; e < tri->numSilEdges; e++) {
        const silhouetteEdge_t& edge = tri->silhouetteEdges[e];
        const int f1 = facing[edge.tri1];
        const int f2 = facing[edge.tri2];
        if (f1 == f2) {
            continue;
        }
        const int a = doubled ? edge.vert1 * 2 : remap[edge.vert1];
        const int b = doubled ? edge.vert2 * 2 : remap[edge.vert2];
        // Needs facing values of exactly 0 or 1 and even a and b, so that the exclusive or picks
        // front or rear copy. With a = 4 and b = 6, a casting tri1 gives 4 6 7 and 5 4 7; a
        // casting tri2 gives 4 7 6 and 4 5 7, wound the other way.
        const int quad[6] = {a, b ^ f1, b ^ f2, a ^ f2, a ^ f1, b ^ 1};
        std::copy(quad, quad + 6, out + count);
        count += 6;
    }
    return count;
}

// Shared end of both fast paths. `doubled` means vertex v sits in slots 2v and 2v + 1, and remap
// is then unused; otherwise remap gives the even slot.
triSurface_t* FinishFastVolume(triSurface_t* volume, const triSurface_t* tri, const uint8_t* facing, int casting,
                               bool doubled, const int* remap) {
    // Room for the case where each edge is on the silhouette; the allocation is fitted to the real
    // count at the end.
    R_AllocStaticTriSurfIndexes(volume, 6 * (tri->numSilEdges + casting));
    int count = AddFastSilhouette(tri, facing, volume->indexes, doubled, remap);
    volume->shadowIndexesWithoutCaps = count;
    volume->capPlaneBits = CAP_PLANE_BITS_INFINITE;
    // The remap table was filled for silRemap vertices alone, so the raw indexes would hit entries
    // that were left out.
    const int* corners = doubled ? tri->indexes : tri->silRemap;
    const int numTris = tri->numIndexes / 3;
    for (int t = 0; t < numTris; t++) {
        if (facing[t] != 0) {
            continue;
        }
        const int p = doubled ? corners[t * 3] * 2 : remap[corners[t * 3]];
        const int q = doubled ? corners[t * 3 + 1] * 2 : remap[corners[t * 3 + 1]];
        const int r = doubled ? corners[t * 3 + 2] * 2 : remap[corners[t * 3 + 2]];
        // Front and rear triangle of one caster are stored side by side. The front caps cannot be
        // cut off as a suffix, which is why shadowIndexesWithoutFrontCap equals the full count.
        const int caps[6] = {r, q, p, p + 1, q + 1, r + 1};
        std::copy(caps, caps + 6, volume->indexes + count);
        count += 6;
    }
    volume->numIndexes = count;
    volume->shadowIndexesWithoutFrontCap = count;
    R_GrowTriSurfIndexes(volume, count);
    return volume;
}

}  // namespace

// Keeps the part of the polygon on the plane's positive side. The two buffers take turns as input
// and output, and the return value names the one holding the result; it stays `current` when no
// cut was needed.
int R_ClipPolygonToPlane(clipPolygon_t polygons[2], int current, const zkPlane& plane) {
    enum { FRONT, BACK, ON };
    clipPolygon_t& in = polygons[current];
    float dists[MAX_CLIP_POLYGON_POINTS + 1];
    int sides[MAX_CLIP_POLYGON_POINTS + 1];
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < in.numVerts; i++) {
        dists[i] = plane.Distance(in.verts[i]);
        sides[i] = dists[i] < -SHADOW_CLIP_EPSILON ? BACK : dists[i] > SHADOW_CLIP_EPSILON ? FRONT : ON;
        counts[sides[i]]++;
    }
    // A polygon lying in the plane has no front vertex either and is dropped.
    if (counts[FRONT] == 0) {
        in.numVerts = 0;
        return current;
    }
    if (counts[BACK] == 0) {
        return current;
    }
    const int n = in.numVerts;
    // Repeating the first entry at the end lets the loop look at k + 1 without wrapping.
    dists[n] = dists[0];
    sides[n] = sides[0];
    clipPolygon_t& out = polygons[current ^ 1];
    out.numVerts = 0;
    for (int k = 0; k < n; k++) {
        const int next = k + 1 == n ? 0 : k + 1;
        if (sides[k] != BACK && out.numVerts < MAX_CLIP_POLYGON_POINTS) {
            out.verts[out.numVerts] = in.verts[k];
            // Flag k belongs to the edge from vertex k to the next one. Leaving an on-plane vertex
            // towards the back means the next kept edge runs along the plane, so it is marked as
            // cut.
            out.clippedEdge[out.numVerts] = sides[k] == ON && sides[k + 1] == BACK ? 1 : in.clippedEdge[k];
            out.numVerts++;
        }
        const bool crosses = (sides[k] == FRONT && sides[k + 1] == BACK) || (sides[k] == BACK && sides[k + 1] == FRONT);
        if (crosses && out.numVerts < MAX_CLIP_POLYGON_POINTS) {
            // Distances 3, -1, 3 on a triangle put new points at 0.75 of the first edge and 0.25
            // of the second, giving four vertices. The first new point starts the cut edge; the
            // second carries on the original edge and its flag.
            const float f = dists[k] / (dists[k] - dists[k + 1]);
            out.verts[out.numVerts] = in.verts[k] + (in.verts[next] - in.verts[k]) * f;
            out.clippedEdge[out.numVerts] = sides[k] == FRONT ? 1 : in.clippedEdge[k];
            out.numVerts++;
        }
    }
    return current ^ 1;
}

// Projects from `point` onto the plane; the last row yields the divisor. For the plane z = 0 and a
// point at (0, 0, 10), vertex (1, 0, 5) comes out as x = 10, z = 0, w = 5, which is (2, 0, 0)
// after division.
void R_PlaneProjectionMatrix(const zkVec3& point, const zkPlane& plane, float m[16]) {
    const float k = plane.Normal() * point + plane.d;
    const float n[4] = {plane.a, plane.b, plane.c, plane.d};
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 4; col++) {
            m[row * 4 + col] = -point[row] * n[col];
        }
        m[row * 4 + row] += k;
    }
    m[12] = -plane.a;
    m[13] = -plane.b;
    m[14] = -plane.c;
    m[15] = k - plane.d;
}

triSurface_t* R_CreateFastShadowVolume(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                       const zkRenderLightLocal* light, surfaceCullInfo_t& surfaceCull) {
    const int casting = CastingTriangles(entity, tri, light, surfaceCull);
    if (casting == 0) {
        return nullptr;
    }
    const uint8_t* facing = surfaceCull.facing;
    triSurface_t* volume = EmptyBoundedSurface();
    // Two slots per vertex is the most that can be needed; R_GrowTriSurfShadowVerts then fits the
    // allocation to the number made.
    R_AllocTriSurfShadowVerts(volume, tri->numVerts * 2);
    zkVec3 localLight;
    R_WorldPointToLocal(entity->placementMatrix, light->globalLightOrigin, localLight);
    std::vector<int> remap(static_cast<size_t>(tri->numVerts), -1);
    const int numTris = tri->numIndexes / 3;
    for (int t = 0; t < numTris; t++) {
        if (facing[t] == 0) {
            // Zero marks a vertex some caster uses, -1 one that can be left out. BuildShadowCache
            // gets these marks, and FinishFastVolume afterwards reads the same array as slot
            // numbers.
            remap[tri->silRemap[t * 3]] = 0;
            remap[tri->silRemap[t * 3 + 1]] = 0;
            remap[tri->silRemap[t * 3 + 2]] = 0;
        }
    }
    volume->numVerts = simdProcessor->BuildShadowCache(reinterpret_cast<zkVec4*>(volume->shadowVertexes),
                                                       remap.data(), localLight, tri->verts, tri->numVerts);
    R_GrowTriSurfShadowVerts(volume, volume->numVerts);
    return FinishFastVolume(volume, tri, facing, casting, false, remap.data());
}

// Builds indexes but no vertices: they address a doubled copy of the surface's vertices, with the
// front at 2v and the rear at 2v + 1, so numVerts is twice the surface's.
triSurface_t* R_CreateFastShadowVolumeVP(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                         const zkRenderLightLocal* light, surfaceCullInfo_t& surfaceCull) {
    const int casting = CastingTriangles(entity, tri, light, surfaceCull);
    if (casting == 0) {
        return nullptr;
    }
    triSurface_t* volume = EmptyBoundedSurface();
    volume->numVerts = tri->numVerts * 2;
    return FinishFastVolume(volume, tri, surfaceCull.facing, casting, true, nullptr);
}

triSurface_t* R_CreateShadowVolume(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                   const zkRenderLightLocal* light, int mode, surfaceCullInfo_t& surfaceCull) {
    // Without silhouette edges the sides cannot be built, so such a surface casts no shadow
    // volume.
    if (!r_shadows.GetBool() || tri->silhouetteEdges == nullptr || tri->numSilEdges == 0 || tri->numIndexes == 0 ||
        tri->numVerts == 0) {
        return nullptr;
    }
    if (tri->numIndexes < 0) {
        common->Error("R_CreateShadowVolume: tri->numIndexes = %i", tri->numIndexes);
    }
    if (tri->numVerts < 0) {
        common->Error("R_CreateShadowVolume: tri->numVerts = %i", tri->numVerts);
    }
    renderSystemLocal.frameCounters.createShadowVolumes++;
    // The fast paths serve SG_DYNAMIC alone; other modes, or turbo turned off, go through the
    // light's clip frustums.
    if (mode == SG_DYNAMIC && r_useTurboShadow.GetBool()) {
        if (renderSystemLocal.backEndUsesVertexPrograms && r_useShadowVertexProgram.GetBool()) {
            return R_CreateFastShadowVolumeVP(entity, tri, light, surfaceCull);
        }
        return R_CreateFastShadowVolume(entity, tri, light, surfaceCull);
    }
    return CreateClippedShadowVolume(entity, tri, light, mode, surfaceCull);
}

// Sets the frustums that the clipped path reads, with planes whose positive side is inside. A
// light that is not a point light has one; a point light has one for each box side its centre is
// not behind, six when it is within the box.
void R_BuildLightShadowFrustums(zkRenderLightLocal* light) {
    const renderLightParms_t& parms = light->stored;
    if (!parms.pointShape) {
        light->shadowFrustumCount = 1;
        shadowClipFrustum_t& frustum = light->shadowFrustums[0];
        frustum.planeCount = 6;
        for (int i = 0; i < 6; i++) {
            // The light's own planes have their positive side outside, so they are negated to fit
            // the clipping code.
            frustum.planes[i] = -light->frustum[i];
        }
        frustum.sealClippedEdges = true;
        return;
    }
    // Corner numbers are bit sets: bit 0 is high x, bit 1 high y, bit 2 high z. The first row, 7 5
    // 1 3, has bit 0 throughout and is the high x side, wound so that its plane faces into the
    // box.
    static const int sideCorners[6][4] = {{7, 5, 1, 3}, {4, 6, 2, 0}, {6, 7, 3, 2},
                                          {5, 4, 0, 1}, {6, 4, 5, 7}, {3, 1, 0, 2}};
    // For each edge of a side, a corner of the neighbouring side that shares the edge. Edge 7-5 of
    // the first row gets corner 4, and the three together lie on the high z side.
    static const int thirdCorners[6][4] = {{4, 4, 2, 2}, {7, 7, 1, 1}, {5, 5, 0, 0},
                                           {6, 6, 3, 3}, {0, 0, 3, 3}, {5, 5, 6, 6}};
    bool centreOutside = false;
    for (int i = 0; i < 3; i++) {
        // One axis is enough: with extents of 100, a centre at 150 on x is outside whatever y and
        // z are.
        centreOutside = centreOutside || std::fabs(parms.shadowCenter[i]) > parms.radiusExtents[i];
    }
    zkVec3 corners[8];
    for (int i = 0; i < 8; i++) {
        const float sx = (i & 1) != 0 ? 1.0f : -1.0f;
        const float sy = (i & 2) != 0 ? 1.0f : -1.0f;
        const float sz = (i & 4) != 0 ? 1.0f : -1.0f;
        corners[i] = parms.origin + parms.axis[0] * (sx * parms.radiusExtents.x) +
                     parms.axis[1] * (sy * parms.radiusExtents.y) + parms.axis[2] * (sz * parms.radiusExtents.z);
    }
    const zkVec3& origin = light->globalLightOrigin;
    light->shadowFrustumCount = 0;
    for (int s = 0; s < 6; s++) {
        const zkVec3& a = corners[sideCorners[s][0]];
        const zkVec3& b = corners[sideCorners[s][1]];
        const zkVec3& c = corners[sideCorners[s][2]];
        const zkPlane side = PlaneThrough(b, (a - b).Cross(c - b));
        // The centre is behind this side, so no shadow is cast towards it. With the centre beyond
        // the high x side, that side gets no frustum.
        if (side.Distance(origin) < 0.0f) {
            continue;
        }
        shadowClipFrustum_t& frustum = light->shadowFrustums[light->shadowFrustumCount++];
        frustum.planeCount = 6;
        // Rebuilt from scratch: a centre that moved back inside leaves no sealed edges.
        frustum.sealClippedEdges = false;
        // The side fills both remaining slots: plane 5 is the projection plane, and the copy in
        // slot 4 cuts nothing more.
        frustum.planes[4] = side;
        frustum.planes[5] = side;
        for (int j = 0; j < 4; j++) {
            const zkVec3& p = corners[sideCorners[s][j]];
            const zkVec3& q = corners[sideCorners[s][(j + 1) % 4]];
            // A plane through one edge of the side and the light's centre. The four form a
            // pyramid, and frustums of adjacent sides meet along such a plane, so their cuts line
            // up.
            frustum.planes[j] = PlaneThrough(p, (q - p).Cross(origin - p));
            if (centreOutside) {
                const zkVec3& r = corners[thirdCorners[s][j]];
                const zkPlane alternative = PlaneThrough(p, (q - p).Cross(r - p));
                // The centre is behind the neighbouring side, which therefore has no frustum of
                // its own. The box side itself becomes the limit, and with nothing beyond to meet
                // the cut, its edges must be sealed with side quads.
                if (alternative.Distance(origin) < 0.0f) {
                    frustum.planes[j] = alternative;
                    frustum.sealClippedEdges = true;
                }
            }
        }
    }
}
