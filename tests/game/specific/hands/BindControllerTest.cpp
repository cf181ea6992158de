// The bind controller: a rider moved to it and bound, a second attach and
// an empty drop doing nothing, a player held turned to the controller, the
// view limits and the hand it gives a player, the tension's two factors, the
// actor's bound flag and states, the tractor force pulling towards the
// controller, and a save.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"
#include "tests/game/specific/hands/HandsFixture.h"

namespace {

using namespace handstest;

// The tests name this definition in a controller's "def_hand" key; a controller spawned without
// that key gives the player no hand from here.
const char* const BIND_DEFS = R"(
entityDef bind_hand { "spawnclass" "wqHand" "model" "hand" "priority" "2" }
)";

class BindControllers : public HandsTest {
protected:
    // The bound states and the hand definition go in before Begin(), so both are in place when the
    // fixture starts up and the first controller is spawned.
    void SetUp() override {
        HandsTest::SetUp();
        AddBoundStatesToCreatureScript();
        animDecls.AddDefinitions(BIND_DEFS);
        Begin();
    }

    // The passed keys are set after the defaults, so a test can override them, as the hand test
    // does with "origin". The spawn counter in the name keeps the controllers of one test apart.
    wqBindController* Controller(const std::vector<std::pair<const char*, const char*>>& keys = {}) {
        zkDict args;
        args.Set("origin", "40 0 80");
        args.Set("name", ("controller" + std::to_string(gameLocal.spawnCounter)).c_str());
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<wqBindController*>(gameLocal.SpawnEntityType(wqBindController::Type, &args));
    }
    // A script object without AI_BOUND reads as not bound. A true result therefore proves that the
    // variable exists and is set, while a false one does not tell the two cases apart.
    static bool Bound(zkEntity* ent) {
        const uint8_t* flag = ent->scriptObject.GetVariable("AI_BOUND", KIND_BOOLEAN);
        return flag != nullptr && *flag != 0;
    }
    zkEntity* Plain(const char* name) { return SpawnPlain(name); }

    // A fixture member is constructed before SetUp() runs, so this value holds for the controllers
    // a test spawns. The spring figures in the tension test are multiples of it.
    playertest::CVarRecord springConstant{g_springConstant, "200000"};
};

TEST_F(BindControllers, ARiderIsMovedToTheControllerBoundAndLetGoOnDrop) {
    wqBindController* controller = Controller();
    zkEntity* rider = Plain("rider");
    // The event's second argument picks the mode: 0 binds the entity, 1 asks for the tractor.
    controller->ProcessEvent(&EV_WqBindattach, rider, 0);
    EXPECT_EQ(controller->GetBoundEntity(), rider);
    EXPECT_FALSE(controller->IsTractorMode());
    EXPECT_EQ(rider->GetBindMaster(), controller);
    // The rider ends at the controller's own origin, the default "40 0 80", so attaching moves it
    // there before binding instead of keeping the distance it had.
    EXPECT_EQ(rider->GetPhysics()->GetOrigin(), zkVec3(40, 0, 80));

    zkEntity* other = Plain("other");
    // Asking for the other mode makes a wrongly accepted attach visible in three places: the held
    // entity, the mode and the bind master of the newcomer.
    controller->ProcessEvent(&EV_WqBindattach, other, 1);
    EXPECT_EQ(controller->GetBoundEntity(), rider) << "a second attach, even in the other mode, does nothing";
    EXPECT_FALSE(controller->IsTractorMode());
    EXPECT_EQ(other->GetBindMaster(), nullptr);

    controller->ProcessEvent(&EV_WqBinddrop);
    EXPECT_EQ(controller->GetBoundEntity(), nullptr);
    EXPECT_EQ(rider->GetBindMaster(), nullptr);
    controller->ProcessEvent(&EV_WqBinddrop);
    EXPECT_EQ(controller->GetBoundEntity(), nullptr) << "a drop with nothing held does nothing";

    // The entity turned away earlier is accepted now, so the refusal came from the controller
    // being occupied and left no mark on the entity.
    controller->Attach(other, false, 3, vec3Zero);
    EXPECT_EQ(controller->GetBoundEntity(), other) << "free again, it takes the next entity";
}

