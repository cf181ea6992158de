// The player's per-tic command intake: button masking, impulses, the
// scoreboard and respawn requests, stamina and walking speed, the legs'
// turn under the view with the aim blend, the script movement flags, and
// the delta view angles that tie the command's angles to the view.

#include <algorithm>
#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/AnimTypes.h"
#include "game/player/Player.h"
#include "game/anim/AnimBlend.h"
#include "game/specific/player/Player.h"

namespace {
// Multiplies the recovery rate while the player rests: at a pm_staminarate of 1, a second of rest
// gives back 1.25 stamina instead of 1.
constexpr float STILL_STAMINA_BONUS = 1.25f;
// A stamina threshold at or below this counts as none, which keeps AdjustSpeed from dividing by a
// value near zero.
constexpr float NO_THRESHOLD = 0.0001f;
constexpr float LEGS_SNAP_YAW = 45.0f;
constexpr float LEGS_SETTLED = 0.1f;
constexpr float LEGS_BLEND_NEW = 0.1f;
constexpr float LEGS_BLEND_OLD = 0.9f;
constexpr int RECENT_DAMAGE_MS = 500;
// A velocity component must pass this to count as moving that way.
constexpr float MOVING_SPEED = 20.01f;
constexpr float STILL_XY_SPEED = 5.0f;
constexpr float AIM_PITCH_RANGE = 90.0f;
constexpr int IMPULSE_SEQUENCE_BIT = 1;

// An angle reduced to [0, 360) and then to (-180, 180].
float Reduced180(float degrees) {
    // fmod keeps the sign of its input, so a negative remainder needs a full turn added before the
    // upper half is folded down: -358 becomes 2, 270 becomes -90, and 180 stays 180.
    float angle = std::fmod(degrees, 360.0f);
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle > 180.0f ? angle - 360.0f : angle;
}

float YawOf(float x, float y) { return Reduced180(zkVec3(x, y, 0.0f).ToYaw()); }
}  // namespace

userCommand_t zkPlayer::CurrentUserCommand() const {
    // A player spawned outside the client slots (a map or test placing one) has no commands.
    return entityNumber >= 0 && entityNumber < MAX_CLIENTS ? gameLocal.usercmds[entityNumber] : userCommand_t{};
}

void zkPlayer::TakeUserCommand() {
    // The old values must be saved before the new command overwrites them. The saved buttons are
    // the masked ones, so a press that was masked out never looks held, nor later released, to
    // EvaluateControls.
    oldFlags = usercmd.flags;
    oldButtons = usercmd.buttons;
    oldCmd = usercmd;
    usercmd = CurrentUserCommand();
    // The mask is narrowed by the raw buttons before it is applied. With mask 1 and buttons 3, the
    // player sees 2; once button 1 is released its mask bit drops, and the next press gets
    // through.
    buttonMask &= usercmd.buttons;
    usercmd.buttons &= static_cast<uint8_t>(~buttonMask);
}

void zkPlayer::ClientPredictionThink() {
    TakeUserCommand();
    walkIK.ClearJoints();
    // An impulse is signalled by a flip of the sequence bit, not by its number, so the same
    // impulse can be sent twice in a row. The new-frame test keeps a tic that is predicted again
    // from performing it again.
    if (gameLocal.isNewClientFrame && ((usercmd.flags ^ oldFlags) & IMPULSE_SEQUENCE_BIT) != 0) {
        PerformImpulse(usercmd.impulse);
    }
    scoreBoardOpen = (usercmd.buttons & BUTTON_SCORES) != 0 || forceScoreBoard;
    AdjustSpeed();
    UpdateViewAngles();
    if (!IsActiveAF()) {
        UpdateLegsAndAim();
    }
    // A lagged player is not moved by prediction, and neither is one in a vehicle; the rest of the
    // think still runs for both.
    if (!isLagged && !InVehicle()) {
        Move();
    }
    UpdateInventoryNotices();
    if (!spectating && !IsActiveAF()) {
        UpdateMovementFlags();
        UpdateAnimState();
        CheckBlink();
    }
    // Cleared only after UpdateAnimState, so that a pain flag set earlier can still be seen by the
    // animation state in this tic.
    SetScriptFlag(AI_PAIN, 0.0f);
    CalculateFirstPersonView();
    CalculateRenderView();
    if (!gameLocal.cinematicActive && GetWeaponEntity() != nullptr && health > 0 &&
        (!gameLocal.isMultiplayer || !spectating)) {
        UpdateWeapon();
    }
    UpdateDeathSkin(false);
    UpdateShadowSuppression();
    if (!gameLocal.cinematicActive) {
        UpdateAnimation();
    }
    if (gameLocal.isMultiplayer) {
        UpdatePlayerIcons();
    }
    PresentRenderEntity();
    UpdateDamageEffects();
    LinkCombatModel();
    if (gameLocal.isNewClientFrame && gameLocal.IsLocalClientEntity(this)) {
        playerView.UpdateShake();
    }
}

