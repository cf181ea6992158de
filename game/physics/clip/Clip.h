#ifndef GAME_PHYSICS_CLIP_CLIP_H
#define GAME_PHYSICS_CLIP_CLIP_H

// The game's clip world: a 64 x 64 grid of sectors over the map's x and y
// into which clip models link, and the collision queries of the whole game.
// The world geometry is answered by the collision model manager; the clip
// world adds every linked entity shape and fills in the entity and body
// numbers of what was hit.
//
// The sectors are whole columns of the map. A box search reads the models
// near the box from a grid of its own that is cut in z as well
// (zkClipSearchGrid) and lists them in the order a scan of the sectors gives:
// cell by cell, x before y, and in each sector the newest link first.

#include <cstdint>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Rotation.h"
#include "baselib/math/Vector.h"
#include "baselib/memory/BlockAlloc.h"
#include "framework/TraceResult.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/clip/EntityListMarks.h"
#include "renderer/material/ContentsFlags.h"

class zkClipSearchGrid;
class zkEntity;
class zkVec6;

struct clipSector_t {
    int dynamicContents;
    clipLink_t* clipLinks;  // newest first
    int numLinks;
};

struct clipLink_t {
    zkClipModel* clipModel;
    clipSector_t* sector;
    clipLink_t* prevInSector;
    clipLink_t* nextInSector;
    clipLink_t* nextInModel;
};

class zkClip {
public:
    static constexpr int SECTOR_GRID = 64;
    static constexpr int NUM_SECTORS = SECTOR_GRID * SECTOR_GRID;
    static constexpr int MAX_GATHERED = 4096;
    static constexpr int LINK_BLOCK = 1024;

    zkClip();
    ~zkClip();
    zkClip(const zkClip&) = delete;
    zkClip& operator=(const zkClip&) = delete;

    // Builds the grid over the loaded map's world model.
    void Init();
    void Shutdown();
    bool IsInitialized() const { return clipSectors != nullptr; }

    int ClipModelsTouchingBounds(const zkBounds& bounds, int contentMask, zkClipModel** list, int maxCount) const;
    int EntitiesTouchingBounds(const zkBounds& bounds, int contentMask, zkEntity** list, int maxCount) const;
    // The models touching the box less those the pass entity ignores (left
    // as null entries); the list holds MAX_GATHERED entries.
    int GetTraceClipModels(const zkBounds& bounds, int contentMask, const zkEntity* passEntity,
                           zkClipModel** list) const;

    bool Translation(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                     const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity);
    bool Rotation(traceResult_t& results, const zkVec3& start, const zkRotation& rotation, const zkClipModel* mdl,
                  const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity);
    bool Motion(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkRotation& rotation,
                const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity);
    void TranslationEntities(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                             const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity);
    bool TranslationStatic(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                           const zkEntity* filterEntity, const zkClipModel* mdl, const zkMat3& trmAxis,
                           int contentMask, const zkEntity* passEntity);
    // A translation that goes on through every entity refusing the contact
    // (its AllowCollision answers false for the trace that hit it).
    bool TranslationWithPassThrough(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                                    const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                                    const zkEntity* passEntity);
    int Contacts(contactPoint_t* contacts, int maxContacts, const zkVec3& start, const zkVec6& dir, float depth,
                 const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity);
    int Contents(const zkVec3& start, const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                 const zkEntity* passEntity);

    void TranslationModel(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                          const zkMat3& trmAxis, int contentMask, zkCollisionModel* model,
                          const zkVec3& modelOrigin, const zkMat3& modelAxis);
    void RotationModel(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                       const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, zkCollisionModel* model,
                       const zkVec3& modelOrigin, const zkMat3& modelAxis);
    int ContentsModel(const zkVec3& start, const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                      zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis);

    // Null for a null model; the model's cache entry, or null after a
    // warning when it holds no trace model (it then sweeps as a point).
    const trmCache_t* TraceModelForClipModel(const zkClipModel* mdl) const;
    void TraceRenderModel(traceResult_t& results, const zkVec3& start, const zkVec3& end, float radius,
                          const zkMat3& trmAxis, zkClipModel* mdl) const;

