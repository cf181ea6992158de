// Signals, targets and trigger touching of entities. Interim form: signals
// start their waiting functions, targets are collected by name, and
// touching triggers is only counted.

#include "game/Entity.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"

// Keeps script functions waiting on numbered signals and starts each in a new thread when its
// signal is raised. SetSignal registers, Signal empties the list before starting anything, so a
// registration fires once, and ClearSignalThread withdraws entries by thread number. The signal
// lists are allocated on the first valid registration, so null means nothing has registered yet.
void zkEntity::Signal(int signalNum) {
    lastSignal = signalNum;
    signalCount++;
    if (signalNum < 0 || signalNum >= NUM_SIGNALS || signals == nullptr) {
        return;
    }
    // The list is taken first: a started function may register again.
    zkList<signal_t> waiting = signals->signal[signalNum];
    signals->signal[signalNum].Clear();
    for (int i = 0; i < waiting.Num(); i++) {
        const zkScriptFunction* function = waiting[i].function;
        auto* thread = new zkThread();
        // A function that takes parameters is called with this entity; one without is called
        // plainly.
        if (function->parmBytes > 0) {
            thread->CallFunction(this, function, false);
        } else {
            thread->CallFunction(function, false);
        }
        thread->DelayedStart(0);
    }
}

void zkEntity::SetSignal(int signalNum, zkThread* thread, const zkScriptFunction* function) {
    if (signalNum < 0 || signalNum >= NUM_SIGNALS || function == nullptr) {
        return;
    }
    if (signals == nullptr) {
        signals = new signalList_t;
    }
    // Thread number 0 stands for no thread, the same value ClearSignalThread uses for null.
    // Repeated registrations are kept and each one starts.
    signals->signal[signalNum].Append({thread != nullptr ? thread->GetThreadNum() : 0, function});
}

void zkEntity::ClearSignalThread(int signalNum, zkThread* thread) {
    if (signalNum < 0 || signalNum >= NUM_SIGNALS || signals == nullptr) {
        return;
    }
    const int threadNum = thread != nullptr ? thread->GetThreadNum() : 0;
    zkList<signal_t>& waiting = signals->signal[signalNum];
    // Runs backwards so that a removal does not shift entries still to be checked.
    for (int i = waiting.Num() - 1; i >= 0; i--) {
        if (waiting[i].threadNum == threadNum) {
            waiting.RemoveIndex(i);
        }
    }
}

void zkEntity::CollectTargets() { gameLocal.GetTargets(spawnArgs, targets, "target"); }

void zkEntity::TouchTriggers() { triggerTouches++; }

void zkEntity::ActivateTargets(zkEntity* activator) const { (void)activator; }

void zkEntity::DeactivateTargetsOfType(const zkTypeRecord* type) { (void)type; }
