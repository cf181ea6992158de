// The base code this layer refines is game/player/Player.cpp.

#include "game/specific/player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsg.h"
#include "collision/CollisionModel.h"
#include "game/actors/AFVehicle.h"
#include "game/GameCVars.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/entity/MatterTypes.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/doors/GameForceField.h"
#include "game/specific/doors/GameMovers.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/monsters/DeathWraith.h"
#include "game/specific/monsters/Hawk.h"
#include "game/entity/EntityEventDefs.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/Weapon.h"
#include "game/specific/zones/GravityZones.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Collision content bits of the player's body and of what it collides with.
constexpr int CONTENTS_DEAD_SINGLE_PLAYER = CONTENTS_CORPSE | CONTENTS_MONSTERCLIP;
constexpr int CLIP_MASK_SPECTATING = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_CORPSE;
constexpr int CLIP_MASK_DEAD = CLIP_MASK_SPECTATING | CONTENTS_FORCEFIELD;
constexpr int CLIP_MASK_NORMAL = CONTENTS_MASK_PLAYER_SOLID;
// A creature's rider counts as still below this squared horizontal speed.
constexpr float STILL_ON_ACTOR_SPEED_SQR = 0.1f;
constexpr float RIDER_SPEED_UP = 1.1f;
constexpr float JUMP_BOUNCE_UP = 200.0f;
constexpr float WALLWALK_CAMERA_RATE = 5.0f;
constexpr float DEFAULT_FOV = 90.0f;

// Angles as "pitch yaw roll".
const char* AnglesText(const zkAngles& angles) { return zkVec3(angles.pitch, angles.yaw, angles.roll).ToString(); }

}  // namespace

wqPlayer::wqPlayer() {
    progressBarInterp.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f);
    cinematicFov.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f, DEFAULT_FOV, DEFAULT_FOV);
    std::memset(&lighterLightParams, 0, sizeof(lighterLightParams));
    SetVehicleInterface(&vehicleInterfaceLocal);
}

wqPlayer::~wqPlayer() {
    if (vehicleInterfaceLocal.IsPiloting()) {
        if (wqVehicle* piloted = vehicleInterfaceLocal.GetVehicle(); piloted != nullptr) {
            piloted->EjectPilot();
        }
    }
    spiritWalking = false;
    // A player leaving a running server takes what it owns along: a spirit body left behind would stay in
    // the world for good, its spirit sound still playing. At a map's end everything goes anyway.
    if (gameLocal.GetGameState() == GS_RUNNING && !gameLocal.isClient) {
        RemoveCompanionEntities();
    }
    if (IsLighterOn() && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, lighterLight);
    }
    lighterLight = NO_LIGHT;
    SetVehicleInterface(nullptr);
    delete cameraClipModel;
}

// ---- movement ----

float wqPlayer::GetStepSize() const {
    return IsWallWalking() ? pm_wallwalkstepsize.GetFloat() : pm_stepsize.GetFloat();
}

void wqPlayer::ChooseMovementType(int& contents, int& movementType) const {
    if (noclip) {
        contents = 0;
        movementType = MOVE_NOCLIP;
    } else if (spectating) {
        contents = 0;
        movementType = MOVE_SPECTATOR;
    } else if (enteringDeathWalk) {
        contents = 0;
        movementType = MOVE_NORMAL;
    } else if (IsDead()) {
        contents = gameLocal.isMultiplayer ? 0 : CONTENTS_DEAD_SINGLE_PLAYER;
        movementType = MOVE_DEAD;
    } else if (gameLocal.cinematicActive || privateCameraView != nullptr || (frozen && !IsSpiritOrDeathWalking())) {
        contents = CONTENTS_BODY;
        movementType = MOVE_FROZEN;
    } else {
        contents = CONTENTS_BODY;
        movementType = MOVE_NORMAL;
    }
}

int wqPlayer::ClipMaskNow() const {
    if (spectating) {
        return CLIP_MASK_SPECTATING;
    }
    if (IsDead()) {
        return CLIP_MASK_DEAD;
    }
    return IsSpiritOrDeathWalking() ? CLIP_MASK_OUT_OF_BODY : CLIP_MASK_NORMAL;
}

