// Particle-system snapshots computed from time alone: cycles, bunching,
// seeds by cycle and diversity, the stop time, skipping, empty systems, and
// a reused snapshot growing when its declaration asks for more particles.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/decl/types/DeclParticle.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelParticle.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "renderer/world/RenderDefinitions.h"
#include "tests/renderer/model/Md5Fixture.h"

namespace {

// Four particles living 1 s, spread over a 16-unit box from their seeds,
// without fades so that every particle alive is drawn.
constexpr const char* PARTICLE_DECLS =
    "particle once.prt { depthHack 0.25 { material textures/drawn count 4 time 1 cycles 1 bunching 0 fadeIn 0 "
    "fadeOut 0 speed 0 } }\n"
    "particle spread.prt { { material textures/drawn count 4 time 1 bunching 1 fadeIn 0 fadeOut 0 speed 0 } }\n"
    "particle together.prt { { material textures/drawn count 4 time 1 bunching 0 fadeIn 0 fadeOut 0 speed 0 } }\n"
    "particle late.prt { { material textures/drawn count 4 time 1 timeOffset 1e30 fadeIn 0 fadeOut 0 speed 0 } }\n"
    "particle early.prt { { material textures/drawn count 4 time 1 timeOffset -1e30 fadeIn 0 fadeOut 0 speed 0 } }\n"
    "particle wide.prt { { material textures/drawn count 4 time 1 bunching 1e30 fadeIn 0 fadeOut 0 speed 0 } }\n"
    "particle backward.prt { { material textures/drawn count 4 time 1 bunching -1e30 fadeIn 0 fadeOut 0 speed 0 } }\n";

void ExpectBounds(const zkBounds& bounds, const zkVec3& min, const zkVec3& max) {
    EXPECT_EQ(bounds.min.x, min.x);
    EXPECT_EQ(bounds.min.z, min.z);
    EXPECT_EQ(bounds.max.y, max.y);
    EXPECT_EQ(bounds.max.z, max.z);
}

class ParticleTest : public Md5Test {
protected:
    void SetUp() override {
        Md5Test::SetUp();
        declManagerLocal.Shutdown();
        AddFile("particles/test.prt", PARTICLE_DECLS);
        declManagerLocal.Init();
        declManagerLocal.AddDeclFolder("particles", ".prt", DECL_PARTICLE);
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        std::vector<zkJointMat> none;
        entity = Entity(none);
        view = View();
    }

    zkRenderModelPrt* Load(const char* name) {
        zkRenderModelPrt* model = new zkRenderModelPrt;
        owned.push_back(model);
        model->InitFromFile(name);
        return model;
    }

    // A snapshot at the view time exists and holds one surface of at most four quads.
    void ExpectOneSurfaceOfAtMostFourQuads(zkRenderModelPrt* model, int viewTime) {
        view.renderView.viewTimeMs = viewTime;
        zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->NumSurfaces(), 1);
        if (snapshot->NumSurfaces() == 1) {
            EXPECT_LE(snapshot->Surface(0)->geometry->numVerts, 4 * 4);
        }
        delete snapshot;
    }

    // The stage-0 vertex positions of a fresh snapshot at a view time.
    std::vector<zkVec3> Positions(zkRenderModelPrt* model, int viewTime) {
        view.renderView.viewTimeMs = viewTime;
        zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
        std::vector<zkVec3> positions;
        if (snapshot != nullptr && snapshot->NumSurfaces() > 0) {
            const triSurface_t* tri = snapshot->Surface(0)->geometry;
            for (int v = 0; v < tri->numVerts; v++) {
                positions.push_back(tri->verts[v].xyz);
            }
        }
        delete snapshot;
        return positions;
    }

    static bool Same(const std::vector<zkVec3>& a, const std::vector<zkVec3>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) {
                return false;
            }
        }
        return true;
    }

    renderEntity_t entity;
    frameView_t view;
};

