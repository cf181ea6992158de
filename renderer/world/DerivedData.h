#ifndef RENDERER_WORLD_DERIVEDDATA_H
#define RENDERER_WORLD_DERIVEDDATA_H

// What the renderer derives from a light's or entity's record when the
// render world stores it: a light's projection, frustum, volume surface and
// area references, an entity's area references; and the releases of that
// data per definition, per model and for every world.

#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

class zkMat3;
class zkRenderModel;
class zkRenderEntityLocal;
class zkRenderLightLocal;
class zkWinding;
struct triSurface_t;

constexpr int MAX_POLYTOPE_PLANES = 6;
// A light volume with more points than this cannot be pushed into the area tree.
constexpr int MAX_LIGHT_VOLUME_POINTS = 40;
// Parallel lights cast from this far along their centre direction.
constexpr float PARALLEL_LIGHT_DISTANCE = 100000.0f;
// The walks and bounds that report wide definitions with r_showUpdates.
constexpr float BIG_REFERENCE_EXTENT = 1024.0f;
// How many light-reference creations of a run print their summary line.
constexpr int LIGHT_REFS_REPORT_COUNT = 16;

// The light material of a light that names none: one for point lights, one for projected ones.
constexpr const char* DefaultLightMaterialName(bool pointShape) {
    return pointShape ? "lights/defaultPointLight" : "lights/defaultProjectedLight";
}

// The closed triangle surface of the convex volume inside every plane (the
// planes face out), and optionally one heap winding per face (entries of
// faces clipped away are left alone). More than MAX_POLYTOPE_PLANES planes
// is a recoverable error.
triSurface_t* R_PolytopeSurface(int numPlanes, const zkPlane* planes, zkWinding** windings);

// Placement helpers: 16 floats in GL order with the translation last.
void R_AxisToModelMatrix(const zkMat3& axis, const zkVec3& origin, float modelMatrix[16]);
zkVec3 R_LocalPointToWorld(const float modelMatrix[16], const zkVec3& local);
zkPlane R_LocalPlaneToWorld(const float modelMatrix[16], const zkPlane& local);

void R_BuildLightProjection(zkPlane lightProject[4], const zkVec3& origin, const zkVec3& target, const zkVec3& right,
                            const zkVec3& up, const zkVec3& start, const zkVec3& end);
void R_BuildLightFrustumPlanes(const zkPlane lightProject[4], zkPlane frustum[6]);
// The light's projection planes in its own space (before the world transform).
void R_LightLocalProjection(const zkRenderLightLocal* light, zkPlane lightProject[4]);
zkVec3 R_LightGlobalOrigin(const zkRenderLightLocal* light);
bool R_LightCastsShadows(const zkRenderLightLocal* light);

void R_BuildLightDerivedData(zkRenderLightLocal* light);
void R_FreeLightFrustumSurfaces(zkRenderLightLocal* light);
void R_CreateLightRefs(zkRenderLightLocal* light);
void R_BuildLightFogPortals(zkRenderLightLocal* light);
void R_FreeLightDerivedData(zkRenderLightLocal* light);

void R_LinkEntityToAreas(zkRenderEntityLocal* def);
void R_FreeEntityDerivedData(zkRenderEntityLocal* def, bool keepDecals, bool keepCachedDynamicModel);
void R_ClearEntityDynamicModel(zkRenderEntityLocal* def);
// Releases the area references of a definition back to its world.
void R_UnlinkEntityRefs(zkRenderEntityLocal* def);
void R_UnlinkLightRefs(zkRenderLightLocal* light);

void R_FreeEntityDefsUsingModel(zkRenderModel* model);
void R_FreeAllDerivedData();
void R_RecreateWorldReferences();
// The body of "regenerateWorld".
void R_RegenerateWorlds();
// Registers "regenerateWorld", "modulateLights", "listRenderEntityDefs" and "listRenderLightDefs".
void R_AddRenderWorldCommands();
// Resets the once-per-run report counters (for tests).
void R_ResetDerivedDataReports();

#endif