float wqPlayer::EyeHeightNow() const {
    if (spectating) {
        return 0.0f;
    }
    if (IsDead()) {
        return pm_deadviewheight.GetFloat();
    }
    if (physicsObj.IsCrouching()) {
        return pm_crouchviewheight.GetFloat();
    }
    if (const zkEntity* master = GetBindMaster(); master != nullptr && master->IsType(zkAFEntity_Vehicle::Type)) {
        return 0.0f;
    }
    return pm_normalviewheight.GetFloat();
}

void wqPlayer::Move() {
    const zkVec3 oldOrigin = physicsObj.GetOrigin();
    const zkVec3 oldVelocity = physicsObj.GetLinearVelocity();
    movePushVelocity = physicsObj.GetPushedLinearVelocity();

    physicsObj.SetMaxStepHeight(GetStepSize());
    physicsObj.SetMaxJumpHeight(pm_jumpheight.GetFloat());
    int contents = 0;
    int movementType = MOVE_NORMAL;
    ChooseMovementType(contents, movementType);
    physicsObj.SetContents(contents);
    physicsObj.SetMovementType(movementType);
    physicsObj.SetClipMask(ClipMaskNow());
    physicsObj.SetDebugLevel(g_debugMove.GetBool());
    physicsObj.SetPlayerInput(usercmd, viewAngles);

    // Against the height last set, not the smoothed one: the smoothed height differs all through a blend (and
    // while a low ceiling shortens it), and setting it again each frame would restart the blend every frame.
    const float eyeHeight = EyeHeightNow();
    if (eyeHeight != zkActor::GetEyeHeight()) {
        SetEyeHeight(eyeHeight);
    }
    float cameraRate = p_camRotRateScale.GetFloat();
    const zkEntity* ground = GroundEntity();
    if (ground != nullptr && ground->IsType(wqMover::Type) &&
        gameLocal.GetMatterType(ground, physicsObj.GetGroundMaterial(), "wqPlayer::Move") == MATTER_WALLWALK) {
        cameraRate *= WALLWALK_CAMERA_RATE;
    }
    cameraInterpolator.SetInterpolationTypeAndRate(cameraRate, wqCameraInterpolator::INTERP_SINE);

    BecomeActive(THINK_PHYSICS);
    // Run for the whole team: the render entity and the visibility areas follow
    // the moved body, and what is bound to the player (the view model) follows it.
    RunPhysics();
    UpdateScriptMoveFlags();
    SlideOffActor();
    if (ScriptFlag(AI_JUMP) != 0.0f) {
        LogAcceleration(zkVec3(0.0f, 0.0f, JUMP_BOUNCE_UP));
    }
    const zkVec3& velocity = physicsObj.GetLinearVelocity();
    xyspeed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    UpdateViewBob();
    if (!noclip) {
        CrashLand(oldOrigin, oldVelocity);
    }
    UpdateAASLocations();

    const bool wallWalkingNow = IsWallWalking();
    if (!gameLocal.isClient && wallWalkingNow != wasWallWalking) {
        if (wallWalkingNow) {
            wallWalkSounds.StartSound(SOUND_CHANNEL_WALLWALK, SOUND_CHANNEL_WALLWALK_LOOP, false);
        } else {
            wallWalkSounds.StopSound(SOUND_CHANNEL_WALLWALK, SOUND_CHANNEL_WALLWALK_LOOP, false);
        }
    }
    wasWallWalking = wallWalkingNow;
    physicsObj.SetOwnerWallWalkCopy(wallWalkingNow);
}

// "AI_REALLYFALL": the base player keeps no landing threshold, so the rule that
// applies is the plain one: the player really falls exactly while it has no ground contact.
void wqPlayer::UpdateScriptMoveFlags() {
    if (noclip || gameLocal.cinematicActive) {
        SetScriptFlag(AI_CROUCH, 0.0f);
        SetScriptFlag(AI_ONGROUND, 0.0f);
        SetScriptFlag(AI_ONLADDER, 0.0f);
        SetScriptFlag(AI_JUMP, 0.0f);
        SetScriptFlag(AI_REALLYFALL, 1.0f);
        return;
    }
    const bool onGround = physicsObj.HasGroundContacts();
    SetScriptFlag(AI_CROUCH, physicsObj.IsCrouching() ? 1.0f : 0.0f);
    SetScriptFlag(AI_ONGROUND, onGround ? 1.0f : 0.0f);
    SetScriptFlag(AI_ONLADDER, physicsObj.OnLadder() ? 1.0f : 0.0f);
    SetScriptFlag(AI_JUMP, physicsObj.HasJumped() ? 1.0f : 0.0f);
    SetScriptFlag(AI_REALLYFALL, onGround ? 0.0f : 1.0f);
}

