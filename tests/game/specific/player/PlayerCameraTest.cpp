// The game player's third-person camera in the gun room: it looks back at the
// player from behind and comes no further than the wall it meets; in noclip
// it goes the whole way.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"

namespace gameweapontest {
namespace {

// The player at -100 -100 -100 facing away from the stone wall at x -70..-60, so the wall is behind it.
class GamePlayerThirdPersonCamera : public GameWeaponWorld {
protected:
    void SetUp() override {
        GameWeaponWorld::SetUp();
        player->SetViewAngles(zkAngles(0.0f, 180.0f, 0.0f));
    }

    const renderViewParms_t* ViewFromBehind() {
        player->CalculateRenderView();
        return player->GetRenderView();
    }

    playertest::CVarRecord thirdPerson{pm_thirdPerson, "1"};
    playertest::CVarRecord cameraHeight{pm_thirdPersonHeight, "40"};
    playertest::CVarRecord cameraRange{pm_thirdPersonRange, "80"};
    playertest::CVarRecord cameraAngle{pm_thirdPersonAngle, "0"};
};

TEST_F(GamePlayerThirdPersonCamera, TheCameraBehindThePlayerStopsAtTheWall) {
    const zkVec3 focus = player->GetEyePosition() + zkVec3(0.0f, 0.0f, 40.0f);
    const renderViewParms_t* view = ViewFromBehind();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->viewAxis[0].Compare(zkVec3(-1, 0, 0), 0.001f)) << "it looks the player's way";
    EXPECT_EQ(view->viewNumber, 0) << "the player's own model is drawn";
    EXPECT_NEAR(view->viewOrigin.y, focus.y, 0.01f);
    EXPECT_NEAR(view->viewOrigin.z, focus.z, 0.01f);
    // The camera's box reaches 8 units ahead of it: it stops 8 short of the wall's face at -70.
    EXPECT_GT(view->viewOrigin.x, focus.x + 20.0f) << "it backed away from the player";
    EXPECT_LE(view->viewOrigin.x, -78.0f) << "but not into the wall";
    EXPECT_GT(view->viewOrigin.x, -79.0f);

    player->noclip = true;
    view = ViewFromBehind();
    player->noclip = false;
    EXPECT_NEAR(view->viewOrigin.x, focus.x + 80.0f, 0.01f) << "in noclip nothing holds it back";
}

}  // namespace
}  // namespace gameweapontest
