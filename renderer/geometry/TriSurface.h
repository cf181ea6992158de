#ifndef RENDERER_GEOMETRY_TRISURFACE_H
#define RENDERER_GEOMETRY_TRISURFACE_H

// Triangle surfaces: every piece of renderable geometry. The record, the
// pooled allocators of the arrays that hang off it, and the derivation of
// silhouette, duplicate, mirror and tangent data from bare vertices and
// indexes.
//
// Per-call scratch arrays (remaps, flags, tangent frames, planes) live in
// reusable heap buffers rather than on the stack: a surface of half a million
// vertices would overflow a thread stack. Everything here runs on the main
// thread; the silhouette-edge table and the scratch buffers are global and
// not re-entrant.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/Plane.h"
#include "baselib/simd/KernelRecords.h"

class zkLocalTraceTree;
struct frameData_t;
struct vertCache_t;

// A shadow-volume vertex; arrays of it go to GL with a 16-byte stride.
struct shadowVertex_t {
    float x, y, z, w;  // 16 bytes: position, w = 1 near end, 0 projected to infinity
};
static_assert(sizeof(shadowVertex_t) == 16);
static_assert(sizeof(shadowVertex_t) == sizeof(shadowCache_t));

// The most silhouette edges one surface can record.
constexpr int MAX_SIL_EDGES = 0x10000;
// A quad drawn as two triangles: its corners and its triangles' indexes.
constexpr int QUAD_VERTS = 4;
constexpr int QUAD_INDEXES = 6;
// Pointer value of an interaction surface that is not created yet.
inline const void* const LIGHT_TRIS_DEFERRED = reinterpret_cast<const void*>(~uintptr_t{0});
// Far caps of a shadow volume are at infinity.
constexpr int CAP_PLANE_BITS_INFINITE = 0x40;

struct triSurface_t {
    zkBounds bounds;                        // 24: bounds of the positions
    int lastViewCount;                      // 4: view count when last added to a view
    bool needsNormals;                      // 1: the loader had no usable normals
    bool tangentsDone;                      // 1: normals and tangents are derived
    bool planesDone;                        // 1: triPlanes matches the triangles
    bool closedHull;                        // 1: every silhouette edge joins two triangles
    bool deformedCopy;                      // 1: topology arrays belong to someone else
    int numVerts;                           // 4
    zkDrawVert* verts;                      // 8
    int numIndexes;                         // 4: a multiple of 3
    int* indexes;                           // 8
    int* silRemap;                          // 8: indexes remapped to the first equal position
    int numMirrorCopies;                    // 4
    int* mirrorSourceVerts;                 // 8: the vertex each appended copy copies
    int numDuplicatePairs;                  // 4
    int* duplicatePairs;                    // 8: (vertex, earlier equal vertex) pairs
    int numSilEdges;                        // 4
    silhouetteEdge_t* silhouetteEdges;      // 8: sorted by (tri1, tri2)
    zkPlane* triPlanes;                     // 8: one per triangle
    dominantTriangle_t* dominantTriangles;  // 8: one per vertex
    int shadowIndexesWithoutFrontCap;       // 4
    int shadowIndexesWithoutCaps;           // 4
    int capPlaneBits;                       // 4
    shadowVertex_t* shadowVertexes;         // 8
    triSurface_t* sourceSurface;            // 8: surface this one was made from
    triSurface_t* nextQueuedFree;           // 8: link of the frame's queued-free list
    vertCache_t* indexVertexCache;          // 8
    vertCache_t* ambientCache;              // 8
    vertCache_t* lightVertexCache;          // 8
    vertCache_t* shadowVertexCache;         // 8
    bool queuedForFree;                     // 1: on a queued-free list (refuses a second free of the tail)
    zkLocalTraceTree* traceTree;            // 8: local-trace triangle tree, dropped when planes are derived
};
static_assert(std::is_trivially_copyable_v<triSurface_t>);

// The part of a deforming model's geometry that stays the same every frame.
struct deformSetup_t {
    int numInputVerts;
    int numVerts;
    int numMirrorCopies;
    int* mirrorSourceVerts;
    int numIndexes;
    int* indexes;
    int* silRemap;
    int numDuplicatePairs;
    int* duplicatePairs;
    int numSilEdges;
    silhouetteEdge_t* silhouetteEdges;
    dominantTriangle_t* dominantTriangles;
};

