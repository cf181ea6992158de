#ifndef GAME_SMOKEPARTICLES_H
#define GAME_SMOKEPARTICLES_H

// The game-wide smoke pool: short-lived particle effects (trails, puffs,
// dust) drawn without an entity per effect. Every emitted particle is a
// record of a fixed array, moved between the free list and its stage's list;
// nothing is allocated per particle. All live particles are drawn through one
// render entity that covers the world, whose model is rebuilt when a view is
// rendered.
//
// The lists are intrusive, so every pointer a walk follows is checked to lie
// on a record boundary inside the array, and a walk gives up after as many
// steps as there are records: a damaged list is dropped with a warning
// instead of sending a walk through foreign memory or round a cycle.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "renderer/RenderWorldRecords.h"

class zkDecl;
class zkParticleStage;
struct frameView_t;
struct triSurface_t;

// One emitted particle.
struct zkSmokeRecord {
    zkSmokeRecord* next;
    int startTime;      // game ms of the emission
    int particleIndex;  // index within its stage's cycle
    int randomSeed;     // seed of the particle's own variations
    zkVec3 origin;
    zkMat3 axis;
};

// A stage with live records and the head of their list, newest first.
struct zkSmokeStageEntry {
    const zkParticleStage* stage;
    zkSmokeRecord* firstRecord;
};

class zkSmokeParticles {
public:
    static constexpr int MAX_SMOKES = 10000;
    static constexpr int STAGE_GRANULARITY = 16;
    // Emission looks one game tic back to find what is due.
    static constexpr int EMIT_TIC_MS = 16;
    static constexpr const char* MODEL_NAME = "_SmokeParticle_Snapshot_";
    // The render entity reaches into every area; the surfaces stay just inside it.
    static constexpr float ENTITY_EXTENT = 200000.0f;
    static constexpr float SURFACE_EXTENT = 199999.0f;

    zkSmokeParticles();
    ~zkSmokeParticles();
    zkSmokeParticles(const zkSmokeParticles&) = delete;
    zkSmokeParticles& operator=(const zkSmokeParticles&) = delete;

    // At map start: every record free, no stages, the render entity added.
    void Init();
    // At map end: the render entity and its model go; the records stay until the next Init.
    void Shutdown();
    // Emits the particles of the declaration that are due now; true while a stage will still emit.
    bool EmitSmoke(const zkDecl* smoke, int startTime, float diversity, const zkVec3& origin, const zkMat3& axis);
    // Returns expired records to the free list; once per game frame.
    void FreeSmokes();
    // The render entity's callback: rebuilds the game pool's model.
    static bool RenderCallback(renderEntity_t* renderEnt, const frameView_t* view);
    // Rebuilds the model for the view; false without a view or when the last build serves it.
    bool UpdateRenderEntity(renderEntity_t* renderEnt, const frameView_t* view);

    bool IsInitialized() const { return isInitialized; }
    int GetLiveCount() const { return liveCount; }
    int GetNumStages() const { return liveStages.Num(); }
    const zkSmokeStageEntry& GetStage(int index) const { return liveStages[index]; }
    const renderEntity_t& GetRenderEntity() const { return poolRenderEntity; }
    int GetRenderEntityHandle() const { return poolEntityHandle; }
    // Whether the pointer lies inside the array on a record boundary.
    bool IsValidRecord(const zkSmokeRecord* record) const;
    // Direct access to the records, for checks of the list guards.
    zkSmokeRecord* Records() { return smokeRecords; }
    zkSmokeRecord* FreeListHead() const { return freeList; }
    void SetStageHead(int index, zkSmokeRecord* head) { liveStages[index].firstRecord = head; }

private:
    void FreeRenderEntity();
    void ChainFreeRecords();
    void CreateRenderEntity();
    int FindOrAddStage(const zkParticleStage* stage);
    // Emits one stage; false (with the pool full) when the call must stop.
    bool EmitStage(int stageIndex, int& seed, const zkVec3& origin, const zkMat3& axis, int now, int first,
                   int last);
    void FreeStageRecords(zkSmokeStageEntry& entry, int now);
    void ReleaseRecord(zkSmokeRecord* record);
    // Records of the list, or -1 (with the list cleared) when it is damaged.
    int CountStageRecords(zkSmokeStageEntry& entry);
    // Fills the surface; false when the walk found the list damaged and cleared it.
    bool BuildStageVerts(zkSmokeStageEntry& entry, triSurface_t* tri, int vertexRoom, const renderEntity_t* renderEnt,
                         const frameView_t* view, int now);
    // Builds one stage's surface; false when the entry must go.
    bool BuildStageSurface(zkSmokeStageEntry& entry, renderEntity_t* renderEnt, const frameView_t* view, int now);
    bool ViewNeedsBuild(const frameView_t* view);

    bool isInitialized;
    renderEntity_t poolRenderEntity;
    int poolEntityHandle;
    zkSmokeRecord smokeRecords[MAX_SMOKES];
    zkList<zkSmokeStageEntry> liveStages;
    zkSmokeRecord* freeList;
    int liveCount;
    int lastBuildTime;
};

#endif
