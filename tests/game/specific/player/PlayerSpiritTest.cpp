// The player leaving its body: the start rules (one table of refusals and
// what each leaves behind), the toggle key's debounce, the stop (and the
// stop while possessed), spirit power and its drain, the cost of damage
// out of body, what triggers and movers do to a spirit, and whose walk a
// listen server's host hears.

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "baselib/core/Exception.h"
#include "game/world/Trigger.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/player/Player.h"
#include "tests/game/specific/hands/HandsFixture.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

// Walks a player out of its body and back and checks what each step leaves behind. StartSpiritWalk
// puts a proxy where the body stood and queues the drain heartbeat; StopSpiritWalk takes both away
// again. Possession, scripts, damage, movers and the key all act on that same pair of steps. Tests
// move gameLocal.time by hand when only the clock matters, and run frames or service events when
// queued work has to happen. The flags they change in gameLocal are shared, so they are put back.
class PlayerSpirit : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // Counts the events still waiting for an entity. The tests use it to tell whether the drain
    // heartbeat is running, since each beat has to queue the next.
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
};

struct startCase_t {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they work on
    // the player handed to them and on globals.
    void (*arrange)(wqPlayer&);
    bool multiplayer;
    bool force;
    bool walks;
    // Whether the attempt stamps lastSpiritToggleTime with the current time. This is separate from
    // walks, because some refusals stamp it too.
    bool togglesTime;
    bool denied;
};

TEST_F(PlayerSpirit, StartingFollowsOneTableOfRefusals) {
    // The rows differ in small ways that matter. Missing power refuses only in multiplayer. Force
    // gets past a lockout but not past a disabled spirit. A refusal for power or lockout stamps
    // the toggle time, one for a disabled spirit does not, and a player dead for good is refused
    // without even the denied sound.
    const startCase_t cases[] = {
        {"in the body", [](wqPlayer&) {}, false, false, true, true, false},
        {"single player without power", [](wqPlayer& p) { p.SetSpiritPower(0); }, false, false, true, true, false},
        {"multiplayer without power", [](wqPlayer& p) { p.SetSpiritPower(0); }, true, false, false, true, true},
        {"multiplayer with power", [](wqPlayer&) {}, true, false, true, true, false},
        {"disabled", [](wqPlayer& p) { p.spiritEnabled = false; }, false, false, false, false, true},
        {"forced while disabled", [](wqPlayer& p) { p.spiritEnabled = false; }, false, true, false, false, true},
        {"locked out", [](wqPlayer& p) { p.spiritLockoutEndTime = gameLocal.time + 5000; }, false, false, false, true,
         true},
        {"forced while locked out", [](wqPlayer& p) { p.spiritLockoutEndTime = gameLocal.time + 5000; }, false,
         true, true, true, false},
        {"dead for good", [](wqPlayer& p) { p.finalDeath = true; }, false, false, false, false, false},
    };
    // The denied sound has no shader here; its repeat slot shows whether it was asked for at this time.
    player->spawnArgs.Set("snd_spiritWalkDenied", "spirit_denied");
    player->spawnArgs.Set("min_snd_spiritWalkDenied", "0.001");
    for (const startCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field a row may have changed is put back first, so the rows do not depend on their
        // order.
        player->spiritEnabled = true;
        player->finalDeath = false;
        player->spiritLockoutEndTime = 0;
        player->SetSpiritPower(40);
        // No game time equals -1, so a match with the current time afterwards can only come from
        // this attempt.
        player->lastSpiritToggleTime = -1;
        // A stamp left by an earlier row at the same game time would look like a denied sound of
        // this one.
        player->GetSoundRepeatTimes()->Clear();
        gameLocal.isMultiplayer = c.multiplayer;
        // Runs after the resets, which would otherwise undo what the row sets up.
        c.arrange(*player);
        player->StartSpiritWalk(false, c.force);
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(player->IsSpiritWalking(), c.walks);
        EXPECT_EQ(player->spiritProxy != 0, c.walks);
        // Going out of body swaps one bit of the clip mask, 0x10000 for 0x20000, and keeps the
        // rest. The stop below has to swap it back.
        EXPECT_EQ(player->physicsObj.GetClipMask(), c.walks ? 0x20109 : 0x10109);
        EXPECT_EQ(player->lastSpiritToggleTime == gameLocal.time, c.togglesTime);
        EXPECT_EQ(player->GetSoundRepeatTimes()->GetInt("snd_spiritWalkDenied", "-1") == gameLocal.time, c.denied)
            << "the denied sound";
        if (c.walks) {
            EXPECT_EQ(Queued(player, EV_Player_DrainSpiritPower), 1);
            player->StopSpiritWalk();
            EXPECT_FALSE(player->IsSpiritOrDeathWalking());
            EXPECT_EQ(player->physicsObj.GetClipMask(), 0x10109);
            EXPECT_EQ(player->spiritProxy, 0);
        }
        Settle();
    }
}

