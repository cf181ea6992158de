#ifndef RENDERER_RENDERWORLDRECORDS_H
#define RENDERER_RENDERWORLDRECORDS_H

// The four plain records the game module fills and hands to a render world:
// an entity, a light, a view and an effect. Both deliverables compile them
// from this one header, save games and demos walk them field by field, and a
// world detects unchanged updates by comparing bytes, so the layout is part
// of the contract: every field carries its byte count and the offsets are
// checked below. Padding stays implicit (natural alignment); callers clear a
// record to zero before filling it, and the world copies it with memcpy, so
// the padding bytes compare equal too.
//
// References inside the records are borrowed: a record never frees what it
// points to.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkRenderModel;
class zkMaterial;
class zkDeclSkin;
class zkUserInterface;
class zkSoundEmitter;
class zkJointMat;
class wqDeclBeam;
struct frameView_t;
struct renderEntity_t;
struct renderViewParms_t;

constexpr int MAX_ENTITY_MATERIAL_PARMS = 13;
constexpr int MAX_GLOBAL_MATERIAL_PARMS = 12;
constexpr int MAX_RENDERENTITY_GUI = 3;

// Material parameter slots by the game's convention.
constexpr int MATERIALPARM_RED = 0;
constexpr int MATERIALPARM_GREEN = 1;
constexpr int MATERIALPARM_BLUE = 2;
constexpr int MATERIALPARM_ALPHA = 3;
constexpr int MATERIALPARM_TIMEOFFSET = 4;
// Filled with a random number so that copies of one material look different.
constexpr int MATERIALPARM_RANDOM = 5;

// Dynamic-model callback: gets the world's stored copy of the entity (it may
// change any field but must leave hModel set) and the view being rendered
// (null outside rendering). Returns true when the entity changed so that a
// cached dynamic model of this frame must be rebuilt.
typedef bool (*deferredEntityCallback_t)(renderEntity_t* entity, const frameView_t* view);

struct renderEntity_t {
    zkRenderModel* hModel;                        // 8: may be null only with modelCallback set
    int32_t gameEntityNumber;                     // 4
    int32_t gameTag;                              // 4
    zkBounds bounds;                              // 24: model space; area linking and callback checks
    deferredEntityCallback_t modelCallback;       // 8
    void* modelCallbackData;                      // 8: the callback's own data
    int32_t suppressSurfaceInViewID;              // 4
    int32_t shadowHiddenInViewID;                 // 4
    int32_t shadowHiddenFromLightID;              // 4
    int32_t surfaceOnlyInViewID;                  // 4
    int32_t gameWord;                             // 4: carried unchanged
    zkVec3 origin;                                // 12
    zkMat3 axis;                                  // 36
    const zkMaterial* replacementMaterial;        // 8 (after 4 bytes of padding)
    const zkMaterial* referenceMaterial;          // 8: carried for the game
    const zkMaterial* overlayMaterial;            // 8
    const zkDeclSkin* skinOverride;               // 8
    int32_t materialTag;                          // 4
    float materialParms[MAX_ENTITY_MATERIAL_PARMS]; // 52
    zkUserInterface* gui[MAX_RENDERENTITY_GUI];   // 24
    renderViewParms_t* remoteCameraView;          // 8
    int32_t numJoints;                            // 4
    zkJointMat* joints;                           // 8 (after 4 bytes of padding): 12 floats per joint
    float depthPullIn;                            // 4
    const wqDeclBeam* beamDecl;                   // 8 (after 4 bytes of padding)
    zkVec3* beamNodes;                            // 8: 32 nodes per beam
    bool noSelfShadow;                            // 1
    bool castsNoShadow;                           // 1
    bool spareFlag;                               // 1: carried unchanged
    bool noDynamicInteractions;                   // 1
    bool alwaysUpdate;                            // 1: apply updates even when equal
    bool weaponDepthRange;                        // 1
    bool onlyVisibleInSpirit;                     // 1
    bool onlyInvisibleInSpirit;                   // 1
    bool lowSkippable;                            // 1: carried unchanged
    int32_t weaponDepthInViewID;                  // 4 (after 3 bytes of padding)
    float gameFloat;                              // 4: carried unchanged
    int32_t clockGroup;                           // 4: material time from the game's clock group
    int32_t spareWords[2];                        // 8: carried unchanged
    zkSoundEmitter* soundEmitter;                 // 8
};

