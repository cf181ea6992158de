// The health basin: its volume, its states, how much it gives from its pool
// and its animation timing; the health spore: who bursts it, what it gives
// and when it grows back; and both leaving a wicked game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/EntityEventDefs.h"
#include "game/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/GameEvents.h"
#include "game/specific/items/HealthBasin.h"
#include "game/standins/Player.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/SnapshotBuffer.h"

namespace {

void At(int time) {
    gameLocal.time = time;
    zkEvent::ServiceEvents();
}

bool Exists(const zkEntity* ent, int number) { return gameLocal.entities[number] == ent; }

class HealthBasins : public MapLogicTest {
protected:
    void StartWithPlayer(bool multiplayer = false) {
        StartTinyMap();
        gameLocal.isMultiplayer = multiplayer;
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        player->maxHealth = 100;
        player->health = 50;
    }

    // A basin 20 units behind the player, facing it along +x, level with its middle.
    wqHealthBasin* SpawnBasinByPlayer(const char* pool, Keys keys = {}) {
        const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(-20, 0, 10);
        const std::string origin = at.ToString();
        keys.push_back({"name", "basin"});
        keys.push_back({"origin", origin.c_str()});
        keys.push_back({"maxHealth", pool});
        keys.push_back({"target", "fountain"});
        wqHealthBasin* basin = SpawnClass<wqHealthBasin>(keys);
        At(gameLocal.time);  // its idle mode
        return basin;
    }

    void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player)); }

    zkPlayer* player = nullptr;
};

TEST_F(HealthBasins, AHurtActorInTheVolumeIsServedFromThePoolAndTheBasinRunsDry) {
    StartWithPlayer();
    SpawnTarget("fountain");
    wqHealthBasin* basin = SpawnBasinByPlayer("30");
    ASSERT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_TRUE(basin->CanGiveHealth(gameLocal.HandleOf(player)));
    // Without a model the puke animation lasts no time, so look at the state before servicing events.
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    EXPECT_EQ(basin->GetActivator(), player);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 80) << "missing 50, the pool holds 30";
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 0.0f);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("fountain by ") + player->GetName()});
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 80) << "an empty pool gives nothing";
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED) << "spent for good";
}

TEST_F(HealthBasins, APoolLargerThanTheWoundGivesOnlyWhatIsMissingAndGoesBackToIdle) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("80");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 100);
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 30.0f);
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE) << "a healthy actor does not start it";
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), 30.0f);
}

TEST_F(HealthBasins, AnEmptyPoolExpiresAtTheFirstFinishedPuke) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("0");
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 50);
    At(gameLocal.time);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
}

TEST_F(HealthBasins, OnlyAHurtActorInsideTheVolumeStartsIt) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("50");
    player->health = 100;
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_EQ(basin->GetActivator(), player) << "a refused activator is still remembered";
    player->health = 40;
    player->GetPhysics()->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(200, 0, 0));
    EXPECT_FALSE(basin->CanGiveHealth(gameLocal.HandleOf(player)));
    Activate(basin);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_FALSE(basin->CanGiveHealth(0)) << "no entity";
}

TEST_F(HealthBasins, TheVolumeReachesAtLeast75UnitsAlongTheBasinsForwardAxis) {
    StartTinyMap();
    wqHealthBasin* basin = SpawnClass<wqHealthBasin>(
        {{"name", "b"}, {"origin", "100 0 0"}, {"angle", "90"}, {"triggerMins", "-10 -4 0"}, {"triggerMaxs", "30 8 40"}});
    const zkBounds& bounds = basin->GetTriggerBounds();
    // Turned a quarter: forward is +y, left is -x.
    EXPECT_NEAR(bounds.min.y, 100.0f - 100.0f - 10.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.y, 75.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.x, 100.0f - 8.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.x, 100.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(bounds.min.z, 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.max.z, 40.0f, 1e-3f);
    EXPECT_EQ(basin->GetPhysics()->GetContents(), wqHealthBasin::CONTENTS_BODY);
    EXPECT_TRUE(basin->entityFlags.takedamage);
}

TEST_F(HealthBasins, TheTriggerDefIsSpawnedAroundTheBasinAimedAtIt) {
    decls.AddDefinitions("entityDef basin_trigger { \"spawnclass\" \"zkEntity\" }\n");
    StartTinyMap();
    SpawnClass<wqHealthBasin>({{"name", "fount"},
                               {"origin", "1 2 3"},
                               {"def_trigger", "basin_trigger"},
                               {"triggerMins", "-8 -8 0"},
                               {"triggerMaxs", "8 8 32"}});
    zkEntity* trigger = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), "basin_trigger") == 0) {
            trigger = ent;
        }
    }
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->spawnArgs.GetString("target"), "fount");
    EXPECT_STREQ(trigger->spawnArgs.GetString("mins"), "-8 -8 0");
    EXPECT_STREQ(trigger->spawnArgs.GetString("maxs"), "8 8 32");
    EXPECT_STREQ(trigger->spawnArgs.GetString("origin"), "1.00 2.00 3.00");
}

