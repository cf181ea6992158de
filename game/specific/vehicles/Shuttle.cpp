// The shuttle: spawning its thrusters and beam, thrust and power, firing
// (boosts out of docks, throwing what the beam holds), docking hooks, model
// and pilot changes, death, save/restore and the snapshot. The HUD is in
// ShuttleHud.cpp.

#include "game/specific/vehicles/Shuttle.h"

#include <cstdint>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/ShuttleTransport.h"
#include "game/specific/vehicles/Thruster.h"
#include "ui/UserInterface.h"

// Turns pilot input, script events and dock notices into motion, thruster display and beam
// control, and leaves the common vehicle behaviour to wqVehicle. Spawn sets the plain state and
// posts an event that creates the beam parts and thrusters. Thrusters and dock are kept as entity
// handles and looked up again at each use, so a removed entity shows up as null and is skipped.
// Pushes end in ApplyImpactPush: ApplyBoost pays power and obeys the terminal speed first, while
// BoostForward goes there directly. Several overrides depend on whether their own work runs before
// or after the base call, and the snapshot and save pairs must keep the same field order.
ZK_CLASS_DECLARATION(wqVehicle, wqShuttle)
    ZK_EVENT(EV_PostSpawn, wqShuttle::Event_PostSpawn)
    ZK_EVENT(EV_WqTractorBeam, wqShuttle::Event_TractorBeam)
    ZK_EVENT(EV_WqTractorBeamDone, wqShuttle::Event_TractorBeamDone)
    ZK_EVENT(EV_WqFireCannon, wqShuttle::Event_FireCannon)
ZK_END_CLASS

namespace {
// The KillPilot action that lets the pilot survive in single player.
constexpr int DEATH_ACTION_SPARE = 2;
constexpr int SHADER_PARM_STATE = 5;
constexpr int DOME_LIGHT_DYING_PARM = 7;
// Highest tip number, which is also the one requested on leaving a dock. Restore rejects tip
// values outside 0 to this.
constexpr int MAX_TIP = 2;
// Used when the damage definition can't be found; it equals the "100" fallback for a definition
// without a "damage" key.
constexpr float DEFAULT_DAMAGE = 100.0f;

// Negative on purpose: a material adds this offset to its running time, so its animation starts
// from zero at the switch. At 5000 ms the result is -5.0.
float SecondsNow() { return -static_cast<float>(gameLocal.time) / 1000.0f; }

// The unit direction each thruster slot pushes towards, in the shuttle's frame.
const zkVec3 THRUSTER_DIRECTIONS[wqShuttle::NUM_THRUSTERS] = {
    zkVec3(1.0f, 0.0f, 0.0f), zkVec3(-1.0f, 0.0f, 0.0f), zkVec3(0.0f, 1.0f, 0.0f),
    zkVec3(0.0f, -1.0f, 0.0f), zkVec3(0.0f, 0.0f, 1.0f), zkVec3(0.0f, 0.0f, -1.0f),
};
}  // namespace

// A shuttle removed outright while docked (a script's "remove") lets its dock go first: the dock's zone can no
// longer report it leaving, so the dock would count it and hold it for good.
wqShuttle::~wqShuttle() {
    // The handle is cleared after the release so that nothing later in the teardown finds the dock
    // through it.
    if (wqDock* dockEnt = wqDock::ForHandle(dock); dockEnt != nullptr) {
        dockEnt->ReleaseVehicle(this);
        dock = 0;
    }
    FreeGui();
}

// ---------------------------------------------------------------------------
// Spawn

