// How a player goes in and out of play in a match: the rules' spectate
// switch and the spawn spot it leaves to, what a spectator does each tic,
// the death skin, a map restart, and the events a client's copy receives.

#include <gtest/gtest.h>

#include <string>

#include "game/entity/EntityScriptEvents.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/Player.h"
#include "tests/game/net/MultiplayerFixture.h"

namespace {

using mptest::MultiplayerTest;
using mp = zkMultiplayerGame;

// Runs a match server with clients in numbered slots, moves them in and out of play with
// ServerSpectate, and then drives one update at a time. Input reaches a player through Press, the
// game's command array or a network message, and the clock is moved by writing gameLocal.time.
// Most checks turn on two fields: spectator holds the slot being followed, or the player's own
// slot in free flight, and spectateCycleTime is the time before which attack does not cycle again.
// Both are often set by hand first, so that a test starts from a known state.
class PlayerSpectating : public MultiplayerTest {
protected:
    static zkEntity* Spot() { return gameLocal.FindEntity("start"); }

    // Receives the event on the player as a client's copy would.
    static bool Receive(zkPlayer* p, int event, int bit = -1) {
        mptest::Message m;
        // The default of -1 leaves the message empty; 0 or 1 is written as a single bit, the form
        // in which the spectate event carries its on or off.
        if (bit >= 0) {
            m.Bits(bit, 1);
        }
        return p->ClientReceiveEvent(event, gameLocal.time, m.msg);
    }

    // Writes straight into the player's own command, where UpdateSpectating finds it. The buttons
    // stay down until the next Press, and 127 is the largest upward move the signed byte can hold.
    static void Press(zkPlayer* p, int buttons, int upmove = 0) {
        p->usercmd.buttons = static_cast<uint8_t>(buttons);
        p->usercmd.upmove = static_cast<int8_t>(upmove);
    }
};

TEST_F(PlayerSpectating, TheRulesSwitchTakesThePlayerOutAndBringsItBackAtTheSpawnSpot) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    ann->ServerSpectate(true);
    ASSERT_TRUE(ann->spectating);
    EXPECT_TRUE(ann->IsHidden());
    ann->ServerSpectate(true);
    EXPECT_TRUE(ann->spectating) << "asking again changes nothing";

    State(0).frags = 3;
    zkEntity* spot = Spot();
    ASSERT_NE(spot, nullptr);
    spot->spawnArgs.Set("skin", "skins/spawned");
    // The queue may already hold such events, so the test counts them beforehand and expects
    // exactly one more.
    const int posted = zkEvent::NumQueuedEvents(spot, &EV_ActivateTargets);
    ann->ServerSpectate(false);
    EXPECT_FALSE(ann->spectating);
    EXPECT_FALSE(ann->IsHidden());
    EXPECT_EQ(State(0).frags, 0) << "deathmatch clears the frags of a player coming into play";
    const zkVec3 origin = ann->GetPhysics()->GetOrigin();
    EXPECT_NEAR(origin.x, 50.0f, 0.01f);
    EXPECT_NEAR(origin.y, 10.0f, 0.01f);
    EXPECT_NEAR(origin.z, 5.0f, 0.01f) << "five units above the spot";
    // The spot's skin is copied into the player's own arguments under another key.
    EXPECT_STREQ(ann->spawnArgs.GetString("spawn_skin"), "skins/spawned");
    EXPECT_EQ(zkEvent::NumQueuedEvents(spot, &EV_ActivateTargets), posted + 1) << "the spot's targets follow the spawn";
}

// Takes the same steps as the deathmatch case above, so the game type alone accounts for the 3
// frags being kept.
TEST_F(PlayerSpectating, OnlyDeathmatchClearsTheFragsOfAReturningPlayer) {
    StartServer(mp::GAME_TDM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    ann->ServerSpectate(true);
    State(0).frags = 3;
    ann->ServerSpectate(false);
    EXPECT_FALSE(ann->spectating);
    EXPECT_EQ(State(0).frags, 3);
}

TEST_F(PlayerSpectating, AttackCyclesToTheNextPlayingClientAndJumpFliesFree) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    zkPlayer* cid = AddPlayer(2, "Cid");
    ann->ServerSpectate(true);
    bob->ServerSpectate(true);
    cid->ServerSpectate(false);
    // The player's own slot number means free flight, and a cycle time of 0 lets the first press
    // through.
    ann->spectator = 0;
    ann->spectateCycleTime = 0;

    Press(ann, BUTTON_ATTACK);
    // The search starts after slot 0, skips Bob in 1 and stops at Cid in 2.
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 2) << "spectating clients are passed over";
    EXPECT_EQ(ann->spectateCycleTime, gameLocal.time + 500);

    ann->spectator = 0;
    // Attack is still down from the earlier Press and the clock has not moved, so only the cycle
    // time holds this call back.
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 0) << "not again before the cycle time";

    // Brings the clock exactly to the cycle time set by the first press.
    gameLocal.time += 500;
    Press(ann, 0, 127);
    ann->spectator = 2;
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 0) << "jumping leaves the followed player";
    // The sum is 34, and its 5 is the height above the spot at which a player enters play.
    EXPECT_NEAR(ann->GetPhysics()->GetOrigin().z, 5.0f + 68.0f - 39.0f, 0.01f) << "free flight from the spawn spot";
}