TEST_F(HealthBasins, ANegativePoolNeverHurts) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("-20");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 50);
    EXPECT_FLOAT_EQ(basin->GetHealthPool(), -20.0f);
}

TEST_F(HealthBasins, ExpendedFromOutsideFromAnyState) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("50");
    Activate(basin);
    basin->ProcessEvent(&EV_WqExpended);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 100) << "the animation's give commands still pour out what is left";
}

TEST_F(HealthBasins, TheSaveRecordKeepsStatePoolAndVolume) {
    StartWithPlayer();
    wqHealthBasin* basin = SpawnBasinByPlayer("80");
    Activate(basin);
    basin->ProcessEvent(&EV_WqGiveHealth);
    const zkBounds bounds = basin->GetTriggerBounds();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    const zkEntity* found = gameLocal.FindEntity("basin");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->IsType(wqHealthBasin::Type));
    const wqHealthBasin* restored = static_cast<const wqHealthBasin*>(found);
    EXPECT_EQ(restored->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    EXPECT_FLOAT_EQ(restored->GetHealthPool(), 30.0f);
    EXPECT_EQ(restored->GetTriggerBounds().min, bounds.min);
    EXPECT_EQ(restored->GetTriggerBounds().max, bounds.max);
}

TEST_F(HealthBasins, AWickedGameHasNoBasinsOrSpores) {
    StartTinyMap();
    const ScopedCVarValue wicked(g_wicked, 1);
    zkEntity* basin = SpawnClass<wqHealthBasin>({{"name", "b"}});
    zkEntity* spore = SpawnClass<wqHealthSpore>({{"name", "s"}});
    const int basinNumber = basin->entityNumber;
    const int sporeNumber = spore->entityNumber;
    At(gameLocal.time);
    EXPECT_FALSE(Exists(basin, basinNumber));
    EXPECT_FALSE(Exists(spore, sporeNumber));
}

// ---------------------------------------------------------------------------
// The spore

class HealthSpores : public HealthBasins {
protected:
    wqHealthSpore* SpawnSpore(Keys keys = {}) {
        keys.push_back({"name", "spore"});
        keys.push_back({"health", "25"});
        keys.push_back({"health_mp", "10"});
        keys.push_back({"target", "fountain"});
        return SpawnClass<wqHealthSpore>(keys);
    }

    static void Touch(zkEntity* spore, zkEntity* toucher) {
        spore->ProcessEvent(&EV_Touch, toucher, static_cast<traceResult_t*>(nullptr));
    }
};

TEST_F(HealthSpores, AHurtActorBurstsTheSporeAndIsHealed) {
    StartWithPlayer();
    SpawnTarget("fountain");
    wqHealthSpore* spore = SpawnSpore();
    EXPECT_TRUE(spore->IsLive());
    EXPECT_EQ(spore->GetPhysics()->GetContents(), wqHealthSpore::CONTENTS_TRIGGER);
    EXPECT_TRUE(spore->IsNetworkSynced());
    Touch(spore, player);
    EXPECT_EQ(player->health, 75);
    EXPECT_FALSE(spore->IsLive());
    EXPECT_EQ(spore->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("fountain by ") + player->GetName()});
    At(gameLocal.time + 60000);
    EXPECT_FALSE(spore->IsLive()) << "never returns in single player";
}

TEST_F(HealthSpores, ANonActorBurstsItWithoutHealingAnybody) {
    StartWithPlayer();
    wqHealthSpore* spore = SpawnSpore();
    RecordingTarget* crate = SpawnTarget("crate");
    Touch(spore, crate);
    EXPECT_FALSE(spore->IsLive());
    EXPECT_EQ(player->health, 50);
}

TEST_F(HealthSpores, AHealthyOrDeadActorLeavesItAlone) {
    StartWithPlayer();
    wqHealthSpore* spore = SpawnSpore();
    for (const int health : {100, 120, 0, -5}) {
        player->health = health;
        Touch(spore, player);
        EXPECT_TRUE(spore->IsLive()) << health;
        EXPECT_EQ(player->health, health);
    }
}

TEST_F(HealthSpores, InMultiplayerAPlayerAtAHundredIsFullWhateverItsMaximum) {
    StartWithPlayer(true);
    player->maxHealth = 150;
    player->health = 100;
    wqHealthSpore* spore = SpawnSpore();
    Touch(spore, player);
    EXPECT_TRUE(spore->IsLive());
    player->health = 99;
    Touch(spore, player);
    EXPECT_FALSE(spore->IsLive());
    EXPECT_EQ(player->health, 109) << "the multiplayer amount";
}

