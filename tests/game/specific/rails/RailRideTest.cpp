// The rail ride on the hands' world: its controller rides the "railbone"
// joint, only "RailAttachable" entities are carried and one at a time, the
// animation starts for any activator, pain drops the rider only with
// "dropOnPain", the attach-to-rail target hands the player over, a missing
// joint warns, and the controller survives a save.

#include <gtest/gtest.h>

#include <string>

#include "game/entity/EntityEventDefs.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/rails/RailRide.h"
#include "game/specific/targets/GameTargets.h"
#include "tests/game/specific/targets/TargetsFixture.h"

namespace {

// Spawns rides on the hands' world and checks who gets bound to whom. Ride builds one from default
// keys, and a test then offers it riders through EV_WqBindattach, an activation or the attach
// target. A rider is bound to the ride's controller and the controller to the ride, so the tests
// read both ends: the controller's bound entity and the rider's bind master. The animation is
// checked apart from the rider, because it must start even when nobody is taken.
const char* const RAIL_DEFS = R"(
entityDef rail_controller { "spawnclass" "wqBindController" }
entityDef rail_not_a_controller { "spawnclass" "zkEntity" }
)";

class RailRides : public targetstest::TargetsTest {
protected:
    void SetUp() override {
        TargetsTest::SetUp();
        // Has to come before the first Ride call, whose "def_bindController" names one of these
        // definitions.
        animDecls.AddDefinitions(RAIL_DEFS);
        // Without this key the ride would refuse the player just as it refuses the plain crate.
        player->spawnArgs.Set("RailAttachable", "1");
    }

