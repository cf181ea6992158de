/*
 * Gives an entity its collision shape, taken from a named collision model, a trace model or a
 * render entity, and carries its position and its place in the clip world. Trace models live in
 * one shared cache, where equal shapes use the same entry and clip models hold counted indexes
 * into it. Moving a model unlinks it, and it stays out of searches until Link is called again. For
 * saved games the cache must be restored before the clip models that refer to it, since they store
 * only indexes and rebuild the counts as they load.
 */
#include "game/physics/clip/ClipModel.h"

#include <cstring>

#include "collision/CollisionModel.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"

// Entries stay in place even when their reference count falls to zero, so an index remains valid
// until ClearTraceModelCache empties the list.
zkList<trmCache_t*> zkClipModel::traceModelCache;
zkHashIndex zkClipModel::traceModelHash;

namespace {
constexpr int TRM_CACHE_BUCKETS = 1024;
constexpr int TRM_CACHE_INDEX = 1024;
const char* const TRACE_MODEL_NAME = "_legacy_trm_model_";

// Takes the raw bits instead of converting to int, which would turn both 0.25 and 0.75 into 0 and
// give them the same hash. memcpy does this without breaking the aliasing rules.
int FloatBitPattern(float value) {
    int bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The cache's hash index is built on first use, so it has its sizes
// whatever the order of static construction.
zkHashIndex& CacheHash(zkHashIndex& hash) {
    if (hash.BucketCount() != TRM_CACHE_BUCKETS) {
        hash.Init(TRM_CACHE_BUCKETS, TRM_CACHE_INDEX);
    }
    return hash;
}
}  // namespace

zkClipModel::zkClipModel() { Init(); }

zkClipModel::zkClipModel(const zkTraceModel& trm) {
    // Has to come first: LoadModel releases any index already held, and before Init that field has
    // no defined value.
    Init();
    LoadModel(trm);
}

zkClipModel::zkClipModel(int handle) {
    Init();
    contents = CONTENTS_RENDER_MODEL;
    LoadModel(handle);
}

zkClipModel::zkClipModel(const char* name) {
    Init();
    LoadModel(name);
}

// The copy starts unlinked, even if the source is linked, and must be linked on its own.
zkClipModel::zkClipModel(const zkClipModel* model) {
    Init();
    enabled = model->enabled;
    entity = model->entity;
    bodyId = model->bodyId;
    owner = model->owner;
    origin = model->origin;
    axis = model->axis;
    bounds = model->bounds;
    absBounds = model->absBounds;
    material = model->material;
    contents = model->contents;
    collisionModel = model->collisionModel;
    renderModelHandle = model->renderModelHandle;
    // Its own reference to the shared shape; the collision model and render handle stay as copied.
    if (model->traceModelIndex != -1) {
        // The reference stays good during the allocation, because the cache list holds pointers
        // and the entries themselves do not move.
        const zkTraceModel& trm = *model->GetTraceModel();
        traceModelIndex = AllocTraceModel(trm);
        bounds = trm.bounds;
    }
}

zkClipModel::~zkClipModel() {
    Unlink();
    ReleaseTraceModel();
}

// Overwrites the trace model index and the links without releasing them, so it is only fit for an
// object under construction.
void zkClipModel::Init() {
    enabled = true;
    collected = false;
    entity = nullptr;
    bodyId = 0;
    owner = nullptr;
    origin = vec3Zero;
    axis = mat3Identity;
    bounds = zkBounds(vec3Zero, vec3Zero);
    absBounds = zkBounds(vec3Zero, vec3Zero);
    material = nullptr;
    contents = CONTENTS_DEFAULT;
    collisionModel = nullptr;
    traceModelIndex = -1;
    renderModelHandle = -1;
    clipLinks = nullptr;
    touchCount = -1;
}

void zkClipModel::ReleaseTraceModel() {
    if (traceModelIndex != -1) {
        FreeTraceModel(traceModelIndex);
        traceModelIndex = -1;
    }
}

// Leaves the bounds as they were when there is no render world or it reports no bounds for the
// handle.
void zkClipModel::BoundsFromRenderEntity(int handle) {
    zkBounds renderBounds;
    if (gameRenderWorld != nullptr && RenderWorldEntityBounds(gameRenderWorld, handle, renderBounds)) {
        bounds = renderBounds;
    }
}

// Only the local bounds change here. A linked model keeps its old absBounds and cells until it is
// linked again.
void zkClipModel::LoadModel(const zkTraceModel& trm) {
    collisionModel = nullptr;
    renderModelHandle = -1;
    // Releasing first is harmless even if trm is this model's own cached shape: the entry stays in
    // the cache at count zero and the next call finds it again.
    ReleaseTraceModel();
    traceModelIndex = AllocTraceModel(trm);
    bounds = trm.bounds;
}

void zkClipModel::LoadModel(int handle) {
    collisionModel = nullptr;
    renderModelHandle = handle;
    if (handle != -1) {
        BoundsFromRenderEntity(handle);
    }
    ReleaseTraceModel();
}

// On failure the model is left with no shape and a point for bounds, and keeps its contents. On
// success the contents are replaced by those of the collision model, which the other two overloads
// do not do.
bool zkClipModel::LoadModel(const char* name) {
    renderModelHandle = -1;
    ReleaseTraceModel();
    collisionModel = CheckModel(name);
    if (collisionModel == nullptr) {
        bounds = zkBounds(vec3Zero, vec3Zero);
        return false;
    }
    collisionModel->GetBounds(bounds);
    collisionModel->GetContents(contents);
    return true;
}

// The new placement is set while old links may still exist. That works because absBounds is
// untouched until LinkModel has used it to unlink. A handle of -1 keeps the current shape and
// bounds.
void zkClipModel::Link(zkClip& clip, zkEntity* ent, int newId, const zkVec3& newOrigin, const zkMat3& newAxis,
                       int handle) {
    entity = ent;
    bodyId = newId;
    origin = newOrigin;
    axis = newAxis;
    if (handle != -1) {
        renderModelHandle = handle;
        BoundsFromRenderEntity(handle);
    }
    Link(clip);
}

// Leaves the model unlinked, so the caller has to link it again before searches can find it. The
// same holds for Translate and Rotate.
void zkClipModel::SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis) {
    if (clipLinks != nullptr) {
        Unlink();
    }
    origin = newOrigin;
    axis = newAxis;
}

