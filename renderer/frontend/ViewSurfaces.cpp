// The view's entities: per-view records cached on the entity definitions,
// dynamic models, and the ambient draw surfaces of their model surfaces.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "baselib/math/Math.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/Game.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/gui2d/GuiSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialStage.h"
#include "renderer/model/ModelDecal.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/model/ModelOverlay.h"
#include "renderer/model/RenderModel.h"
#include "renderer/subview/Subviews.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Builds what the renderer draws for the entities of a view. R_GetVisibleEntity gives an entity
// its record for the current view and links it into the view's list; R_AddEntitySurfaces later
// walks that list, narrows scissors, brings dynamic models up to date, emits ambient surfaces and
// decals, then hands over to the light interactions. State is shared through renderSystemLocal:
// currentView says where surfaces go, viewSerial tells whether a cached record or a light belongs
// to this view, and viewSortBias keeps surfaces in the order they were added. Records, surfaces
// and evaluated registers come from the frame allocator, while vertex data goes through the vertex
// cache.
constexpr float BOUNDS_CHECK_SLACK = 1.0f;
// These strides turn vertex counts into buffer sizes: 100 vertices take 6400 ambient bytes. They
// are written as numbers, not taken with sizeof, so a change to a vertex layout has to be carried
// over here by hand.
constexpr int AMBIENT_VERTEX_BYTES = 64;
constexpr int SPECULAR_VERTEX_BYTES = 16;
constexpr int LIGHT_VECTOR_BYTES = 12;
constexpr int SHADOW_VERTEX_BYTES = 16;

// Draw surfaces go to the view being built, debug primitives to the debug
// drawing of the world it shows, for this frame and over everything.
class zkFrontEndModelSink final : public zkModelOutputSink {
public:
    // Without a current view the result is null, so callers have to cope with getting no surface
    // back.
    viewSurface_t* AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                  const renderEntity_t* renderEntity, const zkMaterial* material,
                                  const zkPixelRect& scissor) override {
        if (renderSystemLocal.currentView == nullptr) {
            return nullptr;
        }
        return R_AddDrawSurface(geometry, viewEntity, renderEntity, material, scissor);
    }
    void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) override {
        if (zkRenderWorldLocal* world = ViewWorld()) {
            world->DebugLine(colour, start, end, 0, false);
        }
    }
    void DebugBox(const zkVec4& colour, const zkVec3& centre, const zkVec3& extents, const zkMat3& axis) override {
        if (zkRenderWorldLocal* world = ViewWorld()) {
            world->DebugBox(colour, zkBox(centre, extents, axis), 0);
        }
    }
    void DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour, const zkMat3& viewAxis,
                   int align) override {
        if (zkRenderWorldLocal* world = ViewWorld()) {
            world->DebugText(text, origin, scale, colour, viewAxis, align, 0, false);
        }
    }

private:
    // Looked up on each call because the one shared sink has to follow whichever view is current.
    // Null makes the debug calls do nothing.
    static zkRenderWorldLocal* ViewWorld() {
        const frameView_t* view = renderSystemLocal.currentView;
        return view != nullptr ? view->renderWorld : nullptr;
    }
};

zkFrontEndModelSink frontEndModelSink;

// Doubles the pointer array when it is full, so 256 entries grow to 512. The old array is left to
// the frame allocator; the surfaces do not move, but a saved copy of view->surfaces goes stale
// here.
void AppendViewSurface(frameView_t* view, viewSurface_t* surface) {
    if (view->numSurfaces == view->maxSurfaces) {
        const int capacity = view->maxSurfaces == 0 ? INITIAL_VIEW_SURFACES : view->maxSurfaces * 2;
        auto** grown = static_cast<viewSurface_t**>(R_FrameAlloc(capacity * static_cast<int>(sizeof(viewSurface_t*))));
        // On the first growth view->surfaces is still null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (view->numSurfaces > 0) {
            std::memcpy(grown, view->surfaces, view->numSurfaces * sizeof(viewSurface_t*));
        }
        view->surfaces = grown;
        view->maxSurfaces = capacity;
    }
    view->surfaces[view->numSurfaces++] = surface;
}

