// The player's view: the field of view and its limits, the eye transform,
// another player's smoothed drawn origin on a client, the render view from
// the eye, the death camera and cameras, cinematics, and the weapon's lag
// angles and acceleration offset.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "baselib/math/Angles.h"
#include "game/cameras/Camera.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"

namespace playerviewtest {
// A camera at a fixed place whose field of view is what it is given (0 gives the view none).
class FixedCamera : public zkCamera {
    // Registers the type with the game's class system, which is what lets the tests spawn it
    // through FixedCamera::Type instead of constructing it by hand.
    ZK_CLASS_PROTOTYPE(FixedCamera)

public:
    // One number goes into both fields of view, so a fovY of 0 leaves fov_y at zero as well, the
    // value CalculateRenderView refuses. The rest of the view parameters are left as the caller
    // filled them in.
    void ComputeView(renderViewParms_t* view) override {
        view->viewOrigin = place;
        view->viewAxis = mat3Identity;
        view->fov_horizontal = fovY;
        view->fov_y = fovY;
    }
    void Stop() override {}

    zkVec3 place = zkVec3(300.0f, 20.0f, 40.0f);
    float fovY = 90.0f;
};

ZK_CLASS_DECLARATION(zkCamera, FixedCamera)
ZK_END_CLASS
}  // namespace playerviewtest

namespace {

using playertest::SpawnedPlayer;
using playerviewtest::FixedCamera;

// Compares row by row with a small tolerance, because the axes under test are rebuilt from angles
// by trigonometry and need not match bit for bit.
bool Near(const zkMat3& a, const zkMat3& b) {
    for (int row = 0; row < 3; row++) {
        if (!a[row].Compare(b[row], 1e-5f)) {
            return false;
        }
    }
    return true;
}

class PlayerView : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    // The definition of weapon_probe has to be in place before GiveWeapon spawns by that class
    // name. The fatal check at the end makes gtest skip the test body when no player was spawned,
    // so the tests use the pointer without testing it again.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions("entityDef weapon_probe { \"spawnclass\" \"wqWeapon\" }");
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
    }

    // Gives the player a weapon entity with the view-related values.
    wqWeapon* GiveWeapon() {
        // The weapon is put straight into the player's handle, so none of the selection rules
        // apply. The cast relies on the spawnclass given in SetUp. The spawn is checked with
        // EXPECT because gtest's fatal assertions need a function that returns void.
        zkDict args;
        args.Set("classname", "weapon_probe");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        player->weapon = gameLocal.HandleOf(ent);
        return static_cast<wqWeapon*>(ent);
    }

    // A weapon with a script whose states a cinematic asks for, held by the player.
    wqWeapon* GiveScriptedWeapon() {
        // Unlike weapon_probe, this one can answer for script flags and states, which the attack
        // and cinematic tests read back.
        wqWeapon* gun = handstest::SpawnHandsWeapon(2);
        player->weapon = gameLocal.HandleOf(gun);
        return gun;
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }

    wqPlayer* player = nullptr;
};

TEST_F(PlayerView, TheFieldOfViewFollowsTheCVarWithinItsLimits) {
    struct Case {
        const char* fov;
        bool multiplayer;
        float expected;
    };
    // Multiplayer holds the value between 90 and 110, so 130 becomes 110, 60 becomes 90 and 95
    // passes. Single player only keeps it between 1 and 179: 130 passes, 0.5 becomes 1 and 200
    // becomes 179.
    const Case cases[] = {
        {"130", true, 110.0f}, {"130", false, 130.0f}, {"60", true, 90.0f},
        {"0.5", false, 1.0f},  {"200", false, 179.0f}, {"95", true, 95.0f},
    };
    for (const Case& c : cases) {
        fov.Set(c.fov);
        gameLocal.isMultiplayer = c.multiplayer;
        // A ramp of zero duration starting now is already over, so it cannot supply the value and
        // the cvar decides.
        player->fovInterp.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), c.expected) << c.fov << " " << c.multiplayer;
    }
    // The flag lives in the global game object, so it is put back by hand once the cases are done.
    gameLocal.isMultiplayer = false;
}

