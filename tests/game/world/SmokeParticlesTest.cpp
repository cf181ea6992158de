// The smoke pool: what an emission call emits and reports, running out of
// records, expiry, the guards on damaged lists and the model built for a
// view.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/decl/types/DeclParticle.h"
#include "game/GameCVars.h"
#include "game/world/SmokeParticles.h"
#include "renderer/ViewRecords.h"
#include "tests/game/props/GlassFixture.h"

namespace {

// Stands in for the stage's material; the pool only hands it to the model.
const zkMaterial* const SOME_MATERIAL = reinterpret_cast<const zkMaterial*>(&SOME_MATERIAL);

// A stage whose particles are one quad at the record's origin, the particle
// index in the first vertex's s and its seed in t; it can be told to claim
// more vertices than it wrote.
class QuadStage : public zkParticleStage {
public:
    // One quad makes four vertices, so a surface needs four times as many vertices as it has live
    // records.
    int GetQuadCount() const override { return 1; }
    // Puts the four vertices at the emitter origin plus 0, 1, 2 and 3 in x, so the first one tells
    // where the particle was emitted. The return value is whatever the test claims, not the number
    // written.
    int BuildParticle(particleInstance_t& instance, zkDrawVert* verts) const override {
        for (int i = 0; i < 4; i++) {
            verts[i] = zkDrawVert{};
            verts[i].xyz = instance.emitterOrigin + zkVec3(static_cast<float>(i), 0, 0);
        }
        verts[0].st.Set(static_cast<float>(instance.particleIndex), static_cast<float>(instance.rng.GetSeed()));
        built.push_back(instance.particleIndex);
        return claimedVerts;
    }
    int claimedVerts = 4;
    // Mutable because BuildParticle is const. It keeps the order in which particles were built,
    // and its length tells how many were written before a build stopped.
    mutable std::vector<int> built;
};

// A stage that emits over a cycle: particles live lifeSeconds, the cycle lasts cycleMs.
QuadStage* MakeStage(int count, float lifeSeconds, int cycleMs, float cycles = 0.0f, float bunching = 1.0f) {
    // The caller owns the stage until it goes to Decl. Zero cycles means the effect repeats
    // without end. Bunching scales the span in which the particles come out: 1 spreads them over
    // the whole life, and 0.016 with a life of one second lets them all out within 16 ms.
    auto* stage = new QuadStage;
    stage->material = SOME_MATERIAL;
    stage->count = count;
    stage->time = lifeSeconds;
    stage->cycleMs = cycleMs;
    stage->cycles = cycles;
    stage->bunching = bunching;
    return stage;
}

class SmokePool : public glasstest::GlassTest {
protected:
    void SetUp() override {
        GlassTest::SetUp();
        StartTinyMap();
        // The pool belongs to the game and is there once the map has started, so it is fetched
        // after the start.
        pool = gameLocal.smokeParticles;
        view = std::make_unique<frameView_t>();
        view->renderView.viewAxis.Identity();
    }

    // A declaration of the stages (owned by it).
    zkDeclParticle& Decl(std::vector<QuadStage*> stages) {
        // Each declaration is held by its own pointer, so the returned reference stays good when
        // the vector grows. They are kept until the fixture ends because the pool's stages point
        // at the stages inside them.
        decls.push_back(std::make_unique<zkDeclParticle>());
        for (QuadStage* stage : stages) {
            decls.back()->stages.Append(stage);
        }
        return *decls.back();
    }

    bool Emit(const zkDeclParticle& decl, int startTime, const zkVec3& origin = vec3Zero) {
        return pool->EmitSmoke(&decl, startTime, 0.5f, origin, mat3Identity);
    }

    // The particle indexes of the stage's live records, newest first.
    std::vector<int> LiveIndexes(int stageIndex) const {
        std::vector<int> indexes;
        // New records go in at the head of the list, so the walk runs from the newest to the
        // oldest.
        for (const zkSmokeRecord* r = pool->GetStage(stageIndex).firstRecord; r != nullptr; r = r->next) {
            indexes.push_back(r->particleIndex);
        }
        return indexes;
    }

