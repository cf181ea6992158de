#ifndef RENDERER_GEOMETRY_TRISURFACEPOOLS_H
#define RENDERER_GEOMETRY_TRISURFACEPOOLS_H

// The nine pooled allocators of the arrays hanging off triangle surfaces,
// shared by the allocation and derivation code. Base blocks are large and
// locked in memory, so a level load makes few heap calls and the memory
// report can show fragmentation; a failed lock (RLIMIT_MEMLOCK) only costs
// the pinning.

#include "baselib/memory/BlockAlloc.h"
#include "renderer/geometry/TriSurface.h"

constexpr int TRI_POOL_MIN_BLOCK = 1024;

struct triSurfacePools_t {
    zkDynamicBlockAlloc<zkDrawVert, 1 << 20, TRI_POOL_MIN_BLOCK> verts;
    zkDynamicBlockAlloc<int, 1 << 18, TRI_POOL_MIN_BLOCK> indexes;
    zkDynamicBlockAlloc<shadowVertex_t, 1 << 18, TRI_POOL_MIN_BLOCK> shadowVerts;
    zkDynamicBlockAlloc<zkPlane, 1 << 17, TRI_POOL_MIN_BLOCK> planes;
    zkDynamicBlockAlloc<int, 1 << 17, TRI_POOL_MIN_BLOCK> silIndexes;
    zkDynamicBlockAlloc<silhouetteEdge_t, 1 << 17, TRI_POOL_MIN_BLOCK> silEdges;
    zkDynamicBlockAlloc<dominantTriangle_t, 1 << 16, TRI_POOL_MIN_BLOCK> dominantTris;
    zkDynamicBlockAlloc<int, 1 << 16, TRI_POOL_MIN_BLOCK> mirrorVerts;
    zkDynamicBlockAlloc<int, 1 << 16, TRI_POOL_MIN_BLOCK> dupVerts;

    void Init();
    void Shutdown();
    void FreeEmptyBaseBlocks();
};

extern triSurfacePools_t triSurfacePools;

// The global silhouette-edge table.
void R_InitSilEdgeTable();
void R_ShutdownSilEdgeTable();

#endif
