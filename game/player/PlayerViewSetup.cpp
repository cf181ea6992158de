// Where the player's eye is and what it sees: the field of view, the eye
// transform, the render view (its own eye, a third-person or death camera,
// or a cinematic or private camera), the sound listener, cinematics, and
// the two weapon-motion helpers that read the logged view.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/math/Math.h"
#include "framework/Common.h"
#include "game/actors/Actor.h"
#include "game/cameras/Camera.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "renderer/RenderSystem.h"

namespace {
constexpr float MULTIPLAYER_MIN_FOV = 90.0f;
constexpr float MULTIPLAYER_MAX_FOV = 110.0f;
// The effect field of view swings 20 degrees above the default.
constexpr float FX_FOV_CENTRE = 10.0f;
// The cosine runs from -1 to 1, so centre and swing together add 0 to 20 degrees.
constexpr float FX_FOV_SWING = 10.0f;
constexpr float FX_FOV_PHASE_MS = 2000.0f;
// In radians per millisecond: a full swing takes about 628 ms.
constexpr float FX_FOV_RATE = 0.01f;
// Another player who moved this far across in one frame is not smoothed.
constexpr float SMOOTHING_MAX_STEP = 100.0f;
// The death camera backs away from 20 to 140 units over the half second before respawning is allowed.
constexpr float DEATH_CAMERA_NEAR = 20.0f;
constexpr float DEATH_CAMERA_TRAVEL = 120.0f;
// Units per millisecond: 0.24 over the 500 ms lead covers the 120 units of travel.
constexpr float DEATH_CAMERA_RATE = 0.24f;
constexpr int DEATH_CAMERA_LEAD_MS = 500;
// The channel a player entering a cinematic silences (not the voice channel).
constexpr int ENTER_CINEMATIC_SOUND_CHANNEL = 9;
}  // namespace

// In multiplayer a g_fov of 120 becomes 110 and one of 60 becomes 90, so no player gains from an
// extreme setting. Otherwise the raw value is returned, and CalcPlayerFov applies the general
// limits on its normal path.
float zkPlayer::DefaultFov() const {
    const float fov = g_fov.GetFloat();
    return gameLocal.isMultiplayer ? std::clamp(fov, MULTIPLAYER_MIN_FOV, MULTIPLAYER_MAX_FOV) : fov;
}

// The first source that applies wins: the effect swing, then a fixed field of view, then a running
// interpolation, then the weapon's zoom or the default. The first two return early and so skip the
// final clamp.
float zkPlayer::CalcPlayerFov(bool honorZoom) {
    if (fxFov) {
        const float phase = (static_cast<float>(gameLocal.time) + FX_FOV_PHASE_MS) * FX_FOV_RATE;
        return DefaultFov() + FX_FOV_CENTRE + FX_FOV_SWING * std::cos(phase);
    }
    if (fixedFov != 0.0f) {
        return fixedFov;
    }
    float fov;
    const float now = static_cast<float>(gameLocal.time);
    // Zoom is looked at only once the interpolation has run out; until then the interpolated value
    // holds, whatever honorZoom says.
    if (fovInterp.startTime + fovInterp.duration <= now) {
        const zkEntity* carried = GetWeaponEntity();
        // The type test must come before the cast below, since the carried entity need not be a
        // wqWeapon.
        const bool zoomed = honorZoom && (usercmd.buttons & BUTTON_ZOOM) != 0 && carried != nullptr &&
                            carried->IsType(wqWeapon::Type);
        fov = zoomed ? static_cast<float>(static_cast<const wqWeapon*>(carried)->zoomFov) : DefaultFov();
    } else {
        fov = fovInterp.ValueAt(now);
    }
    return std::clamp(fov, MIN_FOV, MAX_FOV);
}

bool zkPlayer::UseThirdPersonDeath() const {
    return gameLocal.isMultiplayer ? pm_thirdPersonDeathMP.GetBool() : pm_thirdPersonDeath.GetBool();
}