    // The cast relies on the glass fixture making the models. After Shutdown hModel is null, so
    // this must not be called then.
    glasstest::ShardModel& PoolModel() const {
        return *static_cast<glasstest::ShardModel*>(pool->GetRenderEntity().hModel);
    }

    bool Build(int viewNumber, int viewTime) {
        view->renderView.viewNumber = viewNumber;
        view->renderView.viewTimeMs = viewTime;
        // The pool gets a copy of the entity, but the copy shares the model pointer, so the
        // surfaces built can be read through PoolModel.
        renderEntity_t copy = pool->GetRenderEntity();
        return pool->UpdateRenderEntity(&copy, view.get());
    }

    zkSmokeParticles* pool = nullptr;
    std::unique_ptr<frameView_t> view;
    std::vector<std::unique_ptr<zkDeclParticle>> decls;
};

TEST_F(SmokePool, MapStartFreesEveryRecordAndAddsOneRenderEntityOverTheWholeWorld) {
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->IsInitialized());
    EXPECT_EQ(pool->GetLiveCount(), 0);
    // Both the head and the length are checked: the chain starts at record 0 and holds all
    // MAX_SMOKES records, so none was lost while linking.
    EXPECT_EQ(pool->FreeListHead(), &pool->Records()[0]);
    int chained = 0;
    for (const zkSmokeRecord* r = pool->FreeListHead(); r != nullptr; r = r->next) {
        chained++;
    }
    EXPECT_EQ(chained, zkSmokeParticles::MAX_SMOKES);
    const renderEntity_t& ent = pool->GetRenderEntity();
    EXPECT_NE(pool->GetRenderEntityHandle(), -1);
    EXPECT_EQ(ent.bounds.min, zkVec3(-200000, -200000, -200000));
    EXPECT_EQ(ent.bounds.max, zkVec3(200000, 200000, 200000));
    EXPECT_EQ(ent.modelCallback, &zkSmokeParticles::RenderCallback);
    EXPECT_TRUE(ent.castsNoShadow);
    EXPECT_EQ(ent.materialParms[3], 1.0f);
    ASSERT_NE(ent.hModel, nullptr);
    EXPECT_EQ(PoolModel().names.back(), "_SmokeParticle_Snapshot_");
    // The render world must have been given the model too; an entity registered before its model
    // was set would differ here.
    EXPECT_EQ(renderWorld.entityDefs.at(pool->GetRenderEntityHandle()).hModel, ent.hModel);

    pool->Shutdown();
    EXPECT_FALSE(pool->IsInitialized());
    EXPECT_EQ(pool->GetRenderEntityHandle(), -1);
    EXPECT_EQ(pool->GetRenderEntity().hModel, nullptr);
    EXPECT_EQ(models.freed.size(), 1u);
}

TEST_F(SmokePool, AnEmissionReportsWhetherTheEffectWillStillEmit) {
    // 100 particles over a 1000 ms span, a cycle of 1000 ms; gameLocal.time is the call's "now".
    const struct {
        const char* name;
        float life;
        int cycleMs;
        float cycles;
        int msIntoEffect;
        bool result;
        std::vector<int> emitted;  // newest first
    } cases[] = {
        {"under 16 ms into a cycle: never index 0", 1.0f, 1000, 0.0f, 5, true, {1}},
        {"half way: the two of the last tic", 1.0f, 1000, 0.0f, 500, true, {50, 49}},
        {"a finished stage", 1.0f, 1000, 1.0f, 1500, false, {}},
        {"between emissions of an endless cycle", 0.5f, 1000, 0.0f, 700, true, {}},
        {"the second cycle starts at index 1 again", 1.0f, 1000, 0.0f, 1005, true, {1}},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty pool; otherwise the stage at index 0 would be one left
        // from the case before.
        pool->Init();
        const zkDeclParticle& decl = Decl({MakeStage(100, c.life, c.cycleMs, c.cycles)});
        const int start = gameLocal.time - c.msIntoEffect;
        EXPECT_EQ(Emit(decl, start), c.result) << c.name;
        std::vector<int> emitted;
        // A call that emits nothing leaves no stage behind, so there is no stage 0 to read from.
        if (pool->GetNumStages() > 0) {
            emitted = LiveIndexes(0);
        }
        EXPECT_EQ(emitted, c.emitted) << c.name;
        EXPECT_EQ(pool->GetLiveCount(), static_cast<int>(c.emitted.size())) << c.name;
    }
}