TEST_F(PlayerSpirit, AForcedStartWhenDeadForGoodIsAGameError) {
    // Without force the same state is a silent refusal, as the table above shows; only a forced
    // start treats it as an error.
    player->finalDeath = true;
    std::string error;
    // If nothing is thrown the text stays empty, the search finds nothing and the check below
    // fails, so a missing error is noticed too.
    try {
        player->StartSpiritWalk(false, true);
    } catch (const zkException& e) {
        error = e.error;
    }
    EXPECT_NE(error.find("Attempted to force spirit walk when dead."), std::string::npos) << error;
    EXPECT_FALSE(player->IsSpiritWalking());
}

TEST_F(PlayerSpirit, EnteringAndLeavingTellTheMapAndSwapTheBody) {
    // Taken before the start, because the proxy must stand where the player was at that moment.
    const zkVec3 start = player->physicsObj.GetOrigin();
    player->StartSpiritWalk(false, false);
    wqSpiritProxy* proxy = Proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetPlayer(), player);
    EXPECT_TRUE(proxy->GetProxyPhysics().GetOrigin().Compare(start, 0.01f));
    EXPECT_EQ(player->spawnArgs.GetString("produces_splats"), std::string("0"));
    EXPECT_EQ(player->weaponScriptState, zkStr("LowerWeapon")) << "the weapon is put away";
    // The map's triggers are counted only after settling. Entering must have fired its own trigger
    // once and the exit trigger not at all.
    Settle();
    EXPECT_EQ(Activations("sw_spiritWalkEntered"), 1);
    EXPECT_EQ(Activations("sw_spiritWalkExited"), 0);

    player->StopSpiritWalk();
    Settle();
    EXPECT_EQ(Activations("sw_spiritWalkExited"), 1);
    // The proxy is still a live entity here. It is hidden and has no contents, so it neither shows
    // nor blocks the player who now stands in its place.
    EXPECT_TRUE(proxy->IsHidden()) << "the body is handed back and hidden until it goes";
    EXPECT_EQ(proxy->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(player->spawnArgs.GetString("produces_splats"), std::string("1"));
    EXPECT_NE(player->buttonMask & 0x01, 0) << "the attack button waits for its release";
    EXPECT_EQ(Queued(player, EV_Player_DrainSpiritPower), 0);
    // A little more than the one second the hidden proxy is kept, so its removal is certain to be
    // due.
    RunFor(1100);
    EXPECT_EQ(CountOf(wqSpiritProxy::Type), 0) << "removed a second after the return";
}

// The HUD's item slots, as the game writes them.
class NoticeHud : public QuietGui {
public:
    zkDict texts;
    // Keeps the last value written for each key. A key that was never written stays absent, which
    // lets the test tell an untouched slot from one written as empty.
    void SetStateString(const char* key, const char* value) override { texts.Set(key, value); }
};

