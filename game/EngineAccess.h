#ifndef GAME_ENGINEACCESS_H
#define GAME_ENGINEACCESS_H

// Calls into engine objects whose classes are defined in the engine. Their
// type information stays inside the engine (each deliverable exports
// nothing but its entry point), so the sanitizer's run-time type check
// cannot see it from the module; these few accessors go without that check
// and rely on the shared layouts and slot orders the interfaces fix.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkAASFile;
class zkDecl;
class zkDeclSkin;
class zkDict;
class zkJointQuat;
class zkFixedWinding;
class zkMaterial;
class zkPlane;
class zkWinding;
class zkRenderModel;
class zkRenderWorld;
class zkSoundShader;
class wqDeclBeam;
struct beamNodeFunction_t;
template <class T>
class zkList;
struct aasFileParams_t;
struct modelTraceResult_t;
struct renderEntity_t;
struct renderLightParms_t;
struct renderViewParms_t;

// The key/value pairs of an entity or map definition.
const zkDict& EntityDefDict(const zkDecl* decl);
// The sound files of a sound shader and whether it drives screen shakes (or jaw flaps).
int SoundShaderSoundCount(const zkDecl* shader);
const char* SoundShaderSoundName(const zkDecl* shader, int index);
bool SoundShaderShakes(const zkDecl* shader);
// True when the shader lacks a sample or holds its type's default definition.
bool SoundShaderIsMissing(const zkSoundShader* shader);
// The settings of a loaded navigation file.
const aasFileParams_t* AASFileSettings(const zkAASFile* file);
// Mutes or unmutes the sound system when there is one.
void SetSoundMuted(bool muted);
// The render system's screen size, 0 by 0 without a render system.
void GetScreenSize(int& width, int& height);

// Uploads an RGBA image through the render system; false without one or when it fails.
bool RenderSystemUploadImage(const char* name, const unsigned char* data, int width, int height);
// The renderer's scope view: switched, and read back (false without a render system).
void RenderSystemSetScopeView(bool on);
bool RenderSystemIsScopeView();
// The renderer's vehicle (shuttle) view, switched; nothing without a render system.
void RenderSystemSetShuttleView(bool on);

// The render model of that name (the manager's default model for an unknown
// name), or null while the engine has no render model manager.
zkRenderModel* FindRenderModel(const char* name);
// The render model of that name when the manager can provide it (no default model), else null.
zkRenderModel* CheckRenderModel(const char* name);
// A material's name and surface flags (the matter type in the low four bits).
const char* MaterialName(const zkMaterial* material);
int MaterialSurfaceFlags(const zkMaterial* material);
// The entity GUI a material shows (1 to 3, "guisurf entity", "entity2", "entity3"); 0 for none and for null.
int MaterialEntityGui(const zkMaterial* material);
// The skin's target for the material: the first mapping from it or from any material; else the material.
const zkMaterial* SkinRemapMaterial(const zkDeclSkin* skin, const zkMaterial* material);
// The name a render model was loaded under.
const char* RenderModelName(const zkRenderModel* model);
// The skeleton of a render model, for the animation code. A joint's parent
// is its index in the model's joint list, -1 for a root.
int RenderModelNumJoints(const zkRenderModel* model);
const char* RenderModelJointName(const zkRenderModel* model, int joint);
int RenderModelJointParent(const zkRenderModel* model, int joint);
int RenderModelJointHandle(const zkRenderModel* model, const char* name);
const zkJointQuat* RenderModelDefaultPose(const zkRenderModel* model);
bool RenderModelIsDefault(const zkRenderModel* model);
zkBounds RenderModelBounds(const zkRenderModel* model);
// The model's bounds as posed for one render entity.
zkBounds RenderModelEntityBounds(const zkRenderModel* model, const renderEntity_t* entity);
// The model's dynamic kind (1 = a cached dynamic model).
int RenderModelDynamicKind(const zkRenderModel* model);
void RenderModelReset(zkRenderModel* model);
// Reloads a purged model; the model itself.
zkRenderModel* RenderModelEnsureLoaded(zkRenderModel* model);
// The shader a sound shader names with "altSound", null without one.
const zkSoundShader* SoundShaderAltSound(const zkSoundShader* shader);
// Whether a material is an ambient light (the "ambientLight" keyword); false for null.
bool MaterialIsAmbientLight(const zkMaterial* material);
// Whether a material is a fog light (the "fogLight" keyword); false for null.
bool MaterialIsFogLight(const zkMaterial* material);
// True when the sound shader holds its type's default definition.
bool SoundShaderIsDefaulted(const zkSoundShader* shader);
// A beam declaration found through the decl manager, and its beam count.
const wqDeclBeam* BeamDeclOf(const zkDecl* decl);
int BeamDeclBeamCount(const wqDeclBeam* beam);
// Its node count and the shaping commands of one beam.
int BeamDeclNodeCount(const wqDeclBeam* beam);
const zkList<beamNodeFunction_t>& BeamDeclFunctions(const wqDeclBeam* beam, int index);

