// Surface kernels of the generic processor: vertex culling against plane
// sets, triangle planes, vertex normals and tangents, tangent-space light
// vectors, and the vertex and index data of stencil shadow volumes.
//
// These run per light and per surface every frame. Normalisation uses the
// fast reciprocal square root (one Newton step) instead of a square root
// and a division, and cull bits come straight from the sign bits of the
// distances, so -0.0 counts as behind a plane and +0.0 as in front.

#include "baselib/simd/SIMD_Generic.h"

#include <bit>
#include <cstdint>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Math.h"
#include "baselib/math/Plane.h"
#include "baselib/simd/KernelRecords.h"
#include "baselib/simd/KernelScratch.h"

namespace {

// Vertex counts whose used flags stay on the stack.
constexpr int USED_FLAGS_ON_STACK = 16384;

// Shifting a 32-bit pattern right by 31 leaves the sign bit alone, so SignBit yields exactly 0 or
// 1 and can be shifted into a cull mask.
constexpr int SIGN_SHIFT = 31;

using UsedFlags = zkKernelScratch<uint8_t, USED_FLAGS_ON_STACK>;

// 1 when the sign bit of f is set (-0.0 included), else 0.
inline uint8_t SignBit(float f) {
    return static_cast<uint8_t>(std::bit_cast<uint32_t>(f) >> SIGN_SHIFT);
}


inline zkVec3 FastNormalized(const zkVec3& v) {
    return v * zkMath::RSqrt(v.LengthSqr());
}

// a·x + b·y + c·z, then + d.
inline float Distance(const zkPlane& plane, const zkVec3& p) {
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

// Sets used[v] for every vertex named by the first numIndexes indexes.
void MarkUsedVertices(uint8_t* used, int numVerts, const int* indexes, int numIndexes) {
    // The flags are cleared here, so callers can hand over scratch memory with any content. An
    // index that occurs several times just sets its flag again.
    for (int v = 0; v < numVerts; v++) {
        used[v] = 0;
    }
    for (int i = 0; i < numIndexes; i++) {
        used[indexes[i]] = 1;
    }
}

}  // namespace

// Plane k owns two bits. Bit k is set when the point lies in front of the plane or less than
// radius behind it, bit 4 + k when it lies behind or less than radius in front. With radius 1, d =
// 0.5 sets both, d = 3 just bit k and d = -3 just bit 4 + k. The planes need unit normals, or d is
// not in the units of radius. A bit left clear in totalOr was set by no vertex; with no vertices
// totalOr is 0.
void zkSIMD_Generic::CullPointsForTrace(uint8_t* cullBits, uint8_t& totalOr, const float radius,
                                        const zkPlane* planes, const zkDrawVert* verts, const int numVerts) {
    uint8_t all = 0;
    for (int i = 0; i < numVerts; i++) {
        uint8_t bits = 0;
        for (int k = 0; k < 4; k++) {
            const float d = Distance(planes[k], verts[i].xyz);
            bits |= static_cast<uint8_t>((SignBit(d + radius) ^ 1) << k);
            bits |= static_cast<uint8_t>(SignBit(d - radius) << (4 + k));
        }
        cullBits[i] = bits;
        all |= bits;
    }
    totalOr = all;
}

// Bit k is set for a point in front of plane k, for six planes; bits 6 and 7 stay 0.
void zkSIMD_Generic::CullPointsForDecal(uint8_t* cullBits, const zkPlane* planes, const zkDrawVert* verts,
                                        const int numVerts) {
    for (int i = 0; i < numVerts; i++) {
        uint8_t bits = 0;
        for (int k = 0; k < 6; k++) {
            bits |= static_cast<uint8_t>((SignBit(Distance(planes[k], verts[i].xyz)) ^ 1) << k);
        }
        cullBits[i] = bits;
    }
}

// The two plane distances serve directly as texture coordinates. Here a set bit means outside the
// 0 to 1 range, the reverse of CullPointsForDecal: bits 0 and 1 for s and t below 0, bits 2 and 3
// for s and t above 1. For s = 1.25 and t = 0.5, 1 - s is -0.25, so the mask is 4.
void zkSIMD_Generic::CullPointsForOverlay(uint8_t* cullBits, zkVec2* texCoords, const zkPlane* planes,
                                          const zkDrawVert* verts, const int numVerts) {
    for (int i = 0; i < numVerts; i++) {
        const float s = Distance(planes[0], verts[i].xyz);
        const float t = Distance(planes[1], verts[i].xyz);
        texCoords[i].Set(s, t);
        cullBits[i] = static_cast<uint8_t>(SignBit(s) | SignBit(t) << 1 | SignBit(1.0f - s) << 2 |
                                           SignBit(1.0f - t) << 3);
    }
}

void zkSIMD_Generic::ComputeTrianglePlanes(zkPlane* planes, const zkDrawVert* verts, const int /*numVerts*/,
                                           const int* indexes, const int numIndexes) {
    for (int i = 0; i < numIndexes; i += 3) {
        const zkVec3& a = verts[indexes[i + 0]].xyz;
        const zkVec3& b = verts[indexes[i + 1]].xyz;
        const zkVec3& c = verts[indexes[i + 2]].xyz;
        // The operand order fixes the front side: a = (0,0,0), b = (0,1,0), c = (1,0,0) gives the
        // normal (0,0,1), so corners run clockwise seen from the front. The plane offset then puts
        // corner a on the plane.
        const zkVec3 n = FastNormalized((c - a).Cross(b - a));
        *planes++ = zkPlane(n, -(n * a));
    }
}

// Leaves sums of per-triangle unit vectors in the vertices; NormalizeVertexTangents turns them
// into a unit basis. Vertices that no index names keep their old normal and tangents. The planes
// come out in triangle order, as in ComputeTrianglePlanes.
void zkSIMD_Generic::ComputeTangents(zkPlane* planes, zkDrawVert* verts, const int numVerts, const int* indexes,
                                     const int numIndexes) {
    UsedFlags usedFlags(numVerts);
    uint8_t* used = usedFlags.Get();
    for (int v = 0; v < numVerts; v++) {
        used[v] = 0;
    }

    for (int i = 0; i < numIndexes; i += 3) {
        const int corners[3] = {indexes[i + 0], indexes[i + 1], indexes[i + 2]};
        const zkDrawVert& a = verts[corners[0]];
        const zkDrawVert& b = verts[corners[1]];
        const zkDrawVert& c = verts[corners[2]];

        const zkVec3 d0 = b.xyz - a.xyz;
        const zkVec3 d1 = c.xyz - a.xyz;
        const float ds0 = b.st.x - a.st.x;
        const float dt0 = b.st.y - a.st.y;
        const float ds1 = c.st.x - a.st.x;
        const float dt1 = c.st.y - a.st.y;

        const zkVec3 n = FastNormalized(d1.Cross(d0));
        *planes++ = zkPlane(n, -(n * a.xyz));

        // The texture area's sign keeps the tangents pointing along +s and +t
        // on mirrored texture mappings.
        const float sign = SignBit(ds0 * dt1 - ds1 * dt0) ? -1.0f : 1.0f;
        // Each difference cancels the edges' change along the other texture axis. With d0 =
        // (1,0,0), d1 = (0,1,0), ds0 = -1, dt1 = 1 and dt0 = ds1 = 0, the area is -1 and t0
        // becomes (-1,0,0), the direction in which s grows.
        const zkVec3 t0 = FastNormalized(d0 * dt1 - d1 * dt0) * sign;
        const zkVec3 t1 = FastNormalized(d1 * ds0 - d0 * ds1) * sign;

        for (const int corner : corners) {
            zkDrawVert& vert = verts[corner];
            // The first triangle at a vertex overwrites the stale values and later ones add to
            // them, so the vertices need no clearing pass beforehand.
            if (used[corner]) {
                vert.normal += n;
                vert.tangents[0] += t0;
                vert.tangents[1] += t1;
            } else {
                vert.normal = n;
                vert.tangents[0] = t0;
                vert.tangents[1] = t1;
                used[corner] = 1;
            }
        }
    }
}

// Takes each vertex's basis from one chosen triangle, with edges running from the vertex to
// cornerA and cornerB. No normalisation happens here: unit length depends on the precomputed
// scales, which must match the current shape of the triangle. The second tangent is a cross
// product, hence perpendicular to the other two, and a negative scales[1] flips it.
void zkSIMD_Generic::ComputeTangentsFromDominantTris(zkDrawVert* verts, const dominantTriangle_t* dominantTris,
                                                     const int numVerts) {
    for (int i = 0; i < numVerts; i++) {
        zkDrawVert& v = verts[i];
        const zkDrawVert& a = verts[dominantTris[i].cornerA];
        const zkDrawVert& b = verts[dominantTris[i].cornerB];
        const float* scales = dominantTris[i].scales;

        const zkVec3 d0 = a.xyz - v.xyz;
        const zkVec3 d1 = b.xyz - v.xyz;
        const float dt0 = a.st.y - v.st.y;
        const float dt1 = b.st.y - v.st.y;

        const zkVec3 n = d1.Cross(d0) * scales[2];
        const zkVec3 t0 = (d0 * dt1 - d1 * dt0) * scales[0];
        v.normal = n;
        v.tangents[0] = t0;
        v.tangents[1] = t0.Cross(n) * scales[1];
    }
}

void zkSIMD_Generic::NormalizeVertexTangents(zkDrawVert* verts, const int numVerts) {
    for (int i = 0; i < numVerts; i++) {
        // The normal must be made unit length first, because the projection below removes the
        // tangent's share along n correctly just for a unit n. With n = (0,0,1), the tangent
        // (3,0,4) loses (0,0,4) and becomes (1,0,0). The two tangents are not made perpendicular
        // to each other.
        const zkVec3 n = FastNormalized(verts[i].normal);
        verts[i].normal = n;
        for (zkVec3& tangent : verts[i].tangents) {
            tangent = FastNormalized(tangent - n * (tangent * n));
        }
    }
}

void zkSIMD_Generic::ComputeLightVectors(zkVec3* lightVectors, const zkVec3& lightOrigin, const zkDrawVert* verts,
                                         const int numVerts, const int* indexes, const int numIndexes) {
    UsedFlags usedFlags(numVerts);
    uint8_t* used = usedFlags.Get();
    MarkUsedVertices(used, numVerts, indexes, numIndexes);
    for (int i = 0; i < numVerts; i++) {
        if (!used[i]) {
            continue;
        }
        const zkDrawVert& v = verts[i];
        const zkVec3 d = lightOrigin - v.xyz;
        // Dot products with the vertex basis express d in tangent space. The vector keeps its
        // length, and entries of unused vertices are left untouched.
        lightVectors[i].Set(d * v.tangents[0], d * v.tangents[1], d * v.normal);
    }
}

void zkSIMD_Generic::ComputeSpecularTexCoords(zkVec4* texCoords, const zkVec3& lightOrigin,
                                              const zkVec3& viewOrigin, const zkDrawVert* verts, const int numVerts,
                                              const int* indexes, const int numIndexes) {
    UsedFlags usedFlags(numVerts);
    uint8_t* used = usedFlags.Get();
    MarkUsedVertices(used, numVerts, indexes, numIndexes);
    for (int i = 0; i < numVerts; i++) {
        if (!used[i]) {
            continue;
        }
        const zkDrawVert& v = verts[i];
        // Both directions are normalised before adding so that they weigh the same, whatever the
        // distances. The sum is not normalised again; its length runs from about 0 for opposite
        // directions to about 2 for equal ones.
        const zkVec3 h = FastNormalized(lightOrigin - v.xyz) + FastNormalized(viewOrigin - v.xyz);
        texCoords[i].Set(h * v.tangents[0], h * v.tangents[1], h * v.normal, 1.0f);
    }
}

// Adds a near and far pair for each vertex whose vertRemap entry is 0 and stores the near position
// there; the far one follows it. The entries are overwritten, so the array must be prepared again
// before another call.
int zkSIMD_Generic::BuildShadowCache(zkVec4* vertexCache, int* vertRemap, const zkVec3& lightOrigin,
                                     const zkDrawVert* verts, const int numVerts) {
    int count = 0;
    for (int i = 0; i < numVerts; i++) {
        if (vertRemap[i] != 0) {
            continue;
        }
        const zkVec3& p = verts[i].xyz;
        vertexCache[count + 0].Set(p.x, p.y, p.z, 1.0f);
        // With w = 0 this is a direction away from the light, a point at infinity. Light (0,0,10)
        // and vertex (1,0,4) give (1,0,-6,0).
        vertexCache[count + 1].Set(p.x - lightOrigin.x, p.y - lightOrigin.y, p.z - lightOrigin.z, 0.0f);
        vertRemap[i] = count;
        count += 2;
    }
    return count;
}

// The light does not enter, so w alone tells the two copies apart. Vertex i sits at 2i and 2i + 1,
// the numbering that BuildSilhouetteTris and BuildCapTris emit.
int zkSIMD_Generic::BuildVertexProgramShadowCache(zkVec4* vertexCache, const zkDrawVert* verts, const int numVerts) {
    for (int i = 0; i < numVerts; i++) {
        const zkVec3& p = verts[i].xyz;
        vertexCache[i * 2 + 0].Set(p.x, p.y, p.z, 1.0f);
        vertexCache[i * 2 + 1].Set(p.x, p.y, p.z, 0.0f);
    }
    return numVerts * 2;
}

// Sums the bytes, so the result is a count just while they are 0 or 1.
int zkSIMD_Generic::CountFacingTris(const uint8_t* facing, const int numTriangles) {
    int count = 0;
    for (int i = 0; i < numTriangles; i++) {
        count += facing[i];
    }
    return count;
}

int zkSIMD_Generic::CountFacingTrisCulled(uint8_t* facing, const int numTriangles, const int* indexes,
                                          const uint8_t* cullBits) {
    int count = 0;
    for (int i = 0; i < numTriangles; i++, indexes += 3) {
        // A shared cull bit puts the whole triangle on the culled side of one test. Corner masks
        // 5, 4 and 6 share bit 2, while 1, 2 and 4 share none. Marking it as facing makes
        // BuildCapTris skip it.
        if (facing[i] == 0 && (cullBits[indexes[0]] & cullBits[indexes[1]] & cullBits[indexes[2]]) != 0) {
            facing[i] = 1;
        }
        count += facing[i] != 0;
    }
    return count;
}

int zkSIMD_Generic::BuildSilhouetteTris(int* silIndexes, const uint8_t* facing, const silhouetteEdge_t* silEdges,
                                        const int numSilEdges) {
    int* out = silIndexes;
    for (int i = 0; i < numSilEdges; i++) {
        const silhouetteEdge_t& edge = silEdges[i];
        // These values are XORed into indexes below, so facing must hold exactly 0 or 1.
        const int f1 = facing[edge.tri1];
        const int f2 = facing[edge.tri2];
        if (f1 == f2) {
            continue;
        }
        // Doubling gives an even near index, so XOR with 1 selects the far end. For a = 4, b = 6,
        // f1 = 1 and f2 = 0 the output is 4, 7, 6, 4, 5, 7; swapped flags give 4, 6, 7, 5, 4, 7,
        // wound the other way.
        const int a = edge.vert1 * 2;
        const int b = edge.vert2 * 2;
        // The facing bytes pick near or far ends so that the quad winds
        // towards the side of the facing triangle.
        out[0] = a;
        out[1] = b ^ f1;
        out[2] = b ^ f2;
        out[3] = a ^ f2;
        out[4] = a ^ f1;
        out[5] = b + 1;
        out += 6;
    }
    return static_cast<int>(out - silIndexes);
}

// Triangles whose facing byte is 0 get both caps, six indexes for three, so the output needs room
// for twice numIndexes. Triangle 0, 1, 2 becomes 4, 2, 0 and 1, 3, 5.
int zkSIMD_Generic::BuildCapTris(int* indexes, const uint8_t* facing, const int* triIndexes, const int numIndexes) {
    int* out = indexes;
    for (int i = 0; i < numIndexes; i += 3) {
        if (facing[i / 3] != 0) {
            continue;
        }
        const int a = triIndexes[i + 0] * 2;
        const int b = triIndexes[i + 1] * 2;
        const int c = triIndexes[i + 2] * 2;
        // Near cap with reversed winding, then the far cap.
        out[0] = c;
        out[1] = b;
        out[2] = a;
        out[3] = a + 1;
        out[4] = b + 1;
        out[5] = c + 1;
        out += 6;
    }
    return static_cast<int>(out - indexes);
}