// Coming back to the body puts what was picked up out of it into the HUD's
// notices at once, before the next frame's HUD update.
TEST_F(PlayerSpirit, TheReturnShowsTheNoticesGatheredOutOfBody) {
    NoticeHud hud;
    // The player borrows a HUD that lives on this test's stack, so the pointer has to be cleared
    // again before the test ends.
    player->hud = &hud;
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    player->inventory.AddPickupName("Soul", "guis/assets/icons/soul", false);
    // Forgets whatever the pickup itself may have written, so that only the writes made by the
    // return are looked at.
    hud.texts.Clear();
    player->StopSpiritWalk();
    player->hud = nullptr;
    EXPECT_EQ(hud.texts.GetString("itemicon0"), std::string("guis/assets/icons/soul"));
    // The fallback text would come back if the slot had been skipped. An empty string therefore
    // means it was written as empty.
    EXPECT_EQ(hud.texts.GetString("itemicon1", "unset"), std::string("")) << "every slot is written";
    EXPECT_EQ(player->hudNoticeIndex, -1);
}

// Out of body the player's view is the spirit view, which swaps the entities
// only spirits see for those only bodies see.
TEST_F(PlayerSpirit, OutOfBodyTheViewIsTheSpiritView) {
    // The flag belongs to the view built last, so the view is built again after each change before
    // it is read.
    player->CalculateRenderView();
    ASSERT_NE(player->GetRenderView(), nullptr);
    EXPECT_FALSE(player->GetRenderView()->spiritView);
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    player->CalculateRenderView();
    EXPECT_TRUE(player->GetRenderView()->spiritView);
    player->StopSpiritWalk();
    player->CalculateRenderView();
    EXPECT_FALSE(player->GetRenderView()->spiritView);
}

TEST_F(PlayerSpirit, TheKeyTogglesOnlyOnceWithinAQuarterSecond) {
    // Puts the last toggle a full second back, so the first press cannot be refused for coming too
    // soon.
    player->lastSpiritToggleTime = gameLocal.time - 1000;
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_TRUE(player->IsSpiritWalking());
    gameLocal.time += 100;
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_TRUE(player->IsSpiritWalking()) << "the second press is too soon";
    // This press comes 300 ms after the one that worked but only 200 ms after the refused one. It
    // is accepted, so a refused press must not restart the quarter second.
    gameLocal.time += 200;
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_FALSE(player->IsSpiritWalking());
}

TEST_F(PlayerSpirit, TheKeyNeedsTheSpiritWalkRequirement) {
    player->lastSpiritToggleTime = gameLocal.time - 1000;
    player->spawnArgs.Set("requirement_spiritwalk", "spirit_token");
    // The key alone changes nothing; the requirements have to be worked out again, here and once
    // more after the item is given.
    player->inventory.UpdateRequirements(player);
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_FALSE(player->IsSpiritWalking()) << "the required item is not held";
    zkDict token;
    token.Set("inv_name", "spirit_token");
    ASSERT_TRUE(player->inventory.GiveItemDef(&token));
    player->inventory.UpdateRequirements(player);
    // The clock has not been moved since the refused press, so that refusal cannot have counted as
    // a toggle.
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_TRUE(player->IsSpiritWalking());
}

TEST_F(PlayerSpirit, ACinematicBringsTheSpiritBackAtOnce) {
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    // The cinematic is started through the same event a script would send, and the player has to
    // be back in its body when the event returns, without a frame in between.
    player->ProcessEvent(&EV_Player_Cinematic, 1, 0);
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_TRUE(player->inCinematic);
    EXPECT_GT(player->health, 0);
}