    // Extra keys go after the defaults and do not replace them in the list, so a repeated key
    // counts on the later pair winning: {"name", "first"} follows {"name", "ride"}.
    wqRailRide* Ride(const Keys& extra = {}) {
        Keys keys = {{"name", "ride"},          {"model", "hand"},   {"anim", "idle"}, {"origin", "64 0 0"},
                     {"railbone", "head"},      {"def_bindController", "rail_controller"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<wqRailRide>(keys);
    }
};

TEST_F(RailRides, TheControllerSitsOnTheRailJointAndCarriesOnlyOneAttachableEntity) {
    wqRailRide* ride = Ride({{"tension", "0.5"}, {"yawlimit", "30"}});
    wqBindController* controller = ride->GetBindController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetBindMaster(), ride);
    // -1 would mean that no joint was found.
    EXPECT_NE(controller->GetBindJoint(), -1);
    // The limit is a key of the ride and must be handed on to the controller.
    EXPECT_EQ(controller->GetYawLimit(), 30.0f);

    RecordingTarget* crate = SpawnTarget("crate");
    ride->ProcessEvent(&EV_WqBindattach, static_cast<zkEntity*>(crate), 0);
    EXPECT_EQ(controller->GetBoundEntity(), nullptr) << "not RailAttachable";

    ride->ProcessEvent(&EV_WqBindattach, static_cast<zkEntity*>(player), 0);
    EXPECT_EQ(controller->GetBoundEntity(), player);
    EXPECT_EQ(player->GetBindMaster(), controller);

    // This one is attachable, so only the seat being taken can explain why it is refused.
    RecordingTarget* other = SpawnTarget("other", {{"RailAttachable", "1"}});
    Activate(ride, other);
    EXPECT_EQ(controller->GetBoundEntity(), player) << "one rider at a time";

    ride->ProcessEvent(&EV_WqBinddrop);
    // A drop has to clear both ends of the bond, the controller's record and the player's bind
    // master.
    EXPECT_EQ(controller->GetBoundEntity(), nullptr);
    EXPECT_EQ(player->GetBindMaster(), nullptr);
}

TEST_F(RailRides, ARefusedActivatorStillStartsTheAnimation) {
    wqRailRide* ride = Ride();
    Frame();
    // The animation must be at rest first, or finding it running after the activation would prove
    // nothing.
    ASSERT_TRUE(ride->IsAnimDone());
    RecordingTarget* crate = SpawnTarget("crate");
    Activate(ride, crate);
    Frame();
    EXPECT_EQ(ride->GetBindController()->GetBoundEntity(), nullptr);
    EXPECT_FALSE(ride->IsAnimDone());
}

TEST_F(RailRides, PainDropsTheRiderOnlyWhenTheRideTakesDamage) {
    for (const char* dropOnPain : {"0", "1"}) {
        SCOPED_TRACE(dropOnPain);
        // Both rides stay in the same world, so each pass needs a name of its own.
        wqRailRide* ride = Ride({{"name", dropOnPain[0] == '1' ? "dropping" : "holding"}, {"dropOnPain", dropOnPain}});
        EXPECT_EQ(ride->entityFlags.takedamage, dropOnPain[0] == '1');
        ride->ProcessEvent(&EV_WqBindattach, static_cast<zkEntity*>(player), 0);
        ASSERT_EQ(ride->GetBindController()->GetBoundEntity(), player);
        if (ride->entityFlags.takedamage) {
            EXPECT_TRUE(ride->Pain(nullptr, nullptr, 5, zkVec3(1, 0, 0), 0));
            EXPECT_EQ(ride->GetBindController()->GetBoundEntity(), nullptr);
        } else {
            // The holding ride keeps the player, who has to be let go by hand before the next pass
            // can seat him.
            ride->ProcessEvent(&EV_WqBinddrop);
        }
    }
}

TEST_F(RailRides, TheAttachTargetHandsThePlayerToTheLastRide) {
    wqRailRide* first = Ride({{"name", "first"}});
    wqRailRide* last = Ride({{"name", "last"}});
    RecordingTarget* crate = SpawnTarget("crate", {{"RailAttachable", "1"}});
    // Three targets are listed: two rides and a crate that is no ride. The crate has to be passed
    // over, and of the rides the later one, "last", gets the player.
    auto* attach = SpawnClass<wqTarget_AttachToRail>({{"target", "first"}, {"target1", "last"}, {"target2", "crate"}});
    Frame();
    // The crate carries "RailAttachable", so the refusal here comes from its not being a player.
    Activate(attach, crate);
    EXPECT_EQ(last->GetBindController()->GetBoundEntity(), nullptr) << "only a player is handed over";
    Activate(attach, player);
    EXPECT_EQ(last->GetBindController()->GetBoundEntity(), player);
    EXPECT_EQ(first->GetBindController()->GetBoundEntity(), nullptr);
}

TEST_F(RailRides, AMissingJointWarnsAndLeavesTheControllerWhereItSpawned) {
    // Remembers how many warnings there were, so that only those from this spawn are looked at.
    const size_t mark = TestHost().common.warnings.size();
    wqRailRide* ride = Ride({{"railbone", "tail"}});
    const std::vector<std::string> warnings = WarningsSince(mark);
    ASSERT_FALSE(warnings.empty());
    // The two spaces after "Bone" are part of the message.
    EXPECT_NE(warnings[0].find("Bone  'tail' not found."), std::string::npos) << warnings[0];
    // The ride stands at 64 0 0, so a controller at 0 0 0 was not moved to it.
    EXPECT_EQ(ride->GetBindController()->GetPhysics()->GetOrigin(), zkVec3(0, 0, 0));
}

TEST_F(RailRides, ARideWithoutAControllerStillPlays) {
    // The definition spawns an entity of another class, which the ride must not take for a
    // controller. Activating and dropping then have to work with a null controller.
    wqRailRide* ride = Ride({{"def_bindController", "rail_not_a_controller"}});
    EXPECT_EQ(ride->GetBindController(), nullptr);
    Activate(ride, player);
    ride->ProcessEvent(&EV_WqBinddrop);
    Frame();
    EXPECT_FALSE(ride->IsAnimDone());
}

TEST_F(RailRides, TheControllerAndItsRiderSurviveASave) {
    wqRailRide* ride = Ride();
    ride->ProcessEvent(&EV_WqBindattach, static_cast<zkEntity*>(player), 0);
    Frame();
    ASSERT_EQ(SaveAndLoad(), "");
    ASSERT_NE(player, nullptr);
    // The load builds new entities, so the old ride pointer is of no more use and the ride is
    // looked up by its name.
    auto* restored = static_cast<wqRailRide*>(gameLocal.FindEntity("ride"));
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->GetBindController(), nullptr);
    EXPECT_EQ(restored->GetBindController()->GetBoundEntity(), player);
    restored->ProcessEvent(&EV_WqBinddrop);
    EXPECT_EQ(player->GetBindMaster(), nullptr);
}

}  // namespace
