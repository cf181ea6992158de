/*
 * Wraps calls and field reads on engine objects (decls, materials, sound shaders, render models
 * and render worlds) in plain functions, so that a caller needs no definition of those classes.
 * The functions keep no state of their own; many hand their arguments straight to one method.
 * Those that go through a global system (sound, renderer, model manager) check its pointer and do
 * nothing or return a neutral value when it is null. Those that take a render world use it
 * unchecked, so the caller must have one.
 */
#include "game/EngineAccess.h"

#include "baselib/geometry/Box.h"

#include "collision/AASFile.h"
#include "framework/decl/types/DeclBeam.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/decl/types/DeclSkin.h"
#include "renderer/material/Material.h"
#include "renderer/RenderSystem.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/RenderModel.h"
#include "renderer/RenderWorld.h"
#include "sound/SoundShader.h"
#include "sound/SoundSystem.h"

// Switches off the undefined behaviour sanitizer's vptr check in the function it marks. That check
// compares an object's dynamic type with the type information visible to the caller, which can
// mismatch when the object's class was built into another module. It covers only the marked
// function, so a new accessor that calls a method or downcasts here needs the mark too.
#define ZK_ENGINE_OBJECT_ACCESS __attribute__((no_sanitize("vptr")))

// The downcast is unchecked: decl must really be an entity def. The result refers to the
// dictionary inside the decl, so it lasts no longer than the decl's own.
ZK_ENGINE_OBJECT_ACCESS const zkDict& EntityDefDict(const zkDecl* decl) {
    return static_cast<const zkDeclEntityDef*>(decl)->dict;
}

// Looks a portal up by the space it fills; RenderWorldFindGamePortal does so by name.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldFindPortal(const zkRenderWorld* world, const zkBounds& bounds) {
    return world->FindPortal(bounds);
}

// Wider than SoundShaderIsDefaulted: a shader that parsed well still counts as missing when one of
// its samples is not loaded.
ZK_ENGINE_OBJECT_ACCESS bool SoundShaderIsMissing(const zkSoundShader* shader) {
    return shader->GetState() == DS_DEFAULTED || shader->HasUnloadedSample();
}

// Takes the base decl type, so the caller must know that it is a sound shader; the cast does not
// test it.
ZK_ENGINE_OBJECT_ACCESS int SoundShaderSoundCount(const zkDecl* shader) {
    return static_cast<const zkSoundShader*>(shader)->GetNumSounds();
}

// The index counts from 0 and must stay below SoundShaderSoundCount for the same shader.
ZK_ENGINE_OBJECT_ACCESS const char* SoundShaderSoundName(const zkDecl* shader, int index) {
    return static_cast<const zkSoundShader*>(shader)->GetSoundName(index);
}

// Either a nonzero shake strength or the jaw flap flag is enough. With shakes at 0 and the flag
// set the answer is still true; without parameters it is false.
ZK_ENGINE_OBJECT_ACCESS bool SoundShaderShakes(const zkDecl* shader) {
    const soundParms_t* parms = static_cast<const zkSoundShader*>(shader)->GetParms();
    return parms != nullptr && (parms->shakes != 0.0f || (parms->soundShaderFlags & SSF_JAWFLAP) != 0);
}

ZK_ENGINE_OBJECT_ACCESS const aasFileParams_t* AASFileSettings(const zkAASFile* file) { return file->GetSettings(); }

// Without a sound system the request is dropped and not remembered, so it has to be made again
// once there is one.
ZK_ENGINE_OBJECT_ACCESS void SetSoundMuted(bool muted) {
    if (soundSystem != nullptr) {
        soundSystem->SetMute(muted);
    }
}

// Both outputs are always written. They are 0 without a renderer, so a caller that divides by them
// must test for that first.
ZK_ENGINE_OBJECT_ACCESS void GetScreenSize(int& width, int& height) {
    width = renderSystem != nullptr ? renderSystem->GetScreenWidth() : 0;
    height = renderSystem != nullptr ? renderSystem->GetScreenHeight() : 0;
}

ZK_ENGINE_OBJECT_ACCESS int RenderWorldNumAreas(const zkRenderWorld* world) { return world->NumAreas(); }

