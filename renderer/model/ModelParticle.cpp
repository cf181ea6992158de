/*
 * Turns a particle declaration into quads for one view. InstantiateDynamicModel walks the stages:
 * StageSurface supplies geometry with enough room, BuildStage fills in the vertices of the
 * particles alive at the view's time, and FinishStageGeometry adds indexes and counts. The
 * snapshot travels between caller and model, so its surfaces are reused from one call to the next,
 * while the particles themselves carry no state over.
 */
#include "renderer/model/ModelParticle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclParticle.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"

namespace {

constexpr int PARM_DIVERSITY = 5;
constexpr int PARM_STOP_TIME = 8;
// The diversity parameter spreads over 15 bits of seed.
constexpr float DIVERSITY_SCALE = 32767.0f;
// 31 times 1024 is 31744, so the cycle part of the seed stays within 15 bits and repeats after 32
// cycles.
constexpr int CYCLE_SEED_MASK = 31;
constexpr int CYCLE_SEED_STEP = 1024;
constexpr int PREVIOUS_SEED_MASK = 0x7FFF;
constexpr int QUAD_TRIANGLES[QUAD_INDEXES] = {0, 2, 3, 0, 3, 1};

uint32_t NextSeed(uint32_t seed) {
    return seed * zkRandom::MULTIPLIER + 1u;
}

struct stageTiming_t {
    int stageAge;    // ms
    int stageCycle;
    uint32_t currentSeed;
    uint32_t previousSeed;
};

stageTiming_t StageTiming(const zkParticleStage& stage, const renderEntity_t* entity, int viewTime) {
    stageTiming_t timing;
    // The entity's parameters come from map keys: any float, "nan" too.
    const float age = static_cast<float>(viewTime) + entity->materialParms[MATERIALPARM_TIMEOFFSET] * MS_PER_SECOND -
                      stage.timeOffset * MS_PER_SECOND;
    timing.stageAge = TruncateToInt(age);
    // Needs a nonzero cycleMs, which the caller checks. An age of 4000 ms with cycles of 1500 ms
    // is cycle 2, 1000 ms in. Division truncates toward zero, so an age of -300 is cycle 0 as
    // well.
    timing.stageCycle = timing.stageAge / stage.cycleMs;
    const int base = TruncateToInt(entity->materialParms[PARM_DIVERSITY] * DIVERSITY_SCALE);
    timing.currentSeed = static_cast<uint32_t>(base ^ ((timing.stageCycle & CYCLE_SEED_MASK) * CYCLE_SEED_STEP));
    // Unsigned, so that a late cycle's product wraps instead of overflowing.
    const uint32_t previousCycle = static_cast<uint32_t>(timing.stageCycle) - 1u;
    // Equals the currentSeed of the cycle before. In cycle 33 the current part is (33 & 31) * 1024
    // = 1024 and the previous part is 32 * 1024 & 0x7FFF = 0, just what cycle 32 had as its
    // current part.
    timing.previousSeed = static_cast<uint32_t>(base) ^ ((previousCycle * CYCLE_SEED_STEP) & PREVIOUS_SEED_MASK);
    return timing;
}

// Writes the stage's visible particles; returns the vertex count.
int BuildStage(const zkParticleStage& stage, const renderEntity_t* entity, const frameView_t* view,
               zkDrawVert* verts, int room) {
    const int viewTime = view->renderView.viewTimeMs;
    stageTiming_t timing = StageTiming(stage, entity, viewTime);
    const float lifeMs = stage.time * MS_PER_SECOND;
    const float stopTime = entity->materialParms[PARM_STOP_TIME];
    const int particleRoom = stage.GetQuadCount() * QUAD_VERTS;

    particleInstance_t instance;
    instance.entityAxis = entity->axis;
    std::memcpy(instance.entityShaderParms, entity->materialParms, sizeof(instance.entityShaderParms));
    instance.viewAxis = view->renderView.viewAxis;

    int n = 0;
    // Bunching delays each particle by its share of the life. With a life of 2000 ms, bunching 1
    // and 4 particles, the delays are 0, 500, 1000 and 1500 ms; at stage age 1200, particle 1 is
    // 700 ms old and particle 3 is at -300, not yet born.
    for (int j = 0; j < stage.count; j++) {
        // Reckoned wide: a stage age near the end of the int range minus a bunching offset.
        const int64_t wideAge = static_cast<int64_t>(timing.stageAge) -
                                static_cast<int>(lifeMs * stage.bunching * static_cast<float>(j) /
                                                 static_cast<float>(stage.count));
        const int particleAge = ClampToInt(wideAge);
        const int particleCycle = particleAge / stage.cycleMs;
        // Both seeds advance for every particle, drawn or not.
        timing.currentSeed = NextSeed(timing.currentSeed);
        // Skipping a step for an undrawn particle would change the seeds of all particles after
        // it.
        timing.previousSeed = NextSeed(timing.previousSeed);
        // A cycles value of 0 means no limit; a value of 1 lets only cycle 0 through.
        if (particleCycle < 0 || (stage.cycles != 0.0f && static_cast<float>(particleCycle) >= stage.cycles)) {
            continue;
        }
        // A delayed particle may still be in the cycle the stage has just left. The previous seed
        // is the one it had then, so it keeps its random values to the end of its life.
        const uint32_t seed = particleCycle == timing.stageCycle ? timing.currentSeed : timing.previousSeed;
        const int inCycleAge = particleAge - particleCycle * stage.cycleMs;
        // The difference is the time of birth. With a stop time of 3 s and a view time of 3500 ms,
        // a particle 400 ms old was born at 3100 and is skipped, while one 600 ms old was born at
        // 2900 and lives on. A stop time of 0 means no stop.
        if (stopTime != 0.0f && static_cast<float>(viewTime - inCycleAge) >= stopTime * MS_PER_SECOND) {
            continue;
        }
        const float frac = static_cast<float>(inCycleAge) / lifeMs;
        // Catches unborn particles and the pause when a cycle outlasts the life. Written as a
        // negation so that NaN, from 0 / 0 with a zero life, is rejected too.
        if (!(frac >= 0.0f && frac <= 1.0f)) {
            continue;
        }
        // Tested against a particle's full quad count before BuildParticle writes, because n
        // advances by whatever that call returns.
        if (n + particleRoom > room) {
            break;
        }
        instance.particleIndex = j;
        instance.lifeFraction = frac;
        instance.rng.SetSeed(seed);
        instance.startRng.SetSeed(seed);
        instance.emitterOrigin.Set(0.0f, 0.0f, 0.0f);
        instance.emitterAxis = zkMat3(1, 0, 0, 0, 1, 0, 0, 0, 1);
        instance.ageSeconds = frac * stage.time;
        n += stage.BuildParticle(instance, verts + n);
    }
    return n;
}

void FinishStageGeometry(triSurface_t* tri, int numVerts, const zkBounds& bounds) {
    int numIndexes = 0;
    // Expects whole quads. For 8 vertices the second quad starts at 4 and gets indexes 4 6 7 4 7
    // 5.
    for (int q = 0; q < numVerts; q += QUAD_VERTS) {
        for (const int corner : QUAD_TRIANGLES) {
            tri->indexes[numIndexes++] = q + corner;
        }
    }
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    tri->tangentsDone = false;
    tri->planesDone = false;
    tri->bounds = bounds;
}

}  // namespace