// Registers of a material drawn for an entity: its constants, or an
// evaluation with the entity's parameters at the view's (or the entity's
// clock group's) time.
const float* SurfaceRegisters(const zkMaterial* material, const renderEntity_t* parms, const frameView_t* view,
                              bool withSound) {
    // Constant registers are shared by all users of the material and need neither allocation nor
    // evaluation, so the result must not be written to.
    if (const float* constants = material->ConstantRegisters()) {
        return constants;
    }
    // Four bytes per register, the size of a float, and room for at least one so that the request
    // is never zero bytes.
    auto* registers = static_cast<float*>(R_FrameAlloc(std::max(material->numRegisters, 1) * 4));
    float shaderParms[MAX_ENTITY_SHADER_PARMS] = {};
    zkSoundEmitter* sound = nullptr;
    materialViewParms_t viewParms = R_MaterialViewParms(view);
    if (parms != nullptr) {
        std::memcpy(shaderParms, parms->materialParms, sizeof(shaderParms));
        sound = withSound ? parms->soundEmitter : nullptr;
        // The colour of the reference material's first stage replaces the entity's parameters 0 to
        // 2. The stage holds register indexes, not values: with color[0] equal to 5, parameter 0
        // becomes refRegisters[5]. The reference is evaluated with the entity's unmodified
        // parameters. Light surfaces pass withSound as false and so skip this as well as the
        // sound.
        if (withSound && parms->referenceMaterial != nullptr && parms->referenceMaterial->GetNumStages() > 0) {
            const zkMaterial* reference = parms->referenceMaterial;
            auto* refRegisters = static_cast<float*>(R_FrameAlloc(std::max(reference->numRegisters, 1) * 4));
            reference->EvaluateRegisters(refRegisters, parms->materialParms, &viewParms, parms->soundEmitter);
            const materialStage_t* stage = reference->GetStage(0);
            for (int i = 0; i < 3; i++) {
                shaderParms[i] = refRegisters[stage->color[i]];
            }
        }
        // Set after the copy, since it overwrites whatever the entity had stored in this slot.
        shaderParms[SHADER_PARM_DISTANCE] = R_ApproxDistance(view->renderView.viewOrigin, parms->origin);
        if (parms->clockGroup != 0 && game != nullptr) {
            // viewParms is a local copy, so the other clock affects this one evaluation and not
            // the view.
            viewParms.time = game->GetTimeMs();
        }
    }
    material->EvaluateRegisters(registers, shaderParms, &viewParms, sound);
    return registers;
}

// The slack counts as inside: with a maximum of 10, a coordinate of 11 still holds and 11.5 does
// not.
bool BoundsHold(const zkBounds& bounds, const zkVec3& point) {
    for (int i = 0; i < 3; i++) {
        if (point[i] < bounds.min[i] - BOUNDS_CHECK_SLACK || point[i] > bounds.max[i] + BOUNDS_CHECK_SLACK) {
            return false;
        }
    }
    return true;
}

// Tests the vertices against the surface's own bounds first, then against the bounds the entity
// was linked with. It stops at the first failure, so a bad surface prints one line, not one per
// vertex.
void CheckSurfaceBounds(const zkRenderEntityLocal* def, const zkRenderModel* model, const triSurface_t* tri,
                        const zkMaterial* material) {
    for (int v = 0; v < tri->numVerts; v++) {
        if (!BoundsHold(tri->bounds, tri->verts[v].xyz)) {
            common->Printf("bad tri->bounds on %s:%s\n", model->Name(), material->GetName());
            return;
        }
        if (!BoundsHold(def->linkedBounds, tri->verts[v].xyz)) {
            common->Printf("bad referenceBounds on %s:%s\n", model->Name(), material->GetName());
            return;
        }
    }
}

// A material without stages still counts as shown when it names an entity GUI slot or has a GUI of
// its own.
bool MaterialShows(const zkMaterial* material) {
    return material != nullptr && (material->GetNumStages() > 0 || material->entityGui != 0 || material->gui != nullptr);
}

// Vertex and index caches for one surface drawn this view; false when the
// ambient cache cannot be had.
bool PrepareCaches(triSurface_t* tri, bool needsLighting) {
    if (!R_BuildAmbientCache(tri, needsLighting)) {
        return false;
    }
    vertexCache.Touch(tri->ambientCache);
    if (r_useIndexBuffers.GetBool()) {
        // The index buffer does not decide the result: if it is still null after the request, the
        // surface is drawn all the same.
        if (tri->indexVertexCache == nullptr) {
            vertexCache.Alloc(tri->indexes, tri->numIndexes * static_cast<int>(sizeof(int)), &tri->indexVertexCache,
                              true);
        }
        if (tri->indexVertexCache != nullptr) {
            vertexCache.Touch(tri->indexVertexCache);
        }
    }
    return true;
}