void wqShuttle::Spawn() {
    sputtering = false;
    malfunctionThrustFactor = spawnArgs.GetFloat("malfunctionThrustFactor", "0");
    tipRequest = 0;
    tipShown = 0;
    tipTime = gameLocal.time;
    MarkState(false);

    const zkMat3& bodyAxis = GetPhysics()->GetAxis();
    // The default exit lies 64 units behind the shuttle: at the origin with no rotation it is
    // (-64, 0, 0). It holds until SetDock or SetExit replaces it.
    exitPoint = GetPhysics()->GetOrigin() + zkVec3(-EXIT_DISTANCE, 0.0f, 0.0f) * bodyAxis;
    // Yaw alone is kept, so a pitched or rolled shuttle still puts its pilot down upright.
    exitAngles = zkAngles(0.0f, bodyAxis[0].ToYaw(), 0.0f);

    const float terminal = spawnArgs.GetFloat("terminalvelocity", "0");
    // Stored squared so that ApplyBoost can compare it with LengthSqr without a square root.
    // Without the key it is 0, and then any movement counts as above the limit.
    terminalVelocitySqr = terminal * terminal;
    tractorLockoutTime = 0;
    entityFlags.clientEvents = true;
    entityFlags.networkSync = true;
    // Posted instead of called, so the beam parts and thrusters are created after Spawn has
    // returned and the shuttle is set up.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqShuttle::Event_PostSpawn() {
    const char* attack = spawnArgs.GetString("attackFunc", "");
    const char* altAttack = spawnArgs.GetString("altAttackFunc", "");
    // Either trigger may carry the beam, and the names are compared without regard to case. A
    // shuttle with neither set gets no beam components.
    if (zkStr::CompareNoCase(attack, "tractorBeam") == 0 || zkStr::CompareNoCase(altAttack, "tractorBeam") == 0) {
        tractorBeam.SpawnComponents(this);
    }
    const char* thrusterDef = spawnArgs.GetString("def_thruster", "");
    // Without a thruster definition the slots keep handle 0, and the loops over GetThruster pass
    // over them.
    if (thrusterDef[0] == '\0') {
        return;
    }
    for (int i = 0; i < NUM_THRUSTERS; i++) {
        // Builds one key per slot from its letter: slot 2 reads "offset_thrustL". Letters,
        // directions and the slot enum must therefore stay in the same order. The back thruster
        // alone is made the sound master.
        zkStr key = "offset_thrust";
        key += THRUSTER_LETTERS[i];
        zkEntity* thruster = SpawnThruster(DictVector(spawnArgs, key.c_str(), "0 0 0"), THRUSTER_DIRECTIONS[i],
                                           thrusterDef, i == THRUSTER_BACK);
        thrusters[i] = gameLocal.HandleOf(thruster);
    }
}

zkEntity* wqShuttle::SpawnThruster(const zkVec3& offset, const zkVec3& direction, const char* defName,
                                   bool soundMaster) {
    const zkMat3& bodyAxis = GetPhysics()->GetAxis();
    // Offset and direction are given in the shuttle's frame and are turned into world space by the
    // body axis, so thrusters sit correctly on a shuttle spawned at an angle.
    const zkVec3 position = GetPhysics()->GetOrigin() + offset * bodyAxis;
    const zkMat3 thrusterAxis = (direction * bodyAxis).ToMat3();
    zkDict args;
    args.Set("origin", position.ToString());
    args.Set("soundmaster", soundMaster ? "1" : "0");
    // Thrusters are kept out of network sync below, so a client makes its own local copies here
    // instead of waiting for the server's.
    zkEntity* ent = gameLocal.isClient ? gameLocal.SpawnClientObject(defName, &args) : gameLocal.SpawnObject(defName, &args);
    // The definition name comes from spawn arguments and could name another class. Such an entity
    // is removed and null returned, since the cast below needs a real thruster.
    if (ent == nullptr || !ent->IsType(wqVehicleThruster::Type)) {
        if (ent != nullptr) {
            ent->PostEventMS(&EV_Remove, 0);
        }
        return nullptr;
    }
    auto* thruster = static_cast<wqVehicleThruster*>(ent);
    thruster->entityFlags.networkSync = false;
    // Origin and axis are set before Bind, because binding keeps the placement relative to the
    // shuttle that holds at that moment.
    thruster->SetOrigin(position);
    thruster->SetAxis(thrusterAxis);
    thruster->Bind(this, true);
    thruster->SetOwner(this);
    thruster->Hide();
    thruster->Setup(soundMaster, offset, direction);
    return thruster;
}