// Turned to the controller every frame, the held player stays at the controller and keeps its own look.
TEST_F(BindControllers, AnOrientingControllerHoldsThePlayerAtItsOriginTurnedToItsAxis) {
    // The roll of 90 degrees lays the controller's up axis flat. A player that was not turned
    // would keep 0 0 1 as its up and fail the comparison in the loop.
    wqBindController* controller = Controller({{"orientplayer", "1"}, {"angles", "0 0 90"}});
    const zkVec3 at = controller->GetPhysics()->GetOrigin();
    const zkVec3 up = controller->GetPhysics()->GetAxis()[2];
    const zkAngles look(10.0f, 30.0f, 0.0f);
    player->SetViewAngles(look);
    controller->Attach(player, false, 0, vec3Zero);
    // The view angles are local to the player's own orientation, so pitch 10 and yaw 30 must read
    // the same although the body has just been rolled over.
    EXPECT_FLOAT_EQ(player->GetLocalViewAngles().pitch, look.pitch);
    EXPECT_FLOAT_EQ(player->GetLocalViewAngles().yaw, look.yaw);
    // Several frames are run because an offset added on each update would stay small after one
    // frame and grow past the 0.01 tolerance later.
    for (int frame = 0; frame < 4; frame++) {
        SCOPED_TRACE(frame);
        Frame();
        const zkVec3 origin = player->GetPhysics()->GetOrigin();
        EXPECT_TRUE(origin.Compare(at, 0.01f)) << origin.ToString();
        EXPECT_TRUE(player->GetPhysicsOrientation()[2].Compare(up, 0.001f));
    }
    controller->Detach();
    EXPECT_EQ(player->GetBindMaster(), nullptr);
    EXPECT_TRUE(player->GetPhysics()->GetOrigin().Compare(at, 0.01f)) << "let go where it was held";
    EXPECT_TRUE(player->GetPhysicsOrientation()[2].Compare(zkVec3(0, 0, 1), 0.001f)) << "upright again";
}

