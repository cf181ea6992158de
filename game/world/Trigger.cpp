/*
 * Implements trigger entities that turn touches, activations or timers into activated targets and
 * an optional script call. The base class resolves the "call" key to a script function, switches
 * contents and clipping, and supplies the delay and rearm logic shared by the multi and
 * entity-name triggers. In those two an event handler filters the activator, ScheduleFiring
 * decides between firing now and queueing EV_TriggerAction, and FireAction activates the targets,
 * starts the script and rearms. The timer, count, hurt, fade and touch triggers keep their own
 * state instead. Saved fields must be read back in the order they were written.
 */
#include "game/world/Trigger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/math/Vector.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"

const zkEventDef EV_Enable("enable", nullptr);
const zkEventDef EV_Disable("disable", nullptr);
// Drives the timer trigger: while a period is set, each handled event posts the next one.
const zkEventDef EV_Timer("<timer>", nullptr);
// Carries the original activator through a delay, so FireAction gets the same entity whether it
// runs at once or from the queue.
const zkEventDef EV_TriggerAction("<triggerAction>", "e");

ZK_CLASS_DECLARATION(zkEntity, zkTrigger)
    ZK_EVENT(EV_Enable, zkTrigger::Event_Enable)
    ZK_EVENT(EV_Disable, zkTrigger::Event_Disable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Multi)
    ZK_EVENT(EV_Touch, zkTrigger_Multi::Event_Touch)
    ZK_EVENT(EV_Activate, zkTrigger_Multi::Event_Trigger)
    ZK_EVENT(EV_TriggerAction, zkTrigger_Multi::FireAction)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_EntityName)
    ZK_EVENT(EV_Touch, zkTrigger_EntityName::Event_Touch)
    ZK_EVENT(EV_Activate, zkTrigger_EntityName::Event_Trigger)
    ZK_EVENT(EV_TriggerAction, zkTrigger_EntityName::FireAction)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Timer)
    ZK_EVENT(EV_Timer, zkTrigger_Timer::Event_Timer)
    ZK_EVENT(EV_Activate, zkTrigger_Timer::Event_Use)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Count)
    ZK_EVENT(EV_Activate, zkTrigger_Count::Event_Trigger)
    ZK_EVENT(EV_TriggerAction, zkTrigger_Count::FireAction)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Hurt)
    ZK_EVENT(EV_Touch, zkTrigger_Hurt::Event_Touch)
    ZK_EVENT(EV_Activate, zkTrigger_Hurt::Event_Toggle)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Fade)
    ZK_EVENT(EV_Activate, zkTrigger_Fade::Event_Trigger)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTrigger, zkTrigger_Touch)
    ZK_EVENT(EV_Activate, zkTrigger_Touch::Event_Trigger)
ZK_END_CLASS