// Returns null for a slot out of range, an entity that is gone or one of another type, so callers
// must test the result.
wqVehicleThruster* wqShuttle::GetThruster(int slot) const {
    if (slot < 0 || slot >= NUM_THRUSTERS) {
        return nullptr;
    }
    zkEntity* ent = gameLocal.EntityForHandle(thrusters[slot]);
    return ent != nullptr && ent->IsType(wqVehicleThruster::Type) ? static_cast<wqVehicleThruster*>(ent) : nullptr;
}

bool wqShuttle::CanTractorLaunch() const { return DictBool(spawnArgs, "tractorlaunch", "0"); }

bool wqShuttle::CanDockBoost() const { return DictBool(spawnArgs, "dockBoost", "0"); }

// Both values are replaced again when the shuttle next enters a dock that is not a transport.
void wqShuttle::SetExit(const zkVec3& point, const zkAngles& angles) {
    exitPoint = point;
    exitAngles = angles;
}

void wqShuttle::MarkState(bool activeState) {
    SetShaderParm(MATERIALPARM_TIMEOFFSET, SecondsNow());
    SetShaderParm(SHADER_PARM_STATE, activeState ? 1.0f : -1.0f);
}

bool wqShuttle::CanPilotShuttle(const zkEntity* entity) {
    // Null and dead candidates are refused first, so the type checks below can read the entity
    // freely. An AI without the key is refused as well.
    if (entity == nullptr || entity->health <= 0) {
        return false;
    }
    if (entity->IsType(wqPlayer::Type)) {
        const auto* player = static_cast<const wqPlayer*>(entity);
        return !player->IsSpiritWalking() && !player->IsPossessed() && !player->IsSpecialModeActive();
    }
    return entity->IsType(zkAI::Type) && DictBool(entity->spawnArgs, "canPilotShuttle", "0");
}

// ---------------------------------------------------------------------------
// Thrust

void wqShuttle::ApplyBoost(const zkVec3& thrustIn) {
    zkVec3 thrust = thrustIn;
    const zkVec3 velocity = GetPhysics()->GetLinearVelocity(0);
    // A pilot in noclip is exempt from the speed limit. Since the squared limit is never negative,
    // passing this test also means the velocity isn't zero and can be normalized.
    if (!PilotHasNoclip() && velocity.LengthSqr() > terminalVelocitySqr) {
        // Above the terminal speed thrust can neither speed the shuttle up nor slow it down along its path.
        zkVec3 path = velocity;
        path.Normalize();
        // Removes the part of the thrust that lies along the path. Moving at (200, 0, 0) with
        // thrust (50, 30, 0), the dot product is 50 and (0, 30, 0) remains, so the shuttle can
        // still be turned off its course.
        thrust -= path * (path * thrust);
    }
    // A dying shuttle is shaken in random directions. The shake is added after the speed cut, so
    // it isn't limited by it, and before the power payment, so it can cost power even when the
    // pilot gives no thrust. A factor of 0, the default, turns it off.
    if (health < 1) {
        thrust += wqUtils::RandomVector() * MALFUNCTION_THRUST * malfunctionThrustFactor;
    }
    // The cost is the same for each call however large the thrust is; tiny remainders are free.
    if (thrust.Length() > THRUST_EPSILON) {
        ConsumePower(thrusterCost);
    }
    if (!HasPower(thrusterCost)) {
        if (thrust != vec3Zero && !sputtering) {
            StartSound("snd_sputter", SOUND_CHANNEL_ANY, 0, false, nullptr);
            sputtering = true;
        } else {
            sputtering = false;
        }
        thrust = vec3Zero;
    }
    ApplyImpactPush(thrust);
}

// Skips ApplyBoost, so the push costs no power and isn't cut at the terminal speed. A negative
// speed pushes backwards.
void wqShuttle::BoostForward(float speed) { ApplyImpactPush(axis[0] * speed); }

