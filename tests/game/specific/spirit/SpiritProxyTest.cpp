// The body a spirit-walking player leaves: its placement and pose, the
// spirit effect bound to it, the damage it passes on (with the grace time,
// self-damage and multiplayer doubling), its landing on the player's behalf
// and on what it lands on, the return of the player to it, the multiplayer
// telefrag, its snapshot, the motion it takes and hands back, its
// multiplayer model and skin, and its gravity and uprightness events.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/net/NetworkState.h"
#include "game/specific/world/ModelProxy.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/ScopedModels.h"
#include "tests/game/weapons/WeaponFixture.h"

namespace {

// The world's definitions with every skin a distinct declaration of its own name; bodies only compare them.
class NamedSkins : public FakeDeclManager {
public:
    // Keeps a reference to the given manager, which must therefore outlive this object.
    explicit NamedSkins(FakeDeclManager& definitions) : definitions(definitions) {}
    // Everything but skins is still answered by the wrapped definitions, so code run under this
    // manager finds the same declarations as before.
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        return definitions.FindType(type, name, makeDefault);
    }
    // The address of the map's entry stands in for the skin: one name gives one address each time,
    // two names give two. There is an int behind the pointer, so it may be compared but not read
    // as a skin.
    const zkDeclSkin* FindSkin(const char* name, bool) override {
        return reinterpret_cast<const zkDeclSkin*>(&skins[name]);
    }

private:
    FakeDeclManager& definitions;
    // A std::map leaves its entries in place when others are added, so a pointer handed out for
    // one name still matches after later lookups.
    std::map<std::string, int> skins;
};

// Each test starts with a player at 100 health in the running hall. Leave() puts it out of its
// body, and Proxy() finds that body again through the player's handle.
class SpiritProxyBody : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        // A fatal failure here keeps the test's own body from running, so the tests can use the
        // player without checking it again.
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
        player->health = 100;
    }

    // Starts the walk directly and looks the body up by the player's handle. It returns a value,
    // so it can only EXPECT; callers that use the pointer assert it themselves.
    wqSpiritProxy* Leave() {
        player->StartSpiritWalk(false, false);
        wqSpiritProxy* proxy = Proxy();
        EXPECT_NE(proxy, nullptr);
        return proxy;
    }

    // Looks at the queue without running it. A check on a posted event has to come before the next
    // Frame() or Settle(), which may deliver it.
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }
};

TEST_F(SpiritProxyBody, ItStandsWhereThePlayerStoodAndPassesItsEyeHeight) {
    // Read before leaving, as the place the body has to take over.
    const zkVec3 where = player->physicsObj.GetOrigin();
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->GetPhysics()->GetOrigin().Compare(where, 0.01f));
    EXPECT_EQ(proxy->GetPhysics()->GetContents(), wqSpiritProxy::PROXY_CONTENTS);
    EXPECT_EQ(proxy->GetPhysics()->GetClipMask(), wqSpiritProxy::PROXY_CLIP_MASK);
    EXPECT_EQ(proxy->GetProxyState(), wqSpiritProxy::STATE_LEAVE);
    EXPECT_EQ(proxy->GetActivationTime(), gameLocal.time);
    // The eye sits 6 units below the top of the player's box.
    EXPECT_FLOAT_EQ(proxy->GetEyeOffset().z, player->physicsObj.GetBounds().max.z - 6.0f);
    // No frame has run since the body was made, so the event, due after the 400 ms blend of
    // proxy_spirit, is still waiting in the queue.
    EXPECT_EQ(Queued(proxy, EV_Player_SpawnEffect), 1) << "the spirit effect follows after the blend";
}

