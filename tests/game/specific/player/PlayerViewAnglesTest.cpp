// The game player's gravity-frame view: orientation changes, teleports into
// a new frame and what a teleport telefrags, view angles from the command (mouse-look, centring, limits),
// the bob and landing dip, the field of view's rules, the eye that aim and
// sight start from, and another player's model on a client.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/physics/actor/PlayerFixture.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/support/TestHost.h"

namespace {

// Three fixtures put a player on different maps: a tiny one for view and angles, a course with a
// floor for the bob, and a spirit map for telefrags. Much of the view passes through the player's
// camera interpolator: orientation changes and steps give it a target, Evaluate moves it on,
// teleports finish it at once, and the eye, the aim and a client's model read their place from it.
// Tests that need a half-done blend therefore set a target, evaluate one step, and only then
// compare.
constexpr float ANGLE_UNITS_PER_DEGREE = USERCMD_ANGLE_STEPS / zkMath::FULL_TURN_DEGREES;

// Rounds to the nearest step instead of cutting off, which keeps the error to half a step. The
// result has to fit 16 signed bits, as the angles used here do.
int16_t CommandAngle(float degrees) { return static_cast<int16_t>(std::lround(degrees * ANGLE_UNITS_PER_DEGREE)); }

// The body's axis stood on a wall: up along -y.
zkMat3 WallAxis() { return zkMat3(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, -1, 0)); }

class GamePlayerViewAngles : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        TestHost().cvarSystem.Set("timescale", "1");
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
    }

    // Position, rotation and eye height blend separately, so the camera is at rest only when all
    // three fractions have reached 1. The comparison is exact because a finished blend reports
    // exactly 1.
    bool NothingPending() const {
        const wqCameraInterpolator& camera = player->cameraInterpolator;
        return camera.GetPositionFraction() == 1.0f && camera.GetRotationFraction() == 1.0f &&
               camera.GetEyeHeightFraction() == 1.0f;
    }

    playertest::PlayerCVarDefaults cvars;
    // These pin the bob and run amounts for the length of a test. As members they are built before
    // SetUp runs and destroyed after TearDown.
    playertest::CVarRecord bobPitch{pm_bobpitch, "0.002"};
    playertest::CVarRecord bobRoll{pm_bobroll, "0.002"};
    playertest::CVarRecord runPitch{pm_runpitch, "0"};
    playertest::CVarRecord runRoll{pm_runroll, "0"};
    wqPlayer* player = nullptr;
};

// The flat view cone leaves heights out: a point high above the view's line is
// inside it though outside the full cone; one off to the side is outside both.
TEST_F(GamePlayerViewAngles, TheFlatViewConeLeavesHeightsOut) {
    player->viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    const float fovDot = player->GetFovDot();
    // A cosine of 0.7 makes a cone of about 45 degrees to each side of the view, which looks along
    // +x here.
    player->SetFovDot(0.7f);
    const zkVec3 eye = player->GetEyePosition();
    // The raised point has a cosine of 100 / 510, about 0.2, in the full cone, but 1 once its
    // height is dropped. The point to the side has a cosine of 0 either way.
    const struct {
        zkVec3 offset;
        bool inFullCone;
        bool inFlatCone;
    } cases[] = {
        {zkVec3(100, 0, 0), true, true},
        {zkVec3(100, 0, 500), false, true},
        {zkVec3(0, 100, 0), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player->IsPositionNearEye(eye + c.offset), c.inFullCone) << c.offset.ToString();
        EXPECT_EQ(player->IsInViewConeFlat(eye + c.offset), c.inFlatCone) << c.offset.ToString();
    }
    player->SetFovDot(fovDot);
}

TEST_F(GamePlayerViewAngles, TheSameOrientationTwiceStartsOneTurn) {
    player->SetOrientation(WallAxis());
    ASSERT_EQ(player->cameraInterpolator.GetRotationFraction(), 0.0f) << "the first call starts a turn";
    // The turn has to be part-way before the second call. At fraction 0 a restart would look the
    // same as no restart.
    player->cameraInterpolator.Evaluate(0.016f);
    const float partWay = player->cameraInterpolator.GetRotationFraction();
    ASSERT_GT(partWay, 0.0f);
    player->SetOrientation(WallAxis());
    EXPECT_EQ(player->cameraInterpolator.GetRotationFraction(), partWay) << "the same frame again restarts nothing";
}