void wqShuttle::ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles) {
    wqVehicle::ProcessPilotInput(cmd, viewAngles);
    // The pilot is looked up after the base has handled the input, because UpdateThrusters uses
    // GetPilot without a null test.
    if (cmd != nullptr && GetPilot() != nullptr) {
        // The second axis of the shuttle's frame points left, so the right move is negated.
        UpdateThrusters(zkVec3(cmd->forwardmove, -cmd->rightmove, cmd->upmove));
    }
}

// Packs the move into two bits per axis, in slot order: a negative value sets the even bit, a
// positive one the odd bit, zero neither. Full forward gives x > 0 and mask 2, which is slot 1,
// THRUSTER_BACK.
void wqShuttle::UpdateThrusters(const zkVec3& move) {
    int mask = 0;
    for (int i = 0; i < 3; i++) {
        if (move[i] < 0.0f) {
            mask |= 1 << (i * 2);
        } else if (move[i] > 0.0f) {
            mask |= 2 << (i * 2);
        }
    }
    if (GetPilot()->IsType(zkAI::Type)) {
        // An AI pilot's side and vertical thrusters show the drift they counter; front and back stay as they are.
        const zkVec3 velocity = GetPhysics()->GetLinearVelocity(0);
        // Projecting the world velocity on the shuttle's own axes gives its drift up and left,
        // with negative values meaning down and right.
        const float up = velocity * axis[2];
        const float left = velocity * axis[1];
        const bool shown[NUM_THRUSTERS] = {false, false, left < 0.0f, left > 0.0f, up < 0.0f, up > 0.0f};
        for (int i = THRUSTER_LEFT; i < NUM_THRUSTERS; i++) {
            if (wqVehicleThruster* thruster = GetThruster(i); thruster != nullptr) {
                thruster->SetActive(shown[i]);
                thruster->SetThrust(move);
            }
        }
        return;
    }
    for (int i = 0; i < NUM_THRUSTERS; i++) {
        if (wqVehicleThruster* thruster = GetThruster(i); thruster != nullptr) {
            thruster->SetActive((mask & (1 << i)) != 0);
            thruster->SetThrust(move);
        }
    }
}

void wqShuttle::Ticker() {
    // Contents and clip mask are set again on each tick, so collision comes back by itself once
    // noclip ends or the pilot leaves.
    if (PilotHasNoclip()) {
        physicsObj.SetContents(0, -1);
        physicsObj.SetClipMask(0, -1);
    } else {
        physicsObj.SetContents(savedContents, -1);
        physicsObj.SetClipMask(savedClipMask, -1);
    }
    if (wqDock* dockEnt = wqDock::ForHandle(dock); dockEnt != nullptr && GetPilot() != nullptr) {
        dockEnt->AlignToVehicle(axis);
    }
    tractorBeam.Update();
}

// ---------------------------------------------------------------------------
// Firing

bool wqShuttle::DockAllowsFiring() const {
    const wqDock* dockEnt = wqDock::ForHandle(dock);
    return dockEnt == nullptr || dockEnt->AllowsFiring();
}

void wqShuttle::Event_FireCannon() {
    // The cases below are tried in order and the first match ends the shot: an AI in a dock that
    // forbids firing boosts out, then a shuttle with "dockBoost" does, then a held entity is
    // thrown. The normal cannon is reached when none applies and the dock doesn't forbid it.
    const bool dockForbids = !DockAllowsFiring();
    const zkEntity* pilot = GetPilot();
    if (dockForbids && pilot != nullptr && pilot->IsType(zkAI::Type)) {
        BoostForward(AI_DOCK_BOOST);
        return;
    }
    if (dockForbids && CanDockBoost()) {
        BoostForward(dockBoostFactor * DOCK_BOOST_SCALE);
        return;
    }
    // The held entity is fetched before the beam lets go and is then thrown along the shuttle's
    // forward axis. Its velocity is replaced, not added to, so without a "launch_speed" it is
    // stopped. This comes before the dock test, so throwing works in a dock that forbids firing.
    if (zkEntity* held = tractorBeam.GetHeldEntity(); held != nullptr && CanTractorLaunch()) {
        tractorBeam.ReleaseTarget();
        held->GetPhysics()->SetLinearVelocity(axis[0] * spawnArgs.GetFloat("launch_speed", "0"), 0);
        SuppressAttack();
        SuppressAltAttack();
        return;
    }
    if (dockForbids) {
        return;
    }
    wqVehicle::Event_FireCannon();
}

