/*
 * Connects a pilot with the vehicle it drives and delivers the controls for that vehicle. The base
 * keeps both sides as handles, sets them on attaching, clears them on release and asks the pilot
 * for its input. The AI version builds the controls itself from a stored command, held fire
 * buttons and the points it should turn and thrust towards. The player version adds a HUD that
 * fades in, puts the player's weapon and hand aside for the ride and moves a control hand along
 * with the input. Both extend the base's attaching, so the vehicle has accepted the pilot before
 * their own setup runs.
 */
#include "game/specific/vehicles/PilotInterfaces.h"

#include <algorithm>
#include <cmath>

#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/hands/ControlHand.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(zkClass, wqPilotVehicleInterface)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPilotVehicleInterface, wqAIVehicleInterface)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPilotVehicleInterface, wqPlayerVehicleInterface)
ZK_END_CLASS

namespace {
// Impulses that still work in a vehicle; a number missing here is refused, so 16 and 19 pass while
// 17 and 18 do not.
constexpr int ALLOWED_IMPULSES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 25, 40, 54};

// The move byte for a component, clamped instead of wrapped.
int8_t MoveByte(float value) {
    const float limited = std::clamp(value, -wqAIVehicleInterface::MOVE_LIMIT, wqAIVehicleInterface::MOVE_LIMIT);
    // Converting through int drops the fraction towards zero, so a push of 0.9 becomes 0.
    return static_cast<int8_t>(static_cast<int>(limited));
}

// Wraps an angle to the half turn on either side of zero, so 350 becomes -10. The pitch slot only
// carries the value through zkAngles.
float Normalize180(float angle) {
    zkAngles wrapped(angle, 0.0f, 0.0f);
    wrapped.Normalize180();
    return wrapped.pitch;
}

// The matrix is indexed by row, so a column has to be gathered from all three.
zkVec3 Column(const zkMat3& m, int column) { return zkVec3(m[0][column], m[1][column], m[2][column]); }

float SignOf(int8_t value) { return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f); }

bool IsServerOrSinglePlayer() { return !gameLocal.isClient; }
}  // namespace

// ---------------------------------------------------------------------------
// Base

bool wqPilotVehicleInterface::ImpulseAllowedWhilePiloting(int impulse) {
    return std::find(std::begin(ALLOWED_IMPULSES), std::end(ALLOWED_IMPULSES), impulse) != std::end(ALLOWED_IMPULSES);
}

wqPilotVehicleInterface::~wqPilotVehicleInterface() {
    zkEntity* pilotEnt = gameLocal.EntityForHandle(pilot);
    if (pilotEnt != nullptr && pilotEnt->IsType(zkActor::Type)) {
        auto* actor = static_cast<zkActor*>(pilotEnt);
        // The actor may have been given another interface since, and that one must not be cleared.
        // The same holds for the vehicle below.
        if (actor->GetVehicleInterface() == this) {
            actor->SetVehicleInterface(nullptr);
        }
    }
    wqVehicle* driven = GetVehicle();
    if (driven != nullptr && driven->GetPilotInterface() == this) {
        driven->SetPilotInterface(nullptr);
    }
}

zkEntity* wqPilotVehicleInterface::GetPilot() const { return gameLocal.EntityForHandle(pilot); }

wqVehicle* wqPilotVehicleInterface::GetVehicle() const {
    zkEntity* ent = gameLocal.EntityForHandle(vehicle);
    return ent != nullptr && ent->IsType(wqVehicle::Type) ? static_cast<wqVehicle*>(ent) : nullptr;
}

bool wqPilotVehicleInterface::IsPiloting() const {
    const wqVehicle* driven = GetVehicle();
    return driven != nullptr && driven->HasPilot();
}

void wqPilotVehicleInterface::AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot) {
    // Both handles are set before the vehicle is told, so that it can already ask this interface
    // for its pilot while accepting it.
    vehicle = gameLocal.HandleOf(newVehicle);
    pilot = gameLocal.HandleOf(newPilot);
    if (newVehicle != nullptr) {
        newVehicle->AcceptPilot(this);
    }
}