void zkPlayer::UpdateShadowSuppression() {
    const bool showShadow = gameLocal.isMultiplayer || g_showPlayerShadow.GetBool();
    // Zero hides the shadow from no view, so view numbers start at one: the player in slot 0 uses
    // 1.
    const int hiddenInView = showShadow ? 0 : entityNumber + 1;
    renderEntity.shadowHiddenInViewID = hiddenInView;
    renderEntity.shadowHiddenFromLightID = entityNumber + LIGHT_NUMBER_OFFSET;
    // An attached head has a render entity of its own and would keep casting a shadow if it were
    // not given the same values.
    if (zkAFAttachment* headEntity = GetHeadEntity(); headEntity != nullptr) {
        headEntity->renderEntity.shadowHiddenInViewID = hiddenInView;
        headEntity->renderEntity.shadowHiddenFromLightID = entityNumber + LIGHT_NUMBER_OFFSET;
    }
}

void zkPlayer::EvaluateControls() {
    if (IsDead()) {
        const bool attackReleased = (oldButtons & BUTTON_ATTACK) != 0 && (usercmd.buttons & BUTTON_ATTACK) == 0;
        // Letting go of attack asks for a respawn only after minRespawnTime; once maxRespawnTime
        // has passed the respawn is forced without any button.
        if ((minRespawnTime < gameLocal.time && attackReleased) || maxRespawnTime < gameLocal.time) {
            forceRespawn = true;
        }
    }
    if (forceRespawn && !gameLocal.isMultiplayer && !g_testDeath.GetBool()) {
        gameLocal.pendingSessionCommand = "died";
    }
    if (((usercmd.flags ^ oldFlags) & IMPULSE_SEQUENCE_BIT) != 0) {
        PerformImpulse(usercmd.impulse);
    }
    scoreBoardOpen = (usercmd.buttons & BUTTON_SCORES) != 0 || forceScoreBoard;
    // Marks the impulse as handled, so evaluating the same command again does not perform it
    // twice.
    oldFlags = usercmd.flags;
    AdjustSpeed();
    UpdateViewAngles();
}

void zkPlayer::AdjustSpeed() {
    float speed = pm_walkspeed.GetFloat();
    if (spectating || noclip) {
        speed = spectating ? pm_spectatespeed.GetFloat() : pm_noclipspeed.GetFloat();
        runFraction = 0.0f;
        physicsObj.SetSpeed(speed, pm_crouchspeed.GetFloat());
        return;
    }
    const bool moving = usercmd.forwardmove != 0 || usercmd.rightmove != 0;
    const bool running = !physicsObj.OnLadder() && (usercmd.buttons & BUTTON_RUN) != 0 && moving && usercmd.upmove >= 0;
    if (running) {
        // Running costs one stamina per second, in single player only and not while crouched.
        if (!gameLocal.isMultiplayer && !physicsObj.IsCrouching()) {
            stamina = std::max(stamina - GAME_FRAME_SECONDS, 0.0f);
        }
        const float threshold = pm_staminathreshold.GetFloat();
        if (pm_stamina.GetFloat() == 0.0f) {
            runFraction = 1.0f;
        } else if (threshold <= NO_THRESHOLD || stamina > threshold) {
            runFraction = stamina > threshold ? 1.0f : 0.0f;
        } else {
            // Below the threshold the run fades into a walk. With threshold 45 and stamina 9 the
            // fraction is 0.2, so a walk speed of 140 and a run speed of 220 give 156.
            runFraction = stamina / threshold;
        }
        speed = (1.0f - runFraction) * pm_walkspeed.GetFloat() + runFraction * pm_runspeed.GetFloat();
        physicsObj.SetSpeed(speed, pm_crouchspeed.GetFloat());
        return;
    }
    float rate = pm_staminarate.GetFloat();
    if (!moving && (!physicsObj.OnLadder() || usercmd.upmove == 0)) {
        rate *= STILL_STAMINA_BONUS;
    }
    stamina = std::min(stamina + GAME_FRAME_SECONDS * rate, pm_stamina.GetFloat());
    runFraction = 0.0f;
    physicsObj.SetSpeed(speed, pm_crouchspeed.GetFloat());
}

