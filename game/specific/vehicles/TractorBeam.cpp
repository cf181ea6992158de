// The shuttle's tractor beam: its helper entities, the per-update power
// drain and aiming, grabbing and letting go, the pull that keeps the shuttle
// at its distance from what it holds, save/restore and the snapshot.

#include "game/specific/vehicles/TractorBeam.h"

#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/AFEntity.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/world/Target.h"

ZK_CLASS_DECLARATION(zkClass, wqTractorBeam)
ZK_END_CLASS

namespace {
constexpr float HELD_PLAYER_LOOK_DROP = 80.0f;
// The share of the remaining turn made per millisecond, 0.00125: a 16 ms step covers 0.02 of it,
// so a view 90 degrees off turns 1.8 degrees first and then ever less.
constexpr float HELD_PLAYER_TURN_PER_MS = 0.0625f * 0.02f;
constexpr int ATTACKER_CREDIT_MS = 300;

// Whether the actor flies a vehicle: its pilot interface names one that has a pilot.
bool IsPiloting(const zkEntity* ent) {
    if (!ent->IsType(zkActor::Type)) {
        return false;
    }
    const wqPilotVehicleInterface* iface = static_cast<const zkActor*>(ent)->GetVehicleInterface();
    const wqVehicle* vehicle = iface != nullptr ? iface->GetVehicle() : nullptr;
    return vehicle != nullptr && vehicle->GetPilot() != nullptr;
}

// A helper entity of the beam: spawned (client-side on a network client), never sent in snapshots.
zkEntity* SpawnHelper(const char* defName, const zkVec3& origin) {
    zkDict args;
    args.Set("origin", origin.ToString());
    zkEntity* ent = gameLocal.isClient ? gameLocal.SpawnClientObject(defName, &args) : gameLocal.SpawnObject(defName, &args);
    if (ent == nullptr) {
        return nullptr;
    }
    // Server and client each spawn their own helpers, so sending them as well would give a client
    // two sets.
    ent->entityFlags.networkSync = false;
    ent->entityFlags.neverDormant = true;
    return ent;
}
}  // namespace

// Takes the pull off the shuttle, so the force does not go on naming an entity once the beam is
// gone.
wqTractorBeam::~wqTractorBeam() { feedbackForce.SetEntity(nullptr, 0, vec3Zero); }

// ---------------------------------------------------------------------------
// Components