TEST_F(HealthSpores, InMultiplayerASporeGrowsBackAfterItsDelay) {
    StartWithPlayer(true);
    for (const auto& [key, delay] : std::vector<std::pair<const char*, int>>{{nullptr, 15000}, {"4000", 4000}}) {
        Keys keys;
        if (key != nullptr) {
            keys.push_back({"respawn", key});
        }
        wqHealthSpore* spore = SpawnSpore(keys);
        player->health = 50;
        const int burst = gameLocal.time;
        Touch(spore, player);
        At(burst + delay - 1);
        EXPECT_FALSE(spore->IsLive()) << delay;
        At(burst + delay);
        EXPECT_TRUE(spore->IsLive()) << delay;
        EXPECT_EQ(spore->GetPhysics()->GetContents(), wqHealthSpore::CONTENTS_TRIGGER) << delay;
    }
}

TEST_F(HealthSpores, TheSnapshotCarriesTheLiveParameter) {
    StartWithPlayer();
    wqHealthSpore* spore = SpawnSpore();
    Touch(spore, player);
    SnapshotBuffer buffer;
    spore->WriteToSnapshot(buffer.Writing());
    wqHealthSpore* copy = SpawnClass<wqHealthSpore>({{"name", "copy"}});
    ASSERT_TRUE(copy->IsLive());
    copy->ReadFromSnapshot(buffer.Reading());
    EXPECT_FALSE(copy->IsLive());
    gameLocal.isClient = true;
    copy->Respawn();
    gameLocal.isClient = false;
    EXPECT_FALSE(copy->IsLive()) << "a client waits for the server's state";
}

}  // namespace

// ---------------------------------------------------------------------------
// The basin's animation timing

namespace animtest {
namespace {

class AnimatedBasins : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        AddMesh("models/basin.md5mesh", MakeTwelveJointAnim(25, 0.0f, 0.0f).joints);
        AddAnimFile("models/basin_puke.md5anim", MakeTwelveJointAnim(25, 1.0f, 0.0f));   // 1000 ms
        AddAnimFile("models/basin_trans.md5anim", MakeTwelveJointAnim(13, 2.0f, 0.0f));  // 500 ms
        AddAnimFile("models/basin_idle.md5anim", MakeTwelveJointAnim(25, 0.0f, 0.0f));
        animDecls.AddModelDef("basin", "{ mesh models/basin.md5mesh\n"
                                       "  anim idle models/basin_idle.md5anim\n"
                                       "  anim puke models/basin_puke.md5anim\n"
                                       "  anim transidle models/basin_trans.md5anim\n"
                                       "  anim transdeath models/basin_trans.md5anim\n}");
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        player->maxHealth = 100;
        player->health = 50;
    }

    wqHealthBasin* SpawnBasin(const char* pool) {
        const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(-20, 0, 10);
        const std::string origin = at.ToString();
        zkDict args;
        args.Set("name", "basin");
        args.Set("model", "basin");
        args.Set("origin", origin.c_str());
        args.Set("maxHealth", pool);
        auto* basin = static_cast<wqHealthBasin*>(gameLocal.SpawnEntityType(wqHealthBasin::Type, &args));
        At(gameLocal.time);
        return basin;
    }

    static std::string Playing(wqHealthBasin* basin) {
        zkAnimBlend* blend = basin->animator.CurrentAnim(0);
        return blend != nullptr && blend->AnimNum() != 0 ? blend->AnimName() : "";
    }

    zkPlayer* player = nullptr;
};

TEST_F(AnimatedBasins, ThePukeRunsItsLengthThenTheTransitionLeadsBackToIdle) {
    wqHealthBasin* basin = SpawnBasin("80");
    EXPECT_EQ(Playing(basin), "idle");
    const int start = gameLocal.time;
    basin->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    EXPECT_EQ(Playing(basin), "puke");
    At(start + 999);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1000);
    EXPECT_EQ(Playing(basin), "transidle");
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1499);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_DISPENSING);
    At(start + 1500);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_IDLE);
    EXPECT_EQ(Playing(basin), "idle");
}

TEST_F(AnimatedBasins, ADryBasinPlaysItsDeathAfterThePuke) {
    wqHealthBasin* basin = SpawnBasin("30");
    const int start = gameLocal.time;
    basin->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    basin->ProcessEvent(&EV_WqGiveHealth);
    EXPECT_EQ(player->health, 80);
    At(start + 1000);
    EXPECT_EQ(basin->GetBasinState(), wqHealthBasin::BASIN_EXPENDED);
    EXPECT_EQ(Playing(basin), "transdeath");
}

}  // namespace
}  // namespace animtest
