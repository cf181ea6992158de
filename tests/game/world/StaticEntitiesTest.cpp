// Static models, emitters, splats and smoke: spawn contents, inline
// statics, activation toggles, emitter stop and restart, splat decals,
// smoke emission and what saves and snapshots carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/world/StaticEntities.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

class Statics : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        decls.AddDefinitions("particle smoke_puff { }");
    }
};


TEST_F(Statics, SpawnKeysChooseTheContents) {
    StartTinyMap();
    struct {
        std::vector<std::pair<const char*, const char*>> keys;
        int contents;
    } cases[] = {
        {{{"solid", "1"}}, 1},
        {{{"solid", "1"}, {"hide", "1"}}, 0},
        {{{"solid", "1"}, {"bulletsonly", "1"}}, 0x200000},
        {{}, 0},
    };
    // A box clip model, so the contents have a body to sit on.
    for (auto& c : cases) {
        c.keys.emplace_back("size", "16 16 16");
    }
    for (const auto& c : cases) {
        auto* ent = SpawnClass<zkStaticEntity>(c.keys);
        EXPECT_EQ(ent->GetPhysics()->GetContents(), c.contents);
    }
    auto* hidden = SpawnClass<zkStaticEntity>({{"solid", "1"}, {"hide", "1"}, {"size", "16 16 16"}});
    hidden->Show();
    EXPECT_EQ(hidden->GetPhysics()->GetContents(), 1) << "solid once shown";
}

TEST_F(Statics, InlineStaticsStopTheMapOrHide) {
    StartTinyMap();
    EXPECT_THROW(SpawnClass<zkStaticEntity>({{"classname", "func_static"}, {"name", "wall"}, {"inline", "1"}}),
                 zkException);
    EXPECT_NE(TestHost().common.errors.back().find("Attempted to spawn inline func_static 'wall'"),
              std::string::npos);
    auto* other = SpawnClass<zkStaticEntity>({{"classname", "func_other"}, {"inline", "1"}});
    EXPECT_TRUE(other->IsHidden());
}

TEST_F(Statics, ActivationTogglesVisibilityAndTheParameters) {
    StartTinyMap();
    auto* ent = SpawnClass<zkStaticEntity>({});
    RunUntil(500);
    Activate(ent);
    EXPECT_TRUE(ent->IsHidden());
    EXPECT_EQ(ent->renderEntity.materialParms[5], 1.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[7], 1.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[4], -static_cast<float>(gameLocal.time) / 1000.0f);
    Activate(ent);
    EXPECT_FALSE(ent->IsHidden());
    EXPECT_EQ(ent->renderEntity.materialParms[5], 0.0f);
    EXPECT_EQ(ent->renderEntity.materialParms[7], 0.0f);
}

TEST_F(Statics, ASnapshotHidesTheClientsStatic) {
    StartTinyMap();
    auto* server = SpawnClass<zkStaticEntity>({});
    auto* client = SpawnClass<zkStaticEntity>({});
    server->Hide();
    CarrySnapshot<zkStaticEntity>(*server, *client);
    EXPECT_TRUE(client->IsHidden());
}

TEST_F(Statics, EmittersStopAndRestartByParameterEight) {
    StartTinyMap();
    RunUntil(1000);
    auto* emitter = SpawnClass<zkFuncEmitter>({});
    Activate(emitter);
    EXPECT_TRUE(emitter->IsStopped());
    EXPECT_EQ(emitter->renderEntity.materialParms[8], static_cast<float>(gameLocal.time) / 1000.0f);
    Activate(emitter);
    EXPECT_FALSE(emitter->IsStopped());
    EXPECT_EQ(emitter->renderEntity.materialParms[8], 0.0f);
    auto* cycling = SpawnClass<zkFuncEmitter>({{"cycleTrigger", "1"}});
    Activate(cycling);
    Activate(cycling);
    EXPECT_FALSE(cycling->IsStopped()) << "a cycling emitter only restarts";
    auto* client = SpawnClass<zkFuncEmitter>({});
    auto* off = SpawnClass<zkFuncEmitter>({{"start_off", "1"}});
    EXPECT_EQ(off->renderEntity.materialParms[8], 0.001f);
    CarrySnapshot<zkFuncEmitter>(*off, *client);
    EXPECT_TRUE(client->IsStopped());
    EXPECT_EQ(client->renderEntity.materialParms[8], 0.001f);
}

