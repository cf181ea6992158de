/*
 * Runs a dock from the reports of its zone: a piloted shuttle inside is docked, and one that is
 * vacated, or leaves while the dock is unlocked, is released. Dock and Release are the two
 * switches between those states, and they change the handle, the pulling force, the beam, the
 * sounds and the thinking flag together. While THINK_GENERAL is set, Think pulls the shuttle
 * towards the shuttle point. The shuttle and the beam are held by handle, so the code looks them
 * up again before using them. A client reaches the same Dock and Release through the snapshot
 * reader.
 */
#include "game/specific/vehicles/ShuttleDock.h"

#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/Actor.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/vehicles/DockingZone.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/Material.h"
#include "game/specific/entity/SpawnKeys.h"

ZK_CLASS_DECLARATION(wqDock, wqShuttleDock)
    ZK_EVENT(EV_WqTryspawnconsole, wqShuttleDock::Event_TrySpawnConsole)
ZK_END_CLASS

namespace {
// The stiffness that holds a shuttle at its full thrust and recoil within the distance.
constexpr float THRUST_SCALE = 128.0f;

// An actor on foot: one that is not piloting a vehicle.
bool IsPedestrian(zkEntity* entity) {
    if (entity == nullptr || !entity->IsType(zkActor::Type)) {
        return false;
    }
    // An actor with no vehicle interface at all also counts as being on foot.
    const wqPilotVehicleInterface* iface = static_cast<zkActor*>(entity)->GetVehicleInterface();
    return iface == nullptr || !iface->IsPiloting();
}
}  // namespace

void wqShuttleDock::Spawn() {
    ReadDockingTerms();
    nozzleOffset = VectorKey(spawnArgs, "offset_nozzle");
    consoleOffset = VectorKey(spawnArgs, "offset_console");
    shuttlePointOffset = VectorKey(spawnArgs, "offset_shuttlepoint");
    maxDistance = spawnArgs.GetFloat("maxdistance", "0");
    dockingForce.tension = spawnArgs.GetFloat("dockingforce", "0");
    // The target is a point in the world worked out from the offset, so the offset has to be read
    // first.
    dockingForce.SetTarget(FramePoint(shuttlePointOffset));

    GetPhysics()->SetContents(CONTENTS_SOLID, -1);
    // The switch time is set 10000 ms before the spawn, so a new dock does not look as if it had
    // just been switched: a spawn at time 2000 gives -(2000 - 10000) / 1000 = 8. MarkState stamps
    // the real time later.
    SetShaderParm(4, -static_cast<float>(gameLocal.time - SPAWN_SWITCH_AGO_MS) / 1000.0f);
    SetShaderParm(5, -1.0f);

    // The beam is made on clients too, so the post-spawn runs everywhere.
    entityFlags.clientEvents = true;
    // Dropping a post-spawn that is already queued keeps it to a single run; a second run would
    // make a second beam and lose the handle of the first.
    CancelEvents(&EV_PostSpawn);
    PostEventMS(&EV_PostSpawn, 0);
    entityFlags.networkSync = true;
}

// Makes the beam switched off and binds it to the dock so that it moves along. The beam points
// along the dock's third axis. The base class's part of the post-spawn is left out on clients.
void wqShuttleDock::Event_PostSpawn() {
    const zkVec3 beamPoint = FramePoint(nozzleOffset);
    const zkMat3 beamAxis = GetPhysics()->GetAxis()[2].ToMat3();
    wqBeamSystem* beam =
        wqBeamSystem::SpawnBeam(beamPoint, spawnArgs.GetString("beam_docking", ""), beamAxis, true);
    if (beam != nullptr) {
        beam->SetOrigin(beamPoint);
        beam->SetAxis(beamAxis);
        beam->Bind(this, false);
        beam->Activate(false);
    }
    dockingBeam = gameLocal.HandleOf(beam);
    if (!gameLocal.isClient) {
        wqDock::Event_PostSpawn();
    }
}

// ---------------------------------------------------------------------------
// What the zone reports

bool wqShuttleDock::IsDockableVehicle(zkEntity* entity) {
    if (entity == nullptr || entity->IsHidden()) {
        return false;
    }
    // The match is by definition name, ignoring case, and not by class, so a shuttle made from
    // another definition is turned away.
    return zkStr::CompareNoCase(entity->GetEntityDefName(), ShuttleDefName()) == 0;
}

