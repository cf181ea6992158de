#ifndef RENDERER_FRONTEND_FRONTEND_H
#define RENDERER_FRONTEND_FRONTEND_H

// The front end: turns one view record into the sorted draw surfaces and
// per-light lists the back end draws, then queues the view.

#include "renderer/PixelRect.h"
#include "renderer/material/MaterialExpression.h"

class zkMaterial;
class zkRenderEntityLocal;
class zkRenderLightLocal;
class zkRenderModel;
class zkRenderWorldLocal;
struct frameView_t;
struct renderEntity_t;
struct triSurface_t;
struct viewSurface_t;
struct visibleEntity_t;
struct visibleLight_t;

constexpr float VIEW_FRUSTUM_FAR = 262144.0f;
constexpr float VIEW_SORT_BIAS_STEP = 0.000001f;
// The material parameter an entity's or a light's registers find the
// distance from the view in, set as each is added to the view.
constexpr int SHADER_PARM_DISTANCE = 12;
// The first capacity of a view's draw-surface array; it doubles after.
constexpr int INITIAL_VIEW_SURFACES = 0x4000;

void R_ProcessView(frameView_t* view);
void R_BuildViewMatrix(frameView_t* view);
void R_BuildViewFrustum();
void R_BuildProjectionMatrix(frameView_t* view);
// The r_lockSurfaces path: moves the locked view to the new view point and queues it again.
void R_RequeueLockedView(frameView_t* newView);
// Seeds the projection jitter's generator.
void R_SeedJitter(unsigned int seed);

// The view flood through the current view's world.
void R_FloodViewAreas(zkRenderWorldLocal* world);

// Per-view records, cached on the definitions by the view serial.
visibleEntity_t* R_GetVisibleEntity(zkRenderEntityLocal* def);
visibleLight_t* R_GetVisibleLight(zkRenderLightLocal* light);
// The view number suppressions compare with: 0 in subviews.
int R_SuppressViewNumber();
// Whether the material lets its light (or surface) cast shadows.
bool R_MaterialCastsShadows(const zkMaterial* material);
// The view's time and global parameters for material evaluation.
materialViewParms_t R_MaterialViewParms(const frameView_t* view);

void R_AddLightSurfaces();
void R_AddEntitySurfaces();
void R_TrimViewLights();
void R_AddEffectSurfaces();
// Adds one ambient draw surface to the current view (the model layer's
// R_AddViewSurface lands here through the front end's sink).
viewSurface_t* R_AddDrawSurface(const triSurface_t* tri, const visibleEntity_t* entity, const renderEntity_t* parms,
                                const zkMaterial* material, const zkPixelRect& scissor);
// Puts the material's deformed geometry in place of the surface's.
void R_ApplyDeform(viewSurface_t* surf);
zkRenderModel* R_EntityDefDynamicModel(zkRenderEntityLocal* def);
// Runs the entity's callback; true when it asks for its dynamic model to be rebuilt.
bool R_IssueEntityDefCallbackNow(zkRenderEntityLocal* def);
// The ambient vertex cache of the surface (tangents derived first when lit); false when none could be had.
bool R_BuildAmbientCache(triSurface_t* tri, bool needsLighting);
// The sink through which models add their draw surfaces to the view.
class zkModelOutputSink* R_FrontEndModelSink();
// Forgets the area printed under r_singleArea (for tests).
void R_ResetSingleAreaReport();
zkPixelRect R_LightScissorRect(const visibleLight_t* light);
zkPixelRect R_LightScissorRectClipped(const visibleLight_t* light);
// The material a surface draws with once the view's override applies.
const zkMaterial* R_GlobalMaterialOverride(const zkMaterial* material);
// The entity's skin and replacement remapping of a surface material.
const zkMaterial* R_RemapEntityMaterial(const renderEntity_t* parms, const zkMaterial* material);

#endif