namespace {

// Keeps the timer's random spread just below its wait.
constexpr double TIMER_SPREAD_MARGIN = 0.001;
constexpr float DEBUG_VIEW_RANGE = 512.0f;
constexpr float DEBUG_TEXT_RANGE = 128.0f;
constexpr float DEBUG_TEXT_LIFT = 5.0f;
constexpr float DEBUG_TEXT_SCALE = 0.1f;
constexpr float DEBUG_TARGET_BOX = 4.0f;
constexpr int DEBUG_ARROW_SIZE = 10;

// An empty name means that no call is wanted and gives null without a lookup. Callers that must
// tell this from an unknown function check the name's length themselves.
const zkScriptFunction* FindCallFunction(const zkStr& name) {
    return name.Length() > 0 ? gameLocal.program.FindFunction(name.c_str()) : nullptr;
}

// Lets spectators pass through a trigger without setting it off.
bool IsSpectatingPlayer(const zkEntity* ent) {
    return ent->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(ent)->spectating;
}

// The range is a half-size: 128 gives a cube 256 units on a side.
zkBounds Expanded(const zkVec3& centre, float range) {
    return zkBounds(centre - zkVec3(range, range, range), centre + zkVec3(range, range, range));
}

zkVec3 Centre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

// Faces that touch count as meeting.
bool Meet(const zkBounds& a, const zkBounds& b) {
    // The boxes must overlap on all three axes. On one axis, 0 to 10 meets 10 to 20 but not 11 to
    // 20.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

// --- zkTrigger ---

const char* zkTrigger::PositionText() const { return GetPhysics()->GetOrigin().ToString(0); }

// Contents are set before the early return, so a trigger without a "call" key can still be
// touched. An unknown function only causes a warning; callFunction stays null and the trigger goes
// on without a script.
void zkTrigger::Spawn() {
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    const zkStr funcName = spawnArgs.GetString("call");
    if (funcName.Length() == 0) {
        return;
    }
    callFunction = FindCallFunction(funcName);
    if (callFunction == nullptr) {
        gameLocal.Warning("trigger '%s' at (%s) calls unknown function '%s'", GetName(), PositionText(),
                          funcName.c_str());
    }
}

void zkTrigger::Save(zkSaveGame* savefile) const {
    // The function is stored by name because its address means nothing in a later run; an empty
    // string stands for no function.
    savefile->WriteString(callFunction != nullptr ? callFunction->name.c_str() : "");
}

void zkTrigger::Restore(zkRestoreGame* savefile) {
    zkStr funcName;
    savefile->ReadString(funcName);
    // The name is looked up again in the program loaded now. The warning is limited to non-empty
    // names, since an empty one was saved for a trigger that calls nothing.
    callFunction = FindCallFunction(funcName);
    if (funcName.Length() > 0 && callFunction == nullptr) {
        gameLocal.Warning("zkTrigger_Multi '%s' at (%s) calls unknown function '%s'", GetName(), PositionText(),
                          funcName.c_str());
    }
}

void zkTrigger::Enable() {
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    GetPhysics()->EnableClip();
}

// Clears the contents as well as the clipping, which also removes the entity from the debug
// drawing, as that selects by contents.
void zkTrigger::Disable() {
    GetPhysics()->SetContents(0);
    GetPhysics()->DisableClip();
}

void zkTrigger::Event_Enable() { Enable(); }

// Passes no entity to the script. The call goes through a new thread with a delayed start, so the
// firing code does not wait for the script to finish.
void zkTrigger::RunCallFunction() const {
    if (callFunction == nullptr) {
        return;
    }
    zkThread* thread = new zkThread(callFunction);
    thread->DelayedStart(0);
}

// The view box keeps the drawing near the player; the smaller text box keeps
// the labels readable.
void zkTrigger::DrawTriggerDebug() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3 origin = player->GetPhysics()->GetOrigin();
    const zkBounds viewBox = Expanded(origin, DEBUG_VIEW_RANGE);
    const zkBounds textBox = Expanded(origin, DEBUG_TEXT_RANGE);
    const zkMat3 viewAxis = player->viewAngles.ToMat3();
    // The label offset follows the viewer's up axis, so the lines stay stacked on screen whichever
    // way the player looks.
    const zkVec3 up = viewAxis[2] * DEBUG_TEXT_LIFT;

    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // Entities are picked by their contents and not by type, so anything with trigger contents
        // is drawn, while a disabled trigger is not.
        if ((ent->GetPhysics()->GetContents() & (CONTENTS_TRIGGER | CONTENTS_FLASHLIGHT_TRIGGER)) == 0) {
            continue;
        }
        const zkBounds& bounds = ent->GetPhysics()->GetAbsBounds();
        bool shown = Meet(bounds, viewBox);
        // A trigger outside the view box is still drawn if at least one of its targets lies
        // inside, so its arrow can be followed back. The loop stops at the first such target.
        for (int i = 0; !shown && i < ent->targets.Num(); i++) {
            const zkEntity* target = gameLocal.EntityForHandle(ent->targets[i]);
            shown = target != nullptr && Meet(target->GetPhysics()->GetAbsBounds(), viewBox);
        }
        if (!shown) {
            continue;
        }
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_ORANGE, bounds);
        const zkVec3 centre = Centre(bounds);
        if (Meet(bounds, textBox)) {
            RenderWorldDebugText(gameRenderWorld, ent->GetName(), centre, DEBUG_TEXT_SCALE, DEBUG_WHITE, viewAxis);
            RenderWorldDebugText(gameRenderWorld, ent->GetEntityDefName(), centre + up, DEBUG_TEXT_SCALE,
                                 DEBUG_WHITE, viewAxis);
            // The type check is needed before the cast because the contents test above also lets
            // through entities that are not zkTrigger.
            const zkScriptFunction* func =
                ent->IsType(zkTrigger::Type) ? static_cast<zkTrigger*>(ent)->GetCallFunction() : nullptr;
            if (func != nullptr) {
                RenderWorldDebugText(gameRenderWorld, FormatTemp("call script '%s'", func->name.c_str()), centre - up,
                                     DEBUG_TEXT_SCALE, DEBUG_WHITE, viewAxis);
            }
        }
        for (int i = 0; i < ent->targets.Num(); i++) {
            zkEntity* target = gameLocal.EntityForHandle(ent->targets[i]);
            // A target may have been removed since the list was built, so its handle can yield
            // null.
            if (target == nullptr) {
                continue;
            }
            const zkVec3& targetOrigin = target->GetPhysics()->GetOrigin();
            RenderWorldDebugArrow(gameRenderWorld, DEBUG_YELLOW, centre, targetOrigin, DEBUG_ARROW_SIZE);
            RenderWorldDebugBounds(gameRenderWorld, DEBUG_GREEN, Expanded(targetOrigin, DEBUG_TARGET_BOX));
            const zkBounds& targetBounds = target->GetPhysics()->GetAbsBounds();
            if (Meet(targetBounds, textBox)) {
                RenderWorldDebugText(gameRenderWorld, target->GetName(), Centre(targetBounds), DEBUG_TEXT_SCALE,
                                     DEBUG_WHITE, viewAxis);
            }
        }
    }
}