TEST_F(ParticleTest, CyclesAndBunchingDecideWhichParticlesAreAlive) {
    struct aliveCase_t {
        const char* system;
        int viewTime;
        float stopTime;
        int particles;
    };
    const aliveCase_t cases[] = {
        {"once.prt", 500, 0, 4},       // born together, in their only cycle
        {"once.prt", 1500, 0, 0},      // after the only cycle
        {"together.prt", 1500, 0, 4},  // unlimited cycles
        {"spread.prt", 500, 0, 3},     // ages 500, 250, 0; the last is not born yet
        {"spread.prt", 5200, 0, 4},
        // Stop at 5 s: the particle whose cycle began at 5000 ms is not
        // drawn, the three from before finish their lives.
        {"spread.prt", 5200, 5, 3},
    };
    for (const aliveCase_t& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + std::to_string(c.viewTime));
        zkRenderModelPrt* model = Load(c.system);
        entity.materialParms[8] = c.stopTime;
        view.renderView.viewTimeMs = c.viewTime;
        zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_STREQ(snapshot->Name(), "_ParametricParticle_Snapshot_");
        ASSERT_EQ(snapshot->NumSurfaces(), 1);
        EXPECT_EQ(snapshot->Surface(0)->material, Material("textures/drawn"));
        const triSurface_t* tri = snapshot->Surface(0)->geometry;
        EXPECT_EQ(tri->numVerts, c.particles * 4);
        EXPECT_EQ(tri->numIndexes, c.particles * 6);
        if (c.particles > 0) {
            const int quad[6] = {0, 2, 3, 0, 3, 1};
            for (int i = 0; i < 6; i++) {
                EXPECT_EQ(tri->indexes[6 * (c.particles - 1) + i], 4 * (c.particles - 1) + quad[i]);
            }
        }
        delete snapshot;
    }
}

// Start offsets and birth spreads far beyond any life from a pack still give
// a snapshot every frame.
TEST_F(ParticleTest, FarOffsetsAndSpreadsStillGiveSnapshots) {
    for (const char* system : {"late.prt", "early.prt", "wide.prt", "backward.prt"}) {
        SCOPED_TRACE(system);
        zkRenderModelPrt* model = Load(system);
        for (int viewTime : {0, 500, 100000}) {
            ExpectOneSurfaceOfAtMostFourQuads(model, viewTime);
        }
    }
}

// The entity's time offset and diversity come from map keys: values that
// are no number or far beyond any time still give a snapshot every frame,
// also for the latest view time and with particles spread over the life.
TEST_F(ParticleTest, MapParametersBeyondAnyTimeStillGiveSnapshots) {
    const float values[] = {std::nanf(""), 1e30f, -1e30f, 2.0e6f, -2.0e6f};
    for (const char* system : {"spread.prt", "wide.prt"}) {
        zkRenderModelPrt* model = Load(system);
        for (int parm : {static_cast<int>(MATERIALPARM_TIMEOFFSET), 5}) {
            for (float value : values) {
                for (int viewTime : {0, INT32_MAX}) {
                    SCOPED_TRACE(std::string(system) + " parm " + std::to_string(parm) + " value " +
                                 std::to_string(value) + " time " + std::to_string(viewTime));
                    entity.materialParms[MATERIALPARM_TIMEOFFSET] = 0.0f;
                    entity.materialParms[5] = 0.0f;
                    entity.materialParms[parm] = value;
                    ExpectOneSurfaceOfAtMostFourQuads(model, viewTime);
                }
            }
        }
    }
}

TEST_F(ParticleTest, SeedsFollowTheCycleAndTheDiversity) {
    zkRenderModelPrt* model = Load("together.prt");
    entity.materialParms[5] = 0.25f;
    const std::vector<zkVec3> first = Positions(model, 500);
    ASSERT_EQ(first.size(), 16u);
    // The seed repeats every 32 cycles and changes from one cycle to the next.
    EXPECT_TRUE(Same(first, Positions(model, 32500)));
    EXPECT_FALSE(Same(first, Positions(model, 1500)));
    // Equal diversity gives equal particles, another diversity others.
    EXPECT_TRUE(Same(first, Positions(model, 500)));
    entity.materialParms[5] = 0.5f;
    EXPECT_FALSE(Same(first, Positions(model, 500)));
}

