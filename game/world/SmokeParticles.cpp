// The smoke pool. Render models, particle stages and the render world are
// engine objects whose type information stays in the engine, so this file is
// built without the sanitizer's run-time type check (as the engine accessors
// are).

#include "game/world/SmokeParticles.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/math/Random.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "renderer/RenderWorld.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModel.h"

namespace {

// Two triangles that share the edge from corner 0 to corner 3. Corners are relative to a quad's
// first vertex, so the quad starting at vertex 4 becomes 4, 6, 7 and 4, 7, 5.
constexpr int QUAD_CORNERS[QUAD_INDEXES] = {0, 2, 3, 0, 3, 1};
constexpr float SEED_SCALE = 65535.0f;

// The whole particles of a share of the count, floored and held within lowest..highest.
int CountWithin(float share, int lowest, int highest) {
    const float whole = std::floor(share);
    // Written as a negation so that a share that is not a number also gives the lowest value. What
    // passes this and the next test lies inside the int range, so the cast is defined.
    if (!(whole > static_cast<float>(lowest))) {
        return lowest;
    }
    return whole < static_cast<float>(highest) ? static_cast<int>(whole) : highest;
}

// The warnings of one kind of list walk.
struct walkMessages_t {
    const char* invalidNode;
    const char* invalidNext;  // null: the walk does not look ahead
    const char* cyclic;
};

const walkMessages_t FREE_WALK = {
    "zkSmokeParticles::FreeSmokes: invalid smoke node %p, clearing stage list",
    "zkSmokeParticles::FreeSmokes: invalid smoke next %p, clearing stage list",
    "zkSmokeParticles::FreeSmokes: detected cyclic smoke list, clearing stage list",
};
const walkMessages_t COUNT_WALK = {
    "zkSmokeParticles::UpdateRenderEntity: invalid smoke node %p, clearing stage list",
    nullptr,
    "zkSmokeParticles::UpdateRenderEntity: detected cyclic smoke list, clearing stage list",
};
const walkMessages_t BUILD_WALK = {
    "zkSmokeParticles::UpdateRenderEntity: invalid smoke node %p during build, clearing stage list",
    "zkSmokeParticles::UpdateRenderEntity: invalid smoke next %p during build, clearing stage list",
    "zkSmokeParticles::UpdateRenderEntity: detected cyclic smoke list during build, clearing stage list",
};

enum class recordFate_t { KEEP, EXPIRE };

// Age as a share of the stage's life: 0 at emission, 1 when it is over, so a record 500 ms old in
// a two second stage gives 0.25. Needs a stage time other than zero, which EmitSmoke ensures by
// skipping stages without a positive time.
float LifeFraction(const zkSmokeRecord& record, const zkParticleStage& stage, int now) {
    return static_cast<float>(now - record.startTime) / (stage.time * MS_PER_SECOND);
}

}  // namespace

zkSmokeParticles::zkSmokeParticles()
    : isInitialized(false), poolRenderEntity(), poolEntityHandle(-1), smokeRecords(), freeList(nullptr),
      liveCount(0), lastBuildTime(-1) {
    liveStages.SetGranularity(STAGE_GRANULARITY);
}

zkSmokeParticles::~zkSmokeParticles() = default;

// Compares addresses as integers because ordering pointers into unrelated memory has no defined
// result in C++. Null falls below the array, and the remainder test rejects a pointer into the
// middle of a record.
bool zkSmokeParticles::IsValidRecord(const zkSmokeRecord* record) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(record);
    const uintptr_t first = reinterpret_cast<uintptr_t>(smokeRecords);
    const uintptr_t end = first + sizeof(smokeRecords);
    return address >= first && address < end && (address - first) % sizeof(zkSmokeRecord) == 0;
}

// ---------------------------------------------------------------------------
// Map start and end

void zkSmokeParticles::Init() {
    // A second Init must free the old entity first: CreateRenderEntity zeroes the structure and
    // overwrites the handle, and both the model and the entity would be lost.
    if (isInitialized) {
        FreeRenderEntity();
        isInitialized = false;
    }
    ChainFreeRecords();
    liveStages.Clear();
    CreateRenderEntity();
    lastBuildTime = -1;
    isInitialized = true;
}

