#ifndef MAPCOMPILER_SHADOWOPTIMIZER_H
#define MAPCOMPILER_SHADOWOPTIMIZER_H

// The compiler's side of offline shadow volumes: the renderer's shadow
// builder hands it the casting triangles of one light frustum and gets back
// the volume of the parts the light actually sees, and hands it the finished
// volume for a last cleanup. Both run on module-level tables: one call at a
// time, and a call made while another runs is refused.

#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "renderer/frontend/ShadowVolume.h"

struct triSurface_t;

// verts holds 4 floats per vertex (x, y, z read); the projection plane
// is the frustum's far plane, the origin the light's.
optimizedShadow_t SuperOptimizeOccluders(const zkVec4* verts, const int* indexes, int numIndexes,
                                         const zkPlane& projectionPlane, const zkVec3& projectionOrigin);

// Merges coincident shadow vertices, removes side quads that cancel each
// other and degenerate triangles, and updates the index counts.
void CleanupOptimizedShadowTris(triSurface_t* tri);

#endif