void wqTractorBeam::SpawnComponents(wqShuttle* shuttle) {
    // Runs once per shuttle, before any Update. A helper that cannot be spawned leaves its handle
    // unset; Exists() asks for the owner and all three helpers, so the beam then stays idle.
    const zkDict& args = shuttle->spawnArgs;
    owner = gameLocal.HandleOf(shuttle);
    tractorCost = args.GetInt("tractorcost", "0");
    traceStartOffset = DictVector(args, "offset_tractortracestart", "0 0 0");
    traceEndOffset = DictVector(args, "offset_tractortraceend", "0 0 0");
    equilibriumOffset = DictVector(args, "offset_tractorequilibrium", "0 0 0");

    const zkVec3& origin = shuttle->GetPhysics()->GetOrigin();
    const zkMat3& axis = shuttle->GetPhysics()->GetAxis();
    // The controller sits at the equilibrium point in the shuttle's frame: for an unturned shuttle
    // at (0, 0, 100) and an offset of (200, 0, -50), that is (200, 0, 50).
    zkEntity* controller = SpawnHelper(args.GetString("def_bindController", ""), origin + equilibriumOffset * axis);
    if (controller != nullptr && controller->IsType(wqBindController::Type)) {
        auto* bind = static_cast<wqBindController*>(controller);
        bind->SetTension(args.GetFloat("tension", "1.0"));
        bind->SetForceFactor(args.GetFloat(gameLocal.isMultiplayer ? "slack_mp" : "slack", "1.0"));
        bind->SetBindParms(args.GetString("boundanim", ""), args.GetString("def_tractorhand", ""),
                           args.GetFloat("yawlimit", "180"), 0.0f);
        bind->SetAxis(axis);
        bind->Bind(shuttle, true);
        bind->SetLowMassConverge(true);
        bindController = gameLocal.HandleOf(bind);
    } else if (controller != nullptr) {
        // Only a bind controller can hold: anything else would leave a beam that never grabs.
        controller->PostEventMS(&EV_Remove, 0);
    }

    // Being bound, this entity carries the end of the aiming trace along as the shuttle moves and
    // turns; Trace just reads its origin.
    if (zkEntity* trace = SpawnHelper(args.GetString("def_traceController", ""), origin + traceEndOffset * axis)) {
        trace->SetAxis(axis);
        trace->Bind(shuttle, true);
        traceController = gameLocal.HandleOf(trace);
    }

    const zkVec3 beamOrigin = origin + DictVector(args, "offset_tractorbeamposition", "0 0 0") * axis;
    if (wqBeamSystem* beamEnt = wqBeamSystem::SpawnBeam(beamOrigin, args.GetString("beam_tractor", ""), axis,
                                                        gameLocal.isClient)) {
        beamEnt->SetAxis(axis);
        beamEnt->Bind(shuttle, false);
        // Spawned switched off; Update lights it once the beam is active.
        beamEnt->Activate(false);
        beam = gameLocal.HandleOf(beamEnt);
    }

    // Only the strength is set here. The force has no entity to act on until AttachTarget gives it
    // the shuttle.
    feedbackForce.tension = args.GetFloat("feedbacktension", "0");
    feedbackForce.slack = args.GetFloat("feedbackslack", "0");
}

// Looked up on each call, so a removed shuttle or a handle to another kind of entity gives null
// instead of a stale pointer.
wqShuttle* wqTractorBeam::GetOwner() const {
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return ent != nullptr && ent->IsType(wqShuttle::Type) ? static_cast<wqShuttle*>(ent) : nullptr;
}

wqBindController* wqTractorBeam::GetBindController() const {
    zkEntity* ent = gameLocal.EntityForHandle(bindController);
    return ent != nullptr && ent->IsType(wqBindController::Type) ? static_cast<wqBindController*>(ent) : nullptr;
}

zkEntity* wqTractorBeam::GetTraceController() const { return gameLocal.EntityForHandle(traceController); }