// The game's calls into a render world (its class lives in the engine too).
int RenderWorldNumAreas(const zkRenderWorld* world);
int RenderWorldPointInArea(const zkRenderWorld* world, const zkVec3& point);
bool RenderWorldAreAreasConnected(zkRenderWorld* world, int areaA, int areaB, int connection);
void RenderWorldDebugClearLines(zkRenderWorld* world, int time);
void RenderWorldDebugClearPolygons(zkRenderWorld* world, int time);
void RenderWorldGameMapLoaded(zkRenderWorld* world, const char* mapName);
void RenderWorldGameMapReady(zkRenderWorld* world);
void RenderWorldGameMapShutdown(zkRenderWorld* world);
void RenderWorldSetPrimaryRenderView(zkRenderWorld* world, const renderViewParms_t* view);
void RenderWorldRenderScene(zkRenderWorld* world, const renderViewParms_t* view);
int RenderWorldAddEntityDef(zkRenderWorld* world, const renderEntity_t* entity);
int RenderWorldAddLightDef(zkRenderWorld* world, const renderLightParms_t* light);
void RenderWorldUpdateLightDef(zkRenderWorld* world, int handle, const renderLightParms_t* light);
void RenderWorldFreeLightDef(zkRenderWorld* world, int handle);
void RenderWorldUpdateEntityDef(zkRenderWorld* world, int handle, const renderEntity_t* entity);
void RenderWorldFreeEntityDef(zkRenderWorld* world, int handle);
void RenderWorldRemoveDecals(zkRenderWorld* world, int handle);
// Projects an overlay onto one entity's model through the two texture planes.
void RenderWorldProjectOverlay(zkRenderWorld* world, int handle, const zkPlane planes[2], const zkMaterial* material);
void RenderWorldSetPortalState(zkRenderWorld* world, int portal, int blockingBits);
// The portal whose bounds the box touches, 0 for none.
int RenderWorldFindPortal(const zkRenderWorld* world, const zkBounds& bounds);
int RenderWorldNumPortals(const zkRenderWorld* world);
int RenderWorldGetPortalState(zkRenderWorld* world, int portal);
// The portals leaving an area, and the area on the far side of one of them.
int RenderWorldNumPortalsInArea(zkRenderWorld* world, int area);
int RenderWorldPortalFarArea(zkRenderWorld* world, int area, int portal);
// The handle of the named game portal, 0 for none.
int RenderWorldFindGamePortal(zkRenderWorld* world, const char* name);
// The model-space bounds of a render entity; false when the handle holds none.
bool RenderWorldEntityBounds(const zkRenderWorld* world, int handle, zkBounds& bounds);
// The render entity a definition holds, null when the handle holds none.
const renderEntity_t* RenderWorldGetRenderEntity(const zkRenderWorld* world, int handle);
// A ray (with a radius) against one render entity's model; false when nothing is hit.
bool RenderWorldModelTrace(const zkRenderWorld* world, modelTraceResult_t& trace, int handle, const zkVec3& start,
                           const zkVec3& end, float radius);
// The content flags of a material; 0 for none.
int MaterialContents(const zkMaterial* material);
int RenderWorldBoundsInAreas(const zkRenderWorld* world, const zkBounds& bounds, int* areas, int maxAreas);
void RenderWorldDebugBounds(zkRenderWorld* world, const zkVec4& colour, const zkBounds& bounds, int lifetime = 0);
// The bounds placed by an origin and an axis, drawn as a box for one frame.
void RenderWorldDebugPlacedBounds(zkRenderWorld* world, const zkVec4& colour, const zkBounds& bounds,
                                  const zkVec3& origin, const zkMat3& axis);
void RenderWorldDebugArrow(zkRenderWorld* world, const zkVec4& colour, const zkVec3& start, const zkVec3& end,
                           int size, int lifetime = 0);
void RenderWorldDebugLine(zkRenderWorld* world, const zkVec4& colour, const zkVec3& start, const zkVec3& end,
                          int lifetime, bool depthTest);
void RenderWorldDebugWinding(zkRenderWorld* world, const zkVec4& colour, const zkWinding& winding,
                             const zkVec3& origin, const zkMat3& axis, int lifetime, bool depthTest);
// Whether the render world's fast trace from start to end hits anything.
bool RenderWorldFastWorldTraceHits(const zkRenderWorld* world, const zkVec3& start, const zkVec3& end);
void RenderWorldProjectDecalOntoWorld(zkRenderWorld* world, const zkFixedWinding& winding,
                                      const zkVec3& projectionOrigin, bool parallel, float fadeDepth,
                                      const zkMaterial* material, int startTime);
void RenderWorldDebugText(zkRenderWorld* world, const char* text, const zkVec3& origin, float scale,
                          const zkVec4& colour, const zkMat3& viewAxis, int lifetime = 0);
void RenderWorldShowGamePortals(zkRenderWorld* world, int mode, const zkMat3& viewAxis);
void RenderWorldShowValidSoundAreas(zkRenderWorld* world, const zkVec3& origin, const zkMat3& viewAxis);

#endif
