// The other bodies a player leaves: the death body that ignores damage and
// does not move the player back, the body floating in the death world (it
// rises with the missing power, sinks after success and goes when the walk
// ends), the multiplayer corpse (its removal and its snapshot), the hidden
// body of possession, which bodies carry the team marker, and a death body
// a map places, activated where it lies.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/net/NetworkState.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

class DeathBodies : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // Creates a body for the fixture's player through the same factory for every kind, then checks
    // that the def gave the class the test wants. A wrong or missing body is noted as a failure
    // but still returned, since a gtest ASSERT cannot be used in a function that returns a value;
    // callers therefore assert on null themselves.
    template <class T>
    T* MakeProxy(const char* defName, const zkVec3& at) {
        wqSpiritProxy* proxy = wqSpiritProxy::CreateProxy(defName, player, at, mat3Identity, mat3Identity,
                                                          zkAngles(0, 0, 0), mat3Identity);
        EXPECT_TRUE(proxy != nullptr && proxy->IsType(T::Type));
        return static_cast<T*>(proxy);
    }
};

TEST_F(DeathBodies, TheDeathBodyIgnoresDamageAndLeavesThePlayerWhereItIs) {
    auto* body = MakeProxy<wqDeathProxy>("proxy_death", zkVec3(0, -100, 1));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->GetDeathOrigin().Compare(zkVec3(0, -100, 1), 0.01f));
    EXPECT_EQ(body->GetProxyState(), wqSpiritProxy::STATE_DEATH);
    // The player counts as spirit walking, so there is a walk that damage to the body could end.
    // The empty event queue then shows that this body did not ask for it.
    player->spiritWalking = true;
    gameLocal.time += 5000;
    body->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_spirit", 1.0f, -1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_StopSpiritWalk), 0);
    // Taken before the body is deactivated, since that is the step at which a body could move the
    // player.
    const zkVec3 where = player->physicsObj.GetOrigin();
    body->DeactivateProxy();
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(where, 0.01f)) << "a death body does not call the player back";
    EXPECT_TRUE(body->IsHidden());
    player->spiritWalking = false;
}

// A death body a map places lies where it was put until a script activates it for the local player.
TEST_F(DeathBodies, AMapPlacedDeathBodyActivatedFallsWhereItLiesForTheLocalPlayer) {
    const zkVec3 placed(60.0f, -140.0f, 1.0f);
    zkDict args;
    args.Set("classname", "proxy_death");
    args.Set("name", "fallen");
    args.Set("origin", placed.ToString());
    // A yaw of 90 degrees turns the forward axis from +x to +y, which is the (0, 1, 0) checked
    // below.
    args.Set("angle", "90");
    zkEntity* spawned = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &spawned));
    ASSERT_TRUE(spawned->IsType(wqDeathProxy::Type));
    auto* body = static_cast<wqDeathProxy*>(spawned);
    ASSERT_EQ(body->GetPlayer(), nullptr);
    // Sent without an activator, so the player the body ends up with cannot have come from the
    // event.
    body->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(body->GetPlayer(), player);
    EXPECT_TRUE(body->GetDeathOrigin().Compare(placed, 0.01f)) << body->GetDeathOrigin().ToString();
    EXPECT_TRUE(body->GetPhysics()->GetOrigin().Compare(placed, 0.01f)) << body->GetPhysics()->GetOrigin().ToString();
    EXPECT_TRUE(body->GetDeathAxis()[0].Compare(zkVec3(0, 1, 0), 0.001f)) << "it keeps its heading";
    EXPECT_EQ(body->GetProxyState(), wqSpiritProxy::STATE_DEATH);
}

