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

// A shuttle with a body of its own, so that its physics can move and rest.
constexpr const char* STILL_SHUTTLE =
    "entityDef vehicle_shuttle { \"spawnclass\" \"wqShuttle\" \"clipmodel\" \"models/test_box8\" "
    "\"density\" \"0.5\" }\n";

TEST_F(ShuttleCommand, ToggleShuttleBoardsAStillShuttleAndLeavesItAgain) {
    decls.AddDefinitions(STILL_SHUTTLE);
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

// A player leaving a shuttle by the cheat, or killed at its controls, has the shuttle let its pilot go as at any
// exit: no gun, no harm taken while empty, and it is hidden and gone three seconds later.
TEST_F(ShuttleCommand, LeavingByTheCheatOrBeingKilledPutsTheShuttleAwayAsItsOwnEjectDoes) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "toggleShuttle");
        decls.AddDefinitions(STILL_SHUTTLE);
        auto* player = static_cast<wqPlayer*>(StartWithPlayer());
        ASSERT_NE(player, nullptr);
        Run("toggleShuttle");
        ASSERT_TRUE(player->IsPiloting());
        wqVehicle* shuttle = player->GetVehicleInterface()->GetVehicle();
        ASSERT_NE(shuttle, nullptr);
        ASSERT_NE(shuttle->GetFireController(), nullptr);
        const int handle = gameLocal.HandleOf(shuttle);

        if (killed) {
            player->Kill(false, false);
        } else {
            Run("toggleShuttle");
        }
        EXPECT_FALSE(player->IsPiloting());
        EXPECT_EQ(shuttle->GetPilotInterface(), nullptr);
        EXPECT_EQ(shuttle->GetFireController(), nullptr) << "the gun goes with the pilot";
        EXPECT_FALSE(shuttle->entityFlags.takedamage) << "an empty vehicle takes no damage";
        EXPECT_FALSE(shuttle->entityFlags.neverDormant);
        EXPECT_TRUE(shuttle->IsHidden());
        EXPECT_EQ(shuttle->GetPhysics()->GetContents(-1), 0);
        for (int frame = 0; frame < wqVehicle::REMOVE_AFTER_HIDE_MS / USERCMD_MSEC + 2 && gameLocal.EntityForHandle(handle) != nullptr;
             frame++) {
            Frame();
        }
        EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "removed three seconds after its pilot left";
        TearDown();
        SetUp();
    }
}

}  // namespace
