// The possession cheats: "possessPlayer" hands the local player to a
// possessed body and "unpossessPlayer" takes it back.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

using PossessionCommands = CommandTest;

TEST_F(PossessionCommands, PossessAndUnpossessToggleTheLocalPlayersPossession) {
    decls.AddDefinitions(
        "entityDef proxy_possessed { \"spawnclass\" \"wqPossessedProxy\" \"scriptobject\" \"creature\" }\n"
        "entityDef monster_possessed_vider { \"spawnclass\" \"wqPossessedVider\" \"scriptobject\" \"creature\" "
        "\"size\" \"32 32 72\" \"health\" \"50\" }\n");
    zkPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    player->spawnArgs.Set("def_possessedProxy", "proxy_possessed");
    ASSERT_FALSE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_EQ(Run("possessPlayer"), "");
    EXPECT_TRUE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_NE(gameLocal.EntityForHandle(static_cast<wqPlayer*>(player)->possessedBody), nullptr)
        << "the possessed body stands in for the player";
    EXPECT_EQ(Run("unpossessPlayer"), "");
    EXPECT_FALSE(gameLocal.IsLocalPlayerPossessed());
}

}  // namespace