TEST_F(PlayerSpectating, AFollowedPlayerWhoStartsSpectatingOrLeavesIsDroppedAtOnce) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    ann->ServerSpectate(true);
    bob->ServerSpectate(false);
    // With no button down and the cycle time ten seconds ahead, neither attack nor jump can
    // explain a change. Whatever drops the followed player must come from the check on that
    // player.
    Press(ann, 0);
    ann->spectator = 1;
    ann->spectateCycleTime = gameLocal.time + 10000;
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 1) << "a playing player is followed";

    bob->ServerSpectate(true);
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 0) << "forced free flight, whatever the cycle time";

    // No client was added in slot 5, so the lookup finds no player there.
    ann->spectator = 5;
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 0) << "an empty slot is no one to follow";
}

// A spectator has no body to kill: its kill request (the "kill" command) only sends it flying free
// from a spawn spot, no more than twice a second.
TEST_F(PlayerSpectating, ASpectatorsKillRequestFliesItFreeAndLeavesItAlive) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    ann->ServerSpectate(true);
    bob->ServerSpectate(false);
    ASSERT_GT(ann->health, 0);
    ann->spectator = 1;
    ann->spectateCycleTime = 0;
    // The spectator is put far from the spot and high above it, so the height checked at the end
    // shows that it was really moved.
    ann->SetOrigin(zkVec3(-300.0f, 0.0f, 200.0f));
    mptest::Message kill;
    // The message type goes first, in 8 bits, and the server is told that it comes from client 0.
    kill.Bits(GAME_RELIABLE_MESSAGE_KILL, 8);
    gameLocal.ServerProcessReliableMessage(0, kill.msg);
    EXPECT_GT(ann->health, 0);
    EXPECT_FALSE(ann->IsDead());
    EXPECT_TRUE(ann->spectating);
    EXPECT_EQ(ann->spectator, 0) << "no longer following Bob";
    // The request shares the cycle time with attack, so it also delays the next cycling by 500 ms.
    EXPECT_EQ(ann->spectateCycleTime, gameLocal.time + 500);
    EXPECT_NEAR(ann->GetPhysics()->GetOrigin().z, 5.0f + 68.0f - 39.0f, 0.01f) << "free flight from the spawn spot";
}

TEST_F(PlayerSpectating, TheGamePlayersThinkRunsTheSpectatorUpdateOnTheServer) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    // The check matters because Think is called through the base class pointer, and the game's own
    // player class is the one under test.
    ASSERT_TRUE(ann->IsType(wqPlayer::Type));
    ann->ServerSpectate(true);
    bob->ServerSpectate(false);
    ann->spectator = 0;
    ann->spectateCycleTime = 0;
    gameLocal.usercmds[0] = userCommand_t{};
    // Think takes its input from the game's command array, so Press would not serve here.
    gameLocal.usercmds[0].buttons = BUTTON_ATTACK;
    ann->Think();
    // The array belongs to the global game, so the attack is cleared before it can reach a later
    // tic.
    gameLocal.usercmds[0] = userCommand_t{};
    EXPECT_EQ(ann->spectator, 1) << "attack while spectating follows the next playing client";
}

TEST_F(PlayerSpectating, CyclingWithNobodyPlayingComesBackToTheStart) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    ann->ServerSpectate(true);
    bob->ServerSpectate(true);
    ann->spectator = 0;
    ann->spectateCycleTime = 0;
    Press(ann, BUTTON_ATTACK);
    // The search passes over Bob in slot 1, comes round to slot 0 where it began and ends there,
    // instead of looping forever or following someone who is not playing.
    ann->UpdateSpectating();
    EXPECT_EQ(ann->spectator, 0);
}