TEST_F(DeathBodies, TheFloatingBodyRisesWithMissingPowerAndSinksAfterSuccess) {
    player->deathWalking = true;
    player->spawnArgs.Set("deathwalkOffsetBelowPortal", "300");
    player->spawnArgs.Set("deathWalkPowerMax", "1000");
    auto* body = MakeProxy<wqDeathWalkProxy>("proxy_deathwalk", zkVec3(0, 200, 100));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPhysics()->GetContents(), 0) << "the floating body is not solid";
    EXPECT_EQ(body->GetPhysics()->GetGravity(), vec3Zero);

    // Half of deathWalkPowerMax. The body starts at 100, so one think should bring it to 112.8.
    player->deathWalkPower = 500;
    body->Think();
    // Halfway to full power: the target is 256 above the marker, 5% of the way per think.
    EXPECT_NEAR(body->GetPhysics()->GetOrigin().z, 100.0f + 256.0f * 0.05f, 0.01f);

    player->deathWalkSucceeded = true;
    // The sinking is measured from here because the rise has already moved the body: from 112.8
    // towards -200 at 2% gives about 106.5.
    const float before = body->GetPhysics()->GetOrigin().z;
    body->Think();
    // The drop time grows by one 16 ms frame per think once the walk has succeeded.
    EXPECT_EQ(body->GetBodyDropTime(), 16);
    // A drop delay of 0 sinks on the first think: towards 300 below the marker at 2%.
    EXPECT_NEAR(body->GetPhysics()->GetOrigin().z, before + (100.0f - 300.0f - before) * 0.02f, 0.01f);

    player->deathWalking = false;
    body->Think();
    Settle();
    EXPECT_EQ(CountOf(wqDeathWalkProxy::Type), 0) << "removed once the player stops death walking";
}

TEST_F(DeathBodies, AFloatingBodyWaitsOutTheDropDelay) {
    player->deathWalking = true;
    player->deathWalkSucceeded = true;
    // Two thinks bring the drop time to 32, which equals the delay and does not pass it. The third
    // makes it 48, and the body starts to sink.
    player->spawnArgs.Set("deathwalkBodyDropDelayMS", "32");
    player->spawnArgs.Set("deathwalkOffsetBelowPortal", "300");
    player->deathWalkPower = 1000;
    auto* body = MakeProxy<wqDeathWalkProxy>("proxy_deathwalk", zkVec3(0, 200, 100));
    ASSERT_NE(body, nullptr);
    body->Think();
    body->Think();
    EXPECT_NEAR(body->GetPhysics()->GetOrigin().z, 100.0f, 0.01f) << "32 ms is not past the delay yet";
    body->Think();
    EXPECT_LT(body->GetPhysics()->GetOrigin().z, 100.0f);
}

