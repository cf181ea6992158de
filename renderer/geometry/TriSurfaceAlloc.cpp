// Triangle-surface records and their pooled arrays: allocation, sharing,
// deferred freeing and the memory report.

#include <cstring>
#include <utility>

#include "baselib/memory/BlockAlloc.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderHooks.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/TriSurfacePools.h"
#include "renderer/trace/LocalTraceTree.h"
#include "renderer/geometry/VertexCache.h"

namespace {

constexpr int TRI_SURFS_PER_BLOCK = 256;

// Holds the records alone. The arrays that hang off a record come from triSurfacePools, so giving
// a record back here does not free them; R_ReleaseTriSurf has to do both.
zkBlockAlloc<triSurface_t, TRI_SURFS_PER_BLOCK> triSurfaceAllocator;

void ShowTriSurfMemory_f(const zkCmdArgs&) {
    R_ShowTriSurfMemory_f();
}

}  // namespace

triSurfacePools_t triSurfacePools;

void triSurfacePools_t::Init() {
    auto prepare = [](auto& allocator) {
        allocator.Init();
        allocator.SetLockMemory(true);
    };
    prepare(verts);
    prepare(indexes);
    prepare(shadowVerts);
    prepare(planes);
    prepare(silIndexes);
    prepare(silEdges);
    prepare(dominantTris);
    prepare(mirrorVerts);
    prepare(dupVerts);
}

void triSurfacePools_t::Shutdown() {
    verts.Shutdown();
    indexes.Shutdown();
    shadowVerts.Shutdown();
    planes.Shutdown();
    silIndexes.Shutdown();
    silEdges.Shutdown();
    dominantTris.Shutdown();
    mirrorVerts.Shutdown();
    dupVerts.Shutdown();
}

void triSurfacePools_t::FreeEmptyBaseBlocks() {
    verts.FreeEmptyBaseBlocks();
    indexes.FreeEmptyBaseBlocks();
    shadowVerts.FreeEmptyBaseBlocks();
    planes.FreeEmptyBaseBlocks();
    silIndexes.FreeEmptyBaseBlocks();
    silEdges.FreeEmptyBaseBlocks();
    dominantTris.FreeEmptyBaseBlocks();
    mirrorVerts.FreeEmptyBaseBlocks();
    dupVerts.FreeEmptyBaseBlocks();
}

void R_InitTriSurfAllocators() {
    triSurfacePools.Init();
    R_InitSilEdgeTable();
    cmdSystem->AddCommand("showTriSurfMemory", ShowTriSurfMemory_f, CMD_FL_RENDERER,
                          "shows memory used by triangle surfaces");
}

// The console command goes first, so the report can no longer be asked for once the allocators it
// reads are shut down.
void R_ShutdownTriSurfAllocators() {
    cmdSystem->RemoveCommand("showTriSurfMemory");
    R_ShutdownSilEdgeTable();
    triSurfaceAllocator.Shutdown();
    triSurfacePools.Shutdown();
}

// Releases the queued surfaces before looking for empty base blocks, so that blocks emptied by
// those releases can be given back in the same call.
void R_PurgeTriSurfAllocators(frameData_t* frame) {
    R_FreeQueuedTriSurfs(frame);
    triSurfacePools.FreeEmptyBaseBlocks();
}

void R_FreeDeferredTriSurfs(frameData_t* frame) {
    R_FreeQueuedTriSurfs(frame);
}

// The zero fill is what the rest of the module builds on: null pointers mean "no array yet" to the
// grow, release and byte-count routines, and false flags mean nothing is derived or queued.
triSurface_t* R_AllocStaticTriSurf() {
    triSurface_t* tri = triSurfaceAllocator.Alloc();
    std::memset(static_cast<void*>(tri), 0, sizeof(*tri));
    return tri;
}

// Surfaces waiting on a frame's queued-free list still count, because their records go back to the
// allocator in R_ReleaseTriSurf and not when they are queued.
int R_TriSurfRecordsInUse() {
    return triSurfaceAllocator.GetAllocCount();
}

// Overwrites the pointer without looking at it, so the surface must not own a vertex array at this
// point. numVerts in the record is left for the caller to set.
void R_AllocStaticTriSurfVerts(triSurface_t* tri, int numVerts) {
    tri->verts = triSurfacePools.verts.Alloc(numVerts);
}

void R_AllocStaticTriSurfIndexes(triSurface_t* tri, int numIndexes) {
    tri->indexes = triSurfacePools.indexes.Alloc(numIndexes);
}