ZK_ENGINE_OBJECT_ACCESS int RenderWorldPointInArea(const zkRenderWorld* world, const zkVec3& point) {
    return world->PointInArea(point);
}

ZK_ENGINE_OBJECT_ACCESS bool RenderWorldAreAreasConnected(zkRenderWorld* world, int areaA, int areaB, int connection) {
    return world->AreAreasConnected(areaA, areaB, connection);
}

// False means either that there is no renderer or that the upload itself reported failure; the two
// cannot be told apart here.
ZK_ENGINE_OBJECT_ACCESS bool RenderSystemUploadImage(const char* name, const unsigned char* data, int width,
                                                     int height) {
    return renderSystem != nullptr && renderSystem->UploadImage(name, data, width, height);
}

// Without a renderer the answer is false, even after RenderSystemSetScopeView(true), which has
// then had no effect.
ZK_ENGINE_OBJECT_ACCESS bool RenderSystemIsScopeView() { return renderSystem != nullptr && renderSystem->IsScopeView(); }

ZK_ENGINE_OBJECT_ACCESS void RenderSystemSetScopeView(bool on) {
    if (renderSystem != nullptr) {
        renderSystem->SetScopeView(on);
    }
}

ZK_ENGINE_OBJECT_ACCESS void RenderSystemSetShuttleView(bool on) {
    if (renderSystem != nullptr) {
        renderSystem->SetShuttleView(on);
    }
}

ZK_ENGINE_OBJECT_ACCESS int RenderWorldNumPortals(const zkRenderWorld* world) { return world->NumPortals(); }

// Gives the limit for the portal index that RenderWorldPortalFarArea takes: with 3 portals the
// valid indices are 0, 1 and 2.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldNumPortalsInArea(zkRenderWorld* world, int area) {
    return world->NumPortalsInArea(area);
}

// Here portal is an index within the given area, unlike the single portal number that
// RenderWorldGetPortalState takes. The second of the portal's two areas is the one on the other
// side.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldPortalFarArea(zkRenderWorld* world, int area, int portal) {
    return world->GetPortal(area, portal).areas[1];
}

ZK_ENGINE_OBJECT_ACCESS int RenderWorldGetPortalState(zkRenderWorld* world, int portal) {
    return world->GetPortalState(portal);
}