TEST_F(SpiritProxyBody, ABodyLeftWhileLookingDownStandsUprightFacingTheLooksYaw) {
    // Pitch 60 and yaw 90 together tell the two apart: with the pitch kept, forward would have a
    // height part of about 0.87 and a y of only 0.5, instead of 0 and 1.
    player->ApplyLocalViewAngles(zkAngles(60.0f, 90.0f, 0.0f));
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->GetAxis().Compare(player->GetAxis())) << "the proxy takes the player's view axis";
    const zkVec3 forward = proxy->GetAxis()[0];
    EXPECT_NEAR(forward.z, 0.0f, 0.001f) << "no pitch: " << forward.ToString();
    EXPECT_NEAR(forward.y, 1.0f, 0.001f) << "the look's yaw: " << forward.ToString();
    // Builds the drawn axis at once from the body's present view axis, without running a frame
    // that could move the body.
    proxy->UpdateModelTransform();
    EXPECT_NEAR(proxy->renderEntity.axis[2].z, 1.0f, 0.001f) << "the body is drawn upright";
}

// The body's moves turn its view toward the box's up; the box itself keeps
// the player's axis rather than taking the view's yaw.
TEST_F(SpiritProxyBody, ItsMovesTurnItsViewAndLeaveItsBoxAxisAlone) {
    player->ApplyLocalViewAngles(zkAngles(0.0f, 90.0f, 0.0f));
    // Taken after the look has turned but before the body is left, so it is the box axis at the
    // moment of leaving.
    const zkMat3 boxAxis = player->physicsObj.GetAxis();
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    ASSERT_NEAR(proxy->GetAxis()[0].y, 1.0f, 0.001f) << "the body faces the look's yaw";
    for (int i = 0; i < 5; i++) {
        Frame();
    }
    // The handle still leads to the same body after the five frames, so the pointer used below is
    // good.
    ASSERT_EQ(Proxy(), proxy);
    const zkMat3& box = proxy->GetPhysics()->GetAxis();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(box[row].Compare(boxAxis[row], 0.001f)) << "box row " << row << ": " << box[row].ToString();
    }
    EXPECT_NEAR(proxy->GetAxis()[0].y, 1.0f, 0.001f) << "view forward " << proxy->GetAxis()[0].ToString();
    EXPECT_NEAR(proxy->GetAxis()[2].z, 1.0f, 0.001f) << "the view's up is the box's up";

    // The return hands the box axis back to the player as well, so a body that had turned its box
    // with the view would leave the player with a turned box.
    player->StopSpiritWalk();
    ASSERT_FALSE(player->IsSpiritWalking());
    const zkMat3& returned = player->physicsObj.GetAxis();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(returned[row].Compare(boxAxis[row], 0.001f))
            << "the player's box on return, row " << row << ": " << returned[row].ToString();
    }
}

// After the blend the spirit effect appears on the body and moves with it.
TEST_F(SpiritProxyBody, TheSpiritEffectFollowsTheBlendBoundToTheBody) {
    // The shared definitions have no func_fx, so the test adds one for the effect entity.
    decls.AddDefinitions("entityDef func_fx { \"spawnclass\" \"wqEntityFx\" }");
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    // Setting the key on a body already spawned is early enough, because the effect event only
    // runs once the blend is over.
    proxy->spawnArgs.Set("fx_spirit", "fx/spirit_glow");
    // Runs at most the whole frames that fit into 400 ms and stops at the first one that brings
    // the effect.
    for (int i = 0; i < 400 / USERCMD_MSEC && proxy->GetSpiritFx() == nullptr; i++) {
        EXPECT_EQ(proxy->GetSpiritFx(), nullptr);
        Frame();
    }
    zkEntity* fx = proxy->GetSpiritFx();
    ASSERT_NE(fx, nullptr) << "no effect after the 400 ms blend";
    EXPECT_EQ(fx->GetBindMaster(), proxy);
    // The distance between the two is compared rather than a fixed place, so the test holds even
    // if the body sinks again during the frame that follows the lift of 24 units.
    const zkVec3 offset = fx->GetPhysics()->GetOrigin() - proxy->GetPhysics()->GetOrigin();
    proxy->SetOrigin(proxy->GetPhysics()->GetOrigin() + zkVec3(0, 0, 24));
    Frame();
    EXPECT_TRUE((fx->GetPhysics()->GetOrigin() - proxy->GetPhysics()->GetOrigin()).Compare(offset, 0.01f))
        << "the effect stays with the body";
}

