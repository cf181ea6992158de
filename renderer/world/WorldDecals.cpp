// Marks on entity models: decals projected onto static models (one entity's
// or every static model the projection reaches) and overlays mapped onto
// animated models, kept with the entity until it is freed or cleaned.

#include "framework/Common.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelDecal.h"
#include "renderer/model/ModelOverlay.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Both the size of the area list in ProjectDecalOntoWorld and the limit passed to BoundsInAreas,
// so the two cannot drift apart.
constexpr int MAX_DECAL_AREAS = 10;

// Looks for a gap on each axis in turn and gives up at the first one. Touching boxes overlap: with
// a.max[0] = 8 and b.min[0] = 8 neither test fires on that axis.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i]) {
            return false;
        }
    }
    return true;
}

// Adds the decal to the entity when its static model lies within the
// projection; entities whose replacement material refuses overlays are
// passed by only when `honourNoOverlays` is set.
void ProjectDecalOntoEntity(zkRenderEntityLocal* def, const decalProjectionInfo_t& info, bool honourNoOverlays) {
    const renderEntity_t& ent = def->stored;
    const zkRenderModel* model = ent.hModel;
    // An entity with a model callback is left out even when its model reports DM_STATIC.
    if (model == nullptr || model->IsDynamicModel() != DM_STATIC || ent.modelCallback != nullptr) {
        return;
    }
    if (honourNoOverlays && ent.replacementMaterial != nullptr && !ent.replacementMaterial->allowOverlays) {
        return;
    }
    zkBounds placed;
    // The model's bounds are in its own space while projectionBounds is in world space, so they
    // are placed by the entity's origin and axis before the two are compared.
    placed.FromTransformedBounds(model->Bounds(&ent), ent.origin, ent.axis);
    if (!BoundsOverlap(placed, info.projectionBounds)) {
        return;
    }
    // The conversion fills a copy: ProjectDecalOntoWorld passes the same info to one entity after
    // another, and each needs it in its own space.
    decalProjectionInfo_t localInfo;
    zkRenderModelDecal::GlobalProjectionInfoToLocal(localInfo, info, ent.origin, ent.axis);
    // Set after the conversion, so that nothing it writes to localInfo can replace the flag.
    localInfo.force = ent.replacementMaterial != nullptr;
    // The chain starts only after the bounds test, so entities out of reach keep a null pointer.
    if (def->decals == nullptr) {
        def->decals = zkRenderModelDecal::Alloc();
    }
    zkRenderModelDecal::CreateDecal(def->decals, model, localInfo);
}

}  // namespace

void R_FreeEntityDecals(zkRenderEntityLocal* def) {
    while (def->decals != nullptr) {
        // Read before Free, because the node must not be touched afterwards. The loop ends with
        // def->decals null, so a second call does nothing.
        zkRenderModelDecal* next = def->decals->nextDecal;
        zkRenderModelDecal::Free(def->decals);
        def->decals = next;
    }
}

void R_DropFadedEntityDecals(zkRenderEntityLocal* def, int time) {
    if (def->decals != nullptr) {
        // The returned chain replaces the old head, which may itself have faded.
        def->decals = zkRenderModelDecal::RemoveFadedDecals(def->decals, time);
    }
}

void R_FreeEntityOverlay(zkRenderEntityLocal* def) {
    if (def->overlay != nullptr) {
        zkRenderModelOverlay::Free(def->overlay);
        // Cleared so that the next ProjectOverlay allocates a new overlay instead of using the
        // freed one.
        def->overlay = nullptr;
    }
}

void zkRenderWorldLocal::ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3& projectionOrigin,
                                               bool parallel, float fadeDepth, const zkMaterial* material,
                                               int startTime) {
    decalProjectionInfo_t info;
    if (!zkRenderModelDecal::CreateProjectionInfo(info, winding, projectionOrigin, parallel, fadeDepth, material,
                                                  startTime)) {
        return;
    }
    int areas[MAX_DECAL_AREAS];
    const int numAreas = BoundsInAreas(info.projectionBounds, areas, MAX_DECAL_AREAS);
    for (int a = 0; a < numAreas; a++) {
        // The area's own link is the sentinel of a ring: the walk ends on its address, and a ring
        // holding just the head runs zero times. It must stay a reference, since the address of a
        // copy would never be met.
        const areaLink_t& head = worldAreas[areas[a]].entityRefs;
        for (const areaLink_t* link = head.nextInArea; link != &head; link = link->nextInArea) {
            ProjectDecalOntoEntity(link->entity, info, true);
        }
    }
}

void zkRenderWorldLocal::ProjectDecal(int entityHandle, const zkFixedWinding& winding,
                                      const zkVec3& projectionOrigin, bool parallel, float fadeDepth,
                                      const zkMaterial* material, int startTime) {
    if (entityHandle < 0 || entityHandle >= entityDefs.Num()) {
        common->Error("zkRenderWorld::ProjectOverlay: index = %i", entityHandle);
    }
    zkRenderEntityLocal* def = entityDefs[entityHandle];
    // An empty slot is passed over quietly, unlike an index outside the table.
    if (def == nullptr) {
        return;
    }
    decalProjectionInfo_t info;
    if (!zkRenderModelDecal::CreateProjectionInfo(info, winding, projectionOrigin, parallel, fadeDepth, material,
                                                  startTime)) {
        return;
    }
    // The caller named this entity, so a replacement material that refuses overlays does not stop
    // the decal.
    ProjectDecalOntoEntity(def, info, false);
}

void zkRenderWorldLocal::ProjectOverlay(int entityHandle, const zkPlane localTextureAxis[2],
                                        const zkMaterial* material) {
    if (entityHandle < 0 || entityHandle >= entityDefs.Num()) {
        common->Error("zkRenderWorld::ProjectOverlay: index = %i", entityHandle);
    }
    zkRenderEntityLocal* def = entityDefs[entityHandle];
    if (def == nullptr || def->stored.hModel == nullptr || def->stored.hModel->IsDynamicModel() != DM_CACHED) {
        return;
    }
    // The overlay is built on the geometry of the entity's instantiated model, not on hModel
    // itself. If there is none, the method leaves before allocating an overlay.
    const zkRenderModel* model = R_EntityDefDynamicModel(def);
    if (model == nullptr) {
        return;
    }
    if (def->overlay == nullptr) {
        def->overlay = zkRenderModelOverlay::Alloc();
    }
    def->overlay->CreateOverlay(model, localTextureAxis, material);
}

void zkRenderWorldLocal::RemoveDecals(int entityHandle) {
    if (entityHandle < 0 || entityHandle >= entityDefs.Num()) {
        common->Error("zkRenderWorld::ProjectOverlay: index = %i", entityHandle);
    }
    zkRenderEntityLocal* def = entityDefs[entityHandle];
    if (def == nullptr) {
        return;
    }
    R_FreeEntityDecals(def);
    R_FreeEntityOverlay(def);
}
