// Prelight shadow volumes: collecting the casting triangles of each light
// and handing them, optimised, to the renderer's shadow-volume builder.

#include "mapcompiler/LightShadows.h"

#include <unordered_map>

#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "mapcompiler/ShadowOptimizer.h"
#include "mapcompiler/ShareVerts.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/frontend/ShadowVolume.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/world/RenderDefinitions.h"
#include "renderer/world/WorldHooks.h"

namespace {

// The renderer's clipped shadow volume of world-space casters; the offline
// mode hands each frustum's triangles to the compiler's optimiser.
triSurface_t* RendererShadowVolume(const triSurface_t* casters, const dmapLight_t& light, int mode) {
    // In SG_OPTIMIZED mode the builder calls back through these hooks, so they are installed
    // before the volume is requested.
    shadowOptimizerHooks = {SuperOptimizeOccluders, CleanupOptimizedShadowTris};
    zkRenderEntityLocal world;
    // The casters are already in world coordinates. An identity placement at the origin makes the
    // entity's local space the same as world space, so nothing needs transforming.
    R_BuildModelMatrix(mat3Identity, zkVec3(0, 0, 0), world.placementMatrix);
    zkRenderLightLocal def;
    def.stored.pointShape = light.pointShape;
    def.stored.origin = light.origin;
    def.stored.radiusExtents = light.radiusExtents;
    def.stored.shadowCenter = light.shadowCenter;
    def.stored.axis = light.axis;
    std::copy(light.frustum, light.frustum + 6, def.frustum);
    def.globalLightOrigin = light.globalLightOrigin;
    def.lightShader = light.material;
    // This works from the definition filled in above, so the light's shape, origin, axis and six
    // frustum planes have to be set before it.
    R_BuildLightShadowFrustums(&def);
    surfaceCullInfo_t cull{};
    // Facing planes are derived on the casters, which the compiler made for this call.
    triSurface_t* volume =
        R_CreateShadowVolume(&world, const_cast<triSurface_t*>(casters), &def, mode, cull);
    // The cull data is scratch for this one build. It starts zeroed and is released here, while
    // the volume goes on to the caller.
    R_FreeLightCullInfo(cull);
    return volume;
}

}  // namespace

// A replaceable pointer: CreateLightShadow calls whatever it holds, and with null it returns no
// volume.
dmapShadowVolumeBuilder_t dmapShadowVolumeBuilder = RendererShadowVolume;

// Static surfaces come from the renderer's allocators, so an owning pointer has to give them back
// through the matching call and not through delete.
void triSurfaceDeleter_t::operator()(triSurface_t* tri) const {
    R_FreeStaticTriSurf(tri);
}

namespace {

// The order of the tests sets the precedence. The light's own noShadows, or a missing material,
// beats everything; then MF_FORCESHADOWS beats the light kind and MF_NOSHADOWS. A fog light whose
// material forces shadows therefore casts them.
bool LightCastsShadows(const dmapLight_t& light) {
    const zkMaterial* m = light.material;
    if (light.noShadows || m == nullptr) {
        return false;
    }
    if ((m->GetMaterialFlags() & MF_FORCESHADOWS) != 0) {
        return true;
    }
    return !m->fogLight && !m->ambientLight && !m->blendLight && (m->GetMaterialFlags() & MF_NOSHADOWS) == 0;
}

// Boxes that merely touch count as overlapping: a.max.x of 64 against b.min.x of 64 passes.
bool BoundsTouch(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}

bool GroupCanCast(const areaGroup_t& group, const dmapLight_t& light) {
    if (!MaterialCastsShadows(group.material)) {
        return false;
    }
    // One plane test settles the whole group, as its triangles are coplanar. Groups facing the
    // light are dropped, so the casters are those facing away from it, or edge-on at distance 0.
    if (dmapGlobals.mapPlanes[group.planeNum].Distance(light.globalLightOrigin) > 0.0f) {
        return false;
    }
    return BoundsTouch(group.bounds, light.frustumBounds);
}

// Copies everything but the triangles, so clipped pieces can be gathered and optimised without
// changing the entity's own group.
areaGroup_t EmptyCopy(const areaGroup_t& group) {
    areaGroup_t copy;
    copy.bounds = group.bounds;
    copy.planeNum = group.planeNum;
    copy.material = group.material;
    copy.numGroupLights = group.numGroupLights;
    std::copy(group.groupLights, group.groupLights + MAX_GROUP_LIGHTS, copy.groupLights);
    copy.mergeGroup = group.mergeGroup;
    copy.texVec[0] = group.texVec[0];
    copy.texVec[1] = group.texVec[1];
    return copy;
}

triSurface_t* CasterSurface(const triList_t& tris) {
    const zkDmapTriSurface shared = ShareMapTriVerts(tris);
    triSurface_t* surface = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(surface, static_cast<int>(shared.verts.size()));
    R_AllocStaticTriSurfIndexes(surface, static_cast<int>(shared.indexes.size()));
    surface->numVerts = static_cast<int>(shared.verts.size());
    std::copy(shared.verts.begin(), shared.verts.end(), surface->verts);
    surface->numIndexes = static_cast<int>(shared.indexes.size());
    std::copy(shared.indexes.begin(), shared.indexes.end(), surface->indexes);
    // Derives the silhouette data the builder expects, so it has to run after both arrays and
    // their counts are filled.
    R_CleanupTriangles(surface, false, true, false);
    return surface;
}

}  // namespace

