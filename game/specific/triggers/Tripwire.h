#ifndef GAME_SPECIFIC_TRIPWIRE_H
#define GAME_SPECIFIC_TRIPWIRE_H

// A laser tripwire: every frame it traces a line along its forward axis,
// shows it with a beam entity that ends where the line stops, and on every
// frame in which an entity of an allowed class blocks the line it calls its
// bound script functions, activates its targets and tells its owner
// ("notify"). It has no volume of its own and no wait; "triggerOnce"
// switches it off after the first hit.
//
// The owner is kept by entity handle rather than by pointer, so an owner
// removed before its wire is simply no longer told.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/entity/Entity.h"
#include "game/specific/entity/FuncParmAccessor.h"

class wqBeamSystem;

class wqTriggerTripwire : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqTriggerTripwire)

public:
    ~wqTriggerTripwire() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void TriggerAction(zkEntity* ent);
    virtual bool IsValidActivator(zkEntity* ent);
    void Ticker() override;

    void SetNotifyEntity(zkEntity* ent);
    zkEntity* GetNotifyEntity() const;
    wqBeamSystem* GetBeam() const;
    float GetBeamLength() const { return beamLength; }
    int GetTriggerBehavior() const { return triggerBehavior; }
    const zkList<zkStr>& GetTriggerClasses() const { return triggerClasses; }
    bool IsTicking() const { return (thinkFlags & THINK_TICKER) != 0; }

private:
    void BuildTriggerClassList();
    void SpawnBeamEntity();
    void DrawDebugTrace(float fraction) const;
    void Event_Enable();
    void Event_Activate(zkEntity* activator);
    void Event_Disable();

    float beamLength = 0.0f;
    int notifyEntity = 0;  // entity handle
    wqFuncParmAccessor callFunc;
    wqFuncParmAccessor callRefFunc;
    wqFuncParmAccessor callRefActivatorFunc;
    int beam = 0;  // entity handle
    zkList<zkStr> triggerClasses;
    int triggerBehavior = 0;
};

#endif
