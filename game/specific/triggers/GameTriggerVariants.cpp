/*
 * Changes single steps of wqTrigger and leaves the rest to the base class. Control comes in
 * through an activation, a kill or a sighting and goes on to TriggerAction, where a variant adds
 * its own work around the base action. The counting trigger replaces Activate as well, so it posts
 * the delayed action itself. The fields enabled, nextTriggerTime, targets and triggerClasses are
 * inherited, and an override that replaces the enabling step must keep enabled up to date.
 */
#include "game/specific/triggers/GameTriggerVariants.h"

#include <cstring>

#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/ai/AI.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/defences/MountedGun.h"
#include "game/specific/triggers/TriggerClassList.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"

// An empty table adds no handlers, so such a class answers events with those inherited from
// wqTrigger.
ZK_CLASS_DECLARATION(wqTrigger, wqTrigger_Count)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqTrigger_Event)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqTriggerPain)
    ZK_EVENT(EV_Activate, wqTriggerPain::Event_Toggle)
    ZK_EVENT(EV_WqDamageBox, wqTriggerPain::Event_DamageBox)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqTriggerSight)
    ZK_EVENT(EV_Enable, wqTriggerSight::Event_Enable)
    ZK_EVENT(EV_Disable, wqTriggerSight::Event_Disable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqTriggerEnabler)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqMineTrigger)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqTrigger, wqDamageTrigger)
    ZK_EVENT(EV_Enable, wqDamageTrigger::Event_Enable)
    ZK_EVENT(EV_Disable, wqDamageTrigger::Event_Disable)
ZK_END_CLASS

namespace {

// Whatever a shot's box would meet stands in the trigger.
constexpr int DAMAGE_BOX_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
constexpr int SHOT_CONTENTS = CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW;
// The attacker's name follows the trigger's own in the damage call.
constexpr int ATTACKER_PARM = 1;

// The program's function lookup leaves script events out, and the event
// trigger names one: it reads the name's global definition itself.
const scriptFunction_t* FindFunctionOrEvent(const char* name) {
    // An empty name skips the lookup and gives null, which the caller reports as an unknown
    // function.
    const zkVarDef* def = name[0] != '\0' ? gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef) : nullptr;
    // The value is read as a function only once the definition is known to be one; another kind of
    // global gives null.
    return def != nullptr && def->Kind() == KIND_FUNCTION ? def->value.function : nullptr;
}

bool IsMountedGun(const zkEntity* ent) { return ent->IsType(wqMountedGun::Type); }

}  // namespace

// --- wqTrigger_Count ---

void wqTrigger_Count::Spawn() {
    goalCount = spawnArgs.GetInt("count", "1");
    countDelay = spawnArgs.GetFloat("delay", "0");
    currentCount = 0;
}

// Counts the activations that pass BeginActivation and posts the action on the one that reaches
// the goal. With count 3 the first two only raise currentCount and the third posts; a count of 0
// or 1 posts on the first. A negative delay or a goal already SPENT stops it, though
// BeginActivation has run by then.
void wqTrigger_Count::Activate(zkEntity* newActivator) {
    if (!BeginActivation(newActivator) || countDelay < 0.0f || goalCount < 0) {
        return;
    }
    currentCount++;
    if (currentCount < goalCount) {
        return;
    }
    // With repeat the count starts over. Otherwise the goal becomes SPENT before the delayed
    // action runs, so activations arriving during the delay cannot post a second one.
    if (spawnArgs.GetInt("repeat", "0") != 0) {
        currentCount = 0;
    } else {
        goalCount = SPENT;
    }
    int delayMs = SecondsToMs(gameLocal.RandomCentred() * randomDelay + countDelay);
    // The random part can outweigh the delay: 0.2 s with a random part of -0.5 s gives -300 ms,
    // which becomes 0.
    if (delayMs < 0) {
        delayMs = 0;
    }
    // BeginActivation refuses activations before this time, so with repeat no new count is taken
    // while the action is pending.
    nextTriggerTime = gameLocal.time + delayMs;
    PostEventMS(&EV_WqTriggerAction, delayMs, newActivator);
}

void wqTrigger_Count::TriggerAction(zkEntity* newActivator) {
    wqTrigger::TriggerAction(newActivator);
    // SPENT marks the last action of a trigger without repeat. The removal is posted, so the
    // entity still exists while the callers of this method finish.
    if (goalCount == SPENT) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// Restore reads by position, so both methods must keep the same fields in the same order.
void wqTrigger_Count::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(goalCount);
    savefile->WriteInt(currentCount);
    savefile->WriteFloat(countDelay);
}

