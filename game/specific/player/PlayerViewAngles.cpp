// The game player's view in its own gravity frame: the local view angles
// relative to the orientation the camera interpolator smooths, how they
// become world angles and the body axis, the teleports that place the body
// in a new frame, and the view built on top of that each frame (bob, landing
// dip, kick, eye and weapon placement, third person, field of view).

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/WeaponZoomable.h"
#include "baselib/geometry/TraceModel.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/Weapon.h"
#include "baselib/math/Angles.h"
#include "renderer/material/ContentsFlags.h"

namespace {
constexpr float NOCLIP_PITCH_LIMIT = 89.0f;
constexpr float DEATH_VIEW_PITCH_LIMIT = 45.0f;
constexpr float SMOOTHING_TURN_LIMIT = 90.0f;
constexpr float MAX_CLIENT_SMOOTHING = 0.95f;
constexpr int TELEPORT_KNOCKBACK_MS = 250;
// The bob: a cycle of 256 steps, two feet, never below this speed's amplitude.
constexpr int BOB_CYCLE_STEPS = 256;
constexpr int BOB_HALF_CYCLE = 128;
constexpr float BOB_STILL_SPEED = 5.0f;
constexpr float BOB_MIN_SPEED = 200.0f;
constexpr float BOB_CROUCH_SCALE = 3.0f;
constexpr float BOB_UP_MAX = 6.0f;
constexpr float BOB_UP_DECAY_MS = 3000.0f;
// The landing dip: down over 150 ms, back up over the next 300.
constexpr int LAND_DEFLECT_MS = 150;
constexpr int LAND_RETURN_MS = 300;
// Third person: the view never looks down more than this unless piloting.
constexpr float THIRD_PERSON_PITCH_LIMIT = 45.0f;
constexpr int CAMERA_MASK_MULTIPLAYER = CONTENTS_MASK_PLAYER_SOLID;
constexpr int CAMERA_MASK_SINGLE_PLAYER = CONTENTS_MASK_SHOT_BOXES;
constexpr float ORIENTATION_EPSILON = 0.001f;

float Normalize180(float angle) {
    angle = std::fmod(angle, 360.0f);
    if (angle <= -180.0f) {
        angle += 360.0f;
    } else if (angle > 180.0f) {
        angle -= 360.0f;
    }
    return angle;
}

float Normalize360(float angle) {
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

zkAngles CommandAngles(const userCommand_t& cmd) {
    zkAngles angles;
    for (int i = 0; i < 3; i++) {
        angles[i] = static_cast<float>(cmd.viewAngles[i]) * zkPlayer::COMMAND_ANGLE_TO_DEGREES;
    }
    return angles;
}

// The axis whose first row is the forward, second the horizontal left and third their cross product.
zkMat3 AxisFromForward(const zkVec3& forward) {
    zkVec3 left(-forward.y, forward.x, 0.0f);
    if (left.Normalize() == 0.0f) {
        left = zkVec3(0.0f, 1.0f, 0.0f);
    }
    return zkMat3(forward, left, forward.Cross(left));
}
}  // namespace

// ---- orientation ----

void wqPlayer::SetOrientation(const zkMat3& axis) {
    // The target frame keeps only the up of what it was given (its forward follows the body), so the
    // up is what tells a new frame from the one already aimed at.
    const zkVec3 targetUp = cameraInterpolator.GetTargetAxis()[2];
    if (axis[2].Compare(targetUp, ORIENTATION_EPSILON)) {
        return;
    }
    // The frame blends: a turn of the gravity frame must not jump the view.
    cameraInterpolator.SetTargetAxis(axis, wqCameraInterpolator::INTERP_FLAG_ROTATION |
                                               wqCameraInterpolator::INTERP_FLAG_EYE_HEIGHT);
}

zkVec3 wqPlayer::OrientPoint(const zkVec3& point) const {
    return cameraInterpolator.GetCurrentPosition() + point * GetOrientation();
}

zkVec3 wqPlayer::OrientPhysicsPoint(const zkVec3& point) const {
    return cameraInterpolator.GetTargetPosition() + point * GetPhysicsOrientation();
}

// The offset and axis are taken in the physics frame, as the body's own axis is.
bool wqPlayer::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (zkAFEntity_Base::GetVisualOffset(origin, axis)) {
        return true;
    }
    axis = viewAxis;
    origin = GetModelOffset();
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    if (boundViewLimited && GetBindMaster() != nullptr && GetMasterPosition(masterOrigin, masterAxis)) {
        axis = masterAxis * physicsObj.GetAxis().Transpose();
    }
    if (!DrawsAtSmoothedView()) {
        return true;
    }
    // Once a frame the drawn point is taken from the view's smoothed place; a snapshot's jump of
    // the physics between frames does not move it.
    if (!smoothedOriginUpdated) {
        smoothedOrigin = OrientPoint(GetModelOffset());
        smoothedFrame = gameLocal.frameNumber;
        smoothedOriginUpdated = true;
    }
    origin = (smoothedOrigin - physicsObj.GetOrigin()) * GetOrientation().Transpose();
    axis = viewAxis;
    return true;
}