// Stopping a possessed walk kills; a cinematic ends the possession first, so
// the player comes back to its body alive.
TEST_F(PlayerSpirit, ACinematicBringsAPossessedPlayerBackAliveToItsBody) {
    player->SpawnPossessedVersion();
    ASSERT_TRUE(player->IsPossessed());
    ASSERT_TRUE(player->IsSpiritWalking());
    // The order inside the event is what is tested: the possession has to end before the walk is
    // stopped, or the health check below would fail.
    player->ProcessEvent(&EV_Player_Cinematic, 1, 0);
    EXPECT_FALSE(player->IsPossessed());
    EXPECT_FALSE(player->IsSpiritOrDeathWalking()) << "back in the body";
    EXPECT_GT(player->health, 0);
    EXPECT_TRUE(player->inCinematic);
}

TEST_F(PlayerSpirit, ThePossessedBodyFacesTheWayThePlayerFaced) {
    player->ApplyLocalViewAngles(zkAngles(0.0f, 90.0f, 0.0f));
    player->SpawnPossessedVersion();
    zkEntity* body = gameLocal.EntityForHandle(player->possessedBody);
    ASSERT_NE(body, nullptr);
    // The first row of the axis is the forward direction. A yaw of 90 degrees gives (cos 90, sin
    // 90, 0), which is (0, 1, 0).
    const zkVec3 forward = body->GetAxis()[0];
    EXPECT_NEAR(forward.y, 1.0f, 0.001f) << forward.ToString();
    EXPECT_TRUE(body->GetAxis().Compare(player->GetAxis()));
}

TEST_F(PlayerSpirit, APossessedPlayerCannotUseTheKeyAndAStopRemovesTheBodyThenKills) {
    player->SpawnPossessedVersion();
    ASSERT_TRUE(player->IsPossessed());
    ASSERT_TRUE(player->IsSpiritWalking());
    // Possession leaves two things behind: a hidden proxy without contents, which keeps the
    // player's place, and the possessed body, which stands where the player was.
    wqSpiritProxy* proxy = Proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->IsType(wqPossessedProxy::Type));
    EXPECT_TRUE(proxy->IsHidden());
    EXPECT_EQ(proxy->GetPhysics()->GetContents(), 0);
    zkEntity* body = gameLocal.EntityForHandle(player->possessedBody);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->GetPhysics()->GetOrigin().Compare(player->physicsObj.GetOrigin(), 0.01f));

    // Moves the clock well past the quarter second, so the refusal can only come from the
    // possession.
    gameLocal.time += 1000;
    player->PerformImpulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    EXPECT_TRUE(player->IsSpiritWalking()) << "the key is refused while possessed";

    // The handle is copied before the stop, so the body can still be looked up after the player
    // has let go of it.
    const int bodyHandle = player->possessedBody;
    player->StopSpiritWalk();
    Settle();
    EXPECT_FALSE(player->IsPossessed());
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(gameLocal.EntityForHandle(bodyHandle), nullptr) << "the possessed body is removed";
    EXPECT_LE(player->health, 0) << "possession ends in death";
}

// A client that leaves a server deletes its player in the middle of the game: the bodies it left behind go with
// it instead of staying in the world for good. A possessed walk leaves two (the spirit's and the possessed one).
TEST_F(PlayerSpirit, APlayerRemovedFromARunningGameTakesTheBodiesItLeftAlong) {
    for (const bool possessed : {false, true}) {
        SCOPED_TRACE(possessed ? "possessed" : "spirit walk");
        if (possessed) {
            // The first pass deleted the player, so the possessed pass needs a new one and has to
            // arm it as well.
            player = playertest::SpawnedPlayer(0);
            ASSERT_NE(player, nullptr);
            ArmPlayer(*player);
            player->SpawnPossessedVersion();
        } else {
            player->StartSpiritWalk(false, true);
        }
        ASSERT_TRUE(player->IsSpiritWalking());
        // Both handles are copied while the player exists, since its fields cannot be read after
        // the delete. An ordinary walk has no possessed body, so only the first is required to
        // lead to an entity.
        const int bodies[] = {player->spiritProxy, player->possessedBody};
        ASSERT_NE(gameLocal.EntityForHandle(bodies[0]), nullptr);
        delete player;
        // The fixture must not be left with a pointer to a deleted player.
        player = nullptr;
        Settle();
        for (const int body : bodies) {
            EXPECT_EQ(gameLocal.EntityForHandle(body), nullptr) << "body handle " << body;
        }
    }
}

