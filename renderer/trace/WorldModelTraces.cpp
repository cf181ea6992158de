// The render world's traces against drawn geometry: the GUI surfaces of one
// entity, the model of one entity, and every entity model along a segment.
// They test what is rendered, not collision geometry, so the game can find
// where a player points at a screen or which triangle a shot crossed.

#include <strings.h>

#include <cstring>

#include "framework/Common.h"
#include "renderer/RenderCVars.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/gui2d/GuiSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/ModelFrontEnd.h"
#include "renderer/model/RenderModel.h"
#include "renderer/trace/LocalTrace.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {

// Carries a world-space segment into an entity's own space and tests it there against the
// triangles of the entity's model, surface by surface. GuiTrace stops at the first GUI surface
// hit, in surface order, and turns the hit point into a position on the screen. ModelTrace and
// Trace go through the surfaces and keep the nearest hit: trace.fraction starts at 1, the value of
// a miss, and StoreHit replaces the result when a smaller fraction turns up. Trace finds its
// entities through the areas the segment's box touches and shrinks that box with each nearer hit.
constexpr int MAX_TRACE_AREAS = 128;
const char* const PLAYER_MODEL_PREFIXES[] = {"models/player/", "models/md5/characters/player/"};
const char* const PLAYER_WEAPON_MESH = "models/md5/weapons/pistol_world/worldpistol.md5mesh";
const char* const PLAYER_SMOKE_MATERIAL = "muzzlesmokepuff";

// The answer for no GUI hit: a fraction of 1 and a position of -1, -1. GuiTrace starts from it, so
// each early return hands it back unchanged.
guiHit_t GuiMiss() {
    guiHit_t hit;
    hit.x = -1.0f;
    hit.y = -1.0f;
    hit.fraction = 1.0f;
    hit.guiNumber = 0;
    return hit;
}

// Touching counts as overlap because both comparisons are strict: spans 0 to 10 and 10 to 20
// overlap, 0 to 10 and 11 to 20 do not. A flat box, such as that of a segment along one axis, can
// therefore still overlap.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i]) {
            return false;
        }
    }
    return true;
}

zkBounds SegmentBounds(const zkVec3& start, const zkVec3& end) {
    zkBounds bounds;
    bounds.Clear();
    bounds.AddPoint(start);
    bounds.AddPoint(end);
    return bounds;
}

// Local bounds moved to the entity's placement must overlap the box and be
// crossed by the segment.
bool PlacedBoundsReached(const zkBounds& local, const renderEntity_t& ent, const zkBounds& box,
                         const zkVec3& start, const zkVec3& end) {
    // The placed box is the world-aligned box around the rotated one, so it can be larger than the
    // model. It can only rule a model or surface out; the triangle test decides the hit.
    zkBounds placed;
    placed.FromTransformedBounds(local, ent.origin, ent.axis);
    // The overlap test follows the box, which Trace shrinks as hits get nearer, while the line
    // test uses the whole segment from start to end.
    return BoundsOverlap(placed, box) && placed.LineIntersection(start, end);
}

// Weights the rows of the axis by the normal's components, so a local normal of (1, 0, 0) becomes
// axis[0]. The origin plays no part, since a direction does not move with the entity.
zkVec3 LocalNormalToWorld(const zkVec3& normal, const zkMat3& axis) {
    return axis[0] * normal.x + axis[1] * normal.y + axis[2] * normal.z;
}

