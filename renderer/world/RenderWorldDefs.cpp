// Entity, light and effect definitions: handles, updates, frees, read-back,
// the interaction table and the definitions' construction.

#include <algorithm>
#include <cstring>

#include "framework/Common.h"
#include "framework/common/KFXManager.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/GLCaps.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"
#include "sys/info/SystemInfo.h"

namespace {

// Shared by all worlds, so a skipped light update is reported once in total until
// ResetOnceWarnings clears it.
bool skippedLightUpdateWarned = false;

bool BoundsEqual(const zkBounds& a, const zkBounds& b) {
    return a.min == b.min && a.max == b.max;
}

// True when the new record changes nothing that the light's derived data
// depends on; the material is compared with the one the light uses now, so
// a light without a material of its own (given a default) always differs.
bool OnlyLightParametersChanged(const zkRenderLightLocal* light, const renderLightParms_t* parms) {
    const renderLightParms_t& old = light->stored;
    return parms->axis == old.axis && parms->origin == old.origin && parms->projEnd == old.projEnd &&
           parms->shadowCenter == old.shadowCenter && parms->radiusExtents == old.radiusExtents &&
           parms->noShadows == old.noShadows && parms->spareLightFlag == old.spareLightFlag &&
           parms->pointShape == old.pointShape && parms->parallel == old.parallel &&
           parms->projRight == old.projRight && parms->projStart == old.projStart &&
           parms->projTarget == old.projTarget && parms->projUp == old.projUp &&
           parms->lightMaterial == light->lightShader && parms->prelightModel == old.prelightModel;
}

// The lowest empty entry, searched from the hint: every entry below the hint
// is taken, so adding n definitions costs O(n) in all instead of O(n^2).
// Returns -1 when every entry is taken; the hint then points past the list.
template <class T>
int LowestEmptyHandle(const zkList<T*>& list, int& hint) {
    while (hint < list.Num() && list[hint] != nullptr) {
        hint++;
    }
    return hint < list.Num() ? hint : -1;
}

}  // namespace

zkRenderEntityLocal::zkRenderEntityLocal()
    : stored{}, placementMatrix{}, world(nullptr), index(0), updateFrame(0), demoWritten(false), hasPortalSky(false),
      linkedBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0)), entityRefs(nullptr), firstInteraction(nullptr),
      lastInteraction(nullptr), dynamicModel(nullptr), dynamicModelFrameCount(0), cachedDynamicModel(nullptr),
      decals(nullptr), overlay(nullptr), viewCount(0), viewEntity(nullptr) {}

zkRenderLightLocal::zkRenderLightLocal()
    : stored{}, world(nullptr), index(0), updateFrame(0), demoWritten(false), shapeChanged(false),
      lightRefs(nullptr), firstInteraction(nullptr), lastInteraction(nullptr), modelMatrix{}, lightProject{},
      frustum{}, frustumWindings{}, frustumTris(nullptr), lightShader(nullptr), falloffImage(nullptr),
      globalLightOrigin(0, 0, 0), areaNum(-1), shadowFrustumCount(0), shadowFrustums{}, viewCount(0),
      viewLight(nullptr) {
    // The rest of the record starts at zero. This value lasts until UpdateLightDef copies a
    // caller's whole record over it.
    stored.spareScale = NEW_LIGHT_SPARE_SCALE;
}

zkRenderLightLocal::~zkRenderLightLocal() {
    R_FreeLightFrustumSurfaces(this);
}

xjRenderEffectLocal::xjRenderEffectLocal()
    : stored{}, lastUpdateMs(0), previousUpdateMs(0), active(false), expired(false), playedDecl(nullptr),
      world(nullptr), listNext(this), index(0), frameModel(nullptr), frameModelFrame(0), viewSerial(0) {
    bounds.Clear();
}

// Lets the one-time messages appear again, both the skipped light update warning here and the
// reports kept by the derived data code.
void zkRenderWorldLocal::ResetOnceWarnings() {
    skippedLightUpdateWarned = false;
    R_ResetDerivedDataReports();
}

// The sizes are zeroed together with the pointer, so they never describe a table that is gone.
void zkRenderWorldLocal::FreeInteractionTable() {
    R_StaticFree(interactionTable);
    interactionTable = nullptr;
    interactionTableWidth = 0;
    interactionTableRows = 0;
}