TEST_F(PlayerView, ZoomTakesTheWeaponsFieldOfViewHeldAtOneDegree) {
    wqWeapon* gun = GiveWeapon();
    // The button is set directly in the command, and no frame runs in the test that could replace
    // it.
    player->usercmd.buttons = BUTTON_ZOOM;
    struct Case {
        int zoom;
        bool honorZoom;
        float expected;
    };
    // The weapon's value replaces the default of 90 only while the button is down and the caller
    // honours zoom. It still passes through the single player limits: 0 is raised to 1 and 500 is
    // cut to 179.
    const Case cases[] = {{40, true, 40.0f}, {0, true, 1.0f}, {40, false, 90.0f}, {500, true, 179.0f}};
    for (const Case& c : cases) {
        gun->zoomFov = c.zoom;
        EXPECT_FLOAT_EQ(player->CalcPlayerFov(c.honorZoom), c.expected) << c.zoom;
    }
    player->usercmd.buttons = 0;
    EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), 90.0f) << "zoom released";
}

TEST_F(PlayerView, TheEffectFieldOfViewSwingsTwentyDegreesAboveTheDefault) {
    player->fxFov = true;
    // Both extremes start far outside the possible range, so the first sample replaces them.
    float lowest = 1000.0f;
    float highest = -1000.0f;
    // The cosine repeats every 2 pi / 0.01, about 628 ms, so 700 ms covers a whole swing. Steps of
    // 4 ms are 0.04 radians, which puts some sample within 0.02 of each peak; the miss is then at
    // most 10 * (1 - cos 0.02), about 0.002 degrees, well inside the 0.01 allowed below.
    for (int t = 0; t < 700; t += 4) {
        gameLocal.time = 10000 + t;
        const float fov = player->CalcPlayerFov(true);
        lowest = std::min(lowest, fov);
        highest = std::max(highest, fov);
        EXPECT_FLOAT_EQ(fov, 100.0f + 10.0f * std::cos((static_cast<float>(gameLocal.time) + 2000.0f) * 0.01f));
    }
    EXPECT_NEAR(lowest, 90.0f, 0.01f);
    EXPECT_NEAR(highest, 110.0f, 0.01f);
    // The effect is switched off first, so that the fixed field of view alone decides the result.
    player->fxFov = false;
    player->fixedFov = 33.0f;
    EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), 33.0f);
}

TEST_F(PlayerView, TheFieldOfViewRampRunsBetweenItsValues) {
    const float now = static_cast<float>(gameLocal.time);
    // The arguments are start time, duration, first value and last value: from 90 down to 50 over
    // 100 ms. Halfway, at 50 ms, that gives 70. At 100 ms the ramp no longer counts, and the
    // result jumps to the default 90 instead of staying at 50.
    player->fovInterp.Init(now, 100.0f, 90.0f, 50.0f);
    EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), 90.0f);
    gameLocal.time += 50;
    EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), 70.0f);
    gameLocal.time += 50;
    EXPECT_FLOAT_EQ(player->CalcPlayerFov(true), 90.0f) << "once finished, the default again";
}

