// Interactions: their lists on both owners, the interaction table, the
// creation of a light's missing interactions, their surfaces, and what each
// adds to a view.

#include "renderer/frontend/Interaction.h"

#include <algorithm>
#include <new>

#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/ShadowBounds.h"
#include "renderer/frontend/ShadowVolume.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Pairs lights with the entities they may affect and turns each pair into lit surfaces and shadow
// volumes for the view. R_CreateLightInteractions finds the pairs through the areas a light
// touches; AddToView later builds a pair's surfaces on demand, and AddSurfaceToView links them to
// the light's lists. Each interaction sits in one list of its light, one of its entity and, if
// there is a table, in one slot, and all of these must change together. numSurfaces carries the
// state: -1 not built, 0 known to be empty, above 0 built. Empty pairs are kept at the list ends
// so they are not tested again.
constexpr float INTERACTION_FRUSTUM_FAR = 262144.0f;
// Surfaces wider than this take the clipped shadow path.
constexpr float WIDE_SHADOW_BOUNDS = 3000.0f;
const zkVec4 ENTITY_BOX_COLOUR(1, 1, 1, 1);
// World units a lit surface's window rectangle reaches past the light's volume.
constexpr float LIT_SCISSOR_MARGIN = 1.0f;
// A lit surface with no more triangles than this, whose bounds hold the
// eye, gets its window rectangle triangle by triangle.
constexpr int LIT_SCISSOR_MAX_TRIANGLES = 256;

// The marker is a special address meaning the lit surface is still to be built. It is compared and
// never dereferenced, so test for it before reading or freeing a litSurface.
bool IsDeferred(const triSurface_t* tri) {
    return static_cast<const void*>(tri) == LIGHT_TRIS_DEFERRED;
}

triSurface_t* DeferredLitSurface() {
    return static_cast<triSurface_t*>(const_cast<void*>(LIGHT_TRIS_DEFERRED));
}

// The table has one row per light and one column per entity: with a width of 100, light 2 and
// entity 7 share slot 207. Returns null when the world has no table.
zkInteraction** TableSlot(const zkInteraction* inter) {
    zkRenderWorldLocal* world = inter->entity->world;
    if (world->interactionTable == nullptr) {
        return nullptr;
    }
    return &world->interactionTable[inter->light->index * world->interactionTableWidth + inter->entity->index];
}

zkInteraction* FindInteraction(zkRenderWorldLocal* world, zkRenderEntityLocal* def, zkRenderLightLocal* light) {
    // The slot answers at once, and null there means no interaction. The table is maintained
    // whenever it exists, whatever this variable says, so switching between the two ways of
    // searching is possible at any time.
    if (r_useInteractionTable.GetBool() && world->interactionTable != nullptr) {
        return world->interactionTable[light->index * world->interactionTableWidth + def->index];
    }
    // The entity's list is searched to its end, empty pairs included, as these must be found too
    // or they would be created twice.
    for (zkInteraction* inter = def->firstInteraction; inter != nullptr; inter = inter->entityNext) {
        if (inter->light == light) {
            return inter;
        }
    }
    return nullptr;
}

// The volume the light can reach: a box around a point light, the light
// volume's bounds for a projected one.
zkBox LightVolumeBox(const zkRenderLightLocal* light) {
    // A point light's box turns with its axis. For a projected light the bounds of its frustum
    // geometry are used as they are, with no rotation.
    if (light->stored.pointShape) {
        return zkBox(light->stored.origin, light->stored.radiusExtents, light->stored.axis);
    }
    const zkBounds& b = light->frustumTris->bounds;
    return zkBox((b.min + b.max) * 0.5f, (b.max - b.min) * 0.5f, mat3Identity);
}

// The centre goes through the placement matrix, while the half sizes stay in entity space and are
// turned by the axis, so the box fits a rotated entity closely.
zkBox EntityBox(const zkRenderEntityLocal* def) {
    const zkBounds& b = def->linkedBounds;
    zkVec3 centre;
    R_LocalPointToWorld(def->placementMatrix, (b.min + b.max) * 0.5f, centre);
    return zkBox(centre, (b.max - b.min) * 0.5f, def->stored.axis);
}

zkBounds LightReachBounds(const zkRenderLightLocal* light) {
    const zkBox volume = LightVolumeBox(light);
    zkBounds bounds;
    // Encloses the possibly rotated volume in a box along the world axes, which is larger than the
    // volume itself for a turned light.
    bounds.FromTransformedBounds(zkBounds(-volume.extents, volume.extents), volume.center, volume.axis);
    return bounds;
}

