#ifndef RENDERER_FRONTEND_INTERACTION_H
#define RENDERER_FRONTEND_INTERACTION_H

// One entity lit by one light: per model surface the lit copy (the
// triangles the light reaches), the shadow volume the surface casts and the
// culling data both are made from. Interactions are made the first time a
// light is seen near an entity and kept until either side changes; a pair
// that turns out not to touch stays as an empty interaction at the tail of
// both owners' lists so the test is not repeated.

#include <cstdint>

#include "baselib/geometry/Frustum.h"
#include "baselib/math/Plane.h"
#include "renderer/PixelRect.h"

class zkMaterial;
class zkRenderEntityLocal;
class zkRenderLightLocal;
class zkRenderModel;
struct areaListNode_t;
struct triSurface_t;
struct viewSurface_t;
struct visibleEntity_t;

// Vertex cull bits of a surface that lies well inside all six light planes.
// Never freed.
inline uint8_t* const LIGHT_CULL_ALL_FRONT = reinterpret_cast<uint8_t*>(~uintptr_t{0});
// Distance within which a vertex counts as on a light plane.
constexpr float LIGHT_CLIP_EPSILON = 0.1f;
// Interactions are taken from the world's allocator in blocks of this many.
constexpr int INTERACTION_BLOCK = 256;

struct surfaceCullInfo_t {
    uint8_t* facing;          // one byte per triangle plus one: 1 when the light sees the triangle's front
    uint8_t* vertexCullBits;  // one byte per vertex, bit i: within 0.1 of (or beyond) light plane i
    zkPlane localClipPlanes[6];  // the light planes facing inward, in the entity's space
};

struct interactionSurface_t {
    triSurface_t* litSurface;     // null, a lit copy, or LIGHT_TRIS_DEFERRED
    triSurface_t* shadowSurface;
    triSurface_t* modelSurface;
    const zkMaterial* shader;
    surfaceCullInfo_t lightCull;
};

class zkInteraction {
public:
    static zkInteraction* AllocAndLink(zkRenderEntityLocal* entity, zkRenderLightLocal* light);
    void UnlinkAndFree();
    void Unlink();
    void MarkEmpty();
    void ReleaseSurfaces();
    void BuildSurfaces(zkRenderModel* model);
    void AddToView();
    bool IsOutsideView(const zkFrustum& viewFrustum);
    zkPixelRect ComputeScissor(const zkFrustum& viewFrustum);
    bool IsEmpty() const { return numSurfaces == 0; }

    int numSurfaces;  // -1 not made yet, 0 empty
    interactionSurface_t* surfaces;
    zkRenderEntityLocal* entity;
    zkRenderLightLocal* light;
    zkInteraction* lightNext;
    zkInteraction* lightPrev;
    zkInteraction* entityNext;
    zkInteraction* entityPrev;
    int volumeCullState;
    zkFrustum frustum;
    areaListNode_t* lightVolumeAreas;
    int dynamicModelSerial;

private:
    void LinkFirst();
    void LinkLast();
    bool BuildFrustum();
    void AddSurfaceToView(interactionSurface_t& surface, const visibleEntity_t* viewEntity,
                          const zkPixelRect& lightScissor, const zkPixelRect& shadowScissor,
                          const zkVec3& localLight, const zkVec3& localView);
};

constexpr int INTERACTION_VOLUME_NOT_BUILT = 0;
constexpr int INTERACTION_VOLUME_INVALID = 1;
constexpr int INTERACTION_VOLUME_VALID = 2;
constexpr int INTERACTION_VOLUME_WITH_AREAS = 3;

triSurface_t* R_BuildLitSurface(const zkRenderEntityLocal* entity, triSurface_t* surface,
                                const zkRenderLightLocal* light, const zkMaterial* material,
                                surfaceCullInfo_t& lightCull);
void R_ComputeLightFacing(const zkRenderEntityLocal* entity, triSurface_t* surface, const zkRenderLightLocal* light,
                          surfaceCullInfo_t& lightCull);
void R_ComputeLightCullBits(const zkRenderEntityLocal* entity, const triSurface_t* surface,
                            const zkRenderLightLocal* light, surfaceCullInfo_t& lightCull);
void R_FreeLightCullInfo(surfaceCullInfo_t& lightCull);
bool R_ViewMayBeInShadow(const triSurface_t* surface, const zkVec3& localView, const zkVec3& localLight);

// Adds a surface to one of a view light's lists.
void R_LinkLightSurface(viewSurface_t** list, const triSurface_t* tri, const visibleEntity_t* entity,
                        const zkRenderLightLocal* light, const zkMaterial* material, const zkPixelRect& scissor,
                        bool viewInsideShadow);
bool R_BuildLightingCache(const zkRenderEntityLocal* entity, const zkRenderLightLocal* light, triSurface_t* tri);
void R_BuildPrivateShadowCache(triSurface_t* tri);
void R_BuildShadowCacheVP(triSurface_t* tri);

void R_AddInteractionCommands();

#endif