// Expects R_EntityDefDynamicModel to have run for this entity in this view, because it reads
// def->dynamicModel directly and takes a null there to mean that the static model is to be used.
void AddAmbientSurfaces(visibleEntity_t* entity) {
    zkRenderEntityLocal* def = entity->entity;
    const frameView_t* view = renderSystemLocal.currentView;
    const renderEntity_t* parms = &def->stored;
    zkRenderModel* model = def->dynamicModel != nullptr ? def->dynamicModel : parms->hModel;
    // A negative value draws all surfaces; 2 draws the third one alone.
    const int single = r_singleSurface.GetInteger();
    for (int s = 0; s < model->NumSurfaces(); s++) {
        if (single >= 0 && s != single) {
            continue;
        }
        const renderModelSurface_t* surface = model->Surface(s);
        triSurface_t* tri = surface->geometry;
        if (tri == nullptr || tri->numIndexes == 0) {
            continue;
        }
        // The skin is applied before the global override. A surface the skin hides comes out as
        // null, and the override passes null through, so an override cannot bring it back.
        const zkMaterial* material = R_GlobalMaterialOverride(R_RemapEntityMaterial(parms, surface->material));
        if (!MaterialShows(material)) {
            continue;
        }
        if (r_checkBounds.GetBool()) {
            CheckSurfaceBounds(def, model, tri, material);
        }
        // Culled before any cache is requested, so surfaces outside the frustum take no vertex
        // memory in this view.
        if (R_CullBoxLocal(tri->bounds, entity->modelMatrix, 5, view->frustumPlanes)) {
            continue;
        }
        // Stages that are not ambient need tangents: a material with 3 stages, 1 of them ambient,
        // asks for them, while one with 3 of 3 ambient does not.
        const bool needsLighting = material->GetNumStages() != material->numAmbientStages;
        if (!PrepareCaches(tri, needsLighting)) {
            // Failing to get vertex memory ends the whole entity, decals included, rather than
            // moving on to the next surface.
            return;
        }
        R_AddDrawSurface(tri, entity, parms, material, entity->scissor);
        // The overlay is a second draw surface on the same geometry. Being added later it gets the
        // higher sort bias, which puts it after the base surface when both materials have the same
        // sort value.
        if (parms->overlayMaterial != nullptr && !material->HasGui()) {
            const zkMaterial* overlay = R_GlobalMaterialOverride(parms->overlayMaterial);
            if (MaterialShows(overlay)) {
                R_AddDrawSurface(tri, entity, parms, overlay, entity->scissor);
            }
        }
        // Reached only by surfaces that passed the culls and were added, so a match with
        // viewSerial means the geometry was drawn in this view.
        tri->lastViewCount = renderSystemLocal.viewSerial;
    }
    for (zkRenderModelDecal* decal = def->decals; decal != nullptr; decal = decal->nextDecal) {
        zkRenderModelDecal::AddDecalDrawSurf(decal, entity);
    }
}