TEST_F(SpiritProxyBody, GoingSpectatorEndsTheWalkAndLeavesNoBodyInTheWorld) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    // The body may be removed during the five seconds below, which would leave the pointer
    // dangling. The handle can still be looked up and gives null for an entity that is gone.
    const int body = gameLocal.HandleOf(proxy);
    Frame();
    player->Spectate(true);
    EXPECT_FALSE(player->IsSpiritOrDeathWalking());
    for (int i = 0; i < 5000 / USERCMD_MSEC; i++) {
        Frame();
    }
    const zkEntity* left = gameLocal.EntityForHandle(body);
    // Either ending will do: the body removed, or still there but hidden.
    EXPECT_TRUE(left == nullptr || left->IsHidden()) << "the body is still shown 5 s later";
}

struct proxyDamageCase_t {
    const char* name;
    bool multiplayer;
    // Milliseconds between leaving the body and the hit, set against the grace time.
    int afterMs;
    bool playerIsAttacker;
    // Whether the hit must queue the event that ends the walk.
    bool endsWalk;
    // Whether the hit must also queue the event that passes the damage to the player. The two are
    // separate: the player's own hit ends the walk but passes nothing on.
    bool forwarded;
};

TEST_F(SpiritProxyBody, DamageEndsTheWalkAndIsPassedOnByTheRules) {
    // In single player a hit at 500 ms is ignored and one at 1000 ms counts. The same 500 ms in
    // multiplayer counts at once, so the grace time does not hold there.
    const proxyDamageCase_t cases[] = {
        {"single player, inside the grace time", false, 500, false, false, false},
        {"single player, after the grace time", false, 1000, false, true, true},
        {"multiplayer, inside the grace time", true, 500, false, true, true},
        {"the player's own hit", false, 1500, true, true, false},
    };
    for (const proxyDamageCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // One player goes through all the cases, so the clock is moved well on before it leaves
        // its body again.
        gameLocal.time += 2000;
        wqSpiritProxy* proxy = Leave();
        ASSERT_NE(proxy, nullptr);
        // The clock is stepped by hand instead of with RunFor(), because frames would deliver the
        // events that are counted below.
        gameLocal.time += c.afterMs;
        // Multiplayer is on for the hit alone and goes off straight after, so the spawning and
        // clearing up of the case run as in single player.
        gameLocal.isMultiplayer = c.multiplayer;
        auto* attacker = SpawnClass<zkEntity>({{"name", "hitter"}});
        // The first argument stays the hitter in all four cases; only the second becomes the
        // player, and that is enough to make it the player's own hit.
        proxy->Damage(attacker, c.playerIsAttacker ? static_cast<zkEntity*>(player) : attacker, zkVec3(1, 0, 0),
                      "damage_tiny", 1.0f, -1);
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(Queued(player, EV_Player_StopSpiritWalk), c.endsWalk ? 1 : 0);
        EXPECT_EQ(Queued(player, EV_Player_DamagePlayer), c.forwarded ? 1 : 0);
        // The queue has to be emptied of both events before Settle() runs it, or the damage would
        // reach the player and a late stop would carry over into the next case.
        player->CancelEvents(&EV_Player_DamagePlayer);
        player->StopSpiritWalk();
        player->CancelEvents(&EV_Player_StopSpiritWalk);
        attacker->PostEventMS(&EV_Remove, 0);
        Settle();
    }
}

TEST_F(SpiritProxyBody, AForwardedHitReachesThePlayerBackInItsBody) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    // Past the grace time, as the 1000 ms case above shows; an earlier hit would be ignored.
    RunFor(1100);
    proxy->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_spirit", 1.0f, -1);
    RunFor(50);
    EXPECT_FALSE(player->IsSpiritWalking());
    // damage_spirit takes 10, so 100 becomes 90.
    EXPECT_EQ(player->health, 90) << "the walk ends first, so the hit lands on the body";
    // The 40 set when the player was armed is untouched, so the hit was paid from health and not
    // from spirit power.
    EXPECT_EQ(player->GetSpiritPower(), 40);
}