// A handle the table has no room for makes the table useless: the front end
// then finds interactions by walking the definitions' lists.
void zkRenderWorldLocal::DropInteractionTableBeyond(int handle, bool light) {
    if (interactionTable == nullptr) {
        return;
    }
    // Rows belong to lights and columns to entities. With a width of 300, entity handles 0 to 299
    // fit and handle 300 drops the table. It is not enlarged here; GenerateAllInteractions builds
    // a new one.
    if (handle >= (light ? interactionTableRows : interactionTableWidth)) {
        common->Printf("zkRenderWorldLocal::ResizeInteractionTable: overflowed interactionTableWidth, dumping\n");
        FreeInteractionTable();
    }
}

// Reuses the lowest gap before growing the list, which keeps handles dense and the interaction
// table small. Only a grown list can outrun the table, so only that path checks it. The returned
// slot is still null, and the caller has to fill it before another handle is taken.
int zkRenderWorldLocal::TakeEntityHandle() {
    int handle = LowestEmptyHandle(entityDefs, entityHandleHint);
    if (handle < 0) {
        handle = entityDefs.Append(nullptr);
        DropInteractionTableBeyond(handle, false);
    }
    return handle;
}

int zkRenderWorldLocal::TakeLightHandle() {
    int handle = LowestEmptyHandle(lightDefs, lightHandleHint);
    if (handle < 0) {
        handle = lightDefs.Append(nullptr);
        DropInteractionTableBeyond(handle, true);
    }
    return handle;
}

// The slot is filled by UpdateEntityDef, which creates the definition when it finds the slot null.
// With r_skipUpdates on, a handle comes back but its slot stays empty.
int zkRenderWorldLocal::AddEntityDef(const renderEntity_t* ent) {
    const int handle = TakeEntityHandle();
    UpdateEntityDef(handle, ent);
    return handle;
}

int zkRenderWorldLocal::AddLightDef(const renderLightParms_t* light) {
    const int handle = TakeLightHandle();
    UpdateLightDef(handle, light);
    return handle;
}

// Tries the cheap ways out first: nothing changed, or only a callback entity's cached model is
// stale. Otherwise it frees the derived data, stores the new record, retires the demo record and
// links the entity to its areas again. An entity may lack a model only if it has a callback.
void zkRenderWorldLocal::UpdateEntityDef(int handle, const renderEntity_t* ent) {
    if (r_skipUpdates.GetBool()) {
        return;
    }
    renderSystemLocal.frameCounters.entityUpdates++;
    if (ent->hModel == nullptr && ent->modelCallback == nullptr) {
        common->Error("zkRenderWorld::UpdateEntityDef: NULL hModel");
    }
    // The casts let one comparison catch both ends: -1 becomes 4294967295 as an unsigned number
    // and fails like any handle that is too large.
    if (static_cast<unsigned>(handle) > static_cast<unsigned>(MAX_RENDER_HANDLE)) {
        common->Error("zkRenderWorld::UpdateEntityDef: index = %i", handle);
    }
    // A handle beyond the list fills the gap with empty entries. With 3 entries and handle 5,
    // entries 3, 4 and 5 are appended; 3 and 4 stay null and can be handed out later. Each new
    // index is checked against the interaction table.
    while (handle >= entityDefs.Num()) {
        DropInteractionTableBeyond(entityDefs.Append(nullptr), false);
    }

    zkRenderEntityLocal* def = entityDefs[handle];
    if (def != nullptr) {
        if (!ent->alwaysUpdate) {
            // The byte comparison sees pointers, not what they point at. Joints or callback data
            // may have changed behind an unchanged pointer, so entities that have either never
            // count as identical. A difference in padding bytes merely costs a full update.
            if (ent->joints == nullptr && ent->modelCallbackData == nullptr && def->dynamicModel == nullptr &&
                std::memcmp(ent, &def->stored, sizeof(*ent)) == 0) {
                return;
            }
            // A callback entity that did not move only loses its cached model.
            if (ent->modelCallback != nullptr && ent->origin == def->stored.origin && ent->axis == def->stored.axis &&
                ent->hModel == def->stored.hModel && BoundsEqual(ent->bounds, def->linkedBounds)) {
                R_ClearEntityDynamicModel(def);
                std::memcpy(&def->stored, ent, sizeof(*ent));
                return;
            }
        }
        // Has to be worked out before the copy below replaces stored.hModel, after which the two
        // would always match.
        const bool sameModel = ent->hModel == def->stored.hModel;
        R_FreeEntityDerivedData(def, sameModel, sameModel);
    } else {
        def = new zkRenderEntityLocal;
        entityDefs[handle] = def;
        def->world = this;
        def->index = handle;
    }

    std::memcpy(&def->stored, ent, sizeof(*ent));
    // Derived from the stored axis and origin, so it has to follow the copy. The callback and the
    // area linking below then start from a current matrix.
    R_AxisToModelMatrix(def->stored.axis, def->stored.origin, def->placementMatrix);
    def->updateFrame = renderSystemLocal.frameSerial;
    // The demo still holds the old record, so a delete goes in and the flag is cleared.
    // WriteViewDefinitions writes the new record once the entity is visible again; an entity that
    // changes while out of view adds no further records.
    if (writeDemo != nullptr && def->demoWritten) {
        WriteDemoDelete(DC_DELETE_ENTITYDEF, handle);
        def->demoWritten = false;
    }
    // With deferred callbacks turned off the callback runs at once, and before the linking, so
    // that the areas are chosen after it has had its chance to change the entity.
    if (!r_useEntityCallbacks.GetBool() && def->stored.modelCallback != nullptr) {
        R_IssueEntityDefCallback(def);
    }
    R_LinkEntityToAreas(def);
}