// The ready time is an absolute game time, so it is meaningful after loading only together with
// the saved game clock.
void zkTrigger::triggerTiming_t::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(wait);
    savefile->WriteFloat(random);
    savefile->WriteFloat(delay);
    savefile->WriteFloat(randomDelay);
    savefile->WriteInt(readyTime);
}

void zkTrigger::triggerTiming_t::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(wait);
    savefile->ReadFloat(random);
    savefile->ReadFloat(delay);
    savefile->ReadFloat(randomDelay);
    savefile->ReadInt(readyTime);
}

void zkTrigger::SpawnTiming(triggerTiming_t& timing, const char* className) const {
    timing.wait = spawnArgs.GetFloat("wait", "0.5");
    timing.random = spawnArgs.GetFloat("random", "0");
    timing.delay = spawnArgs.GetFloat("delay", "0");
    timing.randomDelay = spawnArgs.GetFloat("random_delay", "0");
    timing.readyTime = 0;
    // Keeps the spread below the wait: a wait of 3 with a random of 5 is changed to a random of 2.
    // A negative wait is left alone because it marks a trigger that fires once and never uses the
    // spread.
    if (timing.random != 0.0f && timing.random >= timing.wait && timing.wait >= 0.0f) {
        timing.random = timing.wait - 1.0f;
        gameLocal.Warning("%s '%s' at (%s) has random >= wait", className, GetName(), PositionText());
    }
    // The same rule for the delay: a delay of 4 with a random_delay of 4 gets a random_delay of 3.
    if (timing.randomDelay != 0.0f && timing.randomDelay >= timing.delay && timing.delay >= 0.0f) {
        timing.randomDelay = timing.delay - 1.0f;
        gameLocal.Warning("%s '%s' at (%s) has random_delay >= delay", className, GetName(), PositionText());
    }
}

// Fires at most once a frame: the ready time moves one millisecond ahead at once.
bool zkTrigger::ScheduleFiring(triggerTiming_t& timing, zkEntity* activator) {
    timing.readyTime = gameLocal.time + 1;
    // True tells the caller to fire now; false means that EV_TriggerAction will call FireAction
    // later. At time 1000 with a delay of 2 and no spread, the ready time goes from 1001 to 3001
    // and the event is queued two seconds ahead.
    if (timing.delay <= 0.0f) {
        return true;
    }
    timing.readyTime += SecondsToMs(timing.delay + timing.randomDelay * gameLocal.RandomCentred());
    PostEventSec(&EV_TriggerAction, timing.delay, activator);
    return false;
}

