// The game's player physics hands every move to its player's camera
// interpolator: walking on the flat carries the view along with the body,
// while a step up of half the step size or more (camera mode 6) leaves the
// view behind for a moment, and it catches up over the next frames.

#include <gtest/gtest.h>

#include "game/specific/player/Player.h"
#include "tests/game/physics/actor/PlayerFixture.h"
#include "tests/support/TestHost.h"

namespace {

class WallWalkCamera : public PlayerCourse {
protected:
    void SetUp() override {
        PlayerCourse::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
    }

    void Frame(const userCommand_t& cmd) {
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0] = cmd;
        gameLocal.RunFrame(cmds);
    }

    const zkVec3& Origin() const { return player->GetPhysics()->GetOrigin(); }
    const wqCameraInterpolator& Camera() const { return player->cameraInterpolator; }

    ScopedCVarValue walkSpeed{pm_walkspeed, 140};
    ScopedCVarValue runSpeed{pm_runspeed, 220};
    ScopedCVarValue crouchSpeed{pm_crouchspeed, 80};
    ScopedCVarValue jumpHeight{pm_jumpheight, 48};
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};
    ScopedCVarValue crouchViewHeight{pm_crouchviewheight, 32};
    ScopedCVarValue rateScale{p_camRotRateScale, 1};
    // The course has no visibility areas, so the player would go dormant 80 ms after spawning.
    ScopedCVarValue noDormancy{g_nodormant, 1};
    wqPlayer* player = nullptr;
};

TEST_F(WallWalkCamera, WalkingCarriesTheViewAlongAndAStepUpLeavesItBehindUntilItCatchesUp) {
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Camera().GetCurrentPosition(), Origin()) << "the spawn places the view at the body";
    EXPECT_EQ(Camera().GetRate(), 1.0f) << "the movement step keeps p_camRotRateScale as the rate";

    // Walk along the lane towards the 16-unit step.
    int frames = 0;
    while (Origin().z < 8.0f && frames < 600) {
        Frame(Command(127));
        frames++;
        if (Origin().z < 8.0f) {
            ASSERT_EQ(Camera().GetCurrentPosition(), Origin()) << "walking on the flat lags nothing, frame " << frames;
        }
    }
    ASSERT_GE(Origin().z, 15.0f) << "the player climbed the step after " << frames << " frames";
    ASSERT_GE(player->physicsObj.GetCurrentState().stepUp, pm_stepsize.GetFloat() * 0.5f) << "a step of mode 6";

    // The frame of the step: the view is still below the body.
    EXPECT_EQ(Camera().GetTargetPosition(), Origin());
    EXPECT_LT(Camera().GetCurrentPosition().z, Origin().z) << "the view did not lag behind the step";
    EXPECT_GT(Camera().GetPositionFraction(), 0.0f);
    EXPECT_LT(Camera().GetPositionFraction(), 1.0f);
    EXPECT_LT(Camera().GetEyePosition().z, Origin().z + 68.0f);

    // Standing still, the view catches up.
    for (int i = 0; i < 200 && Camera().GetPositionFraction() < 1.0f; i++) {
        Frame(Command(0));
    }
    EXPECT_EQ(Camera().GetCurrentPosition(), Origin());
}

}  // namespace