// A player leaving mid-stride leaves a body that moves on; the return hands the body's motion back.
TEST_F(SpiritProxyBody, ItTakesThePlayersMotionWhenLeftAndHandsItsOwnBackOnTheReturn) {
    const zkVec3 stride(120.0f, -40.0f, 0.0f);
    player->physicsObj.SetLinearVelocity(stride);
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    // Compared before any frame runs, so friction and collisions have had no chance to change the
    // speed.
    EXPECT_TRUE(proxy->GetProxyPhysics().GetLinearVelocity().Compare(stride, 0.01f))
        << proxy->GetProxyPhysics().GetLinearVelocity().ToString();

    const zkVec3 drift(0.0f, 75.0f, -30.0f);
    proxy->GetProxyPhysics().SetLinearVelocity(drift);
    // The spirit gets a motion quite unlike the body's, so the speed found after the return shows
    // which of the two was kept.
    player->physicsObj.SetLinearVelocity(zkVec3(0.0f, 0.0f, 300.0f));
    player->StopSpiritWalk();
    ASSERT_FALSE(player->IsSpiritWalking());
    EXPECT_TRUE(player->physicsObj.GetLinearVelocity().Compare(drift, 0.01f))
        << player->physicsObj.GetLinearVelocity().ToString();
}

// In a networked game the body wears the model and spirit skin of its player's model number, the
// defaults where the player names none, and changes them when the number changes.
TEST_F(SpiritProxyBody, InMultiplayerItWearsTheModelAndSpiritSkinOfThePlayersModelNumber) {
    ScopedModels models;
    const zkRenderModel* second = models.Add("vider_two");
    const zkRenderModel* fallback = models.Add("model_multiplayer_vider");
    // The model number is the ending of the key: number 2 reads "model_mp2" and "skin_mpspirit2".
    // Nothing is set for 3, which makes it the case for the defaults.
    player->spawnArgs.Set("model_mp2", "vider_two");
    player->spawnArgs.Set("skin_mpspirit2", "skins/spirit_two");
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    const struct {
        const char* modelNum;
        const zkRenderModel* model;
        const char* modelName;
        const char* skin;
    } cases[] = {
        {"2", second, "vider_two", "skins/spirit_two"},
        {"3", fallback, "model_multiplayer_vider", "skins/characters/vider_mp_spirit"},
    };
    // Built over the world's own definitions, so only skin lookups change and skins can be told
    // apart by address.
    NamedSkins skins(decls);
    zkDict& info = gameLocal.userInfo[player->entityNumber];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modelNum);
        // Both cases use the same body, so the second also proves that a body already dressed
        // changes when the number does.
        info.Set("ui_modelNum", c.modelNum);
        gameLocal.isMultiplayer = true;
        declManager = &skins;
        // Think() is called on the body alone, so nothing else in the world runs while the game is
        // switched to multiplayer and to the other declaration manager.
        proxy->Think();
        declManager = &decls;
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(proxy->GetRenderEntity()->hModel, c.model);
        EXPECT_STREQ(proxy->spawnArgs.GetString("playerModel"), c.modelName);
        EXPECT_EQ(proxy->GetSkin(), skins.FindSkin(c.skin, false));
    }
    // The user info belongs to the global game, so the key is taken out again.
    info.Delete("ui_modelNum");
    // The body outlives this function and the scoped models do not, so it lets go of its model
    // first.
    proxy->SetModel("");
}

// Scripts and gravity zones reach the body through its events: reorienting to gravity, keeping
// upright, and a gravity reset that brings back the world's pull and reorienting.
TEST_F(SpiritProxyBody, ItsEventsSetReorientingAndKeepingUprightAndResetItsGravity) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    wqPhysics_Player& body = proxy->GetProxyPhysics();
    // Remembered before anything changes it, as the pull that the reset has to bring back.
    const zkVec3 worldPull = body.GetGravity();
    ASSERT_GT(worldPull.Length(), 0.0f);
    // Turned off first so that finding it on again after the reset proves the reset did it.
    proxy->ProcessEvent(&EV_Player_ProxyOrientToGravity, 0);
    EXPECT_FALSE(body.GetReorientEnabled());
    proxy->ProcessEvent(&EV_Player_ShouldRemainAlignedToAxial, 1);
    EXPECT_TRUE(proxy->ShouldRemainAlignedToAxial());
    // A sideways pull cannot be mistaken for the world's own when the reset is checked.
    body.SetGravity(zkVec3(400.0f, 0.0f, 0.0f));
    proxy->ProcessEvent(&EV_ResetGravity);
    EXPECT_TRUE(body.GetGravity().Compare(worldPull, 0.01f)) << body.GetGravity().ToString();
    EXPECT_TRUE(body.GetReorientEnabled());
    proxy->ProcessEvent(&EV_Player_ShouldRemainAlignedToAxial, 0);
    EXPECT_FALSE(proxy->ShouldRemainAlignedToAxial());
}

