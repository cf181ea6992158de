// The possessed body with a possessed player: it drains the player's
// health each interval (at once after a load), turns away after every hit
// and says so, and when it goes the player's body comes back at its place;
// killed by the player the player lives on, killed by anything else or
// drained to nothing the player dies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/monsters/PossessedVider.h"
#include "tests/game/specific/monsters/CarrySave.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/DataSetText.h"

namespace {

class PossessedVider : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
    }

    // A difficulty a test forced goes back to the automatic one, which the next test starts from.
    void TearDown() override {
        if (gameLocal.difficultyManager != nullptr) {
            gameLocal.difficultyManager->SetDifficulty(-1.0f);
        }
        SpiritWorld::TearDown();
    }

    // Possesses the player and hands back the body that walks in its place.
    wqPossessedVider* Possess(const std::vector<std::pair<std::string, std::string>>& keys = {}) {
        player->SpawnPossessedVersion();
        zkEntity* body = gameLocal.EntityForHandle(player->possessedBody);
        EXPECT_TRUE(body != nullptr && body->IsType(wqPossessedVider::Type));
        for (const auto& [key, value] : keys) {
            body->spawnArgs.Set(key.c_str(), value.c_str());
        }
        return static_cast<wqPossessedVider*>(body);
    }

    static void ThinkLater(wqPossessedVider* vider, int ms = 16) {
        gameLocal.time += ms;
        vider->Think();
    }

    static int Printed(const std::string& text) {
        int count = 0;
        for (const std::string& line : TestHost().common.lines) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(PossessedVider, TheBodyIsThePlayersProxyAndThePlayerWalksThroughTheMonster) {
    wqPossessedVider* vider = Possess();
    ASSERT_NE(vider, nullptr);
    EXPECT_EQ(vider->Body(), Proxy());
    EXPECT_EQ(vider->GetPhysics()->GetContents(), wqPossessedVider::PASSABLE_CONTENTS);
    EXPECT_EQ(vider->NextDrainTime(), 0);
}

TEST_F(PossessedVider, WithoutDrainKeysEveryThinkTakesOnePoint) {
    wqPossessedVider* vider = Possess();
    const int start = player->health;
    for (int i = 1; i <= 5; i++) {
        ThinkLater(vider);
        EXPECT_EQ(player->health, start - i);
    }
}

TEST_F(PossessedVider, TheIntervalIsTheKeysEndForTheDifficultyAndALoadDrainsAtOnce) {
    wqPossessedVider* vider = Possess({{"dda_drain_min", "1000"}, {"dda_drain_max", "3000"}});
    const int start = player->health;
    ThinkLater(vider);
    EXPECT_EQ(player->health, start - 1);
    const int interval = static_cast<int>(1000.0f + (1.0f - gameLocal.GetDDAValue()) * 2000.0f);
    EXPECT_EQ(vider->NextDrainTime(), gameLocal.time + interval);
    ThinkLater(vider, interval - 16);
    EXPECT_EQ(player->health, start - 1) << "not yet";

    EXPECT_EQ(monstertest::CarryOwnSave(vider, vider), 0);
    EXPECT_EQ(vider->NextDrainTime(), 0);
    EXPECT_EQ(vider->Body(), Proxy());
    ThinkLater(vider);
    EXPECT_EQ(player->health, start - 2) << "the first think after a load";
}

// The data set's possessed body, as a possessed player meets it on the maps: from full health the drain leaves
// him at least twenty seconds at the hardest difficulty to find his body and bring it down, and still kills
// him within a minute at the easiest, sooner the harder the game.
TEST_F(PossessedVider, TheDataSetsBodyLeavesAPlayerSecondsToFindItAndStillDrainsHimToDeath) {
    const std::string block = DeclBlock(DataSetFile("def/monsters_game.def"), "entityDef", "monster_possessed_vider");
    ASSERT_FALSE(block.empty()) << "the data set defines the possessed body";
    decls.AddDefinitions("entityDef data_set_possessed_vider " + block);
    const zkDict* def = gameLocal.FindEntityDefDict("data_set_possessed_vider", false);
    ASSERT_NE(def, nullptr);
    const std::vector<std::pair<std::string, std::string>> drainKeys = {
        {"dda_drain_min", def->GetString("dda_drain_min")}, {"dda_drain_max", def->GetString("dda_drain_max")}};
    const int atLeastFrames = 20 * 1000 / USERCMD_MSEC;
    const int atMostFrames = 60 * 1000 / USERCMD_MSEC;
    int previous = atMostFrames + 1;
    for (const float difficulty : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        ASSERT_NE(gameLocal.difficultyManager, nullptr);
        gameLocal.difficultyManager->SetDifficulty(difficulty);
        wqPossessedVider* vider = Possess(drainKeys);
        ASSERT_NE(vider, nullptr);
        player->health = 100;
        int frames = 0;
        while (player->health > 0 && frames <= atMostFrames) {
            ThinkLater(vider, USERCMD_MSEC);
            frames++;
        }
        EXPECT_GE(frames, atLeastFrames);
        EXPECT_LE(frames, atMostFrames) << "the drain kills a player who waits";
        EXPECT_LT(frames, previous) << "a harder game drains faster";
        previous = frames;
        TearDown();
        SetUp();
    }
}

TEST_F(PossessedVider, AHugeOrUnreadableDrainKeyNeitherWrapsTheClockNorDrainsEveryThink) {
    wqPossessedVider* vider = Possess();
    // In this order: each case's think falls due after the one before.
    const struct {
        const char* max;
        int interval;
    } cases[] = {
        {"nan", 0},
        {"1e12", MAX_PERIOD_MS},
    };
    for (const auto& c : cases) {
        vider->spawnArgs.Set("dda_drain_max", c.max);
        const int health = player->health;
        ThinkLater(vider);
        EXPECT_EQ(player->health, health - 1) << c.max;
        EXPECT_EQ(vider->NextDrainTime(), gameLocal.time + c.interval) << c.max;
    }
    const int health = player->health;
    ThinkLater(vider);
    EXPECT_EQ(player->health, health) << "the next drain is far off";
}

TEST_F(PossessedVider, EveryHitTurnsItFortyFiveToSeventyFiveDegreesAndSaysSo) {
    wqPossessedVider* vider = Possess();
    vider->entityFlags.takedamage = true;
    for (const unsigned int seed : {1u, 77u, 4242u, 99999u, 31337u}) {
        TestHost().common.Clear();
        const float before = vider->currentYaw;
        gameLocal.random = seed;
        vider->Damage(player, player, zkVec3(1, 0, 0), "damage_tiny", 1.0f, -1);
        EXPECT_EQ(Printed("Adjusting by"), 1) << seed;
        float turn = std::fmod(vider->idealYaw - before + 540.0f, 360.0f) - 180.0f;
        EXPECT_GE(std::fabs(turn), 45.0f - 0.01f) << seed;
        EXPECT_LE(std::fabs(turn), 75.0f + 0.01f) << seed;
        EXPECT_EQ(vider->move.nextWanderTime, 0);
        vider->currentYaw = vider->idealYaw;
    }
}

TEST_F(PossessedVider, KilledByThePlayerTheBodyComesBackWhereItFell) {
    wqPossessedVider* vider = Possess();
    const zkVec3 fell = player->GetPhysics()->GetOrigin() + zkVec3(120, 40, 0);
    vider->SetOrigin(fell);
    wqSpiritProxy* body = Proxy();
    vider->Killed(player, player, 10, vec3Zero, -1);
    EXPECT_TRUE(vider->IsHidden());
    EXPECT_FALSE(body->IsHidden());
    EXPECT_TRUE(body->GetPhysics()->GetOrigin().Compare(fell, 0.5f)) << body->GetPhysics()->GetOrigin().ToString();
    EXPECT_EQ(body->GetPhysics()->GetContents(), wqPossessedVider::PASSABLE_CONTENTS);
    EXPECT_FALSE(player->IsPossessed());
    EXPECT_GT(player->health, 0);
    const int handle = gameLocal.HandleOf(vider);
    Settle();
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

TEST_F(PossessedVider, KilledByAnythingElseThePlayerDies) {
    wqPossessedVider* vider = Possess();
    zkEntity* trap = gameLocal.FindEntity("safe_spot");
    ASSERT_NE(trap, nullptr);
    const int handle = gameLocal.HandleOf(vider);
    vider->Killed(trap, trap, 10, vec3Zero, -1);
    Settle();
    EXPECT_LE(player->health, 0);
    EXPECT_FALSE(player->IsPossessed());
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

TEST_F(PossessedVider, DrainedToNothingThePlayerDiesByTheMonster) {
    wqPossessedVider* vider = Possess();
    player->health = 1;
    const int handle = gameLocal.HandleOf(vider);
    ThinkLater(vider);
    EXPECT_LE(player->health, 0);
    EXPECT_FALSE(player->IsPossessed()) << "the body was restored first";
    Settle();
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

}  // namespace