bool wqPlayer::DrawsAtSmoothedView() const {
    return gameLocal.isClient && GetBindMaster() == nullptr && gameLocal.frameNumber >= firstSnapshotFrame &&
           (!IsLocalPlayer() || selfSmoothing);
}

// A ragdoll is drawn where its own bodies are.
void wqPlayer::ComputeRenderTransform(zkVec3& origin, zkMat3& axis) {
    zkVec3 offset;
    zkMat3 offsetAxis;
    if (IsActiveAF() || !GetVisualOffset(offset, offsetAxis)) {
        zkPlayer::ComputeRenderTransform(origin, axis);
        return;
    }
    axis = offsetAxis * physicsObj.GetAxis();
    origin = OrientPhysicsPoint(offset);
}

void wqPlayer::ApplyLocalViewAngles(const zkAngles& angles) {
    localViewAngles = angles;
    zkAngles look = localViewAngles;
    if (ActorQuery158()) {
        look.pitch = 0.0f;
    }
    localViewAxis = zkAngles(0.0f, localViewAngles.yaw, 0.0f).ToMat3();
    viewAngles = cameraInterpolator.GetWorldAngles(look);
    // The body's own axis is yaw only; the renderer turns it into the gravity frame with the physics axis.
    viewAxis = localViewAxis;
}

void wqPlayer::SetViewAngles(const zkAngles& angles) {
    zkPlayer::SetViewAngles(angles);
    ApplyLocalViewAngles(angles);
}

void wqPlayer::UpdateViewAngles() {
    if (InVehicle()) {
        return;
    }
    if (!noclip && inCinematic && cinematicViewLock) {
        UpdateDeltaViewAngles(viewAngles);
        return;
    }
    zkAngles commandAngles = cmdAngles;
    zkAngles angles = CalcViewAngles(usercmd, commandAngles);
    cmdAngles = commandAngles;
    if (gameLocal.isClient) {
        if (!IsLocalPlayer() && gameLocal.frameNumber >= firstSnapshotFrame) {
            angles = SmoothRemoteAngles(angles);
        }
        smoothedOriginUpdated = false;
    }
    ApplyLocalViewAngles(angles);
}

zkAngles wqPlayer::SmoothRemoteAngles(const zkAngles& angles) {
    zkAngles delta = angles - smoothedAngles;
    delta.Normalize180();
    zkAngles result = angles;
    if (std::fabs(delta.yaw) < SMOOTHING_TURN_LIMIT && std::fabs(delta.pitch) < SMOOTHING_TURN_LIMIT) {
        const float smoothing = std::min(gameLocal.clientSmoothingFactor, MAX_CLIENT_SMOOTHING);
        result = angles - delta * smoothing;
        result.Normalize180();
    }
    smoothedAngles = result;
    return result;
}

void wqPlayer::ShiftLoggedViewAngles(const zkAngles& newLocalAngles) {
    const zkAngles shift = newLocalAngles - localViewAngles;
    for (zkAngles& logged : loggedViewAngles) {
        logged = logged + shift;
    }
}

// ---- teleports ----

void wqPlayer::ApplyTeleport(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward,
                             const zkAngles& angles, bool evaluateGround) {
    zkVec3 physicsOrigin = origin;
    if (zkEntity* master = GetBindMaster(); master != nullptr) {
        physicsOrigin = (origin - master->GetPhysics()->GetOrigin()) * master->GetPhysics()->GetAxis().Transpose();
    }
    physicsObj.SetOrigin(physicsOrigin);
    physicsObj.SetAxis(axis);
    if (evaluateGround) {
        physicsObj.EvaluateGroundTrace(true);
    }
    zkPlayer::SetViewAngles(angles);
    ShiftLoggedViewAngles(angles);
    localViewAngles = angles;
    viewAxis = AxisFromForward(forward);
    localViewAxis = zkAngles(0.0f, angles.yaw, 0.0f).ToMat3();
    cameraInterpolator.Reset(origin, axis[2], GetViewHeight());
    UpdateViewAngles();
    UpdateVisuals();
}