// A multiplayer game without a shuttle of its own makes and docks the single-player one: a dock that did not
// recognise the shuttles it makes would never take one.
const char* wqShuttleDock::ShuttleDefName() const {
    const char* mpDef = spawnArgs.GetString("def_shuttle_mp", "");
    return gameLocal.isMultiplayer && mpDef[0] != '\0' ? mpDef : spawnArgs.GetString("def_shuttle", "");
}

void wqShuttleDock::EntityEntered(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr || GetDockedVehicle() != nullptr) {
        return;
    }
    occupantCount++;
    // A shuttle without a pilot is counted but not held. EntityInside docks it once someone has
    // climbed in.
    if (shuttle->HasPilot()) {
        Dock(shuttle);
    }
}

void wqShuttleDock::EntityInside(zkEntity* entity) {
    // Only an empty dock offers a shuttle. The count includes shuttles without a pilot, so a
    // parked one is enough to stop more being made.
    if (IsPedestrian(entity) && occupantCount <= 0) {
        if (gameLocal.time > nextConsoleTryTime) {
            PostEventMS(&EV_WqTryspawnconsole, 0);
            // Limits the tries while someone stands in the zone: after a try at time 5000 the next
            // one comes later than 5100.
            nextConsoleTryTime = gameLocal.time + CONSOLE_RETRY_MS;
        }
        return;
    }
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    wqShuttle* docked = GetDockedVehicle();
    // Catches a shuttle that was boarded inside the zone, and one that was waiting while another
    // held the dock.
    if (docked == nullptr && shuttle->HasPilot()) {
        Dock(shuttle);
        docked = shuttle;
    }
    if (shuttle != docked) {
        return;
    }
    // A vacated shuttle is let go even from a locked dock, since Release also unlocks. Leaving the
    // zone, by contrast, does not free a locked shuttle.
    if (shuttle->IsVacant()) {
        Release();
        return;
    }
    Recharge(shuttle);
}

void wqShuttleDock::EntityLeft(zkEntity* entity) {
    wqShuttle* shuttle = AsShuttle(entity);
    if (shuttle == nullptr) {
        return;
    }
    CountLeaving(occupantCount);
    // While locked, the shuttle stays docked outside the zone, and the force goes on pulling it
    // back.
    if (shuttle == GetDockedVehicle() && !locked) {
        Release();
    }
}

// The argument is not used: whichever shuttle is docked is released, locked or not, and one
// shuttle is taken off the count.
void wqShuttleDock::ReleaseVehicle(wqVehicle* /*vehicle*/) {
    Release();
    CountLeaving(occupantCount);
}

void wqShuttleDock::Recharge(wqShuttle* shuttle) {
    shuttle->ClearDamageEffects();
    const float powerLimit = shuttle->spawnArgs.GetFloat("maxPower", "0");
    // Both values must be full before the refill stops. With health 90 of 100 and power at its
    // limit, the step still runs and gives both amounts.
    if (shuttle->health >= shuttle->GetMaxHealth() && static_cast<float>(shuttle->GetPower()) >= powerLimit) {
        if (recharging) {
            StopSound(CHANNEL_RECHARGE, false);
            recharging = false;
        }
        return;
    }
    shuttle->GiveHealth(amountHealth);
    shuttle->GivePower(amountPower);
    // The flag makes the sound start once per refill, not again on each step. It is cleared when
    // the shuttle is full or released, so a later loss starts the sound anew.
    if (!recharging) {
        StartSound("snd_recharge", CHANNEL_RECHARGE, 0, false, nullptr);
        recharging = true;
    }
}

// ---------------------------------------------------------------------------
// Docking and release

wqShuttle* wqShuttleDock::GetDockedVehicle() const { return AsShuttle(gameLocal.EntityForHandle(dockedShuttle)); }

