// The game's player physics hands every move to its player's camera
// interpolator: walking on the flat carries the view along with the body,
// while a step up of half the step size or more (camera mode 6) leaves the
// view behind for a moment, and it catches up over the next frames.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/math/Rotation.h"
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

    // One physics step of the player's body alone, without the player's own think.
    void BodyStep(const userCommand_t& cmd) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += TIC;
        player->physicsObj.SetPlayerInput(cmd, zkAngles(0, 0, 0));
        player->physicsObj.Evaluate(TIC, gameLocal.time);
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

// Wall walking, the box turns toward the surface's up about the anchor of the
// ground trace. When that turn is blocked at once, the box is turned step by
// step instead, and the view is handed that turn too: it swings over to the
// new up over the next frames rather than jumping to it.
TEST_F(WallWalkCamera, ABoxBlockedFromTurningAboutItsAnchorTurnsStepwiseAndTheViewSwingsOverToIt) {
    ASSERT_NE(player, nullptr);
    wqPhysics_Player& body = player->physicsObj;
    body.SetOrigin(zkVec3(40.0f, LaneY(LANE_WALLWALK), 2.0f));
    for (int i = 0; i < 30 && !body.IsWallWalking(); i++) {
        BodyStep(Command(0));
    }
    ASSERT_TRUE(body.IsWallWalking());
    for (int i = 0; i < 30 && Camera().GetRotationFraction() < 1.0f; i++) {
        BodyStep(Command(0));
    }
    ASSERT_EQ(Camera().GetRotationFraction(), 1.0f);

    // Lean the box to one side, its low bottom edge just clear of the floor; turning upright swings its
    // head back across, where a block stands against it.
    const zkMat3 leaning = zkRotation(vec3Zero, zkVec3(1, 0, 0), 20.0f).ToMat3();
    const zkBounds& box = body.GetBounds();
    body.SetOrigin(Origin() + zkVec3(0.0f, 0.0f, box.max.y * std::fabs(leaning[2].y) + 0.5f));
    body.SetAxis(leaning);
    const zkVec3 swing(0.0f, leaning[2].y < 0.0f ? 1.0f : -1.0f, 0.0f);
    float reach = -1e9f;
    float headHeight = 0.0f;
    for (int corner = 0; corner < 4; corner++) {
        const zkVec3 local((corner & 1) != 0 ? box.max.x : box.min.x, (corner & 2) != 0 ? box.max.y : box.min.y,
                           box.max.z);
        const zkVec3 world = Origin() + local * leaning;
        if (world * swing > reach) {
            reach = world * swing;
            headHeight = world.z;
        }
    }
    constexpr float BLOCK_HALF = 16.0f;
    zkEntity* blockOwner = SpawnNamed("block");
    const LinkedBox block(blockOwner, zkVec3(Origin().x, 0.0f, headHeight) + swing * (reach + BLOCK_HALF + 0.1f),
                          BLOCK_HALF, CONTENTS_SOLID);
    ScopedCVarValue alignmentMessages{p_playerPhysicsDebug, 3};
    TestHost().common.Clear();

    BodyStep(Command(0));
    ASSERT_TRUE(body.IsWallWalking());
    EXPECT_EQ(Output().find("RotationTrace.fraction"), std::string::npos)
        << "the turn about the anchor was not blocked: " << Output();
    EXPECT_GT(body.GetAxis()[2].z, leaning[2].z + 1e-3f) << "the stepwise turn raised the box";
    EXPECT_LT(Camera().GetRotationFraction(), 1.0f) << "the view jumped to the new up";
    EXPECT_LT(Camera().GetCurrentUp() * body.GetAxis()[2], 0.99999f) << "the view is still on its way";

    int frames = 0;
    while (Camera().GetRotationFraction() < 1.0f && frames < 120) {
        BodyStep(Command(0));
        frames++;
    }
    EXPECT_EQ(Camera().GetRotationFraction(), 1.0f) << "the view arrived within " << frames << " frames";
}

}  // namespace
