/*
 * Runs a ticker that traces from the entity's origin, moves the beam's end to where the trace
 * stops and judges whatever was struck. Spawn must read the behaviour before it builds the class
 * list, and make the beam before it switches it on. A hit that passes IsValidActivator goes first
 * to the script calls and then to TriggerAction, which serves the targets and the owner. The
 * enable and disable events switch ticker and beam together. Beam and owner are looked up from
 * their handles at each use, so either may be removed first without leaving a dangling pointer.
 */
#include "game/specific/triggers/Tripwire.h"

#include "baselib/math/Vector.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/TriggerClassList.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "game/specific/vehicles/Vehicle.h"

// Disable and Deactivate share one handler, and Activate ends in Enable, so activating a wire that
// is already on does not toggle it off.
ZK_CLASS_DECLARATION(zkEntity, wqTriggerTripwire)
    ZK_EVENT(EV_Enable, wqTriggerTripwire::Event_Enable)
    ZK_EVENT(EV_Activate, wqTriggerTripwire::Event_Activate)
    ZK_EVENT(EV_Disable, wqTriggerTripwire::Event_Disable)
    ZK_EVENT(EV_Deactivate, wqTriggerTripwire::Event_Disable)
ZK_END_CLASS

namespace {

constexpr int TRACE_CONTENTS = CONTENTS_OPAQUE | CONTENTS_BODY | CONTENTS_RENDERMODEL;
// A player walking as a spirit or possessed collides with all of these.
constexpr int SPIRIT_CLIP_MASK = CONTENTS_SOLID | CONTENTS_PLAYERCLIP | CONTENTS_BODY | CONTENTS_SPIRITBRIDGE;
const zkVec4 DEBUG_LINE_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);
const zkVec4 DEBUG_BOX_COLOUR(0.0f, 0.0f, 1.0f, 1.0f);

// All the bits of the mask must be present, hence the comparison with the mask and not with zero:
// a player clipping against solids and bodies alone does not count.
bool WalksAsSpirit(const zkEntity* ent) {
    return (ent->GetPhysics()->GetClipMask() & SPIRIT_CLIP_MASK) == SPIRIT_CLIP_MASK;
}

// A vehicle sets the wire off only while a player who collides drives it.
bool IsPlayerDrivenVehicle(const zkEntity* ent) {
    // The cast is unchecked, so callers must test for wqVehicle first, as IsValidActivator does.
    const zkEntity* pilot = static_cast<const wqVehicle*>(ent)->GetPilot();
    return pilot != nullptr && !triggerClasses::IsNoclipPlayer(pilot) && pilot->IsType(wqPlayer::Type);
}

}  // namespace

wqTriggerTripwire::~wqTriggerTripwire() {
    // The beam is an entity of its own and would outlive the wire, so its removal is posted here.
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqTriggerTripwire::Spawn() {
    beamLength = spawnArgs.GetFloat("lengthBeam", "4096");
    callFunc.SetInfo(spawnArgs.GetString("call", ""));
    callRefFunc.SetInfo(spawnArgs.GetString("callRef", ""));
    // The wire itself goes in as parameter 0 of both "callRef" and "callRefActivator"; the
    // function under "call" gets no such parameter. The activator is not known yet and is named at
    // the moment of the call in Ticker.
    callRefFunc.InsertParm(this, 0);
    callRefActivatorFunc.SetInfo(spawnArgs.GetString("callRefActivator", ""));
    callRefActivatorFunc.InsertParm(this, 0);
    triggerBehavior = spawnArgs.GetInt("triggerBehavior", "0");
    GetPhysics()->DisableClip();
    SpawnBeamEntity();
    BuildTriggerClassList();
    BecomeActive(THINK_TICKER);
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Activate(true);
    }
    // Spawning clears the owner, so SetNotifyEntity has to be called after it.
    notifyEntity = 0;
}

void wqTriggerTripwire::SpawnBeamEntity() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    wqBeamSystem* beamEnt = wqBeamSystem::SpawnBeam(origin, spawnArgs.GetString("beam", ""), GetPhysics()->GetAxis(),
                                                    false);
    // The handle is stored even when no beam came back. The wire then works without a visible
    // beam, since users of GetBeam test for null.
    beam = gameLocal.GetSpawnId(beamEnt);
    if (beamEnt == nullptr) {
        return;
    }
    beamEnt->SetOrigin(origin);
    beamEnt->SetAxis(GetPhysics()->GetAxis());
    // Bound with orientation, so the beam turns with the wire when the wire moves.
    beamEnt->Bind(this, true);
}

void wqTriggerTripwire::BuildTriggerClassList() {
    triggerClasses::Build(triggerClasses, triggerBehavior, spawnArgs, true);
}

bool wqTriggerTripwire::IsValidActivator(zkEntity* ent) {
    const triggerClasses::verdict_t verdict = triggerClasses::Judge(triggerClasses, triggerBehavior, ent);
    // Only a LISTED verdict goes on to the checks below. That also guarantees a non-null entity
    // there, because Judge refuses a missing one. An empty list or BEHAVIOR_EVERYONE admits at
    // once, so in those cases even a player without collision sets off the wire.
    if (verdict != triggerClasses::verdict_t::LISTED) {
        return verdict == triggerClasses::verdict_t::ADMITTED;
    }
    if (ent->IsType(wqPlayer::Type) && (triggerClasses::IsNoclipPlayer(ent) || WalksAsSpirit(ent))) {
        return false;
    }
    // Anything that is not a vehicle has passed by now; a vehicle still needs a colliding player
    // at the controls.
    return !ent->IsType(wqVehicle::Type) || IsPlayerDrivenVehicle(ent);
}