TEST_F(GamePlayerViewAngles, EveryTeleportLeavesNoCameraBlendPending) {
    const zkVec3 there(200, 30, 0);
    struct Case {
        const char* name;
        std::function<void()> teleport;
    };
    // The lambdas take the same destination by different entry points, so the checks in the loop
    // are the same for each.
    const Case cases[] = {
        {"Teleport", [&] { player->Teleport(there, zkAngles(0, 90, 0), nullptr); }},
        {"TeleportWithAxis", [&] { player->TeleportWithAxis(there, mat3Identity, zkVec3(0, 1, 0), zkAngles(0, 90, 0)); }},
        {"TeleportFromEntity",
         [&] { player->TeleportFromEntity(there, mat3Identity, zkVec3(1, 0, 0), zkAngles(10, 0, 0), nullptr); }},
        {"TeleportKeepView", [&] { player->TeleportKeepView(there, mat3Identity); }},
    };
    for (const Case& c : cases) {
        // A fresh blend is started before each case. Otherwise a teleport that ignored the camera
        // would pass on the finished state left by the one before. The -1 has all flag bits set,
        // so position, rotation and eye height all start blending.
        player->cameraInterpolator.SetTarget(zkVec3(0, 0, 0), WallAxis(), 20.0f, -1);
        ASSERT_FALSE(NothingPending()) << c.name;
        c.teleport();
        EXPECT_TRUE(NothingPending()) << c.name;
        // A finished blend is not enough: it could have finished at the old target, so the place
        // is checked too.
        EXPECT_TRUE(player->cameraInterpolator.GetCurrentPosition().Compare(there, 1e-3f)) << c.name;
        EXPECT_TRUE(player->GetPhysics()->GetOrigin().Compare(there, 1e-3f)) << c.name;
    }
}

TEST_F(GamePlayerViewAngles, PlacingTheBodyDirectlyTakesTheEyeAlongAtOnce) {
    Frame();
    ASSERT_TRUE(NothingPending());
    const zkVec3 there(120, -40, 8);
    // This goes to the physics directly and passes by the player's own teleport methods.
    player->GetPhysics()->SetOrigin(there);
    zkVec3 eye;
    zkMat3 axis;
    player->GetEyeTransform(eye, axis);
    EXPECT_TRUE(player->cameraInterpolator.GetCurrentPosition().Compare(there, 1e-3f))
        << "no frame ran, yet the view stands on the new spot";
    EXPECT_NEAR(eye.x, there.x, 1e-2f);
    EXPECT_NEAR(eye.y, there.y, 1e-2f);
    EXPECT_GT(eye.z, there.z) << "the eye is above the feet there";
    EXPECT_TRUE(NothingPending()) << "nothing glides over from the old spot";

    // A step blend in progress keeps going where the body was carried.
    player->cameraInterpolator.SetTarget(there + zkVec3(0, 0, 16), player->GetPhysics()->GetAxis(),
                                         player->GetViewHeight(), wqCameraInterpolator::INTERP_FLAG_POSITION);
    // One 16 ms step leaves the blend strictly between its ends, so both a restart (0) and a jump
    // to the end (1) would show.
    player->cameraInterpolator.Evaluate(0.016f);
    const float fraction = player->cameraInterpolator.GetPositionFraction();
    ASSERT_GT(fraction, 0.0f);
    ASSERT_LT(fraction, 1.0f);
    // The way the view still has to go. It must survive the move below unchanged.
    const zkVec3 lag = player->cameraInterpolator.GetTargetPosition() - player->cameraInterpolator.GetCurrentPosition();
    const zkVec3 shift(32, 0, 0);
    // The body lands 32 units along x from the blend's target. If current and target position are
    // both carried by that much, their difference stays the same.
    player->SetOrigin(there + zkVec3(0, 0, 16) + shift);
    EXPECT_EQ(player->cameraInterpolator.GetPositionFraction(), fraction);
    const zkVec3 lagAfter =
        player->cameraInterpolator.GetTargetPosition() - player->cameraInterpolator.GetCurrentPosition();
    EXPECT_TRUE(lagAfter.Compare(lag, 1e-3f)) << lagAfter.ToString();
}

