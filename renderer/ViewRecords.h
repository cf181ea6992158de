#ifndef RENDERER_VIEWRECORDS_H
#define RENDERER_VIEWRECORDS_H

// The per-view records the front end builds in frame memory and the back end
// reads. The view's copy of the caller's view parameters joins frameView_t
// with the render-world records.

#include "baselib/geometry/Frustum.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "renderer/PixelRect.h"
#include "renderer/RenderWorldRecords.h"

class zkRenderWorldLocal;
class zkRenderEntityLocal;
class zkRenderLightLocal;
class zkMaterial;
class zkImage;
struct triSurface_t;
struct vertCache_t;
struct viewSurface_t;

struct visibleEntity_t {
    visibleEntity_t* next;          // next in the view's list
    zkRenderEntityLocal* entity;    // null for the world entity and effect models
    zkPixelRect scissor;
    bool weaponDepthRange;
    float modelDepthOffset;
    float modelMatrix[16];
    float modelViewMatrix[16];
};

struct visibleLight_t {
    visibleLight_t* next;
    zkRenderLightLocal* light;
    zkPixelRect scissor;
    bool viewInLightVolume;
    bool globalOriginInView;
    int shadowPlaneViewBits;
    zkVec3 worldOrigin;
    bool pointShape;
    bool parallel;
    zkVec3 radiusExtents;
    zkPlane projectionPlanes[4];
    zkPlane fogBoundaryPlane;
    triSurface_t* frustumTris;
    const zkMaterial* lightShader;
    const float* registers;
    zkImage* falloffImage;
    viewSurface_t* globalShadowSurfaces;
    viewSurface_t* localLitSurfaces;
    viewSurface_t* localShadowSurfaces;
    viewSurface_t* globalLitSurfaces;
    viewSurface_t* translucentLitSurfaces;
};

struct viewSurface_t {
    const triSurface_t* geometry;
    const visibleEntity_t* entity;
    const zkMaterial* material;
    float sortKey;
    const float* registers;
    viewSurface_t* nextLightSurface;
    zkPixelRect scissor;
    int surfaceFlags;              // bit 0: the view may be inside this shadow volume
    vertCache_t* texCoordCache;
    vertCache_t* stageColorCache;
    int stageColorBytes;
    int stageColorCount;
};

struct frameView_t {
    renderViewParms_t renderView;  // the caller's view as handed to RenderScene
    float projectionMatrix[16];
    visibleEntity_t worldEntity;
    zkRenderWorldLocal* renderWorld;
    float timeSeconds;
    zkVec3 areaSearchOrigin;
    bool isSubview;
    bool isMirror;
    bool isXray;
    bool glowView;
    bool spareViewFlag;
    int numClipPlanes;
    zkPlane clipPlanes[1];
    zkPixelRect viewport;
    zkPixelRect scissor;
    frameView_t* parentView;
    viewSurface_t* parentSurface;
    viewSurface_t** surfaces;
    int numSurfaces;
    int maxSurfaces;
    visibleLight_t* visibleLights;
    visibleEntity_t* visibleEntities;
    zkPlane frustumPlanes[5];
    zkFrustum frustumVolume;
    int areaNum;
    bool* areaConnected;
};

#endif