TEST_F(PlayerView, TheEyeSitsAtTheViewHeightAndLooksAlongTheViewAngles) {
    Frames(2);
    player->SetViewAngles(zkAngles(20.0f, 90.0f, 0.0f));
    zkVec3 origin;
    zkMat3 axis;
    // The qualified name calls zkPlayer's own version without virtual dispatch, so an override in
    // wqPlayer would not take part in what is checked.
    player->zkPlayer::GetEyeTransform(origin, axis);
    EXPECT_EQ(origin, player->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, 68.0f));
    EXPECT_TRUE(Near(axis, zkAngles(20.0f, 90.0f, 0.0f).ToMat3()));

    nodalX.Set("4");
    nodalZ.Set("2");
    player->zkPlayer::GetEyeTransform(origin, axis);
    // The eye is lowered by nodalZ along the world's vertical, then moved along the view's own
    // axes by 4 forward and 2 up. With a level view the two vertical parts would cancel and only
    // the 4 forward remain; the pitch of 20 is what makes nodalZ show.
    const zkVec3 expected = player->GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, 68.0f) +
                            zkVec3(0.0f, 0.0f, -2.0f) + axis[0] * 4.0f + axis[2] * 2.0f;
    EXPECT_TRUE(origin.Compare(expected, 1e-4f)) << origin.ToString();

    // Death replaces pitch and roll by -15 and 40 but keeps the yaw of 90. The nodal cvars are
    // still set here, yet the origin is the plain eye position, so their offset is not applied to
    // a dead player.
    player->health = 0;
    player->zkPlayer::GetEyeTransform(origin, axis);
    EXPECT_TRUE(Near(axis, zkAngles(-15.0f, 90.0f, 40.0f).ToMat3())) << "a dead eye tilts and rolls";
    EXPECT_EQ(origin, player->GetEyePosition());
}

// On a client another player is drawn, and sees, from an origin that follows
// its physics once a frame, held back across by the smoothing factor; a long
// move across, and every height change, is taken whole.
TEST_F(PlayerView, OnAClientAnotherPlayerIsDrawnFromAnOriginSmoothedOnceAFrame) {
    Frames(2);
    // The expected offsets below are simply the drawn origin minus the physics origin, which holds
    // only while the model offset is zero.
    ASSERT_EQ(player->GetModelOffset(), vec3Zero);
    const int savedLocal = gameLocal.localClientNum;
    const float savedFactor = gameLocal.clientSmoothingFactor;
    gameLocal.isClient = true;
    // Smoothing is for other clients' players, so the local client is made a number that is not
    // this player's.
    gameLocal.localClientNum = 1;
    gameLocal.clientSmoothingFactor = 0.5f;
    zkPhysics* physics = player->GetPhysics();
    physics->SetOrigin(zkVec3(500, 200, 0));
    // Clearing this flag is what allows the next call to move the smoothed origin; that call sets
    // it again. The tests clear it by hand to stand for a new frame.
    player->smoothedOriginUpdated = false;
    zkVec3 offset;
    zkMat3 axis;
    ASSERT_TRUE(player->zkPlayer::GetVisualOffset(offset, axis));
    EXPECT_EQ(player->smoothedOrigin, zkVec3(500, 200, 0)) << "far from where it was: taken whole";
    EXPECT_EQ(player->zkPlayer::GetEyePosition(), zkVec3(500, 200, 68)) << "the eye is where the player is";
    EXPECT_TRUE(offset.Compare(vec3Zero, 1e-4f)) << offset.ToString();

    // Each move adds to the last, and half of the gap across is kept. Physics at x 510 against
    // 505... starts from a drawn 500, giving 505. Then physics at (505, 180) against a drawn (505,
    // 200) gives y 190. Next, y 170 against 190 gives 180, while the height goes to 30 at once.
    // The last move leaves a gap of 150, so x 655 and y 170 are both taken without smoothing.
    const struct {
        const char* name;
        zkVec3 move;
        zkVec3 drawn;
    } cases[] = {
        {"across, held back by half", zkVec3(10, 0, 0), zkVec3(505, 200, 0)},
        {"back across", zkVec3(-5, -20, 0), zkVec3(505, 190, 0)},
        {"up and across: the height whole", zkVec3(0, -10, 30), zkVec3(505, 180, 30)},
        {"too far to smooth", zkVec3(150, 0, 0), zkVec3(655, 170, 30)},
    };
    zkVec3 at = physics->GetOrigin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zkVec3 before = player->smoothedOrigin;
        at += c.move;
        physics->SetOrigin(at);
        // The physics has already moved, but the flag is still set from the previous call, so this
        // one must leave the smoothed origin alone. Only the call after the flag is cleared may
        // catch up.
        player->zkPlayer::GetVisualOffset(offset, axis);
        EXPECT_EQ(player->smoothedOrigin, before) << "once a frame";
        player->smoothedOriginUpdated = false;
        player->zkPlayer::GetVisualOffset(offset, axis);
        EXPECT_TRUE(player->smoothedOrigin.Compare(c.drawn, 1e-3f)) << player->smoothedOrigin.ToString();
        EXPECT_TRUE(offset.Compare(c.drawn - at, 1e-3f)) << "drawn there: " << offset.ToString();
        EXPECT_EQ(player->smoothedFrame, gameLocal.frameNumber);
    }

    // With the client flag off, the offset comes from the model offset and the axis from the
    // player's view axis, although the smoothed origin still holds its last value.
    gameLocal.isClient = false;
    const zkMat3 facing = zkAngles(0.0f, 30.0f, 0.0f).ToMat3();
    player->SetViewAxis(facing);
    player->zkPlayer::GetVisualOffset(offset, axis);
    EXPECT_EQ(offset, player->GetModelOffset()) << "a server draws the physics";
    EXPECT_TRUE(Near(axis, facing));
    gameLocal.localClientNum = savedLocal;
    gameLocal.clientSmoothingFactor = savedFactor;
    Frame();
}

