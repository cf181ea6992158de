// Effects an entity spawns (keys written, description applied, random
// picks) and script events replicated to network clients.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/net/NetworkState.h"
#include "game/GameCVars.h"
#include "game/specific/entity/FxInfo.h"
#include "tests/game/entity/FxFixture.h"
#include "tests/game/support/EffectEntities.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "game/specific/entity/EntityFx.h"

namespace {

class EntityEffects : public FxWorldTest {
protected:
    // The tests need an entity that carries keys and spawns effects; a light serves for that.
    zkEntity* Owner(std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        zkEntity* ent = Spawn("light", keys);
        return ent;
    }
};

TEST_F(EntityEffects, WithoutADescriptionTheEffectStartsAndCarriesNoFlagKeys) {
    zkEntity* owner = Owner({{"name", "owner"}});
    zkEntity* fx = owner->SpawnFx("fx/test", zkVec3(1.0f, 2.0f, 3.5f), mat3Identity, nullptr, false);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->IsType(wqEntityFx::Type));
    EXPECT_STREQ(fx->spawnArgs.GetString("start"), "1");
    // Position and axis travel to the effect as spawn arguments, written with two decimals, so
    // finer detail is lost on the way.
    EXPECT_STREQ(fx->spawnArgs.GetString("origin"), "1.00 2.00 3.50");
    EXPECT_STREQ(fx->spawnArgs.GetString("rotation"), "1.00 0.00 0.00 0.00 1.00 0.00 0.00 0.00 1.00");
    // FindKey tells a missing key from one that is set to 0. Without a description these keys must
    // be missing altogether.
    EXPECT_EQ(fx->spawnArgs.FindKey("removeWhenDone"), nullptr);
    EXPECT_EQ(fx->spawnArgs.FindKey("triggered"), nullptr);
    EXPECT_FALSE(fx->IsBound());
    EXPECT_FALSE(fx->IsHidden());
    EXPECT_EQ(owner->SpawnFx("", vec3Zero, mat3Identity, nullptr, false), nullptr);
}

// The 3.7 s effect a disposed entity leaves behind goes when its run ends, not never.
TEST_F(EntityEffects, ADisposedEntitysDeathEffectGoesWhenItsRunEnds) {
    zkEntity* owner = Owner({{"name", "burning"}, {"fx_deatheffect", "fx/test"}});
    owner->Dispose();
    // A handle is kept instead of the pointer, because the effect is gone by the last check and a
    // pointer to it would dangle. 0 means that none was found.
    int effect = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(wqEntityFx::Type) && std::string(ent->spawnArgs.GetString("fx")) == "fx/test") {
            effect = gameLocal.HandleOf(ent);
            EXPECT_STREQ(ent->spawnArgs.GetString("removeWhenDone"), "1");
        }
    }
    ASSERT_NE(effect, 0);
    const int start = gameLocal.time;
    // The run takes 3.7 s, so 3000 ms falls before its end and 4000 ms after it.
    RunUntil(start + 3000);
    EXPECT_TRUE(Alive(effect)) << "still running";
    RunUntil(start + 4000);
    EXPECT_FALSE(Alive(effect));
}

TEST_F(EntityEffects, ADescriptionWritesItsFlagsAndBindsToTheOriginOrientated) {
    zkEntity* owner = Owner({{"name", "owner"}});
    wqFxInfo info;
    info.SetBindEntity(owner);
    info.SetBindFlag(true);
    info.SetTriggered(true);
    info.SetStart(false);
    zkEntity* fx = owner->SpawnFx("fx/test", vec3Zero, mat3Identity, &info, false);
    ASSERT_NE(fx, nullptr);
    // A description writes its flags whether they are on or off: start and toggle appear as 0
    // here, where a null description leaves out the keys it does not need.
    EXPECT_STREQ(fx->spawnArgs.GetString("start"), "0");
    EXPECT_STREQ(fx->spawnArgs.GetString("removeWhenDone"), "1");
    EXPECT_STREQ(fx->spawnArgs.GetString("triggered"), "1");
    EXPECT_STREQ(fx->spawnArgs.GetString("toggle"), "0");
    EXPECT_EQ(fx->GetBindMaster(), owner);
    EXPECT_TRUE(fx->entityFlags.bindOriented);
    EXPECT_TRUE(fx->entityFlags.noRemoveWhenUnbound);
    // info is a local of the caller, so the effect must not hold a pointer to it.
    EXPECT_EQ(static_cast<wqEntityFx*>(fx)->GetFxInfo().GetBindEntity(), owner) << "the effect keeps a copy";
}