// Separates changes that only touch the stored record from those that alter the light's shape,
// shadows or material. Only the latter, and new lights, go through the costly rebuild of derived
// data, area references and fog portals.
void zkRenderWorldLocal::UpdateLightDef(int handle, const renderLightParms_t* parms) {
    if (r_skipUpdates.GetBool()) {
        if (!skippedLightUpdateWarned) {
            common->Warning("UpdateLightDef skipped due to r_skipUpdates=1");
            skippedLightUpdateWarned = true;
        }
        return;
    }
    renderSystemLocal.frameCounters.lightUpdates++;
    if (static_cast<unsigned>(handle) > static_cast<unsigned>(MAX_RENDER_HANDLE)) {
        common->Error("zkRenderWorld::UpdateLightDef: index = %i", handle);
    }
    while (handle >= lightDefs.Num()) {
        DropInteractionTableBeyond(lightDefs.Append(nullptr), true);
    }

    // Stays false for a new light, which therefore always gets its derived data built.
    bool justParameters = false;
    zkRenderLightLocal* light = lightDefs[handle];
    if (light != nullptr) {
        justParameters = OnlyLightParametersChanged(light, parms);
        if (!justParameters) {
            // Set by any difference that OnlyLightParametersChanged finds, a new material
            // included, and not cleared again here. A light that was changed once therefore loses
            // its prelight model on later updates too.
            light->shapeChanged = true;
            R_FreeLightDerivedData(light);
        }
    } else {
        light = new zkRenderLightLocal;
        lightDefs[handle] = light;
        light->world = this;
        light->index = handle;
    }

    std::memcpy(&light->stored, parms, sizeof(*parms));
    light->updateFrame = renderSystemLocal.frameSerial;
    if (writeDemo != nullptr && light->demoWritten) {
        WriteDemoDelete(DC_DELETE_LIGHTDEF, handle);
        light->demoWritten = false;
    }
    // A precomputed shadow no longer fits a light that moved or changed shape.
    if (light->shapeChanged) {
        light->stored.prelightModel = nullptr;
    }
    if (!justParameters) {
        R_BuildLightDerivedData(light);
        R_CreateLightRefs(light);
        R_BuildLightFogPortals(light);
    }
}

// Invalid and already freed handles print a message and return, so freeing the same handle twice
// does not touch a deleted definition. The derived data goes first, while the definition it hangs
// on still exists.
void zkRenderWorldLocal::FreeEntityDef(int handle) {
    if (handle < 0 || handle >= entityDefs.Num()) {
        common->Printf("zkRenderWorld::FreeEntityDef: handle %i > %i\n", handle, entityDefs.Num());
        return;
    }
    zkRenderEntityLocal* def = entityDefs[handle];
    if (def == nullptr) {
        common->Printf("zkRenderWorld::FreeEntityDef: handle %i is NULL\n", handle);
        return;
    }
    R_FreeEntityDerivedData(def, false, false);
    if (writeDemo != nullptr && def->demoWritten) {
        WriteDemoDelete(DC_DELETE_ENTITYDEF, handle);
    }
    // The GUIs are not deleted here; the definition only drops its pointers to them.
    for (zkUserInterface*& gui : def->stored.gui) {
        gui = nullptr;
    }
    delete def;
    entityDefs[handle] = nullptr;
    // Keeps the rule that no entry below the hint is empty: with the hint at 7, freeing handle 3
    // moves it to 3, while freeing handle 9 leaves it at 7.
    entityHandleHint = std::min(entityHandleHint, handle);
}