struct renderLightParms_t {
    zkMat3 axis;                                  // 36
    zkVec3 origin;                                // 12
    int32_t lightHiddenInViewID;                  // 4
    int32_t lightOnlyInViewID;                    // 4
    float spareScale;                             // 4: carried unchanged
    bool noShadows;                               // 1
    bool specularOff;                             // 1
    bool spareLightFlag;                          // 1: carried unchanged
    bool lowSkippable;                            // 1: carried unchanged
    bool pointShape;                              // 1: else a projected light
    bool parallel;                                // 1: parallel rays from the direction of shadowCenter
    bool noPortalCull;                            // 1
    zkVec3 radiusExtents;                         // 12 (after 1 byte of padding)
    zkVec3 shadowCenter;                          // 12: offset of the shadow-casting centre from origin
    zkVec3 projTarget;                            // 12
    zkVec3 projRight;                             // 12
    zkVec3 projUp;                                // 12
    zkVec3 projStart;                             // 12
    zkVec3 projEnd;                               // 12
    zkRenderModel* prelightModel;                 // 8: precomputed shadow model
    int32_t lightNumber;                          // 4
    const zkMaterial* lightMaterial;              // 8 (after 4 bytes of padding)
    float materialParms[MAX_ENTITY_MATERIAL_PARMS]; // 52
    zkSoundEmitter* soundEmitter;                 // 8 (after 4 bytes of padding)
};

struct renderViewParms_t {
    int32_t viewNumber;                           // 4: 0 = no particular viewer
    int32_t x, y, width, height;                  // 16: in the 640 x 480 virtual screen
    float fov_horizontal, fov_y;                  // 8: degrees, both above 0
    zkVec3 viewOrigin;                            // 12
    zkMat3 viewAxis;                              // 36: forward, left, up
    bool nearClipQuarter;                         // 1
    bool updateForCapture;                        // 1: set while a screenshot is taken
    bool spiritView;                              // 1
    int32_t viewTimeMs;                           // 4 (after 1 byte of padding)
    float materialParms[MAX_GLOBAL_MATERIAL_PARMS]; // 48
    const zkMaterial* overrideMaterial;           // 8 (after 4 bytes of padding)
};

// The words the renderer does not read belong to the effects manager.
struct renderEffect_t {
    const void* effectRef;                        // 8: what the effects manager plays
    float startSeconds;                           // 4: not above 0 = the add call's time
    int32_t suppressSurfaceInViewID;              // 4
    int32_t surfaceOnlyInViewID;                  // 4
    int32_t effectWordsFirst;                     // 4: effects manager
    zkVec3 origin;                                // 12
    zkMat3 axis;                                  // 36
    int32_t effectWordsSecond[7];                 // 28: effects manager
    bool effectFlags[3];                          // 3: effects manager
    bool inConnectedArea;                         // 1
    int32_t weaponDepthInViewID;                  // 4
    float depthPullIn;                            // 4
    int32_t materialTag;                          // 4
    float materialParms[MAX_ENTITY_MATERIAL_PARMS]; // 52
};

static_assert(std::is_trivially_copyable_v<renderEntity_t> && std::is_standard_layout_v<renderEntity_t>);
static_assert(std::is_trivially_copyable_v<renderLightParms_t> && std::is_standard_layout_v<renderLightParms_t>);
static_assert(std::is_trivially_copyable_v<renderViewParms_t> && std::is_standard_layout_v<renderViewParms_t>);
static_assert(std::is_trivially_copyable_v<renderEffect_t> && std::is_standard_layout_v<renderEffect_t>);

static_assert(offsetof(renderEntity_t, hModel) == 0);
static_assert(offsetof(renderEntity_t, gameEntityNumber) == 8);
static_assert(offsetof(renderEntity_t, gameTag) == 12);
static_assert(offsetof(renderEntity_t, bounds) == 16);
static_assert(offsetof(renderEntity_t, modelCallback) == 40);
static_assert(offsetof(renderEntity_t, modelCallbackData) == 48);
static_assert(offsetof(renderEntity_t, suppressSurfaceInViewID) == 56);
static_assert(offsetof(renderEntity_t, shadowHiddenInViewID) == 60);
static_assert(offsetof(renderEntity_t, shadowHiddenFromLightID) == 64);
static_assert(offsetof(renderEntity_t, surfaceOnlyInViewID) == 68);
static_assert(offsetof(renderEntity_t, gameWord) == 72);
static_assert(offsetof(renderEntity_t, origin) == 76);
static_assert(offsetof(renderEntity_t, axis) == 88);
static_assert(offsetof(renderEntity_t, replacementMaterial) == 128);
static_assert(offsetof(renderEntity_t, referenceMaterial) == 136);
static_assert(offsetof(renderEntity_t, overlayMaterial) == 144);
static_assert(offsetof(renderEntity_t, skinOverride) == 152);
static_assert(offsetof(renderEntity_t, materialTag) == 160);
static_assert(offsetof(renderEntity_t, materialParms) == 164);
static_assert(offsetof(renderEntity_t, gui) == 216);
static_assert(offsetof(renderEntity_t, remoteCameraView) == 240);
static_assert(offsetof(renderEntity_t, numJoints) == 248);
static_assert(offsetof(renderEntity_t, joints) == 256);
static_assert(offsetof(renderEntity_t, depthPullIn) == 264);
static_assert(offsetof(renderEntity_t, beamDecl) == 272);
static_assert(offsetof(renderEntity_t, beamNodes) == 280);
static_assert(offsetof(renderEntity_t, noSelfShadow) == 288);
static_assert(offsetof(renderEntity_t, castsNoShadow) == 289);
static_assert(offsetof(renderEntity_t, spareFlag) == 290);
static_assert(offsetof(renderEntity_t, noDynamicInteractions) == 291);
static_assert(offsetof(renderEntity_t, alwaysUpdate) == 292);
static_assert(offsetof(renderEntity_t, weaponDepthRange) == 293);
static_assert(offsetof(renderEntity_t, onlyVisibleInSpirit) == 294);
static_assert(offsetof(renderEntity_t, onlyInvisibleInSpirit) == 295);
static_assert(offsetof(renderEntity_t, lowSkippable) == 296);
static_assert(offsetof(renderEntity_t, weaponDepthInViewID) == 300);
static_assert(offsetof(renderEntity_t, gameFloat) == 304);
static_assert(offsetof(renderEntity_t, clockGroup) == 308);
static_assert(offsetof(renderEntity_t, spareWords) == 312);
static_assert(offsetof(renderEntity_t, soundEmitter) == 320);
static_assert(sizeof(renderEntity_t) == 328);