void wqPlayer::RestorePlacement(const zkVec3& origin, const zkMat3& physicsAxis, const zkMat3& savedViewAxis,
                                const zkAngles& angles) {
    ApplyTeleport(origin, physicsAxis, savedViewAxis[0], angles, false);
}

void wqPlayer::TeleportWithAxis(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward,
                                const zkAngles& angles) {
    GetWalkIK().DisableAll();
    ApplyTeleport(origin, axis, forward, angles, true);
    CancelEvents(&EV_ResetGravity);
    ProcessEvent(&EV_ResetGravity);
    GetWalkIK().EnableAll();
}

void wqPlayer::TeleportFromEntity(const zkVec3& origin, const zkMat3& axis, const zkVec3& forward,
                                  const zkAngles& angles, zkEntity* source) {
    TeleportWithAxis(origin, axis, forward, angles);
    gameLocal.KillBox(this, source != nullptr);
    teleportEntity = source != nullptr ? gameLocal.HandleOf(source) : 0;
}

void wqPlayer::TeleportKeepView(const zkVec3& origin, const zkMat3& axis) {
    TeleportWithAxis(origin, axis, viewAxis[0], localViewAngles);
}

void wqPlayer::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) {
    TeleportWithAxis(origin, mat3Identity, angles.ToForward(), angles);
    physicsObj.SetLinearVelocity(vec3Zero);
    physicsObj.SetKnockBack(TELEPORT_KNOCKBACK_MS);
    gameLocal.KillBox(this, destination != nullptr);
    teleportEntity = destination != nullptr ? gameLocal.HandleOf(destination) : 0;
}

// ---- view angles from the command ----

zkAngles wqPlayer::CalcViewAngles(const userCommand_t& cmd, zkAngles& commandAngles) {
    zkAngles angles;
    const bool dead = IsDead();
    const bool deathView = dead && UseThirdPersonDeath();
    if (!noclip && (gameLocal.cinematicActive || privateCameraView != nullptr || gameLocal.GetCamera() != nullptr)) {
        angles = localViewAngles;
    } else if (dead && !deathView) {
        angles = zkAngles(DEAD_EYE_PITCH, localViewAngles.yaw, DEAD_EYE_ROLL);
    } else {
        const zkAngles converted = CommandAngles(cmd);
        const zkAngles& delta = GetDeltaViewAngles();
        angles.yaw = Normalize180(converted.yaw + delta.yaw);
        if ((cmd.buttons & BUTTON_MLOOK) != 0) {
            angles.pitch = Normalize180(converted.pitch + delta.pitch);
            angles.roll = Normalize180(converted.roll + delta.roll);
            commandAngles = converted;
        } else {
            const float now = static_cast<float>(gameLocal.time);
            angles.pitch = now < centerView.startTime + centerView.duration ? centerView.ValueAt(now)
                                                                              : localViewAngles.pitch;
            angles.roll = localViewAngles.roll;
        }
    }
    if (noclip) {
        angles.pitch = std::clamp(angles.pitch, -NOCLIP_PITCH_LIMIT, NOCLIP_PITCH_LIMIT);
    } else if (deathView) {
        angles.pitch = std::clamp(angles.pitch, -DEATH_VIEW_PITCH_LIMIT, DEATH_VIEW_PITCH_LIMIT);
    } else {
        angles.pitch = std::clamp(angles.pitch, pm_minviewpitch.GetFloat(), pm_maxviewpitch.GetFloat());
    }
    if (!noclip && boundViewLimited) {
        if (const zkEntity* master = GetBindMaster(); master != nullptr) {
            const float masterYaw = Normalize360(master->GetPhysics()->GetAxis()[0].ToYaw());
            const float offset = Normalize180(angles.yaw - masterYaw);
            angles.yaw = Normalize180(masterYaw + std::clamp(offset, -boundYawLimit, boundYawLimit));
        }
    }
    // Against the command the angles came from: a vehicle reads its pilot's new
    // command before he takes it, and a delta kept against the old one would
    // add the command's turn again on the next frame.
    UpdateDeltaViewAnglesFor(angles, cmd);
    loggedViewAngles[gameLocal.frameNumber & (LOGGED_VIEW_ANGLES - 1)] = angles;
    return angles;
}

// ---- bob, landing dip and kick ----