void zkRenderWorldLocal::FreeLightDef(int handle) {
    if (handle < 0 || handle >= lightDefs.Num()) {
        common->Printf("zkRenderWorld::FreeLightDef: invalid handle %i [0, %i]\n", handle, lightDefs.Num());
        return;
    }
    zkRenderLightLocal* light = lightDefs[handle];
    if (light == nullptr) {
        common->Printf("zkRenderWorld::FreeLightDef: handle %i is NULL\n", handle);
        return;
    }
    R_FreeLightDerivedData(light);
    if (writeDemo != nullptr && light->demoWritten) {
        WriteDemoDelete(DC_DELETE_LIGHTDEF, handle);
    }
    delete light;
    lightDefs[handle] = nullptr;
    lightHandleHint = std::min(lightHandleHint, handle);
}

// The pointer leads into the live definition: later updates of the handle show through it, and it
// dangles once the entity is freed.
const renderEntity_t* zkRenderWorldLocal::GetRenderEntity(int handle) const {
    if (handle < 0 || handle >= entityDefs.Num()) {
        common->Printf("zkRenderWorld::GetRenderEntity: invalid handle %i [0, %i]\n", handle, entityDefs.Num());
        return nullptr;
    }
    if (entityDefs[handle] == nullptr) {
        common->Printf("zkRenderWorld::GetRenderEntity: handle %i is NULL\n", handle);
        return nullptr;
    }
    return &entityDefs[handle]->stored;
}

const renderLightParms_t* zkRenderWorldLocal::GetRenderLight(int handle) const {
    if (handle < 0 || handle >= lightDefs.Num()) {
        common->Printf("zkRenderWorld::GetRenderLight: handle %i > %i\n", handle, lightDefs.Num());
        return nullptr;
    }
    if (lightDefs[handle] == nullptr) {
        common->Printf("zkRenderWorld::GetRenderLight: handle %i is NULL\n", handle);
        return nullptr;
    }
    return &lightDefs[handle]->stored;
}

// Fills the slot and starts the effect in one go. An effect that fails to start keeps its handle
// but is marked expired, so the caller learns of it from the next UpdateEffectDef and still has to
// free the handle.
int zkRenderWorldLocal::AddEffectDef(const renderEffect_t* effect, int timeMs) {
    int handle = LowestEmptyHandle(effectDefSlots, effectHandleHint);
    if (handle < 0) {
        handle = effectDefSlots.Append(nullptr);
    }
    xjRenderEffectLocal* def = effectDefSlots[handle];
    if (def == nullptr) {
        def = new xjRenderEffectLocal;
        effectDefSlots[handle] = def;
    }
    std::memcpy(&def->stored, effect, sizeof(*effect));
    def->playedDecl = nullptr;
    def->world = this;
    def->frameModel = nullptr;
    def->lastUpdateMs = timeMs;
    // One millisecond back, so the first time step is 1 and not 0: an effect added at 5000 has
    // 4999 as its previous update.
    def->previousUpdateMs = timeMs - 1;
    def->active = true;
    def->expired = false;
    def->index = handle;
    def->bounds.Clear();
    // A start time of zero or less means now: with timeMs 2500 the effect starts at 2.5 seconds.
    const float startSeconds = effect->startSeconds > 0.0f ? effect->startSeconds : timeMs / 1000.0f;
    if (!effectsManager->PlayEffect(&def->stored, startSeconds)) {
        def->expired = true;
    }
    return handle;
}

// Returns true when the effect is over. An empty slot or a handle past the list also counts as
// over, so a caller polling a freed effect stops.
bool zkRenderWorldLocal::UpdateEffectDef(int handle, const renderEffect_t* effect, int timeMs) {
    if (static_cast<unsigned>(handle) > static_cast<unsigned>(MAX_RENDER_HANDLE)) {
        common->Error("zkRenderWorld::UpdateEffectDef: index = %i", handle);
    }
    if (handle >= effectDefSlots.Num() || effectDefSlots[handle] == nullptr) {
        return true;
    }
    xjRenderEffectLocal* def = effectDefSlots[handle];
    std::memcpy(&def->stored, effect, sizeof(*effect));
    def->lastUpdateMs = timeMs;
    return def->expired;
}

// Stopping leaves the definition and its handle in place; FreeEffectDef releases them. Unknown
// handles are ignored without a message.
void zkRenderWorldLocal::StopEffectDef(int handle, bool immediately) {
    if (handle >= 0 && handle < effectDefSlots.Num() && effectDefSlots[handle] != nullptr) {
        effectsManager->StopEffect(&effectDefSlots[handle]->stored, immediately);
    }
}

xjRenderEffect* zkRenderWorldLocal::GetEffectDef(int handle) const {
    if (handle < 0 || handle >= effectDefSlots.Num()) {
        return nullptr;
    }
    return effectDefSlots[handle];
}