// The wobbling sky's three axes at the view's time, from the registers
// wobble degrees, wobble speed and rotate speed.
void WobbleSkyAxes(const zkMaterial* material, const float* registers, float seconds, zkVec3 axes[3]) {
    const float degrees = registers[material->texGenRegisters[0]] * zkMath::PI / 180.0f;
    // Both speeds are turns per minute: a register of 3 gives 3 * 2 * PI / 60 radians per second,
    // a full turn in 20 seconds.
    const float angle = registers[material->texGenRegisters[1]] * 2.0f * zkMath::PI / 60.0f * seconds;
    const float rotate = registers[material->texGenRegisters[2]] * 2.0f * zkMath::PI / 60.0f * seconds;
    const float s = std::sin(angle) * std::sin(degrees);
    const float c = std::cos(angle) * std::sin(degrees);
    // Already of unit length, because c and s are the two parts of a vector of length
    // sin(degrees).
    const zkVec3 axis2(c, s, std::cos(degrees));
    zkVec3 axis1;
    axis1.x = -std::sin(angle * 2.0f) * std::sin(degrees);
    axis1.z = -s * std::sin(degrees);
    // The clamp matters for wide wobbles. At 90 degrees of wobble and an angle of 45 degrees, x
    // squared is 1 and z squared is 0.5, and the root of 1 - 1.5 would be NaN.
    axis1.y = std::sqrt(std::max(0.0f, 1.0f - (axis1.x * axis1.x + axis1.z * axis1.z)));
    // Removes the part of axis1 that lies along axis2. Once normalized the two are perpendicular
    // unit vectors, so their cross product needs no normalizing.
    axis1 -= axis2 * (axis1 * axis2);
    axis1.Normalize();
    const zkVec3 axis0 = axis1.Cross(axis2);
    // Turns the first two axes about axis2 by the rotate angle, which keeps all three
    // perpendicular.
    axes[0] = axis0 * std::cos(rotate) + axis1 * std::sin(rotate);
    axes[1] = axis1 * std::cos(rotate) - axis0 * std::sin(rotate);
    axes[2] = axis2;
}

// Per-vertex directions from the view for skybox texture lookups (12 bytes each).
vertCache_t* SkyboxTexCoords(const triSurface_t* tri, const visibleEntity_t* entity, const zkMaterial* material,
                             const float* registers, const frameView_t* view, bool wobble) {
    zkVec3 localView;
    // The vertices are in the entity's space, so the eye is brought there instead of transforming
    // each vertex to world space.
    R_WorldPointToLocal(entity->modelMatrix, view->renderView.viewOrigin, localView);
    zkVec3 axes[3] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    if (wobble) {
        WobbleSkyAxes(material, registers, view->timeSeconds, axes);
    }
    // At least one element, so that data() points at real storage even for a surface without
    // vertices.
    std::vector<zkVec3> coords(static_cast<size_t>(std::max(tri->numVerts, 1)));
    for (int v = 0; v < tri->numVerts; v++) {
        const zkVec3 d = tri->verts[v].xyz - localView;
        // For the wobbling sky each component is the dot product with one axis, which expresses
        // the direction in the turned frame.
        coords[v] = wobble ? zkVec3(d * axes[0], d * axes[1], d * axes[2]) : d;
    }
    return vertexCache.AllocFrameTemp(coords.data(), tri->numVerts * static_cast<int>(sizeof(zkVec3)));
}

// Adds each interaction of the entity with a light seen in this view; empty
// interactions sit at the tail, so the walk stops at the first.
void AddInteractionSurfaces(zkRenderEntityLocal* def) {
    zkInteraction* next = nullptr;
    for (zkInteraction* inter = def->firstInteraction; inter != nullptr && !inter->IsEmpty(); inter = next) {
        // Adding may move this one to the tail.
        next = inter->entityNext;
        // Lights must have been given this view's serial before this runs, or their interactions
        // are passed over.
        if (inter->light->viewCount == renderSystemLocal.viewSerial) {
            inter->AddToView();
        }
    }
}

// The entity's GUI in the slot the material names, else the material's own.
zkUserInterface* SurfaceGui(const visibleEntity_t* entity, const renderEntity_t* parms, const zkMaterial* material) {
    // Slots count from 1, with 0 meaning none: entityGui 2 reads gui[1]. A number out of range or
    // an empty slot falls back to the material's GUI, which may itself be null.
    if (entity != nullptr && parms != nullptr && material->entityGui >= 1 &&
        material->entityGui <= MAX_RENDERENTITY_GUI && parms->gui[material->entityGui - 1] != nullptr) {
        return parms->gui[material->entityGui - 1];
    }
    return material->gui;
}

}  // namespace