// The game player's alternate fire moves a spectator on to the next playing client, at most once
// every 500 ms whichever spectator asks.
TEST_F(PlayerSpectating, AlternateFireFollowsTheNextPlayingClientAtMostTwiceASecondForAll) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    zkPlayer* bob = AddPlayer(1, "Bob");
    zkPlayer* cid = AddPlayer(2, "Cid");
    zkPlayer* dan = AddPlayer(3, "Dan");
    ASSERT_TRUE(ann->IsType(wqPlayer::Type));
    ann->ServerSpectate(true);
    bob->ServerSpectate(true);
    cid->ServerSpectate(false);
    dan->ServerSpectate(false);
    auto* annGame = static_cast<wqPlayer*>(ann);
    auto* bobGame = static_cast<wqPlayer*>(bob);
    // The pause is shared by every player and outlives the map: one request first starts it afresh.
    annGame->FireWeaponSecondary();
    // Whether the request above was accepted or refused, 500 ms later the pause is certainly over.
    gameLocal.time += 500;
    const int start = gameLocal.time;

    ann->spectator = 0;
    annGame->FireWeaponSecondary();
    EXPECT_EQ(ann->spectator, 2) << "the spectating Bob is passed over";
    // One millisecond short of the pause is still refused.
    gameLocal.time = start + 499;
    annGame->FireWeaponSecondary();
    EXPECT_EQ(ann->spectator, 2) << "a second press within 500 ms moves nothing";
    // Bob has made no request of his own yet, so a refusal can only come from the pause Ann
    // started.
    bob->spectator = 0;
    bobGame->FireWeaponSecondary();
    EXPECT_EQ(bob->spectator, 0) << "nor another spectator's";

    // Exactly 500 ms is enough, and the refused requests have not pushed the pause back. From slot
    // 2 the next playing client is Dan in 3.
    gameLocal.time = start + 500;
    annGame->FireWeaponSecondary();
    EXPECT_EQ(ann->spectator, 3);
    gameLocal.time = start + 1000;
    annGame->FireWeaponSecondary();
    EXPECT_EQ(ann->spectator, 3) << "the search ends at Ann's own slot, before it comes round to Cid";
}

TEST_F(PlayerSpectating, TheDeathSkinStartsOnceAndTheBodyStopsBlockingAfterItsTime) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    ann->ServerSpectate(false);
    // The value is compared with the game clock itself, not counted from the death. With T as the
    // time now it is T + 100, and the clock then moves to T + 1000, so it is already over when the
    // player dies.
    ann->spawnArgs.Set("deathSkinTime", FormatTemp("%d", gameLocal.time + 100));
    gameLocal.time += 1000;
    ann->health = 0;
    // Passing true starts the fade two seconds in the past, which is the 2.0 taken off below;
    // false starts it at the present time.
    ann->UpdateDeathSkin(true);
    EXPECT_TRUE(ann->doingDeathSkin);
    EXPECT_TRUE(ann->renderEntity.castsNoShadow);
    EXPECT_FLOAT_EQ(ann->renderEntity.materialParms[7], static_cast<float>(gameLocal.time) / 1000.0f - 2.0f);
    // Zero means no clearing is pending: the body lost its contents within this same call.
    EXPECT_EQ(ann->deathClearContentsTime, 0) << "its time, compared as it is, has already passed";
    ASSERT_NE(ann->GetCombatModel(), nullptr);
    EXPECT_EQ(ann->GetCombatModel()->GetContents(), 0);

    const float started = ann->renderEntity.materialParms[7];
    // Were the start written again on each update, the parameter would now be half a second later.
    gameLocal.time += 500;
    ann->UpdateDeathSkin(false);
    EXPECT_FLOAT_EQ(ann->renderEntity.materialParms[7], started) << "the fade starts once";

    // Health above zero ends the effect and puts the fade parameter back to 0, ready for another
    // death.
    ann->health = 100;
    ann->UpdateDeathSkin(false);
    EXPECT_FALSE(ann->doingDeathSkin);
    EXPECT_FLOAT_EQ(ann->renderEntity.materialParms[7], 0.0f);
    EXPECT_TRUE(ann->renderEntity.castsNoShadow) << "multiplayer bodies cast no shadow";
}

TEST_F(PlayerSpectating, TheDeathSkinWaitsForItsTimeBeforeClearingTheBody) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    ann->ServerSpectate(false);
    ASSERT_NE(ann->GetCombatModel(), nullptr);
    const int contents = ann->GetCombatModel()->GetContents();
    // A body that had no contents to begin with would make the final check pass without any
    // clearing.
    ASSERT_NE(contents, 0);
    ann->spawnArgs.Set("deathSkinTime", FormatTemp("%d", gameLocal.time + 100));
    // Health below zero counts as dead just as 0 does.
    ann->health = -20;
    ann->UpdateDeathSkin(false);
    EXPECT_FLOAT_EQ(ann->renderEntity.materialParms[7], static_cast<float>(gameLocal.time) / 1000.0f);
    EXPECT_EQ(ann->GetCombatModel()->GetContents(), contents);
    // This is one millisecond past the T + 100 set above, so the next update clears the body and
    // the pending time.
    gameLocal.time += 101;
    ann->UpdateDeathSkin(false);
    EXPECT_EQ(ann->GetCombatModel()->GetContents(), 0);
    EXPECT_EQ(ann->deathClearContentsTime, 0);
}

