// The monster's frame: vehicle driving, turning with a throttled turn
// direction for the script, the movement of its move type, fall damage,
// falling after a delay without ground, wall walking on the wall-walk
// matter, the boss bar and the development displays.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/TraceResult.h"
#include "framework/input/UsercmdGen.h"
#include "game/actors/AFEntity.h"
#include "game/anim/AnimTypes.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/spirit/DeathProxies.h"
#include "ui/UserInterface.h"

namespace {

// Below this yaw difference the turn counts as finished.
constexpr float TURN_SNAP_DEGREES = 0.01f;
constexpr float INITIAL_WALLWALK_TRACE = 100.0f;
// Compared with a squared length, so it means a speed of 2 units per second.
constexpr float RESTING_SPEED_SQR = 4.0f;
constexpr int FALL_BLEND_FRAMES = 4;
constexpr float DEBUG_TEXT_SCALE = 0.75f;

// Turns debug text towards the local player's view; without a local player the text gets the
// identity axis.
zkMat3 LocalViewAxis() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    return player != nullptr ? player->firstPersonViewAxis : mat3Identity;
}

}  // namespace

// Runs one frame in a fixed order: drive or turn, move and run the script, push touching entities,
// animate and present, then judge the results. Fall damage, falling and wall walking come after
// the movement because they look at the contacts, velocity and position it left behind. With
// ai_skipThink set nothing happens at all, not even physics.
void wqMonsterAI::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    if (GetPhysics() != &physicsObj && !IsActiveAF()) {
        // A body whose spawn stopped before its physics was set up only runs the AI's own frame; a
        // ragdoll runs the whole frame, so that its boss bar, for one, follows it into death.
        zkAI::Think();
        return;
    }
    // Both are copied before anything moves, since CheckFallDamage compares them with the state
    // after the movement.
    const zkVec3 startOrigin = physicsObj.GetOrigin();
    const zkVec3 startVelocity = physicsObj.GetLinearVelocity();
    // The landing test compares this frame's ground with the last one's.
    physicsObj.SetWasOnGround(physicsObj.OnGround());
    // General thinking includes the movement, so the physics-only branch is an alternative and not
    // an addition; running both would move the body twice in a frame.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        DriveVehicle();
        CheckEnemyAlive();
        if (!InVehicle()) {
            TurnAndTurnDirection();
        }
        ThinkMovement();
        ClearFrameScriptFlags();
    } else if ((thinkFlags & THINK_PHYSICS) != 0) {
        RunPhysics();
    }
    TickAndPushTouching();
    // A hidden monster that may still move has its animations serviced here for the span between
    // the last frame and this one.
    if (IsHidden() && allowHiddenMovement) {
        animator.ServiceAnims(gameLocal.previousTime, gameLocal.time);
    }
    UpdateMuzzleFlash();
    UpdateAnimation();
    EmitJointParticles();
    PostThinkHook();
    PresentRenderEntity();
    UpdateDamageEffects();
    LinkCombatModel();
    CheckFallDamage(startOrigin, startVelocity);
    DrawNoAASMarker();
    CheckFalling();
    CheckWallWalk();
    UpdateBossBar();
    DrawBrainDebug();
}

namespace {
constexpr int8_t VEHICLE_AXIS_MOVE = 64;

// Half speed along one axis: the first flag forward, else the second back.
int8_t AxisMove(bool positive, bool negative) {
    // With both flags set the positive one wins and gives 64; with neither the axis is 0. Negating
    // an int8_t yields an int, hence the cast back.
    return positive ? VEHICLE_AXIS_MOVE : (negative ? static_cast<int8_t>(-VEHICLE_AXIS_MOVE) : 0);
}
}  // namespace

// Turns the script's movement and attack flags into a user command, as if a player sat at the
// controls. It runs before ThinkMovement runs the script, so the flags are those left from
// earlier. Both the script flag and the real vehicle state must agree that the monster is a pilot.
void wqMonsterAI::DriveVehicle() {
    if (!ScriptInVehicle() || !InVehicle()) {
        return;
    }
    // Zeroed first, so every field not set below is neutral.
    userCommand_t cmd{};
    cmd.buttons = static_cast<uint8_t>((AI_VEHICLE_ATTACK.Get() ? BUTTON_ATTACK : 0) |
                                       (AI_VEHICLE_ALT_ATTACK.Get() ? BUTTON_ATTACK_ALT : 0));
    cmd.forwardmove = AxisMove(AI_FORWARD.Get(), AI_BACKWARD.Get());
    cmd.rightmove = AxisMove(AI_STRAFE_RIGHT.Get(), AI_STRAFE_LEFT.Get());
    cmd.upmove = AxisMove(AI_UPWARD.Get(), AI_DOWNWARD.Get());
    pilotInterface.SetCommand(&cmd, nullptr);
    // The answer goes back to the script through its own flag.
    AI_SHUTTLE_DOCKED.Set(pilotInterface.IsVehicleDocked());
}