// Pushes a new surface onto the front of the caller's list, so the last one linked is walked
// first. A null entity stands for the world. Without a material the surface is still linked, but
// has neither registers nor specular coordinates.
void R_LinkLightSurface(viewSurface_t** list, const triSurface_t* tri, const visibleEntity_t* entity,
                        const zkRenderLightLocal* light, const zkMaterial* material, const zkPixelRect& scissor,
                        bool viewInsideShadow) {
    const frameView_t* view = renderSystemLocal.currentView;
    auto* surface = static_cast<viewSurface_t*>(R_FrameAllocZeroed(sizeof(viewSurface_t)));
    surface->geometry = tri;
    surface->entity = entity != nullptr ? entity : &view->worldEntity;
    surface->material = material;
    surface->scissor = scissor;
    surface->surfaceFlags = viewInsideShadow ? 1 : 0;
    if (material != nullptr) {
        // The world has no entity parameters; its registers are evaluated with zeros in their
        // place.
        const renderEntity_t* parms = entity != nullptr && entity->entity != nullptr ? &entity->entity->stored : nullptr;
        surface->registers = SurfaceRegisters(material, parms, view, false);
        // Specular coordinates are computed on the CPU only when the back end does without vertex
        // programs. They depend on both the eye and the light, so they are made anew for the
        // surface and held in temporary frame memory.
        if (!renderSystemLocal.backEndUsesVertexPrograms && !r_skipSpecular.GetBool()) {
            zkVec3 localLight;
            zkVec3 localView;
            R_WorldPointToLocal(surface->entity->modelMatrix, light->globalLightOrigin, localLight);
            R_WorldPointToLocal(surface->entity->modelMatrix, view->renderView.viewOrigin, localView);
            std::vector<zkVec4> coords(static_cast<size_t>(std::max(tri->numVerts, 1)));
            simdProcessor->ComputeSpecularTexCoords(coords.data(), localLight, localView, tri->verts, tri->numVerts,
                                                    tri->indexes, tri->numIndexes);
            surface->texCoordCache = vertexCache.AllocFrameTemp(coords.data(), tri->numVerts * SPECULAR_VERTEX_BYTES);
            if (surface->texCoordCache == nullptr) {
                // Leaves before the link below, so a surface lacking its coordinates never reaches
                // the list.
                return;
            }
        }
    }
    surface->nextLightSurface = *list;
    *list = surface;
}

// True means that the surface can be lit, either because the vectors are ready or because none are
// needed, as for fog lights, blend lights and vertex programs. False means that the cache had no
// room.
bool R_BuildLightingCache(const zkRenderEntityLocal* entity, const zkRenderLightLocal* light, triSurface_t* tri) {
    if (light->lightShader->fogLight || light->lightShader->blendLight ||
        renderSystemLocal.backEndUsesVertexPrograms) {
        return true;
    }
    // An existing buffer is reused without a look at the light it was made for, so tri has to
    // belong to this pair of entity and light.
    if (tri->lightVertexCache != nullptr) {
        return true;
    }
    // A surface derived from another indexes that one's vertices, so the vertices and their count
    // come from the source while the indexes stay its own.
    const triSurface_t* source = tri->sourceSurface != nullptr ? tri->sourceSurface : tri;
    zkVec3 localLight;
    R_WorldPointToLocal(entity->placementMatrix, light->globalLightOrigin, localLight);
    std::vector<zkVec3> vectors(static_cast<size_t>(std::max(source->numVerts, 1)));
    simdProcessor->ComputeLightVectors(vectors.data(), localLight, source->verts, source->numVerts, tri->indexes,
                                       tri->numIndexes);
    vertexCache.Alloc(vectors.data(), source->numVerts * LIGHT_VECTOR_BYTES, &tri->lightVertexCache);
    return tri->lightVertexCache != nullptr;
}

// Does nothing without shadow vertices and reports no result; callers look at
// tri->shadowVertexCache to learn whether there is a buffer.
void R_BuildPrivateShadowCache(triSurface_t* tri) {
    if (tri->shadowVertexes != nullptr) {
        vertexCache.Alloc(tri->shadowVertexes, tri->numVerts * SHADOW_VERTEX_BYTES, &tri->shadowVertexCache);
    }
}

// Makes two shadow vertices from each surface vertex, so 100 vertices become 200 entries and 3200
// bytes.
void R_BuildShadowCacheVP(triSurface_t* tri) {
    if (tri->verts == nullptr || tri->numVerts <= 0) {
        return;
    }
    std::vector<zkVec4> doubled(static_cast<size_t>(tri->numVerts) * 2);
    simdProcessor->BuildVertexProgramShadowCache(doubled.data(), tri->verts, tri->numVerts);
    vertexCache.Alloc(doubled.data(), tri->numVerts * 2 * SHADOW_VERTEX_BYTES, &tri->shadowVertexCache);
}