// ---------------------------------------------------------------------------
// zkParticleSnapshot

triSurface_t* zkParticleSnapshot::StageSurface(int stage, const zkMaterial* material, int numVerts,
                                                int numIndexes) {
    if (static_cast<int>(vertexRoom.size()) <= stage) {
        vertexRoom.resize(static_cast<size_t>(stage) + 1, 0);
    }
    int index;
    if (FindSurfaceById(stage, index)) {
        triSurface_t* tri = surfaces[index].geometry;
        // The room is compared with vertexRoom and not with tri->numVerts, which holds just the
        // vertices drawn last time. Indexes need no check of their own, as the caller derives both
        // sizes from the same quad count.
        if (tri != nullptr && vertexRoom[static_cast<size_t>(stage)] >= numVerts) {
            R_FreeTriSurfVertexCaches(tri);
            return tri;
        }
        if (tri != nullptr) {
            R_FreeStaticTriSurf(tri);
        }
    } else {
        index = surfaces.Append({stage, material, nullptr});
    }
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    R_AllocTriSurfPlanes(tri, numIndexes);
    surfaces[index].geometry = tri;
    vertexRoom[static_cast<size_t>(stage)] = numVerts;
    return tri;
}

// ---------------------------------------------------------------------------
// zkRenderModelPrt

