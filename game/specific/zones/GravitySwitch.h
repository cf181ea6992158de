#ifndef GAME_SPECIFIC_ZONES_GRAVITYSWITCH_H
#define GAME_SPECIFIC_ZONES_GRAVITYSWITCH_H

// A target the player shoots to change the gravity of the gravity zones it
// targets. A direct hit (never splash damage) fires it: every targeted zone
// whose gravity differs takes the switch's gravity, and only then are the
// targets activated. An effect spawned beside the switch shows while the
// first targeted zone has the switch's gravity; when it stops matching the
// switch looks again once a second.

#include "game/specific/triggers/GameTriggerVariants.h"
#include "renderer/material/ContentsFlags.h"

class wqGravitySwitch : public wqDamageTrigger {
    ZK_CLASS_PROTOTYPE(wqGravitySwitch)

public:
    static constexpr int CONTENTS_SHOOTABLE_SWITCH = CONTENTS_SHOOTABLEBYARROW | CONTENTS_SHOOTABLE | CONTENTS_IKCLIP;
    static constexpr int CONTENTS_DISABLED_SWITCH = CONTENTS_IKCLIP;
    static constexpr int CHECK_AGAIN_MS = 1000;
    static constexpr float EFFECT_SETBACK = 10.0f;

    ~wqGravitySwitch() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void TriggerAction(zkEntity* activator) override;
    void Event_Enable() override;
    void Event_Disable() override;

    virtual void Event_PostSpawn();

    // "vector" when the key is there, else the switch's facing at "strength" times the standard gravity.
    // Named apart from the entity's own gravity getter, which callers use for the gravity acting on the switch
    // itself: overriding it would give that another meaning.
    zkVec3 GetSwitchGravity() const;
    zkEntity* GetEffect() const;

private:
    void Event_CheckAgain() { BecomeActive(THINK_TICKER); }
    // Whether the first target is a gravity zone that already has the switch's gravity.
    bool FirstTargetMatches() const;
    void SetEffectHidden(bool hide) const;

    int effect = 0;  // entity handle
};

#endif
