// The crawler in the AI hall: pickup contents in single and multiplayer,
// touches that give nothing (no pickup, not a player), and its reduced
// think; a pickup that is no item, and the notice without an item name.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/Crawler.h"
#include "game/specific/player/Player.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"
#include "tests/game/support/HudDouble.h"

// Spawns crawlers from small entity definitions, drives them through EV_Touch events or Think, and
// checks their contents, hidden state, yaw, printed text and HUD values. The fixture supplies the
// definitions and the script object, and its spawn helper lets a test add keys, chiefly
// "def_pickup", which decides whether a player can take the crawler. Removal comes some time after
// a touch, so the tests that wait for it keep an entity handle, run frames and look the handle up
// again.
extern const zkEventDef EV_Touch;

namespace {

// The two pickup definitions differ in spawn class: "crawler_item" is a wqItem and "crawler_prize"
// a plain zkEntity. "test_crawler" names no pickup, so a test that wants one passes "def_pickup"
// as an extra key.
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
    // The definitions must be in decls before SpawnCrawler asks for "test_crawler" by name.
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
    // Guards the next check: if a plain crawler had the pickup contents too, finding them on the
    // pickup crawler would prove nothing.
    EXPECT_NE(normal, wqCrawler::CONTENTS_PICKUP);
    wqCrawler* pickup = SpawnCrawler(zkVec3(200, 0, 1), {{"def_pickup", "crawler_prize"}});
    EXPECT_EQ(pickup->GetPhysics()->GetContents(), wqCrawler::CONTENTS_PICKUP);
    // The flag is set only around the spawn. The contents are read after it is cleared again, so
    // the wider value must have been chosen at spawn.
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
        // Cleared by hand so that a true value after the event could come only from the touch.
        crawler->AI_PUSHED.Set(false);
        traceResult_t trace{};
        crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(toucher), &trace);
        EXPECT_EQ(CountOfClassName("crawler_prize"), 0) << withPickup;
        EXPECT_FALSE(crawler->AI_PUSHED.Get()) << "the inherited touch does not run";
        EXPECT_EQ(crawler->GetEnemy(), nullptr);
        EXPECT_EQ(crawler->GetPhysics()->GetContents(), contents);
        EXPECT_FALSE(crawler->IsHidden());
        EXPECT_FALSE(crawler->GiveTo(nullptr));
        // Both entities go before the next pass, which spawns its own pair at the same two places.
        delete crawler;
        delete toucher;
    }
}

TEST_F(Crawler, ItsThinkTurnsByThePendingYawAndDrivesNoJointControllers) {
    wqCrawler* crawler = SpawnCrawler(zkVec3(0, 0, 1));
    EXPECT_FALSE(crawler->UpdateJointControllers());
    crawler->idealYaw = 170.0f;
    // The pending 30 degrees must outlast the skipped think: idealYaw stays at 170 there, and the
    // next think still has the whole turn to add.
    crawler->SetDeltaViewAngles(zkAngles(0.0f, 30.0f, 0.0f));
    {
        ScopedCVarValue skip(ai_skipThink, 1);
        crawler->Think();
        EXPECT_EQ(crawler->idealYaw, 170.0f) << "skipped";
    }
    // Read after the skipped think, as the base for the turn made by the one that runs.
    const float yaw = crawler->currentYaw;
    crawler->Think();
    // 170 + 30 = 200, which lies outside the half circle on either side of zero, so it becomes 200
    // - 360 = -160. The pending yaw is then zero, so a later think does not add it twice.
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
    // Taken while the crawler still exists; once it is removed, only the handle may be used, not
    // the pointer.
    const int handle = gameLocal.HandleOf(crawler);
    traceResult_t trace{};
    crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
    EXPECT_TRUE(crawler->IsHidden());
    EXPECT_EQ(crawler->GetPhysics()->GetContents(), 0);
    EXPECT_NE(Output().find("Picked up a Crawler"), std::string::npos) << Output();
    EXPECT_FALSE(crawler->GiveTo(nullptr));
    // 2000 / 16 is 125 frames of 16 ms, and two more carry the clock past the two-second mark.
    Frames(2000 / 16 + 2);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "removed after the pickup";
    EXPECT_EQ(CountOfClassName("crawler_item"), 0) << "the spawned item goes too";
}