void wqShuttle::Event_TractorBeam() {
    if (!tractorBeam.IsActive() && tractorBeam.IsAllowed()) {
        tractorBeam.Activate();
    }
}

void wqShuttle::Event_TractorBeamDone() {
    if (tractorBeam.IsActive()) {
        tractorBeam.Release();
    }
}

void wqShuttle::ReleaseTracked(const zkEntity* ent) {
    if (ent != nullptr && tractorBeam.GetHeldEntity() == ent) {
        tractorBeam.ReleaseTarget();
    }
}

void wqShuttle::LockOutTractor(const char* damageDefName, float damageScale) {
    // A lockout that is still running is not extended by further hits, and damage taken while the
    // beam is off starts none.
    if (!gameLocal.isMultiplayer || tractorLockoutTime > gameLocal.time || !IsTractorActive()) {
        return;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(damageDefName, false);
    const float damage = def != nullptr ? def->GetFloat("damage", "100") : DEFAULT_DAMAGE;
    // Damage 100 at scale 0.5 gives 600 ms. Damage 5 at scale 1 gives 60 ms, which is raised to
    // 100, and damage 200 gives 2400 ms, which is cut to 1200.
    const int lockout = static_cast<int>(damage * damageScale * LOCKOUT_PER_DAMAGE_MS);
    tractorLockoutTime = gameLocal.time + std::clamp(lockout, LOCKOUT_MIN_MS, LOCKOUT_MAX_MS);
}

// ---------------------------------------------------------------------------
// Docks

void wqShuttle::SetDock(zkEntity* newDock) {
    wqVehicle::SetDock(newDock);
    // Clearing the dock or boarding a transport leaves the exit point and the tip as they were.
    if (newDock == nullptr || newDock->IsType(wqShuttleTransport::Type)) {
        return;
    }
    tipRequest = 1;
    tipTime = gameLocal.time;
    const zkMat3& dockAxis = newDock->GetPhysics()->GetAxis();
    // The console offset is turned by the dock's axis, while the 64 unit step back follows the
    // shuttle's own axis. The exit faces the dock's yaw.
    exitPoint = newDock->GetPhysics()->GetOrigin() + DictVector(newDock->spawnArgs, "offset_console", "0 0 0") * dockAxis +
                zkVec3(-EXIT_DISTANCE, 0.0f, 0.0f) * axis;
    exitAngles = zkAngles(0.0f, dockAxis[0].ToYaw(), 0.0f);
}

void wqShuttle::ClearDock() {
    wqVehicle::ClearDock();
    // Tip 1 is requested on docking and tip 2 here; Spawn starts with 0.
    tipRequest = MAX_TIP;
    tipTime = gameLocal.time;
}

void wqShuttle::NotifyUndocked() {
    // An empty shuttle leaving a dock keeps its damage setting.
    if (GetPilot() != nullptr) {
        entityFlags.takedamage = true;
    }
}

void wqShuttle::ClearDamageEffects() {
    StopSound(CHANNEL_DYING, false);
    // Cancels the explosion still waiting in the event queue; otherwise a repaired shuttle would
    // blow up when it came due.
    CancelEvents(&EV_WqVehicleexplode);
    if (zkEntity* light = GetDomeLight(); light != nullptr) {
        light->SetShaderParm(DOME_LIGHT_DYING_PARM, 0.0f);
    }
    for (int i = 0; i < NUM_THRUSTERS; i++) {
        if (wqVehicleThruster* thruster = GetThruster(i); thruster != nullptr) {
            thruster->SetSmoke(false);
        }
    }
}

// ---------------------------------------------------------------------------
// Pilot and models

bool wqShuttle::WillAcceptPilot(zkEntity* candidate) {
    // The order matters: CanPilotShuttle turns away a null candidate before HasRoomForPilot gets
    // it.
    return IsVacant() && CanPilotShuttle(candidate) && HasRoomForPilot(candidate);
}

void wqShuttle::AcceptPilot(wqPilotVehicleInterface* iface) {
    wqVehicle::AcceptPilot(iface);
    MarkState(true);
    if (zkUserInterface* gui = renderEntity.gui[0]; gui != nullptr) {
        gui->Trigger(gameLocal.time);
    }
}

void wqShuttle::EjectPilot() {
    // The beam and thrusters are shut down before the base ejects the pilot. Thrusters need this
    // explicit reset because they are updated from pilot input, and without a pilot the last ones
    // shown would stay lit.
    MarkState(false);
    if (tractorBeam.IsActive()) {
        tractorBeam.Release();
    }
    for (int i = 0; i < NUM_THRUSTERS; i++) {
        if (wqVehicleThruster* thruster = GetThruster(i); thruster != nullptr) {
            thruster->SetSmoke(false);
            thruster->SetActive(false);
            thruster->SetThrust(vec3Zero);
        }
    }
    wqVehicle::EjectPilot();
}

void wqShuttle::SetInactiveModel() {
    wqVehicle::SetInactiveModel();
    MarkState(false);
    const char* guiName = spawnArgs.GetString("gui", "");
    // The GUI is loaded once and kept across model changes; loading again over a live pointer
    // would lose the one FreeGui has to release.
    if (renderEntity.gui[0] == nullptr && guiName[0] != '\0' && userInterfaceManager != nullptr) {
        renderEntity.gui[0] = userInterfaceManager->FindGui(guiName, true, true, false);
    }
}

void wqShuttle::SetActiveModel() {
    wqVehicle::SetActiveModel();
    MarkState(true);
    // The delay is in milliseconds of game time, and 0 when the key is missing.
    thrustStartTime = gameLocal.time + spawnArgs.GetInt("delay_thrust", "0");
}

void wqShuttle::FreeGui() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    // Players must lose focus on the GUI before it is freed, or they would keep a pointer to
    // released memory. Setting the slot to null afterwards makes a second call do nothing.
    gameLocal.ClearPlayerGuiFocus(gui);
    if (userInterfaceManager != nullptr) {
        userInterfaceManager->DeAlloc(gui);
    }
    renderEntity.gui[0] = nullptr;
}

