/*
 * Drives the player through its tic: Think takes the user command, evaluates the controls, moves
 * the body through the player physics and then derives movement flags, view and weapon from where
 * the body ended up. SpawnToPoint leaves the spawn angles pending, and the first Think after the
 * game has left its starting state applies them. While a vehicle is set, Think does not move the
 * body. The bot class inherits all of this and adds only the set-up of its client slot at spawn.
 */
#include "game/standins/Player.h"

#include <algorithm>
#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkPlayer, wqPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPlayer, wqArtificialPlayer)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkActor, wqSpiritProxy)
ZK_END_CLASS

namespace {
// User commands carry angles in 65536 steps a turn.
constexpr float COMMAND_ANGLE_TO_DEGREES = 360.0f / 65536.0f;
}  // namespace

void wqPlayer::Spawn() {
    // The body is placed: the model stands with it before the first move (and in a save taken before one).
    UpdateFromPhysics(false);
    SetUpCameraInterpolator();
}

void wqPlayer::SetUpCameraInterpolator() {
    cameraInterpolator.SetOwner(this);
    cameraInterpolator.SetInterpolationTypeAndRate(p_camRotRateScale.GetFloat(), wqCameraInterpolator::INTERP_SINE);
    // The third row of the view's axis is its up vector. With yaw left out, a level view gives (0,
    // 0, 1) whatever its heading.
    const zkVec3 up = zkAngles(viewAngles.pitch, 0.0f, viewAngles.roll).ToMat3()[2];
    cameraInterpolator.Reset(physicsObj.GetOrigin(), up, GetViewHeight());
}

void wqPlayer::SpawnToPoint(const zkVec3& origin, const zkAngles& angles) {
    Init();
    physicsObj.SetOrigin(origin);
    physicsObj.SetLinearVelocity(vec3Zero);
    spawnAngles = angles;
    // Keeps the angles pending, so Think sets the view to them once more.
    spawnAnglesSet = false;
    SetViewAngles(angles);
    UpdateFromPhysics(false);
}

void wqPlayer::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) {
    // The body stays upright (its axis follows gravity): the angles turn the view alone, which the body's axis
    // would otherwise turn a second time.
    zkEntity::Teleport(origin, zkAngles(0.0f, 0.0f, 0.0f), destination);
    SetViewAngles(angles);
    // The teleporter passed through; leaving it places the player at its exit.
    if (destination != nullptr) {
        teleportEntity = gameLocal.HandleOf(destination);
    }
}

void wqPlayer::Think() {
    UpdateLagStatus();
    TakeUserCommand();
    // Runs once per SpawnToPoint, after the tic's command was taken. Copying the flags leaves no
    // difference between oldFlags and the command at that point.
    if (!spawnAnglesSet && gameLocal.GetGameState() != GS_STARTING) {
        spawnAnglesSet = true;
        SetViewAngles(spawnAngles);
        oldFlags = usercmd.flags;
    }
    if (g_dragEntity.GetBool()) {
        dragEntity.Update(this);
    }
    EvaluateControls();
    if (!IsActiveAF()) {
        UpdateLegsAndAim();
    }
    // Skipping Move also skips its trigger touching and its updates of eye height, xyspeed and the
    // script's ground, crouch, ladder and jump flags.
    if (!IsPiloting()) {
        Move();
    }
    UpdateInventoryNotices();
    UpdateHudLocation();
    UpdateMovementFlags();
    CalculateFirstPersonView();
    CalculateRenderView();
    UpdateWeapon();
    UpdatePlayerIcons();
}

void wqPlayer::UpdateViewAngles() {
    for (int i = 0; i < 3; i++) {
        // A command angle of 16384 gives 16384 * 360 / 65536 = 90 degrees, to which that axis's
        // delta is added.
        viewAngles[i] = static_cast<float>(usercmd.viewAngles[i]) * COMMAND_ANGLE_TO_DEGREES + deltaViewAngles[i];
    }
    viewAngles.pitch = std::clamp(viewAngles.pitch, pm_minviewpitch.GetFloat(), pm_maxviewpitch.GetFloat());
    // The mask turns the log into a ring indexed by frame, which works only while
    // LOGGED_VIEW_ANGLES is a power of two.
    loggedViewAngles[gameLocal.frameNumber & (LOGGED_VIEW_ANGLES - 1)] = viewAngles;
}