TEST_F(EntityEffects, KeyDrivenSpawningPicksByTheGameRandomGeneratorAndStopsUnderSkipFx) {
    zkEntity* owner = Owner({{"fx_a", "fx/one"}, {"fx_b", "fx/two"}, {"fx_c", "fx/three"}});
    // Sets the game's generator to the seed, makes eight picks and returns their names, so that
    // two runs can be compared.
    auto draw = [&](unsigned int seed) {
        gameLocal.random = seed;
        std::vector<std::string> picked;
        for (int i = 0; i < 8; i++) {
            const size_t before = EffectEntities().size();
            owner->SpawnFxFromKey("fx_", vec3Zero, mat3Identity, nullptr, nullptr);
            EXPECT_EQ(EffectEntities().size(), before + 1);
            picked.emplace_back(EffectEntities().back()->spawnArgs.GetString("fx"));
            // The removal is only posted; the frame that follows carries it out, so effects do not
            // pile up from one pick to the next.
            EffectEntities().back()->PostEventMS(&EV_Remove, 0);
            Frame();
        }
        return picked;
    };
    const std::vector<std::string> first = draw(1234);
    EXPECT_EQ(draw(1234), first) << "the same seed picks the same values";
    const std::set<std::string> distinct(first.begin(), first.end());
    // Guards against a picker that takes the first match each time, which would pass the
    // comparison of seeds as well.
    EXPECT_GT(distinct.size(), 1u);
    for (const std::string& name : distinct) {
        EXPECT_TRUE(name == "fx/one" || name == "fx/two" || name == "fx/three") << name;
    }
    const size_t before = EffectEntities().size();
    owner->SpawnFxFromKey("nothing_", vec3Zero, mat3Identity, nullptr, nullptr);
    EXPECT_EQ(EffectEntities().size(), before);
    // Set only now, after the picks above have shown that the fx_ keys do spawn, so an unchanged
    // count comes from the setting.
    const ScopedCVarValue skip(g_skipFX, 1);
    owner->SpawnFxPrefix("fx_", vec3Zero, mat3Identity, nullptr, nullptr, false);
    owner->SpawnFxFromDictPrefix(owner->spawnArgs, "fx_", vec3Zero, mat3Identity, nullptr, nullptr);
    EXPECT_EQ(EffectEntities().size(), before);
}

// Notes the type byte of every reliable message.
class SentMessages : public zkNetworkSystem {
public:
    std::vector<int> types;
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        // The first byte of a message is its type. An empty message is noted as -1, so it still
        // shows up in the list.
        types.push_back(msg.GetSize() > 0 ? msg.GetReadData()[0] : -1);
    }
};

TEST_F(EntityEffects, AReplicatedEventRunsHereInSinglePlayerAndIsOnlySentByADedicatedServer) {
    const zkEventDef* hide = zkEventDef::FindEvent("hide");
    ASSERT_NE(hide, nullptr);
    // Declared before the swap that refers to it, so it is destroyed after the swap.
    SentMessages network;
    ScopedNetworkSystem networkSwap(network);
    zkEntity* single = Owner();
    // In single player the event runs on this very entity at once and nothing goes over the
    // network.
    single->ProcessEventOnClients(hide);
    EXPECT_TRUE(single->IsHidden());
    EXPECT_TRUE(network.types.empty());
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    // With no local client the server is a dedicated one: it sends the event but has nobody to
    // show it to, so the entity stays visible here.
    gameLocal.localClientNum = -1;
    zkEntity* dedicated = Owner({{"networkSync", "1"}});
    dedicated->ProcessEventOnClients(hide);
    EXPECT_FALSE(dedicated->IsHidden());
    EXPECT_EQ(network.types, std::vector<int>{GAME_RELIABLE_MESSAGE_EVENT});
    // These flags are global and would carry over into the teardown and later tests, so single
    // player is restored by hand.
    gameLocal.isMultiplayer = false;
    gameLocal.isServer = false;
    gameLocal.localClientNum = 0;
    networkSwap.Restore();
}