zkModelOutputSink* R_FrontEndModelSink() {
    return &frontEndModelSink;
}

// The force flag is tested first and so wins over the no-shadows flag and over fog, blend and
// ambient lights.
bool R_MaterialCastsShadows(const zkMaterial* material) {
    if ((material->GetMaterialFlags() & MF_FORCESHADOWS) != 0) {
        return true;
    }
    return !(material->fogLight || material->blendLight || material->ambientLight ||
             (material->GetMaterialFlags() & MF_NOSHADOWS) != 0);
}

// The view's override material takes precedence over the console variable. Materials that show
// nothing, null included, are returned unchanged so that an override does not make invisible
// surfaces appear. It reads the main view, not the current one, so subviews follow the same
// override.
const zkMaterial* R_GlobalMaterialOverride(const zkMaterial* material) {
    if (!MaterialShows(material) && (material == nullptr || !material->HasGui())) {
        return material;
    }
    const frameView_t* view = renderSystemLocal.mainView;
    if (view != nullptr && view->renderView.overrideMaterial != nullptr) {
        return view->renderView.overrideMaterial;
    }
    const char* name = r_materialOverride.GetString();
    if (name[0] != '\0' && declManager != nullptr) {
        return declManager->FindMaterial(name);
    }
    return material;
}

const zkMaterial* R_RemapEntityMaterial(const renderEntity_t* parms, const zkMaterial* material) {
    if (material == nullptr || !material->IsDrawn()) {
        return material;
    }
    // A deforming surface is dropped when the whole entity gets a replacement material; null tells
    // the caller to skip it.
    if (parms->replacementMaterial != nullptr && material->deform != 0) {
        return nullptr;
    }
    return R_RemapMaterialBySkin(material, parms->skinOverride, parms->replacementMaterial);
}

bool R_BuildAmbientCache(triSurface_t* tri, bool needsLighting) {
    if (tri->ambientCache != nullptr) {
        return true;
    }
    // Tangents are derived before the upload so that the buffer holds them.
    if (needsLighting && !tri->tangentsDone) {
        R_DeriveTriSurfTangents(tri, true);
    }
    vertexCache.Alloc(tri->verts, tri->numVerts * AMBIENT_VERTEX_BYTES, &tri->ambientCache);
    return tri->ambientCache != nullptr;
}

// Can be called repeatedly in a view: the first call builds the record, later ones return it. The
// scissor starts cleared, so callers have to widen it before the entity can count as visible.
visibleEntity_t* R_GetVisibleEntity(zkRenderEntityLocal* def) {
    if (def->viewCount == renderSystemLocal.viewSerial && def->viewEntity != nullptr) {
        return def->viewEntity;
    }
    def->viewCount = renderSystemLocal.viewSerial;
    auto* entity = static_cast<visibleEntity_t*>(R_FrameAllocZeroed(sizeof(visibleEntity_t)));
    entity->entity = def;
    entity->scissor.Clear();
    entity->modelDepthOffset = def->stored.depthPullIn;
    entity->weaponDepthRange = def->stored.weaponDepthRange;
    R_BuildModelMatrix(def->stored.axis, def->stored.origin, entity->modelMatrix);
    def->viewEntity = entity;
    frameView_t* view = renderSystemLocal.currentView;
    // Without a view the record has its model matrix, but no model-view matrix and no place in a
    // list.
    if (view == nullptr) {
        return entity;
    }
    // An id of zero means the entity has no such view; the test keeps it from matching a view
    // number of zero.
    if (def->stored.weaponDepthInViewID != 0 && def->stored.weaponDepthInViewID == R_SuppressViewNumber()) {
        entity->weaponDepthRange = true;
    }
    // Needs the world entity's model-view matrix, which must be set before the first entity is
    // added to the view.
    R_MultiplyMatrix4(entity->modelMatrix, view->worldEntity.modelViewMatrix, entity->modelViewMatrix);
    entity->next = view->visibleEntities;
    view->visibleEntities = entity;
    return entity;
}