TEST_F(Statics, ASmokeEmitterStartsOffUntilActivatedAndDropsItsFlagWhenThePoolIsDone) {
    StartTinyMap();
    auto* smoke = SpawnClass<zkFuncSmoke>({{"smoke", "smoke_puff"}, {"start_off", "1"}, {"neverDormant", "1"}});
    EXPECT_TRUE(smoke->IsHidden());
    EXPECT_EQ(smoke->GetSmokeTime(), -1);
    Activate(smoke);
    EXPECT_FALSE(smoke->IsHidden());
    EXPECT_EQ(smoke->GetSmokeTime(), gameLocal.time);
    EXPECT_NE(smoke->thinkFlags & THINK_PARTICLES, 0);
    Frame();
    EXPECT_EQ(smoke->thinkFlags & THINK_PARTICLES, 0) << "the pool reported the smoke finished";
    Activate(smoke);
    EXPECT_TRUE(smoke->IsHidden()) << "without cycletrigger the next activation stops it";
    EXPECT_EQ(smoke->GetSmokeTime(), -1);
}

TEST_F(Statics, StateComesBackFromASave) {
    StartTinyMap();
    auto* emitter = SpawnClass<zkFuncEmitter>({{"name", "jet"}});
    auto* smoke = SpawnClass<zkFuncSmoke>({{"name", "chimney"}, {"smoke", "smoke_puff"}});
    Activate(emitter);
    Activate(emitter);
    Activate(emitter);
    Frame();
    const int smokeTime = smoke->GetSmokeTime();
    ASSERT_EQ(LoadError(Save()), "");
    auto* jet = static_cast<zkFuncEmitter*>(gameLocal.FindEntity("jet"));
    auto* chimney = static_cast<zkFuncSmoke*>(gameLocal.FindEntity("chimney"));
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(chimney, nullptr);
    EXPECT_TRUE(jet->IsStopped());
    EXPECT_EQ(chimney->GetSmokeTime(), smokeTime);
    ASSERT_NE(chimney->GetSmokeParticle(), nullptr);
    Frame();
}

// The decal materials the game looked up, in order.
std::vector<std::string> DecalMaterialsAsked(const FakeDeclManager& decls) {
    std::vector<std::string> names;
    for (const auto& lookup : decls.materialsAsked) {
        if (lookup.name.rfind("decals/", 0) == 0) {
            names.push_back(lookup.name);
        }
    }
    return names;
}

TEST_F(Statics, ASplatProjectsItsCountOfDecalsAfterTheDelayPickedFromTheSeed) {
    ScopedCVarValue decals(g_decals, 1);
    StartTinyMap();
    auto* splat = SpawnClass<zkFuncSplat>({{"splatCount", "5"},
                                           {"splatDelay", "0.5"},
                                           {"mtr_splat1", "decals/a"},
                                           {"mtr_splat2", "decals/b"},
                                           {"mtr_splat3", "decals/c"}});
    Frame();
    this->decls.materialsAsked.clear();
    gameLocal.random = 1234;
    const int activated = gameLocal.time;
    Activate(splat);
    RunUntil(activated + 450);
    EXPECT_TRUE(DecalMaterialsAsked(this->decls).empty()) << "not before the delay";
    RunUntil(activated + 550);
    const std::vector<std::string> first = DecalMaterialsAsked(this->decls);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 5) << "more than one of the three is picked";

    const zkEventDef* splatNow = zkEventDef::FindEvent("<Splat>");
    ASSERT_NE(splatNow, nullptr);
    std::vector<std::string> picked[2];
    for (auto& names : picked) {
        this->decls.materialsAsked.clear();
        gameLocal.random = 4321;
        splat->ProcessEvent(splatNow);
        names = DecalMaterialsAsked(this->decls);
    }
    EXPECT_EQ(picked[0].size(), 5u);
    EXPECT_EQ(picked[0], picked[1]) << "the same seed picks the same materials";
}

}  // namespace