void zkRenderWorldLocal::FreeEffectDef(int handle) {
    if (handle < 0 || handle >= effectDefSlots.Num() || effectDefSlots[handle] == nullptr) {
        return;
    }
    xjRenderEffectLocal* def = effectDefSlots[handle];
    delete def->frameModel;
    // The effects manager is given the record inside the definition, so this has to run before the
    // definition is deleted.
    effectsManager->FreeEffect(&def->stored);
    delete def;
    effectDefSlots[handle] = nullptr;
    effectHandleHint = std::min(effectHandleHint, handle);
}

bool zkRenderWorldLocal::EffectQuery3(void* first, void* second, void* third) {
    return effectsManager->EffectQuery3(first, second, third);
}

// Empties the world but keeps the lists at their length with null entries. The frees lower the
// hints, so new definitions reuse the low handles. The interaction table goes first, so no
// definition is freed while the table still exists.
void zkRenderWorldLocal::FreeDefs() {
    allInteractionsGenerated = false;
    FreeInteractionTable();
    for (int i = 0; i < lightDefs.Num(); i++) {
        if (lightDefs[i] != nullptr && lightDefs[i]->world == this) {
            FreeLightDef(i);
        }
    }
    for (int i = 0; i < entityDefs.Num(); i++) {
        if (entityDefs[i] != nullptr && entityDefs[i]->world == this) {
            FreeEntityDef(i);
        }
    }
    for (int i = 0; i < effectDefSlots.Num(); i++) {
        if (effectDefSlots[i] != nullptr && effectDefSlots[i]->world == this) {
            FreeEffectDef(i);
        }
    }
}

// Builds the interactions of every light ahead of rendering, then optionally indexes them in a
// table. The order matters, since the table is filled from interactions that already exist.
// Without a running GL it does nothing, and allInteractionsGenerated keeps its value.
void zkRenderWorldLocal::GenerateAllInteractions() {
    if (!glCaps.glRunning) {
        return;
    }
    const int start = Sys_Milliseconds();
    allInteractionsGenerated = false;
    // Zeroed so that the count printed below covers this pass alone.
    renderSystemLocal.staticAllocCount = 0;
    // Interactions are made outside any view.
    renderSystemLocal.currentView = nullptr;
    for (int i = 0; i < lightDefs.Num(); i++) {
        if (lightDefs[i] != nullptr) {
            R_CreateLightInteractions(lightDefs[i]);
        }
    }
    common->Printf("zkRenderWorld::GenerateAllInteractions, msec = %i, staticAllocCount = %i.\n",
                   Sys_Milliseconds() - start, renderSystemLocal.staticAllocCount);

    if (r_useInteractionTable.GetBool()) {
        FreeInteractionTable();
        // The spare rows and columns let some definitions be added later before a handle overflows
        // the table and gets it dropped.
        interactionTableRows = lightDefs.Num() + INTERACTION_TABLE_SPARE;
        interactionTableWidth = entityDefs.Num() + INTERACTION_TABLE_SPARE;
        const int bytes = interactionTableRows * interactionTableWidth * static_cast<int>(sizeof(zkInteraction*));
        interactionTable = static_cast<zkInteraction**>(R_ClearedStaticAlloc(bytes));
        int count = 0;
        for (int i = 0; i < lightDefs.Num(); i++) {
            if (lightDefs[i] != nullptr) {
                // The row is chosen by light handle: with a width of 300, light 2 starts at entry
                // 600. Empty light slots keep their cleared row, so handles and rows stay in step.
                count += R_StoreLightInteractions(lightDefs[i], &interactionTable[i * interactionTableWidth]);
            }
        }
        common->Printf("interactionTable size: %i bytes\n", bytes);
        common->Printf("%i interaction take %i bytes\n", count, R_InteractionBytes(count));
    }
    allInteractionsGenerated = true;
}

// Tells whether an entity linked to the area has hasPortalSky set, as CreateAreaModelEntities does
// for area models with a portal sky surface. An area number out of range gives false.
bool zkRenderWorldLocal::AreaHasFlaggedEntity(int areaNum) {
    if (areaNum < 0 || areaNum >= numPortalAreas) {
        return false;
    }
    const areaLink_t& head = worldAreas[areaNum].entityRefs;
    // The list is circular and its head is a sentinel without an entity. In an empty area the head
    // points to itself, so the loop ends before it starts.
    for (const areaLink_t* link = head.nextInArea; link != &head; link = link->nextInArea) {
        if (link->entity->hasPortalSky) {
            return true;
        }
    }
    return false;
}