const zkEntity* wqPlayer::GroundEntity() const {
    if (!physicsObj.HasGroundContacts()) {
        return nullptr;
    }
    return gameLocal.GetTraceEntity(physicsObj.GetGroundTrace());
}

void wqPlayer::SlideOffActor() {
    const zkEntity* ground = GroundEntity();
    if (ground == nullptr || !ground->IsType(zkAI::Type)) {
        return;
    }
    const zkVec3& up = physicsObj.GetGravityNormal();
    const zkVec3 velocity = physicsObj.GetLinearVelocity();
    const zkVec3 horizontal = velocity - up * (velocity * up);
    if (horizontal.LengthSqr() < STILL_ON_ACTOR_SPEED_SQR) {
        const zkBounds& actorBounds = ground->GetPhysics()->GetAbsBounds();
        zkVec3 away = physicsObj.GetOrigin() - (actorBounds.min + actorBounds.max) * 0.5f;
        away -= up * (away * up);
        if (away.Normalize() == 0.0f) {
            away = zkVec3(1.0f, 0.0f, 0.0f);
        }
        physicsObj.SetLinearVelocity(away * pm_walkspeed.GetFloat());
    } else {
        physicsObj.SetLinearVelocity(velocity * RIDER_SPEED_UP);
    }
}

void wqPlayer::ResetGravity() {
    if (IsWallWalking() || spectating) {
        return;
    }
    zkEntity::ResetGravity();
    // Where the gravity taken back is a zone's, the zone's rule on turning holds, as for a player who walked in:
    // put there by a teleport, he would otherwise turn to its pull before the zone's entry could stop him, and a
    // zone that does not turn what is inside it would then hold his box tilted until he left.
    const wqGravityZoneBase* zone =
        wqUtils::GetLocalGravityZone(GetPhysics()->GetOrigin(), GetPhysics()->GetBounds(-1));
    physicsObj.SetReorientEnabled(zone == nullptr || zone->Reorients());
}

void wqPlayer::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    if (ent != nullptr && (ent->IsType(wqForceField::Type) || ent->IsType(wqDeathWraith::Type))) {
        zkAFEntity_Gibbable::ApplyImpulse(ent, id, point, impulse);
    }
}

void wqPlayer::SetEyeHeight(float height) {
    zkActor::SetEyeHeight(height);
    cameraInterpolator.SetTargetEyeHeight(height, wqCameraInterpolator::INTERP_FLAG_EYE_HEIGHT);
}

// ---- view ----

void wqPlayer::UpdateLegsAndAim() {
    if (InVehicle()) {
        return;
    }
    if (!boundViewLimited) {
        zkPlayer::UpdateLegsAndAim();
        return;
    }
    // Held by a bind controller: the body hangs still and the view may only nod so far.
    zkAngles local = localViewAngles;
    local.pitch = std::clamp(local.pitch, -boundPitchLimit, boundPitchLimit);
    if (local.pitch != localViewAngles.pitch) {
        SetViewAngles(local);
    }
    if (hipJoint != -1) {
        animator.SetJointAxis(hipJoint, JMOD_WORLD, mat3Identity);
    }
}

bool wqPlayer::IsPositionNearEye(const zkVec3& position) const {
    if (GetFovDot() == 1.0f) {
        return true;
    }
    zkVec3 toPosition = position - GetEyePosition();
    toPosition.Normalize();
    return toPosition * viewAngles.ToForward() >= GetFovDot();
}

bool wqPlayer::IsInViewConeFlat(const zkVec3& position) const {
    if (GetFovDot() == 1.0f) {
        return true;
    }
    zkVec3 toPosition = position - GetEyePosition();
    zkVec3 forward = viewAngles.ToForward();
    toPosition.z = 0.0f;
    forward.z = 0.0f;
    toPosition.Normalize();
    forward.Normalize();
    return toPosition * forward >= GetFovDot();
}

zkAngles wqPlayer::OrientAngles(const zkAngles& angles) const { return OrientAxis(angles.ToMat3()).ToAngles(); }

// ---- actor hooks ----