void wqPlayer::UpdateViewBob() {
    const zkVec3 up = cameraInterpolator.GetCurrentUp();
    zkVec3 velocity = physicsObj.GetLinearVelocity() - movePushVelocity;
    velocity -= up * (velocity * up);
    xyspeed = velocity.Length();

    if (gameLocal.isClient && !IsSeenFromLocalView()) {
        viewBobAngles.Zero();
        return;
    }
    const bool crouched = physicsObj.IsCrouching();
    if (!physicsObj.HasGroundContacts() || (gameLocal.isMultiplayer && spectating) ||
        (usercmd.forwardmove == 0 && usercmd.rightmove == 0) || xyspeed <= BOB_STILL_SPEED) {
        bobFoot = 0;
        bobFrac = 0.0f;
        bobCycle = 0;
    } else {
        const float bobMove = crouched ? pm_crouchbob.GetFloat()
                                       : (1.0f - runFraction) * pm_walkbob.GetFloat() +
                                             runFraction * pm_runbob.GetFloat();
        bobCycle = static_cast<int>(bobMove * 16.0f + static_cast<float>(bobCycle)) % BOB_CYCLE_STEPS;
        bobFoot = bobCycle / BOB_HALF_CYCLE;
        bobFrac = std::fabs(std::sin(static_cast<float>(bobCycle % BOB_HALF_CYCLE) / 127.0f * zkMath::PI));
    }

    viewBobAngles.Zero();
    const zkMat3 axis = viewAngles.ToMat3();
    viewBobAngles.pitch += (velocity * axis[0]) * pm_runpitch.GetFloat();
    viewBobAngles.roll -= (velocity * axis[1]) * pm_runroll.GetFloat();
    const float speed = std::max(xyspeed, BOB_MIN_SPEED);
    const float crouchScale = crouched ? BOB_CROUCH_SCALE : 1.0f;
    viewBobAngles.pitch += pm_bobpitch.GetFloat() * bobFrac * speed * crouchScale;
    float roll = pm_bobroll.GetFloat() * bobFrac * speed * crouchScale;
    if (bobFoot == 1) {
        roll = -roll;
    }
    viewBobAngles.roll += roll;
    viewBob = ApplyViewShake(AdjustVectorScaled(vec3Zero, 1.0f));
}

zkVec3 wqPlayer::ApplyViewShake(const zkVec3& vector) {
    if (bobUp > 0.0f && usercmd.forwardmove == 0 && usercmd.rightmove == 0) {
        bobUp *= 1.0f - static_cast<float>(gameLocal.time - bobUpTime) / BOB_UP_DECAY_MS;
        bobUp = std::max(bobUp, 0.0f);
    } else {
        bobUpTime = gameLocal.time;
        bobUp = std::min(xyspeed * bobFrac * pm_bobup.GetFloat(), BOB_UP_MAX);
    }
    return vector - cameraInterpolator.GetCurrentUp() * bobUp;
}

zkVec3 wqPlayer::AdjustVectorScaled(const zkVec3& vector, float scale) const {
    const int elapsed = gameLocal.time - landTime;
    float dip = 0.0f;
    if (elapsed < LAND_DEFLECT_MS) {
        dip = static_cast<float>(elapsed) / static_cast<float>(LAND_DEFLECT_MS);
    } else if (elapsed < LAND_DEFLECT_MS + LAND_RETURN_MS) {
        dip = static_cast<float>(LAND_DEFLECT_MS + LAND_RETURN_MS - elapsed) / static_cast<float>(LAND_RETURN_MS);
    }
    if (elapsed < 0) {
        dip = 0.0f;
    }
    return vector + cameraInterpolator.GetCurrentUp() * (static_cast<float>(landChange) * dip * scale);
}

// ---- eye and weapon placement ----

void wqPlayer::GetEyeTransform(zkVec3& origin, zkMat3& axis) const {
    if (IsDead() && !gameLocal.isMultiplayer) {
        axis = zkAngles(DEAD_EYE_PITCH, viewAngles.yaw, DEAD_EYE_ROLL).ToMat3();
        origin = GetEyePosition();
        return;
    }
    const float nodalZ = g_viewNodalZ.GetFloat();
    origin = OrientPoint(zkVec3(g_viewNodalX.GetFloat(), nodalZ, nodalZ + GetEyeHeight())) + viewBob;
    const zkAngles angles = localViewAngles + viewBobAngles + KickAngles();
    axis = OrientAxis(angles.ToMat3());
}

void wqPlayer::GetOriginViewAxis(zkVec3& origin, zkMat3& axis) const {
    axis = OrientAxis(localViewAxis);
    const zkMat3& body = GetPhysics()->GetAxis();
    origin = cameraInterpolator.GetCurrentPosition() + body[0] * g_gunX.GetFloat() + body[1] * g_gunY.GetFloat() +
             body[2] * g_gunZ.GetFloat();
}

