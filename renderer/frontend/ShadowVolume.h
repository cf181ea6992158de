#ifndef RENDERER_FRONTEND_SHADOWVOLUME_H
#define RENDERER_FRONTEND_SHADOWVOLUME_H

// Stencil shadow volumes of one surface for one light, in the entity's
// space. Dynamic volumes extrude the silhouette to infinity (w = 0); the
// clipped path cuts the surface by each of the light's shadow frustums and
// projects the far vertices onto the frustum's far plane, collecting into
// two global tables (not re-entrant: main thread only).

#include <cstdint>

#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

class zkRenderEntityLocal;
class zkRenderLightLocal;
struct surfaceCullInfo_t;
struct triSurface_t;

// Modes of R_CreateShadowVolume.
constexpr int SG_DYNAMIC = 0;    // the fast infinite path allowed
constexpr int SG_CLIPPED = 1;    // clipped to the light's shadow frustums
constexpr int SG_OPTIMIZED = 2;  // clipped, each frustum's triangles through the offline optimiser

// Entries of each of the two clipped-path tables.
constexpr int MAX_SHADOW_TABLE = 0x18000;
// Clip-plane edges one frustum may seal.
constexpr int MAX_CLIPPED_EDGES = 2048;
constexpr int MAX_CLIP_POLYGON_POINTS = 20;

struct clipPolygon_t {
    int numVerts;
    zkVec3 verts[MAX_CLIP_POLYGON_POINTS];
    int clippedEdge[MAX_CLIP_POLYGON_POINTS];  // 1: the edge from point i to i + 1 lies on a clip plane
};

// What the offline optimiser returns for one light frustum.
struct optimizedShadow_t {
    zkVec3* verts = nullptr;  // world space, near and projected copies; Mem_Alloc, the caller frees
    int numVerts = 0;
    int* indexes = nullptr;  // front caps, rear caps, side walls; Mem_Alloc, the caller frees
    int numFrontCapIndexes = 0;
    int numRearCapIndexes = 0;
    int numSilPlaneIndexes = 0;
    int totalIndexes = 0;
};

// The offline optimiser, provided by the map compiler; without it mode 2 is an error.
struct shadowOptimizerHooks_t {
    optimizedShadow_t (*optimize)(const zkVec4* verts, const int* indexes, int numIndexes,
                                  const zkPlane& projectionPlane, const zkVec3& projectionOrigin);
    void (*cleanup)(triSurface_t* tri);
};
extern shadowOptimizerHooks_t shadowOptimizerHooks;

triSurface_t* R_CreateShadowVolume(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                   const zkRenderLightLocal* light, int mode, surfaceCullInfo_t& surfaceCull);
triSurface_t* R_CreateFastShadowVolume(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                       const zkRenderLightLocal* light, surfaceCullInfo_t& surfaceCull);
triSurface_t* R_CreateFastShadowVolumeVP(const zkRenderEntityLocal* entity, triSurface_t* tri,
                                         const zkRenderLightLocal* light, surfaceCullInfo_t& surfaceCull);
int R_ClipPolygonToPlane(clipPolygon_t polygons[2], int current, const zkPlane& plane);
void R_PlaneProjectionMatrix(const zkVec3& point, const zkPlane& plane, float m[16]);

#endif