void R_AllocTriSurfShadowVerts(triSurface_t* tri, int numVerts) {
    tri->shadowVertexes = triSurfacePools.shadowVerts.Alloc(numVerts);
}

// Takes an index count, not a plane count: 36 indexes give 12 planes. The trace tree is dropped
// first because the planes it goes with are about to be replaced, and the old plane values are not
// carried over.
void R_AllocTriSurfPlanes(triSurface_t* tri, int numIndexes) {
    R_FreeLocalTraceTree(tri);
    if (tri->triPlanes != nullptr) {
        triSurfacePools.planes.Free(tri->triPlanes);
    }
    tri->triPlanes = triSurfacePools.planes.Alloc(numIndexes / 3);
}

// Works for the first allocation as well as for later growth. Callers must use the returned
// pointer and drop any they saved before. The surface must own its array: growing a shared one
// would resize it under the source surface.
int* R_GrowTriSurfIndexes(triSurface_t* tri, int numIndexes) {
    tri->indexes = tri->indexes == nullptr ? triSurfacePools.indexes.Alloc(numIndexes)
                                           : triSurfacePools.indexes.Resize(tri->indexes, numIndexes);
    return tri->indexes;
}

shadowVertex_t* R_GrowTriSurfShadowVerts(triSurface_t* tri, int numVerts) {
    tri->shadowVertexes = tri->shadowVertexes == nullptr
                              ? triSurfacePools.shadowVerts.Alloc(numVerts)
                              : triSurfacePools.shadowVerts.Resize(tri->shadowVertexes, numVerts);
    return tri->shadowVertexes;
}

// Copies the pointer and nothing else. Ownership is worked out at release by comparing with
// sourceSurface, so dst must have sourceSurface set to src, or the array would be freed once for
// each surface.
void R_ShareTriSurfVerts(triSurface_t* dst, const triSurface_t* src) {
    dst->verts = src->verts;
}

void R_ShareTriSurfIndexes(triSurface_t* dst, const triSurface_t* src) {
    dst->indexes = src->indexes;
}

void R_FreeTriSurfSilRemap(triSurface_t* tri) {
    if (tri->silRemap != nullptr) {
        triSurfacePools.silIndexes.Free(tri->silRemap);
        tri->silRemap = nullptr;
    }
}

void R_FreeTriSurfVertexCaches(triSurface_t* tri) {
    // A surface made from another one gives back its light cache and leaves ambientCache alone; a
    // surface without a source gives back its ambient cache instead.
    if (tri->sourceSurface != nullptr) {
        vertexCache.Free(tri->lightVertexCache);
        tri->lightVertexCache = nullptr;
    } else {
        vertexCache.Free(tri->ambientCache);
        tri->ambientCache = nullptr;
    }
    if (tri->indexVertexCache != nullptr) {
        vertexCache.Free(tri->indexVertexCache);
        tri->indexVertexCache = nullptr;
    }
    // A surface with neither shadow vertices nor ordinary vertices of its own record is not
    // treated as the owner of the shadow cache block, and its pointer is left as it is.
    if (tri->shadowVertexCache != nullptr && (tri->shadowVertexes != nullptr || tri->verts != nullptr)) {
        vertexCache.Free(tri->shadowVertexCache);
        tri->shadowVertexCache = nullptr;
    }
}

namespace {

// Reads through sourceSurface, so the source record must still be live when a surface made from it
// is released or measured.
bool SharesSourceVerts(const triSurface_t* tri) {
    return tri->sourceSurface != nullptr && tri->verts == tri->sourceSurface->verts;
}

bool SharesSourceIndexes(const triSurface_t* tri) {
    return tri->sourceSurface != nullptr && tri->indexes == tri->sourceSurface->indexes;
}

// The index array is the one topology array that may be shared with the source surface. The others
// are freed without a test, so a surface that borrows them must have deformedCopy set, which keeps
// R_ReleaseTriSurf from coming here.
void FreeTopology(triSurface_t* tri) {
    if (!SharesSourceIndexes(tri)) {
        triSurfacePools.indexes.Free(tri->indexes);
    }
    triSurfacePools.silIndexes.Free(tri->silRemap);
    triSurfacePools.silEdges.Free(tri->silhouetteEdges);
    triSurfacePools.dominantTris.Free(tri->dominantTriangles);
    triSurfacePools.mirrorVerts.Free(tri->mirrorSourceVerts);
    triSurfacePools.dupVerts.Free(tri->duplicatePairs);
}

}  // namespace

