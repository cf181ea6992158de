/*
 * Keeps a piloted shuttle on the inside of a sphere by storing its place as angles and a radius
 * instead of moving a physics body. Each pilot command steers the angles, advances a jump if one
 * is running, and then derives origin and axis from both; the view angles afterwards turn a
 * separate turret. Scripts can start jumps, change the radius or disengage the shuttle. Power
 * gates steering, ordinary jumps and the cannon, and a rail beam hit takes it away for a while.
 * The turrets and arcs are separate entities kept by handle and made after spawning.
 */
#include "game/specific/rails/RailShuttle.h"

#include <algorithm>
#include <cmath>

#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/script/Thread.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/entity/SpawnKeys.h"

ZK_CLASS_DECLARATION(wqVehicle, wqRailShuttle)
    ZK_EVENT(EV_PostSpawn, wqRailShuttle::Event_PostSpawn)
    ZK_EVENT(EV_WqSetOrbitRadius, wqRailShuttle::Event_SetOrbitRadius)
    ZK_EVENT(EV_WqRailShuttleJump, wqRailShuttle::Event_Jump)
    ZK_EVENT(EV_WqRailShuttleFinalJump, wqRailShuttle::Event_FinalJump)
    ZK_EVENT(EV_WqRailShuttleIsJumping, wqRailShuttle::Event_IsJumping)
    ZK_EVENT(EV_WqRailShuttleDisengage, wqRailShuttle::Event_Disengage)
    ZK_EVENT(EV_WqHideArcs, wqRailShuttle::Event_HideArcs)
    ZK_EVENT(EV_WqRestorePower, wqRailShuttle::Event_RestorePower)
    ZK_EVENT(EV_WqGetCockpit, wqRailShuttle::Event_GetCockpit)
ZK_END_CLASS

namespace {

constexpr const char* RAIL_BEAM_DAMAGE = "damage_railbeam";
constexpr int NO_POWER_NEEDED = 1;

// Game time is in milliseconds, so 2500 gives 2.5. The cockpit's shader parms receive it negated,
// as a stamp of when a move, shot or outage happened.
float NowSeconds() { return static_cast<float>(gameLocal.time) / 1000.0f; }

bool Finite(const zkAngles& a) { return std::isfinite(a.pitch) && std::isfinite(a.yaw) && std::isfinite(a.roll); }

}  // namespace