wqBeamSystem* wqShuttleDock::GetDockingBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(dockingBeam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// With a distance limit the spring is made as stiff as the docked shuttle is
// strong, so that at full thrust and recoil it is dragged no further than the
// limit; it is worked out from the shuttle that docks, as only then is one known.
float wqShuttleDock::UnlockedStiffness() const {
    const wqShuttle* shuttle = GetDockedVehicle();
    if (maxDistance == 0.0f || shuttle == nullptr) {
        return spawnArgs.GetFloat("dockingforce", "0");
    }
    // Recoil per shot times shots per second is scaled down to the units of the thrust factor.
    // With thrust 2, recoil 64 and rate 2 the push is 2 + 64 * 2 / 128 = 3. At mass 10 and a limit
    // of 128 the stiffness is then 3 * 10 * 128 / 128 = 30 times the tic rate. Halving the limit
    // doubles the stiffness.
    const float push = shuttle->GetThrustFactor() + shuttle->GetFireRecoil() * shuttle->GetFireRate() / THRUST_SCALE;
    return push * shuttle->GetPhysics()->GetMass(-1) * THRUST_SCALE / maxDistance * static_cast<float>(NOMINAL_TICS_PER_SECOND);
}

void wqShuttleDock::Dock(wqShuttle* shuttle) {
    if (GetDockedVehicle() != nullptr) {
        return;
    }
    // The handle must be set before UnlockedStiffness is called, because that finds the shuttle
    // through it and would otherwise fall back to the plain key.
    dockedShuttle = gameLocal.HandleOf(shuttle);
    dockingForce.SetEntity(shuttle, 0, vec3Zero);
    if (!locked) {
        dockingForce.tension = UnlockedStiffness();
    }
    if (wqBeamSystem* beam = GetDockingBeam()) {
        beam->SetTargetEntityId(shuttle, 0, VectorKey(shuttle->spawnArgs, "offset_dockingpoint"));
        beam->Activate(true);
    }
    shuttle->SetDock(this);
    const zkEntity* pilot = shuttle->GetPilot();
    // The notice is given only where the dock has something to refill, and not to an AI pilot. A
    // shuttle with no pilot still gets it.
    if ((amountHealth != 0 || amountPower != 0) && (pilot == nullptr || !pilot->IsType(zkAI::Type))) {
        shuttle->NotifyDocked();
    }
    StartSound("snd_looper", CHANNEL_LOOPER, 0, false, nullptr);
    // This follows the unlocked stiffness set above, so the locked tension is the one that
    // remains.
    if (lockOnEntry) {
        LockVehicle();
    }
    // With this key the dock stops being solid while it holds a shuttle, so its own body is not in
    // the way of the pull. Release makes it solid again under the same key.
    if (spawnArgs.GetInt("nonsolidwhenactive", "0") != 0) {
        GetPhysics()->SetContents(0, -1);
    }
    ActivateTargets(shuttle);
    BecomeActive(THINK_GENERAL);
    MarkState(true);
}

void wqShuttleDock::Release() {
    // The shuttle is looked up before the handle is cleared, as it still has to be told. With none
    // docked, the rest is merely reset.
    wqShuttle* shuttle = GetDockedVehicle();
    dockingForce.SetEntity(nullptr, 0, vec3Zero);
    if (wqBeamSystem* beam = GetDockingBeam()) {
        beam->SetTargetEntityId(nullptr, 0, vec3Zero);
        beam->Activate(false);
    }
    if (shuttle != nullptr) {
        shuttle->ClearDock();
        shuttle->NotifyUndocked();
    }
    dockedShuttle = 0;
    StopSound(CHANNEL_LOOPER, false);
    StopSound(CHANNEL_RECHARGE, false);
    recharging = false;
    // With the handle already cleared, Unlock finds no shuttle and puts the tension back to the
    // plain key, ready for the next docking.
    Unlock();
    BecomeInactive(THINK_GENERAL);
    if (spawnArgs.GetInt("nonsolidwhenactive", "0") != 0) {
        GetPhysics()->SetContents(CONTENTS_SOLID, -1);
    }
    MarkState(false);
}

void wqShuttleDock::LockVehicle() {
    locked = true;
    dockingForce.tension = spawnArgs.GetFloat("dockingforce_locked", "0");
}

// May also be called while a shuttle stays docked. The stiffness is then worked out from that
// shuttle, and the dock goes on pulling.
void wqShuttleDock::Unlock() {
    locked = false;
    dockingForce.tension = UnlockedStiffness();
}

void wqShuttleDock::MarkState(bool docked) {
    // The time of the switch is stored as negative seconds, so a switch at time 5000 gives -5. The
    // next parameter tells which way it went.
    SetShaderParm(4, -static_cast<float>(gameLocal.time) / 1000.0f);
    SetShaderParm(5, docked ? 1.0f : -1.0f);
}

// ---------------------------------------------------------------------------
// Frames

void wqShuttleDock::Think() {
    zkEntity::Think();
    // The flag is set only while a shuttle is docked, so an empty dock does no pulling.
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    PullTowards(dockingForce, shuttlePointOffset);
    // Ejection is the server's: a client learns of it from the shuttle.
    wqShuttle* shuttle = GetDockedVehicle();
    if (maxDistance == 0.0f || shuttle == nullptr || !shuttle->HasPilot() || gameLocal.isClient) {
        return;
    }
    const float distance = (shuttle->GetPhysics()->GetOrigin() - FramePoint(shuttlePointOffset)).Length();
    // The limit is what the spring is tuned to hold, so ejection waits for half as much again:
    // with a limit of 200 the pilot is thrown out from 300 on. A limit of 0 turns ejection off.
    if (distance >= EJECT_DISTANCE_SCALE * maxDistance) {
        shuttle->EjectPilot();
    }
}

void wqShuttleDock::ClientPredictionThink() {
    // On a client the thinking flag is derived afresh from the docked handle, so the pull stops if
    // the shuttle has disappeared there.
    if (GetDockedVehicle() != nullptr) {
        BecomeActive(THINK_GENERAL);
    } else {
        BecomeInactive(THINK_GENERAL);
    }
    Think();
}

void wqShuttleDock::ImmediateRemove() {
    if (locked) {
        Unlock();
    }
    // The shuttle is released while the dock still exists, so that it does not go on referring to
    // a dock that is being removed.
    if (GetDockedVehicle() != nullptr) {
        Release();
    }
    zkEntity::ImmediateRemove();
}

// ---------------------------------------------------------------------------
// New shuttles at the console

void wqShuttleDock::Event_TrySpawnConsole() {
    if (spawnArgs.GetInt("consolespawn", "0") == 0) {
        return;
    }
    const zkVec3 point = FramePoint(consoleOffset);
    if (!ConsoleSpotIsFree(point)) {
        return;
    }
    StartSound("snd_spawn", SOUND_CHANNEL_ANY, 0, false, nullptr);
    // The sound is played on a client too, but the shuttle itself is made only by the side that
    // runs the game.
    if (gameLocal.isClient) {
        return;
    }
    const char* def = ShuttleDefName();
    zkDict args;
    args.Set("origin", point.ToString());
    args.Set("rotation", GetPhysics()->GetAxis().ToString());
    // The new shuttle is given the dock's name, which ties it to the dock that made it.
    args.Set("startDock", GetName());
    gameLocal.SpawnObject(def, &args);
}

// A quick look at what touches the box's bounds first; only when something
// solid might be there is the box itself tested against the clip world.
bool wqShuttleDock::ConsoleSpotIsFree(const zkVec3& point) const {
    const zkBounds box(VectorKey(spawnArgs, "consoleMins"), VectorKey(spawnArgs, "consoleMaxs"));
    const zkMat3& dockAxis = GetPhysics()->GetAxis();
    zkBounds bounds;
    // These bounds enclose the turned box and can be larger than it. A box 64 wide turned by 45
    // degrees needs bounds about 90.5 wide, so a hit here is only a hint and the exact test below
    // decides.
    bounds.FromTransformedBounds(box, point, dockAxis);
    // The list is static because of its size and is shared by all docks. Only the first count
    // entries belong to this call.
    static zkEntity* touching[CONSOLE_MAX_TOUCHING];
    const int count = gameLocal.clip.EntitiesTouchingBounds(bounds, CONSOLE_CLIP_MASK, touching, CONSOLE_MAX_TOUCHING);
    const zkEntity* zone = GetDockingZone();
    bool anySolid = false;
    for (int i = 0; i < count && !anySolid; i++) {
        const zkEntity* ent = touching[i];
        // The dock and its zone are expected around the console point, so they do not count as
        // obstacles.
        if (ent == this || ent == zone) {
            continue;
        }
        anySolid = (ent->GetPhysics()->GetContents(-1) & CONSOLE_CLIP_MASK) != 0;
    }
    if (!anySolid) {
        return true;
    }
    zkClipModel boxModel{zkTraceModel(box)};
    return gameLocal.clip.Contents(point, &boxModel, dockAxis, CONSOLE_CLIP_MASK, this) == 0;
}

// ---------------------------------------------------------------------------
// Network

void wqShuttleDock::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot must take the same fields in the same order and widths, or all that follows
    // in the message is misread.
    msg.WriteBits(dockingZone, HANDLE_BITS);
    msg.WriteBits(dockedShuttle, HANDLE_BITS);
    const wqBeamSystem* beam = GetDockingBeam();
    msg.WriteBits(beam != nullptr && beam->IsActivated() ? 1 : 0, 1);
}