void wqPilotVehicleInterface::ReleaseVehicle() {
    if (wqVehicle* driven = GetVehicle(); driven != nullptr) {
        // Called while the handles still name pilot and vehicle; they are cleared only at the end.
        driven->VehicleHook141();
        // A pilot that leaves on its own leaves no pointer to its interface behind in the vehicle.
        if (driven->GetPilotInterface() == this) {
            driven->SetPilotInterface(nullptr);
        }
    }
    pilot = 0;
    vehicle = 0;
}

void wqPilotVehicleInterface::GetVehicleControls(userCommand_t& cmd, zkAngles& angles) {
    zkEntity* pilotEnt = GetPilot();
    if (pilotEnt != nullptr && pilotEnt->IsType(zkActor::Type)) {
        // Without a live actor as pilot, the command and angles stay as the caller passed them in.
        static_cast<zkActor*>(pilotEnt)->ActorHook171(cmd, angles);
    }
}

void wqPilotVehicleInterface::GetPilotPosition(zkVec3& out) const {
    if (const wqVehicle* driven = GetVehicle(); driven != nullptr) {
        // Without a vehicle the output is not written, so the caller has to give it a value first.
        // GetPilotAxis works the same way.
        driven->GetPilotPosition(out);
    }
}

void wqPilotVehicleInterface::GetPilotAxis(zkMat3& out) const {
    if (const wqVehicle* driven = GetVehicle(); driven != nullptr) {
        driven->GetPilotAxis(out);
    }
}

void wqPilotVehicleInterface::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(pilot);
    savefile->WriteInt(vehicle);
    savefile->WriteBool(controlled);
}

void wqPilotVehicleInterface::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(pilot);
    savefile->ReadInt(vehicle);
    savefile->ReadBool(controlled);
}

// ---------------------------------------------------------------------------
// AI: steers towards the points scripts give it

wqAIVehicleInterface::wqAIVehicleInterface() = default;

void wqAIVehicleInterface::OrientTowards(const zkVec3& point, float rate) {
    orientTarget = point;
    // The rate is a share of a full turn per second: 0.5 allows 180 degrees a second, and 0 ends
    // the turn request. The request stands until it is replaced or control is released.
    orientRate = std::clamp(rate, 0.0f, 1.0f);
}

void wqAIVehicleInterface::ThrustTowards(const zkVec3& point, float rate) {
    thrustTarget = point;
    // A rate of 0 leaves the moves to the stored command; above 0 they are computed from the
    // target and replace it.
    thrustRate = std::clamp(rate, 0.0f, 1.0f);
}

// The target points are left as they are, since a rate of zero keeps them from being used. The
// angles stay too, so the vehicle holds its heading.
void wqAIVehicleInterface::ReleaseControl() {
    command = {};
    fireHeld = false;
    altFireHeld = false;
    orientRate = 0.0f;
    thrustRate = 0.0f;
}

void wqAIVehicleInterface::AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot) {
    wqPilotVehicleInterface::AttachToVehicle(newVehicle, newPilot);
    // Drops requests and held buttons left from an earlier ride.
    ReleaseControl();
    // Starts from the pilot's own facing, which is what SteerOrientation returns until a turn is
    // asked for.
    angles = newPilot != nullptr ? newPilot->GetPhysics()->GetAxis().ToAngles() : zkAngles(0.0f, 0.0f, 0.0f);
}

bool wqAIVehicleInterface::IsVehicleDocked() const {
    const wqVehicle* driven = GetVehicle();
    return driven != nullptr && driven->IsDocked();
}

// Either argument may be null, which leaves that part as it was.
void wqAIVehicleInterface::SetCommand(const userCommand_t* cmd, const zkAngles* newAngles) {
    if (cmd != nullptr) {
        command = *cmd;
    }
    if (newAngles != nullptr) {
        angles = *newAngles;
    }
}

