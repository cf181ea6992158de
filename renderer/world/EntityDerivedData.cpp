// An entity's derived data (its area references and cached models), the
// releases that span every render world, and the world's console commands.

#include <cstdlib>

#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelWorldHooks.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Links entities into the areas their bounds reach, and releases derived data for one entity, for
// the users of given models, or for every world. A release keeps the entity's def and its stored
// record, so its links can be built again from them. Regeneration depends on its order: everything
// is freed first, the allocation count is zeroed, then entities are linked again and lights are
// freed and added anew. The releases walk every world in renderSystemLocal, while the listing and
// light-scaling commands act on the main world alone.
constexpr int MODULATE_LIGHTS_ARGS = 4;

// The cast is unchecked, so each entry in the world list has to be a zkRenderWorldLocal.
template <class Function>
void ForEachWorld(Function function) {
    for (zkRenderWorld* world : renderSystemLocal.worlds) {
        function(static_cast<zkRenderWorldLocal*>(world));
    }
}

// Follows the owner's chain, the one R_UnlinkEntityRefs releases, not the area's ring through
// nextInArea. It serves entity and light links alike, and a null head counts as 0.
int CountRefs(const areaLink_t* link) {
    int count = 0;
    for (; link != nullptr; link = link->nextOfOwner) {
        count++;
    }
    return count;
}

zkRenderWorldLocal* PrimaryWorld() {
    return static_cast<zkRenderWorldLocal*>(renderSystemLocal.mainWorld);
}

void ListRenderEntityDefs_f(const zkCmdArgs&) {
    const zkRenderWorldLocal* world = PrimaryWorld();
    if (world == nullptr) {
        return;
    }
    int active = 0;
    for (int i = 0; i < world->entityDefs.Num(); i++) {
        const zkRenderEntityLocal* def = world->entityDefs[i];
        if (def == nullptr) {
            // Empty slots are printed too, so the number at the start of a line is the def's
            // handle. Only live defs enter the total.
            common->Printf("%4i: FREED\n", i);
            continue;
        }
        const zkRenderModel* model = def->stored.hModel;
        common->Printf("%4i: %3i intr %2i refs %s\n", i, R_CountEntityInteractions(def), CountRefs(def->entityRefs),
                       model != nullptr ? model->Name() : "NULL");
        active++;
    }
    common->Printf("total active: %i\n", active);
}

void ListRenderLightDefs_f(const zkCmdArgs&) {
    const zkRenderWorldLocal* world = PrimaryWorld();
    if (world == nullptr) {
        return;
    }
    int active = 0;
    int interactions = 0;
    int refs = 0;
    for (int i = 0; i < world->lightDefs.Num(); i++) {
        const zkRenderLightLocal* light = world->lightDefs[i];
        if (light == nullptr) {
            common->Printf("%4i: FREED\n", i);
            continue;
        }
        const int lightInteractions = R_CountLightInteractions(light);
        const int lightRefs = CountRefs(light->lightRefs);
        common->Printf("%4i: %3i intr %2i refs %s\n", i, lightInteractions, lightRefs,
                       light->lightShader != nullptr ? light->lightShader->GetName() : "NULL");
        active++;
        interactions += lightInteractions;
        refs += lightRefs;
    }
    common->Printf("%i lightDefs, %i interactions, %i areaRefs\n", active, interactions, refs);
}

void RegenerateWorld_f(const zkCmdArgs&) {
    R_RegenerateWorlds();
}