void zkTrigger::RearmAfterFiring(triggerTiming_t& timing) {
    // Replaces the ready time set by ScheduleFiring. Firing at 1000 with a wait of 0.5 and no
    // spread makes the trigger ready again at 1500.
    if (timing.wait >= 0.0f) {
        timing.readyTime = gameLocal.time + SecondsToMs(timing.wait + timing.random * gameLocal.RandomCentred());
    } else {
        // Removed from the event queue, never inside the touch loop that fired it. Until then it is spent:
        // a touch between frames (a command's teleport) fires it before the next frame's thinkers, and they
        // would fire it again before the queue is serviced.
        timing.readyTime = triggerTiming_t::SPENT_READY_TIME;
        PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// --- zkTrigger_Multi ---

void zkTrigger_Multi::Spawn() {
    SpawnTiming(timing, "zkTrigger_Multi");
    requiresItem = spawnArgs.GetString("requires");
    removeItem = spawnArgs.GetInt("removeItem");
    triggerFirst = spawnArgs.GetInt("triggerFirst") != 0;
    triggerWithSelf = spawnArgs.GetInt("triggerWithSelf") != 0;
    // The first key that is set decides, in the order anyTouch, noTouch, noClient. Without any of
    // them only players set the trigger off by touch.
    if (spawnArgs.GetInt("anyTouch") != 0) {
        touchByPlayers = true;
        touchByOthers = true;
    } else if (spawnArgs.GetInt("noTouch") != 0) {
        touchByPlayers = false;
        touchByOthers = false;
    } else if (spawnArgs.GetInt("noClient") != 0) {
        touchByPlayers = false;
        touchByOthers = true;
    } else {
        touchByPlayers = true;
        touchByOthers = false;
    }

    // A flashlight trigger gets its own contents in place of the ordinary ones, not in addition. A
    // "noTouch" trigger keeps its contents too; it is Event_Touch that turns the touches away.
    GetPhysics()->SetContents(spawnArgs.GetInt("flashlight_trigger") != 0 ? CONTENTS_FLASHLIGHT_TRIGGER
                                                                          : CONTENTS_TRIGGER);
}

void zkTrigger_Multi::Save(zkSaveGame* savefile) const {
    timing.Save(savefile);
    savefile->WriteString(requiresItem.c_str());
    savefile->WriteInt(removeItem);
    savefile->WriteBool(touchByPlayers);
    savefile->WriteBool(touchByOthers);
    savefile->WriteBool(triggerFirst);
    savefile->WriteBool(triggerWithSelf);
}

void zkTrigger_Multi::Restore(zkRestoreGame* savefile) {
    timing.Restore(savefile);
    savefile->ReadString(requiresItem);
    savefile->ReadInt(removeItem);
    savefile->ReadBool(touchByPlayers);
    savefile->ReadBool(touchByOthers);
    savefile->ReadBool(triggerFirst);
    savefile->ReadBool(triggerWithSelf);
}

bool zkTrigger_Multi::PassesFacingTest(zkEntity* activator) const {
    // The test applies only to players and only with the "facing" key; anything else passes,
    // including a null activator.
    if (spawnArgs.GetInt("facing") == 0 || activator == nullptr || !activator->IsType(zkPlayer::Type)) {
        return true;
    }
    const zkPlayer* player = static_cast<const zkPlayer*>(activator);
    const float dot = player->viewAngles.ToForward() * GetPhysics()->GetAxis()[0];
    float angle = 0.0f;
    // Rounding can push the dot product of two unit vectors slightly outside -1 to 1, where acos
    // gives NaN. These branches fix the ends at 180 and 0 degrees. In between, a dot of 0.5 gives
    // 60 degrees and fails the default limit of 30, while 0.9 gives about 26 and passes.
    if (dot <= -1.0f) {
        angle = 180.0f;
    } else if (dot < 1.0f) {
        angle = std::acos(dot) * zkMath::RAD2DEG;
    }
    return angle <= spawnArgs.GetFloat("angleLimit", "30");
}

void zkTrigger_Multi::TriggerAction(zkEntity* activator) {
    // FireAction is called from here only when there is no delay; otherwise the queued event runs
    // it.
    if (ScheduleFiring(timing, activator)) {
        FireAction(activator);
    }
}

void zkTrigger_Multi::FireAction(zkEntity* activator) {
    // With "triggerWithSelf" the targets see the trigger as their activator instead of the entity
    // that set it off.
    ActivateTargets(triggerWithSelf ? this : activator);
    RunCallFunction();
    // Runs last because it sets the next ready time. On an undelayed firing the ready time is
    // already one millisecond ahead, so a target that activates this trigger again in the same
    // frame is turned away.
    RearmAfterFiring(timing);
}

void zkTrigger_Multi::Event_Touch(zkEntity* other, traceResult_t*) {
    // While triggerFirst is set, touches are ignored completely; an activation has to clear it
    // first.
    if (triggerFirst || other == nullptr) {
        return;
    }
    if (other->IsType(zkPlayer::Type)) {
        if (!touchByPlayers || IsSpectatingPlayer(other)) {
            return;
        }
    } else if (!touchByOthers) {
        return;
    }
    // Checked ahead of the requirement, which is told whether to remove the item, so a trigger
    // that is not ready asks for nothing from the toucher.
    if (gameLocal.time < timing.readyTime) {
        return;
    }
    if (!gameLocal.RequirementMet(other, requiresItem, removeItem != 0)) {
        return;
    }
    if (!PassesFacingTest(other)) {
        return;
    }
    // With this key every successful touch locks the trigger against further touches until
    // Event_Trigger unlocks it again.
    if (spawnArgs.GetInt("toggleTriggerFirst") != 0) {
        triggerFirst = true;
    }
    TriggerAction(other);
}

void zkTrigger_Multi::Event_Trigger(zkEntity* activator) {
    if (gameLocal.time < timing.readyTime) {
        return;
    }
    if (!gameLocal.RequirementMet(activator, requiresItem, removeItem != 0)) {
        return;
    }
    if (!PassesFacingTest(activator)) {
        return;
    }
    // The first activation only arms the trigger for touches and does not fire. It has to pass the
    // ready, requirement and facing tests as well, or the trigger stays locked.
    if (triggerFirst) {
        triggerFirst = false;
        return;
    }
    TriggerAction(activator);
}

// --- zkTrigger_EntityName ---

void zkTrigger_EntityName::Spawn() {
    SpawnTiming(timing, "zkTrigger_EntityName");
    triggerFirst = spawnArgs.GetInt("triggerFirst") != 0;
    entityName = spawnArgs.GetString("entityname");
    // The name is mandatory because both handlers compare against it, so a missing key is an error
    // and not just a warning.
    if (entityName.Length() == 0) {
        gameLocal.Error("zkTrigger_EntityName '%s' at (%s) doesn't have 'entityname' key specified", GetName(),
                        PositionText());
    }
    if (spawnArgs.GetInt("noTouch") == 0) {
        GetPhysics()->SetContents(CONTENTS_TRIGGER);
    }
}

void zkTrigger_EntityName::Save(zkSaveGame* savefile) const {
    timing.Save(savefile);
    savefile->WriteBool(triggerFirst);
    savefile->WriteString(entityName.c_str());
}

void zkTrigger_EntityName::Restore(zkRestoreGame* savefile) {
    timing.Restore(savefile);
    savefile->ReadBool(triggerFirst);
    savefile->ReadString(entityName);
}

void zkTrigger_EntityName::TriggerAction(zkEntity* activator) {
    if (ScheduleFiring(timing, activator)) {
        FireAction(activator);
    }
}

void zkTrigger_EntityName::FireAction(zkEntity* activator) {
    // The activator is always passed on unchanged here; there is no option to substitute the
    // trigger itself.
    ActivateTargets(activator);
    RunCallFunction();
    RearmAfterFiring(timing);
}

void zkTrigger_EntityName::Event_Touch(zkEntity* other, traceResult_t*) {
    if (triggerFirst || gameLocal.time < timing.readyTime || other == nullptr) {
        return;
    }
    // Names are compared with case, unlike the timer's name filters.
    if (zkStr::Compare(entityName.c_str(), other->GetName()) != 0) {
        return;
    }
    TriggerAction(other);
}

void zkTrigger_EntityName::Event_Trigger(zkEntity* activator) {
    // The name is checked before triggerFirst, so an activation by another entity does not use up
    // the arming step.
    if (gameLocal.time < timing.readyTime || activator == nullptr ||
        zkStr::Compare(entityName.c_str(), activator->GetName()) != 0) {
        return;
    }
    if (triggerFirst) {
        triggerFirst = false;
        return;
    }
    TriggerAction(activator);
}

// --- zkTrigger_Timer ---

void zkTrigger_Timer::Spawn() {
    random = spawnArgs.GetFloat("random", "1");
    // A negative wait fires once; any other is a period.
    wait = spawnArgs.GetFloat("wait", "1");
    // A negative wait must not go through the period lookup, as its sign is what later stops the
    // timer from posting another event.
    if (wait >= 0.0f) {
        wait = SpawnPeriod("wait", "1");
    }
    on = spawnArgs.GetInt("start_on") != 0;
    delay = spawnArgs.GetFloat("delay", "0");
    onName = spawnArgs.GetString("onName");
    offName = spawnArgs.GetString("offName");

    // Keeps wait minus random above zero. A wait of 1 with the default random of 1 gives a random
    // of 0.999. A negative wait is exempt because the spread is then never used.
    if (wait <= random && wait >= 0.0f) {
        random = static_cast<float>(static_cast<double>(wait) - TIMER_SPREAD_MARGIN);
        gameLocal.Warning("zkTrigger_Timer '%s' at (%s) has random >= wait", GetName(), PositionText());
    }
    // The start delay applies to the first firing only; later ones follow the wait.
    if (on) {
        PostEventSec(&EV_Timer, delay);
    }
}

void zkTrigger_Timer::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(random);
    savefile->WriteFloat(wait);
    savefile->WriteBool(on);
    savefile->WriteFloat(delay);
    savefile->WriteString(onName.c_str());
    savefile->WriteString(offName.c_str());
}

void zkTrigger_Timer::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(random);
    savefile->ReadFloat(wait);
    savefile->ReadBool(on);
    savefile->ReadFloat(delay);
    savefile->ReadString(onName);
    savefile->ReadString(offName);
}