// Drops a dead enemy before movement and script use it this frame. For a spirit proxy the test is
// the local player's AI_DEAD flag and not the proxy's health; without a local player the proxy
// stays the enemy.
void wqMonsterAI::CheckEnemyAlive() {
    zkEntity* current = GetEnemy();
    if (current == nullptr) {
        return;
    }
    if (current->IsType(wqSpiritProxy::Type)) {
        zkPlayer* player = gameLocal.GetLocalPlayer();
        if (player != nullptr && player->ScriptFlag(zkPlayer::AI_DEAD) != 0.0f) {
            EnemyDead();
        }
    } else if (current->health < 1) {
        EnemyDead();
    }
}

// Maps any angle into the range above -180 up to and including 180. So 190 becomes -170, and -190
// becomes 170; both 180 and -180 give 180.
float wqMonsterAI::Normalize180(float degrees) {
    float angle = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so negative angles are first lifted into 0 to 360.
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle > 180.0f ? angle - 360.0f : angle;
}

// Applies the pending view change to both yaws, so the remaining turn between them stays the same,
// and then tells the script which way the monster still has to turn. The view axis follows every
// frame; the script's direction is refreshed only after the interval, and keeps its last value in
// between.
void wqMonsterAI::TurnAndTurnDirection() {
    const float deltaYaw = deltaViewAngles.yaw;
    currentYaw += deltaYaw;
    idealYaw = Normalize180(idealYaw + deltaYaw);
    // Cleared once used, or the same change would be added again next frame.
    deltaViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
    if (gameLocal.time <= nextTurnDirTime) {
        return;
    }
    float direction = 0.0f;
    if (turn_rate != 0.0f) {
        // Normalizing the difference picks the short way round: current 10 and ideal 350 give
        // -340, which becomes 20 and so direction 1; the reverse gives -20 and direction -1. A
        // turn_rate of zero skips this and reports 0.
        const float d = Normalize180(currentYaw - idealYaw);
        if (std::fabs(d) < TURN_SNAP_DEGREES) {
            currentYaw = idealYaw;
        } else {
            direction = d < 0.0f ? -1.0f : 1.0f;
        }
    }
    AI_TURN_DIR.Set(direction);
    nextTurnDirTime = gameLocal.time + TURN_DIR_INTERVAL_MS;
}

// Chooses one path per frame: cinematic, hidden, vehicle or ordinary movement. In a cinematic only
// physics runs and the script is not run here. A hidden monster that may not move still runs its
// script, which is how it can react and show itself again.
void wqMonsterAI::ThinkMovement() {
    if (numCinematics != 0) {
        if (!IsHidden() && torsoAnim.AnimDone(0)) {
            AdvanceCinematic();
        }
        RunPhysics();
        return;
    }
    if (IsHidden() && !allowHiddenMovement) {
        RunScriptAndAnimState();
        return;
    }
    if (InVehicle()) {
        UpdateEnemyPosition();
        RunScriptAndAnimState();
        FlyMove();
        return;
    }
    walkIK.ClearJoints();
    // Emptied before the move, so that SendTouchEvents at the end reports only what was touched in
    // this frame.
    physicsObj.SetNumTouchEntities(0);
    if (move.type != MOVEMODE_DEAD) {
        UpdateEnemyPosition();
    }
    RunScriptAndAnimState();
    // Chatter and blinking depend on the result of the move; touch events are sent either way.
    if (MoveByType()) {
        UpdateChatter();
        CheckBlink();
    }
    SendTouchEvents();
}

bool wqMonsterAI::HeldByTractor() const { return entityFlags.tractorHeld; }