// The callback pointer must not be null; both callers here test it. The result is the callback's
// own answer, which R_EntityDefDynamicModel takes as a demand to rebuild the model.
bool R_IssueEntityDefCallbackNow(zkRenderEntityLocal* def) {
    renderEntity_t& parms = def->stored;
    // The bounds the entity was linked into its areas with, not those a
    // previous call left: growths that add up are caught too.
    const zkBounds& oldBounds = def->linkedBounds;
    def->demoWritten = false;
    renderSystemLocal.frameCounters.entityDefCallbacks++;
    const bool update = parms.modelCallback(&parms, renderSystemLocal.currentView);
    if (parms.hModel == nullptr) {
        common->Error("R_IssueEntityDefCallback: dynamic entity callback didn't set model");
    }
    if (r_checkBounds.GetBool()) {
        for (int i = 0; i < 3; i++) {
            if (parms.bounds.min[i] < oldBounds.min[i] - BOUNDS_CHECK_SLACK ||
                parms.bounds.max[i] > oldBounds.max[i] + BOUNDS_CHECK_SLACK) {
                common->Printf("entity %i callback extended reference bounds\n", def->index);
                break;
            }
        }
    }
    return update;
}

// Drops the callback's answer, so it refreshes the entity's parameters without making a dynamic
// model be rebuilt.
void R_IssueEntityDefCallback(zkRenderEntityLocal* def) {
    if (def->stored.modelCallback != nullptr) {
        R_IssueEntityDefCallbackNow(def);
    }
}

// Returns the model to draw: the entity's own if static, otherwise the current instance, or null
// if none could be made. The callback runs first because it may change hModel, which is read after
// it.
zkRenderModel* R_EntityDefDynamicModel(zkRenderEntityLocal* def) {
    bool regenerate = false;
    if (def->stored.modelCallback != nullptr) {
        regenerate = R_IssueEntityDefCallbackNow(def);
    }
    zkRenderModel* model = def->stored.hModel;
    if (model == nullptr) {
        common->Error("R_EntityDefDynamicModel: NULL model");
    }
    const dynamicModelKind_t kind = model->IsDynamicModel();
    if (kind == DM_STATIC) {
        def->dynamicModel = nullptr;
        def->dynamicModelFrameCount = 0;
        return model;
    }
    // Continuous models are rebuilt once per frame, not per view: an instance made in frame 50
    // serves all views of frame 50 and is cleared in frame 51, unless the callback asks for a
    // rebuild sooner.
    if (regenerate || (kind == DM_CONTINUOUS && def->dynamicModelFrameCount != renderSystemLocal.frameSerial)) {
        R_ClearEntityDynamicModel(def);
    }
    if (def->dynamicModel == nullptr) {
        // The previous instance is offered to the model, and whatever comes back takes its place
        // in the cache.
        def->cachedDynamicModel =
            model->InstantiateDynamicModel(&def->stored, renderSystemLocal.currentView, def->cachedDynamicModel);
        zkRenderModel* instance = def->cachedDynamicModel;
        if (instance != nullptr) {
            if (def->overlay != nullptr && !r_skipOverlays.GetBool()) {
                def->overlay->AddOverlaySurfacesToModel(instance);
            } else if (auto* staticInstance = dynamic_cast<zkRenderModelStatic*>(instance)) {
                // The instance may be the previous one, still carrying overlay surfaces from an
                // earlier build, so they are taken off when none are wanted.
                zkRenderModelOverlay::RemoveOverlaySurfacesFromModel(staticInstance);
            }
            if (r_checkBounds.GetBool()) {
                const zkBounds b = instance->Bounds(&def->stored);
                for (int i = 0; i < 3; i++) {
                    if (b.min[i] < def->linkedBounds.min[i] - BOUNDS_CHECK_SLACK ||
                        b.max[i] > def->linkedBounds.max[i] + BOUNDS_CHECK_SLACK) {
                        common->Printf("entity %i dynamic model exceeded reference bounds\n", def->index);
                        break;
                    }
                }
            }
        }
        def->dynamicModel = instance;
        def->dynamicModelFrameCount = renderSystemLocal.frameSerial;
        if (instance == nullptr) {
            // dynamicModel is null at this point, so the next call tries to instantiate again.
            return nullptr;
        }
    }
    // The factor is the render model's: the frame's instance carries none.
    const frameView_t* view = renderSystemLocal.currentView;
    const float depthHack = model->DepthHack();
    if (depthHack != 0.0f && view != nullptr) {
        zkVec3 ndc;
        R_WorldToDeviceCoords(def->stored.origin, ndc);
        // The pull shrinks as the origin gets farther away: a factor of 0.5 gives 0.05 at a device
        // depth of 0.9, and nothing at 1.
        def->stored.depthPullIn = depthHack * (1.0f - ndc.z);
    }
    return def->dynamicModel;
}