// Does not check whether the timer already runs, so callers must do that: a second posted event
// would start a second chain of firings beside the first.
void zkTrigger_Timer::SwitchOn() {
    on = true;
    PostEventSec(&EV_Timer, delay);
}

void zkTrigger_Timer::SwitchOff() {
    on = false;
    // Event_Timer does not look at the on flag, so a pending event has to be cancelled or it would
    // still fire and post the next one.
    CancelEvents(&EV_Timer);
}

// Does nothing when already on, so repeated enabling neither restarts the delay nor adds another
// chain of events.
void zkTrigger_Timer::Enable() {
    if (!on) {
        SwitchOn();
    }
}

void zkTrigger_Timer::Disable() {
    if (on) {
        SwitchOff();
    }
}

void zkTrigger_Timer::Event_Timer() {
    // The timer itself is the activator that its targets see, whoever switched it on.
    ActivateTargets(this);
    // The spread may bring the next firing under a frame; it still waits for the next one.
    if (wait >= 0.0f) {
        // With a wait of 1, a random of 0.5 and a draw of 0.4, the next firing comes after 1.2
        // seconds.
        PostEventSec(&EV_Timer, std::max(wait + random * gameLocal.RandomCentred(), GAME_FRAME_SECONDS));
    }
}

// A name filter is matched without case; an activation without an activator never matches one.
void zkTrigger_Timer::Event_Use(zkEntity* activator) {
    // The current state picks the filter: a running timer can only be stopped by offName, a
    // stopped one only started by onName. An empty filter accepts any activator, including none.
    const zkStr& filter = on ? offName : onName;
    if (filter.Length() > 0 &&
        (activator == nullptr || zkStr::CompareNoCase(filter.c_str(), activator->GetName()) != 0)) {
        return;
    }
    if (on) {
        SwitchOff();
    } else {
        SwitchOn();
    }
}

