// The player's camera interpolator: the four blend functions, and how the
// physics' camera modes reach the view. A set flag blends that channel from
// where the view is (a step up sends 6: the view lags behind the body and
// catches up); a clear flag carries the view along with the body and keeps
// a blend in progress (a walk sends 4: the view moves with the body at once).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/extras/BitPacking.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/player/CameraInterpolator.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/physics/actor/PlayerFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/support/TestHost.h"

namespace {

constexpr float RATE = 1.3f;
constexpr float EYE_HEIGHT = 68.0f;
constexpr int MODE_STEP_UP = wqPhysics_Player::CAMERA_BLEND_POSITION | wqPhysics_Player::CAMERA_BLEND_ROTATION;
constexpr int MODE_WALK = wqPhysics_Player::CAMERA_BLEND_ROTATION;
const zkVec3 START(100.0f, 200.0f, 0.0f);

float Degrees(float radians) { return radians * 180.0f / 3.14159265f; }
float SinDegrees(float degrees) { return std::sin(degrees * 3.14159265f / 180.0f); }
float AngleBetween(const zkVec3& a, const zkVec3& b) { return Degrees(std::acos(std::clamp(a * b, -1.0f, 1.0f))); }

// The body's axis with its up turned 90 degrees about the x axis, as on a wall.
zkMat3 WallAxis() { return zkMat3(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, -1, 0)); }

TEST(CameraInterpolatorFunctions, EachFunctionAdvancesTheFractionAndBlendsAsItsTypeSays) {
    struct Case {
        const char* name;
        wqCameraInterpolator::interpolateFunc_t function;
        float fraction;
        float step;
        float result;
        float fractionAfter;
    };
    const Case cases[] = {
        {"none leaves the fraction", wqCameraInterpolator::InterpolateNone, 0.3f, 0.2f, 1.0f, 0.3f},
        {"sine at a quarter: sin 30", wqCameraInterpolator::InterpolateSine, 0.0f, 0.25f, 0.5f, 0.25f},
        {"sine at a half: sin 60", wqCameraInterpolator::InterpolateSine, 0.25f, 0.25f, SinDegrees(60.0f), 0.5f},
        {"sine at three quarters: sin 75", wqCameraInterpolator::InterpolateSine, 0.5f, 0.25f, SinDegrees(75.0f),
         0.75f},
        {"sine past the end arrives", wqCameraInterpolator::InterpolateSine, 0.9f, 0.5f, 1.0f, 1.0f},
        {"sine driven below 0", wqCameraInterpolator::InterpolateSine, 0.2f, -0.5f, 0.0f, 0.0f},
        {"linear", wqCameraInterpolator::InterpolateLinear, 0.2f, 0.3f, 0.5f, 0.5f},
        {"linear past the end", wqCameraInterpolator::InterpolateLinear, 0.9f, 0.3f, 1.0f, 1.0f},
        {"linear driven below 0", wqCameraInterpolator::InterpolateLinear, 0.1f, -0.2f, 0.0f, 0.0f},
        {"inverse", wqCameraInterpolator::InterpolateInverse, 0.25f, 0.25f, 1.0f / 3.0f, 0.5f},
        {"inverse past the end", wqCameraInterpolator::InterpolateInverse, 0.75f, 0.5f, 1.0f, 1.0f},
        {"inverse driven below 0", wqCameraInterpolator::InterpolateInverse, 0.1f, -0.2f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float fraction = c.fraction;
        EXPECT_NEAR(c.function(&fraction, c.step), c.result, 1e-5f) << c.name;
        EXPECT_NEAR(fraction, c.fractionAfter, 1e-6f) << c.name;
    }
}

class CameraInterpolator : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        camera.SetInterpolationTypeAndRate(RATE, wqCameraInterpolator::INTERP_SINE);
        camera.Reset(START, zkVec3(0, 0, 1), EYE_HEIGHT);
    }

    // Evaluates frames until the position arrives; the frames it took, or -1 past the limit.
    int FramesUntilThePositionArrives(int limit) {
        for (int frame = 1; frame <= limit; frame++) {
            camera.Evaluate(GAME_FRAME_SECONDS);
            if (camera.GetPositionFraction() == 1.0f) {
                return frame;
            }
        }
        return -1;
    }

    wqCameraInterpolator camera;
};