TEST_F(GamePlayerViewAngles, ATeleportSetsTheLocalViewAndTheSourceHandle) {
    player->Teleport(zkVec3(200, 30, 0), zkAngles(0, 90, 0), nullptr);
    EXPECT_FLOAT_EQ(player->GetLocalViewAngles().yaw, 90.0f);
    EXPECT_NEAR(player->GetPhysics()->GetLinearVelocity().Length(), 0.0f, 1e-4f);
    // Without a destination entity the handle is 0. With one, as below, it is that entity's
    // handle.
    EXPECT_EQ(player->teleportEntity, 0);
    zkEntity* pad = SpawnNamed("pad");
    player->Teleport(zkVec3(210, 30, 0), zkAngles(0, 45, 0), pad);
    EXPECT_EQ(player->teleportEntity, gameLocal.HandleOf(pad));
    EXPECT_FLOAT_EQ(player->GetLocalViewAngles().yaw, 45.0f);
}

TEST_F(GamePlayerViewAngles, WithoutMouseLookThePitchStaysUnlessACentreViewRuns) {
    player->localViewAngles = zkAngles(20, 0, 0);
    userCommand_t cmd{};
    cmd.viewAngles[0] = CommandAngle(-30.0f);
    cmd.viewAngles[1] = CommandAngle(60.0f);
    // Starts at zero so that an unwritten result can be told from a written one.
    zkAngles commandAngles(0, 0, 0);
    // The delta is zeroed before each calculation, so the command's angles count as they stand and
    // nothing from an earlier call carries over.
    player->SetDeltaViewAngles(zkAngles(0, 0, 0));
    zkAngles angles = player->CalcViewAngles(cmd, commandAngles);
    EXPECT_NEAR(angles.pitch, 20.0f, 1e-3f) << "the pitch stays where it was";
    EXPECT_NEAR(angles.yaw, 60.0f, 0.01f) << "the yaw follows the command";
    EXPECT_EQ(commandAngles.pitch, 0.0f) << "the command angles are written only with mouse-look";

    cmd.buttons = BUTTON_MLOOK;
    player->SetDeltaViewAngles(zkAngles(0, 0, 0));
    angles = player->CalcViewAngles(cmd, commandAngles);
    EXPECT_NEAR(angles.pitch, -30.0f, 0.01f);
    EXPECT_NEAR(commandAngles.pitch, -30.0f, 0.01f);

    cmd.buttons = 0;
    player->localViewAngles = zkAngles(40, 0, 0);
    // Centring runs from 40 down to 0 over 200 ms, starting now. After the 100 ms added below, 40
    // - 40 * 100 / 200 = 20 is due. If the centring were ignored, the pitch would stay at the
    // local 40.
    player->centerView.Init(static_cast<float>(gameLocal.time), 200.0f, 40.0f, 0.0f);
    gameLocal.time += 100;
    player->SetDeltaViewAngles(zkAngles(0, 0, 0));
    angles = player->CalcViewAngles(cmd, commandAngles);
    EXPECT_NEAR(angles.pitch, 20.0f, 1e-3f) << "half-way through the centring";
}

TEST_F(GamePlayerViewAngles, ViewAnglesSetThroughTheBasePlayerPlaceTheLocalViewAndHoldOnTheNextFrame) {
    Frame();  // the first think applies the spawn angles
    // A pitch unlike the one set below, so that its return on the next frame would be noticed.
    player->localViewAngles = zkAngles(30, 0, 0);
    // The call is made through the base type and must still reach the local angles and axis that
    // this player keeps.
    zkPlayer* base = player;
    // What the console's "centerview" does: the current view, levelled.
    base->SetViewAngles(zkAngles(0, 90, 0));
    EXPECT_EQ(player->GetLocalViewAngles(), zkAngles(0, 90, 0));
    // A yaw of 90 turns the forward direction from +x to +y.
    EXPECT_TRUE(player->GetLocalViewAxis()[0].Compare(zkVec3(0, 1, 0), 1e-5f)) << "the local axis faces the yaw";
    EXPECT_NEAR(player->viewAngles.yaw, 90.0f, 1e-3f);
    EXPECT_NEAR(player->viewAngles.pitch, 0.0f, 1e-3f);

    // Without mouse-look the next command keeps the local pitch: it must be the one just set.
    Frame();
    EXPECT_NEAR(player->GetLocalViewAngles().pitch, 0.0f, 1e-3f) << "the old pitch came back";
    EXPECT_NEAR(player->GetLocalViewAngles().yaw, 90.0f, 0.01f);
}