TEST_F(ParticleTest, SkippedOrMissingSystemsGiveNothing) {
    zkRenderModelPrt* model = Load("together.prt");
    r_skipParticles.SetBool(true);
    // The cached snapshot is deleted (the sanitizer reports a leak otherwise).
    EXPECT_EQ(model->InstantiateDynamicModel(&entity, &view, new zkRenderModelStatic), nullptr);
    r_skipParticles.SetBool(false);
    EXPECT_EQ(model->InstantiateDynamicModel(&entity, nullptr, nullptr), nullptr);

    zkRenderModelPrt unattached;
    EXPECT_EQ(unattached.InstantiateDynamicModel(&entity, &view, nullptr), nullptr);
    EXPECT_EQ(unattached.DepthHack(), 0.0f);
    ExpectBounds(unattached.Bounds(nullptr), zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    ExpectBounds(unattached.Bounds(&entity), entity.bounds.min, entity.bounds.max);
}

TEST_F(ParticleTest, SystemsWithoutStagesGiveAnEmptySnapshot) {
    zkRenderModelPrt* model = Load("together.prt");
    zkDeclParticle* decl = const_cast<zkDeclParticle*>(model->particleSystem);
    zkList<zkParticleStage*> saved = decl->stages;
    decl->stages.Clear();
    zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->NumSurfaces(), 0);
    decl->stages = saved;
    delete snapshot;
}

TEST_F(ParticleTest, AReusedSnapshotGrowsWhenTheDeclarationNeedsMoreQuads) {
    zkRenderModelPrt* model = Load("together.prt");
    EXPECT_EQ(Load("once.prt")->DepthHack(), 0.25f);
    view.renderView.viewTimeMs = 500;
    zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
    const triSurface_t* small = snapshot->Surface(0)->geometry;
    ASSERT_EQ(small->numVerts, 16);
    EXPECT_EQ(model->InstantiateDynamicModel(&entity, &view, snapshot), snapshot);
    EXPECT_EQ(snapshot->Surface(0)->geometry, small);

    // As after a reload with more particles: the vertices must not run past
    // the old arrays (the sanitizer would report it).
    zkParticleStage* stage = const_cast<zkParticleStage*>(model->particleSystem->stages[0]);
    stage->count = 64;
    EXPECT_EQ(model->InstantiateDynamicModel(&entity, &view, snapshot), snapshot);
    EXPECT_EQ(snapshot->Surface(0)->geometry->numVerts, 64 * 4);
    stage->count = 4;
    delete snapshot;
}

TEST_F(ParticleTest, TheManagerMakesParticleModelsByExtension) {
    renderModelManagerLocal.Init();
    zkRenderModelPrt* model = dynamic_cast<zkRenderModelPrt*>(renderModelManager->FindModel("spread.prt"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->IsDynamicModel(), DM_CONTINUOUS);
    ASSERT_NE(model->particleSystem, nullptr);
    EXPECT_EQ(model->particleSystem->stages[0]->count, 4);
    EXPECT_EQ(model->particleSystem->stages[0]->bunching, 1.0f);
    renderModelManagerLocal.Shutdown();
}

// The depth hack is the particle system's: the instance the model makes for
// the frame is a plain static model with none of its own.
TEST_F(ParticleTest, ASystemsDepthHackPullsItsEntityTowardTheViewer) {
    for (float* m : {view.worldEntity.modelViewMatrix, view.projectionMatrix}) {
        std::fill(m, m + 16, 0.0f);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
    view.renderView.viewTimeMs = 500;
    frameView_t* savedView = renderSystemLocal.currentView;
    renderSystemLocal.currentView = &view;
    struct Case {
        const char* system;
        float pullIn;
    };
    // The origin's device depth is (1 + 0) / 2 under identity matrices.
    for (const Case& c : {Case{"once.prt", 0.25f * (1.0f - 0.5f)}, Case{"together.prt", 0.0f}}) {
        zkRenderEntityLocal def;
        def.stored = entity;
        def.stored.hModel = Load(c.system);
        def.stored.origin.Set(0.0f, 0.0f, 0.0f);
        ASSERT_NE(R_EntityDefDynamicModel(&def), nullptr) << c.system;
        EXPECT_EQ(def.stored.depthPullIn, c.pullIn) << c.system;
        delete def.cachedDynamicModel;
    }
    renderSystemLocal.currentView = savedView;
}

}  // namespace