TEST_F(DeathBodies, TheMultiplayerCorpseGoesAfterItsLifeAndTakesNoFallDamage) {
    // A short life in milliseconds keeps the test quick; the old value comes back when this goes
    // out of scope.
    ScopedCVarValue life(g_mpPlayerRagdollLife, 300);
    // Read before the corpse is made, because the material parameter below is counted from the
    // time of its spawn.
    const int spawnTime = gameLocal.time;
    auto* corpse = MakeProxy<wqMPDeathProxy>("proxy_mp_death", zkVec3(0, -100, 200));
    ASSERT_NE(corpse, nullptr);
    EXPECT_TRUE(corpse->IsNetStateSet());
    EXPECT_FLOAT_EQ(corpse->GetRenderEntity()->materialParms[7], static_cast<float>(spawnTime + 1000) * 0.001f)
        << "its look starts to change a second after it falls";
    player->spiritWalking = true;
    player->health = 100;
    // Fall speeds this low would make nearly any landing harmful, so unchanged health shows that
    // the corpse's fall is not charged to the player.
    player->jumpFallSpeed = 10.0f;
    player->softFallSpeed = 20.0f;
    player->fatalFallSpeed = 30.0f;
    // The life of 300 ms plus a little more than one frame.
    RunFor(320);
    EXPECT_TRUE(corpse->IsHidden()) << "hidden when its life is over";
    EXPECT_EQ(corpse->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(player->health, 100) << "a corpse never hurts its player";
    // Brings the total to 1320 ms, just past the 1300 ms at which the hidden corpse is to be
    // removed.
    RunFor(1000);
    EXPECT_EQ(CountOf(wqMPDeathProxy::Type), 0) << "removed a second later";
    player->spiritWalking = false;
}

// In a team match a team mate's body left behind carries the team marker; a corpse never does.
TEST_F(DeathBodies, OnlyALeftBodyAndNeverACorpseCarriesTheTeamMarker) {
    wqPlayer* mate = playertest::SpawnedPlayer(1);
    ASSERT_NE(mate, nullptr);
    ASSERT_EQ(mate->GetTeam(), player->GetTeam());
    // Looks at the world as the team mate, because the marker depends on who is watching. The
    // bodies belong to client 0.
    gameLocal.localClientNum = 1;
    ASSERT_NE(mate->GetRenderView(), nullptr);
    player->spawnArgs.Set("mtr_icon_sameteam", "textures/icons/team");
    gameLocal.isMultiplayer = true;
    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    auto* body = MakeProxy<wqSpiritProxy>("proxy_spirit", zkVec3(0, -100, 1));
    auto* corpse = MakeProxy<wqMPDeathProxy>("proxy_mp_death", zkVec3(0, 100, 1));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(corpse, nullptr);
    body->Think();
    corpse->Think();
    // The answers are kept in locals so that the view and the game type can be put back before
    // anything is checked.
    const bool bodyMarked = body->IsTeamIconShown();
    const bool corpseMarked = corpse->IsTeamIconShown();
    // Back to the owner's view. The same body thinks again and must now drop the marker it had a
    // moment ago.
    gameLocal.localClientNum = 0;
    body->Think();
    const bool ownBodyMarked = body->IsTeamIconShown();
    gameLocal.gameType = zkMultiplayerGame::GAME_SP;
    gameLocal.isMultiplayer = false;
    EXPECT_TRUE(bodyMarked) << "a team mate's body";
    EXPECT_FALSE(corpseMarked) << "a corpse never";
    EXPECT_FALSE(ownBodyMarked) << "nor the local player's own body";
}

TEST_F(DeathBodies, WithoutRagdollSyncTheCorpseStateIsSentAndTakenOnce) {
    ScopedCVarValue noSync(g_mpSyncPlayerRagdoll, 0);
    auto* corpse = MakeProxy<wqMPDeathProxy>("proxy_mp_death", zkVec3(40, -100, 30));
    ASSERT_NE(corpse, nullptr);
    corpse->SetDeathVelocity(zkVec3(100, 0, 0));
    uint8_t buffer[128];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &out);
    corpse->WriteToSnapshot(writer);
    // The player's handle, two single bits, then nine floats for place, rotation and velocity: 322
    // bits in all. A change to the layout must be matched in the hand-written states of
    // ACorpseStateThatIsNoUsableNumberFailsTheRead.
    EXPECT_EQ(out.GetNumBitsWritten(), 32 + 1 + 1 + 9 * 32);

    // Spawned from the class and not through the factory, so it has no player of its own and must
    // take one from the snapshot.
    auto* copy = SpawnClass<wqMPDeathProxy>({{"name", "copy"}, {"scriptobject", "creature"}});
    // Far from the place that was sent, so a match after the read can only come from the snapshot.
    copy->SetOrigin(zkVec3(-300, 300, 50));
    out.RestartReading();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &out);
    copy->ReadFromSnapshot(reader);
    EXPECT_TRUE(copy->IsNetStateSet());
    EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(zkVec3(40, -100, 30), 0.01f));
    EXPECT_EQ(copy->GetPlayer(), player);

    // A second copy of the state does not move the local ragdoll.
    copy->SetOrigin(zkVec3(-300, 300, 50));
    // Rewinds to the same bits, so the second read gets a valid state and the corpse stays put
    // because it already has one.
    out.RestartReading();
    zkBitMsgDelta again;
    again.InitReading(nullptr, nullptr, &out);
    copy->ReadFromSnapshot(again);
    EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(zkVec3(-300, 300, 50), 0.01f));
}

