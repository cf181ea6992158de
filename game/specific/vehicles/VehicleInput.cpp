// The vehicle in use: the pilot's commands (thrust, buttons, impulses), the
// gun, power, collisions, damage and death, and its script events.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "baselib/message/BitMsg.h"
#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/specific/entity/GameEvents.h"
#include "game/ai/AI.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "renderer/material/Material.h"

namespace {
// Drives a piloted vehicle from its commands and carries it through damage to its explosion.
// ProcessPilotInput takes one command at a time: buttons first, as they may eject the pilot, then
// impulses and thrust, and last the copy into oldCommand, which the next command is compared with
// to find presses and releases. Damage runs from Collide or an outside caller through Damage and
// Killed to a posted explode event, which ends in PerformDeathAction. Script events work through
// pilotInterface and do nothing with it when it is null.
constexpr float PILOT_DAMAGE_SHARE = 0.2f;
constexpr float DEBRIS_SPEED = 300.0f;
// Weighs a collision's scale against the victim's health in CollisionDamage: a scale of 3 counts
// as 60, enough to choose the gib definition for a victim with 50 health.
constexpr float GIB_DAMAGE_FACTOR = 20.0f;

// True only on the command where the button goes down. A button held over two commands is set in
// both, so the second one gives false.
bool NewlyPressed(const userCommand_t* cmd, const userCommand_t& old, int button) {
    return (cmd->buttons & button) != 0 && (old.buttons & button) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Power and health

bool wqVehicle::HasInfinitePower() const {
    const wqPlayer* player = GetPlayerPilot();
    return player != nullptr && player->godmode;
}

bool wqVehicle::PilotHasNoclip() const {
    const wqPlayer* player = GetPlayerPilot();
    return player != nullptr && player->noclip;
}

bool wqVehicle::IsPilotInDialogue() const {
    const wqPlayer* player = GetPlayerPilot();
    return player != nullptr && player->dialogActive;
}

// Pays for an action and says whether it was covered. A shortfall still empties the store: with 5
// power, a cost of 8 leaves 0 and returns false. Infinite power returns true before currentPower
// is touched.
bool wqVehicle::ConsumePower(int amount) {
    if (HasInfinitePower()) {
        return true;
    }
    if (currentPower < amount) {
        currentPower = 0;
        return false;
    }
    currentPower -= amount;
    return true;
}

// A negative amount takes power away. The result is held between 0 and PowerLimit(), so 90 plus 20
// under a limit of 100 gives 100.
void wqVehicle::GivePower(int amount) {
    const int power = currentPower + amount;
    currentPower = power < 0 ? 0 : std::min(power, PowerLimit());
}

void wqVehicle::GiveHealth(int amount) {
    const int value = health + amount;
    health = value < 0 ? 0 : std::min(value, GetMaxHealth());
}

// ---------------------------------------------------------------------------
// Pilot input

void wqVehicle::ProcessPilotInput(const userCommand_t* cmd, const zkAngles* viewAngles) {
    // The view turns the vehicle even when no command came with it, so this step stands before the
    // null test.
    if (viewAngles != nullptr) {
        SetAxis(viewAngles->ToMat3());
    }
    if (cmd == nullptr) {
        return;
    }
    ProcessButtons(cmd);
    // A button can eject the pilot through TryFireToExit or through an event. The rest of the
    // command then has nobody to act for, and oldCommand keeps its earlier value.
    if (!HasPilot()) {
        return;
    }
    CheckImpulse(cmd);
    ApplyThrust(cmd);
    // Must stay last: ProcessButtons and CheckImpulse find their changes by comparing the new
    // command with this copy, and an earlier update would hide each press and impulse.
    oldCommand = *cmd;
}

// Thrust builds up while the pilot keeps pushing: thrustScale is multiplied by thrustAccel on each
// command and held between thrustMin and thrustMax. A command without noticeable thrust puts it
// back to thrustMin, so the next push starts from the bottom again.
void wqVehicle::ApplyThrust(const userCommand_t* cmd) {
    const float forward = cmd->forwardmove;
    const float right = cmd->rightmove;
    const float up = cmd->upmove;
    zkVec3 thrust = vec3Zero;
    // Until thrustStartTime the thrust stays zero whatever the pilot presses, which also holds
    // thrustScale at its minimum.
    if (gameLocal.time >= thrustStartTime) {
        // The second axis points left, so the rightward move is subtracted.
        thrust = axis[0] * forward * thrustFactor - axis[1] * right * thrustFactor + axis[2] * up * thrustFactor;
    }
    thrustScale = std::clamp(thrustScale * thrustAccel, thrustMin, thrustMax);
    if (thrust.LengthSqr() < THRUST_EPSILON) {
        thrustScale = thrustMin;
        return;
    }
    // A combined move is as long as its strongest component.
    const float strongest = std::max({std::fabs(forward), std::fabs(right), std::fabs(up)});
    // Forward 100 with right 100 has a length of about 141, so k is about 0.71 and the diagonal
    // push is as strong as forward 100 alone. The test for zero keeps 0 / 0 out of the scale.
    const float length = std::sqrt(forward * forward + right * right + up * up);
    const float k = strongest > 0.0f ? strongest / length : 0.0f;
    ApplyBoost(thrust * k * thrustScale);
}

// True means the press was used up as an exit and the caller must not fire with it. That takes a
// new press, a dock that allows leaving, and a nonzero spawn key on the vehicle for this button.
bool wqVehicle::TryFireToExit(const userCommand_t* cmd, int button, const char* key) {
    if (!NewlyPressed(cmd, oldCommand, button)) {
        return false;
    }
    const wqDock* dockEnt = wqDock::ForHandle(dock);
    if (dockEnt != nullptr && dockEnt->CanExit() && spawnArgs.GetInt(key, "0") != 0) {
        // A client swallows the press in the same way but leaves the ejecting to the server.
        if (!gameLocal.isClient) {
            EjectPilot();
        }
        return true;
    }
    return false;
}

// An exit ends the handling of both buttons, so the press that leaves the dock doesn't also fire a
// shot. The alternate button is tried for an exit only when attack isn't newly pressed in the same
// command.
void wqVehicle::ProcessButtons(const userCommand_t* cmd) {
    if (NewlyPressed(cmd, oldCommand, BUTTON_ATTACK)) {
        if (TryFireToExit(cmd, BUTTON_ATTACK, "fireToExit")) {
            return;
        }
    } else if (TryFireToExit(cmd, BUTTON_ATTACK_ALT, "altFireToExit")) {
        return;
    }
    ProcessButtonEvents(cmd, BUTTON_ATTACK, suppressAttack, attackEvent, attackDoneEvent);
    ProcessButtonEvents(cmd, BUTTON_ATTACK_ALT, suppressAltAttack, altAttackEvent, altAttackDoneEvent);
}

// Sends heldEvent on every command while the button is down, not just on the first, and doneEvent
// once on release. Either event may be null and is then skipped.
void wqVehicle::ProcessButtonEvents(const userCommand_t* cmd, int button, bool& suppress, const zkEventDef* heldEvent,
                                    const zkEventDef* doneEvent) {
    const bool held = (cmd->buttons & button) != 0;
    const bool wasHeld = (oldCommand.buttons & button) != 0;
    // A suppressed button stays silent for as long as it is held. Its release lifts the
    // suppression, and only a later press sends heldEvent again.
    if (suppress) {
        if (held) {
            return;
        }
        suppress = false;
        if (wasHeld) {
            // Cleared before the event runs: if the event leaves the vehicle without a pilot,
            // ProcessPilotInput returns before it copies the command, and the old bit would still
            // read as held.
            oldCommand.buttons = static_cast<uint8_t>(oldCommand.buttons & ~button);
            if (doneEvent != nullptr) {
                ProcessEvent(doneEvent);
            }
        }
        return;
    }
    if (held) {
        if (heldEvent != nullptr) {
            ProcessEvent(heldEvent);
        }
    } else if (wasHeld && doneEvent != nullptr) {
        ProcessEvent(doneEvent);
    }
}

void wqVehicle::CheckImpulse(const userCommand_t* cmd) {
    // The sequence flag flips with each new impulse, so a change marks one, even when its number
    // equals the last. Flag values 0, 1, 1, 0 over four commands give impulses at the second and
    // the fourth.
    if (((cmd->flags ^ oldCommand.flags) & UCF_IMPULSE_SEQUENCE) != 0) {
        ProcessImpulse(cmd->impulse);
    }
}

void wqVehicle::ProcessImpulse(int impulse) {
    // A client passes the impulse to the server as an event of its player and switches nothing
    // itself; the headlight's new state comes back in the snapshot.
    if (gameLocal.isClient) {
        if (wqPlayer* player = GetPlayerPilot(); player != nullptr) {
            uint8_t buffer[MAX_EVENT_PARAM_SIZE];
            zkBitMsg msg;
            msg.Init(buffer, sizeof(buffer));
            msg.WriteBits(impulse, zkPlayer::IMPULSE_BITS);
            player->ClientSendEvent(zkPlayer::EVENT_IMPULSE, &msg);
        }
    }
    if (impulse == wqPlayer::IMPULSE_LIGHTER && !gameLocal.isClient) {
        SetHeadlight(!headlightOn);
    }
}

// ---------------------------------------------------------------------------
// The gun

void wqVehicle::Event_FireCannon() {
    // Fire decides whether a shot leaves the gun. When it refuses, there must be no sound, flash
    // or recoil either.
    if (fireController == nullptr || !fireController->Fire(vec3Zero)) {
        return;
    }
    StartSound("snd_cannon", CHANNEL_ACTIVATION, 0, false, nullptr);
    fireController->StartMuzzleFlashLight();
    // Recoil is applied only with a player at the controls; a vehicle flown by another kind of
    // pilot isn't pushed by its own shots.
    if (GetPlayerPilot() != nullptr) {
        fireController->ApplyRecoil();
    }
}

float wqVehicle::GetFireRecoil() const { return fireController != nullptr ? fireController->GetRecoil() : 0.0f; }

float wqVehicle::GetFireRate() const { return fireController != nullptr ? fireController->GetFireRate() : 0.0f; }

// ---------------------------------------------------------------------------
// Collisions

bool wqVehicle::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    // Speed into the surface. The normal points out of it, hence the minus sign: velocity (0, 0,
    // -300) against a floor with normal (0, 0, 1) gives 300, while sliding along the floor gives
    // 0.
    const float speed = -(trace.c.normal * velocity);
    const zkMaterial* material = trace.c.material;
    // Slow touches, hits without a material and surfaces marked SURF_NOIMPACT end here, so they
    // cause neither sound nor damage.
    if (speed <= IMPACT_SOUND_SPEED || material == nullptr || (MaterialSurfaceFlags(material) & SURF_NOIMPACT) != 0) {
        return false;
    }
    if (StartSound("snd_bounce", CHANNEL_BOUNCE, 0, false, nullptr)) {
        // The volume follows the impact speed and is set only when the sound started.
        SetSoundVolume(wqUtils::ScaledLogFraction(speed, IMPACT_SOUND_SPEED, IMPACT_SOUND_FULL_SPEED), CHANNEL_BOUNCE);
    }
    if (speed > IMPACT_DAMAGE_SPEED) {
        CollisionDamage(trace, speed);
    }
    return false;
}

void wqVehicle::CollisionDamage(const traceResult_t& trace, float speed) {
    zkEntity* other = gameLocal.GetTraceEntity(trace);
    if (other != nullptr && damageOtherOnCollision) {
        zkEntity* pilot = GetPilot();
        // The pilot gets the credit for a ramming; an empty vehicle is its own attacker.
        zkEntity* attacker = pilot != nullptr ? pilot : this;
        // The speed fraction of 0 to 1 becomes a factor of 1 to 5, multiplied by the victim's own
        // key. Halfway up the range with a key of 1 the scale is 0.5 * 4 + 1 = 3. An entity
        // without the key gets a scale of 0.
        const float scale = (wqUtils::ClampedFraction(speed, IMPACT_DAMAGE_SPEED, IMPACT_DAMAGE_FULL_SPEED) * 4.0f + 1.0f) *
                            other->spawnArgs.GetFloat("vehicledamagescale", "0");
        const char* def = scale * GIB_DAMAGE_FACTOR >= static_cast<float>(other->health) ? "damage_vehicleCollision_gib"
                                                                                          : "damage_vehicleCollision";
        other->Damage(this, attacker, vec3Zero, def, scale, 0);
    }
    if (damageSelfOnCollision) {
        Damage(other, other, trace.c.normal, "damage_vehicleCollision", 1.0f, 0);
    }
}

// ---------------------------------------------------------------------------
// Damage and death

bool wqVehicle::RefusesDamageFrom(const zkEntity* attacker, const char* damageDefName) const {
    const wqPlayer* playerPilot = GetPlayerPilot();
    if (playerPilot != nullptr && (playerPilot->godmode || playerPilot->dialogActive)) {
        return true;
    }
    const zkEntity* pilot = GetPilot();
    if (!gameLocal.isMultiplayer) {
        // The null test matters on an empty vehicle, where a missing attacker would equal the
        // missing pilot and then be dereferenced. An AI pilot's own shots don't hurt its vehicle.
        return noDamage || (attacker != nullptr && attacker == pilot && attacker->IsType(zkAI::Type));
    }
    if (attacker != nullptr && attacker == pilot && attacker->IsType(wqPlayer::Type)) {
        return true;
    }
    // From here only a team game with team damage off can refuse the hit, and only between two
    // players. A definition with noTeam set gets through even between team mates.
    if (gameLocal.gameType != zkMultiplayerGame::GAME_TDM || playerPilot == nullptr || attacker == nullptr ||
        !attacker->IsType(wqPlayer::Type) || gameLocal.serverInfo.GetInt("si_teamDamage", "0") != 0) {
        return false;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(damageDefName, false);
    return def != nullptr && def->GetInt("noTeam", "0") == 0 &&
           static_cast<const wqPlayer*>(attacker)->GetTeam() == playerPilot->GetTeam();
}

// Passes a hit on the vehicle to the player in it: a view kick and the attacker's mark in every
// mode, real damage only in multiplayer. defName is both input and output, as it can replace the
// definition that Damage goes on with.
void wqVehicle::DamagePilotShare(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                 const char* damageDefName, float damageScale, zkStr& defName) {
    wqPlayer* player = GetPlayerPilot();
    if (player == nullptr) {
        return;
    }
    zkVec3 kick = dir;
    kick.Normalize();
    // Multiplying by the transposed view axes turns the world direction into the pilot's view
    // space.
    player->GetPlayerView().DamageImpulse(kick * player->viewAngles.ToMat3().Transpose(),
                                          gameLocal.FindEntityDefDict(damageDefName, false));
    // The HUD's damage indicators point at whoever hurt the vehicle.
    if (!gameLocal.isClient) {
        player->RecordAttacker(attacker);
    }
    if (!gameLocal.isMultiplayer) {
        return;
    }
    // The player's takedamage flag may be off, so it is forced on for this one call and then put
    // back as it was.
    const bool took = player->entityFlags.takedamage;
    player->entityFlags.takedamage = true;
    // The pilot takes a fifth of the hit: a scale of 1.0 arrives as 0.2.
    player->Damage(inflictor, attacker, dir, damageDefName, damageScale * PILOT_DAMAGE_SHARE, -1);
    player->entityFlags.takedamage = took;
    if (player->health == 1) {
        defName = "damage_suicide";
    }
}

// The order counts: refusal first, then the pilot's share, which may change defName, and the
// vehicle's own damage last with whatever name is left.
void wqVehicle::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                       float damageScale, int location) {
    if (RefusesDamageFrom(attacker, damageDefName)) {
        return;
    }
    zkStr defName = damageDefName != nullptr ? damageDefName : "";
    if (pilotInterface != nullptr && pilotInterface->GetPilot() != nullptr) {
        if (gameLocal.FindEntityDefDict(defName.c_str(), false) == nullptr) {
            gameLocal.Error("Unknown damageDef '%s'", defName.c_str());
        }
        if (IsType(wqShuttle::Type)) {
            static_cast<wqShuttle*>(this)->LockOutTractor(defName.c_str(), damageScale);
        }
        DamagePilotShare(inflictor, attacker, dir, damageDefName, damageScale, defName);
    }
    // Asked afresh, because the pilot's share of the damage may have changed who is on board. The
    // attacker is kept as a handle, which can be looked up later even if the entity has gone.
    if (HasPilot()) {
        lastAttacker = gameLocal.HandleOf(attacker);
        lastDamageTime = gameLocal.time;
    }
    wqRenderEntity::Damage(inflictor, attacker, dir, defName.c_str(), 1.0f, location);
}

// Cancelling first keeps at most one explosion pending. A wreck waiting out its explodedelay that
// takes a gibbing hit therefore blows up now and not a second time later. The direction travels as
// three floats and is put together again in Event_VehicleExplode.
void wqVehicle::PostExplode(zkEntity* attacker, const zkVec3& dir, int delayMs) {
    CancelEvents(&EV_WqVehicleexplode);
    PostEventMS(&EV_WqVehicleexplode, delayMs, attacker, dir.x, dir.y, dir.z);
}

void wqVehicle::Killed(zkEntity*, zkEntity* attacker, int damage, const zkVec3& dir, int) {
    if (gameLocal.isClient) {
        return;
    }
    // Only single player has the slow death, and only while health is not below gibhealth. Without
    // that key the limit is 0, so a hit that ends at -20 explodes at once.
    if (!gameLocal.isMultiplayer && health >= spawnArgs.GetInt("gibhealth", "0")) {
        // Health plus damage is the health before this hit. From 10 health, a hit of 30 leaves -20
        // and the sum is 10, so dying starts; a further hit of 5 gives -25 + 5 = -20 and returns,
        // so the delay isn't started anew.
        if (health + damage < 1) {
            return;
        }
        ConsumePower(currentPower);
        if (zkEntity* light = GetDomeLight(); light != nullptr) {
            light->SetShaderParm(7, 1.0f);
        }
        StopSound(CHANNEL_DYING, true);
        StartSound("snd_dying", CHANNEL_DYING, 0, true, nullptr);
        PostExplode(attacker, dir, SecondsToMs(spawnArgs.GetFloat("explodedelay", "0")));
        return;
    }
    PostExplode(attacker, dir, 0);
}

void wqVehicle::Event_VehicleExplode(zkEntity* attacker, float x, float y, float z) {
    const zkVec3 dir(x, y, z);
    // A dialogue must not be cut off by the pilot's death, so the event posts itself again until
    // the dialogue is over.
    if (IsPilotInDialogue()) {
        PostExplode(attacker, dir, DIALOGUE_EXPLODE_DELAY_MS);
        return;
    }
    PerformDeathAction(attacker, dir);
}

void wqVehicle::PerformDeathAction(zkEntity* attacker, const zkVec3& dir) {
    if (gameLocal.isClient || pilotInterface == nullptr) {
        return;
    }
    // The handle is taken before the ejection, since the vehicle no longer knows its pilot
    // afterwards. Looking it up again gives null if the entity went away in between.
    const int pilotHandle = gameLocal.HandleOf(GetPilot());
    EjectPilot();
    if (zkEntity* pilot = gameLocal.EntityForHandle(pilotHandle); pilot != nullptr) {
        const char* key = pilot->IsType(wqPlayer::Type) ? "DeathActionPlayer" : "DeathActionAI";
        KillPilot(spawnArgs.GetInt(key, "0"), pilot, attacker, dir);
    }
    const char* explosion = spawnArgs.GetString("def_deathexplosion", "");
    if (explosion[0] != '\0') {
        gameLocal.RadiusDamage(GetPhysics()->GetOrigin(), this, this, this, this, explosion, 1.0f);
    }
    const zkVec3 debrisVelocity = dir * DEBRIS_SPEED;
    wqUtils::SpawnDebris(spawnArgs.GetString("def_debrisspawner", ""), GetPhysics()->GetOrigin(), nullptr,
                         &debrisVelocity, 1, false, nullptr, nullptr);
    // The dying sound is stopped before the death sound starts, so that it doesn't run on after
    // the explosion.
    StopSound(CHANNEL_DYING, true);
    StartSound("snd_death", CHANNEL_ACTIVATION, 0, false, nullptr);
}

void wqVehicle::KillPilot(int action, zkEntity* pilot, zkEntity* attacker, const zkVec3& dir) {
    // Only action 1 kills. With another value, or with the key absent and read as 0, the pilot is
    // merely ejected.
    if (action == 1 && pilot != nullptr) {
        pilot->Damage(this, attacker, dir, spawnArgs.GetString("def_killpilotdamage", ""), 1.0f, 0);
    }
}

// ---------------------------------------------------------------------------
// Script events

void wqVehicle::Event_GetIn(zkEntity* actor) {
    if (actor != nullptr && actor->IsType(zkActor::Type)) {
        static_cast<zkActor*>(actor)->EnterVehicle(this);
    }
    // Tested after the seating, so the flag goes to the interface the vehicle has once the actor
    // is in.
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
    }
}

void wqVehicle::Event_GetOut() {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
        EjectPilot();
    }
}

void wqVehicle::Event_Fire(int on) {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
        pilotInterface->Fire(on != 0);
    }
}

void wqVehicle::Event_AltFire(int on) {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
        pilotInterface->AltFire(on != 0);
    }
}

// The point is dereferenced without a test, so a script call must supply one. The same holds for
// Event_ThrustTowards.
void wqVehicle::Event_OrientTowards(const zkVec3* point, float rate) {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
        pilotInterface->OrientTowards(*point, rate);
    }
}

void wqVehicle::Event_ThrustTowards(const zkVec3* point, float rate) {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(true);
        pilotInterface->ThrustTowards(*point, rate);
    }
}

// Ends what the other script events begin: each of them raises the control flag, and only this one
// lowers it.
void wqVehicle::Event_ReleaseControl() {
    if (pilotInterface != nullptr) {
        pilotInterface->SetControlFlag(false);
        pilotInterface->ReleaseControl();
    }
}

void wqVehicle::Event_EjectPilot() { EjectPilot(); }
