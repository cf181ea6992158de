#ifndef GAME_TRIGGER_H
#define GAME_TRIGGER_H

// Triggers: invisible map entities that turn touches and activations into
// map logic. A trigger that fires activates the entities its target keys
// name and may start the script function its "call" key names. The family:
// the multi trigger (wait, random spread, delay, item requirement, facing,
// who may touch), the entity-name trigger, the timer, the counter, the hurt
// and fade triggers, and the touch trigger that calls its function for
// every entity overlapping it each frame.

#include <climits>

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkClipModel;

extern const zkEventDef EV_Enable;
extern const zkEventDef EV_Disable;
class zkPlayer;

class zkTrigger : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkTrigger)

public:
    // Trigger contents for every body, the clip model enabled.
    virtual void Enable();
    // No contents, the clip model disabled: touches stop, activations still arrive.
    virtual void Disable();
    virtual void Event_Enable();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Starts the "call" function in a new thread at the next thread service.
    void RunCallFunction() const;
    const zkScriptFunction* GetCallFunction() const { return callFunction; }
    // Draws every trigger near the local player with its targets, for one frame.
    static void DrawTriggerDebug();

protected:
    // When a trigger that may fire again is ready: its "wait", "random",
    // "delay" and "random_delay" keys and the time it is next ready.
    struct triggerTiming_t {
        float wait = 0.0f;
        float random = 0.0f;
        float delay = 0.0f;
        float randomDelay = 0.0f;
        int readyTime = 0;
        // The ready time of a fired trigger that waits for its removal: it never fires again.
        static constexpr int SPENT_READY_TIME = INT_MAX;

        void Save(zkSaveGame* savefile) const;
        void Restore(zkRestoreGame* savefile);
    };
    // Reads the timing keys; a spread as long as its time is cut below it, with a warning.
    void SpawnTiming(triggerTiming_t& timing, const char* className) const;
    // Ready again no sooner than the next millisecond; with a delay the
    // action is posted and false returned, else the caller fires now.
    bool ScheduleFiring(triggerTiming_t& timing, zkEntity* activator);
    // After firing: ready again after the wait, or removed when the wait is negative.
    void RearmAfterFiring(triggerTiming_t& timing);

    const char* PositionText() const;

    const zkScriptFunction* callFunction = nullptr;

private:
    void Event_Disable() { Disable(); }
};

class zkTrigger_Multi : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Multi)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetReadyTime() const { return timing.readyTime; }
    float GetWait() const { return timing.wait; }
    float GetRandom() const { return timing.random; }
    float GetRandomDelay() const { return timing.randomDelay; }
    bool IsTriggerFirst() const { return triggerFirst; }

private:
    bool PassesFacingTest(zkEntity* activator) const;
    void TriggerAction(zkEntity* activator);
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_Trigger(zkEntity* activator);
    void FireAction(zkEntity* activator);

    triggerTiming_t timing;
    zkStr requiresItem;
    int removeItem = 0;
    bool touchByPlayers = false;
    bool touchByOthers = false;
    bool triggerFirst = false;
    bool triggerWithSelf = false;
};

class zkTrigger_EntityName : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_EntityName)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void TriggerAction(zkEntity* activator);
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_Trigger(zkEntity* activator);
    void FireAction(zkEntity* activator);

    triggerTiming_t timing;
    bool triggerFirst = false;
    zkStr entityName;
};

class zkTrigger_Timer : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Timer)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Enable() override;
    void Disable() override;

    bool IsOn() const { return on; }
    float GetRandom() const { return random; }

private:
    void SwitchOn();
    void SwitchOff();
    void Event_Timer();
    void Event_Use(zkEntity* activator);

    float random = 0.0f;
    float wait = 0.0f;
    bool on = false;
    float delay = 0.0f;
    zkStr onName;
    zkStr offName;
};

class zkTrigger_Count : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Count)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    void Event_Trigger(zkEntity* activator);
    void FireAction(zkEntity* activator);

    int countLimit = 0;
    int countSoFar = 0;
    float delay = 0.0f;
};

class zkTrigger_Hurt : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Hurt)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsOn() const { return on; }

private:
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_Toggle(zkEntity* activator);

    bool on = false;
    float delay = 0.0f;
    int nextDamageTime = 0;
};

class zkTrigger_Fade : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Fade)

public:
    zkVec4 FadeColour() const;

private:
    void Event_Trigger(zkEntity* activator);
};

class zkTrigger_Touch : public zkTrigger {
    ZK_CLASS_PROTOTYPE(zkTrigger_Touch)

public:
    // Frees its private copy of the clip model.
    ~zkTrigger_Touch() override;
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;
    void Enable() override;
    void Disable() override;

private:
    // Activates the targets and calls the function for every entity overlapping the trigger.
    void TouchOverlapping();
    void Event_Trigger(zkEntity* activator);

    zkClipModel* touchClip = nullptr;
};

#endif