// The caller owns the array, which must have room for maxAreas numbers; the world's return value
// is passed on as it is.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldBoundsInAreas(const zkRenderWorld* world, const zkBounds& bounds, int* areas,
                                                     int maxAreas) {
    return world->BoundsInAreas(bounds, areas, maxAreas);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugClearLines(zkRenderWorld* world, int time) {
    world->DebugClearLines(time);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugClearPolygons(zkRenderWorld* world, int time) {
    world->DebugClearPolygons(time);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldGameMapLoaded(zkRenderWorld* world, const char* mapName) {
    world->GameMapLoaded(mapName);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldGameMapReady(zkRenderWorld* world) { world->GameMapReady(); }

ZK_ENGINE_OBJECT_ACCESS void RenderWorldGameMapShutdown(zkRenderWorld* world) { world->GameMapShutdown(); }

ZK_ENGINE_OBJECT_ACCESS void RenderWorldSetPrimaryRenderView(zkRenderWorld* world, const renderViewParms_t* view) {
    world->SetPrimaryRenderView(view);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldRenderScene(zkRenderWorld* world, const renderViewParms_t* view) {
    world->RenderScene(view);
}

// The returned handle is what the update, free, decal, overlay and trace functions below take to
// name this entity, so the caller has to keep it.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldAddEntityDef(zkRenderWorld* world, const renderEntity_t* entity) {
    return world->AddEntityDef(entity);
}

// Light handles go only to RenderWorldUpdateLightDef and RenderWorldFreeLightDef; they are not
// interchangeable with entity handles although both are plain ints.
ZK_ENGINE_OBJECT_ACCESS int RenderWorldAddLightDef(zkRenderWorld* world, const renderLightParms_t* light) {
    return world->AddLightDef(light);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldUpdateLightDef(zkRenderWorld* world, int handle,
                                                       const renderLightParms_t* light) {
    world->UpdateLightDef(handle, light);
}

ZK_ENGINE_OBJECT_ACCESS const zkSoundShader* SoundShaderAltSound(const zkSoundShader* shader) {
    return shader->GetAltSound();
}

// A null material counts as not ambient, so a light without a material needs no test by the
// caller.
ZK_ENGINE_OBJECT_ACCESS bool MaterialIsAmbientLight(const zkMaterial* material) {
    return material != nullptr && material->ambientLight;
}

ZK_ENGINE_OBJECT_ACCESS bool MaterialIsFogLight(const zkMaterial* material) {
    return material != nullptr && material->fogLight;
}

// The handle must not be used for this light afterwards, so the caller should forget it here.
ZK_ENGINE_OBJECT_ACCESS void RenderWorldFreeLightDef(zkRenderWorld* world, int handle) {
    world->FreeLightDef(handle);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldUpdateEntityDef(zkRenderWorld* world, int handle,
                                                        const renderEntity_t* entity) {
    world->UpdateEntityDef(handle, entity);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldFreeEntityDef(zkRenderWorld* world, int handle) {
    world->FreeEntityDef(handle);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldRemoveDecals(zkRenderWorld* world, int handle) {
    world->RemoveDecals(handle);
}

// The parameter is really a pointer, so the size of 2 is not enforced by the language; the caller
// must supply both planes.
ZK_ENGINE_OBJECT_ACCESS void RenderWorldProjectOverlay(zkRenderWorld* world, int handle, const zkPlane planes[2],
                                                       const zkMaterial* material) {
    world->ProjectOverlay(handle, planes, material);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldSetPortalState(zkRenderWorld* world, int portal, int blockingBits) {
    world->SetPortalState(portal, blockingBits);
}

ZK_ENGINE_OBJECT_ACCESS int RenderWorldFindGamePortal(zkRenderWorld* world, const char* name) {
    return world->FindGamePortal(name);
}

// The origin is fixed at zero, so the bounds must already be in world coordinates. For a box that
// is moved or turned use RenderWorldDebugPlacedBounds.
ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugBounds(zkRenderWorld* world, const zkVec4& colour,
                                                    const zkBounds& bounds, int lifetime) {
    world->DebugBounds(colour, bounds, vec3Zero, lifetime);
}

// Draws local bounds as an oriented box, with a lifetime of 0.
ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugPlacedBounds(zkRenderWorld* world, const zkVec4& colour,
                                                          const zkBounds& bounds, const zkVec3& origin,
                                                          const zkMat3& axis) {
    // The middle of the bounds is turned by the axis before the origin is added; adding the origin
    // first would swing the box about the world's origin. Bounds from (0,0,0) to (2,4,6) at origin
    // (10,0,0) with an identity axis give the centre (11,2,3) and the half extents (1,2,3).
    const zkVec3 centre = origin + (bounds.min + bounds.max) * 0.5f * axis;
    // The box takes half extents, hence the 0.5. They stay unrotated, because the axis is passed
    // beside them.
    world->DebugBox(colour, zkBox(centre, (bounds.max - bounds.min) * 0.5f, axis), 0);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugArrow(zkRenderWorld* world, const zkVec4& colour, const zkVec3& start,
                                                   const zkVec3& end, int size, int lifetime) {
    world->DebugArrow(colour, start, end, size, lifetime);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugLine(zkRenderWorld* world, const zkVec4& colour, const zkVec3& start,
                                                  const zkVec3& end, int lifetime, bool depthTest) {
    world->DebugLine(colour, start, end, lifetime, depthTest);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugWinding(zkRenderWorld* world, const zkVec4& colour,
                                                     const zkWinding& winding, const zkVec3& origin,
                                                     const zkMat3& axis, int lifetime, bool depthTest) {
    world->DebugWinding(colour, winding, origin, axis, lifetime, depthTest);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldProjectDecalOntoWorld(zkRenderWorld* world, const zkFixedWinding& winding,
                                                              const zkVec3& projectionOrigin, bool parallel,
                                                              float fadeDepth, const zkMaterial* material,
                                                              int startTime) {
    world->ProjectDecalOntoWorld(winding, projectionOrigin, parallel, fadeDepth, material, startTime);
}

// The text is always centre aligned; the caller cannot choose another alignment.
ZK_ENGINE_OBJECT_ACCESS void RenderWorldDebugText(zkRenderWorld* world, const char* text, const zkVec3& origin,
                                                  float scale, const zkVec4& colour, const zkMat3& viewAxis,
                                                  int lifetime) {
    world->DebugText(text, origin, scale, colour, viewAxis, DEBUG_TEXT_ALIGN_CENTRE, lifetime);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldShowGamePortals(zkRenderWorld* world, int mode, const zkMat3& viewAxis) {
    world->ShowGamePortals(mode, viewAxis);
}

ZK_ENGINE_OBJECT_ACCESS void RenderWorldShowValidSoundAreas(zkRenderWorld* world, const zkVec3& origin,
                                                            const zkMat3& viewAxis) {
    world->ShowValidSoundAreas(origin, viewAxis);
}

// Null when there is no model manager or when the manager itself returns null, so the result needs
// a test before the unchecked accessors below, such as RenderModelName.
ZK_ENGINE_OBJECT_ACCESS zkRenderModel* FindRenderModel(const char* name) {
    return renderModelManager != nullptr ? renderModelManager->FindModel(name) : nullptr;
}

ZK_ENGINE_OBJECT_ACCESS zkRenderModel* CheckRenderModel(const char* name) {
    return renderModelManager != nullptr ? renderModelManager->CheckModel(name) : nullptr;
}

ZK_ENGINE_OBJECT_ACCESS const char* RenderModelName(const zkRenderModel* model) { return model->Name(); }

// Lets a caller that knows both classes only by forward declaration get the beam type, since the
// downcast needs the full definition. The decl's real type is not tested.
ZK_ENGINE_OBJECT_ACCESS const wqDeclBeam* BeamDeclOf(const zkDecl* decl) {
    return static_cast<const wqDeclBeam*>(decl);
}

ZK_ENGINE_OBJECT_ACCESS int BeamDeclBeamCount(const wqDeclBeam* beam) { return beam->numBeams; }

ZK_ENGINE_OBJECT_ACCESS int BeamDeclNodeCount(const wqDeclBeam* beam) { return beam->numNodes; }

// Gives a reference to the list inside the decl, not a copy, and does not check the index.
ZK_ENGINE_OBJECT_ACCESS const zkList<beamNodeFunction_t>& BeamDeclFunctions(const wqDeclBeam* beam, int index) {
    return beam->nodeFunctions[index];
}

// Needs a real material, unlike MaterialEntityGui and MaterialContents, which accept null.
ZK_ENGINE_OBJECT_ACCESS const char* MaterialName(const zkMaterial* material) { return material->GetName(); }

ZK_ENGINE_OBJECT_ACCESS int MaterialSurfaceFlags(const zkMaterial* material) { return material->surfaceFlags; }

// 0 stands both for a null material and for a material whose own value is 0.
ZK_ENGINE_OBJECT_ACCESS int MaterialEntityGui(const zkMaterial* material) {
    return material != nullptr ? material->entityGui : 0;
}

// The first matching entry wins, and an entry with a null source matches every material. With A to
// B followed by null to C, A becomes B and anything else becomes C; in the reverse order A would
// become C as well. A material that no entry matches comes back unchanged. The skin itself must
// not be null.
ZK_ENGINE_OBJECT_ACCESS const zkMaterial* SkinRemapMaterial(const zkDeclSkin* skin, const zkMaterial* material) {
    for (int i = 0; i < skin->mappings.Num(); i++) {
        if (skin->mappings[i].from == nullptr || skin->mappings[i].from == material) {
            return skin->mappings[i].to;
        }
    }
    return material;
}

// Answers only whether something was hit; the details of the trace are thrown away with the local
// result.
ZK_ENGINE_OBJECT_ACCESS bool RenderWorldFastWorldTraceHits(const zkRenderWorld* world, const zkVec3& start,
                                                           const zkVec3& end) {
    modelTraceResult_t trace{};
    return world->FastWorldTrace(trace, start, end);
}

ZK_ENGINE_OBJECT_ACCESS int RenderModelNumJoints(const zkRenderModel* model) { return model->NumJoints(); }

// The joint number is not checked, and the text belongs to the model's joint, so copy it if it
// must outlive the model.
ZK_ENGINE_OBJECT_ACCESS const char* RenderModelJointName(const zkRenderModel* model, int joint) {
    return model->GetJoints()[joint].name.c_str();
}

// Joints point at their parents, so subtracting the start of the array turns the pointer into an
// index: a parent at joints + 3 gives 3. A root joint has no parent and gives -1, which must not
// be passed back as a joint number.
ZK_ENGINE_OBJECT_ACCESS int RenderModelJointParent(const zkRenderModel* model, int joint) {
    const zkMD5Joint* joints = model->GetJoints();
    return joints[joint].parent != nullptr ? static_cast<int>(joints[joint].parent - joints) : -1;
}

ZK_ENGINE_OBJECT_ACCESS int RenderModelJointHandle(const zkRenderModel* model, const char* name) {
    return model->GetJointHandle(name);
}

ZK_ENGINE_OBJECT_ACCESS const zkJointQuat* RenderModelDefaultPose(const zkRenderModel* model) {
    return model->GetDefaultPose();
}

ZK_ENGINE_OBJECT_ACCESS bool RenderModelIsDefault(const zkRenderModel* model) { return model->IsDefaultModel(); }

// Asks for the bounds without an entity; RenderModelEntityBounds passes one, for models whose
// bounds depend on it.
ZK_ENGINE_OBJECT_ACCESS zkBounds RenderModelBounds(const zkRenderModel* model) { return model->Bounds(nullptr); }

ZK_ENGINE_OBJECT_ACCESS zkBounds RenderModelEntityBounds(const zkRenderModel* model, const renderEntity_t* entity) {
    return model->Bounds(entity);
}

// Returned as an int so that callers need not know the enum; the numbers therefore follow the
// enum's own values.
ZK_ENGINE_OBJECT_ACCESS int RenderModelDynamicKind(const zkRenderModel* model) {
    return static_cast<int>(model->IsDynamicModel());
}

ZK_ENGINE_OBJECT_ACCESS void RenderModelReset(zkRenderModel* model) { model->Reset(); }

// Loads only when needed, so repeated calls are cheap. Null passes through, which allows wrapping
// a lookup directly. Whether the load succeeded is not tested here.
ZK_ENGINE_OBJECT_ACCESS zkRenderModel* RenderModelEnsureLoaded(zkRenderModel* model) {
    if (model != nullptr && !model->IsLoaded()) {
        model->LoadModel();
    }
    return model;
}

ZK_ENGINE_OBJECT_ACCESS bool SoundShaderIsDefaulted(const zkSoundShader* shader) {
    return shader->GetState() == DS_DEFAULTED;
}

// On false the caller's bounds are left as they were, so they must not be read as a result.
ZK_ENGINE_OBJECT_ACCESS bool RenderWorldEntityBounds(const zkRenderWorld* world, int handle, zkBounds& bounds) {
    const renderEntity_t* entity = world->GetRenderEntity(handle);
    if (entity == nullptr) {
        return false;
    }
    bounds = entity->bounds;
    return true;
}

// Can be null for a handle without an entity, the case that RenderWorldEntityBounds tests for.
ZK_ENGINE_OBJECT_ACCESS const renderEntity_t* RenderWorldGetRenderEntity(const zkRenderWorld* world, int handle) {
    return world->GetRenderEntity(handle);
}

// Traces against the one entity named by the handle, and hands the details back through trace,
// unlike RenderWorldFastWorldTraceHits.
ZK_ENGINE_OBJECT_ACCESS bool RenderWorldModelTrace(const zkRenderWorld* world, modelTraceResult_t& trace, int handle,
                                                   const zkVec3& start, const zkVec3& end, float radius) {
    return world->ModelTrace(trace, handle, start, end, radius);
}

// A null material has no contents, so testing any flag bit against the result fails as it should.
ZK_ENGINE_OBJECT_ACCESS int MaterialContents(const zkMaterial* material) {
    return material != nullptr ? material->contentFlags : 0;
}