void zkPlayer::CalculateFirstPersonView() {
    const int modelView = pm_modelView.GetInteger();
    const int cameraJoint = animator.GetJointHandle("camera");
    // Mode 1 uses the model's camera joint all the time, mode 2 only when dead. A model without
    // that joint falls through to the normal eye.
    if ((modelView == 1 || (modelView == 2 && IsDead())) && cameraJoint != -1) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        animator.GetJointTransform(cameraJoint, gameLocal.time, jointOrigin, jointAxis);
        const zkMat3& bodyAxis = physics->GetAxis();
        // The joint position is in model space, so the model offset is added before rotating into
        // the world. The bob is already a world offset and is added after the rotation.
        firstPersonViewOrigin = physics->GetOrigin() + ((jointOrigin + modelOffset) * (viewAxis * bodyAxis)) + viewBob;
        zkAngles turn = viewBobAngles + playerView.AngleOffset();
        // The joint's axis does not include the way the player faces, so that yaw is added to the
        // bob and view offsets.
        turn.yaw += viewAxis[0].ToYaw();
        firstPersonViewAxis = jointAxis * turn.ToMat3() * bodyAxis;
        return;
    }
    GetEyeTransform(firstPersonViewOrigin, firstPersonViewAxis);
}

// Gives the drawn model's offset and axis relative to the physics origin. The base class gets the
// first say; after it, only a client smooths, and its own player only when selfSmoothing is set.
bool zkPlayer::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (zkAFEntity_Base::GetVisualOffset(origin, axis)) {
        return true;
    }
    const bool local = gameLocal.IsLocalClientEntity(this);
    if (!gameLocal.isClient || gameLocal.frameNumber < smoothedFrame || (local && !selfSmoothing)) {
        axis = viewAxis;
        origin = modelOffset;
        return true;
    }
    // The blend is done once and then reused while the flag stays set. Blending again on a second
    // call in the same frame would pull the model further along than one frame's step.
    if (!smoothedOriginUpdated) {
        zkVec3 drawn = physics->GetOrigin() + modelOffset * (viewAxis * physics->GetAxis());
        // Only the horizontal move is measured and smoothed; height follows the physics directly.
        const zkVec2 moved(drawn.x - smoothedOrigin.x, drawn.y - smoothedOrigin.y);
        // A jump this far is a teleport or a respawn: the model goes there at once.
        if (moved.LengthSqr() < SMOOTHING_MAX_STEP * SMOOTHING_MAX_STEP) {
            // The factor is the part of the move held back: after a move of 10 units with a factor
            // of 0.8, the model is drawn 2 units on from its old place.
            const float factor = local ? net_clientSelfSmoothing.GetFloat() : gameLocal.clientSmoothingFactor;
            drawn.x -= moved.x * factor;
            drawn.y -= moved.y * factor;
        }
        smoothedOrigin = drawn;
        smoothedFrame = gameLocal.frameNumber;
        smoothedOriginUpdated = true;
    }
    axis = zkAngles(0.0f, smoothedAngles.yaw, 0.0f).ToMat3();
    // Turns the world offset into the model's own axes; multiplying by axis and adding the physics
    // origin gives smoothedOrigin back. The transpose serves as the inverse because axis is a pure
    // rotation.
    origin = (smoothedOrigin - physics->GetOrigin()) * axis.Transpose();
    return true;
}

// A remote player's eye starts from the smoothed origin, so that it stays with the drawn model.
// The gravity normal points down, so subtracting it raises the eye: with gravity along -z and an
// eye height of 68, the eye is 68 units above the base.
zkVec3 zkPlayer::GetEyePosition() const {
    const bool remote = gameLocal.isClient && !gameLocal.IsLocalClientEntity(this);
    const zkVec3& base = remote ? smoothedOrigin : physics->GetOrigin();
    return base - physics->GetGravityNormal() * GetEyeHeight();
}

void zkPlayer::GetEyeTransform(zkVec3& origin, zkMat3& axis) const {
    // A dead player keeps only the yaw; pitch and roll are fixed, and neither bob nor view offset
    // moves the eye.
    if (IsDead()) {
        axis = zkAngles(DEAD_EYE_PITCH, viewAngles.yaw, DEAD_EYE_ROLL).ToMat3();
        origin = GetEyePosition();
        return;
    }
    origin = GetEyePosition() + viewBob;
    const zkAngles angles = viewAngles + viewBobAngles + playerView.AngleOffset();
    axis = angles.ToMat3() * physics->GetAxis();
    // The two g_viewNodalZ terms cancel when the view is level with gravity along -z. Once the
    // view pitches or rolls they no longer do, and the eye swings about a point g_viewNodalZ away
    // from it.
    origin += physics->GetGravityNormal() * g_viewNodalZ.GetFloat() + axis[0] * g_viewNodalX.GetFloat() +
              axis[2] * g_viewNodalZ.GetFloat();
}