    void PrintStatistics();
    void DrawClipModels(const zkVec3& eye, float radius, const zkEntity* passEntity);

    const zkBounds& GetWorldBounds() const { return worldBounds; }
    // The embedded models forget their cache entries (the cache was cleared).
    void DropTraceModels();
    // Loads the default model's box into the cache (again after a restored cache).
    void LoadDefaultModel();
    zkClipModel* DefaultClipModel() { return &defaultClipModel; }
    zkClipModel* TemporaryClipModel() { return &temporaryClipModel; }

    // Query counters, as PrintStatistics shows them.
    int numTranslations = 0;
    int numRotations = 0;
    int numMotions = 0;
    int numRenderModelTraces = 0;
    int numContents = 0;
    int numContacts = 0;

    // The sector of column x and row y, for tests and debugging; null before Init.
    const clipSector_t* Sector(int x, int y) const;

private:
    friend class zkClipModel;

    // Which of the gathered models a translation may stop at.
    enum class candidates_t {
        ALL,
        STATIC_ONLY,   // TranslationStatic without a filter entity: the world and static entities
        UNLESS_REFUSED,  // not those whose entity refuses the contact
    };

    struct cellRange_t {
        int x0, y0, x1, y1;
    };
    cellRange_t CellRange(const zkBounds& bounds) const;
    // Models still linked when the grid goes are left unlinked, never pointing into freed links.
    void DetachLinkedModels();
    // Gathers up to MAX_GATHERED enabled models in the cells of the
    // (already widened) box whose contents meet the mask; marks cleared.
    // When the cells hold too few links to fill the list, only those whose
    // bounds touch the box are gathered (the caller drops the others).
    int GatherModels(const zkBounds& bounds, int contentMask, zkClipModel** list) const;
    int ScanSectors(const cellRange_t& range, int contentMask, zkClipModel** list) const;
    int SearchNearBox(const zkBounds& bounds, const cellRange_t& range, int contentMask, zkClipModel** list) const;
    // Where the sector scan over the range first meets a model linked over
    // the cells `linked`: its place in the scan, or -1 when no sector they
    // share has contents meeting the mask.
    int FirstScannedCell(const cellRange_t& range, const cellRange_t& linked, int contentMask) const;
    int LinksInCells(const cellRange_t& range) const;
    void LinkModel(zkClipModel* model);
    void UnlinkModel(zkClipModel* model);
    void UpdateModelContents(zkClipModel* model);
    static void RecomputeSector(clipSector_t* sector);

    // The world part of a sweep: false when the pass entity is the world (a free move).
    bool WorldTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                          const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                          const zkEntity* passEntity);
    bool WorldRotation(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                       const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                       const zkEntity* passEntity);
    // The entity part of a translation against the gathered candidates.
    void TranslateCandidates(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                             const zkClipModel* mdl, const zkTraceModel* trm, const zkMat3& trmAxis,
                             int contentMask, zkClipModel** list, int count, const zkEntity* filterEntity,
                             candidates_t candidates);
    void RotateCandidates(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                          const zkClipModel* mdl, const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                          zkClipModel** list, int count);
    bool SweepTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                          const zkEntity* filterEntity, const zkClipModel* mdl, const zkMat3& trmAxis,
                          int contentMask, const zkEntity* passEntity, candidates_t candidates);
    bool HugeTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                         const zkMat3& trmAxis) const;

    zkVec3 scale = vec3Zero;
    zkVec3 offset = vec3Zero;
    clipSector_t* clipSectors = nullptr;
    zkBounds worldBounds = zkBounds(vec3Zero, vec3Zero);
    zkClipModel temporaryClipModel;
    zkClipModel defaultClipModel;
    zkBlockAlloc<clipLink_t, LINK_BLOCK> linkAllocator;
    zkClipSearchGrid* searchGrid = nullptr;
    uint64_t linksMade = 0;  // numbers each LinkModel, newest highest
    int linkedModels = 0;    // models linked into the sectors now
    mutable zkEntityListMarks listedEntities;  // the entity search's
};

#endif
