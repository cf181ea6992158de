// The effects manager's models as ambient draw surfaces of the view, with
// per-view counts of why effects and surfaces were dropped.

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/Common.h"
#include "framework/common/KFXManager.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

// Services the effect definitions of the view's world and turns the models the effects manager
// returns into ambient draw surfaces. R_AddEffectSurfaces drives it: each effect is first
// serviced, then checked for suppression, then rendered by RenderOneEffect, which culls the model
// and hands its surfaces to AddEffectModelSurfaces. One count record is passed by reference
// through these steps, and every early exit after servicing adds to one of its fields, except for
// an effect with no effectRef. The current view must be set before the entry point is called,
// since the helpers read it from renderSystemLocal.
struct effectCounts_t {
    int defs, spawned, serviced, alive, expired, rendered, surfaces;
    int notConnected, viewSuppress, noModel, noSurfaces, clearedBounds, frustum, scissor;
    int visited, noGeom, noIndexes, noIdxWithVerts, surfFrustum, noShader, notDrawn, cacheFail, added;
    int noIndexed, noIndexedWithVerts;
    int gateTrue, gateFalse, lagMin, lagMax;
};

bool EffectSuppressed(const renderEffect_t& parms, effectCounts_t& counts) {
    // Effects bound to a view ID, such as those with a weapon depth, are exempt from the
    // connected-area rule.
    if (kfx_respectConnectedArea.GetBool() && !parms.inConnectedArea && parms.surfaceOnlyInViewID == 0 &&
        parms.weaponDepthInViewID == 0) {
        counts.notConnected++;
        return true;
    }
    // This switch lifts the view ID rules only; the area rule above has already been applied.
    if (r_skipSuppress.GetBool()) {
        return false;
    }
    const int viewNumber = renderSystemLocal.currentView->renderView.viewNumber;
    // An ID of 0 means no restriction. With surfaceOnlyInViewID 2 the effect is dropped in view 1
    // and kept in view 2; with suppressSurfaceInViewID 2 it is the other way round.
    if ((parms.suppressSurfaceInViewID != 0 && parms.suppressSurfaceInViewID == viewNumber) ||
        (parms.surfaceOnlyInViewID != 0 && parms.surfaceOnlyInViewID != viewNumber)) {
        counts.viewSuppress++;
        return true;
    }
    return false;
}

// Adds the drawable surfaces of the effect's model; returns how many.
int AddEffectModelSurfaces(xjRenderEffectLocal* effect, zkRenderModel* model, visibleEntity_t* entity,
                           effectCounts_t& counts, bool& vertsWithoutIndexes) {
    const frameView_t* view = renderSystemLocal.currentView;
    renderEntity_t parms;
    // Fields that are not copied from the effect below must read as zero, because the draw surface
    // code takes a full entity parameter block.
    std::memset(static_cast<void*>(&parms), 0, sizeof(parms));
    parms.suppressSurfaceInViewID = effect->stored.suppressSurfaceInViewID;
    parms.surfaceOnlyInViewID = effect->stored.surfaceOnlyInViewID;
    parms.origin = effect->stored.origin;
    parms.axis = effect->stored.axis;
    parms.materialTag = effect->stored.materialTag;
    std::memcpy(parms.materialParms, effect->stored.materialParms, sizeof(parms.materialParms));
    parms.depthPullIn = effect->stored.depthPullIn;
    parms.weaponDepthInViewID = effect->stored.weaponDepthInViewID;

    int added = 0;
    const int single = r_singleSurface.GetInteger();
    for (int s = 0; s < model->NumSurfaces(); s++) {
        // A negative r_singleSurface lets all surfaces through; 0 or more keeps only the surface
        // with that index.
        if (single >= 0 && s != single) {
            continue;
        }
        counts.visited++;
        const renderModelSurface_t* surface = model->Surface(s);
        triSurface_t* tri = surface != nullptr ? surface->geometry : nullptr;
        if (tri == nullptr) {
            counts.noGeom++;
            continue;
        }
        if (tri->numIndexes == 0) {
            counts.noIndexes++;
            if (tri->numVerts > 0) {
                counts.noIdxWithVerts++;
                // Only ever set here, never cleared, so one such surface is enough for the caller
                // to count the effect under noIndexedWithVerts if nothing gets drawn.
                vertsWithoutIndexes = true;
            }
            continue;
        }
        // The whole model has already passed this test in RenderOneEffect; here each surface is
        // tried with its own, possibly smaller, bounds against the same five planes.
        if (kfx_useFrustumCull.GetBool() && R_CullBoxLocal(tri->bounds, entity->modelMatrix, 5, view->frustumPlanes)) {
            counts.surfFrustum++;
            continue;
        }
        // The override comes before the null and stage checks, so these judge the material that is
        // really drawn.
        const zkMaterial* material = R_GlobalMaterialOverride(surface->material);
        if (material == nullptr) {
            counts.noShader++;
            continue;
        }
        // A material without stages draws nothing by itself, but one with a GUI still has
        // something to show.
        if (material->GetNumStages() == 0 && !material->HasGui()) {
            counts.notDrawn++;
            continue;
        }
        // No lighting is asked for, so tangents are not derived for these ambient surfaces.
        if (!R_BuildAmbientCache(tri, false)) {
            counts.cacheFail++;
            continue;
        }
        vertexCache.Touch(tri->ambientCache);
        // Cleared on each add, so that no index buffer handle from earlier use goes along with the
        // surface.
        tri->indexVertexCache = nullptr;
        R_AddDrawSurface(tri, entity, &parms, material, entity->scissor);
        // Marks the geometry as present in this view; interaction code compares the same serial to
        // decide whether a surface is to be lit.
        tri->lastViewCount = renderSystemLocal.viewSerial;
        effect->viewSerial = renderSystemLocal.viewSerial;
        counts.added++;
        added++;
    }
    return added;
}

