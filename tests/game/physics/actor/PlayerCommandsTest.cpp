// The game's player on the player course, moved by the user commands the
// game frames hand it: it walks, turns with the command's view angles,
// jumps, crouches and stops at the walls.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/physics/actor/PlayerFixture.h"

namespace {

class HostPlayer : public PlayerCourse {
protected:
    void SetUp() override {
        PlayerCourse::SetUp();
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
    }

    // Game frames with the first client's command.
    void Frames(int count, const userCommand_t& cmd) {
        for (int i = 0; i < count; i++) {
            userCommand_t cmds[MAX_CLIENTS] = {};
            cmds[0] = cmd;
            gameLocal.RunFrame(cmds);
        }
    }

    // The command with the view turned to the yaw (whole degrees).
    static userCommand_t Facing(userCommand_t cmd, int yaw) {
        cmd.viewAngles[1] = static_cast<int16_t>(static_cast<float>(yaw) * USERCMD_ANGLE_STEPS / zkMath::FULL_TURN_DEGREES);
        return cmd;
    }

    const zkVec3& Origin() const { return player->GetPhysics()->GetOrigin(); }

    ScopedCVarValue walkSpeed{pm_walkspeed, 140};
    ScopedCVarValue runSpeed{pm_runspeed, 220};
    ScopedCVarValue crouchSpeed{pm_crouchspeed, 80};
    ScopedCVarValue jumpHeight{pm_jumpheight, 48};
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};
    ScopedCVarValue crouchViewHeight{pm_crouchviewheight, 32};
    ScopedCVarValue minPitch{pm_minviewpitch, -89};
    ScopedCVarValue maxPitch{pm_maxviewpitch, 88};
    // The course has no visibility areas, so the player would be out of every
    // player's view and go dormant 80 ms after spawning.
    ScopedCVarValue noDormancy{g_nodormant, 1};
    wqPlayer* player = nullptr;
};

TEST_F(HostPlayer, TheSpawnedPlayerMovesThroughItsOwnPlayerPhysics) {
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsType(wqPlayer::Type));
    EXPECT_EQ(player->GetPhysics(), &player->physicsObj);
    EXPECT_EQ(player->GetPhysics()->GetBounds().max.z, 74.0f);
    Frames(10, Command(0));
    EXPECT_TRUE(player->physicsObj.IsWalking()) << "the floor a unit below is within reach of its contacts";
    EXPECT_EQ(Origin().z, 1.0f);
    EXPECT_EQ(player->physicsObj.GetCurrentState().movementType, PM_NORMAL);
}

TEST_F(HostPlayer, ForwardWalksAlongTheViewAndTheWallStopsIt) {
    // The view turns by the command's angles from where they stood when the player took its spawn angles.
    Frames(1, Command(0));
    const float startX = Origin().x;
    Frames(30, Facing(Command(127), -90));
    EXPECT_LT(Origin().y, LaneY(LANE_STEP16) - 40.0f) << "walked south";
    EXPECT_NEAR(Origin().x, startX, 1e-3f);
    EXPECT_EQ(player->GetRenderEntity()->origin, Origin()) << "the render entity (and its areas) follow the body";
    Frames(150, Facing(Command(127), -90));
    EXPECT_NEAR(Origin().y, -1536.0f + 16.0f, 0.5f) << "against the south wall";
    EXPECT_LT(player->physicsObj.GetLinearVelocity().Length(), 1.0f);
    EXPECT_EQ(player->viewAngles.yaw, -90.0f);
}

TEST_F(HostPlayer, JumpAndCrouchComeFromTheUpMove) {
    Frames(10, Command(0));
    Frames(1, Command(0, 0, 127));
    EXPECT_TRUE(player->physicsObj.HasJumped());
    Frames(10, Command(0, 0, 127));
    EXPECT_GT(Origin().z, 20.0f) << "in the air";
    Frames(60, Command(0));
    ScopedCVarValue cameraRate{p_camRotRateScale, 1};
    TestHost().cvarSystem.Set("timescale", "1");
    Frames(5, Command(0, 0, -127));
    EXPECT_TRUE(player->physicsObj.IsCrouching());
    EXPECT_EQ(player->zkActor::GetEyeHeight(), 32.0f) << "the wanted eye height comes at once";
    EXPECT_GT(player->GetEyeHeight(), 32.0f) << "the view's eye glides down to it";
    Frames(20, Command(0, 0, -127));
    EXPECT_EQ(player->GetEyeHeight(), 32.0f);
    zkVec3 eye;
    zkMat3 axis;
    player->GetEyeTransform(eye, axis);
    EXPECT_EQ(eye, Origin() + zkVec3(0, 0, 32)) << "the view comes down with the crouch";
}

}  // namespace