// Frees at once, without regard to whether the current frame still uses the surface;
// R_FreeStaticTriSurf is the deferred way. The LIGHT_TRIS_DEFERRED marker is not tested for here
// and must not be passed in.
void R_ReleaseTriSurf(triSurface_t* tri) {
    if (tri == nullptr) {
        return;
    }
    R_FreeTriSurfVertexCaches(tri);
    if (!SharesSourceVerts(tri)) {
        triSurfacePools.verts.Free(tri->verts);
    }
    // A deformed copy borrows its topology from a deformSetup_t, which frees those arrays itself.
    // Its vertices, planes and shadow vertices are still released here.
    if (!tri->deformedCopy) {
        FreeTopology(tri);
    }
    triSurfacePools.planes.Free(tri->triPlanes);
    R_FreeLocalTraceTree(tri);
    triSurfacePools.shadowVerts.Free(tri->shadowVertexes);
    // The record goes last, since the steps above read their pointers from it.
    triSurfaceAllocator.Free(tri);
}

void R_FreeStaticTriSurf(triSurface_t* tri) {
    if (tri == nullptr) {
        return;
    }
    // The flag also catches the list's tail, whose link is still null: linking
    // it again would make it its own successor.
    if (tri->nextQueuedFree != nullptr || tri->queuedForFree) {
        common->Error("R_FreeStaticTriSurf: freed a freed triangle");
    }
    // With no frame there is no list to hang the surface on, so it is released on the spot and the
    // caller's pointer is dead on return.
    if (frameData == nullptr) {
        R_ReleaseTriSurf(tri);
        return;
    }
    tri->nextQueuedFree = nullptr;
    tri->queuedForFree = true;
    // Appends at the tail, so surfaces are later released in the order they were freed. The record
    // itself is the list node, which is why queueing needs no allocation.
    if (frameData->lastDeferredFreeTriSurf != nullptr) {
        frameData->lastDeferredFreeTriSurf->nextQueuedFree = tri;
    } else {
        frameData->firstDeferredFreeTriSurf = tri;
    }
    frameData->lastDeferredFreeTriSurf = tri;
}

void R_FreeQueuedTriSurfs(frameData_t* frame) {
    if (frame == nullptr) {
        return;
    }
    // The list is detached from the frame before the walk, so the frame holds no pointers to
    // records that are being released.
    triSurface_t* tri = frame->firstDeferredFreeTriSurf;
    frame->firstDeferredFreeTriSurf = nullptr;
    frame->lastDeferredFreeTriSurf = nullptr;
    while (tri != nullptr) {
        // The link is read before the release, because the record that holds it goes back to the
        // allocator there.
        triSurface_t* next = tri->nextQueuedFree;
        R_ReleaseTriSurf(tri);
        tri = next;
    }
}

int R_TriSurfBytes(const triSurface_t* tri) {
    // An interaction may hold the all-ones marker in place of a surface pointer; it must be caught
    // before the first dereference.
    if (tri == nullptr || static_cast<const void*>(tri) == LIGHT_TRIS_DEFERRED) {
        return 0;
    }
    int total = 0;
    // When shadow vertices are present numVerts counts those, at 16 bytes apiece: 100 of them add
    // 1600 bytes. Vertices shared with the source are left out, so they are not charged to both
    // surfaces.
    if (tri->shadowVertexes != nullptr) {
        total += tri->numVerts * static_cast<int>(sizeof(shadowVertex_t));
    } else if (tri->verts != nullptr && !SharesSourceVerts(tri)) {
        total += tri->numVerts * static_cast<int>(sizeof(zkDrawVert));
    }
    if (tri->triPlanes != nullptr) {
        total += (tri->numIndexes / 3) * static_cast<int>(sizeof(zkPlane));
    }
    if (tri->indexes != nullptr && !SharesSourceIndexes(tri)) {
        total += tri->numIndexes * static_cast<int>(sizeof(int));
    }
    if (tri->silRemap != nullptr) {
        total += tri->numIndexes * static_cast<int>(sizeof(int));
    }
    if (tri->silhouetteEdges != nullptr) {
        total += tri->numSilEdges * static_cast<int>(sizeof(silhouetteEdge_t));
    }
    if (tri->dominantTriangles != nullptr) {
        total += tri->numVerts * static_cast<int>(sizeof(dominantTriangle_t));
    }
    if (tri->mirrorSourceVerts != nullptr) {
        total += tri->numMirrorCopies * static_cast<int>(sizeof(int));
    }
    if (tri->duplicatePairs != nullptr) {
        total += tri->numDuplicatePairs * static_cast<int>(sizeof(int));
    }
    return total + static_cast<int>(sizeof(triSurface_t));
}