wqBeamSystem* wqTractorBeam::GetBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(beam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

zkEntity* wqTractorBeam::GetSightedEntity() const { return gameLocal.EntityForHandle(sightedEntity); }

bool wqTractorBeam::Exists() const {
    return GetOwner() != nullptr && GetBindController() != nullptr && GetTraceController() != nullptr &&
           GetBeam() != nullptr;
}

// The bind controller is the only record of what is held. After its Detach this no longer finds
// the entity, so anything to be done to it has to come first.
zkEntity* wqTractorBeam::GetHeldEntity() const {
    const wqBindController* bind = GetBindController();
    return bind != nullptr ? bind->GetBoundEntity() : nullptr;
}

bool wqTractorBeam::IsAllowed() const {
    const wqShuttle* shuttle = GetOwner();
    // Exists() must stay first: it proves the shuttle non-null for the calls after it. The power
    // test asks whether the next update can be paid for and spends nothing.
    return Exists() && allowed && shuttle->HasPower(tractorCost) && gameLocal.time >= shuttle->GetTractorLockoutTime();
}

// Asked of new targets and again on each update of the held one, so an entity that hides, loses
// its contents or becomes a pilot is dropped. Multiplayer also refuses dead or deathwalking
// players and death proxies.
bool wqTractorBeam::CanHold(zkEntity* ent) const {
    if (ent == nullptr || IsPiloting(ent) || ent->GetPhysics() == nullptr || ent->GetPhysics()->GetContents(-1) == 0 ||
        ent->IsHidden() || !ent->entityFlags.shuttleAttachable) {
        return false;
    }
    if (!gameLocal.isMultiplayer) {
        return true;
    }
    if (ent->IsType(wqPlayer::Type)) {
        const auto* player = static_cast<const wqPlayer*>(ent);
        return !player->IsDead() && !player->IsDeathWalking();
    }
    return !ent->IsType(wqMPDeathProxy::Type);
}

// ---------------------------------------------------------------------------
// Switching

void wqTractorBeam::Activate() {
    // Does not ask IsAllowed itself: if the beam may not run, the next Update releases it again.
    // The drawn beam is also left to Update.
    active = true;
    // Switched at 1000 ms, the beam ignores a contrary snapshot until 1064, so one sent before the
    // switch does not flip it straight back.
    nextToggleTime = gameLocal.time + TOGGLE_GUARD_MS;
    if (wqShuttle* shuttle = GetOwner(); shuttle != nullptr) {
        shuttle->StartSound("snd_tractor", CHANNEL_TRACTOR, 0, false, nullptr);
        shuttle->StartSound("snd_tractor_start", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
}

void wqTractorBeam::Release() {
    zkEntity* held = GetHeldEntity();
    // Comes before ReleaseTarget, while the controller can still name the monster.
    if (!gameLocal.isMultiplayer && held != nullptr && held->IsType(wqMonsterAI::Type)) {
        ReleaseMonster(held);
    }
    active = false;
    nextToggleTime = gameLocal.time + TOGGLE_GUARD_MS;
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Activate(false);
    }
    if (wqShuttle* shuttle = GetOwner(); shuttle != nullptr) {
        shuttle->StopSound(CHANNEL_TRACTOR, false);
        shuttle->StartSound("snd_tractor_stop", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    ReleaseTarget();
}

void wqTractorBeam::ReleaseMonster(zkEntity* held) {
    auto* monster = static_cast<wqMonsterAI*>(held);
    const zkVec3 velocity = monster->GetPhysics()->GetLinearVelocity(0);
    const zkEntity* pilot = GetOwner() != nullptr ? GetOwner()->GetPilot() : nullptr;
    if (pilot != nullptr && pilot->IsType(zkActor::Type)) {
        monster->SetEnemy(const_cast<zkActor*>(static_cast<const zkActor*>(pilot)));
    }
    // A monster let go at the limit or below, 800 by default, just turns on the pilot. At 900 it
    // takes the fall damage and its body is thrown at 900 * 15 = 13500. The velocity was read
    // before the damage, so the throw rests on the speed it was released at.
    if (velocity.Length() <= monster->spawnArgs.GetFloat("tractor_kill_speed", "800")) {
        return;
    }
    monster->Damage(nullptr, nullptr, vec3Zero, "damage_monsterfall", 1.0f, -1);
    const float scale = monster->spawnArgs.GetFloat("tractor_speed_scale", "15");
    monster->GetAF()->GetPhysics()->SetLinearVelocity(velocity * scale, 0);
}

void wqTractorBeam::ReleaseTarget() {
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->SetTargetEntityId(nullptr, 0, vec3Zero);
    }
    // The flag is cleared before Detach, after which the entity could no longer be found; left
    // set, it would keep every beam from grabbing that entity again.
    if (zkEntity* held = GetHeldEntity(); held != nullptr) {
        held->entityFlags.tractorHeld = false;
    }
    if (wqBindController* bind = GetBindController(); bind != nullptr) {
        bind->Detach();
    }
    feedbackForce.SetEntity(nullptr, 0, vec3Zero);
}

// ---------------------------------------------------------------------------
// Per update

void wqTractorBeam::Update() {
    // The order matters: pay for the update, drop what may no longer be held, aim, then draw and
    // pull. A beam that cannot pay is released first, so the later steps see it as off.
    if (!Exists()) {
        return;
    }
    wqShuttle* shuttle = GetOwner();
    if (active) {
        if (!IsAllowed() || !shuttle->ConsumePower(tractorCost)) {
            Release();
        }
    }
    if (zkEntity* held = GetHeldEntity(); held != nullptr) {
        if (!CanHold(held)) {
            ReleaseTarget();
        } else if (gameLocal.isMultiplayer && held->IsType(wqPlayer::Type)) {
            TurnHeldPlayerView(held);
        }
    }
    // Runs with the beam off too, which keeps the sighted entity current before anything is
    // grabbed.
    Aim();
    if (active) {
        wqBeamSystem* beamEnt = GetBeam();
        if (!beamEnt->IsActivated()) {
            beamEnt->Activate(true);
        }
        beamEnt->SetArcVector(shuttle->GetAxis()[0]);
        // Asked afresh, since Aim may just have grabbed something or let it go.
        if (GetHeldEntity() != nullptr) {
            PullTowardsHeld();
        }
    }
}

void wqTractorBeam::TurnHeldPlayerView(zkEntity* held) {
    auto* player = static_cast<wqPlayer*>(held);
    const zkVec3 lookAt = GetOwner()->GetPhysics()->GetOrigin() - zkVec3(0.0f, 0.0f, HELD_PLAYER_LOOK_DROP);
    zkVec3 dir = lookAt - player->GetPhysics()->GetOrigin();
    // With the player exactly at the point to look at there is no direction to turn to.
    if (dir.Normalize() == 0.0f) {
        return;
    }
    // The view turns and the player stays where it is in its own gravity frame: the turned view goes back into
    // that frame as the local angles the player's commands carry on from.
    const zkMat3 gravity = player->GetOrientation();
    zkQuat turned;
    turned.Slerp(player->GetViewAngles().ToMat3().ToQuat(), dir.ToMat3().ToQuat(),
                 static_cast<float>(USERCMD_MSEC) * HELD_PLAYER_TURN_PER_MS);
    player->SetViewAngles((turned.ToMat3() * gravity.Transpose()).ToAngles());
}

void wqTractorBeam::Aim() {
    zkEntity* held = GetHeldEntity();
    traceResult_t trace = {};
    // While something is held, or the beam may not run, nothing new is grabbed; the trace only
    // refreshes what is sighted.
    if (!IsAllowed() || held != nullptr) {
        sightedEntity = gameLocal.HandleOf(Trace(trace, true));
        // The line to the held entity's origin can be blocked while the beam still meets it
        // straight ahead, so a second trace is tried before letting go.
        if (held != nullptr && GetSightedEntity() != held) {
            sightedEntity = gameLocal.HandleOf(Trace(trace, false));
            if (GetSightedEntity() != held) {
                ReleaseTarget();
                // Trace leaves the drawn end alone while something is held, so after the release
                // it is set here to where the second trace stopped.
                GetBeam()->SetTargetLocation(trace.endpos);
            }
        }
        return;
    }
    zkEntity* sighted = Trace(trace, false);
    sightedEntity = gameLocal.HandleOf(sighted);
    if (active && sighted != nullptr) {
        AttachTarget(sighted, trace);
    }
}

zkEntity* wqTractorBeam::Trace(traceResult_t& trace, bool aimAtHeld) {
    wqShuttle* shuttle = GetOwner();
    // The shuttle's own axis: a piloted shuttle's body keeps the world's axes.
    const zkVec3 start = shuttle->GetPhysics()->GetOrigin() + traceStartOffset * shuttle->GetAxis();
    zkEntity* held = GetHeldEntity();
    // With nothing held, both modes trace to the trace controller.
    const zkVec3 end = aimAtHeld && held != nullptr ? held->GetPhysics()->GetOrigin()
                                                    : GetTraceController()->GetPhysics()->GetOrigin();
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, TRACE_CONTENTS, shuttle);
    if (held == nullptr) {
        GetBeam()->SetTargetLocation(trace.endpos);
    }
    if (trace.fraction >= 1.0f) {
        return nullptr;
    }
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    // CanHold refuses null, so it has to come before the flag is read. An entity marked as held
    // belongs to another beam unless it is this beam's own.
    if (!CanHold(hit) || (hit != held && hit->entityFlags.tractorHeld)) {
        return nullptr;
    }
    return hit;
}

void wqTractorBeam::AttachTarget(zkEntity* ent, const traceResult_t& trace) {
    wqShuttle* shuttle = GetOwner();
    // Picks the body and the point on it to hold, in that body's own frame so the point follows as
    // the body turns. An active articulated figure is held at the origin of the body that was hit.
    if (ent->IsType(zkAFEntity_Base::Type) && static_cast<zkAFEntity_Base*>(ent)->IsActiveAF()) {
        heldBodyId = static_cast<zkAFEntity_Base*>(ent)->BodyForClipModelId(trace.c.contactId);
        heldPointOffset = vec3Zero;
    } else if (!ent->IsType(zkActor::Type)) {
        heldBodyId = trace.c.contactId;
        const zkPhysics* phys = ent->GetPhysics();
        // The exact spot hit: an unturned body at (100, 0, 0) hit at (90, 5, 20) gives (-10, 5,
        // 20). PullTowardsHeld undoes this with the body's current origin and axis.
        heldPointOffset = (trace.c.point - phys->GetOrigin(heldBodyId)) * phys->GetAxis(heldBodyId).Transpose();
    } else {
        heldBodyId = 0;
        const zkBounds& bounds = ent->GetPhysics()->GetBounds(-1);
        // Other actors are held by the middle of their bounds wherever they were hit: (-16, -16,
        // 0) to (16, 16, 74) gives (0, 0, 37).
        heldPointOffset = (bounds.min + bounds.max) * 0.5f;
        if (gameLocal.isMultiplayer) {
            CreditPilot(ent);
        }
    }
    GetBindController()->Attach(ent, true, heldBodyId, heldPointOffset);
    wqBeamSystem* beamEnt = GetBeam();
    beamEnt->SetTargetEntityId(ent, heldBodyId, heldPointOffset);
    beamEnt->SetArcVector(shuttle->GetAxis()[0]);
    feedbackForce.SetEntity(shuttle, 0, vec3Zero);
    // Tells other beams' traces to pass this entity over until ReleaseTarget clears it.
    ent->entityFlags.tractorHeld = true;
}

void wqTractorBeam::CreditPilot(zkEntity* ent) {
    wqShuttle* shuttle = GetOwner();
    zkEntity* pilot = shuttle->GetPilot();
    if (ent->IsType(wqPlayer::Type) && pilot != nullptr && pilot->IsType(wqPlayer::Type)) {
        auto* player = static_cast<wqPlayer*>(ent);
        player->lastAttacker = gameLocal.HandleOf(pilot);
        // Set once, at the grab: a player caught at 5000 ms credits the pilot until 5300, and
        // holding on does not extend it.
        player->attackerCreditEndTime = gameLocal.time + ATTACKER_CREDIT_MS;
    } else if (ent->IsType(wqSpiritProxy::Type)) {
        ent->Damage(shuttle, shuttle, vec3Zero, zkTarget_Damage::DEFAULT_DAMAGE_DEF, 0.0f, -1);
    }
}

// Draws the shuttle to the equilibrium distance from the grab point.
void wqTractorBeam::PullTowardsHeld() {
    zkEntity* held = GetHeldEntity();
    const zkPhysics* phys = held->GetPhysics();
    // The body id may come from a snapshot, or the entity's bodies may have changed since the
    // grab; an id out of range falls back to body 0.
    const int body = heldBodyId >= 0 && heldBodyId < phys->GetNumClipModels() ? heldBodyId : 0;
    const zkVec3 grab = phys->GetOrigin(body) + heldPointOffset * phys->GetAxis(body);
    zkVec3 towardsShuttle = GetOwner()->GetPhysics()->GetOrigin() - grab;
    towardsShuttle.Normalize();
    // Only the length of the offset counts. With the grab point at (0, 0, 0) and a length of 200,
    // a shuttle at (500, 0, 0) is drawn in to (200, 0, 0), and one at (100, 0, 0) is pushed out to
    // it.
    feedbackForce.SetTarget(grab + towardsShuttle * equilibriumOffset.Length());
    feedbackForce.Evaluate(gameLocal.time);
}

// ---------------------------------------------------------------------------
// Save, restore and snapshot

void wqTractorBeam::Save(zkSaveGame* savefile) const {
    // Restore reads these in the same order. The helpers are saved as handles only, and what is
    // held is not written here, just the body and point it is held by.
    savefile->WriteInt(owner);
    savefile->WriteInt(beam);
    savefile->WriteInt(sightedEntity);
    savefile->WriteInt(bindController);
    savefile->WriteInt(traceController);
    savefile->WriteEmbeddedObject(feedbackForce);
    savefile->WriteInt(tractorCost);
    savefile->WriteBool(allowed);
    savefile->WriteBool(active);
    savefile->WriteVec3(traceStartOffset);
    savefile->WriteVec3(traceEndOffset);
    savefile->WriteVec3(equilibriumOffset);
    savefile->WriteVec3(heldPointOffset);
    savefile->WriteInt(heldBodyId);
}

void wqTractorBeam::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadInt(beam);
    savefile->ReadInt(sightedEntity);
    savefile->ReadInt(bindController);
    savefile->ReadInt(traceController);
    savefile->ReadEmbeddedObject(feedbackForce);
    savefile->ReadInt(tractorCost);
    savefile->ReadBool(allowed);
    savefile->ReadBool(active);
    savefile->ReadVec3(traceStartOffset);
    savefile->ReadVec3(traceEndOffset);
    savefile->ReadVec3(equilibriumOffset);
    savefile->ReadVec3(heldPointOffset);
    savefile->ReadInt(heldBodyId);
    // With no guard time left over, the first differing snapshot can switch the beam.
    nextToggleTime = 0;
}

void wqTractorBeam::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(owner, 32);
    msg.WriteBits(sightedEntity, 32);
    msg.WriteBits(heldBodyId, 32);
    msg.WriteBits(active ? 1 : 0, 1);
    msg.WriteBits(allowed ? 1 : 0, 1);
}