void zkRenderModelPrt::InitFromFile(const char* fileName) {
    name = fileName;
    particleSystem = static_cast<const zkDeclParticle*>(declManager->FindType(DECL_PARTICLE, fileName, true));
}

void zkRenderModelPrt::TouchData() {
    particleSystem = static_cast<const zkDeclParticle*>(declManager->FindType(DECL_PARTICLE, name.c_str(), true));
}

int zkRenderModelPrt::Memory() const {
    int total = zkRenderModelStatic::Memory();
    if (particleSystem != nullptr) {
        total += static_cast<int>(sizeof(zkDeclParticle));
        total += particleSystem->stages.Num() * static_cast<int>(sizeof(zkParticleStage*));
    }
    return total;
}

dynamicModelKind_t zkRenderModelPrt::IsDynamicModel() const {
    return DM_CONTINUOUS;
}

zkBounds zkRenderModelPrt::Bounds(const renderEntity_t* entity) const {
    if (particleSystem != nullptr) {
        return particleSystem->bounds;
    }
    if (entity != nullptr) {
        return entity->bounds;
    }
    return zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
}

float zkRenderModelPrt::DepthHack() const {
    return particleSystem != nullptr ? particleSystem->depthHack : 0.0f;
}

// Takes over cachedModel: it is either refilled and returned or deleted, so the caller may go on
// only with the returned pointer. A cached model of another class is replaced.
zkRenderModel* zkRenderModelPrt::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                         zkRenderModel* cachedModel) {
    if (cachedModel != nullptr && !r_useCachedDynamicModels.GetBool()) {
        delete cachedModel;
        cachedModel = nullptr;
    }
    if (entity == nullptr || view == nullptr || r_skipParticles.GetBool() || particleSystem == nullptr) {
        delete cachedModel;
        return nullptr;
    }
    zkParticleSnapshot* snapshot = dynamic_cast<zkParticleSnapshot*>(cachedModel);
    if (snapshot == nullptr) {
        delete cachedModel;
        snapshot = new zkParticleSnapshot;
        snapshot->InitEmpty(SNAPSHOT_NAME);
    }

    const zkList<zkParticleStage*>& stages = particleSystem->stages;
    for (int i = 0; i < stages.Num(); i++) {
        const zkParticleStage& stage = *stages[i];
        // A zero cycleMs would divide by zero in StageTiming and BuildStage.
        if (stage.material == nullptr || stage.cycleMs == 0) {
            continue;
        }
        const int quads = stage.GetQuadCount() * stage.count;
        // The stage's index serves as surface identifier, so a skipped stage does not shift the
        // surfaces of later ones.
        triSurface_t* tri = snapshot->StageSurface(i, stage.material, quads * QUAD_VERTS, quads * QUAD_INDEXES);
        const int numVerts = BuildStage(stage, entity, view, tri->verts, quads * QUAD_VERTS);
        FinishStageGeometry(tri, numVerts, stage.bounds);
    }
    return snapshot;
}