// ---------------------------------------------------------------------------
// Death

void wqShuttle::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    for (int i = 0; i < NUM_THRUSTERS; i++) {
        if (wqVehicleThruster* thruster = GetThruster(i); thruster != nullptr) {
            thruster->SetSmoke(true);
        }
    }
    wqVehicle::Killed(inflictor, attacker, damage, dir, location);
}

void wqShuttle::KillPilot(int action, zkEntity* pilot, zkEntity* attacker, const zkVec3& dir) {
    // Multiplayer, a missing pilot and every other action take the base path.
    if (action != DEATH_ACTION_SPARE || gameLocal.isMultiplayer || pilot == nullptr) {
        wqVehicle::KillPilot(action, pilot, attacker, dir);
        return;
    }
    // An AI is simply moved to the exit. A player goes on to a death walk, with the exit as the
    // starting point for finding where to resurrect.
    if (!pilot->IsType(wqPlayer::Type)) {
        pilot->Teleport(exitPoint, exitAngles, nullptr);
        return;
    }
    auto* player = static_cast<wqPlayer*>(pilot);
    wqPlayer::placement_t exit;
    exit.origin = exitPoint;
    exit.axis = exitAngles.ToMat3();
    exit.viewAxis = exit.axis;
    exit.viewAngles = exitAngles;
    // Origin and view come from the exit, but the player's present orientation is kept.
    exit.orientation = player->GetOrientation();
    player->DeathWalk(player->FindResurrectionPoint(exit));
}

