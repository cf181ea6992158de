// The possession cheats: "possessPlayer" hands the local player to a
// possessed body and "unpossessPlayer" takes it back.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

class PossessionCommands : public CommandTest {
protected:
    zkPlayer* StartPossessable() {
        decls.AddDefinitions(
            "entityDef proxy_possessed { \"spawnclass\" \"wqPossessedProxy\" \"scriptobject\" \"creature\" }\n"
            "entityDef monster_possessed_vider { \"spawnclass\" \"wqPossessedVider\" \"scriptobject\" "
            "\"creature\" \"size\" \"32 32 72\" \"health\" \"50\" }\n");
        zkPlayer* player = StartWithPlayer();
        if (player != nullptr) {
            player->spawnArgs.Set("def_possessedProxy", "proxy_possessed");
        }
        return player;
    }
};

TEST_F(PossessionCommands, PossessAndUnpossessToggleTheLocalPlayersPossession) {
    zkPlayer* player = StartPossessable();
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_EQ(Run("possessPlayer"), "");
    EXPECT_TRUE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_NE(gameLocal.EntityForHandle(static_cast<wqPlayer*>(player)->possessedBody), nullptr)
        << "the possessed body stands in for the player";
    EXPECT_EQ(Run("unpossessPlayer"), "");
    EXPECT_FALSE(gameLocal.IsLocalPlayerPossessed());
}

// Developer mode lets the cheat through for a dead player; possession would have to force a dead body's
// spirit out, which ends the game.
TEST_F(PossessionCommands, ADeadPlayerIsNotPossessedEvenInDeveloperMode) {
    auto* player = static_cast<wqPlayer*>(StartPossessable());
    ASSERT_NE(player, nullptr);
    ScopedCVarValue developerOn{developer, 1};
    player->health = 0;
    player->finalDeath = true;
    EXPECT_NO_THROW(Run("possessPlayer"));
    EXPECT_FALSE(gameLocal.IsLocalPlayerPossessed());
    EXPECT_EQ(gameLocal.EntityForHandle(player->possessedBody), nullptr);
}

}  // namespace
