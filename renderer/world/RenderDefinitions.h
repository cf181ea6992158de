#ifndef RENDERER_WORLD_RENDERDEFINITIONS_H
#define RENDERER_WORLD_RENDERDEFINITIONS_H

// The render world's definitions: one entity, light or effect each, holding
// the caller's record as last copied in plus what the renderer derives from
// it. The bases carry the virtual tables the game module may see; their slot
// order is fixed (empty hooks included).

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "renderer/RenderWorld.h"

class zkRenderWorldLocal;
class zkRenderModel;
class zkRenderModelDecal;
class zkRenderModelOverlay;
class zkInteraction;
class zkImage;
class zkWinding;
struct areaLink_t;
struct portalPair_t;
struct triSurface_t;
struct visibleEntity_t;
struct visibleLight_t;

class zkRenderEntity {
public:
    virtual ~zkRenderEntity() = default;  // 0
    virtual void EmptyHook1() {}          // 1
    virtual void EmptyHook2() {}          // 2
    virtual void EmptyHook3() {}          // 3
    virtual void EmptyHook4() {}          // 4
    virtual int GetIndex() = 0;           // 5: the handle
    virtual void EmptyHook6() {}          // 6
    virtual void EmptyHook7() {}          // 7
};

class zkRenderLight {
public:
    virtual ~zkRenderLight() = default;   // 0
    virtual void EmptyHook1() {}          // 1
    virtual void EmptyHook2() {}          // 2
    virtual void EmptyHook3() {}          // 3
    virtual void EmptyHook4() {}          // 4
    virtual int GetIndex() = 0;           // 5: the handle
};

class xjRenderEffect {
public:
    virtual ~xjRenderEffect() = default;  // 0
};

// One of a light's shadow frustums: the clipped shadow path cuts casters by
// its planes (inside when in front of all six) and projects the far vertices
// onto planes[5].
struct shadowClipFrustum_t {
    int planeCount;
    zkPlane planes[6];
    bool sealClippedEdges;  // edges made by clipping get side quads
};
constexpr int MAX_SHADOW_FRUSTUMS = 6;

// A freshly built light holds this in its stored spareScale until its first update.
constexpr float NEW_LIGHT_SPARE_SCALE = 10.0f;

class zkRenderEntityLocal : public zkRenderEntity {
public:
    zkRenderEntityLocal();
    int GetIndex() override { return index; }

    renderEntity_t stored;                 // the caller's record as last copied in
    float placementMatrix[16];             // from stored axis and origin, GL order
    zkRenderWorldLocal* world;
    int index;                             // the handle
    int updateFrame;                       // the render system's frame at the last update
    bool demoWritten;                      // written to the render demo since its last change
    bool hasPortalSky;                     // area model with a portal-sky surface
    zkBounds linkedBounds;                 // model-space bounds the area links were made from
    areaLink_t* entityRefs;                // area references (the owner's list)
    zkInteraction* firstInteraction;       // interactions with lights, front to back
    zkInteraction* lastInteraction;

    // Derived data, released by R_FreeEntityDerivedData.
    zkRenderModel* dynamicModel;           // this frame's instance of a dynamic model
    int dynamicModelFrameCount;
    zkRenderModel* cachedDynamicModel;
    zkRenderModelDecal* decals;
    zkRenderModelOverlay* overlay;
    int viewCount;                         // the view serial when last added to a view
    visibleEntity_t* viewEntity;           // this view's record, valid while viewCount is the view serial
};

class zkRenderLightLocal : public zkRenderLight {
public:
    zkRenderLightLocal();
    ~zkRenderLightLocal() override;
    int GetIndex() override { return index; }

    renderLightParms_t stored;
    zkRenderWorldLocal* world;
    int index;
    int updateFrame;
    bool demoWritten;
    bool shapeChanged;                     // stays set once the light's shape changed
    areaLink_t* lightRefs;
    zkInteraction* firstInteraction;
    zkInteraction* lastInteraction;

    // Derived data (R_BuildLightDerivedData and R_CreateLightRefs).
    float modelMatrix[16];
    zkPlane lightProject[4];               // S, T, Q and falloff, world space
    zkPlane frustum[6];                    // world space, normals out of the light volume
    zkWinding* frustumWindings[6];         // one face of the light volume each (null when clipped away)
    triSurface_t* frustumTris;             // the closed light-volume surface
    const zkMaterial* lightShader;
    zkImage* falloffImage;
    zkVec3 globalLightOrigin;              // the shadow-casting origin in world space
    int areaNum;                           // area of the light origin, -1 outside the map
    zkList<portalPair_t*> foggedPortals;   // pairs whose fogLight is this light
    int shadowFrustumCount;
    shadowClipFrustum_t shadowFrustums[MAX_SHADOW_FRUSTUMS];
    int viewCount;
    visibleLight_t* viewLight;             // this view's record, valid while viewCount is the view serial
};

class xjRenderEffectLocal : public xjRenderEffect {
public:
    xjRenderEffectLocal();

    renderEffect_t stored;
    int lastUpdateMs;
    int previousUpdateMs;
    bool active;
    bool expired;
    const void* playedDecl;                // set by the effects manager when it plays the effect
    zkBounds bounds;
    zkRenderWorldLocal* world;
    xjRenderEffectLocal* listNext;         // the world's list of playing effects (itself when unlinked)
    int index;
    zkRenderModel* frameModel;
    int frameModelFrame;
    int viewSerial;
};

#endif