bool wqPlayer::GiveStat(const char* statName, const char* value) {
    if (IsDead()) {
        return false;
    }
    return inventory.Give(this, spawnArgs, statName, value, &idealWeapon, true);
}

bool wqPlayer::IsHandUsable() const {
    const zkEntity* top = gameLocal.EntityForHandle(hand);
    return top != nullptr && top->IsType(wqHand::Type) && !InVehicle();
}


bool wqPlayer::CanBePossessed() const {
    return !godmode && !noclip && spiritEnabled && !possessed && !InVehicle() && !IsSpiritOrDeathWalking();
}

void wqPlayer::Footstep() {
    if (IsSpiritOrDeathWalking()) {
        return;
    }
    if (IsWallWalking()) {
        StartSound(gameLocal.MatterKey("snd_footstep", MATTER_WALLWALK), SOUND_CHANNEL_BODY3, 0, false, nullptr);
        return;
    }
    zkActor::Footstep();
}

void wqPlayer::PlayPainSound() {
    if (IsSpiritOrDeathWalking()) {
        return;
    }
    if (IsFemaleModel()) {
        StartSound("snd_pain_small_female", SOUND_CHANNEL_VOICE, 0, false, nullptr);
        return;
    }
    zkActor::PlayPainSound();
}

void wqPlayer::ActorHook171(userCommand_t& cmd, zkAngles& angles) {
    cmd = CurrentUserCommand();
    zkAngles commandAngles = cmdAngles;
    angles = CalcViewAngles(cmd, commandAngles);
}

void wqPlayer::ActorHook173() {
    if (!gameLocal.isMultiplayer) {
        if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
            carried->Hide();
        }
    }
}

void wqPlayer::ActorHook174() {
    if (!gameLocal.isMultiplayer) {
        if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
            carried->Show();
        }
    }
}

// ---- vehicles ----

namespace {

// The bird hops between perches while its owner rides and comes back to the shoulder after.
void TellHawkOfVehicle(int hawkHandle, bool entered) {
    zkEntity* bird = gameLocal.EntityForHandle(hawkHandle);
    if (bird == nullptr || !bird->IsType(wqHawk::Type)) {
        return;
    }
    if (entered) {
        static_cast<wqHawk*>(bird)->OwnerEnteredVehicle();
    } else {
        static_cast<wqHawk*>(bird)->OwnerLeftVehicle();
    }
}

// Where a vehicle faces: a piloted vehicle flies a box that never turns and is drawn along its own axis.
const zkMat3& VehicleAxis(const zkEntity* vehicle) { return vehicle->renderEntity.axis; }

}  // namespace

void wqPlayer::EnterVehicle(zkEntity* newVehicle) {
    // A pilot keeps to the vehicle he is in: taking a second would leave the first holding his interface.
    if (newVehicle == nullptr || !newVehicle->IsType(wqVehicle::Type) || InVehicle()) {
        return;
    }
    // A client follows the server, which already asked the vehicle.
    if (!gameLocal.isClient && !static_cast<wqVehicle*>(newVehicle)->WillAcceptPilot(this)) {
        return;
    }
    CancelEvents(&EV_Player_AllowDamage);
    SetLocalShuttleView(true);
    SetEyeHeight(newVehicle->spawnArgs.GetFloat("pilot_eyeHeight", "0"));
    StopWalkUnlessPossessed();
    LighterOff();
    viewBob.Zero();
    viewBobAngles.Zero();
    TellHawkOfVehicle(hawk, true);
    physicsObj.SetAuxFlag(false);
    cameraInterpolator.SetInterpolationType(wqCameraInterpolator::INTERP_NONE);
    // The pilot looks along the vehicle. The vehicle steers by the view angles
    // the pilot's commands give, so they start at the vehicle's own: boarding
    // leaves it facing where it faced.
    const zkMat3& vehicleAxis = VehicleAxis(newVehicle);
    PlaceAlongVehicle(vehicleAxis);
    UpdateDeltaViewAngles(vehicleAxis.ToAngles());
    localViewAxis = mat3Identity;
    cameraInterpolator.Reset(physicsObj.GetOrigin(), zkVec3(0.0f, 0.0f, 1.0f), GetViewHeight());
    zkActor::EnterVehicle(newVehicle);
}