// The first-person view must be computed first, because FillOwnView copies its origin and axis.
// The returned view belongs to the player and is overwritten by the next call.
const renderViewParms_t* zkPlayer::GetRenderView() {
    CalculateFirstPersonView();
    CalculateRenderView();
    return renderView;
}

void zkPlayer::CalculateRenderView() {
    if (renderView == nullptr) {
        renderView = new renderViewParms_t;
    }
    // The view is allocated once and reused, so last frame's values are cleared. This also lets
    // the check on fov_y below notice a path that set no field of view.
    std::memset(static_cast<void*>(renderView), 0, sizeof(*renderView));
    for (int i = 0; i < MAX_GLOBAL_MATERIAL_PARMS; i++) {
        renderView->materialParms[i] = gameLocal.globalShaderParams[i];
    }
    renderView->overrideMaterial = gameLocal.GetGlobalMaterial();
    renderView->viewTimeMs = gameLocal.time;
    // The view covers the whole virtual screen.
    renderView->width = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
    renderView->height = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);
    // Zero stands for a view that is nobody's own eye. FillOwnView uses entityNumber + 1, so that
    // entity 0 also gets a nonzero number.
    renderView->viewNumber = 0;

    zkEntity* camera = nullptr;
    // A noclipping player looks through its own eye and ignores both kinds of camera. Otherwise
    // the private camera goes before the game's.
    if (!noclip) {
        zkEntity* gameCamera = gameLocal.GetCamera();
        camera = privateCameraView != nullptr ? privateCameraView : gameCamera;
    }
    if (camera != nullptr) {
        FillCameraView(camera);
    } else {
        FillOwnView();
    }
    if (renderView->fov_y == 0.0f) {
        common->Error("renderView->fov_y == 0");
    }
    if (g_showviewpos.GetBool()) {
        const zkAngles angles = renderView->viewAxis.ToAngles();
        gameLocal.Printf("%s : %s\n", renderView->viewOrigin.ToString(2),
                         zkVec3(angles.pitch, angles.yaw, angles.roll).ToString(2));
    }
}

void zkPlayer::FillCameraView(zkEntity* camera) {
    if (camera->IsType(zkCamera::Type)) {
        // The early return skips CalcFov, so ComputeView has to fill in the field of view itself.
        // Any other entity lends only its position and axis and is seen with the player's field of
        // view.
        static_cast<zkCamera*>(camera)->ComputeView(renderView);
        return;
    }
    renderView->viewOrigin = camera->GetPhysics()->GetOrigin();
    renderView->viewAxis = camera->GetPhysics()->GetAxis();
    gameLocal.CalcFov(CalcPlayerFov(true), renderView->fov_horizontal, renderView->fov_y);
}

void zkPlayer::FillOwnView() {
    const bool dead = IsDead();
    // Stopped time is tested first, so the eye stays at the first-person position even in third
    // person; there pm_thirdPerson only keeps the view number at 0.
    if (g_stopTime.GetBool()) {
        renderView->viewOrigin = firstPersonViewOrigin;
        renderView->viewAxis = firstPersonViewAxis;
        if (!pm_thirdPerson.GetBool()) {
            renderView->viewNumber = entityNumber + 1;
        }
    } else if (pm_thirdPerson.GetBool()) {
        OffsetThirdPersonView(pm_thirdPersonAngle.GetFloat(), pm_thirdPersonRange.GetFloat(),
                              pm_thirdPersonHeight.GetFloat(), pm_thirdPersonClip.GetBool());
    } else if (dead && UseThirdPersonDeath()) {
        OffsetThirdPersonView(0.0f, DeathCameraRange(), 0.0f, false);
    } else {
        renderView->viewOrigin = firstPersonViewOrigin;
        renderView->viewAxis = firstPersonViewAxis;
        renderView->viewNumber = entityNumber + 1;
    }
    gameLocal.CalcFov(CalcPlayerFov(true), renderView->fov_horizontal, renderView->fov_y);
}