// A pickup definition that is no item is spawned, hidden and removed on every touch; the crawler stays and
// can be touched again.
TEST_F(Crawler, APickupThatIsNoItemGoesAgainAndTheCrawlerStays) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    wqCrawler* crawler = SpawnCrawler(zkVec3(300, 0, 1), {{"def_pickup", "crawler_prize"}});
    const int handle = gameLocal.HandleOf(crawler);
    const int contents = crawler->GetPhysics()->GetContents();
    // The second pass touches the same crawler. A count of exactly one there shows both that the
    // first prize is gone and that a new one was spawned.
    for (int touch = 0; touch < 2; touch++) {
        SCOPED_TRACE(touch);
        traceResult_t trace{};
        crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
        EXPECT_EQ(CountEntities([](zkEntity* ent) {
                      return std::string(ent->spawnArgs.GetString("classname", "")) == "crawler_prize" &&
                             ent->IsHidden();
                  }),
                  1)
            << "spawned and hidden";
        EXPECT_FALSE(crawler->IsHidden());
        EXPECT_EQ(crawler->GetPhysics()->GetContents(), contents);
        Frames(2000 / 16 + 2);
        EXPECT_EQ(CountOfClassName("crawler_prize"), 0) << "removed after two seconds";
        EXPECT_EQ(gameLocal.EntityForHandle(handle), crawler) << "the crawler stays";
    }
    EXPECT_EQ(Output().find("Picked up"), std::string::npos) << Output();
}

// The printed notice says "Item" without the crawler's "inv_name"; the HUD takes the name as given.
TEST_F(Crawler, TheNoticeSaysItemWithoutAnItemNameAndTheHudTakesTheNameAsGiven) {
    struct nameCase_t {
        const char* invName;  // nullptr: the key is absent
        const char* printed;
        const char* hudText;
    };
    // "crawler_item" has an "inv_name" of its own, yet the second case expects "Item": the notice
    // reads the crawler's key, not the item's.
    const nameCase_t cases[] = {
        {"Crawler", "Picked up a Crawler\n", "Crawler"},
        {nullptr, "Picked up a Item\n", ""},
    };
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    HudDouble hud;
    // The player holds a bare pointer to this local object, so it has to be cleared before the
    // test returns.
    player->hud = &hud;
    float x = 300.0f;
    for (const nameCase_t& c : cases) {
        SCOPED_TRACE(c.printed);
        Keys keys = {{"def_pickup", "crawler_item"}};
        // The key is left out altogether, which is not the same input as an empty name.
        if (c.invName != nullptr) {
            keys.push_back({"inv_name", c.invName});
        }
        wqCrawler* crawler = SpawnCrawler(zkVec3(x, 0, 1), keys);
        x += 100.0f;
        // A marker text: in the case without a name the HUD text must become empty, and without
        // the marker a string never written would look the same.
        hud.strings["itemtext"] = "untouched";
        // Output accumulates over the cases, so only the part after this mark belongs to the
        // coming touch. Comparing that part whole also shows that nothing else was printed.
        const size_t mark = Output().size();
        traceResult_t trace{};
        crawler->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(player), &trace);
        EXPECT_TRUE(crawler->IsHidden()) << "taken";
        EXPECT_EQ(Output().substr(mark), c.printed);
        EXPECT_EQ(hud.strings["itemtext"], c.hudText);
        EXPECT_EQ(hud.ints["item"], 1);
    }
    // Detaches the double while it is still alive; the player outlives this function's locals.
    player->hud = nullptr;
}

}  // namespace