void wqShuttleDock::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadSnapshotZone(msg.ReadBits(HANDLE_BITS));
    ReadSnapshotShuttle(msg.ReadBits(HANDLE_BITS));
    // The beam bit is applied after the shuttle, because Dock and Release switch the beam
    // themselves and the server's state must have the last word.
    const bool beamOn = msg.ReadBits(1) != 0;
    wqBeamSystem* beam = GetDockingBeam();
    if (beam != nullptr && beam->IsActivated() != beamOn) {
        beam->Activate(beamOn);
    }
}

// Only a live docking zone is taken from a server.
void wqShuttleDock::ReadSnapshotZone(int handle) {
    if (handle == 0) {
        dockingZone = 0;
        return;
    }
    const zkEntity* ent = gameLocal.EntityForHandle(handle);
    // Zero clears the zone, but a handle that cannot be resolved to a zone leaves the present one
    // in place.
    if (handle != dockingZone && ent != nullptr && ent->IsType(wqDockingZone::Type)) {
        dockingZone = handle;
    }
}

// A handle that names no live shuttle counts as none.
void wqShuttleDock::ReadSnapshotShuttle(int handle) {
    wqShuttle* received = AsShuttle(gameLocal.EntityForHandle(handle));
    wqShuttle* current = GetDockedVehicle();
    if (received == current) {
        return;
    }
    // Dock refuses while another shuttle is held, so a change from one shuttle to another has to
    // release the first.
    if (current != nullptr) {
        Release();
    }
    dockedShuttle = 0;
    // A hidden shuttle leaves the dock empty. Since it still differs from the docked one, later
    // snapshots try again until it is shown.
    if (received != nullptr && !received->IsHidden()) {
        Dock(received);
    }
}