// --- zkTrigger_Count ---

void zkTrigger_Count::Spawn() {
    countLimit = spawnArgs.GetInt("count", "1");
    delay = spawnArgs.GetFloat("delay", "0");
    countSoFar = 0;
}

void zkTrigger_Count::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(countLimit);
    savefile->WriteInt(countSoFar);
    savefile->WriteFloat(delay);
}

void zkTrigger_Count::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(countLimit);
    savefile->ReadInt(countSoFar);
    savefile->ReadFloat(delay);
}

// The action always runs from the event queue, also without a delay.
void zkTrigger_Count::Event_Trigger(zkEntity* activator) {
    // A negative limit marks a spent counter, so activations that arrive before its removal are
    // ignored.
    if (countLimit < 0) {
        return;
    }
    countSoFar++;
    // With a count of 3 the first two activations stop here and the third queues the action. With
    // "repeat" the count starts over, so the sixth and ninth fire as well.
    if (countSoFar < countLimit) {
        return;
    }
    if (spawnArgs.GetInt("repeat") != 0) {
        countSoFar = 0;
    } else {
        countLimit = -1;
    }
    // No ready time is kept, so with a long delay a repeating counter can have several actions
    // queued at once, each with its own activator.
    PostEventSec(&EV_TriggerAction, delay, activator);
}