static_assert(offsetof(renderLightParms_t, axis) == 0);
static_assert(offsetof(renderLightParms_t, origin) == 36);
static_assert(offsetof(renderLightParms_t, lightHiddenInViewID) == 48);
static_assert(offsetof(renderLightParms_t, lightOnlyInViewID) == 52);
static_assert(offsetof(renderLightParms_t, spareScale) == 56);
static_assert(offsetof(renderLightParms_t, noShadows) == 60);
static_assert(offsetof(renderLightParms_t, specularOff) == 61);
static_assert(offsetof(renderLightParms_t, spareLightFlag) == 62);
static_assert(offsetof(renderLightParms_t, lowSkippable) == 63);
static_assert(offsetof(renderLightParms_t, pointShape) == 64);
static_assert(offsetof(renderLightParms_t, parallel) == 65);
static_assert(offsetof(renderLightParms_t, noPortalCull) == 66);
static_assert(offsetof(renderLightParms_t, radiusExtents) == 68);
static_assert(offsetof(renderLightParms_t, shadowCenter) == 80);
static_assert(offsetof(renderLightParms_t, projTarget) == 92);
static_assert(offsetof(renderLightParms_t, projRight) == 104);
static_assert(offsetof(renderLightParms_t, projUp) == 116);
static_assert(offsetof(renderLightParms_t, projStart) == 128);
static_assert(offsetof(renderLightParms_t, projEnd) == 140);
static_assert(offsetof(renderLightParms_t, prelightModel) == 152);
static_assert(offsetof(renderLightParms_t, lightNumber) == 160);
static_assert(offsetof(renderLightParms_t, lightMaterial) == 168);
static_assert(offsetof(renderLightParms_t, materialParms) == 176);
static_assert(offsetof(renderLightParms_t, soundEmitter) == 232);
static_assert(sizeof(renderLightParms_t) == 240);

static_assert(offsetof(renderViewParms_t, viewNumber) == 0);
static_assert(offsetof(renderViewParms_t, x) == 4);
static_assert(offsetof(renderViewParms_t, y) == 8);
static_assert(offsetof(renderViewParms_t, width) == 12);
static_assert(offsetof(renderViewParms_t, height) == 16);
static_assert(offsetof(renderViewParms_t, fov_horizontal) == 20);
static_assert(offsetof(renderViewParms_t, fov_y) == 24);
static_assert(offsetof(renderViewParms_t, viewOrigin) == 28);
static_assert(offsetof(renderViewParms_t, viewAxis) == 40);
static_assert(offsetof(renderViewParms_t, nearClipQuarter) == 76);
static_assert(offsetof(renderViewParms_t, updateForCapture) == 77);
static_assert(offsetof(renderViewParms_t, spiritView) == 78);
static_assert(offsetof(renderViewParms_t, viewTimeMs) == 80);
static_assert(offsetof(renderViewParms_t, materialParms) == 84);
static_assert(offsetof(renderViewParms_t, overrideMaterial) == 136);
static_assert(sizeof(renderViewParms_t) == 144);

static_assert(offsetof(renderEffect_t, effectRef) == 0);
static_assert(offsetof(renderEffect_t, startSeconds) == 8);
static_assert(offsetof(renderEffect_t, suppressSurfaceInViewID) == 12);
static_assert(offsetof(renderEffect_t, surfaceOnlyInViewID) == 16);
static_assert(offsetof(renderEffect_t, effectWordsFirst) == 20);
static_assert(offsetof(renderEffect_t, origin) == 24);
static_assert(offsetof(renderEffect_t, axis) == 36);
static_assert(offsetof(renderEffect_t, effectWordsSecond) == 72);
static_assert(offsetof(renderEffect_t, effectFlags) == 100);
static_assert(offsetof(renderEffect_t, inConnectedArea) == 103);
static_assert(offsetof(renderEffect_t, weaponDepthInViewID) == 104);
static_assert(offsetof(renderEffect_t, depthPullIn) == 108);
static_assert(offsetof(renderEffect_t, materialTag) == 112);
static_assert(offsetof(renderEffect_t, materialParms) == 116);
static_assert(sizeof(renderEffect_t) == 168);

#endif
