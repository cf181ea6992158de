// The shuttle cheat: "toggleShuttle" puts a still shuttle before the player
// and boards it, and a second call puts the player out again.

#include <gtest/gtest.h>

#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

using ShuttleCommand = CommandTest;

TEST_F(ShuttleCommand, ToggleShuttleBoardsAStillShuttleAndLeavesItAgain) {
    // A shuttle with a body of its own, so that its physics can move and rest.
    decls.AddDefinitions("entityDef vehicle_shuttle { \"spawnclass\" \"wqShuttle\" \"clipmodel\" "
                         "\"models/test_box8\" \"density\" \"0.5\" }\n");
    auto* player = static_cast<wqPlayer*>(StartWithPlayer());
    ASSERT_NE(player, nullptr);
    player->viewAngles.yaw = 90.0f;
    const zkVec3 before = player->GetPhysics()->GetOrigin();
    EXPECT_EQ(Run("toggleShuttle"), "");
    ASSERT_TRUE(player->IsPiloting());
    ASSERT_NE(player->GetVehicleInterface(), nullptr);
    wqVehicle* shuttle = player->GetVehicleInterface()->GetVehicle();
    ASSERT_NE(shuttle, nullptr);
    EXPECT_EQ(shuttle->GetPhysics()->GetLinearVelocity(), zkVec3(0, 0, 0)) << "it hangs where it appeared";
    EXPECT_TRUE(shuttle->GetPhysics()->GetOrigin().Compare(before + zkVec3(0, 30, 150), 0.01f))
        << "30 units ahead and 150 up: " << shuttle->GetPhysics()->GetOrigin().ToString();
    Run("toggleShuttle");
    EXPECT_FALSE(player->IsPiloting());
}

}  // namespace