TEST_F(PlayerView, TheRenderViewIsTheEyeWithTheOwnModelHidden) {
    Frames(2);
    const renderViewParms_t* view = player->GetRenderView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewOrigin, player->firstPersonViewOrigin);
    // Views are numbered one above the entity, so the player with entity number 0 sees through
    // view 1 and view number 0 belongs to no player.
    EXPECT_EQ(view->viewNumber, player->entityNumber + 1);
    EXPECT_EQ(view->width, 640);
    EXPECT_EQ(view->height, 480);
    EXPECT_EQ(view->viewTimeMs, gameLocal.time);
    EXPECT_GT(view->fov_y, 0.0f);

    // The render view is rebuilt during a frame, so the cvar needs one more frame before its
    // effect, or here the lack of one, can be read.
    modelView.Set("2");
    Frame();
    EXPECT_EQ(player->GetRenderView()->viewOrigin, player->GetEyePosition()) << "a living player keeps the eye";
}

TEST_F(PlayerView, TheDeathCameraBacksAwayOverHalfASecond) {
    Frames(1);
    player->minRespawnTime = gameLocal.time + 500;
    struct Case {
        int ahead;  // ms before the minimum respawn time
        float range;
    };
    // The distance runs in a straight line from 20 to 140 during the last 500 ms before the
    // respawn time: 20 + 120 * (1 - ahead / 500). That is 80 at 250 ms and 139.76 at 1 ms. Once
    // the time is reached it stays at 140.
    const Case cases[] = {{500, 20.0f}, {250, 80.0f}, {1, 139.76f}, {0, 140.0f}, {-100, 140.0f}};
    for (const Case& c : cases) {
        gameLocal.time = player->minRespawnTime - c.ahead;
        EXPECT_NEAR(player->DeathCameraRange(), c.range, 1e-3f) << c.ahead;
    }
    EXPECT_FALSE(player->UseThirdPersonDeath()) << "single player follows pm_thirdPersonDeath";
    thirdPersonDeath.Set("1");
    EXPECT_TRUE(player->UseThirdPersonDeath());
    gameLocal.isMultiplayer = true;
    // The single player cvar is still 1 here, so a false result shows that multiplayer reads its
    // own cvar.
    thirdPersonDeathMP.Set("0");
    EXPECT_FALSE(player->UseThirdPersonDeath()) << "multiplayer follows pm_thirdPersonDeathMP";
    gameLocal.isMultiplayer = false;
}