void wqShuttle::StopAndHide() {
    // Leaving the dock here also clears the handle, so the destructor won't release the shuttle a
    // second time.
    if (wqDock* dockEnt = wqDock::ForHandle(dock); dockEnt != nullptr) {
        dockEnt->ReleaseVehicle(this);
        dock = 0;
    }
    physicsObj.SetGravity(vec3Zero);
    wqVehicle::StopAndHide();
}

// ---------------------------------------------------------------------------
// Network

void wqShuttle::ClientPredictionThink() {
    if (IsHidden()) {
        return;
    }
    Think();
    UpdateVisuals();
    PresentRenderEntity();
}

void wqShuttle::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Fields follow the base state in a fixed order that ReadFromSnapshot repeats bit for bit: two
    // floats as raw 32 bit patterns, one bit, a 32 bit time, then the beam. A change on one side
    // alone would shift everything read after it.
    wqVehicle::WriteToSnapshot(msg);
    msg.WriteBits(FloatBits(renderEntity.materialParms[MATERIALPARM_TIMEOFFSET]), 32);
    msg.WriteBits(FloatBits(renderEntity.materialParms[SHADER_PARM_STATE]), 32);
    msg.WriteBits(sputtering ? 1 : 0, 1);
    msg.WriteBits(tractorLockoutTime, 32);
    tractorBeam.WriteToSnapshot(msg);
}

void wqShuttle::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqVehicle::ReadFromSnapshot(msg);
    // Goes through SetShaderParm instead of writing the parameter array directly, as MarkState
    // does on the other side.
    SetShaderParm(MATERIALPARM_TIMEOFFSET, SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME));
    SetShaderParm(SHADER_PARM_STATE, SnapshotFloat(msg.ReadBits(FLOAT_BITS)));
    sputtering = msg.ReadBits(1) != 0;
    tractorLockoutTime = msg.ReadBits(32);
    tractorBeam.ReadFromSnapshot(msg);
}

// ---------------------------------------------------------------------------
// Save and restore

void wqShuttle::Save(zkSaveGame* savefile) const {
    // Restore reads these in the same order, so a new field has to be added at the same place in
    // both. Thrusters are stored as handles, not pointers.
    savefile->WriteEmbeddedObject(tractorBeam);
    for (int handle : thrusters) {
        savefile->WriteInt(handle);
    }
    savefile->WriteFloat(terminalVelocitySqr);
    savefile->WriteVec3(exitPoint);
    savefile->WriteAngles(exitAngles);
    savefile->WriteFloat(malfunctionThrustFactor);
    savefile->WriteBool(sputtering);
    savefile->WriteInt(tractorLockoutTime);
    savefile->WriteInt(tipRequest);
    savefile->WriteInt(tipShown);
    savefile->WriteInt(tipTime);
}

void wqShuttle::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(tractorBeam);
    for (int& handle : thrusters) {
        savefile->ReadInt(handle);
    }
    savefile->ReadFloat(terminalVelocitySqr);
    savefile->ReadVec3(exitPoint);
    savefile->ReadAngles(exitAngles);
    savefile->ReadFloat(malfunctionThrustFactor);
    savefile->ReadBool(sputtering);
    savefile->ReadInt(tractorLockoutTime);
    savefile->ReadInt(tipRequest);
    savefile->ReadInt(tipShown);
    savefile->ReadInt(tipTime);
    // Checked once everything is read. Tip numbers run from 0 to 2 and a held body id can't be
    // negative, so other values mean damaged save data and are reported as an error.
    if (tipRequest < 0 || tipRequest > MAX_TIP || tipShown < 0 || tipShown > MAX_TIP ||
        tractorBeam.GetHeldBodyId() < 0) {
        savefile->Error("wqShuttle::Restore: bad tip state %d/%d or held body %d", tipRequest, tipShown,
                        tractorBeam.GetHeldBodyId());
    }
}
