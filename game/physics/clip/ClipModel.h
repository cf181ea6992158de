#ifndef GAME_PHYSICS_CLIP_CLIPMODEL_H
#define GAME_PHYSICS_CLIP_CLIPMODEL_H

// One collision shape of one entity, placed in the world and linked into the
// clip world's sectors. A shape is a convex trace model (held as an index
// into the process-wide trace-model cache, which stores every distinct shape
// once with its unit mass properties), a named collision model of the
// collision model manager, or a render entity tested by ray.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "renderer/material/ContentsFlags.h"

class zkClip;
class zkCollisionModel;
class zkEntity;
class zkMaterial;
class zkRestoreGame;
class zkSaveGame;
struct clipLink_t;

// One cached trace model with its mass properties at density 1.
struct trmCache_t {
    zkTraceModel trm;
    int refCount = 0;
    float volume = 0.0f;
    zkVec3 centerOfMass = vec3Zero;
    zkMat3 inertiaTensor = mat3Identity;
};

class zkClipModel {
public:
    static constexpr int CONTENTS_DEFAULT = CONTENTS_BODY;       // "body"
    static constexpr int CONTENTS_RENDER_MODEL = CONTENTS_RENDERMODEL;  // "rendermodel"

    zkClipModel();
    explicit zkClipModel(const zkTraceModel& trm);
    explicit zkClipModel(int renderModelHandle);
    explicit zkClipModel(const char* name);
    // A copy of the shape and placement; a trace-model shape takes its own cache reference.
    explicit zkClipModel(const zkClipModel* model);
    ~zkClipModel();
    zkClipModel(const zkClipModel&) = delete;
    zkClipModel& operator=(const zkClipModel&) = delete;

    // Each form releases the previous shape.
    void LoadModel(const zkTraceModel& trm);
    void LoadModel(int renderModelHandle);
    // False when the manager has no model of that name (the bounds become a point).
    bool LoadModel(const char* name);

    void Link(zkClip& clip);
    void Link(zkClip& clip, zkEntity* ent, int newId, const zkVec3& newOrigin, const zkMat3& newAxis,
              int renderModelHandle = -1);
    void Unlink();
    // Unlinks a linked model and stores the placement; it is not relinked.
    void SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis);
    // Recomputes the contents summary of the sectors the model is in.
    void UpdateDynamicContents();
    void Translate(const zkVec3& translation);
    void Rotate(const zkRotation& rotation);

    void Enable() { enabled = true; }
    void Disable() { enabled = false; }
    bool IsEnabled() const { return enabled; }
    bool IsLinked() const { return clipLinks != nullptr; }
    void SetContents(int newContents) { contents = newContents; }
    int GetContents() const { return contents; }
    void SetEntity(zkEntity* newEntity) { entity = newEntity; }
    zkEntity* GetEntity() const { return entity; }
    void SetId(int newId) { bodyId = newId; }
    int GetId() const { return bodyId; }
    void SetOwner(zkEntity* newOwner) { owner = newOwner; }
    zkEntity* GetOwner() const { return owner; }
    void SetMaterial(const zkMaterial* newMaterial) { material = newMaterial; }
    const zkMaterial* GetMaterial() const { return material; }
    const zkBounds& GetBounds() const { return bounds; }
    const zkBounds& GetAbsBounds() const { return absBounds; }
    const zkVec3& GetOrigin() const { return origin; }
    const zkMat3& GetAxis() const { return axis; }
    bool IsTraceModel() const { return traceModelIndex != -1; }
    bool IsRenderModel() const { return renderModelHandle != -1; }
    int GetRenderModelHandle() const { return renderModelHandle; }
    int GetTraceModelIndex() const { return traceModelIndex; }
    const zkCollisionModel* GetCollisionModel() const { return collisionModel; }
    // False for a render model's clip model restored without its render handle: until its owner shows the
    // model again there is nothing to trace against or draw.
    bool HasShape() const { return IsRenderModel() || IsTraceModel() || collisionModel != nullptr; }
    // The cached shape, null when the model holds none.
    const zkTraceModel* GetTraceModel() const;

    // The collision model to sweep against: the named model, or the manager's
    // model rebuilt from the cached trace model (valid until the next call).
    zkCollisionModel* Handle() const;
    // Mass properties of the trace model at the density; zeros (after a
    // warning) for a shape that is no trace model.
    void GetMassProperties(float density, float& mass, zkVec3& centerOfMass, zkMat3& inertiaTensor) const;

    static zkCollisionModel* CheckModel(const char* name);
    static void ClearTraceModelCache();
    static int TraceModelCacheSize() { return traceModelCache.Num(); }
    static int AllocTraceModel(const zkTraceModel& trm);
    static void FreeTraceModel(int index);
    static trmCache_t* GetCachedTraceModel(int index);
    // The cache, written before any object and read before objects are restored.
    static void SaveTraceModels(zkSaveGame* savefile);
    static void RestoreTraceModels(zkRestoreGame* savefile);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    friend class zkClip;

    void Init();
    void ReleaseTraceModel();
    // Bounds of the render entity of the handle; left as they are without one.
    void BoundsFromRenderEntity(int handle);
    static int TraceModelCacheKey(const zkTraceModel& trm);

    bool enabled = true;
    bool collected = false;
    zkEntity* entity = nullptr;
    int bodyId = 0;
    zkEntity* owner = nullptr;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkBounds bounds = zkBounds(vec3Zero, vec3Zero);
    zkBounds absBounds = zkBounds(vec3Zero, vec3Zero);
    const zkMaterial* material = nullptr;
    int contents = CONTENTS_DEFAULT;
    zkCollisionModel* collisionModel = nullptr;
    int traceModelIndex = -1;
    int renderModelHandle = -1;
    clipLink_t* clipLinks = nullptr;
    int touchCount = -1;

    static zkList<trmCache_t*> traceModelCache;
    static zkHashIndex traceModelHash;
};

#endif
