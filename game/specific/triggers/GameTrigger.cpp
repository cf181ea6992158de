/*
 * Runs a trigger volume from touch to release. A touch or a direct activation passes through
 * BeginActivation, then EV_WqTriggerAction fires the targets and script calls, at once or after a
 * delay, and may post a repeat. After a touch, a poll keeps looking for valid entities inside;
 * when none is left, EV_Deactivate clears the triggered state and queues the untrigger action. The
 * steps share the triggered and enabled flags and nextTriggerTime, and are linked by events, so
 * which pending events get cancelled matters as much as the calls.
 */
#include "game/specific/triggers/GameTrigger.h"

#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/Utils.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/TriggerClassList.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, wqTrigger)
    ZK_EVENT(EV_Enable, wqTrigger::Event_Enable)
    ZK_EVENT(EV_Disable, wqTrigger::Event_Disable)
    ZK_EVENT(EV_Activate, wqTrigger::Activate)
    ZK_EVENT(EV_Deactivate, wqTrigger::Event_Deactivate)
    ZK_EVENT(EV_Touch, wqTrigger::Event_Touch)
    ZK_EVENT(EV_WqTriggerAction, wqTrigger::Event_TriggerAction)
    ZK_EVENT(EV_WqRetriggerAction, wqTrigger::Event_RetriggerAction)
    ZK_EVENT(EV_WqUntriggerAction, wqTrigger::Event_UntriggerAction)
    ZK_EVENT(EV_WqPollforuntouch, wqTrigger::Event_PollForUntouch)
    ZK_EVENT(EV_PostSpawn, wqTrigger::Event_PostSpawn)
ZK_END_CLASS