void zkSmokeParticles::Shutdown() {
    FreeRenderEntity();
    isInitialized = false;
}

void zkSmokeParticles::FreeRenderEntity() {
    if (poolEntityHandle != -1) {
        if (gameRenderWorld != nullptr) {
            gameRenderWorld->FreeEntityDef(poolEntityHandle);
        }
        poolEntityHandle = -1;
    }
    if (poolRenderEntity.hModel != nullptr) {
        if (renderModelManager != nullptr) {
            renderModelManager->FreeModel(poolRenderEntity.hModel);
        }
        poolRenderEntity.hModel = nullptr;
    }
}

// Overwrites the links of records still on stage lists, so the stage entries have to be cleared
// along with it, as Init does.
void zkSmokeParticles::ChainFreeRecords() {
    for (int i = 0; i < MAX_SMOKES - 1; i++) {
        smokeRecords[i].next = &smokeRecords[i + 1];
    }
    smokeRecords[MAX_SMOKES - 1].next = nullptr;
    freeList = &smokeRecords[0];
    liveCount = 0;
}

void zkSmokeParticles::CreateRenderEntity() {
    std::memset(&poolRenderEntity, 0, sizeof(poolRenderEntity));
    poolRenderEntity.axis.Identity();
    for (int i = 0; i < 4; i++) {
        poolRenderEntity.materialParms[i] = 1.0f;
    }
    poolRenderEntity.hModel = renderModelManager != nullptr ? renderModelManager->AllocModel() : nullptr;
    if (poolRenderEntity.hModel != nullptr) {
        poolRenderEntity.hModel->InitEmpty(MODEL_NAME);
    }
    poolRenderEntity.castsNoShadow = true;
    poolRenderEntity.spareFlag = true;
    poolRenderEntity.bounds = zkBounds(zkVec3(-ENTITY_EXTENT, -ENTITY_EXTENT, -ENTITY_EXTENT),
                                       zkVec3(ENTITY_EXTENT, ENTITY_EXTENT, ENTITY_EXTENT));
    poolRenderEntity.modelCallback = &zkSmokeParticles::RenderCallback;
    poolEntityHandle = gameRenderWorld != nullptr ? gameRenderWorld->AddEntityDef(&poolRenderEntity) : -1;
}

// ---------------------------------------------------------------------------
// Emission