TEST_F(SpiritProxyBody, TheReturnPutsThePlayerAtTheBodyAndCrouchesWhereItCrouched) {
    const zkVec3 where = player->physicsObj.GetOrigin();
    // The returned pointer is not needed, since the stop finds the body through the player's
    // handle.
    Leave();
    player->Teleport(zkVec3(0, 200, 1), zkAngles(0, 0, 0), nullptr);
    RunFor(100);
    // Makes sure the spirit really is away from its start; otherwise the check after the return
    // would pass without any move.
    ASSERT_FALSE(player->physicsObj.GetOrigin().Compare(where, 1.0f));
    player->StopSpiritWalk();
    EXPECT_TRUE(player->physicsObj.GetOrigin().Compare(where, 0.5f)) << player->physicsObj.GetOrigin().ToString();
}

TEST_F(SpiritProxyBody, ACrouchedBodyWhereThePlayerCannotStandKeepsCrouching) {
    // A slab 40 above the floor over the start: room to crouch, none to stand.
    auto* slab = SpawnClass<zkEntity>({{"name", "slab"}});
    const zkVec3 start = player->physicsObj.GetOrigin();
    slab->GetPhysics()->SetClipBox(zkBounds(zkVec3(-40, -40, 40), zkVec3(40, 40, 48)), 1.0f);
    // The contents and the box are both set by hand because a plain zkEntity brings neither for
    // this slab.
    slab->GetPhysics()->SetContents(1);
    // Placed at height 0 and not at the player's own height, so the underside is 40 above the
    // floor itself.
    slab->SetOrigin(zkVec3(start.x, start.y, 0));
    // No frame runs between this and leaving, so the player is still crouched when the body takes
    // its pose.
    player->physicsObj.ForceCrouch();
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->IsCrouched());
    EXPECT_EQ(proxy->GetProxyState(), wqSpiritProxy::STATE_CROUCH);
    player->StopSpiritWalk();

    // Raised to 200, the slab's underside is at 240. The player crouches as before and only the
    // room above differs, so the pose depends on whether it could stand.
    slab->SetOrigin(zkVec3(start.x, start.y, 200));
    gameLocal.time += 1000;
    player->physicsObj.ForceCrouch();
    proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetProxyState(), wqSpiritProxy::STATE_LEAVE) << "free to stand: the leave pose";
}

TEST_F(SpiritProxyBody, ItNeverBlocksItsOwnPlayer) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    traceResult_t hit{};
    // A fraction below 1 means the trace was stopped on its way, so the entity number beside it
    // counts.
    hit.fraction = 0.5f;
    hit.c.entityNum = player->entityNumber;
    EXPECT_FALSE(proxy->AllowCollision(hit));
    hit.c.entityNum = 5;
    EXPECT_TRUE(proxy->AllowCollision(hit));
    hit.c.entityNum = player->entityNumber;
    // The player's number is still in the trace, but with a full fraction it names nothing that
    // was hit and must not decide the answer.
    hit.fraction = 1.0f;
    EXPECT_TRUE(proxy->AllowCollision(hit)) << "nothing was hit";
}

TEST_F(SpiritProxyBody, ADefinitionThatMakesNoProxyEndsTheGame) {
    std::string error;
    try {
        // The definition spawns a plain zkEntity, so the spawn itself can work and it is the class
        // that makes the call fail.
        wqSpiritProxy::CreateProxy("not_a_proxy", player, zkVec3(0, 0, 1), mat3Identity, mat3Identity,
                                   zkAngles(0, 0, 0), mat3Identity);
    } catch (const zkException& e) {
        error = e.error;
    }
    // If nothing is thrown the text stays empty and the search fails, so a missing error fails the
    // test as well.
    EXPECT_NE(error.find("wqSpiritProxy::CreateProxy: Could not spawn the player proxy"), std::string::npos) << error;
}