TEST_F(GamePlayerViewAngles, ViewAnglesSetOnAWallAreLocalToItsFrame) {
    // A teleport onto the wall sets the frame at once.
    player->TeleportWithAxis(player->GetPhysics()->GetOrigin(), WallAxis(), zkVec3(1, 0, 0), zkAngles(0, 0, 0));
    ASSERT_TRUE(NothingPending());
    player->SetViewAngles(zkAngles(0, 45, 0));
    EXPECT_EQ(player->GetLocalViewAngles(), zkAngles(0, 45, 0));
    // The local forward, half along x and half along y, has its y half turned up the wall.
    const zkVec3 forward = player->viewAngles.ToForward();
    // Multiplying by the wall's axis takes the local vector's parts along its rows: (0.707, 0.707,
    // 0) becomes 0.707 * (1, 0, 0) + 0.707 * (0, 0, 1) = (0.707, 0, 0.707).
    const zkVec3 expected = zkAngles(0, 45, 0).ToForward() * WallAxis();
    EXPECT_TRUE(forward.Compare(expected, 1e-3f)) << forward.ToString() << " vs " << expected.ToString();
}

TEST_F(GamePlayerViewAngles, ThePitchIsHeldToTheLimitsOfTheMode) {
    userCommand_t cmd{};
    cmd.buttons = BUTTON_MLOOK;
    // Beyond both limits, so each result is the limit itself and not the command's angle.
    cmd.viewAngles[0] = CommandAngle(95.0f);
    zkAngles commandAngles;
    player->SetDeltaViewAngles(zkAngles(0, 0, 0));
    EXPECT_NEAR(player->CalcViewAngles(cmd, commandAngles).pitch, 88.0f, 1e-3f) << "pm_maxviewpitch";
    player->noclip = true;
    player->SetDeltaViewAngles(zkAngles(0, 0, 0));
    EXPECT_NEAR(player->CalcViewAngles(cmd, commandAngles).pitch, 89.0f, 1e-3f) << "noclip";
    player->noclip = false;
}

TEST_F(GamePlayerViewAngles, TheLandingDipRisesToFullAt150MsAndIsGoneAt450) {
    // The full depth of the dip; the negative sign means down along the view's up.
    player->landChange = -20;
    player->landTime = gameLocal.time;
    struct Case {
        int elapsed;
        float dip;
    };
    // The dip grows evenly over the first 150 ms (at 75 ms half of -20) and fades over the next
    // 300 (at 300 ms half is left again). After 450 ms it stays at 0.
    for (const Case& c : {Case{0, 0.0f}, Case{75, -10.0f}, Case{150, -20.0f}, Case{300, -10.0f}, Case{450, 0.0f},
                          Case{900, 0.0f}}) {
        // The landing is moved into the past instead of the clock forward, so each case stands
        // alone.
        player->landTime = gameLocal.time - c.elapsed;
        // A zero vector goes in, so whatever comes out is the added offset; its part along the
        // view's up is the dip.
        const zkVec3 dipped = player->AdjustVectorScaled(vec3Zero, 1.0f);
        EXPECT_NEAR(dipped * player->cameraInterpolator.GetCurrentUp(), c.dip, 1e-3f) << c.elapsed << " ms";
    }
}

