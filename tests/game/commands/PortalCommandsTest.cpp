// The portal commands open or close the render portal the local player stands in.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/commands/CommandFixture.h"

namespace {

using PortalCommands = CommandTest;

TEST_F(PortalCommands, OpenAndCloseSetThePortalAtThePlayersBounds) {
    zkPlayer* player = StartWithPlayer();
    // Developer mode can let a cheat through for a dead player, so it is held off for the refusal
    // at the end.
    const ScopedCVarValue dev(developer, 0);
    // The render world double reports this number as the portal found at the bounds; 0 stands for
    // none.
    renderWorld.portalFound = 3;
    renderWorld.calls.clear();
    EXPECT_EQ(Run("ClosePortal"), "Portal closed\n");
    EXPECT_EQ(Run("OpenPortal"), "Portal opened\n");
    // Closing sets state 15 and opening sets 0, both on portal 3 and in the order the commands
    // ran.
    EXPECT_EQ(renderWorld.calls, (std::vector<std::string>{"SetPortalState 3 15", "SetPortalState 3 0"}));
    EXPECT_EQ(renderWorld.findPortalBounds.min, player->GetPhysics()->GetAbsBounds().min);
    EXPECT_EQ(renderWorld.findPortalBounds.max, player->GetPhysics()->GetAbsBounds().max);

    renderWorld.portalFound = 0;
    renderWorld.calls.clear();
    EXPECT_EQ(Run("OpenPortal"), "") << "no portal at the player";
    EXPECT_EQ(Run("ClosePortal"), "");
    EXPECT_TRUE(renderWorld.calls.empty());

    // A portal is present again, so the empty call list below is due to the player's death alone.
    renderWorld.portalFound = 3;
    player->health = 0;
    player->Killed(nullptr, nullptr, 0, vec3Zero, 0);
    EXPECT_EQ(Run("OpenPortal"), "You must be alive to use this command.\n");
    EXPECT_TRUE(renderWorld.calls.empty());
}

}  // namespace