// Asks the effects manager for the model, then tests from cheap to costly: no model, no surfaces,
// cleared bounds, frustum, scissor. Each failed test adds to one count and returns, so an effect
// ends up under a single drop reason or under rendered or noIndexed.
void RenderOneEffect(xjRenderEffectLocal* effect, effectCounts_t& counts) {
    frameView_t* view = renderSystemLocal.currentView;
    zkRenderModel* model = effectsManager->RenderEffect(&effect->stored, &view->renderView);
    effect->frameModel = model;
    if (model == nullptr) {
        counts.noModel++;
        effect->frameModelFrame = 0;
        return;
    }
    // Stamped as soon as a model exists, even if a later test drops the effect from this view.
    effect->frameModelFrame = renderSystemLocal.frameSerial;
    if (model->NumSurfaces() == 0) {
        counts.noSurfaces++;
        return;
    }
    const zkBounds bounds = model->Bounds(nullptr);
    if (bounds.IsCleared()) {
        counts.clearedBounds++;
        return;
    }
    // Stored before culling, so the effect's bounds are up to date even when it is out of view.
    effect->bounds = bounds;

    // Frame memory is not freed by hand, so the early returns below need no cleanup.
    auto* entity = static_cast<visibleEntity_t*>(R_FrameAllocZeroed(sizeof(visibleEntity_t)));
    entity->weaponDepthRange =
        effect->stored.weaponDepthInViewID != 0 && effect->stored.weaponDepthInViewID == view->renderView.viewNumber;
    entity->modelDepthOffset = effect->stored.depthPullIn;
    R_BuildModelMatrix(effect->stored.axis, effect->stored.origin, entity->modelMatrix);
    // The effect's matrix comes first and the view's second, giving local to world to eye.
    R_MultiplyMatrix4(entity->modelMatrix, view->worldEntity.modelViewMatrix, entity->modelViewMatrix);
    if (kfx_useFrustumCull.GetBool() && R_CullBoxLocal(bounds, entity->modelMatrix, 5, view->frustumPlanes)) {
        counts.frustum++;
        return;
    }
    entity->scissor = view->scissor;
    if (entity->scissor.IsEmpty()) {
        counts.scissor++;
        return;
    }
    bool vertsWithoutIndexes = false;
    if (AddEffectModelSurfaces(effect, model, entity, counts, vertsWithoutIndexes) > 0) {
        counts.rendered++;
        return;
    }
    // Reached when no surface was added for whatever reason, be it missing indexes, culling,
    // material or cache.
    counts.noIndexed++;
    if (vertsWithoutIndexes) {
        counts.noIndexedWithVerts++;
    }
}