// The caller owns the result. It is null when there are no groups, when no triangle survives
// optimising, or when no builder is set. The groups are changed: their triangle lists are replaced
// by the optimised ones.
triSurface_t* CreateLightShadow(areaGroupList_t& groups, const dmapLight_t& light) {
    common->Printf("----- CreateLightShadow %p -----\n", static_cast<const void*>(&light));
    OptimizeAreaGroups(groups);
    if (groups.empty()) {
        return nullptr;
    }
    triList_t all;
    for (const areaGroup_t& group : groups) {
        all.insert(all.end(), group.triList.begin(), group.triList.end());
    }
    if (all.empty() || dmapShadowVolumeBuilder == nullptr) {
        return nullptr;
    }
    const triSurfacePtr casters(CasterSurface(all));
    all.clear();
    // Only level 1 selects the clipped mode; every other value, 0 included, selects the optimised
    // one.
    const int mode = dmapGlobals.shadowOptLevel == 1 ? SG_CLIPPED : SG_OPTIMIZED;
    triSurface_t* volume = dmapShadowVolumeBuilder(casters.get(), light, mode);
    if (volume != nullptr) {
        // Three indexes make a triangle, so a volume of 36 indexes adds 12. The totals run on from
        // light to light.
        dmapGlobals.totalShadowTriangles += volume->numIndexes / 3;
        dmapGlobals.totalShadowVerts += volume->numVerts;
    }
    return volume;
}

void BuildLightShadows(dmapEntity_t& entity, dmapLight_t& light) {
    areaGroupList_t collected;
    bool seeThroughCaster = false;
    // For a light that casts nothing the list stays empty, CreateLightShadow returns null, and the
    // reset below still releases any volume the light held before.
    if (LightCastsShadows(light)) {
        // Holds pointers into the collected list, so that container's push_front must leave
        // existing elements where they are.
        std::unordered_map<int, areaGroup_t*> byPlane;
        for (areaGroupList_t& groups : entity.areas) {
            for (const areaGroup_t& group : groups) {
                if (!GroupCanCast(group, light)) {
                    continue;
                }
                triList_t inside;
                for (const dmapTri_t& tri : group.triList) {
                    triList_t in;
                    triList_t out;
                    ClipTriByLight(light, tri, in, out);
                    // Only the pieces inside the light's volume are kept; those in out are
                    // dropped.
                    MergeTriLists(inside, std::move(in));
                }
                if (inside.empty()) {
                    continue;
                }
                // Groups are merged by plane number alone. If plane 12 has casters in two areas,
                // or with two materials, they end up in one group that carries the first one's
                // material and other fields.
                areaGroup_t*& target = byPlane[group.planeNum];
                if (target == nullptr) {
                    collected.push_front(EmptyCopy(group));
                    target = &collected.front();
                }
                MergeTriLists(target->triList, std::move(inside));
                // Read from the source group, because the merged group remembers only its first
                // material. GroupCanCast has already turned away a null one.
                seeThroughCaster = seeThroughCaster || group.material->coverage != MC_OPAQUE;
            }
        }
    }
    light.shadowTris.reset(CreateLightShadow(collected, light));
    if (light.shadowTris != nullptr && seeThroughCaster) {
        // A see-through caster may not lose any cap.
        light.shadowTris->shadowIndexesWithoutFrontCap = light.shadowTris->numIndexes;
        light.shadowTris->shadowIndexesWithoutCaps = light.shadowTris->numIndexes;
    }
}