void wqAIVehicleInterface::GetVehicleControls(userCommand_t& cmd, zkAngles& outAngles) {
    // Without a piloted vehicle both outputs keep the caller's values.
    if (!IsPiloting()) {
        return;
    }
    const wqVehicle* driven = GetVehicle();
    zkEntity* pilotEnt = GetPilot();
    // The stored command is the base layer: held fire adds buttons to it, and thrust steering
    // overwrites its three moves.
    cmd = command;
    outAngles = angles;
    const zkVec3 eye = pilotEnt != nullptr && pilotEnt->IsType(zkActor::Type)
                           ? static_cast<zkActor*>(pilotEnt)->GetEyePosition()
                           : pilotEnt->GetPhysics()->GetOrigin();
    if (fireHeld) {
        cmd.buttons |= BUTTON_ATTACK;
    }
    if (altFireHeld) {
        cmd.buttons |= BUTTON_ATTACK_ALT;
    }
    if (thrustRate > 0.0f) {
        SteerThrust(driven, eye, cmd);
    }
    outAngles = SteerOrientation(driven, eye);
}

void wqAIVehicleInterface::SteerThrust(const wqVehicle* driven, const zkVec3& eye, userCommand_t& cmd) const {
    const zkVec3 d = thrustTarget - eye;
    const float dist = d.Length();
    // A target at the eye itself has no direction to thrust along.
    if (dist <= 0.0f || !std::isfinite(dist)) {
        // Also taken when the distance is not finite, so that no such value reaches the division
        // and the move bytes.
        cmd.forwardmove = cmd.rightmove = cmd.upmove = 0;
        return;
    }
    const zkVec3 dir = d / dist;
    float f = std::clamp(dist / THRUST_FULL_DISTANCE, 0.0f, 1.0f);
    // From THRUST_FULL_DISTANCE outwards the push is full. Nearer, it shrinks with the distance
    // and is scaled by the near factor as well: at half that distance f is 0.5 times
    // THRUST_NEAR_FACTOR.
    if (f < 1.0f) {
        f *= THRUST_NEAR_FACTOR;
    }
    // The inverse of a rotation is its transpose, so its columns are the vehicle's own axes, and
    // each dot product below gives the share of the direction along one of them.
    zkMat3 inverse = driven->GetAxis();
    inverse.InvertSelf();
    const float scale = MOVE_LIMIT * f * thrustRate;
    cmd.forwardmove = MoveByte((dir * Column(inverse, 0)) * scale);
    // Negated because the second axis points left while rightmove counts to the right: a target
    // straight to the left gives the full scale as a negative move.
    cmd.rightmove = MoveByte(-(dir * Column(inverse, 1)) * scale);
    cmd.upmove = MoveByte((dir * Column(inverse, 2)) * scale);
}

zkAngles wqAIVehicleInterface::SteerOrientation(const wqVehicle* driven, const zkVec3& eye) {
    // Without a turn request the pilot holds the angles it last commanded (or the monster code
    // set through SetCommand), as a player's view stays where it was left.
    if (orientRate <= 0.0f) {
        return angles;
    }
    const zkVec3 forward = driven->GetAxis()[0];
    // Pitch is wrapped before its sign is turned: a ToPitch of 350 becomes -10 and then 10.
    const zkAngles base(-Normalize180(forward.ToPitch()), forward.ToYaw(), 0.0f);
    // The largest turn in one call, in degrees.
    const float step = orientRate * 360.0f * GAME_FRAME_SECONDS;
    zkVec3 dir = orientTarget - eye;
    dir.Normalize();
    dir = driven->GetPhysics()->GetAxis() * dir;
    const zkAngles wanted(-Normalize180(dir.ToPitch()), dir.ToYaw(), 0.0f);
    // Wrapping the difference picks the short way round. From yaw -170 to 170 the plain difference
    // is 340, which wraps to -20; with a step of 6 the vehicle then turns by -6.
    const float pitchDelta = std::clamp(Normalize180(wanted.pitch - base.pitch), -step, step);
    const float yawDelta = std::clamp(Normalize180(wanted.yaw - base.yaw), -step, step);
    // Close enough on both axes: the present heading is returned, so the vehicle does not twitch
    // around its target.
    if (std::fabs(pitchDelta) <= TURN_EPSILON && std::fabs(yawDelta) <= TURN_EPSILON) {
        return base;
    }
    // Kept in the member so that this heading is held once the turn request ends.
    angles = zkAngles(base.pitch + pitchDelta, base.yaw + yawDelta, base.roll);
    return angles;
}

