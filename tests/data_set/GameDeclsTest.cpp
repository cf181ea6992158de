// The declarations the game module adds folders for (effects, particles and
// articulated figures) read from the built data set as the game reads them:
// each parses without a warning and without a default, names only what the
// data set declares, and its particles draw over their whole life.

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/decl/types/DeclAF.h"
#include "framework/decl/types/DeclFX.h"
#include "framework/decl/types/DeclParticle.h"
#include "renderer/material/Material.h"
#include "tests/data_set/DataSetFixture.h"

namespace {

class DataSetGameDecls : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        declManager->AddDeclFolder("fx", ".fx", DECL_FX);
        declManager->AddDeclFolder("particles", ".prt", DECL_PARTICLE);
        declManager->AddDeclFolder("af", ".af", DECL_AF);
    }

    template <typename T>
    std::vector<const T*> Parsed(zkDeclType type) {
        std::vector<const T*> decls;
        for (int i = 0; i < declManagerLocal.GetNumDecls(type); i++) {
            decls.push_back(static_cast<const T*>(declManagerLocal.DeclByIndex(type, i, true)));
        }
        return decls;
    }

    // A material the data set declares in a file of its own, not one made up for a missing name.
    static void ExpectDeclaredMaterial(const zkMaterial* material, const std::string& where) {
        ASSERT_NE(material, nullptr) << where;
        EXPECT_EQ(material->GetState(), DS_PARSED) << where << " " << material->GetName();
        EXPECT_STRNE(material->GetSourceFile(), "<implicit file>") << where << " " << material->GetName();
    }
};