void wqTriggerTripwire::TriggerAction(zkEntity* ent) {
    ActivateTargets(ent);
    if (zkEntity* owner = GetNotifyEntity(); owner != nullptr) {
        owner->ProcessEvent(&EV_WqNotify, ent);
    }
}

void wqTriggerTripwire::Ticker() {
    const zkVec3 forward = GetPhysics()->GetAxis()[0];
    const zkVec3& start = GetPhysics()->GetOrigin();
    const zkVec3 end = start + forward * beamLength;
    traceResult_t trace;
    // The wire passes itself as the entity to ignore, so its own body cannot stop the trace.
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, TRACE_CONTENTS, this);
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        // Done before the hit is judged, so the beam also ends at walls and at entities that may
        // not set off the wire.
        beamEnt->SetTargetLocation(trace.endpos);
    }
    // A fraction of 1 means nothing was in the way. Entity numbers from WORLD_ENTITY_NUMBER up are
    // left out, so the world's own geometry stops the beam but never fires the wire.
    if (trace.fraction < 1.0f && trace.c.entityNum < WORLD_ENTITY_NUMBER) {
        zkEntity* hit = gameLocal.GetTraceEntity(trace);
        if (IsValidActivator(hit)) {
            callFunc.CallFunction(spawnArgs);
            callRefFunc.CallFunction(spawnArgs);
            callRefActivatorFunc.CallFunctionNaming(spawnArgs, hit, wqFuncParmAccessor::ACTIVATOR_PARM);
            TriggerAction(hit);
            if (spawnArgs.GetInt("triggerOnce", "0") != 0) {
                // Posted after the scripts, targets and owner have been served. It only switches
                // the wire off, so a later enable or activate arms it again.
                PostEventMS(&EV_Disable, 0);
            }
            // Leaving here skips the debug drawing, which therefore shows only on frames without a
            // valid hit.
            return;
        }
    }
    if (p_tripwireDebug.GetBool()) {
        DrawDebugTrace(trace.fraction);
    }
}

void wqTriggerTripwire::DrawDebugTrace(float fraction) const {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    // The line is cut to the traced part: with the default length of 4096 and a fraction of 0.25
    // it is 1024 units long.
    RenderWorldDebugLine(gameRenderWorld, DEBUG_LINE_COLOUR, origin, origin + axis[0] * (beamLength * fraction), 0,
                         false);
    const zkBounds& bounds = GetPhysics()->GetBounds();
    zkVec3 corners[8];
    for (int i = 0; i < 8; i++) {
        // Bits 0, 1 and 2 of the index choose max over min for x, y and z. Corner 5 (binary 101)
        // is max x, min y, max z.
        const zkVec3 local((i & 1) != 0 ? bounds.max.x : bounds.min.x, (i & 2) != 0 ? bounds.max.y : bounds.min.y,
                           (i & 4) != 0 ? bounds.max.z : bounds.min.z);
        corners[i] = origin + axis[0] * local.x + axis[1] * local.y + axis[2] * local.z;
    }
    // The twelve edges join corners that differ in one coordinate.
    for (int i = 0; i < 8; i++) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Drawing only from the end whose bit is clear gives each edge once. Corner 1, for
            // example, is joined to 3 and 5, while its edge to 0 was drawn from 0.
            if ((i & bit) == 0) {
                RenderWorldDebugLine(gameRenderWorld, DEBUG_BOX_COLOUR, corners[i], corners[i | bit], 0, false);
            }
        }
    }
}

void wqTriggerTripwire::Event_Enable() {
    BecomeActive(THINK_TICKER);
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Activate(true);
    }
}

void wqTriggerTripwire::Event_Activate(zkEntity* /*activator*/) { Event_Enable(); }

void wqTriggerTripwire::Event_Disable() {
    BecomeInactive(THINK_TICKER);
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Activate(false);
    }
}

void wqTriggerTripwire::SetNotifyEntity(zkEntity* ent) { notifyEntity = gameLocal.GetSpawnId(ent); }

zkEntity* wqTriggerTripwire::GetNotifyEntity() const { return gameLocal.EntityForHandle(notifyEntity); }

wqBeamSystem* wqTriggerTripwire::GetBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(beam);
    // The type is checked before the cast, so a handle that names some other kind of entity gives
    // null.
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

void wqTriggerTripwire::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(beamLength);
    savefile->WriteEmbeddedObject(callFunc);
    savefile->WriteEmbeddedObject(callRefFunc);
    savefile->WriteEmbeddedObject(callRefActivatorFunc);
    savefile->WriteInt(beam);
    savefile->WriteStringList(triggerClasses);
    savefile->WriteInt(triggerBehavior);
    // The owner is written as an object and turned back into a handle by Restore, unlike the beam,
    // whose handle is stored as it is. Both methods must keep the same order of fields.
    savefile->WriteObject(GetNotifyEntity());
}

void wqTriggerTripwire::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(beamLength);
    savefile->ReadEmbeddedObject(callFunc);
    savefile->ReadEmbeddedObject(callRefFunc);
    savefile->ReadEmbeddedObject(callRefActivatorFunc);
    savefile->ReadInt(beam);
    savefile->ReadStringList(triggerClasses);
    savefile->ReadInt(triggerBehavior);
    zkEntity* owner = nullptr;
    savefile->ReadObject(owner);
    notifyEntity = gameLocal.GetSpawnId(owner);
}