TEST_F(PlayerView, NoclipIgnoresTheCinematicCamera) {
    Frames(1);
    auto* camera = static_cast<FixedCamera*>(gameLocal.SpawnEntityType(FixedCamera::Type));
    ASSERT_NE(camera, nullptr);
    gameLocal.activeCamera = camera;
    // Without a camera the render view takes its origin from firstPersonViewOrigin, so the first
    // person view has to be computed before it.
    player->CalculateFirstPersonView();
    player->CalculateRenderView();
    EXPECT_EQ(player->GetRenderView()->viewOrigin, camera->place) << "the camera's view";
    // The camera stays active while noclip is on; only the player's choice of view changes.
    player->noclip = true;
    player->CalculateRenderView();
    EXPECT_EQ(player->GetRenderView()->viewOrigin, player->firstPersonViewOrigin) << "noclip sees for itself";
    player->noclip = false;
    // Both kinds of camera would report the same place, so the active one has to go before the
    // private one can be shown to supply the view.
    gameLocal.activeCamera = nullptr;
    // With false as the second argument the body is hidden for as long as the camera is set;
    // passing a null camera below shows it again.
    player->SetPrivateCameraView(camera, false);
    EXPECT_TRUE(player->IsHidden());
    player->CalculateRenderView();
    EXPECT_EQ(player->GetRenderView()->viewOrigin, camera->place) << "the private camera";
    zkVec3 listener;
    zkMat3 listenerAxis;
    EXPECT_TRUE(player->GetSoundOrigin(listener, listenerAxis));
    EXPECT_EQ(listener, camera->place) << "the player hears from the camera";
    player->SetPrivateCameraView(nullptr, false);
    EXPECT_FALSE(player->IsHidden());
}

TEST_F(PlayerView, APrivateCameraEndsTheWeaponsAttack) {
    wqWeapon* gun = GiveScriptedWeapon();
    gun->BeginAttack();
    // Makes sure the attack really began, since otherwise the flag being clear after the camera is
    // set would prove nothing.
    ASSERT_TRUE(handstest::WeaponFlag(gun, "WEAPON_ATTACK"));
    auto* camera = static_cast<FixedCamera*>(gameLocal.SpawnEntityType(FixedCamera::Type));
    ASSERT_NE(camera, nullptr);
    player->SetPrivateCameraView(camera, true);
    EXPECT_FALSE(handstest::WeaponFlag(gun, "WEAPON_ATTACK"));
    player->SetPrivateCameraView(nullptr, false);
}

TEST_F(PlayerView, AZeroVerticalFieldOfViewIsAnEngineError) {
    Frames(1);
    auto* camera = static_cast<FixedCamera*>(gameLocal.SpawnEntityType(FixedCamera::Type));
    ASSERT_NE(camera, nullptr);
    camera->fovY = 0.0f;
    player->SetPrivateCameraView(camera, true);
    // The message is kept and compared after the block, so a call that throws nothing fails as
    // well: the string is then still empty.
    std::string error;
    try {
        player->CalculateRenderView();
    } catch (const zkException& e) {
        error = e.error;
    }
    EXPECT_EQ(error, "renderView->fov_y == 0");
}

