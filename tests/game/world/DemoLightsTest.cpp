// The demo data set's lights and what goes with them: the floor lamp, the
// switch's fades, the three-level light, the vents and the speaker spawn
// from the demo map as their classes through the data set's definitions,
// the lamp breaks at one hit and sounds its break, the switch's script fades
// the plaster light out and in, and the three-level light steps down and
// back to full.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/world/SmokeParticles.h"
#include "game/world/Speaker.h"
#include "game/world/StaticEntities.h"
#include "game/world/Target.h"
#include "game/world/Trigger.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/PlayingSound.h"

namespace {

// Every material is found as one stand-in, which the smoke pool only hands on to its model.
class MaterialDecls : public SoundShaderDecls {
public:
    const zkMaterial* FindMaterial(const char*, bool) override { return reinterpret_cast<const zkMaterial*>(this); }
};

// The demo map on the data set's definitions, with the lamp's break sound found by name, emitters that know
// whether they play, and the vault's smoke plume parsed from the data set's particle file.
class DemoLights : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        for (const char* def :
             {"world", "player", "aas", "maps", "logic", "doors", "markers", "lights", "targets", "statics", "speakers"}) {
            const std::string text = ReadTestData(std::string("../../data/base/def/") + def + ".def");
            shaders.AddDefinitions(WithoutEscapedQuotes(text));
        }
        shaders.AddDefinitions(ReadTestData("../../data/base/particles/vents.prt"));
        shaders.existing = {"demo_lamp_break"};
        for (const char* file : {"maps/demo.map", "maps/demo.script", zkGameLocal::MAIN_SCRIPT,
                                 "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(file, ReadTestData(std::string("../../data/base/") + file));
        }
        StartGame();
        declManager = &shaders;
        ParseParticle(plume, "demo_smoke_plume");
        gameLocal.InitFromMap("maps/demo", &renderWorld, &sounds, false, false, 0);
    }

    void TearDown() override {
        CollisionWorldTest::TearDown();
        declManager = &decls;
        delete plume.base;
        plume.base = nullptr;
    }

    void ParseParticle(zkDeclParticle& particle, const char* name) {
        const std::string text = ReadTestData("../../data/base/particles/vents.prt");
        const size_t at = text.find(std::string("particle ") + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        particle.base = new NamedDeclBase(name, DECL_PARTICLE, 0, false);
        ASSERT_TRUE(particle.Parse(text.c_str() + at, static_cast<int>(text.size() - at))) << name;
        shaders.particles[name] = &particle;
    }

    MaterialDecls shaders;
    zkDeclParticle plume;
    PlayingSoundWorld sounds;

    void RunFor(int ms) {
        for (const int end = gameLocal.time + ms; gameLocal.time < end;) {
            Frame();
        }
    }
};

TEST_F(DemoLights, TheLightsEntitiesSpawnAsTheirClasses) {
    const struct {
        const char* name;
        const zkTypeRecord& type;
    } entities[] = {
        {"hall_lamp", zkLight::Type},
        {"vault_levels", zkLight::Type},
        {"hall_switch", zkTrigger_Multi::Type},
        {"plaster_light_out", zkTarget_LightFadeOut::Type},
        {"plaster_light_in", zkTarget_LightFadeIn::Type},
        {"vault_steam", zkFuncEmitter::Type},
        {"vault_smoke", zkFuncSmoke::Type},
        {"vault_hum", zkSound::Type},
        {"hall_switch_plate", zkStaticEntity::Type},
    };
    for (const auto& e : entities) {
        const zkEntity* ent = gameLocal.FindEntity(e.name);
        ASSERT_NE(ent, nullptr) << e.name << "\n" << Output();
        EXPECT_TRUE(ent->IsType(e.type)) << e.name << " is a " << ent->GetClassname();
    }
    EXPECT_NE(Named<zkFuncSmoke>("vault_smoke")->GetSmokeParticle(), nullptr);
}

TEST_F(DemoLights, OneHitBreaksTheFloorLamp) {
    auto* lamp = Named<zkLight>("hall_lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->entityFlags.takedamage);
    EXPECT_EQ(lamp->GetLightParms().materialParms[7], 0.0f);
    zkEntity* world = gameLocal.worldEntity;
    lamp->Damage(world, world, zkVec3(0, 0, 1), "damage_moverCrush", 1.0f, -1);
    EXPECT_FALSE(lamp->entityFlags.takedamage);
    EXPECT_EQ(lamp->GetLightParms().materialParms[7], 1.0f) << "broken";
    const auto* emitter = static_cast<const PlayingEmitter*>(lamp->GetSoundEmitter());
    ASSERT_NE(emitter, nullptr) << "the lamp had played nothing before, and its break sound still plays";
    EXPECT_TRUE(emitter->playing);
    EXPECT_EQ(emitter->starts, 1);
    Frame();
}

TEST_F(DemoLights, TheHallSwitchFadesThePlasterLightOutAndInAgain) {
    auto* plaster = Named<zkLight>("light_plaster");
    auto* hallSwitch = gameLocal.FindEntity("hall_switch");
    ASSERT_NE(plaster, nullptr);
    ASSERT_NE(hallSwitch, nullptr);
    // No player looks at the room here: the light is kept awake.
    plaster->SetNeverDormant(true);
    const float red = plaster->GetLightParms().materialParms[0];
    ASSERT_GT(red, 0.0f);
    Frame();
    Activate(hallSwitch);
    RunFor(2100);
    EXPECT_EQ(plaster->GetLightParms().materialParms[0], 0.0f) << Output();
    Activate(hallSwitch);
    RunFor(2100);
    EXPECT_FLOAT_EQ(plaster->GetLightParms().materialParms[0], red) << "the switch is ready again after its wait";
}

TEST_F(DemoLights, TheVaultLightStepsDownItsThreeLevelsThenBackToFull) {
    auto* light = Named<zkLight>("vault_levels");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetLevels(), 3);
    std::vector<int> seen;
    for (int i = 0; i < 4; i++) {
        Activate(light);
        seen.push_back(light->GetCurrentLevel());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 3}));
}

TEST_F(DemoLights, TheVaultSmokeKeepsFeedingItsPlumeIntoTheSmokePoolUntilActivatedAndAgainAfter) {
    auto* smoke = Named<zkFuncSmoke>("vault_smoke");
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->GetSmokeParticle(), &plume);
    ASSERT_NE(gameLocal.smokeParticles, nullptr);
    // No player looks at the vault here: the stack is kept awake.
    smoke->SetNeverDormant(true);
    const zkSmokeParticles& pool = *gameLocal.smokeParticles;
    // The plume's puffs live 3 s and it never ends: 4 s on, the pool holds this cycle's puffs, at the stack.
    RunFor(4000);
    EXPECT_GT(pool.GetLiveCount(), 0) << Output();
    ASSERT_EQ(pool.GetNumStages(), 1);
    const zkSmokeRecord* newest = pool.GetStage(0).firstRecord;
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->origin, smoke->GetPhysics()->GetOrigin());
    EXPECT_NE(smoke->thinkFlags & THINK_PARTICLES, 0) << "an endless plume keeps emitting";
    Activate(smoke);
    EXPECT_EQ(smoke->GetSmokeTime(), -1);
    EXPECT_TRUE(smoke->IsHidden());
    RunFor(3100);
    EXPECT_EQ(pool.GetLiveCount(), 0) << "its last puffs have gone and no new one came";
    Activate(smoke);
    RunFor(500);
    EXPECT_GT(pool.GetLiveCount(), 0) << "the next activation lights it again";
}

}  // namespace