TEST_F(CameraInterpolator, ARateBelowTheFloorIsStoredAsTheFloorAndTheTypeSwapReturnsThePrevious) {
    EXPECT_EQ(camera.SetInterpolationTypeAndRate(0.0f, wqCameraInterpolator::INTERP_LINEAR), 0.01f);
    EXPECT_EQ(camera.GetRate(), 0.01f);
    EXPECT_EQ(camera.SetInterpolationType(wqCameraInterpolator::INTERP_NONE), wqCameraInterpolator::INTERP_LINEAR);
    EXPECT_EQ(camera.GetInterpolationType(), wqCameraInterpolator::INTERP_NONE);
}

TEST_F(CameraInterpolator, AStepUpInModeSixLeavesTheViewBehindAndItCatchesUpAlongTheSine) {
    const zkVec3 stepped = START + zkVec3(0, 0, 16);
    camera.SetTarget(stepped, mat3Identity, EYE_HEIGHT, MODE_STEP_UP);
    EXPECT_EQ(camera.GetCurrentPosition(), START) << "the view stays where it was";
    EXPECT_EQ(camera.GetTargetPosition(), stepped);
    EXPECT_EQ(camera.GetPositionFraction(), 0.0f);

    // The first frame: 16 units away, the step is 16 x 0.2 x rate x seconds.
    camera.Evaluate(GAME_FRAME_SECONDS);
    const float fraction = 16.0f * 0.2f * RATE * GAME_FRAME_SECONDS;
    EXPECT_NEAR(camera.GetPositionFraction(), fraction, 1e-6f);
    const float blend = SinDegrees(LerpThreePoint(0.0f, 60.0f, 90.0f, fraction));
    EXPECT_NEAR(camera.GetCurrentPosition().z, 16.0f * blend, 1e-4f);
    EXPECT_NEAR(camera.GetEyePosition().z, 16.0f * blend + EYE_HEIGHT, 1e-4f) << "the eye lags with the view";

    float previous = camera.GetCurrentPosition().z;
    int frames = 1;
    while (camera.GetPositionFraction() < 1.0f && frames < 200) {
        camera.Evaluate(GAME_FRAME_SECONDS);
        frames++;
        EXPECT_GE(camera.GetCurrentPosition().z, previous) << "frame " << frames;
        previous = camera.GetCurrentPosition().z;
    }
    EXPECT_EQ(camera.GetCurrentPosition(), stepped) << "arrived after " << frames << " frames";
    // The step shrinks with the distance left but never below rate x seconds: a few dozen frames.
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 100);
}

TEST_F(CameraInterpolator, AWalkInModeFourCarriesTheViewWithTheBodyAndKeepsAStepInProgress) {
    camera.SetTarget(START + zkVec3(8, 0, 0), mat3Identity, EYE_HEIGHT, MODE_WALK);
    EXPECT_EQ(camera.GetCurrentPosition(), START + zkVec3(8, 0, 0)) << "no lag on a walk";
    EXPECT_EQ(camera.GetPositionFraction(), 1.0f);

    // A step up starts a blend; walking on carries the blend along unchanged.
    camera.SetTarget(START + zkVec3(8, 0, 16), mat3Identity, EYE_HEIGHT, MODE_STEP_UP);
    camera.Evaluate(GAME_FRAME_SECONDS);
    const zkVec3 lagging = camera.GetCurrentPosition();
    const float fraction = camera.GetPositionFraction();
    ASSERT_GT(fraction, 0.0f);
    ASSERT_LT(fraction, 1.0f);
    camera.SetTarget(START + zkVec3(18, 0, 16), mat3Identity, EYE_HEIGHT, MODE_WALK);
    EXPECT_EQ(camera.GetCurrentPosition(), lagging + zkVec3(10, 0, 0)) << "moved with the body, still behind";
    EXPECT_EQ(camera.GetPositionFraction(), fraction);
    EXPECT_GT(FramesUntilThePositionArrives(200), 0);
    EXPECT_EQ(camera.GetCurrentPosition(), START + zkVec3(18, 0, 16));
}