// A stage living two million seconds with no bunching, a thousand million ms into its cycle: the
// share of its count is far beyond the int range, and every particle of the cycle is out.
TEST_F(SmokePool, AShareFarPastTheCountEmitsNothingMoreAndStillReportsMore) {
    const zkDeclParticle& decl = Decl({MakeStage(100, 2.0e6f, 2000000000, 0.0f, 0.0f)});
    // True although nothing came out: with zero cycles the effect starts over in time. A start
    // time of a thousand million ms ago still fits an int; the share worked out from it does not.
    EXPECT_TRUE(Emit(decl, gameLocal.time - 1000000000));
    EXPECT_EQ(pool->GetLiveCount(), 0);
}

TEST_F(SmokePool, NothingIsEmittedBeforeTheStartOnAnOldFrameOrWithoutALocalClient) {
    const zkDeclParticle& decl = Decl({MakeStage(100, 1.0f, 1000)});
    // Each refusal changes a single condition and sets it right again afterwards, so every false
    // has one cause.
    EXPECT_FALSE(pool->EmitSmoke(nullptr, gameLocal.time, 0.0f, vec3Zero, mat3Identity));
    EXPECT_FALSE(Emit(decl, gameLocal.time + 1));
    gameLocal.isNewClientFrame = false;
    EXPECT_FALSE(Emit(decl, gameLocal.time - 500));
    gameLocal.isNewClientFrame = true;
    gameLocal.localClientNum = -1;
    EXPECT_FALSE(Emit(decl, gameLocal.time - 500));
    gameLocal.localClientNum = 0;
    EXPECT_EQ(pool->GetLiveCount(), 0);
    // The same call with all conditions met emits two records, which shows that the refusals were
    // not due to the declaration.
    EXPECT_TRUE(Emit(decl, gameLocal.time - 500));
    EXPECT_EQ(pool->GetLiveCount(), 2);
}

TEST_F(SmokePool, RecordsCarryTheEmissionAndSeedsFollowTheGeneratorStep) {
    const zkDeclParticle& decl = Decl({MakeStage(100, 1.0f, 1000)});
    const zkVec3 origin(10, 20, 30);
    ASSERT_TRUE(pool->EmitSmoke(&decl, gameLocal.time - 500, 0.5f, origin, mat3Identity));
    const zkSmokeRecord* newest = pool->GetStage(0).firstRecord;
    ASSERT_NE(newest, nullptr);
    const zkSmokeRecord* oldest = newest->next;
    ASSERT_NE(oldest, nullptr);
    // 0.5 * 65535 is 32767.5, cut to 32767. The first particle let out takes this seed as it is
    // and the next one takes the generator's following value.
    const int seed = static_cast<int>(0.5f * 65535.0f);
    EXPECT_EQ(oldest->randomSeed, seed);
    // Compared as unsigned, because 32767 * 69069 + 1 is 2263183924, which is beyond a signed int
    // but wraps properly in 32 bits.
    EXPECT_EQ(static_cast<uint32_t>(newest->randomSeed), static_cast<uint32_t>(seed) * 69069u + 1u);
    EXPECT_EQ(newest->origin, origin);
    // A record's start is the moment it was emitted and not the effect's start 500 ms earlier,
    // since its life is counted from here.
    EXPECT_EQ(newest->startTime, gameLocal.time);
}

