// The pane's dealings with render models: reading the triangles of the
// model it was spawned with, and filling its own model with the shards and
// their decals. Render models and materials are engine objects whose type
// information stays in the engine, so this file is built without the
// sanitizer's run-time type check (as the engine accessors are).

#include <cstdio>

#include "baselib/extras/BitPacking.h"
#include "baselib/simd/SIMDProcessor.h"
#include "game/props/BrittleFracture.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"

namespace {
constexpr int VERTS_PER_TRIANGLE = 3;
constexpr int SHARD_SURFACE = 0;
constexpr int DECAL_SURFACE = 1;

// The module-wide counter of the names of the panes' own render models.
int modelNameCounter = 0;

// Vertices, indexes and the look of one of the two surfaces being filled.
class SurfaceBuilder {
public:
    // The caller must pass the full triangle count of every fan it will add, since nothing later
    // checks for room. Vertices aren't shared between triangles: 4 triangles take 12 vertices and
    // 12 indexes, or 24 indexes with back sides. The two counts then restart at zero because they
    // serve as write positions.
    SurfaceBuilder(const zkRenderModel* model, int numTriangles, bool backSides) : backSides(backSides) {
        const int indexesPerTriangle = backSides ? 2 * VERTS_PER_TRIANGLE : VERTS_PER_TRIANGLE;
        tri = model->AllocSurfaceTriangles(numTriangles * VERTS_PER_TRIANGLE, numTriangles * indexesPerTriangle);
        tri->numVerts = 0;
        tri->numIndexes = 0;
    }

    // The polygon as a fan from its first point, in world space.
    void AddFan(const zkWinding& winding, const zkVec3& origin, const zkMat3& axis, const zkMat3& frame,
                int color) {
        // A pentagon gives the triangles (0,1,2), (0,2,3) and (0,3,4). Fewer than three points add
        // nothing, which matches FanTriangles.
        for (int j = 2; j < winding.numPoints; j++) {
            AddVertex(winding.p[0], origin, axis, frame, color);
            AddVertex(winding.p[j - 1], origin, axis, frame, color);
            AddVertex(winding.p[j], origin, axis, frame, color);
            const int v = tri->numVerts;
            AddTriangle(v - 3, v - 2, v - 1);
            if (backSides) {
                // The back side reuses the three vertices with the first two swapped, which
                // reverses the facing but keeps the front's normal.
                AddTriangle(v - 2, v - 3, v - 1);
            }
        }
    }

    triSurface_t* Finish() {
        tri->tangentsDone = true;
        tri->bounds.Clear();
        // An empty surface, such as a pane without decals, keeps its cleared bounds.
        if (tri->numVerts > 0) {
            simdProcessor->MinMaxVerts(tri->bounds.min, tri->bounds.max, tri->verts, tri->numVerts);
        }
        return tri;
    }

private:
    void AddVertex(const zkVec5& point, const zkVec3& origin, const zkMat3& axis, const zkMat3& frame, int color) {
        zkDrawVert& vert = tri->verts[tri->numVerts++];
        vert = zkDrawVert{};
        // The winding is relative to its clip model, so it is rotated first and moved second. The
        // result is in world space, which is why PresentRenderEntity gives the entity a zero
        // origin and identity axis.
        vert.xyz = point.ToVec3() * axis + origin;
        vert.st.Set(point.s, point.t);
        vert.normal = frame[0];
        vert.tangents[0] = frame[1];
        vert.tangents[1] = frame[2];
        for (int c = 0; c < 4; c++) {
            // The lowest byte goes first: 0x80402010 is stored as 0x10, 0x20, 0x40, 0x80.
            vert.color[c] = static_cast<uint8_t>(static_cast<uint32_t>(color) >> (8 * c));
        }
    }
    void AddTriangle(int a, int b, int c) {
        tri->indexes[tri->numIndexes++] = a;
        tri->indexes[tri->numIndexes++] = b;
        tri->indexes[tri->numIndexes++] = c;
    }