// With minRespawnTime at 10000, the range is 20 at 9500, 80 at 9750 and 140 from 10000 on.
float zkPlayer::DeathCameraRange() const {
    if (gameLocal.time >= minRespawnTime) {
        return DEATH_CAMERA_NEAR + DEATH_CAMERA_TRAVEL;
    }
    return DEATH_CAMERA_NEAR +
           DEATH_CAMERA_RATE * static_cast<float>(gameLocal.time - minRespawnTime + DEATH_CAMERA_LEAD_MS);
}

bool zkPlayer::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    zkEntity* camera = privateCameraView != nullptr ? privateCameraView : gameLocal.GetCamera();
    if (camera == nullptr) {
        return zkActor::GetSoundOrigin(origin, axis);
    }
    // A local view is used so that asking for the listener's place does not disturb renderView.
    renderViewParms_t cameraView{};
    if (camera->IsType(zkCamera::Type)) {
        static_cast<zkCamera*>(camera)->ComputeView(&cameraView);
    } else {
        cameraView.viewOrigin = camera->GetPhysics()->GetOrigin();
        cameraView.viewAxis = camera->GetPhysics()->GetAxis();
    }
    origin = cameraView.viewOrigin;
    axis = cameraView.viewAxis;
    return true;
}

void zkPlayer::EnterCinematic() {
    Hide();
    StopSound(ENTER_CINEMATIC_SOUND_CHANNEL, false);
    physicsObj.SetLinearVelocity(vec3Zero);
    SetState("EnterCinematic");
    UpdateScript();
    if (wqWeapon* held = GetWeapon(); weaponEnabled && held != nullptr) {
        held->EnterCinematic();
    }
    // The flags are cleared after the script and weapon have run, so nothing those steps set
    // carries on into the cinematic.
    for (int flag = 0; flag < NUM_SCRIPT_FLAGS; flag++) {
        SetScriptFlag(static_cast<scriptFlag_t>(flag), 0.0f);
    }
    // The loop has just cleared these two as well. AI_DEAD is taken from health again, so a dead
    // player is not reported alive.
    SetScriptFlag(AI_ONGROUND, 1.0f);
    SetScriptFlag(AI_DEAD, health < 1 ? 1.0f : 0.0f);
}

void zkPlayer::ExitCinematic() {
    Show();
    // The weapon leaves the cinematic before the player's script changes state, the reverse of the
    // order on entering.
    if (wqWeapon* held = GetWeapon(); weaponEnabled && held != nullptr) {
        held->ExitCinematic();
    }
    SetState("ExitCinematic");
    UpdateScript();
}

bool zkPlayer::SkipCinematic() {
    // Without a running cinematic the call ends before the sound is played.
    if (!gameLocal.cinematicActive) {
        return false;
    }
    StartSound("snd_skipcinematic", 0, 0, false, nullptr);
    return gameLocal.SkipCinematic();
}

// Taking a camera stops any attack, since the player no longer looks along the weapon. A null
// camera gives the view back and shows the player again, except a spectator, who stays hidden;
// showPlayer has no effect then.
void zkPlayer::SetPrivateCameraView(zkEntity* camera, bool showPlayer) {
    privateCameraView = camera;
    if (camera != nullptr) {
        SetScriptFlag(AI_ATTACK_HELD, 0.0f);
        SetScriptFlag(AI_WEAPON_FIRED, 0.0f);
        SetScriptFlag(AI_RELOAD, 0.0f);
        if (wqWeapon* held = GetWeapon(); held != nullptr) {
            held->EndAttack();
        }
        if (!showPlayer) {
            Hide();
        }
    } else if (!spectating) {
        Show();
    }
}

