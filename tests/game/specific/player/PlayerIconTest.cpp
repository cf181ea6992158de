// The icons over other players for the local viewer: lag before chat, the
// sprite swapped when the icon changes, the team marker only over team
// mates in team deathmatch and never for a spectating viewer, and the
// default material when the player's definition names none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/multiplayer/MultiplayerGame.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

// Checks the icons drawn over another player as the local viewer sees them. The fixture spawns two
// players, makes client 0 the local viewer, gives the other player one material per icon and then
// empties the recorded calls. Each test sets flags or teams, mostly followed by UpdatePlayerIcons,
// and compares the icon's type and handle with what the render world and the declaration manager
// recorded. The lag or chat sprite lives in playerIcon and the team marker in teamIcon, so both
// can show at once.
class PlayerIcons : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        viewer = playertest::SpawnedPlayer(0);
        other = playertest::SpawnedPlayer(1);
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(other, nullptr);
        gameLocal.localClientNum = 0;
        // The sprite's axis is compared with this view's axis, so the viewer must have a view
        // before any icon is made.
        ASSERT_NE(viewer->GetRenderView(), nullptr);
        other->spawnArgs.Set("mtr_icon_lag", "textures/icons/lag");
        other->spawnArgs.Set("mtr_icon_chat", "textures/icons/chat");
        other->spawnArgs.Set("mtr_icon_sameteam", "textures/icons/team");
        // Cleared last, after the spawning: tests compare the whole call list or expect it empty,
        // so entries from the set-up would break them.
        renderWorld.entityDefCalls.clear();
        decls.materialsAsked.clear();
    }

    void TearDown() override {
        // Some tests end in GAME_TDM, and gameLocal is shared, so the type goes back before the
        // base class tears the world down.
        gameLocal.gameType = zkMultiplayerGame::GAME_SP;
        GameWorldTest::TearDown();
    }

    // The player's team through its user info, outside team play so that the rules are not asked.
    static void JoinTeam(zkPlayer* player, const char* team) {
        // The user info must be written first, since UpdateTeam takes the team from it. Callers in
        // team deathmatch switch to GAME_SP around this call.
        gameLocal.userInfo[player->entityNumber].Set("ui_team", team);
        player->UpdateTeam();
    }

    std::string LastMaterial() const {
        // Only the latest request counts, so this must be read right after the update under test;
        // with no request since SetUp it gives an empty string.
        return decls.materialsAsked.empty() ? "" : decls.materialsAsked.back().name;
    }

    bool Shown(const zkPlayerIcon& icon) const {
        // Both halves matter: an icon could still hold a handle whose sprite the render world has
        // already freed.
        return icon.GetIconHandle() != zkPlayerIcon::NO_HANDLE &&
               renderWorld.entityDefs.count(icon.GetIconHandle()) == 1;
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* viewer = nullptr;
    wqPlayer* other = nullptr;
};

TEST_F(PlayerIcons, ChattingShowsTheChatSpriteAboveTheHeadFacingTheViewer) {
    other->isChatting = true;
    other->UpdatePlayerIcons();
    ASSERT_TRUE(Shown(other->playerIcon));
    EXPECT_EQ(other->playerIcon.GetIconType(), zkPlayerIcon::ICON_CHAT);
    EXPECT_EQ(LastMaterial(), "textures/icons/chat");
    const renderEntity_t& sprite = other->playerIcon.GetRenderEntity();
    EXPECT_EQ(sprite.materialParms[8], 16.0f);
    EXPECT_EQ(sprite.materialParms[9], 16.0f);
    EXPECT_EQ(sprite.materialParms[3], 1.0f);
    EXPECT_TRUE(sprite.noSelfShadow);
    EXPECT_TRUE(sprite.castsNoShadow);
    EXPECT_TRUE(sprite.axis == viewer->renderView->viewAxis);
    // Only a lower bound: the sprite stands at least 16 units above the player's origin.
    EXPECT_GE(sprite.origin.z, other->GetPhysics()->GetOrigin().z + 16.0f);

    // The same icon next frame moves in place.
    other->UpdatePlayerIcons();
    const std::string handle = std::to_string(other->playerIcon.GetIconHandle());
    // The exact list proves one sprite was reused: freeing and remaking it would leave a second
    // "add" in place of the "update".
    EXPECT_EQ(renderWorld.entityDefCalls, (std::vector<std::string>{"add " + handle, "update " + handle}));
}

TEST_F(PlayerIcons, LagWinsOverChatAndTheSwitchFreesTheChatSprite) {
    other->isChatting = true;
    other->UpdatePlayerIcons();
    // Kept now because the icon holds only its current handle after the switch.
    const int chatHandle = other->playerIcon.GetIconHandle();
    other->isLagged = true;
    other->UpdatePlayerIcons();
    EXPECT_EQ(other->playerIcon.GetIconType(), zkPlayerIcon::ICON_LAG);
    EXPECT_EQ(renderWorld.entityDefs.count(chatHandle), 0u) << "the chat sprite is gone";
    EXPECT_TRUE(Shown(other->playerIcon));
    // The handles must differ, or the count of 0 above would be looking at the lag sprite's own
    // number.
    EXPECT_NE(other->playerIcon.GetIconHandle(), chatHandle);
    EXPECT_EQ(LastMaterial(), "textures/icons/lag");

    const int lagHandle = other->playerIcon.GetIconHandle();
    other->isLagged = false;
    // Clearing the lag alone would let the chat icon come back, so both flags go off.
    other->isChatting = false;
    other->UpdatePlayerIcons();
    EXPECT_EQ(other->playerIcon.GetIconHandle(), zkPlayerIcon::NO_HANDLE);
    EXPECT_EQ(renderWorld.entityDefs.count(lagHandle), 0u);
}