void zkClipModel::Translate(const zkVec3& translation) {
    Unlink();
    origin += translation;
}

void zkClipModel::Rotate(const zkRotation& rotation) {
    Unlink();
    const zkMat3& r = rotation.ToMat3();
    // Turns the origin about the rotation's own centre. With the origin at (10, 0, 0) and the
    // centre at (4, 0, 0), half a turn about z takes the offset (6, 0, 0) to (-6, 0, 0) and the
    // origin to (-2, 0, 0).
    origin = (origin - rotation.GetOrigin()) * r + rotation.GetOrigin();
    axis = axis * r;
}

// The pointer leads into the shared cache, so it must not be kept past ClearTraceModelCache.
const zkTraceModel* zkClipModel::GetTraceModel() const {
    return traceModelIndex >= 0 ? &traceModelCache[traceModelIndex]->trm : nullptr;
}

// A collision model takes precedence over a trace model. A model with only a render handle ends in
// the error, so callers must handle that kind separately.
zkCollisionModel* zkClipModel::Handle() const {
    if (collisionModel != nullptr) {
        return collisionModel;
    }
    if (traceModelIndex != -1) {
        return collisionModelManager->ModelForTraceModel(0, TRACE_MODEL_NAME, *GetTraceModel(), material);
    }
    gameLocal.Error("zkClipModel::Handle: clip model %d on '%s' (%x) is not a collision or trace model", bodyId,
                    entity != nullptr ? entity->GetName() : "", entity != nullptr ? entity->entityNumber : 0);
}

void zkClipModel::GetMassProperties(float density, float& mass, zkVec3& centerOfMass, zkMat3& inertiaTensor) const {
    if (traceModelIndex == -1) {
        gameLocal.Warning("zkClipModel::GetMassProperties: clip model %d on '%s' is not a trace model\n", bodyId,
                          entity != nullptr ? entity->GetName() : "");
        mass = 0.0f;
        centerOfMass = vec3Zero;
        inertiaTensor.Zero();
        return;
    }
    const trmCache_t* entry = traceModelCache[traceModelIndex];
    // The cache holds values worked out at density 1, and mass and inertia grow in proportion to
    // density while the centre stays put. A volume of 4096 at density 0.5 gives a mass of 2048.
    mass = density * entry->volume;
    centerOfMass = entry->centerOfMass;
    for (int i = 0; i < 3; i++) {
        inertiaTensor[i] = entry->inertiaTensor[i] * density;
    }
}

