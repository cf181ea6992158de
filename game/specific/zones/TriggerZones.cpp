/*
 * Implements zones that call a script, push entities or remove them, driven by the occupant
 * updates of wqZone. The velocity zone keeps its vector as a time ramp: Spawn starts it constant,
 * Event_SetVelocity restarts it from the present value, and EntityInside and the debug arrow
 * sample it at the current game time. The removal volume does its work through AcceptsEntity,
 * which decides what counts as entering, and a removal event posted on entry.
 */
#include "game/specific/zones/TriggerZones.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/world/Item.h"
#include "game/props/Moveable.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "game/specific/zones/ZoneRules.h"
#include "game/specific/props/AFEntities.h"
#include "game/specific/ai/MonsterAI.h"

ZK_CLASS_DECLARATION(wqZone, wqTriggerZone)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqZone, wqVelocityZone)
    ZK_EVENT(EV_WqSetvelocity, wqVelocityZone::Event_SetVelocityArg)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqZone, wqRemovalVolume)
ZK_END_CLASS

namespace {

constexpr int DEBUG_ARROW_SIZE = 10;

}  // namespace

// ---------------------------------------------------------------- trigger zone

void wqTriggerZone::Spawn() { inCall.SetInfo(spawnArgs.GetString("inCallRef", "")); }

// The call names the entity alone; a call whose words do not fit the
// function still runs after the warning, with the words it has.
void wqTriggerZone::EntityInside(zkEntity* entity) {
    // Without a function to call, the zone still fires its targets on entry and exit.
    if (inCall.GetFunction() == nullptr) {
        return;
    }
    // The entity has to be in place before Verify and the call, because the same accessor is
    // reused for each occupant.
    inCall.SetParm(entity, 0);
    inCall.Verify();
    inCall.CallFunction(spawnArgs);
}

void wqTriggerZone::Save(zkSaveGame* savefile) const { savefile->WriteEmbeddedObject(inCall); }

void wqTriggerZone::Restore(zkRestoreGame* savefile) { savefile->ReadEmbeddedObject(inCall); }

// ---------------------------------------------------------------- velocity zone

void wqVelocityZone::Spawn() {
    reorient = spawnArgs.GetInt("reorient", "0") != 0;
    interpTime = SecondsToMs(spawnArgs.GetFloat("interpTime", "0"));
    zkVec3 velocity = vec3Zero;
    spawnArgs.GetVector("velocity", "0 0 0", velocity);
    showVector = spawnArgs.GetInt("showVector", "0") != 0;
    killMonsters = spawnArgs.GetInt("killmonsters", "0") != 0;
    // A zero duration with equal ends makes the ramp constant until a new velocity is set.
    velocityInterp.Init(static_cast<float>(gameLocal.time), 0.0f, velocity, velocity);
}

zkVec3 wqVelocityZone::GetVelocity() const { return velocityInterp.ValueAt(static_cast<float>(gameLocal.time)); }

void wqVelocityZone::Event_SetVelocity(const zkVec3& velocity) {
    // Sampled before Init replaces the ramp. A change made when a ramp from 0 to 100 has reached
    // 50 therefore continues from 50 without a jump.
    const zkVec3 current = GetVelocity();
    velocityInterp.Init(static_cast<float>(gameLocal.time), static_cast<float>(interpTime), current, velocity);
}

// The part of the entity's velocity along the zone's direction is replaced
// by the zone's velocity; the rest is kept.
void wqVelocityZone::EntityInside(zkEntity* entity) {
    const zkVec3 velocity = GetVelocity();
    zkVec3 direction = velocity;
    direction.Normalize();
    zkPhysics* physics = entity->GetPhysics();
    const zkVec3 current = physics->GetLinearVelocity(0);
    // With a zone velocity of (200, 0, 0) and an entity moving at (50, 30, -10), the 50 along the
    // direction is taken out and 200 put in, giving (200, 30, -10). Repeating this on each update
    // does not accumulate speed.
    physics->SetLinearVelocity(current - direction * (current * direction) + velocity, 0);
    // An entity that handles the turn event is done here and takes no monster damage, even when
    // reorient is off.
    if (entity->ProcessEvent(&EV_WqOrientToGravity, reorient ? 1 : 0)) {
        return;
    }
    // Flying and dead AI are spared; the others are damaged again on each update they spend
    // inside.
    if (killMonsters && entity->IsType(zkAI::Type) && entity->health > 0 &&
        static_cast<const zkAI*>(entity)->move.type != MOVEMODE_FLY) {
        entity->Damage(this, nullptr, vec3Zero, spawnArgs.GetString("def_monsterdamage", ""), 1.0f, 0);
    }
}

void wqVelocityZone::EntityLeft(zkEntity* entity) {
    // Clears the whole velocity, not just the zone's share; disabling the zone does the same to
    // its occupants.
    entity->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    entity->ProcessEvent(&EV_WqOrientToGravity, reorient ? 1 : 0);
}

void wqVelocityZone::Think() {
    // The occupants are updated first, so the arrow is drawn after this frame's pushes.
    wqZone::Think();
    if ((thinkFlags & THINK_GENERAL) != 0 && showVector && gameRenderWorld != nullptr) {
        const zkVec3& origin = renderEntity.origin;
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, origin, origin + GetVelocity(), DEBUG_ARROW_SIZE, 0);
    }
}

void wqVelocityZone::Save(zkSaveGame* savefile) const {
    // Restore must read the fields in this same order.
    WriteInterpolate(savefile, velocityInterp);
    savefile->WriteBool(killMonsters);
    savefile->WriteBool(reorient);
    savefile->WriteBool(showVector);
    savefile->WriteInt(interpTime);
}

void wqVelocityZone::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, velocityInterp);
    savefile->ReadBool(killMonsters);
    savefile->ReadBool(reorient);
    savefile->ReadBool(showVector);
    savefile->ReadInt(interpTime);
}

// ---------------------------------------------------------------- removal volume

void wqRemovalVolume::EntityEntered(zkEntity* entity) { entity->PostEventMS(&EV_ImmediateRemove, 0); }

// Whatever a tractor beam holds stays, whatever its class: removing it would
// leave the beam holding nothing it knows of.
bool wqRemovalVolume::AcceptsEntity(zkEntity* entity) {
    if (entity == nullptr || entity->entityFlags.tractorHeld) {
        return false;
    }
    if (entity->IsType(zkMoveable::Type) || entity->IsType(zkItem::Type)) {
        return true;
    }
    if (entity->IsType(wqAFEntity::Type) || entity->IsType(wqAFEntity_WithAttachedHead::Type)) {
        return true;
    }
    // A living monster is refused and so never becomes an occupant; if it dies inside, the next
    // update sees it as newly entered and removes it.
    return entity->IsType(wqMonsterAI::Type) && entity->health <= 0;
}