namespace {

// Whatever a shot's box would meet stands in the trigger.
constexpr int TOUCH_CONTENTS = CONTENTS_MASK_SHOT_BOXES;
// The activator's name follows the trigger's own in the "RefActivator" calls.

// Faces that touch count as overlapping.
bool Overlap(const zkBounds& a, const zkBounds& b) {
    // All three axes must overlap. On one axis, 0 to 8 and 8 to 16 meet at 8 and count, because
    // the comparisons are <=.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

// Turns GetBool's output argument into a return value, so Spawn can assign each flag in one line.
bool wqTrigger::SpawnBool(const char* key, const char* defaultText) const {
    bool value = false;
    spawnArgs.GetBool(key, defaultText, value);
    return value;
}

void wqTrigger::Spawn() {
    activator = 0;
    triggered = false;
    // A negative wait makes the trigger fire once: TriggerAction then posts EV_Disable instead of
    // setting a pause.
    wait = spawnArgs.GetFloat("wait", "0.5");
    random = spawnArgs.GetFloat("random", "0");
    delay = spawnArgs.GetFloat("delay", "0");
    randomDelay = spawnArgs.GetFloat("randomeDelay", "0");
    requiredItem = spawnArgs.GetString("requires", "");
    removeItem = spawnArgs.GetInt("removeItem", "0");
    triggerBehavior = spawnArgs.GetInt("triggerBehavior", "0");
    noTouch = SpawnBool("noTouch", "0");
    uncallDelay = spawnArgs.GetFloat("uncalldelay", "0.2");
    // Only a value above 0 repeats the action. The default -1 does not repeat, yet it differs from
    // the 0 that Event_Touch tests, so a touch still starts the poll.
    refire = spawnArgs.GetFloat("refire", "-1");
    enabledAtSpawn = SpawnBool("enabled", "1");
    untrigger = SpawnBool("untrigger", "0");
    alwaysTrigger = SpawnBool("always_trigger", "0");
    isSimpleBox = SpawnBool("isSimpleBox", "1");
    noVehicles = SpawnBool("noVehicles", "0");
    // Has to follow the reading of triggerBehavior, which the list is built with.
    BuildTriggerClassList(spawnArgs);
    nextTriggerTime = 0;
    // Posted, so contents, clipping and the script functions are set up from the event queue once
    // Spawn is done.
    PostEventMS(enabledAtSpawn ? &EV_Enable : &EV_Disable, 0);
    PostEventMS(&EV_PostSpawn, 0);
}

void wqTrigger::BuildTriggerClassList(const zkDict& args) {
    // Before '::' the name is looked up as a namespace, so the member of the same name does not
    // hide it; the argument in the brackets is the member.
    triggerClasses::Build(triggerClasses, triggerBehavior, args, false);
}

// The "Ref" calls carry the trigger's own name first; only the calls whose
// words are all known at spawn are checked against their functions.
void wqTrigger::Event_PostSpawn() {
    struct binding_t {
        const char* key;
        wqFuncParmAccessor* accessor;
        bool namesTrigger;
        bool verified;
    };
    // One row per script call: its key, its accessor, whether the trigger's name is inserted, and
    // whether the call is checked. A new call needs a row here as well as a place in Save and
    // Restore.
    const binding_t bindings[] = {
        {"call", &callFunc, false, true},
        {"uncall", &uncallFunc, false, true},
        {"callRef", &callRefFunc, true, true},
        {"uncallRef", &uncallRefFunc, true, true},
        {"callRefActivator", &callRefActivatorFunc, true, false},
        {"uncallRefActivator", &uncallRefActivatorFunc, true, false},
    };
    // The three passes keep an order: the text is set first, the trigger is then inserted at index
    // 0, and Verify runs last so that it sees the inserted parameter too.
    for (const binding_t& binding : bindings) {
        binding.accessor->SetInfo(spawnArgs.GetString(binding.key, ""));
    }
    for (const binding_t& binding : bindings) {
        if (binding.namesTrigger) {
            binding.accessor->InsertParm(this, 0);
        }
    }
    for (const binding_t& binding : bindings) {
        if (binding.verified) {
            binding.accessor->Verify();
        }
    }
}

// The enabled flag is kept beside the physics state because EV_Activate can arrive without a
// touch; BeginActivation checks the flag for that case.
void wqTrigger::Enable() {
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    GetPhysics()->EnableClip();
    enabled = true;
}

void wqTrigger::Disable() {
    GetPhysics()->SetContents(0);
    GetPhysics()->DisableClip();
    // Stops a repeat that is still pending. With a negative wait and a positive refire,
    // TriggerAction posts EV_Disable before the repeat, so the trigger still fires once. The
    // untouch poll is left running and can still deactivate the trigger.
    CancelEvents(&EV_WqRetriggerAction);
    enabled = false;
}

bool wqTrigger::IsValidActivator(zkEntity* ent) {
    const triggerClasses::verdict_t verdict = triggerClasses::Judge(triggerClasses, triggerBehavior, ent);
    // Any verdict but LISTED is final. A listed entity has to pass the further tests below.
    if (verdict != triggerClasses::verdict_t::LISTED) {
        return verdict == triggerClasses::verdict_t::ADMITTED;
    }
    if (ent->IsType(wqPlayer::Type)) {
        const auto* player = static_cast<const wqPlayer*>(ent);
        return !player->noclip && ent->ShouldTouchTrigger(this) && !(noVehicles && player->InVehicle());
    }
    // Health counts only for actors: a dead monster is refused, while a prop with 0 health is
    // accepted. Players have returned above and do not reach this test.
    return !(ent->IsType(zkActor::Type) && ent->health <= 0);
}

bool wqTrigger::IsEntityTouching(const zkEntity* ent) const {
    if (ent == nullptr) {
        return false;
    }
    // The simple form compares axis-aligned boxes, so it also accepts an entity near the corner of
    // a turned trigger. The other form tests against the trigger's real clip model.
    if (isSimpleBox) {
        return Overlap(GetPhysics()->GetAbsBounds(), ent->GetPhysics()->GetAbsBounds());
    }
    return ent->GetPhysics()->ClipContents(GetPhysics()->GetClipModel()) != 0;
}

// The caller's array must hold MAX_TOUCHING_ENTITIES entries; both searches are limited to that
// number.
int wqTrigger::TouchingEntities(zkEntity** list) {
    if (isSimpleBox) {
        return gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), TOUCH_CONTENTS, list,
                                                     MAX_TOUCHING_ENTITIES);
    }
    return wqUtils::EntitiesTouchingClipmodel(GetPhysics()->GetClipModel(), list, MAX_TOUCHING_ENTITIES,
                                              TOUCH_CONTENTS);
}

bool wqTrigger::IsAnyValidEntityTouching() {
    zkEntity* touching[MAX_TOUCHING_ENTITIES];
    const int count = TouchingEntities(touching);
    for (int i = 0; i < count; i++) {
        // The trigger itself may turn up in the search and must not keep its own poll alive.
        if (touching[i] != this && IsValidToucher(touching[i])) {
            return true;
        }
    }
    return false;
}

bool wqTrigger::HasUncallFunction() const {
    // The accessors get their functions in Event_PostSpawn, so the answer means something only
    // after that event.
    return uncallFunc.GetFunction() != nullptr || uncallRefFunc.GetFunction() != nullptr ||
           uncallRefActivatorFunc.GetFunction() != nullptr;
}

