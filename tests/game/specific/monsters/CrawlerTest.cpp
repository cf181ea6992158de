// The crawler in the AI hall: pickup contents in single and multiplayer,
// touches that give nothing (no pickup, not a player), and its reduced
// think.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/Crawler.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

extern const zkEventDef EV_Touch;

namespace {

constexpr const char* CRAWLER_DEFS = R"(
entityDef test_crawler {
    "spawnclass" "wqCrawler"
    "scriptobject" "crawler"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
}
entityDef crawler_prize { "spawnclass" "zkEntity" }
entityDef crawler_item { "spawnclass" "wqItem" "inv_name" "Crawler" "forcePickup" "1" }
)";

class Crawler : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(CRAWLER_DEFS);
    }

    std::string ExtraScript() const override { return monstertest::ScriptObject("crawler", {}, {}); }

    wqCrawler* SpawnCrawler(const zkVec3& at, const Keys& extra = {}) {
        return SpawnMonster<wqCrawler>("test_crawler", at, 0.0f, extra);
    }
};

TEST_F(Crawler, APickupCrawlerTakesPickupContentsThatMultiplayerWidens) {
    wqCrawler* plain = SpawnCrawler(zkVec3(0, 0, 1));
    const int normal = plain->GetPhysics()->GetContents();
    EXPECT_NE(normal, wqCrawler::CONTENTS_PICKUP);
    wqCrawler* pickup = SpawnCrawler(zkVec3(200, 0, 1), {{"def_pickup", "crawler_prize"}});
    EXPECT_EQ(pickup->GetPhysics()->GetContents(), wqCrawler::CONTENTS_PICKUP);
    gameLocal.isMultiplayer = true;
    wqCrawler* shared = SpawnCrawler(zkVec3(-200, 0, 1), {{"def_pickup", "crawler_prize"}});
    gameLocal.isMultiplayer = false;
    EXPECT_EQ(shared->GetPhysics()->GetContents(), wqCrawler::CONTENTS_PICKUP_MULTIPLAYER);
}

// Neither a crawler without a pickup nor a touch by anything but a player gives an item or wakes it.
TEST_F(Crawler, TouchesThatAreNoPickupDoNothingAtAll) {
    for (const bool withPickup : {false, true}) {
        wqCrawler* crawler = withPickup ? SpawnCrawler(zkVec3(0, 0, 1), {{"def_pickup", "crawler_prize"}})
                                        : SpawnCrawler(zkVec3(0, 0, 1));
        const int contents = crawler->GetPhysics()->GetContents();
        zkActor* toucher = SpawnVictim(zkVec3(40, 0, 1), {{"team", "0"}});
        crawler->AI_PUSHED.Set(false);
        traceResult_t trace{};
        crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(toucher), &trace);
        EXPECT_EQ(CountOfClassName("crawler_prize"), 0) << withPickup;
        EXPECT_FALSE(crawler->AI_PUSHED.Get()) << "the inherited touch does not run";
        EXPECT_EQ(crawler->GetEnemy(), nullptr);
        EXPECT_EQ(crawler->GetPhysics()->GetContents(), contents);
        EXPECT_FALSE(crawler->IsHidden());
        EXPECT_FALSE(crawler->GiveTo(nullptr));
        delete crawler;
        delete toucher;
    }
}

TEST_F(Crawler, ItsThinkTurnsByThePendingYawAndDrivesNoJointControllers) {
    wqCrawler* crawler = SpawnCrawler(zkVec3(0, 0, 1));
    EXPECT_FALSE(crawler->UpdateJointControllers());
    crawler->idealYaw = 170.0f;
    crawler->SetDeltaViewAngles(zkAngles(0.0f, 30.0f, 0.0f));
    {
        ScopedCVarValue skip(ai_skipThink, 1);
        crawler->Think();
        EXPECT_EQ(crawler->idealYaw, 170.0f) << "skipped";
    }
    const float yaw = crawler->currentYaw;
    crawler->Think();
    EXPECT_NEAR(crawler->idealYaw, -160.0f, 0.01f) << "200 wraps to -160";
    EXPECT_EQ(crawler->GetDeltaViewAngles().yaw, 0.0f);
    EXPECT_NEAR(crawler->currentYaw, yaw + 30.0f, 6.0f) << "less the turn of one frame";
}

// A player's touch takes a pickup crawler: the item is the player's, the crawler stops being solid, hides,
// tells the player and is gone two seconds later.
TEST_F(Crawler, APlayersTouchTakesAPickupCrawler) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    wqCrawler* crawler =
        SpawnCrawler(zkVec3(60, 0, 1), {{"def_pickup", "crawler_item"}, {"inv_name", "Crawler"}});
    const int handle = gameLocal.HandleOf(crawler);
    traceResult_t trace{};
    crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
    EXPECT_TRUE(crawler->IsHidden());
    EXPECT_EQ(crawler->GetPhysics()->GetContents(), 0);
    EXPECT_NE(Output().find("Picked up a Crawler"), std::string::npos) << Output();
    EXPECT_FALSE(crawler->GiveTo(nullptr));
    Frames(2000 / 16 + 2);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "removed after the pickup";
    EXPECT_EQ(CountOfClassName("crawler_item"), 0) << "the spawned item goes too";
}

}  // namespace