// Averages how far recent logged view angles lie from the current ones, so the weapon trails
// behind a turning view. It returns zero until the game has run enough frames to fill the log.
zkVec3 zkPlayer::GetWeaponLagAngles() {
    const zkEntity* carried = GetWeaponEntity();
    const bool otherPlayersClient =
        gameLocal.isMultiplayer && !gameLocal.isServer && gameLocal.GetLocalPlayer() != nullptr &&
        gameLocal.GetLocalPlayer() != this;
    if (gameLocal.frameNumber < LOGGED_VIEW_ANGLES || noWeaponLag || otherPlayersClient || carried == nullptr ||
        !carried->IsType(wqWeapon::Type)) {
        return vec3Zero;
    }
    const auto* held = static_cast<const wqWeapon*>(carried);
    // Masking wraps the frame number round the log, which works only while LOGGED_VIEW_ANGLES is a
    // power of two.
    const zkAngles& current = loggedViewAngles[gameLocal.frameNumber & (LOGGED_VIEW_ANGLES - 1)];
    // At 0 or 1 the loop below never runs, so nothing is divided by zero and the lag is zero.
    const int averages = held->weaponAngleOffsetAverages;
    const float frames = static_cast<float>(averages);
    zkVec3 sum = vec3Zero;
    // Past the log's length the frames come round the log again: each logged frame counts as often as it stands
    // for, so a weapon averaging over more frames (a definition's or a save's value) costs no more than the log.
    for (int k = 1; k < averages && k <= LOGGED_VIEW_ANGLES; k++) {
        const zkAngles& past = loggedViewAngles[(gameLocal.frameNumber - k) & (LOGGED_VIEW_ANGLES - 1)];
        // If the log held 64 frames and the weapon averaged 100, k from 1 to 35 would count twice
        // and k from 36 to 64 once, 99 in all. The current frame is the hundredth and adds
        // nothing, as its difference is zero.
        const float times = static_cast<float>((averages - 1 - k) / LOGGED_VIEW_ANGLES + 1);
        float yaw = past.yaw - current.yaw;
        // Takes the short way round: from 179 now at -179 the raw difference is 358, which becomes
        // -2.
        if (yaw > 180.0f) {
            yaw -= 360.0f;
        } else if (yaw < -180.0f) {
            yaw += 360.0f;
        }
        sum.x += times * (past.pitch - current.pitch) / frames;
        sum.y += times * yaw / frames;
        sum.z += times * (past.roll - current.roll) / frames;
    }
    for (int i = 0; i < 3; i++) {
        // Held without std::clamp: a weapon's negative limit must not make the bounds cross.
        const float limit = held->weaponAngleOffsetMax;
        sum[i] = std::max(-limit, std::min(sum[i] * held->weaponAngleOffsetScale, limit));
    }
    return sum;
}

// The counter keeps growing and is masked only on use, so the newest entry overwrites the oldest.
// LOGGED_ACCELERATIONS must be a power of two for this.
void zkPlayer::LogAcceleration(const zkVec3& dir) {
    loggedAccel[currentLoggedAccel & (LOGGED_ACCELERATIONS - 1)] = {gameLocal.time, dir};
    currentLoggedAccel++;
}

zkVec3 zkPlayer::GetAccelerationOffset() {
    const zkEntity* carried = GetWeaponEntity();
    if (carried == nullptr || !carried->IsType(wqWeapon::Type)) {
        return vec3Zero;
    }
    const auto* held = static_cast<const wqWeapon*>(carried);
    const float duration = held->weaponOffsetTime;
    zkVec3 offset = vec3Zero;
    const int oldest = std::max(currentLoggedAccel - LOGGED_ACCELERATIONS, 0);
    // Runs from newest to oldest, so the first entry that is too old ends the search.
    for (int i = currentLoggedAccel - 1; i > oldest; i--) {
        const loggedAccel_t& entry = loggedAccel[i & (LOGGED_ACCELERATIONS - 1)];
        const float age = static_cast<float>(gameLocal.time - entry.time);
        // This also covers a zero duration: an age of 0 already stops the loop, before the
        // division below.
        if (age >= duration) {
            break;
        }
        // The factor goes from 0 at the moment of the acceleration to -1 halfway through and back
        // to 0 at the end, so the weapon moves against the push and returns without a jump.
        offset += entry.dir * ((std::cos(age / duration * zkMath::TWO_PI) - 1.0f) * 0.5f * held->weaponOffsetScale);
    }
    return offset;
}