TEST_F(GamePlayerViewAngles, TheFieldOfViewFollowsItsRulesAndStaysWithin1And179) {
    player->inCinematic = true;
    // The last argument is the blend time in seconds. With 0 the new field of view holds at once.
    player->ProcessEvent(&EV_Player_SetCinematicFOV, 30.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(player->CalcPlayerFov(true), 30.0f, 1e-3f) << "a cinematic uses its own";
    // Still in the cinematic, so this shows that third person is decided before it.
    cvars.thirdPerson.Set("1");
    EXPECT_NEAR(player->CalcPlayerFov(true), 90.0f, 1e-3f) << "third person ignores the cinematic";
    cvars.thirdPerson.Set("0");
    // 500 and -5 lie outside the allowed range and come back as its ends, 179 and 1.
    player->ProcessEvent(&EV_Player_SetCinematicFOV, 500.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(player->CalcPlayerFov(true), 179.0f);
    player->ProcessEvent(&EV_Player_SetCinematicFOV, -5.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(player->CalcPlayerFov(true), 1.0f);
    player->inCinematic = false;
    player->deathWalkFov = 70.0f;
    EXPECT_EQ(player->CalcPlayerFov(true), 70.0f) << "a death-walk field of view wins";
    // Zero means that no such field of view is set, so the rules below apply again.
    player->deathWalkFov = 0.0f;
    // A setting other than 90, so that the 90 expected next cannot have come from the player's own
    // field of view.
    ScopedCVarValue fov(g_fov, 100);
    player->deathWalking = true;
    EXPECT_EQ(player->CalcPlayerFov(true), 90.0f) << "death walking: the definition's field of view, 90 by default";
    player->spawnArgs.Set("deathwalkFOV", "75");
    cvars.thirdPerson.Set("1");
    EXPECT_EQ(player->CalcPlayerFov(true), 75.0f) << "death walking comes before third person";
    cvars.thirdPerson.Set("0");
    player->deathWalking = false;
}

TEST_F(GamePlayerViewAngles, ACinematicFieldOfViewBlendsOverItsDuration) {
    player->inCinematic = true;
    // Sets the value the second event's blend starts from.
    player->ProcessEvent(&EV_Player_SetCinematicFOV, 90.0f, 0.0f, 0.0f, 0.0f);
    player->ProcessEvent(&EV_Player_SetCinematicFOV, 50.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(player->CalcPlayerFov(true), 90.0f, 1e-3f);
    gameLocal.time += 500;
    // Half of the one second has passed: 90 + (50 - 90) * 0.5 = 70.
    EXPECT_NEAR(player->CalcPlayerFov(true), 70.0f, 0.05f) << "a linear blend is half-way";
    // 1100 ms in total, past the end of the blend, so the value must rest on 50 and not run beyond
    // it.
    gameLocal.time += 600;
    EXPECT_NEAR(player->CalcPlayerFov(true), 50.0f, 1e-3f);
    player->inCinematic = false;
}

TEST_F(GamePlayerViewAngles, TheEyeSitsAtTheInterpolatedEyeOnTheGravityFrame) {
    player->TeleportWithAxis(zkVec3(100, 20, 0), WallAxis(), zkVec3(1, 0, 0), zkAngles(0, 0, 0));
    // The bob is cleared so that the eye is just the position plus the eye height.
    player->viewBob.Zero();
    player->viewBobAngles.Zero();
    zkVec3 origin;
    zkMat3 axis;
    player->GetEyeTransform(origin, axis);
    // The wall's up is -y, so the eye stands at y = 20 minus the eye height, while x and z stay
    // those of the feet.
    const zkVec3 expected = zkVec3(100, 20, 0) + WallAxis()[2] * player->GetEyeHeight();
    EXPECT_TRUE(origin.Compare(expected, 1e-2f)) << origin.ToString() << " vs " << expected.ToString();
    EXPECT_TRUE(axis[2].Compare(WallAxis()[2], 1e-3f)) << "the view's up is the wall's";
}

// A view still gliding up after a step and down to a crouch: the eye, its
// offset and height, the aim and the first-person view all start at the
// view's smoothed eye, not at the body's.
TEST_F(GamePlayerViewAngles, AimAndSightStartAtTheViewsSmoothedEye) {
    playertest::CVarRecord cameraRate{p_camRotRateScale, "1.3"};
    Frame();
    ASSERT_TRUE(NothingPending());
    const zkVec3 feet = player->GetPhysics()->GetOrigin();
    const zkMat3 bodyAxis = player->GetPhysics()->GetAxis();
    const float standing = player->GetViewHeight();
    const float crouched = pm_crouchviewheight.GetFloat();
    wqCameraInterpolator& camera = player->cameraInterpolator;
    // The view starts 16 units under the feet at standing height. The two targets that follow then
    // start separate blends, one for the position and one for the eye height.
    camera.Reset(feet - zkVec3(0, 0, 16), bodyAxis[2], standing);
    camera.SetTarget(feet, bodyAxis, standing, wqCameraInterpolator::INTERP_FLAG_POSITION);
    camera.SetTargetEyeHeight(crouched, wqCameraInterpolator::INTERP_FLAG_EYE_HEIGHT);
    camera.Evaluate(0.016f);
    // These three conditions make sure that the view's eye and the body's eye differ. Were they
    // equal, the checks below would pass whichever of the two the methods used.
    ASSERT_LT(camera.GetCurrentPosition().z, feet.z - 1.0f) << "the view lags below the body";
    ASSERT_GT(camera.GetCurrentEyeHeight(), crouched + 1.0f) << "the eye is still on its way down";
    ASSERT_LT(camera.GetCurrentEyeHeight(), standing - 1.0f);
    // The expected eye comes from the interpolator alone: its position plus its up times its eye
    // height.
    const zkVec3 viewEye = camera.GetCurrentPosition() + camera.GetCurrentUp() * camera.GetCurrentEyeHeight();
    EXPECT_FLOAT_EQ(player->GetEyeHeight(), camera.GetCurrentEyeHeight());
    EXPECT_TRUE(player->GetEyeOffset().Compare(camera.GetCurrentUp() * camera.GetCurrentEyeHeight(), 1e-4f))
        << player->GetEyeOffset().ToString();
    EXPECT_TRUE(player->GetEyePosition().Compare(viewEye, 1e-4f)) << player->GetEyePosition().ToString();
    zkVec3 aim;
    player->GetAimPosition(aim);
    EXPECT_TRUE(aim.Compare(viewEye, 1e-4f)) << aim.ToString();
    player->viewBob.Zero();
    player->viewBobAngles.Zero();
    zkVec3 viewOrigin;
    zkMat3 viewAxis;
    player->GetEyeTransform(viewOrigin, viewAxis);
    EXPECT_TRUE(viewOrigin.Compare(viewEye, 1e-3f)) << "the eye the player sees from: " << viewOrigin.ToString();
}

// Crouching sets the wanted eye height at once and the view's eye glides down
// to it in one blend: set once, not again each frame of the glide (which
// would start the blend over every frame and leave the eye creeping down).
TEST_F(GamePlayerViewAngles, ACrouchGlidesTheEyeDownInOneBlend) {
    playertest::CVarRecord cameraRate{p_camRotRateScale, "1.3"};
    Frame();
    ASSERT_TRUE(NothingPending());
    const float standing = player->GetEyeHeight();
    const float crouched = pm_crouchviewheight.GetFloat();
    ASSERT_GT(standing, crouched + 8.0f);
    // One sine blend at the eye height's rate of four times "p_camRotRateScale" a second.
    const int blendFrames = static_cast<int>(
        std::ceil(1.0f / (4.0f * p_camRotRateScale.GetFloat() * GAME_FRAME_SECONDS)));
    userCommand_t cmds[MAX_CLIENTS] = {};
    cmds[0].upmove = -127;
    // The body crouches in the frame's physics, after the frame's eye height was chosen; the next frame sets it.
    gameLocal.RunFrame(cmds);
    ASSERT_TRUE(player->physicsObj.IsCrouching());
    float last = player->GetEyeHeight();
    float lastFraction = 0.0f;
    int frames = 0;
    // The bound of three blends ends the loop even if the eye never arrives; the checks after it
    // then fail.
    for (; frames < 3 * blendFrames && player->GetEyeHeight() != crouched; frames++) {
        gameLocal.RunFrame(cmds);
        // The base class's method gives the wanted height, while the player's own gives the height
        // of the gliding view.
        EXPECT_FLOAT_EQ(player->zkActor::GetEyeHeight(), crouched) << "the wanted height is set at once";
        const float now = player->GetEyeHeight();
        EXPECT_LE(now, last) << "frame " << frames;
        if (frames == 0) {
            EXPECT_GT(now, crouched + 1.0f) << "the eye does not drop at once";
        }
        const float fraction = player->cameraInterpolator.GetEyeHeightFraction();
        // A blend started over would fall back to a low fraction, so a strict rise each frame
        // shows that it is the same blend.
        EXPECT_GT(fraction, lastFraction) << "the blend goes on, frame " << frames;
        lastFraction = fraction;
        last = now;
    }
    EXPECT_EQ(player->GetEyeHeight(), crouched);
    // One frame is allowed on top of the computed length.
    EXPECT_LE(frames, blendFrames + 1) << "the eye arrives when one blend ends";
}

// On a client another player's model hangs from its view's smoothed place,
// taken once a frame; on the server it stands on the physics.
TEST_F(GamePlayerViewAngles, OnAClientAnotherPlayersModelHangsFromTheViewTakenOnceAFrame) {
    Frame();
    const zkVec3 feet = player->GetPhysics()->GetOrigin();
    const zkMat3 bodyAxis = player->GetPhysics()->GetAxis();
    // With no model offset, the render origin can be compared directly with the view's place or
    // the feet.
    ASSERT_EQ(player->GetModelOffset(), vec3Zero);
    wqCameraInterpolator& camera = player->cameraInterpolator;
    // The view starts 40 units behind the feet, so that its place and the body's stay clearly
    // apart after one step.
    camera.Reset(feet - zkVec3(40, 0, 0), bodyAxis[2], player->GetViewHeight());
    camera.SetTarget(feet, bodyAxis, player->GetViewHeight(), wqCameraInterpolator::INTERP_FLAG_POSITION);
    camera.Evaluate(0.016f);
    const int savedLocal = gameLocal.localClientNum;
    gameLocal.isClient = true;
    // Player 0 is drawn as someone else's only if this machine's own client has a different
    // number.
    gameLocal.localClientNum = 1;
    // Cleared so that the next render transform takes the view's place anew instead of keeping an
    // earlier one.
    player->smoothedOriginUpdated = false;
    zkVec3 origin;
    zkMat3 axis;
    player->ComputeRenderTransform(origin, axis);
    // Remembered before the camera moves on, because the model must stay here for the rest of the
    // frame.
    const zkVec3 viewPlace = camera.GetCurrentPosition();
    ASSERT_GT((feet - viewPlace).Length(), 1.0f);
    EXPECT_TRUE(origin.Compare(viewPlace, 1e-3f)) << origin.ToString() << " vs " << viewPlace.ToString();
    EXPECT_TRUE(axis[0].Compare((player->localViewAxis * bodyAxis)[0], 1e-4f));

    // The camera moves but the view angles are not updated, so for the player this is still the
    // same frame.
    camera.Evaluate(0.016f);
    player->ComputeRenderTransform(origin, axis);
    EXPECT_TRUE(origin.Compare(viewPlace, 1e-3f)) << "kept for the frame";
    player->UpdateViewAngles();
    player->ComputeRenderTransform(origin, axis);
    EXPECT_TRUE(origin.Compare(camera.GetCurrentPosition(), 1e-3f)) << "the next view update takes it again";

    // Both values go back before the last transform: it checks the server's case, and the closing
    // frame has to run as a server too.
    gameLocal.isClient = false;
    gameLocal.localClientNum = savedLocal;
    player->ComputeRenderTransform(origin, axis);
    EXPECT_TRUE(origin.Compare(feet, 1e-3f)) << "the server draws the physics: " << origin.ToString();
    Frame();
}

// The bob on the player course's floor, where the player stands on real ground.
class GamePlayerBob : public PlayerCourse {
protected:
    void SetUp() override {
        PlayerCourse::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
        userCommand_t cmds[MAX_CLIENTS] = {};
        // The player may spawn above the floor and needs some frames to come down. The loop gives
        // up after 200, and the assertion below then reports the missing ground.
        for (int i = 0; i < 200 && !player->physicsObj.HasGroundContacts(); i++) {
            gameLocal.RunFrame(cmds);
        }
        ASSERT_TRUE(player->physicsObj.HasGroundContacts());
    }

    ScopedCVarValue noDormancy{g_nodormant, 1};
    // With the run amounts at 0, the view's bob pitch is the bob part alone, which is what lets
    // the test compute it.
    playertest::CVarRecord bobPitch{pm_bobpitch, "0.002"};
    playertest::CVarRecord runPitch{pm_runpitch, "0"};
    playertest::CVarRecord runRoll{pm_runroll, "0"};
    playertest::CVarRecord walkBob{pm_walkbob, "0.3"};
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerBob, TheBobAmplitudeNeverUsesASpeedBelow200) {
    // The first number is the body's speed, the second the one the amplitude must use: 50 is
    // raised to 200, while 300 is kept.
    for (auto [speed, used] : {std::pair{50.0f, 200.0f}, std::pair{300.0f, 300.0f}}) {
        player->physicsObj.SetLinearVelocity(zkVec3(speed, 0, 0));
        player->usercmd.forwardmove = 127;
        // Set again for each speed, because updating the bob moves the cycle on.
        player->bobCycle = 32;
        player->runFraction = 0.0f;
        player->UpdateViewBob();
        // With a fraction of 0 the check below would compare 0 with 0 and hold for any speed.
        ASSERT_GT(player->bobFrac, 0.0f) << speed;
        // The pitch is 0.4 times the fraction for the slow case and 0.6 times for the fast one.
        EXPECT_NEAR(player->viewBobAngles.pitch, 0.002f * player->bobFrac * used, 1e-4f) << speed;
    }
    // The test leaves the velocity alone. It is the command without movement that sets the cycle
    // back.
    player->usercmd.forwardmove = 0;
    player->UpdateViewBob();
    EXPECT_EQ(player->bobCycle, 0) << "standing still stops the bob";
    EXPECT_EQ(player->bobFrac, 0.0f);
}

// A teleport onto a spot taken by another player telefrags it unless the teleport comes from or goes to an
// entity, which the engine then treats as a caught teleport: the other is only named.
class GamePlayerTeleportOntoOthers : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        ASSERT_NE(StartSpiritMap(), nullptr);
    }
};

TEST_F(GamePlayerTeleportOntoOthers, OnlyATeleportWithoutAnEntityTelefragsWhatStandsThere) {
    // The second player spawns at the start, so the first leaves it first.
    player->Teleport(zkVec3(-200, -300, 1), zkAngles(0, 0, 0), nullptr);
    RunFor(100);
    zkEntity* pad = SpawnNamed("pad");
    // Filled in by the loop below. The lambdas hold it by reference, so each teleport goes to the
    // spot of its own case.
    zkVec3 spot;
    struct teleportCase_t {
        const char* name;
        std::function<void()> teleport;
        bool telefrags;
    };
    // The two methods are each tried with and without the entity, so the outcome depends on the
    // entity and not on the method.
    const teleportCase_t cases[] = {
        {"to a destination", [&] { player->Teleport(spot, zkAngles(0, 0, 0), pad); }, false},
        {"from a source",
         [&] { player->TeleportFromEntity(spot, mat3Identity, zkVec3(1, 0, 0), zkAngles(0, 0, 0), pad); }, false},
        {"from no source",
         [&] { player->TeleportFromEntity(spot, mat3Identity, zkVec3(1, 0, 0), zkAngles(0, 0, 0), nullptr); },
         true},
        {"to no destination", [&] { player->Teleport(spot, zkAngles(0, 0, 0), nullptr); }, true},
    };
    // Each case takes a new client slot, 1 to 4, and leaves the earlier players alone.
    int clientNum = 1;
    for (const teleportCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the first player off the start before the next one spawns there.
        player->Teleport(zkVec3(-200, -300, 1), zkAngles(0, 0, 0), nullptr);
        // A fresh player at the start for each case: the telefragged ones lie dead there.
        wqPlayer* other = playertest::SpawnedPlayer(clientNum++);
        ASSERT_NE(other, nullptr);
        spot = other->GetPhysics()->GetOrigin();
        // The search starts here, so a message from an earlier case cannot satisfy this one.
        const size_t mark = Output().size();
        c.teleport();
        // The message appears in all four cases. Only the other player's health tells a real
        // telefrag from a caught one.
        EXPECT_NE(Output().find(std::string("telefragged '") + other->GetName() + "'", mark), std::string::npos)
            << Output().substr(mark);
        EXPECT_EQ(other->health <= 0, c.telefrags);
    }
}

}  // namespace