// Whether the name is one of the player's own meshes: under a player model
// folder (any case), or exactly one of the meshes named by
// "r_playerMeshNames" or the player's world pistol.
bool IsPlayerMeshName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char* prefix : PLAYER_MODEL_PREFIXES) {
        if (strncasecmp(name, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    if (std::strcmp(name, PLAYER_WEAPON_MESH) == 0) {
        return true;
    }
    // The list is split at spaces without copying it. Trailing spaces end in an empty token, which
    // cannot match because the name is known to be non-empty here.
    const char* list = r_playerMeshNames.GetString();
    const size_t length = std::strlen(name);
    while (*list != '\0') {
        while (*list == ' ') {
            list++;
        }
        const char* tokenEnd = list;
        while (*tokenEnd != '\0' && *tokenEnd != ' ') {
            tokenEnd++;
        }
        // The lengths must agree first, otherwise a token that merely begins the name, or a name
        // that merely begins a token, would count as a match. Unlike the folder prefixes, this
        // comparison heeds case.
        if (static_cast<size_t>(tokenEnd - list) == length && std::strncmp(list, name, length) == 0) {
            return true;
        }
        list = tokenEnd;
    }
    return false;
}

// The player's own entities, which a trace from the player's eye must pass by.
bool IsPlayerEntity(const renderEntity_t& ent) {
    return ent.suppressSurfaceInViewID != 0 || ent.surfaceOnlyInViewID != 0 || IsPlayerMeshName(ent.hModel->Name());
}

// The material the entity draws the surface with; null when it draws nothing there.
const zkMaterial* TracedMaterial(const renderEntity_t& ent, const renderModelSurface_t* surface) {
    if (surface->geometry == nullptr || surface->material == nullptr) {
        return nullptr;
    }
    return R_RemapEntityMaterial(&ent, surface->material);
}

// Collision surfaces stand in for the drawn ones when the model has any.
bool ModelHasCollisionSurfaces(const zkRenderModel* model, const renderEntity_t& ent) {
    for (int i = 0; i < model->NumBaseSurfaces(); i++) {
        // The skin is applied before the flag is read, so a skin can add or remove collision
        // surfaces. ModelTrace remaps in the same way; the two must agree, or it could look for
        // collision surfaces that it then never finds.
        const zkMaterial* material = R_RemapMaterialBySkin(model->Surface(i)->material, ent.skinOverride, nullptr);
        if (material != nullptr && (material->GetSurfaceFlags() & SURF_COLLISION) != 0) {
            return true;
        }
    }
    return false;
}

// With collisionOnly the flag alone decides, so a collision surface counts even if it is not
// drawn. Otherwise the surface must be drawn and be opaque or perforated, and a trace passes
// through any other coverage.
bool ModelTraceTakes(const zkMaterial* material, bool collisionOnly) {
    if (material == nullptr) {
        return false;
    }
    if (collisionOnly) {
        return (material->GetSurfaceFlags() & SURF_COLLISION) != 0;
    }
    return material->IsDrawn() && (material->coverage == MC_OPAQUE || material->coverage == MC_PERFORATED);
}

// Stores a nearer local hit in world space.
void StoreHit(modelTraceResult_t& trace, const localTrace_t& hit, const float modelMatrix[16],
              const zkRenderEntityLocal* def, const zkRenderModel* model, int surfaceNum,
              const zkMaterial* material) {
    trace.fraction = hit.fraction;
    R_LocalPointToWorld(modelMatrix, hit.point, trace.point);
    trace.normal = LocalNormalToWorld(hit.normal, def->stored.axis);
    trace.material = material;
    trace.entity = &def->stored;
    trace.joint = model->NearestJoint(surfaceNum, hit.indexes[0], hit.indexes[1], hit.indexes[2]);
}

}  // namespace

guiHit_t zkRenderWorldLocal::GuiTrace(int entityHandle, const zkVec3& start, const zkVec3& end,
                                      int guiMask) const {
    guiHit_t result = GuiMiss();
    if (entityHandle < 0 || entityHandle >= entityDefs.Num()) {
        common->Printf("zkRenderWorld::GuiTrace: invalid handle %i\n", entityHandle);
        return result;
    }
    // A handle within range can still have an empty slot, so the pointer is checked separately
    // from the index.
    zkRenderEntityLocal* def = entityDefs[entityHandle];
    if (def == nullptr) {
        common->Printf("zkRenderWorld::GuiTrace: handle %i is NULL\n", entityHandle);
        return result;
    }
    const zkRenderModel* baseModel = def->stored.hModel;
    if (baseModel == nullptr) {
        return result;
    }
    const dynamicModelKind_t kind = baseModel->IsDynamicModel();
    // Continuous models give no GUI hit, nor do static models whose entity has a callback. A
    // callback entity gets through only when its model is of neither kind.
    if (kind == DM_CONTINUOUS || (def->stored.modelCallback != nullptr && kind == DM_STATIC)) {
        return result;
    }
    const zkRenderModel* model = R_EntityDefDynamicModel(def);
    if (model == nullptr) {
        return result;
    }
    zkVec3 localStart;
    zkVec3 localEnd;
    R_WorldPointToLocal(def->placementMatrix, start, localStart);
    R_WorldPointToLocal(def->placementMatrix, end, localEnd);
    for (int i = 0; i < model->NumSurfaces(); i++) {
        const renderModelSurface_t* surface = model->Surface(i);
        const zkMaterial* material = TracedMaterial(def->stored, surface);
        if (material == nullptr || !material->HasGui()) {
            continue;
        }
        const int guiNumber = material->entityGui;
        // A mask of 0 accepts every GUI surface. Otherwise GUI n answers to bit n - 1, so a mask
        // of 4 admits only GUI 3. The range test comes first so that numbers outside 1 to
        // MAX_RENDERENTITY_GUI are never used as a shift.
        if (guiMask != 0 && (guiNumber < 1 || guiNumber > MAX_RENDERENTITY_GUI ||
                             (guiMask & (1 << (guiNumber - 1))) == 0)) {
            continue;
        }
        const localTrace_t hit = R_TraceLocalSurface(localStart, localEnd, 0.0f, surface->geometry);
        if (hit.fraction >= 1.0f) {
            continue;
        }
        zkVec3 origin;
        zkVec3 axis[3];
        R_SurfaceTextureAxis(surface->geometry, origin, axis);
        // Texture coordinates that do not vary map no GUI position.
        if (axis[0].LengthSqr() == 0.0f || axis[1].LengthSqr() == 0.0f) {
            continue;
        }
        const zkVec3 offset = hit.point - origin;
        // Projects the offset on the axis and divides by the axis's squared length, which gives
        // the position as a share of that axis. With an axis 64 units long and a hit 16 units
        // along it, x is 16 * 64 / 4096 = 0.25.
        result.x = (offset * axis[0]) / axis[0].LengthSqr();
        result.y = (offset * axis[1]) / axis[1].LengthSqr();
        result.fraction = hit.fraction;
        result.guiNumber = guiNumber;
        return result;
    }
    return result;
}

guiHit_t zkRenderWorldLocal::GuiTraceCompat(int entityHandle, zkVec3 start, zkVec3 end, int guiMask) const {
    return GuiTrace(entityHandle, start, end, guiMask);
}

bool zkRenderWorldLocal::ModelTrace(modelTraceResult_t& trace, int entityHandle, const zkVec3& start,
                                    const zkVec3& end, float radius) const {
    // Set before the handle is checked, so a refused call also reads as a miss. The other fields
    // are written only by a hit, so a caller should read them only after a return of true.
    trace.fraction = 1.0f;
    trace.materialType = nullptr;
    if (entityHandle < 0 || entityHandle >= entityDefs.Num() || entityDefs[entityHandle] == nullptr) {
        return false;
    }
    zkRenderEntityLocal* def = entityDefs[entityHandle];
    const zkRenderModel* model = R_EntityDefDynamicModel(def);
    if (model == nullptr) {
        return false;
    }
    float modelMatrix[16];
    R_BuildModelMatrix(def->stored.axis, def->stored.origin, modelMatrix);
    zkVec3 localStart;
    zkVec3 localEnd;
    R_WorldPointToLocal(modelMatrix, start, localStart);
    R_WorldPointToLocal(modelMatrix, end, localEnd);

    const bool collisionOnly = ModelHasCollisionSurfaces(model, def->stored);
    // Only the base surfaces are walked, the same range that ModelHasCollisionSurfaces looked at,
    // whereas Trace walks all of NumSurfaces.
    for (int i = 0; i < model->NumBaseSurfaces(); i++) {
        const renderModelSurface_t* surface = model->Surface(i);
        const zkMaterial* material = R_RemapMaterialBySkin(surface->material, def->stored.skinOverride, nullptr);
        if (surface->geometry == nullptr || !ModelTraceTakes(material, collisionOnly)) {
            continue;
        }
        const localTrace_t hit = R_TraceLocalSurface(localStart, localEnd, radius, surface->geometry);
        // Strictly less, so a miss at 1 is never stored and, of two surfaces hit at the same
        // fraction, the earlier one stays.
        if (hit.fraction < trace.fraction) {
            StoreHit(trace, hit, modelMatrix, def, model, i, material);
            trace.materialType = material->GetMaterialType();
        }
    }
    return trace.fraction < 1.0f;
}

bool zkRenderWorldLocal::Trace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end, float radius,
                               bool skipDynamic, bool skipPlayer) const {
    // Clears the whole result, so after a miss the entity and material are null; the point is then
    // set to the segment's end.
    std::memset(static_cast<void*>(&trace), 0, sizeof(trace));
    trace.fraction = 1.0f;
    trace.point = end;
    zkBounds box = SegmentBounds(start, end);

    int areas[MAX_TRACE_AREAS];
    const int numAreas = BoundsInAreas(box, areas, MAX_TRACE_AREAS);
    for (int a = 0; a < numAreas; a++) {
        const areaLink_t& head = worldAreas[areas[a]].entityRefs;
        // The area's list is a ring that closes on its head, so the walk ends on returning there,
        // and the head itself carries no entity. An entity linked into several areas is tested
        // once for each, but its repeated hit has an equal fraction and does not replace the
        // first.
        for (const areaLink_t* link = head.nextInArea; link != &head; link = link->nextInArea) {
            zkRenderEntityLocal* def = link->entity;
            const zkRenderModel* model = def->stored.hModel;
            if (model == nullptr) {
                continue;
            }
            if (model->IsDynamicModel() != DM_STATIC) {
                // The skips come before the dynamic model is asked for, so no work goes into an
                // entity that will be passed by. The player test applies only to models that are
                // not static.
                if (skipDynamic || (skipPlayer && IsPlayerEntity(def->stored))) {
                    continue;
                }
                model = R_EntityDefDynamicModel(def);
                if (model == nullptr) {
                    continue;
                }
            }
            // The whole model's bounds are tested before the ends are transformed, and each
            // surface's bounds again before its triangles are traced.
            if (!PlacedBoundsReached(model->Bounds(&def->stored), def->stored, box, start, end)) {
                continue;
            }
            float modelMatrix[16];
            R_BuildModelMatrix(def->stored.axis, def->stored.origin, modelMatrix);
            zkVec3 localStart;
            zkVec3 localEnd;
            R_WorldPointToLocal(modelMatrix, start, localStart);
            R_WorldPointToLocal(modelMatrix, end, localEnd);
            for (int i = 0; i < model->NumSurfaces(); i++) {
                const renderModelSurface_t* surface = model->Surface(i);
                const zkMaterial* material = TracedMaterial(def->stored, surface);
                if (material == nullptr) {
                    continue;
                }
                // The smoke is recognised by its material after remapping, on any entity, as its
                // model need not carry a player mesh name.
                if (skipPlayer && std::strcmp(material->GetName(), PLAYER_SMOKE_MATERIAL) == 0) {
                    continue;
                }
                if (!PlacedBoundsReached(surface->geometry->bounds, def->stored, box, start, end)) {
                    continue;
                }
                const localTrace_t hit = R_TraceLocalSurface(localStart, localEnd, radius, surface->geometry);
                if (hit.fraction < trace.fraction) {
                    StoreHit(trace, hit, modelMatrix, def, model, i, material);
                    // Later entities and surfaces need only reach the part of the segment before
                    // this hit. On a segment from x 0 to x 1000 with a hit at fraction 0.25, the
                    // box now ends at 250, and a model spanning 400 to 450 is dropped by the
                    // overlap test.
                    box = SegmentBounds(start, trace.point);
                }
            }
        }
    }
    return trace.fraction < 1.0f;
}