TEST_F(BindControllers, AYawLimitBelowAFullHalfTurnSwitchesThePlayersLimitOn) {
    // The switch lies exactly at 180: that far to either side is the whole circle, so there is
    // nothing to limit, while 179.9 already leaves a gap behind the player.
    const struct {
        const char* yaw;
        bool limited;
    } cases[] = {{"180", false}, {"179.9", true}, {"30", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        wqBindController* controller = Controller({{"yawlimit", c.yaw}, {"pitchlimit", "20"}});
        controller->Attach(player, false, 0, vec3Zero);
        EXPECT_EQ(player->boundViewLimited, c.limited);
        // Both numbers are handed over even when the switch stays off: in the "180" case the
        // player still receives yaw 180 and pitch 20, and boundViewLimited decides whether they
        // count.
        EXPECT_FLOAT_EQ(player->boundYawLimit, std::stof(c.yaw));
        EXPECT_FLOAT_EQ(player->boundPitchLimit, 20.0f);
        controller->Detach();
        EXPECT_FALSE(player->boundViewLimited);
        EXPECT_EQ(player->GetBindMaster(), nullptr);
        // The removal is posted, not carried out on the spot, so the controller must have let the
        // player go before this line.
        controller->PostEventMS(&EV_Remove, 0);
    }
}

// Held with a yaw limit the player looks at most that far either side of the controller's facing.
TEST_F(BindControllers, AYawLimitHoldsTheLookWithinTheControllersFacing) {
    // Facing 90 with a limit of 30 leaves the range 60 to 120. A look of 150 stops at 120 and one
    // of 40 at 60. A look of -100 is 170 degrees away on the positive side once wrapped, so it
    // ends at 120, and -20 is 110 away on the negative side, so it ends at 60.
    wqBindController* controller = Controller({{"angle", "90"}, {"yawlimit", "30"}});
    controller->Attach(player, false, 0, vec3Zero);
    const struct {
        float yaw;
        float held;
    } cases[] = {{80.0f, 80.0f}, {150.0f, 120.0f}, {40.0f, 60.0f}, {-100.0f, 120.0f}, {-20.0f, 60.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        player->SetViewAngles(zkAngles(0.0f, c.yaw, 0.0f));
        zkAngles commandAngles;
        // The limited yaw is taken from the returned angles; commandAngles is filled in for the
        // caller and not looked at here.
        EXPECT_NEAR(player->CalcViewAngles(player->usercmd, commandAngles).yaw, c.held, 0.01f);
    }
    controller->Detach();
    // The same look of 150 was held to 120 above, so getting it back unchanged shows that the
    // limit went with the controller.
    player->SetViewAngles(zkAngles(0.0f, 150.0f, 0.0f));
    zkAngles commandAngles;
    EXPECT_NEAR(player->CalcViewAngles(player->usercmd, commandAngles).yaw, 150.0f, 0.01f) << "let go, free";
}

// Held with a view limit the player may only nod as far as the pitch limit; a
// full half turn of yaw freedom sets no limit at all.
TEST_F(BindControllers, TheControllersPitchLimitHoldsTheBoundPlayersNod) {
    // With the limit on, 60 and -60 are cut to 20 and -20, and 10 passes. In the last row the
    // pitch limit is still 20, but yaw 180 leaves the switch off, so 60 stays.
    const struct {
        const char* yaw;
        float pitch;
        float held;
    } cases[] = {{"30", 60.0f, 20.0f}, {"30", -60.0f, -20.0f}, {"30", 10.0f, 10.0f}, {"180", 60.0f, 60.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.yaw) + " " + std::to_string(c.pitch));
        wqBindController* controller = Controller({{"yawlimit", c.yaw}, {"pitchlimit", "20"}});
        controller->Attach(player, false, 0, vec3Zero);
        // The look starts from the player's present angles, so only the pitch changes and the yaw
        // stays where the attach left it.
        zkAngles look = player->GetLocalViewAngles();
        look.pitch = c.pitch;
        player->SetViewAngles(look);
        player->UpdateLegsAndAim();
        EXPECT_FLOAT_EQ(player->GetLocalViewAngles().pitch, c.held);
        controller->Detach();
        controller->PostEventMS(&EV_Remove, 0);
    }
}

// The actor is told it is held and let go: the single-player game player puts
// its weapon out of sight while it hangs from the controller.
TEST_F(BindControllers, AHeldPlayerPutsItsWeaponOutOfSightUntilTheDrop) {
    wqBindController* controller = Controller();
    // The weapon has to be in view first, or finding it hidden after the attach would prove
    // nothing.
    ASSERT_FALSE(weapon->IsHidden());
    controller->Attach(player, false, 0, vec3Zero);
    EXPECT_TRUE(weapon->IsHidden());
    controller->Detach();
    EXPECT_FALSE(weapon->IsHidden());
}

TEST_F(BindControllers, ABoundPlayerGetsTheControllersHandWhichGoesOnDrop) {
    // Where the player stands: the frames below trace its floor as usual.
    wqBindController* controller =
        Controller({{"def_hand", "bind_hand"}, {"origin", player->GetPhysics()->GetOrigin().ToString(2)}});
    controller->Attach(player, false, 0, vec3Zero);
    wqHand* hand = controller->GetBindHand();
    ASSERT_NE(hand, nullptr);
    // No frame has run since the attach, so the hand goes straight to the top of the player's
    // chain instead of waiting as the next hand.
    EXPECT_EQ(Top(), hand);
    EXPECT_TRUE(Bound(player));
    // The extra 32 ms carry the hand past the end of its raise, so the drop meets a hand that is
    // fully up.
    RunFor(RAISE_MS + 32);
    controller->Detach();
    // The controller forgets its hand at once, while the hand itself lives on to play its
    // put-away; the player's chain is empty only after that has ended.
    EXPECT_EQ(controller->GetBindHand(), nullptr);
    EXPECT_EQ(hand->GetState(), wqHand::STATE_PUTTING_AWAY);
    EXPECT_FALSE(Bound(player));
    RunFor(PUTAWAY_MS + 64);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(BindControllers, AHandTakenDownElsewhereIsNotTouchedAgain) {
    wqBindController* controller = Controller({{"def_hand", "bind_hand"}});
    controller->Attach(player, false, 0, vec3Zero);
    wqHand* hand = controller->GetBindHand();
    ASSERT_NE(hand, nullptr);
    // The hand is taken down directly, behind the controller's back. Once its put-away is over the
    // entity is gone, and the controller must answer null and still be able to release the player.
    hand->RemoveHand();
    RunFor(PUTAWAY_MS + 64);
    EXPECT_EQ(controller->GetBindHand(), nullptr) << "the controller sees the hand is gone";
    controller->Detach();
    EXPECT_EQ(controller->GetBoundEntity(), nullptr);
}

TEST_F(BindControllers, TensionSetsTheConvergeAndSpringFactors) {
    // With tension t the expected values are 5 x (1 - t), but at least 0.02, for the converge time
    // and t x 200000 for the spring. Tension 0.01 gives 4.95 and 2000; 0.999 would give 0.005 and
    // is raised to 0.02.
    const struct {
        const char* tension;
        float converge;
        float spring;
    } cases[] = {
        {"1", 0.02f, 200000.0f},
        {"0", 5.0f, 0.0f},
        {"0.01", 4.95f, 2000.0f},
        {"0.999", 0.02f, 199800.0f},
        {"0.5", 2.5f, 100000.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tension);
        wqBindController* controller = Controller({{"tension", c.tension}});
        EXPECT_NEAR(controller->GetForce().GetConvergeTime(), c.converge, 1e-4f);
        EXPECT_NEAR(controller->GetForce().tension, c.spring, 0.5f);
        // The force factor lands in the slack and does not depend on the tension, so the same 0.25
        // is expected in each case.
        controller->SetForceFactor(0.25f);
        EXPECT_FLOAT_EQ(controller->GetForce().slack, 0.25f);
        controller->PostEventMS(&EV_Remove, 0);
    }
}

TEST_F(BindControllers, ALivingActorEntersTheBoundStatesAndADeadOneOnlyGetsTheFlag) {
    // A second player serves as the actor, which leaves the fixture's own player and its weapon
    // out of it.
    zkEntity* second = playertest::SpawnedPlayer(1);
    ASSERT_NE(second, nullptr);
    auto* actor = static_cast<zkActor*>(second);
    wqBindController* controller = Controller({{"boundanim", "hang"}});
    controller->Attach(actor, false, 0, vec3Zero);
    EXPECT_TRUE(Bound(actor));
    EXPECT_STREQ(actor->GetAnimState(ANIMCHANNEL_LEGS), "Legs_Bound");
    EXPECT_STREQ(actor->GetAnimState(ANIMCHANNEL_TORSO), "Torso_Bound");
    EXPECT_STREQ(actor->GetAnimPrefix(), "hang");
    controller->Detach();
    EXPECT_FALSE(Bound(actor));

    // The second controller names another prefix on purpose: "hang" can then only be left over
    // from the first attach, which shows that the dead actor's prefix was not written.
    wqBindController* deadController = Controller({{"boundanim", "dead"}});
    actor->health = 0;
    deadController->Attach(actor, false, 0, vec3Zero);
    EXPECT_TRUE(Bound(actor));
    EXPECT_STREQ(actor->GetAnimPrefix(), "hang") << "no prefix for the dead";
}

TEST_F(BindControllers, TractorModePullsTheHeldBodyTowardsTheControllerAndLetsGo) {
    wqBindController* controller = Controller({{"tension", "0.5"}});
    zkEntity* held = Plain("held");
    controller->Attach(held, true, 2, vec3Zero);
    EXPECT_TRUE(controller->IsTractorMode());
    EXPECT_EQ(controller->GetBoundEntity(), held);
    // The force refers to its target by handle, and 0 stands for no target, which is what the
    // detach must leave behind.
    EXPECT_EQ(controller->GetForce().GetEntityHandle(), Handle(held));
    EXPECT_EQ(held->GetBindMaster(), nullptr) << "a tractor leaves the entity free";
    // The pull is renewed as the controller thinks, so a tractor attach has to switch its thinking
    // on.
    EXPECT_NE(controller->thinkFlags & THINK_GENERAL, 0);
    controller->Detach();
    EXPECT_EQ(controller->GetBoundEntity(), nullptr);
    EXPECT_EQ(controller->GetForce().GetEntityHandle(), 0);
}

TEST_F(BindControllers, ASavedControllerStillHoldsItsRiderAndLetsItGo) {
    wqBindController* controller =
        Controller({{"def_hand", "bind_hand"}, {"yawlimit", "45"}, {"pitchlimit", "10"}, {"tension", "0.5"}});
    controller->Attach(player, false, 0, vec3Zero);
    // Loading builds new entities, so the old pointers are of no use afterwards. The entity
    // numbers find the same controller and hand again, and the fixture's player is fetched anew
    // from slot 0.
    const int number = controller->entityNumber;
    const int handNumber = controller->GetBindHand()->entityNumber;
    ASSERT_EQ(LoadError(Save()), "");
    auto* loaded = static_cast<wqBindController*>(gameLocal.entities[number]);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsType(wqBindController::Type));
    player = static_cast<wqPlayer*>(gameLocal.entities[0]);
    EXPECT_EQ(loaded->GetBoundEntity(), player);
    EXPECT_EQ(loaded->GetBindHand(), gameLocal.entities[handNumber]);
    EXPECT_FLOAT_EQ(loaded->GetYawLimit(), 45.0f);
    EXPECT_FLOAT_EQ(loaded->GetPitchLimit(), 10.0f);
    // Tension 0.5 gives 5 x 0.5 = 2.5, so the loaded force has the saved factor.
    EXPECT_NEAR(loaded->GetForce().GetConvergeTime(), 2.5f, 1e-4f);
    EXPECT_EQ(player->hand, Handle(loaded->GetBindHand())) << "the player's save keeps its top hand";
    // Letting go after the load shows that the restored links work and do not merely compare
    // equal.
    loaded->Detach();
    EXPECT_EQ(player->GetBindMaster(), nullptr);
    EXPECT_EQ(loaded->GetBindHand(), nullptr);
}

}  // namespace
