// A game saved while its player walks as a spirit: the loaded game plays
// on with the body still standing where it was left, the spirit still out
// of it, and the return putting the player back at the body.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/specific/spirit/SpiritFixture.h"

namespace {

class SpiritSave : public spirittest::SpiritWorld {
protected:
    // The player of the loaded game; the fixture's pointer is stale after a load.
    wqPlayer* LoadedPlayer() {
        zkEntity* ent = gameLocal.entities[0];
        player = ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
        return player;
    }
};

TEST_F(SpiritSave, AGameSavedMidWalkPlaysOnAndReturnsToTheBody) {
    ASSERT_NE(StartSpiritMap(), nullptr);
    RunFor(400);
    const zkVec3 start = player->physicsObj.GetOrigin();
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    ASSERT_TRUE(player->IsSpiritWalking());
    player->Teleport(zkVec3(-250, 0, 1), zkAngles(0, 0, 0), nullptr);
    RunFor(300);

    SaveAndLoad();
    ASSERT_NE(LoadedPlayer(), nullptr);
    ASSERT_TRUE(player->IsSpiritWalking());
    RunFor(500);
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPlayer(), player);
    EXPECT_TRUE(body->GetPhysics()->GetOrigin().Compare(start, 1.0f)) << body->GetPhysics()->GetOrigin().ToString();
    EXPECT_NEAR(player->physicsObj.GetOrigin().x, -250.0f, 1.0f) << "the spirit stays where it walked to";
    EXPECT_EQ(player->physicsObj.GetClipMask(), 0x20109);

    player->lastSpiritToggleTime = gameLocal.time - 1000;
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_FALSE(player->IsSpiritWalking());
    RunFor(1200);
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(start, 1.0f)) << player->physicsObj.GetOrigin().ToString();
    EXPECT_EQ(player->physicsObj.GetClipMask(), 0x10109);
    EXPECT_EQ(CountOf(wqSpiritProxy::Type), 0) << "the body went a second after the return";
}

// A loaded walk saves and loads again, and the body left behind still passes a hit on to its player.
TEST_F(SpiritSave, ALoadedWalkSavesAgainAndItsBodyStillTakesHits) {
    ASSERT_NE(StartSpiritMap(), nullptr);
    RunFor(400);
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    ASSERT_TRUE(player->IsSpiritWalking());
    RunFor(100);
    SaveAndLoad();
    RunFor(100);
    SaveAndLoad();
    ASSERT_NE(LoadedPlayer(), nullptr);
    RunFor(1000);
    wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(player->IsSpiritWalking());
    player->health = 100;
    body->Damage(nullptr, nullptr, zkVec3(0, 1, 0), "damage_spirit", 1.0f, -1);
    RunFor(100);
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(player->health, 90);
}

}  // namespace