// Needs a current view and a material that is not null. The surface is appended before its GUI is
// drawn, so surfaces added through here while drawing the GUI get later places and higher sort
// keys.
viewSurface_t* R_AddDrawSurface(const triSurface_t* tri, const visibleEntity_t* entity, const renderEntity_t* parms,
                                const zkMaterial* material, const zkPixelRect& scissor) {
    frameView_t* view = renderSystemLocal.currentView;
    auto* surface = static_cast<viewSurface_t*>(R_FrameAllocZeroed(sizeof(viewSurface_t)));
    surface->geometry = tri;
    surface->entity = entity;
    surface->material = material;
    surface->scissor = scissor;
    // The growing bias separates surfaces whose materials have equal sort values, keeping them in
    // the order they were added.
    surface->sortKey = material->sort + renderSystemLocal.viewSortBias;
    renderSystemLocal.viewSortBias += VIEW_SORT_BIAS_STEP;
    AppendViewSurface(view, surface);
    surface->registers = SurfaceRegisters(material, parms, view, true);
    // Comes after the registers are set and before the sky coordinates, which read
    // surface->geometry instead of tri so that they fit whatever geometry the deform leaves there.
    R_ApplyDeform(surface);
    const int texgen = material->GetFirstTexGen();
    if (texgen == TG_SKYBOX || texgen == TG_WOBBLESKY) {
        surface->texCoordCache = SkyboxTexCoords(surface->geometry, entity, material, surface->registers, view,
                                                 texgen == TG_WOBBLESKY);
    }
    // A GUI is drawn onto the surface only where the surface can be seen;
    // the view's own times stay in force (clock groups only change registers).
    zkUserInterface* gui = SurfaceGui(entity, parms, material);
    zkBounds deviceBounds;
    if (gui != nullptr && !R_CullSurfaceExact(surface, deviceBounds)) {
        R_DrawSurfaceGui(gui, surface);
    }
    return surface;
}

// Starts the view's surface array afresh, so surfaces added earlier would be lost from it. The
// visible entities must already be linked.
void R_AddEntitySurfaces() {
    frameView_t* view = renderSystemLocal.currentView;
    view->numSurfaces = 0;
    view->maxSurfaces = 0;
    view->surfaces = nullptr;
    for (visibleEntity_t* entity = view->visibleEntities; entity != nullptr; entity = entity->next) {
        zkRenderEntityLocal* def = entity->entity;
        if (r_useEntityScissors.GetBool()) {
            // Half sum and half difference: bounds from -8 to 24 on an axis give a centre of 8 and
            // an extent of 16.
            const zkVec3 centre = (def->linkedBounds.min + def->linkedBounds.max) * 0.5f;
            const zkVec3 extents = (def->linkedBounds.max - def->linkedBounds.min) * 0.5f;
            zkVec3 worldCentre;
            R_LocalPointToWorld(entity->modelMatrix, centre, worldCentre);
            zkBounds projected;
            // If the box cannot be projected, the scissor stays as it was; otherwise it can only
            // shrink.
            if (view->frustumVolume.ProjectBox(zkBox(worldCentre, extents, def->stored.axis), projected)) {
                zkPixelRect rect;
                rect.Clear();
                R_PixelRectFromFrustumBounds(projected, rect);
                entity->scissor.Intersect(rect);
                if (r_showEntityScissors.GetBool()) {
                    R_ShowPixelRect(entity->scissor, def->index);
                }
            }
        }
        // An empty scissor means that the entity itself is not seen. Its model is not built here,
        // but its interactions are still added below, since its shadow may fall into the view.
        if (entity->scissor.IsEmpty()) {
            renderSystemLocal.frameCounters.shadowViewEntities++;
        } else {
            zkRenderModel* model = R_EntityDefDynamicModel(def);
            if (model == nullptr || model->NumSurfaces() <= 0) {
                // An entity without a drawable model skips its interactions too.
                continue;
            }
            AddAmbientSurfaces(entity);
            renderSystemLocal.frameCounters.visibleViewEntities++;
        }
        AddInteractionSurfaces(def);
    }
}