TEST_F(PlayerView, WeaponLagAveragesTheLoggedViewOverItsFrames) {
    wqWeapon* gun = GiveWeapon();
    gameLocal.frameNumber = 100;
    // The log is a ring of 64 entries addressed by the frame number's low six bits: frame 100 is
    // entry 36 and frame 99 entry 35. The pitch stored is the number of frames ago, and only the
    // newest frame has a yaw of 179.
    for (int k = 0; k < 64; k++) {
        player->loggedViewAngles[(100 - k) & 63] = zkAngles(static_cast<float>(k), k == 0 ? 179.0f : -179.0f, 0.0f);
    }
    // The count includes the current frame, which adds nothing to the sum but does count in the
    // divisor. Three therefore means two earlier frames divided by 3, and the pitch lag is (1 + 2)
    // / 3 = 1.
    gun->weaponAngleOffsetAverages = 3;
    gun->weaponAngleOffsetScale = 1.0f;
    gun->weaponAngleOffsetMax = 100.0f;
    // Frames 99 and 98: pitch 1 and 2 above, yaw -179 against 179 wraps to +2 each; divided by 3.
    zkVec3 lag = player->GetWeaponLagAngles();
    EXPECT_NEAR(lag.x, 1.0f, 1e-4f);
    EXPECT_NEAR(lag.y, 4.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(lag.z, 0.0f, 1e-4f);

    // Scaled by 3 the lag would be 3 in pitch and 4 in yaw, so both components meet the limit of
    // 2.
    gun->weaponAngleOffsetScale = 3.0f;
    gun->weaponAngleOffsetMax = 2.0f;
    lag = player->GetWeaponLagAngles();
    EXPECT_FLOAT_EQ(lag.x, 2.0f) << "held at the limit";
    EXPECT_FLOAT_EQ(lag.y, 2.0f);

    gun->weaponAngleOffsetAverages = 1;
    EXPECT_EQ(player->GetWeaponLagAngles(), vec3Zero) << "one frame has nothing to average";
    gun->weaponAngleOffsetAverages = 3;
    // For a negative limit no particular value is asked for, only that the result is a finite
    // number.
    gun->weaponAngleOffsetMax = -2.0f;
    lag = player->GetWeaponLagAngles();
    EXPECT_TRUE(std::isfinite(lag.x));
    player->noWeaponLag = true;
    EXPECT_EQ(player->GetWeaponLagAngles(), vec3Zero);
    player->noWeaponLag = false;
    // Frames count from 0, so the test is on the frame number being at least 64; at 63 the result
    // is zero even though the log was filled by hand.
    gameLocal.frameNumber = 63;
    EXPECT_EQ(player->GetWeaponLagAngles(), vec3Zero) << "not before 64 frames are logged";
}

// A weapon averaging over more frames than the log holds comes round the log again: the same sum as frame by
// frame, at the log's cost however large the count (a save or a definition gives it).
TEST_F(PlayerView, WeaponLagOverMoreFramesThanTheLogComesRoundItAtTheLogsCost) {
    wqWeapon* gun = GiveWeapon();
    gameLocal.frameNumber = 100;
    // Pitch repeats 0 to 7, and 8 divides 64, so the pattern has no seam where the ring closes. A
    // lag of 64 lands on the current frame's entry again and a lag of 65 on that of the frame
    // before.
    auto pitchAt = [](long long lag) { return static_cast<double>((lag % 64) % 8); };
    for (int k = 0; k < 64; k++) {
        player->loggedViewAngles[(100 - k) & 63] = zkAngles(static_cast<float>(pitchAt(k)), 0.0f, 0.0f);
    }
    gun->weaponAngleOffsetScale = 1.0f;
    gun->weaponAngleOffsetMax = 1000.0f;
    // The counts lie around the edge of the log: 64 uses lags 1 to 63, 65 is the first to come
    // back to the current entry, and 66 goes one past it. For 10, the lags 1 to 9 add up to 29,
    // giving 2.9.
    for (const int averages : {10, 64, 65, 66, 200, 1000}) {
        double frameByFrame = 0.0;
        for (int k = 1; k < averages; k++) {
            frameByFrame += pitchAt(k) / averages;
        }
        gun->weaponAngleOffsetAverages = averages;
        EXPECT_NEAR(player->GetWeaponLagAngles().x, frameByFrame, 1e-3) << averages;
    }
    // The mean over the log, 3.5, for the most frames an int counts.
    gun->weaponAngleOffsetAverages = INT_MAX;
    EXPECT_NEAR(player->GetWeaponLagAngles().x, 3.5, 1e-3);
}

TEST_F(PlayerView, TheAccelerationOffsetSumsTheRecentAccelerationsWithinTheirDuration) {
    EXPECT_EQ(player->GetAccelerationOffset(), vec3Zero) << "no weapon";
    wqWeapon* gun = GiveWeapon();
    gun->weaponOffsetTime = 400;
    gun->weaponOffsetScale = 2.0f;
    const int now = gameLocal.time;
    // At 500 ms this one is older than the 400 ms the weapon's offset lasts, so its x must not
    // appear in the sum.
    player->loggedAccel[0] = {now - 500, zkVec3(1.0f, 0.0f, 0.0f)};
    player->loggedAccel[1] = {now - 200, zkVec3(0.0f, 1.0f, 0.0f)};
    player->loggedAccel[2] = {now - 100, zkVec3(0.0f, 0.0f, 1.0f)};
    // The index is that of the next entry to be written, so 3 means that entries 0 to 2 are
    // filled.
    player->currentLoggedAccel = 3;
    // Newest first; the walk stops before the oldest index.
    const zkVec3 offset = player->GetAccelerationOffset();
    // Each acceleration is weighted by a cosine dip over the weapon's offset time. A quarter of
    // the way in, the weight is (0 - 1) * 0.5 * 2 = -1; at the half it is (-1 - 1) * 0.5 * 2 = -2,
    // the deepest point. The three accelerations lie on separate axes, so each weight can be read
    // from its own component.
    EXPECT_NEAR(offset.z, (std::cos(100.0f / 400.0f * 6.2831853f) - 1.0f) * 0.5f * 2.0f, 1e-5f);
    EXPECT_NEAR(offset.y, (std::cos(200.0f / 400.0f * 6.2831853f) - 1.0f) * 0.5f * 2.0f, 1e-5f);
    EXPECT_EQ(offset.x, 0.0f);
}

TEST_F(PlayerView, ACinematicHidesThePlayerAndClearsItsFlags) {
    Frames(1);
    // Both flags start at the opposite of what the cinematic should leave. The result is a player
    // standing still on the ground, so AI_ONGROUND becomes 1 while AI_FORWARD becomes 0.
    player->SetScriptFlag(zkPlayer::AI_FORWARD, 1.0f);
    player->SetScriptFlag(zkPlayer::AI_ONGROUND, 0.0f);
    player->physicsObj.SetLinearVelocity(zkVec3(50.0f, 0.0f, 0.0f));
    player->EnterCinematic();
    EXPECT_TRUE(player->IsHidden());
    EXPECT_EQ(player->physicsObj.GetLinearVelocity(), vec3Zero);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_FORWARD), 0.0f);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_ONGROUND), 1.0f);
    player->ExitCinematic();
    EXPECT_FALSE(player->IsHidden());
    EXPECT_FALSE(player->SkipCinematic()) << "nothing to skip";
}

}  // namespace

namespace {

// The held weapon enters and leaves a cinematic through its own script
// states; a disabled weapon is left alone.
TEST_F(PlayerView, ACinematicTakesAnEnabledWeaponThroughItsCinematicStates) {
    wqWeapon* gun = GiveScriptedWeapon();
    player->EnterCinematic();
    EXPECT_EQ(gun->GetState(), zkStr("EnterCinematic"));
    player->ExitCinematic();
    EXPECT_EQ(gun->GetState(), zkStr("ExitCinematic"));

    // The state is set to one that neither cinematic call would choose, so a change made by
    // entering or by leaving would show at the end.
    player->weaponEnabled = false;
    gun->SetState("init", 0);
    player->EnterCinematic();
    player->ExitCinematic();
    EXPECT_EQ(gun->GetState(), zkStr("init")) << "a disabled weapon keeps its state";
    player->weaponEnabled = true;
}

}  // namespace
