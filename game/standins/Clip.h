#ifndef GAME_STANDINS_CLIP_H
#define GAME_STANDINS_CLIP_H

// Stand-in for the clipping system until the physics core is built: clip
// models that remember their shape name, contents, placement, owner and the
// box they cover, and a clip world that counts what is linked into it. Every
// spawned entity's physics bounds count as its one clip model; the queries
// test boxes against those bounds, and nothing blocks a translation.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkClip;
class zkRestoreGame;
class zkTraceModel;
struct traceResult_t;
class zkSaveGame;

class zkClipModel {
public:
    zkClipModel() = default;
    explicit zkClipModel(const char* modelName) : name(modelName) {}
    // A model of the trace model's shape; the stand-in keeps its bounds.
    explicit zkClipModel(const zkTraceModel& trace);
    ~zkClipModel();
    zkClipModel(const zkClipModel&) = delete;
    zkClipModel& operator=(const zkClipModel&) = delete;

    // True when the collision model manager can load a model of that name.
    static bool CheckModel(const char* modelName);
    // Frees the shared trace-model cache (there is none to free here).
    static void ClearTraceModelCache() {}
    // The shared trace-model cache in the save stream: its entry count, then
    // the entries. The stand-in keeps no cache, so it writes an empty one and
    // refuses a save whose cache holds entries it cannot read.
    static void SaveTraceModels(zkSaveGame* savefile);
    static void RestoreTraceModels(zkRestoreGame* savefile);

    void SetContents(int newContents) { contents = newContents; }
    int GetContents() const { return contents; }
    void UpdateDynamicContents() {}
    void SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis);
    void SetOwner(zkEntity* newOwner) { owner = newOwner; }
    void Link(zkClip& clip);
    void Unlink();
    const char* GetName() const { return name.c_str(); }
    const zkVec3& GetOrigin() const { return origin; }
    const zkMat3& GetAxis() const { return axis; }
    zkEntity* GetOwner() const { return owner; }
    zkEntity* GetEntity() const { return owner; }
    bool IsLinked() const { return linkedTo != nullptr; }
    // The box the model covers around its origin, and placed in the world.
    void SetBounds(const zkBounds& newBounds) { bounds = newBounds; }
    const zkBounds& GetBounds() const { return bounds; }
    zkBounds GetAbsBounds() const;
    // -1 unless the model belongs to a render model.
    int GetRenderModelHandle() const { return renderModelHandle; }
    // The model's number within its entity's physics.
    int GetId() const { return id; }
    // The slot of its shape in the trace-model cache; -1 for none.
    int GetTraceModelIndex() const { return traceModelIndex; }
    void SetTraceModelIndex(int index) { traceModelIndex = index; }

    int renderModelHandle = -1;
    int id = 0;

    // Shape name, contents, placement, owner and whether it was linked; a
    // restored model that was linked is linked into the game's clip world.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    zkStr name;
    int contents = 0;
    zkVec3 origin = vec3Zero;
    zkMat3 axis = mat3Identity;
    zkEntity* owner = nullptr;
    zkClip* linkedTo = nullptr;
    zkBounds bounds = zkBounds(vec3Zero, vec3Zero);
    int traceModelIndex = -1;
};

class zkClip {
public:
    // Sets up for the loaded collision world; Shutdown forgets it.
    void Init() { initialized = true; }
    void Shutdown() { initialized = false; }
    bool IsInitialized() const { return initialized; }
    int NumLinked() const { return numLinked; }
    // Up to maxCount entities whose bounds touch the box; every spawned
    // entity's physics counts as one clip model of its bounds' contents.
    int EntitiesTouchingBounds(const zkBounds& bounds, int contentMask, zkEntity** list, int maxCount) const;
    // Up to maxCount clip models touching the box: the spawned entities'
    // physics clip models, in spawn order.
    int ClipModelsTouchingBounds(const zkBounds& bounds, int contentMask, zkClipModel** list, int maxCount) const;
    // The contents of everything the model overlaps when placed at start
    // with the axis, the pass entity and the world left out.
    int Contents(const zkVec3& start, const zkClipModel* model, const zkMat3& trmAxis, int contentMask,
                 const zkEntity* passEntity) const;
    // The other model's contents where the model placed at start overlaps it; 0 apart.
    int ContentsModel(const zkVec3& start, const zkClipModel* model, const zkMat3& trmAxis, int contentMask,
                      const zkClipModel* other, const zkVec3& otherOrigin, const zkMat3& otherAxis) const;
    // Moves the model from start to end; nothing is in the way yet, so the
    // whole move is made (fraction 1, end position at end).
    void Translation(traceResult_t& result, const zkVec3& start, const zkVec3& end, const zkClipModel* model,
                     const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity) const;
    // A point trace: the nearest spawned entity whose bounds the segment
    // enters and whose contents meet the mask, the world left out (it has
    // no collision model yet); fraction 1 when none.
    void TracePoint(traceResult_t& result, const zkVec3& start, const zkVec3& end, int contentMask,
                    const zkEntity* passEntity) const;

private:
    friend class zkClipModel;
    bool initialized = false;
    int numLinked = 0;
};

// The global list of forces; there are none until the physics core exists.
class zkForce {
public:
    static void ClearForceList() {}
};

// The drag force: the physics core is not built, so it keeps what it is
// attached to and where it should pull, and counts its evaluations.
class zkForce_Drag {
public:
    void Init(float newDamping) { damping = newDamping; }
    void SetPhysics(zkEntity* ent, int newBody, const zkVec3& point) {
        entity = ent;
        body = newBody;
        localPoint = point;
    }
    void SetDragPosition(const zkVec3& position) { dragPosition = position; }
    void Evaluate(int /*time*/) { evaluations++; }

    float damping = 0.5f;
    zkEntity* entity = nullptr;
    int body = 0;
    zkVec3 localPoint = vec3Zero;
    zkVec3 dragPosition = vec3Zero;
    int evaluations = 0;
};

#endif
