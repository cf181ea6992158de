#ifndef GAME_SPECIFIC_PROPS_PASSAGEWAY_H
#define GAME_SPECIFIC_PROPS_PASSAGEWAY_H

// The mouth of a tunnel monsters crawl through. A living monster outside
// enters on its second activation in a row, a monster inside leaves on any
// activation; the passageway plays its animation and tells the monster by
// event, and the monster does the travelling. It offers the point a leaving
// monster is placed at and can be switched on and off for monsters looking
// for it.

#include "game/specific/props/AnimatedProp.h"

extern const zkEventDef EV_EnterPassageway;
extern const zkEventDef EV_ExitPassageway;

class wqAIPassageway : public wqAnimated {
    ZK_CLASS_PROTOTYPE(wqAIPassageway)

public:
    static constexpr int EXIT_DELAY_MS = 32;
    static constexpr float EXIT_LIFT = 0.2f;

    virtual void Spawn();
    virtual void Event_PostSpawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_AnimDone(int animIndex) override;
    void Event_Activate(zkEntity* activator) override;

    void SetEnablePassageway(bool on);
    zkVec3 GetExitPosition() const;

    bool IsEnabled() const { return enabled; }
    bool IsEntryPending() const { return entryPending; }
    int GetEntryTime() const { return entryTime; }
    zkEntity* GetPendingMonster() const;

private:
    void ForwardAnimDone(int animIndex) { Event_AnimDone(animIndex); }
    void ForwardActivate(zkEntity* activator) { Event_Activate(activator); }
    void ForwardPostSpawn() { Event_PostSpawn(); }
    void Event_Enable() { SetEnablePassageway(true); }
    void Event_Disable() { SetEnablePassageway(false); }

    int entryTime = 0;
    int pendingMonster = 0;  // entity handle
    bool entryPending = false;
    bool enabled = true;
};

#endif