TEST_F(PlayerSpirit, BlockingEndsTheWalkAndRefusesAnUnforcedStartUntilTheTime) {
    player->StartSpiritWalk(false, false);
    player->DisableSpiritWalkFor(5.0f);
    EXPECT_FALSE(player->IsSpiritWalking());
    // The block lasts 5000 ms. At 4000 the start is refused, and another 1001 ms later, at 5001,
    // it is accepted.
    gameLocal.time += 4000;
    player->StartSpiritWalk(false, false);
    EXPECT_FALSE(player->IsSpiritWalking());
    gameLocal.time += 1001;
    player->StartSpiritWalk(false, false);
    EXPECT_TRUE(player->IsSpiritWalking());
}

TEST_F(PlayerSpirit, DisablingStopsAWalkAndBlocksTheNext) {
    player->StartSpiritWalk(false, false);
    player->ProcessEvent(&EV_Player_DisableSpirit);
    EXPECT_FALSE(player->IsSpiritWalking());
    // Unlike a timed block, this one does not run out: only the enabling event lets the player
    // walk again.
    player->StartSpiritWalk(false, false);
    EXPECT_FALSE(player->IsSpiritWalking());
    player->ProcessEvent(&EV_Player_EnableSpirit);
    player->StartSpiritWalk(false, false);
    EXPECT_TRUE(player->IsSpiritWalking());
}

TEST_F(PlayerSpirit, SetSpiritPowerTruncatesAndCaps) {
    const struct {
        float value;
        int stored;
    } cases[] = {{7.9f, 7}, {250.0f, 100}, {0.0f, 0}, {100.0f, 100}, {3.0e9f, 100}, {1.0e30f, 100}};
    for (const auto& c : cases) {
        player->ProcessEvent(&EV_Player_SetSpiritPower, c.value);
        EXPECT_EQ(player->GetSpiritPower(), c.stored) << c.value;
    }
}

TEST_F(PlayerSpirit, SinglePlayerWalksForFreeButMultiplayerDrainsAndEndsDry) {
    // The walk begins with 40 power, and a second of heartbeats has to leave all of it.
    player->StartSpiritWalk(false, false);
    RunFor(1000);
    EXPECT_EQ(player->GetSpiritPower(), 40) << "a single-player walk costs nothing";
    EXPECT_TRUE(player->IsSpiritWalking());
    EXPECT_EQ(Queued(player, EV_Player_DrainSpiritPower), 1) << "the heartbeat keeps beating";
    player->StopSpiritWalk();

    gameLocal.isMultiplayer = true;
    // Two units pay for two beats: 2 becomes 1, then 0. The third beat finds nothing to take and
    // ends the walk.
    player->SetSpiritPower(2);
    gameLocal.time += 1000;
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    const int beat = player->spiritDrainInterval;
    for (int i = 0; i < 2; i++) {
        // Only the clock is moved and the queue serviced, one beat at a time, so no frame can
        // change the power in between.
        gameLocal.time += beat;
        zkEvent::ServiceEvents();
    }
    EXPECT_EQ(player->GetSpiritPower(), 0);
    EXPECT_TRUE(player->IsSpiritWalking()) << "the walk ends on the first dry beat, not the last paid one";
    gameLocal.time += beat;
    zkEvent::ServiceEvents();
    gameLocal.isMultiplayer = false;
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(Queued(player, EV_Player_DrainSpiritPower), 0);
}

TEST_F(PlayerSpirit, GodmodeStopsTheHeartbeat) {
    player->StartSpiritWalk(false, false);
    // Set once the walk is running, so the beat already queued still arrives. It has to return
    // without queueing another, and without ending the walk.
    player->godmode = true;
    gameLocal.time += player->spiritDrainInterval;
    zkEvent::ServiceEvents();
    EXPECT_EQ(Queued(player, EV_Player_DrainSpiritPower), 0);
    EXPECT_TRUE(player->IsSpiritWalking());
}