TEST_F(CameraInterpolator, ChangesBelowAThousandthAreIgnored) {
    camera.SetTarget(START + zkVec3(0.0009f, -0.0009f, 0.0009f), mat3Identity, EYE_HEIGHT + 0.0009f, -1);
    EXPECT_EQ(camera.GetTargetPosition(), START);
    EXPECT_EQ(camera.GetPositionFraction(), 1.0f);
    EXPECT_EQ(camera.GetEyeHeightFraction(), 1.0f);
}

TEST_F(CameraInterpolator, TheEyeHeightBlendsOnlyWithItsFlagAndFourTimesAsFastAsTheRotation) {
    camera.SetTarget(START, mat3Identity, 32.0f, MODE_STEP_UP);
    EXPECT_EQ(camera.GetCurrentEyeHeight(), EYE_HEIGHT) << "without its flag the eye height is not changed";
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_EQ(camera.GetCurrentEyeHeight(), EYE_HEIGHT);

    camera.SetTarget(START, mat3Identity, 32.0f, wqPhysics_Player::CAMERA_BLEND_EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_NEAR(camera.GetEyeHeightFraction(), 4.0f * RATE * GAME_FRAME_SECONDS, 1e-6f);
    EXPECT_LT(camera.GetCurrentEyeHeight(), EYE_HEIGHT);
    EXPECT_GT(camera.GetCurrentEyeHeight(), 32.0f);
}

TEST_F(CameraInterpolator, WithInterpolationDisabledEveryFrameSnapsToTheTargets) {
    ScopedCVarValue disabled(p_disableCamInterp, 1);
    camera.SetTarget(START + zkVec3(0, 0, 24), mat3Identity, 40.0f, -1);
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_EQ(camera.GetCurrentPosition(), START + zkVec3(0, 0, 24));
    EXPECT_EQ(camera.GetCurrentEyeHeight(), 40.0f);
    EXPECT_EQ(camera.GetPositionFraction(), 1.0f);
}

// The rotation needs the owner's view: a player standing at the start.
class CameraInterpolatorWithOwner : public CameraInterpolator {
protected:
    void SetUp() override {
        CameraInterpolator::SetUp();
        player = new wqPlayer;
        player->GetPhysics()->SetOrigin(START);
        camera.SetOwner(player);
        camera.Reset(START, zkVec3(0, 0, 1), EYE_HEIGHT);
    }
    void TearDown() override {
        delete player;
        // The eye box's trace model stays cached after the box is gone and no game shutdown clears the
        // cache here: the camera is rebuilt without its box and the cache emptied.
        camera.~wqCameraInterpolator();
        new (&camera) wqCameraInterpolator();
        zkClipModel::ClearTraceModelCache();
        CameraInterpolator::TearDown();
    }

    wqPlayer* player = nullptr;
};

TEST_F(CameraInterpolatorWithOwner, ATurnToANewUpInModeSixBlendsTheViewWhileModeTwoTurnsItAtOnce) {
    const zkVec3 wallUp = WallAxis()[2];
    ASSERT_NEAR(AngleBetween(camera.GetCurrentUp(), zkVec3(0, 0, 1)), 0.0f, 0.05f);

    camera.SetTarget(START, WallAxis(), EYE_HEIGHT, MODE_STEP_UP);
    EXPECT_NEAR(AngleBetween(camera.GetCurrentUp(), zkVec3(0, 0, 1)), 0.0f, 0.05f) << "the view has not turned yet";
    EXPECT_NEAR(AngleBetween(camera.GetTargetAxis()[2], wallUp), 0.0f, 0.05f);
    camera.Evaluate(GAME_FRAME_SECONDS);
    const float turned = AngleBetween(camera.GetCurrentUp(), zkVec3(0, 0, 1));
    EXPECT_GT(turned, 0.5f) << "the view turns towards the wall's up";
    EXPECT_LT(turned, 45.0f) << "but only part of the way in a frame";
    for (int frame = 0; frame < 200 && camera.GetRotationFraction() < 1.0f; frame++) {
        camera.Evaluate(GAME_FRAME_SECONDS);
    }
    EXPECT_NEAR(AngleBetween(camera.GetCurrentUp(), wallUp), 0.0f, 0.05f) << "it arrives";

    camera.Reset(START, zkVec3(0, 0, 1), EYE_HEIGHT);
    camera.SetTarget(START, WallAxis(), EYE_HEIGHT, wqPhysics_Player::CAMERA_BLEND_POSITION);
    EXPECT_NEAR(AngleBetween(camera.GetCurrentUp(), wallUp), 0.0f, 0.05f) << "without its flag the turn is at once";
    EXPECT_EQ(camera.GetRotationFraction(), 1.0f);
}

// A snapshot written by one interpolator and read into another for the same owner.
class CameraInterpolatorSnapshot : public CameraInterpolatorWithOwner {
protected:
    void RoundTrip(const wqCameraInterpolator& from, wqCameraInterpolator& to,
                   const std::function<void(zkBitMsgDelta&)>& tamper = nullptr) {
        storage.assign(4096, 0);
        zkBitMsg msg;
        msg.Init(storage.data(), static_cast<int>(storage.size()));
        msg.RestartWriting();
        zkBitMsgDelta writing;
        writing.InitWriting(nullptr, nullptr, &msg);
        if (tamper) {
            tamper(writing);
        } else {
            from.WriteToSnapshot(writing, player);
        }
        msg.RestartReading();
        zkBitMsgDelta reading;
        reading.InitReading(nullptr, nullptr, &msg);
        to.ReadFromSnapshot(reading, player);
    }

    std::vector<uint8_t> storage;
};

TEST_F(CameraInterpolatorSnapshot, ABlendInProgressArrivesWithItsValuesAndPackedFractions) {
    camera.SetTarget(START + zkVec3(30, 0, 0), WallAxis(), 40.0f,
                     wqCameraInterpolator::INTERP_FLAG_POSITION | wqCameraInterpolator::INTERP_FLAG_ROTATION |
                         wqCameraInterpolator::INTERP_FLAG_EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    camera.Evaluate(GAME_FRAME_SECONDS);
    ASSERT_GT(camera.GetPositionFraction(), 0.0f);
    ASSERT_LT(camera.GetRotationFraction(), 1.0f);

    wqCameraInterpolator copy;
    copy.SetOwner(player);
    RoundTrip(camera, copy);
    EXPECT_TRUE(copy.GetCurrentPosition().Compare(camera.GetCurrentPosition(), 0.0f));
    EXPECT_TRUE(copy.GetTargetPosition().Compare(camera.GetTargetPosition(), 0.0f));
    EXPECT_FLOAT_EQ(copy.GetCurrentEyeHeight(), camera.GetCurrentEyeHeight());
    EXPECT_FLOAT_EQ(copy.GetTargetEyeHeight(), 40.0f);
    // The fractions travel as 4/4 packed floats: exactly what the packing keeps.
    for (auto [sent, received] : {std::pair{camera.GetPositionFraction(), copy.GetPositionFraction()},
                                  std::pair{camera.GetRotationFraction(), copy.GetRotationFraction()},
                                  std::pair{camera.GetEyeHeightFraction(), copy.GetEyeHeightFraction()}}) {
        EXPECT_EQ(received, BitsToFloat(FloatToBits(sent, 4, 4), 4, 4));
        EXPECT_NEAR(received, sent, sent * 0.07f + 1e-6f);
    }
    // w is rebuilt from x, y and z: the rotation is the same turn.
    const zkMat3 sentAxis = camera.GetCurrentAxis();
    const zkMat3 readAxis = copy.GetCurrentAxis();
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(readAxis[row].Compare(sentAxis[row], 1e-4f)) << row;
    }
    EXPECT_NEAR(AngleBetween(copy.GetTargetAxis()[2], WallAxis()[2]), 0.0f, 0.05f);
}

// What a server sends of a view blend, laid out as the interpolator writes it; every value against a base is sent
// as changed, so each reaches the reader whole.
struct SentView {
    zkVec3 rotation = zkVec3(0.0f, 0.0f, 0.38f);  // x, y, z of a turn of some 45 degrees about the vertical
    zkVec3 position = START + zkVec3(30, 0, 0);
    float startEyeHeight = 68.0f;
    float targetEyeHeight = 40.0f;
    float fraction = 0.5f;

    static void Changed(zkBitMsgDelta& msg, float value) {
        msg.WriteDeltaBits(FloatBits(value) ^ 1, FloatBits(value), 32);
    }
    void Write(zkBitMsgDelta& msg) const {
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(rotation[i]), 32);
        }
        for (int copy = 0; copy < 2; copy++) {
            for (int i = 0; i < 3; i++) {
                Changed(msg, rotation[i]);
            }
        }
        msg.WriteBits(FloatToBits(fraction, 4, 4), 9);
        for (int copy = 0; copy < 3; copy++) {
            for (int i = 0; i < 3; i++) {
                Changed(msg, position[i]);
            }
        }
        msg.WriteBits(FloatToBits(fraction, 4, 4), 9);
        msg.WriteBits(FloatBits(startEyeHeight), 32);
        Changed(msg, startEyeHeight);
        Changed(msg, targetEyeHeight);
        msg.WriteBits(FloatToBits(fraction, 4, 4), 9);
    }
};