void wqPlayer::ExitVehicle(zkEntity* oldVehicle) {
    if (oldVehicle != nullptr) {
        oldVehicle->renderEntity.suppressSurfaceInViewID = 0;
    }
    SetLocalShuttleView(false);
    physicsObj.SetAuxFlag(true);
    TellHawkOfVehicle(hawk, false);
    zkActor::ExitVehicle(oldVehicle);
    weaponEnabled = true;
    RebuildWeaponDefName();
    // The pilot leaves where it sat, facing where the vehicle faces.
    if (oldVehicle != nullptr) {
        PlaceAlongVehicle(VehicleAxis(oldVehicle));
    }
    cameraInterpolator.SetInterpolationType(wqCameraInterpolator::INTERP_SINE);
}

void wqPlayer::PlaceAlongVehicle(const zkMat3& vehicleAxis) {
    // The vehicle's axis becomes the gravity frame, so the view looks straight along the vehicle.
    RestorePlacement(physicsObj.GetOrigin(), vehicleAxis, vehicleAxis, zkAngles(0.0f, 0.0f, 0.0f));
}

void wqPlayer::SetLocalShuttleView(bool on) const {
    // The renderer draws one view: only this machine's own player switches it.
    if (IsLocalPlayer()) {
        RenderSystemSetShuttleView(on);
    }
}

// The vehicle lets its pilot go where it can, so that it also puts away its gun, lights and sounds as at any exit.
void wqPlayer::EjectVehicle() {
    wqVehicle* ride = vehicleInterfaceLocal.GetVehicle();
    if (ride != nullptr && ride->GetPilot() == this) {
        ride->EjectPilot();
        return;
    }
    ExitVehicle(ride);
}

// ---- initialisation ----

void wqPlayer::Init() {
    boundViewLimited = false;
    boundYawLimit = FULL_BOUND_YAW_LIMIT;
    boundPitchLimit = 0.0f;
    zkPlayer::Init();
    if (scriptAside != nullptr) {
        std::memset(scriptAside, 0, sizeof(int32_t));
    }
    enteringDeathWalk = false;
    progressBarShown = false;
    progressBarState = 0;
    progressBarValue = 0.0f;
    progressBarInterp.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f);
    LighterOff();
    lighterLight = NO_LIGHT;
    spiritProxy = 0;
    weaponBeforeSpirit = 0;
    possessed = false;
    deathWalkFov = 0.0f;
    spiritWalking = false;
    guiLockConsole = 0;
    inCinematic = false;
    cinematicLocksWeapons = false;
    savedWeapon = 0;
    savedUnlockedWeapons = 0;
    fullscreenGui = nullptr;
    lastSpiritToggleTime = 0;
    tunnelMode = false;
    lastAttacker = 0;
    for (attackerSlot_t& slot : attackerSlots) {
        slot = attackerSlot_t{};
    }
    StopSound(SOUND_CHANNEL_LOW_HEALTH, false);
    SetLocalShuttleView(false);
    if (gameLocal.isMultiplayer) {
        finalDeath = false;
        renderEntity.skinOverride = nullptr;
    }
    // A scope's slowed aim must not outlive a respawn or the move to spectating.
    SetViewSensitivity(1.0f);
    cameraInterpolator.SetOwner(this);
    cameraInterpolator.Reset(physicsObj.GetOrigin(), physicsObj.GetAxis()[2], GetViewHeight());
    physicsObj.SetStateFlag(-1);
}

void wqPlayer::LinkScriptVariables() {
    zkPlayer::LinkScriptVariables();
    scriptAside = scriptObject.GetVariable("AI_ASIDE", KIND_BOOLEAN);
    if (scriptAside == nullptr) {
        gameLocal.Error("Missing '%s' field in script object '%s'", "AI_ASIDE", scriptObject.GetTypeName());
    }
}

void wqPlayer::InitExtraState() {
    weapon = 0;
    currentWeapon = -1;
}

// ---- debugging ----

