#ifndef GAME_SPECIFIC_GAMETRIGGER_H
#define GAME_SPECIFIC_GAMETRIGGER_H

// The game's own trigger volume. A touch by an entity of an allowed class
// (or an "activate" from a script or another entity) starts an activation;
// after an optional delay the action activates the targets and calls the
// bound script functions; a refire interval repeats the action while the
// activator stays inside; once nobody valid touches any more the untrigger
// phase runs the "uncall" functions (and, with "untrigger", the targets
// again). The variants and the zones derive from it and replace some of
// the virtual steps.
//
// Every repeating event (refire, untouch poll) waits at least one game
// frame: a 0 ms event posted while the event queue is being serviced runs
// again in the same service, so a zero interval would never end the frame.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/entity/Entity.h"
#include "game/physics/clip/Clip.h"
#include "game/specific/entity/FuncParmAccessor.h"

class wqTrigger : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqTrigger)

public:
    // The most entities one untouch poll or damage sweep looks at.
    static constexpr int MAX_TOUCHING_ENTITIES = zkClip::MAX_GATHERED;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Activate(zkEntity* activator);
    virtual void TriggerAction(zkEntity* activator);
    virtual void UntriggerAction();
    virtual bool IsValidActivator(zkEntity* ent);
    virtual bool IsValidToucher(zkEntity* ent) { return IsValidActivator(ent); }
    virtual void Enable();
    virtual void Disable();
    virtual void Event_Enable() { Enable(); }
    virtual void Event_Disable() { Disable(); }
    virtual void Event_Touch(zkEntity* other, traceResult_t* trace);
    virtual void Event_RetriggerAction(zkEntity* activator);
    virtual void Event_UntriggerAction() { UntriggerAction(); }

    void BuildTriggerClassList(const zkDict& args);
    bool IsEntityTouching(const zkEntity* ent) const;
    bool IsAnyValidEntityTouching();

    bool IsTriggered() const { return triggered; }
    bool IsEnabled() const { return enabled; }
    int GetNextTriggerTime() const { return nextTriggerTime; }
    zkEntity* GetActivator() const;
    int GetTriggerBehavior() const { return triggerBehavior; }
    const zkList<zkStr>& GetTriggerClasses() const { return triggerClasses; }
    const wqFuncParmAccessor& GetCall() const { return callFunc; }
    const wqFuncParmAccessor& GetUncall() const { return uncallFunc; }
    const wqFuncParmAccessor& GetCallRef() const { return callRefFunc; }
    const wqFuncParmAccessor& GetUncallRef() const { return uncallRefFunc; }
    const wqFuncParmAccessor& GetCallRefActivator() const { return callRefActivatorFunc; }
    const wqFuncParmAccessor& GetUncallRefActivator() const { return uncallRefActivatorFunc; }

protected:
    // A boolean spawn argument, the default text when the key is missing.
    bool SpawnBool(const char* key, const char* defaultText) const;
    // Steps shared with the counting trigger: notes the activator, and is
    // false when disabled, too early or when the requirement is not met.
    bool BeginActivation(zkEntity* activator);
    // The entities whose clip models touch the trigger (its box with isSimpleBox).
    int TouchingEntities(zkEntity** list);
    void ActivateTargetsAndCall(zkEntity* activator);
    bool HasUncallFunction() const;

    bool triggered = false;
    bool enabled = false;
    float uncallDelay = 0.0f;
    float wait = 0.0f;
    float random = 0.0f;
    float delay = 0.0f;
    float randomDelay = 0.0f;
    float refire = 0.0f;
    int nextTriggerTime = 0;
    bool alwaysTrigger = false;
    bool isSimpleBox = true;
    bool noVehicles = false;
    wqFuncParmAccessor callFunc;
    wqFuncParmAccessor uncallFunc;
    wqFuncParmAccessor callRefFunc;
    wqFuncParmAccessor uncallRefFunc;
    wqFuncParmAccessor callRefActivatorFunc;
    wqFuncParmAccessor uncallRefActivatorFunc;
    zkStr requiredItem;  // "requires"
    int removeItem = 0;
    bool noTouch = false;
    // Cleared by triggers that are set off by being seen or shot: their activator never stands
    // in them, so an action without delay does not ask whether it still does.
    bool setOffByTouch = true;
    bool enabledAtSpawn = true;
    bool untrigger = false;
    int activator = 0;  // entity handle
    zkList<zkStr> triggerClasses;
    int triggerBehavior = 0;

private:
    void Event_Deactivate();
    void Event_TriggerAction(zkEntity* activator);
    void Event_PollForUntouch();
    void Event_PostSpawn();
    void PostPollForUntouch();
};

#endif