// Scratch: one triangle's two tangent directions.
struct triTangentFrame_t {
    float tangents[2][3];
};

// Record and array management.
void R_InitTriSurfAllocators();
void R_ShutdownTriSurfAllocators();
void R_PurgeTriSurfAllocators(frameData_t* frame);
triSurface_t* R_AllocStaticTriSurf();
void R_AllocStaticTriSurfVerts(triSurface_t* tri, int numVerts);
void R_AllocStaticTriSurfIndexes(triSurface_t* tri, int numIndexes);
void R_AllocTriSurfShadowVerts(triSurface_t* tri, int numVerts);
void R_AllocTriSurfPlanes(triSurface_t* tri, int numIndexes);
// The array may move.
int* R_GrowTriSurfIndexes(triSurface_t* tri, int numIndexes);
shadowVertex_t* R_GrowTriSurfShadowVerts(triSurface_t* tri, int numVerts);
void R_ShareTriSurfVerts(triSurface_t* dst, const triSurface_t* src);
void R_ShareTriSurfIndexes(triSurface_t* dst, const triSurface_t* src);
void R_FreeTriSurfSilRemap(triSurface_t* tri);
// Released when the next frame's memory begins (at once without frame data).
void R_FreeStaticTriSurf(triSurface_t* tri);
void R_ReleaseTriSurf(triSurface_t* tri);
void R_FreeQueuedTriSurfs(frameData_t* frame);
void R_FreeTriSurfVertexCaches(triSurface_t* tri);
int R_TriSurfBytes(const triSurface_t* tri);
triSurface_t* R_CloneTriSurf(const triSurface_t* tri);
triSurface_t* R_MergeTriSurfs(const triSurface_t* a, const triSurface_t* b);
void R_FlipTriangles(triSurface_t* tri);
// Records in use and per-allocator statistics, for the memory report.
int R_TriSurfRecordsInUse();
void R_ShowTriSurfMemory_f();

// Derivation.
void R_RangeCheckIndexes(const triSurface_t* tri);
void R_BoundTriSurf(triSurface_t* tri);
void R_CleanupTriangles(triSurface_t* tri, bool deriveNormals, bool findSilEdges, bool unsmoothedTangents);
void R_DropDegenerateTriangles(triSurface_t* tri);
void R_DeriveTriSurfTangents(triSurface_t* tri, bool allocPlanes);
void R_ComputeFacePlanes(triSurface_t* tri);
void R_ComputeTangentsNoNormals(triSurface_t* tri);
deformSetup_t* R_BuildDeformSetup(int numVerts, const zkDrawVert* verts, int numIndexes, const int* indexes,
                                  bool unsmoothedTangents);
void R_FreeDeformSetup(deformSetup_t* setup);
// Points a deformed copy's topology (indexes, silhouettes, mirrors,
// duplicates, dominant triangles) at the setup's arrays and sets its vertex
// count; the surface then owns none of them.
void R_BorrowDeformTopology(triSurface_t* tri, const deformSetup_t* setup);
int R_DeformSetupBytes(const deformSetup_t* setup);

// The internal steps, exposed for the loaders and the tests.
// An array of numVerts from R_ClearedStaticAlloc; the caller frees it with R_StaticFree.
int* R_MapEqualPositions(const triSurface_t* tri);
void R_BuildSilRemap(triSurface_t* tri);
// Not re-entrant: one global edge table.
void R_FindSilhouetteEdges(triSurface_t* tri);
void R_SplitMirroredVertices(triSurface_t* tri);
void R_FindDuplicateVertices(triSurface_t* tri);
void R_ChooseDominantTriangles(triSurface_t* tri);
void R_ComputeTriTangentFrames(const triSurface_t* tri, triTangentFrame_t* frames);

// The counts of the last R_FindSilhouetteEdges, for its warning and the tests.
struct silEdgeStats_t {
    int numDuplicatedEdges;
    int numTripledEdges;
};
silEdgeStats_t R_LastSilEdgeStats();

#endif