TEST_F(SmokePool, The10001stParticleIsRefusedAndTheCallStillReportsMore) {
    // Each stage lets all 4096 particles out in its first tic (indexes 1 to 4096).
    std::vector<QuadStage*> stages;
    // Two stages take 8192 records, which leaves 1808 of the 10000 for the third. It runs dry part
    // way, so the call stops there and the fourth stage is not entered.
    for (int i = 0; i < 4; i++) {
        stages.push_back(MakeStage(zkParticleStage::MAX_COUNT, 1.0f, 1000, 0.0f, 0.016f));
    }
    const zkDeclParticle& decl = Decl(stages);
    TestHost().common.Clear();
    // True even though the pool ran out: a refused particle does not mean that the effect has
    // finished.
    EXPECT_TRUE(Emit(decl, gameLocal.time));
    EXPECT_EQ(pool->GetLiveCount(), zkSmokeParticles::MAX_SMOKES);
    EXPECT_EQ(pool->FreeListHead(), nullptr);
    EXPECT_EQ(pool->GetNumStages(), 3) << "the fourth stage is never reached";
    EXPECT_NE(Output().find("zkSmokeParticles::EmitSmoke: no free smokes with 3 active stages\n"), std::string::npos)
        << Output();
}

TEST_F(SmokePool, ExpiredRecordsReturnToTheFreeListAndEmptyStagesGo) {
    QuadStage* shortLived = MakeStage(100, 0.1f, 1000);
    QuadStage* longLived = MakeStage(100, 1.0f, 1000);
    const zkDeclParticle& decl = Decl({shortLived, longLived});
    // 50 ms in: the short-lived stage has let out indexes 35 to 50, the long-lived one 4 and 5.
    ASSERT_TRUE(Emit(decl, gameLocal.time - 50));
    ASSERT_EQ(pool->GetNumStages(), 2);
    // The short-lived stage lets out one particle per ms, 16 in the last tic, and the long-lived
    // one a particle every 10 ms, 2 in the same tic: 18 together.
    EXPECT_EQ(pool->GetLiveCount(), 18);
    // At 99 ms the short-lived records are still one ms short of their 100 ms life. The next ms
    // makes their age equal to it, and that is enough for them to go.
    gameLocal.time += 99;
    pool->FreeSmokes();
    EXPECT_EQ(pool->GetLiveCount(), 18) << "a record goes when its whole life has passed";
    gameLocal.time += 1;
    pool->FreeSmokes();
    ASSERT_EQ(pool->GetNumStages(), 1);
    // The emptied stage was at index 0, so the remaining one moves up; an index must not be kept
    // across FreeSmokes.
    EXPECT_EQ(pool->GetStage(0).stage, longLived);
    EXPECT_EQ(LiveIndexes(0), (std::vector<int>{5, 4}));
    gameLocal.time += 1000;
    pool->FreeSmokes();
    EXPECT_EQ(pool->GetNumStages(), 0);
    EXPECT_EQ(pool->GetLiveCount(), 0);
    int chained = 0;
    // The walk stops just past MAX_SMOKES, so a free list with a loop in it fails the count below
    // and does not hang the test.
    for (const zkSmokeRecord* r = pool->FreeListHead(); r != nullptr && chained <= zkSmokeParticles::MAX_SMOKES;
         r = r->next) {
        chained++;
    }
    EXPECT_EQ(chained, zkSmokeParticles::MAX_SMOKES);
}

// One damage done to a stage's list of two live records (a newer, b older).
struct listDamage_t {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to; whatever a damage
    // needs has to come in as an argument.
    void (*damage)(zkSmokeParticles& pool, zkSmokeRecord& a, zkSmokeRecord& b);
    const char* freeWarning;
    const char* buildWarning;
};

// Only its address matters: it gives a pointer that certainly lies in none of the pool's records.
int outsideThePool = 0;

// The two warnings differ for a bad next because freeing checks the link before following it,
// while building notices the bad record on reaching it. A bad head is reported as a node by both.
const listDamage_t DAMAGES[] = {
    {"a next outside the pool",
     [](zkSmokeParticles&, zkSmokeRecord& a, zkSmokeRecord&) {
         a.next = reinterpret_cast<zkSmokeRecord*>(&outsideThePool);
     },
     "invalid smoke next", "invalid smoke node"},
    {"a next off a record boundary",
     [](zkSmokeParticles&, zkSmokeRecord& a, zkSmokeRecord& b) {
         // Four bytes into record b is still inside the pool, so a plain range test would let it
         // through; only a check for the start of a record catches it.
         a.next = reinterpret_cast<zkSmokeRecord*>(reinterpret_cast<char*>(&b) + 4);
     },
     "invalid smoke next", "invalid smoke node"},
    {"a head off a record boundary",
     [](zkSmokeParticles& pool, zkSmokeRecord& a, zkSmokeRecord&) {
         pool.SetStageHead(0, reinterpret_cast<zkSmokeRecord*>(reinterpret_cast<char*>(&a) + 8));
     },
     "invalid smoke node", "invalid smoke node"},
    {"a cycle", [](zkSmokeParticles&, zkSmokeRecord& a, zkSmokeRecord& b) { b.next = &a; },
     "detected cyclic smoke list", "detected cyclic smoke list"},
};