TEST_F(EntityEffects, AReplicatedDeclarationEventHandsTheDeclarationsNameToTheEvent) {
    zkEntity* ent = Owner({{"name", "plain"}});
    const zkEventDef* setName = zkEventDef::FindEvent("setName");
    ASSERT_NE(setName, nullptr);
    // A declaration that cannot be found stops the call before the event runs, so the name stays
    // as it was.
    EXPECT_FALSE(ent->ProcessDeclEventOnClients(DECL_FX, "fx/missing", setName));
    EXPECT_STREQ(ent->GetName(), "plain");
    // setName takes a string, which makes the argument visible: the entity ends up named after the
    // declaration.
    ent->ProcessDeclEventOnClients(DECL_FX, "fx/test", setName);
    EXPECT_STREQ(ent->GetName(), "fx/test");
}

// The server's effect reaches a client by itself: a client spawns only the effects it is not sent.
// A spawned effect is synchronised with clients as asked and handed to the spawner's event.
TEST_F(EntityEffects, AnAnnouncedEffectIsSynchronisedAsAskedAndLeftToTheServerOnAClient) {
    const zkEventDef* bind = zkEventDef::FindEvent("bind");
    ASSERT_NE(bind, nullptr);
    zkEntity* owner = Owner({{"name", "owner"}});
    const size_t before = EffectEntities().size();
    // bind receives the new effect as its argument, so the spawner is bound to the effect and not
    // the other way round.
    owner->SpawnFxAndNotify("fx/test", vec3Zero, mat3Identity, nullptr, bind, true);
    ASSERT_EQ(EffectEntities().size(), before + 1);
    zkEntity* sent = EffectEntities().back();
    EXPECT_TRUE(sent->entityFlags.networkSync);
    EXPECT_EQ(owner->GetBindMaster(), sent) << "the event runs on the spawner with the effect";
    // Clears the bond, so that a null bind master further down proves that no event ran.
    owner->Unbind();
    owner->SpawnFxAndNotify("fx/test", vec3Zero, mat3Identity, nullptr, nullptr, false);
    ASSERT_EQ(EffectEntities().size(), before + 2);
    EXPECT_FALSE(EffectEntities().back()->entityFlags.networkSync);
    owner->SpawnFxAndNotify("", vec3Zero, mat3Identity, nullptr, bind, false);
    EXPECT_EQ(owner->GetBindMaster(), nullptr) << "no effect, no event";

    gameLocal.isClient = true;
    // The effect is asked for as synchronised, so a client leaves it to the server: it spawns
    // nothing and runs no event.
    owner->SpawnFxAndNotify("fx/test", vec3Zero, mat3Identity, nullptr, bind, true);
    gameLocal.isClient = false;
    EXPECT_EQ(EffectEntities().size(), before + 2);
    EXPECT_EQ(owner->GetBindMaster(), nullptr);
}

TEST_F(EntityEffects, AnFxEventGetsTheDeclarationsNameOnlyWhenTheEffectExists) {
    const zkEventDef* setName = zkEventDef::FindEvent("setName");
    ASSERT_NE(setName, nullptr);
    zkEntity* owner = Owner({{"name", "owner"}, {"fx_fly", "fx/test"}});
    owner->ProcessFxEvent("fx/missing", setName);
    EXPECT_STREQ(owner->GetName(), "owner");
    {
        // Held in its own block so that the setting is back before the last call, which has to
        // succeed with the same key.
        const ScopedCVarValue skip(g_skipFX, 1);
        owner->ProcessFxEventFromKey("fx_", setName);
        EXPECT_STREQ(owner->GetName(), "owner");
    }
    owner->ProcessFxEventFromKey("nothing_", setName);
    EXPECT_STREQ(owner->GetName(), "owner");
    // Finds fx_fly by its prefix and passes on the key's value, fx/test, which becomes the name.
    owner->ProcessFxEventFromKey("fx_", setName);
    EXPECT_STREQ(owner->GetName(), "fx/test");
}

}  // namespace