wqRailShuttle::~wqRailShuttle() {
    // Handles are resolved here because a part may already be gone; such a one yields null and is
    // skipped.
    for (int handle : {turret, turretFixed, arcs[LEFT_ARC], arcs[RIGHT_ARC]}) {
        if (zkEntity* ent = gameLocal.EntityForHandle(handle); ent != nullptr) {
            ent->PostEventMS(&EV_Remove, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Spawn

void wqRailShuttle::Spawn() {
    entityFlags.networkSync = true;
    turretPitchLimit = spawnArgs.GetFloat("turretPitchLimit", "0");
    turretYawLimit = spawnArgs.GetFloat("turretYawLimit", "0");
    orbitRadius = spawnArgs.GetFloat("sphereRadius", "1000");
    sphereCenter = VectorKey(spawnArgs, "sphereCenter");
    spherePitchMin = spawnArgs.GetFloat("spherePitchMin", "0");
    spherePitchMax = spawnArgs.GetFloat("spherePitchMax", "0");
    friction = spawnArgs.GetFloat("friction_linear", "0");
    terminalVelocity = spawnArgs.GetFloat("terminalVelocity", "0");
    jumpInitSpeed = spawnArgs.GetFloat("jumpInitSpeed", "0");
    jumpAccel = spawnArgs.GetFloat("jumpAccel", "0");
    jumpAccelTime = spawnArgs.GetFloat("jumpAccelTime", "0");
    jumpReturnForce = spawnArgs.GetFloat("jumpReturnForce", "0");
    jumpBounceCount = spawnArgs.GetInt("jumpBounceCount", "0");
    jumpBounceFactor = spawnArgs.GetFloat("jumpBounceFactor", "0");
    jumpThrustMovementScale = spawnArgs.GetFloat("jumpThrustMovementScale", "0");
    jumpBounceMovementScale = spawnArgs.GetFloat("jumpBounceMovementScale", "0");
    // A duration of 0 makes RadiusChangeDone true at once, so jumps are not held back after
    // spawning.
    radiusInterp.Init(static_cast<float>(gameLocal.time), 0.0f, orbitRadius, orbitRadius);
    sphereAngles.Zero();
    angleRate.Zero();
    turretAngles.Zero();
    // The shuttle is placed by PlaceOnSphere, not by a simulated body, so it gives up the
    // vehicle's physics object and has its contents cleared. Restore repeats these two calls.
    SetPhysics(nullptr);
    GetPhysics()->SetContents(0, -1);
    KeepBodyOutOfTheWorld();
    turret = turretFixed = arcs[LEFT_ARC] = arcs[RIGHT_ARC] = 0;
    disengaged = jumping = bounced = wallMoveSoundOn = thrustSoundOn = skipViewDelta = false;
    jumpStartTime = 0;
    // The turrets and arcs are made from the event queue, after spawning is over.
    PostEventMS(&EV_PostSpawn, 0);
}

// Turns off the clip of the vehicle's own body while some other physics object is in use. It is
// called again after both switches of state, so that the body ends up without clip whatever the
// switch did to it.
void wqRailShuttle::KeepBodyOutOfTheWorld() {
    if (GetPhysics() != &physicsObj) {
        physicsObj.DisableClip();
    }
}

zkEntity* wqRailShuttle::SpawnTurret(const zkVec3& origin, bool oriented) {
    // Without "def_turret" there is no turret: the pilot sits on the shuttle and the gun fires from it.
    const char* defName = spawnArgs.GetString("def_turret", "");
    if (defName[0] == '\0') {
        return nullptr;
    }
    zkDict args;
    args.Set("origin", origin.ToString());
    zkEntity* ent = gameLocal.SpawnObject(defName, &args);
    if (ent == nullptr) {
        return nullptr;
    }
    ent->SetAxis(GetPhysics()->GetAxis());
    // The orientation flag is what separates the two turrets: the oriented one turns with the
    // shuttle, while the other is turned by AimTurret.
    ent->Bind(this, oriented);
    ent->GetPhysics()->SetContents(0, -1);
    // Stays hidden until SwitchToActive shows it.
    ent->Hide();
    return ent;
}

int wqRailShuttle::SpawnArc(const char* startKey, const char* endKey) {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // Both offsets are in the shuttle's own axes; multiplying by the axis turns them into world
    // directions before the origin is added.
    const zkVec3 start = origin + VectorKey(spawnArgs, startKey) * axis;
    const zkVec3 end = origin + VectorKey(spawnArgs, endKey) * axis;
    zkVec3 dir = end - start;
    dir.Normalize();
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(start, spawnArgs.GetString("beam_arc", ""), dir.ToMat3(), false);
    zkEntity* turretEnt = GetTurret();
    if (beam == nullptr) {
        return 0;
    }
    // The arc is bound to the aimed turret, so it swings with the gun.
    if (turretEnt != nullptr) {
        beam->Bind(turretEnt, true);
    }
    // Off until Event_FireCannon shows it.
    beam->Activate(false);
    beam->entityFlags.neverDormant = true;
    beam->SetRigidBeamLength(true);
    beam->SetTargetLocation(end);
    return gameLocal.HandleOf(beam);
}

void wqRailShuttle::Event_PostSpawn() {
    const zkVec3 place = GetPhysics()->GetOrigin() + VectorKey(spawnArgs, "offset_turret") * axis;
    // The turrets must come before the arcs, since SpawnArc looks up the aimed turret to bind to
    // it.
    turret = gameLocal.HandleOf(SpawnTurret(place, false));
    turretFixed = gameLocal.HandleOf(SpawnTurret(place, true));
    arcs[LEFT_ARC] = SpawnArc("offset_leftArcStart", "offset_leftArcEnd");
    arcs[RIGHT_ARC] = SpawnArc("offset_rightArcStart", "offset_rightArcEnd");
}

// ---------------------------------------------------------------------------
// Parts

zkEntity* wqRailShuttle::GetTurret() const { return gameLocal.EntityForHandle(turret); }

zkEntity* wqRailShuttle::GetFixedTurret() const { return gameLocal.EntityForHandle(turretFixed); }

wqBeamSystem* wqRailShuttle::GetArc(int side) const {
    // Any side other than LEFT_ARC picks the right arc, so the index cannot leave the array.
    zkEntity* ent = gameLocal.EntityForHandle(arcs[side == LEFT_ARC ? LEFT_ARC : RIGHT_ARC]);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// Null unless a player is flying through a player vehicle interface. SetCockpitParm relies on this
// to drop its writes when there is no cockpit to show them.
zkEntity* wqRailShuttle::GetCockpit() const {
    if (GetPlayerPilot() == nullptr || pilotInterface == nullptr ||
        !pilotInterface->IsType(wqPlayerVehicleInterface::Type)) {
        return nullptr;
    }
    return static_cast<wqPlayerVehicleInterface*>(pilotInterface)->GetControlHand();
}

void wqRailShuttle::SetCockpitParm(int index, float value) {
    if (zkEntity* cockpit = GetCockpit(); cockpit != nullptr) {
        cockpit->SetShaderParm(index, value);
    }
}

void wqRailShuttle::ShowArcs(bool on) {
    for (int side : {LEFT_ARC, RIGHT_ARC}) {
        if (wqBeamSystem* arc = GetArc(side); arc != nullptr) {
            arc->Activate(on);
        }
    }
}

void wqRailShuttle::ShowTurrets(bool on) {
    for (zkEntity* ent : {GetTurret(), GetFixedTurret()}) {
        if (ent == nullptr) {
            continue;
        }
        if (on) {
            ent->Show();
        } else {
            ent->Hide();
        }
    }
}

void wqRailShuttle::GetFireOrigin(zkVec3& out) const {
    // Without a turret the gun fires from the shuttle itself.
    const zkEntity* ent = GetTurret();
    out = (ent != nullptr ? ent : this)->GetPhysics()->GetOrigin();
}

void wqRailShuttle::GetFireAxis(zkMat3& out) const {
    const zkEntity* ent = GetTurret();
    out = ent != nullptr ? ent->GetPhysics()->GetAxis() : axis;
}

// ---------------------------------------------------------------------------
// Pilot

// The free shuttle's rule of who may pilot, without its room check.
bool wqRailShuttle::WillAcceptPilot(zkEntity* candidate) { return IsVacant() && wqShuttle::CanPilotShuttle(candidate); }

void wqRailShuttle::AcceptPilot(wqPilotVehicleInterface* iface) {
    wqVehicle::AcceptPilot(iface);
    wqPlayer* player = GetPlayerPilot();
    if (player == nullptr) {
        return;
    }
    if (zkEntity* ent = GetTurret(); ent != nullptr) {
        // Hides the aimed turret from its own pilot's view while others still see it. The added 1
        // keeps the ID above 0 even for entity number 0.
        ent->GetRenderEntity()->suppressSurfaceInViewID = player->entityNumber + 1;
    }
    // AimTurret works on differences, so the pilot's present view is taken as the starting point
    // and boarding does not swing the turret. The trip through a matrix brings the angles into the
    // form that ToAngles gives.
    lastViewAngles = player->viewAngles.ToMat3().ToAngles();
}

void wqRailShuttle::SwitchToActive() {
    ShowTurrets(true);
    InitActivePhysics();
    KeepBodyOutOfTheWorld();
    SetActiveModel();
}

void wqRailShuttle::SwitchToInactive() {
    ShowTurrets(false);
    ShowArcs(false);
    wqVehicle::SwitchToInactive();
    // Comes after the base class switch, so that it has the last word on the body's clip.
    KeepBodyOutOfTheWorld();
}

// ---------------------------------------------------------------------------
// Moving on the sphere

bool wqRailShuttle::RadiusChangeDone() const {
    return static_cast<float>(gameLocal.time) >= radiusInterp.startTime + radiusInterp.duration;
}

// Disengaging counts as having no power, so one test covers both for steering, jumping, damage and
// firing.
bool wqRailShuttle::IsPowered() const { return HasPower(NO_POWER_NEEDED) && !disengaged; }

float wqRailShuttle::GetRadiusNow() { return radiusInterp.ValueAt(static_cast<float>(gameLocal.time)); }

void wqRailShuttle::StopWallMoveSound() {
    StopSound(CHANNEL_WALL_MOVE, true);
    wallMoveSoundOn = false;
}

void wqRailShuttle::StopThrustSound() {
    StopSound(CHANNEL_THRUST, true);
    thrustSoundOn = false;
}

// Turns the stick into a change of angular speed and that into new sphere angles. All of it
// advances once per command, without scaling by frame time, so the tuning values are per command.
void wqRailShuttle::SteerOnSphere(const userCommand_t* cmd) {
    // Thrust builds up while the stick is held: with an acceleration of 1.1 and a scale of 1,
    // successive commands give 1.1, 1.21 and so on up to thrustMax. An idle or unpowered command
    // sets it back to thrustMin below.
    thrustScale = std::clamp(thrustAccel * thrustScale, thrustMin, thrustMax);
    const bool moving = cmd->forwardmove != 0 || cmd->rightmove != 0 || cmd->upmove != 0;
    if (!moving || !IsPowered()) {
        thrustScale = thrustMin;
        // Without thrust, friction alone acts: at 0.1 a rate of 5 loses 0.5 and becomes 4.5, so
        // the shuttle glides to rest instead of stopping dead.
        angleAccel = angleRate * -friction;
        if (!jumping && wallMoveSoundOn) {
            StopWallMoveSound();
            StartSound("snd_wallmovestop", CHANNEL_ACTIVATION, 0, true, nullptr);
        }
        if (jumping && thrustSoundOn) {
            StopThrustSound();
        }
    } else {
        const float push = thrustFactor * thrustScale;
        // Up or down input takes precedence over forward and back; both drive the pitch.
        const float climb = cmd->upmove != 0 ? cmd->upmove : cmd->forwardmove;
        angleAccel = zkAngles(climb * push, cmd->rightmove * push, 0.0f);
        // Friction also sets a natural top speed, where it equals the push: with a push of 0.5 and
        // friction of 0.1, the rate settles at 5 unless terminalVelocity is lower.
        angleAccel = angleAccel - angleRate * friction;
        SetCockpitParm(COCKPIT_MOVE_PARM, -NowSeconds());
        // The flag starts the loop once per movement. StartJump clears it, so the first moving
        // command after a landing starts the loop again.
        if (!jumping && !wallMoveSoundOn) {
            StartSound("snd_wallmovestart", CHANNEL_ACTIVATION, 0, true, nullptr);
            StartSound("snd_wallmove", CHANNEL_WALL_MOVE, 0, true, nullptr);
            wallMoveSoundOn = true;
        }
        if (jumping && !thrustSoundOn) {
            StartSound("snd_thrust", CHANNEL_THRUST, 0, true, nullptr);
            thrustSoundOn = true;
        }
    }
    angleRate = angleRate + angleAccel;
    angleRate.pitch = std::clamp(angleRate.pitch, -terminalVelocity, terminalVelocity);
    angleRate.yaw = std::clamp(angleRate.yaw, -terminalVelocity, terminalVelocity);

    float scale = 1.0f;
    if (jumping) {
        // Scales only this step, not the stored rate, so full speed is back as soon as the jump
        // ends.
        scale = bounced ? jumpBounceMovementScale : jumpThrustMovementScale;
    }
    sphereAngles = sphereAngles + angleRate * scale;
    // Reaching a pitch limit also clears the pitch rate, or the shuttle would keep pressing
    // against the limit and be slow to turn back.
    if (sphereAngles.pitch <= spherePitchMin || sphereAngles.pitch >= spherePitchMax) {
        // std::clamp needs its lower bound not above its upper one. The std::max ensures that:
        // with a minimum of 10 and a maximum of 5, the pitch is held at 10.
        sphereAngles.pitch = std::clamp(sphereAngles.pitch, spherePitchMin, std::max(spherePitchMin, spherePitchMax));
        angleRate.pitch = 0.0f;
    }
    sphereAngles.Normalize180();
}

// Integrates the height above the sphere's surface, one step per command. Phase 1 adds jumpAccel
// on top of the constant return force; phase 2 leaves the return force alone to bring the shuttle
// back.
void wqRailShuttle::StepJump(const userCommand_t* cmd) {
    // Only the length of the thrust phase is measured in seconds; speed and height change per
    // command. The step that passes the limit still gets its thrust.
    const float elapsed = static_cast<float>(gameLocal.time - jumpStartTime) / 1000.0f;
    if (jumpPhase == 1) {
        jumpSpeed += jumpAccel;
        if (elapsed > jumpAccelTime) {
            jumpPhase = 2;
        }
    }
    jumpSpeed -= jumpReturnForce;
    jumpHeight += jumpSpeed;
    // Falling below the surface is a touch. With "jumpBounceCount" 2, the first two touches bounce
    // and the third lands; with 0, the first one lands.
    if (jumpHeight < 0.0f) {
        bounceCount++;
        jumpHeight = 0.0f;
        if (bounceCount > jumpBounceCount) {
            jumping = false;
            StopThrustSound();
            StartSound("snd_jumpland", CHANNEL_ACTIVATION, 0, false, nullptr);
        } else {
            bounced = true;
            // The speed is negative here, so the sign flip sends the shuttle up again: -8 with a
            // factor of 0.5 becomes 4.
            jumpSpeed = -jumpSpeed * jumpBounceFactor;
            StartSound("snd_jumpbounce", CHANNEL_ACTIVATION, 0, false, nullptr);
            // Holding alternate fire at a bounce starts a whole new jump, which replaces the
            // bounce speed just set and resets the bounce count. The conditions match those in
            // Event_Jump.
            if ((cmd->buttons & BUTTON_ATTACK_ALT) != 0 && RadiusChangeDone() && IsPowered()) {
                StartJump();
            }
        }
    }
    SetCockpitParm(COCKPIT_JUMP_PARM, jumpHeight);
}

void wqRailShuttle::PlaceOnSphere() {
    // The height is taken off the radius, so a jump goes towards the centre: radius 1000 and
    // height 50 put the shuttle 950 from it.
    const float radius = GetRadiusNow() - (jumping ? jumpHeight : 0.0f);
    const zkMat3 onSphere = sphereAngles.ToMat3();
    // Stepping back from the centre along the forward axis makes the shuttle face the centre. With
    // all angles 0 and radius 1000, it sits at the centre minus 1000 on x.
    SetOrigin(sphereCenter - onSphere[0] * radius);
    SetAxis(onSphere);
    // Its body never moves by itself, so its physics would rest; the turrets, the arcs and the pilot bound to it
    // follow only when its team is evaluated this frame.
    BecomeActive(THINK_PHYSICS);
}

// Adds the change in view since the last call to the turret's own angles, so the turret keeps its
// aim relative to the shuttle while the shuttle moves.
void wqRailShuttle::AimTurret(const zkAngles& viewAngles) {
    // Set by Restore: the first view after loading only becomes the new reference, so a view that
    // differs from the saved one does not swing the turret.
    if (skipViewDelta) {
        skipViewDelta = false;
    } else {
        turretAngles = turretAngles + (viewAngles - lastViewAngles);
        if (!PilotHasNoclip()) {
            // Also repairs the jump where the view wraps: going from yaw 179 to -179 adds -358,
            // which normalizes to the real turn of 2 degrees. This has to come before the clamp,
            // which would otherwise push the turret to its limit. A pilot with noclip skips both.
            turretAngles.Normalize180();
            turretAngles.pitch = std::clamp(turretAngles.pitch, -turretPitchLimit, turretPitchLimit);
            turretAngles.yaw = std::clamp(turretAngles.yaw, -turretYawLimit, turretYawLimit);
        }
        if (zkEntity* ent = GetTurret(); ent != nullptr) {
            // The sphere angles are added because the turret's axis is set in world terms and its
            // bind does not turn it.
            ent->SetAxis((sphereAngles + turretAngles).ToMat3());
        }
    }
    lastViewAngles = viewAngles;
}

void wqRailShuttle::ProcessCommand(const userCommand_t* cmd) {
    ProcessButtons(cmd);
    // Tested after the buttons, so if there is no pilot once they are handled, nothing moves and
    // oldCommand keeps its value.
    if (!HasPilot()) {
        return;
    }
    CheckImpulse(cmd);
    SteerOnSphere(cmd);
    if (jumping) {
        StepJump(cmd);
    }
    // Comes last, so the origin and axis include this command's steering and jump height.
    PlaceOnSphere();
    oldCommand = *cmd;
}

void wqRailShuttle::ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles) {
    // The command and the view may come separately; a null one skips its half. The command goes
    // first because AimTurret builds on the sphere angles it updates.
    if (cmd != nullptr) {
        ProcessCommand(cmd);
    }
    if (viewAngles != nullptr) {
        AimTurret(*viewAngles);
    }
}

void wqRailShuttle::ClientPredictionThink() {
    Think();
    UpdateVisuals();
    PresentRenderEntity();
}

// ---------------------------------------------------------------------------
// Jumps

void wqRailShuttle::StartJump() {
    jumping = true;
    bounced = false;
    jumpStartTime = gameLocal.time;
    jumpSpeed = jumpInitSpeed;
    jumpPhase = 1;
    jumpHeight = 0.0f;
    bounceCount = 0;
    if (wallMoveSoundOn) {
        StopWallMoveSound();
    }
    // A disengaged shuttle can still get here through Event_FinalJump, and then leaves without the
    // jump sound.
    if (!disengaged) {
        StartSound("snd_jump", CHANNEL_JUMP, 0, false, nullptr);
    }
}

void wqRailShuttle::Event_Jump() {
    if (!jumping && RadiusChangeDone() && IsPowered()) {
        StartJump();
    }
}

// Skips the tests in Event_Jump, so it works without power, when disengaged or in mid-jump. The
// ending values replace the normal jump tuning for good, so the tuning is saved rather than read
// again from the spawn keys.
void wqRailShuttle::Event_FinalJump() {
    jumpInitSpeed = spawnArgs.GetFloat("endingInitSpeed", "0");
    jumpAccel = spawnArgs.GetFloat("endingAccel", "0");
    jumpAccelTime = spawnArgs.GetFloat("endingAccelTime", "0");
    jumpReturnForce = spawnArgs.GetFloat("endingReturnForce", "0");
    StartJump();
}

void wqRailShuttle::Event_IsJumping() { zkThread::ReturnFloat(jumping ? 1.0f : 0.0f); }

void wqRailShuttle::Event_SetOrbitRadius(float radius, int durationMs) {
    const float now = static_cast<float>(gameLocal.time);
    // Starts from the radius reached at this moment, not from the last target, so a change that
    // interrupts another one does not make the shuttle snap.
    radiusInterp.Init(now, static_cast<float>(durationMs), GetRadiusNow(), radius);
    orbitRadius = radius;
    // Ends a running jump, so its height no longer counts in PlaceOnSphere.
    jumping = false;
}

// Nothing but a new spawn clears this. Steering dies away by friction and the cannon stops, while
// the final jump still works.
void wqRailShuttle::Event_Disengage() { disengaged = true; }

// ---------------------------------------------------------------------------
// Power and the gun

void wqRailShuttle::Damage(zkEntity* inflictor, zkEntity*, const zkVec3&, const char* damageDefName, float, int) {
    const wqPlayer* player = GetPlayerPilot();
    // Rail beam damage, compared without regard to case, is the one kind that matters. A hit while
    // unpowered is ignored, so it posts no second restore. A pilot in god mode is spared too.
    if (!IsPowered() || (player != nullptr && player->godmode) || damageDefName == nullptr ||
        zkStr::CompareNoCase(damageDefName, RAIL_BEAM_DAMAGE) != 0) {
        return;
    }
    // All the power goes at once, whatever the damage scale; Event_RestorePower gives it back
    // after the outage.
    ConsumePower(currentPower);
    PostEventSec(&EV_WqRestorePower, spawnArgs.GetFloat("powerOutageDuration", "0"));
    StartSound("snd_damagestart", CHANNEL_ACTIVATION, 0, true, nullptr);
    StartSound("snd_damageloop", CHANNEL_DAMAGE, 0, true, nullptr);
    if (zkEntity* trigger = gameLocal.FindEntity(spawnArgs.GetString("triggerDamage", "")); trigger != nullptr) {
        trigger->PostEventMS(&EV_Activate, 0, inflictor);
    }
    SetCockpitParm(COCKPIT_OUTAGE_PARM, -NowSeconds());
}

void wqRailShuttle::Event_RestorePower() {
    StopSound(CHANNEL_DAMAGE, true);
    StartSound("snd_damagestop", CHANNEL_ACTIVATION, 0, false, nullptr);
    GivePower(POWER_RESTORED);
}

void wqRailShuttle::Event_FireCannon() {
    // Fire is tried last, so it is not called without power, and a shot that fails makes no sound,
    // recoil, trigger or arcs.
    if (!IsPowered() || fireController == nullptr || !fireController->Fire(vec3Zero)) {
        return;
    }
    StartSound("snd_cannon", CHANNEL_ACTIVATION, 0, false, nullptr);
    fireController->StartMuzzleFlashLight();
    fireController->ApplyRecoil();
    SetCockpitParm(COCKPIT_FIRE_PARM, -NowSeconds());
    if (zkEntity* trigger = gameLocal.FindEntity(spawnArgs.GetString("triggerFire", "")); trigger != nullptr) {
        trigger->PostEventMS(&EV_Activate, 0, this);
    }
    ShowArcs(true);
    // Drops the timer of an earlier shot so the arcs last a full period after the latest one: with
    // 500 ms and shots at 0 and 200 ms, they go out at 700 ms instead of 500.
    CancelEvents(&EV_WqHideArcs);
    PostEventMS(&EV_WqHideArcs, PeriodMs(spawnArgs.GetFloat("arcDuration", "0")));
}

void wqRailShuttle::Event_HideArcs() { ShowArcs(false); }

void wqRailShuttle::Event_GetCockpit() { zkThread::ReturnEntity(GetCockpit()); }

// ---------------------------------------------------------------------------
// Save and restore

void wqRailShuttle::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(orbitRadius);
    WriteInterpolate(savefile, radiusInterp);
    savefile->WriteAngles(sphereAngles);
    savefile->WriteAngles(angleRate);
    savefile->WriteAngles(angleAccel);
    savefile->WriteVec3(sphereCenter);
    savefile->WriteFloat(spherePitchMin);
    savefile->WriteFloat(spherePitchMax);
    savefile->WriteFloat(turretYawLimit);
    savefile->WriteFloat(turretPitchLimit);
    savefile->WriteFloat(friction);
    savefile->WriteFloat(terminalVelocity);
    savefile->WriteAngles(turretAngles);
    savefile->WriteAngles(lastViewAngles);
    savefile->WriteInt(turret);
    savefile->WriteInt(turretFixed);
    savefile->WriteInt(arcs[LEFT_ARC]);
    savefile->WriteInt(arcs[RIGHT_ARC]);
    savefile->WriteBool(disengaged);
    savefile->WriteBool(jumping);
    savefile->WriteBool(bounced);
    savefile->WriteInt(jumpStartTime);
    savefile->WriteInt(jumpPhase);
    savefile->WriteFloat(jumpSpeed);
    savefile->WriteFloat(jumpHeight);
    savefile->WriteInt(bounceCount);
    savefile->WriteFloat(jumpInitSpeed);
    savefile->WriteFloat(jumpAccel);
    savefile->WriteFloat(jumpAccelTime);
    savefile->WriteFloat(jumpReturnForce);
    savefile->WriteInt(jumpBounceCount);
    savefile->WriteFloat(jumpBounceFactor);
    savefile->WriteFloat(jumpThrustMovementScale);
    savefile->WriteFloat(jumpBounceMovementScale);
    savefile->WriteBool(wallMoveSoundOn);
    savefile->WriteBool(thrustSoundOn);
}

void wqRailShuttle::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(orbitRadius);
    ReadInterpolate(savefile, radiusInterp);
    savefile->ReadAngles(sphereAngles);
    savefile->ReadAngles(angleRate);
    savefile->ReadAngles(angleAccel);
    savefile->ReadVec3(sphereCenter);
    savefile->ReadFloat(spherePitchMin);
    savefile->ReadFloat(spherePitchMax);
    savefile->ReadFloat(turretYawLimit);
    savefile->ReadFloat(turretPitchLimit);
    savefile->ReadFloat(friction);
    savefile->ReadFloat(terminalVelocity);
    savefile->ReadAngles(turretAngles);
    savefile->ReadAngles(lastViewAngles);
    savefile->ReadInt(turret);
    savefile->ReadInt(turretFixed);
    savefile->ReadInt(arcs[LEFT_ARC]);
    savefile->ReadInt(arcs[RIGHT_ARC]);
    savefile->ReadBool(disengaged);
    savefile->ReadBool(jumping);
    savefile->ReadBool(bounced);
    savefile->ReadInt(jumpStartTime);
    savefile->ReadInt(jumpPhase);
    savefile->ReadFloat(jumpSpeed);
    savefile->ReadFloat(jumpHeight);
    savefile->ReadInt(bounceCount);
    savefile->ReadFloat(jumpInitSpeed);
    savefile->ReadFloat(jumpAccel);
    savefile->ReadFloat(jumpAccelTime);
    savefile->ReadFloat(jumpReturnForce);
    savefile->ReadInt(jumpBounceCount);
    savefile->ReadFloat(jumpBounceFactor);
    savefile->ReadFloat(jumpThrustMovementScale);
    savefile->ReadFloat(jumpBounceMovementScale);
    savefile->ReadBool(wallMoveSoundOn);
    savefile->ReadBool(thrustSoundOn);
    // Every value feeds the place on the sphere each frame: one that is not a number would put the shuttle nowhere.
    const float values[] = {orbitRadius,        radiusInterp.startTime, radiusInterp.duration,
                            radiusInterp.startValue, radiusInterp.endValue, spherePitchMin,
                            spherePitchMax,     turretYawLimit,         turretPitchLimit,
                            friction,           terminalVelocity,       jumpSpeed,
                            jumpHeight,         jumpInitSpeed,          jumpAccel,
                            jumpAccelTime,      jumpReturnForce,        jumpBounceFactor,
                            jumpThrustMovementScale, jumpBounceMovementScale};
    // Checked once all values are read. Comparisons with a NaN are false, so the clamps in
    // steering would let one through.
    const bool finite = std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }) &&
                        Finite(sphereAngles) && Finite(angleRate) && Finite(angleAccel) && Finite(turretAngles) &&
                        Finite(lastViewAngles) && sphereCenter.IsFinite();
    // StepJump knows only phases 1 and 2, and a negative bounce count would allow more bounces
    // than were set.
    if (!finite || (jumpPhase != 1 && jumpPhase != 2) || bounceCount < 0 || jumpBounceCount < 0) {
        savefile->Error("wqRailShuttle::Restore: bad jump or sphere values in '%s'", GetName());
    }
    SetPhysics(nullptr);
    GetPhysics()->SetContents(0, -1);
    skipViewDelta = true;
}