TEST_F(SmokePool, ADamagedListIsDroppedWithAWarningWhenRecordsAreFreed) {
    for (const listDamage_t& d : DAMAGES) {
        // Init also rebuilds the lists, so the damage of one case does not reach the next.
        pool->Init();
        const zkDeclParticle& decl = Decl({MakeStage(100, 1.0f, 1000)});
        ASSERT_TRUE(Emit(decl, gameLocal.time - 500));
        zkSmokeRecord& a = *pool->GetStage(0).firstRecord;
        // The list holds indexes 50 and 49, so a is the newer record and a.next the older one. The
        // next has to be read before the damage overwrites it, and it is, as an argument.
        d.damage(*pool, a, *a.next);
        TestHost().common.Clear();
        pool->FreeSmokes();
        EXPECT_NE(Output().find(std::string("zkSmokeParticles::FreeSmokes: ") + d.freeWarning), std::string::npos)
            << d.name << ": " << Output();
        EXPECT_EQ(pool->GetNumStages(), 0) << d.name;
        // Records on a list that cannot be followed are given up, not put back in the free list,
        // so the live count keeps them. Handing them back could place one record on two lists.
        EXPECT_EQ(pool->GetLiveCount(), 2) << d.name << ": the records stay out of circulation";
    }
}

TEST_F(SmokePool, ADamagedListIsDroppedWithAWarningWhenTheModelIsBuilt) {
    for (const listDamage_t& d : DAMAGES) {
        pool->Init();
        const zkDeclParticle& decl = Decl({MakeStage(100, 1.0f, 1000)});
        ASSERT_TRUE(Emit(decl, gameLocal.time - 500));
        zkSmokeRecord& a = *pool->GetStage(0).firstRecord;
        d.damage(*pool, a, *a.next);
        TestHost().common.Clear();
        // The build still counts as done: the damaged stage is dropped and the model simply ends
        // up without a surface for it.
        EXPECT_TRUE(Build(1, gameLocal.time)) << d.name;
        EXPECT_NE(Output().find(std::string("zkSmokeParticles::UpdateRenderEntity: ") + d.buildWarning),
                  std::string::npos)
            << d.name << ": " << Output();
        EXPECT_EQ(pool->GetNumStages(), 0) << d.name;
        EXPECT_EQ(PoolModel().surfaces.size(), 0u) << d.name;
    }
}

TEST_F(SmokePool, TheModelHasOneSurfaceOfQuadsPerLiveStage) {
    QuadStage* first = MakeStage(100, 1.0f, 1000);
    QuadStage* second = MakeStage(100, 1.0f, 1000);
    const zkDeclParticle& decl = Decl({first, second});
    ASSERT_TRUE(Emit(decl, gameLocal.time - 500, zkVec3(5, 6, 7)));
    ASSERT_TRUE(Build(1, gameLocal.time));
    glasstest::ShardModel& model = PoolModel();
    EXPECT_EQ(model.names.back(), "_SmokeParticle_Snapshot_");
    ASSERT_EQ(model.surfaces.size(), 2u);
    for (const renderModelSurface_t& surface : model.surfaces) {
        EXPECT_EQ(surface.surfaceId, 0);
        EXPECT_EQ(surface.material, SOME_MATERIAL);
        const triSurface_t& tri = *surface.geometry;
        ASSERT_EQ(tri.numVerts, 8);
        ASSERT_EQ(tri.numIndexes, 12);
        // Each quad becomes the triangles 0, 2, 3 and 0, 3, 1 over its four vertices, and the
        // second quad repeats the pattern with 4 added. Two records per stage give 8 vertices and
        // 12 indexes.
        const int expected[12] = {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5};
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(tri.indexes[i], expected[i]) << i;
        }
        // The surface bounds stay one unit inside the entity's 200000 on every side.
        EXPECT_EQ(tri.bounds.min, zkVec3(-199999, -199999, -199999));
        EXPECT_EQ(tri.bounds.max, zkVec3(199999, 199999, 199999));
        EXPECT_EQ(tri.verts[0].xyz, zkVec3(5, 6, 7));
    }
    EXPECT_EQ(first->built, (std::vector<int>{50, 49}));
}