struct damageCase_t {
    const char* name;
    const char* damageDef;
    float scale;
    // The spirit power left after one hit, counted from 40.
    int powerAfter;
};

TEST_F(PlayerSpirit, DamageOutOfBodyCostsSpiritPowerNotHealth) {
    // At scale 1 damage_spirit costs 10, so 40 becomes 30. At 0.02 the product is 0.2, which is
    // raised to 1 and leaves 39. At 10 it would be 100, more than there is, and the power stops at
    // 0. A scale of exactly 0 is exempt from the minimum of one.
    const damageCase_t cases[] = {
        {"damage times the spirit scale", "damage_spirit", 1.0f, 30},
        {"a fraction still costs one", "damage_spirit", 0.02f, 39},
        {"the spirit extra alone", "damage_when_spirit", 1.0f, 36},
        {"both amounts are read as whole numbers", "damage_spirit_fractions", 1.0f, 32},
        {"more than is left empties it", "damage_spirit", 10.0f, 0},
        {"a script's huge scale empties it too", "damage_spirit", 1.0e30f, 0},
        {"a zero scale costs nothing", "damage_tiny", 0.0f, 40},
    };
    player->StartSpiritWalk(false, false);
    for (const damageCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Power is refilled for every row, or the costs would add up from one row to the next.
        player->SetSpiritPower(40);
        player->health = 100;
        EXPECT_TRUE(player->SpiritDamage(nullptr, c.damageDef, c.scale)) << "a spirit's wounds end there";
        EXPECT_EQ(player->GetSpiritPower(), c.powerAfter);
        EXPECT_EQ(player->health, 100);
        // The hit is recorded even when it costs nothing, as in the row with a zero scale.
        EXPECT_EQ(player->lastDamageTime, gameLocal.time);
    }
}

TEST_F(PlayerSpirit, ImmunityNamesDoNothingAtAll) {
    player->StartSpiritWalk(false, false);
    // A time the game cannot reach, so any write to the field would show.
    player->lastDamageTime = -7;
    // The second name is in capitals and has another word in the middle, so the check can rely
    // neither on letter case nor on one fixed name.
    for (const char* name : {"damage_immune", "DAMAGE_OTHER_IMMUNE"}) {
        EXPECT_TRUE(player->SpiritDamage(nullptr, name, 1.0f));
        EXPECT_EQ(player->GetSpiritPower(), 40) << name;
        EXPECT_EQ(player->lastDamageTime, -7) << name << ": not even the bookkeeping";
    }
}

TEST_F(PlayerSpirit, TeamMatesSpareEachOtherUnlessTheServerAllowsTeamDamage) {
    // Off the spawn spot, or the mate's arrival there kills the player.
    player->Teleport(zkVec3(-250, 0, 1), zkAngles(0, 0, 0), nullptr);
    Frame();
    wqPlayer* mate = playertest::SpawnedPlayer(1);
    ASSERT_NE(mate, nullptr);
    player->StartSpiritWalk(false, false);
    // Attacker, damage and scale are the same in both calls under this game type; only
    // si_teamDamage changes, so it alone decides between 40 and 30.
    gameLocal.gameType = 3;
    gameLocal.serverInfo.Set("si_teamDamage", "0");
    player->SpiritDamage(mate, "damage_spirit", 1.0f);
    EXPECT_EQ(player->GetSpiritPower(), 40) << "same team, no team damage";
    gameLocal.serverInfo.Set("si_teamDamage", "1");
    player->SpiritDamage(mate, "damage_spirit", 1.0f);
    gameLocal.gameType = 0;
    EXPECT_EQ(player->GetSpiritPower(), 30);
}