// Posts a single check; Event_PollForUntouch posts the next one for as long as somebody is inside.
void wqTrigger::PostPollForUntouch() { PostEventMS(&EV_WqPollforuntouch, RepeatDelayMs(uncallDelay)); }

void wqTrigger::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    if (noTouch || !IsValidActivator(other)) {
        return;
    }
    // While triggered, further touches are dropped unless "always_trigger" is set. Returning here
    // also keeps each of them from starting another poll.
    if (triggered) {
        if (alwaysTrigger) {
            Activate(other);
        }
        return;
    }
    Activate(other);
    // With refire 0, no "untrigger" and no uncall function, the poll is skipped, and triggered
    // then stays set until an EV_Deactivate comes from elsewhere.
    const bool nothingToUndo = !untrigger && refire == 0.0f && !HasUncallFunction();
    if (!nothingToUndo) {
        PostPollForUntouch();
    }
}

bool wqTrigger::BeginActivation(zkEntity* newActivator) {
    // Recorded before the enabled check, so an activation that is refused also replaces the last
    // activator. The spawn id is a plain integer that can go into a save.
    activator = gameLocal.GetSpawnId(newActivator);
    if (!enabled) {
        return false;
    }
    // Set before the time and item checks. A touch refused by either still marks the trigger, so
    // later touches are dropped until it is deactivated.
    triggered = true;
    // The && order matters: RequirementMet is given the removeItem flag and must not run while the
    // wait is still on.
    return gameLocal.time >= nextTriggerTime && gameLocal.RequirementMet(newActivator, requiredItem, removeItem != 0);
}

void wqTrigger::Activate(zkEntity* newActivator) {
    if (!BeginActivation(newActivator)) {
        return;
    }
    if (delay > 0.0f) {
        int delayMs = SecondsToMs(gameLocal.RandomCentred() * randomDelay + delay);
        // The random part can outweigh the delay: a draw of -0.4 with a random delay of 3 and a
        // delay of 1 gives -0.2 seconds, which becomes 0.
        if (delayMs < 0) {
            delayMs = 0;
        }
        // Blocks further activations until just past the pending action: at time 1000 with 500 ms,
        // the next is allowed from 1501. The action itself runs before that and sets the real
        // wait.
        nextTriggerTime = gameLocal.time + delayMs + 1;
        PostEventMS(&EV_WqTriggerAction, delayMs, newActivator);
        return;
    }
    ProcessEvent(&EV_WqTriggerAction, newActivator);
}

void wqTrigger::Event_TriggerAction(zkEntity* newActivator) {
    // The world stands in for a missing activator, so the steps below have an entity to pass on.
    zkEntity* actor = newActivator != nullptr ? newActivator : gameLocal.worldEntity;
    // Fires only if the activator is still inside, and otherwise goes straight to deactivation. A
    // trigger with a delay skips this test, so its action runs even when the entity has left
    // meanwhile.
    if (setOffByTouch && !noTouch && delay == 0.0f && !IsEntityTouching(actor)) {
        CancelEvents(&EV_WqRetriggerAction);
        PostEventMS(&EV_Deactivate, 0);
        return;
    }
    TriggerAction(actor);
}

void wqTrigger::ActivateTargetsAndCall(zkEntity* newActivator) {
    // Targets are activated before the script calls, so a called function comes after that
    // activation.
    ActivateTargets(newActivator);
    callFunc.CallFunction(spawnArgs);
    callRefFunc.CallFunction(spawnArgs);
    callRefActivatorFunc.CallFunctionNaming(spawnArgs, newActivator, wqFuncParmAccessor::ACTIVATOR_PARM);
}

void wqTrigger::TriggerAction(zkEntity* newActivator) {
    ActivateTargetsAndCall(newActivator);
    if (wait >= 0.0f) {
        // At time 10000 with wait 0.5 and random 0, the next activation is accepted from 10500.
        nextTriggerTime = gameLocal.time + SecondsToMs(gameLocal.RandomCentred() * random + wait);
    } else {
        // EV_Disable is only queued, so the extra millisecond refuses other activations at this
        // same time.
        nextTriggerTime = gameLocal.time + 1;
        PostEventMS(&EV_Disable, 0);
    }
    if (refire > 0.0f) {
        PostEventMS(&EV_WqRetriggerAction, RepeatDelayMs(gameLocal.RandomCentred() * random + refire), newActivator);
    }
}