void zkTrigger_Count::FireAction(zkEntity* activator) {
    ActivateTargets(activator);
    RunCallFunction();
    // The limit is -1 here when Event_Trigger has spent a counter without "repeat". Removal is
    // posted only now, after the delayed action has run, and goes through the queue because this
    // code is still running inside the entity.
    if (countLimit == -1) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// --- zkTrigger_Hurt ---

void zkTrigger_Hurt::Spawn() {
    on = spawnArgs.GetInt("on", "1") != 0;
    delay = spawnArgs.GetFloat("delay", "1.0");
    // Starting at the current time lets the first touch hurt at once instead of after a full
    // interval.
    nextDamageTime = gameLocal.time;
    Enable();
}

void zkTrigger_Hurt::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(on);
    savefile->WriteFloat(delay);
    savefile->WriteInt(nextDamageTime);
}

void zkTrigger_Hurt::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(on);
    savefile->ReadFloat(delay);
    savefile->ReadInt(nextDamageTime);
}

// The interval belongs to the trigger, not to each victim.
void zkTrigger_Hurt::Event_Touch(zkEntity* other, traceResult_t*) {
    // The toucher's type is not checked: any entity whose touch arrives takes the damage.
    if (!on || other == nullptr || gameLocal.time < nextDamageTime) {
        return;
    }
    const zkStr damageDef = spawnArgs.GetString("def_damage", "damage_painTrigger");
    other->Damage(nullptr, nullptr, vec3Zero, damageDef.c_str(), 1.0f, -1);
    ActivateTargets(other);
    RunCallFunction();
    // With a delay of 1.0, a touch at 5000 blocks further damage until 6000, so a second entity
    // touching in the same frame is spared.
    nextDamageTime = gameLocal.time + SecondsToMs(delay);
}

// Only the flag changes. Contents and clipping stay, so touches still arrive and are turned away,
// and the time of the next allowed damage is kept.
void zkTrigger_Hurt::Event_Toggle(zkEntity*) { on = !on; }

// --- zkTrigger_Fade ---

void zkTrigger_Fade::Event_Trigger(zkEntity* activator) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    // Without a local player there is no fade, and the targets are not activated either.
    if (player == nullptr) {
        return;
    }
    const int fadeTime = SecondsToMs(spawnArgs.GetFloat("fadeTime", "0.5"));
    player->StartColorFade(FadeColour(), fadeTime);
    // The targets are activated when the fade ends: the default fadeTime of 0.5 posts them 500 ms
    // later.
    PostEventMS(&EV_ActivateTargets, fadeTime, activator);
}