bool zkSmokeParticles::EmitSmoke(const zkDecl* smoke, int startTime, float diversity, const zkVec3& origin,
                                 const zkMat3& axis) {
    // Keeps no state per effect: the caller repeats the call with the same start time, and the
    // clock alone decides which particle indexes fell due in the last tic. Skipped calls are
    // therefore not made up for later.
    const int now = gameLocal.time;
    if (smoke == nullptr || !gameLocal.isNewClientFrame || gameLocal.localClientNum < 0 || startTime > now) {
        return false;
    }
    const zkDeclParticle* particles = static_cast<const zkDeclParticle*>(smoke);
    if (gameRenderWorld != nullptr) {
        gameRenderWorld->EmitParticleSystemHook(particles, now - startTime, diversity, origin, axis);
    }
    // Shared by all stages of the call: EmitStage advances it by reference, so a later stage
    // continues the sequence instead of repeating the earlier one's seeds.
    int seed = static_cast<int>(diversity * SEED_SCALE);
    bool result = false;
    for (int s = 0; s < particles->stages.Num(); s++) {
        const zkParticleStage* stage = particles->stages[s];
        if (stage == nullptr || stage->cycleMs == 0 || stage->material == nullptr || stage->time <= 0.0f) {
            continue;
        }
        // Time since the stage began, split below into whole cycles and a remainder. With a cycle
        // of 1000 ms, a delta of 2300 is cycle 2 with 300 ms gone.
        const int delta = now - SecondsToMs(stage->timeOffset) - startTime;
        const int cycle = delta / stage->cycleMs;
        // Zero cycles means no limit. With a limit of 3, cycles 0 to 2 run and cycle 3 is skipped
        // without setting the result, which is how the effect reports its end.
        if (stage->cycles != 0.0f && static_cast<float>(cycle + 1) > stage->cycles) {
            continue;
        }
        const int inCycle = delta - cycle * stage->cycleMs;
        const float lifeShare = static_cast<float>(inCycle) * 0.001f / stage->time;
        // Before the stage's offset has passed, or in the pause after the particles' life, nothing
        // is due; the result is still true because a later call may emit.
        if (lifeShare < 0.0f || lifeShare > 1.0f) {
            result = true;
            continue;
        }
        const int total = stage->count;
        // The part of the life over which the count is spread. It is held to at least one tic,
        // which keeps the divisions below from dividing by zero.
        int span = PeriodMs(static_cast<float>(SecondsToMs(stage->time)) * stage->bunching);
        span = span < EMIT_TIC_MS ? EMIT_TIC_MS : span;
        const int t = inCycle < EMIT_TIC_MS ? EMIT_TIC_MS : inCycle;
        const float f = static_cast<float>(t) / static_cast<float>(span);
        const float tic = static_cast<float>(EMIT_TIC_MS) / static_cast<float>(span);
        // Clamped before the conversion: a long life with little bunching puts the share far past
        // the count, beyond the int range.
        const int nowCount = CountWithin(static_cast<float>(total) * f, 0, total);
        // The indexes due are those after prevCount up to nowCount. With 100 particles over 1000
        // ms, at 500 ms f is 0.5 and tic 0.016: nowCount is 50, prevCount 48, and particles 49 and
        // 50 are emitted.
        const int prevCount = CountWithin(static_cast<float>(total) * (f - tic), -1, total);
        result = true;
        // Both ends of the tic lie past the span, so this cycle's particles are all out. When only
        // f is past it, the stage still runs and emits the rest up to total.
        if (f > 1.0f && f - tic > 1.0f) {
            continue;
        }
        const int stageIndex = FindOrAddStage(stage);
        if (!EmitStage(stageIndex, seed, origin, axis, now, prevCount + 1, nowCount)) {
            return true;
        }
    }
    return result;
}

int zkSmokeParticles::FindOrAddStage(const zkParticleStage* stage) {
    for (int i = 0; i < liveStages.Num(); i++) {
        if (liveStages[i].stage == stage) {
            return i;
        }
    }
    return liveStages.Append(zkSmokeStageEntry{stage, nullptr});
}

bool zkSmokeParticles::EmitStage(int stageIndex, int& seed, const zkVec3& origin, const zkMat3& axis, int now,
                                 int first, int last) {
    for (int index = first; index <= last; index++) {
        if (freeList == nullptr) {
            gameLocal.Printf("zkSmokeParticles::EmitSmoke: no free smokes with %d active stages\n",
                             liveStages.Num());
            return false;
        }
        zkSmokeRecord* record = freeList;
        freeList = record->next;
        liveCount++;
        record->particleIndex = index;
        record->axis = axis;
        record->origin = origin;
        record->randomSeed = seed;
        record->startTime = now;
        record->next = liveStages[stageIndex].firstRecord;
        liveStages[stageIndex].firstRecord = record;
        // Stepped as unsigned, where overflow wraps; signed overflow would be undefined. The next
        // particle gets the next seed of the sequence.
        seed = static_cast<int>(static_cast<uint32_t>(seed) * zkRandom::MULTIPLIER + 1u);
    }
    return true;
}

// ---------------------------------------------------------------------------
// List walks and expiry