// Watches for lost ground and switches the script into and out of falling. Dead, hidden or
// tractor-held monsters and those without canFall are skipped entirely, so their lastGroundTime is
// not refreshed.
void wqMonsterAI::CheckFalling() {
    if (AI_DEAD.Get() || !canFall || IsHidden() || HeldByTractor()) {
        return;
    }
    const zkVec3& velocity = physicsObj.GetLinearVelocity();
    // Near standstill counts as ground too, so a body at rest without a contact does not start to
    // fall.
    if (physicsObj.GetNumContacts() > 0 || velocity.LengthSqr() < RESTING_SPEED_SQR) {
        lastGroundTime = gameLocal.time;
        if (AI_FALLING.Get()) {
            AI_FALLING.Set(false);
            // Landing uses up the permission and puts the script back into its idle state, with
            // the animation prefix cleared.
            canFall = false;
            SetState(IDLE_STATE);
            animPrefix = "";
        }
        return;
    }
    // The delay must be exceeded: with ground last seen at 1000 and a fallDelay of 200, the fall
    // starts at 1201 and not at 1200. Subtracting in 64 bits keeps the difference from overflowing
    // an int. A ragdoll is left out, since its body is not posed by these animation states.
    if (!AI_FALLING.Get() && !IsActiveAF() && velocity.LengthSqr() > 0.0f &&
        static_cast<int64_t>(gameLocal.time) - lastGroundTime > fallDelay) {
        AI_FALLING.Set(true);
        SetState(EMPTY_STATE);
        SetAnimState(ANIMCHANNEL_TORSO, "Torso_Fall", FALL_BLEND_FRAMES);
        SetAnimState(ANIMCHANNEL_LEGS, "Legs_Fall", FALL_BLEND_FRAMES);
    }
}

// Looks a short way along the current gravity, so a monster on a wall or ceiling checks the
// surface under its own feet.
void wqMonsterAI::CheckWallWalk() {
    if (!canWallWalk || HeldByTractor()) {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    traceResult_t trace;
    gameLocal.clip.Translation(trace, origin, origin + physicsObj.GetGravityNormal() * WALLWALK_TRACE, nullptr,
                               mat3Identity, physicsObj.GetClipMask(), this);
    if (trace.fraction < 1.0f && gameLocal.GetMatterTypeForTrace(trace, "wallwalk") == MATTER_WALLWALK) {
        // Gravity pulls into the surface: a ceiling with normal (0, 0, -1) gives gravity pointing
        // straight up.
        physicsObj.SetGravity(-trace.c.normal * STANDARD_GRAVITY);
        AI_WALLWALK.Set(true);
    } else if (AI_WALLWALK.Get()) {
        physicsObj.SetGravity(zkVec3(0.0f, 0.0f, -STANDARD_GRAVITY));
        AI_WALLWALK.Set(false);
    }
}

// Puts a monster that was placed with a rotation onto the wall-walk surface behind its feet. It
// needs a rotation other than identity, a visible living monster and a wall-walk hit within the
// trace; otherwise the pose is left alone.
void wqMonsterAI::InitialWallwalk() {
    if (IsHidden()) {
        return;
    }
    zkMat3 rotation;
    spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation);
    if (rotation == mat3Identity) {
        return;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    traceResult_t trace;
    gameLocal.clip.Translation(trace, origin, origin - rotation[2] * INITIAL_WALLWALK_TRACE, nullptr, mat3Identity,
                               physicsObj.GetClipMask(), this);
    if (trace.fraction >= 1.0f || health <= 0 ||
        gameLocal.GetMatterTypeForTrace(trace, "wallwalk") != MATTER_WALLWALK) {
        return;
    }
    walkIK.DisableAll();
    // One unit off the hit point along the monster's own up axis, so it does not start inside the
    // surface.
    physicsObj.SetOrigin(trace.endpos + rotation[2]);
    physicsObj.SetAxis(rotation);
    viewAxis = rotation;
    renderEntity.axis = rotation;
    physicsObj.SetGravity(-trace.c.normal * STANDARD_GRAVITY);
    physicsObj.SetClipModelAxis();
    // Taken after gravity was turned, because the yaw has to be measured in the frame of the new
    // surface. The dot products below express the model's forward direction in that frame.
    const zkMat3 gravityAxis = GravityAxis();
    const zkVec3 forward = rotation[0];
    const zkVec3 local(forward * gravityAxis[0], forward * gravityAxis[1], forward * gravityAxis[2]);
    idealYaw = Normalize180(local.ToYaw());
    // Both yaws start equal, so the monster does not begin with a turn.
    currentYaw = idealYaw;
}

void wqMonsterAI::UpdateBossBar() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (!bossBarShown || player == nullptr || player->hud == nullptr) {
        return;
    }
    const int maximum = GetMaxHealth();
    // 150 of 200 health gives 0.75. The casts avoid integer division, a maximum of zero gives an
    // empty bar, and the clamp below holds negative or excess health to 0 and 1.
    const float progress = maximum > 0 ? static_cast<float>(health) / static_cast<float>(maximum) : 0.0f;
    player->hud->SetStateFloat("progress", std::clamp(progress, 0.0f, 1.0f));
    player->hud->StateChanged(gameLocal.time);
    // The HUD runs on the newest time reached, which a client's prediction rerun does not wind back.
    player->hud->Redraw(gameLocal.RealClientTime());
}