void wqTractorBeam::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // All five values are read before any is judged, so a refused one cannot shift the rest. The
    // order is that of WriteToSnapshot.
    const int newOwner = msg.ReadBits(32);
    const int newSighted = msg.ReadBits(32);
    const int newBody = msg.ReadBits(32);
    const bool newActive = msg.ReadBits(1) != 0;
    const bool newAllowed = msg.ReadBits(1) != 0;
    // A handle is taken only when it names the live entity of its slot, and of the kind expected there.
    zkEntity* ownerEnt = gameLocal.EntityForHandle(newOwner);
    if (newOwner != owner && ownerEnt != nullptr && ownerEnt->IsType(wqShuttle::Type)) {
        owner = newOwner;
    }
    // Zero means nothing is sighted and is always taken; an unknown handle keeps the old one.
    if (newSighted == 0 || (newSighted != sightedEntity && gameLocal.EntityForHandle(newSighted) != nullptr)) {
        sightedEntity = newSighted;
    }
    if (newBody >= 0) {
        heldBodyId = newBody;
    }
    // Goes through Activate and Release rather than setting the flag, so the sounds play and a
    // held entity is let go. A switch ignored during the guard time is made by a later snapshot
    // that still differs.
    if (newActive != active && gameLocal.time >= nextToggleTime) {
        if (newActive) {
            Activate();
        } else {
            Release();
        }
    }
    allowed = newAllowed;
}