TEST_F(SpiritProxyBody, AProxyWhosePlayerIsGoneDoesNothing) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    // Cuts the player's link to the body while the body itself stays in the world.
    player->spiritProxy = 0;
    player->spiritWalking = false;
    // Well past the grace time, so the silence below cannot be put down to an early hit.
    gameLocal.time += 2000;
    proxy->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_tiny", 1.0f, -1);
    EXPECT_EQ(Queued(player, EV_Player_StopSpiritWalk), 0) << "the player is no longer out of body";
}

TEST_F(SpiritProxyBody, LandingHurtsThePlayerOnlyAboveTheSoftSpeed) {
    const struct {
        const char* name;
        // Units the body is lifted above where it stands; 0 marks the middle case, which sets its
        // own height and speeds below.
        float height;
        bool hurts;
    } cases[] = {
        {"a short drop", 20.0f, false},
        {"between the jump and the soft speed", 0.0f, false},
        {"a long drop", 900.0f, true},
    };
    // The three speeds have to rise in this order: jump, soft, fatal.
    player->jumpFallSpeed = 200.0f;
    player->softFallSpeed = 400.0f;
    player->fatalFallSpeed = 1200.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player carries over from case to case, so its health is filled up again before each
        // fall.
        player->health = 100;
        gameLocal.time += 2000;
        wqSpiritProxy* proxy = Leave();
        ASSERT_NE(proxy, nullptr);
        const zkVec3 base = proxy->GetPhysics()->GetOrigin();
        if (c.height > 0.0f) {
            proxy->GetProxyPhysics().SetOrigin(base + zkVec3(0, 0, c.height));
        } else {
            // Dropped from the height whose landing speed lies between the two.
            proxy->GetProxyPhysics().SetOrigin(base + zkVec3(0, 0, 48));
            // With the soft speed this high, a fall of 48 units stays far below it. Both speeds
            // are put back after the run so the next case has the usual ones.
            player->softFallSpeed = 10000.0f;
            player->fatalFallSpeed = 20000.0f;
        }
        RunFor(1600);
        player->softFallSpeed = 400.0f;
        player->fatalFallSpeed = 1200.0f;
        EXPECT_EQ(player->health < 100, c.hurts) << player->health;
        EXPECT_EQ(!player->IsSpiritWalking(), c.hurts) << "a hurting landing ends the walk";
        // Ends the walk where the landing did not. Settle() then runs the queued removals before
        // the next case leaves a new body.
        player->StopSpiritWalk();
        Settle();
    }
}

// A body that drops onto something pushes it down and hurts it by the body's own definition, by the
// share of the fall between the soft and the fatal speed.
TEST_F(SpiritProxyBody, ABodyFallingOntoSomethingPushesItAndHurtsItByItsDefinition) {
    player->jumpFallSpeed = 200.0f;
    player->softFallSpeed = 400.0f;
    player->fatalFallSpeed = 1200.0f;
    player->health = 100;
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    proxy->spawnArgs.Set("def_damageFellOnto", "damage_fell_onto");
    // A solid 16-unit box on the floor that notes the push and the blow it takes.
    const zkVec3 boxAt(0.0f, 250.0f, 8.0f);
    auto* box = SpawnClass<weapontest::StruckTarget>({{"name", "box"}, {"origin", boxAt.ToString()}});
    ASSERT_NE(box, nullptr);
    // 150 units above the box (below the hall's ceiling): a landing at about 565 units a second.
    proxy->GetProxyPhysics().SetOrigin(zkVec3(boxAt.x, boxAt.y, boxAt.z + 8.0f + 150.0f));
    // Stops at the first blow, so the notes read below are those of the landing itself. The limit
    // keeps a body that misses the box from looping forever.
    for (int i = 0; i < 1600 / USERCMD_MSEC && box->blows == 0; i++) {
        Frame();
    }
    ASSERT_EQ(box->blows, 1) << "no landing on the box";
    EXPECT_NEAR(box->lastImpulse.x, 0.0f, 0.01f);
    // The push has to be stronger than the soft speed of 400; the landing at about 565 leaves a
    // wide margin.
    EXPECT_LT(box->lastImpulse.z, -400.0f) << "pushed down by the landing speed: " << box->lastImpulse.ToString();
    EXPECT_EQ(box->lastDamage, "damage_fell_onto");
    EXPECT_EQ(box->lastAttacker, proxy);
    EXPECT_EQ(box->lastInflictor, proxy);
    // A landing at about 565 is (565 - 400) / (1200 - 400), or roughly 0.2 of the way from the
    // soft to the fatal speed.
    EXPECT_GT(box->lastScale, 0.0f);
    EXPECT_LT(box->lastScale, 1.0f);
    EXPECT_NEAR(box->lastDir.z, -1.0f, 0.01f);
    EXPECT_FALSE(player->IsSpiritWalking()) << "a hard landing ends the walk";
    EXPECT_LT(player->health, 100);
}