void wqTrigger_Count::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(goalCount);
    savefile->ReadInt(currentCount);
    savefile->ReadFloat(countDelay);
}

// --- wqTrigger_Event ---

void wqTrigger_Event::Spawn() { FindEventDef(); }

// The definition pointer is not saved; it is found again from the spawn arguments.
void wqTrigger_Event::Restore(zkRestoreGame* /*savefile*/) { FindEventDef(); }

// The event is processed with the activator as its one argument: an event
// that takes anything else would end the game frame in an argument error
// when the trigger fires, so the map stops here instead.
void wqTrigger_Event::FindEventDef() {
    const char* name = spawnArgs.GetString("eventDef", "");
    const scriptFunction_t* func = FindFunctionOrEvent(name);
    // The checks build on each other and rely on Error not returning: func is dereferenced right
    // after the null test.
    if (func == nullptr) {
        gameLocal.Error("Cannot find function '%s' in wqTrigger", name);
    }
    if (func->event == nullptr) {
        gameLocal.Error("Cannot find event %s on trigger %s\n", name, GetName());
    }
    if (std::strcmp(func->event->GetArgFormat(), "e") != 0) {
        gameLocal.Error("Event %s on trigger %s does not take the activator\n", name, GetName());
    }
    eventDef = func->event;
}

// A target whose handle no longer gives an entity is skipped. One that does not handle the event
// still has its GUIs triggered.
void wqTrigger_Event::ActivateTargets(zkEntity* newActivator) const {
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr) {
            continue;
        }
        if (target->RespondsTo(*eventDef)) {
            target->ProcessEvent(eventDef, newActivator);
        }
        target->TriggerGuis();
    }
}

// --- wqTriggerPain ---

void wqTriggerPain::Spawn() { applyImpulse = SpawnBool("apply_impulse", "0"); }

// Hurts the activator, then runs the normal action with the victim, so for a piloting player the
// base action gets the vehicle instead. Without an activator only the normal action runs.
void wqTriggerPain::TriggerAction(zkEntity* newActivator) {
    zkEntity* victim = newActivator;
    if (victim != nullptr) {
        if (zkEntity* vehicle = triggerClasses::VehiclePilotedBy(victim); vehicle != nullptr) {
            victim = vehicle;
        }
        // Taken before Damage, which may itself change the velocity. At speed 200 and mass 100 the
        // push is 200 times 1.5 times 100, or 30000, against the motion.
        const zkVec3 reversed = -victim->GetPhysics()->GetLinearVelocity();
        victim->Damage(nullptr, nullptr, reversed, spawnArgs.GetString("def_damage", ""), 1.0f, -1);
        if (applyImpulse) {
            const zkVec3 impulse = reversed * (IMPULSE_SCALE * victim->GetPhysics()->GetMass());
            victim->ApplyImpulse(this, 0, victim->GetPhysics()->GetOrigin(), impulse);
        }
    }
    wqTrigger::TriggerAction(victim);
}

// Answers EV_Activate in place of the normal activation. ProcessEvent runs at once, so the trigger
// is already enabled when Activate is called; a disabled one would refuse.
void wqTriggerPain::Event_Toggle(zkEntity* newActivator) {
    if (enabled) {
        ProcessEvent(&EV_Disable);
        ProcessEvent(&EV_Deactivate);
        return;
    }
    ProcessEvent(&EV_Enable);
    Activate(newActivator);
}

// Hurts the valid entities in the trigger directly, without TriggerAction, so a piloted vehicle
// does not stand in for its player here. TouchingEntities is given no size, so the buffer must
// hold MAX_TOUCHING_ENTITIES.
void wqTriggerPain::Event_DamageBox(zkEntity* attacker) {
    zkEntity* touching[MAX_TOUCHING_ENTITIES];
    const int count = TouchingEntities(touching);
    const char* damageDef = spawnArgs.GetString("def_damage", "");
    for (int i = 0; i < count; i++) {
        if (touching[i] != this && IsValidActivator(touching[i])) {
            touching[i]->Damage(attacker, attacker, vec3Zero, damageDef, 1.0f, -1);
        }
    }
}

void wqTriggerPain::Save(zkSaveGame* savefile) const { savefile->WriteBool(applyImpulse); }

void wqTriggerPain::Restore(zkRestoreGame* savefile) { savefile->ReadBool(applyImpulse); }

// --- wqTriggerSight ---

void wqTriggerSight::Spawn() { BecomeActive(THINK_GENERAL); }

void wqTriggerSight::Restore(zkRestoreGame* /*savefile*/) { BecomeActive(THINK_GENERAL); }