TEST_F(PlayerSpectating, SinglePlayerHasNoDeathSkinUnlessDeathIsBeingTested) {
    // Starts the plain map in place of a match server, which makes this a single player game.
    StartTinyMap();
    zkPlayer* p = playertest::SpawnedPlayer();
    ASSERT_NE(p, nullptr);
    p->health = 0;
    p->UpdateDeathSkin(false);
    EXPECT_FALSE(p->doingDeathSkin);
    // The setting is read on each update, so the same dead player gets the skin on the very next
    // call.
    playerCVars.testDeath.Set("1");
    p->UpdateDeathSkin(false);
    EXPECT_TRUE(p->doingDeathSkin);
}

TEST_F(PlayerSpectating, ARestartPutsThePlayerIntoSpectatingWithARespawnAndNoOverlay) {
    StartServer(mp::GAME_DM);
    auto* ann = static_cast<wqPlayer*>(AddPlayer(0, "Ann"));
    ann->ServerSpectate(false);
    // Cleared first, so that the true value checked below can only come from the restart.
    ann->forceRespawn = false;
    ann->playerView.SetOverlay(nullptr, 1000, gameLocal.time + 1000, true);
    // This event would put an overlay back 100 ms after the restart, so clearing the present one
    // is not enough: the queued event has to go too.
    ann->PostEventMS(&EV_Player_SetOverlayMaterial, 100, "textures/overlay", 0);
    ann->PrepareForRestart();
    EXPECT_TRUE(ann->spectating);
    EXPECT_TRUE(ann->forceRespawn);
    // A duration of -1 and an end time one millisecond ago leave the overlay finished at once.
    EXPECT_EQ(ann->playerView.OverlayDuration(), -1);
    EXPECT_EQ(ann->playerView.OverlayEndTime(), gameLocal.time - 1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(ann, &EV_Player_SetOverlayMaterial), 0);
}

TEST_F(PlayerSpectating, AClientCopyFollowsTheServersSpectateCameraAndTeleporterEvents) {
    StartServer(mp::GAME_DM);
    zkPlayer* ann = AddPlayer(0, "Ann");
    ann->ServerSpectate(false);
    EXPECT_TRUE(Receive(ann, zkPlayer::EVENT_SPECTATE, 1));
    EXPECT_TRUE(ann->spectating);
    // The message is empty, yet the event still counts as handled while the player is spectating.
    EXPECT_TRUE(Receive(ann, zkAnimatedEntity::EVENT_ADD_DAMAGE_EFFECT)) << "a spectator shows no damage effect";
    EXPECT_TRUE(Receive(ann, zkPlayer::EVENT_SPECTATE, 0));
    EXPECT_FALSE(ann->spectating);

    // Sets up by hand what a private camera leaves behind, a hidden player and a view entity, and
    // the one event must undo both.
    ann->Hide();
    ann->privateCameraView = Spot();
    EXPECT_TRUE(Receive(ann, zkPlayer::EVENT_END_PRIVATE_CAMERA));
    EXPECT_EQ(ann->privateCameraView, nullptr);
    EXPECT_FALSE(ann->IsHidden());

    // With no teleport under way the event is still reported as handled; it only prints the
    // warning and moves nobody.
    ann->teleportEntity = 0;
    EXPECT_TRUE(Receive(ann, zkPlayer::EVENT_EXIT_TELEPORTER));
    EXPECT_NE(Output().find("Event_ExitTeleporter player 0 while not being teleported\n"), std::string::npos);

    zkEntity* exit = Spot();
    // The push becomes speed in the direction the exit faces, here along x, so 100 gives a
    // velocity of 100 on that axis.
    exit->spawnArgs.Set("push", "100");
    ann->teleportEntity = gameLocal.HandleOf(exit);
    EXPECT_TRUE(Receive(ann, zkPlayer::EVENT_EXIT_TELEPORTER));
    // The player arrives a quarter unit above the exit, not the five units used for a spawn.
    EXPECT_NEAR(ann->GetPhysics()->GetOrigin().z, 0.25f, 0.01f);
    EXPECT_NEAR(ann->GetPhysics()->GetLinearVelocity().x, 100.0f, 0.01f);
    EXPECT_EQ(ann->teleportEntity, 0);
}

}  // namespace