TEST_F(PlayerIcons, AMissingChatMaterialShowsTheDefault) {
    other->spawnArgs.Delete("mtr_icon_chat");
    other->isChatting = true;
    other->UpdatePlayerIcons();
    EXPECT_TRUE(Shown(other->playerIcon));
    EXPECT_EQ(LastMaterial(), "_default");
}

TEST_F(PlayerIcons, NoIconOverTheViewerItselfASpectatorOrAQuietPlayer) {
    viewer->isChatting = true;
    EXPECT_FALSE(viewer->NeedsIcon()) << "the local player";
    EXPECT_FALSE(other->NeedsIcon()) << "neither lagging nor chatting outside team play";
    other->isChatting = true;
    EXPECT_TRUE(other->NeedsIcon());
    // isChatting stays true, so spectating alone takes the icon away.
    other->spectating = true;
    EXPECT_FALSE(other->NeedsIcon());
    other->UpdatePlayerIcons();
    EXPECT_TRUE(renderWorld.entityDefCalls.empty()) << "no sprite was made";
}

TEST_F(PlayerIcons, ANetworkClientDrawsOnlyOverPlayersItsSnapshotCarried) {
    other->isChatting = true;
    gameLocal.isClient = true;
    gameLocal.clientPVS[0][0] = 0;
    EXPECT_FALSE(other->NeedsIcon());
    // One bit per entity number: the other player is entity 1, so the word becomes 1 << 1 = 2.
    gameLocal.clientPVS[0][0] = 1 << other->entityNumber;
    EXPECT_TRUE(other->NeedsIcon());
    gameLocal.isClient = false;
}

TEST_F(PlayerIcons, TheTeamMarkerShowsOnlyOverTeamMatesInTeamDeathmatch) {
    JoinTeam(viewer, "Blue");
    JoinTeam(other, "Blue");
    other->UpdatePlayerIcons();
    // Both are on Blue already, so only the game type holds the marker back.
    EXPECT_FALSE(Shown(other->teamIcon)) << "deathmatch has no teams to mark";

    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    other->UpdatePlayerIcons();
    ASSERT_TRUE(Shown(other->teamIcon));
    EXPECT_EQ(other->teamIcon.GetIconType(), zkPlayerIcon::ICON_TEAM);
    EXPECT_EQ(LastMaterial(), "textures/icons/team");
    EXPECT_EQ(other->teamIcon.GetRenderEntity().materialParms[8], 32.0f);
    EXPECT_FALSE(Shown(other->playerIcon)) << "neither lagging nor chatting";

    gameLocal.gameType = zkMultiplayerGame::GAME_SP;
    JoinTeam(other, "Red");
    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    other->UpdatePlayerIcons();
    EXPECT_FALSE(Shown(other->teamIcon)) << "the other team";

    gameLocal.gameType = zkMultiplayerGame::GAME_SP;
    // Back on the viewer's team, so that the viewer's spectating is the only reason left for no
    // marker.
    JoinTeam(other, "Blue");
    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    viewer->spectating = true;
    other->UpdatePlayerIcons();
    EXPECT_FALSE(Shown(other->teamIcon)) << "a spectating viewer";
    viewer->spectating = false;
}

TEST_F(PlayerIcons, HidingFreesBothSpritesAndTheyAreMadeAgainOnNeed) {
    JoinTeam(viewer, "Red");
    JoinTeam(other, "Red");
    gameLocal.gameType = zkMultiplayerGame::GAME_TDM;
    other->isLagged = true;
    other->UpdatePlayerIcons();
    ASSERT_TRUE(Shown(other->playerIcon));
    ASSERT_TRUE(Shown(other->teamIcon));
    // Both handles are saved before hiding, which resets the icons to NO_HANDLE.
    const int lagHandle = other->playerIcon.GetIconHandle();
    const int teamHandle = other->teamIcon.GetIconHandle();
    other->HidePlayerIcons();
    EXPECT_EQ(renderWorld.entityDefs.count(lagHandle), 0u);
    EXPECT_EQ(renderWorld.entityDefs.count(teamHandle), 0u);
    EXPECT_EQ(other->playerIcon.GetIconType(), zkPlayerIcon::ICON_NONE);
    EXPECT_EQ(other->teamIcon.GetIconHandle(), zkPlayerIcon::NO_HANDLE);
    // The lag flag and the teams have not changed, so hiding lasts only until the next update.
    other->UpdatePlayerIcons();
    EXPECT_TRUE(Shown(other->playerIcon));
    EXPECT_TRUE(Shown(other->teamIcon));
}

TEST_F(PlayerIcons, AnIconWithoutAGamePlayerBehindItIsNeverMade) {
    zkPlayerIcon icon;
    // A null player is refused with false before anything reaches the render world.
    EXPECT_FALSE(icon.CreateIcon(nullptr, zkPlayerIcon::ICON_CHAT, vec3Zero, mat3Identity));
    EXPECT_EQ(icon.GetIconHandle(), zkPlayerIcon::NO_HANDLE);
    EXPECT_TRUE(renderWorld.entityDefCalls.empty());
}

}  // namespace