// A float sent whole that is no number, infinite or absurd, or a rotation part past one, fails the read with the
// game error of a bad snapshot; a packed fraction past one resets the view to the player's; a sound blend is taken
// and the next frame runs on it.
TEST_F(CameraInterpolatorSnapshot, APeerSendingNoUsableNumberFailsTheSnapshotAndAFractionPastOneResetsTheView) {
    const float nan = std::nanf("");
    enum Outcome { TAKEN, RESET, REFUSED };
    const struct {
        const char* name;
        std::function<void(SentView&)> set;
        Outcome outcome;
    } cases[] = {
        {"a sound blend", [](SentView&) {}, TAKEN},
        {"a fraction of 4", [](SentView& v) { v.fraction = 4.0f; }, RESET},
        {"a position that is no number", [&](SentView& v) { v.position.y = nan; }, REFUSED},
        {"an infinite position", [](SentView& v) { v.position.x = INFINITY; }, REFUSED},
        {"an absurdly far position", [](SentView& v) { v.position.z = 1e30f; }, REFUSED},
        {"a rotation part of 50", [](SentView& v) { v.rotation.z = 50.0f; }, REFUSED},
        {"a rotation part that is no number", [&](SentView& v) { v.rotation.x = nan; }, REFUSED},
        {"an eye height that is no number", [&](SentView& v) { v.startEyeHeight = nan; }, REFUSED},
        {"an infinite target eye height", [](SentView& v) { v.targetEyeHeight = -INFINITY; }, REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SentView sent;
        c.set(sent);
        wqCameraInterpolator copy;
        copy.SetOwner(player);
        copy.SetTarget(zkVec3(1, 2, 3), mat3Identity, 10.0f, wqCameraInterpolator::INTERP_FLAG_POSITION);
        const std::string error =
            SnapshotReadError([&] { RoundTrip(camera, copy, [&](zkBitMsgDelta& msg) { sent.Write(msg); }); });
        if (c.outcome == REFUSED) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        if (c.outcome == RESET) {
            EXPECT_TRUE(copy.GetCurrentPosition().Compare(player->GetPhysics()->GetOrigin(), 0.0f));
            EXPECT_EQ(copy.GetPositionFraction(), 1.0f);
            EXPECT_EQ(copy.GetRotationFraction(), 1.0f);
        } else {
            EXPECT_TRUE(copy.GetCurrentPosition().Compare(sent.position, 0.0f));
            EXPECT_TRUE(copy.GetTargetPosition().Compare(sent.position, 0.0f));
            EXPECT_EQ(copy.GetCurrentEyeHeight(), sent.startEyeHeight);
            EXPECT_EQ(copy.GetTargetEyeHeight(), sent.targetEyeHeight);
            EXPECT_EQ(copy.GetPositionFraction(), 0.5f);
        }
        // The next frame runs on sound numbers.
        copy.Evaluate(GAME_FRAME_SECONDS);
        EXPECT_TRUE(std::isfinite(copy.GetEyePosition().z));
        EXPECT_TRUE(copy.GetCurrentAxis()[0].IsFinite());
    }
}

// The eye kept below a ceiling on the player course's 60-unit lane.
class CameraInterpolatorUnderACeiling : public PlayerCourse {
protected:
    void SetUp() override {
        PlayerCourse::SetUp();
        TestHost().cvarSystem.Set("timescale", "1");
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
    }

    ScopedCVarValue noDormancy{g_nodormant, 1};
    wqPlayer* player = nullptr;
};

TEST_F(CameraInterpolatorUnderACeiling, AnEyeAboveTheCeilingIsShortenedByTheFreeShareOfTheSweep) {
    wqCameraInterpolator camera;
    camera.SetOwner(player);
    camera.SetInterpolationTypeAndRate(RATE, wqCameraInterpolator::INTERP_SINE);
    const zkVec3 under = LaneStart(LANE_CEILING60, FEATURE_X + 64.0f);
    camera.Reset(under, zkVec3(0, 0, 1), EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    // The box's top starts 12 above the floor and meets the ceiling at 60: 48 of the 68 units are free.
    EXPECT_NEAR(camera.GetCurrentEyeHeight(), EYE_HEIGHT * (48.0f / 68.0f), 0.5f);
    EXPECT_LT(camera.GetEyePosition().z, 60.0f) << "the eye stays out of the ceiling";

    const zkVec3 open = LaneStart(LANE_CEILING60, 0.0f);
    camera.Reset(open, zkVec3(0, 0, 1), EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_FLOAT_EQ(camera.GetCurrentEyeHeight(), EYE_HEIGHT) << "open space above: the full height";

    // From inside the player's own body the sweep passes the player: its box is no ceiling.
    camera.Reset(player->GetPhysics()->GetOrigin(), zkVec3(0, 0, 1), EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_FLOAT_EQ(camera.GetCurrentEyeHeight(), EYE_HEIGHT);
}

TEST_F(CameraInterpolatorUnderACeiling, NoSweepRunsWhileTheRaisedBoxStillOverlapsThePlayer) {
    wqCameraInterpolator camera;
    camera.SetOwner(player);
    const zkVec3 under = LaneStart(LANE_CEILING60, FEATURE_X + 64.0f);
    // An eye 40 up puts the box at 50..52, inside the 74-unit body: the ceiling is not looked for.
    camera.Reset(under, zkVec3(0, 0, 1), 40.0f);
    const int sweepsBefore = gameLocal.clip.numTranslations;
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_EQ(gameLocal.clip.numTranslations, sweepsBefore);
    EXPECT_FLOAT_EQ(camera.GetCurrentEyeHeight(), 40.0f);
    camera.Reset(under, zkVec3(0, 0, 1), EYE_HEIGHT);
    camera.Evaluate(GAME_FRAME_SECONDS);
    EXPECT_GT(gameLocal.clip.numTranslations, sweepsBefore) << "raised clear of the body, the sweep runs";
}

}  // namespace