namespace {

// Walks the entry's list under the pool's guards, unlinking the records the
// visit expires (handed to release). False when the list was found damaged:
// its head is then cleared and its records stay out of circulation.
template <class Visit, class Release>
bool WalkStage(const zkSmokeParticles& pool, zkSmokeStageEntry& entry, const walkMessages_t& messages, Visit visit,
               Release release) {
    // Points at the pointer that leads to the current record, either the head or a predecessor's
    // next, so unlinking needs no special case for the first record.
    zkSmokeRecord** link = &entry.firstRecord;
    int steps = 0;
    while (*link != nullptr) {
        zkSmokeRecord* record = *link;
        const char* damage = nullptr;
        const void* culprit = nullptr;
        // The record's own address is checked before its next is read. The step count comes last:
        // more steps than there are distinct records can only mean that one was visited twice.
        if (!pool.IsValidRecord(record)) {
            damage = messages.invalidNode;
            culprit = record;
        } else if (messages.invalidNext != nullptr && record->next != nullptr && !pool.IsValidRecord(record->next)) {
            damage = messages.invalidNext;
            culprit = record->next;
        } else if (++steps > zkSmokeParticles::MAX_SMOKES) {
            damage = messages.cyclic;
        }
        if (damage != nullptr) {
            gameLocal.Warning(damage, culprit);
            // The dropped records are not put on the free list, since a damaged list can't tell
            // which are its own; liveCount goes on including them until Init resets it.
            entry.firstRecord = nullptr;
            return false;
        }
        // The link is moved past the record before release, because ReleaseRecord overwrites next
        // with the free list's head. The link variable then stays where it is, already leading to
        // the following record.
        if (visit(*record) == recordFate_t::EXPIRE) {
            *link = record->next;
            release(record);
        } else {
            link = &record->next;
        }
    }
    return true;
}

}  // namespace

void zkSmokeParticles::ReleaseRecord(zkSmokeRecord* record) {
    record->next = freeList;
    freeList = record;
    liveCount--;
}

void zkSmokeParticles::FreeStageRecords(zkSmokeStageEntry& entry, int now) {
    const zkParticleStage* stage = entry.stage;
    WalkStage(
        *this, entry, FREE_WALK,
        [stage, now](const zkSmokeRecord& record) {
            return stage != nullptr && LifeFraction(record, *stage, now) >= 1.0f ? recordFate_t::EXPIRE
                                                                                   : recordFate_t::KEEP;
        },
        [this](zkSmokeRecord* record) { ReleaseRecord(record); });
}

void zkSmokeParticles::FreeSmokes() {
    const int now = gameLocal.time;
    for (int i = 0; i < liveStages.Num();) {
        FreeStageRecords(liveStages[i], now);
        // True both for a list whose records have all expired and for one cleared as damaged. The
        // index stays put after a removal so that the entry that takes the slot is not skipped.
        if (liveStages[i].firstRecord == nullptr) {
            liveStages.RemoveIndex(i);
        } else {
            i++;
        }
    }
}

// ---------------------------------------------------------------------------
// Model build

bool zkSmokeParticles::RenderCallback(renderEntity_t* renderEnt, const frameView_t* view) {
    if (gameLocal.smokeParticles == nullptr) {
        return true;
    }
    return gameLocal.smokeParticles->UpdateRenderEntity(renderEnt, view);
}

// Also records the build: the first view of a given time rebuilds and later ones with the same
// time don't, unless updating for a capture. When a single smoke view is not forced, view number 0
// always rebuilds and leaves lastBuildTime alone.
bool zkSmokeParticles::ViewNeedsBuild(const frameView_t* view) {
    if (!g_forceSingleSmokeView.GetBool() && view->renderView.viewNumber == 0) {
        return true;
    }
    if (view->renderView.viewTimeMs == lastBuildTime && !view->renderView.updateForCapture) {
        return false;
    }
    lastBuildTime = view->renderView.viewTimeMs;
    return true;
}

bool zkSmokeParticles::UpdateRenderEntity(renderEntity_t* renderEnt, const frameView_t* view) {
    // Runs before the view is tested, so a call without a view does not leave the last view's
    // surfaces in the model.
    if (renderEnt->hModel != nullptr) {
        renderEnt->hModel->InitEmpty(MODEL_NAME);
    }
    if (view == nullptr || !ViewNeedsBuild(view)) {
        return false;
    }
    const int now = gameLocal.time;
    for (int i = 0; i < liveStages.Num();) {
        if (BuildStageSurface(liveStages[i], renderEnt, view, now)) {
            i++;
        } else {
            liveStages.RemoveIndex(i);
        }
    }
    return true;
}

int zkSmokeParticles::CountStageRecords(zkSmokeStageEntry& entry) {
    int count = 0;
    const bool intact = WalkStage(
        *this, entry, COUNT_WALK,
        [&count](const zkSmokeRecord&) {
            count++;
            return recordFate_t::KEEP;
        },
        [](zkSmokeRecord*) {});
    return intact ? count : -1;
}