// The window rectangle of the world box where `bounds` and the light's
// `reach` meet; false when they do not meet or the view does not see it.
bool MeetingRect(const zkBounds& bounds, const zkBounds& reach, zkPixelRect& rect, bool& holdsEye) {
    zkBounds meeting;
    for (int i = 0; i < 3; i++) {
        // The margin is applied to both ends, so boxes up to 2 units apart still meet. With bounds
        // ending at 10 and the reach starting at 12, the result runs from 11 to 11 and passes; a
        // start at 13 gives 12 > 11 and fails.
        meeting.min[i] = std::max(bounds.min[i], reach.min[i]) - LIT_SCISSOR_MARGIN;
        meeting.max[i] = std::min(bounds.max[i], reach.max[i]) + LIT_SCISSOR_MARGIN;
        if (meeting.min[i] > meeting.max[i]) {
            return false;
        }
    }
    const frameView_t* view = renderSystemLocal.currentView;
    const zkVec3& eye = view->renderView.viewOrigin;
    // Set before the projection, so it is valid whenever the function gets this far. On the early
    // return above it is left as the caller had it.
    holdsEye = eye.x >= meeting.min.x && eye.x <= meeting.max.x && eye.y >= meeting.min.y &&
               eye.y <= meeting.max.y && eye.z >= meeting.min.z && eye.z <= meeting.max.z;
    const zkBox box((meeting.min + meeting.max) * 0.5f, (meeting.max - meeting.min) * 0.5f, mat3Identity);
    zkBounds projected;
    if (!view->frustumVolume.ProjectBox(box, projected)) {
        return false;
    }
    // The conversion may leave the depth range alone, so the rectangle needs defined values first.
    rect.Clear();
    R_PixelRectFromFrustumBounds(projected, rect);
    // Converting to short cuts off the fractions of a pixel, so the edges are given some room.
    rect.Expand();
    return true;
}

zkVec3 WorldPoint(const zkRenderEntityLocal* entity, const zkVec3& local) {
    zkVec3 world;
    R_LocalPointToWorld(entity->placementMatrix, local, world);
    return world;
}

// The union of each triangle's meeting rectangle: tighter than the whole
// surface's when its bounds hold the eye, which would give the whole window.
zkPixelRect TrianglesMeetingRect(const zkRenderEntityLocal* entity, const triSurface_t* lit, const zkBounds& reach) {
    // Starts out empty, and stays so when no triangle meets the light; the intersection in
    // LitSurfaceScissor then leaves nothing to draw.
    zkPixelRect rect;
    rect.Clear();
    // Stops before an incomplete last triangle, so the three index reads stay within the array.
    for (int i = 0; i + 2 < lit->numIndexes; i += 3) {
        zkBounds bounds;
        bounds.Clear();
        for (int k = 0; k < 3; k++) {
            bounds.AddPoint(WorldPoint(entity, lit->verts[lit->indexes[i + k]].xyz));
        }
        zkPixelRect triangle;
        bool holdsEye = false;
        // The eye flag is not needed here, as there is nothing smaller than a triangle to fall
        // back to.
        if (MeetingRect(bounds, reach, triangle, holdsEye)) {
            rect.Union(triangle);
        }
    }
    return rect;
}

// The part of the window where a lit surface can receive any of the light:
// its triangles' bounds cut to the light's volume, as world boxes. A light
// gives nothing outside its volume (its images end in black there), so the
// fragments of a large surface reaching far past the light need not run
// the interaction program. Empty when the two do not meet in view.
zkPixelRect LitSurfaceScissor(const zkRenderEntityLocal* entity, const zkRenderLightLocal* light,
                              const triSurface_t* lit, const zkPixelRect& lightScissor) {
    const zkBounds& local = lit->bounds;
    zkBounds bounds;
    bounds.Clear();
    // All eight corners are transformed because a rotated box can have its world extremes at any
    // of them.
    for (int corner = 0; corner < 8; corner++) {
        bounds.AddPoint(WorldPoint(entity, zkVec3((corner & 1) != 0 ? local.max.x : local.min.x,
                                                  (corner & 2) != 0 ? local.max.y : local.min.y,
                                                  (corner & 4) != 0 ? local.max.z : local.min.z)));
    }
    const zkBounds reach = LightReachBounds(light);
    // Starting from the light's rectangle keeps the result within it.
    zkPixelRect rect = lightScissor;
    zkPixelRect meeting;
    bool holdsEye = false;
    if (!MeetingRect(bounds, reach, meeting, holdsEye)) {
        // Makes the rectangle empty by putting its right edge left of its left edge;
        // AddSurfaceToView then drops the surface.
        rect.x2 = static_cast<short>(rect.x1 - 1);
        return rect;
    }
    // The limit is 256 * 3 = 768 indexes. Beyond it the whole-surface rectangle is kept, since
    // each triangle costs three point transforms and a box projection.
    if (holdsEye && lit->numIndexes <= LIT_SCISSOR_MAX_TRIANGLES * 3) {
        meeting = TrianglesMeetingRect(entity, lit, reach);
    }
    rect.Intersect(meeting);
    return rect;
}

bool ShadowSuppressed(const zkRenderEntityLocal* def, const zkRenderLightLocal* light, int viewNumber) {
    if (r_skipSuppress.GetBool()) {
        return false;
    }
    const renderEntity_t& parms = def->stored;
    // An ID of 0 means the rule is not set. The test for nonzero also matters because the view
    // number passed in is 0 in subviews, where it must not match unset fields.
    return (parms.shadowHiddenInViewID != 0 && parms.shadowHiddenInViewID == viewNumber) ||
           (parms.shadowHiddenFromLightID != 0 && parms.shadowHiddenFromLightID == light->stored.lightNumber);
}