// ---------------------------------------------------------------------------
// Save and restore

void wqShuttleDock::Save(zkSaveGame* savefile) const {
    // Restore reads these in exactly this order. A new field has to be added at the same place in
    // both.
    savefile->WriteVec3(nozzleOffset);
    savefile->WriteVec3(consoleOffset);
    savefile->WriteVec3(shuttlePointOffset);
    savefile->WriteInt(dockedShuttle);
    savefile->WriteInt(dockingBeam);
    savefile->WriteEmbeddedObject(dockingForce);
    savefile->WriteInt(occupantCount);
    savefile->WriteInt(nextConsoleTryTime);
    savefile->WriteInt(amountHealth);
    savefile->WriteInt(amountPower);
    savefile->WriteFloat(maxDistance);
    savefile->WriteBool(locked);
    savefile->WriteBool(lockOnEntry);
    savefile->WriteBool(canExitLocked);
    savefile->WriteBool(recharging);
}

void wqShuttleDock::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(nozzleOffset);
    savefile->ReadVec3(consoleOffset);
    savefile->ReadVec3(shuttlePointOffset);
    savefile->ReadInt(dockedShuttle);
    savefile->ReadInt(dockingBeam);
    savefile->ReadEmbeddedObject(dockingForce);
    savefile->ReadInt(occupantCount);
    savefile->ReadInt(nextConsoleTryTime);
    savefile->ReadInt(amountHealth);
    savefile->ReadInt(amountPower);
    savefile->ReadFloat(maxDistance);
    savefile->ReadBool(locked);
    savefile->ReadBool(lockOnEntry);
    savefile->ReadBool(canExitLocked);
    savefile->ReadBool(recharging);
    // A count below zero would make an occupied dock look empty: from -1, one shuttle entering
    // gives 0, and EntityInside would still offer another.
    if (occupantCount < 0) {
        savefile->Error("shuttle dock '%s' counts %d shuttles", GetName(), occupantCount);
    }
    // The limit is a divisor in UnlockedStiffness, and a NaN passes its test for zero, so it would
    // spread into the tension.
    if (!std::isfinite(maxDistance)) {
        savefile->Error("shuttle dock '%s' has a distance limit of %g", GetName(), maxDistance);
    }
}
