// Signals, targets and trigger touching of zkEntity.
//
// A raised signal empties its waiting list before any waiter runs: the
// called functions may add themselves again (they then wait for the next
// raising) or remove the entity, so the loop works on its own copy.

#include "game/entity/Entity.h"

#include <cstring>

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "renderer/material/Material.h"

const zkEventDef EV_Deactivate("deactivate", nullptr);
const zkEventDef EV_Touch("<touch>", "et");

namespace {

constexpr int MAX_WAITERS_PER_SIGNAL = 16;

// Faces that touch count as overlapping.
bool Overlap(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// A player's move in its last evaluation: a fast player would otherwise pass through a thin
// trigger between two frames without its bounds ever overlapping it.
struct playerSweep_t {
    bool swept = false;
    zkVec3 start;
    zkVec3 end;
    zkBounds earlier;  // the bounds at the start
};

playerSweep_t PlayerSweep(zkEntity& ent, const zkBounds& bounds) {
    playerSweep_t sweep;
    if (!ent.IsType(zkPlayer::Type) || !ent.GetPhysics()->IsType(wqPhysics_Player::Type)) {
        return sweep;
    }
    const auto* physics = static_cast<const wqPhysics_Player*>(ent.GetPhysics());
    sweep.start = physics->GetEvaluationStartOrigin();
    sweep.end = physics->GetOrigin();
    const zkVec3 back = sweep.end - sweep.start;
    sweep.swept = back != vec3Zero;
    sweep.earlier = zkBounds(bounds.min - back, bounds.max - back);
    return sweep;
}

// The trigger's bounds met on the way: by the bounds where the move started, or by the segment of
// the move against the trigger grown by half the player's bounds on each axis.
bool SweepMeets(const playerSweep_t& sweep, const zkBounds& bounds, const zkBounds& trigger) {
    if (!sweep.swept) {
        return false;
    }
    if (Overlap(sweep.earlier, trigger)) {
        return true;
    }
    const zkVec3 half = (bounds.max - bounds.min) * 0.5f;
    return zkBounds(trigger.min - half, trigger.max + half).LineIntersection(sweep.start, sweep.end);
}

}  // namespace

// --- signals ---

void zkEntity::AddSignalWaiter(int signalNum, zkThread* thread, const zkScriptFunction* func) {
    if (signals == nullptr) {
        signals = new signalList_t;
    }
    zkList<signal_t>& waiting = signals->signal[signalNum];
    const int threadNum = thread->GetThreadNum();
    for (int i = 0; i < waiting.Num(); i++) {
        if (waiting[i].threadNum == threadNum) {
            waiting[i].function = func;
            return;
        }
    }
    if (waiting.Num() >= MAX_WAITERS_PER_SIGNAL) {
        thread->Error("Exceeded maximum number of signals per object");
    }
    waiting.Append({threadNum, func});
}

void zkEntity::RemoveSignalWaiter(int signalNum, zkThread* thread) {
    if (static_cast<unsigned int>(signalNum) >= static_cast<unsigned int>(NUM_SIGNALS)) {
        gameLocal.Error("Signal out of range");
    }
    if (signals == nullptr) {
        return;
    }
    zkList<signal_t>& waiting = signals->signal[signalNum];
    for (int i = 0; i < waiting.Num(); i++) {
        if (waiting[i].threadNum == thread->GetThreadNum()) {
            waiting.RemoveIndex(i);
            return;
        }
    }
}

bool zkEntity::HasSignal(int signalNum) const {
    return signals != nullptr && signals->signal[signalNum].Num() > 0;
}

void zkEntity::Signal(int signalNum) {
    if (signals == nullptr) {
        return;
    }
    const zkList<signal_t> waiting = signals->signal[signalNum];
    signals->signal[signalNum].Clear();
    // While the map stops (its end, or the first steps of a restart) its threads are about to go, and a script
    // run for an entity removed then could spawn into a slot the stop has already cleared, outliving the map.
    if (gameLocal.gameState == GS_STOPPING) {
        return;
    }
    for (int i = 0; i < waiting.Num(); i++) {
        zkThread* thread = zkThread::GetThread(waiting[i].threadNum);
        if (thread != nullptr) {
            thread->CallFunction(this, waiting[i].function, true);
            thread->Execute();
        }
    }
}

// --- targets ---

void zkEntity::CollectTargets() {
    targets.Clear();
    gameLocal.GetTargets(spawnArgs, targets, "target");
    for (int i = 0; i < targets.Num(); i++) {
        if (gameLocal.EntityForHandle(targets[i]) == this) {
            gameLocal.Error("Entity '%s' is targeting itself", name.c_str());
        }
    }
}

void zkEntity::ActivateTargets(zkEntity* activator) const {
    for (int i = 0; i < targets.Num(); i++) {
        if (zkEntity* target = gameLocal.EntityForHandle(targets[i])) {
            target->ActivateAsTarget(activator);
        }
    }
}

void zkEntity::DeactivateTargetsOfType(const zkTypeRecord* type) {
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr || !target->IsType(*type)) {
            continue;
        }
        if (target->RespondsTo(EV_Deactivate) || target->HasSignal(SIGNAL_ACTIVATED)) {
            target->Signal(SIGNAL_ACTIVATED);
            target->ProcessEvent(&EV_Deactivate);
        }
        target->TriggerGuis();
    }
}