TEST_F(SmokePool, OneBuildServesEveryNumberedViewAtTheSameTime) {
    QuadStage* stage = MakeStage(100, 1.0f, 1000);
    const zkDeclParticle& decl = Decl({stage});
    ASSERT_TRUE(Emit(decl, gameLocal.time - 500));
    const int t = gameLocal.time;
    EXPECT_TRUE(Build(1, t));
    // False means the model from the earlier build is still good. The view's number does not
    // matter as long as it is not 0 and the time is the same.
    EXPECT_FALSE(Build(2, t)) << "a second numbered view at the same time reuses the build";
    view->renderView.updateForCapture = true;
    EXPECT_TRUE(Build(2, t)) << "a forced update rebuilds";
    view->renderView.updateForCapture = false;
    EXPECT_TRUE(Build(1, t + 16));
    // The model was already built for this time, yet view 0 builds it again, so the calls above
    // and below must not be swapped with a numbered view in mind.
    EXPECT_TRUE(Build(0, t + 16)) << "view number 0 rebuilds every time";
    EXPECT_TRUE(Build(0, t + 16));
    const ScopedCVarValue single(g_forceSingleSmokeView, 1);
    // A new time is needed here: the first call fills the cache under the cvar and the second one
    // shows that it is used.
    EXPECT_TRUE(Build(0, t + 32));
    EXPECT_FALSE(Build(0, t + 32)) << "the cvar caches view number 0 too";
    renderEntity_t copy = pool->GetRenderEntity();
    EXPECT_FALSE(pool->UpdateRenderEntity(&copy, nullptr)) << "no view, no build";
    // The last build left one surface, so an empty model shows that the old surfaces are removed
    // before the view is looked at.
    EXPECT_EQ(PoolModel().surfaces.size(), 0u) << "the model is emptied all the same";
}

TEST_F(SmokePool, ExpiredRecordsAreFreedWhileTheModelIsBuilt) {
    const zkDeclParticle& decl = Decl({MakeStage(100, 0.1f, 1000)});
    ASSERT_TRUE(Emit(decl, gameLocal.time - 50));
    ASSERT_GT(pool->GetLiveCount(), 0);
    // The records are now exactly 100 ms old, their whole life. FreeSmokes is not called, so the
    // build has to return them to the free list on its own.
    gameLocal.time += 100;
    EXPECT_TRUE(Build(1, gameLocal.time));
    EXPECT_EQ(pool->GetLiveCount(), 0);
    EXPECT_EQ(pool->GetNumStages(), 0);
    EXPECT_EQ(PoolModel().surfaces.size(), 0u);
}

TEST_F(SmokePool, AStageClaimingMoreVerticesThanItsQuadsStopsTheBuildBeforeWritingPastTheSurface) {
    QuadStage* liar = MakeStage(100, 1.0f, 1000);
    // Two records make room for 2 * 4 = 8 vertices. The first particle claims all 8, so the second
    // would start at vertex 8, just past the end, and the count has to be checked before it is
    // written.
    liar->claimedVerts = 8;
    const zkDeclParticle& decl = Decl({liar});
    ASSERT_TRUE(Emit(decl, gameLocal.time - 500));
    ASSERT_EQ(pool->GetLiveCount(), 2);
    try {
        Build(1, gameLocal.time);
        // Reached when the build does not throw; without this the test would pass unnoticed.
        ADD_FAILURE() << "built";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "zkSmokeParticles::UpdateRenderEntity: miscounted verts");
    }
    EXPECT_EQ(liar->built.size(), 1u) << "the second particle was never written";
}

}  // namespace