// "fadeColor" as up to four whitespace-separated numbers into a zeroed
// colour, reading up to the first text that is not a number; opaque black
// without the key.
zkVec4 zkTrigger_Fade::FadeColour() const {
    const zkDictPair* pair = spawnArgs.FindKey("fadeColor");
    if (pair == nullptr) {
        return zkVec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // Components that are not given stay zero, alpha included: "1 0 0" gives red with alpha 0, not
    // opaque red.
    zkVec4 colour(0.0f, 0.0f, 0.0f, 0.0f);
    float* components = colour.ToFloatPtr();
    const char* text = pair->GetValue();
    for (int i = 0; i < 4; i++) {
        char* end = nullptr;
        const float value = std::strtof(text, &end);
        // strtof leaves its end pointer at the start when it finds no number, which also covers
        // reaching the end of the text.
        if (end == text) {
            break;
        }
        components[i] = value;
        text = end;
    }
    return colour;
}

// --- zkTrigger_Touch ---

zkTrigger_Touch::~zkTrigger_Touch() { delete touchClip; }

void zkTrigger_Touch::Spawn() {
    // The clip model must be copied before the physics object gives up its own below. The copy
    // belongs to this trigger, which frees it in the destructor and before a restore.
    if (const zkClipModel* clipModel = GetPhysics()->GetClipModel()) {
        touchClip = new zkClipModel(clipModel);
    }
    // Without a clip model in its physics the entity does not take part in ordinary touching;
    // TouchOverlapping searches for overlaps itself on each active think.
    GetPhysics()->SetClipModel(nullptr, 1.0f);
    if (spawnArgs.GetInt("start_on") != 0) {
        BecomeActive(THINK_GENERAL);
    }
}

void zkTrigger_Touch::Save(zkSaveGame* savefile) const { savefile->WriteClipModel(touchClip); }

void zkTrigger_Touch::Restore(zkRestoreGame* savefile) {
    // Frees the copy made at spawn, if there is one, before the pointer is filled from the save;
    // otherwise it would leak.
    delete touchClip;
    touchClip = nullptr;
    savefile->ReadClipModel(touchClip);
}

void zkTrigger_Touch::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        TouchOverlapping();
    }
    // The base think runs whether or not the trigger is active, so other think flags are still
    // served.
    zkEntity::Think();
}

// Switching on and off works through thinking alone, as there is no clip model in the physics to
// enable or disable.
void zkTrigger_Touch::Enable() { BecomeActive(THINK_GENERAL); }

void zkTrigger_Touch::Disable() { BecomeInactive(THINK_GENERAL); }

void zkTrigger_Touch::Event_Trigger(zkEntity*) {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
    } else {
        BecomeActive(THINK_GENERAL);
    }
}

// One thread per overlapping entity per frame.
void zkTrigger_Touch::TouchOverlapping() {
    // The search depends on the script function: without one the targets are not activated either.
    if (touchClip == nullptr || callFunction == nullptr) {
        return;
    }
    zkBounds bounds;
    // The box encloses the rotated clip model in world space, so it can catch entities that only
    // come near it. The contents test below settles each of them.
    bounds.FromTransformedBounds(touchClip->GetBounds(), touchClip->GetOrigin(), touchClip->GetAxis());
    // Static storage keeps the large array off the stack. Every search overwrites it, so only the
    // first count entries of the current one mean anything.
    static zkClipModel* clipModels[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(bounds, -1, clipModels, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = clipModels[i];
        zkEntity* ent = model->GetEntity();
        // Only trace models that belong to an entity are tested further, because the targets and
        // the script both need that entity.
        if (!model->IsTraceModel() || ent == nullptr) {
            continue;
        }
        // The handle, not the loaded collision model: a box trigger has only a
        // trace model, and no model at all would test against the world.
        const int contents = gameLocal.clip.ContentsModel(model->GetOrigin(), model, model->GetAxis(), -1,
                                                          touchClip->Handle(), touchClip->GetOrigin(),
                                                          touchClip->GetAxis());
        // Zero contents means that the model lies in the enclosing box but does not actually
        // overlap the trigger's shape.
        if (contents == 0) {
            continue;
        }
        ActivateTargets(ent);
        zkThread* thread = new zkThread();
        // RunCallFunction is not used here because the call has to be given the overlapping
        // entity.
        thread->CallFunction(ent, callFunction, false);
        thread->DelayedStart(0);
    }
}