void wqPlayer::GetDebugInfo(zkDict& info, int kind) {
    static const char* const WATER_LEVELS[] = {"none", "feet", "waist", "head"};
    if (kind == 1) {
        info.Set("deathpower", FormatTemp("%i", deathWalkPower));
        info.Set("spiritpower", FormatTemp("%i", GetSpiritPower()));
        for (const char* flag : {"AI_CROUCH", "AI_ONGROUND", "AI_JUMP", "AI_SOFTLANDING", "AI_HARDLANDING",
                                 "AI_FORWARD", "AI_BACKWARD", "AI_STRAFE_LEFT", "AI_STRAFE_RIGHT", "AI_ATTACK_HELD",
                                 "AI_WEAPON_FIRED", "AI_DEAD", "AI_PAIN", "AI_RELOAD", "AI_TELEPORT",
                                 "AI_TURN_LEFT", "AI_TURN_RIGHT", "AI_REALLYFALL"}) {
            for (int i = 0; i < NUM_SCRIPT_FLAGS; i++) {
                if (std::strcmp(SCRIPT_FLAG_NAMES[i], flag) == 0) {
                    info.Set(flag, FormatTemp("%i", static_cast<int>(ScriptFlag(static_cast<scriptFlag_t>(i)))));
                }
            }
        }
        int32_t aside = 0;
        if (scriptAside != nullptr) {
            std::memcpy(&aside, scriptAside, sizeof(aside));
        }
        info.Set("AI_ASIDE", FormatTemp("%i", aside != 0 ? 1 : 0));
        info.Set("HasGroundContacts", FormatTemp("%i", physicsObj.HasGroundContacts() ? 1 : 0));
        info.Set("animPrefix", GetAnimPrefix());
    } else if (kind == 2) {
        info.Set("Physics Axis", physicsObj.GetAxis().ToString());
        info.Set("viewAxis", viewAngles.ToMat3().ToString());
        info.Set("cmdAngles", AnglesText(cmdAngles));
        info.Set("deltaViewAngles", AnglesText(GetDeltaViewAngles()));
        info.Set("viewAngles", AnglesText(viewAngles));
        info.Set("untransAngles", AnglesText(localViewAngles));
        // The forward rows alone, for a quick look at where body and view point.
        info.Set("xPhysics Axis", physicsObj.GetAxis()[0].ToString());
        info.Set("xviewAxis", viewAxis[0].ToString());
        info.Set("idealLegsYaw", FormatTemp("%.1f", idealLegsYaw));
        info.Set("usercmd.forwardmove", FormatTemp("%i", usercmd.forwardmove));
        info.Set("usercmd.rightmove", FormatTemp("%i", usercmd.rightmove));
        info.Set("legsForward", FormatTemp("%i", legsForward ? 1 : 0));
        const int level = std::clamp(physicsObj.GetWaterLevel(), 0, 3);
        info.Set("waterlevel", WATER_LEVELS[level]);
        info.Set("watertype", collisionModelManager != nullptr
                                  ? collisionModelManager->ContentsToString(physicsObj.GetWaterType())
                                  : "");
    }
    wqAnimatedEntity::GetDebugInfo(info, kind);
}

void wqPlayer::ReleaseTrackingReferences(zkEntity* portal) {
    zkEntity* bird = gameLocal.EntityForHandle(hawk);
    if (bird != nullptr && !bird->IsBoundTo(this)) {
        bird->ReleaseTrackingReferences(portal);
    }
    if (gameLocal.isClient) {
        // The view jumped with the portal: nothing from before it is blended into the new view.
        smoothedAngles = viewAngles;
        smoothedOriginUpdated = false;
    } else if (portal != nullptr) {
        zkBitMsg msg;
        uint8_t buffer[4];
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(gameLocal.GetSpawnId(portal), HANDLE_BITS);
        ServerSendEvent(EVENT_PORTAL_PASSED, &msg, false, -1, -1, false);
    }
    zkPlayer::ReleaseTrackingReferences(portal);
}

void wqPlayer::ClientPredictionThink() {
    if (!IsLocalPlayer() && entityNumber >= 0 && entityNumber < MAX_CLIENTS) {
        gameLocal.usercmds[entityNumber].buttons |= predictedButtons;
        if (gameLocal.isNewClientFrame) {
            predictedButtons = 0;
        }
    }
    zkPlayer::ClientPredictionThink();
    UpdateHudAttackIndicators(AttackIndicatorHud());
}

void wqPlayer::PrintHandInfo() const { wqHand::ListHands(this); }

// ---- weapons ----

int wqPlayer::RequirementFlags() const { return inventory.requirementFlags; }

void wqPlayer::UnlockWeaponAfterGrab() {
    weaponsLocked = false;
    if (zkEntity* carried = GetWeaponEntity(); carried != nullptr) {
        carried->PostEventMS(&EV_Show, 1000);
        carried->PostEventMS(&EV_wqWeapon_WeaponRising, 1000);
    }
}