void wqPlayer::OffsetThirdPersonView(float angle, float range, float height, bool clip) {
    (void)clip;
    zkAngles angles = localViewAngles;
    const bool piloting = IsPiloting();
    if (angle != 0.0f) {
        angles.pitch = 0.0f;
    } else if (angles.pitch > THIRD_PERSON_PITCH_LIMIT && !piloting) {
        angles.pitch = THIRD_PERSON_PITCH_LIMIT;
    }
    const zkMat3 axis = OrientAxis(angles.ToMat3() * zkAngles(0.0f, angle, 0.0f).ToMat3());
    const zkVec3 focus = piloting ? GetPhysics()->GetOrigin() + axis[2] * (GetEyeHeight() + height)
                                  : GetEyePosition() + GetOrientation()[2] * height;
    if (!noclip) {
        // Made on first use, after any restored trace models are back.
        if (cameraClipModel == nullptr) {
            cameraClipModel = new zkClipModel(zkTraceModel(cameraClipBox));
            cameraClipModel->SetOwner(this);
        }
        const int mask = gameLocal.isMultiplayer ? CAMERA_MASK_MULTIPLAYER : CAMERA_MASK_SINGLE_PLAYER;
        const zkEntity* ignored = piloting ? static_cast<const zkEntity*>(GetVehicleInterface()->GetVehicle())
                                           : this;
        traceResult_t trace;
        gameLocal.clip.Translation(trace, focus, focus - axis[0] * range, cameraClipModel, mat3Identity, mask,
                                   ignored);
        range *= trace.fraction;
    }
    renderView->viewOrigin = focus - axis[0] * range;
    renderView->viewAxis = axis;
    renderView->viewNumber = 0;
}

// ---- field of view ----

float wqPlayer::CalcPlayerFov(bool honorZoom) {
    const float now = static_cast<float>(gameLocal.time);
    float fov;
    if (deathWalkFov > 0.0f && !IsZoomedWeapon()) {
        fov = deathWalkFov;
    } else if (IsDeathWalking()) {
        fov = spawnArgs.GetFloat("deathwalkFOV", "90");
    } else if (pm_thirdPerson.GetBool()) {
        fov = g_fov.GetFloat();
    } else if (inCinematic) {
        fov = cinematicFov.ValueAt(now);
    } else if (IsZoomedWeapon()) {
        // A scoped weapon holds the zoom ramp's end after the ramp, with or without the zoom button.
        fov = fovInterp.ValueAt(now);
    } else {
        // The base player's own rules: its effect and fixed fields of view, zoom and the ramp.
        fov = zkPlayer::CalcPlayerFov(honorZoom);
    }
    return std::clamp(fov, MIN_FOV, MAX_FOV);
}

void wqPlayer::Event_SetCinematicFOV(float fov, float accel, float decel, float duration) {
    const float now = static_cast<float>(gameLocal.time);
    if (duration <= 0.0f) {
        cinematicFov.Init(now, 0.0f, 0.0f, 0.0f, cinematicFov.GetEndValue(), fov);
        return;
    }
    const float start = cinematicFov.ValueAt(now);
    cinematicFov.Init(now, std::trunc(accel * MS_PER_SECOND), std::trunc(decel * MS_PER_SECOND),
                      std::trunc(duration * MS_PER_SECOND), start, fov);
}

// ---- view queries ----

bool wqPlayer::IsFollowedByLocalSpectator() const {
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    return local != nullptr && local != this && local->spectating && local->spectator == entityNumber;
}

bool wqPlayer::IsLocalPlayer() const { return gameLocal.GetLocalPlayer() == this; }

void wqPlayer::CalculateRenderView() {
    zkPlayer::CalculateRenderView();
    if (renderView != nullptr) {
        renderView->spiritView = IsSpiritOrDeathWalking();
    }
}

bool wqPlayer::IsSeenFromLocalView() const { return IsLocalPlayer() || IsFollowedByLocalSpectator(); }

// The kick spring moves by the time since its last step, so asking twice in a frame gives the same angles.
zkAngles wqPlayer::KickAngles() const {
    return const_cast<wqPlayerView&>(playerView).ComputeKickAngles(kickSpring, kickDamping);
}

// A zoomed zoomable weapon keeps its own field of view.
bool wqPlayer::IsZoomedWeapon() const {
    const wqWeapon* held = GetWeapon();
    return held != nullptr && held->IsType(wqWeaponZoomable::Type) &&
           static_cast<const wqWeaponZoomable*>(held)->IsZoomed();
}