void PrintEffectCounts(const effectCounts_t& c) {
    const frameView_t* view = renderSystemLocal.currentView;
    common->Printf("KFX frame %d view %d mode=%d: spawned=%d serviced=%d rendered=%d defs=%d alive=%d expired=%d "
                   "surfaces=%d\n",
                   renderSystemLocal.frameSerial, view->renderView.viewNumber, kfx_frameCounters.GetInteger(),
                   c.spawned, c.serviced, c.rendered, c.defs, c.alive, c.expired, c.added);
    common->Printf("KFX drops: notConnected=%d viewSuppress=%d noModel=%d noSurfaces=%d clearedBounds=%d frustum=%d "
                   "scissor=%d\n",
                   c.notConnected, c.viewSuppress, c.noModel, c.noSurfaces, c.clearedBounds, c.frustum, c.scissor);
    common->Printf("KFX surf: visited=%d noGeom=%d noIndexes=%d noIdxWithVerts=%d frustum=%d noShader=%d notDrawn=%d "
                   "cacheFail=%d added=%d\n",
                   c.visited, c.noGeom, c.noIndexes, c.noIdxWithVerts, c.surfFrustum, c.noShader, c.notDrawn,
                   c.cacheFail, c.added);
    common->Printf("KFX effect geom: noIndexed=%d noIndexedWithVerts=%d rendered=%d\n", c.noIndexed,
                   c.noIndexedWithVerts, c.rendered);
    const bool seen = c.defs > 0;
    // With no definitions the lag limits still hold INT_MAX and INT_MIN, so 0 is printed in their
    // place.
    common->Printf("KFX service gate: true=%d false=%d lagMin=%d lagMax=%d\n", c.gateTrue, c.gateFalse,
                   seen ? c.lagMin : 0, seen ? c.lagMax : 0);
}

}  // namespace

void R_AddEffectSurfaces() {
    frameView_t* view = renderSystemLocal.currentView;
    effectCounts_t counts{};
    // Starting from the opposite extremes lets the first effect set both limits.
    counts.lagMin = INT_MAX;
    counts.lagMax = INT_MIN;
    zkRenderWorldLocal* world = view->renderWorld;
    // A view without a world skips the loop but still prints its counts when asked.
    for (int i = 0; world != nullptr && i < world->effectDefSlots.Num(); i++) {
        xjRenderEffectLocal* effect = world->effectDefSlots[i];
        if (effect == nullptr) {
            continue;
        }
        counts.defs++;
        if (effect->active) {
            counts.spawned++;
        }
        // Zero when the effect was not updated since it was last serviced, as in a second view of
        // the same frame, because previousUpdateMs is brought level below. The lag only feeds the
        // counts; servicing happens either way.
        const int lag = effect->lastUpdateMs - effect->previousUpdateMs;
        counts.lagMin = std::min(counts.lagMin, lag);
        counts.lagMax = std::max(counts.lagMax, lag);
        (lag > 0 ? counts.gateTrue : counts.gateFalse)++;

        counts.serviced++;
        // Runs before any suppression, so hidden effects still age and expire. The time goes over
        // in seconds: 2500 ms becomes 2.5.
        const bool finished =
            effectsManager->ServiceEffect(&effect->stored, static_cast<float>(effect->lastUpdateMs) * 0.001f);
        effect->previousUpdateMs = effect->lastUpdateMs;
        if (finished) {
            counts.expired++;
            // The model pointer must be cleared along with the delete, as the definition itself
            // stays in its slot and is visited again.
            delete effect->frameModel;
            effect->frameModel = nullptr;
            effect->frameModelFrame = 0;
            continue;
        }
        counts.alive++;
        if (effect->stored.effectRef == nullptr || EffectSuppressed(effect->stored, counts)) {
            continue;
        }
        RenderOneEffect(effect, counts);
    }
    if (kfx_frameCounters.GetInteger() >= 1) {
        PrintEffectCounts(counts);
    }
}