void zkEntity::ForEachTargetKey(const char* prefix, zkEntity* activator) {
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    for (int i = 0; i < spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = spawnArgs.GetPair(i);
        if (zkStr::CompareNoCaseN(pair->GetKey(), prefix, prefixLength) != 0) {
            continue;
        }
        if (zkEntity* target = gameLocal.FindEntity(pair->GetValue())) {
            target->ActivateAsTarget(activator);
        }
    }
}

void zkEntity::ActivateAsTarget(zkEntity* activator) {
    if (RespondsTo(EV_Activate) || HasSignal(SIGNAL_ACTIVATED)) {
        Signal(SIGNAL_ACTIVATED);
        ProcessEvent(&EV_Activate, activator);
    }
    TriggerGuis();
}

// --- touching triggers ---

bool zkEntity::TouchTriggers() {
    const zkBounds bounds = physics->GetAbsBounds(-1);
    traceResult_t trace = {};
    trace.fraction = 0.0f;
    trace.endpos = physics->GetOrigin();
    trace.endAxis = physics->GetAxis();
    const playerSweep_t sweep = PlayerSweep(*this, bounds);
    zkBounds searched = bounds;
    if (sweep.swept) {
        searched.AddPoint(sweep.earlier.min);
        searched.AddPoint(sweep.earlier.max);
    }

    zkClipModel* clipModels[zkClip::MAX_GATHERED];
    const int count =
        gameLocal.clip.ClipModelsTouchingBounds(searched, CONTENTS_TRIGGER, clipModels, zkClip::MAX_GATHERED);
    const bool isPlayer = IsType(zkPlayer::Type);
    const int ownNumber = entityNumber;
    bool touched = false;
    for (int i = 0; i < count; i++) {
        zkClipModel* clipModel = clipModels[i];
        // What the entity owns it passes by, as sweeps do; its own shapes too,
        // so that it never touches itself.
        if (clipModel->GetOwner() == this || clipModel->GetEntity() == this) {
            continue;
        }
        zkEntity* trigger = clipModel->GetEntity();
        if (!WantsToTouch(trigger)) {
            continue;
        }
        const bool contact = physics->ClipContents(clipModel) != 0;
        const zkBounds& triggerBounds = clipModel->GetAbsBounds();
        if (!contact && !(isPlayer && (Overlap(bounds, triggerBounds) || SweepMeets(sweep, bounds, triggerBounds)))) {
            continue;
        }
        trace.c.contents = clipModel->GetContents();
        trace.c.entityNum = trigger->entityNumber;
        trace.c.contactId = clipModel->GetId();
        trigger->Signal(SIGNAL_TOUCHED);
        trigger->ProcessEvent(&EV_Touch, this, &trace);
        touched = true;
        if (gameLocal.entities[ownNumber] == nullptr) {
            gameLocal.Printf("entity was removed while touching triggers\n");
            return true;
        }
    }
    return touched;
}

bool zkEntity::WantsToTouch(zkEntity* trigger) {
    return trigger != nullptr && (trigger->RespondsTo(EV_Touch) || trigger->HasSignal(SIGNAL_TOUCHED)) &&
           ShouldTouchTrigger(trigger);
}