// Without ragdoll sync a corpse's place, rotation and velocity that are no
// usable numbers fail the client's read before the corpse takes them.
TEST_F(DeathBodies, ACorpseStateThatIsNoUsableNumberFailsTheRead) {
    ScopedCVarValue noSync(g_mpSyncPlayerRagdoll, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float fields[9];  // the place, the rotation's x, y and z, the velocity
        bool refused;
    } cases[] = {
        {"a place that is no number", {nan, -100, 30, 0, 0, 0, 0, 0, 0}, true},
        {"a rotation part past one", {40, -100, 30, 0, 2, 0, 0, 0, 0}, true},
        {"an infinite velocity", {40, -100, 30, 0, 0, 0, 0, inf, 0}, true},
        {"a corpse falling", {40, -100, 30, 0, 0, 0.5f, 0, 0, -200}, false},  // last: the state is taken once
    };
    // One copy serves all the cases, so a refused state that left a trace would spoil the ones
    // after it.
    auto* copy = SpawnClass<wqMPDeathProxy>({{"name", "copy"}, {"scriptobject", "creature"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the copy back away from the sent place before each case, so the last one has to
        // move it.
        copy->SetOrigin(zkVec3(-300, 300, 50));
        uint8_t buffer[64];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        // Writes by hand the layout WriteToSnapshot gives without ragdoll sync, as a real corpse
        // would not send such values.
        out.WriteBits(gameLocal.HandleOf(player), 32);
        out.WriteBits(0, 1);
        out.WriteBits(0, 1);
        for (float field : c.fields) {
            // Sends the float's own bit pattern, so a NaN or an infinity reaches the reader
            // unchanged.
            out.WriteBits(FloatBits(field), FLOAT_BITS);
        }
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &out);
        // Catches the read error and returns its text, which is empty if the read went through.
        const std::string error = SnapshotReadError([&] { copy->ReadFromSnapshot(reader); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // The state must not count as taken after a refused read, or the good state in the
            // last case would be ignored.
            EXPECT_FALSE(copy->IsNetStateSet());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(copy->IsNetStateSet());
            EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(zkVec3(40, -100, 30), 0.01f));
        }
    }
}

TEST_F(DeathBodies, AReplayedPredictionFrameLeavesTheCorpseWhereItIs) {
    // High enough above the floor to have room to fall during the second loop.
    auto* corpse = MakeProxy<wqMPDeathProxy>("proxy_mp_death", zkVec3(0, -100, 300));
    ASSERT_NE(corpse, nullptr);
    const zkVec3 before = corpse->GetPhysics()->GetOrigin();
    // Marks the coming thinks as a replay of frames already predicted. Physics that ran again here
    // would let the corpse fall faster than time passes.
    gameLocal.isNewClientFrame = false;
    for (int i = 0; i < 5; i++) {
        // The thinks are called directly and no game frame runs, so the clock is moved by hand.
        gameLocal.time += USERCMD_MSEC;
        corpse->ClientPredictionThink();
    }
    gameLocal.isNewClientFrame = true;
    EXPECT_TRUE(corpse->GetPhysics()->GetOrigin().Compare(before, 0.01f))
        << corpse->GetPhysics()->GetOrigin().ToString();
    EXPECT_FALSE(corpse->IsImpulseApplied()) << "the death push waits for a new frame";
    // The same five steps as above with just the flag changed, so the fall and the push can be put
    // down to the new frames.
    for (int i = 0; i < 5; i++) {
        gameLocal.time += USERCMD_MSEC;
        corpse->ClientPredictionThink();
    }
    EXPECT_LT(corpse->GetPhysics()->GetOrigin().z, before.z) << "it falls in new frames";
    EXPECT_TRUE(corpse->IsImpulseApplied());
}

TEST_F(DeathBodies, ThePossessedBodyIsHiddenAndNotSolid) {
    auto* body = MakeProxy<wqPossessedProxy>("proxy_possessed", zkVec3(0, -100, 1));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsHidden());
    // Checked apart from the hiding, since a body that cannot be seen could still block movement.
    EXPECT_EQ(body->GetPhysics()->GetContents(), 0);
}

}  // namespace