zkCollisionModel* zkClipModel::CheckModel(const char* name) {
    return collisionModelManager->LoadModel(nullptr, name, false);
}

// Mixes the counts, then the lower corner of the bounds. Type 1 with 8 vertices, 12 edges and 6
// polygons gives 16 ^ 8 = 24, then 96 ^ 12 = 108, then 432 ^ 6 = 438, before the bounds go in.
// Different shapes may share a key, so AllocTraceModel still compares the whole model. The
// unsigned type keeps the shifts well defined.
int zkClipModel::TraceModelCacheKey(const zkTraceModel& trm) {
    unsigned int key = static_cast<unsigned int>(trm.type) << 4 ^ static_cast<unsigned int>(trm.numVerts);
    key = key << 2 ^ static_cast<unsigned int>(trm.numEdges);
    key = key << 2 ^ static_cast<unsigned int>(trm.numPolys);
    key ^= static_cast<unsigned int>(FloatBitPattern(trm.bounds.min.x));
    key ^= static_cast<unsigned int>(FloatBitPattern(trm.bounds.min.y));
    key ^= static_cast<unsigned int>(FloatBitPattern(trm.bounds.min.z));
    return static_cast<int>(key);
}

// Each call adds one reference, which the caller must give back through FreeTraceModel. An unused
// entry with an equal shape is taken up again instead of being built anew.
int zkClipModel::AllocTraceModel(const zkTraceModel& trm) {
    zkHashIndex& hash = CacheHash(traceModelHash);
    const int key = TraceModelCacheKey(trm);
    for (int i = hash.First(key); i >= 0; i = hash.Next(i)) {
        if (traceModelCache[i]->trm == trm) {
            traceModelCache[i]->refCount++;
            return i;
        }
    }
    auto* entry = new trmCache_t;
    entry->trm = trm;
    trm.GetMassProperties(1.0f, entry->volume, entry->centerOfMass, entry->inertiaTensor);
    entry->refCount = 1;
    const int index = traceModelCache.Append(entry);
    hash.Add(key, index);
    return index;
}

void zkClipModel::FreeTraceModel(int index) {
    // Catches an index outside the cache as well as one released more often than it was allocated.
    if (index < 0 || index >= traceModelCache.Num() || traceModelCache[index]->refCount <= 0) {
        gameLocal.Error("zkClipModel::FreeTraceModel: tried to free uncached trace model");
    }
    traceModelCache[index]->refCount--;
}

trmCache_t* zkClipModel::GetCachedTraceModel(int index) { return traceModelCache[index]; }

void zkClipModel::ClearTraceModelCache() {
    // Comes first so the embedded models hold no index into deleted entries. Other clip models are
    // not told, so none of them may still hold an index when the cache is cleared.
    gameLocal.clip.DropTraceModels();
    for (int i = 0; i < traceModelCache.Num(); i++) {
        delete traceModelCache[i];
    }
    traceModelCache.Clear();
    traceModelHash.Free();
}

// Entries are written in index order, so the indexes saved by clip models still fit after loading.
// Reference counts are left out because restoring rebuilds them.
void zkClipModel::SaveTraceModels(zkSaveGame* savefile) {
    savefile->WriteInt(traceModelCache.Num());
    for (int i = 0; i < traceModelCache.Num(); i++) {
        const trmCache_t* entry = traceModelCache[i];
        savefile->WriteTraceModel(entry->trm);
        savefile->WriteFloat(entry->volume);
        savefile->WriteVec3(entry->centerOfMass);
        savefile->WriteMat3(entry->inertiaTensor);
    }
}