bool zkSmokeParticles::BuildStageSurface(zkSmokeStageEntry& entry, renderEntity_t* renderEnt,
                                         const frameView_t* view, int now) {
    if (entry.stage == nullptr) {
        gameLocal.Warning("zkSmokeParticles::UpdateRenderEntity: null stage pointer, removing active stage");
        return false;
    }
    const zkParticleStage& stage = *entry.stage;
    zkRenderModel* model = renderEnt->hModel;
    if (stage.material == nullptr || model == nullptr) {
        return true;
    }
    const int count = CountStageRecords(entry);
    if (count <= 0) {
        return false;
    }
    // An upper bound, since records that expire during the build are counted too. Three records at
    // two quads each reserve 6 quads: 24 vertices and 36 indexes.
    const int quads = count * stage.GetQuadCount();
    triSurface_t* tri = model->AllocSurfaceTriangles(quads * QUAD_VERTS, quads * QUAD_INDEXES);
    tri->numIndexes = quads * QUAD_INDEXES;
    tri->bounds = zkBounds(zkVec3(-SURFACE_EXTENT, -SURFACE_EXTENT, -SURFACE_EXTENT),
                           zkVec3(SURFACE_EXTENT, SURFACE_EXTENT, SURFACE_EXTENT));
    tri->numVerts = 0;
    if (!BuildStageVerts(entry, tri, quads * QUAD_VERTS, renderEnt, view, now)) {
        model->FreeSurfaceTriangles(tri);
        return false;
    }
    if (tri->numVerts == 0) {
        model->FreeSurfaceTriangles(tri);
        return entry.firstRecord != nullptr;
    }
    int numIndexes = 0;
    // Runs over the vertices written, which may be fewer than reserved, so no index refers to an
    // unfilled one.
    for (int v = 0; v + QUAD_VERTS <= tri->numVerts; v += QUAD_VERTS) {
        for (const int corner : QUAD_CORNERS) {
            tri->indexes[numIndexes++] = v + corner;
        }
    }
    tri->numIndexes = numIndexes;
    model->AddSurface(renderModelSurface_t{0, stage.material, tri});
    return true;
}

bool zkSmokeParticles::BuildStageVerts(zkSmokeStageEntry& entry, triSurface_t* tri, int vertexRoom,
                                       const renderEntity_t* renderEnt, const frameView_t* view, int now) {
    const zkParticleStage& stage = *entry.stage;
    // Each particle is checked to fit before the stage writes it: a count
    // that disagrees with the records found stops the build before any
    // vertex lands past the surface.
    const int particleVerts = stage.GetQuadCount() * QUAD_VERTS;
    particleInstance_t instance;
    instance.entityAxis = renderEnt->axis;
    std::memcpy(instance.entityShaderParms, renderEnt->materialParms, sizeof(instance.entityShaderParms));
    instance.viewAxis = view->renderView.viewAxis;
    return WalkStage(
        *this, entry, BUILD_WALK,
        [&](const zkSmokeRecord& record) {
            // The build can meet expired records that FreeSmokes has not yet collected; they go
            // back to the pool here.
            const float frac = LifeFraction(record, stage, now);
            if (frac >= 1.0f) {
                return recordFate_t::EXPIRE;
            }
            if (tri->numVerts + particleVerts > vertexRoom) {
                gameLocal.Error("zkSmokeParticles::UpdateRenderEntity: miscounted verts");
            }
            instance.particleIndex = record.particleIndex;
            instance.lifeFraction = frac;
            // Both generators restart from the stored seed at each build, so a particle's random
            // variations repeat from frame to frame instead of flickering.
            instance.rng.SetSeed(static_cast<uint32_t>(record.randomSeed));
            instance.startRng.SetSeed(static_cast<uint32_t>(record.randomSeed));
            instance.emitterOrigin = record.origin;
            instance.emitterAxis = record.axis;
            instance.ageSeconds = frac * stage.time;
            const int written = stage.BuildParticle(instance, tri->verts + tri->numVerts);
            if (written < 0 || written > particleVerts) {
                gameLocal.Error("zkSmokeParticles::UpdateRenderEntity: miscounted verts");
            }
            tri->numVerts += written;
            return recordFate_t::KEEP;
        },
        [this](zkSmokeRecord* record) { ReleaseRecord(record); });
}