void wqTrigger::Event_RetriggerAction(zkEntity* newActivator) {
    // The repeat goes on while the activator exists and, unless "noTouch" is set, stays inside. It
    // calls TriggerAction directly, so the wait and the required item are not checked again.
    if (newActivator != nullptr && (noTouch || IsEntityTouching(newActivator))) {
        TriggerAction(newActivator);
        return;
    }
    CancelEvents(&EV_WqRetriggerAction);
    PostEventMS(&EV_Deactivate, 0);
}

void wqTrigger::Event_PollForUntouch() {
    if (IsAnyValidEntityTouching()) {
        PostPollForUntouch();
        return;
    }
    // Drops any other polls still queued, so that one release does not lead to several
    // deactivations.
    CancelEvents(&EV_WqPollforuntouch);
    PostEventMS(&EV_Deactivate, 0);
}

void wqTrigger::Event_Deactivate() {
    CancelEvents(&EV_WqRetriggerAction);
    // The untrigger action is queued, so triggered is already false when it runs, and a new touch
    // counts as a fresh activation.
    PostEventMS(&EV_WqUntriggerAction, 0);
    triggered = false;
}

zkEntity* wqTrigger::GetActivator() const { return gameLocal.EntityForHandle(activator); }

void wqTrigger::UntriggerAction() {
    zkEntity* lastActivator = GetActivator();
    // Activates the same targets a second time, on release, with the last recorded activator.
    if (untrigger) {
        ActivateTargets(lastActivator);
    }
    uncallFunc.CallFunction(spawnArgs);
    uncallRefFunc.CallFunction(spawnArgs);
    uncallRefActivatorFunc.CallFunctionNaming(spawnArgs, lastActivator, wqFuncParmAccessor::ACTIVATOR_PARM);
}

// The order here is the save format. Restore has to read the same fields with the same types in
// the same order, so a change to one must be made at the same place in the other.
void wqTrigger::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(triggered);
    savefile->WriteBool(enabled);
    savefile->WriteFloat(uncallDelay);
    savefile->WriteFloat(wait);
    savefile->WriteFloat(random);
    savefile->WriteFloat(delay);
    savefile->WriteFloat(randomDelay);
    savefile->WriteFloat(refire);
    savefile->WriteInt(nextTriggerTime);
    savefile->WriteBool(alwaysTrigger);
    savefile->WriteBool(isSimpleBox);
    savefile->WriteBool(noVehicles);
    savefile->WriteEmbeddedObject(callFunc);
    savefile->WriteEmbeddedObject(uncallFunc);
    savefile->WriteEmbeddedObject(callRefFunc);
    savefile->WriteEmbeddedObject(uncallRefFunc);
    savefile->WriteEmbeddedObject(callRefActivatorFunc);
    savefile->WriteEmbeddedObject(uncallRefActivatorFunc);
    savefile->WriteString(requiredItem.c_str());
    savefile->WriteInt(removeItem);
    savefile->WriteBool(noTouch);
    savefile->WriteBool(enabledAtSpawn);
    savefile->WriteBool(untrigger);
    savefile->WriteInt(activator);
    savefile->WriteStringList(triggerClasses);
    savefile->WriteInt(triggerBehavior);
}

void wqTrigger::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(triggered);
    savefile->ReadBool(enabled);
    savefile->ReadFloat(uncallDelay);
    savefile->ReadFloat(wait);
    savefile->ReadFloat(random);
    savefile->ReadFloat(delay);
    savefile->ReadFloat(randomDelay);
    savefile->ReadFloat(refire);
    savefile->ReadInt(nextTriggerTime);
    savefile->ReadBool(alwaysTrigger);
    savefile->ReadBool(isSimpleBox);
    savefile->ReadBool(noVehicles);
    // The accessors come back whole from the save, with no call here to Event_PostSpawn to fill
    // them again.
    savefile->ReadEmbeddedObject(callFunc);
    savefile->ReadEmbeddedObject(uncallFunc);
    savefile->ReadEmbeddedObject(callRefFunc);
    savefile->ReadEmbeddedObject(uncallRefFunc);
    savefile->ReadEmbeddedObject(callRefActivatorFunc);
    savefile->ReadEmbeddedObject(uncallRefActivatorFunc);
    savefile->ReadString(requiredItem);
    savefile->ReadInt(removeItem);
    savefile->ReadBool(noTouch);
    savefile->ReadBool(enabledAtSpawn);
    savefile->ReadBool(untrigger);
    // Only the spawn id is restored; GetActivator looks the entity up when it is asked for.
    savefile->ReadInt(activator);
    savefile->ReadStringList(triggerClasses);
    savefile->ReadInt(triggerBehavior);
}