// Whose player this machine is: its local client's, never every player a server holds.
TEST_F(PlayerSpirit, TheLocalPlayerIsThisMachinesOwnPlayerOnly) {
    player->Teleport(zkVec3(-250, 0, 1), zkAngles(0, 0, 0), nullptr);
    Frame();
    wqPlayer* other = playertest::SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    const int savedLocal = gameLocal.localClientNum;
    const bool savedClient = gameLocal.isClient;
    const struct {
        const char* name;
        bool client;
        int localClientNum;
        bool firstIsLocal;
        bool secondIsLocal;
    } cases[] = {
        {"a listen server hosted by the first", false, 0, true, false},
        {"a dedicated server", false, -1, false, false},
        {"the second's network client", true, 1, false, true},
    };
    // The answer depends on localClientNum matching the player's own number. A dedicated server
    // holds both players but has -1 there, so neither of them is local.
    for (const auto& c : cases) {
        gameLocal.isClient = c.client;
        gameLocal.localClientNum = c.localClientNum;
        EXPECT_EQ(player->IsLocalPlayer(), c.firstIsLocal) << c.name;
        EXPECT_EQ(other->IsLocalPlayer(), c.secondIsLocal) << c.name;
    }
    // Both values were saved before the loop, because the fixture's world goes on using them after
    // this test.
    gameLocal.isClient = savedClient;
    gameLocal.localClientNum = savedLocal;
}

// On a listen server the host hears the world in spirit mode only while its own player is out of body.
TEST_F(PlayerSpirit, AnotherClientsSpiritWalkOnAListenServerLeavesTheHostsSoundsAlone) {
    // Off the spawn spot, or the second player's arrival would telefrag the host's.
    player->Teleport(zkVec3(-250, 0, 1), zkAngles(0, 0, 0), nullptr);
    Frame();
    wqPlayer* other = playertest::SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    ArmPlayer(*other);
    other->Teleport(zkVec3(-250, 100, 1), zkAngles(0, 0, 0), nullptr);
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    gameLocal.localClientNum = 0;
    // The sound world of the tests writes down each call as text, so counting equal strings tells
    // how often a mode was switched.
    const auto spiritModeCalls = [this](const char* call) {
        return std::count(soundWorld.calls.begin(), soundWorld.calls.end(), std::string(call));
    };
    const struct {
        const char* who;
        wqPlayer* walker;
        // Expected number of switches in each direction: none for the other client's player,
        // exactly one for the host's own.
        long switches;
    } cases[] = {{"the other client's player", other, 0}, {"the host's own player", player, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Every row counts from an empty list, so the calls of the first walker cannot be taken
        // for those of the second.
        soundWorld.calls.clear();
        c.walker->StartSpiritWalk(false, false);
        ASSERT_TRUE(c.walker->IsSpiritWalking());
        // Two frames pass during the walk. A mode sent again each frame would push the count above
        // one, so this also shows that it is sent only on a change.
        Frame();
        Frame();
        EXPECT_TRUE(c.walker->IsSpiritWalking()) << "the walk goes on over frames";
        EXPECT_EQ(spiritModeCalls("SetSpiritWalkMode 1"), c.switches);
        c.walker->StopSpiritWalk();
        EXPECT_FALSE(c.walker->IsSpiritOrDeathWalking());
        EXPECT_EQ(spiritModeCalls("SetSpiritWalkMode 0"), c.switches);
        Frame();
    }
    gameLocal.isMultiplayer = false;
    gameLocal.isServer = false;
}

TEST_F(PlayerSpirit, TriggersAndMoversTreatASpiritByTheirFlags) {
    auto* plain = SpawnClass<zkEntity>({{"name", "plain"}});
    auto* spiritOnly = SpawnClass<zkEntity>({{"name", "spiritOnly"}});
    // This flag makes a trigger react to a spirit walker and to nobody else; the one set below
    // opens a trigger to spirits in addition to bodies.
    spiritOnly->entityFlags.onlySpiritWalkTouch = true;
    auto* allowsSpirit = SpawnClass<zkEntity>({{"name", "allowsSpirit"}});
    allowsSpirit->entityFlags.allowSpiritWalkTouch = true;
    const struct {
        const char* name;
        bool spirit;
        bool death;
        bool plain;
        bool spiritOnly;
        bool allowsSpirit;
    } cases[] = {
        {"in the body", false, false, true, false, true},
        {"spirit walking", true, false, false, true, true},
        {"death walking", true, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the flags alone is enough for the trigger rules; no proxy is made.
        player->spiritWalking = c.spirit;
        player->deathWalking = c.death;
        EXPECT_EQ(player->ShouldTouchTrigger(plain), c.plain);
        EXPECT_EQ(player->ShouldTouchTrigger(spiritOnly), c.spiritOnly);
        EXPECT_EQ(player->ShouldTouchTrigger(allowsSpirit), c.allowsSpirit);
        EXPECT_FALSE(player->ShouldTouchTrigger(nullptr));
    }
    // The flags must be down again before the real start below, or the player would already count
    // as out of its body and no proxy would be made.
    player->spiritWalking = player->deathWalking = false;

    player->StartSpiritWalk(false, false);
    player->BlockedByMover(player);
    EXPECT_TRUE(player->IsSpiritWalking()) << "the player is no mover of its own";
    // Being blocked by any entity other than the player itself sends the spirit back to its body.
    player->BlockedByMover(plain);
    EXPECT_FALSE(player->IsSpiritWalking());
}

}  // namespace

namespace {

// A player riding a bind controller (a rail) whose creatures know the bound states.
class PlayerSpiritOnARail : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        // The bound states are added before the map starts, so they are in the script by the time
        // the creatures are spawned.
        handstest::AddBoundStatesToCreatureScript();
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
        zkDict args;
        // The rail is spawned at the player's own position, so attaching does not have to drag the
        // player anywhere.
        args.Set("origin", player->physicsObj.GetOrigin().ToString());
        args.Set("name", "rail");
        controller = static_cast<wqBindController*>(gameLocal.SpawnEntityType(wqBindController::Type, &args));
        ASSERT_NE(controller, nullptr);
        controller->Attach(player, false, 0, vec3Zero);
        ASSERT_EQ(player->GetBindMaster(), controller);
    }

    wqBindController* controller = nullptr;
};