// Judges the pair as a whole by light, entity and light material. The surface's own material is
// checked later in BuildSurfaces.
bool LightCastsNoShadows(const zkRenderEntityLocal* def, const zkRenderLightLocal* light) {
    return light->stored.noShadows || def->stored.castsNoShadow || !R_MaterialCastsShadows(light->lightShader);
}

bool TouchIndexCache(triSurface_t* tri) {
    if (r_useIndexBuffers.GetBool()) {
        // The buffer is made on first use and kept on the surface; if the allocation gives no
        // handle, there is simply nothing to touch.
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

// The shadow caster surface the volume is drawn with; false when none could be had.
bool PrepareShadowVertices(triSurface_t* shadow, triSurface_t* geometry) {
    // A volume without vertices of its own is drawn with those of its source geometry. The handle
    // is copied afresh on each call, because the geometry's cache may have changed since the last
    // view.
    if (shadow->shadowVertexes == nullptr) {
        shadow->shadowVertexCache = geometry->shadowVertexCache;
    }
    if (shadow->shadowVertexCache == nullptr) {
        // Volumes with their own vertices get a private cache; the others cause the geometry's
        // shared cache to be built, and then take its handle.
        if (shadow->shadowVertexes != nullptr) {
            R_BuildPrivateShadowCache(shadow);
        } else {
            R_BuildShadowCacheVP(geometry);
            shadow->shadowVertexCache = geometry->shadowVertexCache;
        }
        // Building may fail; the caller then leaves the shadow out for this view.
        if (shadow->shadowVertexCache == nullptr) {
            return false;
        }
    }
    vertexCache.Touch(shadow->shadowVertexCache);
    return true;
}

void ShowInteractionMemory_f(const zkCmdArgs&) {
    auto* world = static_cast<zkRenderWorldLocal*>(renderSystemLocal.mainWorld);
    if (world == nullptr) {
        return;
    }
    int entities = 0, interactions = 0, bytes = 0, deferred = 0, empty = 0;
    int litIndexes = 0, litVerts = 0, litTris = 0, shadowIndexes = 0, shadowVerts = 0, shadowTris = 0;
    for (int i = 0; i < world->entityDefs.Num(); i++) {
        const zkRenderEntityLocal* def = world->entityDefs[i];
        // Only entities with at least one interaction are counted, so the first figure is not the
        // number of entities in the world.
        if (def == nullptr || def->firstInteraction == nullptr) {
            continue;
        }
        entities++;
        for (const zkInteraction* inter = def->firstInteraction; inter != nullptr; inter = inter->entityNext) {
            interactions++;
            deferred += inter->numSurfaces == -1 ? 1 : 0;
            empty += inter->numSurfaces == 0 ? 1 : 0;
            // Runs zero times for both deferred (-1) and empty (0) pairs, so these add nothing to
            // the sizes.
            for (int s = 0; s < inter->numSurfaces; s++) {
                const interactionSurface_t& surface = inter->surfaces[s];
                bytes += R_TriSurfBytes(surface.litSurface) + R_TriSurfBytes(surface.shadowSurface);
                if (surface.litSurface != nullptr && !IsDeferred(surface.litSurface)) {
                    litIndexes += surface.litSurface->numIndexes;
                    litVerts += surface.litSurface->numVerts;
                    litTris++;
                }
                if (surface.shadowSurface != nullptr) {
                    shadowIndexes += surface.shadowSurface->numIndexes;
                    shadowVerts += surface.shadowSurface->numVerts;
                    shadowTris++;
                }
            }
        }
    }
    common->Printf("%i entities with %i total interactions totalling %ik\n", entities, interactions, bytes / 1024);
    common->Printf("%i deferred interactions, %i empty interactions\n", deferred, empty);
    common->Printf("%5i indexes %5i verts in %5i light tris\n", litIndexes, litVerts, litTris);
    common->Printf("%5i indexes %5i verts in %5i shadow tris\n", shadowIndexes, shadowVerts, shadowTris);
}

}  // namespace

// Creates the pair in its unbuilt state, so no geometry work is done until AddToView needs the
// surfaces. Neither the entity nor the light may already have an interaction with the other, which
// the table check enforces where a table exists.
zkInteraction* zkInteraction::AllocAndLink(zkRenderEntityLocal* entity, zkRenderLightLocal* light) {
    if (entity == nullptr || light == nullptr) {
        common->Error("zkInteraction::AllocAndLink: NULL parm");
    }
    zkRenderWorldLocal* world = entity->world;
    // Checked before anything is taken or linked, so that the error leaves both lists intact.
    zkInteraction** slot = world->interactionTable != nullptr
                               ? &world->interactionTable[light->index * world->interactionTableWidth + entity->index]
                               : nullptr;
    if (slot != nullptr && *slot != nullptr) {
        common->Error("zkInteraction::AllocAndLink: non NULL table entry");
    }
    // Constructed in place in the allocator's block, which is why UnlinkAndFree calls the
    // destructor by hand and returns the block to the same allocator.
    auto* inter = new (world->interactionAllocator.Alloc()) zkInteraction();
    // -1 means not built yet, as distinct from 0 for a pair known to yield nothing.
    inter->numSurfaces = -1;
    inter->surfaces = nullptr;
    inter->entity = entity;
    inter->light = light;
    inter->volumeCullState = INTERACTION_VOLUME_NOT_BUILT;
    inter->lightVolumeAreas = nullptr;
    inter->dynamicModelSerial = 0;
    // New pairs go to the front so that they stay ahead of the empty ones, an order
    // R_FreeEntityInteractionSurfaces relies on.
    inter->LinkFirst();
    if (slot != nullptr) {
        *slot = inter;
    }
    return inter;
}

// Inserts at the head of both the light's and the entity's list. An empty list has no neighbour to
// update, so the owner's last pointer is set instead. The interaction must not be linked at this
// point, or its old neighbours would keep pointing at it.
void zkInteraction::LinkFirst() {
    lightPrev = nullptr;
    lightNext = light->firstInteraction;
    if (lightNext != nullptr) {
        lightNext->lightPrev = this;
    } else {
        light->lastInteraction = this;
    }
    light->firstInteraction = this;
    entityPrev = nullptr;
    entityNext = entity->firstInteraction;
    if (entityNext != nullptr) {
        entityNext->entityPrev = this;
    } else {
        entity->lastInteraction = this;
    }
    entity->firstInteraction = this;
}

// The mirror image of LinkFirst, used for empty pairs. As there, the interaction must be unlinked
// first.
void zkInteraction::LinkLast() {
    lightNext = nullptr;
    lightPrev = light->lastInteraction;
    if (lightPrev != nullptr) {
        lightPrev->lightNext = this;
    } else {
        light->firstInteraction = this;
    }
    light->lastInteraction = this;
    entityNext = nullptr;
    entityPrev = entity->lastInteraction;
    if (entityPrev != nullptr) {
        entityPrev->entityNext = this;
    } else {
        entity->firstInteraction = this;
    }
    entity->lastInteraction = this;
}

// Each line patches either the neighbour's pointer or, at the end of a list, the owner's first or
// last pointer. The entity and light members are kept, so the interaction can be linked again or
// find its world afterwards.
void zkInteraction::Unlink() {
    (lightPrev != nullptr ? lightPrev->lightNext : light->firstInteraction) = lightNext;
    (lightNext != nullptr ? lightNext->lightPrev : light->lastInteraction) = lightPrev;
    (entityPrev != nullptr ? entityPrev->entityNext : entity->firstInteraction) = entityNext;
    (entityNext != nullptr ? entityNext->entityPrev : entity->lastInteraction) = entityPrev;
    lightNext = lightPrev = entityNext = entityPrev = nullptr;
}

// The only order that works is slot and lists first, then surfaces and areas, then the object
// itself, because the earlier steps still read its members. Pointers to the interaction are
// invalid after the call.
void zkInteraction::UnlinkAndFree() {
    if (zkInteraction** slot = TableSlot(this)) {
        // The slot must hold this very interaction; clearing another pair's entry would hide that
        // pair from FindInteraction.
        if (*slot != this) {
            common->Error("zkInteraction::UnlinkAndFree: interactionTable wasn't set");
        }
        *slot = nullptr;
    }
    Unlink();
    ReleaseSurfaces();
    // Read out before the destructor runs, as the entity member may not be used after that.
    zkRenderWorldLocal* world = entity->world;
    world->FreeAreaList(lightVolumeAreas);
    lightVolumeAreas = nullptr;
    this->~zkInteraction();
    world->interactionAllocator.Free(this);
}

// Keeps the pair as a record that nothing comes of it, so it is found again rather than recreated.
// Relinking changes both next pointers, so a loop that may lead here must fetch its next element
// beforehand. A surface array that was already allocated stays until ReleaseSurfaces frees it.
void zkInteraction::MarkEmpty() {
    numSurfaces = 0;
    Unlink();
    LinkLast();
}

void zkInteraction::ReleaseSurfaces() {
    for (int i = 0; i < numSurfaces; i++) {
        interactionSurface_t& surface = surfaces[i];
        // The deferred marker is no allocated surface and must not reach the free function.
        if (surface.litSurface != nullptr && !IsDeferred(surface.litSurface)) {
            R_FreeStaticTriSurf(surface.litSurface);
        }
        if (surface.shadowSurface != nullptr) {
            R_FreeStaticTriSurf(surface.shadowSurface);
        }
        // Surfaces still deferred may hold cull data for their later build, so it is released here
        // as well.
        R_FreeLightCullInfo(surface.lightCull);
    }
    R_StaticFree(surfaces);
    surfaces = nullptr;
    // Back to the unbuilt state, which makes the next AddToView build the surfaces again.
    numSurfaces = -1;
}

// Fills one entry per model surface with a lit part, a shadow part, both or neither. The pair is
// marked empty if its bounds miss the light's volume or if no surface yields anything. It expects
// an interaction without surfaces, since the old array pointer is overwritten.
void zkInteraction::BuildSurfaces(zkRenderModel* model) {
    renderSystemLocal.frameCounters.createInteractions++;
    const zkBounds bounds = model->Bounds(&entity->stored);
    if (R_CullBoxLocal(bounds, entity->placementMatrix, 6, light->frustum)) {
        MarkEmpty();
        return;
    }
    // The x extent decides: a model 4000 units long in x takes the clipped path, one of 500 the
    // dynamic path.
    const int mode = bounds.max.x - bounds.min.x > WIDE_SHADOW_BOUNDS ? SG_CLIPPED : SG_DYNAMIC;
    numSurfaces = model->NumSurfaces();
    // The entries must start zeroed. Surfaces skipped below keep a null modelSurface, by which
    // AddSurfaceToView recognises them, while the array index stays equal to the model's surface
    // index.
    surfaces = static_cast<interactionSurface_t*>(
        R_ClearedStaticAlloc(numSurfaces * static_cast<int>(sizeof(interactionSurface_t))));
    const renderEntity_t& parms = entity->stored;
    const zkMaterial* lightShader = light->lightShader;
    bool generated = false;
    for (int s = 0; s < numSurfaces; s++) {
        const renderModelSurface_t* modelSurface = model->Surface(s);
        triSurface_t* tri = modelSurface->geometry;
        if (tri == nullptr) {
            continue;
        }
        const zkMaterial* material = R_RemapEntityMaterial(&parms, modelSurface->material);
        // The whole model touching the light does not mean each surface does, so each is tested
        // against the light's six planes.
        if (material == nullptr || R_CullBoxLocal(tri->bounds, entity->placementMatrix, 6, light->frustum)) {
            continue;
        }
        interactionSurface_t& surface = surfaces[s];
        surface.shader = material;
        surface.modelSurface = tri;
        // A light affects only materials of its own spectrum. The entry keeps its geometry but has
        // neither lit nor shadow part.
        if (lightShader->spectrum != material->spectrum) {
            continue;
        }
        // Stages beyond the ambient ones are what interacts with light; a purely ambient material
        // gets no lit surface.
        if (material->GetNumStages() != material->numAmbientStages) {
            // Built at once only if the surface is drawn in this view. Otherwise the marker is
            // stored and AddSurfaceToView builds it the first time the surface is seen, which
            // saves the work for entities that merely cast shadows into view.
            surface.litSurface = tri->lastViewCount == renderSystemLocal.viewSerial
                                     ? R_BuildLitSurface(entity, tri, light, material, surface.lightCull)
                                     : DeferredLitSurface();
            // Lit, even when no triangle faces the light: the pair is a real one.
            generated = true;
        }
        // Both materials must allow shadows and the geometry needs silhouette edges to extrude.
        // Static world models are left out when the light has a prelight model and optimized
        // shadows are on.
        const bool castsShadow = !light->stored.noShadows && !parms.castsNoShadow &&
                                 R_MaterialCastsShadows(lightShader) && R_MaterialCastsShadows(material) &&
                                 tri->silhouetteEdges != nullptr &&
                                 (light->stored.prelightModel == nullptr || !model->IsStaticWorldModel() ||
                                  !r_useOptimizedShadows.GetBool());
        if (castsShadow) {
            surface.shadowSurface = R_CreateShadowVolume(entity, tri, light, mode, surface.lightCull);
            if (surface.shadowSurface != nullptr) {
                // Where the caster may not cover its own volume on screen, the reduced index
                // counts are set to the full count. Drawing without caps then still draws them.
                if (material->coverage != MC_OPAQUE ||
                    (!r_skipSuppress.GetBool() && parms.suppressSurfaceInViewID != 0)) {
                    surface.shadowSurface->shadowIndexesWithoutCaps = surface.shadowSurface->numIndexes;
                    surface.shadowSurface->shadowIndexesWithoutFrontCap = surface.shadowSurface->numIndexes;
                }
            }
            // Set even when no volume came back, so a possible caster is not filed away as empty.
            generated = true;
        }
        // A deferred surface needs its cull data for the later build; for the others both users
        // are done with it.
        if (!IsDeferred(surface.litSurface)) {
            R_FreeLightCullInfo(surface.lightCull);
        }
    }
    if (!generated) {
        MarkEmpty();
    }
}

// Builds the volume swept from the light through the entity's box, once per interaction. Failure
// is remembered as well, so a pair whose projection fails is not tried again.
bool zkInteraction::BuildFrustum() {
    if (volumeCullState != INTERACTION_VOLUME_NOT_BUILT) {
        // Both the plain valid state and the one with collected areas mean that the frustum can be
        // used.
        return volumeCullState != INTERACTION_VOLUME_INVALID;
    }
    if (!frustum.FromBoxProjection(EntityBox(entity), light->globalLightOrigin, INTERACTION_FRUSTUM_FAR)) {
        volumeCullState = INTERACTION_VOLUME_INVALID;
        return false;
    }
    // The projection starts with a very distant far plane; this pulls it in to where the light's
    // volume ends.
    frustum.FitFarToBox(LightVolumeBox(light));
    volumeCullState = INTERACTION_VOLUME_VALID;
    return true;
}

bool zkInteraction::IsOutsideView(const zkFrustum& viewFrustum) {
    // Without a usable frustum the answer is false, so the pair is kept rather than wrongly
    // dropped.
    if (!r_useInteractionCulling.GetBool() || volumeCullState == INTERACTION_VOLUME_INVALID) {
        return false;
    }
    if (!BuildFrustum()) {
        return false;
    }
    if (!viewFrustum.TouchesFrustum(frustum)) {
        return true;
    }
    const int show = r_showInteractionFrustums.GetInteger();
    // The levels add up: 1 draws the frustum, 2 passes the extra flag to its drawing, and 3 also
    // shows the entity's box in white.
    if (show > 0) {
        const float* c = R_DebugColour(light->index);
        zkRenderWorldLocal* world = entity->world;
        world->DebugFrustum(zkVec4(c[0], c[1], c[2], c[3]), frustum, show > 1, 0);
        if (show > 2) {
            world->DebugBox(ENTITY_BOX_COLOUR, EntityBox(entity), 0);
        }
    }
    return false;
}

// Limits where the pair's shadows may be drawn. r_useInteractionScissors picks the method: 0 the
// light's own rectangle, negative the shadow intersection, positive the projected interaction
// frustum, and 2 also the rectangles of the areas that the frustum reaches.
zkPixelRect zkInteraction::ComputeScissor(const zkFrustum& viewFrustum) {
    const visibleLight_t* viewLight = light->viewLight;
    const int mode = r_useInteractionScissors.GetInteger();
    if (mode == 0) {
        return viewLight->scissor;
    }
    if (mode < 0) {
        return R_ShadowIntersectionScissor(light, entity, renderSystemLocal.currentView);
    }
    // The frustum is built by IsOutsideView, so it is missing when interaction culling is off or
    // the projection failed. The light's rectangle is then the best known limit.
    if (volumeCullState == INTERACTION_VOLUME_NOT_BUILT || volumeCullState == INTERACTION_VOLUME_INVALID) {
        return viewLight->scissor;
    }
    zkPixelRect rect = viewLight->scissor;
    if (mode == 2) {
        zkRenderWorldLocal* world = entity->world;
        // The area list is collected once and kept with the interaction; the state change stops
        // later views from adding the same areas again.
        if (volumeCullState == INTERACTION_VOLUME_VALID) {
            // The entity's own areas go in first, and the areas the frustum reaches are then added
            // to that list.
            for (const areaLink_t* ref = entity->entityRefs; ref != nullptr; ref = ref->nextOfOwner) {
                areaListNode_t* node = world->areaListAllocator.Alloc();
                node->areaNumber = ref->area;
                node->next = lightVolumeAreas;
                lightVolumeAreas = node;
            }
            lightVolumeAreas = world->CollectFrustumAreas(frustum, lightVolumeAreas);
            volumeCullState = INTERACTION_VOLUME_WITH_AREAS;
        }
        zkPixelRect areas;
        areas.Clear();
        for (const areaListNode_t* node = lightVolumeAreas; node != nullptr; node = node->next) {
            // The areas are kept between views but their rectangles belong to the current one, so
            // the union is formed anew each time.
            areas.Union(world->areaViewRects[node->areaNumber]);
        }
        rect.Intersect(areas);
    }
    if (!rect.IsEmpty()) {
        zkBounds projected;
        // If the projection gives nothing, the rectangle stays as it is instead of becoming empty.
        if (viewFrustum.ProjectClippedFrustum(frustum, LightVolumeBox(light), projected)) {
            zkPixelRect clipped;
            clipped.Clear();
            R_PixelRectFromFrustumBounds(projected, clipped);
            rect.Intersect(clipped);
        }
        if (r_showInteractionScissors.GetInteger() > 0) {
            R_ShowPixelRect(rect, light->index);
        }
    }
    return rect;
}

// Applies the cheap rejections first, then gets the model, builds surfaces if needed and adds each
// to the view. The light must already have its viewLight for this view. Building can move the
// interaction to the end of its lists, so callers walking a list need to keep the next pointer.
void zkInteraction::AddToView() {
    frameView_t* view = renderSystemLocal.currentView;
    visibleEntity_t* viewEntity = R_GetVisibleEntity(entity);
    const visibleLight_t* viewLight = light->viewLight;
    zkPixelRect shadowScissor;
    // With no shadows only the visible entity matters, so its own rectangle serves as the
    // visibility test.
    if (LightCastsNoShadows(entity, light)) {
        // Static world models skip the frustum test and use the light's whole rectangle.
        shadowScissor = viewEntity->scissor;
    } else if (entity->stored.hModel != nullptr && entity->stored.hModel->IsStaticWorldModel()) {
        shadowScissor = viewLight->scissor;
    } else {
        if (IsOutsideView(view->frustumVolume)) {
            return;
        }
        shadowScissor = ComputeScissor(view->frustumVolume);
    }
    if (shadowScissor.IsEmpty()) {
        return;
    }
    // Fetched before the serial comparison below, so that the comparison sees the count belonging
    // to this model.
    zkRenderModel* model = R_EntityDefDynamicModel(entity);
    if (model == nullptr || model->NumSurfaces() <= 0) {
        return;
    }
    const bool spiritView = view->renderView.spiritView;
    if ((spiritView && entity->stored.onlyInvisibleInSpirit) || (!spiritView && entity->stored.onlyVisibleInSpirit)) {
        return;
    }
    // Surfaces made from an earlier dynamic model are thrown away. Pairs marked empty have 0
    // surfaces, so they are not rebuilt by a model change.
    if (numSurfaces > 0 && dynamicModelSerial != entity->dynamicModelFrameCount) {
        ReleaseSurfaces();
    }
    dynamicModelSerial = entity->dynamicModelFrameCount;
    if (numSurfaces == -1) {
        BuildSurfaces(model);
    }
    zkVec3 localLight;
    zkVec3 localView;
    // Light and eye are brought into entity space, where the geometry lives, for the test whether
    // the view may be inside the shadow.
    R_WorldPointToLocal(entity->placementMatrix, light->globalLightOrigin, localLight);
    R_WorldPointToLocal(entity->placementMatrix, view->renderView.viewOrigin, localView);
    zkPixelRect lightScissor = viewLight->scissor;
    // Lit surfaces can appear only where both light and entity are visible. Shadows use their own
    // rectangle, since they may fall where the entity itself is not seen.
    lightScissor.Intersect(viewEntity->scissor);
    // If BuildSurfaces marked the pair empty, the count is 0 here and nothing is added.
    for (int s = 0; s < numSurfaces; s++) {
        AddSurfaceToView(surfaces[s], viewEntity, lightScissor, shadowScissor, localLight, localView);
    }
}

void zkInteraction::AddSurfaceToView(interactionSurface_t& surface, const visibleEntity_t* viewEntity,
                                     const zkPixelRect& lightScissor, const zkPixelRect& shadowScissor,
                                     const zkVec3& localLight, const zkVec3& localView) {
    frameView_t* view = renderSystemLocal.currentView;
    visibleLight_t* viewLight = light->viewLight;
    triSurface_t* geometry = surface.modelSurface;
    // Entries that BuildSurfaces skipped have no geometry and no shader, so this check must come
    // before the shader is read.
    if (geometry == nullptr) {
        return;
    }
    const bool noSelfShadow = (surface.shader->GetMaterialFlags() & MF_NOSELFSHADOW) != 0;
    // Light is added only to geometry that is drawn as an ambient surface in this view; the shadow
    // part further down does not depend on it.
    if (!lightScissor.IsEmpty() && geometry->lastViewCount == renderSystemLocal.viewSerial) {
        // The marker is replaced by the real surface, or by null if no triangle is lit, so this
        // happens once. The cull data kept for it can go afterwards.
        if (IsDeferred(surface.litSurface)) {
            surface.litSurface = R_BuildLitSurface(entity, geometry, light, surface.shader, surface.lightCull);
            R_FreeLightCullInfo(surface.lightCull);
        }
        triSurface_t* lit = surface.litSurface;
        if (lit != nullptr &&
            (light->stored.noPortalCull ||
             !R_CullBoxLocal(lit->bounds, entity->placementMatrix, 5, view->frustumPlanes)) &&
            R_BuildAmbientCache(geometry, true)) {
            // The lit surface uses the vertices of the geometry it came from, so it takes over
            // that cache, whose tangents were asked for in the condition above.
            lit->ambientCache = geometry->ambientCache;
            if (R_BuildLightingCache(entity, light, lit)) {
                TouchIndexCache(lit);
                vertexCache.Touch(lit->ambientCache);
                if (lit->lightVertexCache != nullptr) {
                    vertexCache.Touch(lit->lightVertexCache);
                }
                // Applied for drawing only; surface.shader keeps the entity's material for later
                // builds.
                const zkMaterial* material = R_GlobalMaterialOverride(surface.shader);
                // Translucency decides first. Then surfaces that must not shadow themselves go to
                // the local list, but only if the light casts shadows at all; the rest stay
                // global.
                viewSurface_t** list = &viewLight->globalLitSurfaces;
                if (material->coverage == MC_TRANSLUCENT) {
                    list = &viewLight->translucentLitSurfaces;
                } else if (!light->stored.noShadows && noSelfShadow) {
                    list = &viewLight->localLitSurfaces;
                }
                const zkPixelRect litScissor = r_useInteractionScissors.GetInteger() != 0
                                                   ? LitSurfaceScissor(entity, light, lit, lightScissor)
                                                   : lightScissor;
                if (!litScissor.IsEmpty()) {
                    R_LinkLightSurface(list, lit, viewEntity, light, material, litScissor, false);
                }
            }
        }
    }
    triSurface_t* shadow = surface.shadowSurface;
    // Suppression affects the shadow only, so the lit surface above has already been added.
    if (shadow == nullptr || ShadowSuppressed(entity, light, R_SuppressViewNumber())) {
        return;
    }
    // Cleared bounds say nothing about where the volume is, so such a shadow is kept rather than
    // culled.
    if (r_useShadowCulling.GetBool() && !shadow->bounds.IsCleared() &&
        R_CullBoxLocal(shadow->bounds, entity->placementMatrix, 5, view->frustumPlanes)) {
        return;
    }
    if (!PrepareShadowVertices(shadow, geometry)) {
        return;
    }
    TouchIndexCache(shadow);
    // The flag that sends a lit surface to the local list also sends its volume to the local
    // shadows, which keeps the two apart from the global ones.
    viewSurface_t** list = noSelfShadow ? &viewLight->localShadowSurfaces : &viewLight->globalShadowSurfaces;
    // A volume has no material, hence the null. The last argument tells whether the eye may be
    // within the shadow.
    R_LinkLightSurface(list, shadow, viewEntity, light, nullptr, shadowScissor,
                       R_ViewMayBeInShadow(geometry, localView, localLight));
}

// Makes sure that each entity sharing an area with the light has an interaction with it, creating
// only what is missing. It also runs without a current view, and then considers every entity and
// makes no view records.
void R_CreateLightInteractions(zkRenderLightLocal* light) {
    zkRenderWorldLocal* world = light->world;
    const frameView_t* view = renderSystemLocal.currentView;
    const int viewNumber = R_SuppressViewNumber();
    for (const areaLink_t* lightRef = light->lightRefs; lightRef != nullptr; lightRef = lightRef->nextOfOwner) {
        worldArea_t& area = world->worldAreas[lightRef->area];
        // The area's list is circular and its head is a sentinel rather than an entity reference,
        // so the walk ends on returning to it.
        for (areaLink_t* ref = area.entityRefs.nextInArea; ref != &area.entityRefs; ref = ref->nextInArea) {
            zkRenderEntityLocal* def = ref->entity;
            // An entity not in view can matter only through its shadow, so it is skipped when the
            // light's material casts none or the shadow is suppressed.
            if (view != nullptr && def->viewCount != renderSystemLocal.viewSerial) {
                if (!R_MaterialCastsShadows(light->lightShader) || ShadowSuppressed(def, light, viewNumber)) {
                    continue;
                }
            }
            // Once all interactions have been generated, such entities get no new ones.
            if (def->stored.noDynamicInteractions && world->allInteractionsGenerated) {
                continue;
            }
            zkInteraction* inter = FindInteraction(world, def, light);
            // Also the way out for an entity that shares several areas with the light: it is
            // created in the first and found in the others. A pair with content still needs the
            // entity's view record, as its shadow may reach the view.
            if (inter != nullptr) {
                if (!inter->IsEmpty() && view != nullptr) {
                    R_GetVisibleEntity(def);
                }
                continue;
            }
            inter = zkInteraction::AllocAndLink(def, light);
            const float* matrix = def->viewCount == renderSystemLocal.viewSerial && def->viewEntity != nullptr
                                      ? def->viewEntity->modelMatrix
                                      : def->placementMatrix;
            // The areas are shared but the volumes may not touch. The pair is marked empty, not
            // freed, so that this test is not repeated in each view.
            if (R_CullBoxLocal(def->linkedBounds, matrix, 6, light->frustum)) {
                inter->MarkEmpty();
            } else if (view != nullptr) {
                R_GetVisibleEntity(def);
            }
        }
    }
}

void R_FreeEntityInteractions(zkRenderEntityLocal* def) {
    // Each call takes the first interaction out of the list, so the loop always reads a new head
    // and must not hold on to a next pointer.
    while (def->firstInteraction != nullptr) {
        def->firstInteraction->UnlinkAndFree();
    }
}

void R_FreeLightInteractions(zkRenderLightLocal* light) {
    // Works like the entity version; the interactions also disappear from the lists of their
    // entities.
    while (light->firstInteraction != nullptr) {
        light->firstInteraction->UnlinkAndFree();
    }
}

void R_FreeEntityInteractionSurfaces(zkRenderEntityLocal* def) {
    // Stops at the first empty pair, which is enough because MarkEmpty moves those to the end. The
    // interactions themselves stay linked and are rebuilt when next added to a view.
    for (zkInteraction* inter = def->firstInteraction; inter != nullptr && !inter->IsEmpty();
         inter = inter->entityNext) {
        inter->ReleaseSurfaces();
    }
}

int R_CountEntityInteractions(const zkRenderEntityLocal* def) {
    int count = 0;
    for (const zkInteraction* inter = def->firstInteraction; inter != nullptr; inter = inter->entityNext) {
        count++;
    }
    return count;
}

int R_CountLightInteractions(const zkRenderLightLocal* light) {
    int count = 0;
    for (const zkInteraction* inter = light->firstInteraction; inter != nullptr; inter = inter->lightNext) {
        count++;
    }
    return count;
}

int R_StoreLightInteractions(const zkRenderLightLocal* light, zkInteraction** row) {
    int count = 0;
    for (zkInteraction* inter = light->firstInteraction; inter != nullptr; inter = inter->lightNext) {
        // The row is indexed by entity, not filled in order, so it needs room for the highest
        // entity index. Slots of entities without a pair are not written; the caller must clear
        // them first.
        row[inter->entity->index] = inter;
        count++;
    }
    return count;
}

int R_InteractionBytes(int count) {
    return count * static_cast<int>(sizeof(zkInteraction));
}

void R_AddInteractionCommands() {
    cmdSystem->AddCommand("showInteractionMemory", ShowInteractionMemory_f, CMD_FL_RENDERER,
                          "shows memory used by interactions");
}