TEST_F(SpiritProxyBody, InMultiplayerTheReturnTelefragsOtherPlayersButNotItsOwn) {
    // The second player spawns at the start, so the first leaves it first.
    player->Teleport(zkVec3(-200, -300, 1), zkAngles(0, 0, 0), nullptr);
    RunFor(100);
    // Spawned only now that the first player has moved off the shared start, so the two do not
    // overlap.
    wqPlayer* other = playertest::SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    other->health = 100;
    Leave();
    // Takes the spirit away from its body, so that whoever is struck is struck at the body's place
    // and not at the spirit's.
    player->Teleport(zkVec3(0, 300, 1), zkAngles(0, 0, 0), nullptr);
    // Both flags are on only around the return and go off before the checks.
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    // Copied, because the return takes the body away.
    const zkVec3 body = Proxy()->GetPhysics()->GetOrigin();
    other->Teleport(body, zkAngles(0, 0, 0), nullptr);
    player->StopSpiritWalk();
    gameLocal.isMultiplayer = false;
    gameLocal.isServer = false;
    EXPECT_LE(other->health, 0) << "the other player stood where the body was";
    EXPECT_GT(player->health, 0);
}

TEST_F(SpiritProxyBody, TheSnapshotCarriesPlacementHiddenPlayerAndPose) {
    wqSpiritProxy* proxy = Leave();
    ASSERT_NE(proxy, nullptr);
    proxy->UpdateModelTransform();
    uint8_t buffer[256];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &out);
    proxy->WriteToSnapshot(writer);
    // Three floats of place and four of rotation, one hidden bit, the player's 32-bit handle and
    // two bits of pose make 224 + 1 + 32 + 2 = 259 bits. Reader and writer must change together
    // with this sum.
    EXPECT_EQ(out.GetNumBitsWritten(), 7 * 32 + 1 + 32 + 2);

    // Spawned directly and not through CreateProxy, so the player and the pose it shows below can
    // only have come from the message.
    auto* copy = static_cast<wqSpiritProxy*>(SpawnClass<wqSpiritProxy>({{"name", "copy"}, {"scriptobject", "creature"}}));
    out.RestartReading();
    zkBitMsgDelta reader;
    // Reader and writer both start without a base state, so every field is read from this message
    // alone.
    reader.InitReading(nullptr, nullptr, &out);
    copy->ReadFromSnapshot(reader);
    EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(proxy->GetPhysics()->GetOrigin(), 0.001f));
    copy->UpdateModelTransform();
    EXPECT_TRUE(copy->GetRenderEntity()->origin.Compare(proxy->GetRenderEntity()->origin, 0.001f))
        << "the received body is drawn where it stands: " << copy->GetRenderEntity()->origin.ToString();
    EXPECT_TRUE(copy->GetRenderEntity()->axis[0].Compare(proxy->GetRenderEntity()->axis[0], 0.001f));
    EXPECT_EQ(copy->GetPlayer(), player);
    EXPECT_EQ(copy->GetProxyState(), proxy->GetProxyState());
    EXPECT_FALSE(copy->IsHidden());
}