// The rail holds the body while the spirit walks and the player again after
// the return, so its drop frees whoever it holds.
TEST_F(PlayerSpiritOnARail, TheRailHoldsTheBodyDuringTheWalkAndThePlayerAfterIt) {
    // Remembers how much has been printed so far; the search further down starts here and ignores
    // anything SetUp printed.
    const size_t mark = Output().size();
    player->StartSpiritWalk(false, false);
    wqSpiritProxy* proxy = Proxy();
    ASSERT_NE(proxy, nullptr);
    // The hold is checked from both ends, because the rail's record of whom it holds and the
    // entity's record of its master are separate and have to change together.
    EXPECT_EQ(controller->GetBoundEntity(), proxy);
    EXPECT_EQ(proxy->GetBindMaster(), controller);
    EXPECT_EQ(player->GetBindMaster(), nullptr) << "the spirit goes free";
    EXPECT_FALSE(player->boundViewLimited);

    player->StopSpiritWalk();
    EXPECT_EQ(controller->GetBoundEntity(), player);
    EXPECT_EQ(player->GetBindMaster(), controller);
    // The body has to let go as well, or two entities would name the rail as their master while it
    // knows of only one.
    EXPECT_EQ(proxy->GetBindMaster(), nullptr);
    EXPECT_EQ(Output().find("Handle this", mark), std::string::npos) << "a rail is no other bind";

    // The drop frees whoever the rail has on record. Had the return left the body there, the
    // player would stay bound.
    controller->ProcessEvent(&EV_WqBinddrop);
    EXPECT_EQ(player->GetBindMaster(), nullptr) << "the drop lets the player go";
}

}  // namespace
