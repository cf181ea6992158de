#ifndef GAME_SPECIFIC_ORGANTRIGGER_H
#define GAME_SPECIFIC_ORGANTRIGGER_H

// An animated organic growth that owns an invisible trigger built from its
// own spawn arguments. Shooting it to death fires the trigger, plays its
// pain animation and disables it; once the trigger may fire again, a reset
// animation brings it back to idle and enabled. A network client never
// builds a trigger of its own: the server's arrives through snapshots.

#include "game/specific/entity/AnimatedEntity.h"

class wqTrigger;

class wqOrganTrigger : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqOrganTrigger)

public:
    ~wqOrganTrigger() override;

    virtual void Event_Enable();
    virtual void Event_Disable();
    // Spawns the trigger (from "def_trigger") and binds it to the organ.
    virtual void Event_PostSpawn();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    wqTrigger* GetTrigger() const;

private:
    void ForwardEnable() { Event_Enable(); }
    void ForwardDisable() { Event_Disable(); }
    void ForwardPostSpawn() { Event_PostSpawn(); }
    void Event_PlayIdle();
    void Event_PainIdle();
    void Event_Reset();

    int idleAnim = 0;  // 0 = none
    int painAnim = 0;
    int resetAnim = 0;
    int painIdleAnim = 0;
    int trigger = 0;  // entity handle, 0 = none
};

#endif