bool Finite(const zkVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(DataSetGameDecls, EveryParticleParsesNamesDeclaredMaterialsAndDrawsOverItsLife) {
    const std::vector<const zkDeclParticle*> particles = Parsed<zkDeclParticle>(DECL_PARTICLE);
    ASSERT_GE(particles.size(), 4u);
    for (const zkDeclParticle* particle : particles) {
        const std::string name = particle->GetName();
        EXPECT_EQ(particle->GetState(), DS_PARSED) << name;
        ASSERT_GT(particle->stages.Num(), 0) << name;
        for (int s = 0; s < particle->stages.Num(); s++) {
            const zkParticleStage& stage = *particle->stages[s];
            ExpectDeclaredMaterial(stage.material, name);
            EXPECT_GT(stage.cycleMs, 0) << name;
            std::vector<zkDrawVert> verts(static_cast<size_t>(stage.GetQuadCount()) * 4);
            int drawn = 0;
            for (int index = 0; index < stage.count; index++) {
                for (int step = 1; step < 10; step++) {
                    particleInstance_t instance;
                    instance.particleIndex = index;
                    instance.lifeFraction = static_cast<float>(step) / 10.0f;
                    instance.ageSeconds = instance.lifeFraction * stage.time;
                    instance.rng.SetSeed(index * 31 + 7);
                    instance.startRng = instance.rng;
                    const int n = stage.BuildParticle(instance, verts.data());
                    ASSERT_LE(n, static_cast<int>(verts.size())) << name;
                    for (int v = 0; v < n; v++) {
                        ASSERT_TRUE(Finite(verts[v].xyz)) << name << " particle " << index;
                    }
                    drawn += n > 0 ? 1 : 0;
                }
            }
            EXPECT_GT(drawn, 0) << name << " stage " << s << " never shows";
        }
    }
    EXPECT_EQ(Warnings(), "");
}

// The world map's gravity switch draws its motes on an effect turned so that the effect's own y axis is the
// world's up: its rows are the switch's left reversed, up and forward reversed (the switch stands unturned). The
// motes rise under the world's gravity, along that y axis, while their model's bounds are sampled unturned, with
// the rise along z: the bounds must be widened enough to hold the whole rise, or the model is culled while the
// upper motes are still in view.
TEST_F(DataSetGameDecls, TheGravitySwitchsMotesStayInsideTheirBoundsOnTheTurnedEffect) {
    const auto* motes = static_cast<const zkDeclParticle*>(
        declManager->FindType(DECL_PARTICLE, "demo_gravity_motes", false));
    ASSERT_NE(motes, nullptr);
    const zkMat3 effectAxis(0, -1, 0, 0, 0, 1, -1, 0, 0);
    struct view_t {
        const char* name;
        zkMat3 axis;  // forward, left, up in the world
    };
    const view_t views[] = {
        {"level, facing north", zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {"from above, facing down", zkMat3(0, 0, -1, 0, 1, 0, 1, 0, 0)},
    };
    constexpr int LIFE_STEPS = 50;
    constexpr int SEEDS_PER_PARTICLE = 8;
    for (const view_t& view : views) {
        for (int s = 0; s < motes->stages.Num(); s++) {
            const zkParticleStage& stage = *motes->stages[s];
            std::vector<zkDrawVert> verts(static_cast<size_t>(stage.GetQuadCount()) * 4);
            zkBounds drawn;
            drawn.Clear();
            for (int index = 0; index < stage.count; index++) {
                for (int seed = 0; seed < SEEDS_PER_PARTICLE; seed++) {
                    for (int step = 0; step <= LIFE_STEPS; step++) {
                        particleInstance_t instance;
                        instance.entityAxis = effectAxis;
                        instance.viewAxis = view.axis;
                        instance.particleIndex = index;
                        instance.lifeFraction = static_cast<float>(step) / LIFE_STEPS;
                        instance.ageSeconds = instance.lifeFraction * stage.time;
                        instance.rng.SetSeed(static_cast<uint32_t>(index * SEEDS_PER_PARTICLE + seed) * 7919u);
                        instance.startRng = instance.rng;
                        const int n = stage.BuildParticle(instance, verts.data());
                        for (int v = 0; v < n; v++) {
                            drawn.AddPoint(verts[v].xyz);
                        }
                    }
                }
            }
            ASSERT_FALSE(drawn.IsCleared()) << view.name;
            for (int i = 0; i < 3; i++) {
                EXPECT_GE(drawn.min[i], motes->bounds.min[i]) << view.name << ", axis " << i;
                EXPECT_LE(drawn.max[i], motes->bounds.max[i]) << view.name << ", axis " << i;
            }
        }
    }
    EXPECT_EQ(Warnings(), "");
}

TEST_F(DataSetGameDecls, EveryEffectParsesAndNamesOnlyDeclaredThings) {
    const std::vector<const zkDeclFX*> effects = Parsed<zkDeclFX>(DECL_FX);
    ASSERT_GE(effects.size(), 2u);
    for (const zkDeclFX* fx : effects) {
        const std::string name = fx->GetName();
        EXPECT_EQ(fx->GetState(), DS_PARSED) << name;
        ASSERT_GT(fx->events.Num(), 0) << name;
        for (int i = 0; i < fx->events.Num(); i++) {
            const fxAction_t& action = fx->events[i];
            EXPECT_GE(action.type, FX_LIGHT) << name << " action " << i << " has no kind";
            if (action.type == FX_LIGHT || action.type == FX_DECAL || action.type == FX_ATTACHLIGHT) {
                ExpectDeclaredMaterial(declManager->FindMaterial(action.data.c_str(), false), name);
            }
            if (action.type == FX_PARTICLE) {
                // Looked up by the name as written, extension and all, as the particle model does.
                const zkDecl* decl = declManager->FindType(DECL_PARTICLE, action.data.c_str(), false);
                ASSERT_NE(decl, nullptr) << name << " names " << action.data.c_str();
                EXPECT_EQ(decl->GetState(), DS_PARSED) << name;
            }
        }
    }
    EXPECT_EQ(Warnings(), "");
}

TEST_F(DataSetGameDecls, EveryFigureParsesWithItsOriginBodyFirstAndJoinsOnlyItsOwnBodies) {
    const std::vector<const zkDeclAF*> figures = Parsed<zkDeclAF>(DECL_AF);
    ASSERT_GE(figures.size(), 5u);
    for (const zkDeclAF* af : figures) {
        const std::string name = af->GetName();
        EXPECT_EQ(af->GetState(), DS_PARSED) << name;
        ASSERT_GT(af->bodies.Num(), 0) << name;
        EXPECT_STREQ(af->bodies[0]->jointName.c_str(), "origin") << name;
        std::set<std::string> bodies = {"world"};
        for (int i = 0; i < af->bodies.Num(); i++) {
            EXPECT_TRUE(bodies.insert(af->bodies[i]->name.c_str()).second) << name << " repeats a body";
        }
        for (int i = 0; i < af->constraints.Num(); i++) {
            const zkDeclAFConstraint& c = *af->constraints[i];
            EXPECT_EQ(bodies.count(c.body1.c_str()), 1u) << name << " " << c.name.c_str() << " " << c.body1.c_str();
            EXPECT_EQ(bodies.count(c.body2.c_str()), 1u) << name << " " << c.name.c_str() << " " << c.body2.c_str();
        }
    }
    EXPECT_EQ(Warnings(), "");
}

}  // namespace