float zkPlayer::ViewYaw() const {
    return IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(this)->GetLocalViewAngles().yaw : viewAngles.yaw;
}

float zkPlayer::ViewPitch() const {
    return IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(this)->GetLocalViewAngles().pitch : viewAngles.pitch;
}

// Leg yaw is kept relative to the view, in degrees. Movement keys choose the ideal yaw, TurnLegs
// eases the real one towards it, and BlendAim then fits the torso and legs to the view's pitch.
void zkPlayer::UpdateLegsAndAim() {
    if (health < 0) {
        return;
    }
    const float yaw = ViewYaw();
    const float forward = usercmd.forwardmove;
    const float right = usercmd.rightmove;
    bool blend = true;
    if (!physicsObj.HasGroundContacts()) {
        idealLegsYaw = 0.0f;
        legsForward = true;
    } else if (forward < 0.0f) {
        // Both inputs are mirrored when backing up, so the legs point opposite to the travel: back
        // and right in equal parts gives 45, while forward and right gives -45.
        idealLegsYaw = YawOf(-forward, right);
        legsForward = false;
    } else if (forward > 0.0f) {
        idealLegsYaw = YawOf(forward, -right);
        legsForward = true;
    } else if (right != 0.0f && physicsObj.IsCrouching()) {
        // A crouched sidestep has no forward part, so the last legsForward decides which way the
        // legs slant.
        idealLegsYaw = YawOf(std::fabs(right), legsForward ? -right : right);
    } else {
        legsForward = true;
        if (right != 0.0f) {
            idealLegsYaw = 0.0f;
        } else {
            // Must be tested before the view's turn is subtracted, or that turn would itself count
            // as unsettled. Settled legs then stay planted in the world: a view turning from 10 to
            // 30 takes both yaws from 0 to -20 with no easing.
            const bool settled = std::fabs(idealLegsYaw - legsYaw) < LEGS_SETTLED;
            // Only the view's turn is wrapped: legs past 180 must still snap back the way the view turned.
            idealLegsYaw -= Reduced180(yaw - oldViewYaw);
            if (settled) {
                legsYaw = idealLegsYaw;
                blend = false;
            }
        }
    }
    if (!physicsObj.IsCrouching()) {
        legsForward = true;
    }
    // Stored on moving tics too, so that stopping does not apply all the turning done while
    // walking.
    oldViewYaw = yaw;
    TurnLegs(blend);
    BlendAim(ViewPitch());
}

void zkPlayer::TurnLegs(bool blend) {
    SetScriptFlag(AI_TURN_LEFT, 0.0f);
    SetScriptFlag(AI_TURN_RIGHT, 0.0f);
    // Legs left more than 45 degrees behind step round to face the view again. The flag tells the
    // script which way and lasts until the next call; blending is forced so that the legs ease
    // back instead of jumping.
    if (idealLegsYaw > LEGS_SNAP_YAW) {
        idealLegsYaw = 0.0f;
        SetScriptFlag(AI_TURN_RIGHT, 1.0f);
        blend = true;
    } else if (idealLegsYaw < -LEGS_SNAP_YAW) {
        idealLegsYaw = 0.0f;
        SetScriptFlag(AI_TURN_LEFT, 1.0f);
        blend = true;
    }
    if (blend) {
        // Each call closes a tenth of the gap: from 40 towards 0 the yaw goes to 36, then 32.4.
        legsYaw = idealLegsYaw * LEGS_BLEND_NEW + legsYaw * LEGS_BLEND_OLD;
    }
    if (hipJoint != -1) {
        animator.SetJointAxis(hipJoint, JMOD_WORLD, zkAngles(0.0f, legsYaw, 0.0f).ToMat3());
    }
}