// Marks a living monster that has the use_aas key but no navigation data. A noaas_warning of 0 in
// its spawn arguments turns the mark off; an absent key counts as 1.
void wqMonsterAI::DrawNoAASMarker() const {
    if (health <= 0 || !developer.GetBool() || !ai_showNoAAS.GetBool() || spawnArgs.FindKey("use_aas") == nullptr ||
        spawnArgs.GetInt("noaas_warning", "1") == 0 || aas != nullptr) {
        return;
    }
    RenderWorldDebugText(gameRenderWorld, "?", GetEyePosition() + zkVec3(0.0f, 0.0f, 12.0f), DEBUG_TEXT_SCALE,
                         DEBUG_YELLOW, LocalViewAxis());
}

// Stacks its texts above the eyes in steps of 20 units: enemy distance at 60, script state at 40,
// torso at 20, legs at 0 and the IK notice 20 below.
void wqMonsterAI::DrawBrainDebug() const {
    if (ai_debugBrain.GetInteger() <= 0 || IsHidden()) {
        return;
    }
    const zkMat3 view = LocalViewAxis();
    const zkVec3 eye = GetEyePosition();
    zkEntity* current = GetEnemy();
    if (current != nullptr && current->health > 0) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_WHITE, physicsObj.GetOrigin(), current->GetPhysics()->GetOrigin(),
                              10);
        const int distance = static_cast<int>((current->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length());
        RenderWorldDebugText(gameRenderWorld, FormatTemp("%i", distance), eye + zkVec3(0.0f, 0.0f, 60.0f),
                             DEBUG_TEXT_SCALE, DEBUG_YELLOW, view);
    }
    if (state != nullptr) {
        // Green means the body has a clip mask, red that the mask is zero.
        RenderWorldDebugText(gameRenderWorld, state->name.c_str(), eye + zkVec3(0.0f, 0.0f, 40.0f), DEBUG_TEXT_SCALE,
                             physicsObj.GetClipMask() != 0 ? DEBUG_GREEN : DEBUG_RED, view);
    }
    RenderWorldDebugText(gameRenderWorld, torsoAnim.stateName.c_str(), eye + zkVec3(0.0f, 0.0f, 20.0f), DEBUG_TEXT_SCALE,
                         DEBUG_YELLOW, view);
    RenderWorldDebugText(gameRenderWorld, legsAnim.stateName.c_str(), eye, DEBUG_TEXT_SCALE, DEBUG_YELLOW, view);
    if (!walkIK.IsInitialized()) {
        RenderWorldDebugText(gameRenderWorld, "ik disabled", eye - zkVec3(0.0f, 0.0f, 20.0f), DEBUG_TEXT_SCALE,
                             DEBUG_RED, view);
    }
}

// Prints a snapshot to the console. Area 0 is shown when there is no navigation data, and
// distances are cut to whole units. The second health number is the spawn argument, not
// GetMaxHealth.
void wqMonsterAI::PrintDebugInfo() const {
    const zkVec3& origin = physicsObj.GetOrigin();
    zkEntity* current = GetEnemy();
    if (current != nullptr) {
        const zkVec3& enemyOrigin = current->GetPhysics()->GetOrigin();
        gameLocal.Printf("  Enemy: %s\n", current->GetName());
        gameLocal.Printf("  Distance to Enemy: %d\n", static_cast<int>((enemyOrigin - origin).Length()));
        gameLocal.Printf("  Enemy Area: %i\n", aas != nullptr ? aas->AreaAtPoint(enemyOrigin) : 0);
        gameLocal.Printf("  Enemy Reachable: %s\n", AI_ENEMY_REACHABLE.Get() ? "yes" : "no");
        gameLocal.Printf("  Enemy Visible: %s\n", AI_ENEMY_VISIBLE.Get() ? "yes" : "no");
    } else {
        gameLocal.Printf("  Enemy: None\n");
    }
    gameLocal.Printf("  Current Area: %i\n", aas != nullptr ? aas->AreaAtPoint(origin) : 0);
    if (state != nullptr) {
        gameLocal.Printf("  State: %s\n", state->name.c_str());
    }
    gameLocal.Printf("  Health: %i/%i\n", health, spawnArgs.GetInt("health", "0"));
    gameLocal.Printf("  Torso State: %s\n", torsoAnim.stateName.c_str());
    gameLocal.Printf("  Legs State: %s\n", legsAnim.stateName.c_str());
    gameLocal.Printf("  IK: %s\n", walkIK.IsInitialized() ? "enable" : "disabled");
    gameLocal.Printf("  Turnrate: %f\n", turn_rate);
}