void ModulateLights_f(const zkCmdArgs& args) {
    zkRenderWorldLocal* world = PrimaryWorld();
    if (world == nullptr) {
        return;
    }
    // The count includes the command's own name, which is why the three factors are read from
    // argument 1 onwards.
    if (args.Argc() != MODULATE_LIGHTS_ARGS) {
        common->Printf("usage: modulateLights <redFloat> <greenFloat> <blueFloat>\n");
        return;
    }
    float scale[3];
    for (int i = 0; i < 3; i++) {
        // Text that is not a number reads as 0, which turns that colour channel off in every
        // light.
        scale[i] = static_cast<float>(std::atof(args.Argv(i + 1)));
    }
    int count = 0;
    for (int i = 0; i < world->lightDefs.Num(); i++) {
        zkRenderLightLocal* light = world->lightDefs[i];
        if (light != nullptr) {
            for (int c = 0; c < 3; c++) {
                // Scales the stored record in place, so repeated commands multiply: 0.5 given
                // twice leaves a quarter of the first value. Only the first three parms change,
                // and no derived data is rebuilt here.
                light->stored.materialParms[c] *= scale[c];
            }
            count++;
        }
    }
    common->Printf("modulated %i lights\n", count);
}

}  // namespace

// Earlier links are not released here; on a regeneration R_FreeAllDerivedData has done so
// beforehand. An entity without a model is given the default one, and that choice stays in its
// stored record.
void R_LinkEntityToAreas(zkRenderEntityLocal* def) {
    renderEntity_t& stored = def->stored;
    if (stored.hModel == nullptr) {
        stored.hModel = renderModelManager->DefaultModel();
    }
    // An entity with a callback is placed by the bounds in its record, and its model is not asked.
    // The same goes when even the default model is null.
    if (stored.modelCallback != nullptr || stored.hModel == nullptr) {
        def->linkedBounds = stored.bounds;
    } else {
        def->linkedBounds = stored.hModel->Bounds(&stored);
    }
    const zkBounds& bounds = def->linkedBounds;
    // Inverted bounds, such as cleared ones, mean there is nothing to place, so the entity gets no
    // links. The x axis alone is checked.
    if (bounds.min.x > bounds.max.x) {
        return;
    }
    if (r_showUpdates.GetBool() && (bounds.max.x - bounds.min.x > BIG_REFERENCE_EXTENT ||
                                    bounds.max.y - bounds.min.y > BIG_REFERENCE_EXTENT)) {
        common->Printf("big entityRef: %f,%f\n", bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
    }
    zkVec3 corners[8];
    // The three low bits of i choose the maximum on x, y and z. For i = 5, binary 101, the corner
    // takes the maximum x, the minimum y and the maximum z.
    for (int i = 0; i < 8; i++) {
        const zkVec3 local((i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                           (i & 4) ? bounds.max.z : bounds.min.z);
        // The placement matrix has to match the entity's current origin and axis before this call,
        // since it is used as it stands.
        corners[i] = R_LocalPointToWorld(def->placementMatrix, local);
    }
    const zkScopedViewSerial serial;
    def->world->PushPointsIntoAreaTree(def, nullptr, 8, corners);
}

void R_UnlinkEntityRefs(zkRenderEntityLocal* def) {
    areaLink_t* link = def->entityRefs;
    while (link != nullptr) {
        // The next link is read before this one goes back to the world, because a freed link's
        // fields can no longer be relied on.
        areaLink_t* next = link->nextOfOwner;
        def->world->FreeAreaLink(link);
        link = next;
    }
    def->entityRefs = nullptr;
}

// Takes the entity back to its bare record. keepDecals covers the overlay as well as the decals,
// and the area links go whatever the flags say.
void R_FreeEntityDerivedData(zkRenderEntityLocal* def, bool keepDecals, bool keepCachedDynamicModel) {
    R_FreeEntityInteractions(def);
    // This pointer is only cleared, while the cached model below is owned by the def and deleted.
    def->dynamicModel = nullptr;
    if (!keepDecals) {
        R_FreeEntityDecals(def);
        R_FreeEntityOverlay(def);
    }
    if (!keepCachedDynamicModel) {
        delete def->cachedDynamicModel;
        def->cachedDynamicModel = nullptr;
    }
    R_UnlinkEntityRefs(def);
}

// The lighter release: area links, decals, overlay and the cached model all stay, so the entity
// need not be linked again.
void R_ClearEntityDynamicModel(zkRenderEntityLocal* def) {
    R_FreeEntityInteractionSurfaces(def);
    def->dynamicModel = nullptr;
}

void R_FreeEntityDefsUsingModel(zkRenderModel* model) { R_FreeEntityDefsUsingModels({model}); }

// Models are matched by pointer, not by name, so a whole set is handled in one walk over each
// world's entities. Matching entities lose decals and cached models too, and they are not linked
// again here.
void R_FreeEntityDefsUsingModels(const std::unordered_set<const zkRenderModel*>& models) {
    ForEachWorld([&models](zkRenderWorldLocal* world) {
        for (int i = 0; i < world->entityDefs.Num(); i++) {
            zkRenderEntityLocal* def = world->entityDefs[i];
            if (def != nullptr && models.count(def->stored.hModel) != 0) {
                R_FreeEntityDerivedData(def, false, false);
            }
        }
    });
}

void R_FreeAllDerivedData() {
    ForEachWorld([](zkRenderWorldLocal* world) {
        for (int i = 0; i < world->entityDefs.Num(); i++) {
            if (world->entityDefs[i] != nullptr) {
                R_FreeEntityDerivedData(world->entityDefs[i], false, false);
            }
        }
        for (int i = 0; i < world->lightDefs.Num(); i++) {
            if (world->lightDefs[i] != nullptr) {
                R_FreeLightDerivedData(world->lightDefs[i]);
            }
        }
    });
}

void R_RecreateWorldReferences() {
    renderSystemLocal.currentView = nullptr;
    ForEachWorld([](zkRenderWorldLocal* world) {
        for (int i = 0; i < world->entityDefs.Num(); i++) {
            zkRenderEntityLocal* def = world->entityDefs[i];
            if (def == nullptr) {
                continue;
            }
            // The area models hold the first handles, one per area.
            if (i < world->NumAreas() && i < world->worldModels.Num()) {
                world->AddEntityRefToArea(def, i);
            } else {
                R_LinkEntityToAreas(def);
            }
        }
        for (int i = 0; i < world->lightDefs.Num(); i++) {
            if (world->lightDefs[i] == nullptr) {
                continue;
            }
            // This must be a copy: FreeLightDef gives up the def that holds the record, and a
            // reference would then point at released data. The same index is passed back, so the
            // light keeps its handle.
            const renderLightParms_t parms = world->lightDefs[i]->stored;
            world->FreeLightDef(i);
            world->UpdateLightDef(i, &parms);
        }
    });
}

void R_RegenerateWorlds() {
    R_FreeAllDerivedData();
    // Zeroed between the release and the rebuild, so the printed number covers only what was
    // counted during the rebuild.
    renderSystemLocal.staticAllocCount = 0;
    R_RecreateWorldReferences();
    common->Printf("Regenerated world, staticAllocCount = %i.\n", renderSystemLocal.staticAllocCount);
}

// Despite being a member, it regenerates every world, not just the one it is called on.
void zkRenderWorldLocal::RegenerateWorld() {
    R_RegenerateWorlds();
}

// modulateLights alone carries the cheat flag, as it alters the lights' stored records. The
// interaction commands are registered from here as well.
void R_AddRenderWorldCommands() {
    cmdSystem->AddCommand("regenerateWorld", RegenerateWorld_f, CMD_FL_RENDERER, "regenerates all interactions");
    cmdSystem->AddCommand("modulateLights", ModulateLights_f, CMD_FL_RENDERER | CMD_FL_CHEAT,
                          "modifies shader parms on all lights");
    cmdSystem->AddCommand("listRenderEntityDefs", ListRenderEntityDefs_f, CMD_FL_RENDERER, "lists the entity defs");
    cmdSystem->AddCommand("listRenderLightDefs", ListRenderLightDefs_f, CMD_FL_RENDERER, "lists the light defs");
    R_AddInteractionCommands();
}