void zkPlayer::BlendAim(float pitch) {
    const float b = pitch / AIM_PITCH_RANGE;
    for (int channel : {ANIMCHANNEL_TORSO, ANIMCHANNEL_LEGS}) {
        zkAnimBlend* anim = animator.CurrentAnim(channel);
        if (anim == nullptr) {
            continue;
        }
        // The three weights add up to 1 while the pitch stays within 90 degrees either way: 45
        // gives 0.5, 0.5 and 0, and -90 gives 0, 0 and 1.
        anim->SetSyncedAnimWeight(0, std::max(b, 0.0f));
        anim->SetSyncedAnimWeight(1, 1.0f - std::fabs(b));
        anim->SetSyncedAnimWeight(2, std::max(-b, 0.0f));
    }
}

void zkPlayer::UpdateMovementFlags() {
    // The velocity given by a pusher is taken out, so being carried along does not count as
    // walking.
    const zkVec3 velocity = physics->GetLinearVelocity() - physics->GetPushedLinearVelocity();
    const bool onGround = ScriptFlag(AI_ONGROUND) != 0.0f;
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    // For half a second after damage the flags follow the real motion, since a knock can move the
    // player against the keys; otherwise they follow the keys, provided the player is really
    // moving.
    if (gameLocal.time - lastDmgTime < RECENT_DAMAGE_MS) {
        const float along = velocity * viewAxis[0];
        const float side = velocity * viewAxis[1];
        forward = onGround && along > MOVING_SPEED;
        backward = onGround && along < -MOVING_SPEED;
        left = onGround && side > MOVING_SPEED;
        right = onGround && side < -MOVING_SPEED;
    } else if (xyspeed > STILL_XY_SPEED) {
        forward = onGround && usercmd.forwardmove > 0;
        backward = onGround && usercmd.forwardmove < 0;
        left = onGround && usercmd.rightmove < 0;
        right = onGround && usercmd.rightmove > 0;
    }
    SetScriptFlag(AI_FORWARD, forward ? 1.0f : 0.0f);
    SetScriptFlag(AI_BACKWARD, backward ? 1.0f : 0.0f);
    SetScriptFlag(AI_STRAFE_LEFT, left ? 1.0f : 0.0f);
    SetScriptFlag(AI_STRAFE_RIGHT, right ? 1.0f : 0.0f);
    // A pm_stamina of zero means stamina is not limited.
    const bool staminaLeft = pm_stamina.GetFloat() == 0.0f || stamina > pm_staminathreshold.GetFloat();
    SetScriptFlag(AI_RUN, (usercmd.buttons & BUTTON_RUN) != 0 && staminaLeft ? 1.0f : 0.0f);
    SetScriptFlag(AI_DEAD, health < 1 ? 1.0f : 0.0f);
}

void zkPlayer::UpdateDeltaViewAngles(const zkAngles& angles) { UpdateDeltaViewAnglesFor(angles, usercmd); }

void zkPlayer::UpdateDeltaViewAnglesFor(const zkAngles& angles, const userCommand_t& cmd) {
    zkAngles delta;
    for (int i = 0; i < 3; i++) {
        // The delta is what must be added to the command's angle to reach the wanted one: for 90
        // degrees with a command at 30 it is 60.
        delta[i] = angles[i] - static_cast<float>(cmd.viewAngles[i]) * COMMAND_ANGLE_TO_DEGREES;
    }
    SetDeltaViewAngles(delta);
}

void zkPlayer::SetViewAngles(const zkAngles& angles) {
    // Without a matching delta, the next view built from the command's angles would lose the
    // angles set here.
    UpdateDeltaViewAngles(angles);
    viewAngles = angles;
}