    triSurface_t* tri;
    bool backSides;
};

// Sizes the surfaces before they are filled, so it has to agree with the loop in AddFan.
int FanTriangles(const zkWinding& winding) { return winding.numPoints > 2 ? winding.numPoints - 2 : 0; }

// Whether a triangle's three indexes name vertices of the surface.
bool TriangleInRange(const triSurface_t& tri, int first) {
    for (int c = 0; c < VERTS_PER_TRIANGLE; c++) {
        const int index = tri.indexes[first + c];
        if (index < 0 || index >= tri.numVerts) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool zkBrittleFracture::CreatesBackSides(const zkMaterial* mat) {
    return mat != nullptr && mat->ShouldCreateBackSides();
}

void zkBrittleFracture::CreateShards(const zkRenderModel* model) {
    if (model == nullptr) {
        return;
    }
    const renderModelSurface_t* surface = model->NumSurfaces() > 0 ? model->Surface(0) : nullptr;
    if (surface == nullptr || surface->geometry == nullptr) {
        gameLocal.Warning("zkBrittleFracture '%s': model '%s' has no surfaces to cut into shards", GetName(),
                          model->Name());
        return;
    }
    staticPhysics.SetSelf(this);
    // The pose is read while GetPhysics() still returns the physics the entity came with;
    // SetPhysics switches to the static pieces only at the end.
    staticPhysics.SetOrigin(GetPhysics()->GetOrigin(), 0);
    staticPhysics.SetAxis(GetPhysics()->GetAxis(), 0);
    material = surface->material;
    const triSurface_t& tri = *surface->geometry;
    const int numTriangles = tri.numIndexes / VERTS_PER_TRIANGLE;
    for (int t = 0; t < numTriangles; t++) {
        const int first = t * VERTS_PER_TRIANGLE;
        if (!TriangleInRange(tri, first)) {
            continue;
        }
        // Holds back one piece for each triangle still to come, so that cutting this one can't use
        // them up. With 10 triangles, t = 3 reserves 6.
        reservedPieces = numTriangles - t - 1;
        zkFixedWinding winding;
        winding.numPoints = VERTS_PER_TRIANGLE;
        for (int c = 0; c < VERTS_PER_TRIANGLE; c++) {
            // Takes the corners in reverse: indexes 4, 7, 9 become the points 9, 7, 4. The
            // direction of the shard's plane normal, and so its lighting, follows from this order.
            const zkDrawVert& vert = tri.verts[tri.indexes[first + VERTS_PER_TRIANGLE - 1 - c]];
            winding.p[c] = zkVec5(vert.xyz, vert.st);
        }
        SplitShard(winding);
    }
    reservedPieces = 0;
    staticPhysics.SetContents(MaterialContents(material));
    SetPhysics(&staticPhysics);
}

void zkBrittleFracture::CreateRenderModel() {
    // The counter gives each pane a model name of its own, and it advances even when no model can
    // be allocated.
    std::snprintf(modelName, sizeof(modelName), "%s_%i", MODEL_NAME_PREFIX, modelNameCounter++);
    ownModel = renderModelManager != nullptr ? renderModelManager->AllocModel() : nullptr;
    if (ownModel != nullptr) {
        ownModel->InitEmpty(modelName);
        ownModel->EmptyBoolHook(true);
    }
    renderEntity.hModel = ownModel;
    renderEntity.modelCallback = ModelCallback;
    renderEntity.noSelfShadow = true;
    renderEntity.castsNoShadow = true;
    renderEntity.noDynamicInteractions = false;
}

void zkBrittleFracture::FreeRenderModel() {
    if (ownModel == nullptr) {
        return;
    }
    // The render entity lets go of the model before it is freed, but a different model set there
    // in the meantime is left alone. Clearing ownModel afterwards makes a second call harmless.
    if (renderEntity.hModel == ownModel) {
        renderEntity.hModel = nullptr;
    }
    if (renderModelManager != nullptr) {
        renderModelManager->FreeModel(ownModel);
    }
    ownModel = nullptr;
}

// A static function has no pane to work on, so the owner is looked up by entity number. A number
// outside the table is treated like an empty slot.
bool zkBrittleFracture::ModelCallback(renderEntity_t* ent, const frameView_t* view) {
    const int number = ent->gameEntityNumber;
    zkEntity* owner = number >= 0 && number < ENTITY_SLOT_COUNT ? gameLocal.entities[number] : nullptr;
    if (owner == nullptr) {
        gameLocal.Error("zkBrittleFracture::ModelCallback: callback with NULL game entity");
    }
    return owner->UpdateAnimationFrame(ent, view);
}

void zkBrittleFracture::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    BecomeInactive(THINK_PRESENT);
    renderEntity.bounds = shardBounds;
    renderEntity.origin.Zero();
    renderEntity.axis.Identity();
    renderEntity.alwaysUpdate = true;
    if (gameRenderWorld != nullptr) {
        // A handle of -1 means the render world doesn't know this entity yet; later calls update
        // the same definition.
        if (modelDefHandle == -1) {
            modelDefHandle = RenderWorldAddEntityDef(gameRenderWorld, &renderEntity);
        } else {
            RenderWorldUpdateEntityDef(gameRenderWorld, modelDefHandle, &renderEntity);
        }
    }
    // Only requests a rebuild. The geometry is made later in UpdateAnimationFrame, so several
    // presents before that cost one rebuild.
    modelChanged = true;
}

bool zkBrittleFracture::UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view) {
    (void)ent;
    // Rebuilds at most once per game time. A change flagged after that time's rebuild keeps
    // modelChanged set and is picked up at a later time.
    if (view == nullptr || lastModelUpdateTime == gameLocal.time || !modelChanged || ownModel == nullptr) {
        return false;
    }
    lastModelUpdateTime = gameLocal.time;
    modelChanged = false;
    RebuildRenderModel();
    return true;
}

// Works in two passes, first counting triangles and then filling the surfaces. Both passes must
// visit the same windings, or the builders would write past their allocation.
void zkBrittleFracture::RebuildRenderModel() {
    int numShardTriangles = 0;
    int numDecalTriangles = 0;
    for (int i = 0; i < shards.Num(); i++) {
        numShardTriangles += FanTriangles(shards[i]->winding);
        for (int j = 0; j < shards[i]->decals.Num(); j++) {
            numDecalTriangles += FanTriangles(*shards[i]->decals[j]);
        }
    }
    ownModel->InitEmpty(modelName);
    SurfaceBuilder shardSurface(ownModel, numShardTriangles, CreatesBackSides(material));
    SurfaceBuilder decalSurface(ownModel, numDecalTriangles, CreatesBackSides(decalMaterial));
    const float* parms = renderEntity.materialParms;
    for (int i = 0; i < shards.Num(); i++) {
        const fractureShard_t& shard = *shards[i];
        const float fade = ShardFade(shard, gameLocal.time);
        // The fade scales the colour and also replaces alpha, so the entity's own alpha parameter
        // has no effect. A shard dropped 3500 ms ago has fade 0.5: a red of 0.8 becomes 0.4, with
        // alpha 0.5.
        const int color = PackColor(zkVec4(parms[MATERIALPARM_RED] * fade, parms[MATERIALPARM_GREEN] * fade,
                                           parms[MATERIALPARM_BLUE] * fade, fade));
        const zkVec3& origin = shard.clipModel->GetOrigin();
        const zkMat3& axis = shard.clipModel->GetAxis();
        zkPlane plane;
        shard.winding.GetPlane(plane);
        // The normal is turned into world space before the tangents are derived from it. A shard
        // is flat, so one frame serves all its vertices and its decals.
        const zkMat3 frame = (plane.Normal() * axis).ToMat3();
        shardSurface.AddFan(shard.winding, origin, axis, frame, color);
        for (int j = 0; j < shard.decals.Num(); j++) {
            decalSurface.AddFan(*shard.decals[j], origin, axis, frame, color);
        }
    }
    ownModel->AddSurface(renderModelSurface_t{SHARD_SURFACE, material, shardSurface.Finish()});
    ownModel->AddSurface(renderModelSurface_t{DECAL_SURFACE, decalMaterial, decalSurface.Finish()});
}