namespace {

// An empty surface may have no arrays at all; copying nothing from them must
// not hand a null pointer to memcpy.
template <class T>
void CopyElements(T* to, const T* from, int count) {
    if (count > 0 && to != nullptr && from != nullptr) {
        std::memcpy(static_cast<void*>(to), from, sizeof(T) * count);
    }
}

}  // namespace

// Copies vertices and indexes alone. Bounds, planes, silhouette data and the derived flags stay
// zero, and sourceSurface stays null, so the copy owns its arrays and has to be derived afresh.
triSurface_t* R_CloneTriSurf(const triSurface_t* tri) {
    triSurface_t* copy = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(copy, tri->numVerts);
    R_AllocStaticTriSurfIndexes(copy, tri->numIndexes);
    copy->numVerts = tri->numVerts;
    copy->numIndexes = tri->numIndexes;
    CopyElements(copy->verts, tri->verts, tri->numVerts);
    CopyElements(copy->indexes, tri->indexes, tri->numIndexes);
    return copy;
}

triSurface_t* R_MergeTriSurfs(const triSurface_t* a, const triSurface_t* b) {
    triSurface_t* merged = R_AllocStaticTriSurf();
    merged->numVerts = a->numVerts + b->numVerts;
    merged->numIndexes = a->numIndexes + b->numIndexes;
    R_AllocStaticTriSurfVerts(merged, merged->numVerts);
    R_AllocStaticTriSurfIndexes(merged, merged->numIndexes);
    // Guards the pointer offset below as well as the copies: an empty merge may have no vertex
    // array to offset into.
    if (merged->verts != nullptr) {
        CopyElements(merged->verts, a->verts, a->numVerts);
        CopyElements(merged->verts + a->numVerts, b->verts, b->numVerts);
    }
    if (merged->indexes != nullptr) {
        CopyElements(merged->indexes, a->indexes, a->numIndexes);
        for (int i = 0; i < b->numIndexes; i++) {
            // Vertices of b now start after those of a, so its indexes shift by that count: with 4
            // vertices in a, index 2 of b becomes 6. Equal positions in a and b are not joined.
            merged->indexes[a->numIndexes + i] = b->indexes[i] + a->numVerts;
        }
    }
    return merged;
}

// Turns (0, 1, 2) into (1, 0, 2) and negates the normals to match. Planes, silRemap and silhouette
// edges are not updated, so flip before deriving them.
void R_FlipTriangles(triSurface_t* tri) {
    for (int v = 0; v < tri->numVerts; v++) {
        tri->verts[v].normal = -tri->verts[v].normal;
    }
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        std::swap(tri->indexes[i], tri->indexes[i + 1]);
    }
}

namespace {

// Returns bytes rather than the printed kilobytes, so the total is rounded down once: two pools of
// 1536 bytes print as 1 kB apiece but add up to 3 kB.
template <class Allocator>
int PrintPoolLine(const char* name, const Allocator& allocator) {
    common->Printf("%6d kB %s memory (%d kB free in %d blocks, %d empty base blocks)\n",
                   allocator.GetBaseBlockMemory() >> 10, name, allocator.GetFreeBlockMemory() >> 10,
                   allocator.GetNumFreeBlocks(), allocator.GetNumEmptyBaseBlocks());
    return allocator.GetBaseBlockMemory();
}

}  // namespace

void R_ShowTriSurfMemory_f() {
    // Records are charged by the number in use, while the pools below report their whole base
    // blocks, free space included.
    const int recordBytes = triSurfaceAllocator.GetAllocCount() * static_cast<int>(sizeof(triSurface_t));
    common->Printf("%6d kB in %d triangle surfaces\n", recordBytes >> 10, triSurfaceAllocator.GetAllocCount());
    int total = recordBytes;
    total += PrintPoolLine("vertex", triSurfacePools.verts);
    total += PrintPoolLine("index", triSurfacePools.indexes);
    total += PrintPoolLine("shadow vert", triSurfacePools.shadowVerts);
    total += PrintPoolLine("tri plane", triSurfacePools.planes);
    total += PrintPoolLine("sil index", triSurfacePools.silIndexes);
    total += PrintPoolLine("sil edge", triSurfacePools.silEdges);
    total += PrintPoolLine("dominant tri", triSurfacePools.dominantTris);
    total += PrintPoolLine("mirror vert", triSurfacePools.mirrorVerts);
    total += PrintPoolLine("dup vert", triSurfacePools.dupVerts);
    common->Printf("%6d kB total triangle memory\n", total >> 10);
}
