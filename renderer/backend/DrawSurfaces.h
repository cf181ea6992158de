#ifndef RENDERER_BACKEND_DRAWSURFACES_H
#define RENDERER_BACKEND_DRAWSURFACES_H

// What every back-end pass shares: light scale, depth ranges for weapons and
// depth-biased models, stage texture matrices, and the split of one lit
// surface into bump/diffuse/specular groups handed to a drawing callback.

#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

class zkImage;
struct materialStage_t;
struct stageTexture_t;
struct viewSurface_t;
struct visibleEntity_t;

// One group of one surface under one light stage, as the interaction
// programs read it.
struct surfaceLighting_t {
    const viewSurface_t* surface;
    zkImage* projectionImage;
    zkImage* falloffImage;
    zkImage* bumpMap;
    zkImage* diffuseMap;
    zkImage* specularMap;
    float alphaTestThreshold;  // -1 = no alpha test
    float diffuseTint[4];
    float specularTint[4];
    int vertexColorMode;
    int isAmbientLight;
    float lightOriginLocal[4];
    float viewOriginLocal[4];
    zkPlane projectionPlanes[4];  // S, T, Q, falloff in model space
    float bumpTexMatrix[2][4];
    float diffuseTexMatrix[2][4];
    float specularTexMatrix[2][4];
};

using interactionCallback_t = void (*)(surfaceLighting_t* lighting);

void RB_ComputeLightScale();
void RB_BeginWeaponDepthRange();
void RB_BeginModelDepthOffset(float depthBias);
// The space's weapon range, then its model depth offset, each when it has
// one; true when either was entered (RB_EndDepthRange leaves it).
bool RB_EnterDepthRange(const visibleEntity_t* entity);
void RB_EndDepthRange();
// The view projection as the weapon depth range loads it.
void RB_WeaponProjection(float projection[16]);

void RB_BuildStageTextureMatrix(const float* registers, const stageTexture_t& texture, float matrix[16]);
void RB_LoadStageTextureMatrix(const float* registers, const stageTexture_t& texture);
void RB_FoldTextureMatrixIntoProjection(zkPlane planes[4], const float matrix[16]);

void RB_CreateSingleDrawInteractions(const viewSurface_t* surface, interactionCallback_t callback);
// Draws a stage whose fragment program reads the interaction units; the
// ARB2 path installs its own (the split calls it for those stages).
extern void (*RB_ProgramInteractionStage)(surfaceLighting_t* lighting, const materialStage_t& stage,
                                           const float* registers, const float lightColor[4]);

// Points and planes from world space into an entity's model space.
zkVec3 RB_WorldPointToLocal(const float modelMatrix[16], const zkVec3& point);
zkPlane RB_WorldPlaneToLocal(const float modelMatrix[16], const zkPlane& plane);

// Loads the entity's model-view matrix when it is not the active one.
void RB_SetActiveEntity(const visibleEntity_t* entity);
// Sets the scissor to a surface's rectangle when it differs from the active one.
void RB_SetSurfaceScissor(const viewSurface_t* surface);



struct triSurface_t;
using surfaceFunction_t = void (*)(const viewSurface_t* surface);

void RB_ForEachSurface(viewSurface_t* const* surfaces, int count, surfaceFunction_t function);
void RB_ForEachSurfaceChain(const viewSurface_t* chain, surfaceFunction_t function);
// Counted indexed draws of a whole surface, or of the first n shadow indexes.
void RB_DrawIndexed(const triSurface_t* tri);
// The whole surface from its vertex array in memory, counted as an indexed draw.
void RB_DrawTrianglesImmediate(const triSurface_t* tri);
void RB_DrawShadowIndexed(const triSurface_t* tri, int numIndexes);
#endif