// A server's place or rotation that is no usable number fails the client's
// read with the game error of a bad snapshot before the body is moved.
TEST_F(SpiritProxyBody, ASnapshotPlaceOrRotationThatIsNoUsableNumberFailsTheRead) {
    // A NaN gives false in every ordered comparison, so a check that only asks whether a value is
    // too small or too large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float fields[7];  // the place, then the rotation's w, x, y and z
        bool refused;
    } cases[] = {
        {"a body turned a quarter", {40, -100, 30, 0.7071f, 0, 0, 0.7071f}, false},
        {"a place that is no number", {40, nan, 30, 1, 0, 0, 0}, true},
        {"an absurdly far place", {40, -100, 1e30f, 1, 0, 0, 0}, true},
        {"a rotation part past one", {40, -100, 30, 50, 0, 0, 0}, true},
    };
    auto* copy = SpawnClass<wqSpiritProxy>({{"name", "copy"}, {"scriptobject", "creature"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each case, so a refused read can be seen to have left the body where it
        // was.
        copy->GetPhysics()->SetOrigin(zkVec3(-300, 300, 50));
        uint8_t buffer[64];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        // The message is written by hand in the snapshot's own order, which lets the test send
        // values that no body standing in the hall would produce.
        for (float field : c.fields) {
            out.WriteBits(FloatBits(field), FLOAT_BITS);
        }
        out.WriteBits(0, 1);
        out.WriteBits(gameLocal.HandleOf(player), 32);
        out.WriteBits(0, 2);
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &out);
        // The helper hands back the text of the error the read raised; an empty text means the
        // read went through.
        const std::string error = SnapshotReadError([&] { copy->ReadFromSnapshot(reader); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(zkVec3(-300, 300, 50), 0.01f)) << "moved by it";
        } else {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(copy->GetPhysics()->GetOrigin().Compare(zkVec3(40, -100, 30), 0.01f));
            zkQuat turned;
            turned.w = c.fields[3];
            turned.x = c.fields[4];
            turned.y = c.fields[5];
            turned.z = c.fields[6];
            EXPECT_TRUE(copy->GetPhysics()->GetAxis()[0].Compare(turned.ToMat3()[0], 0.01f));
            // With w and z at 0.7071 the turn is 90 degrees about the upright axis, so forward
            // must have left (1, 0, 0). This rules out a read that dropped the rotation.
            EXPECT_FALSE(copy->GetPhysics()->GetAxis()[0].Compare(zkVec3(1, 0, 0), 0.01f)) << "the body turned";
        }
    }
}

TEST_F(SpiritProxyBody, InANetworkedGameAModelProxyOfTheBodyTakesItsPlayerModel) {
    ScopedModels models;
    const zkRenderModel* bodyLook = models.Add("body_look");
    const zkRenderModel* plainLook = models.Add("plain_look");
    wqSpiritProxy* body = Leave();
    ASSERT_NE(body, nullptr);
    body->SetModel("body_look");  // how a body takes on its player's look
    // The body now names two different models, "body_look" as its player's and "plain_look" as its
    // own, so the model shown tells which key was read.
    body->spawnArgs.Set("model", "plain_look");
    EXPECT_STREQ(body->spawnArgs.GetString("playerModel"), "body_look");
    for (const bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer);
        auto* proxy = static_cast<wqModelProxy*>(
            SpawnClass<wqModelProxy>({{"name", multiplayer ? "networked" : "single"}, {"neverDormant", "1"}}));
        proxy->SetSource(body);
        proxy->SetOwner(player);
        // Only the update sees the changed flag; source and owner are set the same way in both
        // rounds.
        gameLocal.isMultiplayer = multiplayer;
        proxy->UpdateProxy();
        gameLocal.isMultiplayer = false;
        EXPECT_EQ(proxy->GetRenderEntity()->hModel, multiplayer ? bodyLook : plainLook);
        // Deleted directly, so the first round's proxy is gone before the second round spawns its
        // own.
        delete proxy;
    }
    // The body stays in the world after the scoped models end, so it gives up its model here.
    body->SetModel("");
}

}  // namespace