bool wqPlayer::IsPositionNearEye(const zkVec3& position) const {
    // Exactly 1 switches the test off, since the comparison below would then accept only positions
    // straight ahead. A cosine of 0.5 accepts directions up to 60 degrees off the view.
    if (viewConeCosine == 1.0f) {
        return true;
    }
    zkVec3 toPosition = position - GetEyePosition();
    toPosition.Normalize();
    return toPosition * viewAngles.ToForward() >= viewConeCosine;
}

// The order sets the precedence: noclip wins over spectating, and both win over death, so a dead
// player with noclip still moves as PM_NOCLIP.
int wqPlayer::MovementTypeNow() const {
    if (noclip) {
        return PM_NOCLIP;
    }
    if (spectating) {
        return PM_SPECTATOR;
    }
    return IsDead() ? PM_DEAD : PM_NORMAL;
}

// Input and limits must be set before Evaluate, which uses them; eye height, speed and script
// flags are read after it, so they describe the finished move.
void wqPlayer::Move() {
    physicsObj.SetPlayerInput(usercmd, viewAngles);
    physicsObj.SetMaxStepHeight(pm_stepsize.GetFloat());
    physicsObj.SetMaxJumpHeight(pm_jumpheight.GetFloat());
    physicsObj.SetMovementType(MovementTypeNow());
    cameraInterpolator.SetInterpolationTypeAndRate(p_camRotRateScale.GetFloat(), wqCameraInterpolator::INTERP_SINE);
    // The render entity and with it the visibility areas follow the moved body.
    if (physicsObj.Evaluate(gameLocal.time - gameLocal.previousTime, gameLocal.time)) {
        UpdateFromPhysics(false);
    }
    SetEyeHeight(physicsObj.IsCrouching() ? pm_crouchviewheight.GetFloat() : pm_normalviewheight.GetFloat());
    physicsObj.SetOwnerWallWalkCopy(physicsObj.IsWallWalking());
    // The view bob is not built; the horizontal speed it would keep is.
    const zkVec3& velocity = physicsObj.GetLinearVelocity();
    xyspeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    SetScriptFlag(AI_ONGROUND, physicsObj.HasGroundContacts() ? 1.0f : 0.0f);
    SetScriptFlag(AI_CROUCH, physicsObj.IsCrouching() ? 1.0f : 0.0f);
    SetScriptFlag(AI_ONLADDER, physicsObj.OnLadder() ? 1.0f : 0.0f);
    SetScriptFlag(AI_JUMP, physicsObj.HasJumped() ? 1.0f : 0.0f);
    UpdateAASLocations();
    TouchTriggers();
}

void wqPlayer::PrintHandInfo() const {
    const zkEntity* carried = GetWeaponEntity();
    gameLocal.Printf("Weapon: %p Class: %s  State: %d\n", static_cast<const void*>(carried),
                     carried != nullptr ? carried->GetClassname() : "", 0);
}

// Restore reads these three values back in the same order, so both methods must change together.
void wqPlayer::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(spiritWalking);
    savefile->WriteInt(stateBits);
    savefile->WriteFloat(GetEyeHeight());
}

void wqPlayer::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(spiritWalking);
    savefile->ReadInt(stateBits);
    float eyeHeight = 0.0f;
    savefile->ReadFloat(eyeHeight);
    SetEyeHeight(eyeHeight);
}

void wqArtificialPlayer::Spawn() {
    if (entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    zkDict info;
    zkGameLocal::SetDefaultUserInfo(info, entityNumber);
    gameLocal.SetClientUserInfo(entityNumber, info, gameLocal.isClient, false);
}