void zkClipModel::RestoreTraceModels(zkRestoreGame* savefile) {
    // The stream's cache replaces every entry. A clip model restored before
    // it (the world's own ones are read first) would be left on an entry that
    // is gone or on another model's, so only the clip system's own models may
    // hold one now; refused here, while the entries it holds are still there.
    zkClip& clip = gameLocal.clip;
    for (int i = 0; i < traceModelCache.Num(); i++) {
        // With the default box held only by the default model, count and own uses are both 1 and
        // the check passes. One more holder makes the count 2 and stops the restore.
        const int ownUses = (clip.DefaultClipModel()->GetTraceModelIndex() == i ? 1 : 0) +
                            (clip.TemporaryClipModel()->GetTraceModelIndex() == i ? 1 : 0);
        if (traceModelCache[i]->refCount > ownUses) {
            savefile->Error("zkClipModel::RestoreTraceModels: trace model %d is held by a model read before it", i);
        }
    }
    ClearTraceModelCache();
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0) {
        savefile->Error("zkClipModel::RestoreTraceModels: bad trace-model count %d", count);
    }
    zkHashIndex& hash = CacheHash(traceModelHash);
    for (int i = 0; i < count; i++) {
        auto* entry = new trmCache_t;
        traceModelCache.Append(entry);
        savefile->ReadTraceModel(entry->trm);
        savefile->ReadFloat(entry->volume);
        savefile->ReadVec3(entry->centerOfMass);
        savefile->ReadMat3(entry->inertiaTensor);
        // Starts at zero because nothing holds the entry yet. Each clip model restored later adds
        // its own reference.
        entry->refCount = 0;
        // The key is computed from the shape, so this must follow the read. The index i is right
        // because the cache was emptied just before the loop.
        hash.Add(TraceModelCacheKey(entry->trm), i);
    }
    if (gameLocal.clip.IsInitialized()) {
        // Clearing the cache took the default model's shape away. Loading it after the loop either
        // reuses a restored entry or appends a new one behind them, so saved indexes do not shift.
        gameLocal.clip.LoadDefaultModel();
    }
}

// The order of fields must match Restore exactly. Pointers into the clip world are not written:
// the collision model goes by name and the links shrink to a flag.
void zkClipModel::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(enabled);
    savefile->WriteObject(entity);
    savefile->WriteInt(bodyId);
    savefile->WriteObject(owner);
    savefile->WriteVec3(origin);
    savefile->WriteMat3(axis);
    savefile->WriteBounds(bounds);
    savefile->WriteBounds(absBounds);
    savefile->WriteMaterial(material);
    savefile->WriteInt(contents);
    savefile->WriteString(collisionModel != nullptr ? collisionModel->GetName() : "");
    savefile->WriteInt(traceModelIndex);
    savefile->WriteInt(renderModelHandle);
    savefile->WriteBool(clipLinks != nullptr);
    savefile->WriteInt(touchCount);
    savefile->WriteBool(collected);
}

// Meant for a model that is unlinked and holds no trace model, since both fields are overwritten
// without being released.
void zkClipModel::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(enabled);
    savefile->ReadObject(entity);
    savefile->ReadInt(bodyId);
    savefile->ReadObject(owner);
    savefile->ReadVec3(origin);
    savefile->ReadMat3(axis);
    savefile->ReadBounds(bounds);
    savefile->ReadBounds(absBounds);
    savefile->ReadMaterial(material);
    savefile->ReadInt(contents);
    zkStr name;
    savefile->ReadString(name);
    collisionModel = name.Length() > 0 ? CheckModel(name.c_str()) : nullptr;
    int index = -1;
    savefile->ReadInt(index);
    // A damaged save must not leave a dangling index behind.
    if (index < -1 || index >= traceModelCache.Num()) {
        savefile->Error("zkClipModel::Restore: trace model %d is not in the cache of %d", index,
                        traceModelCache.Num());
    }
    traceModelIndex = index;
    if (traceModelIndex >= 0) {
        traceModelCache[traceModelIndex]->refCount++;
    }
    savefile->ReadInt(renderModelHandle);
    bool linked = false;
    savefile->ReadBool(linked);
    savefile->ReadInt(touchCount);
    savefile->ReadBool(collected);
    // The mark lives only inside one search, which clears it before it returns; a model restored with
    // it set would be passed over by every search as one already gathered.
    if (collected) {
        savefile->Error("zkClipModel::Restore: the model is marked as gathered by a search");
    }
    // The handle and the touch count were read only to keep the stream in step; both start afresh
    // after loading.
    renderModelHandle = -1;
    clipLinks = nullptr;
    touchCount = -1;
    if (linked) {
        // Everything the link depends on is in place by now: entity, position, bounds and
        // contents. LinkModel works out absBounds again and does nothing if the clip world has no
        // sectors yet.
        Link(gameLocal.clip);
    }
}