void wqTriggerSight::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        for (int i = 0; i < gameLocal.numClients; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent == nullptr || !ent->IsType(zkPlayer::Type)) {
                continue;
            }
            // The PVS test depends on the trigger alone and comes first, so the sight test is
            // skipped when it fails.
            if (gameLocal.InPlayerPVS(this) && static_cast<zkPlayer*>(ent)->CanSee(this, true)) {
                // The activation is posted ahead of the disable, because a disabled trigger would
                // refuse it.
                PostEventMS(&EV_Activate, 0, ent);
                PostEventMS(&EV_Disable, 0);
            }
        }
    }
    PresentRenderEntity();
}

void wqTriggerSight::Event_Enable() {
    enabled = true;
    BecomeActive(THINK_GENERAL);
}

// Clearing THINK_GENERAL ends the sight test until EV_Enable starts it again.
void wqTriggerSight::Event_Disable() {
    enabled = false;
    BecomeInactive(THINK_GENERAL);
}

// --- wqTriggerEnabler ---

void wqTriggerEnabler::TriggerAction(zkEntity* newActivator) {
    // The event is posted, so the targets switch when the queue is serviced and not inside this
    // call.
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* target = gameLocal.EntityForHandle(targets[i]); target != nullptr) {
            target->PostEventMS(&EV_Enable, 0);
        }
    }
    wqTrigger::TriggerAction(newActivator);
}

void wqTriggerEnabler::UntriggerAction() {
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* target = gameLocal.EntityForHandle(targets[i]); target != nullptr) {
            target->PostEventMS(&EV_Disable, 0);
        }
    }
    wqTrigger::UntriggerAction();
}

// --- wqMineTrigger ---

bool wqMineTrigger::IsValidActivator(zkEntity* ent) {
    if (ent == nullptr) {
        return false;
    }
    // The base class has the last word on entities the list admits. The exceptions below bypass
    // it: with a list of only "player", a mounted gun passes in multiplayer too, while an AI needs
    // single player and at least 1 health.
    if (triggerClasses.Num() == 0 || triggerBehavior == triggerClasses::BEHAVIOR_EVERYONE ||
        triggerClasses::Matches(triggerClasses, ent)) {
        return wqTrigger::IsValidActivator(ent);
    }
    if (IsMountedGun(ent)) {
        return true;
    }
    if (gameLocal.isMultiplayer) {
        return false;
    }
    return ent->IsType(zkAI::Type) && ent->health >= 1;
}

// --- wqDamageTrigger ---

void wqDamageTrigger::Spawn() {
    damageCallRefFunc.SetInfo(spawnArgs.GetString("damageCallRef", ""));
    // The trigger takes parameter 0, which leaves index 1, ATTACKER_PARM, for the attacker named
    // on each hit.
    damageCallRefFunc.InsertParm(this, 0);
}

// Shots meet the contents and takedamage lets them hurt, so both must switch together with
// enabled.
void wqDamageTrigger::Event_Enable() {
    entityFlags.takedamage = true;
    enabled = true;
    GetPhysics()->SetContents(SHOT_CONTENTS);
}

void wqDamageTrigger::Event_Disable() {
    GetPhysics()->SetContents(0);
    entityFlags.takedamage = false;
    enabled = false;
}

void wqDamageTrigger::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                             float damageScale, int location) {
    if (damageCallRefFunc.GetFunction() != nullptr) {
        // Set before the call so that the script can already read it; a null name is stored as
        // empty text.
        spawnArgs.Set("last_damage", damageDefName != nullptr ? damageDefName : "");
        damageCallRefFunc.CallFunctionNaming(spawnArgs, attacker, ATTACKER_PARM);
    }
    if (spawnArgs.GetInt("activate_targets", "0") != 0) {
        ActivateTargets(attacker);
    }
    // The base method takes off the health and leads to Killed when none is left.
    zkEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqDamageTrigger::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int damage, const zkVec3& /*dir*/,
                             int /*location*/) {
    if (IsValidActivator(attacker) && gameLocal.time >= nextTriggerTime) {
        Activate(attacker);
        return;
    }
    // A refused kill gives the damage back: health 20 hit for 30 falls to -10 and returns to 20,
    // so the trigger can be shot down later.
    health += damage;
}

void wqDamageTrigger::Save(zkSaveGame* savefile) const { savefile->WriteEmbeddedObject(damageCallRefFunc); }

void wqDamageTrigger::Restore(zkRestoreGame* savefile) { savefile->ReadEmbeddedObject(damageCallRefFunc); }