void wqAIVehicleInterface::Save(zkSaveGame* savefile) const {
    savefile->WriteUsercmd(command);
    savefile->WriteAngles(angles);
    savefile->WriteBool(fireHeld);
    savefile->WriteBool(altFireHeld);
    savefile->WriteFloat(orientRate);
    savefile->WriteFloat(thrustRate);
    savefile->WriteVec3(orientTarget);
    savefile->WriteVec3(thrustTarget);
}

void wqAIVehicleInterface::Restore(zkRestoreGame* savefile) {
    savefile->ReadUsercmd(command);
    savefile->ReadAngles(angles);
    savefile->ReadBool(fireHeld);
    savefile->ReadBool(altFireHeld);
    savefile->ReadFloat(orientRate);
    savefile->ReadFloat(thrustRate);
    savefile->ReadVec3(orientTarget);
    savefile->ReadVec3(thrustTarget);
    // The setters keep the rates within 0 to 1, and the steering relies on it, so values from a
    // save are limited in the same way.
    orientRate = std::clamp(orientRate, 0.0f, 1.0f);
    thrustRate = std::clamp(thrustRate, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Player: the vehicle HUD and the control hand

wqPlayerVehicleInterface::wqPlayerVehicleInterface() {
    // With no duration and both ends at 0 the HUD's alpha stays at 0 until StartHudTranslation
    // gives it a fade.
    hudTranslation.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f);
}

void wqPlayerVehicleInterface::AttachToVehicle(wqVehicle* newVehicle, zkActor* newPilot) {
    wqPilotVehicleInterface::AttachToVehicle(newVehicle, newPilot);
    if (newVehicle == nullptr) {
        return;
    }
    AttachHud(newVehicle, newPilot);
    // The HUD is set up on clients too, but weapon and hand are put aside only where the game is
    // not a client.
    if (IsServerOrSinglePlayer()) {
        ArchiveWeaponAndHand(newVehicle, newPilot);
    }
}

void wqPlayerVehicleInterface::AttachHud(wqVehicle* driven, zkActor* newPilot) {
    const char* guiName = driven->spawnArgs.GetString("gui_hud", "");
    if (guiName[0] == '\0' || userInterfaceManager == nullptr) {
        return;
    }
    hudUnique = driven->spawnArgs.GetInt("uniqueguihud", "1") != 0;
    // Unless "uniqueguihud" is 0 the vehicle asks for a GUI instance of its own; with 0 it asks
    // for a shared one.
    hud = userInterfaceManager->FindGui(guiName, true, hudUnique, !hudUnique);
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    if (hud == nullptr || newPilot == nullptr || local == nullptr) {
        return;
    }
    // Someone spectating the pilot sees the HUD as the pilot does. For other viewers the GUI is
    // found but not activated.
    const bool following = local->spectating && local->spectator == newPilot->entityNumber;
    if (local != newPilot && !following) {
        return;
    }
    hudTranslation.Init(static_cast<float>(gameLocal.time), 0.0f, 0.0f, 0.0f);
    hud->Activate(true, gameLocal.time);
    const bool clientEvents = newPilot->entityFlags.clientEvents;
    // Raised only around this post, so that the event is also taken on a client, then put back to
    // what it was.
    newPilot->entityFlags.clientEvents = true;
    newPilot->PostEventMS(&EV_Player_StartHudTranslation, HUD_FADE_IN_MS);
    newPilot->entityFlags.clientEvents = clientEvents;
}

void wqPlayerVehicleInterface::ArchiveWeaponAndHand(wqVehicle* driven, zkActor* newPilot) {
    const char* handDef = driven->spawnArgs.GetString("def_hand", "");
    if (handDef[0] == '\0' || newPilot == nullptr || !newPilot->IsType(wqPlayer::Type)) {
        return;
    }
    auto* player = static_cast<wqPlayer*>(newPilot);
    // Marks the archive as in use: RestoreWeaponAndHand looks for this player handle and does
    // nothing without it. A vehicle without "def_hand" never gets here.
    handState.SetPlayer(player);
    handState.Archive("", false, handDef, true);
    // Read after Archive has been given the vehicle's hand, and remembered only if it really is a
    // control hand.
    zkEntity* hand = gameLocal.EntityForHandle(player->hand);
    controlHand = hand != nullptr && hand->IsType(wqControlHand::Type) ? gameLocal.HandleOf(hand) : 0;
}

void wqPlayerVehicleInterface::ReleaseVehicle() {
    if (GetVehicle() != nullptr) {
        hud = nullptr;
        hudUnique = true;
        // Looked up before the handle is cleared, because the client's branch still needs it to
        // hide the hand.
        zkEntity* hand = GetControlHand();
        if (IsServerOrSinglePlayer()) {
            controlHand = 0;
            RestoreWeaponAndHand();
        } else if (hand != nullptr) {
            hand->Hide();
        }
    }
    // Comes last because it clears the vehicle handle, on which the test above depends.
    wqPilotVehicleInterface::ReleaseVehicle();
}

// Only what this ride put aside comes back: a vehicle without a hand archived nothing, and an archive
// left from an earlier ride must not take the weapon the player holds now.
void wqPlayerVehicleInterface::RestoreWeaponAndHand() {
    if (handState.GetPlayerHandle() == 0) {
        return;
    }
    handState.RestoreFromArchive();
    // Clears the mark, so releasing again does not restore the same archive twice.
    handState.SetPlayer(nullptr);
}

zkEntity* wqPlayerVehicleInterface::GetControlHand() const { return gameLocal.EntityForHandle(controlHand); }

void wqPlayerVehicleInterface::GetVehicleControls(userCommand_t& cmd, zkAngles& outAngles) {
    wqPilotVehicleInterface::GetVehicleControls(cmd, outAngles);
    zkEntity* hand = GetControlHand();
    if (hand != nullptr && hand->IsType(wqControlHand::Type)) {
        // The hand shows direction only, not strength: moves of 90, -3 and 0 become 1, -1 and 0.
        // The command itself is not changed.
        stick.Set(SignOf(cmd.forwardmove), SignOf(cmd.rightmove), SignOf(cmd.upmove));
        static_cast<wqControlHand*>(hand)->UpdateControls(stick);
    }
}

void wqPlayerVehicleInterface::StartHudTranslation() {
    // Runs from 0 to 1 over HUD_FADE_IN_MS, counted from the time of this call.
    hudTranslation.Init(static_cast<float>(gameLocal.time), static_cast<float>(HUD_FADE_IN_MS), 0.0f, 1.0f);
}

float wqPlayerVehicleInterface::GetHudTranslation() const {
    // The cast lets this const query call ValueAt on the member.
    return const_cast<zkInterpolate<float>&>(hudTranslation).ValueAt(static_cast<float>(gameLocal.time));
}

void wqPlayerVehicleInterface::DrawHud(zkUserInterface* gui) {
    wqVehicle* driven = GetVehicle();
    if (driven == nullptr || !driven->HasPilot() || gui == nullptr) {
        return;
    }
    // Set at each draw, because the fade depends on the current time; the vehicle then fills in
    // its own values.
    gui->SetStateFloat("translationAlpha", GetHudTranslation());
    gui->SetStateBool("translationProject", false);
    driven->UpdateHud(gui);
}

void wqPlayerVehicleInterface::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(handState);
    savefile->WriteInt(controlHand);
    savefile->WriteBool(hudUnique);
    savefile->WriteUserInterface(hud, hudUnique);
    WriteInterpolate(savefile, hudTranslation);
}

void wqPlayerVehicleInterface::Restore(zkRestoreGame* savefile) {
    // The fields come back in the order in which Save wrote them, so a change to one method needs
    // the same change in the other.
    savefile->ReadEmbeddedObject(handState);
    savefile->ReadInt(controlHand);
    savefile->ReadBool(hudUnique);
    savefile->ReadUserInterface(hud);
    ReadInterpolate(savefile, hudTranslation);
}
